/*
 * Tests generateRegionMask across the Rgba8, Rgba16 and Rgba15 formats. Each test builds a status
 * image, a blend map and geodesic distances over a region, then checks the target pixels. Keep
 * pixels copy the source with full alpha and delete pixels are cleared. Blend pixels mix a colour
 * model with a smoothstep of their distance fraction. Other tests cover working-to-target scaling,
 * work marks, source alpha, progress, cancel and input validation. widenModelImage is checked for
 * how it converts an 8-bit working image to each format.
 */
#include "engine/matting/RegionMask.h"

#include "engine/matting/RecordingSink.h"
#include "engine/matting/TestColours.h"

#include <gtest/gtest.h>

#include <algorithm>

using classification::DistancePairArray;
using classification::generateRegionMask;
using classification::geodesicDistance;
using classification::maskDone;
using classification::MaskFormat;
using classification::MaskFormatTraits;
using classification::MaskImage;
using classification::maskToDo;
using classification::widenModelImage;
using tessel::utility::ByteArray;
using tessel::utility::Colour;
using tessel::utility::ColourArray;
using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;
using tessel::utility::Vec;

namespace {

// Class bytes for keep, delete and blend; statusOf ORs work marks on top of them.
constexpr unsigned char K = 0x02;
constexpr unsigned char D = 0x04;
constexpr unsigned char B = 0x08;

// Per format: how the test scales its 8-bit grey levels into samples, and the outputs worked out
// by hand for the scenarios below.
template<MaskFormat Format> struct Expected;

template<> struct Expected<MaskFormat::Rgba8>
{
    static constexpr int sampleScale = 1;
    static constexpr int colourBlend = 187, colourBlendAlpha = 144;
    static constexpr int geometricBlend = 200, geometricBlendAlpha = 127;
    static constexpr int quarterAlpha = 229, threeQuarterAlpha = 26;
};

template<> struct Expected<MaskFormat::Rgba16>
{
    // Grey level 255 scales to 255 x 257 = 65535, the full 16-bit sample.
    static constexpr int sampleScale = 257;
    static constexpr int colourBlend = 48134, colourBlendAlpha = 36931;
    static constexpr int geometricBlend = 51528, geometricBlendAlpha = 32767;
    static constexpr int quarterAlpha = 58751, threeQuarterAlpha = 6783;
};

template<> struct Expected<MaskFormat::Rgba15>
{
    static constexpr int sampleScale = 163;
    static constexpr int colourBlend = 30529, colourBlendAlpha = 18466;
    static constexpr int geometricBlend = 32681, geometricBlendAlpha = 16384;
    static constexpr int quarterAlpha = 29376, threeQuarterAlpha = 3392;
};

template<class Format> class RegionMaskPass : public ::testing::Test
{
protected:
    // Each FormatTag carries one MaskFormat, so TYPED_TEST_SUITE runs every test once per format.
    static constexpr MaskFormat format = Format::value;
    using Traits = MaskFormatTraits<format>;
    using Sample = typename Traits::Sample;
    using Image = MaskImage<format>;
    using Want = Expected<format>;
    // Full alpha for the format, taken from its traits; grey() uses it as the default alpha.
    static constexpr int full = Traits::fullScale;

    static Colour<Sample> grey(int level, int alpha = full)
    {
        // Grey levels are multiplied by the format's sampleScale, so level 90 in Rgba16 becomes 90
        // x 257 = 23130.
        const Sample v = Sample(level * Want::sampleScale);
        return Colour<Sample>(v, v, v, Sample(alpha));
    }

    // A fill that marks target pixels the pass has not written, so untouched pixels can be told
    // apart.
    static Colour<Sample> sentinel() { return Colour<Sample>(1, 2, 3, 4); }

    static Image image(int rows, int columns, const Colour<Sample> &fill)
    {
        Image result(rows, columns);
        result = fill;
        return result;
    }

    // The pass over `region` with the blend map at `blendByte`, the distances of the region, and
    // `model` as the model image (the source when scale is 1).
    static void run(Image target, const Image &source, ByteArray status, const Rect &region,
                    float scale, unsigned char blendByte, const Image &model,
                    ProgressScope progress = ProgressScope())
    {
        // The blend map is sized from the region's inclusive bounds, then reindexed so its indices
        // match the region coordinates.
        ByteArray blendMap(tessel::utility::plusOneExpr(region));
        blendMap.reindexSelf(region.lbound());
        blendMap = blendByte;
        // Distances are computed over a view of the region that keeps the status image's own
        // indices, so they line up with the region.
        const DistancePairArray distances = geodesicDistance(
            tessel::utility::viewKeepingIndices(status, region), ProgressScope());
        // Every scene expects a return of 0; domainOf(status) passes the whole status image as the
        // domain.
        EXPECT_EQ(generateRegionMask<format>(
                      1.0f, target, source, status, region, tessel::utility::domainOf(status),
                      Vec<float, 2>(scale, scale), blendMap, distances, model, progress),
                  0);
    }

    static ByteArray statusOf(int rows, const std::vector<unsigned char> &columns,
                              unsigned char marks)
    {
        // Every row repeats the same column classes, each ORed with `marks`: maskToDo, or 0 when a
        // test sets the marks itself.
        ByteArray status(rows, int(columns.size()));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < int(columns.size()); ++c)
                status(r, c) = columns[std::size_t(c)] | marks;
        }
        return status;
    }

    static void expectPixel(const Colour<Sample> &actual, int grey, int alpha)
    {
        // Each channel is read by name, so the check holds whatever channel order the colour type
        // stores.
        EXPECT_EQ(int(actual(tessel::utility::redChannel)), grey);
        EXPECT_EQ(int(actual(tessel::utility::greenChannel)), grey);
        EXPECT_EQ(int(actual(tessel::utility::blueChannel)), grey);
        EXPECT_EQ(int(actual(tessel::utility::alphaChannel)), alpha);
    }

    // 5 x 7 at scale 1: keep in columns 0-1 (grey `keepGrey`), blend in 2-4, delete in 5-6
    // (black). The blend pixel (2, 3) is grey 100 with a cross whose median is grey 121.
    void colourScene(int keepGrey, unsigned char blendByte)
    {
        // Blitz assignment copies elements: the members take new storage by reference.
        status.reference(statusOf(5, {K, K, B, B, B, D, D}, maskToDo));
        // Blend columns 2-4 default to grey 110; the keep columns then take keepGrey and the
        // delete columns black.
        source.reference(image(5, 7, grey(110)));
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 7; ++c) {
                if (c < 2)
                    source(r, c) = grey(keepGrey);
                else if (c > 4)
                    source(r, c) = grey(0);
            }
        }
        source(2, 3) = grey(100);
        source(1, 3) = grey(121);
        source(3, 3) = grey(121);
        source(2, 2) = grey(130);
        source(2, 4) = grey(140);
        target.reference(image(5, 7, sentinel()));
        // The region is the whole 5 x 7 image at scale 1, with the source also serving as the
        // model image.
        run(target, source, status, Rect(Index2(0, 0), Index2(4, 6)), 1.0f, blendByte, source);
    }

    ByteArray status;
    Image source;
    Image target;
};

