// The pop-up cells: the bezel's places and colours in both appearances, and the scanner choice's
// placeholder until an item is chosen, read from the drawn button.

#include "qv/wizard/controls/PopUpCells.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>

using namespace qv::wizard;

namespace {

// Checks the pop-up drawing at two levels. The bezel's geometry is computed by a plain function
// and compared as numbers, while the colours are asked of a cell under a changed application
// palette. The last test installs a cell on a real combo box and counts pixels, since the
// placeholder is visible only in what is painted. The palette belongs to the application that the
// tests share, so a test that changes it has to put it back.
QApplication& popUpApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static int argc = 1;
    static char name[] = "wizardcontrols_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Pixels of the drawn button in the placeholder's colour (a pure green in the test, which nothing
// else of the button uses).
int placeholderPixels(QComboBox& combo) {
    const QImage image = combo.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Measures how far green stands above the stronger of the other two channels, so
            // softened letter edges count too. Pure (0, 200, 0) gives 200, a half blend with white
            // about 100, and any grey 0.
            if (c.green() - std::max(c.red(), c.blue()) > 40) ++n;
        }
    return n;
}

} // namespace

TEST(PopUpCells, TheBezelOfA200By26Cell) {
    const PopUpBezel bezel = popUpBezel(QRectF(0, 0, 200, 26), 0.5, 10, false, 200);
    // The body is inset by 3 at the sides and 0.5 above and below: 200 - 6 = 194 and 26 - 1 = 25.
    EXPECT_EQ(bezel.body, QRectF(3, 0.5, 194, 25));
    // The 10 by 10 box is centred in height, (26 - 10) / 2 = 8, and ends at 186.5, which is 10.5
    // before the body's right edge at 197.
    EXPECT_EQ(bezel.chevronBox, QRectF(176.5, 8, 10, 10));
    EXPECT_NEAR(bezel.chevron[0].x(), 186.5, 1e-9);
    // The arms start a third of the way down the box, 8 + 10 / 3 = 11.333, and the tip lies 5
    // lower at the middle of the box, x = 181.5.
    EXPECT_NEAR(bezel.chevron[0].y(), 11.333, 1e-3);
    EXPECT_NEAR(bezel.chevron[1].x(), 181.5, 1e-9);
    EXPECT_NEAR(bezel.chevron[1].y(), 16.333, 1e-3);
    EXPECT_NEAR(bezel.chevron[2].x(), 176.5, 1e-9);
    const PopUpBezel mirrored = popUpBezel(QRectF(0, 0, 200, 26), 0.5, 10, true, 200);
    // Mirroring reflects the box within the width of 200, so its left edge becomes 13.5.
    EXPECT_EQ(mirrored.chevronBox.x(), 200 - 176.5 - 10);

    QVPopUpButtonCell cell;
    // The title gives up 16 on the right for the chevron and keeps its left edge, top and height.
    EXPECT_EQ(cell.titleRect(QRectF(10, 0, 100, 20)), QRectF(10, 0, 84, 20));
    EXPECT_EQ(cell.bodyColor(false, true), QColor(Qt::white));
    EXPECT_EQ(cell.strokeWidth(), 0.5);
}

TEST(PopUpCells, TheDarkAppearance) {
    popUpApp();
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    // The cell takes no appearance argument, so a dark window with light text in the application
    // palette is what turns it dark.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    QVPopUpButtonCell cell;
    EXPECT_EQ(cell.strokeColor(), QColor(102, 102, 102));
    EXPECT_EQ(cell.strokeWidth(), 1);
    EXPECT_EQ(cell.bodyColor(false, true), QColor(48, 50, 52));
    EXPECT_EQ(cell.bodyColor(false, false), QColor(80, 80, 80));
    EXPECT_EQ(cell.titleColor(true, Qt::red), QColor(Qt::white));
    QApplication::setPalette(saved);
    // The same cell answers black once the palette is back, so it looks the appearance up on each
    // call and keeps no copy from its construction. The red passed in is not used in either case.
    EXPECT_EQ(cell.titleColor(true, Qt::red), QColor(Qt::black));
}

TEST(PopUpCells, TheScannerChoiceShowsItsPlaceholderUntilAChoice) {
    popUpApp();
    QComboBox combo;
    combo.resize(200, 26);
    combo.addItems({QStringLiteral("Falcon"), QStringLiteral("Condor")});
    // Adding items to an empty combo box selects the first one, so the choice has to be cleared
    // after addItems.
    combo.setCurrentIndex(-1);
    auto* cell = new QVDevicePopUpButtonCell;
    ASSERT_FALSE(cell->placeholder.isEmpty());
    EXPECT_EQ(cell->placeholderColor, QColor(192, 192, 192));
    // The default grey has equal channels and would count as 0 pixels, so the colour is replaced
    // before the cell is installed.
    cell->placeholderColor = QColor(0, 200, 0);
    cell->install(&combo);
    EXPECT_GT(placeholderPixels(combo), 5);
    combo.setCurrentIndex(0);
    EXPECT_EQ(placeholderPixels(combo), 0);
}
