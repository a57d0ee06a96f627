// The viewer's JPEG marker layer: header facts, segments, the two-picture split, decoding, saving
// with the creator comment, and the image record utilities. Outputs are read back with djpeg.

#include "qv/pageviewer/JpegData.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace qv::pageviewer;

namespace {

// Frames a body as a JPEG segment: FF, the code, then a two-byte length with the high byte first.
// The length counts itself but not the marker, so a body of 15 bytes is stored as 17. The body
// must stay below 65534 bytes to fit.
QByteArray segment(uint8_t code, const QByteArray& body) {
    QByteArray s;
    s.append(char(0xFF)).append(char(code));
    const int n = int(body.size()) + 2;
    s.append(char(n >> 8)).append(char(n & 0xFF));
    return s + body;
}

// Builds the JFIF segment. The version holds major and minor in one number, 0x0102 for 1.02; the
// unit is 0 for none, 1 for inch and 2 for centimetre. The body has 14 bytes, so the whole segment
// takes 18.
QByteArray jfif(int version, int unit, int x, int y) {
    // The length of 5 takes in the closing zero byte, which is part of the identifier.
    QByteArray b("JFIF", 5);
    b.append(char(version >> 8)).append(char(version & 0xFF)).append(char(unit));
    b.append(char(x >> 8)).append(char(x & 0xFF)).append(char(y >> 8)).append(char(y & 0xFF));
    b.append(2, '\0'); // no thumbnail
    return segment(0xE0, b);
}

// Builds a baseline frame header of 8 bits per sample. The format puts height before width, the
// reverse of the parameters. Three components give a body of 6 + 3 * 3 = 15 bytes.
QByteArray frame(int width, int height, int components) {
    QByteArray b;
    b.append(char(8)).append(char(height >> 8)).append(char(height & 0xFF));
    b.append(char(width >> 8)).append(char(width & 0xFF)).append(char(components));
    for (int i = 0; i < components; ++i)
        b.append(char(i + 1)).append(char(0x11)).append(char(0));
    return segment(0xC0, b);
}

// A scan header, a little coded data and the end marker. FF 00 in the data is an escaped FF and
// must not be taken for a marker. The lengths are given because the texts contain zero bytes. It
// is enough for walking the markers, not for decoding a picture.
QByteArray scanAndEnd() {
    return segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6)) + QByteArray("\x12\x34\xFF\x00\x56", 5) +
           QByteArray("\xFF\xD9", 2);
}

const QByteArray kSOI("\xFF\xD8", 2);

struct Header {
    OSErr status;
    ImageDescriptionEx desc;
    QByteArray comment;
};

// Takes the data by value because the reader wants writable bytes; the caller's array stays as it
// was.
Header readHeader(QByteArray data) {
    ImageDescriptionExHandle h = newDescriptionHandle();
    uint32_t length = uint32_t(data.size());
    Header r{};
    r.status = QTJPEG_ReadJPEGHeader(reinterpret_cast<uint8_t*>(data.data()), &length, h, false, &r.comment);
    // The description is copied out before the handle is disposed, so the result owns everything
    // it holds.
    r.desc = **h;
    disposeDescriptionHandle(h);
    return r;
}

// A file that cannot be opened gives an empty array, which then fails the comparison in the
// calling test.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A grey PGM decoded by djpeg: width, height and pixels.
struct Pgm {
    // The sizes stay 0 when decoding fails, so a check of the width also catches a failed run.
    int width = 0, height = 0;
    QByteArray pixels;
};
// Decodes with the external djpeg tool, so the viewer's output is judged by an independent reader.
// Only grey output, marked P5, is accepted; a colour picture comes back empty.
Pgm djpeg(const QByteArray& jpeg) {
    QProcess p;
    p.start(QStringLiteral("djpeg"), {QStringLiteral("-pnm")});
    p.write(jpeg);
    // djpeg reads until its input ends; without this it would wait for more data until the
    // timeout.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    Pgm pgm;
    const QList<QByteArray> head = out.left(32).split('\n');
    if (p.exitCode() != 0 || head.size() < 3 || head[0] != "P5") return pgm;
    const QList<QByteArray> size = head[1].split(' ');
    pgm.width = size.value(0).toInt();
    pgm.height = size.value(1).toInt();
    // The pixels are the last width * height bytes, so the exact length of the text header does
    // not matter.
    pgm.pixels = out.right(qsizetype(pgm.width) * pgm.height);
    return pgm;
}

} // namespace

