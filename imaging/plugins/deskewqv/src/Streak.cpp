// Streak-noise removal: streaks are found in the band of background just outside one edge of the
// document and corrected over the whole height by interpolation between the flattest columns beside
// them.
#include "Internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace qvdcq {

namespace {

constexpr int kLogStreak = 1;

// The integer part of z + 0.5, truncated toward zero.
int Round(double z) {
    // 2.5 gives 3, while -1.4 becomes -0.9 and gives 0.
    return int(z + 0.5);
}

struct DocPoint {
    int64_t x, y;
};
// RemoveStreakNoiseAPI reads the caller's _KELVADOCPOS through this layout, so the order and size
// of the fields must match that struct.
struct DocPosition {
    double skew;
    DocPoint p[4]; // upper left, lower left, lower right, upper right
};

// A count of -1 marks an edge that could not be used, as distinct from 0 for an edge that was
// searched without finding a streak.
void EmptyTable(RemoveVLN_Table& table, RemoveVLN_param& param) {
    VLN_table_free(table);
    table.found = false;
    param.noiseCount = -1;
}

// Sum of absolute differences of column c to its neighbours at -2, -1, +1, +2, in the channel whose
// byte of column 0 `row` points at.
int Flatness(const uint8_t* row, int c) {
    // Reads columns c - 2 to c + 2, so c must lie between 2 and width - 3.
    const uint8_t* p = row + size_t(c) * 3;
    const int v = p[0];
    return std::abs(p[-6] - v) + std::abs(p[-3] - v) + std::abs(p[3] - v) + std::abs(p[6] - v);
}

// The left reference column and the distance to the right one; false when the row is skipped. The
// settings are the caller's, taken once for all rows.
bool Vertical_Noise_RemoveCheckPoint(const StreakImage& im, const Settings& s, int y, int x, int n, int ch,
                                     int* left, int* distance) {
    // The search windows on both sides shrink near the image border. With x = 5, nl is 4 and the
    // left search has the single candidate column 2, whose flatness test reaches back to column 0.
    const int R = im.width - x;
    const int nr = R < 13 ? R - 2 : 10;
    const int nl = x < 12 ? x - 1 : 10;
    if (nl <= 2 || nr <= 2) return false;
    const int k = s.yFilSize;
    // The vertical check runs for a yFilSize of 1 to 25 and is skipped for rows closer than that
    // to the top or bottom. The default 0 turns it off.
    if (s.yGradSLC < 255 && k > 0 && k <= 25 && y >= k && y + k < im.height) {
        const int limit = std::max(1, s.yGradSLC);
        for (int d = 1; d <= k; ++d)
            for (int i = 0; i < n; ++i)
                for (int b = ch; b < ch + 3; ++b) {
                    const size_t at = size_t(x + i) * 3 + b;
                    const int here = im.pixels[size_t(y) * im.rowBytes + at];
                    // A sample brighter than the one d rows above or below by more than the limit
                    // makes the whole row stay as it is.
                    if (here - im.pixels[size_t(y + d) * im.rowBytes + at] > limit ||
                        here - im.pixels[size_t(y - d) * im.rowBytes + at] > limit)
                        return false;
                }
    }
    if (nl < 4 || nr <= 3) return false;
    const uint8_t* row = &im.at(0, y, ch);
    int best = -1, bestValue = 0;
    // Starting three columns away keeps the streak out of the flatness sum, since x - 3 reads no
    // further than x - 1. On a tie the column nearest the streak wins.
    for (int c = x - 3; c >= x - (nl - 1); --c) {
        const int f = Flatness(row, c);
        if (best < 0 || f < bestValue) best = c, bestValue = f;
    }
    // Columns beyond width - 3 would read past the row's end.
    const int last = std::min(x + n + (nr - 1), im.width - 3);
    int right = -1, rightValue = 0;
    for (int c = x + n + 3; c <= last; ++c) {
        const int f = Flatness(row, c);
        if (right < 0 || f < rightValue) right = c, rightValue = f;
    }
    if (best < 0 || right < 0) return false;
    *left = best;
    *distance = right - best;
    return true;
}

// The interpolated value for byte `b`, or -1 when it stays.
int Vertical_Noise_Remove5(int L, int R, int D, int p, int b, int checkLevel) {
    if (std::abs(R - L) >= checkLevel || D <= 0) return -1;
    // With L = 200, R = 210, D = 10 and p = 4 this is (200 * 6 + 210 * 4) / 10 = 204.
    const int v = (L * (D - p) + R * p) / D;
    // Values far from the interpolation stay. For v = 204 the bounds are 183 and 243, so 184 to
    // 242 are replaced and a dark 150 is kept.
    if (int(std::floor(0.9 * v)) < b && b < int(std::floor(0.8 * v + 80.5))) return v;
    return -1;
}

// Treats one channel of the run of n columns starting at x. A run too wide to correct is left as
// it is, and adds an alarm if it also exceeds the alarm width.
void Vertical_Noise_RemoveCommon(const StreakImage& im, int resolution, int x, int n, int ch, int mode,
                                 int* alarms) {
    const Settings& s = settings();
    // The limit grows with the resolution. A checkWidth of 15 allows 5 columns at 300 dpi and 10
    // at 600 dpi.
    if (3 * n > resolution * s.checkWidth / 300) {
        if (3 * n > resolution * s.alarmWidth / 300) ++*alarms;
        return;
    }
    // Mode 2 stops after the alarm count; other modes go on to write pixels.
    if (mode == 2) return;
    for (int y = 0; y < im.height; ++y) {
        int left = 0, distance = 0;
        if (!Vertical_Noise_RemoveCheckPoint(im, s, y, x, n, ch, &left, &distance)) continue;
        for (int i = 0; i < n; ++i) {
            uint8_t& b = im.at(x + i, y, ch);
            // proc 0 interpolates. proc 128 does so from row 10 down and paints the rows above in
            // a fixed colour, while other values write 0 throughout. RemoveStreakNoise has already
            // returned for 256.
            if (s.proc == 0 || (s.proc == 128 && y >= 10)) {
                // Both references lie at least three columns outside the run, so writing in place
                // does not alter them while the row is being processed.
                const int v = Vertical_Noise_Remove5(im.at(left, y, ch), im.at(left + distance, y, ch),
                                                     distance, x + i - left, b, s.checkLevel);
                if (v >= 0) b = uint8_t(v);
            } else if (s.proc == 128) {
                b = ch == 2 ? 255 : 0;
            } else {
                b = 0;
            }
        }
    }
}

} // namespace

