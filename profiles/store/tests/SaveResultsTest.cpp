// The daemon's answers to an edit, a copy, a cloud save and an import folded into the windows'
// slices, and the scan window's scanner choice, a scan's profile, new profile lists and converted data.
#include "qv/profiles/store/ProfileCommonReducer.h"
#include "qv/profiles/store/ProfileStoreClient.h"
#include "qv/profiles/store/WindowStates.h"

#include "qv/profiles/ManagementCodes.h"

#include "QVReduxKit/Action.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::profiles;
using qv::redux::ActionStatus;
using qv::redux::StateDict;
using qv::redux::StatusChangedAction;

namespace {

// Sets only the id and the document type. The type is 1 unless a test passes another, as the scan
// test does with 4 to make a changed profile stand out.
QVProfile profile(const QString& id, qint64 docType = 1) {
    QVProfile p;
    p.ProfileID = id;
    p.DocType = docType;
    return p;
}

// The listed ids become the scanner's entries in the order given. That order matters, because the
// window lists are expected to follow it and not the order of the full profile list. An id needs
// no matching profile.
QVDevice scanner(const QString& serial, const QStringList& listed, const QString& current = {}) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceType = 16;
    d.CurrentProfileID = current;
    for (const QString& id : listed) {
        QVProfileSimple e;
        e.ID = id;
        d.Profiles << e;
    }
    return d;
}

using DisplayPtr = QSharedPointer<QVDisplayObject>;

// Each call makes a new object, so a test can compare pointers to see whose object a slice holds.
// The default folder is an unset optional, which is not the same as a folder with some text.
DisplayPtr display(const QString& id, qint64 destination = 0, qint64 docType = 0,
                   std::optional<QString> folder = std::nullopt) {
    auto d = QSharedPointer<QVDisplayObject>::create();
    // The controls are written without being created first, so this relies on a new
    // QVDisplayObject already holding them.
    d->ProfileID->strValue = id;
    d->Destination->value = destination;
    d->DocType->value = docType;
    d->AppSettingsFolder->strValue = folder;
    return d;
}

// Takes the place of the real side effects and keeps them as short strings, so a test can compare
// what was posted or copied with plain text.
struct Recorder : ProfileReducerEnvironment {
    void postNotification(const QString& name, const QVariantMap& info) override {
        // The code is appended only if the info carries one. "QVprofileSyncFailed=0" therefore
        // means a notification that holds code 0, while a bare name means one that holds no code.
        posted << (info.contains("Error Code") ? name + "=" + info.value("Error Code").toString() : name);
    }
    // Written as source, then target: copying folder 00001 to 00002 is kept as "00001>00002".
    void copyAppSettingsFolder(const QString& from, const QString& to) override { copies << from + ">" + to; }
    QStringList posted, copies;
};

// The saved common data: scanner S1 lists p3 then p1 (and an id without a profile); the all list is
// p1, p2, p3.
QVariantMap savedData(bool withScanner = true) {
    // Marker is no profile data. Tests read it back to see whether this map has taken the place of
    // the common slice.
    QVariantMap data{
        {"Profiles", QVariant::fromValue(QList<QVProfile>{profile("p1"), profile("p2"), profile("p3")})},
        {"Devices", QVariant::fromValue(QList<QVDevice>{scanner("S1", {"p3", "gone", "p1"}, "p3")})},
        {"Marker", "saved"}};
    if (withScanner)
        data.insert("SelectDevice", QVariant::fromValue(scanner("S1", {"p3", "gone", "p1"}, "p3")));
    // Without the flag only the selection is missing; the full profile list and the device list
    // with S1 are still there.
    return data;
}

// Reduces a list to its ids in order, so one comparison checks both which profiles are in it and
// how they are sorted.
QStringList ids(const QList<QVProfile>& list) {
    QStringList out;
    for (const QVProfile& p : list)
        out << p.ProfileID;
    return out;
}

