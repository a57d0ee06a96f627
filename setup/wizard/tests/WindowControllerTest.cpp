// The wizard window in process, offscreen: which page shows, the first page of each launch, the
// run state's start, the quit question's answers and the shell's quit check.

#include "AppDelegate.h"
#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/testing/WaitUntil.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

// Returns the process's one application object, building it on the first call if none exists yet.
// It is never deleted, so widgets of any test can rely on it until the process ends.
QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so all three
    // variables are static and not locals of this call.
    static int argc = 1;
    static char name[] = "qvwizard_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // Qt reads the platform name while the application object is constructed, so the variable
        // has to be set before the next line.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

// A client without a bus: requests keep their closures and send nothing.
QVCommunicationClient& offline() {
    // Built on the first call and kept to the end of the process, so it outlives the controllers
    // that tests build on their stacks with its address.
    static QVCommunicationClient client(nullptr);
    return client;
}

// Counts pages by their own hidden flag. isHidden does not depend on the parent being shown, so a
// page counts even where a test only built the window with window() and never put it on the
// screen; isVisible would give 0 there.
int visiblePages(QVWizardWindowController& c) {
    int shown = 0;
    for (int i = 0; i < kWindowIndexCount; ++i)
        if (!c.page(WindowIndex(i))->view()->isHidden()) ++shown;
    return shown;
}

// Makes sure the application exists before a test body builds widgets. The fixture keeps no
// controller: each test makes its own, and table tests that need the first page chosen anew make
// one per row.
class WindowController : public ::testing::Test {
protected:
    void SetUp() override { app(); }
};

// Checks what the constructor alone sets; window() is not called, so nothing here comes from
// building pages. Other tests start from these values, for example the Wi-Fi connect type and the
// cleared auto-connect record.
TEST_F(WindowController, StartsWithTheInitialRunState) {
    QVWizardWindowController c(&offline());
    EXPECT_EQ(c.xpcConnectError, 99);
    EXPECT_EQ(c.connectedDeviceInfo.DeviceType, 17);
    EXPECT_EQ(c.connectedDeviceInfo.ModelColor, "00");
    EXPECT_EQ(c.connectedDeviceInfo.WifiDisableMode, 1);
    EXPECT_EQ(c.connectedDeviceInfo.PingInfo.Ssid, "-");
    EXPECT_FALSE(c.autoConnectLastView.didAutoConnect);
    EXPECT_EQ(c.autoConnectLastView.lastViewIndex, 11);
    EXPECT_EQ(c.lastXPCConnectInfo.connectType, ConnectMode::WifiConnectMode);
    EXPECT_FALSE(c.isWindowLoaded());
    // The page can be asked for before the window is built, and the answer is then the first page.
    EXPECT_EQ(c.getWindowIndex(), WindowIndex::DeviceSelectView);
}

// The window is only built here, not shown. The mode is set first because building the window also
// chooses the first page, and that choice depends on the mode.
TEST_F(WindowController, ShowsOnePageByNumberAndReadsItBack) {
    QVWizardWindowController c(&offline());
    c.gWizardArguments = "-setup";
    c.window();
    ASSERT_EQ(c.getWindowIndex(), WindowIndex::DeviceSelectView);
    // The second round selects the page that is already showing. The flag is raised by hand each
    // time, so finding it lowered proves that the page change resets it even when the page stays
    // the same.
    for (int round = 0; round < 2; ++round) {
        c.qvDeviceSelectViewController()->bclick = true;
        c.setWizardWinodw(WindowIndex::DeviceSelectView);
        EXPECT_FALSE(c.qvDeviceSelectViewController()->bclick);
        EXPECT_EQ(visiblePages(c), 1);
    }
    for (int i : {3, 7, 39}) {
        c.setWizardWinodw(WindowIndex(i));
        EXPECT_EQ(c.getWindowIndex(), WindowIndex(i));
        EXPECT_EQ(visiblePages(c), 1);
        EXPECT_EQ(c.page(WindowIndex(i))->view()->objectName(), pageClassName(WindowIndex(i)));
    }
    // A page without an identifier hides every page and reads as the first page.
    c.page(WindowIndex(7))->view()->setProperty("identifier", QString());
    // Page 39 is still showing from the loop above, so this call must hide it as well as fail to
    // show page 7. With no page left showing, the index falls back to DeviceSelectView.
    c.setWizardWinodw(WindowIndex(7));
    EXPECT_EQ(visiblePages(c), 0);
    EXPECT_EQ(c.getWindowIndex(), WindowIndex::DeviceSelectView);
}

