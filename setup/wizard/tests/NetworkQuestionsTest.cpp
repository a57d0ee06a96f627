// The wizard's questions about the scanner's network, in process: whether a ping is needed by model,
// firmware and the Wi-Fi tool's hand-over, what the ping request carries, the ping answers with and
// without a ping, the cable answer on the cable page and elsewhere, and the access-point question.

#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/WaitUntil.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "qvwizard_network_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// The Wi-Fi tool's hand-over file: its flag and wizard mode (none: no file).
void writeHandOver(std::optional<std::pair<bool, qint64>> handOver) {
    QFile::remove(wifiToolPlistPath());
    if (!handOver) return;
    QDir().mkpath(QFileInfo(wifiToolPlistPath()).path());
    ASSERT_TRUE(qv::plist::writePlist(wifiToolPlistPath(),
                                      QVariantMap{{"WiFiTool", handOver->first ? 1 : 0},
                                                  {"DeviceType", 17},
                                                  {"WifiTool_WizardMode", handOver->second}},
                                      qv::plist::Format::Xml));
}

class NetworkQuestions : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        QFile::remove(wizardStatusPlistPath());
        writeHandOver(std::nullopt);
        auto owned = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = owned.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(owned));
        client = std::make_unique<QVCommunicationClient>(nullptr);
        c = std::make_unique<QVWizardWindowController>(client.get());
        c->terminateApplication = [] {};
        c->xpcConnectError = 0;
        c->gWizardArguments = "-setup";
        c->willConnectDevice = DeviceType::Device_FALCON;
        c->gotoVideoTutorialView = [this] { ++closing; };
        c->showWindow();
        c->connectedDeviceInfo.DeviceType = 17;
        c->connectedDeviceInfo.FirmVersion = "0H10";
        c->connectedDeviceInfo.IpAddress = "10.0.0.9";
    }
    void TearDown() override {
        c.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QFile::remove(wizardStatusPlistPath());
        QFile::remove(wifiToolPlistPath());
    }
    void reply(QVariantMap answer) {
        answer.insert("SESSIONID", client->lastSessionID());
        client->receive(answer);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
    int closing = 0;
};

} // namespace

TEST(NetworkPing, IsNeedPingByModelFirmwareAndHandOver) {
    struct Case {
        qint64 type;
        const char* firmware;
        bool flag;
        qint64 mode;
        bool ping;
    };
    const Case cases[] = {
        {17, "0T99", false, 0, true}, {17, "0T99", true, 0, true},   {17, "0U00", false, 0, false},
        {17, "0U00", true, 0, true},  {17, "1A00", false, 0, false}, {19, "0A00", false, 0, false},
        {19, "09Z9", false, 0, true}, {51, "0A10", false, 0, false}, {51, "0A10", true, 0, true},
        {50, "0H10", false, 1, true}, {50, "0H10", false, 0, false}, {50, "0H10", true, 0, true},
        {40, "0H10", false, 0, true},
    };
    for (const Case& k : cases) {
        QVDevice d;
        d.DeviceType = k.type;
        d.FirmVersion = k.firmware;
        EXPECT_EQ(QVWizardWindowController::isNeedPing(d, k.flag, k.mode), k.ping)
            << k.type << " " << k.firmware << " " << k.flag << " " << k.mode;
    }
}

// The request: the record's address (none once the Wi-Fi tool ran) and whether to ping.
TEST_F(NetworkQuestions, ThePingRequestCarriesTheAddressAndTheNeed) {
    c->connectedDeviceInfo.DeviceType = 19;
    c->connectedDeviceInfo.FirmVersion = "0A00";
    c->pingNetworkAndGetWeChatOfDeviceXPC();
    const QVariantMap sent = client->lastRequest();
    EXPECT_EQ(sent.value("ACTION").toString(), "ACTION_DEVICE_PING_NETWORK");
    EXPECT_EQ(sent.value("IP").toString(), "10.0.0.9");
    EXPECT_EQ(sent.value("IsNeedPing").toLongLong(), 0);
}

