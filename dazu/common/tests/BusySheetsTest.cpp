// The busy and waiting sheets, masks, covers and key-blocking windows offscreen: what each shows,
// which clicks and keys still reach the controls, the sheets of several windows and calls from a
// worker thread.
#include "dazu/common/Helpers/QVHMaskView.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/QVCoverView.h"
#include "dazu/common/QVWaitingController.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVWaitingForSocialController.h"

#include "BusyTestSupport.h"

#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace qv::dazu;

namespace {

// The fixture's SetUp calls this ahead of each test body, because Qt needs its QApplication before
// the first widget is built.
QApplication& app() {
    return qv::dazu::busytest::busyApp();
}

using LogCapture = qv::dazu::busytest::ErrorCapture;

// A shown, active window with a button that counts clicks and a line edit holding the focus.
struct TestWindow {
    // Declared first because members are built in this order: the button and the edit need content
    // as their parent. From setCentralWidget on, the window owns content and its children, so the
    // raw pointers here are never deleted by hand.
    QMainWindow window;
    QWidget* content = new QWidget;
    QPushButton* button = new QPushButton(QStringLiteral("Go"), content);
    QLineEdit* edit = new QLineEdit(content);
    int clicks = 0;
    TestWindow() {
        window.setCentralWidget(content);
        window.resize(400, 300);
        button->setGeometry(10, 10, 100, 30);
        edit->setGeometry(10, 60, 200, 30);
        // The lambda holds this, so a TestWindow must stay where it was built. QMainWindow cannot
        // be copied or moved, which makes the struct immovable too.
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        activate();
        edit->setFocus();
    }
    void activate() {
        window.activateWindow();
        // Activation arrives from the window system some time after the request, so the test waits
        // for it. Without the wait, setFocus and the key checks would depend on timing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Whether a click and a key still reach the controls.
    bool clickReaches() {
        // Compared with the count before the click, not with zero, so one test can ask again and
        // again as sheets come and go.
        const int before = clicks;
        QTest::mouseClick(button, Qt::LeftButton);
        return clicks > before;
    }
    bool keyReaches() {
        // Clearing from code works even while the keyboard is blocked, so leftovers of an earlier
        // call cannot pass for a new key. Exactly "a" afterwards means that this one key arrived.
        edit->clear();
        QTest::keyClick(edit, Qt::Key_A);
        return edit->text() == QLatin1String("a");
    }
};

// Runs the calls that other threads have queued for the GUI thread. One pass may queue further
// work, so three are made before a test looks at the result.
void pump() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Puts back what the tests change for the whole process: the localizer, the hooks of the shared
// progress sheet and the default locale. A test may therefore set these and return early from a
// failed ASSERT without upsetting the next one.
class Busy : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // Kept as a copy, since routesLocalizer() gives access to the one function that tests
        // overwrite.
        savedLocalizer_ = routesLocalizer();
    }
    void TearDown() override {
        routesLocalizer() = savedLocalizer_;
        // The hooks refer to locals of the test body, which are gone by now. They are emptied
        // before pump(), so that no queued call can still reach those locals.
        QVHSpinProgressIndicator::shared().hooks = {};
        QLocale::setDefault(QLocale::c());
        pump();
    }

private:
    std::function<QString(const QString&)> savedLocalizer_;
};

using Spin = QVHSpinProgressIndicator;

} // namespace

// ---- busy sheet ------------------------------------------------------------------------------------

TEST_F(Busy, CloudSheetTitlesCancelAndDeliversZeroToItsHandler) {
    // Translates only the Cancel key and returns other keys unchanged, so the button text below
    // shows that an empty title was looked up under exactly this key.
    routesLocalizer() = [](const QString& key) {
        return key == QLatin1String("IDS_Title_Button_Cancel") ? QStringLiteral("Cancel") : key;
    };
    TestWindow w;
    Spin& spin = Spin::shared();
    QList<int> responses;
    // The two flags after the window choose the panel. In these tests (false, true) shows the
    // cloud panel, (false, false) the plain one and (true, false) the invisible one. The empty
    // second argument asks for the standard Cancel title.
    const Spin::Token token = spin.beginProgress(QStringLiteral("Signing in"), QString(), &w.window, false,
                                                 true, [&](int r) { responses << r; });
    // Zero is the value for "no sheet", returned by a refused begin and by currentToken() of a
    // window without one.
    ASSERT_NE(token, 0u);
    const Spin::Panels* p = spin.panels(&w.window);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->cancelBtnCloudInfo->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(p->txfMessageCloudInfo->text(), QStringLiteral("Signing in"));
    EXPECT_TRUE(p->visibleWindowCloudInfo->isVisible());
    // Window modality blocks only the parent window and its ancestors, which is what lets other
    // windows go on working under their own sheets.
    EXPECT_EQ(p->visibleWindowCloudInfo->windowModality(), Qt::WindowModal);
    // A non-zero timmer() means that the indicator is animating. It returns to 0 when the sheet
    // ends.
    EXPECT_NE(p->spinIndicatorForCloudInfo->timmer(), 0u);
    EXPECT_EQ(qv::appkit::SheetRegistry::shared().sheets(&w.window),
              QList<QDialog*>({p->visibleWindowCloudInfo}));
    EXPECT_FALSE(w.clickReaches());

    spin.endProgress(token);
    // The braces build a list with the single element 0, not an empty list: the handler has run
    // once, with response 0, before endProgress returned.
    EXPECT_EQ(responses, QList<int>{0});
    EXPECT_FALSE(p->visibleWindowCloudInfo->isVisible());
    EXPECT_EQ(p->spinIndicatorForCloudInfo->timmer(), 0u);
    spin.endProgress(token); // a second end does nothing
    EXPECT_EQ(responses, QList<int>{0});

    // A title of the caller's is used as given; a begin without handler ends without one.
    const Spin::Token second = spin.beginProgress({}, QStringLiteral("Close"), &w.window, false, true);
    // Read through the p fetched for the first sheet: a window's panels stay after an end and
    // serve its next begin.
    EXPECT_EQ(p->cancelBtnCloudInfo->text(), QStringLiteral("Close"));
    spin.endProgress(second);
    EXPECT_EQ(spin.currentToken(&w.window), 0u);
    EXPECT_TRUE(w.clickReaches());
}

