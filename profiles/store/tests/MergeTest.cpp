// The merge result of one scanner written into the common slice, and when a merge starts.
#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/ProfileStore.h"

#include "qv/Clock.h"

#include "QVReduxKit/Action.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qv::profiles;
using qv::redux::BaseAction;
using qv::redux::StateDict;

namespace {

class SavingEnv : public ProfileReducerEnvironment {
public:
    // Each call adds one number, the count of profiles saved, so the list shows both how often a
    // save ran and how large it was. Only the devices of the latest call are kept.
    void saveAllForQCloud(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                          const std::optional<QVComSetting>&) override {
        saved << profiles.size();
        savedDevices = devices;
    }
    QList<qsizetype> saved;
    QList<QVDevice> savedDevices;
};

// The name starts out equal to the ID, so a profile replaced by a renamed copy from the merge can
// be recognised.
QVProfile profile(const QString& id, qint64 destination) {
    QVProfile p;
    p.ProfileID = id;
    p.Destination = destination;
    p.SettingName = id;
    return p;
}

QVProfileSimple entry(const QString& id, qint64 shown = 1) {
    QVProfileSimple e;
    e.ID = id;
    e.LCDDisplay = shown;
    return e;
}

// Writes each entry as ID/display, such as "C1/0". Order and duplicates stay visible, and the
// merge test depends on both.
QStringList entries(const QVDevice& d) {
    QStringList out;
    for (const QVProfileSimple& e : d.Profiles)
        out << QString("%1/%2").arg(e.ID).arg(e.LCDDisplay);
    return out;
}

QStringList ids(const QList<QVProfile>& profiles) {
    QStringList out;
    for (const QVProfile& p : profiles)
        out << p.ProfileID;
    return out;
}

QVDevice scanner(const QString& serial, QList<QVProfileSimple> list, qint64 mode = 0) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceType = 17;
    d.DeviceMode = mode;
    d.Profiles = std::move(list);
    return d;
}

// The selected scanner is placed second, behind OTHER, so an update that went to the first
// position instead of the matching serial would be noticed. Turning withDevices off omits the key
// entirely, and turning onScan off makes the edit window the current one.
StateDict tree(const QVDevice& selected, const QList<QVProfile>& all, bool withDevices = true,
               bool onScan = true) {
    WndActionParam p;
    p.openID = onScan ? QVProfileWndID::Scan : QVProfileWndID::EditProfile;
    p.action = QVProfileWndAction::open;
    QVariantMap slice{{"WindowStatus", QVariant::fromValue(p)},
                      {"SelectDevice", QVariant::fromValue(selected)},
                      {"Profiles", QVariant::fromValue(all)}};
    if (withDevices)
        slice.insert("Devices", QVariant::fromValue(QList<QVDevice>{scanner("OTHER", {}), selected}));
    return StateDict{{"ProfileCommon", slice}};
}

} // namespace

