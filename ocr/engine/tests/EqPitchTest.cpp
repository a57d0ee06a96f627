// The comb model of equal-pitch lines on built projections and rectangle lists: comb means, the
// table of combs by cell count, refinement, cutting and merging by a comb, end joins, the regularity
// check, duplicate combs, and the line and box services of the block recognisers.
#include "segment/eqpitch/EqPitch.h"
#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

// Builds a line that borrows its rectangles: nothing here is allocated, and the list must outlive
// the line. left and right are inclusive, so lineOf(0, 96) covers 97 columns.
TEXT_LINE lineOf(int16_t left, int16_t right, RECT_NODE* rects = nullptr, int16_t count = 0) {
    TEXT_LINE l{};
    l.direction = 1;
    l.left = left;
    l.right = right;
    l.bottom = 30;
    l.rects = rects;
    l.count = count;
    return l;
}

// The vector gets its full size before the nodes are linked, since growing it later would move
// them and break prev and next. Moving the vector keeps the links valid; in a copy they still
// point into the source, which must then stay alive.
std::vector<RECT_NODE> rectList(std::initializer_list<std::array<int16_t, 4>> boxes) {
    std::vector<RECT_NODE> v(boxes.size());
    size_t i = 0;
    for (const auto& b : boxes) {
        v[i] = RECT_NODE{};
        v[i].x = b[0], v[i].y = b[1], v[i].width = b[2], v[i].height = b[3];
        ++i;
    }
    for (size_t k = 0; k < v.size(); ++k) {
        v[k].prev = k ? &v[k - 1] : nullptr;
        v[k].next = k + 1 < v.size() ? &v[k + 1] : nullptr;
    }
    return v;
}

// Follows the next links rather than an array, so comparing the result also checks the order of
// the list and its end.
std::vector<std::array<int16_t, 4>> boxesOf(const RECT_NODE* r) {
    std::vector<std::array<int16_t, 4>> out;
    for (; r; r = r->next)
        out.push_back({r->x, r->y, r->width, r->height});
    return out;
}

TEST(EqPitch, CombMeans) {
    std::vector<uint16_t> p(10, 0);
    p[3] = 2, p[6] = 4;
    // The first cut lies at pitch minus phase, and each position is rounded down: pitch 2.5 with
    // phase 1 gives 1.5, 4, 6.5, 9, so columns 1, 4, 6, 9. The sum is divided by the cells, one
    // more than the cuts: pitch 3 with phase 0 reads 2 + 4 + 0 over 4 cells, which is 1.5.
    const struct {
        float pitch;
        int32_t phase;
        float mean;
        int32_t cells;
    } cases[] = {
        {12.0f, 0, 0.0f, 1}, // the first cut lies beyond the line
        {10.0f, 0, 0.0f, 1}, // at its end
        {3.0f, 0, 1.5f, 4},  // cuts 3, 6, 9
        {2.5f, 1, 0.8f, 5},  // cuts 1, 4, 6, 9: each column follows the exact position from below
        {3.0f, 3, 1.2f, 5},  // cuts 0, 3, 6, 9
    };
    for (const auto& c : cases) {
        int32_t cells = 0;
        EXPECT_FLOAT_EQ(make_avekushi(p.data(), 10, c.phase, &cells, c.pitch), c.mean)
            << c.pitch << " " << c.phase;
        EXPECT_EQ(cells, c.cells) << c.pitch << " " << c.phase;
    }
}

