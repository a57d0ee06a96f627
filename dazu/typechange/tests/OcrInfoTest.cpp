/*
 * Checks how a stored content's record becomes the messages of a change, without a bus or a
 * server. QVHOcrInfo::create() reads the files laid out by StoredContent, writes new settings into
 * a working folder and prepares the image messages. It either takes the raw images or falls back
 * to a copy of the result file, and the tests follow both ways through to the registration
 * messages. Successful instances leave their working folder behind, so those tests remove it
 * themselves. The later tests cover the parts create() rests on: paper settings, sheets and
 * language codes.
 */
#include "Fixture.h"

#include "dazu/typechange/QVHUtility.h"
#include "qv/plist/Archive.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace qv::dazu {
namespace {

using testing::StoredContent;

// Data that cannot be unpacked gives an empty map, so the checks on its keys fail instead of
// reading a missing value.
QVariantMap unarchive(const QVariant& data) {
    return qv::plist::unarchiveRecord(data.toByteArray(), QStringList{"NSDictionary"})
        .value_or(QVariantMap());
}

int workingFolderCount() {
    return QDir(QVHUtility::workingRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

TEST(OcrInfo, RawPathMergesSidesIntoSheetsInOrder) {
    // Sheet 2 comes first on purpose: the messages have to be ordered by sheet number and not by
    // record.
    StoredContent c({{2, 1}, {1, 1}, {1, 2}});
    const auto info = QVHOcrInfo::create(c.record, DocType::receipt);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->_hasRaw);
    EXPECT_TRUE(info->needChangeType());
    // Three images make two messages, since both sides of sheet 1 travel in one.
    ASSERT_EQ(info->_rawDatas.size(), 2);
    const QVariantMap first = unarchive(info->_rawDatas[0]);
    const QVariantMap second = unarchive(info->_rawDatas[1]);
    EXPECT_EQ(first["FILEINDEX"].toInt(), 1);
    EXPECT_EQ(first["IMAGEPATHFACE"].toString(), c.managed + "/1-1.raw");
    EXPECT_EQ(first["IMAGEPATHBACK"].toString(), c.managed + "/1-2.raw");
    EXPECT_EQ(second["FILEINDEX"].toInt(), 2);
    EXPECT_EQ(second["IMAGEPATHFACE"].toString(), c.managed + "/2-1.raw");
    EXPECT_EQ(second["IMAGEPATHBACK"].toString(), QString());
    EXPECT_EQ(first["EventID"].toString(), "smap");
    EXPECT_EQ(first["PAPERLENGTH"].toInt(), 297);
    // Follows from ISA6CS being false in the fixture; with true it would be 2.
    EXPECT_EQ(first["CSTYPEFACE"].toInt(), 0);

    // New scan settings: the receipt's code as document mode, meta information no longer forced;
    // the stored file itself is untouched.
    const QVariantMap written = readDataFromPath(*info->_newSettingPath);
    EXPECT_EQ(QFileInfo(*info->_newSettingPath).fileName(), "QvhImgScanSettings.plist");
    EXPECT_EQ(written["Document Mode"].toInt(), 3);
    // The type is checked as well, because toBool() would also give false for a number 0 or a
    // missing key.
    EXPECT_EQ(written["ForceGetMetaInfo"].typeId(), QMetaType::Bool);
    EXPECT_FALSE(written["ForceGetMetaInfo"].toBool());
    EXPECT_TRUE(readDataFromPath(c.settings)["ForceGetMetaInfo"].toBool());
    // Comes from the receipt block of the stored settings, where the document block has 1.
    EXPECT_EQ(info->_ocrLang, 7);
    EXPECT_EQ(info->_saveFolder, c.folder);

    // The start message carries the new settings' path; pages in sheet order; the engine's pages.
    const QVariantMap start = info->ocrStartInfo();
    EXPECT_EQ(start["EventID"].toString(), "smsi");
    EXPECT_EQ(unarchive(start["smck"])["SETTINGSPATH"].toString(), *info->_newSettingPath);
    EXPECT_EQ(unarchive(start["smck"])["PROCESSID"].toInt(), int(::getpid()));
    const QVariantList pages = info->ocrPageInfos();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1].toMap()["smpo"].toByteArray(), info->_rawDatas[1]);
    // The recognised page brings language 99, which the content's own 7 has to replace, while keys
    // unknown to the change pass through.
    const QVariantList reg = info->regPageInfos({QVariantMap{{"OcrLanguage", 99}, {"Other", "kept"}}});
    ASSERT_EQ(reg.size(), 1);
    const QVariantMap r = reg[0].toMap();
    EXPECT_EQ(r["OcrLanguage"].toInt(), 7);
    EXPECT_EQ(r["HasRawFile"].toInt(), 1);
    EXPECT_EQ(r["SaveFolderPath"].toString(), c.folder);
    EXPECT_EQ(r["Other"].toString(), "kept");
    // Raw images are used where they lie. The working path is sent only for a result-file copy, as
    // the next test shows.
    EXPECT_FALSE(r.contains("WorkingPath"));

