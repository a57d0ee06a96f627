// The window slices the common reducer builds, and the profile chosen after a deletion.
#include "qv/profiles/store/WindowStates.h"
#include "qv/profiles/store/ProfileCommonReducer.h"

#include "QVReduxKit/Action.h"

#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::redux::BaseAction;
using qv::redux::StateDict;

namespace {

// Here the destination and the user matter. The user is "me" by default, so a profile belongs to
// the current user unless a test says otherwise.
QVProfile profile(const QString& id, qint64 destination, const QString& user = "me") {
    QVProfile p;
    p.ProfileID = id;
    p.Destination = destination;
    p.UserID = user;
    return p;
}

} // namespace

// The index is the place the deleted profile had. The search goes forward from there, then back to
// earlier entries, and settles for the one at the index if none qualifies.
TEST(WindowStates, ProfileSelectedAfterADeletion) {
    // "c" marks the current user's service / cloud profiles, which are passed over.
    const auto mine = [](const QVProfile& p) { return p.UserID == "me"; };
    // f0 with destination 0 qualifies. s1 and c2, with 2 and 3, are the user's own and are passed
    // over. o3 also has 3 but belongs to another user, so it qualifies.
    const QList<QVProfile> list{profile("f0", 0), profile("s1", 2), profile("c2", 3),
                                profile("o3", 3, "other")};
    // From index 1 the search passes s1 and c2 and takes o3. An index equal to the length, 4, is
    // still valid, since the last entry may have been deleted, and goes back to o3; 5 and -1 give
    // nothing.
    struct Row {
        const char* what;
        QList<QVProfile> list;
        qsizetype index;
        std::optional<QString> chosen;
    } rows[] = {
        {"the one now at the position qualifies", list, 0, "f0"},
        {"forward to the next qualifying one", list, 1, "o3"},
        {"at the end: back to the nearest earlier one", list, 4, "o3"},
        {"only earlier ones qualify", {profile("f0", 4), profile("s1", 2), profile("c2", 3)}, 1, "f0"},
        {"none qualifies: the one at the position", {profile("s1", 2), profile("c2", 3)}, 1, "c2"},
        {"none qualifies at the length: nothing", {profile("s1", 2)}, 1, std::nullopt},
        {"an empty list", {}, 0, std::nullopt},
        {"past the length", list, 5, std::nullopt},
        {"negative", list, -1, std::nullopt},
    };
    for (const Row& r : rows) {
        const auto got = selectProfileForDeleted(r.list, r.index, mine);
        // Turned into an optional id so that "nothing chosen" and a wrong choice are caught by the
        // same comparison.
        EXPECT_EQ(got ? std::optional<QString>(got->ProfileID) : std::nullopt, r.chosen) << r.what;
    }
}

