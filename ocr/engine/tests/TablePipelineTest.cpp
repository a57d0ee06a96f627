// The newer table pipeline's region preparation, per-direction line images, candidate parameters,
// label maps and ruled lines.
#include "CellMatch.h"
#include "memctl/AllocFailHook.h"
#include "tables/TableSettings.h"
#include "tables/pipeline/CandMerge.h"
#include "tables/pipeline/CandParam.h"
#include "tables/pipeline/Candidate.h"
#include "tables/pipeline/CellLine.h"
#include "tables/pipeline/DottedNew.h"
#include "tables/pipeline/EkLabeling.h"
#include "tables/pipeline/EraseChar.h"
#include "tables/pipeline/ExtractKeisen.h"
#include "tables/pipeline/FlatLabel.h"
#include "tables/pipeline/HrImageInfo.h"
#include "tables/pipeline/PseudoLine.h"
#include "tables/pipeline/RuledLine.h"

#include "glyphread/Memory.h"
#include "qv/pagegen/TableLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <vector>

using namespace glyphread::tables;

namespace {

// A grey page with its colour and 1-bit copies, as the pipeline receives a region.
struct Page {
    int w, h;
    std::vector<uint8_t> grey, colour, mono;
    Page(int width, int height, uint8_t fill = 255) : w(width), h(height) {
        grey.assign(size_t((w + 3) & ~3) * h, fill);
        colour.assign(size_t((3 * w + 3) & ~3) * h, fill);
        mono.assign(size_t((w + 7) / 8) * h, 0);
    }
    int gs() const { return (w + 3) & ~3; }
    void set(int x, int y, uint8_t v) {
        grey[size_t(y) * gs() + x] = v;
        uint8_t* c = &colour[size_t(y) * ((3 * w + 3) & ~3) + 3 * size_t(x)];
        c[0] = c[1] = c[2] = v;
        uint8_t& m = mono[size_t(y) * ((w + 7) / 8) + x / 8];
        if (v < 128)
            m |= uint8_t(0x80 >> (x % 8));
        else
            m &= uint8_t(~(0x80 >> (x % 8)));
    }
    void fill(int x0, int y0, int x1, int y1, uint8_t v) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y, v);
    }
};

HR_IMAGE_PARAM param(int dpi, double k = 0) {
    HR_IMAGE_PARAM p{};
    HrSetImageParam(&p, dpi, 5, 10, k);
    return p;
}

struct Prepared {
    HR_IMAGE_INFO info{};
    int rc = -1;
    Prepared(Page& pg, int dpi, double k = 0, const VUMOOCR_AREA_SEL* area = nullptr) {
        const HR_IMAGE_PARAM p = param(dpi, k);
        rc = HrSetImageInfo(&info, pg.w, pg.h, dpi, area, pg.colour.data(), pg.grey.data(), pg.mono.data(),
                            &p);
    }
    ~Prepared() { HrFreeImageInfo(&info); }
};

bool allZero(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::all_of(b, b + n, [](uint8_t v) { return v == 0; });
}

// ---- Parameters ---------------------------------------------------------------------------------

EK_CAND_PARAM candAt(int dpi, const VUMOOCR_AREA_SEL* area = nullptr) {
    HR_IMAGE_INFO info{};
    info.param = param(dpi);
    info.width = 400;
    info.height = 300;
    info.area = area ? *area : VUMOOCR_AREA_SEL{0, 0, 399, 299};
    EK_CAND_PARAM p;
    EkSetCandParam(&info, &p);
    return p;
}

TEST(GlyphreadTablePipeline, CandidateParametersAt200DpiMatchTheTable) {
    const EK_CAND_PARAM p = candAt(200);
    const int32_t golden[] = {200, 7,   /*nibK*/ 5, 5,  5,  10, 5,   20, 80, 100, 50, 25, 300, 100, 5,  1000,
                              300, 3,   12,         25, 10, 30, 100, 12, 20, 50,  25, 70, 15,  50,  2,  5,
                              100, 12,  30,         3,  6,  30, 12,  4,  8,  10,  25, 3,  2,   4,   40, 20,
                              4,   100, 30,         50, 10, 1,  6,   2,  16, 1,   12, 3,  6,   3};
    static_assert(sizeof golden / sizeof golden[0] == 62, "62 integers beside nibK");
    // The record is 63 fields: two integers, the double, then 60 integers.
    std::vector<int32_t> got = {p.dpi, p.edgeSmooth};
    const int32_t* rest = &p.window;
    for (int i = 0; i < 60; ++i)
        got.push_back(rest[i]);
    EXPECT_EQ(std::vector<int32_t>(golden, golden + 62), got);
    EXPECT_EQ(sizeof(EK_CAND_PARAM), offsetof(EK_CAND_PARAM, window) + 60 * sizeof(int32_t));
    EXPECT_EQ(p.nibK, 0.0);

    // The cell-line stage reads fifteen of them under its own names.
    const CellLineParams c(p);
    const int cell[15] = {c.nibWindow, c.minContrast,  c.longLen,   c.minCutLen,     c.maxWidth,
                          c.nearGap,   c.borderEndTol, c.cutMargin, c.cornerReach,   c.centreStep,
                          c.bandPad,   c.binPad,       c.segLen,    c.minTrimmedLen, c.maxTrim};
    const int want[15] = {5, 10, 100, 30, 12, 4, 8, 10, 25, 3, 2, 4, 40, 20, 4};
    EXPECT_TRUE(std::equal(cell, cell + 15, want));
}

TEST(GlyphreadTablePipeline, CandidateParametersScaleWithResolution) {
    const EK_CAND_PARAM lo = candAt(100);
    EXPECT_EQ(lo.lineAcross, 2);
    EXPECT_EQ(lo.lineAlong, 3);
    EXPECT_EQ(lo.endTol, 13);
    EXPECT_EQ(lo.longLen, 50);
    const EK_CAND_PARAM hi = candAt(600);
    EXPECT_EQ(hi.lineAcross, 9);
    EXPECT_EQ(hi.lineAlong, 18);
    EXPECT_EQ(hi.endTol, 75);
    EXPECT_EQ(hi.charMaxPixels, 9000);
    // Below 100 dpi the one-pixel lengths of the dotted-line search stay 1.
    EXPECT_EQ(candAt(60).dotParam3, 1);
    EXPECT_EQ(candAt(40).dotParam5, 1);
}

TEST(GlyphreadTablePipeline, TableAreaRecordWidensTheAreaAndListsTheStripsAround) {
    HR_IMAGE_INFO info{};
    info.width = 400;
    info.height = 300;
    struct Case {
        VUMOOCR_AREA_SEL area;
        EK_RECT box; // left, top, right, bottom of the record
    } cases[] = {
        {{0, 0, 399, 299}, {0, 0, 399, 299}},
        {{10, 20, 200, 100}, {9, 19, 201, 101}},
        {{1, 1, 398, 298}, {0, 0, 399, 299}},
    };
    for (const Case& c : cases) {
        info.area = c.area;
        EK_TRIM_EDGE_MASK_INFO m;
        ASSERT_EQ(EkSetTrimEdgeMask(&info, &m), 0);
        EXPECT_EQ((std::vector<int>{m.left, m.top, m.right, m.bottom}),
                  (std::vector<int>{c.box.x0, c.box.y0, c.box.x1, c.box.y1}));
        ASSERT_EQ(m.count, 4);
        EXPECT_EQ(m.rects[0].y1, m.top);
        EXPECT_EQ(m.rects[1].y0, m.bottom);
        EXPECT_EQ(m.rects[2].x1, m.left);
        EXPECT_EQ(m.rects[3].x0, m.right);
        EkFreeTrimEdgeMask(&m);
        EXPECT_EQ(m.rects, nullptr);
    }
}

// ---- Image information ---------------------------------------------------------------------------

TEST(GlyphreadTablePipeline, NiblackWindowFollowsResolution) {
    EXPECT_EQ(param(200).nibSize, 5);
    EXPECT_EQ(param(300).nibSize, 7);
    EXPECT_EQ(param(600).nibSize, 13);
    EXPECT_EQ(param(72).nibSize, 5);
    EXPECT_EQ(CeilValue(8, 4), 8u);
    EXPECT_EQ(CeilValue(9, 4), 12u);
    EXPECT_EQ(FloorValue(9, 4), 8u);
}

TEST(GlyphreadTablePipeline, OtsuOfTwoLevelAndEmptyAreas) {
    Page pg(40, 30);
    pg.fill(10, 10, 19, 19, 0);
    {
        Prepared p(pg, 200);
        ASSERT_EQ(p.rc, 0);
        EXPECT_EQ(p.info.grayOtsuThr, 128u);
    }
    {
        // An area with no pixel (left past right).
        const VUMOOCR_AREA_SEL none{20, 5, 19, 25};
        Prepared p(pg, 200, 0, &none);
        ASSERT_EQ(p.rc, 0);
        EXPECT_EQ(p.info.grayOtsuThr, 128u);
    }
    {
        // Three levels: the threshold falls between the dark and the light groups.
        pg.fill(25, 5, 35, 25, 200);
        pg.fill(10, 10, 19, 19, 40);
        Prepared p(pg, 200);
        ASSERT_EQ(p.rc, 0);
        EXPECT_GE(p.info.grayOtsuThr, 40u);
        EXPECT_LT(p.info.grayOtsuThr, 200u);
    }
}

TEST(GlyphreadTablePipeline, WorkBlockHoldsThePlanesInOrderAndFreesTwice) {
    Page pg(37, 23); // odd sizes
    Prepared p(pg, 200);
    ASSERT_EQ(p.rc, 0);
    const HR_IMAGE_INFO& i = p.info;
    EXPECT_EQ(i.halfWidth, 19);
    EXPECT_EQ(i.halfHeight, 12);
    EXPECT_EQ(i.binLineBytes, 5);
    EXPECT_EQ(i.grayLineBytes, 40);
    EXPECT_EQ(i.colorLineBytes, 112);
    const uint8_t* planes[7] = {i.binImage,
                                i.halfColorImage,
                                i.halfGrayImage,
                                reinterpret_cast<const uint8_t*>(i.nibInfo),
                                reinterpret_cast<const uint8_t*>(i.sobelInfo),
                                reinterpret_cast<const uint8_t*>(i.halfSobel),
                                i.lineMap};
    const size_t sizes[7] = {size_t(i.binLineBytes) * i.height,
                             size_t(halfColorLineBytes(i)) * i.halfHeight,
                             size_t(halfGrayLineBytes(i)) * i.halfHeight,
                             4u * i.width * i.height,
                             6u * i.width * i.height,
                             6u * i.halfWidth * i.halfHeight,
                             size_t(2 * i.binLineBytes) * i.height};
    EXPECT_EQ(planes[0], i.workBuf);
    for (int k = 1; k < 7; ++k) {
        EXPECT_GE(planes[k], planes[k - 1] + sizes[k - 1]) << k;
        EXPECT_LT(planes[k], planes[k - 1] + sizes[k - 1] + 4) << k;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(planes[k]) % 2, 0u) << k;
    }
    EXPECT_LE(planes[6] + sizes[6], i.workBuf + i.workSize);
    HrFreeImageInfo(&p.info);
    EXPECT_TRUE(allZero(&p.info, sizeof p.info));
    HrFreeImageInfo(&p.info);
    HrFreeImageInfo(nullptr);
    EXPECT_TRUE(allZero(&p.info, sizeof p.info));
}

