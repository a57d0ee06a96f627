/*
 * Builds the reduced image a search works on, turns four edge lines into ordered sides and
 * corners, and applies half turns to images, positions and condition codes. The line work rests on
 * Cross: GetXPoint and Foot call it, GetAllXPoints4 collects corners through GetXPoint and orders
 * them with SortXPoints, and the distance functions measure slanting lines to the point Foot
 * gives. Lines live in a frame where Y is the negated row, while some functions take points in
 * rows and negate them on entry. The one piece of changing shared state is the sine and cosine
 * table, which MakeSinCosTbl must build before SinCosTable has entries to give.
 */
#include "CropGeometry.h"

#include "Internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <utility>

namespace qvfw::crop {

const uint8_t gbyInvG18[256] = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   1,   1,   1,   1,   1,   2,   2,   2,
    2,   2,   3,   3,   3,   4,   4,   4,   4,   5,   5,   5,   6,   6,   6,   7,   7,   8,   8,   8,
    9,   9,   10,  10,  11,  11,  11,  12,  12,  13,  13,  14,  14,  15,  15,  16,  16,  17,  18,  18,
    19,  19,  20,  20,  21,  22,  22,  23,  23,  24,  25,  25,  26,  27,  27,  28,  29,  29,  30,  31,
    32,  32,  33,  34,  34,  35,  36,  37,  37,  38,  39,  40,  41,  41,  42,  43,  44,  45,  46,  46,
    47,  48,  49,  50,  51,  52,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,
    66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,
    87,  88,  89,  90,  91,  92,  93,  95,  96,  97,  98,  99,  100, 102, 103, 104, 105, 106, 108, 109,
    110, 111, 113, 114, 115, 116, 118, 119, 120, 121, 123, 124, 125, 127, 128, 129, 131, 132, 133, 135,
    136, 137, 139, 140, 142, 143, 144, 146, 147, 149, 150, 151, 153, 154, 156, 157, 159, 160, 161, 163,
    164, 166, 167, 169, 170, 172, 173, 175, 176, 178, 180, 181, 183, 184, 186, 187, 189, 190, 192, 194,
    195, 197, 198, 200, 202, 203, 205, 207, 208, 210, 211, 213, 215, 216, 218, 220, 221, 223, 225, 227,
    228, 230, 232, 233, 235, 237, 239, 240, 242, 244, 246, 247, 249, 251, 253, 255};

namespace {

constexpr double kPi = 3.141592654;

// The flag is tested first because a vertical line is described by x and its slope says nothing. A
// slope of exactly 1 or -1 counts as not steep.
bool Steep(const STRTLINE& l) {
    return l.vertical || std::fabs(l.slope) > 1;
}

// Intersection without truncation; false for parallel lines.
bool Cross(const STRTLINE& l1, const STRTLINE& l2, double* X, double* Y) {
    // The cases are split so that nothing is divided by zero. For two slanting lines, Y = X and Y
    // = -X + 10 give X = (10 - 0) / (1 + 1) = 5 and Y = 5.
    if (l1.vertical) {
        if (l2.vertical) return false;
        *X = l1.x;
        *Y = l2.slope * *X + l2.intercept;
    } else if (l1.slope != 0) {
        if (l2.vertical) {
            *X = l2.x;
            *Y = l1.slope * *X + l1.intercept;
        } else {
            if (l1.slope == l2.slope) return false;
            *X = (l2.intercept - l1.intercept) / (l1.slope - l2.slope);
            *Y = l2.slope * *X + l2.intercept;
        }
    } else {
        *Y = l1.intercept;
        if (l2.vertical) {
            *X = l2.x;
        } else {
            if (l2.slope == 0) return false;
            *X = (*Y - l2.intercept) / l2.slope;
        }
    }
    // The quotient of nearly parallel lines can overflow, and an infinity has no int64_t value for
    // the callers to truncate to.
    return std::isfinite(*X) && std::isfinite(*Y);
}

// Foot of the perpendicular from (x, Y) to the line, truncated, in the line frame.
void Foot(double x, double Y, const STRTLINE& line, int64_t* fx, int64_t* fy) {
    if (line.vertical) {
        *fx = int64_t(line.x);
        *fy = int64_t(Y);
    } else if (line.slope == 0) {
        *fx = int64_t(x);
        *fy = int64_t(line.intercept);
    } else {
        // The foot is where the line meets its perpendicular through the point. The slopes have
        // opposite signs, so Cross cannot take the two for parallel. For Y = X and the point (4,
        // 0) the normal is Y = -X + 4 and the foot (2, 2).
        STRTLINE normal;
        normal.slope = -1 / line.slope;
        normal.intercept = Y - normal.slope * x;
        double X = 0, FY = 0;
        Cross(line, normal, &X, &FY);
        *fx = int64_t(X);
        *fy = int64_t(FY);
    }
}

// Rising order gives 1, falling -1 and equal 0. GetAllXPoints4 only compares two results with each
// other, so the sign has no further meaning.
int Order(int64_t a, int64_t b) {
    return a < b ? 1 : (a > b ? -1 : 0);
}

} // namespace

