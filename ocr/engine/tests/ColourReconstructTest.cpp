// Ink re-estimation of anti-aliased strokes: weights, margins, the two estimators, and generated pages.
#include "colour/recognize/ColourReconstruct.h"
#include "colour/recognize/ColourSample.h"
#include "glyphread/Memory.h"
#include "qv/pagegen/ColourPage.h"
#include "qv/testing/FixedThresholdBinariser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A 24-bit DIB with rows top first (the recognition image's order).
struct Dib {
    std::vector<uint8_t> bytes;
    int w, h;
    // Header and pixels share one buffer, so the vector is sized before header() is used; a later
    // resize would invalidate that pointer. At 200 dpi the resolution becomes 20000 / 2.54,
    // truncated to 7874 pixels per metre.
    Dib(int width, int height, int dpi) : w(width), h(height) {
        bytes.assign(40 + stride() * h, 0);
        auto* hd = header();
        hd->biSize = 40;
        hd->biWidth = w;
        hd->biHeight = h;
        hd->biPlanes = 1;
        hd->biBitCount = 24;
        hd->biXPelsPerMeter = static_cast<int32_t>(dpi * 100 / 2.54);
    }
    // Rows are padded to a multiple of 4 bytes: 5 pixels need 120 bits, (120 + 31) / 32 = 4 words,
    // so 16 bytes.
    size_t stride() const { return ((static_cast<size_t>(w) * 24 + 31) / 32) * 4; }
    BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
    // Bytes are stored blue, green, red. Row y lies y strides after the header with no flip,
    // although biHeight is positive.
    void set(int x, int y, int r, int g, int b) {
        uint8_t* p = &bytes[40 + stride() * y + x * 3];
        p[0] = static_cast<uint8_t>(b), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(r);
    }
};

TEST(ColourReconstruct, BorderWeightsAreNotRenormalised) {
    // Full coverage of a 6 x 6 plane: inner weights sum the whole kernel, the corner only a quarter of it.
    const int w = 6, h = 6, bw = 18, bh = 18, stride = 3;
    // Each pixel is covered by 3 x 3 sub-pixels, one bit each: 18 bits a row, held in 3 bytes.
    std::vector<uint8_t> binary(static_cast<size_t>(stride) * bh, 0xFF);
    std::vector<float> weights(w * h);
    ASSERT_EQ(0, WeightsFromSubPixel(binary.data(), stride, bw, bh, w, h, weights.data()));
    // Pixel (2, 2) is the first whose 5 x 5 kernel lies wholly inside the plane, so its weight is
    // the full sum of 1.
    EXPECT_NEAR(1.0f, weights[2 * w + 2], 1e-6);
    // The kernel terms that stay inside the plane at pixel (0, 0): the centre, the neighbours one
    // and two pixels away along both axes, then the diagonal ones. They add up to about 0.709, and
    // a renormalised weight would be 1 instead.
    const double corner = 0.46842141327714976 + 2 * 0.06745583029591934 + 2 * 0.0405400579077124 +
                          0.009714092720649409 + 2 * 0.005838040680670973 + 0.0035085848950894808;
    EXPECT_NEAR(corner, weights[0], 1e-6);
    // A plane without any stroke is reported by its own return code, so callers can tell it from a
    // usable set of weights.
    std::vector<uint8_t> blank(binary.size(), 0);
    EXPECT_EQ(COLOUR_PLANE_NO_STROKE,
              WeightsFromSubPixel(blank.data(), stride, bw, bh, w, h, weights.data()));
}

