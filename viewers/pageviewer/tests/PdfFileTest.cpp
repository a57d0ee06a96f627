// The viewer's PDF document: opening, page entries, document information, support checks, undo,
// the page images and thumbnails. Files are made with img2pdf and qpdf and read back with pdfinfo.

#include "qv/pageviewer/PdfFile.h"
#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/ImageInfo.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::pageviewer;

namespace {

// Runs a tool to its end, allowing it two minutes. False covers a program that can't be started,
// one that runs out of time, a crash and a failing exit code. The output is stored before the exit
// code is looked at, so a caller can still get text from a run that returns false.
bool run(const QString& program, const QStringList& arguments, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) return false;
    if (out) *out = p.readAllStandardOutput();
    return p.exitCode() == 0 || (program == u"qpdf" && p.exitCode() == 3); // qpdf: 3 is warnings only
}

class ViewerPdf : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Writes a single-colour JPEG and returns its path, or an empty string if saving fails. The
    // grey variant uses an 8-bit single-channel format, which the depth and isGray checks rely on.
    QString page(const QString& name, QSize size, int dpi, bool grey) {
        QImage image(size, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        image.fill(grey ? QColor(120, 120, 120) : QColor(20, 120, 200));
        // QImage stores resolution in dots per metre, so 300 dpi becomes 300 / 0.0254 = 11811
        // after rounding. img2pdf derives the page size from this value.
        image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        const QString path = dir.filePath(name);
        return image.save(path, "JPEG") ? path : QString();
    }

    // A PDF of the pages, with creator and producer.
    QString pdf(const QString& name, const QStringList& pages, const QString& creator,
                const QString& producer = QStringLiteral("img2pdf")) {
        const QString path = dir.filePath(name);
        QStringList args = pages;
        args << QStringLiteral("--creator") << creator << QStringLiteral("--producer") << producer
             << QStringLiteral("-o") << path;
        // An empty path means img2pdf failed. A test that passes the path on should check it, or
        // the resulting document, before using it.
        return run(QStringLiteral("img2pdf"), args) ? path : QString();
    }

    // The result of run is ignored, so a failed pdfinfo shows up as empty or incomplete text.
    // Callers have to check that they found what they expected in it.
    static QString pdfinfo(const QString& path, const QStringList& extra = {}) {
        QByteArray out;
        run(QStringLiteral("pdfinfo"), extra + QStringList{path}, &out);
        return QString::fromUtf8(out);
    }
};

} // namespace

TEST_F(ViewerPdf, OpensWithPagesSizesAndInformation) {
    const QString a4 = page(QStringLiteral("a4.jpg"), {2480, 3508}, 300, false);
    // 1240 x 877 pixels at 150 dpi is half the height of the A4 page at the same width, so the two
    // pages differ in size, resolution and colour, and a mix-up of entries shows.
    const QString half = page(QStringLiteral("half.jpg"), {1240, 877}, 150, true);
    const QString file = pdf(QStringLiteral("two.pdf"), {a4, half}, QStringLiteral("Quvindra Zove #Raven"));
    ASSERT_FALSE(file.isEmpty());
    const QVPMPdfFileRef doc = QVPMPdfFile::initWithUrl(file);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->pageCount(), 2u);
    EXPECT_TRUE(doc->isMultiImage());
    EXPECT_EQ(doc->pageEntryCount(), 2u);
    EXPECT_EQ(doc->allFilePaths(), QStringList{file});
    EXPECT_EQ(doc->contentCreator(), QStringLiteral("Quvindra Zove #Raven"));
    EXPECT_EQ(doc->producer(), QStringLiteral("img2pdf"));
    EXPECT_FALSE(doc->version().isEmpty());

    // Every page's size agrees with pdfinfo's, and its raster with the image it holds.
    const QString info =
        pdfinfo(file, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("2")});
    // With a page range pdfinfo prints one numbered size line for each page, such as "Page    1
    // size: 595.2 x 841.92 pts". The three captures are the page number, the width and the height.
    static const QRegularExpression sizeLine(QStringLiteral("Page +(\\d+) size: +([\\d.]+) x ([\\d.]+) pts"));
    int checked = 0;
    for (auto it = sizeLine.globalMatch(info); it.hasNext(); ++checked) {
        const auto m = it.next();
        // pdfinfo counts pages from 1 and the entries are indexed from 0, hence the subtraction.
        const QVariantMap entry = doc->pageEntryAtIndex(uint64_t(m.captured(1).toInt() - 1));
        const QSizeF mm = doc->pageSize(entry, kUnitMillimetre);
        // A point is 1/72 inch: 2480 pixels at 300 dpi give 595.2 points, and 595.2 / 72 * 25.4 is
        // about 209.97 mm. The tolerance of 0.1 mm absorbs rounding in the printed sizes.
        EXPECT_NEAR(mm.width(), m.captured(2).toDouble() / 72 * 25.4, 0.1);
        EXPECT_NEAR(mm.height(), m.captured(3).toDouble() / 72 * 25.4, 0.1);
    }
    // Without this count, text that the pattern doesn't match would skip the loop and pass with no
    // size compared.
    EXPECT_EQ(checked, 2);
    const QVariantMap second = doc->copyImageInfoDic(&doc->pageEntrys()[1], kLoadInformation);
    EXPECT_EQ(second.value(QVPM_KEY_IMAGE_PIXEL_WIDTH).toInt(), 1240);
    EXPECT_EQ(second.value(QVPM_KEY_IMAGE_DPI_WIDTH).toInt(), 150);
    EXPECT_EQ(second.value(QVPM_KEY_IMAGE_DEPTH).toInt(), 8);
    EXPECT_TRUE(QVPMPdfFile::isGray(second));

    EXPECT_EQ(QVPMPdfFile::initWithUrl(a4), nullptr); // not a PDF
    EXPECT_EQ(QVPMPdfFile::initWithUrl(dir.filePath(QStringLiteral("none.pdf"))), nullptr);
}

