// The line-based page segmentation (modes 0, 1 and 2 of the page entry) on generated column pages:
// text blocks against the columns' truth, the orientation rule, and pages with nothing on them.
#include "SegmentTestUtil.h"

#include "qv/pagegen/ColumnPage.h"
#include "qv/pagegen/LayoutElements.h"
#include "qv/pagegen/TableLayout.h"
#include "regions/ryouiki/DocSegment.h"

#include <optional>
#include <string>

using namespace segment_test;
using namespace qv::pagegen;

namespace {

struct LineSegment : ::testing::Test {
    void SetUp() override { attach(); }
};

// 40 pages of one to three columns. Horizontal pages in mode 0 and in mode 2 (the orientation
// decided), vertical ones in mode 1 and 2: the column blocks are text areas of their own, and no
// text area crosses the gutter between two columns.
TEST_F(LineSegment, TextBlocksOfGeneratedPages) {
    int blocks = 0, found = 0, crossing = 0, pages = 0, wideBlocks = 0, wideFound = 0;
    for (int i = 0; i < 40; ++i) {
        PageLayout l;
        l.dpi = i % 2 ? 400 : 300;
        const int kind = (i / 2) % 3;
        l.script = kind == 0 ? Script::Latin : Script::Cjk;
        l.vertical = kind == 2;
        l.widthPx = (l.dpi * 827 / 100 + 31) / 32 * 32;
        l.heightPx = l.dpi * 600 / 100;
        l.marginInch = 0.5;
        l.seed = uint32_t(i + 101);
        const int columns = 1 + (i / 6) % 3;
        std::string error;
        auto p = renderColumns(l, columns, l.dpi / 3, &error);
        ASSERT_TRUE(p) << error;
        for (const uint8_t mode : {uint8_t(l.vertical ? 1 : 0), uint8_t(2)}) {
            ++pages;
            VUMOOCR_RESULT_SIZE size{};
            ASSERT_EQ(vumo_ocr_segment(mode, &size, wholeOf(p->page, p->dpi)), 0u)
                << i << " mode " << int(mode);
            const auto areas = fetchDomains(size.domainCount);
            for (const ColumnBlock& b : p->blocks) {
                ++blocks;
                double best = 0;
                for (const VUMOOCR_DOMAIN& d : areas)
                    if (d.kind == 0) best = std::max(best, iou(b.box, d.rect));
                found += best >= 0.8;
                if (columns < 3) wideBlocks += 1, wideFound += best >= 0.8;
                if (best < 0.8)
                    std::printf("  page %d mode %d: block missed, best IoU %.2f\n", i, mode, best);
            }
            // A text area overlapping two column blocks crosses their gutter.
            for (const VUMOOCR_DOMAIN& d : areas) {
                if (d.kind != 0) continue;
                int touched = 0;
                for (const ColumnBlock& b : p->blocks)
                    touched += iou(b.box, d.rect) > 0;
                crossing += touched > 1;
            }
        }
    }
    std::printf("line-based segmentation: %d pages, block recall %d/%d (%.1f %%), on one or two columns "
                "%d/%d, %d crossing\n",
                pages, found, blocks, 100.0 * found / std::max(blocks, 1), wideFound, wideBlocks, crossing);
    EXPECT_GE(wideFound * 100, wideBlocks * 95);
    // In columns of three a paragraph's last line can be one short word without ascenders or
    // descenders: the line above is more than 1.5 times as high, and the gap to the next line is not
    // below 4/3 of its own height, so it joins neither and cuts its column in three.
    EXPECT_GE(found * 100, blocks * 90);
    EXPECT_EQ(crossing, 0);
}

// A column of text on the left; on the right a ruled table, a line-art figure, a box ruled on four
// sides holding a paragraph and a halftone photograph. Truth: the column, the table's outer frame,
// the figure, the box, the paragraph inside it and the photograph.
struct ElementPage {
    BitCanvas page{8, 8};
    int dpi = 300;
    std::array<int, 4> column{}, table{}, figure{}, box{}, paragraph{}, photo{};
};

std::optional<ElementPage> elementPage(int dpi, Script script, bool vertical, uint32_t seed) {
    PageLayout l;
    l.dpi = dpi;
    l.script = script;
    l.vertical = vertical;
    l.widthPx = (dpi * 827 / 100 + 31) / 32 * 32;
    l.heightPx = dpi * 900 / 100;
    l.marginInch = 0.5;
    l.seed = seed;
    std::string error;
    auto p = renderColumns(l, 1, dpi / 3, &error);
    EXPECT_TRUE(p) << error;
    if (!p) return std::nullopt;
    ElementPage out;
    out.dpi = dpi;
    out.page = p->page;
    BitCanvas& page = out.page;
    const int x1 = l.widthPx * 5 / 10, x2 = l.widthPx - dpi / 2;
    for (int y = 0; y < page.height; ++y)
        for (int x = x1 - dpi / 4; x < page.width; ++x)
            page.bits[size_t(y) * page.rowBytes + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    // The column's truth is the ink left of the cleared band.
    int left = page.width, top = page.height, right = -1, bottom = -1;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < x1; ++x)
            if (page.black(x, y))
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    out.column = {left, top, right, bottom};
    TableLayout t;
    t.dpi = dpi;
    t.marginMm = 3;
    t.colWidthsMm = {22, 22, 22};
    t.rowHeightsMm = {9, 9, 9, 9};
    t.thicknessPx = 2;
    t.text = true;
    t.seed = seed;
    const TablePage table = renderTable(t);
    const int tx = x1, ty = dpi / 2;
    for (int y = 0; y < table.height; ++y)
        for (int x = 0; x < table.width; ++x)
            if (table.black(x, y)) page.set(tx + x, ty + y);
    out.table = {tx + table.outer[0], ty + table.outer[1], tx + table.outer[2], ty + table.outer[3]};
    const ElementTruth f = drawFigure(page, x1, dpi * 5 / 2, x2, dpi * 7 / 2, 3);
    out.figure = {f.x1, f.y1, f.x2, f.y2};
    // The box: a paragraph rendered on a page of the box's inner size, copied in.
    const int by1 = dpi * 4, by2 = dpi * 6;
    const ElementTruth b = drawBox(page, x1, by1, x2, by2, kSidesAll, 3);
    out.box = {b.x1, b.y1, b.x2, b.y2};
    PageLayout inner = l;
    inner.widthPx = (x2 - x1 - dpi / 4) / 8 * 8;
    inner.heightPx = by2 - by1 - dpi / 4;
    inner.marginInch = 0.125;
    inner.seed = seed + 7;
    auto para = renderColumns(inner, 1, dpi / 3, &error);
    EXPECT_TRUE(para) << error;
    if (!para) return std::nullopt;
    const int ox = x1 + dpi / 8, oy = by1 + dpi / 8;
    for (int y = 0; y < para->page.height; ++y)
        for (int x = 0; x < para->page.width; ++x)
            if (para->page.black(x, y)) page.set(ox + x, oy + y);
    const auto& pb = para->blocks.front().box;
    out.paragraph = {ox + pb[0], oy + pb[1], ox + pb[2], oy + pb[3]};
    const ElementTruth ph = drawPhoto(page, x1, dpi * 13 / 2, x2, dpi * 17 / 2, 4, seed);
    out.photo = {ph.x1, ph.y1, ph.x2, ph.y2};
    return out;
}

bool meets(const std::array<int, 4>& a, const VUMOOCR_AREA& r) {
    return a[0] <= r.right && r.left <= a[2] && a[1] <= r.bottom && r.top <= a[3];
}

// On 40 pages the line-based segmentation sets the table, the figure, the box and the photograph
// apart (the photograph as a figure), segments the box's paragraph again as text of its own, no text
// area crosses the table, the figure or the photograph, and no text is taken for a figure.
TEST_F(LineSegment, TablesFiguresFramesAndPhotographsOfGeneratedPages) {
    int pages = 0, tables = 0, figures = 0, frames = 0, photos = 0, columns = 0, paragraphs = 0, crossing = 0,
        textAsFigure = 0;
    for (int i = 0; i < 40; ++i) {
        const int dpi = i % 2 ? 400 : 300;
        const int kind = (i / 2) % 3;
        const Script script = kind == 0 ? Script::Latin : Script::Cjk;
        const bool vertical = kind == 2;
        auto p = elementPage(dpi, script, vertical, uint32_t(i + 301));
        ASSERT_TRUE(p);
        for (const uint8_t mode : {uint8_t(vertical ? 1 : 0), uint8_t(2)}) {
            ++pages;
            VUMOOCR_RESULT_SIZE size{};
            const std::vector<uint8_t> before = p->page.bits;
            ASSERT_EQ(vumo_ocr_segment(mode, &size, wholeOf(p->page, p->dpi)), 0u)
                << i << " mode " << int(mode);
            EXPECT_TRUE(before == p->page.bits) << "the caller's page is left as it was";
            const auto areas = fetchDomains(size.domainCount);
            auto best = [&](const std::array<int, 4>& truth, int kind) {
                double v = 0;
                for (const VUMOOCR_DOMAIN& d : areas)
                    if (d.kind == kind) v = std::max(v, iou(truth, d.rect));
                return v;
            };
            const double vt = best(p->table, 1), vf = best(p->figure, 2), vb = best(p->box, 3);
            const double vc = best(p->column, 0), vp = best(p->paragraph, 0), vh = best(p->photo, 2);
            tables += vt >= 0.8, figures += vf >= 0.8, frames += vb >= 0.8, columns += vc >= 0.8,
                paragraphs += vp >= 0.8, photos += vh >= 0.8;
            if (vt < 0.8 || vf < 0.8 || vb < 0.8 || vc < 0.8 || vp < 0.8 || vh < 0.8)
                std::printf("  page %d mode %d: table %.2f figure %.2f frame %.2f column %.2f paragraph %.2f "
                            "photograph %.2f\n",
                            i, mode, vt, vf, vb, vc, vp, vh);
            for (const VUMOOCR_DOMAIN& d : areas) {
                crossing += d.kind == 0 &&
                            (meets(p->table, d.rect) || meets(p->figure, d.rect) || meets(p->photo, d.rect));
                textAsFigure += d.kind == 2 && (meets(p->column, d.rect) || meets(p->paragraph, d.rect));
            }
        }
    }
    std::printf(
        "line-based segmentation with elements: %d pages, tables %d, figures %d, frames %d, photographs %d, "
        "columns %d, framed paragraphs %d, text across a table, figure or photograph %d, text as a figure "
        "%d\n",
        pages, tables, figures, frames, photos, columns, paragraphs, crossing, textAsFigure);
    EXPECT_EQ(tables, pages);
    EXPECT_EQ(figures, pages);
    EXPECT_GE(photos * 100, pages * 95);
    EXPECT_EQ(textAsFigure, 0);
    EXPECT_GE(frames * 100, pages * 95);
    EXPECT_GE(columns * 100, pages * 95);
    EXPECT_GE(paragraphs * 100, pages * 95);
    EXPECT_EQ(crossing, 0);
}

// Components of at most 3 x 3 pixels are specks: nothing found, and no region array is left.
TEST_F(LineSegment, OnlySpecks) {
    std::vector<LB> labels(40);
    for (size_t i = 0; i < labels.size(); ++i) {
        labels[i].xs = uint16_t(i * 6);
        labels[i].ys = 10;
        labels[i].xe = uint16_t(i * 6 + 2);
        labels[i].ye = uint16_t(10 + i % 3);
    }
    std::vector<uint8_t> bits(256 / 8 * 64, 0);
    RyouikiList list{};
    uint16_t frequent = 77;
    EXPECT_EQ(doc_segment_org(bits.data(), 256, 64, 0, &list, labels.data(), uint16_t(labels.size()), 300,
                              &frequent),
              8);
    EXPECT_EQ(list.records, nullptr);
    EXPECT_EQ(frequent, 77) << "not written before the preparation succeeded";
}

} // namespace

