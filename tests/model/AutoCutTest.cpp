/*
 * Checks AutoCut inside a model session, where each cutout request runs as an NyGenerateMask call
 * on the scripted engine through the command queue. busyStateChangedTo reports when work starts
 * and when it ends. The tests hold a running call to force superseding requests, close the queue,
 * let a script kill the library or change blend settings, then drain the queue and count the
 * signals and engine calls.
 */
#include "ModelSessionFixture.h"

#include "model/AutoCut.h"
#include "model/BlendingStuff.h"
#include "model/GmBrushing.h"
#include "model/NyCmdSelect.h"

#include <QSignalSpy>

namespace {

TEST_F(ModelSessionTest, BurstOfThreeLeavesOnlyTheLastCutoutRunning)
{
    openCoffee();
    AutoCut &autoCut = *model().autoCut();
    ASSERT_FALSE(autoCut.isBusy());
    QSignalSpy busy(&autoCut, &AutoCut::busyStateChangedTo);
    QSignalSpy opacity(&model(), &GmModel::outputImageOpacityChanged);
    QSignalSpy discarded(queue.get(), &NymaskThread::commandDiscarded);
    engine.clearCalls();
    // Holding the first call keeps it running while the next two requests arrive.
    engine.holdNext("NyGenerateMask");
    autoCut.cutoutNeededSlot();
    ASSERT_TRUE(QTest::qWaitFor([this] { return engine.waitUntilHeld(0); }, 5000));
    autoCut.cutoutNeededSlot(); // cancels the running one
    autoCut.cutoutNeededSlot(); // drops the queued second
    // The superseded commands' ends do not count: still busy with the third.
    EXPECT_TRUE(autoCut.isBusy());
    EXPECT_EQ(busy.count(), 1);
    ASSERT_TRUE(drain());
    // Only two calls reach the engine, the cancelled first and the third; the second is discarded
    // from the queue, and busy goes true once and false once.
    EXPECT_EQ(engineCalls(), (std::vector<std::string> {"NyGenerateMask", "NyGenerateMask"}));
    EXPECT_EQ(discarded.count(), 1);
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(busy.at(0).at(0).toBool(), true);
    EXPECT_EQ(busy.at(1).at(0).toBool(), false);
    EXPECT_EQ(opacity.count(), 1);
    EXPECT_FALSE(autoCut.isBusy());
}

TEST_F(ModelSessionTest, NoCutoutWithoutImageOrWhileTheQueueDrains)
{
    AutoCut &autoCut = *model().autoCut();
    QSignalSpy busy(&autoCut, &AutoCut::busyStateChangedTo);
    // With no image open the request starts nothing.
    autoCut.cutoutNeededSlot();
    EXPECT_EQ(busy.count(), 0);
    openCoffee();
    busy.clear();
    queue->setAccepting(false);
    // A queue that refuses new commands drops the request without a busy signal or a queued
    // command.
    autoCut.cutoutNeededSlot();
    queue->setAccepting(true);
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(queue->queuedCount(), 0);
}

TEST_F(ModelSessionTest, CutoutRefusedByADeadLibraryReturnsToIdle)
{
    openCoffee();
    // Status 5 from NySelect leaves the library dead, which the drain below confirms.
    engine.scriptStatus("NySelect", {5});
    auto *stroke = new GmBrushing(Qt::red);
    stroke->brushing().beginStroke(ImagePointF(300, 200));
    model().submit(new NyCmdSelect(&model(), stroke, 15, NyStatusDelete, NyCmdSelect::Exact));
    ASSERT_TRUE(drain());
    ASSERT_TRUE(queue->isLibraryDead());
    AutoCut &autoCut = *model().autoCut();
    QSignalSpy busy(&autoCut, &AutoCut::busyStateChangedTo);
    autoCut.cutoutNeededSlot();
    // Against a dead library the request reports busy and then idle at once.
    EXPECT_EQ(busy.count(), 2);
    EXPECT_FALSE(autoCut.isBusy());
}

TEST_F(ModelSessionTest, BlendWidthAloneTriggersNoCutout)
{
    openCoffee();
    engine.clearCalls();
    // Changing the blend width option alone sends no engine call; the blend ratio change below
    // leads to exactly one NyGenerateMask.
    model().blendingStuff()->options.autoBlueWidthF_ = 2.0f;
    ASSERT_TRUE(drain());
    EXPECT_TRUE(engine.calls().empty());
    emit model().imageBlendRatioChanged(0.5f);
    ASSERT_TRUE(drain());
    EXPECT_EQ(engineCalls(), std::vector<std::string> {"NyGenerateMask"});
}

} // namespace