template<MaskFormat F> struct FormatTag
{
    static constexpr MaskFormat value = F;
};

using Formats = ::testing::Types<FormatTag<MaskFormat::Rgba8>, FormatTag<MaskFormat::Rgba16>,
                                 FormatTag<MaskFormat::Rgba15>>;

} // namespace

TYPED_TEST_SUITE(RegionMaskPass, Formats);

TYPED_TEST(RegionMaskPass, KeepCopiesTheSourceWithFullAlphaAndDeleteClearsAll)
{
    // Blend byte 0 is used here; only the keep and delete columns are checked.
    this->colourScene(200, 0);
    const int full = TestFixture::full;
    for (int r = 0; r < 5; ++r) {
        this->expectPixel(this->target(r, 0), 200 * TestFixture::Want::sampleScale, full);
        this->expectPixel(this->target(r, 1), 200 * TestFixture::Want::sampleScale, full);
        // Delete pixels clear colour and alpha alike.
        this->expectPixel(this->target(r, 5), 0, 0);
        this->expectPixel(this->target(r, 6), 0, 0);
    }
}

TYPED_TEST(RegionMaskPass, BlendTakesTheColourModelWhenTheSidesDifferClearly)
{
    // Fg 200, Bg 0, c 100, median 121: am 0.395, ac 0.5, share 0.436475; the colour moves to
    // 100 + 0.436475 x 200 and the alpha is (1 - 0.436475) x the alpha factor, truncated.
    this->colourScene(200, 0);
    this->expectPixel(this->target(2, 3), TestFixture::Want::colourBlend,
                      TestFixture::Want::colourBlendAlpha);
}

