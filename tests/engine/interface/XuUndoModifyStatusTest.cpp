/*
 * Checks the undo step that records a status-image change as run-length words and replays it. Each
 * expected word packs a run length above the low eight bits and a byte in them. The byte is old ^
 * new where both old and new are non-zero, and 0 elsewhere. Runs continue across row ends in
 * row-major order. Tests build the step before the simulated operation writes the image, then undo
 * and redo against a DirtyDomain and compare with saved copies. Further cases cover strided
 * images, bounds and shape checks, allocation failure, the before/after factory and how appendRun
 * splits long runs.
 */
#include "engine/interface/XuUndoModifyStatus.h"

#include "engine/interface/DirtyDomain.h"
#include "engine/interface/FaultInjection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

using classification::DirtyDomain;
using classification::XuUndoModifyStatus;
using tessel::utility::ByteArray;
using tessel::utility::Index2;
using tessel::utility::Rect;

namespace {

constexpr unsigned char unassigned = 1;
constexpr unsigned char keep = 2;
constexpr unsigned char del = 4;

// Builds the expected encoding of one run: the length shifted up eight bits with the byte in the
// low eight, e.g. word(12, 0) is 0xC00; lengths from 2^24 upward would lose their high bits in the
// 32-bit result.
std::uint32_t word(std::uint32_t length, unsigned char x)
{
    return (length << 8) | x;
}

ByteArray image(int height, int width, unsigned char value)
{
    ByteArray a(height, width);
    a = value;
    return a;
}

/// New statuses over `r` of `status`, keeping the image's indices, all set to `value`.
ByteArray newStatuses(const Rect &r, unsigned char value)
{
    // Sized from the rectangle and reindexed to its lower corner, so n(r, c) and status(r, c)
    // address the same pixel.
    ByteArray n(tessel::utility::plusOneExpr(r));
    n.reindexSelf(r.lbound());
    n = value;
    return n;
}

/// What an operation does after recording: writes the non-zero new bytes over non-zero old ones.
void write(const ByteArray &n, ByteArray &status)
{
    // Walks only n's own index range, so pixels outside the rectangle are never touched; a zero on
    // either side leaves the pixel as it was, the same case in which the step records a 0 byte.
    for (int r = n.lbound(0); r <= n.ubound(0); ++r)
        for (int c = n.lbound(1); c <= n.ubound(1); ++c)
            if (n(r, c) != 0 && status(r, c) != 0)
                status(r, c) = n(r, c);
}

ByteArray copyOf(const ByteArray &a)
{
    // Fresh storage with a's shape and lower bounds, so the copy keeps a's indices and later
    // writes to a do not reach it.
    ByteArray c(a.shape());
    c.reindexSelf(a.lbound());
    c = a;
    return c;
}

bool equal(const ByteArray &a, const ByteArray &b)
{
    return blitz::all(a.shape() == b.shape()) && blitz::all(a == b);
}

} // namespace

TEST(XuUndoModifyStatus, UnchangedRectangleIsOneRun)
{
    ByteArray status = image(10, 10, keep);
    const ByteArray n = newStatuses(Rect(Index2(2, 3), Index2(5, 5)), keep); // 4 rows x 3 columns
    const XuUndoModifyStatus step(n, status);
    // Old and new are both keep, so every XOR byte is 0 and the 4 x 3 = 12 pixels form a single
    // run.
    EXPECT_EQ(step.runs(), std::vector<std::uint32_t> {word(12, 0)});
    // rect() reports the rectangle with the image's own indices, not zero-based ones.
    EXPECT_EQ(step.rect().lbound(0), 2);
    EXPECT_EQ(step.rect().lbound(1), 3);
    EXPECT_EQ(step.rect().ubound(0), 5);
    EXPECT_EQ(step.rect().ubound(1), 5);
}

