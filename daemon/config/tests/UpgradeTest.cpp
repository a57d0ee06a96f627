#include "ConfigTestSupport.h"

#include "QVCommonFunc.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"

using namespace qv::config;
using namespace qv::config::testing;

namespace {

class Upgrade : public StoreTest {
protected:
    static QVariantMap oldFile(const QString& version) {
        const QVariantMap local{
            {"ProfileID", "MINE"},
            {"UserID", "HOST-ID"},
            {"Destination", 0},
            {"Page Size Code", 0},
            {"NotRegisterToDazu", 1},
            {"UseAISettings", 0},
            {"Configs", QVariantList{QVariantMap{{"DocType", 1},
                                                 {"AutoHosei", 1},
                                                 {"File naming method", 2},
                                                 {"TextOCRMethod", 1}},
                                     QVariantMap{{"DocType", 3}, {"File Split", 0}},
                                     QVariantMap{{"DocType", 4}, {"File Split", 0}, {"AutoHosei", 1}}}}};
        QVariantMap other = local;
        other.insert("ProfileID", "THEIRS");
        other.insert("UserID", "OTHER-ID");
        return {{"Version", version},
                {"ProfileVersion", "7"},
                {"Common", QVariantMap{{"UserID", "HOST-ID"}, {"UserName", "Desk"}}},
                {"Profiles", QVariantList{local, other}},
                {"Devices", QVariantList{device("SN51", 51,
                                                {{"Profiles", QVariantList{QVariantMap{{"ID", "MINE"}}}}})}}};
    }
};

QVariantMap configOf(const QVariantMap& profile, int docType) {
    return QVMonitorConfigController::getProfileConfigFromProfileConfigs(profile.value("Configs").toList(),
                                                                         docType);
}

TEST_F(Upgrade, VersionOneRunsEveryStepOnceAndEndsAtNine) {
    writeSettingFile(oldFile("1"));
    QVMonitorConfigController* s = store();
    ASSERT_NE(s, nullptr);
    const QVariantMap mine = s->getProfileWithID("MINE");
    EXPECT_EQ(configOf(mine, 4).value("AutoHosei").toInt(), 0);             // photo settings (V <= 2)
    EXPECT_EQ(configOf(mine, 1).value("Use File index digits").toInt(), 0); // use digits (V <= 3)
    EXPECT_EQ(configOf(mine, 3).value("Use File index digits").toInt(), 1);
    EXPECT_EQ(configOf(mine, 3).value("File Split").toInt(), 1); // receipts (V <= 4)
    EXPECT_EQ(configOf(mine, 4).value("File Split").toInt(), 1); // photos (V <= 5)
    EXPECT_EQ(mine.value("Paper Tilt Correction").toInt(), 1);   // Harrier profile (V <= 7)
    EXPECT_EQ(configOf(mine, 1).value("TextOCRMethod").toInt(), 3);
    EXPECT_TRUE(configOf(mine, 1).contains("WordSettings"));
    EXPECT_EQ(s->getDeviceValueForKey(kDevAEDevice, "SN51").toInt(), 0);
    const QVariantMap file = readSettingFile();
    EXPECT_EQ(file.value("Version"), "9");
    EXPECT_EQ(file.value("ProfileVersion"), "9");
    // The drag-to helper files were completed (V <= 6).
    const QVariantMap sharePoint = qv::plist::readPlist(QVMonitorConfigController::getDragToXXXPlistPath(
                                                            "HandOffSharePointOnlineSetting.plist"))
                                       .toMap();
    EXPECT_EQ(sharePoint.value("LaunchMode").toInt(), 4);
    EXPECT_EQ(sharePoint.value("ShowSetting").toInt(), 1);
    EXPECT_TRUE(sharePoint.value("Quvindra Settings").toMap().contains("launchURL"));

    // Another computer's profile keeps its values through every step.
    const QVariantMap theirs = s->getProfileWithID("THEIRS");
    EXPECT_EQ(configOf(theirs, 4).value("AutoHosei").toInt(), 1);
    EXPECT_EQ(configOf(theirs, 3).value("File Split").toInt(), 0);
    EXPECT_FALSE(configOf(theirs, 1).contains("Use File index digits"));

    // A second open runs no per-version step again.
    s->setProfileConfigValue(1, kPfAutoHosei, 4, "MINE");
    s->setProfileConfigValue(0, kPfFileSplit, 3, "MINE");
    ASSERT_EQ(s->saveConfig(), kConfigSuccess);
    const QVariantMap again = restart()->getProfileWithID("MINE");
    EXPECT_EQ(configOf(again, 4).value("AutoHosei").toInt(), 1);
    EXPECT_EQ(configOf(again, 3).value("File Split").toInt(), 0);
}

TEST_F(Upgrade, DragToFileWithShowSettingEndsWithZero) {
    const QString path =
        QVMonitorConfigController::getDragToXXXPlistPath("HandOffSharePointOnlineSetting.plist");
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(qv::plist::writePlist(path, QVariantMap{{"ShowSetting", 1}, {"LaunchMode", 2}},
                                      qv::plist::Format::Xml));
    writeSettingFile(oldFile("6"));
    ASSERT_NE(store(), nullptr);
    const QVariantMap file = qv::plist::readPlist(path).toMap();
    EXPECT_EQ(file.value("ShowSetting").toInt(), 0);
    EXPECT_EQ(file.value("LaunchMode").toInt(), 2);
}

TEST_F(Upgrade, AccountingTokensMoveToTheKeyringNeverToAFile) {
    const QString oldInfo = QVMonitorConfigController::getDragToXXXPlistPath("QuvindraDazuQBOInfo.plist");
    QDir().mkpath(QFileInfo(oldInfo).absolutePath());
    ASSERT_TRUE(qv::plist::writePlist(oldInfo,
                                      QVariantMap{{"CompanyName", "Example Ltd"},
                                                  {"realmId", "4620"},
                                                  {"access_token", "AT-secret"},
                                                  {"refresh_token", "RT-secret"}},
                                      qv::plist::Format::Xml));
    QVariantMap file = oldFile("8");
    QVariantList profiles = file.value("Profiles").toList();
    QVariantMap mine = profiles.first().toMap();
    mine.insert("Application ID", 402);
    profiles[0] = mine;
    file.insert("Profiles", profiles);
    writeSettingFile(file);
    QVMonitorConfigController* s = store();
    ASSERT_NE(s, nullptr);

    const QString link = QVMonitorConfigController::getDragToXXXPlistPath("QBOLinkCompanyInfo.plist");
    QFile linkFile(link);
    ASSERT_TRUE(linkFile.open(QIODevice::ReadOnly));
    const QByteArray linkBytes = linkFile.readAll();
    EXPECT_TRUE(linkBytes.contains("Example Ltd"));
    EXPECT_FALSE(linkBytes.contains("secret"));
    QFile old(oldInfo);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_FALSE(old.readAll().contains("secret"));
    std::string token;
    EXPECT_EQ(keyring->find({"", "4620.access_token", "", ""}, &token), 0);
    EXPECT_EQ(token, "AT-secret");

    const QVariantMap bridge =
        s->getProfileWithID("MINE").value("Extension App Settings").toMap().value("QBOBridge").toMap();
    EXPECT_EQ(bridge.value("SelectedCompanyId"), "4620");
    EXPECT_EQ(bridge.value("STQBOShowWithFinder").toInt(), 1);
    qv::Defaults menu(QString(qv::kSuitePrefix) + ".QuvindraDazuNewQMSetting");
    EXPECT_EQ(menu.mapValue("Zereverer Settings")
                  .value("Extension App Settings")
                  .toMap()
                  .value("QBOBridge")
                  .toMap()
                  .value("SelectedCompanyId"),
              "4620");
}

TEST_F(Upgrade, UserNameFollowsTheHostInformation) {
    ASSERT_EQ(QVCommonFunc::updateHostInfoForKey(kHostUserName, "Renamed"), 0u);
    writeSettingFile(oldFile("9"));
    QVMonitorConfigController* s = store();
    EXPECT_EQ(s->getCommonValueForKey(kComUserName), "Renamed");
    EXPECT_EQ(s->getProfileWithID("MINE").value("UserName"), "Renamed");
    EXPECT_FALSE(s->getProfileWithID("THEIRS").contains("UserName"));
}

TEST_F(Upgrade, NoFeedbackOfTheRegistrationEngineTurnsIntoInfoAutoHosei) {
    qv::Defaults reg(QString(qv::kSuitePrefix) + ".QvhRegister");
    ASSERT_TRUE(reg.setValue("NoFeedback", 1));
    ASSERT_NE(store(), nullptr);
    EXPECT_EQ(store()->getCommonValueForKey(kComInfoAutoHosei).toInt(), 0);
    EXPECT_FALSE(reg.isStored("NoFeedback"));
}

} // namespace
