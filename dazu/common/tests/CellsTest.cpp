// Text cells, the label, line and title view, the profile icon views and the dashed outline,
// offscreen: where the text goes and how it is cut, what the icon view paints, and the
// control-click that opens the enclosing item's menu.
#include "dazu/common/Common/QVScanerListView.h"
#include "dazu/common/Routes/RedBorderedAlertController.h"
#include "dazu/common/UI/QVCollectionItemBaseView.h"
#include "dazu/common/UI/QVCustomUI.h"
#include "dazu/common/UI/QVPIconListItemBackView.h"
#include "dazu/common/UI/QVPopUpButtonCell.h"
#include "dazu/common/UI/QVProfileIconImageView.h"
#include "dazu/common/UI/QVTitleView.h"
#include "dazu/common/UI/QVVCenterTextfieldCell.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include "dazu/state/MainWindowServices.h"
#include "qv/appkit/AppKit.h"
#include "qv/profiles/UserColors.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace qv::dazu;

namespace {

QApplication& app() {
    return widget_test::app("qvdazucommon_cells_tests");
}

void setAppearance(bool dark) {
    widget_test::setAppearance(dark);
}

// A fixed pixel size lets the test measure the same text height as the cell, whatever the screen's
// resolution.
QFont testFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    return font;
}

qreal lineHeight() {
    return QFontMetricsF(testFont()).size(0, QStringLiteral("Hg")).height();
}

