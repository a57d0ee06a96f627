// The daemon's scanner records: the enabled-scanner list and its candidates, the connected-MAC list,
// the set-up tool's hand-over, the serial-number record read by the updater, the cloud-mode switch
// and the firmware-update file.
#include "ScannerRecords.h"
#include "ResidentUtils.h"

#include "PlistutilRead.h"

#include "qv/Paths.h"
#include "qv/defaults/CloudModeFile.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace qv::resident;

// Runs ScannerRecords with each outside place replaced: files live in a temporary folder, the
// keychain is a map, decryption is a visible prefix and the settings are held in memory. Tests
// change these between calls, and the records object sees the change on its next call because the
// places are functions, not fixed values.
class ScannerRecordsTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = QString::fromStdString(qv::paths::makeTempDir(qv::paths::cacheHome(), "records"));
        ASSERT_FALSE(dir_.isEmpty());
        ScannerRecords::Places places;
        places.wizardPlist = [this] { return dir_ + "/wizard.plist"; };
        // Read at each call, so a test can name the folder after the records object was made;
        // until then the path is empty.
        places.machineSupportDir = [this] { return machineDir_; };
        places.firmwareUpdateFile = [this] { return dir_ + "/firmware.plist"; };
        // The prefix marks text that has been through decryption: "123456" comes out as
        // "plain:123456". No input gives no output.
        places.decryptPassword = [](const std::optional<QString>& s) -> std::optional<QString> {
            return s ? std::optional<QString>("plain:" + *s) : std::nullopt;
        };
        places.keychainPassword = [this](QString* password, const QString& mac) {
            // Counted before the lookup, so misses and refusals count as asks too.
            ++keychainAsks_;
            const auto it = keychain_.find(mac);
            // A MAC address without an entry gives -1. An entry gives its own status, and the
            // password is filled in when that status is 0.
            if (it == keychain_.end()) return -1;
            if (it->second.first == 0) *password = it->second.second;
            return it->second.first;
        };
        records_ = std::make_unique<ScannerRecords>(&config_, places);
    }
    void TearDown() override { QDir(dir_).removeRecursively(); }

    static QVariantMap Scanner(const QString& mac, const QString& serial, bool ip = true, int password = 0) {
        QVariantMap m{
            {"MacAddress", mac}, {"SerialNo", serial}, {"Name", "S-" + serial}, {"PassWordExist", password}};
        if (ip) m.insert("Ip", "10.0.0." + serial.right(1));
        return m;
    }
    // Reads the stored list straight from the settings, in stored order, so it also shows entries
    // that are no candidates.
    QStringList ListedSerials() const {
        QStringList out;
        for (const QVariant& e : config_.commonValue(kComWifiConnectedScanner).toList())
            out << e.toMap().value(kAutoConnectScannerInfo).toMap().value("SerialNo").toString();
        return out;
    }
    // Keeps the order of the list it is given, since the candidate order is part of what the tests
    // check.
    static QStringList CandidateSerials(const QVariantList& list) {
        QStringList out;
        for (const QVariant& c : list)
            out << c.toMap().value(kAutoConnectScannerInfo).toMap().value("SerialNo").toString();
        return out;
    }

    QString dir_, machineDir_;
    InMemoryMonitorConfig config_;
    // Maps a MAC address to the status and password the fake keychain gives for it.
    std::map<QString, std::pair<int, QString>> keychain_;
    int keychainAsks_ = 0;
    std::unique_ptr<ScannerRecords> records_;
};