TEST(ViewerJpegHeader, FactsOfTheHeaderWalk) {
    const QByteArray main = frame(640, 480, 3);
    // An extension segment with a complete small JPEG header inside. The walk must jump over it by
    // its length; stepping into it would report the thumbnail's 16 x 12 instead of 640 x 480.
    QByteArray thumbnailBody("JFXX", 5);
    thumbnailBody.append(char(0x10)).append(kSOI).append(frame(16, 12, 3)).append("\xFF\xD9", 2);
    // Three components give depth 32 and one gives 40. 118 dots per centimetre are 118 * 2.54 =
    // 299.72 per inch, and no unit means 72. Two components fail only at the frame, so size and
    // resolution are already filled in, while a version below 1 is refused before anything is. Of
    // two comments the last one counts.
    struct Case {
        const char* name;
        QByteArray data;
        OSErr status;
        int width, height, depth;
        double dpi;
        QByteArray comment;
    } cases[] = {
        {"dots per inch", kSOI + jfif(0x0101, 1, 300, 300) + main + scanAndEnd(), 0, 640, 480, 32, 300.0, {}},
        {"dots per centimetre",
         kSOI + jfif(0x0102, 2, 118, 118) + main + scanAndEnd(),
         0,
         640,
         480,
         32,
         299.72,
         {}},
        {"no unit", kSOI + jfif(0x0101, 0, 1, 1) + main + scanAndEnd(), 0, 640, 480, 32, 72.0, {}},
        {"grey", kSOI + jfif(0x0101, 1, 200, 200) + frame(8, 8, 1) + scanAndEnd(), 0, 8, 8, 40, 200.0, {}},
        {"two components",
         kSOI + jfif(0x0101, 1, 300, 300) + frame(8, 8, 2) + scanAndEnd(),
         -50,
         8,
         8,
         0,
         300.0,
         {}},
        {"version 0.9", kSOI + jfif(0x0009, 1, 300, 300) + main + scanAndEnd(), -50, 0, 0, 0, 0.0, {}},
        {"thumbnail extension",
         kSOI + jfif(0x0102, 1, 300, 300) + segment(0xE0, thumbnailBody) + main + scanAndEnd(),
         0,
         640,
         480,
         32,
         300.0,
         {}},
        {"two comments",
         kSOI + jfif(0x0101, 1, 300, 300) + segment(0xFE, "first") + segment(0xFE, "second") + main +
             scanAndEnd(),
         0, 640, 480, 32, 300.0, "second"},
    };
    for (const Case& c : cases) {
        const Header h = readHeader(c.data);
        EXPECT_EQ(h.status, c.status) << c.name;
        // Skips the comparison only for headers refused before the frame was read. The case with
        // two components also fails but has a width, so its partial result is still checked.
        if (c.status != 0 && c.width == 0) continue;
        EXPECT_EQ(h.desc.width, c.width) << c.name;
        EXPECT_EQ(h.desc.height, c.height) << c.name;
        EXPECT_EQ(h.desc.depth, c.depth) << c.name;
        // Resolutions are fixed-point numbers with 16 fraction bits: 300 is stored as 19660800.
        EXPECT_NEAR(h.desc.hRes / 65536.0, c.dpi, 0.001) << c.name;
        EXPECT_NEAR(h.desc.vRes / 65536.0, c.dpi, 0.001) << c.name;
        EXPECT_EQ(h.comment, c.comment) << c.name;
    }
}

