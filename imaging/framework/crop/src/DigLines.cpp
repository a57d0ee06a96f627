// Overhead search: straight lines from the edge images (Hough peaks refitted to their edge pixels
// and cut into supported segments), label lines from bent horizontal edges, and the removal of label
// lines that a straight line already covers.
#include "DigSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvfw::dig {
namespace {

constexpr double kPi = 3.14159265358979323846;
// 900 steps of 0.2 degrees cover 0 to 179.8 degrees.
constexpr int kAngles = 900, kMaxPeaks = 33;

struct Peak {
    int32_t vote;
    double theta, rho;
};

inline uint8_t Px(const KELVAIMG& e, int32_t x, int32_t y) {
    return e.pData[ptrdiff_t(y) * e.nLineBytes + x];
}

// Limits the value before the cast, so that the end of a steep line far outside the image cannot
// wrap round to a false position.
inline int16_t S16(double v) {
    return int16_t(std::clamp(v, -32768.0, 32767.0));
}

inline int32_t RowAt(const LineXY& l, int32_t x) {
    return int32_t(x * l.slope + l.intercept);
}

// Column of a near-vertical line at a row; false for a line that has none.
inline bool ColumnAt(const LineXY& l, int32_t y, int32_t& x) {
    if (l.vertical) {
        x = int32_t(l.x);
        return true;
    }
    // A level line meets a row nowhere or everywhere, and the division below would have a zero
    // divisor.
    if (l.slope == 0) return false;
    x = int32_t((y - l.intercept) / l.slope);
    return true;
}

// Sorts cell indexes by falling votes. The pivot is kept as a value, so swaps cannot change it;
// the left part is sorted by recursion and the right part by the loop. Cells with equal votes come
// out in no particular order.
void sortVt(std::vector<uint32_t>& idx, const std::vector<uint8_t>& acc, int32_t first, int32_t last) {
    for (;;) {
        const uint8_t pivot = acc[idx[size_t((first + last) / 2)]];
        int32_t i = first, j = last;
        for (;;) {
            while (acc[idx[size_t(i)]] > pivot)
                ++i;
            while (pivot > acc[idx[size_t(j)]])
                --j;
            if (i >= j) break;
            std::swap(idx[size_t(i)], idx[size_t(j)]);
            ++i;
            --j;
        }
        if (first < i - 1) sortVt(idx, acc, first, i - 1);
        first = j + 1;
        if (first >= last) break;
    }
}

int32_t HoughTrans4Ex(const KELVAIMG& edge, std::vector<Peak>& peaks, bool vertical) {
    peaks.clear();
    // No pixel lies farther from the origin than the longer side times the root of two, so rho
    // fits between -R and R. Adding R gives a row index: 300 by 400 pixels give R = 565 and 1130
    // rows.
    const int32_t R = int32_t(std::max(edge.nWidth, edge.nHeight) * 1.4142135623730951);
    if (R <= 0) return kDigErrNotFound;
    const size_t rows = size_t(2) * size_t(R), cells = rows * kAngles;
    std::vector<uint8_t> acc(cells, 0);
    double cs[kAngles], sn[kAngles];
    for (int k = 0; k < kAngles; ++k) {
        cs[k] = std::cos(k * 0.003490658503988659);
        sn[k] = std::sin(k * 0.003490658503988659);
    }
    auto vote = [&](int32_t x, int32_t y, int k) {
        const double rho = x * cs[k] + y * sn[k];
        // Rounds to the nearest whole distance on both sides of zero: -3.6 becomes -4 before R is
        // added.
        const int32_t r = int32_t(rho >= 0 ? rho + 0.5 : rho - 0.5) + R;
        if (r < 0 || r >= int32_t(rows)) return;
        uint8_t& c = acc[size_t(r) * kAngles + size_t(k)];
        // Votes stop at 255 instead of wrapping to zero, so very long lines tie at the top.
        if (c != 255) ++c;
    };
    // One column in four is read for horizontal lines, and one row in four for vertical ones.
    // Votes are therefore about a quarter of the line length, which is why the threshold Z is
    // divided by 4.
    for (int32_t y = 0; y < edge.nHeight; y += vertical ? 4 : 1)
        for (int32_t x = 0; x < edge.nWidth; x += vertical ? 1 : 4) {
            if (Px(edge, x, y) != 255) continue;
            if (!vertical) {
                // The angle is that of the line's normal. Steps 226 to 674 are 45.2 to 134.8
                // degrees, so lines nearer to level; the vertical search takes the rest, 0 to 45
                // and 135 to 179.8.
                for (int k = 226; k <= 674; ++k)
                    vote(x, y, k);
            } else {
                for (int k = 0; k <= 225; ++k)
                    vote(x, y, k);
                for (int k = 675; k < kAngles; ++k)
                    vote(x, y, k);
            }
        }
    const int32_t Z = Mm(edge.nXReso, k20mm) / 4;
    std::vector<uint32_t> pos;
    auto cell = [&](ptrdiff_t i) -> int { return i < 0 || size_t(i) >= cells ? 0 : acc[size_t(i)]; };
    for (size_t i = 0; i < cells; ++i) {
        const int v = acc[i];
        if (v == 0 || v < Z) continue;
        const ptrdiff_t p = ptrdiff_t(i);
        // The strict test on one side and the looser one on the other keep two equal neighbours
        // from both becoming peaks.
        if (v > cell(p - 1) && v >= cell(p + 1) && v > cell(p - kAngles) && v >= cell(p + kAngles))
            pos.push_back(uint32_t(i));
    }
    if (pos.empty()) return kDigErrNotFound;
    sortVt(pos, acc, 0, int32_t(pos.size()) - 1);
    const int32_t g5 = Mm(edge.nXReso, k5mm), g2 = Mm(edge.nXReso, k2mm);
    for (uint32_t p : pos) {
        // A stronger peak nearby has already cleared this cell.
        if (acc[p] == 0) continue;
        const int32_t k = int32_t(p % kAngles), rho = int32_t(p / kAngles) - R;
        peaks.push_back(Peak{acc[p], 0.2 * k, double(rho)});
        if (peaks.size() >= size_t(kMaxPeaks)) break;
        for (int32_t g = -g5; g <= g5; ++g)
            for (int32_t a = -15; a <= 15; ++a) {
                // Clears the surroundings, 5 mm in distance and 3 degrees in angle, so that one
                // line does not yield many peaks. Cells more than 2 mm away at nearly the same
                // angle are spared, since they can belong to a separate parallel line.
                if (std::abs(g) > g2 && std::abs(a) < 2) continue;
                int32_t kk = k + a, row = rho + g + R;
                // A normal turned past 180 degrees describes the same line with the sign of rho
                // reversed. Step 895 plus 10 is 905, so it becomes step 5 and the row is mirrored
                // about R.
                if (kk < 0 || kk >= kAngles) {
                    kk = (kk + kAngles) % kAngles;
                    row = g - rho + R;
                }
                if (row < 0 || row >= int32_t(rows)) continue;
                acc[size_t(row) * kAngles + size_t(kk)] = 0;
            }
    }
    return 0;
}

void calcHoughToLine(const KELVAIMG& edge, const std::vector<Peak>& peaks, Lines& lines) {
    const int32_t top = 2 * Mm(edge.nXReso, k6p5mm);
    for (const Peak& p : peaks) {
        LineXY l;
        l.vote = p.vote;
        l.theta = p.theta;
        l.rho = p.rho;
        // At angle 0 the sine is zero and the line has no slope, so its column is kept instead.
        if (p.theta == 0) {
            l.vertical = true;
            l.x = p.rho;
        } else {
            const double t = p.theta * kPi / 180;
            // Solves x cos t + y sin t = rho for y. With 90 degrees and rho 50 the slope is 0 and
            // the intercept 50.
            l.slope = -std::cos(t) / std::sin(t);
            l.intercept = p.rho / std::sin(t);
            const int32_t y = RowAt(l, edge.nWidth / 2);
            // Type 1 marks a line within one degree of level whose row at mid-width lies in the
            // upper 13 mm.
            if (p.theta > 89 && p.theta < 91 && y > 0 && y < top) l.type = 1;
        }
        lines.push_back(l);
    }
}

// Drops lines that run over the same edge pixels as earlier ones. Peaks arrive with the highest
// votes first, so the stronger line of a pair stays. The owner plane is sized from edgeH, so edgeV
// must not be larger.
void rmvSameLine(const KELVAIMG& edgeH, const KELVAIMG& edgeV, Lines& linesH, Lines& linesV) {
    std::vector<int32_t> owner(size_t(edgeH.nWidth) * size_t(edgeH.nHeight), 0);
    const int32_t d = Mm(edgeH.nXReso, k2mm);
    auto sweep = [&](const KELVAIMG& e, Lines& lines, bool vertical) {
        std::fill(owner.begin(), owner.end(), 0);
        int32_t number = 0;
        for (auto it = lines.begin(); it != lines.end();) {
            ++number;
            int64_t total = 0, shared = 0;
            auto visit = [&](int32_t x, int32_t y) {
                if (Px(e, x, y) != 255) return;
                ++total;
                int32_t& o = owner[size_t(y) * size_t(e.nWidth) + size_t(x)];
                // The first line to reach a pixel claims it. The claim remains even if that line
                // is then removed.
                if (o != 0)
                    ++shared;
                else
                    o = number;
            };
            if (!vertical) {
                for (int32_t x = 0; x < e.nWidth; ++x) {
                    const int32_t y = RowAt(*it, x);
                    for (int32_t r = std::max(y - d, 0); r <= std::min(y + d, e.nHeight - 1); ++r)
                        visit(x, r);
                }
            } else {
                for (int32_t y = 0; y < e.nHeight; ++y) {
                    int32_t x = 0;
                    if (!ColumnAt(*it, y, x)) continue;
                    for (int32_t c = std::max(x - d, 0); c <= std::min(x + d, e.nWidth - 1); ++c)
                        visit(c, y);
                }
            }
            // A line without edge pixels goes too. With 170 of 200 pixels already claimed the
            // share is 85 percent, and the line is erased.
            if (total == 0 || double(shared) / double(total) * 100 > 80)
                it = lines.erase(it);
            else
                ++it;
        }
    };
    sweep(edgeH, linesH, false);
    sweep(edgeV, linesV, true);
}

struct Sums {
    double n = 0, x = 0, y = 0, xx = 0, yy = 0, xy = 0;
};

void LeastSquares(const KELVAIMG& edgeH, const KELVAIMG& edgeV, Lines& linesH, Lines& linesV) {
    const int32_t bh = Mm(edgeH.nXReso, k2mm), bv = Mm(edgeV.nXReso, k2mm);
    // The horizontal image is searched whole; the vertical one within its box of large components.
    for (LineXY& l : linesH) {
        Sums s;
        for (int32_t x = 0; x < edgeH.nWidth; ++x) {
            const int32_t y = RowAt(l, x);
            for (int32_t r = std::max(y - bh, 0); r <= std::min(y + bh, edgeH.nHeight - 1); ++r)
                if (Px(edgeH, x, r) == 255) {
                    // Pixel centres are used, hence the half added to both coordinates.
                    const double px = x + 0.5, py = r + 0.5;
                    s.n += 1, s.x += px, s.y += py, s.xx += px * px, s.xy += px * py;
                }
        }
        // With fewer than two pixels, or with all of them in one column, no line can be fitted,
        // and the values from the Hough peak remain.
        if (s.n < 2) continue;
        const double D = s.n * s.xx - s.x * s.x;
        if (D == 0) continue;
        l.slope = (s.n * s.xy - s.x * s.y) / D;
        l.intercept = (s.xx * s.y - s.x * s.xy) / D;
        l.vertical = false;
        l.x = 0;
        // Slope and intercept have changed, so angle and rho must be worked out again to match
        // them.
        calcLineToHough(l);
    }
    const int32_t top = std::max(edgeV.nStartY, 0), bottom = std::min(edgeV.nEndY, edgeV.nHeight - 1);
    for (LineXY& l : linesV) {
        Sums s;
        for (int32_t y = top; y <= bottom; ++y) {
            int32_t x = 0;
            if (!ColumnAt(l, y, x)) continue;
            for (int32_t c = std::max(x - bv, 0); c <= std::min(x + bv, edgeV.nWidth - 1); ++c)
                if (Px(edgeV, c, y) == 255) {
                    const double px = c + 0.5, py = y + 0.5;
                    s.n += 1, s.x += px, s.y += py, s.yy += py * py, s.xy += px * py;
                }
        }
        if (s.n < 2) continue;
        const double D = s.n * s.yy - s.y * s.y;
        if (D == 0) continue;
        // Steep lines are fitted as x = c * y + e, because a slope in y would grow without limit
        // as the line becomes upright.
        const double c = (s.n * s.xy - s.y * s.x) / D, e = (s.yy * s.x - s.y * s.xy) / D;
        if (c == 0) {
            l.vertical = true;
            l.x = e;
            l.slope = l.intercept = 0;
        } else {
            l.vertical = false;
            l.x = 0;
            // Turns the fit back into y as a function of x: c = 0.1 and e = 20 give slope 10 and
            // intercept -200.
            l.slope = 1 / c;
            l.intercept = -e / c;
        }
        calcLineToHough(l);
    }
}

// Supported segments of every line; lines without one go. -3 when fewer than two stay.
int32_t calcLineVt(const KELVAIMG& edgeH, const KELVAIMG& edgeV, Lines& linesH, Lines& linesV) {
    auto segments = [](const KELVAIMG& e, Lines& lines, bool vertical) {
        const int32_t n = vertical ? e.nHeight : e.nWidth;
        // A wider band of 5 mm is used for horizontal lines, so slightly bent edges still support
        // them; vertical ones get 2 mm.
        const int32_t band = Mm(e.nXReso, vertical ? k2mm : k5mm), minRun = Mm(e.nXReso, k10mm),
                      gapTol = Mm(e.nXReso, k5mm);
        std::vector<uint8_t> flag(size_t(std::max(n, 0)));
        for (auto it = lines.begin(); it != lines.end();) {
            LineXY& l = *it;
            l.count = 0;
            std::fill(flag.begin(), flag.end(), 0);
            for (int32_t i = 0; i < n; ++i) {
                if (!vertical) {
                    const int32_t y = RowAt(l, i);
                    // One edge pixel within the band is enough to mark the position, so thick
                    // edges do not count more than thin ones.
                    for (int32_t r = std::max(y - band, 0);
                         r <= std::min(y + band, e.nHeight - 1) && !flag[i]; ++r)
                        flag[size_t(i)] = Px(e, i, r) == 255;
                } else {
                    int32_t x = 0;
                    if (!ColumnAt(l, i, x)) continue;
                    for (int32_t c = std::max(x - band, 0); c <= std::min(x + band, e.nWidth - 1) && !flag[i];
                         ++c)
                        flag[size_t(i)] = Px(e, c, i) == 255;
                }
            }
            auto across = [&](int32_t i) -> double {
                if (!vertical) return RowAt(l, i);
                int32_t x = 0;
                return ColumnAt(l, i, x) ? x : 0;
            };
            int64_t total = 0;
            int32_t hits = 0, gap = 0, start = 0, end = 0;
            bool inRun = false;
            for (int32_t i = 0; i < n; ++i) {
                bool ends = false;
                if (flag[size_t(i)]) {
                    if (!inRun) {
                        inRun = true;
                        start = i;
                    }
                    ++hits;
                    // The end stays at the last supported position, so a trailing gap does not
                    // lengthen the segment.
                    end = i;
                    gap = 0;
                } else if (inRun) {
                    // A gap of up to gapTol positions is bridged: with a tolerance of 20 the run
                    // goes on after 20 blanks and ends at the 21st.
                    if (gap < gapTol)
                        ++gap;
                    else
                        ends = true;
                }
                // Closes a run that is still open at the image border, which would otherwise be
                // lost.
                if (i == n - 1 && inRun) ends = true;
                if (!ends) continue;
                // Bridged blanks are not hits, so the supported positions themselves must number
                // more than 10 mm. Runs beyond kMaxLineParts are neither stored nor counted in the
                // vote.
                if (hits > minRun && l.count < kMaxLineParts) {
                    int16_t* s = l.segment[l.count++];
                    if (!vertical) {
                        // Segments are stored as x, y, x, y for both directions, so the order of
                        // the values is swapped for vertical lines.
                        s[0] = S16(start), s[1] = S16(across(start)), s[2] = S16(end),
                        s[3] = S16(across(end));
                    } else {
                        s[0] = S16(across(start)), s[1] = S16(start), s[2] = S16(across(end)),
                        s[3] = S16(end);
                    }
                    total += hits;
                }
                hits = 0;
                gap = 0;
                inRun = false;
            }
            // From here on the vote is the supported length in pixels, no longer the count from
            // the Hough cells; sortLineVt ranks by it.
            l.vote = int32_t(total);
            if (l.count == 0)
                it = lines.erase(it);
            else
                ++it;
        }
        return lines.size() < 2 ? kDigErrNotFound : 0;
    };
    if (int32_t r = segments(edgeH, linesH, false)) return r;
    return segments(edgeV, linesV, true);
}

void sortLineVt(Lines& lines) {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LineXY& a, const LineXY& b) { return a.vote > b.vote; });
}

} // namespace