#include "lineexe/LineRecords.h"
#include "regions/ryouiki/LineTidy.h"

namespace {

struct Box {
    int16_t left, top, right, bottom;
};

// Lines of one character each, as the line builder leaves them (owned by the engine allocator).
struct LineArray {
    TEXT_LINE* a = nullptr;
    int count = 0;
    explicit LineArray(const std::vector<Box>& boxes) : count(int(boxes.size())) {
        a = static_cast<TEXT_LINE*>(GR_CALLOC(boxes.size(), sizeof(TEXT_LINE)));
        for (size_t i = 0; i < boxes.size(); ++i) {
            TEXT_LINE& l = a[i];
            l.left = boxes[i].left, l.top = boxes[i].top, l.right = boxes[i].right,
            l.bottom = boxes[i].bottom;
            l.rects = static_cast<RECT_NODE*>(GR_CALLOC(1, sizeof(RECT_NODE)));
            l.rects->x = l.left, l.rects->y = l.top;
            l.rects->width = int16_t(l.right - l.left + 1), l.rects->height = int16_t(l.bottom - l.top + 1);
            l.count = 1;
            l.next = i + 1 < boxes.size() ? &a[i + 1] : nullptr;
        }
    }
    ~LineArray() {
        for (int i = 0; a && i < count; ++i)
            GR_FREE(a[i].rects);
        GR_FREE(a);
    }
};

// Blocks of horizontal lines: (lines that took part, lines per block).
TEST(LineBlocks, Grouping) {
    struct Case {
        const char* name;
        std::vector<Box> lines;
        int kept;
        std::vector<int16_t> perBlock;
    } cases[] = {
        {"two lines of one height, one line apart", {{100, 100, 600, 130}, {100, 140, 600, 170}}, 2, {2}},
        {"three one-line blocks stacked end as one",
         {{100, 100, 600, 130}, {100, 200, 600, 230}, {100, 300, 600, 330}},
         3,
         {3}},
        {"a speck of 10 x 10 is dropped", {{100, 100, 600, 130}, {700, 400, 710, 410}}, 1, {1}},
        {"small blocks with a large one between them stay apart",
         {{100, 100, 600, 130},
          {100, 300, 600, 330},
          {100, 340, 600, 370},
          {100, 380, 600, 410},
          {100, 420, 600, 450},
          {100, 460, 600, 490},
          {100, 900, 600, 930}},
         7,
         {1, 5, 1}},
    };
    for (const Case& c : cases) {
        LineArray lines(c.lines);
        std::vector<int16_t> perBlock(c.lines.size(), 0);
        int16_t lead = -1, tail = -1;
        uint16_t blocks = 0;
        ASSERT_EQ(line_copy1(&lines.a, &lines.count, 1, 1, &lead, &blocks, perBlock.data(), &tail), 0)
            << c.name;
        EXPECT_EQ(lines.count, c.kept) << c.name;
        perBlock.resize(blocks);
        // The block order is the order of the blocks' first lines.
        std::vector<int16_t> sorted = perBlock, expected = c.perBlock;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << c.name;
        EXPECT_EQ(lead, 0);
        EXPECT_EQ(tail, 0);
    }
}

} // namespace

