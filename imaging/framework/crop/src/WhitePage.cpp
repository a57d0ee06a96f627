// Blank-page judgement of a grey page: local contrast on a coarse grid inside the page margins, with
// an allowance of marks in proportion to the page; a page that passes is labelled once more so that
// a few large faint areas keep it.
#include "Crop.h"

#include "ImageLibs.h"
#include "Internal.h"
#include "MonoImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qvfw {
namespace {

constexpr int32_t kMemory = -1002;
constexpr int32_t kDepth = -1003;
// Keeps mm at 1 or more, which the divisions in JudgedArea need.
constexpr int32_t kMinResolution = 25; // the millimetre unit is resolution / 25

// The bounds x0..x1 and y0..y1 are inclusive; mm is whole pixels per millimetre, 12 at 300 dpi,
// and mx and my are the margins in pixels.
struct Area {
    int32_t W, H, mm, mx, my, x0, x1, y0, y1;
};

// The judged area inside the margins; false when it is empty.
bool JudgedArea(const KELVAIMG& img, Area* a) {
    a->W = img.nEndX - img.nStartX + 1;
    a->H = img.nEndY - img.nStartY + 1;
    a->mm = img.nXReso / 25;
    // Margins are 16 mm, or 4 mm along a side shorter than 158 mm. A page 2480 pixels wide at 300
    // dpi counts as 206 mm and loses 192 pixels on either side.
    a->mx = a->W / a->mm < 158 ? 4 * a->mm : 16 * a->mm;
    a->my = a->H / a->mm < 158 ? 4 * a->mm : 16 * a->mm;
    a->x0 = img.nStartX + a->mx;
    a->x1 = img.nEndX - a->mx;
    a->y0 = img.nStartY + a->my;
    a->y1 = img.nEndY - a->my;
    return a->x0 < a->x1 && a->y0 < a->y1;
}

bool BadImage(const KELVAIMG* img) {
    return img == nullptr || img->pData == nullptr || img->nDepth != 8 || img->nXReso < kMinResolution ||
           img->nYReso < kMinResolution;
}

// Grid spacing in pixels, 5 at 200 dpi and 7 at 300; the added 1 keeps it from being 0 below 50
// dpi.
int32_t Step(int32_t xRes) {
    return xRes / 50 + 1;
}

int32_t Distance(int32_t xRes, double scale) {
    const int32_t d = xRes >= 600 ? 6 : xRes < 300 ? 2 : 4;
    return int32_t(d * scale);
}

// Local contrast at (x, y): how much lighter the lightest of the four neighbours at distance d is.
int32_t Contrast(const KELVAIMG& img, int32_t x, int32_t y, int32_t d) {
    auto px = [&](int32_t xx, int32_t yy) {
        xx = std::clamp(xx, 0, img.nWidth - 1);
        yy = std::clamp(yy, 0, img.nHeight - 1);
        return int32_t(img.pData[size_t(yy) * img.nLineBytes + xx]);
    };
    const int32_t v = px(x, y);
    const int32_t D = std::max({px(x, y - d) - v, px(x, y + d) - v, px(x - d, y) - v, px(x + d, y) - v});
    return D > 0 ? D : 0;
}

// A null or out-of-range level counts as 0; callers add 2 to get an index into the five-entry
// tables below.
int32_t Level(const int32_t* level) {
    return level != nullptr && *level >= -2 && *level <= 2 ? *level : 0;
}
constexpr int32_t kCountFactor[5] = {20, 20, 24, 24, 30};
constexpr int32_t kThreshold[5] = {30, 35, 40, 45, 45};
constexpr int32_t kThreshold3[5] = {15, 20, 25, 30, 30};

// First and second generation grid.
int32_t JudgeGrid(const KELVAIMG* img, const int32_t* level, double scale) {
    if (BadImage(img)) return kDepth;
    Area a{};
    if (!JudgedArea(*img, &a)) return 0;
    const int32_t l = Level(level) + 2;
    const int32_t step = Step(img->nXReso), d = Distance(img->nXReso, scale);
    // Number of marks tolerated: at 300 dpi and level 0 it is 12 * 24 / 7 = 41, so the 42nd point
    // above the threshold makes the page not blank. Unlike in Grid3, the page's size has no part
    // in it.
    int32_t n = a.mm * kCountFactor[l] / step;
    for (int32_t y = a.y0; y <= a.y1; y += step)
        for (int32_t x = a.x0; x <= a.x1; x += step)
            if (Contrast(*img, x, y, d) > kThreshold[l]) {
                if (n == 0) return 0;
                --n;
            }
    return 1;
}

// Returns 1 when no dark area is large enough to keep the page, 0 when one is, or kMemory. Every
// fourth pixel in both directions goes into a percent histogram; the level from HistogramSplit,
// held to 190..210, then separates dark from light.
int32_t LabelCheck(const KELVAIMG& img) {
    Area a{};
    if (!JudgedArea(img, &a)) return 0;
    double hist[256] = {};
    int64_t samples = 0;
    for (int32_t y = a.y0; y <= a.y1; y += 4)
        for (int32_t x = a.x0; x <= a.x1; x += 4, ++samples)
            hist[img.pData[size_t(y) * img.nLineBytes + x]] += 1;
    for (double& h : hist)
        h = h * 100.0 / double(samples);
    const int32_t s = HistogramSplit(hist);
    if (s <= 128) return 1;
    const int32_t t = std::clamp(s, 190, 210);
    MonoImage dark;
    const int32_t w = a.x1 - a.x0, h = a.y1 - a.y0; // without the last row and column
    if (!dark.alloc(w, h)) return kMemory;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = img.pData + size_t(a.y0 + y) * img.nLineBytes + a.x0;
        for (int32_t x = 0; x < w; ++x)
            if (row[x] <= t) dark.set(x, y);
    }
    CLbl_data labels;
    if (!LabelArea(dark, 0, 0, w - 1, h - 1, &labels)) return kMemory;
    // An area keeps the page only if its box spans 8 mm both ways, 94 pixels at 300 dpi, so a long
    // thin rule does not.
    const auto spanX = int32_t(img.nXReso * 8 / 25.4), spanY = int32_t(img.nYReso * 8 / 25.4);
    for (int64_t i = 1; i <= labels.count; ++i) {
        const KRECT& r = labels.rects[i];
        if (r.x2 - r.x1 >= spanX && r.y2 - r.y1 >= spanY) return 0;
    }
    return 1;
}

