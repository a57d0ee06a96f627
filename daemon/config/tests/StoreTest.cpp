#include "ConfigTestSupport.h"

#include "QVCommonFunc.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QRegularExpression>

using namespace qv::config;
using namespace qv::config::testing;

namespace {

QStringList backupsBeside(const QString& path) {
    const QFileInfo info(path);
    QStringList out;
    for (const QString& name : QDir(info.absolutePath()).entryList(QDir::Files))
        if (name != info.fileName() && name.startsWith(info.completeBaseName())) out << name;
    return out;
}

QVariantMap networkProfile(const QString& id) {
    return profile(id, {{"Destination", 4},
                        {"UserID", "someone"},
                        {"SNetworkFolderInfo", QVariantMap{{"User", "alice"},
                                                           {"Password", "s3cret"},
                                                           {"Domain", "WORK"},
                                                           {"Path", "smb://files/scans"}}}});
}

using Store = StoreTest;

TEST_F(Store, FirstStartWritesVersionsAndCommonDefaults) {
    ASSERT_NE(store(), nullptr);
    const QVariantMap file = readSettingFile();
    EXPECT_EQ(file.value("Version"), "9");
    EXPECT_EQ(file.value("Modify"), "0");
    EXPECT_EQ(file.value("ProfileVersion"), "9");
    EXPECT_TRUE(file.value("Profiles").toList().isEmpty());
    EXPECT_TRUE(file.value("Devices").toList().isEmpty());
    const QVariantMap common = file.value("Common").toMap();
    EXPECT_EQ(common.value("Reception Port").toInt(), 53220);
    EXPECT_EQ(common.value("UserName"), "Desk Computer");
    EXPECT_EQ(common.value("UserID").toString().size(), 32);
    EXPECT_EQ(common.value("ReceiptSetting").toMap().value("Default Currency"), "EUR");
    EXPECT_EQ(common.value("TaxSettings").toList().size(), 5);
    EXPECT_FALSE(common.contains("UserColor"));
    EXPECT_FALSE(common.contains("Application List"));
    // The host information takes the user name of a first start.
    EXPECT_EQ(QVCommonFunc::readHostInfoForKey(kHostUserName), "Desk Computer");
}

TEST_F(Store, UnreadableFileIsKeptByteIdenticalAndDefaultsAreUsed) {
    const QByteArray garbage[] = {QByteArray("not a property list\n\x01\x02", 22),
                                  QByteArray("<?xml version=\"1.0\"?><plist><dict><key>Common</key><dict>"),
                                  QByteArray("bplist00\xd1\x01\x02", 11)};
    for (const QByteArray& bytes : garbage) {
        QVMonitorConfigController::deallocInstance();
        for (const QString& name : backupsBeside(settingPath()))
            QFile::remove(QFileInfo(settingPath()).absolutePath() + "/" + name);
        writeRaw(settingPath(), bytes);
        ASSERT_NE(store(), nullptr);
        const QStringList backups = backupsBeside(settingPath());
        ASSERT_EQ(backups.size(), 1) << bytes.toStdString();
        EXPECT_TRUE(QRegularExpression("^jp\\.co\\.quelt\\.QuvindraDazuSetting20260304050607\\.plist$")
                        .match(backups.first())
                        .hasMatch())
            << backups.first().toStdString();
        QFile copy(QFileInfo(settingPath()).absolutePath() + "/" + backups.first());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), bytes);
        EXPECT_EQ(readSettingFile().value("Version"), "9");
        EXPECT_EQ(store()->getCommonValueForKey(kComReceptionPort).toInt(), 53220);
    }
}

TEST_F(Store, BackupsInTheSameSecondKeepEachOther) {
    writeRaw(settingPath(), "first");
    ASSERT_NE(store(), nullptr);
    writeRaw(settingPath(), "second");
    restart();
    QStringList backups = backupsBeside(settingPath());
    backups.sort();
    ASSERT_EQ(backups.size(), 2);
    EXPECT_TRUE(backups.at(1).contains("_2."));
}

