// The viewer's documents: the base file and its entry, the factories, the Trash, and the JPEG file
// with its checks and the merge of two pages, read back with identify and djpeg.

#include "qv/pageviewer/FileModel.h"
#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/ImageInfo.h"
#include "qv/pageviewer/JpegData.h"
#include "qv/pageviewer/JpegFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace qv::pageviewer;

namespace {

// A JPEG page of the given size and resolution, with the creator as its comment (none when empty).
QString writePage(const QString& path, QSize size, int dpi, bool grey, const QString& creator) {
    QImage image(size, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    image.fill(grey ? QColor(90, 90, 90) : QColor(200, 30, 30));
    // QImage wants dots per metre: 300 dpi is 300 / 0.0254, rounded to 11811.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 80)) return {};
    // Without a creator the encoder's bytes are written as they are, which gives the support
    // checks a page with no creator to refuse.
    if (creator.isEmpty()) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size()) return {};
        return path;
    }
    QString out = path;
    const QVariantMap options{{QVPM_KEY_OUTPUT_OPTIONS_CREATOR, creator}};
    // The path goes in by address, so the result is whatever path the call left there, or a null
    // string when saving failed.
    return QTJPEG_SaveImgFile(&jpeg, uint32_t(jpeg.size()), 1, &out, options) == 0 ? out : QString();
}

