/*
 * Saves edited PDFs and JPEGs built on the spot, then checks the results with outside tools and
 * byte comparisons. The fixture starts the framework and makes a new temporary folder before a
 * test body runs, and the savers write there under the source's own file name. A result of 0
 * covers both "written" and "nothing to write", so several tests also look into the folder or for
 * the file. The last two tests need no fixture: they call the page turning and the JPEG header
 * reading directly.
 */
#include "PreviewFixtures.h"

#include "qv/preview/JpegPages.h"
#include "qv/preview/Representations.h"
#include "qv/preview/STOContentFile.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace qv::preview;
using namespace preview_test;

namespace {

// FILE_INDEX matters for JPEGs, where one file is one page: a RotateInfo key has to equal it. For
// a PDF the keys are page numbers within the file, so index 1 with the key "2" still turns page 2.
QVariantMap entryFor(const QString& path, const QVariantMap& edited, int index = 1) {
    return {{"FILE_PATH", path}, {"FILE_INDEX", index}, {"FileEditedInfo", edited}};
}

QString identify(const QString& format, const QString& path) {
    return run("identify", {"-format", format, path}).trimmed();
}

class PreviewSaving : public ::testing::Test {
protected:
    void SetUp() override {
        QVSVC_IMAGE_GLOBAL_PARAMS params{};
        // A failed ASSERT here makes gtest skip the test body, so nothing is saved without the
        // framework. TearDown still runs.
        ASSERT_EQ(QvSvcImgFrmwkInit(&params, 0), 0u) << "the framework and its libraries load";
        ASSERT_TRUE(STOContentFileWrapper::createNewTempFolder());
        // Read only after the new folder is made, as this is the folder the savers will write to.
        // saveFilesToTemporary replaces it, which leaves folder_ pointing at the old one.
        folder_ = STOContentFileWrapper::getTempFolderPath();
    }
    void TearDown() override { QvSvcImgFrmwkReset(0); }
    // Hidden files are listed too, so a leftover with a leading dot would show up in the
    // comparisons.
    QStringList written() const {
        return QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString folder_;
};

} // namespace

TEST_F(PreviewSaving, ATurnedAndCutPdfCopyKeepsTheOriginal) {
    const QString dir = freshFolder();
    const QString source = dir + "/three.pdf";
    ASSERT_TRUE(makeTextPdf(source, 3, "Quvindra Zove"));
    const QByteArray before = fileBytes(source);
    // Angles come as text or as numbers and both must work. The keys are the original page numbers
    // even though page 1 is deleted in the same save: pages 2 and 3 become pages 1 and 2 of the
    // copy and bring 90 and 270 with them.
    const QVariantMap edits{{"RotateInfo", QVariantMap{{"2", "90"}, {"3", 270}, {"1", "0"}}},
                            {"ArrDeletePages", QVariantList{1}}};
    ASSERT_EQ(STOContentFileWrapper::savePDFFile(entryFor(source, edits), "Quvindra Zove 1.0"), 0);
    const QString out = folder_ + "/three.pdf";
    EXPECT_EQ(written(), QStringList({"three.pdf"})) << "no temporary name is left";
    int rc = -1;
    run("qpdf", {"--check", out}, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(pdfPages(out), 2);
    EXPECT_EQ(pdfRotations(out), std::vector<int>({90, 270}));
    EXPECT_EQ(pageText(out, 1), "page2 word2");
    EXPECT_EQ(pageText(out, 2), "page3 word3");
    EXPECT_EQ(fileBytes(source), before);
    // The source was made with the creator "Quvindra Zove" alone, so the "1.0" can only come from
    // the second argument of the save.
    EXPECT_TRUE(run("pdfinfo", {out}).contains("Quvindra Zove 1.0"));
}

TEST_F(PreviewSaving, PdfEditsOutOfRangeWriteNothing) {
    const QString dir = freshFolder();
    const QString source = dir + "/three.pdf";
    ASSERT_TRUE(makeTextPdf(source, 3, "Quvindra Zove"));
    // The file has pages 1 to 3, so 0 and 4 lie just outside at either end. An edit that can't be
    // applied has to fail before an output file is left behind.
    for (const QVariantMap& edits : {QVariantMap{{"RotateInfo", QVariantMap{{"0", 90}}}},
                                     QVariantMap{{"RotateInfo", QVariantMap{{"4", 90}}}},
                                     QVariantMap{{"ArrDeletePages", QVariantList{4}}}}) {
        EXPECT_EQ(STOContentFileWrapper::savePDFFile(entryFor(source, edits), ""), -1);
        EXPECT_TRUE(written().isEmpty());
    }
    EXPECT_EQ(
        STOContentFileWrapper::savePDFFile(entryFor(source, {{"RotateInfo", QVariantMap{{"2", 0}}}}), ""), 0);
    EXPECT_TRUE(written().isEmpty()) << "a turn of 0 writes nothing";
    // A missing source has a code of its own, -38, distinct from the -1 for edits that don't fit
    // the file.
    EXPECT_EQ(STOContentFileWrapper::savePDFFile(
                  entryFor(dir + "/missing.pdf", {{"ArrDeletePages", QVariantList{1}}}), ""),
              -38);
    // Deletions count among the pages left: [1, 1] removes the first two.
    ASSERT_EQ(
        STOContentFileWrapper::savePDFFile(entryFor(source, {{"ArrDeletePages", QVariantList{1, 1}}}), ""),
        0);
    // Traced: the first 1 removes page 1 and leaves 2 and 3; the second 1 then means page 2, so
    // page 3 remains.
    EXPECT_EQ(pdfPages(folder_ + "/three.pdf"), 1);
    EXPECT_EQ(pageText(folder_ + "/three.pdf", 1), "page3 word3");
}

TEST_F(PreviewSaving, AProtectedPdfIsWrittenWithItsPasswordAgain) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeTextPdf(dir + "/plain.pdf", 2, "Quvindra Zove"));
    ASSERT_TRUE(encryptPdf(dir + "/plain.pdf", dir + "/locked.pdf", "s3cret"));
    QVariantMap entry = entryFor(dir + "/locked.pdf", {{"RotateInfo", QVariantMap{{"1", 180}}}});
    // The entry carries the password in its stored form, not as clear text. A password that
    // doesn't open the file gives -1, the same code as an edit out of range.
    entry["Password"] = storedForm("wrong");
    EXPECT_EQ(STOContentFileWrapper::savePDFFile(entry, ""), -1);
    entry["Password"] = storedForm("s3cret");
    ASSERT_EQ(STOContentFileWrapper::savePDFFile(entry, ""), 0);
    const QString out = folder_ + "/locked.pdf";
    int rc = 0;
    run("qpdf", {"--requires-password", out}, &rc);
    EXPECT_EQ(rc, 0) << "exit 0: the copy needs a password";
    // Opening the copy with the source's password shows that the same one was set again. Page 2
    // had no turn and stays at 0.
    EXPECT_EQ(pdfRotations(out, "s3cret"), std::vector<int>({180, 0}));
}

