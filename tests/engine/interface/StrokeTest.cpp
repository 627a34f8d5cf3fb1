// One brush stroke the way the document model runs it: an undo group, a local delete stroke,
// automatic blend marking where the new delete meets keep, and a despeckle of size 3.

#include "engine/interface/NyEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kSize = 96;

/// A dark disc (the object) on a light, slightly noisy background.
std::vector<std::uint8_t> objectOnPlainBackground()
{
    std::vector<std::uint8_t> pixels(std::size_t(kSize) * kSize * 4);
    unsigned noise = 12345;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // One generator step per pixel; noise >> 28 adds 0 to 15 to the base level.
            noise = noise * 1103515245u + 12345u;
            const int dx = x - kSize / 2, dy = y - kSize / 2;
            // A disc of radius 28 around (48, 48).
            const bool object = dx * dx + dy * dy < 28 * 28;
            // Object pixels range 40 to 55 and background pixels 215 to 230, so nothing overflows
            // a byte.
            const std::uint8_t v = std::uint8_t((object ? 40 : 215) + (noise >> 28));
            std::uint8_t *p = &pixels[(std::size_t(y) * kSize + x) * 4];
            p[0] = v;
            // The object is bluish; the background is grey, with v in every channel.
            p[1] = object ? 60 : v;
            p[2] = object ? 150 : v;
            p[3] = 255;
        }
    return pixels;
}

} // namespace

TEST(Stroke, ALocalDeleteStrokeStopsAtTheObjectAndBlendsWhereItMeetsKeep)
{
    std::vector<std::uint8_t> pixels = objectOnPlainBackground();
    const NyImage working{kSize, kSize, 4 * kSize, NyFormatRgba8, pixels.data()};
    NyLibrary *library = NyInit();
    NyImage *image = NyNewStatusImage(library, working);
    NySession *session = NyBeginSession(library, working);
    ASSERT_TRUE(library && image && session);
    // The image is analysed before any selection runs on it.
    ASSERT_EQ(NyAnalyseImage(session, nullptr), NyOk);
    auto status = [&](int x, int y) {
        return static_cast<const std::uint8_t *>(image->pixels)[y * image->stride + x];
    };

    // Keep marks in the middle of the object.
    std::vector<std::uint8_t> keep(std::size_t(kSize) * kSize, 0);
    for (int y = 40; y < 56; ++y)
        for (int x = 40; x < 56; ++x)
            keep[std::size_t(y) * kSize + x] = NyStatusKeep;
    // Only the 16 x 16 square from 40 to 55 gets keep; its other bytes are 0.
    NyMaskRect keepRect{0, 0, NyImage{kSize, kSize, kSize, 0, keep.data()}};
    ASSERT_EQ(NyBeginUndoStep(session), NyOk);
    ASSERT_EQ(NySetStatus(session, image, &keepRect), NyOk);
    // A snapshot of the statuses after the keep step, to compare with after the undo.
    std::vector<std::uint8_t> before(std::size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            before[std::size_t(y) * kSize + x] = status(x, y);
    int undoBefore = 0;
    NyNumAvailableUndo(session, &undoBefore);

    // A short delete stroke on the background, local scope.
    std::vector<std::uint8_t> stroke(6 * 6, 1);
    // A 6 x 6 patch at (4, 4), in the background corner far from the disc.
    NyMaskRect strokeRect{4, 4, NyImage{6, 6, 6, 0, stroke.data()}};
    // The select, blend marking and despeckle share this one undo step, so a single NyUndo reverts
    // all three.
    ASSERT_EQ(NyBeginUndoStep(session), NyOk);
    ASSERT_EQ(NySelect(session, 1, image, &strokeRect, NyStatusDelete, 1, 0.0f, nullptr), NyOk);
    ASSERT_EQ(NyAutoComplexAlt(session, image, 1.0f, nullptr), NyOk);
    ASSERT_EQ(NyDespeckleSelection(session, image, 3), NyOk);

    int deletedBackground = 0, deletedObject = 0, blend = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int dx = x - kSize / 2, dy = y - kSize / 2;
            const int d2 = dx * dx + dy * dy;
            // Flag bits are masked off, so only the class nibble is compared.
            const int s = status(x, y) & 0x0f;
            // The radii 31 and 25 leave a margin around the edge at 28, so edge pixels count for
            // neither side.
            if (s == NyStatusDelete && d2 > 31 * 31)
                ++deletedBackground;
            if (s == NyStatusDelete && d2 < 25 * 25)
                ++deletedObject;
            if (s == NyStatusBlend)
                ++blend;
        }
    // More than a quarter of the 9216 pixels, that is above 2304.
    EXPECT_GT(deletedBackground, kSize * kSize / 4) << "the stroke spread over the background";
    EXPECT_EQ(deletedObject, 0) << "and stopped at the object's edge";
    EXPECT_EQ(status(48, 48), NyStatusKeep);
    EXPECT_GT(blend, 0) << "a blend band lies where the new delete meets the keep side";

    // One undo takes the whole stroke back.
    ASSERT_EQ(NyUndo(session), NyOk);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(status(x, y), before[std::size_t(y) * kSize + x]) << x << "," << y;
    int undoAfter = 0;
    NyNumAvailableUndo(session, &undoAfter);
    // An equal undo count shows that the undo consumed exactly the stroke's step.
    EXPECT_EQ(undoAfter, undoBefore);
    EXPECT_EQ(NyFinish(library), NyOk);
}
