// The profile store: its registry beside the home store's, and the gate every action passes first.
#include "qv/profiles/store/ProfileStore.h"

#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVReduxKit/Action.h"
#include "qv/Clock.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/FixedNames.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <thread>
#include <unistd.h>

using namespace qv::profiles;
using qv::redux::Action;
using qv::redux::ActionPtr;
using qv::redux::BaseAction;
using qv::redux::makeAction;
using W = QVProfileWndID;
using A = QVProfileWndAction;

namespace {

// Waits until the registry's serial queue has run everything put on it so far. State changes are
// made on that queue, so a test must call this before it reads a state that depends on an earlier
// append or dispatch.
void drain() {
    ProfileStore::registry().queue()->sync([] {});
}

// A minimal reducer for registry tests. Its first function hands the state back unchanged; the
// last one adds the key with the value 0 when it is absent, which makes an installed slice visible
// in the state.
qv::redux::ReducerPtr<StateDict> slice(const QString& key) {
    return qv::redux::Reducer<StateDict>::make(
        key, [](const std::optional<StateDict>& s, const Action&) { return s; }, {},
        [key](const std::optional<StateDict>& s, const Action&) {
            // There may be no state yet, so it starts from an empty dictionary in that case.
            StateDict d = s.value_or(StateDict{});
            if (!d.contains(key)) d.insert(key, 0);
            return std::optional<StateDict>(d);
        });
}

} // namespace

TEST(ProfileStore, OwnRegistryBesideTheHomeStore) {
    // The store is shared by the whole process, so its registry carries over between tests. That
    // is why each test that appends reducers removes them all at the end.
    const auto store = ProfileStore::shared();
    ASSERT_TRUE(store);
    EXPECT_NE(store, qv::redux::QVStore::shared());
    EXPECT_EQ(ProfileStore::registry().queue()->label(), "jp.quelt.QuvindraDazuProfile.Redux.SerialQueue");
    auto& reg = ProfileStore::registry();

    // The first append replaces the placeholder; a key already registered keeps its first reducer.
    EXPECT_TRUE(ProfileStore::appendProfileReducers(store.get(), {slice("AddProfile")}));
    EXPECT_EQ(reg.installedReducerKeys(), QStringList{"AddProfile"});
    EXPECT_TRUE(ProfileStore::appendProfileReducers(store.get(), {slice("AddProfile"), slice("ScanView")}));
    EXPECT_EQ(reg.installedReducerKeys(), (QStringList{"AddProfile", "ScanView"}));

    // Empty lists and a removal that would leave nothing are refused and change nothing.
    EXPECT_FALSE(ProfileStore::appendProfileReducers(store.get(), {}));
    EXPECT_FALSE(ProfileStore::removeProfileReducers(store.get(), {}));
    EXPECT_FALSE(ProfileStore::removeProfileReducers(store.get(), {"AddProfile", "ScanView"}));
    EXPECT_EQ(reg.installedReducerKeys(), (QStringList{"AddProfile", "ScanView"}));
    EXPECT_TRUE(ProfileStore::removeProfileReducers(store.get(), {"ScanView"}));
    EXPECT_EQ(reg.installedReducerKeys(), QStringList{"AddProfile"});

    // Remove-all leaves the placeholder, and later slices merge behind it.
    EXPECT_TRUE(ProfileStore::removeAllProfileReducers(store.get()));
    EXPECT_EQ(reg.installedReducerKeys(), QStringList{"ProfileDummy"});
    EXPECT_TRUE(ProfileStore::appendProfileReducers(store.get(), {slice("AddProfile")}));
    EXPECT_EQ(reg.installedReducerKeys(), (QStringList{"ProfileDummy", "AddProfile"}));
    // The list of installed keys can be read right after the append, but the state itself is
    // changed on the queue and has to be waited for.
    drain();
    EXPECT_TRUE(store->currentState()->contains("AddProfile"));

    // Another store is refused by both registries' operations; the store's own operations find theirs.
    const auto home = qv::redux::QVStore::shared();
    EXPECT_FALSE(ProfileStore::appendProfileReducers(home.get(), {slice("X")}));
    EXPECT_FALSE(ProfileStore::removeAllProfileReducers(home.get()));
    EXPECT_FALSE(qv::redux::QVStore::registry().appendReducers(store.get(), {slice("X")}));
    // Called on the store itself, the append finds the profile registry on its own, as the key
    // list below shows; no registry has to be named.
    EXPECT_TRUE(store->appendReducers({slice("ScanView")}));
    EXPECT_EQ(reg.installedReducerKeys(), (QStringList{"ProfileDummy", "AddProfile", "ScanView"}));
    EXPECT_TRUE(ProfileStore::removeAllProfileReducers(store.get()));
}