TEST_F(PreviewSaving, TurnedJpegPagesExchangeTheirSidesAtTheirResolution) {
    const QString dir = freshFolder();
    // The ends of the range 150 to 600 are kept as they are, while one step outside on either
    // side, 149 or 601, is written as 300.
    const struct { int dpi, written; } cases[] = {{149, 300}, {150, 150}, {600, 600}, {601, 300}};
    for (const auto& c : cases) {
        const QString source = dir + QString("/p%1.jpg").arg(c.dpi);
        ASSERT_TRUE(makeJpeg(source, 120, 80, c.dpi, {}));
        const QByteArray before = fileBytes(source);
        QVJPEGProperties properties{};
        ASSERT_EQ(readJPEGProperties(&properties, QFile::encodeName(source).constData()), 0);
        EXPECT_EQ(properties.hDpi, uint32_t(c.dpi));
        EXPECT_EQ(properties.pixelWidth, 120u);
        ASSERT_EQ(STOContentFileWrapper::saveJPEGFile(
                      entryFor(source, {{"RotateInfo", QVariantMap{{"1", "90"}}}}), 3, "Quvindra Zove"),
                  0)
            << c.dpi;
        const QString out = folder_ + QString("/p%1.jpg").arg(c.dpi);
        EXPECT_EQ(identify("%w %h", out), "80 120") << c.dpi;
        // The tool may print a unit after the number, so only the part before the first space is
        // compared.
        EXPECT_EQ(identify("%x", out).section(' ', 0, 0).toDouble(), c.written) << c.dpi;
        EXPECT_EQ(fileBytes(source), before);
        // The source was made without a comment, so the creator found here was put in by the save
        // from its last argument.
        EXPECT_TRUE(STOContentFileWrapper::isJpgCreatedByQuvindraNotEScan(out))
            << "the creator is in the comment";
    }
    // The entry of another page, or a turn of 0, writes nothing.
    const QString source = dir + "/p149.jpg";
    // The entry has index 1, so a turn stored under "2" belongs to another page and isn't an
    // error.
    EXPECT_EQ(STOContentFileWrapper::saveJPEGFile(entryFor(source, {{"RotateInfo", QVariantMap{{"2", 90}}}}),
                                                  3, ""),
              0);
    EXPECT_EQ(
        STOContentFileWrapper::saveJPEGFile(entryFor(source, {{"RotateInfo", QVariantMap{{"1", 0}}}}), 3, ""),
        0);
}

