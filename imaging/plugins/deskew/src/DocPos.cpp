// Document position: backing-to-document transitions on scan lines every 2 mm, a Hough vote over
// them, candidate edges grouped from the strongest cells, and seed lines for sides not seen.
#include "CropEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarncrop {

namespace {

constexpr int kPeaks = kHoughPeaks;
constexpr int kMaxGroups = 8;

using Peak = HoughPeak;

struct Group {
    int repTheta, repRho, repVotes;
    long sumTheta, sumRho, sumVotes;
    int count;
};

// Scan lines: rows (or columns) every 2 mm, never the first.
template <class Fn> void ForScanLines(int resolution, int limit, Fn fn) {
    for (int k = 1;; ++k) {
        const int p = int(double(int64_t(k) * resolution * 2) / 25.4);
        if (p >= limit - 1) break;
        if (p == 0) continue;
        fn(p);
    }
}

// The edge positions of one profile between its backing ends.
void EdgesOnProfile(const uint32_t* a, int32_t* g, int n, bool colour, int first, int last,
                    std::vector<int>& out, bool rows) {
    out.clear();
    const EngineState& s = state();
    if (!colour) {
        if (rows && s.gbHWEdgeDetection)
            GetEdgeLevel(n, a, 1, 0, first, last, out);
        else
            GetEdge(g, n, first, last, out, a, false);
        return;
    }
    std::vector<int> found;
    for (int p = 0; p < 3; ++p) {
        if (rows && s.gbHWEdgeDetection)
            GetEdgeLevel(n, a, 3, p, first, last, found);
        else
            GetEdge(g + size_t(p) * n, n, first, last, found, a, true);
    }
    if (found.empty()) return;
    const auto [lo, hi] = std::minmax_element(found.begin(), found.end());
    if (first == -1) {
        out.push_back(*hi);
    } else if (last == -1) {
        out.push_back(*lo);
    } else {
        out.push_back(*lo);
        if (*hi != *lo) out.push_back(*hi);
    }
}

// The transition at i to a fraction of a pixel: the vertex of the parabola through the gradient at
// i - 1, i and i + 1 (for colour, of the channel with the strongest gradient there).
double SubPixel(const int32_t* g, int n, bool colour, int i) {
    if (i < 1 || i >= n - 1) return i;
    const int32_t* plane = g;
    if (colour) {
        for (int p = 1; p < 3; ++p)
            if (std::abs(int64_t(g[size_t(p) * n + i])) > std::abs(int64_t(plane[i])))
                plane = g + size_t(p) * n;
    }
    const double l = plane[i - 1], c = plane[i], r = plane[i + 1];
    const double den = l - 2 * c + r;
    if (den == 0) return i;
    const double d = 0.5 * (l - r) / den;
    return i + std::clamp(d, -1.0, 1.0);
}

int RunGrouping(const Peak* peaks, int seed, int D, Group* groups, int* unplaced) {
    int n = 1;
    groups[0] = {peaks[seed].theta,
                 peaks[seed].rho,
                 peaks[seed].votes,
                 peaks[seed].theta,
                 peaks[seed].rho,
                 peaks[seed].votes,
                 1};
    *unplaced = -1;
    const int halfD = D / 2;
    for (int i = 1; i < kPeaks; ++i) {
        const Peak& e = peaks[i];
        if (e.votes < 10) break;
        if (i == seed) continue;
        const int at = std::abs(e.theta);
        if (e.rho == 0 && (at < 20 || (at >= 881 && at <= 919) || (at >= 1781 && at <= 1819))) continue;
        bool matched = false;
        for (int gi = 0; gi < n; ++gi) {
            Group& g = groups[gi];
            const int d = std::abs(e.theta - g.repTheta);
            const bool near = d <= 49 && std::abs(e.rho - g.repRho) < D;
            const bool opposite = d >= 1751 && d <= 1849 && e.rho <= halfD && g.repRho <= halfD;
            if (!near && !opposite) continue;
            matched = true;
            if (g.repVotes - e.votes > 8) break;
            int theta = e.theta;
            if (d >= 1791 && d <= 1809)
                theta = e.theta - g.repTheta < 0 ? e.theta + 1800 : e.theta - 1800;
            else if (d > 9)
                break;
            g.sumTheta += theta;
            g.sumRho += e.rho;
            g.sumVotes += e.votes;
            ++g.count;
            break;
        }
        if (matched) continue;
        const int a0 = std::abs(e.theta - groups[0].repTheta);
        const bool opens = a0 <= 49 ||
                           (a0 >= 1751 && a0 <= 1849 && !(e.rho <= halfD && groups[0].repRho <= halfD)) ||
                           (a0 >= 851 && a0 <= 949);
        if (n < kMaxGroups && opens) {
            groups[n++] = {e.theta, e.rho, e.votes, e.theta, e.rho, e.votes, 1};
        } else if (*unplaced < 0) {
            *unplaced = i;
        }
    }
    return n;
}

// The line x cos(theta) + Y sin(theta) = rho, theta in tenths of a degree.
_STRTLINE LineOf(double a, double rho) {
    _STRTLINE l;
    if (a == 0 || a == 1800 || a == -1800) {
        l.bVertical = true;
        l.dblX = a == 0 ? rho : -rho;
        return l;
    }
    const double t = a / 10.0 * kPi / 180.0;
    if (a == 900 || a == -900) {
        l.dblB = a > 0 ? rho : -rho;
        return l;
    }
    l.dblA = -std::cos(t) / std::sin(t);
    l.dblB = rho / std::sin(t);
    return l;
}

// Probes along the image and tests whether they lie on the document.
class Prober {
public:
    Prober(const KelvaImage* image, uint32_t* a, int32_t* g, int length)
        : image_(image), a_(a), g_(g), length_(length), colour_(image->nDepth == 24) {}

