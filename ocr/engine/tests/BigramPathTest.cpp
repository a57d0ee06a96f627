// The bigram-weighted path search: pass-through of candidate-less segments, the floor of a cost under
// its bonus, saturated costs, the soften flag, the chosen candidate's move to the front, and the
// position model's bands and agreement.
#include "BigramTestUtil.h"

#include "api/Engine.h"
#include "api/ThreadData.h"
#include "bigram/Bigram.h"
#include "bigram/BigramPath.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using glyphread::testing::modelBytes;
using glyphread::testing::scaledLog;
using glyphread::testing::writeModel;

namespace {

struct Seg {
    int16_t first, last;
    std::vector<std::pair<uint16_t, uint16_t>> cands; // code, distance
};

// Segments on a horizontal line 100 pixels high; each cell is 60 pixels wide.
struct Lattice {
    std::vector<SEGINFO> segs;
    std::vector<std::array<uint32_t, kCandidateRowWords>> rows;
    TEXT_LINE line{};

    explicit Lattice(const std::vector<Seg>& specs) {
        line.direction = 1;
        line.right = 2000;
        line.bottom = 100;
        rows.resize(specs.size());
        segs.resize(specs.size());
        for (size_t i = 0; i < specs.size(); ++i) {
            rows[i].fill(0);
            for (size_t k = 0; k < specs[i].cands.size(); ++k)
                rows[i][k] = makeCand(specs[i].cands[k].first, specs[i].cands[k].second);
            SEGINFO& s = segs[i];
            s = SEGINFO{};
            s.row = rows[i].data();
            s.first = specs[i].first;
            s.last = specs[i].last;
            s.dist = specs[i].cands.empty() ? 0 : specs[i].cands[0].second;
            s.left = static_cast<int16_t>(specs[i].first * 60);
            s.right = static_cast<int16_t>(specs[i].last * 60 + 50);
            s.bottom = 90;
        }
    }
    const SEGINFO& at(int16_t first, int16_t last) const {
        for (const SEGINFO& s : segs)
            if (s.first == first && s.last == last) return s;
        throw std::runtime_error("no such segment");
    }
    static std::string describe(const SEGINFO* s) {
        std::string out;
        for (; s; s = s->next)
            out += std::to_string(s->first) + "-" + std::to_string(s->last) + ":" +
                   std::to_string(candCode(s->row[0])) + " ";
        return out;
    }
};

class BigramPath : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = glyphread::gCharSet;
        glyphread::gCharSet = glyphread::kCharSetShiftJis;
        thread_.optionWord = 7;
        thread_.categoryMask = 0x8FFFF;
        work_.thread = &thread_;
        vumo_ocr_end_bigram();
    }
    void TearDown() override {
        vumo_ocr_end_bigram();
        glyphread::memctl::failNthAllocation(0);
        glyphread::gCharSet = saved_;
    }
    SEGINFO* search(Lattice& l, int32_t soften = 0) {
        return search_path_bigram(l.segs.data(), static_cast<int32_t>(l.segs.size()), 0, &l.line, soften,
                                  &work_);
    }
    uint32_t saved_ = 0;
    ThreadSharedData thread_{};
    GlobalData work_{};
};

constexpr uint16_t kA = 0x88A0, kB = 0x88A1, kC = 0x88A2, kD = 0x88A3; // kanji: no position row

TEST_F(BigramPath, CandidateLessSegmentPassesItsBestPredecessorsCostThrough) {
    // Cells 0 1 2 3; cell 2 has no candidates. Into it: 0-0 then 1-1 (100 + 100 - 100) or 0-1 (60).
    Lattice l(
        {{0, 0, {{kA, 100}}}, {1, 1, {{kB, 100}}}, {0, 1, {{kC, 30}}}, {2, 2, {}}, {3, 3, {{kD, 100}}}});
    const SEGINFO* first = search(l);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Lattice::describe(first),
              "0-1:" + std::to_string(kC) + " 2-2:0 3-3:" + std::to_string(kD) + " ");
    EXPECT_EQ(l.at(2, 2).dist, 60);
    EXPECT_EQ(l.at(2, 2).prev, &l.at(0, 1));
    // The next segment adds its cost and takes its position bonus (100 without rows): 100 + 60 - 100.
    EXPECT_EQ(l.at(3, 3).dist, 60);
    EXPECT_EQ(l.at(1, 1).dist, 100);
}

