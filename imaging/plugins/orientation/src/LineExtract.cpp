// Cutting a chosen text line out of the page into its binary and grey line images. Lines thick enough
// in the reduced working image are taken from it; thin lines of a reduced page are cut again from the
// page itself, their edges moved to the nearest places of little ink. Long lines are cut short to a
// multiple of their thickness.
#include "FrontEnd.h"
#include "PagePrep.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace zarn {

namespace {

// Fills a TEXT_IMAGE with the binary and grey pixels of one line box given in working-image
// coordinates. Both extraction functions measure the box, then either copy it from the working
// rows or widen it by a third of its thickness, binarise that part of the page and let ink
// profiles place the four edges. A line that fails a test is not an error: its similarity becomes
// 0 and IdentifyDirection skips it, whereas 65535 means the record's buffers were released. In the
// binary images 0 is ink, and a filled record's scale tells how many page pixels one image pixel
// spans.
constexpr int32_t kExtractFailed = 65535;

struct Geometry {
    int64_t V, Hl, t;
    bool vertical;
};

// Box edges are inclusive, hence the + 1: left 10 and right 109 give V = 100. t is the shorter
// side, the line's thickness, and a square box counts as vertical.
Geometry Measure(const tagRECT& b) {
    Geometry g;
    g.V = b.right - b.left + 1;
    g.Hl = b.bottom - b.top + 1;
    g.t = std::min(g.V, g.Hl);
    g.vertical = g.V <= g.Hl;
    return g;
}

// A fresh byte buffer, null when memory ran out.
uint8_t* NewBytes(size_t n) {
    // Asks for at least one byte, so a null result can only mean that memory ran out.
    return new (std::nothrow) uint8_t[std::max<size_t>(n, 1)];
}

// Copies the rectangle [x0, x1] x [y0, y1] of a row array into a new buffer.
uint8_t* CutRows(uint8_t** rows, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // Both corners are inclusive and must be in order: a reversed range would wrap to a huge
    // size_t. Callers therefore rule out empty rectangles first. The buffer passes to the record
    // and is freed by ReleaseTextImage.
    const size_t w = size_t(x1 - x0 + 1), h = size_t(y1 - y0 + 1);
    uint8_t* out = NewBytes(w * h);
    if (out == nullptr) return nullptr;
    for (size_t y = 0; y < h; ++y)
        std::memcpy(out + y * w, rows[y0 + int64_t(y)] + x0, w);
    return out;
}

// The same from a packed image `stride` bytes wide.
uint8_t* CutPacked(const uint8_t* image, int64_t stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const size_t w = size_t(x1 - x0 + 1), h = size_t(y1 - y0 + 1);
    uint8_t* out = NewBytes(w * h);
    if (out == nullptr) return nullptr;
    for (size_t y = 0; y < h; ++y)
        std::memcpy(out + y * w, image + size_t(y0 + int64_t(y)) * size_t(stride) + size_t(x0), w);
    return out;
}

// Stretches the grey values present to 0..255.
void Stretch(uint8_t* p, size_t n) {
    if (n == 0) return;
    const auto [lo, hi] = std::minmax_element(p, p + n);
    // Copied out before the loop, because lo and hi point into the pixels being overwritten.
    const int l = *lo, h = *hi;
    // A flat image stays as it is; going on would divide by zero. Otherwise, with values from 50
    // to 200, 125 becomes 75 * 255 / 150 = 127.
    if (h == l) return;
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t((int(p[i]) - l) * 255 / (h - l));
}

// The position of least ink: the candidate, replaced in scan order by each position of strictly
// less ink (the first of equal minima stays).
int64_t LeastInk(const std::vector<int32_t>& ink, int64_t candidate, int64_t from, int64_t to) {
    const int64_t n = int64_t(ink.size());
    if (n == 0) return 0;
    candidate = std::clamp<int64_t>(candidate, 0, n - 1);
    int64_t best = candidate;
    // The order of from and to sets the scan direction, which decides between equal minima. With
    // ink 4 at candidate 6, then 3, 3 and 5 at positions 5, 4 and 3, a scan down to 3 returns 5.
    const int64_t step = to >= from ? 1 : -1;
    for (int64_t p = from; step > 0 ? p <= to : p >= to; p += step) {
        // Positions outside the profile are skipped, so callers may start one step beyond an edge.
        if (p < 0 || p >= n) continue;
        if (ink[size_t(p)] < ink[size_t(best)]) best = p;
    }
    return best;
}

// Ink per column over rows [r0, r1] and per row over columns [c0, c1] of a packed image in which
// `inkValue` is ink.
void InkProfiles(const uint8_t* image, int64_t w, int64_t h, int64_t r0, int64_t r1, int64_t c0, int64_t c1,
                 uint8_t inkValue, std::vector<int32_t>& columns, std::vector<int32_t>& rows) {
    // Can throw bad_alloc, which the callers turn into their failure code.
    columns.assign(size_t(w), 0);
    rows.assign(size_t(h), 0);
    r0 = std::max<int64_t>(r0, 0);
    r1 = std::min(r1, h - 1);
    c0 = std::max<int64_t>(c0, 0);
    c1 = std::min(c1, w - 1);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            if (image[size_t(y * w + x)] != inkValue) continue;
            // Columns count ink only between r0 and r1, and rows only between c0 and c1, so marks
            // in the margin corners do not disturb the edge search. Each profile still covers the
            // full cut, margins included.
            if (y >= r0 && y <= r1) ++columns[size_t(x)];
            if (x >= c0 && x <= c1) ++rows[size_t(y)];
        }
}

