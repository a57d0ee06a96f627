// The outside-service selection sheet on a private X server: the order of its list as a table of
// cases, then the sheet worked with the pointer, its answers and its icons.

#include "qv/cloud/dialogs/QVMCControls.h"
#include "qv/cloud/dialogs/QVMCServiceSelectionSheetWindow.h"

#include "dazu/common/UI/QVButtons.h"
#include "qv/cloud/account/QVServiceIcons.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/WidgetApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>

namespace d = qv::cloud::dialogs;
namespace acc = qv::cloud::account;
using Service = acc::QCExternalService;

namespace {

// Builds a service record from the keys the tests need. The icon key is left out altogether when
// no icon is given, so such a record carries no icon address, rather than an empty one.
Service service(const char* name, qint64 type, qint64 configurable = 0, const char* icon = nullptr) {
    QVariantMap m{{"name", name}, {"type", type}, {"configurable_doctype", configurable}};
    if (icon) m.insert("service_icon_id", icon);
    return Service(m);
}

// Reduces a list to its names so that a whole order is compared at once. A record without a name
// still takes a place, as "?", so the positions after it do not shift.
QStringList names(const QList<Service>& list) {
    QStringList out;
    for (const Service& s : list)
        out << s.name.value_or("?");
    return out;
}

// Without a display the suite's set-up returns before the application exists, so the same check
// must come again before each test: it skips the test before a widget could be made without an
// application.
class ServiceSheet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!qv::testing::VirtualDisplay::shared().ok()) return;
        qv::testing::testApp("qvcloud_dialogs_tests");
        qv::testing::useGoldenFont();
    }
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
    }
    // Runs the event loop while it polls, so events and timers the sheet depends on are still
    // handled. It gives false when the bound passes first, and callers assert on it because the
    // lines after would test an unfinished state.
    static bool waitFor(const std::function<bool()>& done) {
        return QTest::qWaitFor(done, qv::testing::programBoundMs(10000));
    }
};

// A non-zero mask drops a service whose configurable value is set but shares no bit with it:
// Nowhere (1) is missing under 2 and 4, Anywhere (3) only under 4. Services whose type shares a
// bit come first, by name without regard to case; type 0 follows, then the rest.
TEST_F(ServiceSheet, ListsWhatFitsTheDocumentTypeInItsOrder) {
    const QList<Service> list{service("Dropbox", 2),    service("Later", 8),       service("box", 3),
                              service("Nowhere", 2, 1), service("Anywhere", 1, 3), service("First", 0),
                              service("receipts", 4),   service("Alpha", 1),       service("Zed", 6, 0)};
    struct Row {
        uint64_t mask;
        QStringList expected;
    };
    // Under mask 4, box (type 3) stands before Dropbox (type 2), so the trailing group is not in
    // the order of the plain type number; the rows agree with ordering by lowest set bit, then
    // name. Mask 0 filters and groups nothing: all nine come by name.
    for (const Row& row :
         {Row{2, {"box", "Dropbox", "Zed", "First", "Alpha", "Anywhere", "receipts", "Later"}},
          Row{0, {"Alpha", "Anywhere", "box", "Dropbox", "First", "Later", "Nowhere", "receipts", "Zed"}},
          Row{4, {"receipts", "Zed", "First", "Alpha", "box", "Dropbox", "Later"}}})
        EXPECT_EQ(names(*d::QVMCServiceSelectionSheetWindow::sortServiceList(list, row.mask)), row.expected)
            << row.mask;
    // No list stays no list; it does not turn into an empty one.
    EXPECT_FALSE(d::QVMCServiceSelectionSheetWindow::sortServiceList(std::nullopt, 2).has_value());
    EXPECT_EQ(d::ConvertToExColumnID("ExServiceInfo"), 0);
    EXPECT_EQ(d::ConvertToExColumnID("ExDetailButton"), 1);
    EXPECT_EQ(d::ConvertToExColumnID("other"), -1);
}

