// The selection rules fed by the real collection view and its controller: clicks and a box drag as
// mouse events on the viewport, keys on the focused view and in the title editor, and a press whose
// release another window took.
#include "CollectionTestSupport.h"

#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "dazu/contentlist/QVHThumbnailViewCtl.h"

#include "qv/testing/WidgetApp.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using namespace collectiontest;

// Feeds synthetic mouse and key events to the event view of a summary or thumbnail controller and
// compares the selected index paths, the view's records and the number of selection notices. SetUp
// registers the observer that counts the notices. show fills the view with five contents and takes
// over its delayed work, which then waits in steps until a test calls runSteps. A test builds its
// controller first, then calls show, and only then sends input, because centreOf needs items that
// are already placed. The scrolling test fills its own longer list and leaves the view's
// scheduling alone.
class SelectionView : public ::testing::Test {
protected:
    void SetUp() override {
        qv::testing::testApp("qvdazucontentlist_selection_engine_tests");
        // The lambda holds this, so TearDown has to remove the observer before the fixture is
        // destroyed.
        token = NotificationCenter::defaultCenter().addObserver(
            QLatin1String(SelectionNotification::updateContentSelState), nullptr,
            [this](const Notification&) { ++notices; });
    }
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(token); }
    // Two days: three contents on the 5th (section 0), two on the 4th (section 1).
    void show(QVHCollectionViewCtl& ctl) {
        // Reports the pointer at a point outside the view, so the result does not depend on where
        // the cursor happens to be.
        ctl.eventView()->pointerSource = [] { return QPoint(-100, -100); };
        ctl.view()->resize(400, 700);
        ctl.view()->show();
        ctl.setDataSource({content("a", "Alpha", 5), content("b", "Beta", 5), content("c", "Gamma", 5),
                           content("d", "Delta", 4), content("e", "Epsilon", 4)});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctl.view()));
        ctl.eventView()->placeNow();
        // Set after the first placement, so only work postponed from here on is collected. The
        // requested delay is ignored: a step runs when runSteps is called and not before.
        ctl.eventView()->scheduleAfter = [this](int, std::function<void()> step) {
            steps.push_back(std::move(step));
        };
    }
    // An index path is {item, section}: {1, 0} is "b" and {0, 1} is "d". The item must already be
    // placed and visible, since the result of visibleItem is dereferenced unchecked.
    static QPoint centreOf(QVHSummaryAndThumbnailEventView& view, const QVHIndexPath& p) {
        return view.visibleItem(p)->frame.center().toPoint();
    }
    // button is the one that changed and held are those down at that moment: a press passes left
    // and left, a move none and left, a release left and none. sendEvent delivers before it
    // returns, so the event can live on the stack.
    static void send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                     Qt::KeyboardModifiers mods = {}) {
        QMouseEvent e(type, QPointF(at), to->mapToGlobal(QPointF(at)), button, held, mods);
        QApplication::sendEvent(to, &e);
    }
    void runSteps() {
        // The list is moved out first because a step may postpone another one. That one lands in
        // the emptied steps and waits for the next runSteps, instead of growing the vector being
        // iterated.
        auto now = std::move(steps);
        steps.clear();
        for (auto& step : now)
            step();
    }
    ManualEnvironment env;
    std::vector<std::function<void()>> steps;
    int notices = 0;
    ObserverToken token;
};

TEST_F(SelectionView, ClicksSelectAcrossSectionsAndPublishOnce) {
    QVHSummaryDataViewCtl ctl(env.environment());
    show(ctl);
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    int opened = 0;
    // Replaces the opening of files with a counter.
    view.selectionEngine().openFiles = [&] { ++opened; };
    QWidget* vp = view.viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, centreOf(view, {1, 0}));
    EXPECT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{1, 0}}));
    EXPECT_EQ(notices, 1);
    // The range runs from the earlier click on "b" through "c", the last item of section 0, into
    // section 1 up to "d".
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, centreOf(view, {0, 1}));
    EXPECT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{1, 0}, {2, 0}, {0, 1}}));
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(view.records.selCommonContentsObjectIDs, (QStringList{"b", "c", "d"}));
    // A plain click on one of them: it alone, once the delay has run.
    QTest::mouseClick(vp, Qt::LeftButton, {}, centreOf(view, {2, 0}));
    // The three stay selected right after the click, because narrowing to the clicked item is a
    // postponed step. runSteps carries it out and raises the notice count from 2 to 3.
    EXPECT_EQ(view.selectionIndexPaths().size(), 3);
    runSteps();
    EXPECT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{2, 0}}));
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(view.records.selCommonContentsObjectIDs, QStringList{"c"});
    // A double click opens once.
    QTest::mouseDClick(vp, Qt::LeftButton, {}, centreOf(view, {2, 0}));
    // QTest's double click also sends ordinary presses and releases, so a count of 1 shows that
    // those do not open anything themselves.
    EXPECT_EQ(opened, 1);
}

TEST_F(SelectionView, ABoxDraggedFromEmptySpaceSelectsTheTilesItMeets) {
    QVHThumbnailViewCtl ctl(env.environment());
    show(ctl);
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    QWidget* vp = view.viewport();
    const QRectF first = view.visibleItem({0, 0})->frame, second = view.visibleItem({1, 0})->frame;
    // Starts 2 pixels from the left edge, level with the middle of the first tile, and ends in the
    // centre of the second. The second tile is therefore not covered whole, and meeting it has to
    // be enough.
    const QPoint from(2, int(first.center().y())), to(int(second.center().x()), int(second.center().y()));
    send(vp, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(vp, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // The box exists only while the button is held. The release below removes it and ends the
    // mouse action, but the selection it made stays.
    ASSERT_TRUE(view.selectionEngine().selectionBox());
    EXPECT_FALSE(view.records.isMouseActionEnd);
    send(vp, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{0, 0}, {1, 0}}));
    EXPECT_TRUE(view.records.isMouseActionEnd);
    EXPECT_FALSE(view.selectionEngine().selectionBox());
    EXPECT_EQ(view.records.selCommonContentsObjectIDs, (QStringList{"a", "b"}));
}