// The caller sets the resolutions and nDepth of dst; the sizes are derived here. The pixels come
// from calloc and pass to the caller, and a pointer already in dst->pData is overwritten without
// being freed.
int32_t GetMiniImg(const KELVAIMG* src, KELVAIMG* dst, const uint8_t* table) {
    if (dst->nXReso == 0) dst->nXReso = 100;
    if (dst->nYReso == 0) dst->nYReso = 100;
    // Whole-number steps: 300 dpi to 100 dpi gives 3, while 80 to 100 gives 0 and is refused
    // below. A negative target resolution also ends as 0.
    const int32_t sx = dst->nXReso > 0 ? src->nXReso / dst->nXReso : 0;
    const int32_t sy = dst->nYReso > 0 ? src->nYReso / dst->nYReso : 0;
    if (sx <= 0 || sy <= 0) return -1;
    const int32_t bpp = dst->nDepth == 24 ? 3 : 1;
    // Rounded up so that a partial step still yields a pixel: width 2551 at step 3 gives 2553 / 3
    // = 851, and the last sample, 850 * 3 = 2550, is still inside the source row.
    dst->nWidth = (src->nWidth + sx - 1) / sx;
    dst->nHeight = (src->nHeight + sy - 1) / sy;
    dst->nLineBytes = dst->nWidth * bpp;
    dst->nImageSize = dst->nLineBytes * dst->nHeight;
    dst->nStartX = dst->nStartY = 0;
    dst->nEndX = dst->nWidth - 1;
    dst->nEndY = dst->nHeight - 1;
    // At least one byte is requested, because calloc may return null for zero bytes and that would
    // read as out of memory.
    dst->pData = static_cast<uint8_t*>(std::calloc(size_t(std::max(dst->nImageSize, 1)), 1));
    if (dst->pData == nullptr) return -2;
    // Every sx-th pixel of every sy-th row, with the pixel's size known to the loop.
    const auto sample = [&](auto bytes, auto map) {
        // The size is carried by the argument's type, which makes it a compile-time constant in
        // each of the four calls below.
        constexpr int32_t B = decltype(bytes)::value;
        const size_t stride = size_t(sx) * B;
        for (int32_t j = 0; j < dst->nHeight; ++j) {
            const uint8_t* in = src->pData + size_t(j) * sy * src->nLineBytes;
            uint8_t* out = dst->pData + size_t(j) * dst->nLineBytes;
            for (int32_t i = 0; i < dst->nWidth; ++i, in += stride, out += B)
                for (int32_t c = 0; c < B; ++c)
                    out[c] = map(in[c]);
        }
    };
    const auto same = [](uint8_t v) { return v; };
    const auto mapped = [table](uint8_t v) { return table[v]; };
    if (bpp == 3 && table != nullptr)
        sample(std::integral_constant<int32_t, 3>{}, mapped);
    else if (bpp == 3)
        sample(std::integral_constant<int32_t, 3>{}, same);
    else if (table != nullptr)
        sample(std::integral_constant<int32_t, 1>{}, mapped);
    else
        sample(std::integral_constant<int32_t, 1>{}, same);
    return 0;
}

