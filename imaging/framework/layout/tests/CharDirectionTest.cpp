// The character-level direction judgement over a scripted one-character recognition.
#include "qv/layout/Engine.h"
#include "qv/layout/ReadGate.h"

#include <gtest/gtest.h>

#include "qv/testing/TestEnv.h"

#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

namespace rg = qv::layout::readgate;

namespace {

struct Answer {
    uint16_t code;
    uint16_t distance;
};
std::deque<Answer> g_script;
std::vector<uint32_t> g_sizes; // width << 16 | height of each recognised character
int g_languages = 0;

int16_t fakeSetLang(int32_t language, int32_t, int32_t) {
    g_languages = language;
    return 0;
}

int32_t fakeOneChar(const uint16_t* rect, RGCHARRESULTS* results, RGCHARBITMAP, RGCHAROPTION) {
    g_sizes.push_back(uint32_t(rect[2] + 1) << 16 | uint32_t(rect[3] + 1));
    if (g_script.empty()) return 1; // an outside failure
    results->count = 1;
    results->results[0] = {g_script.front().code, g_script.front().distance};
    g_script.pop_front();
    return 0;
}

// A 200 dpi page of square characters in a row.
struct Page {
    int width = 400, height = 100, stride = 50;
    std::vector<uint8_t> bits = std::vector<uint8_t>(size_t(50) * 100, 0);
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                bits[size_t(y) * size_t(stride) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    }
    // n characters of 20 × 20 pixels, 6 pixels apart; each a frame with a bar so it is one component.
    explicit Page(int n) {
        for (int i = 0; i < n; ++i) {
            const int x = 10 + 26 * i, y = 40;
            fill(x, y, x + 19, y + 2);
            fill(x, y + 17, x + 19, y + 19);
            fill(x, y, x + 2, y + 19);
            fill(x + 9, y, x + 11, y + 19);
        }
    }
    KTJBITMAP bitmap(int dpi = 200) {
        KTJBITMAP b{};
        b.width = uint16_t(width);
        b.height = uint16_t(height);
        b.bpl = uint16_t(stride);
        b.data = bits.data();
        b.h_dpi = b.v_dpi = uint16_t(dpi);
        b.length = int64_t(stride) * height;
        b.depth = 1;
        return b;
    }
    KTJ_INF area() const {
        KTJ_INF a{};
        a.chcategory = 1855;
        a.rcgarea = {0, 0, width - 1, height - 1};
        return a;
    }
};

class CharDirection : public ::testing::Test {
protected:
    void SetUp() override {
        rg::funcSetLangAndEngine = fakeSetLang;
        rg::funcExecMuki2 = fakeOneChar;
        g_script.clear();
        g_sizes.clear();
    }
    void TearDown() override {
        rg::funcSetLangAndEngine = nullptr;
        rg::funcExecMuki2 = nullptr;
    }
    // Four orientations whose distances make the character vote for `dir` (0: none within reach).
    static void votes(std::initializer_list<int> dirs) {
        for (int dir : dirs)
            for (int o = 1; o <= 4; ++o)
                g_script.push_back({0x8250, uint16_t(o == dir ? 100 : 5000)});
    }
    int32_t judge(Page& page, int32_t mode = 0) {
        KTJBITMAP b = page.bitmap();
        KTJ_INF a = page.area();
        return dodido_chdir2(&a, &b, mode);
    }
};

TEST_F(CharDirection, VotesDecideTheDirection) {
    struct Case {
        std::initializer_list<int> dirs;
        int32_t want;
    } cases[] = {
        {{1, 1, 3}, 1}, {{3, 1, 3}, 3}, {{1, 3}, 0}, {{1, 0}, 0}, {{4, 4}, 4}, {{2, 2, 4, 4}, 0},
    };
    for (const Case& c : cases) {
        Page page(int(c.dirs.size()));
        g_script.clear();
        votes(c.dirs);
        EXPECT_EQ(judge(page), c.want) << c.dirs.size();
        EXPECT_TRUE(g_script.empty());
        EXPECT_EQ(g_languages, 1);
    }
    // Every character is recognised as a 20 × 20 cut, then turned.
    ASSERT_FALSE(g_sizes.empty());
    EXPECT_EQ(g_sizes[0], 20u << 16 | 20u);
}

TEST_F(CharDirection, ShapesAlikeInEveryOrientation) {
    // Three full-width capitals of the reject list and one character voting 2: no judgement (5).
    Page page(4);
    g_script = {{0x8267, 10}, {0x826E, 10}, {0x8277, 10}};
    votes({2});
    EXPECT_EQ(judge(page), 5);
    // A kanji of the list read within the threshold gives no vote; above the threshold it votes.
    Page two(3);
    g_script = {{0x88EA, 100}};
    votes({4, 4});
    EXPECT_EQ(judge(two), 4);
    Page pair(2);
    g_script = {{0x88EA, 100}};
    votes({4});
    EXPECT_EQ(judge(pair), 0); // one vote of 4 is not enough
}

TEST_F(CharDirection, DistanceAtTheThresholdStillVotes) {
    for (auto [distance, want] : {std::pair{4050, 1}, std::pair{4051, 0}}) {
        Page page(2);
        g_script.clear();
        for (int i = 0; i < 2; ++i) {
            g_script.push_back({0x8250, uint16_t(distance)});
            for (int o = 0; o < 3; ++o)
                g_script.push_back({0xFFFF, 0});
        }
        EXPECT_EQ(judge(page), want) << distance;
    }
    // Mode 1 takes the stricter threshold 1050.
    Page page(2);
    g_script.clear();
    for (int i = 0; i < 2; ++i) {
        g_script.push_back({0x8250, 1051});
        for (int o = 0; o < 3; ++o)
            g_script.push_back({0, 0});
    }
    EXPECT_EQ(judge(page, 1), 0);
}

TEST_F(CharDirection, FailuresAndEmptyAreas) {
    Page page(3);
    // An outside failure ends the judgement.
    g_script.clear();
    EXPECT_EQ(judge(page), -2);
    // Unbound library: the request fails as well.
    rg::funcExecMuki2 = nullptr;
    EXPECT_EQ(judge(page), -2);
    // A blank area and its inverted copy both give fewer than two characters: 5.
    rg::funcExecMuki2 = fakeOneChar;
    Page blank(0);
    g_sizes.clear();
    EXPECT_EQ(judge(blank), 5);
    EXPECT_TRUE(g_sizes.empty());
    // 140 dpi is refused.
    KTJBITMAP b = page.bitmap(140);
    KTJ_INF a = page.area();
    EXPECT_EQ(dodido_chdir2(&a, &b, 0), -2);
}

TEST(CharDirectionBoxes, CandidatesBySizeAndProportion) {
    // At 200 dpi: w100 ÷ h between 92 and 135.
    struct Case {
        int w, h;
        bool candidate;
    } cases[] = {{18, 20, false}, {19, 20, true}, {27, 20, true}, {28, 20, false}, {4, 4, false}};
    for (const Case& c : cases) {
        std::vector<KTJBOX> boxes = {{0, 0, 0, 0, int16_t(c.w - 1), int16_t(c.h - 1)},
                                     {0, 0, 100, 0, int16_t(100 + c.w - 1), int16_t(c.h - 1)}};
        KTJ_INF d{};
        d.chcategory = 1855;
        Page page(0);
        KTJBITMAP b = page.bitmap();
        // Two candidates go on to the recognition, which fails unbound (-2); otherwise 10.
        EXPECT_EQ(get_chdir_prm(&d, &b, boxes.data(), 2, 0), c.candidate ? -2 : 10) << c.w << "x" << c.h;
    }
}

TEST(CharDirectionBoxes, MergingStaysWithinTheLimit) {
    // A dot over a stem overlapping it by a row becomes one box; a far box stays apart.
    std::vector<KTJBOX> boxes = {
        {0, 0, 10, 20, 14, 40}, {0, 0, 11, 14, 13, 20}, {0, 0, 60, 20, 64, 40}, {0, 0, 10, 60, 40, 90}};
    EXPECT_EQ(reduce_box_with_max(boxes.data(), 4, 10000), 3);
    EXPECT_EQ(boxes[0].ymin, 14);
    EXPECT_EQ(boxes[0].ymax, 40);
    // The same boxes with a limit below the merged height (27 rows): nothing merges.
    std::vector<KTJBOX> strict = {{0, 0, 10, 20, 14, 40}, {0, 0, 11, 14, 13, 20}};
    EXPECT_EQ(reduce_box_with_max(strict.data(), 2, 2600), 2);
    EXPECT_EQ(dist2cert(400), 1u);
    EXPECT_EQ(dist2cert(404), 3u);
    EXPECT_EQ(dist2cert(1412), 255u);
    EXPECT_EQ(cert2dist(1), 400u);
}

} // namespace