// Ping answers 0 to 5 when a ping was needed: the disconnect page, the error page at once, or a
// message whose button leads there; another code only brings the window back.
TEST_F(NetworkQuestions, PingAnswersWithAPing) {
    struct Case {
        QVariant code;
        WindowIndex page; // after the message's button
        const char* info; // the message's informative text, none for no message
    };
    const Case cases[] = {
        {0, WindowIndex::UsbDisconnetView, nullptr},
        {1, WindowIndex::WifiSettingErrorView, nullptr},
        {2, WindowIndex::WifiSettingErrorView, "IDS_MSG_USB_CONNECT_ERROR_INFO"},
        {3, WindowIndex::WifiSettingErrorView, "IDS_TOUCH_PANEL_SETTING_SCREEN_INFO"},
        {4, WindowIndex::WifiSettingErrorView, "IDS_MSG_MUTILTIP_DEVICES"},
        {5, WindowIndex::WifiSettingErrorView, "IDS_MSG_QUVINDRA_IS_RUNNING_OR_OTHER"},
        {6, WindowIndex::ConnectWattingView, nullptr},
        {"0", WindowIndex::ConnectWattingView, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code.toString().toStdString());
        SetUp();
        c->setWizardWinodw(WindowIndex::ConnectWattingView);
        c->connectedDeviceInfo.QuvindraConnectionMethod = 1;
        c->pingNetworkAndGetWeChatOfDeviceXPC();
        ASSERT_EQ(client->lastRequest().value("IsNeedPing").toLongLong(), 1);
        reply({{"ERROR_CODE", k.code}, {"QuvindraConnectionMethod", 3}, {"RSSI", 40}});
        EXPECT_EQ(c->getWindowIndex(), k.page);
        EXPECT_EQ(c->connectedDeviceInfo.QuvindraConnectionMethod, 1) << "a method of 3 keeps the old one";
        ASSERT_EQ(alerts->alerts().size(), k.info ? 1 : 0);
        if (k.info) {
            EXPECT_EQ(alerts->alerts().front().informative, text(k.info));
            EXPECT_EQ(c->connectedDeviceInfo.PingInfo.Ssid, "-");
            EXPECT_EQ(c->connectedDeviceInfo.PingInfo.Rssi, 40);
        }
        TearDown();
    }
}

// Without a ping the answer leads to the closing steps; the messenger offer asks first.
TEST_F(NetworkQuestions, PingAnswersWithoutAPingGoToTheClosingSteps) {
    c->connectedDeviceInfo.FirmVersion = "0U10"; // the hand-over flag decides: none
    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    c->pingNetworkAndGetWeChatOfDeviceXPC();
    ASSERT_EQ(client->lastRequest().value("IsNeedPing").toLongLong(), 0);
    reply({{"ERROR_CODE", 6}});
    EXPECT_EQ(closing, 1);

    alerts->setAnswer(1); // the messenger question declined
    c->pingNetworkAndGetWeChatOfDeviceXPC();
    reply({{"ERROR_CODE", 0}, {"IsNeedSetWeChat", 1}});
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts().back().message, text("IDS_TITLE_DLG_ENABLE_WECHAT_PROFILE"));
    EXPECT_EQ(closing, 2);

    alerts->setAnswer(0); // agreed: the profile is enabled
    c->pingNetworkAndGetWeChatOfDeviceXPC();
    reply({{"ERROR_CODE", 0}, {"IsNeedSetWeChat", 1}});
    EXPECT_EQ(client->lastRequest().value("ACTION").toString(), "ACTION_DEVICE_ENABLE_WECHAT_PROFILE");
    reply({{"ERROR_CODE", 1}});
    EXPECT_EQ(alerts->alerts().back().message, text("IDS_TITLE_DLG_ENABLE_WECHAT_PROFILE_ERROR"));
    EXPECT_EQ(closing, 3);
}

