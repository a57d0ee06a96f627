// The entry controller of the profile windows, offscreen, against a recording store and host, with the
// scan daemon and the menu-bar program played by scripted peers on a private bus.
#include "TestApp.h"

#include "qv/profiles/main/QVProfileMainController.h"
#include "qv/profiles/main/QVProfileStoreBinding.h"
#include "qv/profiles/main/QVTaskController.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/main/QVProfileMessage.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>
#include <mutex>

using namespace qv::profiles;
using qv::testing::waitUntil;
using Client = qv::dazu::QVCommunicationClient;
using Peer = qv::testing::BusPeer;
using W = QVProfileWndID;
using Ctl = QVProfileMainController;

namespace {

// The profile windows' store as the controller sees it: what was dispatched, and a common slice the
// test sets, which notifies the listener from another thread as the real store does.
class RecordingStore : public QVProfileStoreAccess {
public:
    // Mirrors the reducer list of the real store in miniature: joining appends a key, and leaving
    // replaces the whole list with the placeholder. The construction test reads both states.
    void appendProfileCommonReducer() override { reducers << "ProfileCommon"; }
    void removeAllProfileReducers() override { reducers = QStringList{"ProfileDummy"}; }
    // One listener is held at a time. The unsubscriber captures this store, so the store must
    // outlive whoever holds it. The fixture ensures that by resetting the controller first.
    qv::redux::UnsubscriberPtr subscribe(const qv::redux::ListenerPtr& l) override {
        std::lock_guard lock(mutex);
        listener = l;
        return std::make_shared<qv::redux::Unsubscriber>([this] {
            std::lock_guard inner(mutex);
            listener.reset();
        });
    }
    // The action is recorded before a failure is returned, so a refused action still shows up in
    // types() and taken(). Nothing is reduced: the state the controller reads stays as the test
    // set it.
    std::optional<QString> dispatch(const ProfileStoreAction& action) override {
        std::lock_guard lock(mutex);
        actions << action;
        if (failing) return QStringLiteral("store refused the action");
        return std::nullopt;
    }
    // The pair is (current, previous). Since no reducer runs here, a test sets both by hand before
    // it sends the matching window action.
    std::pair<W, W> getCurrentWindowID() const override { return {current, previous}; }
    std::optional<QVComSetting> getCommonData() const override { return common; }
    std::optional<QVComSetting> preferenceCommonSetting() const override { return preferenceCommon; }
    // With no scanner selected the type and the AE value are 0 and the serial number is empty,
    // which are values the controller must cope with as well.
    qint64 getDeviceType() const override { return selected ? selected->DeviceType : 0; }
    qint64 getDeviceIsAE() const override { return selected ? selected->AEDevice : 0; }
    QString getSelectDeviceID() const override { return selected ? selected->DeviceSerialNo : QString(); }
    std::optional<QVDevice> selectedDevice() const override { return selected; }
    std::optional<QVProfile> scanProfileToSave() const override { return scanProfile; }

    // Moves the common slice to `param` (the state's one window action) and notifies from a thread.
    void setWindowAction(const WndActionParam& param) {
        // The old state is built before the slice is replaced, so the listener receives a true
        // before and after pair and can tell whether the window action changed.
        const QVariantMap oldState{{"ProfileCommon", slice}};
        slice = QVariantMap{{"WindowStatus", QVariant::fromValue(param)}};
        const QVariantMap newState{{"ProfileCommon", slice}};
        // The mutex is held while the listener runs. A listener that dispatched on this thread
        // would block for ever, so it has to hand its work to the main thread. The join ensures
        // that the listener has returned, but not that the queued work has run; settle() or
        // waitUntil() is needed for that.
        std::thread([this, oldState, newState] {
            std::lock_guard lock(mutex);
            if (listener) listener->next(oldState, newState);
        }).join();
    }
    QStringList types() {
        std::lock_guard lock(mutex);
        QStringList t;
        for (const ProfileStoreAction& a : actions)
            t << a.type;
        return t;
    }
    // Returns a copy taken under the lock, so a test can index into it while further actions
    // arrive.
    QList<ProfileStoreAction> taken() {
        std::lock_guard lock(mutex);
        return actions;
    }

    std::mutex mutex;
    qv::redux::ListenerPtr listener;
    QList<ProfileStoreAction> actions;
    QStringList reducers;
    QVariantMap slice;
    bool failing = false;
    W current = W::none, previous = W::none;
    std::optional<QVComSetting> common, preferenceCommon;
    std::optional<QVDevice> selected;
    std::optional<QVProfile> scanProfile;
};

// Stands in for the application around the profile windows. Plain fields are the answers the
// controller gets, and calls collects what it asked for, in order.
class RecordingHost : public QVProfileHost {
public:
    bool isScanInvalid() const override { return scanInvalid; }
    void showMainWindow() override {
        calls << "showMainWindow";
        // Really showing the widget matters: a later scan notice then finds the main window
        // visible and takes the other path.
        if (main) main->show();
    }
    QWidget* homeMainWindow() const override { return main; }
    QWidget* preferencesWindow() const override { return preferences; }
    void activateIgnoringOtherApps() override { calls << "activate"; }
    bool tutorialSwitch() const override { return tutorial; }
    void setTutorialSwitch(bool on) override { tutorial = on; }
    bool isScanningStatus() const override { return scanning; }
    bool isWizardRunning() const override { return false; }
    bool isWifiToolRunning() const override { return false; }
    qint64 selectDeviceTypeForScan() const override { return typeForScan; }
    bool openPreferences(qint64 page, bool fromMenu) override {
        // A false return says that the application has no preferences window, and the controller
        // then falls back to dispatching PreferencesInit to the store.
        if (!hasPreferences) return false;
        calls << QStringLiteral("preferences page %1 from menu %2").arg(page).arg(fromMenu);
        return true;
    }

    bool scanInvalid = false, tutorial = false, scanning = false, hasPreferences = false;
    qint64 typeForScan = 0;
    QWidget* main = nullptr;
    QWidget* preferences = nullptr;
    QStringList calls;
};

// Local notifications the controller posts, by name.
struct Posted {
    // An empty name and a null object match every notification, so an unexpected one shows up in
    // names too. The callback captures this object, so it must stay where it was built until the
    // destructor has removed the observer.
    Posted() {
        token = qv::NotificationCenter::defaultCenter().addObserver(
            {}, nullptr, [this](const qv::Notification& n) { names << n.name; });
    }
    ~Posted() { qv::NotificationCenter::defaultCenter().removeObserver(token); }
    QStringList names;
    qv::ObserverToken token;
};

// Builds the record in the dictionary form that notices carry, from the real QVDevice, so that its
// keys match what the controller parses.
QVariantMap deviceDict(const QString& serial, qint64 type) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceType = type;
    d.DeviceName = "Scanner " + serial;
    return d.toDict();
}

WndActionParam act(W open, W close, W active, QVProfileWndAction action, QVariant param = {}) {
    WndActionParam p;
    p.openID = open;
    p.closeID = close;
    p.activeID = active;
    p.action = action;
    p.param = std::move(param);
    return p;
}

// The notices of a table of cases, in order.
template <class Case> QList<QVariantMap> noticesOf(const std::vector<Case>& cases) {
    QList<QVariantMap> notices;
    for (const Case& c : cases)
        notices << c.notice;
    return notices;
}