// The slice is built from the common slice alone: the selected scanner and the full list. Its
// selected profiles are those the scanner lists.
TEST(WindowStates, OpeningTheAddWindowBuildsItsSlice) {
    QVDevice device;
    device.DeviceSerialNo = "S1";
    device.DeviceType = 17;
    // The entries are made first and given ids afterwards. They run p2, gone, p1, so both the
    // order and the dropped id can be checked.
    device.Profiles = {QVProfileSimple{}, QVProfileSimple{}, QVProfileSimple{}};
    device.Profiles[0].ID = "p2";
    device.Profiles[1].ID = "gone";
    device.Profiles[2].ID = "p1";
    const QList<QVProfile> all{profile("p1", 0), profile("p2", 0), profile("p3", 0)};
    WndActionParam open;
    open.openID = QVProfileWndID::AddProfile;
    open.activeID = QVProfileWndID::Scan;
    open.action = QVProfileWndAction::open;
    const BaseAction action(ProfileActionType::WndAction, "ProfileCommon", QVariant::fromValue(open));
    ProfileCommonReducer reducer;

    const StateDict tree{{"ProfileCommon", QVariantMap{{"SelectDevice", QVariant::fromValue(device)},
                                                       {"Profiles", QVariant::fromValue(all)}}}};
    const StateDict out = *reducer.handleAction(tree, action).state;
    // The type is checked first, because reading a missing or different slice gives a default
    // state and the later failures would hide the cause.
    ASSERT_EQ(out.value("AddProfile").userType(), qMetaTypeId<AddProfileState>());
    const auto s = out.value("AddProfile").value<AddProfileState>();
    EXPECT_EQ(s.qvDevice.DeviceSerialNo, "S1");
    EXPECT_EQ(s.qvAllProfiles.size(), 3);
    // Of the three listed ids gone has no profile, which leaves p2 and p1 in the scanner's order,
    // while the full list keeps its three.
    ASSERT_EQ(s.qvSelectProfiles.size(), 2);
    EXPECT_EQ(s.qvSelectProfiles[0].ProfileID, "p2");
    EXPECT_EQ(s.qvSelectProfiles[1].ProfileID, "p1");
    EXPECT_EQ(s.selectTemplate.TemplateID, 0);
    EXPECT_FALSE(s.bProfileChanged);
    EXPECT_EQ(s.uiError.errCode, 0);
    ASSERT_TRUE(s.qvDisplayObject && s.qvDisplayObjectCopy);
    // Two separate objects, so editing one does not turn the other into the edited version.
    EXPECT_NE(s.qvDisplayObject.data(), s.qvDisplayObjectCopy.data());
    EXPECT_EQ(s.nAutoDocType, initialDocType(*s.qvDisplayObject));
    // 0 is the automatic type, which the window does not show as such, so the slice must hold a
    // resolved type.
    EXPECT_NE(s.nAutoDocType, 0);
    EXPECT_EQ(QVProfileCommon::getCurrentWindowID(out).first, QVProfileWndID::AddProfile);

    // Without a selected scanner nothing but the window status changes.
    const StateDict bare{{"ProfileCommon", QVariantMap{{"Profiles", QVariant::fromValue(all)}}}};
    EXPECT_FALSE(reducer.handleAction(bare, action).state->contains("AddProfile"));

    QVDisplayObject autoDoc;
    autoDoc.DocType = ControlPtr::create();
    autoDoc.DocType->value = 0;
    // Only 0 is mapped, to 1; a set type such as 3 passes through unchanged.
    EXPECT_EQ(initialDocType(autoDoc), 1);
    autoDoc.DocType->value = 3;
    EXPECT_EQ(initialDocType(autoDoc), 3);
}

namespace {

// The mode decides who may be chosen: the tests use 1, where any listed profile may be, and 2, the
// single mode.
QVDevice scanner(qint64 mode, const QString& current, const QStringList& ids) {
    QVDevice d;
    d.DeviceSerialNo = "S1";
    d.DeviceType = 17;
    d.DeviceMode = mode;
    d.CurrentProfileID = current;
    for (const QString& id : ids) {
        QVProfileSimple e;
        e.ID = id;
        d.Profiles << e;
    }
    return d;
}

// The user in the common settings decides which profiles count as the user's own.
QVComSetting owner(const QString& user) {
    QVComSetting c;
    c.UserID = user;
    return c;
}

// A tree with the common slice (scanner, profiles, common settings) and the scan window's list.
StateDict treeWith(const QVDevice& device, const QList<QVProfile>& all, const QList<QVProfile>& scanList,
                   const QString& user = "me") {
    // The scan list is passed apart from the full list, so a test can show which of the two a
    // window draws on.
    ScanViewState scan;
    scan.profiles = scanList;
    return StateDict{{"ProfileCommon", QVariantMap{{"SelectDevice", QVariant::fromValue(device)},
                                                   {"Profiles", QVariant::fromValue(all)},
                                                   {"Common", QVariant::fromValue(owner(user))}}},
                     {"ScanView", QVariant::fromValue(scan)}};
}

// Builds the plain action that windows send to open, close or save; W::none fills an id that has
// no part in the step.
BaseAction wndAction(QVProfileWndAction what, QVProfileWndID openID, QVProfileWndID closeID,
                     QVProfileWndID activeID) {
    WndActionParam p;
    p.action = what;
    p.openID = openID;
    p.closeID = closeID;
    p.activeID = activeID;
    return BaseAction(ProfileActionType::WndAction, "ProfileCommon", QVariant::fromValue(p));
}

QStringList ids(const QList<QVProfile>& list) {
    QStringList out;
    for (const QVProfile& p : list)
        out << p.ProfileID;
    return out;
}

using W = QVProfileWndID;
using A = QVProfileWndAction;

} // namespace