TEST_F(Busy, HiddenSheetDrawsNothingAndTakesNoClickOrKeyUntilTheEnd) {
    TestWindow w;
    // Both checks must succeed before the sheet goes up. Otherwise the failures below could come
    // from the window itself instead of the sheet.
    ASSERT_TRUE(w.clickReaches());
    ASSERT_TRUE(w.keyReaches());
    Spin& spin = Spin::shared();
    const Spin::Token token = spin.beginProgress(QStringLiteral("unused"), {}, &w.window, true, false);
    QWidget* sheet = spin.sheetWindow(&w.window);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet, static_cast<QWidget*>(spin.panels(&w.window)->invisibleWindow));
    // With this attribute Qt treats the sheet as shown, modality included, but puts nothing on the
    // screen. That is how an unseen sheet can still block its window.
    EXPECT_TRUE(sheet->testAttribute(Qt::WA_DontShowOnScreen));
    EXPECT_EQ(sheet->size(), QSize(0, 0));
    EXPECT_EQ(qv::appkit::SheetRegistry::shared().sheets(&w.window).size(), 1);
    EXPECT_FALSE(spin.panels(&w.window)->visibleWindow->isVisible());
    EXPECT_FALSE(w.clickReaches());
    EXPECT_FALSE(w.keyReaches());
    spin.endProgress(token);
    EXPECT_TRUE(w.clickReaches());
    EXPECT_TRUE(w.keyReaches());
}

// A window carries one progress sheet at a time, and a new begin ends the one before it. The
// handlers record each response, which shows who was ended and how often.
TEST_F(Busy, TwoBeginsOnOneWindowShowTheSecondOnlyAndEndTheFirstWithZero) {
    TestWindow w;
    Spin& spin = Spin::shared();
    QList<int> first, second;
    const Spin::Token a =
        spin.beginProgress(QStringLiteral("one"), {}, &w.window, false, false, [&](int r) { first << r; });
    const Spin::Token b =
        spin.beginProgress(QStringLiteral("two"), {}, &w.window, false, true, [&](int r) { second << r; });
    // Already there when the second begin returns: that begin itself ended the first sheet, with
    // no endProgress(a) and no turn of the event loop.
    EXPECT_EQ(first, QList<int>{0});
    EXPECT_TRUE(second.isEmpty());
    const Spin::Panels* p = spin.panels(&w.window);
    EXPECT_FALSE(p->visibleWindow->isVisible());
    EXPECT_TRUE(p->visibleWindowCloudInfo->isVisible());
    EXPECT_EQ(spin.currentToken(&w.window), b);
    spin.endProgress(a); // the first sheet's end leaves the second up
    EXPECT_TRUE(p->visibleWindowCloudInfo->isVisible());
    spin.endProgress(b);
    EXPECT_EQ(second, QList<int>{0});

    // A handler that begins again on its window: the newest begin is the one sheet left.
    Spin::Token nested = 0;
    // Runs inside the begin of d below. That begin ends c, c's handler puts up the hidden sheet,
    // and the begin of d must then end this one as well, or two sheets would be left on the
    // window.
    const Spin::Token c = spin.beginProgress({}, {}, &w.window, false, false, [&](int) {
        nested = spin.beginProgress({}, {}, &w.window, true, false);
    });
    const Spin::Token d = spin.beginProgress({}, {}, &w.window, false, true);
    // Proves that the handler did run and its begin was accepted. Without this, the checks after
    // it would pass even if the nested sheet had never existed.
    EXPECT_NE(nested, 0u);
    EXPECT_EQ(spin.currentToken(&w.window), d);
    EXPECT_FALSE(p->invisibleWindow->isVisible());
    EXPECT_EQ(qv::appkit::SheetRegistry::shared().sheets(&w.window).size(), 1);
    // c ended when d began, so this token is stale and leaves d alone. Only the next line frees
    // the window.
    spin.endProgress(c);
    spin.endProgress(d);
    EXPECT_TRUE(w.clickReaches());
}

// Each window has its own current token, and an end acts only on the sheet its token was given
// for. A gets the hidden sheet and B the plain one, so the two windows also use different panels.
TEST_F(Busy, SheetsOfTwoWindowsEndOnlyByTheirOwnTokens) {
    TestWindow a;
    TestWindow b;
    Spin& spin = Spin::shared();
    const Spin::Token ta = spin.beginProgress(QStringLiteral("A"), {}, &a.window, true, false);
    const Spin::Token tb = spin.beginProgress(QStringLiteral("B"), {}, &b.window, false, false);
    EXPECT_EQ(spin.currentToken(&a.window), ta);
    EXPECT_FALSE(a.clickReaches()); // B's begin leaves A blocked
    // Ends the newer sheet first. A sheet state shared between the windows would show here, by A
    // losing its token or taking clicks again.
    spin.endProgress(tb);
    EXPECT_EQ(spin.currentToken(&a.window), ta);
    EXPECT_FALSE(a.clickReaches());
    spin.endProgress(ta);
    EXPECT_TRUE(a.clickReaches());
}

// Clicks Cancel under the four combinations of two conditions. The sheet stays only if a storage
// sign-in was pending and the page took over the refresh; in the other three cases the click
// itself ends it.
TEST_F(Busy, CancelWaitsForTheDataSyncPageOnlyWhileAStorageSignInIsPending) {
    struct Case {
        bool storagePending;
        bool preferencesOpen;
        bool sheetStays;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                         Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.storagePending << c.preferencesOpen);
        TestWindow w;
        Spin& spin = Spin::shared();
        int cleared = 0;
        Spin::Token refreshed = 0;
        // A changeable copy, because the hook below uses the pending state up while the table
        // entry is const.
        bool storage = c.storagePending;
        spin.hooks.clearPendingSignIn = [&] { ++cleared; };
        // Returns the old value and leaves false behind, so a pending sign-in is reported once
        // only. A second call would answer false.
        spin.hooks.takeStorageSignIn = [&] { return std::exchange(storage, false); };
        // The return value says whether an open page has taken the token. True leaves the sheet up
        // until the page calls endProgress with it; false means that nobody will, so the cancel
        // has to end the sheet.
        spin.hooks.refreshDataSyncAccountState = [&](Spin::Token t) {
            if (!c.preferencesOpen) return false;
            refreshed = t;
            return true;
        };
        const Spin::Token token = spin.beginProgress({}, {}, &w.window, false, true);
        QTest::mouseClick(spin.panels(&w.window)->cancelBtnCloudInfo, Qt::LeftButton);
        // Expected in all four cases: the pending sign-in is cleared whether or not it was for
        // storage.
        EXPECT_EQ(cleared, 1);
        EXPECT_FALSE(storage);
        // Both sides are booleans. With {true, true} the token must still be current, while for
        // the other cases currentToken() must have moved away from it.
        EXPECT_EQ(spin.currentToken(&w.window) == token, c.sheetStays);
        if (c.sheetStays) {
            EXPECT_EQ(refreshed, token);
            spin.endProgress(refreshed); // the page has updated itself
            EXPECT_EQ(spin.currentToken(&w.window), 0u);
        }
    }
}

