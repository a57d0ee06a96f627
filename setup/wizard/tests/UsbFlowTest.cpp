// The USB connection flow: the scan daemon's answer to a USB connection, on the waiting page, turned
// into the next page, message and cancel request; its retries and the switch to adding a scanner.

#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/WaitUntil.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

// Drives the wizard's window controller in process with no daemon behind it: a test hands a daemon
// reply to usbConnectAction and reads back the page, the recorded alerts, the last request and the
// connection record. The application has to exist first, then the fixture builds the alert
// presenter, the client and the controller in that order and waits for the first USB request.
// Tests share these through alerts, client and c. The table tests call SetUp and TearDown
// themselves for each row, so that pages, counts and alerts of one row do not reach the next.
QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    // QApplication keeps a reference to argc and to the argv strings for its whole life, so they
    // need static storage.
    static int argc = 1;
    static char name[] = "qvwizard_usb_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // Qt chooses its platform plugin while QApplication is constructed; set afterwards, the
        // variable would have no effect.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

class UsbFlow : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        auto owned = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // Ownership moves to the current presenter on the next line, so a plain pointer is kept
        // for reading the records. It holds only until the presenter is replaced.
        alerts = owned.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(owned));
        client = std::make_unique<QVCommunicationClient>(nullptr);
        c = std::make_unique<QVWizardWindowController>(client.get());
        // Launch mode and model are set before window(), so that the first page already comes up
        // for a Plover connected over USB.
        c->gWizardArguments = "-DeviceType";
        c->willConnectDevice = DeviceType::Device_PLOVER;
        c->window();
        // The first page asks for the USB connection half a second later.
        EXPECT_TRUE(qv::testing::waitUntil([&] { return c->retryUsbConnectCount == 1; }));
        // With state 1 the next success counts as the second one and leads to the connected page;
        // with 0 it would only ask the daemon again.
        c->lastXPCConnectInfo.connectState = 1;
    }
    // The controller goes first, while its client and a presenter still exist. A second run finds
    // c empty and does nothing to it, which the table tests need because the framework calls
    // TearDown once more after their last row.
    void TearDown() override {
        c.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }

    // The daemon's answer with `code`, then the message's first button where one shows.
    void answer(qint64 code, QVariantMap extra = {}) {
        extra.insert("ERROR_CODE", code);
        // 50 is the Plover, the model the fixture expects. The test is for the key, not the value,
        // so a caller can still send a null model.
        if (!extra.contains("CurrentDevice")) extra.insert("CurrentDevice", 50);
        c->usbConnectAction(extra);
        // The second pass runs work that was queued while the first one was handling its events.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    QStringList alertTexts() const {
        QStringList texts;
        for (const auto& a : alerts->alerts())
            texts << a.informative;
        return texts;
    }
    static QString text(const char* key) { return qv::strings::localizedString(key); }

    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    // Declared before c and so destroyed after it, because the controller is built on a plain
    // pointer to the client.
    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
};

