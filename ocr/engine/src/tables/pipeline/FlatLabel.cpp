// Flatness check of ruled-line candidates: a candidate is kept when the grey image shows a dark band
// whose borders against the paper can be followed as smooth edges along most of it. Side 0 is the
// upper (left) side, side 1 the lower (right) side; "along" and "across" as for the candidates.
#include "tables/pipeline/FlatLabel.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace glyphread::tables {

namespace {

// Working state for one position along a candidate. Arrays of two are indexed by side. Across
// values are absolute image coordinates, while offsets count from the lower end of the range
// between edge and core.
struct Pos {
    // The outermost cells of the label at this position; -1 means the label has no cell here.
    int last = -1, first = -1;
    int hiMax = -1, loMean = -1;
    // The edge is the outer border of the dark band and the core the inner limit of where that
    // border may lie. Any negative value means no usable edge.
    int edge[2] = {-1, -1}, core[2] = {-1, -1};
    // chain is the length reached at the chosen offset. An offset of -1 means that no edge was
    // chosen here, and the later steps test just that.
    int chain[2] = {0, 0}, offset[2] = {-1, -1};
    int abs[2] = {-1, -1}; // absolute edge of the chosen offset
    // The edge followed along a segment, with gaps filled from the last edge seen.
    int sidePos[2] = {-1, -1};
    int hiThr = 255, loThr = 255;
    bool mark[2] = {false, false};
    std::vector<int> len[2]; // chain length per offset, -1 none
};

// start and end are inclusive and count from the label's first position. minPos and maxPos are the
// range of the edge across. total counts only positions with an edge of their own, not the bridged
// gaps.
struct Seg {
    int start, end, minPos, maxPos, total;
};

// Lets one body of code serve both directions: with d equal to 1 along is x and across is y,
// otherwise they are swapped.
struct Flat {
    const HR_IMAGE_INFO& in;
    const EK_LABEL_INFO& map;
    const EK_CAND_PARAM& p;
    int d;

    int grey(int along, int across) const {
        return d == 1 ? in.grayImage[std::ptrdiff_t(across) * in.grayLineBytes + along]
                      : in.grayImage[std::ptrdiff_t(along) * in.grayLineBytes + across];
    }
    int cell(int along, int across) const {
        return d == 1 ? map.map[std::ptrdiff_t(across) * map.width + along]
                      : map.map[std::ptrdiff_t(along) * map.width + across];
    }
    const HR_NIB_INFO& nib(int along, int across) const {
        return d == 1 ? in.nibInfo[std::ptrdiff_t(across) * in.width + along]
                      : in.nibInfo[std::ptrdiff_t(along) * in.width + across];
    }
    int acrossSize() const { return d == 1 ? in.height : in.width; }