TEST_F(Store, UnknownTopLevelKeysAreDroppedAndUnknownCommonKeysSurvive) {
    writeSettingFile({{"Version", "9"},
                      {"Modify", "3"},
                      {"Stray", 1},
                      {"Common", QVariantMap{{"Reception Port", 60000}, {"Future Setting", "kept"}}}});
    ASSERT_NE(store(), nullptr);
    const QVariantMap file = readSettingFile();
    EXPECT_FALSE(file.contains("Stray"));
    EXPECT_EQ(file.value("Modify"), "3");
    EXPECT_EQ(file.value("Common").toMap().value("Future Setting"), "kept");
    EXPECT_EQ(file.value("Common").toMap().value("Reception Port").toInt(), 60000);
    // setCommonInfo takes only the table's keys.
    store()->setCommonInfo({{"Another", 1}, {"AutoStart", 1}});
    EXPECT_FALSE(store()->getCommonInfo().contains("Another"));
    EXPECT_EQ(store()->getCommonValueForKey(kComAutoStart).toInt(), 1);
}

TEST_F(Store, NetworkFolderCredentialsAreBlankInTheFileButKept) {
    ASSERT_NE(store(), nullptr);
    store()->setProfiles({networkProfile("NP1"), profile("LOCAL", {{"Destination", 0}})});
    ASSERT_EQ(store()->saveConfig(), kConfigSuccess);

    const QByteArray bytes = [] {
        QFile f(settingPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    EXPECT_FALSE(bytes.contains("s3cret"));
    EXPECT_FALSE(bytes.contains("alice"));
    const QVariantMap info =
        readSettingFile().value("Profiles").toList().at(0).toMap().value("SNetworkFolderInfo").toMap();
    EXPECT_EQ(info.value("User"), "");
    EXPECT_EQ(info.value("Password"), "");
    EXPECT_EQ(info.value("Domain"), "");
    EXPECT_EQ(info.value("Path"), "smb://files/scans");

    auto credentialsOf = [](QVMonitorConfigController* s) {
        return s->getProfileWithID("NP1").value("SNetworkFolderInfo").toMap();
    };
    EXPECT_EQ(credentialsOf(store()).value("Password"), "s3cret");
    store()->reopenConfig();
    EXPECT_EQ(credentialsOf(store()).value("Password"), "s3cret");
    EXPECT_EQ(credentialsOf(restart()).value("User"), "alice");
    EXPECT_EQ(credentialsOf(store()).value("Domain"), "WORK");

    // Removing the profile forgets its account.
    store()->removeProfileWithID("NP1");
    QString user;
    EXPECT_FALSE(QVCommonFunc::getNPAccountData("NP1", &user, nullptr, nullptr));
}

TEST_F(Store, FailedWriteReturns5LeavesTheFileAndDiscardsTheChanges) {
    ConfigEnvironment env = fixedEnvironment();
    bool fail = false;
    env.writeSettingFile = [&fail, inner = env.writeSettingFile](const QString& path,
                                                                 const QVariantMap& root) {
        return !fail && inner(path, root);
    };
    QVMonitorConfigController::setEnvironment(env);
    ASSERT_NE(store(), nullptr);
    store()->setProfiles({profile("A", {{"Setting Name", "Kept"}})});
    ASSERT_EQ(store()->saveConfig(), kConfigSuccess);
    const QByteArray before = [] {
        QFile f(settingPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    fail = true;
    store()->setProfiles({profile("B")});
    EXPECT_EQ(store()->saveConfig(), kConfigSaveFailure);
    QFile f(settingPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    ASSERT_EQ(store()->getProfiles().size(), 1);
    EXPECT_EQ(store()->getProfiles().first().toMap().value("ProfileID"), "A");

    // Without the reload the unsaved model stays.
    store()->setProfiles({profile("C")});
    EXPECT_EQ(store()->saveConfigWithoutReopen(), kConfigSaveFailure);
    EXPECT_EQ(store()->getProfiles().first().toMap().value("ProfileID"), "C");
}

TEST_F(Store, KeyedOperationsReportBadArgumentsAndUnknownRecords) {
    QVMonitorConfigController* s = store();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->setCommonValue(1, kCommonKeyCount), kConfigBadArgument);
    EXPECT_EQ(s->setCommonValue(QVariant(), kComAutoStart), kConfigBadArgument);
    EXPECT_EQ(s->removeCommonValueForKey(-1), kConfigBadArgument);
    EXPECT_FALSE(s->getCommonValueForKey(39).isValid());

    s->setProfiles({profile("P1", {{"Configs", QVariantList{QVariantMap{{"DocType", 1}, {"Color Mode", 1}},
                                                            QVariantMap{{"Color Mode", 3}}}}})});
    EXPECT_EQ(s->setProfile(profile("NOPE")), kConfigDeviceNotFound);
    EXPECT_EQ(s->setProfile(QVariantMap{{"Setting Name", "x"}}), kConfigBadArgument);
    EXPECT_EQ(s->getProfiles().size(), 1);
    EXPECT_EQ(s->setProfileCommonValue(1, kPcAutoScan, "NOPE"), kConfigBadArgument);
    EXPECT_EQ(s->setProfileCommonValue(1, kProfileCommonKeyCount, "P1"), kConfigBadArgument);
    ASSERT_EQ(s->setProfileConfigValue(2, kPfColorMode, 1, "P1"), kConfigSuccess);
    const QVariantList configs = s->getProfileWithID("P1").value("Configs").toList();
    ASSERT_EQ(configs.size(), 1); // the configuration without a document type is gone
    EXPECT_EQ(s->getProfileConfigValueForKey(kPfColorMode, 1, "P1").toInt(), 2);

    s->setAllDevices({device("SN1", 40), device("SN2", 17, {{"MacAddress", "02:00:00:00:00:01"}})});
    EXPECT_EQ(s->setDeviceConfig(device("SN9", 40)), kConfigDeviceNotFound);
    EXPECT_EQ(s->setDeviceConfig(QVariantMap{{"DeviceType", 40}}), kConfigBadDevice);
    EXPECT_EQ(s->setDeviceConfig({}), kConfigBadArgument);
    EXPECT_EQ(s->setDeviceValue(1, kDevPowerOff, "SN9"), kConfigDeviceNotFound);
    EXPECT_EQ(s->setDeviceValue(1, kDeviceKeyCount, "SN1"), kConfigBadArgument);
    EXPECT_EQ(s->getAllDevices().size(), 2);
    ASSERT_EQ(s->setDeviceValue("P1", kDevCurrentProfileID, "SN1"), kConfigSuccess);
    EXPECT_EQ(s->getProfileWithCurrentDeviceSerialNo("SN1").value("ProfileID"), "P1");
    EXPECT_EQ(s->getLastConnectDeviceValueForKey(kDevDeviceSerialNo), "SN1");
    EXPECT_EQ(s->getDeviceValueForKeyWithMacAddress(kDevDeviceSerialNo, "02:00:00:00:00:01"), "SN2");

    s->mergeProfilesByID({profile("P1", {{"Setting Name", "new"}}), profile("P2")});
    ASSERT_EQ(s->getProfiles().size(), 2);
    EXPECT_EQ(s->getProfiles().at(0).toMap().value("Setting Name"), "new");
}

TEST_F(Store, KeyTablesAndColours) {
    EXPECT_TRUE(getDocTypeKeyString(0).isNull());
    EXPECT_TRUE(getDocTypeKeyString(5).isNull());
    EXPECT_EQ(getDocTypeKeyString(1), "Document Settings");
    EXPECT_EQ(getCommonKeyString(38), "ShowPageNotice");
    EXPECT_EQ(getProfileCommonKeyString(54), "UseAISettings");
    EXPECT_EQ(getProfileKeyString(37), "DocModeValue");
    EXPECT_EQ(getDeviceKeyString(23), "SupportLongPage");
    for (int n : {0, 1, 9})
        EXPECT_EQ(convertColor(n), "#0099CC");
    EXPECT_EQ(convertColor(8), "#E9389E");
    EXPECT_EQ(convertScannerColor("#1138B4"), 6);
    EXPECT_EQ(convertScannerColor("#123456"), 1);
}

// Every key of a file with the wrong type and deep junk: the store opens, repairs and saves, never
// crashes. A bool reads as the number 0/1 and a real as its integer part (the plist layer's
// number bridging); everything else is no number and takes the default.
TEST_F(Store, WrongTypesEverywhereAreRepaired) {
    struct Junk {
        QVariant value;
        std::optional<qint64> asNumber;
    };
    const Junk junk[] = {{QVariant(QStringLiteral("12")), std::nullopt},
                         {QVariant(QVariantList{1, "a"}), std::nullopt},
                         {QVariant(QVariantMap{{"x", 1}}), std::nullopt},
                         {QVariant(QByteArray("\x00\xff", 2)), std::nullopt},
                         {QVariant(2.5), 2},
                         {QVariant(true), 1},
                         {QVariant(qint64(-1)), -1}};
    for (const Junk& j : junk) {
        SCOPED_TRACE(j.value.typeName());
        const QVariant& value = j.value;
        QVariantMap common;
        for (int i = 0; i < kCommonKeyCount; ++i)
            common.insert(getCommonKeyString(i), value);
        QVariantMap config;
        for (int i = 0; i < kProfileKeyCount; ++i)
            config.insert(getProfileKeyString(i), value);
        config.insert("DocType", 1);
        config.insert("EScanMode", 0);
        QVariantMap prof;
        for (int i = 0; i < kProfileCommonKeyCount; ++i)
            prof.insert(getProfileCommonKeyString(i), value);
        prof.insert("ProfileID", "JUNK");
        prof.insert("Destination", 0);
        prof.insert("Configs", QVariantList{config, value});
        QVariantMap dev;
        for (int i = 0; i < kDeviceKeyCount; ++i)
            dev.insert(getDeviceKeyString(i), value);
        dev.insert("DeviceSerialNo", "SNJ");
        writeSettingFile({{"Version", value},
                          {"Common", common},
                          {"Profiles", QVariantList{prof, value}},
                          {"Devices", QVariantList{dev, value}}});
        QVMonitorConfigController* s = restart();
        ASSERT_NE(s, nullptr);
        auto inRange = [&](qint64 lo, qint64 hi, qint64 fallback) {
            return j.asNumber && *j.asNumber >= lo && *j.asNumber <= hi ? *j.asNumber : fallback;
        };
        EXPECT_EQ(storedInteger(s->getCommonValueForKey(kComReceptionPort)), 53220);
        EXPECT_EQ(storedInteger(s->getCommonValueForKey(kComAutoStart)), inRange(0, 1, 0));
        const QVariantMap p = s->getProfileWithID("JUNK");
        EXPECT_EQ(storedInteger(p.value("Page Size Code")), inRange(0, 13, 0));
        const QVariantMap c =
            QVMonitorConfigController::getProfileConfigFromProfileConfigs(p.value("Configs").toList(), 1);
        EXPECT_EQ(storedInteger(c.value("Resolutions")), inRange(1, 5, 5));
        EXPECT_EQ(c.value("File name head").toString(),
                  value.typeId() == QMetaType::QString ? value.toString() : QString("untitled"));
        EXPECT_EQ(storedInteger(s->getDeviceValueForKey(kDevPowerOffTime, "SNJ")), inRange(0, 480, 240));
        EXPECT_EQ(readSettingFile().value("Version"), "9");
    }
}

TEST_F(Store, HugeStringsAreRepairedOrKept) {
    const QString huge(10 * 1024 * 1024, QChar('x'));
    writeSettingFile(
        {{"Version", "9"},
         {"Common", QVariantMap{{"UserName", huge}, {"Reception Port", huge}}},
         {"Profiles",
          QVariantList{profile(
              "BIG", {{"Setting Name", huge},
                      {"Configs", QVariantList{QVariantMap{{"DocType", 1}, {"File name head", huge}}}}})}}});
    QVMonitorConfigController* s = store();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getCommonValueForKey(kComReceptionPort).toInt(), 53220);
    EXPECT_EQ(s->getProfileConfigValueForKey(kPfFileNameHead, 1, "BIG"), "untitled");
    EXPECT_EQ(s->getProfileCommonValueForKey(kPcSettingName, "BIG").toString().size(), huge.size());
}

TEST_F(Store, SavePublishesThisComputersSaveFolders) {
    QVMonitorConfigController* s = store();
    ASSERT_NE(s, nullptr);
    const QString me = s->getCommonValueForKey(kComUserID).toString();
    s->setProfiles({profile("b2", {{"UserID", me}, {"Setting Name", "Two"}, {"Save Folder", "/s/2"}}),
                    profile("A1", {{"UserID", me}, {"Setting Name", "One"}, {"Save Folder", "/s/1"}}),
                    profile("C3", {{"UserID", "elsewhere"}, {"Save Folder", "/x"}})});
    ASSERT_EQ(s->saveConfig(), kConfigSuccess);
    const QVariantList published = QVCommonFunc::readScanStatusPlist().value("AllLocalProfiles").toList();
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(published.at(0).toMap().value("ProfileID"), "A1");
    EXPECT_EQ(published.at(1).toMap().value("SaveFolder"), "/s/2");
    EXPECT_EQ(published.at(1).toMap().value("ProfileName"), "Two");
}

} // namespace
