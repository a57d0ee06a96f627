// The 288-byte direction feature of a normalised character: contour pixels of four stroke
// directions, profiled in bands and segments of equal ink mass and quantised by a square root.
#include "feature/Feature.h"

#include <cmath>
#include <cstring>

namespace {

// Turns a normalised pattern into 288 bytes. feat_extract fills one Work that the helpers share:
// contour cells are marked in the grid itself and projected, and the occupied range, the runs and
// the diagonal lists are derived from those marks. The plain smoothed projections have to be taken
// before the emphasis changes the raw ones in place. For each stroke direction one projection is
// cut into 12 segments and the crossing one into 6 bands; contour cells of a band then vote into a
// profile, which is smoothed, summed per segment and quantised.
constexpr int N = kNormFrame; // 52
constexpr int ND = 2 * N - 1; // 103 diagonal positions
constexpr int kBands = 6;
constexpr int kSegments = 12;
// Two runs are at least one cell apart, so a row of 52 cells holds at most 26.
constexpr int kMaxRuns = N / 2 + 1;
constexpr int kMaxList = N;

struct SqrtTable {
    int32_t v[200];
    // Entry k - 1 is 4 * sqrt(k), rounded: 4 for k = 1, 40 for k = 100 and 57 for k = 200.
    SqrtTable() {
        for (int k = 1; k <= 200; ++k)
            v[k - 1] = static_cast<int32_t>(std::lround(4.0 * std::sqrt(double(k))));
    }
};

const SqrtTable& sqrt_tbl() {
    static const SqrtTable table;
    return table;
}

// Inclusive first and last column of an unbroken stretch of contour cells in one row.
struct Run {
    int s, e;
};
// A contour cell with a contour neighbour on the list's diagonal; weight is how many of the two
// neighbours there are contour, 1 or 2.
struct Listed {
    int x, weight;
};

// Everything the extraction works on; lives in the caller's frame.
struct Work {
    uint8_t* f; // the frame
    int w, h;
    // pDiag is indexed by r + x, which is constant along a rising stroke, and pAnti by 51 + r - x,
    // constant along a falling one; the 51 keeps that index from going negative.
    int32_t pRow[N], pCol[N], pDiag[ND], pAnti[ND]; // projections (emphasised in place)
    int32_t sRow[N], sCol[N], sDiag[ND], sAnti[ND]; // plain smoothed
    int32_t eRow[N], eCol[N], eDiag[ND], eAnti[ND]; // emphasised smoothed
    Run runs[N][kMaxRuns];
    int runCount[N];
    Listed rising[N][kMaxList];
    int risingCount[N];
    Listed falling[N][kMaxList];
    int fallingCount[N];
    int first, last, left, right, dfirst, dlast, afirst, alast;
    // How far a vote is moved from its contour cell towards the ink: d for horizontal and vertical
    // contours, d2 for diagonal ones.
    int d, d2;