TEST(GlyphreadTablePipeline, HalfImagesSampleEverySecondPixel) {
    Page pg(9, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            pg.set(x, y, uint8_t(10 * y + x));
    Prepared p(pg, 200);
    ASSERT_EQ(p.rc, 0);
    for (int r = 0; r < p.info.halfHeight; ++r)
        for (int i = 0; i < p.info.halfWidth; ++i) {
            EXPECT_EQ(p.info.halfGrayImage[r * halfGrayLineBytes(p.info) + i], 10 * 2 * r + 2 * i);
            EXPECT_EQ(p.info.halfColorImage[r * halfColorLineBytes(p.info) + 3 * i + 2], 10 * 2 * r + 2 * i);
        }
}

TEST(GlyphreadTablePipeline, NiblackStatisticsAndBinaryImage) {
    // A black box on white paper: its pixels are black in the binary image (flat ones by the global
    // threshold, 128 for a two-level area), the paper stays white.
    Page pg(60, 40);
    pg.fill(20, 10, 39, 29, 0);
    for (double k : {0.0, -0.2}) {
        Prepared p(pg, 200, k);
        ASSERT_EQ(p.rc, 0);
        const HR_IMAGE_INFO& i = p.info;
        int wrong = 0, devs = 0;
        for (int y = 1; y < 39; ++y)
            for (int x = 1; x < 59; ++x) {
                const bool black = HrBit_check(i.binImage, x, y, i.binLineBytes);
                wrong += black != (x >= 20 && x <= 39 && y >= 10 && y <= 29);
                devs += i.nibInfo[y * 60 + x].dev != 0;
            }
        EXPECT_EQ(wrong, 0) << k;
        if (k == 0)
            EXPECT_EQ(devs, 0);
        else
            EXPECT_GT(devs, 0);
        // Records outside the Niblack range stay zero.
        EXPECT_TRUE(allZero(&i.nibInfo[0], sizeof(HR_NIB_INFO) * 60 * 2));
        // The gradient across the box's top edge.
        EXPECT_GT(i.sobelInfo[10 * 60 + 30].mag, 50);
        EXPECT_EQ(i.sobelInfo[0].mag, 0);
    }
}

TEST(GlyphreadTablePipeline, WindowStatisticsEntry) {
    const uint8_t w[4] = {0, 0, 200, 200};
    int32_t thr = -1, con = -1, mean = -1, dev = -1;
    EXPECT_EQ(HrGetNiblackThreshold(w, 4, 4, 1, 0.0, &thr, &con, &mean, &dev), 1);
    EXPECT_EQ((std::vector<int>{thr, con, mean, dev}), (std::vector<int>{100, 200, 100, 0}));
    EXPECT_EQ(HrGetNiblackThreshold(w, 4, 4, 1, -0.5, &thr, &con, &mean, &dev), 1);
    EXPECT_EQ(dev, 100);
    EXPECT_EQ(thr, 100 + 100 * -32 / 64);
    EXPECT_EQ(HrGetNiblackThreshold(w, 4, 0, 1, 0.0, &thr, &con, &mean, &dev), 0);
    EXPECT_EQ(thr, 0);
    EXPECT_EQ(con, 0);
}

TEST(GlyphreadTablePipeline, NarrowRegionsSucceedWithoutGradients) {
    for (int w : {1, 2}) {
        Page pg(w, 20, 0);
        Prepared p(pg, 200);
        ASSERT_EQ(p.rc, 0) << w;
        EXPECT_TRUE(allZero(p.info.sobelInfo, sizeof(HR_SOBEL) * w * 20));
        EXPECT_TRUE(allZero(p.info.binImage, size_t(p.info.binLineBytes) * 20));
    }
}

TEST(GlyphreadTablePipeline, BadInputLeavesTheRecordAloneAndFailuresLeaveItEmpty) {
    Page pg(30, 20);
    const HR_IMAGE_PARAM prm = param(200);
    HR_IMAGE_INFO info;
    std::memset(&info, 0x5A, sizeof info);
    const HR_IMAGE_INFO before = info;
    EXPECT_EQ(
        HrSetImageInfo(nullptr, 30, 20, 200, nullptr, pg.colour.data(), pg.grey.data(), pg.mono.data(), &prm),
        2);
    EXPECT_EQ(
        HrSetImageInfo(&info, 0, 20, 200, nullptr, pg.colour.data(), pg.grey.data(), pg.mono.data(), &prm),
        2);
    EXPECT_EQ(
        HrSetImageInfo(&info, 30, -1, 200, nullptr, pg.colour.data(), pg.grey.data(), pg.mono.data(), &prm),
        2);
    EXPECT_EQ(HrSetImageInfo(&info, 30, 20, 200, nullptr, nullptr, pg.grey.data(), pg.mono.data(), &prm), 2);
    EXPECT_EQ(HrSetImageInfo(&info, 30, 20, 200, nullptr, pg.colour.data(), nullptr, pg.mono.data(), &prm),
              2);
    EXPECT_EQ(HrSetImageInfo(&info, 30, 20, 200, nullptr, pg.colour.data(), pg.grey.data(), nullptr, &prm),
              2);
    EXPECT_EQ(HrSetImageInfo(&info, 30, 20, 200, nullptr, pg.colour.data(), pg.grey.data(), pg.mono.data(),
                             nullptr),
              2);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);

    HR_IMAGE_INFO filled{};
    ASSERT_EQ(
        HrSetImageInfo(&filled, 30, 20, 200, nullptr, pg.colour.data(), pg.grey.data(), pg.mono.data(), &prm),
        0);
    // A second fill frees the first block; a failed one leaves the record empty.
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(
        HrSetImageInfo(&filled, 30, 20, 200, nullptr, pg.colour.data(), pg.grey.data(), pg.mono.data(), &prm),
        1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_TRUE(allZero(&filled, sizeof filled));
    // An area reaching past the images is cut at their edges.
    const VUMOOCR_AREA_SEL wide{5, 5, 500, 500};
    ASSERT_EQ(
        HrSetImageInfo(&filled, 30, 20, 200, &wide, pg.colour.data(), pg.grey.data(), pg.mono.data(), &prm),
        0);
    EXPECT_EQ(filled.area.right, 29);
    EXPECT_EQ(filled.area.bottom, 19);
    HrFreeImageInfo(&filled);
}

// ---- Line and edge images -----------------------------------------------------------------------

struct LineImage {
    uint8_t* px = nullptr;
    ~LineImage() {
        if (px) GR_FREE(px);
    }
};

TEST(GlyphreadTablePipeline, ThinDarkRuleIsALineOnlyInItsOwnDirection) {
    Page pg(80, 40);
    pg.fill(5, 18, 74, 20, 0); // 3 px thick
    Prepared p(pg, 200);
    ASSERT_EQ(p.rc, 0);
    const int n = p.info.param.nibSize;
    LineImage h, v;
    ASSERT_EQ(HrBinarizeNiblackForRuledLine(&p.info, nullptr, n, n, 0, nullptr, 1, &h.px), 0);
    ASSERT_EQ(HrBinarizeNiblackForRuledLine(&p.info, nullptr, n, n, 0, nullptr, 2, &v.px), 0);
    int hOn = 0, vOn = 0, hOff = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            const bool rule = x >= 10 && x <= 69 && y >= 18 && y <= 20;
            const uint8_t hv = h.px[y * p.info.grayLineBytes + x];
            if (rule) hOn += hv == 255;
            if (!(x >= 3 && x <= 76 && y >= 18 && y <= 20)) hOff += hv != 0;
            // The rule's two short ends look like vertical strokes; its length does not.
            if (x >= 10 && x <= 69) vOn += v.px[y * p.info.grayLineBytes + x] != 0;
        }
    EXPECT_EQ(hOn, 60 * 3);
    EXPECT_EQ(hOff, 0);
    EXPECT_EQ(vOn, 0);
    // A candidate mask without the low bits suppresses the line.
    std::vector<uint8_t> mask(size_t(p.info.grayLineBytes) * 40, 0xF8);
    ASSERT_EQ(HrBinarizeNiblackForRuledLine(&p.info, nullptr, n, n, 0, mask.data(), 1, &h.px), 0);
    EXPECT_TRUE(allZero(h.px, mask.size()));
    EXPECT_EQ(HrBinarizeNiblackForRuledLine(&p.info, nullptr, n, n, 0, nullptr, 3, &h.px), 2);
    EXPECT_EQ(HrBinarizeNiblackForRuledLine(&p.info, nullptr, n, n, 0, nullptr, 1, nullptr), 2);
}

// One row of a line image with lineMap marks, closed forwards and backwards.
std::string closeRow(const std::string& row, const std::string& marks, int minRun, int fillLen) {
    HR_IMAGE_INFO in{};
    const int w = int(row.size());
    in.width = w;
    in.height = 1;
    in.grayLineBytes = (w + 3) & ~3;
    in.binLineBytes = (w + 7) / 8;
    std::vector<uint8_t> lineMap(size_t(2 * in.binLineBytes), 0), out(size_t(in.grayLineBytes), 0);
    in.lineMap = lineMap.data();
    for (int x = 0; x < w; ++x) {
        if (row[size_t(x)] == '#') out[size_t(x)] = 255;
        if (marks[size_t(x)] == 'm') lineMap[size_t(x / 4)] |= uint8_t(0x80 >> (2 * (x % 4)));
    }
    closeGaps(in, out.data(), 1, 0, 0, w - 1, 1, minRun, fillLen);
    closeGaps(in, out.data(), 1, 0, w - 1, 0, -1, minRun, fillLen);
    std::string r;
    for (int x = 0; x < w; ++x)
        r += out[size_t(x)] == 255 ? '#' : out[size_t(x)] == 128 ? '+' : '.';
    return r;
}

TEST(GlyphreadTablePipeline, GapClosingBridgesShortMarkedGaps) {
    struct Case {
        const char* row;
        const char* marks;
        const char* want;
    } cases[] = {
        // a 2-px gap between two long runs is closed
        {"#####..#####", ".....mm.....", "#####++#####"},
        // a 4-px gap after a long run: only fillLen / 2 + 1 pixels follow it when the far piece is short
        {"#####....##.", ".....mmmm...", "#####+++.##."},
        // marks are needed: an unmarked gap stays open
        {"#####..#####", "............", "#####..#####"},
        // a run shorter than minRun is never extended
        {"####....####", "....mmmm....", "####....####"},
        // a 3-px gap is closed from one side
        {"#####...#####", ".....mmm.....", "#####+++#####"},
        // a 4-px gap between two long runs is wider than one extension and stays open
        {"#####....#####", ".....mmmm.....", "#####+++.#####"},
        // a long run is extended at its start too
        {"....######", ".mmm......", ".+++######"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(closeRow(c.row, c.marks, 5, 5), c.want) << c.row;
}

TEST(GlyphreadTablePipeline, EdgeImageNeedsASmoothedGradientAbove10) {
    for (int peak : {10, 11}) {
        HR_IMAGE_INFO in{};
        in.width = 40;
        in.height = 31; // odd: the last full-size row takes the last half row
        in.halfWidth = 20;
        in.halfHeight = 16;
        in.grayLineBytes = 40;
        in.area = {0, 0, 39, 30};
        std::vector<HR_SOBEL> half(size_t(20 * 16), HR_SOBEL{});
        for (int x = 0; x < 20; ++x) {
            half[size_t(7 * 20 + x)].dy = 1;
            half[size_t(8 * 20 + x)].dy = int16_t(peak - 2);
            half[size_t(9 * 20 + x)].dy = 1;
        }
        in.halfSobel = half.data();
        std::vector<int16_t> grad(20 * 16);
        std::vector<int32_t> sums(21);
        std::vector<uint8_t> halfEdge(20 * 16), out(size_t(40 * 31), 0xEE);
        HrCannyForRuledLine(&in, nullptr, 0, 0, nullptr, grad.data(), sums.data(), halfEdge.data(), 1,
                            out.data());
        int edges = 0;
        for (uint8_t v : out)
            edges += v != 0;
        if (peak == 10) {
            EXPECT_EQ(edges, 0);
        } else {
            EXPECT_EQ(out[16 * 40 + 10], 15);
            EXPECT_EQ(out[17 * 40 + 11], 15);
            EXPECT_EQ(out[15 * 40 + 10], 0);
            EXPECT_EQ(out[30 * 40 + 39], 0);
        }
        // A falling edge of the same strength.
        for (HR_SOBEL& s : half)
            s.dy = int16_t(-s.dy);
        HrCannyForRuledLine(&in, nullptr, 0, 0, nullptr, grad.data(), sums.data(), halfEdge.data(), 1,
                            out.data());
        EXPECT_EQ(out[16 * 40 + 10], peak == 11 ? 240 : 0);
    }
}

// ---- Label maps ---------------------------------------------------------------------------------

struct LabelMap {
    EK_LABEL_INFO info{};
    ~LabelMap() { EkFreeLabelInfo(&info); }
};

// Ids 1..count, record i = id i + 1, and pixels and boxes equal to a recount of the map.
void expectConsistent(const EK_LABEL_INFO& l) {
    std::map<int, EK_LABEL> seen;
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x) {
            const int v = l.map[y * l.width + x];
            ASSERT_GE(v, -1);
            ASSERT_LE(v, l.count);
            if (v <= 0) continue;
            auto [it, fresh] = seen.try_emplace(v, EK_LABEL{v, 0, x, y, x, y, 0});
            EK_LABEL& b = it->second;
            b.x0 = std::min(b.x0, x);
            b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y);
            b.y1 = std::max(b.y1, y);
            ++b.pixels;
        }
    ASSERT_EQ(int(seen.size()), l.count);
    for (int i = 0; i < l.count; ++i) {
        const EK_LABEL& r = l.labels[i];
        const EK_LABEL& b = seen[i + 1];
        EXPECT_EQ(r.id, i + 1);
        EXPECT_EQ((std::vector<int>{r.x0, r.y0, r.x1, r.y1, r.pixels}),
                  (std::vector<int>{b.x0, b.y0, b.x1, b.y1, b.pixels}))
            << "id " << i + 1;
    }
}