TYPED_TEST(RegionMaskPass, FullBlendRatioBlendsByDistanceAlone)
{
    // t = 1: damping 1, confidence 0. (2, 3) lies halfway between keep and delete: share 0.5,
    // colour 100 - 0.5 x (0 - 201).
    this->colourScene(201, 255);
    this->expectPixel(this->target(2, 3), TestFixture::Want::geometricBlend,
                      TestFixture::Want::geometricBlendAlpha);
}

TYPED_TEST(RegionMaskPass, EqualModelColoursBlendByDistanceAlone)
{
    // Uniform colour: both model colours equal the pixel's, so the alpha follows the distance
    // fraction d through 6d^5 - 15d^4 + 10d^3: d 1/4 and 1/2 in columns 1 and 2.
    using Image = typename TestFixture::Image;
    // One keep column, three blend columns and one delete column, so blend columns 1-3 sit at
    // distance fractions 1/4, 1/2 and 3/4.
    const ByteArray status = this->statusOf(3, {K, B, B, B, D}, maskToDo);
    const Image source = this->image(3, 5, this->grey(90));
    Image target = this->image(3, 5, this->sentinel());
    this->run(target, source, status, Rect(Index2(0, 0), Index2(2, 4)), 1.0f, 0, source);
    const int g = 90 * TestFixture::Want::sampleScale;
    for (int r = 0; r < 3; ++r) {
        this->expectPixel(target(r, 1), g, TestFixture::Want::quarterAlpha);
        // At d = 1/2 the polynomial gives exactly 0.5, so the alpha is half the full scale,
        // truncated: 127 for 8 bits and 32767 for 16 bits.
        this->expectPixel(target(r, 2), g,
                          (TestFixture::full == 255         ? 127
                               : TestFixture::full == 65535 ? 32767
                                                            : 16384));
        // Column 3 at d = 3/4 is only bounded: its alpha must stay under half of quarterAlpha.
        EXPECT_LT(int(target(r, 3)(tessel::utility::alphaChannel)),
                  TestFixture::Want::quarterAlpha / 2);
    }
}

TYPED_TEST(RegionMaskPass, ScaleTwoWeighsNeighbouringWorkingPixels)
{
    // Working 1 x 4: K K D D; target 2 x 8. Target columns 3 and 4 fall between working
    // columns 1 and 2 with weights 0.75 / 0.25 and 0.25 / 0.75: keep weight 0.75 and 0.25.
    using Image = typename TestFixture::Image;
    const ByteArray status = this->statusOf(1, {K, K, D, D}, maskToDo);
    const Image source = this->image(2, 8, this->grey(90));
    const Image model = this->image(1, 4, this->grey(90));
    Image target = this->image(2, 8, this->sentinel());
    // The 1 x 4 model image is at working size and the 2 x 8 source at target size; scale 2 maps
    // each working pixel onto 2 x 2 target pixels.
    this->run(target, source, status, Rect(Index2(0, 0), Index2(0, 3)), 2.0f, 0, model);
    const int g = 90 * TestFixture::Want::sampleScale;
    for (int ty = 0; ty < 2; ++ty) {
        for (int tx = 0; tx < 3; ++tx)
            this->expectPixel(target(ty, tx), g, TestFixture::full);
        // A keep weight of 0.75 is expected to give the same alpha as distance fraction 1/4 in the
        // previous scene, and weight 0.25 gives threeQuarterAlpha.
        this->expectPixel(target(ty, 3), g, TestFixture::Want::quarterAlpha);
        this->expectPixel(target(ty, 4), g, TestFixture::Want::threeQuarterAlpha);
        for (int tx = 5; tx < 8; ++tx)
            this->expectPixel(target(ty, tx), 0, 0);
    }
}

