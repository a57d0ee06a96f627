// The variant-4 segmentation of a work area: margin, excluded areas, levels of nested tables, the
// merge of the per-area results and the page image. The table-frame extraction and the text passes
// are scripted here (over the library's fallbacks) from the truth of the page the test draws.
#include "tables/celllink/Segment4.h"

#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct TruthTable {
    VUMOOCR_AREA area;
    std::vector<VUMOOCR_AREA> cells;
};

struct Scripted {
    std::vector<TruthTable> tables; // page coordinates
    bool addCutImage = true;
    int frameCalls = 0;
    // Text passes: the areas and exclusions they were called with.
    std::vector<VUMOOCR_AREA> textAreas;
    std::vector<std::vector<VUMOOCR_AREA>> textExclusions;
    uint32_t textCode = 0;
    bool emfDomains = false;
};
Scripted gS;

bool inside(const VUMOOCR_AREA& in, const VUMOOCR_AREA& out) {
    return in.left >= out.left && in.right <= out.right && in.top >= out.top && in.bottom <= out.bottom;
}

VUMOOCR_AREA shifted(VUMOOCR_AREA a, int dx, int dy) {
    return VUMOOCR_AREA{uint16_t(a.left + dx), uint16_t(a.top + dy), uint16_t(a.right + dx),
                        uint16_t(a.bottom + dy)};
}

// The rectangle a scripted cell leaves out: a corner of it.
VUMOOCR_AREA innerOf(const VUMOOCR_AREA& a) {
    return VUMOOCR_AREA{a.left, a.top, uint16_t(a.left + 3), uint16_t(a.top + 3)};
}

} // namespace

// Answers the truth tables that lie in the candidate and in no other truth table inside it.
extern "C" int32_t GetTableFrame4(const uint8_t* rows, int32_t pageWidth, int32_t, int32_t, VUMOOCR_AREA area,
                                  int32_t* count, TABLEFRAME4** frames, int32_t, int32_t originX,
                                  int32_t originY, KK_CUTIMAGELIST* cuts) {
    ++gS.frameCalls;
    *count = 0;
    *frames = nullptr;
    const VUMOOCR_AREA onPage = shifted(area, originX, originY);
    std::vector<const TruthTable*> hits;
    for (const TruthTable& t : gS.tables) {
        if (!inside(t.area, onPage)) continue;
        bool nested = false;
        for (const TruthTable& o : gS.tables)
            if (&o != &t && inside(o.area, onPage) && inside(t.area, o.area)) nested = true;
        if (!nested) hits.push_back(&t);
    }
    if (hits.empty()) return 8;
    if (gS.addCutImage && cuts) {
        // The module's image of the candidate: its bytes inverted.
        const int rb = pageWidth / 8, b0 = area.left / 8, b1 = area.right / 8, h = area.bottom - area.top + 1;
        std::vector<uint8_t> img(size_t(b1 - b0 + 1) * h);
        for (int y = 0; y < h; ++y)
            for (int b = b0; b <= b1; ++b)
                img[size_t(y) * (b1 - b0 + 1) + (b - b0)] = uint8_t(~rows[size_t(area.top + y) * rb + b]);
        if (!KK_CUTIMAGELIST_addImage(cuts, img.data(), b1 - b0 + 1, h, b0 + originX / 8, area.top + originY))
            return 1;
    }
    auto* f = static_cast<TABLEFRAME4*>(GR_CALLOC(hits.size(), sizeof(TABLEFRAME4)));
    if (!f) return 1;
    for (size_t i = 0; i < hits.size(); ++i) {
        const TruthTable& t = *hits[i];
        f[i].status = 1;
        f[i].area = shifted(t.area, -originX, -originY);
        f[i].cells = static_cast<VUMOOCR_CELL4*>(GR_CALLOC(t.cells.size(), sizeof(VUMOOCR_CELL4)));
        f[i].lines = static_cast<VUMOOCR_RULEDLINE4*>(GR_CALLOC(1, sizeof(VUMOOCR_RULEDLINE4)));
        f[i].corners = static_cast<VUMOOCR_CORNER4*>(GR_CALLOC(1, sizeof(VUMOOCR_CORNER4)));
        if (!f[i].cells || !f[i].lines || !f[i].corners) {
            FreeTableFrame4(int32_t(hits.size()), f);
            return 1;
        }
        for (size_t c = 0; c < t.cells.size(); ++c) {
            VUMOOCR_CELL4& cell = f[i].cells[c];
            ++f[i].cellCount;
            cell.area = shifted(t.cells[c], -originX, -originY);
            cell.row = int16_t(c / 2 + 1);
            cell.column = int16_t(c % 2 + 1);
            cell.lines[1] = 1; // the frame's first line
            cell.rowHeaders[0] = c > 0 ? 1 : 0;
            cell.inner = static_cast<VUMOOCR_AREA*>(GR_CALLOC(1, sizeof(VUMOOCR_AREA)));
            if (!cell.inner) {
                FreeTableFrame4(int32_t(hits.size()), f);
                return 1;
            }
            cell.innerCount = 1;
            cell.inner[0] = innerOf(cell.area);
        }
        f[i].lineCount = 1;
        f[i].lines[0].segment = VUMOOCR_AREA{f[i].area.left, f[i].area.top, f[i].area.right, f[i].area.top};
        f[i].lines[0].kind = 1;
        f[i].cornerCount = 1;
        f[i].corners[0].area = f[i].area;
        f[i].corners[0].flag = 0;
    }
    *frames = f;
    *count = int32_t(hits.size());
    return 0;
}

