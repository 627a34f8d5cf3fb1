// Automatic blend marking as a host sees it, through the public header (plus the seams that drive
// the clock and make an allocation fail). No analysis has filled the segmentation here, so the
// marking floods flat levels with an edge width of 0: every band is its contact pixel. The tests
// mark the session analysed the way a completed analysis leaves its public record.

#include "engine/interface/FaultInjection.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/SessionFixture.h"
#include "platform/PerformanceClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using sessiontest::Drawing;
using sessiontest::LeapingClock;

/// The shared session, marked analysed the way a completed analysis leaves its public record.
struct Engine : sessiontest::Session
{
    Engine(int w, int h)
        : Session(w, h)
    {
        session->analysed = 1;
    }
    /// An exact stroke over the columns from `firstColumn` on, in a group of its own.
    NyStatus strokeFrom(int firstColumn, int to, unsigned char from)
    {
        NyBeginUndoStep(session);
        NyMaskRect rect {firstColumn, 0,
                         NyImage {width - firstColumn, height, width, NyFormatStatus, nullptr}};
        return NySelect(session, 0, image, &rect, to, from, 0.0f, nullptr);
    }
};

Drawing rows(int height, const std::string &row)
{
    return Drawing(std::size_t(height), row);
}

// The host records every percentage and asks to cancel from a chosen one on.
int cancelFromPercent = 101;
std::vector<int> percents;
int recordingCallback(unsigned char percent, int)
{
    percents.push_back(percent);
    return percent >= cancelFromPercent ? 2 : 0;
}

const std::string keepThenOpen = "kkkkkkkk........";
const std::string contactsBlended = "kkkkkkkbbddddddd";
const std::string strokeOnly = "kkkkkkkkdddddddd";

} // namespace

TEST(NyAutoComplexAlt, MarksBlendWhereTheStrokeMeetsKeep)
{
    Engine e(16, 5);
    e.draw(rows(5, keepThenOpen));
    ASSERT_EQ(e.strokeFrom(8, NyStatusDelete, 0x0f), NyOk);
    ASSERT_EQ(NyAutoComplexAlt(e.session, e.image, 2.0f, nullptr), NyOk);
    EXPECT_EQ(e.drawing(), rows(5, contactsBlended));
    EXPECT_EQ(e.undoCount(), 1) << "the marking joins the host's group";
    EXPECT_EQ(e.session->dirtyX, 7) << "the selection change box, grown over the band";
    EXPECT_EQ(e.session->dirtyY, 0);
    EXPECT_EQ(e.session->dirtyWidth, 9);
    EXPECT_EQ(e.session->dirtyHeight, 5);

    // The despeckle that follows sees the stroke with its band.
    ASSERT_EQ(NyDespeckleSelection(e.session, e.image, 3), NyOk);
    EXPECT_EQ(e.drawing(), rows(5, contactsBlended));
}

TEST(NyAutoComplexAlt, StatusCodes)
{
    Engine e(16, 5);
    e.draw(rows(5, keepThenOpen));
    ASSERT_EQ(e.strokeFrom(8, NyStatusDelete, 0x0f), NyOk);
    EXPECT_EQ(NyAutoComplexAlt(nullptr, nullptr, 1.0f, nullptr), NyErrBadImage)
        << "the image is checked first";
    EXPECT_EQ(NyAutoComplexAlt(nullptr, e.image, 1.0f, nullptr), NyErrNullSession);

    e.session->analysed = 0;
    EXPECT_EQ(NyAutoComplexAlt(e.session, e.image, 1.0f, nullptr), NyErrNotAnalysis);
    EXPECT_EQ(e.drawing(), rows(5, strokeOnly));
    e.session->analysed = 1;

    EXPECT_EQ(NyAutoComplexAlt(e.session, e.image, 0.0f, nullptr), NyOk)
        << "blend width 0 after an exact stroke";
    EXPECT_EQ(e.drawing(), rows(5, strokeOnly));
    EXPECT_EQ(e.session->dirtyWidth, 0);
}

