// The crop process: the framework settings it makes from the scan settings, the names of cut files,
// the one-page PDF output and cutting cards out of a sheet.

#include "QVImageCropProcess.h"
#include "QVMCCropPlist.h"

#include "../../../server/shared/tests/ScanSettingsFixture.h"
#include "qv/bitmap/Skew.h"
#include "qv/pagegen/PageGen.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"
#include "qvh/ScanSettings.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTransform>

#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

using namespace qv::multicrop;

namespace {

// The tests build scan settings, bilevel pages and whole sheets of cards in fresh temporary
// folders, hand them to the crop process and judge what comes out. Settings travel through a plist
// on disk, so the plist reader takes part before the parameter structure is checked. Sheets are
// drawn with known card corners, cut through DoImageCropProcessSingle, and the cut files are read
// back with Qt, qpdf, the poppler tools, ImageMagick or the bitmap library's skew measure. The
// free-space function is shared by the whole process, so the PDF test swaps it and puts it back.
QString tempDir(const char* prefix) {
    return QString::fromStdString(qv::testing::makeTempDir(prefix));
}

// Writes the dictionary as an XML plist into a folder of its own and loads it through the real
// reader. A failure here is recorded but does not stop the caller, which may get a null pointer
// and has to check it before use.
std::shared_ptr<qvh::ScanSettingPlist> settingsFrom(const QVariantMap& dict) {
    const QString path = tempDir("settings") + "/ScanSettings.plist";
    EXPECT_TRUE(qv::plist::writePlist(path, dict, qv::plist::Format::Xml));
    auto s = qvh::ScanSettingPlist::initWithContentOfFile(path);
    EXPECT_TRUE(s && s->bInitOK);
    return s;
}

// Joins what the program wrote to standard output and standard error, in that order. A program
// that does not start or runs longer than 60 seconds gives an empty string, and the exit code is
// not looked at, so callers search the text for what they expect.
QString tool(const QStringList& args) {
    QProcess p;
    p.start(args.first(), args.mid(1));
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Each case changes a few keys of the fixture's settings, passes them through the plist reader and
// takeSettings, and checks the fields CreateImageParams fills. A case names just its differences,
// so a new mapping needs one more row.
TEST(CropProcess, SettingsTable) {
    struct Case {
        const char* name;
        int deviceType;
        QVariantMap change;      // root keys
        QVariantMap blockChange; // keys of every settings block
        // Runs inside the case's trace, after CreateImageParams has returned 0; it reads the
        // parameters and must not keep them, because the preview folder is released right after.
        std::function<void(const QVSVC_IMAGE_PARAMS_ALL&)> check;
    };
    // Several expected values differ from the stored key: Document Mode 5 becomes 4 and 0 becomes
    // -1, while Remove Streak 1 gives streak mode 2 and Remove Streak 2 gives 0.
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
             // The same page size, 3, gives 216 x 279.4 on device 16 and the two sides exchanged
             // on device 40, so the paper size cannot be worked out from the page size key alone.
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
             // One key feeds two fields: the switch becomes 1 and the mode keeps the stored 2. The
             // case above shows that -1 turns the switch off.
             EXPECT_EQ(p.stCfgDocument.bMukihosei, 1);
             EXPECT_EQ(p.stCfgDocument.u8MukihoseiMode, 2);
         }},
        {"receipt code 1000",
         16,
         {},
         {{"Searchable OCR Lang", 1000}},
         [](auto& p) {
             // Codes 1000 and 1017 both end at language 0 and country 0, while 1004 gives language
             // 10 and country 3: the result comes from a mapping, not from subtracting 1000.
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
        // Built anew for each case, so the keys one case changes cannot leak into the next.
        QVariantMap dict = qvh::fixtures::scanSettingsDict(c.deviceType);
        for (auto it = c.change.cbegin(); it != c.change.cend(); ++it)
            dict.insert(it.key(), it.value());
        for (const char* block :
             {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"}) {
            // toMap() returns a copy of the block. The changed copy has to be inserted again
            // below, or the change would be lost.
            QVariantMap b = dict.value(block).toMap();
            for (auto it = c.blockChange.cbegin(); it != c.blockChange.cend(); ++it)
                b.insert(it.key(), it.value());
            dict.insert(block, b);
        }
        auto settings = settingsFrom(dict);
        // Stops here on a null result, because the settings are dereferenced on the next lines.
        ASSERT_TRUE(settings) << c.name;
        QVImageCropProcess process;
        // The process takes the settings first and fills the parameters from them afterwards, with
        // the same device type the dictionary was made for.
        process.takeSettings(*settings, c.deviceType);
        QVSVC_IMAGE_PARAMS_ALL params{};
        ASSERT_EQ(process.CreateImageParams(&params, *settings), 0) << c.name;
        // The expectations sit in lambdas far from this loop; the trace adds the case's name to
        // whatever fails inside them.
        SCOPED_TRACE(c.name);
        c.check(params);
        // The filled parameters hold a preview folder URL that the caller has to release, once per
        // successful CreateImageParams.
        QvSvcReleaseURL(params.stCfgCommon.urlPreviewFolder);
    }
}

// A name is the time as year to second plus the format's extension. When that file exists, a
// three-digit counter starting at 000 is put after the seconds: 20240101120000.jpg, then
// 20240101120000000.jpg, then 20240101120000001.jpg.
TEST(CropProcess, CutFilesTakeTheFirstFreeName) {
    const QString dir = tempDir("names");
    QVImageCropProcess process;
    process.m_iFormat = 2;
    // Fixes the clock at noon on 1 January 2024, so each call meets the same second and the names
    // can be written out in full.
    process.now = [] { return QDateTime(QDate(2024, 1, 1), QTime(12, 0, 0)); };
    // The temporary QFile creates an empty file and closes it at once; its mere existence makes
    // the name taken.
    QFile(dir + "/20240101120000.jpg").open(QIODevice::WriteOnly);
    EXPECT_EQ(process.getFileName(dir, true), dir + "/20240101120000000.jpg");
    QFile(dir + "/20240101120000000.jpg").open(QIODevice::WriteOnly);
    EXPECT_EQ(process.getFileName(dir, true), dir + "/20240101120000001.jpg");
    // The extension is part of the name that is looked for, so the two JPEG files of the same
    // second do not push the PDF on to a counter.
    process.m_iFormat = 1;
    EXPECT_EQ(process.getFileName(dir, true), dir + "/20240101120000.pdf");
    // A false second argument or a null folder gives a null string, not an empty file name joined
    // to something.
    EXPECT_TRUE(process.getFileName(dir, false).isNull());
    EXPECT_TRUE(process.getFileName(QString(), true).isNull());
}

// Truncation and rounding down differ below zero: -3.7 becomes -3, where rounding down would give
// -4. A positive 10.9 becomes 10 either way.
TEST(SheetImage, CornersAreTruncatedTowardZero) {
    SheetImage s;
    // The eight numbers are four x, y pairs: upper left, upper right, lower left, lower right. The
    // last pair, 9 and 10, therefore ends in bottomRight.
    EXPECT_EQ(createSheetImage("/s.jpg", {}, {}, {}, 16, 1, 10.9, -3.7, 5, 6, 7, 8, 9, 10, &s), 0);
    ASSERT_TRUE(s.corners);
    EXPECT_EQ(s.corners->topLeft.x, 10);
    EXPECT_EQ(s.corners->topLeft.y, -3);
    EXPECT_EQ(s.corners->bottomRight.y, 10);
    // A sheet image without a path is refused, as is a null result pointer in the next call.
    EXPECT_EQ(createSheetImage({}, {}, {}, {}, 16, 1, 0, 0, 0, 0, 0, 0, 0, 0, &s), kCropErrParam);
    EXPECT_EQ(createSheetImage("/s.jpg", {}, {}, {}, 16, 1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr), kCropErrParam);
}

} // namespace

namespace {

// A bilevel page of the framework's allocator (a black frame on white) and its description.
QVIMG* bilevelPage(int width, int height, ImageDescriptionExHandle* desc, int dpi) {
    QVIMG* img = nullptr;
    // The rectangle lists the height before the width; exchanging them would make a landscape
    // page.
    QVRect rect{0, 0, height, width};
    // An error code and a missing image are treated alike, and the caller gets null, with the
    // description handle left as it was.
    if (CreateNewQVIMGPtr(&img, &rect, 1) != 0 || !img) return nullptr;
    // The frame is 40 rows at the top and bottom and 5 bytes, so 40 pixels, at each side. With
    // 2480 pixels a row has 310 bytes of picture, and bytes 305 onwards are black, which includes
    // whatever padding follows the picture.
    for (int y = 0; y < height; ++y)
        for (int b = 0; b < img->nBPL; ++b)
            img->pData[y * img->nBPL + b] =
                (y < 40 || y >= height - 40 || b < 5 || b >= width / 8 - 5) ? 0x00 : 0xFF;
    *desc = reinterpret_cast<ImageDescriptionExHandle>(QvSvcNewHandle(sizeof(ImageDescriptionEx)));
    ***desc = ImageDescriptionEx{width, height, dpi, dpi, img->nSize, 1, 0};
    // Both the image and the description handle now belong to the caller, who disposes of them
    // separately.
    return img;
}

} // namespace

// The free space must reach the image's bytes plus 5120. The two cases stand on either side of
// that limit, one byte apart, and the accepted file is then read by three independent programs.
TEST(PdfOutput, OnePagePdfOfTheImagesSizeAndTheFreeSpaceRule) {
    const QString dir = tempDir("pdf");
    // volumeFreeBytes() gives a reference to the function in use; the original is kept so that it
    // can be put back for the tests that follow.
    const FreeSpaceFunction original = volumeFreeBytes();
    ImageDescriptionExHandle probe = nullptr;
    // This page is made just to learn its byte size, which depends on the allocator's row length.
    // The number is copied before the page is disposed of.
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
        // Captures the case by reference; that holds because the function is replaced before the
        // loop's array goes out of scope.
        volumeFreeBytes() = [&c](const QString&) { return c.free; };
        const QString path = dir + "/" + c.name + ".pdf";
        PdfImage record;
        record.kind = 2;
        record.image = bilevelPage(2480, 3508, &record.desc, 300);
        EXPECT_EQ(PDF_Create(&record, 2, path, "Quvindra Manager #Osprey"), c.result) << c.name;
        QvSvcDisposeQVIMG(record.image); // a bilevel image stays with the caller
        QvSvcDisposeHandle(record.desc);
        // A refused output must leave no file behind, not even an empty one.
        EXPECT_EQ(QFile::exists(path), c.result == 0) << c.name;
        if (c.result != 0) continue;
        EXPECT_TRUE(tool({"qpdf", "--check", path}).contains("No syntax or stream encoding errors"))
            << c.name;
        const QString info = tool({"pdfinfo", path});
        // 2480 pixels at 300 dpi are 595.2 points and 3508 are 841.92. The page carries whole
        // points cut off, not rounded, so the height is 841 and not 842.
        EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595 x 841 pts"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));
        EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Quvindra Manager #Osprey")))
            << info.toStdString();
        const QStringList images = tool({"pdfimages", "-list", path}).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(images.size(), 3) << c.name; // two heading lines and one image
        // The image is stored at its full pixel size; the next check reads the resolution columns,
        // which follow from the pixels and the page size together.
        EXPECT_TRUE(images.at(2).contains(QRegularExpression("\\b2480\\s+3508\\b")))
            << images.at(2).toStdString();
        EXPECT_TRUE(images.at(2).contains(QRegularExpression("\\b300\\s+300\\b")))
            << images.at(2).toStdString();
    }
    // A negative answer stands for a volume whose free space cannot be read. It gives the
    // parameter error, not the disk-full one.
    volumeFreeBytes() = [](const QString&) { return int64_t(-1); };
    PdfImage unreadable;
    unreadable.kind = 2;
    unreadable.image = bilevelPage(16, 16, &unreadable.desc, 300);
    EXPECT_EQ(PDF_Create(&unreadable, 2, dir + "/x.pdf", nullptr), kCropErrParam);
    QvSvcDisposeQVIMG(unreadable.image);
    QvSvcDisposeHandle(unreadable.desc);
    // Put back before the last two calls, which fail on a null record and on a record without an
    // image.
    volumeFreeBytes() = original;
    PdfImage none;
    EXPECT_EQ(PDF_Create(nullptr, 2, dir + "/x.pdf", nullptr), kCropErrParam);
    EXPECT_EQ(PDF_Create(&none, 2, dir + "/x.pdf", nullptr), kCropErrParam);
}

