// The segmentation lattice's path search: tie rules, context weights, shape weights, the memo
// score searches and the rectangle sorting.
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "memctl/AllocFailHook.h"
#include "segment/SearchPath.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct SegSpec {
    int16_t first, last;
    uint16_t code;
    int32_t dist;
    int16_t width = 50;  // box width in pixels
    int16_t height = 90; // box height in pixels
    int16_t status = 0;
};

// A built lattice: segments with their candidate rows, on a horizontal line 100 pixels high.
struct Lattice {
    // The segments point into rows by address, so rows must not be resized after construction, and
    // a copied Lattice would still point at the rows of the original.
    std::vector<SEGINFO> segs;
    std::vector<std::array<uint32_t, kCandidateRowWords>> rows;
    TEXT_LINE line{};

    explicit Lattice(const std::vector<SegSpec>& specs, int16_t direction = 1) {
        line.direction = direction;
        line.left = 0;
        line.top = 0;
        line.right = direction == 2 ? 100 : 2000;
        line.bottom = direction == 2 ? 2000 : 100;
        rows.resize(specs.size());
        segs.resize(specs.size());
        for (size_t i = 0; i < specs.size(); ++i) {
            rows[i].fill(0);
            rows[i][0] = makeCand(specs[i].code, 100);
            SEGINFO& s = segs[i];
            s = SEGINFO{};
            s.row = rows[i].data();
            s.first = specs[i].first;
            s.last = specs[i].last;
            // The case's distance goes here, while the candidate word above holds a fixed 100. The
            // expected totals follow this field: 180 over two cells gives 360.
            s.dist = specs[i].dist;
            s.left = static_cast<int16_t>(specs[i].first * 60);
            s.right = static_cast<int16_t>(s.left + specs[i].width);
            s.top = 0;
            s.bottom = specs[i].height;
            s.status = specs[i].status;
        }
    }
    // The path as "first-last:code" items after a search.
    static std::string describe(const SEGINFO* s) {
        // Follows the next links, so a search must have set them; a null start gives an empty
        // string. Codes are printed in decimal and a blank follows each item, so 0x93F1 over cells
        // 0 and 1 reads "0-1:37873 ".
        std::string out;
        for (; s; s = s->next)
            out += std::to_string(s->first) + "-" + std::to_string(s->last) + ":" +
                   std::to_string(s->row ? candCode(s->row[0]) : 0) + " ";
        return out;
    }
};

// The code page is a global that outlives a test, so it is saved and put back around each one. The
// weight functions get the option word through work_.thread, which is why SetUp links the two
// structures.
class SegmentPath : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = glyphread::gCharSet;
        work_.thread = &thread_;
    }
    void TearDown() override { glyphread::gCharSet = saved_; }
    uint32_t saved_ = 0;
    ThreadSharedData thread_{};
    GlobalData work_{};
};