TEST(ViewerJpegHeader, SegmentsHeightAndDamagedData) {
    QByteArray data = kSOI + jfif(0x0101, 1, 300, 300) + frame(640, 480, 3) + scanAndEnd();
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    // Both start at 1 so that the zeros expected next must have been written by the call.
    uint32_t offset = 1, length = 1;
    EXPECT_EQ(QTJPEG_FindJPEGMarker(0xFE, bytes, uint32_t(data.size()), &offset, &length), 0);
    // A marker that is not there is no error: the status is 0, and an offset of 0 is the only
    // sign.
    EXPECT_EQ(offset, 0u); // no comment before the scan
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(QTJPEG_FindJPEGMarker(0xC0, bytes, uint32_t(data.size()), &offset, &length), 0);
    // The offset points at the length field, behind the marker: 2 bytes of start marker, 18 of
    // JFIF segment and 2 of frame marker make 22.
    EXPECT_EQ(offset, uint32_t(2 + 18 + 2));
    EXPECT_EQ(length, 17u);
    EXPECT_EQ(QTJPEG_FindJPEGMarker(0, bytes, uint32_t(data.size()), &offset, &length), -50);

    // Patches the two height bytes in place, so neither the size of the data nor the position of
    // its segments changes.
    EXPECT_EQ(QTJPEG_ChangeHeight(bytes, uint32_t(data.size()), 1234), 0);
    EXPECT_EQ(readHeader(data).desc.height, 1234);

    // Every cut of the data ends without reading past it.
    for (qsizetype n = 1; n < data.size(); ++n) {
        QByteArray cut = data.left(n);
        ImageDescriptionExHandle h = newDescriptionHandle();
        uint32_t len = uint32_t(cut.size());
        QByteArray comment;
        // The status is not compared, because the cuts run from a single byte to nearly the whole
        // picture. What must hold for all of them is that the reported length stays within the
        // data.
        QTJPEG_ReadJPEGHeader(reinterpret_cast<uint8_t*>(cut.data()), &len, h, false, &comment);
        EXPECT_LE(len, uint32_t(n));
        disposeDescriptionHandle(h);
    }
}

TEST(ViewerJpegSplit, TwoHalfWidthPicturesBecomeTwoFiles) {
    QTemporaryDir dir;
    // 32 x 16 grey: the left half black, the right half white; a restart marker every two blocks,
    // so each row of blocks is two intervals: left, right.
    QByteArray pgm("P5\n32 16\n255\n");
    // Written as a loop so that the edge lies exactly on column 16, a border between 8 x 8 blocks;
    // neither half then contains pixels of the other.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            pgm.append(char(x < 16 ? 0 : 255));
    QProcess cjpeg;
    // An interval of two blocks is half a row of four. Two rows of blocks make four intervals with
    // three restart markers between them, and the split can deal these out in turn to the two
    // halves.
    cjpeg.start(QStringLiteral("cjpeg"),
                {QStringLiteral("-grayscale"), QStringLiteral("-restart"), QStringLiteral("2B")});
    cjpeg.write(pgm);
    cjpeg.closeWriteChannel();
    ASSERT_TRUE(cjpeg.waitForFinished(60000));
    QByteArray left = cjpeg.readAllStandardOutput();
    ASSERT_GT(left.size(), 100);
    ASSERT_EQ(left.count(QByteArray("\xFF\xD0", 2)) + left.count(QByteArray("\xFF\xD1", 2)) +
                  left.count(QByteArray("\xFF\xD2", 2)),
              3); // four intervals

    QByteArray right;
    ImageDescriptionExHandle desc = nullptr;
    // The first argument goes in as the whole picture and comes out as the left half; the second
    // receives the right half.
    ASSERT_EQ(QTJPEG_SplitJPEG(&left, &right, &desc), 0);
    EXPECT_EQ((*desc)->width, 16);
    disposeDescriptionHandle(desc);
    for (const QByteArray* half : {&left, &right}) {
        // Each half keeps two intervals with one marker between them. Decoders expect restart
        // numbers to count from 0, so it has to be number 0 in both files.
        EXPECT_EQ(half->count(QByteArray("\xFF\xD0", 2)), 1); // restart 0, then the end
        EXPECT_TRUE(half->endsWith(QByteArray("\xFF\xD9", 2)));
    }
    const Pgm a = djpeg(left), b = djpeg(right);
    ASSERT_EQ(a.width, 16);
    ASSERT_EQ(a.height, 16);
    ASSERT_EQ(b.width, 16);
    // JPEG is lossy, so the halves are compared with a margin; a mixed-up interval would show as
    // pixels at the opposite end of the scale.
    for (char p : a.pixels)
        EXPECT_LT(uint8_t(p), 16);
    for (char p : b.pixels)
        EXPECT_GT(uint8_t(p), 240);

    QByteArray none;
    // An empty input is refused with the parameter error -50.
    EXPECT_EQ(QTJPEG_SplitJPEG(&none, &right, &desc), -50);
}