// The pointers are cleared so that a second call is harmless; both the table generator and
// RemoveStreakNoise free the same table. The table must start out zeroed.
void VLN_table_free(RemoveVLN_Table& table) {
    for (int16_t*& t : table.table) {
        std::free(t);
        t = nullptr;
    }
}

// Least-squares line through the flagged points. dev is signed so that positive means outside the
// document: above the line for shade, below it otherwise. With fewer than two points just largest
// is set, and the caller's line and deviations stay untouched.
void Calc_SimpleLSM(const bool flags[11], double dev[11], const double x[11], const double y[11],
                    double* slope, double* intercept, double* largest, bool shade) {
    double n = 0, sx = 0, sy = 0, sxy = 0, sxx = 0;
    for (int k = 0; k < 11; ++k)
        if (flags[k]) {
            n += 1;
            sx += x[k];
            sy += y[k];
            sxy += x[k] * y[k];
            sxx += x[k] * x[k];
        }
    *largest = 0;
    if (n < 2) return;
    // Zero when the flagged points share one x; the line is then level at their mean y.
    const double d = n * sxx - sx * sx;
    *slope = d != 0 ? (n * sxy - sx * sy) / d : 0;
    *intercept = d != 0 ? (sxx * sy - sxy * sx) / d : sy / n;
    for (int k = 0; k < 11; ++k) {
        if (!flags[k]) {
            // Unflagged points get a value outside the accepted range and do not count towards
            // largest.
            dev[k] = 99999;
            continue;
        }
        const double fit = *slope * x[k] + *intercept;
        dev[k] = shade ? fit - y[k] : y[k] - fit;
        *largest = std::max(*largest, std::fabs(dev[k]));
    }
}

