// The files handed to extension applications and the v-ozav resolution rules.

#include "ExtAppFiles.h"
#include "PlistutilRead.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qv::resident;

namespace {

ScanResultInput sampleScan(int applicationId) {
    ScanResultInput in;
    in.scannerName = "Falcon";
    in.hardwareType = 31;
    in.totalPaperCount = 3;
    in.aeDevice = 7;
    in.connectMode = 2;
    in.profile = {{"Application ID", applicationId},
                  {"ProfileID", "P-1"},
                  {"Page Size Code", 11},
                  {"Paper Type", 0},
                  {"Dark Mode", 1},
                  {"Document Settings", QVariantMap{{"Button Defination", 1},
                                                    {"Resolutions", 3},
                                                    {"Color Mode", 4},
                                                    {"File Format", 2},
                                                    {"QTbl", 5},
                                                    {"EScanMode", 1}}}};
    in.bookPreCorrection = 0;
    in.multiPreCorrection = 1;
    return in;
}

} // namespace

TEST(ScanResultFile, SectionsOfTheFinishedScan) {
    ScanResultInput in = sampleScan(401);
    int pageCountAsked = 0;
    in.totalPageCount = [&] { return ++pageCountAsked, 6; };
    in.appSettingPath = "/x/00001/org.example.app.AppSettings.plist";
    const QVariantMap r = scanResultDictionary(in);
    EXPECT_EQ(pageCountAsked, 1);
    const QVariantMap info = r.value("INFO").toMap();
    EXPECT_EQ(info, (QVariantMap{{"FileDesc", "QUELTFILELISTFORMAT"},
                                 {"Version", "1.0"},
                                 {"AppSetting", in.appSettingPath},
                                 {"LaunchMode", 0},
                                 {"ScannerName", "Falcon"},
                                 {"ScannerType", 2},
                                 {"TotalPaperCount", 3},
                                 {"TotalPageCount", 6},
                                 {"ProfileID", "P-1"},
                                 {"AEDevice", 7},
                                 {"ConnectMode", 2}}));
    const QVariantMap scan = r.value("SCAN").toMap();
    EXPECT_EQ(scan.value("PaperSize"), 12);
    EXPECT_EQ(scan.value("Book"), 3);
    EXPECT_EQ(scan.value("DarkMode"), 1);
    EXPECT_EQ(scan.value("MultiCrop"), 0);
    EXPECT_EQ(scan.value("Duplex"), 1);
    EXPECT_EQ(scan.value("ScanMode"), 3);
    EXPECT_EQ(scan.value("ColorMode"), 5);
    EXPECT_EQ(scan.value("FileFormat"), 0);
    EXPECT_EQ(scan.value("FileSize"), 5);
    EXPECT_EQ(scan.value("ScanType"), 1);
    // Document types the profile lacks read as 0.
    for (const char* section : {"SCANCARD", "SCANRECEIPT", "SCANPHOTO"})
        EXPECT_EQ(r.value(section).toMap(), (QVariantMap{{"Duplex", 0},
                                                         {"ScanMode", 99},
                                                         {"ColorMode", 1},
                                                         {"ColorConv", 0},
                                                         {"FileFormat", 1},
                                                         {"MonoBrightness", 0},
                                                         {"ContentsDeskew", 0},
                                                         {"BlankCheck", 0},
                                                         {"DirCorrection", 0},
                                                         {"ReduceBT", 0},
                                                         {"FileSize", 0},
                                                         {"ScanType", 0}}))
            << section;
}