TEST(ViewerJpegDecode, WholeAndBandWithAndWithoutThePrimitiveLibrary) {
    QImage colour(40, 30, QImage::Format_RGB32);
    // Red down to row 14 and blue from row 15, so a decoded row shows by its colour which part of
    // the picture it came from.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            colour.setPixel(x, y, y < 15 ? qRgb(250, 10, 10) : qRgb(10, 10, 250));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(colour.save(&buffer, "JPEG", 95));
    }
    // Points into the array's own buffer, so `jpeg` must not be changed for the rest of the test.
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    // The pass without the library has to come first, since the second pass loads it and leaves it
    // loaded for the compression below.
    for (bool library : {false, true}) {
        if (library) {
            ASSERT_TRUE(loadPrimitiveLibrary(QStringLiteral(QV_TEST_PRIMITIVES)));
        }
        ImageDescriptionExHandle desc = nullptr;
        QVIMG* image = nullptr;
        ASSERT_EQ(QTJPEG_ReadJPEG(data, uint32_t(jpeg.size()), &desc, &image), 0) << library;
        EXPECT_EQ(image->nWidth, 40);
        EXPECT_EQ(image->nHeight, 30);
        // The two decoders deliver different layouts, so code that uses the pixels must look at
        // the depth instead of assuming one.
        EXPECT_EQ(image->nDepth, library ? 24 : 32);
        const QImage back = CreateImageFromQVIMG(image);
        EXPECT_GT(qRed(back.pixel(5, 5)), 200) << library;
        EXPECT_GT(qBlue(back.pixel(5, 25)), 200) << library;
        // The caller owns both the image and the description. They are released before the same
        // variables receive the band.
        DisposeQVIMG(image);
        disposeDescriptionHandle(desc);

        // A band of ten rows from row 16: all blue.
        ASSERT_EQ(QTJPEG_ReadJPEGForSubImage(data, uint32_t(jpeg.size()), &desc, &image, 10, 16), 0);
        EXPECT_EQ(image->nHeight, 10);
        // The description is adjusted to the band too; it does not keep the full height of 30.
        EXPECT_EQ((*desc)->height, 10);
        EXPECT_GT(qBlue(CreateImageFromQVIMG(image).pixel(20, 0)), 200);
        DisposeQVIMG(image);
        disposeDescriptionHandle(desc);
    }
    // Compression needs the library, loaded above.
    QVIMG* image = nullptr;
    ImageDescriptionExHandle desc = nullptr;
    ASSERT_EQ(QTJPEG_ReadJPEG(data, uint32_t(jpeg.size()), &desc, &image), 0);
    (*desc)->hRes = (*desc)->vRes = 300;
    QByteArray again;
    EXPECT_EQ(QTJPEG_CompressJPEG(image, desc, 389, &again), 0);
    // Compression writes the size of the finished data back into the description.
    EXPECT_EQ((*desc)->dataSize, again.size());
    EXPECT_EQ(QImage::fromData(again, "JPEG").size(), QSize(40, 30));
    DisposeQVIMG(image);
    disposeDescriptionHandle(desc);
    unloadPrimitiveLibrary();
    EXPECT_EQ(QTJPEG_CompressJPEG(nullptr, nullptr, 3, &again), -50);

    ImageDescriptionExHandle none = nullptr;
    EXPECT_EQ(QTJPEG_ReadJPEG(data, 0, &none, &image), -50);
    QByteArray junk("\xFF\xD8garbage", 9);
    // The data starts like a JPEG but has no marker after that. The exact error is left open; what
    // counts is that it fails and leaves both outputs null, so a caller has nothing to release.
    EXPECT_NE(QTJPEG_ReadJPEG(reinterpret_cast<const uint8_t*>(junk.constData()), 9, &none, &image), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(image, nullptr);
}