TYPED_TEST(RegionMaskPass, PixelsNotMarkedToDoOrAlreadyDoneStayAsTheyWere)
{
    using Image = typename TestFixture::Image;
    ByteArray status = this->statusOf(3, {K, K, D, D}, maskToDo);
    // This pixel is plain K without maskToDo, so the pass must leave it alone.
    status(0, 0) = K; // not to do
    status(1, 2) = D | maskDone | maskToDo; // done earlier
    const Image source = this->image(3, 4, this->grey(50));
    Image target = this->image(3, 4, this->sentinel());
    this->run(target, source, status, Rect(Index2(0, 0), Index2(2, 3)), 1.0f, 0, source);
    EXPECT_EQ(mattingtest::samples(target(0, 0)), mattingtest::samples(this->sentinel()));
    EXPECT_EQ(mattingtest::samples(target(1, 2)), mattingtest::samples(this->sentinel()));
    // Its neighbours still get normal output: keep is copied with full alpha and delete is
    // cleared.
    this->expectPixel(target(0, 1), 50 * TestFixture::Want::sampleScale, TestFixture::full);
    this->expectPixel(target(1, 3), 0, 0);
}

TYPED_TEST(RegionMaskPass, SourcePixelsBelowFullAlphaAreLeftAlone)
{
    using Image = typename TestFixture::Image;
    const ByteArray status = this->statusOf(2, {K, D, D}, maskToDo);
    Image source = this->image(2, 3, this->grey(50));
    // One delete pixel is one step below full alpha and one keep pixel is fully transparent; both
    // must stay sentinel.
    source(0, 2) = this->grey(50, TestFixture::full - 1);
    source(1, 0) = this->grey(50, 0);
    Image target = this->image(2, 3, this->sentinel());
    this->run(target, source, status, Rect(Index2(0, 0), Index2(1, 2)), 1.0f, 0, source);
    EXPECT_EQ(mattingtest::samples(target(0, 2)), mattingtest::samples(this->sentinel()));
    EXPECT_EQ(mattingtest::samples(target(1, 0)), mattingtest::samples(this->sentinel()));
    // The remaining delete pixel has full alpha and is cleared as usual.
    this->expectPixel(target(1, 2), 0, 0);
}

TYPED_TEST(RegionMaskPass, WorkMarksFinishRowsAsThePassLeavesThem)
{
    using Image = typename TestFixture::Image;
    // There are no marks at first; only the 3 x 3 region (rows 1-3, columns 1-3) is then marked to
    // do.
    ByteArray status = this->statusOf(4, {K, K, B, D, D}, 0);
    const Rect region(Index2(1, 1), Index2(3, 3));
    status(blitz::Range(1, 3), blitz::Range(1, 3)) |= maskToDo;
    const Image source = this->image(4, 5, this->grey(60));
    Image target = this->image(4, 5, this->sentinel());
    this->run(target, source, status, region, 1.0f, 0, source);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            const unsigned char marks = status(r, c) & (maskToDo | maskDone);
            const bool inside = r >= 1 && r <= 3 && c >= 1 && c <= 3;
            // Inside the region, finished rows keep both marks, but the last row must end with
            // maskDone alone.
            const unsigned char want = !inside ? 0
                : r < 3                        ? (maskToDo | maskDone)
                                               : maskDone; // the last row trades
            EXPECT_EQ(int(marks), int(want)) << "(" << r << ", " << c << ")";
            // Outside the region the target pixels must also stay sentinel.
            if (!inside) {
                EXPECT_EQ(mattingtest::samples(target(r, c)),
                          mattingtest::samples(this->sentinel()))
                    << "(" << r << ", " << c << ")";
            }
        }
    }
}

