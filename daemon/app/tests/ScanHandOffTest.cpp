// The "SCAN" messages of one scan, as the registration engine receives them.

#include "ExtAppFiles.h"
#include "PlistutilRead.h"
#include "QVScanController.h"
#include "QVUIController.h"
#include "QVXPCController.h"
#include "ResidentUtils.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qv::resident;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

// Connects a QVXPCController and a QVUIController to a scripted peer that plays the registration
// engine. A test calls sendScanFileToDBResident and then checks the records the peer received. The
// scan and config objects hold the inputs, and each test gets new ones, so changes made in one
// test do not reach the next.
class ScanHandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test program itself takes the QVXPC_PROCESS_DEVICE role, the same name the peer is
        // given below, so the override has to be in place before anything connects.
        QVXPCService::setProcessNameOverride("QVXPC_PROCESS_DEVICE", qv::testing::selfProcessName());
        xpc.connectXPCService();
        ASSERT_TRUE(xpc.isConnected());
        engine = std::make_unique<BusPeer>("QvhRegister", QStringList{"--name", "QVXPC_PROCESS_DBREGISTE"},
                                           "QVXPC_PROCESS_DEVICE");
        ASSERT_TRUE(engine->ready());
        ui.setScanController(&scan);
        scan.m_strUuidForDBRegist = "SCAN-UUID-1";
        scan.m_strWorkingPath = QString::fromStdString(qv::testing::makeTempDir("work"));
        scan.m_ucHardWareType = 17;
        // The document language (10) and the receipt language (1) differ on purpose: the value in
        // a message shows which settings block it came from.
        scan.m_dictScanSettings = {
            {"Application ID", 304},
            {"Destination", 0},
            {"Save Folder", "/home/user/Scans"},
            {"DocType", 1},
            {"AutoDataSync", 1},
            {"Labels", QStringList{"red"}},
            {"Document Settings", QVariantMap{{"PaperLagOcr", 10},
                                              {"File Format", 7},
                                              {"WordSettings", QVariantMap{{"WordLagOcr", 1}}}}},
            {"Receipt Settings", QVariantMap{{"PaperLagOcr", 1}}},
        };
        // With this set, the tests expect application 304 as ScanMode 99; ApplicationClasses
        // clears it and expects 0 for the same application.
        config.common[kComShowScanFilesAfterScan] = 1;
    }
    // GoogleTest runs this even when an ASSERT in SetUp has failed, so the connection may never
    // have been made and the engine pointer may still be null here.
    void TearDown() override { xpc.disConnectXPCService(); }

    // The image server's content file; `readIn`: the language it read the pages in (0: none named).
    QString contentFile(int type, int scanFormat, int readIn = 0) {
        const QString path = QString::fromStdString(qv::testing::makeTempDir("content")) + "/info.plist";
        QVariantMap d{{"ContentType", type}, {"ScanFormat", scanFormat}, {"Title", "t"}};
        // The key is left out for 0, so the file then holds no language at all rather than a
        // language numbered 0.
        if (readIn != 0) d.insert("OcrLanguage", readIn);
        qv::plist::writePlist(path, d, qv::plist::Format::Xml);
        return path;
    }
    // Returns everything received since the test began, not just the newest records. A timeout is
    // not reported here and simply yields fewer records, so callers must assert the size before
    // they index the list.
    QVariantList waitFor(int count) {
        waitUntil([&] { return engine->records().size() >= count; }, 10000);
        xpc.flushSends();
        // A short grace period after the count is reached: a surplus message can still arrive and
        // then breaks the caller's exact size check.
        QThread::msleep(50);
        return engine->records();
    }

    // The declaration order matters: the UI controller holds pointers to the config, the
    // connection and the scan, and members are destroyed in reverse, so it goes before all three.
    InMemoryMonitorConfig config;
    QVXPCController xpc;
    QVScanController scan{nullptr};
    QVUIController ui{&config, &xpc};
    std::unique_ptr<BusPeer> engine;
};

} // namespace

// Each content is handed over with its settings' language, whatever language a page was read in: the
// store's recognition asks in the languages the scan read with, and the content takes the language
// its first page's text was read in when that recognition ends.
TEST_F(ScanHandOffTest, EachContentIsHandedOverWithItsSettingsLanguage) {
    // The languages read are crossed with the settings: the document was read in 1 but its
    // settings say 10, the receipt was read in 10 but its settings say 1. Passing the file's own
    // value through would therefore fail both checks.
    EXPECT_EQ(ui.sendScanFileToDBResident(contentFile(1, 1, 1), 1, false), 0);
    EXPECT_EQ(ui.sendScanFileToDBResident(contentFile(3, 1, 10), 2, false), 0);
    const QVariantList records = waitFor(2);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].toMap().value("OcrLanguage").toInt(), 10); // the document settings
    EXPECT_EQ(records[1].toMap().value("OcrLanguage").toInt(), 1);  // the receipt settings
}

