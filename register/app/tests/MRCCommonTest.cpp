/*
 * Checks the image, PDF and text helpers of MRCCommon against small inputs built on the spot and
 * written to a temporary directory. JPEG cases start from a real encoded image and splice
 * hand-built segments in after APP0, so one segment at a time can be added, damaged or compared
 * byte for byte. PDF cases are written with the suite's own maker, then read back through
 * MRCCommon, with pdfinfo as an outside check on the document information. Extracted pages are
 * opened again with libtiff or QImage to prove their format and content.
 */
#include "MRCCommon.h"

#include "qv/testing/TestEnv.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace qv::reg;

namespace {

// The directory is created on the first call and shared by the tests of this process, so reusing a
// name means overwriting that file.
QString tempPath(const char* name) {
    static const QString dir = QString::fromStdString(qv::testing::makeTempDir("mrc"));
    return dir + u'/' + QLatin1String(name);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// ASSERT_TRUE needs a function returning void, and its failure leaves only this function: the
// calling test carries on. Opening with WriteOnly empties an existing file first.
void writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray jpegOf(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return data;
}
// A real JPEG as the image library writes it: SOI, APP0 (JFIF), then the rest.
QByteArray plainJpeg() {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return jpegOf(image);
}
// The length is big-endian and counts its own two bytes and the body, but not the two marker
// bytes. The 15-byte body "Quvindra v-Ozav" gets length 17, stored as 00 11. A body over 65533
// bytes would not fit the field.
QByteArray segment(uint8_t marker, const QByteArray& body) {
    QByteArray s;
    s.append(char(0xFF)).append(char(marker));
    const int len = int(body.size()) + 2;
    s.append(char(len >> 8)).append(char(len & 0xFF));
    return s + body;
}
// The JPEG with `extra` segments put right after its APP0.
QByteArray withAfterApp0(const QByteArray& jpeg, const QByteArray& extra) {
    // Bytes 4 and 5 hold the APP0 length, after two bytes of SOI and two of marker. With the usual
    // length of 16, the segment ends at offset 4 + 16 = 20, where the extra bytes go in.
    const int a = 4 + (uint8_t(jpeg[4]) << 8 | uint8_t(jpeg[5]));
    return jpeg.left(a) + extra + jpeg.mid(a);
}

} // namespace

TEST(MRCCommonExif, WriteReadAndRemoveOnRealFiles) {
    const QByteArray jpeg = plainJpeg();
    const QString src = tempPath("plain.jpg"), out = tempPath("exif.jpg");
    writeAll(src, jpeg);
    ASSERT_TRUE(MRCCommon::writeJPGMMExif(src, "2024:02:29 23:59:58", "2024:03:01 00:00:01", out));
    const QByteArray written = readAll(out);
    EXPECT_EQ(written.size(), jpeg.size() + 146); // inserted after APP0, every byte kept
    // The two dates passed in differ, so this shows that the second one is the date read back.
    EXPECT_EQ(MRCCommon::getJPGExifDigitTime(out), QString("2024:03:01 00:00:01"));
    EXPECT_FALSE(QImage::fromData(written).isNull());

    // Rewriting in place replaces the segment instead of adding one.
    ASSERT_TRUE(MRCCommon::writeJPGMMExif(out, "2020:01:01 00:00:00", "2021:01:01 00:00:00", out));
    EXPECT_EQ(readAll(out).size(), jpeg.size() + 146);
    EXPECT_EQ(MRCCommon::getJPGExifDigitTime(out), QString("2021:01:01 00:00:00"));

    // Removal drops the APP1 segment by its own length: the segments after it stay, comment or not.
    const QByteArray icc = segment(0xE2, QByteArray("ICC_PROFILE\0fake", 16));
    const QByteArray tagged =
        withAfterApp0(jpeg, engineExifSegment("2020:01:01 00:00:00", "2020:01:01 00:00:00") + icc +
                                segment(0xFE, "Quvindra v-Ozav"));
    writeAll(src, tagged);
    ASSERT_TRUE(MRCCommon::removeJPGExif(src, out));
    // Comparing whole files proves that the segments behind the removed one kept their bytes and
    // order.
    EXPECT_EQ(readAll(out), withAfterApp0(jpeg, icc + segment(0xFE, "Quvindra v-Ozav")));
    EXPECT_FALSE(MRCCommon::getJPGExifDigitTime(out));
}

TEST(MRCCommonExif, BadInputIsRefusedAndLeavesTheTargetAlone) {
    const QByteArray jpeg = plainJpeg();
    const QString src = tempPath("bad.jpg"), out = tempPath("untouched.jpg");
    writeAll(out, "keep");
    // No APP0 right after the start of image.
    writeAll(src, QByteArray("\xFF\xD8", 2) + jpeg.mid(4 + (uint8_t(jpeg[4]) << 8 | uint8_t(jpeg[5]))));
    EXPECT_FALSE(MRCCommon::writeJPGMMExif(src, "2020:01:01 00:00:00", "2020:01:01 00:00:00", out));
    EXPECT_FALSE(MRCCommon::removeJPGExif(src, out));
    EXPECT_EQ(readAll(out), "keep");

    // Date reads: a little-endian block, offsets beyond the segment, a text that is no date.
    QByteArray segmentBytes = engineExifSegment("2020:01:01 00:00:00", "2020:01:01 00:00:00");
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
    };
    // Each entry spoils one thing in a valid 146-byte block. Offsets count from the byte-order
    // mark at byte 10, so a low byte of 0xF0 points to 10 + 240 = 250 or beyond, past the end. A
    // count of 0x40 means at least 64 entries of 12 bytes, 768 in all. 0x7F as the high length
    // byte claims over 32000 bytes, more than this tiny JPEG has. The date at byte 98 is replaced
    // by text of equal length, so only its separators are wrong.
    const Case cases[] = {
        {"little endian", [](QByteArray& s) { s.replace(10, 2, "II"); }},
        {"text offset outside", [](QByteArray& s) { s[73] = char(0xF0); }},
        {"directory offset outside", [](QByteArray& s) { s[43] = char(0xFE); }},
        {"entry count too large", [](QByteArray& s) { s[49] = char(0x40); }},
        {"not a date", [](QByteArray& s) { s.replace(98, 19, "2020-01-01 00:00:00"); }},
        {"segment longer than the file", [](QByteArray& s) { s[2] = char(0x7F); }},
    };
    for (const Case& c : cases) {
        // Works on a fresh copy, so the damage of one case does not add to that of the next.
        QByteArray s = segmentBytes;
        c.damage(s);
        writeAll(src, withAfterApp0(jpeg, s));
        EXPECT_FALSE(MRCCommon::getJPGExifDigitTime(src)) << c.name;
    }
}

