// The worker's result files: model comments, the Exif block, JPEG and one-page PDF files.

#include "ImageOutput.h"

#include "../../shared/tests/JpegFixture.h"
#include "../../shared/tests/ScanSettingsFixture.h"
#include "qvh/ImgServerEvents.h"
#include "qvh/PageObjects.h"

#include "qv/pagegen/PageGen.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qvh;

namespace {

// Round-trips the fixture dictionary through a plist file in a temp directory, so each test gets
// settings loaded by the worker's own reader. A failed load is recorded by EXPECT_TRUE but does
// not stop the caller, which goes on with the returned object.
std::shared_ptr<ScanSettingPlist> settings(int deviceType, int fileFormat) {
    const QString path = QString::fromStdString(qv::testing::makeTempDir()) + "/QvhImgScanSettings.plist";
    qv::plist::writePlist(path, fixtures::scanSettingsDict(deviceType, fileFormat), qv::plist::Format::Xml);
    auto s = ScanSettingPlist::initWithContentOfFile(path, SettingsReader::Worker);
    EXPECT_TRUE(s->bInitOK);
    return s;
}

unsigned modeOf(const QString& path) {
    // The struct starts zeroed because the stat result is not checked: for a missing file the mode
    // comes out as 0, which fails a comparison with 0600.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Drops the file type and set-id bits, so a regular file's 0100600 becomes 0600.
    return st.st_mode & 0777;
}

} // namespace

TEST(ImageOutput, ModelComments) {
    struct Case {
        int device;
        int connect;
        int ae;
        bool escan;
        const char* serial;
        const char* comment;
    };
    // Device 32 has two names here, told apart by serial: D2A9 gives Auklet and D29 gives Robin.
    // Connect mode 1 does not by itself add the (W), as the rows for devices 18 and 40 show.
    const Case cases[] = {
        {19, 1, 1, true, "A01", "Quvindra Zove Quality for v-Ozav #CondorEZR (W)"},
        {18, 1, 0, false, "A01", "Quvindra Zove #Kestrel"},
        {16, 0, 0, false, "A01", "Quvindra Zove #Raven"},
        {32, 0, 0, false, "D2A9", "Quvindra Zove #Auklet"},
        {32, 1, 0, false, "D29", "Quvindra Zove #Robin (W)"},
        {40, 1, 0, false, "A01", "Quvindra Zove #Osprey"},
    };
    for (const Case& c : cases) {
        auto s = settings(c.device, 2);
        // The fixture takes only device type and file format, so the other inputs of the comment
        // are set on the loaded object.
        s->uiconnectMode = uint8_t(c.connect);
        s->u8AEDevice = uint8_t(c.ae);
        s->deviceSerial = c.serial;
        s->imageStructDocument->bEscan = c.escan;
        EXPECT_EQ(GetCommentWithHardWareTypeWithdocType(*s, 1), QByteArray(c.comment)) << c.device;
    }
    // A two-character serial gives false, and ZZZ shows that true does not depend on a D2 prefix.
    EXPECT_FALSE(bIsAUKLETDevice("D29"));
    EXPECT_FALSE(bIsAUKLETDevice("D2"));
    EXPECT_TRUE(bIsAUKLETDevice("ZZZ"));
}

TEST(ImageOutput, ExifReplacesExactlyTheApp1Segment) {
    const QByteArray jpeg = fixtures::makeJpeg(16, 16);
    ASSERT_EQ(uint8_t(jpeg[3]), 0xE0);
    const QByteArray once = insertJPGMMExif(jpeg, "2021:03:04 10:11:12", "2024:01:02 03:04:05");
    // The Exif block adds 146 bytes, its marker and length field included.
    ASSERT_EQ(once.size(), jpeg.size() + 146);
    // Start marker and APP0 marker take 4 bytes and the APP0 segment 16, so APP1 begins at offset
    // 20. Its own marker and length take 4 more, which puts the Exif tag at 24.
    EXPECT_EQ(once.mid(4 + 16 + 4, 4), "Exif");
    EXPECT_TRUE(once.contains("2021:03:04 10:11:12"));
    // A second insertion replaces the first block and keeps every table and the frame.
    const QByteArray twice = insertJPGMMExif(once, "2020:01:01 00:00:00", "2020:01:01 00:00:00");
    EXPECT_EQ(twice.size(), once.size());
    EXPECT_FALSE(twice.contains("2021:03:04"));
    EXPECT_TRUE(twice.contains("\xFF\xDB") && twice.contains("\xFF\xC0"));
    // Offset 20 of the source is the first byte after APP0, so everything from there on must
    // survive both insertions byte for byte.
    EXPECT_TRUE(twice.endsWith(jpeg.mid(20)));

    // Turns the leading APP0 marker into APP2. Without APP0 in first place the insertion gives an
    // empty array, not a partly edited file.
    QByteArray noApp0 = jpeg;
    noApp0[3] = char(0xE2);
    EXPECT_TRUE(insertJPGMMExif(noApp0, "a", "b").isEmpty());
    // Spoils the first letter of the Exif tag. An APP1 segment of another kind is not overwritten;
    // the whole call returns empty.
    QByteArray otherApp1 = once;
    otherApp1[4 + 16 + 4] = 'X';
    EXPECT_TRUE(insertJPGMMExif(otherApp1, "a", "b").isEmpty());
}