TEST(ScanResultFile, KeysThatDependOnTheApplicationAndTheModel) {
    struct Case {
        int app;
        bool launchMode, profileId, device;
    };
    const Case cases[] = {{9999, true, true, true},  {10000, true, true, true},  {202, false, true, true},
                          {200, false, false, true}, {403, false, true, false},  {407, false, true, true},
                          {412, false, true, true},  {413, false, false, false}, {1, false, false, false}};
    for (const Case& c : cases) {
        const QVariantMap info = scanResultDictionary(sampleScan(c.app)).value("INFO").toMap();
        EXPECT_EQ(info.value("LaunchMode").toInt(), c.launchMode ? 1 : 0) << c.app;
        EXPECT_EQ(info.contains("ProfileID"), c.profileId) << c.app;
        EXPECT_EQ(info.contains("AEDevice"), c.device) << c.app;
        EXPECT_EQ(info.contains("ConnectMode"), c.device) << c.app;
        EXPECT_FALSE(info.contains("AppSetting"));
    }
    const std::pair<int, int> types[] = {{29, 1}, {30, 2}, {39, 2}, {40, 3}, {50, 1}, {52, 1}, {53, 3}};
    for (const auto& [hw, type] : types) {
        ScanResultInput in = sampleScan(1);
        in.hardwareType = hw;
        EXPECT_EQ(scanResultDictionary(in).value("INFO").toMap().value("ScannerType"), type) << hw;
    }
    const std::pair<int, QVariant> books[] = {{2, 1}, {1, 0}, {3, QVariant()}};
    for (const auto& [paperType, book] : books) {
        ScanResultInput in = sampleScan(1);
        in.profile["Paper Type"] = paperType;
        EXPECT_EQ(scanResultDictionary(in).value("SCAN").toMap().value("Book"), book) << paperType;
    }
    ScanResultInput in = sampleScan(1);
    in.bookPreCorrection = 1;
    EXPECT_EQ(scanResultDictionary(in).value("SCAN").toMap().value("Book"), 2);
    in.bookPreCorrection = in.multiPreCorrection = 0;
    EXPECT_FALSE(scanResultDictionary(in).value("SCAN").toMap().contains("Book"));
}

TEST(ScanResultFile, WrittenInPlaceOrAsANewTemporaryFile) {
    const QString work = QString::fromStdString(qv::testing::makeTempDir("work"));
    QString path = work + "/QvhImgSDKScanSettings.plist";
    ASSERT_EQ(createScanResultFile(&path, sampleScan(1)), 0);
    EXPECT_EQ(path, work + "/QvhImgSDKScanSettings.plist");
    EXPECT_EQ(readWithPlistutil(path).value("INFO").toMap().value("FileDesc"), "QUELTFILELISTFORMAT");

    // The folder is gone: each scan gets a file of its own in the temporary folder, its time padded.
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        QString missing = work + "/gone/QvhImgSDKScanSettings.plist";
        ASSERT_EQ(createScanResultFile(&missing, sampleScan(1)), 0);
        made << missing;
    }
    EXPECT_EQ(made.removeDuplicates(), 0);
    const QString folder =
        QString::fromStdString(qv::paths::runtimeDir()) + "/Quelt/Quvindra/Quvindra Manager/Extension/temp/";
    for (const QString& m : made) {
        EXPECT_TRUE(m.startsWith(folder + "ScanResult_")) << m.toStdString();
        EXPECT_TRUE(QRegularExpression(R"(/ScanResult_\d{14}(_\d{3})?\.plist$)").match(m).hasMatch())
            << m.toStdString();
        EXPECT_EQ(readWithPlistutil(m).value("SCAN").toMap().value("PaperSize"), 12);
    }
    EXPECT_FALSE(QDir(work + "/gone").exists());
}