// The found rectangle's images into the record, with the shape test.
bool TakeFound(TEXT_IMAGE* rec, const uint8_t* binary, const uint8_t* grey, int64_t stride, int64_t L,
               int64_t T, int64_t R, int64_t B, bool vertical) {
    rec->vertical = vertical ? 1 : 0;
    // An empty rectangle is a rejected line, not a failure, so this returns true; false is kept
    // for memory running out.
    if (R < L || B < T) {
        rec->width = rec->height = 0;
        rec->similarity = 0;
        return true;
    }
    rec->width = int32_t(R - L + 1);
    rec->height = int32_t(B - T + 1);
    rec->image = CutPacked(binary, stride, L, T, R, B);
    rec->grey = CutPacked(grey, stride, L, T, R, B);
    // One of the two buffers may exist at this point; the caller's fail() releases it.
    if (rec->image == nullptr || rec->grey == nullptr) return false;
    // The long side must be at least 2.5 times the short one: 100 by 40 passes, 99 by 40 does not.
    // A rejected line keeps its images.
    if (!vertical ? (rec->height == 0 || double(rec->width) < 2.5 * rec->height)
                  : (rec->width == 0 || double(rec->height) < 2.5 * rec->width))
        rec->similarity = 0;
    return true;
}

// A negative answer from is_over_segmented only clears similarity; size and images stay.
void OverSegmentationTest(TEXT_IMAGE* rec) {
    if (rec->similarity != 0 && rec->image != nullptr &&
        is_over_segmented(rec->image, rec->width, rec->height) < 0)
        rec->similarity = 0;
}

// An empty range counts as free of ink, which the boundary checks rely on when margin is 0.
bool RowsInkFree(uint8_t** rows, int64_t r0, int64_t r1, int64_t c0, int64_t c1) {
    for (int64_t y = r0; y <= r1; ++y)
        for (int64_t x = c0; x <= c1; ++x)
            if (rows[y][x] == 0) return false;
    return true;
}

bool ColumnsInkFree(uint8_t** rows, int64_t c0, int64_t c1, int64_t r0, int64_t r1) {
    return RowsInkFree(rows, r0, r1, c0, c1);
}

} // namespace

void ReleaseTextImage(TEXT_IMAGE& record) {
    delete[] record.image;
    delete[] record.grey;
    // Nulling the pointers makes a second release harmless. Sizes and similarity are left for the
    // caller.
    record.image = record.grey = nullptr;
}

int barcode_removal(TEXT_IMAGE* record) {
    if (record == nullptr) return 0;
    const int32_t n = record->vertical ? record->width : record->height;
    int32_t* buffer = new (std::nothrow) int32_t[size_t(std::max(n, 1))];
    if (buffer == nullptr) return 0xFFFF;
    delete[] buffer;
    return 0;
}

