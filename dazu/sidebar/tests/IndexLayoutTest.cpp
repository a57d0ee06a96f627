// The index lists' layout and views, offscreen: the pinned header, the elements of a rectangle,
// the title field's size and place, the text cell and the item's hover states.
#include "dazu/sidebar/IndexLayout.h"
#include "dazu/sidebar/QVHIndexCollectionView.h"
#include "dazu/sidebar/QVHIndexItemView.h"

#include "qv/testing/WidgetApp.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

// Sections of 3, 0 and 2 rows in a list 300 wide: headers at 0, 132 and 173; rows 33 apart.
Layout sample() {
    Layout layout;
    // Section 0 takes a header of 25, an inset of 8, three rows of 25 with two gaps of 8, and an
    // inset of 8, which makes 132. The section without rows still takes 25 + 8 + 8 = 41, so the
    // third header starts at 173.
    layout.prepare(300, {3, 0, 2});
    return layout;
}

TEST(IndexLayoutTest, FlowFramesAndSectionSearch) {
    const Layout layout = sample();
    EXPECT_EQ(layout.baseHeaderAttributes(0)->frame, QRectF(0, 0, 300, 25));
    EXPECT_EQ(layout.baseItemAttributes({0, 0})->frame, QRectF(0, 33, 300, 25));
    EXPECT_EQ(layout.baseItemAttributes({0, 2})->frame, QRectF(0, 99, 300, 25));
    EXPECT_EQ(layout.baseHeaderAttributes(1)->frame.top(), 132);
    EXPECT_EQ(layout.baseHeaderAttributes(2)->frame.top(), 173);
    // The first row of section 2 starts at 173 + 25 + 8 = 206 and the second at 239.
    // QRectF::bottom() is top plus height, so it gives 264, and the bottom inset brings the
    // content to 272.
    EXPECT_EQ(layout.baseItemAttributes({2, 1})->frame.bottom(), 264);
    EXPECT_EQ(layout.contentHeight(), 272);
    // A row that does not exist gives an empty result, whether its section has no rows or is
    // itself out of range. Callers must test the result before they dereference it.
    EXPECT_FALSE(layout.baseItemAttributes({1, 0}));
    EXPECT_FALSE(layout.baseItemAttributes({3, 0}));
    EXPECT_EQ(layout.numberOfItems(7), 0);
    struct Case {
        qreal y;
        int section;
    };
    // A section reaches from the top of its header to just before the next header, insets
    // included. A point above the list gives -1, and one below the content, such as 500, still
    // belongs to the last section.
    for (const Case& c :
         {Case{-1, -1}, Case{0, 0}, Case{131, 0}, Case{132, 1}, Case{172, 1}, Case{173, 2}, Case{500, 2}})
        EXPECT_EQ(layout.sectionAt(c.y), c.section) << c.y;
    Layout empty;
    empty.prepare(300, {});
    EXPECT_EQ(empty.sectionAt(0), -1);
    EXPECT_TRUE(empty.layoutAttributesForElements(QRectF(0, 0, 300, 100), QRectF(0, 0, 300, 100)).empty());

    // Every bounds change recomputes, with the new width.
    Layout l = sample();
    // The call does more than answer: it also takes over the width of the new bounds, which the
    // next line reads.
    EXPECT_TRUE(l.shouldInvalidateLayout(QRectF(0, 0, 420, 90)));
    EXPECT_EQ(l.itemWidth(), 420);
}