TEST_F(ScanHandOffTest, OneMessagePerFileThenOneClosingMessage) {
    // Content type 1 is expected to use the document settings and type 3 the receipt settings,
    // hence languages 10 and 1 below.
    const QString first = contentFile(1, 1);
    const QString second = contentFile(3, 1);
    EXPECT_EQ(ui.sendScanFileToDBResident(first, 1, false), 0);
    EXPECT_EQ(ui.sendScanFileToDBResident(second, 2, false), 0);
    // An empty path with the last flag set produces the closing message alone. The count stays at
    // 2 because no further content is handed over.
    EXPECT_EQ(ui.sendScanFileToDBResident(QString(), 2, true), 0);
    const QVariantList records = waitFor(3);
    ASSERT_EQ(records.size(), 3);
    const QVariantMap a = records[0].toMap(), b = records[1].toMap(), c = records[2].toMap();
    for (const QVariantMap& m : {a, b, c}) {
        EXPECT_EQ(m.value("ACTION").toString(), "SCAN");
        EXPECT_EQ(m.value("ScanID").toString(), "SCAN-UUID-1");
        EXPECT_EQ(m.value("ScanMode").toInt(), 99); // shown in the home application
        // For this application the path key must be missing altogether, while the name key may be
        // there but reads as empty.
        EXPECT_FALSE(m.contains("ExtAppPath"));
        EXPECT_EQ(m.value("ExtAppName").toString(), "");
        EXPECT_EQ(m.value("SaveFolderPath").toString(), "/home/user/Scans");
        EXPECT_EQ(m.value("IsDataSync").toInt(), 1);
        EXPECT_EQ(m.value("OspreyMode").toInt(), 0);
        EXPECT_EQ(m.value("CustomFigure").toInt(), -1);
        EXPECT_EQ(m.value("LabelArray").toStringList(), QStringList{"red"});
    }
    EXPECT_EQ(a.value("LastContent").toInt(), 0);
    EXPECT_EQ(a.value("SendContentCount").toInt(), 1);
    EXPECT_EQ(a.value("ContentFilePath").toString(), first);
    EXPECT_EQ(a.value("Title").toString(), "t"); // the content file's keys pass through
    EXPECT_EQ(a.value("ScanFormat").toInt(), 7); // DocType 1 with Word format
    EXPECT_EQ(a.value("OcrLanguage").toInt(), 10);
    EXPECT_EQ(b.value("OcrLanguage").toInt(), 1); // the receipt settings
    // Both contents share one ScanID, so the ContentID is what tells them apart.
    EXPECT_NE(a.value("ContentID").toString(), b.value("ContentID").toString());
    // Wait belongs to the closing message: it is absent here and present with 0 in the third
    // record.
    EXPECT_FALSE(a.contains("Wait"));
    // The closing message: no file keys, the count handed over, the application settings.
    EXPECT_EQ(c.value("LastContent").toInt(), 1);
    EXPECT_EQ(c.value("SendContentCount").toInt(), 2);
    EXPECT_FALSE(c.contains("ContentID"));
    EXPECT_FALSE(c.contains("ContentFilePath"));
    EXPECT_EQ(c.value("OcrLanguage").toInt(), 99);
    EXPECT_EQ(c.value("Wait").toInt(), 0);
    EXPECT_EQ(c.value("ExtAppResultFileType").toInt(), 0);
    EXPECT_TRUE(scan.m_bIsContentSend);
    // Since contents were handed over, the closing message goes out and the scan is not finished
    // directly, in contrast to the test with nothing handed over.
    EXPECT_TRUE(scan.finishCalls.empty());
    // DocType 1: the closing message left the Office settings of the Word format.
    QString folder;
    // Stops the test if the folder cannot be found, since the path built next would otherwise
    // start from an empty string.
    ASSERT_EQ(GetTempFolder(&folder, "OfficeSettingForScan"), 0);
    const QVariantMap office = qv::plist::readPlist(folder + "/QvhOfficeSettingForScan.plist").toMap();
    // Compares the whole map, so an extra key in the file fails the test just as a wrong value
    // does.
    EXPECT_EQ(office.value("Office Settings").toMap(), (QVariantMap{{"IsSaveTmpPDF", 0},
                                                                    {"WordRenameBeforeSave", 0},
                                                                    {"WordOpenDocument", 0},
                                                                    {"WordDeleteScanFile", 0},
                                                                    {"WordOcrLanguage", 1}}));
}

