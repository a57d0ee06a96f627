// The preview's views in their host window on a private X server: pages chosen by the strip, the
// buttons and the arrows, the zoom slider's range, a resize that refits; and pictures of the window
// in the light and dark appearances, with a protected PDF's locked icon, and in Arabic.

#include "qv/testing/PreviewHost.h"

#include <qv/SuiteIdentifiers.h>
#include <qv/defaults/Defaults.h>
#include <qv/defaults/StoredPassword.h>
#include <qv/testing/Goldens.h>
#include <qv/testing/TestEnv.h>
#include <qv/testing/WidgetApp.h>

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using qv::testing::PreviewHost;

namespace {

QString folder() {
    return QString::fromStdString(qv::testing::makeTempDir("host"));
}

// Pages with a coloured band and a word, so that page, turn and order show in a picture.
bool writePdf(const QString& path, int pages) {
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Quvindra Zove"));
    writer.setResolution(72);
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(420, 595), QPageSize::Point), QPageLayout::Portrait, {}));
    QPainter p;
    if (!p.begin(&writer)) return false;
    const QColor colours[] = {QColor(40, 90, 160), QColor(160, 60, 40), QColor(60, 140, 70),
                              QColor(130, 60, 150)};
    for (int i = 0; i < pages; ++i) {
        if (i) writer.newPage();
        p.fillRect(QRectF(0, 0, 420, 80), colours[i % 4]);
        p.fillRect(QRectF(60, 200, 300, 40), colours[i % 4].lighter(160));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(40);
        p.setFont(f);
        p.drawText(QRectF(0, 300, 420, 80), Qt::AlignCenter, QStringLiteral("Page %1").arg(i + 1));
    }
    return p.end();
}

bool writeJpeg(const QString& path, QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width(), size.height() / 6), colour);
    p.fillRect(QRect(size.width() / 5, size.height() / 2, size.width() * 3 / 5, size.height() / 5),
               colour.lighter(150));
    p.end();
    return image.save(path, "JPEG", 90);
}

QVariantMap record(const QString& id, const QStringList& paths, const QString& password = {}) {
    QVariantList files;
    for (const QString& path : paths)
        files.append(QVariantMap{{"FilePath", path}, {"Password", password}});
    return {{"ContentID", id}, {"FileCount", paths.size()}, {"FileDataArray", files}};
}

class PreviewHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display = &qv::testing::VirtualDisplay::shared();
        if (!display->ok()) return;
        qv::testing::testApp("previewhost_screenshot_test");
        qv::testing::useGoldenFont();
    }
    void SetUp() override {
        if (!display->ok()) GTEST_SKIP() << display->error().toStdString();
        QApplication::setPalette(qv::testing::windowPalette(false));
        dir = folder();
        ASSERT_TRUE(writePdf(dir + "/four.pdf", 4));
        ASSERT_TRUE(writeJpeg(dir + "/photo.jpg", {600, 400}, QColor(200, 120, 30)));
    }
    void TearDown() override {
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QApplication::setPalette(qv::testing::windowPalette(false));
    }
    std::unique_ptr<PreviewHost> shown(const QVariantMap& info) {
        auto host = std::make_unique<PreviewHost>();
        host->setGeometry(0, 0, 760, 560);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        EXPECT_TRUE(host->showContents(info));
        // Every row gets its picture from the strip's renderer.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<bool> flags = host->strip()->renderedFlags();
                return !flags.isEmpty() && !flags.contains(false);
            },
            30000));
        QTest::qWait(50);
        return host;
    }
    QImage picture(QWidget* w) {
        QCoreApplication::processEvents();
        return w->grab().toImage();
    }
    static inline qv::testing::VirtualDisplay* display = nullptr;
    QString dir;
};

} // namespace

