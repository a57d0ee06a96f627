// The touch-panel scanner list: the header's places and states, the turning picture, the check mark
// on the lowest selected row and the row's selection colours.

#include "qv/wizard/controls/ScannerList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardItemModel>

using namespace qv::wizard;

namespace {

// Covers the list's header and rows without a running search. Positions come from a static
// placement function that is given sizes, so they can be checked without fonts or a window. The
// header's states and its turning picture are then driven by calling the update and step methods
// directly, and the event loop is run by hand where the timer's action depends on it. The check
// mark is read back through the model, where the list stores it by role.
QApplication& listApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "wizardcontrols_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

} // namespace

TEST(ScannerHeader, StatusViewsArePlacedFromTheValueOrFromTheLeftEdge) {
    const auto ltr = QVScannerHeaderView::placement(400, 26, {4, 16}, {120, 17}, {14, 14}, {55, 21}, false);
    // The value ends 5 before the right edge, 400 - 5 - 4 = 391, and is centred in height, (26 -
    // 16) / 2 = 5.
    EXPECT_EQ(ltr.value.topLeft(), QPointF(391, 5));
    EXPECT_EQ(ltr.name.topLeft(), QPointF(278, 4.5));
    // The picture stands 5 before the name: 278 - 5 - 14 = 259.
    EXPECT_EQ(ltr.picture.topLeft(), QPointF(259, 6));
    // The button ends 2 before the right edge: 400 - 2 - 55 = 343.
    EXPECT_EQ(ltr.button.topLeft(), QPointF(343, 2.5));
    const auto rtl = QVScannerHeaderView::placement(400, 26, {4, 16}, {120, 17}, {14, 14}, {55, 21}, true);
    EXPECT_EQ(rtl.name.topLeft(), QPointF(4, 4.5));
    // From right to left the order is reversed: the name starts at 4 and the picture follows it
    // after the same gap of 5, 4 + 120 + 5 = 129.
    EXPECT_EQ(rtl.picture.topLeft(), QPointF(129, 6));
    EXPECT_EQ(rtl.button.topLeft(), QPointF(4, 2.5));
}

TEST(ScannerHeader, SearchingShowsTheStatusAndFinishedTheButton) {
    listApp();
    QWidget table;
    auto* header = new QVScannerHeaderView(&table);
    header->resize(400, 26);
    table.show();
    EXPECT_EQ(header->height(), 26);
    // A new header is already in the searching state, with no call to updateLayout. isVisibleTo
    // asks about the child's own state relative to the header, so it does not depend on what the
    // window shows.
    EXPECT_TRUE(header->descName->isVisibleTo(header));
    EXPECT_TRUE(header->waittingImg->isVisibleTo(header));
    EXPECT_FALSE(header->btnSearchAgain->isVisibleTo(header));
    EXPECT_GE(header->btnSearchAgain->width(), 55);
    EXPECT_EQ(header->btnSearchAgain->height(), 21);
    EXPECT_EQ(header->titleLabel()->x(), 16);
    EXPECT_EQ(header->waittingImg->size(), QSize(14, 14));

    // Run twice because setting the same state again must change nothing; a toggle would fail on
    // the second pass.
    for (int i = 0; i < 2; ++i) {
        header->updateLayout(QVScannerHeaderView::ShowStatus::searchFinished);
        EXPECT_FALSE(header->descName->isVisibleTo(header));
        EXPECT_FALSE(header->waittingImg->isVisibleTo(header));
        EXPECT_TRUE(header->btnSearchAgain->isVisibleTo(header));
    }
    const QPoint button = header->btnSearchAgain->pos();
    header->resize(500, 26); // a new width keeps the finished state
    EXPECT_TRUE(header->btnSearchAgain->isVisibleTo(header));
    // The button hangs on the right edge, so 100 more width moves it by exactly 100.
    EXPECT_EQ(header->btnSearchAgain->x(), button.x() + 100);
}

TEST(ScannerHeader, ThirtyStepsTurnThePictureOnceRoundAboutItsCentre) {
    listApp();
    QVScannerHeaderView header;
    header.resize(400, 26);
    // Taken before the first step, since that step moves the layer's anchor from the corner to the
    // centre.
    const QPointF corner = header.waitLayer().position;
    header.repeatRotateWaitImage();
    // Half of the 14 by 14 picture is 7. Position and anchor move by the same amount, otherwise
    // the picture would jump when it starts to turn.
    EXPECT_EQ(header.waitLayer().position, corner + QPointF(7, 7)); // the anchor moved, the picture did not
    // The loop makes 29 steps, 30 with the one above, and the index wraps to 0. At 12 degrees a
    // step that is one full turn.
    for (int i = 1; i < 30; ++i)
        header.repeatRotateWaitImage();
    EXPECT_EQ(header.rotateIndex, 0);
    header.repeatRotateWaitImage();
    // A step applies the angle of the current index and then raises the index, so the step from
    // index 0 leaves the picture upright and the index at 1.
    EXPECT_TRUE(header.waitLayer().transform.isIdentity());
    EXPECT_EQ(header.rotateIndex, 1);
    // The timer's action turns on the event loop.
    header.timerAction();
    // The action has only queued the step; the index changes when the loop delivers it.
    EXPECT_EQ(header.rotateIndex, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(header.rotateIndex, 2);
}

TEST(ScannerList, OnlyTheLowestSelectedRowShowsTheCheck) {
    listApp();
    QStandardItemModel model(6, 1);
    QVScanerListView list;
    list.setModel(&model);
    const auto checks = [&model] {
        QList<int> rows;
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.index(r, 0).data(QVScannerListCellView::CheckRole).toBool()) rows << r;
        return rows;
    };
    // The rows are given with the higher one first, so the check must go to the smallest row
    // number and not to the first in the list.
    list.selectRowIndexes({5, 2}, false);
    EXPECT_EQ(checks(), QList<int>{2});
    // An empty selection has no lowest row and must also remove the check left on row 2.
    list.selectRowIndexes({}, false);
    EXPECT_TRUE(checks().isEmpty());

    using Style = qv::dazu::QVScannerListRowView::HighlightStyle;
    // Without a highlight there is no colour at all, which is why the result is tested as false
    // and not compared with a colour.
    EXPECT_FALSE(QVScannerlistRowView::selectionFill(Style::none, false));
    EXPECT_EQ(QVScannerlistRowView::selectionFill(Style::regular, false), QColor(177, 212, 235));
    EXPECT_EQ(QVScannerlistRowView::selectionFill(Style::regular, true), QColor(0, 96, 128));
}