// The counter gives every call a file of its own, notice-1.plist, notice-2.plist and so on. A peer
// that still has to read an earlier notice is therefore not handed a later one.
QString writeFile(const QVariant& value) {
    static int counter = 0;
    const QString path =
        QString::fromStdString(qv::testing::testRoot()) + QStringLiteral("/notice-%1.plist").arg(++counter);
    EXPECT_TRUE(qv::plist::writePlist(path, value, qv::plist::Format::Xml));
    return path;
}

class EntryControllerTest : public ::testing::Test {
protected:
    // The application object has to exist before the bus client connects, and one connection
    // serves the whole suite. The code starts at -1, so the assertion also fails if the callback
    // has not run by then.
    static void SetUpTestSuite() {
        qv::profiles::testing::app();
        int code = -1;
        client().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    static Client& client() { return qv::dazu::qvCommunicateClient(); }

    // The controller goes while the store and the host it refers to still exist. The alert
    // presenter and the program registry are shared by the whole process, so they are reset to
    // keep one test's recorder or script away from the next.
    void TearDown() override {
        if (daemon) client().unRegisterNotice(client().notificationID("ACTION_SCANNING_INFO"));
        controller.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qv::launch::Registry::shared().clear();
    }
    void make(QStringList daemonRules = {}) {
        // The rules are only stored here; startDaemon turns them into peer arguments, so make()
        // has to come first for them to count.
        daemonRules_ = std::move(daemonRules);
        controller = std::make_unique<Ctl>(&store, host, tasks, client());
    }
    // The daemon, scripted to send notice i to the home application when told "PLAYi", followed by a
    // marker the bus client hands to its own handler after the controller's.
    void startDaemon(const QList<QVariantMap>& notices) {
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE)};
        for (qsizetype i = 0; i < notices.size(); ++i) {
            // The notice and its marker travel in one file and thus in one send, so the marker
            // cannot overtake the notice. For i = 2 the trigger is PLAY2 and the marker carries
            // MARK 2.
            const QVariantList both{notices[i],
                                    QVariantMap{{"ACTION", "ACTION_SCANNING_INFO"}, {"MARK", int(i)}}};
            args << "--on"
                 << QStringLiteral("PLAY%1 sendfile QVXPC_PROCESS_DAZU %2").arg(i).arg(writeFile(both));
        }
        for (const QString& r : daemonRules_)
            args << "--on" << r;
        daemon = std::make_unique<Peer>("QvhResident", args);
        ASSERT_TRUE(daemon->ready());
        // The list is captured through a shared pointer, so a marker that arrives late does not
        // write into a destroyed fixture. Messages without MARK are skipped because some tests use
        // a bare ACTION_SCANNING_INFO as a notice.
        client().registerNotice("ACTION_SCANNING_INFO", [marks = marks](const QVariantMap& m) {
            if (!m.contains("MARK")) return;
            const int mark = m.value("MARK").toInt();
            // Passing through the main queue places the mark behind the work that the controller
            // queued there for the notice before it.
            qv::mainQueueAsync([marks, mark] { *marks << mark; });
        });
    }
    // Has the daemon send notice `i` and waits until the controller has handled it: its marker is
    // handled on the main thread after the notice.
    void play(int i) {
        // Clearing first allows the same notice to be played twice, as the USB test does: the mark
        // from the first time would otherwise end the second wait at once.
        marks->clear();
        client().sendMessageToManager({{"ACTION", QStringLiteral("PLAY%1").arg(i)}}, {});
        ASSERT_TRUE(waitUntil([&] { return marks->contains(i); }, 10000));
    }
    // Runs what the store's listener queued for the main thread.
    void settle() {
        // Qt delivers queued calls to one thread in the order they were posted. Once this one has
        // run, the work the listener posted earlier has run too, provided setWindowAction has
        // already returned.
        bool marked = false;
        QMetaObject::invokeMethod(
            qApp, [&] { marked = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(waitUntil([&] { return marked; }, 10000));
    }
    // Waits until the daemon has everything sent to it so far.
    void barrier() {
        // Each ping has its own number, so a record of an older one cannot satisfy the wait. With
        // this a test can claim that something was not sent: anything sent earlier would have been
        // recorded before the ping.
        static int n = 0;
        const QString ping = QStringLiteral("PING%1").arg(++n);
        client().sendMessageToManager({{"ACTION", ping}}, {});
        ASSERT_TRUE(waitUntil([&] { return !daemon->records(ping).isEmpty(); }, 10000));
    }
    // The menu-bar program asks for the window state; a second process reads the answer, as the
    // menu-bar program would, from the suite: (window value, preferences value).
    std::pair<qint64, qint64> askedByTheMenuBar() {
        const QString key = QStringLiteral("ACTION_PROFILE_WINDOW_STATE_RE");
        // An answer from an earlier question would be read as the new one, so the key is removed
        // before the menu bar asks.
        qv::Defaults(menuBarSuiteName()).remove(key);
        // The request is the same each time, so its file is written once and reused.
        static const QString file = writeFile(QVariantMap{{"ACTION", "ACTION_PROFILE_WINDOW_STATE"}});
        Peer menuBar("QVMenuBar", {"--name", "QVXPC_PROCESS_MENUBAR", "--send-file",
                                   "QVXPC_PROCESS_DAZU:" + file, "--exit-after-send"});
        EXPECT_TRUE(menuBar.ready());
        menuBar.finish();
        QVariantMap answer;
        EXPECT_TRUE(waitUntil(
            [&] {
                // Each attempt starts a new reader process, which has no cached defaults from
                // before the answer. While the key is missing the reader prints nothing, the map
                // stays empty and the wait tries again.
                QProcess reader;
                reader.start(QStringLiteral(QV_TEST_DEFAULTS_READER), {menuBarSuiteName(), key});
                if (!reader.waitForFinished(10000)) return false;
                answer = qv::plist::fromPlistData(reader.readAllStandardOutput()).toMap();
                return !answer.isEmpty();
            },
            10000));
        return {answer.value("ACTION_PROFILE_WINDOW_STATE").toLongLong(),
                answer.value("ACTION_PROFILE_WINDOW_STATE_FOR_PRE").toLongLong()};
    }
    // Before startDaemon there is no peer, and the answer is simply an empty list.
    QList<QVariantMap> sent(const QString& action) {
        return daemon ? daemon->records(action) : QList<QVariantMap>{};
    }

    // The controller refers to the store, host and tasks, so they are declared ahead of it and
    // destroyed after it.
    RecordingStore store;
    RecordingHost host;
    QVTaskController tasks{client()};
    std::unique_ptr<Ctl> controller;
    std::unique_ptr<Peer> daemon;
    QStringList daemonRules_;
    std::shared_ptr<QList<int>> marks = std::make_shared<QList<int>>();
};

// ---- registry ----

TEST_F(EntryControllerTest, RegistryGivesOneControllerPerWindowAndReplacesAReleasedCheckWindow) {
    // A null store is allowed: the controller then has no subscription but still hands out the
    // window controllers.
    Ctl bare(nullptr, host, tasks, client());
    EXPECT_FALSE(bare.hasSubscription());
    for (W none : {W::EMailSetting, W::error, W::none})
        EXPECT_EQ(bare.wndControlerByID(none), nullptr);
    // Several window IDs share one controller: Scan with Scanning, and Detail with DetailTitle.
    // The look-ups must return the same pointer, or the two names would drive separate windows.
    EXPECT_EQ(bare.wndControlerByID(W::Scan), bare.wndControlerByID(W::Scanning));
    EXPECT_EQ(bare.wndControlerByID(W::Scan), bare.scanController());
    EXPECT_EQ(bare.wndControlerByID(W::Detail), bare.wndControlerByID(W::DetailTitle));
    EXPECT_EQ(bare.wndControlerByID(W::EditProfile), bare.editProfileWndController());
    EXPECT_EQ(bare.wndControlerByID(W::OfficeDetailFileFormat), bare.newDetailFileFormatWndController());
    bare.makeScanWindowFront(); // no window: nothing
    EXPECT_EQ(bare.scanController()->window(), nullptr);

    // The check window goes when it closes; the next look-up brings a new controller.
    auto* check = bare.wndControlerByID(W::DeleteProfileWnd);
    check->showWindow();
    EXPECT_EQ(bare.wndControlerByID(W::DeleteProfileWnd), check);
    QPointer<QVProfileWndControllerBase> old(check);
    check->close();
    // A window that deletes itself on closing is destroyed by a deferred delete, so the event loop
    // has to run before the controller's pointer becomes null.
    waitUntil([&] { return check->window() == nullptr; }, 10000);
    auto* fresh = bare.wndControlerByID(W::DeleteProfileWnd);
    EXPECT_NE(fresh, nullptr);
    // The guarded pointer is checked, not the two addresses, because the new controller may be
    // allocated where the old one was. Null means that the look-up has destroyed the old
    // controller.
    EXPECT_TRUE(old.isNull());
}

TEST_F(EntryControllerTest, SliceSelectorAndComparison) {
    const QVariantMap slice{{"WindowStatus", QVariant::fromValue(WndActionParam{})}};
    // Each state is reduced to its ProfileCommon slice by itself. The new state holds 3 there,
    // which is no dictionary, so that side comes back invalid while the old side is intact.
    const auto [o, n] =
        Ctl::pickState(QVariantMap{{"ProfileCommon", slice}}, QVariantMap{{"ProfileCommon", 3}});
    EXPECT_EQ(o.toMap(), slice);
    EXPECT_FALSE(n.isValid());
    const auto [e1, e2] = Ctl::pickState(QVariant(), QVariantMap{});
    EXPECT_FALSE(e1.isValid());
    EXPECT_FALSE(e2.isValid());

    WndActionParam open = act(W::EditProfile, W::Scan, W::EditProfile, QVProfileWndAction::open);
    open.param = "y"; // an absent parameter equals any other
    WndActionParam other = open;
    other.param = "x";
    const QVariantMap a{{"WindowStatus", QVariant::fromValue(open)}, {"Devices", 1}};
    // Devices changes from 1 to 2 but the window action is equal, so the slices count as the same
    // and no window work follows. Below, a parameter of "x" in place of "y" is enough to make them
    // differ.
    EXPECT_TRUE(
        Ctl::compareState(a, QVariantMap{{"WindowStatus", QVariant::fromValue(open)}, {"Devices", 2}}));
    EXPECT_FALSE(Ctl::compareState(a, QVariantMap{{"WindowStatus", QVariant::fromValue(other)}}));
    EXPECT_FALSE(Ctl::compareState({}, a));
    // A window action present on one side only is a difference, while two empty slices are equal.
    EXPECT_FALSE(Ctl::compareState(a, QVariantMap{{"Devices", 1}}));
    EXPECT_TRUE(Ctl::compareState({}, {}));
}

// ---- construction ----

TEST_F(EntryControllerTest, ConstructionJoinsTheStoreAndDestructionLeavesIt) {
    make();
    EXPECT_TRUE(controller->hasSubscription());
    EXPECT_EQ(store.reducers, QStringList{"ProfileCommon"});
    // A non-empty notification ID shows that the controller has registered with the bus client for
    // the profile notices.
    EXPECT_FALSE(client().notificationID("ACTION_PROFILE_NOTIFICATION").isEmpty());
    controller.reset();
    EXPECT_EQ(store.reducers, QStringList{"ProfileDummy"});
    // The listener is guarded by the store's mutex in subscribe and in the unsubscriber, so the
    // test takes it as well before reading.
    std::lock_guard lock(store.mutex);
    EXPECT_EQ(store.listener, nullptr);
}

// ---- notices ----

TEST_F(EntryControllerTest, NoticesDispatchTheirStoreActionsAndLocalNotices) {
    // Plays the table through one controller and one store, so the rows are not independent:
    // window visibility and the scanning flag carry over from row to row. Moving or adding a row
    // can change the expectations of later rows and the fixed indexes used after the loop.
    QWidget main;
    host.main = &main;
    make();
    const QVariantList devices{deviceDict("H-1", QVDeviceTypeCode::Harrier)};
    const QVariantMap select{{"DeviceSerialNo", "H-1"}, {"State", 2}};
    // A row that leaves out the trailing fields expects no scan running and the tutorial off, both
    // before and after.
    struct Case {
        const char* name;
        QVariantMap notice;
        QStringList actions;   // store action types
        QStringList notices;   // local notifications
        bool scanning = false; // the scan window's flag afterwards
        bool tutorialBefore = false, tutorialAfter = false;
    };
    // The first scan row finds the main window hidden, so the host shows it and the recent-scan
    // notice is posted. The second row sends the same notice but finds the window visible, so
    // nothing is posted.
    const std::vector<Case> cases = {
        {"progress notices do nothing", {{"ACTION", "ACTION_SCANNING_INFO"}}, {}, {}},
        {"unknown action", {{"ACTION", "ACTION_NOT_A_NOTICE"}}, {}, {}},
        {"action not text", {{"ACTION", 7}}, {}, {}},
        {"scan with main window shown later",
         {{"ACTION", "ACTION_DEVICE_SCAN"}, {"ShowMainWindow", 8}},
         {},
         {"ShouldSelectRecentScanNotification"},
         true},
        {"scan with main window visible",
         {{"ACTION", "ACTION_DEVICE_SCAN"}, {"ShowMainWindow", 8}},
         {},
         {},
         true},
        {"scan finished", {{"ACTION", "ACTION_SCANNING_FINISHED"}}, {}, {}, false},
        {"open scan window from nothing",
         {{"ACTION", "ACTION_PROFILE_NOTICE_OPEN"}},
         {ProfileActionType::Init},
         {"openAITutorialWnd"}},
        {"common settings only",
         {{"ACTION", "ACTION_DEVICE_PROFILE_SYNC"}, {"Common", QVariantMap{{"UserID", "u1"}}}},
         {ProfileActionType::SyncCommonSetting},
         {"QVCommonSettingChange"}},
        {"sync 1 with common and lists",
         {{"ACTION", "ACTION_DEVICE_PROFILE_SYNC"},
          {"SyncType", 1},
          {"Common", QVariantMap{{"UserID", "u1"}}},
          {"Devices", devices},
          {"Profiles", QVariantList{}}},
         {ProfileActionType::SyncSDKData, ProfileActionType::SyncData},
         {}},
        {"mistyped lists are dropped",
         {{"ACTION", "ACTION_DEVICE_PROFILE_SYNC"}, {"Devices", "x"}, {"Profiles", QVariantList{}}},
         {},
         {}},
        {"state change of a listed scanner",
         {{"ACTION", "ACTION_SELDEVICE_STATECHANGE"}, {"SelectDevice", select}, {"Devices", devices}},
         {ProfileActionType::DeviceStateChange},
         {"QVDeviceStateChange"}},
        {"device on without profiles",
         {{"ACTION", "ACTION_DEVICE_ON"}, {"SelectDevice", select}, {"Devices", devices}},
         {ProfileActionType::DeviceOn},
         {"QVDeviceOn"}},
        {"device on with a non-dictionary select device",
         {{"ACTION", "ACTION_DEVICE_ON"}, {"SelectDevice", "H-1"}, {"Devices", devices}},
         {},
         {}},
        {"editing info for convert",
         {{"ACTION", "ACTION_DAZU_UPDATE_EDITING_DEVICE_INFO"},
          {"Devices", devices},
          {"Profiles", QVariantList{}},
          {"Common", QVariantMap{}}},
         {ProfileActionType::SyncForConvert},
         {}},
        {"hold state with no edit window",
         {{"ACTION", "ACTION_SELDEVICE_CURRENTHOLDSTATE"}, {"CurrentHoldState", 1}},
         {},
         {}},
        {"edit from no window", {{"ACTION", "ACTION_PROFILE_OPEN_EDIT"}}, {ProfileActionType::Init}, {}},
        {"menu bar opens the add window from no window",
         {{"ACTION", "ACTION_MENUBAR_OPENEDITORADDWINDOW"}, {"WndID", 5}},
         {ProfileActionType::Init},
         {}},
        {"menu bar window id as text",
         {{"ACTION", "ACTION_MENUBAR_OPENEDITORADDWINDOW"}, {"WndID", "5"}},
         {},
         {}},
        {"menu bar opens the preferences",
         {{"ACTION", "ACTION_MENUBAR_OPENPREWINDOW"}},
         {ProfileActionType::PreferencesInit},
         {}},
        {"daemon opens the preferences",
         {{"ACTION", "ACTION_RESIDENT_OPENPREWINDOW"}},
         {ProfileActionType::PreferencesInit},
         {}},
        {"cloud connect status only logs", {{"ACTION", "ACTION_DEVICE_CONNECT_STATUS_FOR_QCLOUD"}}, {}, {}},
        {"sheets count only", {{"ACTION", "ACTION_SCANNING_SHEETS"}, {"Sheets", 3}}, {}, {}},
        {"home main window from the menu bar", {{"ACTION", "ACTION_MENUBAR_OPENHOMEMAINWINDOW"}}, {}, {}},
        {"a sync waits for the tutorial away from the scan window",
         {{"ACTION", "ACTION_DEVICE_PROFILE_SYNC"}, {"Devices", devices}, {"Profiles", QVariantList{}}},
         {},
         {},
         false,
         true,
         true},
        {"a state change waits for the tutorial",
         {{"ACTION", "ACTION_SELDEVICE_STATECHANGE"}, {"SelectDevice", select}, {"Devices", devices}},
         {},
         {},
         false,
         true,
         true},
        {"a scan ends the tutorial", {{"ACTION", "ACTION_DEVICE_SCAN"}}, {}, {}, true, true, false},
    };
    startDaemon(noticesOf(cases));
    for (int i = 0; i < int(cases.size()); ++i) {
        SCOPED_TRACE(cases[i].name);
        Posted posted;
        // The store keeps the actions of all rows, so the count taken before the notice marks
        // where this row's own actions begin.
        const int before = store.taken().size();
        host.tutorial = cases[i].tutorialBefore;
        play(i);
        const QStringList types = store.types().mid(before);
        QStringList expected;
        for (const QString& t : cases[i].actions)
            expected << t;
        EXPECT_EQ(types, expected);
        // Posted is created anew in each pass, so the names belong to this row alone. Comparing
        // whole lists also catches a notice too many.
        EXPECT_EQ(posted.names, cases[i].notices);
        EXPECT_EQ(controller->scanController()->isScanning, cases[i].scanning);
        EXPECT_EQ(host.tutorial, cases[i].tutorialAfter);
    }
    // The device state change of a Harrier carries its list and record.
    const ProfileStoreAction change = store.taken().at(4);
    EXPECT_EQ(change.type, ProfileActionType::DeviceStateChange);
    EXPECT_EQ(change.payload.value("State").toLongLong(), 2);
    EXPECT_TRUE(change.payload.contains("Device"));
    // The device-on action without profiles carries none, and the current window.
    const ProfileStoreAction on = store.taken().at(5);
    EXPECT_FALSE(on.payload.contains("Profiles"));
    EXPECT_EQ(on.payload.value("WindowID").toLongLong(), qint64(W::none));
    // The actions by index: 0 opens the scan window, 1 to 3 come from the two syncs, 4 is the
    // state change, 5 device-on, 6 the convert data, 7 and 8 open the edit and add windows, 9 and
    // 10 the preferences.
    ASSERT_EQ(store.types().size(), 11) << store.types().join(u' ').toStdString();
    EXPECT_EQ(store.taken().at(7).payload.value("WindowID").toLongLong(), qint64(W::EditProfile));
    // The WndID of 5 from the menu bar's notice is passed through as WindowNumber. The row that
    // sends it as the text "5" dispatches nothing.
    EXPECT_EQ(store.taken().at(8).payload.value("WindowNumber").toLongLong(), 5);
    // The menu bar's request is index 9 and asks for page 1, marked as coming from the menu. The
    // daemon's is index 10 and asks for page 0.
    const ProfileStoreAction pre = store.taken().at(9);
    EXPECT_EQ(pre.reducer, "PreferenceCommon");
    EXPECT_EQ(pre.payload.value("SelectItem").toLongLong(), 1);
    EXPECT_TRUE(pre.payload.value("FromMenu").toBool());
    EXPECT_EQ(store.taken().at(10).payload.value("SelectItem").toLongLong(), 0);
    EXPECT_EQ(host.calls.count("showMainWindow"), 3); // two scans and the menu bar
}

// In an application with a preferences window, the menu bar's and the daemon's requests open it
// through its own opening (which asks the daemon for the settings), on their pages; the store sees
// no bare request.
TEST_F(EntryControllerTest, PreferencesRequestsGoThroughTheApplicationsPreferencesWindow) {
    // The same two notices dispatch PreferencesInit in the table above, where the host reports no
    // preferences window. This flag is what makes the difference.
    host.hasPreferences = true;
    make();
    startDaemon(
        {{{"ACTION", "ACTION_MENUBAR_OPENPREWINDOW"}}, {{"ACTION", "ACTION_RESIDENT_OPENPREWINDOW"}}});
    play(0);
    play(1);
    EXPECT_TRUE(store.types().isEmpty()) << store.types().join(u' ').toStdString();
    EXPECT_EQ(host.calls.filter(QStringLiteral("preferences")),
              (QStringList{"preferences page 1 from menu 1", "preferences page 0 from menu 0"}));
}

TEST_F(EntryControllerTest, DeviceOnWithAutoStartAndNoWindowOpensTheScanWindow) {
    make();
    Posted posted;
    auto menuBar =
        std::make_unique<Peer>("QVMenuBar", QStringList{"--name", "QVXPC_PROCESS_MENUBAR", "--observe",
                                                        "ACTION_PROFILE_OPEN_WINDOW"});
    // The observer must be listening before the notice is played, or it could miss the
    // announcement that the window opened.
    ASSERT_TRUE(menuBar->ready());
    // With AutoStart set and no current window the controller opens the scan window through Init,
    // and no DeviceOn action is dispatched.
    startDaemon({{{"ACTION", "ACTION_DEVICE_ON"},
                  {"AutoStart", 1},
                  {"SelectDevice", QVariantMap{{"DeviceSerialNo", "F-1"}}},
                  {"Devices", QVariantList{deviceDict("F-1", QVDeviceTypeCode::Falcon)}},
                  {"Profiles", QVariantList{}}}});
    play(0);
    EXPECT_EQ(store.types(), QStringList{ProfileActionType::Init});
    EXPECT_EQ(store.taken().at(0).payload.value("WindowID").toLongLong(), qint64(W::Scan));
    EXPECT_TRUE(posted.names.contains("openAITutorialWnd"));
    EXPECT_TRUE(controller->scanController()->shouldScrollProfiles);
    EXPECT_TRUE(host.calls.contains("activate"));
    // The announcement goes to another process, so its arrival is waited for even though the
    // controller has finished with the notice.
    EXPECT_TRUE(waitUntil([&] { return !menuBar->records().isEmpty(); }, 10000));
    EXPECT_EQ(menuBar->records().at(0).toMap().value("NOTIFICATION"), "ACTION_PROFILE_OPEN_WINDOW");
}

TEST_F(EntryControllerTest, TheWizardBringsTheScanWindowBackFromItsCover) {
    make();
    store.current = W::Scan;
    auto* scan = controller->scanController();
    // The state is a set of bits. Both covers are set so that the test can tell clearing the
    // wizard's bit from resetting the whole value: busyCover must remain.
    scan->coverViewState = qint64(CoverViewState::wizardCover) | qint64(CoverViewState::busyCover);
    scan->scanMode = ScanMode::CloudMode;
    const QString file = writeFile(QVariantMap{{"ACTION", "ACTION_DAZU_OPEN_SCAN_WINDOW"}});
    Peer wizard("QVDazuWizard", {"--name", "QVXPC_PROCESS_DAZU_WIZARD", "--send-file",
                                 "QVXPC_PROCESS_DAZU:" + file, "--exit-after-send"});
    ASSERT_TRUE(wizard.ready());
    // setViewEnable is the last of the three expected calls, so once it appears the full sequence
    // can be compared.
    ASSERT_TRUE(waitUntil([&] { return scan->calls.contains("setViewEnable 1"); }, 10000));
    EXPECT_EQ(scan->coverViewState, qint64(CoverViewState::busyCover));
    EXPECT_EQ(scan->calls, (QStringList{"loadScanModeFromPlist", "updateProfileUI 0", "setViewEnable 1"}));
    EXPECT_TRUE(host.calls.contains("activate"));
    // The scan window is already the current one, so it is brought back without a store action.
    EXPECT_TRUE(store.types().isEmpty());
}

TEST_F(EntryControllerTest, AModalWindowActionRunsTheWindowModalAndClosingEndsIt) {
    make();
    // The fake store does not derive these from the action, so they are set first to what the real
    // state would hold once the detail window has opened.
    store.current = W::Detail;
    store.previous = W::Scan;
    WndActionParam open = act(W::Detail, W::none, W::Detail, QVProfileWndAction::open, "page");
    open.modal = true;
    store.setWindowAction(open);
    auto* detail = controller->detailProfileWndController();
    ASSERT_TRUE(waitUntil([&] { return detail->window() && detail->window()->isVisible(); }, 10000));
    EXPECT_TRUE(detail->isModalPanel());
    // The parameter reaches the window before it is shown. A modal open does not go through
    // showWindow(), so that call must be absent although the window is visible.
    EXPECT_EQ(detail->calls.first(), "prepareShowWindow page");
    EXPECT_FALSE(detail->calls.contains("showWindow"));
    EXPECT_TRUE(detail->isListening());
    // Closed back to the scan window: the modal run ends.
    store.current = W::Scan;
    store.previous = W::Detail;
    store.setWindowAction(act(W::Scan, W::Detail, W::Scan, QVProfileWndAction::close));
    // endModal works in the queued main-thread step that follows the store's notification, so the
    // test waits for it. Afterwards the detail window is hidden and non-modal, the scan window
    // shows, and the detail window no longer listens to the store.
    ASSERT_TRUE(waitUntil([&] { return detail->calls.contains("endModal"); }, 10000));
    EXPECT_FALSE(detail->isModalPanel());
    EXPECT_FALSE(detail->window()->isVisible());
    EXPECT_TRUE(controller->scanController()->window()->isVisible());
    EXPECT_FALSE(detail->isListening());
}

// A window whose modal run ends while it still shows (its own closing ends the run first) stays
// modal until it hides, and then no longer holds the other windows: made non-modal while shown, Qt
// kept the hidden window as the modal one and the whole application took no input.
TEST(ProfileWindowModalRun, EndedWhileShownTheWindowReleasesTheOthersAsItHides) {
    QVDetailWndController shownWhenEnded;
    QWidget* w = shownWhenEnded.loadWindow();
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(QApplication::activeModalWidget(), w);
    // The window is visible, so endModal leaves its modality alone and attaches the helper that
    // reacts to the next hide.
    shownWhenEnded.endModal();
    EXPECT_TRUE(shownWhenEnded.isModalPanel()) << "still shown";
    w->hide();
    // Checking Qt's own active modal widget matters as well as the window's flag: the flag could
    // be clear while Qt still held the hidden window as the modal one.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(shownWhenEnded.isModalPanel());
    // Shown again as an ordinary window, it holds nothing; a hidden window's run ends at once.
    w->show();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    w->hide();
    QVDetailWndController hiddenWhenEnded;
    QWidget* h = hiddenWhenEnded.loadWindow();
    h->setWindowModality(Qt::ApplicationModal);
    // The window was never shown, so there is no hide to wait for, and endModal clears the
    // modality directly.
    hiddenWhenEnded.endModal();
    EXPECT_FALSE(hiddenWhenEnded.isModalPanel());
}

TEST_F(EntryControllerTest, AddProfileSuccessWhileScanningChangesNothingAndWithPreferencesUpdates) {
    QWidget preferences;
    host.preferences = &preferences;
    make();
    const QVariantMap notice{
        {"ACTION", "ACTION_ADD_PROFILE_SUCCESS"},
        {"SelectDevice", QVariantMap{{"DeviceSerialNo", "R-1"}, {"ProfileID", "P9"}, {"DeviceType", 32}}},
        {"Devices", QVariantList{deviceDict("R-1", 32)}},
        {"Profiles", QVariantList{}}};
    // The same notice is played twice so that the host's state is the one thing that changes:
    // ignored during a scan, and then taken with the scan over and the preferences window visible.
    startDaemon({notice, notice});
    host.scanning = true;
    play(0);
    EXPECT_TRUE(store.types().isEmpty());
    host.scanning = false;
    preferences.show();
    play(1);
    EXPECT_EQ(store.types(), QStringList{ProfileActionType::UpdateNewProfile});
}

TEST_F(EntryControllerTest, AProfileAddedForAnotherScannerIsTakenOnlyWhenProfilesAreSynchronised) {
    make();
    QVComSetting common;
    common.ProfileSync = 1;
    store.common = common;
    // No scanner is selected in the store, so the type chosen for scanning is what the added
    // profile's scanner is compared with.
    host.typeForScan = QVDeviceTypeCode::Harrier;
    const auto added = [](const QString& serial, qint64 type) {
        return QVariantMap{
            {"ACTION", "ACTION_ADD_PROFILE_SUCCESS"},
            {"SelectDevice",
             QVariantMap{{"DeviceSerialNo", serial}, {"ProfileID", "P7"}, {"DeviceType", type}}},
            {"Devices", QVariantList{deviceDict(serial, type)}},
            {"Profiles", QVariantList{}}};
    };
    struct Case {
        const char* name;
        QVariantMap notice;
        qint64 sync;
        QStringList actions;
    };
    // Rows 0 and 1 differ in the sync setting alone, and row 2 in the scanner type. Row 4 has the
    // wrong type too, yet opens the scan window, because its serial number is the one the daemon
    // has selected.
    const std::vector<Case> cases = {
        {"a Harrier chosen for scanning, synchronised",
         added("H-2", QVDeviceTypeCode::Harrier),
         1,
         {ProfileActionType::UpdateNewProfile}},
        {"not synchronised", added("H-2", QVDeviceTypeCode::Harrier), 0, {}},
        {"another type", added("R-2", QVDeviceTypeCode::Robin), 1, {}},
        {"no select device record",
         QVariantMap{{"ACTION", "ACTION_ADD_PROFILE_SUCCESS"}, {"Devices", QVariantList{}}},
         1,
         {}},
        // The scanner the daemon scans with: the scan window comes with the new profile marked.
        {"the scanner chosen in the daemon",
         added("S-1", QVDeviceTypeCode::Robin),
         1,
         {ProfileActionType::Init}},
    };
    startDaemon(noticesOf(cases));
    for (int i = 0; i < int(cases.size()); ++i) {
        SCOPED_TRACE(cases[i].name);
        store.common->ProfileSync = cases[i].sync;
        // Set just before the last row, so that the earlier rows run without S-1 as the daemon's
        // selected scanner.
        if (i == 4) qv::Defaults("jp.co.quelt.QvhResident").setValue("SelectDevice", "S-1");
        const int before = store.taken().size();
        play(i);
        EXPECT_EQ(store.types().mid(before), cases[i].actions);
    }
    // The new profile's ID, P7, comes from the notice and is left on the scan window with the load
    // flag, so that the window can mark the profile.
    EXPECT_EQ(controller->scanController()->newTutorialProfileID, "P7");
    EXPECT_TRUE(controller->scanController()->bNewTutorialLoad);
}

TEST_F(EntryControllerTest, ANewScannerEndsTheScanWindowsSheet) {
    make();
    QVDevice previous;
    previous.DeviceSerialNo = "F-1";
    previous.DeviceType = QVDeviceTypeCode::Falcon;
    // The recording store never changes this by itself, so both notices are compared with F-1.
    store.selected = previous;
    auto* scan = controller->scanController();
    scan->showWindow();
    scan->isIndicatorShowing = true;
    QVProfileMessage::showAlertSheetMessage("busy", QVProfileMessage::AlertStyle::Warning, {}, scan->window(),
                                            {});
    // Confirms that the sheet is really registered on the window; without that, the empty list at
    // the end would prove nothing.
    ASSERT_EQ(qv::appkit::SheetRegistry::shared().sheets(scan->window()).size(), 1);
    const auto on = [](const QString& serial) {
        return QVariantMap{{"ACTION", "ACTION_DEVICE_ON"},
                           {"SelectDevice", QVariantMap{{"DeviceSerialNo", serial}}},
                           {"Devices", QVariantList{deviceDict(serial, QVDeviceTypeCode::Falcon)}}};
    };
    startDaemon({on("F-1"), on("F-2")});
    play(0); // the same scanner: the sheet stays
    EXPECT_EQ(qv::appkit::SheetRegistry::shared().sheets(scan->window()).size(), 1);
    // The busy indicator is ended and scrolling is requested even for the same scanner. Only the
    // sheet depends on whether the scanner changed.
    EXPECT_FALSE(scan->isIndicatorShowing);
    EXPECT_TRUE(scan->shouldScrollProfiles);
    play(1);
    EXPECT_TRUE(qv::appkit::SheetRegistry::shared().sheets(scan->window()).isEmpty());
    EXPECT_EQ(store.types(), (QStringList{ProfileActionType::DeviceOn, ProfileActionType::DeviceOn}));
}

TEST_F(EntryControllerTest, RequestsBackToTheDaemon) {
    make();
    store.current = W::EditProfile;
    QVDevice selected;
    selected.DeviceSerialNo = "E-7";
    store.selected = selected;
    QVProfile p;
    p.ProfileID = "P-1";
    // Fills the edit window's own profile list, which is where the single profile in the reply
    // below comes from.
    controller->editProfileWndController()->arrMain = {p};
    startDaemon({{{"ACTION", "ACTION_DAZU_GET_EDITING_DEVICE_INFO"}, {"SESSIONID", "S-1"}},
                 {{"ACTION", "ACTION_DEVICE_SCAN_SAVE_PROFILE"}},
                 {{"ACTION", "ACTION_PROFILE_GET_WINDOW_STATE"}}});
    for (int i = 0; i < 3; ++i)
        play(i);
    // The window state is the answer to the last notice. The daemon receives messages in order, so
    // the replies to the first two are in by then.
    ASSERT_TRUE(waitUntil([&] { return !sent("ACTION_PROFILE_WINDOW_STATE").isEmpty(); }, 10000));
    const auto info = sent("ACTION_DAZU_GET_EDITING_DEVICE_INFO_RE");
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].value("DeviceSerialNo"), "E-7");
    // The session ID is returned unchanged, so the asker can match the reply to its question.
    EXPECT_EQ(info[0].value("SESSIONID"), "S-1");
    EXPECT_EQ(info[0].value("Profiles").toList().size(), 1);
    EXPECT_EQ(sent("ACTION_DEVICE_SCAN_SAVE_PROFILE_RE").size(), 1);
    const auto state = sent("ACTION_PROFILE_WINDOW_STATE");
    ASSERT_EQ(state.size(), 1);
    // No window has been shown, and the reported state is -1 even though the store names the edit
    // window as current.
    EXPECT_EQ(state[0].value("WindowState").toLongLong(), -1);
}