extern "C" uint32_t vumo_ocr_textblock(uint8_t, VUMOOCR_RESULT_SIZE* header, VUMOOCR_IMAGE image) {
    *header = VUMOOCR_RESULT_SIZE{};
    gS.textAreas.push_back(image.area);
    gS.textExclusions.emplace_back(image.outAreas, image.outAreas + image.outAreaCount);
    return gS.textCode ? gS.textCode : 0x20008u;
}

extern "C" uint32_t vumo_ocr_textblock_emf(const VUMOOCR_CHAR*, int32_t, uint8_t, int32_t*,
                                           VUMOOCR_SEGMENT4_RESULT* result, VUMOOCR_IMAGE image) {
    *result = VUMOOCR_SEGMENT4_RESULT{};
    gS.textAreas.push_back(image.area);
    gS.textExclusions.emplace_back(image.outAreas, image.outAreas + image.outAreaCount);
    if (gS.textCode) return gS.textCode;
    if (gS.emfDomains) {
        // One domain owning a two-record character run.
        result->domains = static_cast<VUMOOCR_DOMAIN4*>(GR_CALLOC(1, sizeof(VUMOOCR_DOMAIN4)));
        if (!result->domains) return VUMOOCR_ERR_NOMEMORY;
        result->domainCount = 1;
        result->domains[0].area = image.area;
        result->domains[0].chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(2, sizeof(VUMOOCR_CHAR)));
        if (!result->domains[0].chars) {
            Free_Segment4_emf_Result(result);
            return VUMOOCR_ERR_NOMEMORY;
        }
        result->domains[0].chars[1].cand[0].code = 12;
    }
    return 0;
}

