// The direction helpers and the larger custom controls offscreen, driven by their real mouse and
// key events: collection items, the segmented tab button, the bordered tab view, the on/off switch
// and the check-button group. Delays run on the buttons' test clock and animations on a test
// animation driver, so nothing waits for real time.
#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVCheckButtonGroupBase.h"
#include "dazu/common/UI/QVCollectionItemBaseView.h"
#include "dazu/common/UI/QVCustomUI.h"
#include "dazu/common/UI/QVSwitcher.h"
#include "dazu/common/UI/QVTabBtn.h"

#include "ButtonTestClock.h"

#include "qv/appkit/AppKit.h"

#include <QAnimationDriver>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv::dazu;

namespace {

// Animations advance only when the test says so.
class TestAnimationDriver final : public QAnimationDriver {
public:
    // Time moves in whole steps of 16 ms, so the total is rounded up: advanceBy(100) makes 7 steps
    // and adds 112 ms, advanceBy(1000) makes 63 and adds 1008 ms. A test that looks at an
    // animation part-way must allow for this.
    void advanceBy(qint64 ms) {
        for (qint64 step = 0; step < ms; step += 16) {
            QCoreApplication::processEvents(); // animations start from the event loop
            // The time has to grow before advance(), because the running animations read it
            // through elapsed() during that call. The other way round each step would show the
            // time of the one before.
            elapsed_ += 16;
            advance();
        }
    }
    // Replaces the real clock of the base class, so an animation's progress depends on the number
    // of steps and not on how fast the machine runs.
    qint64 elapsed() const override { return elapsed_; }

private:
    qint64 elapsed_ = 0;
};

// The first call creates and installs the driver, and later calls return the same one. It is
// shared by all tests of the process, so its time only grows and is not reset between them.
TestAnimationDriver& animations() {
    static TestAnimationDriver* driver = [] {
        auto* d = new TestAnimationDriver; // lives to the end of the program
        d->install();
        return d;
    }();
    return *driver;
}

QApplication& app() {
    return widget_test::app("qvdazucommon_controls_tests");
}

void setAppearance(bool dark) {
    widget_test::setAppearance(dark);
}

// The default locale belongs to the whole process. Off means the C locale and not that of the
// machine, so the results do not depend on where the tests run.
void setArabic(bool on) {
    QLocale::setDefault(on ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
}

// Focus and Tab tests need a window that is really active, since Qt reports no focus widget
// otherwise. ASSERT_TRUE returns from this helper only: after a failure here the calling test
// still runs on.
void showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Objects given to deleteLater() normally wait for the event loop. This deletes them now, for any
// receiver, so that a test can count the children that are left.
void deleteRemoved() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Base of the fixtures below. The animation driver, the clock, the appearance and the locale are
// all state of the process, so each test sets or restores them here instead of relying on the test
// before it.
class Controls : public ::testing::Test {
protected:
    // SetUp would be too late for this: derived fixtures hold widgets as members, they are
    // constructed right after this base, and a QWidget cannot exist without a QApplication.
    Controls() { app(); } // before the widgets of the fixtures
    void SetUp() override {
        animations();
        installClock();
        setAppearance(false);
    }
    // Runs after a failed assertion too, so a test that stops early in dark or Arabic does not
    // change the ones after it. The widget members of the fixture are still alive at this point.
    void TearDown() override {
        setAppearance(false);
        setArabic(false);
    }
};

// ---- direction helpers ----------------------------------------------------------------------

TEST_F(Controls, MirrorMovesAControlOnceInsideItsContainer) {
    QWidget container;
    container.resize(400, 100);
    auto* control = new QWidget(&container);
    // Mirroring keeps the size and the y position and swaps the side margins: x becomes 400 - 20 -
    // 100 = 280.
    control->setGeometry(20, 30, 100, 20);
    mirror(control, &container);
    EXPECT_EQ(control->geometry(), QRect(280, 30, 100, 20));
    // With the flag set the next call must leave the control where it is. Mirroring it again would
    // bring it back to 400 - 280 - 100 = 20.
    setIsMirrored(control, true);
    mirror(control, &container);
    EXPECT_EQ(control->x(), 280);

    auto* other = new QWidget(&container);
    other->setGeometry(20, 0, 100, 20);
    mirror(other, nullptr); // logged, left alone
    EXPECT_EQ(other->x(), 20);
    // QVariant::toBool would turn this text into true, so the expectation holds only if the stored
    // type is checked and not just converted.
    other->setProperty("qvIsMirrored", QStringLiteral("yes")); // not a boolean: reads false
    EXPECT_FALSE(isMirrored(other));

    setArabic(true);
    EXPECT_TRUE(isArabic());
    setArabic(false);
    EXPECT_FALSE(isArabic());
}

// ---- collection items -----------------------------------------------------------------------

// Selects what the item asks for, as the profile collection's delegate does.
class SelectingDelegate final : public QVCollectionViewDelegate {
public:
    explicit SelectingDelegate(std::vector<std::string>& log) : log_(log) {}
    // shouldSelectItemsAt is announced without an override in this class, so a call to it gets the
    // answer of the base class.
    bool respondsTo(Method method) const override {
        return method == Method::shouldSelectItemsAt || method == Method::didSelectItemsAt;
    }
    // The new selection is applied here and not by the fixture. The log entry comes first, so the
    // order in the log shows when the delegate was asked, relative to the item's own callbacks.
    void didSelectItemsAt(QVCollectionView* view, const QVIndexPathSet& paths) override {
        log_.push_back("select");
        view->setSelectionIndexPaths(paths);
    }

private:
    // Held by reference, so the vector must outlive the delegate.
    std::vector<std::string>& log_;
};

class CollectionItems : public Controls {
protected:
    // Puts two items of 100 x 80 side by side, at x = 10 and x = 130, and selects the first. Each
    // callback writes one word to the log, with the item's index where several items could have
    // sent it.
    void SetUp() override {
        Controls::SetUp();
        collection.resize(300, 120);
        for (int i = 0; i < 2; ++i) {
            items[i] = new QVCollectionItemBaseView;
            items[i]->setGeometry(10 + 120 * i, 10, 100, 80);
            items[i]->setCornerRadius(16);
            items[i]->clickSameCallBack = [this] { log.push_back("same"); };
            // Reading the first path is valid only for a set that is not empty; the tests rely on
            // an item passing its own path here.
            items[i]->clickOtherCallBack = [this](const QVIndexPathSet& mine) {
                log.push_back("other " + std::to_string(mine.begin()->item));
            };
            items[i]->doubleClickCallBack = [this](bool changed, const QVIndexPathSet& mine) {
                log.push_back(std::string("double ") + (changed ? "true " : "false ") +
                              std::to_string(mine.begin()->item));
            };
            // Returning no menu lets a test see that the item asked for one without a popup
            // opening.
            items[i]->rightMouseDownCallBack = [this](const QVIndexPathSet&,
                                                      const QVIndexPathSet&) -> QMenu* {
                log.push_back("menu");
                return nullptr;
            };
        }
        // The outer list is the sections and the inner one their items: one section with two
        // items, so {0, 0} below is the first item.
        collection.setItemViews({{items[0], items[1]}});
        collection.setSelectionIndexPaths({{0, 0}});
        // Attached after the first selection, so nothing done during the setup can reach the
        // delegate and the log starts empty.
        collection.setDelegate(&delegate);
    }
    // Delivers the event straight to the widget and returns after it was handled. No press or
    // release is sent, and the widget does not have to be on screen.
    void rightClick(QWidget* w, QPoint pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, w->mapToGlobal(pos));
        QApplication::sendEvent(w, &event);
    }
    // The order of these members matters. The delegate refers to the log, and the collection
    // refers to the delegate and has items whose callbacks write to the log. Members are destroyed
    // in reverse order, so both are still there while the collection goes away.
    std::vector<std::string> log;
    SelectingDelegate delegate{log};
    QVCollectionView collection;
    QVCollectionItemBaseView* items[2] = {};
};

TEST_F(CollectionItems, AClickOnTheSelectedItemIsDeliveredAfterTheDelayUnlessADoubleClickFollows) {
    // Item 0 is already selected, so this click could be the first half of a double click. The
    // delegate hears of it at once, while the item's own callback is held back for 200 ms.
    QTest::mouseClick(items[0], Qt::LeftButton, {}, {50, 40});
    EXPECT_EQ(log, std::vector<std::string>{"select"});
    EXPECT_TRUE(items[0]->isSameClickPending());
    // One millisecond short of the delay, so the next step of 1 ms pins the limit at exactly 200.
    TestClock::shared().advance(199);
    EXPECT_EQ(log.size(), 1u);
    TestClock::shared().advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"select", "same"}));
    TestClock::shared().advance(1000);
    EXPECT_EQ(log.size(), 2u); // once

    log.clear();
    QTest::mouseClick(items[0], Qt::LeftButton, {}, {50, 40});
    // Still within the 200 ms, so the double click finds the first click pending and must cancel
    // it. If it did not, "same" would show up in the long advance below.
    TestClock::shared().advance(100);
    QTest::mouseDClick(items[0], Qt::LeftButton, {}, {50, 40});
    // The release is sent by hand to end the second press of the double click.
    QTest::mouseRelease(items[0], Qt::LeftButton, {}, {50, 40});
    TestClock::shared().advance(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"select", "double false 0"}));
}

