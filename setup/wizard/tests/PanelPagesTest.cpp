// The touch-panel step pages (the Wi-Fi indicator and the touch-panel settings) and the access-point
// pages in process, offscreen: the animation's cycle, the step buttons and arrows taking over, what
// Next and Back lead to, the panel status on Next, and the computer's network name from a stand-in
// NetworkManager on the test's private system bus.

#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/FakeSystemServices.h"
#include "qv/testing/WaitUntil.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/controls/ListViews.h"
#include "qv/wizard/controls/SelectionCard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "qvwizard_panel_tests";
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

QString pictureOf(const QLabel* label) {
    return label ? label->property("pictureName").toString() : QString();
}

class PanelPages : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        saved = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        QFile::remove(wizardStatusPlistPath());
        auto owned = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = owned.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(owned));
        client = std::make_unique<QVCommunicationClient>(nullptr);
        c = std::make_unique<QVWizardWindowController>(client.get());
        c->terminateApplication = [] {};
        c->willConnectDevice = DeviceType::Device_FALCON;
        c->showWindow();
    }
    void TearDown() override {
        c.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QLocale::setDefault(saved);
    }
    // The step whose button is marked, 0 for none (and -1 when more than one is).
    static int markedStep(const QVPanelStepsPage* page) {
        int marked = 0;
        for (int i = 0; i < page->btnSteps.size(); ++i)
            if (page->btnSteps[i]->bSelected && page->btnSteps[i]->bMouseDown()) marked = marked ? -1 : i + 1;
        return marked;
    }
    QString lastAction() const { return client->lastRequest().value("ACTION").toString(); }

    QLocale saved;
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
};

struct StepsCase {
    WindowIndex index;
    QStringList pictures; // each step's picture
    int contentStep;      // the step that fills the extra line
    const char* content;
};

const QList<StepsCase>& stepsCases() {
    static const QList<StepsCase> cases{
        {WindowIndex::WIFISettingIndicatorView,
         {"05_wifiOff_Setting_1_en", "05_wifiOff_Setting_2_en", "05_wifiOff_Setting_3_en",
          "05_wifiOff_Setting_4_en", "04_wifi_Setting_7_en"},
         5,
         "IDS_TXT_PRESS_NEXT_BELOW"},
        {WindowIndex::InitialSettingInstructionsView,
         {"01_Usb_setting_1_en", "01_Usb_setting_2_en", "01_Usb_setting_3_en", "01_Usb_setting_4_en",
          "04_wifi_Setting_5_en", "04_wifi_Setting_6_en", "04_wifi_Setting_7_en"},
         7,
         "IDS_TXT_PRESS_NEXT_BELOW"},
        {WindowIndex::SettingTouchPanelView,
         {"01_Usb_setting_1_en", "01_Usb_setting_2_en", "01_Usb_setting_3_en", "01_Usb_setting_4_en"},
         4,
         "IDS_TXT_PRESS_THE_NEXT_BUTTON"},
    };
    return cases;
}

} // namespace

// A cycle after a reset: the first step for five ticks, every other for three, then the first again;
// the extra line only on the last step.
TEST_F(PanelPages, TheAnimationCyclesThroughEachPagesSteps) {
    for (const StepsCase& k : stepsCases()) {
        SCOPED_TRACE(int(k.index));
        auto* page = static_cast<QVPanelStepsPage*>(c->page(k.index));
        ASSERT_EQ(page->stepCount(), k.pictures.size());
        c->setWizardWinodw(k.index);
        EXPECT_NE(page->timmerAnime, nullptr) << "the page plays by itself when shown";
        EXPECT_EQ(page->timmerAnime->interval(), 1000);
        EXPECT_EQ(pictureOf(page->imgTouchPanel), k.pictures[0]);
        QList<int> shown;
        const int cycle = 5 + 3 * (int(k.pictures.size()) - 1);
        for (int tick = 1; tick <= cycle + 1; ++tick) {
            page->timerAnimeChangeAction();
            const int step = page->shownStep();
            shown << step;
            EXPECT_EQ(markedStep(page), step) << tick;
            EXPECT_EQ(pictureOf(page->imgTouchPanel), k.pictures[step - 1]) << tick;
            EXPECT_EQ(page->txtContent->text(), step == k.contentStep ? text(k.content) : QString()) << tick;
        }
        QList<int> expected{1, 1, 1, 1};
        for (int step = 2; step <= k.pictures.size(); ++step)
            expected << step << step << step;
        expected << 1 << 1;
        EXPECT_EQ(shown, expected);
        // Leaving the page pauses the animation where it is; showing it again goes on from there.
        const int position = page->timerCount;
        c->setWizardWinodw(WindowIndex::DeviceSelectView);
        EXPECT_EQ(page->timmerAnime, nullptr);
        EXPECT_EQ(page->timerCount, position);
        page->stopCurrentAnimation();
        EXPECT_EQ(page->timerCount, 1);
        EXPECT_EQ(page->shownStep(), 1);
        EXPECT_EQ(markedStep(page), 1);
    }
}