TEST(EqPitch, TableHoldsTheBestCombOfEveryCellCount) {
    // A projection with some structure; every comb of the search is enumerated again here.
    std::vector<uint16_t> p(97);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint16_t((i * 7 + i / 5) % 4);
    auto rects = rectList({{0, 0, 40, 20}, {44, 0, 30, 20}, {80, 0, 17, 20}});
    TEXT_LINE line = lineOf(0, 96, rects.data(), 3);
    const int32_t h = 12;
    int32_t count = 0, error = 0;
    PitchCandidate* table = make_sep(&line, p.data(), h, &count, &error);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(error, 0);
    // Gaps 4 and 6, none big: the pitches run from 6 to 12 + 6.
    std::map<int32_t, std::tuple<float, float, int32_t>> best; // cells -> (mean, pitch, phase)
    // Steps of 0.5 are exact in binary, so the loop reaches 18 and the casts to float change
    // nothing. Phases run up to and including the whole part of the pitch.
    for (double w = 6; w <= 18; w += 0.5)
        for (int32_t b = 0; b <= int32_t(w); ++b) {
            int32_t cells = 0;
            const float mean = make_avekushi(p.data(), 97, b, &cells, float(w));
            auto it = best.find(cells);
            // The strict comparison keeps the first of equally good combs, the one with the
            // smaller pitch and then the smaller phase. The table is checked for that same pitch
            // and phase, so the order of these loops matters.
            if (it == best.end() || std::get<0>(it->second) > mean) best[cells] = {mean, float(w), b};
        }
    int32_t filled = 0;
    float previous = -1;
    for (int32_t i = 0; i < count; ++i) {
        const PitchCandidate& c = table[i];
        EXPECT_GE(c.mean, previous) << "sorted by mean";
        previous = c.mean;
        // 255 marks an entry whose cell count no comb produced. It cannot be a real mean here, as
        // the projection holds values from 0 to 3.
        if (c.mean == 255.0f) continue;
        ++filled;
        // Must stop the test on a missing count: the lookup below would otherwise insert an empty
        // entry and upset the size comparison after the loop.
        ASSERT_TRUE(best.count(c.cells)) << c.cells;
        const auto [mean, pitch, phase] = best[c.cells];
        EXPECT_FLOAT_EQ(c.mean, mean) << c.cells;
        EXPECT_FLOAT_EQ(c.pitch, pitch) << c.cells;
        EXPECT_EQ(c.phase, phase) << c.cells;
    }
    // The loop checks that what the table holds is right; this checks that it holds as many cell
    // counts as the search found.
    EXPECT_EQ(size_t(filled), best.size());
    GR_FREE(table);

    // One rectangle: the largest pitch is H.
    TEXT_LINE single = lineOf(0, 96, rects.data(), 1);
    // With no gap between rectangles there is nothing to add to H, so the limit is 12 instead of
    // 18.
    table = make_sep(&single, p.data(), h, &count, &error);
    ASSERT_NE(table, nullptr);
    for (int32_t i = 0; i < count; ++i)
        if (table[i].mean != 255.0f) EXPECT_LE(table[i].pitch, float(h));
    GR_FREE(table);

    // The right edge lies before the left one, so the line has no columns. That is reported as
    // error 8, distinct from error 1 for failed memory.
    TEXT_LINE empty = lineOf(10, 9);
    EXPECT_EQ(make_sep(&empty, p.data(), h, &count, &error), nullptr);
    EXPECT_EQ(error, 8);
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(make_sep(&line, p.data(), h, &count, &error), nullptr);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(error, 1);
}

TEST(EqPitch, RefinementFindsTheTruePitch) {
    // Blank columns every 10.3 pixels.
    std::vector<uint16_t> p(100, 5);
    // The blanks fall on columns 10, 20, 30, 41, 51, 61, 72, 82 and 92, the whole parts of the
    // multiples of 10.3.
    for (int k = 1; k <= 9; ++k)
        p[size_t(10.3 * k)] = 0;
    TEXT_LINE line = lineOf(0, 99);
    int32_t cells = 0;
    // Braced initialisers are evaluated from left to right, so cells is filled by the call before
    // it is read as the fourth value. Pitch 10 meets the blanks only at 10, 20 and 30; its other
    // six cuts read 5 each, giving 30 / 10 = 3.
    PitchCandidate c{make_avekushi(p.data(), 100, 0, &cells, 10.0f), 10.0f, 0, cells, 0};
    ASSERT_GT(c.mean, 0.0f);
    make_sep_saikyu(&line, p.data(), &c);
    // A tolerance is needed because many pitches are equally good: anything from about 10.286 to
    // just under 10.333 hits all nine blanks.
    EXPECT_NEAR(c.pitch, 10.3f, 0.05f);
    EXPECT_FLOAT_EQ(c.mean, 0.0f);
    EXPECT_EQ(c.cells, 10);
    EXPECT_EQ(c.phase, 0);
    // Already the best: unchanged.
    const PitchCandidate before = c;
    make_sep_saikyu(&line, p.data(), &c);
    EXPECT_EQ(c.pitch, before.pitch);
    // A pitch at its lower bound with a phase above it stays on the line.
    PitchCandidate low{make_avekushi(p.data(), 100, 1, &cells, 1.0f), 1.0f, 1, cells, 0};
    make_sep_saikyu(&line, p.data(), &low);
    EXPECT_GE(low.pitch, 1.0f);
}