// Looks for a band of margin rows without ink across the width of line, starting at the current
// bottom edge. If that band is already clear the cut stays; otherwise the edge steps down until a
// clear band is found or line.bottom is reached. With margin 5 and the last ink at row 203, the
// search stops at 204 and sets the bottom to 209. The columns are not clipped here, so line must
// lie inside the rows.
void botboundary_check_margin(uint8_t** rows, int32_t, int32_t height, tagRECT& cut, int32_t margin,
                              tagRECT line) {
    int64_t e = cut.bottom;
    const int64_t c0 = line.left, c1 = line.right;
    if (e < 0 || RowsInkFree(rows, e, std::min<int64_t>(e + margin, height) - 1, c0, c1)) return;
    for (;;) {
        ++e;
        if (e > line.bottom) {
            cut.bottom = line.bottom;
            return;
        }
        // Close to the image end the band shrinks to the rows still available, which keeps the
        // test inside the row array.
        const int64_t band = e + margin >= height ? height - 1 - e : margin;
        if (band < 0) continue;
        if (band == 0) {
            cut.bottom = e;
            return;
        }
        if (RowsInkFree(rows, e, e + band - 1, c0, c1)) {
            cut.bottom = e + band;
            return;
        }
    }
}

// The same search turned sideways: it steps right through the columns and stops at line.right at
// the latest.
void rightboundary_check_margin(uint8_t** rows, int32_t width, int32_t, tagRECT& cut, int32_t margin,
                                tagRECT line) {
    int64_t e = cut.right;
    const int64_t r0 = line.top, r1 = line.bottom;
    if (e < 0 || ColumnsInkFree(rows, e, std::min<int64_t>(e + margin, width) - 1, r0, r1)) return;
    for (;;) {
        ++e;
        if (e > line.right) {
            cut.right = line.right;
            return;
        }
        const int64_t band = e + margin >= width ? width - 1 - e : margin;
        if (band < 0) continue;
        if (band == 0) {
            cut.right = e;
            return;
        }
        if (ColumnsInkFree(rows, e, e + band - 1, r0, r1)) {
            cut.right = e + band;
            return;
        }
    }
}

