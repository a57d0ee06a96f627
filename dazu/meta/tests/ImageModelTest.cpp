// The preview's image model and page reader: which model a selection makes, the path of each page,
// when a refreshed content counts as changed, the page images of the suite's own PDFs, of other and
// locked PDFs and of JPEGs, the thumbnail size; and the preview pane showing the selected page.
#include "dazu/meta/QVHImageInfoModel.h"
#include "dazu/meta/QVHMetaInfoVC.h"

#include "PageFiles.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <poppler-document.h>

#include <gtest/gtest.h>

using namespace qv::dazu;
using namespace qv::dazu::pagefiles;

namespace {

QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumeta_image_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

bool encrypt(const QString& in, const QString& out) {
    return QProcess::execute("qpdf", {"--encrypt", "user", "owner", "256", "--", in, out}) == 0;
}

// A PDF of one page `media` (in points) whose content draws `jpeg` (w × h) through the matrix `cm`.
QByteArray pdfDrawingJpeg(const QByteArray& jpeg, QSize size, const QByteArray& media, const QByteArray& cm) {
    const QByteArray content = "q " + cm + " cm /Im0 Do Q";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox " + media +
            " /Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(size.width()) + " /Height " +
            QByteArray::number(size.height()) +
            " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode" + " /Length " +
            QByteArray::number(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

std::shared_ptr<QVHImageInfoModel> modelOf(const QVariantMap& content) {
    return QVHImageInfoModel::initWith({content});
}

class ImageModel : public ::testing::Test {
protected:
    void SetUp() override { app(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ImageModel, FieldsAndPagePaths) {
    EXPECT_FALSE(QVHImageInfoModel::initWith({}));
    EXPECT_FALSE(
        QVHImageInfoModel::initWith({QVariantMap{{"contentId", "a"}}, QVariantMap{{"contentId", "b"}}}));

    struct Case {
        const char* name;
        QVariant language;
        std::optional<qint64> expected;
    };
    for (const Case& c : QList<Case>{{"decimal", "12", 12},
                                     {"not decimal", "1a", std::nullopt},
                                     {"empty", "", std::nullopt},
                                     {"an integer, not a string", 12, std::nullopt}}) {
        const auto m = modelOf({{"contentId", "c1"}, {"ocrLanguage", c.language}});
        ASSERT_TRUE(m);
        EXPECT_EQ(m->fileOCRLanguage, c.expected) << c.name;
    }
    // Wrong-typed values count as absent.
    const auto typed = modelOf({{"fileType", "1"}, {"fileSize", "12"}, {"isInTrash", 1}});
    EXPECT_FALSE(typed->fileType);
    EXPECT_EQ(typed->fileSize, 0);
    EXPECT_FALSE(typed->fileIsInTrash);

    // A collection's page paths in page order; past the end, the empty path.
    const QVariantList pages{QVariantMap{{"fullPath", "/lib/c2/p1.jpg"}, {"fileSize", qint64(10)}},
                             QVariantMap{{"fullPath", "/lib/c2/p2.jpg"}, {"fileSize", qint64(20)}}};
    const auto collection = modelOf({{"contentId", "c2"}, {"fileType", 3}, {"documents", pages}});
    EXPECT_EQ(collection->pathGetter(1), "/lib/c2/p2.jpg");
    EXPECT_EQ(collection->pathGetter(0), "/lib/c2/p1.jpg");
    EXPECT_EQ(collection->pathGetter(5), "");
    EXPECT_EQ(collection->pathGetter(-1), "");
    EXPECT_EQ(collection->sizeWithJpegCollection(1), 20);
    EXPECT_EQ(collection->sizeWithJpegCollection(2), 0);
    EXPECT_EQ(collection->modifiedDateWithJpegCollection(0), metavalues::distantFuture());

    // Neither a full path nor a bookmark: no path, and not the suite's JPEG.
    const auto pathless = modelOf({{"contentId", "c3"}, {"fileType", 2}});
    EXPECT_EQ(pathless->pathGetter(0), "");
    EXPECT_FALSE(pathless->checkIsQuvindraFile(false));
    // A content that is not a collection has one path for every page.
    const auto single = modelOf({{"contentId", "c4"}, {"fileType", 1}, {"fullPath", "/lib/c4/a.pdf"}});
    EXPECT_EQ(single->pathGetter(3), "/lib/c4/a.pdf");
}

TEST_F(ImageModel, ChangedWhenContentStateOrFileDiffers) {
    const QString path = dir.filePath("a.jpg");
    ASSERT_TRUE(writeFile(path, jpegOf(40, 30)));
    const QFileInfo info(path);
    const QVariantMap base{{"contentId", "c1"},
                           {"fileType", 2},
                           {"fullPath", path},
                           {"fileSize", info.size()},
                           {"fileModifiedDate", info.lastModified()}};
    auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap m = base;
        m.insert(key, value);
        return m;
    };
    struct Case {
        const char* name;
        QVariantMap now;
        bool changed;
    };
    const QList<Case> cases{
        {"the same content and file", base, false},
        {"another content", with("contentId", "c2"), true},
        {"another file", with("fullPath", dir.filePath("b.jpg")), true},
        {"another process state", with("processStatus", 0x40), true},
        {"another type state", with("reserveInteger0", 1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVHImageInfoModel::isChanged(*modelOf(base), *modelOf(c.now)), c.changed) << c.name;

    // One byte more on disk is a change; so is a file that is gone.
    QFile grow(path);
    ASSERT_TRUE(grow.open(QIODevice::Append));
    grow.write("x", 1);
    grow.close();
    EXPECT_TRUE(QVHImageInfoModel::isChanged(*modelOf(base), *modelOf(base)));
    EXPECT_TRUE(QVHImageInfoModel::isFileModified(dir.filePath("gone.jpg"), 1, QDateTime::currentDateTime()));
}

TEST_F(ImageModel, CollectionComparesThePageShown) {
    const QString p1 = dir.filePath("p1.jpg"), p2 = dir.filePath("p2.jpg");
    ASSERT_TRUE(writeFile(p1, jpegOf(40, 30)));
    ASSERT_TRUE(writeFile(p2, jpegOf(60, 30)));
    auto entry = [](const QString& p) {
        const QFileInfo i(p);
        return QVariantMap{{"fullPath", p}, {"fileSize", i.size()}, {"fileModifiedDate", i.lastModified()}};
    };
    const QVariantMap content{
        {"contentId", "c1"}, {"fileType", 3}, {"documents", QVariantList{entry(p1), entry(p2)}}};
    const auto old = modelOf(content);
    old->curPage = 1;
    EXPECT_FALSE(QVHImageInfoModel::isChanged(*old, *modelOf(content)));
    // Page 2 changed on disk, page 1 did not: the preview on page 2 sees it.
    ASSERT_TRUE(writeFile(p2, jpegOf(60, 30) + "xx"));
    EXPECT_TRUE(QVHImageInfoModel::isChanged(*old, *modelOf(content)));
    old->curPage = 0;
    EXPECT_FALSE(QVHImageInfoModel::isChanged(*old, *modelOf(content)));
}

TEST_F(ImageModel, PageImagesOfPdfsAndJpegs) {
    const QString suite = dir.filePath("suite.pdf"), other = dir.filePath("other.pdf"),
                  locked = dir.filePath("locked.pdf"), lockedSuite = dir.filePath("locked-suite.pdf"),
                  jpeg = dir.filePath("a.jpg"), broken = dir.filePath("broken.jpg");
    ASSERT_TRUE(writeSuitePdf(suite));
    ASSERT_TRUE(writeOtherPdf(other, 3));
    ASSERT_TRUE(encrypt(other, locked));
    ASSERT_TRUE(encrypt(suite, lockedSuite));
    ASSERT_TRUE(writeFile(jpeg, jpegOf(80, 60)));
    ASSERT_TRUE(writeFile(broken, jpegOf(80, 60).left(40)));

    // The suite's PDF: its embedded page image, 2 × 2.8 inches at 300 dpi.
    const auto ours = modelOf({{"contentId", "c1"}, {"fileType", 1}, {"fullPath", suite}});
    EXPECT_TRUE(ours->checkIsQuvindraFile(false));
    const QImage page = QVHGetImageModel::getQuvindraPDFImage(suite, 0, {});
    EXPECT_EQ(page.size(), QSize(600, 840));
    EXPECT_LT(qGray(page.pixel(300, 420)), 140);
    EXPECT_TRUE(QVHGetImageModel::getQuvindraPDFImage(suite, 1, {}).isNull());

    // Another PDF: its document, drawn by the caller; page 3 of three is outside.
    EXPECT_FALSE(
        modelOf({{"contentId", "c2"}, {"fileType", 1}, {"fullPath", other}})->checkIsQuvindraFile(false));
    struct Case {
        const char* name;
        QString path;
        int page;
        QVHGetImageError error;
    };
    for (const Case& c :
         QList<Case>{{"last page", other, 2, QVHGetImageError::none},
                     {"page past the end", other, 3, QVHGetImageError::cannotOpenOrNoPage},
                     {"locked", locked, 0, QVHGetImageError::locked},
                     {"not a PDF", jpeg, 0, QVHGetImageError::cannotOpenOrNoPage},
                     {"no file", dir.filePath("gone.pdf"), 0, QVHGetImageError::cannotOpenOrNoPage}}) {
        QVHGetImageError error = QVHGetImageError::none;
        const auto doc = QVHGetImageModel::getNoQuvindraPDFImage(c.path, c.page, &error);
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(bool(doc), c.error == QVHGetImageError::none) << c.name;
        if (doc) {
            EXPECT_EQ(QVHGetImageModel::renderPage(*doc, c.page, 200).width(), 200) << c.name;
        }
    }

    // The suite's encrypted PDF without a stored password is handled as another, locked PDF; with
    // the password, its page image shows.
    const auto lockedModel = modelOf({{"contentId", "c3"}, {"fileType", 1}, {"fullPath", lockedSuite}});
    EXPECT_FALSE(lockedModel->checkIsQuvindraFile(false));
    QVHGetImageError error = QVHGetImageError::none;
    const QVHPDFPageImage none = QVHGetImageModel::getPDFImage(lockedSuite, false, 0, {}, &error);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(error, QVHGetImageError::locked);
    lockedModel->scanPassword = QStringLiteral("user");
    EXPECT_TRUE(lockedModel->checkIsQuvindraFile(true));
    EXPECT_FALSE(QVHGetImageModel::getQuvindraPDFImage(lockedSuite, 0, [] {
                     return std::optional<QString>("user");
                 }).isNull());
    EXPECT_TRUE(QVHGetImageModel::getQuvindraPDFImage(lockedSuite, 0, [] {
                    return std::optional<QString>("");
                }).isNull());

    // JPEGs: the first image, none for a cut-off file.
    EXPECT_EQ(QVHGetImageModel::getJPEGImage(jpeg).size(), QSize(80, 60));
    EXPECT_TRUE(QVHGetImageModel::getJPEGImage(broken).isNull());
    EXPECT_TRUE(QVHGetImageModel::getJPEGImage(dir.filePath("gone.jpg")).isNull());
}

TEST_F(ImageModel, TheSuitesPageIsReadAtTheSizeKeptAndShowsAsTheMakerDrawsIt) {
    // A scan of four colours, one in each quarter, so that any turn or mirroring shows.
    QImage quarters(600, 840, QImage::Format_RGB32);
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    {
        QPainter painter(&quarters);
        for (int i = 0; i < 4; ++i)
            painter.fillRect(QRect((i % 2) * 300, (i / 2) * 420, 300, 420), colours[i]);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    quarters.save(&buffer, "JPEG", 90);
    const QString upright = dir.filePath("upright.pdf");
    ASSERT_TRUE(writeSuitePdf(upright, 2, jpeg));
    const auto turned = [&](int angle) {
        const QString path = dir.filePath(QStringLiteral("turned%1.pdf").arg(angle));
        const int first[] = {0}, angles[] = {angle};
        EXPECT_TRUE(QvSvcPDFProcessFilePages(QFile::encodeName(upright).constData(), nullptr, 0, first,
                                             angles, 1, QFile::encodeName(path).constData()));
        return path;
    };
    // A picture stretched over a page twice as wide as it is at 300 dpi does not cover the page's
    // pixels: the maker draws that page.
    const QString stretched = dir.filePath("stretched.pdf");
    ASSERT_TRUE(writeSuitePdf(stretched, 1, jpeg, QSizeF(288, 201.6)));
    const QString locked = dir.filePath("locked.pdf");
    ASSERT_TRUE(encrypt(upright, locked));
    // Another writer's page that draws its picture turned a quarter (landscape page, portrait scan).
    const QString quarter = dir.filePath("quarter.pdf");
    ASSERT_TRUE(
        writeFile(quarter, pdfDrawingJpeg(jpeg, quarters.size(), "[0 0 201.6 144]", "0 -144 201.6 0 0 144")));

    struct Case {
        const char* name;
        QString path;
        QVHGetImageModel::PasswordHandler password;
    };
    const auto user = [] { return std::optional<QString>("user"); };
    for (const Case& c : QList<Case>{{"upright", upright, {}},
                                     {"turned 90", turned(90), {}},
                                     {"turned 180", turned(180), {}},
                                     {"turned 270", turned(270), {}},
                                     {"turned -90", turned(-90), {}},
                                     {"stretched", stretched, {}},
                                     {"picture turned on its page", quarter, {}},
                                     {"encrypted, with its password", locked, user}}) {
        SCOPED_TRACE(c.name);
        const QImage drawn = QVHGetImageModel::getQuvindraPDFImage(c.path, 0, c.password);
        ASSERT_FALSE(drawn.isNull());
        QSize whole;
        const QImage kept = QVHGetImageModel::getQuvindraPDFImageScaled(c.path, 0, c.password, 300, &whole);
        ASSERT_FALSE(kept.isNull());
        // The region is measured on the page the maker draws; the picture kept is at most 300 on its
        // longer side, in the page's proportions.
        EXPECT_EQ(whole, drawn.size());
        EXPECT_EQ(std::max(kept.width(), kept.height()), 300);
        EXPECT_NEAR(double(kept.width()) / kept.height(), double(whole.width()) / whole.height(), 0.02);
        // Each quarter shows the colour the drawn page has there.
        const QImage small = drawn.scaled(kept.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (const QPointF at :
             {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
            const QColor want = small.pixelColor(int(at.x() * small.width()), int(at.y() * small.height()));
            const QColor got = kept.pixelColor(int(at.x() * kept.width()), int(at.y() * kept.height()));
            EXPECT_LT(std::abs(want.red() - got.red()) + std::abs(want.green() - got.green()) +
                          std::abs(want.blue() - got.blue()),
                      60)
                << at.x() << "," << at.y() << " drawn " << want.name().toStdString() << " kept "
                << got.name().toStdString();
        }
    }
    // The second page is read as well; no page past the end, no page of a locked file without its
    // password.
    QSize whole;
    EXPECT_FALSE(QVHGetImageModel::getQuvindraPDFImageScaled(upright, 1, {}, 300, &whole).isNull());
    EXPECT_TRUE(QVHGetImageModel::getQuvindraPDFImageScaled(upright, 2, {}, 300, &whole).isNull());
    EXPECT_TRUE(QVHGetImageModel::getQuvindraPDFImageScaled(locked, 0, {}, 300, &whole).isNull());
    // A page smaller than the size kept comes whole.
    EXPECT_EQ(QVHGetImageModel::getQuvindraPDFImageScaled(upright, 0, {}, 2000, &whole).size(),
              QSize(600, 840));
}

TEST_F(ImageModel, ThumbnailsAreAtMost400Wide) {
    struct Case {
        QSize in, out;
    };
    for (const Case& c :
         QList<Case>{{{400, 900}, {400, 900}}, {{800, 600}, {400, 300}}, {{1000, 1}, {400, 1}}}) {
        QImage image(c.in, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QImage thumb = QVHGetImageModel::getThumbnail(image);
        EXPECT_EQ(thumb.size(), c.out);
        EXPECT_EQ(thumb.pixel(0, 0), qRgb(255, 0, 0));
    }
}

TEST_F(ImageModel, PreviewShowsTheSelectedPage) {
    const QString suite = dir.filePath("suite.pdf"), jpeg = dir.filePath("a.jpg");
    ASSERT_TRUE(writeSuitePdf(suite));
    ASSERT_TRUE(writeFile(jpeg, jpegOf(80, 60, Qt::blue)));
    QVHInformationThumbnailViewCtl preview;
    preview.resize(300, 300);
    preview.QWidget::show();
    QSignalSpy updated(&preview, &QVHInformationThumbnailViewCtl::imageUpdated);
    auto select = [&](const QVariantList& files) {
        const int before = updated.count();
        preview.setFiles(files);
        return updated.count() > before || updated.wait(30000);
    };
    const QVariantMap pdf{{"contentId", "c1"},
                          {"fileType", 1},
                          {"fullPath", suite},
                          {"fileSize", QFileInfo(suite).size()},
                          {"fileModifiedDate", QFileInfo(suite).lastModified()}};
    ASSERT_TRUE(select({pdf}));
    EXPECT_EQ(preview.shownImage().size(), QSize(600, 840));
    ASSERT_TRUE(preview.imageView->currentImageRect());
    EXPECT_TRUE(preview.imageView->rect().contains(*preview.imageView->currentImageRect()));

    // The same content again reads nothing.
    const int reads = updated.count();
    preview.setFiles({pdf});
    preview.waitForDone();
    EXPECT_EQ(updated.count(), reads);

    // Several contents, or a file that cannot be read, show nothing.
    ASSERT_TRUE(select({pdf, QVariantMap{{"contentId", "c2"}}}));
    EXPECT_TRUE(preview.shownImage().isNull());
    ASSERT_TRUE(
        select({QVariantMap{{"contentId", "c3"}, {"fileType", 2}, {"fullPath", dir.filePath("gone.jpg")}}}));
    EXPECT_TRUE(preview.shownImage().isNull());

    // A newer selection supersedes the page still being read.
    preview.setFiles({pdf});
    ASSERT_TRUE(select({QVariantMap{{"contentId", "c4"}, {"fileType", 2}, {"fullPath", jpeg}}}));
    preview.waitForDone();
    EXPECT_EQ(preview.shownImage().size(), QSize(80, 60));
    const QRgb centre = preview.shownImage().pixel(40, 30);
    EXPECT_TRUE(qBlue(centre) > 200 && qRed(centre) < 60) << "the JPEG's blue";
}