TEST_F(BigramPath, CostsUnderTheBonusAndSaturatedCosts) {
    const struct {
        const char* what;
        std::vector<Seg> segs;
        int32_t soften;
        std::string path;
        int32_t lastScore;
    } cases[] = {
        // 5 + 10 - 100 would be negative: the floor is 1.
        {"cost under bonus", {{0, 0, {{kA, 10}}}, {1, 1, {{kB, 5}}}}, 0, "0-0 1-1", 1},
        // 40000 x 2 cells saturates at 65535; kept modulo 65536 it would be 14464 and win.
        {"saturated",
         {{0, 0, {{kA, 10000}}}, {1, 1, {{kB, 10000}}}, {0, 1, {{kC, 40000}}}},
         0,
         "0-0 1-1",
         19900},
        // ル weighs 0.6; softened (0.6 + 1) / 2.
        {"weight", {{0, 0, {{0x838B, 1000}}}}, 0, "0-0", 600},
        {"softened weight", {{0, 0, {{0x838B, 1000}}}}, 1, "0-0", 800},
    };
    for (const auto& c : cases) {
        Lattice l(c.segs);
        const SEGINFO* s = search(l, c.soften);
        ASSERT_NE(s, nullptr) << c.what;
        std::string path;
        const SEGINFO* last = s;
        for (; s; s = s->next) {
            path += (path.empty() ? "" : " ") + std::to_string(s->first) + "-" + std::to_string(s->last);
            EXPECT_EQ(s->onPath, 1) << c.what;
            last = s;
        }
        EXPECT_EQ(path, c.path) << c.what;
        EXPECT_EQ(last->dist, c.lastScore) << c.what;
    }
}

TEST_F(BigramPath, ProbablePairChoosesTheCandidateAndMovesItToTheFront) {
    // う (0x82A4) reads best alone; after あ the pair あえ is probable.
    const auto lattice = [] {
        return Lattice({{0, 0, {{0x82A0, 100}}}, {1, 1, {{0x82A4, 100}, {0x82A6, 110}}}});
    };
    Lattice plain = lattice();
    ASSERT_NE(search(plain), nullptr);
    // No forward model: the bigram term is 0, the first candidate stays.
    EXPECT_EQ(candCode(plain.at(1, 1).row[0]), 0x82A4);
    EXPECT_EQ(plain.at(1, 1).dist, 100);

    const std::string f =
        writeModel("path", modelBytes({{0x2422, scaledLog(0.3), {{0x2428, scaledLog(0.9)}}}}));
    ASSERT_EQ(vumo_ocr_init_bigram(f.c_str(), nullptr, nullptr), 0u);
    Lattice l = lattice();
    const SEGINFO* first = search(l);
    ASSERT_NE(first, nullptr);
    const SEGINFO& chosen = l.at(1, 1);
    EXPECT_EQ(first->next, &chosen);
    EXPECT_EQ(chosen.prev, first);
    EXPECT_EQ(candCode(chosen.row[0]), 0x82A6);
    EXPECT_EQ(candCode(chosen.row[1]), 0x82A4);
    EXPECT_EQ(candDistance(chosen.row[0]), 110);
    // 110 + 100 - (bigram 198 + position 100) is under the floor.
    EXPECT_EQ(chosen.dist, 1);
}

TEST_F(BigramPath, NoPathOrNoMemoryGivesNone) {
    Lattice gap({{1, 1, {{kA, 100}}}});
    EXPECT_EQ(search(gap), nullptr);
    Lattice l({{0, 0, {{kA, 100}}}, {1, 1, {{kB, 100}}}});
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(search(l), nullptr);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_NE(search(l), nullptr);
}