// Works in four steps: find the document edge at eleven columns and fit a line, choose the darkest
// band along it, mark brightness steps between neighbouring columns, and join the marks into runs.
// Returns 0 when the search was completed, with found telling whether streaks exist, 1 when the
// input cannot be used, or kQvNoMemory. When streaks are found, the edge in param is replaced by
// the band that was searched.
int Generate_VLN_table_Shadow(const StreakImage& im, RemoveVLN_Table& table, RemoveVLN_param& param,
                              bool shade) {
    const Settings& s = settings();
    const int W = im.width, H = im.height, r = table.dpi;
    VLN_table_free(table);
    table.found = false;
    for (int16_t*& t : table.table) {
        // The zero fill matters, because the later passes read 0 as a column without a mark.
        t = static_cast<int16_t*>(std::calloc(size_t(table.capacity), sizeof(int16_t)));
        if (t == nullptr) {
            EmptyTable(table, param);
            return kQvNoMemory;
        }
    }
    // The tables are indexed by column, so a wider image would run past their end. They stay
    // allocated on this return, and RemoveStreakNoise frees them.
    if (W > table.capacity || r <= 0) return 1;

    const int x1 = param.edgeX1, y1 = param.edgeY1, x2 = param.edgeX2, y2 = param.edgeY2;
    if (x2 < x1 || (x1 == 0 && x2 == 0) || (y1 == 0 && y2 == 0)) {
        EmptyTable(table, param);
        return 1;
    }
    const double slope = x2 != x1 ? double(y2 - y1) / double(x2 - x1) : 0;
    // The inset keeps the search away from the document's corners. The division comes first: 300
    // dpi gives 5 * 4 = 20 columns, and less than 60 dpi gives none.
    const int u = (r / 60) * 4;
    int xs = std::max(0, x1 + u), xe = std::min(x2 - u, W - 1);
    if (!(xs < xe)) {
        EmptyTable(table, param);
        return 1;
    }
    int ys = y1 + Round((xs - x1) * slope);
    int ye = ys + Round((xe - xs) * slope);
    const double t = double(ye - ys) / double(xe - xs);
    const double q = ys - t * xs;
    // Where the line leaves the image, the end moves along it to the border row. With t = 0.5, xs
    // = 100 and ys = -5, q is -55 and xs becomes 110.
    if (ys < 0) {
        ys = 0;
        if (t != 0) xs = int(-q / t);
    }
    if (ye >= H) {
        ye = H - 1;
        if (t != 0) xe = int((ye - q) / t);
    }
    xs = std::max(xs, 0);
    xe = std::min(xe, W - 1);
    // At least twelve columns of range are needed, which also keeps the eleven sample columns
    // below distinct.
    if (!(xs < xe - 11)) {
        EmptyTable(table, param);
        return 1;
    }

    // Millimetres to pixels, truncated. At 300 dpi the values are 59, 47, 94 and 141.
    const int m5 = int(5 * r / 25.4), m4 = int(4 * r / 25.4), m8 = int(8 * r / 25.4),
              m12 = int(12 * r / 25.4);
    double cx[11], cy[11];
    int col[11], row[11];
    for (int k = 0; k < 11; ++k) {
        col[k] = std::min((xe * k + xs * (10 - k)) / 10, W - 1);
        row[k] = std::clamp(Round(col[k] * t + q), 0, H - 1);
        cx[k] = col[k];
    }
    bool found[11];
    // Walks each sample column from 12 mm outside the expected edge to 5 mm inside it, and stops
    // at the first pixel darker than v in all three channels. A hit on the first or last image row
    // ends the walk without counting, as no real edge can be told from the border there.
    auto search = [&](int v) {
        int count = 0;
        for (int k = 0; k < 11; ++k) {
            found[k] = false;
            const int from = std::clamp(shade ? row[k] - m12 : row[k] + m12, 0, H - 1);
            const int to = std::clamp(shade ? row[k] + m5 : row[k] - m5, 0, H - 1);
            const int step = shade ? 1 : -1;
            for (int y = from;; y += step) {
                if (im.at(col[k], y, 0) < v && im.at(col[k], y, 1) < v && im.at(col[k], y, 2) < v) {
                    if (y != 0 && y != H - 1) {
                        found[k] = true;
                        cy[k] = y;
                        ++count;
                    }
                    break;
                }
                if (y == to) break;
            }
        }
        return count;
    };
    // The level rises from 60 in steps of lvSerchStep until seven of the eleven columns show an
    // edge. If the maximum is reached first, the level with the most hits is used, the lowest one
    // on a tie.
    int v = 60;
    int count = search(v);
    int bestLevel = v, bestCount = -1;
    while (count < 7) {
        if (count > bestCount) bestLevel = v, bestCount = count;
        // A step of zero or less would repeat the same level forever.
        if (s.lvSerchStep <= 0 || v + s.lvSerchStep > s.lvSerchMax) {
            v = bestLevel;
            // Searched again because found and cy still hold the results of the last level tried.
            count = search(v);
            break;
        }
        v += s.lvSerchStep;
        count = search(v);
    }

    int e0 = ys, e1 = ye;
    // With fewer than two hits no line can be fitted, and the edge given by the caller stays in
    // use.
    if (count >= 2) {
        double a = 0, b = 0, largest = 0, dev[11];
        Calc_SimpleLSM(found, dev, cx, cy, &b, &a, &largest, shade);
        for (;;) {
            bool keep[11];
            int remaining = 0;
            bool dropped = false;
            for (int k = 0; k < 11; ++k) {
                // Points may lie up to 8 mm outside the line but just 4 mm inside it. The line is
                // fitted again after each removal, since dropping a point shifts the deviations of
                // the rest.
                keep[k] = found[k] && dev[k] >= -m4 && dev[k] <= m8;
                dropped = dropped || (found[k] && !keep[k]);
                remaining += keep[k];
            }
            // Outliers are kept if removing them would leave fewer than two points to fit.
            if (!dropped || remaining < 2) break;
            std::copy_n(keep, 11, found);
            count = remaining;
            Calc_SimpleLSM(found, dev, cx, cy, &b, &a, &largest, shade);
        }
        // While some point is nine or more rows off, the leftmost and then the rightmost point is
        // dropped if that lowers the largest deviation. Both can go in one pass, so four points
        // may end as two.
        while (largest >= 9 && count > 3) {
            bool improved = false;
            for (int end = 0; end < 2; ++end) {
                bool trial[11];
                std::copy_n(found, 11, trial);
                if (end == 0) {
                    for (int k = 0; k < 11; ++k)
                        if (trial[k]) {
                            trial[k] = false;
                            break;
                        }
                } else {
                    for (int k = 10; k >= 0; --k)
                        if (trial[k]) {
                            trial[k] = false;
                            break;
                        }
                }
                double ta = a, tb = b, tl = 0, tdev[11];
                Calc_SimpleLSM(trial, tdev, cx, cy, &tb, &ta, &tl, shade);
                if (tl < largest) {
                    std::copy_n(trial, 11, found);
                    std::copy_n(tdev, 11, dev);
                    a = ta, b = tb, largest = tl;
                    --count;
                    improved = true;
                }
            }
            if (!improved) break;
        }
        e0 = std::max(0, Round(b * xs + a));
        e1 = std::min(Round(b * xe + a), H - 1);
    }

    // The band: the darkest run of rows at the edge.
    const double s2 = double(e1 - e0) / double(xe - xs);
    const int S = r / 60;
    // y is the band's row at column xs; the result follows the slope of the edge. The clamp lets
    // callers pass rows outside the image.
    auto bandRow = [&](int y, int x) { return std::clamp(y + Round((x - xs) * s2), 0, H - 1); };
    auto mean = [&](int firstRow, int lastRow) {
        double sum = 0;
        int64_t n = 0;
        // The step is at least 1, as a rowStep of 0 would never end the loop.
        for (int y = firstRow; y <= lastRow; y += std::max(1, param.rowStep))
            for (int x = xs; x < xe; ++x) {
                const int yy = bandRow(y, x);
                sum += im.at(x, yy, 0) + im.at(x, yy, 1) + im.at(x, yy, 2);
                n += 3;
            }
        return n > 0 ? sum / double(n) : 255.0;
    };
    int y0 = 0, yb1 = 0;
    if (!shade) {
        // At 300 dpi the band may start from 10 rows above the edge to 1 row below it. The start
        // with the darkest mean over six rows wins, and the band extends S rows down from it.
        int lo = std::max(0, e0 - 2 * S), hi = e0 + r / 120 - 1;
        if (hi >= H) hi = H - 1;
        // An edge at or below the last row would leave no candidates, so the last rows of the
        // image are tried instead.
        if (lo >= hi && hi == H - 1) lo = std::max(0, H - 1 - 2 * S);
        double best = 1e300;
        y0 = lo;
        for (int k = lo; k <= hi; ++k) {
            const double m = mean(k, k + 5);
            if (m < best) best = m, y0 = k;
        }
        yb1 = y0 + S;
    } else {
        // Mirror image of the case above: candidates are the band's last row, tried from the
        // bottom up, and the band extends S rows upwards. y0 may become negative, which bandRow
        // clamps.
        int hi = e0 + 2 * S;
        int lo = std::max(0, e0 - r / 120) + 1;
        if (hi >= H) hi = H - 1;
        if (lo >= hi && hi == H - 1) lo = std::max(0, H - 1 - 2 * S);
        double best = 1e300;
        yb1 = hi;
        for (int k = hi; k >= lo; --k) {
            const double m = mean(k - 5, k);
            if (m < best) best = m, yb1 = k;
        }
        y0 = yb1 - S;
    }

    // Edge marks.
    const int need = (std::abs(yb1 - y0) + 1) * s.edgePerCent / 100;
    // Limits how bright the darker side of a step may be: level 60 with the default adjustment
    // gives 75.
    const int white = std::clamp(v + s.whiteSLCAdj, 20, 200);
    const int g = s.gradSLC;
    for (int ch = 0; ch < 3; ++ch) {
        int16_t* e = table.table[ch];
        for (int x = xs; x < xe; ++x) {
            int rise = 0, fall = 0;
            for (int y = std::min(y0, yb1); y <= std::max(y0, yb1); y += std::max(1, param.rowStep)) {
                const int yy = bandRow(y, x);
                // x + 1 stays inside the row because x < xe and xe is at most W - 1.
                const int P0 = im.at(x, yy, ch), P1 = im.at(x + 1, yy, ch);
                const int d = P0 - P1;
                // rise counts rows where the sample gets darker from x to x + 1, fall those where
                // it gets brighter. A streak here is therefore a bright run on a dark band.
                if (d > g) {
                    if (P1 <= white) ++rise;
                } else if (P0 <= white && d < -g) {
                    ++fall;
                }
            }
            // One row with the opposite step rejects the mark. A positive mark sits on the first
            // bright column and a negative one on the last. For a streak one column wide both fall
            // on the same column, and the negative mark overwrites the positive.
            if (rise > need && fall == 0)
                e[x] = int16_t(-rise);
            else if (fall > need && rise == 0)
                e[x + 1] = int16_t(fall);
        }
    }

    // Runs of marks: a rise opens a streak, a fall closes it.
    const int w = r * s.streakMaxW / 254;
    for (int ch = 0; ch < 3; ++ch) {
        int16_t* e = table.table[ch];
        int start = -1;
        bool single = false; // the open run is one positive entry so far
        bool gap = false;
        // Clears a run that was not closed properly. If it was a lone positive mark, that column
        // is kept as a streak of width one.
        auto discard = [&](int end) {
            for (int c = start; c < end; ++c)
                e[c] = 0;
            if (single) e[start] = 1;
        };
        for (int x = xs; x < xe; ++x) {
            if (e[x] > 0) {
                // An unmarked column since the last positive mark means the old run found no end,
                // so a new one begins here.
                if (start >= 0 && gap) {
                    discard(x);
                    start = -1;
                }
                if (start < 0) {
                    start = x;
                    single = true;
                } else {
                    single = false;
                }
                gap = false;
            } else if (e[x] == 0) {
                if (start >= 0) gap = true;
            } else {
                if (start < 0) {
                    // No run is open, which is also what a one-column streak looks like after its
                    // positive mark was overwritten.
                    e[x] = 1;
                    continue;
                }
                const int n = x - start;
                if (n < w) {
                    // Fills the run with 1, 2, 3 and so on. Marks at columns 100 and 102 give 1,
                    // 2, 3, closing the gap between them.
                    for (int c = start; c <= x; ++c)
                        e[c] = int16_t(c - start + 1);
                } else {
                    discard(x);
                    e[x] = 1;
                }
                start = -1;
                gap = false;
            }
        }
        if (start >= 0) discard(xe);
    }

    // Counts run starts per channel, so a streak visible in all three channels counts three times.
    int starts = 0;
    for (int ch = 0; ch < 3; ++ch)
        for (int x = xs + 1; x < xe; ++x)
            starts += table.table[ch][x] != 0 && table.table[ch][x - 1] == 0;
    param.noiseCount = starts;
    // Returning 0 with found false is what makes RemoveStreakNoise try the opposite edge.
    if (starts == 0) {
        VLN_table_free(table);
        table.found = false;
        return 0;
    }
    table.found = true;
    param.edgeX1 = xs;
    param.edgeY1 = y0;
    param.edgeX2 = xe;
    param.edgeY2 = y0 + Round((xe - xs) * s2);
    return 0;
}