// The cable answer on the cable page: out, the waiting page and the Wi-Fi request 0.5 s later; in,
// the message and the page stays. Elsewhere, no scanner left on USB ends with the power message.
TEST_F(NetworkQuestions, TheCableAnswer) {
    c->setWizardWinodw(WindowIndex::UsbDisconnetView);
    c->qvUSBDisconnectViewController()->btnNextAction();
    EXPECT_EQ(client->lastRequest().value("ACTION").toString(), "ACTION_DEVICE_IS_USB_CABLE_REMOVE");
    reply({{"IsRemove", 0}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::UsbDisconnetView);
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts().back().message, text("IDS_TITLE_DEVICE_USB_CABLE_REMOVE"));
    c->qvUSBDisconnectViewController()->btnNextAction();
    reply({{"IsRemove", 1}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    EXPECT_EQ(c->qvConnectWaittingController()->wattingConnectType, WattingMode::WattingMode_Wifi);
    EXPECT_EQ(c->pendingConnectDelayMs(ConnectMode::WifiConnectMode), 500);

    c->setWizardWinodw(WindowIndex::ConnectCompleteView);
    c->isDeviceUsbCableRemoveXPC();
    reply({{"IsRemove", 1}});
    EXPECT_EQ(alerts->alerts().back().message, text("IDS_TITLE_DLG_DEVICE_POWER_NOT_ON"));
    EXPECT_EQ(closing, 1);
    // A scanner still on USB after the tool: the ping follows, with the waiting page.
    c->isDeviceUsbCableRemoveXPC();
    reply({{"IsRemove", 0}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    EXPECT_EQ(client->lastRequest().value("ACTION").toString(), "ACTION_DEVICE_PING_NETWORK");
}

// The access-point question: its buttons come back; not on an access point, the message; on one,
// the waiting page and the ping.
TEST_F(NetworkQuestions, TheAccessPointQuestion) {
    c->setWizardWinodw(WindowIndex::ConnectSuccessedView);
    c->XPCDeviceIsNetworkAvailable();
    EXPECT_EQ(client->lastRequest().value("ACTION").toString(), "ACTION_DEVICE_IS_NETWORK_AVAILABLE");
    reply({});
    EXPECT_TRUE(alerts->alerts().isEmpty());
    c->XPCDeviceIsNetworkAvailable();
    reply({{"ERROR_CODE", 1}});
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts().back().message, text("IDS_MSG_QUVINDRA_AP_NOT_CONNECT"));
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectSuccessedView);
    c->XPCDeviceIsNetworkAvailable();
    reply({{"ERROR_CODE", 0}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    EXPECT_EQ(c->qvConnectWaittingController()->wattingConnectType, WattingMode::WattingMode_Ping);
    EXPECT_EQ(client->lastRequest().value("ACTION").toString(), "ACTION_DEVICE_PING_NETWORK");
}

// The Wi-Fi setting error page's two status rows: values only for a scanner on an access point.
TEST(WifiStatusRows, ValuesOnlyOnAnAccessPoint) {
    struct Case {
        qint64 method;
        const char* ssid;
        qint64 rssi;
        qint64 status;
        const char* name;   // row 0's value
        const char* state;  // row 1's value key, none for "-"
        const char* signal; // the signal picture, none for hidden
    };
    const Case cases[] = {
        {0, "Office", -60, 1, "Office", "IDS_DEVICE_WIFI_STATUS_CONNECTING", "ico_signal-4"},
        {0, "Office", -70, 0, "Office", "IDS_DEVICE_WIFI_STATUS_DISCONNECT", "ico_signal-3"},
        {0, "", -80, 1, "-", "IDS_DEVICE_WIFI_STATUS_CONNECTING", "ico_signal-2"},
        {0, "Office", 0, 1, "Office", "IDS_DEVICE_WIFI_STATUS_CONNECTING", "ico_signal-1"},
        {0, "Office", -101, 1, "Office", "IDS_DEVICE_WIFI_STATUS_CONNECTING", "ico_signal-1"},
        {1, "Office", -60, 1, "-", nullptr, nullptr},
        {-1, "Office", -60, 1, "-", nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.method) + " " + k.ssid + " " + std::to_string(k.rssi));
        QVDevice d;
        d.QuvindraConnectionMethod = k.method;
        d.PingInfo = {k.ssid, k.rssi, k.status};
        const auto name = QVWifiSettingErrorViewController::statusRow(d, 0);
        EXPECT_EQ(name.name, text("IDS_TITLE_NETWORK_NAME"));
        EXPECT_EQ(name.value, k.name);
        EXPECT_TRUE(name.signalPicture.isEmpty());
        const auto state = QVWifiSettingErrorViewController::statusRow(d, 1);
        EXPECT_EQ(state.value, k.state ? text(k.state) : QString("-"));
        EXPECT_EQ(state.signalPicture, k.signal ? QString(k.signal) : QString());
        EXPECT_EQ(state.signalText, k.signal ? QString::number(k.rssi) + " dBm" : QString());
    }
}

// Each network question ends when the daemon does not answer in time: the access-point question gives
// the connected page's buttons back with its message, the Wi-Fi status gives Update back, the
// messenger profile brings the hidden window back with the failure's message, the ping shows the
// scanner's Wi-Fi status page; an answer after the time-out changes nothing.
TEST_F(NetworkQuestions, QuestionsWithoutAnAnswerEndAfterTheirBound) {
    c->networkQuestionTimeoutMs = 50;
    c->pingAnswerTimeoutMs = 50;
    const auto waitForAlerts = [&](qsizetype n) {
        return qv::testing::waitUntil([&] { return alerts->alerts().size() == n; });
    };

    c->setWizardWinodw(WindowIndex::ConnectSuccessedView);
    auto* connected = c->qvConnectSuccessedController();
    connected->btnEndSetup->setEnabled(false);
    c->XPCDeviceIsNetworkAvailable();
    ASSERT_TRUE(waitForAlerts(1));
    EXPECT_EQ(alerts->alerts().back().message, text("IDS_MSG_QUVINDRA_AP_NOT_CONNECT"));
    EXPECT_TRUE(connected->btnEndSetup->isEnabled());
    reply({{"ERROR_CODE", 0}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectSuccessedView) << "the late answer is ignored";

    c->setWizardWinodw(WindowIndex::WifiSettingErrorView);
    auto* status = static_cast<QVWifiSettingErrorViewController*>(c->page(WindowIndex::WifiSettingErrorView));
    ASSERT_NE(status->btnUpdate, nullptr);
    status->btnUpdate->setEnabled(false);
    c->getSsidAndWifiSignalOfDeviceXPC();
    EXPECT_TRUE(qv::testing::waitUntil([&] { return status->btnUpdate->isEnabled(); }));

    c->window()->hide();
    c->enableWeChatProfileToDeviceXPC();
    ASSERT_TRUE(waitForAlerts(2));
    EXPECT_EQ(alerts->alerts().back().key, "IDS_TITLE_DLG_ENABLE_WECHAT_PROFILE_ERROR");
    EXPECT_TRUE(c->window()->isVisible());
    EXPECT_EQ(closing, 1);

    c->connectedDeviceInfo.FirmVersion = "0A00"; // an older firmware: always a ping
    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    c->pingNetworkAndGetWeChatOfDeviceXPC();
    EXPECT_TRUE(
        qv::testing::waitUntil([&] { return c->getWindowIndex() == WindowIndex::WifiSettingErrorView; }));
    EXPECT_EQ(c->connectedDeviceInfo.PingInfo.Ssid, "-");
    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    reply({{"ERROR_CODE", 0}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView) << "the late answer is ignored";
    EXPECT_EQ(closing, 1);
}