    // Samples `line` between positions `from` and `to` of its dominant axis.
    bool OnDocument(const _STRTLINE& line, int from, int to) {
        const size_t count = size_t(length_) * (colour_ ? 3 : 1);
        std::memset(a_, 0, count * sizeof(uint32_t));
        std::memset(g_, 0, count * sizeof(int32_t));
        from = std::clamp(from, 0, length_ - 1);
        to = std::clamp(to, 0, length_ - 1);
        int start = from, end = to;
        GetAveOnSL(image_, line, 3, &start, &end, a_);
        if (start < 0) return false;
        GetGrad(a_, length_, colour_, g_);
        return !IsSolid(a_, g_, colour_, length_, start, end);
    }

    // Whole-image range of a line's dominant axis.
    bool OnDocumentWhole(const _STRTLINE& line) {
        const bool byRows = line.bVertical || std::fabs(line.dblA) > 1;
        return OnDocument(line, 0, byRows ? image_->nHeight - 1 : image_->nWidth - 1);
    }

    // Between the probe's intersections with `p` and `q`, 16 pixels beyond each.
    bool OnDocumentBetween(const _STRTLINE& probe, const _STRTLINE& p, const _STRTLINE& q) {
        _ACCPT x1, x2;
        GetXPt(probe, p, &x1);
        GetXPt(probe, q, &x2);
        const bool byRows = probe.bVertical || std::fabs(probe.dblA) > 1;
        double u = byRows ? -x1.dblY : x1.dblX, v = byRows ? -x2.dblY : x2.dblX;
        if (!std::isfinite(u) || !std::isfinite(v)) return false;
        if (u > v) std::swap(u, v);
        u = std::clamp(u, -1e6, 1e6);
        v = std::clamp(v, -1e6, 1e6);
        return OnDocument(probe, int(u) - 16, int(v) + 16);
    }

private:
    const KelvaImage* image_;
    uint32_t* a_;
    int32_t* g_;
    int length_;
    bool colour_;
};

// A parallel to `l` at distance d (pixels) on side +1 or -1 (the first side tried is -1 for x and +1
// for the intercept).
_STRTLINE Parallel(const _STRTLINE& l, double d, bool firstSide) {
    _STRTLINE p = l;
    if (l.bVertical) {
        p.dblX = firstSide ? l.dblX - d : l.dblX + d;
    } else {
        const double c = std::cos(std::atan(l.dblA));
        p.dblB = firstSide ? l.dblB + d / c : l.dblB - d / c;
    }
    return p;
}

constexpr int kOffsetsMm[5] = {50, 40, 30, 20, 10};

// The voted line fitted by least squares to the transitions within a few pixels of it: steep lines to the
// row points (x along rows), the others to the column points. The vote's cells are 1 pixel and 0.2
// degrees wide; the fit keeps the far ends of the perpendicular sides on the paper.
bool FitOnce(_STRTLINE& line, const std::vector<_ACCPT>& rowPoints, const std::vector<_ACCPT>& columnPoints,
             double window) {
    const bool steep = line.bVertical || std::fabs(line.dblA) > 1;
    const std::vector<_ACCPT>& points = steep ? rowPoints : columnPoints;
    double su = 0, sv = 0, suu = 0, suv = 0;
    int n = 0;
    for (const _ACCPT& p : points) {
        const double x = p.dblX, y = p.dblY; // column and row
        double u, v, predicted;              // v = c u + d: u the scan position, v the transition
        if (steep) {
            u = y, v = x;
            predicted = line.bVertical ? line.dblX : (-y - line.dblB) / line.dblA;
        } else {
            u = x, v = y;
            predicted = -(line.dblA * x + line.dblB);
        }
        if (std::fabs(v - predicted) > window) continue;
        su += u, sv += v, suu += u * u, suv += u * v;
        ++n;
    }
    const double det = n * suu - su * su;
    if (n < 5 || std::fabs(det) < 1e-9) return false;
    const double c = (n * suv - su * sv) / det, d = (sv - c * su) / n;
    _STRTLINE fit;
    if (steep) {
        if (std::fabs(c) < 1e-12) {
            fit.bVertical = true;
            fit.dblX = d;
        } else {
            fit.dblA = -1 / c;
            fit.dblB = d / c;
        }
    } else {
        fit.dblA = -c;
        fit.dblB = -d;
    }
    line = fit;
    return true;
}

// Wide windows first, so that a cell a little off the edge's true angle still gathers the whole edge.
void Refine(_STRTLINE& line, const std::vector<_ACCPT>& rowPoints, const std::vector<_ACCPT>& columnPoints) {
    for (double window : {6.0, 4.0, 2.0, 2.0})
        if (!FitOnce(line, rowPoints, columnPoints, window)) return;
}

} // namespace

