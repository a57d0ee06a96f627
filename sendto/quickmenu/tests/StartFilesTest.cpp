// The start files as the engine writes them, read into the program-wide values.

#include "QQMFiles.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "sendto/qmsettings/NewQQMPlist.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace qv::quickmenu;

namespace {

// The loaders write to program-wide variables, so they are put back to their start values before
// each test, and the files go into a folder of the test's own.
class StartFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = QString::fromStdString(qv::testing::makeTempDir("qmstart"));
        resetStartValues();
    }
    // Writing a name again replaces the file at the same path, which the tests use to change a
    // file between reads. A failure is only an EXPECT, since ASSERT cannot be used in a function
    // that returns a value.
    QString write(const QString& name, const QVariantMap& root) {
        const QString path = dir + u'/' + name;
        EXPECT_TRUE(qv::plist::writePlist(path, root, qv::plist::Format::Xml));
        return path;
    }
    static QVariantMap counts(int d, int b, int r, int p) {
        return {{"DocumentCount", d}, {"CardCount", b}, {"ReceiptCount", r}, {"PhotoCount", p}};
    }
    QString dir;
};

TEST_F(StartFilesTest, ScanInformationSetsKindModeAndDevice) {
    // Only receipts have a ScanType of 1, so the mode loaded from this file should matter only
    // when the scan contains receipts.
    const QVariantMap receiptsOnly{{"SCANRECEIPT", QVariantMap{{"ScanType", 1}}},
                                   {"SCAN", QVariantMap{{"ScanType", 0}}}};
    const QString sdk = write("sdk.plist", receiptsOnly);
    const QString result = write("result.plist", {{"SDKScanSettingsPath", sdk}});
    // The content value adds 1 for documents, 2 for cards, 4 for receipts and 8 for photos, so
    // documents and receipts give 5. The supported type is 1 to 4 for a single kind, 0 for several
    // and 1 when all counts are 0; without a DocType dictionary it stays at -1. A device type that
    // is missing or is a string leaves 17.
    struct Case {
        const char* name;
        QVariantMap info;
        int supportDocType, escanMode, content, device;
    } cases[] = {
        {"documents only", {{"DocType", counts(3, 0, 0, 0)}, {"DeviceType", 40}}, 1, 0, 1, 40},
        {"cards only", {{"DocType", counts(0, 2, 0, 0)}}, 2, 0, 2, 17},
        {"receipts, receipt mode", {{"DocType", counts(0, 0, 1, 0)}}, 3, 1, 4, 17},
        {"photos only", {{"DocType", counts(0, 0, 0, 5)}}, 4, 0, 8, 17},
        {"documents and cards", {{"DocType", counts(1, 1, 0, 0)}}, 0, 0, 3, 17},
        {"documents and receipts: mode from receipts", {{"DocType", counts(1, 0, 1, 0)}}, 0, 1, 5, 17},
        {"all counts 0", {{"DocType", counts(0, 0, 0, 0)}}, 1, 0, 0, 17},
        {"no DocType", {{"DeviceType", 51}}, -1, 0, 0, 51},
        {"DocType not a dictionary", {{"DocType", "cards"}}, -1, 0, 0, 17},
        {"DeviceType of another type", {{"DocType", counts(1, 0, 0, 0)}, {"DeviceType", "40"}}, 1, 0, 1, 17},
    };
    for (const Case& c : cases) {
        // Without this, the first case's device type 40 would carry over into the cases that give
        // none.
        resetStartValues();
        const QString info = write("info.plist", c.info);
        // The mode is read from the scan result first and handed to the loader, which combines it
        // with the counts in the information file.
        loadScanInfoFromTmpFile(info, loadEscanModeFromScanResult(result));
        EXPECT_EQ(g_SupportDocType, c.supportDocType) << c.name;
        EXPECT_EQ(g_iEscanMode, c.escanMode) << c.name;
        EXPECT_EQ(g_ScanContentDocType, c.content) << c.name;
        EXPECT_EQ(g_DeviceType, c.device) << c.name;
    }
    // The receipts' ScanType alone gives 4, the same bit that receipts have in the content value.
    // Documents and cards make 3, which does not contain it, and their mode stays 0.
    EXPECT_EQ(loadEscanModeFromScanResult(result), 4);
}

