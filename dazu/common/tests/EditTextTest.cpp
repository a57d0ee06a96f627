// The capped edit view, its focus-ring scroll view and the linked text fields offscreen: typed,
// pasted and composed text against the 1,000-unit cap, focus moves, the link's colours, cursor and
// clicks, and the rings' delay on the buttons' test clock.
#include "dazu/common/UI/QVEditTextView.h"
#include "dazu/common/UI/QVLinkedTextField.h"

#include <QAccessible>

#include "ButtonTestClock.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

QApplication& app() {
    return widget_test::app("qvdazucommon_edit_tests");
}

// Counts UTF-16 units, as QString does, not characters as a reader sees them: one emoji outside
// the basic plane is two, a line break is one. The cap of 1,000 is checked in these units.
int length(const QVEditTextView& view) {
    return int(view.toPlainText().size());
}

// Goes through the system clipboard and the view's own paste, so the text lands at the cursor or
// over the selection. What was on the clipboard before is lost.
void paste(QVEditTextView& view, const QString& text) {
    QApplication::clipboard()->setText(text);
    view.paste();
}

// A fixture's member widgets are built before SetUp runs, and Qt needs a QApplication before the
// first widget. A base class constructor is the place that still comes earlier.
struct WithApplication : ::testing::Test {
    WithApplication() { app(); } // before the widgets of the fixture
};

class EditText : public WithApplication {
protected:
    void SetUp() override { installClock(); }
    // A view holding `units` characters, the cursor at the end.
    void fill(int units) {
        view.setPlainText(QString(units, QLatin1Char('x')));
        // setPlainText leaves the cursor at the start, so without this move the pasted text would
        // go in front of the filling.
        view.moveCursor(QTextCursor::End);
    }
    QVEditTextView view;
};

} // namespace

TEST_F(EditText, TheCapHoldsForPastedTypedAndComposedText) {
    // 995 units leave room for five, so of ten pasted digits 0 to 4 go in and the rest are cut.
    fill(995);
    paste(view, QStringLiteral("0123456789"));
    EXPECT_EQ(view.toPlainText().right(6), QStringLiteral("x01234"));
    EXPECT_EQ(length(view), 1000);
    QTest::keyClick(&view, Qt::Key_A);
    // Return is tried as well as a letter because a line break takes up a unit like any other
    // character.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(length(view), 1000);

    // A selection is replaced, so it is not counted.
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(0);
    // Units 0 to 10 are selected in a full view. Replacing them leaves 990, so all ten letters
    // fit; if the selection were counted, there would be room for none.
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    paste(view, QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(length(view), 1000);
    EXPECT_TRUE(view.toPlainText().startsWith(QStringLiteral("ABCDEFGHIJx")));

    // A cut inside a composed sequence drops the sequence whole.
    const QString family = QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467");
    fill(995);
    // The family is three emoji of two units and two joiners, eight units in all. The five that
    // fit would end after the second emoji, which splits no surrogate pair but does split the
    // sequence, so nothing is inserted.
    paste(view, family);
    EXPECT_EQ(length(view), 995);
    // The two letters fit and stay; the three units left cannot hold the eight of the family, so
    // the text ends at 997.
    paste(view, QStringLiteral("ab") + family);
    EXPECT_EQ(view.toPlainText().right(3), QStringLiteral("xab"));

    fill(995);
    // An input method hands over its text in an event of its own, neither as key presses nor as a
    // paste, so the cap has to hold there too. Of eight kana, one unit each, five go in.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F"));
    QApplication::sendEvent(&view, &commit);
    EXPECT_EQ(length(view), 1000);
    EXPECT_TRUE(view.toPlainText().endsWith(QStringLiteral("\u3042\u3044\u3046\u3048\u304A")));

    // A huge paste is cut, formatting and all.
    view.clear();
    paste(view, QString(10 * 1024 * 1024, QLatin1Char('y')));
    EXPECT_EQ(length(view), 1000);
}

TEST_F(EditText, TabMovesTheFocusReturnBreaksTheLineAndReadOnlyTakesNoFocus) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* edit = new QVEditTextView;
    auto* after = new QLineEdit;
    // The layout makes the three widgets children of the window, which then deletes them. The
    // order in which they are added is also the order in which Tab visits them.
    layout->addWidget(before);
    layout->addWidget(edit);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    // Without an active window no widget holds the keyboard focus, and the checks on focusWidget
    // below would mean nothing, so the test stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("ab\nc"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), before);
    // The text is the same as before Tab and Backtab, so neither key left a character behind.
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("ab\nc"));

    // Both ways in are tried on the read-only view: a direct setFocus call, then Tab from the
    // field before it, which must skip to the field after.
    edit->setEditable(false);
    edit->setFocus();
    EXPECT_NE(QApplication::focusWidget(), edit);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
}