namespace {

// Scripted separation: the first pass reports one frame over the page's upper half and hands the
// components inside it on; later passes find no frame.
struct FrameScript {
    int textCalls = 0, frameCalls = 0;
    AreaRec frame{};
};
FrameScript gFrames;

int scriptedTextFigure(const LB*, uint16_t, LB*, uint16_t, const uint8_t*, int, KeisenList* keisen,
                       AreaSet* areas, int, int, int* side) {
    ++gFrames.textCalls;
    keisen->count = 0;
    keisen->lines = nullptr;
    for (int e = 0; e < 5; ++e)
        areas->entry[e] = AreaEntry{int16_t(e), 0, nullptr};
    *side = 40;
    if (gFrames.textCalls == 1) {
        auto* one = static_cast<AreaRec*>(GR_CALLOC(1, sizeof(AreaRec)));
        *one = gFrames.frame;
        areas->entry[AREA_FRAMES] = AreaEntry{AREA_FRAMES, 1, one};
    }
    return 0;
}

int scriptedFrameFigure(const LB* components, uint16_t count, AreaSet*, LB* inner, uint16_t* innerCount, int,
                        int, int, int, int) {
    ++gFrames.frameCalls;
    *innerCount = 0;
    if (gFrames.frameCalls > 1) return 0;
    const AreaRec& f = gFrames.frame;
    for (uint16_t i = 0; i < count; ++i) {
        const LB& c = components[i];
        if (c.xs >= f.xs && c.xe <= f.xe && c.ys >= f.ys && c.ye <= f.ye) inner[(*innerCount)++] = c;
    }
    return 0;
}

// A frame holding text takes a second pass over the rectangles inside it only; both passes append
// to the one result, and the passes end with the frameless one.
TEST_F(LineSegment, AFrameIsSegmentedAgain) {
    PageLayout l;
    l.dpi = 300;
    l.script = Script::Latin;
    l.widthPx = (300 * 827 / 100 + 31) / 32 * 32;
    l.heightPx = 300 * 600 / 100;
    l.marginInch = 0.5;
    l.seed = 7;
    std::string error;
    auto p = renderColumns(l, 1, 100, &error);
    ASSERT_TRUE(p) << error;
    const VUMOOCR_IMAGE im = wholeOf(p->page, 300);
    auto textAreas = [&](bool withFrame) {
        gFrames = FrameScript{};
        gFrames.frame = AreaRec{0, 0, uint16_t(l.widthPx - 1), uint16_t(l.heightPx / 2), 0, 0};
        const ryouiki::SeparationSteps scripted{scriptedTextFigure, nullptr, scriptedFrameFigure};
        const ryouiki::SeparationSteps previous =
            ryouiki::setSeparationSteps(withFrame ? &scripted : nullptr);
        VUMOOCR_RESULT_SIZE size{};
        const uint32_t rc = vumo_ocr_segment(0, &size, im);
        ryouiki::setSeparationSteps(&previous);
        EXPECT_EQ(rc, 0u);
        int texts = 0;
        for (const VUMOOCR_DOMAIN& d : fetchDomains(size.domainCount))
            texts += d.kind == 0;
        return texts;
    };
    const int plain = textAreas(false);
    const int framed = textAreas(true);
    EXPECT_EQ(gFrames.textCalls, 2);
    EXPECT_EQ(gFrames.frameCalls, 2);
    EXPECT_GT(plain, 0);
    EXPECT_GT(framed, plain) << "the frame's text areas follow those of the first pass";
}

} // namespace

