// The mask generation core of the session state, with hand-made edge widths for its auto fill.

#include "RecordingSink.h"
#include "TestColours.h"
#include "engine/interface/SessionState.h"
#include "engine/matting/RegionMask.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using classification::MaskClassCheck;
using classification::MaskFormat;
using classification::SessionState;
using tessel::utility::ByteArray;
using tessel::utility::Colour;
using tessel::utility::ColourArray;
using tessel::utility::Index2;
using tessel::utility::ProgressScope;
using tessel::utility::Rect;

using Drawing = std::vector<std::string>;

// Letters used in the drawings and their status bytes, with '.' as unassigned; drawingOf maps
// bytes back through the same table.
const std::map<char, unsigned char> statusOf = {
    {'.', 0x01}, {'k', 0x02}, {'d', 0x04}, {'b', 0x08}, {'F', 0x11},
};

Drawing drawingOf(const ByteArray &status)
{
    Drawing rows;
    for (int r = status.lbound(0); r <= status.ubound(0); ++r) {
        std::string row;
        for (int c = status.lbound(1); c <= status.ubound(1); ++c) {
            // A byte that matches no letter, such as a class with a work mark still set, shows as
            // '?', so comparing drawings also checks that marks were cleared.
            char letter = '?';
            for (const auto &[l, value] : statusOf)
                if (value == status(r, c))
                    letter = l;
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<int> corners(const Rect &r)
{
    // Corners are flattened into a vector so EXPECT_EQ can compare and print them.
    return {r.lbound(0), r.lbound(1), r.ubound(0), r.ubound(1)};
}

/// A session state over a colour ramp, a status image drawn in letters and a target at scale 1.
struct Fixture
{
    tessel::utility::RgbaArray rgba;
    SessionState state;
    ByteArray status;
    ColourArray<unsigned char> target;
    // Empty unless a test sizes it; generate and check pass it on as the edge widths for auto
    // fill.
    ByteArray edgeWidths;

    explicit Fixture(const Drawing &rows)
        : rgba(ramp(int(rows.size()), int(rows.front().size()))), state(rgba),
          status(int(rows.size()), int(rows.front().size())), target(rgba.shape())
    {
        for (int r = 0; r < status.extent(0); ++r)
            for (int c = 0; c < status.extent(1); ++c)
                status(r, c) = statusOf.at(rows[std::size_t(r)][std::size_t(c)]);
        target = Colour<unsigned char>(1, 2, 3, 4);
    }

    static tessel::utility::RgbaArray ramp(int rows, int columns)
    {
        tessel::utility::RgbaArray image(rows, columns);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                image(r, c) = Colour<unsigned char>(20 * c, 10 * r, 200 - 20 * c, 255);
        return image;
    }

    int generate(const Rect *rect, float autoBlendWidth = 0.0f, float blendValue = 0.0f,
                 tessel::utility::XuUI *sink = nullptr)
    {
        // Scale is 1 in both axes and a null rect requests the whole image. The tests expect 0 for
        // a generated mask and 1 for a rectangle outside the image.
        return state.generateMask<MaskFormat::Rgba8>(
            rgba, status, target, rect, tessel::utility::Vec<float, 2>(1.0f, 1.0f), autoBlendWidth,
            blendValue, edgeWidths, ProgressScope(sink));
    }

    MaskClassCheck check(const Rect &working, classification::UndoStack &undo, int &opened)
    {
        // The context is the working rectangle grown by one pixel on each side and clipped to the
        // domain; ClassCheckTable rebuilds the same rectangle to check modelRect.
        Rect context(working.lbound() - 1, working.ubound() + 1);
        tessel::utility::intersectWith(context, state.domain());
        return state.prepareMaskStatus(undo, opened, working, status, context, 0.0f, edgeWidths,
                                       ProgressScope());
    }
};

// Keep everywhere but one unassigned pixel: a band wide enough takes that pixel, so auto fill
// changes statuses without making any delete mark.
const Drawing keepAroundAHole = {"kkk.kk", "kkkkkk", "kkkkkk", "kkkkkk"};

TEST(SessionStateMask, APreviewTakesBackItsAutoFillEvenWhenNothingIsLeftToDelete)
{
    Fixture f(keepAroundAHole);
    f.edgeWidths.resize(f.status.shape());
    f.edgeWidths = 2; // radius 1.49 with blend width 1
    const Rect preview(Index2(0, 0), Index2(2, 5));
    // The captured standard output must be exactly the one line shown.
    testing::internal::CaptureStdout();
    EXPECT_EQ(f.generate(&preview, 1.0f), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "nUndo 1\n");
    // The preview takes its auto fill back: statuses match the original drawing and no undo group
    // remains.
    EXPECT_EQ(drawingOf(f.status), keepAroundAHole);
    EXPECT_EQ(f.state.undoStack.undoCount(), 0);
    // With nothing to delete, every preview pixel is the source pixel unchanged.
    for (int r = 0; r <= 2; ++r)
        for (int c = 0; c <= 5; ++c)
            EXPECT_EQ(mattingtest::samples(f.target(r, c)), mattingtest::samples(f.rgba(r, c)))
                << "nothing to delete: the source";
    EXPECT_EQ(mattingtest::samples(f.target(3, 0)), (std::array<int, 4> {1, 2, 3, 4}))
        << "outside the preview";
}

TEST(SessionStateMask, AWholeImageRequestKeepsItsAutoFill)
{
    Fixture f(keepAroundAHole);
    f.edgeWidths.resize(f.status.shape());
    f.edgeWidths = 2;
    // Without a rectangle the fill stays: the band around the hole turns to blend and one undo
    // group records it.
    EXPECT_EQ(f.generate(nullptr, 1.0f), 0);
    EXPECT_EQ(drawingOf(f.status), (Drawing {"kbbbbb", "kbbbbb", "kkbbbk", "kkkkkk"}));
    EXPECT_EQ(f.state.undoStack.undoCount(), 1);
}

TEST(SessionStateMask, StaleWorkMarksDoNotHideWorkingPixels)
{
    Fixture f({"kkdd", "kkdd"});
    // Stale marks are set before any pass: maskDone on a keep pixel and maskToDo on a delete
    // pixel.
    f.status(0, 0) |= classification::maskDone;
    f.status(1, 3) |= classification::maskToDo;
    EXPECT_EQ(f.generate(nullptr), 0);
    EXPECT_EQ(drawingOf(f.status), (Drawing {"kkdd", "kkdd"}));
    // Despite their old marks, (0, 0) is still copied as keep and (1, 3) cleared as delete.
    EXPECT_EQ(mattingtest::samples(f.target(0, 0)), mattingtest::samples(f.rgba(0, 0)));
    EXPECT_EQ(mattingtest::samples(f.target(1, 3)), (std::array<int, 4> {0, 0, 0, 0}));
}

TEST(SessionStateMask, ACancelRestoresStatusesAndUndoAndClearsTheWorkMarks)
{
    const Drawing before = {"kk......", "kk......", "kk......", "kk......"};
    int cancels = 0;
    // Cancels at report 1, 2 and so on until a run finishes without throwing; each cancelled run
    // must leave statuses and undo state as they were.
    for (int cancelAt = 1; cancelAt < 12; ++cancelAt) {
        SCOPED_TRACE(cancelAt);
        Fixture f(before);
        // This is the host's own open group; a cancel must neither remove it nor leave a redo
        // entry.
        f.state.undoStack.beginGroup();
        mattingtest::RecordingSink sink(cancelAt);
        bool cancelled = false;
        try {
            f.generate(nullptr, 0.0f, 0.0f, &sink);
        } catch (const NyExCancel &) {
            cancelled = true;
        }
        if (!cancelled)
            break;
        ++cancels;
        EXPECT_EQ(drawingOf(f.status), before);
        EXPECT_EQ(f.state.undoStack.undoCount(), 1) << "the host's group stays";
        EXPECT_EQ(f.state.undoStack.redoCount(), 0);
    }
    EXPECT_GE(cancels, 3) << "cancels from the first reports on: auto fill, distances, pixel pass";
}

TEST(SessionStateMask, AWorkingRectangleOutsideTheImageWritesNothing)
{
    Fixture f({"kkdd", "kkdd"});
    const Rect outside(Index2(2, 0), Index2(3, 3));
    // Rows 2-3 lie outside the 2-row image, so the call returns 1 and writes nothing.
    EXPECT_EQ(f.generate(&outside), 1);
    EXPECT_EQ(mattingtest::samples(f.target(0, 0)), (std::array<int, 4> {1, 2, 3, 4}));
}

struct CheckCase
{
    const char *what;
    Drawing status;
    // nullopt means the whole image domain.
    std::optional<Rect> working;
    // Expected keep and drop flags of the returned MaskClassCheck.
    bool keep;
    bool drop;
    bool contextModel; // false: the whole image
    // Expected number of undo groups the check opens, which is also the final value of `opened`.
    int groupsOpened;
    Drawing after;
};

TEST(SessionStateMask, ClassCheckTable)
{
    // left covers rows 0-3 and columns 0-1; middle covers rows 1-2 and columns 1-4.
    const Rect left(Index2(0, 0), Index2(3, 1));
    const Rect middle(Index2(1, 1), Index2(2, 4));
    // In the third case only the unassigned pixels inside the working rectangle turn to delete. In
    // the fourth the working rectangle holds no keep pixel, so the whole image is filled and the
    // model rectangle is the whole domain.
    const CheckCase cases[] = {
        {"a preview holding keep and delete",
         {"kkkdd.", "kkkdd.", "kkkdd.", "kkkdd."},
         middle,
         true,
         true,
         true,
         0,
         {"kkkdd.", "kkkdd.", "kkkdd.", "kkkdd."}},
        {"a preview of keep alone, delete elsewhere",
         {"kkkdd.", "kkkdd.", "kkkdd.", "kkkdd."},
         left,
         true,
         true,
         false,
         0,
         {"kkkdd.", "kkkdd.", "kkkdd.", "kkkdd."}},
        {"a preview of keep and unassigned is filled there",
         {"k.....", "kk....", "kk....", "k....."},
         left,
         true,
         true,
         true,
         1,
         {"kd....", "kk....", "kk....", "kd...."}},
        {"a preview of unassigned alone: the whole image is filled",
         {"..kk..", "..kk..", "......", "......"},
         left,
         true,
         true,
         false,
         1,
         {"ddkkdd", "ddkkdd", "dddddd", "dddddd"}},
        {"the whole image, keep and unassigned: filled once",
         {"..kk..", "..kk..", "......", "......"},
         std::nullopt,
         true,
         true,
         true,
         1,
         {"ddkkdd", "ddkkdd", "dddddd", "dddddd"}},
        {"no mark at all: no fill",
         {"......", "......"},
         std::nullopt,
         false,
         false,
         false,
         0,
         {"......", "......"}},
        {"only delete, nothing unassigned",
         {"dddd", "dddd"},
         std::nullopt,
         false,
         true,
         false,
         0,
         {"dddd", "dddd"}},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.status);
        const Rect working = c.working ? *c.working : f.state.domain();
        // A fresh stack, so its count shows only the groups this check opened.
        classification::UndoStack undo(10);
        int opened = 0;
        const MaskClassCheck check = f.check(working, undo, opened);
        EXPECT_EQ(check.keep, c.keep);
        EXPECT_EQ(check.drop, c.drop);
        Rect context(working.lbound() - 1, working.ubound() + 1);
        tessel::utility::intersectWith(context, f.state.domain());
        // contextModel chooses whether the expected model rectangle is the clipped context or the
        // whole domain.
        EXPECT_EQ(corners(check.modelRect), corners(c.contextModel ? context : f.state.domain()));
        EXPECT_EQ(opened, c.groupsOpened);
        EXPECT_EQ(undo.undoCount(), c.groupsOpened);
        EXPECT_EQ(drawingOf(f.status), c.after);
    }
}

} // namespace