// The outcome of one reduction: the new tree plus what its effects did. The accessors return
// copies, and a slice that is missing or of another type reads as a default-built state, so a
// default value alone does not prove that the slice exists.
struct Reduced {
    StateDict tree;
    // Each result has its own recorder, so nothing posted by an earlier reduction shows up in a
    // later check. The shared pointer keeps it readable after the reducer is gone.
    std::shared_ptr<Recorder> env = std::make_shared<Recorder>();
    EditProfileState edit() const { return tree.value("EditProfile").value<EditProfileState>(); }
    ScanViewState scan() const { return tree.value("ScanView").value<ScanViewState>(); }
    DetailProfileState detail() const { return tree.value("DetailWindow").value<DetailProfileState>(); }
    QVariantMap common() const { return tree.value("ProfileCommon").toMap(); }
    // Neither the start tree nor the saved data has a WindowStatus entry, so finding one means
    // that the reduction put it there.
    bool reported() const { return common().contains("WindowStatus"); }
};

// Both edit flags start as true and the main list holds "old". A fold shows by cleared flags and a
// replaced list, an untouched slice by keeping them. S1 is the scanner in the common slice and in
// the scan window, so results for S1 match the selection.
StateDict startTree() {
    EditProfileState edit;
    edit.bProfileChanged = true;
    edit.bProfileMoved = true;
    edit.mainProfile = {profile("old")};
    ScanViewState scan;
    scan.selectDeviceID = "S1";
    return {{"ProfileCommon", QVariantMap{{"SelectDevice", QVariant::fromValue(scanner("S1", {"old"}))}}},
            {"EditProfile", QVariant::fromValue(edit)},
            {"ScanView", QVariant::fromValue(scan)},
            {"DetailWindow", QVariant::fromValue(DetailProfileState::fresh())}};
}

// Sends one status action through a fresh reducer. The default is a fulfilled request on the start
// tree; tests pass another status or tree where the outcome depends on it.
Reduced reduce(const char* type, const QVariant& payload, ActionStatus status = ActionStatus::Fulfilled,
               StateDict tree = startTree()) {
    Reduced r;
    ProfileCommonReducer reducer(r.env);
    const StatusChangedAction action(type, "ProfileCommon", payload, QVariant(), false, status);
    ProfileReduction red = reducer.handleAction(tree, action);
    // handleAction returns the side effects beside the new state. They are run here so that the
    // recorder sees the notifications and folder copies.
    for (const ProfileEffect& e : red.effects)
        e.run();
    r.tree = *red.state;
    return r;
}

} // namespace

