// The capped edit view and its focus-ring scroll view offscreen: typed, pasted and composed text
// against the 1,000-unit cap, focus moves, and the ring's delay on the buttons' test clock.
#include "dazu/common/UI/QVEditTextView.h"

#include "ButtonTestClock.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "qvdazucommon_edit_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

int length(const QVEditTextView& view) {
    return int(view.toPlainText().size());
}

void paste(QVEditTextView& view, const QString& text) {
    QApplication::clipboard()->setText(text);
    view.paste();
}

struct WithApplication : ::testing::Test {
    WithApplication() { app(); } // before the widgets of the fixture
};

class EditText : public WithApplication {
protected:
    void SetUp() override { installClock(); }
    // A view holding `units` characters, the cursor at the end.
    void fill(int units) {
        view.setPlainText(QString(units, QLatin1Char('x')));
        view.moveCursor(QTextCursor::End);
    }
    QVEditTextView view;
};

} // namespace

TEST_F(EditText, TheCapHoldsForPastedTypedAndComposedText) {
    fill(995);
    paste(view, QStringLiteral("0123456789"));
    EXPECT_EQ(view.toPlainText().right(6), QStringLiteral("x01234"));
    EXPECT_EQ(length(view), 1000);
    QTest::keyClick(&view, Qt::Key_A);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(length(view), 1000);

    // A selection is replaced, so it is not counted.
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(0);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    paste(view, QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(length(view), 1000);
    EXPECT_TRUE(view.toPlainText().startsWith(QStringLiteral("ABCDEFGHIJx")));

    // A cut inside a composed sequence drops the sequence whole.
    const QString family = QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467");
    fill(995);
    paste(view, family);
    EXPECT_EQ(length(view), 995);
    paste(view, QStringLiteral("ab") + family);
    EXPECT_EQ(view.toPlainText().right(3), QStringLiteral("xab"));

    fill(995);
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
    layout->addWidget(before);
    layout->addWidget(edit);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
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
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("ab\nc"));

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
    TestClock::shared().advance(99);
    EXPECT_FALSE(scroll->focusLayer()->isAttached());
    TestClock::shared().advance(1);
    ASSERT_TRUE(scroll->focusLayer()->isAttached());
    EXPECT_EQ(scroll->focusLayer()->parentWidget(), scroll->parentWidget());

    second->setFocus(); // inside: kept
    QApplication::processEvents();
    EXPECT_TRUE(scroll->focusLayer()->isAttached());
    EXPECT_FALSE(scroll->isRingPending());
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
    TestClock::shared().advance(200);
    EXPECT_FALSE(scroll->focusLayer()->isAttached());
}
