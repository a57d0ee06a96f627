/*
 * Checks the preferences queries on state built by hand, with no daemon running and no store
 * dispatching. Small builders make devices, profiles and a snapshot holding one preferences slice;
 * the tests pass these to the queries and compare plain results. Path relations, the
 * window-opening conditions and the account check take their inputs directly, so they need no
 * snapshot. The folder tests also work on real temporary directories, and the menu scanner is read
 * from a defaults domain that the test itself writes.
 */
#include "qv/preferences/state/PreferencesQueries.h"

#include "qv/profiles/Profile.h"
#include "qv/profiles/main/QVTaskController.h"

#include "qv/defaults/Defaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include <unistd.h>

using namespace qv::preferences;
using qv::profiles::QVComSetting;
using qv::profiles::QVDevice;
using qv::profiles::QVProfile;
using qv::profiles::QVSelectDevice;

namespace {

QVDevice device(const QString& serial, qint64 type, const QString& name = {}) {
    QVDevice d;
    d.DeviceSerialNo = serial;
    d.DeviceType = type;
    d.DeviceName = name;
    return d;
}

// The slice sits under the common preferences key, so tests name only the keys inside it, such as
// Common or Devices.
StateSnapshot snapshot(QVariantMap slice) {
    return qv::redux::StateDict{{kPreferenceCommonKey, slice}};
}

QVProfile profile(const QString& user, const QString& folder, qint64 app = 0) {
    QVProfile p;
    p.UserID = user;
    p.SaveFolder = folder;
    p.ApplicationID = app;
    return p;
}

} // namespace

TEST(PreferencesQueries, FallbacksWithoutStoreOrSlice) {
    // Three ways for data to be absent: no state at all, a state without the preferences slice,
    // and a slice whose Common entry is the number 3 instead of a settings record. All must give
    // the same fallbacks.
    for (const StateSnapshot& s :
         {StateSnapshot{}, StateSnapshot{qv::redux::StateDict{}}, snapshot({{"Common", 3}})}) {
        EXPECT_EQ(getCommonColor(s), 1);
        EXPECT_EQ(getCommonAccountColor(s), 1);
        EXPECT_EQ(getCommonUserName(s), "");
        EXPECT_EQ(getCommonAccountName(s), "");
        EXPECT_TRUE(getCommonTaxs(s).isEmpty());
        EXPECT_TRUE(getDevices(s).isEmpty());
        EXPECT_TRUE(getUserIconList(s).isEmpty());
        EXPECT_TRUE(getExtAppSettings(s).isEmpty());
        // With nothing recorded, the last selected device reports state 3 and type 17, while the
        // selected-scanner queries answer -1 or an empty serial number.
        EXPECT_EQ(getLastSelectDevice(s).State, 3);
        EXPECT_EQ(getLastSelectDeviceType(s), 17);
        EXPECT_EQ(getSelectScannerType(s), -1);
        EXPECT_EQ(getSelectScannerIsAE(s), -1);
        EXPECT_EQ(getSelectScannerSerialNo(s), "");
    }
}

TEST(PreferencesQueries, SelectedScannerAgainstLastSelected) {
    // Two devices share serial number A but differ in type, 19 and 51, so the result shows which
    // one a lookup by serial number picks.
    QVDevice first = device("A", 19), twin = device("A", 51), other = device("B", 30);
    first.AEDevice = 1;
    QVSelectDevice sel;
    sel.DeviceSerialNo = "B";
    sel.State = 1;
    // Here the detail is a plain map naming A while the recorded selection names B. The two
    // queries must therefore disagree: 19 for the selected scanner, 30 for the last selected one.
    const auto s = snapshot({{"Devices", QVariant::fromValue(QList<QVDevice>{first, twin, other})},
                             {"DeviceDetail", QVariantMap{{"DeviceSerialNo", "A"}}},
                             {"SelectDevice", QVariant::fromValue(sel)}});
    EXPECT_EQ(getSelectScannerType(s), 19) << "the first of two with one serial number";
    EXPECT_EQ(getSelectScannerIsAE(s), 1);
    // The detail as the reducer stores the daemon's answer: the record itself.
    qv::profiles::QVDeviceInfo record;
    record.DeviceSerialNo = "B";
    const auto r = snapshot({{"Devices", QVariant::fromValue(QList<QVDevice>{first, twin, other})},
                             {"DeviceDetail", QVariant::fromValue(record)}});
    EXPECT_EQ(getSelectScannerType(r), 30);
    EXPECT_EQ(getSelectScannerSerialNo(r), "B");
    EXPECT_EQ(getLastSelectDeviceType(s), 30);
    // The earlier snapshot holds its own copy of the selection, so this change affects only the
    // one built next. Z is not in the device list: its type falls back to 17, yet the selection
    // record itself still comes back with Z.
    sel.DeviceSerialNo = "Z";
    const auto unlisted = snapshot({{"Devices", QVariant::fromValue(QList<QVDevice>{first})},
                                    {"SelectDevice", QVariant::fromValue(sel)}});
    EXPECT_EQ(getLastSelectDeviceType(unlisted), 17);
    EXPECT_EQ(getLastSelectDevice(unlisted).DeviceSerialNo, "Z");
}

