// The crop process: the framework settings it makes from the scan settings, the names of cut files,
// the one-page PDF output and cutting cards out of a sheet.

#include "QVImageCropProcess.h"
#include "QVMCCropPlist.h"

#include "../../../server/shared/tests/ScanSettingsFixture.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "qvh/ScanSettings.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qv::multicrop;

namespace {

QString tempDir(const char* prefix) {
    return QString::fromStdString(qv::testing::makeTempDir(prefix));
}

std::shared_ptr<qvh::ScanSettingPlist> settingsFrom(const QVariantMap& dict) {
    const QString path = tempDir("settings") + "/ScanSettings.plist";
    EXPECT_TRUE(qv::plist::writePlist(path, dict, qv::plist::Format::Xml));
    auto s = qvh::ScanSettingPlist::initWithContentOfFile(path);
    EXPECT_TRUE(s && s->bInitOK);
    return s;
}

QString tool(const QStringList& args) {
    QProcess p;
    p.start(args.first(), args.mid(1));
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

TEST(CropProcess, SettingsTable) {
    struct Case {
        const char* name;
        int deviceType;
        QVariantMap change;      // root keys
        QVariantMap blockChange; // keys of every settings block
        std::function<void(const QVSVC_IMAGE_PARAMS_ALL&)> check;
    };
    const std::vector<Case> cases{
        {"document mode 0",
         16,
         {{"Document Mode", 0}},
         {},
         [](auto& p) { EXPECT_EQ(p.stCfgCommon.u32DocKind, -1); }},
        {"document mode 5",
         16,
         {{"Document Mode", 5}},
         {},
         [](auto& p) { EXPECT_EQ(p.stCfgCommon.u32DocKind, 4); }},
        {"letter on device 16",
         16,
         {{"Page Size", 3}},
         {},
         [](auto& p) {
             EXPECT_DOUBLE_EQ(p.stCfgCommon.dPaperSizeWidth, 216);
             EXPECT_DOUBLE_EQ(p.stCfgCommon.dPaperSizeLength, 279.4);
         }},
        {"letter on device 40",
         40,
         {{"Page Size", 3}},
         {},
         [](auto& p) {
             EXPECT_DOUBLE_EQ(p.stCfgCommon.dPaperSizeWidth, 279.4);
             EXPECT_DOUBLE_EQ(p.stCfgCommon.dPaperSizeLength, 216);
         }},
        {"remove streak 2 leaves it",
         16,
         {{"Remove Streak", 2}},
         {},
         [](auto& p) { EXPECT_EQ(p.stCfgCommon.u32StreakMode, 0); }},
        {"remove streak 1",
         16,
         {{"Remove Streak", 1}},
         {},
         [](auto& p) { EXPECT_EQ(p.stCfgCommon.u32StreakMode, 2); }},
        {"no orientation correction",
         16,
         {},
         {{"Muki hosei", -1}},
         [](auto& p) { EXPECT_EQ(p.stCfgDocument.bMukihosei, 0); }},
        {"orientation correction 2",
         16,
         {},
         {{"Muki hosei", 2}},
         [](auto& p) {
             EXPECT_EQ(p.stCfgDocument.bMukihosei, 1);
             EXPECT_EQ(p.stCfgDocument.u8MukihoseiMode, 2);
         }},
        {"receipt code 1000",
         16,
         {},
         {{"Searchable OCR Lang", 1000}},
         [](auto& p) {
             EXPECT_EQ(p.stCfgReceipt.u32SearchableOCRLang, 0);
             EXPECT_EQ(p.stCfgReceipt.u32Country, 0);
         }},
        {"receipt code 1017",
         16,
         {},
         {{"Searchable OCR Lang", 1017}},
         [](auto& p) {
             EXPECT_EQ(p.stCfgReceipt.iOCRLang, 0);
             EXPECT_EQ(p.stCfgReceipt.u32Country, 0);
         }},
        {"receipt code 1004",
         16,
         {},
         {{"Searchable OCR Lang", 1004}},
         [](auto& p) {
             EXPECT_EQ(p.stCfgReceipt.u32SearchableOCRLang, 10);
             EXPECT_EQ(p.stCfgReceipt.iOCRLang, 10);
             EXPECT_EQ(p.stCfgReceipt.u32Country, 3);
         }},
    };
    for (const Case& c : cases) {
        QVariantMap dict = qvh::fixtures::scanSettingsDict(c.deviceType);
        for (auto it = c.change.cbegin(); it != c.change.cend(); ++it)
            dict.insert(it.key(), it.value());
        for (const char* block :
             {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"}) {
            QVariantMap b = dict.value(block).toMap();
            for (auto it = c.blockChange.cbegin(); it != c.blockChange.cend(); ++it)
                b.insert(it.key(), it.value());
            dict.insert(block, b);
        }
        auto settings = settingsFrom(dict);
        ASSERT_TRUE(settings) << c.name;
        QVImageCropProcess process;
        process.takeSettings(*settings, c.deviceType);
        QVSVC_IMAGE_PARAMS_ALL params{};
        ASSERT_EQ(process.CreateImageParams(&params, *settings), 0) << c.name;
        SCOPED_TRACE(c.name);
        c.check(params);
        QvSvcReleaseURL(params.stCfgCommon.urlPreviewFolder);
    }
}

TEST(CropProcess, CutFilesTakeTheFirstFreeName) {
    const QString dir = tempDir("names");
    QVImageCropProcess process;
    process.m_iFormat = 2;
    process.now = [] { return QDateTime(QDate(2024, 1, 1), QTime(12, 0, 0)); };
    QFile(dir + "/20240101120000.jpg").open(QIODevice::WriteOnly);
    EXPECT_EQ(process.getFileName(dir, true), dir + "/20240101120000000.jpg");
    QFile(dir + "/20240101120000000.jpg").open(QIODevice::WriteOnly);
    EXPECT_EQ(process.getFileName(dir, true), dir + "/20240101120000001.jpg");
    process.m_iFormat = 1;
    EXPECT_EQ(process.getFileName(dir, true), dir + "/20240101120000.pdf");
    EXPECT_TRUE(process.getFileName(dir, false).isNull());
    EXPECT_TRUE(process.getFileName(QString(), true).isNull());
}

TEST(SheetImage, CornersAreTruncatedTowardZero) {
    SheetImage s;
    EXPECT_EQ(createSheetImage("/s.jpg", {}, {}, {}, 16, 1, 10.9, -3.7, 5, 6, 7, 8, 9, 10, &s), 0);
    ASSERT_TRUE(s.corners);
    EXPECT_EQ(s.corners->topLeft.x, 10);
    EXPECT_EQ(s.corners->topLeft.y, -3);
    EXPECT_EQ(s.corners->bottomRight.y, 10);
    EXPECT_EQ(createSheetImage({}, {}, {}, {}, 16, 1, 0, 0, 0, 0, 0, 0, 0, 0, &s), kCropErrParam);
    EXPECT_EQ(createSheetImage("/s.jpg", {}, {}, {}, 16, 1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr), kCropErrParam);
}

} // namespace

namespace {

// A bilevel page of the framework's allocator (a black frame on white) and its description.
QVIMG* bilevelPage(int width, int height, ImageDescriptionExHandle* desc, int dpi) {
    QVIMG* img = nullptr;
    QVRect rect{0, 0, height, width};
    if (CreateNewQVIMGPtr(&img, &rect, 1) != 0 || !img) return nullptr;
    for (int y = 0; y < height; ++y)
        for (int b = 0; b < img->nBPL; ++b)
            img->pData[y * img->nBPL + b] =
                (y < 40 || y >= height - 40 || b < 5 || b >= width / 8 - 5) ? 0x00 : 0xFF;
    *desc = reinterpret_cast<ImageDescriptionExHandle>(QvSvcNewHandle(sizeof(ImageDescriptionEx)));
    ***desc = ImageDescriptionEx{width, height, dpi, dpi, img->nSize, 1, 0};
    return img;
}

} // namespace

TEST(PdfOutput, OnePagePdfOfTheImagesSizeAndTheFreeSpaceRule) {
    const QString dir = tempDir("pdf");
    const FreeSpaceFunction original = volumeFreeBytes();
    ImageDescriptionExHandle probe = nullptr;
    QVIMG* sized = bilevelPage(2480, 3508, &probe, 300);
    ASSERT_TRUE(sized);
    const int64_t dataSize = sized->nSize;
    QvSvcDisposeQVIMG(sized);
    QvSvcDisposeHandle(probe);
    struct Case {
        const char* name;
        int64_t free;
        int32_t result;
    } cases[] = {{"exactly enough", dataSize + 5120, 0},
                 {"one byte less", dataSize + 5119, kCropErrDiskFull}};
    for (const Case& c : cases) {
        volumeFreeBytes() = [&c](const QString&) { return c.free; };
        const QString path = dir + "/" + c.name + ".pdf";
        PdfImage record;
        record.kind = 2;
        record.image = bilevelPage(2480, 3508, &record.desc, 300);
        EXPECT_EQ(PDF_Create(&record, 2, path, "Quvindra Manager #Osprey"), c.result) << c.name;
        QvSvcDisposeQVIMG(record.image); // a bilevel image stays with the caller
        QvSvcDisposeHandle(record.desc);
        EXPECT_EQ(QFile::exists(path), c.result == 0) << c.name;
        if (c.result != 0) continue;
        EXPECT_TRUE(tool({"qpdf", "--check", path}).contains("No syntax or stream encoding errors"))
            << c.name;
        const QString info = tool({"pdfinfo", path});
        EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595 x 841 pts"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));
        EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Quvindra Manager #Osprey")))
            << info.toStdString();
        const QStringList images = tool({"pdfimages", "-list", path}).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(images.size(), 3) << c.name; // two heading lines and one image
        EXPECT_TRUE(images.at(2).contains(QRegularExpression("\\b2480\\s+3508\\b")))
            << images.at(2).toStdString();
        EXPECT_TRUE(images.at(2).contains(QRegularExpression("\\b300\\s+300\\b")))
            << images.at(2).toStdString();
    }
    volumeFreeBytes() = [](const QString&) { return int64_t(-1); };
    PdfImage unreadable;
    unreadable.kind = 2;
    unreadable.image = bilevelPage(16, 16, &unreadable.desc, 300);
    EXPECT_EQ(PDF_Create(&unreadable, 2, dir + "/x.pdf", nullptr), kCropErrParam);
    QvSvcDisposeQVIMG(unreadable.image);
    QvSvcDisposeHandle(unreadable.desc);
    volumeFreeBytes() = original;
    PdfImage none;
    EXPECT_EQ(PDF_Create(nullptr, 2, dir + "/x.pdf", nullptr), kCropErrParam);
    EXPECT_EQ(PDF_Create(&none, 2, dir + "/x.pdf", nullptr), kCropErrParam);
}