TEST(ViewerJpegSave, TheCreatorBecomesTheCommentUnderAFreeName) {
    QTemporaryDir dir;
    const QVariantMap options{{QVPM_KEY_OUTPUT_OPTIONS_CREATOR, QStringLiteral("Quvindra Viewer #Raven")}};
    QImage page(24, 16, QImage::Format_Grayscale8);
    page.fill(128);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(page.save(&buffer, "JPEG"));
    }
    const QString wanted = dir.filePath(QStringLiteral("page.jpg"));
    const QString expected[] = {wanted, dir.filePath(QStringLiteral("page000.jpg")),
                                dir.filePath(QStringLiteral("page001.jpg"))};
    // The same name is wanted three times. The first save gets it, later ones append a three-digit
    // number counted from 000, and `path` returns the name in use.
    for (const QString& name : expected) {
        // Each save gets a fresh copy, because the call takes over the data and may empty it.
        QByteArray data = jpeg;
        QString path = wanted;
        ASSERT_EQ(QTJPEG_SaveImgFile(&data, uint32_t(data.size()), 1, &path, options), 0);
        EXPECT_EQ(path, name);
        EXPECT_EQ(readHeader(readFile(path)).comment, QByteArray("Quvindra Viewer #Raven"));
        EXPECT_EQ(djpeg(readFile(path)).width, 24);
    }

    // An old comment is replaced, not added to.
    QByteArray commented = readFile(expected[0]);
    QString path = dir.filePath(QStringLiteral("again.jpg"));
    const QVariantMap other{{QVPM_KEY_OUTPUT_OPTIONS_CREATOR, QStringLiteral("Quvindra Viewer")}};
    ASSERT_EQ(QTJPEG_SaveImgFile(&commented, uint32_t(commented.size()), 1, &path, other), 0);
    const QByteArray saved = readFile(path);
    // Inside coded data an FF is followed by a zero, so picture content cannot add to this count.
    EXPECT_EQ(saved.count(QByteArray("\xFF\xFE", 2)), 1);
    EXPECT_EQ(readHeader(saved).comment, QByteArray("Quvindra Viewer"));

    // Neither a comment nor an application segment: refused, no file, the data freed.
    QByteArray bare = kSOI + frame(8, 8, 1) + scanAndEnd();
    path = dir.filePath(QStringLiteral("bare.jpg"));
    EXPECT_EQ(QTJPEG_SaveImgFile(&bare, uint32_t(bare.size()), 1, &path, options), -50);
    EXPECT_TRUE(bare.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    // The refusal above emptied its data, so each of the next calls starts from a new copy;
    // otherwise it could fail merely for lack of data.
    QByteArray data = jpeg;
    EXPECT_EQ(QTJPEG_SaveImgFile(&data, uint32_t(data.size()), 1, &path, {}), -50); // no creator
    data = jpeg;
    EXPECT_EQ(QTJPEG_SaveImgFile(&data, uint32_t(data.size()), 3, &path, options), -50);
    data = jpeg;
    // The target folder does not exist, and the save reports -43 instead of creating it.
    path = dir.filePath(QStringLiteral("missing/page.jpg"));
    EXPECT_EQ(QTJPEG_SaveImgFile(&data, uint32_t(data.size()), 1, &path, options), -43);
    // The four files are page.jpg, page000.jpg, page001.jpg and again.jpg. Hidden files are listed
    // too, so a forgotten temporary under a dotted name would be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4); // no temporary left
}