namespace {

// Plays the surroundings of the gate: the test sets what it reports and counts the window calls.
// While menuBar is null, Init is decided at once; a test that gives it a suite gets the waiting
// path.
class GateHost : public FilterScanInitHost {
public:
    bool isScanInvalid() const override { return scanInvalid; }
    void raiseScanWindow() override { ++raised; }
    void closeWaitingWindowForPre() override { ++closedWait; }
    std::shared_ptr<qv::Defaults> menuBarDefaults() const override { return menuBar; }
    std::shared_ptr<qv::Clock> clock() const override { return clk; }
    bool scanInvalid = false;
    int raised = 0, closedWait = 0;
    std::shared_ptr<qv::Defaults> menuBar;
    std::shared_ptr<qv::Clock> clk = qv::Clock::shared();
};

// The gate over a recording next step and a state whose window state is `current`.
struct Gate {
    // Builds the gate as a Redux middleware: first the state getter, then the next step, which
    // only notes the action type. Both functions capture this, so a Gate must stay where it was
    // built. The state is read at the time of each call, which lets setCurrent change it between
    // two actions.
    explicit Gate(std::shared_ptr<GateHost> h) : host(std::move(h)) {
        auto mw = FilterScanInit::middleware(host);
        EXPECT_EQ(mw.name, "FilterScanInit");
        dispatch = mw.function({}, [this]() -> std::optional<StateDict> { return state; })(
            [this](const ActionPtr& a) {
                passed << a->type();
                return a;
            });
    }
    // True only when the action was handed on before dispatch returned. One that is held back and
    // released later counts as false here and shows up in `passed` afterwards.
    bool passes(const QString& type, const QVariant& payload = {}) {
        const int before = passed.size();
        dispatch(makeAction<BaseAction>(type, QString("ProfileCommon"), payload));
        return passed.size() > before;
    }
    // Puts the window parameter where the gate looks for the current window: WindowStatus inside
    // the ProfileCommon slice.
    void setCurrent(W open, A action) {
        WndActionParam p;
        p.openID = open;
        p.action = action;
        state = StateDict{{"ProfileCommon", QVariantMap{{"WindowStatus", QVariant::fromValue(p)}}}};
    }
    std::shared_ptr<GateHost> host;
    qv::redux::DispatchFunction dispatch;
    QStringList passed;
    std::optional<StateDict> state;
};

QVariant wnd(W open, W close, A action, QVariant param = {}) {
    WndActionParam p;
    p.openID = open;
    p.closeID = close;
    p.action = action;
    p.param = param;
    return QVariant::fromValue(p);
}

} // namespace

TEST(FilterScanInit, ArbitratesProfileAndPreferencesWindows) {
    auto host = std::make_shared<GateHost>();
    Gate gate(host);
    // References to process-wide flags, not copies: what the rows write is what the gate reads,
    // and the gate's own changes are seen here.
    auto& open = ProfileStoreFlags::bProfileOpen;
    auto& pre = ProfileStoreFlags::bPreOpen;
    const QString wndAction = ProfileActionType::WndAction, prefs = ProfileActionType::PreferencesInit,
                  init = ProfileActionType::Init, cloud = ProfileActionType::UpdateCloudProfile;
    struct Row {
        const char* what;
        bool preOpenBefore, openBefore;
        QString type;
        QVariant payload;
        bool passes, openAfter;
    };
    // Each row names both flags before the action, whether the action passes and the profile flag
    // afterwards. A refused action must leave that flag as it was: cloud update with preferences
    // open stays false, but without them it passes and sets true.
    const Row rows[] = {
        {"preferences init while a profile window is open", false, true, prefs, {}, false, true},
        {"preferences init otherwise", false, false, prefs, {}, true, false},
        {"open add while preferences open", true, false, wndAction, wnd(W::AddProfile, W::none, A::open),
         false, false},
        {"open edit sets the flag", false, false, wndAction, wnd(W::EditProfile, W::none, A::open), true,
         true},
        {"edit closed back to scan clears it", false, true, wndAction, wnd(W::Scan, W::EditProfile, A::close),
         true, false},
        {"tutorial close-all clears it", false, true, wndAction,
         wnd(W::Detail, W::none, A::none, QString(TUTORIAL_CLOSE_ALL)), true, false},
        {"other window actions leave it", false, true, wndAction, wnd(W::Detail, W::none, A::open), true,
         true},
        {"a payload of another kind", false, true, wndAction, QVariant(5), true, true},
        {"cloud update while preferences open", true, false, cloud, {}, false, false},
        {"cloud update sets it", false, false, cloud, {}, true, true},
        {"init 3 sets it", false, false, init, qint64(3), true, true},
        {"init 5 sets it", false, false, init, qint64(5), true, true},
        {"init 6 clears it", false, true, init, qint64(6), true, false},
        {"init without payload clears it", false, true, init, {}, true, false},
        {"other actions pass", false, true, "##QVReduxKit-ProfileCommon-doScan##", {}, true, true},
    };
    for (const Row& r : rows) {
        // Both flags are set anew for every row, so no row depends on the ones before it.
        pre = r.preOpenBefore;
        open = r.openBefore;
        EXPECT_EQ(gate.passes(r.type, r.payload), r.passes) << r.what;
        EXPECT_EQ(open.load(), r.openAfter) << r.what;
    }
    // Counted over the whole table: the waiting window is closed once, although three of the rows
    // are refused.
    EXPECT_EQ(host->closedWait, 1);

    // An invalid scan stops Init; the scan window already current is raised instead.
    pre = false;
    host->scanInvalid = true;
    EXPECT_FALSE(gate.passes(init, qint64(0)));
    host->scanInvalid = false;
    // With the scan window current and open, Init would open what is already there, so it is
    // stopped and the window is raised once.
    gate.setCurrent(W::Scan, A::open);
    EXPECT_FALSE(gate.passes(init, qint64(0)));
    EXPECT_EQ(host->raised, 1);
    // A close action does not change which window is reported as current: the id is still the scan
    // window's.
    gate.setCurrent(W::Scan, A::close);
    EXPECT_EQ(QVProfileCommon::getCurrentWindowID(gate.state).first, W::Scan);
    // With another window current there is nothing to raise, and Init goes through.
    gate.setCurrent(W::EditProfile, A::open);
    EXPECT_TRUE(gate.passes(init, qint64(0)));
    // The flag outlives this test, so it is put back for the tests that follow.
    open = false;
}