TEST_F(StartFilesTest, ScanInformationValuesAndUnreadableFiles) {
    const QString info = write("info.plist", {{"MaxFileSizeKB", 2048},
                                              {"IsShowAI", 1},
                                              {"IsUseAI", 1},
                                              {"AEDevice", 1},
                                              {"DeviceSerial", "SN-0001"}});
    loadScanInfoFromTmpFile(info, 0);
    EXPECT_EQ(g_MaxFileSize, 2048);
    EXPECT_EQ(g_ShowAI, 1);
    EXPECT_EQ(g_UseAI, 1);
    EXPECT_EQ(g_AEDevice, 1);
    EXPECT_EQ(g_DeviceSerial, "SN-0001");

    // Not a plist, or missing: every value stays at its start value and the files record is empty.
    resetStartValues();
    QFile bad(dir + "/bad.plist");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a property list");
    bad.close();
    // One file exists but cannot be parsed, the other does not exist; both must behave alike.
    for (const QString& path : {bad.fileName(), dir + "/missing.plist"}) {
        // 15 has all four kind bits set, yet without readable counts it must change nothing.
        loadScanInfoFromTmpFile(path, 15);
        loadScanFormatFromScanResult(path);
        EXPECT_EQ(loadEscanModeFromScanResult(path), 0);
        EXPECT_EQ(g_DeviceType, 17);
        EXPECT_EQ(g_SupportDocType, -1);
        EXPECT_EQ(g_MaxFileSize, 0);
        EXPECT_EQ(g_bOffice, 0);
        QQMFiles files;
        files.setScanRstFile(path);
        EXPECT_TRUE(files.scanFilePaths().isEmpty());
        EXPECT_TRUE(getScanProfilePath(path).isEmpty());
    }
}

TEST_F(StartFilesTest, ScanFormatSetsTheOfficeFlag) {
    // 7, 8 and 9 set the flag; 6 and 10 are the neighbours on each side that must not.
    const struct {
        int format;
        unsigned char office;
    } cases[] = {{6, 0}, {7, 1}, {8, 1}, {9, 1}, {10, 0}};
    for (const auto& c : cases) {
        // Cleared each round so that the 1 left by format 9 cannot be taken for the result of
        // format 10.
        g_bOffice = 0;
        loadScanFormatFromScanResult(write("result.plist", {{"ScanFormat", c.format}}));
        EXPECT_EQ(g_bOffice, c.office) << c.format;
    }
}

TEST_F(StartFilesTest, FilesRecordAndProfileSettings) {
    const QString profile = write("profile.plist", {{"DocType", 3}});
    const QString result = write("result.plist", {{"SaveFolderPath", dir},
                                                  {"FILES", QVariantList{dir + "/a.pdf", dir + "/b.jpg"}},
                                                  {"ScanProfileSetting", profile}});
    QQMFiles files;
    files.setScanRstFile(result);
    EXPECT_EQ(files.getSaveFolderPath(), dir);
    // Neither file was created, so the record lists the paths as written, in their order, without
    // requiring them to exist.
    EXPECT_EQ(files.scanFilePaths(), (QStringList{dir + "/a.pdf", dir + "/b.jpg"}));
    EXPECT_EQ(getScanProfilePath(result), profile);
    // The profile is reached in two steps: its path comes from the scan result, and the document
    // type from the file at that path.
    loadDocTypeFromTmpFile(profile);
    EXPECT_EQ(g_DocType, 3);

    // "FILES" as a string: the list is emptied on the next read.
    write("result.plist", {{"SaveFolderPath", dir}, {"FILES", dir + "/a.pdf"}});
    // The object keeps the path given to setScanRstFile, so the rewritten file is read again
    // without naming it.
    files.updateScanFiles();
    EXPECT_TRUE(files.scanFilePaths().isEmpty());
}

TEST_F(StartFilesTest, PathsInsideStartFilesMustBeAbsoluteExistingAndInside) {
    const QString sdk = write("sdk.plist", {{"SCAN", QVariantMap{{"ScanType", 1}}}});
    // The link and its target are both in the accepted folder, so it passes whichever of the two
    // paths is compared.
    QFile::link(sdk, dir + "/link.plist");
    const QStringList roots{dir};
    EXPECT_TRUE(isAcceptedStartPath(sdk, false, roots));
    EXPECT_TRUE(isAcceptedStartPath(dir + "/link.plist", false, roots));
    EXPECT_FALSE(isAcceptedStartPath("sdk.plist", false, roots));         // relative
    EXPECT_FALSE(isAcceptedStartPath(dir + "/none.plist", false, roots)); // missing
    EXPECT_FALSE(isAcceptedStartPath(dir, false, roots));                 // a folder, not a file
    EXPECT_FALSE(isAcceptedStartPath(sdk, false, {dir + "/sub"}));        // outside
    // With a folder such as /tmp/qmstartAB the root here is /tmp/qmstartA. A plain comparison of
    // leading characters would accept the file, so the match has to end at a folder boundary.
    EXPECT_FALSE(isAcceptedStartPath(sdk, false, {dir.chopped(1)}));      // a prefix, not a folder
    // Outside the accepted folders (the scan's and the user's), the SDK settings are not read.
    const QString result = write("result.plist", {{"SDKScanSettingsPath", "/etc/passwd"}});
    EXPECT_EQ(loadEscanModeFromScanResult(result), 0);
}

} // namespace
