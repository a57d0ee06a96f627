// The preferences window's scanner page on a private X server over the real profile store and the
// preferences slice's reducer, a scripted scan daemon saving what it is sent: the model rules as one
// table, the list's order and selection, the buttons by the scanner's state, the reception port and
// profile synchronisation, the firmware answers and the deletion's confirmations.
#include "qv/preferences/controller/QVAutoPowerOffWindowController.h"
#include "qv/preferences/controller/QVCertificateEntryWindowController.h"
#include "qv/preferences/controller/QVConsumeInfoWindowController.h"
#include "qv/preferences/controller/QVDeviceSelectionWndController.h"
#include "qv/preferences/controller/QVIPAddressWindowController.h"
#include "qv/preferences/controller/QVProxyInputWndController.h"
#include "qv/preferences/controller/QVScannerDetailWndController.h"
#include "qv/preferences/controller/QVScannerSettingViewController.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesMainReducer.h"
#include "qv/preferences/state/PreferencesQueries.h"
#include "qv/preferences/window/HelperLauncher.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/preferences/window/QVPreferencesMainController.h"
#include "qv/preferences/window/QVPreferencesMainWindowController.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/ProfileStoreClient.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/Action.h"
#include "qv/appkit/AppKit.h"
#include "qv/keychain/Keychain.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Common/QVScanerListView.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/QVWaitingController.h"
#include "dazu/common/UI/QVLinkedTextField.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <csignal>
#include <mutex>
#include <unistd.h>

using namespace qv::preferences;
using qv::profiles::QVComSetting;
using qv::profiles::QVDevice;
using qv::testing::VirtualDisplay;
using Page = QVScannerSettingViewController;
using R = Page::SettingRow;

namespace {

// Builds the one QApplication on the first call and returns the same object afterwards. SetUp
// calls it only after the display check, because constructing a QApplication without a reachable
// display ends the process instead of failing the test.
QApplication* app() {
    static QApplication* a = [] {
        // argc and argv are static because QApplication keeps references to them, so they must
        // stay valid for as long as the object does.
        static int argc = 1;
        static char name[] = "qvpreferences_scanner_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv); // lives to the end of the program
    }();
    return a;
}

// Takes one pass through the store's queue and then one through the Qt event loop. The order
// matters: what the queue hands to the main thread can only be delivered once the queue has run.
// It is a single pass, so a change that needs several rounds has to be waited for with qWaitFor,
// as the tests do for the page's list.
void settle() {
    qv::profiles::ProfileStore::registry().queue()->sync([] {});
    QApplication::processEvents();
}

// The reducer's notices reach the pages through the in-process notification centre, as in the
// application.
class PostingEnvironment : public PreferencesReducerEnvironment {
public:
    // Posts with a null sender, the same way as the post() helper below, so an observer cannot
    // tell a notice of the reducer from one a test plays by hand.
    void postNotification(const QString& name, const QVariantMap& info) override {
        qv::NotificationCenter::defaultCenter().post(name, nullptr, info);
    }
};

// Makes a scanner record whose age is counted back from a fixed UTC noon, so the order by date
// does not depend on the clock or the time zone. A larger minutesOld is an older scanner: 30 gives
// 11:30 and 10 gives 11:50, so the first sorts ahead of the second. The name is derived from the
// serial, which lets a test read from a text which scanner is shown.
QVDevice device(const QString& serial, qint64 type, const QString& firmware = QStringLiteral("0A00"),
                int minutesOld = 0, qint64 ae = 0, qint64 wifiDisable = 0) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceType = type;
    d.DeviceName = QStringLiteral("Scanner ") + serial;
    d.FirmwareVersion = firmware;
    d.CreateDate = QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()).addSecs(-60 * minutesOld);
    d.AEDevice = ae;
    d.WifiDisableMode = wifiDisable;
    return d;
}

// The slice as an opening of the window leaves it: the common settings, the scanners, the last
// selected one.
void openWith(const QList<QVDevice>& devices, qint64 port = 53220, qint64 profileSync = 0,
              const QString& selected = QString(), qint64 state = 3) {
    // An empty selected serial, the default, names no scanner, and the page then starts on its
    // first row. Tests that need a certain scanner or connection state pass both.
    QVComSetting common;
    common.ReceptionPort = port;
    common.ProfileSync = profileSync;
    qv::profiles::QVSelectDevice select;
    select.DeviceSerialNo = selected;
    select.State = state;
    // The three values travel as typed QVariants under the keys the opening answer uses. The
    // reducer sees them as if a daemon had answered, so no peer has to run for a test that just
    // needs a filled slice.
    const QVariantMap reply{{"Common", QVariant::fromValue(common)},
                            {"Devices", QVariant::fromValue(devices)},
                            {"SelectDevice", QVariant::fromValue(select)}};
    // The promise's body fulfils at once with the prepared reply, so the opening is complete after
    // one pass of the store. The state lives in the shared store and outlasts a test, which is why
    // the tests that depend on the slice call this themselves and do not rely on what the test
    // before left.
    qv::profiles::ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::PromiseAction>(
        QString::fromLatin1(qv::profiles::ProfileActionType::PreferencesInit),
        QString::fromLatin1(kPreferenceCommonKey), QVariantMap{}, QVariant(), false,
        [reply](const auto&, const auto& fulfilled, const auto&) {
            fulfilled(QVariantList{reply, QVariantList{1, false}});
        }));
    settle();
}

// Puts a whole new list of scanners into the slice. The action's name speaks of adding, but the
// tests pass the complete list and use a shorter one to play a deletion and an empty one to clear
// the page.
void setDevices(const QList<QVDevice>& devices) {
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::plain(
        PreferencesMainActionTypes::deviceAdd, QVariant::fromValue(devices)));
    settle();
}

// Runs the Qt events after posting but not the store's queue. A test that expects the notice to
// change the slice must call settle() or wait for the result.
void post(const char* name, const QVariantMap& info = {}) {
    qv::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, info);
    QApplication::processEvents();
}

QStringList listed(const Page& page) {
    QStringList out;
    for (const QVDevice& d : page.scanSettingViewDevicesArr)
        out << d.DeviceSerialNo;
    return out;
}

// Gives -1 when nothing is selected, so a comparison with an expected row fails plainly and does
// not read an empty list.
int selectedRow(const Page& page) {
    const auto rows = page.scannerTable->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Gives the setting buttons that are shown, from top to bottom. isHidden() looks at the button's
// own flag and not at its parents, so the answer does not depend on the page being on the screen.
QList<QPushButton*> shownRows(const Page& page) {
    QList<QPushButton*> out;
    for (QPushButton* b : {page.btnIPAddress, page.btnWifiSet, page.btnConsum, page.btnAutoPowerOff,
                           page.btnCertificateEntry, page.btnNetworkTimeSet})
        if (!b->isHidden()) out << b;
    // Sorting by the vertical position makes the comparisons check the order on the page. Without
    // it the result would follow the order of the loop above and a misplaced row would go
    // unnoticed.
    std::sort(out.begin(), out.end(), [](QPushButton* a, QPushButton* b) { return a->y() < b->y(); });
    return out;
}

// Starts the session bus and connects the shared client once per process and keeps the outcome, a
// failure included. Later calls just return it, so tests can ask again without connecting a second
// time.
bool busConnected() {
    static const bool connected = [] {
        std::string error;
        if (!qv::testing::ensureSessionBus(&error)) return false;
        // Starts at -1 so that a callback that has not run by the time of the comparison counts as
        // not connected; only a reported 0 counts as success.
        int code = -1;
        qv::dazu::qvCommunicateClient().connectXPC([&](const auto& e) { code = e.code; });
        return code == 0;
    }();
    return connected;
}

// The scan daemon as a scripted peer: settings saves answered with `code`, the rest unanswered.
std::unique_ptr<qv::testing::BusPeer> daemonAnswering(int code = 0) {
    // The client has to be on the bus before a peer is of use. EXPECT is used here and not ASSERT
    // because ASSERT returns without a value, which a function returning a pointer does not allow.
    EXPECT_TRUE(busConnected());
    auto p = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on",
                    QStringLiteral("ACTION_ENVSETTING_SAVE set ERROR_CODE %1").arg(code), "--on",
                    "ACTION_ENVSETTING_SAVE reply"});
    EXPECT_TRUE(p->ready());
    return p;
}

// Filters the peer's records by their action and keeps their order, so first() is the earliest
// request and last() the latest. The list is a copy taken at the call, so a test that waits for a
// request must call this again inside the wait.
QList<QVariantMap> requests(qv::testing::BusPeer& peer, const char* action) {
    QList<QVariantMap> out;
    for (const QVariant& r : peer.records())
        if (r.toMap().value("ACTION") == QLatin1String(action)) out << r.toMap();
    return out;
}

// Common ground of the tests that need a display: application, look, store, reducers and an alert
// presenter that records and answers. The store and its reducers are shared by the process, while
// the presenter is new for each test, so alerts are counted from zero and the slice is not.
class ScannerPage : public ::testing::Test {
protected:
    void SetUp() override {
        // This check has to come first, since everything below needs a display. Skipping here also
        // keeps the test's body from running.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        // The Fusion style is drawn by Qt itself and the font is fixed too, so sizes, row
        // positions and golden pictures do not follow the desktop's theme.
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        ASSERT_TRUE(qv::profiles::ProfileStore::shared());
        // Registered before a test dispatches, because the actions in openWith() and storeDetail()
        // are reduced by this slice. Its environment posts to the in-process centre, which is how
        // the pages get the reducer's notices.
        registerPreferencesReducer(std::make_shared<PostingEnvironment>());
        // The profile windows' common slice, which the scanner switch reports in.
        static qv::profiles::ProfileStoreClient client;
        // The static initializer makes the append happen once per process, although SetUp runs
        // before each test. The client is static as well and so stays alive for the later tests.
        static const bool appended = [] {
            client.appendProfileCommonReducer();
            return true;
        }();
        (void)appended;
        settle();
        // The starting answer is 0. In the confirmations of this file 1 is the answer that stops a
        // reset or a deletion at its question, so tests switch with setAnswer() before the step
        // they want confirmed or refused.
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 0);
        // The raw pointer is taken before the move, because setCurrent() takes over the presenter.
        // It is good until TearDown replaces the presenter.
        alerts_ = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
    }
    void TearDown() override { qv::appkit::AlertPresenter::setCurrent(nullptr); }

    // Lists the string keys of the alerts in the order they came up. Comparing keys keeps the
    // tests independent of the language and the wording of the texts.
    QStringList alertKeys() const {
        QStringList out;
        for (const auto& a : alerts_->alerts())
            out << a.key;
        return out;
    }
    qv::appkit::RecordingAlertPresenter* alerts_ = nullptr;
};

} // namespace

// ---- the model rules ----

