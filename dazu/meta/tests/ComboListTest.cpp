// The combo-box cell and the shared item list offscreen: the list's sizes and place, the filter,
// picking, Escape, Return and deleting, and what closes the list.
#include "dazu/meta/QVHComboboxTableCellView.h"
#include "dazu/meta/QVHDeleteItemComBoboxWc.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

QApplication* app() {
    static QApplication* a = [] {
        // This has to precede the construction below, which picks the platform plugin; the tests
        // then run without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumeta_combo_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
QApplication* const kApp = app();

// The id is the length of the text, so items such as A1 and A2 share one. The tests therefore tell
// items apart by their value.
QVariantList values(const QStringList& texts) {
    QVariantList items;
    for (const QString& t : texts)
        items << QVariantMap{{"value", t}, {"id", t.size()}};
    return items;
}
// Items for a category cell carry their text under "title", where those from values() use "value".
QVariantList titles(const QStringList& texts) {
    QVariantList items;
    for (const QString& t : texts)
        items << QVariantMap{{"title", t}};
    return items;
}
QStringList shown(const QVHDeleteItemComBoboxWc& list, const char* key = "value") {
    QStringList texts;
    for (const QVariant& item : list.ShowData)
        texts << item.toMap().value(key).toString();
    return texts;
}

// A window with one combo cell and a field to move the focus to; every callback recorded.
struct Cell {
    // The window is declared first because the two widgets below are created as its children. It
    // also deletes them, so the raw pointers need no clean-up.
    QWidget window;
    QVHComboboxTableCellView* cell = new QVHComboboxTableCellView(&window);
    QLineEdit* elsewhere = new QLineEdit(&window);
    QStringList commits, subcategories, resets;
    QVariantList deletions;
    QVHDeleteItemComBoboxWc& list = QVHDeleteItemComBoboxWc::share();

    // Builds a cell at rest: label, shown value and initial value agree, so a later commit can
    // come only from what the test does. The callbacks are in place before the items are set and
    // settextaction() is called. They capture this, so the object must stay where it was built.
    Cell(const QString& text, bool userItems, const QVariantList& items, int y = 10) {
        window.resize(400, 600);
        cell->setGeometry(10, y, 200, 22);
        elsewhere->setGeometry(10, 300, 100, 22);
        cell->isShowDeleteBtn = userItems;
        cell->label->setText(text);
        cell->itemShowValue = cell->itemInitialValue = text;
        cell->rowKey = QStringLiteral("vendor");
        cell->setcomboxvalue = [this](const QString& key, const QString& v) {
            EXPECT_EQ(key, QStringLiteral("vendor"));
            commits << v;
        };
        cell->updateSubcategory = [this](const QString&, const QString& v) { subcategories << v; };
        cell->resttext = [this](const QString& key) { resets << key; };
        cell->deleteitemvalue = [this](const QVariantMap& item) { deletions << item; };
        cell->setArrdatasource(items);
        cell->settextaction();
        window.show();
        window.activateWindow();
        QCoreApplication::processEvents();
    }
    // The list is shared and outlives this window. It is closed and taken out of the window while
    // the window still exists, since a QWidget deletes its children and the next test would then
    // use a dead list.
    ~Cell() {
        if (list.isShowInParentWindow) list.closeWindow(false);
        list.setParent(nullptr);
    }
    // Brings the row into view and lets the layout settle before clicking it. The childAt() check
    // makes sure the row's cell is the topmost widget at that point, because mouseClick() would
    // reach the target even if something covered it. A failed assertion here leaves this function
    // and not the calling test.
    void clickRow(int row) {
        list.selected(row);
        QCoreApplication::processEvents();
        QWidget* target = list.cellAt(row);
        ASSERT_EQ(window.childAt(target->mapTo(&window, QPoint(20, 10))), target);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(20, 10));
    }
};

} // namespace