// Merges the three channels into one set of runs and writes it back to each of them. Entries now
// count down to the end of the run, so a run of three reads 3, 2, 1 and its first entry is the
// width that Vertical_Noise_Remove uses. It must therefore run before that method.
int ChangeVLN_Table2(RemoveVLN_Table& table, const RemoveVLN_param& param) {
    if (!table.found || table.width > table.capacity || param.noiseCount == 0 || table.table[0] == nullptr)
        return 1;
    std::vector<int16_t> u;
    try {
        u.assign(size_t(table.capacity), 0);
    } catch (const std::bad_alloc&) {
        return kQvNoMemory;
    }
    // The first and last image columns are left out, so each run has a neighbour on both sides.
    for (int x = 1; x <= table.width - 2; ++x)
        u[size_t(x)] = table.table[0][x] != 0 || table.table[1][x] != 0 || table.table[2][x] != 0;
    for (int x = 1; x <= table.width - 2;) {
        if (u[size_t(x)] == 0) {
            ++x;
            continue;
        }
        int end = x;
        while (end <= table.width - 2 && u[size_t(end)] != 0)
            ++end;
        for (int c = x; c < end; ++c)
            u[size_t(c)] = int16_t(end - c);
        x = end;
    }
    for (int16_t* t : table.table)
        std::copy(u.begin(), u.end(), t);
    return 0;
}

