// The search for touch-panel scanners and the page that lists them, in process, offscreen: the
// search's replies as the scan daemon sends them (fed to the bus client's session), the list's order
// and selection across refreshes, the page's thirteen screens and its Retry.

#include "QVWizardWindowController.h"

#include "qv/appkit/AppKit.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/WaitUntil.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ScannerList.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace qv::wizard;

namespace {

QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "qvwizard_search_tests";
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

QVariantMap scanner(const char* name, const char* serial, qint64 type) {
    return {{"Name", name},
            {"DeviceSerialNo", serial},
            {"Type", type},
            {"MacAddress", "02:00:00:00:00:01"},
            {"DeviceType", 17}};
}

class BrackenSearch : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        QFile::remove(wizardStatusPlistPath());
        auto owned = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        qv::appkit::AlertPresenter::setCurrent(std::move(owned));
        client = std::make_unique<QVCommunicationClient>(nullptr);
        c = std::make_unique<QVWizardWindowController>(client.get());
        c->terminateApplication = [] {};
        c->xpcConnectError = 0;
        c->gWizardArguments = "-setup";
        c->willConnectDevice = DeviceType::Device_FALCON;
        c->showWindow();
        c->setWizardWinodw(WindowIndex::BrackenSelectView);
        page = c->qvBrackenSelectViewController();
    }
    void TearDown() override {
        c.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QFile::remove(wizardStatusPlistPath());
    }
    // Starts a search; its session.
    QString search() {
        c->getBrackenDevicesFromXPC();
        EXPECT_EQ(client->lastRequest().value("ACTION").toString(), "ACTION_DEVICE_BRACKEN_SEARCH");
        EXPECT_EQ(client->lastRequest().value("DeviceType").toLongLong(), 17);
        return client->lastSessionID();
    }
    void reply(const QString& session, QVariantMap answer) {
        answer.insert("SESSIONID", session);
        client->receive(answer);
        QCoreApplication::processEvents();
    }
    QStringList names() const {
        QStringList n;
        for (const QVDevice& d : page->brackenDevicesArr())
            n << d.DeviceName;
        return n;
    }

    std::unique_ptr<QVCommunicationClient> client;
    std::unique_ptr<QVWizardWindowController> c;
    QVBrackenSelectViewController* page = nullptr;
};

} // namespace

// The first three replies of a search never show a list; from the fourth on the list is ordered:
// access-point entries (1) before network ones (2), each by name with upper-case letters first.
TEST_F(BrackenSearch, TheFourthReplyShowsTheOrderedList) {
    const QVariantList found{scanner("beta", "SN-B", 2), scanner("Alpha", "SN-A", 2),
                             scanner("Zeta", "SN-Z", 1)};
    const QString session = search();
    for (int i = 1; i <= 3; ++i) {
        reply(session, {{"ERROR_CODE", 0}, {"WifiScanners", found}});
        EXPECT_TRUE(page->brackenDevicesArr().isEmpty()) << "reply " << i;
    }
    reply(session, {{"ERROR_CODE", 0}, {"WifiScanners", found}});
    EXPECT_EQ(names(), (QStringList{"Zeta", "Alpha", "beta"}));
    EXPECT_EQ(page->viewStatus, BrackenConnectViewStatus::BrackenDevicesFound);
    const QVDevice& zeta = page->brackenDevicesArr().front();
    EXPECT_EQ(zeta.DeviceSerialNo, "SN-Z");
    EXPECT_EQ(zeta.ConnectType, 1);
    EXPECT_EQ(zeta.PingInfo.Ssid, "-");
    EXPECT_EQ(zeta.WifiDisableMode, 1);

    // A new search counts again from zero.
    const QString again = search();
    reply(again, {{"WifiScanners", QVariantList{scanner("Other", "SN-O", 2)}}});
    EXPECT_EQ(names(), (QStringList{"Zeta", "Alpha", "beta"}));

    // Malformed entries take the defaults; a list that is no list of dictionaries is not used.
    reply(session, {{"WifiScanners", QVariantList{QVariantMap{{"Name", 7}, {"Type", "x"}}}}});
    ASSERT_EQ(page->brackenDevicesArr().size(), 1);
    EXPECT_EQ(page->brackenDevicesArr().front().DeviceName, "");
    EXPECT_EQ(page->brackenDevicesArr().front().ConnectType, 0);
    EXPECT_EQ(page->brackenDevicesArr().front().DeviceType, 17);
    reply(session, {{"WifiScanners", QVariantList{1, 2}}});
    EXPECT_EQ(page->brackenDevicesArr().size(), 1);
}