TYPED_TEST(RegionMaskPass, PreviewRectangleWritesOnlyItsTargetPixels)
{
    // Working 5 x 7, all keep; region (1, 2)-(3, 4) at scale 2 covers target rows 2-7 and
    // columns 4-9 of the 10 x 14 target (views keep full-resolution indices).
    using Image = typename TestFixture::Image;
    ByteArray status = this->statusOf(5, {K, K, K, K, K, K, K}, 0);
    const Rect region(Index2(1, 2), Index2(3, 4));
    status(blitz::Range(1, 3), blitz::Range(2, 4)) |= maskToDo;
    const Image source = this->image(10, 14, this->grey(70));
    const Image model = this->image(5, 7, this->grey(70));
    Image target = this->image(10, 14, this->sentinel());
    // The model image is at working size 5 x 7 and the source at target size 10 x 14.
    this->run(target, source, status, region, 2.0f, 0, model);
    for (int ty = 0; ty < 10; ++ty) {
        for (int tx = 0; tx < 14; ++tx) {
            // Target rows run from 2 x 1 = 2 to 2 x 3 + 1 = 7, and columns from 2 x 2 = 4 to 2 x 4
            // + 1 = 9.
            const bool inside = ty >= 2 && ty <= 7 && tx >= 4 && tx <= 9;
            if (inside)
                this->expectPixel(target(ty, tx), 70 * TestFixture::Want::sampleScale,
                                  TestFixture::full);
            else
                EXPECT_EQ(mattingtest::samples(target(ty, tx)),
                          mattingtest::samples(this->sentinel()))
                    << "(" << ty << ", " << tx << ")";
        }
    }
}

TYPED_TEST(RegionMaskPass, ProgressPassesThroughBothModelsAndTheRows)
{
    using Image = typename TestFixture::Image;
    // Forty rows give the pixel pass several row reports to check.
    const ByteArray status = this->statusOf(40, {K, K, B, D, D}, maskToDo);
    const Image source = this->image(40, 5, this->grey(60));
    Image target = this->image(40, 5, this->sentinel());
    mattingtest::RecordingSink sink;
    this->run(target, source, status, Rect(Index2(0, 0), Index2(39, 4)), 1.0f, 0, source,
              ProgressScope(&sink, 0.0f, 1.0f));
    ASSERT_FALSE(sink.fractions.empty());
    // Reports never go backwards across the model-building and row phases.
    EXPECT_TRUE(std::is_sorted(sink.fractions.begin(), sink.fractions.end()));
    // 0.3 and 0.4 must both appear as exact values, the latter being where the row range 0.4 ..
    // 1.0 starts.
    EXPECT_NE(std::find(sink.fractions.begin(), sink.fractions.end(), 0.3f), sink.fractions.end());
    EXPECT_NE(std::find(sink.fractions.begin(), sink.fractions.end(), 0.4f), sink.fractions.end());
    // Rows 0, 16 and 32 report (1, 17 and 33 of 40 rows) on the range 0.4 .. 1.0.
    EXPECT_FLOAT_EQ(sink.fractions.back(), 0.4f + 0.6f * 33.0f / 40.0f);
}