// The page change itself clears the mark, and only for certain pairs of mark and model. Mark 1
// with model 50 stays on ConnectWattingView but becomes 0 on UsbConfirmView; 3 with model 18
// becomes 0 on DeviceSelectView. On ConnectSuccessedView, 2 with model 50 and 1 with model 51 are
// left as they were.
TEST_F(WindowController, ASkippedFirmwareUpdateLastsOnlyOnTheWaitingPage) {
    struct Case {
        qint64 skip;
        qint64 deviceType;
        WindowIndex page;
        qint64 after;
    } cases[] = {
        {1, 50, WindowIndex::ConnectWattingView, 1},   {1, 50, WindowIndex::UsbConfirmView, 0},
        {3, 18, WindowIndex::DeviceSelectView, 0},     {2, 50, WindowIndex::ConnectSuccessedView, 2},
        {1, 51, WindowIndex::ConnectSuccessedView, 1},
    };
    QVWizardWindowController c(&offline());
    c.gWizardArguments = "-setup";
    c.window();
    for (const Case& k : cases) {
        // Both fields are written again for each row, because the controller is shared and the
        // previous row may have cleared the mark.
        c.connectedDeviceInfo.IsSkipFirmUpdate = k.skip;
        c.connectedDeviceInfo.DeviceType = k.deviceType;
        c.setWizardWinodw(k.page);
        EXPECT_EQ(c.connectedDeviceInfo.IsSkipFirmUpdate, k.after) << k.skip << " " << k.deviceType;
    }
}

// Without a model the device selection comes first. With one, panel status 4 leads to
// SettingPanelCompleteView and 2 to SettingTouchPanelView, while 0 and 3 go to the waiting page
// and connect over USB. The "-wifi" start also shows the waiting page but makes no USB request.
TEST_F(WindowController, ChoosesTheFirstPageByModeModelAndPanel) {
    struct Case {
        const char* mode;
        DeviceType type;
        qint64 lcd;
        WindowIndex page;
        bool connects;
    } cases[] = {
        {"-setup", DeviceType::Device_None, 0, WindowIndex::DeviceSelectView, false},
        {"-add", DeviceType::Device_None, 0, WindowIndex::DeviceSelectView, false},
        {"-DeviceType", DeviceType::Device_PLOVER, 0, WindowIndex::ConnectWattingView, true},
        {"-setup", DeviceType::Device_KESTREL, 0, WindowIndex::ConnectWattingView, true},
        {"-DeviceType", DeviceType::Device_FALCON, 4, WindowIndex::SettingPanelCompleteView, false},
        {"-DeviceType", DeviceType::Device_FALCON, 2, WindowIndex::SettingTouchPanelView, false},
        {"-DeviceType", DeviceType::Device_CONDOR, 3, WindowIndex::ConnectWattingView, true},
        {"-wifi", DeviceType::Device_HARRIER, 0, WindowIndex::ConnectWattingView, false},
    };
    for (const Case& k : cases) {
        // A new controller for each row, since the first page is chosen when the window is built.
        // Mode, model and panel status must therefore be in place before window() is called.
        QVWizardWindowController c(&offline());
        c.gWizardArguments = k.mode;
        c.willConnectDevice = k.type;
        c.LCDStatusFromScan = k.lcd;
        c.window();
        EXPECT_EQ(c.getWindowIndex(), k.page) << k.mode << " " << qint64(k.type) << " " << k.lcd;
        EXPECT_EQ(visiblePages(c), 1);
        // retryUsbConnectCount tells the two moments apart: 0 straight after the page is chosen, 1
        // once the delayed request has been made.
        if (k.connects) {
            // The USB request follows half a second later.
            EXPECT_EQ(c.retryUsbConnectCount, 0);
            EXPECT_TRUE(qv::testing::waitUntil([&] { return c.retryUsbConnectCount == 1; }))
                << "the USB request of " << k.mode << " " << qint64(k.type);
            EXPECT_EQ(c.lastXPCConnectInfo.connectType, ConnectMode::UsbConnectMode);
            EXPECT_TRUE(c.lastXPCConnectInfo.didConnect);
        } else {
            QCoreApplication::processEvents();
            EXPECT_EQ(c.retryUsbConnectCount, 0);
        }
    }
}

