// The smaller lists and the surfaces: the Wi-Fi status header, the hidden device header, the row
// under the pointer, Return and Enter of the scanner collection, the dashed frame, the profile icon,
// the cover and the window that drops keys while a cover is up.

#include "qv/wizard/controls/ListViews.h"
#include "qv/wizard/controls/Surfaces.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include "qv/testing/WaitUntil.h"

using namespace qv::wizard;

namespace {

// Drives the lists and surfaces with synthetic events and checks them through their public state,
// a redraw counter and the pixels they paint. Each test first calls the function below, because Qt
// widgets need an application object; it returns the running one or makes it once on the offscreen
// platform. The list tests send enter, leave and key events straight to the widget. The cover test
// instead sends input through the native window, so that Qt itself picks the widget that receives
// it.
QApplication& listsApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    // QApplication keeps a reference to argc and the argv pointers for its whole life, so they are
    // static rather than locals of this call.
    static int argc = 1;
    static char name[] = "wizardcontrols_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// The pixels of `view` drawn in `colour`.
int pixelsOf(QWidget& view, const QColor& colour) {
    // grab() paints the widget even if it was never shown. RGB32 has no alpha, so each pixel reads
    // back opaque and compares exactly with an opaque colour; blended edge pixels do not count.
    // The sums are in device pixels, so the expected numbers hold at a scale of 1.
    const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) ++n;
    return n;
}

} // namespace

TEST(WizardLists, TheWifiStatusHeaderAndTheHiddenDeviceHeader) {
    listsApp();
    // The button keeps 5 from the right edge and is centred in height: 502 - 5 - 60 = 437 and (26
    // - 21) / 2 = 2.5.
    EXPECT_EQ(QVWifiStatusHeaderView::buttonOrigin({502, 26}, {60, 21}), QPointF(437, 2.5));
    QVWifiStatusHeaderView header;
    EXPECT_EQ(header.size(), QSize(502, 26));
    EXPECT_EQ(header.btnUpdate->height(), 21);
    EXPECT_GE(header.btnUpdate->width(), 55);
    // The width depends on the font, so the test fixes the right edge instead: 502 - 5 = 497,
    // whatever the width is.
    EXPECT_EQ(header.btnUpdate->x() + header.btnUpdate->width(), 497);
    EXPECT_EQ(header.title->x(), 2);

    QVDeviceListView table;
    QStandardItemModel model(3, 1);
    table.setModel(&model);
    table.resize(300, 200);
    table.show();
    EXPECT_FALSE(table.horizontalHeader()->isVisible());
    EXPECT_EQ(table.visualRect(model.index(0, 0)).top(), 0);
}

TEST(WizardLists, ARowLightsUnderThePointerAndRedrawsOnceWhenLeft) {
    listsApp();
    QVHoverOutlineRowView row;
    row.resize(300, 26);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);

    row.canBeSelected = false;
    QApplication::sendEvent(&row, &enter);
    EXPECT_FALSE(row.mouseOver);
    QApplication::sendEvent(&row, &leave);
    // The enter event was ignored while the row could not be selected, so this leave has no lit
    // state to clear.
    EXPECT_EQ(row.redrawRequests(), 0); // leaving an unlit row redraws nothing

    row.canBeSelected = true;
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.mouseOver);
    EXPECT_EQ(row.fills(false), QList<QColor>{QVHoverOutlineRowView::bgColorMouseOver()});
    EXPECT_EQ(row.fills(true), QList<QColor>{QColor(220, 234, 247, 128)});
    // Counted after the row is lit, so that the two leaves together may add one redraw: the first
    // clears the light, the second finds nothing to clear.
    const int before = row.redrawRequests();
    QApplication::sendEvent(&row, &leave);
    QApplication::sendEvent(&row, &leave);
    EXPECT_FALSE(row.mouseOver);
    EXPECT_EQ(row.redrawRequests(), before + 1);

    // The pointer has already left, so the single fill is the selection's own. Clearing
    // drawsSelection then empties the list although the row stays selected.
    row.setSelected(true);
    EXPECT_EQ(row.fills(false), QList<QColor>{QColor(177, 212, 235)});
    row.drawsSelection = false;
    EXPECT_TRUE(row.fills(false).isEmpty());
}

