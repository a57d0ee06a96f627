// Pictures of the data-sync sidebar light and dark, the cloud-service and the help sidebars, and
// the data-sync progress sheet at 3 of 10 in English and Arabic, on a virtual X server, compared
// with the goldens in tests/goldens within a tolerance. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names>
// writes the goldens instead.
#include "dazu/common/QVHProgressIndicator.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/sidebar/QVHInquirySidebarViewCtrl.h"
#include "dazu/sidebar/QVHSidebarViewCtl_DataSync.h"
#include "dazu/sidebar/QVHSidebarViewCtl_QVCloud.h"
#include "dazu/sidebar/QVProgressWndCtlForDataSync.h"

#include "qv/defaults/Defaults.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QStyle>
#include <QThread>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

// Looks up the fixed English text for a localization key. A key that is not in the table comes
// back unchanged, so a sidebar asking for a new text shows the raw key in its picture until the
// text is added here.
QString english(const QString& key) {
    static const QHash<QString, QString> texts{
        {"IDS_QCloud_Sidebar_DocType", "Document types"},
        {"IDS_QCloud_Sidebar_Document", "Documents"},
        {"IDS_QCloud_Sidebar_NameCard", "Business cards"},
        {"IDS_QCloud_Sidebar_Receipt", "Receipts"},
        {"IDS_QCloud_Sidebar_Photo", "Photos"},
        {"IDS_QCloud_Sidebar_Cloud", "Cloud"},
        {"IDS_QCloud_Sidebar_Sended", "Sent"},
        {"IDS_QCloud_Sidebar_SendWait", "Waiting to send"},
        {"IDS_QCloud_Sidebar_SendFailed", "Send failed"},
        {"IDS_Sidebar_Inquiry_Item_Title", "Help and support"},
        {"IDS_MainMenu_Help_QuvindraDazuHelp", "Help"},
        {"IDS_MainMenu_Help_NormalQuestions", "Frequent questions"},
        {"IDS_MainMenu_Help_AskUseMethod", "Ask how to use"},
        {"IDS_DATASYNC_PROGRESS_WINDOW_TITLE", "Saving synced files..."},
        {"IDS_DATASYNC_PROGRESS_WINDOW_DEALCONTNT_TIP", "Now:"},
        {"IDS_ProgressWnd_CancelBtn_Title", "Cancel"},
    };
    return texts.value(key, key);
}

// Runs the event loop in short turns until the condition holds or 20 seconds have passed. The
// condition is tested before the deadline, so one that already holds returns true without any
// events being processed.
bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Replaces the application's palette and delivers the queued events before returning, so widgets
// that already exist have heard of the change when the next picture is taken.
void setAppearance(bool dark) {
    QPalette palette = qv::testing::windowPalette(dark, Qt::white, QColor(30, 32, 34));
    palette.setColor(QPalette::Text, dark ? QColor(232, 232, 232) : QColor(Qt::black));
    palette.setColor(QPalette::Button, dark ? QColor(90, 92, 94) : QColor(236, 236, 236));
    QApplication::setPalette(palette);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

class FixedSidebarScreenshot : public ::testing::Test {
protected:
    // The order matters: Qt reads the two environment variables when the application starts, so
    // they are set before testApp, and the skip comes first so that no application is started
    // without a display. Fixed DPI and scale keep the picture's pixel size the same on each
    // machine.
    void SetUp() override {
        qputenv("QT_FONT_DPI", "96");
        qputenv("QT_SCALE_FACTOR", "1");
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvdazusidebar_fixed_screenshot_tests");
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        routesLocalizer() = english;
        // Selection and expansion are read from these stored values. Removing them makes each
        // sidebar open as on a first start, whatever an earlier test left behind.
        for (const char* k : {"SelectedCloudSyncItemType", "ExpandedCloudSyncViewItems",
                              "SelectedCloudItemType", "ExpandedCloudViewItems", "IsInquirySidebarExpanded"})
            qv::Defaults::standard()->remove(QLatin1String(k));
    }
    // Palette, locale, layout direction and localizer belong to the whole process, so they are put
    // back here; otherwise the Arabic pass would leave later tests mirrored.
    void TearDown() override {
        setAppearance(false);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        routesLocalizer() = [](const QString& k) { return k; };
    }
    // The size is set before the widget is shown, and the events are processed before the grab, so
    // the layout has settled at 218 by 240 when the image is taken.
    static QImage picture(QWidget& sidebar) {
        sidebar.resize(218, 240);
        sidebar.show();
        QApplication::processEvents();
        return sidebar.grab().toImage();
    }
    static void compare(const QImage& image, const char* golden) {
        qv::testing::compareWithGolden(image, QStringLiteral(QV_GOLDEN_DIR), golden);
    }
};

} // namespace