// Each angle's column of the accumulator is counted on its own and its cells of `minimum` votes or more
// kept: the accumulator is never held whole.
bool HoughStrongestCells(const std::vector<tagPOINT>& a, const std::vector<tagPOINT>& b, int diag,
                         const _SINCOS* table, int minimum, HoughPeak peaks[kHoughPeaks]) {
    const size_t n = a.size() + b.size();
    const int64_t rows = int64_t(2) * diag;
    if (rows <= 0) return false;
    struct Cell {
        uint32_t votes;
        int32_t row, theta;
    };
    std::vector<double> xs, ys;
    std::vector<uint32_t> column;
    std::vector<int32_t> rowOf;
    std::vector<Cell> cells;
    try {
        xs.reserve(n), ys.reserve(n);
        for (const auto* list : {&a, &b})
            for (const tagPOINT& p : *list)
                xs.push_back(double(p.x)), ys.push_back(double(-p.y));
        // One cell more than the accumulator's rows: the distances outside it are counted there.
        column.assign(size_t(rows) + 1, 0);
        rowOf.resize(n);
        cells.reserve(4096);
        const uint32_t least = uint32_t(std::max(minimum, 1));
        const int32_t outside = int32_t(std::min<int64_t>(rows, INT32_MAX - 1));
        for (int t = 0; t < 900; ++t) {
            const _SINCOS& sc = table[2 * t];
            // The distances first, rounded half away from zero (a distance is far inside the range of
            // int, so the conversion's truncation rounds as RoundHalfAway does), then the counts.
            size_t i = 0;
#if defined(__SSE2__)
            // Two points at a time, with the same products, sums and truncation as the lines below.
            const __m128d c = _mm_set1_pd(sc.dblCos), sn = _mm_set1_pd(sc.dblSin);
            const __m128d up = _mm_set1_pd(0.5), down = _mm_set1_pd(-0.5), zero = _mm_setzero_pd();
            const __m128i offset = _mm_set1_epi32(diag), lowest = _mm_set1_epi32(-1),
                          highest = _mm_set1_epi32(outside), spare = _mm_set1_epi32(outside);
            for (; i + 2 <= n; i += 2) {
                const __m128d v =
                    _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(&xs[i]), c), _mm_mul_pd(_mm_loadu_pd(&ys[i]), sn));
                const __m128d nonNegative = _mm_cmpge_pd(v, zero);
                const __m128d half = _mm_or_pd(_mm_and_pd(nonNegative, up), _mm_andnot_pd(nonNegative, down));
                const __m128i r = _mm_add_epi32(_mm_cvttpd_epi32(_mm_add_pd(v, half)), offset);
                const __m128i inside = _mm_and_si128(_mm_cmpgt_epi32(r, lowest), _mm_cmplt_epi32(r, highest));
                const __m128i row = _mm_or_si128(_mm_and_si128(inside, r), _mm_andnot_si128(inside, spare));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(&rowOf[i]), row);
            }