TEST_F(SelectionView, KeysMoveTheSelectionAndLeaveTheTitleEditorAlone) {
    QVHSummaryDataViewCtl ctl(env.environment());
    show(ctl);
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    std::vector<QVHIndexPath> renamed;
    view.setSelectionIndexPaths({{2, 0}});
    // {2, 0} is the last item of its section, so Down has to step over to the first item of the
    // next one.
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{0, 1}}));
    EXPECT_EQ(view.records.selCommonContentsObjectIDs, QStringList{"d"});
    // The arrow went into the type-select buffer: a letter right after it finds no title.
    QTest::keyClick(&view, Qt::Key_E);
    EXPECT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{0, 1}}));
    // Runs the postponed clearing of the type-select buffer. The same letter then stands alone in
    // it and finds "Epsilon" at {1, 1}.
    runSteps();
    EXPECT_TRUE(view.records.keyboardCharacter.isEmpty());
    QTest::keyClick(&view, Qt::Key_E);
    EXPECT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{1, 1}}));
    // Return starts the edit of the one selected title; keys then go to the editor.
    QTest::keyClick(&view, Qt::Key_Return);
    QLineEdit* editor = view.titleEditor();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    // Remembers whatever the buffer holds after Return, so the check below is that the editor's
    // keys add nothing to it. Had they reached the view, Up could have moved to {0, 1} and A could
    // have found "Alpha".
    const QString typed = view.records.keyboardCharacter;
    QTest::keyClick(editor, Qt::Key_Up);
    QTest::keyClick(editor, Qt::Key_A);
    EXPECT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{1, 1}}));
    EXPECT_EQ(view.records.keyboardCharacter, typed);
    EXPECT_EQ(view.titleEditor(), editor);
}

TEST_F(SelectionView, ArrowsKeepTheFocusedRowInSightBelowTheHeader) {
    QVHSummaryDataViewCtl ctl(env.environment());
    ctl.eventView()->pointerSource = [] { return QPoint(-100, -100); };
    // Only 300 pixels high for twelve rows, so they cannot all be in sight at once.
    ctl.view()->resize(400, 300);
    ctl.view()->show();
    QVariantList list;
    for (int i = 0; i < 12; ++i)
        list << content(QStringLiteral("k%1").arg(i), QStringLiteral("Row %1").arg(i), 5);
    ctl.setDataSource(list);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ctl.view()));
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    view.placeNow();
    view.setSelectionIndexPaths({{0, 0}});
    // Row 0 is selected already, so the key press of round i lands on row i. The half pixel
    // allowed below absorbs rounding in the scroll position.
    for (int i = 1; i < 12; ++i) {
        QTest::keyClick(&view, Qt::Key_Down);
        ASSERT_EQ(view.selectionIndexPaths(), (QList<QVHIndexPath>{{i, 0}}));
        const QRectF frame = *view.collectionViewLayout().itemFrame({i, 0});
        EXPECT_LE(frame.bottom(), view.visibleRect().bottom() + 0.5) << i;
    }
    // Proves that the list really scrolled; if all rows had fitted, the checks in the loop would
    // hold without any scrolling.
    EXPECT_GT(view.scrollY(), 0);
    // Starts from row 11, so the first Up reaches row 10. Going up it is the row's top edge that
    // could slip out of sight, hence the other comparison.
    for (int i = 10; i >= 0; --i) {
        QTest::keyClick(&view, Qt::Key_Up);
        const QRectF frame = *view.collectionViewLayout().itemFrame({i, 0});
        EXPECT_GE(frame.top(), view.visibleRect().top()) << i;
    }
}

TEST_F(SelectionView, APressWhoseReleaseAnotherWindowTookEndsTheMouseAction) {
    QVHSummaryDataViewCtl ctl(env.environment());
    show(ctl);
    QVHSummaryAndThumbnailEventView& view = *ctl.eventView();
    for (QEvent::Type lost : {QEvent::FocusOut, QEvent::UngrabMouse}) {
        SCOPED_TRACE(lost);
        // No release follows in either round: the event sent next is the only thing that can end
        // the action.
        send(view.viewport(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        ASSERT_FALSE(view.records.isMouseActionEnd);
        // The two events have different receivers: the focus loss goes to the view itself, the
        // lost mouse grab to its viewport, where the press went.
        if (lost == QEvent::FocusOut) {
            QFocusEvent e(QEvent::FocusOut, Qt::PopupFocusReason);
            QApplication::sendEvent(&view, &e);
        } else {
            QEvent e(QEvent::UngrabMouse);
            QApplication::sendEvent(view.viewport(), &e);
        }
        EXPECT_TRUE(view.records.isMouseActionEnd);
        EXPECT_FALSE(view.records._mouseDownPoint);
    }
    // A list arriving now reloads at once.
    const int reloads = ctl.reloadCount();
    ctl.setDataSource({content("z", "Zeta", 5)});
    EXPECT_EQ(ctl.reloadCount(), reloads + 1);
}

} // namespace
} // namespace qv::dazu