// The codes fall into three groups: 0, 16, 41 and 4137 fold the saved data; 4112, 4099 and 4134
// only post a notification; 7 and 4135 post nothing and set the window status instead.
TEST(SaveResults, ApplyEditFoldsTheSaveByItsCode) {
    struct Case {
        qint64 code;
        // The destination of the shown object changes two outcomes. With code 0, destination 4
        // posts "QVprofileSyncFailed=0" where 0 posts nothing. With code 16, destination 4 leaves
        // bChangeAndSaveProfile false where 0 sets it.
        qint64 destination;
        // changeAndSave is compared for folded rows only; in the others its value is not looked
        // at.
        bool folded, reported, changeAndSave;
        const char* posted;
    } cases[] = {
        {0, 0, true, false, true, ""},
        {0, 4, true, false, true, "QVprofileSyncFailed=0"},
        {16, 4, true, false, false, "QVprofileSyncFailed=16"},
        {16, 0, true, false, true, "QVprofileSyncFailed=16"},
        {41, 0, true, false, true, "QVprofileSyncFailed=41"},
        {4137, 0, true, false, true, "QVprofileSyncFailed=4137"},
        {4112, 0, false, false, false, "QVprofileSyncFailed=4112"},
        {4099, 0, false, false, false, "QVprofileSyncFailed=4099"},
        {4134, 0, false, false, false, "QVprofileSyncFailed=4134"},
        {7, 0, false, true, false, ""},
        {4135, 0, false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new object for each row, so the pointer checks below cannot be met by an object from
        // an earlier row.
        const DisplayPtr shown = display("p1", c.destination);
        const Reduced r = reduce(ProfileActionType::ApplyEdit,
                                 QVariantList{c.code, savedData(), QVariant::fromValue(shown)});
        // Joining the list also catches a second notification, since the text would then contain a
        // comma.
        EXPECT_EQ(r.env->posted.join(","), c.posted);
        EXPECT_EQ(r.common().value("Marker").toString() == "saved", c.folded);
        EXPECT_EQ(r.reported(), c.reported);
        const EditProfileState e = r.edit();
        // Checked for each row, folded or not: whatever the answer, the edit window must not be
        // left waiting.
        EXPECT_FALSE(e.bWaitControlShow);
        if (c.folded) {
            // The scanner lists p3, gone, p1. p3 and p1 are found in the full list, gone is not,
            // and p2 is left out because the scanner does not list it.
            EXPECT_EQ(ids(e.mainProfile), QStringList({"p3", "p1"}))
                << "the scanner's order, unknown ids left out";
            EXPECT_EQ(ids(e.qvAllProfiles), QStringList({"p1", "p2", "p3"}));
            // The slice takes the payload's own object and keeps a second, equal one beside it. If
            // both were the same pointer, an edit to the shown object would change its saved
            // counterpart too.
            EXPECT_EQ(e.qvDisplayObject, shown);
            ASSERT_TRUE(e.qvDisplayObjectCopy);
            EXPECT_NE(e.qvDisplayObjectCopy, shown);
            EXPECT_TRUE(e.qvDisplayObjectCopy->isEqual(shown.data()));
            EXPECT_FALSE(e.bProfileChanged);
            EXPECT_FALSE(e.bProfileMoved);
            EXPECT_EQ(e.bChangeAndSaveProfile, c.changeAndSave);
        } else {
            // After a refusal the old list stays and the profile still counts as changed, so the
            // user's unsaved edit is not forgotten.
            EXPECT_EQ(ids(e.mainProfile), QStringList({"old"}));
            EXPECT_TRUE(e.bProfileChanged);
        }
    }
    // Common data without the selected scanner gives empty lists; a payload of another shape nothing.
    const Reduced empty = reduce(ProfileActionType::ApplyEdit,
                                 QVariantList{0, savedData(false), QVariant::fromValue(display("p1"))});
    // The full list comes out empty as well, even though the data still carries p1, p2 and p3:
    // without a selected scanner neither list is filled.
    EXPECT_TRUE(empty.edit().mainProfile.isEmpty());
    EXPECT_TRUE(empty.edit().qvAllProfiles.isEmpty());
    // The display object is missing, so the payload has two elements instead of three and the edit
    // slice is left as it was.
    const Reduced odd = reduce(ProfileActionType::ApplyEdit, QVariantList{0, savedData()});
    EXPECT_EQ(ids(odd.edit().mainProfile), QStringList({"old"}));
}

// Follows a copy through the result codes: 19 folds and also posts, 0 folds silently, and 40 is
// refused.
TEST(SaveResults, ACopyBecomesTheEditWindowsProfileAndTakesTheSettingsFiles) {
    // The source has folder 00001 and the copy 00002, so the recorded string shows the direction.
    // The copy's type is 0, which the window has to show as 1.
    const DisplayPtr source = display("p1", 0, 3, QString("00001"));
    const DisplayPtr copy = display("p4", 0, 0, QString("00002"));
    // The pair holds the copy first and its source second, the reverse of the direction in which
    // the settings files travel.
    const auto payload = [&](qint64 code, const DisplayPtr& c) {
        return QVariantList{code, savedData(),
                            QVariantList{QVariant::fromValue(c), QVariant::fromValue(source)}};
    };
    Reduced r = reduce(ProfileActionType::CopyProfile, payload(19, copy));
    EditProfileState e = r.edit();
    // The saved lists hold no p4, so this id can only come from the copy's display object.
    EXPECT_EQ(e.selectProfileID, "p4");
    EXPECT_EQ(e.qvDisplayObject, copy);
    EXPECT_EQ(e.nAutoDocType, 1) << "Auto shows as Document";
    EXPECT_TRUE(e.bCreateByUser);
    // The start tree has this flag set, so false shows that the fold cleared it.
    EXPECT_FALSE(e.bProfileChanged);
    EXPECT_EQ(ids(e.mainProfile), QStringList({"p3", "p1"}));
    EXPECT_EQ(r.env->posted, QStringList{"QVprofileSyncFailed=19"});
    EXPECT_EQ(r.env->copies, QStringList{"00001>00002"});

    // A copy without an id changes the common slice only; a refused one only reports.
    DisplayPtr noID = display("", 0, 0, QString("00002"));
    // display() puts some id into the control, so it is taken out here to leave the optional
    // without a value.
    noID->ProfileID->strValue.reset();
    r = reduce(ProfileActionType::CopyProfile, payload(0, noID));
    EXPECT_EQ(r.common().value("Marker").toString(), "saved");
    EXPECT_EQ(r.edit().selectProfileID, "");
    EXPECT_TRUE(r.env->posted.isEmpty());
    r = reduce(ProfileActionType::CopyProfile, payload(40, copy));
    EXPECT_TRUE(r.reported());
    EXPECT_TRUE(r.env->copies.isEmpty());
    // The start tree has no Marker, so this shows that the refused copy left the common slice's
    // data alone.
    EXPECT_NE(r.common().value("Marker").toString(), "saved");
}

// Works on real files in a temporary directory. A folder name has to be exactly five digits, for
// the source as well as the target, before anything is copied.
TEST(SaveResults, TheSettingsFilesAreCopiedOnlyBetweenFiveDigitFolders) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The file lies one level down, so the copy has to go into subfolders to bring it across.
    QDir(root.path()).mkpath("00001/sub");
    QFile f(root.filePath("00001/sub/settings.plist"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    // Closed before the copy so that the byte is on disk and not still in QFile's buffer.
    f.close();
    // The target folder exists beforehand, so the copy must be able to fill a folder that is
    // already there.
    QDir(root.path()).mkpath("00002");
    EXPECT_TRUE(copyAppSettingsFiles(root.path(), "00001", "00002"));
    EXPECT_TRUE(QFile::exists(root.filePath("00002/sub/settings.plist")));
    // Among these are a path with a parent step, four digits, six digits and letters. Each is
    // tried as the target and as the source, since both ends are checked.
    for (const char* bad : {"../x", "0001", "000012", "abcde", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(copyAppSettingsFiles(root.path(), "00001", bad));
        EXPECT_FALSE(copyAppSettingsFiles(root.path(), bad, "00002"));
    }
    // 00009 has the right form but no such folder was made: a valid name alone is not enough.
    EXPECT_FALSE(copyAppSettingsFiles(root.path(), "00009", "00002")) << "folder is not exist";
    EXPECT_FALSE(QDir(root.filePath("x")).exists());
}

// The fourth element of the payload names the window that saved, and it decides which slices take
// the result and whether a warning is posted.
TEST(SaveResults, ACloudSaveFoldsIntoTheWindowThatSaved) {
    const DisplayPtr shown = display("p1");
    const auto payload = [&](qint64 code, QVProfileWndID w) {
        return QVariantList{code, savedData(), QVariant::fromValue(shown), QVariant::fromValue(w)};
    };
    // A save from the detail window updates two slices, because the edit window behind it shows
    // the same object.
    Reduced r = reduce(ProfileActionType::SaveToQCloud, payload(16, QVProfileWndID::Detail));
    EXPECT_EQ(r.detail().displayObject, shown);
    EXPECT_EQ(r.edit().qvDisplayObject, shown);
    // ApplyEdit sets this flag for code 16 when the destination is 0, as it is here; a cloud save
    // from the detail window does not.
    EXPECT_FALSE(r.edit().bChangeAndSaveProfile);
    EXPECT_TRUE(r.env->posted.isEmpty()) << "the detail window posts no warning";
    r = reduce(ProfileActionType::SaveToQCloud, payload(16, QVProfileWndID::EditProfile));
    EXPECT_EQ(r.env->posted, QStringList{"QVprofileSyncFailed=16"});
    // The edit window's own save leaves the detail slice with the object it had.
    EXPECT_NE(r.detail().displayObject, shown);
    r = reduce(ProfileActionType::SaveToQCloud, payload(0, QVProfileWndID::Scan));
    EXPECT_NE(r.common().value("Marker").toString(), "saved") << "other windows only log";
    // Code 7 goes to the window status here too, as it does for ApplyEdit.
    r = reduce(ProfileActionType::SaveToQCloud, payload(7, QVProfileWndID::EditProfile));
    EXPECT_TRUE(r.reported());
    // A rejected request carries the error and the window id, with no code or data in front. It
    // still has to reach the window status.
    r = reduce(ProfileActionType::SaveToQCloud,
               QVariantList{QVariant::fromValue(WndActionError{WndActionError::Kind::platform, 12}),
                            QVariant::fromValue(QVProfileWndID::EditProfile)},
               ActionStatus::Rejected);
    EXPECT_TRUE(r.reported());
}

// Unlike an edit, an import posts even plain success, so code 0 gives "QVImportProfileResult=0".
// The last element of a fulfilled payload tells whether the scan window asked.
TEST(SaveResults, EveryImportPostsItsResult) {
    struct Case {
        const char* what;
        ActionStatus status;
        // Fulfilled rows carry code, common data and the scan flag; rejected ones a bare code or
        // something else. A rejection that holds no number is posted as 33.
        QVariant payload;
        const char* posted;
        bool folded;
    } cases[] = {
        {"accepted from the edit window", ActionStatus::Fulfilled, QVariantList{0, savedData(), false},
         "QVImportProfileResult=0", true},
        {"accepted with a warning", ActionStatus::Fulfilled, QVariantList{25, savedData(), false},
         "QVImportProfileResult=25", true},
        {"refused", ActionStatus::Fulfilled, QVariantList{3, savedData(), false}, "QVImportProfileResult=3",
         false},
        {"rejected with a code", ActionStatus::Rejected, qint64(3), "QVImportProfileResult=3", false},
        {"rejected with anything else", ActionStatus::Rejected, QString("broken"), "QVImportProfileResult=33",
         false},
        {"rejected without a value", ActionStatus::Rejected, QVariant(), "QVImportProfileResult=33", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reduced r = reduce(ProfileActionType::ImportProfile, c.payload, c.status);
        EXPECT_EQ(r.env->posted.join(","), c.posted);
        EXPECT_EQ(r.common().value("Marker").toString() == "saved", c.folded);
        if (c.folded) EXPECT_EQ(ids(r.edit().mainProfile), QStringList({"p3", "p1"}));
    }
    // Ties the 33 written in the rows above to the enum, so a renumbered code fails here with a
    // clear cause.
    EXPECT_EQ(qint64(QVUIErrorCode::profileImpFailed), 33);
    // With the flag true the same data goes to the scan slice, and the edit window keeps its old
    // list.
    const Reduced fromScan = reduce(ProfileActionType::ImportProfile, QVariantList{0, savedData(), true});
    EXPECT_EQ(ids(fromScan.scan().profiles), QStringList({"p3", "p1"}));
    EXPECT_EQ(ids(fromScan.edit().mainProfile), QStringList({"old"}));
}

// The payload holds the code, the common slice as it was when the request was made, and whether
// the current profile changed. Only the choice of profile may be taken from that older slice.
TEST(SaveResults, TheScannerChoiceRefreshesTheScanWindow) {
    struct Case {
        const char* what;
        QString currentID;
        qint64 docType;
        bool changed;
        // Zero stands for no refresh and also tells the loop to expect no display object.
        qint64 nDocType, hawthorn;
    } cases[] = {
        {"the current profile's type", "p3", 2, true, 2, 1},
        {"Auto shows as Document", "p3", 0, true, 1, 1},
        {"no refresh asked", "p3", 2, false, 0, 0},
        {"a current profile the list lacks", "p2", 2, true, 0, 0},
    };
    // The result's slice was read when the request was made; the store has since taken a saved
    // profile list (p3's new type, p4 added): the choice lands on the slice as it is now.
    StateDict now = startTree();
    QVariantMap common = savedData();
    // The store's slice is marked "now" and the sent one "saved", so the marker shows which of
    // them survived.
    common.insert("Marker", "now");
    now.insert("ProfileCommon", common);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // p3's type for the row is put into the store's list only; the sent list has p3 with type
        // 1. The first row expects 2, which can come from the store alone.
        QVariantMap current = common;
        current.insert("Profiles", QVariant::fromValue(QList<QVProfile>{profile("p1"), profile("p2"),
                                                                        profile("p3", c.docType)}));
        now.insert("ProfileCommon", current);
        QVariantMap sent = savedData();
        sent.insert("SelectDevice", QVariant::fromValue(scanner("S1", {"p3", "gone", "p1"}, c.currentID)));
        const Reduced r = reduce(ProfileActionType::SaveScanDevice, QVariantList{0, sent, c.changed},
                                 ActionStatus::Fulfilled, now);
        const ScanViewState s = r.scan();
        // The lists and devices are refreshed in each row, even with no refresh asked; the flag
        // governs only the types and the display object.
        EXPECT_EQ(ids(s.profiles), QStringList({"p3", "p1"}));
        EXPECT_EQ(s.devices.size(), 1);
        EXPECT_EQ(s.nDocType, c.nDocType);
        EXPECT_EQ(s.nHawthornType, c.hawthorn);
        EXPECT_EQ(bool(s.displayObject), c.nDocType != 0);
        EXPECT_EQ(r.common().value("Marker").toString(), "now");
        // Index 2 is p3. Its type must still be the store's, since taking over the sent list would
        // undo the newer save.
        EXPECT_EQ(profilesFrom(r.common().value("Profiles"))->at(2).DocType, c.docType);
        // p3 was current already; a profile the scanner does not list leaves it so.
        EXPECT_EQ(deviceFrom(r.common().value("SelectDevice"))->CurrentProfileID, "p3");
    }
    // A chosen profile the scanner lists becomes its current one in the slice and the device list.
    {
        // The loop left its last row's profile list in the tree, so the common slice is put back
        // first.
        now.insert("ProfileCommon", common);
        QVariantMap sent = savedData();
        sent.insert("SelectDevice", QVariant::fromValue(scanner("S1", {"p3", "gone", "p1"}, "p1")));
        const Reduced r = reduce(ProfileActionType::SaveScanDevice, QVariantList{0, sent, true},
                                 ActionStatus::Fulfilled, now);
        EXPECT_EQ(deviceFrom(r.common().value("SelectDevice"))->CurrentProfileID, "p1");
        EXPECT_EQ(devicesFrom(r.common().value("Devices"))->at(0).CurrentProfileID, "p1");
        // The display object is built for the new choice p1, not for p3, which was current before.
        EXPECT_EQ(r.scan().displayObject->ProfileID->strValue, "p1");
    }
    // A result for another scanner than the selected one is dropped.
    QVariantMap other = savedData();
    other.insert("SelectDevice", QVariant::fromValue(scanner("S2", {"p1"})));
    // The start tree has S1 selected, so this result for S2 must change nothing even with code 0.
    Reduced r = reduce(ProfileActionType::SaveScanDevice, QVariantList{0, other, true});
    EXPECT_NE(r.common().value("Marker").toString(), "saved");
    r = reduce(ProfileActionType::SaveScanDevice, QVariantList{9, savedData(), true});
    EXPECT_TRUE(r.reported());
}

TEST(SaveResults, AScansProfileNewProfilesAndConvertedData) {
    StateDict tree = startTree();
    QVariantMap common = savedData();
    // The start tree's common slice has no profile list, and a scan needs one in which to replace
    // its profile.
    tree.insert("ProfileCommon", common);
    QVProfile scanned = profile("p2", 4);
    Reduced r = reduce(ProfileActionType::DoScan, QVariantList{0, QVariant::fromValue(scanned)},
                       ActionStatus::Fulfilled, tree);
    // p2 is replaced where it stands: it stays at index 1 and its type goes from 1 to 4.
    EXPECT_EQ(profilesFrom(r.common().value("Profiles"))->at(1).DocType, 4);
    r = reduce(ProfileActionType::DoScan, QVariantList{0, QVariant::fromValue(profile("p9", 4))},
               ActionStatus::Fulfilled, tree);
    // p9 is not in the list and is not added; a scan's result only updates profiles already known.
    EXPECT_EQ(ids(*profilesFrom(r.common().value("Profiles"))), QStringList({"p1", "p2", "p3"}));
    r = reduce(ProfileActionType::DoScan, QVariantList{6, QVariant::fromValue(scanned)},
               ActionStatus::Fulfilled, tree);
    // The name stands without "=6": this notification carries no error code, so the failure itself
    // goes to the window status.
    EXPECT_EQ(r.env->posted, QStringList{"QVprofileScanFailed"});
    EXPECT_TRUE(r.reported());

    const QList<QVProfile> all{profile("n1"), profile("n2")};
    // Listed as n2, n1 while the full list runs n1, n2, so a window list in the scanner's order
    // can be told from a plain copy.
    const QVDevice selected = scanner("S1", {"n2", "n1"});
    // The number names the window: 0 fills the scan slice, 3 the edit slice and 4 neither, while
    // the common lists are replaced in all three cases.
    for (const auto& [window, scan, edit] :
         std::vector<std::tuple<qint64, bool, bool>>{{0, true, false}, {3, false, true}, {4, false, false}}) {
        SCOPED_TRACE(window);
        r = reduce(ProfileActionType::UpdateNewProfile,
                   QVariantList{QVariant::fromValue(all), QVariant::fromValue(selected),
                                QVariant::fromValue(QList<QVDevice>{selected}), window});
        EXPECT_EQ(ids(*profilesFrom(r.common().value("Profiles"))), QStringList({"n1", "n2"}));
        // Comparing the match with the expected bool checks both sides: the right slice took the
        // list and the other one did not.
        EXPECT_EQ(ids(r.scan().profiles) == QStringList({"n2", "n1"}), scan);
        EXPECT_EQ(ids(r.edit().mainProfile) == QStringList({"n2", "n1"}), edit);
    }

    QVComSetting settings;
    settings.UserID = "converted";
    // Converts data for one scanner against the start tree, where S1 is selected. The payload
    // order is devices, profiles, settings.
    const auto convert = [&](const QString& serial) {
        const StatusChangedAction action(
            ProfileActionType::SyncForConvert, "ProfileCommon",
            QVariantList{QVariant::fromValue(QList<QVDevice>{scanner(serial, {"n1"})}),
                         QVariant::fromValue(all), QVariant::fromValue(settings)},
            QVariant(), false, ActionStatus::Fulfilled);
        Reduced out;
        // The reducer is a temporary and is gone before the effects run, so they must not refer
        // back to it.
        ProfileReduction red = ProfileCommonReducer(out.env).handleAction(startTree(), action);
        for (const ProfileEffect& e : red.effects)
            e.run();
        out.tree = *red.state;
        return out;
    };
    r = convert("S1");
    EXPECT_EQ(r.env->posted, QStringList{"QVManagerConvert"});
    EXPECT_EQ(comSettingFrom(r.common().value("Common"))->UserID, "converted");
    // n2 is in the converted profiles too, but the scanner lists only n1.
    EXPECT_EQ(ids(r.edit().mainProfile), QStringList({"n1"}));
    r = convert("S9");
    EXPECT_TRUE(r.env->posted.isEmpty()) << "no converted scanner is the selected one";
    EXPECT_FALSE(r.common().contains("Common"));
}

// Goes from the controller's dictionaries through the store client to the reducer, so it fails if
// the keys written on one side and read on the other drift apart.
TEST(SaveResults, TheEntryControllersNewProfilesAndConversionAreFolded) {
    // The entry controller's records, as it builds them from the daemon's messages.
    const QVDevice s1 = scanner("S1", {"n2", "n1"});
    // The selection holds only a serial number. The list n2, n1 expected below has to come from
    // the entry for S1 in Devices, so the client must look up the full scanner there.
    QVSelectDevice select;
    select.DeviceSerialNo = "S1";
    ProfileStoreAction update{QString::fromLatin1(ProfileActionType::UpdateNewProfile)};
    update.payload = {{"Devices", QVariantList{s1.toDict()}},
                      {"SelectDevice", select.toDict()},
                      {"WindowID", qint64(3)},
                      {"Profiles", QVariantList{profile("n1").toDict(), profile("n2").toDict()}}};
    const auto action = ProfileStoreClient::toStoreAction(update);
    // New profiles travel as a promise, whose value comes only through a callback. The conversion
    // further down is a plain action with its payload ready.
    const auto* promise = dynamic_cast<const qv::redux::PromiseAction*>(action.get());
    ASSERT_TRUE(promise);
    QVariant resolved;
    // Only the second callback keeps its value, and that is read right after the call, so the
    // promise must resolve before the call returns.
    promise->promise()([](const QVariant&) {}, [&](const QVariant& v) { resolved = v; },
                       [](const QVariant&) {});
    Reduced r = reduce(ProfileActionType::UpdateNewProfile, resolved);
    EXPECT_EQ(ids(r.edit().mainProfile), QStringList({"n2", "n1"}));
    EXPECT_EQ(deviceFrom(r.common().value("SelectDevice"))->DeviceSerialNo, "S1");

    QVComSetting settings;
    settings.UserID = "converted";
    ProfileStoreAction convert{QString::fromLatin1(ProfileActionType::SyncForConvert)};
    convert.payload = {{"Devices", QVariantList{s1.toDict()}},
                       {"Profiles", QVariantList{profile("n1").toDict()}},
                       {"Common", settings.toDict()}};
    const auto plain = ProfileStoreClient::toStoreAction(convert);
    r = reduce(ProfileActionType::SyncForConvert, plain->payload());
    EXPECT_EQ(r.env->posted, QStringList{"QVManagerConvert"});
    // The scanner lists n2 and n1, but only n1 was sent as a profile, so n2 is left out.
    EXPECT_EQ(ids(r.edit().mainProfile), QStringList({"n1"}));
}
