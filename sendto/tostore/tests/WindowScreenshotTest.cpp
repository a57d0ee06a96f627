// Pictures of the send-to-store window in receipt and invoice mode, light, dark and right to left,
// on a virtual X server, compared with the goldens in tests/goldens. Skipped without Xvfb;
// QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "STQVDazuMainControllor.h"

#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/DBusFixture.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WaitUntil.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::sendto::tostore;
using qv::testing::VirtualDisplay;

namespace {

// Two contents of one small picture each, so that the pictures do not depend on a PDF renderer's
// fonts; the first carries receipt data in the given mode.
QString writeExport(bool invoice) {
    // Writes the page pictures and the export result into a fresh folder and returns the plist's
    // path, ready to be passed to handleOpenDocuments.
    const QString folder = QString::fromStdString(qv::testing::makeTempDir("handover"));
    QVariantList data;
    const char* titles[] = {"Taxi to the airport", "Hotel"};
    for (int i = 0; i < 2; ++i) {
        QImage image(240, 320, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The bar starts at y 20 on the first picture and at y 60 on the second, so the two pages
        // can be told apart in the window.
        painter.fillRect(20, 20 + 40 * i, 200, 30, QColor(30, 90, 160));
        // Painting has to end before the image is saved and goes out of scope.
        painter.end();
        const QString path = QDir(folder).filePath(QStringLiteral("page%1.jpg").arg(i + 1));
        image.save(path, "JPEG", 95);
        // reserveInteger0 chooses between receipt (0) and invoice (1). The date is fixed so that
        // the picture does not change with the day of the run.
        data << QVariantMap{
            {"ContentID", QStringLiteral("x-qvstore://S/Content/p%1").arg(i + 1)},
            {"Title", titles[i]},
            {"DocType", 3},
            {"FileCount", 1},
            {"TotalPageCount", 1},
            {"reserveInteger0", invoice ? 1 : 0},
            {"FileDataArray", QVariantList{QVariantMap{{"FilePath", path}}}},
            {"ReceiptInfo", QVariantMap{{"vendor", "City Cabs"},
                                        {"currencySign", "CAD"},
                                        {"receiptDate", QDateTime(QDate(2024, 5, 17), QTime(0, 0))},
                                        {"reserveText44", "30"},
                                        {"amount", 42.5},
                                        {"tax", 2.13}}}};
    }
    const QVariantMap result{{"CONTENTS", QVariantMap{{"ContentsCount", 2}, {"ContentsData", data}}},
                             {"INFO", QVariantMap{{"ProfileID", "P-shots"}, {"ScannerName", "Falcon"}}}};
    const QString plist = QDir(folder).filePath(QStringLiteral("ExportResult.plist"));
    EXPECT_TRUE(qv::plist::writePlist(plist, result, qv::plist::Format::Xml));
    return plist;
}

// Gives null while no window is shown, so it can be polled. The check for visibility passes over
// hidden windows that an earlier look may have left behind.
QWidget* storeWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("STQVDazuMainWindow") && w->isVisible()) return w;
    return nullptr;
}

// The parameter names the look: its start picks receipt or invoice, and "dark" or "arabic" in it
// picks the palette or the layout direction.
class StoreWindowScreenshots : public ::testing::TestWithParam<const char*> {
protected:
    // The display comes first, since the application cannot start without one, and the font needs
    // the application. A skip or a failed ASSERT here keeps the test body from running.
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("tostore_screenshot_test");
        qv::testing::useGoldenFont();
        std::string error;
        ASSERT_TRUE(qv::testing::ensureSessionBus(&error)) << error;
    }
};

} // namespace

TEST_P(StoreWindowScreenshots, Window) {
    const QString look = QLatin1String(GetParam());
    const bool dark = look.contains(QLatin1String("dark"));
    QPalette palette = qv::testing::windowPalette(dark);
    if (dark) {
        palette.setColor(QPalette::Base, QColor(30, 30, 30));
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Button, QColor(70, 70, 70));
        palette.setColor(QPalette::ButtonText, Qt::white);
    }
    // Palette and direction belong to the whole application, so they are set before the window is
    // built, and anew for each look.
    QApplication::setPalette(palette);
    QApplication::setLayoutDirection(look.contains(QLatin1String("arabic")) ? Qt::RightToLeft
                                                                            : Qt::LeftToRight);

    // The peer stands in for the registration engine. It must be ready before the delegate starts,
    // because its process id is given as the parent's below, where the program itself passes
    // getppid().
    qv::testing::BusPeer engine(QStringLiteral("QvhRegister"),
                                {QStringLiteral("--name"), QStringLiteral("QVXPC_PROCESS_DBREGISTE")});
    ASSERT_TRUE(engine.ready());
    // The close question is answered Don't Delete.
    qv::appkit::AlertPresenter::setCurrent(
        std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 2));
    // The quit hook only sets a flag here, so the test process goes on. It refers to a local
    // variable and is therefore put back at the end.
    bool quit = false;
    quitApplication() = [&] { quit = true; };
    {
        // The inner block ends the delegate's life before the hook and the alert presenter are put
        // back.
        AppDelegate delegate;
        delegate.applicationWillFinishLaunching(engine.pid());
        delegate.handleOpenDocuments({writeExport(look.startsWith(QLatin1String("invoice")))});
        QWidget* window = nullptr;
        // The lambda also keeps the window it finds, so the pointer is set once the wait succeeds.
        ASSERT_TRUE(qv::testing::waitUntil([&] { return (window = storeWindow()) != nullptr; }, 20000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // No caret in the picture: the first title's editor is closed once it has opened.
        ASSERT_TRUE(qv::testing::waitUntil(
            [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, 20000));
        QApplication::focusWidget()->clearFocus();
        window->setFocus();
        const std::string name = "store-window-" + look.toStdString();
        // The comparison gets a function that takes the picture, not a finished one, so it can
        // grab the window again until it has settled. The golden for "invoice-dark" is
        // store-window-invoice-dark.
        qv::testing::compareWithGoldenOnceSettled([window] { return window->grab().toImage(); },
                                                  QV_GOLDEN_DIR, name.c_str());
        // Closing asks the question answered above, and quitting follows later through the event
        // loop, so the delegate must live until the flag is set.
        window->close();
        ASSERT_TRUE(qv::testing::waitUntil([&] { return quit; }, 30000));
    }
    quitApplication() = [] { QCoreApplication::exit(0); };
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

INSTANTIATE_TEST_SUITE_P(Looks, StoreWindowScreenshots,
                         ::testing::Values("receipt-light", "receipt-dark", "invoice-light", "invoice-dark",
                                           "receipt-arabic"),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in test
                             // names, so "receipt-light" runs as receipt_light while its golden
                             // keeps the hyphen.
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
