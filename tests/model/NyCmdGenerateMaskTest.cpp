/*
 * Checks when a change of the model's blend ratio queues a cutout (NyGenerateMask) on the fake
 * engine, and when NyCmdGenerateMask::cutoutModificationCount picks up the queue's modification
 * count. Each case drives the model through the session fixture, drains the queue, then reads
 * either the engine's recorded calls or the static counter.
 */
#include "ModelSessionFixture.h"

#include "model/GmStatusArray.h"
#include "model/NyCmdGenerateMask.h"
#include "model/NyCmdSelect.h"

namespace {

using Calls = std::vector<std::string>;

constexpr unsigned char anyClass = 15;

TEST_F(ModelSessionTest, ACutoutRunsOnlyWhileKeepOrDeleteMarksArePresent)
{
    const struct
    {
        int marked;
        bool runs;
    } cases[] = {
        {NyStatusKeep, true},
        {NyStatusDelete, true},
        {NyStatusBlend, false},
        {NyStatusUnassigned, false},
    };
    openCoffee();
    // Each case first re-marks the whole image, so statusesPresent holds exactly that one status
    // and nothing carries over from the previous case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.marked);
        model().submit(new NyCmdSelect(&model(), anyClass, c.marked));
        ASSERT_TRUE(drain());
        ASSERT_EQ(model().statusArray()->statusesPresent(), c.marked);
        // Cleared after the marking has drained, so only the calls caused by the blend-ratio
        // signal are compared.
        engine.clearCalls();
        emit model().imageBlendRatioChanged(0.5f);
        ASSERT_TRUE(drain());
        EXPECT_EQ(engineCalls(), c.runs ? Calls {"NyGenerateMask"} : Calls {});
    }
}

TEST_F(ModelSessionTest, TheModificationCountIsStoredOnlyForACutoutThatRanToItsEnd)
{
    // The counter is reset to -1 before each case, yet a failed cutout is expected to leave it at
    // 1. That is the value it takes while a cutout runs, and the failure does not overwrite it.
    constexpr int running = 1;
    const struct
    {
        NyStatus status;
        bool stored;
    } cases[] = {
        {NyOk, true},
        {NyStatus(2), false}, // cancelled
        {NyStatus(3), false}, // out of memory
        {NyStatus(4), false}, // another engine failure
    };
    openCoffee();
    // Keeps the expected value of a successful case distinct from the value a failed case leaves.
    ASSERT_NE(queue->modificationCount(), running);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        NyCmdGenerateMask::cutoutModificationCount = -1;
        // The fake engine's next NyGenerateMask returns this status.
        engine.scriptStatus("NyGenerateMask", {c.status});
        emit model().imageBlendRatioChanged(0.5f);
        ASSERT_TRUE(drain());
        EXPECT_EQ(NyCmdGenerateMask::cutoutModificationCount.load(),
                  c.stored ? queue->modificationCount() : running);
    }
}

} // namespace
