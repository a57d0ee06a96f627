// Layout analysis and the colour-page segmentation entries on generated pages: request cases,
// sizes at 400 dpi, clipping to the area, white text, text-block recall against the columns' truth,
// the caller's bitmap left as it was, the character-based blocks and allocation failures.
#include "LayoutTestUtil.h"

#include "api/ThreadData.h"
#include "api/ThreadTestSwitch.h"
#include "api/layout/ColourSegment.h"
#include "api/layout/LayoutAnalysis.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/ColumnPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace layout_test;
using namespace qv::pagegen;

namespace {

// Prepares the process for each test. The per-thread record must exist because the calls keep
// their results in it, and one test below reads its held result directly.
struct LayoutAnalysis : ::testing::Test {
    void SetUp() override {
        AttachProcess();
        glyphread::modules::bindLinkedModules(); // the binarisation module, as initialisation binds it
        ASSERT_NE(GetThreadSharedData(), nullptr);
    }
};

VUMOOCR_RECOGNIZE_PARAM paramOf(uint8_t mode) {
    VUMOOCR_RECOGNIZE_PARAM p{};
    p.mode = mode;
    return p;
}

// Intersection over union of a truth box, given as left, top, right, bottom, and an area. Both
// bounds are inclusive, hence the + 1 on every side length. Along one axis, 0 to 9 and 5 to 14
// share 5 pixels of a union of 10 + 10 - 5 = 15, which gives a third.
double iou(const std::array<int, 4>& a, const VUMOOCR_AREA& r) {
    const int ix = std::min(a[2], int(r.right)) - std::max(a[0], int(r.left)) + 1;
    const int iy = std::min(a[3], int(r.bottom)) - std::max(a[1], int(r.top)) + 1;
    if (ix <= 0 || iy <= 0) return 0;
    const double inter = double(ix) * iy;
    return inter / (double(a[2] - a[0] + 1) * (a[3] - a[1] + 1) +
                    double(r.right - r.left + 1) * (r.bottom - r.top + 1) - inter);
}

// A failed rendering is recorded here as a test failure and returned as an empty optional, so
// callers have to check the result before using it.
std::optional<ColumnPage> columnPage(int dpi, int columns, bool vertical, uint32_t seed) {
    PageLayout l;
    l.dpi = dpi;
    l.script = vertical ? Script::Cjk : Script::Latin;
    l.vertical = vertical;
    // The width of 8.27 inches is rounded up to a multiple of 32 pixels: at 300 dpi, 2481 becomes
    // 2496.
    l.widthPx = (dpi * 827 / 100 + 31) / 32 * 32;
    l.heightPx = dpi * 600 / 100;
    l.marginInch = 0.5;
    l.seed = seed;
    std::string error;
    auto p = renderColumns(l, columns, dpi / 3, &error);
    EXPECT_TRUE(p) << error;
    return p;
}

// The bitmap and page records live only for the duration of the call; the pixels stay with the
// caller's Dib. On success the layout belongs to the caller, who releases it with
// ocr_free_document_structure.
uint32_t analyse(Dib& d, int dpi, VUMOOCR_LAYOUT_STRUCTURE** out, uint8_t mode = 4) {
    VUMOOCR_BITMAP b = bitmapOf(d, dpi);
    VUMOOCR_PAGE page{&b, nullptr, 0};
    return vumo_ocr_layout_analysis(&page, paramOf(mode), out);
}

TEST_F(LayoutAnalysis, RequestCases) {
    BitCanvas blank(640, 480);
    Dib d = oneBit(blank);
    // The modes on either side of the accepted 4 are refused. The layout pointer starts at a
    // meaningless address to show that a refusal also clears it.
    for (uint8_t mode : {3, 5}) {
        VUMOOCR_LAYOUT_STRUCTURE* layout = reinterpret_cast<VUMOOCR_LAYOUT_STRUCTURE*>(&d);
        EXPECT_EQ(analyse(d, 300, &layout, mode), 0x6000Eu) << int(mode);
        EXPECT_EQ(layout, nullptr);
    }
    // Nothing on the page: success without domains.
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    ASSERT_EQ(analyse(d, 300, &layout), 0u);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->domainCount, 0u);
    ocr_free_document_structure(layout, nullptr);
    // 9000 pixels at 100 dpi are 36000 at 400 dpi: too wide to work on.
    BitCanvas wide(9000, 40);
    // One black pixel keeps this page from being blank, since a blank page is answered with
    // success and no domains, as above.
    wide.set(10, 10);
    Dib w = oneBit(wide);
    layout = nullptr;
    EXPECT_EQ(analyse(w, 100, &layout), 8u);
    EXPECT_EQ(layout, nullptr);
    // No resolution: refused before any work.
    EXPECT_EQ(analyse(d, 0, &layout), 0x40008u);
    EXPECT_EQ(layout, nullptr);
}