TEST(ScannerPageRules, RowsPortBoxAndSyncByModelAndFirmware) {
    using S = Page::SyncBox;
    // One row of the table: a scanner, the managed flag and the layout expected for both. The
    // layout holds the setting rows from top to bottom, whether the reception-port box is there,
    // and which synchronisation box is shown. Rows are compared as a list, so a changed order
    // fails as well as a missing row.
    struct Case {
        QVDevice d;
        // With 1 the synchronisation box goes away and the rest stays: H5 differs from H4 in this
        // flag alone and loses its box, and M2 does the same against M1.
        qint64 managed;
        Page::ModelLayout layout;
    };
    // Neighbouring rows sit on both sides of a firmware bound. Type 17 has the certificate row at
    // 0T99 and the Wi-Fi row at 0U00, but keeps the certificate row when WifiDisableMode is 1.
    // Type 19 with AEDevice 1 gains network time between 0Q00 and 0R00. Type 51 has network time
    // at 0G01, not at 0F99 or 0S05, and again at 0T00. Types 30 and 99 get no rows at all.
    const Case cases[] = {
        {device("R1", 16), 0, {{R::Wifi, R::Consumables, R::AutoPowerOff}, true, S::none}},
        {device("F1", 17, "0T99"), 0, {{R::IPAddress, R::CertificateEntry}, true, S::none}},
        {device("F2", 17, "0U00"), 0, {{R::IPAddress, R::Wifi}, true, S::none}},
        {device("F3", 17, "0U00", 0, 0, 1), 0, {{R::IPAddress, R::CertificateEntry}, true, S::none}},
        {device("K1", 18), 0, {{R::Consumables, R::AutoPowerOff}, false, S::none}},
        {device("C1", 19, "0Q00"), 0, {{R::IPAddress, R::Wifi, R::NetworkTime}, true, S::none}},
        {device("C2", 19, "0Q00", 0, 1), 0, {{R::IPAddress, R::Wifi}, true, S::none}},
        {device("C3", 19, "0R00", 0, 1), 0, {{R::IPAddress, R::Wifi, R::NetworkTime}, true, S::none}},
        {device("H1", 51, "0F99"), 0, {{R::IPAddress, R::Wifi}, true, S::sync}},
        {device("H2", 51, "0G01"), 0, {{R::IPAddress, R::Wifi, R::NetworkTime}, true, S::sync}},
        {device("H3", 51, "0S05"), 0, {{R::IPAddress, R::Wifi}, true, S::sync}},
        {device("H4", 51, "0T00"), 0, {{R::IPAddress, R::Wifi, R::NetworkTime}, true, S::sync}},
        {device("H5", 51, "0T00"), 1, {{R::IPAddress, R::Wifi, R::NetworkTime}, true, S::none}},
        {device("B1", 32), 0, {{R::Wifi, R::AutoPowerOff}, true, S::none}},
        {device("O1", 40), 0, {{R::AutoPowerOff}, false, S::none}},
        {device("P1", 50), 0, {{R::IPAddress, R::Wifi, R::Consumables, R::AutoPowerOff}, true, S::none}},
        {device("M1", 52), 0, {{R::Consumables, R::AutoPowerOff}, false, S::syncTamarackL}},
        {device("M2", 52), 1, {{R::Consumables, R::AutoPowerOff}, false, S::none}},
        {device("N1", 30), 0, {{}, false, S::none}},
        {device("X1", 99), 0, {{}, false, S::none}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Page::modelLayout(c.d, c.managed), c.layout) << c.d.DeviceSerialNo.toStdString();
}

TEST(ScannerPageRules, ModelNamesScannerNamesAndTexts) {
    // A type alone does not settle the name: type 32 also depends on the serial, and the types
    // with a receipt edition depend on AEDevice and on the language.
    struct Name {
        QVDevice d;
        bool french;
        const char* expected; // null: the model's own name, not empty
    };
    // The type 32 rows differ in the serial's third character: A in D2A0001 and Z in ZZZ9 give
    // Auklet, while 9, a missing one and a lower-case a keep the ordinary name. AEDevice 1 gives
    // types 19 and 51 their receipt edition, in French when asked, but leaves type 52 without a
    // name, as the unknown type 99 is.
    const Name names[] = {
        {device("D2A0001", 32), false, "Quvindra Auklet"},
        {device("ZZZ9", 32), false, "Quvindra Auklet"},
        {device("D290001", 32), false, nullptr},
        {device("D2", 32), false, nullptr},
        {device("ZZa1", 32), false, nullptr},
        {device("M1", 52, "0A00", 0, 1), false, ""},
        {device("C1", 19, "0A00", 0, 1), false, "Quvindra Condor Receipt Edition"},
        {device("C1", 19, "0A00", 0, 1), true, "Quvindra Condor Édition Reçus"},
        {device("H1", 51, "0A00", 0, 1), true, "Quvindra Harrier Édition Reçus"},
        {device("X1", 99), false, ""},
    };
    // The ordinary name is read from the function itself and first checked to be neither empty nor
    // the Auklet name. Without these two checks the rows that fall back to it could pass with a
    // wrong value.
    const QString robin = Page::modelName(device("A1", 32), false);
    EXPECT_FALSE(robin.isEmpty());
    EXPECT_NE(robin, "Quvindra Auklet");
    // fromUtf8 is needed because the French names hold letters outside ASCII.
    for (const Name& n : names)
        EXPECT_EQ(Page::modelName(n.d, n.french), n.expected ? QString::fromUtf8(n.expected) : robin)
            << n.d.DeviceSerialNo.toStdString();

    // Type 30 gets its serial appended after a hyphen, type 17 shows the name alone. With the
    // helper's names this reads Scanner S1-S1 against Scanner S2.
    EXPECT_EQ(Page::scannerName(device("S1", 30)), "Scanner S1-S1");
    EXPECT_EQ(Page::scannerName(device("S2", 17)), "Scanner S2");

    // The USB version is read from the number's bytes: 768 is 0x300, so 3 and 0 give USB 3.0, and
    // 0x201 gives USB 2.1. 4096 stands for the network, and 0 and 8192 have no text.
    EXPECT_EQ(Page::connectTypeText(0), "");
    EXPECT_EQ(Page::connectTypeText(768), "USB 3.0");
    EXPECT_EQ(Page::connectTypeText(0x201), "USB 2.1");
    EXPECT_EQ(Page::connectTypeText(4096), qv::strings::localizedString("IDS_NETWORK"));
    // The comparison above would also hold if both sides returned the bare key, so this line makes
    // sure that a real text exists for it.
    EXPECT_NE(Page::connectTypeText(4096), "IDS_NETWORK");
    EXPECT_EQ(Page::connectTypeText(8192), "");

    // The reception port: one whole number from 53220 to 65535.
    EXPECT_EQ(Page::portValue("53220"), 53220);
    EXPECT_EQ(Page::portValue("65535"), 65535);
    // Besides the two neighbours of the range, the list holds texts that contain a number in
    // range, such as +53220 and 5322a. The text itself is therefore checked and not just the value
    // a lenient conversion might give.
    for (const char* bad : {"53219", "65536", "", "port", "53 220", "5322a", "-53220", "+53220"})
        EXPECT_FALSE(Page::portValue(bad).has_value()) << bad;
}

TEST(ScannerPageRules, FirmwareDecisionAndNetworkTime) {
    using E = qv::profiles::QVProfileError::QVEnvErrorCode;
    // A missing message means that nothing is shown for this state and type, which is kept apart
    // from a message whose code happens to be 0.
    struct Case {
        qint64 state, type;
        std::optional<E> message;
    };
    // The state chooses the kind of message and the type decides whether there is one: state 1 has
    // one for types 23 and 30 but not 18, state 2 for 16 and 32 but not 50. In state 3 type 52
    // gets a message of its own, and state 4 gives none for type 17.
    const Case cases[] = {
        {0, 50, E::deviceNotConnectForFirmUpdate},
        {1, 23, E::updateFirm},
        {1, 30, E::updateFirm},
        {1, 18, std::nullopt},
        {2, 16, E::updateFirmWifi},
        {2, 32, E::updateFirmWifi},
        {2, 50, std::nullopt},
        {3, 17, E::updateFirmDRC},
        {3, 51, E::updateFirmDRC},
        {3, 52, E::updateFirmDRCNOLCD},
        {4, 17, std::nullopt},
    };
    for (const Case& c : cases) {
        // The function returns the code as an optional number, so the expected enumerator is
        // converted to qint64 inside an optional before the two are compared.
        const auto got = Page::firmwareUpdateMessage(c.state, c.type);
        EXPECT_EQ(got, c.message ? std::optional(qint64(*c.message)) : std::nullopt)
            << c.state << " " << c.type;
    }
    // The answer has three outcomes. Types with a network-time button give true or false; others,
    // and a null scanner, give no value. Type 51 at 0F99 is false and at 0G01 true, the same bound
    // as in the layout table.
    const QVDevice harrier = device("H", 51, "0F99"), harrier2 = device("H", 51, "0G01");
    const QVDevice harrierAE = device("H", 51, "0A00", 0, 1), condorAE = device("C", 19, "0Q00", 0, 1);
    EXPECT_EQ(Page::networkTimeEnabled(&harrier, true), false);
    EXPECT_EQ(Page::networkTimeEnabled(&harrier2, true), true);
    EXPECT_EQ(Page::networkTimeEnabled(&harrier2, false), false);
    // AEDevice changes the firmware rule by type: the type 51 scanner is enabled even at 0A00,
    // while the type 19 one is not at 0Q00.
    EXPECT_EQ(Page::networkTimeEnabled(&harrierAE, true), true);
    EXPECT_EQ(Page::networkTimeEnabled(&condorAE, true), false);
    const QVDevice falcon = device("F", 17);
    EXPECT_EQ(Page::networkTimeEnabled(&falcon, true), std::nullopt);
    EXPECT_EQ(Page::networkTimeEnabled(nullptr, true), std::nullopt);
}

// ---- the page ----

TEST_F(ScannerPage, ListOrderSelectionAndLimits) {
    // Sorted by creation date, oldest first; equal dates keep the slice's order.
    openWith({device("B", 17, "0U00", 10), device("A", 50, "0A00", 30), device("C", 30, "0A00", 10)});
    // The slice is filled before the page is made, so the page has to pick up what is already
    // there and not just later changes.
    Page page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The list is waited for because the page takes it over from the store asynchronously. The
    // assertions that follow would otherwise read an empty page. A is 30 minutes old and comes
    // first; B and C are both 10 and keep their given order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 3; }, 10000));
    EXPECT_EQ(listed(page), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(selectedRow(page), 0);
    EXPECT_EQ(page.txtScannerName->text(), "Scanner A");
    EXPECT_TRUE(page.btnAddScanner->isEnabled());
    EXPECT_EQ(page.height(), 543) << "a Plover has the reception-port box";

    // Deselecting puts the row back.
    page.scannerTable->selectRow(2);
    // The details follow the selection within the call, so no wait is needed. The window's height
    // changes with the port box: 543 with it, 404 without.
    EXPECT_EQ(page.txtScannerName->text(), "Scanner C-C");
    EXPECT_EQ(page.height(), 404) << "a Finch has no port box";
    // Row 2 must be selected again as soon as this returns, because the rest of the page shows the
    // details of a selected scanner.
    page.scannerTable->clearSelection();
    EXPECT_EQ(selectedRow(page), 2);

    // Deleting the last row selects the one above; another row keeps its index.
    post(QVDeleteDevice);
    // Row 2 was selected and two scanners remain, so the old index is past the end and the
    // selection moves to row 1.
    setDevices({device("B", 17, "0U00", 10), device("A", 50, "0A00", 30)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 2; }, 10000));
    EXPECT_EQ(selectedRow(page), 1);
    // Row 0 holds A, the older of the two. Once A is gone the index 0 is still valid and now means
    // B, which the name check below confirms.
    page.scannerTable->selectRow(0);
    post(QVDeleteDevice);
    setDevices({device("B", 17, "0U00", 10)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 1; }, 10000));
    EXPECT_EQ(selectedRow(page), 0);
    EXPECT_EQ(page.txtScannerName->text(), "Scanner B");

    // Ten scanners disable Add; nine do not.
    QList<QVDevice> nine;
    // Ages fall from 100 to 92 minutes, so S0 is the oldest and the rows come out in the order of
    // the serials.
    for (int i = 0; i < 9; ++i)
        nine << device(QStringLiteral("S%1").arg(i), 50, "0A00", 100 - i);
    setDevices(nine);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 9; }, 10000));
    EXPECT_TRUE(page.btnAddScanner->isEnabled());
    // The tenth scanner is one minute old and goes to the end, so the rows before it do not move
    // while the limit is reached.
    setDevices(nine + QList<QVDevice>{device("S9", 50, "0A00", 1)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 10; }, 10000));
    EXPECT_FALSE(page.btnAddScanner->isEnabled());

    // An empty list: no details, no rows, no port box, 404 high.
    setDevices({});
    // Each control that belongs to a selected scanner has to go when the list becomes empty, or it
    // would act on a scanner that is no longer there. Add comes back, since the count is below the
    // limit again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.isEmpty(); }, 10000));
    EXPECT_TRUE(page.btnAddScanner->isEnabled());
    EXPECT_FALSE(page.btnDelScanner->isEnabled());
    EXPECT_TRUE(page.btnDetail->isHidden());
    EXPECT_TRUE(page.btnUpdate->isHidden());
    EXPECT_TRUE(page.boxNetwork->isHidden());
    EXPECT_TRUE(shownRows(page).isEmpty());
    EXPECT_TRUE(page.txtScannerNotConnect->isHidden());
    EXPECT_EQ(page.txtModelName->text(), "");
    EXPECT_EQ(page.height(), 404);
    // Deleting without a selected scanner does nothing.
    page.deleteScanner();
    // Both entry points of the deletion are tried without a selection. The absence of alerts
    // covers the whole test, because none was expected earlier either.
    page.delScanner();
    EXPECT_TRUE(alerts_->alerts().isEmpty());
}

TEST_F(ScannerPage, ScannersReportedByTheDaemon) {
    openWith({device("A", 50, "0A00", 30), device("B", 50, "0A00", 20)});
    Page page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 2; }, 10000));
    // The daemon's report carries plain dictionaries and not QVDevice values, so the page has to
    // parse them. The lambda makes that form from the same records the slice uses.
    const auto dicts = [](const QList<QVDevice>& ds) {
        QVariantList out;
        for (const QVDevice& d : ds)
            out << d.toDict();
        return out;
    };
    // A scanner new to the page arrives selected where its date puts it: one added again keeps its old
    // date and so comes first here, not last.
    const QList<QVDevice> again{device("A", 50, "0A00", 30), device("B", 50, "0A00", 20),
                                device("Z", 50, "0A00", 40)};
    post("QVDeviceOn",
         {{"Devices", dicts(again)}, {"SelectDevice", QVariantMap{{"DeviceSerialNo", "Z"}, {"State", 1}}}});
    // Z is 40 minutes old and therefore goes ahead of A at 30 and B at 20. It is selected because
    // the report names it and the page did not have it yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 3; }, 10000));
    EXPECT_EQ(listed(page), (QStringList{"Z", "A", "B"}));
    EXPECT_EQ(page.txtScannerName->text(), "Scanner Z");
    // A scanner already listed keeps the selection where it was.
    post("QVDeviceOn",
         {{"Devices", dicts(again)}, {"SelectDevice", QVariantMap{{"DeviceSerialNo", "B"}, {"State", 1}}}});
    // An unchanged selection cannot be waited for, so the store and the event loop are run once to
    // give a wrong change the chance to show.
    settle();
    EXPECT_EQ(page.txtScannerName->text(), "Scanner Z");
    // A report whose selected scanner is not listed, or of the wrong kinds, changes nothing.
    post("QVDeviceOn", {{"Devices", dicts(again)}, {"SelectDevice", QVariantMap{{"DeviceSerialNo", "Q"}}}});
    // Here the scanners come as a text where a list is expected. A is a listed serial, so the
    // wrong kind alone has to stop the report.
    post("QVDeviceOn", {{"Devices", "none"}, {"SelectDevice", QVariantMap{{"DeviceSerialNo", "A"}}}});
    settle();
    EXPECT_EQ(page.scanSettingViewDevicesArr.size(), 3);

    // A record with a text type or a number as name is no model: no rows, no texts of another model.
    QVariantMap odd = device("Y", 50, "0A00", 50).toDict();
    // The type is the text 51 where a number belongs. Converting it would bring up the rows and
    // the synchronisation box of that model, which the checks below rule out.
    odd["DeviceType"] = "51";
    odd["DeviceName"] = 42;
    post("QVDeviceOn",
         {{"Devices", dicts(again) << odd}, {"SelectDevice", QVariantMap{{"DeviceSerialNo", "Y"}}}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 4; }, 10000));
    // At 50 minutes the odd record is older than Z at 40, so it is row 0. Its name is not a text
    // and counts as empty, which leaves -Y from the hyphen and the serial.
    EXPECT_EQ(selectedRow(page), 0);
    EXPECT_EQ(page.txtModelName->text(), "");
    EXPECT_EQ(page.txtScannerName->text(), "-Y");
    EXPECT_TRUE(shownRows(page).isEmpty());
    EXPECT_TRUE(page.btnTamarackProfileSync->isHidden());
}

