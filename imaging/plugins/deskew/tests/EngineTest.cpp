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

TEST_F(Engine, ALowContrastBackingIsFoundOnTheRetryPass) {
    // Dark paper on a darker backing: the edges are too weak for the first pass and strong enough for
    // the second, whose backing level the backing stays under.
    SheetLayout l;
    l.dpi = 200;
    l.size = qv::pagegen::kA5;
    l.angleDeg = 2;
    l.marginMm = 8;
    l.backingGrey = 10;
    l.backingNoise = 4;
    l.sheetGrey = 30;
    Scene scene = MakeScene(l);
    EngineRun run;
    RunEngine(scene, false, run);
    ASSERT_EQ(run.result, 0);
    EXPECT_NEAR(run.out.nWidth, SheetWidthPx(l), 2);
    EXPECT_NEAR(run.out.nHeight, SheetHeightPx(l), 2);
    EXPECT_NEAR(run.layout[1].dblAngle, 2, 0.15);
    EXPECT_EQ(zarncrop::state().gnEdgeGrad, 4096); // back to the first pass's thresholds

    // A thin grey zone allows no retry.
    EngineRun thin;
    zarncrop::WOLM_S_IMAGEINFO_EX in = InputOf(scene, false);
    PassRequest(thin.request);
    thin.request.request.bThinGrayZone = 1;
    EXPECT_EQ(zarncrop::WolmCrp_CropAll2(&in, &thin.request, &thin.out, thin.layout, nullptr, &thin.tab), -5);
    EXPECT_EQ(thin.out.pbyData, nullptr);
}

TEST_F(Engine, ASideOffThePageIsPushedOutToTheBorder) {
    // The sheet runs off the bottom of the image: three sides are voted, the fourth is a seed line
    // pushed down to the image's last rows.
    SheetLayout l;
    l.dpi = 150;
    l.size = qv::pagegen::kA5;
    l.marginMm = 8;
    l.backingGrey = 24;
    l.sheetGrey = 240;
    Scene scene = MakeScene(l);
    const int cut = int(scene.sheet.corners[1][1]) - 200; // rows kept
    scene.sheet.height = cut;
    scene.pixels.resize(size_t(scene.rowBytes) * cut);
    EngineRun run;
    RunEngine(scene, false, run, 1);
    ASSERT_EQ(run.result, 0);
    EXPECT_NEAR(run.out.nWidth, SheetWidthPx(l), 2);
    EXPECT_NEAR(run.out.nHeight, cut - scene.sheet.corners[0][1], 4);
    EXPECT_TRUE(zarncrop::state().gbDoubtB);

    // With all four sides voted and nothing sticking out, the tab check moves nothing.
    Scene whole = MakeScene(l);
    EngineRun tabs;
    RunEngine(whole, false, tabs, 1);
    ASSERT_EQ(tabs.result, 0);
    EXPECT_FALSE(tabs.tab);
}

