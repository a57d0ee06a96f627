// Character features of the one-character recogniser: the effective area, the enlargement of small
// characters, the one measuring pass and the features made from it.
#include "qv/layout/Recog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::layout::recog {
namespace {

// Turns the black pixels of one character into the feature bytes and squared sums that are
// compared with dictionary records. measureCharacter drives the work: yuko_ara trims the box,
// normalSize enlarges a character that is small in either direction, measurePattern scans it once,
// and makeOutline derives the direction features. RECMEASURE carries the counts and edge positions
// from the scan to makeOutline, so the two must run in that order on the same character. Images
// hold one bit per pixel, black as 1, with the highest bit of a byte leftmost.
inline bool bit(const uint8_t* image, int stride, int x, int y) {
    return image[size_t(y) * size_t(stride) + size_t(x >> 3)] & (0x80 >> (x & 7));
}

// Black neighbours inside the region: four direct ones, or all eight.
int directNeighbours(const uint8_t* image, int stride, int x0, int y0, int x1, int y1, int x, int y) {
    int n = 0;
    if (y > y0 && bit(image, stride, x, y - 1)) ++n;
    if (y < y1 && bit(image, stride, x, y + 1)) ++n;
    if (x > x0 && bit(image, stride, x - 1, y)) ++n;
    if (x < x1 && bit(image, stride, x + 1, y)) ++n;
    return n;
}

int allNeighbours(const uint8_t* image, int stride, int x0, int y0, int x1, int y1, int x, int y) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (!dx && !dy) continue;
            int u = x + dx, v = y + dy;
            // Positions outside the region count as white, which also keeps the reads inside it.
            if (u < x0 || u > x1 || v < y0 || v > y1) continue;
            if (bit(image, stride, u, v)) ++n;
        }
    return n;
}

// Filters noise by how many neighbours a black pixel has. Test 1 drops isolated dots, and test 2
// also drops the tip of a line one pixel wide. The default asks for four of eight: the corner of a
// filled square has two direct neighbours but only three in all, so it passes test 2 and fails
// here.
bool valid(const uint8_t* image, int stride, const RECBOX& b, int test, int x, int y) {
    if (!bit(image, stride, x, y)) return false;
    switch (test) {
    case 1:
        return directNeighbours(image, stride, b.x0, b.y0, b.x1, b.y1, x, y) >= 1;
    case 2:
        return directNeighbours(image, stride, b.x0, b.y0, b.x1, b.y1, x, y) >= 2;
    default:
        return allNeighbours(image, stride, b.x0, b.y0, b.x1, b.y1, x, y) >= 4;
    }
}

// Band split: the first L mod n bands hold L / n + 1 positions, the rest L / n. Writes the band of
// every position, the band lengths and the band ends (an empty band ends where the one before it).
void bandSplit(int L, int n, int* map, int* lens, int* ends) {
    // Ten positions in four bands give lengths 3, 3, 2, 2 and ends 2, 5, 7, 9.
    int base = L / n, extra = L % n, pos = 0;
    for (int b = 0; b < n; ++b) {
        int len = base + (b < extra ? 1 : 0);
        if (lens) lens[b] = len;
        for (int i = 0; i < len; ++i)
            map[pos++] = b;
        if (ends) ends[b] = pos - 1;
    }
    if (ends) ends[n - 1] = L - 1;
}

// Quantised density: 21 above 99 %, else ⌈p / 5⌉.
uint8_t quantise(double p) {
    float pf = float(p);
    if (pf > 99.0f) return 21;
    return uint8_t(std::ceil(pf / 5.0f));
}

