// Clicks, Ctrl-clicks, Shift-click ranges, double clicks, the delayed reduction, context clicks and the
// selection box as scripted event sequences over a layout of day sections (4 and 3 items, flat 0-6,
// unless a case needs more), checked on the selection, the anchors, the records, the saved
// "SelectedContens" and the count notices.
#include "SelectionEngineSupport.h"

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using namespace selectiontest;
using Kind = Harness::Kind;
using Flats = std::vector<qint64>;

// A point of the first section's header band: no item there.
const QPointF kEmpty(10, 10);

TEST(SelectionMouse, ADoubleClickOpensOnceAtTheSecondPressAndCancelsThePendingReduction) {
    Harness h(Kind::summary, sections({4, 3}));
    h.selectFlats({0, 1, 2});
    h.engine.mouseDown(h.mouse(h.centre(1)));
    h.engine.mouseUp(h.mouse(h.centre(1)));
    EXPECT_EQ(h.opens, 0);
    h.advance(100);
    h.engine.mouseDown(h.mouse(h.centre(1), {}, 2));
    EXPECT_EQ(h.opens, 1);
    h.engine.mouseUp(h.mouse(h.centre(1), {}, 2));
    h.advance(1000);
    EXPECT_EQ(h.opens, 1);
    EXPECT_EQ(h.flats(), (Flats{0, 1, 2}));
    EXPECT_TRUE(h.records.bDoubleClick);

    // In empty space: nothing opens, the flag is set all the same.
    Harness e(Kind::summary, sections({4, 3}));
    e.doubleClick(kEmpty);
    EXPECT_EQ(e.opens, 0);
    EXPECT_TRUE(e.records.bDoubleClick);
}

