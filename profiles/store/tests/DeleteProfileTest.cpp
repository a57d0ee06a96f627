// The daemon's answer to a deletion: the saved state stored and the edit window's next profile.
#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/WindowStates.h"

#include "QVReduxKit/Action.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::redux::ActionStatus;
using qv::redux::StateDict;
using qv::redux::StatusChangedAction;

namespace {

// The default owner "me" matches the UserID that remove() puts into the common settings, so a
// profile belongs to the current user unless a test names another owner.
QVProfile profile(const QString& id, const QString& user = "me", qint64 destination = 0) {
    QVProfile p;
    p.ProfileID = id;
    p.UserID = user;
    p.Destination = destination;
    return p;
}

// IDs follow list positions from zero: numbered(3) holds p0, p1 and p2, so a deleted ID also tells
// its index.
QList<QVProfile> numbered(int n) {
    QList<QVProfile> list;
    for (int i = 0; i < n; ++i)
        list << profile(QString("p%1").arg(i));
    return list;
}

// The device's own list carries IDs only; owner and destination can be read only from the full
// profiles passed beside it.
QVDevice scanner(const QString& serial, qint64 type, qint64 mode, const QList<QVProfile>& listed) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceType = type;
    d.DeviceMode = mode;
    for (const QVProfile& p : listed) {
        QVProfileSimple e;
        e.ID = p.ProfileID;
        d.Profiles << e;
    }
    return d;
}

// Stands in for the app's side effects and keeps them for the assertions. A notification is
// flattened to name=code, for example "QVprofileSyncFailed=19", so one string comparison covers
// both parts.
struct Recorder : ProfileReducerEnvironment {
    std::optional<QString> cloudAccountID() const override { return QString("acct"); }
    void postNotification(const QString& name, const QVariantMap& info) override {
        posted << name + "=" + info.value("Error Code").toString();
    }
    void setEditAutoSelAfterDelete() override { autoSel = true; }
    void setScanAddEditCheck() override { addEditCheck = true; }
    QStringList posted;
    bool autoSel = false, addEditCheck = false;
};

struct Result {
    StateDict tree;
    Recorder env;
    // Yields a default-constructed state if the slice is absent or holds another type.
    EditProfileState edit() const { return tree.value("EditProfile").value<EditProfileState>(); }
};

// Deletes `deleted` from `main` on `device`; `others` are more scanners of the saved state.
std::shared_ptr<Result> remove(const QString& deleted, const QList<QVProfile>& main, const QVDevice& device,
                               qint64 code = 0, const QList<QVDevice>& others = {},
                               const QVariantMap& cloud = {}) {
    auto r = std::make_shared<Result>();
    // The aliasing constructor points at the env member but shares ownership of the whole Result.
    // The reducer can hold the recorder without owning a second copy, and what it records is
    // readable through the returned Result.
    auto env = std::shared_ptr<Recorder>(r, &r->env);
    ProfileCommonReducer reducer(env);
    QVComSetting common;
    common.UserID = "me";
    const QVariantMap data{{"SelectDevice", QVariant::fromValue(device)},
                           {"Devices", QVariant::fromValue(QList<QVDevice>{device} + others)},
                           {"Profiles", QVariant::fromValue(main)},
                           {"Common", QVariant::fromValue(common)}};
    // The starting slice is chosen so that folding is visible: the changed flag is set, the
    // selection is the profile being deleted, and mainProfile stays empty. An untouched slice
    // therefore still reports zero profiles.
    EditProfileState before;
    before.qvDevice = device;
    before.bProfileChanged = true;
    before.selectProfileID = deleted;
    const StateDict tree{{"ProfileCommon", QVariantMap{}}, {"EditProfile", QVariant::fromValue(before)}};
    // Positions matter here: result code, data map, then the request's own arguments nested as a
    // single element.
    QVariantList payload{code, data,
                         QVariantList{deleted, QVariant::fromValue(main), QVariant::fromValue(main)}};
    // Appended as a fourth element only when given, so most runs exercise the three-element
    // payload.
    if (!cloud.isEmpty()) payload << cloud;
    const StatusChangedAction action(ProfileActionType::DeleteProfile, "ProfileCommon", payload, QVariant(),
                                     false, ActionStatus::Fulfilled);
    ProfileReduction red = reducer.handleAction(tree, action);
    // The reducer only returns its effects; unless they are run here, calls deferred to them would
    // not reach the recorder.
    for (const ProfileEffect& e : red.effects)
        e.run();
    r->tree = *red.state;
    return r;
}

// Keeps list order, so comparing the result also checks the order of the profiles.
QStringList ids(const QList<QVProfile>& list) {
    QStringList out;
    for (const QVProfile& p : list)
        out << p.ProfileID;
    return out;
}

} // namespace

