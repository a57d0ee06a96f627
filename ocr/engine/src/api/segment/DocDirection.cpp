/*
 * Finds which way up a page lies by reading a few small windows of it in four turns and letting
 * them vote. Connected components give the usual character size; table cells yield some windows
 * directly, while components that stand apart and pass a density test yield the rest, thinned out
 * by clustering. Each window is cut out, turned, recognised and scored by its summed distance, and
 * the turn with the smallest sum gets the vote. The working state is filled in a fixed order,
 * since the size limits and the pool flags must exist before any area is sorted into samples or
 * pool.
 */
#include "api/segment/DocDirection.h"

#include "api/Engine.h"
#include "api/Results.h"
#include "api/ThreadData.h"
#include "api/segment/PageSegment.h"
#include "cluster/Clustering.h"
#include "codes/CodeTables.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The leftmost pixel is the highest bit of its byte: x = 10 is read from byte 1, bit 5. There is
// no bounds check, so callers clip their window first.
inline bool blackAt(const uint8_t* bits, int32_t rowBytes, int32_t x, int32_t y) {
    return (bits[size_t(y) * size_t(rowBytes) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
}

// Bits are only ever added, so the target buffer has to start zeroed.
inline void setAt(uint8_t* bits, int32_t rowBytes, int32_t x, int32_t y) {
    bits[size_t(y) * size_t(rowBytes) + size_t(x >> 3)] |= uint8_t(0x80u >> (x & 7));
}

// Both edges belong to the area, so left 10 and right 10 give a width of 1.
int32_t widthOf(const VUMOOCR_AREA& a) {
    return a.right - a.left + 1;
}
int32_t heightOf(const VUMOOCR_AREA& a) {
    return a.bottom - a.top + 1;
}

// Frees its block on every way out of the scope. A copy would free the same block a second time,
// so it has to stay a single local.
struct Owned {
    void* p = nullptr;
    ~Owned() { GR_FREE(p); }
};

// A fetched result of vumo_ocr_result, released at the end of its scope.
struct Fetched {
    VUMOOCR_RESULT r{};
    ~Fetched() { FreeVUMOOCR_RESULT(&r, nullptr); }
};

// Segments an area in mode 4 and fetches its areas: 0, or the failing step's code.
uint32_t segmentAreas(VUMOOCR_IMAGE image, Fetched& out) {
    VUMOOCR_RESULT_SIZE size{};
    const uint32_t rc = vumo_ocr_segment(4, &size, image);
    if (rc && (rc & 0xFFFF) != 8) return rc;
    // A code whose low 16 bits are 8 is no failure here: the caller gets 0 and a result without
    // areas, and its loops over the areas do nothing.
    if (rc) return 0;
    if (!AllocResultBuffer(&size, &out.r)) {
        // The fetch below will not happen, so the result waiting for it is given up here.
        glyphread::segment::dropHeldResult();
        return 1;
    }
    const uint32_t got = vumo_ocr_result(&out.r);
    // An empty fetch counts as success too, unlike in RecogExecute, where any code but 0 fails.
    if (got != 0 && got != VUMOOCR_ERR_EMPTY) {
        // This also zeroes the result, so the destructor of Fetched does not free the same buffers
        // again.
        FreeVUMOOCR_RESULT(&out.r, nullptr);
        return got;
    }
    return 0;
}

// The component must lie wholly inside; touching the edges is allowed, and one that sticks out by
// a pixel is left out.
bool insideOf(const LB& c, const VUMOOCR_AREA& a) {
    return c.xs >= a.left && c.xe <= a.right && c.ys >= a.top && c.ye <= a.bottom;
}

// The window of a component widened by 3A across and 3B up and down, clamped to the page.
VUMOOCR_AREA windowOf(const LB& c, int32_t A, int32_t B, int32_t W, int32_t H) {
    // The arithmetic is signed and clamped before the cast, because a negative edge would wrap to
    // a large 16-bit value. With A = 20, xs = 100 gives left 40, while xs = 50 gives -10 and so 0.
    return VUMOOCR_AREA{uint16_t(std::max<int32_t>(0, int32_t(c.xs) - 3 * A)),
                        uint16_t(std::max<int32_t>(0, int32_t(c.ys) - 3 * B)),
                        uint16_t(std::min<int32_t>(W - 1, int32_t(c.xe) + 3 * A)),
                        uint16_t(std::min<int32_t>(H - 1, int32_t(c.ye) + 3 * B))};
}

// Clips a window to the page; false when nothing of it is left.
bool clipWindow(VUMOOCR_AREA& a, int32_t W, int32_t H) {
    // The edges are unsigned, so only the far sides need a test. The page size is checked first,
    // which keeps W - 1 and H - 1 from going negative.
    if (W <= 0 || H <= 0 || a.left >= W || a.top >= H) return false;
    a.right = uint16_t(std::min<int32_t>(a.right, W - 1));
    a.bottom = uint16_t(std::min<int32_t>(a.bottom, H - 1));
    return a.left <= a.right && a.top <= a.bottom;
}

} // namespace

extern "C" {

float area_bwrate(const uint8_t* bits, int32_t rowBytes, int32_t, int32_t left, int32_t top, int32_t right,
                  int32_t bottom) {
    if (bottom < top || right < left) return 0;
    uint32_t starts = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        // Starting each row as if after white makes a run at the left edge count, and keeps a run
        // at the end of one row from hiding one at the start of the next. A single row 10110000
        // has 2 starts in 8 pixels, so 0.25.
        bool previous = false;
        for (int32_t x = left; x <= right; ++x) {
            const bool b = blackAt(bits, rowBytes, x, y);
            starts += b && !previous ? 1 : 0;
            previous = b;
        }
    }
    return float(double(starts) / (double(right - left + 1) * double(bottom - top + 1)));
}

float area_bwrate2(const uint8_t* bits, int32_t rowBytes, int32_t, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) {
    if (bottom < top || right < left) return 0;
    uint32_t black = 0;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x)
            black += blackAt(bits, rowBytes, x, y) ? 1 : 0;
    return float(double(black) / (double(right - left + 1) * double(bottom - top + 1)));
}

