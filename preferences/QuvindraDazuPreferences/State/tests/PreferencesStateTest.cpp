/*
 * Exercises the preferences reducer mostly as a plain function: a test builds a small state tree
 * by hand, passes it with one action to the reducer, and inspects the returned tree and its list
 * of effects. A fake environment supplies identifiers, the current window request, the window mode
 * and the helper flag, so outcomes don't depend on real windows or processes. Two tests go through
 * the shared profile store instead, where dispatched actions must be drained from the registry's
 * queue before the state is read. Others check the action and window vocabulary, the equality of
 * window requests, and the records read from dictionaries.
 */
#include "qv/preferences/state/PreferencesMainReducer.h"

#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesQueries.h"

#include "qv/profiles/Device.h"
#include "qv/profiles/main/QVTaskController.h"

#include "LogCapture.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVReduxKit/Action.h"
#include "QVReduxKit/Store.h"

#include <gtest/gtest.h>

#include <QSet>

#include <atomic>
#include <thread>
#include <vector>

using namespace qv::preferences;
using qv::profiles::QVComSetting;
using qv::profiles::QVDevice;
using qv::profiles::QVSelectDevice;
using qv::profiles::WndActionError;
using qv::redux::ActionStatus;
using qv::redux::BaseAction;
using qv::redux::StatusChangedAction;
using S = PreferenceState;
using T = PreferencesMainActionTypes;

namespace {

QString typeOf(T t) {
    return qv::profiles::rawString(t);
}

// Stands in for one step of an asynchronous request. The error flag is derived from the status, so
// it is true for Rejected alone; a Fulfilled action that carries a failing daemon code still has
// it false, and the reducer must look into the payload.
StatusChangedAction status(T t, ActionStatus s, QVariant payload = {}) {
    return StatusChangedAction(typeOf(t), kPreferenceCommonKey, payload, {}, s == ActionStatus::Rejected, s);
}

// An action without a status, for the types that the reducer applies at once instead of following
// through a request.
BaseAction plain(T t, QVariant payload) {
    return BaseAction(typeOf(t), kPreferenceCommonKey, payload);
}

// Sets the serial number and leaves the other fields at their defaults, so a test that needs a
// name or a device type must fill it in afterwards.
QVDevice device(const QString& serial) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    return d;
}

// Builds a modal request and leaves the previous window unset. A test that wants a non-modal
// request or a previous window changes the result itself.
PreWndActionParam req(S w, PreWndAction a, QVariant param = {}, QVariant error = {}) {
    PreWndActionParam p;
    p.windowID = w;
    p.action = a;
    p.modal = true;
    p.param = param;
    p.error = error;
    return p;
}

// Counts its identifiers, so that every write is seen as a new one; reports a helper running and
// a current window request when told to.
struct TestEnvironment : PreferencesReducerEnvironment {
    // Mutable because the identifier is drawn through a const method. The count belongs to the
    // environment object, so two reducers sharing one environment continue the same series:
    // uuid-1, uuid-2 and so on.
    mutable int uuids = 0;
    bool helper = false;
    std::optional<PreWndActionParam> current;
    QString newUuid() const override { return QStringLiteral("uuid-%1").arg(++uuids); }
    std::optional<PreWndActionParam> currentWndState() const override { return current; }
    // Empty means that no add-or-remove window mode is known, which the custom application test
    // tells apart from a mode that has a value.
    std::optional<qint64> windowMode;
    std::optional<qint64> currentAddOrRemoveWindowMode() const override { return windowMode; }
    bool isHelperRunning() const override { return helper; }
};

// The tree gets the preferences slice and nothing else. Tests that also need the profile side
// insert "ProfileCommon" into the result.
StateDict treeWith(QVariantMap slice) {
    return StateDict{{kPreferenceCommonKey, slice}};
}

// The tree must hold a value, since it is dereferenced. A missing slice reads as an empty map, so
// a later lookup fails as an expectation and doesn't crash.
QVariantMap sliceOf(const StateTree& t) {
    return t->value(kPreferenceCommonKey).toMap();
}

// When no request was written this yields a default-constructed one, not an error. To prove that
// nothing was written, a test has to check that the key is absent or that the tree is unchanged.
PreWndActionParam requestOf(const StateTree& t) {
    return sliceOf(t).value(PREFERENCESINFO_KEY_PREFERENCES_STATUS).value<PreWndActionParam>();
}

} // namespace

TEST(PreferencesVocabulary, ActionTypesAndWindowRaws) {
    const auto& cases = qv::profiles::QVStringEnumTraits<T>::cases;
    ASSERT_EQ(std::size(cases), 33u);
    // Two action types sharing one raw string would collapse into one entry here, leaving the set
    // smaller than 33 even though the table still has 33 rows.
    QSet<QString> seen;
    for (const auto& c : cases) {
        const QString raw = QString::fromLatin1(c.raw);
        EXPECT_TRUE(raw.startsWith("##QVReduxKit-Preferences") && raw.endsWith("##")) << raw.toStdString();
        // Takes each raw string back to its enumerator, so that an action's text identifies
        // exactly the type it was made from.
        EXPECT_EQ(qv::profiles::fromRawString<T>(raw), c.value);
        seen.insert(raw);
    }
    EXPECT_EQ(seen.size(), 33);
    // The two the profile store's gate and the entry controller look at are the store's constants.
    EXPECT_EQ(typeOf(T::initData), "##QVReduxKit-Preferences-Init##");
    EXPECT_EQ(typeOf(T::updateCommonSetting), "##QVReduxKit-PreferencesWnd-updateCommonSetting##");
    EXPECT_EQ(typeOf(T::deviceDelete), "##QVReduxKit-PreferencesWnd-DeviceDelete##");
    EXPECT_EQ(typeOf(T::setNTPInfo), "##QVReduxKit-PreferencesWnd-setNTPInfo##");
    // The lookup is case-sensitive: "Init" is known, "init" is not.
    EXPECT_FALSE(qv::profiles::fromRawString<T>("##QVReduxKit-Preferences-init##"));

    // The value none is a real member with its own number, 13 here and 3 for the window actions.
    // It differs from the empty result that numbers outside the range give, such as 17, -1 or 4.
    EXPECT_EQ(preferenceState(13), S::none);
    EXPECT_EQ(preferenceState(16), S::scanCheckAgainWindow);
    EXPECT_FALSE(preferenceState(17));
    EXPECT_FALSE(preferenceState(-1));
    EXPECT_EQ(preWndAction(3), PreWndAction::none);
    EXPECT_FALSE(preWndAction(4));
}