    // After processing the settings are back in automatic mode.
    QVHOcrInfo copy = *info;
    // Works on a copy because info is const. The settings file is shared through its path, so the
    // change shows there.
    copy.imgProcessEnd();
    EXPECT_EQ(readDataFromPath(*info->_newSettingPath)["Document Mode"].toInt(), 0);
    QVHUtility::cleanTmpSaveFolder(info->_workingPath);
}

TEST(OcrInfo, MissingRawImageFallsBackToResultFileCopies) {
    testing::writeHomeSettings({{"Document", 1}, {"Receipt", 5}});
    // Fixes the preferred language so that the locale code does not depend on the machine. It is
    // reset right after create(), before an ASSERT could leave the test and carry the setting into
    // later ones.
    OCRLang::setPreferredLanguageForTest(std::optional<QString>("en-GB"));
    StoredContent c({{1, 1}, {2, 1}, {3, 1}});
    // One missing image of three is enough to give up the raw data for the whole content.
    QFile::remove(c.managed + "/2-1.raw");
    const auto info = QVHOcrInfo::create(c.record, DocType::receipt);
    OCRLang::setPreferredLanguageForTest(std::nullopt);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->_hasRaw);
    // The fallback sends one message for the result file, not one for each of the three sheets.
    ASSERT_EQ(info->_rawDatas.size(), 1);
    const QVariantList urls = unarchive(info->_rawDatas[0])["IMAGEPATH"].toList();
    ASSERT_EQ(urls.size(), 1);
    // The path travels as a URL and points to a copy in the working folder, so the stored file
    // itself is not handed out.
    const QString copy = QUrl(urls[0].toString()).toLocalFile();
    EXPECT_EQ(copy, info->_workingPath + "/scan.pdf");
    EXPECT_TRUE(QFileInfo::exists(copy));
    const QVariantMap settings = readDataFromPath(*info->_newSettingPath);
    EXPECT_EQ(QFileInfo(*info->_newSettingPath).fileName(), "QvhImgOCRSettings.plist");
    // en-GB gives 1013 in the receipt table; the common table would give 10.
    EXPECT_EQ(settings["Locale Info"].toInt(), 1013);
    EXPECT_EQ(settings["OCR Mode"].toInt(), 3);
    // Without raw data the language comes from the home settings, 5 for receipts, and not from the
    // 7 in the stored scan settings.
    EXPECT_EQ(settings["OCR Lang"].toInt(), 5);
    EXPECT_EQ(settings["Searchable OCR Lang"].toInt(), 5);
    EXPECT_EQ(settings["Resolution"].toInt(), 300);
    EXPECT_FALSE(settings["Title Ressult"].toBool());
    const QVariantMap r = info->regPageInfos({QVariantMap{}})[0].toMap();
    EXPECT_EQ(r["HasRawFile"].toInt(), 0);
    EXPECT_EQ(r["ContentType"].toInt(), 3);
    EXPECT_EQ(r["ScanFormat"].toInt(), 1);
    EXPECT_EQ(r["WorkingPath"].toString(), info->_workingPath);

    const QVariantMap finish = info->regFinishInfo(7);
    // The finish carries HasRawFile as a bool, so the type is checked too.
    EXPECT_EQ(finish["HasRawFile"].typeId(), QMetaType::Bool);
    EXPECT_EQ(finish["LastContent"].toInt(), 1);
    EXPECT_EQ(finish["ContentCount"].toInt(), 7);
    // A cancel and the answer to a registration error send the same fields, with NeedDelete as a
    // string.
    EXPECT_EQ(info->regCancelInfo(), info->regErrorReInfo());
    EXPECT_EQ(info->regCancelInfo()["NeedDelete"].typeId(), QMetaType::QString);
    // The same key tells the image server how to end: 2 for a cancel, 1 for a normal finish.
    EXPECT_EQ(info->ocrCancelInfo()["smok"].toInt(), 2);
    EXPECT_EQ(info->ocrFinishInfo()["smok"].toInt(), 1);
    QVHUtility::cleanTmpSaveFolder(info->_workingPath);
}

