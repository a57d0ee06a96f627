// The suite's alert window offscreen: button order and index, Return and Escape, Help and keep-open
// buttons that leave it open, and an accessory that outlives it.
#include "qv/appkit/QVAlertDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace qv::appkit;

namespace {

// The program's one application object, whichever test file made it first.
QApplication& app() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    // QApplication keeps a reference to argc and goes on using argv, so both are static and live
    // as long as the application object.
    static int argc = 1;
    static char name[] = "qvappkit_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

// Only the key, the message and the titles are set; the rest keeps its defaults, so there is no
// secondary text and no Help. "Cancel" sits at index 1, which the Escape cases below count on.
Alert threeButtons() {
    Alert alert{};
    alert.key = QStringLiteral("IDS_X");
    alert.message = QStringLiteral("Message");
    alert.buttons = {QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("More")};
    return alert;
}

// Sends the key straight to the widget and returns once it is handled, so the result can be
// checked on the next line and the window need not be active.
void press(QWidget* w, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

} // namespace

TEST(AlertDialog, FirstButtonRightmostAndButtonsEndWithTheirIndex) {
    app();
    for (int index : {0, 1, 2}) {
        QVAlertDialog box(threeButtons());
        box.show();
        // The layout must have placed the buttons before their x positions mean anything, hence
        // the resize and the round of events.
        box.adjustSize();
        QApplication::processEvents();
        EXPECT_GT(box.button(0)->x(), box.button(1)->x());
        EXPECT_GT(box.button(1)->x(), box.button(2)->x());
        // -100 is neither a button index nor the -1 of "nothing pressed", so a signal that never
        // came can't pass for an answer.
        int finished = -100;
        QObject::connect(&box, &QDialog::finished, [&](int r) { finished = r; });
        box.button(index)->click();
        EXPECT_EQ(finished, index);
        EXPECT_EQ(box.pressedButton(), index);
        EXPECT_FALSE(box.isVisible());
    }
}

TEST(AlertDialog, ReturnPressesTheDefaultAndEscapeTheCancelButton) {
    app();
    struct Case {
        int defaultButton, escapeButton, key, pressed;
    } cases[] = {
        {0, -1, Qt::Key_Return, 0},
        {2, -1, Qt::Key_Return, 2},
        {0, -1, Qt::Key_Escape, 1}, // the button titled Cancel
        {0, 2, Qt::Key_Escape, 2},
    };
    // An explicit escapeButton wins over the title: in the last case Escape gives 2 although
    // "Cancel" is at 1. With -1 the title decides.
    for (const Case& c : cases) {
        Alert alert = threeButtons();
        alert.defaultButton = c.defaultButton;
        alert.escapeButton = c.escapeButton;
        QVAlertDialog box(alert);
        box.show();
        EXPECT_TRUE(box.button(c.defaultButton)->isDefault());
        press(&box, c.key);
        EXPECT_EQ(box.pressedButton(), c.pressed);
    }
    // Without a Cancel button, Escape does nothing.
    Alert alert{};
    alert.buttons = {QStringLiteral("OK")};
    QVAlertDialog box(alert);
    box.show();
    press(&box, Qt::Key_Escape);
    // The box must stay open here, and -1 is what pressedButton() gives while no button has ended
    // the alert.
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.pressedButton(), -1);
}

TEST(AlertDialog, HelpAndKeepOpenButtonsLeaveItOpen) {
    app();
    int helped = 0, moved = 0;
    Alert alert = threeButtons();
    alert.showsHelp = true;
    alert.onHelp = [&] { ++helped; };
    // The map goes from button index to action. A click on button 1 runs its action instead of
    // finishing the alert, while button 0 has no entry and so still closes it.
    alert.keepOpen.insert(1, [&] { ++moved; });
    QVAlertDialog box(alert);
    box.show();
    ASSERT_NE(box.helpButton(), nullptr);
    box.helpButton()->click();
    box.button(1)->click();
    EXPECT_EQ(helped, 1);
    EXPECT_EQ(moved, 1);
    EXPECT_TRUE(box.isVisible());
    box.button(0)->click();
    EXPECT_FALSE(box.isVisible());
    // No help asked: no Help button; no secondary text: no blank line.
    QVAlertDialog plain(threeButtons());
    EXPECT_EQ(plain.helpButton(), nullptr);
    // isHidden() is asked because this box is never shown: isVisible() would be false for each of
    // its children, whether or not the label was hidden on purpose.
    EXPECT_TRUE(plain.informativeLabel()->isHidden());
}

