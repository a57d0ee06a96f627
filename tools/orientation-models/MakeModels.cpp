// Generator of the text orientation plug-in's models: renders text lines in the four turns, cuts them
// out as the plug-in does, trains the grey and the binary network pairs in the plug-in's description and
// weight formats and a boosted text detector in its model format, checks the written models through the
// plug-in's own readers, and keeps the result in a cache keyed by the generator's inputs.
//
//   qvorientmodels <output folder> [--cache <folder>] [--key <file>]... [--jobs N]
//
// The output folder receives engine2 (grey pair) and engine2_2 (binary pair), each with model.dat and
// model/{model.txt,rotate_model.txt,weights/}.
#include "CnnOrient.h"
#include "Identify.h"
#include "PatchPlace.h"
#include "TextDetect.h"

#include <qv/pagegen/PageGen.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Bump when the generated models change for a reason the key files do not show.
constexpr const char* kGeneratorVersion = "orientation-models 4";

// The written description carries the same size. Both sides must stay divisible by 4, because two
// poolings halve them: 24 × 64 becomes 12 × 32, then 6 × 16.
constexpr int kNetH = 24, kNetW = 64;
// Taken from the plug-in's own header, so the last layer has one output for each category the
// plug-in knows.
constexpr int kClasses = zarn::kCategoryCount;
// Mean-free pixels (about ±255) are scaled by this before the first layer while training; the written
// first-layer weights carry the scale.
constexpr float kInputScale = 1.0f / 128.0f;

// Only the labels of upright lines and of the background are named here. RenderSamples gets the
// half-turned label from zarn::HalfTurnCategory, so the values must stay in step with the
// plug-in's category numbering.
enum Label : int {
    kArabic0 = 0,
    kCj0 = 2,
    kCj90 = 3,
    kCyril0 = 6,
    kKorean0 = 8,
    kLatin0 = 10,
    kThai0 = 12,
    kBackground = zarn::kBackgroundCategory,
};

// The class of a script's upright lines (the turned ones take the counterpart class).
int UprightLabel(qv::pagegen::Script script, bool vertical) {
    // The direction matters only for Cjk, the one script rendered both ways. Any script without a
    // case of its own is labelled Latin.
    switch (script) {
    case qv::pagegen::Script::Cjk:
        return vertical ? kCj90 : kCj0;
    case qv::pagegen::Script::Cyrillic:
        return kCyril0;
    case qv::pagegen::Script::Korean:
        return kKorean0;
    case qv::pagegen::Script::Arabic:
        return kArabic0;
    case qv::pagegen::Script::Thai:
        return kThai0;
    default:
        return kLatin0;
    }
}

struct Sample {
    // Both vectors come from the same window of the same strip, so the grey and the binary network
    // learn from the same cut-outs under one label.
    std::vector<float> grey, binary; // kNetW × kNetH, mean taken off
    int label = 0;
};

// ---- Line images ----

struct Strip {
    // One byte per pixel, row after row without padding, so the stride equals the width.
    // Rotated180, Otsu and PatchOf all rely on that.
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

// Reversing the whole buffer is a half turn, because pixel (x, y) lands on (width - 1 - x, height
// - 1 - y). In a 3 × 2 strip index 0 goes to index 5. Size and stride stay the same.
Strip Rotated180(const Strip& s) {
    Strip r = s;
    std::reverse(r.pixels.begin(), r.pixels.end());
    return r;
}

Strip Otsu(const Strip& s) {
    Strip b = s;
    // Both matrices wrap existing buffers without copying. The source is only read, which is why
    // the const_cast does no harm, and the destination already has the right size and type, so
    // OpenCV writes straight into b.pixels instead of allocating its own memory.
    cv::Mat src(s.height, s.width, CV_8UC1, const_cast<uint8_t*>(s.pixels.data()));
    cv::Mat dst(b.height, b.width, CV_8UC1, b.pixels.data());
    cv::threshold(src, dst, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    return b;
}

// Paper and ink levels of a scan rather than a clean rendering.
void Retone(Strip& s, std::mt19937& rng) {
    // Paper stays at 195 or more and ink at 90 or less, so text is always darker than its ground,
    // by at least 105 levels before the noise.
    std::uniform_int_distribution<int> paper(195, 255), ink(0, 90), noise(-6, 6);
    const int p = paper(rng), k = ink(rng);
    // Linear map from 0..255 to ink..paper, plus noise drawn for each pixel. With paper 200 and
    // ink 50 a source value of 128 becomes 50 + 150 * 128 / 255 = 125 before the noise. The clamp
    // keeps bright paper with positive noise from wrapping round to black.
    for (auto& v : s.pixels)
        v = uint8_t(std::clamp(k + (p - k) * v / 255 + noise(rng), 0, 255));
}

// Cuts one network-sized patch at the offset with the plug-in's own normalisation, so training
// sees the same kind of input as recognition. The result is empty when the plug-in returns no
// patch, and AddSamples checks for that.
std::vector<float> PatchOf(const Strip& s, int offset) {
    const zarn::ByteImage view{s.pixels.data(), s.height, s.width, s.width};
    auto patches = zarn::NormalizeTest(view, kNetW, kNetH, 1, offset);
    if (patches.empty()) return {};
    return std::move(patches.front().values);
}

// Adds `count` samples of `label` from windows along the strip, grey and binary alike.
void AddSamples(std::vector<Sample>& out, Strip strip, int label, int count, std::mt19937& rng) {
    // The strip came by value, so the new tones stay in this call. Toning must come before Otsu,
    // so that the binary image is thresholded from the very levels and noise the grey one shows.
    Retone(strip, rng);
    const Strip binary = Otsu(strip);
    // A window has the network's aspect at the strip's height. A strip of 300 × 30 has windows 30
    // * 64 / 24 = 80 wide and offsets from 0 to 220; a strip narrower than one window leaves
    // offset 0 only.
    std::uniform_int_distribution<int> at(0, std::max(0, strip.width - strip.height * kNetW / kNetH));
    for (int i = 0; i < count; ++i) {
        const int offset = at(rng);
        Sample s;
        s.grey = PatchOf(strip, offset);
        s.binary = PatchOf(binary, offset);
        // A patch of the wrong size ends the work on this strip. Samples already added from it
        // stay, so a strip may give fewer than `count`. Forward relies on this check, as it reads
        // the input without testing its length.
        if (s.grey.size() != size_t(kNetW * kNetH) || s.binary.size() != s.grey.size()) return;
        s.label = label;
        out.push_back(std::move(s));
    }
}

// The cut-out of one rendered line as the plug-in makes it: the box with a margin, vertical lines
// turned so that the text runs along the rows.
// `across` moves the two long sides of the box outward (inward when negative) by the given pixels,
// so that the models also know lines whose marks above and below the finder cut off or took in.
bool CutLine(const qv::pagegen::Page& page, const qv::pagegen::LineTruth& line, bool vertical, int margin,
             Strip& strip, std::array<int, 2> across = {0, 0}) {
    // The limits start inside out, so that the first corner sets all four. The result is the
    // upright box round the corners, whatever order they come in.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& c : line.corners) {
        x0 = std::min(x0, c[0]);
        y0 = std::min(y0, c[1]);
        x1 = std::max(x1, c[0]);
        y1 = std::max(y1, c[1]);
    }
    zarn::tagRECT box{int64_t(x0) - margin, int64_t(y0) - margin, int64_t(x1) + margin, int64_t(y1) + margin};
    // The long sides of a vertical line are its left and right edges, those of a horizontal one
    // its top and bottom. In both cases a positive value makes the box thicker.
    if (vertical) {
        box.left -= across[0];
        box.right += across[1];
    } else {
        box.top -= across[0];
        box.bottom += across[1];
    }
    uint8_t* cut = nullptr;
    int32_t w = 0, h = 0;
    zarn::ImgCrop(cut, w, h, page.grey.data(), page.width, page.height, box, vertical ? 1 : 0);
    // Takes over the buffer the crop handed back, so it is freed on the early return below as well
    // as after the copy.
    std::unique_ptr<uint8_t[]> hold(cut);
    // Drops slivers and pieces less than twice as wide as high: a 40 × 24 cut fails because 40 is
    // below 48. On false `strip` is left as it was.
    if (!cut || w < 8 || h < 8 || w < 2 * h) return false;
    strip.width = w;
    strip.height = h;
    strip.pixels.assign(cut, cut + size_t(w) * size_t(h));
    return true;
}

// Non-text strips: paper noise, rules, dots, blotches.
Strip BackgroundStrip(std::mt19937& rng) {
    // Kind 0 is plain noise, 1 a horizontal rule, 2 a grid of dots and 3 a round blotch.
    std::uniform_int_distribution<int> kind(0, 3), hgt(16, 60), noise(-20, 20);
    Strip s;
    s.height = hgt(rng);
    // At 4 to 12 times its height the strip is always wider than one network window, which needs
    // about 2.7 times, so AddSamples has room to vary the offset.
    s.width = s.height * std::uniform_int_distribution<int>(4, 12)(rng);
    s.pixels.assign(size_t(s.width) * size_t(s.height), 0);
    const int k = kind(rng);
    std::uniform_real_distribution<double> u(0, 1);
    // Position and size of the rule and the blotch are drawn for every kind, also where they go
    // unused. A rule is 1 to 4 rows thick and may be cut off by the lower edge.
    const int ruleRow = int(u(rng) * s.height), ruleThick = 1 + int(u(rng) * 4);
    const double blotX = u(rng) * s.width, blotY = u(rng) * s.height, blotR = 3 + u(rng) * s.height;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // Only plain noise keeps the full swing of ±20; for the other kinds the division
            // leaves ±5, so that the drawn shape stands out.
            int v = 240 + noise(rng) / (k == 0 ? 1 : 4);
            if (k == 1 && y >= ruleRow && y < ruleRow + ruleThick) v = 30;
            if (k == 2 && (x % 7 < 2) && (y % 7 < 2)) v = 60;
            if (k == 3 && std::hypot(x - blotX, y - blotY) < blotR) v = 80 + noise(rng);
            s.pixels[size_t(y) * size_t(s.width) + size_t(x)] = uint8_t(std::clamp(v, 0, 255));
        }
    return s;
}

