// Touching letters and digits read poorly on the first path: outline groups, the choice of cut
// columns, the rebuilt line, the code-page rules of what counts as poor, and the classification that
// re-uses unchanged hypotheses.
#include "api/Engine.h"
#include "api/EngineParams.h"
#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "memctl/AllocFailHook.h"
#include "recog/Classify.h"
#include "segment/TouchSplit.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// A bitmap with one bit per pixel, the leftmost pixel in the highest bit, and rows padded to whole
// bytes: 128 pixels take 16 bytes. The members are initialised in declaration order, so rowBytes
// must stay declared before bits, whose size depends on it.
struct Page {
    int32_t width, height, rowBytes;
    std::vector<uint8_t> bits;
    Page(int32_t w, int32_t h) : width(w), height(h), rowBytes((w + 7) / 8), bits(size_t(rowBytes * h)) {}
    // Both corners are inclusive and are not checked against the page, so callers keep them
    // inside. Pixel x = 10 falls in byte 1 with mask 0x80 >> 2 = 0x20. Bits are ORed in, so shapes
    // may overlap.
    void fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                bits[size_t(y * rowBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
    // A ring 12 wide with strokes 3 thick.
    void ring(int32_t x, int32_t y, int32_t h) {
        fill(x, y, x + 11, y + 2), fill(x, y + h - 3, x + 11, y + h - 1);
        fill(x, y, x + 2, y + h - 1), fill(x + 9, y, x + 11, y + h - 1);
    }
};

// Sets the engine's code page for one test and puts the earlier one back.
struct CodePage {
    uint32_t saved = glyphread::gCharSet;
    // Needs a named local: a temporary would put the old code page back at the end of its own
    // statement.
    explicit CodePage(uint32_t charSet) { glyphread::gCharSet = charSet; }
    ~CodePage() { glyphread::gCharSet = saved; }
};

// Width and height count pixels, so the last column is x + w - 1. The links stay null until a test
// sets them.
RECT_NODE rect(int16_t x, int16_t y, int16_t w, int16_t h) {
    RECT_NODE r{};
    r.x = x, r.y = y, r.width = w, r.height = h;
    return r;
}

TEST(SegmentTouch, OutlineGroups) {
    struct Case {
        const char* what;
        std::vector<int32_t> values;
        std::vector<std::array<int32_t, 3>> groups; // start, end, direction
    };
    // Group ends are inclusive; direction 1 marks a high plateau and 0 a low one. With tolerance
    // 1, the peak of 6 in the third case starts at column 3, because the 4 in column 2 is 2 away.
    // The final rise to 4 is what closes the valley in columns 6 and 7.
    const std::vector<Case> cases = {
        {"flat within the tolerance", {5, 6, 5, 6, 5}, {}},
        {"a valley between two plateaus", {5, 5, 5, 1, 1, 5, 5}, {{0, 2, 1}, {3, 4, 0}}},
        // A group starts after the last earlier column outside its band.
        {"a rise, a peak and a fall", {1, 1, 4, 6, 6, 3, 0, 0, 4}, {{0, 1, 0}, {3, 4, 1}, {6, 7, 0}}},
        {"the trend after the last turn closes nothing", {5, 5, 1, 1, 1}, {{0, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT_NODE r = rect(0, 0, int16_t(c.values.size()), 10);
        // One entry more than there are columns, since the end marker is written behind the last
        // group.
        std::vector<OutlineGroup> groups(c.values.size() + 1);
        const int32_t n = make_group(&r, c.values.data(), groups.data(), 1);
        ASSERT_EQ(n, int32_t(c.groups.size()));
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(groups[size_t(i)].start, c.groups[size_t(i)][0]) << i;
            EXPECT_EQ(groups[size_t(i)].end, c.groups[size_t(i)][1]) << i;
            EXPECT_EQ(groups[size_t(i)].direction, c.groups[size_t(i)][2]) << i;
        }
        EXPECT_EQ(groups[size_t(n)].start, kGroupEnd);
        EXPECT_EQ(groups[size_t(n)].direction, kGroupEnd);
    }
}

TEST(SegmentTouch, CutColumns) {
    // Valleys of the bottom outline at chosen columns of a component 20 rows high in a line 20 rows
    // high: m = max(20 / 5, stroke width), candidates need a value below 4 and at most 2 runs.
    struct Valley {
        int32_t start, end, value;
    };
    struct Case {
        const char* what;
        int16_t width;
        int32_t stroke;
        std::vector<Valley> valleys;
        std::vector<int32_t> pieceStarts;
        int32_t runsAt = -1; // a column with three ink runs
    };
    // With stroke 3, m is max(4, 3) = 4, so in a width of 30 the columns 4 to 26 may be cut.
    // Stroke 6 raises m to 6, and column 5, which m = 4 would allow, is refused. Valleys at 10 and
    // 15 are m + 1 = 5 apart and compete, while 9 and 15 are 6 apart and both survive.
    const std::vector<Case> cases = {
        {"a cut at the middle of a short valley", 30, 3, {{14, 16, 2}}, {0, 15}},
        {"the column of the smallest value in the valley", 30, 3, {{14, 16, 2}, {16, 16, 1}}, {0, 16}},
        {"a valley m columns from the left edge", 30, 3, {{4, 4, 1}}, {0, 4}},
        {"a valley closer than m to the left edge", 30, 3, {{3, 3, 1}}, {0}},
        {"a valley w - m from the left", 30, 3, {{26, 26, 1}}, {0, 26}},
        {"a valley closer than m to the right edge", 30, 3, {{27, 27, 1}}, {0}},
        {"the stroke width widens m", 30, 6, {{5, 5, 1}}, {0}},
        {"of two valleys within m + 1 the smaller value survives",
         30,
         3,
         {{10, 10, 2}, {15, 15, 1}},
         {0, 15}},
        {"two valleys further apart are both cut", 30, 3, {{9, 9, 2}, {15, 15, 1}}, {0, 9, 15}},
        {"a value of a fifth of the line height", 30, 3, {{15, 15, 4}}, {0}},
        {"a column of three runs", 30, 3, {{15, 15, 1}}, {0}, 15},
        {"a long valley gives its two ends", 40, 3, {{10, 30, 1}}, {0, 10, 30}},
        {"a component under four columns", 3, 0, {{1, 1, 0}}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT_NODE r = rect(100, 0, c.width, 20);
        // The background value 9 lies well above the limit of 4, and one run per column is within
        // the limit of 2, so columns outside the listed valleys are no candidates.
        std::vector<int32_t> profile(size_t(c.width), 9), runs(size_t(c.width), 1);
        std::vector<OutlineGroup> bottom;
        for (const Valley& v : c.valleys) {
            bottom.push_back({v.start, v.end, 0, 0, 0});
            for (int32_t k = v.start; k <= v.end; ++k)
                profile[size_t(k)] = v.value == 2 && k != (v.start + v.end) / 2 ? 3 : v.value;
        }
        if (c.runsAt >= 0) runs[size_t(c.runsAt)] = 3;
        bottom.push_back({kGroupEnd, kGroupEnd, kGroupEnd, 0, 0});
        // The top outline has just its end marker, so the cuts come from the bottom valleys.
        const OutlineGroup top[1] = {{kGroupEnd, kGroupEnd, kGroupEnd, 0, 0}};
        std::vector<RECT_NODE> pieces(size_t(c.width));
        int32_t error = -1;
        const int32_t n = separate_rects(&r, 0, top, bottom.data(), pieces.data(), 20, 0, c.stroke,
                                         profile.data(), runs.data(), &error);
        EXPECT_EQ(error, 0);
        ASSERT_EQ(n, int32_t(c.pieceStarts.size()));
        for (int32_t i = 0; i < n; ++i) {
            // Profile columns count from the component's left edge, but pieces carry page
            // coordinates, hence the 100. The cut column becomes the first column of the right
            // piece, so the pieces join without a gap: a cut at 15 in a width of 30 gives 15 and
            // 15.
            EXPECT_EQ(pieces[size_t(i)].x - 100, c.pieceStarts[size_t(i)]) << i;
            const int32_t end = i + 1 < n ? c.pieceStarts[size_t(i + 1)] : c.width;
            EXPECT_EQ(pieces[size_t(i)].width, end - c.pieceStarts[size_t(i)]) << i;
            EXPECT_EQ(pieces[size_t(i)].height, 20);
        }
    }
}

// A line of a narrow box, two rings joined by a bridge at mid height, and a wide box that the
// division of touching characters had cut in two.
struct TouchingLine {
    Page page{128, 32};
    TEXT_LINE line{};
    std::vector<SEGINFO> before = std::vector<SEGINFO>(3), after = std::vector<SEGINFO>(4);
    std::vector<SEGINFO> path;
    std::vector<std::array<uint32_t, kCandidateRowWords>> rows;
    RECT_NODE* original = nullptr;
    TouchingLine() {
        page.fill(10, 5, 19, 24);
        // The rings cover columns 30 to 41 and 44 to 55, and the bridge fills 42 and 43. Together
        // they form the component 26 columns wide.
        page.ring(30, 5, 20), page.ring(44, 5, 20), page.fill(42, 13, 43, 15);
        page.fill(70, 8, 100, 24); // its top rows are empty
        line.direction = 1;
        line.left = 10, line.top = 5, line.right = 100, line.bottom = 24;
        const RECT_NODE comps[3] = {rect(10, 5, 10, 20), rect(30, 5, 26, 20), rect(70, 5, 31, 20)};
        const RECT_NODE pieces[4] = {rect(10, 5, 10, 20), rect(30, 5, 26, 20), rect(70, 5, 15, 20),
                                     rect(86, 5, 15, 20)};
        std::vector<RECT_NODE> a(comps, comps + 3), b(pieces, pieces + 4);
        // rects2seg walks the lists through next, so the links must be in place before the calls
        // below.
        for (auto* v : {&a, &b})
            for (size_t i = 0; i + 1 < v->size(); ++i)
                (*v)[i].next = &(*v)[i + 1];
        rects2seg(a.data(), before.data(), 3);
        rects2seg(b.data(), after.data(), 4);
        // Comes from the engine's allocator because the destructor hands whatever list the line
        // then holds to GR_FREE. The tests use original just to compare addresses, to see whether
        // the line still has its first list.
        original = static_cast<RECT_NODE*>(GR_CALLOC(4, sizeof(RECT_NODE)));
        for (int i = 0; i < 4; ++i)
            original[i] = b[size_t(i)];
        // The nodes copied from b still point into that local vector, so they are relinked within
        // the new block before the constructor returns. The last node brings its null link along.
        for (int i = 0; i + 1 < 4; ++i)
            original[i].next = &original[i + 1];
        line.rects = original;
        line.count = 4;
    }
    ~TouchingLine() { GR_FREE(line.rects); }
    // One path character per after-list piece with its code and distance.
    void setPath(const std::vector<std::pair<uint16_t, uint16_t>>& reads) {
        path.assign(reads.size(), SEGINFO{});
        rows.assign(reads.size(), {});
        for (size_t i = 0; i < reads.size(); ++i) {
            path[i].left = after[i].left, path[i].right = after[i].right;
            path[i].top = after[i].top, path[i].bottom = after[i].bottom;
            rows[i][0] = makeCand(reads[i].first, reads[i].second);
            path[i].row = rows[i].data();
            path[i].next = i + 1 < reads.size() ? &path[i + 1] : nullptr;
        }
    }
    int32_t divide(int32_t* error) {
        return divide_contact_alph(&line, path.data(), before.data(), after.data(), page.bits.data(),
                                   page.width, 3, 4, 20, error);
    }
};

TEST(SegmentTouch, PoorReadingsAreCutAndTheLineRebuilt) {
    // Engine parameters persist between tests, so they are reset before a result depends on them.
    ENGPRM_initialize();
    CodePage ascii(glyphread::kCharSetAscii);
    TouchingLine t;
    t.setPath({{0x41, 200}, {0x6D, 1500}, {0x41, 300}, {0x42, 300}});
    int32_t error = -1;
    ASSERT_EQ(t.divide(&error), 1);
    EXPECT_EQ(error, 0);
    struct Want {
        int16_t x, y, w, h;
    };
    // The rings are cut at the bridge; the wide box keeps its two pieces, trimmed to their ink.
    const Want want[] = {{10, 5, 10, 20}, {30, 5, 12, 20}, {42, 5, 14, 20}, {70, 8, 15, 17}, {86, 8, 15, 17}};
    ASSERT_EQ(t.line.count, 5);
    const RECT_NODE* r = t.line.rects;
    for (int i = 0; i < 5; ++i, r = r->next) {
        SCOPED_TRACE(i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->x, want[i].x);
        EXPECT_EQ(r->y, want[i].y);
        EXPECT_EQ(r->width, want[i].w);
        EXPECT_EQ(r->height, want[i].h);
        EXPECT_EQ(r->parent, 0);
        // The rebuilt nodes lie next to each other in one block, in reading order, and prev has to
        // match that order.
        EXPECT_EQ(r->prev, i ? &t.line.rects[i - 1] : nullptr);
    }
    EXPECT_EQ(r, nullptr);
    // Owners: the after-list pieces know their component.
    EXPECT_EQ(t.after[3].status, 2);
    EXPECT_EQ(t.before[1].status, 1);
}

TEST(SegmentTouch, WhatCountsAsPoor) {
    struct Case {
        const char* what;
        uint32_t charSet;
        const char* threshold;
        std::vector<std::pair<uint16_t, uint16_t>> reads;
        int32_t result;
        uint16_t distanceAfter = 0; // of the second path character, when set
    };
    // The limits are inclusive: 999 passes and 1000 is poor by default. A Japanese setting of 400
    // acts as 600, and the distance of 0x9240 is raised by half before the comparison, so 420
    // counts as 630. The Korean Hanja between Hangul rises from 100 to 150 and leads to a cut far
    // below 1000, while a parenthesis beside it keeps the distance at 100.
    const std::vector<Case> cases = {
        {"nothing poor",
         glyphread::kCharSetAscii,
         "",
         {{0x41, 200}, {0x6D, 999}, {0x41, 300}, {0x42, 300}},
         0},
        {"a poor character too narrow",
         glyphread::kCharSetAscii,
         "",
         {{0x41, 5000}, {0x6D, 20}, {0x41, 3}, {0x42, 3}},
         0},
        {"the default threshold",
         glyphread::kCharSetAscii,
         "",
         {{0x41, 0}, {0x6D, 1000}, {0x41, 0}, {0x42, 0}},
         1},
        {"Japanese 400: 0x9240 at 420 counts (630)",
         glyphread::kCharSetShiftJis,
         "400",
         {{0x82A0, 0}, {0x9240, 420}, {0x82A0, 0}, {0x82A0, 0}},
         1},
        {"Japanese 400: 0x9240 at 390 does not (585)",
         glyphread::kCharSetShiftJis,
         "400",
         {{0x82A0, 0}, {0x9240, 390}, {0x82A0, 0}, {0x82A0, 0}},
         0},
        {"Japanese 400: another code at 599",
         glyphread::kCharSetShiftJis,
         "400",
         {{0x82A0, 0}, {0x82A0, 599}, {0x82A0, 0}, {0x82A0, 0}},
         0},
        {"Japanese 400: another code at 600",
         glyphread::kCharSetShiftJis,
         "400",
         {{0x82A0, 0}, {0x82A0, 600}, {0x82A0, 0}, {0x82A0, 0}},
         1},
        {"Korean: a Hanja between two Hangul",
         glyphread::kCharSetEucKr,
         "",
         {{0xB0A1, 0}, {0xCAA1, 100}, {0xB0A2, 0}, {0xB0A3, 0}},
         1,
         150},
        {"Korean: a Hanja after an opening parenthesis",
         glyphread::kCharSetEucKr,
         "",
         {{0x28, 0}, {0xCAA1, 100}, {0xB0A2, 0}, {0xB0A3, 0}},
         0,
         100},
        {"Korean: a Hanja before a closing parenthesis",
         glyphread::kCharSetEucKr,
         "",
         {{0xB0A1, 0}, {0xCAA1, 100}, {0x29, 0}, {0xB0A3, 0}},
         0,
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resets per case, so that a threshold set by one case does not reach the next.
        ENGPRM_initialize();
        if (*c.threshold) vumo_ocr_set_engine_param("DivTouchDistanceTh", c.threshold);
        CodePage codePage(c.charSet);
        TouchingLine t;
        t.setPath(c.reads);
        int32_t error = -1;
        EXPECT_EQ(t.divide(&error), c.result);
        EXPECT_EQ(error, 0);
        if (c.result == 0) {
            EXPECT_EQ(t.line.rects, t.original); // untouched
            EXPECT_EQ(t.line.count, 4);
        }
        // The raised distance is written back into the candidate row, so code that reads the row
        // after the division sees 150 instead of 100.
        if (c.distanceAfter) EXPECT_EQ(candDistance(t.rows[1][0]), c.distanceAfter);
    }
    // The last threshold set would otherwise stay in force for tests that run later.
    ENGPRM_initialize();
}

TEST(SegmentTouch, EveryFailedAllocationIsReported) {
    ENGPRM_initialize();
    CodePage ascii(glyphread::kCharSetAscii);
    int64_t n = 1;
    // Round n lets allocation n fail. The loop ends with the first round in which the division
    // needs fewer than n allocations, because that run goes through undisturbed and must succeed.
    for (;; ++n) {
        // Built afresh in each round and before the hook is armed, so the count covers the
        // division alone and no round starts from a half-processed line.
        TouchingLine t;
        t.setPath({{0x41, 200}, {0x6D, 1500}, {0x41, 300}, {0x42, 300}});
        int32_t error = 0;
        glyphread::memctl::failNthAllocation(n);
        const int32_t rc = t.divide(&error);
        // Has to be read before the hook is disarmed in the next statement. A count below n means
        // that the chosen allocation was not reached.
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        glyphread::memctl::failNthAllocation(0);
        if (!failed) {
            EXPECT_EQ(rc, 1);
            EXPECT_EQ(t.line.count, 5);
            break;
        }
        EXPECT_EQ(rc, -1) << "allocation " << n;
        EXPECT_EQ(error, 1) << "allocation " << n;
        // A failure must leave the line with its first list, which the destructor then frees as
        // usual.
        EXPECT_EQ(t.line.rects, t.original) << "allocation " << n;
    }
    // At least eight different allocations must have failed and been reported; a smaller number
    // would mean that the loop ended early.
    EXPECT_GT(n, 8);
}

// Scripted recognition through the grey-image recogniser hook, counting its calls.
struct Scripted {
    static inline int32_t calls = 0;
    static int32_t recognise(int32_t, int32_t, int32_t, int32_t, uint32_t* row, int32_t* error, GlobalData*,
                             void*) {
        ++calls;
        // The answer is the same for any input, which makes a distance of 444 proof that a segment
        // was classified and not taken over.
        row[0] = makeCand(0x826D, 444);
        *error = 0;
        return 444;
    }
    ThreadSharedData thread{};
    GlobalData work{};
    Scripted() {
        thread.categoryMask = 0x8FFFF;
        work.thread = &thread;
        glyphread::gGrayRecognition = {glyphread::kGrayRunning, recognise};
        calls = 0;
    }
    ~Scripted() { glyphread::gGrayRecognition = {}; }
};

TEST(SegmentTouch, UnchangedHypothesesAreNotClassifiedAgain) {
    Scripted scripted;
    RECT_NODE rects[3] = {rect(10, 5, 10, 20), rect(30, 5, 12, 20), rect(42, 5, 14, 20)};
    rects[0].next = &rects[1], rects[1].next = &rects[2];
    TEXT_LINE line{};
    line.direction = 1, line.left = 10, line.top = 5, line.right = 55, line.bottom = 24;
    line.rects = rects, line.count = 3;
    // The earlier path's segments: the first one unchanged, the wide one now cut.
    uint32_t earlierRows[2][kCandidateRowWords] = {{makeCand(0x8260, 10000)}, {makeCand(0x826D, 2000)}};
    SEGINFO earlier[2] = {};
    earlier[0].left = 10, earlier[0].right = 19, earlier[0].row = earlierRows[0], earlier[0].status = 2;
    earlier[0].next = &earlier[1];
    earlier[1].left = 30, earlier[1].right = 55, earlier[1].row = earlierRows[1], earlier[1].status = 2;
    std::vector<SEGINFO> s(4);
    auto set = [&](SEGINFO& g, int16_t first, int16_t last, int16_t status) {
        g.first = first, g.last = last, g.status = status;
        // The right edge is the last column inside the box. Cells 1 to 2 give 42 + 14 - 1 = 55,
        // exactly the right edge of the earlier wide segment.
        g.left = rects[first].x, g.right = int16_t(rects[last].x + rects[last].width - 1);
        g.top = 5, g.bottom = 24;
    };
    set(s[0], 0, 0, 2);                // unchanged: taken over
    set(s[1], 1, 1, kSegUnclassified); // new pieces
    set(s[2], 2, 2, kSegUnclassified);
    set(s[3], 1, 2, 1); // marked as known, but its edges equal the earlier wide segment's
    // Room for one candidate row per segment. The segments come in without a row, so the row read
    // back from s[0] below was set by the call.
    std::vector<uint32_t> rows(4 * kCandidateRowWords, 0);
    ASSERT_EQ(get_result_all2_saibunri(s.data(), 4, rows.data(), &line, 10, nullptr, 64, 0, 20, earlier,
                                       nullptr, nullptr, &scripted.work),
              0);
    // Two calls for the two new pieces. The first segment and the joined one match earlier edges
    // and take over those results, and the joined one also changes its status from 1 to 2.
    EXPECT_EQ(Scripted::calls, 2);
    EXPECT_EQ(s[0].dist, 3000); // taken over above 9999
    EXPECT_EQ(s[0].row[0], earlierRows[0][0]);
    EXPECT_EQ(s[1].dist, 444);
    EXPECT_EQ(s[3].dist, 2000);
    EXPECT_EQ(s[3].status, 2);
    // A known segment without an earlier one of its edges is classified afresh.
    s[3].right = 50;
    Scripted::calls = 0;
    ASSERT_EQ(get_result_all2_saibunri(s.data(), 4, rows.data(), &line, 10, nullptr, 64, 0, 20, earlier,
                                       nullptr, nullptr, &scripted.work),
              0);
    EXPECT_EQ(Scripted::calls, 3);
    EXPECT_EQ(s[3].dist, 444);
}

} // namespace
