/*
 * Finds slide-shaped rectangles in a grey image and estimates how far their left, right and top
 * edges lean. The entry points take the engine lock and call find, which turns the image into
 * binary edge images, labels each one and keeps the components that SelectPptArea accepts. For
 * callers that want slopes, CalculatePptDistortion then scans inward from three sides of each
 * rectangle, and calc_distortion fits a line to the distances found. Results are allocated here
 * and handed to the caller, who gives them back through the matching end routine.
 */
#include "colour/ppt/PptArea.h"

#include "api/Engine.h"
#include "colour/textimage/TextImageBlocks.h"
#include "glyphread/Memory.h"
#include "glyphread/PptArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {

// Returns 0 with a null table when nothing fits, and 1 when memory runs out. Otherwise the caller
// owns *out and releases it with GR_FREE.
int SelectPptArea(int imageWidth, int imageHeight, const LB* labels, int count, LB** out, int* outCount) {
    *out = nullptr;
    *outCount = 0;
    const int maxW = static_cast<int>(0.9 * imageWidth), maxH = static_cast<int>(0.9 * imageHeight);
    std::vector<int> picked;
    for (int k = 0; k < count; ++k) {
        const int w = labels[k].xe - labels[k].xs + 1, h = labels[k].ye - labels[k].ys + 1;
        // The quotient is a float compared with double limits, so the exact ratios fall outside:
        // 280/400 is slightly below 0.7 and 320/400 slightly above 0.8. 300/400 passes.
        const double shape = double(float(h) / float(w));
        if (shape >= 0.7 && shape <= 0.8 && w >= 320 && w <= maxW && h <= maxH) picked.push_back(k);
    }
    if (picked.empty()) return 0;
    auto* table = static_cast<LB*>(GR_MALLOC(picked.size() * sizeof(LB)));
    if (!table) return 1;
    for (size_t i = 0; i < picked.size(); ++i)
        table[i] = labels[picked[i]];
    *out = table;
    *outCount = int(picked.size());
    return 0;
}

// Fits offset = intercept + slope x index by voting: each offset votes, for each of 200 slopes,
// for the intercept it implies. The slope of the fullest cell is returned; 0 also means that no
// line was clear enough.
float calc_distortion(const int* offsets, int n) {
    if (n < 2) return 0.0f;
    const double a = 0.0874886635 * n;
    // For n = 400, a is about 34.99, so intercepts from -33 to 69 are counted and each slope gets
    // 104 cells.
    const int lo = static_cast<int>(-a), hi = static_cast<int>(2 * a), cells = static_cast<int>(3 * a);
    if (cells < 1) return 0.0f;
    std::vector<int> acc(size_t(200) * cells, 0);
    for (int i = 1; i < n; ++i) {
        const int v = offsets[i];
        // A search that found no change left -1 and casts no vote.
        if (v <= 0) continue;
        for (int j = 0; j < 200; ++j) {
            // Slopes run from -0.100 to 0.099. With i = 200, j = 150 and v = 30 the intercept is
            // 30 - 200 * 50 / 1000 = 20. Multiplying before dividing keeps the integer division
            // from losing the slope.
            const int intercept = v - i * (j - 100) / 1000;
            if (intercept <= lo || intercept > hi) continue;
            const int cell = intercept - lo - 1;
            if (cell < cells) ++acc[size_t(j) * cells + cell];
        }
    }
    int bestJ = 0, bestVotes = -1;
    for (int j = 0; j < 200; ++j) {
        int most = 0;
        for (int c = 0; c < cells; ++c)
            most = std::max(most, acc[size_t(j) * cells + c]);
        // On a tie the lower slope stays.
        if (most > bestVotes) {
            bestVotes = most;
            bestJ = j;
        }
    }
    // The line needs votes from more than half of all n positions, counting those without an
    // offset: at least 201 of 400.
    if (bestVotes <= static_cast<int>(n * 0.5)) return 0.0f;
    return float(bestJ - 100) / 1000.0f;
}
}