TEST(PreferencesVocabulary, WindowRequestEquality) {
    // The reference request has the integer error 3 and a map with the id "a". Each case below
    // alters one field of a copy, so a failure points to the field that decided it.
    const PreWndActionParam base = req(S::IPAddressWindow, PreWndAction::close, QVariantMap{{"id", "a"}}, 3);
    // Errors are compared only when both sides have a comparable kind: 3 differs from 4, but 3
    // equals an absent error, the text "3" and a manager error object with code 7. Equality is
    // therefore looser than sameness, and a change it ignores can't be noticed by comparing two
    // requests.
    struct Case {
        const char* name;
        std::function<void(PreWndActionParam&)> change;
        bool equal;
    } cases[] = {
        {"before window ignored", [](auto& p) { p.beforeWindowID = S::mfaWindow; }, true},
        {"absent error equals any", [](auto& p) { p.error = QVariant(); }, true},
        {"integer against text error", [](auto& p) { p.error = "3"; }, true},
        {"other integer error", [](auto& p) { p.error = 4; }, false},
        {"other id",
         [](auto& p) {
             p.param = QVariantMap{{"id", "b"}};
         },
         false},
        {"other window", [](auto& p) { p.windowID = S::mfaWindow; }, false},
        {"other action", [](auto& p) { p.action = PreWndAction::open; }, false},
        {"other modality", [](auto& p) { p.modal = false; }, false},
        {"manager errors by code",
         [](auto& p) {
             p.error = QVariant::fromValue(WndActionError{WndActionError::Kind::manager, 7});
         },
         true},
    };
    for (const Case& c : cases) {
        PreWndActionParam other = base;
        c.change(other);
        EXPECT_EQ(base == other, c.equal) << c.name;
    }
    // Both copies start equal, so the differing boolean parameters are the one thing that could
    // separate them. A map's id counts in the comparison, a bare boolean doesn't.
    PreWndActionParam a = base, b = base;
    a.param = true;
    b.param = false;
    EXPECT_TRUE(a == b) << "parameters of an unlisted kind";
    // With error objects on both sides the codes do count, so 7 and 8 differ even though the
    // parameters are still ignored.
    a.error = QVariant::fromValue(WndActionError{WndActionError::Kind::manager, 7});
    b.error = QVariant::fromValue(WndActionError{WndActionError::Kind::manager, 8});
    EXPECT_FALSE(a == b) << "manager errors of two codes";
}

// Works on the process-wide store and registry, so the reducer and the values written here outlast
// this test. Later tests on the same store must not expect an empty slice.
TEST(PreferencesReducer, RegisteredOnceOnTheProfileStore) {
    const auto store = qv::profiles::ProfileStore::shared();
    ASSERT_TRUE(store);
    auto& reg = qv::profiles::ProfileStore::registry();
    EXPECT_TRUE(registerPreferencesReducer());
    // The second call must leave the registry as it is. Its result isn't checked; the count of 1
    // below is what shows that the key wasn't installed twice.
    registerPreferencesReducer();
    EXPECT_EQ(reg.installedReducerKeys().count(kPreferenceCommonKey), 1);
    // An empty block run synchronously waits until the work queued ahead of it is done. Without it
    // the state could be read before the registration has reached the store.
    reg.queue()->sync([] {});
    const auto state = store->currentState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->value(kPreferenceCommonKey).typeId(), QMetaType::QVariantMap);
    // Offering the reducer for the other shared store must be refused, so profile reducers can't
    // be installed through this call on a store that isn't theirs.
    EXPECT_FALSE(qv::profiles::ProfileStore::appendProfileReducers(qv::redux::QVStore::shared().get(),
                                                                   {PreferencesMainReducer().reducer({})}));

    // The creators' actions reach the slice through the store, and the queries read them back.
    QVComSetting common;
    // The name and colour differ from what a default record is expected to hold, so reading them
    // back shows that the update arrived.
    common.UserName = "Ann";
    common.UserColor = 4;
    updateCommon(common);
    QVSelectDevice sel;
    sel.DeviceSerialNo = "B";
    store->dispatch(PreferencesMainActionCreator::plain(T::updateAccountState, 2));
    store->dispatch(PreferencesMainActionCreator::plain(T::updateSelectDevice, QVariant::fromValue(sel)));
    store->dispatch(PreferencesMainActionCreator::windowAction(req(S::mfaWindow, PreWndAction::open)));
    // Dispatching doesn't promise that the reduction has finished, so the queue is drained once
    // after the last dispatch and before the queries.
    reg.queue()->sync([] {});
    EXPECT_EQ(getCommonUserName(), "Ann");
    EXPECT_EQ(getCommonColor(), 4);
    EXPECT_EQ(getLastSelectDevice().DeviceSerialNo, "B");
    EXPECT_EQ(requestOf(store->currentState()).windowID, S::mfaWindow);
    // The bare number 2 isn't stored as it is: the reducer wraps it in a map under "activeState",
    // the form that the scanner tests below start from.
    EXPECT_EQ(
        sliceOf(store->currentState()).value(PREFERENCESINFO_KEY_ACCOUNT_STATE).toMap().value("activeState"),
        2);
}

TEST(PreferencesReducer, EntryAndUnknownActions) {
    const PreferencesMainReducer r;
    // Without a previous state an ordinary action creates nothing, and the result stays empty. The
    // Init action below is what brings in the empty slice.
    EXPECT_FALSE(r.handleAction(std::nullopt, plain(T::windowAction, {})).state);
    const auto init =
        r.handleAction(StateDict{}, BaseAction(qv::redux::ActionTypes::Init, kPreferenceCommonKey));
    EXPECT_EQ(init.state->value(kPreferenceCommonKey), QVariantMap{});
    const StateDict tree = treeWith({{"Common", 1}});
    // The action carries the preferences key but a type that belongs to the profile side. The type
    // decides, so the tree comes back unchanged.
    EXPECT_EQ(
        r.handleAction(tree, BaseAction("##QVReduxKit-ProfileCommon-Init##", kPreferenceCommonKey)).state,
        tree);
    // Cancelling a folder move or a raw data deletion leaves no trace in the state. The payload 5
    // is there to show that it isn't stored or reported as an error code.
    for (T t : {T::cancelRootChange, T::cancelRawDataDel})
        for (ActionStatus s : {ActionStatus::Initializing, ActionStatus::Fulfilled, ActionStatus::Rejected})
            EXPECT_EQ(r.handleAction(tree, status(t, s, 5)).state, tree);
    // A save in progress changes nothing; the new settings wait for the final answer.
    EXPECT_EQ(r.handleAction(tree, status(T::saveData, ActionStatus::Pending, 5)).state, tree);
}