TEST_F(Busy, EveryBeginEnablesTheCloudCancelAgain) {
    TestWindow w;
    Spin& spin = Spin::shared();
    const Spin::Token a = spin.beginProgress({}, {}, &w.window, false, true);
    // Disabled by hand, as a caller might do during a sheet. The panels are kept for the window,
    // so without a reset this state would carry over to the next begin.
    spin.panels(&w.window)->cancelBtnCloudInfo->setEnabled(false);
    spin.endProgress(a);
    // Begins the plain sheet on purpose: the cloud button is enabled again even when the cloud
    // panel is not the one shown.
    const Spin::Token b = spin.beginProgress({}, {}, &w.window, false, false);
    EXPECT_TRUE(spin.panels(&w.window)->cancelBtnCloudInfo->isEnabled());
    spin.endProgress(b);
}

// A begin on a worker returns its token at once and queues the work on the sheet for the GUI
// thread. The test joins the worker before it pumps, so it can look at the window between the two
// steps.
TEST_F(Busy, BeginsAndEndsFromAWorkerLandOnTheGuiThreadInOrder) {
    TestWindow w;
    // Starts at -1 because 0 is the response expected later, and a handler that never ran must
    // look different.
    std::atomic<int> firstResponse{-1};
    Spin::Token first = 0, second = 0;
    // The worker may be the first to ask for the shared sheet (when this test runs alone).
    std::thread worker([&] {
        first = Spin::shared().beginProgress(QStringLiteral("one"), {}, &w.window, false, false,
                                             [&](int r) { firstResponse = r; });
        second = Spin::shared().beginProgress(QStringLiteral("two"), {}, &w.window, false, false);
    });
    // The GUI thread handles no events while it waits here. A begin that waited for the GUI thread
    // would never return, and the test would hang.
    worker.join();
    Spin& spin = Spin::shared();
    EXPECT_EQ(spin.currentToken(&w.window), 0u); // nothing has reached the window yet
    pump();
    // Both queued begins have run, in the order they were made: "one" went up and was ended with 0
    // by "two". In the opposite order "one" would be the current sheet.
    EXPECT_EQ(firstResponse, 0);
    EXPECT_EQ(spin.currentToken(&w.window), second);
    EXPECT_EQ(spin.panels(&w.window)->txfMessage->text(), QStringLiteral("two"));
    std::thread ender([&] {
        // "two" is still up at this point. The queued begin of "three" replaces it, and the queued
        // end then removes "three". If the end overtook the begin, "three" would stay up and the
        // checks after the pump would fail.
        const Spin::Token third = spin.beginProgress(QStringLiteral("three"), {}, &w.window, false, false);
        spin.endProgress(third);
    });
    ender.join();
    pump();
    EXPECT_EQ(spin.currentToken(&w.window), 0u);
    EXPECT_FALSE(spin.panels(&w.window)->visibleWindow->isVisible());
}

TEST_F(Busy, ABeginWithoutWindowDoesNothing) {
    bool called = false;
    // Refused at once with token 0. The pump afterwards shows that nothing was queued either and
    // that the handler is not told of a sheet that never existed.
    EXPECT_EQ(Spin::shared().beginProgress(QStringLiteral("x"), {}, nullptr, false, false,
                                           [&](int) { called = true; }),
              0u);
    pump();
    EXPECT_FALSE(called);
}

// ---- mask view and action lock -------------------------------------------------------------------

namespace {
QImage square(QColor color) {
    // 18 by 18 is the icon size that the expected values in the mask tests count on.
    QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}
} // namespace

