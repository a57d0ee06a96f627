// Merging PDF pages and files, writing image pages and saving an edited PDF, checked with
// pdfimages, pdfinfo and qpdf.

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/ImageInfo.h"
#include "qv/pageviewer/JpegData.h"
#include "qv/pageviewer/PdfFile.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>
#include <ocrhub/OcrResults.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utime.h>
#include <zlib.h>

using namespace qv::pageviewer;

namespace {

// Runs an outside tool, blocks for up to 120 seconds and returns what it wrote to standard output.
// Standard error is not part of the result, so a caller that needs to know whether the tool was
// satisfied passes exitCode, as the qpdf checks do.
QString output(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(120000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdfimages -list rows: "<page> <width> <height> <bpc> <x-ppi>" per image.
QStringList images(const QString& pdf) {
    QStringList rows;
    const QStringList lines =
        output(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n');
    // pdfimages prints a heading and a dashed rule before the first image, hence the start at 2.
    // simplified() collapses the column padding so that fields can be picked by position, and the
    // size test drops the empty string left after the last newline.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].simplified().split(u' ');
        if (f.size() >= 14) rows << QStringLiteral("%1 %2 %3 %4 %5").arg(f[0], f[3], f[4], f[7], f[12]);
    }
    return rows;
}

// Looks up one "Name: value" line of pdfinfo by its exact name. A field the PDF lacks gives an
// empty string, the same as a field with an empty value.
QString infoField(const QString& pdf, const QString& field) {
    static const QRegularExpression line(QStringLiteral("^([A-Za-z ]+):\\s*(.*)$"),
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(output(QStringLiteral("pdfinfo"), {pdf})); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == field) return m.captured(2).trimmed();
    }
    return QString();
}

// A one-bit grey PNG (what a black-and-white scan is), which Qt does not write: white with a black
// line across the middle.
bool writeBitonalPng(const QString& path, QSize size, int dpi) {
    // PNG rows are padded to whole bytes: 1200 pixels take 150 bytes, and 1201 would take 151.
    const int rowBytes = (size.width() + 7) / 8;
    QByteArray raw;
    // Each PNG row starts with a filter byte, here 0 for no filter, followed by the pixels. In
    // one-bit grey a set bit is white, so 0xff bytes make a white row and zero bytes make the
    // black middle row.
    for (int y = 0; y < size.height(); ++y)
        raw.append('\0').append(rowBytes, y == size.height() / 2 ? '\0' : '\xff');
    // compressBound gives the worst-case size to allocate. compress then overwrites packedSize
    // with the real length, which the truncation below relies on.
    uLongf packedSize = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                 reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size())) != Z_OK)
        return false;
    packed.truncate(qsizetype(packedSize));
    // PNG stores its integers with the highest byte first, whatever the byte order of the machine.
    const auto be32 = [](uint32_t v) {
        const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    // Builds a chunk as length, type, data and checksum. The length counts the data alone, while
    // the checksum covers type and data together, which is why body is put together first.
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type, 4) + data;
        return be32(uint32_t(data.size())) + body +
               be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    };
    // PNG keeps resolution in pixels per metre, so dpi is converted and rounded: 600 / 0.0254
    // gives 23622.
    const uint32_t perMetre = uint32_t(std::lround(dpi / 0.0254));
    // The header bytes after the size mean one bit per sample, grey, and default compression,
    // filtering and no interlacing. They are given with an explicit length because they contain
    // zero bytes, at which a plain C string would end. The last byte of pHYs names the metre as
    // the unit.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                           chunk("IHDR", be32(uint32_t(size.width())) + be32(uint32_t(size.height())) +
                                             QByteArray("\x01\x00\x00\x00\x00", 5)) +
                           chunk("pHYs", be32(perMetre) + be32(perMetre) + QByteArray("\x01", 1)) +
                           chunk("IDAT", packed) + chunk("IEND", {});
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(png) == png.size();
}