// Stored settings and an answer to the page are two separate outcomes. Code 3 keeps the user "old"
// but still yields one effect, while 16 and 19 store "new" just as 0 does.
TEST(PreferencesReducer, SaveTakesOnlyAcceptedCodesAndAlwaysAnswersThePage) {
    QVComSetting old, saved;
    old.UserID = "old";
    saved.UserID = "new";
    struct Case {
        QVariant reply;
        bool stored;
        // Has a value when the page must receive an effect. The text reply has none, because no
        // code can be read from it, so nothing is stored and no effect is produced.
        std::optional<qint64> err;
    } cases[] = {
        {0, true, 0},
        {16, true, 16},
        {19, true, 19},
        {3, false, 3},
        // A save that asked for no scanners still answers its page.
        {QVariantMap{{"ERROR_CODE", 0}}, true, 0},
        {QVariantMap{{"ERROR_CODE", 0}, {"USBConnectDevice", QVariantList{1, 2}}, {"LCDStatus", 1}}, true, 0},
        {"text", false, std::nullopt},
    };
    for (const Case& c : cases) {
        auto env = std::make_shared<TestEnvironment>();
        const PreferencesMainReducer r(env);
        // The payload is a list whose order matters: the daemon's reply first, then the settings
        // that were sent. The reply may be a bare code or a map with "ERROR_CODE".
        const auto out = r.handleAction(treeWith({{"Common", QVariant::fromValue(old)}}),
                                        status(T::saveData, ActionStatus::Fulfilled,
                                               QVariantList{c.reply, QVariant::fromValue(saved), 4}));
        const auto common = qv::profiles::comSettingFrom(sliceOf(out.state).value("Common"));
        // Stops here if the slice no longer decodes, since the next line dereferences the record.
        ASSERT_TRUE(common);
        EXPECT_EQ(common->UserID, c.stored ? "new" : "old") << c.reply.toString().toStdString();
        ASSERT_EQ(out.effects.size(), c.err ? 1 : 0);
        if (c.err) EXPECT_EQ(out.effects[0].name, QVUserSettingChange);
    }
    // The scanners and the panel state reach the slice for the wizard.
    const auto out = PreferencesMainReducer().handleAction(
        treeWith({}),
        status(T::saveData, ActionStatus::Fulfilled,
               QVariantList{
                   QVariantMap{{"ERROR_CODE", 0}, {"USBConnectDevice", QVariantList{1, 2}}, {"LCDStatus", 1}},
                   QVariant::fromValue(saved), 4}));
    EXPECT_EQ(sliceOf(out.state).value("USBConnectDevice"), (QVariantList{1, 2}));
    EXPECT_EQ(sliceOf(out.state).value("LCDStatus"), 1);
}

// Whether the value is applied and whether an error is shown are decided separately. For
// ProfileSync the codes 19 and 25 do both, while code 3 only shows the error. For UserName code 19
// isn't enough to apply the new name.
TEST(PreferencesReducer, ChangingOneSettingFollowsTheDaemonsCode) {
    QVComSetting common;
    common.ProfileSync = 0;
    common.UserName = "old";
    struct Case {
        const char* key;
        QVariant value;
        qint64 code;
        bool applied, errorShown;
    } cases[] = {
        {"ProfileSync", 1, 0, true, false},   {"ProfileSync", 1, 19, true, true},
        {"ProfileSync", 1, 25, true, true},   {"ProfileSync", 1, 3, false, true},
        {"UserName", "new", 19, false, true}, {"UserName", "new", 0, true, false},
    };
    for (const Case& c : cases) {
        StateDict tree = treeWith({{"Common", QVariant::fromValue(common)}});
        // The profile side holds its own copy of the settings, so a change that concerns both must
        // be written twice in one reduction.
        tree.insert("ProfileCommon", QVariantMap{{"Common", QVariant::fromValue(common)}});
        // The payload holds the code, the name of the setting and its new value, in that order.
        // The reducer picks the field of the record by that name.
        const auto out = PreferencesMainReducer(std::make_shared<TestEnvironment>())
                             .handleAction(tree, status(T::changeCommonData, ActionStatus::Fulfilled,
                                                        QVariantList{c.code, c.key, c.value}));
        const auto pref = qv::profiles::comSettingFrom(sliceOf(out.state).value("Common"));
        const auto prof =
            qv::profiles::comSettingFrom(out.state->value("ProfileCommon").toMap().value("Common"));
        const bool isSync = QString(c.key) == "ProfileSync";
        // Both settings start with another value, 0 and "old", so finding the new one means that
        // this action wrote it.
        EXPECT_EQ(isSync ? pref->ProfileSync == 1 : pref->UserName == "new", c.applied)
            << c.key << " " << c.code;
        EXPECT_EQ(prof->ProfileSync == 1, isSync && c.applied) << "the profile side follows ProfileSync only";
        // If no request was written, the default-constructed one is read here, and its action must
        // differ from error for the successful cases to pass.
        EXPECT_EQ(requestOf(out.state).action == PreWndAction::error, c.errorShown) << c.key << " " << c.code;
    }
}

TEST(PreferencesReducer, CustomApplicationsCloseTheirWindow) {
    QVComSetting common;
    qv::profiles::QVCustomApplication app;
    app.ApplicationName = "Viewer";
    // One environment has no window mode and one has mode 4. The same answer from the daemon then
    // goes to both lists, or to the profile side alone.
    for (const std::optional<qint64> mode : {std::optional<qint64>{}, std::optional<qint64>{4}}) {
        auto env = std::make_shared<TestEnvironment>();
        env->windowMode = mode;
        StateDict tree = treeWith({{"Common", QVariant::fromValue(common)}});
        tree.insert("ProfileCommon", QVariantMap{{"Common", QVariant::fromValue(common)}});
        const auto out = PreferencesMainReducer(env).handleAction(
            tree,
            status(T::addOrChangeCustomApp, ActionStatus::Fulfilled,
                   QVariantList{0, QVariant::fromValue(QList<qv::profiles::QVCustomApplication>{app})}));
        const auto close = requestOf(out.state);
        EXPECT_EQ(close.windowID, S::addOrRemoveAppWindow);
        EXPECT_EQ(close.action, PreWndAction::close);
        // The close request carries a parameter only when there is a mode, so the receiver can
        // tell the two uses of the window apart.
        EXPECT_EQ(close.param.isValid(), mode.has_value());
        const auto pref = qv::profiles::comSettingFrom(sliceOf(out.state).value("Common"));
        const auto prof =
            qv::profiles::comSettingFrom(out.state->value("ProfileCommon").toMap().value("Common"));
        // Traced for one application: without a mode both lists grow from 0 to 1; with mode 4 the
        // profile list becomes 1 and this one stays 0.
        EXPECT_EQ(pref->ApplicationList.size(), mode ? 0 : 1)
            << "a profile window's list leaves the preferences' alone";
        EXPECT_EQ(prof->ApplicationList.size(), 1);
    }
}

