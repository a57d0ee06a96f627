/*
 * Checks how the configuration store gives scanners their profiles and takes them away again. The
 * Devices fixture writes a plist of default profiles and points QV_SHARE_DIR at it. Its
 * environment callbacks read fixture fields, so a test sets the country, firmware or managed type
 * first and connects a scanner afterwards. Those tests follow the profile ids through first
 * connection, reconnection, takeover by another scanner and removal. The Profiles tests skip
 * connecting and put devices and profiles straight into the store, to check sync, ownership,
 * folder moves and the derived scan profile.
 */
#include "ConfigTestSupport.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

// The three inserts come after the caller's extras, so a TemplateID, Setting Name or Configs
// passed in extra is overwritten. Only other keys, such as "SupportDevice" or "Destination", get
// through.
QVariantMap defaultProfile(int templateId, const char* name, QVariantMap extra = {}) {
    extra.insert("TemplateID", templateId);
    // The name is given per language, while a stored profile holds one plain string. The Japanese
    // "x" would show up in a test if the wrong language were taken.
    extra.insert("Setting Name", QVariantMap{{"English", name}, {"Japanese", "x"}});
    // The second entry has only a DocType, so a check over all configs also covers values that
    // filling has to add, not just those it has to change.
    extra.insert("Configs",
                 QVariantList{QVariantMap{{"DocType", 1}, {"Skip Blank Page", 1}, {"Button Defination", 1}},
                              QVariantMap{{"DocType", 3}}});
    return extra;
}

// Each default below stands for one filter rule: 3 and 12 for the region, 44 for AE scanners, 47
// for its "SupportDevice" types and 5 for its "Destination" of 3. Templates 1 and 36 carry no such
// condition and reach both regions.
class Devices : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        share = QString::fromStdString(qv::paths::configHome()) + "/share";
        const QVariantList profiles{
            defaultProfile(1, "Basic", {{"Save Folder", "/nowhere"}}),
            defaultProfile(3, "Region three"),
            defaultProfile(12, "Region twelve"),
            defaultProfile(36, "Documents"),
            defaultProfile(44, "Accounting"),
            defaultProfile(47, "Receipts", {{"SupportDevice", QVariantList{17, 19}}}),
            defaultProfile(5, "Cloud", {{"Destination", 3}}),
        };
        writeRaw(share + "/QvhResident/DefaultSetting.plist",
                 qv::plist::toPlistData(profiles, qv::plist::Format::Xml));
        // The file and the variable are in place before a test body first calls store(), so a
        // connection finds these defaults.
        qputenv("QV_SHARE_DIR", share.toUtf8());
    }
    void TearDown() override {
        // The environment belongs to the whole process; left set, it would send later tests in the
        // same run to this share folder.
        qunsetenv("QV_SHARE_DIR");
        StoreTest::TearDown();
    }
    ConfigEnvironment environment() override {
        ConfigEnvironment env = fixedEnvironment();
        // The callbacks capture the fixture and read the field at call time. A test can therefore
        // assign country, ae, firmware or managed after the store exists, and the next connection
        // sees the new value.
        env.countryCode = [this] { return country; };
        env.isAEDevice = [this] { return ae; };
        env.connectedFirmwareVersion = [this] { return firmware; };
        env.profileManagedType = [this] { return managed; };
        env.modelName = [](int t) { return QStringLiteral("Model%1").arg(t); };
        return env;
    }
    // Gives template numbers in place of the generated profile ids, in the order of the scanner's
    // own list, so comparisons check the order as well as the content.
    QStringList templatesOf(const QString& serial) {
        QStringList out;
        for (const QString& id : store()->getDeviceAllProfileID(serial))
            out << store()->getProfileWithID(id).value("TemplateID").toString();
        return out;
    }

    QString share;
    QString country = "DE";
    bool ae = false;
    QString firmware = "1.0";
    int managed = 0;
};

