// Line groups of the cell stage and the links between neighbouring intersections: which lines
// reach which grid positions and how sure that is, long overhangs extended, dead ends removed, the
// steps between junctions and the corner scores of every intersection; then the clockwise outline
// search from every top-left corner.
#include "glyphread/Memory.h"
#include "tables/pipeline/CellWork.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace glyphread::tables::cells {

namespace {

// Along/across coordinates of a line: along the length and across it.
struct Axis {
    int a1, a2, c1, c2;
};
// A horizontal line from (10,50) to (200,52) gives a = 10..200 and c = 50..52; a vertical line
// swaps x and y, so the passes below need one body for both directions.
Axis axisOf(const HR_RULEDLINE& l, bool horizontal) {
    return horizontal ? Axis{l.x1, l.x2, l.y1, l.y2} : Axis{l.y1, l.y2, l.x1, l.x2};
}

// The entry at position i along the line's groups, in the line's own group g.
IsEntry& entryOf(IsTable& t, bool horizontal, int i, int g) {
    // Table positions are addressed column first. The running index is the column for a horizontal
    // line and the row for a vertical one, and the group fills the other place.
    return horizontal ? t.at(i, g) : t.at(g, i);
}

// Records the line as the source of the link in direction d: 0 right, 1 down, 2 left, 3 up. An
// existing link in that direction is overwritten, so the last line to claim it wins. Each link is
// stored from both ends, so callers pair this with a call on the neighbour for the opposite
// direction.
void setLink(IsEntry& e, int d, int score, const RlOrder& o, int pos) {
    e.flags |= linkBit(d);
    e.linkScore[d] = score;
    e.linkLine[d] = o.inputIndex;
    e.linkKind[d] = o.line->kind;
    e.linkPos[d] = pos;
}

int clampScore(int v) {
    return v < 0 ? 0 : v > 100 ? 100 : v;
}

} // namespace

// Orders lines across their length first and along it second, which is the order makeRlGroup
// relies on when it compares a line with its predecessors. The direction is taken from a alone, so
// horizontal and vertical lines must not be mixed in one array. Coordinate sums stand in for
// midpoints to keep half pixels: y 10..11 gives 21 and sorts after y 10..10 with 20.
int cmpRlOrder(const RlOrder& a, const RlOrder& b) {
    const HR_RULEDLINE& p = *a.line;
    const HR_RULEDLINE& q = *b.line;
    int k1, k2, m1, m2;
    if (a.isHorizontal) {
        k1 = p.y1 + p.y2, k2 = q.y1 + q.y2, m1 = p.x1 + p.x2, m2 = q.x1 + q.x2;
    } else {
        k1 = p.x1 + p.x2, k2 = q.x1 + q.x2, m1 = p.y1 + p.y2, m2 = q.y1 + q.y2;
    }
    if (k1 != k2) return k1 < k2 ? -1 : 1;
    if (m1 != m2) return m1 < m2 ? -1 : 1;
    return 0;
}