TEST(NyAutoComplexAlt, UndoAndRedoRestoreEveryByte)
{
    Engine e(16, 5);
    e.draw({"kkkkkkkk.....P..", "kkkkkkFkb.......", "kkkkkkkk...F....", "kkkkkkkkb.......",
            "kkkkkkkP........"});
    const std::vector<std::uint8_t> before = e.statuses();
    ASSERT_EQ(e.strokeFrom(8, NyStatusDelete, 0x0f), NyOk);
    const std::vector<std::uint8_t> stroked = e.statuses();
    ASSERT_EQ(NyAutoComplexAlt(e.session, e.image, 1.0f, nullptr), NyOk);
    const std::vector<std::uint8_t> marked = e.statuses();
    ASSERT_NE(marked, stroked);

    ASSERT_EQ(NyUndo(e.session), NyOk);
    EXPECT_EQ(e.statuses(), before);
    ASSERT_EQ(NyRedo(e.session), NyOk);
    EXPECT_EQ(e.statuses(), marked);
}

TEST(NyAutoComplexAlt, CancelRollsBackTheStrokesGroup)
{
    Engine e(16, 5);
    e.draw(rows(5, keepThenOpen));
    const std::vector<std::uint8_t> before = e.statuses();
    ASSERT_EQ(e.strokeFrom(8, NyStatusDelete, 0x0f), NyOk);
    ASSERT_EQ(e.undoCount(), 1);

    LeapingClock clock;
    percents.clear();
    cancelFromPercent = 10;
    EXPECT_EQ(NyAutoComplexAlt(e.session, e.image, 2.0f, &recordingCallback), NyErrCancelled);
    cancelFromPercent = 101;
    EXPECT_EQ(e.statuses(), before);
    EXPECT_EQ(e.undoCount(), 0);
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 10) << "no closing report after a cancel";
}

TEST(NyAutoComplexAlt, ReportsProgressUpToTheEnd)
{
    Engine e(16, 5);
    e.draw(rows(5, keepThenOpen));
    ASSERT_EQ(e.strokeFrom(8, NyStatusDelete, 0x0f), NyOk);
    LeapingClock clock;
    percents.clear();
    ASSERT_EQ(NyAutoComplexAlt(e.session, e.image, 2.0f, &recordingCallback), NyOk);
    ASSERT_GE(percents.size(), 3u);
    for (std::size_t i = 1; i < percents.size(); ++i)
        EXPECT_LE(percents[i - 1], percents[i]);
    EXPECT_EQ(percents.back(), 100);
}

TEST(NyAutoComplexAlt, OutOfMemoryRollsBackTheStrokesGroup)
{
    // The marking's label and level images, then the undo record and its after-image.
    for (int allocationsBefore = 0; allocationsBefore < 4; ++allocationsBefore) {
        SCOPED_TRACE(allocationsBefore);
        Engine e(16, 5);
        e.draw(rows(5, keepThenOpen));
        const std::vector<std::uint8_t> before = e.statuses();
        ASSERT_EQ(e.strokeFrom(8, NyStatusDelete, 0x0f), NyOk);
        nymask::FaultInjection::failAllocationAfter(allocationsBefore);
        EXPECT_EQ(NyAutoComplexAlt(e.session, e.image, 2.0f, nullptr), NyErrOutOfMemory);
        nymask::FaultInjection::failAllocationAfter(-1);
        EXPECT_EQ(e.statuses(), before);
        EXPECT_EQ(e.undoCount(), 0);
        ASSERT_EQ(e.strokeFrom(8, NyStatusDelete, 0x0f), NyOk) << "the library still works";
        EXPECT_EQ(NyAutoComplexAlt(e.session, e.image, 2.0f, nullptr), NyOk);
        EXPECT_EQ(e.drawing(), rows(5, contactsBlended));
    }
}