void DoInvGamma(KELVAIMG* img) {
    for (int32_t y = 0; y < img->nHeight; ++y) {
        uint8_t* row = img->pData + size_t(y) * img->nLineBytes;
        // Runs over the whole row length, so padding bytes at the end of a row are mapped as well.
        for (int32_t i = 0; i < img->nLineBytes; ++i)
            row[i] = gbyInvG18[row[i]];
    }
}

int32_t GetXPoint(STRTLINE l1, STRTLINE l2, tagPOINT* pt) {
    double X = 0, Y = 0;
    // Cross may write an output before it fails, so it works on locals and pt is set only on
    // success.
    if (!Cross(l1, l2, &X, &Y)) return 1;
    *pt = {int64_t(X), int64_t(Y)};
    return 0;
}

// Pairs the first line with the next one of like steepness, takes the remaining two as the other
// pair, and crosses the pairs. The lines may come in any order, and corners is written only on
// success.
int32_t GetAllXPoints4(const STRTLINE* lines, tagPOINT* corners) {
    int partner = -1;
    for (int i = 1; i < 4 && partner < 0; ++i)
        if (Steep(lines[i]) == Steep(lines[0])) partner = i;
    if (partner < 0) return -4;
    const STRTLINE &a = lines[0], &b = lines[partner];
    // Slopes such as 0.9 and -0.95 are both not steep and so become partners, although the lines
    // are almost perpendicular. They cannot be opposite sides, so the set is refused.
    if (!a.vertical && !b.vertical) {
        auto up = [](double s) { return s > 0.839 && s < 1.1918; };
        auto down = [](double s) { return s > -1.1918 && s < -0.839; };
        if ((up(a.slope) && down(b.slope)) || (down(a.slope) && up(b.slope))) return -4;
    }
    int others[2], n = 0;
    for (int i = 1; i < 4; ++i)
        if (i != partner) others[n++] = i;
    // Points 0 and 1 lie on a, 2 and 3 on b; 0 and 2 share one crossing line, 1 and 3 the other.
    // The order tests rely on this layout.
    tagPOINT pts[4];
    if (GetXPoint(a, lines[others[0]], &pts[0]) || GetXPoint(a, lines[others[1]], &pts[1]) ||
        GetXPoint(b, lines[others[0]], &pts[2]) || GetXPoint(b, lines[others[1]], &pts[3]))
        return -4;
    const bool steep = Steep(a);
    auto along = [&](const tagPOINT& p) { return steep ? p.y : p.x; };
    auto across = [&](const tagPOINT& p) { return steep ? p.x : p.y; };
    // Opposite sides must meet the other pair in the same order. If a runs from 0 to 100 while b
    // runs from 100 to 0, the results are 1 and -1: the sides cross between the corners.
    if (Order(along(pts[0]), along(pts[1])) != Order(along(pts[2]), along(pts[3])) ||
        Order(across(pts[0]), across(pts[2])) != Order(across(pts[1]), across(pts[3])))
        return -4;
    // SortXPoints expects y to grow downward, so the points are negated for it and negated back
    // when copied out.
    for (tagPOINT& p : pts)
        p.y = -p.y;
    SortXPoints(pts);
    for (int i = 0; i < 4; ++i)
        corners[i] = {pts[i].x, -pts[i].y};
    return 0;
}

// Sorting by x puts the two left corners first, then each pair is ordered by row. (0,0), (100,0),
// (0,50), (100,50) become (0,0), (0,50), (100,50), (100,0).
void SortXPoints(tagPOINT* c) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i < 3 && !swapped; ++i)
            if (c[i].x > c[i + 1].x) {
                std::swap(c[i], c[i + 1]);
                swapped = true;
            }
    }
    if (c[1].y < c[0].y) std::swap(c[0], c[1]);
    if (c[2].y < c[3].y) std::swap(c[2], c[3]);
}