class Cells : public ::testing::Test {
protected:
    // The constructor runs before the test body, so the application exists before a widget is
    // made.
    Cells() { app(); }
    void TearDown() override {
        setAppearance(false);
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

TEST_F(Cells, TheLabelCentresItsTextAndCutsTheLastLineThatFits) {
    QVLabel label(QStringLiteral("One line"));
    label.setFont(testFont());
    label.resize(200, 40);
    const qreal lh = lineHeight();
    // The text keeps 2 free on the left and right, 200 - 4 = 196, and its one line is centred in
    // the height of 40.
    QRectF r = label.cell().textRect(&label, label.cellText());
    EXPECT_EQ(r, QRectF(2, (40 - lh) / 2, 196, lh));

    // Three lines of text with room for two: two lines, centred, the second ending in an ellipsis.
    label.setText(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu"));
    // This is the width of the whole text on one line. Divided by 2.5 it leaves a text area that
    // needs three lines, the extra 4 being the two side margins. The height 2 * lh + 5 has room
    // for two of them.
    const qreal three = QFontMetricsF(testFont()).horizontalAdvance(label.text());
    label.resize(int(three / 2.5) + 4, int(2 * lh + 5));
    r = label.cell().textRect(&label, label.cellText());
    EXPECT_EQ(r.height(), 2 * lh);
    EXPECT_NEAR(r.y(), (label.height() - 2 * lh) / 2, 1e-9);
    const auto lines = layoutTruncatedText(r, label.text(), testFont(), Qt::AlignLeft);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].text.endsWith(QChar(0x2026))) << lines[1].text.toStdString();
    EXPECT_FALSE(lines[0].text.endsWith(QChar(0x2026)));

    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    label.resize(200, 40);
    // The mirrored x is 200 - 2 - 196 = 2, the same as left to right, because both margins are
    // equal.
    EXPECT_EQ(label.cell().textRect(&label, label.cellText()).x(), 200 - 2 - 196);

    // Huge texts and labels smaller than their margins draw.
    label.setText(QString(10000, QLatin1Char('w')));
    label.grab();
    // At 2 x 2 the side margins alone are wider than the label. Drawing must work, and the text
    // rectangle must not be taller than the label.
    label.resize(2, 2);
    label.grab();
    EXPECT_TRUE(label.cell().textRect(&label, label.cellText()).height() <= 2);
}

TEST_F(Cells, TheTwoLineCellShowsAtMostTwoParagraphs) {
    QVLabel label;
    label.setFont(testFont());
    label.setCell(std::make_unique<QVVCenterTextfieldTwoLinesCell>());
    // The cast is valid because setCell has just put a cell of this type into the label, which now
    // owns it.
    const auto& cell = static_cast<const QVVCenterTextfieldTwoLinesCell&>(label.cell());
    // Here a line is the pixel size plus 4, so 17, and not the font height that lineHeight
    // measures.
    const qreal lh = 13 + 4;
    label.resize(200, 100);
    label.setText(QStringLiteral("Scan\nDuplex\nColour"));
    auto layout = cell.twoLineLayout(&label, label.cellText());
    // Three short paragraphs become two, with three dots after the second. The rectangle still has
    // the height of three lines, 51, so it starts at (100 - 51) / 2 = 24.5.
    EXPECT_EQ(layout.text, QStringLiteral("Scan\nDuplex..."));
    EXPECT_EQ(layout.rect, QRectF(2, (100 - 3 * lh) / 2, 196, 3 * lh));

    const QString long3 = QStringLiteral("word ").repeated(40).trimmed(); // three lines and more
    label.setText(long3);
    // The text has no line breaks, so the string stays whole and the rectangle does the cutting:
    // the height 2 * 17 + 1 = 35 has room for 34.
    label.resize(int(QFontMetricsF(testFont()).horizontalAdvance(long3) / 2.5) + 4, int(2 * lh + 1));
    layout = cell.twoLineLayout(&label, label.cellText());
    EXPECT_EQ(layout.text, long3);
    EXPECT_EQ(layout.rect.height(), 2 * lh); // as many lines as fit

    label.setText(QStringLiteral("Two lines worth of a first paragraph here\nsecond\nthird"));
    // At this width the first paragraph wraps, and then the string is not shortened, even though
    // it has three paragraphs.
    label.resize(150, 100);
    layout = cell.twoLineLayout(&label, label.cellText());
    EXPECT_EQ(layout.text, label.text()); // the first paragraph is longer than one line
    label.grab();
}

TEST_F(Cells, OutlineCellLineAndTitleView) {
    QVLabel row(QStringLiteral("Row"));
    row.setFont(testFont());
    row.resize(200, 30);
    row.setCell(std::make_unique<QVVCenterTextfieldCellForOutLine>());
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(row.cell().textRect(&row, row.cellText()).x(), 10); // no right-to-left variant
    const QImage image = row.grab().toImage();
    // The row draws a line of this grey along its right edge, column 199 of 200.
    EXPECT_EQ(image.pixelColor(199, 1), QColor(225, 225, 225));

    QVTitleView title;
    title.resize(300, 30);
    // Without a title the rule runs at half the height from the left margin of 20 to the right
    // edge.
    EXPECT_EQ(title.ruleLine(), QLineF(20, 15, 300, 15));
    title.setTitle(QStringLiteral("Scan settings"));
    // With a title the rule starts after the text. The 1 taken off allows for rounding of the
    // measured width.
    EXPECT_GT(title.ruleLine().x1(),
              20 + QFontMetricsF(title.titleFont()).horizontalAdvance(title.title()) - 1);
    EXPECT_TRUE(title.titleFont().bold());
    title.grab();

    QVNormalLine line;
    // The line lies in the middle of the widget: of 9 rows, row 4.
    line.resize(100, 9);
    line.targetColor = QColor(255, 0, 0);
    line.update();
    EXPECT_EQ(line.grab().toImage().pixelColor(50, 4), QColor(255, 0, 0));
}

TEST_F(Cells, TheIconViewPaintsItsDiscAndRing) {
    QVProfileIconImageView icon;
    icon.resize(40, 40);
    // The disc is inset by 1 on each side and the ring's line by 1.5, so the ring runs just inside
    // the disc's edge.
    EXPECT_EQ(icon.discRect(), QRectF(1, 1, 38, 38));
    EXPECT_EQ(icon.ringRect(), QRectF(1.5, 1.5, 37, 37));
    icon.setAttribute(Qt::WA_TranslucentBackground);
    // Each call renders into a new clear image, so a check sees the fields as they are now.
    // DrawChildren leaves the window background out, and alpha 0 therefore means that the view
    // painted nothing there.
    const auto at = [&icon](int x, int y) {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        icon.render(&image, {}, {}, QWidget::DrawChildren);
        return image.pixelColor(x, y);
    };
    EXPECT_EQ(at(20, 20).alpha(), 0); // no colour: no fill
    icon.backColor = QColor(0, 153, 204);
    EXPECT_EQ(at(20, 20), QColor(0, 153, 204));
    EXPECT_EQ(at(20, 3), QColor(0, 153, 204));
    // The ring covers the disc at its top edge and leaves the centre in the back colour.
    icon.circleColor = QColor(255, 0, 0);
    EXPECT_EQ(at(20, 2), QColor(255, 0, 0));
    EXPECT_EQ(at(20, 20), QColor(0, 153, 204));
    // For these two values the disc is not painted, although backColor is still set.
    for (int type : {51, 52}) {
        icon.selDevType = type;
        EXPECT_EQ(at(20, 20).alpha(), 0);
    }
    icon.setImage(QImage()); // a missing image draws nothing more
    icon.resize(1, 1);
    icon.grab();
}

TEST_F(Cells, AControlClickOnTheIconOrNameOpensTheItemsMenu) {
    QVCollectionView collection;
    auto* item = new QVCollectionItemBaseView;
    // One section with one item puts the item inside a collection view, as in use; the icon and
    // the name are then its children.
    collection.setItemViews({{item}});
    item->resize(100, 100);
    auto* icon = new QVProfileIconImageView(item);
    icon->setGeometry(10, 10, 40, 40);
    auto* name = new QVProfileTextField(item);
    name->setGeometry(10, 60, 80, 20);
    int menus = 0;
    // The callback counts and returns no menu, so no popup opens that would hold up the test.
    item->rightMouseDownCallBack = [&](const QVIndexPathSet&, const QVIndexPathSet&) -> QMenu* {
        ++menus;
        return nullptr;
    };
    // A click is a press and a release, and together they ask for one menu. The icon and the name
    // both pass the request on to the item around them.
    QTest::mouseClick(icon, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(menus, 1);
    QTest::mouseClick(name, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(menus, 2);
    EXPECT_FALSE(item->bMouseDown()); // the control-click did not press the item
    // A press without Control asks for no menu, so the count stays at 2.
    QTest::mousePress(icon, Qt::LeftButton);
    EXPECT_EQ(menus, 2);
    QTest::mouseRelease(icon, Qt::LeftButton);
}

TEST_F(Cells, TheDashedOutlineFollowsTheAppearance) {
    DashedRectangleView view;
    view.resize(60, 30);
    EXPECT_EQ(DashedRectangleView::strokeColor(), QColor(210, 210, 210));
    // The pixel lies in the first dash at the top edge. The same view shows the other colour after
    // the switch, so the colour is read at drawing time and not kept.
    EXPECT_EQ(view.grab().toImage().pixelColor(2, 0), QColor(210, 210, 210));
    setAppearance(true);
    EXPECT_EQ(DashedRectangleView::strokeColor(), QColor(72, 73, 75));
    EXPECT_EQ(view.grab().toImage().pixelColor(2, 0), QColor(72, 73, 75));
}

TEST_F(Cells, PopUpBezelGeometryLightAndArabic) {
    // The body is inset by 3 at the sides and by the stroke of 0.5 above and below: 114 x 23. The
    // chevron box is centred in height, (24 - 10) / 2 = 7, and ends at 107.5, so 12.5 from the
    // right edge.
    PopUpBezel b = popUpBezel(QRectF(0, 0, 120, 24), 0.5, 10, false, 120);
    EXPECT_EQ(b.body, QRectF(3, 0.5, 114, 23));
    EXPECT_EQ(b.chevronBox, QRectF(97.5, 7, 10, 10));
    // The three points run from right to left. The outer ones sit a third down the box, 7 + 3.333,
    // and the middle one 5 lower, which draws a V with sides at 45 degrees.
    EXPECT_EQ(b.chevron[0].x(), 107.5);
    EXPECT_NEAR(b.chevron[0].y(), 10.333, 1e-3);
    EXPECT_EQ(b.chevron[1].x(), 102.5);
    EXPECT_NEAR(b.chevron[1].y(), 15.333, 1e-3);
    EXPECT_EQ(b.chevron[2].x(), 97.5);
    // Mirrored, the box starts at 120 - 97.5 - 10 = 12.5. The order of the points does not change:
    // the last one is still the left end.
    b = popUpBezel(QRectF(0, 0, 120, 24), 0.5, 10, true, 120);
    EXPECT_EQ(b.chevronBox.x(), 12.5);
    EXPECT_EQ(b.chevron[2].x(), 12.5);

    QVPopUpButtonCell cell;
    const QRectF base(4, 2, 90, 20);
    // The title leaves 16 for the chevron, 90 - 16 = 74. In Arabic the free part is on the left,
    // so the title starts at 4 + 16 = 20.
    EXPECT_EQ(cell.titleRect(base), QRectF(4, 2, 74, 20));
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(cell.titleRect(base), QRectF(20, 2, 74, 20));
    popUpBezel(QRectF(0, 0, 2, 2), 0.5, 10, true, 2); // smaller than its margins
}

TEST_F(Cells, PopUpColoursInLightAndDark) {
    QVPopUpButtonCell cell;
    // The two cells agree in light and part in dark: the scan view keeps its white body and its
    // own border colour there, and so draws the title black instead of in the given colour.
    QVPopUpButtonCellForScanView scan;
    const QColor own(10, 20, 30);
    EXPECT_EQ(cell.bodyColor(false, true), QColor(Qt::white));
    EXPECT_EQ(cell.titleColor(false, own), own);
    EXPECT_EQ(cell.titleColor(true, own), QColor(Qt::black));
    EXPECT_EQ(cell.strokeWidth(), 0.5);
    EXPECT_EQ(scan.titleColor(true, own), QColor(Qt::black));
    EXPECT_EQ(scan.titleColor(false, own), own);
    setAppearance(true);
    EXPECT_EQ(cell.titleColor(true, own), QColor(Qt::white)); // white text on the highlighted body
    // On a highlighted body the second argument makes no difference; without the highlight it
    // chooses between 48, 50, 52 and 80.
    EXPECT_EQ(cell.bodyColor(true, true), cell.bodyColor(true, false));
    EXPECT_EQ(cell.bodyColor(false, true), QColor(48, 50, 52));
    EXPECT_EQ(cell.bodyColor(false, false), QColor(80, 80, 80));
    EXPECT_EQ(cell.strokeColor(), QColor(0x66, 0x66, 0x66));
    EXPECT_EQ(cell.strokeWidth(), 1); // 1 in dark, whatever borderWidth says
    EXPECT_EQ(scan.titleColor(false, own), QColor(Qt::black));
    EXPECT_EQ(scan.bodyColor(false, true), QColor(Qt::white));
    EXPECT_EQ(scan.strokeColor(), scan.borderColor);
}

TEST_F(Cells, FeedListShowsTheSelectedItemsIdentifier) {
    QComboBox combo;
    auto* cell = new QVFeedListButtonCell;
    cell->install(&combo);
    // This item carries an identifier as its data and the next one has none, so the cell shows FB
    // for the first and falls back to the item's text for the second.
    combo.addItem(QStringLiteral("Flatbed scanning"), QStringLiteral("FB"));
    combo.addItem(QStringLiteral("Feeder"));
    combo.resize(160, 24);
    EXPECT_EQ(cell->titleText(&combo, combo.currentText()), QStringLiteral("FB"));
    combo.setCurrentIndex(1);
    EXPECT_EQ(cell->titleText(&combo, combo.currentText()), QStringLiteral("Feeder"));
    const QImage image = combo.grab().toImage();
    EXPECT_EQ(image.pixelColor(90, 3), QColor(Qt::white)); // the flat body
    // With no current item there is neither data nor text, and drawing must still work.
    combo.setCurrentIndex(-1);
    combo.grab();
}

TEST_F(Cells, TheScannerListShowsItsFirstSelectedRowBold) {
    QStandardItemModel model(5, 1);
    for (int r = 0; r < 5; ++r)
        model.setData(model.index(r, 0), QStringLiteral("Scanner %1").arg(r));
    // Row 0 has check data but is never selected, so the grab below also draws a checked row that
    // is not bold.
    model.setData(model.index(0, 0), true, QVScannerListCellView::CheckRole);
    QVScanerListView table;
    table.setModel(&model);
    table.resize(300, 200);
    // Both rows are selected in the model, but selectedRow gives the lowest, 2, whatever the order
    // of the list. bSelect follows selectedRow and not the model, so row 4 keeps a normal font.
    table.selectRowIndexes({4, 2}, false);
    EXPECT_EQ(table.selectedRow(), 2);
    EXPECT_TRUE(table.bSelect(2));
    EXPECT_FALSE(table.bSelect(4));
    EXPECT_TRUE(table.selectionModel()->isRowSelected(4, {}));
    EXPECT_TRUE(QVScannerListCellView::nameFont(table.font(), table.bSelect(2)).bold());
    EXPECT_FALSE(QVScannerListCellView::nameFont(table.font(), table.bSelect(4)).bold());
    EXPECT_EQ(QVScannerListCellView::nameColor(true), QColor(1, 1, 1));
    EXPECT_EQ(QVScannerListCellView::nameColor(false), QColor(Qt::black));
    // An empty set clears the selection, after which selectedRow is -1 and no row counts as
    // selected.
    table.selectRowIndexes({}, false);
    EXPECT_EQ(table.selectedRow(), -1);
    for (int r = 0; r < 5; ++r)
        EXPECT_FALSE(table.bSelect(r));
    EXPECT_EQ(table.rowHeight(1), 26);
    // The arguments are column and then row, the reverse of model.index. The frame is the visible
    // cell widened by 2 on each side.
    EXPECT_EQ(table.frameOfCell(0, 1), table.visualRect(model.index(1, 0)).adjusted(-2, -2, 2, 2));
    table.grab();

    setAppearance(true); // every colour at the next drawing
    EXPECT_EQ(QVScannerListCellView::nameColor(true), QColor(225, 225, 225));
    EXPECT_EQ(QVScanerListView::backgroundColor(), QColor(30, 32, 34));
    EXPECT_EQ(QVScannerHeaderView::bandColor(), QColor(45, 45, 45));
    // Header and five rows of 26 end at 6 * 26 = 156, so y = 190 is below the last row and shows
    // the list's background.
    EXPECT_EQ(table.grab().toImage().pixelColor(150, 190), QColor(30, 32, 34));
}

TEST_F(Cells, RowSelectionLooks) {
    using Row = QVScannerListRowView;
    // Nothing is drawn for a style other than regular, nor when the first flag is off, whatever
    // the other arguments say.
    EXPECT_FALSE(Row::selectionLook(Row::HighlightStyle::none, true, true, false).draws);
    EXPECT_FALSE(Row::selectionLook(Row::HighlightStyle::sourceList, true, true, false).draws);
    EXPECT_FALSE(Row::selectionLook(Row::HighlightStyle::regular, false, true, false).draws);
    auto look = Row::selectionLook(Row::HighlightStyle::regular, true, true, true);
    EXPECT_EQ(look.fill, QColor(0, 88, 208));
    EXPECT_FALSE(look.stroke);
    // With the second flag off the fill turns from blue to grey and a stroke is added. The last
    // argument picks the dark colours; without it the fill is the light blue at the end.
    look = Row::selectionLook(Row::HighlightStyle::regular, true, false, true);
    EXPECT_EQ(look.fill, QColor(70, 70, 70));
    EXPECT_EQ(*look.stroke, QColor(57, 58, 61));
    EXPECT_EQ(Row::selectionLook(Row::HighlightStyle::regular, true, true, false).fill,
              QColor(200, 245, 255));
}

TEST_F(Cells, TheHeaderTitleAndCorner) {
    QVScanerListView table;
    table.resize(300, 100);
    auto* header = static_cast<QVScannerHeaderView*>(table.horizontalHeader());
    EXPECT_EQ(header->height(), 26);
    QLabel* title = header->titleLabel();
    EXPECT_EQ(title->x(), 16);
    // The title is centred in the 26 high header and rounded up: a label 17 high would give 4.5
    // and so y = 5.
    EXPECT_EQ(title->y(), int(std::ceil((26 - title->sizeHint().height()) / 2.0)));
    EXPECT_TRUE(title->font().bold());
    EXPECT_EQ(title->text(), QStringLiteral("Scanners"));

    QVCornerView corner;
    corner.resize(16, 26);
    const QImage image = corner.grab().toImage();
    // The left column is a separating line; the rest of the corner has its own fill.
    EXPECT_EQ(image.pixelColor(0, 10), QColor(197, 197, 197));
    EXPECT_EQ(image.pixelColor(8, 10), QColor(208, 227, 247));
}

TEST_F(Cells, IconTilesTakeTheUserColour) {
    QImage glyph(20, 20, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::black);
    auto& lookup = QVColorImageButton::imageNamed();
    // The icon lookup and the colour source are shared by the whole program. Both are references,
    // so assigning to them replaces the real ones, and the saved copies are put back at the end of
    // the test.
    const auto saved = lookup;
    lookup = [glyph](const QString& name) { return name == QLatin1String("user01") ? glyph : QImage(); };
    auto& colour = QVPIconListItemBackView::commonColor();
    const auto savedColour = colour;

    QVPIconListItemBackView first, second;
    for (QVPIconListItemBackView* tile : {&first, &second}) {
        tile->resize(69, 69);
        tile->iconName = QStringLiteral("user01");
    }
    // Neither of these values names a colour, so the tile shows no icon, disc or ring.
    for (qint64 raw : {0, 10}) {
        colour = [raw] { return raw; };
        first.setBSelect(true);
        EXPECT_TRUE(first.imageView()->image().isNull());
        EXPECT_FALSE(first.imageView()->backColor);
        EXPECT_FALSE(first.imageView()->circleColor);
        EXPECT_EQ(first.fillColor(), QColor(177, 212, 235)); // the background still follows
    }

    colour = [] { return qint64(4); };
    const QColor green = qv::profiles::colorTamarack(qv::profiles::UserColor::green, false);
    second.setBSelect(true);
    // first is already selected from the loop above. Setting the same state again must still take
    // up the new colour, or its icon would stay empty.
    first.setBSelect(true);
    second.setBSelect(false);
    // Selected and unselected are inverse: a green glyph on white with a green ring, against a
    // white glyph on green without one.
    EXPECT_EQ(first.imageView()->image().pixelColor(10, 10), green);
    EXPECT_EQ(*first.imageView()->backColor, QColor(Qt::white));
    EXPECT_EQ(*first.imageView()->circleColor, green);
    EXPECT_EQ(first.imageView()->circleLineWidth, 2);
    // The selected icon is 47 wide and the other 45, each centred in 69: (69 - 47) / 2 = 11 and
    // (69 - 45) / 2 = 12.
    EXPECT_EQ(first.imageView()->geometry(), QRect(11, 11, 47, 47));
    EXPECT_EQ(first.fillColor(), QColor(177, 212, 235));
    EXPECT_EQ(second.imageView()->image().pixelColor(10, 10), QColor(Qt::white));
    EXPECT_EQ(*second.imageView()->backColor, green);
    EXPECT_FALSE(second.imageView()->circleColor);
    EXPECT_EQ(second.imageView()->geometry(), QRect(12, 12, 45, 45));
    EXPECT_EQ(second.fillColor(), QColor(Qt::white));
    // The fills change without another setBSelect call, as they are worked out from the appearance
    // when asked for.
    setAppearance(true);
    EXPECT_EQ(first.fillColor(), QColor(0, 96, 128));
    EXPECT_EQ(second.fillColor(), QColor(30, 31, 34));
    setAppearance(false);

    // Hover, but not while a modal window is up; tracking is made once.
    second.show();
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    EXPECT_EQ(second.trackingAreas(), 1);
    QTest::mouseMove(&second, {30, 30});
    EXPECT_TRUE(second.bHover());
    EXPECT_EQ(second.fillColor(), QColor(226, 239, 248));
    QTest::mouseMove(&first, {1, 1}); // away (first is not shown)
    QDialog modal;
    modal.setModal(true);
    modal.show();
    QApplication::processEvents();
    // Enter and leave are sent by hand so that they reach the tile in spite of the modal window.
    // The leave clears an earlier hover first; if the enter then set it, the check would show it.
    QEnterEvent enter(QPointF(30, 30), QPointF(30, 30), QPointF(30, 30));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&second, &leave);
    QApplication::sendEvent(&second, &enter);
    EXPECT_FALSE(second.bHover());
    modal.hide();
    // Hiding and showing again must not add a second tracking area.
    second.hide();
    second.show();
    EXPECT_EQ(second.trackingAreas(), 1);

    lookup = saved;
    colour = savedColour;
}

TEST_F(Cells, TheUserIconButtonPlacesItsDiscAndImage) {
    QVBtnUserIcon button;
    button.resize(100, 60);
    // The disc of 43 and the image of 45 are both centred, (100 - 43) / 2 = 28.5 and (100 - 45) /
    // 2 = 27.5, so the image reaches 1 beyond the disc on each side.
    EXPECT_EQ(button.discRect(), QRectF(28.5, 8.5, 43, 43));
    EXPECT_EQ(button.imageRect(), QRectF(27.5, 7.5, 45, 45));
    button.setBackColor(QColor(255, 0, 0));
    EXPECT_EQ(button.backgroundImage().pixelColor(50, 30), QColor(255, 0, 0));
}

TEST_F(Cells, TheFirmwareNoticeLayoutInEveryLanguage) {
    // The two numbers are the measured widths of the link and the strip label. The link's 100.2 is
    // rounded up to 101 and set back from x = 530 to 429, so its text is not cut; the label's 80
    // is centred in 560 at 240.
    FirmUpdateLayout l = firmUpdateLayout(QStringLiteral("en"), 100.2, 80);
    EXPECT_EQ(l.update, QRectF(275, 18, 120, 30));
    EXPECT_EQ(l.height, 350);
    EXPECT_EQ(l.checkbox, QRectF(20, 63, 520, 20));
    EXPECT_EQ(l.link, QRectF(429, 83, 101, 24)); // ends at x 530
    EXPECT_EQ(l.message, QRectF(20, 107, 520, 140));
    EXPECT_EQ(l.icon.y(), 257);
    EXPECT_EQ(l.title, QRectF(49, 252, 520, 24));
    EXPECT_EQ(l.banner, QRectF(0, 286, 560, 40));
    EXPECT_EQ(l.strip.bottom(), 350); // the name strip ends at the top of the view
    EXPECT_EQ(l.stripLabel, QRectF(240, 4, 80, 16));
    l = firmUpdateLayout(QStringLiteral("fr"), 100, 80);
    // The French button is 20 wider and starts 20 further left, so its right end stays at 395 as
    // in English.
    EXPECT_EQ(l.update, QRectF(255, 18, 140, 30));
    l = firmUpdateLayout(QStringLiteral("pl"), 100, 80);
    // Polish gives the message 20 more, and the parts above it move up by the same 20: the banner
    // goes from 286 to 306. The y values count from the bottom.
    EXPECT_EQ(l.height, 370);
    EXPECT_EQ(l.message.height(), 160);
    EXPECT_EQ(l.banner, QRectF(0, 306, 560, 40));
    EXPECT_EQ(l.strip.bottom(), 370);

    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // The controller takes its language from the default locale, so each one is built after the
    // locale is set.
    RedBorderedAlertController polish;
    EXPECT_EQ(polish.height(), 370);
    EXPECT_EQ(polish.messageLabel->height(), 160);
    // Widgets count y from the top: a button 30 high and 18 above the bottom starts at 370 - 18 -
    // 30 = 370 - 48.
    EXPECT_EQ(polish.cancelButton()->geometry(), QRect(415, 370 - 48, 120, 30));
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    RedBorderedAlertController arabic;
    // In Arabic x is mirrored in the width of 560: 560 - 415 - 120 = 25.
    EXPECT_EQ(arabic.cancelButton()->geometry(), QRect(25, 350 - 48, 120, 30));
    EXPECT_EQ(arabic.bannerLabel()->x(), 560 - 15 - 520);
    EXPECT_TRUE(isMirrored(arabic.bannerLabel()));
    arabic.grab();
}

TEST_F(Cells, TheNoticeMessageShowsItsKeySentenceInRed) {
    QTextDocument doc;
    RedBorderedAlertController::createAttributedMessage(
        &doc, QStringLiteral("Keep it on. Do not unplug it. Done."), QStringLiteral("Do not unplug it."));
    QTextCursor at(&doc);
    // A cursor reports the format of the character before it. The key sentence fills positions 12
    // to 29, so 14 is inside it and 3 is in the sentence before.
    at.setPosition(14);
    EXPECT_EQ(at.charFormat().foreground().color(), QColor(Qt::red));
    at.setPosition(3);
    EXPECT_NE(at.charFormat().foreground().color(), QColor(Qt::red));
    EXPECT_EQ(doc.firstBlock().blockFormat().lineHeight(), 4);
    // With this type the 4 is extra space between the lines and not a line height.
    EXPECT_EQ(doc.firstBlock().blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));

    // A key sentence that does not occur leaves the text without red. The document is replaced and
    // not added to, so the second text stands alone in it.
    RedBorderedAlertController::createAttributedMessage(&doc, QStringLiteral("Plain."),
                                                        QStringLiteral("missing"));
    at = QTextCursor(&doc);
    at.setPosition(2);
    EXPECT_NE(at.charFormat().foreground().color(), QColor(Qt::red));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Plain."));
    EXPECT_EQ(doc.firstBlock().blockFormat().lineHeight(), 4);
}

TEST_F(Cells, TheNoticeButtonsEndTheSheet) {
    QWidget mainWindow;
    auto hooks = qv::dazu::mainWindowHooks();
    // The hooks are changed on a copy and installed as a whole; the saved set goes back at the
    // end, since the lambda refers to the local window.
    const auto savedHooks = hooks;
    hooks.contentMainWindow = [&mainWindow]() -> QObject* { return &mainWindow; };
    qv::dazu::setMainWindowHooks(hooks);
    auto* presenter = new qv::appkit::RecordingAlertPresenter;
    // The presenter now belongs to setCurrent, and the plain pointer stays just to read the
    // alerts. It must not be used once another presenter is set.
    qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(presenter));
    bool scanning = true;
    RedBorderedAlertController::scanningStatus() = [&scanning] { return scanning; };