namespace {

// Each allocation failing in turn in mode 0 and mode 2: the memory code and nothing held, nothing leaked.
TEST_F(LineSegment, EachAllocationFailingInTurn) {
    PageLayout l;
    l.dpi = 200;
    l.script = Script::Latin;
    l.widthPx = 640;
    l.heightPx = 400;
    l.marginInch = 0.3;
    l.seed = 9;
    std::string error;
    auto p = renderColumns(l, 2, 40, &error);
    ASSERT_TRUE(p) << error;
    const VUMOOCR_IMAGE im = wholeOf(p->page, 200);
    for (const uint8_t mode : {uint8_t(0), uint8_t(2)}) {
        int failing = 0;
        for (int k = 1; k < 100000; ++k) {
            VUMOOCR_RESULT_SIZE size{};
            glyphread::memctl::failNthAllocation(k);
            const uint32_t rc = vumo_ocr_segment(mode, &size, im);
            const bool reached = glyphread::memctl::allocationsSinceArmed() >= k;
            glyphread::memctl::failNthAllocation(0);
            if (!reached) {
                EXPECT_EQ(rc, 0u);
                EXPECT_GT(size.domainCount, 0);
                break;
            }
            if (rc == 0) continue;
            ++failing;
            EXPECT_EQ(rc & 0xFFFFu, 1u) << int(mode) << " " << k << ": 0x" << std::hex << rc;
        }
        EXPECT_GT(failing, 10) << int(mode);
    }
}

} // namespace