// The merge settings for newFileUrlByMergeWith and replacePageEntryByMerge. With position 0 and no
// rotation the expected results below are two pages side by side, so the width doubles and the
// height stays.
QVariantMap mode(int position, int rotate2 = 0) {
    return {{QVPM_KEY_MERGE_MODE_SIDE, 0},
            {QVPM_KEY_MERGE_MODE_POSITION, position},
            {QVPM_KEY_ROTATE_DEGREE_IMAGE1, 0},
            {QVPM_KEY_ROTATE_DEGREE_IMAGE2, rotate2}};
}

// Makes picture files and wraps them into PDFs for the tests. GoogleTest builds a new fixture
// object for each test, so each one has its own temporary directory, removed with the fixture, and
// file names may repeat between tests.
class ViewerPdfEdit : public ::testing::Test {
protected:
    // The primitive library is loaded once before the first test of the suite and unloaded after
    // the last, so the tests share it and none of them may unload it.
    static void SetUpTestSuite() { ASSERT_TRUE(loadPrimitiveLibrary(QStringLiteral(QV_TEST_PRIMITIVES))); }
    static void TearDownTestSuite() { unloadPrimitiveLibrary(); }
    QTemporaryDir dir;

    // One picture file of the given kind: 1 black-and-white (PNG), 8 grey or 24 colour (JPEG).
    QString picture(const QString& name, QSize size, int dpi, int kind) {
        // An empty path reports that the picture could not be written. Black-and-white goes to PNG
        // because a JPEG cannot hold one-bit samples.
        if (kind == 1) {
            const QString path = dir.filePath(name + QStringLiteral(".png"));
            return writeBitonalPng(path, size, dpi) ? path : QString();
        }
        QImage image(size, kind == 8 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        image.fill(kind == 8 ? QColor(100, 100, 100) : QColor(200, 40, 40));
        // QImage also counts in dots per metre. The value is saved with the JPEG, and img2pdf
        // derives the page size from it, so a wrong resolution here would change the page's
        // physical size and not just its label.
        image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        const QString path = dir.filePath(name + QStringLiteral(".jpg"));
        return image.save(path) ? path : QString();
    }

    // One page per picture, in list order, each as large as its picture at its own resolution:
    // 1200 x 1800 pixels at 600 dpi become a page of 2 x 3 inches. Returns an empty path if
    // img2pdf fails.
    QString pdf(const QString& name, const QStringList& pages,
                const QString& creator = QStringLiteral("Quvindra Zove #Raven"),
                const QString& keywords = QString()) {
        const QString path = dir.filePath(name);
        QStringList args = pages;
        args << QStringLiteral("--creator") << creator << QStringLiteral("-o") << path;
        if (!keywords.isEmpty()) args << QStringLiteral("--keywords") << keywords;
        int rc = 0;
        output(QStringLiteral("img2pdf"), args, &rc);
        return rc == 0 ? path : QString();
    }
};

} // namespace

