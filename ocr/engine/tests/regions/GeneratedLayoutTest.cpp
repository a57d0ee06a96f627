// Generated pages of one to three columns, Latin and Japanese, in rows and in vertical columns, at
// 300 and 400 dpi, some with a table, a box and a figure by the last column: the page front ends'
// text regions read back against the columns' truth.
#include "ColumnPagesUtil.h"
#include "RegionsTestUtil.h"

#include "glyphread/Label.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/ColumnPage.h"
#include "regions/ryouiki/DocSegment.h"

#include <cstdio>
#include <string>

using namespace regions_test;
using namespace qv::pagegen;

namespace {

// The width handed over is the padded row width, rowBytes x 8 pixels, not the width of the
// drawing. The table and the band list come back in the engine's memory, so the labels are copied
// out before both are freed with GR_FREE, and the caller owns a plain vector. A failing return
// code is recorded without stopping the test.
std::vector<LB> labelsOf(const BitCanvas& page) {
    LB* table = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    EXPECT_EQ(GetLabelData(&table, &count, page.bits.data(), page.rowBytes * 8, page.height, page.rowBytes,
                           &bandCount, &bands, nullptr),
              0);
    std::vector<LB> out(table, table + count);
    GR_FREE(table);
    GR_FREE(bands);
    return out;
}

// Intersection over union of two boxes whose corners are inclusive, hence the + 1 in every extent.
// A box of columns and rows 0..99 against a region of the same columns and rows 10..109 shares 100
// x 90 = 9000 pixels of a union of 11000, which is 0.818 and just passes the limit of 0.8 used
// below.
double iou(const std::array<int, 4>& a, const RyouikiResult& r) {
    const int ix = std::min(a[2], int(r.xe)) - std::max(a[0], int(r.xs)) + 1;
    const int iy = std::min(a[3], int(r.ye)) - std::max(a[1], int(r.ys)) + 1;
    // Boxes apart on both axes have two negative extents, whose product would count as a positive
    // area without this return.
    if (ix <= 0 || iy <= 0) return 0;
    const double inter = double(ix) * iy;
    const double areaA = double(a[2] - a[0] + 1) * (a[3] - a[1] + 1);
    const double areaB = double(r.xe - r.xs + 1) * (r.ye - r.ys + 1);
    return inter / (areaA + areaB - inter);
}

// Share of a's area that lies in r.
double covered(const std::array<int, 4>& a, const RyouikiResult& r) {
    const int ix = std::min(a[2], int(r.xe)) - std::max(a[0], int(r.xs)) + 1;
    const int iy = std::min(a[3], int(r.ye)) - std::max(a[1], int(r.ys)) + 1;
    if (ix <= 0 || iy <= 0) return 0;
    return double(ix) * iy / (double(a[2] - a[0] + 1) * (a[3] - a[1] + 1));
}

// Both ranges are closed: a box and a region that share a single pixel already meet.
bool meets(const std::array<int, 4>& a, const RyouikiResult& r) {
    return a[0] <= r.xe && r.xs <= a[2] && a[1] <= r.ye && r.ys <= a[3];
}

// Counts summed over pages for one front end or one kind of page. add judges blocks, gutters and
// elements, addLines judges single lines; they are independent, and a tally that never sees
// addLines prints no line recall.
struct Tally {
    int blocks = 0, found = 0, rightDirection = 0, crossings = 0, pages = 0, acrossElements = 0;
    void add(const ColumnPage& p, const RyouikiList& list, const std::string& what) {
        ++pages;
        const int across = regionsAcrossElements(p, list);
        acrossElements += across;
        if (across && getenv("SHOW_MISSED"))
            std::printf("  %s: %d regions on its elements\n", what.c_str(), across);
        for (const ColumnBlock& b : p.blocks) {
            ++blocks;
            // Starting at 0 with a strict comparison leaves match null until some text region
            // overlaps the block. The later read of match->attr1 is reached only with best at 0.8
            // or more, so match is set by then.
            double best = 0;
            const RyouikiResult* match = nullptr;
            for (int i = 0; i < list.count; ++i) {
                const RyouikiResult& r = list.records[i];
                // Only text regions can match a block, but the gutter loop further down takes
                // regions of every kind, so a table region lying over two columns would count as a
                // crossing.
                if (r.kind != RYOU_TEXT) continue;
                const double v = iou(b.box, r);
                if (v > best) best = v, match = &r;
            }
            if (best >= 0.8) {
                ++found;
                // attr1 is expected to be 1 on vertical pages and 0 on pages in rows. Blocks that
                // were not found are left out, so the direction rate is a share of found and not
                // of blocks.
                rightDirection += match->attr1 == (p.vertical ? 1 : 0) ? 1 : 0;
            } else {
                if (getenv("SHOW_MISSED"))
                    std::printf("  missed %s block %d,%d-%d,%d best IoU %.2f\n", what.c_str(), b.box[0],
                                b.box[1], b.box[2], b.box[3], best);
            }
        }
        for (int i = 0; i < list.count; ++i) {
            int met = 0;
            for (const ColumnBlock& b : p.blocks)
                met += meets(b.box, list.records[i]) ? 1 : 0;
            // A region counts once however many blocks it meets: over three columns met is 3 and
            // crossings still grows by 1.
            crossings += met > 1 ? 1 : 0;
            if (met > 1 && getenv("SHOW_MISSED"))
                std::printf("  %s: region %d,%d-%d,%d crosses a gutter\n", what.c_str(), list.records[i].xs,
                            list.records[i].ys, list.records[i].xe, list.records[i].ye);
        }
    }
    // Lines of the truth found as regions of their own, and lines that lie whole in one region.
    int lines = 0, linesFound = 0, linesWhole = 0;
    // Judges each true line in two ways. A region around the line alone makes it found; a region
    // around a whole block makes it only whole. For a line of 40 rows in a region of the same
    // width and 160 rows, iou is 0.25 while covered is 1.
    void addLines(const ColumnPage& p, const RyouikiList& list) {
        for (const ColumnBlock& b : p.blocks)
            for (const auto& l : b.lines) {
                ++lines;
                bool found = false, whole = false;
                for (int i = 0; i < list.count; ++i) {
                    const RyouikiResult& r = list.records[i];
                    found = found || iou(l, r) >= 0.8;
                    whole = whole || covered(l, r) >= 0.95;
                }
                linesFound += found ? 1 : 0;
                linesWhole += whole ? 1 : 0;
            }
    }
    // The std::max calls keep a tally without blocks from dividing by zero; it prints a block
    // recall of 0/0 and 0.0 %.
    void print(const char* name) const {
        if (lines)
            std::printf("%s: line recall %d/%d, lines whole in one region %d/%d\n", name, linesFound, lines,
                        linesWhole, lines);
        std::printf(
            "%s: %d pages, block recall %d/%d (%.1f %%), direction %d/%d, regions across a gutter %d, "
            "across a table, box or figure %d\n",
            name, pages, found, blocks, 100.0 * found / std::max(blocks, 1), rightDirection,
            std::max(found, 1), crossings, acrossElements);
    }
};

// Owns the regions a front end returns. The children arrays are freed first because their pointers
// lie in the records. Being a destructor, it also runs when an ASSERT leaves the test in the
// middle of a page.
struct List {
    RyouikiList list{nullptr, 0, 0};
    ~List() {
        for (int i = 0; list.records && i < list.count; ++i)
            GR_FREE(list.records[i].children);
        GR_FREE(list.records);
    }
};

// The 40 pages: resolution, script and direction, and column count vary fastest to slowest.
std::optional<ColumnPage> makePage(int i, std::string* what) {
    PageLayout l;
    l.dpi = i % 2 ? 400 : 300;
    // Pairs of pages share a kind, one at each resolution: pages 0 and 1 are Latin, 2 and 3
    // Japanese in rows, 4 and 5 Japanese in vertical columns, and then it repeats.
    const int kind = (i / 2) % 3;
    l.script = kind == 0 ? Script::Latin : Script::Cjk;
    l.vertical = kind == 2;
    // 8.27 inches in pixels, rounded up to a multiple of 32. At 300 dpi 2481 becomes 2496, at 400
    // dpi 3308 becomes 3328.
    l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
    l.heightPx = l.dpi * 600 / 100;
    l.marginInch = 0.5;
    l.seed = uint32_t(i + 1);
    // The column count changes every six pages, once all kinds and resolutions have had their
    // turn: pages 0 to 5 have one column, 6 to 11 two, 12 to 17 three, and page 18 starts again
    // with one.
    const int columns = 1 + (i / 6) % 3;
    *what = std::to_string(l.dpi) + " dpi " + (kind == 0 ? "Latin" : "Japanese") +
            (l.vertical ? " vertical" : "") + " " + std::to_string(columns) + " col" +
            (extrasFor(i) == ColumnExtras::None ? "" : " with table, box and figure");
    std::string error;
    auto p = renderColumns(l, columns, l.dpi / 3, &error, extrasFor(i));
    // A page that cannot be drawn is recorded as a failure here and returned empty; the caller
    // then skips it and goes on with the next one.
    EXPECT_TRUE(p) << error;
    return p;
}

// The white space between neighbouring columns, as areas of the page to leave out.
std::vector<VUMOOCR_AREA> guttersOf(const ColumnPage& p) {
    std::vector<VUMOOCR_AREA> out;
    // Starting at the second block gives one gutter for each neighbouring pair, and an empty list
    // for a page of one block.
    for (size_t k = 1; k < p.blocks.size(); ++k) {
        const auto& a = p.blocks[k - 1].box;
        const auto& b = p.blocks[k].box;
        // On vertical pages the blocks follow one another down the page, so the gutter is a band
        // of rows: with one block ending at row 999 and the next starting at 1100 it is rows 1000
        // to 1099, over the columns of both. On pages in rows the axes change places. Either way
        // the blocks must come in page order with white between them, or the area would be turned
        // inside out.
        if (p.vertical)
            out.push_back({uint16_t(std::min(a[0], b[0])), uint16_t(a[3] + 1), uint16_t(std::max(a[2], b[2])),
                           uint16_t(b[1] - 1)});
        else
            out.push_back({uint16_t(a[2] + 1), uint16_t(std::min(a[1], b[1])), uint16_t(b[0] - 1),
                           uint16_t(std::max(a[3], b[3]))});
    }
    return out;
}

TEST(RegionGeneratedLayout, TextRegionsMatchTheColumns) {
    attach();
    // The tables on the pages go to the table module, bound as the engine's start-up binds it.
    glyphread::modules::bindLinkedModules();
    // The line-mode front end is told apart by page kind: rows of one column, rows of several
    // columns, vertical columns; and run a second time with the gutters left out of the area.
    Tally page, lineMode, rowsOneColumn, rowsColumns, verticalColumns, rowsSeparated, verticalSeparated;
    for (int i = 0; i < 40; ++i) {
        std::string what;
        const auto p = makePage(i, &what);
        if (!p) continue;
        const std::vector<LB> labels = labelsOf(p->page);
        ASSERT_GT(labels.size(), 20u) << what;
        const int w = p->page.rowBytes * 8, h = p->page.height;
        VUMOOCR_IMAGE record{};
        record.resolution = uint16_t(p->dpi);
        record.rowBytes = uint16_t(p->page.rowBytes);
        record.rows = uint16_t(h);
        // The area's corners are inclusive, so the last column and row are w - 1 and h - 1. The
        // record starts zeroed and keeps no areas to leave out; the two later records are copies
        // of it.
        record.area = {0, 0, uint16_t(w - 1), uint16_t(h - 1)};
        uint16_t f = 0;
        List a;
        ASSERT_EQ(doc_segment(p->page.bits.data(), w, h, 2, &a.list, labels.data(), record,
                              uint16_t(labels.size()), int16_t(p->dpi), &f),
                  0)
            << what;
        page.add(*p, a.list, "page " + what);
        // The text-block front end is given the table, box and figure as its callers give them.
        const std::vector<VUMOOCR_AREA> elements = elementAreas(*p);
        const BitCanvas text = withoutElements(*p);
        // The labels must describe the same bitmap that is segmented. Once the elements are taken
        // off the page it is labelled again; a page without elements reuses the labels it has.
        const std::vector<LB> textLabels = p->elements.empty() ? labels : labelsOf(text);
        VUMOOCR_IMAGE textRecord = record;
        // The record only points into the vector, so elements has to outlive the call. The cast is
        // there because the field is a pointer to non-const while the vector is const.
        textRecord.outAreas = const_cast<VUMOOCR_AREA*>(elements.data());
        textRecord.outAreaCount = uint16_t(elements.size());
        List b;
        ASSERT_EQ(doc_segment_tb(text.bits.data(), w, h, 2, &b.list, textLabels.data(),
                                 uint16_t(textLabels.size()), int16_t(p->dpi), &f, textRecord, 0, 1, 0,
                                 nullptr, 0),
                  0)
            << what;
        lineMode.add(*p, b.list, "line mode " + what);
        // Vertical pages go to one tally whatever their column count; only pages in rows are
        // divided by it. The same regions are counted in lineMode and in the tally chosen here.
        Tally& kind = p->vertical ? verticalColumns : p->blocks.size() == 1 ? rowsOneColumn : rowsColumns;
        kind.add(*p, b.list, "line mode " + what);
        kind.addLines(*p, b.list);
        if (p->blocks.size() > 1) {
            std::vector<VUMOOCR_AREA> gutters = guttersOf(*p);
            // The record copied below has no areas of its own, so the elements have to be added to
            // the gutters again.
            gutters.insert(gutters.end(), elements.begin(), elements.end());
            VUMOOCR_IMAGE separated = record;
            separated.outAreas = gutters.data();
            separated.outAreaCount = uint16_t(gutters.size());
            List c;
            ASSERT_EQ(doc_segment_tb(text.bits.data(), w, h, 2, &c.list, textLabels.data(),
                                     uint16_t(textLabels.size()), int16_t(p->dpi), &f, separated, 0, 1, 0,
                                     nullptr, 0),
                      0)
                << what;
            Tally& t = p->vertical ? verticalSeparated : rowsSeparated;
            t.add(*p, c.list, "line mode, gutters left out, " + what);
            t.addLines(*p, c.list);
        }
        // SHOW_REGIONS holds the number of a page, from 0 to 39, whose first 30 line-mode regions
        // are printed. The first test keeps a null pointer away from atoi.
        if (getenv("SHOW_REGIONS") && i == atoi(getenv("SHOW_REGIONS"))) {
            for (int k = 0; k < b.list.count && k < 30; ++k)
                std::printf("region %d: %d,%d-%d,%d kind %d dir %d lines %u\n", k, b.list.records[k].xs,
                            b.list.records[k].ys, b.list.records[k].xe, b.list.records[k].ye,
                            b.list.records[k].kind, b.list.records[k].attr1, b.list.records[k].childCount);
            std::printf("regions %d\n", b.list.count);
        }
    }
    page.print("doc_segment");
    lineMode.print("doc_segment_tb, text-block flag clear");
    rowsOneColumn.print("  rows, one column");
    rowsColumns.print("  rows, columns");
    verticalColumns.print("  vertical columns");
    rowsSeparated.print("  rows, columns, gutters left out");
    verticalSeparated.print("  vertical columns, gutters left out");
    // The rates are compared as integer products, which avoids rounding: with 80 blocks, 76 found
    // give 7600 against 7600 and pass, while 75 fail.
    EXPECT_GE(page.found * 100, page.blocks * 95);
    EXPECT_GE(page.rightDirection * 100, page.found * 98);
    EXPECT_EQ(page.crossings, 0);
    EXPECT_EQ(page.acrossElements, 0);
    // Line mode stacks rows into a block only when both their ends agree, so ragged rows stay
    // blocks of their own; vertical columns, whose tops agree, are stacked in runs. Its last line
    // pass joins aligned pieces of a row as far apart as they lie with nothing between; the white
    // gutters the front end finds between the columns keep their rows apart.
    EXPECT_GE(rowsOneColumn.linesFound * 100, rowsOneColumn.lines * 85);
    EXPECT_EQ(lineMode.crossings, 0);
    EXPECT_EQ(lineMode.acrossElements, 0);
    EXPECT_EQ(rowsSeparated.crossings + verticalSeparated.crossings, 0);
    EXPECT_EQ(rowsSeparated.acrossElements + verticalSeparated.acrossElements, 0);
    EXPECT_GE(rowsSeparated.linesFound * 100, rowsSeparated.lines * 75);
    // Vertical lines are stacked into blocks, so a region for each line cannot be asked for; the
    // check is that a line is not cut, with at least 95 % of its area in one region.
    EXPECT_GE(verticalSeparated.linesWhole * 100, verticalSeparated.lines * 95);
}

} // namespace