TEST(PreferencesReducer, ScannerBookkeeping) {
    // Wraps the scanners as a typed list inside a variant, the form in which the slice and the
    // action payloads both hold them.
    const auto devices = [](QStringList serials) {
        QList<QVDevice> list;
        for (const QString& s : serials)
            list.append(device(s));
        return QVariant::fromValue(list);
    };
    QVSelectDevice sel;
    sel.DeviceSerialNo = "B";
    // The active scanner and the account state move together. Switching from A to B while
    // "activeState" is 5 sets it to 1; choosing A again leaves 5. Without an account state the
    // switch isn't made at all and A stays active. Adding scanners makes the first one active only
    // if the list existed and was empty; if the list is missing, nothing is activated.
    struct Case {
        const char* name;
        QVariantMap slice;
        BaseAction action;
        QString active;      // expected "Activate Device" ("-" when absent)
        qint64 accountState; // expected "activeState" (-1 when absent)
    } cases[] = {
        {"add to empty list activates first",
         {{PREFERENCESINFO_KEY_DEVICES, devices({})}},
         plain(T::deviceAdd, devices({"A", "B"})),
         "A",
         -1},
        {"add to a list keeps active",
         {{PREFERENCESINFO_KEY_DEVICES, devices({"A"})}, {PREFERENCESINFO_KEY_ACTIVATE_DEVICE, "A"}},
         plain(T::deviceAdd, devices({"B", "A"})),
         "A",
         -1},
        {"add without list", {}, plain(T::deviceAdd, devices({"A"})), "-", -1},
        {"activate without account state",
         {{PREFERENCESINFO_KEY_ACTIVATE_DEVICE, "A"}},
         plain(T::updateActivateDevice, "B"),
         "A",
         -1},
        {"activate other while waiting",
         {{PREFERENCESINFO_KEY_ACTIVATE_DEVICE, "A"},
          {PREFERENCESINFO_KEY_ACCOUNT_STATE, QVariantMap{{"activeState", 5}}}},
         plain(T::updateActivateDevice, "B"),
         "B",
         1},
        {"activate same while waiting",
         {{PREFERENCESINFO_KEY_ACTIVATE_DEVICE, "A"},
          {PREFERENCESINFO_KEY_ACCOUNT_STATE, QVariantMap{{"activeState", 5}}}},
         plain(T::updateActivateDevice, "A"),
         "A",
         5},
        {"devices and active",
         {{PREFERENCESINFO_KEY_ACTIVATE_DEVICE, "A"},
          {PREFERENCESINFO_KEY_ACCOUNT_STATE, QVariantMap{{"activeState", 5}}}},
         plain(T::updateDevicesAndActiveDevice, QVariantList{QVariant::fromValue(sel), devices({"B"})}),
         "B",
         1},
    };
    for (const Case& c : cases) {
        const auto s = sliceOf(PreferencesMainReducer().handleAction(treeWith(c.slice), c.action).state);
        // The defaults "-" and -1 make a missing key visible. An empty string would look like the
        // state after the last scanner has been deleted.
        EXPECT_EQ(s.value(PREFERENCESINFO_KEY_ACTIVATE_DEVICE, "-").toString(), c.active) << c.name;
        EXPECT_EQ(s.value(PREFERENCESINFO_KEY_ACCOUNT_STATE).toMap().value("activeState", -1).toLongLong(),
                  c.accountState)
            << c.name;
    }
    // Deleting a scanner: the active one moves to the first remaining, or "" when none remain.
    const auto reply = [&](qint64 code, QStringList left) {
        // Imitates the daemon's full answer to a deletion. Its "Devices" entry can be set apart
        // from the code, so that a test can tell whether the reducer uses that list or its own.
        return QVariantMap{{"Devices", devices(left)},
                           {"SelectDevice", QVariant::fromValue(sel)},
                           {"Profiles", QVariant::fromValue(QList<qv::profiles::QVProfile>{})},
                           {"ERROR_CODE", code}};
    };
    // Code 0 removes the scanner. Code 20 keeps both scanners and sets the marker for profiles on
    // the scanner, without an error request. Code 3 also keeps them but reports the error.
    // Removing A from A and B makes B active; removing B leaves A active.
    struct Delete {
        QStringList listed;
        QString active, deleted;
        qint64 code;
        QString activeAfter;
        qsizetype left;
        bool reserved;
    } deletes[] = {
        {{"A"}, "A", "A", 0, "", 0, false},       {{"A", "B"}, "A", "B", 0, "A", 1, false},
        {{"A", "B"}, "A", "A", 0, "B", 1, false}, {{"A", "B"}, "A", "A", 20, "A", 2, true},
        {{"A", "B"}, "A", "A", 3, "A", 2, false},
    };
    for (const Delete& d : deletes) {
        // The reply always lists no scanners, yet deleting B from A and B must leave 1. The
        // remaining list is thus worked out from the slice and the deleted serial number at the
        // end of the payload.
        const auto out = PreferencesMainReducer().handleAction(
            treeWith({{PREFERENCESINFO_KEY_DEVICES, devices(d.listed)},
                      {PREFERENCESINFO_KEY_ACTIVATE_DEVICE, d.active}}),
            status(T::deviceDelete, ActionStatus::Fulfilled, QVariantList{reply(d.code, {}), d.deleted}));
        const auto s = sliceOf(out.state);
        EXPECT_EQ(s.value(PREFERENCESINFO_KEY_ACTIVATE_DEVICE).toString(), d.activeAfter)
            << d.deleted.toStdString();
        EXPECT_EQ(qv::profiles::devicesFrom(s.value(PREFERENCESINFO_KEY_DEVICES))->size(), d.left);
        EXPECT_EQ(s.contains(PREFERENCESINFO_KEY_DEL_PROFILESONSCANNER), d.reserved);
        EXPECT_EQ(s.contains(PREFERENCESINFO_KEY_PREFERENCES_STATUS), d.code == 3)
            << "only other codes are reported";
        // Only a deletion that took place is announced, so codes 20 and 3 yield no effect.
        EXPECT_EQ(out.effects.size(), d.code == 0 ? 1 : 0);
    }
    // An address change replaces the listed scanner in place and adds none.
    QVDevice changed = device("B");
    changed.DeviceName = "renamed";
    const auto s = sliceOf(PreferencesMainReducer()
                               .handleAction(treeWith({{PREFERENCESINFO_KEY_DEVICES, devices({"A", "B"})}}),
                                             plain(T::changeDeviceIp, QVariant::fromValue(changed)))
                               .state);
    const auto list = qv::profiles::devicesFrom(s.value(PREFERENCESINFO_KEY_DEVICES));
    // Guards the indexing below. The size of 2 also rules out that the changed scanner was
    // appended.
    ASSERT_TRUE(list && list->size() == 2);
    EXPECT_EQ((*list)[1].DeviceName, "renamed");
    EXPECT_EQ((*list)[0].DeviceSerialNo, "A");
}