TEST_F(ViewerPdf, SupportChecks) {
    const QString ours = QStringLiteral("Quvindra Zove");
    // Both JPEGs have the same 850 x 1100 pixels, so a different verdict comes from the declared
    // resolution and the page size that follows from it, not from the amount of image data.
    const QString p300 = page(QStringLiteral("p300.jpg"), {850, 1100}, 300, false);
    const QString p1200 = page(QStringLiteral("p1200.jpg"), {850, 1100}, 1200, false);
    const QString plain = pdf(QStringLiteral("plain.pdf"), {p300}, ours);
    ASSERT_FALSE(plain.isEmpty());
    const QString v17 = dir.filePath(QStringLiteral("v17.pdf")),
                  v20 = dir.filePath(QStringLiteral("v20.pdf")),
                  locked = dir.filePath(QStringLiteral("locked.pdf"));
    // qpdf only restates the version here; the page content stays that of the plain file, which
    // keeps the version the one property under test.
    ASSERT_TRUE(run(QStringLiteral("qpdf"), {QStringLiteral("--force-version=1.7"), plain, v17}));
    ASSERT_TRUE(run(QStringLiteral("qpdf"), {QStringLiteral("--force-version=2.0"), plain, v20}));
    // The values after --encrypt are the user password, the owner password and the key length in
    // bits; the bare -- ends the encryption options.
    ASSERT_TRUE(run(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner"),
                                             QStringLiteral("256"), QStringLiteral("--"), plain, locked}));
    // One row for each rule, with the error code expected beside the verdict; supported files
    // expect 0. The two foreign rows show that a matching producer is enough when the creator
    // doesn't match.
    struct Case {
        const char* name;
        QString file;
        bool supported;
        int error;
    } cases[] = {
        {"ours", plain, true, 0},
        {"version 1.7", v17, true, 0},
        {"version 2.0", v20, false, kErrPdfVersion},
        {"encrypted, ours", locked, false, kErrPdfEncrypted},
        {"foreign creator and producer", pdf(QStringLiteral("foreign.pdf"), {p300}, QStringLiteral("Other")),
         false, kErrNotOurs},
        {"foreign creator, our producer",
         pdf(QStringLiteral("producer.pdf"), {p300}, QStringLiteral("Other"), ours), true, 0},
        {"one page at 1200 dpi in colour", pdf(QStringLiteral("one1200.pdf"), {p1200}, ours), false,
         kErrResolution},
    };
    for (const Case& c : cases) {
        const QVPMPdfFileRef doc = QVPMPdfFile::initWithUrl(c.file);
        // Even the encrypted file and the 2.0 file must open. Refusing them is the job of
        // isSupportFile, which can name the reason, while a null document can't.
        ASSERT_NE(doc, nullptr) << c.name;
        // Declared inside the loop so that a code left by one case can't be taken for the result
        // of the next.
        int error = 0;
        EXPECT_EQ(doc->isSupportFile(&error), c.supported) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }

    // Five pages, the third unsupported: the file is accepted and only that entry is marked.
    const QVPMPdfFileRef five =
        QVPMPdfFile::initWithUrl(pdf(QStringLiteral("five.pdf"), {p300, p300, p1200, p300, p300}, ours));
    ASSERT_NE(five, nullptr);
    int error = 0;
    ASSERT_TRUE(five->isSupportFile(&error));
    // Read after the support check, so marks set by that check are included. The same 1200 dpi
    // page that gets a one-page file refused is index 2 here.
    const QList<QVariantMap> entries = five->pageEntrys();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(entries[i].value(QVPM_KEY_PAGE_IS_SUPPORT).toBool(), i != 2) << i;
}