TEST_F(ViewerPdfEdit, TwoFilesMergeIntoOnePage) {
    struct Case {
        const char* name;
        int kind1, dpi1, kind2, dpi2;
        QSize size;
        QString image; // pdfimages' width, height, bits per component, resolution of the merged page
    } cases[] = {
        {"two black-and-white at 600", 1, 600, 1, 600, {1200, 1800}, QStringLiteral("2400 1800 1 600")},
        {"black-and-white 600 with grey 300", 1, 600, 8, 300, {1200, 1800}, QStringLiteral("1200 900 8 300")},
        // The black-and-white page is halved to 72, not 50.
        {"black-and-white 100 with colour 72", 1, 100, 24, 72, {600, 900}, QStringLiteral("864 648 8 72")},
    };
    for (const Case& c : cases) {
        const QString a = pdf(QStringLiteral("%1-a.pdf").arg(c.name),
                              {picture(QStringLiteral("%1-a").arg(c.name), c.size, c.dpi1, c.kind1)});
        // Scales the second picture so that both pages have the same physical size at different
        // resolutions. For 600 and 300 dpi, 1200 x 1800 becomes 600 x 900, both 2 x 3 inches. The
        // merged page at 300 dpi is then 600 + 600 = 1200 wide and 900 high.
        const QSize second = c.dpi2 == c.dpi1 ? c.size : c.size * c.dpi2 / c.dpi1;
        const QString b = pdf(QStringLiteral("%1-b.pdf").arg(c.name),
                              {picture(QStringLiteral("%1-b").arg(c.name), second, c.dpi2, c.kind2)});
        const QVPMPdfFileRef first = QVPMPdfFile::initWithUrl(a), other = QVPMPdfFile::initWithUrl(b);
        ASSERT_TRUE(first && other) << c.name;
        int error = 0;
        const QString merged = first->newFileUrlByMergeWith(
            other.get(), mode(0), dir.filePath(QStringLiteral("%1.pdf").arg(c.name)), &error);
        ASSERT_FALSE(merged.isEmpty()) << c.name << " " << error;
        const QStringList rows = images(merged);
        // A single row means that the two pages were drawn into one picture, not placed as two
        // pictures on one page.
        ASSERT_EQ(rows.size(), 1) << c.name;
        // Leaves out the page number, the first field of the row, which c.image does not contain.
        EXPECT_EQ(rows[0].section(u' ', 1), c.image) << c.name;
        EXPECT_EQ(infoField(merged, QStringLiteral("Creator")),
                  QStringLiteral("Quvindra Viewer for Mac #Raven"))
            << c.name;
    }

    // The keywords of both are cut to 512 characters.
    const QString big = picture(QStringLiteral("half"), {1200, 1800}, 300, 8);
    const QString a =
        pdf(QStringLiteral("k1.pdf"), {big}, QStringLiteral("Quvindra Zove #Raven"), QString(300, u'a'));
    // This creator lacks the "#Raven" ending that the first file has. The merged creator is
    // expected without it, whereas the cases above, where both files carry the ending, keep it.
    const QString b =
        pdf(QStringLiteral("k2.pdf"), {big}, QStringLiteral("Quvindra Zove"), QString(300, u'b'));
    int error = 0;
    const QString merged = QVPMPdfFile::initWithUrl(a)->newFileUrlByMergeWith(
        QVPMPdfFile::initWithUrl(b).get(), mode(0), dir.filePath(QStringLiteral("pair.pdf")), &error);
    ASSERT_FALSE(merged.isEmpty()) << error;
    EXPECT_EQ(images(merged).value(0).section(u' ', 1), QStringLiteral("2400 1800 8 300"));
    EXPECT_EQ(infoField(merged, QStringLiteral("Creator")), QStringLiteral("Quvindra Viewer for Mac"));
    // The separator does not count towards the limit: 300 + 212 letters make 512, and the whole
    // field is 514 characters long.
    EXPECT_EQ(infoField(merged, QStringLiteral("Keywords")),
              QString(300, u'a') + QStringLiteral(", ") + QString(212, u'b'));
    int rc = 0;
    output(QStringLiteral("qpdf"), {QStringLiteral("--check"), merged}, &rc);
    EXPECT_EQ(rc, 0);
}