// The third-generation grid. With `carrier` the points near the centre lines take no part.
int32_t Grid3(const KELVAIMG& img, const Area& a, int32_t level, bool isCarrierSheet, bool carrier,
              uint32_t* index) {
    const int32_t b = kCountFactor[level + 2];
    const int32_t T = kThreshold3[level + 2] + (isCarrierSheet ? 15 : 0);
    const double scale = isCarrierSheet ? 2.0 : 1.0;
    const int32_t step = Step(img.nXReso), d = Distance(img.nXReso, scale);
    const double a4w = std::trunc(img.nXReso * 210 / 25.4) + 1, a4h = std::trunc(img.nYReso * 297 / 25.4) + 1;
    // Scales the tolerance with the page: at 300 dpi and level 1 a page of a4w x a4h pixels is
    // allowed 41 marks, and one of half that area 20.
    const auto allowed = int64_t(double(a.mm * b / step) * (double(a.W) * double(a.H)) / (a4w * a4h));
    int64_t n = allowed;
    const bool allStrict = int32_t(a.W * 25.4 / img.nXReso) > 88 && int32_t(a.H * 25.4 / img.nYReso) > 88;
    // A strip one margin wide about the middle; like the strips along the judged area's borders it
    // gets the higher limits, unless both sides of the page exceed 88 mm.
    const int32_t ya = a.y0 + (a.y1 - a.y0 + 1 - a.my) / 2, yb = a.y0 + (a.y1 - a.y0 + 1 + a.my) / 2;
    const int32_t xa = a.x0 + (a.x1 - a.x0 + 1 - a.mx) / 2, xb = a.x0 + (a.x1 - a.x0 + 1 + a.mx) / 2;
    // Centre lines of the carrier-sheet grid (0 when a line does not exist).
    const bool rowCentre = a.W - 1 >= img.nXReso + a.mm, columnCentre = a.H - 1 >= img.nXReso + a.mm;
    // With 0 the skip tests below match nothing on a page that starts at row and column 0, because
    // the judged area begins at least 4 mm in.
    const int32_t cy = rowCentre ? img.nStartY + a.H / 2 : 0, cx = columnCentre ? img.nStartX + a.W / 2 : 0;
    std::vector<uint32_t> hist(256, 0);
    for (int32_t y = a.y0; y <= a.y1; y += step) {
        if (carrier && y > cy - a.mm && y < cy + a.mm) continue;
        const bool relaxedRow = y < a.y0 + a.my || (y > ya && y < yb) || y > a.y1 - a.my + 1;
        for (int32_t x = a.x0; x <= a.x1; x += step) {
            if (carrier && x > cx - a.mm && x < cx + a.mm) continue;
            const bool relaxed =
                !allStrict && (relaxedRow || x < a.x0 + a.mx || (x > xa && x < xb) || x > a.x1 - a.mx + 1);
            // With T = 30 a strict point is a mark above 30 and faint from 16 to 30; a relaxed one
            // is a mark above 45 and faint from 31 to 45.
            const int32_t upper = relaxed ? T + 15 : T, lower = relaxed ? T : T - 15;
            const int32_t D = Contrast(img, x, y, d);
            if (D > upper) {
                if (n == 0) return 0;
                --n;
            } else if (D > lower) {
                ++hist[size_t(D)];
            }
        }
    }
    // The sum of faint points starts from what *index already holds, so the caller must set it. A
    // sum below the tolerance is reported as 0: with 41 allowed, 40 gives 0 and 41 gives 41. A
    // page rejected in the loop leaves *index untouched.
    uint64_t sum = *index;
    for (uint32_t h : hist)
        sum += h;
    *index =
        sum >= uint64_t(std::max<int64_t>(allowed, 0)) ? uint32_t(std::min<uint64_t>(sum, UINT32_MAX)) : 0;
    return 1;
}

} // namespace