TEST(PreferencesReducer, FolderMoveAndDialogResults) {
    const PreferencesMainReducer r(std::make_shared<TestEnvironment>());
    // A total of 9 left from an earlier move. The start of a new move must drop it, or the
    // progress would begin with a stale figure.
    StateTree t = treeWith({{PREFERENCESINFO_KEY_PROGRESS_TOTAL_COUNT, 9}});
    // The steps below feed each result into the next, since the closing request and the progress
    // build on what the earlier statuses wrote.
    t = r.handleAction(t, status(T::rootChange, ActionStatus::Initializing, 1)).state;
    EXPECT_EQ(requestOf(t).windowID, S::folderChangingWindow);
    EXPECT_EQ(requestOf(t).action, PreWndAction::open);
    // The one request here that isn't modal; the helper that builds requests in this document
    // would have set it.
    EXPECT_FALSE(requestOf(t).modal);
    EXPECT_FALSE(sliceOf(t).contains(PREFERENCESINFO_KEY_PROGRESS_TOTAL_COUNT));
    t = r.handleAction(t, status(T::rootChange, ActionStatus::Pending,
                                 QVariantMap{{"COMPLETE_COUNT", 2}, {"TOTAL_COUNT", 5}}))
            .state;
    EXPECT_EQ(sliceOf(t).value(PREFERENCESINFO_KEY_PROGRESS_COMPLETE_COUNT), 2);
    // A progress report writes its counts but leaves the open request in place, so the window
    // isn't opened again for each report.
    EXPECT_EQ(requestOf(t).action, PreWndAction::open);
    t = r.handleAction(t, status(T::rootChange, ActionStatus::Fulfilled, QVariantMap{{"ERROR_CODE", 0}}))
            .state;
    // Code 0 closes the window with no error at all, not with an error of 0. Compare the
    // certificate result below, where 0 itself is passed on.
    EXPECT_EQ(requestOf(t).action, PreWndAction::close);
    EXPECT_FALSE(requestOf(t).error.isValid());
    // Code 7 ends up in the error of the deletion window's own request, so that window can show
    // the result.
    t = r.handleAction(t, status(T::rawDataDel, ActionStatus::Fulfilled, QVariantMap{{"ERROR_CODE", 7}}))
            .state;
    EXPECT_EQ(requestOf(t).windowID, S::delRawDataWindow);
    EXPECT_EQ(requestOf(t).error, 7);

    // A certificate result of 0 is still a dialog result; every write carries a new identifier.
    const auto first =
        requestOf(r.handleAction(t, status(T::deviceCertRegister, ActionStatus::Fulfilled, 0)).state);
    // Both calls start from the same tree with the same action. What separates the two requests is
    // the identifier drawn from the shared environment; without it, an equal result would look
    // like no change.
    const auto second =
        requestOf(r.handleAction(t, status(T::deviceCertRegister, ActionStatus::Fulfilled, 0)).state);
    EXPECT_EQ(first.windowID, S::certificateEntryWindow);
    EXPECT_EQ(first.beforeWindowID, S::preferenceWindow);
    EXPECT_EQ(first.error, 0);
    EXPECT_FALSE(first == second);
    // The address window reports its rejection itself.
    const auto ip =
        requestOf(r.handleAction(t, status(T::IPAddressDesign, ActionStatus::Rejected, "timeout")).state);
    // The rejection text goes unchanged into the error of the address window, instead of through
    // the general error handler that answers for the current window.
    EXPECT_EQ(ip.windowID, S::IPAddressWindow);
    EXPECT_EQ(ip.error, "timeout");
}

// An absent error is still written and asks the window to close, while 0 means success and writes
// nothing. A number known as a manager code becomes a manager error: 16 does, 99999 becomes a
// platform error. An error object is suppressed while a helper runs.
TEST(PreferencesReducer, ErrorHandler) {
    const auto manager = QVariant::fromValue(WndActionError{WndActionError::Kind::manager, 16});
    struct Case {
        const char* name;
        QVariant error;
        bool helper;
        bool written;
        bool closeWindow;
        // The kind other marks the case where it isn't checked. For the cases that write nothing,
        // the loop ends before this is used.
        WndActionError::Kind kind;
    } cases[] = {
        {"absent", QVariant(), false, true, true, WndActionError::Kind::other},
        {"zero", 0, false, false, false, {}},
        {"manager code", 16, false, true, false, WndActionError::Kind::manager},
        {"unknown code", 99999, false, true, false, WndActionError::Kind::platform},
        {"error object", manager, false, true, false, WndActionError::Kind::manager},
        {"error object while a helper runs", manager, true, false, false, {}},
    };
    for (const Case& c : cases) {
        auto env = std::make_shared<TestEnvironment>();
        env->helper = c.helper;
        // The handler is given no window by its caller. It takes the window and the one before it
        // from this current request and turns the action from open into error.
        env->current = req(S::autoPowerOffWindow, PreWndAction::open);
        env->current->beforeWindowID = S::preferenceWindow;
        const StateDict tree = treeWith({});
        const StateDict out = PreferencesMainReducer(env).handlerError(tree, c.error);
        if (!c.written) {
            // Compares the whole tree, so not even an empty request or a new identifier may have
            // been added.
            EXPECT_EQ(out, tree) << c.name;
            continue;
        }
        const auto p = requestOf(out);
        EXPECT_EQ(p.windowID, S::autoPowerOffWindow) << c.name;
        EXPECT_EQ(p.beforeWindowID, S::preferenceWindow) << c.name;
        EXPECT_EQ(p.action, PreWndAction::error) << c.name;
        // A missing entry reads as false, so the cases that keep the window open may leave it out.
        EXPECT_EQ(p.param.toMap().value("ErrorCloseWindow").toBool(), c.closeWindow) << c.name;
        if (c.kind != WndActionError::Kind::other)
            EXPECT_EQ(p.error.value<WndActionError>().kind, c.kind) << c.name;
    }
}