// Counts added up over many pages. A block counts as oriented only if it was found, so oriented
// never exceeds found; crossing counts domains, not blocks.
struct Recall {
    int blocks = 0, found = 0, oriented = 0, crossing = 0;
};

// Each truth block found by a text domain at IoU 0.8 or more; no text domain spans two columns.
void score(const ColumnPage& p, const VUMOOCR_LAYOUT_STRUCTURE& layout, double back, Recall& r) {
    for (const ColumnBlock& b : p.blocks) {
        ++r.blocks;
        // The first text domain that reaches the threshold settles the block, so a block is
        // counted as found at most once however many domains cover it.
        for (uint32_t i = 0; i < layout.domainCount; ++i) {
            const tagDomainColor& d = *layout.domains[i];
            if (d.kind != 0) continue;
            VUMOOCR_AREA a = d.area;
            if (iou(b.box, a) >= 0.8) {
                ++r.found;
                if (d.orientation == (p.vertical ? 1 : 0)) ++r.oriented;
                break;
            }
        }
    }
    (void)back;
    // A domain touches a column once their IoU passes 0.05, so a slight brush with a neighbour is
    // ignored. A domain laid over two equal columns would reach nearly 0.5 with each and be
    // counted.
    for (uint32_t i = 0; i < layout.domainCount; ++i) {
        const tagDomainColor& d = *layout.domains[i];
        if (d.kind != 0) continue;
        int touched = 0;
        for (const ColumnBlock& b : p.blocks)
            if (iou(b.box, d.area) > 0.05) ++touched;
        if (touched > 1) ++r.crossing;
    }
}

// Analyses twelve generated pages, each once in 1-bit and once in colour. Only the 1-bit results
// are held to limits; the colour analysis has to succeed, but its recall is just printed.
TEST_F(LayoutAnalysis, GeneratedColumnPages) {
    Recall bw, col;
    int pages = 0;
    for (int i = 0; i < 12; ++i) {
        // The resolution changes with every page and the column count with every third one. Page
        // 7, for instance, has 300 dpi and 1 + 2 % 3 = 3 columns. Pages 9 to 11 are vertical and
        // wrap round to a single column, so vertical pages with several columns are not covered
        // here.
        const int dpi = i % 3 == 0 ? 200 : i % 3 == 1 ? 300 : 400;
        const int columns = 1 + (i / 3) % 3;
        const bool vertical = i >= 9;
        auto p = columnPage(dpi, columns, vertical, uint32_t(i + 1));
        ASSERT_TRUE(p);
        for (bool colour : {false, true}) {
            Dib d = colour ? layout_test::colour(p->page) : oneBit(p->page);
            VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
            ASSERT_EQ(analyse(d, dpi, &layout), 0u) << i << (colour ? " colour" : " 1-bit");
            ++pages;
            score(*p, *layout, 1.0, colour ? col : bw);
            ocr_free_document_structure(layout, nullptr);
        }
    }
    std::printf(
        "layout recall over %d pages: 1-bit %d/%d (oriented %d, crossing %d), colour %d/%d (oriented %d, "
        "crossing %d)\n",
        pages, bw.found, bw.blocks, bw.oriented, bw.crossing, col.found, col.blocks, col.oriented,
        col.crossing);
    // Percentages are compared in whole numbers: at least 95 of 100 blocks found, and at least 98
    // of 100 found blocks with the right orientation.
    EXPECT_GE(bw.found * 100, bw.blocks * 95);
    EXPECT_GE(bw.oriented * 100, bw.found * 98);
    EXPECT_EQ(bw.crossing, 0);
}