// Returns 0 when correction may go on and 52 when too many columns are marked, which suggests
// image content instead of streaks. After ChangeVLN_Table2 the three counts are equal.
int AdjustSensParamWidth_Shadow(const RemoveVLN_param& param, const RemoveVLN_Table& table,
                                int limitPercent) {
    if (table.table[0] == nullptr || param.noiseCount <= 0) return 0;
    const int r = table.dpi;
    const double scale = r > 300 ? 600.0 / r : r > 200 ? 300.0 / r : 1.5;
    int counts[3];
    for (int ch = 0; ch < 3; ++ch) {
        int n = 0;
        for (int x = 0; x < table.capacity; ++x)
            n += table.table[ch][x] != 0;
        counts[ch] = int(n * scale);
    }
    // For 7 percent of 2480 columns the limit is 173. The count must stay below it, so a limit of
    // 0 refuses any table with streaks.
    const int limit = int(limitPercent / 100.0 * table.width);
    OutputDebugStringLog(kLogStreak,
                         "AdjustSensParamWidth_Shadow cntR = %d, cntG = %d, cntB = %d, CountSlc = %d\n",
                         counts[0], counts[1], counts[2], limit);
    return counts[0] < limit && counts[1] < limit && counts[2] < limit ? 0 : 52;
}

