// Pictures on a virtual X server against the goldens in tests/goldens, within a tolerance: the
// inquiry sheet over the shipped inquiry table in English and Arabic, the re-recognition options in
// their alert, and the data-sync introduction light and dark. Skipped without Xvfb.
// QV_UPDATE_GOLDENS=<names> writes the goldens.
#include "dazu/mainwindow/QVHInquiryWndCtl.h"
#include "dazu/mainwindow/QVHReRecogniseListViewCtl.h"
#include "dazu/mainwindow/QVHShowDataSyncViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/QVAlertDialog.h"
#include "qv/strings/LocalizedString.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QMainWindow>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

// Draws the inquiry sheet, the re-recognition options and the data-sync introduction on a virtual
// display and compares the pictures with stored goldens. Each test first fixes what could change a
// picture, such as texts, palette, locale, region and languages, then shows the widget, lets
// settle() run the event loop for 200 ms so that layout and painting finish, and passes a grab
// function to the comparison. The settings are process-wide, so the fixture and the tests put them
// back for the next picture.
void settle() {
    QDeadlineTimer deadline(200);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The re-recognition alert with the options as its accessory.
qv::appkit::Alert reRecognitionAlert(QVHReRecogniseListViewCtl& options) {
    // The accessory is the live view of the options passed in, so what a test sets on them shows
    // in the dialog. Both callers pass the shared options.
    qv::appkit::Alert alert;
    alert.key = "IDS_Text_Alert_Message_ReRecognise";
    alert.message = "Recognise the text of 3 contents again?";
    alert.buttons = {"Recognise", "Cancel"};
    alert.accessory = options.view();
    return alert;
}

class InquiryScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Checked before the application is made, since that needs the display. The skip returns
        // from SetUp at once and the test body does not run.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvdazumainwindow_inquiry_screenshot_tests");
        qv::testing::useGoldenFont();
        QApplication::setPalette(qv::testing::windowPalette(false));
        // Fixed texts keep the pictures independent of the shipped translations. A key missing
        // from the table comes back as itself and so shows up in the picture.
        routesLocalizer() = [](const QString& key) -> QString {
            static const QHash<QString, QString> texts{
                {"IDS_InquiryWnd_explain",
                 "Describe the problem. The support desk answers with the details below."},
                {"IDS_InquiryWnd_category", "Category"},
                {"IDS_InquiryWnd_classification", "Classification"},
                {"IDS_InquiryWnd_model", "Scanner model"},
                {"IDS_InquiryWnd_inquiries", "Country or region"},
                {"IDS_InquiryWnd_explainDetial", "Details of the problem:"},
                {"IDS_InquiryWnd_troubleDetail", "What happened, and when?"},
                {"IDS_InquiryWnd_NeedLog", "Collect the logs"},
                {"IDS_InquiryWnd_NeedLog_explainDetial", "The logs help the support desk find the cause."},
                {"IDS_UserData_ImExport_NextPage_Button_Title", "Next"},
                {"IDS_Title_Button_Cancel", "Cancel"},
                {"IDS_Text_Alert_Message_ReRecognise_selLanguage_normal", "Choose the language of the text."},
                {"IDS_OMBRA_ReRecognise_AIUse_Msg", "AI text recognition sends the pages to the service."},
                {"IDS_TITLE_PDFSEARCHABLETEXTOCR", "Text recognition"},
                {"IDS_Title_SwitchAI", "Recognise with %@"},
                {"IDS_TITLE_ONECLICKTEXTOCR", "One-click text"},
                {"IDS_TITLE_ONECLICKTEXTOCR_DESC", "Text of every page at once."},
                {"IDS_TITLE_AITEXTOCR_DESC", "Best for handwriting and tables."},
                {"IDS_ReRecogniseAlert_CheckBox_SearchablePDF", "Make the PDF searchable"},
                {"IDS_OCR_AUTO", "Automatic"},
                {"IDS_DESC_SHOWDATASYNCPOPVIEW", "Your documents now sync with the storage service."},
                {"IDS_MainMenu_File_Open", "Open"},
                {"IDS_BTN_CLOSE", "Close"},
            };
            return texts.value(key, key);
        };
    }
    // Palette, default locale, layout direction and localizer belong to the whole process; an
    // Arabic or dark test would otherwise colour the pictures taken after it.
    void TearDown() override {
        QApplication::setPalette(qv::testing::windowPalette(false));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        routesLocalizer() = [](const QString& key) { return key; };
    }
};

