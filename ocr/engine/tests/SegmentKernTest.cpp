// Kerned pairs: rectangles of two components that overlap along the line without touching are
// split by their components, each segment's own image holds only its components' pixels, and the
// label-aware classification scores and takes over segments.
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "recog/Classify.h"
#include "segment/Kerning.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A 1-bit page (MSB first, 1 = ink).
struct Page {
    int32_t width, height, rowBytes;
    std::vector<uint8_t> bits;
    Page(int32_t w, int32_t h) : width(w), height(h), rowBytes((w + 7) / 8), bits(size_t(rowBytes * h)) {}
    void set(int32_t x, int32_t y) { bits[size_t(y * rowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8)); }
    bool at(int32_t x, int32_t y) const { return bits[size_t(y * rowBytes + x / 8)] & (0x80 >> (x % 8)); }
    void fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                set(x, y);
    }
};

// A horizontal line whose rectangles are given as boxes (x1, y1, x2, y2), linked in one array.
struct Line {
    TEXT_LINE line{};
    explicit Line(const std::vector<std::array<int16_t, 4>>& boxes, int16_t direction = 1) {
        line.direction = direction;
        line.count = static_cast<int16_t>(boxes.size());
        line.rects = static_cast<RECT_NODE*>(GR_CALLOC(std::max<size_t>(boxes.size(), 1), sizeof(RECT_NODE)));
        line.left = line.top = 32767;
        for (size_t i = 0; i < boxes.size(); ++i) {
            RECT_NODE& r = line.rects[i];
            r.x = boxes[i][0], r.y = boxes[i][1];
            r.width = int16_t(boxes[i][2] - boxes[i][0] + 1),
            r.height = int16_t(boxes[i][3] - boxes[i][1] + 1);
            r.labelCount = 2, r.labels[0] = 77, r.extra = 5; // stale label data
            r.next = i + 1 < boxes.size() ? &line.rects[i + 1] : nullptr;
            r.prev = i ? &line.rects[i - 1] : nullptr;
            line.left = std::min(line.left, boxes[i][0]);
            line.top = std::min(line.top, boxes[i][1]);
            line.right = std::max(line.right, boxes[i][2]);
            line.bottom = std::max(line.bottom, boxes[i][3]);
        }
    }
    ~Line() { GR_FREE(line.rects); }
    std::vector<const RECT_NODE*> list() const {
        std::vector<const RECT_NODE*> v;
        for (const RECT_NODE* r = line.rects; r; r = r->next)
            v.push_back(r);
        return v;
    }
};

LB box(uint16_t x1, uint16_t x2) {
    return LB{1, x1, 0, x2, 9, 0, 0};
}