TEST_F(EntryControllerTest, UsbConnectStartsTheWizardWithItsArguments) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("wizard"));
    const QString out = dir + "/argv";
    const QString script = dir + "/QVDazuWizard";
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes one argument to a line and renames the finished file into place, so the
    // test cannot read a partial list.
    f.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n").arg(out).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qv::launch::Registry::shared().setProgram({"jp.co.quelt.Quvindra.QVDazuWizard", script, {}, {}});
    QWidget edit;
    make();
    // The two notices differ in ConnectState: 0 is the value that starts the wizard, while 1 is
    // ignored.
    startDaemon({{{"ACTION", "ACTION_DEVICE_USB_CONNECT"}, {"ConnectState", 1}, {"DeviceType", 19}},
                 {{"ACTION", "ACTION_DEVICE_USB_CONNECT"},
                  {"ConnectState", 0},
                  {"DeviceType", 19},
                  {"LCDStatus", 2}}});
    host.tutorial = true;
    play(0);
    EXPECT_TRUE(host.tutorial); // not connected: nothing
    controller->editProfileWndController()->showWindow();
    play(1);
    EXPECT_TRUE(host.tutorial); // the edit window is open: nothing
    EXPECT_FALSE(QFile::exists(out));
    controller->editProfileWndController()->close();
    // The notice that was ignored a moment ago now works, which shows that the open edit window
    // was what held it back.
    play(1);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(out); }, 10000));
    QFile argv(out);
    ASSERT_TRUE(argv.open(QIODevice::ReadOnly));
    // Three arguments are expected: the device type follows its option as a separate one, while
    // the LCD status is joined to its name, giving LCDStatus2.
    EXPECT_EQ(QString::fromUtf8(argv.readAll()), "-DeviceType\n19\nLCDStatus2\n");
    EXPECT_FALSE(host.tutorial);
}

