// Pages and a plug-in folder for the blank-page tests.
#pragma once

#include "BlankPage.h"

#include <Shims.h>
#include <qv/Paths.h>
#include <qv/pagegen/PageGen.h>
#include <qv/plist/Plist.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace blanktest {

struct Grey {
    int width = 0, height = 0, dpi = 0;
    std::vector<uint8_t> pixels;
    KELVAIMG Image() {
        return KELVAIMG{pixels.data(), 8,   0, width, height,    width,     int(pixels.size()),
                        dpi,           dpi, 0, 0,     width - 1, height - 1};
    }
    ZarnImageInfo Info() {
        ZarnImageInfo z{};
        z.infoSize = 40;
        z.depth = 8;
        z.reserved1 = 1;
        z.resolution = uint16_t(dpi);
        z.width = width;
        z.height = height;
        z.rowbytes = width;
        z.size = uint32_t(pixels.size());
        z.data = pixels.data();
        return z;
    }
};

// Paper of grey 248 with a little noise.
inline Grey WhitePage(int width, int height, int dpi) {
    Grey g{width, height, dpi, std::vector<uint8_t>(size_t(width) * height)};
    uint32_t seed = 7;
    for (uint8_t& p : g.pixels) {
        seed = seed * 1103515245u + 12345u;
        p = uint8_t(246 + (seed >> 16) % 5);
    }
    return g;
}

inline Grey TextPage(int width, int height, int dpi) {
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    layout.widthPx = width;
    layout.heightPx = height;
    layout.fontPt = 11;
    std::string error;
    auto page = qv::pagegen::render(layout, &error);
    EXPECT_TRUE(page) << error;
    if (!page) return {};
    return Grey{page->width, page->height, dpi, page->grey};
}

// The back of `face`'s sheet: white paper with the upper half of the face's print showing through,
// mirrored and faint.
inline Grey ShowThroughBack(const Grey& face) {
    Grey back = WhitePage(face.width, face.height, face.dpi);
    for (int y = 0; y < face.height / 2; ++y)
        for (int x = 0; x < face.width; ++x) {
            const int ink = 255 - face.pixels[size_t(y) * face.width + face.width - 1 - x];
            uint8_t& p = back.pixels[size_t(y) * face.width + x];
            p = uint8_t(std::max(0, int(p) - ink * 3 / 10));
        }
    return back;
}

// Turns the plug-in log on for the next initialise; answers the settings file to remove afterwards.
inline std::string EnableLog() {
    char config[256];
    EXPECT_TRUE(zarn::GetConfigPath(config));
    qv::paths::ensureDir(config);
    qv::plist::Value root, common;
    common.set(blank::kIniKeyLogMode, qv::plist::Value(int64_t(1)));
    root.set(blank::kIniAppCommon, common);
    const std::string settings = std::string(config) + "/" + blank::kIniFileName;
    EXPECT_TRUE(qv::plist::writeFile(settings, root, qv::plist::Format::Xml));
    return settings;
}

inline std::string LogText() {
    std::ifstream in(blank::BlankPageLogPath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A private plug-in folder holding the helper library, with the primitives in the suite's library folder.
class PluginFolder : public testing::Test {
protected:
    void SetUp() override {
        ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);
        folder_ = qv::paths::makeTempDir(qv::paths::cacheHome(), "blankplugin");
        std::filesystem::create_symlink(ZARN_TEST_LIB_DIR "/libZarnHelper.so", folder_ + "/libZarnHelper.so");
    }
    void TearDown() override {
        FinalizeDetectBlankPage_YRMA();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string folder_;
};

} // namespace blanktest