namespace {

// The direction judgement over the outside library's stand-in, bound from its folder.
TEST(CharDirectionBound, ScriptedLibraryAnswersReachTheVote) {
    const std::string dir = qv::testing::makeTempDir("readgate");
    const std::string script = dir + "/chars.txt", calls = dir + "/calls.txt";
    {
        std::ofstream s(script);
        // Three characters voting 1, 1 and 3.
        for (int dir : {1, 1, 3})
            for (int o = 1; o <= 4; ++o)
                s << "0x8250 " << (o == dir ? 100 : 5000) << "\n";
    }
    ::setenv("QV_TEST_READGATE_CHARS", script.c_str(), 1);
    ::setenv("QV_TEST_READGATE_RECORD", calls.c_str(), 1);
    ::setenv("QV_TEST_READGATE_RECORD_ALL", "1", 1);
    EXPECT_EQ(rg::bind((dir + "/none").c_str()), -1004);
    EXPECT_FALSE(rg::bound());
    ASSERT_EQ(rg::bind(QV_TEST_READGATE_DIR), 0);
    ASSERT_TRUE(rg::bound());
    Page page(3);
    KTJBITMAP b = page.bitmap();
    KTJ_INF a = page.area();
    EXPECT_EQ(dodido_chdir2(&a, &b, 0), 1);
    std::ifstream in(calls);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], "SetLangAndEngine 1 8190 0x80030001");
    EXPECT_EQ(lines[1], "ExecMuki_OneChar 20x20 200 dpi 0x8003FFFF");
    rg::forgetForTesting();
    ::unsetenv("QV_TEST_READGATE_CHARS");
    ::unsetenv("QV_TEST_READGATE_RECORD");
    ::unsetenv("QV_TEST_READGATE_RECORD_ALL");
}

} // namespace

