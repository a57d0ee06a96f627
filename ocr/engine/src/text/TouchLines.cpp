#include "text/TouchLines.h"

#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t kMark = 0x8000u;

inline bool black(const uint8_t* image, int32_t rowBytes, int32_t x, int32_t y) {
    return (image[static_cast<ptrdiff_t>(y) * rowBytes + x / 8] & (0x80u >> (x % 8))) != 0;
}

// Black pixels of the line from first to last (inclusive), relative to the rectangle's start, from the
// prefix sums in sums (sums[i] = black pixels of positions 0 … i).
inline int32_t countBetween(const uint16_t* sums, int32_t first, int32_t last, int32_t span) {
    first = std::max(first, 0);
    last = std::min(last, span - 1);
    if (first > last) return 0;
    return sums[last] - (first > 0 ? sums[first - 1] : 0);
}

} // namespace

extern "C" {

void setLineBreak(uint16_t* profile, int32_t count, int32_t charSize) {
    if (!profile || count <= 0) return;
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += profile[i];
    const int64_t mean = sum / count;
    const int32_t b = static_cast<uint16_t>(charSize);
    const int32_t margin = b / 3;
    bool any = false;
    if (margin < count && margin < count - margin) {
        for (int32_t i = margin; i <= count - margin - 1; ++i) {
            const int32_t v = profile[i] & ~kMark;
            const int32_t prev = i > 0 ? (profile[i - 1] & ~kMark) : INT32_MAX;
            const int32_t next = i + 1 < count ? (profile[i + 1] & ~kMark) : INT32_MAX;
            if (v < b && v < mean && v < prev && v < next) {
                profile[i] |= kMark;
                any = true;
            }
        }
    }
    if (any && count > 1) {
        // Of close minima the lowest is kept; on equal values the later one.
        int32_t e = -1, f = 0;
        for (int32_t i = 1; i < count; ++i) {
            if (!(profile[i] & kMark)) continue;
            const int32_t v = profile[i] & ~kMark;
            if (e < 0 || i - e >= b / 2) {
                e = i, f = v;
            } else if (f < v) {
                profile[i] &= ~kMark;
            } else {
                profile[e] &= ~kMark;
                e = i, f = v;
            }
        }
    }
    for (int32_t i = 0; i < count; ++i)
        profile[i] = (profile[i] & kMark) ? 1 : 0;
}

int32_t CutLabelHorzVert(LB** labels, int32_t* labelCount, int32_t index, int32_t x, int32_t y,
                         int32_t bandCount, int32_t* bands) {
    if (!labels || !*labels || !labelCount || index < 0 || index >= *labelCount) return 0;
    const LB old = (*labels)[index];
    const bool rowCut = y != 0;
    if (!rowCut && x == 0) return 0;
    if (rowCut ? !(old.ys < y && y < old.ye) : !(old.xs < x && x < old.xe)) return 0;
    const int32_t n = *labelCount;
    auto* table = static_cast<LB*>(GR_MALLOC(sizeof(LB) * static_cast<size_t>(n + 1)));
    if (!table) return 1;
    std::memcpy(table, *labels, sizeof(LB) * static_cast<size_t>(index + 1));
    table[index + 1] = old;
    table[index + 1].number = static_cast<uint16_t>(old.number + 1);
    for (int32_t i = index + 1; i < n; ++i) {
        table[i + 1] = (*labels)[i];
        table[i + 1].number = static_cast<uint16_t>(table[i + 1].number + 1);
    }
    if (rowCut) {
        table[index].ye = static_cast<uint16_t>(y);
        table[index + 1].ys = static_cast<uint16_t>(y + 1);
    } else {
        table[index].xe = static_cast<uint16_t>(x);
        table[index + 1].xs = static_cast<uint16_t>(x + 1);
    }
    if (bands)
        for (int32_t i = 0; i <= bandCount; ++i)
            if (bands[i] > index) ++bands[i];
    GR_FREE(*labels);
    *labels = table;
    *labelCount = n + 1;
    return 0;
}

int32_t DivideTouchLineLabel(const uint8_t* image, int32_t width, int32_t height, int32_t rowBytes,
                             const VUMOOCR_AREA* area, LB** labels, int32_t* labelCount, int32_t bandCount,
                             int32_t* bands, int32_t orientation, int32_t charSize) {
    if (charSize <= 4 || !image || !labels || !labelCount || width <= 0 || height <= 0) return 0;
    if (orientation < 0 || orientation > 2) orientation = 0;
    const bool rows = orientation != 1, columns = orientation != 0;
    const int32_t x1 = area ? area->left : 0, y1 = area ? area->top : 0;
    const int32_t x2 = area ? area->right : width - 1, y2 = area ? area->bottom : height - 1;
    if (x2 < x1 || y2 < y1) return 0;
    const int32_t nx = x2 - x1 + 1, ny = y2 - y1 + 1;
    uint16_t* rowProfile =
        rows ? static_cast<uint16_t*>(GR_CALLOC(static_cast<size_t>(ny), sizeof(uint16_t))) : nullptr;
    uint16_t* columnProfile =
        columns ? static_cast<uint16_t*>(GR_CALLOC(static_cast<size_t>(nx), sizeof(uint16_t))) : nullptr;
    uint16_t* sums =
        static_cast<uint16_t*>(GR_CALLOC(static_cast<size_t>(std::max(nx, ny)), sizeof(uint16_t)));
    int32_t result = 0;
    if ((rows && !rowProfile) || (columns && !columnProfile) || !sums) result = 1;
    if (result == 0) {
        if (rows && columns)
            PixelHistXY(image, width, height, rowBytes, x1, y1, x2, y2, columnProfile, rowProfile);
        else if (rows)
            PixelHistY(image, width, height, rowBytes, x1, y1, x2, y2, rowProfile);
        else
            PixelHistX(image, width, height, rowBytes, x1, y1, x2, y2, columnProfile);
        if (columns) setLineBreak(columnProfile, nx, charSize);
        if (rows) setLineBreak(rowProfile, ny, charSize);
    }
    const int32_t t = charSize / 5;
    for (int32_t r = 0; result == 0 && rows && r < ny; ++r) {
        if (!rowProfile[r]) continue;
        const int32_t y = y1 + r;
        for (int32_t i = 0, s = 0; i < nx; ++i)
            sums[i] = static_cast<uint16_t>(s += black(image, rowBytes, x1 + i, y) ? 1 : 0);
        for (int32_t j = 0; j < *labelCount; ++j) {
            const LB& l = (*labels)[j];
            if (!(l.ys + t <= y && y <= l.ye - t) || 4 * (l.xe - l.xs) < charSize - 4) continue;
            if (countBetween(sums, l.xs - x1, l.xe - x1, nx) > 2) continue;
            const int32_t before = *labelCount;
            if (CutLabelHorzVert(labels, labelCount, j, 0, y, bandCount, bands) != 0) {
                result = 1;
                break;
            }
            if (*labelCount > before) ++j;
        }
    }
    for (int32_t c = 0; result == 0 && columns && c < nx; ++c) {
        if (!columnProfile[c]) continue;
        const int32_t x = x1 + c;
        for (int32_t i = 0, s = 0; i < ny; ++i)
            sums[i] = static_cast<uint16_t>(s += black(image, rowBytes, x, y1 + i) ? 1 : 0);
        for (int32_t j = 0; j < *labelCount; ++j) {
            const LB& l = (*labels)[j];
            if (!(l.xs + t <= x && x <= l.xe - t) || 4 * (l.ye - l.ys) < charSize - 4) continue;
            if (countBetween(sums, l.ys - y1, l.ye - y1, ny) > 2) continue;
            const int32_t before = *labelCount;
            if (CutLabelHorzVert(labels, labelCount, j, x, 0, bandCount, bands) != 0) {
                result = 1;
                break;
            }
            if (*labelCount > before) ++j;
        }
    }
    GR_FREE(rowProfile);
    GR_FREE(columnProfile);
    GR_FREE(sums);
    return result;
}

} // extern "C"
