// The item base over a real widget, offscreen: colours by appearance, one tracking area per view,
// the immediate hover call after a layout and the selected background on show.
#include "dazu/itemviews/QVHSummaryAndThumbnailBaseView.h"

#include "dazu/common/Routes/ThemeColors.h"
#include "qv/testing/WidgetApp.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv::dazu {
namespace {

void setDark(bool dark) {
    // The palette belongs to the whole application and outlasts a test, which is why the fixture
    // resets it in both SetUp() and TearDown().
    QApplication::setPalette(qv::testing::windowPalette(dark));
}

// Records the handler calls in order.
class RecordingItem : public QVHSummaryAndThumbnailBaseView {
public:
    std::vector<const char*> calls;
    void mouseEntered(QEvent*) override { calls.push_back("entered"); }
    void mouseExited(QEvent*) override { calls.push_back("exited"); }
    void mouseMoved(QMouseEvent*) override { calls.push_back("moved"); }
    void mouseDown(QMouseEvent*) override { calls.push_back("down"); }
};

// Pairs a view with a recording item that watches it. The view is made in SetUp() because a
// QWidget needs the application object first. The item is declared after the view and so is
// destroyed before it, while the view still exists for the item's destructor to detach from.
class ItemBaseViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        qv::testing::testApp("qvdazuitemviews_tests");
        setDark(false);
        view = std::make_unique<QWidget>();
        view->resize(200, 40);
        item.setView(view.get());
    }
    void TearDown() override { setDark(false); }

    std::unique_ptr<QWidget> view;
    RecordingItem item;
};

std::vector<QColor> colorsOf(const QVHSummaryAndThumbnailBaseView& i) {
    return {i.itemBgColor,          i.itemFocusColor,         i.itemSelectedColor, i.itemTxtTitleColor,
            i.itemTxtContentsColor, i.itemTxtOcrProcessColor, i.itemBtnFocusColor};
}

std::vector<QColor> colorsOf(const QVHSummaryAndThumbnailBaseView::ItemColors& c) {
    return {c.bg, c.focus, c.selected, c.txtTitle, c.txtContents, c.txtOcrProcess, c.btnFocus};
}

TEST_F(ItemBaseViewTest, ColoursFollowTheAppearanceAtEachLayoutAndSwitchTogether) {
    const std::vector<QColor> light = {QColor(255, 255, 255), QColor(226, 239, 248), QColor(177, 212, 235),
                                       QColor(0, 0, 0),       QColor(112, 112, 112), QColor(104, 110, 124),
                                       QColor(115, 187, 217)};
    const std::vector<QColor> dark = {QColor(30, 32, 34),     DarkModeFocusColor(),  QColor(0, 96, 128),
                                      QColor(241, 241, 241),  QColor(166, 166, 167), QColor(166, 166, 167),
                                      DarkModeBtnFocusColor()};
    EXPECT_EQ(colorsOf(QVHSummaryAndThumbnailBaseView::lightColors()), light);
    EXPECT_EQ(colorsOf(QVHSummaryAndThumbnailBaseView::darkColors()), dark);

    // Made under the dark appearance: light until the first layout.
    setDark(true);
    RecordingItem fresh;
    QWidget freshView;
    fresh.setView(&freshView);
    EXPECT_EQ(colorsOf(fresh), light);
    freshView.show(); // a hidden view is laid out when it is shown
    freshView.resize(120, 30);
    EXPECT_EQ(colorsOf(fresh), dark);

    // Only the background is compared: a layout without an appearance change keeps every colour.
    fresh.itemFocusColor = Qt::red;
    // The width has to change, here from 120 to 130, since a resize to the same size sends no
    // event. The dark background still matches, so setItemColor() returns before touching the red.
    freshView.resize(130, 30);
    EXPECT_EQ(fresh.itemFocusColor, QColor(Qt::red));

    // Back to light: the next layout restores all seven.
    setDark(false);
    // A palette change by itself runs nothing in the item, whose filter acts on resize, show and
    // press only.
    EXPECT_EQ(fresh.itemBgColor, dark[0]) << "nothing changes before the next layout";
    freshView.resize(140, 30);
    EXPECT_EQ(colorsOf(fresh), light);
}