    // Cells outside the frame read as white, so neighbour tests need no border checks of their
    // own.
    uint8_t at(int r, int x) const { return (r < 0 || r >= N || x < 0 || x >= N) ? 0 : f[r * N + x]; }
    bool black(int r, int x) const { return at(r, x) == 1; }
    bool contour(int r, int x) const { return at(r, x) == 2; }
};

// A weighted sum, not an average: the weights add up to 88, so a flat profile of 4 becomes 352.
// Neighbours beyond the ends add nothing and are not compensated, so the first position gets only
// 4 * 60 = 240.
void boke(const int32_t* v, int32_t* s, int n) {
    static const int kKernel[7] = {4, 8, 16, 32, 16, 8, 4};
    for (int k = 0; k < n; ++k) {
        int32_t sum = 0;
        for (int i = -3; i <= 3; ++i)
            if (k + i >= 0 && k + i < n) sum += kKernel[i + 3] * v[k + i];
        s[k] = sum;
    }
}

// Zero profiles stay zero under the kernel: only the non-zero part is worked.
void bokeNonZero(const int32_t* v, int32_t* s, int n) {
    int lo = 0, hi = n - 1;
    while (lo < n && v[lo] == 0)
        ++lo;
    while (hi >= 0 && v[hi] == 0)
        --hi;
    std::memset(s, 0, sizeof(int32_t) * size_t(n));
    // A blank profile is finished after the clearing; any other goes through the kernel over its
    // full length.
    if (lo > hi) return;
    boke(v, s, n);
}

// Contour marking and the four projections. Returns 0, -2 or -3.
int ContourAndContourHisto(Work& k, int* inkOut, int* contourOut) {
    // The base of 4 gives blank positions some mass too. A counted cell adds 3, so feat_extract
    // can tell an occupied position by a value above 4.
    for (int i = 0; i < N; ++i)
        k.pRow[i] = k.pCol[i] = 4;
    for (int i = 0; i < ND; ++i)
        k.pDiag[i] = k.pAnti[i] = 4;
    int ink = 0, contour = 0;
    // The scan covers the pattern and a ring of one cell around it, where the outer contour falls.
    for (int r = 1; r <= k.h + 2; ++r)
        for (int x = 1; x <= k.w + 2; ++x) {
            uint8_t& p = k.f[r * N + x];
            bool counted = false;
            if (p == 1) {
                ++ink;
                counted = true;
            } else if (p == 0 &&
                       (k.black(r, x - 1) || k.black(r, x + 1) || k.black(r - 1, x) || k.black(r + 1, x))) {
                // A contour cell is a white cell with ink directly beside, above or below it.
                // Marking during the scan does not spread, because black() accepts only the value
                // 1.
                p = 2;
                ++contour;
                counted = true;
            }
            if (counted) {
                k.pRow[r] += 3;
                k.pCol[x] += 3;
                k.pDiag[r + x] += 3;
                k.pAnti[51 + r - x] += 3;
            }
        }
    *inkOut = ink;
    *contourOut = contour;
    if (ink == 0) return -2;
    // Also the result for a grid that was extracted before: its contour cells are already 2, so
    // none is counted again.
    if (contour == 0) return -3;
    return 0;
}

// Needs the contour marks and the occupied range. Runs and lists are entered from left to right,
// and the voting functions leave their inner loops early on the strength of that order.
void buildLists(Work& k) {
    std::memset(k.runCount, 0, sizeof k.runCount);
    std::memset(k.risingCount, 0, sizeof k.risingCount);
    std::memset(k.fallingCount, 0, sizeof k.fallingCount);
    for (int r = k.first - 1; r <= k.last; ++r) {
        int runStart = -1;
        // A run is stored when the cell after it is no contour, so the scan goes one column past
        // the occupied range to close a run that ends at right.
        for (int x = k.left - 1; x <= k.right + 1; ++x) {
            const bool c = k.contour(r, x);
            if (c && runStart < 0) runStart = x;
            if (!c && runStart >= 0) {
                k.runs[r][k.runCount[r]++] = Run{runStart, x - 1};
                runStart = -1;
            }
            if (runStart >= 0 && x == k.right + 1) k.runs[r][k.runCount[r]++] = Run{runStart, x};
            if (!c) continue;
            // Upper right and lower left lie on the same rising line as the cell.
            const bool ur = k.contour(r - 1, x + 1), ll = k.contour(r + 1, x - 1);
            if (ur)
                k.rising[r][k.risingCount[r]++] = Listed{x, ll ? 2 : 1};
            else if (ll)
                k.rising[r][k.risingCount[r]++] = Listed{x, 1};
            const bool ul = k.contour(r - 1, x - 1), lr = k.contour(r + 1, x + 1);
            if (ul)
                k.falling[r][k.fallingCount[r]++] = Listed{x, lr ? 2 : 1};
            else if (lr)
                k.falling[r][k.fallingCount[r]++] = Listed{x, 1};
        }
    }
}

// Adds 10 for contour cells that line up with the projection. It changes the raw projections, so
// the plain smoothed copies must exist before it runs.
void contourhisto_emphasize(Work& k) {
    for (int r = 1; r <= k.h + 2; ++r)
        for (int i = 0; i < k.runCount[r]; ++i)
            k.pRow[r] += 10 * (k.runs[r][i].e - k.runs[r][i].s + 1);
    // Looks only upwards, so a pair of neighbouring contour cells is counted once, from its lower
    // cell. Both cells of a diagonal pair share the same pAnti or pDiag index.
    for (int r = 2; r < N; ++r)
        for (int i = 0; i < k.runCount[r]; ++i)
            for (int x = k.runs[r][i].s; x <= k.runs[r][i].e; ++x) {
                if (k.contour(r - 1, x)) k.pCol[x] += 10;
                if (k.contour(r - 1, x - 1)) k.pAnti[51 + r - x] += 10;
                if (k.contour(r - 1, x + 1)) k.pDiag[r + x] += 10;
            }
}

// Boundaries of parts of equal mass of src[from..to].
void div_coordinate(const int32_t* src, int from, int to, int parts, int* out) {
    int64_t total = 0;
    for (int i = from; i <= to; ++i)
        total += src[i];
    int64_t m = 0;
    int idx = from;
    int prev = from - 1;
    for (int i = 0; i < parts - 1; ++i) {
        // Mass is scaled by parts instead of dividing the total. out[i] is the last position of
        // part i: {1, 10, 1} in 3 parts has targets 12 and 24, and the running mass goes 3, 33.
        const int64_t target = int64_t(i + 1) * total;
        // One heavy position can fill several parts. In the example 33 already covers 24, so the
        // boundaries are 1, 1, 2 and the middle part is empty.
        if (m >= target) {
            out[i] = prev;
            continue;
        }
        while (m < target && idx <= to)
            m += int64_t(parts) * src[idx++];
        prev = idx - 1;
        out[i] = prev;
    }
    out[parts - 1] = to;
}

// Votes that fall outside the profile are dropped.
inline void addAt(int32_t* profile, int n, int cell, int v) {
    if (cell >= 0 && cell < n) profile[cell] += v;
}

// Horizontal contours within columns x1..x2, voting into a profile over rows. The vote moves d
// rows towards the ink: for a bar on rows 11 to 15 and d = 2, the contour on row 10 votes for row
// 12 and the one on row 16 for row 14.
void FeatureEx0(const Work& k, int x1, int x2, int32_t* profile) {
    for (int r = k.first; r <= k.last; ++r) {
        int down = r + k.d;
        bool downClamped = false;
        if (down > 255) {
            down = 255;
            downClamped = true;
        }
        int up = r - k.d;
        bool upClamped = false;
        if (up < 1) {
            up = 0;
            upClamped = true;
        }
        for (int i = 0; i < k.runCount[r]; ++i) {
            const Run run = k.runs[r][i];
            if (run.s > x2) break;
            if (run.e < x1) continue;
            const int a = run.s > x1 ? run.s : x1;
            const int b = run.e < x2 ? run.e : x2;
            // A single cell left after clipping votes only if the contour goes on beside it, so an
            // isolated cell does not count as horizontal.
            if (a == b) {
                if (k.contour(r, a - 1) || k.contour(r, a + 1)) {
                    if (k.black(r + 1, a)) addAt(profile, N, down, 1);
                    if (k.black(r - 1, a)) addAt(profile, N, up, 1);
                }
                continue;
            }
            // The weight is the number of horizontal contour neighbours. The test reads the grid,
            // not the clipped run, so a run cut by the band edge keeps weight 2 there.
            const int startWeight = k.contour(r, a - 1) ? 2 : 1;
            if (k.black(r + 1, a)) addAt(profile, N, down, startWeight);
            if (k.black(r - 1, a)) addAt(profile, N, up, startWeight);
            for (int x = a + 1; x < b; ++x) {
                if (k.black(r + 1, x)) addAt(profile, N, down, downClamped ? 1 : 2);
                if (k.black(r - 1, x)) addAt(profile, N, up, upClamped ? 1 : 2);
            }
            const int endWeight = k.contour(r, b + 1) ? 2 : 1;
            if (k.black(r + 1, b)) addAt(profile, N, down, endWeight);
            if (k.black(r - 1, b)) addAt(profile, N, up, endWeight);
        }
    }
}

// Vertical contours within rows r1..r2, voting into a profile over columns. Only the ends of a run
// can have ink beside them, since its inner cells have contour on both sides. The weight counts
// contour cells directly above and below, so it may be 0.
void FeatureEx2(const Work& k, int r1, int r2, int32_t* profile) {
    for (int r = r1; r <= r2; ++r) {
        if (r < 0 || r >= N) continue;
        for (int i = 0; i < k.runCount[r]; ++i) {
            const Run run = k.runs[r][i];
            if (k.black(r, run.s - 1)) {
                const int cell = run.s - k.d < 1 ? 0 : run.s - k.d;
                addAt(profile, N, cell, int(k.contour(r - 1, run.s)) + int(k.contour(r + 1, run.s)));
            }
            if (k.black(r, run.e + 1)) {
                const int cell = run.e + k.d > 255 ? 255 : run.e + k.d;
                addAt(profile, N, cell, int(k.contour(r - 1, run.e)) + int(k.contour(r + 1, run.e)));
            }
        }
    }
}

// Rising contours whose 51 + r - x lies in a1..a2, voting into a profile over r + x. Ink to the
// upper left lowers the position by d2, ink to the lower right raises it.
void FeatureEx4(const Work& k, int a1, int a2, int32_t* profile) {
    for (int r = k.first; r <= k.last; ++r)
        for (int i = 0; i < k.risingCount[r]; ++i) {
            const Listed l = k.rising[r][i];
            const int t = 51 + r - l.x;
            // x grows along the list, so t only falls and no later cell can come back into the
            // band.
            if (t < a1) break;
            if (t > a2) continue;
            if (k.black(r - 1, l.x - 1)) {
                const int cell = r + l.x - k.d2;
                if (cell < 1)
                    addAt(profile, ND, 0, 1);
                else
                    addAt(profile, ND, cell, l.weight);
            }
            if (k.black(r + 1, l.x + 1)) {
                const int cell = r + l.x + k.d2;
                if (cell > 255)
                    addAt(profile, ND, 255, 1);
                else
                    addAt(profile, ND, cell, l.weight);
            }
        }
}

// Falling contours, the mirror of FeatureEx4: the band is on r + x and the votes go to 51 + r - x.
// Here t grows along the list, so the break is at the upper limit.
void FeatureEx6(const Work& k, int a1, int a2, int32_t* profile) {
    const int lastRow = k.last < a2 ? k.last : a2;
    for (int r = k.first; r <= lastRow; ++r)
        for (int i = 0; i < k.fallingCount[r]; ++i) {
            const Listed l = k.falling[r][i];
            const int t = r + l.x;
            if (t > a2) break;
            if (t < a1) continue;
            if (k.black(r - 1, l.x + 1)) {
                const int cell = 51 + r - l.x - k.d2;
                if (cell < 1)
                    addAt(profile, ND, 0, 1);
                else
                    addAt(profile, ND, cell, l.weight);
            }
            if (k.black(r + 1, l.x - 1)) {
                const int cell = 51 + r - l.x + k.d2;
                if (cell > 255)
                    addAt(profile, ND, 255, 1);
                else
                    addAt(profile, ND, cell, l.weight);
            }
        }
}

// Segment sums of a smoothed profile over the boundaries o of the range starting at start.
void featpart(const int32_t* s, int start, const int* o, int64_t* sums) {
    for (int j = 0; j < kSegments; ++j) {
        const int from = j == 0 ? start : o[j - 1] + 1;
        // An empty segment still takes one cell. With boundaries 1, 1, 2 the second and third
        // segments both sum position 2. The extra cell stays in the array, as the occupied range
        // ends before its last position.
        const int to = o[j] > from ? o[j] : from;
        int64_t sum = 0;
        for (int c = from; c <= to; ++c)
            sum += s[c];
        sums[j] = sum;
    }
}

// Dividing by the contour count makes characters of different contour length comparable; it must
// not be 0, which the -3 return ensures. For sum 88, divisor 90 and contour 100, q is 63360 / 9000
// = 7 and the byte is 11. Values above 200 share the last table entry.
uint8_t quantise(int64_t sum, int divisor, int contour) {
    uint32_t q = (720u * static_cast<uint32_t>(sum)) /
                 (static_cast<uint32_t>(divisor) * static_cast<uint32_t>(contour));
    q &= 0xFFFF;
    if (q == 0) return 0;
    return static_cast<uint8_t>(sqrt_tbl().v[(q < 200 ? q : 200) - 1]);
}

} // namespace

