// The communication layer's start and possession flows, run as the frame runs them (a worker
// thread, the outcome taken on the main thread), against the Wi-Fi settings persona on the
// simulated USB bus and a controller that records what it was asked.
#include "UsbTestSupport.h"

#include "wifitool/QueltCom.h"
#include "wifitool/QueltComController.h"
#include "wifitool/QueltScannerIF.h"

#include <PingProc.h>
#include <qv/scannersim/WifiSettingsPersona.h>
#include <qv/testing/ProgramBounds.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace usbtest;
using qv::scannersim::WifiSettingsPersona;

namespace {

class Controller final : public QueltComController {
public:
    std::atomic<int64_t> deviceCheck{0};
    std::atomic<bool> sameType{true};
    std::atomic<int> stopAnswer{0};
    std::atomic<int> usbStarts{0}, mainThreadUsbStarts{0}, messageChanges{0}, wizardRecords{0};
    std::atomic<int> reason{-1};
    std::shared_ptr<QueltStatus> status;
    std::atomic<uint64_t> reportedAtMicros{0};
    std::shared_ptr<qv::ManualClock> clock;

    int64_t didCheckDeviceInfo(bool) override { return deviceCheck; }
    bool checkDeviceTypeUniformity() override { return sameType; }
    void InitUSBDriver() override {
        ++usbStarts;
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) ++mainThreadUsbStarts;
    }
    void changeMessageWindow() override { ++messageChanges; }
    void ShowGuruguruWindow() override {}
    bool hasGuruGuruWnd() override { return false; }
    int stopQVManager() override { return stopAnswer; }
    void WriteQVWizardDevicesData() override { ++wizardRecords; }
    void didStartSubmitRetryWithReason(int r, std::shared_ptr<QueltStatus> s) override {
        status = std::move(s);
        reportedAtMicros = clock->sleptMicros();
        reason = r;
    }
};

class ComStartTest : public UsbFixture {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "qvwifitool_ops_tests";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
        UsbFixture::SetUp();
        QueltCom::resetUsbDriverStartForTests();
        QueltFuncVersion::install();
        QueltAppContext::setTheUsbTimeout_s(10);
        QueltAppContext::setThe8021XAuthTimeout_s(30);
        m_app.clock = m_clock;
        ASSERT_TRUE(begin());
    }
    WifiSettingsPersona& plug(const char* name) {
        m_panel = plugPanel(name);
        m_persona = std::make_unique<WifiSettingsPersona>(name);
        m_persona->install(*m_panel);
        const QString wizard = QString::fromLatin1(name);
        QueltAppContext::setUsbDeviceNameSource([wizard] { return wizard; });
        return *m_persona;
    }
    // Runs `work` on a worker thread while the main thread serves its requests, as the frame
    // does; fails when it has not ended within the bound.
    void runAsTheFrameDoes(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        QElapsedTimer timer;
        timer.start();
        while (!done && timer.elapsed() < qv::testing::programBoundMs(10000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!done) {
            // The worker still uses this frame's objects: it cannot be left behind.
            std::fprintf(stderr, "The operation did not end within %d ms.\n",
                         qv::testing::programBoundMs(10000));
            std::abort();
        }
        worker.join();
        QCoreApplication::processEvents();
    }
    int64_t startLoop() {
        runAsTheFrameDoes([this] { m_com.com_Start_SubmitRetry(nullptr); });
        return m_app.reason;
    }

    Controller m_app;
    QueltCom m_com{&m_app};
    std::shared_ptr<qv::scannersim::TouchPanelSim> m_panel;
    std::unique_ptr<WifiSettingsPersona> m_persona;
    std::atomic<uint64_t> m_cancelledAt{0};
};