#include "api/SegmentGlobals.h"
#include "lineexe/Nest.h"
#include "regions/ryouiki/Bases.h"
#include "regions/ryouiki/TreeExtract.h"
#include "regions/ryouiki/WhiteSpace.h"

namespace {

// The layout analysis: white-space separators among the components, bases restricted by them, the
// layout tree and block merging. No block may take in two columns.
TEST(RegionGeneratedLayout, LayoutTreeKeepsGuttersOfWhiteSpace) {
    attach();
    int pages = 0, crossings = 0, blocks = 0;
    for (int i = 0; i < 12; ++i) {
        PageLayout l;
        l.dpi = i % 2 ? 400 : 300;
        // The script changes every two pages, and only pages 6 and 7 of the twelve are vertical,
        // both Japanese.
        l.script = i % 4 < 2 ? Script::Latin : Script::Cjk;
        l.vertical = i % 8 >= 6;
        l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
        l.heightPx = l.dpi * 500 / 100;
        l.marginInch = 0.4;
        l.seed = uint32_t(100 + i);
        std::string error;
        // The expression reads as 2 + (i % 3) / 2, so every third page has three columns and the
        // others two. The gutter is 75 pixels at both resolutions, which makes it narrower on
        // paper at 400 dpi.
        const auto p = renderColumns(l, 2 + i % 3 / 2, 75, &error);
        ASSERT_TRUE(p) << error;
        const std::vector<LB> labels = labelsOf(p->page);
        std::vector<LB> merged(labels.size());
        uint16_t mergedCount = 0;
        ASSERT_EQ(nest2d(labels.data(), uint16_t(labels.size()), merged.data(), &mergedCount), 0);
        const int w = p->page.rowBytes * 8, h = p->page.height;
        SpaceRectList space{};
        space.area = SpaceRect{0, 0, 0, uint16_t(w - 1), uint16_t(h - 1), 0, 0};
        space.rects =
            static_cast<SpaceRect*>(GR_MALLOC(sizeof(SpaceRect) * std::max<size_t>(mergedCount, 1)));
        for (uint16_t k = 0; k < mergedCount; ++k)
            space.rects[space.count++] =
                SpaceRect{0, merged[k].xs, merged[k].ys, merged[k].xe, merged[k].ye, 0, 0};
        th_wnum = 4 * mergedCount + 100;
        ASSERT_EQ(generate_emptyrects_p(&space, 60, 4 * l.dpi), 0);
        OwnedSet separators, bases, chars, lines, blockSet;
        // The list begins with the merged components; the empty rectangles the generator found are
        // appended behind them, so only entries from mergedCount on become separators. They are
        // read through space.rects again, since the buffer was allocated for the components alone.
        for (uint32_t k = mergedCount; k < space.count; ++k) {
            const SpaceRect& r = space.rects[k];
            // An empty rectangle wider than it is high becomes a horizontal rule, any other a
            // vertical one, a square included.
            separators.add(rect(r.xe - r.xs > r.ye - r.ys ? ELEM_RULE_H : ELEM_RULE_V, r.xs, r.ys, r.xe, r.ye,
                                0, ELEM_FIXED));
        }
        GR_FREE(space.rects);
        ASSERT_EQ(lbl2base(merged.data(), mergedCount, w, h, &separators.set, &bases.set), 0);
        ASSERT_EQ(tree_extract3(&bases.set, &chars.set, &lines.set, &blockSet.set, &separators.set, 400), 0u)
            << i;
        ++pages;
        for (uint16_t k = 0; k < blockSet.set.count; ++k) {
            const Element* b = blockSet[k];
            int met = 0;
            for (const ColumnBlock& c : p->blocks)
                met +=
                    c.box[0] <= b->xe && b->xs <= c.box[2] && c.box[1] <= b->ye && b->ys <= c.box[3] ? 1 : 0;
            crossings += met > 1 ? 1 : 0;
            ++blocks;
        }
        DelElemset(&blockSet.set);
        DelElemset(&lines.set);
        DelElemset(&chars.set);
    }
    std::printf("layout tree: %d pages, %d blocks, %d across a gutter of 75 pixels\n", pages, blocks,
                crossings);
    EXPECT_EQ(crossings, 0);
}

} // namespace