// Splits the ordered lines into groups that each become one row or column of the intersection
// table. Returns 1 only when the allocation fails; an empty input, or one with nothing but short
// lines, returns 0 with a null array. The caller owns the array in *groups.
int makeRlGroup(RlOrder* order, int32_t count, RlGroup** groups, int32_t* groupCount,
                const HR_CELL_PARAM& p) {
    *groups = nullptr;
    *groupCount = 0;
    if (count <= 0) return 0;
    // A line opens at most one group, so count entries are enough for the worst case.
    auto* g = static_cast<RlGroup*>(GR_CALLOC(size_t(count), sizeof(RlGroup)));
    if (!g) return 1;
    const int half = p.groupTolerance / 2;
    int n = 0, cur = -1;
    int64_t sum = 0, members = 0;
    // Closes the current group by averaging the centres of its members. It must run before sum and
    // members are reset, and once more after the loop for the last group.
    auto close = [&] {
        if (cur >= 0 && members > 0) {
            g[cur].centre = int32_t(sum / members);
            g[cur].index = cur;
        }
    };
    for (int i = 0; i < count; ++i) {
        RlOrder& o = order[i];
        const Axis ax = axisOf(*o.line, o.isHorizontal != 0);
        const bool thinAcross = ax.c2 - ax.c1 <= 1;
        const bool thinAlong = ax.a2 - ax.a1 <= 1;
        // Drops thin fragments: with shortLength 20, a line one pixel thick and 15 long gets group
        // -1. It stays in the order array, and the later passes skip it by that value.
        if ((thinAcross && ax.a2 - ax.a1 < p.shortLength) || (thinAlong && ax.c2 - ax.c1 < p.shortLength)) {
            o.group = -1;
            continue;
        }
        bool open = cur < 0;
        if (!open) {
            // Walks back through the members of the current group, stepping over dropped lines.
            // Reaching the start or an older group without an objection means the line joins.
            for (int j = i - 1; j >= 0; --j) {
                const RlOrder& m = order[j];
                if (m.group == -1) continue;
                if (m.group != cur) break;
                const Axis mx = axisOf(*m.line, o.isHorizontal != 0);
                if (std::abs(o.centre - m.centre) > p.groupTolerance) {
                    open = true;
                    break;
                }
                // The two lines run side by side for at least overlapTolerance. They may share a
                // group only if the gap across is at most half the group tolerance: with
                // groupTolerance 10, a gap of 6 opens a new group and 5 does not. Earlier members
                // must still be checked, hence the continue.
                if (mx.a2 - p.overlapTolerance >= ax.a1 && ax.a2 - p.overlapTolerance >= mx.a1) {
                    if (mx.c2 + half < ax.c1 || ax.c2 + half < mx.c1) {
                        open = true;
                        break;
                    }
                    continue;
                }
                // The lines follow each other end to end, so this is the continuation of a known
                // member and no older one needs a look.
                if (mx.a2 + half >= ax.a1 && ax.a2 + half >= mx.a1) break;
            }
        }
        if (open) {
            close();
            cur = n++;
            sum = 0;
            members = 0;
        }
        o.group = cur;
        sum += o.centre;
        ++members;
    }
    close();
    if (n == 0) {
        GR_FREE(g);
        return 0;
    }
    *groups = g;
    *groupCount = n;
    return 0;
}

// Allocates a zeroed table and returns 1 on failure, leaving the stored dimensions untouched.
// Release it with freeIsTable.
int initIsTable(IsTable* table, int32_t rowCount, int32_t columnCount) {
    table->entries = static_cast<IsEntry*>(GR_CALLOC(size_t(rowCount) * columnCount, sizeof(IsEntry)));
    if (!table->entries) return 1;
    table->rowCount = rowCount;
    table->columnCount = columnCount;
    // Zero is a valid input index, so a link without a line has to be marked with -1.
    for (int i = 0; i < rowCount * columnCount; ++i)
        for (int d = 0; d < 4; ++d)
            table->entries[i].linkLine[d] = -1;
    return 0;
}

void freeIsTable(IsTable* table) {
    if (table->entries) GR_FREE(table->entries);
    *table = IsTable{};
}

// Marks, for both directions, which grid positions a line covers when its ends are widened by
// spanMargin. setIsInfoRl reads these marks to decide where a line is crossed, so this has to run
// first. The comparisons are strict: a line ending at x = 100 with a margin of 5 covers a centre
// at 104 but not at 105.
void presetIsRlArea(IsTable& t, const RlOrder* horz, int32_t hn, const RlOrder* vert, int32_t vn,
                    const RlGroup* hg, const RlGroup* vg, const HR_CELL_PARAM& p) {
    for (int i = 0; i < hn; ++i) {
        const RlOrder& o = horz[i];
        if (o.group < 0) continue;
        for (int v = 0; v < t.columnCount; ++v)
            if (o.line->x1 - p.spanMargin < vg[v].centre && vg[v].centre < o.line->x2 + p.spanMargin)
                t.at(v, o.group).horzPresent = 1;
    }
    for (int i = 0; i < vn; ++i) {
        const RlOrder& o = vert[i];
        if (o.group < 0) continue;
        for (int h = 0; h < t.rowCount; ++h)
            if (o.line->y1 - p.spanMargin < hg[h].centre && hg[h].centre < o.line->y2 + p.spanMargin)
                t.at(o.group, h).vertPresent = 1;
    }
}