TEST(EqPitch, CuttingAndMergingByAComb) {
    // pieces is the list after cutting, cells the list after merging what shares a cell. In the
    // second case the rectangle covers columns 15 to 34 but begins right of the first cut at 10,
    // and it stays whole. In the third, 0..3 and 5..8 share the cell 0..9 and become one box with
    // top 2, width 9 and height 12.
    const struct {
        const char* what;
        std::vector<RECT_NODE> rects;
        float pitch;
        int32_t phase;
        std::vector<std::array<int16_t, 4>> pieces, cells;
    } cases[] = {
        {"one long rectangle",
         rectList({{0, 2, 30, 20}}),
         10.0f,
         0,
         {{0, 2, 10, 20}, {10, 2, 10, 20}, {20, 2, 10, 20}},
         {{0, 2, 10, 20}, {10, 2, 10, 20}, {20, 2, 10, 20}}},
        {"starts after the first cut",
         rectList({{15, 2, 20, 20}}),
         10.0f,
         0,
         {{15, 2, 20, 20}},
         {{15, 2, 20, 20}}},
        {"two rectangles in one cell",
         rectList({{0, 4, 4, 10}, {5, 2, 4, 12}, {12, 3, 7, 15}}),
         10.0f,
         0,
         {{0, 4, 4, 10}, {5, 2, 4, 12}, {12, 3, 7, 15}},
         {{0, 2, 9, 12}, {12, 3, 7, 15}}},
        // A cell no piece falls into gets no number.
        {"empty cell",
         rectList({{0, 0, 8, 10}, {31, 0, 8, 10}}),
         10.0f,
         0,
         {{0, 0, 8, 10}, {31, 0, 8, 10}},
         {{0, 0, 8, 10}, {31, 0, 8, 10}}},
    };
    // Taken by value because lineOf needs a writable pointer and the table is const. The copied
    // nodes still link to those in the table, which outlives the loop.
    for (auto c : cases) {
        TEXT_LINE line = lineOf(0, 60, c.rects.data(), int16_t(c.rects.size()));
        int32_t error = 0;
        RECT_NODE* pieces = div_rects(&line, c.phase, c.pitch, &error);
        ASSERT_EQ(error, 0) << c.what;
        EXPECT_EQ(boxesOf(pieces), c.pieces) << c.what;
        // The pieces are handed over here: the test does not touch them afterwards and frees just
        // the returned cells.
        RECT_NODE* cells = com_rects(&line, pieces, c.phase, c.pitch, &error);
        ASSERT_EQ(error, 0) << c.what;
        EXPECT_EQ(boxesOf(cells), c.cells) << c.what;
        // Merging also updates the line's own count, so line and list agree afterwards.
        EXPECT_EQ(line.count, int16_t(c.cells.size())) << c.what;
        GR_FREE(cells);
    }
    auto two = rectList({{0, 5, 4, 10}, {6, 2, 5, 20}});
    int32_t error = 0;
    // Joins two boxes into one new node owned by the caller. Columns 0..3 and 6..10 give width 11,
    // and rows 5..14 lie within 2..21, so the height stays 20.
    RECT_NODE* joined = make_hashi_data(&two[0], &two[1], &error);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(boxesOf(joined), (std::vector<std::array<int16_t, 4>>{{0, 2, 11, 20}}));
    GR_FREE(joined);
}

TEST(EqPitch, CuttingRunsOutOfMemory) {
    auto rects = rectList({{0, 2, 30, 20}, {35, 2, 20, 20}});
    // Fails the first allocation, then the second and so on, until a run finishes without reaching
    // the failing one. This covers each allocation of both steps without knowing how many there
    // are.
    for (int64_t n = 1;; ++n) {
        // Built anew in each round because merging changes the line's count.
        TEXT_LINE line = lineOf(0, 60, rects.data(), 2);
        int32_t error = 0;
        glyphread::memctl::failNthAllocation(n);
        RECT_NODE* pieces = div_rects(&line, 0, 10.0f, &error);
        RECT_NODE* cells = error ? nullptr : com_rects(&line, pieces, 0, 10.0f, &error);
        // Has to be read before the hook is switched off on the next line, as it depends on the
        // count since arming.
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        glyphread::memctl::failNthAllocation(0);
        if (!failed) {
            EXPECT_EQ(error, 0);
            // The first rectangle is cut at 10 and 20, the second, columns 35 to 54, at 40 and 50:
            // three pieces each, all in different cells.
            EXPECT_EQ(line.count, 6);
            GR_FREE(cells);
            break;
        }
        EXPECT_EQ(error, 1) << n;
        EXPECT_EQ(cells, nullptr) << n;
    }
}

