/*
 * Checks how profile lists are shared between scanners, split into copies, reordered, and imported
 * from one scanner to another. Tests set profiles first and scanners second, run one operation,
 * then compare each scanner's list of IDs, where order matters as much as content. Two tests cover
 * the folders handed out for application settings, including calls from several threads. The
 * import tests add an environment whose firmware and language pack answers can change while the
 * store is in use.
 */
#include "ConfigTestSupport.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

// Builds scanner list entries in the given order, duplicates included; the function below turns
// such a list back into IDs for comparison.
QVariantList entries(const QStringList& ids) {
    QVariantList out;
    for (const QString& id : ids)
        out << QVariantMap{{"ID", id}, {"LCDDisplay", 1}};
    return out;
}

QStringList ids(const QVariantList& list) {
    QStringList out;
    for (const QVariant& e : list)
        out << e.toMap().value("ID").toString();
    return out;
}

class ProfileSync : public StoreTest {
protected:
    // The base class has to set up first, since store() is used right after it. The store's own
    // user ID is what makes a profile count as this computer's.
    void SetUp() override {
        StoreTest::SetUp();
        me = store()->getCommonValueForKey(kComUserID).toString();
    }
    // UserID and Setting Name overwrite any value passed in, while a Destination passed in is
    // kept. Using the ID as the name lets a test recognise a copy after it has received a new ID.
    QVariantMap mine(const QString& id, QVariantMap values = {}) {
        values.insert("UserID", me);
        values.insert("Setting Name", id);
        if (!values.contains("Destination")) values.insert("Destination", 0);
        return profile(id, values);
    }
    QStringList listOf(const QString& serial) { return store()->getDeviceAllProfileID(serial); }
    QString me;
};

// The union starts with H1's own profiles, then adds what H2 and M1 bring. OTHER is third on H1
// but ends up last because it is not this computer's. M1 gets neither the network-folder, the
// cloud nor the other user's profile, which leaves A, B and C.
TEST_F(ProfileSync, OnGivesEveryScannerTheUnionButMerlinsOnlyPlainLocalProfiles) {
    QVMonitorConfigController* s = store();
    s->setProfiles({mine("A"), mine("B"), mine("C"), mine("NP", {{"Destination", 4}}),
                    profile("OTHER", {{"UserID", "elsewhere"}, {"Destination", 0}}),
                    mine("CLOUD", {{"Destination", 3}})});
    s->setAllDevices({device("H1", 51, {{"Profiles", entries({"A", "NP", "OTHER"})}}),
                      device("H2", 51, {{"Profiles", entries({"B", "CLOUD"})}}),
                      device("M1", 52, {{"Profiles", entries({"C"})}})});
    s->updateProfilesByProfileSyncOn("H1", false);
    EXPECT_EQ(listOf("H1"), (QStringList{"A", "NP", "B", "CLOUD", "C", "OTHER"}));
    EXPECT_EQ(listOf("H2"), listOf("H1"));
    EXPECT_EQ(listOf("M1"), (QStringList{"A", "B", "C"}));
    // Sharing adds list entries that point to the same profiles; no copies are made, so six
    // profiles remain six.
    EXPECT_EQ(s->getProfiles().size(), 6);
}

// The first scanner keeps the originals and the second gets copies. H2's A is replaced by a
// profile with a new ID but the same name, while OTHER, which belongs to another user, stays
// shared.
TEST_F(ProfileSync, OffGivesEachScannerItsOwnCopies) {
    QVMonitorConfigController* s = store();
    s->setProfiles({mine("A"), profile("OTHER", {{"UserID", "elsewhere"}})});
    s->setAllDevices(
        {device("H1", 51, {{"Profiles", entries({"A", "OTHER"})}, {"Current Profile ID", "A"}}),
         device("H2", 51, {{"Profiles", entries({"A", "OTHER"})}, {"Current Profile ID", "A"}})});
    s->updateProfilesByProfileSyncOff(QString());
    EXPECT_EQ(listOf("H1"), (QStringList{"A", "OTHER"}));
    const QStringList second = listOf("H2");
    ASSERT_EQ(second.size(), 2);
    EXPECT_NE(second.at(0), "A");
    EXPECT_EQ(second.at(1), "OTHER");
    // The current profile has to follow the copy, or H2 would point to an entry that its list no
    // longer holds.
    EXPECT_EQ(s->getDeviceValueForKey(kDevCurrentProfileID, "H2"), second.at(0));
    EXPECT_EQ(s->getDeviceValueForKey(kDevCurrentProfileID, "H1"), "A");
    EXPECT_EQ(s->getProfileWithID(second.at(0)).value("Setting Name"), "A");
    // A, OTHER and the single copy of A.
    EXPECT_EQ(s->getProfiles().size(), 3);
}