TEST_F(EditText, TheRingShowsAfterItsDelayAndGoesAtTheNextDrawingOnceFocusLeft) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* scroll = new QVFocusScrollView;
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    auto* first = new QVEditTextView;
    auto* second = new QVEditTextView;
    inner->addWidget(first);
    inner->addWidget(second);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    auto* outside = new QLineEdit;
    layout->addWidget(scroll);
    layout->addWidget(outside);
    window.resize(300, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    first->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(scroll->isRingPending());
    EXPECT_FALSE(scroll->focusLayer()->isAttached());
    // The delay is 100 ms and is tested at its edge: nothing at 99, the ring at 100. The test
    // clock moves only when told, so no real time passes.
    TestClock::shared().advance(99);
    EXPECT_FALSE(scroll->focusLayer()->isAttached());
    TestClock::shared().advance(1);
    ASSERT_TRUE(scroll->focusLayer()->isAttached());
    // The ring is a sibling of the scroll view rather than its child, since Qt would clip a child
    // to the scroll view's own rectangle.
    EXPECT_EQ(scroll->focusLayer()->parentWidget(), scroll->parentWidget());

    second->setFocus(); // inside: kept
    QApplication::processEvents();
    EXPECT_TRUE(scroll->focusLayer()->isAttached());
    EXPECT_FALSE(scroll->isRingPending());
    // A redraw with the focus still inside must not start the delay again. The clock moves by
    // nothing here, so a ring taken down to wait another 100 ms would be missing.
    scroll->redraw();
    TestClock::shared().advance(0);
    EXPECT_TRUE(scroll->focusLayer()->isAttached());

    outside->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(scroll->focusLayer()->isAttached());

    // In and out again before the delay: no ring.
    first->setFocus();
    QApplication::processEvents();
    outside->setFocus();
    QApplication::processEvents();
    // Twice the delay, so a wait left over from the short visit would have ended and shown the
    // ring by now.
    TestClock::shared().advance(200);
    EXPECT_FALSE(scroll->focusLayer()->isAttached());
}