// Collects everything the features need in one scan, row by row. Column and diagonal runs stretch
// over several rows, so their open or closed state is kept in arrays, while a row needs only one
// flag.
void makeHist(const uint8_t* image, int stride, const RECBOX& box, int test, RECMEASURE& m) {
    const int W = box.x1 - box.x0 + 1, H = box.y1 - box.y0 + 1;
    m.W = W;
    m.H = H;
    const int M = std::max(W, H);
    std::fill_n(m.colRuns, M, 0);
    std::fill_n(m.rowRuns, M, 0);
    std::fill_n(m.antiRuns, 2 * M, 0);
    std::fill_n(m.diagRuns, 2 * M, 0);
    std::fill_n(m.colBlack, M, 0);
    std::fill_n(m.rowBlack, M, 0);
    std::fill_n(m.colState, M, 0);
    std::fill_n(m.antiState, 2 * M, 0);
    std::fill_n(m.diagState, 2 * M, 0);
    // Profile depths count from 1 at the edge of the box. A line without black keeps these
    // defaults, the full height or width.
    std::fill_n(m.top, W, H);
    std::fill_n(m.bottom, W, H);
    std::fill_n(m.left, H, W);
    std::fill_n(m.right, H, W);
    for (int l = 0; l < 3; ++l) {
        std::fill_n(m.colStart[l], M, -1);
        std::fill_n(m.colEnd[l], M, -1);
        std::fill_n(m.rowStart[l], M, -1);
        std::fill_n(m.rowEnd[l], M, -1);
    }
    std::memset(m.mesh, 0, sizeof m.mesh);
    bandSplit(H, 4, m.meshRowBand, m.meshRowLen, nullptr);
    bandSplit(W, 4, m.meshColBand, m.meshColLen, nullptr);

    auto closeCol = [&](int k, int endRow) {
        // Ends are shifted so that index 0 holds the last run closed, while starts are numbered
        // from the first run. In a column of five runs the starts kept are those of runs 1, 2, 3
        // and the ends those of runs 5, 4, 3, so level 0 describes the outer contour and higher
        // levels lie further inside.
        m.colEnd[2][k] = m.colEnd[1][k];
        m.colEnd[1][k] = m.colEnd[0][k];
        m.colEnd[0][k] = endRow;
        m.bottom[k] = H - endRow;
        m.colState[k] = 0;
    };
    auto closeRow = [&](int j, int endCol) {
        m.rowEnd[2][j] = m.rowEnd[1][j];
        m.rowEnd[1][j] = m.rowEnd[0][j];
        m.rowEnd[0][j] = endCol;
        m.right[j] = W - endCol;
    };
    for (int j = 0; j < H; ++j) {
        bool rowOpen = false;
        for (int k = 0; k < W; ++k) {
            // a is constant along a line falling to the left, d along one falling to the right.
            // Both run from 0 to W + H - 2, which fits the 2 * M entries cleared above. Successive
            // pixels of a diagonal lie in successive rows, so one state per diagonal is enough.
            const int a = j + k, d = H - 1 - j + k;
            if (valid(image, stride, box, test, box.x0 + k, box.y0 + j)) {
                if (!m.colState[k]) {
                    if (m.colRuns[k] < 3) m.colStart[m.colRuns[k]][k] = j;
                    if (m.colRuns[k] == 0) m.top[k] = j + 1;
                    ++m.colRuns[k];
                    m.colState[k] = 1;
                }
                if (!rowOpen) {
                    if (m.rowRuns[j] < 3) m.rowStart[m.rowRuns[j]][j] = k;
                    if (m.rowRuns[j] == 0) m.left[j] = k + 1;
                    ++m.rowRuns[j];
                    rowOpen = true;
                }
                if (!m.antiState[a]) {
                    ++m.antiRuns[a];
                    m.antiState[a] = 1;
                }
                if (!m.diagState[d]) {
                    ++m.diagRuns[d];
                    m.diagState[d] = 1;
                }
                ++m.colBlack[k];
                ++m.rowBlack[j];
                ++m.mesh[m.meshRowBand[j]][m.meshColBand[k]];
                // No further row will close a run that reaches the bottom, so it is closed here;
                // the row counterpart follows the inner loop.
                if (j == H - 1) closeCol(k, H - 1);
            } else {
                if (m.colState[k]) closeCol(k, j - 1);
                if (rowOpen) {
                    closeRow(j, k - 1);
                    rowOpen = false;
                }
                m.antiState[a] = 0;
                m.diagState[d] = 0;
            }
        }
        if (rowOpen) closeRow(j, W - 1);
    }
    // Move the diagonal counts to the start of their arrays, from the first line with a run to the last.
    auto compact = [](int* runs, int n) {
        int first = 0, last = n - 1;
        // Only outer diagonals without black are cut off, so the segments span the character
        // itself; empty ones in between stay.
        while (first < n && !runs[first])
            ++first;
        if (first == n) return 0;
        while (!runs[last])
            --last;
        int len = last - first + 1;
        std::memmove(runs, runs + first, sizeof(int) * size_t(len));
        return len;
    };
    m.nAnti = compact(m.antiRuns, W + H - 1);
    m.nDiag = compact(m.diagRuns, W + H - 1);
}