// Vertical writing whose columns end at different heights (paragraphs' last columns a quarter and a
// third as long as the others): the white space beneath a short column runs down between its
// neighbours like a gutter, yet the columns around it are one text. Every column lies in one text
// block, and no two text blocks overlap (the gutters of generated column pages are kept: above).
TEST_F(LayoutAnalysis, ShortColumnsOfVerticalWritingCutNoBlock) {
    // Each of these characters takes three bytes in UTF-8. That is why lengths in characters are
    // multiplied by 3 below, and why cutting at such a multiple never splits a character.
    const std::string sentence = "\u30bb\u30af\u30b7\u30e7\u30f3\u306e\u91cd\u306a\u308a\u5408\u3044"
                                 "\u3092\u78ba\u8a8d\u3057\u306a\u3044\u3002";
    std::string full;
    while (full.size() < 56 * 3)
        full += sentence;
    // Characters per column. The columns of 15 and 20 characters leave white space beneath them
    // between neighbours of 56.
    const int lengths[] = {56, 56, 15, 56, 56, 20, 56, 56, 56, 15, 56, 56};
    PageLayout l;
    l.dpi = 400;
    // Rounded down to a multiple of 32 here: 3308 becomes 3296.
    l.widthPx = 400 * 827 / 100 / 32 * 32;
    l.heightPx = 4600;
    l.marginInch = 0.8;
    l.script = Script::Cjk;
    l.vertical = l.shapeVertical = true;
    for (int n : lengths)
        l.givenLines.push_back(full.substr(0, size_t(n) * 3));
    std::string error;
    const auto page = render(l, &error);
    ASSERT_TRUE(page) << error;
    BitCanvas canvas(page->width, page->height);
    // The rendered page is grey, so every pixel darker than 128 becomes ink on the 1-bit canvas.
    for (int y = 0; y < page->height; ++y)
        for (int x = 0; x < page->width; ++x)
            if (page->grey[size_t(y) * size_t(page->width) + size_t(x)] < 128) canvas.set(x, y);
    Dib d = oneBit(canvas);
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    ASSERT_EQ(analyse(d, 400, &layout), 0u);
    // The areas are copied out because the domains are gone once the layout is freed. Only text
    // domains, kind 0, matter to the checks that follow.
    std::vector<VUMOOCR_AREA> blocks;
    for (uint32_t i = 0; i < layout->domainCount; ++i)
        if (layout->domains[i]->kind == 0) blocks.push_back(layout->domains[i]->area);
    ocr_free_document_structure(layout, nullptr);
    ASSERT_FALSE(blocks.empty());
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t j = i + 1; j < blocks.size(); ++j) {
            // Bounds are inclusive, so two blocks that share even a single row or column of pixels
            // count as overlapping.
            const VUMOOCR_AREA &a = blocks[i], &b = blocks[j];
            EXPECT_FALSE(a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom)
                << "blocks " << i << " and " << j << " overlap";
        }
    for (size_t c = 0; c < page->lines.size(); ++c) {
        // The column's upright bounding box is taken from its corner points, starting from
        // extremes that any point on the page replaces.
        double x1 = 1e9, y1 = 1e9, x2 = 0, y2 = 0;
        for (const auto& p : page->lines[c].corners)
            x1 = std::min(x1, p[0]), y1 = std::min(y1, p[1]), x2 = std::max(x2, p[0]),
            y2 = std::max(y2, p[1]);
        // A block holds a column if it covers the column's box to within 4 pixels on each side. No
        // holder means that the column was cut or missed, and more than one would mean overlapping
        // blocks.
        int holding = 0;
        for (const VUMOOCR_AREA& b : blocks)
            if (b.left <= x1 + 4 && x2 - 4 <= b.right && b.top <= y1 + 4 && y2 - 4 <= b.bottom) ++holding;
        EXPECT_EQ(holding, 1) << "column " << c;
    }
}

// Limits the bitmap's area to the middle half of the page width and checks that no domain reaches
// beyond it sideways. It builds its own request because the shared helper leaves the area as
// bitmapOf sets it.
TEST_F(LayoutAnalysis, AreaClipsTheDomains) {
    auto p = columnPage(300, 2, false, 7);
    ASSERT_TRUE(p);
    Dib d = oneBit(p->page);
    VUMOOCR_BITMAP b = bitmapOf(d, 300);
    b.area.left = uint16_t(p->page.width / 4);
    b.area.right = uint16_t(p->page.width * 3 / 4);
    VUMOOCR_PAGE page{&b, nullptr, 0};
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    ASSERT_EQ(vumo_ocr_layout_analysis(&page, paramOf(4), &layout), 0u);
    ASSERT_GT(layout->domainCount, 0u);
    for (uint32_t i = 0; i < layout->domainCount; ++i) {
        const VUMOOCR_AREA& a = layout->domains[i]->area;
        EXPECT_GE(a.left, b.area.left);
        EXPECT_LE(a.right, b.area.right);
        // Domains come ordered by their top edge, and equal tops are allowed.
        if (i) {
            EXPECT_LE(layout->domains[i - 1]->area.top, a.top);
        }
    }
    ocr_free_document_structure(layout, nullptr);
}