int32_t SortStraightLine(STRTLINE* lines) {
    int i1 = -1, i2 = -1;
    for (int i = 0; i < 4; ++i)
        if (Steep(lines[i])) {
            if (i1 < 0)
                i1 = i;
            else if (i2 < 0)
                i2 = i;
        }
    if (i2 < 0) return -4;
    int rest[2], n = 0;
    for (int i = 0; i < 4; ++i)
        if (i != i1 && i != i2) rest[n++] = i;
    const int i3 = rest[0], i4 = rest[1];
    // A steep line is placed by the column where it meets Y = 0: slope 2 and intercept -200 give
    // column 100.
    auto column = [&](const STRTLINE& l, int64_t* x) {
        if (l.vertical) {
            *x = int64_t(l.x);
            return true;
        }
        if (l.slope == 0) return false;
        *x = int64_t(-l.intercept / l.slope);
        return true;
    };
    int64_t x1 = 0, x2 = 0;
    if (!column(lines[i1], &x1) || !column(lines[i2], &x2)) return -4;
    // Copies are needed because the assignments below overwrite the array the lines are read from.
    const STRTLINE l1 = lines[i1], l2 = lines[i2], l3 = lines[i3], l4 = lines[i4];
    // Y is the negated row, so the smaller intercept lies lower on the page: of -20 and -900, the
    // second is the bottom line.
    const bool i3Bottom = l3.intercept < l4.intercept;
    lines[1] = i3Bottom ? l3 : l4;
    lines[3] = i3Bottom ? l4 : l3;
    const bool i1Left = x1 <= x2;
    lines[0] = i1Left ? l1 : l2;
    lines[2] = i1Left ? l2 : l1;
    return 0;
}

double GetDistance(tagPOINT pt, STRTLINE line) {
    const double Y = -double(pt.y);
    if (line.vertical) return std::fabs(double(pt.x) - line.x);
    if (line.slope == 0) return std::fabs(Y - line.intercept);
    // For a slanting line the foot is truncated to whole pixels first, so the result can differ
    // slightly from the exact distance; the two cases above avoid that.
    int64_t fx = 0, fy = 0;
    Foot(double(pt.x), Y, line, &fx, &fy);
    const int64_t dx = pt.x - fx, dy = int64_t(Y) - fy;
    return std::sqrt(double(dx * dx + dy * dy));
}

int32_t GetDistance2(tagPOINT pt, STRTLINE line, int32_t side) {
    int64_t fx = 0, fy = 0;
    Foot(double(pt.x), -double(pt.y), line, &fx, &fy);
    const int64_t frow = -fy;
    const double dx = double(fx - pt.x), dy = double(frow - pt.y);
    const auto d = int32_t(std::sqrt(dx * dx + dy * dy));
    // The side numbers follow the order SortStraightLine produces: left, bottom, right, top. For a
    // left line at column 10 and a point at column 25 the foot is left of the point, so the result
    // is -15.
    switch (side) {
    case 0:
        return fx < pt.x ? -d : d;
    case 1:
        return frow > pt.y ? -d : d;
    case 2:
        return fx > pt.x ? -d : d;
    case 3:
        return frow < pt.y ? -d : d;
    default:
        return d;
    }
}

// The point is in rows, hence the negated y. With slope 0.5 and the point (10, 30) the intercept
// becomes -30 - 5 = -35, and the line gives Y = -30 at X = 10.
void MoveLineOnPnt(tagPOINT pt, STRTLINE* line) {
    if (line->vertical)
        line->x = double(pt.x);
    else
        line->intercept = -double(pt.y) - line->slope * double(pt.x);
}

// Unlike MoveLineOnPnt, the point's y is used as it stands, so a row must be negated by the
// caller. The two special cases swap vertical and horizontal, which avoids dividing by a zero
// slope.
void GetOrthogonalLine(tagPOINT pt, STRTLINE line, STRTLINE* out) {
    *out = STRTLINE{};
    if (line.vertical) {
        out->intercept = double(pt.y);
    } else if (line.slope == 0) {
        out->vertical = true;
        out->x = double(pt.x);
    } else {
        out->slope = -1 / line.slope;
        out->intercept = double(pt.y) + double(pt.x) / line.slope;
    }
}

