// The cell tree packed into a layout: scaling, the end-of-text code, frame styles, touch lines.
#include "colour/recognize/ColourPalette.h"
#include "colour/recognize/LayoutConversion.h"

#include <gtest/gtest.h>

namespace {

// Builds a small cell tree by hand, converts it and checks both the layout and the tree, because
// the conversion changes the tree's elements in place. The layout's root is the page itself, so
// ocr_free_document_structure releases the tree along with the layout, and the nodes therefore
// come zeroed from the GR_ allocator. Tree keeps only the palette to itself, so each test has to
// convert and then free, and must not touch the nodes afterwards.
template <typename T> T* make() {
    return static_cast<T*>(GR_CALLOC(1, sizeof(T)));
}

// Grows the array by one element per call, starting from the null pointer and zero count that make
// leaves.
template <typename T> void append(T*** items, uint32_t* count, T* item) {
    *items = static_cast<T**>(GR_REALLOC(*items, (*count + 1) * sizeof(T*)));
    (*items)[(*count)++] = item;
}

// A page cell holding one table of one cell, the cell holding a text domain with one character.
struct Tree {
    tagCellColor* page = make<tagCellColor>();
    tagDomainColor* table = make<tagDomainColor>();
    tagCellColor* cell = make<tagCellColor>();
    tagDomainColor* text = make<tagDomainColor>();
    tagCornerColor* corner = make<tagCornerColor>();
    tagRuledLineColor* left = make<tagRuledLineColor>();
    COLOR_PALETTE palette{};

    explicit Tree(bool withChar) {
        COLOR_PALETTE_initialize(&palette, 16, 0, nullptr);
        page->area = {0, 0, 99, 99};
        table->kind = 1;
        table->owner = page;
        append(&page->domains, &page->domainCount, table);
        cell->owner = table;
        cell->area = {10, 20, 30, 40};
        append(&table->cells, &table->cellCount, cell);
        text->kind = 0;
        text->owner = cell;
        // Lies one pixel inside the cell's left and right edges and two inside its top and bottom,
        // which matters for the touch test.
        text->area = {11, 22, 29, 38};
        text->charSize = 5.0;
        append(&cell->domains, &cell->domainCount, text);
        if (withChar) {
            auto* ch = make<tagCharColor>();
            ch->owner = text;
            ch->code = 'A';
            ch->imageArea = {12, 22, 16, 30};
            append(&text->chars, &text->charCount, ch);
        }
        left->owner = table;
        left->x1 = 10;
        left->y1 = 20;
        left->x2 = 10;
        left->y2 = 40;
        left->style = 6;
        append(&table->lines, &table->lineCount, left);
        append(&left->cells, &left->cellCount, cell);
        // The border is linked both ways, from line to cell and from cell to line. It is the only
        // border the cell has.
        cell->leftLine = left;
        corner->owner = table;
        corner->leftLine = left;
        append(&corner->cells, &corner->cellCount, cell);
        append(&table->corners, &table->cornerCount, corner);
    }
    // The nodes are not freed here; they have already gone with the layout.
    ~Tree() { COLOR_PALETTE_destroy(&palette); }
};

TEST(LayoutConversion, FactorTwoScalesEveryElement) {
    Tree t(true);
    VUMOOCR_LAYOUT_STRUCTURE* layout = convertCellResultToLayoutStructure(t.page, 2, nullptr);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->root, t.page);
    // The two cells are the page and the table's cell; the two domains are the table and the text.
    EXPECT_EQ(layout->cellCount, 2u);
    EXPECT_EQ(layout->domainCount, 2u);
    EXPECT_EQ(layout->domains[0], t.text); // a domain after the cells nested in it
    EXPECT_EQ(t.cell->area.left, 20);
    EXPECT_EQ(t.cell->area.top, 40);
    EXPECT_EQ(t.cell->area.right, 60);
    EXPECT_EQ(t.cell->area.bottom, 80);
    EXPECT_EQ(t.left->y2, 80);
    EXPECT_DOUBLE_EQ(t.text->charSize, 10.0);
    // The end code takes the place of the last character's 'A' instead of adding an entry, so the
    // count stays 1. The character's area is kept and scaled, its right edge going from 16 to 32.
    ASSERT_EQ(layout->charCount, 1u);
    EXPECT_EQ(layout->chars[0]->code, VUMOOCR_CODE_LAYOUT_END);
    EXPECT_EQ(layout->chars[0]->imageArea.right, 32);
    ocr_free_document_structure(layout, nullptr);
}

TEST(LayoutConversion, NoCharactersNoArrayAndNoEndCode) {
    Tree t(false);
    VUMOOCR_LAYOUT_STRUCTURE* layout = convertCellResultToLayoutStructure(t.page, 1, nullptr);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->chars, nullptr);
    EXPECT_EQ(layout->charCount, 0u);
    EXPECT_EQ(t.cell->area.right, 30); // factor 1 scales nothing
    EXPECT_DOUBLE_EQ(t.text->charSize, 5.0);
    ocr_free_document_structure(layout, nullptr);
}

TEST(LayoutConversion, FrameStyleNeedsTheCornersLineColour) {
    for (bool same : {true, false}) {
        Tree t(false);
        COLOR_PALETTE_getRGBColor(&t.palette, &t.left->color, 200, 0, 0);
        // Gives the corner 200, 0, 0 like the line, or else 0, 0, 200. On a mismatch the line's
        // style falls from 6 to 0.
        COLOR_PALETTE_getRGBColor(&t.palette, &t.corner->lineColor, same ? 200 : 0, 0, same ? 0 : 200);
        VUMOOCR_LAYOUT_STRUCTURE* layout = convertCellResultToLayoutStructure(t.page, 1, nullptr);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(t.left->style, same ? 6 : 0);
        EXPECT_EQ(t.corner->area.left, 10); // the corner's area from its borders
        // The references sit inside tree nodes, so they are given back before the layout is freed
        // and while the palette still exists.
        COLOR_PALETTE_releaseReference(&t.palette, &t.left->color);
        COLOR_PALETTE_releaseReference(&t.palette, &t.corner->lineColor);
        ocr_free_document_structure(layout, nullptr);
    }
}

TEST(LayoutConversion, TextTouchesTheBorderItLiesAgainst) {
    for (uint16_t inset : {1, 2}) {
        Tree t(false);
        // The border runs at x = 10. Text starting at 11 touches it, text starting at 12 does not.
        t.text->area.left = uint16_t(t.cell->area.left + inset);
        ASSERT_EQ(copyTouchLineInfo(t.page), 1);
        if (inset == 1) {
            // The text is also one pixel from the cell's right edge, but no line is set there, so
            // only the left one counts.
            ASSERT_EQ(t.text->touchLineCount, 1u);
            EXPECT_EQ(t.text->touchLines[0], t.left);
        } else {
            EXPECT_EQ(t.text->touchLineCount, 0u);
            EXPECT_EQ(t.text->touchLines, nullptr);
        }
        // Converted only to get a layout through which the tree can be released.
        VUMOOCR_LAYOUT_STRUCTURE* layout = convertCellResultToLayoutStructure(t.page, 1, nullptr);
        ocr_free_document_structure(layout, nullptr);
    }
}

} // namespace