void calcLineToHough(LineXY& l) {
    if (l.vertical) {
        l.theta = 0;
        l.rho = l.x;
        return;
    }
    // The normal stands at 90 degrees to the line: slope 1 gives 135 degrees, and an intercept of
    // 10 then gives a rho of about 7.07.
    l.theta = std::atan(l.slope) * 180 / kPi + 90;
    l.rho = l.intercept * std::sin(l.theta * kPi / 180);
}

int32_t KelvaGetLineMain(const KELVAIMG& edgeH, const KELVAIMG& edgeV, Lines& linesH, Lines& linesV) {
    std::vector<Peak> peaksH, peaksV;
    if (int32_t r = HoughTrans4Ex(edgeH, peaksH, false)) return r;
    if (int32_t r = HoughTrans4Ex(edgeV, peaksV, true)) return r;
    if (peaksH.size() < 2 || peaksV.size() < 2) return kDigErrNotFound;
    calcHoughToLine(edgeH, peaksH, linesH);
    calcHoughToLine(edgeV, peaksV, linesV);
    rmvSameLine(edgeH, edgeV, linesH, linesV);
    // Removing duplicates can leave fewer than two lines in a direction, so the count is checked
    // again before fitting.
    if (linesH.size() < 2 || linesV.size() < 2) return kDigErrNotFound;
    LeastSquares(edgeH, edgeV, linesH, linesV);
    // Support must be measured after the fit, because the segments are read along the refined
    // lines.
    if (int32_t r = calcLineVt(edgeH, edgeV, linesH, linesV)) return r;
    sortLineVt(linesH);
    sortLineVt(linesV);
    return 0;
}