TEST(ImageOutput, JpegAndPdfResultFilesAre0600AndWhole) {
    const QByteArray jpeg = fixtures::makeJpeg(200, 300);
    // Format 2 is a JPEG file and format 1 a one-page PDF.
    for (int format : {2, 1}) {
        auto s = settings(16, format);
        const QString folder = QString::fromStdString(qv::testing::makeTempDir());
        QvhPageInfo info;
        info.nDocType = 1;
        QString path;
        ASSERT_EQ(saveImage({s.get(), "0", folder}, jpeg, 200, 300, 100, 100, format, info, &path), 0);
        EXPECT_TRUE(path.startsWith(folder + "/ResultFiles/"));
        EXPECT_EQ(modeOf(path), 0600u);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        if (format == 2) {
            EXPECT_TRUE(path.endsWith(".jpg"));
            EXPECT_TRUE(data.contains("Quvindra Zove #Raven"));
        } else {
            EXPECT_TRUE(path.endsWith(".pdf"));
            QProcess qpdf;
            qpdf.start("qpdf", {"--check", path});
            // This also fails when qpdf cannot be started, so the tool has to be on the PATH.
            ASSERT_TRUE(qpdf.waitForFinished(30000));
            EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString();
        }
    }
}

TEST(ImageOutput, DatedPhotosGetExifExceptFromTheHomeApplication) {
    const QByteArray jpeg = fixtures::makeJpeg(32, 32);
    for (const char* kind : {"0", "1"}) {
        auto s = settings(16, 2);
        const QString folder = QString::fromStdString(qv::testing::makeTempDir());
        QvhPageInfo info;
        info.nDocType = 4;
        // Month and day are single digits on purpose: the date must come out zero-padded as
        // 2021:03:04.
        info.dateYearRes = 2021, info.dateMonthRes = 3, info.dateDayRes = 4;
        QString path;
        ASSERT_EQ(saveImage({s.get(), kind, folder}, jpeg, 32, 32, 100, 100, 2, info, &path), 0);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().contains("2021:03:04"), QByteArray(kind) == "0") << kind;
    }
}

// A black-and-white page goes into its PDF as a 1-bit image in fax Group 4: an A4 text page at 400 dpi
// stays far below what a grey JPEG of it takes, and pdfimages sees one bit a component.
TEST(ImageOutput, ABlackAndWhitePageIsA1BitImageOfItsPdf) {
    qv::pagegen::PageLayout layout;
    // A4 is 210 by 297 mm, which at 400 dpi is about 3307 by 4677 pixels.
    layout.dpi = 400;
    layout.widthPx = 3307;
    layout.heightPx = 4677;
    const auto page = qv::pagegen::render(layout);
    ASSERT_TRUE(page);
    // The framework's 1-bit rows: a set bit for white, the leftmost pixel in the high bit.
    MonoRows mono;
    // Rounds up to whole bytes: 3307 pixels need 414 bytes, with 5 spare bits at the end of each
    // row.
    mono.bytesPerRow = (page->width + 7) / 8;
    // Zeroed bits mean black, so the loop only has to set the white pixels and the spare bits stay
    // 0.
    mono.bits = QByteArray(qsizetype(mono.bytesPerRow) * page->height, '\0');
    // Grey 128 and above counts as white. Pixel x = 10 lands in byte 1 of its row with mask 0x80
    // >> 2 = 0x20.
    for (int y = 0; y < page->height; ++y)
        for (int x = 0; x < page->width; ++x)
            if (page->grey[size_t(y) * page->width + x] >= 128)
                mono.bits[qsizetype(y) * mono.bytesPerRow + x / 8] |= char(0x80 >> (x % 8));
    auto s = settings(16, 1);
    const QString folder = QString::fromStdString(qv::testing::makeTempDir());
    QvhPageInfo info;
    info.nDocType = 1;
    QString path;
    // The JPEG data is empty, so the page can come only from the 1-bit rows.
    ASSERT_EQ(saveImage({s.get(), "0", folder}, QByteArray(), page->width, page->height, 400, 400, 1, info,
                        &path, mono),
              0);
    // The raw rows take 414 * 4677 = 1,936,278 bytes, so the limit of 153,600 asks for better than
    // twelvefold compression.
    EXPECT_LE(QFileInfo(path).size(), 150 * 1024);
    QProcess list;
    list.start("pdfimages", {"-list", path});
    ASSERT_TRUE(list.waitForFinished(30000));
    const QStringList rows = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Two heading lines and one image line: a second image in the PDF would make four.
    ASSERT_EQ(rows.size(), 3) << rows.join('\n').toStdString();
    // Collapsing the column padding makes the indexes below stable: 3 is the width, 5 the colour
    // space, 7 the bits a component and 8 the encoding.
    const QStringList image = rows[2].simplified().split(' ');
    ASSERT_GE(image.size(), 9);
    EXPECT_EQ(image[3], "3307");
    EXPECT_EQ(image[5], "gray");
    EXPECT_EQ(image[7], "1"); // bits a component
    EXPECT_EQ(image[8], "ccitt");
    QProcess qpdf;
    qpdf.start("qpdf", {"--check", path});
    ASSERT_TRUE(qpdf.waitForFinished(30000));
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString();

    // A JPEG file has no 1-bit form: without JPEG data it is refused, never written empty.
    EXPECT_EQ(saveImage({s.get(), "0", folder}, QByteArray(), page->width, page->height, 400, 400, 2, info,
                        &path, mono),
              kErrMissingInput);
}