TEST_F(PanelPages, StepButtonsAndArrowsTakeOverAndWrap) {
    for (const StepsCase& k : stepsCases()) {
        SCOPED_TRACE(int(k.index));
        auto* page = static_cast<QVPanelStepsPage*>(c->page(k.index));
        const int last = page->stepCount();
        c->setWizardWinodw(k.index);
        page->btnSteps[last - 1]->click();
        EXPECT_EQ(page->timmerAnime, nullptr);
        EXPECT_TRUE(page->bStop);
        EXPECT_EQ(page->shownStep(), last);
        EXPECT_EQ(page->txtContent->text(), text(k.content));
        page->btnRight->click();
        EXPECT_EQ(page->shownStep(), 1) << "right after the last step is the first";
        EXPECT_EQ(markedStep(page), 1);
        EXPECT_EQ(page->txtContent->text(), QString());
        page->btnLeft->click();
        EXPECT_EQ(page->shownStep(), last) << "left before the first step is the last";
        page->btnLeft->click();
        EXPECT_EQ(page->shownStep(), last - 1);
        // Cancel's question answered with its second button, and the page shown again: the chosen
        // step stays and the animation stays off.
        alerts->setAnswer(1);
        page->btnCancel->click();
        ASSERT_FALSE(alerts->alerts().isEmpty());
        EXPECT_EQ(alerts->alerts().back().buttons, (QStringList{text("IDS_BTN_YES"), text("IDS_BTN_NO")}));
        c->setWizardWinodw(WindowIndex::DeviceSelectView);
        c->setWizardWinodw(k.index);
        EXPECT_EQ(page->timmerAnime, nullptr);
        EXPECT_EQ(page->shownStep(), last - 1);
        // A picture that is none of the steps' (the list changed): an arrow only unmarks the steps.
        page->imgTouchPanel->setProperty("pictureName", QStringLiteral("img_howto_connect"));
        page->btnSteps[last - 1]->setBMouseDown(true);
        page->btnSteps[last - 1]->bSelected = true;
        page->txtContent->setText(QStringLiteral("x"));
        const QString instruction = page->txtTouchPanelAnime->text();
        page->btnRight->click();
        EXPECT_EQ(markedStep(page), 0);
        EXPECT_EQ(page->txtContent->text(), QString());
        EXPECT_EQ(page->txtTouchPanelAnime->text(), instruction);
        EXPECT_EQ(pictureOf(page->imgTouchPanel), "img_howto_connect");
        page->stopCurrentAnimation();
        EXPECT_FALSE(page->bStop);
    }
}