TEST(ComboList, SizesPlaceAndReach) {
    struct Case {
        int items;
        int height, rows;
    };
    // A row is 22 high and the list adds 2: three items give 3 * 22 + 2 = 68. From five rows on
    // the height stays at 5 * 22 + 2 = 112 and the rest is scrolled to, and 25 items are cut to 20
    // rows.
    for (const Case& c : {Case{0, 2, 0}, Case{3, 68, 3}, Case{7, 112, 7}, Case{25, 112, 20}}) {
        QStringList texts;
        for (int i = 0; i < c.items; ++i)
            texts << QStringLiteral("Vendor %1").arg(i);
        Cell cell(QString(), true, values(texts));
        cell.cell->openItemsListWindow();
        ASSERT_TRUE(cell.list.isShowInParentWindow);
        EXPECT_EQ(cell.list.height(), c.height) << c.items;
        EXPECT_EQ(cell.list.numberOfRows(), c.rows) << c.items;
        EXPECT_EQ(cell.list.geometry().top(), 10 + 22 + 2) << "2 points below the cell";
        EXPECT_EQ(cell.list.width(), 200);
    }
    // Near the bottom of the window the list goes above, 2 points over the cell.
    Cell low(QString(), true, values({"A", "B", "C"}), 560);
    // The cell ends at 560 + 22 = 582, and a list of three rows below it would reach 584 + 68 =
    // 652 in a window 600 high. In the check below 1 is added because QRect::bottom() is the last
    // row inside the rectangle.
    low.cell->openItemsListWindow();
    EXPECT_FALSE(low.list.isDownShow);
    EXPECT_EQ(low.list.geometry().bottom() + 1, 560 - 2);

    // A fixed list without items has no button: the label reaches 2 points from the edge and Down
    // opens nothing.
    Cell empty(QStringLiteral("x"), false, {});
    EXPECT_TRUE(empty.cell->dropDownBtn->isHidden());
    EXPECT_EQ(empty.cell->labelRigthtSpace, 2);
    empty.cell->label->setFocus();
    QTest::keyClick(empty.cell->label, Qt::Key_Down);
    EXPECT_FALSE(empty.list.isShowInParentWindow);
}

TEST(ComboList, FilterLeavesOutTheTextAndMatchesPrefixesFoldedOnce) {
    Cell cell(QStringLiteral("Food"), true, values({"Food", "Fog", "Tofu", " fo ", "fOLK", "Bread"}));
    cell.cell->openItemsListWindow();
    EXPECT_EQ(shown(cell.list), (QStringList{"Fog", "Tofu", " fo ", "fOLK", "Bread"}));
    // The spaces around the text and the case are ignored, so "Food", "Fog" and "fOLK" match the
    // prefix "fo". "Tofu" has it in the middle and stays out, and " fo " is left out as the text
    // itself. On opening, by contrast, the other items were listed without matching a prefix.
    cell.list.matchItem(QStringLiteral(" fo "));
    EXPECT_EQ(shown(cell.list), (QStringList{"Food", "Fog", "fOLK"}));
    EXPECT_EQ(cell.list.selectedRow(), -1);
    EXPECT_EQ(cell.list.height(), 3 * 22 + 2);
    cell.list.matchItem(QStringLiteral("zz"));
    EXPECT_TRUE(shown(cell.list).isEmpty());
    EXPECT_FALSE(cell.list.isOpaque());
}

TEST(ComboList, PickingCommitsOnceAndCategoriesRefreshOnlyOnChange) {
    Cell cell(QStringLiteral("Food"), false, titles({"Food", "Travel"}));
    cell.cell->isCategoryCell = true;
    cell.cell->dropDownBtn->click();
    ASSERT_TRUE(cell.list.isShowInParentWindow);
    EXPECT_EQ(cell.list.selectedRow(), 0); // the shown item, highlighted without a report
    EXPECT_TRUE(cell.commits.isEmpty());
    // Picking the item already shown still commits and closes the list, but the subcategories are
    // not refreshed because the category stays the same.
    cell.clickRow(0);
    EXPECT_EQ(cell.commits, QStringList{"Food"});
    EXPECT_TRUE(cell.subcategories.isEmpty());
    EXPECT_FALSE(cell.list.isShowInParentWindow);

    cell.commits.clear();
    cell.cell->dropDownBtn->click();
    cell.clickRow(1);
    EXPECT_EQ(cell.commits, QStringList{"Travel"});
    EXPECT_EQ(cell.subcategories, QStringList{"Travel"});
    EXPECT_EQ(cell.cell->label->text(), QStringLiteral("Travel"));
    // Leaving the field after a pick must not commit the same value a second time; the event turn
    // lets anything deferred arrive before the check.
    cell.elsewhere->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(cell.commits, QStringList{"Travel"});
}