namespace {

// Character boxes of two columns of rows side by side: rows of twelve 30-pixel boxes 34 apart, rows 45
// apart, the second column 700 pixels right of the first.
std::vector<LB> rowsOfBoxes(int rows) {
    std::vector<LB> labels;
    for (int b = 0; b < 2; ++b)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 12; ++c) {
                LB l{};
                l.xs = uint16_t(100 + b * 700 + c * 34);
                l.ys = uint16_t(100 + r * 45);
                l.xe = uint16_t(l.xs + 29);
                l.ye = uint16_t(l.ys + 29);
                labels.push_back(l);
            }
    return labels;
}

struct Blocks {
    int32_t rc = -1;
    std::vector<RyouikiResult> records;
};

Blocks dankumi(const std::vector<LB>& labels, int mode) {
    RyouikiResult* out = nullptr;
    int32_t count = 0;
    Blocks b;
    b.rc = dankumi_segment(nullptr, 0, 0, mode, &out, &count, labels.data(), uint16_t(labels.size()));
    if (out) b.records.assign(out, out + count);
    GR_FREE(out);
    return b;
}

} // namespace

// Blocks from the labels alone, with the orientation the mode gives (or the one decided) and 15; only
// the low byte of the mode counts. Rows grouped into blocks cover every label and never reach past the
// lines' union; the same labels taken as vertical text are two columns of lines, read right to left,
// each its own block.
TEST_F(LineSegment, BlocksFromLabelsAlone) {
    const std::vector<LB> labels = rowsOfBoxes(4);
    const struct {
        int mode;
        uint8_t attr;
    } cases[] = {{0, 0}, {2, 0}, {0x100, 0}, {1, 1}};
    for (const auto& c : cases) {
        const Blocks b = dankumi(labels, c.mode);
        ASSERT_EQ(b.rc, 0) << c.mode;
        ASSERT_FALSE(b.records.empty()) << c.mode;
        int xs = 0xFFFF, ys = 0xFFFF, xe = 0, ye = 0;
        for (const RyouikiResult& r : b.records) {
            EXPECT_EQ(r.kind, 0);
            EXPECT_EQ(r.attr1, c.attr) << c.mode;
            EXPECT_EQ(r.attr2, 15);
            EXPECT_EQ(r.childCount, 0u);
            // A line reaches at most a few pixels past its characters.
            EXPECT_GE(r.xs + 3, 100);
            EXPECT_GE(r.ys + 3, 100);
            EXPECT_LE(r.xe, 800 + 11 * 34 + 29 + 3);
            EXPECT_LE(r.ye, 100 + 3 * 45 + 29 + 3);
            xs = std::min<int>(xs, r.xs), ys = std::min<int>(ys, r.ys);
            xe = std::max<int>(xe, r.xe), ye = std::max<int>(ye, r.ye);
        }
        EXPECT_TRUE(xs <= 100 && ys <= 100 && xe >= 800 + 11 * 34 + 29 && ye >= 100 + 3 * 45 + 29) << c.mode;
        if (c.attr == 0) continue;
        ASSERT_EQ(b.records.size(), 2u);
        EXPECT_GE(b.records[0].xs, 800 - 3);
        EXPECT_LE(b.records[1].xe, 100 + 11 * 34 + 29 + 3);
    }
    // Without labels, with outputs missing, or with nothing but specks that make no line, nothing is
    // found and no array is handed out.
    EXPECT_EQ(dankumi({}, 0).rc, 8);
    RyouikiResult* out = nullptr;
    EXPECT_EQ(dankumi_segment(nullptr, 0, 0, 0, &out, nullptr, labels.data(), uint16_t(labels.size())), 1);
    EXPECT_EQ(out, nullptr);
    std::vector<LB> specks(40);
    for (size_t i = 0; i < specks.size(); ++i) {
        specks[i].xs = uint16_t(10 + i * 6);
        specks[i].ys = 10;
        specks[i].xe = uint16_t(12 + i * 6);
        specks[i].ye = 12;
    }
    const Blocks none = dankumi(specks, 0);
    EXPECT_EQ(none.rc, 8);
    EXPECT_TRUE(none.records.empty());
}