// Page 23 → 24 → 20 and back; the network name on page 20 comes from the computer's Wi-Fi.
TEST_F(PanelPages, TheAccessPointRoadAndTheComputersNetworkName) {
    std::string error;
    ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    qv::testing::FakeNetworkManager nm;
    ASSERT_TRUE(nm.isValid());
    nm.setWifi(true, "office-5G");

    struct PictureCase {
        bool arabic;
        DeviceType type;
        const char* picture;
    };
    for (const PictureCase& p : {PictureCase{false, DeviceType::Device_CONDOR, "05_wifiOff_2"},
                                 PictureCase{true, DeviceType::Device_FALCON, "05_wifiOff_2"},
                                 PictureCase{true, DeviceType::Device_CONDOR, "05_wifiOff_2_arb"}})
        EXPECT_EQ(QVAPSettingInstructionsController::pictureOf(p.arabic, p.type), p.picture);

    c->willConnectDevice = DeviceType::Device_CONDOR;
    c->setWizardWinodw(WindowIndex::APSettingInstructionsView);
    auto* setting = c->qvAPSettingInstructionsController();
    EXPECT_EQ(pictureOf(setting->imgSettingPanel), "05_wifiOff_2");
    auto* indicator = c->qvWIFISettingIndicatorContorller();
    indicator->btnSteps[2]->click();
    setting->btnNext->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::WIFISettingIndicatorView);
    EXPECT_EQ(indicator->shownStep(), 1) << "shown from the start";
    indicator->btnNext->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::APConnectionInstructionsView);
    EXPECT_FALSE(indicator->bStop);
    EXPECT_EQ(indicator->timmerAnime, nullptr);
    auto* connection = c->qvAPConnectionInstructionsController();
    EXPECT_EQ(connection->SSIDValue, "office-5G");
    const auto* cell = connection->tableDeviceList->findChild<QVAccessListCellView*>();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->txtMachineName->text(), text("IDS_TITLE_NETWORK_NAME"));
    EXPECT_EQ(cell->txtMachineValue->text(), "office-5G");
    EXPECT_FALSE(connection->tableDeviceList->isHidden());
    EXPECT_FALSE(connection->linkInUSBConnect->isHidden());
    EXPECT_EQ(pictureOf(connection->imgViewWarning), "img_howto_Wifi_PC");
    EXPECT_EQ(connection->txtSubtitle->text(), text("IDS_TXT_OPERATE_AND_CONFIRM_SUCCESSFUL"));

    // The USB link asks first: No leaves the page, Yes leads to the USB cable page.
    alerts->setAnswer(1);
    connection->linkInUSBConnectAction();
    EXPECT_EQ(alerts->alerts().back().informative, text("IDS_TXT_WARNING_PROCEED_USB_CABLE"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::APConnectionInstructionsView);
    alerts->setAnswer(0);
    connection->linkInUSBConnectAction();
    EXPECT_TRUE(qv::testing::waitUntil([&] { return c->getWindowIndex() == WindowIndex::UsbConnectPCView; }));

    // Without a joined network the row goes and the subtitle says the name could not be read.
    nm.setWifi(true, QByteArray());
    c->setWizardWinodw(WindowIndex::WIFISettingIndicatorView);
    indicator->btnNext->click();
    EXPECT_EQ(connection->SSIDValue, QString());
    EXPECT_TRUE(connection->tableDeviceList->isHidden());
    EXPECT_EQ(connection->txtSubtitle->text(), text("IDS_TXT_GET_SSID_FAILED"));
    // Next for a model other than the Harrier leads to the home-screen page; Back without the
    // panel's mode 1 to the initial-setting page, with it to the indicator.
    connection->btnNext->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::DeviceDazuScreenDisplayView);
    c->setWizardWinodw(WindowIndex::APConnectionInstructionsView);
    connection->btnBack->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::InitialSettingInstructionsView);
    c->qvCheckPanelStatusController()->panelMode = 1;
    c->setWizardWinodw(WindowIndex::APConnectionInstructionsView);
    connection->btnBack->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::WIFISettingIndicatorView);
    c->setWizardWinodw(WindowIndex::APSettingInstructionsView);
    setting->btnBack->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::CheckPanelStatusView);
}

// The Harrier with the computer's Wi-Fi off: one warning 0.2 s after the page shows, OK reads the name
// again; Next empties the list page and searches, Back leads to the connection-method page.
TEST_F(PanelPages, TheHarrierIsWarnedOnceAndSearchesOnNext) {
    std::string error;
    ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    qv::testing::FakeNetworkManager nm;
    ASSERT_TRUE(nm.isValid());
    nm.setWifi(false, "home");
    c->willConnectDevice = DeviceType::Device_HARRIER;
    auto* connection = c->qvAPConnectionInstructionsController();
    EXPECT_EQ(connection->alertDelayMs, 200);
    connection->alertDelayMs = 50;
    connection->bWiFiON = false;
    const qsizetype before = alerts->alerts().size();
    c->setWizardWinodw(WindowIndex::APConnectionInstructionsView);
    EXPECT_EQ(alerts->alerts().size(), before) << "not at once";
    EXPECT_TRUE(connection->linkInUSBConnect->isHidden());
    EXPECT_EQ(pictureOf(connection->imgViewWarning), "Img_howto_accesspoint");
    nm.setWifi(true, "home");
    ASSERT_TRUE(qv::testing::waitUntil([&] { return alerts->alerts().size() == before + 1; }))
        << "the Wi-Fi-off warning";
    EXPECT_EQ(alerts->alerts().back().message, text("IDS_TXT_COMPUTER_NOT_CONNECTED_TO_WIFI"));
    EXPECT_EQ(connection->SSIDValue, "home") << "OK reads the name again";
    c->setWizardWinodw(WindowIndex::SelectionMethodView);
    c->setWizardWinodw(WindowIndex::APConnectionInstructionsView);
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts->alerts().size(), before + 1) << "once";

    auto* list = c->qvBrackenSelectViewController();
    list->setBrackenDevicesArr({initialDeviceRecord()});
    connection->btnNext->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::BrackenSelectView);
    EXPECT_TRUE(list->brackenDevicesArr().isEmpty());
    EXPECT_EQ(list->viewStatus, BrackenConnectViewStatus::BrackenDevicesSearching);
    EXPECT_EQ(connection->SSIDValue, QString());
    c->setWizardWinodw(WindowIndex::APConnectionInstructionsView);
    connection->btnBack->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::SelectionMethodView);
}