TEST_F(ScannerPage, StateNoticesSetConnectionAndRows) {
    openWith({device("F", 17, "0T99", 30), device("H", 51, "0F99", 20)});
    Page page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 2; }, 10000));
    // Type 17 at firmware 0T99 is below the bound of the layout table, so the certificate row
    // stands where newer firmware has Wi-Fi.
    EXPECT_EQ(shownRows(page), (QList<QPushButton*>{page.btnIPAddress, page.btnCertificateEntry}));
    // Plays the daemon's notice about the state of one scanner. The Wi-Fi flag defaults to 0, so a
    // call without it also takes back an earlier 1.
    const auto state = [&](const char* serial, qint64 s, qint64 connect, const char* fw, qint64 wifi = 0) {
        post(QVSelectDeviceState, {{"deviceState", s},
                                   {"FirmwareVersion", fw},
                                   {"ConnectType", connect},
                                   {"WifiDisableMode", wifi},
                                   {"DeviceSerialNo", serial}});
    };
    state("F", 1, 768, "0U00");
    EXPECT_EQ(page.txtConnectType->text(), "USB 3.0");
    EXPECT_TRUE(page.txtScannerNotConnect->isHidden());
    EXPECT_TRUE(page.btnDetail->isEnabled());
    EXPECT_EQ(page.txtFirmware->text(), "0U00");
    // The notice raised the firmware from 0T99 to 0U00, and the rows follow at once without a new
    // list of scanners: the certificate row gives way to Wi-Fi.
    EXPECT_EQ(shownRows(page), (QList<QPushButton*>{page.btnIPAddress, page.btnWifiSet}));
    state("F", 1, 4096, "0U00", 1);
    EXPECT_EQ(page.txtConnectType->text(), qv::strings::localizedString("IDS_NETWORK"));
    // The firmware is still 0U00, but the notice sets WifiDisableMode to 1, which brings the
    // certificate row back.
    EXPECT_EQ(shownRows(page), (QList<QPushButton*>{page.btnIPAddress, page.btnCertificateEntry}));
    state("F", 2, 8192, "0U00");
    // 8192 has no text of its own. A connected scanner shows a hyphen for it, while one that is
    // not connected shows an empty text.
    EXPECT_EQ(page.txtConnectType->text(), "-");
    // State 4 looks like 0; a notice for another scanner, or with a wrong kind, is ignored.
    state("F", 4, 768, "0V00");
    EXPECT_EQ(page.txtConnectType->text(), "");
    EXPECT_FALSE(page.txtScannerNotConnect->isHidden());
    EXPECT_FALSE(page.btnDetail->isEnabled());
    EXPECT_FALSE(page.btnConsum->isEnabled());
    EXPECT_FALSE(page.btnCertificateEntry->isEnabled());
    // The notice with state 4 carried 0V00. The old version staying on the page shows that nothing
    // but the connection is taken from it.
    EXPECT_EQ(page.txtFirmware->text(), "0U00");
    // H is not the selected scanner. This notice and the next, whose state is a text, would both
    // turn the connection text into USB 3.0 if they were taken.
    state("H", 1, 768, "0U00");
    post(QVSelectDeviceState, {{"deviceState", "1"},
                               {"FirmwareVersion", "0U00"},
                               {"ConnectType", 768},
                               {"WifiDisableMode", 0},
                               {"DeviceSerialNo", "F"}});
    EXPECT_EQ(page.txtConnectType->text(), "");

    // The network-time button of a Harrier by its firmware.
    page.scannerTable->selectRow(1);
    // The ignored notice for H left its record at 0F99, so the network-time row is missing here as
    // in the layout table.
    EXPECT_EQ(shownRows(page), (QList<QPushButton*>{page.btnIPAddress, page.btnWifiSet}));
    EXPECT_FALSE(page.btnTamarackProfileSync->isHidden());
    state("H", 1, 768, "0F99");
    // The scanner is connected now, so it is the firmware that keeps the button disabled.
    EXPECT_FALSE(page.btnNetworkTimeSet->isEnabled());
}

TEST_F(ScannerPage, ReceptionPortAndProfileSync) {
    openWith({device("H", 51, "0T00", 30)}, 60000, 0);
    // The peer answers saves with code 0. It is made before the page so that a save sent by the
    // page finds someone to answer and to record it.
    auto daemon = daemonAnswering();
    Page page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The starting port is 60000 and not the default of openWith(), so a field that kept a
    // built-in value would be caught.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.receptionPort == 60000; }, 10000));
    EXPECT_EQ(page.txtPort->text(), "60000");

    // Out of range or not a number: the last port is put back, nothing is sent.
    for (const char* typed : {"53219", "65536", "12a"}) {
        page.txtPort->setText(typed);
        // setText() does not count as an edit by the user and raises no end of editing, so the
        // page's method is called by hand after it.
        page.changeReceptionPort();
        EXPECT_EQ(page.txtPort->text(), "60000") << typed;
    }
    page.txtPort->setText("60000");
    page.changeReceptionPort();
    settle();
    // This covers the three refused texts and also the unchanged 60000: a port equal to the
    // current one is not worth a save.
    EXPECT_TRUE(requests(*daemon, "ACTION_ENVSETTING_SAVE").isEmpty());

    // Both ends of the range are valid. The page's own port is waited for, which shows that a port
    // has been taken over and not just typed.
    for (const qint64 port : {53220, 65535}) {
        page.txtPort->setText(QString::number(port));
        page.changeReceptionPort();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.receptionPort == port; }, 20000)) << port;
        // The loop adds one save per port, so the latest record belongs to the port just set.
        const QVariantMap last = requests(*daemon, "ACTION_ENVSETTING_SAVE").last();
        EXPECT_EQ(last.value("Common").toMap().value("Reception Port").toLongLong(), port)
            << last.keys().join(",").toStdString() << " " << last.value("Common").typeName();
    }
    // The count is the base for the two steps that follow: the change to 53220 makes it one more,
    // restoring adds nothing, and the synchronisation box makes it two more.
    const auto sent = requests(*daemon, "ACTION_ENVSETTING_SAVE").size();
    page.txtPort->setText("53220");
    page.changeReceptionPort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.receptionPort == 53220; }, 20000));
    // Restore at 53220 only resets the field.
    page.txtPort->setText("54000");
    page.doDefault();
    settle();
    EXPECT_EQ(page.txtPort->text(), "53220");
    EXPECT_EQ(requests(*daemon, "ACTION_ENVSETTING_SAVE").size(), sent + 1);

    // The synchronisation box sends "ProfileSync" with the scanner's serial and follows the state.
    ASSERT_FALSE(page.btnTamarackProfileSync->isHidden());
    // The click is placed 8 pixels from the left edge, on the box itself. A check box reacts on
    // its indicator and label, which the middle of a wide widget can miss.
    QTest::mouseClick(page.btnTamarackProfileSync, Qt::LeftButton, {},
                      QPoint(8, page.btnTamarackProfileSync->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return requests(*daemon, "ACTION_ENVSETTING_SAVE").size() == sent + 2; }, 20000));
    const QVariantMap save = requests(*daemon, "ACTION_ENVSETTING_SAVE").last();
    EXPECT_EQ(save.value("Common").toMap().value("ProfileSync"), 1);
    EXPECT_EQ(save.value("DeviceSerialNo"), "H");
    // The waiting sheet closing marks the end of the request. Only then do the boxes show the
    // stored state, and the one for the other model follows although it was not the one clicked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.profileSyncWaitingCtl->m_bSheetShowing(); }, 20000));
    EXPECT_TRUE(page.btnTamarackProfileSync->isChecked());
    EXPECT_TRUE(page.btnTamarackProfileSyncTamarackL->isChecked());
}

TEST_F(ScannerPage, RefusedSyncPutsBothBoxesBack) {
    openWith({device("H", 51, "0T00", 30)}, 53220, 0);
    // The same script as in the test above but with error code 3, so the save is refused after the
    // boxes have already changed.
    auto daemon = daemonAnswering(3);
    Page page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 1; }, 10000));
    // setChecked() changes the boxes without a click, so the save comes from the direct call below
    // and is sent once. Both are set to see that both are put back to the stored 0.
    page.btnTamarackProfileSync->setChecked(true);
    page.btnTamarackProfileSyncTamarackL->setChecked(true);
    page.changeProfileSync(page.btnTamarackProfileSync);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.btnTamarackProfileSync->isChecked(); }, 20000));
    EXPECT_FALSE(page.btnTamarackProfileSyncTamarackL->isChecked());
    EXPECT_FALSE(page.profileSyncWaitingCtl->m_bSheetShowing());
}

TEST_F(ScannerPage, FirmwareAnswersAndDeletionConfirmations) {
    openWith({device("C", 19, "0Q00", 30), device("B", 32, "0A00", 20)}, 53220, 0, "C", 3);
    Page page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 2; }, 10000));

    struct Code {
        qint64 code;
        const char* key;
    };
    // 0 without the firmware tool's status file reads as a failure.
    for (const Code c : {Code{196609, "IDS_MSG_UPDATEFIRM_NETWORK"},
                         Code{196610, "IDS_MSG_UPDATEFIRM_NETWORK"}, Code{196611, "IDS_MSG_UPDATEFIRM_ERR"},
                         Code{-9998, "IDS_MSG_NOT_FIRMUPDATE"}, Code{66564, "IDS_MSG_UPDATEFIRM"},
                         Code{7, "IDS_MSG_UPDATEFIRM_ERR"}, Code{0, "IDS_MSG_UPDATEFIRM_ERR"}}) {
        // Counting before each post shows that a code raises exactly one alert. The alert comes up
        // within post(), so it can be checked without a wait.
        const auto before = alerts_->alerts().size();
        post(QVDeviceFirmUpdate, {{"errorcode", c.code}});
        ASSERT_EQ(alerts_->alerts().size(), before + 1) << c.code;
        // The codes are not handled one to one: 196609 and 196610 share the network message, while
        // 7, which has no message of its own, falls back to the general failure that 196611 gives
        // too.
        EXPECT_EQ(alerts_->alerts().last().key, c.key) << c.code;
    }
    // Without a code only the sheet closes.
    const auto before = alerts_->alerts().size();
    post(QVDeviceFirmUpdate, {});
    EXPECT_EQ(alerts_->alerts().size(), before);

    // Not connected: the update asks for the connection first.
    page.updateFirmware();
    EXPECT_EQ(alertKeys().last(), "IDS_FirmUpdate_Main_Message_DeviceNotConnect");

    // A Condor that is off is asked about twice; the second No deletes nothing.
    alerts_->setAnswer(1);
    // mid(n) leaves out the alerts of the steps before, so the list holds just what this deletion
    // asked.
    const auto n = alerts_->alerts().size();
    page.deleteScanner();
    EXPECT_EQ(alertKeys().mid(n), (QStringList{"IDS_MSG_SCAN_DEL"}));
    alerts_->setAnswer(0);
    // The call stands for the first question's confirming button, which the earlier answer 1 did
    // not press. It leads on to the second question, the one for a scanner that is off.
    page.deleteCallBack(qv::profiles::kAlertFirstButtonReturn);
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_SCAN_OFF_DEL");
    // A Robin is asked once.
    page.scannerTable->selectRow(1);
    alerts_->setAnswer(1);
    const auto m = alerts_->alerts().size();
    page.deleteScanner();
    // The question depends on the model: type 32 is asked with a key of its own and type 19 with
    // the ordinary one. Answer 1 ends it after that single question.
    EXPECT_EQ(alertKeys().mid(m), (QStringList{"IDS_MSG_SCAN_DEL_NOBRACKEN"}));
}

// ---- the detail window ----

namespace {

// Puts a scanner's details into the slice as the answer to a request for them, without a daemon.
// The page windows that show details read them from there, so a test sets a window's content with
// this call and then waits for a field to arrive.
void storeDetail(const qv::profiles::QVDeviceInfo& info) {
    qv::profiles::ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::PromiseAction>(
        QStringLiteral("##QVReduxKit-PreferencesWnd-GetDeviceDetailInfo##"),
        QString::fromLatin1(kPreferenceCommonKey), QVariantMap{}, QVariant(), false,
        [info](const auto&, const auto& fulfilled, const auto&) {
            fulfilled(QVariantMap{{"DeviceDetail", QVariant::fromValue(info)}});
        }));
    settle();
    QApplication::processEvents();
}

// Fills the fields the windows look at. The scan count doubles as a marker: tests give it a new
// value and wait for that value, which tells them that these details and not earlier ones have
// arrived.
qv::profiles::QVDeviceInfo detail(const QString& serial, qint64 state, qint64 connect, qint64 power,
                                  qint64 battery, qint64 scans = 0) {
    qv::profiles::QVDeviceInfo d;
    d.DeviceSerialNo = serial;
    d.DeviceState = state;
    d.ConnectType = connect;
    d.Power = power;
    d.BatteryLeft = battery;
    d.ScanCount = scans;
    d.FirmwareVersion = QStringLiteral("0B00");
    return d;
}

} // namespace