TEST(PreferencesQueries, ScannerNamesAndFolderRelationship) {
    // Type 19 shows the bare name; type 18 and the type 99 get the serial number appended after a
    // hyphen.
    EXPECT_EQ(getScannerName(device("A1", 18, "Desk")), "Desk-A1");
    EXPECT_EQ(getScannerName(device("A1", 19, "Desk")), "Desk");
    EXPECT_EQ(getScannerName(device("A1", 99, "Desk")), "Desk-A1");

    // Relation codes: 1 for the same folder, 2 when the new path lies inside the old, 3 when the
    // old lies inside the new, 0 for unrelated. ScanOld merely begins with the same letters as
    // Scan, so comparing raw text prefixes would wrongly give 2. Trailing slashes and dot-dot
    // segments must not matter.
    struct Case {
        const char *oldPath, *newPath;
        qint64 relation;
    } cases[] = {
        {"/Docs/Scan", "/Docs/Scan/", 1},        {"/Docs/Scan", "/Docs/Scan/Old", 2},
        {"/Docs/Scan/Old", "/Docs/Scan", 3},     {"/Docs/Scan", "/Docs/ScanOld", 0},
        {"/Docs/Scan/../Scan", "/Docs/Scan", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getFolderRelationShip(c.oldPath, c.newPath), c.relation) << c.oldPath << " " << c.newPath;

    // A folder reached through a link is the folder itself, not another one.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("real/inner"));
    ASSERT_TRUE(QFile::link(dir.filePath("real"), dir.filePath("alias")));
    EXPECT_EQ(getFolderRelationShip(dir.filePath("real"), dir.filePath("alias")), 1);
    // Through the link, alias/inner is real/inner, which lies inside real, hence 3.
    EXPECT_EQ(getFolderRelationShip(dir.filePath("alias/inner"), dir.filePath("real")), 3);
}

TEST(PreferencesQueries, ValueInUseByTheCurrentUser) {
    QVComSetting common;
    common.UserID = "me";
    // Profile order matters: application 7 appears first under another user and then under the
    // current one, while 8 belongs to the current user alone.
    const auto s =
        snapshot({{"Common", QVariant::fromValue(common)},
                  {"Profiles", QVariant::fromValue(QList<QVProfile>{profile("other", "/Data/ScansOld", 7),
                                                                    profile("me", "/Data/Scans/Receipts", 7),
                                                                    profile("me", "/Data/Mail", 8)})}});
    // A folder counts as in use when it equals a saved folder of the current user or contains one:
    // /Data/Scans holds /Data/Scans/Receipts. A folder below a saved one, such as Receipts/2024,
    // does not count. Application numbers must match in type too, so the text "8" does not find
    // the number 8.
    struct Case {
        QVariant value;
        const char* key;
        bool inUse;
    } cases[] = {
        {"/Data/Scans/Receipts", "SaveFolder", true},
        {"/Data/Scans", "SaveFolder", true},
        {"/Data/Scans/", "SaveFolder", true},
        {"/Data/ScansOld", "SaveFolder", false}, // another user's
        {"/Data/Scans/Receipts/2024", "SaveFolder", false},
        {7, "ApplicationID", false}, // the first user of the application decides
        {8, "ApplicationID", true},
        {"8", "ApplicationID", false},
        {1, "NoSuchKey", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isExistInProfiles(c.value, c.key, s), c.inUse) << c.value.toString().toStdString();
}

TEST(PreferencesQueries, MayThePreferencesWindowOpen) {
    using C = OpenEnvConditions;
    // Each setter changes default conditions, which by themselves allow opening, so a refusal
    // comes from what that setter touched.
    struct Case {
        const char* name;
        std::function<void(C&)> set;
        bool open;
    } cases[] = {
        {"nothing open", [](C&) {}, true},
        {"scan window alone", [](C& c) { c.profileOpenWindows = 1; }, true},
        {"edit window", [](C& c) { c.profileOpenWindows = 5; }, false},
        {"scan window with a sheet", [](C& c) { c.profileOpenWindows = 2; }, false},
        {"a sheet", [](C& c) { c.anyWindowHasSheet = true; }, false},
        {"scanning", [](C& c) { c.scanning = true; }, false},
        {"wizard running", [](C& c) { c.wizardRunning = true; }, false},
        {"main window disabled",
         [](C& c) {
             c.mainWindow = C::MainWindow{false, false, false};
         },
         false},
        {"content sheet",
         [](C& c) {
             c.mainWindow = C::MainWindow{true, true, true};
         },
         false},
        {"scan invalid",
         [](C& c) {
             // An invalid scan blocks opening only while a main window is present; the last case
             // sets the same flag without one and is allowed.
             c.mainWindow = C::MainWindow{};
             c.scanInvalid = true;
         },
         false},
        {"scan invalid without main window", [](C& c) { c.scanInvalid = true; }, true},
    };
    for (const Case& c : cases) {
        // Fresh conditions for each case keep one setter's changes from reaching the next.
        C conditions;
        c.set(conditions);
        EXPECT_EQ(canOpenEnv(conditions), c.open) << c.name;
    }
}

TEST(PreferencesQueries, AccountChangeIsReportedOnce) {
    std::optional<QString> recorded = QString("A");
    EXPECT_EQ(checkAccountChange(recorded, QString("B")), 1);
    // The first call must have moved the recorded account from A to B, otherwise this repeat would
    // report the change again.
    EXPECT_EQ(checkAccountChange(recorded, QString("B")), 0);
    EXPECT_EQ(checkAccountChange(recorded, std::nullopt), 0);
    std::optional<QString> none;
    // With no account recorded, a current one is neither reported nor stored, so the recorded
    // value stays empty.
    EXPECT_EQ(checkAccountChange(none, QString("B")), 0);
    EXPECT_FALSE(none);
}

TEST(PreferencesQueries, DataFolderAccessAndTheDaemonsMenuScanner) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString readOnly = dir.path() + "/read only";
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // Read and execute without write: the folder can be entered and listed but takes no new files.
    QFile(readOnly).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const auto with = [](const QString& folder) {
        QVComSetting common;
        common.Folder.RootFolder = folder;
        return snapshot({{PREFERENCESINFO_KEY_COMMON, QVariant::fromValue(common)}});
    };
    EXPECT_TRUE(checkRootFolderAccess(with(dir.path())));
    EXPECT_FALSE(checkRootFolderAccess(with(dir.path() + "/missing")));
    // Root bypasses permission bits and could write here anyway, so the refusal is expected only
    // for other users.
    if (::geteuid() != 0) EXPECT_FALSE(checkRootFolderAccess(with(readOnly)));
    EXPECT_FALSE(checkRootFolderAccess(with(QString())));
    EXPECT_FALSE(checkRootFolderAccess(std::nullopt));
    QFile(readOnly).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The daemon's preference, read from its domain.
    qv::Defaults resident("jp.co.quelt.QvhResident");
    // Expects the domain to hold no scanner yet; a serial number already stored there would fail
    // this line.
    EXPECT_EQ(getMenuSelectDevice(), "");
    // A stored number must not be turned into the text "7"; it gives the same empty answer as no
    // entry.
    resident.setValue("SelectDevice", 7);
    EXPECT_EQ(getMenuSelectDevice(), "") << "not a serial number";
    resident.setValue("SelectDevice", "NODEV000001");
    EXPECT_EQ(getMenuSelectDevice(), "NODEV000001");
}