TEST(XuUndoModifyStatus, RunsFollowRowsAndCrossRowEnds)
{
    // 2 x 3 rectangle: old   1 1 1    new  4 4 0
    //                        1 0 1         4 4 4
    // xor bytes in walking order: 5 5 0 | 5 0 5 -> runs 5x2, 0x1, 5x1, 0x1, 5x1; the first two
    // pixels of the second row would join the first row's run if it ended in 5.
    ByteArray status = image(4, 4, unassigned);
    // This zero lies inside the rectangle and yields the lone 0 byte in the second row.
    status(2, 2) = 0;
    ByteArray n = newStatuses(Rect(Index2(1, 1), Index2(2, 3)), del);
    // Zeroing n here ends the first row with a 0 byte, so the first row's 5x2 run stays apart from
    // the second row's leading 5.
    n(1, 3) = 0;
    const XuUndoModifyStatus step(n, status);
    const std::vector<std::uint32_t> expected {word(2, 5), word(1, 0), word(1, 5), word(1, 0),
                                               word(1, 5)};
    EXPECT_EQ(step.runs(), expected);

    ByteArray wide = image(3, 3, unassigned);
    // The rectangle covers whole rows, so all nine bytes 1 ^ 2 = 3 merge across row ends into one
    // run.
    const XuUndoModifyStatus across(newStatuses(Rect(Index2(0, 0), Index2(2, 2)), keep), wide);
    EXPECT_EQ(across.runs(), std::vector<std::uint32_t> {word(9, unassigned ^ keep)});
}

TEST(XuUndoModifyStatus, UndoAndRedoRestoreBytesAndMarkTheRectangle)
{
    ByteArray status = image(6, 8, unassigned);
    status(0, 0) = 0;
    // Inside the rectangle, write replaces this byte 0x22 with del; undo must bring the 0x20 bit
    // back through the recorded byte 0x22 ^ 0x04 = 0x26.
    status(3, 4) = keep | 0x20;
    // A zero inside the rectangle records 0 and must stay zero through write, undo and redo.
    status(4, 6) = 0;
    const ByteArray before = copyOf(status);

    const Rect r(Index2(2, 3), Index2(4, 7));
    ByteArray n = newStatuses(r, del);
    // A zero in n leaves this pixel alone in write and records a 0 byte for it.
    n(2, 5) = 0;
    XuUndoModifyStatus step(n, status);
    write(n, status);
    const ByteArray after = copyOf(status);
    // Guards that the write really changed something, otherwise the undo check below would prove
    // nothing.
    ASSERT_FALSE(equal(before, after));

    DirtyDomain dirty;
    step.undo(dirty);
    EXPECT_TRUE(equal(status, before));
    // Undo must mark exactly the recorded rectangle, lower and upper corners both.
    const Rect marked = dirty.take();
    EXPECT_TRUE(blitz::all(marked.lbound() == r.lbound()));
    EXPECT_TRUE(blitz::all(marked.ubound() == r.ubound()));

    step.redo(dirty);
    EXPECT_TRUE(equal(status, after));
    // Redo marks the dirty domain again after the rectangle was taken above.
    EXPECT_TRUE(dirty.isSet());
}

TEST(XuUndoModifyStatus, PixelsOutsideTheAreaRecordNoChange)
{
    ByteArray status = image(1, 3, unassigned);
    status(0, 1) = 0; // outside the area given to the engine
    ByteArray n = newStatuses(Rect(Index2(0, 0), Index2(0, 2)), keep);
    n(0, 2) = 0; // left alone by the operation
    XuUndoModifyStatus step(n, status);
    // (0, 0) records 1 ^ 2 = 3; (0, 1) is 0 in the old image and (0, 2) is 0 in n, so both record
    // 0 and merge into one run of two.
    const std::vector<std::uint32_t> expected {word(1, unassigned ^ keep), word(2, 0)};
    EXPECT_EQ(step.runs(), expected);

    write(n, status);
    // Something else writes the untouched pixels afterwards; undo must leave them alone.
    status(0, 1) = 0x33;
    status(0, 2) = 0x44;
    DirtyDomain dirty;
    // Undo XORs each pixel with its recorded byte, so the two 0 bytes leave 0x33 and 0x44 in place
    // while (0, 0) goes back to unassigned.
    step.undo(dirty);
    EXPECT_EQ(status(0, 0), unassigned);
    EXPECT_EQ(status(0, 1), 0x33);
    EXPECT_EQ(status(0, 2), 0x44);
}