TEST(OcrInfo, PhotoNeedsNeitherHomeSettingsNorPageCount) {
    StoredContent c({{1, 1}});
    // Replaces the stored settings completely, so there is no Resolution any more and the new
    // settings get 0 for it below, while Locale Info 7 is carried over.
    qv::plist::writePlist(c.settings, QVariantMap{{"Document Mode", 2}, {"Locale Info", 7}},
                          qv::plist::Format::Xml);
    c.record.remove("totalPages");
    const auto info = QVHOcrInfo::create(c.record, DocType::photo);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->_hasRaw); // document mode 2 refuses the raw path
    const QVariantMap settings = readDataFromPath(*info->_newSettingPath);
    // A photo has no text language, so 0 is written instead of refusing the content.
    EXPECT_EQ(settings["OCR Lang"].toInt(), 0);
    EXPECT_EQ(settings["Locale Info"].toInt(), 7);
    EXPECT_EQ(settings["Resolution"].toInt(), 0);
    QVHUtility::cleanTmpSaveFolder(info->_workingPath);
}

TEST(OcrInfo, UnusableRecordsGiveNoInstanceAndLeaveNoFolder) {
    StoredContent c({{1, 1}});
    // Leaves no receipt language in the stored settings, so it would have to come from the home
    // settings, which below name just Document.
    qv::plist::writePlist(c.settings, QVariantMap{{"Document Mode", 1}}, qv::plist::Format::Xml);
    struct Case {
        const char* name;
        std::function<void(QVariantMap&)> change;
        DocType to;
    };
    const std::vector<Case> cases = {
        {"file type other", [](QVariantMap& r) { r["fileType"] = 4; }, DocType::receipt},
        {"no content id", [](QVariantMap& r) { r.remove("contentId"); }, DocType::receipt},
        {"id leaving its folder", [](QVariantMap& r) { r["contentId"] = "../x"; }, DocType::receipt},
        {"doc type out of range", [](QVariantMap& r) { r["docType"] = 9; }, DocType::receipt},
        {"no result file", [](QVariantMap& r) { r.remove("fullPath"); }, DocType::receipt},
        {"empty collection",
         [](QVariantMap& r) {
             r["fileType"] = 3;
             r["documents"] = QVariantList{};
         },
         DocType::receipt},
        {"document without page count",
         [](QVariantMap& r) {
             // The type is set to receipt so that a change to a document is a real one. Document
             // has a language in the home settings, so here the page count is what is missing; a
             // photo does without it.
             r.remove("totalPages");
             r["docType"] = 4;
         },
         DocType::document},
    };
    testing::writeHomeSettings({{"Document", 1}});
    const int before = workingFolderCount();
    for (const Case& tc : cases) {
        QVariantMap record = c.record;
        tc.change(record);
        EXPECT_FALSE(QVHOcrInfo::create(record, tc.to)) << tc.name;
        // A refused record must not leave a working folder, however far create() had got.
        EXPECT_EQ(workingFolderCount(), before) << tc.name;
    }
    // A receipt target without a receipt language in the home settings.
    EXPECT_FALSE(QVHOcrInfo::create(c.record, DocType::receipt));
}

TEST(OcrInfo, PaperSettingsOfJpegScans) {
    const QVariantMap front = testing::paramFromScan(1);
    QVariantMap back = testing::paramFromScan(1);
    // This key marks an entry as the back of the sheet whose front stands before it.
    back["PageNumBack"] = 2;
    const auto entry = [](const QVariantMap& raw) {
        return QVariantMap{{"RawDataArray", QVariantList{raw}}};
    };
    QVariantMap front2 = testing::paramFromScan(2);
    // Fronts and backs alternate, so four entries make two sheets. The second back still says
    // sheet 1, yet the result is sheet 2, because the number is taken from the front.
    const QVariantList duplex{entry(front), entry(back), entry(front2), entry(back)};
    const auto two = QVHOcrInfo::getPaperSettings(duplex);
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[1].sheetNum, 2);
    // The third entry is a front without its back, and an incomplete pair refuses the whole list.
    EXPECT_FALSE(QVHOcrInfo::getPaperSettings(duplex.mid(0, 3)));
    // Without any back, each entry is a sheet of its own.
    const auto single = QVHOcrInfo::getPaperSettings({entry(front), entry(front2)});
    ASSERT_TRUE(single);
    EXPECT_EQ(single->size(), 2u);
    EXPECT_EQ(QVHOcrInfo::isDoubleSided({entry(front)}), false);
    // An entry without raw data makes the question unanswerable, which is told apart from a plain
    // false.
    EXPECT_EQ(QVHOcrInfo::isDoubleSided({entry(front), QVariantMap{{"RawDataArray", QVariantList{}}}}),
              std::nullopt);
}

