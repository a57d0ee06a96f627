// Pictures of the page viewer's window on a private X server: preview mode, merge mode with a
// turned half, the Arabic window and the dark appearance.

#include "Viewer.h"

#include "qv/pageviewer/FileRules.h"
#include "qv/pageviewer/JpegData.h"

#include "qv/appkit/AppKit.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::pageviewer;

namespace {

// A page with a dark bar along its top edge, so that a turn shows in the picture.
QString writePage(const QString& path, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // For a height of 1169 the bar is 146 pixels high. After a quarter turn it lies along a side
    // edge.
    p.fillRect(QRect(0, 0, size.width(), size.height() / 8), colour);
    p.fillRect(QRect(size.width() / 4, size.height() / 3, size.width() / 2, size.height() / 3),
               colour.lighter(150));
    // The painter has to finish with the image before the image is encoded.
    p.end();
    // 827 x 1169 pixels at 100 dpi make an A4 page, about 210 x 297 mm.
    image.setDotsPerMeterX(int(std::lround(100 / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(100 / 0.0254)));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 90)) return {};
    QString out = path;
    // The viewer makes no thumbnail for a JPEG without this creator, and shown() waits for a
    // thumbnail in each row, so leaving it out would run that wait into its time limit.
    const QVariantMap o{{QVPM_KEY_OUTPUT_OPTIONS_CREATOR, QStringLiteral("Quvindra Zove #Raven")}};
    return QTJPEG_SaveImgFile(&jpeg, uint32_t(jpeg.size()), 1, &out, o) == 0 ? out : QString();
}

class ViewerScreenshots : public ::testing::Test {
protected:
    // Runs once for all the pictures. Without a display it returns before the application is
    // created, and SetUp then skips each test with the display's error.
    static void SetUpTestSuite() {
        display = &qv::testing::VirtualDisplay::shared();
        if (!display->ok()) return;
        qv::testing::testApp("pageviewer_screenshot_test");
        qv::testing::useGoldenFont();
        ASSERT_TRUE(loadPrimitiveLibrary(QStringLiteral(QV_TEST_PRIMITIVES)));
    }
    void SetUp() override {
        if (!display->ok()) GTEST_SKIP() << display->error().toStdString();
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
        QApplication::setPalette(qv::testing::windowPalette(false));
        // The two pages differ in colour so that the halves of the merge picture can be told
        // apart.
        ASSERT_FALSE(writePage(dir.filePath("a.jpg"), {827, 1169}, QColor(40, 90, 160)).isEmpty());
        ASSERT_FALSE(writePage(dir.filePath("b.jpg"), {827, 1169}, QColor(160, 60, 40)).isEmpty());
    }
    // Locale and palette belong to the whole process, so the Arabic and dark tests would otherwise
    // change the pictures of tests that run after them.
    void TearDown() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setPalette(qv::testing::windowPalette(false));
    }
    // The window listing the folder with its first file shown.
    std::unique_ptr<QVPMMainWindowController> shown() {
        auto w = std::make_unique<QVPMMainWindowController>();
        // A fixed size, because the grabbed picture is compared with a stored one.
        w->setGeometry(0, 0, 1000, 720);
        w->show();
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning a pointer can't do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->fileListViewController()->setCurrentDirectory(dir.path());
        w->fileListViewController()->showKind(0);
        // Settled once every row has its thumbnail and the worker's rows are redrawn.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Thumbnails arrive from a worker after the rows are listed; a picture taken
                // earlier would depend on timing.
                for (const QVariantMap& e : w->fileListViewController()->shownEntries())
                    if (!e.contains(QLatin1String(QVPM_KEY_FILE_THUMNAIL_IMAGE))) return false;
                return !w->fileListViewController()->isDrawingThumbnails();
            },
            60000));
        return w;
    }
    QImage picture(QWidget* w) {
        // Delivers pending layout and paint events first, so the grab shows the state the test has
        // just set.
        QCoreApplication::processEvents();
        return w->grab().toImage();
    }
    static inline qv::testing::VirtualDisplay* display = nullptr;
    QTemporaryDir dir;
};

} // namespace

TEST_F(ViewerScreenshots, PreviewMode) {
    auto w = shown();
    qv::testing::compareWithGolden(picture(w.get()), QV_GOLDEN_DIR, "viewer-preview");
}

TEST_F(ViewerScreenshots, MergeModeWithATurnedHalf) {
    auto w = shown();
    QVPMCommonTableView* table = w->fileListViewController()->table();
    table->selectRow(0);
    // Adds the second row through the selection model with Select alone, which keeps the first row
    // selected; the merge needs both.
    table->selectionModel()->select(table->model()->index(1, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w->mergeImage(true);
    // Stops here if merge mode was not entered, since the turn below acts on the merge preview.
    ASSERT_EQ(w->currentDisplayMode(), 2);
    w->mergePreviewController()->rightImageRotate();
    qv::testing::compareWithGolden(picture(w.get()), QV_GOLDEN_DIR, "viewer-merge-turned");
}

TEST_F(ViewerScreenshots, ArabicWindow) {
    // Set before the window is created, so that its texts and layout direction are built for
    // Arabic.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    ASSERT_TRUE(isArabicInterface());
    auto w = shown();
    qv::testing::compareWithGolden(picture(w.get()), QV_GOLDEN_DIR, "viewer-arabic");
}

TEST_F(ViewerScreenshots, DarkAppearance) {
    // Replaces the light palette from SetUp before the window exists, so the window is dark from
    // its first paint.
    QApplication::setPalette(qv::testing::windowPalette(true));
    auto w = shown();
    qv::testing::compareWithGolden(picture(w.get()), QV_GOLDEN_DIR, "viewer-dark");
}