int32_t CutImg(const uint8_t* bits, int32_t rowBytes, int32_t, int32_t left, int32_t top, int32_t right,
               int32_t bottom, uint8_t** image, int32_t* imageRowBytes, int32_t* imageRows) {
    *image = nullptr;
    // The width plus 31, in bytes, rounded down to a multiple of 4: 32 pixels give 63 / 8 = 7 and
    // so 4 bytes, 33 pixels give 64 / 8 = 8 bytes.
    const int32_t outRowBytes = ((right - left + 32) / 8) & ~3;
    const int32_t rows = bottom - top + 1;
    // Only black pixels are written below, so the zeroed block supplies the white ones and the row
    // padding. At least one row is asked for, so that a null return means lack of memory and not a
    // size of zero.
    auto* out = static_cast<uint8_t*>(GR_CALLOC(size_t(outRowBytes) * size_t(rows > 0 ? rows : 1), 1));
    if (!out) return 1;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = left; x <= right; ++x)
            if (blackAt(bits, rowBytes, x, top + y)) setAt(out, outRowBytes, x - left, y);
    *image = out;
    *imageRowBytes = outRowBytes;
    *imageRows = rows;
    return 0;
}

int32_t image_rotate(const uint8_t* bits, int32_t rowBytes, int32_t rows, uint8_t** image,
                     int32_t* imageRowBytes, int32_t* imageRows, int32_t type) {
    *image = nullptr;
    // The turn works on whole rows, padding included, so a quarter turn yields as many rows as the
    // source row has bits.
    const int32_t S = rowBytes * 8;
    const bool quarter = type == 1 || type == 3;
    // The new width is rounded up to 32 pixels: 40 rows turned a quarter give D = 64, with 24
    // white columns as padding.
    const int32_t D = quarter ? (rows + 31) / 32 * 32 : (S + 31) / 32 * 32;
    const int32_t outRows = quarter ? S : rows;
    const int32_t outRowBytes = D / 8;
    auto* out = static_cast<uint8_t*>(GR_CALLOC(size_t(outRowBytes) * size_t(outRows > 0 ? outRows : 1), 1));
    if (!out) return 1;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < S; ++x) {
            if (!blackAt(bits, rowBytes, x, y)) continue;
            switch (type) {
            case 1:
                // Counting back from D puts the padding on the left: with 40 rows and D = 64, row
                // 0 lands in column 63 and row 39 in column 24.
                setAt(out, outRowBytes, D - 1 - y, x);
                break;
            case 2:
                setAt(out, outRowBytes, D - 1 - x, rows - 1 - y);
                break;
            case 3:
                // Here the source row is the column itself, so the padding ends up on the right.
                setAt(out, outRowBytes, y, S - 1 - x);
                break;
            default:
                setAt(out, outRowBytes, x, y);
                break;
            }
        }
    *image = out;
    *imageRowBytes = outRowBytes;
    *imageRows = outRows;
    return 0;
}

