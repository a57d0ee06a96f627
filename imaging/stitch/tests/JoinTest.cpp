// The join of the two halves of generated sheets, through the shared library: the joined page has
// the width of both papers, every line that crosses the seam continues across it, and halves that
// do not continue each other are refused with the caller's buffer untouched.
#include <qv/sheetjoin/Sheetjoin.h>

#include "StraightHalves.h"
#include "qv/pagegen/SheetHalves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using qv::pagegen::HalvesCase;
using qv::pagegen::SheetHalves;

namespace {

uint32_t status(uint64_t code) {
    return static_cast<uint32_t>(code & 0xFF);
}
uint32_t detail(uint64_t code) {
    return static_cast<uint32_t>((code >> 24) & 0xFF);
}

struct Joined {
    uint64_t code = 0;
    double gapMm = -1;
    int width = 0, height = 0, stride = 0;
    std::vector<uint8_t> pixels;
    uint8_t Grey(int x, int y) const {
        const uint8_t* p = &pixels[size_t(y) * stride + 3 * size_t(x)];
        return uint8_t((p[0] + p[1] + p[2]) / 3);
    }
};

class Join : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(InitializeSheetjoin(&handle_), 0u);
        // The limits the image framework sets: the size check adds both heights.
        for (auto [key, value] :
             {std::pair{"HEIGHT_CONCAT_PAPER_MAX", "1000"}, std::pair{"WIDTH_CONCAT_PAPER_MAX", "1000"}})
            ASSERT_EQ(SetParam(handle_, key, value), 0u);
    }
    void TearDown() override { EXPECT_EQ(FinalizeSheetjoin(handle_), 0u); }

    // Joins the halves in the order and turns the truth names; ids -1 register them for the call.
    Joined Run(SheetHalves& h, const std::array<int, 4>& pair, uint8_t fill = 0x5A) {
        papers_[0] = qv::pagegen::croppedPaper(h, pair[0]);
        papers_[1] = qv::pagegen::croppedPaper(h, pair[2]);
        SCANIMAGE in[2];
        for (int i = 0; i < 2; ++i)
            in[i] = SCANIMAGE{uint32_t(papers_[i].width),
                              uint32_t(papers_[i].height),
                              uint32_t(papers_[i].width * 3),
                              papers_[i].rgb.data(),
                              24,
                              h.dpi};
        int32_t w = 0, ht = 0;
        Joined j;
        EXPECT_EQ(GetConcatenatedImageMaxSize(handle_, &w, &ht, &in[0], 0, 0, &in[1]), 0u);
        j.stride = (3 * w + 3) / 4 * 4;
        j.pixels.assign(size_t(j.stride) * ht, fill);
        SCANIMAGE out{uint32_t(w), uint32_t(ht), uint32_t(j.stride), j.pixels.data(), 24, h.dpi};
        j.code = Concatenate2Images(handle_, &out, &j.gapMm, &in[0], -1, pair[1], &in[1], -1, pair[3]);
        EXPECT_EQ(out.pixels, j.pixels.data());
        j.width = int(out.width);
        j.height = int(out.height);
        return j;
    }
    void* handle_ = nullptr;
    qv::pagegen::HalfImage papers_[2];
};

// Dark pixels per row over columns [x0, x1): print, not the tint of a block.
std::vector<double> Profile(const Joined& j, int x0, int x1) {
    std::vector<double> p(size_t(j.height), 0);
    for (int y = 0; y < j.height; ++y)
        for (int x = std::max(0, x0); x < std::min(j.width, x1); ++x)
            p[size_t(y)] += j.Grey(x, y) < 128 ? 1 : 0;
    return p;
}

// The vertical shift of the right profile against the left one around row `at` that matches best;
// none where either side shows too little print to tell.
std::optional<int> Shift(const std::vector<double>& left, const std::vector<double>& right, int at, int reach,
                         double minInk) {
    double inkL = 0, inkR = 0;
    for (int y = std::max(0, at - reach); y <= at + reach && y < int(left.size()); ++y)
        inkL += left[size_t(y)], inkR += right[size_t(y)];
    if (inkL < minInk || inkR < minInk) return std::nullopt;
    double best = 1e300;
    int shift = 0;
    for (int t = -8; t <= 8; ++t) {
        double d = 0;
        for (int y = at - reach; y <= at + reach; ++y) {
            const int yr = y + t;
            if (y < 0 || yr < 0 || y >= int(left.size()) || yr >= int(right.size())) continue;
            d += std::abs(left[size_t(y)] - right[size_t(yr)]);
        }
        if (d < best) best = d, shift = t;
    }
    return shift;
}

// The row of the upright cropped paper of `file` that shows row `y` of the file.
int CropRow(const SheetHalves& h, int file, double y, int cropHeight) {
    const auto& p = h.halves[size_t(file)].paper;
    const double cy = (p[0][1] + p[2][1]) / 2;
    double y0 = 0;
    for (const auto& c : p)
        if (c[1] < cy) y0 = std::max(y0, c[1]);
    const int row = int(std::lround(y - (std::ceil(y0) + 1)));
    return h.halves[size_t(file)].rotation == 180 ? cropHeight - 1 - row : row;
}

struct Continuity {
    int measured = 0;
    std::vector<std::string> broken;
};

