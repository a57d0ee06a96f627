// The preview tiles: their frame names and fitting as tables, and the tiles' animations, countdown
// and clicks with a scripted image source.

#include "ScanPreviewTile.h"

#include "QVDispatch/NotificationCenter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>

#include <gtest/gtest.h>

#include <set>

using namespace qv::resident::scan;

namespace {
// Qt needs a QApplication before the first widget is built, so each test that makes widgets calls
// this first. The object is created on the first call, shared by later tests and never deleted.
// The argument count and array are static because QApplication keeps referring to them for as long
// as it lives.
QApplication& app() {
    static int argc = 1;
    static char name[] = "previewtile";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Every frame exists except the names listed as missing.
struct Frames {
    std::set<QString> missing;
    // The set of missing names is read at each lookup, so a name inserted after the tile was built
    // still takes effect. A null QImage is how the source says that a picture does not exist.
    QVScanImagePreviewGannet::ImageSource source() {
        return [this](const QString& name) {
            if (missing.count(name)) return QImage();
            QImage img(8, 8, QImage::Format_RGB32);
            img.fill(Qt::red);
            return img;
        };
    }
};
} // namespace

TEST(ScanPreviewTile, CountdownFrameNames) {
    // The first number in a name is the whole seconds plus one, so 2.7 gives 3 and 9.0 gives 10,
    // not 9. The second grows with the fraction: .05 gives 0, .15 gives 1, .25 gives 2 and .7
    // gives 3. Only 0.05 counts as the last frame; 0.15 shares its first number but does not. A
    // negative time has no frame and is not the last one either.
    struct Case {
        double remaining;
        const char* name;
        bool last;
    } cases[] = {{2.7, "Roll_Cnt2-3_3", false},  {0.05, "Roll_Cnt2-1_0", true},
                 {1.25, "Roll_Cnt2-2_2", false}, {0.15, "Roll_Cnt2-1_1", false},
                 {9.0, "Roll_Cnt2-10_0", false}, {-0.5, "", false}};
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails, even for the negative time.
        bool last = !c.last;
        EXPECT_EQ(countdownFrameName(c.remaining, &last), QString::fromLatin1(c.name)) << c.remaining;
        EXPECT_EQ(last, c.last) << c.remaining;
    }
}

TEST(ScanPreviewTile, AnimationFramesAndFitting) {
    // The twelve frames count down from 11 to 00. The long variant needs both a fitting scanner
    // type and the flag: 20 gets the plain names even with true, and 15 gets them with false.
    const QStringList plain = scanAnimationFrameNames(20, true);
    ASSERT_EQ(plain.size(), 12);
    EXPECT_EQ(plain.first(), QStringLiteral("ScanImg11"));
    EXPECT_EQ(plain.last(), QStringLiteral("ScanImg00"));
    EXPECT_EQ(scanAnimationFrameNames(15, true).first(), QStringLiteral("ScanLongImg11"));
    EXPECT_EQ(scanAnimationFrameNames(51, true).at(11), QStringLiteral("ScanLongImg00"));
    EXPECT_EQ(scanAnimationFrameNames(15, false).first(), QStringLiteral("ScanImg11"));
    EXPECT_EQ(class1FrameNames(),
              (QStringList{QStringLiteral("Blink_Wait_Class1_1"), QStringLiteral("Blink_Wait_Class1_0")}));

    // Wide pictures fill the width and are centred in height; tall ones the other way.
    EXPECT_EQ(fitTileImage(QSize(200, 100), QRect(10, 20, 100, 100)), QRect(10, 45, 100, 50));
    // The scale is 90/300, giving 30x90. The 60 spare columns are split evenly, so x is 10 + 30 =
    // 40.
    EXPECT_EQ(fitTileImage(QSize(100, 300), QRect(10, 20, 90, 90)), QRect(40, 20, 30, 90));
    // An empty size has no proportions to keep, so the whole box comes back.
    EXPECT_EQ(fitTileImage(QSize(), QRect(1, 2, 3, 4)), QRect(1, 2, 3, 4));
}