// Links the neighbouring positions that each line joins. It walks the crossed positions along the
// line, holds a start open at position u and closes it at a later crossing the line still reaches.
// The closing position may then start the next link. Scores are 100 when both ends are strong, 85
// when one is weak and 70 when both are.
void setIsInfoRl(IsTable& t, const RlOrder* order, int32_t n, const RlGroup* hg, const RlGroup* vg,
                 bool horizontal, const HR_CELL_PARAM& p) {
    const RlGroup* along = horizontal ? vg : hg;
    const int alongCount = horizontal ? t.columnCount : t.rowCount;
    const int fwd = horizontal ? 0 : 1, bwd = fwd + 2;
    for (int li = 0; li < n; ++li) {
        const RlOrder& o = order[li];
        if (o.group < 0) continue;
        const HR_RULEDLINE& l = *o.line;
        const Axis ax = axisOf(l, horizontal);
        const int pos = (ax.c1 + ax.c2 + 1) >> 1;
        // A position counts as crossed when a line of the other direction was marked there, even
        // if no link exists yet.
        auto crossed = [&](int i) {
            const IsEntry& e = entryOf(t, horizontal, i, o.group);
            return horizontal ? e.vertPresent != 0 : e.horzPresent != 0;
        };
        const int sMax = std::max(l.startExtA, l.startExtB), eMax = std::max(l.endExtA, l.endExtB);
        const int f = p.endTolerance + sMax;
        const int r = ax.a2 + p.endTolerance + eMax;
        bool open = false;
        int u = 0, startStrength = 0; // 2 strong, 1 weak
        // Tests whether the line begins early enough to start at position i. The tolerance is cut
        // to half the distance to the next position if that one is crossed, so that a line
        // beginning nearer to the next position is not pulled back to this one.
        auto tryStart = [&](int i) {
            const int v = along[i].centre;
            const int b0 =
                (i + 1 < alongCount && crossed(i + 1)) ? (along[i + 1].centre - v + 1) / 2 : p.reachTolerance;
            open = false;
            // A strong start uses the end tolerance plus the line's own start extension; a weak
            // one has to make do with the general reach tolerance.
            if (ax.a1 - std::min(f, b0) < v)
                startStrength = 2, open = true;
            else if (ax.a1 - std::min(p.reachTolerance, b0) < v)
                startStrength = 1, open = true;
            if (open) u = i;
        };
        bool first = true;
        for (int i = 0; i < alongCount; ++i) {
            if (!crossed(i)) continue;
            const int v = along[i].centre;
            if (first && i == 0) {
                first = false;
                tryStart(i);
                continue;
            }
            first = false;
            bool linked = false;
            // The line begins at or beyond this position, so a start held from before it cannot be
            // linked to it.
            if (ax.a1 >= v) open = false;
            if (open) {
                const bool strongEnd = v < r;
                const bool weakEnd = !strongEnd && v < ax.a2 + p.reachTolerance;
                if (!strongEnd && !weakEnd) continue; // stays open; nothing later can close it
                int b = 100;
                if (!(strongEnd && startStrength == 2)) {
                    const int s0 = along[u].centre;
                    const int X = weakEnd ? ax.a2 : v;
                    const int Y = startStrength == 1 ? ax.a1 : s0;
                    // With a weak end, the part the line really covers must exceed two thirds of
                    // the step. For positions 100 and 160 and a line from 110 to 150, 2 * 60 >= 3
                    // * 40 holds and the link is refused; ending at 151 gives 120 against 123 and
                    // it is accepted with 70.
                    if (2 * (v - s0) >= 3 * (X - Y)) continue; // rejected: stays open
                    b = (weakEnd && startStrength == 1) ? 70 : 85;
                }
                // Positions between u and i that are not crossed are linked through as well, so
                // the chain has no holes. The reduced score sits only on the two outer ends, where
                // the doubt is.
                for (int k = u; k < i; ++k) {
                    setLink(entryOf(t, horizontal, k, o.group), fwd, k == u ? b : 100, o, pos);
                    setLink(entryOf(t, horizontal, k + 1, o.group), bwd, k + 1 == i ? b : 100, o, pos);
                }
                linked = true;
                open = false;
            }
            if (i < alongCount - 1 && (!open || linked)) tryStart(i);
        }
    }
}

