/*
 * Exercises tessel::ProcessorGauss through its public fields source, destination and sigma and its
 * start, wait and abort calls, reading results byte by byte in memory order. Most tests build a
 * uniform or single-pixel image with the fixtures, run the blur to the end through blurred(), and
 * compare against values worked out from the sampled kernel. The cases cover how the kernel's sum
 * shows in uniform images, the impulse shape, the size below which the source comes back shared,
 * the alpha-only variant, in-place and shared-pixel runs, abort, format conversion, missing images
 * and destroying a running blur.
 */
#include "compose/processors/ProcessorGauss.h"

#include "compose/processors/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace {

using fixtures::byteAt;
using fixtures::firstByteNotEqual;
using fixtures::uniformImage;
using AllChannels = tessel::ProcessorGauss<1, 1, 1, 1>;
using AlphaOnly = tessel::ProcessorGauss<0, 0, 0, 1>;

/// Runs a blur to the end on this thread's behalf and returns the destination.
template<class Blur> QImage blurred(const QImage &source, float sigma)
{
    // A fresh 32-bit image of the source's size; the processor may still replace it or hand back
    // the source's pixels, as later tests show.
    QImage destination(source.size(), QImage::Format_ARGB32);
    Blur blur;
    blur.source = &source;
    blur.destination = &destination;
    blur.sigma = sigma;
    blur.start();
    // Without this wait the destination could be read while the blur is still writing it.
    blur.wait();
    return destination;
}

// sigma and the uniform input byte, with the byte that every channel of every pixel should hold
// afterwards.
struct UniformCase
{
    float sigma;
    int value;
    int expected;
};

// googletest uses this to print the parameter when a case fails.
std::ostream &operator<<(std::ostream &out, const UniformCase &c)
{
    return out << "value " << c.value << " sigma " << c.sigma;
}

class GaussUniform : public ::testing::TestWithParam<UniformCase>
{
};

// The kernel is not rescaled to sum 1 and the two passes each lose its shortfall; the edges are
// renormalised to the same sum, so edges and corners match the middle.
TEST_P(GaussUniform, StaysUniformOneBelow)
{
    const UniformCase &c = GetParam();
    const QImage out = blurred<AllChannels>(uniformImage(48, 40, std::uint8_t(c.value)), c.sigma);
    ASSERT_EQ(out.size(), QSize(48, 40));
    EXPECT_EQ(firstByteNotEqual(out, c.expected), "") << "sigma " << c.sigma;
}

// A value of 0 stays 0 because there is nothing to lose, and for any other value the two passes
// together take off exactly one step.
INSTANTIATE_TEST_SUITE_P(
    KernelSums, GaussUniform,
    ::testing::Values(UniformCase {1.0f, 200, 199}, UniformCase {2.0f, 200, 199},
                      UniformCase {5.0f, 200, 199}, UniformCase {1.0f, 255, 254},
                      UniformCase {3.0f, 255, 254}, UniformCase {5.0f, 255, 254},
                      UniformCase {1.0f, 10, 9}, UniformCase {1.0f, 0, 0},
                      // Below sigma 0.9 the kernel sums to more than 1: clamped, never wrapped.
                      UniformCase {0.5f, 255, 255}));

// A single white pixel in the middle of a 31 by 31 black image, blurred with sigma 1 and radius 3,
// so its 7 by 7 response stays clear of every edge.
TEST(ProcessorGauss, ImpulseSpreadsAsTheSampledKernel)
{
    QImage source = uniformImage(31, 31, 0);
    source.setPixel(15, 15, 0xFFFFFFFFu);
    const QImage out = blurred<AllChannels>(source, 1.0f);
    // 255 g(dx) g(dy) truncated, with g(0) = 0.39894, g(1) = 0.24197, g(2) = 0.05399.
    const int expected[4][4] = {{40, 24, 5, 0}, {24, 14, 3, 0}, {5, 3, 0, 0}, {0, 0, 0, 0}};
    // Symmetry lets one quarter table serve all four quadrants; for example (1, 1) is 255 ×
    // 0.24197 × 0.24197 ≈ 14.9, truncated to 14.
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(byteAt(out, 15 + dx, 15 + dy, c), expected[std::abs(dy)][std::abs(dx)])
                    << dx << ", " << dy;
    // Four pixels left of the centre is beyond radius 3, so nothing reaches it.
    EXPECT_EQ(byteAt(out, 11, 15, 0), 0);
}

// blurs says whether the image is big enough for the radius; if not, the source should come back
// unchanged and shared.
struct SizeCase
{
    float sigma;
    int width;
    int height;
    bool blurs;
};

std::ostream &operator<<(std::ostream &out, const SizeCase &c)
{
    return out << c.width << "x" << c.height << " sigma " << c.sigma;
}

