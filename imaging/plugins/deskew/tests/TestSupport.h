// Generated sheets on a backing and the crop engine run over them, shared by the plug-in's tests.
#pragma once

#include "Plugin.h"

#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace deskewtest {

// The primitive library of the build, bound as the plug-in binds it.
inline void BindPrimitives() {
    ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);
    ASSERT_EQ(InitializeDeskewCropping_YRMA(), 0);
}

// A sheet as a page: grey, or colour with a tinted backing and paper.
struct Scene {
    qv::pagegen::Sheet sheet;
    int depth = 8;
    std::vector<uint8_t> pixels;
    int rowBytes = 0;
    int paper = 0, backing = 0; // grey levels of paper and backing
};

inline Scene MakeScene(const qv::pagegen::SheetLayout& layout, int depth = 8) {
    Scene scene;
    std::string error;
    auto sheet = qv::pagegen::renderSheet(layout, &error);
    EXPECT_TRUE(sheet.has_value()) << error;
    if (!sheet) return scene;
    scene.sheet = std::move(*sheet);
    scene.depth = depth;
    scene.paper = layout.sheetGrey;
    scene.backing = layout.backingGrey;
    const int w = scene.sheet.width, h = scene.sheet.height;
    if (depth == 8) {
        scene.rowBytes = w;
        scene.pixels = scene.sheet.grey;
    } else {
        // Colour: red kept, green and blue pulled a little toward the backing's tint.
        scene.rowBytes = 3 * w;
        scene.pixels.resize(size_t(scene.rowBytes) * h);
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            const int g = scene.sheet.grey[i];
            scene.pixels[3 * i] = uint8_t(g);
            scene.pixels[3 * i + 1] = uint8_t(g * 15 / 16);
            scene.pixels[3 * i + 2] = uint8_t(g * 7 / 8);
        }
    }
    return scene;
}

inline KELVAIMG PageOf(Scene& s) {
    const int w = s.sheet.width, h = s.sheet.height;
    return KELVAIMG{s.pixels.data(), s.depth,     0, w, h,     s.rowBytes, int(s.pixels.size()),
                    s.sheet.dpi,     s.sheet.dpi, 0, 0, w - 1, h - 1};
}

// The sheet's upright size in pixels.
inline double SheetWidthPx(const qv::pagegen::SheetLayout& l) {
    return l.size.widthMm * l.dpi / 25.4;
}
inline double SheetHeightPx(const qv::pagegen::SheetLayout& l) {
    return l.size.heightMm * l.dpi / 25.4;
}

// Share of the output's outermost pixels that are nearer the paper's level than the backing's.
inline double BorderOnPaper(const uint8_t* data, int width, int height, int rowBytes, int depth, int paper,
                            int backing) {
    const int bpp = depth / 8;
    const int middle = (paper + backing) / 2;
    long on = 0, all = 0;
    auto test = [&](int x, int y) {
        const int v = data[size_t(y) * rowBytes + size_t(x) * bpp];
        on += paper > backing ? v > middle : v < middle;
        ++all;
    };
    for (int x = 0; x < width; ++x) {
        test(x, 0);
        test(x, height - 1);
    }
    for (int y = 1; y < height - 1; ++y) {
        test(0, y);
        test(width - 1, y);
    }
    return all == 0 ? 0 : double(on) / double(all);
}

// One run of the crop engine as the plug-in's pass makes it, with a layout area for the angle.
struct EngineRun {
    int result = 0;
    zarncrop::WOLM_S_IMAGEINFO_EX out{};
    zarncrop::WOLM_CRP_S_PAPER_LAYOUT layout[2] = {};
    zarncrop::WOLM_CRP_S_CRPALL2 request{};
    bool tab = false;
    EngineRun() = default;
    EngineRun(const EngineRun&) = delete;
    ~EngineRun() { std::free(out.pbyData); }
};

inline zarncrop::WOLM_S_IMAGEINFO_EX InputOf(Scene& s, bool whiteBacking) {
    zarncrop::WOLM_S_IMAGEINFO_EX in{};
    in.uSize = 80;
    in.pbyData = s.pixels.data();
    in.nColorKind = s.depth == 8 ? 1 : 2;
    in.nBitCount = s.depth;
    in.nColorLayout = s.depth == 8 ? 0 : 1;
    in.nWidth = s.sheet.width;
    in.nHeight = s.sheet.height;
    in.nRowBytes = s.rowBytes;
    in.nImageSize = int(s.pixels.size());
    in.nXResolution = in.nYResolution = s.sheet.dpi;
    in.nBackingWhite = whiteBacking ? 1 : 0;
    return in;
}

// The request of the plug-in's pass: configured grey zone, identity send data.
inline void PassRequest(zarncrop::WOLM_CRP_S_CRPALL2& r, uint32_t function = 0) {
    ZarnPageInfo page{};
    page.selectB = 1;
    zarncrop::SetWOLMCrpParam(&r.request, 1, &page, "Tern");
    r.request.uFunction = function;
    r.request.bThinGrayZone = 0;
}

inline void RunEngine(Scene& s, bool whiteBacking, EngineRun& run, uint32_t function = 0) {
    zarncrop::WOLM_S_IMAGEINFO_EX in = InputOf(s, whiteBacking);
    PassRequest(run.request, function);
    run.result = zarncrop::WolmCrp_CropAll2(&in, &run.request, &run.out, run.layout, nullptr, &run.tab);
}

} // namespace deskewtest