namespace {

struct Page {
    int width, height, rowBytes;
    std::vector<uint8_t> bits;
    Page(int w, int h) : width(w), height(h), rowBytes((w + 7) / 8), bits(size_t(rowBytes) * h) {}
    void set(int x, int y) { bits[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); }
    void box(const VUMOOCR_AREA& a, int t = 2) {
        for (int y = a.top; y <= a.bottom; ++y)
            for (int x = a.left; x <= a.right; ++x)
                if (x < a.left + t || x > a.right - t || y < a.top + t || y > a.bottom - t) set(x, y);
    }
    void fill(const VUMOOCR_AREA& a) {
        for (int y = a.top; y <= a.bottom; ++y)
            for (int x = a.left; x <= a.right; ++x)
                set(x, y);
    }
    // A ruled table of rows x cols cells; the truth cells are the cells' insides.
    TruthTable table(VUMOOCR_AREA a, int rows, int cols) {
        TruthTable t{a, {}};
        box(a);
        const int cw = (a.right - a.left + 1) / cols, ch = (a.bottom - a.top + 1) / rows;
        for (int c = 1; c < cols; ++c)
            for (int y = a.top; y <= a.bottom; ++y)
                set(a.left + c * cw, y), set(a.left + c * cw + 1, y);
        for (int r = 1; r < rows; ++r)
            for (int x = a.left; x <= a.right; ++x)
                set(x, a.top + r * ch), set(x, a.top + r * ch + 1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const int l = a.left + c * cw + 2, tp = a.top + r * ch + 2;
                const int rt = c == cols - 1 ? a.right - 2 : a.left + (c + 1) * cw - 1;
                const int bt = r == rows - 1 ? a.bottom - 2 : a.top + (r + 1) * ch - 1;
                t.cells.push_back(VUMOOCR_AREA{uint16_t(l), uint16_t(tp), uint16_t(rt), uint16_t(bt)});
            }
        return t;
    }
    VUMOOCR_IMAGE image(VUMOOCR_AREA area, std::vector<VUMOOCR_AREA>* out = nullptr) {
        VUMOOCR_IMAGE im{};
        im.resolution = 200;
        im.rowBytes = uint16_t(rowBytes);
        im.rows = uint16_t(height);
        im.bits = bits.data();
        im.area = area;
        if (out && !out->empty()) {
            im.outAreas = out->data();
            im.outAreaCount = uint16_t(out->size());
        }
        return im;
    }
    VUMOOCR_IMAGE whole() { return image(VUMOOCR_AREA{0, 0, uint16_t(width - 1), uint16_t(height - 1)}); }
};

bool same(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

int countKind(const VUMOOCR_SEGMENT4_RESULT& r, uint16_t kind) {
    return int(std::count_if(r.domains, r.domains + r.domainCount,
                             [&](const VUMOOCR_DOMAIN4& d) { return d.kind == kind; }));
}

class Segment4 : public ::testing::Test {
protected:
    void SetUp() override {
        // Layout elements are counted in the calling thread's record.
        static const bool attached = [] {
            AttachProcess();
            return true;
        }();
        (void)attached;
        ASSERT_NE(nullptr, GetThreadSharedData());
        gS = Scripted{};
    }
};

TEST_F(Segment4, MarginKeptOnlyWhenTheAreaIsLargeEnough) {
    const struct {
        uint16_t size;
        int32_t margin;
        VUMOOCR_AREA work;
    } cases[] = {
        {22, 10, {110, 110, 111, 111}}, // 22 x 22 loses 10 on each side
        {21, 10, {100, 100, 120, 120}}, // 21 x 21 stays
        {40, 0, {100, 100, 139, 139}},  {40, 19, {119, 119, 120, 120}}, {40, 20, {100, 100, 139, 139}},
    };
    Page p(300, 300);
    for (const auto& c : cases) {
        VUMOOCR_SEGMENT4_RESULT r{};
        const VUMOOCR_AREA a{100, 100, uint16_t(100 + c.size - 1), uint16_t(100 + c.size - 1)};
        ASSERT_EQ(0u, vumo_ocr_segment4_forVOLM(0, 0, 0, &r, c.margin, p.image(a))) << c.size;
        ASSERT_EQ(1, r.domainCount);
        EXPECT_EQ(VUMOOCR_DOMAIN4_TEXT, r.domains[0].kind);
        EXPECT_EQ(2, r.domains[0].attribute1);
        EXPECT_TRUE(same(c.work, r.domains[0].area)) << c.size << " margin " << c.margin;
        EXPECT_EQ(nullptr, r.image) << "no module call, no page image";
        EXPECT_EQ(nullptr, r.cells);
        vumo_ocr_free_segment4_result(&r);
        EXPECT_EQ(nullptr, r.domains);
    }
    // The character-based variant keeps 10 by the same rule.
    VUMOOCR_SEGMENT4_RESULT r{};
    ASSERT_EQ(0u, vumo_ocr_segment4_emf(nullptr, 0, 4, 0, 0, &r, p.image(VUMOOCR_AREA{100, 100, 121, 121})));
    EXPECT_TRUE(same(VUMOOCR_AREA{110, 110, 111, 111}, r.domains[0].area));
    vumo_ocr_free_segment4_emf_result(&r);
}

TEST_F(Segment4, ExcludedAreasClippedToTheShrunkAreaOrDropped) {
    Page p(200, 200);
    std::vector<VUMOOCR_AREA> out = {
        {0, 0, 9, 9},                             // wholly outside the shrunk area (10..189): dropped
        {0, 0, 10, 10},                           // touches it: clipped to one pixel
        {5, 50, 60, 60},                          // crosses its left edge
        {180, 180, 199, 199}, {190, 0, 199, 199}, // outside on the right
    };
    VUMOOCR_SEGMENT4_RESULT r{};
    ASSERT_EQ(0u, vumo_ocr_segment4(0, 0, 1, &r, p.image(VUMOOCR_AREA{0, 0, 199, 199}, &out)));
    ASSERT_EQ(1u, gS.textExclusions.size());
    const std::vector<VUMOOCR_AREA> want = {{10, 10, 10, 10}, {10, 50, 60, 60}, {180, 180, 189, 189}};
    ASSERT_EQ(want.size(), gS.textExclusions[0].size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(same(want[i], gS.textExclusions[0][i])) << i;
    EXPECT_TRUE(same(VUMOOCR_AREA{10, 10, 189, 189}, gS.textAreas[0]));
    EXPECT_EQ(0, r.domainCount) << "the text pass found nothing";
    vumo_ocr_free_segment4_result(&r);
}

TEST_F(Segment4, EmptyAreaAndSpecksFindNothingWithoutError) {
    Page p(300, 300);
    for (int i = 0; i < 10; ++i)
        p.fill(VUMOOCR_AREA{uint16_t(50 + 20 * i), 60, uint16_t(52 + 20 * i), 62}); // 3 x 3 specks
    for (const bool specks : {false, true}) {
        Page& page = p;
        Page blank(300, 300);
        VUMOOCR_SEGMENT4_RESULT r{};
        ASSERT_EQ(0u, vumo_ocr_segment4(0, 0, 0, &r, specks ? page.whole() : blank.whole()));
        ASSERT_EQ(1, r.domainCount);
        EXPECT_EQ(VUMOOCR_DOMAIN4_TEXT, r.domains[0].kind);
        EXPECT_EQ(0, gS.frameCalls);
        vumo_ocr_free_segment4_result(&r);
    }
}

// A page with an outer 2 x 2 table whose first cell holds a 1 x 2 table. The first cell's edges
// fall on byte boundaries, so its cut-out holds none of the outer table's lines.
struct NestedPage {
    Page page{600, 500};
    TruthTable outer, inner;
    NestedPage() {
        outer = page.table(VUMOOCR_AREA{38, 40, 569, 439}, 2, 2);
        const VUMOOCR_AREA& c = outer.cells[0];
        inner = page.table(VUMOOCR_AREA{uint16_t(c.left + 40), uint16_t(c.top + 40), uint16_t(c.right - 40),
                                        uint16_t(c.bottom - 40)},
                           1, 2);
        gS.tables = {outer, inner};
    }
};

TEST_F(Segment4, DepthOneFindsPageTablesOnlyAndDepthZeroFollowsNesting) {
    NestedPage n;
    const struct {
        int32_t maxDepth;
        int tables;
        int textDomains; // one per work area searched
    } cases[] = {{1, 1, 1}, {0, 2, 1 + 4 + 2}, {2, 2, 1 + 4}, {-1, 2, 1 + 4 + 2}};
    for (const auto& c : cases) {
        VUMOOCR_SEGMENT4_RESULT r{};
        ASSERT_EQ(0u, vumo_ocr_segment4(0, c.maxDepth, 0, &r, n.page.whole())) << c.maxDepth;
        EXPECT_EQ(c.tables, countKind(r, VUMOOCR_DOMAIN4_TABLE)) << c.maxDepth;
        EXPECT_EQ(c.textDomains, countKind(r, VUMOOCR_DOMAIN4_TEXT)) << c.maxDepth;
        ASSERT_NE(nullptr, r.image);
        vumo_ocr_free_segment4_result(&r);
    }
}

// Every table domain points at its own run of cells, lines and corners in the merged arrays, each
// run ends with its terminator, and the links count in the merged arrays.
TEST_F(Segment4, MergedTablesPointIntoTheResultsArrays) {
    NestedPage n;
    VUMOOCR_SEGMENT4_RESULT r{};
    ASSERT_EQ(0u, vumo_ocr_segment4(0, 0, 0, &r, n.page.whole()));
    ASSERT_EQ(2 * 1 + n.outer.cells.size() + n.inner.cells.size(), r.cellCount);
    ASSERT_EQ(4, r.lineCount);
    ASSERT_EQ(4, r.cornerCount);
    const TruthTable* truth[] = {&n.outer, &n.inner};
    int k = 0;
    for (int i = 0; i < r.domainCount; ++i) {
        const VUMOOCR_DOMAIN4& d = r.domains[i];
        if (d.kind != VUMOOCR_DOMAIN4_TABLE) {
            EXPECT_EQ(nullptr, d.cells);
            continue;
        }
        ASSERT_LT(k, 2);
        const TruthTable& t = *truth[k++];
        EXPECT_TRUE(same(t.area, d.area));
        EXPECT_EQ(3, d.attribute1);
        ASSERT_GE(d.cells, r.cells);
        ASSERT_LE(d.cells + t.cells.size() + 1, r.cells + r.cellCount);
        const int32_t first = int32_t(d.cells - r.cells);
        for (size_t c = 0; c < t.cells.size(); ++c) {
            const VUMOOCR_CELL4& cell = d.cells[c];
            EXPECT_TRUE(same(t.cells[c], cell.area)) << c;
            ASSERT_EQ(1, cell.innerCount);
            EXPECT_TRUE(same(innerOf(t.cells[c]), cell.inner[0]));
            // Line links name the table's own first line, header links its first cell.
            ASSERT_GT(cell.lines[1], 0);
            EXPECT_EQ(&r.lines[cell.lines[1] - 1], d.lines);
            if (c > 0) EXPECT_EQ(first + 1, cell.rowHeaders[0]);
        }
        const VUMOOCR_CELL4& end = d.cells[t.cells.size()];
        EXPECT_EQ(-1, end.row);
        EXPECT_EQ(-1, end.column);
        EXPECT_EQ(nullptr, end.inner);
        EXPECT_TRUE(same(t.area, d.corners[0].area));
        EXPECT_EQ(VUMOOCR_RULEDLINE4_END, d.lines[1].kind);
        EXPECT_EQ(VUMOOCR_CORNER4_END, d.corners[1].flag);
        EXPECT_EQ(t.area.top, d.lines[0].segment.top);
    }
    EXPECT_EQ(2, k);
    // The page image: a copy of the page with each module image pasted (inverted bytes here).
    ASSERT_NE(nullptr, r.image);
    EXPECT_EQ(n.page.rowBytes, r.image->rowBytes);
    EXPECT_EQ(n.page.height, r.image->rows);
    const int rb = n.page.rowBytes;
    EXPECT_EQ(0, r.image->bits[0]) << "outside every table the page is copied";
    const int y = n.outer.area.top + 1, b = n.outer.area.left / 8 + 1;
    EXPECT_EQ(uint8_t(~n.page.bits[size_t(y) * rb + b]), r.image->bits[size_t(y) * rb + b]);
    vumo_ocr_free_segment4_result(&r);
}

// A module answer whose only cell is the work area it came from is not searched again when levels
// are unlimited (it would repeat itself level after level).
TEST_F(Segment4, ACellRepeatingItsWorkAreaIsNotSearchedAgain) {
    NestedPage n;
    gS.tables[1].cells = {n.outer.cells[0]};
    for (const int32_t depth : {0, 3}) {
        VUMOOCR_SEGMENT4_RESULT r{};
        ASSERT_EQ(0u, vumo_ocr_segment4(0, depth, 0, &r, n.page.whole()));
        // Unlimited: the outer table, then the nested one found once in its first cell. With three
        // levels the repeated cell is searched once more and answers the nested table again.
        EXPECT_EQ(depth == 0 ? 2 : 3, countKind(r, VUMOOCR_DOMAIN4_TABLE)) << depth;
        vumo_ocr_free_segment4_result(&r);
    }
}

TEST_F(Segment4, TablelessCandidateBecomesFigureFrom240Pixels) {
    for (const int side : {239, 240}) {
        Page p(700, 700);
        // Small components make the typical size 40, so the figure side is 6 x 40.
        for (int i = 0; i < 30; ++i)
            p.fill(VUMOOCR_AREA{uint16_t(60 + 12 * i), 600, uint16_t(69 + 12 * i), 609});
        p.box(VUMOOCR_AREA{100, 100, uint16_t(100 + side - 1), uint16_t(100 + side - 1)});
        VUMOOCR_SEGMENT4_RESULT r{};
        ASSERT_EQ(0u, vumo_ocr_segment4(0, 0, 0, &r, p.whole()));
        EXPECT_EQ(side >= 240 ? 1 : 0, countKind(r, VUMOOCR_DOMAIN4_FIGURE)) << side;
        for (int i = 0; i < r.domainCount; ++i)
            if (r.domains[i].kind == VUMOOCR_DOMAIN4_FIGURE) {
                EXPECT_TRUE(same(VUMOOCR_AREA{100, 100, uint16_t(100 + side - 1), uint16_t(100 + side - 1)},
                                 r.domains[i].area));
                EXPECT_EQ(3, r.domains[i].attribute1);
            }
        EXPECT_EQ(nullptr, r.image);
        vumo_ocr_free_segment4_result(&r);
    }
}

TEST_F(Segment4, TextPassLeavesOutFiguresAndCornersButNotTables) {
    NestedPage n;
    VUMOOCR_SEGMENT4_RESULT r{};
    ASSERT_EQ(0u, vumo_ocr_segment4(0, 1, 1, &r, n.page.whole()));
    ASSERT_EQ(1u, gS.textExclusions.size());
    // The table's corner (flag 0) is left out; its table domain is not.
    ASSERT_EQ(1u, gS.textExclusions[0].size());
    EXPECT_TRUE(same(n.outer.area, gS.textExclusions[0][0]));
    vumo_ocr_free_segment4_result(&r);

    // The character-based pass leaves out every domain of the table pass, tables included.
    gS.textExclusions.clear();
    ASSERT_EQ(0u, vumo_ocr_segment4_emf(nullptr, 0, 4, 1, 1, &r, n.page.whole()));
    ASSERT_EQ(1u, gS.textExclusions.size());
    EXPECT_EQ(1u, gS.textExclusions[0].size());
    vumo_ocr_free_segment4_emf_result(&r);
}

TEST_F(Segment4, EmfResultOwnsItsDomainsCharacters) {
    NestedPage n;
    gS.emfDomains = true;
    // The scripted text pass takes no character: both become single domains of the page's text
    // segment, after its own domain.
    VUMOOCR_CHAR chars[3]{};
    chars[0].cand[0].code = 0x41;
    chars[0].rect = VUMOOCR_AREA{300, 460, 309, 475};
    chars[1].cand[0].code = 0x20; // a space is marked used, never a domain
    chars[1].rect = VUMOOCR_AREA{310, 460, 315, 475};
    chars[2].cand[0].code = 0x42;
    chars[2].rect = VUMOOCR_AREA{320, 460, 329, 475};
    VUMOOCR_SEGMENT4_RESULT r{};
    ASSERT_EQ(0u, vumo_ocr_segment4_emf(chars, 3, 4, 0, 1, &r, n.page.whole()));
    ASSERT_EQ(1 + 4 + 2 + 2, countKind(r, VUMOOCR_DOMAIN4_TEXT));
    int scripted = 0;
    for (int i = 0; i < r.domainCount; ++i)
        if (r.domains[i].kind == VUMOOCR_DOMAIN4_TEXT && r.domains[i].chars[1].cand[0].code == 12) ++scripted;
    EXPECT_EQ(7, scripted);
    const VUMOOCR_DOMAIN4& a = r.domains[1];
    const VUMOOCR_DOMAIN4& b = r.domains[2];
    for (const auto& [d, c] : {std::pair{&a, &chars[0]}, std::pair{&b, &chars[2]}}) {
        EXPECT_EQ(1, d->attribute1);
        ASSERT_NE(nullptr, d->chars);
        EXPECT_EQ(c->cand[0].code, d->chars[0].cand[0].code);
        EXPECT_TRUE(same(c->rect, d->chars[0].rect));
    }
    EXPECT_EQ(0u, vumo_ocr_free_segment4_emf_result(&r)); // the leak check of the sanitizer build holds it
    EXPECT_EQ(nullptr, r.domains);
}

TEST_F(Segment4, FailuresLeaveTheResultEmpty) {
    NestedPage n;
    VUMOOCR_SEGMENT4_RESULT r{};
    // Parameter checks: the result is not touched.
    VUMOOCR_SEGMENT4_RESULT marker{};
    marker.domainCount = 7;
    VUMOOCR_IMAGE bad = n.page.whole();
    bad.area.right = uint16_t(bad.area.left - 1);
    EXPECT_EQ(0x20009u, vumo_ocr_segment4(0, 0, 0, &marker, bad));
    EXPECT_EQ(7, marker.domainCount);
    EXPECT_EQ(0x20002u, vumo_ocr_segment4(0, 0, 0, nullptr, n.page.whole()));
    // A text pass error ends the call with its word, after the first level's work is freed.
    for (const bool emf : {false, true}) {
        gS.textCode = 0x20005u;
        gS.emfDomains = true;
        r.domainCount = 3;
        const uint32_t rc = emf ? vumo_ocr_segment4_emf(nullptr, 0, 4, 0, 1, &r, n.page.whole())
                                : vumo_ocr_segment4(0, 0, 1, &r, n.page.whole());
        EXPECT_EQ(0x20005u, rc);
        EXPECT_EQ(0, r.domainCount);
        EXPECT_EQ(nullptr, r.domains);
        EXPECT_EQ(nullptr, r.image);
    }
}

// Memory running out at any allocation of a call: 0x20001 or 0x10001, the result left zero, and
// (in the sanitizer build) nothing leaked.
TEST_F(Segment4, EveryFailedAllocationLeavesTheResultEmpty) {
    NestedPage n;
    gS.emfDomains = true;
    gS.addCutImage = true;
    VUMOOCR_CHAR chars[2]{};
    chars[0].cand[0].code = 0x41;
    chars[0].rect = VUMOOCR_AREA{300, 460, 309, 475};
    chars[1].cand[0].code = 0x42;
    chars[1].rect = VUMOOCR_AREA{320, 460, 329, 475};
    int failed = 0;
    for (int64_t k = 1; k < 20000; ++k) {
        VUMOOCR_SEGMENT4_RESULT r{};
        glyphread::memctl::failNthAllocation(k);
        const uint32_t rc = vumo_ocr_segment4_emf(chars, 2, 4, 0, 1, &r, n.page.whole());
        const bool reached = glyphread::memctl::allocationsSinceArmed() >= k;
        glyphread::memctl::failNthAllocation(0);
        if (!reached) {
            EXPECT_EQ(0u, rc);
            vumo_ocr_free_segment4_emf_result(&r);
            break;
        }
        if (rc == 0) { // the failure was absorbed where nothing is lost (a search that finds less)
            vumo_ocr_free_segment4_emf_result(&r);
            continue;
        }
        ++failed;
        EXPECT_TRUE(rc == 0x20001u || rc == 0x10001u) << "allocation " << k << ": 0x" << std::hex << rc;
        EXPECT_EQ(nullptr, r.domains) << k;
        EXPECT_EQ(nullptr, r.cells) << k;
        EXPECT_EQ(nullptr, r.lines) << k;
        EXPECT_EQ(nullptr, r.corners) << k;
        EXPECT_EQ(nullptr, r.image) << k;
        EXPECT_EQ(0, r.domainCount + r.cellCount + r.lineCount + r.cornerCount) << k;
    }
    EXPECT_GT(failed, 50);
}

// Counts are 16-bit: six tables of 5,999 cells overrun 32,767 and the merge refuses them.
TEST_F(Segment4, MergeRefusesMoreThan32767OfAKind) {
    for (const int tables : {5, 6}) {
        std::vector<VUMOOCR_SEGMENT4_RESULT> text(static_cast<size_t>(tables)),
            table(static_cast<size_t>(tables));
        for (auto& s : table) {
            s.cellCount = 6000;
            s.cells = static_cast<VUMOOCR_CELL4*>(GR_CALLOC(6000, sizeof(VUMOOCR_CELL4)));
            s.cells[0].inner = static_cast<VUMOOCR_AREA*>(GR_CALLOC(1, sizeof(VUMOOCR_AREA)));
            s.cells[0].innerCount = 1;
        }
        VUMOOCR_SEGMENT4_RESULT r{};
        const int32_t ok = mergeRecursiveResult4(&r, text.data(), table.data(), tables);
        EXPECT_EQ(tables == 5 ? 1 : 0, ok) << tables;
        EXPECT_EQ(tables == 5 ? 30000 : 0, r.cellCount);
        if (ok) {
            // Each merged cell has its own copy of its inner areas.
            EXPECT_NE(table[0].cells[0].inner, r.cells[0].inner);
            EXPECT_EQ(1, r.cells[6000].innerCount);
        }
        Free_Segment4_Result(&r);
        for (auto& s : table)
            Free_Segment4_Result(&s);
    }
}

TEST_F(Segment4, CentreTests) {
    const VUMOOCR_AREA outer{10, 10, 20, 20};
    const struct {
        VUMOOCR_AREA inner;
        int32_t in;
    } cases[] = {{{0, 0, 20, 20}, 1}, {{0, 0, 19, 19}, 0}, {{20, 20, 20, 20}, 1}, {{15, 15, 40, 15}, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.in, contain_area_emf(&outer, &c.inner));
        EXPECT_EQ(1 - c.in, apart_area_emf(&outer, &c.inner));
    }
}

} // namespace