// Extends lines that run far past their outermost junction to grid positions just beyond their
// ends. It builds on the links of setIsInfoRl for both directions, since the junctions are found
// by their perpendicular links.
void checkIsInfoRl(IsTable& t, const RlOrder* order, int32_t n, const RlGroup* hg, const RlGroup* vg,
                   bool horizontal, const HR_CELL_PARAM& p) {
    const RlGroup* along = horizontal ? vg : hg;
    const int alongCount = horizontal ? t.columnCount : t.rowCount;
    const int fwd = horizontal ? 0 : 1, bwd = fwd + 2;
    const int perp = horizontal ? (linkBit(1) | linkBit(3)) : (linkBit(0) | linkBit(2));
    const int f = p.spanMargin;
    // The length over which the score falls off: a fifth of the extended overhang, held between a
    // fifth of the margin and the full margin, and at least 1 because it is used as a divisor.
    auto scaleOf = [&](int ext) {
        int s = ext / 5;
        if (ext >= 5 * f)
            s = f;
        else if (ext <= f)
            s = f / 5;
        return std::max(s, 1);
    };
    for (int li = 0; li < n; ++li) {
        const RlOrder& o = order[li];
        if (o.group < 0) continue;
        const Axis ax = axisOf(*o.line, horizontal);
        const int pos = (ax.c1 + ax.c2 + 1) >> 1;
        // The outermost positions this very line has linked; links set by other lines of the same
        // group do not count.
        int first = -1, last = -1;
        for (int i = 0; i < alongCount; ++i) {
            const IsEntry& e = entryOf(t, horizontal, i, o.group);
            if (first < 0 && (e.flags & linkBit(fwd)) && e.linkLine[fwd] == o.inputIndex) first = i;
            if ((e.flags & linkBit(bwd)) && e.linkLine[bwd] == o.inputIndex) last = i;
        }
        if (first < 0 || last < 0 || last < first) continue;
        // gi and hi are the first and last junctions in that range. Without one there is no point
        // to measure an overhang from.
        int gi = -1, hi = -1;
        for (int i = first; i <= last; ++i)
            if (entryOf(t, horizontal, i, o.group).flags & perp) {
                if (gi < 0) gi = i;
                hi = i;
            }
        if (gi < 0) continue;
        const int g = along[gi].centre, h = along[hi].centre;
        if (g - ax.a1 >= p.longLength && first > 0) {
            int farScore = -1;
            for (int k = first - 1; k >= 0; --k) {
                const int tpos = along[k].centre;
                const int gap = ax.a1 - tpos;
                // The gap to bridge must stay within the margin and below a quarter of the
                // overhang the line really has. Positions get farther away with each turn, so the
                // first failure ends the extension.
                if (gap > f || 4 * gap >= g - ax.a1) break;
                // The 110 leaves small gaps at full score. With a margin of 20, a total length of
                // 60 gives a scale of 12, so a gap of 6 scores 110 - 55 = 55 and a gap of 1 is
                // clamped to 100.
                const int score = clampScore(110 - gap * 110 / scaleOf(g - tpos));
                setLink(entryOf(t, horizontal, k, o.group), fwd, score, o, pos);
                setLink(entryOf(t, horizontal, k + 1, o.group), bwd, 100, o, pos);
                farScore = score;
            }
            // The junction takes over the score of the farthest extended position, so that its
            // corner scores reflect how doubtful the far end is.
            IsEntry& ge = entryOf(t, horizontal, gi, o.group);
            if (farScore >= 0 && (ge.flags & linkBit(bwd))) ge.linkScore[bwd] = farScore;
        }
        if (ax.a2 - h >= p.longLength && last < alongCount - 1) {
            int farScore = -1;
            for (int k = last + 1; k < alongCount; ++k) {
                const int upos = along[k].centre;
                const int gap = upos - ax.a2;
                // The same quarter rule as at the start, written with total lengths: 4 * (upos -
                // h) >= 5 * (a2 - h) equals 4 * gap >= a2 - h.
                if (gap > f || 4 * (upos - h) >= 5 * (ax.a2 - h)) break;
                const int score = upos == h ? 100 : clampScore(110 - gap * 110 / scaleOf(upos - h));
                setLink(entryOf(t, horizontal, k - 1, o.group), fwd, 100, o, pos);
                setLink(entryOf(t, horizontal, k, o.group), bwd, score, o, pos);
                farScore = score;
            }
            IsEntry& he = entryOf(t, horizontal, hi, o.group);
            if (farScore >= 0 && (he.flags & linkBit(fwd))) he.linkScore[fwd] = farScore;
        }
    }
}