TEST_F(BigramPath, BandsFromThePositionTable) {
    // Box x 100..119, y 50..79; reference box 100, 40, 129, 89: o = 29 + 49, u = 40, q = 20, G = 10.
    SEGINFO s{};
    s.left = 100, s.top = 50, s.right = 119, s.bottom = 79;
    s.space[0] = 100, s.space[1] = 40, s.space[2] = 129, s.space[3] = 89;
    const struct {
        uint16_t half;
        int32_t cls, valid;
        int16_t left, top, right, bottom;
    } cases[] = {
        {'a', 2, 1, 95, 50, 129, 79},                             // x-height letter
        {'A', 1, 1, 95, 59, 129, 79},                             // capital: the lower two thirds
        {'g', 2, 1, 95, 50, 129, 70},                             // descender
        {'j', 2, 1, 95, 57, 129, 72},                             // j
        {'\'', 3, 1, 85, 55, 119, 95},                            // right in its cell, mark at the top
        {'-', 3, 1, 95, 45, 129, 85},                             // hyphen
        {'.', 3, 1, 85, 35, 119, 75},                             // right in its cell, mark at the bottom
        {'(', 3, 1, 100, 59, 139, 79},                            // left in its cell
        {' ', -1, 0, 95, 0, 129, 0},                              // space: no usable row
        {0x7F, -1, 0, 95, 0, 129, 0},  {0, -1, 0, 95, 0, 129, 0}, // a kanji's half-width code
    };
    for (const auto& c : cases) {
        DpCharNode n{};
        n.halfCode = c.half;
        EXPECT_EQ(setDpCharBox(&s, &n), c.cls) << c.half;
        EXPECT_EQ(n.bandValid, c.valid) << c.half;
        EXPECT_EQ(n.charClass, c.cls) << c.half;
        EXPECT_EQ(n.left, c.left) << c.half;
        EXPECT_EQ(n.top, c.top) << c.half;
        EXPECT_EQ(n.right, c.right) << c.half;
        EXPECT_EQ(n.bottom, c.bottom) << c.half;
    }
    EXPECT_EQ(getCharPos(0x1F), nullptr);
    EXPECT_EQ(getCharPos(0x80), nullptr);
}

TEST_F(BigramPath, PositionAgreement) {
    auto band = [](int16_t l, int16_t t, int16_t r, int16_t b, int32_t valid = 1) {
        DpCharNode n{};
        n.left = l, n.top = t, n.right = r, n.bottom = b, n.bandValid = valid;
        return n;
    };
    const struct {
        const char* what;
        DpCharNode a, b;
        int32_t vertical, weight;
    } cases[] = {
        {"identical, horizontal", band(0, 10, 20, 40), band(0, 10, 20, 40), 0, 200},
        {"identical, vertical", band(0, 10, 20, 40), band(0, 10, 20, 40), 1, 200},
        {"previous without row", band(0, 10, 20, 40, 0), band(0, 10, 20, 40), 0, 100},
        {"node without row", band(0, 10, 20, 40), band(0, 10, 20, 40, 0), 1, 100},
        // Heights 10 and 20, bottoms 10 apart: e 16, (125 + 2 x 125) / 3.
        {"taller and lower", band(0, 0, 5, 10), band(0, 0, 5, 20), 0, 75},
        // Widths 10 and 20, centres (sums 10 and 20) 5 apart: e 16, (125 + 2 x 62) / 3.
        {"wider, vertical", band(0, 0, 10, 5), band(0, 0, 20, 5), 1, 117},
        {"inverted bands", band(0, 10, 5, 0), band(0, 10, 5, 0), 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getChrPosWeight(&c.a, &c.b, c.vertical), c.weight) << c.what;
}

} // namespace

namespace {

TEST_F(BigramPath, KoreanSegmentCostsFollowProbablePairs) {
    // After a common syllable read surely, a close candidate that often follows it costs 0.8 times.
    glyphread::gCharSet = glyphread::kCharSetEucKr;
    const std::string f = writeModel(
        "korean",
        modelBytes({{0xB0A1, scaledLog(0.2), {{0xB0A2, scaledLog(0.5)}, {0xB0A3, scaledLog(0.005)}}},
                    {0xB0A4, scaledLog(0.004), {{0xB0A2, scaledLog(0.5)}}}}));
    const struct {
        const char* what;
        bool model;
        uint16_t u, uDistance, v;
        int32_t score;
    } cases[] = {
        {"probable pair", true, 0xB0A1, 500, 0xB0A2, 500 + 400},
        {"no model", false, 0xB0A1, 500, 0xB0A2, 500 + 500},
        {"rare pair", true, 0xB0A1, 500, 0xB0A3, 500 + 500},
        {"rare first character", true, 0xB0A4, 500, 0xB0A2, 500 + 500},
        {"unsure first character", true, 0xB0A1, 1100, 0xB0A2, 1100 + 500},
    };
    for (const auto& c : cases) {
        vumo_ocr_end_bigram();
        if (c.model) ASSERT_EQ(vumo_ocr_init_bigram(f.c_str(), f.c_str(), nullptr), 0u);
        Lattice l({{0, 0, {{c.u, c.uDistance}}}, {1, 1, {{c.v, 500}}}});
        ASSERT_NE(search_path(l.segs.data(), 2, 1, &l.line, &work_), nullptr) << c.what;
        EXPECT_EQ(l.at(1, 1).dist, c.score) << c.what;
    }
}

} // namespace