TEST(ColourReconstruct, EstimatorsAndTheirClamping) {
    Dib plane(4, 1, 200);
    std::vector<float> weights = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int x = 0; x < 4; ++x)
        plane.set(x, 0, 90, 60, 30);
    // Areas are left, top, right, bottom with inclusive ends, so this one spans all four pixels.
    const VUMOOCR_AREA all{0, 0, 3, 0};
    int ink = -1, bg = -1;
    // With the last argument 0 both colours are unknown. Equal weights on equal pixels give only
    // one independent equation for the two, hence the singular system.
    calc_gbgw_inner(plane.header(), weights.data(), &all, &ink, &bg, 0);
    EXPECT_EQ(0, ink); // a singular system: 0 / 0 is written as 0
    EXPECT_EQ(0, bg);
    // Two pure pixels and two mixed ones: the least squares recover both colours.
    weights = {1.0f, 0.0f, 0.5f, 0.25f};
    // Each value is weight * 40 + (1 - weight) * 240, for example 0.25 * 40 + 0.75 * 240 = 190, so
    // the system has an exact solution.
    const int mix[4] = {40, 240, 140, 190};
    for (int x = 0; x < 4; ++x)
        plane.set(x, 0, mix[x], 0, 0);
    calc_gbgw_inner(plane.header(), weights.data(), &all, &ink, &bg, 0);
    EXPECT_NEAR(40, ink, 1);
    EXPECT_NEAR(240, bg, 1);
    // A known background: only the ink is solved; without weight nothing changes.
    ink = 7, bg = 240;
    calc_gbgw_inner(plane.header(), weights.data(), &all, &ink, &bg, 3);
    EXPECT_NEAR(40, ink, 1);
    std::vector<float> none(4, 0.0f);
    // All weights zero leave nothing to divide by, so the estimator must keep the caller's ink
    // instead of writing 0 as in the singular case above.
    ink = 7;
    calc_gbgw_inner(plane.header(), none.data(), &all, &ink, &bg, 3);
    EXPECT_EQ(7, ink);
}

TEST(ColourReconstruct, NeighbourWithinTheMarginIsCutAway) {
    const int w = 12, h = 12;
    std::vector<float> weights(w * h, 0.0f);
    // 0.9 * 255 truncates to 229, which counts as heavy.
    for (int x = 0; x < w; ++x)
        weights[2 * w + x] = 0.9f; // a neighbour's stroke two rows above
    for (int x = 0; x < w; ++x)
        weights[11 * w + x] = 0.5f; // light: (int)(0.5 * 255) = 127 is not heavy
    const VUMOOCR_AREA ch{4, 5, 7, 8};
    VUMOOCR_AREA rect{1, 0, 10, 11};
    SearchValidMargin(weights.data(), w, &ch, &rect);
    // The character starts at row 5. Rows 4 and 3 are free and row 2 is heavy, so the margin ends
    // at row 3, one short of the neighbour.
    EXPECT_EQ(3, rect.top);
    EXPECT_EQ(11, rect.bottom);
    EXPECT_EQ(1, rect.left);
    // A heavy stroke right beside the character stops at the character itself.
    for (int y = 0; y < h; ++y)
        weights[y * w + 8] = 1.0f;
    // The search narrows the rectangle in place, so it needs the full margin again before the
    // second run.
    rect = {1, 0, 10, 11};
    SearchValidMargin(weights.data(), w, &ch, &rect);
    // The character ends at column 7 and column 8 is heavy, so no margin is left on that side, but
    // the character's own box is not cut.
    EXPECT_EQ(7, rect.right);
}

// Ruled lines and separators take their weights from the binarisation module's sub-pixel binariser,
// found by name: once the fixed-threshold stand-in, once the engine's own.
class LineWeights : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { qv::testing::bindFixedThresholdBinariser(GetParam()); }
    // The binding outlives a single test, so the engine's own binariser is put back for whatever
    // runs next.
    void TearDown() override { qv::testing::bindFixedThresholdBinariser(false); }
};

INSTANTIATE_TEST_SUITE_P(Binariser, LineWeights, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // words are joined.
                             return std::string(info.param ? "FixedThreshold" : "Engine");
                         });