int32_t KelvaGetCurveMain(const KELVAIMG& edgeH, DigImage& labels, Lines& labelLines) {
    LabelList comps;
    {
        // The packed image is needed just for the labelling and is released at the end of this
        // block; the label image goes back to the caller for KelvaRmvLineMain.
        DigImage bw;
        if (int32_t r = GetBwImage(edgeH, bw)) return r;
        if (int32_t r = calcLabeling(bw.img, labels, comps)) return r;
    }
    const int32_t xlim = Mm(edgeH.nXReso, k20mm), ylim = Mm(edgeH.nYReso, k20mm);
    auto add = [&](const LabelInfo& a, const LabelInfo* b) {
        LineXY l;
        l.type = 2;
        l.label[0] = a;
        l.count = 1;
        if (b != nullptr) l.label[l.count++] = *b;
        labelLines.push_back(l);
    };
    for (size_t i = 0; i < comps.size(); ++i) {
        const LabelInfo& cur = comps[i];
        // A component at least nYReso columns wide makes a label line by itself: 200 columns at a
        // resolution of 200. Narrower ones can enter in pairs only.
        if (cur.right - cur.left + 1 >= edgeH.nYReso) add(cur, nullptr);
        for (size_t j = i + 1; j < comps.size(); ++j) {
            const LabelInfo& p = comps[j];
            // A is the part that starts farther left. If B does not reach beyond A's right end it
            // adds no length, and the pair is skipped.
            const LabelInfo& A = p.left < cur.left ? p : cur;
            const LabelInfo& B = &A == &cur ? p : cur;
            if (B.right <= A.right) continue;
            if (A.right >= B.left) {
                const int32_t ov = A.right - B.left;
                // An overlap is accepted up to 20 mm and no longer than what either part has
                // outside it. Parts 0 to 100 and 90 to 200 overlap by 10 and extend by 90 and 100,
                // so they pass the limits on their own lengths.
                if (ov > xlim || ov > B.right - A.right || ov > B.left - A.left) continue;
            } else if (B.left - A.right > xlim) {
                continue;
            }
            // The parts must also be close in height: one pairing of their top and bottom rows has
            // to differ by less than 20 mm.
            if (std::abs(cur.bottom - p.top) < ylim || std::abs(cur.top - p.bottom) < ylim ||
                std::abs(cur.top - p.top) < ylim || std::abs(cur.bottom - p.bottom) < ylim)
                add(A, &B);
        }
    }
    auto extent = [](const LineXY& l) {
        int32_t lo = std::numeric_limits<int32_t>::max(), hi = std::numeric_limits<int32_t>::min();
        for (int32_t k = 0; k < l.count; ++k) {
            lo = std::min<int32_t>(lo, l.label[k].left);
            hi = std::max<int32_t>(hi, l.label[k].right);
        }
        return hi - lo;
    };
    std::stable_sort(labelLines.begin(), labelLines.end(),
                     [&](const LineXY& a, const LineXY& b) { return extent(a) > extent(b); });
    // The list is sorted by width just before, so the 32 widest candidates stay.
    if (labelLines.size() > 32) labelLines.resize(32);
    const KELVAIMG& map = labels.img;
    for (LineXY& l : labelLines) {
        int32_t left = 0, right = 0, leftY = 0, rightY = 0;
        for (int32_t k = 0; k < l.count; ++k) {
            const LabelInfo& e = l.label[k];
            int32_t sy = e.top, ey = e.bottom;
            if (e.bottom >= e.top) {
                auto firstRow = [&](int32_t x, int32_t none) {
                    // Finds the topmost pixel of the component in its first and last column, as
                    // the box alone does not tell at which height a bent edge begins and ends.
                    for (int32_t y = e.top; y <= e.bottom; ++y)
                        if (LabelAt(map, x, y) == uint16_t(e.label)) return y;
                    return none;
                };
                sy = firstRow(e.left, e.top);
                ey = firstRow(e.right, e.bottom);
            }
            int16_t* s = l.segment[k];
            s[0] = e.left, s[1] = int16_t(sy), s[2] = e.right, s[3] = int16_t(ey);
            if (k == 0) {
                left = e.left, leftY = sy, right = e.right, rightY = ey;
                continue;
            }
            // The rows must be chosen before left and right are updated, since the comparison
            // needs the old limits.
            if (e.left < left) leftY = sy;
            if (e.right > right) rightY = ey;
            left = std::min<int32_t>(left, e.left);
            right = std::max<int32_t>(right, e.right);
        }
        l.vote = right - left + 1;
        // The slope is that of the straight line between the two outer ends: (100, 50) and (300,
        // 70) give 0.1 and an intercept of 40. A single column gets slope 0 to avoid dividing by
        // zero.
        l.slope = left == right ? 0 : double(leftY - rightY) / double(left - right);
        l.intercept = leftY - left * l.slope;
        calcLineToHough(l);
    }
    return 0;
}