TEST(XuUndoModifyStatus, WorksOnStridedViewsOfALargerBuffer)
{
    // A status image whose rows are padded, as the library's images are.
    std::vector<unsigned char> buffer(5 * 8, 0xEE);
    // Rows are 8 bytes apart but the view has 6 columns, leaving columns 6 and 7 of each row as
    // 0xEE padding; neverDeleteData leaves ownership with the vector.
    ByteArray status(buffer.data(), blitz::shape(5, 6), blitz::shape(8, 1), blitz::neverDeleteData);
    status = unassigned;
    ByteArray selection(7, 8); // one-pixel frame around the image
    selection.reindexSelf(Index2(-1, -1));
    selection = 0;
    const Rect box(Index2(1, 1), Index2(3, 4));
    // selection spans rows -1..5 and columns -1..6, and n is a strided view into it over rows 1..3
    // and columns 1..4 that keeps those indices.
    ByteArray n = tessel::utility::subarrayKeepingIndices(selection, box);
    // Only these two pixels of n are non-zero; all others record 0 bytes.
    n(1, 1) = keep;
    n(3, 4) = del;

    XuUndoModifyStatus step(n, status);
    write(n, status);
    DirtyDomain dirty;
    step.undo(dirty);
    EXPECT_TRUE(blitz::all(status == unassigned));
    // Undo walking the view by its strides must never reach the padding bytes.
    for (int r = 0; r < 5; ++r)
        for (int c = 6; c < 8; ++c)
            EXPECT_EQ(buffer[r * 8 + c], 0xEE) << "padding touched at " << r << "," << c;
}

TEST(XuUndoModifyStatus, BeforeAndAfterRecordsWhatWasReallyWritten)
{
    // An operation that keeps the flag bits and replaces the class: new = (old & 0xf0) | class.
    ByteArray status = image(2, 2, unassigned);
    status(0, 1) = keep | 0x10;
    // Zero both before and after, so this pixel records a 0 byte.
    status(1, 0) = 0;
    const Rect r = tessel::utility::domainOf(status);
    ByteArray written = copyOf(status);
    written(0, 0) = del;
    written(0, 1) = del | 0x10;
    written(1, 1) = 0; // a change to 0 is recorded too

    const ByteArray before = copyOf(status);
    // status serves as the before image and again as the image the step acts on; here every pixel
    // records before ^ after, zero or not, unlike the constructor's rule.
    auto step = XuUndoModifyStatus::fromBeforeAndAfter(status, written, status);
    // Bytes 1 ^ 4 = 5, 0x12 ^ 0x14 = 6, 0 ^ 0 = 0 and 1 ^ 0 = 1 all differ from their neighbours,
    // giving four single-pixel runs.
    const std::vector<std::uint32_t> expected {word(1, unassigned ^ del), word(1, keep ^ del),
                                               word(1, 0), word(1, unassigned)};
    EXPECT_EQ(step->runs(), expected);

    // The change is applied here, after recording, as an operation would apply it.
    status = written;
    DirtyDomain dirty;
    step->undo(dirty);
    EXPECT_TRUE(equal(status, before));
    step->redo(dirty);
    EXPECT_TRUE(equal(status, written));
    // The marked domain reaches the image's last row and column.
    EXPECT_TRUE(blitz::all(dirty.take().ubound() == r.ubound()));
}