TEST(ComboList, EscapeRestoresReturnCommitsTypedTextOnce) {
    {
        // Each case has its own scope, so the first cell's destructor has released the shared list
        // before the second cell uses it.
        Cell cell(QStringLiteral("Cafe"), true, values({"Bakery", "Bistro"}));
        cell.cell->label->setFocus();
        QTest::keyClicks(cell.cell->label, QStringLiteral("B"));
        ASSERT_TRUE(cell.list.isShowInParentWindow);
        QTest::keyClick(cell.cell->label, Qt::Key_Escape);
        EXPECT_FALSE(cell.list.isShowInParentWindow);
        EXPECT_EQ(cell.cell->label->text(), QStringLiteral("Cafe"));
        // Escape has already put the old text back, so losing the focus finds nothing to commit
        // and the typed "B" is gone.
        cell.elsewhere->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(cell.commits.isEmpty());
        EXPECT_EQ(cell.resets, QStringList{"vendor"});
    }
    {
        Cell cell(QString(), true, values({"Bakery", "Bistro"}));
        cell.cell->label->setFocus();
        // The text matches none of the items, so Return has to commit what was typed and not a row
        // of the list. Moving the focus afterwards must not commit it again.
        QTest::keyClicks(cell.cell->label, QStringLiteral("Corner shop"));
        QTest::keyClick(cell.cell->label, Qt::Key_Return);
        cell.elsewhere->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(cell.commits, QStringList{"Corner shop"});
        EXPECT_FALSE(cell.list.isShowInParentWindow);
    }
}

TEST(ComboList, DeletingAUserItemAndTheShrinkRule) {
    Cell cell(QStringLiteral("Cafe"), true, values({"A1", "A2", "A3", "A4", "A5", "A6"}));
    cell.cell->openItemsListWindow();
    const int top = cell.list.geometry().top();
    EXPECT_EQ(cell.list.height(), 112);
    // "Cafe" is not among the items, so the six are shown and row 2 is A3. Once A1 above it is
    // deleted, the highlight has to move to row 1 to stay on the same item.
    cell.list.selected(2); // A3 highlighted
    cell.list.cellAt(0)->deleteBtn->click();
    EXPECT_EQ(cell.deletions, (QVariantList{values({"A1"}).first()}));
    EXPECT_EQ(cell.cell->label->text(), QStringLiteral("Cafe"));
    EXPECT_EQ(shown(cell.list), (QStringList{"A2", "A3", "A4", "A5", "A6"}));
    EXPECT_EQ(cell.list.height(), 112);    // five remain: the height stays
    EXPECT_EQ(cell.list.selectedRow(), 1); // A3 still highlighted
    // Removes the last of the five rows. Four are fewer than the list can show at once, so it now
    // shrinks to 4 * 22 + 2 = 90 while its top edge stays put.
    cell.list.deleted(4);
    EXPECT_EQ(cell.list.height(), 4 * 22 + 2);
    EXPECT_EQ(cell.list.geometry().top(), top);
    EXPECT_TRUE(cell.list.isShowInParentWindow);
    EXPECT_TRUE(cell.commits.isEmpty());
}

TEST(ComboList, ClicksOutsideScrollingAndDeactivationCloseAndReport) {
    Cell cell(QStringLiteral("Cafe"), true, values({"A1", "A2"}));
    int closes = 0;
    auto reopen = [&] {
        // The counter is assigned after each opening, so it is the handler in place when the list
        // closes.
        cell.cell->openItemsListWindow();
        cell.list.closeWindowBlk = [&] { ++closes; };
        ASSERT_TRUE(cell.list.isShowInParentWindow);
    };
    reopen();
    // One notch downwards at (50, 200), sent to the window itself. The list of two rows spans y 34
    // to 80, so the point lies outside it.
    QWheelEvent wheel(QPointF(50, 200), cell.window.mapToGlobal(QPointF(50, 200)), {}, QPoint(0, -120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&cell.window, &wheel);
    EXPECT_FALSE(cell.list.isShowInParentWindow);
    EXPECT_EQ(closes, 1);

    reopen();
    // The event is sent by hand, so the window does not really lose its activation and the list
    // can be opened again below.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&cell.window, &deactivate);
    EXPECT_FALSE(cell.list.isShowInParentWindow);
    EXPECT_EQ(closes, 2);

    // A click outside closes and still reaches its target.
    reopen();
    QTest::mouseClick(cell.elsewhere, Qt::LeftButton);
    EXPECT_FALSE(cell.list.isShowInParentWindow);
    EXPECT_EQ(closes, 3);
    EXPECT_TRUE(cell.elsewhere->hasFocus());
}

// The selected grey wins over a colour set meanwhile, and that colour is not kept for later: after
// deselection the row is white, not red.
TEST(ComboList, SelectedRowsKeepTheirColourWhateverIsSet) {
    QVHGaryTableRowView row;
    row.setSelected(true);
    row.setBackgroundColor(Qt::red);
    EXPECT_EQ(row.backgroundColor(), QColor(240, 240, 240));
    row.setSelected(false);
    EXPECT_EQ(row.backgroundColor(), QColor(Qt::white));
}