// Only the cells and the comb's mean are filled in. No count is stored, so the zeroed entries
// after the last cell are what marks the end.
PitchCheck checkOf(std::initializer_list<std::array<int16_t, 4>> cells, float mean) {
    PitchCheck c{};
    size_t i = 0;
    for (const auto& b : cells)
        c.cells[i++] = {b[0], b[1], b[2], b[3], 0};
    c.comb.mean = mean;
    return c;
}

// Gives the cells their comb slots. Cells that keep slot 0 throughout are compared as if they
// stood in consecutive slots.
PitchCheck slotted(PitchCheck c, std::initializer_list<int16_t> slots) {
    size_t i = 0;
    for (int16_t s : slots)
        c.cells[i++].work = s;
    return c;
}

TEST(EqPitch, RegularityCheckAndDuplicates) {
    // State 1 means accepted, 255 rejected. The width limit is 1.1 times the tallest cell: for
    // height 16 that is 17.6, so a width of 17 passes and 18 does not.
    const struct {
        const char* what;
        PitchCheck check;
        uint8_t state;
    } cases[] = {
        {"regular", checkOf({{5, 0, 10, 16}, {25, 0, 10, 16}, {45, 0, 10, 16}, {65, 0, 10, 16}}, 1.0f), 1},
        // Centres 10, 30, 50, 80 at half mean height 8: distances 20, 20, 30.
        {"irregular", checkOf({{5, 0, 10, 16}, {25, 0, 10, 16}, {45, 0, 10, 16}, {75, 0, 10, 16}}, 1.0f),
         255},
        // Comb slots 0, 1, 3, 4 (a word space in slot 2): centres 10, 30, 70, 90 are 20 apart per slot.
        {"word space",
         slotted(checkOf({{5, 0, 10, 16}, {25, 0, 10, 16}, {65, 0, 10, 16}, {85, 0, 10, 16}}, 1.0f),
                 {0, 1, 3, 4}),
         1},
        // The same centres in consecutive slots: distances 20, 40, 20.
        {"gap without a space",
         checkOf({{5, 0, 10, 16}, {25, 0, 10, 16}, {65, 0, 10, 16}, {85, 0, 10, 16}}, 1.0f), 255},
        // Two cells: no distances to compare.
        {"two cells", checkOf({{5, 0, 10, 16}, {75, 0, 10, 16}}, 1.0f), 1},
        {"mean above 2", checkOf({{5, 0, 10, 16}, {25, 0, 10, 16}}, 2.5f), 255},
        {"mean 2", checkOf({{5, 0, 10, 16}, {25, 0, 10, 16}}, 2.0f), 1},
        {"mean 0", checkOf({{5, 0, 10, 16}}, 0.0f), 1},
        // Widest 18 against tallest 16: above 1.1 times.
        {"wide cell", checkOf({{5, 0, 18, 16}, {25, 0, 10, 16}}, 1.0f), 255},
        {"wide but within 1.1", checkOf({{5, 0, 17, 16}, {25, 0, 10, 16}}, 1.0f), 1},
        {"no cells", checkOf({}, 0.0f), 255},
    };
    for (const auto& c : cases) {
        // The check writes its verdict into the structure, so it works on a copy of the const
        // table entry.
        PitchCheck one = c.check;
        // The return value is the number of combs accepted, here 1 or 0 for a single comb.
        EXPECT_EQ(before_recogCheck(&one, 1), c.state == 1 ? 1 : 0) << c.what;
        EXPECT_EQ(one.state, c.state) << c.what;
    }
    PitchCheck irregular = cases[1].check;
    before_recogCheck(&irregular, 1);
    EXPECT_EQ(irregular.halfMeanHeight, 8);

    PitchCheck combs[4] = {cases[0].check, cases[2].check, cases[0].check, cases[0].check};
    combs[3].cells[3].width = 11; // differs in one cell
    // Runs first because it sets the states to 1; the duplicate search then takes that mark away
    // from repeats.
    EXPECT_EQ(before_recogCheck(combs, 4), 4);
    DubleRecogloopcut(combs, 4);
    EXPECT_EQ(combs[0].state, 1);
    EXPECT_EQ(combs[1].state, 1);
    EXPECT_EQ(combs[2].state, 255); // the same cells as the first
    EXPECT_EQ(combs[3].state, 1);
}