int32_t RecogExecute(VUMOOCR_RESULT* result, const void*, VUMOOCR_IMAGE image, VUMOOCR_AREA area,
                     const void*) {
    // Keeps other holders of the lock from coming between the recognition and the fetch of its
    // result. vumo_ocr_doc_direction already holds this lock when it arrives here through
    // RecogDirect, so the same thread must be able to take it again.
    glyphread::EntryLock lock(glyphread::engineMutex());
    *result = VUMOOCR_RESULT{};
    image.area = area;
    VUMOOCR_PARAM param{};
    param.mode = 2;
    param.category = 0x1FFFF;
    VUMOOCR_RESULT_SIZE size{};
    if (vumo_ocr_text(&size, image, param) != 0) return 0;
    // The fetch gets the size and the buffer through the result itself, so both are set before it.
    result->charCount = size.charCount;
    if (size.charCount) {
        result->chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(size.charCount, sizeof(VUMOOCR_CHAR)));
        if (!result->chars) {
            glyphread::segment::dropHeldResult();
            *result = VUMOOCR_RESULT{};
            return 0;
        }
    }
    if (vumo_ocr_result(result) != 0) {
        // Freed and zeroed on failure, so the caller has nothing to release when 0 is returned.
        GR_FREE(result->chars);
        *result = VUMOOCR_RESULT{};
        return 0;
    }
    return 1;
}

int32_t RecogDirect(const uint8_t* bits, int32_t rowBytes, int32_t rows) {
    uint32_t best = UINT32_MAX;
    int32_t choice = -1;
    for (int32_t type = 0; type < 4; ++type) {
        uint8_t* turned = nullptr;
        int32_t turnedRowBytes = 0, turnedRows = 0;
        // One failed turn ends the whole comparison, because a smallest sum over fewer than four
        // turns would not be comparable between windows.
        if (image_rotate(bits, rowBytes, rows, &turned, &turnedRowBytes, &turnedRows, type)) return -3;
        VUMOOCR_IMAGE image{};
        // The window is read as 400 dpi whatever the resolution of the page it was cut from.
        image.resolution = 400;
        image.rowBytes = uint16_t(turnedRowBytes);
        image.rows = uint16_t(turnedRows);
        image.bits = turned;
        const VUMOOCR_AREA whole{0, 0, uint16_t(turnedRowBytes * 8 - 1), uint16_t(turnedRows - 1)};
        VUMOOCR_RESULT read{};
        const int32_t ok = RecogExecute(&read, nullptr, image, whole, nullptr);
        // Freed before the outcome is tested, so that both ways on are covered.
        GR_FREE(turned);
        if (!ok) return -3;
        const uint32_t sum = FirstTotalDistance(&read);
        GR_FREE(read.chars);
        // The strict comparison keeps the lower type on equal sums. A sum of INT_MAX or more never
        // wins, so the choice can stay -1.
        if (sum < best && sum < uint32_t(INT_MAX)) {
            best = sum;
            choice = type;
        }
    }
    return choice;
}

