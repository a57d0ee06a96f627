/*
 * Cuts one text line out as a binary and a grey image and gives it a similarity, which becomes 0
 * when the cut does not look like usable text. Both extraction functions reset the record first,
 * then either copy a thick line from the reduced page or resample a thin one from the full page,
 * binarise it and move its edges to places of little ink. Boxes and windows are in reduced pixels
 * with both ends included, while positions in a crop are in resampled pixels. The record owns the
 * two images, and the failure paths free whatever was already made.
 */
#include "LineImage.h"

#include "Binarization.h" // TBinaryOrientation
#include "LineChecks.h"
#include "PagePrep.h" // GlobalOtsu, AdaptiveSurface

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace tryzarn {

namespace {

using zarn::tagRECT;
using zarn::TEXT_IMAGE;
using zarn::TEXTLINE;

// w and h count pixels with both box ends included; m is the smaller of the two and serves as the
// line's thickness in every limit below.
struct Shape {
    int64_t w, h, m;
    bool horizontal;
};

Shape Measure(const tagRECT& b) {
    Shape s;
    s.w = b.right - b.left + 1;
    s.h = b.bottom - b.top + 1;
    // The comparison is strict, so a square box counts as vertical.
    s.horizontal = s.h < s.w;
    s.m = std::min(s.w, s.h);
    return s;
}

tagRECT Clamp(tagRECT r, int64_t width, int64_t height) {
    r.left = std::max<int64_t>(r.left, 0);
    r.top = std::max<int64_t>(r.top, 0);
    r.right = std::min<int64_t>(r.right, width - 1);
    r.bottom = std::min<int64_t>(r.bottom, height - 1);
    return r;
}

bool Empty(const tagRECT& r) {
    return r.right < r.left || r.bottom < r.top;
}

// Needs a non-empty rectangle that lies inside the rows, since the sizes become unsigned and
// nothing is bounds-checked here.
std::vector<uint8_t> Cut(uint8_t* const* rows, const tagRECT& r) {
    const size_t w = size_t(r.right - r.left + 1), h = size_t(r.bottom - r.top + 1);
    std::vector<uint8_t> out(w * h);
    for (size_t y = 0; y < h; ++y)
        std::memcpy(out.data() + y * w, rows[r.top + int64_t(y)] + r.left, w);
    return out;
}

// A rectangle of an image `stride` bytes wide into a new[] buffer; null when memory ran out.
uint8_t* CutOut(const uint8_t* image, int64_t stride, int64_t l, int64_t t, int64_t r, int64_t b) {
    const size_t w = size_t(r - l + 1), h = size_t(b - t + 1);
    // A failed allocation gives null here instead of std::bad_alloc, so callers have to test the
    // pointer as well as catch the exception from the vectors.
    uint8_t* out = new (std::nothrow) uint8_t[std::max<size_t>(w * h, 1)];
    if (out == nullptr) return nullptr;
    for (size_t y = 0; y < h; ++y)
        std::memcpy(out + y * w, image + size_t(t + int64_t(y)) * size_t(stride) + size_t(l), w);
    return out;
}

// Stretches the grey levels present to 0..255.
void Stretch(std::vector<uint8_t>& p) {
    if (p.empty()) return;
    const auto [lo, hi] = std::minmax_element(p.begin(), p.end());
    const int l = *lo, h = *hi;
    // A flat crop stays as it is, which also keeps the division below from dividing by zero.
    // Otherwise levels 50..150 spread out so that 100 becomes 50 * 255 / 100 = 127.
    if (l == h) return;
    for (uint8_t& v : p)
        v = uint8_t((int(v) - l) * 255 / (h - l));
}

// The standard deviation of the grey rows over the rectangle; 0 for an empty one.
double Deviation(uint8_t* const* rows, int64_t l, int64_t t, int64_t r, int64_t b) {
    double sum = 0, squares = 0;
    int64_t n = 0;
    for (int64_t y = t; y <= b; ++y)
        for (int64_t x = l; x <= r; ++x) {
            const double v = rows[y][x];
            sum += v;
            squares += v * v;
            ++n;
        }
    if (n == 0) return 0;
    const double mean = sum / double(n);
    // Rounding can push the variance of a flat area slightly below zero, so it is held at 0 before
    // the square root.
    return std::sqrt(std::max(0.0, squares / double(n) - mean * mean));
}

// The orientation binarisation of a grey crop (kept intact), as 0 ink and 255 paper. False when the
// binarisation refused the crop (too small or without memory): `out` is then untouched.
bool OrientationBinary(const std::vector<uint8_t>& grey, int64_t w, int64_t h, std::vector<uint8_t>& out) {
    int32_t params[zarn::kParamCount] = {};
    params[2] = 25;
    params[8] = 5;
    params[9] = 4;
    params[11] = 1;
    params[13] = 10;
    params[14] = 50;
    params[15] = 50;
    int32_t status[zarn::kStatusCount] = {};
    std::vector<uint8_t> scratch(grey), result(grey.size());
    if (zarn::TBinaryOrientation(scratch.data(), result.data(), int(h), int(w), 4, params, 7, status) != 0)
        return false;
    // Negating as an unsigned byte turns 1 into 255 and leaves 0 alone, which gives the polarity
    // that Profiles counts by.
    for (uint8_t& v : result)
        v = uint8_t(-v);
    out.swap(result);
    return true;
}

// The position of least ink: `start`, replaced in scan order from `from` to `to` by each position of
// strictly less ink.
int64_t LeastInk(const std::vector<int32_t>& ink, int64_t start, int64_t from, int64_t to) {
    const int64_t n = int64_t(ink.size());
    if (n == 0) return 0;
    int64_t best = std::clamp<int64_t>(start, 0, n - 1);
    // The scan may run either way, so among equal minima the one met first, nearest `from`, wins.
    const int64_t step = to >= from ? 1 : -1;
    // Positions outside the profile are skipped rather than read. This matters when the margin is
    // 0 and a caller's scan starts at -1.
    for (int64_t p = from; step > 0 ? p <= to : p >= to; p += step)
        if (p >= 0 && p < n && ink[size_t(p)] < ink[size_t(best)]) best = p;
    return best;
}

// Black pixels of each column over rows r0..r1 and of each row over columns c0..c1.
void Profiles(const std::vector<uint8_t>& image, int64_t w, int64_t h, int64_t r0, int64_t r1, int64_t c0,
              int64_t c1, std::vector<int32_t>& columns, std::vector<int32_t>& rows) {
    columns.assign(size_t(w), 0);
    rows.assign(size_t(h), 0);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            if (image[size_t(y * w + x)] != 0) continue;
            if (y >= r0 && y <= r1) ++columns[size_t(x)];
            if (x >= c0 && x <= c1) ++rows[size_t(y)];
        }
}

// A full-resolution crop of `window` (reduced coordinates), each pixel the mean of a step x step block.
std::vector<uint8_t> DownSampled(uint8_t* const* page, int32_t W, int32_t H, const tagRECT& window,
                                 int32_t factor, int32_t step, int64_t& cw, int64_t& ch) {
    // The division drops an incomplete last block: 50 reduced pixels at factor 4 and step 3 give
    // 200 / 3 = 66 columns.
    cw = (window.right - window.left + 1) * factor / step;
    ch = (window.bottom - window.top + 1) * factor / step;
    std::vector<uint8_t> out(size_t(cw) * size_t(ch));
    const int64_t x0 = window.left * factor, y0 = window.top * factor;
    for (int64_t y = 0; y < ch; ++y)
        for (int64_t x = 0; x < cw; ++x) {
            int64_t sum = 0;
            // Pixels beyond the right or bottom of the page count as white paper. Negative
            // positions are not tested, so the window must already be clamped at 0.
            for (int64_t yy = y0 + y * step; yy < y0 + (y + 1) * step; ++yy)
                for (int64_t xx = x0 + x * step; xx < x0 + (x + 1) * step; ++xx)
                    sum += yy < H && xx < W ? page[yy][xx] : 255;
            out[size_t(y * cw + x)] = uint8_t(sum / (int64_t(step) * step));
        }
    return out;
}

// The nominal extent of the line inside a crop of `window` at `step` crop pixels per factor reduced
// pixels, with the tolerance of the edge searches.
struct Extent {
    int64_t P, Qx, Qy, T;
};

// P is the margin in crop pixels, Qx and Qy are where the line's last reduced column and row
// begin, and T is about two thirds of the margin. With E = 4, factor 4 and step 2, P is 8 and T is
// 16 / 3 = 5; a window over columns 96..163 puts Qx at 63 * 4 / 2 = 126.
Extent Nominal(const tagRECT& window, int64_t E, int32_t factor, int32_t step) {
    Extent e;
    e.P = factor * E / step;
    e.Qx = (window.right - E - window.left) * factor / step;
    e.Qy = (window.bottom - E - window.top) * factor / step;
    e.T = (2 * factor * E / step) / 3;
    return e;
}

// The record's images over the found extent of the crop; false when memory ran out.
bool Take(TEXT_IMAGE* rec, const std::vector<uint8_t>& binary, const std::vector<uint8_t>& grey, int64_t cw,
          int64_t l, int64_t t, int64_t r, int64_t b, bool horizontal) {
    // Crossed edges are not a failure: the record gets zero size and no images, so a true result
    // does not mean that images exist.
    if (r < l || b < t) {
        rec->width = rec->height = 0;
        rec->similarity = 0;
        return true;
    }
    rec->width = int32_t(r - l + 1);
    rec->height = int32_t(b - t + 1);
    rec->image = CutOut(binary.data(), cw, l, t, r, b);
    rec->grey = CutOut(grey.data(), cw, l, t, r, b);
    // One image may exist when the other failed; it stays in the record for the caller to release.
    if (rec->image == nullptr || rec->grey == nullptr) return false;
    const double length = horizontal ? rec->width : rec->height;
    const double thickness = horizontal ? rec->height : rec->width;
    // A line shorter than 3.5 thicknesses keeps its images but loses its similarity: 100 long and
    // 30 thick falls short of 105.
    if (thickness == 0 || length < 3.5 * thickness) rec->similarity = 0;
    return true;
}

// The reduced-scale branch: the crop's images from the reduced page, with the same-scale similarity.
// `orientation` binarises the crop again with the orientation form when its contrast is high enough.
bool Reduced(uint8_t* const* layer, uint8_t* const* reference, uint8_t* const* grey, const tagRECT& crop,
             int32_t factor, bool horizontal, bool orientation, TEXT_IMAGE* rec) {
    rec->vertical = horizontal ? 0 : 1;
    rec->width = int32_t(crop.right - crop.left + 1);
    rec->height = int32_t(crop.bottom - crop.top + 1);
    const std::vector<uint8_t> binary = Cut(layer, crop), greyCut = Cut(grey, crop);
    // The stretched Otsu image serves only the similarity test. The binary image stored in the
    // record comes from the layer or the orientation form, and the stored grey image is the
    // unstretched cut.
    std::vector<uint8_t> stretched(greyCut), otsu(greyCut.size());
    Stretch(stretched);
    zarn::GlobalOtsu(rec->width, rec->height, stretched.data(), otsu.data());
    binary_simliarity_samesize(reference, layer, crop, otsu.data(), &rec->similarity);
    rec->scale = factor;
    std::vector<uint8_t> chosen(binary);
    // The second binarisation is skipped when the similarity is already 0. The deviation is taken
    // on the unstretched grey page, because stretching would hide a low contrast.
    if (orientation && rec->similarity != 0 &&
        Deviation(grey, crop.left, crop.top, crop.right - 1, crop.bottom - 1) >= 16.0) {
        // A crop the orientation form refuses keeps the layer's strokes.
        OrientationBinary(stretched, rec->width, rec->height, chosen);
    }
    rec->image = CutOut(chosen.data(), rec->width, 0, 0, rec->width - 1, rec->height - 1);
    rec->grey = CutOut(greyCut.data(), rec->width, 0, 0, rec->width - 1, rec->height - 1);
    return rec->image != nullptr && rec->grey != nullptr;
}

// Only a kOverSegmented verdict clears the similarity; kChecksNoMemory leaves it unchanged. The
// images stay in the record either way.
void OverSegmentation(TEXT_IMAGE* rec) {
    if (rec->similarity != 0 && rec->image != nullptr &&
        is_over_segmented(rec->image, rec->width, rec->height) == kOverSegmented)
        rec->similarity = 0;
}

// Overwrites the image pointers without freeing them, so a record that is used again must go
// through ReleaseLineImage first.
void Start(const TEXTLINE& line, TEXT_IMAGE* rec) {
    rec->width = rec->height = 0;
    rec->image = rec->grey = nullptr;
    rec->box = line.box;
    rec->scale = 1;
    rec->similarity = 0;
    rec->underlined = 0;
    rec->vertical = Measure(line.box).horizontal ? 0 : 1;
}

} // namespace