namespace {

// An A4 sheet at 300 dpi on a dark bed holding three cards (85.6 x 54 mm), the last turned by 7
// degrees; each card's corners in the order upper left, upper right, lower right, lower left.
struct CardSheet {
    QString path;
    // In sheet pixels and in drawing order, so an index here is the same card in each test.
    std::vector<std::array<QPointF, 4>> cards;
};

// Draws each card around the origin and lets one transform place it; the same transform then maps
// the corners, so the expected corners match the picture by construction.
CardSheet makeCardSheet(const QString& dir) {
    CardSheet sheet;
    QImage image(2480, 3508, QImage::Format_RGB888);
    image.fill(QColor(45, 45, 50));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // 85.6 mm at 300 dpi are 1011.02 pixels and 54 mm are 637.8, rounded here to whole pixels.
    const QSizeF card(1011, 638);
    const struct {
        QPointF centre;
        double angle;
    } placed[] = {{{700, 700}, 0}, {{1700, 1500}, 0}, {{1100, 2600}, 7}};
    for (const auto& p : placed) {
        QTransform t;
        // Qt applies the later call to the points first: a card is turned about its own centre and
        // then moved. In the other order the turn would swing it around the sheet's corner.
        t.translate(p.centre.x(), p.centre.y());
        t.rotate(p.angle);
        painter.setTransform(t);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(240, 238, 230));
        painter.drawRect(QRectF(-card.width() / 2, -card.height() / 2, card.width(), card.height()));
        // Five dark bars stand in for text. The first starts 80 pixels from the card's left edge
        // and 90 below its top, and is 600 long; the cut's levelness is measured on it.
        painter.setBrush(QColor(30, 30, 90));
        for (int line = 0; line < 5; ++line)
            painter.drawRect(QRectF(-card.width() / 2 + 80, -card.height() / 2 + 90 + line * 90, 600, 30));
        const QPointF local[4] = {{-card.width() / 2, -card.height() / 2},
                                  {card.width() / 2, -card.height() / 2},
                                  {card.width() / 2, card.height() / 2},
                                  {-card.width() / 2, card.height() / 2}};
        std::array<QPointF, 4> corners;
        for (int i = 0; i < 4; ++i)
            corners[i] = t.map(local[i]);
        sheet.cards.push_back(corners);
    }
    // The painter has to let go of the image before the resolution is set and the file saved.
    painter.end();
    // 11811 dots per metre are 300 dpi: 11811 x 0.0254 = 299.9994.
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    sheet.path = dir + "/sheet.jpg";
    EXPECT_TRUE(image.save(sheet.path, "JPG", 92));
    return sheet;
}