// Neither an empty value nor 4 starts a connection, so the retry count is still 0 at the end. The
// error shown follows the connect type remembered from the last attempt: USB gives
// USBConnectOtherError, Wi-Fi gives WifiConnectError.
TEST_F(WindowController, AMissingConnectModeShowsTheListPagesBusError) {
    QVWizardWindowController c(&offline());
    c.gWizardArguments = "-setup";
    c.window();
    // Set by hand because a new controller starts with WifiConnectMode.
    c.lastXPCConnectInfo.connectType = ConnectMode::UsbConnectMode;
    c.connectBrackenFromXPC(QVariant());
    EXPECT_EQ(c.getWindowIndex(), WindowIndex::BrackenSelectView);
    EXPECT_EQ(c.qvBrackenSelectViewController()->viewStatus, BrackenConnectViewStatus::USBConnectOtherError);
    c.lastXPCConnectInfo.connectType = ConnectMode::WifiConnectMode;
    c.connectBrackenFromXPC(QVariant(qint64(4)));
    EXPECT_EQ(c.qvBrackenSelectViewController()->viewStatus, BrackenConnectViewStatus::WifiConnectError);
    EXPECT_EQ(c.retryUsbConnectCount, 0);
}

// Answer 1001 keeps the wizard on both pages and 1000 ends it on both. Answer 1002 depends on the
// page: it keeps the wizard on DeviceSelectView and ends it on ConnectCompleteView.
TEST_F(WindowController, QuitAnswersKeepOrEndTheWizard) {
    struct Case {
        WindowIndex page;
        qint64 response;
        bool ends;
    } cases[] = {
        {WindowIndex::DeviceSelectView, 1001, false},   {WindowIndex::DeviceSelectView, 1002, false},
        {WindowIndex::DeviceSelectView, 1000, true},    {WindowIndex::ConnectCompleteView, 1001, false},
        {WindowIndex::ConnectCompleteView, 1002, true}, {WindowIndex::ConnectCompleteView, 1000, true},
    };
    for (const Case& k : cases) {
        QVWizardWindowController c(&offline());
        c.gWizardArguments = "-add";
        // The client has no bus and so never gets an answer to the end request; a short limit
        // keeps each ending row from waiting long for one.
        c.endAnswerTimeoutMs = 10;
        bool ended = false;
        // Replaces the real quit, which would end the test process, with a flag the test can wait
        // for.
        c.terminateApplication = [&] { ended = true; };
        c.showWindow();
        c.setWizardWinodw(k.page);
        c.callBack(k.response);
        if (k.ends) {
            // The window disappears at once, within callBack, well before the application is told
            // to quit.
            EXPECT_TRUE(c.window()->isHidden());
            // One second later the end goes to the daemon; with no answer the wizard quits all the same.
            EXPECT_TRUE(qv::testing::waitUntil([&] { return ended; }, 10000))
                << int(k.page) << " " << k.response;
            // This is the flag that makes the shell's quit check say yes on any page, as the next
            // test shows for DeviceSelectView.
            EXPECT_TRUE(c.wizardWillTerminate);
        } else {
            QCoreApplication::processEvents();
            EXPECT_FALSE(c.window()->isHidden()) << int(k.page) << " " << k.response;
            EXPECT_FALSE(c.wizardWillTerminate);
        }
    }
}

