// The scan-settings file as an outside reader (plistutil) sees it.

#include "PlistutilRead.h"
#include "PropertyArray.h"
#include "ScanSettingsFile.h"

#include "qv/testing/TestEnv.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qv::resident::scan;

namespace {

// A settings map with the common keys and one Document Settings group. Entries of common are
// inserted last and replace a default of the same key, so an Application ID of 0 takes the place
// of 304.
QVariantMap profile(const QVariantMap& document, const QVariantMap& common = {}) {
    QVariantMap s{
        {"DocType", 1},     {"Page Size Code", 0},    {"Application ID", 304},        {"Save Folder", "/s"},
        {"Destination", 0}, {"NotRegisterToDazu", 0}, {"Document Settings", document}};
    for (auto it = common.begin(); it != common.end(); ++it)
        s.insert(it.key(), it.value());
    return s;
}

// The file written for the settings and read back with plistutil.
QVariantMap written(const QVariantMap& settings, int deviceType = 51) {
    PropertyList props{};
    uint8_t count = 0;
    PropertyRunState state;
    PropertyInputs in;
    in.hardwareType = deviceType;
    makePropertyArray(settings, in, &state, &props, &count);
    SettingsFileContext c;
    c.deviceType = deviceType;
    const QString path =
        QString::fromStdString(qv::testing::makeTempDir("settings")) + "/" + kScanSettingsFileName;
    EXPECT_TRUE(writeSettingsFileAtomically(path, buildScanSettingsPlist(settings, props, c)));
    struct stat st {};
    EXPECT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    return readWithPlistutil(path);
}

QVariantMap documentOf(const QVariantMap& file) {
    return file.value("Document Settings").toMap();
}

} // namespace

// Each row writes one file and checks one key. The date rows fit three times the format, plus
// three when the time is used: format 3 gives 12 with it and 9 without. An MMR2 of -5 or 5 gives
// 23 or 255 while the brightness setting is 1, but 6, or -5 with the setting at 0, gives 138.
TEST(ScanSettingsFile, DocumentTypeValuesByTheirTables) {
    struct Case {
        QVariantMap document;
        const char* key;
        QVariant want;
    } cases[] = {
        {{{"QTbl", 3}}, "CompressQTbl", 389},
        {{{"QTbl", 9}}, "CompressQTbl", 389},
        {{{"QTbl", 1}}, "CompressQTbl", 788},
        {{{"BW Brightness Setting", 1}, {"MMR2", -5}}, "Mono Level", 23},
        {{{"BW Brightness Setting", 1}, {"MMR2", 5}}, "Mono Level", 255},
        {{{"BW Brightness Setting", 1}, {"MMR2", 6}}, "Mono Level", 138},
        {{{"BW Brightness Setting", 0}, {"MMR2", -5}}, "Mono Level", 138},
        {{{"File naming method", 0}, {"TypFNUseDate", 0}}, "Get Title", 1},
        {{{"File naming method", 0}, {"TypFNUseDate", 1}}, "Get Title", 2},
        {{{"File naming method", 2}}, "Get Title", 4},
        {{{"TypFNDateFormat", 3}, {"TypFNUseTime", 1}}, "Scan Date Format", 12},
        {{{"TypFNDateFormat", 3}, {"TypFNUseTime", 0}}, "Scan Date Format", 9},
        {{{"TypFNDateFormat", 0}, {"TypFNUseTime", 1}}, "Scan Date Format", 3},
        {{{"TypFNDateFormat", 0}, {"TypFNUseTime", 0}}, "Scan Date Format", 0},
        {{{"Color Mode", 3}}, "Color Mode", 2},
        {{{"SavePassword2", 2}, {"Password2", ""}}, "SavePassword", 0},
    };
    for (const Case& c : cases) {
        QVariantMap document = c.document;
        if (!document.contains("QTbl")) document.insert("QTbl", 3);
        const QVariantMap d = documentOf(written(profile(document)));
        // A key absent from the file reads as an invalid variant, which does not equal 0, so the
        // rows that want 0 also prove that the key was written.
        EXPECT_EQ(d.value(c.key), c.want) << c.key;
    }
}

// File Format 8 overrides other wishes of its group: searchable text and a saved password are
// asked for, yet both come out off. The split takes its 10 pages from the nested ExcelSettings.
TEST(ScanSettingsFile, OfficeFormatsAndTheRootKeys) {
    const QVariantMap file = written(
        profile({{"QTbl", 3},
                 {"File Format", 8},
                 {"PDFSearchable", 1},
                 {"SavePassword2", 1},
                 {"Password2", "secret"},
                 {"ExcelSettings", QVariantMap{{"ExcelFileSplit", 1}, {"ExcelSplitPageNumber", 10}}}}));
    const QVariantMap d = documentOf(file);
    EXPECT_EQ(d.value("File Format"), 1);
    EXPECT_EQ(d.value("File Split"), 10);
    EXPECT_EQ(d.value("Searchable"), false);
    EXPECT_EQ(d.value("SavePassword"), 0);
    // The profile keeps Application ID 304, for which format 1 gives false in the ForceGetMetaInfo
    // test below, so the format makes the difference here.
    EXPECT_EQ(file.value("ForceGetMetaInfo"), true) << "Office output of the Document type";
    EXPECT_EQ(file.value("Scan Setting Version"), 1);
    EXPECT_EQ(file.value("Regist To Zove"), 1);
    EXPECT_EQ(file.value("Save Folder"), "/s");
    EXPECT_EQ(file.value("Page Size"), 0x8001);
    // profile() supplies just the Document group; the other three have to be in the file all the
    // same.
    for (const char* group : {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"})
        EXPECT_TRUE(file.contains(group)) << group;
}

// The saved-password flag stays in the file, while the text is handed over separately by
// scanPasswords, keyed by the group it belongs to.
TEST(ScanSettingsFile, PasswordsNeverReachTheFile) {
    const QVariantMap settings =
        profile({{"QTbl", 3}, {"File Format", 1}, {"SavePassword2", 1}, {"Password2", "pw"}});
    const QVariantMap d = documentOf(written(settings));
    EXPECT_EQ(d.value("SavePassword"), 1);
    EXPECT_EQ(d.value("Password"), "");
    EXPECT_EQ(scanPasswords(settings), (QVariantMap{{"Document Settings", "pw"}}));
}

// With format 1 the answer depends on the root keys: ID 0 gives false until NotRegisterToDazu is
// 1, while 304 gives false and 250 true.
TEST(ScanSettingsFile, ForceGetMetaInfoAndBlankSkip) {
    EXPECT_FALSE(forceGetMetaInfo(profile({{"File Format", 1}}, {{"Application ID", 0}})));
    EXPECT_TRUE(
        forceGetMetaInfo(profile({{"File Format", 1}}, {{"Application ID", 0}, {"NotRegisterToDazu", 1}})));
    EXPECT_FALSE(forceGetMetaInfo(profile({{"File Format", 1}}, {{"Application ID", 304}})));
    EXPECT_TRUE(forceGetMetaInfo(profile({{"File Format", 1}}, {{"Application ID", 250}})));
    // The same settings for two device types: the blank-page request is written as 0 for type 40
    // and as 1 for type 51.
    const QVariantMap osprey = written(profile({{"QTbl", 3}, {"Skip Blank Page", 1}}), 40);
    EXPECT_EQ(documentOf(osprey).value("Blank Skip"), 0);
    const QVariantMap harrier = written(profile({{"QTbl", 3}, {"Skip Blank Page", 1}}), 51);
    EXPECT_EQ(documentOf(harrier).value("Blank Skip"), 1);
}