// An equal list is not assigned again: the page keeps the screen it shows.
TEST_F(BrackenSearch, AnEqualListIsNotAssignedAgain) {
    const QVariantList found{scanner("Alpha", "SN-A", 2), scanner("beta", "SN-B", 2)};
    const QString session = search();
    for (int i = 0; i < 4; ++i)
        reply(session, {{"WifiScanners", found}});
    ASSERT_EQ(names(), (QStringList{"Alpha", "beta"}));
    page->viewStatus = BrackenConnectViewStatus::WifiConnectError;
    page->reloadView();
    reply(session, {{"WifiScanners", found}});
    EXPECT_EQ(page->viewStatus, BrackenConnectViewStatus::WifiConnectError) << "no refresh";
    reply(session, {{"WifiScanners", QVariantList{scanner("Alpha", "SN-A", 2)}}});
    EXPECT_EQ(page->viewStatus, BrackenConnectViewStatus::BrackenDevicesFound);
}

// Code 3 (no usable network on the computer) shows its screen only while the list is shown; on
// another page, or over an error screen, the reply is ignored whole.
TEST_F(BrackenSearch, CodeThreeOnTheListPageShowsThatWifiCannotBeUsed) {
    const QString session = search();
    c->setWizardWinodw(WindowIndex::ConnectWattingView);
    reply(session, {{"ERROR_CODE", 3}, {"SearchFinished", 1}});
    EXPECT_EQ(page->viewStatus, BrackenConnectViewStatus::BrackenDevicesSearching);
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);

    c->setWizardWinodw(WindowIndex::BrackenSelectView);
    reply(session, {{"ERROR_CODE", 3}, {"SearchFinished", 1}});
    QCoreApplication::processEvents();
    EXPECT_EQ(page->viewStatus, BrackenConnectViewStatus::PcWifiUnuseable);
    EXPECT_FALSE(page->errorView->isHidden());
    EXPECT_EQ(page->lblErrorMsgTitle->text(), text(IDS_MSG_WIFI_UNUSED_TITLE));
    EXPECT_FALSE(page->btnRetry->isHidden());
    EXPECT_TRUE(page->btnNext->isHidden());
}

// Without the bus link the search registers again 11 times, then gives up without a search and
// leaves the page in its finished state.
TEST_F(BrackenSearch, UnregisteredTheSearchGivesUpAfterElevenTries) {
    c->xpcConnectError = 5;
    c->reconnectIntervalMs = 5;
    page->viewStatus = BrackenConnectViewStatus::BrackenDevicesSearching;
    page->reloadView();
    c->searchBrackenAction();
    EXPECT_TRUE(qv::testing::waitUntil(
        [&] { return page->viewStatus == BrackenConnectViewStatus::BrackenDevicesFound; }, 10000));
    EXPECT_NE(client->lastRequest().value("ACTION").toString(), "ACTION_DEVICE_BRACKEN_SEARCH");
}