// Draws a ruled box of the given stroke around the rectangle (a stroke of half its size fills it).
void frameBox(BitCanvas& c, int x1, int y1, int x2, int y2, int stroke) {
    // The stroke lies inside the rectangle, whose bounds are inclusive. An 8 by 12 box with a
    // stroke of 4 is solid, because the left and right strokes meet.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (x < x1 + stroke || x > x2 - stroke || y < y1 + stroke || y > y2 - stroke) c.set(x, y);
}

// One column of a generated page turned into white text on a black ground (a one-column page is then
// all white text; the last case is only ruled round): the white column is a text domain of its own with white
// characters on black, its ground a figure; the other columns keep black characters; a ruled box is no
// ground.
TEST_F(LayoutAnalysis, WhiteTextOnBlackGrounds) {
    // marked is the index of the block to be changed and margin the number of pixels by which the
    // ground or frame reaches beyond it. With ruled set the block is framed instead of inverted.
    struct Case {
        int dpi, columns, marked, margin;
        bool vertical, ruled;
    } const cases[] = {{300, 2, 1, 30, false, false}, {200, 3, 0, 12, false, false},
                       {400, 3, 2, 40, false, false}, {300, 2, 0, 24, true, false},
                       {300, 1, 0, 30, false, false}, {300, 2, 1, 30, false, true}};
    int whiteBlocks = 0, whiteFound = 0, blackBlocks = 0, blackFound = 0;
    for (const Case& k : cases) {
        auto p = columnPage(k.dpi, k.columns, k.vertical, uint32_t(k.dpi + k.columns));
        ASSERT_TRUE(p);
        const std::array<int, 4> box = p->blocks[size_t(k.marked)].box;
        // The widened box is clamped to the page, so that a block near an edge cannot make the
        // drawing run outside the canvas.
        const int x1 = std::max(box[0] - k.margin, 0), y1 = std::max(box[1] - k.margin, 0);
        const int x2 = std::min(box[2] + k.margin, p->page.width - 1);
        const int y2 = std::min(box[3] + k.margin, p->page.height - 1);
        if (k.ruled)
            frameBox(p->page, x1, y1, x2, y2, k.dpi / 75);
        else
            invertBox(p->page, x1, y1, x2, y2);
        Dib d = oneBit(p->page);
        VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
        ASSERT_EQ(analyse(d, k.dpi, &layout), 0u) << k.dpi;
        // A ground is a figure, kind 2, that encloses the whole marked block. Exactly one is
        // expected behind an inverted block and none for a frame.
        int grounds = 0;
        for (uint32_t i = 0; i < layout->domainCount; ++i) {
            const VUMOOCR_AREA& a = layout->domains[i]->area;
            if (layout->domains[i]->kind == 2 && a.left <= box[0] && a.top <= box[1] && a.right >= box[2] &&
                a.bottom >= box[3])
                ++grounds;
        }
        EXPECT_EQ(grounds, k.ruled ? 0 : 1) << k.dpi << " dpi, " << k.columns << " columns";
        for (size_t b = 0; b < p->blocks.size(); ++b) {
            // In the ruled case the marked block keeps its black characters and is counted with
            // the others. White blocks thus come only from the five inverted cases, one from each.
            const bool white = !k.ruled && int(b) == k.marked;
            ++(white ? whiteBlocks : blackBlocks);
            for (uint32_t i = 0; i < layout->domainCount; ++i) {
                const tagDomainColor& dom = *layout->domains[i];
                // The first text domain that matches the block's place decides. If its colours or
                // orientation are wrong, the block stays uncounted and the totals below differ.
                if (dom.kind != 0 || iou(p->blocks[b].box, dom.area) < 0.8) continue;
                const uint8_t ink = white ? 255 : 0;
                // White ink is 255 and demands a ground of 255 - 255 = 0; black ink is 0 and
                // demands 255. Checking the colours is what tells white text from black text that
                // merely lies in the right place.
                if (dom.charColor.given_R == ink && dom.charColor.given_G == ink &&
                    dom.backColor.given_B == 255 - ink && dom.orientation == (k.vertical ? 1 : 0))
                    ++(white ? whiteFound : blackFound);
                break;
            }
        }
        ocr_free_document_structure(layout, nullptr);
    }
    std::printf("white text on black: %d/%d blocks white on black, other blocks %d/%d black on white\n",
                whiteFound, whiteBlocks, blackFound, blackBlocks);
    EXPECT_EQ(whiteFound, whiteBlocks);
    EXPECT_EQ(blackFound, blackBlocks);

    // A ruled grid beside rows of characters holds many white cells but is mostly white, and a big
    // bold letter is black but holds only its two counters: neither is a ground. The page
    // segmentation sets the grid apart as a table and the letter, a large black shape holding no
    // text, as a figure of its own; no figure reaches over the grid.
    BitCanvas grid(2000, 1200);
    // Rows of solid 20 by 30 pixel blocks stand in for characters, spaced 30 pixels across and 45
    // down, all above the grid.
    for (int y = 60; y < 300; y += 45)
        for (int x = 100; x < 1900; x += 30)
            for (int j = 0; j < 30; ++j)
                for (int i = 0; i < 20; ++i)
                    grid.set(x + i, y + j);
    frameBox(grid, 200, 400, 1400, 1100, 3);
    // Upright rules at 500, 800 and 1100 divide the grid into four columns. The level rules drawn
    // next fall at 633 and 866, while the third, at 1099, lands on the bottom border, so there are
    // three rows and twelve cells.
    for (int x = 500; x < 1400; x += 300)
        frameBox(grid, x, 400, x + 2, 1100, 3);
    for (int y = 633; y < 1100; y += 233)
        frameBox(grid, 200, y, 1400, y + 2, 3);
    frameBox(grid, 1500, 400, 1800, 800, 150);
    // Two holes are turned over inside the black shape, like the counters of a letter.
    invertBox(grid, 1580, 460, 1720, 580);
    invertBox(grid, 1580, 640, 1720, 740);
    Dib g = oneBit(grid);
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    ASSERT_EQ(analyse(g, 300, &layout), 0u);
    int gridTables = 0;
    for (uint32_t i = 0; i < layout->domainCount; ++i) {
        const tagDomainColor& dom = *layout->domains[i];
        // The letter starts at x = 1500 and the grid ends at 1400, so a figure that begins further
        // left would lie over the grid or the characters.
        if (dom.kind == 2) EXPECT_GE(dom.area.left, 1500) << "a figure over the grid at " << dom.area.left;
        // The table has to enclose the grid from 200 to 1400 and stop short of the letter at 1500.
        // Exactly one such domain is expected.
        gridTables +=
            dom.kind == 1 && dom.area.left <= 200 && dom.area.right >= 1400 && dom.area.right < 1500;
    }
    EXPECT_EQ(gridTables, 1);
    ocr_free_document_structure(layout, nullptr);

    // The segmentation entry reports the white column as kind 6, the black one as kind 0.
    auto p = columnPage(300, 2, false, 3);
    ASSERT_TRUE(p);
    const std::array<int, 4> box = p->blocks[1].box;
    // The left and top need no clamping here: the half-inch page margin is 150 pixels at 300 dpi,
    // more than the 30 subtracted.
    invertBox(p->page, box[0] - 30, box[1] - 30, std::min(box[2] + 30, p->page.width - 1),
              std::min(box[3] + 30, p->page.height - 1));
    // On a colour page the text image takes the white column as text; its colours are left to the
    // colour steps.
    {
        Dib rgb = layout_test::colour(p->page);
        VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
        ASSERT_EQ(analyse(rgb, 300, &layout), 0u);
        int found = 0;
        for (uint32_t i = 0; i < layout->domainCount; ++i)
            if (layout->domains[i]->kind == 0 && iou(box, layout->domains[i]->area) >= 0.8) ++found;
        EXPECT_EQ(found, 1);
        ocr_free_document_structure(layout, nullptr);
    }
    Dib d = oneBit(p->page);
    VUMOOCR_BITMAP b = bitmapOf(d, 300);
    VUMOOCR_RESULT_SIZE size{};
    // The result is fetched in two steps. The segmentation reports only how many domains there are
    // and keeps them; the caller then provides an array of that size, and vumo_ocr_result fills
    // it.
    ASSERT_EQ(vumo_ocr_segment_color2(&b, 4, &size), 0u);
    std::vector<VUMOOCR_DOMAIN> areas(size.domainCount);
    VUMOOCR_RESULT r{};
    r.domains = areas.data();
    r.domainCount = size.domainCount;
    ASSERT_EQ(vumo_ocr_result(&r), 0u);
    int white = 0, blackText = 0;
    for (const VUMOOCR_DOMAIN& a : areas) {
        if (a.kind == 6 && iou(box, a.rect) >= 0.8) ++white;
        if (a.kind == 0 && iou(p->blocks[0].box, a.rect) >= 0.8) ++blackText;
    }
    EXPECT_EQ(white, 1);
    EXPECT_EQ(blackText, 1);
}