// Next on the touch-panel page asks the panel's status with the page's buttons off: 2 and 4 say the
// initial settings are needed and stay, any other status starts the USB connection, an answer without
// a status only gives the buttons back, and so does a daemon that does not answer in time.
TEST_F(PanelPages, TheTouchPanelPageGoesByThePanelStatus) {
    c->gWizardArguments = QStringLiteral("-setup");
    auto* page = c->qvSettingTouchPanelController();
    c->setWizardWinodw(WindowIndex::SettingTouchPanelView);
    EXPECT_EQ(lastAction(), "ACTION_DAZU_WIZARD_STATE");
    EXPECT_EQ(client->lastRequest().value("WindowState").toLongLong(),
              qint64(WindowState::State_SettingTouchPanel));
    EXPECT_EQ(client->lastRequest().value("SetupType").toLongLong(), 0);
    c->willConnectDevice = DeviceType::Device_CONDOR;
    struct Case {
        QVariant status; // invalid: no status in the answer
        bool stays;
        bool message;
    };
    const Case cases[] = {
        {2, true, true},   {4, true, true},   {QVariant(), true, false}, {QStringLiteral("2"), true, false},
        {0, false, false}, {1, false, false}, {3, false, false},         {7, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.status.toString().toStdString() + (k.status.isValid() ? "" : "none"));
        c->setWizardWinodw(WindowIndex::SettingTouchPanelView);
        const qsizetype before = alerts->alerts().size();
        page->btnNext->click();
        EXPECT_FALSE(page->btnNext->isEnabled());
        EXPECT_FALSE(page->btnBack->isEnabled());
        EXPECT_FALSE(page->btnCancel->isEnabled());
        EXPECT_TRUE(page->btnRight->isEnabled()) << "the steps stay usable";
        EXPECT_EQ(lastAction(), "ACTION_DEVICE_LCD_TYPE");
        EXPECT_EQ(client->lastRequest().value("DeviceType").toLongLong(), 19) << "the model being set up";
        QVariantMap reply{{"SESSIONID", client->lastSessionID()}};
        if (k.status.isValid()) reply.insert("LCDStatus", k.status);
        client->receive(reply);
        ASSERT_TRUE(qv::testing::waitUntil([&] { return page->btnNext->isEnabled(); }));
        EXPECT_EQ(c->getWindowIndex(),
                  k.stays ? WindowIndex::SettingTouchPanelView : WindowIndex::ConnectWattingView);
        EXPECT_EQ(alerts->alerts().size(), before + (k.message ? 1 : 0));
        if (k.message) {
            EXPECT_EQ(alerts->alerts().back().message, text("IDS_QUVINDRA_INITIAL_SETTINGS_REQUIRED"));
            EXPECT_EQ(alerts->alerts().back().informative,
                      text("IDS_QUVINDRA_INITIAL_SETTING_REQUIRED_INFO"));
        }
        if (!k.stays) {
            EXPECT_EQ(c->qvConnectWaittingController()->wattingConnectType, WattingMode::WattingMode_USB);
            // The USB connection is asked for on the next turn of the event loop.
            ASSERT_TRUE(qv::testing::waitUntil([&] {
                return client->lastRequest().contains("ConnectionType");
            })) << "the USB connection request";
            EXPECT_EQ(client->lastRequest().value("ConnectionType").toLongLong(), 3);
            EXPECT_EQ(page->timerCount, 1);
        }
    }
    // No answer: the buttons come back after the bound, and a late answer does nothing.
    page->panelStatusTimeoutMs = 50;
    c->setWizardWinodw(WindowIndex::SettingTouchPanelView);
    page->btnNext->click();
    const QString session = client->lastSessionID();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return page->btnNext->isEnabled(); })) << "the buttons back";
    client->receive(QVariantMap{{"SESSIONID", session}, {"LCDStatus", 0}});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::SettingTouchPanelView);
    // Back tells the daemon the wizard's start state and leads to the open-the-scanner page in USB mode.
    c->qvOpenQuvindraViewController()->connectionMode = 1;
    page->btnBack->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::OpenQuvindraView);
    EXPECT_EQ(c->qvOpenQuvindraViewController()->connectionMode, 0);
}