// Sends one code per row and compares every outcome. Codes 25 and -1 end like 0, on the connected
// page; 1, 8 and 18 stay on the waiting page for a retry; the firmware codes show their page
// without an alert or a cancel.
TEST_F(UsbFlow, EveryCodeGivesItsPageMessageAndCancel) {
    struct Case {
        qint64 code;
        WindowIndex page;    // after the message's first button
        const char* message; // the message's text key, "" for none
        bool cancel;
        // Empty where the code leads to no firmware error; the kind is then not compared.
        std::optional<FirmErrorType> firmError;
    } cases[] = {
        {0, WindowIndex::ConnectSuccessedView, "", false, {}},
        {25, WindowIndex::ConnectSuccessedView, "", false, {}},
        {-1, WindowIndex::ConnectSuccessedView, "", false, {}},
        {1, WindowIndex::ConnectWattingView, "", false, {}},
        {8, WindowIndex::ConnectWattingView, "", false, {}},
        {18, WindowIndex::ConnectWattingView, "", false, {}},
        {2, WindowIndex::OpenQuvindraView, "IDS_MSG_QUVINDRA_IS_RUNNING_OR_OTHER", true, {}},
        {3, WindowIndex::DeviceSelectView, "IDS_MSG_USB_DIFFERENT_SCANNER_CONNECT", true, {}},
        {4, WindowIndex::OpenQuvindraView, "IDS_MSG_MUTILTIP_DEVICES", true, {}},
        {5, WindowIndex::FirmUpErrorView, "", false, FirmErrorType::FirmUpdate_InternetError},
        {6, WindowIndex::FirmUpErrorView, "", false, FirmErrorType::FirmUpdate_Tool_Failed},
        {7, WindowIndex::FirmUpErrorView, "", false, FirmErrorType::SoftUpdate},
        {9, WindowIndex::OpenQuvindraView, "IDS_TOUCH_PANEL_SETTING_SCREEN_INFO", true, {}},
        {10, WindowIndex::OpenQuvindraView, "IDS_QUVINDRA_INITIAL_SETTING_REQUIRED_INFO", true, {}},
        {11, WindowIndex::OpenQuvindraView, "IDS_COULD_NOT_CONNECT_TO_QUVINDRA_INFO", true, {}},
        {12, WindowIndex::FirmUpErrorView, "", false, FirmErrorType::FirmUpdate_Tool_Failed},
        {13, WindowIndex::FirmUpErrorView, "", false, FirmErrorType::FirmUpdate_Tool_Failed},
        {14,
         WindowIndex::ConnectWattingView,
         "IDS_TXT_SETTINGERROR_FIRMUPDATE_INTNETERROR4ARABIC",
         false,
         {}},
        {15, WindowIndex::OpenQuvindraView, "IDS_PROFILE_OVER_LIMIT", true, {}},
        {16, WindowIndex::FirmUpErrorView, "", false, FirmErrorType::FirmUpdate_Tool_Failed},
        {17, WindowIndex::FirmUpErrorView, "", false, FirmErrorType::FirmUpdate_NetworkError},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        // The framework has already run SetUp once; this run replaces its objects, so the row
        // starts on a new controller.
        SetUp();
        const qsizetype shownBefore = alerts->alerts().size();
        // Code 3 reports a different scanner, so the reply carries 18, the Kestrel, instead of the
        // default Plover.
        answer(k.code, k.code == 3 ? QVariantMap{{"CurrentDevice", 18}} : QVariantMap{});
        EXPECT_EQ(c->getWindowIndex(), k.page);
        if (*k.message) {
            // Stops the test when no alert came, because last() needs a list that is not empty.
            ASSERT_EQ(alerts->alerts().size(), shownBefore + 1);
            // The network check is a question of its own: its text is the message.
            const QString shown =
                k.code == 14 ? alerts->alerts().last().message : alerts->alerts().last().informative;
            // This text names the scanner the wizard expects, the Plover, and not the connected
            // Kestrel.
            if (k.code == 3)
                EXPECT_EQ(shown, text(k.message).arg(getDeviceName(DeviceType::Device_PLOVER)));
            else
                EXPECT_EQ(shown, text(k.message));
        } else {
            EXPECT_EQ(alerts->alerts().size(), shownBefore);
        }
        // Only the latest request is kept, so a match also means that nothing was sent after the
        // cancel.
        const bool cancelled = client->lastRequest().value("ACTION") == "ACTION_DEVICE_WIFI_CANCEL";
        EXPECT_EQ(cancelled, k.cancel);
        if (cancelled) {
            // 3 is the USB connection mode: the action's name says Wi-Fi, but the type decides
            // which connection is let go.
            EXPECT_EQ(client->lastRequest().value("ConnectionType").toLongLong(), 3);
        }
        if (k.firmError) {
            EXPECT_EQ(c->qvFirmUpdateErrorController()->viewErrorType, *k.firmError);
        }
        EXPECT_EQ(c->lastXPCConnectInfo.errCode, k.code);
        TearDown();
    }
}

// The alert's heading takes the connected model, 18 for the Kestrel, while its informative text
// takes the expected one.
TEST_F(UsbFlow, TheDifferentScannerMessageNamesBothModels) {
    answer(3, {{"CurrentDevice", 18}});
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(
        alerts->alerts().first().message,
        text("IDS_MSG_USB_DIFFERENT_SCANNER_CONNECT_TXT").arg(getDeviceName(DeviceType::Device_KESTREL)));
}

