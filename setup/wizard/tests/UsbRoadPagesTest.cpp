// The pages of the USB road in process, offscreen: a Plover set up from the model list to the end,
// each page's texts, pictures and buttons by model, the waiting page's counter and Back, the connected
// page's offer after a USB connection and the completion page's endings by launch mode.

#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/WaitUntil.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ListViews.h"

#include <QApplication>
#include <QFile>
#include <QTableView>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

// Walks through the wizard's pages by clicking their buttons and reads back labels, picture names,
// visibility and the client's last request. A test calls start() to show the window in a launch
// mode, then either clicks its way on or jumps with setWizardWinodw. Daemon replies enter in two
// ways: answer() calls the controller's USB handler, while client->receive() takes a reply with
// the session id of the request it belongs to. Much of the work runs on timers, so results are
// awaited with waitUntil. Besides the fixture's objects the tests share a status file on disk,
// which is removed around each of them.
QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    // The application refers to these for as long as it lives, hence static storage.
    static int argc = 1;
    static char name[] = "qvwizard_road_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // Has to come before the constructor below, which loads the platform plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *a;
}

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// Reads the picture's name from a property on the label, so pictures are compared by name and not
// by pixels. A null label and a label without the property both give an empty string.
QString pictureOf(const QLabel* label) {
    return label ? label->property("pictureName").toString() : QString();
}

// Unlike a running wizard, the controller here shows nothing until start() is called, so a test
// can still change its mode, model and callbacks.
class UsbRoad : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // Tests check that the wizard writes this file; one left by an earlier run would make
        // those checks pass without a write.
        QFile::remove(wizardStatusPlistPath());
        auto owned = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        alerts = owned.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(owned));
        client = std::make_unique<QVCommunicationClient>(nullptr);
        c = std::make_unique<QVWizardWindowController>(client.get());
        // Ending the wizard sets a flag here instead of ending the test process.
        c->terminateApplication = [this] { ended = true; };
        // Nothing answers the closing request in these tests, so the wait for its answer is cut to
        // 10 ms.
        c->endAnswerTimeoutMs = 10;
    }
    // The controller is destroyed first: it still finds its client and a presenter, and it can no
    // longer write the status file once that is removed.
    void TearDown() override {
        c.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QFile::remove(wizardStatusPlistPath());
    }
    // Mode and model are set before the window is shown, because they decide the first page. With
    // Device_None in set-up mode the model list chooses its first row's model.
    void start(const char* mode, DeviceType type = DeviceType::Device_None) {
        c->gWizardArguments = mode;
        c->willConnectDevice = type;
        c->showWindow();
    }
    // The daemon's USB answer on the waiting page.
    void answer(qint64 code, QVariantMap extra = {}) {
        extra.insert("ERROR_CODE", code);
        // Inserting replaces a value already there, so the reply always reports the model the
        // wizard expects and does not take the different-scanner way.
        extra.insert("CurrentDevice", qint64(c->willConnectDevice));
        c->usbConnectAction(extra);
        QCoreApplication::processEvents();
    }
    // Empty as long as no request has been sent, because a missing key gives a null value.
    QString lastAction() const { return client->lastRequest().value("ACTION").toString(); }

    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
    bool ended = false;
};

// Follows one scanner through each page by clicks alone, so it also checks that every page leads
// to the next. Page changes are asserted, since clicks on a wrong page would only give misleading
// failures.
TEST_F(UsbRoad, APloverGoesFromTheModelListToTheEnd) {
    start("-setup");
    auto* first = c->qvDeviceSelectViewController();
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::DeviceSelectView);
    EXPECT_EQ(first->txtTitle->text(), text("IDS_TITLE_DEVICE_SELECT"));
    EXPECT_EQ(first->btnNext->text(), text("IDS_BTN_SETUP_BEGIN"));
    EXPECT_TRUE(first->btnBack->isHidden());
    // The list names the eleven models; none chosen is the first row's.
    ASSERT_EQ(first->tableDeviceList->model()->rowCount(), 11);
    EXPECT_EQ(first->tableDeviceList->model()->index(5, 0).data().toString(), "Plover");
    EXPECT_EQ(c->willConnectDevice, DeviceType::Device_HARRIER);
    first->selectRow(5);
    EXPECT_EQ(c->willConnectDevice, DeviceType::Device_PLOVER);
    first->btnNext->click();

    ASSERT_EQ(c->getWindowIndex(), WindowIndex::UsbConnectPCView);
    auto* cable = c->qvUSBConnectPCViewController();
    EXPECT_EQ(cable->txtTitle->text(), text("IDS_CONNECT_QUVINDRA_TO_THE_COMPUTER"));
    EXPECT_EQ(pictureOf(cable->imgCation), "img_howto_usb_Plover");
    EXPECT_TRUE(cable->usb2WifiViewURL->isHidden());
    EXPECT_FALSE(cable->usb2PloverWifiViewURL->isHidden()) << "the Plover's Wi-Fi tool";
    cable->btnNext->click();

    ASSERT_EQ(c->getWindowIndex(), WindowIndex::OpenQuvindraView);
    auto* open = c->qvOpenQuvindraViewController();
    EXPECT_EQ(open->txtTitle->text(), text("STEP_CONNECT"));
    EXPECT_EQ(open->txtSubTitle->text(), text("IDS_OPEN_FEED_COVER_INITIAL_SETTINGS"));
    EXPECT_TRUE(open->imgCation->isHidden());
    EXPECT_FALSE(open->imgploverAnime->isHidden());
    // The timer's pointer tells whether the animation runs: it is set while the page shows and
    // null once Next has left it.
    EXPECT_NE(open->timmerAnime, nullptr);
    open->btnNext->click();

    // The waiting page counts while the USB request goes out on the next turn.
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    EXPECT_EQ(open->timmerAnime, nullptr);
    auto* waiting = c->qvConnectWaittingController();
    EXPECT_EQ(waiting->txtTitle->text(), text("IDS_TITLE_USB_CABLE_CONNECTING"));
    // The count begins at 1, not 0, so the text is complete as soon as the page shows.
    EXPECT_EQ(waiting->txtCount->text(), QStringLiteral("1 / 60 ") + text("IDS_TITLE_SECOND"));
    EXPECT_FALSE(waiting->btnBack->isHidden());
    ASSERT_TRUE(qv::testing::waitUntil([&] { return lastAction() == "ACTION_DEVICE_WIFI_CONNECT"; }));
    EXPECT_EQ(client->lastRequest().value("ConnectionType").toLongLong(), 3);
    // 50 is the Plover's number, the model taken from the list's row 5.
    EXPECT_EQ(client->lastRequest().value("DeviceType").toLongLong(), 50);

    // The daemon's first success asks again; the second one connects.
    answer(0, {{"State", 0}, {"DeviceSerialNo", "PLV-1"}});
    answer(
        0,
        {{"State", 1}, {"DeviceSerialNo", "PLV-1"}, {"WifiDisableMode", 0}, {"QuvindraConnectionMethod", 2}});
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::ConnectSuccessedView);
    auto* connected = c->qvConnectSuccessedController();
    EXPECT_EQ(connected->txtTitle->text(), text("IDS_TITLE_WIFI_CONNECT_SUCCESS"));
    // Wi-Fi is not off on this scanner and the connection method is 2, which gives the Plover
    // NewFirm. The page then offers Next and neither End nor the Wi-Fi button.
    EXPECT_EQ(connected->brackenUsbConnectStatus, UsbConnectFinishedStatus::UsbFinishedStatus_NewFirm);
    EXPECT_EQ(pictureOf(connected->imgViewConnected), "img_connect_usb_Plover");
    EXPECT_FALSE(connected->btnNext->isHidden());
    EXPECT_TRUE(connected->btnEnd->isHidden());
    EXPECT_TRUE(connected->btnWifiConnect->isHidden());
    EXPECT_FALSE(connected->txtDazuIconInfo->isHidden());
    // The wizard has brought a scanner to the connected state.
    EXPECT_TRUE(readWizardLaunchedStatusPlist());
    EXPECT_EQ(c->connectedDeviceInfo.IsSkipFirmUpdate, 2);
    connected->btnNext->click();

    // Without a tutorial, cloud or import the completion page follows, and tells the daemon.
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::ConnectCompleteView);
    auto* done = c->qvConnectCompleteController();
    EXPECT_EQ(done->txtTitle->text(), text("IDS_TITLE_COMPLETE_USE"));
    EXPECT_EQ(pictureOf(done->imgScanner), "img_lets_try_Plover_mac");
    EXPECT_FALSE(done->btnEnd->isHidden());
    EXPECT_TRUE(done->btnUse->isHidden());
    EXPECT_FALSE(done->txtSelectIcon->isHidden());
    EXPECT_TRUE(alerts->alerts().isEmpty());
    done->btnEnd->click();
    // The window goes at once, but the wizard ends only after telling the daemon, so the end is
    // awaited separately.
    EXPECT_TRUE(c->window()->isHidden());
    ASSERT_TRUE(qv::testing::waitUntil([&] { return ended; }, 10000));
    EXPECT_EQ(lastAction(), "ACTION_DAZU_WIZARD_STATE");
    // The closing request comes last of all, so its values can be read after the end.
    EXPECT_EQ(client->lastRequest().value("WindowState").toLongLong(), 0);
    EXPECT_EQ(client->lastRequest().value("SetupType").toLongLong(), 0);
}