namespace {

// A clock the test moves.
class StepClock : public qv::Clock {
public:
    // The first reading is 1,000,000, the next 2,000,000 and so on, so a deadline is reached after
    // a number of readings and not after real time. Together with the empty sleep and the wait
    // that returns at once, this keeps the test short.
    uint64_t nowMicros() override { return now += 1'000'000; } // every reading is a second later
    void sleepMicros(uint64_t) override {}
    bool waitUntilMicros(uint64_t, const std::atomic<bool>&) override { return true; }
    void wakeAll() override {}
    std::atomic<uint64_t> now{0};
};

} // namespace

TEST(FilterScanInit, InitWaitsForTheMenuBarCloudSwitch) {
    // QCoreApplication keeps references to argc and argv for as long as it lives, so all of these
    // are static.
    static int argc = 1;
    static char name[] = "qvprofiles_state_tests";
    static char* argv[] = {name, nullptr};
    // Init is handed on from the event loop, which needs an application object. One is made only
    // if none exists, since Qt allows a single instance.
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    auto host = std::make_shared<GateHost>();
    host->menuBar = std::make_shared<qv::Defaults>(menuBarSuiteName());
    host->clk = std::make_shared<StepClock>();
    Gate gate(host);

    // Value 2: not a switch in progress by the flag's rule, but non-zero: handed on from the event loop.
    host->menuBar->setValue(STATE_KEY_QCLOUDCHANGE, qint64(2));
    // False means held back, not refused: the action must arrive later by way of the event loop.
    EXPECT_FALSE(gate.passes(ProfileActionType::Init, qint64(0)));
    // Runs the event loop until the action arrives. The 30 seconds are only an upper limit for a
    // slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !gate.passed.isEmpty(); }, 30000));
    EXPECT_EQ(gate.passed, QStringList{ProfileActionType::Init});

    // Still 1 at the deadline (our own flag): cleared, and Init handed on once.
    gate.passed.clear();
    host->menuBar->setValue(STATE_KEY_QCLOUDCHANGE, qint64(1));
    // The flag is marked as set by this very process. That ownership is what lets the gate clear
    // it when the deadline passes.
    host->menuBar->setValue(STATE_KEY_QCLOUDCHANGE_OWNER, qint64(::getpid()));
    EXPECT_FALSE(gate.passes(ProfileActionType::Init, qint64(0)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !gate.passed.isEmpty(); }, 30000));
    EXPECT_EQ(gate.passed, QStringList{ProfileActionType::Init});
    // The fallback -1 separates a flag reset to 0 from one that is missing.
    EXPECT_EQ(host->menuBar->integerValue(STATE_KEY_QCLOUDCHANGE, -1), 0);
    ProfileStoreFlags::bProfileOpen = false;
}