int32_t KelvaRmvLineMain(const KELVAIMG& edgeH, const KELVAIMG& labels, Lines& curves, Lines& linesH) {
    // With either list empty nothing is moved, so label lines stay in curves.
    if (curves.empty() || linesH.empty()) return 0;
    const int32_t b = Mm(edgeH.nXReso, k1mm);
    for (LineXY& c : curves) {
        if (c.count == 0) continue;
        int32_t left = std::numeric_limits<int32_t>::max(), top = left;
        int32_t right = std::numeric_limits<int32_t>::min(), bottom = right;
        for (int32_t k = 0; k < c.count; ++k) {
            left = std::min<int32_t>(left, c.label[k].left), top = std::min<int32_t>(top, c.label[k].top);
            right = std::max<int32_t>(right, c.label[k].right);
            bottom = std::max<int32_t>(bottom, c.label[k].bottom);
        }
        for (const LineXY& h : linesH) {
            if (h.vertical) return kDigErrNotFound;
            const int32_t yl = RowAt(h, left), yr = RowAt(h, right);
            // The straight line must pass the box of the label line within 1 mm at both ends
            // before the slower column count is worth doing.
            if (yl < top - b || yl > bottom + b || yr < top - b || yr > bottom + b) continue;
            int64_t covered = 0, columns = 0;
            for (int32_t k = 0; k < c.count; ++k) {
                const LabelInfo& e = c.label[k];
                for (int32_t x = e.left; x <= e.right; ++x) {
                    ++columns;
                    const int32_t y = RowAt(h, x);
                    // A column is covered when the component has a pixel within 1 mm of the
                    // straight line; one hit is enough.
                    for (int32_t r = std::max(y - b, 0); r <= std::min(y + b, labels.nHeight - 1); ++r)
                        if (LabelAt(labels, x, r) == uint16_t(e.label)) {
                            ++covered;
                            break;
                        }
                }
            }
            // With 190 of 200 columns covered the share is 95 percent and the label line becomes
            // type 10. It stays in the list, so later steps must look at the type.
            if (columns > 0 && double(covered) / double(columns) * 100 > 90) {
                c.type = 10;
                break;
            }
        }
    }
    // Label lines of type 2 and type 10 alike are put behind the straight ones, and curves is left
    // empty, so linesH is no longer sorted by vote as a whole.
    linesH.insert(linesH.end(), curves.begin(), curves.end());
    curves.clear();
    return 0;
}

} // namespace qvfw::dig