// Two orders are in play: the stored list runs from oldest to newest, while the candidates run
// from newest to oldest.
TEST_F(ScannerRecordsTest, TheEnabledListKeepsOneEntryPerScannerNewestLast) {
    const QVariantMap a = Scanner("aa:00", "A1"), b = Scanner("bb:00", "B2");
    records_->setEnabledScannerListWithConnectedInfo(&a, 0, false);
    records_->setEnabledScannerListWithConnectedInfo(&b, 1, false);
    // A again, matched by its MAC address in other letter case: it moves to the end.
    const QVariantMap a2 = Scanner("AA:00", "A1");
    records_->setEnabledScannerListWithConnectedInfo(&a2, 0, false);
    EXPECT_EQ(ListedSerials(), QStringList({"B2", "A1"}));
    const QVariantList candidates = records_->getEnabledScannerList();
    // The stored list is B2, A1, so the candidates are A1, B2.
    EXPECT_EQ(CandidateSerials(candidates), QStringList({"A1", "B2"}));
    // Candidate 1 is B2, which was saved with 1 as the second argument; that argument comes back
    // as the specified-IP value.
    EXPECT_EQ(candidates.at(1).toMap().value(kAutoConnectSpecifiedIP), 1);
    EXPECT_EQ(candidates.at(0).toMap().value(kAutoConnectAutoConnect), 1);
    // Every scanner saved is in the connected-MAC list once, whatever its letter case.
    EXPECT_EQ(records_->getWifiConnectedMacAddressFromR10U10(), QStringList({"aa:00", "bb:00"}));
    // Matched by serial number when the MAC address is missing; then removed.
    QVariantMap bySerial{{"SerialNo", "b2"}};
    // The third argument asks for removal. The serial number "b2" finds B2, so letter case does
    // not matter for serial numbers either.
    records_->setEnabledScannerListWithConnectedInfo(&bySerial, 0, true);
    EXPECT_EQ(ListedSerials(), QStringList({"A1"}));
    // A null scanner is accepted and leaves the list as it was.
    records_->setEnabledScannerListWithConnectedInfo(nullptr, 0, false);
    EXPECT_EQ(ListedSerials(), QStringList({"A1"}));

    // An entry without an address stays listed but is no candidate.
    const QVariantMap noIp = Scanner("cc:00", "C3", false);
    records_->setEnabledScannerListWithConnectedInfo(&noIp, 0, false);
    EXPECT_EQ(ListedSerials(), QStringList({"A1", "C3"}));
    EXPECT_EQ(CandidateSerials(records_->getEnabledScannerList()), QStringList({"A1"}));
    config_.setCommonValue(QVariantList{}, kComWifiConnectedScanner);
    EXPECT_TRUE(records_->getEnabledScannerList().isEmpty());
}

// Five scanners cover the sources a password can have. The ask counter then tells which of them go
// to the keychain at all.
TEST_F(ScannerRecordsTest, CandidatePasswordsComeFromTheKeychainOrTheHostIdSetting) {
    // A host-id model (stored type 51 for its MAC address), one with a keychain password, one whose
    // keychain access the user refuses, one the keychain has nothing for, and one without password.
    config_.setDeviceValue("HO:ST", kDevMacAddress, "H5");
    config_.setDeviceValue(51, kDevDeviceType, "H5");
    keychain_["KE:Y1"] = {0, "secret"};
    // A status such as -25293 counts as a refusal and takes the scanner out of the candidates. The
    // -1 for an unknown address does not: that scanner stays, without a password.
    keychain_["RE:FU"] = {-25293, ""};
    const QVariantMap list[] = {Scanner("HO:ST", "H5", true, 1), Scanner("KE:Y1", "K1", true, 1),
                                Scanner("RE:FU", "R2", true, 1), Scanner("NO:NE", "N3", true, 1),
                                Scanner("FR:EE", "F4", true, 0)};
    for (const QVariantMap& s : list)
        records_->setEnabledScannerListWithConnectedInfo(&s, 0, false);
    const QVariantList candidates = records_->getEnabledScannerList();
    // Saved as H5, K1, R2, N3, F4; turned round and without the refused R2, this leaves F4, N3,
    // K1, H5. The indexes used below follow this order.
    ASSERT_EQ(CandidateSerials(candidates), QStringList({"F4", "N3", "K1", "H5"}));
    auto password = [&](int i) {
        return candidates.at(i).toMap().value(kAutoConnectScannerPassword).toString();
    };
    EXPECT_EQ(password(0), "");
    EXPECT_EQ(password(1), "");
    EXPECT_EQ(password(2), "secret");
    EXPECT_EQ(password(3), QString(kDefaultHostIdPassword));
    EXPECT_EQ(records_->disconnectMacAddresses(), QStringList{"RE:FU"});
    // The refused scanner is not asked for again in this run.
    const int asks = keychainAsks_;
    records_->getEnabledScannerList();
    // The two asks are for K1 and N3. H5 uses the default password, F4 is marked as having none,
    // and R2 is on the refused list.
    EXPECT_EQ(keychainAsks_ - asks, 2);
    // The address was stored as "RE:FU"; the removal finds it in other letter case.
    records_->deleteDisconnectMacAddress("re:fu");
    EXPECT_TRUE(records_->disconnectMacAddresses().isEmpty());
}