TEST_F(ScanHandOffTest, NothingHandedOverSendsNothingAndFinishesTheScan) {
    EXPECT_EQ(ui.sendScanFileToDBResident(QString(), 0, true), 0);
    // With a count of 0 and the last flag set, the controller calls for the scan to finish instead
    // of sending a closing message. The size is asserted first because the next lines index the
    // list.
    ASSERT_EQ(scan.finishCalls.size(), 1u);
    EXPECT_EQ(scan.finishCalls[0].mode, 0);
    EXPECT_TRUE(scan.finishCalls[0].launchApp);
    // A cancel on the touch panel sends nothing either, but the content counts as sent.
    ui.m_iLCDSaveImage = 2;
    // The call still returns 0, so the return value alone does not show whether a message went
    // out.
    EXPECT_EQ(ui.sendScanFileToDBResident(contentFile(1, 1), 1, false), 0);
    EXPECT_TRUE(scan.m_bIsContentSend);
    // Must be reset, or the next call would be treated as cancelled too and the wait for one
    // record would time out.
    ui.m_iLCDSaveImage = 0;
    // A non-last call without a path still goes out.
    ui.sendScanFileToDBResident(QString(), 0, false);
    const QVariantList records = waitFor(1);
    // Exactly one record after three calls proves that the first two sent nothing.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].toMap().value("LastContent").toInt(), 0);
    // With no content file there is no content type to choose settings by; 99 is also what the
    // closing message without a path carries.
    EXPECT_EQ(records[0].toMap().value("OcrLanguage").toInt(), 99);
}

// Runs one hand-off per application number and compares the records by position, so row i of the
// table must match record i.
TEST_F(ScanHandOffTest, ApplicationClasses) {
    struct Case {
        int app;
        int last;
        int scanMode;
        const char* path; // null = absent
        const char* name;
    };
    // The location is empty, and the first row expects the application's name, "Viewer", as its
    // path as well.
    config.preDefinedApps[51] = {{"Application Name", "Viewer"}, {"Application Location", ""}};
    config.templates[30] = "Cloud folder";
    config.common[kComShowScanFilesAfterScan] = 0;
    // A null path means the ExtAppPath key is missing, as for 304; an empty string means the key
    // is present with an empty value, as for 9999. Applications 300 and 350 share ScanMode 4, but
    // only 300 has a name to show.
    const Case cases[] = {
        {51, 0, 1, "Viewer", "Viewer"}, {300, 0, 4, "Cloud folder", "Cloud folder"},
        {304, 0, 0, nullptr, ""},       {307, 0, 307, nullptr, ""},
        {350, 0, 4, nullptr, ""},       {9999, 1, 5, "", ""},
        {10000, 0, 5, "", ""},          {12345, 0, 0, nullptr, ""},
    };
    int sent = 0;
    for (const Case& c : cases) {
        scan.m_dictScanSettings["Application ID"] = c.app;
        scan.m_dictScanSettings["DocType"] = 0;
        // The running count doubles as the content number, 1 to 8. The 9999 row passes a path and
        // the last flag together and still gives one message, so eight calls make eight records.
        ui.sendScanFileToDBResident(contentFile(1, 3), ++sent, c.last == 1);
    }
    const QVariantList records = waitFor(sent);
    ASSERT_EQ(records.size(), sent);
    for (int i = 0; i < sent; ++i) {
        const QVariantMap m = records[i].toMap();
        const Case& c = cases[i];
        EXPECT_EQ(m.value("ScanMode").toInt(), c.scanMode) << c.app;
        EXPECT_EQ(m.contains("ExtAppPath"), c.path != nullptr) << c.app;
        if (c.path) {
            EXPECT_EQ(m.value("ExtAppPath").toString(), c.path) << c.app;
        }
        EXPECT_EQ(m.value("ExtAppName").toString(), c.name) << c.app;
        EXPECT_EQ(m.value("ScanFormat").toInt(), 3) << c.app; // DocType 0 keeps the file's format
        // The comparisons bind before the conditional: 9999 and 10000 expect 0, the other rows
        // expect 1, although AutoDataSync is 1 for all of them.
        EXPECT_EQ(m.value("IsDataSync").toInt(), c.app == 9999 || c.app == 10000 ? 0 : 1) << c.app;
    }
    // Index 5 is the 9999 row, the only one sent as last; reordering the table would break these
    // lookups.
    EXPECT_EQ(records[5].toMap().value("Wait").toInt(), 1); // quick menu, closing message
    const QString result = records[5].toMap().value("SDKScanSettingsPath").toString();
    EXPECT_EQ(result, scan.m_strWorkingPath + "/QvhImgSDKScanSettings.plist");
    // The result file of the quick-menu scan is there for the application.
    const QVariantMap info = qv::plist::readPlist(result).toMap().value("INFO").toMap();
    EXPECT_EQ(info.value("LaunchMode").toInt(), 1);
    EXPECT_EQ(info.value("ScannerType").toInt(), 1);
    EXPECT_EQ(info.value("ConnectMode").toInt(), 0);
}