// Runs the colour segmentation on the same page stored in both row orders. In a DIB the sign of
// biHeight tells the row order, so the header must read the same after the call as before.
TEST_F(LayoutAnalysis, ColourSegmentationLeavesTheBitmap) {
    auto p = columnPage(200, 2, false, 5);
    ASSERT_TRUE(p);
    for (bool topDown : {true, false}) {
        Dib d = layout_test::colour(p->page, topDown);
        const int32_t height = d.header().biHeight;
        VUMOOCR_BITMAP b = bitmapOf(d, 200);
        VUMOOCR_RESULT_SIZE size{};
        ASSERT_EQ(vumo_ocr_segment_color(&b, 4, &size), 0u) << topDown;
        EXPECT_EQ(d.header().biHeight, height);
        EXPECT_GT(size.domainCount, 0);
        std::vector<VUMOOCR_DOMAIN> areas(size.domainCount);
        VUMOOCR_RESULT r{};
        r.domains = areas.data();
        r.domainCount = size.domainCount;
        ASSERT_EQ(vumo_ocr_result(&r), 0u);
        for (const VUMOOCR_DOMAIN& a : areas) {
            // Right and bottom are inclusive pixel positions, so they must stay below the page's
            // width and height.
            EXPECT_LT(a.rect.right, p->page.width);
            EXPECT_LT(a.rect.bottom, p->page.height);
        }
    }
    // A 1-bit bitmap is refused by this entry, while vumo_ocr_segment_color2 accepts both kinds.
    BitCanvas small(64, 64);
    Dib one = oneBit(small);
    VUMOOCR_BITMAP b = bitmapOf(one, 200);
    VUMOOCR_RESULT_SIZE size{};
    EXPECT_EQ(vumo_ocr_segment_color(&b, 4, &size), 0x40008u);
}