// A line of one rectangle, held as the engine holds it.
TEXT_LINE* oneRectLine(int16_t x, int16_t y, int16_t w, int16_t h) {
    // Line and rectangle come from the engine's allocator because the code under test releases
    // rectangles itself. Zeroed memory also leaves the links null.
    auto* l = static_cast<TEXT_LINE*>(GR_CALLOC(1, sizeof(TEXT_LINE)));
    l->rects = static_cast<RECT_NODE*>(GR_CALLOC(1, sizeof(RECT_NODE)));
    l->rects->x = x, l->rects->y = y, l->rects->width = w, l->rects->height = h;
    l->count = 1;
    l->left = x, l->top = y, l->right = int16_t(x + w - 1), l->bottom = int16_t(y + h - 1);
    return l;
}

TEST(EqPitch, OneRectangleLinesMergeWhenTheirUnionIsSquare) {
    // The union is 100 wide. A height of 105 is close enough to square to merge, 120 is not, and
    // then none of the three lines is changed.
    for (int16_t height : {105, 120}) {
        // Three stacked pieces: 0..34, 35..69, 70..height-1.
        TEXT_LINE* a = oneRectLine(0, 0, 100, 35);
        TEXT_LINE* b = oneRectLine(10, 35, 80, 35);
        TEXT_LINE* c = oneRectLine(20, 70, 60, int16_t(height - 70));
        a->next = b, b->next = c;
        lineRectsChange(a);
        if (height == 105) {
            EXPECT_EQ(a->next, nullptr);
            EXPECT_EQ(a->rects->x, 0);
            EXPECT_EQ(a->rects->y, 0);
            EXPECT_EQ(a->rects->width, 100);
            EXPECT_EQ(a->rects->height, 105);
            EXPECT_EQ(a->bottom, 104);
            EXPECT_EQ(b->rects, nullptr); // released
        } else {
            EXPECT_EQ(a->next, b);
            EXPECT_EQ(a->rects->height, 35);
        }
        // A merged line loses its rectangles but its structure still belongs to the test, so all
        // three are freed in both cases. The contents go first, while the structure that points to
        // them still exists.
        for (TEXT_LINE* l : {a, b, c}) {
            Free_Line2_Element(l);
            GR_FREE(l);
        }
    }
    // A line of two rectangles: nothing changes.
    TEXT_LINE* a = oneRectLine(0, 0, 100, 50);
    TEXT_LINE* b = oneRectLine(0, 50, 100, 50);
    // The two boxes together would be exactly 100 by 100, so the count alone prevents the merge.
    b->count = 2;
    a->next = b;
    lineRectsChange(a);
    EXPECT_EQ(a->next, b);
    for (TEXT_LINE* l : {a, b}) {
        Free_Line2_Element(l);
        GR_FREE(l);
    }
}

TEST(EqPitch, BoxInformationIsSavedAndPutBack) {
    auto first = rectList({{0, 0, 10, 20}, {12, 1, 8, 19}});
    auto second = rectList({{0, 30, 10, 20}});
    // Values that no edge of these boxes has, so the test can tell saved values from computed
    // ones.
    first[0].spaceLeft = -1, first[1].spaceTop = 7, second[0].spaceBottom = 99;
    TEXT_LINE l2 = lineOf(0, 20, second.data(), 1);
    TEXT_LINE l1 = lineOf(0, 20, first.data(), 2);
    l1.next = &l2;
    // One row for each rectangle, counted on across both lines, with four space values in each.
    int16_t saved[3][4] = {};
    // Saves the four space fields and overwrites them with the box's inclusive edges: the second
    // box starts at row 1 with height 19, so its bottom is 1 + 19 - 1 = 19.
    boxInformationChange(&l1, saved);
    EXPECT_EQ(first[1].spaceLeft, 12);
    EXPECT_EQ(first[1].spaceBottom, 19);
    EXPECT_EQ(second[0].spaceRight, 9);
    // Needs the same lines in the same order as the saving call, since the rows carry no link to
    // their rectangles.
    boxInformationReload(&l1, saved);
    EXPECT_EQ(first[0].spaceLeft, -1);
    EXPECT_EQ(first[1].spaceTop, 7);
    EXPECT_EQ(second[0].spaceBottom, 99);
}

} // namespace