TEST(DeleteProfile, NextProfileShown) {
    const QList<QVProfile> mixed{profile("m0"), profile("o1", "other"), profile("m2"), profile("m3")};
    // After a removal the successor slides into the freed index: deleting p14 of thirty leaves p15
    // at index 14. Deleting p29 leaves 28 as the last index, hence p28. In the mixed list,
    // deleting m0 brings up o1, owned by "other"; in the modes that reject it, one step towards
    // the start from index 0 finds nothing.
    struct Row {
        const char* what;
        QString deleted;
        QList<QVProfile> main;
        QVDevice device;
        QString shown; // "" when none is left
    } rows[] = {
        {"the only profile: none left", "p0", numbered(1), scanner("S", 16, 0, numbered(1)), ""},
        {"first of two: the other", "p0", numbered(2), scanner("S", 16, 0, numbered(2)), "p1"},
        {"last of two: the previous", "p1", numbered(2), scanner("S", 16, 0, numbered(2)), "p0"},
        {"middle of thirty: the next", "p14", numbered(30), scanner("S", 16, 0, numbered(30)), "p15"},
        {"last of thirty: the previous", "p29", numbered(30), scanner("S", 16, 0, numbered(30)), "p28"},
        {"single mode, another user's neighbour: one towards the start", "m0", mixed,
         scanner("S", 16, 2, mixed), ""},
        {"single mode, the user's neighbour stays", "o1", mixed, scanner("S", 16, 2, mixed), "m2"},
        {"Harrier, another user's neighbour", "m0", mixed, scanner("S", 51, 0, mixed), ""},
        {"mode 0 on type 16 keeps the neighbour", "m0", mixed, scanner("S", 16, 0, mixed), "o1"},
    };
    for (const Row& r : rows) {
        const auto res = remove(r.deleted, r.main, r.device);
        const EditProfileState e = res->edit();
        EXPECT_FALSE(ids(e.mainProfile).contains(r.deleted)) << r.what;
        EXPECT_EQ(e.mainProfile.size(), r.main.size() - 1) << r.what;
        EXPECT_EQ(e.selectProfileID, r.shown.isEmpty() ? r.deleted : r.shown) << r.what; // none: unchanged
        EXPECT_FALSE(e.bProfileChanged) << r.what;
        EXPECT_TRUE(res->env.autoSel) << r.what;
        // ProfileCommon starts as an empty map, so a device found there must have been written by
        // the reduction.
        EXPECT_EQ(deviceFrom(res->tree.value("ProfileCommon").toMap().value("SelectDevice"))->DeviceSerialNo,
                  "S")
            << r.what;
    }
}

TEST(DeleteProfile, UsedProfilesCloudChecksAndCodes) {
    const QList<QVProfile> list = numbered(3);
    // Another scanner still lists the profile: it stays among all profiles.
    auto res = remove("p1", list, scanner("S", 16, 0, list), 0, {scanner("T", 16, 0, {profile("p1")})});
    // Scanner T still lists p1, so it leaves mainProfile but not the list of all profiles; the
    // next run, without T, drops it from both.
    EXPECT_EQ(ids(res->edit().qvAllProfiles), QStringList({"p0", "p1", "p2"}));
    EXPECT_EQ(ids(res->edit().mainProfile), QStringList({"p0", "p2"}));
    res = remove("p1", list, scanner("S", 16, 0, list));
    EXPECT_EQ(ids(res->edit().qvAllProfiles), QStringList({"p0", "p2"}));

    // The user's cloud profile comes next but the account cannot be used: the nearest folder profile.
    const QList<QVProfile> cloud{profile("f0"), profile("x1"), profile("c2", "me", 3), profile("f3")};
    // Removing x1 leaves f0, c2, f3 with c2 next in line. Both folder profiles are one step away
    // from it, and the expected f3 shows that the later one wins the tie.
    res = remove("x1", cloud, scanner("S", 17, 0, cloud), 0, {}, {{"CloudUsable", false}});
    EXPECT_EQ(res->edit().selectProfileID, "f3");
    EXPECT_TRUE(res->env.addEditCheck);
    // Here the device type is 16 and no cloud entry is sent, so c2 keeps its place. Every remove()
    // call builds a new recorder, so the check flag set by the run before cannot leak in.
    res = remove("x1", cloud, scanner("S", 16, 0, cloud));
    EXPECT_EQ(res->edit().selectProfileID, "c2");
    EXPECT_FALSE(res->env.addEditCheck);

    // Accepted with warning: folded, and the sync warning posted; a refused code reports an error.
    res = remove("p1", list, scanner("S", 16, 0, list), 19);
    EXPECT_EQ(res->edit().mainProfile.size(), 2);
    // Comparing the whole list also rules out any further notification.
    EXPECT_EQ(res->env.posted, QStringList({"QVprofileSyncFailed=19"}));
    res = remove("p1", list, scanner("S", 16, 0, list), 7);
    EXPECT_EQ(res->edit().mainProfile.size(), 0); // the old slice: not folded
    EXPECT_FALSE(res->env.autoSel);
    // The first operand makes sure a window state exists before the second reads its error.
    EXPECT_TRUE(QVProfileCommon::getCurrentWndState(res->tree) &&
                QVProfileCommon::getCurrentWndState(res->tree)->error);
}