    // Edge and core of both sides at one position.
    void scanSides(Pos& q, int a, int clo, int chi) const {
        // Each side is scanned from the label's opposite cell outwards through the band. A bright
        // pixel counts as a border only after a dark one, so a bright start is passed over.
        const int sw = p.sideWindow, half = p.window / 2;
        // Side 0: from last towards lower across values.
        {
            const int E = q.first - sw > 0 ? std::min(q.first - sw, clo - 1) : 0;
            bool dark = false, found = false;
            int stop = E - 1, N = INT_MIN;
            for (int r = q.last; r >= E; --r) {
                if (grey(a, r) <= q.hiThr) {
                    dark = true;
                } else if (dark) {
                    if (r <= clo) {
                        stop = r;
                        found = true;
                        break;
                    }
                    // A bright pixel still inside the label's box may be just a gap in the band,
                    // so it is remembered and the scan goes on. The outermost such pixel wins.
                    N = r;
                }
            }
            // The remembered gap is used when the border lies more than one pixel outside the box
            // or was not found. With clo = 20 a stop at 19 is kept, but a stop at 17 after a gap
            // at 24 gives an edge of 25.
            const bool fromGap = stop < clo - 1 && N != INT_MIN;
            const int F = fromGap ? N : stop;
            if (found || fromGap) {
                if (F < E) {
                    q.edge[0] = q.core[0] = -2;
                } else if (d == 1) {
                    // For horizontal candidates this side has a single possible edge row, so there
                    // is no range to choose from.
                    q.edge[0] = q.core[0] = F + 1;
                } else {
                    // Under the lower threshold the band looks narrower, which gives the inner
                    // limit. It may lie at most half a window inside the edge: F = 10 and half = 3
                    // give edge 11 and core 14 at most.
                    int core = F + 1;
                    for (int r = q.last; r >= E; --r)
                        if (grey(a, r) > q.loThr) {
                            core = r + 1;
                            break;
                        }
                    q.edge[0] = F + 1;
                    q.core[0] = std::min(core, F + half + 1);
                }
            } else {
                q.edge[0] = q.core[0] = -3;
            }
        }
        // Side 1: from first towards higher across values.
        {
            const int G = q.last + sw > chi ? std::min(q.last + sw, acrossSize() - 1) : chi + 1;
            bool dark = false, found = false;
            int stop = G + 1, Y = INT_MIN, core = INT_MIN;
            for (int r = q.first; r <= G; ++r) {
                if (grey(a, r) <= q.hiThr) {
                    dark = true;
                } else if (dark) {
                    if (r >= chi) {
                        stop = r;
                        found = true;
                        break;
                    }
                    Y = r;
                }
            }
            // The inner limit for this side is searched separately from the first cell, again with
            // the lower threshold. Unlike side 0, it is used in both directions.
            for (int r = q.first; r <= G; ++r)
                if (grey(a, r) > q.loThr) {
                    core = r - 1;
                    break;
                }
            const bool fromGap = stop > clo + 1 && Y != INT_MIN;
            const int B = fromGap ? Y : stop;
            if (found || fromGap) {
                if (B > G) {
                    q.edge[1] = q.core[1] = -2;
                } else {
                    q.edge[1] = B - 1;
                    // The core stays within half a window of the edge: B = 30 and half = 3 give
                    // edge 29 and a core of 26 or more. If no pixel exceeds the lower threshold,
                    // both are the same.
                    q.core[1] = std::max(B - 1 - half, core == INT_MIN ? B - 1 : core);
                }
            } else {
                q.edge[1] = q.core[1] = -3;
            }
        }
    }
};

} // namespace

