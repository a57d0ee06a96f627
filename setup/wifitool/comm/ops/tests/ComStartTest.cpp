// The communication layer's start and possession flows, run as the frame runs them (a worker
// thread, the outcome taken on the main thread), against the Wi-Fi settings persona on the
// simulated USB bus and a controller that records what it was asked.
#include "ComTestSupport.h"

#include <PingProc.h>

namespace {

using namespace comtest;

class ComStartTest : public ComFixture {};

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
