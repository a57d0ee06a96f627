#include "regions/ryouiki/RuledAreas.h"

#include "api/ThreadData.h"
#include "api/tables/TableCall.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

int halfPerimeter(const LB& r) {
    return (r.xe + r.ye - r.xs - r.ys + 2) / 2;
}

LB boxOf(const AreaRec& a) {
    LB r{};
    r.xs = a.xs;
    r.ys = a.ys;
    r.xe = a.xe;
    r.ye = a.ye;
    return r;
}

int strideOf(int width) {
    return (width + 7) / 8;
}

// The side mask of an area from its row and column profiles: a side is ruled when one of the first
// six (or last five) rows or columns exceeds three quarters of the profile's maximum.
int sideMaskOf(const uint16_t* rows, int rowCount, const uint16_t* columns, int columnCount) {
    auto ends = [](const uint16_t* p, int n, int firstBit, int lastBit) {
        if (n <= 0) return 0;
        const int limit = 3 * *std::max_element(p, p + n) / 4;
        int mask = 0;
        for (int i = 0; i < std::min(n, 6); ++i)
            if (p[i] > limit) mask |= firstBit;
        for (int i = std::max(0, n - 5); i < n; ++i)
            if (p[i] > limit) mask |= lastBit;
        return mask;
    };
    return ends(rows, rowCount, FRAME_SIDE_TOP, FRAME_SIDE_BOTTOM) |
           ends(columns, columnCount, FRAME_SIDE_LEFT, FRAME_SIDE_RIGHT);
}

// Row profile over the whole bytes from the byte that holds xs up to the byte that holds xe, column
// profile over xs .. xe; both buffers hold at least the area's rows and columns.
int sideMask(const uint8_t* image, int width, const AreaRec& a, uint16_t* rows, uint16_t* columns) {
    const int stride = strideOf(width), h = a.ye - a.ys + 1, w = a.xe - a.xs + 1;
    const int x1 = a.xs & ~7, x2 = (a.xe & ~7) - 1;
    if (x2 >= x1)
        PixelHistY(image, width, 0, stride, x1, a.ys, x2, a.ye, rows);
    else
        std::fill(rows, rows + h, uint16_t(0));
    std::fill(columns, columns + w, uint16_t(0));
    PixelHistX(image, width, 0, stride, a.xs, a.ys, a.xe, a.ye, columns);
    return sideMaskOf(rows, h, columns, w);
}

bool allocEntries(AreaSet* areas, int count) {
    const size_t room = size_t(std::max(count, 1));
    bool ok = true;
    for (int e = 0; e < 4; ++e) {
        areas->entry[e] = AreaEntry{int16_t(e), 0, static_cast<AreaRec*>(GR_CALLOC(room, sizeof(AreaRec)))};
        ok = ok && areas->entry[e].areas;
    }
    return ok;
}

void releaseEntries(AreaSet* areas) {
    for (int e = 0; e < 4; ++e) {
        GR_FREE(areas->entry[e].areas);
        areas->entry[e] = AreaEntry{int16_t(e), 0, nullptr};
    }
}

void clearComponent(LB* rects, const AreaRec& a) {
    LB& r = rects[a.tag];
    r.xs = r.ys = r.xe = r.ye = 0;
}

// T(n) of the peak tests: half the extent below the resolution, a quarter of A above A, a linear rise
// from R / 2 to A / 4 between them.
int lineThreshold(int n, int R, int A) {
    if (n < R) return (n + 1) / 2;
    if (n > A) return A / 4;
    return ((n - R) * A / 4 + R * (A - n) / 2) / (A - R);
}