// The answer depends on the page and, for two pages, on more: FirmUpErrorView accepts for
// SoftUpdate and FirmUpdate_Tool_Failed but not for FirmUpdate_DRC, and ConnectSuccessedView
// accepts with "-DeviceType" but not with "-add".
TEST_F(WindowController, TheShellAcceptsAQuitOnlyWhereTheRunHasEnded) {
    AppDelegate delegate({"QVDazuWizard", "-add"}, &offline());
    QVWizardWindowController& c = delegate.qvWizardWindowController();
    EXPECT_TRUE(delegate.applicationShouldTerminate()); // no window yet
    c.gWizardArguments = "-add";
    c.window();
    // The connected page shows End after a USB connection the scan daemon started the wizard for.
    struct Case {
        WindowIndex page;
        FirmErrorType error;
        const char* mode;
        bool accepted;
    } cases[] = {
        {WindowIndex::DeviceSelectView, FirmErrorType::FirmUpdate_None, "-add", false},
        {WindowIndex::ConnectCompleteView, FirmErrorType::FirmUpdate_None, "-add", true},
        {WindowIndex::FirmUpErrorView, FirmErrorType::SoftUpdate, "-add", true},
        {WindowIndex::FirmUpErrorView, FirmErrorType::FirmUpdate_Tool_Failed, "-add", true},
        {WindowIndex::FirmUpErrorView, FirmErrorType::FirmUpdate_DRC, "-add", false},
        {WindowIndex::ConnectSuccessedView, FirmErrorType::FirmUpdate_None, "-add", false},
        {WindowIndex::ConnectSuccessedView, FirmErrorType::FirmUpdate_None, "-DeviceType", true},
    };
    for (const Case& k : cases) {
        // Error type and mode are set in every row, also where the page does not use them, so
        // nothing carries over from the row before.
        c.qvFirmUpdateErrorController()->viewErrorType = k.error;
        c.gWizardArguments = k.mode;
        c.setWizardWinodw(k.page);
        EXPECT_EQ(delegate.applicationShouldTerminate(), k.accepted) << int(k.page) << " " << qint64(k.error);
    }
    // This page refused the quit in the first row; with wizardWillTerminate set it is accepted.
    c.setWizardWinodw(WindowIndex::DeviceSelectView);
    c.wizardWillTerminate = true;
    EXPECT_TRUE(delegate.applicationShouldTerminate());
}

// The suffix depends on the model as well as the language: "pl" gives "pl" for the PLOVER but "en"
// for the FALCON. Case is ignored, a language without pictures falls back to "en", and the two
// Chinese scripts become "zh" and "zt". No application object is needed, so this is a plain TEST.
TEST(Pictures, FollowTheFirstLocalisation) {
    struct Case {
        const char* localisation;
        DeviceType type;
        const char* suffix;
    } cases[] = {
        {"pl", DeviceType::Device_FALCON, "en"},      {"pl", DeviceType::Device_PLOVER, "pl"},
        {"ar", DeviceType::Device_FALCON, "en"},      {"AR", DeviceType::Device_KESTREL, "ar"},
        {"pt-BR", DeviceType::Device_PLOVER, "pt"},   {"zh-Hans-CN", DeviceType::Device_PLOVER, "en"},
        {"zh-Hans", DeviceType::Device_PLOVER, "zh"}, {"zh-Hant", DeviceType::Device_PLOVER, "zt"},
        {"de", DeviceType::Device_FALCON, "de"},      {"sv", DeviceType::Device_PLOVER, "en"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(pictureSuffix(k.localisation, k.type).toStdString(), k.suffix) << k.localisation;
    // The region has to be dropped before a suffix is looked up: "zh-Hans-CN" above falls back to
    // "en", while "zh-Hant-TW" is cut here to "zh-Hant", which gives "zt". An empty list gives an
    // empty string.
    EXPECT_EQ(firstLocalisation({"pl-Latn-PL", "pl-PL", "pl"}), "pl");
    EXPECT_EQ(firstLocalisation({"zh-Hant-TW"}), "zh-Hant");
    EXPECT_EQ(firstLocalisation({}), "");
}

TEST_F(WindowController, PicturesAreTheFourteenNamesInTheSystemsLanguage) {
    // A default-constructed QLocale is a copy of the current default, which makes it the value to
    // put back.
    const QLocale saved;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    QVWizardWindowController c(&offline());
    const QStringList names = c.getImageFromLanguage();
    // The default locale holds for the whole process. It is restored before the first assertion,
    // because a failing ASSERT leaves the function and later tests would then run in German.
    QLocale::setDefault(saved);
    // An ASSERT, since first() and last() must not be called on an empty list.
    ASSERT_EQ(names.size(), 14);
    EXPECT_EQ(names.first(), "01_Usb_setting_1_de");
    EXPECT_EQ(names.last(), "06_wifi_Succuss_2_de");
}

} // namespace

namespace {

// The daemon's notices reach the window through the client's receiving routine, as from the bus.
class Notices : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        client = std::make_unique<QVCommunicationClient>(nullptr);
        c = std::make_unique<QVWizardWindowController>(client.get());
        c->gWizardArguments = "-add";
        c->window();
    }
    // Hands the client a message as the daemon would send it. ACTION is inserted last, so it
    // replaces an entry of that name in extra; the event loop then runs once to deliver what was
    // queued before the test looks at the result.
    void notice(const char* name, QVariantMap extra = {}) {
        extra.insert("ACTION", name);
        client->receive(extra);
        QCoreApplication::processEvents();
    }
    // The controller holds a plain pointer to the client. Members are destroyed in reverse order,
    // so declaring the client first lets it outlive the controller.
    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
};