TEST_F(ProfileSync, OneScannerAloneIsLeftAlone) {
    QVMonitorConfigController* s = store();
    s->setProfiles({mine("A")});
    // The same ID is listed twice, so a call that rebuilt the list without duplicates would be
    // noticed.
    s->setAllDevices({device("H1", 51, {{"Profiles", entries({"A", "A"})}})});
    s->updateProfilesByProfileSyncOff(QString());
    s->updateProfilesByProfileSyncOn(QString(), false);
    EXPECT_EQ(listOf("H1"), (QStringList{"A", "A"}));
}

TEST_F(ProfileSync, ReorderingFollowsTheOtherList) {
    // The arguments are the list to sort, the old order and the new order. The places of a and b
    // are refilled as b and a, x keeps its place because the old order does not know it, and the
    // new entry c goes to the end.
    EXPECT_EQ(ids(QVMonitorConfigController::getSortedProfile(entries({"a", "b", "x"}), entries({"a", "b"}),
                                                              entries({"b", "a", "c"}))),
              (QStringList{"b", "a", "x", "c"}));
    // The old order holds b, which the list lacks, so the order cannot be applied and the result
    // is empty rather than partly sorted.
    EXPECT_TRUE(
        QVMonitorConfigController::getSortedProfile(entries({"a"}), entries({"a", "b"}), entries({"a"}))
            .isEmpty());

    QVMonitorConfigController* s = store();
    const QVariantList oldDevices{device("M1", 52, {{"Profiles", entries({"a", "b"})}}),
                                  device("H1", 51, {{"Profiles", entries({"a", "b", "x"})}})};
    const QVariantList newDevices{device("M1", 52, {{"Profiles", entries({"b", "a"})}}),
                                  device("H1", 51, {{"Profiles", entries({"a", "b", "x"})}})};
    // M1 went from a, b to b, a. H1 still holds a, b, x and takes over the swap while its own x
    // stays last.
    const QVariantList sorted = s->sortProfileForProfileSyncOn(oldDevices, newDevices, "M1");
    EXPECT_EQ(ids(sorted.at(1).toMap().value("Profiles").toList()), (QStringList{"b", "a", "x"}));
    EXPECT_EQ(ids(sorted.at(0).toMap().value("Profiles").toList()), (QStringList{"b", "a"}));
    // Only a Merlin's change reorders.
    EXPECT_EQ(s->sortProfileForProfileSyncOn(oldDevices, newDevices, "H1"), newDevices);
}

TEST_F(ProfileSync, NewEntriesReachEveryPairScannerOnlyWithSyncOn) {
    QVMonitorConfigController* s = store();
    s->setAllDevices({device("H1", 51), device("M1", 52), device("O1", 40)});
    s->setCommonValue(1, kComProfileSync);
    // With sync on, M1 is the source and the false flag leaves it out, so the entry reaches H1
    // only. O1, of type 40, takes no part in the sharing.
    s->updateDeviceConfigForProfileSync("M1", entries({"N1"}), false);
    EXPECT_EQ(listOf("H1"), QStringList{"N1"});
    EXPECT_TRUE(listOf("M1").isEmpty());
    EXPECT_TRUE(listOf("O1").isEmpty());
    s->setCommonValue(0, kComProfileSync);
    // With sync off the true flag puts the entry on M1 itself, and H1 keeps its earlier list.
    s->updateDeviceConfigForProfileSync("M1", entries({"N2"}), true);
    EXPECT_EQ(listOf("M1"), QStringList{"N2"});
    EXPECT_EQ(listOf("H1"), QStringList{"N1"});
}