int Vertical_Noise_Remove(const StreakImage& im, const RemoveVLN_Table& table, const RemoveVLN_param& param,
                          bool retried, int mode, bool* alarm) {
    *alarm = false;
    // noiseCount is tested too, because AdjustSensParamWidth sets it to 0 to call off the
    // correction.
    if (!table.found || table.width > table.capacity || param.noiseCount == 0) return 1;
    int alarms = 0;
    for (int x = 1; x <= table.width - 2; ++x)
        for (int ch = 0; ch < 3; ++ch) {
            const int16_t e = table.table[ch][x];
            // A nonzero entry after a zero starts a run. The width is cut so that the last image
            // column is not touched.
            if (e != 0 && table.table[ch][x - 1] == 0)
                Vertical_Noise_RemoveCommon(im, table.dpi, x, std::min(std::abs(int(e)), table.width - 1 - x),
                                            ch, mode, &alarms);
        }
    // Each streak is visited once per channel, so one streak that is too wide already gives three
    // alarms.
    const int threshold = settings().alarmNum * 3;
    OutputDebugStringLog(kLogStreak, "NGCount = %d, ShadeRetry = %d, gAlarmStreakNum3 = %d\n", alarms,
                         retried ? 1 : 0, threshold);
    *alarm = !retried && alarms >= threshold;
    return 0;
}

// Failures other than lack of memory are not reported as errors: the image stays unchanged, status
// stays kStreakNone and the result is 0.
int RemoveStreakNoise(const StreakImage& im, int resolution, int* noiseCount, int mode, int widthLimit,
                      RemoveVLN_param* param, const RemoveVLN_param_next* next, int* status, bool shade) {
    const Settings& s = settings();
    *status = kStreakNone;
    if (s.proc == 256) return 0;
    if (im.height < 32) return 0;
    if (param == nullptr) {
        if (noiseCount != nullptr) *noiseCount = -1;
        return 0;
    }
    RemoveVLN_Table table{};
    table.dpi = resolution;
    table.width = im.width;
    // Images wider than this are refused by Generate_VLN_table_Shadow and left as they are.
    table.capacity = 8000;
    int rc = Generate_VLN_table_Shadow(im, table, *param, shade);
    bool retried = false;
    // The opposite edge is tried when the first was searched without result, not when it was
    // unusable. The direction flips with it, and a retried search never raises the alarm.
    if (rc == 0 && !table.found && next != nullptr) {
        param->edgeY1 = next->edgeY1;
        param->edgeY2 = next->edgeY2;
        param->edgeX1 = next->edgeX1;
        param->edgeX2 = next->edgeX2;
        retried = true;
        rc = Generate_VLN_table_Shadow(im, table, *param, !shade);
    }
    int result = rc == kQvNoMemory ? kQvNoMemory : 0;
    if (rc == 0 && table.found) {
        rc = ChangeVLN_Table2(table, *param);
        if (rc == kQvNoMemory) result = kQvNoMemory;
        if (rc == 0 && AdjustSensParamWidth_Shadow(*param, table, widthLimit) == 0) {
            if (mode == 1) {
                OutputDebugStringLog(kLogStreak, "Vertical_Noise_Remove\n");
                *status = kStreakRemoved;
            } else {
                OutputDebugStringLog(kLogStreak, "Vertical_Noise_Remove: Notify only\n");
            }
            bool alarm = false;
            Vertical_Noise_Remove(im, table, *param, retried, mode, &alarm);
            // The alarm replaces kStreakRemoved, even if narrower streaks were corrected in the
            // same call.
            if (alarm) *status = kStreakAlarm;
        }
    }
    VLN_table_free(table);
    OutputDebugStringLog(kLogStreak, "NoiseCount = %d\n", param->noiseCount);
    OutputDebugStringLog(kLogStreak, "RSNFlag = %d\n", *status);
    if (noiseCount != nullptr) *noiseCount = param->noiseCount;
    return result;
}

} // namespace qvdcq