// Components of one colour by flood fill, as a partition: pixel -> component index.
std::vector<int> referenceComponents(const std::vector<uint8_t>& bits, int w, int h, int rb, int x0, int y0,
                                     int x1, int y1) {
    std::vector<int> comp(size_t(w * h), -1);
    auto colour = [&](int x, int y) { return (bits[size_t(y * rb + x / 8)] >> (7 - x % 8)) & 1; };
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (comp[size_t(y * w + x)] >= 0) continue;
            const int c = colour(x, y);
            std::queue<std::pair<int, int>> q;
            q.push({x, y});
            comp[size_t(y * w + x)] = n;
            while (!q.empty()) {
                auto [cx, cy] = q.front();
                q.pop();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < x0 || nx > x1 || ny < y0 || ny > y1) continue;
                        if (comp[size_t(ny * w + nx)] >= 0 || colour(nx, ny) != c) continue;
                        comp[size_t(ny * w + nx)] = n;
                        q.push({nx, ny});
                    }
            }
            ++n;
        }
    return comp;
}

TEST(GlyphreadTablePipeline, LabelMapsStayConsistentThroughEveryPass) {
    std::mt19937 rng(136);
    for (int round = 0; round < 20; ++round) {
        const int w = 20 + int(rng() % 30), h = 10 + int(rng() % 30), rb = (w + 7) / 8;
        std::vector<uint8_t> bits(size_t(rb * h));
        const unsigned density = 30 + rng() % 40;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rng() % 100 < density) bits[size_t(y * rb + x / 8)] |= uint8_t(0x80 >> (x % 8));
        LabelMap lm;
        ASSERT_EQ(EkLabelingBin(&lm.info, w, h, bits.data(), rb, nullptr, nullptr, 0, 0, 0, 0), 0);
        expectConsistent(lm.info);
        // The labels are exactly the connected components of each colour.
        const std::vector<int> ref = referenceComponents(bits, w, h, rb, 1, 1, w - 2, h - 2);
        std::map<int, int> toRef, fromRef;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const int v = lm.info.map[y * w + x], r = ref[size_t(y * w + x)];
                ASSERT_GT(v, 0);
                EXPECT_EQ(toRef.try_emplace(v, r).first->second, r);
                EXPECT_EQ(fromRef.try_emplace(r, v).first->second, v);
                EXPECT_EQ(lm.info.labels[v - 1].cls, (bits[size_t(y * rb + x / 8)] >> (7 - x % 8)) & 1);
            }
        // Deletions and joins as later stages write them, then the passes.
        for (int i = 0; i < lm.info.count; ++i) {
            const unsigned r = rng() % 6;
            if (r == 0) lm.info.labels[i].id = -1;
            if (r == 1) lm.info.labels[i].id = -2;
            if (r == 2 && i > 0) {
                // join into an earlier label: the stage widens the receiving record itself
                const int into = int(rng() % unsigned(i));
                EK_LABEL& t = lm.info.labels[into];
                EK_LABEL& s = lm.info.labels[i];
                if (t.id == into + 1) {
                    s.id = into + 1;
                    t.pixels += s.pixels;
                    t.x0 = std::min(t.x0, s.x0);
                    t.y0 = std::min(t.y0, s.y0);
                    t.x1 = std::max(t.x1, s.x1);
                    t.y1 = std::max(t.y1, s.y1);
                }
            }
        }
        EkAlignLabelId(&lm.info);
        expectConsistent(lm.info);
        ASSERT_EQ(EkSortLabel(&lm.info, round % 2 ? EkCompareHorzLabel : EkCompareVertLabel), 0);
        expectConsistent(lm.info);
        for (int i = 1; i < lm.info.count; ++i)
            EXPECT_LE((round % 2 ? EkCompareHorzLabel : EkCompareVertLabel)(&lm.info.labels[i - 1],
                                                                            &lm.info.labels[i]),
                      0);
        EkResetLabelId(&lm.info);
        expectConsistent(lm.info);
    }
}

TEST(GlyphreadTablePipeline, AlignLabelIdAppliesDeletionsAndJoins) {
    LabelMap lm;
    ASSERT_EQ(EkInitLabelInfo(&lm.info, 12, 3, nullptr), 0);
    // Five one-row labels: columns 2 x (id - 1) and 2 x (id - 1) + 1 of row 1.
    for (int id = 1; id <= 5; ++id)
        for (int x = 2 * (id - 1); x <= 2 * (id - 1) + 1; ++x)
            ASSERT_EQ(EkAddLabelId(&lm.info, &lm.info.map[12 + x], x, 1, 0, id, 1, 0), 0);
    lm.info.labels[2].id = -1; // label 3 deleted
    lm.info.labels[4].id = 2;  // label 5 joined into 2
    EkAlignLabelId(&lm.info);
    ASSERT_EQ(lm.info.count, 3);
    const int row[12] = {1, 1, 2, 2, 0, 0, 3, 3, 2, 2, 0, 0};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(lm.info.map[12 + x], row[x]) << x;
    EXPECT_EQ(lm.info.labels[2].x0, 6); // old label 4 keeps its box
    EXPECT_EQ(lm.info.labels[3].id, 0);
}

TEST(GlyphreadTablePipeline, LabelPrimitivesAndLimits) {
    LabelMap lm;
    ASSERT_EQ(EkInitLabelInfo(&lm.info, 10, 10, nullptr), 0);
    int32_t* c = &lm.info.map[55];
    ASSERT_EQ(EkAddLabelId(&lm.info, c, 5, 5, 0, 1, 1, 1), 0);
    ASSERT_EQ(EkAddLabelId(&lm.info, c, 5, 5, 0, 1, 1, 1), 0);
    EXPECT_EQ(lm.info.labels[0].pixels, 1);
    EXPECT_EQ(lm.info.capacity, 500);
    // A pixel handed to another label leaves its old label; an emptied record is cleared.
    ASSERT_EQ(EkAddLabelId(&lm.info, c, 5, 5, 0, 2, 1, 1), 0);
    EXPECT_EQ(lm.info.labels[0].id, 0);
    EXPECT_EQ(lm.info.labels[1].pixels, 1);
    // Neighbour lookup: the pixel left of label 2 finds it; a second class is taken over.
    EXPECT_EQ(EkAddLabelId(&lm.info, &lm.info.map[57], 7, 5, 0, 3, 4, 1), 0);
    int32_t flags = 0;
    EXPECT_EQ(EkGetNbrLabelId(&lm.info, &lm.info.map[56], 6, 5, 1, 4, &flags, 0, 0), 2);
    EXPECT_EQ(flags, 3);
    EXPECT_EQ(lm.info.labels[2].cls, 1);
    EXPECT_EQ(lm.info.labels[2].id, 3); // a label of the second class is not joined to a smaller one
    // Map corners have no neighbours outside.
    EXPECT_EQ(EkGetNbrLabelId(&lm.info, &lm.info.map[0], 0, 0, 1, 0, &flags, 0, 0), 0);

    const int32_t saved = iTbl_LabelMaxCount;
    for (auto [limit, failsAt] : {std::pair{400, 1}, std::pair{600, 501}}) {
        iTbl_LabelMaxCount = limit;
        LabelMap big;
        ASSERT_EQ(EkInitLabelInfo(&big.info, 1000, 1, nullptr), 0);
        int rc = 0, id = 0;
        while (rc == 0 && id < 1000) {
            ++id;
            rc = EkAddLabelId(&big.info, &big.info.map[id - 1], id - 1, 0, 0, id, 1, 0);
        }
        EXPECT_EQ(rc, 8) << limit;
        EXPECT_EQ(id, failsAt) << limit;
    }
    iTbl_LabelMaxCount = saved;
}