// The list keeps the chosen scanner by its serial number; one scanner is chosen by itself; an empty
// list clears the choice but keeps the screen.
TEST_F(BrackenSearch, ARefreshKeepsTheChosenScannerBySerialNumber) {
    auto device = [](const char* name, const char* serial) {
        QVDevice d = initialDeviceRecord();
        d.DeviceName = name;
        d.DeviceSerialNo = serial;
        d.ConnectType = 2;
        return d;
    };
    page->setBrackenDevicesArr({device("A", "SN-A")});
    EXPECT_EQ(page->selectedRow(), 0);
    ASSERT_TRUE(page->selectedBracken);
    EXPECT_TRUE(page->btnNext->isEnabled());

    page->setBrackenDevicesArr({device("A", "SN-A"), device("B", "SN-B")});
    page->selectRow(1);
    EXPECT_EQ(page->selectedBracken->DeviceSerialNo, "SN-B");
    page->setBrackenDevicesArr({device("B", "SN-B"), device("A", "SN-A"), device("C", "SN-C")});
    EXPECT_EQ(page->selectedRow(), 0) << "moved with its scanner";
    EXPECT_EQ(page->selectedBracken->DeviceSerialNo, "SN-B");
    page->setBrackenDevicesArr({device("A", "SN-A"), device("C", "SN-C")});
    ASSERT_TRUE(page->selectedBracken) << "gone from the list: the choice stays";
    EXPECT_EQ(page->selectedBracken->DeviceSerialNo, "SN-B");

    page->viewStatus = BrackenConnectViewStatus::WifiConnectError;
    page->reloadView();
    page->setBrackenDevicesArr({});
    EXPECT_FALSE(page->selectedBracken);
    EXPECT_FALSE(page->btnNext->isEnabled());
    EXPECT_EQ(page->viewStatus, BrackenConnectViewStatus::WifiConnectError);
}

// The page's thirteen screens: the list or the error view, the buttons shown and the texts.
TEST_F(BrackenSearch, TheThirteenScreens) {
    c->connectedDeviceInfo.DeviceType = 19; // a Condor on USB for the different-model screen
    struct Case {
        BrackenConnectViewStatus status;
        bool list;
        bool next;  // Next shown
        bool retry; // Retry shown
        const char* title;
        const char* errorTitle; // empty: the reset's
    };
    using S = BrackenConnectViewStatus;
    const Case cases[] = {
        {S::BrackenDevicesSearching, true, true, false, "IDS_TITLE_CONNECT_WITH_QUVINDRA", ""},
        {S::BrackenDevicesFound, true, true, false, "IDS_TITLE_CONNECT_WITH_QUVINDRA", ""},
        {S::BrackenNotAutoMode, false, true, false, "IDS_TITLE_CONNECT_WITH_QUVINDRA",
         "IDS_MSG_QUVINDRA_AUTOMODE_SET_TITLE"},
        {S::PcWifiUnuseable, false, false, true, "IDS_TITLE_WIFI_CONNECT_SETTING",
         "IDS_MSG_WIFI_UNUSED_TITLE"},
        {S::PcWiredConnect, false, false, true, "IDS_TITLE_WIFI_CONNECT_SETTING",
         "IDS_MSG_WIFI_UNUSED_TITLE"},
        {S::PcWifiNotSupport, false, false, true, "IDS_TITLE_CONNECT_WITH_QUVINDRA",
         "IDS_MSG_QUVINDRA_NOT_SUPPORT_WIFI"},
        {S::DeviceBrackenNotFound, false, false, true, "IDS_TITLE_WIFI_CONNECT_SETTING",
         "IDS_MSG_DESTINATE_QUVINDRA_NOT_FOUND_TITLE"},
        {S::WifiConnectError, false, false, true, "IDS_TITLE_WIFI_CONNECT_SETTING",
         "IDS_MSG_QUVINDRA_WIFI_CONFIG_TITLE"},
        {S::IpAddressSetError, false, false, false, "IDS_FRIMUPDATE_ERROR_TITLE",
         "IDS_MSG_IP_ADDRESS_FIND_NOTHING"},
        {S::USBConnectFindNothingError, false, false, false, "IDS_TITLE_CONNECT_WITH_QUVINDRA",
         "IDS_MSG_USB_CONNECT_ERROR_TITLE"},
        {S::USBConnectMultiError, false, false, false, "IDS_TITLE_CONNECT_WITH_QUVINDRA",
         "IDS_MSG_USB_CONNECT_ERROR_TITLE"},
        {S::USBConnectDifferentError, false, false, true, "IDS_USB_CONNECT_ERROR_TITLE", nullptr},
        {S::USBConnectOtherError, false, false, true, "IDS_TITLE_USB_CABLE_CONNECTING",
         "IDS_MSG_USB_CONNECT_ERROR_TITLE"},
    };
    // The screens are stepped through in order, as the developer action does: a screen that leaves
    // the buttons alone shows them as the one before left them.
    page->viewStatus = S::USBConnectOtherError;
    for (const Case& k : cases) {
        page->tempChangeViewStatus();
        SCOPED_TRACE(int(k.status));
        ASSERT_EQ(page->viewStatus, k.status);
        EXPECT_EQ(!page->normalView->isHidden(), k.list);
        EXPECT_EQ(!page->errorView->isHidden(), !k.list);
        EXPECT_EQ(!page->btnNext->isHidden(), k.next);
        EXPECT_EQ(!page->btnRetry->isHidden(), k.retry);
        EXPECT_EQ(page->txtTitle->text(), text(k.title));
        if (k.errorTitle && *k.errorTitle) {
            EXPECT_EQ(page->lblErrorMsgTitle->text(), text(k.errorTitle));
        }
    }
    // A Falcon chosen, a Condor connected.
    const QString falcon = getDeviceName(DeviceType::Device_FALCON);
    const QString condor = getDeviceName(DeviceType::Device_CONDOR);
    page->viewStatus = S::USBConnectDifferentError;
    page->reloadView();
    EXPECT_EQ(page->lblErrorMsgTitle->text(),
              text(IDS_MSG_USB_CONNECT_DIFF_BRACKEN_ERROR_TITLE).arg(falcon, condor));
    EXPECT_EQ(page->lblErrorMsg1->text(), text(IDS_MSG_USB_DIFFERENT_BRACKEN_RESEARCH).arg(condor));
    EXPECT_EQ(page->lblErrorMsg2->text(),
              text(IDS_MSG_USB_DIFFERENT_BRACKEN_SELECT).arg(falcon, condor, falcon));
    page->tempChangeViewStatus();
    page->tempChangeViewStatus();
    EXPECT_EQ(page->viewStatus, S::BrackenDevicesSearching) << "the last wraps to the first";
}