// The store's reducer takes what the error handler reads outside the state before the reduction:
// a helper program that ends meanwhile does not change the outcome, and the launch registry is asked
// only for a failed request that reports an error object.
TEST(PreferencesReducer, TheErrorHandlersOutsideReadsAreTakenBeforeTheReduction) {
    // Counts the questions about helpers. The count is mutable because the reducer asks through a
    // const method.
    struct Counting : TestEnvironment {
        mutable int helperAsked = 0;
        bool isHelperRunning() const override {
            ++helperAsked;
            return helper;
        }
    };
    auto env = std::make_shared<Counting>();
    env->helper = true;
    env->current = req(S::autoPowerOffWindow, PreWndAction::open);
    const PreferencesMainReducer live(env);
    const StateTree tree = treeWith({});
    const auto failure = QVariant::fromValue(WndActionError{WndActionError::Kind::platform, 5});

    const auto rejected = status(T::deviceDelete, ActionStatus::Rejected, failure);
    // Gives a reducer that holds the answers as they are now, tied to this action. The live
    // reducer keeps reading the environment and isn't changed.
    const PreferencesMainReducer fixed = live.withInputsFor(rejected);
    EXPECT_EQ(env->helperAsked, 1);
    // The helper ends and the window request changes after the inputs were taken.
    env->helper = false;
    // Both inputs now say the opposite of what was taken. A reducer that read them again would
    // write an error for the new window, and the tree would differ.
    env->current = req(S::consumeWindow, PreWndAction::open);
    EXPECT_EQ(fixed.handleAction(tree, rejected).state, tree) << "kept quiet: the helper ran";
    // Still 1, so the reduction used the stored answer and didn't ask a second time.
    EXPECT_EQ(env->helperAsked, 1);

    // An integer failure and a plain action never ask for the helper programs.
    for (const auto& action : {status(T::deviceDelete, ActionStatus::Rejected, 16),
                               status(T::deviceDelete, ActionStatus::Fulfilled, QVariantList{})}) {
        // The results aren't of interest here, only that neither the taking of the inputs nor the
        // reduction raises the count.
        const auto out = live.withInputsFor(action).handleAction(tree, action);
        (void)out;
    }
    EXPECT_EQ(env->helperAsked, 1);
    // A fresh set of inputs sees the request changed above, so the error goes to the newer window.
    // The window is taken for a numeric failure too, although the helpers aren't asked about.
    const auto shown = live.withInputsFor(status(T::deviceDelete, ActionStatus::Rejected, 16))
                           .handleAction(tree, status(T::deviceDelete, ActionStatus::Rejected, 16));
    EXPECT_EQ(requestOf(shown.state).windowID, S::consumeWindow);
}