#endif
            for (; i < n; ++i) {
                const double v = xs[i] * sc.dblCos + ys[i] * sc.dblSin;
                const int64_t r = int64_t(int(v >= 0 ? v + 0.5 : v - 0.5)) + diag;
                rowOf[i] = r >= 0 && r < outside ? int32_t(r) : outside;
            }
            bool reached = false;
            for (size_t i = 0; i < n; ++i)
                reached |= ++column[size_t(rowOf[i])] == least;
            // The column left empty again; when a cell reached the least count, every cell once.
            if (!reached) {
                for (size_t i = 0; i < n; ++i)
                    column[size_t(rowOf[i])] = 0;
                continue;
            }
            for (size_t i = 0; i < n; ++i) {
                uint32_t& votes = column[size_t(rowOf[i])];
                if (votes >= least && rowOf[i] != outside) cells.push_back({votes, rowOf[i], t});
                votes = 0;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    const size_t kept = std::min(cells.size(), size_t(kHoughPeaks));
    std::partial_sort(cells.begin(), cells.begin() + ptrdiff_t(kept), cells.end(),
                      [](const Cell& l, const Cell& r) {
                          if (l.votes != r.votes) return l.votes > r.votes;
                          return l.row != r.row ? l.row < r.row : l.theta < r.theta;
                      });
    for (size_t i = 0; i < size_t(kHoughPeaks); ++i)
        peaks[i] =
            i < kept ? HoughPeak{2 * cells[i].theta, cells[i].row - diag, int(cells[i].votes)} : HoughPeak{};
    return true;
}