TEST_F(Devices, FirstConnectionGetsFilteredDefaultsAndTheirTemplate) {
    QVMonitorConfigController* s = store();
    s->checkAndAddDefaultDeviceProfiles(16, "RV1");
    const QVariantMap dev = s->getDeviceConfigWithSerialNo("RV1");
    // Type 16 has the serial number added to its model name, whereas type 18 further down is named
    // by the model alone.
    EXPECT_EQ(dev.value("DeviceName"), "Model16-RV1");
    EXPECT_EQ(dev.value("FirmwareVersion"), "1.0");
    EXPECT_EQ(dev.value("FirmCategory").toInt(), 0);
    // Outside the Americas template 3 is kept and 12 dropped; no AE scanner: no AE templates; no
    // cloud: no cloud profile; template 47 is only for types 17 and 19.
    EXPECT_EQ(templatesOf("RV1"), (QStringList{"1", "3", "36"}));
    // The selected profile is template 36, the last of the three, so selection does not simply
    // take the head of the list.
    const QVariantMap selected = s->getProfileWithCurrentDeviceSerialNo("RV1");
    EXPECT_EQ(selected.value("TemplateID").toInt(), 36);
    EXPECT_EQ(selected.value("Setting Name"), "Documents");
    EXPECT_EQ(selected.value("UserID"), s->getCommonValueForKey(kComUserID));
    EXPECT_EQ(s->getCommonValueForKey(kComUserColor).toInt(), 1);

    // Only the country changes here: template 12 now takes the place of 3, and scanner RV1 keeps
    // what it was given before.
    country = "US";
    s->checkAndAddDefaultDeviceProfiles(18, "KS1");
    EXPECT_EQ(s->getDeviceValueForKey(kDevDeviceName, "KS1"), "Model18");
    EXPECT_EQ(templatesOf("KS1"), (QStringList{"1", "12", "36"}));

    // For an AE scanner the list is template 44 alone. Templates 1 and 36, which the other
    // scanners got, are left out, and so is 47 although type 19 is among its supported types.
    ae = true;
    s->checkAndAddDefaultDeviceProfiles(19, "CD1");
    EXPECT_EQ(templatesOf("CD1"), (QStringList{"44"}));

    // An unknown type and an empty serial number both leave no record, so the count stays at RV1,
    // KS1 and CD1.
    s->checkAndAddDefaultDeviceProfiles(99, "BAD");
    s->checkAndAddDefaultDeviceProfiles(16, "");
    EXPECT_EQ(s->getAllDevices().size(), 3);
}

TEST_F(Devices, FillingAdaptsToTheDeviceType) {
    QVMonitorConfigController* s = store();
    const QVariantMap filled =
        s->fillDefaultProfile(defaultProfile(1, "Basic", {{"Save Folder", "/nowhere"}}), 40, false);
    // The template's own "/nowhere" gives way to the folder the store holds under key 0.
    EXPECT_EQ(filled.value("Save Folder"), s->getFolderValueForKey(0));
    // The template has a DocType only inside its configs, so this one on the profile itself comes
    // from filling.
    EXPECT_EQ(filled.value("DocType").toInt(), 1);
    EXPECT_EQ(filled.value("ProfileID").toString().size(), 32);
    for (const QVariant& c : filled.value("Configs").toList()) {
        // Type 40 turns the 1 of the first config into 0, and the button value becomes 2 in both
        // configs, including the one that had none.
        EXPECT_EQ(c.toMap().value("Skip Blank Page").toInt(), 0);
        EXPECT_EQ(c.toMap().value("Button Defination").toInt(), 2);
        EXPECT_TRUE(c.toMap().contains("WordSettings"));
    }
    // Twelve labels of 40 characters exceed both limits: ten labels remain, and the first is cut
    // to 32 characters. The list is given under "English" and comes back as a plain list, as the
    // name does.
    QVariantList labels;
    for (int i = 0; i < 12; ++i)
        labels << QString(40, QChar('a' + i));
    const QVariantMap maker = s->fillDefaultProfile(
        defaultProfile(1, "Maker", {{"Labels", QVariantMap{{"English", labels}}}, {"Application ID", 9999}}),
        16, true);
    // A fatal check, because first() on an empty list is not allowed.
    ASSERT_EQ(maker.value("Labels").toList().size(), 10);
    EXPECT_EQ(maker.value("Labels").toList().first().toString(), QString(32, QChar('a')));
    // An Application ID of 9999 in a template is stored as 10000.
    EXPECT_EQ(maker.value("Application ID").toInt(), 10000);
}