// Retry on an error screen repeats the last connection once one was made, and searches again
// before; Back on the Wi-Fi screen returns to the list without a search.
TEST_F(BrackenSearch, RetryAfterAConnectionRepeatsIt) {
    page->viewStatus = BrackenConnectViewStatus::WifiConnectError;
    page->reloadView();
    c->lastXPCConnectInfo.didConnect = true;
    c->lastXPCConnectInfo.connectType = ConnectMode::WifiConnectMode;
    page->btnRetryAction();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::ConnectWattingView);
    EXPECT_EQ(c->pendingConnectDelayMs(ConnectMode::WifiConnectMode), 500);

    c->setWizardWinodw(WindowIndex::BrackenSelectView);
    page->viewStatus = BrackenConnectViewStatus::PcWifiUnuseable;
    page->reloadView();
    c->lastXPCConnectInfo.didConnect = false;
    page->btnRetryAction();
    EXPECT_EQ(c->getWindowIndex(), WindowIndex::BrackenSelectView);
    EXPECT_EQ(page->viewStatus, BrackenConnectViewStatus::BrackenDevicesSearching);
    EXPECT_TRUE(qv::testing::waitUntil(
        [&] { return client->lastRequest().value("ACTION").toString() == "ACTION_DEVICE_BRACKEN_SEARCH"; },
        10000))
        << "the search goes out after half a second";

    page->viewStatus = BrackenConnectViewStatus::PcWifiUnuseable;
    page->reloadView();
    const QString before = client->lastSessionID();
    page->backButtonAction();
    EXPECT_EQ(page->viewStatus, BrackenConnectViewStatus::BrackenDevicesFound);
    EXPECT_FALSE(page->headerView->btnSearchAgain->isHidden());
    EXPECT_EQ(client->lastSessionID(), before) << "no new search";
}
