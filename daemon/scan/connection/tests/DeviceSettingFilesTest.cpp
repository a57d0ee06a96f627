// The scan controller's own files: the device-setting plist's tuning values and step table, and the
// scanner-information file of an outside application's request (over a Raven on the USB simulator).
#include "DeviceSettingFiles.h"

#include "ConnectionFixture.h"

#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qv::resident::connection::test {
namespace {

QVariantMap readSetting() {
    return qv::plist::readPlist(deviceSettingPlistPath()).toMap();
}
void writeSetting(const QVariantMap& values) {
    QDir().mkpath(deviceSettingFolder());
    ASSERT_TRUE(qv::plist::writePlist(deviceSettingPlistPath(), values, qv::plist::Format::Xml));
}

struct DeviceSettingPlistTest : ::testing::Test {
    void SetUp() override { QFile::remove(deviceSettingPlistPath()); }
};

TEST_F(DeviceSettingPlistTest, AMissingFileIsCreatedWithTheDefaults) {
    ImageDataTuning tuned;
    EXPECT_FALSE(getQueltQvDeviceInfoPlist(false, &tuned, true).has_value()) << "nothing was in the file";
    EXPECT_EQ(tuned.sizeFix, 75u);
    EXPECT_EQ(tuned.transformFix, 10u);
    EXPECT_EQ(readSetting(),
              (QVariantMap{{"ImageDataSizeFix", 75}, {"ImageDataTransformFix", 10}, {"RetryTimes", 0}}));
}

TEST_F(DeviceSettingPlistTest, ValuesOutOfRangeFallBackToTheDefaults) {
    writeSetting({{"ImageDataSizeFix", 120}, {"ImageDataTransformFix", 151}, {"RetryTimes", 0}});
    ImageDataTuning tuned;
    const auto inFile = getQueltQvDeviceInfoPlist(false, &tuned, true);
    ASSERT_TRUE(inFile.has_value());
    EXPECT_EQ(inFile->value("ImageDataSizeFix").toInt(), 120)
        << "the file's dictionary is answered unchanged";
    EXPECT_EQ(tuned.sizeFix, 75u);
    EXPECT_EQ(tuned.transformFix, 10u);
}

TEST_F(DeviceSettingPlistTest, EachStepMovesOneRowDownUntilTheLast) {
    writeSetting({{"ImageDataSizeFix", 75}, {"ImageDataTransformFix", 10}, {"RetryTimes", 0}});
    struct Row {
        uint32_t size, transform;
    } rows[] = {{50, 80}, {35, 15}, {25, 10}, {20, 0}, {20, 0}};
    int retries = 0;
    for (const Row& row : rows) {
        ImageDataTuning tuned;
        ASSERT_TRUE(getQueltQvDeviceInfoPlist(true, &tuned, true).has_value());
        retries = std::min(retries + 1, 4);
        EXPECT_EQ(tuned.sizeFix, row.size) << retries;
        EXPECT_EQ(tuned.transformFix, row.transform) << retries;
        EXPECT_EQ(readSetting().value("RetryTimes").toInt(), retries);
    }
}

TEST_F(DeviceSettingPlistTest, HostsWithoutTheTuningLeaveTheValuesAlone) {
    writeSetting({{"ImageDataSizeFix", 50}, {"ImageDataTransformFix", 80}, {"RetryTimes", 1}});
    ImageDataTuning tuned;
    EXPECT_FALSE(getQueltQvDeviceInfoPlist(true, &tuned, false).has_value());
    EXPECT_EQ(tuned.sizeFix, 100u);
    EXPECT_EQ(tuned.transformFix, 0u);
    EXPECT_EQ(readSetting().value("RetryTimes").toInt(), 1) << "no step either";
}

struct ScannerInfoTest : ConnectionTest {
    QTemporaryDir dir;
    bool overNetwork = false;
    int registered = 1;
    int monitor = 0;
    ScannerInfoSource source() {
        ScannerInfoSource s;
        s.registeredScanners = [this] { return registered; };
        s.monitorStatus = [this] { return monitor; };
        s.currentDevice = [this] { return connection->primary(); };
        s.overNetwork = [this] { return overNetwork; };
        s.modelName = [](uint8_t, const QString&) { return QStringLiteral("Raven"); };
        s.iconPath = [](uint8_t) { return QStringLiteral("/icons/raven.png"); };
        s.managerVersion = [] { return QStringLiteral("3.1"); };
        s.supportsEScan = [](const device::QVDevCtl*) { return true; };
        return s;
    }
};

TEST_F(ScannerInfoTest, ARavenOverTheNetworkHasNoSerialAndItsPadCountIsTheRollerCount) {
    auto sim = plug(raven());
    ASSERT_TRUE(connection->primaryOpen());
    overNetwork = true;
    const QString path = dir.filePath("scanner.plist");
    ASSERT_EQ(saveScannerInfoToExtAppPlist(path, source()), kScannerInfoWritten);
    const QVariantMap plist = qv::plist::readPlist(path).toMap();
    const QVariantMap scanner = plist.value("SCANNER1").toMap();
    EXPECT_EQ(scanner.value("ScannerName"), "Quvindra Raven");
    EXPECT_FALSE(scanner.contains("SerialNo"));
    ASSERT_TRUE(scanner.contains("RollerSetCount"));
    EXPECT_EQ(scanner.value("PadAssy"), scanner.value("RollerSetCount"));
    EXPECT_EQ(scanner.value("FirmVersion"), "0H10");
    EXPECT_EQ(scanner.value("Wifi"), 1);
    EXPECT_EQ(scanner.value("Duplex"), 1);
    EXPECT_EQ(plist.value("INFO").toMap(), (QVariantMap{{"ScannerCount", 1}, {"ManagerVersion", "3.1"}}));

    overNetwork = false;
    ASSERT_EQ(saveScannerInfoToExtAppPlist(path, source()), kScannerInfoWritten);
    EXPECT_TRUE(qv::plist::readPlist(path).toMap().value("SCANNER1").toMap().contains("SerialNo"))
        << "over USB the serial number is given";
}

TEST_F(ScannerInfoTest, RefusalsWriteNothing) {
    const QString path = dir.filePath("scanner.plist");
    EXPECT_EQ(saveScannerInfoToExtAppPlist(QString(), source()), kScannerInfoBadPath);
    registered = 0;
    EXPECT_EQ(saveScannerInfoToExtAppPlist(path, source()), kScannerInfoNoScanner);
    registered = 1;
    monitor = 7; // a scan runs
    EXPECT_EQ(saveScannerInfoToExtAppPlist(path, source()), kScannerInfoBusy);
    monitor = 0;
    EXPECT_EQ(saveScannerInfoToExtAppPlist(dir.filePath("missing/scanner.plist"), source()),
              kScannerInfoBadPath);
    EXPECT_FALSE(QFile::exists(path));
    // Without a current device the file holds the information part alone.
    ASSERT_EQ(saveScannerInfoToExtAppPlist(path, source()), kScannerInfoWritten);
    EXPECT_EQ(qv::plist::readPlist(path).toMap().keys(), QStringList{"INFO"});
}

} // namespace
} // namespace qv::resident::connection::test