TEST(AlertDialog, AccessoryIsShownAndOutlivesTheAlert) {
    app();
    // The test owns the label and declares it ahead of the dialogs, so it is destroyed after them.
    // A dialog must let go of it when destroyed; deleting it as a child would leave this pointer
    // dangling.
    auto accessory = std::make_unique<QLabel>(QStringLiteral("link"));
    {
        Alert alert = threeButtons();
        alert.accessory = accessory.get();
        auto box = std::make_unique<QVAlertDialog>(alert);
        box->show();
        // While shown, the label sits inside the alert's own window. The inner scope then destroys
        // that alert, and the label has to be usable again below.
        EXPECT_EQ(accessory->window(), box.get());
        EXPECT_TRUE(accessory->isVisible());
    }
    // Shown again by a later alert.
    Alert alert = threeButtons();
    alert.accessory = accessory.get();
    QVAlertDialog again(alert);
    EXPECT_EQ(again.accessory(), accessory.get());
}

TEST(AlertDialog, ALinkViewShiftsTheTextsAndLeadsTheFocusOrder) {
    app();
    // One view serves both rounds of the loop, so the first box must release it before the second
    // takes it.
    QWidget links;
    auto* first = new QPushButton(QStringLiteral("first link"), &links);
    auto* second = new QPushButton(QStringLiteral("second link"), &links);
    auto* row = new QHBoxLayout(&links);
    row->addWidget(first);
    row->addWidget(second);
    for (bool linkView : {false, true}) {
        SCOPED_TRACE(linkView);
        Alert alert = threeButtons();
        alert.accessory = &links;
        alert.linkAccessory = linkView;
        QVAlertDialog box(alert);
        // The message has text and keeps its interaction; the empty secondary text takes none.
        EXPECT_EQ(box.messageLabel()->contentsMargins().left(), linkView ? 3 : 0);
        EXPECT_EQ(box.informativeLabel()->contentsMargins().left(), linkView ? 3 : 0);
        // Compared with a fresh QLabel's flags, so the expectation follows Qt's default instead of
        // a fixed value.
        EXPECT_EQ(box.messageLabel()->textInteractionFlags(), QLabel().textInteractionFlags());
        // Comparing with linkView checks both ways: the empty label loses its interaction in the
        // link round and must keep some in the other.
        EXPECT_EQ(box.informativeLabel()->textInteractionFlags() == Qt::NoTextInteraction, linkView);
        if (linkView) {
            // nextInFocusChain() gives the direct neighbour, so nothing may come between the links
            // and the buttons: first, second, button 0, button 1.
            EXPECT_EQ(first->nextInFocusChain(), second);
            EXPECT_EQ(second->nextInFocusChain(), box.button(0));
            EXPECT_EQ(box.button(0)->nextInFocusChain(), box.button(1));
        }
    }
}

TEST(AlertDialog, StandardPresenterShowsItAsASheetAndAnswersWithTheIndex) {
    app();
    QWidget window;
    window.show();
    StandardAlertPresenter presenter;
    int answered = -100;
    // The call returns while the sheet is still open; the answer comes through the callback at the
    // click. That is why the dialog can be fetched from the registry next.
    presenter.showSheet(&window, threeButtons(), [&](int index) { answered = index; });
    const QList<QDialog*> sheets = SheetRegistry::shared().sheets(&window);
    ASSERT_EQ(sheets.size(), 1);
    auto* box = qobject_cast<QVAlertDialog*>(sheets.front());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    box->button(2)->click();
    EXPECT_EQ(answered, 2);

    int modal = -100;
    // This too must return before an answer, or the click below would never be reached. The dialog
    // is found as the active modal widget, as there is no parent window to ask for sheets.
    presenter.showApplicationModal(nullptr, threeButtons(), [&](int index) { modal = index; });
    auto* top = qobject_cast<QVAlertDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->windowModality(), Qt::ApplicationModal);
    top->button(1)->click();
    EXPECT_EQ(modal, 1);
}