// Page 10 offers the Wi-Fi road to the models before the Kestrel and the Wi-Fi tool to the Plover; the
// road leads to the Wi-Fi connect page with the computer's Wi-Fi state, for the Harrier with its Wi-Fi
// off to the access-point instructions.
TEST_F(PanelPages, TheCablePageOffersEachModelsWifiRoad) {
    std::string error;
    ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    qv::testing::FakeNetworkManager nm;
    ASSERT_TRUE(nm.isValid());
    nm.setWifi(true, "office");
    auto* cable = c->qvUSBConnectPCViewController();
    struct Case {
        DeviceType type;
        bool wifiLink, ploverLink;
    };
    for (const Case& k :
         {Case{DeviceType::Device_FALCON, true, false}, Case{DeviceType::Device_CONDOR, true, false},
          Case{DeviceType::Device_RAVEN, true, false}, Case{DeviceType::Device_KESTREL, false, false},
          Case{DeviceType::Device_PLOVER, false, true}, Case{DeviceType::Device_HARRIER, false, false},
          Case{DeviceType::Device_MERLIN, false, false}}) {
        SCOPED_TRACE(int(k.type));
        c->willConnectDevice = k.type;
        c->setWizardWinodw(WindowIndex::UsbConnectPCView);
        EXPECT_EQ(!cable->usb2WifiViewURL->isHidden(), k.wifiLink);
        EXPECT_EQ(!cable->usb2PloverWifiViewURL->isHidden(), k.ploverLink);
    }
    c->willConnectDevice = DeviceType::Device_FALCON;
    c->setWizardWinodw(WindowIndex::UsbConnectPCView);
    auto* wifi = static_cast<QVWifiConnectViewController*>(c->page(WindowIndex::WifiConnectView));
    wifi->bWIFI = false;
    cable->usb2WifiViewURL->action(cable->usb2WifiViewURL);
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::WifiConnectView);
    EXPECT_TRUE(wifi->bWIFI) << "the computer's Wi-Fi is on: no warning";
    // The Harrier with the computer's Wi-Fi off: the access-point instructions without a name.
    nm.setWifi(false, "office");
    c->willConnectDevice = DeviceType::Device_HARRIER;
    c->setWizardWinodw(WindowIndex::UsbConnectPCView);
    cable->usb2WifiViewURLAction();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::APConnectionInstructionsView);
    EXPECT_FALSE(c->bWifiON);
    EXPECT_EQ(c->qvAPConnectionInstructionsController()->SSIDValue, QString());
    // The Plover's link hands over to the Wi-Fi tool; where it cannot start, the window stays.
    c->willConnectDevice = DeviceType::Device_PLOVER;
    c->setWizardWinodw(WindowIndex::UsbConnectPCView);
    cable->usb2PloverWifiViewURLAction();
    EXPECT_TRUE(c->window()->isVisible());
}

// A Falcon's Wi-Fi road in process: the cable page's link, the Wi-Fi connect page, the open-the-scanner
// page in Wi-Fi mode, the first settings, the access point with the computer's network name, the home
// screen and the search on the list page; and the ways back.
TEST_F(PanelPages, AFalconsWifiRoadLeadsToTheSearch) {
    std::string error;
    ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    qv::testing::FakeNetworkManager nm;
    ASSERT_TRUE(nm.isValid());
    nm.setWifi(true, "home-net");
    c->setWizardWinodw(WindowIndex::UsbConnectPCView);
    auto* cable = c->qvUSBConnectPCViewController();
    cable->usb2WifiViewURL->action(cable->usb2WifiViewURL);
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::WifiConnectView);
    c->page(WindowIndex::WifiConnectView)->btnNext->click();
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::OpenQuvindraView);
    EXPECT_EQ(c->qvOpenQuvindraViewController()->connectionMode, 1);
    auto* first = c->qvInitialSettingInstructionsController();
    first->btnSteps[4]->click();
    c->setWizardWinodw(WindowIndex::OpenQuvindraView);
    c->qvOpenQuvindraViewController()->btnNext->click();
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::InitialSettingInstructionsView);
    EXPECT_EQ(first->shownStep(), 1) << "shown from its first step";
    EXPECT_EQ(first->txtHelpURL->text(), text("IDS_TXT_CLICK_HERE_IF_NONE_OF_ITEMS_DISPLAY"));
    first->btnNext->click();
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::APConnectionInstructionsView);
    EXPECT_FALSE(first->bStop);
    EXPECT_EQ(c->qvAPConnectionInstructionsController()->SSIDValue, "home-net");
    c->qvAPConnectionInstructionsController()->btnNext->click();
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::DeviceDazuScreenDisplayView);
    auto* home =
        static_cast<QVDeviceDazuScreenDisplayController*>(c->page(WindowIndex::DeviceDazuScreenDisplayView));
    EXPECT_EQ(pictureOf(home->imgDazuDisplay), "06_wifi_Succuss_2_en");
    EXPECT_EQ(home->txtTitle->text(), text("IDS_TXT_DISPLAY_QUVINDRA_DAZU_SCREEN"));
    // Back reads the network name again.
    nm.setWifi(true, "other-net");
    home->btnBack->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::APConnectionInstructionsView);
    EXPECT_EQ(c->qvAPConnectionInstructionsController()->SSIDValue, "other-net");
    c->setWizardWinodw(WindowIndex::DeviceDazuScreenDisplayView);
    auto* list = c->qvBrackenSelectViewController();
    list->setBrackenDevicesArr({initialDeviceRecord()});
    list->viewStatus = BrackenConnectViewStatus::BrackenDevicesFound;
    home->btnNext->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::BrackenSelectView);
    EXPECT_TRUE(list->brackenDevicesArr().isEmpty()) << "the search starts from an empty list";
    EXPECT_EQ(list->viewStatus, BrackenConnectViewStatus::BrackenDevicesSearching);

    // Page 19's Back leads to the open-the-scanner page in Wi-Fi mode, its link to the panel question.
    c->setWizardWinodw(WindowIndex::InitialSettingInstructionsView);
    c->qvOpenQuvindraViewController()->connectionMode = 0;
    first->btnBack->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::OpenQuvindraView);
    EXPECT_EQ(c->qvOpenQuvindraViewController()->connectionMode, 1);
    c->setWizardWinodw(WindowIndex::InitialSettingInstructionsView);
    first->txtHelpURLAction();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::CheckPanelStatusView);
}