struct PageKind {
    qv::pagegen::Script script;
    bool vertical;
    std::vector<std::string> fonts;
};

// Drops the paths that do not exist on this machine. The list may come back empty, in which case
// RenderSamples passes an empty font name. Which fonts are installed therefore shapes the samples.
std::vector<std::string> Existing(std::vector<std::string> fonts) {
    std::erase_if(fonts, [](const std::string& f) { return !fs::exists(f); });
    return fonts;
}

// Samples from rendered pages; the pages of seeds at or above `firstHeldOut` go to `heldOut`. Thai, whose
// lines the models told worst from Latin, has half as many pages again, held out alike.
void RenderSamples(std::vector<Sample>& train, std::vector<Sample>& heldOut, uint32_t pagesPerKind,
                   uint32_t firstHeldOut, std::mt19937& rng) {
    const std::string dj = "/usr/share/fonts/truetype/dejavu/", noto = "/usr/share/fonts/opentype/noto/",
                      nt = "/usr/share/fonts/truetype/noto/";
    using qv::pagegen::Script;
    const std::vector<std::string> western{"",
                                           dj + "DejaVuSerif.ttf",
                                           dj + "DejaVuSans-Bold.ttf",
                                           dj + "DejaVuSansMono.ttf",
                                           dj + "DejaVuSansCondensed.ttf",
                                           dj + "DejaVuSerif-Bold.ttf",
                                           nt + "NotoSans-Regular.ttf",
                                           nt + "NotoSerif-Regular.ttf"};
    // The order of this list is part of the result: all kinds draw from one random generator, so
    // moving or adding an entry changes every sample after it.
    const std::vector<PageKind> kinds{
        {Script::Latin, false, Existing(western)},
        {Script::Cjk, false, Existing({"", noto + "NotoSerifCJK-Regular.ttc"})},
        {Script::Cjk, true, Existing({"", noto + "NotoSerifCJK-Regular.ttc"})},
        {Script::Cyrillic, false, Existing(western)},
        {Script::Korean, false,
         Existing({"", noto + "NotoSerifCJK-Regular.ttc", noto + "NotoSansCJK-Bold.ttc"})},
        {Script::Arabic, false,
         Existing({"", nt + "NotoSansArabic-Regular.ttf", nt + "NotoKufiArabic-Regular.ttf",
                   nt + "NotoNaskhArabic-Bold.ttf"})},
        {Script::Thai, false,
         Existing({"", nt + "NotoSerifThai-Regular.ttf", nt + "NotoLoopedThai-Regular.ttf",
                   nt + "NotoSansThai-Bold.ttf"})},
    };
    int lineCount = 0;
    for (const PageKind& kind : kinds) {
        // With 30 pages per kind, Thai gets 45.
        const uint32_t pages = kind.script == Script::Thai ? pagesPerKind * 3 / 2 : pagesPerKind;
        for (uint32_t seed = 1; seed <= pages; ++seed) {
            qv::pagegen::PageLayout layout;
            // Seeds divisible by 3 are rendered at 300 dpi, other odd ones at 200 and other even
            // ones at 150. Seeds 1, 2 and 3 thus give 200, 150 and 300.
            layout.dpi = seed % 3 == 0 ? 300 : 150 + 50 * int(seed % 2);
            // The page is 5.5 by 5 inches at every resolution, for example 1100 × 1000 pixels at
            // 200 dpi.
            layout.widthPx = layout.dpi * 55 / 10;
            layout.heightPx = layout.dpi * 5;
            layout.script = kind.script;
            // CJK pages of running Japanese, of random Han characters and of running Chinese in turn, so
            // that the models know kana as well as the rarer characters.
            layout.cjkText = seed % 3 == 1   ? qv::pagegen::CjkText::Japanese
                             : seed % 3 == 2 ? qv::pagegen::CjkText::RandomHan
                                             : qv::pagegen::CjkText::Chinese;
            layout.vertical = kind.vertical;
            // Sizes run from 8 to 16 points. As 7 and 9 share no factor, nine seeds in a row meet
            // each size once: seed 1 gives 15 points and seed 2 gives 13.
            layout.fontPt = 8.0 + double(seed * 7 % 9);
            layout.lineSpacing = 1.5;
            layout.marginInch = 0.4;
            // Keeps the page seeds of all kinds apart. Page numbers stay far below 5000, vertical
            // pages are shifted by 5000 and scripts lie 9000 apart, so no two kinds render from
            // the same seed.
            layout.seed = seed + (kind.vertical ? 5000u : 0u) + 9000u * uint32_t(kind.script);
            // Fonts take turns with the seed, so each font left in the list is used about equally
            // often.
            layout.fontFile = kind.fonts.empty() ? std::string() : kind.fonts[seed % kind.fonts.size()];
            std::string error;
            auto page = qv::pagegen::render(layout, &error);
            // A page that fails to render is reported and left out; the run goes on with fewer
            // samples.
            if (!page) {
                std::fprintf(stderr, "qvorientmodels: page not rendered: %s\n", error.c_str());
                continue;
            }
            // The page number is folded into 1..pagesPerKind before the comparison. With 30 pages
            // and 27 as the first held out, pages 27 to 30 go to the check, while Thai pages 31 to
            // 45 count as 1 to 15 and go to training. Whole pages are assigned, so windows of one
            // line never fall on both sides.
            auto& into = (seed - 1) % pagesPerKind + 1 >= firstHeldOut ? heldOut : train;
            const bool cjk = kind.script == Script::Cjk || kind.script == Script::Korean;
            const int upright = UprightLabel(kind.script, kind.vertical);
            const int turned = zarn::HalfTurnCategory(upright);
            // Windows taken from each line and for each of its two turns: 8 for Thai and Cyrillic,
            // 6 for Latin and Arabic, 5 for vertical Cjk, 4 for horizontal Cjk and Korean.
            const int each = kind.script == Script::Thai || kind.script == Script::Cyrillic ? 8
                             : !cjk                                                         ? 6
                             : kind.vertical                                                ? 5
                                                                                            : 4;
            // Between 0 and 2 pixels at 150 and 200 dpi, and up to 4 at 300.
            std::uniform_int_distribution<int> margin(0, std::max(2, layout.dpi / 75));
            for (const auto& line : page->lines) {
                Strip strip;
                // Every other line with its long sides moved by up to a sixth of its thickness.
                const double thick = kind.vertical ? line.corners[1][0] - line.corners[0][0]
                                                   : line.corners[3][1] - line.corners[0][1];
                std::uniform_int_distribution<int> side(-int(thick / 6), int(thick / 6));
                std::array<int, 2> across{0, 0};
                // The counter runs on over pages and kinds and also counts lines that CutLine then
                // rejects. The braces fix the order of the two draws, so the same seed gives the
                // same pair.
                if (++lineCount % 2 == 0) across = {side(rng), side(rng)};
                if (!CutLine(*page, line, kind.vertical, margin(rng), strip, across)) continue;
                // Both calls get the untoned strip, so the upright and the turned version receive
                // paper, ink, noise and offsets of their own. Equal counts keep the two classes of
                // a script in balance.
                AddSamples(into, strip, upright, each, rng);
                AddSamples(into, Rotated180(strip), turned, each, rng);
            }
        }
    }
    // With 30 pages per kind this makes 1200 strips of two windows each. Every tenth strip, 120 in
    // all, goes to the held-out set.
    for (uint32_t i = 0; i < pagesPerKind * 40; ++i)
        AddSamples(i % 10 == 0 ? heldOut : train, BackgroundStrip(rng), kBackground, 2, rng);
}