TEST_F(ComStartTest, TheStartLoopEndsByItsReasons) {
    QueltGlobal& g = QueltGlobal::shared();
    // A stop asked before the loop begins: reason 3, the scanner untouched.
    plug("Quvindra Robin");
    g.theComStartStop = true;
    EXPECT_EQ(startLoop(), 3);
    EXPECT_EQ(m_app.status->theResultCode(), 0);
    EXPECT_FALSE(g.theComStartStop) << "the loop honoured the request";
    EXPECT_EQ(m_panel->setupStarts(), 0);

    // Another model than the wizard's: reason 1 with 8452.
    QueltAppContext::setTheIsWizMode(true);
    m_app.sameType = false;
    EXPECT_EQ(startLoop(), 1);
    EXPECT_EQ(m_app.status->theResultCode(), 8452);

    // The scanner taken: reason 0, recorded for the wizard, no pending configuration read.
    m_app.sameType = true;
    QueltAppContext::setTheIsNeedGetDeviceInfo(true);
    EXPECT_EQ(startLoop(), 0);
    EXPECT_EQ(m_app.status->theResultCode(), 0);
    EXPECT_EQ(m_app.wizardRecords, 1);
    EXPECT_FALSE(QueltAppContext::theIsNeedGetDeviceInfo());
    EXPECT_EQ(logLines().filter("Reason=0, resultCode=0").size(), 1);

    // A failure that ends the attempt: reason 1 with its code.
    m_persona->wifiMode = 10;
    EXPECT_EQ(startLoop(), 1);
    EXPECT_EQ(m_app.status->theResultCode(), -1);
}

TEST_F(ComStartTest, CancellingWithoutAScannerEndsWithinASecond) {
    std::thread canceller;
    runAsTheFrameDoes([&] {
        // The flag is raised while the loop waits for a scanner.
        canceller = std::thread([this] {
            while (m_clock->sleptMicros() < 5'000'000)
                std::this_thread::yield();
            QueltGlobal::shared().theComStartCancelFlag = true;
            // Read after the flag: the loop's clock stops once it reported, so this never lies
            // after the report.
            m_cancelledAt = m_clock->sleptMicros();
        });
        m_com.com_Start_SubmitRetry(nullptr);
    });
    canceller.join();
    EXPECT_EQ(m_app.reason, 2);
    EXPECT_LE(m_app.reportedAtMicros - m_cancelledAt, 1'000'000u);
}

TEST_F(ComStartTest, ABrackenCodeAlreadyShownBringsNoSecondMessage) {
    plug("Quvindra Falcon");
    m_app.deviceCheck = 8448; // the scanner asks for time
    std::thread stopper;
    runAsTheFrameDoes([&] {
        stopper = std::thread([this] {
            while (m_clock->sleptMicros() < 5'000'000)
                std::this_thread::yield();
            QueltGlobal::shared().theComStartStop = true;
        });
        m_com.com_Start_SubmitRetry(nullptr);
    });
    stopper.join();
    EXPECT_EQ(m_app.reason, 3);
    EXPECT_EQ(m_app.messageChanges, 1);
    EXPECT_EQ(QueltAppContext::theTempResultCode(), 0) << "cleared when the loop reported";
}

TEST_F(ComStartTest, TheWizardStartClassesTheLastUsbError) {
    struct Case {
        int64_t usbError;
        int64_t code;
        const char* message; // null: none
    } const cases[] = {
        {93, -1, "SET"}, // not to be retried: -1 with the message of the USB error
        {40, 40, nullptr},
    };
    for (const Case& c : cases) {
        QueltGlobal::shared().theLastUsbError = c.usbError;
        QueltCom::Status st;
        runAsTheFrameDoes([&] { st = m_com.com_Start_forWizard(nullptr); });
        ASSERT_TRUE(st);
        EXPECT_EQ(st->theResultCode(), c.code);
        if (c.message) {
            ASSERT_TRUE(st->theMessage());
            QString message, button, help;
            QueltCom::setErrMsg(c.usbError, &message, &button, &help);
            EXPECT_EQ(st->theMessage()->theTargetMsg1, message);
            EXPECT_EQ(st->theMessage()->theTargetAlertStyle, QueltMessage::kCritical);
        } else {
            EXPECT_FALSE(st->theMessage());
        }
    }
    EXPECT_EQ(m_app.usbStarts, 1) << "the driver is started once, on the main thread";
    EXPECT_EQ(m_app.mainThreadUsbStarts, 1);

    // A scan manager that cannot be stopped.
    m_app.stopAnswer = 1;
    QueltCom::Status st;
    runAsTheFrameDoes([&] { st = m_com.com_Start_forWizard(nullptr); });
    EXPECT_EQ(st->theResultCode(), -1);
    ASSERT_TRUE(st->theMessage());
    EXPECT_EQ(st->theMessage()->theTargetMsg1, "00001-039");
    EXPECT_EQ(st->theMessage()->theHelpId, "WST_MSG_E0403");
}

