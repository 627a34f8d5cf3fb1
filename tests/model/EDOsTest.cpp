/*
 * Tests EDOs, which keeps four GmValue<int> settings, each with current, applied, default and
 * saved copies, and tests how a SegmentationStuff analysis uses them. Plain tests cover the fresh
 * state, revert, restoring defaults, copying, and how NyCmdAnalyseImage turns applied values into
 * engine parameters. Fixture tests drive a model session against a scripted engine through an
 * apply helper that remembers the applied values and then calls analyse. A failed analysis
 * restores the earlier applied values and a successful one keeps them. A second Apply cancels an
 * analysis already running in the engine, or drops one still queued behind another command.
 */
#include "ModelSessionFixture.h"

#include "model/EDOs.h"
#include "model/NyCmdAnalyseImage.h"
#include "model/NyCmdUndo.h"

#include <QSignalSpy>

namespace {

TEST(EDOs, FreshValuesAreAllEqualAndUnchanged)
{
    EDOs edos;
    // The defaults are listed in the order of the values list. All four copies of each value start
    // equal, so nothing counts as modified or off its default, and widthInImageCoords starts at
    // -1.
    const int expected[] = {50, 3, 1, 1};
    ASSERT_EQ(edos.values.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const auto *value = static_cast<const GmValue<int> *>(edos.values[i]);
        EXPECT_EQ(value->current, expected[i]);
        EXPECT_EQ(value->applied, expected[i]);
        EXPECT_EQ(value->defaultValue, expected[i]);
        EXPECT_EQ(value->saved, expected[i]);
    }
    EXPECT_FALSE(edos.anyModified());
    EXPECT_FALSE(edos.anyNotDefault());
    EXPECT_EQ(edos.widthInImageCoords, -1);
}

TEST(EDOs, RevertDefaultsAndCopy)
{
    EDOs edos;
    edos.width.current = 6;
    EXPECT_TRUE(edos.anyModified());
    EXPECT_TRUE(edos.anyNotDefault());
    // Setting current to 6 makes the value both modified and off its default. revert brings
    // current back to 3, which is still the applied value, and anyModified clears. restoreDefault
    // instead copies defaultValue, now 9, into current.
    edos.width.revert();
    EXPECT_EQ(edos.width.current, 3);
    EXPECT_FALSE(edos.anyModified());

    edos.width.defaultValue = 9;
    EXPECT_TRUE(edos.anyNotDefault());
    edos.width.restoreDefault();
    EXPECT_EQ(edos.width.current, 9);

    EDOs other;
    other.texture.applied = 2;
    // copyAppliedFrom copies the applied copy from another value.
    edos.texture.copyAppliedFrom(&other.texture);
    EXPECT_EQ(edos.texture.applied, 2);
}

TEST(EDOs, AnalysisParametersFromTheAppliedValues)
{
    const struct
    {
        int sensitivity;
        float tolerance;
    } cases[] = {{1, 0.0f}, {50, 0.49f}, {100, 0.99f}};
    // The tolerance is (sensitivity - 1) * 0.01, so 1 gives 0, 50 gives 0.49 and 100 gives 0.99.
    // EXPECT_EQ pins the exact float expression and EXPECT_FLOAT_EQ checks it against the decimal.
    for (const auto &c : cases) {
        SegmentationStuff target(nullptr);
        target.edos.sensitivity.applied = c.sensitivity;
        target.edos.width.applied = 5;
        target.edos.contrast.applied = 2 + 256; // only the low byte reaches the engine
        target.edos.texture.applied = 0;
        NyCmdAnalyseImage command(nullptr, &target);
        EXPECT_EQ(command.parameters().tolerance, float(c.sensitivity - 1) * 0.01f);
        EXPECT_FLOAT_EQ(command.parameters().tolerance, c.tolerance);
        EXPECT_EQ(command.parameters().edgeWidth, 5);
        // An applied contrast of 258 reaches the engine as 2.
        EXPECT_EQ(command.parameters().edgeContrast, 2);
        EXPECT_EQ(command.parameters().textureFilter, 0);
    }
}

/// The edge panel's Apply: remember the applied values, then analyse with the current ones.
void apply(SegmentationStuff &target, int sensitivity)
{
    // rememberApplied runs before analyse. The failure and cancel tests below then see the earlier
    // applied values come back.
    target.edos.sensitivity.current = sensitivity;
    target.edos.rememberApplied();
    target.analyse();
}

TEST_F(ModelSessionTest, FailedAnalysisReturnsTheAppliedValues)
{
    openCoffee();
    SegmentationStuff &image = *model().segmentationStuff();
    const int before = image.edos.sensitivity.applied;
    // Makes the engine answer the next NyAnalyseImage with status 4. The test expects that answer
    // to count as a failed analysis.
    engine.scriptStatus("NyAnalyseImage", {4});
    apply(image, before + 10);
    ASSERT_TRUE(drain());
    EXPECT_EQ(image.edos.sensitivity.applied, before);
    EXPECT_EQ(image.edos.sensitivity.current, before + 10);
    EXPECT_TRUE(image.edos.anyModified());
}

TEST_F(ModelSessionTest, SuccessfulAnalysisKeepsTheAppliedValuesAndRebuildsTheOverlay)
{
    openCoffee();
    SegmentationStuff &image = *model().segmentationStuff();
    // The spies count smegChanged and imageAnalysisHasBegun emissions during one successful Apply.
    QSignalSpy changed(&model(), &GmModel::smegChanged);
    QSignalSpy begun(&model(), &GmModel::imageAnalysisHasBegun);
    apply(image, 70);
    ASSERT_TRUE(drain());
    EXPECT_EQ(image.edos.sensitivity.applied, 70);
    EXPECT_FALSE(image.edos.anyModified());
    EXPECT_EQ(begun.count(), 1);
    EXPECT_EQ(changed.count(), 2); // at the request and at the end
    // Once the analysis has finished, no analysis command is left recorded as running.
    EXPECT_TRUE(image.runningAnalysis.isNull());
}

TEST_F(ModelSessionTest, SecondApplyCancelsTheRunningAnalysis)
{
    openCoffee();
    SegmentationStuff &image = *model().segmentationStuff();
    engine.clearCalls();
    engine.holdNext("NyAnalyseImage");
    apply(image, 60); // C1, held while running
    // Waits until the first analysis is held inside the engine, so the second Apply meets a
    // running analysis and not a queued one.
    ASSERT_TRUE(QTest::qWaitFor([this] { return engine.waitUntilHeld(0); }, 5000));
    apply(image, 70); // C2 cancels C1
    ASSERT_TRUE(drain());
    const std::vector<std::string> calls = engine.calls();
    ASSERT_GE(calls.size(), 4u);
    // Calls 0 and 2 are the two runs' parameter settings. Their tolerances follow (s - 1) * 0.01,
    // so 60 gives 0.59 and 70 gives 0.69.
    EXPECT_EQ(calls[0], "NySetAnalysisParameters(h,0.59,2,0,0)");
    EXPECT_EQ(calls[2], "NySetAnalysisParameters(h,0.69,2,0,0)");
    // C1's cancelled finish restored the saved values (C1's, saved by the second Apply); the
    // panel offers Apply again.
    EXPECT_EQ(image.edos.sensitivity.applied, 60);
    EXPECT_EQ(image.edos.sensitivity.current, 70);
    EXPECT_TRUE(image.edos.anyModified());
}

TEST_F(ModelSessionTest, SecondApplyDropsAQueuedAnalysis)
{
    openCoffee();
    SegmentationStuff &image = *model().segmentationStuff();
    engine.clearCalls();
    engine.holdNext("NyUndo");
    // Holding the undo in the engine keeps it busy, so the next analysis waits in the queue.
    model().submit(new NyCmdUndo(&model()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return engine.waitUntilHeld(0); }, 5000));
    apply(image, 60); // queued behind the undo
    apply(image, 70); // drops it
    engine.release();
    ASSERT_TRUE(drain());
    EXPECT_EQ(image.edos.sensitivity.applied, 70);
    const std::vector<std::string> names = engine.callNames();
    // Only one analysis reaches the engine: the one queued for 60 is dropped, not run.
    EXPECT_EQ(std::count(names.begin(), names.end(), "NyAnalyseImage"), 1);
}

} // namespace
