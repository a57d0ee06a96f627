// The daemon's small controls: their rules as tables, and the two that react to input.

#include "DaemonControls.h"
#include "QVMonitorWndController.h"
#include "QVMultiFeedWndController.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::resident::scan;

namespace {
// Called first by each test that creates a widget; the tests of plain rules do without it. The
// arguments are static because QApplication refers to them as long as it lives.
QApplication& app() {
    static int argc = 1;
    static char name[] = "daemoncontrols";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}
} // namespace

TEST(DaemonControls, Rules) {
    // The third argument says whether the display is dark. The fallback runs one way: a missing
    // dark colour is replaced by the light one, but a missing light colour stays invalid.
    EXPECT_EQ(displayColor(Qt::red, Qt::blue, true), QColor(Qt::blue));
    EXPECT_EQ(displayColor(Qt::red, Qt::blue, false), QColor(Qt::red));
    EXPECT_FALSE(displayColor(QColor(), Qt::blue, false).isValid()) << "only a dark colour: nothing in light";
    EXPECT_EQ(displayColor(Qt::red, QColor(), true), QColor(Qt::red));

    // The correction applies when the edit turns the previous text's closing blank into a full
    // stop and a blank, as from "abc " to "abc. ". A typed full stop without the blank, or a
    // changed letter, is kept as it was entered.
    struct Edit {
        const char *previous, *edited, *kept;
    } edits[] = {
        {"abc ", "abc. ", "abc  "}, // the system's full stop for a double blank
        {"abc", "abc ", "abc "},    {"abc ", "abc.", "abc."},
        {"a. ", "a.  ", "a.  "},    {"abc ", "abx. ", "abx. "}, // not the previous text plus one blank
    };
    for (const Edit& e : edits)
        EXPECT_EQ(secureFieldText(QString::fromLatin1(e.previous), QString::fromLatin1(e.edited)), e.kept)
            << e.edited;

    const ImageButtonLayout left = imageButtonLayout(QSizeF(100, 30), QSizeF(40, 14), QSizeF(24, 24));
    EXPECT_DOUBLE_EQ(left.image.x(), 15.5); // (100 - (2 * 5 + 24 + 5 + 40)) / 2 + 5
    // The title follows the picture: 15.5 + 24 + 5 = 44.5. Vertically each is centred for itself:
    // (30 - 24) / 2 = 3 and (30 - 14) / 2 = 8.
    EXPECT_DOUBLE_EQ(left.title.x(), 44.5);
    EXPECT_DOUBLE_EQ(left.image.y(), 3);
    EXPECT_DOUBLE_EQ(left.title.y(), 8);
    const ImageButtonLayout right =
        imageButtonLayout(QSizeF(100, 30), QSizeF(40, 14), QSizeF(24, 24), 5, 5, false);
    // The group starts at the same 15.5 but the parts change places, so the picture is at 15.5 +
    // 40 + 5 = 60.5.
    EXPECT_DOUBLE_EQ(right.title.x(), 15.5);
    EXPECT_DOUBLE_EQ(right.image.x(), 60.5);

    // Four shades of three bars each, moving one bar per tick.
    EXPECT_DOUBLE_EQ(waitBarLevel(0, 0), 0.2);
    EXPECT_DOUBLE_EQ(waitBarLevel(2, 0), 0.2);
    EXPECT_DOUBLE_EQ(waitBarLevel(3, 0), 0.4);
    EXPECT_DOUBLE_EQ(waitBarLevel(11, 0), 0.8);
    // The second argument is the tick. Bar 2 at tick 1 has the shade bar 3 had at tick 0, and bar
    // 11 wraps round to the shade of bar 0.
    EXPECT_DOUBLE_EQ(waitBarLevel(2, 1), 0.4);
    EXPECT_DOUBLE_EQ(waitBarLevel(11, 1), 0.2);

    // A window may not be dragged higher than 21 below the top of the screen area; 5 is raised to
    // 21, and 300 is far enough down to stay.
    EXPECT_EQ(draggedWindowTop(5, 0), 21);
    EXPECT_EQ(draggedWindowTop(300, 0), 300);
    EXPECT_EQ(titleX(100, 150, true), -50) << "a right-aligned title wider than its view starts left of it";
    EXPECT_EQ(titleX(100, 150, false), 0);
}