// Each row of the model list shows its model's closed and opened pictures whole, inside the row
// beside the name; a model without a picture (the Osprey's closed one) shows none.
TEST_F(UsbRoad, TheModelListShowsEachModelsPicturesInsideItsRow) {
    start("-setup");
    auto* first = c->qvDeviceSelectViewController();
    QTableView* list = first->tableDeviceList;
    // Lets the view build and lay out its rows before they are looked up.
    QCoreApplication::processEvents();
    const QList<DeviceType>& models = QVDeviceSelectViewController::arrDeviceData();
    for (int row = 0; row < int(models.size()); ++row) {
        // Scrolls the row into view and gives the view a turn to place its widget; the geometry
        // read below would otherwise be out of date.
        list->scrollTo(list->model()->index(row, 0));
        QCoreApplication::processEvents();
        auto* cell = qobject_cast<QVDeviceListCellView*>(list->indexWidget(list->model()->index(row, 0)));
        ASSERT_NE(cell, nullptr) << row;
        const std::string model = getDeviceName(models.at(row)).toStdString();
        EXPECT_EQ(cell->txtName->text().toStdString(), model);
        // The widget must fill its row in height, or the containment check below would not speak
        // for the row itself.
        EXPECT_EQ(cell->height(), list->rowHeight(row)) << model;
        // Pairs each label with the picture name it should show, so that the closed and the opened
        // picture pass through the same checks.
        for (const auto& [label, name] : {std::pair{cell->imgClose, getDeviceIcon(models.at(row))},
                                          std::pair{cell->imgOPen, getDeviceOpen(models.at(row))}}) {
            EXPECT_EQ(pictureOf(label), name) << model;
            // Has to hold both ways: a name whose image cannot be loaded fails, and so does an
            // image where the model has no name for one.
            EXPECT_EQ(label->pixmap().isNull(), name.isEmpty()) << model << " " << name.toStdString();
            EXPECT_TRUE(cell->rect().contains(label->geometry()))
                << model << " " << name.toStdString() << ": the picture lies outside its row";
            EXPECT_EQ(label->size(), QVDeviceListCellView::kPictureSize) << model;
            EXPECT_FALSE(label->geometry().intersects(cell->txtName->geometry())) << model;
        }
    }
    // Makes sure the table still has a model without a closed picture; otherwise the empty case
    // above would no longer be tested.
    EXPECT_TRUE(getDeviceIcon(DeviceType::Device_Osprey).isEmpty());
}