    for (int button = 0; button < 2; ++button) {
        QDialog sheet(&mainWindow);
        // The sheet owns the notice, so each pass starts with a fresh pair. window tells the
        // notice which dialog its buttons have to end.
        auto* notice = new RedBorderedAlertController(&sheet);
        notice->window = &sheet;
        sheet.open();
        // The first pass leaves this false, so it is set again for Cancel to be tried during a
        // scan too.
        scanning = true;
        if (button == 0) {
            notice->okButtonClicked(); // refused during a scan
            ASSERT_EQ(presenter->alerts().size(), 1u);
            EXPECT_EQ(presenter->alerts()[0].key, QStringLiteral("IDS_FirmUpdate_Main_Message_DeviceInUse"));
            EXPECT_TRUE(sheet.isVisible());
            scanning = false;
            // The same sheet accepts OK once the scan is over, which shows that the refusal left
            // it usable. The result is 1 for OK and 0 for Cancel.
            notice->okButtonClicked();
            EXPECT_EQ(sheet.result(), 1);
        } else {
            notice->cancelButtonClicked(); // Cancel closes even during a scan
            EXPECT_EQ(sheet.result(), 0);
        }
        EXPECT_FALSE(sheet.isVisible());
    }
    qv::appkit::AlertPresenter::setCurrent(nullptr);
    // The test's lambda refers to a local variable, so it has to be replaced before that variable
    // goes away.
    RedBorderedAlertController::scanningStatus() = [] { return qv::dazu::isScanningStatus(); };
    qv::dazu::setMainWindowHooks(savedHooks);
}

