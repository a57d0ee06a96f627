// Pictures of the search view on a virtual X server against the goldens in tests/goldens, within a
// tolerance: tokens with the suggestion list open, light and dark; Arabic; the date sheet. Skipped
// without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens.
#include "SearchTestSupport.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/QVHSearchViewCommon.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QDir>
#include <QMap>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;
using searchtest::Host;

namespace {

// Gives each picture the same surroundings: display, font, locale and a history of one entry.
// Whatever a test changes for the whole application is put back afterwards.
class SearchScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Checked before anything else, so that without a display the test is skipped before an
        // application or a window is made.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvdazumainwindow_search_screenshot_tests");
        qv::testing::useGoldenFont();
        // The calendar's first weekday and the date texts follow the locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Starting from an empty folder makes the entry written below the only history the list
        // can show. It begins with "inv", the text openList types, so it is offered there.
        QDir(getQuvindraDazuFolderPath()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(getQuvindraDazuFolderPath()));
        upDateSearchHistoryToLocalFile({{"Keyword", QVariantList{QVariantMap{{"content", "invoice 2019"},
                                                                             {"isSelectSuggestion", false},
                                                                             {"isSingleKeyword", false}}}}});
    }
    void TearDown() override {
        // Palette, locale and layout direction belong to the application, not to a window, and
        // would carry over into the next test of the process.
        QApplication::setPalette(qv::testing::windowPalette(false));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    // Sets the field's ground and text colours on top of the window palette. The tests call it
    // before they make the Host, so the view is built with these colours.
    static void appearance(bool dark) {
        QPalette palette = qv::testing::windowPalette(dark);
        palette.setColor(QPalette::Base, dark ? QColor(30, 30, 30) : QColor(Qt::white));
        palette.setColor(QPalette::Text, dark ? QColor(Qt::white) : QColor(Qt::black));
        QApplication::setPalette(palette);
    }
};

QString english(const QString& key) {
    static const QMap<QString, QString> texts{
        {"IDS_Title_SearchField_Keyword", "Keyword"},
        {"IDS_Title_SearchField_MenuItem_Title", "Title"},
        {"IDS_Title_SearchField_MenuItem_Date", "Date"},
        {"IDS_Title_SearchField_MenuItem_Receipt", "Receipts"},
        {"IDS_Title_SearchField_MenuItem_ReceiptInvoice", "Receipts"},
        {"IDS_Title_Button_Search_History_Delete", "Delete"},
        {"IDS_Search_For_Date_Window_Title", "Search by date"},
        {"IDS_Search_For_Date_Window_Date_Type_Select_title", "Date:"},
        {"IDS_SortButton_MenuItem_ScanDate_Title", "Scan date"},
        {"IDS_SortButton_MenuItem_ModifyDate_Title", "Modified date"},
        {"IDS_SortButton_MenuItem_DraftDate_Title", "Document date"},
        {"IDS_Search_For_Date_Window_Ok_Button_Title", "OK"},
        {"IDS_Search_For_Date_Window_Cancel_Button_Title", "Cancel"},
    };
    // A key without an entry is shown as itself, so a text missing from the table is plain to see
    // in the picture.
    return texts.value(key, key);
}

// Two tokens, "inv" typed and the list open with its history entry and a candidate.
void openList(Host& host) {
    // "Report" is typed without Return; the Title item then turns it into a title token at once.
    // The Receipt item needs no text and adds the second token.
    host.type("Report");
    host.ctl->menuItemAction("Title");
    host.ctl->menuItemAction("Receipt");
    host.type("inv");
    // The timer is fired by hand, and the candidate is handed straight to the view, because the
    // Host's candidate service only records requests and never answers them.
    host.ctl->fireSuggestionTimer();
    host.ctl->candidatesArrived({{"KeywordCandicate", QStringList{"invoice 2020"}}});
    QApplication::processEvents();
}

} // namespace

TEST_F(SearchScreenshot, TokensWithTheListOpenLightDarkAndArabic) {
    struct Case {
        bool dark, arabic;
        const char* golden;
    };
    for (const Case& k : {Case{false, false, "search-list-light"}, Case{true, false, "search-list-dark"},
                          Case{false, true, "search-arabic"}}) {
        SCOPED_TRACE(k.golden);
        // Colours and layout direction are set before the Host is made, so that the view is laid
        // out with them from the start.
        appearance(k.dark);
        QApplication::setLayoutDirection(k.arabic ? Qt::RightToLeft : Qt::LeftToRight);
        Host host(false, false, k.arabic, english);
        openList(host);
        // Without this check a list that failed to open would be reported only as a picture that
        // differs.
        ASSERT_TRUE(host.ctl->suggestionsWindowController()->isVisible());
        host.editor()->setCursorPosition(0); // no caret blink in the picture
        host.editor()->clearFocus();
        QApplication::processEvents();
        // Compares the full width but only the top 160 of the window's 300 pixels, where the field
        // is.
        qv::testing::compareWithGolden(host.window.grab(QRect(0, 0, 600, 160)).toImage(),
                                       QStringLiteral(QV_GOLDEN_DIR), k.golden);
    }
}

TEST_F(SearchScreenshot, TheDateSheet) {
    appearance(false);
    Host host(false, false, false, english);
    host.ctl->menuItemAction("Date");
    auto* sheet = host.ctl->dateSearchWindowController();
    ASSERT_TRUE(sheet->isVisible());
    // A fixed day, with the end four days later on 14 May, keeps the picture from changing with
    // today's date.
    const QDateTime day(QDate(2021, 5, 10), QTime(9, 0));
    sheet->startDatePicker->setDateTime(day);
    sheet->endDatePicker->setDateTime(day.addDays(4));
    sheet->startDateImageButtonAction();
    QApplication::processEvents();
    // Passes a function rather than a finished picture, so that the sheet can be grabbed again
    // while it is still changing.
    qv::testing::compareWithGoldenOnceSettled([&] { return sheet->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "search-date-sheet");
}