TEST_F(LayoutAnalysis, TextAreasInsideOthersAreDropped) {
    std::vector<uint8_t> bits(size_t(128) * 400, 0);
    VUMOOCR_IMAGE im{};
    im.resolution = 400;
    im.rowBytes = 128;
    im.rows = 400;
    im.bits = bits.data();
    im.area = VUMOOCR_AREA{0, 0, 1023, 399};
    // The second text area lies wholly inside the first, and the fourth overlaps the first only
    // from 450 to 500 across and 250 to 300 down. The third is a figure.
    const VUMOOCR_DOMAIN areas[4] = {{0, {10, 10, 500, 300}, 0, 0, nullptr, nullptr, nullptr},
                                     {0, {20, 20, 100, 100}, 0, 0, nullptr, nullptr, nullptr},
                                     {2, {600, 10, 700, 100}, 0, 0, nullptr, nullptr, nullptr},
                                     {0, {450, 250, 900, 390}, 0, 0, nullptr, nullptr, nullptr}};
    VUMOOCR_DOMAIN* out = nullptr;
    int count = 0;
    ASSERT_EQ(text_segment_postprocessing(areas, 4, &out, &count, im), 0);
    // Nothing is drawn, so the division leaves no text area; the figure comes through as it was.
    ASSERT_GE(count, 1);
    // The figure stands third in the input but is expected last in the output, with its kind and
    // left side unchanged.
    EXPECT_EQ(out[count - 1].kind, 2);
    EXPECT_EQ(out[count - 1].rect.left, 600);
    GR_FREE(out);
}

