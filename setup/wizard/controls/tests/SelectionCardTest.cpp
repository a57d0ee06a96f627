// The selection cards worked with real clicks, keys and focus changes.

#include "qv/wizard/controls/SelectionCard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include "qv/testing/WaitUntil.h"

using namespace qv::wizard;

namespace {

// Works two cards on one page the way a user would, through clicks, keys, focus changes and
// pointer events. A card sets its own selected state and then calls its handler if it has one;
// clearing the other card is left to the page, whose part the fixture below plays. Focus works
// only in an active window, so the fixture waits for activation and the keyboard test checks the
// result before it relies on it.
QApplication& cardApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "wizardcontrols_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A page with two cards, of which only the first has a handler. The handler captures this, so the
// object must stay where it was built. The cards are children of the page and are deleted with it.
struct TwoCards {
    TwoCards() {
        wifi = new QVSelectionMethodCustomerView(&page);
        usb = new QVSelectionMethodCustomerView(&page);
        wifi->setGeometry(20, 20, 200, 120);
        usb->setGeometry(240, 20, 200, 120);
        // The page owns the choice: selecting one card clears the other.
        wifi->onSelected = [this] {
            ++wifiSelected;
            usb->bSelect = false;
        };
        page.show();
        page.activateWindow();
        // The outcome is stored because googletest's ASSERT macros cannot be used in a
        // constructor. The tests that need no focus can then run without an active window.
        active = qv::testing::waitUntil([this] { return page.isActiveWindow(); });
    }
    bool active = false;
    // The comma expression creates the application before the widget, which Qt requires. The
    // initialiser runs before the constructor's body, so a call there would come too late.
    std::unique_ptr<QWidget> owner = (cardApp(), std::make_unique<QWidget>());
    // Refers to the widget that owner holds, so it must be declared after owner: members are
    // initialised in the order of declaration.
    QWidget& page = *owner;
    QVSelectionMethodCustomerView* wifi = nullptr;
    QVSelectionMethodCustomerView* usb = nullptr;
    int wifiSelected = 0;
};

} // namespace

TEST(SelectionCard, AClickSelectsAndCallsThePageEveryTime) {
    TwoCards cards;
    EXPECT_EQ(cards.wifi->fillColor(false), QColor(Qt::white));
    // Set by hand without a click, so that the handler has something to clear.
    cards.usb->bSelect = true;
    QTest::mouseClick(cards.wifi, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_TRUE(cards.wifi->bSelect);
    EXPECT_FALSE(cards.usb->bSelect);
    EXPECT_EQ(cards.wifiSelected, 1);
    EXPECT_EQ(cards.wifi->fillColor(false), QColor(177, 212, 235));
    EXPECT_EQ(cards.wifi->fillColor(true), QColor(0, 96, 128));
    // A click on a card that is already selected calls the handler again and does not switch the
    // card off.
    QTest::mouseClick(cards.wifi, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(cards.wifiSelected, 2);
    EXPECT_TRUE(cards.wifi->bSelect);

    // Without a handler the card still takes the selected look.
    QTest::mouseClick(cards.usb, Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_TRUE(cards.usb->bSelect);
}

TEST(SelectionCard, SpaceSelectsAFocusedCardAndReturnDoesNot) {
    TwoCards cards;
    ASSERT_TRUE(cards.active) << "the page's window did not become active";
    // The cards were created in the order wifi, usb, which is also their tab order, so Tab below
    // goes from one to the other.
    cards.wifi->setFocus();
    EXPECT_TRUE(cards.wifi->bFocus);
    QTest::keyClick(cards.wifi, Qt::Key_Return);
    EXPECT_FALSE(cards.wifi->bSelect);
    EXPECT_EQ(cards.wifiSelected, 0);
    QTest::keyClick(cards.wifi, Qt::Key_Space);
    EXPECT_TRUE(cards.wifi->bSelect);
    EXPECT_EQ(cards.wifiSelected, 1);
    // Tab moves the focus (and its ring) to the next card.
    QTest::keyClick(cards.wifi, Qt::Key_Tab);
    EXPECT_FALSE(cards.wifi->bFocus);
    EXPECT_TRUE(cards.usb->bFocus);
}

TEST(SelectionCard, ThePointerLightsAnUnselectedCard) {
    TwoCards cards;
    EXPECT_FALSE(cards.usb->bHover);
    // The global point is the local one moved by the card's origin in the page: (240, 20) + (10,
    // 10) = (250, 30).
    QEnterEvent enter(QPointF(10, 10), QPointF(250, 30), QPointF(250, 30));
    QApplication::sendEvent(cards.usb, &enter);
    EXPECT_TRUE(cards.usb->bHover);
    EXPECT_EQ(cards.usb->fillColor(false), QColor(226, 239, 248));
    EXPECT_EQ(cards.usb->fillColor(true), QColor(220, 234, 247, 128));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cards.usb, &leave);
    EXPECT_FALSE(cards.usb->bHover);
    // Leaving brings back the plain opaque fill in place of the half transparent light.
    EXPECT_EQ(cards.usb->fillColor(true), QColor(30, 31, 34));
    EXPECT_EQ(QVSelectionMethodCustomerView::borderColor(false), QColor(192, 192, 192));
}
