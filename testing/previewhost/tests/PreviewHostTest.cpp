// The preview's views in their host window on a private X server: pages chosen by the strip, the
// buttons and the arrows, the zoom slider's range, a resize that refits; and pictures of the window
// in the light and dark appearances, with a protected PDF's locked icon, and in Arabic.

#include "qv/testing/PreviewHost.h"

#include <qv/Paths.h>
#include <qv/SuiteIdentifiers.h>
#include <qv/defaults/Defaults.h>
#include <qv/defaults/StoredPassword.h>
#include <qv/testing/Goldens.h>
#include <qv/testing/LibraryFixture.h>
#include <qv/testing/TestEnv.h>
#include <qv/testing/WidgetApp.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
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
    // At 72 dpi one unit is one point, so the coordinates below cover the 420 x 595 page directly.
    writer.setResolution(72);
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(420, 595), QPageSize::Point), QPageLayout::Portrait, {}));
    QPainter p;
    if (!p.begin(&writer)) return false;
    const QColor colours[] = {QColor(40, 90, 160), QColor(160, 60, 40), QColor(60, 140, 70),
                              QColor(130, 60, 150)};
    for (int i = 0; i < pages; ++i) {
        // The writer opens with a page already begun; calling this for the first one too would
        // leave a blank page in front.
        if (i) writer.newPage();
        // The colours repeat after four pages, so on longer files only the printed number tells
        // pages apart.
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
    // Painting has to end before the image is saved.
    p.end();
    return image.save(path, "JPEG", 90);
}

// Makes the dictionary of one content, with the same password for each of its files. It can be
// shown as it is, or placed under CONTENT1, CONTENT2 and so on beside a ContentsCount.
QVariantMap record(const QString& id, const QStringList& paths, const QString& password = {}) {
    QVariantList files;
    for (const QString& path : paths)
        files.append(QVariantMap{{"FilePath", path}, {"Password", password}});
    return {{"ContentID", id}, {"FileCount", paths.size()}, {"FileDataArray", files}};
}

// Shows a PreviewHost on a virtual display with fresh sample files for each test. The display and
// the application are shared by the suite, while the folder and the library belong to a single
// test.
class PreviewHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        display = &qv::testing::VirtualDisplay::shared();
        // Without a display no application is made here; SetUp() then skips each test and gives
        // the display's error.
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
        // Direction and palette belong to the whole application, so a test that changes them would
        // otherwise alter the pictures of the next one.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QApplication::setPalette(qv::testing::windowPalette(false));
    }
    // Gives back a window that is exposed, loaded and fully drawn, so that tests can click and
    // take pictures at once. The size is set before it is shown, because the fit scale and the
    // pictures depend on it.
    std::unique_ptr<PreviewHost> shown(const QVariantMap& info) {
        auto host = std::make_unique<PreviewHost>();
        host->setGeometry(0, 0, 760, 560);
        host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        EXPECT_TRUE(host->showContents(info));
        // Every row gets its picture from the strip's renderer.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // An empty list holds no false either, so it has to be ruled out or the wait would
                // end before there are any rows.
                const QList<bool> flags = host->strip()->renderedFlags();
                return !flags.isEmpty() && !flags.contains(false);
            },
            30000));
        // Lets the strip's queued repaints run after the last picture arrived.
        QTest::qWait(50);
        return host;
    }
    QImage picture(QWidget* w) {
        // Pending layout and paint events are handled first, so that the picture shows the present
        // state.
        QCoreApplication::processEvents();
        return w->grab().toImage();
    }
    // The library's stored file of this title.
    QString libraryFile(const QString& title) {
        // The library is made on first use, so tests that need none do not pay for it. Later calls
        // in the same test use the same one.
        if (!library_) {
            QString error;
            // The suite's own scans, whose pages a send may turn and delete.
            library_ = qv::testing::LibraryFixture::make(dir + "/library", &error, true);
            EXPECT_TRUE(library_) << error.toStdString();
            if (!library_) return {};
        }
        for (const auto& c : library_->contents())
            if (c.title == title) return c.fullPath;
        // An unknown title gives an empty path, which callers can check.
        return {};
    }
    // Points to the shared display, which the fixture does not own.
    static inline qv::testing::VirtualDisplay* display = nullptr;
    QString dir;
    std::unique_ptr<qv::testing::LibraryFixture> library_;
};

} // namespace