// A null model or the unknown 99 leads from the waiting page to BrackenSelectView even with the
// success code. A reply without a code keeps the waiting page, and a reply on another page is
// dropped.
TEST_F(UsbFlow, RepliesOffTheWaitingPageOrWithoutTheirKeysChangeNothing) {
    answer(0, {{"CurrentDevice", QVariant()}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::BrackenSelectView);
    EXPECT_EQ(c->qvBrackenSelectViewController()->viewStatus, BrackenConnectViewStatus::USBConnectOtherError);

    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    answer(0, {{"CurrentDevice", 99}}); // no model of the suite
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::BrackenSelectView);

    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    // Calls the controller directly, because answer() would add the code.
    c->usbConnectAction({{"CurrentDevice", 50}}); // no code
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);

    c->setWizardWinodw(WindowIndex::DeviceSelectView);
    // On the waiting page code 4 shows an alert and changes the page, so the unchanged page and
    // empty list below show that the reply was dropped.
    answer(4);
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::DeviceSelectView);
    EXPECT_TRUE(alerts->alerts().isEmpty());
}

// The delay runs to the next multiple of ten: a count of 23 waits 7 seconds, and 20, already a
// multiple, waits the full 10.
TEST_F(UsbFlow, ARetryWaitsForTheNextFullTenSecondsAndGivesUpAtSixty) {
    EXPECT_EQ(QVWizardWindowController::usbRetryDelaySeconds(20), 10);
    EXPECT_EQ(QVWizardWindowController::usbRetryDelaySeconds(23), 7);
    QVConnectWaittingController* waiting = c->qvConnectWaittingController();
    ASSERT_TRUE(waiting->isCounting());
    for (const int count : {20, 23}) {
        waiting->timerCount = count;
        answer(1);
        // The pending delay is in milliseconds, so 20 gives 10000 and 23 gives 7000.
        EXPECT_EQ(c->pendingConnectDelayMs(ConnectMode::UsbConnectMode),
                  QVWizardWindowController::usbRetryDelaySeconds(count) * 1000)
            << count;
        // A retry starts the connection over, so the next success is a first one again.
        EXPECT_EQ(c->lastXPCConnectInfo.connectState, 0);
    }
    // Leaving the waiting page takes the pending retry with it.
    c->setWizardWinodw(WindowIndex::UsbConfirmView);
    EXPECT_EQ(c->pendingConnectDelayMs(ConnectMode::UsbConnectMode), -1);

    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    waiting->timerCount = 60;
    // Step3 is set beforehand so that the Step1 found below can only come from the reset on giving
    // up.
    c->qvUSBConfirmViewController()->stepNumber = QVUSBConfirmViewController::Step::Step3;
    answer(1);
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::UsbConfirmView);
    EXPECT_EQ(c->qvUSBConfirmViewController()->stepNumber, QVUSBConfirmViewController::Step::Step1);
    EXPECT_EQ(c->retryUsbConnectCount, 0);
    EXPECT_FALSE(waiting->isCounting());

    // A hidden count gives up at once; the retried final page shows again.
    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    // Giving up has stopped the count; it is started again so that the hidden label is what ends
    // the waiting here.
    waiting->startTextChangeAction();
    waiting->txtCount->hide();
    c->qvUSBConfirmFinalErrorViewController()->isFinalViewRetried = true;
    answer(18);
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::UsbConfirmFinalErrorView);
    EXPECT_FALSE(c->qvUSBConfirmFinalErrorViewController()->isFinalViewRetried);
}

// The switch depends on both values: model 17 adds from 0U00 on but not at 0T99, model 19 at 0A00
// but not at 09ZZ, model 51 even at 0000, and model 50 not even at ZZZZ.
TEST_F(UsbFlow, ASkippedSetUpSwitchesToAddingByModelAndFirmware) {
    struct Case {
        qint64 model;
        const char* firmware;
        bool adds;
    } cases[] = {
        {17, "0U00", true}, {17, "0V01", true},  {17, "0T99", false}, {17, "0u00", true},
        {19, "0A00", true}, {19, "09ZZ", false}, {51, "0000", true},  {50, "ZZZZ", false},
    };
    for (const Case& k : cases) {
        SetUp();
        answer(4, {{"CurrentDevice", k.model}, {"FirmVersion", k.firmware}, {"IsDeviceSetupSkip", 1}});
        EXPECT_EQ(c->gWizardArguments, k.adds ? "-add" : "-DeviceType") << k.model << " " << k.firmware;
        TearDown();
    }
    SetUp();
    answer(4, {{"CurrentDevice", 51}, {"IsDeviceSetupSkip", 0}});
    EXPECT_EQ(c->gWizardArguments, "-DeviceType");
}