TEST_F(CollectionItems, AClickOnAnotherItemIsAtOnceAndItsDoubleClickSaysTheSelectionChanged) {
    // Item 1 is not selected, so there is nothing to wait for: its callback runs first, then the
    // delegate changes the selection, both before the clock moves.
    QTest::mouseClick(items[1], Qt::LeftButton, {}, {50, 40});
    EXPECT_EQ(log, (std::vector<std::string>{"other 1", "select"}));
    EXPECT_TRUE(items[1]->bProfileChange);
    // By now the first click has selected item 1, so the selection alone can no longer tell that
    // it changed. The item remembers that in bProfileChange, reports it as "double true" and
    // clears it again.
    QTest::mouseDClick(items[1], Qt::LeftButton, {}, {50, 40});
    QTest::mouseRelease(items[1], Qt::LeftButton, {}, {50, 40});
    TestClock::shared().advance(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"other 1", "select", "double true 1"}));
    EXPECT_FALSE(items[1]->bProfileChange);
}

TEST_F(CollectionItems, PressesOutsideTheShapeOrDraggedOutDoNothing) {
    // The corner radius is 16, so its centre is at (16, 16). The point (1, 1) is about 21 away
    // from it and so lies outside the shape, though inside the widget's rectangle.
    QTest::mousePress(items[1], Qt::LeftButton, {}, {1, 1}); // a rounded-off corner
    EXPECT_FALSE(items[1]->bMouseDown());
    QTest::mouseRelease(items[1], Qt::LeftButton, {}, {1, 1});

    QTest::mousePress(items[1], Qt::LeftButton, {}, {50, 40});
    EXPECT_TRUE(items[1]->bMouseDown());
    // The item is 100 wide, so x = 150 is outside. The pressed state follows the pointer while the
    // button is held: it goes off outside and comes back on return.
    QTest::mouseMove(items[1], {150, 40});
    EXPECT_FALSE(items[1]->bMouseDown());
    QTest::mouseMove(items[1], {50, 40});
    EXPECT_TRUE(items[1]->bMouseDown());
    EXPECT_TRUE(items[1]->bHover());
    QTest::mouseMove(items[1], {150, 40});
    QTest::mouseRelease(items[1], Qt::LeftButton, {}, {150, 40});
    EXPECT_FALSE(items[1]->bMouseDown());
    EXPECT_FALSE(items[1]->bHover());
    // Runs past the click delay, so that a click which had been queued by mistake would be in the
    // log before it is checked.
    TestClock::shared().advance(1000);
    EXPECT_TRUE(log.empty());

    // An item that is not directly inside a collection view does nothing.
    QWidget plain;
    auto* loose = new QVCollectionItemBaseView(&plain);
    loose->resize(50, 50);
    // A callback is set on purpose, so the empty log below shows that the item refused the click
    // and not merely that nobody listened.
    loose->clickOtherCallBack = [this](const QVIndexPathSet&) { log.push_back("loose"); };
    QTest::mouseClick(loose, Qt::LeftButton, {}, {25, 25});
    EXPECT_EQ(loose->menuForEvent(), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(CollectionItems, RightClicks) {
    // The item reports itself as the other one and then asks for the menu. Since the delegate is
    // not called, the selection stays on item 0, and the later right clicks depend on that.
    rightClick(items[1], {50, 40});
    EXPECT_EQ(log, (std::vector<std::string>{"other 1", "menu"})); // no delegate calls
    log.clear();
    rightClick(items[0], {50, 40}); // the selected item: only the menu
    EXPECT_EQ(log, std::vector<std::string>{"menu"});
    log.clear();

    collection.show();
    auto* sheet = new QDialog(&collection);
    // While a sheet is attached to the collection's window the right click is ignored completely.
    // After endSheets the same click gives its two entries again, "other 1" and "menu".
    qv::appkit::SheetRegistry::shared().beginSheet(&collection, sheet);
    rightClick(items[1], {50, 40});
    EXPECT_TRUE(log.empty());
    qv::appkit::SheetRegistry::shared().endSheets(&collection);
    rightClick(items[1], {50, 40});
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(CollectionItems, HoverFollowsThePointerInsideTheShapeAndDisabledIgnoresInput) {
    items[1]->setCanHover(true);
    EXPECT_TRUE(items[1]->hasTrackingArea());
    EXPECT_FALSE(items[0]->hasTrackingArea());
    items[0]->resize(110, 80); // a frame change without hover makes no tracking
    EXPECT_FALSE(items[0]->hasTrackingArea());
    showActive(collection);
    QTest::mouseMove(items[1], {50, 40});
    EXPECT_TRUE(items[1]->bHover());
    QTest::mouseMove(items[1], {1, 1}); // a rounded-off corner
    EXPECT_FALSE(items[1]->bHover());
    QTest::mouseMove(items[1], {50, 40});
    // Item 1 covers x from 130 to 230 and y from 10 to 90 in the collection, so this point is
    // clear of it and of item 0 as well.
    QTest::mouseMove(&collection, {295, 115}); // out
    EXPECT_FALSE(items[1]->bHover());
    items[1]->setCanHover(false);
    QTest::mouseMove(items[1], {50, 40});
    EXPECT_FALSE(items[1]->bHover());

    items[1]->setCanHover(true);
    items[1]->setEnabled(false);
    // A different point from the last move, so that the pointer really moves over the disabled
    // item.
    QTest::mouseMove(items[1], {52, 40});
    EXPECT_FALSE(items[1]->bHover());
    QTest::mouseClick(items[1], Qt::LeftButton, {}, {50, 40});
    rightClick(items[1], {50, 40});
    EXPECT_FALSE(items[1]->bMouseDown());
    TestClock::shared().advance(1000);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(items[1]->menuForEvent(), nullptr);
    // The pointer still rests inside the item's shape. Asked directly, the item goes by that
    // position, although being disabled made it ignore the move event.
    items[1]->checkMouseLocation(); // still follows the pointer
    EXPECT_TRUE(items[1]->bHover());
}

// ---- segmented tab button -------------------------------------------------------------------

class TabButtons : public Controls {
protected:
    // Builds a tab bar with the first segment selected. The labels come after the count, because a
    // label for a segment that does not exist is dropped, and the action comes last, so that the
    // log starts empty. Unless a test changes it, each segment is 100 wide.
    void make(QVTabBtn& tab, int count, int width = 300) {
        tab.resize(width, 24);
        tab.setSegmentCount(count);
        for (int i = 0; i < count; ++i)
            tab.setLabel(QStringLiteral("Tab %1").arg(i), i, false);
        tab.layoutSegBtns();
        tab.setSelectedSegment(0);
        tab.action = [this](QVTabBtn* t) { actions.push_back(t->selectedSegment()); };
    }
    void click(QVTabBtn& tab, int index) {
        QTest::mouseClick(tab.segBtns[size_t(index)], Qt::LeftButton);
        TestClock::shared().advance(200); // past the buttons' click guard
    }
    // Sends the key to the given segment whether or not it has the focus, so a test chooses which
    // button handles it.
    void key(QVTabBtn& tab, int index, Qt::Key k) { QTest::keyClick(tab.segBtns[size_t(index)], k); }
    std::vector<int> actions;
};

TEST_F(TabButtons, WithoutSegmentsAndWhenRebuilt) {
    QVTabBtn tab;
    tab.resize(200, 24);
    // A child that is no segment. The layout clears out every child widget of the bar, this one
    // too, so nothing else can be kept inside it. The removal takes effect only once the deferred
    // deletes have run.
    auto* stray = new QWidget(&tab);
    tab.layoutSegBtns();
    deleteRemoved();
    EXPECT_TRUE(tab.findChildren<QWidget*>().isEmpty());
    (void)stray;
    EXPECT_EQ(tab.maxWidth(), 0);
    EXPECT_EQ(tab.curSelSegButton(), nullptr);
    // With no segment there is nothing to move to, and both calls have to return without touching
    // a button.
    tab._nextBtn(nullptr);
    tab._preBtn(&tab);
    tab.setSegmentCount(-3);
    EXPECT_EQ(tab.segmentCount(), 0);

    make(tab, 3);
    EXPECT_EQ(tab.maxWidth(), 300);
    tab.setSegmentCount(2); // the old segments stay until the next layout
    deleteRemoved();
    // Three old segments and two new ones. The new ones still lie on top of each other, so they
    // span 100; side by side after the layout they span 200.
    EXPECT_EQ(tab.findChildren<QVSegmentButton*>().size(), 5);
    EXPECT_EQ(tab.maxWidth(), 100); // the new ones are not placed yet
    tab.layoutSegBtns();
    deleteRemoved();
    EXPECT_EQ(tab.findChildren<QVSegmentButton*>().size(), 2);
    EXPECT_EQ(tab.segBtns[1]->geometry(), QRect(100, 0, 100, 24));
    EXPECT_EQ(tab.maxWidth(), 200);
}

TEST_F(TabButtons, ClicksAndArrowKeysSelectAndSendTheAction) {
    QVTabBtn tab;
    make(tab, 3);
    click(tab, 0); // already selected
    EXPECT_TRUE(actions.empty());
    click(tab, 2);
    EXPECT_EQ(actions, std::vector<int>{2});
    EXPECT_EQ(tab.curSelSegButton(), tab.segBtns[2]);
    EXPECT_EQ(tab.segBtns[0]->segState(), Qt::Unchecked);

    // The arrows stop at the ends and do not wrap. In the steps below the selection goes from 2 to
    // 1, then in reverse from 1 to 0 with the Right key, and a second Right key changes nothing.
    key(tab, 2, Qt::Key_Right); // the end: nothing
    EXPECT_EQ(actions.size(), 1u);
    key(tab, 2, Qt::Key_Left);
    EXPECT_EQ(actions, (std::vector<int>{2, 1}));
    tab.isDirectionReverse = true;
    key(tab, 1, Qt::Key_Right);
    EXPECT_EQ(actions, (std::vector<int>{2, 1, 0}));
    key(tab, 0, Qt::Key_Right); // reversed: the first is the end
    EXPECT_EQ(actions.size(), 3u);

    tab.setSelectedSegment(2); // from code: no action
    EXPECT_EQ(actions.size(), 3u);
    EXPECT_EQ(tab.segBtns[2]->segState(), Qt::Checked);
    EXPECT_EQ(tab.segBtns[0]->segState(), Qt::Unchecked);

    tab.action = nullptr; // without a target the selection still changes
    click(tab, 1);
    EXPECT_EQ(tab.selectedSegment(), 1);
}

TEST_F(TabButtons, FixedDocumentTypeShowsOnlyTheSelectedSegmentAtTheLeadingEdge) {
    for (bool arabic : {false, true}) {
        setArabic(arabic);
        QVTabBtn tab;
        make(tab, 3, 400);
        // A child of a hidden widget is never visible, so the bar has to be shown before
        // isVisible() can tell the segments apart.
        tab.show();
        tab.setSelectedSegment(1);
        tab.setIsAutoDocType(false);
        EXPECT_FALSE(tab.segBtns[0]->isVisible());
        EXPECT_TRUE(tab.segBtns[1]->isVisible());
        EXPECT_FALSE(tab.segBtns[2]->isVisible());
        // The leading edge is the left one, or in Arabic the right one of the 400 wide bar: 400 -
        // 100 = 300.
        EXPECT_EQ(tab.segBtns[1]->x(), arabic ? 300 : 0);
        // With a single type on show the arrow keys must not move the selection to a segment that
        // is hidden.
        key(tab, 1, Qt::Key_Right);
        key(tab, 1, Qt::Key_Left);
        EXPECT_TRUE(actions.empty());
        EXPECT_EQ(tab.selectedSegment(), 1);

        tab.setIsAutoDocType(true); // all shown; in right-to-left the last segment leftmost
        EXPECT_TRUE(tab.segBtns[0]->isVisible());
        // The three segments take 300 of the 400 and start at the left in both directions. Only
        // their order turns round, so segment 2 is at 200 or at 0.
        EXPECT_EQ(tab.segBtns[2]->x(), arabic ? 0 : 200);
        EXPECT_TRUE(tab.canUserKeyChange);
        // The header spans the three segments in either direction, so that a tab view shows them.
        EXPECT_EQ(tab.maxWidth(), 300);
    }
}

TEST_F(TabButtons, WidthsColoursTooltipsAndFonts) {
    QVTabBtn tab;
    make(tab, 2);
    tab.setLabel(QStringLiteral("A rather long title"), 1, true);
    // A width of 0 fits each segment to its own title: the size hint of a plain push button with
    // that text, plus 12. The segments then differ in width, and each starts where the one before
    // ends.
    tab.setSegBtnWidth(0);
    EXPECT_EQ(tab.segBtns[0]->width(), QPushButton(QStringLiteral("Tab 0")).sizeHint().width() + 12);
    EXPECT_EQ(tab.segBtns[1]->width(),
              QPushButton(QStringLiteral("A rather long title")).sizeHint().width() + 12);
    EXPECT_EQ(tab.segBtns[1]->x(), tab.segBtns[0]->width());
    EXPECT_EQ(tab.segBtns[1]->toolTip(), QStringLiteral("A rather long title"));
    // The last argument decides about the tooltip: true sets it to the label, false clears the one
    // from before.
    tab.setLabel(QStringLiteral("Short"), 1, false);
    EXPECT_TRUE(tab.segBtns[1]->toolTip().isEmpty());
    tab.setLabel(QStringLiteral("ignored"), 2, true); // no such segment
    tab.setLabel(QStringLiteral("ignored"), -1, true);
    tab.setIcon(std::nullopt, QStringLiteral("tip"), 0); // no image name: nothing
    EXPECT_TRUE(tab.segBtns[0]->toolTip().isEmpty());
    // The image cannot be found, yet the segment still changes to its image form: isScanView is
    // set while the icon stays null.
    tab.setIcon(QStringLiteral("no-such-image"), std::nullopt, 1); // a missing image: no icon
    EXPECT_TRUE(tab.segBtns[1]->icon.isNull());
    EXPECT_TRUE(tab.segBtns[1]->isScanView);
    tab.setLabel(QString(10000, QLatin1Char('W')), 0, false);
    tab.setSegBtnWidth(0);
    tab.show();
    tab.grab(); // a huge label draws

    // This colour is not used at first: in dark the default style has its own background. It
    // appears only after the style changes to forScanView, with the appearance still dark.
    tab.setBackgroundColor(QColor(1, 2, 3));
    setAppearance(true);
    tab.setSegBtnColor();
    EXPECT_EQ(tab.segBtns[1]->backgroundColor, QColor(0x5D, 0x5D, 0x5C));
    EXPECT_EQ(tab.segBtns[1]->onStateColor(), QColor(0x00, 0x58, 0xD0));
    EXPECT_EQ(tab.segBtns[1]->textBackgroudColor, QColor(0xE8, 0xE8, 0xE9));
    tab.segBtnStyle = qv::profiles::QVGuruImageViewStyle::forScanView;
    tab.setSegBtnColor();
    EXPECT_EQ(tab.segBtns[1]->backgroundColor, QColor(1, 2, 3));
    EXPECT_EQ(tab.segBtns[1]->onStateColor(), QColor(0x5B, 0x9B, 0xD5));

    QFont big = tab.segBtns[0]->font();
    big.setPixelSize(30);
    tab.setFont(big);
    EXPECT_EQ(tab.segBtns[0]->font().pixelSize(), 30);
    // Replaces the segments, so segBtns[0] is now a new button that never got the 30 pixel font.
    tab.setSegmentCount(1);
    EXPECT_NE(tab.segBtns[0]->font().pixelSize(), 30); // made later: its own font

    tab.setIsEnable(false);
    EXPECT_FALSE(tab.segBtns[0]->isEnabled());
}

TEST_F(TabButtons, TabStopsOnlyAtTheSelectedSegment) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* tab = new QVTabBtn;
    auto* after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(tab);
    layout->addWidget(after);
    // The layout would otherwise give the bar a size of its own choice.
    tab->setFixedSize(300, 24);
    make(*tab, 3);
    tab->setSelectedSegment(1);
    showActive(window);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tab->segBtns[1]);
    EXPECT_TRUE(tab->isFirstResponder());
    // Focus has to move along with the selection. The next Tab starts from the focused button, and
    // the group is entered and left only through the selected one.
    QTest::keyClick(tab->segBtns[1], Qt::Key_Right); // the focus follows the selection
    EXPECT_EQ(QApplication::focusWidget(), tab->segBtns[2]);
    QTest::keyClick(tab->segBtns[2], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), tab->segBtns[2]);
    QTest::keyClick(tab->segBtns[2], Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), before);

    // Takes the bar out of the Tab order, so Tab goes from the first field directly to the last.
    tab->setIsManualFocus(true);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
}