namespace {

// The highest bit of a byte is the leftmost pixel. Bounds are left to the caller.
bool pixel(const uint8_t* bits, int rowBytes, int x, int y) {
    return (bits[size_t(y) * rowBytes + (x >> 3)] & (0x80 >> (x & 7))) != 0;
}

template <typename T> void release(T* p) {
    if (p) GR_FREE(p);
}

// One finder run: the edge images and the candidates found so far.
struct Finder {
    int w = 0, h = 0, rowBytes = 0;
    uint8_t* grey = nullptr; // unpadded copy, or the caller's image
    bool ownGrey = false;
    std::vector<LB> found;
    // Runs parallel to found, index for index; it chooses the image in which find measures the
    // slopes.
    std::vector<int> measuredIn; // 0: inverted A, 1: B'
    ~Finder() {
        if (ownGrey) release(grey);
    }
};

// Edge image of sobelv_s (A) or sobelv_s4 (B) binarised by its Otsu threshold.
int edgeBits(const Finder& fd, bool second, uint8_t** out) {
    uint8_t* edge = nullptr;
    uint64_t zero = 0;
    const int r =
        second ? sobelv_s4(fd.grey, fd.w, fd.h, &edge, &zero) : sobelv_s(fd.grey, fd.w, fd.h, &edge, &zero);
    if (r) return r;
    const int t = threshold_otsu(edge, fd.w, fd.h, nullptr, nullptr);
    // The threshold never drops below 100. For the second image it is lowered by 25: 126 gives
    // 101, and 125 gives 100.
    const int threshold = second ? (t < 126 ? 100 : t - 25) : (t <= 100 ? 100 : t);
    const int rb = binarize_r(edge, fd.w, fd.h, threshold, out);
    GR_FREE(edge);
    return rb;
}

// Labels the image and adds the slide-shaped components (measured in the given image).
int selectFrom(Finder& fd, const uint8_t* bits, int measured, bool filterSmall) {
    LB* table = nullptr;
    uint16_t count = 0;
    if (const int r = labelBinaryImage(bits, fd.w, fd.h, &table, &count)) return r;
    if (filterSmall && count) {
        const int maxW = int(0.9 * fd.w), maxH = int(0.9 * fd.h);
        uint16_t kept = 0;
        for (int i = 0; i < count; ++i) {
            const int cw = table[i].xe - table[i].xs + 1, ch = table[i].ye - table[i].ys + 1;
            // Drops specks of at most 10 by 10 and components that reach both size limits, closing
            // the gaps in place. An 8 by 12 component stays.
            if ((cw > 10 || ch > 10) && (cw < maxW || ch < maxH)) table[kept++] = table[i];
        }
        count = kept;
        if (const int r = mergeOverlappingLabels(table, &count)) {
            release(table);
            return r < 0 ? 1 : r;
        }
    }
    LB* picked = nullptr;
    int n = 0;
    const int r = SelectPptArea(fd.w, fd.h, table, count, &picked, &n);
    release(table);
    if (r) return r;
    for (int i = 0; i < n; ++i) {
        fd.found.push_back(picked[i]);
        fd.measuredIn.push_back(measured);
    }
    release(picked);
    return 0;
}

// Org labels the inverted first edge image alone; Org2 and Org3 label the plain one as well;
// Newest adds the second edge image and the pixels set in neither. Org and Org2 also report errors
// with 0x60000 added.
enum class Generation { Org, Org2, Org3, Newest };

uint32_t find(Generation gen, const uint8_t* image, int width, int height, int padded, VUMOOCR_AREA** rects,
              float** left, float** right, float** top, int* count) {
    *rects = nullptr;
    // The slope pointers come all together or not at all, so testing left is enough.
    if (left) *left = *right = *top = nullptr;
    *count = 0;
    const bool old = gen == Generation::Org || gen == Generation::Org2;
    const uint32_t noMemory = old ? 0x60001u : 1u;
    auto failed = [&](int r) { return r == 1 ? noMemory : (old ? 0x60000u | uint32_t(r) : uint32_t(r)); };
    if (!image || width < 1 || height < 1 || width > 65535 || height > 65535) return failed(14);
    Finder fd;
    fd.w = width;
    fd.h = height;
    fd.rowBytes = (width + 7) / 8;
    // Padded rows are a multiple of 4 bytes long, for example 12 for width 10. The copy removes
    // the padding because later steps take rows of exactly width bytes.
    if (padded == 1) {
        const size_t stride = (size_t(width) + 3) & ~size_t{3};
        fd.grey = static_cast<uint8_t*>(GR_MALLOC(size_t(width) * height));
        if (!fd.grey) return noMemory;
        fd.ownGrey = true;
        for (int y = 0; y < height; ++y)
            std::memcpy(fd.grey + size_t(y) * width, image + y * stride, size_t(width));
    } else {
        fd.grey = const_cast<uint8_t*>(image);
    }
    const size_t n = size_t(fd.rowBytes) * height;
    uint8_t *a = nullptr, *b = nullptr;
    auto freeImages = [&] {
        release(a);
        release(b);
    };
    if (const int r = edgeBits(fd, false, &a)) return failed(r);
    auto* inverted = static_cast<uint8_t*>(GR_MALLOC(n));
    if (!inverted) {
        freeImages();
        return noMemory;
    }
    for (size_t i = 0; i < n; ++i)
        inverted[i] = uint8_t(~a[i]);
    // Keep the bits past the last column clear.
    if (width % 8)
        for (int y = 0; y < height; ++y)
            inverted[size_t(y) * fd.rowBytes + fd.rowBytes - 1] &= uint8_t(0xFF << (8 - width % 8));
    // From here r keeps the first error and later steps are skipped, so control reaches the common
    // release at the end.
    int r = 0;
    if (gen != Generation::Org) r = selectFrom(fd, a, 0, false);
    if (!r) r = selectFrom(fd, inverted, 0, false);
    uint8_t* neither = nullptr;
    if (!r && gen == Generation::Newest) {
        r = edgeBits(fd, true, &b);
        if (!r) r = selectFrom(fd, b, 1, true);
        if (!r && !(neither = static_cast<uint8_t*>(GR_MALLOC(n)))) r = 1;
        if (!r) {
            // Since inverted is the complement of a, this leaves the pixels set in neither a nor
            // b. Its spare bits stay clear because those of inverted are.
            for (size_t i = 0; i < n; ++i)
                neither[i] = uint8_t(inverted[i] & ~b[i]);
            r = selectFrom(fd, neither, 1, false);
        }
    }
    freeImages();
    if (!r && !fd.found.empty()) {
        const size_t m = fd.found.size();
        *rects = static_cast<VUMOOCR_AREA*>(GR_MALLOC(m * sizeof(VUMOOCR_AREA)));
        if (!*rects) r = 1;
        if (!r && left) {
            *left = static_cast<float*>(GR_CALLOC(m, sizeof(float)));
            *right = static_cast<float*>(GR_CALLOC(m, sizeof(float)));
            *top = static_cast<float*>(GR_CALLOC(m, sizeof(float)));
            if (!*left || !*right || !*top) r = 1;
        }
        if (!r) {
            for (size_t i = 0; i < m; ++i) {
                const LB& l = fd.found[i];
                (*rects)[i] = VUMOOCR_AREA{l.xs, l.ys, l.xe, l.ye};
                if (left) {
                    const uint8_t* img = fd.measuredIn[i] ? neither : inverted;
                    // A failed measurement leaves the slopes at 0.
                    if (CalculatePptDistortion(img, fd.rowBytes, height, 1, &l, &(*left)[i], &(*right)[i],
                                               &(*top)[i]))
                        (*left)[i] = (*right)[i] = (*top)[i] = 0.0f;
                }
            }
            *count = int(m);
        } else {
            // On failure everything is released and nulled, so the caller gets either complete
            // results or none.
            release(*rects);
            *rects = nullptr;
            if (left) {
                release(*left);
                release(*right);
                release(*top);
                *left = *right = *top = nullptr;
            }
        }
    }
    release(inverted);
    release(neither);
    return r ? failed(r) : 0;
}

} // namespace