TEST_F(ScannerPage, DetailWindowShowsPowerBatteryAndCount) {
    openWith(
        {device("D2A0001", 32, "0A00", 30), device("C1", 19, "0A00", 20, 1), device("P1", 50, "0A00", 10)});
    QVScannerDetailWndController w;
    const QString charging = qv::strings::localizedString("IDS_DEVICEINFO_POWERCHARGING");
    const QString battery = qv::strings::localizedString("IDS_DEVICEINFO_BATTERYPOWER");
    // The last field says whether the charging note follows the percentage in the text.
    struct Case {
        qint64 left, connect;
        const char* image;
        bool note;
    };
    int n = 0;
    for (const Case c :
         {Case{9, 768, "Battery_Remain_1_C", true}, Case{10, 768, "Battery_Remain_2_C", true},
          Case{39, 768, "Battery_Remain_2_C", true}, Case{40, 4096, "Battery_Remain_3_N", false},
          Case{70, 768, "Battery_Remain_4_C", true}, Case{99, 4096, "Battery_Remain_4_N", false},
          Case{100, 768, "Battery_Remain_5_C", false}, Case{-3, 768, "Battery_Remain_1_C", true}}) {
        // The counter rises with each case, so the wait cannot be satisfied by the details of the
        // case before, even where two cases show the same picture.
        storeDetail(detail("D2A0001", 1, c.connect, 2, c.left, ++n));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.deviceInfo.ScanCount == n; }, 10000)) << c.left;
        // The picture's number follows the charge: 9 gives 1, 10 and 39 give 2, 40 gives 3, 70 and
        // 99 give 4, and 100 gives 5. A negative charge takes the lowest picture. The ending is C
        // for the USB connection 768 and N for the network 4096.
        EXPECT_EQ(w.batteryImageName, c.image) << c.left;
        // The text shows the number as it came, even -3. The note is left out over the network,
        // and also at 100 although the scanner is on USB.
        EXPECT_EQ(w.textfieldBattery->text(),
                  battery + "  " + QString::number(c.left) + "%" + (c.note ? charging : QString()))
            << c.left;
    }
    // The details carry a serial and no type, so the name has to come from the scanner of that
    // serial in the list openWith() stored.
    EXPECT_EQ(w.textfieldScannerName->text(), "Quvindra Auklet");
    EXPECT_EQ(w.textfieldFirmwareVer->text(), "0B00");

    // Power 3 shows "-"; another model has no battery picture; the count is grouped.
    storeDetail(detail("P1", 1, 0x3000, 3, 50, 12345));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.deviceInfo.ScanCount == 12345; }, 10000));
    EXPECT_EQ(w.textfieldBattery->text(), "-");
    EXPECT_TRUE(w.imageViewBattery->isHidden());
    // 0x3000 is neither the network value nor a USB version with a text, so the window shows a
    // hyphen.
    EXPECT_EQ(w.textfieldUSBType->text(), "-");
    // The expected text is made with the same default locale as the window's, since the grouping
    // sign differs between languages.
    EXPECT_EQ(w.textfieldScanNumber->text(), QLocale().toString(qint64(12345)));

    // Details of a scanner that is off are ignored; a French interface names the receipt edition.
    storeDetail(detail("C1", 0, 768, 0, 0, 7));
    // The count of 7 would show if the details had been taken. State 0 marks the scanner as off,
    // so the window keeps the previous ones.
    EXPECT_EQ(w.deviceInfo.ScanCount, 12345);
    // A default-constructed QLocale is a copy of the current default. It is kept because
    // setDefault() acts on the whole process and later tests compare texts and numbers.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    storeDetail(detail("C1", 1, 768, 0, 0, 8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.deviceInfo.ScanCount == 8; }, 10000));
    EXPECT_EQ(w.textfieldScannerName->text(), "Quvindra Condor Édition Reçus");
    QLocale::setDefault(before);

    // OK asks the preferences core to close the window.
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    settle();
    const auto state = qv::profiles::ProfileStore::shared()->currentState();
    // A request to open or close a window is data in the slice: the window's id and an action
    // under the status key. This test has no main controller, so the request is read there and the
    // window itself is not closed by it.
    const auto request = state->value(kPreferenceCommonKey)
                             .toMap()
                             .value(PREFERENCESINFO_KEY_PREFERENCES_STATUS)
                             .value<PreWndActionParam>();
    EXPECT_EQ(request.windowID, PreferenceState::scannerDetailWindow);
    EXPECT_EQ(request.action, PreWndAction::close);
}

// ---- the automatic power-off window ----

TEST(AutoPowerOffRules, TimesRowsAndBands) {
    using W = QVAutoPowerOffWindowController;
    // Type 52 starts at 20 and has no 0, while the other types start at 60 and end with 0, the
    // entry that turns the automatic power-off off.
    EXPECT_EQ(W::rowsFor(52).powerOffTimes, (QList<qint64>{20, 60, 120, 240, 480}));
    for (qint64 type : {32, 50, 18, 99})
        EXPECT_EQ(W::rowsFor(type).powerOffTimes, (QList<qint64>{60, 120, 240, 480, 0})) << type;
    struct Rows {
        qint64 type;
        bool battery, launch;
    };
    // The two extra rows exclude each other in this table: type 32 has the battery row, types 50
    // and 52 the launch mode, and type 18 neither.
    for (const Rows r :
         {Rows{32, true, false}, Rows{50, false, true}, Rows{52, false, true}, Rows{18, false, false}}) {
        EXPECT_EQ(W::rowsFor(r.type).battery, r.battery) << r.type;
        EXPECT_EQ(W::rowsFor(r.type).launchMode, r.launch) << r.type;
    }
    // One height of the window for a type and the measured height nh of its note. The result moves
    // in steps of 18 and does not simply grow with nh: for type 32, 18 gives 180, 35 gives 162 and
    // 36 gives 198. A change to the bands has to keep these pairs.
    struct Band {
        qint64 type;
        int nh, height;
    };
    for (const Band b :
         {Band{32, 18, 180}, Band{32, 36, 198}, Band{32, 17, 162}, Band{32, 35, 162}, Band{50, 20, 228},
          Band{52, 54, 246}, Band{50, 0, 210}, Band{18, 34, 162}, Band{18, 40, 180}, Band{18, 16, 144}})
        EXPECT_EQ(W::windowHeight(b.type, b.nh), b.height) << b.type << " " << b.nh;
}

TEST_F(ScannerPage, AutoPowerOffSavesAndCancelRestores) {
    openWith({device("P1", 50, "0A00", 30)});
    EXPECT_TRUE(busConnected());
    auto daemon = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on", "ACTION_DEVICE_SAVEDEVICE set ERROR_CODE 0",
                    "--on", "ACTION_DEVICE_SAVEDEVICE reply"});
    ASSERT_TRUE(daemon->ready());
    QVAutoPowerOffWindowController w;
    // This scanner is not in the list given to openWith(). The window takes the record carried by
    // the action, so the list does not need it.
    QVDevice merlin = device("M1", 52, "0A00", 30);
    merlin.PowerOffTime = 20;
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::plain(
        PreferencesMainActionTypes::showAutoPowerOffWindow, QVariant::fromValue(merlin)));
    settle();
    // The serial is waited for first, because the time and the rows checked below are set from the
    // same record.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.selectedDevice.DeviceSerialNo == "M1"; }, 10000));
    // The entries carry their times as qint64 data, so the tests compare and look up times and not
    // the translated captions. 20 exists for type 52 alone.
    EXPECT_EQ(w.btnUSBConnection->currentData().toLongLong(), 20);
    EXPECT_TRUE(w.btnBatteryDrive->isHidden());
    EXPECT_FALSE(w.btnLaunchMode->isHidden());
    EXPECT_TRUE(w.txtNormalModeDes->isHidden());

    QVDevice plover = device("P1", 50, "0A00", 30);
    plover.PowerOffTime = 240;
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::plain(
        PreferencesMainActionTypes::showAutoPowerOffWindow, QVariant::fromValue(plover)));
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.selectedDevice.DeviceSerialNo == "P1"; }, 10000));
    // Showing another scanner in the same window replaces the entries as well: type 50 has no 20,
    // and its stored 240 must be found in the new list.
    EXPECT_EQ(w.btnUSBConnection->currentData().toLongLong(), 240);

    // Cancel puts the stored times back.
    w.btnUSBConnection->setCurrentIndex(w.btnUSBConnection->findData(QVariant::fromValue(qint64(60))));
    w.doCancel();
    // The user's 60 is dropped because the selected record still holds 240; changing the box does
    // not touch that record.
    EXPECT_EQ(w.btnUSBConnection->currentData().toLongLong(), 240);

    // No automatic power-off writes PowerOff 0 with the time 0.
    w.btnUSBConnection->setCurrentIndex(w.btnUSBConnection->findData(QVariant::fromValue(qint64(0))));
    // findData() gives -1 for a missing entry, and the box would then have no selection. The check
    // makes sure that the 0 really was there before OK is pressed.
    ASSERT_GE(w.btnUSBConnection->currentIndex(), 0);
    w.doOk();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !requests(*daemon, "ACTION_DEVICE_SAVEDEVICE").isEmpty(); }, 20000));
    const QVariantMap sent = requests(*daemon, "ACTION_DEVICE_SAVEDEVICE").first().value("Device").toMap();
    EXPECT_EQ(sent.value("DeviceSerialNo"), "P1");
    // The saved record must say that automatic power-off is off and not just carry a time of 0. On
    // a failure the message lists the keys that were sent.
    EXPECT_EQ(sent.value("PowerOff").toLongLong(), 0) << QStringList(sent.keys()).join(",").toStdString();
}

// ---- the consumables window ----

TEST_F(ScannerPage, ConsumablesCaptionsConfirmationsAndReset) {
    openWith({device("K1", 18, "0A00", 30), device("P1", 50, "0A00", 20)});
    EXPECT_TRUE(busConnected());
    auto daemon = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on", "ACTION_DEVICE_EXPEND_RESET set ERROR_CODE 0",
                    "--on", "ACTION_DEVICE_EXPEND_RESET reply"});
    ASSERT_TRUE(daemon->ready());
    QVConsumeInfoWindowController w;
    // The detail has to name a scanner that openWith() listed, since the captions and the rows
    // depend on the model and the detail has no type.
    auto info = detail("K1", 1, 768, 0, 0, 12345);
    info.RollerSetCount = 4321;
    info.RollerSet = 200000;
    storeDetail(info);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.deviceInfo.DeviceSerialNo == "K1"; }, 10000));
    EXPECT_EQ(w.consumeTotal->text(), QLocale().toString(qint64(12345)));
    EXPECT_EQ(w.rollerSetCountEx->text(), qv::strings::localizedString("IDS_CONSUME_COUNTEX"));
    EXPECT_EQ(w.rollerSuggestDes->text(), qv::strings::localizedString("IDS_CONSUME_BOXEX"));
    // The pad row belongs to the model of type 50 below; for type 18 it stays hidden.
    EXPECT_TRUE(w.assySetCount->isHidden());

    // No sends nothing.
    alerts_->setAnswer(1);
    // The answer is set to 1, so the question comes up and nothing follows. The empty request list
    // after settle() proves that the refusal stops before the daemon.
    w.clickRollerReset();
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_ROLLER_RESET");
    settle();
    EXPECT_TRUE(requests(*daemon, "ACTION_DEVICE_EXPEND_RESET").isEmpty());

    // A Plover shows its pad rows; a confirmed reset sets the counter to 0 on the daemon's answer.
    auto plover = detail("P1", 1, 768, 0, 0, 50);
    plover.RollerSetCount = 10;
    plover.PadAssyCount = 1234;
    plover.PadSet = 5000;
    storeDetail(plover);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.deviceInfo.DeviceSerialNo == "P1"; }, 10000));
    EXPECT_FALSE(w.assySetCount->isHidden());
    EXPECT_EQ(w.assySetCount->text(), QLocale().toString(qint64(1234)));
    EXPECT_EQ(w.rollerSetCountEx->text(), qv::strings::localizedString("IDS_CONSUME_ROLLSET_HERONI"));
    // The answer is still 1, so this click just shows the other model's question. Had it sent
    // something, the count of one request further down would fail.
    w.clickRollerReset();
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_ROLLER_HERONI_RESET");
    alerts_->setAnswer(0);
    w.clickAssyReset();
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_ASSY_RESET");
    // The counter goes to 0 when the daemon has answered with 0 and not at the click, which is why
    // it is waited for. The roller's 10 stays, so the reset touches one counter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.deviceInfo.PadAssyCount == 0; }, 20000));
    EXPECT_EQ(w.assySetCount->text(), "0");
    EXPECT_EQ(w.rollerSetCount->text(), "10");
    const auto sent = requests(*daemon, "ACTION_DEVICE_EXPEND_RESET");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("DeviceSerialNo"), "P1");
    // The reset type tells the daemon which part was replaced; the pad is sent as 1.
    EXPECT_EQ(sent[0].value("ResetType").toLongLong(), 1);

    // Details of a scanner that is off leave the window as it is.
    auto off = plover;
    // Off details with a count of 99 are offered on purpose. The text staying at 0 shows that they
    // were ignored and not that they were equal.
    off.DeviceState = 0;
    off.PadAssyCount = 99;
    storeDetail(off);
    EXPECT_EQ(w.assySetCount->text(), "0");
}

// ---- the IP address window ----