// ---- The network and its training ----

struct Conv {
    // Weights are ordered by output channel, input channel, kernel row and kernel column, and
    // there is one bias per output channel. The padding is (k - 1) / 2, so at stride 1 the map
    // keeps its size: 2 for k = 5, 1 for k = 3.
    int cin, cout, k, pad;
    std::vector<float> w, b;
};
struct Dense {
    int in, out;
    std::vector<float> w, b; // w[out][in]
};

// Channels of the two convolutions and width of the hidden layer. Description writes the same
// constants, which keeps the text files in step with the weights.
constexpr int kC1 = 8, kC2 = 16, kF1 = 64;
// Map sizes after the first and the second pooling. The hidden layer therefore reads 16 * 6 * 16 =
// 1536 values.
constexpr int kH1 = kNetH / 2, kW1 = kNetW / 2, kH2 = kNetH / 4, kW2 = kNetW / 4;

struct Params {
    // The same type also holds the gradients and the momentum in Train, so all three have equal
    // shapes and can be walked together. The vectors start empty; Zero or Init must run before any
    // use.
    Conv c1{1, kC1, 5, 2, {}, {}}, c2{kC1, kC2, 3, 1, {}, {}};
    Dense f1{kC2 * kH2 * kW2, kF1, {}, {}}, f2{kF1, kClasses, {}, {}};

    // The order is a contract: Train pairs weights, momentum and gradients by position in this
    // list. The pointers reach into this object and are valid only as long as it stays in place.
    std::vector<std::vector<float>*> all() {
        return {&c1.w, &c1.b, &c2.w, &c2.b, &f1.w, &f1.b, &f2.w, &f2.b};
    }
    // Sets the sizes as well as the values. The factors 25 and 9 are the 5 × 5 and 3 × 3 kernels
    // declared above and must change together with them.
    void Zero() {
        c1.w.assign(size_t(kC1 * 25), 0);
        c1.b.assign(kC1, 0);
        c2.w.assign(size_t(kC2 * kC1 * 9), 0);
        c2.b.assign(kC2, 0);
        f1.w.assign(size_t(f1.in) * kF1, 0);
        f1.b.assign(kF1, 0);
        f2.w.assign(size_t(kF1) * kClasses, 0);
        f2.b.assign(kClasses, 0);
    }
    void Init(std::mt19937& rng) {
        Zero();
        // Normal weights with variance 2 / fan-in, which keeps the signal level steady through
        // ReLU layers. The deviation is about 0.28 for the 25 inputs of the first layer and 0.036
        // for the 1536 of the hidden one. Biases stay at the zero set before.
        auto he = [&rng](std::vector<float>& w, int fanIn) {
            std::normal_distribution<float> d(0.0f, std::sqrt(2.0f / float(fanIn)));
            for (auto& v : w)
                v = d(rng);
        };
        he(c1.w, 25);
        he(c2.w, kC1 * 9);
        he(f1.w, f1.in);
        he(f2.w, kF1);
    }
};

void ConvForward(const Conv& c, const float* in, float* out, int H, int W) {
    for (int o = 0; o < c.cout; ++o) {
        float* op = out + size_t(o) * H * W;
        // The output starts from the bias and the kernel products are added on top, so earlier
        // contents of `out` do not matter.
        std::fill(op, op + H * W, c.b[size_t(o)]);
        for (int i = 0; i < c.cin; ++i)
            for (int ky = 0; ky < c.k; ++ky)
                for (int kx = 0; kx < c.k; ++kx) {
                    const float wv = c.w[((size_t(o) * c.cin + i) * c.k + ky) * c.k + kx];
                    // Column range in which the shifted input stays inside its row; pixels beyond
                    // the edge count as zero. For k = 5 and pad 2, kx = 0 gives dx = -2 and
                    // columns 2 to W - 1, while kx = 4 gives dx = 2 and columns 0 to W - 3. Taking
                    // one weight at a time leaves a plain inner loop over a row.
                    const int dx = kx - c.pad, x0 = std::max(0, -dx), x1 = std::min(W, W - dx);
                    for (int y = 0; y < H; ++y) {
                        const int iy = y + ky - c.pad;
                        if (iy < 0 || iy >= H) continue;
                        const float* ip = in + (size_t(i) * H + iy) * W + dx;
                        float* orow = op + size_t(y) * W;
                        for (int x = x0; x < x1; ++x)
                            orow[x] += wv * ip[x];
                    }
                }
    }
}