TEST_F(Busy, MaskCellTable) {
    // At 40 pixels the text is taller than the 18-pixel icon and the long message is far wider
    // than its mask. The cases for height and clipping depend on both.
    QFont big = QApplication::font();
    big.setPixelSize(40);
    struct Case {
        const char* what;
        QSize mask;
        bool icon;
        QString text;
        QVHMaskView::MaskViewTextAlignment align;
    };
    using A = QVHMaskView::MaskViewTextAlignment;
    const QString longText = QStringLiteral("A message far wider than the mask it is shown on");
    const Case cases[] = {
        {"neither", {200, 100}, false, {}, A::center},
        {"icon only, centred", {200, 100}, true, {}, A::center},
        {"icon only, left", {200, 100}, true, {}, A::left},
        {"right, wider than the mask", {120, 100}, true, longText, A::right},
        {"text taller than the icon", {300, 200}, true, QStringLiteral("Tall"), A::center},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Given no parent, so the caller owns the result; the unique_ptr after it deletes it at
        // the end of each round. An empty text in the table is passed as nullopt, meaning no text
        // at all.
        QVHMaskView* mask =
            QVHMaskView::maskView(QRect(QPoint(0, 0), c.mask), QColor(Qt::white), QColor(Qt::black), big,
                                  c.text.isEmpty() ? std::nullopt : std::optional(c.text),
                                  c.icon ? std::optional(square(Qt::blue)) : std::nullopt);
        std::unique_ptr<QVHMaskView> owner(mask);
        // Set after construction and before layout() is asked, since the position of the cell
        // depends on it.
        mask->textAlignment = c.align;
        const QSizeF cell = mask->cellSize();
        const QVHMaskView::Layout l = mask->layout();
        if (!c.icon && c.text.isEmpty()) {
            EXPECT_EQ(cell, QSizeF(0, 0));
            EXPECT_FALSE(l.icon || l.text);
            QImage shot = mask->grab().toImage();
            // Samples every seventh pixel in both directions, enough to notice an icon or text
            // drawn on the plain background.
            for (int y = 0; y < shot.height(); y += 7)
                for (int x = 0; x < shot.width(); x += 7)
                    ASSERT_EQ(shot.pixelColor(x, y), QColor(Qt::white));
            continue;
        }
        const QSizeF text = mask->textSize();
        // The gap of 5 belongs to the icon and counts even without text: icon only gives 5 + 18 +
        // 0 = 23, which is checked again as a number below.
        EXPECT_DOUBLE_EQ(cell.width(), (c.icon ? 5 + 18 : 0) + text.width());
        EXPECT_DOUBLE_EQ(cell.height(), std::max<qreal>(c.icon ? 18 : 0, text.height()));
        // Positions are rounded down to whole pixels. The icon alone, 23 by 18 in a mask of 200 by
        // 100, lands centred at x = floor(100 - 11.5) = 88 and y = floor(50 - 9) = 41. On the
        // right, a cell wider than the mask gives a negative x.
        const qreal expectedX = c.align == A::left     ? 0
                                : c.align == A::center ? std::floor(c.mask.width() / 2.0 - cell.width() / 2)
                                                       : std::floor(c.mask.width() - cell.width());
        EXPECT_EQ(l.cell.x(), expectedX);
        EXPECT_EQ(l.cell.y(), std::floor(c.mask.height() / 2.0 - cell.height() / 2));
        // The case without an icon has left the loop above, so each remaining case must have one.
        ASSERT_TRUE(l.icon);
        EXPECT_EQ(l.icon->x(), l.cell.x()); // the icon at the cell's left edge
        // Allows one pixel, because the cell's position is rounded down and the heights of icon
        // and text may differ by an odd number.
        EXPECT_NEAR(l.icon->center().y(), l.cell.center().y(), 1.0);
        if (c.text.isEmpty()) {
            EXPECT_EQ(cell, QSizeF(23, 18));
            EXPECT_FALSE(l.text);
        } else {
            ASSERT_TRUE(l.text);
            EXPECT_EQ(l.text->x(), std::floor(l.cell.x() + 18 + 5));
        }
        if (c.align == A::right) {
            EXPECT_LT(l.cell.x(), 0); // starts left of the mask and is clipped there
            QImage shot = mask->grab().toImage();
            EXPECT_EQ(shot.width(), c.mask.width());
        }
        if (QString(c.what).startsWith(QLatin1String("text taller"))) {
            EXPECT_GT(text.height(), 18);
        }
    }
}

TEST_F(Busy, MaskDrawsItsIconWhereTheLayoutPutsIt) {
    std::unique_ptr<QVHMaskView> mask(
        QVHMaskView::maskView(QRect(0, 0, 120, 60), QColor(Qt::white), {}, {}, {}, square(Qt::blue)));
    mask->textAlignment = QVHMaskView::MaskViewTextAlignment::left;
    const QImage shot = mask->grab().toImage();
    // The layout counts y from the bottom and the grabbed image from the top, hence the flip by
    // the mask's height of 60. The 18-pixel icon sits at floor(30 - 9) = 21 from the bottom, so
    // the sampled centre is about (9, 30).
    const QRectF icon = flipY(*mask->layout().icon, 60);
    EXPECT_EQ(shot.pixelColor(icon.center().toPoint()), QColor(Qt::blue));
    // On the same row but far right of the 23-pixel cell, where only the background may show.
    EXPECT_EQ(shot.pixelColor(100, 30), QColor(Qt::white));
}

TEST_F(Busy, EnableViewRemovesTheDirectMasksOnly) {
    QWidget view;
    auto* plain = new QWidget(&view);
    auto* inner = new QWidget(&view);
    // This mask belongs to inner, not to view. It must survive both calls of enableView(&view) and
    // is looked up again at the end.
    new QVHMaskView(QRect(), inner);
    EXPECT_EQ(qvhMaskView(&view), nullptr); // a mask deeper down is not the view's
    enableView(&view);                      // no mask: only redrawn
    EXPECT_EQ(view.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);

    auto* first = new QVHMaskView(QRect(), &view);
    new QVHMaskView(QRect(), &view);
    // With several direct masks the one added first is returned.
    EXPECT_EQ(qvhMaskView(&view), first);
    // Removes both masks in one call and at once: the lookups after it run without a turn of the
    // event loop. The pointer first must not be used from here on.
    enableView(&view);
    EXPECT_EQ(qvhMaskView(&view), nullptr);
    EXPECT_TRUE(view.findChildren<QVHMaskView*>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    EXPECT_EQ(plain->parentWidget(), &view);
    EXPECT_NE(qvhMaskView(inner), nullptr);
}

namespace {
// Counts the presses that reach the pane itself. Qt passes a press that a widget ignores on to its
// parent, so a count of 0 under a mask shows that the mask kept the press.
class PressCounter : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};
} // namespace

TEST_F(Busy, APressOnAMaskReachesNoViewAndKeysStayOffTheMaskedPane) {
    TestWindow w;
    auto* pane = new PressCounter(w.content);
    // Starts at y = 100, below the window's own button and edit, which end at 40 and 90. Those two
    // stay outside the mask and serve as the comparison.
    pane->setGeometry(0, 100, 400, 200);
    auto* paneButton = new QPushButton(QStringLiteral("x"), pane);
    paneButton->setGeometry(10, 10, 80, 30);
    auto* paneEdit = new QLineEdit(pane);
    paneEdit->setGeometry(10, 60, 200, 30);
    // The window is already on screen, and a child added after that stays hidden until it is shown
    // itself.
    pane->show();
    int paneClicks = 0;
    QObject::connect(paneButton, &QPushButton::clicked, [&] { ++paneClicks; });
    paneEdit->setFocus();
    ASSERT_TRUE(paneEdit->hasFocus());

    auto* mask = QVHMaskView::maskView(pane->rect());
    mask->setParent(pane);
    // setParent hides a widget, so the mask has to be shown again after it is moved into the pane.
    mask->show();
    EXPECT_FALSE(paneEdit->hasFocus()); // the focus has left the masked pane
    // The mask fills pane->rect(), so both have the same origin and the button's geometry in the
    // pane can be used as a position on the mask.
    QTest::mouseClick(mask, Qt::LeftButton, {}, paneButton->geometry().center());
    EXPECT_EQ(paneClicks, 0);
    EXPECT_EQ(pane->presses, 0);
    // Sent straight to the edit, past the focus. The key must be refused because of the mask, not
    // merely because the focus went elsewhere.
    QTest::keyClick(paneEdit, Qt::Key_B);
    EXPECT_TRUE(paneEdit->text().isEmpty());
    EXPECT_TRUE(w.keyReaches()); // controls outside the mask keep their keys
    EXPECT_TRUE(w.clickReaches());

    pane->resize(300, 150); // the mask follows the pane's size
    // Checked without pumping: the mask has followed by the time resize() returns.
    EXPECT_EQ(mask->geometry(), pane->rect());

    enableView(pane);
    pump();
    QTest::keyClick(paneEdit, Qt::Key_B);
    EXPECT_EQ(paneEdit->text(), QStringLiteral("b"));
    QTest::mouseClick(paneButton, Qt::LeftButton);
    EXPECT_EQ(paneClicks, 1);
}