namespace {
// Column and row steps for right, down, left and up, in link direction order. Adding 1 turns
// clockwise and adding 2 gives the opposite direction.
const int kStepC[4] = {1, 0, -1, 0};
const int kStepR[4] = {0, 1, 0, -1};

// Returns the direction of the only link, or -1 when there is none or more than one.
int singleLinkDir(const IsEntry& e) {
    int d = -1, n = 0;
    for (int k = 0; k < 4; ++k)
        if (e.flags & linkBit(k)) d = k, ++n;
    return n == 1 ? d : -1;
}

void clearLink(IsEntry& e, int d) {
    e.flags &= ~linkBit(d);
    e.linkScore[d] = 0;
    e.linkLine[d] = -1;
}
} // namespace

// Removes dead ends, which cannot be part of a closed outline. Each removal may leave the
// neighbour with a single link, so the chain is followed until a position with no link or at least
// two remains. Every turn clears a link, so the loop ends.
void delSingleHline(IsTable& t) {
    for (int c = 0; c < t.columnCount; ++c)
        for (int r = 0; r < t.rowCount; ++r) {
            int vc = c, vr = r;
            int d;
            while ((d = singleLinkDir(t.at(vc, vr))) >= 0) {
                clearLink(t.at(vc, vr), d);
                const int nc = vc + kStepC[d], nr = vr + kStepR[d];
                if (nc < 0 || nr < 0 || nc >= t.columnCount || nr >= t.rowCount) break;
                // The neighbour's link back must go too, or the two ends would disagree about the
                // connection.
                clearLink(t.at(nc, nr), (d + 2) % 4);
                vc = nc, vr = nr;
            }
        }
}

// Gives each intersection its own centre from the lines that meet there: vertical links supply x,
// horizontal ones y. Two positions are averaged with rounding up (101 and 104 give 103), and a
// zero position counts as not set. The group centre is used when neither side has one.
void setLocalCenter(IsTable& t, const RlGroup* vg, const RlGroup* hg) {
    auto mean = [](int a, int b, int fallback) {
        if (a != 0 && b != 0) return (a + b + 1) / 2;
        if (a != 0) return a;
        if (b != 0) return b;
        return fallback;
    };
    for (int c = 0; c < t.columnCount; ++c)
        for (int r = 0; r < t.rowCount; ++r) {
            IsEntry& e = t.at(c, r);
            e.localX = mean(e.linkPos[1], e.linkPos[3], vg[c].centre);
            e.localY = mean(e.linkPos[0], e.linkPos[2], hg[r].centre);
        }
}

// Stores the distance from a junction to the next one on the same line, at both ends, passing over
// points without side links. Junctions in rows 1 and 4 with plain points between them get
// nextStep[1] = 3 and nextStep[3] = 3. A break in the links leaves the step as it was.
void setNextHline(IsTable& t) {
    const int R = linkBit(0), D = linkBit(1), L = linkBit(2), U = linkBit(3);
    for (int c = 0; c < t.columnCount; ++c)
        for (int b = 0; b < t.rowCount; ++b) {
            const IsEntry& s = t.at(c, b);
            if (!(s.flags & D) || !(s.flags & (R | L))) continue;
            for (int j = b + 1; j < t.rowCount; ++j) {
                const IsEntry& e = t.at(c, j);
                if (!(e.flags & U)) break;
                if (e.flags & (R | L)) {
                    t.at(c, b).nextStep[1] = j - b;
                    t.at(c, j).nextStep[3] = j - b;
                    break;
                }
            }
        }
    for (int r = 0; r < t.rowCount; ++r)
        for (int b = 0; b < t.columnCount; ++b) {
            const IsEntry& s = t.at(b, r);
            if (!(s.flags & R) || !(s.flags & (D | U))) continue;
            for (int j = b + 1; j < t.columnCount; ++j) {
                const IsEntry& e = t.at(j, r);
                if (!(e.flags & L)) break;
                if (e.flags & (D | U)) {
                    t.at(b, r).nextStep[0] = j - b;
                    t.at(j, r).nextStep[2] = j - b;
                    break;
                }
            }
        }
}