void ConvBackward(const Conv& c, Conv& g, const float* in, const float* dout, float* din, int H, int W) {
    // The input gradient is overwritten, whereas the weight and bias gradients in `g` are added
    // to, because a batch sums over many samples. A null `din` skips the input gradient.
    if (din) std::fill(din, din + size_t(c.cin) * H * W, 0.0f);
    for (int o = 0; o < c.cout; ++o) {
        const float* dp = dout + size_t(o) * H * W;
        float bsum = 0;
        for (int n = 0; n < H * W; ++n)
            bsum += dp[n];
        g.b[size_t(o)] += bsum;
        for (int i = 0; i < c.cin; ++i)
            for (int ky = 0; ky < c.k; ++ky)
                for (int kx = 0; kx < c.k; ++kx) {
                    const size_t wi = ((size_t(o) * c.cin + i) * c.k + ky) * c.k + kx;
                    const float wv = c.w[wi];
                    // Must be the same range as in ConvForward, so that each weight is credited
                    // with exactly the pixels it was multiplied by.
                    const int dx = kx - c.pad, x0 = std::max(0, -dx), x1 = std::min(W, W - dx);
                    float acc = 0;
                    for (int y = 0; y < H; ++y) {
                        const int iy = y + ky - c.pad;
                        if (iy < 0 || iy >= H) continue;
                        const float* ip = in + (size_t(i) * H + iy) * W + dx;
                        const float* drow = dp + size_t(y) * W;
                        // A weight's gradient is the sum of output gradient times input over all
                        // positions. The input gradient below uses the same pairs, with the weight
                        // in place of the input.
                        for (int x = x0; x < x1; ++x)
                            acc += drow[x] * ip[x];
                        if (din) {
                            float* dip = din + (size_t(i) * H + iy) * W + dx;
                            for (int x = x0; x < x1; ++x)
                                dip[x] += wv * drow[x];
                        }
                    }
                    g.w[wi] += acc;
                }
    }
}

// ReLU then 2 × 2 max pooling; `arg` keeps the winning input of each output.
void ReluPool(float* in, float* out, int* arg, int C, int H, int W) {
    // Rectifies the input itself, so the caller's activation map holds no negative values
    // afterwards.
    for (size_t n = 0, e = size_t(C) * H * W; n < e; ++n)
        in[n] = std::max(in[n], 0.0f);
    const int h = H / 2, w = W / 2;
    for (int c = 0; c < C; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int best = (c * H + 2 * y) * W + 2 * x;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int at = (c * H + 2 * y + dy) * W + 2 * x + dx;
                        // The strict comparison keeps the first of equal values. In a block of
                        // zeros the choice has no effect, since Backward passes no gradient
                        // through an output of zero.
                        if (in[at] > in[best]) best = at;
                    }
                const int o = (c * h + y) * w + x;
                out[o] = in[best];
                arg[o] = best;
            }
}

struct Work {
    // Each training thread has one Work with its own activations, gradients, loss and count. The
    // weights are shared and only read during a batch, so no lock is needed. The buffers are
    // allocated once and reused for every sample.
    std::vector<float> x, a1, p1, a2, p2, h, z, prob, dp2, da2, dp1, da1, dh;
    std::vector<int> arg1, arg2;
    Params grad;
    double loss = 0;
    int correct = 0;
    Work() {
        x.resize(kNetH * kNetW);
        a1.resize(size_t(kC1) * kNetH * kNetW);
        da1.resize(a1.size());
        p1.resize(size_t(kC1) * kH1 * kW1);
        dp1.resize(p1.size());
        arg1.resize(p1.size());
        a2.resize(size_t(kC2) * kH1 * kW1);
        da2.resize(a2.size());
        p2.resize(size_t(kC2) * kH2 * kW2);
        dp2.resize(p2.size());
        arg2.resize(p2.size());
        h.resize(kF1);
        dh.resize(kF1);
        z.resize(kClasses);
        prob.resize(kClasses);
        // Gives the gradient vectors their size; without it Backward would write into empty
        // vectors.
        grad.Zero();
    }
};

int Forward(const Params& p, Work& w, const std::vector<float>& input) {
    // Copies the sample with the training scale applied. `input` must hold kNetH * kNetW values.
    // WriteNetworks later moves this scale into the first-layer weights.
    for (size_t i = 0; i < w.x.size(); ++i)
        w.x[i] = input[i] * kInputScale;
    ConvForward(p.c1, w.x.data(), w.a1.data(), kNetH, kNetW);
    ReluPool(w.a1.data(), w.p1.data(), w.arg1.data(), kC1, kNetH, kNetW);
    ConvForward(p.c2, w.p1.data(), w.a2.data(), kH1, kW1);
    ReluPool(w.a2.data(), w.p2.data(), w.arg2.data(), kC2, kH1, kW1);
    for (int o = 0; o < kF1; ++o) {
        const float* wr = p.f1.w.data() + size_t(o) * p.f1.in;
        float s = p.f1.b[size_t(o)];
        for (int i = 0; i < p.f1.in; ++i)
            s += wr[i] * w.p2[size_t(i)];
        w.h[size_t(o)] = std::max(s, 0.0f);
    }
    float top = -1e30f;
    int best = 0;
    for (int o = 0; o < kClasses; ++o) {
        const float* wr = p.f2.w.data() + size_t(o) * kF1;
        float s = p.f2.b[size_t(o)];
        for (int i = 0; i < kF1; ++i)
            s += wr[i] * w.h[size_t(i)];
        w.z[size_t(o)] = s;
        // On equal scores the lower class number wins.
        if (s > top) top = s, best = o;
    }
    double sum = 0;
    // Subtracting the highest score makes the largest exponent 0, so exp cannot overflow and the
    // sum is at least 1. Scores 2 and 1 become 1 and 0.368, which gives probabilities of 0.731 and
    // 0.269.
    for (int o = 0; o < kClasses; ++o)
        sum += std::exp(double(w.z[size_t(o)] - top));
    for (int o = 0; o < kClasses; ++o)
        w.prob[size_t(o)] = float(std::exp(double(w.z[size_t(o)] - top)) / sum);
    return best;
}

void Backward(const Params& p, Work& w, int label) {
    // Forward must have run just before on the same Work with the same sample, since the
    // activations, the pooling winners and the probabilities are read from there.
    Params& g = w.grad;
    // The floor of 1e-12 keeps the logarithm finite and limits one sample's loss to about 27.6.
    w.loss -= std::log(std::max(1e-12, double(w.prob[size_t(label)])));
    std::fill(w.dh.begin(), w.dh.end(), 0.0f);
    for (int o = 0; o < kClasses; ++o) {
        // For softmax with cross-entropy the gradient of a score is its probability minus the
        // target. A right class at 0.7 gets -0.3, which pushes its score up; a wrong class at 0.2
        // gets 0.2, which pushes it down.
        const float d = w.prob[size_t(o)] - (o == label ? 1.0f : 0.0f);
        g.f2.b[size_t(o)] += d;
        const float* wr = p.f2.w.data() + size_t(o) * kF1;
        float* gr = g.f2.w.data() + size_t(o) * kF1;
        for (int i = 0; i < kF1; ++i) {
            gr[i] += d * w.h[size_t(i)];
            w.dh[size_t(i)] += d * wr[i];
        }
    }
    std::fill(w.dp2.begin(), w.dp2.end(), 0.0f);
    for (int o = 0; o < kF1; ++o) {
        // A hidden unit shut off by ReLU passes nothing back, so its weights and inputs keep their
        // gradients.
        if (w.h[size_t(o)] <= 0) continue;
        const float d = w.dh[size_t(o)];
        g.f1.b[size_t(o)] += d;
        const float* wr = p.f1.w.data() + size_t(o) * p.f1.in;
        float* gr = g.f1.w.data() + size_t(o) * p.f1.in;
        for (int i = 0; i < p.f1.in; ++i) {
            gr[i] += d * w.p2[size_t(i)];
            w.dp2[size_t(i)] += d * wr[i];
        }
    }
    // Pooling sends each gradient only to the input that won; all others must be zero, hence the
    // clearing first. Outputs of zero are skipped because ReLU blocks them.
    std::fill(w.da2.begin(), w.da2.end(), 0.0f);
    for (size_t i = 0; i < w.dp2.size(); ++i)
        if (w.p2[i] > 0) w.da2[size_t(w.arg2[i])] += w.dp2[i];
    ConvBackward(p.c2, g.c2, w.p1.data(), w.da2.data(), w.dp1.data(), kH1, kW1);
    std::fill(w.da1.begin(), w.da1.end(), 0.0f);
    for (size_t i = 0; i < w.dp1.size(); ++i)
        if (w.p1[i] > 0) w.da1[size_t(w.arg1[i])] += w.dp1[i];
    // No gradient is needed for the picture itself, so null is passed and that work is saved.
    ConvBackward(p.c1, g.c1, w.x.data(), w.da1.data(), nullptr, kNetH, kNetW);
}