// ---- bordered tab view ----------------------------------------------------------------------

class TabViews : public Controls {
protected:
    // Builds a view with one page per item. Every page holds a line edit, so it has something that
    // can take the focus, and the identifier of an item equals its index.
    QVBorderTabView* make(QWidget* parent, int count, int width = 400) {
        auto* view = new QVBorderTabView(parent);
        view->resize(width, 200);
        for (int i = 0; i < count; ++i) {
            auto* page = new QWidget;
            new QVBoxLayout(page);
            page->layout()->addWidget(new QLineEdit);
            view->addTabViewItem(new QVTabViewItem(QStringLiteral("Item %1").arg(i), page, i));
        }
        return view;
    }
};

TEST_F(TabViews, TheHeaderIsCentredAboveTheContentAndReplacedInAWindow) {
    QWidget window;
    window.resize(400, 200);
    QVBorderTabView* view = make(&window, 3);
    QVTabBtn* header = view->segmentedControl();
    // The header is centred with whatever width it has: (400 - 222) / 2 = 89 here. Once shown it
    // takes the full three segments, 3 * 100 = 300, and starts at (400 - 300) / 2 = 50.
    EXPECT_EQ(header->geometry(), QRect(89, 0, 222, 25));
    EXPECT_EQ(header->segBtns[0]->width(), 100);
    EXPECT_EQ(header->segBtns[2]->text(), QStringLiteral("Item 2"));
    window.show();
    EXPECT_EQ(header->geometry(), QRect(50, 0, 300, 25));

    view->setSegBtnWidth(0);
    const int fitted = QPushButton(QStringLiteral("Item 0")).sizeHint().width() + 12;
    EXPECT_EQ(header->segBtns[0]->width(), fitted);
    EXPECT_EQ(header->width(), 3 * fitted);
    EXPECT_EQ(header->x(), (400 - 3 * fitted) / 2);

    view->setSegBtnWidth(80);
    view->tabViewItems()[1]->setLabel(QStringLiteral("Renamed"));
    EXPECT_EQ(header->segBtns[1]->text(), QStringLiteral("Renamed"));
    // Three segments of 80 make 240, and (400 - 240) / 2 = 80. The new label reached the header
    // through the item, without a call on the header itself.
    EXPECT_EQ(header->geometry(), QRect(80, 0, 240, 25));

    // The header gives up its centred place and starts at the left edge. The change shows only
    // after updateSegmentFrame, and so does the change of language below.
    view->isBecomeFirst = true;
    view->updateSegmentFrame();
    EXPECT_EQ(header->x(), 0);
    setArabic(true);
    view->updateSegmentFrame();
    EXPECT_EQ(header->x(), (400 - 4) / 2);

    QVBorderTabView empty;
    empty.resize(400, 200);
    EXPECT_EQ(empty.segmentedControl()->width(), 12);
    empty.updateSegmentFrame();
    EXPECT_EQ(empty.segmentedControl()->width(), 0);
    EXPECT_EQ(empty.selectedTabViewItem(), nullptr);
    QVBorderTabView tiny; // smaller than its margins
    tiny.resize(3, 3);
    tiny.addTabViewItem(new QVTabViewItem(QString(10000, QLatin1Char('x'))));
    tiny.setSegBtnWidth(0);
    tiny.grab();
}