// identify's "<width> <height> <x resolution> <depth> <type>" of an image file.
QString identify(const QString& path) {
    // The unit is fixed to pixels per inch so that the resolution reads as dpi however the file
    // stores it. Without the identify tool the result is empty and the comparisons fail.
    QProcess p;
    p.start(QStringLiteral("identify"),
            {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"), QStringLiteral("-format"),
             QStringLiteral("%w %h %x %z %[channels]"), path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Position 0 puts the pages side by side and 1 puts them one above the other. The first page is
// never turned here.
QVariantMap sideBySide(int rotate2 = 0, int position = 0) {
    return {{QVPM_KEY_MERGE_MODE_SIDE, 0},
            {QVPM_KEY_MERGE_MODE_POSITION, position},
            {QVPM_KEY_ROTATE_DEGREE_IMAGE1, 0},
            {QVPM_KEY_ROTATE_DEGREE_IMAGE2, rotate2}};
}

// The primitive library is loaded once for the whole suite and unloaded after its last test, while
// each test gets a fresh temporary folder, so file names can repeat between tests.
class ViewerDocuments : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(loadPrimitiveLibrary(QStringLiteral(QV_TEST_PRIMITIVES))); }
    static void TearDownTestSuite() { unloadPrimitiveLibrary(); }
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

} // namespace

TEST_F(ViewerDocuments, BaseFileAndItsEntry) {
    EXPECT_EQ(QVPMFile::initWithUrl(QString()), nullptr);
    EXPECT_EQ(QVPMFile::initWithUrl(dir.path()), nullptr);
    EXPECT_EQ(QVPMFile::initWithUrl(path("missing.jpg")), nullptr);

    // The page has no creator, yet the base class reports it as supported; QVPMJpegFile refuses
    // such a page with -5008 in JpegSupportChecks.
    const QString page = writePage(path("page.jpg"), {40, 30}, 300, false, {});
    const QVPMFileRef file = QVPMFile::initWithUrl(page);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->fileType(), QStringLiteral("public.jpeg"));
    EXPECT_EQ(file->displayName(), QStringLiteral("page.jpg"));
    EXPECT_EQ(file->fileSize(), uint64_t(QFileInfo(page).size()));
    EXPECT_TRUE(file->isSupport());
    EXPECT_NE(file->fileNumber(), 0u);

    QFile text(path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain words\n");
    text.close();
    // A file of an unsupported kind still gives a document, only with an empty type in its entry.
    EXPECT_EQ(QVPMFile::initWithUrl(text.fileName())->fileEntry().value(QVPM_KEY_FILE_TYPE).toString(),
              QString());

    ASSERT_TRUE(QFile::remove(page));
    // The object outlives its file: after the refresh its entry is empty and the getters return
    // their placeholder texts.
    file->refresh();
    EXPECT_TRUE(file->fileEntry().isEmpty());
    EXPECT_EQ(file->fileType(), QStringLiteral("No File Type!"));
    EXPECT_EQ(file->displayName(), QStringLiteral("No Display Name!"));
    EXPECT_FALSE(file->isSupport());

    // The empty path, null image and unset dates are left out of the entry, while a size or number
    // of 0 is kept. QVariantMap sorts its keys, so the expected list follows the order of the key
    // strings, not that of the arguments.
    const QVariantMap entry = QVPMFile::createFileEntry(
        QString(), QStringLiteral("public.jpeg"), QStringLiteral("a"), QImage(), 0, {}, {}, 0, true, nullptr);
    EXPECT_EQ(entry.keys(),
              QStringList({QVPM_KEY_FILE_DISPLAY_TITLE, QVPM_KEY_FILE_FILE_SIZE, QVPM_KEY_FILE_IS_SUPPORT,
                           QVPM_KEY_FILE_NUMBER, QVPM_KEY_FILE_TYPE}));

    const QVariantMap a{{"n", 1}};
    // All three maps are needed; a null for the last one gives no object.
    EXPECT_FALSE(QVPMUndoPageInfo::undoPageInfo(1, 2, &a, &a, nullptr));
    EXPECT_EQ(QVPMUndoPageInfo::undoPageInfo(1, 2, &a, &a, &a)->secondIndex, 2u);
}

TEST_F(ViewerDocuments, DocumentsFromRecordsAndEntries) {
    const QString page =
        writePage(path("p.jpg"), {40, 30}, 300, false, QStringLiteral("Quvindra Zove #Raven"));
    // The type is set apart from the file, so the checks below can hand over the same page once as
    // a JPEG and once as another type. Only the first gives a document: the record's type decides.
    const auto record = [&](QVHFileType type, const QString& file) {
        return QVHContentInfo::make(
            QStringLiteral("C1"), QVHContentType::document, QStringLiteral("p"), {}, {}, {},
            QVHFileInfo::make(std::nullopt, 0, 0, type, {}, QUrl::fromLocalFile(file), 1), {},
            QVHSaveType::saveAs, QUrl::fromLocalFile(dir.path()), QStringLiteral("Src1"));
    };
    const QVPMFileRef jpeg = QVPMFile::qvpmFileFrom(record(QVHFileType::jpeg, page));
    ASSERT_NE(dynamic_cast<QVPMJpegFile*>(jpeg.get()), nullptr);
    EXPECT_EQ(jpeg->content()->contentId(), QStringLiteral("C1"));
    EXPECT_EQ(QVPMFile::qvpmFileFrom(record(QVHFileType::other, page)), nullptr);
    EXPECT_EQ(QVPMFile::qvpmFileFrom(nullptr), nullptr);

    // A record whose file cannot be opened falls back to the entry's own path and type.
    QVariantMap entry{
        {QVPM_KEY_FILE_CONTENT, QVariant::fromValue(record(QVHFileType::jpeg, path("gone.jpg")))},
        {QVPM_KEY_FILE_URL, page},
        {QVPM_KEY_FILE_TYPE, QStringLiteral("PUBLIC.JPEG")}};
    // The type in capitals is accepted, so the comparison ignores case. Once the type is removed,
    // the good path alone is not enough.
    EXPECT_NE(QVPMFile::qvpmFileForDazu(entry), nullptr);
    entry.remove(QVPM_KEY_FILE_TYPE);
    EXPECT_EQ(QVPMFile::qvpmFileForDazu(entry), nullptr);

    // The folder is made of the record's save folder, its source id and "Files~", and it exists
    // once the call returns.
    EXPECT_EQ(jpeg->tmpSaveDirURL(), dir.filePath(QStringLiteral("Src1/Files~")));
    EXPECT_TRUE(QFileInfo(jpeg->tmpSaveDirURL()).isDir());
}

TEST_F(ViewerDocuments, ItemsGoToTheTrash) {
    // An empty list counts as a failure, not as a success with nothing to do.
    EXPECT_FALSE(QVPMFile::movePathsToTrash({}, nullptr));
    const QString a = writePage(path("a.jpg"), {8, 8}, 72, true, {}),
                  b = writePage(path("b.jpg"), {8, 8}, 72, true, {});
    QMap<QString, QString> moved;
    // The map leads from each old path to the new one. The two files stay in the Trash of the
    // account that runs the test, since nothing here removes them.
    ASSERT_TRUE(QVPMFile::movePathsToTrash({a, b}, &moved));
    EXPECT_FALSE(QFile::exists(a));
    ASSERT_EQ(moved.size(), 2);
    EXPECT_TRUE(QFile::exists(moved.value(a)));
    EXPECT_TRUE(
        moved.value(a).startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    EXPECT_TRUE(QVPMFile::checkDstFolderPermission(dir.path()));
    EXPECT_FALSE(QVPMFile::checkDstFolderPermission(path("none")));
}

TEST_F(ViewerDocuments, JpegSupportChecks) {
    // The name is also the file name, so the "no comment" page, written to that path as is, opens
    // without a .jpg ending. Colour at 600 dpi passes and at 1200 fails, because pages deeper than
    // one bit are held to a lower limit than the 1200 dpi allowed for one bit.
    struct Case {
        const char* name;
        int dpi;
        QString creator;
        int error;
    } cases[] = {
        {"ours at 600 dpi", 600, QStringLiteral("Quvindra Zove #Raven"), 0},
        {"no comment", 300, QString(), -5008},
        {"brand in lower case", 300, QStringLiteral("quvindra"), -5008},
        {"colour at 1200 dpi", 1200, QStringLiteral("Quvindra Zove"), -5004},
    };
    for (const Case& c : cases) {
        const QString page = writePage(path(c.name), {60, 40}, c.dpi, false, c.creator);
        ASSERT_FALSE(page.isEmpty()) << c.name;
        const QVPMJpegFileRef file = QVPMJpegFile::initWithUrl(page);
        ASSERT_NE(file, nullptr) << c.name;
        // Reset for each case, so that an expected 0 cannot be left over from an earlier round,
        // nor an expected code.
        int error = 0;
        EXPECT_EQ(file->isSupportFile(&error), c.error == 0) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    // The spaces and the line break around the creator are there to show that contentCreator
    // returns it trimmed.
    const QString ours =
        writePage(path("ours.jpg"), {2480, 3508}, 300, false, QStringLiteral(" Quvindra Zove #Raven\n"));
    const QVPMJpegFileRef file = QVPMJpegFile::initWithUrl(ours);
    file->loadImage();
    EXPECT_EQ(file->contentCreator(), QStringLiteral("Quvindra Zove #Raven"));
    // 2480 pixels at 300 dpi are 2480 / 300 * 25.4 = 209.97 mm.
    EXPECT_NEAR(file->pageSize(kUnitMillimetre).width(), 209.97, 0.01);
    const QVariantMap preview = file->copyImageInfoDicForPreview();
    EXPECT_EQ(preview.value(QVPM_KEY_IMAGE_PREVIEW_DPI_WIDTH).toInt(), 200);
    // The preview goes from 300 to 200 dpi, and 3508 * 200 / 300 = 2338.67 becomes 2339.
    EXPECT_EQ(preview.value(QVPM_KEY_IMAGE_OBJECT).value<QImage>().height(), 2339);
    // The longer side becomes 84 and the other follows in proportion: 2480 * 84 / 3508 = 59.4, so
    // 59.
    EXPECT_EQ(file->newThumbnailImage(84).size(), QSize(59, 84));

    // An empty file named like a JPEG is refused before anything is read.
    QFile empty(path("empty.jpg"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    const QVPMJpegFileRef zero = QVPMJpegFile::initWithUrl(empty.fileName());
    // Creating the document succeeds; it is the support check that refuses the empty file, and it
    // does so without loading an image.
    ASSERT_NE(zero, nullptr);
    int error = 0;
    EXPECT_FALSE(zero->isSupportFile(&error));
    EXPECT_EQ(error, -5002);
    EXPECT_FALSE(zero->isImageLoaded());
}

TEST_F(ViewerDocuments, TwoJpegPagesMergeIntoOne) {
    const QString raven = QStringLiteral("Quvindra Zove #Raven");
    const QString a = writePage(path("a.jpg"), {2480, 3508}, 300, false, raven);
    const QString b = writePage(path("b.jpg"), {2480, 3508}, 300, false, raven);
    const QString g1 = writePage(path("g1.jpg"), {1240, 1754}, 150, true, raven);
    const QString g2 = writePage(path("g2.jpg"), {1240, 1754}, 150, true, QStringLiteral("Quvindra Zove"));
    // Both temporary documents live until the end of the full expression, so the raw pointer from
    // get() stays valid during the merge.
    const auto merge = [](const QString& x, const QString& y, const QVariantMap& options, const QString& to,
                          int* error) {
        return QVPMJpegFile::initWithUrl(x)->newFileUrlByMergeWith(QVPMJpegFile::initWithUrl(y).get(),
                                                                   options, to, error);
    };
    int error = 0;
    // Two pages of 2480 pixels side by side make 4960, and the height and resolution stay as they
    // were.
    const QString colour = merge(a, b, sideBySide(), path("ab.jpg"), &error);
    ASSERT_EQ(colour, path("ab.jpg")) << error;
    EXPECT_EQ(identify(colour), QStringLiteral("4960 3508 300 8 srgb"));
    QVPMJpegFileRef merged = QVPMJpegFile::initWithUrl(colour);
    merged->loadImage();
    // The merged file names the viewer as its creator and keeps the device tag that both pages
    // share.
    EXPECT_EQ(merged->contentCreator(), QStringLiteral("Quvindra Viewer for Mac #Raven"));

    // Grey with colour gives colour; two grey pages, one above the other, stay grey; a creator
    // without a device tag leaves the tag empty.
    const QString mixed = merge(g1, a, sideBySide(), path("mixed.jpg"), &error);
    EXPECT_TRUE(identify(mixed).endsWith(QStringLiteral("srgb"))) << qPrintable(identify(mixed));
    // Position 1 stacks the pages, so the heights add up: 1754 + 1754 = 3508.
    const QString grey = merge(g1, g2, sideBySide(0, 1), path("grey.jpg"), &error);
    EXPECT_EQ(identify(grey), QStringLiteral("1240 3508 150 8 gray"));
    merged = QVPMJpegFile::initWithUrl(grey);
    merged->loadImage();
    EXPECT_EQ(merged->contentCreator(), QStringLiteral("Quvindra Viewer for Mac"));

    // A landscape second page turned by -90 stands upright beside the first.
    const QString wide = writePage(path("wide.jpg"), {1754, 1240}, 150, true, raven);
    // The turn makes 1754 x 1240 into 1240 x 1754, which matches g1 and gives a page 2480 wide.
    const QString turned = merge(g1, wide, sideBySide(-90), path("turned.jpg"), &error);
    EXPECT_EQ(identify(turned), QStringLiteral("2480 1754 150 8 gray"));

    // Cleared so that the 0 expected below shows that this refusal sets no code. A caller must
    // look at the returned path, not only at the error.
    error = 0;
    EXPECT_TRUE(merge(a, b, sideBySide(0, 2), path("none.jpg"), &error).isEmpty());
    EXPECT_EQ(error, 0); // an unknown position is no error
    EXPECT_FALSE(QFile::exists(path("none.jpg")));
    // Relies on ab.jpg from the first merge of this test still being there.
    EXPECT_TRUE(merge(g1, g2, sideBySide(), path("ab.jpg"), &error).isEmpty());
    EXPECT_EQ(error, -2007); // a file of that name exists
    ASSERT_TRUE(QDir().mkdir(path("folder.jpg")));
    // A folder of the wanted name does not stop the merge; the file gets a number before its
    // ending instead.
    EXPECT_EQ(merge(g1, g2, sideBySide(), path("folder.jpg"), &error), path("folder000.jpg"));
    QVariantMap broken = sideBySide();
    // An options map without the side key is refused as a bad parameter, not filled with a
    // default.
    broken.remove(QVPM_KEY_MERGE_MODE_SIDE);
    EXPECT_TRUE(merge(g1, g2, broken, path("x.jpg"), &error).isEmpty());
    EXPECT_EQ(error, -1001);
}

TEST_F(ViewerDocuments, AMergeOfHandedOverPagesBecomesANewContent) {
    const QString raven = QStringLiteral("Quvindra Zove #Raven");
    // 620 x 877 pixels at 75 dpi is about 210 x 297 mm, an A4 page, with few pixels to keep the
    // test quick.
    const QString a = writePage(path("a.jpg"), {620, 877}, 75, false, raven);
    const QString b = writePage(path("b.jpg"), {620, 877}, 75, false, raven);
    // The test creates neither this folder nor "out" below, so the merge has to work without being
    // given them.
    const QString work = path("work");
    const auto record = [&](const QString& file) {
        return QVHContentInfo::make(
            QStringLiteral("C1"), QVHContentType::document, QStringLiteral("a"), {}, {}, {},
            QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpeg, {}, QUrl::fromLocalFile(file), 1), {},
            QVHSaveType::saveAs, QUrl::fromLocalFile(work), QStringLiteral("Src1"));
    };
    const QVPMFileRef first = QVPMFile::qvpmFileFrom(record(a)), second = QVPMFile::qvpmFileFrom(record(b));
    ASSERT_TRUE(first && second);
    int error = 0;
    // The result is the path of a saved content record, not of the merged page. The record is read
    // back first and its file URL leads to the page.
    const QString contentFile =
        dynamic_cast<QVPMJpegFile*>(first.get())
            ->contentFileUrlByMergeWith(second.get(), sideBySide(), path("out/merged.jpg"), &error);
    ASSERT_FALSE(contentFile.isEmpty()) << error;
    const QVHContentInfoRef made = QVHContentInfo::initWithContentsOf(QUrl::fromLocalFile(contentFile));
    ASSERT_TRUE(made && made->fileInfo());
    EXPECT_EQ(made->fileInfo()->fileType(), QVHFileType::jpeg);
    // The title is the base name of the requested target, not the "p" or "a" style title of the
    // source records.
    EXPECT_EQ(made->title(), QStringLiteral("merged"));
    EXPECT_EQ(identify(made->fileInfo()->fileURL().toLocalFile()), QStringLiteral("1240 877 75 8 srgb"));
    // A missing second document gives an empty path and -1002, a different code from the -1001 for
    // broken options.
    EXPECT_EQ(dynamic_cast<QVPMJpegFile*>(first.get())
                  ->contentFileUrlByMergeWith(nullptr, sideBySide(), path("x.jpg"), &error),
              QString());
    EXPECT_EQ(error, -1002);
}