TEST(SegmentKern, PairRule) {
    struct Case {
        const char* what;
        std::vector<LB> boxes;
        int32_t pair;
    };
    const std::vector<Case> cases = {
        {"one column shared by two 2-wide components (o = 0)", {box(0, 1), box(1, 2)}, 1},
        {"o = 0 with a component 1 wide", {box(0, 0), box(0, 3)}, 0},
        {"overlap of exactly half the narrower", {box(0, 9), box(5, 30)}, 1},
        {"overlap above half the narrower", {box(0, 9), box(4, 30)}, 0},
        {"side by side", {box(0, 9), box(10, 19)}, 0},
        {"one component", {box(0, 9)}, 0},
        {"three components", {box(0, 9), box(8, 20), box(18, 30)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(check_kerning(c.boxes.data(), int32_t(c.boxes.size())), c.pair);
        int32_t flag = -1, n = 0;
        LB* pair = nullptr;
        ASSERT_EQ(check_kerning_out(c.boxes.data(), int32_t(c.boxes.size()), &flag, &pair, &n), 0);
        EXPECT_EQ(flag, c.pair);
        EXPECT_EQ(pair != nullptr, c.pair == 1);
        if (pair) {
            EXPECT_EQ(n, 2);
            EXPECT_EQ(pair[1].xs, c.boxes[1].xs);
        }
        GR_FREE(pair);
    }
}

// A line of five narrow letters, two kerned pairs, a wide bar (one component) and a wide group of
// three components. Pair 1 is an upper bar over a lower one; in pair 2 a hook of the upper
// component hangs into the lower one's box.
struct KernedLine {
    Page page{400, 40};
    Line line{{{10, 5, 23, 24},
               {30, 5, 64, 24}, // pair 1: 30..49 rows 5..12 over 45..64 rows 16..24
               {70, 5, 83, 24},
               {90, 5, 124, 24}, // pair 2: 90..108 rows 5..15 and 100..124 rows 10..24
               {130, 5, 143, 24},
               {150, 5, 163, 24},
               {170, 5, 204, 24}, // one bar
               {210, 5, 244, 24}, // three pieces
               {250, 5, 263, 24}}};
    KernedLine() {
        for (int x : {10, 70, 130, 150, 250})
            page.fill(x, 5, x + 13, 24);
        page.fill(30, 5, 49, 12);
        page.fill(45, 16, 64, 24);
        page.fill(90, 5, 108, 8), page.fill(104, 9, 105, 15);
        page.fill(100, 18, 124, 24), page.fill(120, 10, 122, 17);
        page.fill(170, 10, 204, 19);
        page.fill(210, 5, 224, 12);
        page.fill(220, 14, 234, 18);
        page.fill(230, 20, 244, 24);
    }
    std::vector<uint16_t> map = std::vector<uint16_t>(size_t(400 * 40), 0);
    int32_t divide(LB** boxes, int32_t* n, int16_t direction = 1) {
        line.line.direction = direction;
        return divide_contact_Label(&line.line, direction == 2, page.bits.data(), page.width, page.height,
                                    200, map.data(), boxes, n);
    }
};

TEST(SegmentKern, PairsAreSplitAndLabelledAcrossTheLine) {
    KernedLine k;
    LB* boxes = nullptr;
    int32_t n = -1;
    ASSERT_EQ(k.divide(&boxes, &n), 0);
    ASSERT_EQ(n, 4);
    ASSERT_NE(boxes, nullptr);
    // The second pair's components are numbered 3 and 4.
    const uint16_t numbers[4] = {boxes[0].number, boxes[1].number, boxes[2].number, boxes[3].number};
    EXPECT_EQ(std::vector<uint16_t>(numbers, numbers + 4), (std::vector<uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(boxes[2].xs, 90);
    EXPECT_EQ(boxes[2].xe, 108);
    EXPECT_EQ(boxes[3].xs, 100);
    EXPECT_EQ(boxes[3].ys, 10);

    const auto rects = k.line.list();
    ASSERT_EQ(rects.size(), 11u);
    EXPECT_EQ(k.line.line.count, 11);
    struct Want {
        int16_t x, y, w, h;
        int32_t labels, label;
    };
    const Want want[] = {{10, 5, 14, 20, 0, 0},  {30, 5, 20, 8, 1, 1},   {45, 16, 20, 9, 1, 2},
                         {70, 5, 14, 20, 0, 0},  {90, 5, 19, 11, 1, 3},  {100, 10, 25, 15, 1, 4},
                         {130, 5, 14, 20, 0, 0}, {150, 5, 14, 20, 0, 0}, {170, 5, 35, 20, 0, 0},
                         {210, 5, 35, 20, 0, 0}, {250, 5, 14, 20, 0, 0}};
    for (size_t i = 0; i < rects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rects[i]->x, want[i].x);
        EXPECT_EQ(rects[i]->y, want[i].y);
        EXPECT_EQ(rects[i]->width, want[i].w);
        EXPECT_EQ(rects[i]->height, want[i].h);
        EXPECT_EQ(rects[i]->labelCount, want[i].labels);
        EXPECT_EQ(rects[i]->labels[0], want[i].label);
        EXPECT_EQ(rects[i]->extra, 0);
        EXPECT_EQ(rects[i]->prev, i ? rects[i - 1] : nullptr);
    }
    // The map holds the divided rectangles' components and nothing else.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 400; ++x) {
            const uint16_t v = k.map[size_t(y * 400 + x)];
            uint16_t expected = 0;
            if (k.page.at(x, y) && x >= 30 && x <= 64) expected = y <= 12 ? 1 : 2;
            if (k.page.at(x, y) && x >= 90 && x <= 124) expected = y <= 8 || (x <= 105 && y <= 15) ? 3 : 4;
            ASSERT_EQ(v, expected) << x << "," << y;
        }
    GR_FREE(boxes);
}

TEST(SegmentKern, RectanglesBeyondThePageAreClipped) {
    // The pair's rectangle reaches past the right and bottom edges of an 80 x 30 page, another one
    // lies wholly outside it; the label map has exactly the page's size.
    Page page(80, 30);
    page.fill(2, 5, 9, 24), page.fill(12, 5, 19, 24), page.fill(22, 5, 27, 24);
    page.fill(30, 5, 52, 12), page.fill(48, 16, 79, 24);
    Line line({{2, 5, 9, 24}, {12, 5, 19, 24}, {22, 5, 27, 24}, {30, 5, 95, 40}, {100, 5, 160, 40}});
    std::vector<uint16_t> map(80 * 30, 0);
    LB* boxes = nullptr;
    int32_t n = 0;
    ASSERT_EQ(divide_contact_Label(&line.line, 0, page.bits.data(), 80, 30, 200, map.data(), &boxes, &n), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(boxes[1].xe, 79);
    EXPECT_EQ(boxes[1].ye, 24);
    EXPECT_EQ(line.line.count, 6);
    EXPECT_EQ(map[size_t(24 * 80 + 79)], boxes[1].number);
    GR_FREE(boxes);
}

TEST(SegmentKern, VerticalLineAndLinesWithoutPairs) {
    {
        KernedLine k;
        LB* boxes = reinterpret_cast<LB*>(1);
        int32_t n = -1;
        ASSERT_EQ(k.divide(&boxes, &n, 2), 0);
        EXPECT_EQ(boxes, nullptr);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(k.line.line.count, 9);
        for (const RECT_NODE* r : k.line.list()) {
            EXPECT_EQ(r->labelCount, 0);
            EXPECT_EQ(r->labels[0], 0);
        }
        EXPECT_TRUE(std::all_of(k.map.begin(), k.map.end(), [](uint16_t v) { return v == 0; }));
    }
    // Long rectangles of one and of three components stay as they are.
    Page page(200, 40);
    page.fill(10, 10, 44, 19);
    page.fill(50, 5, 64, 12), page.fill(60, 14, 74, 18), page.fill(70, 20, 84, 24);
    for (int x : {90, 110, 130, 150, 170})
        page.fill(x, 5, x + 13, 24);
    Line line({{10, 5, 44, 24},
               {50, 5, 84, 24},
               {90, 5, 103, 24},
               {110, 5, 123, 24},
               {130, 5, 143, 24},
               {150, 5, 163, 24},
               {170, 5, 183, 24}});
    std::vector<uint16_t> map(200 * 40, 0);
    LB* boxes = nullptr;
    int32_t n = -1;
    ASSERT_EQ(divide_contact_Label(&line.line, 0, page.bits.data(), 200, 40, 200, map.data(), &boxes, &n), 0);
    EXPECT_EQ(boxes, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(line.line.count, 7);
    EXPECT_EQ(line.list()[1]->width, 35);
}

// The segment's own image against the page: bit (x, y) of the image is page pixel (8 (x1 / 8) + x,
// y1 + y), inside the segment's box only when keep(x, y) holds.
template <typename Keep>
void expectOwnImage(const Page& page, const SEGINFO& s, const std::vector<uint16_t>& map, const LB* boxes,
                    int32_t n, Keep keep) {
    const int32_t bytes = s.right / 8 - s.left / 8 + 1, rows = s.bottom - s.top + 1;
    std::vector<uint8_t> buffer(size_t(bytes * rows), 0xAA);
    ASSERT_EQ(makeKLabelImage(&s, page.bits.data(), page.width, page.height, map.data(), boxes, n,
                              buffer.data(), bytes, rows),
              0);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t bx = 0; bx < 8 * bytes; ++bx) {
            const int32_t px = 8 * (s.left / 8) + bx, py = s.top + y;
            const bool inPage = px < page.width && py < page.height;
            const bool inBox = px >= s.left && px <= s.right && py >= s.top && py <= s.bottom;
            const bool expected = inPage && page.at(px, py) && (!inBox || keep(px, py));
            ASSERT_EQ(bool(buffer[size_t(y * bytes + bx / 8)] & (0x80 >> (bx % 8))), expected)
                << px << "," << py;
        }
}

TEST(SegmentKern, SegmentImageHoldsOnlyItsOwnComponents) {
    KernedLine k;
    LB* boxes = nullptr;
    int32_t n = 0;
    ASSERT_EQ(k.divide(&boxes, &n), 0);
    auto segment = [](int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::vector<int32_t> labels) {
        SEGINFO s{};
        s.left = x1, s.top = y1, s.right = x2, s.bottom = y2;
        s.labels = int32_t(labels.size());
        std::copy(labels.begin(), labels.end(), s.labelIds);
        return s;
    };
    auto own = [&](uint16_t label) {
        return [&k, label](int32_t x, int32_t y) { return k.map[size_t(y * 400 + x)] == label; };
    };
    // The upper component's hook inside the lower one's box goes from the lower one's image.
    expectOwnImage(k.page, segment(100, 10, 124, 24, {4}), k.map, boxes, n, own(4));
    expectOwnImage(k.page, segment(90, 5, 108, 15, {3}), k.map, boxes, n, own(3));
    expectOwnImage(k.page, segment(45, 16, 64, 24, {2}), k.map, boxes, n, own(2));
    // A segment of both components keeps both, whatever their order.
    expectOwnImage(k.page, segment(90, 5, 124, 24, {4, 3}), k.map, boxes, n,
                   [](int32_t, int32_t) { return true; });
    // A segment without labels is the page under its box.
    expectOwnImage(k.page, segment(8, 5, 30, 24, {}), k.map, boxes, n, [](int32_t, int32_t) { return true; });
    // A box beyond the page reads and writes nothing outside it.
    KernedLine edge;
    SEGINFO beyond = segment(390, 30, 420, 60, {1});
    std::vector<LB> far = {LB{1, 380, 20, 500, 90, 0, 0}};
    expectOwnImage(edge.page, beyond, edge.map, far.data(), 1, [](int32_t, int32_t) { return true; });
    GR_FREE(boxes);
}

TEST(SegmentKern, EveryFailedAllocationIsReported) {
    int64_t n = 1;
    for (;; ++n) {
        KernedLine k;
        LB* boxes = nullptr;
        int32_t count = 0;
        glyphread::memctl::failNthAllocation(n);
        const int32_t rc = k.divide(&boxes, &count);
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        glyphread::memctl::failNthAllocation(0);
        GR_FREE(boxes);
        if (!failed) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(count, 4);
            break;
        }
        EXPECT_EQ(rc, 1) << "allocation " << n;
    }
    EXPECT_GT(n, 8);
}

// Kerned text set by HarfBuzz with the font's own kerning, at 300 dpi, as one line's rectangles:
// one per group of components that overlap along the line.
struct RenderedPairs {
    Page page{1400, 140};
    std::vector<std::array<int16_t, 4>> boxes;
    bool ok = false;
    RenderedPairs(const char* text, const char* fontFile) {
        FT_Library ft = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&ft) || FT_New_Face(ft, fontFile, 0, &face) ||
            FT_Set_Char_Size(face, 0, 14 * 64, 300, 300)) {
            if (ft) FT_Done_FreeType(ft);
            return;
        }
        hb_font_t* font = hb_ft_font_create_referenced(face);
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text, -1, 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        double x = 20;
        const int baseline = 100;
        std::vector<std::array<int, 4>> glyphBoxes;
        for (unsigned i = 0; i < count; ++i) {
            if (FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_RENDER) == 0 && face->glyph->bitmap.width) {
                const FT_Bitmap& bm = face->glyph->bitmap;
                const int gx = int(x + pos[i].x_offset / 64.0) + face->glyph->bitmap_left;
                const int gy = baseline - face->glyph->bitmap_top;
                int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
                for (unsigned r = 0; r < bm.rows; ++r)
                    for (unsigned c = 0; c < bm.width; ++c)
                        if (bm.buffer[r * unsigned(bm.pitch) + c] >= 128) {
                            page.set(gx + int(c), gy + int(r));
                            x1 = std::min(x1, gx + int(c)), x2 = std::max(x2, gx + int(c));
                            y1 = std::min(y1, gy + int(r)), y2 = std::max(y2, gy + int(r));
                        }
                if (x2 >= 0) glyphBoxes.push_back({x1, y1, x2, y2});
            }
            x += pos[i].x_advance / 64.0;
        }
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        FT_Done_Face(face);
        FT_Done_FreeType(ft);
        // Glyph boxes overlapping along the line form one rectangle.
        std::sort(glyphBoxes.begin(), glyphBoxes.end());
        for (const auto& g : glyphBoxes) {
            if (!boxes.empty() && g[0] <= boxes.back()[2]) {
                auto& b = boxes.back();
                b = {int16_t(std::min<int>(b[0], g[0])), int16_t(std::min<int>(b[1], g[1])),
                     int16_t(std::max<int>(b[2], g[2])), int16_t(std::max<int>(b[3], g[3]))};
            } else {
                boxes.push_back({int16_t(g[0]), int16_t(g[1]), int16_t(g[2]), int16_t(g[3])});
            }
        }
        ok = true;
    }
};

