// The RED step in process: the mode page starts with neither mode chosen, the mode the daemon
// accepts connects (over USB half a second later, over Wi-Fi at once), a refused one shows the mode
// error, and the answers of the scanner's screen.

#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

// Returns the one QApplication of the process, reusing an instance that already exists because Qt
// allows only one at a time. argc, name and argv are static since QApplication keeps referring to
// them for its whole life.
QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "qvwizard_red_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // Qt reads the platform name while the application is constructed, so the variable must be
        // set first; offscreen lets the widgets run without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

class RedStep : public ::testing::Test {
protected:
    // Builds a fresh controller already standing on the mode page. The status file is removed
    // before the controller exists, so state saved by an earlier run can't leak in. The
    // presenter's ownership moves to AlertPresenter, and alerts is only a borrowed pointer to it.
    void SetUp() override {
        app();
        QFile::remove(wizardStatusPlistPath());
        auto owned = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = owned.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(owned));
        client = std::make_unique<QVCommunicationClient>(nullptr);
        c = std::make_unique<QVWizardWindowController>(client.get());
        c->terminateApplication = [] {};
        c->xpcConnectError = 0;
        c->gWizardArguments = "-setup";
        c->willConnectDevice = DeviceType::Device_HARRIER;
        c->connectedDeviceInfo.DeviceSerialNo = "SIMR001239";
        c->showWindow();
        c->setWizardWinodw(WindowIndex::REDModeSettingView);
        mode = c->qvREDModeSettingController();
    }
    // The controller goes first, while the client it was given as a raw pointer is still alive.
    // Running this twice is harmless: resetting an empty pointer and removing an absent file do
    // nothing.
    void TearDown() override {
        c.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QFile::remove(wizardStatusPlistPath());
    }
    // Plays the daemon's answer to the latest request by stamping it with that request's session
    // ID. Events are pumped twice so that work queued during the first pass gets its turn; neither
    // call waits for a timer that isn't due, such as the 500 ms one.
    void reply(QVariantMap answer) {
        answer.insert("SESSIONID", client->lastSessionID());
        client->receive(answer);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QString lastAction() const { return client->lastRequest().value("ACTION").toString(); }

    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
    QVREDModeSettingController* mode = nullptr;
};

} // namespace

TEST_F(RedStep, TheModePageStartsWithNeitherModeChosen) {
    EXPECT_FALSE(mode->btnRadioNormal->isChecked());
    EXPECT_FALSE(mode->btnRadioPrivacy->isChecked());
    EXPECT_FALSE(mode->btnNext->isEnabled());
    mode->btnRadioNormal->click();
    EXPECT_TRUE(mode->btnNext->isEnabled());
    EXPECT_EQ(mode->selectMode, 0);
    // Normal asks first; the second button keeps the page and sends nothing.
    alerts->setAnswer(1);
    mode->btnNextAction();
    QCoreApplication::processEvents();
    // ASSERT rather than EXPECT, because back() on an empty list would be undefined.
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts().back().message, text(IDS_RED_NORMAL_SELECT_MSG));
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::REDModeSettingView);
    // Rules out just the mode request, whatever else was sent before it.
    EXPECT_NE(lastAction(), "ACTION_RED_SETVIEW_NEXT_CLICK");
    mode->btnRadioPrivacy->click();
    EXPECT_FALSE(mode->btnRadioNormal->isChecked());
    EXPECT_EQ(mode->selectMode, 1);
}

