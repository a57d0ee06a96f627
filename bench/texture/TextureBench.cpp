// Character extraction from textured grounds against OpenCV on the same generated areas: Japanese
// title lines (24 pt bold, 300 dpi) over a tint, hatching and halftone, dark on light and light on
// dark. Ours is ExtractCharacters (both polarities, erosion, grouping, family recognition); the peer
// smooths the area, thresholds it with adaptiveThreshold (the polarity taken from the area's ink
// share) and keeps the components of connectedComponentsWithStats that fit a character of the line.
// Each line gives both medians and their ratio, then the CER of reading both images with the engine
// on the full generated set.
//
//   GLYPHREAD_FULL_DIC=<full set> texture_bench [repetitions]
#include "BlockTestUtil.h"
#include "LinesTestUtil.h"

#include "api/ThreadData.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"
#include "qv/bench/Interleaved.h"
#include "qv/pagegen/PageGen.h"
#include "regions/texture/TextureMemory.h"
#include "regions/texture/TextureRecords.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Area {
    qv::pagegen::Page page;
    std::vector<uint8_t> bits;
    int rowBytes = 0, xs = 0, ys = 0, xe = 0, ye = 0;
};

Area makeArea(const std::string& text, qv::pagegen::Ground ground, bool inverted) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 1800;
    layout.heightPx = 600;
    layout.marginInch = 0.1;
    layout.fontPt = 24;
    layout.fontFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
    layout.script = qv::pagegen::Script::Cjk;
    layout.givenLines = {text};
    std::string error;
    auto page = qv::pagegen::render(layout, &error);
    if (!page || page->lines.empty()) {
        std::fprintf(stderr, "page: %s\n", error.c_str());
        std::exit(1);
    }
    Area a;
    a.page = std::move(*page);
    double x1 = 1e9, y1 = 1e9, x2 = 0, y2 = 0;
    for (const auto& c : a.page.lines[0].corners)
        x1 = std::min(x1, c[0]), y1 = std::min(y1, c[1]), x2 = std::max(x2, c[0]), y2 = std::max(y2, c[1]);
    a.xs = std::max(0, int(x1) - 10), a.ys = std::max(0, int(y1) - 10);
    a.xe = std::min(a.page.width - 1, int(x2) + 10), a.ye = std::min(a.page.height - 1, int(y2) + 10);
    a.bits = qv::pagegen::groundedBits(a.page, ground, inverted, a.xs, a.ys, a.xe, a.ye, &a.rowBytes);
    return a;
}

std::u32string readImage(const uint8_t* bits, int rowBytes, int rows, blocktest::Cp932& cp932) {
    VUMOOCR_IMAGE image{};
    image.resolution = 300;
    image.rowBytes = uint16_t(rowBytes);
    image.rows = uint16_t(rows);
    image.bits = const_cast<uint8_t*>(bits);
    image.area = {0, 0, uint16_t(rowBytes * 8 - 1), uint16_t(rows - 1)};
    VUMOOCR_PARAM param{};
    param.category = 0xFFFFF;
    VUMOOCR_RESULT_SIZE size{};
    if (vumo_ocr_text(&size, image, param) != 0) return {};
    std::vector<VUMOOCR_CHAR> chars(size.charCount);
    VUMOOCR_RESULT r{};
    r.chars = chars.data();
    r.charCount = size.charCount;
    if (vumo_ocr_result(&r) != 0) return {};
    std::u32string s;
    for (uint16_t i = 0; i < r.charCount; ++i) {
        const uint16_t code = chars[i].cand[0].code;
        if (code < 0x21 || code == 0x8140 || code >= 0xFFF0) continue;
        if (char32_t u = cp932.unicode(code)) s.push_back(u);
    }
    return s;
}