// A separator domain on a page of paper colour, its colour sampled beforehand.
struct SeparatorPage {
    Dib page;
    COLOR_PALETTE palette{};
    tagCellColor cell{};
    tagDomainColor sep{};
    // Points at a member of the same object, so a SeparatorPage must not be copied or moved. The
    // palette likewise holds the addresses of its colour slots.
    tagDomainColor* domains[1] = {&sep};
    SeparatorPage(int w, int h, const int paper[3]) : page(w, h, 200) {
        COLOR_PALETTE_initialize(&palette, 16, 0, nullptr);
        // Ends are inclusive, hence width and height minus one.
        cell.area = {0, 0, uint16_t(w - 1), uint16_t(h - 1)};
        sep.kind = 4;
        cell.domains = domains;
        cell.domainCount = 1;
        // The cell's fill carries the paper colour that the reconstruction takes as the known
        // ground; the palette has to be initialised before this lookup.
        COLOR_PALETTE_getRGBColor(&palette, &cell.fill, paper[0], paper[1], paper[2]);
    }
    ~SeparatorPage() { COLOR_PALETTE_destroy(&palette); }
};

TEST_P(LineWeights, SeparatorOnUniformPaperKeepsItsColour) {
    const int paper[3] = {240, 235, 220};
    SeparatorPage p(80, 40, paper);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            p.page.set(x, y, paper[0], paper[1], paper[2]);
    p.sep.area = {10, 19, 70, 20};
    // This colour occurs nowhere on the page. Without a stroke in the area there is nothing to
    // estimate from, so it has to survive the call; an estimate from the pixels would give the
    // paper.
    COLOR_PALETTE_getRGBColor(&p.palette, &p.sep.charColor, 10, 20, 30);
    ASSERT_EQ(0, ColorReconstruction(p.page.header(), &p.cell, 0, &p.palette));
    EXPECT_EQ(10, p.sep.charColor.color->R);
    EXPECT_EQ(30, p.sep.charColor.color->B);
}

// A three-pixel rule blurred as a scanner does (the weights' own kernel): the plain mean of its pixels
// is pale, the reconstruction finds the ink.
TEST_P(LineWeights, InkOfABlurredRule) {
    const int paper[3] = {250, 240, 210}, ink[3] = {20, 40, 170};
    const int w = 160, h = 40;
    SeparatorPage p(w, h, paper);
    // Ideal coverage of the rule before blurring: 1 on its 3 x 140 pixels, 0 elsewhere.
    std::vector<float> cover(static_cast<size_t>(w) * h, 0.0f);
    for (int y = 18; y <= 20; ++y)
        for (int x = 10; x <= 149; ++x)
            cover[static_cast<size_t>(y) * w + x] = 1.0f;
    // One axis of the separable kernel; it sums to 1, and 0.6844 squared is the 0.4684 centre
    // weight used in the border test above.
    const double k1[5] = {0.0592, 0.0986, 0.6844, 0.0986, 0.0592};
    double mean[3] = {0, 0, 0};
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double c = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    // Skipping positions outside the page loses nothing, because the rule stays at
                    // least 10 pixels from every edge and coverage there is 0.
                    if (yy >= 0 && yy < h && xx >= 0 && xx < w)
                        c += k1[dy + 2] * k1[dx + 2] * cover[static_cast<size_t>(yy) * w + xx];
                }
            int px[3];
            // Blends ink and paper by coverage and rounds. In the middle row away from the ends, c
            // is 0.6844 + 2 * 0.0986 = 0.8816, so red is 0.8816 * 20 + 0.1184 * 250 = 47.2, stored
            // as 47.
            for (int ch = 0; ch < 3; ++ch)
                px[ch] = static_cast<int>(c * ink[ch] + (1 - c) * paper[ch] + 0.5);
            p.page.set(x, y, px[0], px[1], px[2]);
            if (y >= 18 && y <= 20 && x >= 10 && x <= 149) {
                for (int ch = 0; ch < 3; ++ch)
                    mean[ch] += px[ch];
                ++n;
            }
        }
    p.sep.area = {10, 18, 149, 20};
    COLOR_PALETTE_getRGBColor(&p.palette, &p.sep.charColor, int(mean[0] / n), int(mean[1] / n),
                              int(mean[2] / n));
    // Red is about 47 in the middle row and 56 in the outer two, so the mean lies near 53, some 33
    // above the ink. The value is read now because the reconstruction replaces the colour.
    const int plainMiss = p.sep.charColor.color->R - ink[0];
    EXPECT_GT(plainMiss, 30); // the plain mean misses the ink
    ASSERT_EQ(0, ColorReconstruction(p.page.header(), &p.cell, 0, &p.palette));
    // Fetched after the call, since the slot may then refer to another palette entry.
    const RGBHSI* c = p.sep.charColor.color;
    std::printf("rule ink %d,%d,%d: plain mean %d off in red, reconstructed %d,%d,%d\n", ink[0], ink[1],
                ink[2], plainMiss, c->R, c->G, c->B);
    // The stand-in's coverage is the rule itself; the engine's Niblack widens it by a sub-pixel row.
    const int tolerance = GetParam() ? 3 : 16;
    EXPECT_NEAR(ink[0], c->R, tolerance);
    EXPECT_NEAR(ink[1], c->G, tolerance);
    EXPECT_NEAR(ink[2], c->B, tolerance);
    EXPECT_EQ(1, p.sep.charColor.color_set);
}