// Three results must be told apart: an empty map when there is no file, no value when the file
// names no scanner, and a full candidate otherwise.
TEST_F(ScannerRecordsTest, TheSetUpToolsScannerIsACandidate) {
    EXPECT_EQ(records_->getWifiToolPlistScannerInfo(), QVariantMap{}); // no file
    ASSERT_TRUE(qv::plist::writePlist(dir_ + "/wizard.plist", QVariantMap{{"Wifi_ScannerName", "Desk"}},
                                      qv::plist::Format::Xml));
    EXPECT_EQ(records_->getWifiToolPlistScannerInfo(), std::nullopt); // names no scanner
    ASSERT_TRUE(qv::plist::writePlist(
        dir_ + "/wizard.plist",
        QVariantMap{{"Wifi_ScannerName", "Desk"}, {"Wifi_MACaddr", "de:5k"}, {"Wifi_Password", "123456"}},
        qv::plist::Format::Xml));
    const auto c = records_->getWifiToolPlistScannerInfo();
    ASSERT_TRUE(c);
    // The password is not part of the scanner's information; it stands under its own key, already
    // decrypted.
    EXPECT_EQ(c->value(kAutoConnectScannerInfo).toMap(),
              (QVariantMap{{"Name", "Desk"}, {"MacAddress", "de:5k"}}));
    EXPECT_EQ(c->value(kAutoConnectScannerPassword), "plain:123456");
    EXPECT_EQ(c->value(kAutoConnectSpecifiedIP), 0);
    EXPECT_EQ(c->value(kAutoConnectAutoConnect), 1);
}

// Follows the record from a missing folder, through the first entry and a repeated one, to the
// clean-up of doubled entries.
TEST_F(ScannerRecordsTest, TheSerialNumberRecordKeepsOneKeyPerScanner) {
    const QString serial = "QZ0001";
    // The machine folder is still empty at this point, which has its own code, different from a
    // folder that is named but cannot be reached.
    EXPECT_EQ(records_->saveSerialNoToQueltDevPlist(&serial), kSerialRecordNoFolder);
    machineDir_ = dir_ + "/machine";
    EXPECT_EQ(records_->saveSerialNoToQueltDevPlist(&serial), kSerialRecordNotAccessible); // not installed
    EXPECT_EQ(records_->saveSerialNoToQueltDevPlist(nullptr), kSerialRecordNotAccessible);
    // The folder has to exist beforehand: the calls above returned an error while it was absent.
    ASSERT_TRUE(QDir().mkpath(machineDir_ + "/Quelt/Quvindra/Zove/DownLoadInfo"));
    const QString file = machineDir_ + "/Quelt/Quvindra/Zove/DownLoadInfo/QueltQvDev.plist";

    const qv::Defaults resident(bundleIdResident());
    // The checks below show that scrambling stores the key, which proves something just when it
    // was not stored before. A test that scrambles a serial number earlier in the same run would
    // break this.
    ASSERT_FALSE(resident.isStored(kSerialScrambleKeySetting));
    const auto scrambled = ScannerRecords::encryptSerNoString(serial);
    ASSERT_TRUE(scrambled);
    // Each character becomes three, so the 6 characters of QZ0001 give 18.
    EXPECT_EQ(scrambled->size(), serial.size() * 3);
    // The scramble the serials are written with is in the settings file, where the updater reads it.
    EXPECT_EQ(qv::Defaults(bundleIdResident()).stringValue(kSerialScrambleKeySetting),
              QString::fromLatin1(kDefaultSerialScrambleKey));
    EXPECT_EQ(qv::Defaults(bundleIdResident()).integerValue(kSerialScrambleOffsetSetting),
              kDefaultSerialScrambleOffset);
    EXPECT_TRUE(qv::Defaults(bundleIdResident()).isStored(kSerialScrambleOffsetSetting));
    ASSERT_EQ(records_->saveSerialNoToQueltDevPlist(&serial), 0);
    QVariantMap read = readWithPlistutil(file);
    EXPECT_EQ(read.value("History").toMap(), (QVariantMap{{"Dev1", *scrambled}}));
    EXPECT_EQ(read.value("Recent").toMap(), (QVariantMap{{"Dev", *scrambled}}));
    struct stat st {};
    ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &st), 0);
    // Under a common umask such as 022, creating the file would give at most 0644, so the write
    // permission for others has to be set explicitly.
    EXPECT_EQ(st.st_mode & 0777, 0666u); // every user's daemon records here

    // Another scanner, then the first again: only "Recent" changes; other keys stay.
    const QString other = "QZ0002";
    // A key the record does not know, put in to show that later saves keep it.
    read.insert("Other", "kept");
    ASSERT_TRUE(qv::plist::writePlist(file, read, qv::plist::Format::Xml));
    ASSERT_EQ(records_->saveSerialNoToQueltDevPlist(&other), 0);
    // The first serial number is found under Dev1 and gets no third key; just "Recent" turns back
    // to it.
    ASSERT_EQ(records_->saveSerialNoToQueltDevPlist(&serial), 0);
    read = readWithPlistutil(file);
    EXPECT_EQ(read.value("History").toMap().keys(), QStringList({"Dev1", "Dev2"}));
    EXPECT_EQ(read.value("Recent").toMap().value("Dev"), *scrambled);
    EXPECT_EQ(read.value("Other"), "kept");

    // A value held under two keys is cleaned to one new key; the next key follows numeric order.
    QVariantMap history;
    for (int i = 1; i <= 10; ++i)
        history.insert(QString("Dev%1").arg(i), QString("v%1").arg(i));
    // Overwrites two of the ten values, so the same serial number now stands under Dev3 and Dev7.
    history.insert("Dev3", *scrambled);
    history.insert("Dev7", *scrambled);
    const auto next = ScannerRecords::dictionaryForQueltDevPlist(QVariantMap{{"History", history}}, &serial);
    ASSERT_TRUE(next);
    const QVariantMap h = next->value("History").toMap();
    // The highest number in use is 10, so the new key is Dev11. In text order Dev9 would come
    // last, and the next key would then be Dev10, which is taken.
    EXPECT_EQ(h.value("Dev11"), *scrambled);
    EXPECT_FALSE(h.contains("Dev3"));
    EXPECT_FALSE(h.contains("Dev7"));
    // Ten entries, less the two doubled ones, plus the new one.
    EXPECT_EQ(h.size(), 9);
    // Without a record and without a serial number there is nothing to build, so no dictionary
    // comes back.
    EXPECT_EQ(ScannerRecords::dictionaryForQueltDevPlist(std::nullopt, nullptr), std::nullopt);
}