TEST(MRCCommonMarking, CommentDecidesTheProductAndVariant) {
    const QByteArray jpeg = plainJpeg();
    struct Case {
        QByteArray comments;
        bool product, eScan, notEScan;
    };
    // The rows without a product mark expect false from all three checks: "not EScan" still
    // requires the product, and is not just the opposite of "EScan".
    const Case cases[] = {
        {segment(0xFE, "Quvindra Zove"), true, false, true},
        {segment(0xFE, "Quvindra v-Ozav"), true, true, false},
        {segment(0xFE, "Quvindra v-Ozav") + segment(0xFE, "other"), false, false,
         false},                                                              // the last one counts
        {segment(0xFE, QByteArray("\xFF\xFEQuvindra")), false, false, false}, // not UTF-8
        {QByteArray(), false, false, false},
    };
    const QString path = tempPath("marked.jpg");
    int row = 0;
    for (const Case& c : cases) {
        writeAll(path, withAfterApp0(jpeg, c.comments));
        EXPECT_EQ(MRCCommon::isJpgCreatedByQuvindra(path), c.product) << row;
        EXPECT_EQ(MRCCommon::isJpgCreatedByQuvindraEScan(path), c.eScan) << row;
        EXPECT_EQ(MRCCommon::isJpgCreatedByQuvindraNotEScan(path), c.notEScan) << row;
        ++row;
    }
    EXPECT_FALSE(MRCCommon::isJpgCreatedByQuvindra(tempPath("missing.jpg")));
}