// Connected components of the ink mask as character boxes.
std::vector<VUMOOCR_AREA> components(const qv::pagegen::ColourPage& p) {
    std::vector<int> seen(p.mask.size(), 0);
    std::vector<VUMOOCR_AREA> out;
    std::vector<int> stack;
    for (int start = 0; start < p.width * p.height; ++start) {
        if (!p.mask[start] || seen[start]) continue;
        VUMOOCR_AREA a{uint16_t(start % p.width), uint16_t(start / p.width), uint16_t(start % p.width),
                       uint16_t(start / p.width)};
        int n = 0;
        stack = {start};
        // Pixels are marked when pushed, not when popped. Otherwise one reached from two
        // neighbours would be stacked twice and counted twice in n.
        seen[start] = 1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            ++n;
            const int x = i % p.width, y = i / p.width;
            a.left = std::min<uint16_t>(a.left, x), a.right = std::max<uint16_t>(a.right, x);
            a.top = std::min<uint16_t>(a.top, y), a.bottom = std::max<uint16_t>(a.bottom, y);
            for (int j : {i - 1, i + 1, i - p.width, i + p.width}) {
                // Besides leaving the page, a step may wrap around a row end: in a page 300 wide,
                // i + 1 from column 299 lands in column 0 of the next row. The column difference
                // of 299 rejects it.
                if (j < 0 || j >= p.width * p.height || (std::abs(j % p.width - x) > 1)) continue;
                if (p.mask[j] && !seen[j]) seen[j] = 1, stack.push_back(j);
            }
        }
        // Components under 12 pixels are dropped, as they offer too few samples for a colour
        // estimate.
        if (n >= 12) out.push_back(a);
    }
    return out;
}