// ---- window state ----

TEST_F(EntryControllerTest, WindowStateIsSentOnlyWhenItChangesAndTheMenuBarReadsItsSuite) {
    make();
    startDaemon({});
    // Collects the codes in sending order, so that a repeated or an extra report shows up as a
    // longer list.
    const auto states = [&] {
        QList<qint64> codes;
        for (const QVariantMap& m : sent("ACTION_PROFILE_WINDOW_STATE"))
            codes << m.value("WindowState").toLongLong();
        return codes;
    };
    // The scan window opens: code 0 first, then the window shows.
    store.current = W::Scan;
    store.setWindowAction(act(W::Scan, W::none, W::Scan, QVProfileWndAction::open));
    settle();
    ASSERT_TRUE(waitUntil([&] { return states().size() == 1; }, 10000));
    EXPECT_TRUE(controller->scanController()->window()->isVisible());
    EXPECT_EQ(controller->getOpenedWindow(), Ctl::ScanWindowOpened);
    // The edit window opens over the scan window and becomes the current one: 5.
    store.current = W::EditProfile;
    store.previous = W::Scan;
    store.setWindowAction(act(W::EditProfile, W::none, W::EditProfile, QVProfileWndAction::open));
    settle();
    // The scan window stays open under the edit window, so both bits are set. Listening to the
    // store moves to the edit window alone.
    EXPECT_EQ(controller->getOpenedWindow(), Ctl::ScanWindowOpened | Ctl::EditProfileWndOpend);
    EXPECT_TRUE(controller->editProfileWndController()->isListening());
    EXPECT_FALSE(controller->scanController()->isListening());
    ASSERT_TRUE(waitUntil([&] { return states().size() == 2; }, 10000));
    EXPECT_EQ(states(), (QList<qint64>{0, 5}));
    // The same action again changes nothing.
    store.setWindowAction(act(W::EditProfile, W::none, W::EditProfile, QVProfileWndAction::open));
    settle();
    // Nothing is expected to arrive, and a wait cannot show that. The barrier makes sure that a
    // third report would already have been recorded.
    barrier();
    EXPECT_EQ(states(), (QList<qint64>{0, 5}));
    // An error on the edit window: the alert shows; the edit window keeps 5.
    auto recorder = std::make_unique<qv::appkit::RecordingAlertPresenter>();
    // The presenter takes ownership of the recorder, so this plain pointer is valid only until the
    // presenter is replaced further down.
    auto* alerts = recorder.get();
    qv::appkit::AlertPresenter::setCurrent(std::move(recorder));
    WndActionParam error = act(W::none, W::none, W::EditProfile, QVProfileWndAction::none);
    error.error = WndActionError{WndActionError::Kind::other, 0};
    store.setWindowAction(error);
    settle();
    ASSERT_EQ(alerts->alerts().size(), 1);
    // An error of the kind "other" carries no text of its own, so the alert falls back to this
    // fixed message.
    EXPECT_EQ(alerts->alerts()[0].message, "no error description");
    barrier();
    EXPECT_EQ(states(), (QList<qint64>{0, 5}));

    // The menu-bar program asks; a second process reads the answer through the defaults.
    EXPECT_EQ(askedByTheMenuBar(), (std::pair<qint64, qint64>{2, 2})); // scan and edit windows
    controller->editProfileWndController()->close();
    EXPECT_EQ(askedByTheMenuBar(), (std::pair<qint64, qint64>{1, 1})); // the scan window alone
    // A sheet on the scan window keeps the preferences closed; a sheet is no modal window.
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    // The recorder has been removed by now, so the message puts up a sheet on the window. The
    // first value stays 1 for the lone scan window, while the preferences value rises to 2.
    QVProfileMessage::showAlertSheetMessage("busy", QVProfileMessage::AlertStyle::Warning, {},
                                            controller->scanController()->window(), {});
    EXPECT_EQ(askedByTheMenuBar(), (std::pair<qint64, qint64>{1, 2}));
    qv::appkit::SheetRegistry::shared().endSheets(controller->scanController()->window());
    // Opened again so that the closing below has two windows to deal with.
    controller->editProfileWndController()->showWindow();

    // The tutorial ends: the edit window, then the scan window close.
    WndActionParam closeAll = act(W::none, W::none, W::none, QVProfileWndAction::none, TUTORIAL_CLOSE_ALL);
    // The action names no window at all; its parameter alone tells the controller to close both.
    store.setWindowAction(closeAll);
    ASSERT_TRUE(waitUntil([&] { return controller->getOpenedWindow() == 0; }, 10000));
    EXPECT_TRUE(controller->editProfileWndController()->calls.contains("close"));
    EXPECT_TRUE(controller->scanController()->calls.contains("close"));
}