TEST_F(Devices, ReconnectionKeepsTheRecordAndLeavesACloudSelection) {
    QVMonitorConfigController* s = store();
    s->checkAndAddDefaultDeviceProfiles(16, "RV1");
    // A second scanner connects in between, so the later check on the last connected device can
    // only pass if reconnecting RV1 moves that record back.
    s->checkAndAddDefaultDeviceProfiles(17, "FC1");
    const QStringList ids = s->getDeviceAllProfileID("RV1");
    // Destination 3 makes the third profile a cloud profile, and the next line selects it.
    // Reconnecting then has to move the selection to the first profile while the list of ids stays
    // the same.
    ASSERT_EQ(s->setProfileCommonValue(3, kPcDestination, ids.at(2)), kConfigSuccess);
    ASSERT_EQ(s->setDeviceValue(ids.at(2), kDevCurrentProfileID, "RV1"), kConfigSuccess);
    firmware = "2.0";
    s->checkAndAddDefaultDeviceProfiles(16, "RV1");
    EXPECT_EQ(s->getLastConnectDeviceValueForKey(kDevDeviceSerialNo), "RV1");
    EXPECT_EQ(s->getAllDevices().size(), 2);
    EXPECT_EQ(s->getDeviceValueForKey(kDevFirmwareVersion, "RV1"), "2.0");
    EXPECT_EQ(s->getDeviceAllProfileID("RV1"), ids);
    EXPECT_EQ(s->getDeviceValueForKey(kDevCurrentProfileID, "RV1"), ids.at(0));
}

// With managed type 1, a second scanner of type 40 inherits the ids of the first. The record of
// OS1 disappears, and the equal profile count shows that the profiles were handed over and not
// copied.
TEST_F(Devices, ManagedTypeTakesOverTheLastScannerOfItsType) {
    managed = 1;
    QVMonitorConfigController* s = store();
    s->checkAndAddDefaultDeviceProfiles(40, "OS1");
    const QStringList ids = s->getDeviceAllProfileID("OS1");
    s->checkAndAddDefaultDeviceProfiles(40, "OS2");
    EXPECT_TRUE(s->getDeviceConfigWithSerialNo("OS1").isEmpty());
    EXPECT_EQ(s->getDeviceAllProfileID("OS2"), ids);
    EXPECT_EQ(s->getProfiles().size(), ids.size());
}

TEST_F(Devices, SharedProfilesPassBetweenHarriersAndMerlins) {
    QVMonitorConfigController* s = store();
    ASSERT_EQ(s->getCommonValueForKey(kComProfileSync).toInt(), 1);
    QList<bool> messages;
    QStringList reordered;
    // Both callbacks write into locals of this test, so they must not be called after it returns.
    s->setShowDefaultProfileMessage = [&](bool on) { messages << on; };
    s->markProfileOrderUpdated = [&](const QString& serial) { reordered << serial; };

    s->checkAndAddDefaultDeviceProfiles(51, "H1");
    const QStringList harrier = s->getDeviceAllProfileID("H1");
    ASSERT_FALSE(harrier.isEmpty());
    for (const QString& id : harrier)
        EXPECT_EQ(s->getProfileWithID(id).value("AppSettingsFolder").toString().size(), 5)
            << id.toStdString();
    // A Merlin connecting with profile sync on takes the Harrier's local profiles over.
    s->checkAndAddDefaultDeviceProfiles(52, "M1");
    EXPECT_EQ(s->getDeviceAllProfileID("M1"), harrier);
    EXPECT_EQ(s->getDeviceValueForKey(kDevDeviceName, "M1"), "Model52");
    // The Merlin also gets a selection: the first of the profiles it took over.
    EXPECT_EQ(s->getDeviceValueForKey(kDevCurrentProfileID, "M1"), harrier.first());
    EXPECT_EQ(s->getProfiles().size(), harrier.size());

    // A Harrier left without local profiles gets the shared defaults again, on every pair scanner.
    ASSERT_EQ(s->setDeviceValue(QVariantList{}, kDevProfiles, "H1"), kConfigSuccess);
    // Messages from the earlier connections are dropped, but reordered is not cleared. The single
    // "H1" expected below therefore also shows that neither of the first two connections reported
    // a changed order.
    messages.clear();
    s->checkAndAddDefaultDeviceProfiles(51, "H1");
    const QStringList again = s->getDeviceAllProfileID("H1");
    EXPECT_FALSE(again.isEmpty());
    EXPECT_TRUE(s->isLocalProfilesExistInDeviceWithSerialNumber("H1"));
    EXPECT_EQ(s->getDeviceAllProfileID("M1"), harrier + again);
    // The message is switched off and then on again, once each, while the defaults are restored.
    EXPECT_EQ(messages, (QList<bool>{false, true}));
    EXPECT_EQ(reordered, QStringList{"H1"});

    // With profile sync off a new Merlin gets defaults of its own.
    s->setCommonValue(0, kComProfileSync);
    s->checkAndAddDefaultDeviceProfiles(52, "M2");
    for (const QString& id : s->getDeviceAllProfileID("M2"))
        EXPECT_FALSE(harrier.contains(id) || again.contains(id));
}

