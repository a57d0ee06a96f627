// The sidebar's cell geometry as tables of pure functions, the tag name field's keys and cap, and
// the add-tag view's colours.
#include "SidebarTestSupport.h"

#include "dazu/sidebar/SidebarControls.h"

#include "QVDispatch/NotificationCenter.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace qv::dazu;
using namespace sidebartest;

namespace {

namespace G = SidebarGeometry;

// The table expects a left-to-right cell 20 wide to grow to 50 while one 80 wide keeps its size,
// and an Arabic cell to keep its frame. The image view is the opposite case: it follows the frame
// left to right and is adjusted in Arabic.
TEST(SidebarControls, CellAndImageFrames) {
    struct Case {
        QRect frame;
        bool arabic;
        QRect cell, image;
    };
    // The rows with x at -15 and -14 sit on either side of a limit: at -15 the Arabic image gets
    // width 0, at -14 the same 20-wide frame gets 28. A 40-wide Arabic image is already past 28
    // and stays.
    for (const Case& c : {Case{{3, 4, 20, 22}, false, {3, 4, 50, 22}, {3, 4, 20, 22}},
                          Case{{3, 4, 20, 22}, true, {3, 4, 20, 22}, {3, 4, 28, 22}},
                          Case{{0, 0, 80, 22}, false, {0, 0, 80, 22}, {0, 0, 80, 22}},
                          Case{{-15, 0, 20, 22}, true, {-15, 0, 20, 22}, {-15, 0, 0, 22}},
                          Case{{-14, 0, 20, 22}, true, {-14, 0, 20, 22}, {-14, 0, 28, 22}},
                          Case{{5, 0, 40, 22}, true, {5, 0, 40, 22}, {5, 0, 40, 22}}}) {
        EXPECT_EQ(G::cellFrame(c.frame, c.arabic), c.cell) << c.arabic;
        EXPECT_EQ(G::imageViewFrame(c.frame, c.arabic), c.image) << c.arabic;
    }
}

TEST(SidebarControls, DragImageOfARow) {
    struct Case {
        int w;
        bool icon, arabic;
        QSize container;
        QRect iconRect, text;
    };
    // For a width of 100 the text box is 130 wide, and an icon adds 30 to the container. Left to
    // right the text starts at 40, after the icon's 10 + 24 and a gap of 6. In Arabic the icon
    // sits 10 from the right edge, 160 - 10 - 24 = 126, and the text shifts to -10.
    for (const Case& c : {Case{100, false, false, {130, 27}, {}, {10, 4, 130, 27}},
                          Case{100, true, false, {160, 27}, {10, 2, 24, 24}, {40, 4, 130, 27}},
                          Case{100, true, true, {160, 27}, {126, 2, 24, 24}, {-10, 4, 130, 27}},
                          Case{100, false, true, {130, 27}, {}, {-10, 4, 130, 27}}}) {
        const auto layout = G::dragImageLayout(c.w, c.icon, c.arabic);
        EXPECT_EQ(layout.container, c.container) << c.icon << c.arabic;
        EXPECT_EQ(layout.icon, c.iconRect) << c.icon << c.arabic;
        EXPECT_EQ(layout.text, c.text) << c.icon << c.arabic;
    }
}

TEST(SidebarControls, TagNameFieldKeysAndCap) {
    app();
    QVHAddTagViewCtl view;
    EXPECT_EQ(view.colorArray, (QStringList{"blue", "red", "green", "yellow", "purple", "orange", "gray"}));
    ASSERT_TRUE(view.txfLableName && view.popupBtnColorSelected);
    EXPECT_EQ(view.popupBtnColorSelected->count(), 7);
    // The text is set from code and not typed, so this shows that the cap of 32 also cuts assigned
    // text.
    view.txfLableName->setText(QString(40, QLatin1Char('x')));
    EXPECT_EQ(view.txfLableName->text().size(), 32);

    int closes = 0;
    // The lambda holds a reference to the local counter, so the observer has to be removed before
    // the test returns.
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "CloseAddLabePopoverNotification", view.txfLableName.data(),
        [&](const qv::Notification&) { ++closes; });
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        int posts;
    };
    // Return counts with no modifier at all, Enter with exactly the keypad modifier, which is how
    // Qt marks the numeric pad's key. An auto-repeated release posts nothing, so holding the key
    // down does not close the popover again.
    for (const Case& c :
         {Case{Qt::Key_Return, Qt::NoModifier, false, 1}, Case{Qt::Key_Return, Qt::NoModifier, true, 0},
          Case{Qt::Key_Return, Qt::ShiftModifier, false, 0},
          Case{Qt::Key_Enter, Qt::KeypadModifier, false, 1}, Case{Qt::Key_Enter, Qt::NoModifier, false, 0},
          Case{Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier, false, 0},
          Case{Qt::Key_A, Qt::NoModifier, false, 0}}) {
        closes = 0;
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, QString(), c.repeat);
        QCoreApplication::sendEvent(view.txfLableName.data(), &release);
        EXPECT_EQ(closes, c.posts) << c.key << " " << int(c.modifiers);
    }
    qv::NotificationCenter::defaultCenter().removeObserver(token);
}

} // namespace

namespace {

TEST(SidebarControls, TagTokenIsACapsule) {
    sidebartest::app();
    // The capsule's ends are half circles: the corners lie outside, the middle and the ends' centres
    // inside.
    const QRegion c = QVHFolderListCellViewTokenField::capsule({40, 16});
    // At 40 by 16 the radius is 8 and the left centre is (8, 8): the point (2, 8) is 6 away and
    // inside, the corner (0, 0) about 11 away and outside.
    EXPECT_TRUE(c.contains(QPoint(20, 8)));
    EXPECT_TRUE(c.contains(QPoint(2, 8)));
    EXPECT_TRUE(c.contains(QPoint(37, 8)));
    for (const QPoint corner : {QPoint(0, 0), QPoint(39, 0), QPoint(0, 15), QPoint(39, 15)})
        EXPECT_FALSE(c.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(QVHFolderListCellViewTokenField::capsule({}).isEmpty());

    // The cell cuts its colour field to the capsule of the field's size, whenever it is laid out.
    QVHFolderListCellViewTokenField cell;
    cell.resize(160, 24);
    cell.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(cell.labelColorTextField && cell.labelNameTextField);
    const QSize field = cell.labelColorTextField->size();
    EXPECT_EQ(cell.labelColorTextField->mask(), QVHFolderListCellViewTokenField::capsule(field));
    cell.labelColorTextField->setFixedHeight(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell.labelColorTextField->mask(),
              QVHFolderListCellViewTokenField::capsule(cell.labelColorTextField->size()));
    // Without a real change of size the comparison above would also hold for a mask that was never
    // renewed.
    EXPECT_NE(cell.labelColorTextField->size(), field);
}

} // namespace
