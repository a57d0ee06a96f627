// Pictures of the editor's window on a private X server with a handed-over content of three pages:
// the light and dark appearances and the Arabic window (mirrored, page arrows swapped, the locale's
// digits under the pages).

#include "JpegEditor.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <QDir>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::jpegeditor;

namespace {

// Renders the editor's window with three generated JPEG pages and compares a grab of it with a
// stored golden picture for each appearance. The suite shares one virtual display and one
// application, and a display that did not start turns the tests into skips. A test sets its
// palette, locale and direction first and then calls shown(), which hands the pages over and waits
// for their thumbnails. These settings belong to the whole process, so TearDown puts the light
// palette, US English and left-to-right back for the next test.
class EditorScreenshots : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display = &qv::testing::VirtualDisplay::shared();
        if (!display->ok()) return;
        qv::testing::testApp("jpegeditor_screenshot_test");
        qv::testing::useGoldenFont();
    }
    void SetUp() override {
        if (!display->ok()) GTEST_SKIP() << display->error().toStdString();
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
        QApplication::setPalette(qv::testing::windowPalette(false));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QApplication::setPalette(qv::testing::windowPalette(false));
    }

    // The window with three pages, the second one selected, every thumbnail drawn.
    std::unique_ptr<MainWindowController> shown() {
        const QString root = QString::fromStdString(qv::testing::makeTempDir("shots"));
        std::vector<QVHFileInfoRef> pages;
        const QColor colours[] = {QColor(40, 90, 160), QColor(160, 60, 40), QColor(60, 140, 70)};
        // Page i + 1 gets the file name, the object ID and a band colour of its own, so pages in a
        // wrong order would show in the picture. 620 by 877 gives a height of 1.4145 times the
        // width, the shape of an A4 sheet.
        for (int i = 0; i < 3; ++i) {
            QImage image(620, 877, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.fillRect(QRect(0, 0, 620, 110), colours[i]);
            p.fillRect(QRect(150, 300, 320, 280), colours[i].lighter(150));
            p.end();
            const QString path = root + QStringLiteral("/%1.jpg").arg(i + 1);
            EXPECT_TRUE(image.save(path, "JPEG", 90));
            auto file = QVHFileInfo::make(QStringLiteral("x-qvstore://S/Page/p%1").arg(i + 1), 0, 0,
                                          QVHFileType::jpeg, QDateTime(), QUrl::fromLocalFile(path), 1);
            file->refresh();
            pages.push_back(file);
        }
        QDir().mkpath(root + "/SendInfo001");
        const QUrl handOver = QUrl::fromLocalFile(root + "/SendInfo001/");
        auto content = QVHContentInfo::make(
            QStringLiteral("C1"), QVHContentType::document, QStringLiteral("Minutes of the spring meeting"),
            QDateTime(), QDateTime(), QUrl::fromLocalFile(root + u'/'),
            QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpegCollection, QDateTime(), QUrl(), 3), pages,
            QVHSaveType::replace, handOver, std::nullopt);
        auto info = QVHSendInfo::make(nullptr, nullptr, QStringLiteral("shots"), {content}, handOver);
        auto w = std::make_unique<MainWindowController>();
        w->setGeometry(0, 0, 800, 600);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->sidebarController()->updateContentFromDazu(info);
        // Rows count from 0, so this is page 2.
        w->sidebarController()->selectRow(1);
        // The wait keeps the event loop turning while the thumbnails load; a grab taken earlier
        // could catch a page without its picture. A page that never reaches success runs into the
        // 60 second limit and fails the expectation, but the window is still returned.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (const auto& page : w->sidebarController()->collection->pageEntries())
                    if (page->loadImageStatus() != QVHPageEntry::LoadImageStatus::success) return false;
                return true;
            },
            60000));
        return w;
    }
    static QImage picture(QWidget* w) {
        // Handles pending layout and paint events first, so that the grab shows the window's
        // present state.
        QCoreApplication::processEvents();
        return w->grab().toImage();
    }
    static inline qv::testing::VirtualDisplay* display = nullptr;
};

TEST_F(EditorScreenshots, LightWindow) {
    auto w = shown();
    qv::testing::compareWithGoldenOnceSettled([&] { return picture(w.get()); }, QV_GOLDEN_DIR,
                                              "jpegeditor-light");
}

TEST_F(EditorScreenshots, DarkWindow) {
    // Set before the window is built, so its widgets start out with the dark palette.
    QApplication::setPalette(qv::testing::windowPalette(true));
    auto w = shown();
    qv::testing::compareWithGoldenOnceSettled([&] { return picture(w.get()); }, QV_GOLDEN_DIR,
                                              "jpegeditor-dark");
}

TEST_F(EditorScreenshots, ArabicWindow) {
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    ASSERT_TRUE(Commom::isArabicLanguag());
    // The default locale does not turn the layout round by itself, so the direction is set as
    // well, before the window exists.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto w = shown();
    // Row 1 must read as 2 in the locale's digits. The second check makes sure that these are not
    // the Latin ones, which would satisfy the first if the locale had not taken effect.
    EXPECT_EQ(SidebarViewController::pageNumberText(1), QLocale().toString(2));
    EXPECT_NE(SidebarViewController::pageNumberText(1), "2");
    qv::testing::compareWithGoldenOnceSettled([&] { return picture(w.get()); }, QV_GOLDEN_DIR,
                                              "jpegeditor-arabic");
}

} // namespace