// The crop process of a sheet whose scan settings ask for `fileFormat` (1 PDF, 2 JPEG).
std::unique_ptr<QVImageCropProcess> processFor(const QString& dir, int fileFormat, QVMCCropPlist** keep,
                                               int deviceType = 40) {
    ::setenv("QV_LIBRARY_DIR", QV_TEST_LIBRARY_DIR, 1);
    // Start from the fixture's settings and set the same resolution in the four blocks, whichever
    // of them the process reads.
    QVariantMap settings = qvh::fixtures::scanSettingsDict(deviceType, fileFormat);
    for (const char* block : {"Document Settings", "Card Settings", "Receipt Settings", "Photo Settings"}) {
        QVariantMap b = settings.value(block).toMap();
        b.insert("Resolution", 3); // 300 dpi, the sheet's
        settings.insert(block, b);
    }
    EXPECT_TRUE(qv::plist::writePlist(dir + "/ScanSettings.plist", settings, qv::plist::Format::Xml));
    // The record names the sheet but no corners; the tests pass the corners themselves through
    // createSheetImage.
    const QVariantMap crop{
        {"Scanned Settings", dir + "/ScanSettings.plist"},
        {"Device Type", deviceType},
        {"Crop Mode", 1},
        {"Crop Image Info", QVariantList{QVariantMap{{"Original Image Path", dir + "/sheet.jpg"}}}}};
    EXPECT_TRUE(qv::plist::writePlist(dir + "/CropInfo_1.plist", crop, qv::plist::Format::Xml));
    *keep = new QVMCCropPlist(dir + "/CropInfo_1.plist");
    // The two calls report success differently: readPlist returns 1, construct returns 0. The
    // plist is handed out through `keep` and has to be deleted by the caller.
    EXPECT_EQ((*keep)->readPlist(), 1);
    auto process = std::make_unique<QVImageCropProcess>();
    EXPECT_EQ(process->construct(**keep), 0);
    return process;
}

} // namespace