TEST_F(ViewerPdfEdit, PagesMergedInTheFileAndSaved) {
    // Four pages told apart by their widths.
    QStringList pages;
    // The widths are 810, 820, 830 and 840 pixels, so a width in the pdfimages list tells which
    // source page it came from.
    for (int i = 1; i <= 4; ++i)
        pages << picture(QStringLiteral("p%1").arg(i), {800 + 10 * i, 1100}, 100, 8);
    const QString source = pdf(QStringLiteral("four.pdf"), pages, QStringLiteral("Quvindra Zove #Raven"),
                               QStringLiteral("alpha, beta"));
    const QVPMPdfFileRef doc = QVPMPdfFile::initWithUrl(source);
    ASSERT_NE(doc, nullptr);
    QList<QVariantMap> entries = doc->pageEntrys();
    QVariantMap mergeMode;
    int error = 0;
    ASSERT_TRUE(doc->canBeMerged(entries[1], entries[2], &mergeMode, &error)) << error;
    // Merges with the fixed mode(0) and not with the mergeMode handed to canBeMerged, so the
    // expected width does not depend on what that call suggests.
    ASSERT_TRUE(doc->replacePageEntryByMerge(entries[1], entries[2], mode(0), &error)) << error;
    // The list has to be fetched again: entries is a copy from before the merge and still holds
    // the four old pages.
    entries = doc->pageEntrys();
    ASSERT_EQ(entries.size(), 3);
    // The merged page takes the next number after the source's four. Page numbers identify pages
    // and do not follow their position: this one stands second in the list.
    EXPECT_EQ(entries[1].value(QVPM_KEY_PAGE_NUMBER).toInt(), 5);
    EXPECT_TRUE(entries[1].value(QVPM_KEY_PAGE_IS_UNSAVED).toBool());
    EXPECT_FALSE(entries[1].value(QVPM_KEY_PAGE_THUMNAIL_IMAGE).value<QImage>().isNull());

    int rc = 0;
    // The picture widths in page order, which serve as the fingerprint of a saved file's page
    // sequence.
    const auto widths = [&](const QString& pdfPath) {
        QStringList w;
        for (const QString& row : images(pdfPath))
            w << row.section(u' ', 1, 1);
        return w;
    };
    const QString saved = doc->saveToURL(dir.filePath(QStringLiteral("saved.pdf")), &error);
    ASSERT_FALSE(saved.isEmpty()) << error;
    // The merged width is twice the wider page, 2 x 830 = 1660, and not the sum 820 + 830 = 1650.
    EXPECT_EQ(widths(saved), QStringList({"810", "1660", "840"}));
    output(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(infoField(saved, QStringLiteral("Creator")), QStringLiteral("Quvindra Viewer for Mac #Raven"));
    EXPECT_EQ(infoField(saved, QStringLiteral("Keywords")), QStringLiteral("alpha, beta"));
    EXPECT_EQ(QVPMPdfFile::initWithUrl(source)->pageCount(), 4u); // the source is untouched

    // The merged page moved to the end of the list is inserted at its place in the list.
    const QVariantMap merged = entries[1];
    // Two entries remain after the removal, so index 99 lies far past the end and has to put the
    // page last instead of failing.
    doc->removePageEntry(merged);
    doc->insertPageEntry(merged, 99);
    const QString moved = doc->saveToURL(dir.filePath(QStringLiteral("moved.pdf")), &error);
    EXPECT_EQ(widths(moved), QStringList({"810", "840", "1660"}));

    // A merged page's file touched after the merge: refused, nothing written.
    const QByteArray file = QFile::encodeName(merged.value(QVPM_KEY_PAGE_TEMP_FILE).toString());
    // Sets the file's times to a fixed moment in the past and leaves its bytes alone, so the
    // refusal has to come from the changed time and not from damaged content.
    struct utimbuf times {
        1000000000, 1000000000
    };
    ASSERT_EQ(::utime(file.constData(), &times), 0);
    // Cleared so that the code checked below can only come from this save.
    error = 0;
    EXPECT_TRUE(doc->saveToURL(dir.filePath(QStringLiteral("touched.pdf")), &error).isEmpty());
    EXPECT_EQ(error, -2005);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("touched.pdf"))));

    // Undo puts both sources back.
    ASSERT_TRUE(doc->undo());
    QList<int> numbers;
    for (const QVariantMap& e : doc->pageEntrys())
        numbers << e.value(QVPM_KEY_PAGE_NUMBER).toInt();
    EXPECT_EQ(numbers, QList<int>({1, 2, 3, 4}));

    // A save without merges still writes the new creator.
    const QVPMPdfFileRef plain =
        QVPMPdfFile::initWithUrl(pdf(QStringLiteral("plain.pdf"), pages, QStringLiteral("Quvindra Zove")));
    // The source creator has no "#Raven" ending, so the new one has none either, and all four
    // pages must survive the rewrite.
    const QString rewritten = plain->saveToURL(dir.filePath(QStringLiteral("rewritten.pdf")), &error);
    EXPECT_EQ(infoField(rewritten, QStringLiteral("Creator")), QStringLiteral("Quvindra Viewer for Mac"));
    EXPECT_EQ(widths(rewritten).size(), 4);
}