TEST_F(Devices, RemovalTakesTheWifiTracesAndUnusedProfiles) {
    QVMonitorConfigController* s = store();
    s->checkAndAddDefaultDeviceProfiles(17, "FC1");
    s->checkAndAddDefaultDeviceProfiles(40, "OS1");
    ASSERT_EQ(s->setDeviceValue("02:00:00:00:00:17", kDevMacAddress, "FC1"), kConfigSuccess);
    // Builds one remembered connection; address and serial number sit one level down, inside
    // "AutoConnectInfo_ScannerInfo".
    auto entry = [](const char* mac, const char* serial) {
        return QVariantMap{
            {"AutoConnectInfo_ScannerInfo", QVariantMap{{"MacAddress", mac}, {"SerialNo", serial}}}};
    };
    // Removing FC1 must drop two of these: the second has its address under another serial number,
    // the third its serial number under another address. Either match is enough, and only the
    // entry of OS1 is left.
    s->setCommonValue(QVariantList{entry("02:00:00:00:00:40", "OS1"), entry("02:00:00:00:00:17", "OTHER"),
                                   entry("02:00:00:00:00:99", "FC1")},
                      kComWifiConnectedScanner);
    s->setCommonValue(QVariantList{"02:00:00:00:00:17", "02:00:00:00:00:40"}, kComWifiConnectedMacAddress);
    s->setCommonValue(QVariantMap{{"MacAddress", "02:00:00:00:00:17"}, {"SerialNo", "FC1"}}, kComWifiInfo);
    // Read before the removals, because the ids are needed to show that only the profiles of OS1
    // outlive FC1.
    const QStringList osProfiles = s->getDeviceAllProfileID("OS1");

    // A serial number that is not stored and an empty one give different error codes.
    EXPECT_EQ(s->removeDeviceWithSerialNo("NOPE"), kConfigDeviceNotFound);
    EXPECT_EQ(s->removeDeviceWithSerialNo(""), kConfigBadDevice);
    ASSERT_EQ(s->removeDeviceWithSerialNo("FC1"), kConfigSuccess);
    const QVariantList connected = s->getCommonValueForKey(kComWifiConnectedScanner).toList();
    ASSERT_EQ(connected.size(), 1);
    // The current Wi-Fi record pointed at FC1; after the removal it names OS1, the scanner of the
    // one remaining connection.
    EXPECT_EQ(s->getCommonValueForKey(kComWifiInfo).toMap().value("SerialNo"), "OS1");
    EXPECT_EQ(s->getCommonValueForKey(kComWifiConnectedMacAddress).toList(),
              QVariantList{"02:00:00:00:00:40"});
    EXPECT_EQ(s->getAllProfilesIDFromProfiles(), osProfiles);

    // With the last scanner gone no profile is in use, so the store ends up without profiles.
    ASSERT_EQ(s->removeDeviceWithSerialNo("OS1"), kConfigSuccess);
    EXPECT_TRUE(s->getProfiles().isEmpty());
}