TEST_F(Engine, ABilevelPageComesBackBilevelAndALayoutSetsTheSize) {
    SheetLayout l;
    l.dpi = 200;
    l.size = qv::pagegen::kCard;
    l.angleDeg = -3;
    l.marginMm = 8;
    l.backingGrey = 10;
    l.backingNoise = 0;
    l.sheetGrey = 250;
    Scene grey = MakeScene(l);
    const int w = grey.sheet.width, h = grey.sheet.height, rowBytes = (w + 7) / 8;
    std::vector<uint8_t> bits(size_t(rowBytes) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (grey.pixels[size_t(y) * w + x] > 128)
                bits[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    zarncrop::WOLM_S_IMAGEINFO_EX in = InputOf(grey, false);
    in.pbyData = bits.data();
    in.nColorKind = 0;
    in.nBitCount = 1;
    in.nRowBytes = rowBytes;
    in.nImageSize = int(bits.size());
    EngineRun run;
    PassRequest(run.request);
    ASSERT_EQ(zarncrop::WolmCrp_CropAll2(&in, &run.request, &run.out, run.layout, nullptr, &run.tab), 0);
    EXPECT_EQ(run.out.nBitCount, 1);
    EXPECT_EQ(run.out.nColorKind, 0);
    EXPECT_EQ(run.out.nRowBytes, (run.out.nWidth + 7) / 8);
    EXPECT_EQ(run.out.nWidth, run.layout[1].nLayoutWidth);
    EXPECT_EQ(run.out.nHeight, run.layout[1].nLayoutHeight);
    EXPECT_NEAR(run.out.nWidth, SheetWidthPx(l), 2);
    // The request's defaults were written back.
    EXPECT_EQ(run.request.request.nGrayZone, 22);
    EXPECT_EQ(run.request.request.nBottomCut, 0);
    // The middle row is white (set bits) from its first to its last pixel.
    const uint8_t* row = run.out.pbyData + size_t(run.out.nHeight / 2) * run.out.nRowBytes;
    EXPECT_NE(row[0] & 0x80, 0);
    EXPECT_NE(row[(run.out.nWidth - 1) / 8] & (0x80 >> ((run.out.nWidth - 1) % 8)), 0);
}

TEST(DeskewChecks, TheRecordAndRequestChecksRefuseWhatTheEngineCannotRead) {
    std::vector<uint8_t> pixels(100 * 3 * 50);
    zarncrop::WOLM_S_IMAGEINFO_EX good{};
    good.uSize = 80;
    good.pbyData = pixels.data();
    good.nColorKind = 2;
    good.nBitCount = 24;
    good.nColorLayout = 6;
    good.nWidth = 100;
    good.nHeight = 50;
    good.nRowBytes = 300;
    good.nImageSize = int(pixels.size());
    good.nXResolution = good.nYResolution = 200;
    zarncrop::WOLM_CRP_S_CRPALL2 request{};
    PassRequest(request);
    const zarncrop::WOLM_S_IMAGEINFO_EX empty{};

    struct Case {
        const char* name;
        void (*change)(zarncrop::WOLM_S_IMAGEINFO_EX&, zarncrop::WOLM_CRP_S_CRPALL2&, uint8_t*);
        int expected;
    };
    // The plug-in's send data: two big-endian 256s, then identity tables.
    static uint8_t built[1034], send[1034];
    built[4] = built[6] = 1;
    for (int i = 0; i < 1024; ++i)
        built[10 + i] = uint8_t(i);
    request.request.pSendData = built;
    const Case cases[] = {
        {"as built", [](auto&, auto&, uint8_t*) {}, 0},
        {"white backing 2", [](auto& in, auto&, uint8_t*) { in.nBackingWhite = 2; }, -2},
        {"layout 3", [](auto& in, auto&, uint8_t*) { in.nColorLayout = 3; }, -2},
        {"one byte short", [](auto& in, auto&, uint8_t*) { in.nImageSize -= 1; }, -2},
        {"rows shorter than a row",
         [](auto& in, auto&, uint8_t*) { in.nRowBytes = 299, in.nImageSize = 299 * 50; }, -2},
        {"reserved byte 60", [](auto& in, auto&, uint8_t*) { in.reserved52[8] = 1; }, -2},
        {"reserved byte 67 unread", [](auto& in, auto&, uint8_t*) { in.reserved52[15] = 1; }, 0},
        {"grey zone 100", [](auto&, auto& r, uint8_t*) { r.request.nGrayZone = 100; }, 0},
        {"grey zone 101", [](auto&, auto& r, uint8_t*) { r.request.nGrayZone = 101; }, -2},
        {"offset -100", [](auto&, auto& r, uint8_t*) { r.offset.offsets[2] = -100; }, 0},
        {"offset -101", [](auto&, auto& r, uint8_t*) { r.offset.offsets[2] = -101; }, -2},
        {"function 4", [](auto&, auto& r, uint8_t*) { r.request.uFunction = 4; }, -2},
        {"no callback", [](auto&, auto& r, uint8_t*) { r.request.pfnNotifyOutImg = nullptr; }, -2},
        {"kind 0x83 byte 2 0x10",
         [](auto&, auto& r, uint8_t* s) {
             r.request.bySendKind = 0x83, r.request.pSendData = s;
             s[2] = 0x10;
         },
         0},
        {"kind 0x83 byte 2 0x01",
         [](auto&, auto& r, uint8_t* s) {
             r.request.bySendKind = 0x83, r.request.pSendData = s;
             s[2] = 0x01;
         },
         -2},
    };
    for (const Case& c : cases) {
        zarncrop::WOLM_S_IMAGEINFO_EX in = good;
        zarncrop::WOLM_CRP_S_CRPALL2 r = request;
        std::memcpy(send, built, sizeof send);
        c.change(in, r, send);
        EXPECT_EQ(zarncrop::checkParamCropAll2(&in, &r, &empty, nullptr), c.expected) << c.name;
    }
    zarncrop::WOLM_S_IMAGEINFO_EX dirty{};
    reinterpret_cast<uint8_t*>(&dirty)[78] = 1;
    EXPECT_EQ(zarncrop::checkParamCropAll2(&good, &request, &dirty, nullptr), -2);

    // Layout 6 is colour order 1 and back.
    KELVAIMG k;
    zarncrop::WolmII2KelvaII(&good, &k);
    EXPECT_EQ(k.bBGR, 1);
    zarncrop::WOLM_S_IMAGEINFO_EX back{};
    zarncrop::KelvaII2WolmII(&k, &back);
    EXPECT_EQ(back.nColorLayout, 6);
    EXPECT_EQ(back.pbyData, nullptr);
}

} // namespace