// Works through the labels one at a time: thresholds, edges, chains, segments, then the tests. A
// rejected label gets id -2 and keeps its entry, and a kept one has its box narrowed in place. The
// cells of the label map are not changed. d selects the direction, and mask the classes to check.
void chkFlatLabel(const HR_IMAGE_INFO& in, EK_LABEL_INFO* map, int n, int /*unused*/, const EK_CAND_PARAM& p,
                  int d, int mask) {
    if (!map || !map->labels || !in.grayImage || !in.nibInfo) return;
    const Flat fl{in, *map, p, d};
    const int sw = p.sideWindow;
    std::vector<Pos> pos;
    for (int li = 0; li < std::min(n, map->count); ++li) {
        EK_LABEL& l = map->labels[li];
        // Labels dropped earlier have a negative id and are passed over.
        if (l.id < 0 || !(l.cls & mask)) continue;
        int lo = d == 1 ? l.x0 : l.y0, hi = d == 1 ? l.x1 : l.y1;
        int clo = d == 1 ? l.y0 : l.x0, chi = d == 1 ? l.y1 : l.x1;
        const int count = hi - lo + 1;
        // The vector is reused between labels, so every position must be reset here or chains of
        // the previous label would leak in.
        pos.assign(size_t(count), Pos{});
        // 1. Cells and Niblack bounds per position.
        for (int k = 0; k < count; ++k) {
            Pos& q = pos[size_t(k)];
            long long sum = 0;
            int cells = 0;
            for (int c = clo; c <= chi; ++c) {
                if (fl.cell(lo + k, c) != l.id) continue;
                if (q.first < 0) q.first = c;
                q.last = c;
                const HR_NIB_INFO& nb = fl.nib(lo + k, c);
                // The upper bound is the largest mean plus a quarter deviation, the lower one the
                // average of mean minus a quarter. A single cell with mean 180 and deviation 40
                // gives 190 and 170.
                q.hiMax = std::max(q.hiMax, std::min(nb.mean + nb.dev / 4, 255));
                sum += std::max(nb.mean - nb.dev / 4, 0);
                ++cells;
            }
            if (cells) q.loMean = int(sum / cells);
        }
        // 2. Smoothed thresholds.
        for (int k = 0; k < count; ++k) {
            Pos& q = pos[size_t(k)];
            int mx = -1, s = 0, c = 0;
            for (int j = std::max(k - 1, 0); j <= std::min(k + 1, count - 1); ++j)
                if (pos[size_t(j)].hiMax >= 0) {
                    mx = std::max(mx, pos[size_t(j)].hiMax);
                    s += pos[size_t(j)].loMean;
                    ++c;
                }
            if (c == 0) continue;
            // The largest bound among the position and its two neighbours is used, raised by one
            // where the position itself holds it. Bounds of 190, 195 and 192 give the middle
            // position 196, while its neighbour with 190 gets 195 if nothing larger lies beyond.
            q.hiThr = q.hiMax >= 0 && q.hiMax >= mx ? q.hiMax + 1 : mx;
            // The lower threshold is the rounded average over those of the three positions that
            // have cells.
            q.loThr = (s + c / 2) / c;
        }
        // 3. Edges of both sides.
        for (int k = 0; k < count; ++k)
            if (pos[size_t(k)].first >= 0 && pos[size_t(k)].last >= 0)
                fl.scanSides(pos[size_t(k)], lo + k, clo, chi);
        // 4. Edge chains.
        for (int side = 0; side < 2; ++side) {
            // The range of absolute edge positions the running chain has taken so far; it is
            // emptied whenever the chain breaks.
            int cmin = INT_MAX, cmax = INT_MIN;
            bool chainRuns = false;
            // Chains grow from the position before, so the first position never gets an edge.
            for (int k = 1; k < count; ++k) {
                Pos& q = pos[size_t(k)];
                const Pos& prev = pos[size_t(k - 1)];
                const int opp = side == 0 ? q.last : q.first;
                // The core must lie within 10 pixels of the label's far cell, which limits how
                // thick a band can be followed.
                const bool usable =
                    q.core[side] >= 0 && q.edge[side] >= 0 && std::abs(q.core[side] - opp) <= 10;
                const int r0 = side == 0 ? q.edge[side] : q.core[side];
                const int r1 = side == 0 ? q.core[side] : q.edge[side];
                if (!usable || r0 > r1) {
                    q.offset[side] = -1;
                    q.chain[side] = 0;
                    q.len[side].clear();
                    chainRuns = false;
                    cmin = INT_MAX, cmax = INT_MIN;
                    continue;
                }
                const int pr0 = side == 0 ? prev.edge[side] : prev.core[side];
                const bool prevUsable = !prev.len[side].empty();
                // Every across value between edge and core is a possible edge and keeps its own
                // chain length.
                q.len[side].assign(size_t(r1 - r0 + 1), 0);
                int best = -1, bestOff = -1;
                for (int m = 0; m <= r1 - r0; ++m) {
                    const int a = r0 + m;
                    int L = 0;
                    if (prevUsable) {
                        // Limits how far an edge may drift. Chains under half of shortLen move
                        // freely, while longer ones need a full shortLen for each pixel of
                        // distance beyond 2. With shortLen 30 and a chain at 40 to 41, moving to
                        // 44 gives S = 2 and needs a length of 60; a chain of 20 is refused.
                        const int S = chainRuns ? std::max(std::abs(cmin - a), std::abs(cmax - a)) - 2 : -2;
                        int bestDist = INT_MAX;
                        for (size_t pm = 0; pm < prev.len[side].size(); ++pm) {
                            const int pl = prev.len[side][pm];
                            if (pl < 0) continue;
                            const int cand = pl + 1;
                            if (!(cand < p.shortLen / 2 || cand / std::max(p.shortLen, 1) >= S)) continue;
                            const int dist = std::abs(pr0 + int(pm) - a);
                            // The longest chain wins, and among equal ones the predecessor nearest
                            // across.
                            if (cand > L || (cand == L && dist < bestDist)) {
                                L = cand;
                                bestDist = dist;
                            }
                        }
                    }
                    q.len[side][size_t(m)] = L;
                    if (L > best) best = L, bestOff = m;
                }
                // An edge is chosen only if the chain grows past the previous choice. After an
                // unusable position the first usable one has length 0 and no edge, so with
                // positions 5, 6 and 7 usable the edge starts at 6.
                if (best > prev.chain[side]) {
                    q.chain[side] = best;
                    q.offset[side] = bestOff;
                    q.abs[side] = r0 + bestOff;
                    cmin = std::min(cmin, q.abs[side]);
                    cmax = std::max(cmax, q.abs[side]);
                    chainRuns = true;
                } else {
                    // The lengths per offset are left in place, so the next position can carry on
                    // from them; the break costs the choice here, not the whole chain.
                    q.chain[side] = 0;
                    q.offset[side] = -1;
                    chainRuns = false;
                    cmin = INT_MAX, cmax = INT_MIN;
                }
            }
        }
        // 5. Segments per side.
        std::vector<Seg> segs[2];
        int best[2] = {-1, -1};
        for (int side = 0; side < 2; ++side) {
            struct Run {
                int s, e;
            };
            std::vector<Run> runs;
            // Collects the unbroken stretches of positions with a chosen edge.
            for (int k = 0; k < count;) {
                if (pos[size_t(k)].offset[side] < 0) {
                    ++k;
                    continue;
                }
                int e = k;
                while (e + 1 < count && pos[size_t(e + 1)].offset[side] >= 0)
                    ++e;
                runs.push_back({k, e});
                k = e + 1;
            }
            size_t r = 0;
            while (r < runs.size()) {
                size_t last = r;
                // Join later runs that continue the edge.
                while (last + 1 < runs.size()) {
                    const int edgeAt = pos[size_t(runs[last].e)].abs[side];
                    bool joins = false;
                    // The gap may be up to 2 * sw positions and the edge may shift by sw across
                    // it. With sw = 5 and a run ending at 40 on edge 22, an edge of 25 at position
                    // 48 joins.
                    for (int k = runs[last].e + 1; k <= std::min(runs[last].e + 2 * sw, count - 1) && !joins;
                         ++k)
                        joins = pos[size_t(k)].offset[side] >= 0 &&
                                std::abs(pos[size_t(k)].abs[side] - edgeAt) <= sw;
                    if (!joins) break;
                    ++last;
                }
                int k3 = 0, t = 0, total = 0;
                for (size_t q = r; q <= last; ++q) {
                    const int len = runs[q].e - runs[q].s + 1;
                    total += len;
                    // Only runs of at least a third of shortLen enter the average, which must then
                    // reach half of shortLen. With shortLen 30, runs of 12 and 20 pass, as 2 * 32
                    // is at least 2 * 30, and a run of 8 is not counted.
                    if (len >= p.shortLen / 3) ++k3, t += len;
                }
                if (2 * t >= k3 * p.shortLen && total > 0) {
                    const int f = runs[r].s, i = runs[last].e + 1;
                    int lead = 0, trail = 0;
                    if (last > r) {
                        const int len0 = runs[r].e - runs[r].s + 1, gap0 = runs[r + 1].s - runs[r].e - 1;
                        // A first run shorter than both sw and the gap behind it is cut off
                        // together with that gap. With sw = 5, a run from 10 to 12 followed by one
                        // at 20 moves the start to 20.
                        if (len0 < sw && len0 < gap0) lead = runs[r + 1].s - f;
                        const int lenN = runs[last].e - runs[last].s + 1,
                                  gapN = runs[last].s - runs[last - 1].e - 1;
                        // The same for the last run. The index test keeps both cuts from using up
                        // a group of two short runs.
                        if (lenN < sw && lenN < gapN && last - 1 >= r + (lead ? 1 : 0))
                            trail = i - (runs[last - 1].e + 1);
                    }
                    const int keep = (i - f) - lead - trail;
                    if (keep >= sw) {
                        Seg sg{f + lead, f + lead + keep - 1, INT_MAX, INT_MIN, 0};
                        int carry = -1;
                        for (int k = sg.start; k <= sg.end; ++k)
                            if (pos[size_t(k)].offset[side] >= 0) {
                                if (carry < 0) carry = pos[size_t(k)].abs[side];
                                break;
                            }
                        for (int k = sg.start; k <= sg.end; ++k) {
                            Pos& q = pos[size_t(k)];
                            if (q.offset[side] >= 0) {
                                carry = q.abs[side];
                                sg.minPos = std::min(sg.minPos, carry);
                                sg.maxPos = std::max(sg.maxPos, carry);
                                ++sg.total;
                            }
                            // Bridged positions take the last edge seen, so the tests below can
                            // compare neighbours without meeting holes.
                            q.sidePos[side] = carry;
                        }
                        segs[side].push_back(sg);
                    }
                }
                r = last + 1;
            }
            int bt = 0;
            // The best segment is the one with the most edges of its own; on a tie the first
            // stays.
            for (size_t s = 0; s < segs[side].size(); ++s)
                if (segs[side][s].total > bt) bt = segs[side][s].total, best[side] = int(s);
            if (bt < 1) best[side] = -1;
        }
        // Only the id changes, so the label's index and the count stay valid for the caller.
        auto del = [&] { l.id = -2; };
        // 6. Edge-pass labels need a long, steady edge.
        if (mask & 8) {
            bool cover = false, steady = true;
            for (int side = 0; side < 2; ++side) {
                if (best[side] < 0) continue;
                const Seg& sg = segs[side][size_t(best[side])];
                const int len = sg.end - sg.start + 1;
                // One side whose best segment spans a quarter of the label is enough for cover.
                // Steadiness is asked of each side that has a segment: a length of 60 allows 6
                // changes of the edge. With no segment on either side the label is dropped.
                cover = cover || 4 * len >= count;
                int changes = 0;
                for (int k = sg.start + 1; k <= sg.end; ++k)
                    changes += pos[size_t(k)].sidePos[side] != pos[size_t(k - 1)].sidePos[side];
                steady = steady && len >= 10 * changes;
            }
            if (!cover || !steady) {
                del();
                continue;
            }
        }
        // 7. Edge cover.
        int u[2] = {0, 0}, both = 0;
        for (const Pos& q : pos) {
            u[0] += q.offset[0] >= 0;
            u[1] += q.offset[1] >= 0;
            both += q.offset[0] >= 0 || q.offset[1] >= 0;
        }
        // Of 100 positions, 70 need an edge on the same side, or 90 an edge on at least one of the
        // two.
        if (!(10 * u[0] >= 7 * count || 10 * u[1] >= 7 * count || 20 * both >= 18 * count)) {
            del();
            continue;
        }
        int c[2] = {0, 0}, mk = 0;
        for (int side = 0; side < 2; ++side) {
            if (best[side] < 0) continue;
            const Seg& b = segs[side][size_t(best[side])];
            // Segments count only if their range across comes within sw of the best one's, so
            // edges of something else nearby don't support the label.
            for (const Seg& sg : segs[side])
                if (sg.maxPos >= b.minPos - sw && sg.minPos <= b.maxPos + sw)
                    for (int k = sg.start; k <= sg.end; ++k)
                        pos[size_t(k)].mark[side] = true;
        }
        for (const Pos& q : pos) {
            c[0] += q.mark[0];
            c[1] += q.mark[1];
            mk += q.mark[0] || q.mark[1];
        }
        // Longer candidates must be covered to 75 percent, shorter ones to 65. A side with longLen
        // marked positions passes whatever the share.
        const int need = count >= p.longLen / 2 ? 75 : 65;
        if (!(c[0] >= p.longLen || c[1] >= p.longLen || 100 * mk >= need * count)) {
            del();
            continue;
        }
        // 8. Ends trimmed to where the edges are.
        int start = INT_MAX, end = INT_MIN;
        for (int side = 0; side < 2; ++side) {
            if (best[side] < 0) continue;
            // The accepted range starts from the best segment and is widened by each segment of at
            // least shortLen, so short stray pieces can't stretch it.
            int rmin = segs[side][size_t(best[side])].minPos, rmax = segs[side][size_t(best[side])].maxPos;
            for (const Seg& sg : segs[side])
                if (sg.end - sg.start + 1 >= p.shortLen)
                    rmin = std::min(rmin, sg.minPos), rmax = std::max(rmax, sg.maxPos);
            auto good = [&](int k) {
                const Pos& q = pos[size_t(k)];
                return q.mark[side] && q.sidePos[side] >= rmin && q.sidePos[side] <= rmax;
            };
            // If no position is good, these values leave the label untrimmed on this side.
            int s = 0, e = count - 1;
            int v = -1;
            for (int k = 0; k < count && v < 0; ++k)
                if (good(k)) v = k;
            if (v >= 0) {
                int g = -1;
                for (int k = v + 1; k < count && g < 0; ++k)
                    if (good(k)) g = k;
                // A first good position followed by one or two bad ones is skipped as isolated.
                // Good at 3 and 6 starts at 6, while good at 3 and 4, or at 3 and 10, starts at 3.
                const int bad = g >= 0 ? g - v - 1 : count - 1 - v;
                if (g >= 0)
                    s = (bad == 1 || bad == 2) ? g : v;
                else
                    s = (bad == 1 || bad == 2) ? 0 : v;
                int ve = -1;
                for (int k = count - 1; k >= 0 && ve < 0; --k)
                    if (good(k)) ve = k;
                int ge = -1;
                for (int k = ve - 1; k >= 0 && ge < 0; --k)
                    if (good(k)) ge = k;
                // The far end is treated the same way, scanned backwards.
                const int bade = ge >= 0 ? ve - ge - 1 : ve;
                if (ge >= 0)
                    e = (bade == 1 || bade == 2) ? ge : ve;
                else
                    e = (bade == 1 || bade == 2) ? count - 1 : ve;
            }
            // Both sides are joined to the widest span, so an end is trimmed only where neither
            // side has its edge.
            start = std::min(start, s);
            end = std::max(end, e);
        }
        if (start != INT_MAX) {
            // A margin of half the side window is left outside the edges: a start of 7 with sw = 6
            // moves lo by 4. The ends can only move inwards.
            lo += std::max(start - sw / 2, 0);
            hi -= std::max(count - 1 - end - sw / 2, 0);
        }
        // 9. One-sided narrowing.
        bool has[2], none[2];
        for (int side = 0; side < 2; ++side) {
            int total = 0;
            for (const Seg& sg : segs[side])
                total += sg.end - sg.start + 1;
            // The shares are taken of the length before trimming, since count is not updated.
            has[side] = 100 * total > 80 * count;
            none[side] = 100 * total < 50 * count;
        }
        // With an edge along over 80 percent of one side and under 50 of the other, the box
        // shrinks to at most two pixels at the followed side. From 20 to 27 becomes 20 to 21 for
        // side 0 and 26 to 27 for side 1. Both cases can't apply at once.
        if (has[0] && none[1]) chi = std::min(chi, clo + 1);
        if (has[1] && none[0]) clo = std::max(clo, chi - 1);
        if (d == 1) {
            l.x0 = lo, l.x1 = hi, l.y0 = clo, l.y1 = chi;
        } else {
            l.y0 = lo, l.y1 = hi, l.x0 = clo, l.x1 = chi;
        }
    }
}

} // namespace glyphread::tables