int32_t KelvaJugWhitePaper(const KELVAIMG* img, const int32_t* level, void*) {
    return JudgeGrid(img, level, 1.0);
}

int32_t KelvaJugWhitePaper2(const KELVAIMG* img, const int32_t* level, void*, void*,
                            const uint8_t* doubleDistance) {
    return JudgeGrid(img, level, doubleDistance != nullptr && *doubleDistance != 0 ? 2.0 : 1.0);
}

int32_t KelvaJugWhitePaper3(const KELVAIMG* img, const int32_t* level, void*, void*,
                            const KELVAJDGWP_OPTION* option, uint32_t* index) {
    if (BadImage(img)) return kDepth;
    uint32_t unused = 0;
    if (index == nullptr) index = &unused;
    const bool isCarrierSheet = option != nullptr && option->isCarrierSheet == 1;
    const bool carrierMode = isCarrierSheet && option->carrierSheetMode == 2;
    KELVAIMG page = *img;
    // Holds the pixels that page points to after the reduction, so it has to live as long as page
    // is used.
    std::vector<uint8_t> reduced;
    if (img->nXReso >= 600) {
        const int32_t w = img->nWidth / 4, h = img->nHeight / 4;
        try {
            reduced.assign(size_t(w) * size_t(h), 0);
        } catch (const std::bad_alloc&) {
            return kDepth;
        }
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Mean of a 4 x 4 block; sixteen times 255 shifted right by 4 is 255, so it fits a
                // byte. Left-over rows and columns at the far ends are dropped.
                int32_t sum = 0;
                for (int32_t dy = 0; dy < 4; ++dy)
                    for (int32_t dx = 0; dx < 4; ++dx)
                        sum += img->pData[size_t(4 * y + dy) * img->nLineBytes + 4 * x + dx];
                reduced[size_t(y) * w + x] = uint8_t(sum >> 4);
            }
        page = KELVAIMG{reduced.data(),  8, 0, w,     h,    w, w * h, img->nXReso / 4,
                        img->nYReso / 4, 0, 0, w - 1, h - 1};
    }
    Area a{};
    if (!JudgedArea(page, &a)) return 0;
    const int32_t l = Level(level);
    int32_t result = Grid3(page, a, l, isCarrierSheet, false, index);
    // Labelling runs just for pages that pass the grid. In carrier mode 2 a rejection by either
    // step leads to a second grid without the points near the centre line, unless both centre
    // lines exist.
    if (result == 1) result = LabelCheck(page);
    if (result < 0) return result;
    if (result == 0 && carrierMode) {
        const bool rowCentre = a.W - 1 >= page.nXReso + a.mm, columnCentre = a.H - 1 >= page.nXReso + a.mm;
        if (rowCentre && columnCentre) return 0;
        result = Grid3(page, a, l, isCarrierSheet, true, index);
    }
    return result;
}

int32_t QDIsWhitePage(QVIMG* image, ImageDescriptionExHandle desc, int32_t lengthLimit, uint32_t* index,
                      uint8_t, int32_t, int32_t carrierSheetMode) {
    if (image == nullptr || desc == nullptr || *desc == nullptr) return kDepth;
    KELVAIMG view{};
    QVIMG2KELVAIMG(image, desc, &view);
    // A limit of 0 means none, and one at or beyond the image's height changes nothing. Moving
    // nEndY shortens the judged area, while nHeight bounds the neighbour reads in Contrast.
    if (lengthLimit != 0 && lengthLimit < view.nHeight) {
        view.nHeight = lengthLimit;
        view.nEndY = lengthLimit - 1;
    }
    const int32_t level = 1;
    KELVAJDGWP_OPTION option{};
    // A positive mode raises Grid3's thresholds by 15 and doubles the neighbour distance; mode 2
    // also enables the second grid.
    if (carrierSheetMode > 0) {
        option.isCarrierSheet = 1;
        option.carrierSheetMode = carrierSheetMode;
    }
    return KelvaJugWhitePaper3(&view, &level, nullptr, nullptr, &option, index);
}

} // namespace qvfw