TEST(DaemonControls, SecureFieldAndHelpLink) {
    app();
    QVSecureTextField field;
    // The texts are set one by one as if typed, because the field compares each new text with the
    // one before. The last two steps, "abc " and then "abc. ", are what bring out the rule.
    for (const char* typed : {"a", "ab", "abc", "abc ", "abc. "})
        field.setText(QString::fromLatin1(typed));
    EXPECT_EQ(field.text(), "abc  ");

    // Knows a single key and returns a null string for the rest, which is how the link learns that
    // a key has no page.
    QVMonitorWndController::setTextSource([](const QString& key) {
        return key == QLatin1String("Known") ? QStringLiteral("https://help.example/known") : QString();
    });
    QStringList opened;
    QVErrorMessageHelpTextField link([&](const QString& page) { opened << page; });
    auto click = [&] {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&link, &press);
    };
    click();
    link.setHelpLink(QStringLiteral("Missing"));
    click();
    EXPECT_TRUE(opened.isEmpty()) << "no key, or a key without a page, does nothing";
    link.setHelpLink(QStringLiteral("Known"));
    click();
    EXPECT_EQ(opened, QStringList{"https://help.example/known"});
    // The source is shared by the whole program, so it is taken out again before another test asks
    // for a text.
    QVMonitorWndController::setTextSource(nullptr);

    QVGuruImageView spinner;
    spinner.startWaitAnimation();
    EXPECT_TRUE(spinner.animating());
    // Advances by hand instead of waiting for the animation. Twelve steps are one full turn of the
    // twelve bars, so the index is back at 0.
    for (int i = 0; i < 12; ++i)
        spinner.advance();
    EXPECT_EQ(spinner.rotateIndex(), 0);
    spinner.stopWaitingAnimation();
    EXPECT_FALSE(spinner.animating());
}

