// Mask generation as a host calls it, through the public header (plus the seams that make an
// allocation fail and drive the clock). Statuses are drawn with NySetStatus; the analysis plays no
// part in mask generation beyond its flag, so sessions are marked analysed the way a completed
// analysis leaves the public record.

#include "HostImage.h"
#include "SessionFixture.h"
#include "engine/interface/FaultInjection.h"
#include "testsupport/CaseNames.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using masktest::Format;
using masktest::HostImage;
using masktest::rgba15;
using masktest::rgba16;
using masktest::rgba8;
using sessiontest::bareRect;
using sessiontest::Drawing;
using sessiontest::filled;
using sessiontest::LeapingClock;
using sessiontest::ProgressRecord;
using sessiontest::Session;

// Channel indices in the engine's byte order, blue first, so a pixel's four samples are blue,
// green, red and alpha.
constexpr int blue = 0, green = 1, red = 2, alpha = 3;

/// Colours by working column: a red keep side, a blue delete side, a ramp over the columns
/// between (8-bit values, blue, green, red).
std::array<int, 3> workingColour(int column, int columns)
{
    // t runs from 0 at the first column to 1 at the last; a single column takes 0 so there is no
    // division by zero. For 12 columns, column 0 gives {30, 40, 200} (red), column 11 gives {220,
    // 30, 30} (blue), and column 5 (t about 0.4545) truncates to {116, 35, 122}.
    const double t = columns > 1 ? double(column) / double(columns - 1) : 0.0;
    return {int(30 + 190 * t), int(40 - 10 * t), int(200 - 170 * t)};
}

/// The working image of those colours, opaque, in the engine's byte order.
std::vector<std::uint8_t> workingPixels(int width, int height)
{
    // Rows are packed with no padding, four bytes per pixel, row after row, with alpha fixed at
    // 255.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The colour depends only on the column, so every row of the working image is the
            // same.
            const std::array<int, 3> c = workingColour(x, width);
            pixels.insert(pixels.end(),
                          {std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), 255});
        }
    return pixels;
}

/// The source at `scale` times the working size: each target pixel the colour of its working
/// column, widened to the format, opaque.
HostImage sourceImage(const Format &format, int workingWidth, int workingHeight, int scale)
{
    // Both sides are multiplied by scale, so each working pixel covers a scale-by-scale block of
    // source pixels.
    HostImage image(format, workingWidth * scale, workingHeight * scale);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Integer division maps source pixels back to their working column: at scale 2, x 0
            // and 1 both take column 0.
            const std::array<int, 3> c = workingColour(x / scale, workingWidth);
            for (int channel = 0; channel < 3; ++channel)
                image.setSample(x, y, channel, c[std::size_t(channel)] * format.widening);
            image.setSample(x, y, alpha, format.fullScale);
        }
    return image;
}

/// A target of the source's size, filled with a marker so that unwritten pixels show.
HostImage markedTarget(const Format &format, const HostImage &source)
{
    HostImage target(format, source.width(), source.height());
    // The marker's alpha of 10 is neither 0 nor full scale, so any pixel that is cut out or
    // cleared differs from it.
    target.fill({7, 8, 9, 10});
    return target;
}

/// A session over the working colours, analysed, with its progress callback registered (mask
/// generation reports to the callback that the last call gave).
struct MaskSession : Session
{
    // Sessions are built from the working colours, so a test's status drawing lines up column for
    // column with workingColour.
    MaskSession(int width, int height) : Session(width, height, workingPixels(width, height))
    {
        // Setting the flag directly stands in for the analysis, which mask generation otherwise
        // does not use.
        session->analysed = 1;
        // The selection rectangle is zero-sized, so NySelect is called here only to hand
        // ProgressRecord::callback to the session for the later mask calls.
        const NyMaskRect nothing = bareRect(0, 0, 0, 0);
        NySelect(session, 0, image, &nothing, NyStatusDelete, NyStatusUnassigned, 0.0f,
                 &ProgressRecord::callback);
    }