// A lock asked for on a worker is queued and takes effect when the GUI thread next handles events.
// On the GUI thread, disableAction and enableAction take effect before they return, as the checks
// without a pump show.
TEST_F(Busy, DisableActionFromAWorkerLocksTheMainWindowAtTheNextTurn) {
    TestWindow w;
    auto saved = QVUtility::lockedWindowProvider();
    // Makes this test's window the one to be locked. The lambda refers to w, so the saved provider
    // is put back before w is destroyed.
    QVUtility::lockedWindowProvider() = [&] { return &w.window; };
    std::thread worker([] { QVUtility::disableAction(); });
    worker.join();
    EXPECT_FALSE(QVUtility::isLocked(&w.window));
    pump();
    EXPECT_TRUE(QVUtility::isLocked(&w.window));
    EXPECT_FALSE(w.clickReaches());
    EXPECT_FALSE(w.keyReaches());
    QVUtility::disableAction(); // a second lock in a row changes nothing
    // The cover is what makes the lock, and a repeated lock adds no second one. Locks are not
    // counted: the single enableAction below undoes both calls.
    EXPECT_EQ(w.window.findChildren<QVCoverView*>().size(), 1);
    w.window.resize(500, 400);
    pump();
    // The cover must grow with the window, or the area gained by the resize would take clicks
    // again.
    EXPECT_EQ(w.window.findChild<QVCoverView*>()->geometry(), w.window.rect());
    QVUtility::enableAction();
    EXPECT_FALSE(QVUtility::isLocked(&w.window));
    EXPECT_TRUE(w.clickReaches());
    EXPECT_TRUE(w.keyReaches());

    w.window.hide(); // a hidden main window is left alone
    // Called with the cover already gone, so a lock found afterwards could come only from this
    // call.
    QVUtility::disableAction();
    EXPECT_FALSE(QVUtility::isLocked(&w.window));
    QVUtility::lockedWindowProvider() = saved;
}

// ---- covers and key-blocking windows ---------------------------------------------------------------

namespace {
// A window of the given class with a line edit, shown and active.
template <class W> struct KeyWindow {
    // W needs a default constructor and QMainWindow's setCentralWidget. The tests use it for the
    // window classes that filter keys, so one set of checks fits them all.
    W window;
    QWidget* content = new QWidget;
    QLineEdit* edit = new QLineEdit(content);
    KeyWindow() {
        window.setCentralWidget(content);
        window.resize(300, 200);
        edit->setGeometry(10, 10, 150, 30);
        window.show();
        window.activateWindow();
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }
    bool keyReaches() {
        edit->clear();
        QTest::keyClick(edit, Qt::Key_K);
        return edit->text() == QLatin1String("k");
    }
};
} // namespace

TEST_F(Busy, MaskWindowWithACoverIgnoresEveryKeyUntilTheCoverGoes) {
    KeyWindow<QVMaskWindow> w;
    ASSERT_TRUE(w.keyReaches());
    // A cover away from the line edit still blocks every key of the window.
    auto* cover = new QVCoverView(QRect(200, 100, 50, 50), w.content);
    // Needed because the cover is added to a window that is already showing.
    cover->show();
    // Rules out the other reason for refusing keys, a window that is not active, so the refusal
    // below is due to the cover.
    EXPECT_TRUE(w.window.isActiveWindow());
    EXPECT_FALSE(w.keyReaches());
    // Deleting the cover is all it takes: it leaves its parent's children at once, and no other
    // call is needed to release the keys.
    delete cover;
    EXPECT_TRUE(w.keyReaches());

    // A cover deeper down blocks only what lies under it.
    auto* pane = new QWidget(w.content);
    pane->setGeometry(0, 100, 300, 100);
    auto* paneEdit = new QLineEdit(pane);
    paneEdit->setGeometry(10, 10, 100, 30);
    pane->show();
    auto* deep = new QVCoverView(pane->rect(), pane);
    deep->show();
    // The cover is now a child of pane and no longer of the central widget, so the window as a
    // whole keeps its keys and the edit above y = 100 still works.
    EXPECT_TRUE(w.keyReaches());
    // Under a deeper cover the edit must refuse the focus as well as a key sent to it directly, so
    // both are tried.
    paneEdit->setFocus();
    EXPECT_FALSE(paneEdit->hasFocus());
    QTest::keyClick(paneEdit, Qt::Key_K);
    EXPECT_TRUE(paneEdit->text().isEmpty());
}

TEST_F(Busy, MaskWindowThatIsNotActiveIgnoresItsKeys) {
    KeyWindow<QVMaskWindowBase> w;
    ASSERT_TRUE(w.keyReaches());
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The key goes directly to the edit, without asking which window is active. That it is dropped
    // is therefore the window's own doing.
    EXPECT_FALSE(w.keyReaches());
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    EXPECT_TRUE(w.keyReaches());
}

