// Pictures of the viewer's window on a virtual X server with three of a library's pages selected:
// light, dark and the Arabic window (mirrored), compared with the goldens in tests/goldens. Skipped without
// Xvfb; QV_UPDATE_GOLDENS=<names> writes the goldens instead.

#include "ArchiveBrowserWindow.h"
#include "HandOverFixture.h"
#include "StoredContent.h"

#include "qv/appkit/AppKit.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>

#include <gtest/gtest.h>

namespace qv::archivebrowser {
namespace {

using qv::testing::VirtualDisplay;

// The parameter names the look. It picks palette and locale in SetUp, and the content id and the
// golden's name in the test.
class ArchiveBrowserScreenshots : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Skipping returns from SetUp at once and leaves out the test body; TearDown still runs.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvarchivebrowser_screenshot_tests");
        qv::testing::useGoldenFont();
        ::setenv("QV_LIBRARY_DIR", QV_TEST_LIBRARY_DIR, 1);
        const QString look = GetParam();
        // The Arabic look shares the light palette; only its locale differs.
        QApplication::setPalette(qv::testing::windowPalette(look == "dark"));
        QLocale::setDefault(look == "arabic" ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::RecordingAlertPresenter>());
    }
    // Locale and presenter belong to the whole process and would otherwise carry over into the
    // next look.
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
};

TEST_P(ArchiveBrowserScreenshots, ThreeSelectedPages) {
    // Each look gets a folder of its own, such as raw/SH/SHdark, so the pages of one run never mix
    // with those of another.
    const QString id = QStringLiteral("SH%1").arg(GetParam());
    // The pages of a library: its JPEG contents.
    QString error;
    const auto library = qv::testing::LibraryFixture::make(
        QString::fromStdString(qv::testing::makeTempDir("library")), &error);
    ASSERT_TRUE(library) << error.toStdString();
    StoredContent content(storedContentFolder(id));
    int n = 0;
    // Takes the first four contents of file type 2. The counter serves as page name and image
    // index, from 1 to 4.
    for (const qv::testing::LibraryContent& c : library->contents())
        if (c.fileType == 2 && n < 4) {
            ++n;
            content.addPageFrom(QString::number(n), n, c.fullPath);
        }
    ASSERT_EQ(n, 4);
    OVDataController data(QString::fromStdString(qv::paths::cacheHome()) + "/ArchiveBrowser");
    ASSERT_EQ(data.loadPlists(OVDataController::plistsInFolder(content.folder()),
                              LauncherKind::HomeApplication, content.folder()),
              0);
    ArchiveBrowserWindow window(data, QString::fromStdString(qv::paths::workDir()) + "/results-" + id);
    // The size is fixed because the picture is compared with a stored one.
    window.setFixedSize(900, 620);
    window.move(0, 0);
    window.show();
    window.activateWindow();
    QListWidget* thumbnails = window.findChild<QListWidget*>("thumbnails");
    ASSERT_TRUE(thumbnails);
    // Pages 1 to 3 selected, the second one shown.
    thumbnails->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    // Going through the selection model adds rows 0 and 2 without moving the current row, so page
    // 2 stays the shown one.
    for (int row : {0, 2})
        thumbnails->selectionModel()->select(thumbnails->model()->index(row, 0), QItemSelectionModel::Select);
    // The window is handed over as a function that grabs it, so a picture can be taken whenever
    // the comparison needs one. The golden's name is, for example, "window-dark".
    qv::testing::compareWithGoldenOnceSettled([&] { return window.grab().toImage(); }, QV_GOLDEN_DIR,
                                              (QString("window-") + GetParam()).toUtf8().constData());
}

INSTANTIATE_TEST_SUITE_P(Looks, ArchiveBrowserScreenshots, ::testing::Values("light", "dark", "arabic"));

} // namespace
} // namespace qv::archivebrowser