TEST_F(FixedSidebarScreenshot, DataSyncLightAndDarkCloudAndHelp) {
    for (const bool dark : {false, true}) {
        setAppearance(dark);
        QVHSidebarViewCtl_DataSync sidebar({english, {}, {}});
        // With animation off, an expanding group reaches its final position at once and the grab
        // cannot catch it halfway.
        sidebar.sidebarView()->setAnimated(false);
        sidebar.sidebarView()->applyAppearance();
        compare(picture(sidebar), dark ? "datasync-sidebar-dark" : "datasync-sidebar-light");
    }
    setAppearance(false);
    QVHSidebarViewCtl_QVCloud cloud({english, {}, {}});
    cloud.sidebarView()->setAnimated(false);
    compare(picture(cloud), "cloud-sidebar");
    QVHInquirySidebarViewCtrl inquiry({english, {}, {}});
    inquiry.sidebarView()->setAnimated(false);
    // The help sidebar does not go through picture(), which would stretch it to 240 high. It is
    // drawn at 103, with its scroll view at 101.
    inquiry.resize(218, 103);
    inquiry.scrollSidebarView()->resize(218, 101);
    inquiry.show();
    QApplication::processEvents();
    compare(inquiry.grab().toImage(), "inquiry-sidebar");
}

TEST_F(FixedSidebarScreenshot, ProgressSheetAtThreeOfTenInEnglishAndArabic) {
    QWidget mainWindow;
    mainWindow.setProperty(kWindowControllerProperty, QLatin1String(kMainWindowController));
    mainWindow.resize(700, 400);
    mainWindow.show();
    // Both passes use this one shared controller, so each pass has to end its sheet before the
    // next one starts.
    QVProgressWndCtlForDataSync* c = QVProgressWndCtlForDataSync::shareWndCtl();
    // A moving busy image would make the picture depend on the moment of the grab.
    c->animatesBusyImage = false;
    for (const bool arabic : {false, true}) {
        // Locale and direction are set before the sheet is run, so that it is laid out and its
        // numbers are formatted for the language of this pass.
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        c->runProgressWindow(0, 10);
        ASSERT_TRUE(waitUntil([&] { return c->bProgressWndCtlIsShow(); }));
        c->setProgressInfo(0, {{"COMPLETE_COUNT", 3}, {"TOTAL_COUNT", 10}, {"CurrentTitle", "Minutes.pdf"}},
                           "S-1");
        // In the right-to-left pass the indicator holds the remainder, 10 - 3 = 7, instead of 3.
        // Waiting for the value also makes sure that the progress info has reached the sheet
        // before it is drawn.
        ASSERT_TRUE(waitUntil([&] { return c->progressIndicator->doubleValue() == (arabic ? 7 : 3); }));
        // Its Cancel is drawn as the default button of the active window: the X server's focus comes
        // in its own time, on a busy machine after the values.
        c->window()->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return c->window()->isActiveWindow(); }))
            << "the sheet did not become active";
        QApplication::processEvents();
        compare(c->window()->grab().toImage(), arabic ? "datasync-progress-arabic" : "datasync-progress");
        c->endProgressWindow();
        // The next pass waits for the sheet to be shown; if this one were still up, that wait
        // would succeed at once on the old sheet.
        ASSERT_TRUE(waitUntil([&] { return !c->bProgressWndCtlIsShow(); }));
    }
}