extern "C" {

int feat_extract(NORM_PATTERN* pattern, CharFeature* feature) {
    Work k;
    k.f = pattern->grid;
    // The limit of 48 keeps the contour ring and its neighbours inside the 52-cell frame.
    k.w = static_cast<int>(pattern->width > kNormMaxSize ? kNormMaxSize : pattern->width);
    k.h = static_cast<int>(pattern->height > kNormMaxSize ? kNormMaxSize : pattern->height);
    int ink = 0, contour = 0;
    if (int rc = ContourAndContourHisto(k, &ink, &contour)) return rc;
    // The more ink per contour cell, the thicker the strokes and the larger the shift. A solid 4 x
    // 20 bar has 80 ink and 48 contour cells: d = 80 / 96 + 1 = 1.
    k.d = ink / (2 * contour) + 1;
    k.d2 = k.d + 1;

    // The scans below narrow each projection to its occupied range, starting from the outermost
    // indices the contour ring can reach, such as 51 + 1 - (w + 2) = 50 - w.
    k.first = 1;
    while (k.first < N && k.pRow[k.first] <= 4)
        ++k.first;
    k.last = k.h + 2;
    while (k.last > 0 && k.pRow[k.last] <= 4)
        --k.last;
    k.left = 1;
    while (k.left < N && k.pCol[k.left] < 5)
        ++k.left;
    k.right = k.w + 2;
    while (k.right > 0 && k.pCol[k.right] < 5)
        --k.right;
    k.dfirst = 2;
    while (k.dfirst < ND && k.pDiag[k.dfirst] < 5)
        ++k.dfirst;
    k.dlast = k.h + k.w + 4;
    while (k.dlast > 0 && k.pDiag[k.dlast] < 5)
        --k.dlast;
    k.afirst = 50 - k.w;
    while (k.afirst < ND && k.pAnti[k.afirst] < 5)
        ++k.afirst;
    k.alast = k.h + 52;
    while (k.alast > 0 && k.pAnti[k.alast] < 5)
        --k.alast;

    buildLists(k);
    boke(k.pRow, k.sRow, N);
    boke(k.pCol, k.sCol, N);
    boke(k.pDiag, k.sDiag, ND);
    boke(k.pAnti, k.sAnti, ND);
    contourhisto_emphasize(k);
    boke(k.pRow, k.eRow, N);
    boke(k.pCol, k.eCol, N);
    boke(k.pDiag, k.eDiag, ND);
    boke(k.pAnti, k.eAnti, ND);

    // along is cut into segments and indexes the vote profile; across is cut into the bands that
    // select the contour cells.
    struct Direction {
        const int32_t* along;
        int oFrom, oTo;
        const int32_t* across;
        int qFrom, qTo;
        int length;
        int divisor;
    };
    const Direction dirs[4] = {
        {k.sRow, k.first, k.last, k.eCol, k.left, k.right, N, 90},
        {k.sCol, k.left, k.right, k.eRow, k.first, k.last, N, 90},
        {k.sDiag, k.dfirst, k.dlast, k.eAnti, k.afirst, k.alast, ND, 60},
        {k.sAnti, k.afirst, k.alast, k.eDiag, k.dfirst, k.dlast, ND, 60},
    };
    uint8_t* out = feature->bytes;
    for (int di = 0; di < 4; ++di) {
        const Direction& dir = dirs[di];
        int o[kSegments];
        int q[kBands];
        div_coordinate(dir.along, dir.oFrom, dir.oTo, kSegments, o);
        div_coordinate(dir.across, dir.qFrom, dir.qTo, kBands, q);
        for (int band = 0; band < kBands; ++band) {
            // A band starts on the last position of the band before it, so that position votes in
            // both; segments, in contrast, start one position later.
            const int b1 = band == 0 ? dir.qFrom : q[band - 1];
            const int b2 = q[band];
            int32_t profile[ND] = {};
            int32_t smooth[ND];
            switch (di) {
            case 0:
                FeatureEx0(k, b1, b2, profile);
                break;
            case 1:
                FeatureEx2(k, b1, b2, profile);
                break;
            case 2:
                FeatureEx4(k, b1, b2, profile);
                break;
            default:
                FeatureEx6(k, b1, b2, profile);
                break;
            }
            bokeNonZero(profile, smooth, dir.length);
            int64_t sums[kSegments];
            featpart(smooth, dir.oFrom, o, sums);
            // Bytes are ordered by direction, band and segment: direction 2, band 3, segment 5 is
            // byte 2 * 72 + 3 * 12 + 5 = 185. The caller provides the 288 bytes, and
            // feature->length is not set here.
            for (int s = 0; s < kSegments; ++s)
                out[di * kBands * kSegments + band * kSegments + s] = quantise(sums[s], dir.divisor, contour);
        }
    }
    return 0;
}

} // extern "C"
