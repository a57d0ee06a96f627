// The scan daemon's answer to a Wi-Fi connection on the waiting page, in process: each Wi-Fi error
// code to its step (page, message, cancel, firmware step), the typed address's error screen, the RED
// hand-over's scanner name and the connected answer without its network information.

#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/WaitUntil.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

// Reuses an application that already exists, since Qt allows one per process, and otherwise builds
// one on first use and never deletes it. argc, name and argv are static because QApplication keeps
// references to them for as long as it lives.
QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "qvwizard_wifi_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // Must come before the constructor, which picks the platform plugin; set later, it would
        // have no effect and a machine without a display could not run the tests.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

class WifiFlow : public ::testing::Test {
protected:
    // Builds a fresh controller on the waiting page, with the hooks that would leave the process
    // or start real work replaced by recorders. The counters are not reset here, so a test that
    // calls this again must clear those it checks.
    void SetUp() override {
        app();
        // Removed before the controller is built, so that a status file from an earlier run cannot
        // affect it; TearDown removes it again for the next test.
        QFile::remove(wizardStatusPlistPath());
        auto owned = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // Taken before the move, after which `owned` is empty. The pointer owns nothing and is of
        // use only while this presenter is the current one.
        alerts = owned.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(owned));
        client = std::make_unique<QVCommunicationClient>(nullptr);
        c = std::make_unique<QVWizardWindowController>(client.get());
        c->terminateApplication = [] {};
        c->xpcConnectError = 0;
        c->gWizardArguments = "-setup";
        c->willConnectDevice = DeviceType::Device_FALCON;
        // Reads the flag at the moment of the call, so the list shows what the firmware step would
        // have seen, not what the flag became later.
        c->doFirmwareUpdate = [this] { firmwareSteps << c->connectedDeviceInfo.IsSkipFirmUpdate; };
        c->isCheckNetworkMessage = [this] { ++networkChecks; };
        c->twiceConnect = [this] { ++secondRequests; };
        c->showWindow();
        c->lastXPCConnectInfo.connectType = ConnectMode::WifiConnectMode;
        c->setWizardWinodw(WindowIndex::ConnectWattingView);
    }
    void TearDown() override {
        // The controller goes first because it was given a raw pointer to the client, which must
        // outlive it. Resetting an empty pointer does nothing, so a second call is harmless.
        c.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QFile::remove(wizardStatusPlistPath());
    }
    // `extra` is a copy, so the code can be added to it; the insert replaces any ERROR_CODE
    // already there. The event passes let queued work run before the caller checks the result.
    void answer(qint64 code, QVariantMap extra = {}) {
        extra.insert("ERROR_CODE", code);
        c->wifiConnectReply(extra);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Looks at the last request only: a request sent after the cancel would hide it. With no
    // ACTION in the last request the comparison is simply false.
    bool cancelled() const { return client->lastRequest().value("ACTION") == "ACTION_DEVICE_WIFI_CANCEL"; }

    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
    QList<qint64> firmwareSteps; // the skip flag at each firmware update step
    int networkChecks = 0;
    int secondRequests = 0;
};

} // namespace