TEST_F(PreviewSaving, APhotoDateIsWrittenAndEveryOtherByteKept) {
    const QString dir = freshFolder();
    const QString source = dir + "/photo.jpg";
    // The creator in the comment is a precondition: a date is written only into photos that carry
    // it, as the foreign photo below shows.
    ASSERT_TRUE(makeJpeg(source, 64, 48, 300, "Quvindra Zove"));
    ASSERT_TRUE(STOContentFileWrapper::isJpgCreatedByQuvindraNotEScan(source));
    const QByteArray before = fileBytes(source);
    // Month, day, hour and second are chosen so that one-digit values must be padded with zeros: 3
    // becomes "03", 1 becomes "01" and 5 becomes "05".
    const QDateTime date(QDate(2026, 3, 29), QTime(1, 30, 5));
    const QVariantMap entry{{"FILE_PATH", source},
                            {"FileExifInfo", QVariantMap{{"PhotoDateFlag", "1"}, {"PhotoDate", date}}}};
    ASSERT_EQ(STOContentFileWrapper::saveJPEGExifInfo(entry), 0);
    const QString out = folder_ + "/photo.jpg";
    EXPECT_EQ(identify("%[EXIF:DateTimeOriginal]", out), "2026:03:29 01:30:05");
    // Only the length is checked: "YYYY:MM:DD HH:MM:SS" has 19 characters.
    EXPECT_EQ(identify("%[EXIF:DateTimeDigitized]", out).size(), 19);
    const QByteArray after = fileBytes(out);
    // Finds the end of the first segment. Two bytes of start marker and two of segment marker come
    // first; the big-endian length at bytes 4 and 5 counts itself, so the segment ends at 4 +
    // length. A length of 16 gives a = 20.
    const int a = 4 + ((uchar(before[4]) << 8) | uchar(before[5]));
    // The date adds one block of 146 bytes at offset a. The two comparisons below cover what lies
    // before and after it, so together they account for the whole original file.
    ASSERT_EQ(after.size(), before.size() + 146);
    EXPECT_EQ(after.left(a), before.left(a));
    EXPECT_EQ(after.mid(a + 146), before.mid(a));
    EXPECT_EQ(fileBytes(source), before);

    // Removing the date from a copy with one gives the file without the segment.
    const QString dated = dir + "/dated.jpg";
    // The dated result becomes the next source. It is copied out of the send folder under another
    // name, because the save puts its output there under the source's name.
    QFile::copy(out, dated);
    QFile::remove(out);
    ASSERT_EQ(STOContentFileWrapper::saveJPEGExifInfo(
                  {{"FILE_PATH", dated}, {"FileExifInfo", QVariantMap{{"PhotoDateFlag", "0"}}}}),
              0);
    EXPECT_EQ(fileBytes(folder_ + "/dated.jpg"), before);
    // Without a segment there is nothing to remove and nothing is written.
    EXPECT_TRUE(STOContentFileWrapper::removeJPGExif(source, dir + "/never.jpg"));
    // removeJPGExif returns true here without creating the target, so a caller can't take true to
    // mean that the file exists.
    EXPECT_FALSE(QFileInfo::exists(dir + "/never.jpg"));
    // Another maker's photo is sent as it is.
    const QString foreign = dir + "/foreign.jpg";
    ASSERT_TRUE(makeJpeg(foreign, 64, 48, 300, "v-Ozav Quvindra"));
    // The date information is the same that worked for the first photo, so only the comment makes
    // the difference. The result is 0 all the same.
    EXPECT_EQ(STOContentFileWrapper::saveJPEGExifInfo(
                  {{"FILE_PATH", foreign}, {"FileExifInfo", entry["FileExifInfo"]}}),
              0);
    EXPECT_FALSE(QFileInfo::exists(folder_ + "/foreign.jpg"));
}