// Record image and grey must come in null or as owned new[] buffers, since the failure path
// deletes them even before this function has assigned them.
int32_t original_text_line_extraction(void*, uint8_t** pageRows, const uint8_t*, int32_t pageWidth,
                                      int32_t pageHeight, uint8_t** cleaned, uint8_t** raw, uint8_t** grey,
                                      int32_t Wr, int32_t Hr, int32_t scale, TEXTLINE line, TEXT_IMAGE* rec,
                                      const char*, const char*, int32_t) {
    rec->box = line.box;
    const tagRECT& b = line.box;
    const Geometry g = Measure(b);
    auto fail = [rec] {
        ReleaseTextImage(*rec);
        return kExtractFailed;
    };
    if (scale == 1 || g.t >= 20) {
        rec->vertical = g.vertical ? 1 : 0;
        tagRECT cut = b;
        if (!g.vertical && g.V > 10 * g.t) cut.right = b.left + 10 * g.t - 1;
        if (g.vertical && g.Hl > 10 * g.t) cut.bottom = b.top + 10 * g.t - 1;
        cut.left = std::max<int64_t>(cut.left, 0);
        cut.top = std::max<int64_t>(cut.top, 0);
        cut.right = std::min<int64_t>(cut.right, Wr - 1);
        cut.bottom = std::min<int64_t>(cut.bottom, Hr - 1);
        if (cut.right < cut.left || cut.bottom < cut.top) {
            rec->similarity = 0;
            return 0;
        }
        rec->width = int32_t(cut.right - cut.left + 1);
        rec->height = int32_t(cut.bottom - cut.top + 1);
        const size_t n = size_t(rec->width) * size_t(rec->height);
        rec->image = CutRows(cleaned, cut.left, cut.top, cut.right, cut.bottom);
        rec->grey = CutRows(grey, cut.left, cut.top, cut.right, cut.bottom);
        std::vector<uint8_t> test, otsu;
        try {
            test.resize(n);
            otsu.resize(n);
        } catch (const std::bad_alloc&) {
            return fail();
        }
        if (rec->image == nullptr || rec->grey == nullptr) return fail();
        // Stretching works on a copy, so the grey image handed out keeps its original values.
        std::memcpy(test.data(), rec->grey, n);
        Stretch(test.data(), n);
        GlobalOtsu(rec->width, rec->height, test.data(), otsu.data());
        binary_simliarity_samesize(raw, cleaned, Wr, Hr, cut, otsu.data(), rec->width, rec->height,
                                   rec->similarity, nullptr, nullptr);
        rec->scale = scale;
    } else {
        // Y is the margin around the box, and Wp and Hp are the page size in working-image pixels,
        // the unit of ex.
        const int64_t Y = g.t / 3, Wp = pageWidth / scale, Hp = pageHeight / scale;
        tagRECT ex{std::max<int64_t>(0, b.left - Y), std::max<int64_t>(0, b.top - Y),
                   std::min<int64_t>(Wp - 1, b.right + Y), std::min<int64_t>(Hp - 1, b.bottom + Y)};
        if (!g.vertical && g.V > 10 * g.Hl) ex.right = std::min<int64_t>(Wp - 1, b.left + 10 * g.t + Y);
        if (g.vertical && g.Hl > 10 * g.V) ex.bottom = std::min<int64_t>(Hp - 1, b.top + 10 * g.t + Y);
        // The largest sampling below the reduction that still leaves the line 20 samples thick.
        int64_t k = 1;
        // With t = 12 and scale 4 the line is 48 page pixels thick: c = 3 needs 60 and fails, c =
        // 2 needs 40 and is taken, leaving 24 samples. If no c fits, k stays 1.
        for (int64_t c = scale - 1; c >= 1; --c)
            if (20 * c < g.t * scale) {
                k = c;
                break;
            }
        // From here on coordinates are samples of k page pixels. With scale 4 and k = 2, ex.left
        // 10 and ex.right 109 give x0 = 20 and bw = 218 - 20 + 2 = 200, two samples for each of
        // the 100 working columns.
        const int64_t x0 = ex.left * scale / k, y0 = ex.top * scale / k;
        const int64_t bw = ex.right * scale / k - x0 + scale / k, bh = ex.bottom * scale / k - y0 + scale / k;
        if (bw <= 0 || bh <= 0) {
            rec->similarity = 0;
            return 0;
        }
        const size_t n = size_t(bw) * size_t(bh);
        std::vector<uint8_t> cut, bin;
        try {
            cut.resize(n);
            bin.resize(n);
        } catch (const std::bad_alloc&) {
            return fail();
        }
        for (int64_t y = 0; y < bh; ++y)
            for (int64_t x = 0; x < bw; ++x) {
                int64_t sum = 0, count = 0;
                for (int64_t yy = (y0 + y) * k; yy < (y0 + y) * k + k; ++yy)
                    for (int64_t xx = (x0 + x) * k; xx < (x0 + x) * k + k; ++xx) {
                        // Blocks reaching over the page edge average only the pixels that exist; a
                        // block wholly outside becomes white, so it adds no ink.
                        if (yy >= pageHeight || xx >= pageWidth) continue;
                        sum += pageRows[yy][xx];
                        ++count;
                    }
                cut[size_t(y * bw + x)] = uint8_t(count > 0 ? sum / count : 255);
            }
        Stretch(cut.data(), n);
        if (AdaptiveSurface(int(bw), int(bh), cut.data(), bin.data(), argVorel{5, 1.0f, 20}) != 0)
            return fail();
        binary_simliarity(raw, cleaned, Wr, Hr, ex, scale, bin.data(), int(bw), int(bh), int(k),
                          rec->similarity, nullptr, nullptr);
        // m is the margin in samples and d the search distance, about two thirds of it. With Y =
        // 4, scale 4 and k = 2, m is 8 and d is 16 / 3 = 5, so the left edge is sought from 7 down
        // to 3. exR and eyB are the far edges of the box inside the cut.
        const int64_t m = scale * Y / k, d = (2 * scale * Y / k) / 3;
        const int64_t exR = (ex.right - Y - ex.left) * scale / k, eyB = (ex.bottom - Y - ex.top) * scale / k;
        std::vector<int32_t> colInk, rowInk;
        try {
            InkProfiles(bin.data(), bw, bh, m, eyB, m, exR, 0, colInk, rowInk);
        } catch (const std::bad_alloc&) {
            return fail();
        }
        // The four scans run outward from the box, and an edge moves only where there is strictly
        // less ink than at the box edge itself.
        const int64_t L = LeastInk(colInk, m, m - 1, std::max<int64_t>(0, m - d));
        const int64_t R = LeastInk(colInk, exR, exR + 1, std::min(bw - 1, exR + d));
        const int64_t T = LeastInk(rowInk, m, m - 1, std::max<int64_t>(0, m - d));
        const int64_t B = LeastInk(rowInk, eyB, eyB + 1, std::min(bh - 1, eyB + d));
        if (!TakeFound(rec, bin.data(), cut.data(), bw, L, T, R, B, g.vertical)) return fail();
        // One image pixel covers k page pixels here, not scale as in the branch above.
        rec->scale = int32_t(k);
    }
    OverSegmentationTest(rec);
    return 0;
}