// The startup-mode page sends the mode of the radio that is on, for the connected scanner, once the
// connected page shows.
TEST_F(UsbRoad, TheStartupModePageSendsTheChosenModeOnNext) {
    start("-setup");
    // The page sends its request for the connected scanner, so the record gets a model and a
    // serial number without a real connection.
    c->connectedDeviceInfo.DeviceType = qint64(DeviceType::Device_PLOVER);
    c->connectedDeviceInfo.DeviceSerialNo = "NODEV000001";
    struct Case {
        const char* clicks; // f: the fast radio, n: the normal radio
        qint64 mode;
    };
    // The first row takes the page as it first shows (normal on); later showings keep the last choice.
    for (const Case& k : {Case{"", 0}, Case{"fn", 0}, Case{"nf", 1}, Case{"", 1}, Case{"n", 0}}) {
        c->setWizardWinodw(WindowIndex::SelectStartupModeView);
        // page() gives the general page type; the cast is unchecked and is right only for this
        // index.
        auto* page = static_cast<QVSelectStartupModeController*>(c->page(WindowIndex::SelectStartupModeView));
        ASSERT_EQ(c->getWindowIndex(), WindowIndex::SelectStartupModeView);
        EXPECT_EQ(page->txtTitle->text(), text("IDS_TITLE_STARTUPMODE"));
        EXPECT_TRUE(page->btnCancel->isHidden());
        EXPECT_TRUE(page->btnBack->isHidden());
        // Goes through the string one letter at a time, so "fn" clicks fast and then normal and
        // ends with normal on.
        for (const char* click = k.clicks; *click; ++click)
            (*click == 'f' ? page->btnRadioFast : page->btnRadioNormal)->click();
        // Two booleans that differ mean that exactly one radio is on, whatever was clicked.
        EXPECT_NE(page->btnRadioFast->isChecked(), page->btnRadioNormal->isChecked()) << k.clicks;
        page->btnNext->click();
        EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectSuccessedView) << k.clicks;
        const QVariantMap sent = client->lastRequest();
        EXPECT_EQ(sent.value("ACTION"), "ACTION_DEVICE_SELECT_STARTUP_MODE") << k.clicks;
        EXPECT_EQ(sent.value("StartupMode"), k.mode) << k.clicks;
        EXPECT_EQ(sent.value("DeviceType"), qint64(DeviceType::Device_PLOVER)) << k.clicks;
        EXPECT_EQ(sent.value("DeviceSerialNo"), "NODEV000001") << k.clicks;
    }
}

// The USB cable page cancels the daemon's Wi-Fi connection at each showing; Next shows the waiting
// page in its USB mode and the USB connection starts after that.
TEST_F(UsbRoad, TheUsbCablePageCancelsWifiAndConnectsOverUsbOnNext) {
    start("-setup");
    QStringList sessions;
    for (int showing = 0; showing < 2; ++showing) {
        c->setWizardWinodw(WindowIndex::UsbConnectView);
        const QVariantMap sent = client->lastRequest();
        EXPECT_EQ(sent.value("ACTION"), "ACTION_DEVICE_WIFI_CANCEL");
        // 1 is not the USB mode, which is 3, so a USB connection is not what this cancel lets go.
        EXPECT_EQ(sent.value("ConnectionType"), qint64(1));
        // Each request has a session id of its own, so two different ids show that the second
        // showing sent a new cancel and the test is not reading the first one again.
        sessions << sent.value("SESSIONID").toString();
    }
    EXPECT_NE(sessions.at(0), sessions.at(1)) << "one cancel for each showing";
    auto* page = c->page(WindowIndex::UsbConnectView);
    EXPECT_EQ(page->txtTitle->text(), text("IDS_TITLE_USB_CABLE_CONNECT"));
    c->willConnectDevice = DeviceType::Device_PLOVER;
    page->btnNext->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    EXPECT_EQ(c->qvConnectWaittingController()->wattingConnectType, WattingMode::WattingMode_USB);
    // Right after the click the cancel is still the last request, which shows that the connection
    // was put off and not sent from within the click.
    EXPECT_EQ(client->lastRequest().value("ACTION"), "ACTION_DEVICE_WIFI_CANCEL") << "not connected yet";
    EXPECT_TRUE(qv::testing::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return client->lastRequest().value("ACTION") == "ACTION_DEVICE_WIFI_CONNECT";
        },
        5000))
        << client->lastRequest().value("ACTION").toString().toStdString();
    // The request's number comes from the connection mode itself, so the two have to stay equal.
    EXPECT_EQ(client->lastRequest().value("ConnectionType"), qint64(ConnectMode::UsbConnectMode));
}

// Checks where Next leads for each row of the list, and that the choice is fixed once the list has
// been left.
TEST_F(UsbRoad, NextOnTheModelListLeadsEachModelItsWay) {
    struct Case {
        int row;
        WindowIndex page;
        bool windowHidden;
    } cases[] = {
        {3, WindowIndex::UsbConnectPCView, false},    // Falcon
        {4, WindowIndex::UsbConnectPCView, false},    // Kestrel
        {1, WindowIndex::UsbConnectPCView, false},    // Merlin
        {0, WindowIndex::SelectionMethodView, false}, // Harrier
        {6, WindowIndex::DeviceSelectView, false},    // Raven: no older scanners' set-up here
    };
    for (const Case& k : cases) {
        // Leaving the list fixes the model, so every row needs a new controller with the choice
        // still open. The client is shared by them.
        c = std::make_unique<QVWizardWindowController>(client.get());
        start("-setup");
        c->qvDeviceSelectViewController()->selectRow(k.row);
        c->qvDeviceSelectViewController()->btnNext->click();
        EXPECT_EQ(c->getWindowIndex(), k.page) << k.row;
        EXPECT_EQ(c->window()->isHidden(), k.windowHidden) << k.row;
        // The Raven's row stays on the list, where a change of row still counts, so the check
        // below does not apply.
        if (k.page == WindowIndex::DeviceSelectView) continue;
        // A late change of the list no longer changes the model.
        const DeviceType chosen = c->willConnectDevice;
        // Row 9 is none of the rows in the table, so a change that got through would show as a
        // different model.
        c->qvDeviceSelectViewController()->selectRow(9);
        EXPECT_EQ(c->willConnectDevice, chosen) << k.row;
    }
    // Shown again, the list selects the model's row: a Finchi is the Finch row.
    c->willConnectDevice = DeviceType::Device_Finchi;
    c->setWizardWinodw(WindowIndex::DeviceSelectView);
    // Showing the list writes the selected row's model back, which turns the Finchi into a Finch
    // without a click.
    EXPECT_EQ(c->willConnectDevice, DeviceType::Device_Finch);
}