void GetParallelLine(tagPOINT pt, STRTLINE line, STRTLINE* out) {
    *out = STRTLINE{};
    if (line.vertical) {
        out->vertical = true;
        out->x = double(pt.x);
    } else {
        out->slope = line.slope;
        out->intercept = double(pt.y) - double(pt.x) * line.slope;
    }
}

void rotation180(KELVAIMG* img) {
    if (img->nDepth != 8 && img->nDepth != 24) return;
    const int32_t bpp = img->nDepth / 8, w = img->nWidth;
    auto swapPixels = [bpp](uint8_t* a, uint8_t* b) { std::swap_ranges(a, a + bpp, b); };
    for (int32_t top = 0, bottom = img->nHeight - 1; top <= bottom; ++top, --bottom) {
        uint8_t* t = img->pData + size_t(top) * img->nLineBytes;
        uint8_t* b = img->pData + size_t(bottom) * img->nLineBytes;
        // The middle row of an odd height is its own partner. Only half of it is walked, since a
        // full pass would swap each pair twice and restore the row.
        if (top == bottom) {
            for (int32_t x = 0; x < w / 2; ++x)
                swapPixels(t + x * bpp, t + (w - 1 - x) * bpp);
        } else {
            for (int32_t x = 0; x < w; ++x)
                swapPixels(t + x * bpp, b + (w - 1 - x) * bpp);
        }
    }
}

// Each corner is mirrored and takes the name diagonally opposite. With height 100 and negated
// rows, row 10 is held as -10 and becomes -99 + 10 = -89, which is row 89. dSkew stays as it was.
void rotation180_pt4(KELVADOCPOS* pos, const KELVAIMG* img, bool rowsNegated) {
    const int64_t m = img->nWidth - 1,
                  o = rowsNegated ? 1 - int64_t(img->nHeight) : int64_t(img->nHeight) - 1;
    const KELVADOCPOS old = *pos;
    auto turn = [&](const tagPOINT& p) { return tagPOINT{m - p.x, o - p.y}; };
    pos->ptUL = turn(old.ptDR);
    pos->ptDL = turn(old.ptUR);
    pos->ptDR = turn(old.ptUL);
    pos->ptUR = turn(old.ptDL);
}

void rotation180_CondFlag(int32_t* code) {
    // Zero and negative codes stay as they are. Otherwise bits 1 and 2 trade places, as do 4 and
    // 8, so 5 becomes 10; higher bits are dropped.
    if (*code <= 0) return;
    const int32_t c = *code;
    *code = ((c & 1) << 1) | ((c & 2) >> 1) | ((c & 4) << 1) | ((c & 8) >> 1);
}

// The old table is freed first, so pointers obtained earlier from SinCosTable become invalid. The
// slot is assigned before the null test, so a failed allocation leaves null there and not the
// freed address.
int32_t MakeSinCosTbl() {
    void*& slot = state().sinCosTable;
    std::free(slot);
    auto* table = static_cast<SINCOS*>(std::calloc(kSinCosEntries, sizeof(SINCOS)));
    slot = table;
    if (table == nullptr) return -2;
    for (int j = 0; j < kSinCosEntries; ++j) {
        // Entry j stands for j tenths of a degree, so entry 900 holds the values for 90 degrees.
        const double a = j * kPi / kSinCosEntries;
        table[j] = {std::sin(a), std::cos(a)};
    }
    return 0;
}

SINCOS* SinCosTable() {
    return static_cast<SINCOS*>(state().sinCosTable);
}

bool DisposeModule() {
    std::free(state().sinCosTable);
    // Clearing the slot makes a repeated call harmless and keeps MakeSinCosTbl from freeing the
    // same block again.
    state().sinCosTable = nullptr;
    return true;
}

} // namespace qvfw::crop