// Each way of answering gets a new sheet and a new counter, since a sheet answers only once.
// Closing must hide the sheet without destroying it: the test still reads it, clicks it and then
// deletes it itself.
TEST_F(ServiceSheet, TheChoiceOrTheCancelReachesTheDelegateOnce) {
    struct Answer {
        int code = 0;
        std::optional<QString> name;
        int calls = 0;
    };
    for (const bool cancel : {false, true}) {
        auto* sheet = new d::QVMCServiceSelectionSheetWindow;
        Answer answer;
        sheet->delegate = [&](int code, const std::optional<Service>& s) {
            answer.code = code;
            // Code and name are recorded separately, so a cancel can be shown to pass no service
            // at all.
            answer.name = s ? s->name : std::nullopt;
            ++answer.calls;
        };
        sheet->setExServiceList({service("Dropbox", 2), service("box", 2), service("BOX", 2)}, 2);
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        EXPECT_FALSE(sheet->selectButton->isEnabled()) << "nothing selected yet";
        // The last row of the name, whatever its case, stays selected.
        sheet->selectExServiceItem("box");
        // The sorted rows are the two spellings of box at 0 and 1, then Dropbox at 2, so the last
        // match is row 1.
        EXPECT_EQ(sheet->exServiceTableView->currentRow(), 1);
        ASSERT_TRUE(waitFor([&] { return !sheet->loadingExServiceIcons(); }));
        EXPECT_TRUE(sheet->selectButton->isEnabled());
        if (cancel) {
            QTest::mouseClick(sheet->cancelButton, Qt::LeftButton);
            EXPECT_EQ(answer.code, d::kServiceCancelled);
            EXPECT_FALSE(answer.name.has_value());
        } else {
            // A double click accepts its row.
            QTableWidget* table = sheet->exServiceTableView;
            // The rectangle is in viewport coordinates, so the clicks go to the viewport and not
            // to the table. Row 2 differs from the row selected above, which proves that the
            // answer comes from the row clicked.
            const QRect cell = table->visualRect(table->model()->index(2, 0));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            EXPECT_EQ(answer.code, d::kServiceSelected);
            EXPECT_EQ(answer.name, QString("Dropbox"));
        }
        EXPECT_EQ(answer.calls, 1);
        EXPECT_FALSE(sheet->isVisible());
        QTest::mouseClick(sheet->cancelButton, Qt::LeftButton);
        EXPECT_EQ(answer.calls, 1) << "a closed sheet answers no more";
        delete sheet;
    }
}

