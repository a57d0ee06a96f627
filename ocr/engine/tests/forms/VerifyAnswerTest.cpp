// Similarity tables from candidates, chain tables, the answer search and filters, and the answer
// records of data-area checks.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "FormsTestUtil.h"
#include "forms/extractword/ExtRecords.h"
#include "forms/verifydata/VerifyData.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

namespace {

// A P x N table as rows the functions take.
struct Table {
    std::vector<std::vector<double>> v;
    // Points into the inner vectors of v, so v must keep its size. A function that writes through
    // these rows changes v, which is how EnergyTables reads its results.
    std::vector<double*> rows;
    explicit Table(std::vector<std::vector<double>> values) : v(std::move(values)) {
        for (auto& r : v)
            rows.push_back(r.data());
    }
};

// Owns the three matrices of a chain table: s holds chain lengths, pos and chr the row and column
// of the neighbouring cell, negative where there is none. The destructor passes p as the row
// count, so p has to be set whenever the matrices are filled.
struct Chains {
    int32_t **s = nullptr, **pos = nullptr, **chr = nullptr;
    int32_t p = 0;
    ~Chains() {
        vda_FreeMatrix(s, p);
        vda_FreeMatrix(pos, p);
        vda_FreeMatrix(chr, p);
    }
};

// The longest chain of reliable cells strictly increasing in both indices that ends (or starts)
// in each cell, by plain recursion.
int32_t longest(const std::vector<std::vector<double>>& d, int32_t r, int32_t i, bool forward, double t) {
    // A value equal to the threshold counts as reliable: with 0.7, a cell of 0.70 starts a chain
    // and one of 0.69 gives 0.
    if (d[size_t(r)][size_t(i)] < t) return 0;
    int32_t best = 0;
    const int32_t p = int32_t(d.size()), n = int32_t(d[0].size());
    for (int32_t l = 0; l < p; ++l)
        for (int32_t m = 0; m < n; ++m)
            if (forward ? (l < r && m < i) : (l > r && m > i))
                best = std::max(best, longest(d, l, m, forward, t));
    // The cell itself adds one. In the first fixed table the forward value of the last cell is 3,
    // through 0.9, 0.9 and 0.95 on the diagonal. The recursion recomputes shared cells, so it
    // suits small tables such as these.
    return best + 1;
}

TEST(ChainTables, LongestChainsEndingAndStartingInEachCell) {
    // The fixed seed gives the same random tables on each run, so a failing table index can be
    // reproduced.
    std::mt19937 rng(7);
    std::vector<std::vector<std::vector<double>>> tables{
        {{0.9, 0.1, 0.8}, {0.2, 0.9, 0.7}, {0.7, 0.1, 0.95}},
        {{0.7}},
        {{0.69, 0.7, 1.0, 0.0}},       // P = 1
        {{1.0}, {0.8}, {0.2}, {0.71}}, // N = 1
    };
    // One to five positions by one to six characters, with values in steps of 0.01. A drawn 70
    // gives 70 / 100.0, the same double as the literal 0.7, so the threshold case can occur here
    // too.
    for (int k = 0; k < 20; ++k) {
        const int p = 1 + int(rng() % 5), n = 1 + int(rng() % 6);
        std::vector<std::vector<double>> t(static_cast<size_t>(p),
                                           std::vector<double>(static_cast<size_t>(n)));
        for (auto& row : t)
            for (auto& x : row)
                x = (rng() % 100) / 100.0;
        tables.push_back(t);
    }
    const double t = g_word_vda_reliable_param;
    // The fixed tables place values such as 0.69, 0.7 and 0.71 around this threshold, so a changed
    // parameter has to stop the test before the comparisons.
    ASSERT_EQ(t, 0.7);
    for (size_t k = 0; k < tables.size(); ++k) {
        Table d(tables[k]);
        const int32_t p = int32_t(d.v.size()), n = int32_t(d.v[0].size());
        for (bool forward : {true, false}) {
            Chains c;
            // Set before the call, so that the destructor frees the right number of rows even if
            // the assertion leaves the test early.
            c.p = p;
            ASSERT_EQ(
                (forward ? vda_d1dc_E3 : vda_d1dc_E3r)(d.rows.data(), p, n, nullptr, &c.s, &c.pos, &c.chr),
                0);
            for (int32_t r = 0; r < p; ++r)
                for (int32_t i = 0; i < n; ++i) {
                    EXPECT_EQ(c.s[r][i], longest(d.v, r, i, forward, t))
                        << k << " " << forward << " " << r << i;
                    // A negative row means that the chain has no further cell in this direction,
                    // so there is no neighbour to look up.
                    if (c.pos[r][i] < 0) continue;
                    // The neighbour lies strictly before (after) in both indices and continues the chain.
                    EXPECT_TRUE(forward ? c.pos[r][i] < r && c.chr[r][i] < i
                                        : c.pos[r][i] > r && c.chr[r][i] > i);
                    // The neighbour's length is exactly one less, so following pos and chr from a
                    // cell walks a longest chain down to its end.
                    EXPECT_EQ(c.s[c.pos[r][i]][c.chr[r][i]], c.s[r][i] - 1);
                }
        }
    }
    // With no positions the call succeeds and the length table stays null.
    Chains none;
    EXPECT_EQ(vda_d1dc_E3(nullptr, 0, 3, nullptr, &none.s, &none.pos, &none.chr), 0);
    EXPECT_EQ(none.s, nullptr);
}

TEST(ChainTables, EnergyTables) {
    struct Case {
        const char* name;
        int32_t (*build)(double**, int32_t, int32_t, int32_t***, int32_t***);
        // Expected content of the table after the call. In the minimising case 1.7 is 0.5 + 0.2
        // plus 1 for the move across, 1.6 is 0.5 + 0.1 plus 1 for the move down, and 1.4 is 0.5 +
        // 0.9 with nothing added for the diagonal.
        std::vector<std::vector<double>> energy;
    } cases[] = {
        // Row 0 and column 0 only move across and down; the last cell goes diagonally.
        {"maximising", vda_d1dc_E, {{0.5, 0.767}, {0.667, 2.19}}},
        // A move that is not there costs more than all others together.
        {"minimising", vda_d1dc_Emin, {{0.5, 1.7}, {1.6, 1.4}}},
    };
    for (const auto& c : cases) {
        // Built anew for each case, because the call overwrites the similarities with the
        // energies.
        Table d({{0.5, 0.2}, {0.1, 0.9}});
        int32_t **pos = nullptr, **chr = nullptr;
        ASSERT_EQ(c.build(d.rows.data(), 2, 2, &pos, &chr), 0);
        for (size_t r = 0; r < 2; ++r)
            for (size_t i = 0; i < 2; ++i)
                EXPECT_NEAR(d.v[r][i], c.energy[r][i], 1e-9) << c.name << r << i;
        // The last cell points back to row 0, column 0, the diagonal move. The two checks after it
        // show that the first row was reached from row 0 and the first column from column 0.
        EXPECT_EQ(pos[1][1], 0);
        EXPECT_EQ(chr[1][1], 0);
        EXPECT_EQ(pos[0][1], 0);
        EXPECT_EQ(chr[1][0], 0);
        vda_FreeMatrix(pos, 2);
        vda_FreeMatrix(chr, 2);
    }
}

TEST(ChainTables, SimilarityFromCandidatesFollowsTheDepths) {
    // Candidates: "B", "8", then "A" in half width; the position allows the full-width "Ａ".
    tagCharColor c = formstest::charAt('B', 0, 0, 10, 10, '8');
    // Puts the matching code third in the candidate order, so a depth of 2 stops before it and a
    // depth of 3 just reaches it.
    c.moreCands[1].code = 'A';
    tagCharColor* chars[1] = {&c};
    uint16_t wide[1] = {0x8260};
    // The second position has no code list, a count of 0 and no depths, which makes it match
    // whatever character stands there.
    uint16_t* codes[2] = {wide, nullptr};
    const uint32_t counts[2] = {1, 0};
    for (const auto& [depth, expected] :
         std::vector<std::pair<int32_t, double>>{{2, 0.0}, {3, 1.0}, {4, 1.0}}) {
        int32_t d[1] = {depth};
        int32_t* depths[2] = {d, nullptr};
        double** table = nullptr;
        ASSERT_EQ(vda_make_d1dc2(chars, 1, codes, counts, 2, depths, &table), 0);
        // At depth 2 just "B" and "8" are compared, giving 0. From depth 3 on the half-width "A"
        // is compared as well and matches the full-width code, giving 1; a depth of 4 changes
        // nothing more.
        EXPECT_EQ(table[0][0], expected) << depth;
        EXPECT_EQ(table[1][0], 1.0); // no codes: any character
        vda_FreeD1dc(table, 2);
    }
}

// A matrix of answers given column by column.
struct Answers {
    // Rows are positions and columns are answers: m[r][c] is the index of the character that
    // answer c puts at position r, or -1 for an empty position. The filters return m and k but not
    // p, so the tests set p afterwards; columns() and the destructor both depend on it.
    int32_t** m = nullptr;
    int32_t p = 0, k = 0;
    Answers() = default;
    Answers(int32_t positions, const std::vector<std::vector<int32_t>>& columns)
        : p(positions), k(int32_t(columns.size())) {
        // Allocated with the engine's own allocator, because vda_FreeMatrix releases the rows and
        // the row table.
        m = static_cast<int32_t**>(GR_CALLOC(size_t(p), sizeof(int32_t*)));
        for (int32_t r = 0; r < p; ++r) {
            // One entry more than needed, so that a matrix without answers does not ask for a
            // block of zero bytes.
            m[r] = static_cast<int32_t*>(GR_CALLOC(size_t(k) + 1, sizeof(int32_t)));
            for (int32_t c = 0; c < k; ++c)
                m[r][c] = columns[size_t(c)][size_t(r)];
        }
    }
    ~Answers() { vda_FreeMatrix(m, p); }
    // The destructor frees m, so a copy would free the same matrix twice.
    Answers(const Answers&) = delete;
    std::vector<std::vector<int32_t>> columns() const {
        std::vector<std::vector<int32_t>> out(static_cast<size_t>(k));
        for (int32_t c = 0; c < k; ++c)
            for (int32_t r = 0; r < p; ++r)
                out[size_t(c)].push_back(m[r][c]);
        return out;
    }
};

using Columns = std::vector<std::vector<int32_t>>;

// Characters 50 px apart on one line.
struct Line {
    std::vector<tagCharColor> store;
    std::vector<tagCharColor*> chars;
    explicit Line(int n, int top = 0) {
        store.reserve(size_t(n));
        // Character i covers 50i to 50i + 40 horizontally, so character 3 lies at 150..190 with a
        // gap of 10 to the next. The expected areas in the tests below rest on these numbers.
        for (int i = 0; i < n; ++i)
            store.push_back(formstest::charAt('A', uint16_t(50 * i), uint16_t(top), uint16_t(50 * i + 40),
                                              uint16_t(top + 40)));
        for (auto& c : store)
            chars.push_back(&c);
    }
};

TEST(AnswerFilters, SelectionsAndFilters) {
    Line line(8);
    tagCharColor* const* ch = line.chars.data();
    {
        // Pattern: literal, group of three (minimum 1), literal. Flags as the position builder makes them.
        uint16_t lit = 0x8250;
        uint16_t* codes[5] = {&lit, nullptr, nullptr, nullptr, &lit};
        const uint32_t counts[5] = {1, 20, 20, 20, 1};
        // The second answer leaves position 0 empty, which both flag lists mark 'O', and is
        // dropped. The first leaves positions 1 and 2 empty, which the forward list marks 'A', and
        // counts as free of violations.
        const uint8_t fwd[5] = {'O', 'A', 'A', 'O', 'O'}, bwd[5] = {'O', 'O', 'A', 'A', 'O'};
        struct Case {
            const char* name;
            Columns in;
            Columns kept;
            uint32_t score;
        } cases[] = {
            {"no violation scores 1000 and beats violations",
             {{0, -1, -1, 1, 2}, {-1, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
             {{0, -1, -1, 1, 2}, {0, 1, 2, 3, 4}},
             1000},
        };
        for (const auto& c : cases) {
            Answers in(5, c.in), out;
            // Starts at a value that no case expects, so a score left unwritten is noticed.
            uint32_t score = 7;
            ASSERT_EQ(vda_ans4_2(in.m, in.k, codes, counts, fwd, bwd, 5, &out.m, &out.k, &score), 0);
            out.p = 5;
            EXPECT_EQ(out.columns(), c.kept) << c.name;
            EXPECT_EQ(score, c.score) << c.name;
        }
    }
    {
        // Four literals, the last with code 0: equal ratios are split by the filled literals with
        // a nonzero code, and stay together when those are equal too.
        uint16_t one = 0x8250, zero = 0;
        uint16_t* codes[4] = {&one, &one, &one, &zero};
        const uint32_t counts[4] = {1, 1, 1, 1};
        // With every position marked 'O', each empty position counts against an answer, so the
        // answers here are told apart by how many positions they fill and by which ones.
        const uint8_t flags[4] = {'O', 'O', 'O', 'O'};
        struct Case {
            const char* name;
            Columns in, kept;
        } cases[] = {
            {"more literals filled wins", {{-1, -1, 2, 3}, {0, 1, -1, -1}}, {{0, 1, -1, -1}}},
            {"equal literals: both stay", {{0, 1, -1, -1}, {-1, 1, 2, -1}}, {{0, 1, -1, -1}, {-1, 1, 2, -1}}},
        };
        for (const auto& c : cases) {
            Answers in(4, c.in), out;
            uint32_t score = 0;
            ASSERT_EQ(vda_ans4_2(in.m, in.k, codes, counts, flags, flags, 4, &out.m, &out.k, &score), 0);
            out.p = 4;
            EXPECT_EQ(out.columns(), c.kept) << c.name;
            // Every answer in these cases fills two of the four positions, hence 500 of 1000. In
            // the first case one answer fills a single literal with a nonzero code and the other
            // two, which decides the tie.
            EXPECT_EQ(score, 500u) << c.name;
        }
    }
    {
        Answers in(2, {{0, 2}, {3, 4}}), out;
        uint32_t score = 0;
        // Answer {0, 2} passes over character 1, while {3, 4} takes neighbouring characters; the
        // one without a gap wins with the full score.
        ASSERT_EQ(vda_ans4_3_1(in.m, in.k, ch, 2, &out.m, &out.k, &score), 0);
        out.p = 2;
        EXPECT_EQ(out.columns(), (Columns{{3, 4}}));
        EXPECT_EQ(score, 1000u);
        // The same gapped answer alone, to see its score: two filled positions over a span of
        // three characters give 2000 / 3 = 666, cut and not rounded.
        Answers skip(2, {{0, 2}}), kept;
        ASSERT_EQ(vda_ans4_3_1(skip.m, skip.k, ch, 2, &kept.m, &kept.k, &score), 0);
        kept.p = 2;
        EXPECT_EQ(score, 666u); // one character skipped between two filled positions
    }
    {
        // Identical areas: the first survives; a nested area goes; a disjoint one stays.
        Answers in(3, {{0, 1, 2}, {0, -1, 2}, {1, 2, -1}, {5, 6, -1}}), out;
        // The first two answers both cover 0..140, since an empty position in the middle does not
        // change the area. The third covers 50..140 and lies inside them, and the last covers
        // 250..340, apart from the rest.
        ASSERT_EQ(vda_ans4_3_3(in.m, in.k, ch, 3, &out.m, &out.k), 0);
        out.p = 3;
        EXPECT_EQ(out.columns(), (Columns{{0, 1, 2}, {5, 6, -1}}));
    }
    {
        Answers in(2, {{1, 2}, {0, 3}, {0, 1}, {-1, -1}}), out;
        // The smallest left edge is 0, shared by the second and third answers. The first starts at
        // 50, and the one with no character at all is dropped too.
        ASSERT_EQ(vda_ans4_4(in.m, in.k, ch, 2, 1, &out.m, &out.k), 0);
        out.p = 2;
        EXPECT_EQ(out.columns(), (Columns{{0, 3}, {0, 1}})); // every tie on the smallest left
        Answers touching;
        // The divisor 2 scales the answers before they are compared with the rectangle 70..80. The
        // first ends exactly at 70 and still counts as touching, while the third ends at 45 and
        // goes.
        ASSERT_EQ(vda_ans4_3_4(in.m, in.k, ch, 2, 2, VUMOOCR_AREA{70, 0, 80, 10}, &touching.m, &touching.k),
                  0);
        touching.p = 2;
        // Areas halved: (25..70), (0..95), (0..45).
        EXPECT_EQ(touching.columns(), (Columns{{1, 2}, {0, 3}}));
    }
    {
        // Unrestricted ends outside the rectangle 100..240 are cleared up to the first restricted
        // position or the first character inside; restricted positions never are.
        Answers a(5, {{0, 1, 2, 3, 7}, {0, 3, 4, 6, 7}});
        // Position 2 is the restricted one. In the first answer clearing from the left stops
        // there, after characters 0 and 1; in the second it stops earlier, at character 3, which
        // starts at 150 inside the rectangle. From the right, 7 goes in the first answer and 7 and
        // 6 in the second.
        const uint32_t counts[5] = {0, 0, 1, 0, 0};
        // Works in place: a is input and result, and the number of answers stays the same.
        ASSERT_EQ(vda_ans4_5(a.m, a.k, ch, 5, 1, VUMOOCR_AREA{100, 0, 240, 40}, counts), 0);
        EXPECT_EQ(a.columns(), (Columns{{-1, -1, 2, 3, -1}, {-1, 3, 4, -1, -1}}));
    }
    {
        // The common convention: no input, no output.
        Answers out;
        // A pointer that is not null and not a matrix, with a count of 3, so the checks pass only
        // if the call resets both outputs. The destructor also relies on that reset.
        out.m = reinterpret_cast<int32_t**>(&out);
        out.k = 3;
        ASSERT_EQ(vda_ans4_4(nullptr, 0, ch, 2, 1, &out.m, &out.k), 0);
        EXPECT_EQ(out.m, nullptr);
        EXPECT_EQ(out.k, 0);
    }
}

TEST(AnswerFilters, ChainsBecomeAnswers) {
    // Reliable cells on a diagonal and one stray: one forward and one backward answer per chain.
    Table d({{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}});
    Chains f, b;
    // The row counts go in before the calls, because the destructors need them as soon as the
    // tables exist.
    f.p = b.p = 3;
    ASSERT_EQ(vda_d1dc_E3(d.rows.data(), 3, 3, nullptr, &f.s, &f.pos, &f.chr), 0);
    ASSERT_EQ(vda_d1dc_E3r(d.rows.data(), 3, 3, nullptr, &b.s, &b.pos, &b.chr), 0);
    Answers out;
    ASSERT_EQ(vda_ans4fr(3, 3, f.s, f.pos, f.chr, b.s, b.pos, b.chr, &out.m, &out.k), 0);
    out.p = 3;
    // The diagonal is found once from each end and both copies are kept: this step does not remove
    // duplicates.
    EXPECT_EQ(out.columns(), (Columns{{0, 1, 2}, {0, 1, 2}}));
}

TEST(AnswerFilters, Alternatives) {
    {
        Table diagonal({{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}), none({{0.0, 0.0}, {0.0, 0.0}});
        Chains f, z;
        f.p = 3;
        z.p = 2;
        ASSERT_EQ(vda_d1dc_E3(diagonal.rows.data(), 3, 3, nullptr, &f.s, &f.pos, &f.chr), 0);
        ASSERT_EQ(vda_d1dc_E3(none.rows.data(), 2, 2, nullptr, &z.s, &z.pos, &z.chr), 0);
        Answers a4, a3, a0;
        ASSERT_EQ(vda_ans4(3, 3, f.s, f.pos, f.chr, &a4.m, &a4.k), 0);
        // vda_ans4 works from the forward tables alone, so the diagonal gives one answer here
        // instead of the two from vda_ans4fr.
        a4.p = 3;
        EXPECT_EQ(a4.columns(), (Columns{{0, 1, 2}}));
        ASSERT_EQ(vda_ans3(3, 3, f.s, f.pos, f.chr, &a3.m, &a3.k), 0);
        a3.p = 3;
        EXPECT_EQ(a3.columns(), (Columns{{0, 1, 2}}));
        // No reliable cell: every cell is a one-position answer, character by character.
        ASSERT_EQ(vda_ans3(2, 2, z.s, z.pos, z.chr, &a0.m, &a0.k), 0);
        a0.p = 2;
        EXPECT_EQ(a0.columns(), (Columns{{0, -1}, {-1, 0}, {1, -1}, {-1, 1}}));
    }
    Line line(8);
    tagCharColor* const* ch = line.chars.data();
    {
        uint16_t one = 0x8250;
        uint16_t* codes[3] = {&one, nullptr, nullptr};
        const uint32_t counts[3] = {1, 20, 20};
        Answers in(3, {{-1, 1, 2}, {0, 1, 2}, {0, -1, 2}, {0, 1, -1}}), out;
        // The first answer lacks the literal at position 0, and the second fills two other
        // positions instead of one. Of the remaining two, {0, 1, -1} uses character 1 where {0,
        // -1, 2} uses the later character 2.
        ASSERT_EQ(vda_ans3_2(in.m, in.k, codes, counts, 3, &out.m, &out.k), 0);
        out.p = 3;
        EXPECT_EQ(out.columns(), (Columns{{0, 1, -1}})); // the literal, one other, the earliest
    }
    {
        Answers in(2, {{0, 1}, {2, 3}, {2, -1}, {6, 7}}), out, wide, all;
        // The rectangle 100..140 is exactly character 2. Answer {2, 3} contains it as well but
        // reaches on to 190, so it loses to the exact fit.
        ASSERT_EQ(vda_ans4_3(in.m, in.k, ch, 2, 1, VUMOOCR_AREA{100, 0, 140, 40}, &out.m, &out.k), 0);
        out.p = 2;
        EXPECT_EQ(out.columns(), (Columns{{2, -1}})); // covers the rectangle exactly
        ASSERT_EQ(vda_ans4_3(in.m, in.k, ch, 2, 1, VUMOOCR_AREA{1000, 0, 1100, 40}, &all.m, &all.k), 0);
        EXPECT_EQ(all.k, 4); // nothing intersects: every answer stays
        all.p = 2;
        // Answer {2, -1} covers 100..140, inside the 100..190 of {2, 3}, and is removed; the
        // others do not contain one another and keep their order.
        ASSERT_EQ(vda_ans4_3_2(in.m, in.k, ch, 2, &wide.m, &wide.k), 0);
        wide.p = 2;
        EXPECT_EQ(wide.columns(), (Columns{{0, 1}, {2, 3}, {6, 7}}));
    }
}

TEST(AnswerRecords, AreasAndTables) {
    Line line(4, 100);
    VUMOOCR_AREA area{1, 2, 3, 4};
    Answers a(3, {{-1, -1, -1}, {1, -1, 3}});
    // Answer 0 has no character, so the area keeps the values it was given and the divisor 2 has
    // no effect.
    ASSERT_EQ(vda_NewArea(line.chars.data(), 3, a.m, 0, 2, &area), 0);
    EXPECT_EQ(area.left, 1); // nothing assigned: unchanged
    // Answer 1 spans characters 1 to 3, that is 50..190 by 100..140, with its empty middle
    // position skipped. All four edges are divided by 3 and cut: 100 / 3 gives 33 and 140 / 3
    // gives 46.
    ASSERT_EQ(vda_NewArea(line.chars.data(), 3, a.m, 1, 3, &area), 0);
    EXPECT_EQ(area.left, 16); // 50 / 3
    EXPECT_EQ(area.top, 33);
    EXPECT_EQ(area.right, 63); // 190 / 3
    EXPECT_EQ(area.bottom, 46);

    // Two tables over the same characters; MakeAns gives copies and one column per table, and
    // leaves nothing behind when memory runs out.
    auto table = [&](std::vector<int32_t> assign) {
        VDA_CORRESPOND_TABLE t{};
        t.charCount = 4;
        // Everything in the table comes from the engine's allocator, since vda_FreeCorrespondTable
        // releases it at the end. Each table gets its own copies of the characters, so the two
        // share no memory.
        t.chars = static_cast<tagCharColor**>(GR_CALLOC(4, sizeof(tagCharColor*)));
        for (int i = 0; i < 4; ++i) {
            t.chars[i] = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
            *t.chars[i] = line.store[size_t(i)];
        }
        t.positionCount = t.codeCount = 2;
        t.codes = static_cast<uint16_t*>(GR_CALLOC(2, sizeof(uint16_t)));
        t.forward = static_cast<uint8_t*>(GR_CALLOC(2, 1));
        t.backward = static_cast<uint8_t*>(GR_CALLOC(2, 1));
        // The two flag lists differ on purpose, so swapped forward and backward outputs would show
        // up.
        t.forward[0] = t.forward[1] = 'O';
        t.backward[0] = t.backward[1] = 'A';
        t.assign = static_cast<int32_t*>(GR_CALLOC(2, sizeof(int32_t)));
        t.assign[0] = assign[0];
        t.assign[1] = assign[1];
        return t;
    };
    auto* tables = static_cast<VDA_CORRESPOND_TABLE*>(GR_CALLOC(2, sizeof(VDA_CORRESPOND_TABLE)));
    tables[0] = table({0, 1});
    tables[1] = table({2, -1});
    // Lets the first allocation fail, then the second, and so on, until n exceeds the number of
    // allocations the call makes and it succeeds. Each failure point is thus tried once.
    for (int64_t n = 1;; ++n) {
        tagCharColor** chars = nullptr;
        uint32_t count = 0;
        uint8_t *fwd = nullptr, *bwd = nullptr;
        int32_t positions = 0;
        Answers m;
        glyphread::memctl::failNthAllocation(n);
        const int32_t r = vda_MakeAns(tables, 2, 1, &chars, &count, &fwd, &bwd, &positions, &m.m, &m.k);
        // Switched off before any check, so that allocations outside the call are not made to
        // fail.
        glyphread::memctl::failNthAllocation(0);
        // The matrix in m is freed at the end of each pass and needs the row count; after a
        // failure it is 0 and m is null.
        m.p = positions;
        if (r == 0) {
            ASSERT_EQ(count, 4u);
            // The results are copies, separate from the tables, so the characters, their array and
            // the flags are freed here while the tables keep theirs.
            EXPECT_NE(chars[0], tables[0].chars[0]);
            EXPECT_EQ(chars[3]->imageArea.left, 150);
            EXPECT_EQ(std::string(fwd, fwd + 2), "OO");
            EXPECT_EQ(m.columns(), (Columns{{0, 1}, {2, -1}}));
            for (uint32_t i = 0; i < count; ++i)
                GR_FREE(chars[i]);
            GR_FREE(chars);
            GR_FREE(fwd);
            GR_FREE(bwd);
            break;
        }
        ASSERT_EQ(r, 0x10001);
        EXPECT_EQ(chars, nullptr);
        EXPECT_EQ(m.m, nullptr);
        EXPECT_EQ(positions, 0);
    }
    // The tables have survived all failed calls unchanged in ownership, so both are still released
    // here with their contents.
    EXPECT_EQ(vda_FreeCorrespondTable(tables, 2), 0);
}

} // namespace