TEST_F(InquiryScreenshot, TheSheetInEnglishAndArabic) {
    struct Case {
        bool arabic;
        const char* golden;
    } cases[] = {{false, "inquiry-sheet"}, {true, "inquiry-sheet-arabic"}};
    for (const Case& c : cases) {
        // Set before the sheet is built, so that its widgets are made and laid out in this
        // language and direction from the start.
        QLocale::setDefault(c.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                     : QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(c.arabic ? Qt::RightToLeft : Qt::LeftToRight);
        QVHInquiryWndCtl::resetHooks();
        auto& h = QVHInquiryWndCtl::hooks();
        h.plistPath = [] { return QStringLiteral(QV_INQUIRY_PLIST); };
        // The language is chosen separately from the locale above: this hook answers for the
        // sheet, the default locale for Qt.
        h.preferredLanguages = [&] { return QStringList{c.arabic ? "ar-EG" : "en-US"}; };
        h.systemRegion = [] { return QStringLiteral("DE"); };
        h.selectedDevice = [] { return QStringLiteral("Quvindra Condor"); };
        QMainWindow main;
        main.resize(900, 700);
        main.show();
        h.mainWindow = [&] { return &main; };
        // The state sent on opening goes nowhere; it has no part in the picture.
        h.sendWndState = [](qint64) {};
        QVHInquiryWndCtl ctl;
        ctl.runModelForWindow();
        // The grab below reads the window, so the test stops here if none was loaded.
        ASSERT_TRUE(ctl.isWindowLoaded());
        settle();
        // Given as a function rather than an image, so the comparison can take a fresh picture
        // itself.
        qv::testing::compareWithGoldenOnceSettled([&] { return ctl.window()->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), c.golden);
        // The sheet is ended and the hooks are dropped before the main window, local to this
        // round, is destroyed.
        qv::appkit::SheetRegistry::shared().endSheets(&main);
        QVHInquiryWndCtl::resetHooks();
    }
}

TEST_F(InquiryScreenshot, TheReRecognitionOptionsInTheirAlert) {
    using UIInfo = qv::profiles::UIInfo;
    auto& s = QVHReRecogniseListViewCtl::sources();
    s.ocrHandlerLoaded = [] { return true; };
    s.allOCRLanguages = [] { return QList<UIInfo>{UIInfo(1, 1, QStringLiteral("Japanese"))}; };
    s.languagesByDocType = [](qint64, const QList<UIInfo>&) {
        return QList<UIInfo>{UIInfo(1, 1, QStringLiteral("Japanese")),
                             UIInfo(1, 2, QStringLiteral("English"))};
    };
    // Looks the localizer up on each call and so uses the fixture's table.
    s.localized = [](const QString& key) { return routesLocalizer()(key); };
    // An empty image for each name keeps icons out of the picture.
    s.imageNamed = [](const QString&) { return QImage(); };
    QVHReRecogniseListViewCtl& options = QVHReRecogniseListViewCtl::shared();
    options.setOCRType(OCRType::normalOCR);
    // The type of recognition is set first, and the view is then filled for it.
    options.updateReRecogniseListView(DocType::document, false, {{"bShowOcrView", true}});
    options.updatePopSelectItem(2);
    qv::appkit::QVAlertDialog dialog(reRecognitionAlert(options));
    dialog.show();
    settle();
    qv::testing::compareWithGoldenOnceSettled([&] { return dialog.grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "rerecognise-alert");
    dialog.hide();
    // The options are shared by the process, so these sources would still answer in the next test.
    QVHReRecogniseListViewCtl::resetSources();
}

// The options as the program fills them: the OCR wrapper's language handler of the build reports the
// languages installed on this machine, and the profiles library's table names them. The golden of the
// open list shows the languages of the machine it was taken on (English, French, German, Japanese).
TEST_F(InquiryScreenshot, TheReRecognitionOptionsWithTheMachinesLanguages) {
    // Has to be in the environment before the handler is first asked for, which the reset sources
    // do further down.
    qputenv("QV_LIBRARY_DIR", QV_OCR_HANDLER_DIR);
    QVHReRecogniseListViewCtl::resetSources();
    auto& s = QVHReRecogniseListViewCtl::sources();
    // The real translations replace the fixture's table here, because the language names are to be
    // checked as the program shows them.
    s.localized = [](const QString& key) { return qv::strings::localizedString(key); };
    ASSERT_TRUE(s.ocrHandlerLoaded()) << "the language handler of " << QV_OCR_HANDLER_DIR << " is not loaded";
    const auto all = s.allOCRLanguages();
    // An empty list would leave nothing to offer, and the failure is clearer here than in the
    // picture.
    ASSERT_FALSE(all.isEmpty());
    QVHReRecogniseListViewCtl& options = QVHReRecogniseListViewCtl::shared();
    options.setOCRType(OCRType::normalOCR);
    options.updateReRecogniseListView(DocType::document, false, {{"bShowOcrView", true}});
    QComboBox* list = options._btnOCRLangusgeListPopup;
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 0);
    QStringList offered;
    for (int i = 0; i < list->count(); ++i) {
        offered << list->itemText(i);
        // An untranslated name shows as its key, so an item that begins with IDS_ has no text.
        EXPECT_FALSE(list->itemText(i).startsWith(QLatin1String("IDS_"))) << list->itemText(i).toStdString();
    }
    // Written to the test's output, because the golden depends on the machine: when the pictures
    // differ, this line shows whether the languages do.
    std::printf("offered: %s\n", qPrintable(offered.join(QStringLiteral(", "))));
    qv::appkit::QVAlertDialog dialog(reRecognitionAlert(options));
    dialog.show();
    list->showPopup();
    settle();
    // An open list of a combo box is a top-level window of its own, which a grab of the dialog
    // would not contain.
    QWidget* popup = list->view()->window();
    qv::testing::compareWithGoldenOnceSettled([&] { return popup->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR),
                                              "rerecognise-machine-languages-list");
    // The list is closed before the dialog it belongs to is hidden.
    list->hidePopup();
    dialog.hide();
    QVHReRecogniseListViewCtl::resetSources();
}

TEST_F(InquiryScreenshot, TheDataSyncIntroductionLightAndDark) {
    struct Case {
        bool dark;
        const char* golden;
    } cases[] = {{false, "datasync-light"}, {true, "datasync-dark"}};
    for (const Case& c : cases) {
        // Set before the widgets are made, so that they take their colours from this palette from
        // the start.
        QApplication::setPalette(qv::testing::windowPalette(c.dark));
        // The popover's own background, which the view's clear one lets through in the dark.
        QWidget popover;
        // A plain child container may leave its background unpainted; this fills it with the
        // palette's window colour, which differs between light and dark.
        popover.setAutoFillBackground(true);
        // Owned by the popover as its child and destroyed with it at the end of each round.
        auto* view = new QVHShowDataSyncViewCtl(&popover);
        // The popover is made exactly as large as the view, so the picture has no margin around
        // it.
        popover.resize(view->size());
        popover.show();
        settle();
        qv::testing::compareWithGoldenOnceSettled([&] { return popover.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), c.golden);
    }
}

} // namespace
