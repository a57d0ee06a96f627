/*
 * Checks how the configuration store tells apart the profiles of this computer, of the signed-in
 * account and of other users, and how it prepares a profile for a scan sent to an application. The
 * Owners tests put profiles and scanners into a store, run one query or update, and compare the
 * resulting lists, names and user fields. The SendTo tests replace the store's callbacks with
 * lambdas and inspect what is handed to the merge and what comes back. Lambdas read and write test
 * variables by reference, so a test can change its conditions between calls on the same store.
 */
#include "ConfigTestSupport.h"

#include "qv/plist/QtPlist.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

class Owners : public StoreTest {
protected:
    // The selected serial is read through this at each call, so a test can change or clear
    // selected after the store exists. AccountName and UserName differ on purpose: the expected
    // "Acct" or "Acct user" shows which of the two was written into a profile.
    ConfigEnvironment environment() override {
        ConfigEnvironment env = fixedEnvironment();
        env.selectedDeviceSerial = [this] { return selected; };
        env.cloudAccountId = [] { return QStringLiteral("acc-1"); };
        env.cloudAccountInfo = [] {
            return QVariantMap{{"AccountName", "Acct"}, {"UserName", "Acct user"}, {"UserColor", 4}};
        };
        return env;
    }
    // Keeps the order and any duplicates of ids, since the tests compare list order.
    QVariantList entries(const QStringList& ids) {
        QVariantList out;
        for (const QString& id : ids)
            out << QVariantMap{{"ID", id}, {"LCDDisplay", 1}};
        return out;
    }
    // One scanner listing this computer's local, network-folder and cloud profiles, another
    // computer's profile and a cloud profile of the signed-in account.
    QVMonitorConfigController* fixture() {
        QVMonitorConfigController* s = store();
        // Has to be read before the profiles are built, because they carry it as their UserID to
        // count as this computer's.
        me = s->getCommonValueForKey(kComUserID).toString();
        auto cloud = [](const char* user, int revision) {
            return QVariantMap{{"UserID", user},
                               {"Destination", 2},
                               {"QCloudCommon", QVariantMap{{"ProfileRevision", revision}}}};
        };
        // L1 and L2 share application 401, so only a scanner's own list decides which one a lookup
        // finds. C1 spells the account "ACC-1" while the environment says "acc-1", so the
        // account's profiles are found only if case is ignored.
        s->setProfiles({profile("L1", {{"UserID", me}, {"Application ID", 401}, {"Setting Name", "Scan"}}),
                        profile("N1", {{"UserID", me}, {"Destination", 4}}),
                        profile("N2", {{"UserID", "other"}, {"Destination", 4}}),
                        profile("L2", {{"UserID", me}, {"Application ID", 401}}),
                        profile("C1", cloud("ACC-1", 3)), profile("C2", cloud("someone", 1))});
        s->setAllDevices({device("H1", 51, {{"Profiles", entries({"L1", "N1", "N2", "L2", "C1", "C2"})}}),
                          device("H2", 51, {{"Profiles", entries({"L2"})}})});
        // The cloud helper sets no name, so C1 gets one here. Now L1 and C1 are both called
        // "Scan", one owned by this computer and one by the account, which the name checks depend
        // on.
        QVariantMap c1 = s->getProfileWithID("C1");
        c1.insert("Setting Name", "Scan");
        s->setProfile(c1);
        return s;
    }
    QString selected = "H1";
    QString me;
};

TEST_F(Owners, DeviceQueriesSortProfilesByOwner) {
    QVMonitorConfigController* s = fixture();
    // N2 is a network-folder profile on H1 as well, but its owner is "other", so just N1 remains.
    const QVariantList folders = s->getAllLocalHostNetworkFolderProfilesWithSerialNumber("H1");
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders.first().toMap().value("ProfileID"), "N1");
    // H1 lists both L1 and L2 for application 401 and the earlier entry wins; H2 lists only L2. An
    // application without a profile gives an empty map.
    EXPECT_EQ(s->getLocalHostProfileWithSerialNumber("H1", 401).value("ProfileID"), "L1");
    EXPECT_EQ(s->getLocalHostProfileWithSerialNumber("H2", 401).value("ProfileID"), "L2");
    EXPECT_TRUE(s->getLocalHostProfileWithSerialNumber("H1", 402).isEmpty());
    // C2 is a cloud profile on the same scanner, but it belongs to "someone" and is left out.
    EXPECT_EQ(s->getAllCloudProfilesIDsWithSelectDevice(), QStringList{"C1"});
    // H1 still lists C1, yet without a selected scanner there is nothing to look in and the answer
    // is empty.
    selected.clear();
    EXPECT_TRUE(s->getAllCloudProfilesIDsWithSelectDevice().isEmpty());
    // Cloud names are unique among the account's names only: this computer's "Scan" does not count.
    EXPECT_EQ(s->getCloudProfileName("Scan", "H1", 32, "acc-1"), "Scan_(1)");
    EXPECT_EQ(s->getCloudProfileName("Scan", "H1", 32, "someone"), "Scan");
    EXPECT_EQ(s->getProfileName("Scan", "H1", 32), "Scan_(1)");
}

