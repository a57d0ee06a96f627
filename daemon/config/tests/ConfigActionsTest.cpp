/*
 * Checks the handlers that answer configuration requests by changing the store and saving it. The
 * tests call a handler with a request map, then compare its return code, the store in memory and
 * the setting file on disk. Success is 0. A save that fails, or a request that cannot be applied,
 * answers 3 and must leave the store without the changes it had begun to take over. The Actions
 * fixture can make file writes fail on demand to reach that path.
 */
#include "ConfigTestSupport.h"

#include "ConfigActions.h"
#include "QVCommonFunc.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

class Actions : public StoreTest {
protected:
    // Stores made from now on fail to write the setting file while `failWrites` is set.
    void failWritesWhenAsked() {
        // Call this before store(), because an open store is not given the new environment.
        // `inner` holds the original writer, captured before the member is overwritten, and
        // `failWrites` is read at each write, so a test can save good data first and fail later.
        ConfigEnvironment env = fixedEnvironment();
        env.writeSettingFile = [this, inner = env.writeSettingFile](const QString& p, const QVariantMap& r) {
            return !failWrites && inner(p, r);
        };
        QVMonitorConfigController::setEnvironment(env);
    }
    bool failWrites = false;
};

TEST_F(Actions, ProfileOpenAnswersWithTheWholeConfiguration) {
    QVMonitorConfigController* s = store();
    s->setAllDevices({device("SN1", 40)});
    const QVariantMap answer = handleProfileOpen(s);
    EXPECT_EQ(answer.value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(answer.value("Common").toMap().value("Reception Port").toInt(), 53220);
    EXPECT_EQ(answer.value("Devices").toList().size(), 1);
    EXPECT_TRUE(answer.contains("Profiles"));
    EXPECT_TRUE(answer.contains("Templates"));
    // The test never saves by itself, so the device can only be in the file because opening the
    // profiles saves the store.
    EXPECT_EQ(readSettingFile().value("Devices").toList().size(), 1);
}

TEST_F(Actions, EnvSettingSaveMovesFoldersRenamesAndSwitchesSync) {
    QVMonitorConfigController* s = store();
    const QString me = s->getCommonValueForKey(kComUserID).toString();
    const QString oldRoot = s->getFolderValueForKey(0).toString();
    // The folder lies under the old root and the profile carries this computer's user ID, so a
    // changed root and a changed user name should both reach it.
    s->setProfiles(
        {profile("A", {{"UserID", me}, {"Destination", 0}, {"Save Folder", oldRoot + "/Receipts"}})});
    s->setAllDevices(
        {device("H1", 51,
                {{"Profiles", QVariantList{QVariantMap{{"ID", "A"}}}}, {"Current Profile ID", "A"}}),
         device("H2", 51, {{"Profiles", QVariantList{QVariantMap{{"ID", "A"}}}}})});
    // Starts from the complete current settings, so the values not edited below are sent back
    // unchanged.
    QVariantMap common = s->getCommonInfo();
    common.insert("Folder", QVariantMap{{"RootFolder", "/data/New"}, {"RootFolderType", 0}});
    common.insert("UserName", "Scanning Desk");
    // Both devices of type 51 share profile "A"; turning synchronisation off means they may no
    // longer do so.
    common.insert("ProfileSync", 0);
    common.insert("Not A Setting", 1);
    ASSERT_EQ(handleEnvSettingSave(s, {{"Common", common}, {"UpdateProfile", 1}}, "H1"), 0);
    // Only the old root at the front is exchanged; the "/Receipts" part below it is kept.
    EXPECT_EQ(s->getProfileCommonValueForKey(kPcSaveFolder, "A"), "/data/New/Receipts");
    EXPECT_EQ(s->getProfileCommonValueForKey(kPcUserName, "A"), "Scanning Desk");
    // The name is also kept in the host information, together with a mark that it has been
    // changed.
    EXPECT_EQ(QVCommonFunc::readHostInfoForKey(kHostUserName), "Scanning Desk");
    EXPECT_EQ(QVCommonFunc::readHostInfoForKey(kHostHasModifiedUserName).toInt(), 1);
    EXPECT_FALSE(s->getCommonInfo().contains("Not A Setting"));
    // Sync off: the second Harrier got its own copy.
    EXPECT_NE(s->getDeviceAllProfileID("H2").value(0), "A");
    EXPECT_EQ(readSettingFile().value("Common").toMap().value("UserName"), "Scanning Desk");
}

TEST_F(Actions, EnvSettingSaveReportsAFailedSave) {
    failWritesWhenAsked();
    QVMonitorConfigController* s = store();
    failWrites = true;
    // The setting has a default of 0, so finding 1 in the store afterwards would mean that a
    // failed save had left its change behind.
    EXPECT_EQ(handleEnvSettingSave(s, {{"Common", QVariantMap{{"AutoStart", 1}}}}, QString()), 3);
    EXPECT_EQ(s->getCommonValueForKey(kComAutoStart).toInt(), 0); // the change was discarded
    // Opening the profiles saves too, so it reports the same failure.
    EXPECT_EQ(handleProfileOpen(s).value("ERROR_CODE").toInt(), 3);
}

TEST_F(Actions, ProfileSaveAllStoresTheSentListsAndKeepsTheRestOfEachDevice) {
    QVMonitorConfigController* s = store();
    s->setProfiles({profile("A"), profile("B")});
    s->setAllDevices({device("R1", 16,
                             {{"Profiles", QVariantList{QVariantMap{{"ID", "A"}}}},
                              {"Current Profile ID", "A"},
                              {"HasLocalHost", 1}}),
                      device("H1", 51, {{"Profiles", QVariantList{}}})});
    ASSERT_EQ(s->saveConfig(), 0);
    QStringList marked;
    const auto mark = [&](const QString& serial) { marked << serial; };
    // The reverse of the order in which the profiles are listed, so the check on the file shows
    // that the device's own order is stored.
    const QVariantList entries{QVariantMap{{"ID", "B"}}, QVariantMap{{"ID", "A"}}};
    const QVariantMap request{
        {"DeviceSerialNo", "R1"},
        {"Profiles", QVariantList{profile("A"), profile("B", {{"Setting Name", "Bills"}})}},
        {"Devices", QVariantList{QVariantMap{{"DeviceSerialNo", "R1"},
                                             {"DeviceName", "renamed"},
                                             {"Profiles", entries},
                                             {"Current Profile ID", "B"}}}}};
    // Compared with the file rather than the store, which shows that the handler has saved.
    ASSERT_EQ(handleProfileSaveAll(s, request, mark), 0);
    const QVariantMap file = readSettingFile();
    const QVariantMap r1 = file.value("Devices").toList().at(0).toMap();
    EXPECT_EQ(r1.value("Profiles").toList(), entries);
    EXPECT_EQ(r1.value("Current Profile ID"), "B");
    EXPECT_EQ(r1.value("HasLocalHost").toInt(), 1) << "keys the request does not carry stay";
    EXPECT_NE(r1.value("DeviceName"), "renamed") << "only the profile list and selection are taken";
    EXPECT_EQ(s->getProfileCommonValueForKey(kPcSettingName, "B"), "Bills");
    EXPECT_TRUE(marked.isEmpty()) << "a Raven keeps no profile order";

    // Aimed at the device of type 51, whose serial number is passed to `mark`. An empty device
    // list is accepted here, unlike the missing one at the end of this test.
    QVariantMap harrier = request;
    harrier.insert("DeviceSerialNo", "H1");
    harrier.insert("Devices", QVariantList{});
    ASSERT_EQ(handleProfileSaveAll(s, harrier, mark), 0);
    EXPECT_EQ(marked, QStringList{"H1"});

    // A device without a serial number: the save answers 3 and the profiles taken over are dropped.
    QVariantMap broken = request;
    // Profile "C" is sent in place of "A" and "B", so finding "A" and no "C" afterwards shows that
    // the list taken over was undone.
    broken.insert("Profiles", QVariantList{profile("C")});
    broken.insert("Devices", QVariantList{QVariantMap{{"Profiles", entries}}});
    EXPECT_EQ(handleProfileSaveAll(s, broken, mark), 3);
    EXPECT_FALSE(s->getProfileWithID("A").isEmpty());
    EXPECT_TRUE(s->getProfileWithID("C").isEmpty());
    broken.remove("Devices");
    EXPECT_EQ(handleProfileSaveAll(s, broken, mark), 3) << "no device list";
    EXPECT_TRUE(s->getProfileWithID("C").isEmpty());
}

TEST_F(Actions, ProfileSaveAllReportsAFailedSave) {
    failWritesWhenAsked();
    QVMonitorConfigController* s = store();
    s->setProfiles({profile("A")});
    s->setAllDevices({device("R1", 16)});
    // Has to happen before `failWrites` is set, since it needs a working writer.
    ASSERT_EQ(s->saveConfig(), 0);
    failWrites = true;
    const QVariantMap request{{"DeviceSerialNo", "R1"},
                              {"Profiles", QVariantList{profile("Z")}},
                              {"Devices", QVariantList{QVariantMap{{"DeviceSerialNo", "R1"}}}}};
    // The request itself is valid, so the 3 comes from the write alone, and the old profile list
    // must be back in the store.
    EXPECT_EQ(handleProfileSaveAll(s, request, {}), 3);
    EXPECT_TRUE(s->getProfileWithID("Z").isEmpty());
    EXPECT_FALSE(s->getProfileWithID("A").isEmpty());
}

} // namespace