TEST_F(ViewerPdfEdit, PagesThatCannotMerge) {
    const QString a4 = picture(QStringLiteral("a4"), {827, 1169}, 100, 8);  // 210 x 297 mm
    const QString wide = picture(QStringLiteral("w"), {846, 1102}, 100, 8); // 215 x 280 mm
    const QString near = picture(QStringLiteral("n"), {850, 1142}, 100, 8); // 216 x 290 mm
    const QVPMPdfFileRef doc = QVPMPdfFile::initWithUrl(pdf(QStringLiteral("m.pdf"), {a4, wide, near}));
    const QList<QVariantMap> e = doc->pageEntrys();
    QVariantMap mergeMode;
    int error = 0;
    // Against the first page, the second differs by about 5 mm in width and 17 mm in height and is
    // refused. The third differs by about 6 mm and 7 mm and is accepted, so pages need not match
    // exactly to merge.
    EXPECT_FALSE(doc->canBeMerged(e[0], e[1], &mergeMode, &error));
    EXPECT_EQ(error, -5006);
    // Cleared because the refusal above left its code here, and the accepted pair is expected to
    // end with 0.
    error = 0;
    EXPECT_TRUE(doc->canBeMerged(e[0], e[2], &mergeMode, &error));
    EXPECT_EQ(error, 0);

    // A page number with no cached image: nothing is left behind.
    QString url = dir.filePath(QStringLiteral("none.pdf"));
    EXPECT_FALSE(doc->writePageToURL(&url, {42}, {}, &error));
    EXPECT_EQ(error, -1002);
    EXPECT_FALSE(QFile::exists(url));
}

namespace {

// A scanned PDF as the suite writes it: per page a grey picture 100 dpi wide, told apart by its width,
// with one invisible text line of the page's word.
QString searchablePdf(const QString& path, const QStringList& words) {
    QvPDFContextRef context = nullptr;
    // An empty result tells the caller that no PDF was made, here because the file could not be
    // created and further down because a page could not be added.
    if (QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &context) != 0) return {};
    QvSvcPDFSetPDFAttributeWithQuartz(context, "Creator", "Quvindra Zove #Raven");
    bool ok = true;
    for (qsizetype i = 0; i < words.size() && ok; ++i) {
        // Widths follow the same 810, 820, 830, 840 pattern as in the other tests, so the widths
        // of saved files can be compared the same way.
        QImage picture(800 + 10 * int(i + 1), 1100, QImage::Format_Grayscale8);
        picture.fill(QColor(230, 230, 230));
        picture.setDotsPerMeterX(int(std::lround(100 / 0.0254)));
        picture.setDotsPerMeterY(int(std::lround(100 / 0.0254)));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 90);
        const std::u32string word = words[i].toStdU32String();
        // The line takes its text as a bare pointer without a length, so the closing zero is
        // required. The vector also has to outlive the call that adds the page.
        std::vector<wchar_t> text(word.begin(), word.end());
        text.push_back(0);
        // The results form a chain of pointers to local variables, from page to block to line to
        // character, so all of them must stay in scope until the page is added. The empty braces
        // zero the fields that are not set here.
        _OcrCharResults character{};
        character.fontsize = 240;
        _OcrLineResults line{};
        line.rect = {100, 100, 500, 140};
        line.fontsize = 240;
        line.text = text.data();
        // Matches the single entry behind arrayCharResults, not the length of the word. A larger
        // count would claim entries that do not exist.
        line.charCount = 1;
        line.arrayCharResults = &character;
        _OcrBlockResults block{};
        block.lineCount = 1;
        block.arrayLineResults = &line;
        _OcrPageResults page{};
        page.blockCount = 1;
        page.arrayBlockResults = &block;
        QvImageRef image = QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size()));
        // The page box in points, sized so that the picture comes out at 100 dpi: 810 pixels give
        // 583.2 points and 1100 give 792.
        const QvRect box{0, 0, picture.width() * 72.0 / 100, 1100 * 72.0 / 100};
        ok = image && QvSvcPDFAddImageWithQuartz(context, image, &page, 0, 100, 100, box) == 0;
        if (image) QvImageRelease(image);
    }
    // Reached after a failed page as well, as ok only ends the loop. The path is still withheld
    // from the caller in that case.
    QvSvcPDFSavePDFWithQuartz(&context);
    return ok ? path : QString();
}

// Limits pdftotext to one page and sends the text to standard output with "-". simplified() also
// removes the form feed that pdftotext puts after a page, so a page without text compares equal to
// an empty string.
QString pageText(const QString& pdf, int page) {
    return output(QStringLiteral("pdftotext"),
                  {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                   pdf, QStringLiteral("-")})
        .simplified();
}

} // namespace