// Cuts the three cards one after another with a single process. The turned one must come out at
// the card's own size too: its upright bounding box would be about 1081 pixels wide, far outside
// the tolerance of 2.
TEST(CropProcess, CutsEachCardToItsSizeAtTheSheetsResolution) {
    const QString dir = tempDir("cut");
    const CardSheet sheet = makeCardSheet(dir);
    QVMCCropPlist* plist = nullptr;
    auto process = processFor(dir, 2, &plist);
    std::unique_ptr<QVMCCropPlist> owned(plist);
    ASSERT_EQ(process->m_iFormat, 2);
    for (size_t i = 0; i < sheet.cards.size(); ++i) {
        const auto& c = sheet.cards[i];
        SheetImage record;
        // The cards are stored going round the corners, but createSheetImage wants lower left
        // before lower right, hence c[3] before c[2].
        ASSERT_EQ(createSheetImage(sheet.path, {}, {}, {}, 40, 1, c[0].x(), c[0].y(), c[1].x(), c[1].y(),
                                   c[3].x(), c[3].y(), c[2].x(), c[2].y(), &record),
                  0);
        ASSERT_EQ(process->DoImageCropProcessSingle(&record), 0) << i;
        ASSERT_FALSE(record.cropImage.isEmpty()) << i;
        EXPECT_TRUE(record.cropImage.startsWith(dir + "/TemporaryItems/ResultFiles/"))
            << record.cropImage.toStdString();
        QImageReader reader(record.cropImage);
        const QImage cut = reader.read();
        ASSERT_FALSE(cut.isNull()) << record.cropImage.toStdString();
        EXPECT_NEAR(cut.width(), 1011, 2) << i << ": " << cut.width() << " x " << cut.height();
        EXPECT_NEAR(cut.height(), 638, 2) << i;
        // Qt keeps dots per metre; times 0.0254 gives dots per inch.
        EXPECT_NEAR(cut.dotsPerMeterX() * 0.0254, 300, 1) << i;
        EXPECT_EQ(process->_nResolution, 300) << i;
        {
            QFile file(record.cropImage);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The comment has to stand near the start of the JPEG file, within its first 4096
            // bytes.
            EXPECT_TRUE(file.read(4096).contains("Quvindra Manager #Osprey")) << "the cut file's comment";
        }
        // The first text bar's top edge, 80 px in from its ends: level within 0.3 degrees.
        auto firstDarkRow = [&cut](int x) {
            // Goes down one column to the first pixel with a grey value below 100. The bars are
            // about 39 and the card about 237, so the threshold lies well between; -1 means the
            // column has no dark pixel.
            for (int y = 0; y < cut.height(); ++y)
                if (qGray(cut.pixel(x, y)) < 100) return y;
            return -1;
        };
        const int x1 = 160, x2 = 600;
        const int y1 = firstDarkRow(x1), y2 = firstDarkRow(x2);
        // The bed's grey, about 45, counts as dark too. A row of 0 would mean that bed is still
        // visible along the cut's upper edge, and -1 that no bar was found.
        ASSERT_GT(y1, 0) << i;
        // The columns are 440 pixels apart, so a difference of 2 rows is 0.26 degrees and passes,
        // while 3 rows are 0.39 and fail. Uncorrected, the turned card would differ by about 54
        // rows.
        EXPECT_LT(std::abs(std::atan2(double(y2 - y1), double(x2 - x1)) * 180 / M_PI), 0.3)
            << i << ": " << y1 << ", " << y2;
    }
}

