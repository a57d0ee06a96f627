// Judging and measuring one cell-line piece: a narrow band around it is binarised column by column,
// the piece is cut into segments, and each segment is classified from the rows across it (flat rows,
// their transitions, texture and grey level). The piece's kind, centre and width follow from its
// segments; ends with a corner hint are checked for a rounded corner in the page image.
#include "tables/pipeline/CellLine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace glyphread::tables {
namespace {

// Gives each piece its kind, centre, width and rounded-corner flags. For one piece
// setCellLineProperty fixes two bands, has makeCLBinImage write the wide one into the shared work
// bitmap, blanks masked areas there with clrTrimArea, and calls ChkClProp per segment, which reads
// those bits back. ChkClProp fills one reused scratch area, from which IsFlatLine and IsTexBorder
// decide the segment. IsRRectPossible comes last and reads the mono image, since it needs the
// final box and line colour. Pieces are handled in list order because each may lean on its
// predecessor from the same label.
constexpr int kMaxRows = 100;
constexpr int kMaxSegments = 100;

// The images seen along and across a direction: for a horizontal piece along = x, across = y.
struct View {
    const HR_IMAGE_INFO* info;
    uint8_t* work;
    int direction;
    int alongSize() const { return direction == 1 ? info->width : info->height; }
    int acrossSize() const { return direction == 1 ? info->height : info->width; }
    void xy(int a, int c, int& x, int& y) const {
        x = direction == 1 ? a : c;
        y = direction == 1 ? c : a;
    }
    int grey(int a, int c) const {
        int x, y;
        xy(a, c, x, y);
        return info->grayImage[size_t(y) * info->grayLineBytes + x];
    }
    int colour(int a, int c, int channel) const {
        int x, y;
        xy(a, c, x, y);
        return info->colorImage[size_t(y) * info->colorLineBytes + 3 * size_t(x) + channel];
    }
    bool bit(int a, int c) const {
        int x, y;
        xy(a, c, x, y);
        return (work[size_t(y) * info->binLineBytes + x / 8] >> (7 - x % 8)) & 1;
    }
    void setBit(int a, int c, bool on) const {
        int x, y;
        xy(a, c, x, y);
        uint8_t& b = work[size_t(y) * info->binLineBytes + x / 8];
        // The leftmost pixel is the highest bit: x = 10 lies in byte 1 under mask 0x20.
        const uint8_t m = uint8_t(0x80 >> (x % 8));
        b = on ? uint8_t(b | m) : uint8_t(b & ~m);
    }
    bool mono(int a, int c) const {
        int x, y;
        xy(a, c, x, y);
        return (info->monoImage[size_t(y) * info->binLineBytes + x / 8] >> (7 - x % 8)) & 1;
    }
};

// Scratch of one segment, indexed by wide-band row.
struct CL_TEMP_AREA {
    double black[kMaxRows], grey[kMaxRows], transition[kMaxRows], greyStep[kMaxRows], gradient[kMaxRows],
        change[kMaxRows], cumulative[kMaxRows], energy[kMaxRows];
    uint8_t rowClassStore[kMaxRows + 2]; // a guard byte on each side
    // Points into this very object, so a copy would still write to the original. The guards let
    // neighbour tests read index -1 and kMaxRows.
    uint8_t* rowClass = rowClassStore + 1;
    uint8_t texture[kMaxRows];
    bool weak[kMaxRows];
    double threshold[kMaxRows];
};

struct Band {
    int c0, c1; // across, inclusive
    int rows() const { return c1 - c0 + 1; }
};

// Column-wise local binarisation of the band over [a0, a1] into the work image.
void makeCLBinImage(const View& v, int a0, int a1, const Band& band, const CellLineParams& p) {
    // For each column the mean grey of a window h columns to either side, over the whole band
    // height, is the threshold. Both on and off bits are written, so leftovers from earlier pieces
    // vanish.
    const int h = p.nibWindow / 2;
    const int size = v.alongSize();
    for (int a = a0; a <= a1; ++a) {
        const int w0 = std::max(a - h, 0), w1 = std::min(a + h, size - 1);
        long sum = 0, n = 0;
        for (int c = band.c0; c <= band.c1; ++c)
            for (int x = w0; x <= w1; ++x) {
                sum += v.grey(x, c);
                ++n;
            }
        const double m = n ? double(sum) / n : 0;
        long darkSum = 0, darkN = 0, lightSum = 0, lightN = 0;
        bool qualifies[kMaxRows] = {};
        for (int c = band.c0; c <= band.c1; ++c) {
            int run = 0, longest = 0;
            for (int x = w0; x <= w1; ++x) {
                const int g = v.grey(x, c);
                if (g < m) {
                    longest = std::max(longest, ++run);
                    darkSum += g;
                    ++darkN;
                } else {
                    run = 0;
                    lightSum += g;
                    ++lightN;
                }
            }
            // A row needs a dark run longer than half the window, which removes specks and strokes
            // running across the line. With nibWindow 15, h is 7 and the run must reach 8; at the
            // page edge the window still holds 8 columns.
            qualifies[c - band.c0] = longest > h;
        }
        const double dark = darkN ? double(darkSum) / darkN : 0,
                     light = lightN ? double(lightSum) / lightN : 0;
        // In a uniform window no pixel is below the mean, so nothing is set there even though the
        // empty dark side averages 0.
        const bool contrast = light - dark >= p.minContrast;
        for (int c = band.c0; c <= band.c1; ++c)
            v.setBit(a, c, contrast && v.grey(a, c) < m && qualifies[c - band.c0]);
    }
}

// Must run after makeCLBinImage, which would otherwise set the bits again. Rectangles are
// inclusive and clipped to the band; a null mask clears nothing.
void clrTrimArea(const View& v, int a0, int a1, const Band& band, const EK_TRIM_EDGE_MASK_INFO* mask) {
    if (!mask || !mask->rects) return;
    for (int k = 0; k < mask->count; ++k) {
        const EK_RECT& r = mask->rects[k];
        const int ra0 = v.direction == 1 ? r.x0 : r.y0, ra1 = v.direction == 1 ? r.x1 : r.y1;
        const int rc0 = v.direction == 1 ? r.y0 : r.x0, rc1 = v.direction == 1 ? r.y1 : r.x1;
        for (int c = std::max(band.c0, rc0); c <= std::min(band.c1, rc1); ++c)
            for (int a = std::max(a0, ra0); a <= std::min(a1, ra1); ++a)
                v.setBit(a, c, false);
    }
}

struct FlatResult {
    int count; // 1 one transition or none, 2 a line, 4 a double line, 0 none or too many
    int first, last;
    int light;
};

// Transitions between flat classes across the line over band rows [from, to] of the scratch.
FlatResult IsFlatLine(const CL_TEMP_AREA& t, int from, int to, int bandStart, int pieceTop, bool weakAsFirm) {
    // Runs down the rows with m as the previous class, f as the row where the line begins, e and o
    // as its end so far, and i as the number of transitions. Classes 2 2 3 3 2 2 with the piece
    // top at row 2 change at rows 2 and 4, giving i = 2, first 2, last 3 and count 2.
    const int n = to - from;
    const int T = pieceTop - (bandStart + from);
    auto read = [&](int j) {
        int r = t.rowClass[from + j];
        if (weakAsFirm) r = r == 5 ? 2 : r == 6 ? 3 : r;
        return r;
    };
    int m = 0, f = -1, e = -1, o = -1, i = 0, light = 0;
    FlatResult res{0, bandStart + from + n / 2, bandStart + from + n / 2, 0};
    for (int j = 0; j <= n; ++j) {
        int r = read(j);
        // A single unclassified row between classified ones takes the class above it, so it does
        // not break the run.
        if (j > 0 && j < n && r == 0) r = (read(j - 1) != 0 && read(j + 1) != 0) ? read(j - 1) : 0;
        if (m != 0 && r == 0) {
            // Falling into unclassified rows closes the line at its last transition, or at this
            // row if there was none.
            if (f >= 0) {
                e = o >= 0 ? o : std::max(f, j);
                o = e;
            }
            if (j == n) {
                if (i == 0) f = n;
                e = std::max(f, n);
                ++i;
            }
        } else if (m != 0 && r != m && !(m == 5 && r == 2) && !(m == 4 && r == 1) && !(m == 6 && r == 3)) {
            if (i == 0)
                f = e = j;
            else
                e = j;
            o = e;
            // Even transitions enter a line body and odd ones leave it, so light tells whether the
            // latest body entered was light.
            if (i % 2 == 0) light = r == 2;
            ++i;
        } else if (m == 0) {
            if (r >= 1 && r <= 3) {
                // A run that starts above the piece top does not fix the line's first row; a later
                // transition must do that.
                if (j >= T) {
                    f = j;
                    o = -1;
                }
            } else if (r > 3) {
                r = 0;
            }
        }
        m = r;
    }
    if (f >= 0) e = o < 0 ? f : std::max(o, e);
    res.light = light;
    if (f < 0) return res;
    res.first = bandStart + from + f;
    // e is the first row after the line, hence the minus one.
    res.last = f < e ? bandStart + from + e - 1 : bandStart + from + f;
    // A line has an entering and a leaving edge, and a double line has four; the odd counts allow
    // for one stray change. Seven or more changes are taken as no line.
    res.count = i <= 1 ? 1 : i <= 3 ? 2 : i <= 6 ? 4 : 0;
    return res;
}

// Is the piece the edge of a textured area? On success *row is the border row.
bool IsTexBorder(const CL_TEMP_AREA& t, int from, int to, int bandStart, int pieceTop, int pieceBottom,
                 int* row) {
    const int top = std::clamp(pieceTop - bandStart, from, to),
              bottom = std::clamp(pieceBottom - bandStart, from, to);
    // Rows above and below the piece, or the outermost row itself if the piece reaches the edge of
    // the range.
    const int u0 = from, u1 = top > from ? top - 1 : from;
    const int l0 = bottom < to ? bottom + 1 : to, l1 = to;
    bool upperTex = false, upperPlain = false, lowerTex = false, lower8 = false;
    for (int j = u0; j <= u1; ++j) {
        upperTex |= t.texture[j] >= 7;
        upperPlain |= t.texture[j] == 0;
    }
    for (int j = l0; j <= l1; ++j) {
        lowerTex |= t.texture[j] >= 7;
        lower8 |= t.texture[j] == 8;
    }
    if (!upperTex && !lowerTex) return false;
    bool upperWins = upperTex;
    // Texture on both sides means the piece lies inside it, unless there is a plain row above or a
    // milder one, class 8, below. The side with the higher mean energy then counts as the textured
    // one, and the border is the piece's opposite edge.
    if (upperTex && lowerTex) {
        if (!upperPlain && !lower8) return false;
        double us = 0, ls = 0;
        int un = 0, ln = 0;
        for (int j = from; j <= top; ++j, ++un)
            us += t.energy[j];
        for (int j = bottom + 1; j <= to; ++j, ++ln)
            ls += t.energy[j];
        upperWins = (un ? us / un : 0) > (ln ? ls / ln : 0);
    }
    *row = bandStart + (upperWins ? bottom : top);
    return true;
}

struct SegmentResult {
    int cls; // 1, 3, 4, 5, or 0
    int a0, a1;
    int centre;
    int thickness;
    int light;
};

// Measures each row of the wide band, turns the measures into row classes and reads the line from
// their sequence. Classes start as 0 undecided, 1 flat and 4 weakly flat; later 2 and 3 are light
// and dark, 5 and 6 their weak forms.
SegmentResult ChkClProp(const View& v, int a0, int a1, const Band& line, const Band& wide, int pieceTop,
                        int pieceBottom, CL_TEMP_AREA& t) {
    const int rows = std::min(wide.rows(), kMaxRows);
    const int acrossSize = v.acrossSize();
    // The scratch is reused, and this also zeroes the entry just past the last row, which the
    // neighbour tests read as undecided.
    std::memset(t.rowClassStore, 0, sizeof t.rowClassStore);
    double cumulative = 0;
    for (int j = 0; j < rows; ++j) {
        const int c = wide.c0 + j;
        long set = 0, greySum = 0, n = 0;
        for (int a = a0; a <= a1; ++a, ++n) {
            set += v.bit(a, c);
            greySum += v.grey(a, c);
        }
        t.black[j] = n ? 100.0 * set / n : 0;
        t.grey[j] = n ? double(greySum) / n : 0;
        long changes = 0, cols = 0;
        double step = 0, grad = 0;
        // Starts two columns in because the colour gradient looks two columns back.
        for (int a = a0 + 2; a <= a1 - 1; ++a, ++cols) {
            changes += v.bit(a, c) != v.bit(a - 1, c);
            step += std::abs(v.grey(a, c) - v.grey(a - 1, c));
            double g = 0;
            for (int ch = 0; ch < 3; ++ch)
                g += std::fabs((v.colour(a, c, ch) + v.colour(a + 1 < v.alongSize() ? a + 1 : a, c, ch) -
                                v.colour(a - 2, c, ch) - v.colour(a - 1, c, ch)) /
                               2.0);
            grad += g / 3;
        }
        t.transition[j] = cols ? 100.0 * changes / cols : 0;
        t.greyStep[j] = cols ? step / cols : 0;
        t.gradient[j] = cols ? grad / cols : 0;
        double energy = 0, change = 0;
        long inner = 0;
        // The 3 by 3 neighbourhood needs a row on both sides; rows on the page border keep energy
        // and change 0.
        if (c > 0 && c < acrossSize - 1)
            for (int a = a0 + 1; a < a1; ++a, ++inner) {
                const int N = v.grey(a, c - 1), S = v.grey(a, c + 1), W = v.grey(a - 1, c),
                          E = v.grey(a + 1, c);
                const int NW = v.grey(a - 1, c - 1), NE = v.grey(a + 1, c - 1), SW = v.grey(a - 1, c + 1),
                          SE = v.grey(a + 1, c + 1), C = v.grey(a, c);
                // Second difference of the neighbourhood: zero on an even tone or a steady ramp,
                // large on texture.
                energy += 3.0 * std::abs(2 * (N + E + S + W) - (NE + NW + SE + SW) - 4 * C) / 4.0;
                change += (W + C + E - NW - N - NE) / 3.0;
            }
        t.energy[j] = inner ? energy / inner : 0;
        t.change[j] = inner ? change / inner : 0;
        // Sums the row-to-row grey changes from the row above the piece onward. Negative means
        // darker than before the piece: a drop from 200 to 100 adds up to -100.
        if (j == 0 || c < pieceTop - 1)
            cumulative = 0;
        else
            cumulative += t.change[j];
        t.cumulative[j] = cumulative;

        double& ratio = t.black[j];
        // Many changes along a row make its black share less certain, so the share moves towards
        // 50 but never past it. 90 percent black with 20 percent changes becomes 80, which gives
        // class 4 instead of 1. The adjusted value stays in t.black for the light test below.
        if (ratio > 60)
            ratio = std::max(50.0, ratio - t.transition[j] / 2);
        else if (ratio < 40)
            ratio = std::min(50.0, ratio + t.transition[j] / 2);
        const double tr = t.transition[j];
        int cls = 0;
        if (ratio <= 15 || ratio >= 85)
            cls = 1;
        else if (ratio <= 25 || ratio >= 75)
            cls = tr <= 10 ? 1 : tr <= 20 ? 4 : 0;
        else if (ratio <= 35 || ratio >= 65)
            cls = tr <= 10 ? 4 : 0;
        t.rowClass[j] = uint8_t(cls);
    }
    if (rows > 2) {
        // A weak row standing alone is dropped first, so that it cannot help to fill gaps in the
        // next loop.
        for (int j = 1; j < rows - 1; ++j)
            if (t.rowClass[j] == 4 && t.rowClass[j - 1] == 0 && t.rowClass[j + 1] == 0) t.rowClass[j] = 0;
        auto firm = [](int k) { return k >= 1 && k <= 6; };
        // Only single gaps are filled; two undecided rows in a row stay undecided.
        for (int j = 1; j < rows - 1; ++j)
            if (t.rowClass[j] == 0 && firm(t.rowClass[j - 1]) && firm(t.rowClass[j + 1])) t.rowClass[j] = 4;
    }
    double lo = 1e9, hi = -1e9, all = 0;
    bool anyFlat = false;
    for (int j = 0; j < rows; ++j) {
        uint8_t& k = t.rowClass[j];
        // A shift of more than 99 grey levels is strong enough to make a weak row firm.
        if (k == 4 && std::fabs(t.cumulative[j]) > 99) k = 1;
        // Rows the bitmap left undecided still count as flat if grey or colour hardly varies along
        // them.
        if (k == 0 && (t.greyStep[j] <= 10 || t.gradient[j] <= 10)) {
            k = 4;
            if (std::fabs(t.cumulative[j]) > 99) k = 1;
        }
        if (k == 1 || k == 4) {
            anyFlat = true;
            lo = std::min(lo, t.grey[j]);
            hi = std::max(hi, t.grey[j]);
        }
        all += t.grey[j];
    }
    all /= rows;
    int score = 0;
    for (int j = 0; j < rows; ++j) {
        const double en = t.energy[j];
        t.texture[j] = en >= 150 ? 9 : en >= 100 ? 7 : en >= 50 ? 8 : 0;
        score += t.texture[j] == 7 ? 1 : t.texture[j] == 9 ? 2 : 0;
    }
    // Heavy texture means an average of at least 1.25 points a row: with 17 rows a score of 21 is
    // still light and 22 is not.
    const bool lightlyTextured = 4 * score < 5 * rows;
    for (int j = 0; j < rows; ++j) {
        // Level 9 only mattered for the score; later tests tell apart 0, 7 and 8.
        if (t.texture[j] == 9) t.texture[j] = 7;
        if (t.texture[j] == 0 && t.rowClass[j] == 4) t.rowClass[j] = 1;
    }
    if (anyFlat) {
        double base, second;
        // Picks the grey level that divides light rows from dark ones. lo 90 and hi 210 give 150
        // for all rows; lo 100 and hi 130 give base 100 and second 115; a spread under 20 uses lo,
        // so only a black share of 70 or more makes a row dark.
        if (lo <= all && all <= hi) {
            const double mid = std::floor((lo + hi + 1) / 2);
            if (hi - lo > 49)
                base = second = mid;
            else if (hi - lo < 20)
                base = second = lo;
            else {
                base = lo;
                second = mid;
            }
        } else {
            base = second = all;
        }
        const double upper = std::max(base, second), lower = std::min(base, second);
        for (int j = 0; j < rows; ++j) {
            t.weak[j] = false;
            t.threshold[j] = base;
            if (base == second) continue;
            const double c = t.cumulative[j];
            // After a clear darkening the higher threshold applies, making dark more likely, and
            // after a lightening the lower one. Shifts from 15 to 29 do the same but mark the row
            // weak.
            if (std::fabs(c) > 29)
                t.threshold[j] = c < 0 ? upper : lower;
            else if (std::fabs(c) < 15)
                t.threshold[j] = base;
            else {
                t.threshold[j] = c < 0 ? upper : lower;
                t.weak[j] = true;
            }
        }
        for (int j = 0; j < rows; ++j) {
            uint8_t& k = t.rowClass[j];
            const bool weakRow = k == 4 || (k == 1 && t.weak[j]);
            if (k != 1 && k != 4) continue;
            // The bitmap decides when it is clear, no black at all or at least 70 percent; only
            // rows in between fall back on grey level.
            const bool lightRow = t.black[j] == 0    ? true
                                  : t.black[j] >= 70 ? false
                                                     : t.grey[j] >= t.threshold[j];
            k = uint8_t(weakRow ? (lightRow ? 5 : 6) : (lightRow ? 2 : 3));
        }
    }
    for (int j = 0; j < rows; ++j) {
        uint8_t& k = t.rowClass[j];
        if (k < 4 || k > 6) continue;
        // A weak row becomes firm if a neighbour supports it, with 5 turning into 2 and 6 into 3.
        // Rows change in place from the top, so one firm row can carry a run of weak ones below
        // it. Isolated weak rows stay weak.
        const int above = t.rowClass[j - 1], below = t.rowClass[j + 1]; // guard bytes at the ends
        if (above == k)
            k = uint8_t(k - 3);
        else if ((k == 4 && above == 1) || (k == 6 && above == 3) || (k == 5 && above == 2))
            k = uint8_t(above);
        else if (below == k)
            k = uint8_t(k - 3);
    }

    // Scratch rows count from wide.c0, so the line band has to lie inside the wide one.
    const int lineFrom = line.c0 - wide.c0, lineTo = std::min(line.c1 - wide.c0, rows - 1);
    auto count = [&](int from, int to) {
        // Weak rows are first kept apart. If that shows no line, they are read as firm, and that
        // reading wins only if it finds more.
        FlatResult r = IsFlatLine(t, from, to, wide.c0, pieceTop, false);
        if (r.count <= 1) {
            FlatResult w = IsFlatLine(t, from, to, wide.c0, pieceTop, true);
            if (w.count > r.count)
                r = w;
            else
                r.light = w.light;
        }
        return r;
    };
    FlatResult M = count(lineFrom, lineTo);
    // The narrow band is preferred. The wide one replaces it when it finds a line, or when the
    // narrow band found nothing.
    if (M.count <= 1) {
        FlatResult N = count(0, rows - 1);
        if (!(N.count < 2 && M.count > 0))
            M = N;
        else
            M.light = N.light;
    }
    // In heavy texture a double line is not believed and is taken as a single one.
    const int L = (lightlyTextured || M.count < 2) ? M.count : 2;
    SegmentResult res{0, a0, a1, (line.c0 + line.c1) / 2, 0, M.light};
    if (L == 1 || L == 2 || L == 4) {
        res.cls = L == 1 ? 4 : L == 2 ? 1 : 3;
        res.centre = (M.first + M.last) / 2;
        // Distance between first and last row, so a line one row high has thickness 0 and does not
        // enter the width average.
        res.thickness = M.last - M.first;
        return res;
    }
    int row = 0;
    if (IsTexBorder(t, lineFrom, lineTo, wide.c0, pieceTop, pieceBottom, &row) ||
        IsTexBorder(t, 0, rows - 1, wide.c0, pieceTop, pieceBottom, &row)) {
        res.cls = 4;
        res.centre = row;
        return res;
    }
    res.cls = 5;
    return res;
}

// Does a path of line-coloured pixels lead from column start to column target (rows first..last)?
int IsRRectPossible(const View& v, int start, int target, int first, int last, bool light, int reach) {
    // The cap keeps all slots inside the marks array: at reach 100 the centre sits at slot 150,
    // and examined admits slots 2 to 299.
    reach = std::min(reach, 100);
    if (last - first + 1 >= reach) {
        const int centre = (first + last) / 2;
        first = centre - (reach / 2 - 1);
        last = centre + (reach / 2 - 1);
    }
    const int centre = (first + last) / 2;
    const int acrossSize = v.acrossSize();
    first = std::max(first, 0);
    last = std::min(last, acrossSize - 1);
    auto examined = [&](int c) {
        const double slot = 1.5 * reach + (c - centre);
        return slot >= 2 && slot <= 299;
    };
    // For a dark line the set bits belong to it, for a light line the clear ones.
    auto lineColoured = [&](int a, int c) { return v.mono(a, c) != light; };
    const int step = target >= start ? 1 : -1;
    std::array<uint8_t, 302> marks{}, next{};
    auto slotOf = [&](int c) { return int(1.5 * reach) + (c - centre); };
    bool any = false;
    for (int c = first; c <= last; ++c)
        if (examined(c) && lineColoured(start, c)) {
            marks[slotOf(c)] = 1;
            any = true;
        }
    int a = start + step;
    // Without a line pixel in the start column every examined row counts as reached, and the walk
    // begins one column further back.
    if (!any) {
        for (int c = first; c <= last; ++c)
            if (examined(c)) marks[slotOf(c)] = 1;
        a = start - step;
    }
    // Start and target coincide and the start column held line pixels, so there is nothing left to
    // walk.
    if (step > 0 ? a > target : a < target) return 1;
    for (;; a += step) {
        if (a < 0 || a >= v.alongSize()) return 0;
        // The path may drift one row per column, so the searched rows widen by one on each side at
        // every step.
        first = std::max(first - 1, 0);
        last = std::min(last + 1, acrossSize - 1);
        next.fill(0);
        bool marked = false;
        for (int c = first; c <= last; ++c) {
            if (!examined(c) || !lineColoured(a, c)) continue;
            const int s = slotOf(c);
            // A pixel is reached from the same row or a diagonal neighbour in the previous column.
            // marks holds only that column, so one column without a reached pixel ends the path.
            if (marks[s] || (s > 0 && marks[s - 1]) || (s < 301 && marks[s + 1])) {
                next[s] = 1;
                marked = true;
            }
        }
        if (!marked) return 0;
        marks = next;
        if (a == target) return 1;
    }
}

// These read the box, not the end points, which are set separately.
int alongStart(const EK_CELL_LINE& r) {
    return r.direction == 1 ? r.left : r.top;
}
int alongEnd(const EK_CELL_LINE& r) {
    return r.direction == 1 ? r.right : r.bottom;
}
int acrossStart(const EK_CELL_LINE& r) {
    return r.direction == 1 ? r.top : r.left;
}
int acrossEnd(const EK_CELL_LINE& r) {
    return r.direction == 1 ? r.bottom : r.right;
}

} // namespace

