// The shared waiting sheet: nesting, the time-out on an injected timer, independent windows.
#include "qv/profiles/main/QVProfileIndicator.h"

#include "TestApp.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::profiles::testing::app;
using ID = QVProfileWndID;

namespace {

// Timers that fire only when the test says so.
struct FakeTimers {
    struct Entry {
        std::chrono::milliseconds after;
        std::function<void()> fire;
        // Weak on purpose: recording a timer must not keep it running. The strong handle goes to
        // whoever asked for the timer, so an expired entry means that owner has dropped it.
        std::weak_ptr<void> alive;
    };
    std::vector<Entry> started;
    QVProfileIndicator::TimerStarter starter() {
        // The starter captures this, so it must be uninstalled before the FakeTimers object is
        // destroyed.
        return [this](std::chrono::milliseconds after, std::function<void()> fire) {
            auto handle = std::make_shared<int>(0);
            started.push_back({after, std::move(fire), handle});
            return std::shared_ptr<void>(handle);
        };
    }
    // Fires the timers still running, as if their time had come.
    int fireRunning() {
        int fired = 0;
        for (size_t i = 0; i < started.size(); ++i)
            if (!started[i].alive.expired()) {
                // Liveness is checked just before each call, so a timer dropped by an earlier
                // callback in the same pass does not fire. Entries are not removed: one whose
                // handle is still held would fire again on the next call.
                started[i].fire();
                ++fired;
            }
        return fired;
    }
};

class IndicatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        QVProfileIndicator::setTimerStarter(timers.starter());
        // The indicators are shared and outlive a single test, so counts left from elsewhere are
        // zeroed before the first show.
        QVProfileIndicator::Shared(ID::Scan).clearCount(true);
    }
    void TearDown() override {
        for (ID id : {ID::Scan, ID::EditProfile, ID::AddProfile, ID::none}) {
            auto& i = QVProfileIndicator::Shared(id);
            // Clearing a count does not take a sheet down, so each window's timer and sheet are
            // dealt with here one by one.
            i.clearTimer();
            i.waitingController().closeWaitingSheet();
        }
        QVProfileIndicator::Shared(ID::Scan).clearCount(true);
        // Must happen before the fixture's timers member goes away, because the installed starter
        // points into it.
        QVProfileIndicator::setTimerStarter({});
    }
    FakeTimers timers;
    // Declared before window because members are built in order and a QWidget needs an existing
    // QApplication.
    QApplication& app_ = app();
    QWidget window;
};

TEST_F(IndicatorTest, NestedShowsAndClosesShowOneSheet) {
    auto& indicator = QVProfileIndicator::Shared(ID::EditProfile);
    EXPECT_EQ(&indicator, &QVProfileIndicator::Shared(ID::EditProfile));
    std::vector<bool> results;
    std::vector<bool> showing;
    // Only the outermost calls return true. The count runs 1, 2, 1, 0 over the four calls, giving
    // true, false, false, true.
    results.push_back(indicator.showIndicatorWindow(&window));
    showing.push_back(indicator.waitingController().m_bSheetShowing);
    results.push_back(indicator.showIndicatorWindow(&window));
    results.push_back(indicator.closeIndicatorWindow());
    showing.push_back(indicator.waitingController().m_bSheetShowing);
    results.push_back(indicator.closeIndicatorWindow());
    showing.push_back(indicator.waitingController().m_bSheetShowing);
    EXPECT_EQ(results, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(showing, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(timers.started.size(), 1u); // the nested show does not restart the time-out
    EXPECT_EQ(timers.started[0].after, QVProfileIndicator::kTimeout);
    EXPECT_TRUE(timers.started[0].alive.expired());
    EXPECT_EQ(indicator.IndicatorCount(), 0);
}

TEST_F(IndicatorTest, OverlappingRequestsCloseAtTheFirstShowsTimeOut) {
    auto& indicator = QVProfileIndicator::Shared(ID::Scan);
    ASSERT_TRUE(indicator.showIndicatorWindow(&window));
    ASSERT_FALSE(indicator.showIndicatorWindow(&window));
    // Two shows started one timer, so one fires, and it takes the count from 2 straight to 0.
    ASSERT_EQ(timers.fireRunning(), 1);
    EXPECT_FALSE(indicator.waitingController().m_bSheetShowing);
    EXPECT_EQ(indicator.IndicatorCount(), 0);
    // Both requesters still send their close after the time-out; at count 0 each returns true.
    EXPECT_TRUE(indicator.closeIndicatorWindow());
    EXPECT_TRUE(indicator.closeIndicatorWindow());
}

TEST_F(IndicatorTest, ACloseWithoutAShowAndACountResetWhileUp) {
    auto& indicator = QVProfileIndicator::Shared(ID::AddProfile);
    EXPECT_TRUE(indicator.closeIndicatorWindow());
    ASSERT_TRUE(indicator.showIndicatorWindow(&window));
    indicator.clearCount(false);
    EXPECT_TRUE(indicator.waitingController().m_bSheetShowing);
    // The next show counts as the first again: the sheet stays, the time-out restarts.
    EXPECT_TRUE(indicator.showIndicatorWindow(&window));
    EXPECT_EQ(timers.started.size(), 2u);
    EXPECT_TRUE(timers.started[0].alive.expired());
    EXPECT_FALSE(timers.started[1].alive.expired());

    // Another window's indicator is independent.
    auto& other = QVProfileIndicator::Shared(ID::none);
    EXPECT_TRUE(other.showIndicatorWindow(&window));
    EXPECT_TRUE(other.closeIndicatorWindow());
    EXPECT_TRUE(indicator.waitingController().m_bSheetShowing);
    // One, not two: clearCount(false) discarded the first show, and the other window's show and
    // close left this count alone.
    EXPECT_EQ(indicator.IndicatorCount(), 1);

    // The scan window's reset clears every count.
    QVProfileIndicator::Shared(ID::Scan).clearCount(true);
    EXPECT_EQ(indicator.IndicatorCount(), 0);
}

} // namespace