TEST(IPAddressRules, OctetCorrectionsAddressPartsAndHolderName) {
    using W = QVIPAddressWindowController;
    // The octet's place from 1 to 4, the typed number and the correction. No value means that the
    // typed number may stay.
    struct Case {
        int octet;
        qint64 typed;
        std::optional<int> fixed;
    };
    // The first place allows 1 to 223 without 127, the loopback net, which becomes 126. The two
    // middle places are cut at 255 and may be 0. The last allows 1 to 254, so 0 becomes 1 and 255
    // becomes 254.
    for (const Case c : {Case{1, 127, 126}, Case{1, 0, 1}, Case{1, 224, 223}, Case{1, 223, std::nullopt},
                         Case{1, 1, std::nullopt}, Case{2, 300, 255}, Case{2, 0, std::nullopt},
                         Case{3, 256, 255}, Case{4, 255, 254}, Case{4, 0, 1}, Case{4, 254, std::nullopt}})
        EXPECT_EQ(W::correctedOctet(c.octet, c.typed), c.fixed) << c.octet << " " << c.typed;
    // Empty parts are dropped and exactly four must be left. 1..2.3.4 still has four and is taken,
    // while 192.168..10 has just three and gives no address.
    EXPECT_EQ(W::octetsOf("192.168.0.10"), (QStringList{"192", "168", "0", "10"}));
    EXPECT_FALSE(W::octetsOf("192.168..10").has_value());
    EXPECT_EQ(W::octetsOf("1..2.3.4"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_FALSE(W::octetsOf("").has_value());
    // The text is 83 characters long and comes back as 64, so a name sent by another computer
    // cannot blow up the message it is shown in. The next line shows a line break turned into a
    // space for the same use.
    EXPECT_EQ(W::holderName(QString(80, 'a') + "<b>").size(), 64);
    EXPECT_EQ(W::holderName("pc\nx"), "pc x");
}

TEST_F(ScannerPage, IPAddressWindowConnectsAndStoresTheAddress) {
    QVDevice plover = device("P1", 50, "0A00", 30);
    // The two odd addresses are chosen from the rule above: this one still gives four parts and
    // fills the fields, the other one gives none and leaves them empty.
    plover.Ip = QStringLiteral("1..2.3.4");
    QVDevice other = device("R1", 32, "0A00", 20);
    other.Ip = QStringLiteral("192.168..10");
    openWith({plover, other}, 53220, 0, "P1", 1);
    EXPECT_TRUE(busConnected());
    auto daemon = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on", "ACTION_DEVICE_IP_CONNECT set ERROR_CODE 0",
                    "--on", "ACTION_DEVICE_IP_CONNECT reply"});
    ASSERT_TRUE(daemon->ready());
    // Each of the daemon's answers the store hands on closes the address window's request, under an
    // id of its own: the answers applied so far, counted by their ids.
    std::mutex answersLock;
    // The set is filled by the store's listener and read by the test, possibly on different
    // threads, so both sides take the lock. A set and not a counter is used because the same
    // request can be seen again in a later state.
    QSet<QString> answers;
    const auto subscription = qv::profiles::ProfileStore::shared()->subscribe(
        qv::redux::makeListener([&](const QVariant&, const QVariant& n) {
            const auto status = n.toMap()
                                    .value(kPreferenceCommonKey)
                                    .toMap()
                                    .value(PREFERENCESINFO_KEY_PREFERENCES_STATUS)
                                    .value<PreWndActionParam>();
            const QString id = status.param.toMap().value(QStringLiteral("id")).toString();
            // Lets through only a close request for the address window that carries an id. Other
            // changes of the slice also call the listener and must not count as an answer.
            if (status.windowID != PreferenceState::IPAddressWindow || status.action != PreWndAction::close ||
                id.isEmpty())
                return;
            std::lock_guard guard(answersLock);
            answers.insert(id);
        }));
    const auto answersApplied = [&] {
        std::lock_guard guard(answersLock);
        return answers.size();
    };
    QVIPAddressWindowController w;
    // The parameter is the serial followed by the record. R1's address cannot be read, so the
    // fields are empty and OK stays disabled until an address is typed.
    w.prepareShowWindow(QVariantList{"R1", QVariant::fromValue(other)});
    EXPECT_EQ(w.txtIP1->text(), "");
    EXPECT_FALSE(w.btnOk->isEnabled());
    w.prepareShowWindow(QVariantList{"P1", QVariant::fromValue(plover)});
    EXPECT_EQ((QStringList{w.txtIP1->text(), w.txtIP2->text(), w.txtIP3->text(), w.txtIP4->text()}),
              (QStringList{"1", "2", "3", "4"}));
    EXPECT_TRUE(w.btnOk->isEnabled());

    // A typed octet out of range is corrected after its message.
    w.txtIP1->setText("127");
    // Setting the text in code is not a typed change, so the window's handler is called by hand,
    // as for the other fields below.
    w.controlTextDidChange(w.txtIP1);
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_IP_OUTOFRANGE");
    // The correction comes through the event loop after the message and not within the handler, so
    // it is waited for. 127 is not allowed in the first place and becomes 126.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.txtIP1->text() == "126"; }, 10000))
        << w.txtIP1->text().toStdString();
    w.txtIP4->clear();
    w.controlTextDidChange(w.txtIP4);
    EXPECT_FALSE(w.btnOk->isEnabled());

    // "010" is sent and stored as 10; a Plover asks for the forced connection at once.
    w.txtIP1->setText("010");
    w.txtIP4->setText("3");
    w.txtIP2->setText("1");
    w.txtIP3->setText("2");
    // One call after the last field is enough to enable OK again, since the check takes the whole
    // address and not just the field passed.
    w.controlTextDidChange(w.txtIP4);
    w.doOk();
    // While connecting, Cancel is disabled, so the window cannot be left before the answer has
    // arrived.
    EXPECT_TRUE(w.isConnecting());
    EXPECT_FALSE(w.btnCancel->isEnabled());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !requests(*daemon, "ACTION_DEVICE_IP_CONNECT").isEmpty(); }, 20000));
    const QVariantMap sent = requests(*daemon, "ACTION_DEVICE_IP_CONNECT").first();
    // The leading zero is dropped and the number read as decimal, so 010 is sent as 10 and not as
    // the octal 8.
    EXPECT_EQ(sent.value("IP"), "10.1.2.3");
    EXPECT_EQ(sent.value("ForceConnect").toLongLong(), 1);
    EXPECT_EQ(sent.value("DeviceSerialNo"), "P1");
    // The daemon's own answer is applied before the answers below are played, so that it cannot come
    // late and undo the admission request they end with.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answersApplied() == 1; }, 20000)) << answersApplied();
    // The listener refers to locals of this test, and the answers played below are not to be
    // counted, so it ends here.
    subscription->unsubscribe();

    // The daemon's answers as the core hands them on.
    const auto alertsBefore = alerts_->alerts().size();
    alerts_->setAnswer(1);
    // A text as the answer is the name of the computer that holds the scanner. The 100 letters are
    // cut to 64 by the name rule, so no run of 65 may appear in the message.
    w.connectionAnswered(QString(100, 'h'));
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_SCANNER_TO_PC_CONNECT");
    EXPECT_FALSE(alerts_->alerts().last().message.contains(QString(65, 'h')));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.btnCancel->isEnabled(); }, 10000));
    EXPECT_FALSE(w.btnCancel->isHidden());
    for (const auto& [code, key] :
         {std::pair{2, "IDS_MSG_IP_ERROR_2"}, std::pair{4, "IDS_MSG_SCANNER_NOT_FIND"},
          std::pair{5, "IDS_MSG_SCANNER_PROFILE_LIMIT"}, std::pair{9, "IDS_MSG_IP_ERROR_1"}}) {
        // Error numbers arrive in the same method as the name. 2, 4 and 5 have messages of their
        // own and 9 gets the general one.
        w.connectionAnswered(code);
        EXPECT_EQ(alertKeys().last(), key) << code;
    }
    // One alert for the name and four for the numbers; a message shown twice would break the
    // count.
    EXPECT_EQ(alerts_->alerts().size(), alertsBefore + 5);
    for (const auto& [admit, key] : {std::pair{1, "IDS_ERRORMSG_DEVICEADMIT_FAILED"},
                                     std::pair{2, "IDS_ERRORMSG_DEVICEADMIT_CANCELORTIMEOUT"},
                                     std::pair{3, "IDS_MSG_SCANNER_NOT_FIND"}}) {
        // These are the outcomes of the admission at the scanner. After each of them Cancel is
        // visible again, so the user can leave or try once more.
        w.deviceAdmitCheck({{"DeviceAdmit", admit}});
        EXPECT_EQ(alertKeys().last(), key) << admit;
        QApplication::processEvents();
        EXPECT_FALSE(w.btnCancel->isHidden());
    }
    // 6 means that the scanner asks for admission. It raises no alert but a request in the slice
    // to open another window.
    w.connectionAnswered(6);
    settle();
    // Reads the window request from the store afresh at each call, so the wait below sees each new
    // state.
    const auto admissionNow = [] {
        return qv::profiles::ProfileStore::shared()
            ->currentState()
            ->value(kPreferenceCommonKey)
            .toMap()
            .value(PREFERENCESINFO_KEY_PREFERENCES_STATUS)
            .value<PreWndActionParam>();
    };
    // The request for the admission window is waited for in the store, not read once after one pass
    // of its queue: under load the store still held the request before it.
    QTest::qWaitFor(
        [&] {
            const auto a = admissionNow();
            return a.windowID == PreferenceState::scanCheckAgainWindow && a.action == PreWndAction::open;
        },
        30000);
    // The state is read once more after the wait. If the wait ran out, the two checks below then
    // report the request that was really there.
    const auto admission = admissionNow();
    EXPECT_EQ(admission.windowID, PreferenceState::scanCheckAgainWindow);
    EXPECT_EQ(admission.action, PreWndAction::open);

    // Connected: done, and the address connected to is in the scanner's record.
    w.connectionAnswered(0);
    settle();
    // Cancel disappears once the connection is done, since there is nothing left to cancel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.btnCancel->isHidden(); }, 10000));
    QString stored;
    // The record is looked up in the store's list and not in the window, because it is the stored
    // address that the next opening will show.
    for (const QVDevice& d : getDevices())
        if (d.DeviceSerialNo == "P1") stored = d.Ip;
    EXPECT_EQ(stored, "10.1.2.3");
}

// The daemon's answer that the scanner asks for admission opens the admission sheet over the address
// window; its Cancel tells the daemon and closes the sheet through the preferences.
TEST_F(ScannerPage, TheAdmissionSheetOpensOverTheAddressWindowAndCancels) {
    QVDevice plover = device("P1", 50, "0A00", 30);
    // The address is complete, so OK is enabled as soon as the window opens and nothing has to be
    // typed.
    plover.Ip = QStringLiteral("10.1.2.3");
    openWith({plover}, 53220, 0, "P1", 1);
    EXPECT_TRUE(busConnected());
    auto daemon = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on", "ACTION_DEVICE_IP_CONNECT set ERROR_CODE 6",
                    "--on", "ACTION_DEVICE_IP_CONNECT reply", "--on", "ACTION_DEVICE_ADMIT_CANCEL reply"});
    ASSERT_TRUE(daemon->ready());
    // The main controller turns window requests in the slice into real windows. The test before
    // played the answers on a bare window; here the whole path from the daemon's 6 to the sheet
    // runs.
    QVPreferencesMainController controller([] { return PreferencesWindowEnvironment{}; });
    controller.preferencesController()->window()->show();
    PreWndActionParam open;
    open.windowID = PreferenceState::IPAddressWindow;
    open.beforeWindowID = PreferenceState::preferenceWindow;
    open.action = PreWndAction::open;
    open.modal = true;
    open.param = QVariantList{"P1", QVariant::fromValue(plover)};
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::windowAction(open));
    // The pointer is tested before it is used, because the controller may not have made the window
    // yet while the request is under way.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return controller.IPAddressWindowController() &&
                   controller.IPAddressWindowController()->dialog()->isVisible();
        },
        10000));
    auto* w = controller.IPAddressWindowController();
    ASSERT_TRUE(w->btnOk->isEnabled());
    w->doOk();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return controller.scanCheckAgainWindowController() &&
                   controller.scanCheckAgainWindowController()->isVisible();
        },
        20000));
    auto* sheet = controller.scanCheckAgainWindowController();
    // The sheet must hang on the address dialog and not on the main window, or it would not lie
    // over the window that started the connection.
    EXPECT_EQ(sheet->parentWidget(), w->dialog());
    EXPECT_TRUE(sheet->bFromPre);
    EXPECT_TRUE(sheet->txtCheckLabel()->text().contains(plover.DeviceName));
    QTest::mouseClick(sheet->btnCancel(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isVisible(); }, 10000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !requests(*daemon, "ACTION_DEVICE_ADMIT_CANCEL").isEmpty(); }, 20000));
    // The cancellation reaches the daemon exactly once, although the sheet is then also closed
    // through the slice.
    EXPECT_EQ(requests(*daemon, "ACTION_DEVICE_ADMIT_CANCEL").size(), 1);
    w->dialog()->hide();
    controller.preferencesController()->window()->hide();
}

// ---- the scanner selection window ----

TEST_F(ScannerPage, SelectionWindowWizardLimitsAndSwitch) {
    openWith({});
    storeDetail(detail("", 1, 0, 0, 0));
    QVDeviceSelectionWndController w;
    QStringList wizard;
    // Replaces the start of the wizard program, so the test records the mode it would be started
    // with and no process runs.
    w.launchWizard = [&](const QString& mode, QWidget*) { wizard << mode; };
    w.dialog()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.dialog()));
    w.prepareShowWindow();
    EXPECT_FALSE(w.btnScannerSelect->isEnabled());
    // Return presses the default button. With no scanner to select, that has to be the one that
    // adds a scanner, and the wizard is asked for with -account.
    QTest::keyClick(w.dialog(), Qt::Key_Return);
    EXPECT_EQ(wizard, QStringList{"-account"});

    QList<QVDevice> ten;
    for (int i = 0; i < 10; ++i)
        ten << device(QStringLiteral("S%1").arg(i), 18, "0A00", 100 - i);
    // The first nine of the ten records are used first, so the step to the limit is a single added
    // scanner.
    setDevices(ten.mid(0, 9));
    storeDetail(detail("S0", 1, 0, 0, 0, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.scanSettingViewDevicesArr.size() == 9; }, 10000));
    EXPECT_TRUE(w.btnScannerAdd->isEnabled());
    EXPECT_TRUE(w.btnScannerSelect->isEnabled());
    // Type 18 shows its serial after the name, as on the scanner page. S0 is the oldest at 100
    // minutes and so is the first row.
    EXPECT_EQ(w.tableBrackenList->model()->index(0, 0).data().toString(), "Scanner S0-S0");
    setDevices(ten);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.scanSettingViewDevicesArr.size() == 10; }, 10000));
    EXPECT_FALSE(w.btnScannerAdd->isEnabled());

    // While a helper program started from the preferences runs, everything is locked; another
    // program's end does not unlock it.
    w.noteApplicationLaunch(0);
    for (QWidget* c : std::initializer_list<QWidget*>{w.tableBrackenList, w.btnScannerAdd, w.btnScannerSelect,
                                                      w.btnCancel})
        EXPECT_FALSE(c->isEnabled());
    // The process id of the test itself is certainly not that of a started helper, so this end
    // must leave the window locked.
    w.noteApplicationTerminated(::getpid());
    EXPECT_FALSE(w.btnCancel->isEnabled());
}

TEST_F(ScannerPage, SelectionWindowWaitsForTheSwitchAndRefusesAnOffScanner) {
    // B is the scanner in use and A the one the window will switch to, so selecting really needs a
    // switch.
    openWith({device("A", 50, "0A00", 30), device("B", 50, "0A00", 20)}, 53220, 0, "B", 3);
    storeDetail(detail("A", 1, 0, 0, 0));
    EXPECT_TRUE(busConnected());
    {
        // The daemon does not answer: the switch runs and nothing is decided.
        auto silent = std::make_unique<qv::testing::BusPeer>(QStringLiteral("QvhResident"),
                                                             QStringList{"--name", "QVXPC_PROCESS_DEVICE"});
        ASSERT_TRUE(silent->ready());
        QVDeviceSelectionWndController w;
        w.dialog()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.dialog()));
        // The window is filled within this call, so the list can be checked without waiting.
        w.prepareShowWindow();
        ASSERT_EQ(w.scanSettingViewDevicesArr.size(), 2);
        w.doSelect();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !requests(*silent, "ACTION_PROFILE_DEVCHANGE").isEmpty(); }, 20000));
        // Details can arrive for other reasons while the switch runs. They must not be taken for
        // its result, so the sheet stays and no message appears.
        storeDetail(detail("A", 1, 0, 0, 0, 2));
        EXPECT_TRUE(w.waitingController->m_bSheetShowing());
        EXPECT_TRUE(alerts_->alerts().isEmpty());
    }
    // The switch ends with the chosen scanner not connected: the message, the window stays.
    auto daemon = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on", "ACTION_PROFILE_DEVCHANGE set ERROR_CODE 5",
                    "--on", "ACTION_PROFILE_DEVCHANGE reply"});
    // The silent peer and its window are gone at the end of the block above. Both peers use the
    // same bus name, so the second could not take it earlier.
    ASSERT_TRUE(daemon->ready());
    QVDeviceSelectionWndController w;
    w.dialog()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.dialog()));
    w.prepareShowWindow();
    w.doSelect();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !requests(*daemon, "ACTION_PROFILE_DEVCHANGE").isEmpty(); }, 20000));
    // The details arrive again after the answer with code 5. This time the switch has ended, and
    // the message for an unconnected scanner is what they lead to.
    storeDetail(detail("A", 1, 0, 0, 0, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertKeys().contains("IDS_MSG_SELECTDEVICEOFF"); }, 20000))
        << alertKeys().join(",").toStdString();
    EXPECT_FALSE(w.waitingController->m_bSheetShowing());
    // The window has to stay so that the user can choose another scanner.
    EXPECT_TRUE(w.dialog()->isVisible());
}