// The first part shows the page for each model and checks its contents; the second sends a
// touch-panel model's answers and follows the page they lead to.
TEST_F(UsbRoad, TheOpenTheScannerPageShowsAndLeadsByModel) {
    struct Case {
        DeviceType type;
        const char* picture;
        const char* body;
        bool subtitle;
        bool help;
    } cases[] = {
        {DeviceType::Device_CONDOR, "img_howto_connect_Condor", "IDS_TXT_OPEN_PAPER_COVER_PLATEN_QUVINDRA",
         true, true},
        {DeviceType::Device_KESTREL, "img_howto_connect_Kestrel", "IDS_OPEN_FEED_COVER_TURNON_POWER_KESTREL",
         false, false},
        {DeviceType::Device_HARRIER, "Img_howto_connect", "IDS_BLUE_OPEN_QUVINDRA_CONTENT", true, true},
        {DeviceType::Device_MERLIN, "Img_howto_connect_Merlin", "IDS_OPEN_FEED_COVER_TURNON_POWER_KESTREL",
         true, false},
        {DeviceType::Device_RAVEN, "img_howto_connect", "IDS_TXT_OPEN_PAPER_COVER_PLATEN_QUVINDRA", true,
         true},
    };
    // Set before the window is shown, because the region takes part in choosing the pictures. It
    // is removed again at the end of the test.
    qputenv("LC_ALL", "ja_JP.UTF-8"); // no black-variant region
    start("-setup");
    for (const Case& k : cases) {
        // The model comes first: the page takes its picture, texts and help link from it while it
        // is being shown.
        c->willConnectDevice = k.type;
        c->setWizardWinodw(WindowIndex::OpenQuvindraView);
        auto* open = c->qvOpenQuvindraViewController();
        EXPECT_EQ(pictureOf(open->imgCation), k.picture) << qint64(k.type);
        EXPECT_EQ(open->txtContent->text(), text(k.body)) << qint64(k.type);
        EXPECT_EQ(open->txtSubTitle->isHidden(), !k.subtitle) << qint64(k.type);
        EXPECT_EQ(open->txtHelpURL->isHidden(), !k.help) << qint64(k.type);
        EXPECT_TRUE(open->imgploverAnime->isHidden());
        // Only the Harrier on USB polls the daemon, and only once at a time.
        EXPECT_EQ(open->timerRepeat != nullptr, k.type == DeviceType::Device_HARRIER) << qint64(k.type);
        if (k.type == DeviceType::Device_HARRIER) {
            // Showing the page a second time must keep this very timer; a second one would poll
            // the daemon twice.
            QTimer* poll = open->timerRepeat;
            c->setWizardWinodw(WindowIndex::OpenQuvindraView);
            EXPECT_EQ(open->timerRepeat, poll);
            EXPECT_EQ(lastAction(), "ACTION_DEVICE_IS_CONNECT");
            // Another model's scanner on USB changes nothing; the Harrier's leads to the waiting page.
            client->receive(
                QVariantMap{{"SESSIONID", client->lastSessionID()}, {"BConnect", 0}, {"DeviceType", 50}});
            QCoreApplication::processEvents();
            EXPECT_EQ(c->getWindowIndex(), WindowIndex::OpenQuvindraView);
            client->receive(
                QVariantMap{{"SESSIONID", client->lastSessionID()}, {"BConnect", 0}, {"DeviceType", 51}});
            EXPECT_TRUE(qv::testing::waitUntil(
                [&] { return c->getWindowIndex() == WindowIndex::ConnectWattingView; }));
            // The poll stops when the scanner is found; if it went on, a later answer could change
            // the page again.
            EXPECT_EQ(open->timerRepeat, nullptr);
            EXPECT_EQ(open->bConnect, 0);
            // The Harrier found on USB cannot go back from the waiting page.
            EXPECT_TRUE(c->qvConnectWaittingController()->btnBack->isHidden());
        }
    }
    // A touch-panel model asks for its panel's state with the buttons off, and goes by the answer.
    c->willConnectDevice = DeviceType::Device_FALCON;
    // 17 is the Falcon. Next does not lead it straight to the waiting page but first asks for the
    // panel's state.
    c->setWizardWinodw(WindowIndex::OpenQuvindraView);
    auto* open = c->qvOpenQuvindraViewController();
    // The panel's state chooses the page: 4 goes to the completed panel page, 2 to the panel's
    // setting page and 0 straight to the waiting page.
    for (const auto& [lcd, page] :
         {std::pair{4, WindowIndex::SettingPanelCompleteView},
          std::pair{2, WindowIndex::SettingTouchPanelView}, std::pair{0, WindowIndex::ConnectWattingView}}) {
        // The round before has left for another page, so the page is shown again for each state.
        c->setWizardWinodw(WindowIndex::OpenQuvindraView);
        open->btnNext->click();
        QCoreApplication::processEvents();
        // The button stays off until the answer comes, so a second click cannot send a second
        // request.
        EXPECT_FALSE(open->btnNext->isEnabled());
        EXPECT_EQ(lastAction(), "ACTION_DEVICE_LCD_TYPE");
        EXPECT_EQ(client->lastRequest().value("DeviceType").toLongLong(), 17);
        client->receive(QVariantMap{{"SESSIONID", client->lastSessionID()}, {"LCDStatus", lcd}});
        EXPECT_TRUE(qv::testing::waitUntil([&] { return c->getWindowIndex() == page; })) << lcd;
        // The same page is used in the next round, so its button has to be on again after leaving.
        EXPECT_TRUE(open->btnNext->isEnabled());
    }
    // Takes the variable out of the environment for the tests that run later in this process; it
    // does not bring back an earlier value.
    qunsetenv("LC_ALL");
}

// Steps through one full round by calling the timer's function, so the order does not depend on
// real time.
TEST_F(UsbRoad, ThePloverAnimationStepsThroughItsPicturesAndCaptions) {
    start("-setup", DeviceType::Device_PLOVER);
    c->setWizardWinodw(WindowIndex::OpenQuvindraView);
    auto* open = c->qvOpenQuvindraViewController();
    // A round has nine ticks: pictures 01 and 02 for one tick each, 03 and 04 for three each and
    // 00 for one; the tenth is 01 again. bold is the number of the caption in bold, counted from
    // 1, and the extra text goes with picture 03 only.
    const struct {
        const char* picture;
        int bold;
        bool extension;
    } steps[] = {{"img_howto_connect_01", 1, false}, {"img_howto_connect_02", 1, false},
                 {"img_howto_connect_03", 2, true},  {"img_howto_connect_03", 2, true},
                 {"img_howto_connect_03", 2, true},  {"img_howto_connect_04", 3, false},
                 {"img_howto_connect_04", 3, false}, {"img_howto_connect_04", 3, false},
                 {"img_howto_connect_00", 1, false}, {"img_howto_connect_01", 1, false}};
    for (const auto& s : steps) {
        open->timerAnimeChangeAction();
        EXPECT_EQ(pictureOf(open->imgploverAnime), s.picture);
        QLabel* captions[] = {open->txtploverAnime1, open->txtploverAnime2, open->txtploverAnime3};
        // Checks all three captions, because moving the bold also means taking it off the one
        // before.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(captions[i]->property("bold").toBool(), i + 1 == s.bold) << s.picture;
        EXPECT_EQ(open->txtploverExtension->text().isEmpty(), !s.extension) << s.picture;
    }
    // Back resets the animation to its start and leads to the cable page.
    open->btnBack->click();
    // The count is back at its start and picture 00 shows, so the next visit begins a new round
    // and not the middle of this one.
    EXPECT_EQ(open->timerCount, 1);
    EXPECT_EQ(pictureOf(open->imgploverAnime), "img_howto_connect_00");
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::UsbConnectPCView);
}