TEST(ScanPreviewTile, TheCountdownEndsInTheScanningAnimation) {
    app();
    Frames frames;
    QVScanImagePreviewGannet tile(frames.source());
    // These frames are not shown during the countdown; they are loaded now for the animation that
    // follows it.
    for (const QString& n : scanAnimationFrameNames(20, false))
        tile.addAnimationImages(n);
    tile.setAnimationWithCountdownTime(3);
    EXPECT_EQ(tile.getViewStatus(), kTileCountdown);
    // The tile keeps one second more than it was given.
    EXPECT_DOUBLE_EQ(tile.countdownTime(), 4);
    EXPECT_FALSE(tile.animating()) << "the countdown is driven from outside";

    tile.startCountdownAnimation(2.7);
    EXPECT_EQ(tile.shownFrame(), QStringLiteral("Roll_Cnt2-3_3"));
    EXPECT_FALSE(tile.animating());
    // A countdown picture that cannot be found keeps the previous one.
    frames.missing.insert(QStringLiteral("Roll_Cnt2-2_3"));
    // 1.5 asks for 2_3, the name just marked as missing, so the picture from 2.7 has to stay.
    tile.startCountdownAnimation(1.5);
    EXPECT_EQ(tile.shownFrame(), QStringLiteral("Roll_Cnt2-3_3"));

    // This time maps to the last countdown frame. The tile still shows that picture but already
    // changes its state and starts its own timer; the first scan frame appears with the next step.
    tile.startCountdownAnimation(0.05);
    EXPECT_EQ(tile.shownFrame(), QStringLiteral("Roll_Cnt2-1_0"));
    EXPECT_TRUE(tile.animating());
    EXPECT_EQ(tile.getViewStatus(), kTileScanning);
    EXPECT_EQ(tile.animationInterval(), 200);
    // Stepped by hand, so the test does not wait for the 200 ms timer.
    tile.advanceAnimation();
    EXPECT_EQ(tile.shownFrame(), QStringLiteral("ScanImg11"));
    tile.stopViewAnimation();
    EXPECT_FALSE(tile.animating());
}

TEST(ScanPreviewTile, TheWaitBlinkCyclesItsTwoFramesAndIsNotClickable) {
    app();
    Frames frames;
    QVScanImagePreviewGannet tile(frames.source());
    for (const QString& n : class1FrameNames())
        tile.addAnimationImages(n);
    tile.setClass1Animation();
    EXPECT_EQ(tile.getViewStatus(), kTileClass1Wait);
    EXPECT_EQ(tile.animationInterval(), 500);
    QStringList shown;
    // Three steps over two frames show that the sequence wraps round to its start.
    for (int i = 0; i < 3; ++i) {
        tile.advanceAnimation();
        shown << tile.shownFrame();
    }
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Blink_Wait_Class1_1"), QStringLiteral("Blink_Wait_Class1_0"),
                           QStringLiteral("Blink_Wait_Class1_1")}));
    // A waiting tile ignores both setters, so the getters still answer false after true was
    // passed.
    tile.setMouseEventEffect(true);
    EXPECT_FALSE(tile.mouseEventEffect());
    tile.setDrawFrame(true);
    EXPECT_FALSE(tile.drawFrame());
}

