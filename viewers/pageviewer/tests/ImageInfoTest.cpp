// Image information, page sizes, transforms and the viewer's common services.

#include "qv/pageviewer/ImageInfo.h"
#include "qv/pageviewer/ViewerServices.h"

#include <qv/Paths.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace qv::pageviewer;

namespace {

// Builds the metadata map the size functions read. Sizes are doubles because callers pass computed
// values: a 420 mm width at 600 dots per inch is 420 / 25.4 * 600, about 9921.26 pixels. There is
// no colour model key in it.
QVariantMap info(double pw, double ph, double dw, double dh, int depth = 8) {
    return {{QVPM_KEY_IMAGE_PIXEL_WIDTH, pw},
            {QVPM_KEY_IMAGE_PIXEL_HEIGHT, ph},
            {QVPM_KEY_IMAGE_DPI_WIDTH, dw},
            {QVPM_KEY_IMAGE_DPI_HEIGHT, dh},
            {QVPM_KEY_IMAGE_DEPTH, depth}};
}

} // namespace

TEST(ViewerImageInfo, SourcePropertiesBecomeTheSixKeys) {
    // The two empty braces are the horizontal and vertical resolution, both absent, so each side
    // falls back to 72 on its own key.
    ImageSourceProperties plain{3000, 2000, 8, QStringLiteral("RGB"), {}, {}};
    QVariantMap m = copyImageInfoFromImageSource(plain);
    EXPECT_EQ(m.value(QVPM_KEY_IMAGE_DPI_WIDTH).toDouble(), 72.0); // no resolution tags
    EXPECT_EQ(m.value(QVPM_KEY_IMAGE_DPI_HEIGHT).toDouble(), 72.0);
    EXPECT_EQ(m.value(QVPM_KEY_IMAGE_PIXEL_WIDTH).toInt(), 3000);

    // Orientation 6 means the picture is shown after a quarter turn, so both the size and the
    // resolution swap axes: 3000 x 2000 at 300 x 150 is reported as 2000 x 3000 with 150 across.
    ImageSourceProperties turned{3000, 2000, 8, QStringLiteral("RGB"), 300.0, 150.0, 6};
    m = copyImageInfoFromImageSource(turned);
    EXPECT_EQ(m.value(QVPM_KEY_IMAGE_PIXEL_WIDTH).toInt(), 2000);
    EXPECT_EQ(m.value(QVPM_KEY_IMAGE_PIXEL_HEIGHT).toInt(), 3000);
    EXPECT_EQ(m.value(QVPM_KEY_IMAGE_DPI_WIDTH).toDouble(), 150.0);

    // A missing depth gives an empty map, not one with five keys, so callers can test the result
    // with isEmpty().
    ImageSourceProperties noDepth{3000, 2000, {}, QStringLiteral("RGB"), {}, {}};
    EXPECT_TRUE(copyImageInfoFromImageSource(noDepth).isEmpty());
    // The colour model is present but holds the number 3 instead of a string, and that counts as
    // missing too.
    ImageSourceProperties noModel{3000, 2000, 8, 3, {}, {}};
    EXPECT_TRUE(copyImageInfoFromImageSource(noModel).isEmpty());
}