// Covers the two ways out of the waiting page: Back, which returns once the daemon has answered,
// and Cancel, which asks the user first.
TEST_F(UsbRoad, TheWaitingPageHintsEveryTenSecondsAndBackLetsTheConnectionGo) {
    start("-setup", DeviceType::Device_PLOVER);
    c->setWizardWinodw(WindowIndex::OpenQuvindraView);
    c->qvOpenQuvindraViewController()->btnNext->click();
    auto* waiting = c->qvConnectWaittingController();
    ASSERT_TRUE(waiting->isCounting());
    // The hint changes at 11, 21, 31, 41 and 51 seconds.
    EXPECT_EQ(QVConnectWaittingController::countText(7),
              QStringLiteral("7 / 60 ") + text("IDS_TITLE_SECOND"));
    // Back withdraws the request that has not gone out and asks the daemon to let go; its answer
    // leads back to the open-the-scanner page.
    waiting->btnBack->click();
    // -1 means that no connection is pending; without this the request would still go out after
    // the user had gone back.
    EXPECT_EQ(c->pendingConnectDelayMs(ConnectMode::UsbConnectMode), -1);
    EXPECT_EQ(lastAction(), "ACTION_DEVICE_WIFI_CANCEL");
    // The page does not change before the daemon's answer, so the button is off meanwhile and a
    // second Back cannot be sent.
    EXPECT_FALSE(waiting->btnBack->isEnabled());
    client->receive(QVariantMap{{"SESSIONID", client->lastSessionID()}, {"ERROR_CODE", 0}});
    ASSERT_TRUE(qv::testing::waitUntil([&] { return c->getWindowIndex() == WindowIndex::OpenQuvindraView; }));
    // The page object is used again for the next connection, so its button has to be back on and
    // its count stopped.
    EXPECT_TRUE(waiting->btnBack->isEnabled());
    EXPECT_FALSE(waiting->isCounting());

    // With a scanner known, Cancel asks whether to stop the Wi-Fi setting; Stop lets the connection
    // go and goes on to the closing steps.
    c->qvOpenQuvindraViewController()->btnNext->click();
    // A serial number in the record is what makes a scanner known here.
    c->connectedDeviceInfo.DeviceSerialNo = "PLV-2";
    waiting->btnCancel->click();
    ASSERT_EQ(alerts->alerts().size(), 1);
    EXPECT_EQ(alerts->alerts().last().message, text("IDS_TITLE_DLG_CANCEL_WIFI_SETTING"));
    // No answer was set for the alert, so the recording presenter's default choice is the one that
    // stops the setting.
    EXPECT_TRUE(
        qv::testing::waitUntil([&] { return c->getWindowIndex() == WindowIndex::ConnectCompleteView; }));
}

// Checks the choice of the offer and of the pictures on plain values first, then shows the page
// once as the daemon starts it.
TEST_F(UsbRoad, TheConnectedPageOffersByFirmwareAndConnectionMethod) {
    // In the first two rows only the Wi-Fi setting differs, and switched off it decides the offer.
    // Model 17 with method 0 gets the access point at 0T99 and NewFirm at 0U00. Model 19 with the
    // same firmware gets Wi-Fi Direct for method 1 and NewFirm for method 0. The rows of model 16,
    // with method 2 or -1 and no firmware, give WifiOff.
    struct Case {
        qint64 type;
        const char* firm;
        qint64 method;
        qint64 wifiOff;
        UsbConnectFinishedStatus status;
    } cases[] = {
        {50, "0A00", 1, 1, UsbConnectFinishedStatus::UsbFinishedStatus_WifiOff},
        {50, "0A00", 1, 0, UsbConnectFinishedStatus::UsbFinishedStatus_NewFirm},
        {19, "0A00", 1, 0, UsbConnectFinishedStatus::UsbFinishedStatus_WifiDirect},
        {17, "0U00", 0, 0, UsbConnectFinishedStatus::UsbFinishedStatus_NewFirm},
        {17, "0T99", 0, 0, UsbConnectFinishedStatus::UsbFinishedStatus_WifiAccessPoint},
        {19, "0A00", 0, 0, UsbConnectFinishedStatus::UsbFinishedStatus_NewFirm},
        {16, "", 2, 0, UsbConnectFinishedStatus::UsbFinishedStatus_WifiOff},
        {16, "", -1, 0, UsbConnectFinishedStatus::UsbFinishedStatus_WifiOff},
        {51, "", 0, 0, UsbConnectFinishedStatus::UsbFinishedStatus_NewFirm},
    };
    // usbStatusOf works from a device record alone, so neither a page nor a connection is needed.
    for (const Case& k : cases) {
        QVDevice d;
        d.DeviceType = k.type;
        d.FirmVersion = k.firm;
        d.QuvindraConnectionMethod = k.method;
        d.WifiDisableMode = k.wifiOff;
        EXPECT_EQ(QVConnectSuccessedController::usbStatusOf(d), k.status) << k.type << " " << k.firm;
    }
    using S = ConnectFinishedStatus;
    EXPECT_EQ(QVConnectSuccessedController::connectedPicture(S::ConnectFinished_WIFI_Direct,
                                                             DeviceType::Device_PLOVER, false),
              "img_success_acpoint_Plover");
    // The last argument asks for the black variant. Its name follows no common pattern: the
    // Kestrel's gets the ending _b, the Merlin's is a different name altogether.
    EXPECT_EQ(QVConnectSuccessedController::connectedPicture(S::ConnectFinished_USB,
                                                             DeviceType::Device_KESTREL, true),
              "img_success_usb_Kestrel_b");
    EXPECT_EQ(QVConnectSuccessedController::connectedPicture(S::ConnectFinished_USB,
                                                             DeviceType::Device_MERLIN, true),
              "Img_MerlinBK_ConnectionCompleted");

    // Started by the daemon for a USB scanner: End alone, the note that the wizard closes, and the
    // end five seconds later.
    start("-DeviceType", DeviceType::Device_CONDOR);
    c->setWizardWinodw(WindowIndex::ConnectSuccessedView);
    auto* connected = c->qvConnectSuccessedController();
    EXPECT_FALSE(connected->btnEnd->isHidden());
    EXPECT_TRUE(connected->btnNext->isHidden());
    EXPECT_FALSE(connected->txtAppAutoClose->isHidden());
    EXPECT_TRUE(connected->txtDazuIconInfo->isHidden());
    // The limit of 15 seconds leaves room for the five seconds and a slow machine.
    EXPECT_TRUE(qv::testing::waitUntil([&] { return ended; }, 15000));
}

