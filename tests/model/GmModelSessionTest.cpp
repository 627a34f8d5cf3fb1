/*
 * Drives the model's image session through ModelSessionTest, where a FakeEngine answers the engine
 * calls. engineCalls() is compared with lists of call names, and drain() runs the queued commands.
 * Signal spies, the shell stub's window-enabling record and its persist and mode flags check the
 * side effects. Opening, closing and replacing images are tested, as are closes that race queued
 * or held commands (holdNext, waitUntilHeld and release). Further tests cover resolution choice,
 * the engine's suggested edge values and brush sizing.
 */
#include "ModelSessionFixture.h"

#include "model/CvSourceImage.h"
#include "model/EDOs.h"
#include "model/GmStatusArray.h"
#include "tests/model/ModelFixtures.h"
#include "testsupport/QtPrinters.h"

#include <QSignalSpy>

namespace {

using Calls = std::vector<std::string>;

/// What opening an image runs on the engine, the edge panel's analysis included.
const Calls openingCalls {
    "NyInit",         "NyNewStatusImage", "NyBeginSession", "NySetAnalysisParameters",
    "NyAnalyseImage", "NyBeginUndoStep",  "NySelect",       "NyClearUndoRedo",
    "NyGenerateMask"};

// Exactly one image-changed signal, carrying a non-null source image, and exactly one
// session-begun signal. The fake fills new status images with unassigned, yet the opening sequence
// leaves only the keep class present.
TEST_F(ModelSessionTest, OpeningRunsTheCommandsInOrderAndLeavesTheWholeImageKeep)
{
    QSignalSpy began(&model(), &GmModel::sessionHasBegun);
    QSignalSpy shown(&model(), &GmModel::tellImageChanged);
    openCoffee();
    EXPECT_EQ(engineCalls(), openingCalls);
    EXPECT_EQ(began.count(), 1);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_NE(shown.at(0).at(0).value<const CvSourceImage *>(), nullptr);
    EXPECT_EQ(model().statusArray()->statusesPresent(), NyStatusKeep);
    EXPECT_NE(model().libraryHandle(), nullptr);
    // Waiting for the initialisation disabled the window once and enabled it again.
    EXPECT_EQ(shell.windowEnabledCalls, (QList<bool> {false, true}));
}

// The keep marking runs inside an undo step, so the first report is one undo and no redo. The
// following NyClearUndoRedo brings it to 0 and 0, so the user cannot undo the opening marking. The
// ASSERT_GE guards the read of the second report.
TEST_F(ModelSessionTest, UndoCountsAfterTheKeepMarkingThenAfterClearing)
{
    QSignalSpy counts(&model(), &GmModel::nyUndoStackChanged);
    openCoffee();
    ASSERT_GE(counts.count(), 2);
    EXPECT_EQ(counts.at(0), (QList<QVariant> {1u, 0u}));
    EXPECT_EQ(counts.at(1), (QList<QVariant> {0u, 0u}));
}

// The three end calls for the old image must all come before the new image's NyInit. The window is
// disabled and re-enabled once, as during a first open.
TEST_F(ModelSessionTest, ReplacingTheImageEndsTheOldEngineFirst)
{
    openCoffee();
    engine.clearCalls();
    shell.windowEnabledCalls.clear();
    ASSERT_TRUE(model().closeImage());
    ASSERT_TRUE(model().setSourceImage(new CvSourceImage(photo("astronaut-512.png")), nullptr));
    ASSERT_TRUE(drain());
    Calls expected {"NyEndSession", "NyDeleteStatusImage", "NyFinish"};
    expected.insert(expected.end(), openingCalls.begin(), openingCalls.end());
    EXPECT_EQ(engineCalls(), expected);
    EXPECT_EQ(shell.windowEnabledCalls, (QList<bool> {false, true}));
}

// A non-zero scripted status makes the fake's NyBeginSession answer null, so no session begins and
// sessionHasBegun never fires.
TEST_F(ModelSessionTest, ClosingWithoutASessionStillReleasesTheImagesThroughTheEndCommand)
{
    engine.scriptStatus("NyBeginSession", {1}); // the engine makes no session
    QSignalSpy began(&model(), &GmModel::sessionHasBegun);
    openCoffee();
    EXPECT_EQ(began.count(), 0);
    engine.clearCalls();
    QSignalSpy counts(&model(), &GmModel::nyUndoStackChanged);
    const int before = queue->modificationCount();
    model().closeImage();
    ASSERT_TRUE(drain());
    // The end command runs no engine call but releases the images and reports an empty stack.
    EXPECT_EQ(engineCalls(), (Calls {"NyDeleteStatusImage", "NyFinish"}));
    // Even without a session, the close goes through the queue, which counts three modifications.
    EXPECT_EQ(queue->modificationCount(), before + 3);
    ASSERT_EQ(counts.count(), 1);
    EXPECT_EQ(counts.at(0), (QList<QVariant> {0u, 0u}));
    EXPECT_EQ(model().sourceImage(), nullptr);
}

// With nothing open, closeImage still reports success but touches neither the engine nor the image
// signal.
TEST_F(ModelSessionTest, ClosingWithNoImageDoesNothing)
{
    QSignalSpy shown(&model(), &GmModel::tellImageChanged);
    EXPECT_TRUE(model().closeImage());
    EXPECT_TRUE(drain());
    EXPECT_TRUE(engine.calls().empty());
    EXPECT_EQ(shown.count(), 0);
}

// Each row is applied in turn, and each call emits the old and new divisor, even when the divisor
// stays the same (8000002 then 12000000, both 4). 4002000 is just over 4000000 and gives 2. 0
// pixels falls back to 1.
TEST_F(ModelSessionTest, ChooseResolutionTable)
{
    const struct
    {
        unsigned pixels;
        int divisor;
    } cases[]
        = {{4000000u, 1}, {4002000u, 2}, {8000002u, 4}, {12000000u, 4}, {48000000u, 8}, {0u, 1}};
    QSignalSpy changed(&model(), &GmModel::resolutionChanged);
    int previous = model().workingResolution();
    for (const auto &c : cases) {
        model().chooseResolution(c.pixels);
        EXPECT_EQ(model().workingResolution(), c.divisor) << c.pixels;
        // Guards takeFirst against an empty spy.
        ASSERT_FALSE(changed.isEmpty());
        EXPECT_EQ(changed.takeFirst(), (QList<QVariant> {previous, c.divisor}));
        previous = c.divisor;
    }
}

// Starts from divisor 1. Loading chooses once, but with shell.persist set, the kept options stop
// the second load from choosing at all.
TEST_F(ModelSessionTest, ResolutionIsChosenAtEveryLoadUnlessOptionsPersist)
{
    model().chooseResolution(0);
    QSignalSpy changed(&model(), &GmModel::resolutionChanged);
    openCoffee();
    EXPECT_EQ(changed.count(), 1);
    model().closeImage();
    ASSERT_TRUE(drain());

    shell.persist = true;
    changed.clear();
    openCoffee();
    EXPECT_EQ(changed.count(), 0);
}

// Setting width.current to 7 beforehand shows whether opening overwrites it. Without persist it
// becomes the suggested 2; with persist the 7 is kept. In both cases, applied and saved follow
// current.
TEST_F(ModelSessionTest, SuggestedValuesBecomeCurrentOnlyWithoutPersistOptions)
{
    EDOs &edos = model().segmentationStuff()->edos;
    for (bool persist : {false, true}) {
        SCOPED_TRACE(persist);
        shell.persist = persist;
        edos.width.current = 7;
        openCoffee();
        // The fake engine suggests tolerance 0.49 and edge width 2.
        EXPECT_EQ(edos.sensitivity.defaultValue, 50);
        EXPECT_EQ(edos.width.defaultValue, 2);
        EXPECT_EQ(edos.width.current, persist ? 7 : 2);
        EXPECT_EQ(edos.width.applied, edos.width.current);
        EXPECT_EQ(edos.width.saved, edos.width.current);
        model().closeImage();
        ASSERT_TRUE(drain());
    }
}

TEST_F(ModelSessionTest, SuggestedToleranceMapsToSensitivityRoundingHalfUp)
{
    openCoffee();
    EDOs &edos = model().segmentationStuff()->edos;
    const struct
    {
        float tolerance;
        int sensitivity;
    } cases[] = {{0.5f, 51}, {0.49f, 50}, {0.0f, 1}, {0.994f, 100}};
    for (const auto &c : cases) {
        model().sessionBegun(c.tolerance, 4, 2, 0);
        EXPECT_EQ(edos.sensitivity.defaultValue, c.sensitivity) << c.tolerance;
        EXPECT_EQ(edos.sensitivity.current, c.sensitivity) << c.tolerance;
    }
    EXPECT_EQ(edos.width.defaultValue, 4);
    EXPECT_EQ(edos.contrast.defaultValue, 2);
    EXPECT_EQ(edos.texture.defaultValue, 0);
    ASSERT_TRUE(drain());
}

// The dirty rectangle spans the whole 600 x 400 source in image coordinates.
TEST_F(ModelSessionTest, WorkingImageSetsTheBrushSizeAndTheWholeImageIsDirty)
{
    FakeBrushSettings brush;
    openCoffee();
    EXPECT_EQ(brush.sizesSet, QList<int> {40}); // a tenth of 400
    QSignalSpy dirty(&model(), &GmModel::rectDirty);
    model().signalDirtyImageSlot();
    ASSERT_EQ(dirty.count(), 1);
    EXPECT_EQ(dirty.at(0).at(0).value<ImageRectF>(), ImageRectF(0, 0, 600, 400));
}

// 1600 x 1200 is 1,920,000 pixels, which on its own would choose divisor 1. persist keeps the
// divisor 4 chosen here, so the work happens at 400 x 300 and the brush becomes 300 / 10 = 30.
TEST_F(ModelSessionTest, AReducedImagesBrushSizeComesFromItsWorkingImage)
{
    // 1600 x 1200 pixels analysed at a quarter of their size, 400 x 300, as a kept option says.
    shell.persist = true;
    model().chooseResolution(12000000);
    ASSERT_EQ(model().workingResolution(), 4);
    std::vector<unsigned char> pixels(std::size_t(1600) * 1200 * 4, 0xFF);
    FakeBrushSettings brush;
    ASSERT_TRUE(model().setSourceImage(
        new CvSourceImage(CvSourceImage::PixelView {1600, 1200, pixels.data(), 1600 * 4},
                          QStringLiteral("large.png")),
        nullptr));
    ASSERT_TRUE(drain());
    EXPECT_EQ(model().sourceImage()->workspaceImage().size(), QSize(400, 300));
    EXPECT_EQ(brush.sizesSet, QList<int> {30});
    model().closeImage();
    ASSERT_TRUE(drain());
    // Puts the shared model back to divisor 1 for later tests.
    model().chooseResolution(0);
}

// In XmlControlFile mode, closing ends the engine objects but keeps the source and blend images
// installed, so the pointers stay equal.
TEST_F(ModelSessionTest, LaunchModeThreeKeepsTheImagesAcrossAClose)
{
    shell.mode = ShellServices::XmlControlFile;
    openCoffee();
    CvSourceImage *source = model().sourceImage();
    CvSourceImage *blend = model().blendImage();
    engine.clearCalls();
    model().closeImage();
    ASSERT_TRUE(drain());
    EXPECT_EQ(engineCalls(), (Calls {"NyEndSession", "NyDeleteStatusImage", "NyFinish"}));
    EXPECT_EQ(model().sourceImage(), source);
    EXPECT_EQ(model().blendImage(), blend);

    // A later image request reuses the installed pair and ignores its arguments.
    CvSourceImage ignored(photo("astronaut-512.png"));
    ASSERT_TRUE(model().setSourceImage(&ignored, nullptr));
    ASSERT_TRUE(drain());
    EXPECT_EQ(model().sourceImage(), source);
    shell.mode = ShellServices::Interactive; // the tear-down hands both images over
}

// After open, close and open, a single blend ratio change must cause exactly one NyGenerateMask. A
// second call would mean the connection was made twice.
TEST_F(ModelSessionTest, OneBlendRatioConnectionAfterOpenCloseOpen)
{
    openCoffee();
    model().closeImage();
    ASSERT_TRUE(drain());
    openCoffee();
    engine.clearCalls();
    emit model().imageBlendRatioChanged(0.3f);
    ASSERT_TRUE(drain());
    EXPECT_EQ(engineCalls(), Calls {"NyGenerateMask"});
}

// Closing before the queue has run leaves only the library init and its finish. No session objects
// are created, and the window is enabled again.
TEST_F(ModelSessionTest, CloseStraightAfterOpenWhileWaitingForTheQueue)
{
    ASSERT_TRUE(model().setSourceImage(new CvSourceImage(photo("coffee-600x400.png")), nullptr));
    model().closeImage();
    ASSERT_TRUE(drain());
    // The library made for the closed image is ended; no session is opened.
    EXPECT_EQ(engineCalls(), (Calls {"NyInit", "NyFinish"}));
    EXPECT_EQ(model().libraryHandle(), nullptr);
    EXPECT_TRUE(shell.windowEnabled);
}

// qWaitFor processes events while it polls the held state for up to 5 seconds. The close is
// requested while NyNewStatusImage is held, and the release lets that call finish. Only NyFinish
// follows, and no status image or session stays on the model.
TEST_F(ModelSessionTest, CloseWhileTheSessionCommandsAreQueued)
{
    engine.holdNext("NyNewStatusImage");
    ASSERT_TRUE(model().setSourceImage(new CvSourceImage(photo("coffee-600x400.png")), nullptr));
    ASSERT_TRUE(QTest::qWaitFor([this] { return engine.waitUntilHeld(0); }, 5000));
    model().closeImage();
    engine.release();
    ASSERT_TRUE(drain());
    EXPECT_EQ(engineCalls(), (Calls {"NyInit", "NyNewStatusImage", "NyFinish"}));
    EXPECT_EQ(model().statusArray()->engineStatusImage(), nullptr);
    EXPECT_EQ(model().segmentationStuff()->session, nullptr);
}

// The session is created after the close. So NyEndSession comes last, after the library's
// NyFinish, and the model keeps no session.
TEST_F(ModelSessionTest, ASessionThatArrivesAfterTheCloseIsEndedAtOnce)
{
    engine.holdNext("NyBeginSession");
    ASSERT_TRUE(model().setSourceImage(new CvSourceImage(photo("coffee-600x400.png")), nullptr));
    ASSERT_TRUE(QTest::qWaitFor([this] { return engine.waitUntilHeld(0); }, 5000));
    model().closeImage();
    engine.release();
    ASSERT_TRUE(drain());
    EXPECT_EQ(engineCalls(),
              (Calls {"NyInit", "NyNewStatusImage", "NyBeginSession", "NyDeleteStatusImage",
                      "NyFinish", "NyEndSession"}));
    EXPECT_EQ(model().segmentationStuff()->session, nullptr);
}

// A missing file makes setSourceImage fail before anything is installed, any signal is sent or the
// engine is called.
TEST_F(ModelSessionTest, AnInvalidImageInstallsNothing)
{
    CvSourceImage broken(photo("does-not-exist.png"));
    QSignalSpy output(&model(), &GmModel::outputImageChanged);
    EXPECT_FALSE(model().setSourceImage(&broken, nullptr));
    EXPECT_EQ(model().sourceImage(), nullptr);
    EXPECT_EQ(output.count(), 0);
    EXPECT_TRUE(engine.calls().empty());
}

} // namespace