// The open-the-scanner page asks a touch-panel model's panel status with its buttons off: without an
// answer they come back after the bound, and an answer that comes later leads nowhere.
TEST_F(PanelPages, TheOpenTheScannerPageGivesItsButtonsBackWithoutAnAnswer) {
    auto* open = c->qvOpenQuvindraViewController();
    EXPECT_EQ(open->panelStatusTimeoutMs, 30000);
    open->panelStatusTimeoutMs = 50;
    open->connectionMode = 0;
    c->setWizardWinodw(WindowIndex::OpenQuvindraView);
    open->btnNext->click();
    EXPECT_FALSE(open->btnNext->isEnabled());
    EXPECT_EQ(lastAction(), "ACTION_DEVICE_LCD_TYPE");
    const QString session = client->lastSessionID();
    ASSERT_TRUE(qv::testing::waitUntil([&] { return open->btnNext->isEnabled(); })) << "the buttons back";
    EXPECT_TRUE(open->btnBack->isEnabled());
    client->receive(QVariantMap{{"SESSIONID", session}, {"LCDStatus", 2}});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::OpenQuvindraView);
}

// The panel question: its pictures by direction and model; no choice and Next off at first; a click
// chooses (also a second one on the same picture); the Wi-Fi mark searches from an empty list, no
// mark leads to the panel's network settings; Back forgets the choice; and page 19's link brings
// the question back without a choice shown.
TEST_F(PanelPages, ThePanelQuestionGoesByTheWifiMark) {
    struct PictureCase {
        bool rightToLeft;
        DeviceType type;
        const char* off;
        const char* on;
    };
    for (const PictureCase& p :
         {PictureCase{false, DeviceType::Device_CONDOR, "03_type_nowifi", "03_type_wifi"},
          PictureCase{true, DeviceType::Device_FALCON, "03_type_nowifi", "03_type_wifi"},
          PictureCase{true, DeviceType::Device_CONDOR, "03_type_nowifi_arb", "03_type_wifi_arb"}}) {
        EXPECT_EQ(QVCheckPanelStatusController::pictureOf(p.rightToLeft, p.type, false), p.off);
        EXPECT_EQ(QVCheckPanelStatusController::pictureOf(p.rightToLeft, p.type, true), p.on);
    }

    c->setWizardWinodw(WindowIndex::CheckPanelStatusView);
    auto* status = c->qvCheckPanelStatusController();
    EXPECT_EQ(pictureOf(status->imgWifiOFF), "03_type_nowifi");
    EXPECT_EQ(pictureOf(status->imgWifiON), "03_type_wifi");
    EXPECT_EQ(status->txtTitle->text(), text("IDS_TXT_CHECK_STATUS_TOUCH_PANEL"));
    EXPECT_EQ(status->btnRadioWifiON->text(), text("IDS_TXT_WIFI_ON"));
    EXPECT_FALSE(status->btnRadioWifiOFF->isChecked());
    EXPECT_FALSE(status->btnRadioWifiON->isChecked());
    EXPECT_FALSE(status->btnNext->isEnabled());
    EXPECT_EQ(status->panelMode, 0);

    struct Click {
        QRadioButton* radio;
        qint64 mode;
    };
    for (const Click& click : {Click{status->btnRadioWifiOFF, 1}, Click{status->btnRadioWifiON, 2},
                               Click{status->btnRadioWifiON, 2}, Click{status->btnRadioWifiOFF, 1}}) {
        click.radio->click();
        EXPECT_EQ(status->panelMode, click.mode);
        EXPECT_TRUE(click.radio->isChecked());
        EXPECT_NE(status->btnRadioWifiOFF->isChecked(), status->btnRadioWifiON->isChecked());
        EXPECT_TRUE(status->btnNext->isEnabled());
    }
    status->btnNext->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::APSettingInstructionsView) << "no Wi-Fi mark";

    c->setWizardWinodw(WindowIndex::CheckPanelStatusView);
    status->btnRadioWifiON->click();
    auto* list = c->qvBrackenSelectViewController();
    list->setBrackenDevicesArr({initialDeviceRecord()});
    list->viewStatus = BrackenConnectViewStatus::BrackenDevicesFound;
    status->btnNext->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::BrackenSelectView);
    EXPECT_TRUE(list->brackenDevicesArr().isEmpty()) << "no scanner of an earlier search is listed";
    EXPECT_EQ(list->viewStatus, BrackenConnectViewStatus::BrackenDevicesSearching);

    // Back: no choice and Next off, though the picture chosen last still shows chosen.
    c->setWizardWinodw(WindowIndex::CheckPanelStatusView);
    auto* first = c->qvInitialSettingInstructionsController();
    first->btnSteps[3]->click();
    status->btnBack->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::InitialSettingInstructionsView);
    EXPECT_EQ(first->shownStep(), 1);
    EXPECT_EQ(status->panelMode, 0);
    EXPECT_FALSE(status->btnNext->isEnabled());
    EXPECT_TRUE(status->btnRadioWifiON->isChecked());
    status->btnNext->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::InitialSettingInstructionsView) << "Next is off";

    // Page 19's link: both choices off and Next off; the mode chosen before stays until a new one.
    c->setWizardWinodw(WindowIndex::CheckPanelStatusView);
    status->btnRadioWifiOFF->click();
    c->setWizardWinodw(WindowIndex::InitialSettingInstructionsView);
    first->txtHelpURLAction();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::CheckPanelStatusView);
    EXPECT_FALSE(status->btnRadioWifiOFF->isChecked());
    EXPECT_FALSE(status->btnRadioWifiON->isChecked());
    EXPECT_FALSE(status->btnNext->isEnabled());
    EXPECT_EQ(status->panelMode, 1);
}