// Right to left, a header that showed every type and then one fixed type keeps that segment inside it.
TEST_F(TabViews, AFixedTypeAfterAllTypesStaysInsideTheHeaderRightToLeft) {
    setArabic(true);
    QWidget window;
    window.resize(400, 200);
    QVBorderTabView* view = make(&window, 3);
    window.show();
    QVTabBtn* header = view->segmentedControl();
    view->setIsAutoDocType(true);
    view->updateSegmentFrame();
    EXPECT_EQ(header->width(), 300);
    // With all types shown right to left, segment 0 is the rightmost, at x = 200. The header then
    // narrows to 100, so the segment has to be placed again or it would lie outside and not be
    // seen.
    header->setSelectedSegment(0);
    view->setIsAutoDocType(false);
    view->updateSegmentFrame();
    EXPECT_EQ(header->width(), 100);
    EXPECT_TRUE(header->segBtns[0]->isVisible());
    EXPECT_TRUE(header->rect().contains(header->segBtns[0]->geometry())) << header->segBtns[0]->x();
    setArabic(false);
}

TEST_F(TabViews, SegmentClicksSelectItemsAndCodeSelectionsMarkSegments) {
    QWidget window;
    QVBorderTabView* view = make(&window, 3);
    window.show();
    std::vector<int> selected;
    QObject::connect(view, &QVBorderTabView::didSelectTabViewItem,
                     [&](QVTabViewItem* item) { selected.push_back(view->indexOfTabViewItem(item)); });
    QVTabBtn* header = view->segmentedControl();
    QTest::mouseClick(header->segBtns[2], Qt::LeftButton);
    TestClock::shared().advance(200);
    EXPECT_EQ(view->selectedTabViewItem(), view->tabViewItems()[2]);
    EXPECT_TRUE(view->selectedView()->isVisible());
    EXPECT_FALSE(view->tabViewItems()[0]->view()->isVisible());

    view->selectTabViewItemWithIdentifier(1);
    EXPECT_EQ(header->selectedSegment(), 1);
    EXPECT_EQ(view->currentTabButton(), header->segBtns[1]);
    // A bad index has to leave both sides alone: the header keeps segment 1 and no signal is sent,
    // so the list of selections ends with 1.
    view->selectTabViewItemAt(7); // nothing there: the header keeps its selection
    EXPECT_EQ(header->selectedSegment(), 1);
    EXPECT_EQ(selected, (std::vector<int>{2, 1}));

    // Observation ends with the item's membership, and with the view.
    QVTabViewItem* item = view->tabViewItems()[1];
    // Removing an item gives it back to the caller, who deletes it. Its segment goes too, so the
    // old item 2 moves up to index 1, and a later label change on the removed item must not reach
    // that segment.
    view->removeTabViewItem(item);
    EXPECT_EQ(header->segBtns.size(), 2u);
    item->setLabel(QStringLiteral("gone"));
    EXPECT_EQ(header->segBtns[1]->text(), QStringLiteral("Item 2"));
    delete item;
    QVTabViewItem* last = view->tabViewItems()[1];
    view->removeTabViewItem(last);
    delete view;
    // The item outlives the view it was in. Had the view kept observing it, this change would call
    // into a deleted object.
    last->setLabel(QStringLiteral("after the view"));
    delete last;
}