// Stores four times the mean number of runs per line in each segment: 15 runs over 10 lines give
// 60 / 10 = 6. The factor keeps quarter steps in an integer.
void crossOf(const int* series, int L, int n, uint8_t* out) {
    int s[8], e[8];
    segment(L, n, s, e);
    for (int i = 0; i < n; ++i) {
        out[i] = 0;
        if (L <= 0 || s[i] > e[i] || s[i] >= L) continue;
        long sum = 0;
        for (int x = s[i]; x <= e[i]; ++x)
            sum += series[x];
        if (sum) out[i] = uint8_t(std::min(255L, 4 * sum / (e[i] - s[i] + 1)));
    }
}

void periOf(const int* profile, int L, long area, uint8_t* out) {
    int s[4], e[4];
    segment(L, 4, s, e);
    for (int i = 0; i < 4; ++i) {
        out[i] = 0;
        if (L <= 0 || s[i] > e[i] || s[i] >= L) continue;
        long sum = 0;
        for (int x = s[i]; x <= e[i]; ++x)
            sum += profile[x];
        // Depth relative to the box area. A segment without black in a 54 by 54 box, 15 columns of
        // depth 54, gives 200 * 810 / 2916 = 55.
        out[i] = uint8_t(std::min(255L, 200 * sum / area));
    }
}

// True when at least run neighbouring lines are empty; any black line restarts the count.
bool hasGap(const int* black, int n, int run) {
    int zeros = 0;
    for (int i = 0; i < n; ++i) {
        zeros = black[i] ? 0 : zeros + 1;
        if (zeros >= run) return true;
    }
    return false;
}

int sumSquares(const uint8_t* b, int n) {
    int s = 0;
    for (int i = 0; i < n; ++i)
        s += int(b[i]) * int(b[i]);
    return s;
}

// Band of a profile value: the first band end that is at least the value, else the last band.
int bandOfValue(const int* ends, int n, int v) {
    // An empty band shares its end with the band before it, so the search stops at the earlier one
    // and never picks an empty band.
    for (int b = 0; b < n; ++b)
        if (ends[b] >= v) return b;
    return n - 1;
}

enum { kVert = 0, kHori = 1, kRise = 2, kFall = 3 };

// Adds the direction counts of one edge profile. Column profiles (rows = false) run along the
// columns and hold rows; row profiles hold columns.
void addProfile(const int* p, int n, bool rowProfile, const int* posBand, const int* valEnds, int g,
                int (*cells)[9][4]) {
    const int along = rowProfile ? kVert : kHori; // a profile that keeps its value
    const int across = rowProfile ? kHori : kVert;
    for (int i = 0; i + 1 < n; ++i) {
        const int b = p[i];
        if (b < 0) continue;
        const int vb = bandOfValue(valEnds, g, b);
        int* c = rowProfile ? cells[posBand[i]][vb] : cells[vb][posBand[i]];
        if (p[i + 1] >= 0) {
            // A falling value means a rising stroke for both kinds of profile: the next column's
            // edge is higher, or the next row's edge is further left.
            const int d = p[i + 1] - b, diag = d < 0 ? kRise : kFall, ad = std::abs(d);
            if (ad == 0)
                c[along] += 4;
            else if (ad == 1)
                c[diag] += 4;
            else if (ad == 2)
                c[diag] += 2, c[across] += 2;
            else
                c[across] += 4;
        }
        // The look three positions ahead tells slopes that neighbouring steps cannot. Each column
        // of the tables adds up to 3; a change of -2 gives 1 to along and 2 to rising.
        if (i + 3 < n && p[i + 3] >= 0) {
            const int e = p[i + 3] - b, diag = e < 0 ? kRise : kFall, ae = std::abs(e);
            static const int kAlong[7] = {3, 2, 1, 0, 0, 0, 0};
            static const int kDiag[7] = {0, 1, 2, 3, 2, 1, 0};
            static const int kAcross[7] = {0, 0, 0, 0, 1, 2, 3};
            const int x = std::min(ae, 6);
            c[along] += kAlong[x];
            c[diag] += kDiag[x];
            c[across] += kAcross[x];
        }
    }
}

