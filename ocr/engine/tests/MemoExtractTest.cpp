// Memo strings on fields of elements built in the test: grouping, splitting of skewed strings,
// commas, the limits of one call and the judgement of each string.
#include "recog/MemoExtract.h"

#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A field under construction; entry 0 stays empty.
struct Field {
    // Entry 0 is only a placeholder, so an element's index in the vector equals its number and the
    // first add returns 1.
    std::vector<MEMO_ELEMENT> e = std::vector<MEMO_ELEMENT>(1);

    // Appends an element that starts as its own string: number and string both hold its index. Box
    // corners are inclusive, so a 10 pixel wide element at 0 has x2 = 9.
    int add(int x1, int y1, int x2, int y2, int distance = 100) {
        MEMO_ELEMENT m{};
        const int k = int(e.size());
        m.number = uint16_t(k);
        m.string = k;
        m.x1 = uint16_t(x1), m.y1 = uint16_t(y1), m.x2 = uint16_t(x2), m.y2 = uint16_t(y2);
        // Candidates get worse by 100 each, so the distance argument is that of the first one:
        // 1499 gives 1499, 1599, 1699 and so on.
        for (int c = 0; c < MEMO_CANDIDATES; ++c)
            m.cand[c] = VUMOOCR_CAND{uint16_t(0x8260 + c), uint16_t(distance + 100 * c)};
        e.push_back(m);
        return k;
    }
    // count elements w x h at x0 + k pitch, top y0 + k rise.
    void row(int count, int x0, int y0, int w, int h, int pitch, int distance = 100, int rise = 0) {
        // The last pixel is start + size - 1. For row(5, 0, 0, 20, 20, 24) the boxes cover x 0 to
        // 19, 24 to 43, up to 96 to 115.
        for (int k = 0; k < count; ++k)
            add(x0 + k * pitch, y0 + k * rise, x0 + k * pitch + w - 1, y0 + k * rise + h - 1, distance);
    }
    int n() const { return int(e.size()) - 1; }
};

struct Result {
    // Overwritten by the call's return code.
    int rc = -1;
    std::vector<MEMO_STRING> strings;
};

// Works on the caller's field in place, so the string and number values left by the call can be
// read afterwards with stringsOf. A negative n stands for all elements of the field.
Result extract(Field& f, int n = -1) {
    MEMO_STRING* out = nullptr;
    int count = -1;
    Result r;
    r.rc = memo_extract(n < 0 ? f.n() : n, f.e.data(), &out, &count);
    // The summaries are copied before the buffer is released. A null buffer has to come with a
    // count of 0, which also proves that the -1 set above was overwritten.
    if (out)
        r.strings.assign(out, out + count);
    else
        EXPECT_EQ(count, 0);
    GR_FREE(out);
    return r;
}

// The element numbers of each string, by root.
std::vector<std::set<int>> stringsOf(const Field& f) {
    // Roots are visited in ascending order, so the sets can be compared position by position with
    // the summaries. A root whose members were all set aside still yields an empty set.
    std::vector<std::set<int>> out;
    for (int root = 1; root <= f.n(); ++root) {
        if (f.e[size_t(root)].string != root) continue;
        std::set<int> s;
        // An element that was set aside keeps its string but has number 0, so the second condition
        // leaves it out.
        for (int k = 1; k <= f.n(); ++k)
            if (f.e[size_t(k)].string == root && f.e[size_t(k)].number == k) s.insert(k);
        out.push_back(s);
    }
    return out;
}