void FreeVUMOOCR_RESULT(VUMOOCR_RESULT* result, VUMOOCR_SEG_EXTRA* extra) {
    if (result) {
        GR_FREE(result->domains);
        GR_FREE(result->chars);
        GR_FREE(result->cells);
        GR_FREE(result->lines);
        *result = VUMOOCR_RESULT{};
    }
    if (extra) {
        GR_FREE(extra->buffer);
        extra->buffer = nullptr;
        extra->size = 0;
    }
}

// Orders by falling area. It reads the area side of the union, so it must not be given samples
// that hold a density.
int comp_section(const void* a, const void* b) {
    const int32_t x = static_cast<const DirectionSample*>(a)->value.area;
    const int32_t y = static_cast<const DirectionSample*>(b)->value.area;
    return x > y ? -1 : x < y ? 1 : 0;
}

// Orders by falling density, and is valid only for samples whose union holds the density.
int comp_bwrate(const void* a, const void* b) {
    const float x = static_cast<const DirectionSample*>(a)->value.density;
    const float y = static_cast<const DirectionSample*>(b)->value.density;
    return x > y ? -1 : x < y ? 1 : 0;
}

// Rising order by comparison, since a difference of unsigned values such as 1 and 4000000000 would
// not fit the int result.
int compare_num_bin(const void* a, const void* b) {
    const uint32_t x = *static_cast<const uint32_t*>(a), y = *static_cast<const uint32_t*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

} // extern "C"

namespace {

// Working state of one decision. It refers to the caller's image without copying it, so the image
// must outlive it, and it owns the labels.
struct Direction {
    const VUMOOCR_IMAGE& image;
    int32_t W, H, r;
    // h0 and w0 are the most frequent component height and width; A and B are the character width
    // and height derived from them, which set the size tests and the windows.
    int32_t h0 = 0, w0 = 0, A = 0, B = 0;
    LB* labels = nullptr;
    uint16_t labelCount = 0;
    std::vector<DirectionSample> tableSamples;
    std::vector<uint32_t> pool; // indices into labels
    // One flag per label, sized before the first addToPool, which indexes it without a check.
    std::vector<uint8_t> pooled;

    explicit Direction(const VUMOOCR_IMAGE& im)
        : image(im), W(im.rowBytes * 8), H(im.rows), r(im.resolution ? im.resolution : 400) {}
    ~Direction() { GR_FREE(labels); }