extern "C" {

// Finds the first pixel equal to value whose predecessor differs; the start pixel itself never
// counts. From the start of 1 1 0 0 1 with value 1 the offset is 4. Finding nothing is no error:
// the offset stays -1.
int search_change_horiz(const uint8_t* bits, int rowBytes, int height, int x, int y, int step, int range,
                        int value, int* offset) {
    *offset = -1;
    const int width = rowBytes * 8;
    if (y < 0 || y >= height || x < 0 || x >= width) return 9;
    bool prev = pixel(bits, rowBytes, x, y);
    for (int d = 1; d <= range; ++d) {
        const int xx = x + step * d;
        if (xx < 0 || xx >= width) break;
        const bool p = pixel(bits, rowBytes, xx, y);
        if (p == (value != 0) && prev != p) {
            *offset = d;
            return 0;
        }
        prev = p;
    }
    return 0;
}

int search_change_vert(const uint8_t* bits, int rowBytes, int height, int x, int y, int range, int value,
                       int* offset) {
    *offset = -1;
    if (y < 0 || y >= height || x < 0 || x >= rowBytes * 8) return 9;
    bool prev = pixel(bits, rowBytes, x, y);
    for (int d = 1; d <= range && y + d < height; ++d) {
        const bool p = pixel(bits, rowBytes, x, y + d);
        if (p == (value != 0) && prev != p) {
            *offset = d;
            return 0;
        }
        prev = p;
    }
    return 0;
}

// Slopes are measured inward, so a positive right slope means that the edge moves left further
// down. The outputs stay 0 unless all three scans succeed.
int CalculatePptDistortion(const uint8_t* bits, int rowBytes, int height, int value, const LB* rect,
                           float* left, float* right, float* top) {
    *left = *right = *top = 0.0f;
    const double k = std::tan(5.0 * 3.14159265358979323846 / 180.0);
    const int rows = rect->ye - rect->ys + 1, cols = rect->xe - rect->xs + 1;
    // One buffer serves all three scans, so it needs the longer side, and each slope must be
    // computed before the next scan overwrites it.
    std::vector<int> off(size_t(std::max(rows, cols)), -1);
    const int rowRange = int(rows * k), colRange = int(cols * k);
    for (int i = 0; i < rows; ++i)
        if (search_change_horiz(bits, rowBytes, height, rect->xs, rect->ys + i, 1, rowRange, value,
                                &off[size_t(i)]))
            return 9;
    const float l = calc_distortion(off.data(), rows);
    for (int i = 0; i < rows; ++i)
        if (search_change_horiz(bits, rowBytes, height, rect->xe, rect->ys + i, -1, rowRange, value,
                                &off[size_t(i)]))
            return 9;
    const float r = calc_distortion(off.data(), rows);
    for (int i = 0; i < cols; ++i)
        if (search_change_vert(bits, rowBytes, height, rect->xs + i, rect->ys, colRange, value,
                               &off[size_t(i)]))
            return 9;
    *left = l;
    *right = r;
    *top = calc_distortion(off.data(), cols);
    return 0;
}

} // extern "C"

