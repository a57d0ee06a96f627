// Binary post-processing: stain removal, the connection filter (erosion then dilation) and the line
// filter, single-threaded and over row bands.
#include "Binarization.h"

#include <qv/bitmap/Label.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace zarn {

// Packs the byte image into one bit per pixel, set where the byte is 0, for the library labeller.
// Rows are padded to whole bytes: at width 10 a row takes 2 bytes and x = 9 sets 0x40 in the
// second.
bool LabelBlack(const uint8_t* image, int width, int rows, LBL_DATA* labels) {
    const int rowBytes = (width + 7) / 8;
    std::vector<uint8_t> bits;
    try {
        bits.assign(size_t(rowBytes) * size_t(rows), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            if (image[size_t(y) * size_t(width) + size_t(x)] == 0)
                bits[size_t(y) * size_t(rowBytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    ABITMAP bmp{bits.data(), int64_t(bits.size()), 1, 0, width, rows, rowBytes};
    return lbl_main2(&bmp, nullptr, labels) == 0;
}

namespace {

// Labels rows [first, first + rows) and removes the components of at most `stain` pixels a side whose
// box corner lies in rows [ownFirst, ownEnd) and not closer than the margins to the image's edges.
int RemoveStainRows(const uint8_t* src, uint8_t* dst, int height, int width, int stain,
                    const MarginXY& margins, int first, int rows, int ownFirst, int ownEnd) {
    CLbl_data labels;
    if (!LabelBlack(src + size_t(first) * size_t(width), width, rows, &labels)) return -1;
    // Component numbers start at 1, so the entry at index 0 is not read as a component.
    for (int64_t i = 1; i <= labels.count; ++i) {
        const KRECT& r = labels.rects[i];
        const int bw = r.x2 - r.x1 + 1, bh = r.y2 - r.y1 + 1;
        // Labelling saw only the band, so its row numbers are moved back to image rows before the
        // ownership test and the removal.
        const int y = first + r.y1;
        // The top row alone decides ownership. A component reaching into the next band's rows is
        // therefore handled once, by the band where it begins.
        if (std::max(bw, bh) > stain || y < ownFirst || y >= ownEnd) continue;
        // A component cut by the top of a band that is not the image's top is not whole here.
        if (r.y1 == 0 && first > 0) continue;
        if (RemoveObjectNew(src, dst, height, width, r.x1, y, bw, bh, stain, margins) != 0) return -1;
    }
    return 0;
}

// Runs a filter over row bands that each work on a private copy including the overlap rows, then
// copies back only the rows a band owns. Neighbouring bands thus do not see each other's results.
template <class Filter>
int FilterBands(const uint8_t* src, uint8_t* dst, int height, int width, int overlap, int bands,
                Filter filter) {
    int failed = 0;
    std::vector<int> results(size_t(std::max(1, bands)), 0);
    // Bands start from what the destination held before any band wrote its own rows.
    const std::vector<uint8_t> before(dst, dst + size_t(height) * size_t(width));
    RunBands(height, bands, overlap, [&](int first, int rows, int own, int ownEnd) {
        std::vector<uint8_t> local(before.begin() + std::ptrdiff_t(size_t(first) * size_t(width)),
                                   before.begin() + std::ptrdiff_t(size_t(first + rows) * size_t(width)));
        const int rc = filter(src + size_t(first) * size_t(width), local.data(), rows, width);
        // Skips the overlap rows above the band's own: with `first` 20 and `own` 25 the first five
        // local rows are dropped. The copy happens even if the filter failed; the failure is
        // reported through `results`.
        std::memcpy(dst + size_t(own) * size_t(width), local.data() + size_t(own - first) * size_t(width),
                    size_t(ownEnd - own) * size_t(width));
        // The slot comes from the first owned row: 100 rows in 4 bands are 25 each, so a band
        // owning from row 50 marks slot 2. The inner maximum avoids dividing by 0 when there are
        // more bands than rows.
        if (rc != 0) results[size_t(own / std::max(1, height / std::max(1, bands)))] = -1;
    });
    for (int r : results)
        failed |= r;
    return failed != 0 ? -1 : 0;
}

} // namespace

// The box is labelled again and only the component with the largest box inside it is whitened, so
// parts of other components that reach into the box survive. Labels come from `src`, which keeps
// earlier removals in `dst` from affecting the result.
int RemoveObjectNew(const uint8_t* src, uint8_t* dst, int height, int width, int x, int y, int bw, int bh,
                    int, const MarginXY& m) {
    // Only the top left corner is tested against the margins; a component starting outside them is
    // left alone and counts as success.
    if (x < m.left || x > width - 1 - m.right || y < m.top || y > height - 1 - m.bottom) return 0;
    std::vector<uint32_t> labels;
    try {
        labels.resize(size_t(bw) * size_t(bh));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    LabelInfo info{};
    if (GetbwlabelNew(src, 0, width, LabelArea{x, y, bh, bw}, labels.data(), &info) != 0) return -1;
    // The boxes were allocated by GetbwlabelNew and belong to this function; only the label of the
    // largest component is needed.
    delete[] info.boxes;
    for (int yy = 0; yy < bh; ++yy)
        for (int xx = 0; xx < bw; ++xx)
            if (info.largest != 0 && labels[size_t(yy) * size_t(bw) + size_t(xx)] == uint32_t(info.largest))
                dst[size_t(y + yy) * size_t(width) + size_t(x + xx)] = 1;
    return 0;
}

// Handles the image as one band that owns all rows. Rows inside the top and bottom margins are not
// copied, so there `dst` keeps what it held.
int RemoveStainNew(const uint8_t* src, uint8_t* dst, int height, int width, int stain,
                   const MarginXY& margins) {
    if (stain == 0) return -1;
    for (int y = margins.top; y < height - margins.bottom; ++y)
        std::memcpy(dst + size_t(y) * size_t(width), src + size_t(y) * size_t(width), size_t(width));
    return RemoveStainRows(src, dst, height, width, stain, margins, 0, height, 0, height);
}

int RemoveStainNewEx(const uint8_t* src, uint8_t* dst, int height, int width, int stain, int bands) {
    if (stain == 0) return -1;
    const int g = std::min(stain, std::max(height, width));
    const int band = bands > 1 ? height / bands : height;
    // The overlap lets a band see a small component whole when it starts in its last rows: 1000
    // rows, 4 bands and a stain size of 30 give bands of 250 rows with 30 rows of overlap.
    const int overlap = bands > 1 ? std::min({stain, band, std::max(height, width)}) : 0;
    // The bands only whiten pixels in the shared destination, so the full picture has to be there
    // before they start.
    std::memcpy(dst, src, size_t(height) * size_t(width));
    // Each component belongs to the band holding its box corner; whitening writes only its pixels.
    std::vector<int> results(size_t(std::max(1, bands)), 0);
    RunBands(height, bands, overlap, [&](int first, int rows, int own, int ownEnd) {
        const int rc = RemoveStainRows(src, dst, height, width, g, MarginXY{}, first, rows, own, ownEnd);
        if (rc != 0) results[size_t(own / std::max(1, band))] = -1;
    });
    return std::find(results.begin(), results.end(), -1) != results.end() ? -1 : 0;
}

namespace {

// Labels the black (non-1) pixels of a window of rows x cols at (x0, y0) of an image with `stride` bytes
// a row: 0 for white, for black the first provisional label (from 2) its component received. Pixels
// outside the window count as white. The highest provisional label goes to *last.
bool LabelWindow(const uint8_t* image, int stride, int x0, int y0, int rows, int cols, uint32_t* labels,
                 uint32_t* last) {
    std::vector<uint32_t> parent;
    try {
        // A new label needs white neighbours to the left and above, so a 2 x 2 block can create at
        // most one. For 5 x 5 pixels that is 9 labels, and 11 entries are reserved.
        parent.reserve((size_t(rows) / 2 + 1) * (size_t(cols) / 2 + 1) + 2);
        // Entries 0 and 1 are placeholders: 0 means white, and the first component gets 2.
        parent.assign(2, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Follows the parents up to the entry that is its own parent, shortening the path on the way
    // so that later lookups are quicker.
    auto root = [&](uint32_t x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    auto merge = [&](uint32_t a, uint32_t b) {
        a = root(a);
        b = root(b);
        // The smaller label becomes the root, so a component ends with the label of its first
        // pixel in reading order. The component count in GetbwlabelNew depends on this.
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
        return std::min(a, b);
    };
    const size_t C = size_t(cols);
    try {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x) {
                const size_t i = size_t(y) * C + size_t(x);
                if (image[size_t(y0 + y) * size_t(stride) + size_t(x0 + x)] == 1) {
                    labels[i] = 0;
                    continue;
                }
                auto at = [&](int dx, int dy) -> uint32_t {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || xx >= cols || yy < 0) return 0;
                    return labels[size_t(yy) * C + size_t(xx)];
                };
                // Only the four neighbours already visited can have labels; with them, pixels
                // touching at a corner belong together.
                const uint32_t up = at(0, -1), left = at(-1, 0), ul = at(-1, -1), ur = at(1, -1);
                uint32_t l;
                // The pixel above touches the other three neighbours, so their labels are already
                // joined with its own and no merge is needed.
                if (up != 0)
                    l = up;
                else if (left != 0)
                    l = ur != 0 ? merge(left, ur) : left;
                else if (ul != 0)
                    l = ur != 0 ? merge(ul, ur) : ul;
                else if (ur != 0)
                    l = ur;
                else {
                    l = uint32_t(parent.size());
                    parent.push_back(l);
                }
                labels[i] = l;
            }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Second pass: provisional labels become their roots. Gaps can remain, for example 2 and 4
    // after 3 was merged into 2, and *last still counts the merged ones, so it suits array sizes
    // but not component counts.
    for (size_t i = 0; i < size_t(rows) * C; ++i)
        if (labels[i] != 0) labels[i] = root(labels[i]);
    *last = uint32_t(parent.size() - 1);
    return true;
}

} // namespace

// Labels a whole image whose stride equals its width. An empty size succeeds without touching
// `labels`.
int GetbwlabelOld(const uint8_t* image, uint32_t* labels, int rows, int cols) {
    if (rows <= 0 || cols <= 0) return 0;
    uint32_t last = 0;
    return LabelWindow(image, cols, 0, 0, rows, cols, labels, &last) ? 0 : -1;
}

// Labels are relative to the area while the boxes are in image coordinates. An empty area returns
// 0 and leaves `info` as it was, so the caller should initialise it.
int GetbwlabelNew(const uint8_t* image, int, int stride, LabelArea area, uint32_t* labels, LabelInfo* info) {
    if (area.rows <= 0 || area.cols <= 0) return 0;
    uint32_t last = 0;
    if (!LabelWindow(image, stride, area.x, area.y, area.rows, area.cols, labels, &last)) return -1;
    // Label k uses row k - 1. On success the array passes to the caller through `info` and is
    // released with delete[].
    int32_t(*boxes)[4] = new (std::nothrow) int32_t[size_t(last) + 1][4];
    if (boxes == nullptr) return -1;
    for (uint32_t k = 0; k <= last; ++k) {
        // A left edge still at 65535 after the scan marks a label that no pixel kept.
        boxes[k][0] = boxes[k][1] = 65535;
        boxes[k][2] = boxes[k][3] = 0;
    }
    int components = 0;
    uint32_t highest = 0;
    for (int y = 0; y < area.rows; ++y)
        for (int x = 0; x < area.cols; ++x) {
            const uint32_t k = labels[size_t(y) * size_t(area.cols) + size_t(x)];
            if (k == 0) continue;
            // Root labels rise in the order in which components first appear, so a label above the
            // highest seen is a new component. Labels 2 and 4, with 3 merged away, count as two.
            if (k > highest) {
                highest = k;
                ++components;
            }
            // While scanning, a box holds left, top, bottom and right, in that order.
            int32_t* b = boxes[k - 1];
            b[0] = std::min(b[0], area.x + x);
            b[1] = std::min(b[1], area.y + y);
            b[2] = std::max(b[2], area.y + y);
            b[3] = std::max(b[3], area.x + x);
        }
    int64_t bestArea = -1;
    int32_t largest = 0;
    for (uint32_t k = 2; k <= last; ++k) {
        int32_t* b = boxes[k - 1];
        if (b[0] == 65535) continue; // a slot no pixel uses
        // The last two values turn from bottom and right into height and width in place: rows 3 to
        // 7 become height 5.
        const int32_t height = b[2] - b[1] + 1, width = b[3] - b[0] + 1;
        b[2] = height;
        b[3] = width;
        // Size here is the area of the box, not the number of black pixels. The strict comparison
        // keeps the lower label on a tie, and without black pixels `largest` stays 0.
        if (int64_t(height) * width > bestArea) {
            bestArea = int64_t(height) * width;
            largest = int32_t(k);
        }
    }
    *info = LabelInfo{boxes, int32_t(last), components, nullptr, largest};
    return 0;
}

// Finds each label's extent in one pass over the label image, then copies the pixels inside the
// margins and whitens those of small components. Pixels in the margins of `dst` are not written.
int RemoveObject(const uint8_t* src, uint8_t* dst, const uint32_t* labels, int rows, int cols, int size,
                 const MarginXY& m) {
    uint32_t top = 1;
    for (size_t i = 0; i < size_t(rows) * size_t(cols); ++i)
        top = std::max(top, labels[i]);
    std::vector<uint32_t> x0, y0, x1, y1;
    try {
        // Minima start at the highest value and maxima at 0, so the first pixel of a label sets
        // all four sides.
        x0.assign(size_t(top) + 1, UINT32_MAX);
        y0.assign(x0.size(), UINT32_MAX);
        x1.assign(x0.size(), 0);
        y1.assign(x0.size(), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const uint32_t l = labels[size_t(y) * size_t(cols) + size_t(x)];
            if (l == 0) continue;
            x0[l] = std::min(x0[l], uint32_t(x));
            x1[l] = std::max(x1[l], uint32_t(x));
            y0[l] = std::min(y0[l], uint32_t(y));
            y1[l] = std::max(y1[l], uint32_t(y));
        }
    for (int y = m.top; y < rows - m.bottom; ++y)
        for (int x = m.left; x < cols - m.right; ++x) {
            const size_t i = size_t(y) * size_t(cols) + size_t(x);
            const uint32_t l = labels[i];
            dst[i] = src[i];
            // The difference is one less than the side in pixels, so size 3 removes components of
            // up to 3 pixels a side. The signed 64 bit comparison keeps a negative size from
            // turning into a huge unsigned one.
            if (l != 0 && int64_t(std::max(x1[l] - x0[l], y1[l] - y0[l])) < size) dst[i] = 1;
        }
    return 0;
}

// Labels the whole image, then lets RemoveObject judge each component. Size 0 is accepted here,
// unlike in RemoveStainNew, and removes nothing.
int RemoveStain(const uint8_t* src, uint8_t* dst, int rows, int cols, int size, MarginXY margins) {
    std::vector<uint32_t> labels;
    try {
        labels.resize(size_t(std::max(rows, 0)) * size_t(std::max(cols, 0)));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (GetbwlabelOld(src, labels.data(), rows, cols) != 0) return -1;
    return RemoveObject(src, dst, labels.data(), rows, cols, size, margins);
}

int RemoveStainEx(const uint8_t* src, uint8_t* dst, int height, int width, int stain, int bands) {
    const int band = bands > 1 ? height / bands : height;
    // Neighbouring rows as deep as the stain size, limited to one band, let components at a band
    // edge be measured beyond the edge.
    const int overlap = bands > 1 ? std::min({stain, band, std::max(height, width)}) : 0;
    // Each band works on its rows with their overlap and hands back its own rows.
    return FilterBands(src, dst, height, width, overlap, bands,
                       [&](const uint8_t* s, uint8_t* d, int rows, int w) {
                           return RemoveStain(s, d, rows, w, stain, MarginXY{});
                       });
}

// The sign chooses the operation: a positive size erodes, a negative one dilates by its magnitude,
// and 0 is refused.
int LineFilterIpp(const uint8_t* src, uint8_t* dst, int height, int width, int size) {
    if (size == 0) return -1;
    const int rc = size > 0 ? imageErodeFIpp(src, dst, height, width, size)
                            : imageDilateFIpp(src, dst, height, width, -size);
    return rc == 0 ? 0 : -1;
}

int CouplayFilterIpp(const uint8_t* src, uint8_t* dst, int height, int width, int size) {
    if (size == 0) return -1;
    std::vector<uint8_t> w;
    try {
        // The work buffer starts as the source, so pixels the erosion leaves unwritten still hold
        // image data.
        w.assign(src, src + size_t(height) * size_t(width));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (imageErodeFIpp(src, w.data(), height, width, size) != 0) return -1;
    // From size 3 on, the eroded image is dilated by the same size into `dst`; sizes 1 and 2 stop
    // after the erosion, whose result is copied.
    if (size >= 3) return imageDilateFIpp(w.data(), dst, height, width, size) == 0 ? 0 : -1;
    if (size > 0) std::memcpy(dst, w.data(), w.size());
    return 0;
}

// The overlap reaches one row further than the filter, so that the rule filters of the smallest
// sizes see the same neighbours at band edges as on the whole page.
int LineFilterIppEx(const uint8_t* src, uint8_t* dst, int height, int width, int size, int bands) {
    if (size == 0) return -1;
    return FilterBands(
        src, dst, height, width, std::abs(size) / 2 + 1, bands,
        [size](const uint8_t* s, uint8_t* d, int h, int w) { return LineFilterIpp(s, d, h, w, size); });
}

int CouplayFilterIppEx(const uint8_t* src, uint8_t* dst, int height, int width, int size, int bands) {
    if (size == 0) return -1;
    // Erosion and dilation follow each other, so the overlap is deeper than for the line filter:
    // size 7 takes 8 rows here and would take 4 there.
    return FilterBands(
        src, dst, height, width, std::abs(size) + 1, bands,
        [size](const uint8_t* s, uint8_t* d, int h, int w) { return CouplayFilterIpp(s, d, h, w, size); });
}

// Paints a frame of `b` pixels along the four sides; 0 changes nothing, and a frame wider than
// half the image fills it.
void Set4SideByteMemery2(uint8_t* image, int height, int width, int b, uint8_t value) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (y < b || y >= height - b || x < b || x >= width - b)
                image[size_t(y) * size_t(width) + size_t(x)] = value;
}

// A positive setting grows by 2 and stops at 7, so 1 gives 3 and both 5 and 9 give 7. Results are
// thus 0 or at least 3, which makes CouplayFilterIpp run both its steps.
int ConnectionSize(const int32_t* params) {
    const int tlc = params[5];
    const int e = tlc > 0 ? tlc + 2 : tlc;
    return e > 0 ? std::min(e, 7) : 0;
}

// Two settings, each switched on by its own flag bit, are added before the limit: 5 and 4 give 6,
// while 4 and -4 cancel to 0 and switch the line filter off.
int LineSize(const int32_t* params, uint32_t flags) {
    int f = (flags & (1u << 4)) != 0 ? params[6] : 0;
    if ((flags & (1u << 6)) != 0) f += params[12];
    return std::clamp(f, -6, 6);
}

// Runs the chosen steps in the order stain, connection, line. Each combination has its own branch
// so that a filter does not read and write the same buffer, with `T` holding the result in
// between.
int PostProImage(const uint8_t* src, uint8_t* dst, int height, int width, const int32_t* params,
                 uint32_t flags, int32_t*, bool threadAuto, int maxThreads) {
    // hardware_concurrency may answer 0 when the number is unknown; that counts as one processor.
    const int p = int(std::max(1u, std::thread::hardware_concurrency()));
    const int maximum = std::max(1, maxThreads); // a maximum below 1 runs single-threaded
    // Without automatic threading this is the smaller of the two: 8 processors and a maximum of 2
    // give 2. The band count is further limited to 4.
    const int t = threadAuto || p < maximum ? p : maximum;
    const int bands = std::min(t, 4);
    const bool banded = t != 1;
    const int e = ConnectionSize(params), f = LineSize(params, flags), g = std::min(params[7], 30);
    const bool stain = g != 0, connect = (flags & (1u << 3)) != 0 && params[5] > 0,
               line = f != 0 && (flags & ((1u << 4) | (1u << 6))) != 0;
    // With nothing to do the call fails before `dst` is written.
    if (!stain && !connect && !line) return -1;
    const size_t n = size_t(height) * size_t(width);
    std::memcpy(dst, src, n);
    std::vector<uint8_t> T;
    try {
        T.resize(n);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    auto doStain = [&](const uint8_t* in, uint8_t* out) {
        return banded ? RemoveStainNewEx(in, out, height, width, g, bands)
                      : RemoveStainNew(in, out, height, width, g, MarginXY{});
    };
    auto doConnect = [&](const uint8_t* in, uint8_t* out) {
        return banded ? CouplayFilterIppEx(in, out, height, width, e, bands)
                      : CouplayFilterIpp(in, out, height, width, e);
    };
    auto doLine = [&](const uint8_t* in, uint8_t* out) {
        return banded ? LineFilterIppEx(in, out, height, width, f, bands)
                      : LineFilterIpp(in, out, height, width, f);
    };
    int rc = 0;
    if (stain && !connect && !line) {
        rc = doStain(src, dst);
    } else if (!stain && connect && !line) {
        rc = doConnect(src, dst);
    } else if (stain && connect && !line) {
        std::memcpy(T.data(), src, n);
        // Here a failed stain step ends the call in both modes.
        if (doStain(src, T.data()) != 0) return -1;
        rc = doConnect(T.data(), dst);
    } else if (!stain && !connect && line) {
        rc = doLine(src, dst);
    } else if (stain && !connect && line) {
        std::memcpy(T.data(), src, n);
        const bool ok = doStain(src, T.data()) == 0;
        // Only the banded run gives up on a failed stain step; the single-threaded one skips it
        // and filters the source instead.
        if (!ok && banded) return -1;
        rc = doLine(ok ? T.data() : src, dst);
    } else if (!stain && connect && line) {
        std::memcpy(T.data(), src, n);
        // A failed connection step is skipped in both modes, and the line filter then reads the
        // source.
        const bool ok = doConnect(src, T.data()) == 0;
        rc = doLine(ok ? T.data() : src, dst);
    } else {
        // With all three steps the stain result goes to `dst` and the connection result to `T`,
        // which leaves `dst` free for the line filter's output.
        const bool stained = doStain(src, dst) == 0;
        if (!stained && banded) return -1;
        const uint8_t* after = stained ? dst : src;
        std::memcpy(T.data(), after, n);
        // A failed filter may have written part of `T`, so it is filled again with the picture
        // from before that step.
        if (doConnect(after, T.data()) != 0) std::memcpy(T.data(), after, n);
        rc = doLine(T.data(), dst);
    }
    // The white frame is half the connection size wide, 3 pixels for 7. `e` comes from the
    // parameters alone, so a line-only run can get the frame too; with `e` 0 it is empty.
    if (banded && (connect || line)) Set4SideByteMemery2(dst, height, width, e / 2, 1);
    return rc == 0 ? 0 : -1;
}

} // namespace zarn