// The scan and edit windows open, a Harrier selected before: a device-on asks the daemon for its state.
class ZQQueryTest : public EntryControllerTest {
protected:
    // Sets up what the query needs before a notice arrives: both windows shown, a Harrier with the
    // same serial number as in the notice already selected, and the edit window's cover visible.
    void open(QStringList rules) {
        make(std::move(rules));
        QVDevice previous;
        previous.DeviceSerialNo = "H-1";
        previous.DeviceType = QVDeviceTypeCode::Harrier;
        store.selected = previous;
        controller->scanController()->showWindow();
        edit = controller->editProfileWndController();
        edit->showWindow();
        edit->zq.coverViewForZQHidden = false;
    }
    const QVariantMap on{{"ACTION", "ACTION_DEVICE_ON"},
                         {"SelectDevice", QVariantMap{{"DeviceSerialNo", "H-1"}}},
                         {"Devices", QVariantList{deviceDict("H-1", QVDeviceTypeCode::Harrier)}}};
    QVEditProfileWndController* edit = nullptr;
};

TEST_F(ZQQueryTest, AtMostOneQueryIsOutstanding) {
    open({}); // the daemon keeps the question
    // The third notice has no effect of its own and serves as a fence after the second device-on.
    startDaemon({on, on, {{"ACTION", "ACTION_SCANNING_INFO"}}});
    play(0);
    ASSERT_TRUE(waitUntil([&] { return sent("ACTION_DAZU_GET_DEVICESTATE_FORNP").size() == 1; }, 10000));
    // No rule answers the question, so the query stays open, and the second device-on must not
    // send another while it does.
    EXPECT_FALSE(controller->isFinishForZQ());
    EXPECT_FALSE(edit->zq.isNeedShowDRMsgForZQ);
    play(1);
    play(2); // a second query would have reached the daemon before this
    EXPECT_EQ(sent("ACTION_DAZU_GET_DEVICESTATE_FORNP").size(), 1);
    EXPECT_EQ(sent("ACTION_DAZU_GET_DEVICESTATE_FORNP").at(0).value("DeviceSerialNo"), "H-1");
}