TEST_F(TabViews, KeyboardFocusGoesFromTheHeaderIntoTheSelectedPage) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    layout->addWidget(before);
    // Qt's Tab order follows the order of creation by default, which puts this field ahead of the
    // ones in the pages. Focus going from the header into the page therefore shows that the view
    // arranges the order itself.
    auto* after = new QLineEdit; // made before the pages
    QVBorderTabView* view = make(nullptr, 3);
    layout->addWidget(view);
    layout->addWidget(after);
    view->setMinimumSize(400, 200);
    showActive(window);
    view->selectTabViewItemAt(1);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->segmentedControl()->segBtns[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->parentWidget(), view->selectedView());

    view->setIsManualFocus(true);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget()->parentWidget(), view->segmentedControl());
}

TEST_F(TabViews, TheContentBorderInLightAndDark) {
    QVBorderTabView view;
    view.resize(200, 100);
    // A clear border: the edge pixel is the fill half covering the white window.
    EXPECT_EQ(view.grab().toImage().pixelColor(0, 60), QColor(0xF1, 0xF1, 0xF1));
    view.setBorderColor(QColor(255, 0, 0));
    EXPECT_EQ(view.grab().toImage().pixelColor(0, 60), QColor(255, 0, 0));
    // The dark border has its own colour, which wins over the red set before. The second pixel is
    // from the middle of the content, away from the border.
    setAppearance(true);
    EXPECT_EQ(view.grab().toImage().pixelColor(0, 60), QColor(0x5D, 0x5D, 0x5C));
    EXPECT_EQ(view.grab().toImage().pixelColor(100, 60), QColor(0xE4, 0xE4, 0xE4));
}