TEST(GlyphreadTablePipeline, BinaryLabellingEdgeCases) {
    // A U whose arms meet only at the bottom is one label.
    const char* u[] = {"........", ".#....#.", ".#....#.", ".#....#.", ".######.", "........"};
    std::vector<uint8_t> bits(6, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            if (u[y][x] == '#') bits[size_t(y)] |= uint8_t(0x80 >> x);
    LabelMap lm;
    ASSERT_EQ(EkLabelingBin(&lm.info, 8, 6, bits.data(), 1, nullptr, nullptr, 0, 0, 0, 0), 0);
    ASSERT_EQ(lm.info.count, 2); // the U and the white inside it (the frame is not labelled)
    EXPECT_EQ(lm.info.map[1 * 8 + 1], lm.info.map[1 * 8 + 6]);
    EXPECT_EQ(lm.info.labels[lm.info.map[8 + 1] - 1].pixels, 12);
    // One-pixel-wide or one-pixel-high areas give no labels and leave the record alone.
    for (VUMOOCR_AREA_SEL a : {VUMOOCR_AREA_SEL{3, 0, 3, 5}, VUMOOCR_AREA_SEL{0, 2, 7, 2}}) {
        LabelMap none;
        EXPECT_EQ(EkLabelingBin(&none.info, 8, 6, bits.data(), 1, &a, nullptr, 0, 0, 0, 0), 0);
        EXPECT_EQ(none.info.map, nullptr);
        EXPECT_EQ(none.info.count, 0);
    }
    // An isolated pixel is dropped only when asked.
    std::vector<uint8_t> dot(5, 0);
    dot[2] = 0x20; // (2, 2)
    for (int drop : {0, 1}) {
        LabelMap d;
        ASSERT_EQ(EkLabelingBin(&d.info, 5, 5, dot.data(), 1, nullptr, nullptr, 0, 0, 0, drop), 0);
        EXPECT_EQ(d.info.map[2 * 5 + 2], drop ? -1 : d.info.map[2 * 5 + 2]);
        EXPECT_EQ(d.info.count, drop ? 1 : 2);
    }
    // A mask byte with a drop bit and no keep bit excludes its pixel.
    std::vector<uint8_t> mask(8 * 6, 0);
    mask[8 + 1] = 0x01;
    mask[8 + 6] = 0x11 | 0x40;
    LabelMap masked;
    ASSERT_EQ(EkLabelingBin(&masked.info, 8, 6, bits.data(), 1, nullptr, mask.data(), 0, 0x40, 0, 0), 0);
    EXPECT_EQ(masked.info.map[8 + 1], -1);
    EXPECT_GT(masked.info.map[8 + 6], 0);
    // A failed table growth frees the record.
    LabelMap failed;
    glyphread::memctl::failNthAllocation(2);
    EXPECT_EQ(EkLabelingBin(&failed.info, 8, 6, bits.data(), 1, nullptr, nullptr, 0, 0, 0, 0), 1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(failed.info.map, nullptr);
    EXPECT_EQ(EkLabelingBin(nullptr, 8, 6, bits.data(), 1, nullptr, nullptr, 0, 0, 0, 0), 2);
}

// ---- Ruled lines ---------------------------------------------------------------------------------

HR_RULEDLINE hline(int x1, int x2, int y, int width = 2, int kind = 0) {
    HR_RULEDLINE l{};
    l.x1 = uint16_t(x1);
    l.x2 = uint16_t(x2);
    l.y1 = l.y2 = uint16_t(y);
    l.width = width;
    l.kind = kind;
    l.kind2 = kind;
    l.score = 100;
    return l;
}

struct Lines {
    int32_t count = 0;
    HR_RULEDLINE* lines = nullptr;
    Lines() = default;
    explicit Lines(std::vector<HR_RULEDLINE> v) {
        for (HR_RULEDLINE& l : v) {
            l.index = count;
            EXPECT_EQ(appendRuledLine(&count, &lines, l), 0);
        }
    }
    ~Lines() {
        if (lines) GR_FREE(lines);
    }
    std::vector<HR_RULEDLINE> v() const { return {lines, lines + count}; }
};

TEST(GlyphreadTablePipeline, NearLinesMergeByGapAcrossDistanceAndKind) {
    const EK_CAND_PARAM p = candAt(200);
    struct Case {
        const char* name;
        std::vector<HR_RULEDLINE> in;
        int want;
    } cases[] = {
        {"collinear 5 px apart", {hline(0, 99, 50), hline(105, 184, 50)}, 1},
        {"collinear 7 px apart", {hline(0, 99, 50), hline(107, 186, 50)}, 2},
        {"parallel solid 5 px apart", {hline(0, 99, 50), hline(0, 99, 55)}, 2},
        {"parallel solid 3 px apart", {hline(0, 99, 50), hline(0, 99, 53)}, 1},
        {"parallel borders 5 px apart", {hline(0, 99, 50, 1, 100), hline(0, 99, 55, 1, 100)}, 1},
        {"solid and dotted side by side, end to end", {hline(0, 99, 50), hline(100, 199, 50, 1, 1)}, 2},
    };
    for (const Case& c : cases) {
        Lines l(c.in);
        ASSERT_EQ(EkMergeNearRuledLine(&l.count, &l.lines, &p, 1), 0);
        EXPECT_EQ(l.count, c.want) << c.name;
        for (int i = 0; i < l.count; ++i)
            EXPECT_EQ(l.lines[i].index, i);
    }
    Lines joined({hline(0, 99, 50, 2), hline(105, 184, 50, 4)});
    ASSERT_EQ(EkMergeNearRuledLine(&joined.count, &joined.lines, &p, 1), 0);
    ASSERT_EQ(joined.count, 1);
    EXPECT_EQ(joined.lines[0].x1, 0);
    EXPECT_EQ(joined.lines[0].x2, 184);
    EXPECT_EQ(joined.lines[0].width, 3);
    EXPECT_EQ(joined.lines[0].score, 100);
    Lines empty;
    EXPECT_EQ(EkMergeNearRuledLine(&empty.count, &empty.lines, &p, 1), 0);
}

TEST(GlyphreadTablePipeline, DottedLinesTrimSolidOnes) {
    const EK_CAND_PARAM p = candAt(200);
    // A solid line within an aligned longer dotted one shrinks to a point at its end.
    Lines a({hline(0, 199, 50, 1, 1), hline(3, 197, 51, 2, 0)});
    ASSERT_EQ(EkMergeNearRuledLine(&a.count, &a.lines, &p, 1), 0);
    ASSERT_EQ(a.count, 2);
    const HR_RULEDLINE& solid = a.lines[0].kind == 0 ? a.lines[0] : a.lines[1];
    EXPECT_EQ(solid.x1, 197);
    EXPECT_EQ(solid.x2, 197);
    // A dotted line partly over a solid one is cut back to the solid line's end.
    Lines b({hline(0, 99, 50, 2, 0), hline(60, 199, 50, 1, 1)});
    ASSERT_EQ(EkMergeNearRuledLine(&b.count, &b.lines, &p, 1), 0);
    ASSERT_EQ(b.count, 2);
    const HR_RULEDLINE& dotted = b.lines[0].kind == 1 ? b.lines[0] : b.lines[1];
    const HR_RULEDLINE& kept = b.lines[0].kind == 1 ? b.lines[1] : b.lines[0];
    EXPECT_EQ(dotted.x1, 100);
    EXPECT_EQ(dotted.x2, 199);
    EXPECT_EQ(kept.x1, 0);
    EXPECT_EQ(kept.x2, 99);
}

EK_CELL_LINE cellLine(int x0, int x1, int y, int kind = 1) {
    EK_CELL_LINE c{};
    c.labelNo = 1;
    c.left = c.startX = x0;
    c.right = c.endX = x1;
    c.top = c.bottom = c.startY = c.endY = y;
    c.kind = c.strictKind = kind;
    c.width = 2.7;
    c.direction = 1;
    c.startCrossPos = c.endCrossPos = -1;
    return c;
}

struct CellLines {
    std::vector<EK_CELL_LINE> v;
    EK_CELL_LINE_INFO info{};
    explicit CellLines(std::vector<EK_CELL_LINE> l) : v(std::move(l)) {
        info.count = int32_t(v.size());
        info.lines = v.data();
        info.capacity = info.count;
    }
};

TEST(GlyphreadTablePipeline, CellLinesBecomeRuledLines) {
    const EK_CAND_PARAM p = candAt(200); // lineMinLen 30, endTol 25
    auto make = [&](std::vector<EK_CELL_LINE> cl, const VUMOOCR_AREA_SEL* clip = nullptr) {
        CellLines h(std::move(cl));
        CellLines none({});
        Lines hz, vt;
        EXPECT_EQ(EkMakeRuledLine(&h.info, &none.info, &hz.count, &hz.lines, &vt.count, &vt.lines, nullptr,
                                  clip, &p),
                  0);
        return hz.v();
    };
    EK_CELL_LINE joined = cellLine(10, 59, 20); // 50 px < 2 x 30
    joined.wholeLabel = 1;
    EXPECT_TRUE(make({joined}).empty());
    EK_CELL_LINE closed = joined;
    closed.endJoined = 1;
    EXPECT_EQ(make({closed}).size(), 1u);
    EK_CELL_LINE whole0 = joined;
    whole0.wholeLabel = 0;
    EXPECT_EQ(make({whole0}).size(), 1u);
    EXPECT_TRUE(make({cellLine(10, 200, 20, 5)}).empty());

    // Kinds, width and corner allowances.
    EK_CELL_LINE dbl = cellLine(10, 200, 20, 3);
    dbl.startCorner1 = 1;
    dbl.startCrossPos = 4;
    dbl.endCorner2 = 1; // no corner position: half the tolerance
    const std::vector<HR_RULEDLINE> r = make({dbl});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, 4);
    EXPECT_EQ(r[0].kind2, 4);
    EXPECT_EQ(r[0].width, 2);
    EXPECT_EQ(r[0].score, 100);
    EXPECT_EQ((std::vector<int>{r[0].startExtA, r[0].startExtB, r[0].endExtA, r[0].endExtB}),
              (std::vector<int>{6, 0, 0, 12}));
    // Area borders work as kind 100 and leave as kind 0; kind2 1 reads as solid.
    EK_CELL_LINE border = cellLine(10, 200, 40, 4);
    border.strictKind = 1;
    const std::vector<HR_RULEDLINE> b = make({border});
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].kind, 0);
    EXPECT_EQ(b[0].kind2, 0);

    // A rule running past the area ends at its border; coordinates past 16 bits are clipped.
    const VUMOOCR_AREA_SEL area{20, 0, 150, 100};
    const std::vector<HR_RULEDLINE> c = make({cellLine(5, 70000, 30)}, &area);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].x1, 20);
    EXPECT_EQ(c[0].x2, 150);
    EXPECT_EQ(make({cellLine(5, 70000, 30)})[0].x2, 0xFFFF);
}

// The lower border of a shaded header has no dark pixels beside the rules crossing it: its cell lines
// stop a few pixels short of every crossing and of the frame. At 200 dpi (lineAlong 6, lineAcross 3)
// an end reaches a crossing rule up to 6 px plus half that rule's width away.
TEST(GlyphreadTablePipeline, LinesStoppingShortOfACrossingRuleReachIt) {
    const EK_CAND_PARAM p = candAt(200);
    auto vcell = [](int x, int y0, int y1) {
        EK_CELL_LINE c = cellLine(0, 0, 0);
        c.direction = 2;
        c.left = c.right = c.startX = c.endX = x;
        c.top = c.startY = y0;
        c.bottom = c.endY = y1;
        return c;
    };
    const std::vector<EK_CELL_LINE> frame = {vcell(20, 50, 300), vcell(200, 50, 300), vcell(400, 50, 300)};
    struct Case {
        const char* name;
        std::vector<EK_CELL_LINE> horizontal, vertical;
        std::vector<HR_RULEDLINE> onEntry;
        std::vector<std::pair<int, int>> want; // the ends of the horizontal lines
    } cases[] = {
        {"pieces 3 and 4 px short of the crossings and the frame become one rule",
         {cellLine(24, 196, 100), cellLine(203, 396, 100)},
         frame,
         {},
         {{20, 400}}},
        {"an end 8 px short stays", {cellLine(28, 192, 100)}, frame, {}, {{28, 192}}},
        {"a rule ending 4 px above the line's row is no crossing",
         {cellLine(24, 196, 100)},
         {vcell(20, 50, 96), vcell(200, 50, 300)},
         {},
         {{24, 200}}},
        {"a line running into the rule keeps its ends", {cellLine(19, 401, 100)}, frame, {}, {{19, 401}}},
        {"a dotted line found before stays", {}, frame, {hline(24, 196, 100, 2, 1)}, {{24, 196}}},
    };
    for (const Case& c : cases) {
        CellLines h(c.horizontal), v(c.vertical);
        Lines hz(c.onEntry), vt;
        ASSERT_EQ(EkMakeRuledLine(&h.info, &v.info, &hz.count, &hz.lines, &vt.count, &vt.lines, nullptr,
                                  nullptr, &p),
                  0)
            << c.name;
        std::vector<std::pair<int, int>> ends;
        for (const HR_RULEDLINE& l : hz.v())
            ends.emplace_back(l.x1, l.x2);
        EXPECT_EQ(ends, c.want) << c.name;
    }
    // The same holds across: a vertical piece short of a horizontal rule reaches it.
    CellLines h({cellLine(10, 300, 40), cellLine(10, 300, 200)}), v({vcell(100, 45, 196)});
    Lines hz, vt;
    ASSERT_EQ(
        EkMakeRuledLine(&h.info, &v.info, &hz.count, &hz.lines, &vt.count, &vt.lines, nullptr, nullptr, &p),
        0);
    ASSERT_EQ(vt.count, 1);
    EXPECT_EQ(vt.lines[0].y1, 40);
    EXPECT_EQ(vt.lines[0].y2, 200);
}