// The store holds C1 at revision 3 on H1, and each request is compared with that state. Revision 3
// is no change and revision 4 is one. The copies sent carry Destination 3 where the stored one has
// 2, which by itself does not count as a change.
TEST_F(Owners, CloudSaveAllChangesOnlyWithNewRevisionsOrProfiles) {
    QVMonitorConfigController* s = fixture();
    auto cloud = [](const char* id, int revision) {
        return profile(id, {{"UserID", "acc-1"},
                            {"Destination", 3},
                            {"QCloudCommon", QVariantMap{{"ProfileRevision", revision}}}});
    };
    // Profiles and the scanner's own list are passed separately so that they can disagree. When C9
    // is sent but the list names only C1, nothing has changed; once the list names C9 too, the
    // request is an update.
    auto request = [this](const QVariantList& profiles, const QStringList& ids) {
        return QVariantMap{{"Profiles", profiles},
                           {"DeviceSerialNo", "H1"},
                           {"Devices", QVariantList{device("H1", 51, {{"Profiles", entries(ids)}})}}};
    };
    // Common settings count as an update even when their map is empty and no serial is given,
    // while profiles without a serial do not.
    struct Case {
        const char* what;
        QVariantMap request;
        bool updated;
    } cases[] = {
        {"same revision", request({cloud("C1", 3)}, {"C1"}), false},
        {"new revision", request({cloud("C1", 4)}, {"C1"}), true},
        {"a profile more", request({cloud("C1", 3), cloud("C9", 1)}, {"C1", "C9"}), true},
        {"the profile gone", request({}, {}), true},
        {"listed but not sent", request({cloud("C1", 3), cloud("C9", 1)}, {"C1"}), false},
        {"common settings", QVariantMap{{"Common", QVariantMap{}}}, true},
        {"no serial", QVariantMap{{"Profiles", QVariantList{}}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s->cloudProfilesIsUpdated(c.request), c.updated) << c.what;
    // Revision 4 was a change while H1 was selected. The same request now answers false, so the
    // selected scanner matters and not just the serial in the request.
    selected = "H2"; // a scanner without cloud profiles
    EXPECT_FALSE(s->cloudProfilesIsUpdated(request({cloud("C1", 4)}, {"C1"})));
}

TEST_F(Owners, SingleModeListsPutThisComputersProfilesFirst) {
    QVMonitorConfigController* s = fixture();
    s->mergeProfilesByID({profile("OTHER", {{"UserID", "other"}})});
    // The mixed order shows two effects at once. L1, N1, L2 and the account's C1 move to the front
    // in their own relative order, followed by N2 and C2. GONE has no stored profile and OTHER is
    // another user's plain local profile, so both drop out.
    ASSERT_EQ(
        s->setDeviceValue(entries({"N2", "L1", "OTHER", "C2", "N1", "GONE", "L2", "C1"}), kDevProfiles, "H1"),
        kConfigSuccess);
    // OTHER is about to leave the list, so the current profile must move to the first remaining
    // entry, L1.
    ASSERT_EQ(s->setDeviceValue("OTHER", kDevCurrentProfileID, "H1"), kConfigSuccess);
    ASSERT_EQ(s->updateProfilesByDeviceMode("H1"), kConfigSuccess);
    EXPECT_EQ(s->getDeviceAllProfileID("H1"), (QStringList{"L1", "N1", "L2", "C1", "N2", "C2"}));
    EXPECT_EQ(s->getDeviceValueForKey(kDevCurrentProfileID, "H1"), "L1");
    EXPECT_EQ(s->updateProfilesByDeviceMode(QString()), kConfigBadArgument);

    // This computer's profiles carry the user's name; the account's profiles on a Harrier its own.
    const QVariant name = s->getCommonValueForKey(kComUserName);
    EXPECT_EQ(s->getProfileWithID("L1").value("UserName"), name);
    EXPECT_EQ(s->getProfileWithID("N1").value("UserName"), name);
    // On this scanner type the name and colour are replaced but the UserID keeps its "ACC-1"
    // spelling, unlike the type 17 scanner in the next test. C2 belongs to another account and
    // gets no name.
    const QVariantMap cloud = s->getProfileWithID("C1");
    EXPECT_EQ(cloud.value("UserName"), "Acct");
    EXPECT_EQ(cloud.value("UserColor").toInt(), 4);
    EXPECT_EQ(cloud.value("UserID"), "ACC-1");
    EXPECT_FALSE(s->getProfileWithID("C2").contains("UserName"));
    // The update also copies the account's name and colour into the common settings.
    EXPECT_EQ(s->getCommonValueForKey(kComAccountName), "Acct");
    EXPECT_EQ(s->getCommonValueForKey(kComAccountColor).toInt(), 4);
}

TEST_F(Owners, AccountProfilesOfOtherScannersTakeTheAccountsUserName) {
    QVMonitorConfigController* s = store();
    s->setProfiles({profile("C1", {{"UserID", "ACC-1"}, {"Destination", 2}})});
    s->setAllDevices({device("F1", 17, {{"Profiles", entries({"C1"})}})});
    // Here the profile takes "Acct user" rather than "Acct", and its UserID is rewritten to the
    // account's own spelling, "acc-1".
    s->updateLocalHostProfilesUserNameAndUserColor("F1");
    EXPECT_EQ(s->getProfileWithID("C1").value("UserName"), "Acct user");
    EXPECT_EQ(s->getProfileWithID("C1").value("UserID"), "acc-1");
    // A Falcon in single mode keeps the user's own name on the account's profiles.
    ASSERT_EQ(s->setDeviceValue(2, kDevDeviceMode, "F1"), kConfigSuccess);
    s->updateLocalHostProfilesUserNameAndUserColor("F1");
    EXPECT_EQ(s->getProfileWithID("C1").value("UserName"), s->getCommonValueForKey(kComUserName));
    // A scanner that is not in single mode keeps its order.
    s->setProfiles(
        {profile("X", {{"UserID", "other"}}), profile("C1", {{"UserID", "acc-1"}, {"Destination", 2}})});
    s->setAllDevices({device("F2", 17, {{"Profiles", entries({"X", "C1"})}})});
    // The call still reports success although it changes nothing: X, owned by another user, stays
    // first.
    ASSERT_EQ(s->updateProfilesByDeviceMode("F2"), kConfigSuccess);
    EXPECT_EQ(s->getDeviceAllProfileID("F2"), (QStringList{"X", "C1"}));
}

TEST_F(Owners, ReservationsForwardToTheScannerProfileController) {
    QVMonitorConfigController* s = store();
    // With no callback set both requests fail, each with its own error code, so a caller can tell
    // which one was refused.
    EXPECT_EQ(s->reserveOrReleaseScanner(true), kConfigReserveFailure);
    EXPECT_EQ(s->reserveOrReleaseScanner(false), kConfigReleaseFailure);
    QList<bool> asked;
    // Records the flag of each call, so the final check proves that both values arrive unchanged
    // and in order.
    s->scannerReservation = [&](bool reserve) {
        asked << reserve;
        return true;
    };
    EXPECT_EQ(s->reserveOrReleaseScanner(true), kConfigSuccess);
    EXPECT_EQ(s->reserveOrReleaseScanner(false), kConfigSuccess);
    EXPECT_EQ(asked, (QList<bool>{true, false}));
}

class SendTo : public StoreTest {};

TEST_F(SendTo, ScanForTheApplicationSetsItsSidesAndScanType) {
    QVMonitorConfigController* s = store();
    s->setProfiles({profile("E210", {{"Application ID", 210}})});
    s->isExtensionAppRegistered = [](int command) { return command == 210; };
    // The application asks for side 0. A 1 in the merged section can therefore only come from the
    // store's own rule, and Resolution 3 must pass through untouched.
    s->extAppProfileData = [](int) {
        return QVariantMap{{"Scanning", QVariantMap{{"ScanningSide", 0}, {"Resolution", 3}}}};
    };
    s->extAppType = [](int) { return 1; };
    bool forApp = true;
    int mode = 1;
    s->isScanForExtApp = [&] { return forApp; };
    s->startScanMode = [&] { return mode; };
    QVariantMap handed;
    // Stands in for the real merge: it keeps the application data it receives and marks its
    // result, so Merged shows that the returned profile came from here.
    s->mergeAppProfileToProfileForResident = [&](const QVariantMap& p, const QVariantMap& data, int, bool) {
        handed = data;
        QVariantMap out = p;
        out.insert("Merged", 1);
        return out;
    };
    struct Case {
        int deviceType, scanType, mode;
        bool forApp;
        // An empty type means that the section has no ScanType key at all, because value() then
        // returns an invalid QVariant.
        QVariant side, type; // of the document section handed to the merge
    } cases[] = {
        {40, 1, 1, true, 1, {}},  // the overhead scanner scans one side
        {52, 1, 1, true, 0, {}},  // a Merlin keeps the application's sides
        {52, 2, 2, true, 1, 1},   // scan type 2 on a desktop scanner: one side; mode 2: scan type 1
        {31, 2, 1, true, 0, {}},  // mobile scanners keep their sides
        {40, 1, 0, true, 0, {}},  // no start-scan mode: the application's settings as they are
        {40, 1, 1, false, 0, {}}, // a scan not started for the application
    };
    for (const Case& c : cases) {
        // Device type, mode and forApp are set before each scan because the store reads them
        // during the call. For type 52 with scan type 2 and mode 2, side 0 becomes 1 and ScanType
        // 1 is added.
        s->setDeviceTypeForScan(c.deviceType);
        mode = c.mode;
        forApp = c.forApp;
        const QVariantMap scan = s->getScanProfileWithProfile(s->getProfileWithID("E210"), c.scanType);
        const QVariantMap document = handed.value("Scanning").toMap();
        EXPECT_EQ(scan.value("Application ID").toInt(), 210) << c.deviceType;
        EXPECT_EQ(scan.value("Merged").toInt(), 1) << c.deviceType;
        EXPECT_EQ(document.value("ScanningSide"), c.side) << c.deviceType << " " << c.scanType;
        EXPECT_EQ(document.value("ScanType"), c.type) << c.deviceType << " " << c.mode;
        EXPECT_EQ(document.value("Resolution").toInt(), 3);
        EXPECT_EQ(applicationTypeForScan(), 1);
    }
    // Another profile's scan resets the application type.
    s->setProfiles({profile("P0")});
    // handed keeps the last case's map until the merge runs again. Finding it empty shows that P0
    // is merged too, but without application data.
    s->getScanProfileWithProfile(s->getProfileWithID("P0"), 1);
    EXPECT_EQ(applicationTypeForScan(), 0);
    EXPECT_TRUE(handed.isEmpty());
}

// The store's own merge (the profile library's): the suite's mail send-to application dictating colour
// documents, and on a Harrier a tilt correction for the automatic page size.
TEST_F(SendTo, ScanForTheApplicationTakesItsSettingsThroughTheProfileLibrary) {
    QVMonitorConfigController* s = store();
    // All four document types start at colour mode 1, so a changed value stands out.
    QVariantList configs;
    for (int d = 1; d <= 4; ++d)
        configs << QVariantMap{{"DocType", d}, {"Color Mode", 1}, {"File Format", 1}};
    s->setProfiles({profile("E210", {{"Application ID", 210},
                                     {"Page Size Code", 0},
                                     {"Paper Type", 1},
                                     {"Paper Tilt Correction", 0},
                                     {"Configs", configs}})});
    QVariantMap mail =
        qv::plist::readPlist(QStringLiteral(QV_SOURCE_DIR "/sendto/mail/resources/QuvindraInfo.plist"))
            .toMap();
    // Stops here if the plist could not be read, since the later checks would then run on a map
    // without the application's real description.
    ASSERT_TRUE(mail.contains("Launch"));
    mail.insert("Scanning", QVariantMap{{"ColorMode", 2}});
    s->isExtensionAppRegistered = [](int command) { return command == 210; };
    s->extAppProfileData = [&](int) { return mail; };
    s->extAppType = [](int) { return 1; };
    // With no scan for the application and mode 0, the side and scan type rules stay out of this
    // test. No merge callback is set, so the store's own merge runs.
    s->isScanForExtApp = [] { return false; };
    s->startScanMode = [] { return 0; };
    s->setDeviceTypeForScan(51);
    const QVariantMap scan = s->getScanProfileWithProfile(s->getProfileWithID("E210"), 1);
    // The profile came in with 0 here. Only document type 1 takes the application's colour mode 2;
    // type 2 keeps its 1.
    EXPECT_EQ(scan.value("Paper Tilt Correction").toInt(), 1);
    EXPECT_EQ(scan.value(getDocTypeKeyString(1)).toMap().value("Color Mode").toInt(), 2);
    EXPECT_EQ(scan.value(getDocTypeKeyString(2)).toMap().value("Color Mode").toInt(), 1);
}

} // namespace