TYPED_TEST(RegionMaskPass, CancelWhileBuildingTheModelsLeavesTheTarget)
{
    using Image = typename TestFixture::Image;
    const ByteArray status = this->statusOf(3, {K, B, D}, maskToDo);
    const Image source = this->image(3, 3, this->grey(60));
    Image target = this->image(3, 3, this->sentinel());
    // The sink throws on the first report, and the test expects the target to be left as it was.
    mattingtest::RecordingSink sink(1);
    EXPECT_THROW(this->run(target, source, status, Rect(Index2(0, 0), Index2(2, 2)), 1.0f, 0,
                           source, ProgressScope(&sink, 0.0f, 1.0f)),
                 NyExCancel);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(mattingtest::samples(target(r, c)), mattingtest::samples(this->sentinel()));
    }
}

TYPED_TEST(RegionMaskPass, InputsThatDoNotCoverTheRegionAreRejected)
{
    using Image = typename TestFixture::Image;
    const ByteArray status = this->statusOf(3, {K, B, D}, maskToDo);
    const Image source = this->image(3, 3, this->grey(60));
    Image target = this->image(3, 3, this->sentinel());
    // A 2 x 3 blend map cannot cover the 3 x 3 region.
    ByteArray blendMap(2, 3);
    blendMap = 0;
    const DistancePairArray distances = geodesicDistance(status, ProgressScope());
    const Rect region(Index2(0, 0), Index2(2, 2));
    constexpr MaskFormat format = TestFixture::format;
    EXPECT_THROW(generateRegionMask<format>(1.0f, target, source, status, region, region,
                                            Vec<float, 2>(1.0f, 1.0f), blendMap, distances, source,
                                            ProgressScope()),
                 std::invalid_argument);
    ByteArray fullMap(3, 3);
    fullMap = 0;
    // A zero x scale is rejected even with a blend map that covers the region.
    EXPECT_THROW(generateRegionMask<format>(1.0f, target, source, status, region, region,
                                            Vec<float, 2>(0.0f, 1.0f), fullMap, distances, source,
                                            ProgressScope()),
                 std::invalid_argument);
    const Image smallSource = this->image(2, 3, this->grey(60));
    // A 2-row source is smaller than the region needs at scale 1.
    EXPECT_THROW(generateRegionMask<format>(1.0f, target, smallSource, status, region, region,
                                            Vec<float, 2>(1.0f, 1.0f), fullMap, distances, source,
                                            ProgressScope()),
                 std::invalid_argument);
    // None of the rejected calls may write to the target.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(mattingtest::samples(target(r, c)), mattingtest::samples(this->sentinel()));
    }
}

TEST(WidenModelImage, EightBitSharesAndSixteenBitScales)
{
    ColourArray<unsigned char> working(2, 2);
    // The samples are 0, 1, 128, 255 in blue, green, red, alpha order, and the array is reindexed
    // to start at (3, 4).
    working = Colour<unsigned char>(0, 1, 128, 255);
    working.reindexSelf(Index2(3, 4));

    const MaskImage<MaskFormat::Rgba8> same = widenModelImage<MaskFormat::Rgba8>(working);
    // For Rgba8 the widened image shares the working image's storage.
    EXPECT_EQ(same.data(), working.data());

    const MaskImage<MaskFormat::Rgba16> wide = widenModelImage<MaskFormat::Rgba16>(working);
    EXPECT_EQ(wide.lbound(0), 3);
    EXPECT_EQ(wide.lbound(1), 4);
    // 16-bit widening multiplies each sample by 257 (1 -> 257, 128 -> 32896, 255 -> 65535) and
    // keeps the lower bounds.
    EXPECT_EQ(mattingtest::samples(wide(3, 4)),
              mattingtest::samples(Colour<unsigned short>(0, 257, 32896, 65535)));

    // 128.50196838378906 x 128 = 16448.25..., x 255 = 32768.0019...
    const MaskImage<MaskFormat::Rgba15> half = widenModelImage<MaskFormat::Rgba15>(working);
    // (4, 5) is the far corner of the reindexed 2 x 2 array; in this format 255 widens to 32768.
    EXPECT_EQ(mattingtest::samples(half(4, 5)),
              mattingtest::samples(Colour<unsigned short>(0, 128, 16448, 32768)));
}