class GaussSize : public ::testing::TestWithParam<SizeCase>
{
};

// Radius ceil(3 sigma) needs radius + 1 pixels each way; otherwise the source comes back shared.
TEST_P(GaussSize, TooSmallForTheRadiusReturnsTheSource)
{
    const SizeCase &c = GetParam();
    const QImage source = uniformImage(c.width, c.height, 200);
    const QImage out = blurred<AllChannels>(source, c.sigma);
    if (c.blurs) {
        EXPECT_EQ(firstByteNotEqual(out, 199), "");
    } else {
        // Equal pixel pointers show the source was handed back through implicit sharing, not
        // copied.
        EXPECT_EQ(out.constBits(), source.constBits()) << "shares the source's pixels";
        EXPECT_EQ(out, source);
    }
}

// Sigma 2 gives radius 6 and needs 7 pixels each way, so 6 is too short and 14 is enough; sigma 1
// needs 4, sigma 5 needs 16, and zero, negative, NaN, infinite and huge sigmas all come back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Radius, GaussSize,
    ::testing::Values(SizeCase {2.0f, 6, 20, false}, SizeCase {2.0f, 20, 6, false},
                      SizeCase {2.0f, 14, 14, true}, SizeCase {1.0f, 3, 3, false},
                      SizeCase {5.0f, 15, 100, false}, SizeCase {1.0e30f, 40, 40, false},
                      SizeCase {0.0f, 40, 40, false}, SizeCase {-1.0f, 40, 40, false},
                      SizeCase {std::numeric_limits<float>::quiet_NaN(), 40, 40, false},
                      SizeCase {std::numeric_limits<float>::infinity(), 40, 40, false}));

// Exactly radius + 1 = 7 pixels for sigma 2, the smallest size that still blurs; the source is all
// zero, so the size and zeros are all that can be checked.
TEST(ProcessorGauss, SevenPixelsAreEnoughForSigmaTwo)
{
    const QImage out = blurred<AllChannels>(uniformImage(7, 7, 0), 2.0f);
    EXPECT_EQ(out.size(), QSize(7, 7));
    EXPECT_EQ(firstByteNotEqual(out, 0), "");
}

// Colour bytes are copied untouched, while alpha fades towards the borders because only the kernel
// weights that fall inside the image count.
TEST(ProcessorGauss, AlphaOnlyFadesAlphaAtTheBordersAndKeepsColours)
{
    const QImage source = uniformImage(20, 16, 200);
    const QImage out = blurred<AlphaOnly>(source, 1.0f);
    ASSERT_EQ(out.size(), source.size());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(byteAt(out, x, y, c), 200) << x << ", " << y;

    // 200 times the kernel weight inside the image along each axis, truncated.
    struct AlphaAt
    {
        int x;
        int y;
        int alpha;
    };
    // At a corner only the centre and one side of the kernel lie inside, about 0.699 of it along
    // each axis, so 200 × 0.699 × 0.699 ≈ 97.8, truncated to 97.
    for (const AlphaAt &a : {AlphaAt {0, 0, 97}, AlphaAt {1, 0, 131}, AlphaAt {1, 1, 177},
                             AlphaAt {5, 0, 139}, AlphaAt {5, 2, 199}, AlphaAt {10, 8, 199},
                             AlphaAt {19, 15, 97}, AlphaAt {0, 15, 97}, AlphaAt {19, 0, 97}})
        EXPECT_EQ(byteAt(out, a.x, a.y, 3), a.alpha) << a.x << ", " << a.y;
}

// Source and destination are one object, so the blur must not overwrite rows it still has to read.
TEST(ProcessorGauss, BlursInPlaceOnOneObject)
{
    QImage image = uniformImage(30, 30, 200);
    AllChannels blur;
    blur.source = &image;
    blur.destination = &image;
    blur.sigma = 1.0f;
    blur.start();
    blur.wait();
    EXPECT_EQ(firstByteNotEqual(image, 199), "");

    // The alpha-only blur in place: the corner alpha fades to 97 as in the test above, while
    // colours stay at 200.
    QImage shadow = uniformImage(30, 30, 200);
    AlphaOnly alphaBlur;
    alphaBlur.source = &shadow;
    alphaBlur.destination = &shadow;
    alphaBlur.sigma = 1.0f;
    alphaBlur.start();
    alphaBlur.wait();
    EXPECT_EQ(byteAt(shadow, 0, 0, 3), 97);
    EXPECT_EQ(byteAt(shadow, 0, 0, 0), 200);
}