TEST_F(SegmentPath, PathSearchOverBuiltLattices) {
    struct Case {
        const char* what;
        uint32_t charSet;
        std::vector<SegSpec> specs;
        std::string path;
        int32_t total;
    };
    // A segment costs distance x cells x weight, and distances are chosen so that a wrong weight
    // or tie rule changes the path. The jamo case gives 100 + 100 x 2.5 = 350 against 170 x 2 =
    // 340, so the joined syllable wins; a factor of 2 would give 300 and let the split win. In the
    // predecessor tie, 0-1 and 0-0 1-1 both reach 200 before the last segment adds 100, and 0-1
    // stands earlier in the list.
    const std::vector<Case> cases = {
        {"two one-strokes cost three times as much as a two-stroke",
         glyphread::kCharSetShiftJis,
         {{0, 0, 0x88EA, 100}, {1, 1, 0x88EA, 100}, {0, 1, 0x93F1, 180}},
         "0-1:37873 ",
         360},
        {"without the repeated one-stroke the split path wins",
         glyphread::kCharSetShiftJis,
         {{0, 0, 0x88EA, 100}, {1, 1, 0x82A0, 100}, {0, 1, 0x93F1, 180}},
         "0-0:35050 1-1:33440 ",
         200},
        {"equal totals: the last segment first in sorted order wins",
         glyphread::kCharSetAscii,
         {{0, 1, 'B', 100}, {0, 0, 'a', 100}, {1, 1, 'b', 100}},
         "0-1:66 ",
         200},
        {"equal totals: the first predecessor in sorted order wins",
         glyphread::kCharSetAscii,
         {{1, 2, 'c', 101}, {0, 0, 'a', 100}, {0, 1, 'x', 100}, {1, 1, 'b', 100}, {2, 2, 'd', 100}},
         "0-1:120 2-2:100 ",
         300},
        {"a segment no path reaches is never a cheap predecessor",
         glyphread::kCharSetShiftJis,
         {{0, 0, 0x82A0, 100}, {2, 2, 0x82A0, 1}, {3, 3, 0x82A0, 1}, {1, 3, 0x82A0, 400}},
         "0-0:33440 1-3:33440 ",
         1300},
        {"Korean: a stroke after a syllable costs twice",
         glyphread::kCharSetEucKr,
         {{0, 0, 0xB0A1, 100}, {1, 1, 'l', 100}, {0, 1, 0xB0A2, 140}},
         "0-1:45218 ",
         280},
        {"Korean: a jamo after a syllable costs two and a half times",
         glyphread::kCharSetEucKr,
         {{0, 0, 0xB0A1, 100}, {1, 1, 0xA4A1, 100}, {0, 1, 0xB0A2, 170}},
         "0-1:45218 ",
         340},
        {"Korean: I after O costs twice",
         glyphread::kCharSetEucKr,
         {{0, 0, 'O', 100}, {1, 1, 'I', 100}, {0, 1, 'D', 140}},
         "0-1:68 ",
         280},
        {"Korean: a plain letter pair keeps weight 1",
         glyphread::kCharSetEucKr,
         {{0, 0, 'a', 100}, {1, 1, 'I', 100}, {0, 1, 'D', 140}},
         "0-0:97 1-1:73 ",
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glyphread::gCharSet = c.charSet;
        Lattice l(c.specs);
        SEGINFO* first = search_path(l.segs.data(), static_cast<int32_t>(l.segs.size()), 0, &l.line, &work_);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(Lattice::describe(first), c.path);
        const SEGINFO* last = first;
        int adopted = 0;
        for (const SEGINFO* s = first; s; s = s->next) {
            last = s;
            EXPECT_EQ(s->onPath, 1);
            ++adopted;
        }
        // The search replaces the match distance in dist with the total cost up to that segment,
        // so the last one holds the cost of the whole path.
        EXPECT_EQ(last->dist, c.total);
        int flagged = 0;
        for (const SEGINFO& s : l.segs)
            flagged += s.onPath;
        // Path members were just found to carry 1, so equal sums mean that the segments off the
        // path add nothing.
        EXPECT_EQ(flagged, adopted);
    }
}

TEST_F(SegmentPath, UnreachedSegmentsKeepTheUnreachedScore) {
    glyphread::gCharSet = glyphread::kCharSetShiftJis;
    // Cell 1 has no segment: the segment starting at cell 2 has no predecessor.
    Lattice l({{0, 0, 0x82A0, 100}, {2, 2, 0x82A0, 100}});
    // A gap does not make the search return null. It still hands back a segment that ends at the
    // last cell, so callers can tell a broken path by the unreached score and the missing prev.
    SEGINFO* first = search_path(l.segs.data(), 2, 0, &l.line, &work_);
    EXPECT_EQ(l.segs[1].dist, kUnreachedScore);
    EXPECT_EQ(l.segs[1].prev, nullptr);
    EXPECT_EQ(first, &l.segs[1]); // the only segment ending at the last cell
}

TEST_F(SegmentPath, ShapeAndCodeWeights) {
    struct Case {
        const char* what;
        int16_t direction;
        bool japanese;
        uint16_t mode;
        uint16_t code;
        int16_t width, height, status;
        double weight;
    };
    // Most limits are tested on both sides: with a line height of 100, a width of 130 costs 1.0
    // and 131 costs K, which is 3.0, or 1.5 with option bit 0x0010. The wide letters move that
    // limit to 150. In vertical lines the length is compared with the line width, so 120 passes
    // and 121 is charged.
    const std::vector<Case> cases = {
        {"1.3 line heights is not wide", 1, true, 0, 0x82A0, 130, 90, 0, 1.0},
        {"one pixel wider costs K", 1, true, 0, 0x82A0, 131, 90, 0, 3.0},
        {"K is 1.5 with the half-factor bit", 1, true, 0x0010, 0x82A0, 131, 90, 0, 1.5},
        {"M may be 1.5 line heights wide", 1, true, 0, 'M', 150, 90, 0, 1.0},
        {"full-width m beyond 1.5 heights", 1, true, 0, 0x828D, 151, 90, 0, 3.0},
        {"international m beyond 1.5 heights", 1, false, 0, 'm', 151, 90, 0, 3.0},
        {"international full-width m is not a wide letter", 1, false, 0, 0x828D, 140, 90, 0, 3.0},
        {"an easy horizontal kana", 1, true, 0, 0x82A2, 50, 90, 0, 0.8},
        {"ru is easier", 1, true, 0, 0x838B, 50, 90, 0, 0.6},
        {"voiced mark with both half-width bits", 1, true, 0x8200, 0xDE, 50, 90, 0, 0.85},
        {"voiced mark with one bit", 1, true, 0x0200, 0xDE, 50, 90, 0, 1.0},
        {"Latin weights: W", 1, true, 0x0100, 'W', 50, 90, 0, 0.8},
        {"Latin weights: unconfirmed non-letter", 1, true, 0x0100, '1', 50, 90, 255, 1.5},
        {"Latin weights: unconfirmed full-width letter", 1, true, 0x0100, 0x8281, 50, 90, 255, 1.0},
        {"Latin weights international: unconfirmed digit", 1, false, 0x0100, '1', 50, 90, 255, 1.5},
        {"vertical: longer than 1.2 widths", 2, true, 0, 0x82A0, 50, 121, 0, 3.0},
        {"vertical: 1.2 widths is not long", 2, true, 0, 0x82A0, 50, 120, 0, 1.0},
        {"vertical: short and wide", 2, true, 0, 0x82A0, 51, 59, 0, 2.2},
        {"vertical: short, not wide", 2, true, 0, 0x82A0, 50, 59, 0, 1.0},
        {"vertical: long two-stroke", 2, true, 0, 0x93F1, 50, 121, 0, 2.4},
        {"vertical: exclamation", 2, true, 0, 0x8149, 50, 90, 0, 0.6},
        {"vertical international long uses K", 2, false, 0x0010, 'a', 50, 121, 0, 1.5},
        {"vertical international short and wide", 2, false, 0, 'a', 51, 59, 0, 2.2},
        {"other orientations", 0, true, 0, 0x82A2, 500, 500, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        thread_.optionWord = c.mode;
        Lattice l({{0, 0, c.code, 100, c.width, c.height, c.status}}, c.direction);
        // The weight function is called directly, so the code page plays no part in choosing it.
        // With one segment over one cell, the result is the bare weight, before distance and cell
        // count are multiplied in.
        const double w = c.japanese ? getpntWeight_jpn(&l.segs[0], 0, &l.line, &work_)
                                    : getpntWeight_intl(&l.segs[0], &l.line, &work_);
        EXPECT_DOUBLE_EQ(w, c.weight);
    }
}

TEST_F(SegmentPath, CostTruncatesTowardZero) {
    Lattice l({{0, 2, 0x82A2, 101}});
    // 101 x 3 cells x 0.8 = 242.4
    EXPECT_EQ(getpnt(&l.segs[0], &l.line, glyphread::kCharSetShiftJis, &work_), 242);
    // The same segment under the ASCII code page gets no kana discount: 101 x 3 x 1.0 = 303.
    EXPECT_EQ(getpnt(&l.segs[0], &l.line, glyphread::kCharSetAscii, &work_), 303);
}

TEST_F(SegmentPath, MemoScoreSearches) {
    // Every match score 0: the path of the first segments in sorted order.
    Lattice zero({{0, 1, 'a', 0}, {0, 0, 'b', 0}, {1, 1, 'c', 0}, {2, 2, 'd', 0}, {1, 2, 'e', 0}});
    // Three paths cover cells 0 to 2 here: 0-1 2-2, 0-0 1-1 2-2 and 0-0 1-2. With equal scores the
    // last of them must come out.
    EXPECT_EQ(Lattice::describe(search_path_max(zero.segs.data(), 5)), "0-0:98 1-2:101 ");

    Lattice scored({{0, 0, 'a', 0}, {1, 1, 'b', 0}, {0, 1, 'c', 0}});
    // These searches read onPath as a match score, whereas search_path writes it as a path flag.
    // The scores must survive a search, because the calls below run one after another on the same
    // segments.
    scored.segs[0].onPath = 5;
    scored.segs[1].onPath = 5;
    scored.segs[2].onPath = 4; // 2 cells x 4 = 8 against 10
    EXPECT_EQ(Lattice::describe(search_path_max(scored.segs.data(), 3)), "0-0:97 1-1:98 ");
    EXPECT_EQ(Lattice::describe(search_path_min(scored.segs.data(), 3)), "0-1:99 ");
    EXPECT_EQ(getpnt_bAdopt(&scored.segs[0]), 5);
}

TEST_F(SegmentPath, ShiftCandTopMovesTheOthersDown) {
    Lattice l({{0, 0, 'a', 0}});
    // Row words 0 to 3 hold a, b, c and d. Moving index 2 to the top shifts a and b down by one
    // and leaves d, which lies behind it, in place.
    for (int i = 0; i < 4; ++i)
        l.segs[0].row[i] = makeCand(static_cast<uint16_t>('a' + i), static_cast<uint16_t>(i));
    shiftCandTop(&l.segs[0], 2);
    const std::string order = {
        static_cast<char>(candCode(l.segs[0].row[0])), static_cast<char>(candCode(l.segs[0].row[1])),
        static_cast<char>(candCode(l.segs[0].row[2])), static_cast<char>(candCode(l.segs[0].row[3]))};
    EXPECT_EQ(order, "cabd");
}

TEST(SegmentRects, SortByXOrYAndRelink) {
    std::array<RECT_NODE, 3> rects{};
    const int16_t xs[] = {30, 10, 20};
    const int16_t ys[] = {5, 25, 15};
    for (int i = 0; i < 3; ++i) {
        rects[i].x = xs[i];
        rects[i].y = ys[i];
    }
    // A list linked out of storage order: 20 -> 30 -> 10.
    rects[2].next = &rects[0];
    rects[0].next = &rects[1];
    // Starts at a value that neither outcome gives, so success and failure must both write it.
    int32_t error = -1;

    // Makes the first allocation of the sort fail. The list must then come back with its old head,
    // contents and links; passing 0 afterwards disarms the hook.
    glyphread::memctl::failNthAllocation(1);
    RECT_NODE* same = sort_rects(&rects[2], 0, &error);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(error, 1);
    EXPECT_EQ(same, &rects[2]);
    EXPECT_EQ(rects[0].x, 30);
    EXPECT_EQ(rects[2].next, &rects[0]);

    RECT_NODE* sorted = sort_rects(&rects[2], 0, &error);
    EXPECT_EQ(error, 0);
    // The sort moves the contents between nodes, so that storage order becomes list order. The
    // head passed in was rects[2], yet the result starts at rects[0], and a node pointer held from
    // before may now show another rectangle.
    ASSERT_EQ(sorted, &rects[0]);
    EXPECT_EQ(rects[0].x, 10);
    EXPECT_EQ(rects[1].x, 20);
    EXPECT_EQ(rects[2].x, 30);
    EXPECT_EQ(rects[0].prev, nullptr);
    EXPECT_EQ(rects[1].prev, &rects[0]);
    EXPECT_EQ(rects[2].next, nullptr);

    // This variant takes the count, and 1 selects y as the key. After the sort by x the y values
    // stand as 25, 15, 5, so the order has to be reversed.
    sort_rects_kai(rects.data(), 1, 3, &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(rects[0].y, 5);
    EXPECT_EQ(rects[2].y, 25);
    EXPECT_EQ(rects[0].next, &rects[1]);
    EXPECT_EQ(rects[2].prev, &rects[1]);
}

} // namespace
