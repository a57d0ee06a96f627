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

// Whitens, in dst, the 8-connected black components of src whose box is exactly the given one.
bool WhitenBox(const uint8_t* src, uint8_t* dst, int width, int x0, int y0, int bw, int bh) {
    std::vector<uint8_t> seen;
    std::vector<int> stack, members;
    try {
        seen.assign(size_t(bw) * size_t(bh), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto black = [&](int x, int y) { return src[size_t(y) * size_t(width) + size_t(x)] == 0; };
    for (int sy = 0; sy < bh; ++sy)
        for (int sx = 0; sx < bw; ++sx) {
            if (seen[size_t(sy * bw + sx)] != 0 || !black(x0 + sx, y0 + sy)) continue;
            members.clear();
            stack.assign(1, sy * bw + sx);
            seen[size_t(sy * bw + sx)] = 1;
            int minX = sx, maxX = sx, minY = sy, maxY = sy;
            while (!stack.empty()) {
                const int p = stack.back();
                stack.pop_back();
                members.push_back(p);
                const int px = p % bw, py = p / bw;
                minX = std::min(minX, px), maxX = std::max(maxX, px), minY = std::min(minY, py),
                maxY = std::max(maxY, py);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= bw || ny >= bh) continue;
                        if (seen[size_t(ny * bw + nx)] != 0 || !black(x0 + nx, y0 + ny)) continue;
                        seen[size_t(ny * bw + nx)] = 1;
                        stack.push_back(ny * bw + nx);
                    }
            }
            if (minX == 0 && minY == 0 && maxX == bw - 1 && maxY == bh - 1)
                for (int p : members)
                    dst[size_t(y0 + p / bw) * size_t(width) + size_t(x0 + p % bw)] = 1;
        }
    return true;
}

// Labels rows [first, first + rows) and removes the components of at most `stain` pixels a side whose
// box corner lies in rows [ownFirst, ownEnd) and not closer than the margins to the image's edges.
int RemoveStainRows(const uint8_t* src, uint8_t* dst, int height, int width, int stain,
                    const MarginXY& margins, int first, int rows, int ownFirst, int ownEnd) {
    CLbl_data labels;
    if (!LabelBlack(src + size_t(first) * size_t(width), width, rows, &labels)) return -1;
    for (int64_t i = 1; i <= labels.count; ++i) {
        const KRECT& r = labels.rects[i];
        const int bw = r.x2 - r.x1 + 1, bh = r.y2 - r.y1 + 1;
        const int y = first + r.y1;
        if (std::max(bw, bh) > stain || y < ownFirst || y >= ownEnd) continue;
        // A component cut by the top of a band that is not the image's top is not whole here.
        if (r.y1 == 0 && first > 0) continue;
        if (RemoveObjectNew(src, dst, height, width, r.x1, y, bw, bh, stain, margins) != 0) return -1;
    }
    return 0;
}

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
        std::memcpy(dst + size_t(own) * size_t(width), local.data() + size_t(own - first) * size_t(width),
                    size_t(ownEnd - own) * size_t(width));
        if (rc != 0) results[size_t(own / std::max(1, height / std::max(1, bands)))] = -1;
    });
    for (int r : results)
        failed |= r;
    return failed != 0 ? -1 : 0;
}

} // namespace

int RemoveObjectNew(const uint8_t* src, uint8_t* dst, int height, int width, int x, int y, int bw, int bh,
                    int, const MarginXY& m) {
    if (x < m.left || x > width - 1 - m.right || y < m.top || y > height - 1 - m.bottom) return 0;
    return WhitenBox(src, dst, width, x, y, bw, bh) ? 0 : -1;
}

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
    const int overlap = bands > 1 ? std::min({stain, band, std::max(height, width)}) : 0;
    std::memcpy(dst, src, size_t(height) * size_t(width));
    // Each component belongs to the band holding its box corner; whitening writes only its pixels.
    std::vector<int> results(size_t(std::max(1, bands)), 0);
    RunBands(height, bands, overlap, [&](int first, int rows, int own, int ownEnd) {
        const int rc = RemoveStainRows(src, dst, height, width, g, MarginXY{}, first, rows, own, ownEnd);
        if (rc != 0) results[size_t(own / std::max(1, band))] = -1;
    });
    return std::find(results.begin(), results.end(), -1) != results.end() ? -1 : 0;
}