TEST(ScanPreviewTile, AClickedPageTilePostsItsPageNumber) {
    app();
    QVScanImagePreviewGannet tile(Frames().source());
    tile.addAnimationImages(QStringLiteral("ScanImg00"));
    tile.setAnimation();
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(Qt::blue);
    tile.setViewImage(page, kTilePage);
    EXPECT_FALSE(tile.animating()) << "a page stops the animation";
    // The page is twice as wide as it is high, so it fills the width of 108 and its fitted height
    // is about half of that.
    EXPECT_EQ(tile.displayRect().width(), 108);
    EXPECT_LT(tile.displayRect().height(), 108);
    tile.setPageNumber(7);
    EXPECT_TRUE(tile.pageLabel().contains(QLatin1Char('7')));
    // Switched on only once the tile holds a page, since a waiting tile refuses the effect, as the
    // test before shows.
    tile.setMouseEventEffect(true);

    // Neither start value can come from the click, so a notification that never arrives fails the
    // checks below.
    int posted = -1;
    const void* sender = nullptr;
    // The null sender does not narrow the observer to one tile, which is why the sender is
    // recorded and compared. The callback holds references to locals of this test, so it is
    // removed before they go out of scope.
    auto token = qv::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(kSelectScannedImageNotification), nullptr, [&](const qv::Notification& n) {
            posted = n.userInfo.value(QLatin1String(kSelectedPageNumberKey)).toInt();
            sender = n.sender;
        });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press before it returns, so the result can be checked at once without
    // an event loop.
    QCoreApplication::sendEvent(&tile, &press);
    EXPECT_EQ(posted, 7);
    EXPECT_EQ(sender, &tile);
    EXPECT_TRUE(tile.drawFrame());
    // Type 2 takes away the frame that the click drew. Type 5 is then tried with the frame off, to
    // show that it does not bring it back.
    tile.setViewFrameType(2);
    EXPECT_FALSE(tile.drawFrame());
    tile.setViewFrameType(5);
    EXPECT_FALSE(tile.drawFrame()) << "other frame types change nothing";
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