TEST_F(Cells, TheRadioCellCentresItsIndicatorOnTheTitleAndEmptyListsDraw) {
    QRadioButton radio(QStringLiteral("Export\nwith the settings"));
    auto* cell = new QVExpImpRadioButtonCell;
    // setStyle does not take ownership, so the button is made the parent and deletes the style
    // with itself.
    cell->setParent(&radio);
    radio.setStyle(cell);
    radio.resize(200, 60);
    QStyleOptionButton option;
    option.initFrom(&radio);
    // initFrom fills in the rectangle, state and font but not the title, which the style needs to
    // measure its two lines.
    option.text = radio.text();
    const QRect title = cell->subElementRect(QStyle::SE_RadioButtonContents, &option, &radio);
    const QRect indicator = cell->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &radio);
    EXPECT_EQ(indicator.y(), title.y() + (title.height() - indicator.height()) / 2);
    radio.grab();

    QVScanerListView empty; // no model, then no rows
    empty.resize(200, 100);
    empty.grab();
    // Rows that do not exist are asked for on a list without a model, and later an empty set on a
    // model without rows. Both must leave nothing selected.
    empty.selectRowIndexes({0, 3}, false);
    QStandardItemModel none(0, 1);
    empty.setModel(&none);
    empty.selectRowIndexes({}, true);
    empty.grab();
    EXPECT_EQ(empty.selectedRow(), -1);
}
