// The common slice's vocabulary, reducer and queries over hand-built trees and actions.
#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/ProfileStoreClient.h"
#include "qv/profiles/store/WindowStates.h"

#include "QVReduxKit/Action.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/strings/LocalizedString.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace qv::profiles;
using qv::redux::ActionStatus;
using qv::redux::BaseAction;
using qv::redux::StatusChangedAction;
using W = QVProfileWndID;
using A = QVProfileWndAction;

TEST(ProfileVocabulary, ActionTypesWindowsAndParamComparison) {
    // The table: 24 strings in order, exact strings only.
    const std::pair<const char*, int> names[] = {{"Init", 33},
                                                 {"WndAction", 38},
                                                 {"SyncData", 37},
                                                 {"ApplyEdit", 38},
                                                 {"SaveScanDevice", 43},
                                                 {"changeDevice", 41},
                                                 {"doScan", 35},
                                                 {"deviceStateChange", 46},
                                                 {"deviceOn", 37},
                                                 {"deleteProfile", 42},
                                                 {"copyProfile", 40},
                                                 {"syncCommonSetting", 46},
                                                 {"showErrorMsg", 41},
                                                 {"mergeCloudProfile", 46},
                                                 {"updateCloudProfile", 47},
                                                 {"updateDefaultSP", 44},
                                                 {"saveToQCloud", 41},
                                                 {"importProfile", 42},
                                                 {"SyncForConvert", 43},
                                                 {"cloudSyncState", 43},
                                                 {"SyncForMerge", 41},
                                                 {"syncForDeleteWnd", 45},
                                                 {"SyncSDKData", 40},
                                                 {"updateNewProfile", 45}};
    ASSERT_EQ(std::size(QVStringEnumTraits<ProfileCommonActionTypes>::cases), std::size(names));
    for (int i = 0; i < int(std::size(names)); ++i) {
        const QString raw = rawString(ProfileCommonActionTypes(i));
        EXPECT_EQ(raw, QString("##QVReduxKit-ProfileCommon-%1##").arg(names[i].first));
        EXPECT_EQ(raw.size(), names[i].second) << raw.toStdString();
        EXPECT_EQ(fromRawString<ProfileCommonActionTypes>(raw), ProfileCommonActionTypes(i));
    }
    EXPECT_FALSE(fromRawString<ProfileCommonActionTypes>("##QVReduxKit-ProfileCommon-init##"));

    EXPECT_EQ(profileWndID(13), W::none);
    EXPECT_FALSE(profileWndID(14));
    EXPECT_FALSE(profileWndID(-1));
    EXPECT_EQ(profileWndAction(3), A::none);
    EXPECT_FALSE(profileWndAction(4));

    const WndActionError manager5{WndActionError::Kind::manager, 5},
        manager6{WndActionError::Kind::manager, 6}, posix5{WndActionError::Kind::platform, 5};
    struct Row {
        QVariant a, b;
        bool equal;
    } rows[] = {
        {{}, qint64(5), true},
        {{}, {}, true},
        {qint64(5), 5, true},
        {qint64(5), qint64(6), false},
        {QString("a"), QString("a"), true},
        {QString("a"), QString("b"), false},
        {qint64(5), QString("5"), true}, // mixed kinds count as equal
        {QVariantMap{{"k", 1}}, QVariantMap{{"k", 1}}, true},
        {QVariantMap{{"k", 1}}, QVariantMap{{"k", 2}}, false},
        {QVariant::fromValue(manager5), QVariant::fromValue(manager6), false},
        {QVariant::fromValue(manager5), QVariant::fromValue(posix5), true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(WndActionParam::compareParam(r.a, r.b), r.equal) << r.a.toString().toStdString();
    WndActionParam x, y;
    x.param = qint64(5);
    EXPECT_TRUE(x == y);
    y.param = qint64(6);
    EXPECT_FALSE(x == y);
    y.param = {};
    y.modal = true;
    EXPECT_FALSE(x == y);
}

namespace {

class RecordingEnv : public ProfileReducerEnvironment {
public:
    bool tutorialSwitch() const override { return tutorial; }
    bool useQcloud() const override { return cloud; }
    bool isWizardRunning() const override { return wizard; }
    QString newUuid() const override { return "UUID-1"; }
    void setScanShowMessage() override { calls << "setScanShowMessage"; }
    void postNotification(const QString& name, const QVariantMap&) override { calls << name; }
    void cloudUpdateDevice(const QVDevice& d, qint64 type, const QString& colour) override {
        calls << QString("cloud %1 %2 %3").arg(d.DeviceSerialNo).arg(type).arg(colour);
    }
    void closeIndicator(QVProfileWndID indicator) override { calls << "close " + caseName(indicator); }
    bool tutorial = false, cloud = false, wizard = false;
    QStringList calls;
};

const QString kCommon = "ProfileCommon";

StateDict treeWith(const QVariantMap& slice) {
    return StateDict{{kCommon, slice}};
}

QVariantMap sliceOf(const StateTree& t) {
    return t ? t->value(kCommon).toMap() : QVariantMap{};
}

WndActionParam statusOf(const StateTree& t) {
    return sliceOf(t).value("WindowStatus").value<WndActionParam>();
}

StatusChangedAction statusAction(const char* type, ActionStatus s, QVariant payload = {}) {
    return StatusChangedAction(type, kCommon, payload, {}, s == ActionStatus::Rejected, s);
}

QVDevice device(const QString& serial, qint64 type, qint64 mode = 0) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceType = type;
    d.DeviceMode = mode;
    d.ModelColor = "07";
    return d;
}

void runAll(const QList<ProfileEffect>& effects) {
    for (const ProfileEffect& e : effects)
        e.run();
}

} // namespace

TEST(ProfileCommonReducer, InitialStateAndUnknownOrMisshapenActionsKeepTheTree) {
    ProfileCommonReducer r;
    const BaseAction init(qv::redux::ActionTypes::Init, "");
    EXPECT_EQ(*r.initialState(StateDict{}, init), (StateDict{{kCommon, QVariantMap{}}}));
    const StateDict has = treeWith({{"Devices", QVariantList{}}});
    EXPECT_EQ(*r.initialState(has, init), has);

    struct Row {
        const char* what;
        std::shared_ptr<qv::redux::Action> action;
    } rows[] = {
        {"unknown type", std::make_shared<BaseAction>("##QVReduxKit-ProfileCommon-Nope##", kCommon)},
        {"window action of another shape",
         std::make_shared<BaseAction>(ProfileActionType::WndAction, kCommon, 3)},
        {"cloud state of another shape",
         std::make_shared<BaseAction>(ProfileActionType::CloudSyncState, kCommon, "x")},
        {"init fulfilled with text", std::make_shared<StatusChangedAction>(statusAction(
                                         ProfileActionType::Init, ActionStatus::Fulfilled, "3"))},
        {"cloud update rejected", std::make_shared<StatusChangedAction>(statusAction(
                                      ProfileActionType::UpdateCloudProfile, ActionStatus::Rejected, 1))},
        {"show error 0", std::make_shared<BaseAction>(ProfileActionType::ShowErrorMsg, kCommon, 0)},
    };
    for (const Row& row : rows) {
        const ProfileReduction out = r.handleAction(has, *row.action);
        EXPECT_EQ(out.state, std::optional<StateDict>(has)) << row.what;
        EXPECT_TRUE(out.effects.isEmpty()) << row.what;
    }
}

TEST(ProfileCommonReducer, InitLoadsTheDaemonReplyAndOpensTheWindows) {
    auto env = std::make_shared<RecordingEnv>();
    env->cloud = true;
    env->tutorial = true;
    ProfileCommonReducer r(env);
    const StateDict start = {{kCommon, QVariantMap{{"Devices", QVariantList{1}}}}, {"ScanView", 1}};

    // Pending with the reply: the entries copied, a cloud scanner's record sent as an effect only.
    const QVariantMap reply{{"Profiles", QVariantList{}},
                            {"SelectDevice", device("S1", 51).toDict()},
                            {"Common", QVariantMap{}},
                            {"Unknown", 1}};
    ProfileReduction out =
        r.handleAction(start, statusAction(ProfileActionType::Init, ActionStatus::Pending, reply));
    QVariantMap slice = sliceOf(out.state);
    EXPECT_EQ(slice.value("Devices"), QVariantList{1});
    EXPECT_TRUE(slice.contains("Profiles") && slice.contains("Common") && slice.contains("SelectDevice"));
    EXPECT_FALSE(slice.contains("Unknown"));
    EXPECT_FALSE(out.state->contains("ScanView"));
    const WndActionParam opened = statusOf(out.state);
    EXPECT_EQ(opened.openID, W::Scan);
    EXPECT_EQ(opened.action, A::open);
    EXPECT_TRUE(opened.modal);
    EXPECT_EQ(opened.param, QVariant(qint64(0)));
    EXPECT_TRUE(env->calls.isEmpty());
    runAll(out.effects);
    EXPECT_EQ(env->calls, QStringList{"cloud S1 11 07"});

    // Cloud-capable types 17 / 19 send model colour "00"; others and cloud off send nothing.
    for (auto [type, cloud, expected] : {std::tuple{17, true, "cloud S1 3 00"},
                                         {19, true, "cloud S1 9 00"},
                                         {16, true, ""},
                                         {51, false, ""}}) {
        env->calls.clear();
        env->cloud = cloud;
        runAll(r.handleAction(start, statusAction(ProfileActionType::Init, ActionStatus::Pending,
                                                  QVariantMap{{"SelectDevice", device("S1", type).toDict()}}))
                   .effects);
        EXPECT_EQ(env->calls.join(""), expected) << type;
    }

    // Pending with true keeps the scan window's slice.
    out = r.handleAction(start, statusAction(ProfileActionType::Init, ActionStatus::Pending, true));
    EXPECT_TRUE(out.state->contains("ScanView"));

    // Fulfilled: 6 sets the message flag; 3 opens the edit window, or the delete window for mode 2 / 3.
    env->calls.clear();
    out = r.handleAction(start, statusAction(ProfileActionType::Init, ActionStatus::Fulfilled, qint64(6)));
    EXPECT_EQ(sliceOf(out.state).value("ShouldShowScanMessage"), true);
    runAll(out.effects);
    EXPECT_EQ(env->calls, QStringList{"setScanShowMessage"});
    for (auto [mode, window] :
         {std::pair{2, W::DeleteProfileWnd}, {3, W::DeleteProfileWnd}, {1, W::EditProfile}}) {
        const StateDict t = treeWith({{"SelectDevice", QVariant::fromValue(device("S1", 17, mode))}});
        out = r.handleAction(t, statusAction(ProfileActionType::Init, ActionStatus::Fulfilled, qint64(3)));
        EXPECT_EQ(sliceOf(out.state).value("ShouldShowScanMessage"), false);
        const WndActionParam p = statusOf(out.state);
        EXPECT_EQ(p.openID, window) << mode;
        EXPECT_EQ(p.activeID, W::Scan);
        EXPECT_TRUE(p.modal);
        EXPECT_EQ(p.param.isValid(), window == W::DeleteProfileWnd);
    }
}

TEST(ProfileCommonReducer, ErrorReportsAndFlags) {
    auto env = std::make_shared<RecordingEnv>();
    ProfileCommonReducer r(env);
    WndActionParam current;
    current.openID = W::AddProfile;
    current.activeID = W::Scan;
    current.action = A::open;
    const StateDict t = treeWith({{"WindowStatus", QVariant::fromValue(current)}});
    qint64 knownManager = 0;
    for (const auto& c : QVEnumTraits<QVManagerErrorCode>::cases)
        if (qint64(c.value) != 0 && knownManager == 0) knownManager = qint64(c.value);
    ASSERT_NE(knownManager, 0);

    struct Row {
        const char* what;
        QVariant error;
        bool reported;
        std::optional<WndActionError> expected;
    } rows[] = {
        {"no error stops at 0", qint64(0), false, {}},
        {"a manager code", knownManager, true, WndActionError{WndActionError::Kind::manager, knownManager}},
        {"an unknown code is a POSIX error", qint64(987654), true,
         WndActionError{WndActionError::Kind::platform, 987654}},
        {"an error of code 0 stops",
         QVariant::fromValue(WndActionError{WndActionError::Kind::platform, 0}),
         false,
         {}},
        {"an error object", QVariant::fromValue(WndActionError{WndActionError::Kind::platform, 5}), true,
         WndActionError{WndActionError::Kind::platform, 5}},
        {"another value reports without error", QString("x"), true, {}},
    };
    for (const Row& row : rows) {
        const ProfileReduction out =
            r.handleAction(t, BaseAction(ProfileActionType::ShowErrorMsg, kCommon, row.error));
        const WndActionParam p = statusOf(out.state);
        if (!row.reported) {
            EXPECT_EQ(out.state, std::optional<StateDict>(t)) << row.what;
            continue;
        }
        EXPECT_EQ(p.openID, W::AddProfile) << row.what;
        EXPECT_EQ(p.closeID, W::Scan) << row.what;
        EXPECT_EQ(p.action, A::none);
        ASSERT_EQ(p.error.has_value(), row.expected.has_value()) << row.what;
        if (row.expected) {
            EXPECT_EQ(*p.error, *row.expected) << row.what;
        }
        EXPECT_EQ(p.param.toMap(), (QVariantMap{{"id", "UUID-1"}, {"ErrorCloseWindow", false}})) << row.what;
    }
    // While the wizard runs an error object is only logged.
    env->wizard = true;
    const auto posix = QVariant::fromValue(WndActionError{WndActionError::Kind::platform, 5});
    EXPECT_EQ(r.handleAction(t, BaseAction(ProfileActionType::ShowErrorMsg, kCommon, posix)).state,
              std::optional<StateDict>(t));
    env->wizard = false;

    // A failed scan posts its notification as an effect, then reports.
    ProfileReduction out =
        r.handleAction(t, statusAction(ProfileActionType::DoScan, ActionStatus::Rejected, qint64(987654)));
    EXPECT_TRUE(env->calls.isEmpty());
    runAll(out.effects);
    EXPECT_EQ(env->calls, QStringList{"QVprofileScanFailed"});
    EXPECT_TRUE(statusOf(out.state).error);

    // Scanner change and device-state flags.
    out = r.handleAction(t, statusAction(ProfileActionType::ChangeDevice, ActionStatus::Pending));
    EXPECT_EQ(sliceOf(out.state).value("ChangeDeviceState"), qint64(1));
    out = r.handleAction(
        *out.state, statusAction(ProfileActionType::ChangeDevice, ActionStatus::Rejected, qint64(987654)));
    EXPECT_EQ(sliceOf(out.state).value("ChangeDeviceState"), qint64(0));
    EXPECT_TRUE(statusOf(out.state).error);
    out = r.handleAction(t, statusAction(ProfileActionType::DeviceStateChange, ActionStatus::Pending));
    EXPECT_EQ(sliceOf(out.state).value("ShouldShowScanMessage"), false);
}

TEST(ProfileCommonReducer, CloudSyncStateAndSynchronisation) {
    ProfileCommonReducer r;
    auto sync = [&](const StateDict& t, const QString& id, qint64 state) {
        return *r.handleAction(
                     t, BaseAction(ProfileActionType::CloudSyncState, kCommon, QVariantList{id, state}))
                    .state;
    };
    StateDict t = sync(sync(sync(treeWith({}), "first", 1), "second", 1), "first", 0);
    EXPECT_EQ(sliceOf(t).value("QCloudSyncState").toMap(), (QVariantMap{{"second", qint64(1)}}));
    EXPECT_EQ(sliceOf(sync(treeWith({}), "only", 0)).value("QCloudSyncState").toMap(),
              (QVariantMap{{"only", qint64(0)}}));

    // Synchronisation only while the scan window is current; the selected scanner refreshed or dropped.
    WndActionParam scan;
    scan.openID = W::Scan;
    scan.action = A::open;
    QVDevice old = device("S1", 17);
    old.DeviceName = "old";
    const StateDict onScan =
        treeWith({{"WindowStatus", QVariant::fromValue(scan)}, {"SelectDevice", QVariant::fromValue(old)}});
    QVDevice renewed = device("S1", 17);
    renewed.DeviceName = "new";
    auto payload = [](const QList<QVDevice>& ds) {
        QVariantList list;
        for (const QVDevice& d : ds)
            list << d.toDict();
        return QVariantMap{{"Devices", list}, {"Profiles", QVariantList{}}};
    };
    StateDict out =
        *r.handleAction(onScan, BaseAction(ProfileActionType::SyncData, kCommon, payload({renewed}))).state;
    EXPECT_EQ(deviceFrom(sliceOf(out).value("SelectDevice"))->DeviceName, "new");
    out =
        *r.handleAction(onScan, BaseAction(ProfileActionType::SyncData, kCommon, payload({device("S2", 17)})))
             .state;
    EXPECT_FALSE(sliceOf(out).contains("SelectDevice"));
    EXPECT_EQ(devicesFrom(sliceOf(out).value("Devices"))->size(), 1);

    WndActionParam edit = scan;
    edit.openID = W::EditProfile;
    const StateDict onEdit = treeWith({{"WindowStatus", QVariant::fromValue(edit)}});
    EXPECT_EQ(
        *r.handleAction(onEdit, BaseAction(ProfileActionType::SyncData, kCommon, payload({renewed}))).state,
        onEdit);
}

TEST(ProfileCommonQueries, WindowIdsAndSelectedScanner) {
    auto wnd = [](W open, W close, W active, A action) {
        WndActionParam p;
        p.openID = open;
        p.closeID = close;
        p.activeID = active;
        p.action = action;
        return treeWith({{"WindowStatus", QVariant::fromValue(p)}});
    };
    using P = std::pair<W, W>;
    EXPECT_EQ(QVProfileCommon::getCurrentWindowID(std::nullopt), P(W::none, W::none));
    EXPECT_EQ(QVProfileCommon::getCurrentWindowID(treeWith({})), P(W::none, W::none));
    EXPECT_EQ(QVProfileCommon::getCurrentWindowID(wnd(W::none, W::Scan, W::EditProfile, A::close)),
              P(W::EditProfile, W::Scan));
    EXPECT_EQ(QVProfileCommon::getCurrentWindowID(wnd(W::AddProfile, W::none, W::Scan, A::open)),
              P(W::AddProfile, W::Scan));
    EXPECT_EQ(QVProfileCommon::getCurrentWindowID(wnd(W::none, W::none, W::Scan, A::none)),
              P(W::none, W::none));

    QVDevice selected = device("S1", 17);
    selected.AEDevice = 1;
    selected.FirmwareVersion = "1.0";
    const StateDict noDevices =
        treeWith({{"Devices", QVariantList{}}, {"SelectDevice", QVariant::fromValue(selected)}});
    EXPECT_EQ(QVProfileCommon::getDeviceType(noDevices), -1);
    EXPECT_EQ(QVProfileCommon::getDeviceIsAE(noDevices), -1);
    EXPECT_EQ(QVProfileCommon::getSelectDeviceID(noDevices), "S1");
    EXPECT_EQ(QVProfileCommon::getDeviceFirmwareVersion(noDevices), "1.0");
    const StateDict withDevices = treeWith(
        {{"Devices", QVariant::fromValue(QList<QVDevice>{selected})}, {"SelectDevice", selected.toDict()}});
    EXPECT_EQ(QVProfileCommon::getDeviceType(withDevices), 17);
    EXPECT_EQ(QVProfileCommon::getDeviceIsAE(withDevices), 1);
    QVDevice on = device("S9", 51);
    on.AEDevice = 0;
    on.SupportLongPage = 1;
    EXPECT_EQ(QVProfileCommon::getDeviceIsAE(withDevices, on), 0);
    EXPECT_EQ(QVProfileCommon::getSupportLongPage(withDevices, on), 1);
    EXPECT_EQ(QVProfileCommon::getNPSupportSearchPDF(std::nullopt), 0);
}

TEST(ProfileStoreClient, InitCarriesItsWindowNumber) {
    ProfileStoreAction init(ProfileActionType::Init);
    init.payload = {{"WindowID", qint64(3)}};
    EXPECT_EQ(ProfileStoreClient::toStoreAction(init)->payload(), QVariant(qint64(3)));
    ProfileStoreAction sync(ProfileActionType::SyncData);
    sync.payload = {{"Devices", QVariantList{}}};
    EXPECT_EQ(ProfileStoreClient::toStoreAction(sync)->payload().toMap(), sync.payload);
    EXPECT_EQ(ProfileStoreClient::toStoreAction(sync)->reducerName(), kCommon);
}

namespace {

// A cloud merger that records what it is asked and marks the tree it merges into.
class MergerEnv : public RecordingEnv {
public:
    bool mergeSingleCloudProfile(StateDict& tree, const QVProfile& profile, const QString& oldID,
                                 qint64 postType, QVProfileWndID window) override {
        calls << QString("merge %1 %2 %3 %4").arg(profile.ProfileID, oldID).arg(postType).arg(qint64(window));
        tree.insert("Merged", profile.ProfileID);
        return merges;
    }
    void updateDefaultSP(StateDict& tree, const QVariant& info, qint64 postType) override {
        calls << QString("defaultSP %1 %2").arg(info.toString()).arg(postType);
        tree.insert("DefaultSP", info);
    }
    bool merges = true;
};

} // namespace

// The cloud save of the detail and edit windows closes the progress sheet they show, whether it
// succeeded or failed; other windows' saves leave the sheets alone.
TEST(ProfileCommonReducer, ACloudSaveClosesTheSheetOfTheWindowThatSaved) {
    struct Row {
        QVProfileWndID window;
        ActionStatus status;
        QStringList closed;
    };
    const Row rows[] = {
        {W::Detail, ActionStatus::Fulfilled, {"close Detail"}},
        {W::EditProfile, ActionStatus::Fulfilled, {"close none"}},
        {W::Scan, ActionStatus::Fulfilled, {}},
        {W::Detail, ActionStatus::Rejected, {"close Detail"}},
        {W::EditProfile, ActionStatus::Rejected, {"close none"}},
        {W::AddProfile, ActionStatus::Rejected, {}},
    };
    for (const Row& row : rows) {
        auto env = std::make_shared<RecordingEnv>();
        ProfileCommonReducer r(env);
        const QVariant payload =
            row.status == ActionStatus::Fulfilled
                ? QVariant(QVariantList{qint64(0), QVariantMap{},
                                        QVariant::fromValue(QSharedPointer<QVDisplayObject>::create()),
                                        QVariant::fromValue(row.window)})
                : QVariant(QVariantList{qint64(0), QVariant::fromValue(row.window)});
        const ProfileReduction out =
            r.handleAction(treeWith({}), statusAction(ProfileActionType::SaveToQCloud, row.status, payload));
        runAll(out.effects);
        EXPECT_EQ(env->calls.filter("close "), row.closed)
            << caseName(row.window).toStdString()
            << (row.status == ActionStatus::Rejected ? " rejected" : "");
    }
}

TEST(ProfileCommonReducer, CloudProfileUpdateAndDefaultServiceProfiles) {
    auto env = std::make_shared<MergerEnv>();
    ProfileCommonReducer r(env);
    QVProfile cloud;
    cloud.ProfileID = "C1";
    QVDevice scanner = device("S1", 51);
    scanner.CurrentProfileID = "C1";
    QVProfileSimple entry;
    entry.ID = "C1";
    scanner.Profiles = {entry};
    WndActionParam scan;
    scan.openID = W::Scan;
    scan.action = A::open;
    ScanViewState scanView;
    scanView.bWaitControllerShow = true;
    EditProfileState edit;
    edit.bWaitControlShow = true;
    const StateDict start{{kCommon, QVariantMap{{"WindowStatus", QVariant::fromValue(scan)},
                                                {"SelectDevice", QVariant::fromValue(scanner)},
                                                {"Devices", QVariant::fromValue(QList<QVDevice>{scanner})},
                                                {"Profiles", QVariant::fromValue(QList<QVProfile>{cloud})}}},
                          {"ScanView", QVariant::fromValue(scanView)},
                          {"EditProfile", QVariant::fromValue(edit)}};
    auto fulfilled = [](QVariant payload) {
        return statusAction(ProfileActionType::UpdateCloudProfile, ActionStatus::Fulfilled, payload);
    };
    auto triple = [&](QVProfileWndID w, QVariant profile = {}) {
        return QVariantList{profile.isValid() ? profile : QVariant::fromValue(cloud), QString("OLD"),
                            QVariant::fromValue(w)};
    };

    // The edit window: merged with the old id, its wait off, the window state as it was.
    StateDict out = *r.handleAction(start, fulfilled(triple(W::EditProfile))).state;
    EXPECT_EQ(env->calls, QStringList{"merge C1 OLD 1 3"});
    EXPECT_EQ(out.value("Merged"), "C1");
    EXPECT_FALSE(out.value("EditProfile").value<EditProfileState>().bWaitControlShow);
    EXPECT_TRUE(out.value("ScanView").value<ScanViewState>().bWaitControllerShow);
    EXPECT_EQ(statusOf(out), scan);

    // The scan window: merged without the old id, its wait off, and the edit window opened over it.
    env->calls.clear();
    out = *r.handleAction(start, fulfilled(triple(W::Scan))).state;
    EXPECT_EQ(env->calls, QStringList{"merge C1  1 0"});
    EXPECT_FALSE(out.value("ScanView").value<ScanViewState>().bWaitControllerShow);
    const WndActionParam opened = statusOf(out);
    EXPECT_EQ(opened.openID, W::EditProfile);
    EXPECT_EQ(opened.closeID, W::none);
    EXPECT_EQ(opened.activeID, W::Scan);
    EXPECT_EQ(opened.action, A::open);
    EXPECT_TRUE(opened.modal);
    EXPECT_EQ(out.value("EditProfile").value<EditProfileState>().selectProfileID, "C1");

    // A merge that did not take the profile opens nothing.
    env->merges = false;
    out = *r.handleAction(start, fulfilled(triple(W::Scan))).state;
    EXPECT_EQ(statusOf(out), scan);
    EXPECT_FALSE(out.value("ScanView").value<ScanViewState>().bWaitControllerShow);
    env->merges = true;

    // Other windows, other shapes and other statuses change nothing and ask no merge.
    env->calls.clear();
    const std::pair<const char*, std::shared_ptr<qv::redux::Action>> unchanged[] = {
        {"another window", std::make_shared<StatusChangedAction>(fulfilled(triple(W::Detail)))},
        {"no profile", std::make_shared<StatusChangedAction>(fulfilled(triple(W::Scan, QString("x"))))},
        {"a pair",
         std::make_shared<StatusChangedAction>(fulfilled(QVariantList{QVariant::fromValue(cloud), "OLD"}))},
        {"not a list", std::make_shared<StatusChangedAction>(fulfilled(QVariant::fromValue(cloud)))},
        {"rejected", std::make_shared<StatusChangedAction>(statusAction(
                         ProfileActionType::UpdateCloudProfile, ActionStatus::Rejected, triple(W::Scan)))},
        {"plain action",
         std::make_shared<BaseAction>(ProfileActionType::UpdateCloudProfile, kCommon, triple(W::Scan))},
    };
    for (const auto& [what, action] : unchanged)
        EXPECT_EQ(*r.handleAction(start, *action).state, start) << what;
    EXPECT_TRUE(env->calls.isEmpty());

    // The default service profiles: the cloud's answer with post type 1, only when fulfilled.
    out = *r.handleAction(start, statusAction(ProfileActionType::UpdateDefaultSP, ActionStatus::Fulfilled,
                                              QString("info")))
               .state;
    EXPECT_EQ(out.value("DefaultSP"), "info");
    for (ActionStatus s : {ActionStatus::Pending, ActionStatus::Rejected})
        EXPECT_EQ(*r.handleAction(start, statusAction(ProfileActionType::UpdateDefaultSP, s, QString("info")))
                       .state,
                  start);
    EXPECT_EQ(env->calls, QStringList{"defaultSP info 1"});
}

// The reducer runs on a worker thread as on the store's queue: its effects reach the sink and do
// nothing until the sink's owner runs them.
TEST(ProfileCommonReducer, EffectsWaitForTheSinkWhenReducedOnAnotherThread) {
    auto env = std::make_shared<RecordingEnv>();
    env->cloud = true;
    QList<ProfileEffect> received;
    std::mutex mutex;
    const auto reducer = ProfileCommonReducer(env).reducer([&](QList<ProfileEffect> effects) {
        std::lock_guard lock(mutex);
        received << effects;
    });
    const StateDict start = treeWith({});
    StateTree reduced;
    std::thread worker([&] {
        const auto init = statusAction(ProfileActionType::Init, ActionStatus::Pending,
                                       QVariantMap{{"SelectDevice", device("S1", 51).toDict()}});
        reduced = reducer->reduce(start, init);
        reduced = reducer->reduce(
            reduced, statusAction(ProfileActionType::DoScan, ActionStatus::Rejected, qint64(987654)));
        reduced = reducer->reduce(reduced,
                                  statusAction(ProfileActionType::Init, ActionStatus::Fulfilled, qint64(6)));
    });
    worker.join();
    ASSERT_TRUE(reduced);
    EXPECT_EQ(statusOf(reduced).openID, W::Scan);
    EXPECT_TRUE(env->calls.isEmpty());
    QStringList names;
    for (const ProfileEffect& e : received)
        names << e.name;
    EXPECT_EQ(names, (QStringList{"cloudUpdateDevice", "QVprofileScanFailed", "setScanShowMessage"}));
    runAll(received);
    EXPECT_EQ(env->calls, (QStringList{"cloud S1 11 07", "QVprofileScanFailed", "setScanShowMessage"}));
}

// The daemon's synchronisation while the scan window is current rebuilds the scan window's list in
// its scanner's order and the profile shown only when it has to.
TEST(ProfileCommonReducer, SynchronisationRebuildsTheScanWindowsListAndShownProfile) {
    ProfileCommonReducer r;
    WndActionParam scan;
    scan.openID = W::Scan;
    scan.action = A::open;
    auto profile = [](const QString& id, qint64 destination) {
        QVProfile p;
        p.ProfileID = id;
        p.Destination = destination;
        return p;
    };
    auto scanner = [](const QString& serial, const QString& current, const QStringList& ids) {
        QVDevice d = device(serial, 17);
        d.CurrentProfileID = current;
        for (const QString& id : ids) {
            QVProfileSimple e;
            e.ID = id;
            d.Profiles << e;
        }
        return d;
    };
    auto shown = QSharedPointer<QVDisplayObject>::create();
    shown->ProfileID = ControlPtr::create();
    shown->ProfileID->strValue = QString("P1");
    ScanViewState view;
    view.selectDeviceID = "S1";
    view.displayObject = shown;
    view.nHawthornType = 7;
    view.accountId = "kept";
    const StateDict start{{kCommon, QVariantMap{{"WindowStatus", QVariant::fromValue(scan)}}},
                          {"ScanView", QVariant::fromValue(view)}};
    auto sync = [&](const QVDevice& d, const QList<QVProfile>& ps, bool refresh,
                    const char* type = ProfileActionType::SyncData) {
        QVariantList devices{d.toDict(), device("S9", 17).toDict()}, profiles;
        for (const QVProfile& p : ps)
            profiles << p.toDict();
        const QVariantMap payload{{"Devices", devices}, {"Profiles", profiles}, {"Sync1", refresh}};
        return r.handleAction(start, BaseAction(type, kCommon, payload))
            .state->value("ScanView")
            .value<ScanViewState>();
    };
    const QList<QVProfile> all{profile("P3", 0), profile("P1", 0), profile("P2", 2)};

    struct Row {
        const char* what;
        QVDevice scanner;
        bool refresh;
        QStringList listed;
        QString shownID; // "" when the shown profile stays the same object
    } rows[] = {
        {"same profile shown", scanner("S1", "P1", {"P1", "gone", "P3"}), false, {"P1", "P3"}, ""},
        {"refresh asked", scanner("S1", "P1", {"P1", "P3"}), true, {"P1", "P3"}, "P1"},
        {"another current profile", scanner("S1", "P3", {"P1", "P3"}), false, {"P1", "P3"}, "P3"},
        {"a service profile", scanner("S1", "P2", {"P2"}), false, {"P2"}, "P2"},
        {"current profile not listed", scanner("S1", "P2", {"P1"}), false, {"P1"}, ""},
    };
    for (const Row& row : rows) {
        const ScanViewState s = sync(row.scanner, all, row.refresh);
        EXPECT_EQ(s.devices.size(), 2) << row.what;
        QStringList listed;
        for (const QVProfile& p : s.profiles)
            listed << p.ProfileID;
        EXPECT_EQ(listed, row.listed) << row.what;
        EXPECT_EQ(s.accountId, "kept") << row.what;
        ASSERT_TRUE(s.displayObject) << row.what;
        if (QString(row.shownID).isEmpty()) {
            EXPECT_EQ(s.displayObject.data(), shown.data()) << row.what;
            EXPECT_EQ(s.nHawthornType, 7) << row.what;
        } else {
            EXPECT_NE(s.displayObject.data(), shown.data()) << row.what;
            ASSERT_TRUE(s.displayObject->ProfileID) << row.what;
            EXPECT_EQ(s.displayObject->ProfileID->strValue, row.shownID) << row.what;
            EXPECT_TRUE(s.nHawthornType == 1 || s.nHawthornType == 2) << row.what;
        }
    }
    // The scan window's scanner gone: only its scanner list changes.
    ScanViewState s = sync(scanner("S2", "P1", {"P1"}), all, true);
    EXPECT_EQ(s.devices.size(), 2);
    EXPECT_TRUE(s.profiles.isEmpty());
    EXPECT_EQ(s.displayObject.data(), shown.data());
    // The application-side synchronisation leaves the scan window alone.
    s = sync(scanner("S1", "P3", {"P1", "P3"}), all, true, ProfileActionType::SyncSDKData);
    EXPECT_TRUE(s.devices.isEmpty());
    EXPECT_EQ(s.displayObject.data(), shown.data());
}

namespace {

QVExtApplication extApp(qint64 command, const QString& bundle, qint64 type) {
    QVExtApplication a;
    a.ApplicationCommand = command;
    a.ApplicationBundle = bundle;
    a.ApplicationType = type;
    return a;
}

} // namespace

TEST(ProfileCommonQueries, SendToApplicationTemplateGroup) {
    QVTemplate base;
    base.TemplateID = 1;
    QVTemplate other;
    other.TemplateID = 2;
    QVTemplateType first;
    first.type = 1;
    first.Templates = {base, other};
    QVComSetting common;
    common.ExtensionAppList = {extApp(230, "b.fixed", 1), extApp(231, "b.hidden", 1),
                               extApp(232, "b.extension", 2), extApp(233, "b.second", 1),
                               extApp(234, "b.none", 1)};
    common.ExtensionAppList[0].ApplicationLocation = "/opt/fixed";
    QVDevice scanner;
    scanner.DeviceType = 17;
    const QVariantMap settings{{"b.fixed", QVariantMap{{"Launch", QVariantMap{{"HideAppList", 0}}}}},
                               {"b.hidden", QVariantMap{{"Launch", QVariantMap{{"HideAppList", 1}}}}},
                               {"b.extension", QVariantMap{}},
                               {"b.second", QVariantMap{{"Launch", QVariantMap{{"HideAppList", "1"}}}}},
                               {"b.none", QVariantMap{}},
                               {"b.unlisted", QVariantMap{}},
                               {"b.text", QString("x")}};
    QVariantMap slice{{"Common", QVariant::fromValue(common)},
                      {"Templates", QVariant::fromValue(QList<QVTemplateType>{first})},
                      {"Devices", QVariant::fromValue(QList<QVDevice>{scanner})},
                      {"SelectDevice", QVariant::fromValue(scanner)},
                      {"ExtAppSettings", settings}};

    // The maker records what it was asked; application 234 offers no template for the scanner.
    QStringList asked;
    const QVProfileCommon::ExtAppTemplateMaker make = [&](qint64 type, const QVTemplate& from, qint64 appID,
                                                          const QString& location, const QVariantMap&) {
        asked << QString("%1 %2 %3 %4").arg(type).arg(from.TemplateID).arg(appID).arg(location);
        if (appID == 234) return std::optional<QVTemplate>();
        QVTemplate t = from;
        t.TemplateID = appID;
        return std::optional<QVTemplate>(t);
    };
    const auto group = QVProfileCommon::templateScaning2QVTemplateType(treeWith(slice), make);
    ASSERT_TRUE(group);
    // The settings' own order; hidden ones, applications of another kind and unknown bundles skipped.
    EXPECT_EQ(asked, (QStringList{"17 1 230 /opt/fixed", "17 1 234 ", "17 1 233 "}));
    EXPECT_EQ(group->type, 99);
    EXPECT_TRUE(group->Name.isEmpty());
    ASSERT_EQ(group->Templates.size(), 2);
    EXPECT_EQ(group->Templates[0].TemplateID, 230);
    EXPECT_EQ(group->Templates[1].TemplateID, 233);
    EXPECT_EQ(group->defaultName, qv::strings::localizedString("IDS_EXT_APP_SECTION_NAME"));
    EXPECT_FALSE(group->defaultName->isEmpty());

    // Nothing, never an empty group: every application hidden, no templates, no settings, no maker.
    QVariantMap hidden = slice;
    hidden["ExtAppSettings"] =
        QVariantMap{{"b.fixed", QVariantMap{{"Launch", QVariantMap{{"HideAppList", 1}}}}}};
    QVariantMap noTemplates = slice;
    noTemplates["Templates"] = QVariant::fromValue(QList<QVTemplateType>{QVTemplateType{}});
    QVariantMap noSettings = slice;
    noSettings.remove("ExtAppSettings");
    for (const QVariantMap& s : {hidden, noTemplates, noSettings})
        EXPECT_FALSE(QVProfileCommon::templateScaning2QVTemplateType(treeWith(s), make));
    EXPECT_FALSE(QVProfileCommon::templateScaning2QVTemplateType(treeWith(slice), {}));
    EXPECT_FALSE(QVProfileCommon::templateScaning2QVTemplateType(std::nullopt, make));
}

TEST(ProfileCommonQueries, WindowSlicesOfTheWholeTree) {
    EditProfileState edit;
    edit.selectProfileID = "P1";
    const StateDict tree{{"EditProfile", QVariant::fromValue(edit)},
                         {"AddProfile", QVariantMap{}},
                         {"ProfileCommon", QVariantMap{{"EditProfile", QVariant::fromValue(edit)}}}};
    ASSERT_TRUE(QVProfileCommon::getEditCommonState(tree));
    EXPECT_EQ(QVProfileCommon::getEditCommonState(tree)->selectProfileID, "P1");
    EXPECT_FALSE(QVProfileCommon::getAddCommonState(tree)); // a dictionary is no add-window slice
    EXPECT_FALSE(
        QVProfileCommon::getEditCommonState(StateDict{{"ProfileCommon", tree.value("ProfileCommon")}}));
    EXPECT_FALSE(QVProfileCommon::getEditCommonState(std::nullopt));
}