// Cable removal and panel change each appear twice, once on the page that waits for them and once
// on another page where they must do nothing. The cable notice leads to a Wi-Fi connection, the
// panel notice to a USB one.
TEST_F(Notices, EachNoticeActsOnlyOnItsPage) {
    struct Case {
        const char* notice;
        WindowIndex page;
        WindowIndex after;
        std::optional<ConnectMode> connects; // a request half a second later
    } cases[] = {
        {"ACTION_DEVICE_ON_USB_CABLE_REMOVE_RE", WindowIndex::UsbDisconnetView,
         WindowIndex::ConnectWattingView, ConnectMode::WifiConnectMode},
        {"ACTION_DEVICE_ON_USB_CABLE_REMOVE_RE",
         WindowIndex::DeviceSelectView,
         WindowIndex::DeviceSelectView,
         {}},
        {"ACTION_DEVICE_LCD_STATUS_CHANGE", WindowIndex::SettingTouchPanelView,
         WindowIndex::ConnectWattingView, ConnectMode::UsbConnectMode},
        {"ACTION_DEVICE_LCD_STATUS_CHANGE",
         WindowIndex::ConnectWattingView,
         WindowIndex::ConnectWattingView,
         {}},
        {"ACTION_DEVICE_SYNC", WindowIndex::DeviceSelectView, WindowIndex::DeviceSelectView, {}},
    };
    for (const Case& k : cases) {
        SetUp();
        c->setWizardWinodw(k.page);
        notice(k.notice);
        EXPECT_EQ(c->getWindowIndex(), k.after) << k.notice << " on " << int(k.page);
        if (k.connects) {
            // didConnect is what proves a request was made: connectType already starts as
            // WifiConnectMode, so in the first row it would match without one.
            EXPECT_TRUE(qv::testing::waitUntil([&] { return c->lastXPCConnectInfo.didConnect; })) << k.notice;
            EXPECT_EQ(c->lastXPCConnectInfo.connectType, *k.connects) << k.notice;
        } else {
            EXPECT_FALSE(c->lastXPCConnectInfo.didConnect) << k.notice;
        }
    }
}

TEST_F(Notices, SyncHidesTheWaitingPagesButtons) {
    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    notice("ACTION_DEVICE_SYNC");
    EXPECT_TRUE(c->qvConnectWaittingController()->btnCancel->isHidden());
    EXPECT_TRUE(c->qvConnectWaittingController()->btnBack->isHidden());
}

// The first notice arrives on DeviceSelectView and is only remembered in isDeviceScan. The second,
// on ConnectCompleteView, runs the end action, and the count of 1 shows that it ran exactly once.
TEST_F(Notices, AScanOnTheScannerIsKeptAndEndsTheCompletionPage) {
    int ended = 0;
    c->connectCompleteEndAction = [&] { ++ended; };
    notice("ACTION_DEVICE_SCAN");
    EXPECT_TRUE(c->isDeviceScan);
    EXPECT_EQ(ended, 0);
    c->setWizardWinodw(WindowIndex::ConnectCompleteView);
    notice("ACTION_DEVICE_SCAN");
    EXPECT_EQ(ended, 1);
}

