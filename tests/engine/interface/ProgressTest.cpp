/*
 * Tests the host-facing progress sink NyInProgress and the range-mapping ProgressScope against a
 * clock the tests move by hand. Each Progress test installs drivenTicks as the clock source in
 * SetUp and restores the default in TearDown, so time moves only when a test adds to nowMs. The
 * host callback appends each percentage it receives to calls and returns the global answer, which
 * lets a test ask for cancellation. Most sinks live in an inner block, so the report a sink sends
 * from its destructor is already in calls when the expectation runs.
 */
#include "engine/interface/NyExCancel.h"
#include "engine/interface/NyInProgress.h"
#include "engine/interface/ProgressScope.h"
#include "platform/PerformanceClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A clock the tests move by hand, in milliseconds.
std::int64_t nowMs = 0;
// Scales nowMs by 1,000,000 ticks per millisecond.
platform::PerformanceClock::Ticks drivenTicks()
{
    return nowMs * 1000000;
}

std::vector<int> calls;
int answer = 0;
int recordingCallback(unsigned char percent, int user)
{
    EXPECT_EQ(user, 0);
    calls.push_back(percent);
    return answer;
}

class Progress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        nowMs = 1000;
        calls.clear();
        answer = 0;
        platform::PerformanceClock::setSource(&drivenTicks);
    }
    void TearDown() override { platform::PerformanceClock::setSource(nullptr); }
};

struct RecordingSink : tessel::utility::XuUI
{
    std::vector<float> fractions;
    void report(float f, const std::string &) override { fractions.push_back(f); }
};

} // namespace

TEST_F(Progress, ThrottleLetsOneCallPerTenthOfASecondAndEveryExactOne)
{
    {
        // Traced: 0.3 after 150 ms goes out as 30, 0.4 only 50 ms later is held back, and each 1.0
        // passes despite being 10 ms apart. Because the last report was already 1.0, the
        // destructor adds nothing.
        NyInProgress sink(&recordingCallback, 0, NyInProgress::Cancel::Enabled);
        nowMs += 150;
        sink.report(0.3f);
        nowMs += 50;
        sink.report(0.4f);
        nowMs += 10;
        sink.report(1.0f);
        nowMs += 10;
        sink.report(1.0f);
    }
    EXPECT_EQ(calls, (std::vector<int>{30, 100, 100})) << "no closing report after 1.0";
}

TEST_F(Progress, ClosingReportAndPercentTruncation)
{
    {
        NyInProgress sink(&recordingCallback, 0, NyInProgress::Cancel::Enabled);
        nowMs += 200;
        // 0.999 becomes 99, not 100, so the percentage is truncated; the destructor then closes
        // with 100.
        sink.report(0.999f);
        nowMs += 200;
        sink.report(0.97f);
    }
    EXPECT_EQ(calls, (std::vector<int>{99, 97, 100}));
}

TEST_F(Progress, PercentIsClampedNotWrapped)
{
    {
        NyInProgress sink(&recordingCallback, 0, NyInProgress::Cancel::Enabled);
        nowMs += 200;
        // 3.0 is sent as 100 and -0.5 as 0; the closing 100 still follows.
        sink.report(3.0f);
        nowMs += 200;
        sink.report(-0.5f);
    }
    EXPECT_EQ(calls, (std::vector<int>{100, 0, 100}));
}

TEST_F(Progress, CancelIsHonouredOnceAndSilencesTheEnd)
{
    answer = 2;
    {
        NyInProgress sink(&recordingCallback, 0, NyInProgress::Cancel::Enabled);
        nowMs += 200;
        // An answer of 2 throws NyExCancel once. The next report still reaches the callback (60)
        // but does not throw, and no closing 100 follows a cancel.
        EXPECT_THROW(sink.report(0.5f), NyExCancel);
        EXPECT_TRUE(sink.cancelled());
        nowMs += 200;
        EXPECT_NO_THROW(sink.report(0.6f));
    }
    EXPECT_EQ(calls, (std::vector<int>{50, 60}));
}

TEST_F(Progress, ANonCancellableSinkIgnoresTheCancelAnswer)
{
    answer = 2;
    {
        // With Cancel::Disabled the same answer of 2 throws nothing, and the closing 100 is still
        // sent.
        NyInProgress sink(&recordingCallback, 0, NyInProgress::Cancel::Disabled);
        nowMs += 200;
        EXPECT_NO_THROW(sink.report(0.5f));
    }
    EXPECT_EQ(calls, (std::vector<int>{50, 100}));
}

TEST_F(Progress, ClearedReportAtEndSendsNothing)
{
    {
        NyInProgress sink(&recordingCallback, 0, NyInProgress::Cancel::Enabled);
        sink.clearReportAtEnd();
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(Progress, NoCallbackNeverCancels)
{
    // With no callback nothing is sent or cancelled, but current() still holds the last fraction.
    NyInProgress sink(nullptr, 0, NyInProgress::Cancel::Enabled);
    nowMs += 500;
    EXPECT_NO_THROW(sink.report(0.5f));
    EXPECT_EQ(sink.current(), 0.5f);
}

TEST(ProgressScope, MapsAndSplitsItsRange)
{
    RecordingSink sink;
    // Constructing a scope over a sink reports 0.0 at once.
    tessel::utility::ProgressScope whole(&sink);
    ASSERT_EQ(sink.fractions, (std::vector<float>{0.0f}));

    tessel::utility::ProgressScope part(&sink, 0.2f, 0.6f);
    // Maps into its range: 0.2 + 0.5 * (0.6 - 0.2) = 0.4.
    part.report(0.5f);
    EXPECT_FLOAT_EQ(sink.fractions.back(), 0.4f);

    tessel::utility::ProgressScope fresh(&sink, 0.2f, 0.6f);
    // The child runs from the parent's current position, 0.2, to the mapped 0.5, 0.4, and moves
    // the parent's current() to 0.5. The next subScope(1.0) then starts at 0.4.
    tessel::utility::ProgressScope child = fresh.subScope(0.5f);
    EXPECT_FLOAT_EQ(child.lo(), 0.2f);
    EXPECT_FLOAT_EQ(child.hi(), 0.4f);
    EXPECT_FLOAT_EQ(fresh.current(), 0.5f);
    tessel::utility::ProgressScope next = fresh.subScope(1.0f);
    EXPECT_FLOAT_EQ(next.lo(), 0.4f);
    EXPECT_FLOAT_EQ(next.hi(), 0.6f);

    // A default scope has no sink, and reporting to it is harmless.
    tessel::utility::ProgressScope silent;
    EXPECT_NO_THROW(silent.report(0.3f));
}