TEST(CloudMerge, SyncForMergeStepsAndItsSave) {
    // Local "L" (folder), cloud "C1" kept, "C2" gone from both, "C3" still merged but no longer listed,
    // "C4" new in the merge; "C1" listed by the merged scanner with display 1, by ours with 0.
    const QList<QVProfile> all{profile("L", 0), profile("C1", 3), profile("C2", 2), profile("C3", 3)};
    const QVDevice selected = scanner("S1", {entry("L"), entry("C1", 0), entry("C2"), entry("C3")});
    QVProfile c1 = profile("C1", 3);
    c1.SettingName = "renamed";
    const QList<QVProfile> mergedProfiles{c1, profile("C3", 3), profile("C4", 2), profile("L", 0)};
    const QVDevice merged = scanner("S1", {entry("C1", 1), entry("C4", 1)});
    QVComSetting common;
    common.UserID = "U";
    // The payload is the merged scanner, then the merged profiles, then the common setting. The
    // last may be left out, as the single mode case below does.
    const QVariantList payload{QVariant::fromValue(merged), QVariant::fromValue(mergedProfiles),
                               QVariant::fromValue(common)};
    auto env = std::make_shared<SavingEnv>();
    ProfileCommonReducer reducer(env);
    const BaseAction action(ProfileActionType::SyncForMerge, "ProfileCommon", payload);

    const auto out = reducer.handleAction(tree(selected, all), action);
    const QVariantMap slice = out.state->value("ProfileCommon").toMap();
    const auto newSelected = deviceFrom(slice.value("SelectDevice"));
    // Our list is L/1, C1/0, C2/1, C3/1. The merged scanner lists neither C2 nor C3, so both go; L
    // is local and stays. Then the merged entries C1/1 and C4/1 are appended, so C1 stands there
    // twice, once with our display 0 and once with the merged 1.
    EXPECT_EQ(entries(*newSelected), (QStringList{"L/1", "C1/0", "C1/1", "C4/1"}));
    const auto newAll = profilesFrom(slice.value("Profiles"));
    // The profile list follows the merged profiles rather than the scanner's entries. C2 is not
    // among them and is dropped, C3 is and stays although the scanner no longer lists it, C4 is
    // added at the end, and L is not doubled.
    EXPECT_EQ(ids(*newAll), (QStringList{"L", "C1", "C3", "C4"}));
    // C1 keeps its position but takes the merged content.
    EXPECT_EQ(newAll->at(1).SettingName, "renamed");
    const auto devices = devicesFrom(slice.value("Devices"));
    EXPECT_EQ(devices->at(0).DeviceSerialNo, "OTHER");
    // The selected scanner is held twice in the slice, as SelectDevice and inside Devices, and
    // both copies must carry the same entries.
    EXPECT_EQ(entries(devices->at(1)), entries(*newSelected));
    EXPECT_EQ(comSettingFrom(slice.value("Common"))->UserID, "U");
    // The save reaches the daemon only as an effect, after the reduction.
    EXPECT_TRUE(env->saved.isEmpty());
    ASSERT_EQ(out.effects.size(), 1);
    out.effects[0].run();
    // One save with the four profiles L, C1, C3 and C4. It covers both scanners, not just the
    // merged one.
    EXPECT_EQ(env->saved, QList<qsizetype>{4});
    EXPECT_EQ(env->savedDevices.size(), 2);

    // Single mode: the list rebuilt from its entries' profiles (C1 twice, as listed), every entry shown.
    const auto single = reducer.handleAction(
        tree(selected, all), BaseAction(ProfileActionType::SyncForMerge, "ProfileCommon",
                                        QVariantList{QVariant::fromValue(scanner("S1", merged.Profiles, 2)),
                                                     QVariant::fromValue(mergedProfiles)}));
    // The same entries as before, except that our C1/0 is now C1/1: in single mode an entry that
    // was hidden becomes shown.
    EXPECT_EQ(entries(*deviceFrom(single.state->value("ProfileCommon").toMap().value("SelectDevice"))),
              (QStringList{"L/1", "C1/1", "C1/1", "C4/1"}));

    // Nothing changes and nothing is saved: no "Devices", another scanner, another window, a bad payload.
    const struct {
        const char* what;
        StateDict start;
        QVariant payload;
    } unchanged[] = {
        {"without Devices", tree(selected, all, false), payload},
        {"another scanner", tree(scanner("S2", {}), all), payload},
        {"edit window current", tree(selected, all, true, false), payload},
        {"bad payload", tree(selected, all), QVariant(3)},
    };
    // Each row spoils one precondition of the successful merge above: the Devices key, the
    // matching serial, the scan window being current, or the shape of the payload. The tree must
    // then come back equal to the one given, with no effect to run.
    for (const auto& row : unchanged) {
        const auto r = reducer.handleAction(
            row.start, BaseAction(ProfileActionType::SyncForMerge, "ProfileCommon", row.payload));
        EXPECT_EQ(*r.state, row.start) << row.what;
        EXPECT_TRUE(r.effects.isEmpty()) << row.what;
    }
}