TEST(WindowStates, OpeningTheEditWindowChoosesItsFirstProfile) {
    ProfileCommonReducer reducer;
    const auto open = wndAction(A::open, W::EditProfile, W::none, W::Scan);
    // o1 comes first but belongs to another user. A choice that heeds ownership gives m2, one that
    // does not gives o1.
    const QList<QVProfile> all{profile("o1", 0, "other"), profile("m2", 0), profile("m3", 0)};

    // The scanner's current profile is not listed: the first listed one is chosen and written into the
    // edit state's scanner, while the common slice's scanner stays as it was.
    StateDict out = *reducer.handleAction(treeWith(scanner(1, "gone", {}), all, all), open).state;
    ASSERT_EQ(out.value("EditProfile").userType(), qMetaTypeId<EditProfileState>());
    auto e = out.value("EditProfile").value<EditProfileState>();
    EXPECT_EQ(e.selectProfileID, "o1");
    EXPECT_EQ(e.qvDevice.CurrentProfileID, "o1");
    EXPECT_EQ(ids(e.mainProfile), QStringList({"o1", "m2", "m3"}));
    EXPECT_EQ(deviceFrom(out.value("ProfileCommon").toMap().value("SelectDevice"))->CurrentProfileID, "gone");
    ASSERT_TRUE(e.qvDisplayObject && e.qvDisplayObjectCopy);
    EXPECT_NE(e.qvDisplayObject.data(), e.qvDisplayObjectCopy.data());
    // o1 is another user's, so the flag is false; the single mode case below chooses m2, the
    // user's own, and expects true.
    EXPECT_FALSE(e.bCreateByUser);
    EXPECT_EQ(QVProfileCommon::getCurrentWindowID(out).first, W::EditProfile);

    // Single mode: only the user's profiles are candidates; the main list is the whole scan list, the
    // user's first.
    out = *reducer.handleAction(treeWith(scanner(2, "o1", {}), all, all), open).state;
    e = out.value("EditProfile").value<EditProfileState>();
    // The scanner's current profile o1 is in the list, yet it is no candidate because of its user,
    // so the first of the user's own is taken.
    EXPECT_EQ(e.selectProfileID, "m2");
    EXPECT_TRUE(e.bCreateByUser);
    // The user's profiles move to the front and keep their order among themselves, and o1 follows.
    EXPECT_EQ(ids(e.mainProfile), QStringList({"m2", "m3", "o1"}));

    // No candidates: an edit state with empty display objects and the scanner's own selection.
    out = *reducer.handleAction(treeWith(scanner(1, "x", {}), all, {}), open).state;
    e = out.value("EditProfile").value<EditProfileState>();
    EXPECT_EQ(e.selectProfileID, "x");
    EXPECT_EQ(e.nAutoDocType, 1);

    // Without the scan window's slice nothing is built.
    StateDict noScan = treeWith(scanner(1, "m2", {}), all, all);
    // The edit window takes its candidates from this slice, so without it there is nothing to
    // build from.
    noScan.remove("ScanView");
    EXPECT_FALSE(reducer.handleAction(noScan, open).state->contains("EditProfile"));
}