TEST_F(ScannerRecordsTest, CloudModeAndFirmwareUpdateFiles) {
    const QString cloud = qv::CloudModeFile().filePath();
    // The file is written directly below, so its folder must exist first.
    qv::paths::ensureDir(qv::paths::preferencesDir());
    EXPECT_EQ(records_->getQCloudMode(), 0); // no file
    // The model type is looked up by serial number: type 17 is not a cloud model, type 16 is. Both
    // must be set before the reset is asked for.
    config_.setDeviceValue(17, kDevDeviceType, "FALC");
    config_.setDeviceValue(16, kDevDeviceType, "RAVN");
    const QVariantMap on{{"qCloudMode", 1}, {"qCloudReady", 1}, {"Other", "x"}};
    ASSERT_TRUE(qv::plist::writePlist(cloud, on, qv::plist::Format::Xml));
    EXPECT_EQ(records_->getQCloudMode(), 1);
    records_->checkAndResetCloudMode("FALC", true); // not a cloud model: left alone
    EXPECT_EQ(readWithPlistutil(cloud), on);
    // With false just qCloudMode is cleared; with true, as below, qCloudReady goes to 0 as well.
    // Other keys stay in both cases.
    records_->checkAndResetCloudMode("RAVN", false);
    EXPECT_EQ(readWithPlistutil(cloud), (QVariantMap{{"qCloudMode", 0}, {"qCloudReady", 1}, {"Other", "x"}}));
    // Written anew because the reset before it has already cleared the mode.
    ASSERT_TRUE(qv::plist::writePlist(cloud, on, qv::plist::Format::Xml));
    records_->checkAndResetCloudMode("RAVN", true);
    EXPECT_EQ(readWithPlistutil(cloud), (QVariantMap{{"qCloudMode", 0}, {"qCloudReady", 0}, {"Other", "x"}}));
    EXPECT_EQ(records_->getQCloudMode(), 0);

    const QString firmware = dir_ + "/firmware.plist";
    EXPECT_EQ(records_->deleteKeyCheckedDateAndErrBatteryInFirmwareUpdateFile(), 0xF0000001u); // missing
    ASSERT_TRUE(qv::plist::writePlist(
        firmware, QVariantMap{{"Err_Battery_FirmUp", 1}, {"CheckedDate_FirmUp", "2026-12-01"}, {"Keep", 2}},
        qv::plist::Format::Xml));
    // Removes the two keys and leaves the rest of the file in place, as "Keep" shows.
    EXPECT_EQ(records_->deleteKeyCheckedDateAndErrBatteryInFirmwareUpdateFile(), 0u);
    EXPECT_EQ(readWithPlistutil(firmware), (QVariantMap{{"Keep", 2}}));
}

TEST(ScannerRecordsIcons, EveryModelHasItsIcon) {
    struct Case {
        int type;
        bool black;
        const char* name;
    };
    // The black variant has an icon of its own for some models: type 18 turns from kestrel to
    // kestrel_B, while type 51 stays harrier even when black. Types 30 and 31 share one icon.
    for (const Case& c : {Case{16, false, "raven"}, Case{18, false, "kestrel"}, Case{18, true, "kestrel_B"},
                          Case{30, false, "finch"}, Case{31, false, "finch"}, Case{40, false, "Osprey"},
                          Case{52, true, "merlin_B"}, Case{51, true, "harrier"}, Case{99, false, ""}})
        EXPECT_EQ(ScannerRecords::getScannerIconNameByDeviceType(c.type, c.black), QString(c.name)) << c.type;
}

} // namespace