int GetbwlabelOld(const uint8_t* image, uint32_t* labels, int rows, int cols) {
    if (rows <= 0 || cols <= 0) return 0;
    std::vector<uint32_t> parent;
    try {
        parent.reserve((size_t(rows) / 2 + 1) * (size_t(cols) / 2 + 1) + 2);
        parent.assign(2, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    auto root = [&](uint32_t x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    auto merge = [&](uint32_t a, uint32_t b) {
        a = root(a);
        b = root(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
        return std::min(a, b);
    };
    const size_t C = size_t(cols);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const size_t i = size_t(y) * C + size_t(x);
            if (image[i] == 1) {
                labels[i] = 0;
                continue;
            }
            // Labels of the neighbours already scanned; 0 outside the image or on white.
            auto at = [&](int dx, int dy) -> uint32_t {
                const int xx = x + dx, yy = y + dy;
                if (xx < 0 || xx >= cols || yy < 0) return 0;
                return labels[size_t(yy) * C + size_t(xx)];
            };
            const uint32_t up = at(0, -1), left = at(-1, 0), ul = at(-1, -1), ur = at(1, -1);
            uint32_t l;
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
    for (size_t i = 0; i < size_t(rows) * C; ++i)
        if (labels[i] != 0) labels[i] = root(labels[i]);
    return 0;
}

int RemoveObject(const uint8_t* src, uint8_t* dst, const uint32_t* labels, int rows, int cols, int size,
                 const MarginXY& m) {
    uint32_t top = 1;
    for (size_t i = 0; i < size_t(rows) * size_t(cols); ++i)
        top = std::max(top, labels[i]);
    std::vector<uint32_t> x0, y0, x1, y1;
    try {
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
            if (l != 0 && int64_t(std::max(x1[l] - x0[l], y1[l] - y0[l])) < size) dst[i] = 1;
        }
    return 0;
}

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
    const int overlap = bands > 1 ? std::min({stain, band, std::max(height, width)}) : 0;
    // Each band works on its rows with their overlap and hands back its own rows.
    return FilterBands(src, dst, height, width, overlap, bands,
                       [&](const uint8_t* s, uint8_t* d, int rows, int w) {
                           return RemoveStain(s, d, rows, w, stain, MarginXY{});
                       });
}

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
        w.assign(src, src + size_t(height) * size_t(width));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (imageErodeFIpp(src, w.data(), height, width, size) != 0) return -1;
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
    return FilterBands(
        src, dst, height, width, std::abs(size) + 1, bands,
        [size](const uint8_t* s, uint8_t* d, int h, int w) { return CouplayFilterIpp(s, d, h, w, size); });
}

void Set4SideByteMemery2(uint8_t* image, int height, int width, int b, uint8_t value) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (y < b || y >= height - b || x < b || x >= width - b)
                image[size_t(y) * size_t(width) + size_t(x)] = value;
}

int ConnectionSize(const int32_t* params) {
    const int tlc = params[5];
    const int e = tlc > 0 ? tlc + 2 : tlc;
    return e > 0 ? std::min(e, 7) : 0;
}

int LineSize(const int32_t* params, uint32_t flags) {
    int f = (flags & (1u << 4)) != 0 ? params[6] : 0;
    if ((flags & (1u << 6)) != 0) f += params[12];
    return std::clamp(f, -6, 6);
}

int PostProImage(const uint8_t* src, uint8_t* dst, int height, int width, const int32_t* params,
                 uint32_t flags, int32_t*, bool threadAuto, int maxThreads) {
    const int p = int(std::max(1u, std::thread::hardware_concurrency()));
    const int maximum = std::max(1, maxThreads); // a maximum below 1 runs single-threaded
    const int t = threadAuto || p < maximum ? p : maximum;
    const int bands = std::min(t, 4);
    const bool banded = t != 1;
    const int e = ConnectionSize(params), f = LineSize(params, flags), g = std::min(params[7], 30);
    const bool stain = g != 0, connect = (flags & (1u << 3)) != 0 && params[5] > 0,
               line = f != 0 && (flags & ((1u << 4) | (1u << 6))) != 0;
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
        if (doStain(src, T.data()) != 0) return -1;
        rc = doConnect(T.data(), dst);
    } else if (!stain && !connect && line) {
        rc = doLine(src, dst);
    } else if (stain && !connect && line) {
        std::memcpy(T.data(), src, n);
        const bool ok = doStain(src, T.data()) == 0;
        if (!ok && banded) return -1;
        rc = doLine(ok ? T.data() : src, dst);
    } else if (!stain && connect && line) {
        std::memcpy(T.data(), src, n);
        const bool ok = doConnect(src, T.data()) == 0;
        rc = doLine(ok ? T.data() : src, dst);
    } else {
        const bool stained = doStain(src, dst) == 0;
        if (!stained && banded) return -1;
        const uint8_t* after = stained ? dst : src;
        std::memcpy(T.data(), after, n);
        if (doConnect(after, T.data()) != 0) std::memcpy(T.data(), after, n);
        rc = doLine(T.data(), dst);
    }
    if (banded && (connect || line)) Set4SideByteMemery2(dst, height, width, e / 2, 1);
    return rc == 0 ? 0 : -1;
}

} // namespace zarn