TEST_F(PreviewHostTest, StripButtonsArrowsZoomAndResize) {
    const QVariantMap two{{"ContentsCount", 2},
                          {"CONTENT1", record("PDF1", {dir + "/four.pdf"})},
                          {"CONTENT2", record("JPG1", {dir + "/photo.jpg"})}};
    auto host = shown(two);
    qv::preview::STOMainView* main = host->mainView();
    qv::preview::STOThumbView* strip = host->strip();
    ASSERT_EQ(main->getPageCount(), 4);
    EXPECT_EQ(host->pageText(), "1 / 4");
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rectForPage(3).center().toPoint());
    EXPECT_EQ(main->getCurrentPage(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->pageText() == "3 / 4"; }, 5000));
    strip->setFocus();
    QTest::keyClick(strip, Qt::Key_Down);
    EXPECT_EQ(main->getCurrentPage(), 4);
    QTest::keyClick(strip, Qt::Key_Up);
    QTest::keyClick(strip, Qt::Key_Up);
    EXPECT_EQ(main->getCurrentPage(), 2);
    QTest::mouseClick(host->button("bottom"), Qt::LeftButton);
    EXPECT_EQ(main->getCurrentPage(), 4);
    EXPECT_FALSE(host->button("next")->isEnabled());
    QTest::mouseClick(host->button("previous"), Qt::LeftButton);
    EXPECT_EQ(main->getCurrentPage(), 3);
    EXPECT_EQ(strip->getCurrentPage(), 3);

    QSlider* zoom = host->zoom();
    EXPECT_EQ(zoom->maximum(), 400);
    EXPECT_EQ(zoom->minimum(), int(std::floor(main->getMinScale() * 100)));
    zoom->setValue(400);
    EXPECT_FLOAT_EQ(main->getScale(), 4.0f);
    zoom->setValue(zoom->minimum());
    EXPECT_FLOAT_EQ(main->getScale(), main->getMinScale()) << "the slider's minimum fits again";
    const float fit = main->getScale();
    host->resize(1100, 900);
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->getScale() > fit; }, 5000)) << "a resize refits";
}

TEST_F(PreviewHostTest, MainViewWithStrip) {
    auto host = shown(record("PDF1", {dir + "/four.pdf"}));
    host->mainView()->setCurrentPage(2);
    host->strip()->setCurrentPage(2);
    host->turnRight();
    qv::testing::compareWithGoldenOnceSettled([&] { return picture(host.get()); }, QV_GOLDEN_DIR,
                                              "preview-host");
}

TEST_F(PreviewHostTest, DarkAppearance) {
    QApplication::setPalette(qv::testing::windowPalette(true));
    auto host = shown(record("PDF1", {dir + "/four.pdf"}));
    qv::testing::compareWithGoldenOnceSettled([&] { return picture(host.get()); }, QV_GOLDEN_DIR,
                                              "preview-host-dark");
}

TEST_F(PreviewHostTest, AProtectedPdfShowsTheLockedIcon) {
    const QString key = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    qv::Defaults(QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraShared"))
        .setValue("StoredPasswordKey", key);
    QProcess qpdf;
    qpdf.start("qpdf",
               {"--encrypt", "s3cret", "owner-pw", "256", "--", dir + "/four.pdf", dir + "/locked.pdf"});
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    auto host = shown(record("LOCK", {dir + "/locked.pdf"}, *qv::aes256Encrypt("wrong", key)));
    EXPECT_EQ(host->mainView()->displayTypeOfContentsInfo(), qv::preview::kSTOShowLocked);
    qv::testing::compareWithGoldenOnceSettled([&] { return picture(host.get()); }, QV_GOLDEN_DIR,
                                              "preview-host-locked");
}

TEST_F(PreviewHostTest, ArabicWindow) {
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto host = shown(record("JPG1", {dir + "/photo.jpg"}));
    qv::testing::compareWithGoldenOnceSettled([&] { return picture(host.get()); }, QV_GOLDEN_DIR,
                                              "preview-host-arabic");
}