// In some modes the completion page stays for the user, in others it closes the wizard without a
// click. The mode alone does not decide: -DeviceType closes for a Plover but stays for a Raven.
TEST_F(UsbRoad, TheCompletionPageEndsByLaunchMode) {
    struct Case {
        const char* mode;
        DeviceType type;
        bool stays;
    } cases[] = {
        {"-account", DeviceType::Device_PLOVER, false},  {"-DeviceType", DeviceType::Device_PLOVER, false},
        {"-DeviceType", DeviceType::Device_RAVEN, true}, {"-plist", DeviceType::Device_None, false},
        {"-setup", DeviceType::Device_HARRIER, true},    {"-add", DeviceType::Device_FALCON, true},
    };
    for (const Case& k : cases) {
        // The flag belongs to the fixture, so the row before must not leave it set.
        ended = false;
        c = std::make_unique<QVWizardWindowController>(client.get());
        // The callbacks belong to the controller that was just replaced, so a new one needs them
        // again; without this one it would end by its own means.
        c->terminateApplication = [this] { ended = true; };
        c->endAnswerTimeoutMs = 10;
        start(k.mode, k.type);
        c->setWizardWinodw(WindowIndex::ConnectCompleteView);
        // The file is written in every mode, also when the window closes at once.
        EXPECT_TRUE(readWizardLaunchedStatusPlist()) << k.mode;
        EXPECT_EQ(c->window()->isHidden(), !k.stays) << k.mode << " " << qint64(k.type);
        if (!k.stays) EXPECT_TRUE(qv::testing::waitUntil([&] { return ended; }, 10000)) << k.mode;
        // Each row has to show its own write, so the file goes before the next one.
        QFile::remove(wizardStatusPlistPath());
    }
    // The Harrier's page: End alone, its own action text and picture.
    auto* done = c->qvConnectCompleteController();
    c->willConnectDevice = DeviceType::Device_HARRIER;
    c->setWizardWinodw(WindowIndex::ConnectCompleteView);
    EXPECT_EQ(pictureOf(done->imgScanner), "Img_lets_try_Harrierwh");
    EXPECT_EQ(done->txtAction->text(), text("IDS_TITLE_LET_US_USE_ACTION_TAMARACK"));
    // A scan started on the scanner ends the page without a click.
    c->handleDeviceNotice({{"ACTION", "ACTION_DEVICE_SCAN"}});
    EXPECT_TRUE(c->window()->isHidden());
    EXPECT_TRUE(qv::testing::waitUntil([&] { return ended; }, 10000));
}

// The Harrier's and the Merlin's completion page offers the tutorial video in Japan in Japanese
// (a Harrier only when it is no receipt edition), whose link opens its page for the model, and shows
// the profile-synchronisation message when the connection made the default profiles.
TEST_F(UsbRoad, TheCompletionPageOffersTheVideoAndTellsOfTheProfiles) {
    std::vector<QString> opened;
    // Links are collected here instead of being opened. The function refers to the local list, so
    // it has to be taken out again before the test returns.
    qv::profiles::QVHelp::setEnvironment({{}, [&](const QString& url) { opened.push_back(url); }});
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    struct Case {
        DeviceType type;
        // With 1 the Harrier loses its video, while the Merlin in the last row keeps it.
        qint64 aeDevice;
        bool offered;
    };
    for (const Case& k :
         {Case{DeviceType::Device_HARRIER, 0, true}, Case{DeviceType::Device_HARRIER, 1, false},
          Case{DeviceType::Device_MERLIN, 1, true}}) {
        c = std::make_unique<QVWizardWindowController>(client.get());
        c->terminateApplication = [this] { ended = true; };
        start("-setup", k.type);
        // The record is filled before the page is shown, since the page reads it then. The last
        // two values together bring the profile message.
        c->connectedDeviceInfo.AEDevice = k.aeDevice;
        c->connectedDeviceInfo.CreateDefaultProfile = 1;
        c->connectedDeviceInfo.IsSync = 1;
        c->setWizardWinodw(WindowIndex::ConnectCompleteView);
        auto* done = c->qvConnectCompleteController();
        // isVisible() is true only when the window shows as well, so this also needs the page to
        // stay open.
        EXPECT_EQ(done->txtWatchVideo->isVisible(), k.offered) << qint64(k.type) << " " << k.aeDevice;
        if (k.offered) {
            // Removes the links of earlier rows, so that exactly one is expected below.
            opened.clear();
            done->watchVideoAction();
            const QString code = getVedioTutorialDeviceName(k.type);
            EXPECT_EQ(opened,
                      std::vector<QString>{
                          "https://www.quelt.example/quvindra/r/video/video_jp.html?v=200&d=" + code});
        }
        // The message comes a moment later.
        const qsizetype before = alerts->alerts().size();
        EXPECT_TRUE(qv::testing::waitUntil([&] { return alerts->alerts().size() > before; }, 5000));
        ASSERT_GT(alerts->alerts().size(), before);
        EXPECT_EQ(alerts->alerts().back().message, text("IDS_MSG_PROFILE_SYNC_TXT"));
    }
    QLocale::setDefault(QLocale::c());
    // Removes the function that refers to this test's list; a later test that opened a link would
    // otherwise write to a list that is gone.
    qv::profiles::QVHelp::setEnvironment({});
}