TEST_F(ZQQueryTest, TheReplyUpdatesTheEditWindow) {
    // The first two rules put State 2 and WifiMode 1 into the message, and the third sends it
    // back, so the question itself returns as the answer.
    open({"ACTION_DAZU_GET_DEVICESTATE_FORNP set State 2", "ACTION_DAZU_GET_DEVICESTATE_FORNP set WifiMode 1",
          "ACTION_DAZU_GET_DEVICESTATE_FORNP reply"});
    startDaemon({on});
    play(0);
    // Both conditions are waited for together, since the query can count as finished before the
    // edit window has been updated. The 2 in the recorded call is the State from the reply.
    ASSERT_TRUE(waitUntil(
        [&] { return controller->isFinishForZQ() && edit->calls.contains("updateProfileStateForZQ 2"); },
        10000));
    EXPECT_TRUE(edit->zq.isNeedShowDRMsgForZQ);
    EXPECT_TRUE(edit->calls.contains("enableFirmLink"));
}

TEST_F(EntryControllerTest, DaemonTerminationBecomesAStateChange) {
    make();
    Posted posted;
    std::unique_ptr<Peer> poster;
    // This goes out as a distributed notification and not through the bus client, so no scripted
    // daemon is needed.
    ASSERT_TRUE(qv::notify::postNotification(
        "ACTION_RESIDENT_TEMINATE",
        {{"SelectDevice", QVariantMap{{"DeviceSerialNo", "F-1"}, {"State", 4}}}}));
    ASSERT_TRUE(waitUntil([&] { return !store.types().isEmpty(); }, 10000));
    EXPECT_EQ(store.types(), QStringList{ProfileActionType::DeviceStateChange});
    EXPECT_EQ(store.taken().at(0).payload.value("State").toLongLong(), 4);
    // The store action and the local notice belong together: each must occur once for one
    // termination, as two would refresh the windows twice.
    EXPECT_EQ(posted.names.count("QVDeviceStateChange"), 1);
}