TEST_F(WifiFlow, EveryCodeGoesToItsStep) {
    enum class Step { Message, MessageNoCancel, FirmPage, FirmUpdate, NetworkCheck, CancelOnly, Connected };
    struct Case {
        qint64 code;
        Step step;
        const char* info;                  // the message's text key
        std::optional<FirmErrorType> firm; // the firmware error page's kind
        qint64 skip;                       // the skip flag of the firmware update
    };
    const char* other = "IDS_WIFI_OTHER_ERROR_MESSAGE_TXT";
    // Lets a row name only what its step needs; the omitted fields are read only for the steps
    // that use them.
    const auto step = [](qint64 code, Step st, const char* info = nullptr,
                         std::optional<FirmErrorType> firm = std::nullopt, qint64 skip = 0) {
        return Case{code, st, info, firm, skip};
    };
    std::vector<Case> cases = {
        step(0, Step::Connected),
        step(3, Step::MessageNoCancel, "IDS_TITLE_NETWORK_ERROR_INFO"),
        step(11, Step::Message, "IDS_MSG_QUVINDRA_IS_RUNNING_OR_OTHER"),
        step(19, Step::MessageNoCancel, "IDS_TITLE_NETWORK_ERROR_INFO"),
        step(20, Step::FirmPage, nullptr, FirmErrorType::FirmUpdate_DRC),
        step(21, Step::FirmPage, nullptr, FirmErrorType::FirmUpdate_InternetError),
        step(22, Step::FirmUpdate, nullptr, std::nullopt, 0),
        step(23, Step::FirmPage, nullptr, FirmErrorType::SoftUpdate),
        step(25, Step::Message, "IDS_TOUCH_PANEL_SETTING_SCREEN_INFO"),
        step(26, Step::FirmUpdate, nullptr, std::nullopt, 1),
        step(27, Step::FirmUpdate, nullptr, std::nullopt, 0),
        step(28, Step::NetworkCheck),
        step(29, Step::Message, "IDS_PROFILE_OVER_LIMIT"),
        step(30, Step::FirmUpdate, nullptr, std::nullopt, 1),
        step(31, Step::FirmPage, nullptr, FirmErrorType::FirmUpdate_NetworkError),
        step(32, Step::CancelOnly),
        step(34, Step::Message, other),
        step(-2, Step::Message, other),
    };
    // With the rows above, these cover each code from 0 to 34 once; -2 adds a negative one.
    for (qint64 code : {1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 24, 33})
        cases.push_back(step(code, Step::Message, other));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        // Each row gets its own controller and presenter, so the page, alerts and last request of
        // one code cannot pass for those of the next.
        SetUp();
        firmwareSteps.clear();
        networkChecks = 0;
        // 7 is neither of the expected flags: a firmware step that left the flag alone would
        // record 7 and fail against 0 or 1.
        c->connectedDeviceInfo.IsSkipFirmUpdate = 7;
        // Puts the connection past its first step, so that code 0 with State 1 leads to the
        // success page instead of a second request.
        c->lastXPCConnectInfo.connectState = 1;
        alerts->setAnswer(1); // the second button: the message's answer does nothing
        answer(k.code,
               {{"State", 1}, {"NetWorkInfo", QVariantMap{{"WifiMode", 0}}}, {"DeviceSerialNo", "SN-1"}});
        EXPECT_EQ(c->lastXPCConnectInfo.errCode, k.code);
        const bool message = k.step == Step::Message || k.step == Step::MessageNoCancel;
        // An assertion that stops the test, because last() below must not be called on an empty
        // list.
        ASSERT_EQ(alerts->alerts().size(), message ? 1 : 0);
        if (message) {
            QString expected = text(k.info);
            // Codes 3 and 19 show their text with the line breaks taken out, so the localized
            // string is changed the same way before comparing.
            if (k.step == Step::MessageNoCancel) expected.remove('\n');
            EXPECT_EQ(alerts->alerts().last().informative, expected);
            EXPECT_EQ(alerts->alerts().last().message, text(IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE));
            EXPECT_TRUE(c->lastXPCConnectInfo.didConnect);
        }
        EXPECT_EQ(cancelled(), k.step == Step::Message || k.step == Step::CancelOnly);
        if (cancelled()) {
            // toLongLong gives 0 for a missing value, so a cancel without its connection type
            // fails here too.
            EXPECT_EQ(client->lastRequest().value("ConnectionType").toLongLong(), 1);
        }
        if (k.step == Step::FirmPage) {
            EXPECT_EQ(c->getWindowIndex(), WindowIndex::FirmUpErrorView);
            EXPECT_EQ(c->qvFirmUpdateErrorController()->viewErrorType, *k.firm);
        }
        // (std::vector: Qt's comparison of two empty lists of numbers hands memcmp a null pointer)
        EXPECT_EQ(std::vector<qint64>(firmwareSteps.begin(), firmwareSteps.end()),
                  k.step == Step::FirmUpdate ? std::vector<qint64>{k.skip} : std::vector<qint64>{});
        EXPECT_EQ(networkChecks, k.step == Step::NetworkCheck ? 1 : 0);
        if (k.step == Step::CancelOnly) {
            // The device here is a Falcon, so code 32 cancels and stays on the page; a Harrier
            // takes the RED path instead, without a cancel.
            EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
        }
        if (k.step == Step::Connected) {
            EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectSuccessedView);
            EXPECT_EQ(c->qvConnectSuccessedController()->brackenConnectedStatus,
                      ConnectFinishedStatus::ConnectFinished_WIFI_AP);
            EXPECT_EQ(c->connectedDeviceInfo.DeviceSerialNo, "SN-1");
        }
        TearDown();
    }
}