// Every allocation of the call failing in turn: 1 each time (or a step's own status carrying it),
// and nothing handed out; the sanitizer build finds what a failure would leave behind.
TEST_F(LineSegment, BlocksFromLabelsWithEachAllocationFailing) {
    const std::vector<LB> labels = rowsOfBoxes(4);
    for (const int mode : {0, 1, 2}) {
        int failing = 0;
        for (int k = 1; k < 100000; ++k) {
            RyouikiResult* out = nullptr;
            int32_t count = -1;
            glyphread::memctl::failNthAllocation(k);
            const int32_t rc =
                dankumi_segment(nullptr, 0, 0, mode, &out, &count, labels.data(), uint16_t(labels.size()));
            const bool reached = glyphread::memctl::allocationsSinceArmed() >= k;
            glyphread::memctl::failNthAllocation(0);
            if (!reached) {
                EXPECT_EQ(rc, 0);
                EXPECT_NE(out, nullptr);
                GR_FREE(out);
                break;
            }
            if (rc == 0) {
                GR_FREE(out);
                continue;
            }
            ++failing;
            EXPECT_EQ(rc & 0xFFFF, 1) << mode << " " << k;
            EXPECT_EQ(out, nullptr) << mode << " " << k;
        }
        EXPECT_GT(failing, 5) << mode;
    }
}