// ---- the real store ----

// The binding the application makes: the controller joins the profile store, a window action reduced
// there reaches the controller's windows on the GUI thread, and leaving puts the placeholder back.
TEST_F(EntryControllerTest, BindingJoinsTheProfileStoreAndLeavesIt) {
    auto& registry = ProfileStore::registry();
    {
        // The inner scope ends the binding's life before the last check, because it is the
        // destructor that takes the reducer out again.
        QVProfileStoreBinding binding(host, tasks, client());
        Ctl* ctl = binding.mainProfileController();
        ASSERT_TRUE(ctl && ctl->hasSubscription());
        // The common reducer's key is looked for at the end of the list because joining appends
        // it.
        EXPECT_EQ(registry.installedReducerKeys().last(), "ProfileCommon");
        const auto store = ProfileStore::shared();
        store->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            QString(ProfileActionType::WndAction), QString("ProfileCommon"),
            QVariant::fromValue(act(W::AddProfile, W::none, W::Scan, QVProfileWndAction::open, qint64(7)))));
        // Shows the whole path through the real store: the action is reduced, the listener hands
        // it to the GUI thread, and the parameter 7 arrives at the add window.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ctl->addProfileWndController()->calls.contains("prepareShowWindow 7"); }, 10000));
        // The real reducer derives the pair from the action: the opened window becomes the current
        // one and the active one, here Scan, the previous one.
        EXPECT_EQ(binding.store().getCurrentWindowID(), std::make_pair(W::AddProfile, W::Scan));
        EXPECT_TRUE(ProfileStoreFlags::bProfileOpen);
        // The flag is static and outlives the binding, so it is put back by hand for the tests
        // that follow.
        ProfileStoreFlags::bProfileOpen = false;
    }
    EXPECT_EQ(registry.installedReducerKeys(), QStringList{"ProfileDummy"});
}