// The same code 10 gives a Plover an alert and a cancel; here the connection is kept, since the
// page that follows goes on with it.
TEST_F(UsbFlow, TheHarrierNeedingItsInitialSettingShowsItsPage) {
    c->willConnectDevice = DeviceType::Device_HARRIER;
    answer(10, {{"CurrentDevice", 51}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::QVInitializeSetView);
    EXPECT_TRUE(alerts->alerts().isEmpty());
    EXPECT_NE(client->lastRequest().value("ACTION"), "ACTION_DEVICE_WIFI_CANCEL");
}

TEST_F(UsbFlow, TheFirstSuccessAsksAgainAndTheSecondTakesTheRecord) {
    // Undoes the fixture's 1, so that the next success is the first.
    c->lastXPCConnectInfo.connectState = 0;
    answer(0, {{"State", 0}, {"DeviceSerialNo", "SN-7"}, {"ModelColor", "01"}, {"WifiDisableMode", 7}});
    EXPECT_EQ(c->lastXPCConnectInfo.connectState, 1);
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    EXPECT_EQ(client->lastRequest().value("ACTION"), "ACTION_DEVICE_WIFI_CONNECT");
    EXPECT_EQ(client->lastRequest().value("SyncProfile").toLongLong(), 1);
    EXPECT_EQ(c->currentConnectDeviceSN, "SN-7");
    // After the first success the serial number is known only as the current connection's; the
    // device record takes it with the second. The Wi-Fi mode below is already in the record.
    EXPECT_TRUE(c->connectedDeviceInfo.DeviceSerialNo.isEmpty());
    EXPECT_EQ(c->connectedDeviceInfo.WifiDisableMode, 1); // 7 is no mode

    answer(0, {{"State", 1}, {"DeviceSerialNo", "SN-7"}, {"ProfileColor", 3}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectSuccessedView);
    EXPECT_EQ(c->connectedDeviceInfo.DeviceSerialNo, "SN-7");
    // The second reply carries no colour, so 01 is still the first reply's value: the record is
    // filled across both.
    EXPECT_EQ(c->connectedDeviceInfo.ModelColor, "01");
    EXPECT_EQ(c->connectedDeviceInfo.DeviceType, 50);
    EXPECT_FALSE(c->qvConnectWaittingController()->isCounting());
}

// Without an automatic switch code 4 would lead to OpenQuvindraView. With one, the stored view
// number picks the page, for example 13 for UsbConfirmView, and the mark is cleared so that it
// works once.
TEST_F(UsbFlow, AnAutomaticSwitchReturnsToThePageBefore) {
    struct Case {
        DeviceType last;
        qint64 view;
        WindowIndex shown;
    } cases[] = {
        {DeviceType::Device_FALCON, 26, WindowIndex::DeviceSelectView},
        {DeviceType::Device_PLOVER, 13, WindowIndex::UsbConfirmView},
        {DeviceType::Device_PLOVER, 10, WindowIndex::UsbConnectPCView},
    };
    for (const Case& k : cases) {
        SetUp();
        c->autoConnectLastView = {true, k.last, k.view, 1};
        answer(4);
        EXPECT_EQ(c->getWindowIndex(), k.shown) << k.view;
        EXPECT_FALSE(c->autoConnectLastView.didAutoConnect);
        TearDown();
    }
    SetUp();
    bool older = false;
    // A Raven is handed to the older scanners' set-up through this callback; the mark then stays
    // set, unlike in the rows above.
    c->oldDeviceLaunchAction = [&](bool) { older = true; };
    c->autoConnectLastView = {true, DeviceType::Device_RAVEN, 0, 1};
    c->autoConnectLastView.lastViewIndex = 11;
    answer(4);
    EXPECT_TRUE(older);
    EXPECT_EQ(c->willConnectDevice, DeviceType::Device_RAVEN);
    EXPECT_TRUE(c->autoConnectLastView.didAutoConnect);
}

} // namespace