// Closing the delete window with the edit window active rebuilds the edit slice, because the
// profile selected before may be gone or belong to someone else.
TEST(WindowStates, BackFromTheDeleteWindowKeepsOrChoosesTheSelection) {
    ProfileCommonReducer reducer;
    const auto back = wndAction(A::close, W::EditProfile, W::DeleteProfileWnd, W::EditProfile);
    const QList<QVProfile> all{profile("o1", 0, "other"), profile("m2", 0), profile("m3", 0)};
    struct Row {
        const char* what;
        QString before;
        QString user;
        QString after;
    } rows[] = {
        {"the earlier selection is still the user's", "m3", "me", "m3"},
        {"another user's selection: the settings user's first profile", "o1", "me", "m2"},
        {"a deleted selection, no profile of the settings user", "gone", "nobody", ""},
    };
    for (const Row& r : rows) {
        // The scanner lists all three profiles but has no current one, so the selection depends on
        // the earlier one and the settings user.
        StateDict tree = treeWith(scanner(1, "", {"o1", "m2", "m3"}), all, all, r.user);
        EditProfileState old;
        old.selectProfileID = r.before;
        // Set beforehand so that the check below shows the flag being reset.
        old.bProfileChanged = true;
        tree.insert("EditProfile", QVariant::fromValue(old));
        const auto e = reducer.handleAction(tree, back).state->value("EditProfile").value<EditProfileState>();
        // m3 exists and is the user's, so it is kept. o1 exists but is not, so the first of the
        // user's profiles, m2, takes its place. In the last row neither step finds one.
        EXPECT_EQ(e.selectProfileID, r.after) << r.what;
        EXPECT_FALSE(e.bProfileChanged) << r.what;
        // Ownership limits the selection, not the list: three profiles stay even for a user who
        // owns none.
        EXPECT_EQ(e.mainProfile.size(), 3) << r.what;
        EXPECT_EQ(e.qvDevice.DeviceSerialNo, "S1") << r.what;
    }
}

// One opened detail window is closed, confirmed and confirmed again, to show which display object
// the edit window ends up with each time.
TEST(WindowStates, DetailWindowSeedCloseAndOK) {
    ProfileCommonReducer reducer;
    const QList<QVProfile> all{profile("m2", 0)};
    StateDict tree = treeWith(scanner(1, "m2", {"m2"}), all, all);
    EditProfileState edit;
    edit.selectProfileID = "nobody";
    edit.qvAllProfiles = all;
    edit.qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    edit.qvDisplayObject->DocType = ControlPtr::create();
    edit.qvDisplayObject->DocType->value = 0;
    // The object's type is 0 but the edit window already shows 3. The detail window has to start
    // from 3, so the two values differ on purpose.
    edit.nAutoDocType = 3;
    edit.qvDevice = scanner(1, "m2", {});
    tree.insert("EditProfile", QVariant::fromValue(edit));

    tree = *reducer.handleAction(tree, wndAction(A::open, W::Detail, W::none, W::EditProfile)).state;
    ASSERT_EQ(tree.value("DetailWindow").userType(), qMetaTypeId<DetailProfileState>());
    const auto d = tree.value("DetailWindow").value<DetailProfileState>();
    EXPECT_EQ(d.profileInfo.ProfileID, QVProfile().ProfileID); // no profile of that id: a default one
    // The detail window works on the edit window's own object and keeps a separate copy from the
    // moment it opened, which is what closing goes back to.
    EXPECT_EQ(d.displayObject.data(), edit.qvDisplayObject.data());
    ASSERT_TRUE(d.displayObjectCopy);
    EXPECT_NE(d.displayObjectCopy.data(), edit.qvDisplayObject.data());
    // The window that opened the detail is remembered in its slice.
    EXPECT_EQ(d.profileWndID, W::EditProfile);
    EXPECT_EQ(d.docType, 3);
    EXPECT_EQ(d.deviceType, 17);
    EXPECT_EQ(d.msgMode.first, "IDS_MSG_YES");

    // The detail window edits the shared object; closing restores the copy and keeps the flag.
    d.displayObject->DocType->value = 1;
    const auto editAfter = [](const StateDict& t) {
        return t.value("EditProfile").value<EditProfileState>();
    };
    StateDict closed =
        *reducer.handleAction(tree, wndAction(A::close, W::none, W::Detail, W::EditProfile)).state;
    EXPECT_EQ(editAfter(closed).qvDisplayObject.data(), d.displayObjectCopy.data());
    // The shared object now has type 1, but the copy still has 0, so its type control must be its
    // own and not shared.
    EXPECT_EQ(editAfter(closed).qvDisplayObject->DocType->value, 0);
    EXPECT_FALSE(editAfter(closed).bProfileChanged);

    // OK takes the detail's object; Document (1) becomes the automatic type, Receipt (3) would not.
    StateDict ok = *reducer.handleAction(tree, wndAction(A::save, W::none, W::Detail, W::EditProfile)).state;
    EXPECT_EQ(editAfter(ok).qvDisplayObject.data(), d.displayObject.data());
    EXPECT_TRUE(editAfter(ok).bProfileChanged);
    // The edit slice held 3 before; the type 1 set in the detail window replaces it.
    EXPECT_EQ(editAfter(ok).nAutoDocType, 1);
    // Written through the shared pointer, so the object inside the tree changes at once, without
    // an action. Saving again must still leave the automatic type at 1.
    d.displayObject->DocType->value = 3;
    StateDict kept = *reducer.handleAction(ok, wndAction(A::save, W::none, W::Detail, W::EditProfile)).state;
    EXPECT_EQ(editAfter(kept).nAutoDocType, 1);

    // A close or save for the scan window touches no window slice.
    for (A what : {A::close, A::save}) {
        const StateDict other =
            *reducer.handleAction(tree, wndAction(what, W::none, W::Detail, W::Scan)).state;
        // With the scan window active the edit slice keeps its first object, not the detail's
        // copy, and its changed flag stays false.
        EXPECT_EQ(editAfter(other).qvDisplayObject.data(), edit.qvDisplayObject.data());
        EXPECT_FALSE(editAfter(other).bProfileChanged);
    }
}