TEST(MRCCommonImages, BlackAndWhiteTestAndOneBitReduction) {
    // Builds 100 pixels: first the black ones, then the mid-grey ones at 128, the rest white. With
    // 8 black, 2 mid-grey pixels still pass as black and white, while 20 do not.
    auto grey = [](int dark, int middle) {
        QImage image(10, 10, QImage::Format_Grayscale8);
        image.fill(255);
        for (int i = 0; i < dark + middle; ++i)
            image.scanLine(i / 10)[i % 10] = i < dark ? 0 : 128;
        return image;
    };
    EXPECT_TRUE(MRCCommon::isBinaryImageByRange(grey(8, 2)));
    EXPECT_FALSE(MRCCommon::isBinaryImageByRange(grey(8, 20)));
    // Every pixel is white, yet the answer is no: the RGB32 format alone rules the image out.
    QImage colour(4, 4, QImage::Format_RGB32);
    colour.fill(Qt::white);
    EXPECT_FALSE(MRCCommon::isBinaryImageByRange(colour));

    QImage nine(9, 1, QImage::Format_Grayscale8);
    for (int x = 0; x < 9; ++x)
        nine.scanLine(0)[x] = x % 2 ? 200 : 128; // 128 is not above the threshold
    const QImage bits = MRCCommon::thresholdTo1Bit(nine);
    ASSERT_EQ(bits.format(), QImage::Format_Mono);
    // One-bit rows are packed with the leftmost pixel in the highest bit. Odd columns hold 200 and
    // become 1, even ones hold 128 and become 0, giving 01010101. The ninth pixel, also 128, opens
    // a second byte, which checks widths that are not a multiple of eight.
    EXPECT_EQ(uint8_t(bits.constScanLine(0)[0]), 0b01010101);
    EXPECT_EQ(uint8_t(bits.constScanLine(0)[1]), 0);

    QImage wide(20, 10, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const QByteArray data = jpegOf(wide);
    EXPECT_EQ(QImage::fromData(MRCCommon::rotateJPEGData(data, 90)).size(), QSize(10, 20));
    // Data that cannot be decoded comes back unchanged instead of empty.
    EXPECT_EQ(MRCCommon::rotateJPEGData("not an image", 90), QByteArray("not an image"));
}

TEST(MRCCommonText, NamesCutsAndVersions) {
    using Map = QVariantMap;
    // The double space counts as one separator and yields no empty middle name. The Japanese name
    // below puts the family name first, and a single word becomes the first name alone.
    EXPECT_EQ(MRCCommon::separateName(QString("Ada  Byron King")),
              (Map{{"firstName", "Ada"}, {"middleName", "Byron"}, {"familyName", "King"}}));
    EXPECT_EQ(MRCCommon::separateName(QString::fromUtf8("山田　太郎")),
              (Map{{"familyName", QString::fromUtf8("山田")}, {"firstName", QString::fromUtf8("太郎")}}));
    EXPECT_EQ(MRCCommon::separateName(QString("Plato")), (Map{{"firstName", "Plato"}}));
    EXPECT_FALSE(MRCCommon::separateName(std::nullopt));

    const QString clef = QString::fromUtf8("ab𝄞c");
    // The clef takes two UTF-16 units, at indexes 2 and 3. A cut at 3 would split the pair, so it
    // moves back to 2 and leaves "ab".
    EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(clef, 3), "ab");
    // The accent is a separate unit that belongs to the "e". A cut at 1 would part them, so
    // nothing is left.
    EXPECT_EQ(substringToIndexEnsureCharacterIntegrity(QString::fromUtf8("e\u0301x"), 1), "");
    // Here the limit counts UTF-8 bytes: each "é" takes two, so 4 bytes hold two letters.
    EXPECT_EQ(substringDToIndexEnsureCharacterIntegrity(QString::fromUtf8("ééé"), 4),
              QString::fromUtf8("éé"));

    // Parts compare as numbers, so 10 beats 9 although "1.10" sorts before "1.9" as text. A
    // missing part counts as zero, which makes "2.0" equal to "2".
    EXPECT_GT(compareVersions("1.10", "1.9"), 0);
    EXPECT_EQ(compareVersions("2.0", "2"), 0);
    EXPECT_LT(compareVersions("1.2.3", "1.2.10"), 0);
}