TEST(ColourReconstruct, InkOfGeneratedAntiAliasedText) {
    struct Row {
        qv::pagegen::Rgb ink, ground;
    } rows[] = {
        {{200, 20, 20}, {255, 255, 255}}, {{20, 40, 170}, {250, 240, 210}}, {{10, 120, 40}, {250, 215, 220}}};
    // Scanner blur of 0.6 pixels, and sharp pages (anti-aliasing alone).
    for (double blur : {0.6, 0.0})
        for (int dpi : {150, 200, 300})
            for (const Row& r : rows) {
                qv::pagegen::ColourPageLayout layout;
                layout.dpi = dpi;
                // Two inches by one and a half at every resolution, for example 300 x 225 pixels
                // at 150 dpi.
                layout.widthPx = dpi * 2;
                layout.heightPx = dpi * 3 / 2;
                layout.ink = r.ink;
                layout.ground = r.ground;
                layout.blurSigma = blur;
                // When the environment variable ZZN is set, its integer value replaces the
                // layout's default noise, and the limits below are then checked on those pages.
                if (getenv("ZZN")) layout.noise = atoi(getenv("ZZN"));
                std::string err;
                const auto page = qv::pagegen::renderColourPage(layout, &err);
                ASSERT_TRUE(page) << err;
                Dib dib(page->width, page->height, dpi);
                const auto rowsTop = qv::pagegen::dib24Rows(*page);
                // Only pixel rows are copied, behind the 40-byte header; the smaller of the two
                // sizes keeps the copy inside both buffers.
                std::memcpy(dib.bytes.data() + 40, rowsTop.data(),
                            std::min(rowsTop.size(), dib.bytes.size() - 40));
                const auto boxes = components(*page);
                // Also guarantees that boxes[0] exists for the union computed below.
                ASSERT_GT(boxes.size(), 20u);

                // The ink mask as the sampling mask for the plain mean.
                const int rowBytes = (page->width + 7) / 8;
                std::vector<uint8_t> maskBits(static_cast<size_t>(rowBytes) * page->height, 0);
                // Packs the mask to one bit a pixel, highest bit first: x = 10 sets bit 0x20 of
                // byte 1.
                for (int y = 0; y < page->height; ++y)
                    for (int x = 0; x < page->width; ++x)
                        if (page->mask[static_cast<size_t>(y) * page->width + x])
                            maskBits[static_cast<size_t>(y) * rowBytes + x / 8] |= 0x80 >> (x % 8);
                VUMOOCR_IMAGE mask{};
                mask.rowBytes = static_cast<uint16_t>(rowBytes);
                mask.rows = static_cast<uint16_t>(page->height);
                mask.bits = maskBits.data();

                COLOR_PALETTE palette{};
                COLOR_PALETTE_initialize(&palette, 256, 0, nullptr);
                tagCellColor cell{};
                cell.area = {0, 0, uint16_t(page->width - 1), uint16_t(page->height - 1)};
                COLOR_PALETTE_getRGBColor(&palette, &cell.fill, r.ground[0], r.ground[1], r.ground[2]);
                tagDomainColor text{};
                text.owner = &cell;
                // Full size from the start, because list and the palette both keep addresses into
                // this vector.
                std::vector<tagCharColor> chars(boxes.size());
                std::vector<tagCharColor*> list(boxes.size());
                VUMOOCR_AREA all = boxes[0];
                for (size_t k = 0; k < boxes.size(); ++k) {
                    chars[k].imageArea = boxes[k];
                    list[k] = &chars[k];
                    all.left = std::min(all.left, boxes[k].left), all.top = std::min(all.top, boxes[k].top);
                    all.right = std::max(all.right, boxes[k].right),
                    all.bottom = std::max(all.bottom, boxes[k].bottom);
                    // Gives each character the plain mean of its masked pixels, which is both the
                    // starting colour and the baseline to beat.
                    ASSERT_EQ(0, GetRectColorArea(&mask, dib.header(), &boxes[k], &chars[k].charColor,
                                                  SAMPLE_FOREGROUND, &palette));
                }
                // The largest channel error of a character's colour; its mean over the characters.
                auto miss = [&](const tagCharColor& ch) {
                    const RGBHSI* c = ch.charColor.color;
                    return std::max(
                        {std::abs(c->R - r.ink[0]), std::abs(c->G - r.ink[1]), std::abs(c->B - r.ink[2])});
                };
                // Reads the characters' current colours at each call, so the same lambda serves
                // before and after the reconstruction.
                auto meanMiss = [&] {
                    double sum = 0;
                    for (const auto& ch : chars)
                        sum += miss(ch);
                    return sum / double(chars.size());
                };
                size_t plain = 0;
                for (const auto& ch : chars)
                    plain += miss(ch) <= 12;
                // Has to be taken before ColorReconstruction overwrites the sampled colours.
                const double plainMiss = meanMiss();
                tagRowColor row{};
                row.chars = list.data();
                row.charCount = static_cast<uint32_t>(list.size());
                tagRowColor* rowList[1] = {&row};
                text.rows = rowList;
                text.rowCount = 1;
                // The domain's flat list and its single row share the same character pointers, so
                // both views reach the same objects.
                text.chars = list.data();
                text.charCount = row.charCount;
                text.area = all;
                tagDomainColor* domains[1] = {&text};
                cell.domains = domains;
                cell.domainCount = 1;
                ASSERT_EQ(0, ColorReconstruction(dib.header(), &cell, 0, &palette));
                size_t good = 0;
                for (const auto& ch : chars)
                    good += miss(ch) <= 12;
                const double share = double(good) / double(chars.size());

                // Stroke weights of the whole text area against the true coverage, read back from the
                // page through the channel of largest contrast.
                BITMAPINFOHEADER* plane = nullptr;
                float* weights = nullptr;
                VUMOOCR_AREA rect{};
                // Plane and weights are allocated by the call and owned by the test afterwards.
                // The rectangle it returns is the origin for indexing the weights, not the text
                // area passed in.
                ASSERT_EQ(0, MakeWeightPlaneArea(dib.header(), &all, 1, &plane, &weights, 0, &rect));
                // The coverage below divides by this channel's contrast, so a weak channel would
                // magnify rounding. Blue ink 20,40,170 on 250,240,210 differs by 230, 200 and 40,
                // so red is used.
                int channel = 0;
                for (int k = 1; k < 3; ++k)
                    if (std::abs(r.ground[k] - r.ink[k]) > std::abs(r.ground[channel] - r.ink[channel]))
                        channel = k;
                auto weightShare = [&] {
                    double weightSum = 0, coverSum = 0;
                    for (int y = rect.top; y <= rect.bottom; ++y)
                        for (int x = rect.left; x <= rect.right; ++x) {
                            weightSum +=
                                weights[static_cast<size_t>(y - rect.top) * plane->biWidth + (x - rect.left)];
                            const int c = page->rgb[(static_cast<size_t>(y) * page->width + x) * 3 + channel];
                            // Inverts the blend of ink and ground: with ground 255 and ink 20, a
                            // value of 138 is 117 / 235, about 0.5. Clamping keeps values outside
                            // the two colours from counting as less than none or more than full.
                            coverSum += std::clamp(double(r.ground[channel] - c) /
                                                       (r.ground[channel] - r.ink[channel]),
                                                   0.0, 1.0);
                        }
                    return weightSum / coverSum;
                };
                // Measured before RedrawTextWeights, which changes the weights in place.
                const double textImageShare = weightShare();
                const RGBHSI ground{r.ground[0], r.ground[1], r.ground[2], 0, 0, 0, 0};
                ASSERT_EQ(0, RedrawTextWeights(plane, weights, ground));
                const double redrawnShare = weightShare();
                GR_FREE(plane);
                GR_FREE(weights);

                // The stroke weight ratios are only printed for comparison; no expectation depends
                // on them.
                std::printf("reconstruct blur %.1f dpi %d ink %d,%d,%d: %.3f within 12 (plain mask mean "
                            "%.3f) of %zu, mean miss %.1f (plain %.1f), stroke weights %.2f x coverage "
                            "(text image %.2f)\n",
                            blur, dpi, r.ink[0], r.ink[1], r.ink[2], share,
                            double(plain) / double(chars.size()), chars.size(), meanMiss(), plainMiss,
                            redrawnShare, textImageShare);
                // With 21 characters, 19 have to lie within 12 levels in every channel, since 18 /
                // 21 is only 0.857.
                EXPECT_GE(share, 0.90) << dpi << " dpi, blur " << blur;
                // Catches a reconstruction that keeps most characters within the limit but is on
                // average no better than the plain mean.
                EXPECT_LT(meanMiss(), plainMiss) << dpi << " dpi, blur " << blur;
                COLOR_PALETTE_destroy(&palette);
            }
}

} // namespace