// Four threads dispatch 50 actions each while six listeners read every new tree they are given. It
// looks for half-written slices and lost notifications, and gives a thread checker something to
// watch.
TEST(PreferencesReducer, ConcurrentDispatchersAndListeners) {
    const auto store = qv::profiles::ProfileStore::shared();
    ASSERT_TRUE(store);
    registerPreferencesReducer();
    auto& reg = qv::profiles::ProfileStore::registry();
    reg.queue()->sync([] {});
    // Atomic because the listeners may run on a thread other than the one that reads the totals.
    std::atomic<int> heard{0}, torn{0};
    // Kept until the end, since the listeners refer to the local counters and must be removed
    // before those go out of scope.
    std::vector<qv::redux::UnsubscriberPtr> subscriptions;
    for (int i = 0; i < 6; ++i)
        subscriptions.push_back(
            store->subscribe(qv::redux::makeListener([&](const QVariant&, const QVariant& n) {
                // Works on the tree handed to the listener, not on the store, which may already
                // have moved on to a later action.
                const StateSnapshot tree = n.toMap();
                // Every write of the account state is whole: its state and its identifier agree.
                const QVariantMap account = sliceOf(tree).value(PREFERENCESINFO_KEY_ACCOUNT_STATE).toMap();
                // Before the first account write the map is empty, which is fine. Once it has
                // content, a missing identifier would mean that part of a write was seen.
                if (!account.isEmpty() && account.value("id").toString().isEmpty()) ++torn;
                (void)getCommonColor(tree);
                (void)getLastSelectDevice(tree);
                ++heard;
            })));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, store] {
            // The values don't overlap between threads: thread 2 writes 200 to 249. The query
            // after each dispatch mixes reads of the store with the writes of the other threads.
            for (int i = 0; i < 50; ++i) {
                store->dispatch(PreferencesMainActionCreator::plain(T::updateAccountState, t * 100 + i));
                (void)getCommonUserName();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Joining the threads only ends the dispatching. The queue must be empty too before the
    // counters are final.
    reg.queue()->sync([] {});
    EXPECT_EQ(torn.load(), 0);
    // 4 times 50 dispatches give 200 states for each of 6 listeners, so at least 1200 calls. It is
    // a lower bound, so additional notifications don't fail the test.
    EXPECT_GE(heard.load(), 6 * 200);
    for (auto& s : subscriptions)
        s->unsubscribe();
}

TEST(PreferencesReducer, OpeningFillsTheSliceFromTheDaemonsSettings) {
    // The two differ in device type, 16 and 53. The reducer is expected to accept the first and
    // refuse the second as the selected scanner.
    QVDevice supported = device("R1"), unsupported = device("X1");
    supported.DeviceType = 16;
    unsupported.DeviceType = 53;
    const auto devices = QVariant::fromValue(QList<QVDevice>{supported, unsupported});
    const auto selected = [](const char* serial) {
        QVSelectDevice s;
        s.DeviceSerialNo = serial;
        s.State = 1;
        return QVariant::fromValue(s);
    };
    QVComSetting common;
    common.UserName = "Ann";
    const QVariantMap settings{{"ERROR_CODE", 0},
                               {"Devices", devices},
                               {"SelectDevice", selected("R1")},
                               {"Common", QVariant::fromValue(common)},
                               {"ExtAppSettings", QVariantMap{{"app", 1}}},
                               {"UserIconList", QStringList{"001", "002"}}};
    // Copies the complete answer and replaces the named entries, so each case differs from a good
    // answer in one place.
    auto with = [&](std::initializer_list<std::pair<const char*, QVariant>> changes) {
        QVariantMap m = settings;
        for (const auto& [k, v] : changes)
            m.insert(k, v);
        return QVariant(m);
    };
    // The slice as an earlier opening left it, with one scanner. A failed fill must leave this
    // list, which is why the failing cases expect a count of 1.
    const QVariantMap before{
        {PREFERENCESINFO_KEY_DEVICES, QVariant::fromValue(QList<QVDevice>{device("OLD")})},
        {PREFERENCESINFO_KEY_ACTIVATE_DEVICE, "OLD"}};
    // The result is 0 after a fill, the daemon's code if it failed, 1 if the settings don't decode
    // and -1 if the reply isn't a map. With X1 selected, the list becomes empty and the last
    // selection is cleared, though X1 still becomes active when nothing was. A known active
    // scanner wins over the selected one.
    struct Case {
        const char* what;
        QVariant reply;
        qint64 result;
        bool opens;
        QString lastSelected;
        int devices;
        QString active;
        bool activeBefore;
    } cases[] = {
        {"code 0 fills the slice", settings, 0, true, "R1", 2, "R1", false},
        {"a known active scanner stays", settings, 0, true, "R1", 2, "OLD", true},
        {"an unsupported selected scanner empties the list", with({{"SelectDevice", selected("X1")}}), 0,
         true, "", 0, "X1", false},
        {"a selected scanner not listed is kept", with({{"SelectDevice", selected("ZZ")}}), 0, true, "ZZ", 2,
         "ZZ", false},
        {"code 3 reports the error only", with({{"ERROR_CODE", 3}}), 3, false, QString(), 1, "OLD", true},
        {"settings that do not decode are not stored", with({{"Common", QStringLiteral("broken")}}), 1, false,
         QString(), 1, "OLD", true},
        {"an array is no answer", QVariantList{1, 2}, -1, false, QString(), 1, "OLD", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto env = std::make_shared<TestEnvironment>();
        const PreferencesMainReducer reducer(env);
        QVariantMap slice = before;
        // Without an active scanner the selected one takes its place; with one it stays, as "OLD"
        // does even though the new list doesn't contain it.
        if (!c.activeBefore) slice.remove(PREFERENCESINFO_KEY_ACTIVATE_DEVICE);
        StateDict tree = treeWith(slice);
        // Changes the tree passed in and returns the outcome, unlike handleAction, which returns a
        // new state.
        EXPECT_EQ(reducer.initCommonData(tree, c.reply, true), c.result);
        const QVariantMap s = tree.value(kPreferenceCommonKey).toMap();
        EXPECT_EQ(qv::profiles::devicesFrom(s.value(PREFERENCESINFO_KEY_DEVICES))
                      .value_or(QList<QVDevice>{})
                      .size(),
                  c.devices);
        EXPECT_EQ(s.value(PREFERENCESINFO_KEY_ACTIVATE_DEVICE).toString(), c.active);
        if (c.result == 0) {
            const auto last = s.value(PREFERENCESINFO_KEY_LAST_SELECT_DEVICE).value<QVSelectDevice>();
            EXPECT_EQ(last.DeviceSerialNo, c.lastSelected);
            // A cleared selection also gets state 3. The daemon sent 1, so the record was replaced
            // and not merely stripped of its serial number.
            if (c.lastSelected.isEmpty()) EXPECT_EQ(last.State, 3);
            EXPECT_EQ(qv::profiles::comSettingFrom(s.value(PREFERENCESINFO_KEY_COMMON))->UserName, "Ann");
            EXPECT_EQ(s.value(PREFERENCESINFO_KEY_ICONLIST).toStringList(), (QStringList{"001", "002"}));
            EXPECT_EQ(s.value(PREFERENCESINFO_KEY_EXTAPPSETTINGS).toMap().value("app"), 1);
            EXPECT_EQ(s.value(PREFERENCESINFO_KEY_OPENFROMMENU).toMap().value("fromMenu"), true);
        } else {
            // The common settings weren't in the slice before, so their absence shows that a
            // failure doesn't leave a partial fill.
            EXPECT_FALSE(s.contains(PREFERENCESINFO_KEY_COMMON));
            // Positive results are reported to the user. A reply that can't be read gives -1 and
            // stays silent.
            EXPECT_EQ(requestOf(tree).action == PreWndAction::error, c.result > 0);
        }
        // Through the action: the window opens on the page asked for only when the fill succeeded.
        const auto out =
            reducer.handleAction(treeWith(slice), status(T::initData, ActionStatus::Fulfilled,
                                                         QVariantList{c.reply, QVariantList{2, true}}));
        const auto request = requestOf(out.state);
        EXPECT_EQ(request.action == PreWndAction::open && request.param == 2, c.opens);
    }
    // Two openings carry two marks.
    auto env = std::make_shared<TestEnvironment>();
    StateDict tree = treeWith({});
    // Both fills share one environment, so the identifiers go on counting. Two openings of the
    // same kind would otherwise leave equal marks, and the second couldn't be noticed.
    PreferencesMainReducer(env).initCommonData(tree, settings, true);
    const QVariant first = tree.value(kPreferenceCommonKey).toMap().value(PREFERENCESINFO_KEY_OPENFROMMENU);
    PreferencesMainReducer(env).initCommonData(tree, settings, false);
    const QVariant second = tree.value(kPreferenceCommonKey).toMap().value(PREFERENCESINFO_KEY_OPENFROMMENU);
    EXPECT_NE(first.toMap().value("id"), second.toMap().value("id"));
    EXPECT_EQ(second.toMap().value("fromMenu"), false);
}

TEST(PreferencesReducer, ScannerDetailsCountersSleepTimeAndApplications) {
    auto env = std::make_shared<TestEnvironment>();
    const PreferencesMainReducer reducer(env);
    // The two counters start at different values, 7 and 9, so a reset of the wrong one shows up.
    qv::profiles::QVDeviceInfo info;
    info.DeviceSerialNo = "R1";
    info.RollerSetCount = 7;
    info.PadAssyCount = 9;
    info.DeviceState = 2;
    const auto detailOf = [](const StateTree& t) {
        return sliceOf(t).value(PREFERENCESINFO_KEY_DEVICEINFO).value<qv::profiles::QVDeviceInfo>();
    };
    // The detail answer is stored; each reset starts one counter again.
    auto out =
        reducer.handleAction(treeWith({}), status(T::getDeviceDetailInfo, ActionStatus::Fulfilled,
                                                  QVariantMap{{"DeviceDetail", QVariant::fromValue(info)}}));
    EXPECT_EQ(detailOf(out.state).DeviceState, 2);
    ASSERT_EQ(out.effects.size(), 1);
    // Type 0 clears the roller counter; types 1 and 5 both clear the pad counter. Code 22 is a
    // refusal, so 7 and 9 both stay and the error is shown.
    struct Reset {
        qint64 code, type;
        qint64 roller, pad;
        bool error;
    } resets[] = {{0, 0, 0, 9, false}, {0, 1, 7, 0, false}, {0, 5, 7, 0, false}, {22, 0, 7, 9, true}};
    for (const Reset& r : resets) {
        // Each reset starts from the same stored details, so the rows are independent and an
        // earlier 0 can't hide a failure.
        const auto reset = reducer.handleAction(
            out.state, status(T::deviceExpendReset, ActionStatus::Fulfilled, QVariantList{r.code, r.type}));
        EXPECT_EQ(detailOf(reset.state).RollerSetCount, r.roller) << r.type;
        EXPECT_EQ(detailOf(reset.state).PadAssyCount, r.pad) << r.type;
        EXPECT_EQ(requestOf(reset.state).action == PreWndAction::error, r.error) << r.code;
    }

    // A new sleep time closes its window first, then replaces the scanner wherever it is listed.
    QVDevice changed = device("R1");
    changed.DeviceName = "front desk";
    // The scanner R1 is listed on both sides, next to R2 here and alone in the profile slice. Both
    // copies must follow the change, or the two parts would show different names.
    StateDict tree = treeWith(
        {{PREFERENCESINFO_KEY_DEVICES, QVariant::fromValue(QList<QVDevice>{device("R1"), device("R2")})}});
    tree.insert("ProfileCommon",
                QVariantMap{{"Devices", QVariant::fromValue(QList<QVDevice>{device("R1")})}});
    auto sleep = reducer.handleAction(tree, status(T::changeAutoSleepWaitTime, ActionStatus::Fulfilled,
                                                   QVariantList{0, QVariant::fromValue(changed)}));
    EXPECT_EQ(requestOf(sleep.state).windowID, S::autoPowerOffWindow);
    EXPECT_EQ(requestOf(sleep.state).action, PreWndAction::close);
    const auto listed = qv::profiles::devicesFrom(sliceOf(sleep.state).value(PREFERENCESINFO_KEY_DEVICES));
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->at(0).DeviceName, "front desk");
    // Still 2, so the changed scanner took its old place and wasn't added at the end.
    EXPECT_EQ(listed->size(), 2);
    EXPECT_EQ(qv::profiles::devicesFrom(sleep.state->value("ProfileCommon").toMap().value("Devices"))
                  ->at(0)
                  .DeviceName,
              "front desk");
    // Uses the original tree, so the close request of the first call can't be mistaken for this
    // result. Both writes go to the same key, and the later one, the error, remains.
    sleep = reducer.handleAction(tree, status(T::changeAutoSleepWaitTime, ActionStatus::Fulfilled,
                                              QVariantList{3, QVariant::fromValue(changed)}));
    EXPECT_EQ(requestOf(sleep.state).action, PreWndAction::error) << "the close is replaced by the error";

    // The custom applications' window opens only with the daemon's settings and profiles.
    QVComSetting common;
    common.CustomAppIndex = 4;
    const QVariantMap withProfiles{{"Common", QVariant::fromValue(common)}, {"Profiles", QVariantList{}}};
    // The payload holds the daemon's settings and then the window mode. The index 4 comes from the
    // settings, the mode 2 from the caller.
    auto apps =
        reducer.handleAction(treeWith({}), status(T::showAddOrChangeCustomAppWindow, ActionStatus::Fulfilled,
                                                  QVariantList{withProfiles, 2}));
    EXPECT_EQ(requestOf(apps.state).windowID, S::addOrRemoveAppWindow);
    EXPECT_EQ(sliceOf(apps.state).value(PREFERENCESINFO_KEY_APPLISTINDEX), 4);
    EXPECT_EQ(sliceOf(apps.state).value(PREFERENCESINFO_KEY_ADDORREMOVEWINDOWMODE), 2);
    StateDict noProfiles = treeWith({});
    // Returns 0 although the profiles are missing and nothing is stored. A caller therefore can't
    // tell from the result alone that the list was filled.
    EXPECT_EQ(reducer.initApplist(noProfiles, QVariantMap{{"Common", QVariant::fromValue(common)}}), 0);
    EXPECT_FALSE(sliceOf(noProfiles).contains(PREFERENCESINFO_KEY_APPLISTINDEX));
}

TEST(PreferencesRecords, ScannerDetailAndCertificateFromDictionaries) {
    qv::profiles::testing::LogCapture log;
    using qv::profiles::QVDeviceInfo;
    // An empty dictionary gives a default record without a log line; missing keys aren't treated
    // as errors.
    EXPECT_EQ(QVDeviceInfo::from({}), QVDeviceInfo());
    EXPECT_TRUE(log.at(1).isEmpty());
    const QVDeviceInfo read = QVDeviceInfo::from({{"DeviceSerialNo", "R1"},
                                                  {"ScanCount", "12"},
                                                  {"RollerSetCount", 4},
                                                  {"Unknown", 1},
                                                  {"FirmwareVersion", "0A00"}});
    EXPECT_EQ(read.DeviceSerialNo, "R1");
    // The text "12" isn't converted to a number. The field keeps its default of 0 and one line
    // names the key, while the valid entries around it are still read.
    EXPECT_EQ(read.ScanCount, 0);
    EXPECT_EQ(read.RollerSetCount, 4);
    ASSERT_EQ(log.at(1).size(), 1) << "extra keys say nothing";
    EXPECT_TRUE(log.at(1).first().contains("Unsupport value type for the key name.[ScanCount]"));
    QVDeviceInfo other = read;
    // This field takes no part in the comparison, so a change to it alone goes unnoticed by code
    // that compares records. The firmware version below does count.
    other.WifiDisableMode = 1;
    EXPECT_EQ(other, read);
    other.FirmwareVersion = "0B00";
    EXPECT_FALSE(other == read);

    qv::profiles::QVCertificate certificate;
    // Drops the line from the scanner record, so that the count of 1 below belongs to the
    // certificate alone.
    log.lines().clear();
    // The value comes first and the key second. Keys are case-sensitive, so "path" is logged as
    // unsupported and "Path" sets the field.
    certificate.setValue("/tmp/client.p12", "path");
    ASSERT_EQ(log.at(1).size(), 1);
    EXPECT_TRUE(log.at(1).first().contains("Unsupport the key name.[path]"))
        << log.at(1).first().toStdString();
    certificate.setValue("/tmp/client.p12", "Path");
    EXPECT_EQ(certificate.Path, "/tmp/client.p12");
}