extern "C" {

int RemoveStreakNoiseQV(ZarnImageInfo* image, ZarnPageInfo*, int* noiseCount, int mode, int widthLimit,
                        RemoveVLN_param* param, RemoveVLN_param_next* next, int* status, bool shade) {
    using namespace qvdcq;
    if (image == nullptr || status == nullptr) return kQvBadArgument;
    *status = kStreakNone;
    // Tested before the buffer, so an unsupported depth or a small image returns 0 even without
    // data.
    if (image->depth != 24 || image->height < 32) return 0;
    // The product is formed in 64 bits so that a large width cannot overflow.
    if (image->data == nullptr || image->width <= 0 || int64_t(image->rowbytes) < int64_t(image->width) * 3)
        return kQvBadArgument;
    const StreakImage im{image->data, image->width, image->height, image->rowbytes};
    return RemoveStreakNoise(im, image->resolution, noiseCount, mode, widthLimit, param, next, status, shade);
}

// Fills in the parameters apart from edgeX1 and edgeX2, which are left as the caller set them. An
// index outside 0 to 20 uses the last level.
void AdjustSensParam(RemoveVLN_param* param, const ZarnPageInfo* pageInfo, int index) {
    static constexpr int kLevels[21] = {63, 61, 59, 57, 55, 53, 48, 44, 39, 35, 30,
                                        29, 27, 26, 24, 23, 21, 19, 18, 16, 14};
    if (param == nullptr) return;
    if (index < 0 || index > 20) index = 20;
    const bool marked = pageInfo != nullptr && pageInfo->selectA == 1;
    param->edgeY1 = 0;
    param->edgeY2 = 30;
    param->rowStep = 3;
    param->noiseCount = -1;
    const int tuning[9] = {marked ? 15 : 24, marked ? 15 : 30, 100, 8, 5, 5, 250,
                           kLevels[index],   kLevels[index]};
    std::copy_n(tuning, 9, param->tuning);
}

// The return value is 0 in all cases; the outcome is passed through noiseCount, which becomes 0
// when every channel stays below the limit for index.
int AdjustSensParamWidth(RemoveVLN_param* param, const RemoveVLN_Table* table, int index) {
    using namespace qvdcq;
    if (param == nullptr || table == nullptr || index < 0 || index > 6) return 0;
    static constexpr int kLimits[7] = {30, 30, 30, 30, 30, 30, 15};
    const int r = table->dpi;
    const double scale = r > 300 ? 600.0 / r : r > 200 ? 300.0 / r : 1.5;
    int counts[3] = {};
    for (int ch = 0; ch < 3; ++ch)
        if (table->table[ch] != nullptr)
            for (int x = 0; x < table->capacity; ++x)
                counts[ch] += table->table[ch][x] != 0;
    bool any = false;
    for (int& c : counts) {
        // Scaled before the comparison: 20 marked columns at 400 dpi count as 30 and reach the
        // limit of 30.
        c = int(c * scale);
        any = any || c >= kLimits[index];
    }
    if (!any) param->noiseCount = 0;
    OutputDebugStringLog(1, "AdjustSensParamWidth cntR = %d, cntG = %d, cntB = %d, jgALL = %d\n", counts[0],
                         counts[1], counts[2], any ? 1 : 0);
    return 0;
}

namespace {

// The nine samples of one channel around `position`; the rows beyond the image repeat the current one.
void Neighbourhood(const uint8_t* pixels, int position, int rowBytes, int limit, int out[9]) {
    const int up = position - rowBytes >= 0 ? -rowBytes : 0;
    const int down = position + rowBytes + 3 < limit ? rowBytes : 0;
    int k = 0;
    for (int dy : {up, 0, down})
        for (int dx : {-3, 0, 3}) {
            // position and limit are byte offsets; the clamp keeps neighbours at either end of the
            // buffer inside it.
            const int at = std::clamp(position + dy + dx, 0, std::max(0, limit - 1));
            out[k++] = pixels[at];
        }
}

} // namespace

// Weighted mean around position. Selector 0 leaves out the right column, 1 the left one, and other
// values use all nine samples. spread is the unweighted sum of differences to the centre. Either
// output may be null.
void Vertical_Noise_Remove2(const uint8_t* pixels, int position, int rowBytes, int limit, int selector,
                            int* value, int* spread) {
    static constexpr int kLeft[9] = {1, 2, 0, 1, 2, 0, 1, 2, 0};
    static constexpr int kRight[9] = {0, 2, 1, 0, 2, 1, 0, 2, 1};
    static constexpr int kAll[9] = {1, 2, 1, 2, 2, 2, 1, 2, 1};
    const int* kernel = selector == 0 ? kLeft : selector == 1 ? kRight : kAll;
    int v[9];
    Neighbourhood(pixels, position, rowBytes, limit, v);
    int sum = 0, weights = 0, s = 0;
    for (int i = 0; i < 9; ++i) {
        sum += kernel[i] * v[i];
        weights += kernel[i];
        s += std::abs(v[i] - v[4]);
    }
    if (value != nullptr) *value = sum / weights;
    if (spread != nullptr) *spread = s;
}

int Vertical_Noise_Remove3(const uint8_t* pixels, int position, int rowBytes, int limit) {
    int v[9];
    Neighbourhood(pixels, position, rowBytes, limit, v);
    for (int i = 0; i < 4; ++i) {
        int smallest = i;
        for (int j = i + 1; j < 9; ++j)
            if (v[j] < v[smallest]) smallest = j;
        std::swap(v[i], v[smallest]);
    }
    return v[4];
}

// Type 2 gives true whatever the flag, type 1 just with a flag of 0, and other types give false.
bool getShadeInfo(int shadeType, int shadeFlag) {
    return shadeType == 2 || (shadeType == 1 && shadeFlag == 0);
}

int RemoveStreakNoiseAPI(KELVAIMG* image, const struct _KELVADOCPOS* position, int* mode, int* shadeType,
                         int* shadeFlag, int* status) {
    using namespace qvdcq;
    if (image == nullptr || position == nullptr || status == nullptr) return kQvBadArgument;
    if (image->nDepth != 24 || image->nHeight < 32) return 0; // left alone
    if (image->pData == nullptr || image->nWidth <= 0 ||
        int64_t(image->nLineBytes) < int64_t(image->nWidth) * 3)
        return kQvBadArgument;
    const auto* pos = reinterpret_cast<const DocPosition*>(position);
    const bool shade =
        getShadeInfo(shadeType != nullptr ? *shadeType : 0, shadeFlag != nullptr ? *shadeFlag : 0);
    // Without a mode the streaks are corrected, as for mode 1.
    const int m = mode != nullptr ? *mode : 1;
    RemoveVLN_param param{};
    param.width = image->nWidth;
    param.height = image->nHeight;
    param.rowStep = 1;
    const int tuning[9] = {64, 100, 32, 4, 4, 8, 2, 5, 250};
    std::copy_n(tuning, 9, param.tuning);
    param.skew = pos->skew;
    // a and b are the ends of the edge searched first, the upper one for shade and the lower one
    // otherwise. c and d are the opposite edge, handed on for the retry.
    const DocPoint& a = shade ? pos->p[0] : pos->p[1];
    const DocPoint& b = shade ? pos->p[3] : pos->p[2];
    const DocPoint& c = shade ? pos->p[1] : pos->p[0];
    const DocPoint& d = shade ? pos->p[2] : pos->p[3];
    param.edgeX1 = int32_t(a.x);
    param.edgeY1 = int32_t(a.y);
    param.edgeX2 = int32_t(b.x);
    param.edgeY2 = int32_t(b.y);
    const RemoveVLN_param_next next{int32_t(c.y), int32_t(d.y), int32_t(c.x), int32_t(d.x)};
    const StreakImage im{image->pData, image->nWidth, image->nHeight, image->nLineBytes};
    // Kept apart from the caller's status, which is merged by maximum below, so a higher value
    // from an earlier call survives. The noise count is not passed on.
    int noise = 0, found = 0;
    const int rc = RemoveStreakNoise(im, image->nXReso, &noise, m, 7, &param, &next, &found, shade);
    *status = std::max(*status, found);
    return rc;
}

} // extern "C"