TEST_F(PreviewSaving, TheSendsFolderAndItsList) {
    const QString dir = freshFolder();
    ASSERT_TRUE(makeTextPdf(dir + "/a.pdf", 2, "Quvindra Zove"));
    const QString first = folder_;
    // A file without edits isn't copied: the call succeeds with the path of an empty folder, and
    // the sender uses the original.
    const QString path = saveFilesToTemporary({QVariantMap{{"F1", entryFor(dir + "/a.pdf", {})}}}, {}, "x");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_NE(path, first) << "each send gets a new folder";
    EXPECT_FALSE(QFileInfo::exists(first)) << "and the last one is gone";
    EXPECT_TRUE(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // The mask picks out read and write access for other users; both bits must be off.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    EXPECT_TRUE(saveFilesToTemporary({}, {}, "x").isEmpty());

    // The two-page file loses page 2 here and keeps one page. Below, page 3 doesn't exist, and
    // that failed save makes the whole send return an empty path.
    const QString edited = saveFilesToTemporary(
        {QVariantMap{{"F1", entryFor(dir + "/a.pdf", {{"ArrDeletePages", QVariantList{2}}})}}}, {}, "x");
    EXPECT_EQ(pdfPages(edited + "/a.pdf"), 1);
    EXPECT_TRUE(
        saveFilesToTemporary(
            {QVariantMap{{"F1", entryFor(dir + "/a.pdf", {{"ArrDeletePages", QVariantList{3}}})}}}, {}, "x")
            .isEmpty());
}

TEST(PreviewJpegPages, TurnsAndTheSizeLimit) {
    // Depth 8, 3 × 2: pixel (x, y) = 10y + x.
    uint8_t pixels[8] = {0, 1, 2, 0, 10, 11, 12, 0};
    // Three pixels take a row of 4 bytes, so the last byte of a row is padding and must not turn
    // up in the result.
    QVIMG image{pixels, 8, 3, 2, 4, 8};
    const struct {
        uint64_t angle;
        int w, h;
        std::vector<uint8_t> rows;
    } cases[] = {{90, 2, 3, {2, 12, 1, 11, 0, 10}},
                 {180, 3, 2, {12, 11, 10, 2, 1, 0}},
                 {270, 2, 3, {10, 0, 11, 1, 12, 2}},
                 {0, 3, 2, {0, 1, 2, 10, 11, 12}}};
    for (const auto& c : cases) {
        QVIMG* out = nullptr;
        ASSERT_TRUE(rotateMonochromeDIB(&image, c.angle, &out)) << c.angle;
        EXPECT_EQ(out->nWidth, c.w);
        EXPECT_EQ(out->nHeight, c.h);
        std::vector<uint8_t> got;
        // Rows are stepped by nBPL and read only up to nWidth, which leaves out the padding.
        for (int y = 0; y < out->nHeight; ++y)
            for (int x = 0; x < out->nWidth; ++x)
                got.push_back(out->pData[y * out->nBPL + x]);
        EXPECT_EQ(got, c.rows) << c.angle;
        // The turned image belongs to the caller and is released with the framework's own call.
        QvSvcDisposeQVIMG(out);
    }
    QVIMG* out = nullptr;
    EXPECT_FALSE(rotateMonochromeDIB(&image, 45, &out));
    // One bit: the leftmost pixel of a 9 × 1 row set goes to the bottom of the turned column.
    uint8_t bits[4] = {0x80, 0x00, 0, 0};
    // Nine pixels need two bytes, so the row crosses a byte boundary. The highest bit of a byte is
    // its leftmost pixel.
    QVIMG mono{bits, 1, 9, 1, 4, 4};
    ASSERT_TRUE(rotateMonochromeDIB(&mono, 90, &out));
    EXPECT_EQ(out->nWidth, 1);
    EXPECT_EQ(out->nHeight, 9);
    EXPECT_EQ(out->pData[8 * out->nBPL] & 0x80, 0x80);
    EXPECT_EQ(out->pData[0] & 0x80, 0);
    QvSvcDisposeQVIMG(out);

    // 0, 6 and -1 all give the same 389; only 1 and 5 are seen to have values of their own.
    EXPECT_EQ(STOContentFileWrapper::getCompressWithType(0), 389);
    EXPECT_EQ(STOContentFileWrapper::getCompressWithType(6), 389);
    EXPECT_EQ(STOContentFileWrapper::getCompressWithType(-1), 389);
    EXPECT_EQ(STOContentFileWrapper::getCompressWithType(5), 0);
    EXPECT_EQ(STOContentFileWrapper::getCompressWithType(1), 788);
}

TEST(PreviewJpegPages, PagesOverTheLimitAreRefusedBeforeDecoding) {
    const QString dir = freshFolder();
    // Because the file holds no picture data, a result of 0 shows that the properties come from
    // the headers alone.
    const auto header = [&](int side) {
        // SOI, a JFIF header at 300 dpi, a frame header of side × side and the scan header: no pixels.
        QByteArray b("\xFF\xD8", 2);
        // The lengths are given explicitly because the data contains zero bytes, at which a plain
        // C string would end.
        b += QByteArray("\xFF\xE0\x00\x10JFIF\x00\x01\x02\x01\x01\x2C\x01\x2C\x00\x00", 18);
        QByteArray sof("\xFF\xC0\x00\x11\x08", 5);
        // Height and width are stored with the high byte first: 9612 is 0x258C and becomes 0x25,
        // 0x8C.
        sof.append(char(side >> 8))
            .append(char(side & 0xFF))
            .append(char(side >> 8))
            .append(char(side & 0xFF));
        sof += QByteArray("\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 10);
        b += sof + QByteArray("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14) +
             QByteArray("\xFF\xD9", 2);
        const QString path = dir + QString("/s%1.jpg").arg(side);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(b);
        // The local QFile closes when the lambda returns, so the bytes are on disk before the
        // caller reads them. The returned name lives until the end of the calling expression, long
        // enough for constData() in the call.
        return QFile::encodeName(path);
    };
    QVJPEGProperties properties{};
    // The limit lies between these two squares, so one more pixel per side is enough to be
    // refused.
    EXPECT_EQ(readJPEGProperties(&properties, header(9612).constData()), 0) << "92,390,544 pixels";
    EXPECT_EQ(properties.hDpi, 300u);
    EXPECT_EQ(readJPEGProperties(&properties, header(9613).constData()), -1) << "92,409,769 pixels";
    EXPECT_TRUE(loadImageRep(QFile::decodeName(header(9613))).isNull());
    EXPECT_EQ(readJPEGProperties(&properties, (dir + "/none.jpg").toUtf8().constData()), -1);
}