const std::vector<float>& Input(const Sample& s, bool binary) {
    return binary ? s.binary : s.grey;
}

Params Train(const std::vector<Sample>& data, bool binary, int jobs, std::mt19937& rng, const char* name) {
    Params p, velocity;
    p.Init(rng);
    // The momentum needs its sizes before the first update, not just zeros.
    velocity.Zero();
    std::vector<Work> work(static_cast<size_t>(jobs));
    std::vector<size_t> order(data.size());
    std::iota(order.begin(), order.end(), 0);
    constexpr int kEpochs = 8, kBatch = 32;
    for (int epoch = 0; epoch < kEpochs; ++epoch) {
        std::shuffle(order.begin(), order.end(), rng);
        // The step shrinks by 0.7 each epoch, from 0.02 in the first to about 0.0016 in the
        // eighth.
        const float rate = 0.02f * std::pow(0.7f, float(epoch));
        double loss = 0;
        int correct = 0;
        for (size_t start = 0; start < order.size(); start += kBatch) {
            const size_t end = std::min(order.size(), start + kBatch);
            std::vector<std::thread> threads;
            // The threads live for one batch. They share the weights for reading and write only to
            // their own Work.
            for (int j = 0; j < jobs; ++j)
                threads.emplace_back([&, j] {
                    Work& w = work[size_t(j)];
                    // Each worker takes every jobs-th sample of the batch: with 4 jobs worker 1
                    // takes positions 1, 5, 9 up to 29. The fixed split makes a run repeatable for
                    // a given number of jobs; another number sums the floats in another order and
                    // may give slightly different weights.
                    for (size_t i = start + size_t(j); i < end; i += size_t(jobs)) {
                        const Sample& s = data[order[i]];
                        if (Forward(p, w, Input(s, binary)) == s.label) ++w.correct;
                        Backward(p, w, s.label);
                    }
                });
            // All workers must be done before the update below changes the weights they read.
            for (auto& t : threads)
                t.join();
            // Divides by the true batch size, as the last batch of an epoch may hold fewer than 32
            // samples.
            const float scale = rate / float(end - start);
            auto params = p.all(), vel = velocity.all();
            std::vector<std::vector<std::vector<float>*>> grads;
            for (auto& w : work)
                grads.push_back(w.grad.all());
            for (size_t k = 0; k < params.size(); ++k) {
                auto& pv = *params[k];
                auto& vv = *vel[k];
                for (size_t i = 0; i < pv.size(); ++i) {
                    float gsum = 0;
                    // Adds up the gradients of all workers and clears them in the same pass, so
                    // that the next batch starts from zero.
                    for (auto& g : grads) {
                        gsum += (*g[k])[i];
                        (*g[k])[i] = 0;
                    }
                    // Momentum of 0.9 with a decay of 1e-4 that pulls every weight, and every
                    // bias, towards zero. `scale` divides by the batch size, so the decay is
                    // multiplied by it to have the same strength in a short batch.
                    vv[i] = 0.9f * vv[i] - scale * (gsum + 1e-4f * pv[i] * float(end - start));
                    pv[i] += vv[i];
                }
            }
        }
        // The figures are gathered while the weights are still changing, so they describe the
        // epoch as a whole and not the network at its end. The counters restart for the next
        // epoch.
        for (auto& w : work) {
            loss += w.loss;
            correct += w.correct;
            w.loss = 0;
            w.correct = 0;
        }
        std::printf("qvorientmodels: %s network epoch %d: loss %.4f, training accuracy %.1f %%\n", name,
                    epoch + 1, loss / double(data.size()), 100.0 * correct / double(data.size()));
        std::fflush(stdout);
    }
    return p;
}

// ---- Writing the models ----

void WriteWeights(const fs::path& file, const std::vector<float>& values) {
    std::ofstream out(file, std::ios::binary);
    // The file is a four-byte count of values followed by the raw floats, both in the machine's
    // byte order.
    const uint32_t header = uint32_t(values.size());
    out.write(reinterpret_cast<const char*>(&header), 4);
    out.write(reinterpret_cast<const char*>(values.data()), std::streamsize(values.size() * sizeof(float)));
    // A failed stream stays failed, so one test here catches an error in opening or in either
    // write.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string Description(bool rotated) {
    std::string d = "# Orientation network: two convolutions with pooling and two fully connected layers\n";
    d += "votes=3\n[data]\ntype=data\noutputs=data\nchannels=1\nheight=" + std::to_string(kNetH) +
         "\nwidth=" + std::to_string(kNetW) + "\n";
    std::string first = "data";
    // The turned network differs only by a rotate layer ahead of the first convolution. Both
    // descriptions name the same weight files, so one training serves the pair.
    if (rotated) {
        d += "[rotate]\ntype=rotate\ninputs=data\noutputs=turned\n";
        first = "turned";
    }
    // Adds a convolution, a ReLU that works in place by using one name for input and output, and a
    // pooling whose output is called name_pool. The names ending in _w and _b must match the files
    // WriteNetworks creates.
    auto conv = [&d](const std::string& name, const std::string& in, int filters, int size, int pad) {
        d += "[" + name + "]\ntype=conv\ninputs=" + in + "\noutputs=" + name + "\nweights=" + name +
             "_w\nbiases=" + name + "_b\nfilters=" + std::to_string(filters) +
             "\nwindowSize=" + std::to_string(size) + "\nwindowStride=1\npadding=" + std::to_string(pad) +
             "\n[" + name + "_relu]\ntype=neuron\ninputs=" + name + "\noutputs=" + name +
             "\nneuronType=RELU\n[" + name + "_pool]\ntype=pool\ninputs=" + name + "\noutputs=" + name +
             "_pool\npoolType=MAX\nwindowSize=2\nwindowStride=2\n";
    };
    conv("conv1", first, kC1, 5, 2);
    conv("conv2", "conv1_pool", kC2, 3, 1);
    d += "[fc1]\ntype=fc\ninputs=conv2_pool\noutputs=fc1\nweights=fc1_w\nbiases=fc1_b\nfilters=" +
         std::to_string(kF1) + "\n[fc1_relu]\ntype=neuron\ninputs=fc1\noutputs=fc1\nneuronType=RELU\n";
    d += "[fc2]\ntype=fc\ninputs=fc1\noutputs=fc2\nweights=fc2_w\nbiases=fc2_b\nfilters=" +
         std::to_string(kClasses) + "\n[prob]\ntype=softmax\ninputs=fc2\noutputs=prob\n";
    return d;
}