    // A component can lie in a table cell and in a text area of the page, or in overlapping areas;
    // the flag keeps it in the pool once.
    void addToPool(uint32_t i) {
        if (pooled[i]) return;
        pooled[i] = 1;
        pool.push_back(i);
    }
};

// The most frequent height (size 1) or width (size 2) of the components; 0 or the histogram's code.
int mostFrequent(const LB* labels, uint16_t count, int size, int32_t* value) {
    uint16_t* histogram = nullptr;
    int largest = 0, peak = 0;
    if (const int rc = size_histo_LB(labels, count, &histogram, &largest, &peak, size)) return rc;
    int lower = 0, upper = 0, error = 0;
    *value = most_freq3(histogram, largest, peak, &lower, &upper, &error);
    GR_FREE(histogram);
    return 0;
}

// Step 3: text areas of table cells as samples, or their components into the pool.
uint32_t tableSamples(Direction& d, const Fetched& page) {
    // Each distinct cell is segmented on its own. A text area in it of plausible size becomes a
    // sample, one of another size gives its components to the pool, and one with too little or too
    // much black gives neither.
    std::vector<DirectionSample> samples;
    for (int t = 0; t < page.r.domainCount; ++t) {
        if (page.r.domains[t].kind != VUMOOCR_DOMAIN_TABLE) continue;
        VUMOOCR_IMAGE tableImage{};
        tableImage.resolution = d.image.resolution;
        tableImage.rowBytes = d.image.rowBytes;
        tableImage.rows = d.image.rows;
        tableImage.bits = d.image.bits;
        tableImage.area = page.r.domains[t].rect;
        VUMOOCR_SEGMENT_RESULT seg{};
        if (const uint32_t rc = vumo_ocr_tablefigure(&seg, tableImage)) return rc;
        bool full = false;
        for (int c = 0; !full && seg.cells && c < seg.cellCount; ++c) {
            const VUMOOCR_AREA cell = seg.cells[c].rect;
            // Cells without extent in one direction hold no text to segment.
            if (cell.left == cell.right || cell.top == cell.bottom) continue;
            // A cell with the same rectangle as an earlier one of this table would give the same
            // samples twice and so weigh double.
            bool repeated = false;
            for (int e = 0; e < c && !repeated; ++e)
                repeated = std::memcmp(&seg.cells[e].rect, &cell, sizeof cell) == 0;
            if (repeated) continue;
            VUMOOCR_IMAGE cellImage = tableImage;
            cellImage.area = cell;
            Fetched texts;
            if (const uint32_t rc = segmentAreas(cellImage, texts)) {
                // The table result has no owner that frees it, so this early return must do so.
                Free_Segment_Result(&seg);
                return rc;
            }
            for (int k = 0; k < texts.r.domainCount; ++k) {
                const VUMOOCR_DOMAIN& a = texts.r.domains[k];
                if (a.kind != VUMOOCR_DOMAIN_TEXT) continue;
                const float ratio = area_bwrate2(d.image.bits, d.image.rowBytes, 0, a.rect.left, a.rect.top,
                                                 a.rect.right, a.rect.bottom);
                if (!glyphread::segment::sampleRatio(ratio)) continue;
                const int32_t w = widthOf(a.rect), h = heightOf(a.rect);
                // At least one character in size and under a quarter of the page each way: on a
                // page 3200 pixels wide the width must be below 800.
                if (w >= d.A && w < d.W / 4 && h >= d.B && h < d.H / 4) {
                    DirectionSample s{};
                    s.rect = a.rect;
                    s.value.area = w * h;
                    samples.push_back(s);
                    if (samples.size() >= 99999) {
                        full = true;
                        break;
                    }
                } else {
                    for (uint32_t i = 0; i < d.labelCount; ++i)
                        if (insideOf(d.labels[i], a.rect)) d.addToPool(i);
                }
            }
        }
        Free_Segment_Result(&seg);
    }
    // The sort is stable, so areas of equal size keep the order in which they were found and the
    // choice of three is repeatable.
    std::stable_sort(samples.begin(), samples.end(), [](const DirectionSample& a, const DirectionSample& b) {
        return comp_section(&a, &b) < 0;
    });
    samples.resize(std::min<size_t>(samples.size(), 3));
    d.tableSamples = std::move(samples);
    return 0;
}

// Step 5: the pool components that stand apart from their neighbours.
std::vector<uint32_t> isolatedComponents(const Direction& d) {
    // Lists for each page column the pool components that cover it, so a neighbour search looks
    // only at the columns of its window. The entries are positions in the pool, not label indices.
    std::vector<std::vector<uint32_t>> columns(size_t(std::max(d.W, 1)));
    for (uint32_t p = 0; p < d.pool.size(); ++p) {
        const LB& c = d.labels[d.pool[p]];
        for (int32_t x = c.xs; x <= c.xe && x < d.W; ++x)
            columns[size_t(x)].push_back(p);
    }
    const glyphread::segment::DirectionLimits limits = glyphread::segment::directionLimits(d.r);
    const int32_t R = limits.R, U = limits.U;
    std::vector<uint32_t> flagged;
    // Holds the last component for which each neighbour was judged. A neighbour spanning many
    // columns is thus tested once, and nothing needs clearing between components.
    std::vector<uint32_t> seen(d.pool.size(), UINT32_MAX);
    for (uint32_t p = 0; p < d.pool.size(); ++p) {
        const LB& c = d.labels[d.pool[p]];
        // These extents are one less than the size in pixels.
        const int32_t w = c.xe - c.xs, h = c.ye - c.ys;
        const bool small = w < U && h < U;
        // Close to the usual character height in both directions: with h0 = 30, extents from 14 to
        // 59.
        const bool listed = w >= d.h0 / 2 - 1 && w < 2 * d.h0 && h >= d.h0 / 2 - 1 && h < 2 * d.h0;
        if (!listed) {
            // Small components of unusual size are flagged without a look at their neighbours;
            // larger ones are dropped.
            if (small) flagged.push_back(d.pool[p]);
            continue;
        }
        const int32_t l = std::max(0, int32_t(c.xs) - R), t = std::max(0, int32_t(c.ys) - R);
        const int32_t rr = std::min(d.W - 1, int32_t(c.xe) + R), b = std::min(d.H - 1, int32_t(c.ye) + R);
        // A listed component that is not small fails at once, and the search does not run.
        bool isolated = small;
        for (int32_t x = l; isolated && x <= rr; ++x)
            for (uint32_t q : columns[size_t(x)]) {
                if (seen[q] == p) continue;
                seen[q] = p;
                const LB& n = d.labels[d.pool[q]];
                if (n.ye < t || n.ys > b) continue; // shares no row
                // Small neighbours do not disturb the isolation. The component also meets itself
                // in its own columns and passes by this test.
                const bool smallNeighbour = n.xe - n.xs < U && n.ye - n.ys < U;
                // A component reaching beyond the search window on all four sides, such as a
                // frame, does not count as a neighbour.
                const bool encloses = n.xs < l && n.ys < t && n.xe > rr && n.ye > b;
                if (!smallNeighbour && !encloses) {
                    isolated = false;
                    break;
                }
            }
        if (isolated) flagged.push_back(d.pool[p]);
    }
    return flagged;
}

// Step 6: the run density of a flagged component's window, or 0 when it is rejected. 0 or 1.
int candidateDensity(const Direction& d, const LB& c, float* density) {
    *density = 0;
    const int32_t w = c.xe - c.xs + 1, h = c.ye - c.ys + 1;
    // Only components within 5 pixels of the usual character size go on to the costlier labelling
    // of their window.
    if (std::abs(w - d.A) > 5 || std::abs(h - d.B) > 5) return 0;
    VUMOOCR_AREA win = windowOf(c, d.A, d.B, d.W, d.H);
    if (!clipWindow(win, d.W, d.H)) return 0;
    const float value =
        area_bwrate(d.image.bits, d.image.rowBytes, 0, win.left, win.top, win.right, win.bottom);
    uint8_t* cut = nullptr;
    int32_t cutRowBytes = 0, cutRows = 0;
    if (CutImg(d.image.bits, d.image.rowBytes, 0, win.left, win.top, win.right, win.bottom, &cut,
               &cutRowBytes, &cutRows))
        return 1;
    LB* inner = nullptr;
    uint16_t innerCount = 0;
    int bandCount = 0;
    int* bands = nullptr;
    const int rc = GetLabelData(&inner, &innerCount, cut, cutRowBytes * 8, cutRows, cutRowBytes, &bandCount,
                                &bands, nullptr);
    GR_FREE(cut);
    GR_FREE(bands);
    // Code 1 is passed on as a failure, while any other code only rejects this candidate.
    if (rc == 1) return 1;
    bool reject = rc != 0;
    // A component of twice the character size or more means the window holds something other than
    // plain characters: with A = 40, an extent of 80 rejects it.
    for (uint16_t i = 0; !reject && i < innerCount; ++i)
        reject = inner[i].xe - inner[i].xs >= 2 * d.A || inner[i].ye - inner[i].ys >= 2 * d.B;
    GR_FREE(inner);
    if (!reject) *density = value;
    return 0;
}

// Step 8: one window per cluster of the components' top-left corners. 0 or 1.
int clusterWindows(const Direction& d, const std::vector<uint32_t>& members,
                   std::vector<DirectionSample>* out) {
    const int n = int(members.size());
    // At most five clusters, and never more than there are corners.
    const int k = std::min(n, 5);
    std::vector<int32_t> corners(size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        corners[size_t(i) * 2] = d.labels[members[size_t(i)]].xs;
        corners[size_t(i) * 2 + 1] = d.labels[members[size_t(i)]].ys;
    }
    CLUST_INFO* clusters = nullptr;
    if (hierarchi_cluster_number_fast2(n, corners.data(), CLUST_TYPE_I32, 2, k, &clusters) != 0) return 1;
    // The member lists of all clusters share one block that starts with the first cluster's list.
    // It is remembered here and freed once, while each mean is freed on its own.
    int32_t* memberBlock = clusters ? clusters[0].vectNo : nullptr;
    for (int c = 0; c < n; ++c) {
        const CLUST_INFO& ci = clusters[c];
        // The array has one entry per corner, not per cluster, so entries without a cluster are
        // passed over.
        if (ci.id < 0 || ci.count <= 0 || !ci.mean) continue;
        int bestMember = -1;
        double bestDistance = 0;
        for (int m = 0; m < ci.count; ++m) {
            const int v = ci.vectNo[m];
            // City-block distance to the mean; the nearest member stands for the cluster, because
            // the mean itself may lie where there is no component. Corners (100,200), (110,200)
            // and (180,260) have the mean (130,220) and distances 50, 40 and 90, so the second is
            // taken.
            const double dist = std::abs(double(corners[size_t(v) * 2]) - ci.mean[0]) +
                                std::abs(double(corners[size_t(v) * 2 + 1]) - ci.mean[1]);
            if (bestMember < 0 || dist < bestDistance) bestMember = v, bestDistance = dist;
        }
        if (bestMember < 0) continue;
        const LB& comp = d.labels[members[size_t(bestMember)]];
        DirectionSample s{};
        s.number = comp.number;
        s.rect = windowOf(comp, d.A, d.B, d.W, d.H);
        s.value.area = widthOf(s.rect) * heightOf(s.rect);
        out->push_back(s);
    }
    for (int c = 0; c < n; ++c)
        GR_FREE(clusters[c].mean);
    GR_FREE(memberBlock);
    GR_FREE(clusters);
    std::stable_sort(out->begin(), out->end(), [](const DirectionSample& a, const DirectionSample& b) {
        return comp_section(&a, &b) < 0;
    });
    // Beside table samples no more than the three largest windows are kept; without them every
    // cluster's window stays.
    if (!d.tableSamples.empty()) out->resize(std::min<size_t>(out->size(), std::min(size_t(k), size_t(3))));
    return 0;
}

uint32_t docDirection(int32_t* direction, const VUMOOCR_IMAGE& image) {
    Owned sampleList;
    sampleList.p = GR_MALLOC(sizeof(DirectionSample) * 100000);
    if (!sampleList.p) return 1;
    *direction = 0;
    Direction d(image);
    int bandCount = 0;
    int* bands = nullptr;
    const int labelled = GetLabelData(&d.labels, &d.labelCount, image.bits, d.W, d.H, image.rowBytes,
                                      &bandCount, &bands, nullptr);
    GR_FREE(bands);
    if (labelled) return labelled;
    if (const int rc = mostFrequent(d.labels, d.labelCount, 1, &d.h0)) return rc;
    if (const int rc = mostFrequent(d.labels, d.labelCount, 2, &d.w0)) return rc;
    const glyphread::segment::DirectionLimits limits = glyphread::segment::directionLimits(d.r);
    const int32_t s = limits.s, L = limits.L;
    // A frequent size below s is taken for specks and replaced. At 400 dpi, s = 29 and L = 58: a
    // width of 35 and height of 20 give A = B = 35, a width of 10 and height of 40 give 40 for
    // both, and 10 by 10 gives 58 for both.
    d.A = d.w0 >= s ? d.w0 : d.h0 >= s ? d.h0 : L;
    d.B = d.h0 >= s ? d.h0 : d.A;

    Fetched page;
    if (const uint32_t rc = segmentAreas(image, page)) return rc;
    d.pool.reserve(d.labelCount);
    // Has to come before tableSamples, which already adds to the pool.
    d.pooled.assign(d.labelCount, 0);
    if (const uint32_t rc = tableSamples(d, page)) return rc;
    for (int k = 0; k < page.r.domainCount; ++k) {
        if (page.r.domains[k].kind != VUMOOCR_DOMAIN_TEXT) continue;
        for (uint32_t i = 0; i < d.labelCount; ++i)
            if (insideOf(d.labels[i], page.r.domains[k].rect)) d.addToPool(i);
    }

    const std::vector<uint32_t> flagged = isolatedComponents(d);
    std::vector<std::pair<uint32_t, float>> accepted;
    for (uint32_t i : flagged) {
        float density = 0;
        if (candidateDensity(d, d.labels[i], &density)) return 1;
        if (density > 0) accepted.emplace_back(i, density);
    }
    // With nothing to read the direction stays 0, and this counts as success.
    if (accepted.empty() && d.tableSamples.empty()) return 0;

    std::vector<DirectionSample> windows;
    if (!accepted.empty()) {
        // The band starts narrow and widens until a candidate falls in it, so the densities
        // closest to it are preferred: 0.016 to 0.017, then 0.014 to 0.037, then 0.012 to 0.057.
        double lo = 0.016, hi = 0.017;
        std::vector<uint32_t> chosen;
        while (chosen.empty()) {
            for (const auto& [i, density] : accepted) {
                const LB& c = d.labels[i];
                if (density >= lo && density <= hi && std::abs(c.xe - c.xs + 1 - d.A) <= 5 &&
                    std::abs(c.ye - c.ys + 1 - d.B) <= 5)
                    chosen.push_back(i);
            }
            // Ends the search once the band covers everything from 0 to above 1, which no density
            // can exceed.
            if (!chosen.empty() || (hi > 1.0 && lo <= 0)) break;
            hi += 0.02;
            lo = std::max(0.0, lo - 0.002);
        }
        if (!chosen.empty() && clusterWindows(d, chosen, &windows)) return 1;
    }

    std::vector<DirectionSample> samples = d.tableSamples;
    samples.insert(samples.end(), windows.begin(), windows.end());
    int32_t votes[4] = {0, 0, 0, 0};
    for (DirectionSample& sample : samples) {
        VUMOOCR_AREA win = sample.rect;
        if (!clipWindow(win, d.W, d.H)) continue;
        uint8_t* cut = nullptr;
        int32_t cutRowBytes = 0, cutRows = 0;
        if (CutImg(image.bits, image.rowBytes, 0, win.left, win.top, win.right, win.bottom, &cut,
                   &cutRowBytes, &cutRows))
            return 0x30000u;
        const int32_t type = RecogDirect(cut, cutRowBytes, cutRows);
        GR_FREE(cut);
        // A window that could not be read, or had no usable sum, casts no vote and does not fail
        // the page.
        if (type >= 0) ++votes[type];
    }
    *direction = glyphread::segment::directionOfVotes(votes);
    return 0;
}

} // namespace

