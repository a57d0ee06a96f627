// Pictures of the error sheet with its link line and Help button, light and dark, and of the support
// inquiry alert with its move button, on a virtual X server, compared with the goldens in tests/goldens
// within a tolerance. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "dazu/common/AlertofHelp.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"

#include "dazu/state/TaskErrors.h"

#include "qv/appkit/AppKit.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPalette>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

QApplication& app() {
    return qv::testing::testApp("qvdazucommon_error_screenshot_tests");
}

// The button colours are set explicitly on top of the window palette, so that the pictures depend
// on fixed values. The palette belongs to the whole application, which is why TearDown goes back
// to the light one.
void setAppearance(bool dark) {
    QPalette palette = qv::testing::windowPalette(dark);
    palette.setColor(QPalette::ButtonText, dark ? QColor(Qt::white) : QColor(Qt::black));
    palette.setColor(QPalette::Button, dark ? QColor(90, 92, 94) : QColor(236, 236, 236));
    palette.setColor(QPalette::Midlight, dark ? QColor(120, 122, 124) : QColor(202, 202, 202));
    QApplication::setPalette(palette);
}

// Gives the sheets readable text of realistic length. A key missing from the table comes back as
// itself, so it would be visible in the picture.
QString text(const QString& key) {
    static const QHash<QString, QString> table = {
        {QStringLiteral("IDS_Error_LocalFileNotExist"),
         QStringLiteral("The file of this document cannot be found.")},
        {QStringLiteral("IDS_Access_Check_Link_Message"), QStringLiteral("Check the access to the folder")},
        {QStringLiteral("IDS_Title_Button_OK"), QStringLiteral("OK")},
        {QStringLiteral("IDS_Title_Button_Cancel"), QStringLiteral("Cancel")},
        {QStringLiteral("IDS_BTN_MOVE"), QStringLiteral("Move")},
        {QStringLiteral("IDS_Inquiry_Move"),
         QStringLiteral("Contact the support centre of your region on its web page.")},
    };
    return table.value(key, key);
}

class ErrorScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping returns from SetUp at once, before the application is created, as a
        // QApplication that finds no display ends the process. mainWindow stays null then.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        qv::testing::useGoldenFont();
        routesLocalizer() = text;
        installTaskErrorMessages();
        // The standard presenter puts up real dialogs, which the pictures need; a recording one
        // would leave nothing to grab.
        qv::appkit::AlertPresenter::setCurrent(std::make_unique<qv::appkit::StandardAlertPresenter>());
        mainWindow = std::make_unique<QWidget>();
        mainWindow->setProperty(kWindowControllerProperty, QLatin1String(kMainWindowController));
        mainWindow->resize(700, 400);
        mainWindow->show();
    }
    void TearDown() override {
        // TearDown runs after a skipped SetUp too, and then there is nothing to undo.
        if (!mainWindow) return;
        // Sheets still open after a failed check are ended while their window exists.
        qv::appkit::SheetRegistry::shared().endSheets(mainWindow.get());
        setAppearance(false);
        routesLocalizer() = [](const QString& key) { return key; };
        mainWindow.reset();
    }
    // Takes the picture of the one sheet on the main window and then ends it, so that the next
    // alert on the same window again finds itself alone. Without a sheet it returns a null image:
    // the EXPECT above the guard reports the failure but does not leave the method.
    QImage sheetShot() {
        const QList<QDialog*> sheets = qv::appkit::SheetRegistry::shared().sheets(mainWindow.get());
        EXPECT_EQ(sheets.size(), 1);
        if (sheets.isEmpty()) return {};
        // Events are processed for a fixed 200 ms so that layout and painting are finished before
        // the grab.
        QDeadlineTimer settle(200);
        while (!settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QImage shot = sheets.front()->grab().toImage();
        qv::appkit::SheetRegistry::shared().endSheets(mainWindow.get());
        return shot;
    }
    std::unique_ptr<QWidget> mainWindow;
};

} // namespace

TEST_F(ErrorScreenshot, ErrorSheetWithLinkAndHelpLightAndDark) {
    for (const auto& [dark, golden] :
         {std::pair{false, "error-sheet-light"}, std::pair{true, "error-sheet-dark"}}) {
        // The palette is changed before the alert is made, so the sheet is built in the colours it
        // is compared in. Code 22 is used because it brings both the link line and the Help
        // button.
        setAppearance(dark);
        const QVHError error(getuserInfo(22, {text(QStringLiteral("IDS_Title_Button_OK"))}, {}));
        QVHCommonMessage::create(mainWindow.get(), error, QString(), 22)
            ->showSheetModalDialogWith(AlertStyle::critical);
        qv::testing::compareWithGolden(sheetShot(), QStringLiteral(QV_GOLDEN_DIR), golden);
    }
}

TEST_F(ErrorScreenshot, InquiryAlertWithItsMoveButton) {
    auto helper = AlertofHelp::create();
    helper->helpAlert(std::nullopt, QStringLiteral("OK"), QStringLiteral("Move"),
                      QStringLiteral("IDS_Inquiry_Move"), false, nullptr, QStringLiteral("DE"),
                      AlertStyle::informational, QString());
    // The callbacks are empty because nobody answers: sheetShot() ends the sheet. The main window
    // has to be the parent, as only its sheets are searched.
    helper->show(mainWindow.get(), {}, {});
    qv::testing::compareWithGolden(sheetShot(), QStringLiteral(QV_GOLDEN_DIR), "inquiry-move-alert");
}