TEST_F(ViewerPdf, EntriesUndoAndTemporaryFiles) {
    const QString p = page(QStringLiteral("p.jpg"), {200, 300}, 100, true);
    const QVPMPdfFileRef doc = QVPMPdfFile::initWithUrl(
        pdf(QStringLiteral("six.pdf"), {p, p, p, p, p, p}, QStringLiteral("Quvindra")));
    ASSERT_NE(doc, nullptr);
    // Reads the document's list anew at each call and reduces it to page numbers, which makes
    // order and membership easy to compare after each edit.
    const auto numbers = [&] {
        QList<int> n;
        for (const QVariantMap& e : doc->pageEntrys())
            n << e.value(QVPM_KEY_PAGE_NUMBER).toInt();
        return n;
    };
    // The path names no real file: the list operations below have to work from the entry alone.
    // Number 7 follows the six pages of the file, so it can't be confused with one of them.
    const QVariantMap merged =
        QVPMPdfFile::newPageEntry(7, true, {}, QStringLiteral("/nonexistent/m.pdf"), {}, {}, true);
    doc->insertPageEntry(merged, 99); // past the end: appended
    EXPECT_EQ(numbers(), QList<int>({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(doc->hasUnSavedPages());
    const QVariantMap third{{QVPM_KEY_PAGE_NUMBER, 3}}; // another dictionary with the same number
    doc->removePageEntry(third);
    // With page 3 gone the list is 1, 2, 4, 5, 6, 7, so index 3 is page 5. The entry is copied
    // because the undo record needs it after its removal.
    const QVariantMap fifth = doc->pageEntryAtIndex(3);
    doc->removePageEntry(fifth);
    EXPECT_EQ(numbers(), QList<int>({1, 2, 4, 6, 7}));
    EXPECT_EQ(doc->indexOfPageEntry(third), QVPMPdfFile::kNotFound);

    // The merge of pages 5 (index 4) and 3 (index 2) is undone: both return to their places.
    doc->setUndoPageInfo(QVPMUndoPageInfo::undoPageInfo(4, 2, &fifth, &doc->pageEntrys()[0], &merged));
    // A full entry is built for page 3 because the dictionary used to remove it holds nothing but
    // the number.
    QVariantMap sourceThird = QVPMPdfFile::newPageEntry(3, false, {}, {}, {}, {}, true);
    doc->setUndoPageInfo(QVPMUndoPageInfo::undoPageInfo(4, 2, &fifth, &sourceThird, &merged));
    // The indexes are those from before the merge. Taking out 7 leaves 1, 2, 4, 6; page 3 at index
    // 2 and then page 5 at index 4 restore the order. Inserting at the higher index first would
    // leave 6 before 5.
    ASSERT_TRUE(doc->undo());
    EXPECT_EQ(numbers(), QList<int>({1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(doc->currentUndoPageInfo()); // kept until dropped
    doc->removeUndoPageInfo();
    // With the record dropped, undo reports false and must leave the list as it is.
    EXPECT_FALSE(doc->undo());
    EXPECT_EQ(numbers(), QList<int>({1, 2, 3, 4, 5, 6}));

    const QString folder = doc->tmpSaveDir();
    ASSERT_FALSE(folder.isEmpty());
    // Repeated calls must give the same folder, since the temporary file paths are built inside
    // it.
    EXPECT_EQ(doc->tmpSaveDir(), folder);
    EXPECT_TRUE(doc->temporaryPDFURL().startsWith(folder + u'/'));
    EXPECT_TRUE(doc->temporaryPDFURL().endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(QFile::exists(folder));
}

TEST_F(ViewerPdf, PageImagesPreviewsAndThumbnails) {
    const QString colour = page(QStringLiteral("c.jpg"), {2480, 3508}, 300, false);
    const QString low = page(QStringLiteral("l.jpg"), {600, 900}, 150, true);
    const QVPMPdfFileRef doc =
        QVPMPdfFile::initWithUrl(pdf(QStringLiteral("imgs.pdf"), {colour, low}, QStringLiteral("Quvindra")));
    ASSERT_NE(doc, nullptr);
    const QList<QVariantMap> entries = doc->pageEntrys();

    const QVariantMap preview = doc->copyImageInfoDicForPreview(entries[0]);
    EXPECT_EQ(preview.value(QVPM_KEY_IMAGE_DPI_WIDTH).toInt(), 300); // the page's own resolution stays
    EXPECT_EQ(preview.value(QVPM_KEY_IMAGE_PREVIEW_DPI_WIDTH).toInt(), 200);
    const QImage shown = preview.value(QVPM_KEY_IMAGE_OBJECT).value<QImage>();
    // The preview is reduced from 300 to 200 dpi: 2480 * 200 / 300 is about 1653 pixels, and the
    // margin of 2 allows for either way of rounding.
    EXPECT_NEAR(shown.width(), 1654, 2);
    // The page was filled with a blue value of 200. The lower limit leaves room for JPEG loss and
    // scaling, yet a black picture fails.
    EXPECT_GT(qBlue(shown.pixel(shown.width() / 2, shown.height() / 2)), 150);
    // At 150 dpi this page is already below 200, so it is not enlarged and keeps its 600 x 900
    // pixels.
    const QVariantMap lowPreview = doc->copyImageInfoDicForPreview(entries[1]);
    EXPECT_EQ(lowPreview.value(QVPM_KEY_IMAGE_PREVIEW_DPI_WIDTH).toInt(), 150);
    EXPECT_EQ(lowPreview.value(QVPM_KEY_IMAGE_OBJECT).value<QImage>().size(), QSize(600, 900));

    // Information first, then a full load without dropping it: answered from the cache.
    EXPECT_EQ(doc->loadImage(&entries[1], kLoadInformation), 0);
    EXPECT_EQ(doc->loadImage(&entries[1], kLoadFullImage), 0);
    EXPECT_FALSE(doc->copyImageInfoDic(&entries[1], kLoadFullImage).contains(QVPM_KEY_IMAGE_OBJECT));
    // Dropping the cached information makes the next full load read the page again, and only then
    // does the image object appear.
    doc->removeCachedImageInfo(entries[1], true);
    EXPECT_EQ(doc->copyImageInfoDic(&entries[1], kLoadFullImage)
                  .value(QVPM_KEY_IMAGE_OBJECT)
                  .value<QImage>()
                  .size(),
              QSize(600, 900));
    // The file has two pages, so 3 is out of range whether pages are counted from 0 or from 1.
    EXPECT_EQ(doc->loadImageWinAdobe(3, kLoadInformation), kErrParameter);

    // Fitted to a height of 84, the A4 page is about 84 * 2480 / 3508 = 59 pixels wide. The
    // remaining columns stay transparent, so column 1 is margin and column 42 is page.
    const QImage thumb = doc->newThumbnailImage(84);
    EXPECT_EQ(thumb.size(), QSize(84, 84));
    EXPECT_EQ(qAlpha(thumb.pixel(1, 42)), 0);    // outside the page
    EXPECT_EQ(qAlpha(thumb.pixel(42, 42)), 255); // the page
}

TEST_F(ViewerPdf, AQuarterTurnedPageRendersUpright) {
    const QString p = page(QStringLiteral("p.jpg"), {300, 600}, 100, false);
    const QString upright = pdf(QStringLiteral("upright.pdf"), {p}, QStringLiteral("Quvindra"));
    const QString turned = dir.filePath(QStringLiteral("turned.pdf"));
    // This adds a quarter turn to the page's rotation setting and leaves the embedded image at 300
    // x 600, so the viewer has to apply the turn itself.
    ASSERT_TRUE(run(QStringLiteral("qpdf"), {upright, QStringLiteral("--rotate=+90"), turned}));
    const QVPMPdfFileRef doc = QVPMPdfFile::initWithUrl(turned);
    ASSERT_NE(doc, nullptr);
    const QVariantMap entry = doc->pageEntryAtIndex(0);
    const QVariantMap info = doc->copyImageInfoDic(&entry, kLoadFullImage);
    // Width and height swap in the information as well as in the image below; the two must agree,
    // or code that sizes by one and draws the other would distort the page.
    EXPECT_EQ(info.value(QVPM_KEY_IMAGE_PIXEL_WIDTH).toInt(), 600);
    EXPECT_EQ(info.value(QVPM_KEY_IMAGE_PIXEL_HEIGHT).toInt(), 300);
    EXPECT_EQ(info.value(QVPM_KEY_IMAGE_OBJECT).value<QImage>().size(), QSize(600, 300));
}
