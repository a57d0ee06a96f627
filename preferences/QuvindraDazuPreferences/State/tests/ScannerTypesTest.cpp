// Model names and codes, and the status files of the set-up wizard and the firmware update tool in
// the test's private home.

#include "qv/preferences/state/ScannerTypes.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qv::preferences;

// Checks the scanner type conversions against one table in both directions, then the readers of
// two status files by writing each plist and calling the reader on it. The second test keeps one
// folder and two paths throughout, so its steps depend on their order: absent files first, then
// valid ones, then damaged ones.
TEST(ScannerTypes, ConversionsBetweenTheThreeNames) {
    const std::pair<qint64, qint64> devices[] = {{32, 1}, {16, 2}, {17, 3}, {23, 4},  {30, 5},  {31, 6},
                                                 {40, 7}, {18, 8}, {19, 9}, {50, 10}, {51, 11}, {52, 12}};
    for (const auto& [device, cloud] : devices) {
        EXPECT_EQ(getQCScannerType(device), cloud) << device;
        EXPECT_EQ(getDeviceType(cloud), device) << cloud;
        EXPECT_TRUE(isDazuSupportDevice(device)) << device;
    }
    // An unknown cloud code gives 17, the same answer as code 3, so a result of 17 does not prove
    // that the code was known.
    for (const qint64 other : {0, 13, -1, 99})
        EXPECT_EQ(getDeviceType(other), 17) << other;
    for (const qint64 other : {20, 53, -1, 0}) {
        EXPECT_EQ(getQCScannerType(other), 0) << other;
        EXPECT_FALSE(isDazuSupportDevice(other)) << other;
    }
    EXPECT_EQ(getQCScannerType(QStringLiteral("Robin")), 1);
    EXPECT_EQ(getQCScannerType(QStringLiteral("Merlin")), 12);
    // Names match by exact letter case: "Robin" gives 1, "robin" gives 0 like an unknown device.
    EXPECT_EQ(getQCScannerType(QStringLiteral("robin")), 0);
    EXPECT_EQ(getQCScannerType(QString()), 0);
}

TEST(ScannerTypes, StatusFilesOfTheWizardAndTheFirmwareTool) {
    const QString folder =
        QString::fromStdString(qv::paths::applicationSupportDir()) + PATH_QUVINDRA_DAZU_WIZARD;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString firmware = folder + PLIST_FILE_FIRMUPDATE, wizard = folder + PLIST_FILE_CONNECTWIZARD;
    // Files left by an earlier run would break the "no file" checks; a failed removal of an absent
    // file does not matter.
    QFile::remove(firmware);
    QFile::remove(wizard);
    EXPECT_EQ(readFirmUpStatusPlist("0A00"), std::pair(false, QString())) << "no file";
    EXPECT_FALSE(isLauchWizardApp()) << "no file";

    struct Firmware {
        const char* what;
        QVariantMap content;
        bool waits;
    } firmwares[] = {
        {"another version waits", {{"FirmVer", "0B00"}, {"FirmPath", "/tmp/f.bin"}}, true},
        {"the scanner has it already", {{"FirmVer", "0A00"}, {"FirmPath", "/tmp/f.bin"}}, false},
        {"no firmware named", {{"FirmVer", "0B00"}, {"FirmPath", ""}}, false},
        {"the version is no text", {{"FirmVer", 3}, {"FirmPath", "/tmp/f.bin"}}, false},
    };
    for (const Firmware& f : firmwares) {
        ASSERT_TRUE(qv::plist::writePlist(firmware, f.content, qv::plist::Format::Xml));
        // The second value is the path of the status file itself, not its "FirmPath", and is empty
        // when nothing waits.
        EXPECT_EQ(readFirmUpStatusPlist("0A00"), std::pair(f.waits, f.waits ? firmware : QString()))
            << f.what;
    }
    // Only the number 0 launches the wizard; the text "0" does not.
    struct Wizard {
        QVariant skip;
        bool launch;
    } wizards[] = {{0, true}, {1, false}, {QStringLiteral("0"), false}, {QVariant(), false}};
    for (const Wizard& w : wizards) {
        QVariantMap content{{"Other", 1}};
        // An invalid value leaves the key out, while "Other" keeps the plist from being empty.
        if (w.skip.isValid()) content.insert(KEY_SKIPWIZARD, w.skip);
        ASSERT_TRUE(qv::plist::writePlist(wizard, content, qv::plist::Format::Xml));
        EXPECT_EQ(isLauchWizardApp(), w.launch) << w.skip.toString().toStdString();
    }

    // Damaged files answer false and stay as they are.
    for (const QString& path : {firmware, wizard}) {
        // Leaving the scope closes the file, so the bytes are on disk before the readers run.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<plist><dict><key>FirmVer");
    }
    EXPECT_EQ(readFirmUpStatusPlist("0A00"), std::pair(false, QString()));
    EXPECT_FALSE(isLauchWizardApp());
    for (const QString& path : {firmware, wizard}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("<plist><dict><key>FirmVer")) << path.toStdString();
    }
}