namespace {

// A stand-in for the framework's two-times enlargement: each pixel of the rectangle four times.
int32_t doubleNearest(const KELVAIMG* s, const int32_t* scale, KELVAIMG* out) {
    if (scale[0] != 20 || s->nDepth != 8) return -3;
    const int w = s->nEndX - s->nStartX + 1, h = s->nEndY - s->nStartY + 1;
    for (int y = 0; y < 2 * h; ++y)
        for (int x = 0; x < 2 * w; ++x)
            out->pData[size_t(y) * size_t(out->nLineBytes) + size_t(x)] =
                s->pData[size_t(s->nStartY + y / 2) * size_t(s->nLineBytes) + size_t(s->nStartX + x / 2)];
    out->nWidth = 2 * w, out->nHeight = 2 * h, out->nDepth = 8;
    return 0;
}

TEST_F(CharDirection, CharactersCutAgainFromTheGreyPage) {
    for (int dpi : {300, 150}) {
        Page page(3);
        KTJBITMAP b = page.bitmap(dpi);
        // The grey page: ink 0 on paper 255.
        std::vector<uint8_t> grey(size_t(page.width) * size_t(page.height), 255);
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x)
                if (page.bits[size_t(y) * size_t(page.stride) + size_t(x >> 3)] & (0x80 >> (x & 7)))
                    grey[size_t(y) * size_t(page.width) + size_t(x)] = 0;
        KTJBITMAP g{};
        g.width = uint16_t(page.width), g.height = uint16_t(page.height), g.bpl = uint16_t(page.width);
        g.data = grey.data();
        g.depth = 8;
        g.h_dpi = g.v_dpi = uint16_t(dpi);
        KTJ_INF tile = page.area(), placement = page.area();
        placement.rcgarea.xmin = placement.rcgarea.ymin = 0;
        placement.country = 2;
        g_script.clear();
        g_sizes.clear();
        votes({1, 1, 3});
        qv::layout::engine::setGreyDoubler(dpi < 240 ? doubleNearest : nullptr);
        EXPECT_EQ(dodido_chdir3(&tile, &b, &placement, &g, 0), 1) << dpi;
        EXPECT_EQ(g_languages, 2); // the placement's language
        ASSERT_FALSE(g_sizes.empty());
        const uint32_t side = dpi < 240 ? 40u : 20u; // enlarged two times below 240 dpi
        EXPECT_EQ(g_sizes[0], side << 16 | side) << dpi;
        // Without the enlargement below 240 dpi the judgement fails.
        if (dpi < 240) {
            qv::layout::engine::setGreyDoubler(nullptr);
            votes({1, 1, 3});
            EXPECT_EQ(dodido_chdir3(&tile, &b, &placement, &g, 0), -2);
        }
    }
}

} // namespace