// The notice's panel status picks the page as at launch: 4 and 2 lead to the panel pages, 0 to the
// waiting page with a USB request. On ConnectSuccessedView and ConnectWattingView the notice is
// ignored.
TEST_F(Notices, AScannerPluggedInOnAnEarlyPageTakesOver) {
    struct Case {
        WindowIndex page;
        qint64 model;
        qint64 lcd;
        WindowIndex after;
        bool connects;
    } cases[] = {
        {WindowIndex::DeviceSelectView, 50, 0, WindowIndex::ConnectWattingView, true},
        {WindowIndex::UsbConfirmView, 17, 4, WindowIndex::SettingPanelCompleteView, false},
        {WindowIndex::OpenQuvindraView, 19, 2, WindowIndex::SettingTouchPanelView, false},
        {WindowIndex::ConnectSuccessedView, 50, 0, WindowIndex::ConnectSuccessedView, false},
        {WindowIndex::ConnectWattingView, 50, 0, WindowIndex::ConnectWattingView, false},
    };
    for (const Case& k : cases) {
        SetUp();
        // A model different from the plugged-in one, so the check of lastDeviceType below can tell
        // the earlier choice from the new scanner.
        c->willConnectDevice = DeviceType::Device_KESTREL;
        c->showWindow();
        c->setWizardWinodw(k.page);
        notice("ACTION_DEVICE_ON_USB_CONNECT_RE", {{"DeviceType", k.model}, {"LCDStatus", k.lcd}});
        EXPECT_EQ(c->getWindowIndex(), k.after) << int(k.page) << " " << k.model;
        if (k.connects) {
            EXPECT_TRUE(qv::testing::waitUntil([&] { return c->retryUsbConnectCount == 1; }));
            // The USB request goes out under this action name too; the name alone does not tell
            // the connection kind.
            EXPECT_EQ(client->lastRequest().value("ACTION"), "ACTION_DEVICE_WIFI_CONNECT");
            EXPECT_EQ(client->lastRequest().value("DeviceType").toLongLong(), k.model);
            EXPECT_TRUE(c->autoConnectLastView.didAutoConnect);
            // The page and model from before the takeover are kept so that a failed connection can
            // return to them.
            EXPECT_EQ(c->autoConnectLastView.lastViewIndex, qint64(k.page));
            EXPECT_EQ(c->autoConnectLastView.lastDeviceType, DeviceType::Device_KESTREL);
        }
    }
    // Its error answer goes back to the page before.
    qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
    SetUp();
    c->showWindow();
    notice("ACTION_DEVICE_ON_USB_CONNECT_RE", {{"DeviceType", 50}, {"LCDStatus", 0}});
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    // The answer is given straight to its handler. The takeover started on DeviceSelectView, so
    // that is the page to return to.
    c->usbConnectAction({{"ERROR_CODE", 4}, {"CurrentDevice", 50}});
    EXPECT_TRUE(qv::testing::waitUntil([&] { return c->getWindowIndex() == WindowIndex::DeviceSelectView; }))
        << "the error answer did not go back to the device selection";
    qv::appkit::AlertPresenter::setCurrent(nullptr);
}

// The notice is held back while the ROBIN is chosen and bCheckAutoConnect is set. With the flag
// down, it is still ignored without LCDStatus or with the unknown model 99. The last, complete
// notice works although the ROBIN is still chosen, which shows that the model alone does not block
// it.
TEST_F(Notices, PlugInNoticesWaitWhileTheRobinIsUpdatedOrWithoutTheirKeys) {
    c->showWindow();
    c->willConnectDevice = DeviceType::Device_ROBIN;
    c->bCheckAutoConnect = true;
    notice("ACTION_DEVICE_ON_USB_CONNECT_RE", {{"DeviceType", 50}, {"LCDStatus", 0}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::DeviceSelectView);
    c->bCheckAutoConnect = false;
    notice("ACTION_DEVICE_ON_USB_CONNECT_RE", {{"DeviceType", 50}});
    notice("ACTION_DEVICE_ON_USB_CONNECT_RE", {{"DeviceType", 99}, {"LCDStatus", 0}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::DeviceSelectView);
    notice("ACTION_DEVICE_ON_USB_CONNECT_RE", {{"DeviceType", 50}, {"LCDStatus", 0}});
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
}

// The page counts first: ConnectCompleteView gives State_LetsUseWindow even with the ROBIN flag
// set. On DeviceSelectView that flag matters only while the window is hidden; shown, or hidden
// without the flag, the state is State_Wizard_Start.
TEST_F(Notices, ARestartedDaemonIsToldTheWizardsState) {
    struct Case {
        WindowIndex page;
        bool hidden;
        bool robin;
        WindowState state;
    } cases[] = {
        {WindowIndex::ConnectCompleteView, false, true, WindowState::State_LetsUseWindow},
        {WindowIndex::SettingTouchPanelView, false, false, WindowState::State_SettingTouchPanel},
        {WindowIndex::DeviceSelectView, true, true, WindowState::State_Robin_WifiConnect},
        {WindowIndex::DeviceSelectView, true, false, WindowState::State_Wizard_Start},
        {WindowIndex::DeviceSelectView, false, true, WindowState::State_Wizard_Start},
    };
    for (const Case& k : cases) {
        c->window()->setVisible(!k.hidden);
        c->isRobinWifiConnectProcess = k.robin;
        c->setWizardWinodw(k.page);
        EXPECT_EQ(c->windowStateForLetsUse(), k.state) << int(k.page) << " " << k.hidden << " " << k.robin;
    }
}

} // namespace