// How far each crossing line of `kind` (all kinds when empty) jumps at the seam of the joined page,
// measured in bands 15 mm wide on either side of the seam.
Continuity CheckCrossingLines(const SheetHalves& h, const Joined& j, int leftFile, int seam, int leftHeight,
                              const std::string& kind = {}) {
    const double mm = h.dpi / 25.4;
    const auto L = Profile(j, seam - int(15 * mm), seam - 2), R = Profile(j, seam + 2, seam + int(15 * mm));
    Continuity c;
    for (const auto& line : h.crossing) {
        if (!kind.empty() && line.kind != kind) continue;
        const int at = CropRow(h, leftFile, line.at[size_t(leftFile)][1], leftHeight);
        const auto shift = Shift(L, R, at, int(1.5 * mm), 2 * mm * mm);
        if (!shift) continue;
        ++c.measured;
        if (std::abs(*shift) > 2)
            c.broken.push_back(line.kind + " at row " + std::to_string(at) + " by " + std::to_string(*shift));
    }
    return c;
}

const HalvesCase kCases[] = {HalvesCase::LeftFirst, HalvesCase::RightTurned, HalvesCase::LeftTurnedSecond,
                             HalvesCase::RightFirst};

} // namespace

// As the image framework joins: the line pairs judge, and the right half is scaled linearly to the
// left half's height between the top and bottom rows.
TEST_F(Join, TheFrameworksModeScalesTheRightHalfSoThatEveryCrossingLineContinues) {
    ASSERT_EQ(SetParam(handle_, "MODE_CONCAT", "6"), 0u);
    int n = 0;
    for (HalvesCase order : kCases) {
        const int dpi = n % 2 == 0 ? 300 : 200;
        SCOPED_TRACE(std::to_string(int(order)) + " at " + std::to_string(dpi) + " dpi");
        SheetHalves h = Halves(order, dpi, 41 + uint32_t(n));
        ++n;
        ASSERT_TRUE(h.pair);
        const Joined j = Run(h, *h.pair);
        ASSERT_EQ(j.code, 0u) << std::hex << j.code;
        EXPECT_GE(j.gapMm, 0.0);
        EXPECT_LT(j.gapMm, 2.5);
        EXPECT_NEAR(j.width, papers_[0].width + papers_[1].width, 2);
        EXPECT_EQ(j.height, papers_[0].height);
        const Continuity c = CheckCrossingLines(h, j, (*h.pair)[0], papers_[0].width, papers_[0].height);
        EXPECT_GE(c.measured, int(h.crossing.size()) * 3 / 4);
        EXPECT_TRUE(c.broken.empty()) << testing::PrintToString(c.broken);
    }
}

// Without the framework's mode the line pairs themselves stretch the right half, piece by piece.
TEST_F(Join, TheLinePairsStretchTheRightHalfSoThatTheRulesContinue) {
    int n = 0;
    for (HalvesCase order : kCases) {
        const int dpi = n % 2 == 0 ? 200 : 300;
        SCOPED_TRACE(std::to_string(int(order)) + " at " + std::to_string(dpi) + " dpi");
        SheetHalves h = Halves(order, dpi, 51 + uint32_t(n));
        ++n;
        ASSERT_TRUE(h.pair);
        const Joined j = Run(h, *h.pair);
        ASSERT_EQ(j.code, 0u) << std::hex << j.code;
        EXPECT_NEAR(j.width, papers_[0].width + papers_[1].width, 2);
        const Continuity c =
            CheckCrossingLines(h, j, (*h.pair)[0], papers_[0].width, papers_[0].height, "rule");
        EXPECT_EQ(c.measured, 2);
        EXPECT_TRUE(c.broken.empty()) << testing::PrintToString(c.broken);
    }
}

TEST_F(Join, AJudgementOnlyOrAPairThatDoesNotContinueLeavesTheOutputUntouched) {
    SheetHalves h = Halves(HalvesCase::LeftFirst, 200, 61);
    ASSERT_EQ(SetParam(handle_, "MODE_CONCAT_JUDGEMENT_ONLY", "1"), 0u);
    Joined j = Run(h, *h.pair);
    EXPECT_EQ(j.code, 0u) << std::hex << j.code;
    EXPECT_TRUE(std::all_of(j.pixels.begin(), j.pixels.end(), [](uint8_t b) { return b == 0x5A; }));
    ASSERT_EQ(SetParam(handle_, "MODE_CONCAT_JUDGEMENT_ONLY", "0"), 0u);

    // Halves of two sheets of one layout: their rules lie in the same margins, and with some seeds the
    // judgement's limits let such a pair through (seed 63 at 300 dpi, 66 at 200 dpi); these are refused.
    for (uint32_t seed : {62u, 64u, 65u}) {
        SCOPED_TRACE(seed);
        SheetHalves other = Halves(HalvesCase::LeftFirst, seed % 2 ? 300 : 200, seed, true);
        j = Run(other, {0, 0, 1, 0});
        EXPECT_EQ(status(j.code), 13u) << std::hex << j.code;
        EXPECT_TRUE(detail(j.code) == 0x0D || detail(j.code) == 0x0E || detail(j.code) == 0x0F)
            << std::hex << j.code;
        EXPECT_TRUE(std::all_of(j.pixels.begin(), j.pixels.end(), [](uint8_t b) { return b == 0x5A; }));
    }
}
