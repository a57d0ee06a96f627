#include "ConfigTestSupport.h"

#include "ConfigActions.h"
#include "QVCommonFunc.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

class Actions : public StoreTest {};

TEST_F(Actions, ProfileOpenAnswersWithTheWholeConfiguration) {
    QVMonitorConfigController* s = store();
    s->setAllDevices({device("SN1", 40)});
    const QVariantMap answer = handleProfileOpen(s);
    EXPECT_EQ(answer.value("ERROR_CODE").toInt(), 0);
    EXPECT_EQ(answer.value("Common").toMap().value("Reception Port").toInt(), 53220);
    EXPECT_EQ(answer.value("Devices").toList().size(), 1);
    EXPECT_TRUE(answer.contains("Profiles"));
    EXPECT_TRUE(answer.contains("Templates"));
    EXPECT_EQ(readSettingFile().value("Devices").toList().size(), 1);
}

TEST_F(Actions, EnvSettingSaveMovesFoldersRenamesAndSwitchesSync) {
    QVMonitorConfigController* s = store();
    const QString me = s->getCommonValueForKey(kComUserID).toString();
    const QString oldRoot = s->getFolderValueForKey(0).toString();
    s->setProfiles(
        {profile("A", {{"UserID", me}, {"Destination", 0}, {"Save Folder", oldRoot + "/Receipts"}})});
    s->setAllDevices(
        {device("H1", 51,
                {{"Profiles", QVariantList{QVariantMap{{"ID", "A"}}}}, {"Current Profile ID", "A"}}),
         device("H2", 51, {{"Profiles", QVariantList{QVariantMap{{"ID", "A"}}}}})});
    QVariantMap common = s->getCommonInfo();
    common.insert("Folder", QVariantMap{{"RootFolder", "/data/New"}, {"RootFolderType", 0}});
    common.insert("UserName", "Scanning Desk");
    common.insert("ProfileSync", 0);
    common.insert("Not A Setting", 1);
    ASSERT_EQ(handleEnvSettingSave(s, {{"Common", common}, {"UpdateProfile", 1}}, "H1"), 0);
    EXPECT_EQ(s->getProfileCommonValueForKey(kPcSaveFolder, "A"), "/data/New/Receipts");
    EXPECT_EQ(s->getProfileCommonValueForKey(kPcUserName, "A"), "Scanning Desk");
    EXPECT_EQ(QVCommonFunc::readHostInfoForKey(kHostUserName), "Scanning Desk");
    EXPECT_EQ(QVCommonFunc::readHostInfoForKey(kHostHasModifiedUserName).toInt(), 1);
    EXPECT_FALSE(s->getCommonInfo().contains("Not A Setting"));
    // Sync off: the second Harrier got its own copy.
    EXPECT_NE(s->getDeviceAllProfileID("H2").value(0), "A");
    EXPECT_EQ(readSettingFile().value("Common").toMap().value("UserName"), "Scanning Desk");
}

TEST_F(Actions, EnvSettingSaveReportsAFailedSave) {
    ConfigEnvironment env = fixedEnvironment();
    bool fail = false;
    env.writeSettingFile = [&fail, inner = env.writeSettingFile](const QString& p, const QVariantMap& r) {
        return !fail && inner(p, r);
    };
    QVMonitorConfigController::setEnvironment(env);
    QVMonitorConfigController* s = store();
    fail = true;
    EXPECT_EQ(handleEnvSettingSave(s, {{"Common", QVariantMap{{"AutoStart", 1}}}}, QString()), 3);
    EXPECT_EQ(s->getCommonValueForKey(kComAutoStart).toInt(), 0); // the change was discarded
    EXPECT_EQ(handleProfileOpen(s).value("ERROR_CODE").toInt(), 3);
}

} // namespace