// The peer: the area as grey, smoothed, adaptive threshold, components of a character's size kept.
std::vector<uint8_t> peerExtract(const Area& a, int* rowBytes) {
    const int w = a.xe - a.xs + 1, h = a.ye - a.ys + 1;
    cv::Mat grey(h, w, CV_8U);
    int ink = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int px = a.xs + x, py = a.ys + y;
            const bool black = (a.bits[size_t(py) * a.rowBytes + px / 8] >> (7 - px % 8)) & 1;
            ink += black;
            grey.at<uint8_t>(y, x) = black ? 0 : 255;
        }
    cv::Mat smooth, binary;
    cv::GaussianBlur(grey, smooth, cv::Size(5, 5), 0);
    const bool light = ink * 2 > w * h;
    cv::adaptiveThreshold(smooth, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C,
                          light ? cv::THRESH_BINARY : cv::THRESH_BINARY_INV, 31, light ? -25 : 25);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8);
    int hi = 0, lo = 0;
    texture_size_window(std::min(w, h), &hi, &lo);
    std::vector<char> keep(size_t(n), 0);
    for (int i = 1; i < n; ++i) {
        const int cw = stats.at<int>(i, cv::CC_STAT_WIDTH), ch = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        keep[size_t(i)] =
            cw < hi && ch < hi && (cw > lo || ch > lo) && stats.at<int>(i, cv::CC_STAT_AREA) > 12;
    }
    *rowBytes = (w + 31) / 32 * 4;
    std::vector<uint8_t> out(size_t(*rowBytes) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (keep[size_t(labels.at<int>(y, x))])
                out[size_t(y) * *rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::atoi(argv[1]) : 5;
    linestest::FullSet set;
    set.SetUp();
    if (!linestest::FullSet::ready) {
        std::fprintf(stderr, "the full dictionary set (GLYPHREAD_FULL_DIC) is not there\n");
        return 1;
    }
    if (!GetThreadSharedData()) AttachProcess();
    blocktest::Cp932 cp932;
    const char* lines[] = {"時間切れです。", "新着メールがあります", "ファイル複写中"};
    using qv::pagegen::Ground;
    const struct {
        Ground ground;
        const char* name;
    } grounds[] = {{Ground::Tint, "tint"}, {Ground::Hatching, "hatching"}, {Ground::Halftone, "halftone"}};
    for (const auto& g : grounds)
        for (bool inverted : {false, true}) {
            linestest::Tally ours, peer;
            std::vector<Area> areas;
            for (const char* text : lines)
                areas.push_back(makeArea(text, g.ground, inverted));
            auto runOurs = [&] {
                for (Area& a : areas) {
                    uint8_t* out = nullptr;
                    int32_t score = 0;
                    allocInit();
                    ExtractCharacters(a.bits.data(), a.rowBytes * 8, a.page.height, a.xs, a.ys, a.xe, a.ye,
                                      &out, 300, &score);
                    allocTerm();
                    GR_FREE(out);
                }
            };
            auto runPeer = [&] {
                for (Area& a : areas) {
                    int rb = 0;
                    peerExtract(a, &rb);
                }
            };
            const std::string name = std::string(g.name) + (inverted ? ", light on dark" : ", dark on light");
            qv::bench::compareInterleaved(name.c_str(), reps, runOurs, runPeer, "ours",
                                          "adaptive+components");
            for (Area& a : areas) {
                uint8_t* out = nullptr;
                int32_t score = 0;
                allocInit();
                ExtractCharacters(a.bits.data(), a.rowBytes * 8, a.page.height, a.xs, a.ys, a.xe, a.ye, &out,
                                  300, &score);
                allocTerm();
                const std::u32string truth = blocktest::decode(a.page.lines[0].text);
                ours.add(truth, out ? readImage(out, ((a.xe / 8 - a.xs / 8) + 4) & ~3, a.ye - a.ys + 1, cp932)
                                    : std::u32string());
                GR_FREE(out);
                int rb = 0;
                const auto p = peerExtract(a, &rb);
                peer.add(truth, readImage(p.data(), rb, a.ye - a.ys + 1, cp932));
            }
            std::printf("  CER ours %.2f %%, adaptive+components %.2f %%\n", ours.cer(), peer.cer());
        }
    set.TearDown();
    return 0;
}