TEST(GlyphreadMemoExtract, LimitsOfOneCall) {
    struct Case {
        const char* what;
        std::function<void(Field&)> build;
        int n; // -1: every element
        int rc, strings;
    } cases[] = {
        {"2,499 elements in 13 lines",
         [](Field& f) {
             // 12 x 200 + 99 = 2,499. Lines are 20 apart and 10 high, so the next top lies 11
             // below the previous bottom and the lines stay separate. No line has more than 200
             // members, which leaves the total as the only limit being approached.
             for (int line = 0; line < 13; ++line)
                 f.row(line < 12 ? 200 : 99, 0, line * 20, 10, 10, 12);
         },
         -1, MEMO_OK, 13},
        {"2,500 elements",
         [](Field& f) {
             // One more element in the last line, 12 x 200 + 100 = 2,500, is enough for refusal.
             for (int line = 0; line < 13; ++line)
                 f.row(line < 12 ? 200 : 100, 0, line * 20, 10, 10, 12);
         },
         -1, MEMO_ERR_ELEMENTS, 0},
        {"2,999 pixels high", [](Field& f) { f.add(5, 0, 14, 2998); }, -1, MEMO_OK, 1},
        {"3,000 pixels high", [](Field& f) { f.add(5, 0, 14, 2999); }, -1, MEMO_ERR_SIZE, 0},
        {"3,000 pixels wide", [](Field& f) { f.add(0, 5, 2999, 14); }, -1, MEMO_ERR_SIZE, 0},
        {"reversed box", [](Field& f) { f.add(20, 5, 10, 14); }, -1, MEMO_ERR_SIZE, 0},
        {"300 strings",
         [](Field& f) {
             // A grid of 20 columns. Neighbours are 30 - 9 = 21 apart in both directions, too far
             // to join, so each element remains a string of its own.
             for (int k = 0; k < 300; ++k)
                 f.add(30 * (k % 20), 30 * (k / 20), 30 * (k % 20) + 9, 30 * (k / 20) + 9);
         },
         -1, MEMO_OK, 300},
        {"301 strings",
         [](Field& f) {
             // The 301st element opens a sixteenth row at y 450. Coordinates stay far below 3,000,
             // so only the number of strings can be refused.
             for (int k = 0; k < 301; ++k)
                 f.add(30 * (k % 20), 30 * (k / 20), 30 * (k % 20) + 9, 30 * (k / 20) + 9);
         },
         -1, MEMO_ERR_STRINGS, 0},
        {"200 members", [](Field& f) { f.row(200, 0, 0, 10, 10, 12); }, -1, MEMO_OK, 1},
        {"201 members", [](Field& f) { f.row(201, 0, 0, 10, 10, 12); }, -1, MEMO_ERR_MEMBERS, 0},
        {"no elements", [](Field&) {}, -1, MEMO_OK, 0},
    };
    // Each case gets a fresh field because the call changes the elements. Both limits on elements
    // and members are tested at the last accepted and the first refused value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field f;
        c.build(f);
        const Result r = extract(f, c.n);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(int(r.strings.size()), c.strings);
    }
}