TEST_F(ProfileSync, AnAEHarrierFollowsTheOtherHarriersNewOrder) {
    QVMonitorConfigController* s = store();
    const QVariantList oldDevices{device("H1", 51, {{"Profiles", entries({"a", "b"})}}),
                                  device("AE", 51, {{"AEDevice", 1}, {"Profiles", entries({"a", "q", "b"})}}),
                                  device("M1", 52, {{"Profiles", entries({"a"})}})};
    // Starts as a copy so that H1 is the only scanner whose list differs between the two states.
    QVariantList newDevices = oldDevices;
    newDevices[0] = device("H1", 51, {{"Profiles", entries({"b", "a", "c"})}});
    const QVariantList sorted = s->sortProfileForProfileSyncOnAETamarack(oldDevices, newDevices, "H1");
    EXPECT_EQ(ids(sorted.at(0).toMap().value("Profiles").toList()), (QStringList{"b", "a", "c"}));
    // The old order a, b becomes b, a, c. In the list a, q, b the outer places are refilled with b
    // and a, q stays in the middle and c is appended.
    EXPECT_EQ(ids(sorted.at(1).toMap().value("Profiles").toList()), (QStringList{"b", "q", "a", "c"}));
    EXPECT_EQ(ids(sorted.at(2).toMap().value("Profiles").toList()), QStringList{"a"});
    // Only a non-AE Harrier's change reorders.
    EXPECT_EQ(s->sortProfileForProfileSyncOnAETamarack(oldDevices, newDevices, "AE"), newDevices);
    EXPECT_EQ(s->sortProfileForProfileSyncOnAETamarack(oldDevices, newDevices, "M1"), newDevices);

    s->setAllDevices(oldDevices);
    // H1 has type 51 too and comes first, but the scanner marked AEDevice is chosen. For type 52
    // the unmarked M1 is returned, and an unknown key gives an invalid value.
    EXPECT_EQ(s->getDeviceValueForKeyOfLastConnectAEDevice(kDevDeviceSerialNo, 51), "AE");
    EXPECT_EQ(s->getDeviceValueForKeyOfLastConnectAEDevice(kDevDeviceSerialNo, 52), "M1");
    EXPECT_FALSE(s->getDeviceValueForKeyOfLastConnectAEDevice(99, 51).isValid());
}

TEST(AppSettingsFolders, TakeTheFirstNameNobodyOfTheUserHolds) {
    const QString prefix = QVMonitorConfigController::getAppSettingsFolderPrefix();
    // Folders left on disk count as taken, so the numbering is predictable only from an empty
    // start.
    QDir(prefix).removeRecursively();
    const QVariantList profiles{profile("A", {{"UserID", "me"}, {"AppSettingsFolder", "00001"}}),
                                profile("B", {{"UserID", "you"}, {"AppSettingsFolder", "00002"}})};
    // 00001 is the user's own even without its folder; another user's 00002 is free while its
    // folder does not exist, and an existing folder is never handed out again.
    EXPECT_EQ(QVMonitorConfigController::getUnusedAppSettingsFolder(profiles, "me", false),
              prefix + "/00002");
    // The earlier call passed false and created nothing, so the same name comes back. Passing true
    // creates the folder, which is why the next call moves on to 00003.
    ASSERT_EQ(QVMonitorConfigController::getUnusedAppSettingsFolder(profiles, "me", true), prefix + "/00002");
    EXPECT_TRUE(QFileInfo(prefix + "/00002").isDir());
    EXPECT_EQ(QVMonitorConfigController::getUnusedAppSettingsFolder(profiles, "me", true), prefix + "/00003");
    // Without a user ID no folder is handed out.
    EXPECT_TRUE(QVMonitorConfigController::getUnusedAppSettingsFolder(profiles, "", true).isEmpty());
}

TEST(AppSettingsFolders, CallersAtOnceNeverShareAFolder) {
    const QString prefix = QVMonitorConfigController::getAppSettingsFolderPrefix();
    QDir(prefix).removeRecursively();
    constexpr int kCallers = 8;
    // Sized before the threads start, so the vector never reallocates and each thread writes its
    // own element without a lock.
    std::vector<QString> got(kCallers);
    std::vector<std::thread> callers;
    // The callers pass no profiles, so only the folders on disk can keep their results apart.
    for (int i = 0; i < kCallers; ++i)
        callers.emplace_back(
            [&got, i] { got[i] = QVMonitorConfigController::getUnusedAppSettingsFolder({}, "me", true); });
    // All threads must have finished before the results are read.
    for (std::thread& t : callers)
        t.join();
    // A set drops duplicates, so eight entries mean eight different folders. An empty string would
    // be a failed call, which the last check rules out.
    const QSet<QString> distinct(got.begin(), got.end());
    EXPECT_EQ(distinct.size(), kCallers);
    EXPECT_FALSE(distinct.contains(QString()));
}

class Imports : public ProfileSync {
protected:
    // The firmware, missing pack and package answers are read from the members at each call, so a
    // test can change them without building a new store. No application is ever found by its
    // bundle.
    ConfigEnvironment environment() override {
        ConfigEnvironment env = fixedEnvironment();
        env.connectedDeviceType = [] { return 51; };
        env.connectedFirmwareVersion = [this] { return firmware; };
        env.isLanguagePackInstalled = [this](int id) { return id != missingPack; };
        env.languageCheckPackage = [this] { return packagesUsable; };
        env.applicationPathForBundle = [](const QString&) { return QString(); };
        return env;
    }
    // Creates a real directory, because the import logic distinguishes existing paths from ones
    // such as "/gone".
    QString folder(const char* name) {
        const QString path = QString::fromStdString(qv::paths::dataHome()) + "/" + name;
        QDir().mkpath(path);
        return path;
    }
    QString firmware = "0G01";
    int missingPack = 16;
    bool packagesUsable = true;
};

