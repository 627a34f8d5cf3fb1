// The engine's life as a host sees it, through the public header (plus the test seams that make
// an allocation fail and drive the clock, and the library's destructor to free failed libraries,
// which the engine itself never releases).

#include "engine/interface/FaultInjection.h"
#include "engine/interface/NyEngine.h"
#include "engine/interface/NyLibrary.h"
#include "platform/PerformanceClock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

/// An 8-bit RGBA working image owned by the test.
struct Rgba
{
    int width, height;
    std::vector<std::uint8_t> bytes;
    // Sets every byte to 128, then writes alpha into every fourth byte starting at index 3. Rows
    // are packed without padding, so the stride is 4 * width and all pixels share one alpha.
    Rgba(int w, int h, std::uint8_t alpha = 255)
        : width(w)
        , height(h)
        , bytes(std::size_t(w) * h * 4, 128)
    {
        for (std::size_t i = 3; i < bytes.size(); i += 4)
            bytes[i] = alpha;
    }
    // The record points into bytes, so it is usable only while this Rgba lives and the vector is
    // not resized. Its stride is exactly one row.
    NyImage record() { return NyImage{width, height, 4 * width, NyFormatRgba8, bytes.data()}; }
};

/// Library, status image and session over a w x h image.
struct Engine
{
    Rgba pixels;
    NyLibrary *library = nullptr;
    NyImage *image = nullptr;
    NySession *session = nullptr;

    // Creates the library first, then a status image and a session over the same pixels. No result
    // is checked here, so tests that depend on them assert themselves.
    Engine(int w = 16, int h = 12)
        : pixels(w, h)
    {
        library = NyInit();
        image = NyNewStatusImage(library, pixels.record());
        session = NyBeginSession(library, pixels.record());
    }
    // Only the library is finished, since NyFinish releases its sessions and images. Tests that
    // leave the library failed delete it and set library to null so this skips it.
    ~Engine()
    {
        if (library)
            NyFinish(library);
    }

    std::uint8_t status(int x, int y) const
    {
        // Indexes with the status image's own stride, which can exceed its width (a 3-pixel-wide
        // status image has stride 4).
        return static_cast<const std::uint8_t *>(image->pixels)[y * image->stride + x];
    }
    std::vector<std::uint8_t> statuses() const
    {
        // Row by row, top to bottom, so two snapshots compare byte for byte.
        std::vector<std::uint8_t> all;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                all.push_back(status(x, y));
        return all;
    }
    int undoCount() const
    {
        // Starts at -1 so a failed query shows as -1, since the count queries write only on
        // success.
        int n = -1;
        NyNumAvailableUndo(session, &n);
        return n;
    }
    int redoCount() const
    {
        int n = -1;
        NyNumAvailableRedo(session, &n);
        return n;
    }
};

NyMaskRect bareRect(int x, int y, int w, int h)
{
    // A plain rectangle at (x, y) of w x h whose image has format 0 and no pixels. The tests pass
    // it to NySelect and NySetStatus as the whole area to act on.
    return NyMaskRect{x, y, NyImage{w, h, w, 0, nullptr}};
}

int cancelAlways(unsigned char, int)
{
    // Used as NySelect's callback, where answering 2 makes the call end with NyErrCancelled.
    return 2;
}

// A clock that jumps a second at every reading, so that every progress report reaches the host.
platform::PerformanceClock::Ticks leapingTicks()
{
    // Static, so the count keeps rising across every clock of the run; each reading is one
    // frequency, one second, after the last.
    static std::int64_t seconds = 0;
    return ++seconds * platform::PerformanceClock::frequency();
}

struct LeapingClock
{
    // Installs leapingTicks for this object's lifetime; the destructor passes null to setSource.
    LeapingClock() { platform::PerformanceClock::setSource(&leapingTicks); }
    ~LeapingClock() { platform::PerformanceClock::setSource(nullptr); }
};

} // namespace