TEST_F(PreviewHostTest, StripButtonsArrowsZoomAndResize) {
    const QVariantMap two{{"ContentsCount", 2},
                          {"CONTENT1", record("PDF1", {dir + "/four.pdf"})},
                          {"CONTENT2", record("JPG1", {libraryFile("Garden in March")})}};
    auto host = shown(two);
    qv::preview::STOMainView* main = host->mainView();
    qv::preview::STOThumbView* strip = host->strip();
    // Four is the PDF's own page count: the first content is shown and the JPEG of the second is
    // not counted in.
    ASSERT_EQ(main->getPageCount(), 4);
    EXPECT_EQ(host->pageText(), "1 / 4");
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rectForPage(3).center().toPoint());
    EXPECT_EQ(main->getCurrentPage(), 3);
    // The main view has already moved; the label follows through the host, so it is given time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host->pageText() == "3 / 4"; }, 5000));
    strip->setFocus();
    // The arrows go to the strip, which needs the focus: down leads from 3 to 4, then two ups lead
    // to 2.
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
    // The slider counts in hundredths of the scale, so 400 stands for 4.0.
    EXPECT_EQ(zoom->maximum(), 400);
    // The fit scale is rounded down to a whole step: 0.537 would give a minimum of 53.
    EXPECT_EQ(zoom->minimum(), int(std::floor(main->getMinScale() * 100)));
    zoom->setValue(400);
    EXPECT_FLOAT_EQ(main->getScale(), 4.0f);
    zoom->setValue(zoom->minimum());
    // At the lowest step the view takes the exact fit scale and not the rounded one, 0.537 and not
    // 0.53 in that example.
    EXPECT_FLOAT_EQ(main->getScale(), main->getMinScale()) << "the slider's minimum fits again";
    const float fit = main->getScale();
    host->resize(1100, 900);
    // The refit runs from a timer after the layout, so the larger scale is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->getScale() > fit; }, 5000)) << "a resize refits";
}

TEST_F(PreviewHostTest, MainViewWithStrip) {
    auto host = shown(record("PDF1", {dir + "/four.pdf"}));
    // The views are set directly, past the host, so the label still shows page 1 here. turnRight()
    // ends in pageChanged(), which brings it to "2 / 4" before the picture.
    host->mainView()->setCurrentPage(2);
    host->strip()->setCurrentPage(2);
    host->turnRight();
    qv::testing::compareWithGoldenOnceSettled([&] { return picture(host.get()); }, QV_GOLDEN_DIR,
                                              "preview-host");
}

TEST_F(PreviewHostTest, DarkAppearance) {
    // Set before the window is built, so that the views start out with the dark colours.
    QApplication::setPalette(qv::testing::windowPalette(true));
    auto host = shown(record("PDF1", {dir + "/four.pdf"}));
    qv::testing::compareWithGoldenOnceSettled([&] { return picture(host.get()); }, QV_GOLDEN_DIR,
                                              "preview-host-dark");
}