TEST(GlyphreadMemoExtract, GroupsNeighboursWithinTheTolerances) {
    // Elements 10 x 10: the mode is 10, the horizontal reach 2 x 5 and the vertical one 2.
    struct Case {
        const char* what;
        // Each box is x1, y1, x2, y2. Expected strings list element numbers, which count from 1 in
        // the order of the boxes.
        std::vector<std::array<int, 4>> boxes;
        std::vector<std::set<int>> strings;
    } cases[] = {
        {"j.y1 - i.y2 = 2 joins", {{0, 0, 9, 9}, {12, 11, 21, 20}}, {{1, 2}}},
        {"j.y1 - i.y2 = 3 does not", {{0, 0, 9, 9}, {12, 12, 21, 21}}, {{1}, {2}}},
        {"i.y1 - j.y2 = 2 joins", {{0, 11, 9, 20}, {12, 0, 21, 9}}, {{1, 2}}},
        {"j.x1 - i.x2 = 10 joins", {{0, 0, 9, 9}, {19, 0, 28, 9}}, {{1, 2}}},
        {"j.x1 - i.x2 = 11 does not", {{0, 0, 9, 9}, {20, 0, 29, 9}}, {{1}, {2}}},
        {"i.x1 - j.x2 = 10 joins", {{19, 0, 28, 9}, {0, 0, 9, 9}}, {{1, 2}}},
        // Element 2 is out of reach of element 1 until element 3 has widened 1's box.
        {"reached through a grown box", {{0, 0, 9, 9}, {32, 0, 41, 9}, {16, 0, 25, 9}}, {{1, 2, 3}}},
        {"two lines", {{0, 0, 9, 9}, {12, 0, 21, 9}, {0, 20, 9, 29}, {12, 20, 21, 29}}, {{1, 2}, {3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field f;
        for (const auto& b : c.boxes)
            f.add(b[0], b[1], b[2], b[3]);
        // Kept because grouping widens boxes while it runs; the loop below compares the returned
        // boxes with these.
        const Field before = f;
        const Result r = extract(f);
        ASSERT_EQ(r.rc, MEMO_OK);
        EXPECT_EQ(stringsOf(f), c.strings);
        // Must stop the test on a mismatch, since the loop below indexes both lists with the same
        // s.
        ASSERT_EQ(r.strings.size(), c.strings.size());
        for (size_t s = 0; s < c.strings.size(); ++s) {
            EXPECT_EQ(r.strings[s].count, c.strings[s].size());
            // The summary holds the union of the members' own boxes, which are given back unchanged.
            uint16_t x1 = 0xFFFF, y1 = 0xFFFF, x2 = 0, y2 = 0;
            // The limits start inverted, so the first member sets all four and the rest can only
            // widen them.
            for (int k : c.strings[s]) {
                const MEMO_ELEMENT& e = f.e[size_t(k)];
                const MEMO_ELEMENT& o = before.e[size_t(k)];
                EXPECT_TRUE(e.x1 == o.x1 && e.y1 == o.y1 && e.x2 == o.x2 && e.y2 == o.y2) << k;
                x1 = std::min(x1, e.x1), y1 = std::min(y1, e.y1), x2 = std::max(x2, e.x2),
                y2 = std::max(y2, e.y2);
            }
            EXPECT_EQ(r.strings[s].x1, x1);
            EXPECT_EQ(r.strings[s].y1, y1);
            EXPECT_EQ(r.strings[s].x2, x2);
            EXPECT_EQ(r.strings[s].y2, y2);
        }
    }
}

// Three bands in one string, each five elements: big ones, small ones staggered below them, big ones
// again. The string is the last in sort order.
Field threeBands() {
    // Elements 1 to 5 are the upper big row, 6 to 8 the small ones and 9 to 13 the lower big row.
    // The distance of 2000 keeps confidence from making a string regular, so that verdict has to
    // come from the layout.
    Field f;
    f.row(5, 0, 0, 20, 20, 24, 2000);
    // The small boxes span y 21 to 28, 25 to 32 and 29 to 36. They form a staircase between the
    // big rows: the first starts 2 below the upper bottom at 19, and the last ends 2 above the
    // lower top at 38.
    for (int k = 0; k < 3; ++k)
        f.add(10 + 30 * k, 21 + 4 * k, 17 + 30 * k, 28 + 4 * k, 2000);
    f.row(5, 0, 38, 20, 20, 24, 2000);
    return f;
}

TEST(GlyphreadMemoExtract, SplitsSkewedStringsAndSetsCommasAside) {
    {
        SCOPED_TRACE("two lines sloping down by 3 in 22");
        Field f;
        // Over eight elements the upper line drops by 21, so its overall box spans y 0 to 40,
        // while the lower line begins at 24. The overall boxes overlap, so the lines cannot be
        // told apart by them alone.
        f.row(8, 0, 0, 20, 20, 22, 100, 3);
        f.row(8, 0, 24, 20, 20, 22, 100, 3);
        const Result r = extract(f);
        ASSERT_EQ(r.rc, MEMO_OK);
        EXPECT_EQ(stringsOf(f),
                  (std::vector<std::set<int>>{{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}}));
        ASSERT_EQ(r.strings.size(), 2u);
        EXPECT_EQ(r.strings[0].judge, MEMO_REGULAR);
        EXPECT_EQ(r.strings[1].judge, MEMO_REGULAR);
    }
    {
        SCOPED_TRACE("the steps of three bands");
        Field f = threeBands();
        // One slot for each possible element. string_extract fills the slot of a string's root,
        // and comma_off reads the table later.
        std::vector<uint16_t> centres(MEMO_MAX_ELEMENTS, 0);
        int mode = 0;
        // The stages are run one by one in the order they depend on: the mode gives the reach for
        // grouping, grouping gives the strings to split, and only then are commas looked for. Ten
        // heights of 20 outvote three of 8.
        ASSERT_EQ(calc_rect_mode(f.e.data(), f.n(), &mode), MEMO_OK);
        EXPECT_EQ(mode, 20);
        ASSERT_EQ(string_extract(f.e.data(), f.n(), 0, centres.data(), mode / 2), MEMO_OK);
        EXPECT_EQ(stringsOf(f).size(), 1u);
        // The vertical middle of the joined string, from the top of the upper row at 0 to the
        // bottom of the lower row at 57.
        EXPECT_EQ(centres[1], (0 + 57) / 2);
        // Splitting happens in place: one string before the call, three after it, which agrees
        // with the expected 2.
        EXPECT_EQ(ahty_string_chk(f.e.data(), f.n()), 2);
        EXPECT_EQ(stringsOf(f).size(), 3u);
        // The centres still date from before the split. The small elements are 8 high against mode
        // / 2 = 10, while the big ones are 20 high and keep their numbers, even those in a newly
        // split string.
        comma_off(f.e.data(), f.n(), centres.data(), mode / 2);
        // The small elements head a new string without a centre: each is set aside.
        for (int k = 6; k <= 8; ++k)
            EXPECT_EQ(f.e[size_t(k)].number, 0) << k;
        for (int k : {1, 5, 9, 13})
            EXPECT_EQ(f.e[size_t(k)].number, k);
    }
    {
        SCOPED_TRACE("a string of commas");
        Field f = threeBands();
        // The whole call has to give what the single stages gave above. A string that lost all its
        // members still gets a summary, with count 0.
        const Result r = extract(f);
        ASSERT_EQ(r.rc, MEMO_OK);
        ASSERT_EQ(r.strings.size(), 3u);
        EXPECT_EQ(r.strings[0].count, 5);
        EXPECT_EQ(r.strings[0].judge, MEMO_REGULAR); // by layout: the distances are all high
        EXPECT_EQ(r.strings[1].count, 0);
        EXPECT_EQ(r.strings[1].judge, MEMO_IRREGULAR);
        EXPECT_EQ(r.strings[2].count, 5);
        EXPECT_EQ(r.strings[2].judge, MEMO_REGULAR);
    }
}

TEST(GlyphreadMemoExtract, JudgesByLayoutThenByConfidence) {
    // Pairs of top and extent: {9, 30} spans y 9 to 39. The width also depends on the extent, so
    // tops, heights and widths all vary, yet the horizontal gaps stay small enough for one string.
    const std::vector<std::array<int, 2>> irregular = {{0, 12}, {9, 30}, {2, 18}, {20, 25}, {5, 9}, {1, 33}};
    struct Case {
        const char* what;
        std::function<void(Field&)> build;
        uint16_t judge;
    } cases[] = {
        {"five even members, unsure", [](Field& f) { f.row(5, 0, 0, 20, 20, 24, 3000); }, MEMO_REGULAR},
        {"four even members, unsure", [](Field& f) { f.row(4, 0, 0, 20, 20, 24, 3000); }, MEMO_IRREGULAR},
        {"four even members, sure", [](Field& f) { f.row(4, 0, 0, 20, 20, 24, 1499); }, MEMO_REGULAR},
        {"exactly half below 1500",
         [](Field& f) {
             // f.n() is read before the element is added, so the boxes start at 0, 24, 48 and 72.
             // Two of four distances lie below 1500, and exactly half is enough.
             for (int d : {1499, 1500, 1499, 1500})
                 f.add(f.n() * 24, 0, f.n() * 24 + 19, 19, d);
         },
         MEMO_REGULAR},
        {"fewer than half below 1500",
         [](Field& f) {
             // Only one of four is below 1500; a distance of exactly 1500 does not count as sure.
             for (int d : {1499, 1500, 1600, 1500})
                 f.add(f.n() * 24, 0, f.n() * 24 + 19, 19, d);
         },
         MEMO_IRREGULAR},
        {"six uneven members, unsure",
         [&](Field& f) {
             for (const auto& p : irregular)
                 f.add(f.n() * 25, p[0], f.n() * 25 + 14 + p[1] % 7, p[0] + p[1], 2400);
         },
         MEMO_IRREGULAR},
        {"six uneven members, sure",
         [&](Field& f) {
             for (const auto& p : irregular)
                 f.add(f.n() * 25, p[0], f.n() * 25 + 14 + p[1] % 7, p[0] + p[1], 800);
         },
         MEMO_REGULAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field f;
        c.build(f);
        const Result r = extract(f);
        ASSERT_EQ(r.rc, MEMO_OK);
        ASSERT_EQ(r.strings.size(), 1u);
        EXPECT_EQ(r.strings[0].judge, c.judge);
    }

    // A string without members is irregular for memo_judge.
    Field f;
    f.row(3, 0, 0, 20, 20, 24);
    // Builds by hand the state left when all members are set aside: the string still exists
    // through its root, but no element carries a number.
    for (int k = 1; k <= 3; ++k) {
        f.e[size_t(k)].string = 1;
        f.e[size_t(k)].number = 0;
    }
    // One flat table with room for MEMO_MAX_MEMBERS entries for each possible string, held on the
    // heap because of its size.
    std::vector<MEMO_MEMBER> members(size_t(MEMO_MAX_STRINGS) * MEMO_MAX_MEMBERS);
    MEMO_STRING strings[MEMO_MAX_STRINGS] = {};
    int count = 0;
    ASSERT_EQ(sort_inner_string(members.data(), strings, &count, f.e.data(), f.n()), MEMO_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(strings[0].count, 0);
    EXPECT_EQ(memo_judge(f.e.data(), strings, count, members.data()), 0);
    EXPECT_EQ(strings[0].judge, MEMO_IRREGULAR);
}

TEST(GlyphreadMemoExtract, OutOfRangeMembersStopTheRegularityButKeepTheSummaries) {
    struct Case {
        const char* what;
        int x0, y0, rc;
    } cases[] = {
        {"x centre past 2,999", 2900, 0, MEMO_ERR_REGULARITY_CENTRE},
        {"bottom past 2,999", 0, 2985, MEMO_ERR_REGULARITY_BOTTOM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field f;
        // A lone element far from the row forms a first string with nothing wrong in it. It shows
        // that an error in the second string leaves the first undecided too.
        f.add(0, 0, 9, 9);
        // At 2900 the last box spans x 2996 to 3015, with its centre at 3005. At y 2985 the
        // bottoms reach 3004. Neither fails as MEMO_ERR_SIZE, since the boxes themselves are only
        // 20 x 20.
        f.row(5, c.x0, c.y0, 20, 20, 24);
        const Result r = extract(f);
        EXPECT_EQ(r.rc, c.rc);
        // Unlike the refusals for size or number, these errors still hand over the summaries,
        // which the caller must free.
        ASSERT_EQ(r.strings.size(), 2u);
        EXPECT_EQ(r.strings[1].count, 5);
        EXPECT_EQ(r.strings[0].judge, MEMO_UNDECIDED);
        EXPECT_EQ(r.strings[1].judge, MEMO_UNDECIDED);
    }
}

TEST(GlyphreadMemoExtract, ModeAndMemberOrder) {
    Field f;
    // Heights 5 and 7 both occur twice; the tie goes to the smaller.
    for (int h : {7, 5, 9, 7, 5})
        f.add(0, 0, 3, h - 1);
    int mode = 0;
    ASSERT_EQ(calc_rect_mode(f.e.data(), f.n(), &mode), MEMO_OK);
    EXPECT_EQ(mode, 5);
    // With no elements the call succeeds and leaves the output untouched, so a caller has to
    // initialise it.
    mode = -3;
    ASSERT_EQ(calc_rect_mode(f.e.data(), 0, &mode), MEMO_OK);
    EXPECT_EQ(mode, -3);

    // Members come out ordered by x centre whatever the element order.
    Field g;
    for (int x : {50, 0, 75, 25, 100})
        g.add(x, 0, x + 19, 19);
    // Grouping must come first: sort_inner_string reads the string values that this call leaves in
    // the elements.
    ASSERT_EQ(extract(g).rc, MEMO_OK);
    std::vector<MEMO_MEMBER> members(size_t(MEMO_MAX_STRINGS) * MEMO_MAX_MEMBERS);
    MEMO_STRING strings[MEMO_MAX_STRINGS] = {};
    int count = 0;
    ASSERT_EQ(sort_inner_string(members.data(), strings, &count, g.e.data(), g.n()), MEMO_OK);
    ASSERT_EQ(count, 1);
    std::vector<int> order;
    // The members of string 0 start at the beginning of the table. The x centres of elements 1 to
    // 5 are 59, 9, 84, 34 and 109, which gives the order 2, 4, 1, 3, 5.
    for (int k = 0; k < strings[0].count; ++k)
        order.push_back(members[size_t(k)].number);
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3, 5}));
}

TEST(GlyphreadMemoExtract, FailedAllocationsReleaseEverything) {
    Field f = threeBands();
    // A number far beyond what the call needs, so nothing fails and this run only counts the
    // allocations.
    glyphread::memctl::failNthAllocation(1 << 30);
    ASSERT_EQ(extract(f).rc, MEMO_OK);
    const int64_t total = glyphread::memctl::allocationsSinceArmed();
    glyphread::memctl::failNthAllocation(0);
    // Guards the loop below against passing without having tested anything.
    ASSERT_GE(total, 6);
    for (int64_t n = 1; n <= total; ++n) {
        Field g = threeBands();
        // A non-null start value, so that the null check below proves the call cleared the pointer
        // on failure.
        MEMO_STRING* out = reinterpret_cast<MEMO_STRING*>(&g);
        int count = -1;
        glyphread::memctl::failNthAllocation(n);
        const int rc = memo_extract(g.n(), g.e.data(), &out, &count);
        // Switched off before the checks, so that only allocations inside the call can be made to
        // fail.
        glyphread::memctl::failNthAllocation(0);
        EXPECT_TRUE(rc == MEMO_ERR_MEMORY || rc == MEMO_ERR_BACKUP) << n << ": " << rc;
        EXPECT_EQ(out, nullptr) << n;
        EXPECT_EQ(count, 0) << n;
    }
}

TEST(GlyphreadMemoExtract, CallsOnTwoThreadsKeepTheirOwnWorkTables) {
    // Takes the field by value because the call modifies its elements; the shared fields stay
    // constant while both threads read them.
    auto summary = [](Field f) {
        std::vector<int> out;
        for (const MEMO_STRING& s : extract(f).strings)
            out.insert(out.end(), {s.count, s.judge, s.x1, s.y1, s.x2, s.y2});
        return out;
    };
    Field sloped;
    sloped.row(8, 0, 0, 20, 20, 22, 100, 3);
    sloped.row(8, 0, 24, 20, 20, 22, 100, 3);
    const Field fields[2] = {threeBands(), sloped};
    // Computed one after the other before any thread starts, as the reference for the parallel
    // runs.
    const std::vector<int> expected[2] = {summary(fields[0]), summary(fields[1])};
    int wrong[2] = {0, 0};
    // Each thread counts in its own slot, so no lock is needed, and the counts are read only after
    // both joins. The two fields give three and two strings, so mixed-up work tables would show in
    // the summaries.
    auto reader = [&](int which) {
        for (int round = 0; round < 50; ++round)
            if (summary(fields[which]) != expected[which]) ++wrong[which];
    };
    std::thread a(reader, 0), b(reader, 1);
    a.join();
    b.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}

} // namespace