TEST(ViewerImageInfo, JpegFilesReportSizeModelAndResolution) {
    QTemporaryDir dir;
    struct Case {
        QImage::Format format;
        int dpi;
        const char* model;
    } cases[] = {{QImage::Format_Grayscale8, 300, "Gray"}, {QImage::Format_RGB32, 200, "RGB"}};
    for (const Case& c : cases) {
        QImage image(120, 80, c.format);
        image.fill(Qt::white);
        // Qt stores dots per metre as whole numbers. 300 / 0.0254 is 11811.02, saved as 11811,
        // which reads back as slightly less than 300; hence the tolerance of 0.5 below.
        image.setDotsPerMeterX(int(std::lround(c.dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(c.dpi / 0.0254)));
        // The resolution is part of the name, so the two cases write 300.jpg and 200.jpg and
        // neither overwrites the other.
        const QString path = dir.filePath(QStringLiteral("%1.jpg").arg(c.dpi));
        ASSERT_TRUE(image.save(path, "JPEG"));
        const QVariantMap m = copyImageInfoFromImageSource(path);
        EXPECT_EQ(m.value(QVPM_KEY_IMAGE_PIXEL_WIDTH).toInt(), 120) << c.model;
        EXPECT_EQ(m.value(QVPM_KEY_IMAGE_PIXEL_HEIGHT).toInt(), 80) << c.model;
        EXPECT_NEAR(m.value(QVPM_KEY_IMAGE_DPI_WIDTH).toDouble(), c.dpi, 0.5) << c.model;
        EXPECT_EQ(m.value(QVPM_KEY_IMAGE_COLOR_MODEL).toString(), QLatin1String(c.model));
        // Depth counts bits per component, so the RGB picture reports 8 just like the grey one.
        EXPECT_EQ(m.value(QVPM_KEY_IMAGE_DEPTH).toInt(), 8);
    }
    // The name ends in .jpg but the content is text: an unreadable image has to give an empty map.
    QFile text(dir.filePath(QStringLiteral("not.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    EXPECT_TRUE(copyImageInfoFromImageSource(text.fileName()).isEmpty());
}

TEST(ViewerImageInfo, PageSizesAndDescriptions) {
    QSizeF size;
    // Size is pixels / resolution * 25.4: 2480 / 300 * 25.4 = 209.97 and 3508 / 300 * 25.4 =
    // 297.01.
    getPageSize(info(2480, 3508, 300, 300), kUnitMillimetre, &size);
    EXPECT_NEAR(size.width(), 209.97, 0.01);
    EXPECT_NEAR(size.height(), 297.01, 0.01);
    // With unit 0 the result stays in inches: 3508 / 300 = 11.693.
    getPageSize(info(2480, 3508, 300, 300), 0, &size);
    EXPECT_NEAR(size.height(), 11.693, 0.001);
    // A recognisable starting value shows that an incomplete map leaves the output alone instead
    // of zeroing it.
    QSizeF untouched(1, 2);
    getPageSize({{QVPM_KEY_IMAGE_PIXEL_WIDTH, 10}}, kUnitMillimetre, &untouched);
    EXPECT_EQ(untouched, QSizeF(1, 2));

    ImageDescriptionEx d{};
    // The function takes a handle, that is a pointer to a pointer, so a local pointer to the
    // structure is needed to form one.
    ImageDescriptionEx* p = &d;
    QVariantMap m = info(2480, 3508, 300, 301, 32);
    // insert() replaces the 301 set by info(). Although the text could be parsed as a number, only
    // a numeric value is taken, and vRes stays 0.
    m.insert(QVPM_KEY_IMAGE_DPI_HEIGHT, QStringLiteral("301")); // not a number
    addImageInfoIntoImgDesHandle(m, &p);
    EXPECT_EQ(d.width, 2480);
    EXPECT_EQ(d.hRes, 300);
    EXPECT_EQ(d.vRes, 0);
    EXPECT_EQ(d.depth, 32);
}

// A turn about the origin alone would move the 4 x 2 image to negative coordinates; at 90 degrees
// one axis would run from -2 to 0. The transform must therefore also shift it back, so that the
// mapped bounds start at 0, 0. For 45 degrees the bounds stay 4 x 2, where a real turn would need
// about 4.24 each way.
TEST(ViewerImageInfo, QuarterTurnsMapTheImageOntoTheTurnedPage) {
    struct Case {
        double degrees;
        QRectF bounds;
    } cases[] = {{90, {0, 0, 2, 4}},  {-270, {0, 0, 2, 4}}, {180, {0, 0, 4, 2}},
                 {-90, {0, 0, 2, 4}}, {270, {0, 0, 2, 4}},  {45, {0, 0, 4, 2}}};
    for (const Case& c : cases) {
        QTransform t;
        getTransform(c.degrees, &t, 4, 2);
        // mapRect() returns the bounding rectangle, which is why 90 and -90 share one expected
        // value.
        const QRectF mapped = t.mapRect(QRectF(0, 0, 4, 2));
        EXPECT_NEAR(mapped.x(), c.bounds.x(), 1e-9) << c.degrees;
        EXPECT_NEAR(mapped.y(), c.bounds.y(), 1e-9) << c.degrees;
        EXPECT_NEAR(mapped.width(), c.bounds.width(), 1e-9) << c.degrees;
        EXPECT_NEAR(mapped.height(), c.bounds.height(), 1e-9) << c.degrees;
    }
}

TEST(ViewerImageInfo, LargeMergedPagesHalveTheirResolution) {
    // Two A4 portrait pages side by side: 420 x 297 mm.
    const auto merged = [](double dpi) { return info(420 / 25.4 * dpi, 297 / 25.4 * dpi, dpi, dpi); };
    // The page map gives the physical size, while dpi is the value to be lowered. Normally 600
    // becomes 300 and 300 stays; with excellent set, 600 stays and 1200 becomes 600. The axes are
    // scaled separately, so {100, 600} ends as {72, 300}. The last page is only about 105 x 148 mm
    // and keeps its 600.
    struct Case {
        QVariantMap page;
        QSizeF dpi;
        bool excellent;
        QSizeF expected;
    } cases[] = {
        {merged(600), {600, 600}, false, {300, 300}},
        {merged(300), {300, 300}, false, {300, 300}},
        {merged(600), {600, 600}, true, {600, 600}},
        {merged(1200), {1200, 1200}, true, {600, 600}},
        {merged(600), {100, 600}, false, {72, 300}},                 // never below 72, not 50
        {info(2480, 3508, 600, 600), {600, 600}, false, {600, 600}}, // one A4 page stays
    };
    for (const Case& c : cases) {
        // The function changes the value through the pointer, so it works on a copy and the
        // failure message can still show the input.
        QSizeF dpi = c.dpi;
        downgradeDpiIfA4OrLetterOrExcellent(c.page, &dpi, c.excellent);
        EXPECT_EQ(dpi, c.expected) << c.dpi.width() << " " << c.excellent;
    }
}

TEST(ViewerImageInfo, EqualSizesAndOneBitThreshold) {
    QSizeF a(100, 200), b(150, 120);
    // Without the last flag each size keeps its orientation: the short sides 100 and 120 give 120,
    // the long sides 200 and 150 give 200.
    makeSizeToSame(&a, &b, false);
    EXPECT_EQ(a, QSizeF(120, 200));
    EXPECT_EQ(b, QSizeF(200, 120));
    // Both sizes were overwritten above and must be reset. With the flag set, both become a square
    // of the longest side, 200.
    a = {100, 200};
    b = {150, 120};
    makeSizeToSame(&a, &b, true);
    EXPECT_EQ(a, QSizeF(200, 200));
    EXPECT_EQ(b, QSizeF(200, 200));

    // Two rows of 16 bytes with only 10 pixels in use, so a converter that ignored the row length
    // would read the second row from the wrong place.
    uint8_t grey[2 * 16] = {};
    for (int x = 0; x < 10; ++x)
        grey[x] = uint8_t(x % 2 ? 127 : 126);
    grey[16 + 9] = 255;
    QVIMG source{grey, 8, 10, 2, 16, 32};
    QVIMG bits{};
    ASSERT_EQ(ConvertImageFrom8BitTo1Bit(&source, &bits), 0);
    // Ten pixels need two bytes, and the output rows are not padded further. The second row
    // therefore starts at byte 2, and its pixel 9 is bit 0x40 of byte 3.
    EXPECT_EQ(bits.nBPL, 2);
    EXPECT_EQ(bits.nSize, 4);
    EXPECT_EQ(bits.pData[0], 0x55); // 126 gives 0, 127 gives 1
    EXPECT_EQ(bits.pData[1], 0x40);
    EXPECT_EQ(bits.pData[3], 0x40);
    // The converter allocates the output pixels and the caller must release them with free().
    std::free(bits.pData);
    EXPECT_EQ(ConvertImageFrom8BitTo1Bit(nullptr, &bits), -1001);
}

TEST(ViewerImageInfo, TemporaryFoldersArePrivateAndUnique) {
    // With false the function only names a folder and creates nothing on disk.
    const QString planned = uniqueTmpSaveDir(false);
    EXPECT_FALSE(QFileInfo::exists(planned));
    const QString a = uniqueTmpSaveDir(true), b = uniqueTmpSaveDir(true);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QString::fromStdString(qv::paths::workDir()) + u'/'));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &st), 0);
    // The mask drops the file type bits from st_mode; the rest must give access to the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // These folders lie under the shared work directory, not in a QTemporaryDir, so nothing else
    // removes them when the test ends.
    QDir(a).removeRecursively();
    QDir(b).removeRecursively();
}