// Peaks of a profile that stand above the threshold, keep white space near them, and are merged
// when they lie at most `merge` apart.
std::vector<int> peaksOf(const uint16_t* p, int n, int threshold, int extent, int near, int merge) {
    std::vector<int> peaks;
    for (int L = 0; L < n; ++L) {
        const bool rose = L == 0 || p[L] >= p[L - 1];
        if (!rose) continue;
        if (L == n - 1) {
            if (p[L] > threshold) peaks.push_back(L);
            continue;
        }
        if (p[L + 1] >= p[L]) continue;
        const int neighbour = L > 0 ? p[L - 1] : p[L + 1];
        if (p[L] > threshold || (2 * p[L] > threshold && 2 * neighbour > threshold)) peaks.push_back(L);
    }
    std::vector<int> kept;
    for (const int q : peaks) {
        const int need = 2 * p[q] / 3;
        bool white = false;
        for (int i = std::max(0, q - near); i <= std::min(n - 1, q + near) && !white; ++i)
            white = extent - p[i] >= need;
        if (white) kept.push_back(q);
    }
    std::vector<int> merged;
    for (const int q : kept) {
        if (!merged.empty() && q - merged.back() <= merge) {
            if (p[q] >= p[merged.back()]) merged.back() = q;
            continue;
        }
        merged.push_back(q);
    }
    return merged;
}

bool black(const uint8_t* image, int stride, int x, int y) {
    return image[size_t(y) * size_t(stride) + size_t(x / 8)] & (0x80 >> (x % 8));
}

// Total length of the black runs longer than `near` along a row (or down a column) of the area.
int longRuns(const uint8_t* image, int stride, int from, int to, int fixed, bool alongRow, int near) {
    int total = 0, run = 0;
    for (int i = from; i <= to + 1; ++i) {
        const bool on =
            i <= to && (alongRow ? black(image, stride, i, fixed) : black(image, stride, fixed, i));
        if (on) {
            ++run;
            continue;
        }
        if (run > near) total += run;
        run = 0;
    }
    return total;
}

// Whether a frame element's rectangle meets two corners of the area within the slant tolerance.
bool fitsCorners(const VUMOOCR_AREA& f, const AreaRec& a, int tx, int ty) {
    auto within = [](int v, int lo, int hi) { return std::max(lo, 0) <= v && v <= hi; };
    const bool left = within(f.left, a.xs - tx, a.xs + 2 * tx);
    const bool right = within(f.right, a.xe - 2 * tx, a.xe + tx);
    const bool top = within(f.top, a.ys - ty, a.ys + 2 * ty);
    const bool bottom = within(f.bottom, a.ye - 2 * ty, a.ye + ty);
    return (left && top) + (right && top) + (left && bottom) + (right && bottom) >= 2;
}

} // namespace

extern "C" {

int isCharacterArea(const uint8_t* image, int width, int height, const LB* rect, int recogResolution,
                    int distanceLimit, int* isCharacter) {
    *isCharacter = 0;
    VUMOOCR_CAND cands[10]{};
    VUMOOCR_ONECHAR one{};
    one.count = 10;
    one.cands = cands;
    VUMOOCR_IMAGE im{};
    im.resolution = uint16_t(recogResolution);
    im.rowBytes = uint16_t(strideOf(width));
    im.rows = uint16_t(height);
    im.bits = const_cast<uint8_t*>(image);
    im.area = VUMOOCR_AREA{rect->xs, rect->ys, rect->xe, rect->ye};
    VUMOOCR_PARAM param{};
    param.mode = 2;
    param.category = 0x1FFFF;
    if (const uint32_t rc = vumo_ocr_char(nullptr, &one, im, param) & 0xFFFF) return int(rc);
    const int d = cands[0].distance;
    *isCharacter = one.count > 0 && d != 0 &&
                   (100 * d < 70 * distanceLimit || (d < distanceLimit && one.certainty > 900));
    return 0;
}

int discriminate_character(const uint8_t* image, int width, int height, const LB* rect, int recogResolution,
                           const LB* rects, int count, int unitSize, int distanceLimit, int* isCharacter) {
    *isCharacter = 0;
    if (const int rc =
            isCharacterArea(image, width, height, rect, recogResolution, distanceLimit, isCharacter))
        return rc;
    if (*isCharacter) return 0;
    const int u = halfPerimeter(*rect);
    for (int i = 0; i < count; ++i) {
        const LB& r = rects[i];
        const int k = halfPerimeter(r);
        const int gap = std::max({r.xs - rect->xe, r.ys - rect->ye, rect->xs - r.xe, rect->ys - r.ye});
        if (gap > u && gap > k) continue;
        if (3 * k < u || 4 * u < k) continue;
        LB box = *rect;
        box.xs = std::min(box.xs, r.xs);
        box.ys = std::min(box.ys, r.ys);
        box.xe = std::max(box.xe, r.xe);
        box.ye = std::max(box.ye, r.ye);
        const int D = halfPerimeter(box);
        if (100 * D > 2500 * unitSize || D > 3 * u) continue;
        if (const int rc =
                isCharacterArea(image, width, height, &box, recogResolution, distanceLimit, isCharacter))
            return rc;
        if (*isCharacter) return 0;
    }
    return 0;
}

int Get_frame(const uint8_t* image, int width, int, int xs, int ys, int xe, int ye, int* error) {
    *error = 0;
    const AreaRec a{uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye), 0, 0};
    auto* rows = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * size_t(ye - ys + 1)));
    auto* columns = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * size_t(xe - xs + 1)));
    int mask = 0;
    if (rows && columns)
        mask = sideMask(image, width, a, rows, columns);
    else
        *error = 1;
    GR_FREE(rows);
    GR_FREE(columns);
    return mask;
}