TEST_F(Imports, ProfilesAreFittedToTheDeviceType) {
    QVMonitorConfigController* s = store();
    const QString app = folder("CustomApp");
    // Command 150 points to an existing folder and 151 to a missing one, while 152 is not listed
    // at all. Of the three, only 150 survives the fitting.
    s->setCommonValue(
        QVariantList{QVariantMap{{"Application Command", 150}, {"Application Location", app}},
                     QVariantMap{{"Application Command", 151}, {"Application Location", "/gone"}}},
        kComApplicationList);
    // In these cases unit 1 is millimetres and unit 0 is inches.
    auto size = [](double w, double h, int unit) {
        return QVariantMap{{"Custom Pagesize", QVariantMap{{"Width", w}, {"Height", h}, {"Unit", unit}}},
                           {"Page Size Code", 99}};
    };
    // 8.5 by 14 inches is about 216 by 356 mm and is kept on a Harrier. With 220 by 300 mm it is
    // therefore the width, not the length, that does not fit.
    struct Case {
        const char* what;
        QVariantMap profile;
        int deviceType;
        bool keepsSize;
    } sizes[] = {
        {"220 by 300 mm on a Harrier", size(220, 300, 1), 51, false},
        {"220 by 300 mm on an Osprey", size(220, 300, 1), 40, true},
        {"A4 on a Harrier", size(210, 297, 1), 51, true},
        {"8.5 by 14 inches on a Harrier", size(8.5, 14, 0), 51, true},
        {"1 by 1 inch on a Harrier", size(1, 1, 0), 51, false},
        {"1 by 1 inch on a mobile scanner", size(1, 1, 0), 30, true},
    };
    for (const Case& c : sizes) {
        const QVariantMap out = s->mergeProfileValueWithDeviceType(c.profile, c.deviceType);
        EXPECT_EQ(out.contains("Custom Pagesize"), c.keepsSize) << c.what;
        // A dropped custom size also resets the code from 99 to 0, so the profile does not refer
        // to a size it no longer has.
        EXPECT_EQ(out.value("Page Size Code").toInt(), c.keepsSize ? 99 : 0) << c.what;
    }
    struct App {
        int id, expected;
    } apps[] = {{150, 150}, {151, 0}, {152, 0}, {9999, 0}, {210, 0}, {55, 55}, {0, 0}};
    for (const App& a : apps)
        EXPECT_EQ(s->mergeProfileValueWithDeviceType(profile("P", {{"Application ID", a.id}}), 51)
                      .value("Application ID")
                      .toInt(),
                  a.expected)
            << a.id;
    // 210 fell back to 0 in the table above; once the callback gives it an existing location, the
    // same profile keeps its application.
    s->extAppLocation = [app](int command) { return command == 210 ? app : QString(); };
    EXPECT_EQ(s->mergeProfileValueWithDeviceType(profile("P", {{"Application ID", 210}}), 51)
                  .value("Application ID")
                  .toInt(),
              210);

    // A receipt language whose pack is missing takes the default; a pack check that cannot run
    // gives the automatic languages; photos and automatic languages are left alone.
    const QVariantList configs{QVariantMap{{"DocType", 3}, {"PaperLagOcr", 1008}},
                               QVariantMap{{"DocType", 1}, {"PaperLagOcr", 99}, {"PDFLagOcr", 99}},
                               QVariantMap{{"DocType", 4}, {"PaperLagOcr", 16}}};
    // Pack 16 is the missing one, yet document type 4 keeps language 16 because photos are not
    // checked.
    const QVariantMap fitted = s->mergeProfileValueWithDeviceType(profile("P", {{"Configs", configs}}), 51);
    auto config = [](const QVariantMap& p, int d) {
        return QVMonitorConfigController::getProfileConfigFromProfileConfigs(p.value("Configs").toList(), d);
    };
    EXPECT_EQ(config(fitted, 3).value("PaperLagOcr").toInt(), s->getDefaultOCRLanguage(3));
    EXPECT_EQ(config(fitted, 1).value("PaperLagOcr").toInt(), 99);
    EXPECT_EQ(config(fitted, 4).value("PaperLagOcr").toInt(), 16);
    // Takes effect on the store already in use. Language 11 then becomes 99 for document type 1,
    // and 1002 becomes 1000 for receipts, as the two have different automatic values.
    packagesUsable = false;
    const QVariantList docs{QVariantMap{{"DocType", 1}, {"PaperLagOcr", 11}, {"PDFLagOcr", 11}},
                            QVariantMap{{"DocType", 3}, {"PaperLagOcr", 1002}}};
    const QVariantMap unchecked = s->mergeProfileValueWithDeviceType(profile("P", {{"Configs", docs}}), 51);
    EXPECT_EQ(config(unchecked, 1).value("PDFLagOcr").toInt(), 99);
    EXPECT_EQ(config(unchecked, 1).value("PaperLagOcr").toInt(), 99);
    EXPECT_EQ(config(unchecked, 3).value("PaperLagOcr").toInt(), 1000);

    // Save folders this computer cannot use fall back to the root folder; network folders stay.
    const QString kept = folder("Kept");
    EXPECT_EQ(
        s->mergeProfileValueWithDeviceType(profile("P", {{"Save Folder", kept}}), 51).value("Save Folder"),
        kept);
    EXPECT_EQ(
        s->mergeProfileValueWithDeviceType(profile("P", {{"Save Folder", "/gone"}}), 51).value("Save Folder"),
        s->getFolderValueForKey(0));
    // The same missing path as above, but Destination 4 marks a network folder, so it is not
    // replaced.
    EXPECT_EQ(
        s->mergeProfileValueWithDeviceType(profile("P", {{"Save Folder", "/gone"}, {"Destination", 4}}), 51)
            .value("Save Folder"),
        "/gone");
}