// The destination starts as an implicit-sharing copy of the source, so the blur must detach it
// before writing or the source would read 199 too.
TEST(ProcessorGauss, SharedPixelsLeaveTheSourceIntact)
{
    const QImage source = uniformImage(30, 30, 200);
    QImage destination = source;
    AllChannels blur;
    blur.source = &source;
    blur.destination = &destination;
    blur.sigma = 1.0f;
    blur.start();
    blur.wait();
    EXPECT_EQ(firstByteNotEqual(destination, 199), "");
    EXPECT_EQ(firstByteNotEqual(source, 200), "");
}

// An abort issued before start() stops the run before anything is written, so the destination
// keeps its 7s.
TEST(ProcessorGauss, AbortBeforeTheRunLeavesTheDestinationAlone)
{
    const QImage source = uniformImage(30, 30, 200);
    QImage destination = uniformImage(30, 30, 7);
    AllChannels blur;
    blur.source = &source;
    blur.destination = &destination;
    blur.sigma = 1.0f;
    blur.abort();
    blur.start();
    blur.wait();
    EXPECT_EQ(firstByteNotEqual(destination, 7), "");
}

// The alpha-only blur runs despite the abort: alpha is blurred to 199 and the colour bytes come
// from the source's 200, not the destination's former 7.
TEST(ProcessorGauss, AlphaOnlyIgnoresAbort)
{
    const QImage source = uniformImage(30, 30, 200);
    QImage destination = uniformImage(30, 30, 7);
    AlphaOnly blur;
    blur.source = &source;
    blur.destination = &destination;
    blur.sigma = 1.0f;
    blur.abort();
    blur.start();
    blur.wait();
    EXPECT_EQ(byteAt(destination, 15, 15, 3), 199);
    EXPECT_EQ(byteAt(destination, 15, 15, 0), 200);
}

TEST(ProcessorGauss, OtherFormatsAndMisfitDestinations)
{
    // A grey source is blurred as 32-bit ARGB: grey 200 with opaque alpha.
    const QImage grey = uniformImage(20, 20, 200, QImage::Format_Grayscale8);
    // The grey source is blurred as 32-bit ARGB; its opaque alpha of 255 loses one step like any
    // other channel, giving 254.
    const QImage fromGrey = blurred<AllChannels>(grey, 1.0f);
    ASSERT_EQ(fromGrey.depth(), 32);
    EXPECT_EQ(byteAt(fromGrey, 0, 0, 0), 199);
    EXPECT_EQ(byteAt(fromGrey, 0, 0, 3), 254);

    // A destination of the wrong size is replaced by one that fits.
    const QImage source = uniformImage(20, 20, 200);
    // An 8-bit indexed 3 by 5 destination fits neither in size nor in format; it is replaced by a
    // 20 by 20 result.
    QImage small(3, 5, QImage::Format_Indexed8);
    AllChannels blur;
    blur.source = &source;
    blur.destination = &small;
    blur.sigma = 1.0f;
    blur.start();
    blur.wait();
    EXPECT_EQ(small.size(), QSize(20, 20));
    EXPECT_EQ(firstByteNotEqual(small, 199), "");
}

TEST(ProcessorGauss, MissingImagesDoNothing)
{
    QImage destination = uniformImage(4, 4, 9);
    // With no source set, the run writes nothing.
    AllChannels noSource;
    noSource.destination = &destination;
    noSource.sigma = 1.0f;
    noSource.start();
    noSource.wait();
    EXPECT_EQ(firstByteNotEqual(destination, 9), "");

    const QImage empty;
    AllChannels emptySource;
    emptySource.source = &empty;
    emptySource.destination = &destination;
    emptySource.sigma = 1.0f;
    emptySource.start();
    emptySource.wait();
    // An empty source is too small for any radius, so, as in GaussSize, the source comes back and
    // the destination becomes the null image.
    EXPECT_TRUE(destination.isNull()) << "an empty image is too small for any radius";

    const QImage source = uniformImage(20, 20, 200);
    // With no destination set, the run must still leave the source as it was.
    AllChannels noDestination;
    noDestination.source = &source;
    noDestination.sigma = 1.0f;
    noDestination.start();
    noDestination.wait();
    EXPECT_EQ(firstByteNotEqual(source, 200), "");
}

TEST(ProcessorGauss, DestroyingARunningBlurWaitsForIt)
{
    // A large image with sigma 5 makes the run long enough that leaving the block can come while
    // the blur is still working.
    const QImage source = uniformImage(400, 400, 100);
    QImage destination;
    {
        AllChannels blur;
        blur.source = &source;
        blur.destination = &destination;
        blur.sigma = 5.0f;
        blur.start();
    }
    // Either the abort came first and nothing was written, or the blur had finished: a uniform
    // 100 times the kernel sum twice (0.99620) is 99 everywhere.
    if (!destination.isNull()) {
        ASSERT_EQ(destination.size(), source.size());
        EXPECT_EQ(firstByteNotEqual(destination, 99), "");
    }
}

} // namespace