// Takes the card turned by 7 degrees through the PDF path, so straightening and the PDF output are
// run together.
TEST(CropProcess, PdfCutsAreOnePageDocuments) {
    const QString dir = tempDir("cutpdf");
    const CardSheet sheet = makeCardSheet(dir);
    QVMCCropPlist* plist = nullptr;
    auto process = processFor(dir, 1, &plist);
    std::unique_ptr<QVMCCropPlist> owned(plist);
    const auto& c = sheet.cards[2];
    SheetImage record;
    ASSERT_EQ(createSheetImage(sheet.path, {}, {}, {}, 40, 1, c[0].x(), c[0].y(), c[1].x(), c[1].y(),
                               c[3].x(), c[3].y(), c[2].x(), c[2].y(), &record),
              0);
    ASSERT_EQ(process->DoImageCropProcessSingle(&record), 0);
    ASSERT_TRUE(record.cropImage.endsWith(".pdf")) << record.cropImage.toStdString();
    EXPECT_TRUE(tool({"qpdf", "--check", record.cropImage}).contains("No syntax or stream encoding errors"));
    const QString info = tool({"pdfinfo", record.cropImage});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Creator:\\s+Quvindra Manager #Osprey")))
        << info.toStdString();
}

namespace {

// An A4 bed at 300 dpi holding three cards of the page generator, the last turned by 7 degrees: each
// card is the generator's sheet on its backing with the generator's text page of the same turn
// printed on it. Corners in the order upper left, upper right, lower right, lower left.
CardSheet makeGeneratedCardSheet(const QString& dir) {
    CardSheet out;
    QImage bed(2480, 3508, QImage::Format_Grayscale8);
    bed.fill(110);
    // The first two entries leave out the angle, which is then 0.
    const struct {
        int x, y; // where the card's backing starts on the bed
        double angle;
    } placed[] = {{200, 250}, {1150, 1200}, {500, 2300, 7}};
    for (const auto& p : placed) {
        qv::pagegen::SheetLayout layout;
        layout.size = qv::pagegen::kCard;
        layout.angleDeg = p.angle;
        layout.backingNoise = 0;
        // Gives seeds 3, 4 and 5, as the list grows by one card each round; the cards differ but
        // are the same in each run.
        layout.seed = uint32_t(3 + out.cards.size());
        std::string error;
        const auto card = qv::pagegen::renderSheet(layout, &error);
        EXPECT_TRUE(card) << error;
        // Returns the cards made so far. The caller checks the count before it uses an index.
        if (!card) return out;
        // The text stays inside the upright card: its margin is the backing's widest part and more.
        const double w = 85.6 / 25.4 * 300, h = 54.0 / 25.4 * 300;
        // The rendered sheet is larger than the card by its backing. Half of the larger surplus is
        // the backing on one side, and 60 pixels more keep the text off the card's edge.
        const double margin = std::max(card->width - w, card->height - h) / 2 + 60;
        qv::pagegen::PageLayout text;
        text.dpi = 300;
        text.widthPx = card->width;
        text.heightPx = card->height;
        text.angleDeg = p.angle;
        text.marginInch = margin / 300;
        text.fontPt = 9;
        text.seed = layout.seed;
        const auto page = qv::pagegen::render(text, &error);
        EXPECT_TRUE(page) << error;
        if (!page) return out;
        for (int y = 0; y < card->height; ++y) {
            uchar* row = bed.scanLine(p.y + y);
            for (int x = 0; x < card->width; ++x) {
                const size_t i = size_t(y) * size_t(card->width) + size_t(x);
                // Takes the darker of the two pixels: white paper of the text page leaves the card
                // as it is, and dark letters show on it.
                row[p.x + x] = std::min(card->grey[i], page->grey[i]);
            }
        }
        // The generator's corners count from the rendered sheet's own origin; adding its place on
        // the bed gives bed pixels.
        const auto at = [&](int k) { return QPointF(p.x + card->corners[k][0], p.y + card->corners[k][1]); };
        // The generator goes round the corners the other way, so its corners 3 and 1 change places
        // to give this struct's order.
        out.cards.push_back({at(0), at(3), at(2), at(1)});
    }
    QImage colour = bed.convertToFormat(QImage::Format_RGB888);
    colour.setDotsPerMeterX(11811);
    colour.setDotsPerMeterY(11811);
    out.path = dir + "/sheet.jpg";
    EXPECT_TRUE(colour.save(out.path, "JPG", 92));
    return out;
}

// The bitmap library's skew of an image file read as grey; 99 when it cannot be measured.
double measuredSkew(const QString& path) {
    QImage grey = QImage(path).convertToFormat(QImage::Format_Grayscale8);
    // 99 is larger than any limit the tests allow, so an unreadable file fails the comparison and
    // does not pass as level.
    if (grey.isNull()) return 99;
    // QImage pads its rows to a multiple of four bytes. Copying row by row gives a buffer without
    // gaps, which is why the line length below equals the width.
    std::vector<uint8_t> pixels(size_t(grey.width()) * size_t(grey.height()));
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(pixels.data() + size_t(y) * size_t(grey.width()), grey.constScanLine(y),
                    size_t(grey.width()));
    KELVAIMG k{};
    k.pData = pixels.data();
    k.nDepth = 8;
    k.nWidth = grey.width();
    k.nHeight = grey.height();
    k.nLineBytes = grey.width();
    k.nImageSize = grey.width() * grey.height();
    k.nXReso = k.nYReso = 300;
    // The end coordinates are the last pixel inside the image, hence the minus one.
    k.nEndX = grey.width() - 1;
    k.nEndY = grey.height() - 1;
    double angle = 99;
    return color_skew_degree(&k, &angle, 0) == 0 ? angle : 99;
}

} // namespace