namespace {
// A real picture is needed here because the grid adds no tile for a null one.
QImage pagePicture() {
    QImage img(100, 140, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
} // namespace

TEST(ScanPreviewGrid, ScanningTilesAreAddedByScannerFamily) {
    app();
    Frames frames;
    // The grid's hook reads this variable by reference, so assigning to it changes the scanner
    // type that the same grid sees on its next call.
    int hw = 20; // a desktop sheet-fed scanner
    QVScanWindowScrollerViewGannet grid({[&] { return hw; }, [] { return false; }, frames.source()});
    grid.resize(300, 200);
    grid.createSubviewWithUIController();
    grid.createSubviewWithUIController();
    EXPECT_EQ(grid.subviewsCount(), 1) << "the last tile still animates";
    hw = 31; // the mobile family adds one per call
    grid.createSubviewWithUIController();
    ASSERT_EQ(grid.subviewsCount(), 2);
    // Tiles are indexed from 0 and pages numbered from 1, so the second tile is page 2.
    EXPECT_EQ(grid.tile(1)->getPageNumber(), 2);
    EXPECT_EQ(grid.viewStateOfIndexView(1), kTileScanning);
    // An index without a tile gives -1 in place of a state.
    EXPECT_EQ(grid.viewStateOfIndexView(5), -1);
    // The last tile is still scanning and holds no page, so it is dropped. A tile that shows a
    // page would be kept.
    grid.removeLastViewForContinueScan();
    EXPECT_EQ(grid.subviewsCount(), 1);
    grid.resetScrollView();
    EXPECT_EQ(grid.subviewsCount(), 0);

    // A timed scan's tile counts down from the stored seconds, then animates the scan.
    hw = 20;
    // Set before the tile is created, because the new tile takes its countdown from this value
    // and, as above, holds 3 as 4.
    grid.setCountdownTime(3);
    grid.createSubviewWithUIControllerForTimerScan();
    ASSERT_EQ(grid.viewStateOfIndexView(0), kTileCountdown);
    EXPECT_DOUBLE_EQ(grid.tile(0)->countdownTime(), 4);
    grid.drawCountdownAnimation(2.7);
    EXPECT_EQ(grid.tile(0)->shownFrame(), QStringLiteral("Roll_Cnt2-3_3"));
    grid.drawCountdownAnimation(0.05);
    EXPECT_EQ(grid.viewStateOfIndexView(0), kTileScanning);
    grid.tile(0)->advanceAnimation();
    // The grid registers its scan frames with the file suffix, while the countdown names have
    // none.
    EXPECT_EQ(grid.tile(0)->shownFrame(), QStringLiteral("ScanImg11.png"));
    grid.stopLastViewAnimation();
    EXPECT_FALSE(grid.tile(0)->animating());
}

TEST(ScanPreviewGrid, TheHundredAndFiftyFirstWaitTileDropsTheOldestFifty) {
    app();
    QVScanWindowScrollerViewGannet grid({[] { return 45; }, [] { return false; }, Frames().source()});
    grid.resize(300, 200);
    // Fills the grid to the most tiles it holds before it starts to drop old ones.
    for (int i = 0; i < 150; ++i)
        grid.createClass1SubviewWithUIController();
    EXPECT_EQ(grid.subviewsCount(), 150);
    // Page 10 is among the fifty that are about to go, so the selection has to move.
    grid.setCurrentSelectedPage(10);
    grid.createClass1SubviewWithUIController();
    // 150 tiles less 50, plus the new one, makes 101. The remaining tiles keep their page numbers,
    // so from here on a page number is no longer the index plus one: tile 0 is page 51.
    ASSERT_EQ(grid.subviewsCount(), 101);
    EXPECT_EQ(grid.tile(0)->getPageNumber(), 51);
    EXPECT_EQ(grid.tile(100)->getPageNumber(), 151);
    EXPECT_EQ(grid.currentSelectedPage(), 51) << "the selection passes to the page after the dropped ones";
    EXPECT_EQ(grid.viewStateOfIndexView(100), kTileClass1Wait);
}

TEST(ScanPreviewGrid, PageTilesAreLaidOutAndSelected) {
    app();
    // Page tiles need no scanner type, so the first two hooks are left empty.
    QVScanWindowScrollerViewGannet grid({{}, {}, Frames().source()});
    grid.resize(60, 200); // narrower than one tile
    grid.show();
    grid.setPreviewImageForCropSelectWnd(QImage());
    EXPECT_EQ(grid.subviewsCount(), 0) << "a missing image adds nothing";
    for (int i = 0; i < 3; ++i)
        grid.setPreviewImageForCropSelectWnd(pagePicture());
    ASSERT_EQ(grid.subviewsCount(), 3);
    // Even a grid too narrow for one tile keeps one column.
    EXPECT_EQ(grid.columnCount(), 1);
    EXPECT_LT(grid.tile(0)->y(), grid.tile(1)->y()) << "the first page on top";
    EXPECT_EQ(grid.tile(0)->x(), grid.tile(1)->x());

    // The argument is a page number counted from 1, so 2 marks the tile at index 1.
    grid.drawPageFrameWithSelectIndex(2);
    EXPECT_EQ(grid.currentSelectedPage(), 2);
    EXPECT_TRUE(grid.tile(1)->drawFrame());
    // No tile has page 9. The call clears the old frame as well as the selection, and -1 stands
    // for no selection.
    grid.drawPageFrameWithSelectIndex(9);
    EXPECT_EQ(grid.currentSelectedPage(), -1);
    EXPECT_FALSE(grid.tile(1)->drawFrame());

    // A click on a page selects it through the grid.
    grid.setMouseEffect(true);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid.tile(2), &press);
    EXPECT_EQ(grid.currentSelectedPage(), 3);
    EXPECT_TRUE(grid.tile(2)->drawFrame());
    EXPECT_FALSE(grid.tile(0)->drawFrame());
    grid.removeLastViewForContinueScan();
    EXPECT_EQ(grid.subviewsCount(), 3) << "pages are kept";

    // Wider: the pages share a row.
    grid.resize(500, 200);
    grid.resetSubviewLayout();
    EXPECT_GT(grid.columnCount(), 1);
    EXPECT_EQ(grid.tile(0)->y(), grid.tile(1)->y());
}

TEST(ContinueScanInfoView, EmptyTextsShowTheDefaultsAndLeavingClearsTheTips) {
    app();
    QWidget window;
    auto* view = new QVContinueScanInfoView(&window);
    view->m_txtFinishTitle->setText(QStringLiteral("Finished"));
    view->m_txtFinishMsg->setText(QStringLiteral("Save the pages."));
    // Takes the texts now in the fields as the defaults, so it has to come after they are set and
    // before a setter replaces them.
    view->getDefaultString();
    view->setFinishTitle(QStringLiteral("Other"));
    EXPECT_EQ(view->m_txtFinishTitle->text(), QStringLiteral("Other"));
    view->setFinishTitle({});
    view->setFinishMessage({});
    EXPECT_EQ(view->m_txtFinishTitle->text(), QStringLiteral("Finished"));
    EXPECT_EQ(view->m_txtFinishMsg->text(), QStringLiteral("Save the pages."));
    // This test gave the quit title no default, so it checks only that some text is shown.
    view->setQuitTitle({});
    view->setQuitMessage(QStringLiteral("Stop now?"));
    EXPECT_FALSE(view->m_txtQuitTitle->text().isEmpty());
    EXPECT_EQ(view->m_txtQuitMsg->text(), QStringLiteral("Stop now?"));
    view->setFinishHidden(true);
    // isHidden reports the field's own flag. The window is never shown, so a check of isVisible
    // would be false in either case.
    EXPECT_TRUE(view->m_txtFinishTitle->isHidden());
    EXPECT_TRUE(view->m_txtFinishMsg->isHidden());

    auto* tip = new QWidget(&window);
    tip->setToolTip(QStringLiteral("Pause the timed scan"));
    auto* gone = new QWidget(&window);
    view->setToolTipTargets({tip, gone});
    delete gone; // a target that went first is skipped
    // Leaving the window is what clears the tips. It also ends the window's ownership of the view,
    // so the test deletes the view itself.
    view->setParent(nullptr);
    EXPECT_TRUE(tip->toolTip().isEmpty());
    delete view;
}

TEST(ScanPreviewGrid, ArrowKeysMoveTheSelectionBetweenPages) {
    app();
    int hw = 20;
    QVScanWindowScrollerViewGannet grid({[&] { return hw; }, {}, Frames().source()});
    grid.resize(400, 300);
    grid.show();
    for (int i = 0; i < 7; ++i)
        grid.setPreviewImageForCropSelectWnd(pagePicture());
    // The column count depends on the tile and scroll bar sizes, so the expected pages are worked
    // out from it. Two columns or more let a sideways move stay in its row, and fewer than seven
    // leave a second row to move down to.
    const int c = grid.columnCount();
    ASSERT_GE(c, 2);
    ASSERT_LT(c, 7);
    // These codes lie in Unicode's private-use area, so no ordinary typed character is taken for
    // an arrow.
    constexpr char16_t up = 0xF700, down = 0xF701, left = 0xF702, right = 0xF703;
    grid.keyDownWithChar(right);
    EXPECT_EQ(grid.currentSelectedPage(), -1) << "no selection: nothing moves";
    struct Step {
        char16_t key;
        int expected;
    };
    for (int kind : {20, 160}) { // page-number and index navigation
        SCOPED_TRACE(kind);
        hw = kind;
        grid.drawPageFrameWithSelectIndex(1);
        // Each step starts from the page the last one reached. The second left and the first up
        // begin on page 1 and stay there, so the selection neither wraps nor gets lost; down adds
        // one row.
        for (const Step& s :
             {Step{right, 2}, Step{left, 1}, Step{left, 1}, Step{up, 1}, Step{down, 1 + c}, Step{up, 1}}) {
            grid.keyDownWithChar(s.key);
            EXPECT_EQ(grid.currentSelectedPage(), s.expected);
        }
    }
    // Down past the last page goes to the last page from the row before it.
    hw = 20;
    // Selects the last page of the row before the last. With four columns, 6 / 4 * 4 is page 4;
    // one row down would be page 8, which does not exist, so page 7 is chosen.
    grid.drawPageFrameWithSelectIndex((6 / c) * c);
    grid.keyDownWithChar(down);
    EXPECT_EQ(grid.currentSelectedPage(), 7);
    // In the last row it stays.
    grid.drawPageFrameWithSelectIndex(7);
    grid.keyDownWithChar(down);
    EXPECT_EQ(grid.currentSelectedPage(), 7);
    // Right to left: the arrows swap.
    grid.setLayoutDirection(Qt::RightToLeft);
    grid.drawPageFrameWithSelectIndex(2);
    grid.keyDownWithChar(right);
    EXPECT_EQ(grid.currentSelectedPage(), 1);
}

TEST(ScanPreviewGrid, TilesComeFromTheirControllerOnTheGreyBackground) {
    app();
    {
        // A layout name that the controller does not know makes loading fail and leaves no view
        // behind.
        QVScanPreviewWndControllerGannet unknown(QStringLiteral("OtherTile"), Frames().source());
        EXPECT_FALSE(unknown.loadWindow());
        EXPECT_EQ(unknown.getMainView(), nullptr);
    }
    // A QPointer does not own the tile and turns null when the tile is deleted, so it can tell
    // after the block whether the controller took the tile with it.
    QPointer<QVScanImagePreviewGannet> untaken;
    {
        QVScanPreviewWndControllerGannet controller(QLatin1String(kScanPreviewTileLayout), Frames().source());
        EXPECT_EQ(controller.getMainView(), nullptr) << "nothing before the tile is loaded";
        ASSERT_TRUE(controller.loadWindow());
        untaken = controller.getMainView();
        ASSERT_TRUE(untaken);
        EXPECT_EQ(untaken->size(), QSize(120, 150));
    }
    EXPECT_TRUE(untaken.isNull()) << "a tile nobody took goes with its controller";
    QWidget holder;
    QPointer<QVScanImagePreviewGannet> taken;
    {
        QVScanPreviewWndControllerGannet controller(QLatin1String(kScanPreviewTileLayout), Frames().source());
        ASSERT_TRUE(controller.loadWindow());
        taken = controller.getMainView();
        // The new parent takes over ownership, so the end of the controller at the close of this
        // block leaves the tile alive.
        taken->setParent(&holder);
    }
    EXPECT_FALSE(taken.isNull()) << "a taken tile stays with its new parent";

    QVScanWindowScrollerViewGannet grid({{}, {}, Frames().source()});
    grid.resize(300, 200);
    grid.setPreviewImageForCropSelectWnd(pagePicture());
    ASSERT_EQ(grid.subviewsCount(), 1);
    EXPECT_EQ(grid.tile(0)->parentWidget(), grid.contentView());
    QVContinueScanBackgroundView* back = grid.contentView();
    ASSERT_NE(back, nullptr);
    back->resize(300, 200);
    // Samples a small patch near the bottom right corner, clear of the single tile, so that the
    // background itself is measured.
    const QImage painted = back->grab(QRect(290, 190, 4, 4)).toImage();
    EXPECT_EQ(painted.pixelColor(1, 1).red(), 64) << "the background is the tiles' grey";
    EXPECT_EQ(painted.pixelColor(1, 1).green(), 64);
}

TEST(ScanPreviewGrid, TheScrollerStyleDecidesWhetherTheBarTakesRoom) {
    app();
    QVScanWindowScrollerViewGannet grid({{}, {}, Frames().source()});
    grid.resize(300, 200);
    grid.setScrollViewMinWidth(300);
    grid.show();
    for (int i = 0; i < 6; ++i)
        grid.setPreviewImageForCropSelectWnd(pagePicture());
    EXPECT_EQ(grid.scrollerStyle(), ScrollerStyle::Legacy);
    // A tile is 120x150, so at most two fit side by side in 300. Six tiles then need at least
    // three rows, 450 pixels or more against a height of 200.
    EXPECT_TRUE(grid.scrollBarShouldBeDisplayed()) << "six tiles are taller than the grid";
    const int legacyX = grid.tile(0)->x();

    grid.setScrollerStyle(ScrollerStyle::Overlay);
    EXPECT_FALSE(grid.scrollBarShouldBeDisplayed());
    EXPECT_EQ(grid.style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, &grid), 1);
    const int scroller = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The tiles are centred in the free width. Without the bar's room that width grows by the
    // bar's extent, and half of it goes to the left: an extent of 16 moves the tiles by 8.
    EXPECT_EQ(grid.tile(0)->x(), legacyX + scroller / 2) << "laid out again without the bar's room";

    grid.setScrollerStyle(ScrollerStyle::Legacy);
    EXPECT_TRUE(grid.scrollBarShouldBeDisplayed());
    EXPECT_EQ(grid.tile(0)->x(), legacyX);
    // The overlay look comes from a style set on the grid alone, and going back to legacy gives
    // the grid the application's style again.
    EXPECT_EQ(grid.style(), QApplication::style());
}