// Placeholders are kept by service name and live only as long as the sheet, while saved icons are
// files. The table's item gets its icon separately from that store, so each is waited for on its
// own.
TEST_F(ServiceSheet, AnIconThatCannotBeHadShowsThePlaceholderUntilTheSheetCloses) {
    auto* sheet = new d::QVMCServiceSelectionSheetWindow;
    sheet->delegate = [](int, const std::optional<Service>&) {};
    // Not signed in: no icon can be fetched; the service without an icon address gets none.
    sheet->setExServiceList({service("Fetched", 2, 0, "icon-1"), service("Plain", 2)}, 2);
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    ASSERT_TRUE(waitFor([&] { return acc::GetExServiceTempIcon(QString("Fetched")).has_value(); }));
    ASSERT_TRUE(waitFor([&] { return !sheet->exServiceTableView->item(0, 0)->icon().isNull(); }));
    EXPECT_EQ(acc::GetExServiceTempIcon(QString("Fetched"))->size(), QSize(150, 56));
    EXPECT_TRUE(sheet->exServiceTableView->item(1, 0)->icon().isNull());
    EXPECT_FALSE(acc::GetExServiceTempIcon(QString("Plain")).has_value());
    sheet->cancelChangeExServiceAction();
    EXPECT_FALSE(acc::GetExServiceTempIcon(QString("Fetched")).has_value())
        << "placeholders go with the sheet";
    delete sheet;

    // A saved icon is read back from its file, which stays inside the icon folder whatever the name.
    QImage icon(20, 10, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    icon.fill(Qt::red);
    acc::SaveExServiceIcon(QString("../up"), icon);
    const QString folder = *acc::exServiceIconFolder();
    // Used as it stands, "../up" would lead out of the folder; the file name derived from it must
    // be found directly inside.
    EXPECT_TRUE(QFile::exists(folder + "/" + acc::iconFileName("../up")));
    const std::optional<QImage> back = acc::GetExServiceIcon(QString("../up"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), QSize(20, 10));
    EXPECT_FALSE(acc::GetExServiceIcon(QString("never saved")).has_value());
}

// The first part checks colours on buttons that are never shown; the second needs a visible page,
// because the waiting state is followed through its controls.
TEST_F(ServiceSheet, TheButtonsFollowTheirStateAndTheWaitingPageRestoresItsControls) {
    d::PlumeCustomButtonBlue blue("Go");
    EXPECT_EQ(blue.currentBackgroundColor(), QColor(0x2D, 0x82, 0xDC));
    blue.setEnabled(false);
    EXPECT_EQ(blue.currentBackgroundColor(), QColor(0xB3, 0xB3, 0xB3));
    EXPECT_EQ(blue.currentTitleColor(), QColor(0xF2, 0xF2, 0xF2));
    d::PlumeCustomButtonGray gray("Back");
    EXPECT_EQ(gray.currentBackgroundColor(), QColor(0x88, 0x88, 0x88));
    // The highest of the three bytes is red: 0x39AAFF gives 0x39, 0xAA and 0xFF for red, green and
    // blue.
    EXPECT_EQ(d::PlumeCustomButton::getColorWithHex(0x39AAFF), QColor(0x39, 0xAA, 0xFF));

    d::QVMCButton main("qvmc_wizard_main_button", "Next");
    // With both flags off the fill is the base blue; the first flag lightens it, and the second,
    // on top of the first, lightens it again.
    EXPECT_EQ(main.fillColor(false, false), QColor(0x2D, 0x82, 0xDC));
    EXPECT_EQ(main.fillColor(true, false), QColor(0x55, 0xAA, 0xF0));
    EXPECT_EQ(main.fillColor(true, true), QColor(0x9B, 0xCD, 0xFA));
    // A link button has a title colour but no fill, and an unknown identifier has no title colour
    // either.
    EXPECT_FALSE(d::QVMCButton("qvmc_wizard_link_button_help").fillColor(false, false).has_value());
    EXPECT_EQ(d::QVMCButton("qvmc_wizard_link_button_help").titleColor(), QColor(0, 0x7A, 0xFF));
    EXPECT_FALSE(d::QVMCButton("other").titleColor().has_value());

    d::QVMCBaseView page;
    auto* next = new QPushButton("Next", &page);
    auto* off = new QPushButton("Off", &page);
    // Switched off before the waiting starts, to show that the end of waiting restores the earlier
    // state and does not simply enable everything.
    off->setEnabled(false);
    auto* inner = new QWidget(&page);
    // The container itself must not count as a control, yet the button within it must be found, so
    // the search has to go below the direct children.
    inner->setFocusPolicy(Qt::NoFocus);
    auto* deep = new QPushButton("Deep", inner);
    page.progressIndicator = new QProgressBar(&page);
    // Hidden explicitly, since showing the page would otherwise show this child too and the later
    // wait for it would prove nothing.
    page.progressIndicator->hide();
    page.mainButton = next;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The three are Next, Off and Deep: a disabled control is counted as well.
    EXPECT_EQ(d::QVMCBaseView::getResponedControls(&page).size(), 3); // the indicator takes no focus
    page.setWaitting(true);
    ASSERT_TRUE(waitFor([&] { return !next->isEnabled() && !deep->isEnabled(); }));
    ASSERT_TRUE(waitFor([&] { return page.progressIndicator->isVisible(); }));
    page.setWaitting(false);
    ASSERT_TRUE(waitFor([&] { return next->isEnabled() && deep->isEnabled(); }));
    EXPECT_FALSE(off->isEnabled()) << "a control that was off stays off";
    EXPECT_FALSE(page.progressIndicator->isVisible());
}

// Palette and default locale belong to the whole process, so they are set before each sheet is
// made and put back at the end; otherwise later tests would inherit the Arabic locale of the last
// look.
TEST_F(ServiceSheet, LooksAsItsPicturesInLightDarkAndArabic) {
    struct Look {
        const char* name;
        bool dark, arabic;
    };
    const QPalette before = QApplication::palette();
    for (const Look& look : {Look{"service-sheet", false, false}, Look{"service-sheet-dark", true, false},
                             Look{"service-sheet-arabic", false, true}}) {
        QPalette palette = qv::testing::windowPalette(look.dark);
        // Item views paint their background from Base and their text from Text, so both are fixed
        // here to keep the table the same in every run.
        palette.setColor(QPalette::Base, look.dark ? QColor(30, 30, 30) : QColor(Qt::white));
        palette.setColor(QPalette::Text, look.dark ? QColor(Qt::white) : QColor(Qt::black));
        QApplication::setPalette(palette);
        QLocale::setDefault(look.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                        : QLocale(QLocale::English));
        auto* sheet = new d::QVMCServiceSelectionSheetWindow;
        sheet->delegate = [](int, const std::optional<Service>&) {};
        sheet->setExServiceList({service("Dropbox", 4), service("box", 4), service("Photos", 8)}, 4);
        sheet->selectExServiceItem("Dropbox");
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        EXPECT_EQ(sheet->layoutDirection(), look.arabic ? Qt::RightToLeft : Qt::LeftToRight);
        ASSERT_TRUE(waitFor([&] { return sheet->selectButton->isEnabled(); })) << look.name;
        // Both services of type 4 match and sort as box, Dropbox, with Photos (8) after them, so
        // Dropbox is row 1.
        EXPECT_EQ(sheet->exServiceTableView->currentRow(), 1) << look.name;
        qv::testing::compareWithGoldenOnceSettled([&] { return sheet->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), look.name);
        sheet->cancelChangeExServiceAction();
        delete sheet;
    }
    QLocale::setDefault(QLocale(QLocale::English));
    QApplication::setPalette(before);
}

} // namespace
