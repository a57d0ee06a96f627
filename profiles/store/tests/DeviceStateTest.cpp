// A scanner's state change and a scanner switched on, folded into the common and scan window slices.
#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/ProfileStoreClient.h"
#include "qv/profiles/store/WindowStates.h"

#include "QVReduxKit/Action.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::redux::ActionStatus;
using qv::redux::BaseAction;
using qv::redux::StateDict;
using qv::redux::StatusChangedAction;

namespace {

// Scanners built here differ in nothing but the serial number, so the tests tell them apart by
// DeviceSerialNo alone.
QVDevice device(const QString& serial) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceType = 17;
    return d;
}

QVProfile profile(const QString& id) {
    QVProfile p;
    p.ProfileID = id;
    return p;
}

// Records what the scan window's reducer saw: the engine's switched-on scanner during the rebuild.
struct ScanViewRecorder : ProfileReducerEnvironment {
    // The engine has to be read here, during the call: the reducer clears selDeviceForDevOn once
    // the rebuild is over, so a look after handleAction would find it empty. The tree goes back
    // unchanged, which leaves the slices under test as the reducer wrote them. The method is const
    // in the environment, hence the mutable fields.
    StateDict initScanView(StateDict tree) const override {
        rebuilds++;
        const auto& on = NSProfileMethods::shared().selDeviceForDevOn;
        seenDuringRebuild = on ? on->DeviceSerialNo : QString("none");
        return tree;
    }
    mutable int rebuilds = 0;
    mutable QString seenDuringRebuild;
};

// The serial OLD and the profile p0 appear in no payload of these tests, so a list that was kept
// can be told from one that was replaced. SelectDevice is left out, so its mere presence
// afterwards shows that a scanner was stored.
StateDict startTree() {
    return StateDict{
        {"ProfileCommon", QVariantMap{{"Devices", QVariant::fromValue(QList<QVDevice>{device("OLD")})},
                                      {"Profiles", QVariant::fromValue(QList<QVProfile>{profile("p0")})},
                                      {"DeviceStatus", qint64(1)}}},
        {"ScanView", QVariant::fromValue(ScanViewState{})}};
}

QVariantMap common(const StateDict& t) {
    return t.value("ProfileCommon").toMap();
}
ScanViewState scanView(const StateDict& t) {
    return t.value("ScanView").value<ScanViewState>();
}

// The list is A and B whatever serial is selected, so "Z" gives a selection that its own list does
// not contain. Without profiles the key is absent altogether rather than an empty list.
QVariantMap deviceOnPayload(qint64 window, qint64 state, const QString& serial, bool withProfiles) {
    QVSelectDevice select;
    select.DeviceSerialNo = serial;
    select.State = state;
    QVariantMap m{{"Devices", QVariant::fromValue(QList<QVDevice>{device("A"), device("B")})},
                  {"SelectDevice", select.toDict()},
                  {"WindowID", window}};
    if (withProfiles)
        m.insert("Profiles", QVariant::fromValue(QList<QVProfile>{profile("p1"), profile("p2")}));
    return m;
}

} // namespace

TEST(DeviceState, StateChangeStoresTheStateAndTheListsGivenTogether) {
    ProfileCommonReducer reducer;
    // Payloads go in as a Pending status change, the first of the two reports that the client's
    // promise makes at the end of this test.
    const auto pending = [](const QVariant& payload) {
        return StatusChangedAction(ProfileActionType::DeviceStateChange, "ProfileCommon", payload, QVariant(),
                                   false, ActionStatus::Pending);
    };
    const QList<QVDevice> two{device("A"), device("B")};

    // Scanners without a selected one: the scan window takes the list, the common slice only the state.
    StateDict out =
        *reducer
             .handleAction(startTree(),
                           pending(QVariantMap{{"State", qint64(4)}, {"Devices", QVariant::fromValue(two)}}))
             .state;
    EXPECT_EQ(common(out).value("DeviceStatus"), QVariant(qint64(4)));
    // Two scanners were sent, yet the first serial is still OLD: the list reaches the common slice
    // only together with a selected scanner.
    EXPECT_EQ(devicesFrom(common(out).value("Devices"))->first().DeviceSerialNo, "OLD");
    EXPECT_FALSE(common(out).contains("SelectDevice"));
    EXPECT_EQ(scanView(out).deviceState, 4);
    EXPECT_EQ(scanView(out).devices.size(), 2);
    EXPECT_EQ(common(out).value("ShouldShowScanMessage"), QVariant(false));

    // Both given, as a list: both are stored.
    out = *reducer
               .handleAction(startTree(), pending(QVariantList{qint64(2), QVariant::fromValue(two),
                                                               QVariant::fromValue(device("B"))}))
               .state;
    // The list form is read as state, scanners, selected scanner. With the third element present,
    // A and B replace the single OLD and B becomes the selection.
    EXPECT_EQ(devicesFrom(common(out).value("Devices"))->size(), 2);
    EXPECT_EQ(deviceFrom(common(out).value("SelectDevice"))->DeviceSerialNo, "B");

    // A state that is no integer changes nothing but the message flag.
    out = *reducer.handleAction(startTree(), pending(QVariantMap{{"State", "x"}})).state;
    // "x" gives no integer, so the status 1 from startTree stays.
    EXPECT_EQ(common(out).value("DeviceStatus"), QVariant(qint64(1)));

    // The client's state-change promise reports the record pending, then fulfilled.
    ProfileStoreAction change(ProfileActionType::DeviceStateChange);
    change.promise = true;
    change.payload = {{"State", qint64(3)}};
    const auto action = ProfileStoreClient::toStoreAction(change);
    const auto* promise = dynamic_cast<const qv::redux::PromiseAction*>(action.get());
    ASSERT_TRUE(promise);
    QVariantList reported;
    // The callbacks are pending, fulfilled and rejected, in that order. The list they fill is read
    // straight after the call without a wait, so both reports must be made before the promise body
    // returns.
    promise->promise()([&](const QVariant& v) { reported << v; }, [&](const QVariant& v) { reported << v; },
                       [&](const QVariant&) { ADD_FAILURE() << "rejected"; });
    ASSERT_EQ(reported.size(), 2);
    EXPECT_EQ(reported[0].toMap(), change.payload);
    EXPECT_EQ(reported[1].toMap(), change.payload);
}

