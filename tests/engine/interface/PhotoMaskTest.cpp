// The cut-out of a real photograph in the three pixel formats, as a host asks for it: the photo at
// full resolution, statuses at half of it (an ellipse of keep, a blend ring, delete outside).

#include "HostImage.h"
#include "SessionFixture.h"
#include "platform/ProcessorCount.h"
#include "platform/ThreadStart.h"
#include "testsupport/Photo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int scale = 2;
constexpr std::uint8_t keep = NyStatusKeep, drop = NyStatusDelete, blend = NyStatusBlend;

using masktest::Format;
using masktest::HostImage;

const Format formats[] = {masktest::rgba8, masktest::rgba16, masktest::rgba15};

/// The photo widened to the format, opaque.
HostImage sourceOf(const testsupport::Photo &photo, const Format &format)
{
    HostImage image(format, photo.width, photo.height);
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x) {
            const std::uint8_t *p
                = photo.bgra.data() + std::size_t(y) * std::size_t(photo.stride()) + 4 * x;
            for (int c = 0; c < 3; ++c)
                image.setSample(x, y, c, p[c] * format.widening);
            image.setSample(x, y, 3, format.fullScale);
        }
    return image;
}

/// Keep inside 0.7 of the ellipse that fills the image, blend to 0.9, delete outside.
std::vector<std::uint8_t> ellipseMarks(int width, int height)
{
    std::vector<std::uint8_t> marks;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5 - width / 2.0) / (width / 2.0);
            const double dy = (y + 0.5 - height / 2.0) / (height / 2.0);
            const double r = std::sqrt(dx * dx + dy * dy);
            marks.push_back(r < 0.7 ? keep : r < 0.9 ? blend : drop);
        }
    return marks;
}

/// The photo reduced by the engine into a session, its marks set, ready for mask generation.
struct PhotoSession
{
    testsupport::Photo photo;
    std::vector<std::uint8_t> marks;
    std::unique_ptr<sessiontest::Session> s;

    explicit PhotoSession(const std::string &name) : photo(testsupport::loadTestPhoto(name))
    {
        const int w = photo.width / scale, h = photo.height / scale;
        std::vector<std::uint8_t> working(std::size_t(w) * std::size_t(h) * 4);
        const NyImage full {photo.width, photo.height, photo.stride(), NyFormatRgba8,
                            photo.bgra.data()};
        EXPECT_EQ(NyScaleImage(NyImage {w, h, 4 * w, NyFormatRgba8, working.data()}, full), NyOk);
        s = std::make_unique<sessiontest::Session>(w, h, working);
        s->session->analysed = 1; // mask generation needs nothing of the analysis but its flag
        marks = ellipseMarks(w, h);
        NyMaskRect rect {0, 0, NyImage {w, h, w, NyFormatStatus, marks.data()}};
        EXPECT_EQ(NySetStatus(s->session, s->image, &rect), NyOk);
    }

    std::uint8_t mark(int x, int y) const
    {
        return marks[std::size_t(y) * std::size_t(s->width) + std::size_t(x)];
    }
    /// The mark of the working pixel under target pixel (x, y) when its 3 x 3 neighbourhood shares
    /// it, else 0 (the pixel weighs in its neighbours).
    std::uint8_t settledMark(int x, int y) const
    {
        const int wx = x / scale, wy = y / scale;
        const std::uint8_t m = mark(wx, wy);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = std::clamp(wx + dx, 0, s->width - 1);
                const int ny = std::clamp(wy + dy, 0, s->height - 1);
                if (mark(nx, ny) != m)
                    return 0;
            }
        return m;
    }

    HostImage cutOut(const Format &format, HostImage &source, int threads)
    {
        HostImage target(format, source.width(), source.height());
        platform::ProcessorCount::setOverride(threads);
        const NyStatus answer
            = NyGenerateMask(s->session, nullptr, target.record(), source.record(), s->image,
                             nullptr, 0, 0.0f, 0.0f, nullptr, 0);
        platform::ProcessorCount::setOverride(0);
        EXPECT_EQ(answer, NyOk);
        return target;
    }
};

class PhotoMask : public ::testing::TestWithParam<Format>
{
};

TEST_P(PhotoMask, KeepIsTheOpaquePhotoDeleteIsClearAndTheRingBlends)
{
    const Format format = GetParam();
    PhotoSession p("coffee-600x400.png");
    HostImage source = sourceOf(p.photo, format);
    const HostImage target = p.cutOut(format, source, 0);

    int ringPixels = 0, partial = 0;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const std::array<int, 4> out = target.pixel(x, y);
            switch (p.settledMark(x, y)) {
            case keep:
                ASSERT_EQ(out, source.pixel(x, y)) << "keep at " << x << ", " << y;
                break;
            case drop:
                ASSERT_EQ(out, (std::array<int, 4> {0, 0, 0, 0})) << "delete at " << x << ", " << y;
                break;
            case blend:
                ++ringPixels;
                partial += out[3] > 0 && out[3] < format.fullScale;
                for (int c = 0; c < 3; ++c)
                    ASSERT_LE(out[std::size_t(c)], format.fullScale);
                break;
            default:
                break;
            }
        }
    ASSERT_GT(ringPixels, 10000);
    // Across the ring the alpha falls from keep to delete, so much of it is partly transparent.
    // (Colour differences count in the format's own scale: with 16-bit samples the colour model
    // is certain more often and gives more pixels fully to one side; about 40 % stay partial.)
    EXPECT_GT(partial, ringPixels / 4) << partial << " of " << ringPixels;
}

TEST_P(PhotoMask, TheCutOutIsTheSameForOneAndForEightWorkers)
{
    const Format format = GetParam();
    PhotoSession p("coffee-600x400.png");
    HostImage source = sourceOf(p.photo, format);
    const HostImage one = p.cutOut(format, source, 1);
    const HostImage eight = p.cutOut(format, source, 8);
    EXPECT_TRUE(one.bytes() == eight.bytes());
}

// A worker thread that the system refuses to start is no failure: the calling thread works in
// its place, with the same cut-out, and the library stays usable.
TEST(PhotoMaskThreads, WorkersThatCannotStartLeaveTheCutOutAsItWas)
{
    const Format format = formats[0];
    PhotoSession p("coffee-600x400.png");
    HostImage source = sourceOf(p.photo, format);
    const HostImage one = p.cutOut(format, source, 1);
    for (const int startsAllowed : {0, 3}) {
        SCOPED_TRACE(startsAllowed);
        platform::ThreadStart::refuseAfter(startsAllowed);
        const HostImage refused = p.cutOut(format, source, 8);
        platform::ThreadStart::refuseAfter(-1);
        EXPECT_TRUE(refused.bytes() == one.bytes());
        EXPECT_EQ(NyBeginUndoStep(p.s->session), NyOk) << "the library stays usable";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PhotoMask, ::testing::ValuesIn(formats),
                         [](const ::testing::TestParamInfo<Format> &info) {
                             return std::string(info.param.code == NyFormatRgba8        ? "Rgba8"
                                                    : info.param.code == NyFormatRgba16 ? "Rgba16"
                                                                                        : "Rgba15");
                         });

} // namespace