TEST_F(ScanHandOffTest, AnExtensionApplicationGetsItsSettingsAndTheResultFile) {
    const QString bundle = "org.example.viewer";
    // The bundle name links the pieces: application 207 leads to the bundle, and the bundle is the
    // key both of the application's profile and of its entry in "Extension App Settings".
    config.extensionApps[207] = {
        {"Application Bundle", bundle}, {"Application Name", "Viewer"}, {"Application Type", 0}};
    // The values under "Launch" and the "Wait" entry come back in the closing message, while
    // "SettingFile" names the file the settings are written to.
    config.extAppProfilesByBundle[bundle] = {
        {"Launch", QVariantMap{{"ResultFileType", 1}, {"WithoutLaunch", 1}, {"CardDataFileFormat", 2}}},
        {"Application", QVariantMap{{"SettingFile", "org.example.viewer.plist"},
                                    {"UseAppSetting", 1},
                                    {"AppSetting", 1},
                                    {"Wait", 1}}}};
    scan.m_dictScanSettings.insert("Application ID", 207);
    scan.m_dictScanSettings.insert("ProfileID", "viewer-profile");
    scan.m_dictScanSettings.insert("Extension App Settings",
                                   QVariantMap{{bundle, QVariantMap{{"Resolution", 3}}}});
    // The application's settings file keeps what it holds already.
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    ASSERT_TRUE(QDir().mkpath(prefs));
    ASSERT_TRUE(qv::plist::writePlist(prefs + "/org.example.viewer.plist", QVariantMap{{"Theme", "dark"}},
                                      qv::plist::Format::Xml));

    // One call with a path and the last flag makes one record that carries both the content and
    // the closing keys.
    EXPECT_EQ(ui.sendScanFileToDBResident(contentFile(1, 1), 1, true), 0);
    const QVariantList records = waitFor(1);
    ASSERT_EQ(records.size(), 1);
    const QVariantMap closing = records[0].toMap();
    EXPECT_EQ(closing.value("ExtAppResultFileType").toInt(), 1);
    EXPECT_EQ(closing.value("Wait").toInt(), 1);
    EXPECT_EQ(closing.value("WithoutLaunch").toInt(), 1);
    EXPECT_EQ(closing.value("CardDataFileFormat").toInt(), 2);

    const QVariantMap settings = readWithPlistutil(prefs + "/org.example.viewer.plist");
    // "Theme" was there before the hand-off, so its survival shows that new keys are merged into
    // the file rather than replacing it.
    EXPECT_EQ(settings.value("Theme").toString(), "dark");
    EXPECT_EQ(settings.value("LaunchMode").toInt(), 4);
    EXPECT_EQ(settings.value("Quvindra Settings").toMap(), (QVariantMap{{"Resolution", 3}}));
    // The profile got the first free settings folder of the user, kept for the next hand-off.
    EXPECT_EQ(config.profileCommon["viewer-profile"][qv::config::kPcAppSettingsFolder].toString(), "00001");
    const QString resultPath = closing.value("SDKScanSettingsPath").toString();
    EXPECT_EQ(resultPath, scan.m_strWorkingPath + "/QvhImgSDKScanSettings.plist");
    const QVariantMap info = readWithPlistutil(resultPath).value("INFO").toMap();
    // Only the end of the path is compared, since the part before it depends on the user's
    // directories. The folder 00001 in it is the one just stored for the profile.
    EXPECT_TRUE(info.value("AppSetting")
                    .toString()
                    .endsWith("/Quvindra Zove/AppSettings/00001/org.example.viewer.AppSettings.plist"));
    EXPECT_EQ(ui.sendScanFileToDBResident(contentFile(1, 1), 1, true), 0);
    EXPECT_EQ(config.profileCommon["viewer-profile"][qv::config::kPcAppSettingsFolder].toString(), "00001")
        << "the same folder on the next hand-off";
    // Counts from the start of the test: one record for each of the two hand-offs.
    EXPECT_EQ(waitFor(2).size(), 2);
    QDir(appSettingsRoot()).removeRecursively(); // the test program's other tests start without it
}