TEST_F(Imports, AnotherScannersLocalProfilesAreCopiedToTheTarget) {
    QVMonitorConfigController* s = store();
    const QVariantList receipt{QVariantMap{{"DocType", 3}, {"Resolutions", 3}, {"PaperLagOcr", 1000}}};
    // The source mixes two plain local profiles, a network-folder profile and another user's
    // profile, so the result shows which kinds are copied.
    s->setProfiles(
        {mine("Scan", {{"Application ID", 150}}), mine("Receipts", {{"DocType", 3}, {"Configs", receipt}}),
         mine("NP", {{"Destination", 4}}), profile("OTHER", {{"UserID", "elsewhere"}}), mine("Taken")});
    s->setAllDevices({device("FC1", 17, {{"Profiles", entries({"Scan", "Receipts", "NP", "OTHER"})}}),
                      device("H1", 51, {{"AEDevice", 1}, {"Profiles", entries({"Taken"})}})});
    // The new value comes first and the profile ID last: the profile with the ID "Taken" is now
    // named "Scan". The imported "Scan" must therefore become "Scan_(1)".
    s->setProfileCommonValue("Scan", kPcSettingName, "Taken"); // the target already holds a "Scan"
    // Starts as true so that the later false can only have been written by the import.
    bool cloud = true;
    s->importScannerProfileForTamarack("H1", "FC1", &cloud);
    EXPECT_FALSE(cloud);
    const QStringList target = listOf("H1");
    ASSERT_EQ(target.size(), 4); // its own, then Scan, Receipts and the network-folder profile
    EXPECT_EQ(target.first(), "Taken");
    QStringList names;
    // Skips the target's own first entry. Each copy gets a new 32-character ID, so copies are
    // recognised by name.
    for (const QString& id : target.mid(1)) {
        const QVariantMap p = s->getProfileWithID(id);
        EXPECT_EQ(id.size(), 32);
        names << p.value("Setting Name").toString();
        if (names.last() == "Scan_(1)") {
            EXPECT_EQ(p.value("Application ID").toInt(), 0); // not installed
        }
        if (names.last() == "Receipts") {
            EXPECT_EQ(p.value("LongPageSizeScan").toInt(), 1);
        }
    }
    EXPECT_EQ(names, (QStringList{"Scan_(1)", "Receipts", "NP"}));
    // The source list stays as it was, since the import copies profiles instead of moving them.
    EXPECT_EQ(listOf("FC1"), (QStringList{"Scan", "Receipts", "NP", "OTHER"}));

    // Firmware without network-folder profiles takes only the plain ones; a scanner never imports
    // from itself.
    firmware = "0S10";
    // The flag pointer may be null. Scan and Receipts are copied again although earlier copies
    // exist, and NP is held back by the firmware, so the four entries become six.
    s->importScannerProfileForTamarack("H1", "FC1", nullptr);
    EXPECT_EQ(listOf("H1").size(), 6);
    s->importScannerProfileForTamarack("H1", "H1", nullptr);
    EXPECT_EQ(listOf("H1").size(), 6);
}

} // namespace