// ---- on/off switch --------------------------------------------------------------------------

class Switches : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        sw.resize(50, 26);
        sw.show(); // a hidden widget gets its resize when it shows
        sw.action = [this](QVSwitcher*) { ++actions; };
    }
    // Runs 1008 ms of animation time, enough for the switch's animations to end, so that
    // displayedLook() gives the final values.
    void settle() { animations().advanceBy(1000); }
    // Every move goes to the same point. What counts is how many there are: up to three still make
    // a click, while four or more make a drag, whose end position decides.
    void drag(int moves, int x) {
        QTest::mousePress(&sw, Qt::LeftButton, {}, {10, 13});
        for (int i = 0; i < moves; ++i)
            QTest::mouseMove(&sw, {x, 13});
        QTest::mouseRelease(&sw, Qt::LeftButton, {}, {x, 13});
    }
    QVSwitcher sw;
    int actions = 0;
};

TEST_F(Switches, GeometryOfTheBarKnobAndFocusRing) {
    // The bar leaves 5 at each side, 50 - 2 * 5 = 40, and is centred in the height, (26 - 13) / 2
    // = 6.5. The focus ring is the bar grown by 2 all round.
    EXPECT_EQ(sw.barFrame(), QRectF(5, 6.5, 40, 13));
    EXPECT_EQ(sw.rectForKnob(), QRectF(8, 4, 18, 18));
    EXPECT_EQ(sw.focusRingRect(), QRectF(3, 4.5, 44, 17));
    EXPECT_EQ(sw.focusRingRadius(), 12);
    sw.setIsOn(true);
    // rectForKnob() gives the target at once, 50 - 8 - 18 = 24. The displayed look gets there only
    // when the animation has run.
    EXPECT_EQ(sw.rectForKnob(), QRectF(24, 4, 18, 18));
    settle();
    EXPECT_EQ(sw.displayedLook().knob, QRectF(24, 4, 18, 18));

    sw.setBarHeight(18); // at the next size pass
    EXPECT_EQ(sw.barFrame().height(), 13);
    sw.resize(60, 26);
    // The new height is taken up by the resize: (26 - 18) / 2 = 4 for y, and 60 - 2 * 5 = 50 for
    // the width.
    EXPECT_EQ(sw.barFrame(), QRectF(5, 4, 50, 18));

    // The knob follows the width when the ratio is not ignored.
    sw.ignoreRatio = false;
    EXPECT_NEAR(sw.rectForKnob().width(), 58 / 1.38, 1e-9);
    QVSwitcher small;
    small.resize(4, 4); // smaller than its margins
    small.grab();
}

TEST_F(Switches, ClicksShortDragsAndDragsDecide) {
    QTest::mouseClick(&sw, Qt::LeftButton, {}, {25, 13});
    EXPECT_TRUE(sw.isOn());
    EXPECT_EQ(actions, 1);
    // The pointer ends over the on half while the switch is on. As a drag this would change
    // nothing, but as a click it toggles the switch to off.
    drag(3, 45); // three drag events: a click
    EXPECT_FALSE(sw.isOn());
    EXPECT_EQ(actions, 2);
    drag(4, 5); // over the off half while off: nothing
    EXPECT_FALSE(sw.isOn());
    EXPECT_EQ(actions, 2);
    drag(8, 40);
    EXPECT_TRUE(sw.isOn());
    EXPECT_EQ(actions, 3);
    EXPECT_FALSE(sw.isMouseDown());
    EXPECT_FALSE(sw.hasDragged());
    EXPECT_EQ(sw.dragEvents(), 0);
}