    // A null rect asks for the whole image, and a rect asks for a preview of that part. The engine
    // takes autoBlendWidth before blendValue, which is the reverse of this helper's parameter
    // order.
    NyStatus generate(HostImage &target, HostImage &source, const NyMaskRect *rect = nullptr,
                      float blendValue = 0.0f, float autoBlendWidth = 0.0f)
    {
        return NyGenerateMask(session, rect, target.record(), source.record(), image, nullptr, 0,
                              autoBlendWidth, blendValue, nullptr, 0);
    }
};

// Keep, blend and delete thirds of a working image 12 columns wide.
const Drawing thirds = {
    "kkkkbbbbdddd", "kkkkbbbbdddd", "kkkkbbbbdddd", "kkkkbbbbdddd", "kkkkbbbbdddd", "kkkkbbbbdddd",
};

// One parameter of the MaskThirds suite: a sample format and the ratio of source size to working
// size.
struct FormatAndScale
{
    Format format;
    int scale;
};

// gtest calls this to print the parameter in failure messages.
void PrintTo(const FormatAndScale &c, std::ostream *os)
{
    *os << c.format.name << " at scale " << c.scale;
}

class MaskThirds : public ::testing::TestWithParam<FormatAndScale>
{
};

// The keep, blend and delete thirds must come out as an exact copy, fully clear, and partly
// transparent, at every format and scale.
TEST_P(MaskThirds, KeepIsOpaqueDeleteIsClearBlendIsBetween)
{
    const auto [format, scale] = GetParam();
    MaskSession s(12, 6);
    s.draw(thirds);
    HostImage source = sourceImage(format, 12, 6, scale);
    // A marked target shows any pixel that the generator skips.
    HostImage target = markedTarget(format, source);
    ASSERT_EQ(s.generate(target, source), NyOk);

    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            // Work in status columns: keep covers 0 to 3, blend 4 to 7 and delete 8 to 11.
            const int column = x / scale;
            const std::array<int, 4> out = target.pixel(x, y);
            // Columns 3, 4, 7 and 8 lie beside a boundary between classes and get only the
            // every-pixel-written check.
            if (column <= 2) {
                EXPECT_EQ(out, source.pixel(x, y)) << "keep: the source, opaque";
            } else if (column >= 9) {
                EXPECT_EQ(out, (std::array<int, 4> {0, 0, 0, 0})) << "delete";
            } else if (column == 5 || column == 6) {
                EXPECT_GT(out[alpha], 0) << "blend";
                EXPECT_LT(out[alpha], format.fullScale) << "blend";
            }
            EXPECT_NE(out, (std::array<int, 4> {7, 8, 9, 10})) << "every pixel is written";
        }
    // The drawing still equals thirds, so no working marks are left in the status image.
    EXPECT_EQ(s.drawing(), thirds) << "work marks cleared";
    // There are no unassigned pixels, so no auto fill runs and no undo group is opened.
    EXPECT_EQ(s.undoCount(), 0);
}

// Every format runs at scale 1, where source and status sizes match, and at scale 2.
INSTANTIATE_TEST_SUITE_P(Formats, MaskThirds,
                         ::testing::Values(FormatAndScale {rgba8, 1}, FormatAndScale {rgba8, 2},
                                           FormatAndScale {rgba16, 1}, FormatAndScale {rgba16, 2},
                                           FormatAndScale {rgba15, 1}, FormatAndScale {rgba15, 2}),
                         [](const ::testing::TestParamInfo<FormatAndScale> &info) {
                             // Test names come from the format code: 1 is Rgba8, 2 is Rgba16, and
                             // anything else is Rgba15.
                             return std::string(info.param.format.code == 1       ? "Rgba8"
                                                    : info.param.format.code == 2 ? "Rgba16"
                                                                                  : "Rgba15")
                                 + "Scale" + std::to_string(info.param.scale);
                         });