TEST(EngineLibrary, InitAndFinish)
{
    NyLibrary *library = NyInit();
    ASSERT_NE(library, nullptr);
    // NyFinish answers NyErrBadSignature for null, for memory that holds an int and for a library
    // it has already finished.
    EXPECT_EQ(NyFinish(nullptr), NyErrBadSignature);
    int notALibrary = -5;
    EXPECT_EQ(NyFinish(reinterpret_cast<NyLibrary *>(&notALibrary)), NyErrBadSignature);
    EXPECT_EQ(NyFinish(library), NyOk);
    EXPECT_EQ(NyFinish(library), NyErrBadSignature) << "a finished library is not looked into";
}

TEST(EngineStatusImages, AlphaDecidesTheStatusForEveryFormat)
{
    NyLibrary *library = NyInit();
    // 3 x 2 pixels with alphas 255, 0, 128 / 255, 255, 254.
    const int alphas8[6] = {255, 0, 128, 255, 255, 254};
    // Only the alpha bytes are filled; colour stays 0, so alpha alone decides the status.
    std::uint8_t rgba8[6 * 4] = {};
    for (int i = 0; i < 6; ++i)
        rgba8[4 * i + 3] = std::uint8_t(alphas8[i]);
    NyImage *image = NyNewStatusImage(library, NyImage{3, 2, 12, NyFormatRgba8, rgba8});
    ASSERT_NE(image, nullptr);
    // The status image is three pixels wide with stride 4, so pixel i sits at (i / 3) * 4 + i % 3.
    EXPECT_EQ(image->stride, 4);
    EXPECT_EQ(image->format, NyFormatStatus);
    // A pixel gets 1 only at full alpha, so 255, 0, 128, 255, 255, 254 become 1, 0, 0, 1, 1, 0.
    const std::uint8_t expected[6] = {1, 0, 0, 1, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<std::uint8_t *>(image->pixels)[(i / 3) * 4 + i % 3], expected[i]);

    struct Case
    {
        int format;
        std::uint16_t full;
        std::uint16_t notFull;
    };
    // Rgba16 counts 65535 as full and 65534 as not. Rgba15 counts 32768 as full and 65535 as not.
    for (const Case &c : {Case{NyFormatRgba16, 65535, 65534}, Case{NyFormatRgba15, 32768, 65535}}) {
        std::uint16_t rgba16[2 * 4] = {};
        rgba16[3] = c.full;
        rgba16[7] = c.notFull;
        NyImage *wide = NyNewStatusImage(library, NyImage{2, 1, 16, c.format, rgba16});
        ASSERT_NE(wide, nullptr) << c.format;
        EXPECT_EQ(static_cast<std::uint8_t *>(wide->pixels)[0], 1) << c.format;
        EXPECT_EQ(static_cast<std::uint8_t *>(wide->pixels)[1], 0) << c.format;
    }
    // Formats 0 and 7 need no pixels (stride 0, null pointer) and give an image with every status
    // 1.
    for (int format : {0, 7}) {
        NyImage *all = NyNewStatusImage(library, NyImage{3, 2, 0, format, nullptr});
        ASSERT_NE(all, nullptr) << format;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(static_cast<std::uint8_t *>(all->pixels)[(i / 3) * 4 + i % 3], 1);
    }
    EXPECT_EQ(NyDeleteStatusImage(image), NyOk);
    // A second delete of the same image still answers NyOk, unlike a null image.
    EXPECT_EQ(NyDeleteStatusImage(image), NyOk) << "the image stays with its library";
    EXPECT_EQ(NyDeleteStatusImage(nullptr), NyErrBadImage);
    EXPECT_EQ(NyFinish(library), NyOk);
}

TEST(EngineStatusImages, InvalidDescriptionsGiveNullAndLeaveTheLibraryUsable)
{
    NyLibrary *library = NyInit();
    std::uint8_t pixels[64] = {};
    // Each record is refused: zero width, negative height, a stride of 11 below a 12-byte row,
    // null pixels, an Rgba16 stride of 23 below a 24-byte row, and an INT_MAX by INT_MAX status
    // image.
    const NyImage bad[] = {
        {0, 2, 12, NyFormatRgba8, pixels},
        {3, -1, 12, NyFormatRgba8, pixels},
        {3, 2, 11, NyFormatRgba8, pixels},
        {3, 2, 12, NyFormatRgba8, nullptr},
        {3, 2, 23, NyFormatRgba16, pixels},
        {INT_MAX, INT_MAX, 0, NyFormatStatus, nullptr},
    };
    for (const NyImage &record : bad)
        EXPECT_EQ(NyNewStatusImage(library, record), nullptr) << record.width << "x" << record.height;
    EXPECT_EQ(NyNewStatusImage(nullptr, NyImage{3, 2, 12, NyFormatRgba8, pixels}), nullptr);
    // After all the refusals the same library still makes an image from a valid record.
    EXPECT_NE(NyNewStatusImage(library, NyImage{3, 2, 12, NyFormatRgba8, pixels}), nullptr);
    EXPECT_EQ(NyFinish(library), NyOk);
}

