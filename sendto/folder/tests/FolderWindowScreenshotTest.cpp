// Pictures of the folder window, registered and not registered, light, dark and right to left, and
// with its file-server tab chosen, on a virtual X server, compared with the goldens in tests/goldens.
// Skipped without Xvfb; QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "STLauncherController.h"

#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"
#include "qv/testing/WidgetApp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using qv::testing::VirtualDisplay;

namespace {

// Three documents of one page each, the last a photo; every file is a small picture, so that the
// pictures do not depend on a PDF renderer's fonts.
QString writeExport(bool notRegistered) {
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("handover"));
    QVariantList data;
    const char* titles[] = {"Invoice March", "Contract", "Holiday"};
    for (int i = 0; i < 3; ++i) {
        QImage image(240, 320, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(20, 20 + 40 * i, 200, 30, QColor(30, 90, 160));
        painter.end();
        const QString path = QDir(folder).filePath(QStringLiteral("page%1.jpg").arg(i + 1));
        image.save(path, "JPEG", 95);
        QVariantMap content{
            {"Title", titles[i]},        {"DisplayName", titles[i]},
            {"DocType", i == 2 ? 4 : 1}, {"FileCount", 1},
            {"TotalPageCount", 1},       {"FileDataArray", QVariantList{QVariantMap{{"FilePath", path}}}}};
        if (i == 2) content.insert("PhotoDate", "20240101");
        data << content;
    }
    QVariantMap result{{"CONTENTS", QVariantMap{{"ContentsCount", 3}, {"ContentsData", data}}},
                       {"INFO", QVariantMap{{"ProfileID", "P-shots"}, {"ScannerName", "Falcon"}}}};
    if (notRegistered) result.insert("NOTREGISTERTOHOME", 1);
    const QString plist = QDir(folder).filePath(QStringLiteral("ExportResult.plist"));
    EXPECT_TRUE(qv::plist::writePlist(plist, result, qv::plist::Format::Xml));
    return plist;
}

QWidget* folderWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("STFMainWindow") && w->isVisible()) return w;
    return nullptr;
}

class FolderWindowScreenshots : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("dirsave_screenshot_test");
        qv::testing::useGoldenFont();
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
    }
};

} // namespace

TEST_P(FolderWindowScreenshots, Window) {
    const QString look = QLatin1String(GetParam());
    QPalette palette = qv::testing::windowPalette(look.contains(QLatin1String("dark")));
    if (look.contains(QLatin1String("dark"))) {
        palette.setColor(QPalette::Base, QColor(30, 30, 30));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Button, QColor(70, 70, 70));
        palette.setColor(QPalette::ButtonText, Qt::white);
    }
    QApplication::setPalette(palette);
    QApplication::setLayoutDirection(look.contains(QLatin1String("arabic")) ? Qt::RightToLeft
                                                                            : Qt::LeftToRight);

    qv::testing::BusPeer engine(QStringLiteral("QvhRegister"),
                                {QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_DBREGISTE")});
    ASSERT_TRUE(engine.ready());
    qputenv("QV_LIBRARY_DIR", QV_DIRSAVE_PLUGIN_DIR);
    qv::appkit::AlertPresenter::setCurrent(
        std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 2));
    bool quit = false;
    {
        qv::sendto::STLauncherController controller(qv::sendto::LauncherKind::Folder);
        controller.quitApplication = [&](int) { quit = true; };
        controller.applicationWillFinishLaunching(engine.pid());
        controller.handleOpenDocuments({writeExport(look.startsWith(QLatin1String("notregistered")))},
                                       engine.pid());
        QWidget* window = nullptr;
        ASSERT_TRUE(qv::testing::waitUntil([&] { return (window = folderWindow()) != nullptr; }, 20000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // No caret in the picture: the first name's editor is closed.
        QApplication::focusWidget() ? QApplication::focusWidget()->clearFocus() : void();
        window->setFocus();
        // The file-server tab chosen: its address and folder fields with their history buttons.
        if (look.contains(QLatin1String("fileserver"))) {
            auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("tvSaveFolderTab"));
            ASSERT_NE(tabs, nullptr);
            tabs->setCurrentIndex(1);
        }
        // The name editor the window opens for typing is closed before each picture: without focus
        // (a window not yet active on a loaded machine) clearing the focus above leaves it open.
        const auto closeNameEditors = [window] {
            for (QLineEdit* editor : window->findChildren<QLineEdit*>())
                if (editor->parentWidget() &&
                    qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget()))
                    QTest::keyClick(editor, Qt::Key_Escape);
        };
        const std::string name = "folder-window-" + look.toStdString();
        qv::testing::compareWithGoldenOnceSettled(
            [window, closeNameEditors] {
                closeNameEditors();
                return window->grab().toImage();
            },
            QV_GOLDEN_DIR, name.c_str());
        window->close();
        ASSERT_TRUE(qv::testing::waitUntil([&] { return quit; }, 30000));
    }
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Looks, FolderWindowScreenshots,
                         ::testing::Values("registered-light", "registered-dark", "registered-arabic",
                                           "notregistered-light", "registered-fileserver-light"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