void setCellLineProperty(const HR_IMAGE_INFO* info, uint8_t* work, EK_CELL_LINE_INFO* list,
                         const EK_TRIM_EDGE_MASK_INFO* mask, const CellLineParams& p, int direction) {
    // Without both images nothing is touched, and the pieces keep the values divLabel gave them.
    if (!info || !work || !list || !info->grayImage || !info->colorImage) return;
    const View v{info, work, direction};
    CL_TEMP_AREA t{};
    for (int i = 0; i < list->count; ++i) {
        EK_CELL_LINE& R = list->lines[i];
        const EK_LABEL_INFO* set = list->labels;
        if (set && R.labelNo >= 1 && R.labelNo <= set->count && EkIsVarLabel(&set->labels[R.labelNo - 1]))
            R.kind = 4;
        const int kindBefore = R.kind;
        // Already measured when R is reached, as the list is walked upwards; its kind and centre
        // serve as a reference below.
        const EK_CELL_LINE* prev =
            i > 0 && list->lines[i - 1].labelNo == R.labelNo ? &list->lines[i - 1] : nullptr;

        const int a0 = alongStart(R), a1 = alongEnd(R), c0 = acrossStart(R), c1 = acrossEnd(R);
        const int length = a1 - a0;
        // Cuts off the ends, which at a cut lie inside the crossing label, but leaves about
        // minTrimmedLen. With minTrimmedLen 30, a length of 40 gives (40 - 30 + 1) / 2 = 5, and
        // longer pieces stop at maxTrim.
        const int trim = std::min(p.maxTrim, std::max(0, (length - p.minTrimmedLen + 1) / 2));
        const int r0 = std::max(a0 + trim, 0), r1 = std::min(a1 - trim, v.alongSize() - 1);
        const int mid = (c0 + c1) / 2;
        const int last = v.acrossSize() - 1;
        // mid plus or minus 8 limits both bands to 17 rows, well under kMaxRows. bandPad should
        // not exceed binPad, or the line band could stick out of the wide one.
        const Band line{std::max({mid - 8, c0 - p.bandPad, 0}), std::min({mid + 8, c1 + p.bandPad, last})};
        const Band wide{std::max({mid - 8, c0 - p.binPad, 0}), std::min({mid + 8, c1 + p.binPad, last})};
        // A skipped piece keeps width 0 and its kind from before measuring.
        if (r1 < r0 || wide.c1 < wide.c0) continue;
        makeCLBinImage(v, r0, r1, wide, p);
        clrTrimArea(v, r0, r1, wide, mask);

        const int f = r1 - r0;
        const int n = p.segLen > 0 ? f / p.segLen : 0;
        // With f = 100 and segLen 30, n is 3 and segLength 100 / 3 + 1 = 34.
        const int segLength = n == 0 ? f : f / std::min(n, kMaxSegments - 1) + 1;
        int counts[6] = {};
        int segments = 0, lightSegments = 0;
        long centreSum = 0, centreCount = 0;
        double thickSum = 0;
        int thickCount = 0;
        int ext0 = r1, ext1 = r0;
        for (int s = r0; segments < kMaxSegments;) {
            int e = s + std::max(segLength, 1);
            // The last segment takes in a remainder shorter than segLength. From 0 to 100 with
            // segLength 34 the segments are 0 to 34 and 34 to 100, sharing column 34.
            if (e > r1 || r1 - e < segLength || segments == kMaxSegments - 1) e = r1;
            const SegmentResult res = ChkClProp(v, s, e, line, wide, c0, c1, t);
            ++segments;
            counts[res.cls]++;
            lightSegments += res.light;
            ext0 = std::min(ext0, res.a0);
            ext1 = std::max(ext1, res.a1);
            // Borders help to place the centre only in horizontal pieces; a vertical piece made of
            // borders alone keeps its old position and gets width 1.
            const bool bearing = res.cls == 1 || res.cls == 3 || (res.cls == 4 && direction == 1);
            if (bearing) {
                centreSum += res.centre;
                ++centreCount;
                if (res.thickness > 0) {
                    thickSum += res.thickness;
                    ++thickCount;
                }
            }
            if (e >= r1) break;
            s = e;
        }

        // Kind from the segment classes.
        const int c0n = counts[0], c1n = counts[1], c3n = counts[3], c4n = counts[4], c5n = counts[5];
        R.kind = R.strictKind = 1;
        R.borderSeen = 0;
        int best = c1n;
        // A tie between line and border segments goes to the line.
        if (c1n < c4n) {
            R.kind = 4;
            R.borderSeen = 1;
            best = c4n;
        }
        // Double lines need to outnumber the leader and hold a share as well. Of 10 segments, 7
        // make both kinds 3, while 4 to 6 change only kind and let strictKind follow the previous
        // piece.
        if (best < c3n) {
            if (10 * c3n >= 7 * segments) {
                R.kind = R.strictKind = 3;
                best = c3n;
            } else if (5 * c3n >= 2 * segments) {
                R.kind = 3;
                if (prev) R.strictKind = prev->kind;
                best = c3n;
            }
        }
        if (best == 0 && c5n > 0) {
            R.kind = R.strictKind = 5;
            if (c5n < c0n) R.strictKind = 0;
        }
        if (best > 0 && best < c0n) R.strictKind = 0;
        if (best == 0 && c5n == 0) {
            R.strictKind = 0;
            R.kind = kindBefore;
        }
        R.lightLine = 2 * lightSegments > segments;
        // Kind 5 is kept only for an uncut label, so this comes after the strictKind rules that
        // look at the segment counts.
        if (R.kind == 5 && !R.wholeLabel) R.kind = 0;

        // Position and width.
        ext0 -= trim;
        ext1 += trim;
        int& sAlong = direction == 1 ? R.startX : R.startY;
        int& eAlong = direction == 1 ? R.endX : R.endY;
        int& sAcross = direction == 1 ? R.startY : R.startX;
        int& eAcross = direction == 1 ? R.endY : R.endX;
        sAlong = ext0;
        eAlong = ext1;
        if (thickCount == 0) {
            R.width = 1;
        } else {
            // Averages only segments with a thickness above 0, so one-row segments do not pull the
            // width down.
            R.width = std::max(1.0, thickSum / thickCount);
            if (centreCount > 0) sAcross = eAcross = int(centreSum / centreCount);
            if (prev) {
                const int pc = direction == 1 ? prev->startY : prev->startX;
                // Limits the jump between neighbouring pieces. With the previous centre at 50 and
                // centreStep 2, a measured 55 becomes 52.
                if (std::abs(sAcross - pc) > p.centreStep)
                    sAcross = eAcross = sAcross > pc ? pc + p.centreStep : pc - p.centreStep;
            }
            const int centre = sAcross;
            // Centre 50 and width 3 give int(48.5) = 48 and int(52.0) = 52 as the inclusive box.
            const int top = std::min(centre, int(centre - R.width / 2));
            const int bottom = std::max(eAcross, int(centre + R.width / 2 + 0.5));
            if (direction == 1) {
                R.top = top;
                R.bottom = bottom;
            } else {
                R.left = top;
                R.right = bottom;
            }
        }

        // Rounded corners at the ends.
        const int ra0 = alongStart(R), ra1 = alongEnd(R), rc0 = acrossStart(R), rc1 = acrossEnd(R);
        const int thick = rc1 - rc0 + 1;
        // Walks from inside the piece outwards to the corner label, over the rows of the box just
        // set. For a border, pixels of the opposite colour must form a path as well.
        auto corner = [&](int from, int to, bool inReach) {
            if (!inReach) return false;
            if (!IsRRectPossible(v, from, to, rc0, rc1, R.lightLine, p.cornerReach)) return false;
            if (R.kind == 4 && !IsRRectPossible(v, from, to, rc0, rc1, !R.lightLine, p.cornerReach))
                return false;
            return true;
        };
        // With the box starting at 100, 3 rows high, and a corner label at 95, the walk runs from
        // 103 to 95. Failure clears both corner flags and with them the joint that divLabel
        // assumed.
        if (R.startCorner1 || R.startCorner2) {
            if (!corner(std::min(ra0 + thick, ra1), R.startCrossPos, R.startCrossPos >= ra0 - p.cornerReach))
                R.startCorner1 = R.startCorner2 = 0;
            R.startJoined = R.startCorner1 || R.startCorner2;
        }
        if (R.endCorner1 || R.endCorner2) {
            if (!corner(std::max(ra0, ra1 - thick), R.endCrossPos, R.endCrossPos <= ra1 + p.cornerReach))
                R.endCorner1 = R.endCorner2 = 0;
            R.endJoined = R.endCorner1 || R.endCorner2;
        }
    }
}

} // namespace glyphread::tables