TEST(OcrInfo, PaperSettingColourSheetFields) {
    QVariantMap raw = testing::paramFromScan(1);
    QVariantMap param = raw["ParamFromScan"].toMap();
    param["ISA6CS"] = true;
    raw["ParamFromScan"] = param;
    auto s = ScanPaperSetting::fromInfo(raw);
    ASSERT_TRUE(s);
    // ISA6CS alone sets both sides to 2 and leaves the reading method at 0.
    EXPECT_EQ(s->csTypeFace, 2);
    EXPECT_EQ(s->csTypeBack, 2);
    EXPECT_EQ(s->readingMethod, 0);
    param.remove("ISA6CS");
    raw["ParamFromScan"] = param;
    // With ISA6CS gone, the two side types have to be given; neither is there, so no setting
    // results.
    EXPECT_FALSE(ScanPaperSetting::fromInfo(raw));
    param["CSTYPEFACE"] = 2;
    param["CSTYPEBACK"] = 1;
    param["READINGMETHOD"] = 3;
    raw["ParamFromScan"] = param;
    s = ScanPaperSetting::fromInfo(raw);
    ASSERT_TRUE(s);
    // The flag is derived from the side types when the key itself is missing.
    EXPECT_TRUE(s->IsA6CS);
    EXPECT_EQ(s->readingMethod, 3);
    param.remove("PAPERLENGTH");
    raw["ParamFromScan"] = param;
    EXPECT_FALSE(ScanPaperSetting::fromInfo(raw));
}

TEST(OcrInfo, SheetSideOutsideFaceAndBackMakesAnEmptySheet) {
    SheetInfos sheets;
    // Side 3 is accepted and creates sheet 3, but marks neither image as present.
    EXPECT_TRUE(sheets.addPage({{"sheetNumber", 3}, {"sheetSide", 3}}));
    // A sheet number stored as text is refused and adds nothing, so the list still has one sheet.
    EXPECT_FALSE(sheets.addPage({{"sheetNumber", "3"}, {"sheetSide", 1}}));
    ASSERT_EQ(sheets.sheets().size(), 1u);
    EXPECT_FALSE(sheets.sheets()[0].hasFaceImage);
    EXPECT_FALSE(sheets.sheets()[0].hasBackImage);
}

TEST(OcrInfo, LocaleCodes) {
    struct Row {
        std::optional<QString> lang;
        int common;
        int receipt;
    };
    // Unknown languages fall back to 10 in the common table and 1000 in the receipt table. The
    // receipt table looks at the region where the common one does not: fr-FR, fr-CA and fr-BE are
    // all 12 there, but 1005, 1003 and 1000 for receipts. Chinese goes by script, with '-' or '_'
    // between the parts, so zh-HK without a script gets the fallback.
    const std::vector<Row> rows = {
        {std::nullopt, 10, 1000}, {"ja-JP", 1, 1015},  {"zh-Hans-CN", 2, 1004}, {"zh_Hans", 2, 1004},
        {"zh-Hant-TW", 3, 1012},  {"zh-HK", 10, 1000}, {"en-GB", 10, 1013},     {"en-US", 10, 1014},
        {"en-CA", 10, 1002},      {"en-AU", 10, 1001}, {"en-SG", 10, 1009},     {"en-IE", 10, 1000},
        {"fr-FR", 12, 1005},      {"fr-CA", 12, 1003}, {"fr-BE", 12, 1000},     {"pt-BR", 15, 1000},
        {"de", 11, 1006},         {"it", 13, 1007},    {"es", 14, 1011},        {"ru", 16, 1008},
        {"ko", 4, 1010},          {"sv", 310, 1000},   {"nb", 307, 1000},       {"fi", 304, 1000},
        {"nl", 302, 1000},        {"da", 301, 1000},   {"el", 305, 1000},       {"hu", 306, 1000},
        {"pl", 308, 1000},        {"cs", 300, 1000},   {"ro", 309, 1000},       {"tr", 17, 1000},
        {"sq", 100, 1000},        {"id", 200, 1000},   {"th", 201, 1000},       {"vi", 202, 1000},
        {"xx", 10, 1000},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CommonOCRLang::convertLangStringToInt(r.lang), r.common)
            << qPrintable(r.lang.value_or("none"));
        EXPECT_EQ(ReceiptOCRLang::convertLangStringToInt(r.lang), r.receipt)
            << qPrintable(r.lang.value_or("none"));
    }
}

TEST(OcrInfo, HomeSettingsLanguageOfAType) {
    QFile::remove(QString::fromStdString(qv::paths::preferencesDir()) +
                  "/jp.co.quelt.QuvindraDazuSetting.plist");
    EXPECT_FALSE(QVHOcrInfo::getLangCodeByDocType(DocType::document)); // no file
    // Card is stored as text on purpose: a language counts only as a number, so it is treated as
    // absent below.
    testing::writeHomeSettings({{"Document", 1}, {"Card", "2"}});
    EXPECT_EQ(QVHOcrInfo::getLangCodeByDocType(DocType::document), 1);
    EXPECT_FALSE(QVHOcrInfo::getLangCodeByDocType(DocType::bussinessCard));
    EXPECT_FALSE(QVHOcrInfo::getLangCodeByDocType(DocType::photo));
}

} // namespace
} // namespace qv::dazu