TEST(GlyphreadTablePipeline, FailedAppendsLeaveTheLinesWithTheCaller) {
    const EK_CAND_PARAM p = candAt(200);
    CellLines h({cellLine(10, 200, 20), cellLine(10, 200, 60), cellLine(10, 200, 100)});
    CellLines none({});
    for (int n = 1; n <= 4; ++n) {
        Lines hz, vt;
        glyphread::memctl::failNthAllocation(n);
        const int rc = EkMakeRuledLine(&h.info, &none.info, &hz.count, &hz.lines, &vt.count, &vt.lines,
                                       nullptr, nullptr, &p);
        glyphread::memctl::failNthAllocation(0);
        EXPECT_EQ(rc, 1) << n;
        EXPECT_EQ(hz.count, std::min(n - 1, 3)) << n;
    }
}

// ---- Pseudo lines ---------------------------------------------------------------------------------

HR_RULEDLINE vline(int x, int y1, int y2) {
    HR_RULEDLINE l{};
    l.x1 = l.x2 = uint16_t(x);
    l.y1 = uint16_t(y1);
    l.y2 = uint16_t(y2);
    l.width = 2;
    l.score = 100;
    return l;
}

TEST(GlyphreadTablePipeline, PseudoLinesCloseOpenSides) {
    const EK_CAND_PARAM p = candAt(200); // pseudoMinLen 100, pseudoTol 30, pseudoReach 50, pseudoOverlap 10
    EK_TRIM_EDGE_MASK_INFO area{};
    area.left = 0;
    area.right = 399;
    const std::vector<HR_RULEDLINE> four = {hline(20, 300, 40), hline(20, 300, 80), hline(20, 300, 120),
                                            hline(20, 300, 160)};
    struct Case {
        const char* name;
        std::vector<HR_RULEDLINE> horz, vert;
        std::vector<std::vector<int>> want; // x, y1, y2 of the appended lines
    } cases[] = {
        {"four rules, no verticals", four, {}, {{20, 40, 160}, {300, 40, 160}}},
        {"two rules", {hline(20, 300, 40), hline(20, 300, 80)}, {}, {}},
        {"a left border over the whole span", four, {vline(20, 30, 170)}, {{300, 40, 160}}},
        {"a left border over the upper part", four, {vline(20, 30, 90)}, {{20, 90, 160}, {300, 40, 160}}},
        {"a line starting far to the left",
         {hline(100, 380, 40), hline(100, 380, 80), hline(100, 380, 120), hline(100, 380, 160),
          hline(20, 60, 200)},
         {},
         {{380, 40, 160}}},
    };
    for (const Case& c : cases) {
        const std::vector<HR_RULEDLINE>& h = c.horz;
        Lines v(c.vert);
        const int before = v.count;
        ASSERT_EQ(EkMakePseudoLine(int32_t(h.size()), h.data(), &v.count, &v.lines, &area, &p), 0) << c.name;
        std::vector<std::vector<int>> got;
        for (int i = before; i < v.count; ++i) {
            const HR_RULEDLINE& l = v.lines[i];
            EXPECT_EQ(l.kind, 101);
            EXPECT_EQ(l.index, i);
            EXPECT_EQ(l.x1, l.x2);
            got.push_back({l.x1, l.y1, l.y2});
        }
        EXPECT_EQ(got, c.want) << c.name;
    }
    // The right line fails to be appended: the left one stays.
    Lines v;
    glyphread::memctl::failNthAllocation(2);
    EXPECT_EQ(EkMakePseudoLine(4, four.data(), &v.count, &v.lines, &area, &p), 1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(v.count, 1);
}

// ---- Character erasing ------------------------------------------------------------------------------

// An elliptic ring, as a digit zero is drawn.
void drawZero(Page& pg, int x0, int y0, int w, int h) {
    const double cx = x0 + (w - 1) / 2.0, cy = y0 + (h - 1) / 2.0, rx = w / 2.0, ry = h / 2.0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const double o = (x - cx) * (x - cx) / (rx * rx) + (y - cy) * (y - cy) / (ry * ry);
            const double i = (x - cx) * (x - cx) / ((rx - 2.5) * (rx - 2.5)) +
                             (y - cy) * (y - cy) / ((ry - 2.5) * (ry - 2.5));
            if (o <= 1.0 && i > 1.0) pg.set(x, y, 0);
        }
}

struct Erased {
    EK_LABEL_INFO chars{}, comps{};
    std::vector<uint8_t> zone, colour;
    int rc = -1;
    Erased(const HR_IMAGE_INFO& info, const EK_CAND_PARAM& p) {
        zone.assign(size_t(info.grayLineBytes) * info.height, 0xFF);
        colour.assign(info.colorImage, info.colorImage + size_t(info.colorLineBytes) * info.height);
        rc = EkEraseChar(&info, colour.data(), nullptr, &chars, &comps, zone.data(), 0, 0, &p);
    }
    ~Erased() {
        EkFreeLabelInfo(&chars);
        EkFreeLabelInfo(&comps);
    }
    uint8_t grey(const HR_IMAGE_INFO& info, int x, int y) const {
        return colour[size_t(y) * info.colorLineBytes + 3 * size_t(x) + 1];
    }
};

TEST(GlyphreadTablePipeline, CharacterTouchingARuleIsPaintedOutAndTheRuleStays) {
    Page pg(200, 80);
    pg.fill(10, 50, 189, 52, 0);   // a rule
    drawZero(pg, 60, 31, 12, 20);  // a zero standing on it: its bottom row is the rule's top row
    drawZero(pg, 120, 10, 12, 20); // a free zero
    Prepared prep(pg, 200);
    ASSERT_EQ(prep.rc, 0);
    const EK_CAND_PARAM p = candAt(200);
    Erased e(prep.info, p);
    ASSERT_EQ(e.rc, 0);
    const int gs = prep.info.grayLineBytes;
    // The rule's interior is marked as a line, the rows beside it as its sides; working bits are gone.
    EXPECT_EQ(e.zone[51 * gs + 100] & kZoneHorzLine, kZoneHorzLine);
    EXPECT_EQ(e.zone[49 * gs + 100] & kZoneHorzEdge, kZoneHorzEdge);
    EXPECT_EQ(e.zone[20 * gs + 100], 0);
    for (uint8_t z : e.zone)
        ASSERT_EQ(z & 0x88, 0);
    // Both zeros are characters and painted out; the rule keeps its ink. The rows on either side of
    // the rule belong to its run, so the zero's pixels in row 49 stay with the rule.
    int dark[2] = {0, 0};
    for (int y = 0; y < 49; ++y)
        for (int x = 0; x < 200; ++x)
            if (e.grey(prep.info, x, y) < 128) ++dark[x < 100 ? 0 : 1];
    EXPECT_EQ(dark[0], 0);
    EXPECT_EQ(dark[1], 0);
    for (int x = 15; x <= 185; ++x)
        EXPECT_LT(e.grey(prep.info, x, 51), 128) << x;
    int characters = 0;
    for (int i = 0; i < e.chars.count; ++i)
        characters += (e.chars.labels[i].cls & ~1) == 2;
    EXPECT_EQ(characters, 2);
    EXPECT_GT(e.comps.count, 0);
}

TEST(GlyphreadTablePipeline, CharacterClassesOfComponents) {
    const EK_CAND_PARAM p = candAt(200); // charMinSize 5, charMinPixels 3
    struct Case {
        const char* name;
        std::vector<const char*> rows;
        int want; // class without the colour bit
    } cases[] = {
        {"a cross 6 px high", {"##....##", ".##..##.", "..####..", "..####..", ".##..##.", "##....##"}, 4},
        {"a cross 7 px high",
         {"##....##", ".##..##.", "..####..", "..####..", "..####..", ".##..##.", "##....##"},
         2},
        {"a bar", {"################", "################", "################"}, 6},
    };
    for (const Case& c : cases) {
        Page pg(60, 40);
        for (size_t y = 0; y < c.rows.size(); ++y)
            for (int x = 0; c.rows[y][x]; ++x)
                if (c.rows[y][x] == '#') pg.set(20 + x, 10 + int(y), 0);
        Prepared prep(pg, 200);
        ASSERT_EQ(prep.rc, 0);
        Erased e(prep.info, p);
        ASSERT_EQ(e.rc, 0);
        int cls = -1;
        for (int i = 0; i < e.chars.count; ++i)
            if (e.chars.labels[i].cls & 1) cls = e.chars.labels[i].cls & ~1;
        EXPECT_EQ(cls, c.want) << c.name;
    }
    // Blocks: too few pixels, and too large, are never characters.
    std::vector<uint8_t> bin(size_t(40 * 400), 0xFF);
    EK_LABEL tiny{1, 1, 5, 5, 7, 7, 3};
    EXPECT_EQ(classifyCharLabel(tiny, bin.data(), 40, p), 7);
    EK_LABEL block{1, 1, 0, 0, 100, 300, 1000};
    EXPECT_EQ(classifyCharLabel(block, bin.data(), 40, p), 7);
    // An empty working rectangle gives empty maps.
    Page pg(60, 40);
    Prepared prep(pg, 200);
    HR_IMAGE_INFO narrow = prep.info;
    narrow.area = {10, 10, 10, 30};
    Erased e(narrow, p);
    EXPECT_EQ(e.rc, 0);
    EXPECT_EQ(e.chars.count, 0);
    EXPECT_EQ(e.comps.map, nullptr);
}

// ---- Candidates -----------------------------------------------------------------------------------

std::string runs(std::initializer_list<std::pair<char, int>> parts) {
    std::string r;
    for (auto [c, n] : parts)
        r += std::string(size_t(n), c);
    return r;
}

std::string shortRunRow(const std::string& row, int minLen, bool valueChange) {
    std::vector<uint8_t> px(row.size());
    for (size_t i = 0; i < row.size(); ++i)
        px[i] = row[i] == '.' ? 0 : uint8_t(row[i] - '0');
    delShortRun(px.data(), int(px.size()), {0, 0, int(px.size()) - 1, 0}, minLen, valueChange, 1);
    std::string r;
    for (uint8_t v : px)
        r += v == 0 ? '.' : char('0' + v);
    return r;
}