// ---- pictures ----

TEST_F(ScannerPage, Pictures) {
    // Shows a widget, compares it with its golden picture and hides it again. The comparison gets
    // a function and not an image, so it can grab anew until the drawing has settled.
    const auto shoot = [](QWidget* w, const char* name) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        settle();
        qv::testing::compareWithGoldenOnceSettled([w] { return w->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), name);
        w->hide();
    };
    struct PageCase {
        const char* name;
        QList<QVDevice> devices;
        bool arabic;
    };
    for (const PageCase& c :
         {PageCase{
              "scanner_page_falcon", {device("F1", 17, "0U00", 30), device("K1", 18, "0A00", 20)}, false},
          PageCase{"scanner_page_harrier", {device("H1", 51, "0T00", 30)}, false},
          PageCase{"scanner_page_empty", {}, false},
          PageCase{"scanner_page_arabic", {device("P1", 50, "0A00", 30)}, true}}) {
        // The default locale is set before the page is made and put back after it is gone. The
        // inner block ends the page in between, so its texts and its direction belong to one
        // locale throughout.
        const QLocale before;
        if (c.arabic) QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        openWith(c.devices, 53220);
        {
            Page page;
            shoot(&page, c.name);
        }
        QLocale::setDefault(before);
    }

    openWith({device("D2A0001", 32, "0A00", 30), device("P1", 50, "0A00", 20)});
    {
        QVScannerDetailWndController w;
        storeDetail(detail("D2A0001", 1, 768, 2, 55, 12345));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.deviceInfo.ScanCount == 12345; }, 10000));
        shoot(w.dialog(), "scanner_detail_robin");
    }
    {
        QVDevice p = device("P1", 50, "0A00", 20);
        p.Ip = QStringLiteral("192.168.0.10");
        QVIPAddressWindowController w;
        w.prepareShowWindow(QVariantList{"P1", QVariant::fromValue(p)});
        // The text is set on both sides of IPAddressDesign(): before it, so that the layout works
        // with this text, and after it, so that the picture shows it whatever the call wrote.
        w.txtDes->setText(qv::strings::localizedString("IDS_IPADDRESS_DES_CONNECTING"));
        w.IPAddressDesign(false);
        w.txtDes->setText(qv::strings::localizedString("IDS_IPADDRESS_DES_CONNECTING"));
        // No connection runs here, so the look of a running one is put together by hand: fields
        // and buttons disabled and the waiting picture shown.
        for (QWidget* c :
             std::initializer_list<QWidget*>{w.txtIP1, w.txtIP2, w.txtIP3, w.txtIP4, w.btnOk, w.btnCancel})
            c->setEnabled(false);
        w.waittingImg->show();
        shoot(w.dialog(), "ip_address_connecting");
        w.IPAddressDesign(true);
        shoot(w.dialog(), "ip_address_done");
    }
    for (const auto& [name, type] :
         {std::pair{"auto_power_off_robin", qint64(32)}, std::pair{"auto_power_off_plover", qint64(50)},
          std::pair{"auto_power_off_merlin", qint64(52)}}) {
        QVAutoPowerOffWindowController w;
        QVDevice d = device("X", type, "0A00", 20);
        // The time must be an entry of the type's list. Type 52 shows its special 20, and 240
        // exists for the other two.
        d.PowerOffTime = type == 52 ? 20 : 240;
        w.showWindowWithAutoSleepTime(d);
        shoot(w.dialog(), name);
    }
    {
        QVConsumeInfoWindowController w;
        auto info = detail("P1", 1, 768, 0, 0, 12345);
        info.RollerSetCount = 2345;
        info.RollerSet = 200000;
        info.PadAssyCount = 345;
        info.PadSet = 50000;
        storeDetail(info);
        // The pad limit is waited for and not the scan count, because the detail window above
        // already used 12345 scans.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.deviceInfo.PadSet == 50000; }, 10000));
        shoot(w.dialog(), "consumables_plover");
    }
}

// ---- the firmware update tool and adding a scanner ----

TEST_F(ScannerPage, FirmwareToolStartsWithTheStatusFileAndAddingSavesForTheWizard) {
    ASSERT_TRUE(busConnected());
    openWith({device("F1", 17, "0U00", 30)});
    Page page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 1; }, 10000));

    // The tool: a stand-in that stays, started with the status file's path as its one argument.
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("firmtool"));
    const QString tool = dir + "/QueltQvFirmwareUpdate";
    const QString record = dir + "/record.txt";
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_FAKEHELPER_PATH), tool));
    // The copy is made executable explicitly so that it can be started as a program.
    QFile(tool).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Registers the copy under the helper's id, so the page starts it the ordinary way. The fixed
    // arguments make it write down what it was started with and stay running until it is ended.
    qv::launch::Registry::shared().setProgram({helperBundleId(2), tool, {"--record", record, "--stay"}, {}});
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           "/Quelt/Quvindra/Quvindra Zove/Wizard";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString status = folder + "/QueltQvFirmwareUpdate.plist";
    // With this file in place code 0 means that the tool can be started. In the test of the
    // firmware answers the same code without the file reads as a failure.
    ASSERT_TRUE(qv::plist::writePlist(status, QVariantMap{{"FirmVer", "0V00"}}, qv::plist::Format::Xml));

    // No update is running, so the waiting sheet is put up by hand. Its button is disabled to make
    // the change visible: it becoming enabled shows that the notice was handled.
    page.updateWaitingCtl->showWaitingSheetOnParent(page.window(), 17);
    ASSERT_TRUE(page.updateWaitingCtl->m_bSheetShowing());
    page.updateWaitingCtl->btnOpen()->setEnabled(false);
    post(QVDeviceFirmUpdate, {{"errorcode", 0}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.updateWaitingCtl->btnOpen()->isEnabled(); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The record is one line split by tabs. Its first field is dropped and the rest are the
    // arguments, here the path of the status file alone.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed().split('\t').mid(1), QStringList{status});
    // The tool's end closes the sheet.
    const auto pid = appProcessIdentifier();
    // Without a process id there is nothing to end, and kill must not be called with a made-up
    // number, so the test stops here in that case.
    ASSERT_TRUE(pid);
    ::kill(*pid, SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.updateWaitingCtl->m_bSheetShowing(); }, 30000));

    // Add: the save asks for the scanners on USB and, once saved, the window closes for the wizard.
    auto daemon = daemonAnswering();
    alerts_->setAnswer(0);
    page.addScanner();
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_SCAN_ADD");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !requests(*daemon, "ACTION_ENVSETTING_SAVE").isEmpty(); }, 20000));
    // The flag in the save makes the daemon look for scanners on USB, whose list the wizard gets
    // in the next test.
    EXPECT_EQ(requests(*daemon, "ACTION_ENVSETTING_SAVE").first().value("isNeedDevice").toLongLong(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto s = qv::profiles::ProfileStore::shared()->currentState();
            const auto r = s->value(kPreferenceCommonKey)
                               .toMap()
                               .value(PREFERENCESINFO_KEY_PREFERENCES_STATUS)
                               .value<PreWndActionParam>();
            // Adding ends in a request to close the preferences window. No main controller takes
            // part in this test, so the request stays in the slice, where it can be read.
            return r.windowID == PreferenceState::preferenceWindow && r.action == PreWndAction::close;
        },
        20000));
    EXPECT_FALSE(page.delScanWaitingCtl->m_bSheetShowing());
}

// The window closed to add a scanner hands over to the set-up wizard with the scanners the save
// found on USB and the panel's state.
TEST_F(ScannerPage, AddingAScannerClosesTheWindowIntoTheWizard) {
    ASSERT_TRUE(busConnected());
    openWith({device("F1", 17, "0U00", 30)});
    QVPreferencesMainController controller([] { return PreferencesWindowEnvironment{}; });
    int closed = 0;
    // Counts the closings, so that one close both happens and is not reported twice.
    controller.onWindowClosed = [&] { ++closed; };
    Page page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.scanSettingViewDevicesArr.size() == 1; }, 10000));

    const QString dir = QString::fromStdString(qv::testing::makeTempDir("wizard"));
    const QString wizard = dir + "/QVHomeWizard";
    const QString record = dir + "/record.txt";
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_FAKEHELPER_PATH), wizard));
    QFile(wizard).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qv::launch::Registry::shared().setProgram(
        {helperBundleId(qint64(QVPAppType::wizard)), wizard, {"--record", record}, {}});
    const QString usb = dir + "/usb.plist";
    // Two numbers stand for the scanners found on USB. Being different from each other and from
    // the flags, they can be told apart in the wizard's arguments.
    ASSERT_TRUE(qv::plist::writePlist(usb, QVariantList{3, 7}, qv::plist::Format::Xml));
    auto daemon = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on", "ACTION_ENVSETTING_SAVE set ERROR_CODE 0",
                    "--on", "ACTION_ENVSETTING_SAVE setfile USBConnectDevice " + usb, "--on",
                    "ACTION_ENVSETTING_SAVE set LCDStatus 1", "--on", "ACTION_ENVSETTING_SAVE reply"});
    ASSERT_TRUE(daemon->ready());

    alerts_->setAnswer(0);
    page.addScanner();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 30000));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The arguments are built from the answer: -add, then the two numbers in their order, then the
    // state 1 joined to its name as LCDStatus1.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed().split('\t').mid(1),
              (QStringList{"-add", "3", "7", "LCDStatus1"}));
    EXPECT_EQ(closed, 1);
    // The flag for open preferences has to be cleared on closing, or the program would go on
    // treating the window as open.
    EXPECT_FALSE(qv::profiles::ProfileStoreFlags::bPreOpen);
    const auto pid = appProcessIdentifier();
    ASSERT_TRUE(pid);
    ::kill(*pid, SIGTERM);
}

// A failure the daemon reports for a scanner is one alert with its message; the window stays.
TEST_F(ScannerPage, AReportedFailureIsOneAlertAndTheWindowStays) {
    openWith({device("P1", 50, "0A00", 20)}, 53220, 0, "P1", 4);
    QVPreferencesMainController controller([] { return PreferencesWindowEnvironment{}; });
    ASSERT_TRUE(busConnected());
    auto daemon = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on", "ACTION_DEVICE_EXPEND_RESET set ERROR_CODE 23",
                    "--on", "ACTION_DEVICE_EXPEND_RESET reply"});
    ASSERT_TRUE(daemon->ready());
    QVConsumeInfoWindowController w;
    auto plover = detail("P1", 1, 768, 0, 0, 50);
    // The pad counter gets a value that is not 0, so that a reset wrongly carried out would be
    // seen at the end.
    plover.PadAssyCount = 1234;
    storeDetail(plover);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.deviceInfo.DeviceSerialNo == "P1"; }, 10000));
    w.dialog()->show();
    alerts_->setAnswer(0);
    const qsizetype before = alerts_->alerts().size();
    w.clickAssyReset();
    // Two alerts are expected: the question before the reset and the failure. The answer 0
    // confirms the first, so the request is sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() == before + 2; }, 20000));
    EXPECT_EQ(alerts_->alerts().last().message, qv::strings::localizedString("IDS_MSG_RESET_OCCUPIED"));
    settle();
    // Both the main controller and the window could react to the failure. Counting again after
    // settle() makes sure that no second message follows.
    EXPECT_EQ(alerts_->alerts().size(), before + 2);
    EXPECT_TRUE(w.dialog()->isVisible());
    // A refused reset leaves the counter as it was, since the scanner still has its old count.
    EXPECT_EQ(w.deviceInfo.PadAssyCount, 1234);
}