#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QProcess>

namespace {
// A one-page PDF with the given document information, written by the suite's PDF maker.
QString makePdf(const char* name, const char* creator, const char* producer) {
    // Uses EXPECT throughout because ASSERT cannot be used in a function that returns a value. The
    // path is returned even after a failed step. A null creator or producer leaves that attribute
    // unset.
    const QString path = tempPath(name);
    QFile::remove(path);
    QvPDFContextRef ctx = nullptr;
    EXPECT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &ctx), 0);
    if (creator) QvSvcPDFSetPDFAttributeWithQuartz(ctx, "Creator", creator);
    if (producer) QvSvcPDFSetPDFAttributeWithQuartz(ctx, "Producer", producer);
    const QByteArray grey(8 * 8, char(200));
    QvImageRef image = QvImageCreateWithSamples(8, 8, 8, 8, grey.constData());
    EXPECT_EQ(QvSvcPDFAddImageWithQuartz(ctx, image, nullptr, 0, 72, 72, QvRect{0, 0, 8, 8}), 0);
    QvImageRelease(image);
    EXPECT_EQ(QvSvcPDFSavePDFWithQuartzStatus(&ctx, nullptr), 0);
    return path;
}
// If the tool is not installed or prints nothing, the result is empty and the caller's contains()
// check fails.
QString pdfinfo(const QString& path) {
    QProcess p;
    p.start("pdfinfo", {path});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

TEST(MRCCommonMarking, PdfDocumentInformationDecidesTheProduct) {
    const QString ours = makePdf("ours.pdf", "Quvindra Zove v-Ozav", "PDF maker");
    const QString byProducer = makePdf("producer.pdf", "Somebody", "Quvindra Zove");
    const QString foreign = makePdf("foreign.pdf", "Somebody", "Else");
    ASSERT_TRUE(pdfinfo(ours).contains("Quvindra Zove v-Ozav")) << pdfinfo(ours).toStdString();

    EXPECT_TRUE(MRCCommon::isPdfCreatedByQuvindra(ours, ""));
    EXPECT_TRUE(MRCCommon::isPdfCreatedByQuvindraEScan(ours, ""));
    EXPECT_EQ(MRCCommon::getPdfCreatedByQuvindra(ours, ""), QString("Quvindra Zove v-Ozav"));
    EXPECT_TRUE(MRCCommon::isPdfCreatedByQuvindra(byProducer, ""));
    EXPECT_FALSE(MRCCommon::isPdfCreatedByQuvindraEScan(byProducer, ""));
    // The producer alone marks this file as the product's, but the text handed back is still the
    // creator.
    EXPECT_EQ(MRCCommon::getPdfCreatedByQuvindra(byProducer, ""), QString("Somebody"));
    EXPECT_FALSE(MRCCommon::isPdfCreatedByQuvindra(foreign, ""));
    EXPECT_FALSE(MRCCommon::getPdfCreatedByQuvindra(foreign, ""));
    EXPECT_FALSE(MRCCommon::isPdfCreatedByQuvindra(tempPath("missing.pdf"), ""));
}

#include <tiffio.h>

namespace {
// A one-page PDF holding one image, written by the suite's PDF maker.
QString pdfWithImage(const char* name, QvImageRef image, double widthPoints, double heightPoints, int dpi) {
    // Takes over the caller's image reference and releases it once the page is added, so callers
    // can pass a newly created image directly and must not use it afterwards.
    const QString path = tempPath(name);
    QFile::remove(path);
    QvPDFContextRef ctx = nullptr;
    EXPECT_EQ(QvSvcPDFCreateEmptyFileWithQuartz(QFile::encodeName(path).constData(), &ctx), 0);
    EXPECT_EQ(
        QvSvcPDFAddImageWithQuartz(ctx, image, nullptr, 0, dpi, dpi, QvRect{0, 0, widthPoints, heightPoints}),
        0);
    QvImageRelease(image);
    EXPECT_EQ(QvSvcPDFSavePDFWithQuartzStatus(&ctx, nullptr), 0);
    return path;
}
} // namespace

TEST(MRCCommonPages, BlackAndWhitePageComesOutAsG4TiffAndColourAsJpeg) {
    // 160 x 80 one-bit page at 80 dpi with a black bar: 144 x 72 points.
    const int w = 160, h = 80, bpr = (w + 7) / 8;
    // Set bits are white and cleared bits black. Each row takes (160 + 7) / 8 = 20 bytes, and
    // clearing rows 30 to 49 draws the bar across the full width.
    QByteArray bits(bpr * h, char(0xFF));
    for (int y = 30; y < 50; ++y)
        for (int x = 0; x < bpr; ++x)
            bits[y * bpr + x] = 0;
    const QString mono =
        pdfWithImage("mono.pdf", QvImageCreateWithSamples(w, h, 1, bpr, bits.constData()), 144, 72, 80);
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("pages"));
    const auto tiffPath = MRCCommon::extractOriginalImage(mono, 0, folder, "", false);
    ASSERT_TRUE(tiffPath);
    // The page index counts from zero, but the number in the file name counts from one.
    EXPECT_EQ(*tiffPath, folder + "/PostImage_1.tiff");
    TIFF* tif = TIFFOpen(QFile::encodeName(*tiffPath).constData(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t compression = 0, bps = 0;
    uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &th);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(bps, 1);
    EXPECT_GT(tw, 0u);
    // Multiplying crosswise compares the proportions exactly, without rounding and without fixing
    // the resolution of the output.
    EXPECT_EQ(uint64_t(tw) * 80, uint64_t(th) * 160); // the page's proportions
    std::vector<uint32_t> raster(size_t(tw) * th);
    ASSERT_EQ(TIFFReadRGBAImageOriented(tif, tw, th, raster.data(), ORIENTATION_TOPLEFT, 0), 1);
    // Samples are placed by fraction because the output size is not fixed. On the 80-row source,
    // th / 2 is row 40, inside the bar, and th / 8 is row 10, above it.
    EXPECT_EQ(TIFFGetR(raster[size_t(th / 2) * tw + tw / 2]), 0u);   // the bar
    EXPECT_EQ(TIFFGetR(raster[size_t(th / 8) * tw + tw / 2]), 255u); // the paper
    TIFFClose(tif);

    // A colour photo keeps its own JPEG bytes.
    QImage photo(64, 48, QImage::Format_RGB32);
    // The factors keep the colours within a byte: 63 * 4 = 252 and 47 * 5 = 235.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            photo.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    const QByteArray jpeg = jpegOf(photo);
    const QString colour = pdfWithImage(
        "colour.pdf", QvImageCreateWithJPEGData(jpeg.constData(), size_t(jpeg.size())), 64, 48, 72);
    const auto jpegPath = MRCCommon::extractOriginalImage(colour, 0, folder, "", false);
    ASSERT_TRUE(jpegPath);
    // Both pages went into the same folder as number 1; the extension, chosen by the kind of
    // image, keeps them apart.
    EXPECT_EQ(*jpegPath, folder + "/PostImage_1.jpeg");
    EXPECT_EQ(QImage(*jpegPath).size(), QSize(64, 48));
    // The PDF has one page, so index 5 yields no path.
    EXPECT_FALSE(MRCCommon::extractOriginalImage(colour, 5, folder, "", false));

    // Previews of page 1.
    const auto preview = MRCCommon::getQuvindraPDFPreviewForSync(colour, "");
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->width() * 48, preview->height() * 64);
    const auto thumb = MRCCommon::getPDFPreview(mono);
    ASSERT_TRUE(thumb);
    // The thumbnail is bounded on its longer side, whichever that is.
    EXPECT_LE(std::max(thumb->width(), thumb->height()), 256);
    EXPECT_FALSE(MRCCommon::getPDFPreview(tempPath("missing.pdf")));
}