// The Harrier's connection-method page: its Wi-Fi tile takes the choice from the USB one and hides
// the USB note (the space bar on it as a click), and Next with Wi-Fi takes the cable page's Wi-Fi
// road, never the cable page: the Bluetooth search with the computer's Wi-Fi and Bluetooth on, the
// Bluetooth advice with Bluetooth off, the access point with the Wi-Fi off.
TEST_F(PanelPages, TheHarriersWifiTileTakesTheCablePagesWifiRoad) {
    std::string error;
    ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    qv::testing::FakeNetworkManager nm;
    qv::testing::FakeBluez bluez;
    ASSERT_TRUE(nm.isValid() && bluez.isValid());
    c->willConnectDevice = DeviceType::Device_HARRIER;
    int bluetoothSearches = 0;
    c->jumpToBlueSearchView = [&] { ++bluetoothSearches; };
    c->setWizardWinodw(WindowIndex::SelectionMethodView);
    auto* method = static_cast<QVSelectionMethodController*>(c->page(WindowIndex::SelectionMethodView));
    auto* usb = static_cast<QVSelectionMethodCustomerView*>(method->usbConnectView.data());
    auto* wifi = static_cast<QVSelectionMethodCustomerView*>(method->wifiConnectView.data());
    EXPECT_FALSE(wifi->isHidden());
    EXPECT_TRUE(usb->bSelect);
    EXPECT_FALSE(method->txtConnect->isHidden());
    wifi->setFocus();
    QTest::keyClick(wifi, Qt::Key_Space);
    EXPECT_TRUE(wifi->bSelect);
    EXPECT_FALSE(usb->bSelect);
    EXPECT_TRUE(method->txtConnect->isHidden());
    QTest::mouseClick(usb, Qt::LeftButton);
    EXPECT_TRUE(usb->bSelect);
    EXPECT_FALSE(wifi->bSelect);
    EXPECT_FALSE(method->txtConnect->isHidden());
    QTest::mouseClick(wifi, Qt::LeftButton);

    struct RoadCase {
        bool wifiOn;
        bool bluetoothOn;
        WindowIndex shown;
        int searches;
    };
    for (const RoadCase& r : {RoadCase{true, true, WindowIndex::SelectionMethodView, 1},
                              RoadCase{true, false, WindowIndex::BTSwitchRecommendView, 1},
                              RoadCase{false, true, WindowIndex::APConnectionInstructionsView, 1}}) {
        SCOPED_TRACE(int(r.shown));
        nm.setWifi(r.wifiOn, "home");
        bluez.setAdapter(r.bluetoothOn);
        c->setWizardWinodw(WindowIndex::SelectionMethodView);
        method->btnNext->click();
        EXPECT_EQ(c->getWindowIndex(), r.shown);
        EXPECT_EQ(bluetoothSearches, r.searches);
    }
}