// A helper program started from the window covers it until it ends; the Wi-Fi tool's end with the
// wizard to go on starts the set-up wizard for the scanner's type, and the window stays covered.
TEST_F(ScannerPage, TheWifiToolCoversTheWindowAndItsEndHandsOverToTheWizard) {
    openWith({device("P1", 50, "0A00", 30)}, 53220, 0, "P1", 1);
    QVPreferencesMainWindowController w(PreferencesWindowEnvironment{});
    w.showPrefrencesWindow(1);
    w.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window()));
    auto* page = w.scannerController;
    // The page needs a selected scanner before the Wi-Fi button can do something, so its record is
    // waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->getDeviceInfo().has_value(); }, 10000));
    // The daemon's details of the selected scanner, as the page's selection asks for them.
    storeDetail(detail("P1", 1, 4096, 0, 0));

    const QString dir = QString::fromStdString(qv::testing::makeTempDir("wifitool"));
    // Puts a copy of the helper program under the given name and registers it for one helper type.
    // Each copy writes to a record of its own, so the test can tell which program started. Returns
    // the record's path.
    const auto helper = [&](qint64 type, const QString& name) {
        const QString program = dir + "/" + name;
        EXPECT_TRUE(QFile::copy(QStringLiteral(QV_FAKEHELPER_PATH), program));
        QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString record = dir + "/" + name + ".txt";
        qv::launch::Registry::shared().setProgram(
            {helperBundleId(type), program, {"--record", record, "--stay"}, {}});
        return record;
    };
    // Reads the arguments a helper was started with. A record that cannot be opened gives an empty
    // list, so the comparison fails and the test does not break off.
    const auto arguments = [](const QString& record) {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed().split('\t').mid(1)
                                           : QStringList();
    };
    const QString wifiRecord = helper(qint64(QVPAppType::QueltQvWifiTool), "QueltQvWifiTool");
    const QString wizardRecord = helper(qint64(QVPAppType::wizard), "QVHomeWizard");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           "/Quelt/Quvindra/Quvindra Zove/Wizard";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The tool leaves word in this file on what comes next. Skip_QVWizard 0 means that the wizard
    // is not skipped, so the tool's end goes on to it.
    ASSERT_TRUE(qv::plist::writePlist(folder + "/QueltQvConnectionWizard.plist",
                                      QVariantMap{{"Skip_QVWizard", 0}}, qv::plist::Format::Xml));

    page->clickWifiSet();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(wifiRecord); }, 30000));
    // The Wi-Fi tool gets the scanner's type, here 50, as its one argument.
    EXPECT_EQ(arguments(wifiRecord), QStringList{"50"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isCovered(); }, 10000));
    // Covered, the window does not close.
    w.window()->close();
    QApplication::processEvents();
    EXPECT_TRUE(w.window()->isVisible());

    const auto tool = appProcessIdentifier();
    ASSERT_TRUE(tool);
    // A click that makes the covered window key brings the tool back to the front a moment later.
    QList<qint64> activated;
    // The activator is one hook for the whole process, held by reference. It is swapped for a
    // recorder and put back from the copy below, so later tests get the real one.
    auto& activator = qv::dazu::QVProgressWndCtl::applicationActivator();
    const auto kept = activator;
    activator = [&](qint64 pid) { activated << pid; };
    w.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window(), 20000));
    // A window that is already active gets no new event from activateWindow(), so the change is
    // also sent by hand.
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(w.window(), &activation);
    // The tool is brought forward with a short delay, so the call is waited for. Its process id
    // must be the tool's and not the window's own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !activated.isEmpty(); }, 10000));
    EXPECT_EQ(activated.last(), qint64(*tool));
    activator = kept;
    ::kill(*tool, SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(wizardRecord); }, 30000));
    // The wizard is told to read the file the tool left and gets the scanner's type.
    EXPECT_EQ(arguments(wizardRecord), (QStringList{"-plist", "50"}));
    // The cover must not lift between the two programs, or the user could change settings while
    // the wizard is starting.
    EXPECT_TRUE(w.isCovered());
    const auto wizard = appProcessIdentifier();
    ASSERT_TRUE(wizard);
    // Shows that the process now watched is the wizard. Its end, and not the tool's, is what
    // uncovers the window.
    EXPECT_NE(*wizard, *tool);
    ::kill(*wizard, SIGTERM);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isCovered(); }, 30000));
    EXPECT_FALSE(page->isLauchedWifiTool);
    // The file lies in the data folder and not in the test's own directory, so it would otherwise
    // still be there for a later start.
    QFile::remove(folder + "/QueltQvConnectionWizard.plist");
    w.window()->hide();
}

// ---- the certificate entry window ----

TEST(CertificateRules, DaemonAnswersAndWhichCloseTheWindow) {
    // One answer of the daemon, the key of its message and whether the window closes after it.
    struct Case {
        qint64 code;
        const char* key;
        bool closes;
    };
    // Success and the two codes for a scanner that was not found, 20 and 21, close the window,
    // because another try there would be of no use. Problems with the file or the password leave
    // it open so that the user can correct them.
    for (const Case& c :
         {Case{0, "IDS_MSG_CERTIFICATE_SUCCESS", true}, Case{-1, "IDS_MSG_CERTIFICATE_FILE_NOT_EXIST", false},
          Case{-2, "IDS_MSG_CERTIFICATE_FILE", false}, Case{-3, "IDS_MSG_CERTIFICATE_FILE_OVERSIZE", false},
          Case{20, "IDS_MSG_CERTIFICATE_SCANNER_NOT_FOUND", true},
          Case{21, "IDS_MSG_CERTIFICATE_SCANNER_NOT_FOUND", true},
          Case{32, "IDS_MSG_CERTIFICATE_PASSWORD", false}, Case{7, "IDS_MSG_CERTIFICATE_FAILED", false}}) {
        const auto a = QVPreferencesMainController::certificateAnswer(c.code);
        EXPECT_EQ(a.error.generateMsgMode().strInfo, c.key) << c.code;
        EXPECT_EQ(a.closes, c.closes) << c.code;
        // 7 has no message of its own. It is passed as an argument so that the general failure
        // text can name the number; the known codes need none.
        EXPECT_EQ(a.arguments, c.code == 7 ? QVariantList{7} : QVariantList{}) << c.code;
    }
}

TEST_F(ScannerPage, CertificateWindowKindsPathsAndTheDaemonsAnswer) {
    EXPECT_TRUE(busConnected());
    auto daemon = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on", "ACTION_DEVICE_CERT_REGISTER set ERROR_CODE 32",
                    "--on", "ACTION_DEVICE_CERT_REGISTER reply"});
    ASSERT_TRUE(daemon->ready());
    QVPreferencesMainController core([] { return PreferencesWindowEnvironment{}; });
    core.onWindowClosed = [] {};
    // Completes the loading at once without an error, so the main window opens although the
    // scripted peer does not answer a request for the settings.
    core.loadSettings = [](QVPreferencesMainController::SettingsDone done) { done(std::nullopt); };
    openWith({device("F1", 17, "0T99", 30)}, 53220, 0, "F1", 1);
    // The core opens its window when openWith() fills the slice. The certificate window is
    // requested after that, because it opens over the main one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.openWindow() != nullptr; }, 10000));
    PreWndActionParam open;
    open.windowID = PreferenceState::certificateEntryWindow;
    open.beforeWindowID = PreferenceState::preferenceWindow;
    open.action = PreWndAction::open;
    open.modal = true;
    open.param = QStringLiteral("F1");
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::windowAction(open));
    settle();
    QVCertificateEntryWindowController* w = core.certificateEntryWindowController();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->dialog()->isVisible(); }, 10000));
    EXPECT_EQ(w->deviceSerialNo, "F1");

    // OK without a file says so and sends nothing.
    QTest::mouseClick(w->btnOk, Qt::LeftButton);
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_CERTIFICATE_FILE_CHOOSE");
    EXPECT_FALSE(w->isWaiting());

    // Each kind offers its own file types and keeps its own path.
    QStringList offered;
    QString next;
    // Stands in for the file dialog. It notes the file types it was offered and returns the path
    // in next, which the test changes between clicks.
    w->runPanel = [&](const QStringList& types) -> std::optional<QString> {
        offered = types;
        return next;
    };
    next = "/certs/client.p12";
    QTest::mouseClick(w->btnChoose, Qt::LeftButton);
    EXPECT_EQ(offered, (QStringList{"p12", "pfx"}));
    QTest::keyClicks(w->txtPsw, " secret pass~");
    EXPECT_EQ(w->txtPsw->text(), "secret pass~"); // the leading space is refused
    // Switching to the CA kind shows that kind's own path, still empty, and hides the password,
    // which belongs to the client kind.
    QTest::mouseClick(w->checkboxCA, Qt::LeftButton);
    EXPECT_EQ(w->txtFile->text(), "");
    EXPECT_TRUE(w->txtPsw->isHidden());
    next = "/certs/ca.pem";
    QTest::mouseClick(w->btnChoose, Qt::LeftButton);
    EXPECT_EQ(offered, (QStringList{"cer", "crt", "der", "pem"}));
    // Going back and forth brings up both paths again, so a switch neither loses a path nor
    // carries it over to the other kind.
    QTest::mouseClick(w->checkboxClient, Qt::LeftButton);
    EXPECT_EQ(w->txtFile->text(), "/certs/client.p12");
    QTest::mouseClick(w->checkboxCA, Qt::LeftButton);
    EXPECT_EQ(w->txtFile->text(), "/certs/ca.pem");

    // A CA certificate goes as type 2 without the password typed for the client kind; the
    // daemon's 32 leaves the window open after its message.
    const auto before = alerts_->alerts().size();
    QTest::mouseClick(w->btnOk, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !requests(*daemon, "ACTION_DEVICE_CERT_REGISTER").isEmpty(); }, 20000));
    const QVariantMap sent = requests(*daemon, "ACTION_DEVICE_CERT_REGISTER").first();
    EXPECT_EQ(sent.value("DeviceSerialNo"), "F1");
    const QVariantMap cert = sent.value("Certificate").toMap();
    EXPECT_EQ(cert.value("type").toLongLong(), 2);
    EXPECT_EQ(cert.value("Path"), "/certs/ca.pem");
    // The password was typed before and is still kept for the client kind. It must not travel with
    // a CA certificate.
    EXPECT_EQ(cert.value("Password"), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() > before; }, 20000));
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_CERTIFICATE_PASSWORD");
    EXPECT_FALSE(w->isWaiting());
    EXPECT_TRUE(w->dialog()->isVisible());

    // A client certificate carries its password; success closes the window after its message.
    daemon.reset();
    daemon = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on", "ACTION_DEVICE_CERT_REGISTER set ERROR_CODE 0",
                    "--on", "ACTION_DEVICE_CERT_REGISTER reply"});
    // The first peer was ended before this one was made, since both use the same bus name. The new
    // one has no records, so first() below is the client request.
    ASSERT_TRUE(daemon->ready());
    // Going back to the client kind has to restore both its path and its password, as the request
    // below shows.
    QTest::mouseClick(w->checkboxClient, Qt::LeftButton);
    const auto before2 = alerts_->alerts().size();
    QTest::mouseClick(w->btnOk, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !requests(*daemon, "ACTION_DEVICE_CERT_REGISTER").isEmpty(); }, 20000));
    const QVariantMap client =
        requests(*daemon, "ACTION_DEVICE_CERT_REGISTER").first().value("Certificate").toMap();
    EXPECT_EQ(client.value("type").toLongLong(), 1);
    EXPECT_EQ(client.value("Path"), "/certs/client.p12");
    EXPECT_EQ(client.value("Password"), "secret pass~");
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() > before2; }, 20000));
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_CERTIFICATE_SUCCESS");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->dialog()->isVisible(); }, 10000));

    // With no daemon on the bus the request fails: the sheet closes with the network message and
    // the window stays for another try.
    daemon.reset();
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::windowAction(open));
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->dialog()->isVisible(); }, 10000));
    w->runPanel = [](const QStringList&) -> std::optional<QString> {
        return QStringLiteral("/certs/ca.pem");
    };
    QTest::mouseClick(w->checkboxCA, Qt::LeftButton);
    QTest::mouseClick(w->btnChoose, Qt::LeftButton);
    const auto before3 = alerts_->alerts().size();
    QTest::mouseClick(w->btnOk, Qt::LeftButton);
    // With no one to answer, the failure comes from the bus and may take longer than a scripted
    // answer, hence the longer limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() > before3; }, 60000));
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_SIGNIN_NETWORK");
    EXPECT_FALSE(w->isWaiting());
    EXPECT_TRUE(w->dialog()->isVisible());
    w->dialog()->hide();

    // Reopening starts on the client kind with nothing chosen or typed.
    qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::windowAction(open));
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->dialog()->isVisible(); }, 10000));
    EXPECT_TRUE(w->isClientKind());
    EXPECT_EQ(w->txtFile->text(), "");
    EXPECT_EQ(w->txtPsw->text(), "");
    QDialog* d = w->dialog();
    // The pictures are of the window in front with Cancel focused, as it opens: which button looks
    // like the default one follows the focus.
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    // The focus is set explicitly because it decides which button is drawn as the default one. It
    // is set again for the second picture, as the click on the CA kind comes in between.
    w->btnCancel->setFocus();
    qv::testing::compareWithGoldenOnceSettled([d] { return d->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "certificate_client");
    QTest::mouseClick(w->checkboxCA, Qt::LeftButton);
    w->btnCancel->setFocus();
    qv::testing::compareWithGoldenOnceSettled([d] { return d->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "certificate_ca");
    // Cancel closes it.
    QTest::mouseClick(w->btnCancel, Qt::LeftButton);
    settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->dialog()->isVisible(); }, 10000));
}

// ---- the network time window ----

TEST(NetworkTimeRules, DaemonAnswersShownOverTheWindow) {
    // The flag tells whether the scanner is the type 51 model, which has a wording of its own for
    // code 5.
    struct Case {
        qint64 code;
        bool harrier;
        const char* key; // null: no message
    };
    for (const Case& c : {Case{0, false, nullptr}, Case{1, false, "IDS_MSG_SCANNEROCCUPYERR_FORNTP"},
                          Case{2, false, "IDS_MSG_SCANNERSETFAIL_FORNTP"}, Case{3, false, nullptr},
                          Case{4, false, "IDS_MSG_SCANNERNOTCONNECT_FORNTP"},
                          Case{5, false, "IDS_MSG_SCANNERWIFICONNECTERR_FORNTP"},
                          Case{5, true, "IDS_MSG_SCANNERWIFICONNECTERR_FORNTPHARRIER"},
                          Case{7, false, nullptr}, Case{-1, false, nullptr}}) {
        const auto e = QVPreferencesMainController::networkTimeAnswer(c.code, c.harrier);
        // The presence of a message is asserted first, so that the error is not read when there is
        // none. 0, 3, 7 and -1 give no message.
        ASSERT_EQ(e.has_value(), c.key != nullptr) << c.code;
        if (e) {
            EXPECT_EQ(e->generateMsgMode().strInfo, c.key) << c.code;
        }
    }
}