TEST_F(ItemBaseViewTest, RepeatedLayoutsLeaveOneTrackingAreaOverTheBounds) {
    EXPECT_EQ(item.trackingArea(), nullptr);
    for (int w : {210, 220, 230})
        view->resize(w, 40);
    // The view is hidden, and Qt holds its resize events back until it is shown, so this call is
    // what installs the area, at the last width, 230.
    item.updateItemTrackingArea();
    const auto areas = QVHTrackingArea::areas(view.get());
    ASSERT_EQ(areas.size(), 1);
    EXPECT_EQ(areas.front(), item.trackingArea());
    EXPECT_EQ(item.trackingArea()->rect(), QRect(0, 0, 230, 40));
    // 0x01 + 0x02 + 0x80 + 0x200 = 0x283.
    EXPECT_EQ(item.trackingArea()->options(), 0x283u);
    EXPECT_EQ(item.trackingArea()->owner(), &item);
    // Not in a window yet: no immediate hover call.
    EXPECT_TRUE(item.calls.empty());

    // A new view drops the area on the old one.
    QWidget other;
    item.setView(&other);
    // The old area is deleted at once, not through deleteLater(), so no event loop has to run
    // before this check.
    EXPECT_TRUE(QVHTrackingArea::areas(view.get()).isEmpty());
}

TEST_F(ItemBaseViewTest, LayoutInAWindowCallsEnteredOrExitedByWhereThePointerIs) {
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    struct Case {
        QPoint local;
        const char* expected;
    };
    // The view covers x from 0 to 199 and y from 0 to 39: (0, 0) is its first point, (100, 40) is
    // one row below the last, and (300, 20) lies to the right of it.
    for (const Case& c : {Case{{100, 20}, "entered"}, Case{{300, 20}, "exited"}, Case{{0, 0}, "entered"},
                          Case{{100, 40}, "exited"}}) {
        QCursor::setPos(view->mapToGlobal(c.local));
        // Cleared after the pointer is moved, so that calls left from the show or the previous
        // case cannot pass for the one being checked.
        item.calls.clear();
        item.updateItemTrackingArea();
        ASSERT_FALSE(item.calls.empty()) << c.local.x() << "," << c.local.y();
        EXPECT_STREQ(item.calls.back(), c.expected) << c.local.x() << "," << c.local.y();
    }
    // A layout does the same.
    QCursor::setPos(view->mapToGlobal(QPoint(10, 10)));
    item.calls.clear();
    // A visible view gets its resize event inside this call, so the handlers have run before the
    // next line.
    view->resize(240, 40);
    ASSERT_FALSE(item.calls.empty());
    EXPECT_STREQ(item.calls.back(), "entered");
}

TEST_F(ItemBaseViewTest, TheTrackingAreaForwardsEnterLeaveMoveAndTheViewItsPresses) {
    // The view has no native window yet, so this installs the area without a hover call, and the
    // list holds just what the four events below cause.
    item.updateItemTrackingArea();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(view.get(), &enter);
    // A move with no button held reaches a widget only with mouse tracking on, which the area's
    // constructor has switched on.
    QMouseEvent move(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(6, 6), QPointF(6, 6), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    // The press arrives through the item's own filter, the other three through the tracking area;
    // the list shows that both keep the order of sending.
    EXPECT_EQ(item.calls, (std::vector<const char*>{"entered", "moved", "down", "exited"}));
    EXPECT_TRUE(view->hasMouseTracking());

    // Once the item is gone its view reports to nobody.
    auto gone = std::make_unique<RecordingItem>();
    QWidget v2;
    gone->setView(&v2);
    gone->updateItemTrackingArea();
    // The item's destructor has to delete the area itself, because the area's parent, v2, lives
    // on. The event sent afterwards must then find no filter that leads to the destroyed item.
    gone.reset();
    EXPECT_TRUE(QVHTrackingArea::areas(&v2).isEmpty());
    QApplication::sendEvent(&v2, &leave);
}

TEST_F(ItemBaseViewTest, ASelectedItemShownAgainFillsItsViewWithTheSelectedColour) {
    // The counterpart: a show without selection must leave the background alone.
    RecordingItem unselected;
    QWidget plain;
    unselected.setView(&plain);
    plain.show();
    EXPECT_FALSE(plain.autoFillBackground());

    // This only records the flag; the fill is done in viewDidAppear(), so the selection has to
    // come before show().
    item.setSelected(true);
    view->show();
    EXPECT_TRUE(view->autoFillBackground());
    EXPECT_EQ(view->palette().color(QPalette::Window), QColor(177, 212, 235));
    EXPECT_NE(item.trackingArea(), nullptr);
}

} // namespace
} // namespace qv::dazu