void WriteNetworks(const fs::path& engine, const Params& p) {
    fs::create_directories(engine / "model" / "weights");
    const fs::path w = engine / "model" / "weights";
    std::vector<float> first = p.c1.w;
    // The reader feeds unscaled pixels, and w * (x * scale) equals (w * scale) * x, so moving the
    // factor into the weights leaves the result unchanged. The biases are not multiplied by the
    // input and stay as trained.
    for (auto& v : first)
        v *= kInputScale;
    WriteWeights(w / "conv1_w", first);
    WriteWeights(w / "conv1_b", p.c1.b);
    WriteWeights(w / "conv2_w", p.c2.w);
    WriteWeights(w / "conv2_b", p.c2.b);
    WriteWeights(w / "fc1_w", p.f1.w);
    WriteWeights(w / "fc1_b", p.f1.b);
    WriteWeights(w / "fc2_w", p.f2.w);
    WriteWeights(w / "fc2_b", p.f2.b);
    std::ofstream(engine / "model" / "model.txt") << Description(false);
    std::ofstream(engine / "model" / "rotate_model.txt") << Description(true);
}

// Share of held-out patches the written pair (through the plug-in's loader and vote) labels right.
double CheckNetworks(const fs::path& engine, const std::vector<Sample>& heldOut, bool binary) {
    // The release function is the deleter, so a network that did load is freed also when the other
    // one fails and the exception leaves this function.
    std::unique_ptr<zarn::CnnEngine, void (*)(zarn::CnnEngine*)> upright(
        zarn::VESKCNN_Init(engine.c_str(), "%s/model/model.txt"), zarn::VESKCNN_Release);
    std::unique_ptr<zarn::CnnEngine, void (*)(zarn::CnnEngine*)> turned(
        zarn::VESKCNN_Init(engine.c_str(), "%s/model/rotate_model.txt"), zarn::VESKCNN_Release);
    if (!upright || !turned)
        throw std::runtime_error("the written networks of " + engine.string() + " do not load");
    int right = 0;
    for (const Sample& s : heldOut) {
        std::vector<zarn::Patch> patch{{kNetW, kNetH, Input(s, binary)}};
        // No sample carries the label -1, so if the vote leaves it untouched the patch counts as
        // wrong.
        int label = -1;
        float confidence = 0;
        zarn::PredictByOffsetAndConfidence(upright.get(), turned.get(), patch, label, confidence, true);
        right += label == s.label ? 1 : 0;
    }
    return heldOut.empty() ? 0.0 : double(right) / double(heldOut.size());
}

// ---- The text detector ----

constexpr int kTdW = 36, kTdH = 16, kStripH = 18;

struct TdFeature {
    // A box in window coordinates, within 36 × 16, read from one of the four gradient maps.
    int x, y, w, h, channel;
};

struct TdSample {
    // Ordered as DetectorFeatures returns them; Stump::feature indexes this vector and that list
    // alike.
    std::vector<float> values; // one per feature
    int label;                 // +1 text, -1 not
    double weight = 0;
};

std::vector<TdFeature> DetectorFeatures() {
    // Widths 6, 12, 18 and 36 have 6 + 5 + 4 + 1 = 16 places across the window, heights 4, 8 and
    // 16 have 4 + 3 + 1 = 8 places down it. Over four channels that makes 512 features.
    std::vector<TdFeature> f;
    for (int c = 0; c < 4; ++c)
        for (int w : {6, 12, 18, 36})
            for (int h : {4, 8, 16})
                for (int y = 0; y + h <= kTdH; y += 4)
                    for (int x = 0; x + w <= kTdW; x += 6)
                        f.push_back({x, y, w, h, c});
    return f;
}

// The feature values of every window along an 18-row strip, as the plug-in's detector reads them.
void DetectorWindows(const std::vector<uint8_t>& strip, int width, const std::vector<TdFeature>& features,
                     int label, std::vector<TdSample>& out) {
    // The right corners lie 36 columns past x and must still be inside the row, so the last start
    // is width - 37 and a strip narrower than 37 columns gives nothing.
    const int height = kStripH, e = width - kTdW - 1;
    if (e < 0) return;
    const size_t n = size_t(width) * height;
    std::vector<int32_t> sums(n);
    std::vector<int64_t> squares(n);
    std::vector<float> grad(4 * n);
    // The four maps lie one after another in a single buffer, each of n values.
    float* maps[4] = {grad.data(), grad.data() + n, grad.data() + 2 * n, grad.data() + 3 * n};
    zarn::GenIntMap(strip.data(), width, height, sums.data(), squares.data());
    zarn::GenGradMap(strip.data(), width, height, maps, 4);
    const size_t W = size_t(width);
    // Windows advance by half their width, so neighbours overlap by 18 columns.
    for (int x = 0; x <= e; x += kTdW / 2) {
        // The window's upper corners sit on row 1 and its lower ones on row 17, the last of the 18
        // rows. A box sum is then the difference of four corner values in a summed map.
        const size_t tl = W + size_t(x), tr = tl + kTdW, bl = tl + W * kTdH, br = tr + W * kTdH;
        const int64_t area = int64_t(kTdW) * kTdH;
        const int64_t sum = int64_t(sums[br]) - sums[tr] - sums[bl] + sums[tl];
        const int64_t sq = squares[br] - squares[tr] - squares[bl] + squares[tl];
        // Whole-number division drops the fraction: a sum of 58000 over 576 pixels gives a mean of
        // 100. The mean square below is cut in the same way before the step to float.
        const int64_t mean = sum / area;
        const float variance = float(sq / area) - float(mean) * float(mean);
        if (variance < 100) continue; // such windows score 0 without the model
        const float sigma = std::sqrt(variance);
        TdSample s{{}, label};
        for (const auto& f : features) {
            const float* m = maps[f.channel];
            const size_t c0 = W * size_t(f.y) + size_t(f.x), c1 = c0 + size_t(f.w), c2 = c0 + W * size_t(f.h),
                         c3 = c1 + W * size_t(f.h);
            // The feature's corners are offsets from the window's top left one. Dividing by the
            // box area makes boxes of different size comparable, and dividing by sigma takes out
            // the contrast of the strip.
            const float box = m[tl + c3] - m[tl + c1] - m[tl + c2] + m[tl + c0];
            s.values.push_back(box / float(f.w * f.h) / sigma);
        }
        out.push_back(std::move(s));
    }
}

void AddDetectorStrip(const Strip& s, const std::vector<TdFeature>& features, int label,
                      std::vector<TdSample>& out) {
    uint8_t* cut = nullptr;
    int32_t w = 0, h = 0;
    // Scales the whole strip to 18 rows. The rectangle names the last column and row, not the ones
    // past them, hence the - 1.
    zarn::ResizeImgCrop(cut, w, h, s.pixels.data(), s.width, s.height,
                        zarn::tagRECT{0, 0, s.width - 1, s.height - 1}, kStripH, 0);
    std::unique_ptr<uint8_t[]> hold(cut);
    // DetectorWindows takes the height for granted, so a cut of any other height is dropped here.
    if (!cut || h != kStripH) return;
    DetectorWindows(std::vector<uint8_t>(cut, cut + size_t(w) * size_t(h)), w, features, label, out);
}