TEST_F(PreviewHostTest, AProtectedPdfShowsTheLockedIcon) {
    const QString key = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    // The stored password is encrypted with this key, so the key has to be in the shared defaults
    // before the window loads the file.
    qv::Defaults(QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraShared"))
        .setValue("StoredPasswordKey", key);
    QProcess qpdf;
    // The arguments give the user password, the owner password and the key length; the double dash
    // ends the encryption options. If qpdf cannot be started, the wait below fails the test.
    qpdf.start("qpdf",
               {"--encrypt", "s3cret", "owner-pw", "256", "--", dir + "/four.pdf", dir + "/locked.pdf"});
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    // The password decrypts properly but is not the file's own, so the document stays closed and
    // the lock is shown.
    auto host = shown(record("LOCK", {dir + "/locked.pdf"}, *qv::aes256Encrypt("wrong", key)));
    // Checked apart from the picture, so a failure tells a wrong state from a wrong drawing.
    EXPECT_EQ(host->mainView()->displayTypeOfContentsInfo(), qv::preview::kSTOShowLocked);
    qv::testing::compareWithGoldenOnceSettled([&] { return picture(host.get()); }, QV_GOLDEN_DIR,
                                              "preview-host-locked");
}

TEST_F(PreviewHostTest, ArabicWindow) {
    // The direction is set before the window exists, so the layouts are mirrored from the start;
    // TearDown() sets it back.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    auto host = shown(record("JPG1", {dir + "/photo.jpg"}));
    qv::testing::compareWithGoldenOnceSettled([&] { return picture(host.get()); }, QV_GOLDEN_DIR,
                                              "preview-host-arabic");
}

namespace {

// Runs a program for up to two minutes and gives its standard output, even if it failed. Callers
// that care about success pass ok, which is true only for a normal exit with code 0.
QString tool(const QString& program, const QStringList& arguments, bool* ok = nullptr) {
    QProcess p;
    p.start(program, arguments);
    const bool ended = p.waitForFinished(120000);
    if (ok) *ok = ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An empty result means that the file could not be opened.
QByteArray sha(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// Splitting at white space compares the words and their order, so other spacing or line breaks in
// a rewritten file make no difference.
QStringList wordsOfPage(const QString& pdf, int page) {
    return tool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"})
        .split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
}

// Each page's turn as pdfinfo reads it.
QList<int> turnsOf(const QString& pdf) {
    QList<int> turns;
    // Given a page range, pdfinfo prints a numbered line for each page, such as "Page 2 rot: 90",
    // from which 90 is taken. The high last page stands for the end of the document.
    const QString info = tool("pdfinfo", {"-f", "1", "-l", "999", pdf});
    for (const auto& m : QRegularExpression("Page\\s+\\d+\\s+rot:\\s+(\\d+)").globalMatch(info))
        turns << m.captured(1).toInt();
    return turns;
}

// Adds tests that edit through the window and then examine the saved copy with outside programs,
// so the result is not judged by the code that wrote it.
class PreviewHostEdits : public PreviewHostTest {
protected:
    void SetUp() override {
        PreviewHostTest::SetUp();
        // A skip in the base's SetUp() returns from that function alone, so it has to be asked for
        // here before going on.
        if (IsSkipped()) return;
        for (const char* needed : {"qpdf", "pdfinfo", "pdftotext", "identify"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(needed)).isEmpty())
                GTEST_SKIP() << needed << " is not installed";
    }
    // The user's PDF of several pages shown: page 2 chosen in the strip and turned right, page 1
    // chosen and deleted; the edited copy goes into the temporary folder, the user's file keeps
    // its bytes.
    void editPdf(const QString& pdf) {
        SCOPED_TRACE(pdf.toStdString());
        // Hash and time of change are taken before the window opens the file, so that even a write
        // on loading would show.
        const QByteArray before = sha(pdf);
        const QDateTime changed = QFileInfo(pdf).lastModified();
        // The count comes from pdfinfo, independently of the view. If no number is found it is 0,
        // and the check below stops the test.
        const int pages =
            QRegularExpression("Pages:\\s+(\\d+)").match(tool("pdfinfo", {pdf})).captured(1).toInt();
        ASSERT_GE(pages, 2);
        QList<QStringList> words;
        // The list counts from 0 and the pages from 1: words[0] belongs to page 1. The comparison
        // at the end depends on this shift.
        for (int p = 1; p <= pages; ++p)
            words << wordsOfPage(pdf, p);
        auto host = shown(record("DOC1", {pdf}));
        qv::preview::STOMainView* main = host->mainView();
        qv::preview::STOThumbView* strip = host->strip();
        ASSERT_EQ(main->getPageCount(), pages);
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rectForPage(2).center().toPoint());
        // The button acts on the page shown, so the test waits until the window has followed the
        // click in the strip.
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->pageText() == QStringLiteral("2 / %1").arg(pages); }));
        QTest::mouseClick(host->button("turnRight"), Qt::LeftButton);
        EXPECT_EQ(main->getDegreeFromPage(2), "90");
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->rectForPage(1).center().toPoint());
        ASSERT_TRUE(QTest::qWaitFor([&] { return host->pageText() == QStringLiteral("1 / %1").arg(pages); }));
        QTest::mouseClick(host->button("delete"), Qt::LeftButton);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return host->pageText() == QStringLiteral("1 / %1").arg(pages - 1); }));
        // The turn belongs to the page and not to its number: the former page 2 is now page 1 and
        // keeps its 90 degrees.
        EXPECT_EQ(main->getDegreeFromPage(1), "90") << "the turned page is shown first now";
        // Every row of the strip has its picture again.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<bool> flags = strip->renderedFlags();
                // The size is checked too, because the flags from before the deletion could all be
                // true and end the wait early.
                return flags.size() == pages - 1 && !flags.contains(false);
            },
            30000));

        const QString folder = host->saveEditedCopies(QStringLiteral("Quvindra Zove 1.0"));
        ASSERT_FALSE(folder.isEmpty());
        EXPECT_TRUE(folder.startsWith(QString::fromStdString(qv::paths::cacheHome()) + u'/'))
            << folder.toStdString();
        const QString copy = folder + u'/' + QFileInfo(pdf).fileName();
        // Hidden files are listed as well, so a leftover work file beside the copy would be
        // noticed.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(pdf).fileName()});
        bool ok = false;
        tool("qpdf", {"--check", copy}, &ok);
        EXPECT_TRUE(ok) << "qpdf --check " << copy.toStdString();
        // One page fewer, with the turn on the first. The other pages are expected at 0, so the
        // PDF given must not have turned pages of its own.
        QList<int> turns(pages - 1, 0);
        turns[0] = 90;
        EXPECT_EQ(turnsOf(copy), turns);
        // Page p of the copy was page p + 1, whose words are at index p. With three pages, copy
        // pages 1 and 2 are compared with words[1] and words[2], the old pages 2 and 3.
        for (int p = 1; p < pages; ++p)
            EXPECT_EQ(wordsOfPage(copy, p), words[p]) << "kept page " << p;
        EXPECT_EQ(sha(pdf), before) << "the user's file is as it was";
        EXPECT_EQ(QFileInfo(pdf).lastModified(), changed);
    }
};

} // namespace