TEST(GlyphreadTablePipeline, ShortRunsAreErasedAndSmallGapsBridged) {
    const int m = candAt(200).shortLen; // 20
    struct Case {
        std::string row, want;
        bool valueChange;
    } cases[] = {
        {runs({{'.', 3}, {'4', m}, {'.', 3}}), runs({{'.', m + 6}}), false},
        {runs({{'.', 3}, {'4', m + 1}, {'.', 3}}), runs({{'.', 3}, {'4', m + 1}, {'.', 3}}), false},
        {runs({{'4', 15}, {'.', 1}, {'4', 15}}), runs({{'4', 31}}), false},
        {runs({{'4', 15}, {'.', 2}, {'4', 15}, {'.', 2}}), runs({{'4', 32}, {'.', 2}}), false},
        {runs({{'4', 25}, {'.', 3}, {'4', 25}}), runs({{'4', 25}, {'.', 3}, {'4', 25}}), false},
        {runs({{'4', 12}, {'.', 3}, {'4', 12}}), runs({{'.', 27}}), false},
        // a run reaching the end of the line is judged there
        {runs({{'.', 5}, {'4', 10}}), runs({{'.', 15}}), false},
        // with value changes significant, a change of value ends a run
        {runs({{'1', 15}, {'8', 15}}), runs({{'.', 30}}), true},
        {runs({{'1', 15}, {'8', 15}}), runs({{'1', 15}, {'8', 15}}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortRunRow(c.row, m, c.valueChange), c.want) << c.row;
    // Vertical runs are columns.
    std::vector<uint8_t> col(size_t(4 * 30), 0);
    for (int y = 2; y < 24; ++y)
        col[size_t(y * 4 + 1)] = 4;
    delShortRun(col.data(), 4, {0, 0, 3, 29}, 21, false, 2);
    EXPECT_EQ(col[size_t(10 * 4 + 1)], 4);
    delShortRun(col.data(), 4, {0, 0, 3, 29}, 22, false, 2);
    EXPECT_EQ(col[size_t(10 * 4 + 1)], 0);
}

TEST(GlyphreadTablePipeline, CandidateLabelsNeedLengthAgainstThickness) {
    const EK_CAND_PARAM p = candAt(200); // shortLen 20
    const int w = 120, h = 60;
    std::vector<uint8_t> plane(size_t(w * h), 0);
    auto box = [&](int x0, int y0, int x1, int y1, uint8_t v) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                plane[size_t(y * w + x)] = v;
    };
    box(10, 5, 39, 10, 4);  // 30 x 6: exactly five times its thickness
    box(10, 20, 38, 25, 4); // 29 x 6
    box(50, 40, 68, 40, 4); // 19 long
    box(50, 50, 109, 51, 4);
    LabelMap lm;
    ASSERT_EQ(EkInitLabelInfo(&lm.info, w, h, nullptr), 0);
    ASSERT_EQ(labelCandImage(plane.data(), w, {0, 0, w - 1, h - 1}, &lm.info, p, 4, 1), 0);
    ASSERT_EQ(lm.info.count, 2);
    EXPECT_EQ((std::vector<int>{lm.info.labels[0].y0, lm.info.labels[1].y0}), (std::vector<int>{5, 50}));
    EXPECT_EQ(lm.info.labels[0].cls, 1 | 4);
    expectConsistent(lm.info);
    // The edge pass adds its labels beside the dark ones, which keep theirs.
    box(10, 30, 99, 31, 8 | 16);
    ASSERT_EQ(labelCandImage(plane.data(), w, {0, 0, w - 1, h - 1}, &lm.info, p, 8, 1), 0);
    ASSERT_EQ(lm.info.count, 3);
    EXPECT_EQ(lm.info.labels[1].cls, 1 | 8 | 16);
    EXPECT_EQ(lm.info.labels[1].y0, 30);
    EXPECT_EQ(lm.info.labels[2].cls, 1 | 4);
    expectConsistent(lm.info);
}

TEST(GlyphreadTablePipeline, EdgesAroundDottedLinesGoByScoreLengthAndDoubleEdges) {
    const EK_CAND_PARAM p = candAt(200); // maxWidth 12, longLen 100
    const int w = 300, h = 60;
    struct Case {
        int score, length;
        bool doubleEdge, cleared;
    } cases[] = {
        {59, 200, true, false},
        {60, 200, false, true},
        {60, 80, false, false},
        {60, 80, true, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> edge(size_t(w * h), 0);
        for (int x = 10; x < 10 + c.length; ++x) {
            edge[size_t(28 * w + x)] = 15;
            if (c.doubleEdge) edge[size_t(32 * w + x)] = 240;
        }
        EXPECT_EQ(chkTenPixelEdge(edge.data(), w, {10, 24, 9 + c.length, 36}, 1), c.doubleEdge ? 1 : 0);
        HR_RULEDLINE l = hline(10, 9 + c.length, 30, 1, 1);
        l.score = c.score;
        removeDottedLineEdges(edge.data(), w, w, h, &l, 1, p, 1);
        EXPECT_EQ(edge[size_t(28 * w + 20)] == 0, c.cleared) << c.score << " " << c.length;
    }
}

// A label map from boxes of one class, with their pixels black in a binary image.
struct BoxLabels {
    HR_IMAGE_INFO info{};
    std::vector<uint8_t> bin;
    LabelMap lm;
    BoxLabels(int w, int h) {
        info.width = w;
        info.height = h;
        info.binLineBytes = (w + 7) / 8;
        bin.assign(size_t(info.binLineBytes * h), 0);
        info.binImage = bin.data();
        EXPECT_EQ(EkInitLabelInfo(&lm.info, w, h, nullptr), 0);
    }
    // Cells of label id over the box; black pixels too unless white is asked.
    void add(int id, int cls, int x0, int y0, int x1, int y1, bool black = true) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                EXPECT_EQ(EkAddLabelId(&lm.info, &lm.info.map[y * info.width + x], x, y, 0, id, cls, 0), 0);
                if (black) bin[size_t(y * info.binLineBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
    }
    const EK_LABEL& at(int i) const { return lm.info.labels[i]; }
};

TEST(GlyphreadTablePipeline, WidthAdjustmentTrimsAndSplitsThickCandidates) {
    // A box wider than its cells: 4 px thick boxes are left alone, 5 px thick ones are trimmed.
    for (int thick : {4, 5}) {
        BoxLabels b(200, 40);
        b.add(1, 5, 10, 10, 109, 10 + thick - 2);
        b.lm.info.labels[0].y0 = 9;
        b.lm.info.labels[0].y1 = 9 + thick - 1;
        ASSERT_EQ(adjustCandWidth(b.info, &b.lm.info, 1), 0);
        EXPECT_EQ(b.at(0).y0, thick == 4 ? 9 : 10) << thick;
        EXPECT_EQ(b.at(0).y1, thick == 4 ? 12 : 13) << thick;
    }
    struct Case {
        const char* name;
        int secondEnd; // along end of the second rule
        bool black;
        int labels;
    } cases[] = {
        {"rules of different lengths", 69, true, 2},
        {"black rules of similar lengths", 109, true, 1},
        {"white rules of similar lengths", 109, false, 2},
    };
    for (const Case& c : cases) {
        // Two 2-px rules 3 px apart, one label.
        BoxLabels b(200, 40);
        b.add(1, 5, 10, 10, 109, 11, c.black);
        b.add(1, 5, 10, 15, c.secondEnd, 16, c.black);
        ASSERT_EQ(adjustCandWidth(b.info, &b.lm.info, 1), 0);
        ASSERT_EQ(b.lm.info.count, c.labels) << c.name;
        if (c.labels == 2) {
            EXPECT_EQ(b.at(0).y1, 11) << c.name;
            EXPECT_EQ(b.at(1).y0, 15) << c.name;
            EXPECT_EQ(b.at(1).y1, 16) << c.name;
            EXPECT_EQ(b.at(1).id, 2);
            expectConsistent(b.lm.info);
        }
    }
}

TEST(GlyphreadTablePipeline, StrokesInsideATableRowThatJoinNeitherLineAreDeleted) {
    const EK_CAND_PARAM p = candAt(200); // longLen 100, pairMargin 20, margin (20 + 2) / 5 = 4
    BoxLabels hz(320, 120);
    hz.add(1, 5, 10, 20, 300, 21);
    hz.add(2, 5, 10, 80, 300, 81);
    LabelMap vt;
    ASSERT_EQ(EkInitLabelInfo(&vt.info, 320, 120, nullptr), 0);
    struct Stroke {
        int x, y0, y1;
        bool kept;
    } strokes[] = {
        {100, 40, 60, false}, // inside the row, touching neither line
        {200, 22, 79, true},  // joins both lines
        {150, 22, 70, false}, // leaves a gap to the lower line
        {250, 0, 110, true},  // at least longLen long
    };
    int id = 0;
    for (const Stroke& s : strokes) {
        ++id;
        for (int y = s.y0; y <= s.y1; ++y)
            for (int x = s.x; x <= s.x + 1; ++x) {
                ASSERT_EQ(EkAddLabelId(&vt.info, &vt.info.map[y * 320 + x], x, y, 0, id, 6, 0), 0);
                hz.bin[size_t(y * hz.info.binLineBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
    }
    ASSERT_EQ(delNoiseByKeisenPair(hz.info, &hz.lm.info, &vt.info, nullptr, 0, p), 0);
    std::vector<int> kept;
    for (int i = 0; i < vt.info.count; ++i)
        kept.push_back(vt.info.labels[i].x0);
    std::vector<int> want;
    for (const Stroke& s : strokes)
        if (s.kept) want.push_back(s.x);
    EXPECT_EQ(kept, want);
    expectConsistent(vt.info);
}

TEST(GlyphreadTablePipeline, NeighbourFragmentsMergeAndShortOnesBesideLongLinesGo) {
    const EK_CAND_PARAM p = candAt(200); // nbrGap 2, nbrTol 5
    struct Frag {
        int cls, x0, y0, x1, y1;
    };
    struct Case {
        const char* name;
        std::vector<Frag> in;
        std::vector<std::vector<int>> want; // boxes left
    } cases[] = {
        {"fragments 2 px apart", {{5, 10, 10, 59, 11}, {5, 61, 10, 110, 11}}, {{10, 10, 110, 11}}},
        {"fragments 3 px apart",
         {{5, 10, 10, 59, 11}, {5, 62, 10, 110, 11}},
         {{10, 10, 59, 11}, {62, 10, 110, 11}}},
        {"a short fragment beside a long line",
         {{5, 10, 10, 209, 11}, {5, 50, 12, 79, 12}},
         {{10, 10, 209, 11}}},
        {"a fragment far across",
         {{5, 10, 10, 209, 11}, {5, 50, 30, 79, 31}},
         {{10, 10, 209, 11}, {50, 30, 79, 31}}},
    };
    for (const Case& c : cases) {
        BoxLabels b(320, 60);
        int id = 0;
        for (const Frag& f : c.in)
            b.add(++id, f.cls, f.x0, f.y0, f.x1, f.y1);
        mergeNbrLabel(&b.lm.info, p, 0, 1);
        std::vector<std::vector<int>> got;
        for (int i = 0; i < b.lm.info.count; ++i)
            got.push_back({b.at(i).x0, b.at(i).y0, b.at(i).x1, b.at(i).y1});
        EXPECT_EQ(got, c.want) << c.name;
    }
}

TEST(GlyphreadTablePipeline, EdgeCandidateShrinkingStrokeTestAndParallelHalves) {
    const EK_CAND_PARAM p = candAt(200);
    {
        // End shrinking moves only edge-pass boxes.
        BoxLabels b(200, 40);
        b.add(1, 1 | 8, 10, 10, 99, 10);
        b.add(2, 1 | 4, 10, 20, 99, 20);
        shrinkCandLabel(&b.lm.info, 4, 1);
        EXPECT_EQ((std::vector<int>{b.at(0).x0, b.at(0).x1, b.at(1).x0, b.at(1).x1}),
                  (std::vector<int>{14, 95, 10, 99}));
    }
    {
        // An edge-only candidate too thick for its length goes; one twice longLen long stays.
        BoxLabels b(400, 60);
        b.add(1, 1 | 8, 10, 10, 60, 25, false);
        b.add(2, 1 | 8, 10, 40, 210, 55, false);
        chkEdgeLabelAfterMerge(b.info, &b.lm.info, p, 1);
        ASSERT_EQ(b.lm.info.count, 1);
        EXPECT_EQ(b.at(0).x1, 210);
    }
    {
        // Two halves that touch across merge without a pixel test; halves 8 px apart do not.
        BoxLabels b(200, 60);
        b.add(1, 1 | 8, 10, 10, 99, 10, false);
        b.add(2, 1 | 8 | 16, 10, 11, 99, 11, false);
        b.add(3, 1 | 4, 10, 40, 99, 40);
        b.add(4, 1 | 4, 10, 49, 99, 49);
        mergeParallelLabel(b.info, &b.lm.info, p, 1);
        ASSERT_EQ(b.lm.info.count, 3);
        EXPECT_EQ(b.at(0).y1, 11);
        EXPECT_EQ(b.at(0).pixels, 180);
    }
}

// A prepared page with one candidate label over a box of cells.
struct FlatCase {
    Page pg;
    std::unique_ptr<Prepared> prep;
    LabelMap lm;
    FlatCase() : pg(260, 80) {}
    void finish(int x0, int y0, int x1, int y1, int cls = 1 | 4) {
        prep = std::make_unique<Prepared>(pg, 200);
        ASSERT_EQ(prep->rc, 0);
        ASSERT_EQ(EkInitLabelInfo(&lm.info, pg.w, pg.h, nullptr), 0);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                ASSERT_EQ(EkAddLabelId(&lm.info, &lm.info.map[y * pg.w + x], x, y, 0, 1, cls, 0), 0);
    }
    const EK_LABEL& run(int mask = 4) {
        chkFlatLabel(prep->info, &lm.info, lm.info.count, 0, candAt(200), 1, mask);
        return lm.info.labels[0];
    }
};

TEST(GlyphreadTablePipeline, FlatnessCheckKeepsLinesNarrowsBordersAndDeletesEdgeless) {
    {
        FlatCase c; // a rule on paper
        c.pg.fill(20, 30, 219, 32, 0);
        c.finish(20, 30, 219, 32);
        const EK_LABEL& l = c.run();
        EXPECT_EQ(l.id, 1);
        EXPECT_EQ((std::vector<int>{l.y0, l.y1}), (std::vector<int>{30, 32}));
        EXPECT_LE(l.x0, 22);
        EXPECT_GE(l.x1, 217);
    }
    {
        FlatCase c; // the top border of a filled rectangle
        c.pg.fill(20, 30, 219, 75, 0);
        c.finish(20, 30, 219, 32);
        const EK_LABEL& l = c.run();
        EXPECT_EQ(l.id, 1);
        EXPECT_EQ((std::vector<int>{l.y0, l.y1}), (std::vector<int>{30, 31}));
    }
    {
        FlatCase c; // a flat grey area has no edges
        c.pg.fill(0, 0, 259, 79, 128);
        c.finish(20, 30, 219, 32);
        EXPECT_EQ(c.run().id, -2);
    }
    {
        // The upper edge is hidden by dark fill over 31 % of the rule, the lower one over 40 %,
        // overlapping: neither side reaches 70 % and both together stay below 90 %.
        FlatCase c;
        c.pg.fill(20, 30, 219, 32, 0);
        c.pg.fill(20, 20, 81, 29, 0);
        c.pg.fill(20, 33, 99, 43, 0);
        c.finish(20, 30, 219, 32);
        EXPECT_EQ(c.run().id, -2);
    }
    {
        FlatCase c; // with the upper edge hidden over 20 % only, the rule stays
        c.pg.fill(20, 30, 219, 32, 0);
        c.pg.fill(20, 20, 59, 29, 0);
        c.pg.fill(20, 33, 99, 43, 0);
        c.finish(20, 30, 219, 32);
        EXPECT_EQ(c.run().id, 1);
    }
    {
        // Only labels of the class mask are looked at.
        FlatCase c;
        c.pg.fill(0, 0, 259, 79, 128);
        c.finish(20, 30, 219, 32, 1 | 8);
        EXPECT_EQ(c.run(4).id, 1);
        EXPECT_EQ(c.run(8).id, -2);
    }
}

// ---- Dotted lines -----------------------------------------------------------------------------------

struct DottedRun {
    std::vector<HR_RULEDLINE> horz, vert;
    int rc = -1;
    explicit DottedRun(Page& pg, int dpi = 200) {
        Prepared prep(pg, dpi);
        EXPECT_EQ(prep.rc, 0);
        EK_CAND_PARAM p;
        EkSetCandParam(&prep.info, &p);
        EK_TRIM_EDGE_MASK_INFO area;
        EXPECT_EQ(EkSetTrimEdgeMask(&prep.info, &area), 0);
        LabelMap comps;
        EXPECT_EQ(EkLabelingBin(&comps.info, pg.w, pg.h, pg.mono.data(), prep.info.binLineBytes,
                                &prep.info.area, nullptr, 0, 0, 1, 1),
                  0);
        Lines h, v;
        rc = ExtractTensenNew(&prep.info, &comps.info, &h.count, &h.lines, &v.count, &v.lines, &area, nullptr,
                              &p);
        horz = h.v();
        vert = v.v();
        EkFreeTrimEdgeMask(&area);
    }
};

void dots(Page& pg, int x0, int y, int n, int len, int pitch, int thick = 2) {
    for (int i = 0; i < n; ++i)
        pg.fill(x0 + i * pitch, y, x0 + i * pitch + len - 1, y + thick - 1, 0);
}

TEST(GlyphreadTablePipeline, DottedLinesFromChainsOfDots) {
    {
        Page pg(120, 60);
        dots(pg, 20, 30, 3, 4, 10);
        DottedRun r(pg);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.horz.size(), 1u);
        EXPECT_EQ(r.horz[0].kind, 1);
        EXPECT_EQ(r.horz[0].score, 100);
        EXPECT_EQ((std::vector<int>{r.horz[0].x1, r.horz[0].x2, r.horz[0].y1}),
                  (std::vector<int>{20, 43, 30}));
        EXPECT_TRUE(r.vert.empty());
    }
    {
        Page pg(120, 60);
        dots(pg, 20, 30, 2, 4, 10);
        DottedRun r(pg);
        EXPECT_TRUE(r.horz.empty());
    }
    {
        // A thin crossing rule short of one pitch past the last dot: the line reaches its far side.
        // A rule one pitch away is reached too, one farther is not.
        for (const auto& [rule, want] : {std::pair{47, 48}, std::pair{52, 53}, std::pair{54, 43}}) {
            Page pg(120, 60);
            dots(pg, 20, 30, 3, 4, 10);
            pg.fill(rule, 15, rule + 1, 45, 0);
            DottedRun r(pg);
            ASSERT_EQ(r.horz.size(), 1u) << rule;
            EXPECT_EQ(r.horz[0].x1, 20) << rule;
            EXPECT_EQ(r.horz[0].x2, want) << rule;
        }
    }
    {
        // Vertical dots.
        Page pg(60, 140);
        for (int i = 0; i < 6; ++i)
            pg.fill(30, 20 + 10 * i, 31, 23 + 10 * i, 0);
        DottedRun r(pg);
        ASSERT_EQ(r.vert.size(), 1u);
        EXPECT_EQ((std::vector<int>{r.vert[0].y1, r.vert[0].y2}), (std::vector<int>{20, 73}));
    }
}

TEST(GlyphreadTablePipeline, DottedLineGapsLengthsAndHalftones) {
    struct Case {
        const char* name;
        int gap;    // blank along the row between two runs of dots
        bool faint; // faint ink in the gap
        int lines;
    } cases[] = {
        {"a 30 px blank gap", 30, false, 2},
        {"a 20 px blank gap", 20, false, 2},
        {"a 20 px gap with faint ink", 20, true, 1},
    };
    for (const Case& c : cases) {
        Page pg(260, 60);
        dots(pg, 10, 30, 5, 4, 10);
        const int second = 10 + 40 + 4 + c.gap;
        dots(pg, second, 30, 5, 4, 10);
        if (c.faint)
            for (int x = 54; x < second; x += 3)
                pg.fill(x, 30, x, 31, 200);
        DottedRun r(pg);
        EXPECT_EQ(int(r.horz.size()), c.lines) << c.name;
    }
    {
        // A dot more than three times longer does not join the chain.
        Page pg(200, 60);
        dots(pg, 20, 30, 4, 4, 10);
        pg.fill(66, 30, 79, 31, 0);
        DottedRun r(pg);
        ASSERT_EQ(r.horz.size(), 1u);
        EXPECT_EQ(r.horz[0].x2, 53);
    }
    {
        // In a halftone patch of small dots the crowded dots are dropped: no dotted line runs through
        // its inside, only the rows and columns at its rim can remain.
        Page pg(120, 120);
        for (int y = 20; y < 80; y += 4)
            for (int x = 20; x < 80; x += 4)
                pg.fill(x, y, x + 1, y + 1, 0);
        DottedRun r(pg);
        for (const HR_RULEDLINE& l : r.horz)
            EXPECT_TRUE(l.y1 < 28 || l.y1 > 72) << l.y1;
        for (const HR_RULEDLINE& l : r.vert)
            EXPECT_TRUE(l.x1 < 28 || l.x1 > 72) << l.x1;
    }
}

// ---- Ruled lines of whole tables ----------------------------------------------------------------------

using qv::pagegen::RuleKind;

struct Found {
    std::vector<HR_RULEDLINE> horz, vert;
    int rc = -1;
};

Found extract(Page& pg, int dpi) {
    Prepared prep(pg, dpi);
    EXPECT_EQ(prep.rc, 0);
    Lines h, v;
    Found f;
    f.rc = ExtractKeisen(&prep.info, &h.count, &h.lines, &v.count, &v.lines);
    f.horz = h.v();
    f.vert = v.v();
    return f;
}

// A page from a generated table with the ink at the given grey level.
Page pageOf(const qv::pagegen::TablePage& t, uint8_t ink) {
    Page pg(t.width, t.height);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            if (t.black(x, y)) pg.set(x, y, ink);
    // The 1-bit copy keeps the ink even when it is light.
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            if (t.black(x, y)) pg.mono[size_t(y) * ((t.width + 7) / 8) + x / 8] |= uint8_t(0x80 >> (x % 8));
    return pg;
}

// The first inner horizontal rule becomes the lower border of a shaded header row, black in the 1-bit
// copy: the shading ends on the rule's centre line, and the vertical rules run on through it.
void shadeHeader(Page& pg, const qv::pagegen::TablePage& t, int th) {
    for (const auto& rule : t.rules) {
        if (!rule.horizontal || rule.y0 <= t.outer[1] + 1) continue;
        const int top = int(rule.y0 - rule.thicknessPx / 2.0 + 0.5), shadeEnd = int(std::floor(rule.y0));
        for (int y = t.outer[1] + th; y < top + rule.thicknessPx; ++y)
            for (int x = t.outer[0] + th; x < t.outer[2] - th / 2; ++x) {
                if (t.black(x, y < top ? y : top - 1)) continue; // a vertical rule
                pg.set(x, y, y <= shadeEnd ? 170 : 255);
                if (y <= shadeEnd) pg.mono[size_t(y) * ((pg.w + 7) / 8) + x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        return;
    }
}

struct Score {
    int truth = 0, matched = 0, duplicated = 0, falseLines = 0, pseudo = 0;
    std::vector<std::string> misses;
};

// Every rule, dotted and dashed ones included, is found with its centre line within 1.5 px and its
// ends within 3 px: the dot or dash that touches a crossing rule belongs to that rule's component,
// and the line still reaches the crossing rule.
Score score(const qv::pagegen::TablePage& t, const Found& f) {
    Score s;
    std::vector<int> used[2] = {std::vector<int>(f.horz.size(), 0), std::vector<int>(f.vert.size(), 0)};
    for (const auto& r : t.rules) {
        if (r.kind == RuleKind::Diagonal) continue;
        ++s.truth;
        const auto& lines = r.horizontal ? f.horz : f.vert;
        int hits = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const HR_RULEDLINE& l = lines[i];
            if (l.kind == 101) continue;
            const double c = r.horizontal ? (l.y1 + l.y2) / 2.0 : (l.x1 + l.x2) / 2.0;
            const double tc = r.horizontal ? (r.y0 + r.y1) / 2.0 : (r.x0 + r.x1) / 2.0;
            const double s0 = r.horizontal ? l.x1 : l.y1, s1 = r.horizontal ? l.x2 : l.y2;
            const double t0 = r.horizontal ? std::min(r.x0, r.x1) : std::min(r.y0, r.y1);
            const double t1 = r.horizontal ? std::max(r.x0, r.x1) : std::max(r.y0, r.y1);
            const double endTol = 3;
            if (std::abs(c - tc) <= 1.5 && std::abs(s0 - t0) <= endTol && std::abs(s1 - t1) <= endTol) {
                ++hits;
                used[r.horizontal ? 0 : 1][i] = 1;
            }
        }
        if (hits >= 1) ++s.matched;
        if (hits > 1) ++s.duplicated;
        if (hits == 0) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s %s (%.1f, %.1f)-(%.1f, %.1f)",
                          qv::pagegen::ruleKindName(r.kind), r.horizontal ? "h" : "v", r.x0, r.y0, r.x1,
                          r.y1);
            s.misses.push_back(buf);
        }
    }
    for (int d = 0; d < 2; ++d) {
        const auto& lines = d == 0 ? f.horz : f.vert;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == 101) {
                ++s.pseudo;
                continue;
            }
            // Pieces of a matched rule that lie on it are not false rules of their own.
            if (!used[d][i]) ++s.falseLines;
        }
    }
    return s;
}

void dump(const Found& f) {
    for (const auto& l : f.horz)
        printf("  H (%d,%d)-(%d,%d) w%d k%d s%d\n", l.x1, l.y1, l.x2, l.y2, l.width, l.kind, l.score);
    for (const auto& l : f.vert)
        printf("  V (%d,%d)-(%d,%d) w%d k%d s%d\n", l.x1, l.y1, l.x2, l.y2, l.width, l.kind, l.score);
}

// A table whose shaded header row ends in no drawn rule, with a grainy photo in its lower right
// cell: 5 drawn rules and the header's border are the truth.
struct BorderOnlyCount {
    int truth = 6, borderLines = 0, falseSolid = 0, falseDotted = 0;
};
BorderOnlyCount borderOnlyRegion(int dpi);

TEST(GlyphreadTablePipeline, RuledLinesOfGeneratedTables) {
    int truthRules = 0, falseRules = 0;
    struct Case {
        const char* name;
        RuleKind h, v;
        bool open, text;
        uint8_t ink;
        bool shadedHeader;
    } cases[] = {
        {"solid", RuleKind::Solid, RuleKind::Solid, false, false, 0, false},
        {"light", RuleKind::Solid, RuleKind::Solid, false, false, 150, false},
        {"dotted rows", RuleKind::Dotted, RuleKind::Solid, false, false, 0, false},
        {"dashed columns", RuleKind::Solid, RuleKind::Dashed, false, false, 0, false},
        {"text touching", RuleKind::Solid, RuleKind::Solid, false, true, 0, false},
        {"open sides", RuleKind::Solid, RuleKind::Solid, true, false, 0, false},
        {"shaded header", RuleKind::Solid, RuleKind::Solid, false, false, 0, true},
    };
    for (int dpi : {200, 300})
        for (const Case& c : cases) {
            qv::pagegen::TableLayout layout;
            layout.dpi = dpi;
            layout.colWidthsMm = {35, 30, 40};
            layout.rowHeightsMm = {9, 9, 9, 9};
            layout.horizontalKind = c.h;
            layout.verticalKind = c.v;
            layout.text = c.text;
            layout.openLeft = layout.openRight = c.open;
            layout.thicknessPx = dpi == 200 ? 2 : 3;
            const qv::pagegen::TablePage t = qv::pagegen::renderTable(layout);
            Page pg = pageOf(t, c.ink);
            if (c.shadedHeader) shadeHeader(pg, t, layout.thicknessPx);
            const Found f = extract(pg, dpi);
            ASSERT_EQ(f.rc, 0) << c.name;
            const Score s = score(t, f);
            printf("%s %d: truth %d matched %d dup %d false %d pseudo %d\n", c.name, dpi, s.truth, s.matched,
                   s.duplicated, s.falseLines, s.pseudo);
            for (const auto& m : s.misses)
                printf("  miss %s\n", m.c_str());
            if (s.matched < s.truth || s.falseLines) dump(f);
            EXPECT_EQ(s.matched, s.truth) << c.name << " " << dpi;
            EXPECT_EQ(s.duplicated, 0) << c.name << " " << dpi;
            EXPECT_LE(100 * s.falseLines, s.truth) << c.name << " " << dpi;
            EXPECT_EQ(s.pseudo, c.open ? 2 : 0) << c.name << " " << dpi;
            truthRules += s.truth;
            falseRules += s.falseLines;
        }
    // Over all generated regions, the shaded and photo ones included, false rules stay at 1 % of
    // the truth at most.
    for (int dpi : {200, 300}) {
        const BorderOnlyCount n = borderOnlyRegion(dpi);
        truthRules += n.truth;
        falseRules += n.falseSolid + n.falseDotted;
    }
    printf("all generated regions: truth rules %d, false rules %d\n", truthRules, falseRules);
    EXPECT_LE(100 * falseRules, truthRules);
}

// Finds the rules of that table and counts the header border and the false rules among them.
BorderOnlyCount borderOnlyRegion(int dpi) {
    const int k = dpi / 100;
    Page pg(300 * k, 200 * k);
    const int x0 = 20 * k, x1 = 280 * k, y0 = 20 * k, y1 = 180 * k, th = k;
    auto hrule = [&](int y) { pg.fill(x0, y, x1, y + th - 1, 0); };
    auto vrule = [&](int x) { pg.fill(x, y0, x + th - 1, y1, 0); };
    hrule(y0);
    hrule(y1);
    vrule(x0);
    vrule(x1);
    vrule(150 * k);
    // A shaded header row whose lower border is no drawn rule.
    const int border = 50 * k;
    pg.fill(x0 + th, y0 + th, x1 - 1, border - 1, 170);
    for (int x = x0 + th; x < x1; ++x)
        if (x < 150 * k || x >= 150 * k + th)
            for (int y = y0 + th; y < border; ++y)
                pg.mono[size_t(y) * ((pg.w + 7) / 8) + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    // A photo in the lower right cell: smooth shading with grain.
    std::mt19937 rng(7);
    for (int y = 100 * k; y < 170 * k; ++y)
        for (int x = 170 * k; x < 270 * k; ++x) {
            const int v = 60 + (x - 170 * k) * 120 / (100 * k) + int(rng() % 40);
            pg.set(x, y, uint8_t(std::min(v, 255)));
        }
    const Found f = extract(pg, dpi);
    EXPECT_EQ(f.rc, 0);
    // The photo's outline is the border of a dark area and may be found like the header's;
    // nothing solid may be found inside it or elsewhere in the cells.
    const int px0 = 170 * k, px1 = 270 * k - 1, py0 = 100 * k, py1 = 170 * k - 1;
    auto onOutline = [&](double c, bool horizontal) {
        return horizontal ? std::abs(c - py0) <= 2 || std::abs(c - py1) <= 2
                          : std::abs(c - px0) <= 2 || std::abs(c - px1) <= 2;
    };
    BorderOnlyCount n;
    for (int d = 0; d < 2; ++d)
        for (const HR_RULEDLINE& l : d == 0 ? f.horz : f.vert) {
            const double c = d == 0 ? (l.y1 + l.y2) / 2.0 : (l.x1 + l.x2) / 2.0;
            if (d == 0 && std::abs(c - (border - 0.5)) <= 1.5 && l.x1 <= x0 + 3 * k && l.x2 >= x1 - 3 * k) {
                ++n.borderLines;
                continue;
            }
            const bool frame =
                d == 0 ? std::abs(c - y0) <= 2 || std::abs(c - y1) <= 2
                       : std::abs(c - x0) <= 2 || std::abs(c - x1) <= 2 || std::abs(c - 150 * k) <= 2;
            if (frame || onOutline(c, d == 0)) continue;
            (l.kind == 1 ? n.falseDotted : n.falseSolid) += 1;
        }
    return n;
}

TEST(GlyphreadTablePipeline, BorderOnlyRulesAndPhotosInTables) {
    for (int dpi : {200, 300}) {
        const BorderOnlyCount n = borderOnlyRegion(dpi);
        printf("border-only %d dpi: border lines %d, false solid %d, false dotted %d\n", dpi, n.borderLines,
               n.falseSolid, n.falseDotted);
        EXPECT_EQ(n.borderLines, 1) << dpi;
        EXPECT_EQ(n.falseSolid, 0) << dpi;
        EXPECT_LE(n.falseDotted, 1) << dpi;
    }
}

TEST(GlyphreadTablePipeline, RuledLineDriverFailuresLeaveTheLinesWithTheCaller) {
    qv::pagegen::TableLayout layout;
    layout.colWidthsMm = {30, 30};
    layout.rowHeightsMm = {9, 9, 9};
    layout.horizontalKind = RuleKind::Dotted;
    const qv::pagegen::TablePage t = qv::pagegen::renderTable(layout);
    Page pg = pageOf(t, 0);
    Prepared prep(pg, 200);
    ASSERT_EQ(prep.rc, 0);
    int failures = 0, n = 1;
    for (;; ++n) {
        Lines h, v;
        glyphread::memctl::failNthAllocation(n);
        const int rc = ExtractKeisen(&prep.info, &h.count, &h.lines, &v.count, &v.lines);
        const int64_t made = glyphread::memctl::allocationsSinceArmed();
        glyphread::memctl::failNthAllocation(0);
        if (made < n) {
            EXPECT_EQ(rc, 0);
            EXPECT_GT(h.count, 0);
            break;
        }
        // Every stage reports the failure as 1; what was appended stays with the caller.
        EXPECT_EQ(rc, 1) << n;
        failures += rc == 1;
    }
    EXPECT_GT(failures, 5);
    Lines h, v;
    EXPECT_EQ(ExtractKeisen(nullptr, &h.count, &h.lines, &v.count, &v.lines), 2);
}

// Cells from the rules found on the page, read back against the truth cells.
TEST(GlyphreadTablePipeline, CellsFromFoundRulesMatchTheTruth) {
    struct Case {
        const char* name;
        std::vector<double> cols, rows;
        std::vector<qv::pagegen::TableSpan> spans;
        bool text;
    } cases[] = {
        {"plain", {35, 30, 40}, {9, 9, 9, 9}, {}, false},
        {"spans", {30, 30, 30, 30}, {10, 10, 10, 10}, {{0, 0, 1, 4}, {1, 1, 2, 2}, {3, 0, 1, 2}}, false},
        {"text", {40, 30, 30}, {10, 10, 10}, {}, true},
    };
    int truth = 0, matched = 0;
    for (int dpi : {200, 300})
        for (const Case& c : cases) {
            qv::pagegen::TableLayout layout;
            layout.dpi = dpi;
            layout.colWidthsMm = c.cols;
            layout.rowHeightsMm = c.rows;
            layout.spans = c.spans;
            layout.text = c.text;
            layout.thicknessPx = dpi == 200 ? 2 : 3;
            const qv::pagegen::TablePage t = qv::pagegen::renderTable(layout);
            Page pg = pageOf(t, 0);
            Found f = extract(pg, dpi);
            ASSERT_EQ(f.rc, 0) << c.name;
            cellmatch::CellRun r;
            r.run(f.horz, f.vert, dpi);
            ASSERT_EQ(r.rc, 0) << c.name;
            const cellmatch::Match m = cellmatch::matchCells(t.cells, r.cells, r.cellCount);
            printf("%s %d: truth %d found %d matched %d\n", c.name, dpi, m.truth, m.found, m.matched);
            truth += m.truth, matched += m.matched;
            EXPECT_LE(m.found, m.truth + 1) << c.name << " " << dpi;
            for (size_t i = 0; i < t.cells.size(); ++i)
                if (m.foundOf[i] >= 0 && t.cells[i].cols * t.cells[i].rows > 1) {
                    EXPECT_EQ(r.grid.cellGrid[m.foundOf[i]].columnSpan, t.cells[i].cols) << c.name;
                    EXPECT_EQ(r.grid.cellGrid[m.foundOf[i]].rowSpan, t.cells[i].rows) << c.name;
                }
        }
    printf("cells from found rules: %d of %d\n", matched, truth);
    EXPECT_GE(100 * matched, 97 * truth);
}

} // namespace