namespace {

// ImageMagick's width, height, resolutions and comment of an image file.
QStringList identified(const QString& path) {
    // Five fields split at the bar, with the comment last; callers check that there are five
    // before they index them.
    return tool({"identify", "-units", "PixelsPerInch", "-format", "%w|%h|%x|%y|%c", path})
        .trimmed()
        .split('|');
}

} // namespace

// The same cut over generated cards, read back by ImageMagick (size, resolution, comment); the turned
// card comes out level by the bitmap library's measure. A device-16 sheet's cut carries its comment.
TEST(CropProcess, GeneratedCardsAsImageMagickAndTheSkewMeasureReadThem) {
    const QString dir = tempDir("cutgen");
    const CardSheet sheet = makeGeneratedCardSheet(dir);
    ASSERT_EQ(sheet.cards.size(), 3u);
    {
        // The measure sees the turn of the last card on the sheet itself.
        const QString turned = dir + "/turned.png";
        // The cutout starts where the third card's backing starts on the bed. It is saved as PNG,
        // so no second JPEG compression disturbs the measure.
        ASSERT_TRUE(QImage(sheet.path).copy(QRect(500, 2300, 1365, 1040)).save(turned));
        // Shows first that the measure reports the turn when it is there. Without this, a measure
        // that returned 0 for everything would pass the level check below.
        EXPECT_NEAR(measuredSkew(turned), 7, 0.3);
    }
    // Cuts card i with the given process and returns the file's path. The expectations inside do
    // not stop the test, so a failed cut goes on with whatever path the record holds.
    auto cut = [&sheet](QVImageCropProcess& process, int deviceType, size_t i) {
        const auto& c = sheet.cards[i];
        SheetImage record;
        EXPECT_EQ(createSheetImage(sheet.path, {}, {}, {}, deviceType, 1, c[0].x(), c[0].y(), c[1].x(),
                                   c[1].y(), c[3].x(), c[3].y(), c[2].x(), c[2].y(), &record),
                  0);
        EXPECT_EQ(process.DoImageCropProcessSingle(&record), 0) << i;
        EXPECT_TRUE(record.cropImage.endsWith(".jpg")) << record.cropImage.toStdString();
        return record.cropImage;
    };
    {
        QVMCCropPlist* plist = nullptr;
        auto process = processFor(dir, 2, &plist);
        std::unique_ptr<QVMCCropPlist> owned(plist);
        ASSERT_EQ(process->m_iFormat, 2);
        for (size_t i = 0; i < sheet.cards.size(); ++i) {
            const QString file = cut(*process, 40, i);
            const QStringList seen = identified(file);
            ASSERT_EQ(seen.size(), 5) << seen.join('|').toStdString();
            EXPECT_NEAR(seen[0].toInt(), 1011, 2) << i << ": " << seen.join('|').toStdString();
            EXPECT_NEAR(seen[1].toInt(), 638, 2) << i << ": " << seen.join('|').toStdString();
            // Reads the number up to the first space, so a unit written after it does no harm.
            EXPECT_NEAR(seen[2].section(' ', 0, 0).toDouble(), 300, 0.5) << seen[2].toStdString();
            EXPECT_NEAR(seen[3].section(' ', 0, 0).toDouble(), 300, 0.5) << seen[3].toStdString();
            const double skew = measuredSkew(file);
            EXPECT_LT(std::abs(skew), 0.3) << i << ": " << skew;
        }
    }
    QVMCCropPlist* plist = nullptr;
    // Writes the settings and crop plist again in the same folder, now for device 16; the sheet
    // and its corners are reused.
    auto process = processFor(dir, 2, &plist, 16);
    std::unique_ptr<QVMCCropPlist> owned(plist);
    const QStringList seen = identified(cut(*process, 16, 0));
    ASSERT_EQ(seen.size(), 5) << seen.join('|').toStdString();
    EXPECT_EQ(seen[4], "Quvindra Manager #Osprey");
}