TEST(EngineSessions, InvalidWorkingImagesGiveNullAndLeaveTheLibraryUsable)
{
    NyLibrary *library = NyInit();
    Rgba rgba(8, 4);
    struct Case
    {
        const char *what;
        NyImage record;
    };
    // Sessions refuse Rgba16 here. Width 7 with stride 30 is a 28-byte row plus 2 bytes, which is
    // not whole 4-byte pixels.
    const Case cases[] = {
        {"16-bit format", {8, 4, 32, NyFormatRgba16, rgba.bytes.data()}},
        {"stride below a row", {8, 4, 31, NyFormatRgba8, rgba.bytes.data()}},
        {"stride not whole pixels", {7, 4, 30, NyFormatRgba8, rgba.bytes.data()}},
        {"null pixels", {8, 4, 32, NyFormatRgba8, nullptr}},
        {"zero width", {0, 4, 32, NyFormatRgba8, rgba.bytes.data()}},
        {"zero height", {8, 0, 32, NyFormatRgba8, rgba.bytes.data()}},
        {"negative height", {8, -4, 32, NyFormatRgba8, rgba.bytes.data()}},
        {"negative stride", {8, 4, -32, NyFormatRgba8, rgba.bytes.data()}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NyBeginSession(library, c.record), nullptr) << c.what;
    EXPECT_EQ(NyBeginSession(nullptr, rgba.record()), nullptr);
    // The library still opens a session after every refusal and after a null library.
    EXPECT_NE(NyBeginSession(library, rgba.record()), nullptr);
    EXPECT_EQ(NyFinish(library), NyOk);
}

TEST(EngineSessions, PublicRecordRightAfterBegin)
{
    Engine e(1024, 768);
    ASSERT_NE(e.session, nullptr);
    const NySession &s = *e.session;
    // Right after NyBeginSession the record spans the whole image from (0, 0), has nothing dirty,
    // analysed or outlined, and holds the starting parameters 0.49, 2, 1, 1.
    EXPECT_EQ(s.originX, 0);
    EXPECT_EQ(s.originY, 0);
    EXPECT_EQ(s.width, 1024);
    EXPECT_EQ(s.height, 768);
    EXPECT_EQ(s.dirtyX, 0);
    EXPECT_EQ(s.dirtyY, 0);
    EXPECT_EQ(s.dirtyWidth, 0);
    EXPECT_EQ(s.dirtyHeight, 0);
    EXPECT_EQ(s.analysed, 0);
    EXPECT_EQ(s.outlines, nullptr);
    EXPECT_EQ(s.outlineCount, 0);
    EXPECT_EQ(s.variableCount, 22);
    ASSERT_NE(s.variables, nullptr);
    EXPECT_STREQ(s.variables[0].name, "imageTol");
    EXPECT_NEAR(s.tolerance, 0.49f, 1e-6f);
    EXPECT_EQ(s.inFocusEdgeWidth, 2);
    EXPECT_EQ(s.edgeContrast, 1);
    EXPECT_EQ(s.textureFilter, 1);
    // A new session has no undo groups and no redo groups.
    EXPECT_EQ(e.undoCount(), 0);
    EXPECT_EQ(e.redoCount(), 0);
}

TEST(EngineSessions, AnalysisParametersArePublishedAndRangeChecked)
{
    Engine e(1024, 768);
    EXPECT_EQ(NySetAnalysisParameters(e.session, NyAnalysisParameters{0.3f, 5, 2, 0}), NyOk);
    EXPECT_FLOAT_EQ(e.session->tolerance, 0.3f);
    EXPECT_EQ(e.session->inFocusEdgeWidth, 5);
    EXPECT_EQ(e.session->edgeContrast, 2);
    EXPECT_EQ(e.session->textureFilter, 0);
    // The variable texts follow the accepted record: edgeContrast 2 shows in variables[2] as
    // "2=high*".
    EXPECT_STREQ(e.session->variables[2].text, "2=high*");

    // A NaN tolerance is refused with NyErrArgument, and the earlier 0.3 stays.
    EXPECT_EQ(NySetAnalysisParameters(e.session, NyAnalysisParameters{NAN, 5, 2, 0}),
              NyErrArgument);
    EXPECT_FLOAT_EQ(e.session->tolerance, 0.3f) << "a refused record changes nothing";
    // Out-of-range integers are accepted; the test checks only that they land within 1..32 for the
    // edge width and at most 2 for the other two.
    EXPECT_EQ(NySetAnalysisParameters(e.session, NyAnalysisParameters{0.3f, -1, 9, 9}), NyOk);
    EXPECT_GE(e.session->inFocusEdgeWidth, 1);
    EXPECT_LE(e.session->inFocusEdgeWidth, 32);
    EXPECT_LE(e.session->edgeContrast, 2);
    EXPECT_LE(e.session->textureFilter, 2);
    EXPECT_EQ(NySetAnalysisParameters(nullptr, NyAnalysisParameters{0.3f, 5, 2, 0}),
              NyErrNullSession);
}

// Every session-taking entry point answers the handle checks the same way.
struct EntryPoint
{
    const char *name;
    // Marks entry points whose image argument is checked as well as the session.
    bool takesImage;
    // Adapts each entry point to one signature so one loop can test them all; entry points without
    // an image ignore the second argument.
    std::function<NyStatus(NySession *, NyImage *)> call;
};

const std::vector<EntryPoint> &entryPoints()
{
    // Static, so the pointer the NySelect and NySetStatus lambdas keep stays valid for every later
    // call.
    static NyMaskRect rect = bareRect(0, 0, 2, 2);
    // Built once and shared by the handle test and the library-failure test.
    static const std::vector<EntryPoint> points = {
        {"NyEndSession", false, [](NySession *s, NyImage *) { return NyEndSession(s); }},
        {"NySetAnalysisParameters", false,
         [](NySession *s, NyImage *) {
             return NySetAnalysisParameters(s, NyAnalysisParameters{0.5f, 2, 1, 1});
         }},
        {"NySelect", true,
         [](NySession *s, NyImage *i) { return NySelect(s, 0, i, &rect, 4, 1, 0.0f, nullptr); }},
        {"NySetStatus", true, [](NySession *s, NyImage *i) { return NySetStatus(s, i, &rect); }},
        {"NyBeginUndoStep", false, [](NySession *s, NyImage *) { return NyBeginUndoStep(s); }},
        {"NyUndo", false, [](NySession *s, NyImage *) { return NyUndo(s); }},
        {"NyRedo", false, [](NySession *s, NyImage *) { return NyRedo(s); }},
        {"NyNumAvailableUndo", false,
         [](NySession *s, NyImage *) {
             int n = 0;
             return NyNumAvailableUndo(s, &n);
         }},
        {"NyNumAvailableRedo", false,
         [](NySession *s, NyImage *) {
             int n = 0;
             return NyNumAvailableRedo(s, &n);
         }},
        {"NyClearUndoRedo", false, [](NySession *s, NyImage *) { return NyClearUndoRedo(s); }},
    };
    return points;
}

TEST(EngineHandles, EveryEntryPointChecksItsHandles)
{
    for (const EntryPoint &point : entryPoints()) {
        SCOPED_TRACE(point.name);
        // Each entry point gets fresh engines, because the loop ends e's session. other supplies a
        // status image that belongs to a different library.
        Engine e;
        Engine other;
        // A zero-filled record is answered like a null session.
        NySession garbage{};
        EXPECT_EQ(point.call(nullptr, e.image), NyErrNullSession);
        EXPECT_EQ(point.call(&garbage, e.image), NyErrNullSession);
        if (point.takesImage) {
            NyImage notAnImage{2, 2, 4, 0, nullptr};
            // With both handles bad, the image is checked first and answers NyErrBadImage, not
            // NyErrNullSession.
            EXPECT_EQ(point.call(nullptr, nullptr), NyErrBadImage) << "the image decides first";
            EXPECT_EQ(point.call(e.session, &notAnImage), NyErrBadImage);
            EXPECT_EQ(point.call(e.session, other.image), NyErrBadImage)
                << "an image of another library does not fit the session";
        }
        // After NyEndSession the old handle is answered like null by every entry point,
        // NyEndSession itself included.
        ASSERT_EQ(NyEndSession(e.session), NyOk);
        EXPECT_EQ(point.call(e.session, e.image), NyErrNullSession) << "ended session";
    }
}

TEST(EngineHandles, AnImageOfAnotherSizeIsRefused)
{
    Engine e(16, 12);
    Rgba smaller(8, 8);
    // A status image of the same library, but 8x8, does not fit the 16x12 session.
    NyImage *small = NyNewStatusImage(e.library, smaller.record());
    NyMaskRect rect = bareRect(0, 0, 4, 4);
    EXPECT_EQ(NySelect(e.session, 0, small, &rect, 4, 1, 0.0f, nullptr), NyErrBadImage);
    EXPECT_EQ(NySetStatus(e.session, small, &rect), NyErrBadImage);
}

TEST(EngineHandles, CountQueriesWriteOnlyOnSuccess)
{
    Engine e;
    // n starts at 1234 and must keep that value through both failing queries.
    int n = 1234;
    EXPECT_EQ(NyNumAvailableUndo(nullptr, &n), NyErrNullSession);
    EXPECT_EQ(NyNumAvailableRedo(nullptr, &n), NyErrNullSession);
    EXPECT_EQ(n, 1234);
    // A null count pointer answers NyErrArgument.
    EXPECT_EQ(NyNumAvailableUndo(e.session, nullptr), NyErrArgument);
    EXPECT_EQ(NyNumAvailableRedo(e.session, nullptr), NyErrArgument);
    // The session keeps working after the failed count queries.
    EXPECT_EQ(NyBeginUndoStep(e.session), NyOk) << "a null count pointer fails nothing";
}

TEST(EngineUndo, GroupsCountAndRedoDropsOnANewGroup)
{
    Engine e;
    EXPECT_EQ(NyBeginUndoStep(e.session), NyOk);
    // Opening a group counts it at once, so one undo is available even with no edit in it.
    EXPECT_EQ(e.undoCount(), 1) << "an empty group counts";
    EXPECT_EQ(NyUndo(e.session), NyOk);
    EXPECT_EQ(e.undoCount(), 0);
    EXPECT_EQ(e.redoCount(), 1);
    // Opening a new group drops the redo that the undo above made.
    EXPECT_EQ(NyBeginUndoStep(e.session), NyOk);
    EXPECT_EQ(e.redoCount(), 0);
    // The undo count was 1 before these 250 groups, so 251 exist, yet the count stops at 200.
    for (int i = 0; i < 250; ++i)
        NyBeginUndoStep(e.session);
    EXPECT_EQ(e.undoCount(), 200);
    EXPECT_EQ(NyClearUndoRedo(e.session), NyOk);
    EXPECT_EQ(e.undoCount(), 0);
}

TEST(EngineUndo, SelectionAndStatusCopyUndoAndRedoByteExactly)
{
    Engine e(16, 12);
    // All pixels have alpha 255, so every status starts at 1.
    const std::vector<std::uint8_t> start = e.statuses();

    NyBeginUndoStep(e.session);
    NyMaskRect keep = bareRect(2, 3, 5, 4);
    // The rectangle at (2, 3), 5 wide and 4 high, covers columns 2..6 and rows 3..6. With every
    // class as source, it becomes 2 while (7, 6) stays 1, and that box is published as dirty.
    ASSERT_EQ(NySelect(e.session, 0, e.image, &keep, 2, 1 | 2 | 4 | 8, 0.0f, nullptr), NyOk);
    EXPECT_EQ(e.status(2, 3), 2);
    EXPECT_EQ(e.status(6, 6), 2);
    EXPECT_EQ(e.status(7, 6), 1);
    EXPECT_EQ(e.session->dirtyX, 2);
    EXPECT_EQ(e.session->dirtyY, 3);
    EXPECT_EQ(e.session->dirtyWidth, 5);
    EXPECT_EQ(e.session->dirtyHeight, 4);

    // A second step in the same group, overlapping the first: step order matters on undo.
    std::vector<std::uint8_t> mask(16 * 12, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            mask[y * 16 + x] = (x + y) % 3 == 0 ? 4 : 0;
    NyMaskRect copy{0, 0, NyImage{16, 12, 16, 0, mask.data()}};
    ASSERT_EQ(NySetStatus(e.session, e.image, &copy), NyOk);
    const std::vector<std::uint8_t> edited = e.statuses();
    // Both edits were made after a single NyBeginUndoStep, so they form one group.
    EXPECT_EQ(e.undoCount(), 1);

    ASSERT_EQ(NyUndo(e.session), NyOk);
    EXPECT_EQ(e.statuses(), start);
    // The undo touched the whole 16-wide image through the copy, so the published width is 16.
    EXPECT_EQ(e.session->dirtyWidth, 16) << "undo publishes what it changed";
    ASSERT_EQ(NyRedo(e.session), NyOk);
    EXPECT_EQ(e.statuses(), edited);
    // Redo moves the group back, leaving one undo and no redo.
    EXPECT_EQ(e.undoCount(), 1);
    EXPECT_EQ(e.redoCount(), 0);
}

TEST(EngineSelect, SourceSetAndTargetRules)
{
    Engine e(8, 8);
    NyMaskRect all = bareRect(0, 0, 8, 8);
    NyBeginUndoStep(e.session);
    // Mark the left half keep, then try to delete everything while keep is protected.
    NyMaskRect left = bareRect(0, 0, 4, 8);
    // The left half becomes 2. The delete over everything then allows sources 1, 4 and 8 only, so
    // the left keeps 2 and the right becomes 4.
    ASSERT_EQ(NySelect(e.session, 0, e.image, &left, 2, 1, 0.0f, nullptr), NyOk);
    ASSERT_EQ(NySelect(e.session, 0, e.image, &all, 4, 1 | 4 | 8, 0.0f, nullptr), NyOk);
    EXPECT_EQ(e.status(0, 0), 2);
    EXPECT_EQ(e.status(7, 7), 4);

    // to equal to from: a selection is left behind, nothing changes.
    const std::vector<std::uint8_t> before = e.statuses();
    const int groups = e.undoCount();
    // Only the right half matches source 4 and it is already 4. Nothing changes, no group is added
    // and the dirty width is 0.
    ASSERT_EQ(NySelect(e.session, 0, e.image, &all, 4, 4, 0.0f, nullptr), NyOk);
    EXPECT_EQ(e.statuses(), before);
    EXPECT_EQ(e.undoCount(), groups);
    EXPECT_EQ(e.session->dirtyWidth, 0);

    // Targets outside the four classes are refused and change nothing.
    for (int to : {0, 3, 16, 255, -1}) {
        // Source 0xff allows every status, so the target alone causes the refusal.
        EXPECT_EQ(NySelect(e.session, 0, e.image, &all, to, 0xff, 0.0f, nullptr), NyErrArgument);
        EXPECT_EQ(e.statuses(), before);
    }
    // Outside the session: nothing is selected.
    NyMaskRect outside = bareRect(20, 20, 4, 4);
    // A rectangle entirely outside the 8x8 session still answers NyOk.
    ASSERT_EQ(NySelect(e.session, 0, e.image, &outside, 2, 0x0f, 0.0f, nullptr), NyOk);
    EXPECT_EQ(e.statuses(), before);
    // Local scope needs an analysis.
    EXPECT_EQ(NySelect(e.session, 1, e.image, &all, 2, 0x0f, 1.0f, nullptr), NyErrNotAnalysis);
}

TEST(EngineFailures, CancelRollsBackTheOpenGroup)
{
    Engine e(8, 8);
    NyMaskRect rect = bareRect(0, 0, 8, 8);
    NyBeginUndoStep(e.session);
    // Selecting and then undoing leaves one redo group. The NyBeginUndoStep below drops it, so
    // only the cancelled select decides the undo count.
    ASSERT_EQ(NySelect(e.session, 0, e.image, &rect, 2, 0x0f, 0.0f, nullptr), NyOk);
    NyUndo(e.session);
    const std::vector<std::uint8_t> before = e.statuses();
    ASSERT_EQ(e.undoCount(), 0);
    ASSERT_EQ(e.redoCount(), 1);

    NyBeginUndoStep(e.session);
    // Every progress check sees a second pass, so cancelAlways is consulted during the select.
    LeapingClock clock;
    EXPECT_EQ(NySelect(e.session, 0, e.image, &rect, 4, 0x0f, 0.0f, &cancelAlways),
              NyErrCancelled);
    // The cancelled group is taken back whole: statuses match before and no undo group remains.
    EXPECT_EQ(e.statuses(), before);
    EXPECT_EQ(e.undoCount(), 0);
    EXPECT_EQ(e.redoCount(), 0);
}

TEST(EngineFailures, OutOfMemoryRollsBackAndFatalOutOfMemoryFailsTheLibrary)
{
    Engine e(8, 8);
    NyMaskRect rect = bareRect(0, 0, 8, 8);
    const std::vector<std::uint8_t> before = e.statuses();
    NyBeginUndoStep(e.session);
    // Allocation failure is injected only for the next call; the call with -1 after it comes
    // before any state is checked.
    nymask::FaultInjection::failAllocationAfter(1);
    EXPECT_EQ(NySelect(e.session, 0, e.image, &rect, 2, 0x0f, 0.0f, nullptr), NyErrOutOfMemory);
    nymask::FaultInjection::failAllocationAfter(-1);
    // Running out of memory during a select takes back the open group, so statuses and the undo
    // count return to where they were.
    EXPECT_EQ(e.statuses(), before);
    EXPECT_EQ(e.undoCount(), 0);

    NyBeginUndoStep(e.session);
    ASSERT_EQ(NySelect(e.session, 0, e.image, &rect, 2, 0x0f, 0.0f, nullptr), NyOk);
    nymask::FaultInjection::failAllocationAfter(0);
    // Running out of memory during an undo is fatal. From then on the library answers
    // NyErrLibraryFailed, even to NyFinish, and is never released.
    EXPECT_EQ(NyUndo(e.session), NyErrOutOfMemoryFatal);
    nymask::FaultInjection::failAllocationAfter(-1);
    EXPECT_EQ(NyBeginUndoStep(e.session), NyErrLibraryFailed);
    EXPECT_EQ(NyFinish(e.library), NyErrLibraryFailed);

    // A failed library does not keep NyInit from giving a working one.
    NyLibrary *fresh = NyInit();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(NyFinish(fresh), NyOk);
    // NyFinish refused the failed library, so the test deletes it and nulls e.library to keep
    // ~Engine from finishing it.
    delete e.library;
    e.library = nullptr;
}

// A status copy that runs out of memory takes back the open group but publishes nothing: the
// record keeps what the call before published, and what the rollback changed waits in the dirty
// domain for the next publication.
TEST(EngineFailures, AStatusCopyRollbackPublishesNoDirtyRectangle)
{
    Engine e(8, 8);
    NyBeginUndoStep(e.session);
    NyMaskRect keep = bareRect(1, 2, 3, 4);
    ASSERT_EQ(NySelect(e.session, 0, e.image, &keep, 2, 0x0f, 0.0f, nullptr), NyOk);
    NyMaskRect all = bareRect(0, 0, 8, 8);
    // Source 1 with target 1 changes nothing: the keep box holds 2 and everything else is already
    // 1. Width 0 is published, so the record starts clean.
    ASSERT_EQ(NySelect(e.session, 0, e.image, &all, 1, 1, 0.0f, nullptr), NyOk);
    ASSERT_EQ(e.session->dirtyWidth, 0) << "a selection that changes nothing publishes nothing";

    std::vector<std::uint8_t> bytes(8 * 8, 4);
    NyMaskRect copy {0, 0, NyImage {8, 8, 8, NyFormatStatus, bytes.data()}};
    nymask::FaultInjection::failAllocationAfter(0);
    EXPECT_EQ(NySetStatus(e.session, e.image, &copy), NyErrOutOfMemory);
    nymask::FaultInjection::failAllocationAfter(-1);
    // The keep box set (1, 2) to 2 in the open group, and the rollback returned it to 1.
    EXPECT_EQ(e.status(1, 2), 1) << "the open group was taken back";
    EXPECT_EQ(e.session->dirtyX, 0);
    EXPECT_EQ(e.session->dirtyY, 0);
    EXPECT_EQ(e.session->dirtyWidth, 0);
    EXPECT_EQ(e.session->dirtyHeight, 0);

    // The same no-change select now publishes the keep box (1, 2, 3 x 4) that the rollback
    // changed.
    ASSERT_EQ(NySelect(e.session, 0, e.image, &all, 1, 1, 0.0f, nullptr), NyOk);
    EXPECT_EQ(e.session->dirtyX, 1) << "the next call publishes what the rollback changed";
    EXPECT_EQ(e.session->dirtyY, 2);
    EXPECT_EQ(e.session->dirtyWidth, 3);
    EXPECT_EQ(e.session->dirtyHeight, 4);
}

TEST(EngineFailures, AnUnexpectedFailureFailsTheLibraryForGood)
{
    Engine e(8, 8);
    NyMaskRect rect = bareRect(0, 0, 8, 8);
    NyBeginUndoStep(e.session);
    // The Unexpected kind makes the select answer NyErrException instead of an out-of-memory code.
    nymask::FaultInjection::failAllocationAfter(0, nymask::FaultInjection::Fault::Unexpected);
    EXPECT_EQ(NySelect(e.session, 0, e.image, &rect, 2, 0x0f, 0.0f, nullptr), NyErrException);
    nymask::FaultInjection::failAllocationAfter(-1);
    // After that failure, every listed entry point answers NyErrLibraryFailed on the same session.
    for (const EntryPoint &point : entryPoints())
        EXPECT_EQ(point.call(e.session, e.image), NyErrLibraryFailed) << point.name;
    EXPECT_EQ(NyFinish(e.library), NyErrLibraryFailed);
    NyLibrary *fresh = NyInit();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(NyFinish(fresh), NyOk);
    delete e.library;
    e.library = nullptr;
}

TEST(EngineFailures, OutOfMemoryWhileBuildingASessionFailsTheLibrary)
{
    NyLibrary *library = NyInit();
    Rgba rgba(8, 8);
    nymask::FaultInjection::failAllocationAfter(0);
    // Running out of memory while building a session gives null and fails the whole library, so
    // NyFinish refuses and the test deletes it.
    EXPECT_EQ(NyBeginSession(library, rgba.record()), nullptr);
    nymask::FaultInjection::failAllocationAfter(-1);
    EXPECT_EQ(NyFinish(library), NyErrLibraryFailed);
    delete library;
}

TEST(EngineLibrary, FinishReleasesEverySessionAndImage)
{
    NyLibrary *library = NyInit();
    Rgba rgba(32, 32);
    NyImage *image = NyNewStatusImage(library, rgba.record());
    NySession *a = NyBeginSession(library, rgba.record());
    NySession *b = NyBeginSession(library, rgba.record());
    ASSERT_TRUE(image && a && b);
    NyBeginUndoStep(a);
    NyMaskRect rect = bareRect(0, 0, 32, 32);
    // An edit is left in a's group, so finishing must release a session holding undo data as well
    // as the untouched b.
    ASSERT_EQ(NySelect(a, 0, image, &rect, 4, 0x0f, 0.0f, nullptr), NyOk);
    EXPECT_EQ(NyFinish(library), NyOk);
    // After NyFinish, the session counts as null and the image as bad.
    EXPECT_EQ(NyBeginUndoStep(a), NyErrNullSession);
    EXPECT_EQ(NyDeleteStatusImage(image), NyErrBadImage);
}