TEST(XuUndoModifyStatus, RejectsRectanglesOutsideTheImage)
{
    ByteArray status = image(4, 4, unassigned);
    // Rows 2..4 run past row 3, the last row of the 4 x 4 image.
    EXPECT_THROW(XuUndoModifyStatus(newStatuses(Rect(Index2(2, 2), Index2(4, 3)), keep), status),
                 std::invalid_argument);
    // Row -1 lies before the first row.
    EXPECT_THROW(XuUndoModifyStatus(newStatuses(Rect(Index2(-1, 0), Index2(1, 1)), keep), status),
                 std::invalid_argument);
    const ByteArray a = newStatuses(Rect(Index2(0, 0), Index2(1, 1)), keep);
    const ByteArray b = newStatuses(Rect(Index2(0, 0), Index2(1, 2)), keep);
    // Before and after shapes differ (2 x 2 against 2 x 3), so the call is rejected although both
    // lie inside the image.
    EXPECT_THROW(XuUndoModifyStatus::fromBeforeAndAfter(a, b, status), std::invalid_argument);
    // None of the rejected calls may have written to the image.
    EXPECT_TRUE(blitz::all(status == unassigned));
}

TEST(XuUndoModifyStatus, OutOfMemoryWhileRecordingLeavesTheImage)
{
    ByteArray status = image(3, 3, unassigned);
    // With allocation failure armed at 0, building the step is expected to throw bad_alloc, and
    // the image must come through unchanged.
    nymask::FaultInjection::failAllocationAfter(0);
    EXPECT_THROW(XuUndoModifyStatus(newStatuses(Rect(Index2(0, 0), Index2(2, 2)), keep), status),
                 std::bad_alloc);
    nymask::FaultInjection::failAllocationAfter(-1);
    EXPECT_TRUE(blitz::all(status == unassigned));
}

namespace {

// One appendRun case: a run length, possibly wider than 32 bits, and the words it must append.
struct RunSplitCase
{
    std::uint64_t length;
    std::vector<std::uint32_t> words;
};

void PrintTo(const RunSplitCase &c, std::ostream *os)
{
    *os << "length " << c.length;
}

} // namespace

class RunSplit : public ::testing::TestWithParam<RunSplitCase>
{
};

TEST_P(RunSplit, LongRunsTakeSeveralWords)
{
    std::vector<std::uint32_t> runs;
    // appendRun appends to the vector it is given; each case starts from an empty one, so the
    // result compares directly with the expected words.
    XuUndoModifyStatus::appendRun(runs, GetParam().length, 0x0C);
    EXPECT_EQ(runs, GetParam().words);
}

constexpr std::uint32_t maxRun = XuUndoModifyStatus::maxRunLength;

// Zero appends nothing, maxRun fits one word, one more spills a one-pixel word, and 2 * maxRun + 7
// gives two full words followed by a 7.
INSTANTIATE_TEST_SUITE_P(
    Lengths, RunSplit,
    ::testing::Values(RunSplitCase {0, {}}, RunSplitCase {1, {word(1, 0x0C)}},
                      RunSplitCase {maxRun, {word(maxRun, 0x0C)}},
                      RunSplitCase {maxRun + 1ull, {word(maxRun, 0x0C), word(1, 0x0C)}},
                      RunSplitCase {2ull * maxRun + 7,
                                    {word(maxRun, 0x0C), word(maxRun, 0x0C), word(7, 0x0C)}}));

TEST(XuUndoModifyStatus, ChangeLargerThanOneRunUndoesCompletely)
{
    // 4100 x 4100 = 16 810 000 pixels, more than one word's run length.
    constexpr int side = 4100;
    ByteArray status = image(side, side, unassigned);
    const ByteArray n = newStatuses(tessel::utility::domainOf(status), keep);
    XuUndoModifyStatus step(n, status);
    // side * side is 16,810,000 pixels; the expected words assume what is left after one full word
    // fits in a second word.
    const std::vector<std::uint32_t> expected {word(maxRun, unassigned ^ keep),
                                               word(side * side - maxRun, unassigned ^ keep)};
    ASSERT_EQ(step.runs(), expected);

    // Sets the whole image to keep, as a write would; undo and redo must then replay both words.
    status = keep;
    DirtyDomain dirty;
    step.undo(dirty);
    EXPECT_TRUE(blitz::all(status == unassigned));
    step.redo(dirty);
    EXPECT_TRUE(blitz::all(status == keep));
}