namespace {

TEST(EqPitch, LinesWithoutACombOrWithoutABox) {
    ThreadSharedData thread{};
    thread.optionWord = 0x8007; // no code checks
    GlobalData work{};
    work.thread = &thread;
    std::vector<uint8_t> image(8 * 40, 0);
    for (bool emptyBox : {false, true}) {
        // Rectangles of no height give no pitch to try.
        TEXT_LINE* line = oneRectLine(2, 5, 20, 0);
        // Moves the right edge before the left one, which makes the line itself empty and turns a
        // quiet result into error 8.
        if (emptyBox) line->right = int16_t(line->left - 1);
        // Starts at -1 so that the expected 0 has to be written by the call.
        int32_t error = -1;
        EXPECT_EQ(rec_block3(line, 1, image.data(), 64, 0, 10, nullptr, &error, nullptr, 0, &work), 0);
        if (emptyBox) {
            EXPECT_EQ(error, 8);
        } else {
            EXPECT_EQ(error, 0);
            // Without a comb the line is emptied and its rectangles are released, but the line
            // structure remains the caller's.
            EXPECT_EQ(line->count, 0);
            EXPECT_EQ(line->rects, nullptr);
        }
        Free_Line2_Element(line);
        GR_FREE(line);
    }
}

} // namespace

namespace {

TEST(EqPitch, NarrowEndCellsAreOfferedAloneAndJoined) {
    // H 20: a cell narrower than 4 pixels is narrow.
    using Cells = std::vector<std::array<int16_t, 4>>;
    // Single cells come first in the result, then the joins of a narrow end cell with its
    // neighbour. Two narrow cells form one pair and so give one join, not two; a lone narrow cell
    // has no neighbour and gives none.
    const struct {
        const char* what;
        Cells cells;
        std::vector<std::array<int16_t, 2>> segments; // first, last
        std::array<int16_t, 4> join;                  // the first join's box
    } cases[] = {
        {"narrow first",
         {{0, 8, 3, 4}, {10, 0, 10, 20}, {22, 0, 10, 20}},
         {{0, 0}, {1, 1}, {2, 2}, {0, 1}},
         {0, 0, 19, 19}},
        {"narrow last",
         {{0, 0, 10, 20}, {12, 0, 10, 20}, {24, 16, 2, 4}},
         {{0, 0}, {1, 1}, {2, 2}, {1, 2}},
         {12, 0, 25, 19}},
        {"both narrow",
         {{0, 8, 3, 4}, {10, 0, 10, 20}, {24, 16, 2, 4}},
         {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}},
         {0, 0, 19, 19}},
        {"two cells, both narrow", {{0, 8, 3, 4}, {10, 0, 3, 20}}, {{0, 0}, {1, 1}, {0, 1}}, {0, 0, 12, 19}},
        {"wide cells", {{0, 0, 10, 20}, {12, 0, 10, 20}}, {{0, 0}, {1, 1}}, {}},
        {"one narrow cell", {{0, 8, 3, 4}}, {{0, 0}}, {}},
    };
    for (const auto& c : cases) {
        std::vector<RECT_NODE> rects(c.cells.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            rects[i] = RECT_NODE{};
            rects[i].x = c.cells[i][0], rects[i].y = c.cells[i][1];
            rects[i].width = c.cells[i][2], rects[i].height = c.cells[i][3];
            rects[i].next = i + 1 < rects.size() ? &rects[i + 1] : nullptr;
        }
        // Room for the single cells and at most one join at each end.
        std::vector<SEGINFO> segs(rects.size() + 2);
        int32_t error = -1;
        const int32_t n = eqpitch_segments(rects.data(), 20, segs.data(), &error);
        EXPECT_EQ(error, 0) << c.what;
        ASSERT_EQ(size_t(n), c.segments.size()) << c.what;
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(segs[size_t(i)].first, c.segments[size_t(i)][0]) << c.what << " " << i;
            EXPECT_EQ(segs[size_t(i)].last, c.segments[size_t(i)][1]) << c.what << " " << i;
        }
        // Only a count above the number of cells means that a join was written, and the first one
        // sits right behind the single cells. Its edges are inclusive: the cell at 10 with width
        // 10 ends at 19.
        if (size_t(n) > rects.size()) {
            const SEGINFO& j = segs[rects.size()];
            EXPECT_EQ((std::array<int16_t, 4>{j.left, j.top, j.right, j.bottom}), c.join) << c.what;
        }
    }
    // Memory for a join.
    auto rects = rectList({{0, 8, 3, 4}, {10, 0, 10, 20}});
    std::vector<SEGINFO> segs(4);
    int32_t error = 0;
    // The first cell is 3 wide, so a join is due and needs memory. When that fails the count is 0,
    // so the single cells are not offered either.
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(eqpitch_segments(rects.data(), 20, segs.data(), &error), 0);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(error, 1);
}

} // namespace