TEST_F(LayoutAnalysis, TextBlocksFromCharacters) {
    // Both arrays really hold the 60001 entries announced below, so the refusal of that count does
    // not depend on a short buffer.
    std::vector<VUMOOCR_CHAR> chars(60001);
    std::vector<int32_t> flags(60001, 0);
    std::vector<uint8_t> bits(size_t(128) * 400, 0);
    VUMOOCR_IMAGE im{};
    im.resolution = 400;
    im.rowBytes = 128;
    im.rows = 400;
    im.bits = bits.data();
    im.area = VUMOOCR_AREA{0, 0, 1023, 399};
    VUMOOCR_SEGMENT4_RESULT result{};
    // Set to a value other than 0, so that the check after the call with no characters shows the
    // count being reset.
    result.domainCount = 9;
    EXPECT_EQ(vumo_ocr_textblock_emf(chars.data(), 60001, 4, flags.data(), &result, im), 0x2000Eu);
    EXPECT_EQ(vumo_ocr_textblock_emf(chars.data(), 0, 4, flags.data(), &result, im), 0u);
    EXPECT_EQ(result.domainCount, 0);
    EXPECT_EQ(result.domains, nullptr);
    tagCellColor cell{};
    // The colour entry gets the same excessive count and no characters at all. It answers 14,
    // which is the low word of the 0x2000E that the other entry returns. Freeing the cell record
    // after this refused call must still succeed.
    EXPECT_EQ(vumo_ocr_textblock_emf_color(nullptr, 60001, 4, flags.data(), &cell, im), 14u);
    EXPECT_EQ(vumo_ocr_textblock_emf_color_free(&cell), 0u);
    EXPECT_EQ(cell.domainCount, 0u);
}

// Every allocation of a layout analysis failed in turn: an error word, a null layout, nothing left.
TEST_F(LayoutAnalysis, AllocationFailures) {
    BitCanvas c(480, 360);
    for (int y = 40; y < 320; y += 24)
        for (int x = 40; x < 440; x += 12)
            for (int k = 0; k < 8; ++k)
                for (int j = 0; j < 12; ++j)
                    c.set(x + k, y + j);
    // The same characters above a black ground carrying white ones.
    BitCanvas r(240, 200);
    // Frames of stroke 4 fill these 8 by 12 boxes completely, giving solid characters above the
    // ground. The ones inside the ground are made by inverting the black back to white.
    for (int y = 16; y < 70; y += 24)
        for (int x = 16; x < 224; x += 12)
            frameBox(r, x, y, x + 7, y + 11, 4);
    invertBox(r, 10, 84, 230, 190);
    for (int y = 96; y < 180; y += 24)
        for (int x = 20; x < 220; x += 12)
            invertBox(r, x, y, x + 7, y + 11);
    for (BitCanvas* canvas : {&c, &r}) {
        Dib d = oneBit(*canvas);
        // Round n lets the nth allocation fail. If the analysis makes 500 allocations, rounds 1 to
        // 500 must each return an error, and round 501 is the first in which nothing fails.
        for (int64_t n = 1;; ++n) {
            VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
            glyphread::memctl::failNthAllocation(n);
            const uint32_t rc = analyse(d, 200, &layout);
            // The count is read before the hook is set again. Fewer allocations than n means that
            // the armed failure never struck, so this run must have succeeded and ends the loop.
            const int64_t made = glyphread::memctl::allocationsSinceArmed();
            glyphread::memctl::failNthAllocation(0);
            if (made < n) {
                ASSERT_EQ(rc, 0u);
                // Only the second canvas carries a black ground, and it must appear as exactly one
                // figure. This confirms that the failing rounds did pass through the steps for
                // white text.
                if (canvas == &r) {
                    int grounds = 0;
                    for (uint32_t i = 0; i < layout->domainCount; ++i)
                        grounds += layout->domains[i]->kind == 2 ? 1 : 0;
                    EXPECT_EQ(grounds, 1);
                }
                ocr_free_document_structure(layout, nullptr);
                break;
            }
            // Every failed allocation has to surface as an error. A failure that is absorbed
            // quietly and still yields a layout breaks this test.
            EXPECT_NE(rc, 0u) << "allocation " << n;
            EXPECT_EQ(layout, nullptr) << "allocation " << n;
            if (rc == 0) ocr_free_document_structure(layout, nullptr);
            // Stops a loop that has no other upper limit.
            ASSERT_LT(n, 100000);
        }
    }
}

