// The grouping of straight segments into text lines: the segments are rasterised, the connected components
// labelled, each component looks left and right for a continuation along its end directions, mutual links
// are merged into groups, and each long, flat group becomes one line sampled once per column.
#include "BBLine.h"
#include "Frame.h"
#include "Labeling.h"
#include "LineSegments.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dewarp {

namespace {

// The caller's counts, xRows and yRows need room for this many lines; step 9 stops once it is
// reached and later groups get no line.
constexpr int kMaxLines = 300;

// Rows grow downwards, so a positive angle means the text falls towards the right: slope 1 gives
// about 45, slope -1 about -45.
double degrees(double slope) {
    return std::atan(slope) * 180.0 / 3.1416;
}

// Limits of one run. xnei and ynei bound the neighbour search in columns and rows, and join is in
// degrees. A group passes with firstAspect at a fill above 0.7, or with the lower secondAspect if
// its fill exceeds secondFill.
struct Settings {
    int xnei, ynei;
    double join;
    bool secondSearch;
    int lengthDivisor;
    int minLength;
    double maxSlope;
    double angleFactor;
    int firstAspect;
    float secondFill;
    int secondAspect;
};

Settings settingsFor(bool cut, int width) {
    const char* s = IniFile::SECTION_TRACE;
    Settings k{};
    k.xnei = iniInt(cut ? "CUT_CURVEDLINE_XNEI" : "BOOK_CURVEDLINE_XNEI", s);
    const int ynei = iniInt(cut ? "CUT_CURVEDLINE_YNEI" : "BOOK_CURVEDLINE_YNEI", s);
    k.ynei = cut ? 5 : ynei;
    k.join = iniDouble(cut ? "CUT_CURVEDLINE_JOIN_ANG" : "BOOK_CURVEDLINE_JOIN_ANG", s);
    k.secondSearch = iniInt(cut ? "CUT_CURVEDLINE_SECOND_SEARCH" : "BOOK_CURVEDLINE_SECOND_SEARCH", s) != 0;
    k.lengthDivisor = iniInt(cut ? "CUT_LINE_LENGTH" : "BOOK_LINE_LENGTH", s);
    // The two cut branches meet at width 1620, where 1620 / 180 = 9; at 3600 columns a segment
    // must span 20.
    k.minLength = cut ? (width < 1620 ? 9 : width / 180) : 6;
    k.maxSlope = cut ? 1.0 : 2.0;
    k.angleFactor = cut ? 1.5 : 1.0;
    k.firstAspect = cut ? 4 : 5;
    k.secondFill = cut ? 0.75f : 0.9f;
    k.secondAspect = cut ? 3 : 4;
    return k;
}

// Data passes from step to step by label number: the per-component vectors have n + 1 entries, and
// index 0 stands for background or no link. Points are appended at counts[line], so the caller
// must pass zeroed counts, and each row of xRows and yRows must hold up to W points. work is
// scratch and is overwritten.
void groupLines(bool second, const lines* segs, int W, int H, unsigned char* work, int** xRows, int** yRows,
                int* counts, int& lineNum, int spineX, bool cut, int debug) {
    // Set ahead of the checks, so that an early exit reports no lines.
    lineNum = 0;
    if (segs == nullptr || work == nullptr || xRows == nullptr || yRows == nullptr || counts == nullptr ||
        W < 1 || H < 1)
        DEWARP_PARAM_ERROR();
    const Settings k = settingsFor(cut, W);
    const size_t w = size_t(W);

    // 1-2. The raster of the usable segments, one pixel a column, shortened by two columns at each end;
    // nothing within 15 rows of the top and bottom.
    std::fill(work, work + w * size_t(H), 255);
    for (int i = 0; i < segs->iSegNum; ++i) {
        const stLineSeg& s = segs->pSeg[i];
        // Written as a negated comparison so that NaN coordinates are dropped too. What passes has
        // x2 well above x1, which keeps the slope division below away from zero.
        if (!(s.x2 - s.x1 >= float(k.minLength))) continue;
        const double slope = (double(s.y2) - double(s.y1)) / (double(s.x2) - double(s.x1));
        if (!(std::fabs(slope) <= k.maxSlope)) continue;
        // The ends are clamped axis by axis, so a segment that sticks out of the image is drawn
        // with the slope between its clamped ends, not with its own.
        const float xs = std::clamp(s.x1, 0.0f, float(W - 1)), xe = std::clamp(s.x2, 0.0f, float(W - 1));
        if (!(xe - xs > 1.0f)) continue;
        const float ys = std::clamp(s.y1, 0.0f, float(H - 1)), ye = std::clamp(s.y2, 0.0f, float(H - 1));
        const double rowSlope = (double(ye) - double(ys)) / (double(xe) - double(xs));
        // Two segments that meet at column 100 end at 98 and restart at 102, so they stay separate
        // components and are joined only if the neighbour search accepts them.
        for (int x = int(xs + 2.0f); double(x) <= double(xe) - 2.0; ++x) {
            const int row = std::clamp(int(std::floor((x - xs) * rowSlope + ys + 0.5)), 0, H - 1);
            work[size_t(row) * w + size_t(x)] = 0;
        }
    }
    for (int y = 0; y < std::min(15, H); ++y)
        std::fill_n(work + size_t(y) * w, w, 255);
    for (int y = std::max(H - 15, 0); y < H; ++y)
        std::fill_n(work + size_t(y) * w, w, 255);

    // 3. The components.
    LibDewarpHeapMemory labelBlock = DEWARP_HEAP(int64_t(w) * H * int64_t(sizeof(uint16_t)));
    // 16-bit labels cap n at 65535. The labelling also sets the frame of work to background.
    uint16_t* label = reinterpret_cast<uint16_t*>(labelBlock.data());
    const int n = CLbl::LabelingScan8MemEco(W, H, work, label);
    if (n == 0) return;
    std::vector<rect> box(size_t(n) + 1);
    CLbl::GetBoundMemEco(W, H, label, uint16_t(n), box.data());
    auto at = [&](int x, int y) { return label[size_t(y) * w + size_t(x)]; };

    // 4. End points and end directions.
    std::vector<int> xL(size_t(n) + 1), yL(size_t(n) + 1), xR(size_t(n) + 1), yR(size_t(n) + 1);
    std::vector<float> aL(size_t(n) + 1), aR(size_t(n) + 1), sL(size_t(n) + 1), sR(size_t(n) + 1);
    for (int i = 1; i <= n; ++i) {
        // An 8-connected component has a pixel in each column of its box, so the search below
        // gives -1 only for columns outside the box.
        const rect& b = box[size_t(i)];
        // The lowest row of the component in a column, or -1 when the column holds none of it.
        auto lowest = [&](int x) {
            // Rows are scanned downwards and each hit replaces the previous one, which leaves the
            // largest y.
            int found = -1;
            if (x < b.left || x > b.right) return found;
            for (int y = b.top; y <= b.bottom; ++y)
                if (at(x, y) == i) found = y;
            return found;
        };
        xL[size_t(i)] = b.left + 2;
        xR[size_t(i)] = b.right - 2;
        // The second sample lies at most 48 columns inward and never leaves the box: left + 2 + kk
        // equals left + min(right - left, 50). For a box from 100 to 200 the left end is measured
        // at columns 102 and 150.
        const int kk = std::min(b.right - b.left, 50) - 2;
        int l1 = lowest(xL[size_t(i)]), r1 = lowest(xR[size_t(i)]);
        int l2 = lowest(xL[size_t(i)] + kk), r2 = lowest(xR[size_t(i)] - kk);
        // A component too narrow for its end columns ends at its bottom row, level.
        if (l1 < 0 || r1 < 0 || l2 < 0 || r2 < 0 || kk <= 0) {
            if (l1 < 0) l1 = b.bottom;
            if (r1 < 0) r1 = b.bottom;
            l2 = l1;
            r2 = r1;
        }
        yL[size_t(i)] = l1;
        yR[size_t(i)] = r1;
        // The tiny addend avoids 0 / 0 when kk is 0; both rows are equal then, so the slope comes
        // out as 0.
        sL[size_t(i)] = float(double(l2 - l1) / (double(kk) + 1e-10));
        // r2 lies to the left of r1, so the divisor is negative and both slopes read left to
        // right. With r1 = 110, r2 = 106 and kk = 48 the result is -4 / -48, about 0.083, a
        // falling line.
        sR[size_t(i)] = float(double(r2 - r1) / (double(-kk) + 1e-10));
        aL[size_t(i)] = float(degrees(sL[size_t(i)]));
        aR[size_t(i)] = float(degrees(sR[size_t(i)]));
    }

    // 5. The limits fall from the spine outwards.
    const double v = k.join;
    // The branches of K1 meet at v = 12, where 4 * 12 / 3 = 16.
    const double K0 = v > 25 ? 50 : 40, K1 = v > 12 ? 4 * v / 3 : 16;
    // Limit for the angle between a link and the two ends it joins. It starts at K1 on the spine
    // and reaches its floor v / 2 at a tenth of the width: with v = 12 it is 16 at the spine, 11
    // at W / 20 and 6 from W / 10 on, before angleFactor.
    auto T1 = [&](int x) {
        const double d = std::abs(x - spineX);
        return std::max(v / 2, K1 - 10 * (K1 - v / 2) * d / W) * k.angleFactor;
    };
    // Limit for the difference between the two end angles, falling in the same way from K0 to v.
    auto T2 = [&](int x) {
        const double d = std::abs(x - spineX);
        return std::max(v, K0 - 10 * (K0 - v) * d / W) * k.angleFactor;
    };
    // How far towards its facing end a neighbour must be hit, as a share of its width; the demand
    // is lower close to the spine.
    auto q = [&](int x) { return std::abs(x - spineX) < W / 20 ? 0.5 : 0.7; };
    const int overlapLimit = second ? 2 : 4;
    // Columns shared by two boxes, less one, and negative when they lie apart. Boxes 10..50 and
    // 48..90 give 2, which both passes accept; a value of 3 or 4 is accepted by the first pass
    // only.
    auto overlap = [&](int p, int c) {
        return std::min(box[size_t(c)].right, box[size_t(p)].right) -
               std::max(box[size_t(p)].left, box[size_t(c)].left);
    };

    // 6. The neighbour search.
    std::vector<int> leftOf(size_t(n) + 1, 0), rightOf(size_t(n) + 1, 0);
    for (int P = 1; P <= n; ++P) {
        const rect& b = box[size_t(P)];
        const int xl = b.left - 1, xr = b.right + 1;
        const double t1l = T1(xl), t2l = T2(xl), t1r = T1(xr), t2r = T2(xr);
        int lx = b.left - 1, rx = b.right + 1;
        // The stops are exclusive: at most xnei - 1 columns are visited on each side, and -1 and W
        // keep the walk inside the image.
        const int lStop = std::max(b.left - k.xnei, -1), rStop = std::min(b.right + k.xnei, W);
        bool leftDone = !(lx > lStop), rightDone = !(rx < rStop);
        // Both sides advance one column per turn, but neither search reads the other's result.
        while (!leftDone || !rightDone) {
            if (!leftDone) {
                const int x = lx;
                // The end line of P is extended to column x, and the rows are probed outwards from
                // there.
                const int y0 =
                    std::clamp(int((x - xL[size_t(P)]) * double(sL[size_t(P)]) + yL[size_t(P)]), 0, H - 1);
                for (int j = 0; j <= 2 * k.ynei && !leftDone; ++j) {
                    // Rows are tried in the order y0, y0 - 1, y0 + 1, y0 - 2, y0 + 2 and so on up
                    // to ynei, so the closest hit is tested first and the upper one wins a tie.
                    const int y =
                        j == 0 ? y0 : (j % 2 ? std::max(y0 - (j + 1) / 2, 0) : std::min(y0 + j / 2, H - 1));
                    const int Q = at(x, y);
                    if (Q == 0) continue;
                    const int g = xL[size_t(P)] - x;
                    double t = 0;
                    // Over a few columns a single row distorts the angle: one row across 6 columns
                    // is already 9.5 degrees. Below 5 columns the link angle is therefore not
                    // tested, and up to 14 anything under three times the limit counts as 0.
                    if (g >= 5) {
                        const double phi = degrees(double(yL[size_t(P)] - y) / g);
                        t = std::max(std::fabs(phi - aL[size_t(P)]), std::fabs(phi - aR[size_t(Q)]));
                        if (g <= 14 && t < 3 * t1l) t = 0;
                    }
                    const double span = double(box[size_t(Q)].right - box[size_t(Q)].left);
                    // The hit must lie near the right end of Q: for Q from 100 to 200, column 175
                    // gives 0.75 and passes, while 165 passes only near the spine. A one-column Q
                    // gives 0 / 0, and the comparison with NaN is false. A refused Q does not end
                    // the search.
                    if (overlap(P, Q) <= overlapLimit && std::fabs(aL[size_t(P)] - aR[size_t(Q)]) < t2l &&
                        (x - box[size_t(Q)].left) / span > q(x) && t < t1l) {
                        int chosen = Q;
                        // Up to four columns further out along the end line, the first component
                        // met within two rows replaces Q. It takes over without the angle tests
                        // above.
                        if (k.secondSearch)
                            for (int xs = x - 1; xs >= x - 4 && chosen == Q; --xs) {
                                const int ys =
                                    int((xs - xL[size_t(P)]) * double(sL[size_t(P)]) + yL[size_t(P)]);
                                // These margins also keep the probes at ys - 2 and ys + 2 inside
                                // the image.
                                if (ys < 5 || xs < 10 || ys > H - 5) break;
                                bool found = false;
                                for (int dy : {0, -1, 1, -2, 2})
                                    if (at(xs, ys + dy) != 0) {
                                        chosen = at(xs, ys + dy);
                                        found = true;
                                        break;
                                    }
                                if (found) break;
                            }
                        leftOf[size_t(P)] = chosen;
                        leftDone = true;
                    }
                }
                if (!leftDone && !(--lx > lStop)) leftDone = true;
            }
            if (!rightDone) {
                const int x = rx;
                const int y0 =
                    std::clamp(int((x - xR[size_t(P)]) * double(sR[size_t(P)]) + yR[size_t(P)]), 0, H - 1);
                for (int j = 0; j <= 2 * k.ynei && !rightDone; ++j) {
                    const int y =
                        j == 0 ? y0 : (j % 2 ? std::max(y0 - (j + 1) / 2, 0) : std::min(y0 + j / 2, H - 1));
                    const int Q = at(x, y);
                    if (Q == 0) continue;
                    const int g = x - xR[size_t(P)];
                    double t = 0;
                    if (g >= 5) {
                        // Both differences are negated compared with the left side, so phi again
                        // reads left to right.
                        const double phi = degrees(double(yR[size_t(P)] - y) / double(xR[size_t(P)] - x));
                        t = std::max(std::fabs(phi - aR[size_t(P)]), std::fabs(phi - aL[size_t(Q)]));
                        if (g <= 14 && t < 3 * t1r) t = 0;
                    }
                    const double span = double(box[size_t(Q)].right - box[size_t(Q)].left);
                    if (overlap(P, Q) <= overlapLimit && std::fabs(aR[size_t(P)] - aL[size_t(Q)]) < t2r &&
                        (box[size_t(Q)].right - x) / span > q(x) && t < t1r) {
                        int chosen = Q;
                        if (k.secondSearch) {
                            bool found = false;
                            for (int xs = x + 1; xs <= x + 4 && !found; ++xs) {
                                const int ys =
                                    int((xs - xR[size_t(P)]) * double(sR[size_t(P)]) + yR[size_t(P)]);
                                if (ys < 5 || ys > H - 5 || xs > W - 10) break;
                                for (int dy : {0, -1, 1, -2, 2}) {
                                    const int Q2 = at(xs, ys + dy);
                                    if (Q2 == 0) continue;
                                    // Unlike on the left, the first pass takes the further
                                    // component only if its right-end slope is at least as close
                                    // to P's as that of Q; the second pass takes it
                                    // unconditionally.
                                    if (second || std::fabs(sR[size_t(P)] - sR[size_t(Q2)]) <=
                                                      std::fabs(sR[size_t(P)] - sR[size_t(Q)])) {
                                        chosen = Q2;
                                        found = true;
                                        break;
                                    }
                                }
                            }
                        }
                        rightOf[size_t(P)] = chosen;
                        rightDone = true;
                    }
                }
                if (!rightDone && !(++rx < rStop)) rightDone = true;
            }
        }
    }

    // 7. Only mutual links between components that stand out remain.
    std::vector<int> named(size_t(n) + 1, 0);
    // named[c] is the number of links that point at c.
    for (int c = 1; c <= n; ++c) {
        if (leftOf[size_t(c)]) ++named[size_t(leftOf[size_t(c)])];
        if (rightOf[size_t(c)]) ++named[size_t(rightOf[size_t(c)])];
    }
    for (int c = 1; c <= n; ++c) {
        const rect& b = box[size_t(c)];
        // A component narrower than a tenth of the width that nobody points at gives up its own
        // links. Labels are visited in ascending order with live counts, so a higher label that
        // loses its last pointer here is dropped in the same loop, while a lower one is not
        // revisited.
        if (b.right - b.left >= W / 10 || (leftOf[size_t(c)] == 0 && rightOf[size_t(c)] == 0)) continue;
        if (named[size_t(c)] > 0) continue;
        for (int* link : {&leftOf[size_t(c)], &rightOf[size_t(c)]})
            if (*link) {
                --named[size_t(*link)];
                *link = 0;
            }
    }
    std::vector<std::vector<int>> byLeft(size_t(n) + 1), byRight(size_t(n) + 1);
    for (int c = 1; c <= n; ++c) {
        if (leftOf[size_t(c)]) byLeft[size_t(leftOf[size_t(c)])].push_back(c);
        if (rightOf[size_t(c)]) byRight[size_t(rightOf[size_t(c)])].push_back(c);
    }
    // Mutual pairs are settled first: other claims on the same ends are removed. Without this, the
    // next loop would meet a one-sided claim on l and clear rightOf[l], breaking the good pair.
    for (int j = 1; j <= n; ++j) {
        const int l = leftOf[size_t(j)];
        if (l == 0 || rightOf[size_t(l)] != j) continue;
        for (int c : byLeft[size_t(l)])
            if (c != j && c != l && leftOf[size_t(c)] == l) leftOf[size_t(c)] = 0;
        // The lists were built earlier, so each entry is checked against the current link before
        // it is cleared.
        for (int c : byRight[size_t(j)])
            if (c != j && c != l && rightOf[size_t(c)] == j) rightOf[size_t(c)] = 0;
    }
    for (int c = 1; c <= n; ++c) {
        const int l = leftOf[size_t(c)];
        // A link that is not returned is cleared at both ends.
        if (l != 0 && rightOf[size_t(l)] != c) {
            leftOf[size_t(c)] = 0;
            rightOf[size_t(l)] = 0;
        }
        const int r = rightOf[size_t(c)];
        if (r != 0 && leftOf[size_t(r)] != c) {
            rightOf[size_t(c)] = 0;
            leftOf[size_t(r)] = 0;
        }
    }

    // 8. Groups named by their smallest label.
    std::vector<int> parent(size_t(n) + 1);
    for (int i = 0; i <= n; ++i)
        parent[size_t(i)] = i;
    // parent[0] stays 0, so a missing link has root 0 and is skipped in the merge below.
    auto find = [&](int i) {
        while (parent[size_t(i)] != i)
            i = parent[size_t(i)];
        return i;
    };
    for (int l = 1; l <= n; ++l) {
        const int rl = find(l), ra = find(leftOf[size_t(l)]), rb = find(rightOf[size_t(l)]);
        // The smallest root wins: if 7 links to 4 on the left and 9 on the right, all three end up
        // under 4.
        int m = (ra != 0 && ra < rl) ? ra : rl;
        if (rb != 0 && rb < m) m = rb;
        parent[size_t(rl)] = m;
        if (ra) parent[size_t(ra)] = m;
        if (rb) parent[size_t(rb)] = m;
    }
    std::vector<int> group(size_t(n) + 1, 0);
    // The boxes start inverted, so the first component sets all four sides.
    std::vector<rect> groupBox(size_t(n) + 1, rect{W, H, 0, 0});
    std::vector<int64_t> covered(size_t(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        const int r = find(i);
        group[size_t(i)] = r;
        rect& g = groupBox[size_t(r)];
        const rect& b = box[size_t(i)];
        g.left = std::min(g.left, b.left);
        g.top = std::min(g.top, b.top);
        g.right = std::max(g.right, b.right);
        g.bottom = std::max(g.bottom, b.bottom);
        // Widths are added up, so columns shared by two components count twice and the fill can
        // exceed 1.
        covered[size_t(r)] += b.right - b.left + 1;
    }

    // 9. Long, flat groups become lines.
    std::vector<int> lineOf(size_t(n) + 1, -1);
    std::vector<char> rejected(size_t(n) + 1, 0);
    const int shortest = int(W / k.lengthDivisor);
    // Roots are visited by ascending label, so lines are numbered by the raster order of each
    // group's lowest-labelled component.
    for (int j = 1; j <= n && lineNum < kMaxLines; ++j) {
        if (group[size_t(j)] != j) continue;
        const rect& g = groupBox[size_t(j)];
        bool accept = false;
        if (g.right - g.left >= shortest) {
            const float fill = float(covered[size_t(j)]) / float(g.right - g.left + 1);
            // Integer division: in book mode a group 400 wide and 70 high has aspect 5 and needs a
            // fill above 0.7, while at 90 high it has aspect 4 and needs more than 0.9.
            const int aspect = (g.right - g.left + 1) / std::max(g.bottom - g.top + 1, 1);
            accept = (fill > 0.7f && float(aspect) >= float(k.firstAspect)) ||
                     (fill > k.secondFill && float(aspect) >= float(k.secondAspect));
        }
        if (!accept) {
            rejected[size_t(j)] = 1;
            continue;
        }
        const int line = lineNum;
        // The point is the mean row of the group's pixels in the column. A column that the group
        // does not cover still gets an entry, (0, 0), so point i of a line belongs to column
        // g.left + i.
        for (int x = g.left; x <= g.right; ++x) {
            int64_t sum = 0, count = 0;
            for (int y = g.top; y <= g.bottom; ++y) {
                const int c = at(x, y);
                if (c != 0 && group[size_t(c)] == j) {
                    sum += y;
                    ++count;
                }
            }
            const int i = counts[line]++;
            xRows[line][i] = count ? x : 0;
            yRows[line][i] = count ? int(sum / count) : 0;
        }
        lineOf[size_t(j)] = line;
        ++lineNum;
    }

    if (debug == 1) {
        std::fill(work, work + w * size_t(H), 255);
        for (size_t p = 0; p < w * size_t(H); ++p) {
            const int c = label[p];
            if (c == 0) continue;
            const int r = group[size_t(c)];
            work[p] = lineOf[size_t(r)] >= 0 ? static_cast<unsigned char>(lineOf[size_t(r)] & 0xFF) : 254;
        }
    }
}

} // namespace

// First pass: boxes may overlap by up to 4, and a further component on the right must match P's
// slope at least as well as the nearer one.
void CBBLine::GroupLines(lines* segs, int W, int H, unsigned char*, unsigned char* work, unsigned char*,
                         int** xRows, int** yRows, int* counts, int& lineNum, int spineX, bool cut,
                         int debug) {
    LibdewarpProfile profile("GroupLines");
    groupLines(false, segs, W, H, work, xRows, yRows, counts, lineNum, spineX, cut, debug);
}

// Second pass over the same steps, with an overlap of at most 2 and no slope comparison in the
// right-hand second search.
void CBBLine::GroupLines2(lines* segs, int W, int H, unsigned char*, unsigned char* work, unsigned char*,
                          int** xRows, int** yRows, int* counts, int& lineNum, int spineX, bool cut,
                          int debug) {
    LibdewarpProfile profile("GroupLines2");
    groupLines(true, segs, W, H, work, xRows, yRows, counts, lineNum, spineX, cut, debug);
}

} // namespace dewarp