TEST(CloudMerge, WhenAScannerChangeStartsAMerge) {
    QVDevice d = scanner("S1", {});
    // Changes the type of the one captured scanner and returns it as a list of one. The serial is
    // S1 in every row, so "S9" is the case of a scanner that is not listed.
    const auto with = [&](qint64 type) {
        d.DeviceType = type;
        return QList<QVDevice>{d};
    };
    struct Row {
        const char* what;
        qint64 window, type;
        QString serial;
        bool cloud, wizard, wifi, starts;
    } rows[] = {
        {"scan window, Falcon", 0, 17, "S1", true, false, false, true},
        {"each merge-capable model", 0, 16, "S1", true, false, false, true},
        {"Robin", 0, 32, "S1", true, false, false, true},
        {"Plover", 0, 50, "S1", true, false, false, true},
        {"Harrier", 0, 51, "S1", true, false, false, true},
        {"Condor", 0, 19, "S1", true, false, false, true},
        {"edit window", 3, 17, "S1", true, false, false, false},
        {"Merlin", 0, 52, "S1", true, false, false, false},
        {"Osprey", 0, 40, "S1", true, false, false, false},
        {"cloud off", 0, 17, "S1", false, false, false, false},
        {"wizard running", 0, 17, "S1", true, true, false, false},
        {"Wi-Fi tool running", 0, 17, "S1", true, false, true, false},
        {"unlisted scanner", 0, 17, "S9", true, false, false, false},
    };
    // The first row meets all conditions. Each row that starts nothing changes a single value of
    // it, so a failure points to one condition; the other starting rows vary only the type.
    for (const Row& r : rows)
        EXPECT_EQ(ProfileCommonReducer::shouldMergeCloudProfiles(r.window, with(r.type), r.serial, r.cloud,
                                                                 r.wizard, r.wifi),
                  r.starts)
            << r.what;
}

TEST(CloudMerge, SyncForDeleteWindowStoresProfilesAndScanner) {
    ProfileCommonReducer reducer;
    const StateDict start{{"ProfileCommon", QVariantMap{}}};
    // This payload also puts the scanner first and the profiles second. The slice starts empty, so
    // unlike SyncForMerge the action needs neither a current scan window nor an existing Devices
    // list.
    const auto out = reducer.handleAction(
        start, BaseAction(ProfileActionType::SyncForDeleteWnd, "ProfileCommon",
                          QVariantList{QVariant::fromValue(scanner("S1", {})),
                                       QVariant::fromValue(QList<QVProfile>{profile("A", 0)})}));
    const QVariantMap slice = out.state->value("ProfileCommon").toMap();
    EXPECT_EQ(deviceFrom(slice.value("SelectDevice"))->DeviceSerialNo, "S1");
    EXPECT_EQ(profilesFrom(slice.value("Profiles"))->size(), 1);
}

namespace {
class MergeEnv : public ProfileReducerEnvironment {
public:
    // Folds the three arguments into one line, such as "S1 1 slice", where the last word tells
    // which data map was passed. An empty scanner ID leaves a leading space.
    void startMerge(const QString& deviceID, qint64 postType, const QVariantMap& data) override {
        std::lock_guard lock(mutex);
        merges << QString("%1 %2 %3").arg(deviceID).arg(postType).arg(data.value("Tag").toString());
    }
    std::mutex mutex;
    QStringList merges;
};

// Records the pauses; never sleeps.
class PauseClock : public qv::Clock {
public:
    uint64_t nowMicros() override { return 0; }
    void sleepMicros(uint64_t micros) override { slept += micros; }
    bool waitUntilMicros(uint64_t, const std::atomic<bool>&) override { return true; }
    void wakeAll() override {}
    // Atomic because the pause may run on another thread than the test that reads the sum.
    std::atomic<uint64_t> slept{0};
};
} // namespace

