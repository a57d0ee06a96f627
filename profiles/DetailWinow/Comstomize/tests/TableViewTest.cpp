// The profile windows' table view: the space bar does nothing, the arrow keys move the selection.

#include "qv/profiles/QVTableView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTest>

TEST(QVTableView, SpaceIsSwallowedArrowsMove) {
    static int argc = 1;
    static char name[] = "tableview";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv); // lives to the end of the test program
    qv::profiles::QVTableView view;
    QStandardItemModel model(3, 1);
    view.setModel(&model);
    view.setCurrentIndex(model.index(0, 0));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(view.currentIndex().row(), 0);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.currentIndex().row(), 1);
}