TEST_F(Switches, RightToLeftShowsOnAtTheLeftWhileTheRightHalfStillMeansOn) {
    setArabic(true);
    QVSwitcher rtl;
    rtl.resize(50, 26);
    rtl.show();
    settle();
    EXPECT_EQ(rtl.displayedLook().knob.x(), 24); // off at the right
    // The middle is at 25, so x = 40 is in the right half. It means on, even though the knob is
    // shown at the left when on. Four moves are needed to make this a drag.
    QTest::mousePress(&rtl, Qt::LeftButton, {}, {40, 13});
    for (int i = 0; i < 4; ++i)
        QTest::mouseMove(&rtl, {40, 13});
    EXPECT_TRUE(rtl.isDraggingTowardsOn());
    QTest::mouseRelease(&rtl, Qt::LeftButton, {}, {40, 13});
    EXPECT_TRUE(rtl.isOn());
    settle();
    EXPECT_EQ(rtl.displayedLook().knob.x(), 8);
}

TEST_F(Switches, DisabledLockedAndCovered) {
    sw.setEnabled(false);
    settle();
    EXPECT_EQ(sw.displayedLook().opacity, 0.5);
    EXPECT_EQ(sw.displayedLook().knobShadow.alpha(), 0);
    QTest::mouseClick(&sw, Qt::LeftButton, {}, {25, 13});
    QTest::keyClick(&sw, Qt::Key_Space);
    EXPECT_FALSE(sw.isOn());
    sw.setEnabled(true);
    settle();
    EXPECT_EQ(sw.displayedLook().opacity, 1.0);

    // The first round locks the switch, the second covers it. Each must block the click, the drag
    // and the key and give up the focus, and each is lifted before the next begins, so neither can
    // hide a failure of the other.
    for (int cover = 0; cover < 2; ++cover) {
        cover ? sw.setIsCoverViewShow(true) : sw.setLockInteraction(true);
        QTest::mouseClick(&sw, Qt::LeftButton, {}, {25, 13});
        drag(8, 45);
        QTest::keyClick(&sw, Qt::Key_Space); // covered: the keyboard does not reach it either
        EXPECT_FALSE(sw.isOn());
        EXPECT_EQ(sw.focusPolicy(), Qt::NoFocus);
        cover ? sw.setIsCoverViewShow(false) : sw.setLockInteraction(false);
    }
    EXPECT_EQ(actions, 0);
    QTest::keyClick(&sw, Qt::Key_Space);
    EXPECT_TRUE(sw.isOn());
    EXPECT_EQ(actions, 1);

    // A press that gets locked ends at its release.
    QTest::mousePress(&sw, Qt::LeftButton, {}, {25, 13});
    // The lock comes between press and release. The release must still clear the pressed state, or
    // it would stay set, but it must not toggle: the switch remains on.
    sw.setLockInteraction(true);
    QTest::mouseRelease(&sw, Qt::LeftButton, {}, {25, 13});
    EXPECT_FALSE(sw.isMouseDown());
    EXPECT_TRUE(sw.isOn());
}

TEST_F(Switches, StateFromCodeAnimatesWithoutActionAndTheDarkBorder) {
    const int tag = sw.trackTag();
    sw.setIsOn(true);
    EXPECT_TRUE(sw.isAnimating());
    EXPECT_NE(sw.trackTag(), tag);
    EXPECT_EQ(actions, 0);
    // Enough to start the move and not to finish it, so the knob is strictly between its off
    // position 8 and its on position 24.
    animations().advanceBy(100);
    const qreal midway = sw.displayedLook().knob.x();
    EXPECT_GT(midway, 8);
    EXPECT_LT(midway, 24);
    settle();
    EXPECT_FALSE(sw.isAnimating());
    EXPECT_EQ(sw.displayedLook().barFill, sw.barColor());

    setAppearance(true);
    // The order matters for what follows: the loop ends with the switch off, and the light border
    // checked at the end is the one of the off state.
    for (bool on : {true, false}) {
        sw.setIsOn(on);
        settle();
        EXPECT_EQ(sw.displayedLook().barBorder, QColor(0xB3, 0xB3, 0xB3));
    }
    setAppearance(false);
    settle();
    EXPECT_EQ(sw.displayedLook().barBorder, sw.disabledBorderColor());
}

TEST_F(Switches, TheKnobTakesItsHoverAndPressColoursAndItsIconFromTheDescription) {
    sw.setKnobHoverColor(QColor(200, 0, 0));
    sw.setKnobDownColor(QColor(0, 0, 200));
    showActive(sw);
    // The off knob covers x from 8 to 26, so 17 is on it and 40 below is not.
    QTest::mouseMove(&sw, {17, 13}); // over the knob
    settle();
    EXPECT_TRUE(sw.hover());
    EXPECT_EQ(sw.displayedLook().knobFill, QColor(200, 0, 0));
    QTest::mouseMove(&sw, {40, 13}); // the bar beside it
    settle();
    EXPECT_FALSE(sw.hover());
    QTest::mousePress(&sw, Qt::LeftButton, {}, {17, 13});
    settle();
    EXPECT_EQ(sw.displayedLook().knobFill, QColor(0, 0, 200));
    QTest::mouseRelease(&sw, Qt::LeftButton, {}, {17, 13});
    settle();
    // Not the hover colour, although the pointer has not moved: the click switched it on, and the
    // knob now covers 24 to 42, away from x = 17.
    EXPECT_EQ(sw.displayedLook().knobFill, sw.knobColor());
    EXPECT_TRUE(sw.isOn()); // the press and release were a click
    sw.setIsOn(false);

    // The second image starts as a shared copy of the first. Filling one detaches it, so the two
    // end up with separate colours.
    QImage off(10, 10, QImage::Format_ARGB32_Premultiplied), on(off);
    off.fill(QColor(255, 0, 0));
    on.fill(QColor(0, 0, 255));
    sw.setInactiveIcon(off);
    sw.setActiveIcon(on);
    settle();
    // The knob's rectangle is turned over vertically before it is used as a pixel position,
    // because a grabbed image counts y from the top.
    const auto centre = [this] {
        const QRectF knob = flipY(sw.displayedLook().knob, sw.height());
        return sw.grab().toImage().pixelColor(knob.center().toPoint());
    };
    EXPECT_EQ(centre(), sw.knobColor()); // no icon before the description is loaded
    sw.awakeFromNib();
    EXPECT_EQ(centre(), QColor(255, 0, 0));
    sw.setIsOn(true);
    settle();
    EXPECT_EQ(centre(), QColor(0, 0, 255));
}