int img_keisen(const AreaRec* largeAreas, int count, const uint8_t* image, int width, AreaSet* areas,
               int* error, LB* rects, int, int height, int resolution) {
    *error = 0;
    if (!allocEntries(areas, count)) {
        releaseEntries(areas);
        *error = 1;
        return 0;
    }
    AreaEntry& tables = areas->entry[AREA_TABLES];
    AreaEntry& others = areas->entry[AREA_UNDECIDED];
    for (int i = 0; i < count; ++i) {
        const AreaRec& a = largeAreas[i];
        int e = 0;
        const int mask = Get_frame(image, width, 0, a.xs, a.ys, a.xe, a.ye, &e);
        if (e) {
            releaseEntries(areas);
            *error = e;
            return 0;
        }
        int32_t n = 0;
        TABLEFRAME* frames = nullptr;
        const uint32_t rc =
            GetTableFrame(image, width, height, int16_t(resolution), VUMOOCR_AREA{a.xs, a.ys, a.xe, a.ye}, &n,
                          &frames, 1, 0, 0, nullptr, 1, 1);
        bool table = false;
        for (int32_t f = 0; rc == 0 && f < n && frames; ++f)
            table = table || frames[f].status == 1;
        if (frames) FreeTableFrame(n, frames);
        if (rc != 0 && rc != 3 && rc != 8) {
            releaseEntries(areas);
            *error = int(rc);
            return 0;
        }
        AreaEntry& to = table ? tables : others;
        to.areas[to.count++] = AreaRec{a.xs, a.ys, a.xe, a.ye, a.tag, uint16_t(mask)};
    }
    for (int e : {AREA_TABLES, AREA_UNDECIDED})
        for (int i = 0; i < areas->entry[e].count; ++i)
            clearComponent(rects, areas->entry[e].areas[i]);
    return tables.count;
}