// Turns the four link scores of each intersection into the corner bits and scores that the outline
// search follows. It works from the scores rather than the link bits, so a link with score 0
// counts as absent. It has to run after all link changes.
void setIsEdge(IsTable& t) {
    for (int i = 0; i < t.columnCount * t.rowCount; ++i) {
        IsEntry& e = t.entries[i];
        std::memset(e.cornerScore, 0, sizeof e.cornerScore);
        // Keeps the top four bits and clears the corner bits, so the function can be run again.
        e.flags &= 0xF000;
        const int R = e.linkScore[0], D = e.linkScore[1], L = e.linkScore[2], U = e.linkScore[3];
        int f = 0;
        // Convex corners need just their two links: top left, top right, bottom right, bottom
        // left.
        if (R && D) f |= 0x1;
        if (D && L) f |= 0x2;
        if (L && U) f |= 0x4;
        if (U && R) f |= 0x8;
        // Inner corners, where the outline turns away from the cell. The two other links would cut
        // into the cell, so neither may be at full strength.
        if ((f & 0x4) && R != 100 && D != 100) f |= 0x10;
        if ((f & 0x8) && D != 100 && L != 100) f |= 0x20;
        if ((f & 0x1) && L != 100 && U != 100) f |= 0x40;
        if ((f & 0x2) && U != 100 && R != 100) f |= 0x80;
        // Straight passes: the line continues in both directions and the link on the cell's side
        // is not full. A side link of 100 gives no pass bit, which ends the search's walk there.
        if (D && U) {
            if (R != 100) f |= 0x100;
            if (L != 100) f |= 0x400;
        }
        if (R && L) {
            if (D != 100) f |= 0x200;
            if (U != 100) f |= 0x800;
        }
        e.flags |= f;
        auto put = [&](int bit, int byte, int64_t v) {
            if (f & bit) e.cornerScore[byte] = uint8_t(v);
        };
        // Each product is scaled back to 0..100. Two links of 85 give a corner of 72; a pass with
        // full through links and a side link of 70 gives 30.
        put(0x1, 0, R * D / 100);
        put(0x2, 1, D * L / 100);
        put(0x4, 2, L * U / 100);
        put(0x8, 3, U * R / 100);
        put(0x10, 4, int64_t(100 - R) * (100 - D) * U * L / 1000000);
        put(0x20, 5, int64_t(100 - D) * (100 - L) * R * U / 1000000);
        put(0x40, 6, int64_t(100 - L) * (100 - U) * D * R / 1000000);
        put(0x80, 7, int64_t(100 - U) * (100 - R) * L * D / 1000000);
        put(0x100, 8, (100 - R) * U * D / 10000);
        put(0x200, 9, (100 - D) * R * L / 10000);
        put(0x400, 10, (100 - L) * D * U / 10000);
        put(0x800, 11, (100 - U) * L * R / 10000);
    }
}

// Picks the line positions and, if asked for, the line indices behind a corner code. A convex
// corner and the inner corner made of the same two links share a case. An unknown code returns 0
// and leaves the outputs unset.
int getIsXy(const IsEntry& e, int code, int* x, int* y, int* vertLine, int* horzLine) {
    int xd, yd;
    switch (code) {
    case 1:
    case 64:
        xd = 1, yd = 0;
        break;
    case 2:
    case 128:
        xd = 1, yd = 2;
        break;
    case 4:
    case 16:
        xd = 3, yd = 2;
        break;
    case 8:
    case 32:
        xd = 3, yd = 0;
        break;
    default:
        return 0;
    }
    *x = e.linkPos[xd];
    *y = e.linkPos[yd];
    if (vertLine) *vertLine = e.linkLine[xd];
    if (horzLine) *horzLine = e.linkLine[yd];
    return 1;
}

void freePath(ExtCellPath& path) {
    if (path.points) GR_FREE(path.points);
    if (path.boxes) GR_FREE(path.boxes);
    path.points = nullptr;
    path.boxes = nullptr;
}

// Frees the points and boxes of every allocated path before the path arrays and the table itself.
// An empty table is left alone.
void freeCandTable(CandTable* cands) {
    if (!cands->cands) return;
    for (int i = 0; i < cands->columnCount * cands->rowCount; ++i) {
        ExtCellCand& c = cands->cands[i];
        for (int k = 0; k < c.allocCount; ++k)
            freePath(c.paths[k]);
        if (c.paths) GR_FREE(c.paths);
    }
    GR_FREE(cands->cands);
    *cands = CandTable{};
}

namespace {

// These tables are indexed by the walking direction. Going right, a convex turn needs a top right
// corner (0x2), an inner turn 0x10 and a straight pass 0x200.
const int kConvexBit[4] = {0x2, 0x4, 0x8, 0x1};
const int kConvexByte[4] = {1, 2, 3, 0};
const int kConcaveBit[4] = {0x10, 0x20, 0x40, 0x80};
const int kConcaveByte[4] = {4, 5, 6, 7};
const int kPassBit[4] = {0x200, 0x400, 0x800, 0x100};
const int kSideLink[4] = {0x2000, 0x4000, 0x8000, 0x1000};
const int kPassByte[4] = {9, 10, 11, 8};

// Depth-first search for closed outlines from one top left corner. points is a shared buffer owned
// by the caller, overwritten as branches are tried, so each finished outline is copied out.
struct Search {
    IsTable& t;
    IsIdx* points;
    ExtCellPath* paths = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    int startC, startR, maxPoints;