TEST_F(Switches, FocusRingAndKeyView) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* sw2 = new QVSwitcher;
    auto* after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(sw2);
    layout->addWidget(after);
    showActive(window);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(sw2->isKey());
    QTest::keyClick(sw2, Qt::Key_Tab);
    EXPECT_FALSE(sw2->isKey());
    // A disabled switch is passed over by Tab, so the focus lands on the field after it.
    sw2->setEnabled(false);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
}

// ---- check-button group ---------------------------------------------------------------------

class CheckGroups : public Controls {
protected:
    // The buttons are children of the window and not of the group, which only gets the list. Each
    // action records the button's index, so the log shows which ones were sent and how often.
    void make(int count) {
        for (int i = 0; i < count; ++i) {
            auto* b = new QVCheckButton(QStringLiteral("Option %1").arg(i), &window);
            b->action = [this, i](QVCheckButton*) { actions.push_back(i); };
            buttons.push_back(b);
        }
        group.setArrCheckBtns(buttons);
    }
    // Turns the chosen button into its index, or -1 when there is no choice.
    int selected() const {
        QVCheckButton* b = group.selectCheckBtn();
        return b ? int(std::find(buttons.begin(), buttons.end(), b) - buttons.begin()) : -1;
    }
    int onCount() const {
        return int(std::count_if(buttons.begin(), buttons.end(), [](QVCheckButton* b) { return b->isOn(); }));
    }
    QWidget window;
    // Declared after the window, so it is destroyed first and leaves the window's children by
    // itself. In the other order the window would try to delete an object that is not on the heap.
    QVCheckButtonGroupBase group{&window};
    std::vector<QVCheckButton*> buttons;
    std::vector<int> actions;
};

TEST_F(CheckGroups, ClicksChooseOneButtonAndSendItsActionOnce) {
    make(3);
    buttons[0]->setOn(true);
    buttons[2]->setOn(true); // several on before the first choice
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(onCount(), 1);
    EXPECT_EQ(actions, std::vector<int>{1});
    // Choosing the same button again by click, double click or space neither turns it off nor
    // sends its action a second time.
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QTest::mouseDClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(actions.size(), 1u);
    EXPECT_TRUE(buttons[1]->isOn());
    QTest::keyClick(buttons[1], Qt::Key_Space);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(actions.size(), 1u);

    buttons[0]->setEnabled(false);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(selected(), 1);

    QVCheckButton loose(QStringLiteral("alone"), &window); // no delegate
    // On its own the button does not switch itself on, neither by mouse nor by key; the change
    // comes with a group.
    QTest::mouseClick(&loose, Qt::LeftButton);
    QTest::keyClick(&loose, Qt::Key_Right);
    QTest::keyClick(&loose, Qt::Key_Space);
    EXPECT_FALSE(loose.isOn());
}

TEST_F(CheckGroups, ArrowKeysMoveTheChoice) {
    // One row per case: how many buttons there are and how many per row, which one is on (-1 for
    // none), which one gets the key, and which one must be chosen after it. With 6 buttons in rows
    // of 3, Down goes from 1 to 4, a further Down stays at 4, and Up goes back to 1.
    struct Case {
        int count, lineCount, on, keyOn;
        Qt::Key key;
        int expected;
    } cases[] = {
        {3, 1, 2, 2, Qt::Key_Right, 2}, // the last stays and sends again
        {3, 1, 1, 1, Qt::Key_Up, 0},    // one per row: up is left
        {3, 1, 1, 1, Qt::Key_Down, 2},  // and down is right
        {3, 0, 1, 1, Qt::Key_Down, 2},  // a row count of 0 counts as 1
        {6, 3, 1, 1, Qt::Key_Down, 4},   {6, 3, 4, 4, Qt::Key_Down, 4}, {6, 3, 4, 4, Qt::Key_Up, 1},
        {5, 1, -1, 2, Qt::Key_Right, 3}, // none on: from the button that got the key
        {5, 1, 0, 0, Qt::Key_Left, 0},
    };
    for (const Case& c : cases) {
        for (QVCheckButton* b : buttons)
            delete b;
        buttons.clear();
        actions.clear();
        make(c.count);
        group.setLineCount(c.lineCount);
        if (c.on >= 0) buttons[size_t(c.on)]->setOn(true);
        QTest::keyClick(buttons[size_t(c.keyOn)], c.key);
        EXPECT_EQ(selected(), c.expected) << c.count << " " << c.on << " " << c.key;
        EXPECT_EQ(onCount(), 1);
        // Exactly one action per key, also where the choice cannot move. This differs from a click
        // on the chosen button, which sends nothing.
        EXPECT_EQ(actions, std::vector<int>{c.expected});
    }
}

TEST_F(CheckGroups, TabEntersOnTheChoiceAndLeavesToTheNextView) {
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(&group);
    make(3);
    for (QVCheckButton* b : buttons)
        layout->addWidget(b);
    auto* other = new QLineEdit;
    auto* next = new QLineEdit;
    layout->addWidget(other);
    layout->addWidget(next);
    // Tab must leave for this view, which is not the next one in the layout: the field between
    // them shows whether the setting is followed.
    group.nextView = next;
    buttons[1]->setOn(true);
    showActive(window);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), buttons[1]);
    // Choice and focus part here: button 2 is chosen while button 1 keeps the focus. Tab then
    // leaves the group from button 1 and does not stop at button 2.
    QTest::keyClick(buttons[1], Qt::Key_Right); // the focus stays where the key went
    EXPECT_EQ(QApplication::focusWidget(), buttons[1]);
    EXPECT_EQ(selected(), 2);
    QTest::keyClick(buttons[1], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
    buttons[2]->setFocus();
    // Going backwards also leaves the group in one step, past buttons 1 and 0.
    QTest::keyClick(buttons[2], Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), before);
    // A click while the group has focus moves it to the new choice.
    buttons[2]->setFocus();
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), buttons[0]);
}

} // namespace
