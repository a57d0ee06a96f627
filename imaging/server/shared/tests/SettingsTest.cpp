// The scan-settings, image-parameter and recognition-settings models.

#include "ScanSettingsFixture.h"
#include "qvh/OCRSettings.h"
#include "qvh/ScanSettings.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

using namespace qvh;

namespace {
// Every call writes into a temporary directory it has just asked for, and the counter also changes
// the file name, so two settings files of one test cannot be mistaken for each other.
QString writeSettings(const QVariantMap& m) {
    static int n = 0;
    const QString path =
        QString::fromStdString(qv::testing::makeTempDir()) + QStringLiteral("/settings%1.plist").arg(++n);
    EXPECT_TRUE(qv::plist::writePlist(path, m, qv::plist::Format::Xml));
    return path;
}
} // namespace

TEST(ScanSettings, OptionalKeysDefaultAndNumbersKeepTheirWidth) {
    QVariantMap m = fixtures::scanSettingsDict();
    m["Device Type"] = 296; // low 8 bits: 40
    // An optional key of the wrong type does not fail the reading: the text is ignored and the
    // flag keeps its default, false.
    m["ForceGetMetaInfo"] = "yes";
    QVariantMap photo = fixtures::imageParamDict(2);
    photo["Escan"] = true;
    photo["RedEyeCorrection"] = 1;
    m["Photo Settings"] = photo;
    auto s = ScanSettingPlist::initWithContentOfFile(writeSettings(m));
    ASSERT_TRUE(s->bInitOK);
    EXPECT_EQ(s->u8DeviceType, 40);
    EXPECT_FALSE(s->bForceGetMetaInfo);
    EXPECT_EQ(s->u8RegistToDazu, 1);
    EXPECT_EQ(s->u8RegionType, 0);
    EXPECT_EQ(s->u32MaxFileSize, 0u);
    EXPECT_EQ(s->uiForceA3AutoMerge, -1);
    EXPECT_FALSE(s->imageStructPhoto->bRedEyeCorrection); // v-Ozav photos get no corrections
    // Type 4 selects the photo block, the one block given format 2. The unknown type 9 falls back
    // to a block with format 1 instead of failing.
    EXPECT_EQ(s->imageParamForDocType(4).uiFileFormat, 2);
    EXPECT_EQ(s->imageParamForDocType(9).uiFileFormat, 1);
    EXPECT_EQ(s->imageStructDocument->uimukiHosei, -1);
    EXPECT_EQ(s->imageStructDocument->strPassword, QString());
    EXPECT_FALSE(s->strPassword());
}

TEST(ScanSettings, AMissingOrMistypedRequiredKeyFailsTheReading) {
    struct Case {
        const char* key;
        QVariant value; // invalid: removed
    };
    QVariantMap card = fixtures::imageParamDict(1);
    card.remove("Custom Title");
    // One case each for a missing key, a list where a dictionary belongs, a nested dictionary that
    // lacks a required key, and a number given as text.
    const Case cases[] = {{"Save Folder", QVariant()},
                          {"Document Settings", QVariantList{1}},
                          {"Card Settings", card},
                          {"Device Type", "16"}};
    for (const Case& c : cases) {
        QVariantMap m = fixtures::scanSettingsDict();
        if (c.value.isValid())
            m[c.key] = c.value;
        else
            m.remove(c.key);
        auto s = ScanSettingPlist::initWithContentOfFile(writeSettings(m));
        EXPECT_FALSE(s->bInitOK) << c.key;
    }
    // Reading stops at the first bad key but keeps what it has read: the serial comes before the
    // missing folder and is set, the application comes after it and stays null.
    QVariantMap m = fixtures::scanSettingsDict();
    m.remove("Save Folder");
    auto s = ScanSettingPlist::initWithContentOfFile(writeSettings(m));
    EXPECT_EQ(s->deviceSerial, "A01TEST");
    EXPECT_TRUE(s->application.isNull());
    EXPECT_FALSE(ScanSettingPlist::initWithContentOfFile("/nonexistent/x.plist")->bInitOK);
}

// The same file gives 1 to the worker and 0 to the server, so the key counts for one reader only.
TEST(ScanSettings, WorkerReadsTheTiltKey) {
    QVariantMap m = fixtures::scanSettingsDict();
    m["Paper Tilt Correction"] = 1;
    const QString path = writeSettings(m);
    EXPECT_EQ(
        ScanSettingPlist::initWithContentOfFile(path, SettingsReader::Worker)->uiPaperTiltCorrectionPaper, 1);
    EXPECT_EQ(
        ScanSettingPlist::initWithContentOfFile(path, SettingsReader::Server)->uiPaperTiltCorrectionPaper, 0);
}

TEST(ImageParam, CorrectionFlagsAndTypes) {
    // Only the low 8 bits of the format are kept: 258 - 256 = 2.
    QVariantMap d = fixtures::imageParamDict(258);
    d["RedEyeCorrection"] = true;
    // A flag is not simply "non-zero": the number 2 leaves it off.
    d["FadingCorrection"] = 2;
    ImageParam p = ImageParam::initWithDictionary(d);
    ASSERT_TRUE(p.bInitOK);
    EXPECT_EQ(p.uiFileFormat, 2);
    EXPECT_TRUE(p.bRedEyeCorrection);
    EXPECT_FALSE(p.bFadingCorrection);
    EXPECT_EQ(p.uiSavePassword, 0);
    d["Custom Title"] = 5;
    EXPECT_FALSE(ImageParam::initWithDictionary(d).bInitOK);
}

TEST(OCRSettings, ModeMinusOneInvertedTitleAndRequiredKeys) {
    // The mode is stored less one, so 1 becomes 0 and 0 becomes -1. A true "Title Ressult" turns
    // bGetMeta off; the key must keep this spelling to be found.
    QVariantMap m{{"OCR Mode", 1},       {"Searchable OCR Lang", 10}, {"OCR Lang", 1},
                  {"Locale Info", 10},   {"Resolution", 300},         {"Title Ressult", true},
                  {"DocTypeStatus", "x"}};
    QvhImgOCRSettings s = QvhImgOCRSettings::initWithContentOfFile(writeSettings(m));
    ASSERT_TRUE(s.bInitOK);
    EXPECT_EQ(s.OCRMode, 0);
    EXPECT_FALSE(s.bGetMeta);
    EXPECT_EQ(s.DocTypeStatus, -1);
    EXPECT_FALSE(s.workingPath.isEmpty());
    m["OCR Mode"] = 0;
    m.remove("Resolution");
    s = QvhImgOCRSettings::initWithContentOfFile(writeSettings(m));
    EXPECT_FALSE(s.bInitOK);
    // After the failure the values already read remain, while the missing resolution stays 0.
    EXPECT_EQ(s.OCRMode, -1);
    EXPECT_EQ(s.localeInfo, 10);
    EXPECT_EQ(s.Resolution, 0);
}