void layer(const RECMEASURE& m, int level, int g, uint8_t* out) {
    int rowMap[RECMEASURE::kMax], colMap[RECMEASURE::kMax], rowLen[9], colLen[9], rowEnds[9], colEnds[9];
    bandSplit(m.H, g, rowMap, rowLen, rowEnds);
    bandSplit(m.W, g, colMap, colLen, colEnds);
    int cells[9][9][4] = {};
    addProfile(m.colStart[level], m.W, false, colMap, rowEnds, g, cells);
    addProfile(m.colEnd[level], m.W, false, colMap, rowEnds, g, cells);
    addProfile(m.rowStart[level], m.H, true, rowMap, colEnds, g, cells);
    addProfile(m.rowEnd[level], m.H, true, rowMap, colEnds, g, cells);
    for (int r = 0; r < g; ++r)
        for (int c = 0; c < g; ++c) {
            const int h = rowLen[r], w = colLen[c], mn = std::min(h, w);
            int* v = cells[r][c];
            // Scaling by the cell's own size makes large and small characters comparable. A
            // straight vertical edge through a cell 6 rows high adds 4 + 3 per row, so 42 becomes
            // 12 * 42 / 6 = 84. Diagonals use the shorter side, and bands of length 0 give 0.
            v[0] = h ? 12 * v[0] / h : 0;
            v[1] = w ? 12 * v[1] / w : 0;
            v[2] = mn ? 12 * v[2] / mn : 0;
            v[3] = mn ? 12 * v[3] / mn : 0;
        }
    int o = 0;
    // Every second cell is kept after smoothing with its neighbours, so g = 9 writes 5 * 5 * 4 =
    // 100 bytes and g = 7 writes 4 * 4 * 4 = 64.
    for (int r = 0; r < g; r += 2)
        for (int c = 0; c < g; c += 2)
            for (int k = 0; k < 4; ++k) {
                int sum = 0, weight = 0;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int rr = r + dr, cc = c + dc;
                        // Neighbours outside the grid also leave the divisor, which is 16 inside,
                        // 12 at a side and 9 in a corner, so edge cells are not weakened.
                        if (rr < 0 || rr >= g || cc < 0 || cc >= g) continue;
                        const int w = (dr == 0 && dc == 0) ? 4 : (dr == 0 || dc == 0) ? 2 : 1;
                        sum += w * cells[rr][cc][k];
                        weight += w;
                    }
                out[o++] = uint8_t(std::min(255, sum / weight));
            }
}

} // namespace

// Unlike the bands of bandSplit, neighbouring segments share their border position: length 10 in
// four parts gives 0-3, 3-5, 5-7 and 7-9. A length below n yields repeated single positions. For
// length 0 the ends are unusable, which is why callers test the length.
void segment(int L, int n, int* starts, int* ends) {
    const int q = (L + n - 1) / n, r = (L + n - 1) % n;
    int start = 0;
    for (int i = 0; i < n; ++i) {
        starts[i] = start;
        ends[i] = start + (q > 0 ? q - 1 : 0) + (r - i > 0 ? 1 : 0);
        start = ends[i];
    }
    ends[n - 1] = L - 1;
}

// Squared cosine of the two vectors times 10000: proportional vectors give about 10000, a cosine
// of 0.5 gives 2500. Both norms must be sums of squares of the same 16 bytes; a zero norm means
// nothing to compare and gives 0.
int32_t similarity16(const uint8_t* p, int32_t normP, const uint8_t* r, int32_t normR) {
    if (!normP || !normR) return 0;
    int64_t dot = 0;
    for (int i = 0; i < 16; ++i)
        dot += int(p[i]) * int(r[i]);
    // The dot product can reach 16 * 255 * 255 = 1040400, so its square needs 64 bits. Dividing by
    // one norm after the other avoids an integer product of similar size.
    const float sq = float(dot * dot);
    return int32_t(((sq / float(normP)) / float(normR)) * 10000.0f);
}