// A reply on another page, or without a code, changes nothing; the first connect step sends the
// second request.
TEST_F(WifiFlow, OnlyTheWaitingPageTakesAReply) {
    c->setWizardWinodw(WindowIndex::BrackenSelectView);
    // Starts as true so that the check below can tell that even a reply ignored for its page
    // clears this flag.
    c->lastXPCConnectInfo.didConnect = true;
    answer(11);
    EXPECT_FALSE(c->lastXPCConnectInfo.didConnect);
    EXPECT_TRUE(alerts->alerts().isEmpty());
    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    // Called directly because answer() would always add a code. State 0 alone must not count as
    // the first step, so no second request may follow.
    c->wifiConnectReply({{"State", 0}});
    EXPECT_EQ(c->lastXPCConnectInfo.errCode, 0);
    EXPECT_EQ(secondRequests, 0);
    answer(0, {{"State", 0}});
    EXPECT_EQ(secondRequests, 1);
    EXPECT_EQ(c->lastXPCConnectInfo.connectState, 1);
}

// Code 3 with an address typed: the list page's address error, no cancel.
TEST_F(WifiFlow, CodeThreeWithATypedAddressShowsTheAddressError) {
    // Fills the four fields with 10, 11, 12 and 13. With them left empty, code 3 gives a message
    // instead, as in the table test.
    for (int i = 0; i < 4; ++i)
        c->qvIpAddressSetViewController()->txtIpInput[i]->setText(QString::number(i + 10));
    answer(3);
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::BrackenSelectView);
    EXPECT_EQ(c->qvBrackenSelectViewController()->viewStatus, BrackenConnectViewStatus::IpAddressSetError);
    EXPECT_TRUE(alerts->alerts().isEmpty());
    EXPECT_FALSE(cancelled());
}

// Code 32 for a Harrier with no scanner chosen and no name: the RED page reads "Harrier".
TEST_F(WifiFlow, TheRedHandOverNamesTheHarrier) {
    c->willConnectDevice = DeviceType::Device_HARRIER;
    c->connectedDeviceInfo.DeviceName.clear();
    answer(32);
    // The page change may come later than the event passes in answer(), so this polls for it; the
    // checks after it rely on the page being reached.
    EXPECT_TRUE(
        qv::testing::waitUntil([&] { return c->getWindowIndex() == WindowIndex::REDDeviceAuthenView; }));
    EXPECT_EQ(c->redScannerName, "Harrier");
    // The text has two places for the name, and both take the fallback.
    EXPECT_EQ(c->redContentText, text("IDS_RED_RLUE_CONTENT_HARRIER_INFO").arg("Harrier", "Harrier"));
    EXPECT_EQ(c->REDViewStatus, 0);
    EXPECT_FALSE(cancelled());
}

// A connected reply without its network information gives the list page's connection error.
TEST_F(WifiFlow, AConnectedReplyWithoutNetworkInformationIsABusError) {
    c->lastXPCConnectInfo.connectState = 1;
    answer(0, {{"State", 1}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::BrackenSelectView);
    EXPECT_EQ(c->qvBrackenSelectViewController()->viewStatus, BrackenConnectViewStatus::WifiConnectError);
    // Wi-Fi direct is told apart.
    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    answer(0, {{"State", 1}, {"NetWorkInfo", QVariantMap{{"WifiMode", 1}}}});
    EXPECT_EQ(c->qvConnectSuccessedController()->brackenConnectedStatus,
              ConnectFinishedStatus::ConnectFinished_WIFI_Direct);
    EXPECT_EQ(c->connectedDeviceInfo.QuvindraConnectionMethod, 1);
}

// The message's first button: with no scanner known the daemon lets the connection go and the list
// comes back; another button changes nothing.
TEST_F(WifiFlow, TheMessagesAnswerReturnsToTheList) {
    // Set before the reply, because the message is raised and answered while the reply is handled.
    alerts->setAnswer(0);
    answer(11);
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::BrackenSelectView);
    EXPECT_EQ(c->qvBrackenSelectViewController()->viewStatus, BrackenConnectViewStatus::BrackenDevicesFound);
    // This flag and the page tell the buttons apart: with answer 1 the flag stays true, while the
    // cancel is sent for either answer.
    EXPECT_FALSE(c->lastXPCConnectInfo.didConnect);
    EXPECT_TRUE(cancelled());
}