TEST(DeviceState, ScannerSwitchedOn) {
    // The engine object is shared by the whole process, so each row sets selDeviceForDevOn itself
    // and the test empties it at the end.
    NSProfileMethods& engine = NSProfileMethods::shared();
    struct Row {
        const char* what;
        qint64 window, state;
        QString serial;
        bool withProfiles;
        bool stored, merge;
        int rebuilds;
        // Compared only when a rebuild is expected; the empty strings in the other rows are never
        // looked at.
        QString seen;
    } rows[] = {
        {"scan window: stored, merged, rebuilt with the scanner on", 0, 1, "B", true, true, true, 1, "B"},
        {"no window: stored and merged, not rebuilt", 13, 1, "B", true, true, true, 0, ""},
        {"single state: stored, no merge", 0, 6, "B", false, true, false, 1, "B"},
        {"another window: nothing", 3, 1, "B", true, false, false, 0, ""},
        {"a scanner not in the list: nothing", 0, 1, "Z", true, false, false, 0, ""},
    };
    for (const Row& r : rows) {
        // A new recorder for each row starts the rebuild count at zero.
        auto env = std::make_shared<ScanViewRecorder>();
        ProfileCommonReducer reducer(env);
        // An earlier scanner makes the outcomes distinguishable: cleared, or left as it was. It
        // also shows that a rebuild sees the new scanner and not the one set before.
        engine.selDeviceForDevOn = device("EARLIER");
        const BaseAction on(ProfileActionType::DeviceOn, "ProfileCommon",
                            deviceOnPayload(r.window, r.state, r.serial, r.withProfiles));
        const ProfileReduction red = reducer.handleAction(startTree(), on);
        const QVariantMap c = common(*red.state);
        EXPECT_EQ(c.contains("SelectDevice"), r.stored) << r.what;
        if (r.stored) {
            EXPECT_EQ(deviceFrom(c.value("SelectDevice"))->DeviceSerialNo, r.serial) << r.what;
            EXPECT_EQ(devicesFrom(c.value("Devices"))->size(), 2) << r.what;
            EXPECT_EQ(c.value("DeviceStatus"), QVariant(r.state)) << r.what;
            // With profiles in the payload the first one becomes p1; without them the slice keeps
            // p0 from startTree.
            EXPECT_EQ(profilesFrom(c.value("Profiles"))->first().ProfileID, r.withProfiles ? "p1" : "p0")
                << r.what;
        }
        // The effect is only identified by name and never run here. The emptiness test comes first
        // because first() needs a non-empty list.
        EXPECT_EQ(!red.effects.isEmpty() && red.effects.first().name == "mergeForDeviceOn", r.merge)
            << r.what;
        EXPECT_EQ(env->rebuilds, r.rebuilds) << r.what;
        if (r.rebuilds) EXPECT_EQ(env->seenDuringRebuild, r.seen) << r.what;
        // Cleared after the rebuild and for another window; left alone for an unknown scanner.
        if (r.serial == "Z")
            EXPECT_EQ(engine.selDeviceForDevOn->DeviceSerialNo, "EARLIER") << r.what;
        else
            EXPECT_FALSE(engine.selDeviceForDevOn) << r.what;
    }
    // The last row leaves EARLIER in the shared engine on purpose, so it has to be removed before
    // other tests use the engine.
    engine.selDeviceForDevOn.reset();

    // A changed scanner's state goes into both slices.
    const StateDict out = ProfileCommonReducer::updateDeviceStatus(startTree(), qint64(4));
    EXPECT_EQ(common(out).value("DeviceStatus"), QVariant(qint64(4)));
    EXPECT_EQ(scanView(out).deviceState, 4);
}