TEST_F(ScannerPage, NetworkTimeWindowMethodsAndTheDaemonsAnswer) {
    EXPECT_TRUE(busConnected());
    auto daemon = std::make_unique<qv::testing::BusPeer>(
        QStringLiteral("QvhResident"),
        QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on", "ACTION_DAZU_SET_NTPINFO set ERROR_CODE 2",
                    "--on", "ACTION_DAZU_SET_NTPINFO reply"});
    ASSERT_TRUE(daemon->ready());
    QStringList closings;
    // The observer writes to a local list, so its token is kept and removed at the end of the
    // test; a later notice would otherwise reach a list that is gone.
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("CloseNetworkTimeSetWindow"), nullptr,
        [&](const qv::Notification& n) { closings << n.userInfo.value("action").toString(); });
    QVPreferencesMainController core([] { return PreferencesWindowEnvironment{}; });
    core.onWindowClosed = [] {};
    core.loadSettings = [](QVPreferencesMainController::SettingsDone done) { done(std::nullopt); };
    int profileWindowsTold = 0;
    core.networkTimeSetForProfileWindows = [&] { ++profileWindowsTold; };
    openWith({device("H1", 51, "0T00", 30)}, 53220, 0, "H1", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.openWindow() != nullptr; }, 10000));
    // Opens the network time window with a list of the serial, the method as a number, the
    // server's name and whether a profile window asked for it. Wrong kinds can be passed as well,
    // which the test uses further down.
    const auto openWithParam = [](const QVariant& param) {
        PreWndActionParam open;
        open.windowID = PreferenceState::networkTimeSetWindow;
        open.beforeWindowID = PreferenceState::preferenceWindow;
        open.action = PreWndAction::open;
        open.modal = true;
        open.param = param;
        qv::profiles::ProfileStore::shared()->dispatch(PreferencesMainActionCreator::windowAction(open));
        settle();
    };

    // Manual with no name: the field waits for a name, OK for a character.
    openWithParam(QVariantList{"H1", qint64(3), "", false});
    QVNetworkTimeSettingWindowController* w = core.networkTimeWindowController();
    ASSERT_TRUE(w);
    // Visibility alone is not enough, as the window may still hold its earlier method; the wait
    // ends when the parameter has been taken over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->dialog()->isVisible() && w->serverType == 3; }, 10000));
    QApplication::processEvents();
    EXPECT_TRUE(w->txtIPAddress->isEnabled());
    EXPECT_EQ(w->txtIPAddress->placeholderText(),
              qv::strings::localizedString("IDS_PREFERENCEWND_LABELIPADRESSBACK"));
    EXPECT_FALSE(w->btnOk->isEnabled());
    QTest::keyClicks(w->txtIPAddress, "n");
    EXPECT_TRUE(w->btnOk->isEnabled());
    // OK follows the text with each key, in both directions, because the manual method cannot do
    // without a server name.
    QTest::keyClick(w->txtIPAddress, Qt::Key_Backspace);
    EXPECT_FALSE(w->btnOk->isEnabled());
    QTest::keyClicks(w->txtIPAddress, "ntp_1"); // the underscore is refused
    EXPECT_EQ(w->txtIPAddress->text(), "ntp1");

    // Switching methods empties the field.
    w->popMethod->setCurrentIndex(0);
    // Changing the index in code does not count as a choice by the user, so the action is called
    // by hand. Index 0 is method 1 and index 2 is method 3.
    w->popMethodAction();
    EXPECT_EQ(w->serverType, 1);
    EXPECT_EQ(w->txtIPAddress->text(), "");
    EXPECT_FALSE(w->txtIPAddress->isEnabled());
    // Method 1 needs no name, so OK is enabled although the field is empty and disabled.
    EXPECT_TRUE(w->btnOk->isEnabled());
    w->popMethod->setCurrentIndex(2);
    w->popMethodAction();
    EXPECT_EQ(w->txtIPAddress->text(), "");
    EXPECT_FALSE(w->btnOk->isEnabled());
    QTest::keyClicks(w->txtIPAddress, "time.example.org");
    qv::testing::compareWithGoldenOnceSettled([d = w->dialog()] { return d->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "network_time");

    // The scanner's 2 is shown over the window, which stays with the user's choice.
    const auto before = alerts_->alerts().size();
    QTest::mouseClick(w->btnOk, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !requests(*daemon, "ACTION_DAZU_SET_NTPINFO").isEmpty(); }, 20000));
    const QVariantMap sent = requests(*daemon, "ACTION_DAZU_SET_NTPINFO").first();
    EXPECT_EQ(sent.value("DeviceSerialNo"), "H1");
    EXPECT_EQ(sent.value("ServerType").toLongLong(), 3);
    EXPECT_EQ(sent.value("ServerName"), "time.example.org");
    // The daemon answered 2, which is a failure to set the time. The sheet goes, but the window
    // and the typed name stay for another try.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() > before; }, 20000));
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_SCANNERSETFAIL_FORNTP");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isWaiting(); }, 10000));
    EXPECT_TRUE(w->dialog()->isVisible());
    EXPECT_EQ(w->txtIPAddress->text(), "time.example.org");

    // Cancel from a profile window tells it so; a parameter of other types keeps the stored values.
    openWithParam(QVariantList{"H1", qint64(1), "ignored", true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isFromAddEdit && w->serverType == 1; }, 10000));
    QApplication::processEvents();
    // The name given with method 1 is dropped, since that method has no name to show.
    EXPECT_EQ(w->txtIPAddress->text(), "");
    EXPECT_FALSE(w->txtIPAddress->isEnabled());
    EXPECT_TRUE(w->btnOk->isEnabled());
    // The method comes as the text 3 here. The whole parameter is refused rather than converted,
    // so method 1 stays.
    openWithParam(QVariantList{"H1", "3", "x", true});
    QApplication::processEvents();
    EXPECT_EQ(w->serverType, 1);
    QTest::mouseClick(w->btnCancel, Qt::LeftButton);
    settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->dialog()->isVisible(); }, 10000));
    // A single entry shows that the cancel was told to the profile window, and that the earlier
    // use from the preferences posted nothing.
    EXPECT_EQ(closings, QStringList{"doCancel"});

    // The scanner's 3 tells the profile window the time is set and closes the window.
    daemon.reset();
    daemon = std::make_unique<qv::testing::BusPeer>(QStringLiteral("QvhResident"),
                                                    QStringList{"--name", "QVXPC_PROCESS_DEVICE", "--on",
                                                                "ACTION_DAZU_SET_NTPINFO set ERROR_CODE 3",
                                                                "--on", "ACTION_DAZU_SET_NTPINFO reply"});
    ASSERT_TRUE(daemon->ready());
    openWithParam(QVariantList{"H1", qint64(2), "", true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->dialog()->isVisible() && w->serverType == 2; }, 10000));
    QTest::mouseClick(w->btnOk, Qt::LeftButton);
    // 3 shows no message but counts as done: the profile window hears doOK as the second closing,
    // the callback runs once and the window closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closings.size() == 2; }, 20000));
    EXPECT_EQ(closings.last(), "doOK");
    EXPECT_EQ(profileWindowsTold, 1);
    // The flag goes to the daemon too, taken from the last value of the opening parameter.
    EXPECT_EQ(requests(*daemon, "ACTION_DAZU_SET_NTPINFO").first().value("IsFromAddEdit").toLongLong(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->dialog()->isVisible(); }, 10000));

    // With no daemon on the bus the setting fails: the sheet closes with the network message.
    daemon.reset();
    openWithParam(QVariantList{"H1", qint64(2), "", false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->dialog()->isVisible() && w->serverType == 2; }, 10000));
    const auto before2 = alerts_->alerts().size();
    QTest::mouseClick(w->btnOk, Qt::LeftButton);
    // As for the certificate, the failure comes from the bus without a peer, so the limit is
    // longer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts_->alerts().size() > before2; }, 60000));
    EXPECT_EQ(alertKeys().last(), "IDS_MSG_SIGNIN_NETWORK");
    EXPECT_FALSE(w->isWaiting());
    EXPECT_TRUE(w->dialog()->isVisible());
    w->dialog()->hide();
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

// ---- the proxy window ----

TEST(ProxyRules, HostAndPortChecksAndByteCuts) {
    using W = QVProxyInputWndController;
    struct Case {
        const char* host;
        const char* port;
        bool ok;
    };
    // Refused are a capital letter, a leading dot or hyphen, a trailing dot, a name ending in a
    // digit, a single letter, and addresses with a part above 255 or an empty one. The port has to
    // be from 1 to 65535: 0, 65536 and an empty text fail with a host that is fine.
    for (const Case& c :
         {Case{"proxy.example", "8080", true}, Case{"Proxy.example", "8080", false},
          Case{".proxy", "8080", false}, Case{"-proxy", "8080", false}, Case{"proxy.example1", "8080", false},
          Case{"proxy.", "8080", false}, Case{"192.168.1.10", "8080", true},
          Case{"192.168.1.300", "8080", false}, Case{"10..1.1", "8080", false}, Case{"gateway", "8080", true},
          Case{"g", "8080", false}, Case{"proxy.example", "0", false}, Case{"proxy.example", "65535", true},
          Case{"proxy.example", "65536", false}, Case{"proxy.example", "", false}})
        EXPECT_EQ(W::checkProxyNameAndPortNumber(c.host, c.port), c.ok) << c.host << " " << c.port;
    EXPECT_EQ(W::cutToUtf8Bytes(QString(17, u'a'), 16), QString(16, u'a'));
    // The limit counts bytes and not characters. The letter takes three bytes, so six make 18 and
    // five make 15; a sixth would pass 16 and goes as a whole.
    EXPECT_EQ(W::cutToUtf8Bytes(QString::fromUtf8("ああああああ"), 16), QString::fromUtf8("あああああ"));
    // Fifteen letters and a four-byte emoji make 19 bytes. Cutting at 16 would leave a broken
    // character, so the emoji is dropped and 15 bytes remain.
    EXPECT_EQ(W::cutToUtf8Bytes(QString::fromUtf8("aaaaaaaaaaaaaaa😀"), 16), QString(15, u'a'));
}

TEST_F(ScannerPage, ProxyWindowFillsFromTheDesktopAndHandsOverTheResult) {
    // A store in memory replaces the default keyring, so the test does not touch the user's own.
    auto keyring = std::make_shared<qv::keychain::InMemoryStore>();
    qv::keychain::setDefaultStore(keyring);
    qv::keychain::Attributes item;
    // The item is found by the proxy's host as the service and the user as the account. Both have
    // to match the desktop's proxy below for the password to be filled in.
    item.service = "proxy.example";
    item.account = "scanuser";
    keyring->save(item, "proxy-secret");
    DesktopProxy desktop{true, "proxy.example", 8080, "scanuser"};
    // The source refers to the local record, so changing that record later changes what the next
    // window finds.
    setDesktopProxySource([&] { return std::optional(desktop); });

    // Two levels tell three cases apart: no value means that the delegate was not called, an empty
    // inner value that it was called for Cancel, and a map that it got settings.
    std::optional<std::optional<QVariantMap>> handed;
    {
        // Source and keyring are in place before this line, because the window fills its fields
        // while it is constructed.
        QVProxyInputWndController w;
        w.delegate = [&](const std::optional<QVariantMap>& info) { handed = info; };
        EXPECT_TRUE(w.useProxyServer->isChecked());
        EXPECT_EQ(w.proxyName->text(), "proxy.example");
        EXPECT_EQ(w.portNumber->text(), "8080");
        EXPECT_EQ(w.userName->text(), "scanuser");
        EXPECT_EQ(w.password->text(), "proxy-secret");
        EXPECT_TRUE(w.useAuthenticationProxyServer->isChecked());
        EXPECT_TRUE(w.btnSetProxy->isEnabled());
        w.dialog()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.dialog()));
        qv::testing::compareWithGoldenOnceSettled([d = w.dialog()] { return d->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), "proxy");

        // An empty password disables Set; a 17th byte is cut.
        w.password->clear();
        EXPECT_FALSE(w.btnSetProxy->isEnabled());
        // Seventeen letters are typed and the q at the end is lost, which is the 16-byte cut
        // applied while typing.
        QTest::keyClicks(w.password, "abcdefghijklmnopq");
        EXPECT_EQ(w.password->text(), "abcdefghijklmnop");
        // A refused host shows the error line and hands over nothing.
        w.proxyName->setText("g");
        QTest::mouseClick(w.btnSetProxy, Qt::LeftButton);
        EXPECT_FALSE(w.proxyNameErr->isHidden());
        // The outer optional is still empty, so the delegate was not called at all for the refused
        // host.
        EXPECT_FALSE(handed.has_value());
        w.proxyName->setText("gateway");
        QTest::mouseClick(w.btnSetProxy, Qt::LeftButton);
        EXPECT_TRUE(w.proxyNameErr->isHidden());
        ASSERT_TRUE(handed.has_value() && handed->has_value());
        // The port is handed over as a text and not as a number, and the password in its cut form.
        EXPECT_EQ(**handed, (QVariantMap{{"ProxyName", "gateway"},
                                         {"ProxyPort", "8080"},
                                         {"ProxyAccount", "scanuser"},
                                         {"ProxyPassword", "abcdefghijklmnop"}}));
        // Without authentication the user and password stay behind; Cancel hands over nothing.
        w.useAuthenticationProxyServer->click();
        EXPECT_FALSE(w.password->isEnabled());
        QTest::mouseClick(w.btnSetProxy, Qt::LeftButton);
        // Both keys are still present but empty, although the fields had been filled, so the
        // receiver can read them without a check.
        EXPECT_EQ((*handed)->value("ProxyAccount"), "");
        EXPECT_EQ((*handed)->value("ProxyPassword"), "");
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        ASSERT_TRUE(handed.has_value());
        // Cancel calls the delegate too, with no map. That replaces the settings handed over
        // before and lets the receiver know that the window is done.
        EXPECT_FALSE(handed->has_value());
    }

    // No keyring item: no user, no password, authentication off; a proxy switched off keeps Set off.
    keyring->remove(item);
    // Nothing but the desktop's switch and the keyring item have changed, so host and user are
    // still known to the source when the next window is built.
    desktop.enabled = false;
    {
        QVProxyInputWndController w;
        EXPECT_FALSE(w.useProxyServer->isChecked());
        EXPECT_EQ(w.proxyName->text(), "proxy.example");
        EXPECT_TRUE(w.proxyName->isEnabled());
        // The desktop still names a user, but without a keyring item the name is left out as well,
        // and authentication stays off.
        EXPECT_EQ(w.userName->text(), "");
        EXPECT_EQ(w.password->text(), "");
        EXPECT_FALSE(w.useAuthenticationProxyServer->isChecked());
        EXPECT_FALSE(w.btnSetProxy->isEnabled());
    }
    // No desktop proxy (or no Wi-Fi): everything off and empty.
    setDesktopProxySource([] { return std::optional<DesktopProxy>(); });
    {
        QVProxyInputWndController w;
        EXPECT_FALSE(w.useProxyServer->isChecked());
        EXPECT_FALSE(w.proxyName->isEnabled());
        EXPECT_EQ(w.proxyName->text(), "");
        EXPECT_FALSE(w.btnSetProxy->isEnabled());
    }
    // The proxy source and the keyring are shared by the process. Both are reset, since the source
    // refers to a local record and later code must not find the test's store.
    setDesktopProxySource({});
    qv::keychain::setDefaultStore(nullptr);
}
