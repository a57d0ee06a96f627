/*
 * Checks that manual time moves through sleeps and advances, that a wait ends by deadline or by
 * flag, and that an installed shared clock can be taken back. The threaded manual tests call
 * waitForWaiters() before they move time, because a deadline is computed from the clock's time
 * when the wait starts.
 */
#include "qv/Clock.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qv;

TEST(ManualClock, SleepAdvancesTime) {
    ManualClock clock(0);
    clock.sleepMillis(120000);
    EXPECT_EQ(clock.nowMillis(), 120000u);
    clock.advanceMicros(500);
    EXPECT_EQ(clock.nowMicros(), 120000500u);
    EXPECT_EQ(clock.sleptMicros(), 120000000u) << "an advance is not a sleep";
}

TEST(ManualClock, WaitEndsAtItsDeadlineOrWhenItsFlagIsCleared) {
    ManualClock clock;
    std::atomic<bool> run{true};
    bool result = false;
    std::thread waiter([&] { result = clock.waitFor(30.0, run); });
    ASSERT_TRUE(clock.waitForWaiters(1));
    // The clock starts at 1000000, so the 30-second wait has its deadline at 31000000; this step
    // reaches 30999999 and the next one exactly 31000000.
    clock.advance(29.999999);
    ASSERT_TRUE(clock.waitForWaiters(1)) << "a microsecond early is still waiting";
    clock.advance(0.000001);
    waiter.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(clock.waiters(), 0);

    // A sleep of another thread moves the time for every wait.
    std::thread sleeper([&] { result = clock.waitFor(2.0, run); });
    ASSERT_TRUE(clock.waitForWaiters(1));
    clock.sleepMillis(2000);
    sleeper.join();
    EXPECT_TRUE(result);

    std::thread stopped([&] { result = clock.waitFor(60.0, run); });
    ASSERT_TRUE(clock.waitForWaiters(1));
    run = false;
    clock.wakeAll();
    stopped.join();
    EXPECT_FALSE(result) << "the flag, not the time, ended the wait";
}

TEST(SystemClock, ClearedFlagEndsAnEndlessWait) {
    Clock& clock = SystemClock::instance();
    std::atomic<bool> run{true};
    std::atomic<bool> result{true};
    std::thread waiter([&] { result = clock.waitFor(1e30, run); });
    // Whether the waiter is already blocked does not matter: a late one sees the cleared flag
    // before it ever sleeps.
    run = false;
    clock.wakeAll();
    waiter.join();
    EXPECT_FALSE(result);
    const uint64_t t0 = clock.nowMicros();
    EXPECT_GE(clock.nowMicros(), t0);
}

TEST(SharedClock, InstalledClockIsSharedUntilRestored) {
    auto manual = std::make_shared<ManualClock>(42);
    Clock::setShared(manual);
    EXPECT_EQ(Clock::shared()->nowMicros(), 42u);
    Clock::setShared(nullptr);
    EXPECT_EQ(Clock::shared().get(), &SystemClock::instance());
}