TEST(DaemonControls, DraggedWindowAndLongClickButton) {
    app();
    QVWindowExtension w;
    w.customDrag = true;
    // The drag region is the top 20 rows at the left of a window 200 wide and 100 high, so a press
    // at y = 80 is inside the window but outside the region.
    w.dragRect = QRect(0, 0, 100, 20);
    w.resize(200, 100);
    w.move(100, 200);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        // The global point is worked out from where the window stands when the event is sent. The
        // press at (10, 10) is (110, 210) on the screen and the move to (40, 15) is (140, 215), so
        // the window shifts by (30, 5) from (100, 200) to (130, 205).
        QMouseEvent e(type, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    };
    send(QEvent::MouseButtonPress, {50, 80}, Qt::LeftButton);
    EXPECT_FALSE(w.dragging()) << "outside the drag region";
    send(QEvent::MouseButtonRelease, {50, 80}, Qt::NoButton);
    send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    send(QEvent::MouseMove, {40, 15}, Qt::LeftButton);
    EXPECT_EQ(w.pos(), QPoint(130, 205));
    send(QEvent::MouseMove, {40, -5000}, Qt::LeftButton);
    EXPECT_EQ(w.pos().y(), w.screen()->availableGeometry().top() + 21) << "stops 21 below the top";
    send(QEvent::MouseButtonRelease, {40, 0}, Qt::NoButton);
    EXPECT_FALSE(w.dragging());

    LongClickToMenuButton b;
    QMenu menu;
    b.setLongClickMenu(&menu);
    b.resize(80, 24);
    int clicks = 0;
    QObject::connect(&b, &QPushButton::clicked, [&] { ++clicks; });
    auto press = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(10, 10), QPointF(b.mapToGlobal(QPoint(10, 10))), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(&b, &e);
    };
    press(QEvent::MouseButtonPress, Qt::LeftButton);
    press(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(clicks, 1) << "a short press is an ordinary click";
    press(QEvent::MouseButtonPress, Qt::LeftButton);
    // Called directly in place of a real wait, so the test depends on no timing. The release that
    // follows must not count as a click, or the held press would do two things.
    b.holdElapsed(); // held for the second
    press(QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(clicks, 1) << "the held press opened the menu instead";
    // The menu is still open after the hold and is closed before it and the button leave scope.
    menu.close();
}

TEST(DaemonControls, ShapeButtonStatesAndTheirColours) {
    // Disabled wins over selected, and selected over hovered; the first two rows set the weaker
    // flags too, to show that they are ignored.
    struct Case {
        bool enabled, selected, hovered;
        ShapeState state;
    } cases[] = {{false, true, true, ShapeState::Disabled},
                 {true, true, true, ShapeState::Selected},
                 {true, false, true, ShapeState::Hovered},
                 {true, false, false, ShapeState::Normal}};
    for (const Case& c : cases)
        EXPECT_EQ(shapeButtonState(c.enabled, c.selected, c.hovered), c.state);
    // One light and dark pair for each state, in the order normal, selected, hovered, disabled. A
    // pair with just a light colour uses it in the dark as well, so selected stays red there
    // instead of taking the normal dark blue.
    const ColourPair pairs[4] = {{Qt::blue, Qt::darkBlue}, {Qt::red, {}}, {}, {{}, Qt::darkGray}};
    EXPECT_EQ(shapeButtonColour(ShapeState::Selected, pairs, false), QColor(Qt::red));
    EXPECT_EQ(shapeButtonColour(ShapeState::Selected, pairs, true), QColor(Qt::red))
        << "no dark colour: the normal";
    EXPECT_EQ(shapeButtonColour(ShapeState::Hovered, pairs, true), QColor(Qt::darkBlue))
        << "unset: the normal pair";
    // This pair has a dark colour and no light one, so in the light the normal blue steps in.
    EXPECT_EQ(shapeButtonColour(ShapeState::Disabled, pairs, false), QColor(Qt::blue));
    EXPECT_EQ(shapeButtonColour(ShapeState::Disabled, pairs, true), QColor(Qt::darkGray));
}

TEST(DaemonControls, AShapeButtonFiresOnlyInsideItsOutline) {
    app();
    QVButtonExtensionShape button(QStringLiteral("Go"));
    button.resize(100, 40);
    // With a radius of 20 and a height of 40 the ends are half circles. The point (1, 1) is 19
    // away from the corner's centre (20, 20) in both directions, about 27 in all, and so lies
    // outside.
    button.setRadius(20, 20);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    auto press = [&](QPointF at, QEvent::Type type) {
        QMouseEvent e(type, at, button.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &e);
    };
    button.show();
    press({50, 20}, QEvent::MouseButtonPress);
    EXPECT_TRUE(button.isSelectedState());
    EXPECT_EQ(button.currentState(), ShapeState::Selected);
    press({50, 20}, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.isSelectedState());
    // The square corner lies outside the rounded outline.
    EXPECT_FALSE(button.isTouched({1, 1}));
    // A press inside, then a move and a release outside: leaving the outline drops the selected
    // state, and with it the click.
    press({50, 20}, QEvent::MouseButtonPress);
    press({1, 1}, QEvent::MouseMove);
    EXPECT_FALSE(button.isSelectedState()) << "dragged off the outline";
    press({1, 1}, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 1);
    button.setEnabled(false);
    press({50, 20}, QEvent::MouseButtonPress);
    press({50, 20}, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 1) << "a disabled button does not fire";
}

TEST(DaemonControls, LabelCaptionsAndImageButtonsArePlacedByTheirRules) {
    // The right flag beats horizontal centring: both set give x = 100 - 40 = 60, centring alone
    // gives (100 - 40) / 2 = 30. The vertical place depends on vcenter alone: (40 - 10) / 2 = 15,
    // or 0.
    struct Case {
        bool right, hcenter, vcenter;
        QPointF origin;
    } cases[] = {{true, true, false, {60, 0}},
                 {false, true, true, {30, 15}},
                 {false, false, true, {0, 15}},
                 {false, false, false, {0, 0}},
                 {true, false, false, {60, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(labelCaptionOrigin({100, 40}, {40, 10}, c.right, c.hcenter, c.vcenter), c.origin)
            << c.right << c.hcenter << c.vcenter;
    EXPECT_EQ(labelCaptionOrigin({30, 40}, {40, 10}, true, false, false).x(), -10) << "wider than the view";

    app();
    QVCustomImageButton button;
    button.resize(120, 40);
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    button.setCustomImage(picture);
    const ImageButtonLayout alone = button.currentLayout();
    // Without a title its zero width and the gap of 5 still count: (120 - (2 * 5 + 20 + 5)) / 2 +
    // 5 = 47.5, a little left of the exact middle at 50.
    EXPECT_EQ(alone.image, QPointF(47.5, 10)) << "the picture alone, centred";
    button.setText(QStringLiteral("Scan"));
    button.setImageLeft(false);
    const ImageButtonLayout right = button.currentLayout();
    EXPECT_GT(right.image.x(), right.title.x()) << "the picture after the title";
}

namespace {
// Lets queued work run until a condition holds (a bounded number of rounds).
template <class Condition> void settle(Condition done) {
    // Gives up after 200 rounds without saying so, so callers must check the value again
    // afterwards.
    for (int i = 0; i < 200 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
} // namespace

TEST(DaemonControls, AClipViewScrollsBackToItsTopAfterEachResize) {
    app();
    QScrollArea area;
    auto* clip = new QVClipView;
    // The scroll area takes ownership of the viewport and of the page, so neither is deleted here.
    area.setViewport(clip);
    auto* page = new QWidget;
    page->resize(200, 600);
    area.setWidget(page);
    area.resize(150, 200);
    area.show();
    // The first layout has to run before the bars are moved. Until then they have no range, and
    // the values 30 and 250 would be cut back to 0.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    area.horizontalScrollBar()->setValue(30);
    area.verticalScrollBar()->setValue(250);
    area.resize(160, 220);
    // The scroll back is queued by the resize and not done within it, so the test lets events run.
    // The resting place is 1 vertically, not 0.
    settle([&] { return area.verticalScrollBar()->value() == 1; });
    EXPECT_EQ(area.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(area.verticalScrollBar()->value(), 1);
    // A document that fits has nothing to scroll: the point is kept within it.
    page->resize(50, 50);
    area.resize(300, 300);
    settle([&] { return area.verticalScrollBar()->value() == 0; });
    EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}

TEST(DaemonControls, ABarStyleChangeRefitsThePageView) {
    app();
    QTemporaryDir dir;
    const QString tall = dir.filePath(QStringLiteral("tall.png"));
    QImage picture(100, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(tall));
    QVErrorWndScrollView scroll;
    // A fixed size makes the width left for the page a number the test can work out.
    scroll.setFixedSize(320, 260);
    // No page view: only the style changes.
    scroll.setScrollerStyle(ScrollerStyle::Overlay);
    EXPECT_EQ(scroll.scrollerStyle(), ScrollerStyle::Overlay);
    auto* page = new QVLastPageView;
    page->setLastPage(tall);
    scroll.setWidget(page);
    // This link, not setWidget(), is how the scroll view finds the page to refit; until the next
    // style change the page has no display rectangle.
    scroll.m_viewPageView = page;
    EXPECT_TRUE(page->displayRect().isEmpty());
    scroll.setScrollerStyle(ScrollerStyle::Legacy);
    // The tall page fills the width left beside the bar and scrolls.
    const int bar = page->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a bar 16 wide, for example, 302 would be left. The picture is four times as high as it
    // is wide, so it becomes about 1208 high, far more than the 260 of the view, and has to
    // scroll.
    EXPECT_EQ(page->displayRect().width(), 320 - 2 - bar);
    EXPECT_GT(page->height(), 260);
    EXPECT_EQ(scroll.verticalScrollBar()->value(), 0);
}