struct Stump {
    // Index into the feature list. A value under the threshold yields `below`, one equal to it or
    // over it yields `above`; positive speaks for text.
    int feature;
    float threshold;
    float below, above; // leaf values
};

void Append(std::vector<uint8_t>& b, const void* v) {
    const auto* raw = static_cast<const uint8_t*>(v);
    // Copies exactly four bytes in the machine's order, so only four-byte values may be passed.
    b.insert(b.end(), raw, raw + 4);
}
void I32(std::vector<uint8_t>& b, int32_t v) {
    Append(b, &v);
}
void F32(std::vector<uint8_t>& b, float v) {
    Append(b, &v);
}

// One stage per stump; every stage but the last lets the window on, the last accepts a positive sum.
std::vector<uint8_t> DetectorBytes(const std::vector<Stump>& stumps, const std::vector<TdFeature>& features) {
    // The reader finds fields by their place alone, so adding or dropping one shifts all that
    // follow. The header takes 4 values and each stage 34, every one four bytes long: twelve
    // stumps make 16 + 12 * 136 = 1648 bytes.
    std::vector<uint8_t> b;
    for (int32_t v : {kTdW, kTdH, 0, int32_t(stumps.size())})
        I32(b, v);
    for (size_t k = 0; k < stumps.size(); ++k) {
        const Stump& s = stumps[k];
        const TdFeature& f = features[size_t(s.feature)];
        I32(b, 0);
        I32(b, 1);
        for (int32_t v : {0, 0, f.x, f.y, f.w, f.h, 0})
            I32(b, v);
        I32(b, 0); // no tables
        for (int32_t v : {0, 0, 0, f.channel, 0})
            I32(b, v);
        I32(b, 1);
        I32(b, 0);
        F32(b, s.threshold);
        I32(b, -1);
        I32(b, -2);
        I32(b, 3);
        for (float v : {0.0f, s.below, s.above})
            F32(b, v);
        // A stump adds at most about 6.9 either way, because TrainDetector limits the error to
        // 1e-6, so no sum comes near -1e30 and the early stages reject nothing.
        const float stageThreshold = k + 1 == stumps.size() ? 0.0f : -1e30f;
        for (float v : {0.0f, stageThreshold, 0.0f, 0.0f, 0.0f, 0.0f, 0.9f, 0.0f, 0.1f, 0.0f})
            F32(b, v);
    }
    return b;
}

// Discrete boosting of threshold stumps.
std::vector<Stump> TrainDetector(std::vector<TdSample>& samples, size_t featureCount, int rounds) {
    std::vector<Stump> stumps;
    if (samples.empty()) return stumps;
    // The weights start equal and add up to 1. That sum is restored after each round, so an error
    // below can be read as a share of the whole.
    for (auto& s : samples)
        s.weight = 1.0 / double(samples.size());
    std::vector<size_t> order(samples.size());
    for (int r = 0; r < rounds; ++r) {
        double bestError = 1.0;
        Stump best{0, 0, -1, 1};
        for (size_t f = 0; f < featureCount; ++f) {
            // Samples are sorted anew by each feature, so that one pass over them can try every
            // threshold.
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(),
                      [&](size_t a, size_t b) { return samples[a].values[f] < samples[b].values[f]; });
            // At first all weight lies above the threshold. The pass moves one sample at a time to
            // the lower side, so each candidate's error comes from four running sums instead of a
            // new count.
            double posAbove = 0, negAbove = 0;
            for (const auto& s : samples)
                (s.label > 0 ? posAbove : negAbove) += s.weight;
            double posBelow = 0, negBelow = 0;
            // Stops before the last sample, so there is always a next value to set the threshold
            // against.
            for (size_t i = 0; i + 1 < order.size(); ++i) {
                const TdSample& s = samples[order[i]];
                (s.label > 0 ? posBelow : negBelow) += s.weight;
                (s.label > 0 ? posAbove : negAbove) -= s.weight;
                const float v = s.values[f], next = samples[order[i + 1]].values[f];
                // Equal values cannot be parted by a threshold, so a candidate is tried only where
                // the value changes.
                if (v == next) continue;
                // text above the threshold, or text below it
                const double e1 = posBelow + negAbove, e2 = negBelow + posAbove;
                if (std::min(e1, e2) < bestError) {
                    bestError = std::min(e1, e2);
                    // With text weight 0.1 below and other weight 0.2 above, e1 is 0.3 and e2 is
                    // 0.7, so text is taken to lie above and the sign is positive. The threshold
                    // goes halfway between the two values.
                    const float sign = e1 <= e2 ? 1.0f : -1.0f;
                    best = {int(f), 0.5f * (v + next), -sign, sign};
                }
            }
        }
        // A perfect split has error 0, for which the logarithm below would be infinite.
        bestError = std::clamp(bestError, 1e-6, 1 - 1e-6);
        // The vote grows as the error falls: an error of 0.2 gives 0.5 * ln 4 = 0.69, an error of
        // 0.5 gives 0.
        const float alpha = float(0.5 * std::log((1 - bestError) / bestError));
        best.below *= alpha;
        best.above *= alpha;
        double total = 0;
        for (auto& s : samples) {
            const float h = s.values[size_t(best.feature)] < best.threshold ? best.below : best.above;
            // Rightly judged samples lose weight and wrong ones gain. At an error of 0.2 the
            // factors are 0.5 and 2, so both groups end at 0.4 before scaling and the next stump
            // must look at what this one missed.
            s.weight *= std::exp(-double(s.label) * double(h));
            total += s.weight;
        }
        for (auto& s : samples)
            s.weight /= total;
        stumps.push_back(best);
    }
    return stumps;
}

// Share of windows the written detector judges right.
double CheckDetector(const fs::path& folder, const std::vector<Strip>& text,
                     const std::vector<Strip>& other) {
    auto model = zarn::LoadTextDetector(folder.string());
    if (!model)
        throw std::runtime_error("the written text detector of " + folder.string() + " does not load");
    int right = 0, all = 0;
    // Cuts the strip just as training did, then lets the loaded detector score its windows. Each
    // window counts by itself, so long strips weigh more than short ones.
    auto judge = [&](const Strip& s, bool isText) {
        uint8_t* cut = nullptr;
        int32_t w = 0, h = 0;
        zarn::ResizeImgCrop(cut, w, h, s.pixels.data(), s.width, s.height,
                            zarn::tagRECT{0, 0, s.width - 1, s.height - 1}, kStripH, 0);
        std::unique_ptr<uint8_t[]> hold(cut);
        if (!cut) return;
        int count = 0;
        float contrast = 0;
        for (const auto& window : zarn::TextDetection(*model, cut, w, h, count, contrast)) {
            if (window.score == 0) continue; // flat windows
            ++all;
            right += (window.score > 0.5f) == isText ? 1 : 0;
        }
    };
    for (const auto& s : text)
        judge(s, true);
    for (const auto& s : other)
        judge(s, false);
    // Without any scored window the share is 0, not a division by zero.
    return all ? double(right) / all : 0.0;
}

// ---- Cache ----