// A scanner's merged cloud profiles go to the daemon once the store has reduced them.
TEST_F(EntryControllerTest, MergedCloudProfilesReachTheDaemon) {
    startDaemon({});
    QVProfileStoreBinding binding(host, tasks, client());
    const auto store = ProfileStore::shared();
    // Two profiles play the two sides of the merge. The scanner lists only "L" at first, and "C"
    // is added to its list after the store has been filled.
    QVProfile local, cloud;
    local.ProfileID = "L";
    cloud.ProfileID = "C";
    cloud.Destination = 3;
    QVDevice device;
    device.DeviceSerialNo = "S1";
    device.DeviceType = 17;
    QVProfileSimple listed;
    listed.ID = "L";
    device.Profiles = {listed};
    // Fills the store with the scanner and its local profile, so that the merge has a selected
    // device to update.
    store->dispatch(qv::redux::makeAction<qv::redux::StatusChangedAction>(
        QString(ProfileActionType::Init), QString("ProfileCommon"),
        QVariantMap{{"Devices", QVariantList{device.toDict()}},
                    {"SelectDevice", device.toDict()},
                    {"Profiles", QVariantList{local.toDict()}}},
        QVariant(), false, qv::redux::ActionStatus::Pending));
    // A copy, so the original record still lists one profile while this one grows to two.
    QVDevice merged = device;
    QVProfileSimple cloudEntry;
    cloudEntry.ID = "C";
    merged.Profiles << cloudEntry;
    // The payload is positional: the merged device first, then the complete profile list.
    store->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
        QString(ProfileActionType::SyncForMerge), QString("ProfileCommon"),
        QVariantList{QVariant::fromValue(merged), QVariant::fromValue(QList<QVProfile>{local, cloud})}));
    ASSERT_TRUE(waitUntil([&] { return !sent("ACTION_PROFILE_SAVE_ALL_FOR_QCLOUD").isEmpty(); }, 10000));
    const QVariantMap request = sent("ACTION_PROFILE_SAVE_ALL_FOR_QCLOUD").first();
    // Both profiles are sent, not just the one that was added, together with the one scanner they
    // belong to.
    EXPECT_EQ(request.value("Profiles").toList().size(), 2);
    EXPECT_EQ(request.value("Devices").toList().size(), 1);
    // The store's own record has grown from one listed profile to two, so the daemon and the store
    // agree.
    EXPECT_EQ(binding.store().selectedDevice()->Profiles.size(), 2);
}

} // namespace