TEST(CloudMerge, FulfilledMergeStartsTheBackgroundMergeByPayload) {
    auto env = std::make_shared<MergeEnv>();
    ProfileCommonReducer reducer(env);
    const StateDict t{{"ProfileCommon", QVariantMap{{"Tag", "slice"}}}};
    // In a list payload the serial is found whether it comes first or second, and a map, when
    // given, replaces the common slice as the data. Without a list the scanner ID is empty and the
    // slice is used. The second argument of the merge is 1 in every row, even where the payload
    // carries a 3.
    const struct {
        QVariant payload;
        const char* merge;
    } rows[] = {
        {QVariantList{qint64(1), QString("S1")}, "S1 1 slice"},
        {QVariantList{QString("S2"), qint64(3), QVariantMap{{"Tag", "given"}}}, "S2 1 given"},
        {QString("MERGE_AT_SIGNIN"), " 1 slice"},
        {QVariant(), " 1 slice"},
    };
    for (const auto& row : rows) {
        const auto out = reducer.handleAction(
            t, qv::redux::StatusChangedAction(ProfileActionType::MergeCloudProfile, "ProfileCommon",
                                              row.payload, {}, false, qv::redux::ActionStatus::Fulfilled));
        // The fulfilled action leaves the tree as it was; the merge starts only when the returned
        // effects are run.
        EXPECT_EQ(*out.state, t);
        for (const ProfileEffect& e : out.effects)
            e.run();
        // Taking the line out empties the record, so the next row sees only its own merge.
        EXPECT_EQ(env->merges.takeLast(), row.merge);
    }
    // The pending report of the same action must not start anything, or one request would lead to
    // two merges.
    EXPECT_TRUE(reducer
                    .handleAction(t, qv::redux::StatusChangedAction(ProfileActionType::MergeCloudProfile,
                                                                    "ProfileCommon", 0, {}, false,
                                                                    qv::redux::ActionStatus::Pending))
                    .effects.isEmpty());
}

TEST(CloudMerge, MergeActionPausesOnTheClockThenStartsTheMerge) {
    auto env = std::make_shared<MergeEnv>();
    auto clock = std::make_shared<PauseClock>();
    const auto store = qv::profiles::ProfileStore::shared();
    std::mutex mutex;
    std::condition_variable arrived;
    QList<ProfileEffect> effects;
    // The callback receives the effects in place of their being run, which lets the test count
    // them first and run them itself. It may be called on another thread, so it fills the list
    // under the mutex.
    ASSERT_TRUE(ProfileStore::appendProfileReducers(
        store.get(), {ProfileCommonReducer(env).reducer([&](QList<ProfileEffect> e) {
            std::lock_guard lock(mutex);
            effects << e;
            arrived.notify_all();
        })}));
    store->dispatch(
        ProfileCommonReducer::mergeCloudProfileAction("S5", 2, QVariantMap{{"Tag", "on"}}, clock));
    std::unique_lock lock(mutex);
    // The wait releases the mutex, so the callback can get in. The predicate looks for a non-empty
    // list because the pending report yields no effects and must not end the wait. The 30 seconds
    // are only an upper limit for a fulfilment that never comes.
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return !effects.isEmpty(); }));
    ASSERT_EQ(effects.size(), 1);
    effects[0].run();
    // The serial and the map given to the action arrive unchanged, while the number in the middle
    // is 1 although 2 was passed.
    EXPECT_EQ(env->merges, QStringList{"S5 1 on"});
    // The half second pause was requested from the clock that was handed in, so no real time is
    // spent.
    EXPECT_EQ(clock->slept.load(), 500000u);
    // The store is shared and its reducer refers to this test's local mutex and list, so the
    // reducer has to be taken out before they go out of scope.
    ProfileStore::removeAllProfileReducers(store.get());
}