uint64_t Fnv(uint64_t h, const std::string& bytes) {
    // The hash so far comes in as `h`, so calls can be chained over several strings. The unsigned
    // type keeps bytes above 127 from being sign-extended before the XOR.
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string CacheKey(const std::vector<std::string>& keyFiles) {
    uint64_t h = Fnv(1469598103934665603ull, kGeneratorVersion);
    for (const auto& f : keyFiles) {
        std::ifstream in(f, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + f);
        // The name goes in without its folder, so the same sources in another checkout give the
        // same key. The order of the files counts, since the hash runs on from one to the next.
        h = Fnv(h, fs::path(f).filename().string());
        h = Fnv(h, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    // Sixteen hexadecimal digits and the closing zero; the format pads with zeros, so every key
    // has the same length.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

void CopyTree(const fs::path& from, const fs::path& to) {
    // Merges into a folder that may already exist: files of the same name are replaced and others
    // stay. That is why main removes the old engine folders first.
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

int Generate(const fs::path& out, int jobs) {
    // One generator with a fixed seed feeds rendering, training and the detector in turn, so runs
    // repeat. A further draw anywhere changes everything that comes after it.
    std::mt19937 rng(20261219);
    std::vector<Sample> train, heldOut;
    std::printf("qvorientmodels: rendering pages\n");
    std::fflush(stdout);
    RenderSamples(train, heldOut, 30, 27, rng);
    std::printf("qvorientmodels: %zu training and %zu held-out patches\n", train.size(), heldOut.size());

    const fs::path greyFolder = out / "engine2", binaryFolder = out / "engine2_2";
    const Params grey = Train(train, false, jobs, rng, "grey");
    WriteNetworks(greyFolder, grey);
    // Trained on the same samples as the grey network, but from other starting weights and in
    // another order, since the generator has moved on.
    const Params binary = Train(train, true, jobs, rng, "binary");
    WriteNetworks(binaryFolder, binary);
    const double greyAccuracy = CheckNetworks(greyFolder, heldOut, false);
    const double binaryAccuracy = CheckNetworks(binaryFolder, heldOut, true);

    // The detector learns from text lines of every script, upright and half turned, against non-text
    // strips; the pages of seed 13 and above are kept for its check.
    std::vector<Strip> text, other, textCheck, otherCheck;
    {
        using qv::pagegen::Script;
        std::vector<std::pair<Script, uint32_t>> pages;
        // Seed 12 is used for Latin and Cjk only, and Cjk takes seed 14 in place of 13. That
        // leaves eight pages for training and six, one per script, for the check.
        for (uint32_t seed : {11u, 12u, 13u})
            for (Script script :
                 {Script::Latin, Script::Cjk, Script::Cyrillic, Script::Korean, Script::Arabic, Script::Thai})
                if (seed != 12u || script == Script::Latin || script == Script::Cjk)
                    pages.emplace_back(script, script == Script::Cjk && seed == 13u ? 14u : seed);
        for (auto [script, seed] : pages) {
            qv::pagegen::PageLayout layout;
            layout.script = script;
            layout.cjkText = qv::pagegen::CjkText::RandomHan;
            layout.seed = seed;
            // Seeds 11 and 14 give 13 points, seed 12 gives 9 and seed 13 gives 11.
            layout.fontPt = 9.0 + seed % 3 * 2;
            auto page = qv::pagegen::render(layout);
            if (!page) continue;
            for (size_t i = 0; i < page->lines.size(); ++i) {
                Strip s;
                if (!CutLine(*page, page->lines[i], false, 2, s)) continue;
                // Toned once before both copies are stored, so the upright and the turned strip
                // share the same levels and noise.
                Retone(s, rng);
                (seed >= 13 ? textCheck : text).push_back(s);
                (seed >= 13 ? textCheck : text).push_back(Rotated180(s));
            }
        }
        // Every fifth strip is kept for the check: 120 of 600, with 480 left for training.
        for (int i = 0; i < 600; ++i)
            (i % 5 == 0 ? otherCheck : other).push_back(BackgroundStrip(rng));
    }
    const auto features = DetectorFeatures();
    std::vector<TdSample> windows;
    for (const auto& s : text)
        AddDetectorStrip(s, features, 1, windows);
    for (const auto& s : other)
        AddDetectorStrip(s, features, -1, windows);
    // Twelve rounds give twelve stumps and thus twelve stages in the file.
    const auto stumps = TrainDetector(windows, features.size(), 12);
    const auto bytes = DetectorBytes(stumps, features);
    // Both folders receive the same bytes, so checking one of them below is enough. WriteNetworks
    // has already created the folders.
    for (const auto& folder : {greyFolder, binaryFolder}) {
        std::ofstream file(folder / "model.dat", std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) throw std::runtime_error("cannot write the text detector");
    }
    const double detectorAccuracy = CheckDetector(greyFolder, textCheck, otherCheck);

    std::printf("qvorientmodels: grey network pair, held-out patches labelled right: %.1f %% of %zu\n",
                100 * greyAccuracy, heldOut.size());
    std::printf("qvorientmodels: binary network pair, held-out patches labelled right: %.1f %% of %zu\n",
                100 * binaryAccuracy, heldOut.size());
    std::printf("qvorientmodels: text detector, held-out windows judged right: %.1f %%\n",
                100 * detectorAccuracy);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: qvorientmodels <output folder> [--cache <folder>] [--key <file>]... [--jobs N]\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::string cache;
    std::vector<std::string> keys;
    // The option is clamped to 1..8. Text that atoi cannot read counts as 0 and so becomes 1;
    // Train needs at least one worker.
    int jobs = 4;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--cache")
            cache = argv[i + 1];
        else if (option == "--key")
            keys.push_back(argv[i + 1]);
        else if (option == "--jobs")
            jobs = std::clamp(std::atoi(argv[i + 1]), 1, 8);
        else {
            std::fprintf(stderr, "qvorientmodels: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    try {
        // Stays empty without --cache, which also switches off the storing at the end.
        fs::path cached;
        if (!cache.empty()) {
            cached = fs::path(cache) / CacheKey(keys);
            // Only an entry with this marker is used. It is written after both model folders have
            // been copied, so its presence means the entry is whole.
            if (fs::exists(cached / "complete")) {
                fs::remove_all(out / "engine2");
                fs::remove_all(out / "engine2_2");
                CopyTree(cached / "models", out);
                std::printf("qvorientmodels: models taken from the cache %s\n", cached.c_str());
                return 0;
            }
        }
        // Clears what an earlier run left, so no old file can mix with the new models. Other
        // contents of the output folder are kept.
        fs::remove_all(out / "engine2");
        fs::remove_all(out / "engine2_2");
        fs::create_directories(out);
        if (int rc = Generate(out, jobs)) return rc;
        if (!cached.empty()) {
            // Written beside the final place first, so that a cut-short run leaves no half entry; a run
            // that finishes second keeps the entry already there.
            const fs::path partial = cached.string() + ".partial." + std::to_string(::getpid());
            fs::remove_all(partial);
            CopyTree(out / "engine2", partial / "models" / "engine2");
            CopyTree(out / "engine2_2", partial / "models" / "engine2_2");
            std::ofstream(partial / "complete") << kGeneratorVersion << "\n";
            std::error_code ec;
            // The form with an error code does not throw, so losing the race to another run only
            // discards the partial copy. The models in the output folder are already complete and
            // the run still succeeds.
            fs::rename(partial, cached, ec);
            if (ec) fs::remove_all(partial);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvorientmodels: %s\n", e.what());
        return 1;
    } catch (int code) {
        std::fprintf(stderr, "qvorientmodels: the plug-in refused the written models (%d)\n", code);
        return 1;
    }
    return 0;
}