TEST(ViewerServices, LogThresholdAndErrorTexts) {
    QStringList lines;
    // The sink captures a local list by reference, so it has to be removed before the test
    // returns.
    setLogSink([&](const QString& line) { lines << line; });
    setLogLevel(kLogNothing);
    for (uint64_t level : {uint64_t(kLogInfo), uint64_t(kLogWarning), uint64_t(kLogError)})
        qvpmLog(level, QStringLiteral("m"));
    EXPECT_TRUE(lines.isEmpty());
    setLogLevel(kLogInfo);
    // Level 4 is none of the three known levels and produces no line, even at the most talkative
    // threshold.
    for (uint64_t level : {uint64_t(kLogInfo), uint64_t(kLogWarning), uint64_t(kLogError), uint64_t(4)})
        qvpmLog(level, QStringLiteral("m"));
    // An empty message is dropped whatever its level, so five calls leave three lines.
    qvpmLog(kLogError, QString());
    EXPECT_EQ(lines, QStringList({"[INF] m", "[WRN] m", "[ERR] m"}));
    setLogLevel(kLogNothing);
    setLogSink({});

    EXPECT_EQ(errorMessageText(121), QStringLiteral("Undefined Err: 121"));
    // The number is padded with spaces to three places, which 121 already fills.
    EXPECT_EQ(errorMessageText(0), QStringLiteral("Undefined Err:   0"));
    EXPECT_EQ(infoDefaultButton(7), kButtonOK);
    EXPECT_EQ(infoDefaultButton(4), kButtonReplace);
    EXPECT_EQ(infoAlternateButton(9), kButtonCancel);
    EXPECT_EQ(infoAlternateButton(0), kButtonOK);
    EXPECT_EQ(localizedStringByButtonCode(kButtonReplace), QStringLiteral("Replace"));
    EXPECT_TRUE(localizedStringByButtonCode(5).isEmpty());
}