TEST(WizardLists, ReturnAndEnterReachThePageOnceAndArrowsStillMove) {
    listsApp();
    QStandardItemModel model(3, 1);
    QuvindraListView list;
    list.setModel(&model);
    list.setCurrentIndex(model.index(0, 0));
    list.show();
    QTest::keyClick(&list, Qt::Key_Return); // no action: dropped
    int calls = 0;
    list.keyDownAction = [&calls](QKeyEvent*) { ++calls; };
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(calls, 1);
    // The keypad's Enter is a different key code from Return and carries the keypad modifier, so
    // it needs its own check.
    QTest::keyClick(&list, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(calls, 2);
    // A key the action does not take must still reach the list's own handling: the count stays at
    // 2 and the current row goes from 0 to 1.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(list.currentIndex().row(), 1);
}

TEST(WizardSurfaces, TheDashedFrameTheProfileIconAndThePlainSurfaces) {
    listsApp();
    DashedRectangleView dashed;
    dashed.resize(100, 60);
    const QColor dash = DashedRectangleView::strokeColor();
    const QImage image = dashed.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Starts as a null rectangle, which adds nothing to a union, so it grows into the bounding box
    // of the pixels in the exact dash colour.
    QRect drawn;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == dash) drawn |= QRect(x, y, 1, 1);
    ASSERT_FALSE(drawn.isEmpty());
    // The rectangle (20, 20, 60, 20) stroked 2 wide.
    EXPECT_NEAR(drawn.left(), 19, 1);
    // A 2 wide stroke centred on x = 80 covers pixels 79 and 80, and QRect::right() is the last
    // pixel inside, hence 80. The bottom edge at y = 40 gives 40 in the same way. The tolerance of
    // 1 allows for edge pixels that are blended.
    EXPECT_NEAR(drawn.right(), 80, 1);
    EXPECT_NEAR(drawn.top(), 19, 1);
    EXPECT_NEAR(drawn.bottom(), 40, 1);
    DashedRectangleView small;
    // With 20 taken off each side, as in the frame above, 30 - 40 is negative, so no rectangle is
    // left to stroke.
    small.resize(30, 30);
    EXPECT_EQ(pixelsOf(small, dash), 0);

    QVProfileIconImageView icon;
    icon.resize(40, 40);
    EXPECT_EQ(icon.discRect(), QRectF(1, 1, 38, 38));
    icon.backColor = QColor(241, 73, 26);
    icon.selDevType = 52;
    EXPECT_TRUE(icon.drawsDisc());
    // A full disc of radius 19 has about 1134 pixels; the limit of 500 leaves room for the picture
    // on top and for blended edges.
    EXPECT_GT(pixelsOf(icon, QColor(241, 73, 26)), 500);
    icon.selDevType = 51; // the Harrier: the image alone
    EXPECT_FALSE(icon.drawsDisc());
    EXPECT_EQ(pixelsOf(icon, QColor(241, 73, 26)), 0);

    QVSplitLine line;
    line.resize(100, 1);
    EXPECT_EQ(pixelsOf(line, QColor(210, 210, 210)), 100);
    QVBuleBorderView framed;
    framed.resize(50, 30);
    // A one pixel frame of 50 by 30 has 2 * 50 + 2 * 28 = 156 pixels, so more than 100 means that
    // most of the outline is there.
    EXPECT_GT(pixelsOf(framed, QColor(45, 130, 220)), 100);
    EXPECT_EQ(QVCustomView::fillColor(true), QColor(30, 32, 34));
}

TEST(WizardSurfaces, ACoverSwallowsClicksAndItsWindowDropsKeys) {
    listsApp();
    QVMaskWindow window;
    auto* content = new QWidget;
    window.setCentralWidget(content);
    auto* button = new QPushButton(QStringLiteral("Next"), content);
    button->setGeometry(10, 10, 100, 30);
    auto* field = new QLineEdit(content);
    field->setGeometry(10, 50, 100, 24);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    // Activation arrives through the event loop, and key events sent to the window need an active
    // window with a focus widget. Without it the empty field below would prove nothing.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return window.isActiveWindow(); }))
        << "the window did not become active";
    field->setFocus();

    // The cover is a child of the content and fills it, so once raised it lies above both the
    // button and the field.
    auto* cover = new QVCoverView(content->rect(), content);
    cover->show();
    cover->raise();
    // Sent to the window handle and not to the button, because a click sent to the button itself
    // would bypass the cover. The point (50, 15) is the middle of the 100 by 30 button.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->mapTo(&window, QPoint(50, 15)));
    EXPECT_EQ(clicks, 0);
    // The field still has the focus, so these letters would appear in it if the window let them
    // through.
    QTest::keyClick(window.windowHandle(), 'a');
    QTest::keyClick(window.windowHandle(), 'b');
    EXPECT_EQ(field->text(), QString());
    EXPECT_TRUE(window.ignoresKeyDown());

    // Deleting the cover is all that ends the blocking; the same click and keys are then repeated.
    delete cover;
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->mapTo(&window, QPoint(50, 15)));
    EXPECT_EQ(clicks, 1);
    // The click may have moved the focus to the button, so it is put back before typing. The
    // result "ab", not "abab", also shows that the earlier keys were dropped and not held back.
    field->setFocus();
    QTest::keyClick(window.windowHandle(), 'a');
    QTest::keyClick(window.windowHandle(), 'b');
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
}