// A taken name gets "_(n)" with the first free n, and an empty name counts as "(1)", so a second
// empty one becomes "(1)_(1)". If the suffix would pass the limit, the base is cut: 28 characters
// plus the four of "_(1)" make 32. A name that is not taken comes back unchanged, even at 36
// characters.
TEST(ProfileNames, AreUniqueWithinTheLimit) {
    const QString long32(32, QChar('L'));
    struct Case {
        QString name;
        QStringList names;
        int limit;
        QString expected;
    } cases[] = {
        {"Scan", {"Scan", "Scan_(1)"}, 32, "Scan_(2)"},
        {"Scan", {"Other"}, 32, "Scan"},
        {"", {"x"}, 32, "(1)"},
        {"", {"(1)"}, 32, "(1)_(1)"},
        {long32, {long32}, 32, long32.left(28) + "_(1)"},
        {long32 + "MORE", {}, 32, long32 + "MORE"},
        {long32, {long32, long32.left(28) + "_(1)"}, 32, long32.left(28) + "_(2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVMonitorConfigController::getProfileName(c.name, c.names, c.limit), c.expected)
            << c.name.toStdString();
}

class Profiles : public StoreTest {};

TEST_F(Profiles, AddedProfilesFollowProfileSync) {
    QVMonitorConfigController* s = store();
    // Types 51 and 52 share profiles under sync and type 40 does not. Of the pair, only M1 is
    // marked as an AE device.
    s->setAllDevices({device("H1", 51), device("M1", 52, {{"AEDevice", 1}}), device("O1", 40)});
    s->setCommonValue(1, kComProfileSync);
    s->addProfile(profile("P1"), "M1");
    // Application ID 402 is the exception to sharing: this profile stays with M1 even though sync
    // is on.
    s->addProfile(profile("QB", {{"Application ID", 402}}), "M1");
    EXPECT_EQ(s->getDeviceAllProfileID("H1"), QStringList{"P1"});
    EXPECT_EQ(s->getDeviceAllProfileID("M1"), (QStringList{"P1", "QB"}));
    EXPECT_TRUE(s->getDeviceAllProfileID("O1").isEmpty());
    s->setCommonValue(0, kComProfileSync);
    s->addProfile(profile("P2"), "M1");
    EXPECT_EQ(s->getDeviceAllProfileID("H1"), QStringList{"P1"});
    EXPECT_EQ(s->getDeviceAllProfileID("M1"), (QStringList{"P1", "QB", "P2"}));
    // P1 is listed by two scanners but stored once, so there are three profiles for the four list
    // entries.
    EXPECT_EQ(s->getProfiles().size(), 3);
}

// The profiles listed for a scanner that belong to another computer: those of this computer and
// those not stored do not count.
TEST_F(Profiles, OtherComputersProfilesOfAScannerAreCounted) {
    QVMonitorConfigController* s = store();
    const QString me = s->getCommonValueForKey(kComUserID).toString();
    s->setAllDevices({device("H1", 51), device("H2", 51)});
    s->setProfiles({profile("A", {{"UserID", me}}), profile("B", {{"UserID", "other-1"}}),
                    profile("C", {{"UserID", "other-2"}})});
    // A scanner's profile list consists of maps with an "ID", not of bare strings.
    const auto list = [](QStringList ids) {
        QVariantList entries;
        for (const QString& id : ids)
            entries << QVariantMap{{"ID", id}};
        return entries;
    };
    ASSERT_EQ(s->setDeviceValue(list({"A", "B", "C", "gone"}), kDevProfiles, "H1"), kConfigSuccess);
    ASSERT_EQ(s->setDeviceValue(list({"A"}), kDevProfiles, "H2"), kConfigSuccess);
    // Of the four entries, A is this computer's and "gone" is not stored, which leaves B and C.
    EXPECT_EQ(s->getOtherHostProfilesCount("H1"), 2);
    EXPECT_TRUE(s->hasOtherHostProfiles("H1"));
    EXPECT_EQ(s->getOtherHostProfilesCount("H2"), 0);
    EXPECT_FALSE(s->hasOtherHostProfiles("H2"));
    EXPECT_EQ(s->getOtherHostProfilesCount("unknown"), 0);
}

TEST_F(Profiles, SaveFolderMoveReplacesOnlyTheLeadingRoot) {
    QVMonitorConfigController* s = store();
    const QString me = s->getCommonValueForKey(kComUserID).toString();
    s->setProfiles({profile("A", {{"UserID", me}, {"Save Folder", "/d/R/Receipts"}}),
                    profile("B", {{"UserID", me}, {"Save Folder", "/d/ROld"}}),
                    profile("C", {{"UserID", me}, {"Save Folder", "/d/R/x/d/R/y"}}),
                    profile("D", {{"UserID", me}, {"Save Folder", "/d/R"}}),
                    profile("E", {{"UserID", "other"}, {"Save Folder", "/d/R/z"}})});
    // The new root comes first, the old one second. The old root must match whole path parts:
    // "/d/ROld" only shares its letters and stays. In C just the leading "/d/R" is replaced, not
    // the one further in, and E belongs to another user and is left alone.
    s->updateLocalHostSaveFolder("/n/N", "/d/R");
    auto folder = [s](const char* id) {
        return s->getProfileCommonValueForKey(kPcSaveFolder, id).toString();
    };
    EXPECT_EQ(folder("A"), "/n/N/Receipts");
    EXPECT_EQ(folder("B"), "/d/ROld");
    EXPECT_EQ(folder("C"), "/n/N/x/d/R/y");
    EXPECT_EQ(folder("D"), "/n/N");
    EXPECT_EQ(folder("E"), "/d/R/z");
}

TEST_F(Profiles, ScanProfileDerivation) {
    QVMonitorConfigController* s = store();
    // Command 150 is the only listed application, so the ids 205, 210 and 350 used below have no
    // entry here.
    s->setCommonValue(QVariantList{QVariantMap{{"Application Command", 150}, {"Support Format", 1}}},
                      kComApplicationList);
    const QVariantList twoFormats{QVariantMap{{"DocType", 1}, {"File Format", 1}},
                                  QVariantMap{{"DocType", 2}, {"File Format", 2}}};
    // C150 has DocType 0 and one config for each of two document types with different formats, so
    // the result shows which config was used for what.
    s->setProfiles({profile("C150", {{"Application ID", 150}, {"DocType", 0}, {"Configs", twoFormats}}),
                    profile("E205", {{"Application ID", 205}}), profile("E210", {{"Application ID", 210}}),
                    profile("X350", {{"Application ID", 350}})});
    ASSERT_EQ(s->saveConfig(), kConfigSuccess);
    // The derived profile loses "Configs", and its "Card Settings" carry file format 2, the value
    // from the DocType 2 entry.
    const QVariantMap c150 = s->getScanProfileWithProfile(s->getProfileWithID("C150"), 1);
    EXPECT_EQ(c150.value("Application ID").toInt(), 0);
    EXPECT_FALSE(c150.contains("Configs"));
    EXPECT_EQ(c150.value("Card Settings").toMap().value("File Format").toInt(), 2);
    EXPECT_EQ(s->getScanProfileWithProfile(s->getProfileWithID("E205"), 1).value("Application ID").toInt(),
              205);
    EXPECT_EQ(s->getScanProfileWithProfile(s->getProfileWithID("E210"), 1).value("Application ID").toInt(),
              0);
    // For E210 the stored profile reads 0 as well, while X350 is 0 only in the derived copy and
    // keeps 350 in the store.
    EXPECT_EQ(s->getProfileCommonValueForKey(kPcApplicationID, "E210").toInt(), 0);
    EXPECT_EQ(s->getScanProfileWithProfile(s->getProfileWithID("X350"), 1).value("Application ID").toInt(),
              0);
    EXPECT_EQ(s->getProfileCommonValueForKey(kPcApplicationID, "X350").toInt(), 350);
    // A map with nothing but a name gives an empty result, not a partly filled scan profile.
    EXPECT_TRUE(s->getScanProfileWithProfile(QVariantMap{{"Setting Name", "x"}}, 1).isEmpty());
}

} // namespace