// Goes through the whole failure road: waiting, three checks, the final page, Retry, a new failure
// and the restart question.
TEST_F(UsbRoad, AFailedConnectionWalksTheCableChecksAndRetriesFromTheFinalPage) {
    start("-setup", DeviceType::Device_KESTREL);
    c->setWizardWinodw(WindowIndex::OpenQuvindraView);
    c->qvOpenQuvindraViewController()->btnNext->click();
    auto* waiting = c->qvConnectWaittingController();
    // The waiting time is used up: the next failure shows the checks, from the first step.
    waiting->stopTextChangeAction();
    answer(1);
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::UsbConfirmView);
    auto* checks = c->qvUSBConfirmViewController();
    EXPECT_EQ(checks->txtTitle->text(), text("IDS_TITLE_USB_CABLE_CONNECTING"));
    EXPECT_EQ(checks->stepNumber, QVUSBConfirmViewController::Step::Step1);
    EXPECT_TRUE(checks->btnBack->isHidden());
    // isVisibleTo() asks whether the label would show if the page did, so the answer does not
    // depend on the window.
    EXPECT_TRUE(checks->txtStep[0]->isVisibleTo(checks->view()));
    EXPECT_EQ(pictureOf(checks->imgStep[0]), "sepbystep_1");
    checks->btnBackAction(); // nothing before the first step
    EXPECT_EQ(checks->stepNumber, QVUSBConfirmViewController::Step::Step1);
    checks->btnNext->click();
    EXPECT_EQ(checks->stepNumber, QVUSBConfirmViewController::Step::Step2);
    EXPECT_FALSE(checks->btnBack->isHidden());
    // The steps share one page, so the label of the step before has to be hidden when the next one
    // shows.
    EXPECT_FALSE(checks->txtStep[0]->isVisibleTo(checks->view()));
    EXPECT_TRUE(checks->txtStep[1]->isVisibleTo(checks->view()));
    checks->btnBack->click();
    EXPECT_EQ(checks->stepNumber, QVUSBConfirmViewController::Step::Step1);
    checks->btnNext->click();
    checks->btnNext->click();
    EXPECT_EQ(checks->stepNumber, QVUSBConfirmViewController::Step::Step3);
    checks->btnNext->click();
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::UsbConfirmFinalErrorView);
    // Leaving for the final page does not reset the step, so it is the next failure that has to
    // bring back Step1.
    EXPECT_EQ(checks->stepNumber, QVUSBConfirmViewController::Step::Step3);

    // Retry connects again; a second failure shows the final page again, not the checks.
    auto* final = c->qvUSBConfirmFinalErrorViewController();
    EXPECT_EQ(final->txtTitle->text(), text("IDS_FRIMUPDATE_ERROR_TITLE"));
    // Two rounds, because the mark has to work again: each Retry sets it, and each failure uses it
    // to show the final page and then clears it. With a mark that stayed set, a later new
    // connection would skip the checks.
    for (int round = 0; round < 2; ++round) {
        final->btnRetry->click();
        EXPECT_TRUE(final->isFinalViewRetried);
        ASSERT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
        EXPECT_TRUE(qv::testing::waitUntil([&] { return lastAction() == "ACTION_DEVICE_WIFI_CONNECT"; }));
        waiting->stopTextChangeAction();
        answer(8);
        EXPECT_EQ(c->getWindowIndex(), WindowIndex::UsbConfirmFinalErrorView) << round;
        EXPECT_FALSE(final->isFinalViewRetried);
    }
    // A new failed connection starts the checks from the first step again.
    c->setWizardWinodw(WindowIndex::OpenQuvindraView);
    c->qvOpenQuvindraViewController()->btnNext->click();
    waiting->stopTextChangeAction();
    // The mark is clear by now, so this failure takes the ordinary way to the checks.
    answer(18);
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::UsbConfirmView);
    EXPECT_EQ(checks->stepNumber, QVUSBConfirmViewController::Step::Step1);
    EXPECT_TRUE(checks->txtStep[0]->isVisibleTo(checks->view()));

    // Restart asks first; only Yes asks the system.
    int restarts = 0;
    // Counts the calls instead of restarting the computer. The comma expression adds one and
    // returns true, which reports success.
    final->restartComputer = [&] { return ++restarts, true; };
    c->setWizardWinodw(WindowIndex::UsbConfirmFinalErrorView);
    // 1 picks the question's second button, which refuses; 0 further down picks Yes.
    alerts->setAnswer(1);
    final->btnRestart->click();
    // The question may come after the click, so it is awaited. Being the first alert in the whole
    // test, it also shows that the failures above gave none.
    EXPECT_TRUE(qv::testing::waitUntil([&] { return alerts->alerts().size() == 1; }));
    EXPECT_EQ(alerts->alerts().last().message, text("IDS_MESSAGE_RESTART_THE_COMPUTER"));
    alerts->setAnswer(0);
    final->btnRestart->click();
    // Two clicks were made but a single restart is expected, the one after Yes.
    EXPECT_TRUE(qv::testing::waitUntil([&] { return restarts == 1; }));
}

// The region must be US and the first language English. An English entry further back does not
// count, as {"es-US", "en"} shows, and an empty region or an empty list gives false.
TEST(FinalUsbError, CallsSupportOnlyInTheUnitedStatesInEnglish) {
    EXPECT_TRUE(QVUSBConfirmFinalErrorViewController::isUSAAndEnglish("US", {"en-US", "ja"}));
    EXPECT_FALSE(QVUSBConfirmFinalErrorViewController::isUSAAndEnglish("US", {"es-US", "en"}));
    EXPECT_FALSE(QVUSBConfirmFinalErrorViewController::isUSAAndEnglish("GB", {"en-GB"}));
    EXPECT_FALSE(QVUSBConfirmFinalErrorViewController::isUSAAndEnglish("", {"en-US"}));
    EXPECT_FALSE(QVUSBConfirmFinalErrorViewController::isUSAAndEnglish("US", {}));
}

// The Harrier has one page more than the other models, between the list and the cable page, and
// Back has to pass through it too.
TEST_F(UsbRoad, TheHarrierChoosesUsbOnTheConnectionMethodPage) {
    start("-setup");
    c->qvDeviceSelectViewController()->selectRow(0);
    c->qvDeviceSelectViewController()->btnNext->click();
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::SelectionMethodView);
    // The cast is not checked, so the index and the type have to belong together.
    auto* method = static_cast<QVSelectionMethodController*>(c->page(WindowIndex::SelectionMethodView));
    EXPECT_EQ(method->txtTitle->text(), text("IDS_PLEASE_SELECT_CONNECT_METHOD"));
    EXPECT_FALSE(method->usbConnectView->isHidden());
    EXPECT_FALSE(method->wifiConnectView->isHidden());
    EXPECT_FALSE(method->txtConnect->isHidden());
    // Neither method is clicked: the page starts with USB chosen, so Next alone leads to the cable
    // page.
    method->btnNext->click();
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::UsbConnectPCView);
    EXPECT_EQ(pictureOf(c->qvUSBConnectPCViewController()->imgCation), "Img_howto_usb_Harrier");
    // Back from the cable page returns to the choice of method for this model and not to the model
    // list.
    c->qvUSBConnectPCViewController()->btnBack->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::SelectionMethodView);
    method->btnBack->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::DeviceSelectView);
    EXPECT_EQ(c->willConnectDevice, DeviceType::Device_HARRIER);
}