TEST(ViewerImageRecords, RowBytesAndConversions) {
    struct Rows {
        // Rows of depth 1, 8, 40 and 32 are rounded up to 16 bytes: 200 pixels of one bit need 25
        // bytes and take 32, 3 pixels of 32 bits need 12 and take 16. Depth 24 is not padded: 5 *
        // 3 = 15.
        int depth, width, rowBytes;
    } rows[] = {{1, 10, 16}, {1, 200, 32}, {8, 17, 32}, {40, 16, 16}, {24, 5, 15}, {32, 3, 16}, {32, 4, 16}};
    for (const Rows& r : rows) {
        QVIMG* image = nullptr;
        ASSERT_EQ(CreateNewQVIMGPtr(&image, QVRect{0, 0, 2, r.width}, r.depth), 0);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->nBPL, r.rowBytes) << r.depth << " " << r.width;
        EXPECT_EQ(image->nSize, r.rowBytes * 2);
        DisposeQVIMG(image);
    }
    QVIMG* none = nullptr;
    // An unsupported depth returns 0 like a success but gives no image, so callers must test the
    // pointer as well as the status.
    EXPECT_EQ(CreateNewQVIMGPtr(&none, QVRect{0, 0, 2, 2}, 16), 0);
    EXPECT_EQ(none, nullptr);

    QVIMG* argb = nullptr;
    ASSERT_EQ(CreateNewQVIMGPtr(&argb, QVRect{0, 0, 1, 3}, 32), 0);
    for (int x = 0; x < 3; ++x) {
        // Byte 0 of each pixel is alpha and is left alone. The colour bytes carry the pixel's
        // index in their tens, so a value tells where it came from: 23 is blue of pixel 2.
        argb->pData[4 * x + 1] = uint8_t(10 * x + 1);
        argb->pData[4 * x + 2] = uint8_t(10 * x + 2);
        argb->pData[4 * x + 3] = uint8_t(10 * x + 3);
    }
    ASSERT_EQ(ConvertARGB2RGB(argb), 0);
    EXPECT_EQ(argb->nDepth, 24);
    // The conversion pads rows to four bytes, unlike a newly created 24-bit image. Pixels are
    // packed to three bytes, so pixel 1 starts at byte 3.
    EXPECT_EQ(argb->nBPL, 12); // 9 rounded up to 12
    EXPECT_EQ(argb->pData[3], 11);
    EXPECT_EQ(argb->pData[8], 23);
    ASSERT_EQ(ConvertRGB2BGR(argb), 0);
    EXPECT_EQ(argb->pData[3], 13);
    // Swapping red and blue a second time restores RGB, which the next conversion and the expected
    // 11 depend on.
    ASSERT_EQ(ConvertRGB2BGR(argb), 0);
    ASSERT_EQ(ConvertRGB2ARGB(argb), 0);
    EXPECT_EQ(argb->nBPL, 16);
    // The alpha byte dropped earlier cannot be recovered, so it is set to 255, fully opaque.
    EXPECT_EQ(argb->pData[4], 255);
    EXPECT_EQ(argb->pData[5], 11);
    DisposeQVIMG(argb);
    // The two conversions report a null image with different codes, so callers cannot compare with
    // a single value.
    EXPECT_EQ(ConvertARGB2RGB(nullptr), -50);
    EXPECT_EQ(ConvertRGB2BGR(nullptr), -1001);
    // The expected text is split in two because a hex escape takes in all the hex digits that
    // follow, and a, b and c would count as such.
    EXPECT_EQ(ConvertCToPascalString("abc"), QByteArray("\x03"
                                                        "abc"));
    // The length has to fit in one byte, so 300 characters are cut to 255, plus the length byte in
    // front.
    EXPECT_EQ(ConvertCToPascalString(QByteArray(300, 'x').constData()).size(), 256);
}