TEST_F(Busy, MaskTableUnderACoverIgnoresArrowsWhileClicksSelect) {
    QMainWindow window;
    auto* content = new QWidget;
    window.setCentralWidget(content);
    window.resize(400, 300);
    auto* table = new QVMaskTableView(content);
    table->setGeometry(0, 0, 200, 300);
    QStandardItemModel model(5, 1);
    table->setModel(&model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    table->setFocus();
    table->setCurrentIndex(model.index(0, 0));
    QTest::keyClick(table, Qt::Key_Down);
    ASSERT_EQ(table->currentIndex().row(), 1);

    // Lies beside the table, which ends at x = 200, so the clicks below meet no cover. It is a
    // direct child of the central widget, and that is enough to stop the table's arrow keys.
    auto* cover = new QVCoverView(QRect(210, 0, 190, 300), content);
    cover->show();
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 1);
    const QRect row3 = table->visualRect(model.index(3, 0));
    // Item views take their mouse events on the viewport, and visualRect() gives positions in it,
    // so the click goes there and not to the table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row3.center());
    EXPECT_EQ(table->currentIndex().row(), 3);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(3, {}));
    delete cover;
    // Moves on from the clicked row 3 to row 4, the last of the five. The arrows work again as
    // soon as the cover is deleted.
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 4);
}

TEST_F(Busy, MainWindowIgnoresKeysWhileTheTutorialRuns) {
    qv::Defaults tutorial(tutorialSuiteName());
    KeyWindow<QVMainWindow> w;
    // Set after the window was opened, and switched off again below while it stays open: the
    // window must go by the value at the time of the key, not by one read when it was built.
    ASSERT_TRUE(tutorial.setValue(QStringLiteral("tutorialSwitch"), true));
    EXPECT_TRUE(readTutorialSwitch());
    EXPECT_FALSE(w.keyReaches());
    ASSERT_TRUE(tutorial.setValue(QStringLiteral("tutorialSwitch"), false));
    EXPECT_TRUE(w.keyReaches());
    // The value lies in a defaults suite and would outlast this test. With it removed, the missing
    // switch must read as false.
    tutorial.remove(QStringLiteral("tutorialSwitch"));
    EXPECT_FALSE(readTutorialSwitch());
}

// ---- waiting sheets and the indicator --------------------------------------------------------------

TEST_F(Busy, IndicatorLevelsStepsAndBars) {
    QVGuruImageView view;
    for (int i : {0, 1, 2})
        EXPECT_DOUBLE_EQ(QVGuruImageView::barLevel(i, 0), 0.2);
    for (int i : {3, 4, 5})
        EXPECT_DOUBLE_EQ(QVGuruImageView::barLevel(i, 0), 0.4);
    for (int i : {9, 10, 11})
        EXPECT_DOUBLE_EQ(QVGuruImageView::barLevel(i, 0), 0.8);
    // One step shifts the pattern by one bar: bar 2 takes the 0.4 that bar 3 had at step 0, and
    // bar 11 wraps round to the 0.2 of bar 0.
    EXPECT_DOUBLE_EQ(QVGuruImageView::barLevel(0, 1), 0.2);
    EXPECT_DOUBLE_EQ(QVGuruImageView::barLevel(2, 1), 0.4);
    EXPECT_DOUBLE_EQ(QVGuruImageView::barLevel(11, 1), 0.2);

    // The last of the twelve positions, from which one step must go back to 0 and not on to 12.
    view.setRotateIndex(11);
    view.repeatRotateWaitImage();
    EXPECT_EQ(view.rotateIndex(), 0);
    // Twenty steps a second: a full turn of the pattern is twelve steps, 0.6 s.
    EXPECT_EQ(1000 / kWaitAnimationIntervalMs, 20);
    EXPECT_EQ(12 * kWaitAnimationIntervalMs, 600);
    for (int i = 0; i < 12; ++i)
        view.repeatRotateWaitImage();
    EXPECT_EQ(view.rotateIndex(), 0);

    const auto bars = view.bars(QRectF(0, 0, 32, 32));
    // The centre of the 32-pixel square is (16, 16) and y counts upwards: the first bar is 3 wide,
    // from 14.5 to 17.5, and reaches from 16 + 7 = 23 to 32. The others are this bar turned by 30
    // degrees each, so bar 11 stands at 330.
    EXPECT_EQ(bars[0].rect, QRectF(14.5, 23, 3, 9)); // from 7 to 16 above the centre
    EXPECT_DOUBLE_EQ(bars[1].angleDegrees, 30);
    EXPECT_DOUBLE_EQ(bars[11].angleDegrees, 330);

    // The shared timer runs while an animating indicator is shown, and steps it.
    view.resize(32, 32);
    // Started while still hidden, which must not start the timer. It needs an indicator that is
    // both animating and shown, and the lines below take away one condition at a time.
    view.startWaitAnimation();
    EXPECT_FALSE(QVGuruImageView::stepTimerActive());
    view.show();
    EXPECT_TRUE(QVGuruImageView::stepTimerActive());
    QVGuruImageView::stepAllForTesting();
    EXPECT_EQ(view.rotateIndex(), 1);
    view.hide();
    EXPECT_FALSE(QVGuruImageView::stepTimerActive());
    view.show();
    view.stopWaitingAnimation();
    EXPECT_FALSE(QVGuruImageView::stepTimerActive());
    EXPECT_EQ(view.timmer(), 0u);
}