int GetDocPos(const KelvaImage* image, uint32_t* a, int32_t* g, int length, _STRTLINE lines[4], double* angle,
              int* count, std::vector<tagPOINT>* pointList) {
    EngineState& s = state();
    *count = 0;
    const bool colour = image->nDepth == 24;
    const int W = image->nWidth, H = image->nHeight;
    std::vector<tagPOINT> rowPoints, columnPoints;
    std::vector<_ACCPT> rowFine, columnFine; // the same transitions to a fraction of a pixel
    std::vector<int> edges;
    const bool retry = s.gnEdgeGrad == 2560;
    bool noLeft = false, noRight = false, noTop = false, noBottom = false;

    ForScanLines(image->nYReso, H, [&](int y) {
        GetRowAve(image, y, 3, a);
        GetGrad(a, W, colour, g);
        int first, last;
        GetBothEnds(a, W, colour, &first, &last);
        noLeft |= first == -1;
        noRight |= last == -1;
        if (retry && first != -1) first = int(s.gdblGrayZone + 0.5);
        if (first == -1 && last == -1) return;
        EdgesOnProfile(a, g, W, colour, first, last, edges, true);
        for (int x : edges) {
            rowPoints.push_back({x, y});
            rowFine.push_back({SubPixel(g, W, colour, x), double(y)});
        }
    });
    // The column profiles' sums of every scan column, from one pass over the page's rows.
    std::vector<int> scanColumns;
    ForScanLines(image->nXReso, W, [&](int x) { scanColumns.push_back(x); });
    std::vector<uint32_t> columnSums;
    try {
        columnSums = GetClmSums(image, scanColumns, 3);
    } catch (const std::bad_alloc&) {
        return kDocNotFound;
    }
    size_t scanColumn = 0;
    ForScanLines(image->nXReso, W, [&](int x) {
        GetClmAveFromSums(image, columnSums.data() + scanColumn++ * size_t(H) * (colour ? 3 : 1), 3, a);
        GetGrad(a, H, colour, g);
        int first, last;
        GetBothEnds(a, H, colour, &first, &last);
        noTop |= first == -1;
        noBottom |= last == -1;
        if (first == -1 && last == -1) return;
        EdgesOnProfile(a, g, H, colour, first, last, edges, false);
        for (int y : edges) {
            columnPoints.push_back({x, y});
            columnFine.push_back({double(x), SubPixel(g, H, colour, y)});
        }
    });
    s.gbDoubtL = noLeft;
    s.gbDoubtR = noRight;
    s.gbDoubtT = noTop;
    s.gbDoubtB = noBottom;
    if (pointList != nullptr) {
        pointList->insert(pointList->end(), rowPoints.begin(), rowPoints.end());
        pointList->insert(pointList->end(), columnPoints.begin(), columnPoints.end());
    }
    if (rowPoints.empty() && columnPoints.empty()) return kDocNotFound;

    // Hough vote over every second angle column, cells of 1 pixel; the strongest cells in the order of a
    // scan row by row of the accumulator.
    Peak peaks[kPeaks];
    // Cells of fewer than 10 votes are never grouped.
    if (!HoughStrongestCells(rowPoints, columnPoints, length, s.gpSinCos, 10, peaks)) return kDocNotFound;
    for (Peak& p : peaks) {
        if (p.rho < 0) {
            p.rho = -p.rho;
            p.theta = p.theta > 0 ? p.theta - 1800 : -p.theta;
        }
    }
    if (peaks[0].votes <= 9) return kDocNotFound;

    const int D = int(12.5 * s.gd1mm + 0.5);
    Group groups[kMaxGroups];
    int unplaced = -1;
    int n = RunGrouping(peaks, 0, D, groups, &unplaced);
    if (n == 1 && unplaced >= 0) {
        Group second[kMaxGroups];
        int unused;
        const int n2 = RunGrouping(peaks, unplaced, D, second, &unused);
        if (n2 > 1) {
            std::copy(second, second + n2, groups);
            n = n2;
        }
    }

    // Selection: line 0, one parallel partner, two perpendicular sides.
    auto avgAngle = [&](const Group& gr) { return double(gr.sumTheta) / gr.count; };
    auto avgRho = [&](const Group& gr) { return std::fabs(double(gr.sumRho)) / gr.count; };
    double selA[4], selR[4];
    int selected = 1;
    selA[0] = avgAngle(groups[0]);
    selR[0] = avgRho(groups[0]);
    bool parallelTaken = false;
    int perpendiculars = 0;
    double firstPerpRho = 0;
    for (int gi = 1; gi < n && selected < 4; ++gi) {
        const double ag = avgAngle(groups[gi]), rg = avgRho(groups[gi]);
        const double d = std::fabs(ag - selA[0]);
        const bool perpendicular = (d >= 450 && d < 1350) || (d >= 2250 && d < 3150);
        if (!perpendicular) {
            if (parallelTaken) continue;
            const double separation = ag * selA[0] < 0 ? rg + selR[0] : std::fabs(rg - selR[0]);
            if (separation > D) {
                selA[selected] = ag;
                selR[selected++] = rg;
                parallelTaken = true;
            }
        } else if (perpendiculars < 2) {
            if (perpendiculars == 1 && std::fabs(rg - firstPerpRho) <= D) continue;
            if (perpendiculars == 0) firstPerpRho = rg;
            selA[selected] = ag;
            selR[selected++] = rg;
            ++perpendiculars;
        }
    }
    for (int i = 0; i < 4; ++i)
        lines[i] = _STRTLINE{};
    for (int i = 0; i < selected; ++i) {
        lines[i] = LineOf(selA[i], selR[i]);
        Refine(lines[i], rowFine, columnFine);
    }
    *count = selected;

    // Seed lines for the sides the vote did not see.
    Prober probe(image, a, g, length);
    auto offsetPx = [&](int mm) { return double(int(mm * s.gd1mm + 0.5)); };
    auto findParallel = [&](const _STRTLINE& l, auto&& onDoc, _STRTLINE* out) {
        for (int mm : kOffsetsMm) {
            for (bool firstSide : {true, false}) {
                const _STRTLINE p = Parallel(l, offsetPx(mm), firstSide);
                if (onDoc(p)) {
                    *out = p;
                    return true;
                }
            }
        }
        return false;
    };
    auto whole = [&](const _STRTLINE& p) { return probe.OnDocumentWhole(p); };
    int have = selected;
    if (have == 1) {
        const _STRTLINE& l = lines[0];
        const double at = std::fabs(std::atan(l.dblA));
        const double oneDegree = 0.017453292522222223;
        const bool axis = l.bVertical || l.dblA == 0 || at < oneDegree || std::fabs(at - kPi / 2) < oneDegree;
        if (!axis || !findParallel(l, whole, &lines[1])) return kDocNotFound;
        have = 2;
    }
    double ang[4];
    for (int i = 0; i < 3; ++i)
        ang[i] = lines[i].bVertical ? kPi / 2 : std::atan(lines[i].dblA);
    if (std::fabs(ang[0]) > 7 * kPi / 16 || std::fabs(ang[0]) < kPi / 16)
        for (double& v : ang)
            v = std::fabs(v);
    if (have == 2) {
        if (IsOrthogonalEx(ang[0], ang[1])) {
            _STRTLINE l2, l3;
            if (!findParallel(lines[0], whole, &l2) || !findParallel(lines[1], whole, &l3))
                return kDocNotFound;
            lines[2] = l2;
            lines[3] = l3;
        } else {
            // A perpendicular probe found by bisection across the image, in two passes.
            const _STRTLINE& l0 = lines[0];
            _STRTLINE probeLine;
            double lo, hi;
            if (l0.bVertical) {
                lo = 0;
                hi = -(H - 1.0);
            } else if (l0.dblA == 0) {
                probeLine.bVertical = true;
                lo = 0;
                hi = W - 1.0;
            } else {
                probeLine.dblA = -1 / l0.dblA;
                const double sl = probeLine.dblA;
                if (sl > 0) {
                    lo = 0;
                    hi = -sl * (W - 1) - (H - 1);
                } else {
                    lo = -(H - 1.0);
                    hi = -sl * (W - 1);
                }
            }
            auto at = [&](double v) {
                _STRTLINE p = probeLine;
                if (p.bVertical)
                    p.dblX = v;
                else
                    p.dblB = v;
                return p;
            };
            bool found = false;
            for (int pass = 0; pass < 2 && !found; ++pass) {
                double u = lo, v = hi;
                while (std::fabs(u - v) >= 1) {
                    const double m = (u + v) / 2;
                    const _STRTLINE p = at(m);
                    if (probe.OnDocumentBetween(p, lines[0], lines[1])) {
                        lines[2] = lines[3] = p;
                        found = true;
                        break;
                    }
                    (pass == 0 ? u : v) = m;
                }
            }
            if (!found) return kDocNotFound;
        }
    } else if (have == 3) {
        int pairWith = -1;
        for (int k : {1, 2}) {
            if (std::fabs(ang[k] - ang[0]) < kPi / 4) {
                pairWith = k;
                break;
            }
        }
        int p0, p1, probed;
        if (pairWith > 0) {
            p0 = 0;
            p1 = pairWith;
            probed = pairWith == 1 ? 2 : 1;
        } else {
            p0 = 1;
            p1 = 2;
            probed = 0;
        }
        auto between = [&](const _STRTLINE& p) { return probe.OnDocumentBetween(p, lines[p0], lines[p1]); };
        if (!findParallel(lines[probed], between, &lines[3])) return kDocNotFound;
    }
    GetDskwAngle(lines[0], angle);
    return kCropOk;
}

} // namespace zarncrop