TEST(IndexLayoutTest, PinnedHeaderStaysAtTheTopAndLeavesWithItsLastRow) {
    // The formula: y = min(max(v, first - h - 8), last + 8 - h).
    struct Case {
        // v is the top of the visible part, first the top of the section's first row, last the
        // bottom of its last row, and y the header's expected top.
        qreal v, first, last, y;
    };
    // With a height of 25 and insets of 8, rows from 33 to 124 keep the header between 0 and 107.
    // At v = 50 it follows to 50; at v = 120 it is held at 124 + 8 - 25 = 107. With the first row
    // at 200 and v = 0 the lower limit of 200 - 33 = 167 applies.
    for (const Case& c : {Case{0, 33, 124, 0}, Case{50, 33, 124, 50}, Case{99, 33, 124, 99},
                          Case{107, 33, 124, 107}, Case{120, 33, 124, 107}, Case{0, 200, 300, 167}})
        EXPECT_EQ(Layout::pinnedHeaderY(c.v, c.first, c.last, 25, 8, 8), c.y) << c.v;

    const Layout layout = sample();
    // Scrolls a window 100 high to v and returns the header's frame. The result is dereferenced
    // unchecked, so the section must exist.
    auto pinned = [&](int section, qreal v) {
        return layout
            .layoutAttributesForSupplementaryView(Layout::Kind::sectionHeader, {section, 0},
                                                  QRectF(0, v, 300, 100))
            ->frame;
    };
    EXPECT_EQ(pinned(0, 0), QRectF(0, 0, 300, 25));
    EXPECT_EQ(pinned(0, 60), QRectF(0, 60, 300, 25)) << "scrolled into the section: at the top";
    EXPECT_EQ(pinned(0, 115).top(), 107) << "the bottom edge meets the section's bottom inset";
    // A section without rows moves down by at most the two insets.
    EXPECT_EQ(pinned(1, 0).top(), 132);
    EXPECT_EQ(pinned(1, 140).top(), 140);
    // The header of the empty section starts at 132 and can go down by 8 + 8 = 16, so at v = 160
    // it stops at 148.
    EXPECT_EQ(pinned(1, 160).top(), 148);
    EXPECT_EQ(layout.layoutAttributesForSupplementaryView(Layout::Kind::sectionHeader, {1, 0}, {})->zIndex,
              10);
    EXPECT_FALSE(layout.layoutAttributesForSupplementaryView(Layout::Kind::sectionHeader, {5, 0}, {}));
    // Another kind keeps the flow's frame.
    EXPECT_EQ(
        layout.layoutAttributesForSupplementaryView(Layout::Kind::item, {0, 0}, QRectF(0, 60, 300, 100))
            ->frame,
        QRectF(0, 0, 300, 25));

    // The elements of a rectangle in the middle of section 0: its header is added and pinned.
    const QRectF visible(0, 60, 300, 50);
    // The rectangle covers 60 to 110. Row 0 ends at 58 and falls out, row 1 covers 66 to 91, and
    // row 2 starts at 99 and is partly inside. The header's own place, 0 to 25, lies outside, so a
    // plain search by frame would miss it.
    const auto elements = layout.layoutAttributesForElements(visible, visible);
    std::vector<QVIndexPath> items;
    int headers = 0;
    for (const auto& a : elements) {
        if (a.kind == Layout::Kind::item) items.push_back(a.indexPath);
        if (a.kind == Layout::Kind::sectionHeader) {
            ++headers;
            EXPECT_EQ(a.indexPath.section, 0);
            EXPECT_EQ(a.frame.top(), 60);
            EXPECT_EQ(a.zIndex, 10);
        }
    }
    EXPECT_EQ(items, (std::vector<QVIndexPath>{{0, 1}, {0, 2}}));
    EXPECT_EQ(headers, 1);
}

TEST(IndexLayoutTest, TitleFieldFitsOrElidesInTheMiddleAndMirrorsUnderArabic) {
    using G = QVHIndexItemView::FieldGeometry;
    // Item 300 wide: the available width is 284; a title measured 260 makes 284 exactly.
    struct Case {
        // The measured title gets 24 added for the field's width. The expected geometry holds the
        // left edge, the width and two flags that switch together once the title no longer fits.
        qreal measured;
        bool arabic;
        G expected;
    };
    for (const Case& c : {
             // 259 + 24 = 283 is below the available 284, so the title fits; 260 + 24 = 284
             // already counts as too long. Under Arabic the left edge is 300 - 120 - 8 = 172 and
             // uses the 120 passed in, not the new width, so it is the same for a title of 10.
             Case{259, false, {8, 283, false, false}},
             Case{260, false, {8, 284, true, true}},
             Case{400, false, {8, 284, true, true}},
             Case{259, true, {300 - 120 - 8, 283, false, false}},
             Case{260, true, {300 - 8 - 120, 284, true, true}},
             Case{10, true, {300 - 120 - 8, 34, false, false}},
         }) {
        EXPECT_EQ(QVHIndexItemView::textFieldGeometry(c.measured, 300, 8, 120, c.arabic), c.expected)
            << c.measured << (c.arabic ? " arabic" : "");
    }

    // On a real item: a long name is cut in the middle with its full text as tool tip.
    qv::testing::testApp("qvdazusidebar_index_tests");
    QWidget parent;
    parent.resize(200, 25);
    parent.show();
    QVHIndexItemView item(&parent);
    item.view()->show();
    item.view()->resize(200, 25);
    item.strTitle = QString(60, QChar(u'W'));
    item.setTextFieldSize();
    // The item is 200 wide and keeps 8 free on each side, which leaves 184.
    EXPECT_EQ(item._textFiled->width(), 184);
    EXPECT_TRUE(item._textFiled->truncatesInMiddle());
    EXPECT_EQ(item._textFiled->toolTip(), item.strTitle);
    EXPECT_TRUE(item._textFiled->displayedText().contains(QChar(0x2026)));
    // A short title after a long one must also take back the cut in the middle and the tool tip,
    // or both would linger on a field that is used again.
    item.strTitle = QStringLiteral("ab");
    item.setTextFieldSize();
    EXPECT_FALSE(item._textFiled->truncatesInMiddle());
    EXPECT_TRUE(item._textFiled->toolTip().isEmpty());
    EXPECT_EQ(item._textFiled->displayedText(), "ab");
    const qreal ab = QFontMetricsF(QVHIndexItemTextField::titleFont()).horizontalAdvance("ab");
    // The measured width is fractional while a widget's width is a whole number, hence the
    // rounding.
    EXPECT_EQ(item._textFiled->width(), qRound(ab + 24));
    // Resizing the item's view re-places the field.
    item.strTitle = QString(30, QChar(u'W'));
    // Nothing calls setTextFieldSize() here: the resize alone has to lead to the new width, 150 -
    // 16 = 134.
    item.view()->resize(150, 25);
    EXPECT_EQ(item._textFiled->width(), 134);

    // The text cell: centred in height less 1.5, 10 in from the left, 20 narrower.
    EXPECT_EQ(QVHIndexItemTextCell::titleRect(QRectF(0, 0, 100, 25), 17, QRectF(0, 0, 100, 25)),
              QRectF(10, 2.5, 80, 22.5));
    // The top is 10 + (30 - 20) / 2 - 1.5 = 13.5. The height shrinks by the same 3.5, so the
    // bottom edge stays at 40.
    EXPECT_EQ(QVHIndexItemTextCell::titleRect(QRectF(5, 10, 60, 30), 20, QRectF(5, 10, 60, 30)),
              QRectF(15, 13.5, 40, 26.5));
}