TEST_F(Busy, PlainWaitingSheetShowsOnceAndLogsAMissingWindow) {
    TestWindow w;
    QVWaitingController waiting;
    waiting.closeWaitingSheet(); // hidden: nothing
    {
        // Lives only for this block, so that just the errors of the call with the null window are
        // counted.
        LogCapture log;
        waiting.showWaitingSheetOnParent(nullptr);
        EXPECT_EQ(LogCapture::errors().size(), 1);
        EXPECT_TRUE(LogCapture::errors().value(0).contains(QLatin1String("window is nil")));
    }
    EXPECT_FALSE(waiting.m_bSheetShowing());
    waiting.showWaitingSheetOnParent(&w.window);
    // Kept to compare with the value after a second show. The same value means that the running
    // animation was left alone and not started anew.
    const quint64 timer = waiting.imgViewGuru()->timmer();
    waiting.showWaitingSheetOnParent(&w.window);
    EXPECT_EQ(waiting.imgViewGuru()->timmer(), timer);
    EXPECT_EQ(qv::appkit::SheetRegistry::shared().sheets(&w.window).size(), 1);
    EXPECT_FALSE(w.clickReaches());
    waiting.closeWaitingSheet();
    EXPECT_FALSE(waiting.window()->isVisible());
    EXPECT_EQ(waiting.imgViewGuru()->timmer(), 0u);
    EXPECT_TRUE(w.clickReaches());

    // Ended with the window's other sheets, or gone with its window, the sheet shows again later.
    waiting.showWaitingSheetOnParent(&w.window);
    // Ends the sheet without the controller being asked. The controller must notice and reset its
    // own state, or it would take the sheet as still up and refuse the next show.
    qv::appkit::SheetRegistry::shared().endSheets(&w.window);
    EXPECT_FALSE(waiting.m_bSheetShowing());
    EXPECT_EQ(waiting.imgViewGuru()->timmer(), 0u);
    // Held by a pointer so that the parent window can be destroyed in the middle of the test, with
    // the sheet still up.
    auto doomed = std::make_unique<TestWindow>();
    waiting.showWaitingSheetOnParent(&doomed->window);
    EXPECT_TRUE(waiting.m_bSheetShowing());
    doomed.reset();
    EXPECT_FALSE(waiting.m_bSheetShowing());
    // The sheet must be usable after its former parent was destroyed, so its window may not be
    // lost along with that parent.
    waiting.showWaitingSheetOnParent(&w.window);
    EXPECT_TRUE(waiting.window()->isVisible());
    EXPECT_FALSE(w.clickReaches());
    waiting.closeWaitingSheet();
}

TEST_F(Busy, FirmwareInstructionsByDeviceType) {
    const QStringList harrier{"WAITING_ATTENTION_1", "WAITING_ATTENTION_2", "WAITING_ATTENTION_3"};
    const QStringList merlin{"WAITING_ATTENTION_1", "WAITING_ATTENTION_2_2", "WAITING_ATTENTION_3_NO"};
    const QStringList other{"WAITING_ATTENTION_1_NO", "WAITING_ATTENTION_2_NO", "WAITING_ATTENTION_3_NO"};
    // Two groups of three types have instructions of their own. Other numbers, -1 and 999 among
    // them, fall back to the third list.
    const std::pair<int, QStringList> cases[] = {{51, harrier}, {17, harrier}, {19, harrier},
                                                 {52, merlin},  {16, merlin},  {18, merlin},
                                                 {32, other},   {-1, other},   {999, other}};
    QVPWaitingController sheet;
    for (const auto& [type, keys] : cases) {
        SCOPED_TRACE(type);
        // One sheet goes through all the types in turn, so each call must replace the three texts
        // completely and leave nothing of the type before.
        sheet.updateUI(type);
        // The rows are numbered from 1 and the list from 0, hence k - 1. The labels show the bare
        // keys here because no localizer is set in this test.
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(sheet.txtAttentionText(k)->text(), keys[k - 1]);
    }
    EXPECT_EQ(sheet.txt()->text(), QStringLiteral("IDS_IPADDRESS_DES_CONNECTING"));
    EXPECT_EQ(sheet.txtAttention()->text(), QStringLiteral("WAITING_ATTENTION"));
    QVColorButton* open = sheet.btnOpen();
    EXPECT_EQ(open->text(), QStringLiteral("WAITING_BTN"));
    // The button keeps 14 pixels to the right edge of the 523-wide sheet, whatever width its title
    // gives it.
    EXPECT_EQ(open->x(), 523 - open->width() - 14);
    EXPECT_FALSE(open->isEnabled());
}

TEST_F(Busy, FirmwareRowsMoveDownByWholeLines) {
    using Rows = QVPWaitingController::Rows;
    Rows rows;
    // y-up: label 1 from 200 to 217.
    for (int k = 0; k < 3; ++k) {
        // The three rows start 40 apart, at 200, 160 and 120. The layout drops this spacing and
        // places each row by the lines of the text above it.
        rows.labels[k] = QRectF(20, 200 - 40 * k, 20, 17);
        rows.texts[k] = QRectF(44, 200 - 40 * k, 410, 17);
    }
    // The heights stand for three lines, one line and a text of 30 that is no multiple of 17. The
    // last one counts as two lines for its position but keeps its height.
    const Rows three = QVPWaitingController::layoutRows(rows, {51, 17, 30});
    EXPECT_EQ(three.labels[0], rows.labels[0]);
    EXPECT_EQ(three.texts[0], QRectF(44, 200 - 34, 410, 51)); // 34 below the label's bottom
    // With y upwards, top() is the lower edge. The first text reaches from 217 down to 166, and
    // the second label sits one line below that, at 149 = 200 - 51. The third then follows at 149
    // - 17 = 132.
    EXPECT_EQ(three.labels[1].top(), 200 - 51);
    EXPECT_EQ(three.texts[1].top(), three.labels[1].top()); // one line: level with its label
    EXPECT_EQ(three.labels[2].top(), three.labels[1].top() - 17);
    EXPECT_EQ(three.texts[2].top(), three.labels[2].top() - 17); // two lines
    EXPECT_EQ(three.texts[2].height(), 30);

    // On the sheet: a long first text pushes the rows down (y-down) by its height.
    routesLocalizer() = [](const QString& key) {
        return key == QLatin1String("WAITING_ATTENTION_1")
                   ? QStringLiteral(
                         "Keep the scanner connected and switched on while the update runs. Do not "
                         "open its cover, press its buttons or unplug its cable until it is done.")
                   : key;
    };
    QVPWaitingController sheet;
    // Type 51 uses WAITING_ATTENTION_1 in its first row, the one key that the localizer above
    // turns into a long text. The other rows stay short.
    sheet.updateUI(51);
    QLabel* label1 = sheet.txtAttentionLabel(1);
    QLabel* text1 = sheet.txtAttentionText(1);
    QLabel* label2 = sheet.txtAttentionLabel(2);
    // The text must really wrap. With a single line the shift would be the same as for short texts
    // and the checks below would prove little.
    ASSERT_GT(text1->height(), 17);
    ASSERT_EQ(text1->height() % 17, 0); // whole 17-point lines
    const int lines = text1->height() / 17;
    // Three lines, for example, end 34 below the label, and the next label ends 51 below it, one
    // line under the text. QRect::bottom() is one less than y plus height, but that is so on both
    // sides and cancels out.
    EXPECT_EQ(text1->geometry().bottom(), label1->geometry().bottom() + (lines - 1) * 17);
    EXPECT_EQ(label2->geometry().bottom(), label1->geometry().bottom() + text1->height());
}