TEST(SelectionMouse, APlainClickOnOneOfSeveralLeavesItAloneAfterTheDelayInTheSummaryOnly) {
    struct Case {
        const char* name;
        Kind kind;
        Qt::KeyboardModifiers mods;
        Flats after; // 0.2 s after the release
        bool published;
    };
    const Case cases[] = {
        {"summary, plain", Kind::summary, {}, {1}, true},
        // Ctrl toggles the clicked one out; the rest stays as the click left it.
        {"summary, Ctrl", Kind::summary, Qt::ControlModifier, {0, 2}, false},
        {"thumbnail, plain", Kind::thumbnail, {}, {0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.kind, sections({4, 3}));
        h.selectFlats({0, 1, 2});
        h.click(1, c.mods);
        const int notices = h.notices;
        h.advance(199);
        EXPECT_EQ(h.selected.size(), c.mods ? 2 : 3);
        h.advance(1);
        EXPECT_EQ(h.flats(), c.after);
        EXPECT_EQ(h.notices, notices + (c.published ? 1 : 0));
        if (c.published) {
            EXPECT_EQ(h.records.selCommonContentsObjectIDs, QStringList{"c1"});
            EXPECT_EQ(h.savedSelection(), QStringList{"c1"});
            EXPECT_EQ(h.records._keyDownIndexPath, h.at(1));
        }
    }
}

TEST(SelectionMouse, APressWithinTheDelayCancelsTheReductionUnlessItAsksAgain) {
    Harness h(Kind::summary, sections({4, 3}));
    h.selectFlats({0, 1, 2});
    h.click(1);
    // A Ctrl-click on another item in between: the first reduction finds its flag cleared.
    h.engine.mouseDown(h.mouse(h.centre(5), Qt::ControlModifier));
    h.advance(300);
    EXPECT_EQ(h.flats(), (Flats{0, 1, 2, 5}));
}

TEST(SelectionMouse, ShiftClickRangesRunInFlatOrderAcrossSections) {
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(Harness&)> before;
        qint64 shiftClicked;
        Flats selected;
    };
    const Case cases[] = {
        {"summary, nothing selected, no anchor: from the first",
         Kind::summary,
         [](Harness&) {},
         2,
         {0, 1, 2}},
        {"thumbnail, nothing selected: the clicked alone", Kind::thumbnail, [](Harness&) {}, 2, {2}},
        {"summary, plain click on (0, 2) then (1, 1)",
         Kind::summary,
         [](Harness& h) { h.click(2); },
         5,
         {2, 3, 4, 5}},
        {"thumbnail, plain click on (0, 2) then (1, 1)",
         Kind::thumbnail,
         [](Harness& h) { h.click(2); },
         5,
         {2, 3, 4, 5}},
        {"summary, upwards", Kind::summary, [](Harness& h) { h.click(5); }, 1, {1, 2, 3, 4, 5}},
        {"thumbnail, upwards adds to what is selected",
         Kind::thumbnail,
         [](Harness& h) {
             h.click(6);
             h.click(0, Qt::ControlModifier);
             // No anchor left: the range runs from the greatest selected item.
             h.records._cmdLastIndexPath.reset();
             h.records._noKeyDownLastSelIndex = -1;
         },
         4,
         {0, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.kind, sections({4, 3}));
        c.before(h);
        const int notices = h.notices;
        h.click(c.shiftClicked, Qt::ShiftModifier);
        EXPECT_EQ(h.flats(), c.selected);
        EXPECT_EQ(h.notices, notices + 1);
        EXPECT_EQ(h.records._shiftIndex, c.shiftClicked);
        EXPECT_EQ(h.records._keyDownIndexPath, h.at(c.shiftClicked));
        EXPECT_EQ(h.records.selCommonContentsObjectIDs.size(), qsizetype(c.selected.size()));
    }
}

TEST(SelectionMouse, ShiftClicksFromACtrlAnchorReplaceTheirRangeAndKeepTheRest) {
    Harness h(Kind::summary, sections({4, 3, 3}));
    h.click(0);
    h.click(5, Qt::ControlModifier);
    EXPECT_EQ(h.records._cmdLastIndexPath, h.at(5));
    h.click(7, Qt::ShiftModifier);
    EXPECT_EQ(h.flats(), (Flats{0, 5, 6, 7}));
    h.click(3, Qt::ShiftModifier);
    EXPECT_EQ(h.flats(), (Flats{0, 3, 4, 5}));
    QStringList saved = h.savedSelection();
    saved.sort();
    EXPECT_EQ(saved, (QStringList{"c0", "c3", "c4", "c5"}));
    // Into empty space: no change, but the count goes out.
    const int notices = h.notices;
    h.clickAt(kEmpty, Qt::ShiftModifier);
    EXPECT_EQ(h.flats(), (Flats{0, 3, 4, 5}));
    EXPECT_EQ(h.notices, notices + 1);
}

TEST(SelectionMouse, PlainAndCtrlClicksSelectAsTheCollectionViewDoes) {
    Harness h(Kind::thumbnail, sections({4, 3}));
    h.click(3);
    EXPECT_EQ(h.flats(), Flats{3});
    EXPECT_EQ(h.records._noKeyDownLastSelIndex, 3);
    h.click(5, Qt::ControlModifier);
    h.click(3, Qt::ControlModifier);
    EXPECT_EQ(h.flats(), Flats{5});
    // A plain press into empty space clears; with Ctrl it keeps. It anchors at (0, 0).
    h.clickAt(QPointF(1, 1), Qt::ControlModifier);
    EXPECT_EQ(h.flats(), Flats{5});
    h.clickAt(QPointF(1, 1));
    EXPECT_TRUE(h.selected.isEmpty());
    EXPECT_EQ(h.records._keyDownIndexPath, (QVHIndexPath{0, 0}));
    EXPECT_EQ(h.records._noKeyDownLastSelIndex, 0);
    EXPECT_EQ(h.delegateChanges, 4);
}

TEST(SelectionMouse, TheBoxAddsTheItemsOnItsSamplingGrid) {
    Harness h(Kind::thumbnail, sections({4, 3}));
    // Tiles of 120 × 161 from (4, 29) with gaps of 4, four to a row.
    ASSERT_EQ(h.layout.columns(), 4);
    const QRectF t0 = *h.layout.itemFrame(h.at(0)), t1 = *h.layout.itemFrame(h.at(1));
    // A press and release at one point adds nothing.
    h.selectFlats({6});
    h.clickAt(QPointF(t0.right() + 2, t0.center().y()), Qt::ControlModifier);
    EXPECT_EQ(h.flats(), Flats{6});
    // Ctrl-drag from the gap between 0 and 1 over the first two: they join what was selected.
    h.drag(QPointF(t0.right() + 2, t0.center().y()), QPointF(t1.right() - 10, t1.center().y() + 5),
           Qt::ControlModifier);
    EXPECT_EQ(h.flats(), (Flats{1, 6}));
    EXPECT_FALSE(h.engine.selectionBox());
    // A plain drag from the leading inset over tile 0 reaching half a point into tile 1: the box
    // meets it, but no grid column falls inside it (samples at 3, 6, ..., 126; tile 1 starts at 128).
    h.selectFlats({6});
    const QPointF from(3, t0.center().y()), to(t1.left() + 0.5, t0.center().y() + 3);
    EXPECT_EQ(h.engine.itemsOnSamplingGrid(QRectF(from, to)), std::vector<QVHIndexPath>{h.at(0)});
    h.engine.mouseDown(h.mouse(from));
    EXPECT_TRUE(h.selected.isEmpty());
    h.engine.mouseDragged(h.mouse(to));
    ASSERT_TRUE(h.engine.selectionBox());
    // The live box selects what it meets; the completion only adds to that.
    EXPECT_EQ(h.flats(), (Flats{0, 1}));
    const int notices = h.notices;
    h.engine.mouseUp(h.mouse(to));
    EXPECT_EQ(h.flats(), (Flats{0, 1}));
    EXPECT_EQ(h.notices, notices + 1);
    EXPECT_EQ(h.records.selCommonContentsObjectIDs, (QStringList{"c0", "c1"}));
    // A Shift-drag never reaches the base class: the completion alone adds the grid's items.
    h.selectFlats({6});
    h.drag(from, to, Qt::ShiftModifier);
    EXPECT_EQ(h.flats(), (Flats{0, 6}));
    EXPECT_EQ(h.savedSelection(), (QStringList{"c6", "c0"}));
    EXPECT_FALSE(h.records._mouseDownPoint);
}

TEST(SelectionMouse, TheGridArithmeticFindsWhatAHitTestPerSampleFinds) {
    Harness h(Kind::thumbnail, sections({9, 0, 14}));
    const QRectF rects[] = {
        {0, 0, 500, 2000},        // everything
        {2, 30, 126, 10},         // just short of tile 1
        {125, 28, 4, 400},        // a thin column across a gap
        {3, 25, 497, 3},          // a row of samples above the tiles
        {60, 150, 200.5, 180.25}, // fractions
        {10, 185, 400, 2},        // between two rows
        {0, 700, 500, 0},         // no height
    };
    for (const QRectF& r : rects) {
        SCOPED_TRACE(
            QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString());
        EXPECT_EQ(h.engine.itemsOnSamplingGrid(r), h.engine.itemsOnSamplingGridByHitTest(r));
    }
}

TEST(SelectionMouse, AContextClickShowsTheMenuAndAnchorsLikeAPlainClick) {
    for (Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
        SCOPED_TRACE(button == Qt::RightButton ? "right click" : "Control-click");
        const Qt::KeyboardModifiers mods = button == Qt::LeftButton ? Qt::MetaModifier : Qt::NoModifier;
        Harness h(Kind::summary, sections({4, 3}));
        h.records._shiftIndex = 4;
        h.records._cmdLastIndexPath = h.at(4);
        h.clickAt(h.centre(5), mods, 1, button);
        ASSERT_EQ(h.menus.size(), 1u);
        EXPECT_EQ(h.menus[0], h.centre(5));
        EXPECT_EQ(h.flats(), Flats{5});
        EXPECT_EQ(h.records._shiftIndex, -1);
        EXPECT_FALSE(h.records._cmdLastIndexPath);
        EXPECT_EQ(h.records._noKeyDownLastSelIndex, 5);
        EXPECT_EQ(h.records._keyDownIndexPath, h.at(5));
        EXPECT_TRUE(h.records.isMouseActionEnd);
        // On one of several selected: the menu works on all of them, and nothing reduces them later.
        h.selectFlats({1, 2, 3});
        h.clickAt(h.centre(2), mods, 1, button);
        h.advance(500);
        EXPECT_EQ(h.flats(), (Flats{1, 2, 3}));
    }
}

TEST(SelectionMouse, ALostReleaseEndsTheMouseAction) {
    Harness h(Kind::thumbnail, sections({4, 3}));
    h.engine.mouseDown(h.mouse(QPointF(2, 40)));
    h.engine.mouseDragged(h.mouse(QPointF(200, 100)));
    EXPECT_FALSE(h.records.isMouseActionEnd);
    ASSERT_TRUE(h.engine.selectionBox());
    h.engine.mouseActionCancelled();
    EXPECT_TRUE(h.records.isMouseActionEnd);
    EXPECT_FALSE(h.engine.selectionBox());
    EXPECT_FALSE(h.records._mouseDownPoint);
}

TEST(SelectionMouse, StaleAnchorsAndEmptyDataNeverSelectOutsideTheData) {
    Harness h(Kind::summary, sections({4, 3}));
    h.click(0);
    h.click(6, Qt::ControlModifier);
    h.click(5, Qt::ShiftModifier);
    // The list shrinks under the anchors.
    h.data = sections({0, 2, 0});
    h.relayout();
    h.selected = {};
    h.records._noKeyDownLastSelIndex = 6;
    h.click(1, Qt::ShiftModifier);
    for (const QVHIndexPath& p : h.selected)
        EXPECT_FALSE(QVHSelectionRecords::isIndexPathOutOfBounds(p, h.data));
    EXPECT_EQ(h.flats(), Flats{1});
    h.click(0);
    h.click(1, Qt::ControlModifier);
    h.records._cmdLastIndexPath = QVHIndexPath{3, 1};
    h.click(0, Qt::ShiftModifier);
    for (const QVHIndexPath& p : h.selected)
        EXPECT_FALSE(QVHSelectionRecords::isIndexPathOutOfBounds(p, h.data));

    // No sections at all: the press goes to the base class and selects nothing.
    Harness e(Kind::summary, {});
    e.clickAt(QPointF(50, 50));
    e.clickAt(QPointF(50, 50), Qt::ShiftModifier);
    e.doubleClick(QPointF(50, 50));
    EXPECT_TRUE(e.selected.isEmpty());
    EXPECT_EQ(e.opens, 0);
}

} // namespace
} // namespace qv::dazu