// For factor 4 and thickness 12 the product is 48: k = 1 and 2 pass with 20 and 40, k = 3 fails
// with 60, so the step is 2 and the line stays 24 pixels thick.
int32_t DownSampling(int32_t factor, int64_t thickness) {
    int32_t step = 1;
    for (int32_t k = 1; k < factor; ++k)
        if (20 * int64_t(k) < int64_t(factor) * thickness) step = k;
    return step;
}

// Null pointers are fine for delete[], and clearing them afterwards makes a repeated call
// harmless.
void ReleaseLineImage(TEXT_IMAGE& record) {
    delete[] record.image;
    delete[] record.grey;
    record.image = record.grey = nullptr;
}

// A return of 0 does not promise images: an empty crop or window leaves the record as Start set
// it, with null pointers, zero size and similarity 0.
int32_t original_text_line_extraction(uint8_t* const* page, int32_t W, int32_t H, uint8_t* const* layer,
                                      uint8_t* const* reference, uint8_t* const* grey, int32_t Wr, int32_t Hr,
                                      int32_t factor, const TEXTLINE& line, TEXT_IMAGE* rec) {
    Start(line, rec);
    const tagRECT& b = line.box;
    const Shape s = Measure(b);
    try {
        // At factor 1 there is no finer page to go back to, and a line of 20 or more reduced
        // pixels is thick enough as it is.
        if (factor == 1 || s.m > 19) {
            tagRECT crop = b;
            if (s.horizontal && s.w > 10 * s.m) crop.right = b.left + 10 * s.m - 1;
            if (!s.horizontal && s.h > 10 * s.m) crop.bottom = b.top + 10 * s.m - 1;
            crop = Clamp(crop, Wr, Hr);
            if (Empty(crop)) return 0;
            if (!Reduced(layer, reference, grey, crop, factor, s.horizontal, false, rec)) {
                ReleaseLineImage(*rec);
                return kLineImageNoMemory;
            }
        } else {
            // A third of the thickness on each side gives the edge search room to move. A line
            // under 3 pixels thick gets no margin.
            const int64_t E = s.m / 3;
            tagRECT window{b.left - E, b.top - E, b.right + E, b.bottom + E};
            // With thickness 12 and E = 4, a long line starting at column 100 gets a window ending
            // at 100 + 4 + 120 = 224; Nominal takes the margin off again and ends the line at 220.
            if (10 * s.m < (s.horizontal ? s.w : s.h)) {
                if (s.horizontal)
                    window.right = std::min(window.right, b.left + E + 10 * s.m);
                else
                    window.bottom = std::min(window.bottom, b.top + E + 10 * s.m);
            }
            window = Clamp(window, Wr, Hr);
            if (Empty(window)) return 0;
            const int32_t D = DownSampling(factor, s.m);
            int64_t cw = 0, ch = 0;
            std::vector<uint8_t> crop = DownSampled(page, W, H, window, factor, D, cw, ch);
            if (cw <= 0 || ch <= 0) return 0;
            Stretch(crop);
            std::vector<uint8_t> binary(crop.size());
            if (zarn::AdaptiveSurface(int(cw), int(ch), crop.data(), binary.data(),
                                      zarn::argVorel{5, 1.0f, 20}) != 0)
                return kLineImageNoMemory;
            // Runs before the edges are trimmed, while the crop still matches the window passed
            // along with it.
            zarn::binary_simliarity(const_cast<uint8_t**>(reference), const_cast<uint8_t**>(layer), Wr, Hr,
                                    window, factor, binary.data(), int(cw), int(ch), D, rec->similarity,
                                    nullptr, nullptr);
            const Extent e = Nominal(window, E, factor, D);
            std::vector<int32_t> columns, rows;
            // Columns are counted only over the line's nominal rows and rows only over its nominal
            // columns, so ink in the margins of one direction does not disturb the search in the
            // other.
            Profiles(binary, cw, ch, e.P, e.Qy, e.P, e.Qx, columns, rows);
            // Each edge starts at its nominal place and moves outward only for strictly less ink,
            // at most T positions: P = 8 and T = 5 search columns 7 down to 3.
            const int64_t l = LeastInk(columns, e.P, e.P - 1, std::max<int64_t>(0, e.P - e.T));
            const int64_t r = LeastInk(columns, e.Qx, e.Qx + 1, std::min(e.Qx + e.T, cw - 1));
            const int64_t t = LeastInk(rows, e.P, e.P - 1, std::max<int64_t>(0, e.P - e.T));
            const int64_t bt = LeastInk(rows, e.Qy, e.Qy + 1, std::min(e.Qy + e.T, ch - 1) - 1);
            if (!Take(rec, binary, crop, cw, l, t, r, bt, s.horizontal)) {
                ReleaseLineImage(*rec);
                return kLineImageNoMemory;
            }
            // The images here have D page pixels to an image pixel, unlike the reduced branch,
            // which records the full factor.
            rec->scale = D;
        }
    } catch (const std::bad_alloc&) {
        ReleaseLineImage(*rec);
        return kLineImageNoMemory;
    }
    OverSegmentation(rec);
    return 0;
}