TEST(ExtAppSettings, SettingsFileKeepsItsKeysAndTakesOnlyABareName) {
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    QDir().mkpath(prefs);
    ASSERT_TRUE(qv::plist::writePlist(prefs + "/org.example.viewer.plist",
                                      QVariantMap{{"Theirs", "kept"}, {"LaunchMode", 1}},
                                      qv::plist::Format::Binary));
    ASSERT_EQ(writeExtAppSettingFile("org.example.viewer.plist", {{"Resolution", 3}}), 0);
    EXPECT_EQ(readWithPlistutil(prefs + "/org.example.viewer.plist"),
              (QVariantMap{{"Theirs", "kept"},
                           {"LaunchMode", 4},
                           {"Quvindra Settings", QVariantMap{{"Resolution", 3}}}}));
    // A damaged file starts over.
    {
        QFile f(prefs + "/broken.plist");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a plist");
    }
    ASSERT_EQ(writeExtAppSettingFile("broken.plist", {}), 0);
    EXPECT_EQ(readWithPlistutil(prefs + "/broken.plist").value("LaunchMode"), 4);

    for (const char* bad : {"", ".", "..", "../outside.plist", "sub/inner.plist", "/tmp/abs.plist"})
        EXPECT_EQ(writeExtAppSettingFile(bad, {}), int(kExtAppPathUnavailable)) << bad;
    EXPECT_FALSE(QFile::exists(QFileInfo(prefs).absolutePath() + "/outside.plist"));

    const QVariantMap typeZero{{"Application Type", 0}, {"Application Bundle", "org.example.viewer"}};
    EXPECT_TRUE(extAppTakesSettings({{"settingFile", "x.plist"}}, typeZero));
    EXPECT_FALSE(extAppTakesSettings({}, typeZero));
    EXPECT_TRUE(
        extAppTakesSettings({}, {{"Application Type", 1}, {"Application Bundle", "org.example.viewer"}}));
    EXPECT_FALSE(extAppTakesSettings({{"settingFile", "x.plist"}}, {{"Application Type", 0}}));
    EXPECT_FALSE(
        extAppTakesSettings({{"settingFile", "x.plist"}},
                            {{"Application Type", 1}, {"Application Bundle", "jp.co.quelt.HandOffTeams"}}));
}

TEST(ExtAppSettings, FoldersAreTheFirstFreeFiveDigitNames) {
    EXPECT_EQ(takeUnusedAppSettingsFolder(), "00001");
    EXPECT_EQ(takeUnusedAppSettingsFolder(), "00002");
    QDir(appSettingsRoot()).rmdir("00001");
    EXPECT_EQ(takeUnusedAppSettingsFolder(), "00001");
    EXPECT_EQ(appSettingFilePath("00002", "org.example.viewer"),
              appSettingsRoot() + "/00002/org.example.viewer.AppSettings.plist");
    EXPECT_EQ(appSettingFilePath("../00002", "org.example.viewer"), QString());
    EXPECT_EQ(appSettingFilePath("00002", "../org.example.viewer"), QString());
}

TEST(EScanMode, ResolutionCodesAndApplications) {
    EXPECT_EQ(getResolutionCodeArrayByRemoveScanMode(0), (QVariantList{5, 1, 2, 3, 4}));
    EXPECT_EQ(getResolutionCodeArrayByRemoveScanMode(1 | 4), (QVariantList{1, 3, 4}));
    EXPECT_EQ(getResolutionCodeArrayByRemoveScanMode(31), QVariantList());
    EXPECT_EQ(getResolutionCodeArrayByRemoveScanModeForEScan(8), (QVariantList{2}));
    struct Case {
        int mask, wanted, use, useEScan;
    };
    const Case cases[] = {{0, 3, 3, 3},  {0, 5, 5, 2},  {2, 1, 5, 2},  {1 | 2, 1, 2, 2},
                          {30, 3, 5, 2}, {31, 3, 5, 2}, {40, 3, 5, 2}, {4 | 8, 2, 5, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(getUseResolutionCodeByConfig(c.mask, c.wanted), c.use) << c.mask << "/" << c.wanted;
        EXPECT_EQ(getUseResolutionCodeByConfigForEScan(c.mask, c.wanted), c.useEScan)
            << c.mask << "/" << c.wanted;
    }
    for (int id : {51, 55, 57})
        EXPECT_TRUE(isAppSupportEScanForPreApp(id)) << id;
    for (int id : {50, 56, 58})
        EXPECT_FALSE(isAppSupportEScanForPreApp(id)) << id;

    auto extApps = [](int id) -> std::pair<QString, int> {
        if (id == 201) return {"jp.co.quelt.QuvindraOrganizer", 0};
        if (id == 202) return {"org.example.viewer", 1};
        return {"org.example.other", 0};
    };
    const std::pair<int, bool> apps[] = {{0, true},    {100, true}, {199, true}, {1, false},
                                         {300, false}, {201, true}, {202, true}, {203, false}};
    for (const auto& [id, yes] : apps)
        EXPECT_EQ(checkAppWhetherSupportEScan(id, extApps), yes) << id;
}