// Fills all features except the outlines. cross holds six column, six row and twice two diagonal
// segments; peri goes top, left, bottom, right. Dictionary records must use the same layout, as
// the vectors are compared byte by byte.
void measurePattern(const uint8_t* image, int stride, const RECBOX& box, int test, RECMEASURE& m, DICREC& p) {
    makeHist(image, stride, box, test, m);
    const int W = m.W, H = m.H;
    crossOf(m.colRuns, W, 6, p.cross);
    crossOf(m.rowRuns, H, 6, p.cross + 6);
    crossOf(m.antiRuns, m.nAnti, 2, p.cross + 12);
    crossOf(m.diagRuns, m.nDiag, 2, p.cross + 14);
    const long area = long(W) * long(H);
    periOf(m.top, W, area, p.peri);
    periOf(m.left, H, area, p.peri + 4);
    periOf(m.bottom, W, area, p.peri + 8);
    periOf(m.right, H, area, p.peri + 12);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // A side shorter than four pixels leaves empty bands, so the cell area can be 0 and
            // must be tested before the division.
            const int cells = m.meshRowLen[i] * m.meshColLen[j], count = m.mesh[i][j];
            p.mesh[4 * i + j] = (count && cells) ? quantise(double(count) * 100.0 / double(cells)) : 0;
        }
    const int colMax = *std::max_element(m.colBlack, m.colBlack + W);
    const int rowMax = *std::max_element(m.rowBlack, m.rowBlack + H);
    // A measured pattern has one value where a dictionary record has a range, so hi and lo are set
    // alike.
    p.colpeak_hi = p.colpeak_lo = int8_t(quantise(double(colMax) * 100.0 / double(H)));
    p.rowpeak_hi = p.rowpeak_lo = int8_t(quantise(double(rowMax) * 100.0 / double(W)));
    // The gap needed grows with the size: one empty line below 50 pixels, two from 50, three from
    // 100.
    p.colgap = hasGap(m.colBlack, W, W / 50 + 1) ? 1 : 0;
    p.rowgap = hasGap(m.rowBlack, H, H / 50 + 1) ? 1 : 0;
    int colSum = 0, rowSum = 0;
    for (int i = 0; i < 6; ++i)
        colSum += p.cross[i], rowSum += p.cross[6 + i];
    p.crosssum_hi = p.crosssum_lo = int16_t(colSum + rowSum);
    p.crossdiff_hi = p.crossdiff_lo = int16_t(colSum - rowSum);
    p.rowcross_key = uint16_t(rowSum);
    p.key = int16_t(rowSum);
    p.norm_cross = sumSquares(p.cross, 16);
    p.norm_peri = sumSquares(p.peri, 16);
    p.norm_mesh = sumSquares(p.mesh, 16);
    // The outlines in p do not belong to this measurement until makeOutline has run.
    m.otldDone = false;
}

// Reads the run edges left by measurePattern. Levels 0 and 1 use a 9 by 9 grid, the third a
// coarser 7 by 7 one, and only the first two get a norm.
void makeOutline(RECMEASURE& m, DICREC& p) {
    layer(m, 0, 9, p.otld1);
    layer(m, 1, 9, p.otld2);
    layer(m, 2, 7, p.otld3);
    p.norm_otld1 = sumSquares(p.otld1, 100);
    p.norm_otld2 = sumSquares(p.otld2, 100);
    m.otldDone = true;
}

// Only sets bits, so the target must be cleared first. The two directions are scaled separately,
// which gives up the proportions of the character.
int32_t normalSize(const uint8_t* src, int stride, int x0, int y0, int x1, int y1, uint8_t* dst,
                   int dstStride, int dx0, int dy0, int dx1, int dy1) {
    const float ry = float(dy1 - dy0 + 1) / float(y1 - y0 + 1);
    const float rx = float(dx1 - dx0 + 1) / float(x1 - x0 + 1);
    // Rounding the block size up leaves no gaps between enlarged pixels: from 20 to 54 columns the
    // factor is 2.7, and source columns 0 and 1 cover 0-2 and 2-4. Overlaps do no harm, and blocks
    // are cut at the target's edge.
    const int by = int(std::ceil(ry)), bx = int(std::ceil(rx));
    const int maxY = dy1, maxX = dx1;
    for (int v = 0; v <= y1 - y0; ++v)
        for (int u = 0; u <= x1 - x0; ++u) {
            if (!bit(src, stride, x0 + u, y0 + v)) continue;
            const int ty = dy0 + int(float(v) * ry), tx = dx0 + int(float(u) * rx);
            for (int yy = ty; yy < ty + by && yy <= maxY; ++yy)
                for (int xx = tx; xx < tx + bx && xx <= maxX; ++xx)
                    dst[size_t(yy) * size_t(dstStride) + size_t(xx >> 3)] |= uint8_t(0x80 >> (xx & 7));
        }
    return 0;
}

