// The preview's page readers over damaged files: the suite's own PDFs, another writer's PDFs and
// JPEG pages cut off, with flipped bytes and with bogus lengths, read directly and through the
// preview pane, which shows the damaged-page icon for what cannot be read. Run under the sanitizer
// build, where a read outside a buffer fails the test.
#include "dazu/meta/QVHImageInfoModel.h"
#include "dazu/meta/QVHInformationThumbnailViewCtl.h"

#include "PageFiles.h"

#include <QApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::dazu;
using namespace qv::dazu::pagefiles;

namespace {

QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumeta_page_corpus_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The i-th damaged copy of a good file: cut off, bytes flipped, a run of 0xFF over a length, or
// a cut-off head followed by filler.
QByteArray damaged(const QByteArray& good, int i, QRandomGenerator& random) {
    QByteArray bad = good;
    switch (i % 4) {
    case 0:
        bad.truncate(int(random.bounded(quint32(good.size()))));
        break;
    case 1:
        for (int n = 0; n < 12; ++n)
            bad[int(random.bounded(quint32(bad.size())))] = char(random.bounded(256));
        break;
    case 2: {
        const int at = int(random.bounded(quint32(bad.size() - 2)));
        bad[at] = char(0xFF);
        bad[at + 1] = char(0xFF);
        break;
    }
    case 3:
        bad = bad.left(int(random.bounded(quint32(qMin<qsizetype>(bad.size(), 200))))) +
              QByteArray(int(random.bounded(64u)), char(0xFF));
        break;
    }
    return bad;
}

class PageCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        ASSERT_TRUE(writeSuitePdf(dir.filePath("suite.pdf"), 2));
        ASSERT_TRUE(writeOtherPdf(dir.filePath("other.pdf"), 2));
        ASSERT_TRUE(writeFile(dir.filePath("page.jpg"), jpegOf(120, 90, Qt::darkCyan, "Quvindra Zove 1.0")));
    }
    QVariantMap content(const QString& path, int fileType, int n) const {
        return {{"contentId", QStringLiteral("c%1").arg(n)},
                {"objectId", QStringLiteral("x-qvstore://s/Content/c%1").arg(n)},
                {"fileType", fileType},
                {"fullPath", path},
                {"fileSize", QFileInfo(path).size()},
                {"fileModifiedDate", QFileInfo(path).lastModified()}};
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PageCorpus, TheReadersSurviveDamagedPages) {
    QRandomGenerator random(185);
    struct Source {
        const char* name;
        bool pdf;
        bool ours;
    };
    for (const Source& source : {Source{"suite.pdf", true, true}, Source{"other.pdf", true, false},
                                 Source{"page.jpg", false, false}}) {
        const QByteArray good = readAll(dir.filePath(source.name));
        ASSERT_FALSE(good.isEmpty()) << source.name;
        const QString path = dir.filePath(QStringLiteral("bad-") + QLatin1String(source.name));
        for (int i = 0; i < 120; ++i) {
            ASSERT_TRUE(writeFile(path, damaged(good, i, random)));
            if (source.pdf) {
                for (int page = 0; page < 2; ++page) {
                    QVHGetImageError error = QVHGetImageError::none;
                    const QVHPDFPageImage got =
                        QVHGetImageModel::getPDFImage(path, source.ours, page, {}, &error);
                    if (got.document) QVHGetImageModel::renderPage(*got.document, page, 120);
                    if (!got.image.isNull()) EXPECT_GT(got.image.width(), 0) << source.name << " " << i;
                }
                QVHImageInfoModel::initWith({content(path, 1, i)})->checkIsQuvindraFile(false);
            } else {
                QSize whole;
                const QImage scaled = QVHGetImageModel::getJPEGImageScaled(path, 60, &whole);
                if (!scaled.isNull()) EXPECT_LE(std::max(scaled.width(), scaled.height()), 60);
                QVHGetImageModel::getJPEGImage(path);
                QVHImageInfoModel::initWith({content(path, 2, i)})->checkIsQuvindraFile(false);
            }
        }
    }
}

TEST_F(PageCorpus, ThePreviewShowsDamagedPagesAsSuch) {
    QVHInformationThumbnailViewCtl pane;
    pane.resize(300, 300);
    pane.QWidget::show();
    using S = QVHInformationThumbnailViewCtl::ShowImageType;
    auto show = [&pane](const QVariantMap& content) {
        QSignalSpy updated(&pane, &QVHInformationThumbnailViewCtl::imageUpdated);
        pane.Refresh({content});
        return updated.count() > 0 || updated.wait(30000);
    };
    // Files cut off after their first bytes: the damaged-page icon, never a page.
    int n = 0;
    for (const auto& [name, fileType] :
         std::vector<std::pair<const char*, int>>{{"suite.pdf", 1}, {"other.pdf", 1}, {"page.jpg", 2}}) {
        const QString path = dir.filePath(QStringLiteral("cut-") + QLatin1String(name));
        ASSERT_TRUE(writeFile(path, readAll(dir.filePath(QLatin1String(name))).left(24)));
        ASSERT_TRUE(show(content(path, fileType, ++n))) << name;
        EXPECT_EQ(pane.showImageType, S::DamagedImage) << name;
        EXPECT_FALSE(pane.imageView->image().isNull()) << name;
    }
    // A mutated corpus through the pane's reader on its worker: a page, an icon or the damaged
    // icon, and the pane still answers.
    QRandomGenerator random(181);
    for (const auto& [name, fileType] :
         std::vector<std::pair<const char*, int>>{{"suite.pdf", 1}, {"other.pdf", 1}, {"page.jpg", 2}}) {
        const QByteArray good = readAll(dir.filePath(QLatin1String(name)));
        for (int i = 0; i < 16; ++i) {
            const QString path = dir.filePath(QStringLiteral("m%1-").arg(i) + QLatin1String(name));
            ASSERT_TRUE(writeFile(path, damaged(good, i, random)));
            ASSERT_TRUE(show(content(path, fileType, ++n))) << name << " " << i;
            EXPECT_TRUE(pane.showImageType == S::NormalImage || pane.showImageType == S::DamagedImage ||
                        pane.showImageType == S::IconImage)
                << name << " " << i;
            EXPECT_FALSE(pane.imageView->image().isNull()) << name << " " << i;
        }
    }
}