TEST_F(PreviewHostEdits, ALibrarysStoredPdfIsTurnedAndShortenedInItsCopyOnly) {
    const QString pdf = libraryFile(QStringLiteral("Minutes of the spring meeting"));
    // A missing title would otherwise reach editPdf() as an empty path and fail there less
    // clearly.
    ASSERT_FALSE(pdf.isEmpty());
    editPdf(pdf);
}

// The main road's stored PDF: its test hands the path over when it runs this test on it.
TEST_F(PreviewHostEdits, TheMainRoadsStoredPdfIsTurnedAndShortenedInItsCopyOnly) {
    // The path comes from the environment; run alone, without it, the test is skipped.
    const QString pdf = qEnvironmentVariable("QV_PREVIEW_ROAD_PDF");
    if (pdf.isEmpty()) GTEST_SKIP() << "run by the main road's test on the PDF it stored";
    editPdf(pdf);
}

// A library's JPEG turned: the copy is turned at the resolution the send writes, the user's file
// keeps its bytes.
TEST_F(PreviewHostEdits, ALibrarysJpegIsTurnedInItsCopyOnly) {
    const QString jpeg = libraryFile(QStringLiteral("Garden in March"));
    ASSERT_FALSE(jpeg.isEmpty());
    const QByteArray before = sha(jpeg);
    // Width, height and horizontal resolution, parted by spaces; the check below makes the later
    // access by index valid.
    const QStringList size = tool("identify", {"-format", "%w %h %x", jpeg}).split(u' ');
    ASSERT_EQ(size.size(), 3);
    auto host = shown(record("PHOTO1", {jpeg}));
    ASSERT_EQ(host->mainView()->getPageCount(), 1);
    EXPECT_EQ(host->pageText(), "1 / 1");
    // With a single page there is nothing to move on to.
    EXPECT_FALSE(host->button("next")->isEnabled());
    QTest::mouseClick(host->button("turnRight"), Qt::LeftButton);
    EXPECT_EQ(host->mainView()->getDegreeFromPage(1), "90");
    const QString folder = host->saveEditedCopies(QStringLiteral("Quvindra Zove 1.0"));
    ASSERT_FALSE(folder.isEmpty());
    const QString copy = folder + u'/' + QFileInfo(jpeg).fileName();
    // Adding 0.5 before the cast rounds to the nearest whole number: 299.7 gives 300.
    const int dpi = int(size[2].toDouble() + 0.5);
    // Resolutions from 150 to 600 are kept and others are written as 300: 200 stays 200, while 72
    // becomes 300.
    const int written = dpi < 150 || dpi > 600 ? 300 : dpi;
    // A quarter turn makes the old height the new width. The resolution is left out here because
    // it may change, and is compared on its own below.
    EXPECT_EQ(tool("identify", {"-format", "%w %h %x", copy}).split(u' ').mid(0, 2),
              (QStringList{size[1], size[0]}))
        << "width and height exchanged";
    EXPECT_EQ(int(tool("identify", {"-format", "%x", copy}).toDouble() + 0.5), written);
    EXPECT_EQ(sha(jpeg), before) << "the user's file is as it was";
}