int32_t original_text_line_extraction_Helvo_nline_v1(void*, uint8_t** pageRows, const uint8_t*,
                                                     const uint8_t*, int32_t pageWidth, int32_t pageHeight,
                                                     uint8_t** cleaned, uint8_t** raw, uint8_t** grey,
                                                     int32_t Wr, int32_t Hr, int32_t scale, TEXTLINE line,
                                                     TEXT_IMAGE* rec, int32_t selected, const char*,
                                                     const char*, int32_t) {
    // Cleared first, so that fail() can release the record at whatever point it is called.
    rec->image = rec->grey = nullptr;
    rec->box = line.box;
    rec->underlined = line.underlined;
    const tagRECT& b = line.box;
    const Geometry g = Measure(b);
    // With selected at 3 or more a line keeps 10 thicknesses of its length, otherwise 20.
    const int64_t cap = selected >= 3 ? 10 : 20;
    auto fail = [rec] {
        ReleaseTextImage(*rec);
        rec->width = rec->height = 0;
        rec->similarity = 0;
        return kExtractFailed;
    };
    int32_t result;
    if (scale == 1 || g.t >= 20) {
        rec->vertical = g.vertical ? 1 : 0;
        tagRECT cut{std::max<int64_t>(0, b.left), std::max<int64_t>(0, b.top),
                    std::min<int64_t>(Wr - 1, b.right), std::min<int64_t>(Hr - 1, b.bottom)};
        // The new edge is measured from the clipped left side and can pass the image again, so it
        // is limited once more.
        if (!g.vertical && g.V > cap * g.t)
            cut.right = cut.left + cap * g.t > Wr ? Wr - 1 : cut.left + cap * g.t - 1;
        if (g.vertical && g.Hl > cap * g.t)
            cut.bottom = cut.top + cap * g.t > Hr ? Hr - 1 : cut.top + cap * g.t - 1;
        if (cut.right < cut.left || cut.bottom < cut.top) {
            rec->width = rec->height = 0;
            rec->similarity = 0;
            return 0;
        }
        rec->width = int32_t(cut.right - cut.left + 1);
        rec->height = int32_t(cut.bottom - cut.top + 1);
        rec->image = CutRows(cleaned, cut.left, cut.top, cut.right, cut.bottom);
        rec->grey = CutRows(grey, cut.left, cut.top, cut.right, cut.bottom);
        if (rec->image == nullptr || rec->grey == nullptr) return fail();
        // No binarisation is compared in this function: similarity starts at 1 and the later tests
        // can only set it to 0. A return of 1 or 2 therefore does not yet mean the line is usable.
        rec->similarity = 1.0f;
        rec->scale = scale;
        result = 1;
    } else {
        const int64_t Y = g.t / 3, Wp = pageWidth / scale, Hp = pageHeight / scale;
        tagRECT ex{std::max<int64_t>(0, b.left - Y), std::max<int64_t>(0, b.top - Y),
                   std::min<int64_t>(Wp - 1, b.right + Y), std::min<int64_t>(Hp - 1, b.bottom + Y)};
        if (!g.vertical && g.V > cap * g.Hl) ex.right = std::min<int64_t>(Wp - 1, b.left + cap * g.t + Y);
        if (g.vertical && g.Hl > cap * g.V) {
            ex.bottom = std::min<int64_t>(Hp - 1, b.top + cap * g.t + Y);
            // Moves the shortened end to a gap in the ink before the noise test and the page cut,
            // which both use ex.
            botboundary_check_margin(cleaned, Wr, Hr, ex, int32_t(Y), b);
        }
        if (is_bad_layer(cleaned, raw, int(ex.left), int(ex.right), int(ex.top), int(ex.bottom))) {
            rec->width = rec->height = 0;
            rec->similarity = 0;
            return 0;
        }
        // This branch works on page pixels without resampling. The last working pixel spans scale
        // page pixels, so ex.right 109 at scale 4 ends at 110 * 4 - 1 = 439, clipped to the page.
        const int64_t px0 = ex.left * scale, py0 = ex.top * scale;
        const int64_t px1 = std::min<int64_t>((ex.right + 1) * scale - 1, pageWidth - 1);
        const int64_t py1 = std::min<int64_t>((ex.bottom + 1) * scale - 1, pageHeight - 1);
        const int64_t P = px1 - px0 + 1, Q = py1 - py0 + 1;
        if (P <= 0 || Q <= 0) {
            rec->width = rec->height = 0;
            rec->similarity = 0;
            return 0;
        }
        cv::Mat greyCut, binCut;
        try {
            greyCut.create(int(Q), int(P), CV_8UC1);
            for (int64_t y = 0; y < Q; ++y)
                std::memcpy(greyCut.ptr(int(y)), pageRows[py0 + y] + px0, size_t(P));
            cv::threshold(greyCut, binCut, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
            // Otsu leaves dark pixels at 0 and the rest at 255; 255 becomes 1, so the record again
            // holds 0 for ink and 1 for background.
            binCut.setTo(1, binCut == 255);
        } catch (const std::exception&) {
            return fail();
        }
        rec->similarity = 1.0f;
        const int64_t R = scale * Y, lo0 = R - (2 * R) / 3, X = (2 * R) / 3;
        const int64_t exR = (ex.right - Y - ex.left) * scale, eyB = (ex.bottom - Y - ex.top) * scale;
        // For boxes under 7 rows high at a reduction above 2, the edge search may run to the
        // border of the cut. Otherwise it stops after two thirds of the margin: Y = 4 and scale 4
        // give R = 16, X = 10 and lo = 6.
        const bool thin = g.Hl < 7 && scale > 2;
        const int64_t lo = thin ? 0 : lo0;
        const int64_t farX = thin ? P - 1 : std::min(exR + X, P - 1);
        const int64_t farY = thin ? Q - 1 : std::min(eyB + X, Q - 1);
        std::vector<int32_t> colInk, rowInk;
        try {
            // Reading binCut.data as packed rows of P bytes relies on OpenCV allocating a fresh
            // matrix without gaps between rows.
            InkProfiles(binCut.data, P, Q, R, eyB, R, exR, 0, colInk, rowInk);
        } catch (const std::bad_alloc&) {
            return fail();
        }
        int64_t L, Rt, T, B;
        // Along the line the ends are sought outward from the box. Across it the scans start near
        // the middle of the cut, so these edges may also move inward, and of equal minima the one
        // nearest the middle wins. A square takes the vertical case, as in Measure.
        if (g.Hl < g.V) {
            L = LeastInk(colInk, R, R - 1, lo);
            Rt = LeastInk(colInk, exR, exR + 1, farX);
            T = LeastInk(rowInk, R, Q / 2 - 1, lo);
            B = LeastInk(rowInk, eyB, Q / 2 + 1, farY);
        } else {
            L = LeastInk(colInk, R, P / 2 - 1, lo);
            Rt = LeastInk(colInk, exR, P / 2 + 1, farX);
            T = LeastInk(rowInk, R, R - 1, lo);
            B = LeastInk(rowInk, eyB, eyB + 1, farY);
        }
        if (!TakeFound(rec, binCut.data, greyCut.data, P, L, T, Rt, B, g.vertical)) return fail();
        // The pixels were copied one to one from the page.
        rec->scale = 1;
        result = 2;
    }
    OverSegmentationTest(rec);
    return result;
}

} // namespace zarn
