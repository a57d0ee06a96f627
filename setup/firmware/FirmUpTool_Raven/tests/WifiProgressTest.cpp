// The network progress records: the download's percent and estimate, the forced and unforced
// reports, the remaining time of the network download and update, and the time-outs, all on a
// manual clock.

#include "qv/firmware/FirmCommon.h"
#include "qv/firmware/QVFirmController.h"

#include "qv/Clock.h"
#include "qv/netsim/RestPersona.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace qv::firmware;

namespace {

#if defined(QV_CHECKER_SLOWDOWN)
// Stretches the real-time limit in runUntil: a value of 4 allows 20 s instead of 5.
constexpr int kSlowdown = QV_CHECKER_SLOWDOWN;
#else
constexpr int kSlowdown = 1;
#endif

// Values, texts and dock statuses go to separate lists, so a test can tell a report of the percent
// from one of the remaining time.
struct Sink : FirmProgressSink {
    std::vector<double> values;
    std::vector<int> statuses;
    std::vector<QString> texts;
    void progress(double value, int) override { values.push_back(value); }
    void remainTime(const QString& text, int) override { texts.push_back(text); }
    void finishing(int) override {}
    void dockProgress(int, int, int status) override { statuses.push_back(status); }
};

// Main-thread work the timers queued runs until `done` holds (real time, bounded).
bool runUntil(const std::function<bool()>& done, const char* what) {
    // Measured on the real clock, because the manual one stands still unless a test advances it.
    // The limit only stops a hang; a passing test leaves as soon as the condition holds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5 * kSlowdown);
    while (std::chrono::steady_clock::now() < end) {
        // Work that a timer has queued for the main thread runs only inside this call, so the
        // condition is checked after it.
        QCoreApplication::processEvents();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Records the failure without leaving the test, so the expectations after the call still run.
    ADD_FAILURE() << "waited 5 s for " << what;
    return false;
}

// The tests fill in the record r by hand, advance the clock and call the controller's report
// functions directly or through its timers. make must come first, and each call gives a new
// controller and a fresh record, while the sink keeps what it has gathered.
class WifiProgress : public ::testing::Test {
protected:
    qv::ManualClock clock;
    Sink sink;
    std::unique_ptr<QVFirmController> ctl;
    tag_CBProgressPrm_st r;

    static void SetUpTestSuite() { qv::netsim::ensureCoreApplication(); }
    void make(int type) {
        ctl = std::make_unique<QVFirmController>(type, &clock);
        ctl->setProgressSink(&sink);
        r = tag_CBProgressPrm_st();
        // -1 marks that there is no estimate yet, which makes the next update estimate work from
        // the total and the time gone.
        r.nPreRemainTime = -1;
        r.ullStartTime = clock.nowMicros();
        r.ullLastNotifyTime = clock.nowMicros();
    }
    void TearDown() override { ctl.reset(); }
    // The text as the sink receives it: the two keys run together, followed by the seconds.
    static QString seconds(int s) {
        return QString("UPDATE_PROC_REMAIN_TIMEUPDATE_REMAIN_TIME_SECOND %1").arg(s);
    }
};

TEST_F(WifiProgress, DownloadPercentEstimateAndForcing) {
    make(kDevFalcon);
    r.nStatus = 6;
    r.nTotalSize = 1000000;
    r.nReceivedSize = 50000;
    clock.advance(1.0);
    ctl->wifiUpdateCB(&r);
    ASSERT_EQ(sink.values, std::vector<double>{5});
    // 50 bytes a millisecond: 20 s for the whole, 200 ms a percent.
    EXPECT_EQ(r.nUpdateTotalTime, 20000);
    EXPECT_EQ(r.ullOnePercentTime, 200u);
    EXPECT_EQ(sink.texts.back(), "UPDATE_PROC_REMAIN_TIMEUPDATE_PROC_CALCULATING");

    // Transferring at the same percent: never forced, also after 10 s; another stage is.
    r.nStatus = 2;
    r.nPreRemainTime = r.nUpdateTotalTime;
    clock.advance(11);
    ctl->wifiUpdateCB(&r);
    EXPECT_EQ(sink.values.size(), 1u);
    // The percent is still 5, so the second report comes from the change of stage alone.
    r.nStatus = 3;
    ctl->wifiUpdateCB(&r);
    ASSERT_EQ(sink.values.size(), 2u);
    EXPECT_EQ(sink.values.back(), 5);
    // Status 5 reports the end whatever percent the sizes in the record give, here still 5.
    r.nStatus = 5;
    ctl->wifiUpdateCB(&r);
    EXPECT_EQ(sink.values.back(), kProgressDone);
}

TEST_F(WifiProgress, DownloadRemainingTime) {
    make(kDevFalcon);
    r.nFuncType = 0;
    r.nCurrentPercent = 50;
    clock.advance(30);
    ctl->progressWifiRemainTime(&r);
    // 30 s for 50 percent makes about 60 s in all. The 10 ms on top do not show in the display,
    // which has whole seconds: 30 are left.
    EXPECT_EQ(r.nUpdateTotalTime, 60010);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts.back(), seconds(30));
    r.nCurrentPercent = 100;
    ctl->progressWifiRemainTime(&r);
    EXPECT_EQ(sink.texts.size(), 1u) << "nothing past 99 percent";
}

TEST_F(WifiProgress, UpdateRemainingTimeCountsDown) {
    // The first estimate from the total and the time gone.
    make(kDevFalcon);
    r.nUpdateTotalTime = 60000;
    r.nCurrentPercent = 10;
    // 60,000 ms in all less the 10 s gone leaves 50 s.
    clock.advance(10);
    ctl->progressWifiUpdateRemainTime(&r);
    EXPECT_EQ(r.nPreRemainTime, 50);
    EXPECT_EQ(sink.texts.back(), seconds(50));

    // Then a second less each time, and the percent from it (100 s in all, 1 s a percent); the
    // Harrier's sequence counts down itself.
    struct Case {
        int type, shown, percent;
    } cases[] = {{kDevFalcon, 49, 51}, {kDevHarrier, 50, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        make(c.type);
        // Here the total counts in seconds, unlike the 60,000 ms of the first estimate. For the
        // Falcon 50 goes down to 49, and 100 - 49 = 51 becomes the percent; for the Harrier both
        // numbers stay as they were.
        r.nUpdateTotalTime = 100;
        r.ullOnePercentTime = 1;
        r.nCurrentPercent = 10;
        r.nPreRemainTime = 50;
        ctl->progressWifiUpdateRemainTime(&r);
        EXPECT_EQ(r.nPreRemainTime, c.shown);
        EXPECT_EQ(r.nCurrentPercent, c.percent);
        EXPECT_EQ(sink.texts.back(), seconds(c.shown));
    }
    make(kDevFalcon);
    // With a total of only 1000 and no time gone, the calculating text is shown instead of
    // seconds.
    r.nUpdateTotalTime = 1000;
    ctl->progressWifiUpdateRemainTime(&r);
    EXPECT_EQ(sink.texts.back(), "UPDATE_PROC_REMAIN_TIMEUPDATE_PROC_CALCULATING");
}

TEST_F(WifiProgress, NetworkDownloadTimeOutResetsTheDisplay) {
    make(kDevFalcon);
    ctl->setBundleInfo({{"DownloadTimeOut", 60}});
    ctl->setUpTimerForWifiDownload();
    // The timer must already be waiting on the manual clock before the time moves; otherwise it
    // could take its start time after the step and fall due too late.
    ASSERT_TRUE(clock.waitForWaiters(1));
    clock.advance(59.9);
    // Waiting again shows that the timer has seen 59.9 s and gone back to sleep, so the checks
    // below do not merely run ahead of it.
    ASSERT_TRUE(clock.waitForWaiters(1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.values.empty());
    EXPECT_FALSE(ctl->wifiDownloadTimeout());
    clock.advance(0.1);
    runUntil([&] { return ctl->wifiDownloadTimeout(); }, "the network download's time-out");
    EXPECT_EQ(sink.values, std::vector<double>{kProgressReset});
}

TEST_F(WifiProgress, UpdateTimeOutAbandonsTheUpdateOnceAndANewTimerReplacesTheOld) {
    make(kDevFalcon);
    ctl->setBundleInfo({{"TimeOut", 100}});
    // The record is static and may hold values from another test, so it is replaced before the
    // update type is set.
    QVFirmController::g_stCBProgressPrm = tag_CBProgressPrm_st();
    QVFirmController::g_stCBProgressPrm.nFuncType = 1;
    ctl->m_bfirmUpdateStatus = true;
    ctl->setUpTimer();
    ASSERT_TRUE(clock.waitForWaiters(1));
    clock.advance(50);
    ctl->setUpTimer(); // due at 150 now
    ASSERT_TRUE(clock.waitForWaiters(1));
    // Now at 110 s: past the first timer's 100 but before the second's 150, so a time-out here
    // could only come from the first.
    clock.advance(60);
    ASSERT_TRUE(clock.waitForWaiters(1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ctl->m_bfirmUpdateStatus) << "the first timer went with the second's start";
    // Reaches 150 s, when the second timer falls due; exactly one failure value may be recorded.
    clock.advance(40);
    runUntil([&] { return !sink.values.empty(); }, "the update's time-out");
    EXPECT_EQ(sink.values, std::vector<double>{kProgressFailed});
    EXPECT_FALSE(ctl->m_bfirmUpdateStatus);
    EXPECT_TRUE(ctl->m_updateThreadCancelled);
}

TEST_F(WifiProgress, TheEstimatorRunsEverySecondUntilStopped) {
    make(kDevFalcon);
    r.nFuncType = 0;
    r.nCurrentPercent = 50;
    // The timer keeps the address of r, so the record has to stay in place until stopRemainTimer.
    ctl->startRemainTimer(&QVFirmController::progressWifiRemainTime, &r);
    for (int i = 1; i <= 3; ++i) {
        // Each round waits for the timer to sleep, moves on one second and waits for its text, so
        // that two ticks cannot merge into one.
        ASSERT_TRUE(clock.waitForWaiters(1));
        clock.advance(1);
        runUntil([&] { return sink.texts.size() == size_t(i); }, "an estimate a second");
    }
    ctl->stopRemainTimer();
    EXPECT_FALSE(ctl->remainTimerRunning());
    // Five more seconds after the stop must add no text, so the count stays at three.
    clock.advance(5);
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.texts.size(), 3u);
}

} // namespace