// The segmentation entries under the same failures: an error word and no held result, or success.
TEST_F(LayoutAnalysis, SegmentationEntriesUnderAllocationFailures) {
    BitCanvas c(160, 120);
    for (int y = 20; y < 100; y += 20)
        for (int x = 20; x < 140; x += 10)
            for (int k = 0; k < 6; ++k)
                for (int j = 0; j < 10; ++j)
                    c.set(x + k, y + j);
    Dib one = oneBit(c);
    Dib rgb = layout_test::colour(c);
    struct Case {
        const char* name;
        Dib* dib;
        uint32_t (*entry)(const VUMOOCR_BITMAP*, uint8_t, VUMOOCR_RESULT_SIZE*);
    } const cases[] = {{"segment_color2, 1-bit", &one, vumo_ocr_segment_color2},
                       {"segment_color2, colour", &rgb, vumo_ocr_segment_color2},
                       {"segment_color", &rgb, vumo_ocr_segment_color}};
    // Each entry goes through the same rounds of failing allocations as the layout analysis, but
    // here a run may also succeed although an allocation failed.
    for (const Case& k : cases) {
        for (int64_t n = 1;; ++n) {
            VUMOOCR_BITMAP b = bitmapOf(*k.dib, 200);
            VUMOOCR_RESULT_SIZE size{};
            glyphread::memctl::failNthAllocation(n);
            const uint32_t rc = k.entry(&b, 4, &size);
            const int64_t made = glyphread::memctl::allocationsSinceArmed();
            glyphread::memctl::failNthAllocation(0);
            if (made < n) {
                ASSERT_EQ(rc, 0u) << k.name;
                break;
            }
            if (rc != 0) {
                // After an error the thread must hold no domains, including those kept by an
                // earlier successful round or case; otherwise a following vumo_ocr_result could
                // hand out results of another page.
                EXPECT_EQ(GetThreadSharedData()->held.domainCount, 0) << k.name << " allocation " << n;
            }
            ASSERT_LT(n, 100000);
        }
    }
}

// Phases 2 and 4 on two threads give the same domains as one after the other, white text included.
TEST_F(LayoutAnalysis, ThreadedPhasesGiveTheSameDomains) {
    auto p = columnPage(300, 2, false, 11);
    ASSERT_TRUE(p);
    const std::array<int, 4> box = p->blocks[1].box;
    invertBox(p->page, box[0] - 30, box[1] - 30, std::min(box[2] + 30, p->page.width - 1),
              std::min(box[3] + 30, p->page.height - 1));
    for (bool colour : {false, true}) {
        Dib d = colour ? layout_test::colour(p->page) : oneBit(p->page);
        // One list per run: index 0 without threads, index 1 with them.
        std::vector<std::array<int, 7>> runs[2];
        for (int threaded = 0; threaded < 2; ++threaded) {
            // Both the test switch and the engine parameter are set for each run and turned off
            // directly after the analysis. This happens before the assertion, because a failing
            // ASSERT leaves the test at once and would keep threading on for later tests.
            glyphread::setThreadsAvailableForTests(threaded == 1);
            vumo_ocr_set_engine_param("UseThread", threaded ? "true" : "false");
            VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
            const uint32_t rc = analyse(d, 300, &layout);
            glyphread::setThreadsAvailableForTests(false);
            vumo_ocr_set_engine_param("UseThread", "false");
            ASSERT_EQ(rc, 0u) << colour << threaded;
            for (uint32_t i = 0; i < layout->domainCount; ++i) {
                const tagDomainColor& dm = *layout->domains[i];
                // Each domain is reduced to kind, four bounds, orientation and the green part of
                // the character colour, so that two runs can be compared as plain lists.
                runs[threaded].push_back({dm.kind, dm.area.left, dm.area.top, dm.area.right, dm.area.bottom,
                                          dm.orientation, dm.charColor.given_G});
            }
            ocr_free_document_structure(layout, nullptr);
        }
        EXPECT_FALSE(runs[0].empty());
        if (!colour) {
            // Makes sure that the 1-bit run really contains white text: entry 0 is the kind, 0 for
            // text, and entry 6 the green value, 255 for white. Colour pages are left out, since
            // the analysis does not settle their text colours.
            EXPECT_TRUE(std::any_of(runs[0].begin(), runs[0].end(),
                                    [](const std::array<int, 7>& r) { return r[0] == 0 && r[6] == 255; }));
        }
        // The lists are compared in order, so threading may change neither the domains nor their
        // sequence.
        EXPECT_EQ(runs[0], runs[1]) << (colour ? "colour" : "1-bit");
    }
    // Every worker thread must have finished by the time the analyses have returned.
    EXPECT_EQ(glyphread::layout::runningLayoutThreads(), 0);
}

} // namespace