bool measureCharacter(const uint8_t* image, int stride, int x0, int y0, int x1, int y1, RECMEASURE& m,
                      DICREC& p, RECBOX* effective) {
    int l, t, r, b;
    if (yuko_ara(image, stride, x0, y0, x1, y1, &l, &t, &r, &b) != 0) return false;
    // Limits the trimmed box to 399 pixels each way before anything is written to m or p.
    if (r - l >= 399 || b - t >= 399) return false;
    if (effective) *effective = {l, t, r, b};
    // Both sides must have at least 36 pixels to be measured in place. Otherwise the character is
    // brought to 54 by 54, so a 20 by 100 one is widened and also shortened. effective stays in
    // image coordinates, while m then describes the enlarged copy.
    if (r - l >= 35 && b - t >= 35) {
        measurePattern(image, stride, RECBOX{l, t, r, b}, 2, m, p);
        makeOutline(m, p);
    } else {
        std::memset(m.norm, 0, sizeof m.norm);
        normalSize(image, stride, l, t, r, b, m.norm, 8, 0, 0, 53, 53);
        // Enlarged pixels are blocks, so the test over eight neighbours is used here; the stride
        // of 8 bytes holds the 54 columns.
        measurePattern(m.norm, 8, RECBOX{0, 0, 53, 53}, 3, m, p);
        makeOutline(m, p);
    }
    return true;
}

} // namespace qv::layout::recog

using namespace qv::layout::recog;

extern "C" {

int32_t ok_kuro(const uint8_t* row, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x,
                int32_t y) {
    // row points at the pixel's row; the neighbours are read relative to it.
    const uint8_t* image = row - size_t(y) * size_t(stride);
    return bit(image, stride, x, y) && directNeighbours(image, stride, x0, y0, x1, y1, x, y) >= 1;
}

int32_t ok_kuro_2kin(const uint8_t* row, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     int32_t x, int32_t y) {
    const uint8_t* image = row - size_t(y) * size_t(stride);
    return bit(image, stride, x, y) && directNeighbours(image, stride, x0, y0, x1, y1, x, y) >= 2;
}

int32_t ok_kuro_smth(const uint8_t* row, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     int32_t x, int32_t y) {
    const uint8_t* image = row - size_t(y) * size_t(stride);
    return bit(image, stride, x, y) && allNeighbours(image, stride, x0, y0, x1, y1, x, y) >= 4;
}

// Shrinks the box to the pixels that pass test 1, so isolated dots do not widen it. Returns -1 and
// leaves the outputs untouched when none pass.
int32_t yuko_ara(const uint8_t* image, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                 int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    const RECBOX box{x0, y0, x1, y1};
    auto rowHas = [&](int y) {
        for (int x = x0; x <= x1; ++x)
            if (valid(image, stride, box, 1, x, y)) return true;
        return false;
    };
    int t = y0;
    while (t <= y1 && !rowHas(t))
        ++t;
    if (t > y1) return -1;
    int b = y1;
    // Needs no lower limit, since row t is known to hold a pixel.
    while (!rowHas(b))
        --b;
    // Starts with the sides swapped so that the first pixel found sets both.
    int l = x1, r = x0;
    for (int y = t; y <= b; ++y)
        for (int x = x0; x <= x1; ++x)
            if (valid(image, stride, box, 1, x, y)) {
                l = std::min(l, x);
                r = std::max(r, x);
            }
    if (!(r > l || b > t)) return -1;
    *left = l;
    *top = t;
    *right = r;
    *bottom = b;
    return 0;
}
}