// The rules engine answers from the store's common slice: its settings and the selected scanner.
TEST(ProfileStore, RulesEngineReadsTheCommonSlice) {
    const auto store = ProfileStore::shared();
    // The real reducer is needed here, because the rules engine reads the fields that it writes
    // into the slice.
    ASSERT_TRUE(ProfileStore::appendProfileReducers(store.get(), {ProfileCommonReducer().reducer({})}));
    QVComSetting common;
    common.UserID = "U9";
    QVDevice device;
    device.DeviceSerialNo = "S1";
    device.AEDevice = 1;
    device.FirmwareVersion = "2.1";
    // The settings travel as a typed value, whereas the scanners below are passed as dictionaries
    // in a pending Init; the engine has to find both in the same slice.
    store->dispatch(makeAction<BaseAction>(QString(ProfileActionType::SyncCommonSetting),
                                           QString("ProfileCommon"), QVariant::fromValue(common)));
    store->dispatch(makeAction<qv::redux::StatusChangedAction>(
        QString(ProfileActionType::Init), QString("ProfileCommon"),
        QVariantMap{{"Devices", QVariantList{device.toDict()}}, {"SelectDevice", device.toDict()}},
        QVariant(), false, qv::redux::ActionStatus::Pending));
    // Both actions are reduced on the queue, so the engine would otherwise be asked before the
    // slice is filled.
    drain();
    NSProfileMethods& engine = NSProfileMethods::shared();
    ASSERT_TRUE(engine.getCommonData());
    EXPECT_EQ(engine.getCommonData()->UserID, "U9");
    EXPECT_EQ(engine.getDeviceIsAE(), 1);
    EXPECT_EQ(engine.getDeviceFirmwareVersion(), "2.1");
    EXPECT_TRUE(ProfileStore::removeAllProfileReducers(store.get()));
}

// Four threads dispatch while six listeners read every state they hear; each reads whole states, and
// every action is reduced once.
TEST(ProfileStore, ConcurrentDispatchersAndListeners) {
    const auto store = ProfileStore::shared();
    ASSERT_TRUE(ProfileStore::appendProfileReducers(store.get(), {ProfileCommonReducer().reducer({})}));
    // Lets the append finish before the listeners subscribe and the threads start.
    drain();
    // Atomic because the listeners' callbacks and this test may run on different threads. `torn`
    // counts values that nobody dispatched.
    std::atomic<int> heard{0}, torn{0};
    std::vector<qv::redux::UnsubscriberPtr> subscriptions;
    for (int i = 0; i < 6; ++i)
        subscriptions.push_back(
            store->subscribe(qv::redux::makeListener([&](const QVariant&, const QVariant& n) {
                const StateTree tree = n.toMap();
                const auto slice = QVProfileCommon::getCommonState(tree);
                // A state without the common slice is not counted, so `heard` stands for states
                // that were really read.
                if (!slice) return;
                const QVariantMap states = slice->value(COMMON_KEY_QCLOUDSYNCSTATE).toMap();
                // Every dispatch stores the value 1, so anything else would mean that a listener
                // saw a half-written state.
                for (auto it = states.begin(); it != states.end(); ++it)
                    if (it.value().toLongLong() != 1) ++torn;
                (void)QVProfileCommon::getCurrentWindowID(tree);
                ++heard;
            })));
    std::vector<std::thread> threads;
    // Each thread builds its own keys, t0-0 to t3-49, so 4 times 50 actions give 200 different
    // keys and none can hide the loss of another.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, store] {
            for (int i = 0; i < 50; ++i)
                store->dispatch(makeAction<BaseAction>(QString(ProfileActionType::CloudSyncState),
                                                       QString("ProfileCommon"),
                                                       QVariantList{QString("t%1-%2").arg(t).arg(i), 1}));
        });
    // All threads have to be done before the drain; otherwise an action could be queued behind it
    // and be missing from the state read below.
    for (std::thread& thread : threads)
        thread.join();
    drain();
    const auto slice = QVProfileCommon::getCommonState(store->currentState());
    ASSERT_TRUE(slice);
    // One key for each action: a dispatch lost or overwritten by another thread would leave fewer
    // than 200.
    EXPECT_EQ(slice->value(COMMON_KEY_QCLOUDSYNCSTATE).toMap().size(), 200);
    EXPECT_EQ(torn.load(), 0);
    // Six listeners times 200 actions make 1200. It is a lower limit, since a listener may also
    // hear a change that none of these actions caused.
    EXPECT_GE(heard.load(), 6 * 200);
    // The listeners hold references to this test's counters, so they must be gone before the
    // reducers are removed and the counters go out of scope.
    for (auto& s : subscriptions)
        s->unsubscribe();
    EXPECT_TRUE(ProfileStore::removeAllProfileReducers(store.get()));
}