// The source pages an edited PDF keeps are its own pages with their text: after pages 2 and 3 of
// four are merged, each kept page's word is on that page in the saved file (the merged page is a
// picture without text), whether the merged page stays in place or was moved last, and the only
// font is the invisible text's.
TEST_F(ViewerPdfEdit, TheKeptPagesOfASavedPdfKeepTheirTextOnTheirPages) {
    const QString source = searchablePdf(dir.filePath(QStringLiteral("text.pdf")),
                                         {QStringLiteral("Apple"), QStringLiteral("Banana"),
                                          QStringLiteral("Cherry"), QStringLiteral("Damson")});
    ASSERT_FALSE(source.isEmpty());
    // Shows that the text can be read before any editing, so an empty page later is the effect of
    // the merge and not of a source without text.
    ASSERT_EQ(pageText(source, 2), QStringLiteral("Banana"));
    const QVPMPdfFileRef doc = QVPMPdfFile::initWithUrl(source);
    ASSERT_NE(doc, nullptr);
    QList<QVariantMap> entries = doc->pageEntrys();
    ASSERT_EQ(entries.size(), 4);
    QVariantMap mergeMode;
    int error = 0;
    ASSERT_TRUE(doc->canBeMerged(entries[1], entries[2], &mergeMode, &error)) << error;
    ASSERT_TRUE(doc->replacePageEntryByMerge(entries[1], entries[2], mode(0), &error)) << error;
    // Fetched once and used for the move in the second case; the entry stays the same one across
    // both saves.
    const QVariantMap merged = doc->pageEntrys().at(1);

    const struct {
        const char* name;
        bool movedLast;
        QStringList texts;  // page by page
        QStringList widths; // of the page pictures
    } cases[] = {{"in place", false, {"Apple", "", "Damson"}, {"810", "1660", "840"}},
                 {"moved last", true, {"Apple", "Damson", ""}, {"810", "840", "1660"}}};
    // The cases share one document and their order matters: the first saves the merged page where
    // the merge put it, the second moves it and saves again. The first save must therefore leave
    // the document's list as it was.
    for (const auto& c : cases) {
        if (c.movedLast) {
            doc->removePageEntry(merged);
            doc->insertPageEntry(merged, 99);
        }
        const QString saved = doc->saveToURL(dir.filePath(QStringLiteral("%1.pdf").arg(c.name)), &error);
        ASSERT_FALSE(saved.isEmpty()) << c.name << " " << error;
        int rc = 0;
        output(QStringLiteral("qpdf"), {QStringLiteral("--check"), saved}, &rc);
        EXPECT_EQ(rc, 0) << c.name;
        EXPECT_EQ(infoField(saved, QStringLiteral("Pages")), QStringLiteral("3")) << c.name;
        QStringList texts, widths;
        for (int page = 1; page <= 3; ++page)
            texts << pageText(saved, page);
        for (const QString& row : images(saved))
            widths << row.section(u' ', 1, 1);
        EXPECT_EQ(texts, c.texts) << c.name;
        EXPECT_EQ(widths, c.widths) << c.name;
        // mid(2) skips the two heading lines of pdffonts.
        const QStringList fonts =
            output(QStringLiteral("pdffonts"), {saved}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        const QStringList sourceFonts =
            output(QStringLiteral("pdffonts"), {source}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        // Without this, two empty font lists would count as equal and the comparison below would
        // prove nothing.
        ASSERT_FALSE(sourceFonts.isEmpty());
        // Sets of the names in the first column, so a font listed more than once counts once and
        // the order of the rows does not matter.
        QSet<QString> names, sourceNames;
        for (const QString& f : fonts)
            names << f.section(u' ', 0, 0);
        for (const QString& f : sourceFonts)
            sourceNames << f.section(u' ', 0, 0);
        EXPECT_EQ(names, sourceNames) << c.name << "\n" << fonts.join(u'\n').toStdString();
        EXPECT_EQ(infoField(saved, QStringLiteral("Creator")),
                  QStringLiteral("Quvindra Viewer for Mac #Raven"))
            << c.name;
    }
}