// When one side is missing there is nothing to separate, so the output is a plain copy or a plain
// clear.
TEST(NyGenerateMask, OneSidedOrMissingMarksGiveTheTrivialCutOuts)
{
    struct Case
    {
        const char *what;
        char letter;
        bool transparent;
    };
    const Case cases[] = {
        {"only keep: the source, alpha included", 'k', false},
        {"no marks at all: the source", '.', false},
        {"only blend: the source", 'b', false},
        {"only delete: alpha 0, colours as they were", 'd', true},
    };
    // Each case runs in each format on a fresh session, so no auto fill or undo carries over
    // between cases.
    for (const Format &format : {rgba8, rgba16, rgba15})
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << format.name << ", " << c.what);
            MaskSession s(6, 4);
            s.draw(filled(6, 4, c.letter));
            HostImage source = sourceImage(format, 6, 4, 2);
            // One source pixel gets a third of full alpha, so the copy cases show that source
            // alpha is passed through and not forced opaque.
            source.setSample(3, 2, alpha, format.fullScale / 3);
            HostImage target = markedTarget(format, source);
            ASSERT_EQ(s.generate(target, source), NyOk);
            for (int y = 0; y < target.height(); ++y)
                for (int x = 0; x < target.width(); ++x) {
                    // For delete-only, the expected pixel is the marker with alpha 0: only the
                    // target's alpha is written, and its colour bytes stay as they were.
                    const std::array<int, 4> expected
                        = c.transparent ? std::array<int, 4> {7, 8, 9, 0} : source.pixel(x, y);
                    ASSERT_EQ(target.pixel(x, y), expected) << x << ", " << y;
                }
            // No case has both a keep and a delete mark, so none triggers an auto fill, and the
            // drawing and undo history stay unchanged.
            EXPECT_EQ(s.drawing(), filled(6, 4, c.letter)) << "no auto fill";
            EXPECT_EQ(s.undoCount(), 0);
        }
}

// Keep plus unassigned pixels over the whole image makes the generator turn the unassigned pixels
// into delete, as one undo group.
TEST(NyGenerateMask, AWholeImageAutoFillStaysAsAnUndoableGroup)
{
    const Drawing before = {"kkkk....", "kkkk....", "kkkk....", "kkkk...."};
    const Drawing filledIn = {"kkkkdddd", "kkkkdddd", "kkkkdddd", "kkkkdddd"};
    MaskSession s(8, 4);
    s.draw(before);
    HostImage source = sourceImage(rgba8, 8, 4, 1);
    HostImage target = markedTarget(rgba8, source);
    ASSERT_EQ(s.generate(target, source), NyOk);
    EXPECT_EQ(s.drawing(), filledIn);
    EXPECT_EQ(s.undoCount(), 1);
    // The dirty record {0, 0, 8, 4} is the origin plus width and height, which here is the whole 8
    // by 4 status image.
    EXPECT_EQ(s.dirty(), (std::vector<int> {0, 0, 8, 4}));
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(target.pixel(1, y), source.pixel(1, y));
        EXPECT_EQ(target.pixel(6, y), (std::array<int, 4> {0, 0, 0, 0}));
    }
    // A single undo brings back the drawing from before the auto fill, so the auto fill's marks
    // were recorded together.
    ASSERT_EQ(NyUndo(s.session), NyOk);
    EXPECT_EQ(s.drawing(), before);
}

// A preview auto fills inside its rectangle to decide the cut-out, but it puts the statuses back
// and does not touch the undo or redo stacks.
TEST(NyGenerateMask, APreviewLeavesStatusesAndUndoAsTheyWere)
{
    const Drawing before = {"kkkk....", "kkkk....", "kkkk....", "kkkk...."};
    MaskSession s(8, 4);
    s.draw(before);
    // Two steps and one undo leave one undo group and one redo group, so the test can show that
    // the preview keeps both.
    ASSERT_EQ(NyBeginUndoStep(s.session), NyOk);
    ASSERT_EQ(NyBeginUndoStep(s.session), NyOk);
    ASSERT_EQ(NyUndo(s.session), NyOk);
    const std::vector<std::uint8_t> statuses = s.statuses();
    HostImage source = sourceImage(rgba8, 8, 4, 2);
    HostImage target = markedTarget(rgba8, source);
    // The preview covers status columns 2 to 6 and rows 1 to 2. At scale 2 that is source x 4 to
    // 13 and y 2 to 5, which is the inside test below.
    const NyMaskRect preview = bareRect(2, 1, 5, 2);

    testing::internal::CaptureStdout();
    const NyStatus status = s.generate(target, source, &preview);
    const std::string trace = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, NyOk);
    // Standard output must hold exactly this one line during the preview.
    EXPECT_EQ(trace, "nUndo 1\n");
    EXPECT_EQ(s.statuses(), statuses);
    EXPECT_EQ(s.undoCount(), 1);
    EXPECT_EQ(s.redoCount(), 1);

    // The preview's own auto fill decided the cut-out in its rectangle, at scale 2.
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const bool inside = x >= 4 && x < 14 && y >= 2 && y < 6;
            if (!inside) {
                EXPECT_EQ(target.pixel(x, y), (std::array<int, 4> {7, 8, 9, 10}));
            } else if (x < 6) {
                EXPECT_EQ(target.pixel(x, y), source.pixel(x, y));
            } else if (x >= 10) {
                EXPECT_EQ(target.pixel(x, y), (std::array<int, 4> {0, 0, 0, 0}));
            }
        }
}