void img_keisen2(const AreaRec* largeAreas, int count, const uint8_t* image, int width, AreaSet* areas,
                 int* error, LB* rects, int rectCount, int height, int resolution, int unitSize,
                 int tableMode) {
    *error = 0;
    if (!allocEntries(areas, count)) {
        releaseEntries(areas);
        *error = 1;
        return;
    }
    int rowRoom = 1, columnRoom = 1;
    for (int i = 0; i < count; ++i) {
        rowRoom = std::max(rowRoom, largeAreas[i].ye - largeAreas[i].ys + 1);
        columnRoom = std::max(columnRoom, ((largeAreas[i].xe + 7) & ~7) - (largeAreas[i].xs & ~7) + 1);
    }
    auto* rowProfile = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * size_t(rowRoom)));
    auto* columnProfile = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * size_t(columnRoom)));
    std::vector<std::pair<uint16_t, LB>> saved;
    auto fail = [&](int code) {
        // Components already taken out go back to the text: nothing the page held is lost.
        for (const auto& [index, r] : saved)
            rects[index] = r;
        releaseEntries(areas);
        GR_FREE(rowProfile);
        GR_FREE(columnProfile);
        *error = code;
    };
    if (!rowProfile || !columnProfile) return fail(1);
    const int R = resolution, U = unitSize, A = 1500 * R / 200, near = R / 20, merge = R / 80;
    const double slant = std::tan(3.0 * M_PI / 180.0);
    const int stride = strideOf(width);
    AreaEntry& tables = areas->entry[AREA_TABLES];
    AreaEntry& others = areas->entry[AREA_UNDECIDED];
    auto isCharacter = [&](const AreaRec& a, int limit) {
        const LB r = boxOf(a);
        if (halfPerimeter(r) >= 25 * U) return false;
        int yes = 0;
        // A failing recognition only means the area is not read as a character.
        return discriminate_character(image, width, height, &r, 400, rects, rectCount, U, limit, &yes) == 0 &&
               yes;
    };
    auto take = [&](AreaEntry& to, const AreaRec& a, int mask) {
        to.areas[to.count++] = AreaRec{a.xs, a.ys, a.xe, a.ye, a.tag, uint16_t(mask)};
        saved.emplace_back(a.tag, rects[a.tag]);
        clearComponent(rects, a);
    };
    for (int i = 0; i < count; ++i) {
        const AreaRec& a = largeAreas[i];
        const int W = a.xe - a.xs + 1, H = a.ye - a.ys + 1;
        // The recogniser stretches an area up to three times as wide as high into its square pattern,
        // so a wide ruled table with rows of text in its cells can read as one dense character (a
        // 1143 x 400 table at 400 dpi came within the limit). A character's box is about square: only
        // an area at most twice as long one way as the other is taken for one big character before
        // the table test; the test after it still keeps a long character in the text.
        if (std::max(W, H) <= 2 * std::min(W, H) && isCharacter(a, 1180)) continue;
        const int mask = sideMask(image, width, a, rowProfile, columnProfile);
        const int Tr = lineThreshold(W, R, A), Tc = lineThreshold(H, R, A);
        bool candidate = false;
        const std::vector<int> rowPeaks = peaksOf(rowProfile, H, Tr, W, near, merge);
        if (rowPeaks.size() >= 2) {
            const std::vector<int> columnPeaks = peaksOf(columnProfile, W, Tc, H, near, merge);
            int confirmed = 0;
            for (size_t k = 0; k < rowPeaks.size() && !columnPeaks.empty() && !candidate; ++k) {
                if (2 * longRuns(image, stride, a.xs, a.xe, a.ys + rowPeaks[k], true, near) <= Tr) continue;
                if (++confirmed < 2) continue;
                for (const int c : columnPeaks) {
                    if (2 * longRuns(image, stride, a.ys, a.ye, a.xs + c, false, near) > Tc) {
                        candidate = true;
                        break;
                    }
                }
                break;
            }
        }
        if (candidate) {
            if (const int rc = LockTbl()) return fail(rc);
            int32_t n = 0;
            TABLEFRAME* frames = nullptr;
            const uint32_t rc =
                GetTableFrame(image, width, height, int16_t(resolution), VUMOOCR_AREA{a.xs, a.ys, a.xe, a.ye},
                              &n, &frames, 1, 0, 0, nullptr, 1, tableMode);
            if (const int u = UnlockTbl()) {
                if (frames) FreeTableFrame(n, frames);
                return fail(u);
            }
            if (rc != 0 && rc != 3 && rc != 8) {
                if (frames) FreeTableFrame(n, frames);
                return fail(int(rc));
            }
            const int wb = ((a.xe + 7) & ~7) - (a.xs & ~7) + 1;
            const int tx = int(wb * slant) + 8, ty = int(H * slant) + 8;
            bool table = false;
            for (int32_t f = 0; rc == 0 && frames && f < n && !table; ++f)
                table = (frames[f].status == 1 || frames[f].status == 2) &&
                        fitsCorners(frames[f].area, a, tx, ty);
            if (frames) FreeTableFrame(n, frames);
            if (table) {
                take(tables, a, mask);
                continue;
            }
        }
        if (isCharacter(a, 1500)) continue;
        take(others, a, mask);
    }
    GR_FREE(rowProfile);
    GR_FREE(columnProfile);
}

} // extern "C"