namespace {

void setAppearance(bool dark) {
    widget_test::setAppearance(dark);
    QApplication::processEvents(); // the appearance observers hear of it from the event loop
}

// A link 300 wide inside a scroll area 120 wide, so that part of it is out of sight, and a line
// edit below it to take the pointer or the focus away.
class LinkedText : public WithApplication {
protected:
    void SetUp() override {
        installClock();
        // The appearance outlives a single test, so it is set to light before the link is made and
        // again in TearDown.
        setAppearance(false);
        auto* layout = new QVBoxLayout(&window);
        scroll = new QScrollArea;
        scroll->setFixedSize(120, 60);
        link = new QVLinkedTextField;
        link->setText(QStringLiteral("Open the terms of use"));
        link->setFixedSize(300, 30);
        // A link made in code has to be given its set-up by this call; the last test shows one
        // without it, which has clear link colours and no hand cursor.
        link->awakeFromNib();
        link->action = [this](QVLinkedTextField*) { ++clicks; };
        scroll->setWidget(link);
        other = new QLineEdit;
        layout->addWidget(scroll);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { setAppearance(false); }
    QWidget window;
    QScrollArea* scroll = nullptr;
    QVLinkedTextField* link = nullptr;
    QLineEdit* other = nullptr;
    int clicks = 0;
};

} // namespace

TEST_F(LinkedText, ClicksOnTheVisiblePartActAndTheRestColourReturns) {
    const QColor rest(0, 153, 204);
    EXPECT_EQ(link->shownColor(), rest);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    // The point lies within the link's 300 units but beyond the 120 of the scroll area, so the
    // link itself must tell that it is not visible there.
    QTest::mouseClick(link, Qt::LeftButton, {}, {250, 10}); // scrolled out of sight
    EXPECT_EQ(clicks, 0);
    QTest::mouseMove(link, {20, 10});
    EXPECT_EQ(link->shownColor(), *link->theMouseEnteredColor);
    QTest::mouseClick(link, Qt::LeftButton, {}, {20, 10});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(link->shownColor(), rest); // though the pointer is still there
    // After a click the hover colour comes back only once the pointer has left the link and
    // entered it again.
    QTest::mouseMove(other, {5, 5});
    QTest::mouseMove(link, {20, 12});
    EXPECT_EQ(link->shownColor(), *link->theMouseEnteredColor);
    QTest::mouseMove(other, {5, 5});
    EXPECT_EQ(link->shownColor(), rest);

    setAppearance(true); // no click or redraw asked for
    EXPECT_EQ(link->shownColor(), *link->theDarkOriginalTextColor);
}

TEST_F(LinkedText, AModalWindowStopsTheHoverButNotTheClick) {
    QDialog modal(&window);
    // Modality has to be set before the dialog is shown; Qt does not apply a change to a window
    // already visible.
    modal.setModal(true);
    modal.show();
    QApplication::processEvents();
    QTest::mouseMove(link, {20, 10});
    EXPECT_EQ(link->shownColor(), *link->theOriginalTextColor);
    QTest::mouseClick(link, Qt::LeftButton, {}, {20, 10});
    EXPECT_EQ(clicks, 1);
}

TEST_F(LinkedText, DisabledShowsItsColourAndIgnoresThePointer) {
    link->setEnabled(false);
    // One disabled colour serves both appearances. The loop ends in dark, which is why the link
    // shows its dark rest colour once it is enabled again.
    for (bool dark : {false, true}) {
        setAppearance(dark);
        EXPECT_EQ(link->shownColor(), *link->theDisabledTextColor);
    }
    EXPECT_NE(link->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(link, {20, 10});
    QTest::mouseClick(link, Qt::LeftButton, {}, {20, 10});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(link->shownColor(), *link->theDisabledTextColor);
    link->setEnabled(true);
    EXPECT_EQ(link->shownColor(), *link->theDarkOriginalTextColor);
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
}

// A screen reader finds the link by its words and presses it: the press acts as a click, and a
// disabled link does nothing.
TEST_F(LinkedText, AnAssistiveToolPressesTheLinkByItsWords) {
    link->setText(QStringLiteral("<u>Connect over Wi-Fi</u>"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    // The name read out is the text without its markup tags.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Connect over Wi-Fi"));
    QAccessibleActionInterface* actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 0); // once the tool's call has returned
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 1; }));
    link->setEnabled(false);
    actions->doAction(QAccessibleActionInterface::pressAction());
    // A press takes effect from the event loop, so the loop runs once before the count is checked;
    // otherwise a late click would go unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
}

TEST_F(LinkedText, TheFocusRingNeedsTheFocusForItsDelay) {
    link->setFocus();
    EXPECT_TRUE(link->isRingPending());
    TestClock::shared().advance(50);
    other->setFocus(); // under 0.1 s: never shown
    TestClock::shared().advance(500);
    EXPECT_FALSE(link->focusLayer()->isAttached());
    // The earlier 50 ms do not count: a new focus has to last the full 100 ms.
    link->setFocus();
    TestClock::shared().advance(100);
    EXPECT_TRUE(link->focusLayer()->isAttached());
    other->setFocus();
    EXPECT_FALSE(link->focusLayer()->isAttached());

    QVLinkTextForMessage message; // set up when made
    message.setText(QStringLiteral("Help"));
    EXPECT_EQ(message.shownColor(), QColor(0, 153, 204));
    EXPECT_EQ(message.cursor().shape(), Qt::PointingHandCursor);
    QVLinkedTextField plain; // made in code without its set-up: clear link colours, no hand
    EXPECT_EQ(plain.linkLightModeColor->alpha(), 0);
    EXPECT_NE(plain.cursor().shape(), Qt::PointingHandCursor);
}