TEST_F(Busy, FirmwareSheetInArabicMirrorsOnce) {
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    QVPWaitingController sheet;
    // Read before the first updateUI, while the label still has its place from left to right.
    const int leftX = sheet.txtAttentionLabel(1)->x();
    const int width = sheet.txtAttentionLabel(1)->width();
    sheet.updateUI(51);
    // Mirrored within the width of 523: a label at 20 that is 20 wide would go to 523 - 20 - 20 =
    // 483. Mirroring it once more would bring it back to 20, which is what the second updateUI
    // must not do.
    EXPECT_EQ(sheet.txtAttentionLabel(1)->x(), 523 - leftX - width);
    const int openX = sheet.btnOpen()->x();
    sheet.updateUI(51);
    EXPECT_EQ(sheet.txtAttentionLabel(1)->x(), 523 - leftX - width);
    EXPECT_EQ(sheet.btnOpen()->x(), openX);
    // The 14 pixels that the button otherwise keeps to the right edge are now on its left: 523 -
    // (523 - width - 14) - width = 14.
    EXPECT_EQ(sheet.btnOpen()->x(), 14);
}

TEST_F(Busy, FirmwareSheetShowCloseAndOpenWithoutTheTool) {
    TestWindow w;
    QVPWaitingController sheet;
    {
        LogCapture log;
        sheet.showWaitingSheetOnParent(nullptr, 51);
        EXPECT_EQ(LogCapture::errors().size(), 1);
        EXPECT_TRUE(LogCapture::errors().value(0).contains(QLatin1String("window is nil")));
    }
    EXPECT_FALSE(sheet.window()->isVisible());
    // Closing a sheet that was never up must do no harm and must not prevent the next show.
    sheet.closeWaitingSheet();
    sheet.showWaitingSheetOnParent(&w.window, 51);
    sheet.showWaitingSheetOnParent(&w.window, 52); // up already: nothing changes
    // Type 52 would have put WAITING_ATTENTION_2_2 here. The text of type 51 shows that the second
    // call left early, before it updated the rows.
    EXPECT_EQ(sheet.txtAttentionText(2)->text(), QStringLiteral("WAITING_ATTENTION_2"));
    EXPECT_EQ(qv::appkit::SheetRegistry::shared().sheets(&w.window).size(), 1);
    EXPECT_FALSE(sheet.btnOpen()->isEnabled());

    // The owner enables the button when the tool has started; with no tool running a click logs once.
    sheet.btnOpen()->setEnabled(true);
    {
        LogCapture log;
        QTest::mouseClick(sheet.btnOpen(), Qt::LeftButton);
        EXPECT_EQ(LogCapture::errors().size(), 1);
    }
    // A failed open leaves the button enabled, so the user can try again. Only closing the sheet
    // disables it, ready for the next update.
    EXPECT_TRUE(sheet.btnOpen()->isEnabled());
    sheet.closeWaitingSheet();
    EXPECT_FALSE(sheet.btnOpen()->isEnabled());
    EXPECT_FALSE(sheet.window()->isVisible());
    EXPECT_TRUE(w.clickReaches());
}

TEST_F(Busy, SignInSheetShowsOnceClosesOnceAndIgnoresOlderAttempts) {
    TestWindow w;
    // One instance serves the whole process and the fixture does not reset it, so the test closes
    // each sheet it opens.
    auto& social = QVWaitingForSocialController::shared();
    {
        LogCapture log;
        EXPECT_EQ(social.showWaitingSheetOnParent(nullptr), 0u);
        EXPECT_EQ(LogCapture::errors().size(), 1);
    }
    EXPECT_FALSE(social.b_socialWaiting());
    // Each show that puts the sheet up returns a new non-zero number for that sign-in.
    // closeWaitingSheet takes it back, so a late answer can close only the sheet it belongs to.
    const quint64 first = social.showWaitingSheetOnParent(&w.window);
    ASSERT_NE(first, 0u);
    const quint64 timer = social.imgViewGuru()->timmer();
    EXPECT_EQ(social.showWaitingSheetOnParent(&w.window), first);
    EXPECT_EQ(social.imgViewGuru()->timmer(), timer); // not restarted
    EXPECT_EQ(qv::appkit::SheetRegistry::shared().sheets(&w.window).size(), 1);
    // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be
    // false for a button inside a hidden window.
    EXPECT_TRUE(social.btnCancel()->isHidden());
    EXPECT_EQ(social.txtUsebroswer()->text(), QStringLiteral("IDS_SOCIAL_GET_SERVER_INFO"));

    int ended = 0;
    // Counts the times the dialog really ends. The flag b_socialWaiting() alone could not tell one
    // close from two.
    QObject::connect(qobject_cast<QDialog*>(social.window()), &QDialog::finished, [&] { ++ended; });
    social.closeWaitingSheet(first);
    social.closeWaitingSheet(first);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(social.b_socialWaiting());
    EXPECT_EQ(social.imgViewGuru()->timmer(), 0u);

    const quint64 second = social.showWaitingSheetOnParent(&w.window);
    EXPECT_NE(second, first);
    social.closeWaitingSheet(first); // a late close of the earlier sign-in
    EXPECT_TRUE(social.b_socialWaiting());
    social.setViewInfo(true);
    EXPECT_EQ(social.txtUsebroswer()->text(), QStringLiteral("IDS_PLEASE_USE_BROSWER"));
    EXPECT_FALSE(social.btnCancel()->isHidden());
    // Cancel needs no number: it ends the current sign-in and puts the sheet back to its first
    // text without the button, so the next show does not start with the browser message.
    QTest::mouseClick(social.btnCancel(), Qt::LeftButton);
    EXPECT_FALSE(social.b_socialWaiting());
    EXPECT_EQ(social.txtUsebroswer()->text(), QStringLiteral("IDS_SOCIAL_GET_SERVER_INFO"));
    EXPECT_TRUE(social.btnCancel()->isHidden());
    // One end for each sign-in. The repeated close and the late close with the old number have
    // added nothing.
    EXPECT_EQ(ended, 2);
    EXPECT_TRUE(w.clickReaches());
}