// The method is returned even when the similarity ends at 0 or the edges crossed and no image was
// made, so callers must look at the record too. Memory failures and empty windows return 0, just
// as a bad layer does.
int32_t original_text_line_extraction_Helvo_nline_v1(uint8_t* const* page, int32_t W, int32_t H,
                                                     uint8_t* const* layer, uint8_t* const* reference,
                                                     uint8_t* const* grey, int32_t Wr, int32_t Hr,
                                                     int32_t factor, const TEXTLINE& line, TEXT_IMAGE* rec,
                                                     int32_t lines) {
    Start(line, rec);
    rec->underlined = line.underlined;
    const tagRECT& b = line.box;
    const Shape s = Measure(b);
    // With one or two lines in this direction, up to 20 thicknesses of the line are kept instead
    // of 10, so that sparse pages yield more text.
    const int64_t F = lines < 3 ? 20 : 10;
    const int64_t length = s.horizontal ? s.w : s.h;
    int32_t method = 0;
    try {
        if (factor == 1 || s.m > 19) {
            tagRECT crop = Clamp(tagRECT{b.left - 2, b.top - 2, b.right + 2, b.bottom + 2}, Wr, Hr);
            if (F * s.m < length) {
                // F * m is even, so the | 1 adds one: F = 10 and thickness 24 give 241.
                const int64_t cut = (F * s.m) | 1;
                if (s.horizontal)
                    crop.right = std::min(crop.right, crop.left + cut);
                else
                    crop.bottom = std::min(crop.bottom, b.top + cut);
            }
            if (Empty(crop)) return 0;
            if (!Reduced(layer, reference, grey, crop, factor, s.horizontal, true, rec)) {
                ReleaseLineImage(*rec);
                return 0;
            }
            method = kLineImageReduced;
        } else {
            const int64_t E = s.m / 3;
            tagRECT window{b.left - E, b.top - E, b.right + E, b.bottom + E};
            // No std::min is needed: when F * m is below the length, the shortened end cannot pass
            // the box's own end plus the margin.
            if (s.horizontal)
                window.right = F * s.m < length ? b.left + E + F * s.m : b.right + E;
            else
                window.bottom = F * s.m < length ? b.top + E + F * s.m : b.bottom + E;
            window = Clamp(window, Wr, Hr);
            if (Empty(window)) return 0;
            if (zarn::is_bad_layer(const_cast<uint8_t**>(layer), const_cast<uint8_t**>(reference),
                                   int(window.left), int(window.right), int(window.top), int(window.bottom)))
                return 0;
            // A reduced pixel covers `factor` page pixels, hence the +1 before scaling and the -1
            // after it: columns 100..159 at factor 4 become 400..639. The margins are left out, so
            // the contrast is that of the line alone.
            const tagRECT full = Clamp(tagRECT{b.left * factor, b.top * factor, (b.right + 1) * factor - 1,
                                               (b.bottom + 1) * factor - 1},
                                       W, H);
            const bool high = Deviation(page, full.left, full.top, full.right, full.bottom) >= 16.0;
            int32_t step = 1;
            int64_t cw = 0, ch = 0;
            std::vector<uint8_t> crop, binary;
            // High contrast keeps the full resolution and the unstretched greys; the other branch
            // averages blocks and stretches the levels first.
            if (high) {
                crop = DownSampled(page, W, H, window, factor, 1, cw, ch);
                if (cw <= 0 || ch <= 0) return 0;
                // A crop the orientation form refuses is split at its Otsu threshold.
                binary.assign(crop.size(), 0);
                if (!OrientationBinary(crop, cw, ch, binary))
                    zarn::GlobalOtsu(int(cw), int(ch), crop.data(), binary.data());
                binary_simliarity_Helvo(reference, layer, Wr, Hr, window, factor, binary.data(), int32_t(cw),
                                        int32_t(ch), 1, &rec->similarity);
                method = kLineImageHighContrast;
            } else {
                step = DownSampling(factor, s.m);
                crop = DownSampled(page, W, H, window, factor, step, cw, ch);
                if (cw <= 0 || ch <= 0) return 0;
                Stretch(crop);
                binary.assign(crop.size(), 0);
                // No image has been made yet, so a plain return leaks nothing.
                if (zarn::AdaptiveSurface(int(cw), int(ch), crop.data(), binary.data(),
                                          zarn::argVorel{5, 1.0f, 20}) != 0)
                    return 0;
                zarn::binary_simliarity(const_cast<uint8_t**>(reference), const_cast<uint8_t**>(layer), Wr,
                                        Hr, window, factor, binary.data(), int(cw), int(ch), step,
                                        rec->similarity, nullptr, nullptr);
                method = kLineImageLowContrast;
            }
            const Extent e = Nominal(window, E, factor, step);
            std::vector<int32_t> columns, rows;
            Profiles(binary, cw, ch, e.P, e.Qy, e.P, e.Qx, columns, rows);
            // For a thin line the margin is at most 2 reduced pixels, so the searches may run to
            // the crop's border instead of stopping after T.
            const bool thin = factor > 2 && s.m < 7;
            const int64_t l = LeastInk(columns, e.P, e.P - 1, thin ? 0 : std::max<int64_t>(0, e.P - e.T));
            const int64_t r = LeastInk(columns, e.Qx, e.Qx + 1, thin ? cw - 1 : std::min(e.Qx + e.T, cw - 1));
            // Unlike the column searches, the row searches start beside the middle of the crop, so
            // an edge can also move inward when a row inside has strictly less ink than the
            // nominal one.
            const int64_t t = LeastInk(rows, e.P, ch / 2 - 1, thin ? 0 : std::max<int64_t>(0, e.P - e.T));
            const int64_t bt = LeastInk(rows, e.Qy, ch / 2 + 1, thin ? ch - 1 : std::min(e.Qy + e.T, ch - 1));
            if (!Take(rec, binary, crop, cw, l, t, r, bt, s.horizontal)) {
                ReleaseLineImage(*rec);
                return 0;
            }
            rec->scale = step;
        }
    } catch (const std::bad_alloc&) {
        ReleaseLineImage(*rec);
        return 0;
    }
    OverSegmentation(rec);
    return method;
}

} // namespace tryzarn