TEST_F(RedStep, AnAcceptedModeConnectsAndARefusedOneShowsTheError) {
    struct Case {
        bool usb;
        qint64 code;
        // Empty when the daemon refuses the mode, that is for the codes 1 and 2 below.
        std::optional<std::pair<ConnectMode, int>> connect; // the connection and its delay
    };
    const Case cases[] = {
        {true, 0, std::pair{ConnectMode::UsbConnectMode, 500}},
        {false, 0, std::pair{ConnectMode::WifiConnectMode, 0}},
        {false, 2, std::nullopt},
        {true, 1, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.usb) + " " + std::to_string(k.code));
        // Each round needs its own controller, as the previous one has already left the mode page.
        SetUp();
        c->bREDUsbMode = k.usb;
        // Privacy goes out without the question that Normal asks, so no alert answer has to be
        // set.
        mode->btnRadioPrivacy->click();
        mode->btnNextAction();
        EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
        const QVariantMap sent = client->lastRequest();
        EXPECT_EQ(sent.value("ACTION").toString(), "ACTION_RED_SETVIEW_NEXT_CLICK");
        EXPECT_EQ(sent.value("IsPrivacyMode").toBool(), true);
        EXPECT_EQ(sent.value("DeviceSerialNo").toString(), "SIMR001239");
        EXPECT_EQ(sent.value("DeviceType").toLongLong(), 51);
        reply({{"ERROR_CODE", k.code}});
        if (k.connect && k.connect->second == 0) {
            // At once: the request has gone out by the time the answer's events are handled.
            EXPECT_EQ(lastAction(), "ACTION_DEVICE_WIFI_CONNECT");
            EXPECT_EQ(client->lastRequest().value("ConnectionType").toLongLong(), 1);
            EXPECT_FALSE(c->bREDUsbMode);
        } else if (k.connect) {
            // The USB case reads the scheduled delay, 500, instead of waiting for it. The flag was
            // true before the answer, so the next check shows that accepting the mode clears it.
            EXPECT_EQ(c->pendingConnectDelayMs(k.connect->first), k.connect->second);
            EXPECT_FALSE(c->bREDUsbMode);
        } else {
            EXPECT_EQ(c->getWindowIndex(), WindowIndex::REDDeviceAuthenView);
            EXPECT_EQ(c->REDViewStatus, 4);
            EXPECT_EQ(c->qvREDDeviceAuthenController()->txtContent->text(),
                      text("IDS_RED_SET_ERROR_CONTENT"));
        }
        TearDown();
    }
}

// Feeds answers straight to the handler, bypassing the client. All of them hit one controller, so
// each step starts from the state the previous one left.
TEST_F(RedStep, TheScannersScreenAnswers) {
    c->onTamarackScreenClick({{"ERROR_CODE", 0}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    // No events have been pumped yet, so the connection is still pending, with a delay of 0.
    EXPECT_EQ(c->pendingConnectDelayMs(ConnectMode::WifiConnectMode), 0);

    c->onTamarackScreenClick({{"ERROR_CODE", 3}});
    QCoreApplication::processEvents();
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts().back().informative, text(IDS_BLUE_OCCUPY_TAMARACK_CONTENT));
    EXPECT_TRUE(alerts->alerts().back().showsHelp);

    c->onTamarackScreenClick({{"ERROR_CODE", 1}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::REDDeviceAuthenView);
    EXPECT_EQ(c->REDViewStatus, 2);
    // The four fields together make the address 10.1.2.3.
    c->qvIpAddressSetViewController()->txtIpInput[0]->setText("10");
    c->qvIpAddressSetViewController()->txtIpInput[1]->setText("1");
    c->qvIpAddressSetViewController()->txtIpInput[2]->setText("2");
    c->qvIpAddressSetViewController()->txtIpInput[3]->setText("3");
    c->onTamarackScreenClick({{"ERROR_CODE", 2}});
    EXPECT_EQ(c->REDViewStatus, 3);
    // Code 0 led to Wi-Fi at the top of this test; now, with the address filled in and the status
    // at 3, the same code schedules a connection by IP address.
    c->onTamarackScreenClick({{"ERROR_CODE", 0}});
    EXPECT_EQ(c->pendingConnectDelayMs(ConnectMode::IpAddressConnectMode), 0);
    // Here the code is a string, not a number, so it doesn't count as one and the waiting page
    // stays.
    c->onTamarackScreenClick({{"ERROR_CODE", "0"}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView) << "no code: ignored";
}