uint32_t vumo_ocr_CalcPptArea_org(const uint8_t* image, int width, int height, int padded,
                                  VUMOOCR_AREA** rects, int* count) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return find(Generation::Org, image, width, height, padded, rects, nullptr, nullptr, nullptr, count);
}

uint32_t vumo_ocr_CalcPptArea_org2(const uint8_t* image, int width, int height, int padded,
                                   VUMOOCR_AREA** rects, int* count) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return find(Generation::Org2, image, width, height, padded, rects, nullptr, nullptr, nullptr, count);
}

uint32_t vumo_ocr_CalcPptArea_org3(const uint8_t* image, int width, int height, int padded,
                                   VUMOOCR_AREA** rects, float** left, float** right, float** top,
                                   int* count) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return find(Generation::Org3, image, width, height, padded, rects, left, right, top, count);
}

uint32_t vumo_ocr_CalcPptArea(const uint8_t* image, int width, int height, int padded, VUMOOCR_AREA** rects,
                              float** left, float** right, float** top, int* count) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return find(Generation::Newest, image, width, height, padded, rects, left, right, top, count);
}

uint32_t vumo_ocr_end_CalcPptArea_org(VUMOOCR_AREA* rects, int release) {
    if (release && rects) GR_FREE(rects);
    return 0;
}

// With release 0 nothing is freed and the arrays stay with the caller. Null pointers are skipped,
// as happens when nothing was found.
uint32_t vumo_ocr_end_CalcPptArea(VUMOOCR_AREA* rects, float* left, float* right, float* top, int release) {
    if (release) {
        for (void* p : {static_cast<void*>(rects), static_cast<void*>(left), static_cast<void*>(right),
                        static_cast<void*>(top)})
            if (p) GR_FREE(p);
    }
    return 0;
}