TEST_F(ComStartTest, TheWizardStartTakesTheScannerAndTheReReadFollowsAPendingConfiguration) {
    plug("Quvindra Robin");
    QueltGlobal::shared().theLastUsbError = 20;
    QueltAppContext::setTheIsNeedGetDeviceInfo(true);
    QueltCom::Status st;
    runAsTheFrameDoes([&] { st = m_com.com_Start_forWizard(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0);
    EXPECT_FALSE(st->theMessage());
    EXPECT_FALSE(QueltAppContext::theIsNeedGetDeviceInfo());
    EXPECT_EQ(QueltAppContext::theConnectStatus(), 1);

    // A pending configuration read takes possession again; otherwise the re-read reads the info.
    QueltAppContext::setTheIsNeedGetDeviceInfo(true);
    QueltAppContext::setTheIsConfigFixMode(true);
    const int starts = m_panel->setupStarts();
    runAsTheFrameDoes([&] { st = m_com.com_GetInfo_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), 0);
    EXPECT_EQ(m_panel->setupStarts(), starts + 1);
    EXPECT_FALSE(QueltAppContext::theIsConfigFixMode());
    m_persona->ssid = "Renamed";
    runAsTheFrameDoes([&] { st = m_com.com_GetInfo_Submit(nullptr); });
    EXPECT_EQ(m_panel->setupStarts(), starts + 1);
    EXPECT_EQ(QueltGlobal::shared().theUSBScannerInfo.get()->theSSID, "Renamed");

    // A re-read of a scanner still switching fails with its message.
    m_persona->wifiMode = 10;
    QueltAppContext::setThe8021XAuthTimeout_s(3);
    runAsTheFrameDoes([&] { st = m_com.com_Prepare_Submit(nullptr); });
    EXPECT_EQ(st->theResultCode(), -1);
}

TEST_F(ComStartTest, AbortAnswersTheUnlocksCodeBeforeThePossessionCancels) {
    plug("Quvindra Robin");
    QueltAppContext::setTheConnectStatus(1);
    m_panel->setPhaseReply(0x80); // the possession cancel is refused
    QueltCom::Status st;
    runAsTheFrameDoes([&] { st = m_com.com_Possession_Cancel(nullptr); });
    EXPECT_EQ(st->theResultCode(), 128);
    EXPECT_TRUE(st->theMessage()) << "a page operation's failure shows its message";

    runAsTheFrameDoes([&] { st = m_com.com_Prepare_Abort(nullptr); });
    EXPECT_EQ(st->theResultCode(), 128);
    EXPECT_FALSE(st->theMessage()) << "abort never shows a message";
}

// A ping helper whose scanner answers from the given round on (1-based; 0: never).
struct RoundHelper : qv::resident::scan::PingHelper {
    Delegate d;
    bool answers;
    explicit RoundHelper(bool a) : answers(a) {}
    void start(const QString& host, Delegate delegate) override {
        d = std::move(delegate);
        d.started(host);
    }
    void sendPing() override {
        d.sent(0);
        if (answers) d.replied(0);
    }
    void stop() override {}
};

TEST_F(ComStartTest, ThePingTriesASecondRoundOnlyWithoutAnAnswer) {
    struct Case {
        const char* address;
        int answeringRound; // 0: none
        int rounds;
        bool response;
    } const cases[] = {
        {"192.0.2.7", 1, 1, true},
        {"192.0.2.7", 2, 2, true},
        {"192.0.2.7", 0, 2, false},
        {"scanner.example", 1, 0, false}, // a name is never looked up
    };
    QueltAppContext::setIcmpRounds(2, 1, 3, 1);
    for (const Case& c : cases) {
        std::atomic<int> rounds{0};
        QueltCom::setPingHelperFactory([&, c] {
            const int round = ++rounds;
            return std::make_unique<RoundHelper>(c.answeringRound != 0 && round >= c.answeringRound);
        });
        QueltAppContext::setTheIPaddress4ICMP(c.address);
        QueltAppContext::setTheIsGetICMPresponse(!c.response);
        QueltCom::Status st;
        runAsTheFrameDoes([&] { st = m_com.com_Ping(nullptr); });
        EXPECT_EQ(st->theResultCode(), 0);
        EXPECT_FALSE(st->theMessage());
        EXPECT_EQ(rounds, c.rounds) << c.address << " " << c.answeringRound;
        EXPECT_EQ(QueltAppContext::theIsGetICMPresponse(), c.response)
            << c.address << " " << c.answeringRound;
    }
    QueltCom::setPingHelperFactory(nullptr);
    EXPECT_EQ(logLines().filter("Ping more oneset done").size(), 2);
    EXPECT_EQ(logLines().filter("GetResponse=NO, Type=-1").size(), 1);
}

} // namespace