TEST(SegmentKern, RenderedKernedPairsAreSplit) {
    for (const char* pair : {"To", "AV"}) {
        SCOPED_TRACE(pair);
        const std::string text = std::string("han ") + pair + " dim lug";
        // In the bold face both pairs are wide enough against their height to count as long.
        RenderedPairs r(text.c_str(), "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        ASSERT_TRUE(r.ok) << "DejaVu Sans Bold does not load";
        Line line(r.boxes);
        const int16_t before = line.line.count;
        // The pair shares one rectangle before the division.
        std::vector<uint16_t> map(size_t(r.page.width * r.page.height), 0);
        LB* boxes = nullptr;
        int32_t n = 0;
        ASSERT_EQ(divide_contact_Label(&line.line, 0, r.page.bits.data(), r.page.width, r.page.height, 200,
                                       map.data(), &boxes, &n),
                  0);
        ASSERT_EQ(n, 2);
        EXPECT_EQ(line.line.count, before + 1);
        EXPECT_GE(boxes[0].xe, boxes[1].xs); // they do overlap along the line
        // Each half's own image holds its component's pixels only.
        for (int i = 0; i < 2; ++i) {
            SEGINFO s{};
            s.left = int16_t(boxes[i].xs), s.top = int16_t(boxes[i].ys);
            s.right = int16_t(boxes[i].xe), s.bottom = int16_t(boxes[i].ye);
            s.labels = 1, s.labelIds[0] = boxes[i].number;
            expectOwnImage(r.page, s, map, boxes, n, [&](int32_t x, int32_t y) {
                return map[size_t(y * r.page.width + x)] == boxes[i].number;
            });
        }
        GR_FREE(boxes);
    }
}

// Scripted recognition: while the grey-image recogniser runs, every segment's result comes from it.
struct Scripted {
    static inline int32_t calls = 0;
    static inline int32_t distance = 0;
    static int32_t recognise(int32_t, int32_t, int32_t, int32_t, uint32_t* row, int32_t* error, GlobalData*,
                             void*) {
        ++calls;
        row[0] = makeCand(0x82A0, uint16_t(distance));
        row[1] = makeCand(0x82A2, uint16_t(std::min(distance + 100, 0xFFFF)));
        *error = 0;
        return distance;
    }
    ThreadSharedData thread{};
    GlobalData global{};
    GlobalData* work = &global;
    Scripted() {
        thread.categoryMask = 0x8FFFF;
        global.thread = &thread;
        glyphread::gGrayRecognition = {glyphread::kGrayRunning, recognise};
        calls = 0;
    }
    ~Scripted() { glyphread::gGrayRecognition = {}; }
};

TEST(SegmentKern, SmallScoresHalveAboveFifteenHundredAndTakeOversCap) {
    Scripted scripted;
    // A line 60 rows high with a small mark and a full-size character.
    RECT_NODE rects[2] = {};
    rects[0].x = 10, rects[0].y = 50, rects[0].width = 6, rects[0].height = 6;
    rects[1].x = 30, rects[1].y = 5, rects[1].width = 40, rects[1].height = 50;
    rects[0].next = &rects[1], rects[1].prev = &rects[0];
    TEXT_LINE line{};
    line.direction = 1, line.left = 10, line.top = 5, line.right = 69, line.bottom = 64;
    line.rects = rects, line.count = 2;
    auto segments = [&] {
        std::vector<SEGINFO> s(2);
        s[0].first = s[0].last = 0, s[0].left = 10, s[0].top = 50, s[0].right = 15, s[0].bottom = 55;
        s[1].first = s[1].last = 1, s[1].left = 30, s[1].top = 5, s[1].right = 69, s[1].bottom = 54;
        return s;
    };
    Page page(80, 70);
    for (auto [d, small] : std::vector<std::pair<int32_t, int32_t>>{{1500, 1500}, {1501, 750}}) {
        SCOPED_TRACE(d);
        Scripted::distance = d;
        auto s = segments();
        std::vector<uint32_t> rows(2 * kCandidateRowWords, 0);
        ASSERT_EQ(get_result_all2_lfE(s.data(), 2, rows.data(), &line, 10, page.bits.data(), 80, 70, 0, 50,
                                      nullptr, nullptr, nullptr, nullptr, 0, scripted.work),
                  0);
        EXPECT_EQ(s[0].dist, small);
        EXPECT_EQ(candDistance(s[0].row[1]), small == d ? d + 100 : (d + 100) / 2);
        EXPECT_EQ(s[1].dist, d); // full size: never halved
    }
    // After a re-separation, unmarked segments take over the earlier row; only the marked one is
    // recognised.
    for (auto [earlierDistance, score] :
         std::vector<std::pair<uint16_t, int32_t>>{{9999, 9999}, {10000, 3000}}) {
        SCOPED_TRACE(earlierDistance);
        uint32_t earlierRow[kCandidateRowWords] = {makeCand(0x8341, earlierDistance)};
        SEGINFO earlier[2] = {};
        earlier[0].left = 10, earlier[0].right = 15, earlier[0].row = earlierRow, earlier[0].status = 2;
        earlier[0].space[0] = 1, earlier[0].space[3] = 4;
        earlier[0].next = &earlier[1];
        earlier[1].left = 30, earlier[1].right = 60; // other edges: no take-over
        auto s = segments();
        s[1].status = 1; // not marked, but without a matching earlier segment
        std::vector<uint32_t> rows(2 * kCandidateRowWords, 0);
        Scripted::distance = 1700;
        const int32_t calls = Scripted::calls;
        ASSERT_EQ(get_result_all2_saibunri_lfE(s.data(), 2, rows.data(), &line, 10, page.bits.data(), 80, 70,
                                               0, 50, earlier, nullptr, nullptr, nullptr, nullptr, 0,
                                               scripted.work),
                  0);
        EXPECT_EQ(Scripted::calls, calls + 1); // only the segment without a match
        EXPECT_EQ(s[0].dist, score);
        EXPECT_EQ(s[0].row[0], earlierRow[0]);
        EXPECT_EQ(s[0].status, 2);
        EXPECT_EQ(s[0].space[3], 4);
        EXPECT_EQ(s[1].dist, 1700);
    }
}

} // namespace