    // Stores a copy of the first k points as a finished path. The score is the mean over corners
    // and counted passes: four corners of 100 and one pass of 100 give 500 / 5 = 100. The
    // perimeter is in grid steps and wraps from the last point to the first. Returns 1 when memory
    // runs out.
    int append(int k, int a, int g) {
        if (count == capacity) {
            const int cap = capacity ? capacity * 2 : 8;
            auto* np = static_cast<ExtCellPath*>(GR_REALLOC(paths, size_t(cap) * sizeof(ExtCellPath)));
            if (!np) return 1;
            paths = np;
            capacity = cap;
        }
        ExtCellPath path{};
        path.points = static_cast<IsIdx*>(GR_MALLOC(size_t(std::max(k, 1)) * sizeof(IsIdx)));
        if (!path.points) return 1;
        std::memcpy(path.points, points, size_t(k) * sizeof(IsIdx));
        path.pointCount = k;
        path.passCount = a;
        path.scoreSum = g;
        path.score = k + a > 0 ? g / (k + a) : 0;
        for (int i = 0; i < k; ++i) {
            const IsIdx& p = points[i];
            const IsIdx& q = points[(i + 1) % k];
            path.perimeter += std::abs(p.column - q.column) + std::abs(p.row - q.row);
        }
        paths[count++] = path;
        return 0;
    }

    // Walks from (v, h) in direction d and calls itself at each possible turn. k counts corners, a
    // passes, and g sums the scores. d is not reduced modulo 4: it adds 1 for a convex turn and
    // takes 1 for an inner one, so a clockwise outline closes at the start with d = 4. A return of
    // 1 means out of memory, not success.
    int run(int k, int a, int d, int v, int h, int g) {
        if (d < -1 || k > maxPoints) return 0;
        // This test has to come before the visited test, because the start is marked during the
        // whole search. A plain rectangle arrives here with k = 4 and the start corner as its last
        // point.
        if (v == startC && h == startR && d == 4) return append(k, a, g);
        IsEntry& self = t.at(v, h);
        if (self.visited) return 0;
        self.visited = 1;
        std::vector<IsEntry*> marks{&self};
        // Marks belong to the current branch only and are taken back on each way out, so other
        // branches can use the same intersections.
        auto unmark = [&] {
            for (IsEntry* e : marks)
                e->visited = 0;
        };
        // d can be -1 after an inner turn, so the remainder is brought back into 0..3.
        const int dd = ((d % 4) + 4) % 4;
        int w = 0, q = 0;
        for (int c = v + kStepC[dd], r = h + kStepR[dd];
             c >= 0 && r >= 0 && c < t.columnCount && r < t.rowCount; c += kStepC[dd], r += kStepR[dd]) {
            IsEntry& e = t.at(c, r);
            // On the way up, the walk stops at a top left corner above the start row and at any
            // point of the start row left of the start. Such outlines belong to the search from
            // that other corner.
            if (dd == 3 && (((e.flags & 0x1) && r < startR) || (r == startR && c < startC))) break;
            // Both turns are tried before walking on, so one intersection can lead to several
            // outlines. The buffer holds maxPoints + 2 entries, which covers index k here.
            if ((e.flags & kConvexBit[dd]) && k < maxPoints + 1) {
                points[k] = IsIdx{c, r, kConvexBit[dd]};
                if (run(k + 1, a + q, d + 1, c, r,
                        g + w + std::min<int>(100, e.cornerScore[kConvexByte[dd]]))) {
                    unmark();
                    return 1;
                }
            }
            if ((e.flags & kConcaveBit[dd]) && k < maxPoints + 1) {
                points[k] = IsIdx{c, r, kConcaveBit[dd]};
                if (run(k + 1, a + q, d - 1, c, r,
                        g + w + std::min<int>(100, e.cornerScore[kConcaveByte[dd]]))) {
                    unmark();
                    return 1;
                }
            }
            if (!(e.flags & kPassBit[dd])) break;
            if (e.flags & kSideLink[dd]) {
                // The pass score of one stretch is capped at 100 while q counts every pass. Two
                // full passes on one side of a perfect rectangle give 500 / 6 = 83, so outlines
                // running past side lines rank lower.
                w = std::min(100, w + e.cornerScore[kPassByte[dd]]);
                ++q;
                // Only points marked here are remembered, so the clean-up does not release a mark
                // held by an outer call.
                if (!e.visited) {
                    e.visited = 1;
                    marks.push_back(&e);
                }
            }
        }
        unmark();
        return 0;
    }
};

// Pulls the lines behind each corner so that their range touches the box around the outline's
// local centres. For a box from x = 100 to 300, a line starting at 320 is moved to start at 300
// and one ending at 90 to end at 100; a line at 150..250 stays. The table itself is not changed.
void adjustExtCell(const IsTable& t, Lines& lines, ExtCellPath* paths, int count) {
    for (int i = 0; i < count; ++i) {
        const ExtCellPath& path = paths[i];
        if (path.pointCount == 0) continue;
        int minX = 0x7fffffff, minY = 0x7fffffff, maxX = -1, maxY = -1;
        for (int k = 0; k < path.pointCount; ++k) {
            const IsEntry& e = t.at(path.points[k].column, path.points[k].row);
            minX = std::min(minX, e.localX), maxX = std::max(maxX, e.localX);
            minY = std::min(minY, e.localY), maxY = std::max(maxY, e.localY);
        }
        auto stretch = [&](HR_RULEDLINE& l) {
            l.x1 = uint16_t(std::min<int>(l.x1, maxX));
            l.x2 = uint16_t(std::max<int>(l.x2, minX));
            l.y1 = uint16_t(std::min<int>(l.y1, maxY));
            l.y2 = uint16_t(std::max<int>(l.y2, minY));
        };
        for (int k = 0; k < path.pointCount; ++k) {
            int x, y, vl, hl;
            if (!getIsXy(t.at(path.points[k].column, path.points[k].row), path.points[k].code, &x, &y, &vl,
                         &hl))
                continue;
            // The range checks also filter out -1, the mark of a link without a line.
            if (vl >= 0 && vl < lines.vertCount) stretch(lines.vert[vl]);
            if (hl >= 0 && hl < lines.horzCount) stretch(lines.horz[hl]);
        }
    }
}

} // namespace