// The steps share stored preferences and depend on their order: the first lookup can give the
// Pictures folder only while no other folder has been saved.
TEST(ViewerServices, FolderPreferenceFallsBackToPictures) {
    const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
    EXPECT_EQ(copyConfigForKey(QStringLiteral("folder's PATH")), pictures);
    EXPECT_EQ(copyConfigForKey(QLatin1String(kDefaultPathKey)), pictures); // stored on the way
    ASSERT_TRUE(savePlistWithValue(QStringLiteral("/srv/scans"), QLatin1String(kDefaultPathKey)));
    // No folder has been saved under this key yet, so the lookup falls through to the default path
    // just written. Once the key has a value of its own, that value wins.
    EXPECT_EQ(copyConfigForKey(QLatin1String(kFolderPathKey)), QStringLiteral("/srv/scans"));
    ASSERT_TRUE(savePlistWithValue(QStringLiteral("/srv/last"), QLatin1String(kFolderPathKey)));
    EXPECT_EQ(copyConfigForKey(QLatin1String(kFolderPathKey)), QStringLiteral("/srv/last"));
    // An invalid value is refused, so a stored folder cannot be cleared this way.
    EXPECT_FALSE(savePlistWithValue(QVariant(), QLatin1String(kFolderPathKey)));
}

TEST(ViewerServices, ListedFilesThatChangedOnDisk) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.jpg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("one");
    f.close();
    uint64_t number = 0;
    QDateTime modified;
    ASSERT_TRUE(fileIdentity(path, &number, &modified));
    EXPECT_EQ(getFileChangedStatus(path, modified, QVariant::fromValue(number)), 0);
    // Shifting the remembered time by one second stands in for an edit, without waiting for the
    // clock or touching the file.
    EXPECT_EQ(getFileChangedStatus(path, modified.addSecs(1), QVariant::fromValue(number)), 1);
    EXPECT_EQ(getFileChangedStatus(QString(), modified, QVariant::fromValue(number)), -1001);

    // Replaced by a copy with the same modification time: a new file number.
    const QString copy = dir.filePath(QStringLiteral("copy.jpg"));
    // The copy is made while the first file still exists, so the two cannot have the same file
    // number.
    ASSERT_TRUE(QFile::copy(path, copy));
    // The access time is left alone; the second entry is filled from the first file's own
    // timestamp, to the nanosecond, so only the number can reveal the swap.
    struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    times[1] = st.st_mtim;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0), 0);
    // QFile::rename() does not overwrite an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(copy, path));
    EXPECT_EQ(getFileChangedStatus(path, modified, QVariant::fromValue(number)), 1);

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path)); // became a folder
    EXPECT_EQ(getFileChangedStatus(path, modified, QVariant::fromValue(number)), 2);
}

TEST(ViewerServices, FreeSpaceAtTheBoundary) {
    // The replaced query makes free space a known number: exactly 10000 bytes are enough for
    // 10000, one more is not.
    setVolumeQuery([](const QString&, uint64_t* free) {
        *free = 10000;
        return true;
    });
    EXPECT_TRUE(checkDiskSize(QStringLiteral("/any"), 10000));
    EXPECT_FALSE(checkDiskSize(QStringLiteral("/any"), 10001));
    // An empty path fails even though the query would report enough space.
    EXPECT_FALSE(checkDiskSize(QString(), 1));
    setVolumeQuery([](const QString&, uint64_t* free) {
        *free = 0;
        return true;
    });
    // A plain comparison of 0 with 0 would pass here, so zero free space is a case of its own.
    EXPECT_FALSE(checkDiskSize(QStringLiteral("/any"), 0)); // a full volume is never enough
    // An empty function removes the replacement, and the next check runs against the disk itself.
    setVolumeQuery({});
    EXPECT_TRUE(checkDiskSize(QDir::homePath(), 1));
}