// A pending request raises a window's wait flag and its end lowers it, whether it succeeded or
// failed. A path that missed this would leave the window waiting.
TEST(WindowStates, WaitFlagsFollowTheRequests) {
    ProfileCommonReducer reducer;
    const QList<QVProfile> all{profile("m2", 0)};
    StateDict tree = treeWith(scanner(1, "m2", {"m2"}), all, all);
    tree.insert("EditProfile", QVariant::fromValue(EditProfileState{}));
    // The payload is empty by default, so the fulfilled steps show that the flag is cleared even
    // when there is no data to fold.
    const auto status = [](const char* type, qv::redux::ActionStatus s, const QVariant& payload = {}) {
        return qv::redux::StatusChangedAction(type, "ProfileCommon", payload, QVariant(), false, s);
    };
    const auto editWait = [](const StateDict& t) {
        return t.value("EditProfile").value<EditProfileState>().bWaitControlShow;
    };
    const auto scanWait = [](const StateDict& t) {
        return t.value("ScanView").value<ScanViewState>().bWaitControllerShow;
    };
    using S = qv::redux::ActionStatus;
    for (const char* type :
         {ProfileActionType::ApplyEdit, ProfileActionType::DeleteProfile, ProfileActionType::CopyProfile}) {
        // Both ends below start from this pending tree and not from each other, so each has to
        // clear the flag by itself.
        StateDict t = *reducer.handleAction(tree, status(type, S::Pending)).state;
        EXPECT_TRUE(editWait(t)) << type;
        EXPECT_FALSE(editWait(*reducer.handleAction(t, status(type, S::Fulfilled)).state)) << type;
        EXPECT_FALSE(editWait(*reducer.handleAction(t, status(type, S::Rejected, qint64(5))).state)) << type;
    }
    // The payload of the pending cloud update names the window that waits, so only the scan
    // window's flag goes up.
    StateDict t = *reducer
                       .handleAction(tree, status(ProfileActionType::UpdateCloudProfile, S::Pending,
                                                  QVariant::fromValue(W::Scan)))
                       .state;
    EXPECT_TRUE(scanWait(t));
    EXPECT_FALSE(editWait(t));
    // The flag raised by the update is lowered by the end of the merge, a different action type,
    // and with no window named in its payload.
    t = *reducer.handleAction(t, status(ProfileActionType::MergeCloudProfile, S::Fulfilled)).state;
    EXPECT_FALSE(scanWait(t));
}