namespace glyphread::segment {

// Multiplies before dividing, so only the last fraction is lost. 400 dpi gives s = 29, L = 58, R =
// 90 and U = 60; 300 dpi gives 21, 43, 67 and 44.
DirectionLimits directionLimits(int32_t resolution) {
    const int32_t r = resolution ? resolution : 400;
    const int32_t R = r * 90 / 400;
    return DirectionLimits{r * 58 / 800, r * 58 / 400, R, 2 * R / 3};
}

// The strict comparison lets the earlier type win a tie: votes 2, 1, 2, 0 give 0.
int32_t directionOfVotes(const int32_t votes[4]) {
    int32_t winner = 0;
    for (int32_t t = 1; t < 4; ++t)
        if (votes[t] > votes[winner]) winner = t;
    // The winning turn sets the page upright, so the page itself lies turned the opposite way. The
    // quarter turns change places, while none and a half turn are their own opposites.
    return winner == 1 ? 3 : winner == 3 ? 1 : winner;
}

} // namespace glyphread::segment

extern "C" uint32_t vumo_ocr_doc_direction(int32_t* direction, VUMOOCR_IMAGE image) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (!direction || !image.bits) return VUMOOCR_ERR_NULL;
    // A resolution of 0 is read as 400 dpi, by the segmentation steps as well.
    if (image.resolution == 0) image.resolution = 400;
    // The image is this function's own copy, so the resolution set above reaches every later step
    // and leaves the caller's image as it was.
    return docDirection(direction, image);
}