// The status image is 8 by 1 and the source 16 by 2, so the generator must find scale 2 even
// though the status image has a single row.
TEST(NyGenerateMask, AOneRowStatusImageIsScaledByItsWidth)
{
    MaskSession s(8, 1);
    s.draw({"kkkkdddd"});
    HostImage source = sourceImage(rgba8, 8, 1, 2);
    HostImage target = markedTarget(rgba8, source);
    ASSERT_EQ(s.generate(target, source), NyOk);
    // Source x 6 to 8 lie beside the keep/delete boundary (status columns 3 and 4) and are left
    // unchecked.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(target.pixel(x, y), source.pixel(x, y)) << x << ", " << y;
        for (int x = 9; x < 16; ++x)
            EXPECT_EQ(target.pixel(x, y), (std::array<int, 4> {0, 0, 0, 0})) << x << ", " << y;
    }
}

// Each pair must give byte-identical output: below 0 and NaN act as 0, and above 1 acts as 1.
TEST(NyGenerateMask, BlendValuesAreClamped)
{
    const std::pair<float, float> equivalent[] = {
        {-0.5f, 0.0f},
        {1.7f, 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {-std::numeric_limits<float>::infinity(), 0.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
    };
    for (const auto &[given, meant] : equivalent) {
        SCOPED_TRACE(given);
        // Both calls share one session. Thirds has no unassigned pixels, so the first call changes
        // no statuses before the second runs.
        MaskSession s(12, 6);
        s.draw(thirds);
        HostImage source = sourceImage(rgba8, 12, 6, 1);
        HostImage target = markedTarget(rgba8, source);
        HostImage expected = markedTarget(rgba8, source);
        ASSERT_EQ(s.generate(target, source, nullptr, given), NyOk);
        ASSERT_EQ(s.generate(expected, source, nullptr, meant), NyOk);
        EXPECT_EQ(target.bytes(), expected.bytes());
    }
}

TEST(NyGenerateMask, BlendValuesAreTruncatedToBlendMapBytes)
{
    // 0.999 x 255 and 0.9985 x 255 both truncate to 254; only 1.0 gives 255.
    MaskSession s(12, 6);
    s.draw(thirds);
    HostImage source = sourceImage(rgba8, 12, 6, 1);
    std::vector<std::vector<std::uint8_t>> cutOuts;
    // One session serves all three calls, since a drawing without unassigned pixels is not changed
    // by generating.
    for (float blendValue : {0.999f, 0.9985f, 1.0f}) {
        HostImage target = markedTarget(rgba8, source);
        ASSERT_EQ(s.generate(target, source, nullptr, blendValue), NyOk);
        cutOuts.push_back(target.bytes());
    }
    EXPECT_EQ(cutOuts[0], cutOuts[1]);
    EXPECT_NE(cutOuts[0], cutOuts[2]);
}

TEST(NyGenerateMask, ABlendValueOfOneBlendsByDistanceAlone)
{
    MaskSession s(12, 6);
    s.draw(thirds);
    HostImage source = sourceImage(rgba8, 12, 6, 1);
    HostImage byColour = markedTarget(rgba8, source);
    HostImage byDistance = markedTarget(rgba8, source);
    ASSERT_EQ(s.generate(byColour, source, nullptr, 0.0f), NyOk);
    ASSERT_EQ(s.generate(byDistance, source, nullptr, 1.0f), NyOk);
    // Blending by distance alone must give different bytes from the colour-led blend at 0.
    EXPECT_NE(byColour.bytes(), byDistance.bytes());
    // Distance alone: alpha falls from keep to delete across the band.
    for (int x = 4; x < 7; ++x)
        EXPECT_GT(byDistance.sample(x, 2, alpha), byDistance.sample(x + 1, 2, alpha));
}

// Each refused request leaves the target bytes, the statuses and the undo history as they were.
TEST(NyGenerateMask, RequestsThatChangeNothing)
{
    struct Case
    {
        const char *what;
        NyStatus expected;
        int sourceFormat;
        bool analysed;
        // An empty optional means a whole-image request.
        std::optional<NyMaskRect> rect;
    };
    // Rectangle cases: x 12 starts at the width of the 12-column image; x -5 plus width 5 ends at
    // 0, so nothing overlaps; width 0 is empty; and INT_MAX - 2 + 100 overflows int.
    const Case cases[] = {
        {"no analysis", NyErrNotAnalysis, NyFormatRgba8, false, std::nullopt},
        {"status format", NyErrFormat, NyFormatStatus, true, std::nullopt},
        {"unknown format", NyErrFormat, 4, true, std::nullopt},
        {"rectangle beyond the status image", NyErrFormat, NyFormatRgba8, true,
         bareRect(12, 0, 3, 3)},
        {"rectangle before the status image", NyErrFormat, NyFormatRgba8, true,
         bareRect(-5, -5, 5, 5)},
        {"empty rectangle", NyErrFormat, NyFormatRgba8, true, bareRect(2, 2, 0, 3)},
        {"rectangle reaching past the int range", NyErrFormat, NyFormatRgba8, true,
         bareRect(INT_MAX - 2, 0, 100, 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MaskSession s(12, 6);
        s.draw({"kkkk........", "kkkk........", "kkkk........", "kkkk........", "kkkk........",
                "kkkk........"});
        // Overriding the flag after construction gives the not-analysed case.
        s.session->analysed = c.analysed ? 1 : 0;
        const std::vector<std::uint8_t> statuses = s.statuses();
        HostImage source = sourceImage(rgba8, 12, 6, 1);
        HostImage target = markedTarget(rgba8, source);
        const std::vector<std::uint8_t> untouched = target.bytes();
        NyImage sourceRecord = source.record();
        // Only the source record's format is changed, which shows the format check reads the
        // source.
        sourceRecord.format = c.sourceFormat;
        const NyStatus status
            = NyGenerateMask(s.session, c.rect ? &*c.rect : nullptr, target.record(), sourceRecord,
                             s.image, nullptr, 0, 0.0f, 0.0f, nullptr, 0);
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(target.bytes(), untouched);
        EXPECT_EQ(s.statuses(), statuses);
        EXPECT_EQ(s.undoCount(), 0);
    }
}

// Bad records give NyErrArgument, not NyErrFormat, and the target is left untouched.
TEST(NyGenerateMask, ImageRecordsThatCannotBeReadAreRefused)
{
    MaskSession s(6, 4);
    s.draw(filled(6, 4, 'k'));
    // In the 16-bit format each pixel takes 8 bytes, so a 6-pixel row needs 48.
    HostImage source = sourceImage(rgba16, 6, 4, 1);
    HostImage target = markedTarget(rgba16, source);
    const std::vector<std::uint8_t> untouched = target.bytes();
    struct Case
    {
        const char *what;
        NyImage target;
        NyImage source;
    };
    const NyImage good = source.record();
    NyImage noPixels = good;
    noPixels.pixels = nullptr;
    NyImage zeroWidth = good;
    zeroWidth.width = 0;
    NyImage shortStride = good;
    // 40 bytes is one pixel short of the 48-byte row.
    shortStride.stride = 8 * 6 - 8;
    NyImage oddStride = good;
    // 52 bytes is not a multiple of the 8-byte pixel.
    oddStride.stride = 8 * 6 + 4;
    NyImage misaligned = good;
    // One byte past the start puts the 16-bit samples off alignment, while the stride stays a
    // proper 48.
    misaligned.pixels = static_cast<std::uint8_t *>(good.pixels) + 1;
    misaligned.stride = 8 * 6;
    NyImage otherSize = good;
    // The source is one row shorter than the 4-row target.
    otherSize.height = 3;
    const Case cases[] = {
        {"no source pixels", target.record(), noPixels},
        {"no target pixels", noPixels, good},
        {"zero width", zeroWidth, zeroWidth},
        {"stride shorter than a row", target.record(), shortStride},
        {"stride not a whole number of pixels", target.record(), oddStride},
        {"samples not aligned", target.record(), misaligned},
        {"source and target of different sizes", target.record(), otherSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NyGenerateMask(s.session, nullptr, c.target, c.source, s.image, nullptr, 0, 0.0f,
                                 0.0f, nullptr, 0),
                  NyErrArgument);
        EXPECT_EQ(target.bytes(), untouched);
    }
}

TEST(NyGenerateMask, HandleChecks)
{
    MaskSession s(6, 4);
    MaskSession other(7, 4);
    HostImage source = sourceImage(rgba8, 6, 4, 1);
    HostImage target = markedTarget(rgba8, source);
    // A record built by hand, with status format and null pixels, that the session never handed
    // out.
    NyImage notAnImage {6, 4, 6, NyFormatStatus, nullptr};
    const auto call = [&](NySession *session, NyImage *image) {
        return NyGenerateMask(session, nullptr, target.record(), source.record(), image, nullptr, 0,
                              0.0f, 0.0f, nullptr, 0);
    };
    // With both null the result is NyErrBadImage, so the image handle is checked before the
    // session.
    EXPECT_EQ(call(nullptr, nullptr), NyErrBadImage) << "the image first";
    EXPECT_EQ(call(s.session, &notAnImage), NyErrBadImage);
    // The image of another session is refused just like a made-up one.
    EXPECT_EQ(call(s.session, other.image), NyErrBadImage);
    // A valid image with a null session gives the null-session error.
    EXPECT_EQ(call(nullptr, s.image), NyErrNullSession);
}

/// Statuses with keep and unassigned only, so that a whole-image request auto fills first.
const Drawing keepAndOpen = filled(40, 64, '.');

// A 20 by 40 keep block (columns 5 to 24, rows 10 to 49) surrounded by unassigned pixels. There is
// no delete mark, so a whole-image request must auto fill first.
Drawing keepBlock()
{
    Drawing rows = keepAndOpen;
    for (int y = 10; y < 50; ++y)
        for (int x = 5; x < 25; ++x)
            rows[std::size_t(y)][std::size_t(x)] = 'k';
    return rows;
}

TEST(NyGenerateMask, ACancelLeavesTargetStatusesAndUndoAlone)
{
    // Every mix of a full undo stack (200 groups) and an empty one, with a whole-image request and
    // with a preview.
    for (const bool atUndoLimit : {false, true}) {
        for (const bool preview : {false, true}) {
            SCOPED_TRACE(testing::Message() << (atUndoLimit ? "200 groups" : "no group") << ", "
                                            << (preview ? "preview" : "whole image"));
            MaskSession s(40, 64);
            s.draw(keepBlock());
            if (atUndoLimit) {
                for (int i = 0; i < 200; ++i)
                    ASSERT_EQ(NyBeginUndoStep(s.session), NyOk);
            }
            const std::vector<std::uint8_t> statuses = s.statuses();
            const int groups = s.undoCount();
            HostImage source = sourceImage(rgba8, 40, 64, 1);
            HostImage target = markedTarget(rgba8, source);
            const std::vector<std::uint8_t> untouched = target.bytes();
            // The preview rectangle stops one row short of the image, so its dirty height of 63
            // tells it apart from the whole image's 64.
            const NyMaskRect rect = bareRect(0, 0, 40, 63);

            NyStatus status = NyOk;
            {
                // From a report of the pixel pass on, long after the auto fill.
                LeapingClock clock;
                ProgressRecord::reset(40);
                testing::internal::CaptureStdout();
                status = s.generate(target, source, preview ? &rect : nullptr);
                // The captured output is thrown away; only the status and side effects are
                // checked.
                testing::internal::GetCapturedStdout();
                // Resetting again before the clock leaves scope keeps the cancel setting from
                // reaching later code.
                ProgressRecord::reset();
            }
            EXPECT_EQ(status, NyErrCancelled);
            EXPECT_EQ(target.bytes(), untouched);
            EXPECT_EQ(s.statuses(), statuses) << "auto fill taken back, work marks cleared";
            // At the limit, opening the auto fill's group let the oldest group go.
            EXPECT_EQ(s.undoCount(), atUndoLimit && !preview ? groups - 1 : groups);
            EXPECT_EQ(s.redoCount(), 0);
            // The dirty record covers what the auto fill changed and then undid: all 64 rows, or
            // the preview's 63.
            EXPECT_EQ(s.dirty(), (std::vector<int> {0, 0, 40, preview ? 63 : 64}))
                << "what auto fill changed and took back";
            // After a cancel the session still accepts a new undo step.
            EXPECT_EQ(NyBeginUndoStep(s.session), NyOk) << "the library stays usable";
        }
    }
}

// Each round fails one more allocation than the last, until the call succeeds, so every allocation
// point is failed once.
TEST(NyGenerateMask, RunningOutOfMemoryAnywhereChangesNothing)
{
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "whole image");
        bool succeeded = false;
        for (int n = 0; n < 50 && !succeeded; ++n) {
            SCOPED_TRACE(n);
            MaskSession s(40, 64);
            s.draw(keepBlock());
            const std::vector<std::uint8_t> statuses = s.statuses();
            HostImage source = sourceImage(rgba8, 40, 64, 2);
            HostImage target = markedTarget(rgba8, source);
            const std::vector<std::uint8_t> untouched = target.bytes();
            const NyMaskRect rect = bareRect(1, 1, 30, 60);

            // From here on, the allocation after n successful ones fails; -1 turns this off again.
            nymask::FaultInjection::failAllocationAfter(n);
            testing::internal::CaptureStdout();
            const NyStatus status = s.generate(target, source, preview ? &rect : nullptr);
            testing::internal::GetCapturedStdout();
            nymask::FaultInjection::failAllocationAfter(-1);
            // Once the call succeeds, every allocation point has been tried, and the loop ends.
            if (status == NyOk) {
                succeeded = true;
                continue;
            }
            EXPECT_EQ(status, NyErrOutOfMemory);
            EXPECT_EQ(target.bytes(), untouched);
            EXPECT_EQ(s.statuses(), statuses);
            EXPECT_EQ(s.undoCount(), 0);
        }
        // The call must be able to succeed within 50 allocations, or the loop never reached past
        // every allocation point.
        EXPECT_TRUE(succeeded);
    }
}

// An unexpected failure returns NyErrException and puts the library in a failed state, yet it
// still undoes its status changes and reports them as dirty.
TEST(NyGenerateMask, AnUnexpectedFailureFailsTheLibraryButPublishesWhatChanged)
{
    bool sawAutoFillTakenBack = false;
    bool succeeded = false;
    for (int n = 0; n < 50 && !succeeded; ++n) {
        SCOPED_TRACE(n);
        MaskSession s(40, 64);
        s.draw(keepBlock());
        const std::vector<std::uint8_t> statuses = s.statuses();
        HostImage source = sourceImage(rgba8, 40, 64, 1);
        HostImage target = markedTarget(rgba8, source);
        const std::vector<std::uint8_t> untouched = target.bytes();

        // The Unexpected fault type makes the failing allocation an unexpected error, not an
        // out-of-memory one.
        nymask::FaultInjection::failAllocationAfter(n, nymask::FaultInjection::Fault::Unexpected);
        const NyStatus status = s.generate(target, source);
        nymask::FaultInjection::failAllocationAfter(-1);
        if (status == NyOk) {
            succeeded = true;
            continue;
        }
        EXPECT_EQ(status, NyErrException);
        EXPECT_EQ(target.bytes(), untouched);
        EXPECT_EQ(s.statuses(), statuses);
        const std::vector<int> dirty = s.dirty();
        // A whole-image dirty record means the failure came after the auto fill, which was taken
        // back. Otherwise nothing had changed yet, and the record must be empty.
        if (dirty == std::vector<int> {0, 0, 40, 64})
            sawAutoFillTakenBack = true;
        else
            EXPECT_EQ(dirty, (std::vector<int> {0, 0, 0, 0}));
        // After this failure even a plain undo step is refused, unlike after a cancel or
        // out-of-memory.
        EXPECT_EQ(NyBeginUndoStep(s.session), NyErrLibraryFailed);
    }
    EXPECT_TRUE(succeeded);
    // At least one failure point must fall after the auto fill, so the take-back path is covered.
    EXPECT_TRUE(sawAutoFillTakenBack);
}

TEST(NyGenerateMask, ProgressRisesToTheEnd)
{
    MaskSession s(40, 64);
    s.draw(keepBlock());
    HostImage source = sourceImage(rgba8, 40, 64, 1);
    HostImage target = markedTarget(rgba8, source);
    {
        LeapingClock clock;
        ProgressRecord::reset();
        ASSERT_EQ(s.generate(target, source), NyOk);
    }
    const std::vector<int> percents = ProgressRecord::percents;
    // At least four reports, never falling, with the last at exactly 100.
    ASSERT_GE(percents.size(), 4u);
    for (std::size_t i = 1; i < percents.size(); ++i)
        EXPECT_GE(percents[i], percents[i - 1]);
    EXPECT_EQ(percents.back(), 100);
}

} // namespace

namespace {

/// A drawing of `rows` rows of `columns` pixels, all of one status letter.
Drawing allOf(char status, int columns, int rows)
{
    // Each row is a string of one letter, columns long.
    return Drawing(std::size_t(rows), std::string(std::size_t(columns), status));
}

// A status image of one class only is cut out by copying (keep) or clearing alpha (delete): both
// report while they run, so a host can follow and stop them.
struct OneClassCase
{
    const char *name;
    char status;
};
GLIM_CASE_NAME(OneClassCase, name);

class OneClassMask : public ::testing::TestWithParam<OneClassCase>
{
};

// Even the copy-only and clear-only paths report between 0 and 100 before the final 100.
TEST_P(OneClassMask, ReportsBeforeTheEnd)
{
    MaskSession s(40, 64);
    s.draw(allOf(GetParam().status, 40, 64));
    HostImage source = sourceImage(rgba16, 40, 64, 2);
    HostImage target = markedTarget(rgba16, source);
    {
        LeapingClock clock;
        ProgressRecord::reset();
        ASSERT_EQ(s.generate(target, source), NyOk);
    }
    const std::vector<int> percents = ProgressRecord::percents;
    // The report just before the final one must fall strictly between 0 and 100.
    ASSERT_GE(percents.size(), 3u);
    EXPECT_GT(percents[percents.size() - 2], 0) << "a report while the rows are written";
    EXPECT_LT(percents[percents.size() - 2], 100);
    EXPECT_EQ(percents.back(), 100);
}

// Cancelling a one-class cut-out leaves the target, statuses and undo history untouched, and the
// library stays usable.
TEST_P(OneClassMask, AnswerTwoCancelsAndLeavesTheTargetAlone)
{
    MaskSession s(40, 64);
    s.draw(allOf(GetParam().status, 40, 64));
    const std::vector<std::uint8_t> statuses = s.statuses();
    const int groups = s.undoCount();
    HostImage source = sourceImage(rgba16, 40, 64, 2);
    HostImage target = markedTarget(rgba16, source);
    const std::vector<std::uint8_t> untouched = target.bytes();

    NyStatus status = NyOk;
    {
        LeapingClock clock;
        ProgressRecord::reset(1); // the first report past the start answers 2
        status = s.generate(target, source);
        ProgressRecord::reset();
    }
    EXPECT_EQ(status, NyErrCancelled);
    EXPECT_EQ(target.bytes(), untouched);
    EXPECT_EQ(s.statuses(), statuses);
    // One-class statuses need no auto fill, so the undo count is the one from before the call.
    EXPECT_EQ(s.undoCount(), groups);
    EXPECT_EQ(NyBeginUndoStep(s.session), NyOk) << "the library stays usable";
}

// Test names are taken straight from the case names.
INSTANTIATE_TEST_SUITE_P(NyGenerateMask, OneClassMask,
                         ::testing::Values(OneClassCase {"KeepOnly", 'k'},
                                           OneClassCase {"DeleteOnly", 'd'}),
                         [](const ::testing::TestParamInfo<OneClassCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
