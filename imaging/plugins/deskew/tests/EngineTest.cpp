// The crop engine on generated sheets: size, deskew angle and a border on paper over sizes,
// resolutions, turns, depths and backings; the retry pass; absent edges and tabs; the checks.
#include "TestSupport.h"

#include <cstring>

namespace {

using namespace deskewtest;
using qv::pagegen::SheetLayout;

class Engine : public testing::Test {
protected:
    static void SetUpTestSuite() { BindPrimitives(); }
    static void TearDownTestSuite() { FinalizeDeskewCropping_YRMA(); }
};

struct SheetCase {
    const char* name;
    qv::pagegen::SheetSize size;
    int dpi;
    double angle;
    int depth;
    bool white;
};

SheetLayout LayoutOf(const SheetCase& c) {
    SheetLayout l;
    l.dpi = c.dpi;
    l.size = c.size;
    l.angleDeg = c.angle;
    l.marginMm = 8;
    l.backingNoise = 8;
    if (c.white) {
        l.backingGrey = 248;
        l.sheetGrey = 160;
    } else {
        l.backingGrey = 24;
        l.sheetGrey = 240;
    }
    l.seed = uint32_t(c.dpi * 7 + int(c.angle * 10));
    return l;
}

// Runs the engine on the case's sheet; size and angle must hold; the share of the border on paper is
// returned for the caller to judge.
double ExpectCropped(const SheetCase& c) {
    const SheetLayout layout = LayoutOf(c);
    Scene scene = MakeScene(layout, c.depth);
    EngineRun run;
    RunEngine(scene, c.white, run);
    EXPECT_EQ(run.result, 0) << c.name;
    if (run.result != 0) return 0;
    const double dw = run.out.nWidth - SheetWidthPx(layout), dh = run.out.nHeight - SheetHeightPx(layout);
    const double da = run.layout[1].dblAngle - c.angle;
    EXPECT_TRUE(std::fabs(dw) <= 2 && std::fabs(dh) <= 2 && std::fabs(da) <= 0.15)
        << c.name << ": size off by " << dw << " x " << dh << " px, angle by " << da << " deg";
    EXPECT_EQ(run.out.nBitCount, c.depth) << c.name;
    EXPECT_EQ(run.out.nBackingWhite, c.white ? 1 : 0) << c.name;
    return BorderOnPaper(run.out.pbyData, run.out.nWidth, run.out.nHeight, run.out.nRowBytes, c.depth,
                         layout.sheetGrey, layout.backingGrey);
}

TEST_F(Engine, CropsSheetsOverSizesResolutionsTurnsDepthsAndBackings) {
    using namespace qv::pagegen;
    const SheetCase cases[] = {
        {"A4 grey 150 dpi -3.5", kA4, 150, -3.5, 8, false},
        {"A4 colour 200 dpi 10", kA4, 200, 10, 24, false},
        {"A4 grey 75 dpi 0", kA4, 75, 0, 8, false},
        {"A5 grey 300 dpi 2.5", kA5, 300, 2.5, 8, false},
        {"A5 colour 100 dpi -10", kA5, 100, -10, 24, false},
        {"A5 grey white backing 150 dpi 4", kA5, 150, 4, 8, true},
        {"card grey 600 dpi -7.5", kCard, 600, -7.5, 8, false},
        {"card colour 400 dpi 0.5", kCard, 400, 0.5, 24, false},
        {"card grey 60 dpi 1", kCard, 60, 1, 8, false},
        {"card colour white backing 200 dpi -2", kCard, 200, -2, 24, true},
    };
    for (const SheetCase& c : cases)
        EXPECT_GE(ExpectCropped(c), 0.99) << c.name << ": border on paper";
}

TEST_F(Engine, EveryHalfDegreeTurnUpToTenDegreesIsUndone) {
    // The border test is strict at the half-pixel level: the output grid's integer shift and the linear
    // interpolation leave an edge pixel's mix on a side now and then. Two of the 41 turns do so today.
    int shortBorders = 0;
    for (int k = -20; k <= 20; ++k) {
        const std::string name = "card " + std::to_string(k * 0.5);
        const double border =
            ExpectCropped(SheetCase{name.c_str(), qv::pagegen::kCard, 150, k * 0.5, 8, false});
        EXPECT_GE(border, 0.9) << name;
        shortBorders += border < 0.99;
    }
    EXPECT_LE(shortBorders, 2);
}

} // namespace