// Runs all kinds through one page object, so each row also checks that it hides what the row
// before had shown.
TEST_F(UsbRoad, TheFirmwarePageTellsEachKindAndItsWayOn) {
    using F = FirmErrorType;
    struct Case {
        F kind;
        DeviceType type;
        const char* heading;
        const char* first;
        // second tells whether the second paragraph has text; the others tell whether the help
        // link and the buttons show.
        bool second, help, retry, cancel, end;
    } cases[] = {
        {F::FirmUpdate_DRC, DeviceType::Device_PLOVER, "IDS_MSG_FIRMUP_TITLE",
         "IDS_MSG_FIRMUP_DR_CONNECT_INFO", false, false, true, true, false},
        {F::FirmUpdate_Failed, DeviceType::Device_HARRIER, "IDS_FIRM_CONNECTION_HAS_FAILED",
         "IDS_FIRM_REQUIRE_FIRMWARE_UPDATE", false, true, true, true, false},
        {F::FirmUpdate_Failed, DeviceType::Device_PLOVER, "IDS_MSG_FIRMUP_FAILED_TITLE",
         "IDS_MSG_FIRMUP_FAILED_INFO", false, true, true, true, false},
        {F::SoftUpdate, DeviceType::Device_PLOVER, "IDS_MSG_SOFTWARE_UPDATE_TITLE",
         "IDS_MSG_SOFTWARE_UPDATE_INFO1", true, false, false, true, true},
        {F::FirmUpdate_NetworkError, DeviceType::Device_PLOVER, "IDS_FIRM_CONNECTION_HAS_FAILED",
         "IDS_FIRM_NO_NETWORK_INFO", false, false, true, true, false},
        {F::FirmUpdate_Tool_Failed, DeviceType::Device_PLOVER, "IDS_MSG_FIRMUP_TOOL_NOT_LAUNCHED_TITLE",
         "IDS_MSG_FIRMUP_TOOL_NOT_LAUNCHED_INFO", false, false, false, false, true},
    };
    start("-setup", DeviceType::Device_PLOVER);
    auto* page = c->qvFirmUpdateErrorController();
    c->setWizardWinodw(WindowIndex::FirmUpErrorView);
    for (const Case& k : cases) {
        // The page changes only when its update function is called, so kind and model have to be
        // set before. The model matters: a failed update has other texts for the Harrier than for
        // the Plover.
        c->willConnectDevice = k.type;
        page->viewErrorType = k.kind;
        page->updateFirmUpErrorView();
        // Puts the kind's and the model's numbers into the failure message, since the loop gives
        // no other hint of the row.
        const std::string at = std::to_string(qint64(k.kind)) + " " + std::to_string(qint64(k.type));
        EXPECT_EQ(page->txtErrorTitle->text(), text(k.heading)) << at;
        EXPECT_EQ(page->txtContent1->text(), text(k.first)) << at;
        EXPECT_EQ(page->txtContent2->text().isEmpty(), !k.second) << at;
        EXPECT_EQ(page->txtHelpFirmUpFailedURL->isHidden(), !k.help) << at;
        EXPECT_EQ(page->btnRetry->isHidden(), !k.retry) << at;
        EXPECT_EQ(page->btnCancel->isHidden(), !k.cancel) << at;
        EXPECT_EQ(page->btnEnd->isHidden(), !k.end) << at;
    }
    // No kind leaves the page as it was.
    page->viewErrorType = F::FirmUpdate_None;
    page->updateFirmUpErrorView();
    EXPECT_EQ(page->txtErrorTitle->text(), text("IDS_MSG_FIRMUP_TOOL_NOT_LAUNCHED_TITLE"));

    // Retry asks for the last connection again half a second later.
    c->xpcConnectError = 0;
    // Retry repeats the connection type stored here, so USB has to be set for the pending request
    // to be a USB one.
    c->lastXPCConnectInfo.connectType = ConnectMode::UsbConnectMode;
    page->viewErrorType = F::FirmUpdate_NetworkError;
    page->updateFirmUpErrorView();
    page->btnRetry->click();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    // Read straight after the click, while the request is still waiting; the value is its whole
    // delay in milliseconds.
    EXPECT_EQ(c->pendingConnectDelayMs(ConnectMode::UsbConnectMode), 500);

    // End after the software question ends the wizard a second later, the updater or not.
    c->setWizardWinodw(WindowIndex::FirmUpErrorView);
    page->viewErrorType = F::SoftUpdate;
    page->updateFirmUpErrorView();
    page->btnEnd->click();
    EXPECT_TRUE(c->window()->isHidden());
    EXPECT_TRUE(qv::testing::waitUntil([&] { return ended; }, 10000));
}

// The whole code is compared, not just its language part: de gives ge, but de-CH falls back to
// eng. Upper case is accepted, as PL shows, the two Chinese scripts have different pictures, and a
// language without pictures gives eng.
TEST(InitialSetting, PicturesFollowTheLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"en-GB", "eng"},  {"pt-BR", "pt"},   {"ja", "jp"},     {"de", "ge"}, {"zh-Hant", "zh"},
        {"zh-Hans", "ch"}, {"es-419", "eng"}, {"de-CH", "eng"}, {"PL", "po"}, {"sv", "eng"},
    };
    for (const auto& [code, suffix] : cases)
        EXPECT_EQ(QVInitializeSetController::pictureSuffix(code), suffix) << code;
}

// The poll that starts on the open-the-scanner page belongs to that page's object but runs on
// while the language page shows.
TEST_F(UsbRoad, TheHarriersLanguagePagePollsAndConnectsOnNext) {
    start("-setup", DeviceType::Device_HARRIER);
    c->setWizardWinodw(WindowIndex::OpenQuvindraView);
    auto* open = c->qvOpenQuvindraViewController();
    QTimer* poll = open->timerRepeat;
    ASSERT_NE(poll, nullptr);
    // For the Harrier Next leads to the language page first, where other models go on to the
    // waiting page or the panel's state.
    open->btnNext->click();
    ASSERT_EQ(c->getWindowIndex(), WindowIndex::QVInitializeSetView);
    auto* language = static_cast<QVInitializeSetController*>(c->page(WindowIndex::QVInitializeSetView));
    EXPECT_EQ(language->txtTitle->text(), text("IDS_TXT_ADVANCES_TOUCH_PANEL"));
    // One poll goes on across the two pages; Next ends it and connects.
    EXPECT_EQ(open->timerRepeat, poll);
    language->btnNext->click();
    // The language page has to stop the other page's timer; left running, it could start a second
    // connection from the waiting page.
    EXPECT_EQ(open->timerRepeat, nullptr);
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    EXPECT_TRUE(qv::testing::waitUntil([&] { return lastAction() == "ACTION_DEVICE_WIFI_CONNECT"; }));
}

} // namespace
