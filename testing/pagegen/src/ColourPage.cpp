/*
 * Turns a rendered grey text page into a colour one with chosen ink and ground, and keeps a mask
 * of the true ink pixels. The mask is taken from the sharp page, before blur and noise touch the
 * colours, so it stays exact however poor the picture becomes. The rows can then be exported as a
 * 24-bit bitmap.
 */
#include "qv/pagegen/ColourPage.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace qv::pagegen {

namespace {

// Separable Gaussian blur of one interleaved channel set.
void blur(std::vector<uint8_t>& rgb, int w, int h, double sigma) {
    // Three sigma on each side holds nearly all the weight; sigma 1 gives seven weights. Sigma
    // must be above zero, which the caller checks.
    const int r = std::max(1, int(std::ceil(3.0 * sigma)));
    std::vector<double> k(size_t(2 * r + 1));
    double sum = 0.0;
    for (int i = -r; i <= r; ++i)
        sum += k[size_t(i + r)] = std::exp(-0.5 * i * i / (sigma * sigma));
    // Weights that add up to 1 leave an even area at its own brightness.
    for (double& v : k)
        v /= sum;
    // The horizontal pass stays in doubles, so values are rounded only once, after the vertical
    // pass.
    std::vector<double> tmp(rgb.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                double a = 0.0;
                for (int i = -r; i <= r; ++i) {
                    const int xx = std::clamp(x + i, 0, w - 1);
                    a += k[size_t(i + r)] * rgb[(size_t(y) * w + xx) * 3 + c];
                }
                tmp[(size_t(y) * w + x) * 3 + c] = a;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                double a = 0.0;
                for (int i = -r; i <= r; ++i) {
                    const int yy = std::clamp(y + i, 0, h - 1);
                    a += k[size_t(i + r)] * tmp[(size_t(yy) * w + x) * 3 + c];
                }
                rgb[(size_t(y) * w + x) * 3 + c] = uint8_t(std::clamp(std::lround(a), 0L, 255L));
            }
}

} // namespace

long ColourPage::inkPixels() const {
    return long(std::count(mask.begin(), mask.end(), uint8_t{1}));
}

std::optional<ColourPage> renderColourPage(const ColourPageLayout& layout, std::string* error) {
    PageLayout text;
    text.dpi = layout.dpi;
    text.widthPx = layout.widthPx;
    text.heightPx = layout.heightPx;
    text.script = layout.script;
    text.fontPt = layout.fontPt;
    text.marginInch = layout.marginInch;
    text.lineCount = layout.lineCount;
    text.seed = layout.seed;
    auto grey = render(text, error);
    if (!grey) return std::nullopt;
    ColourPage page;
    page.width = grey->width;
    page.height = grey->height;
    page.dpi = grey->dpi;
    const size_t n = size_t(page.width) * page.height;
    page.rgb.resize(n * 3);
    page.mask.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Grey 127 gives 0.502 and counts as ink, 128 gives 0.498 and does not. The same fraction
        // mixes the two colours.
        const double a = (255 - grey->grey[i]) / 255.0; // glyph coverage
        page.mask[i] = a >= 0.5;
        for (int c = 0; c < 3; ++c)
            page.rgb[i * 3 + c] = uint8_t(std::lround(layout.ground[c] * (1.0 - a) + layout.ink[c] * a));
    }
    if (layout.blurSigma > 0.0) blur(page.rgb, page.width, page.height, layout.blurSigma);
    if (layout.noise > 0) {
        // Added after the blur, which would otherwise smooth it away. Seeding from the layout
        // makes the noise repeatable.
        std::mt19937 rng(layout.seed);
        std::uniform_int_distribution<int> d(-layout.noise, layout.noise);
        for (uint8_t& v : page.rgb)
            v = uint8_t(std::clamp(int(v) + d(rng), 0, 255));
    }
    return page;
}

// Rows are padded with zeros to four bytes, so five pixels take 16, and red and blue change
// places. With bottomUp the last page row comes first.
std::vector<uint8_t> dib24Rows(const ColourPage& page, bool bottomUp) {
    const size_t stride = (size_t(page.width) * 3 + 3) & ~size_t{3};
    std::vector<uint8_t> out(stride * page.height, 0);
    for (int y = 0; y < page.height; ++y) {
        const int src = bottomUp ? page.height - 1 - y : y;
        for (int x = 0; x < page.width; ++x) {
            const uint8_t* p = &page.rgb[(size_t(src) * page.width + x) * 3];
            uint8_t* d = &out[size_t(y) * stride + size_t(x) * 3];
            d[0] = p[2];
            d[1] = p[1];
            d[2] = p[0];
        }
    }
    return out;
}

} // namespace qv::pagegen