// The Bluetooth advice: Next with Bluetooth on starts the Bluetooth set-up; with it off the access
// point, with the computer's network name read while its Wi-Fi is on and kept while it is off;
// Back leads to the connection-method page.
TEST_F(PanelPages, TheBluetoothAdviceFallsBackToTheAccessPoint) {
    std::string error;
    ASSERT_TRUE(qv::testing::ensureSystemBus(&error)) << error;
    qv::testing::FakeNetworkManager nm;
    qv::testing::FakeBluez bluez;
    ASSERT_TRUE(nm.isValid() && bluez.isValid());
    c->willConnectDevice = DeviceType::Device_HARRIER;
    int bluetoothSetUps = 0;
    c->blueToothDele = [&] { ++bluetoothSetUps; };
    c->setWizardWinodw(WindowIndex::BTSwitchRecommendView);
    auto* advice = c->qvBTSwitchRecommendContorller();
    EXPECT_EQ(advice->txtTitle->text(), text("IDS_BLUE_QUVINDRA_CONNECT"));
    EXPECT_EQ(advice->btnBTSetting->text(), text("IDS_BLUE_BLUETOOTH_OPEN_SCREEN"));
    auto* connection = c->qvAPConnectionInstructionsController();
    connection->SSIDValue = "earlier";

    bluez.setAdapter(true);
    advice->btnNext->click();
    EXPECT_EQ(bluetoothSetUps, 1);
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::BTSwitchRecommendView);
    EXPECT_EQ(connection->SSIDValue, "earlier") << "the access-point page is not touched";

    bluez.setAdapter(false);
    nm.setWifi(true, "home");
    c->setWizardWinodw(WindowIndex::BTSwitchRecommendView);
    advice->btnNext->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::APConnectionInstructionsView);
    EXPECT_EQ(connection->SSIDValue, "home");
    // The computer's Wi-Fi off: the name stays as it was, and the access-point page warns.
    nm.setWifi(false, "home");
    connection->SSIDValue = "earlier";
    connection->alertDelayMs = 50;
    const qsizetype before = alerts->alerts().size();
    c->setWizardWinodw(WindowIndex::BTSwitchRecommendView);
    advice->btnNext->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::APConnectionInstructionsView);
    EXPECT_EQ(connection->SSIDValue, "earlier");
    EXPECT_TRUE(qv::testing::waitUntil([&] { return alerts->alerts().size() == before + 1; }))
        << "the Wi-Fi-off warning";
    EXPECT_EQ(bluetoothSetUps, 1);
    c->setWizardWinodw(WindowIndex::BTSwitchRecommendView);
    advice->btnBack->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::SelectionMethodView);
}

// The Bluetooth advice's settings button starts the desktop's Bluetooth settings, the first of the
// known entries the desktop has.
TEST_F(PanelPages, TheBluetoothSettingsButtonStartsTheDesktopsSettings) {
    const QString started = QDir::homePath() + "/bluetooth-settings-started";
    QFile::remove(started);
    const QString applications = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/applications";
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile entry(applications + "/" + QVBTSwitchRecommendContorller::bluetoothSettingsEntries().back());
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Bluetooth\nExec=/usr/bin/touch %1\n")
                    .arg(started)
                    .toUtf8());
    entry.close();
    c->setWizardWinodw(WindowIndex::BTSwitchRecommendView);
    c->qvBTSwitchRecommendContorller()->btnBTSetting->click();
    EXPECT_TRUE(qv::testing::waitUntil([&] { return QFile::exists(started); }))
        << "the settings were not started";
    entry.remove();
}