// Runs the search from each top left corner and keeps the best outlines in the candidate table.
// setIsEdge and setLocalCenter must have run. A return of 1 means out of memory; candidates stored
// for earlier corners stay in the table for the caller to free.
int searchOutlines(IsTable& t, CandTable& cands, Lines& lines, const HR_CELL_PARAM& p) {
    for (int h = 0; h < t.rowCount; ++h)
        for (int v = 0; v < t.columnCount; ++v) {
            if (!(t.at(v, h).flags & 0x1)) continue;
            auto* buffer = static_cast<IsIdx*>(GR_CALLOC(size_t(p.maxPoints) + 2, sizeof(IsIdx)));
            if (!buffer) return 1;
            Search s{t, buffer, nullptr, 0, 0, v, h, p.maxPoints};
            const int rc = s.run(0, 0, 0, v, h, 0);
            GR_FREE(buffer);
            if (rc) {
                for (int k = 0; k < s.count; ++k)
                    freePath(s.paths[k]);
                if (s.paths) GR_FREE(s.paths);
                return 1;
            }
            // Best score first, fewer corners on a tie; equal paths keep the order in which they
            // were found.
            if (s.count > 1)
                std::stable_sort(s.paths, s.paths + s.count, [](const ExtCellPath& a, const ExtCellPath& b) {
                    if (a.score != b.score) return a.score > b.score;
                    return a.pointCount < b.pointCount;
                });
            // The points of the dropped paths are freed here, since the table records just the
            // five that are kept and would not release the rest.
            if (s.count > 5) {
                for (int k = 5; k < s.count; ++k)
                    freePath(s.paths[k]);
                s.count = 5;
            }
            if (s.count > 0) {
                // Ownership of the path array passes to the table, to be released by
                // freeCandTable.
                cands.at(v, h) = ExtCellCand{s.count, s.count, s.paths};
                adjustExtCell(t, lines, s.paths, s.count);
            } else if (s.paths) {
                GR_FREE(s.paths);
            }
        }
    return 0;
}

} // namespace glyphread::tables::cells
