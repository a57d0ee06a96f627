// Rows of an outline over a tree view: hidden below a collapsed ancestor, found by item, kept by a
// persistent index across an insertion above.
#include "qv/appkit/OutlineAdapter.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Checks that the adapter's row numbers count only the rows a tree view shows, and that its
// answers on items, rows and the selection agree. Each test builds a small model, sets it on a
// view, wraps the view in an adapter, then changes the view or the model and asks again.
// application() comes first in both, since a widget needs a QApplication; the one it makes is
// shared and not deleted.
QApplication& application() {
    // QApplication keeps referring to argc and argv as long as it lives, so they must outlast this
    // call.
    static int argc = 1;
    static char name[] = "qvappkit_outline_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
    return *a;
}

TEST(OutlineAdapter, RowsOfShownItems) {
    application();
    QStandardItemModel model;
    auto* a = new QStandardItem("a");
    auto* b = new QStandardItem("b");
    a->appendRow(new QStandardItem("a1"));
    a->appendRow(new QStandardItem("a2"));
    model.appendRow(a);
    model.appendRow(b);
    QTreeView view;
    view.setModel(&model);
    qv::appkit::OutlineAdapter outline(&view);

    const QModelIndex a2 = model.index(1, 0, model.index(0, 0));
    EXPECT_EQ(outline.numberOfRows(), 2);
    EXPECT_EQ(outline.rowForItem(a2), -1);
    EXPECT_EQ(outline.rowForItem(QModelIndex()), -1);
    // Opening a numbers the rows a 0, a1 1, a2 2, b 3, so 4 is the first row past the end.
    view.expand(model.index(0, 0));
    EXPECT_EQ(outline.numberOfRows(), 4);
    EXPECT_EQ(outline.rowForItem(a2), 2);
    EXPECT_EQ(outline.itemAtRow(3), model.index(1, 0));
    EXPECT_FALSE(outline.itemAtRow(4).isValid());
    EXPECT_FALSE(outline.itemAtRow(-1).isValid());

    const QPersistentModelIndex kept = outline.rememberRow(2);
    // The new top row pushes a to 1, a1 to 2 and a2 to 3; a plain QModelIndex taken before would
    // not follow.
    model.insertRow(0, new QStandardItem("first"));
    EXPECT_EQ(kept.data().toString(), "a2");
    EXPECT_EQ(outline.rowForItem(kept), 3);

    EXPECT_EQ(outline.selectedRow(), -1);
    view.setCurrentIndex(model.index(1, 0, model.index(1, 0)));
    EXPECT_EQ(outline.selectedRow(), 3);
}

// Whether an item has a row answers as its row does: below a closed or hidden row, hidden itself,
// of another model or invalid, it has none.
TEST(OutlineAdapter, ShownItemsAreThoseWithARow) {
    application();
    QStandardItemModel model, other;
    auto* a = new QStandardItem("a");
    auto* a1 = new QStandardItem("a1");
    a1->appendRow(new QStandardItem("a1x"));
    a->appendRow(a1);
    a->appendRow(new QStandardItem("a2"));
    model.appendRow(a);
    model.appendRow(new QStandardItem("b"));
    other.appendRow(new QStandardItem("o"));
    QTreeView view;
    view.setModel(&model);
    qv::appkit::OutlineAdapter outline(&view);
    const QModelIndex ia = model.index(0, 0), ia1 = model.index(0, 0, ia), ia1x = model.index(0, 0, ia1),
                      ia2 = model.index(1, 0, ia);
    // Compares the adapter's answers only with each other; the separate expectations below pin
    // which items are really shown.
    auto agree = [&](const char* state) {
        for (const QModelIndex& i : {ia, ia1, ia1x, ia2, model.index(1, 0), other.index(0, 0), QModelIndex()})
            EXPECT_EQ(outline.isItemShown(i), outline.rowForItem(i) >= 0)
                << state << " " << i.data().toString().toStdString();
        EXPECT_EQ(outline.selectedItem(), outline.itemAtRow(outline.selectedRow())) << state;
    };
    agree("nothing selected");
    view.setCurrentIndex(ia1x);
    agree("closed");
    view.expand(ia);
    agree("a open");
    EXPECT_TRUE(outline.isItemShown(ia2));
    EXPECT_FALSE(outline.isItemShown(ia1x));
    view.expand(ia1);
    agree("a and a1 open");
    EXPECT_TRUE(outline.isItemShown(ia1x));
    // Hiding a1 must take a1x with it, although a1 itself is still expanded.
    view.setRowHidden(0, ia, true);
    agree("a1 hidden");
    EXPECT_FALSE(outline.isItemShown(ia1x));
    view.setRowHidden(0, ia, false);
    view.setRowHidden(1, ia, true);
    agree("a2 hidden");
    EXPECT_FALSE(outline.isItemShown(ia2));
}

} // namespace