TEST(IndexLayoutTest, HoverAndPressColoursAndThePressedLookStaysAfterRelease) {
    // Widgets need an application object, so each test that makes them asks for it and can also
    // run alone.
    qv::testing::testApp("qvdazusidebar_index_tests");
    QWidget parent;
    QVHIndexItemView item(&parent);
    QVHIndexItemTextField& field = *item._textFiled;
    EXPECT_EQ(field.fillColor(), QColor(40, 158, 178));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    item.updateItemTrackingArea();
    // sendEvent delivers before it returns, so the status can be checked on the next line without
    // an event loop.
    QApplication::sendEvent(item.view(), &enter);
    EXPECT_EQ(field.itemColorStatus, IndexItemColorStatus::MouseOver);
    EXPECT_EQ(field.fillColor(), QColor(52, 210, 226));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(item.view(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(item.view(), &release);
    // Releasing the button does not go back to the hover look; the pressed colour stays until the
    // pointer leaves or the view appears again.
    EXPECT_EQ(field.itemColorStatus, IndexItemColorStatus::MouseDown);
    EXPECT_EQ(field.fillColor(), QColor(33, 132, 137));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(item.view(), &leave);
    EXPECT_EQ(field.itemColorStatus, IndexItemColorStatus::Usual);
    // The handler gets no event here, so it must not rely on one. The press gives viewWillAppear()
    // a state to reset.
    item.mouseDown(nullptr);
    item.viewWillAppear();
    EXPECT_EQ(field.itemColorStatus, IndexItemColorStatus::Usual) << "shown again: the usual look";
    EXPECT_EQ(IndexTextColor(), QColor(255, 255, 255));
    // The field's text runs right to left only under Arabic.
    QLocale::setDefault(QLocale(QStringLiteral("ar_EG")));
    EXPECT_EQ(QVHIndexItemTextField::textAlignment(), Qt::AlignRight);
    // The default locale belongs to the whole process, so it is put back for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(QVHIndexItemTextField::textAlignment(), Qt::AlignLeft);
}

TEST(IndexLayoutTest, HeaderColoursFollowTheAppearance) {
    qv::testing::testApp("qvdazusidebar_index_tests");
    // The header's colours come from static functions without a view to ask, so the appearance is
    // switched through the application's palette, here to the dark one.
    QApplication::setPalette(qv::testing::windowPalette(true));
    EXPECT_EQ(QVHIndexHeaderView::fillColor(), QColor(46, 48, 51));
    EXPECT_EQ(QVHIndexHeaderView::titleColor(), QColor(Qt::white));
    QApplication::setPalette(qv::testing::windowPalette(false));
    EXPECT_EQ(QVHIndexHeaderView::fillColor(), QColor(225, 225, 225));
    EXPECT_EQ(QVHIndexHeaderView::titleColor(), QColor(106, 106, 106));
}

} // namespace
} // namespace qv::dazu
