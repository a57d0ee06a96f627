// Ruled lines from cell lines. The merge runs per direction over the lines sorted along it: every
// line that still heads its own group absorbs the lines it continues, duplicates or contains, a
// dotted line trims a solid one it overlaps instead, and widths are averaged over the group.
#include "tables/pipeline/RuledLine.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace glyphread::tables {

namespace {

constexpr int kDotted = 1;
// Marks lines made from cell kind 4 during merging, where two of them are compared across with
// lineAlong instead of lineAcross. EkMakeRuledLine turns it back to 0 in kind, but not in kind2.
constexpr int kBorder = 100;

// No cell kind yields kDotted, so dotted lines reach the merge only through lines already in the
// caller's arrays.
int convertKind(int k) {
    if (k == 3) return 4;
    if (k == 4) return kBorder;
    return 0;
}

// A strict kind of 1, 3 or 4 decides by itself, and any other value falls back to the plain kind.
// So kind 3 with strict kind 1 gives 0, and kind 4 with strict kind 2 gives kBorder.
int convertKind2(int kind, int kind2) {
    if (kind2 == kind) return convertKind(kind);
    switch (kind2) {
    case 1:
        return 0;
    case 3:
        return 4;
    case 4:
        return kBorder;
    default:
        return convertKind(kind);
    }
}

bool compatible(int a, int b) {
    return a == b || (a == 0 && b == kBorder) || (a == kBorder && b == 0);
}

int startOf(const HR_RULEDLINE& l, int d) {
    return d == 1 ? l.x1 : l.y1;
}
int endOf(const HR_RULEDLINE& l, int d) {
    return d == 1 ? l.x2 : l.y2;
}
int lengthOf(const HR_RULEDLINE& l, int d) {
    return endOf(l, d) - startOf(l, d) + 1;
}

// Cell lines of kind k beside line i near its middle.
int chkNearBdrCl(const EK_CELL_LINE_INFO& info, int i, int k, int len) {
    const EK_CELL_LINE& a = info.lines[i];
    int n = 0;
    for (int j = 0; j < info.count; ++j) {
        if (j == i) continue;
        const EK_CELL_LINE& b = info.lines[j];
        if (b.kind != k) continue;
        if (a.direction == 1) {
            // A neighbour counts if it covers this middle, is itself shorter than len and lies
            // less than len / 2 away across. The distance is negative for overlapping lines, so
            // these count as near too.
            const int m = (a.left + a.right) / 2;
            if (b.left <= m && m <= b.right && std::max(b.top - a.bottom, a.top - b.bottom) < len / 2 &&
                b.right - b.left + 1 < len)
                ++n;
        } else {
            const int m = (a.top + a.bottom) / 2;
            if (b.top <= m && m <= b.bottom && std::max(b.left - a.right, a.left - b.right) < len / 2 &&
                b.bottom - b.top + 1 < len)
                ++n;
        }
    }
    return n;
}

// The allowance at one end: how far the corner found there lies from the line's end, at most T.
int allowance(int corner, int pos, int tol) {
    // A negative corner means none was found, and half the tolerance is used. With tol 10 and pos
    // 100, corner 104 gives 4, corner 130 gives 10 and corner -1 gives 5.
    return std::min(corner >= 0 ? std::abs(corner - pos) : tol / 2, tol);
}

// Appends one ruled line for each cell line that passes the filters. Returns 1 when the array
// cannot grow, and the lines appended so far stay. A null info counts as no lines.
int addRuledLine(const EK_CELL_LINE_INFO* info, int32_t* count, HR_RULEDLINE** lines,
                 const EK_CAND_PARAM& p) {
    if (!info) return 0;
    const int L = p.lineMinLen, T = p.endTol;
    for (int i = 0; i < info->count; ++i) {
        const EK_CELL_LINE& c = info->lines[i];
        const int len = std::max(c.endY - c.startY, c.endX - c.startX) + 1;
        // Short lines are dropped when they stand alone or sit among similar short ones: a whole
        // label with neither end joined, a line with two short kind 1 neighbours, or a kind 4 line
        // with one short kind 4 neighbour. Kind 4 is tested up to twice the minimum length, the
        // others up to once.
        if (c.wholeLabel != 0 && !c.startJoined && !c.endJoined && len < 2 * L) continue;
        if (c.kind != 4 && len < L && chkNearBdrCl(*info, i, 1, L) >= 2) continue;
        if (c.kind == 4 && len < 2 * L && chkNearBdrCl(*info, i, 4, L) >= 1) continue;
        if (c.kind == 5) continue;
        const bool h = c.direction == 1;
        HR_RULEDLINE r{};
        // The two corner flags choose which of the A and B extensions are set. Both take the same
        // allowance, and without a flag they stay 0.
        if (c.startCorner1 || c.startCorner2) {
            const int a = allowance(c.startCrossPos, h ? c.startX : c.startY, T);
            r.startExtA = clipPos(c.startCorner1 ? a : 0);
            r.startExtB = clipPos(c.startCorner2 ? a : 0);
        }
        if (c.endCorner1 || c.endCorner2) {
            const int a = allowance(c.endCrossPos, h ? c.endX : c.endY, T);
            r.endExtA = clipPos(c.endCorner1 ? a : 0);
            r.endExtB = clipPos(c.endCorner2 ? a : 0);
        }
        r.x1 = clipPos(c.startX);
        r.y1 = clipPos(c.startY);
        r.x2 = clipPos(c.endX);
        r.y2 = clipPos(c.endY);
        r.width = int32_t(c.width);
        r.kind = convertKind(c.kind);
        r.kind2 = convertKind2(c.kind, c.strictKind);
        // Must not be negative, because the merge uses -1 to mark absorbed lines and drops them.
        r.index = *count;
        r.score = 100;
        if (appendRuledLine(count, lines, r) != 0) return 1;
    }
    return 0;
}

// A solid line that stops a few pixels short of a line of the other direction crossing its path
// reaches that line's centre. The rule that is only the lower border of a shaded header shows no dark
// pixels beside the black rules crossing it, so its cell lines stop short of every crossing and of
// the frame; reaching the crossings lets the pieces merge into one rule that runs to the frame.
// Only lines appended from cell lines from index `from` on move; lines that touch or pass the crossing
// line stay as they are.
void reachCrossingLines(HR_RULEDLINE* lines, int from, int count, const HR_RULEDLINE* cross, int crossCount,
                        int d, const EK_CAND_PARAM& p) {
    const int reach = p.lineAlong, across = p.lineAcross;
    for (int i = from; i < count; ++i) {
        HR_RULEDLINE& l = lines[i];
        if (l.kind != 0 && l.kind != kBorder) continue;
        const int s = startOf(l, d), e = endOf(l, d);
        // The centre across the direction decides whether the crossing line's extent, widened by
        // lineAcross at both ends, meets this line's path.
        const int c = d == 1 ? (l.y1 + l.y2) / 2 : (l.x1 + l.x2) / 2;
        int newStart = s, newEnd = e;
        for (int k = 0; k < crossCount; ++k) {
            const HR_RULEDLINE& x = cross[k];
            // Its position along this line, and its extent across it.
            const int pos = d == 1 ? (x.x1 + x.x2) / 2 : (x.y1 + x.y2) / 2;
            const int lo = d == 1 ? std::min(x.y1, x.y2) : std::min(x.x1, x.x2);
            const int hi = d == 1 ? std::max(x.y1, x.y2) : std::max(x.x1, x.x2);
            if (c < lo - across || c > hi + across) continue;
            // pos is the crossing line's centre, so half its width is added to measure the gap
            // from its near edge. With reach 6 and width 4, a line starting at 100 reaches a
            // crossing at 93, since 7 <= 8.
            const int half = std::max(x.width, 1) / 2;
            // Distances are taken from the original ends s and e, so one move cannot bring a
            // further crossing into reach. Among several crossings in reach, the farthest wins.
            if (pos < s && s - pos <= reach + half) newStart = std::min(newStart, pos);
            if (pos > e && pos - e <= reach + half) newEnd = std::max(newEnd, pos);
        }
        if (d == 1)
            l.x1 = clipPos(newStart), l.x2 = clipPos(newEnd);
        else
            l.y1 = clipPos(newStart), l.y2 = clipPos(newEnd);
    }
}

// A sorted entry pointing into the line array, which therefore must not be reallocated during the
// merge. group is the sorted position of the line that absorbed this one, and equals its own
// position while the line heads a group. entryWidth keeps the width from before the averaging.
struct Item {
    HR_RULEDLINE* line;
    int entryWidth;
    int group;
};

// Orders by start and end along the direction, then by position across, width and kind. The index
// comes last to settle lines that are otherwise equal, as std::sort does not keep their order.
int compareLines(const HR_RULEDLINE& a, const HR_RULEDLINE& b, int d) {
    const int ka[7] = {d == 1 ? std::min(a.x1, a.x2) : std::min(a.y1, a.y2),
                       d == 1 ? std::max(a.x1, a.x2) : std::max(a.y1, a.y2),
                       d == 1 ? std::min(a.y1, a.y2) : std::min(a.x1, a.x2),
                       d == 1 ? std::max(a.y1, a.y2) : std::max(a.x1, a.x2),
                       a.width,
                       a.kind,
                       a.index};
    const int kb[7] = {d == 1 ? std::min(b.x1, b.x2) : std::min(b.y1, b.y2),
                       d == 1 ? std::max(b.x1, b.x2) : std::max(b.y1, b.y2),
                       d == 1 ? std::min(b.y1, b.y2) : std::min(b.x1, b.x2),
                       d == 1 ? std::max(b.y1, b.y2) : std::max(b.x1, b.x2),
                       b.width,
                       b.kind,
                       b.index};
    for (int i = 0; i < 7; ++i)
        if (ka[i] != kb[i]) return ka[i] < kb[i] ? -1 : 1;
    return 0;
}

enum class Relation { EndToEnd, Aligned, L2InL1, L1InL2, Partial };

// Grows l1 to cover both lines. Each outer end is taken over whole, with its position across and
// its extensions, so these stay matched.
void mergeInto(HR_RULEDLINE& l1, HR_RULEDLINE& l2, int d, bool l2Dominant) {
    // Both lengths are needed as weights for the score and must be read before l1 grows. Lengths
    // 300 and 100 with scores 100 and 80 give 38000 / 400 = 95.
    const int a = lengthOf(l1, d), b = lengthOf(l2, d);
    if (startOf(l2, d) < startOf(l1, d)) {
        l1.x1 = l2.x1;
        l1.y1 = l2.y1;
        l1.startExtA = l2.startExtA;
        l1.startExtB = l2.startExtB;
    }
    if (endOf(l2, d) > endOf(l1, d)) {
        l1.x2 = l2.x2;
        l1.y2 = l2.y2;
        l1.endExtA = l2.endExtA;
        l1.endExtB = l2.endExtB;
    }
    l1.width = (l1.width + l2.width + 1) / 2;
    l1.score = a + b > 0 ? (a * l1.score + b * l2.score) / (a + b) : l1.score;
    // Marks l2 as absorbed; the merge removes it when it closes the gaps in the array.
    l2.index = -1;
    const int k1 = l1.kind, k2 = l2.kind;
    // The dominant line supplies the kind, and a differing kind of the other is kept as kind2.
    // With equal kinds, a dominant l2 passes on its kind2 instead.
    if (l2Dominant) {
        if (k1 == k2) {
            l1.kind2 = l2.kind2;
        } else {
            l1.kind2 = k1;
            l1.kind = k2;
        }
    } else if (k1 != k2) {
        l1.kind2 = k2;
    }
}

} // namespace

// Grows the array by one element. On failure it returns 1 with *lines and *count unchanged. The
// line passed in must not be an element of *lines, because the array may move before the copy.
int appendRuledLine(int32_t* count, HR_RULEDLINE** lines, const HR_RULEDLINE& line) {
    auto* p = static_cast<HR_RULEDLINE*>(GR_REALLOC(*lines, sizeof(HR_RULEDLINE) * (size_t(*count) + 1)));
    if (!p) return 1;
    p[*count] = line;
    *lines = p;
    ++*count;
    return 0;
}

// Each end is limited only on its own side of the area, and no line is removed, so the count and
// the indices stay valid.
void foldLinePos(HR_RULEDLINE* lines, int32_t count, const VUMOOCR_AREA_SEL& a) {
    for (int i = 0; i < count; ++i) {
        HR_RULEDLINE& l = lines[i];
        l.x1 = std::max(l.x1, a.left);
        l.y1 = std::max(l.y1, a.top);
        l.x2 = std::min(l.x2, a.right);
        l.y2 = std::min(l.y2, a.bottom);
    }
}

// Cuts t back where k covers one of its ends, and leaves k alone. With k from 100 to 200, a t from
// 150 to 300 becomes 201 to 300. A t from 120 to 180 lies inside k and shrinks to the single
// position 180. A t reaching past k at both ends is unchanged.
void excludeRL(const HR_RULEDLINE& k, HR_RULEDLINE& t, int d) {
    const int ks = startOf(k, d), ke = endOf(k, d);
    int ts = startOf(t, d), te = endOf(t, d);
    if (ks < ts && ts < ke) ts = std::min(ke + 1, te);
    if (ks < te && te < ke) te = std::max(ks - 1, ts);
    if (d == 1) {
        t.x1 = clipPos(ts);
        t.x2 = clipPos(te);
    } else {
        t.y1 = clipPos(ts);
        t.y2 = clipPos(te);
    }
}

} // namespace glyphread::tables

using namespace glyphread::tables;

extern "C" {

// Merges the lines of one direction in place, with d 1 for horizontal and 2 for vertical. Returns
// 1 if the work array cannot be allocated, before any line is changed; missing or empty input
// returns 0.
int32_t EkMergeNearRuledLine(int32_t* count, HR_RULEDLINE** lines, const EK_CAND_PARAM* param, int32_t d) {
    if (!count || !lines || !param || *count <= 0 || !*lines) return 0;
    const int n = *count;
    auto* items = static_cast<Item*>(GR_CALLOC(size_t(n), sizeof(Item)));
    if (!items) return 1;
    HR_RULEDLINE* arr = *lines;
    for (int i = 0; i < n; ++i)
        items[i] = {&arr[i], arr[i].width, 0};
    std::sort(items, items + n,
              [d](const Item& a, const Item& b) { return compareLines(*a.line, *b.line, d) < 0; });
    for (int i = 0; i < n; ++i) {
        items[i].group = i;
        // Widths are held in tenths while merging, so that repeated averaging loses less to
        // rounding. Every line must be scaled back below.
        items[i].line->width *= 10;
    }
    const int along = param->lineAlong, across = param->lineAcross;
    for (int i = 0; i < n; ++i) {
        if (items[i].group != i) continue;
        HR_RULEDLINE& l1 = *items[i].line;
        // Starts at 0, so a later head can also take in an earlier one. l1 grows as it absorbs,
        // and the lengths and ends are read again for each j.
        for (int j = 0; j < n; ++j) {
            if (j == i || items[j].group != j) continue;
            HR_RULEDLINE& l2 = *items[j].line;
            const int len1 = lengthOf(l1, d), len2 = lengthOf(l2, d);
            // The tolerance along the line shrinks with the shorter line. Lengths 400 and 80 with
            // lineAlong 15 give min(10, 15) = 10, which keeps short pieces from joining over large
            // gaps.
            const int D = std::min(std::min(len1, len2) / 8, along);
            const int s1 = startOf(l1, d), e1 = endOf(l1, d), s2 = startOf(l2, d), e2 = endOf(l2, d);
            if (s2 - e1 > D || s1 - e2 > D) continue;
            const int t = l1.kind == kBorder && l2.kind == kBorder ? along : across;
            if (d == 1 ? (l2.y1 - l1.y2 > t || l1.y1 - l2.y2 > t) : (l2.x1 - l1.x2 > t || l1.x1 - l2.x2 > t))
                continue;
            // The overlap along the direction; it is negative when there is a gap.
            const int o = std::min(e1, e2) - std::max(s1, s2);
            // EndToEnd also takes overlaps of up to D. For vertical lines, l2 still counts as
            // inside l1 when it sticks out by less than D, while l1 is inside l2 only if l2 passes
            // it by more than D at both ends. Horizontal containment has no such slack.
            Relation rel;
            if (o <= D)
                rel = Relation::EndToEnd;
            else if (std::abs(s1 - s2) < D && std::abs(e1 - e2) < D)
                rel = Relation::Aligned;
            else if (d == 1 ? (s1 < s2 && e2 < e1) : (s1 - D < s2 && e2 < e1 + D))
                rel = Relation::L2InL1;
            else if (d == 1 ? (s2 < s1 && e1 < e2) : (s2 < s1 - D && e1 + D < e2))
                rel = Relation::L1InL2;
            else
                rel = Relation::Partial;
            const bool l1Shorter = len1 < len2;
            bool merge = false;
            if (compatible(l1.kind, l2.kind)) {
                merge = true;
            } else if (rel == Relation::EndToEnd) {
                // Pieces that follow each other may also join through their second kinds, since a
                // rule can be classified differently from piece to piece.
                merge = compatible(l1.kind, l2.kind2) || compatible(l2.kind, l1.kind2) ||
                        compatible(l2.kind2, l1.kind2);
            } else if (l1.kind != kDotted && l2.kind != kDotted) {
                // Two overlapping lines of incompatible kinds stay separate and untrimmed when
                // neither is dotted.
                merge = false;
            } else if (rel == Relation::Aligned) {
                // With nearly equal extents, the longer line decides. If it is dotted, the other
                // is cut back and stays a line of its own; otherwise the two merge.
                HR_RULEDLINE& longer = len1 >= len2 ? l1 : l2;
                HR_RULEDLINE& other = len1 >= len2 ? l2 : l1;
                if (longer.kind == kDotted)
                    excludeRL(longer, other, d);
                else
                    merge = true;
            } else if (rel == Relation::L2InL1 || rel == Relation::L1InL2) {
                // The containing line gives the merged kind: l1 keeps its kind here, and
                // l2Dominant covers the case of l1 inside l2.
                merge = true;
            } else {
                // In a partial overlap the dotted line gives way. A solid line from 100 to 300
                // cuts a dotted one from 250 to 500 back to 301 to 500, and both remain.
                HR_RULEDLINE& dotted = l1.kind == kDotted ? l1 : l2;
                HR_RULEDLINE& other = l1.kind == kDotted ? l2 : l1;
                excludeRL(other, dotted, d);
            }
            if (!merge) continue;
            // Pieces joined end to end keep l1's kind, whatever their lengths.
            const bool l2Dominant = rel != Relation::EndToEnd &&
                                    (((rel == Relation::Aligned || rel == Relation::Partial) && l1Shorter) ||
                                     rel == Relation::L1InL2);
            items[j].group = i;
            mergeInto(l1, l2, d, l2Dominant);
        }
    }
    for (int i = 0; i < n; ++i) {
        if (items[i].group != i) {
            items[i].line->width /= 10;
            continue;
        }
        // The running average gives later lines more weight, so it serves only as a reference. The
        // final width is the plain mean of the entry widths within lineAcross of it, which leaves
        // out outliers.
        const int W = items[i].line->width / 10;
        int sum = 0, taken = 0;
        for (int j = i; j < n; ++j)
            if (items[j].group == i && std::abs(items[j].entryWidth - W) <= across) {
                sum += items[j].entryWidth;
                ++taken;
            }
        // Rounds the mean to the nearest integer. Widths 2, 3 and 3 give (16 + 3) / 6 = 3.
        items[i].line->width = taken ? (2 * sum + taken) / (2 * taken) : W;
    }
    GR_FREE(items);
    // Compacts the array in its original order, not the sorted one, and renumbers the indices. A
    // line that came in with a negative index is dropped as well.
    int kept = 0;
    for (int i = 0; i < n; ++i)
        if (arr[i].index >= 0) {
            arr[kept] = arr[i];
            arr[kept].index = kept;
            ++kept;
        }
    *count = kept;
    return 0;
}

// Appends the cell lines to the caller's arrays, extends them to their crossings, then merges and
// clips. Lines already in the arrays take part in the merge. Returns 2 for a missing argument and
// 1 when memory runs out, in which case the arrays keep what was done so far.
int32_t EkMakeRuledLine(const EK_CELL_LINE_INFO* horizontal, const EK_CELL_LINE_INFO* vertical,
                        int32_t* horzCount, HR_RULEDLINE** horz, int32_t* vertCount, HR_RULEDLINE** vert,
                        const HR_IMAGE_INFO* /*info*/, const VUMOOCR_AREA_SEL* clip,
                        const EK_CAND_PARAM* param) {
    if (!horzCount || !horz || !vertCount || !vert || !param) return 2;
    // The counts before appending mark where the new lines begin, since only those may be
    // extended.
    const int horzFrom = *horzCount, vertFrom = *vertCount;
    if (addRuledLine(horizontal, horzCount, horz, *param) != 0) return 1;
    if (addRuledLine(vertical, vertCount, vert, *param) != 0) return 1;
    // Runs before the merge, which would change the counts and positions that horzFrom and
    // vertFrom rely on. The vertical pass sees the horizontal lines already extended.
    reachCrossingLines(*horz, horzFrom, *horzCount, *vert, *vertCount, 1, *param);
    reachCrossingLines(*vert, vertFrom, *vertCount, *horz, *horzCount, 2, *param);
    if (EkMergeNearRuledLine(horzCount, horz, param, 1) != 0) return 1;
    if (EkMergeNearRuledLine(vertCount, vert, param, 2) != 0) return 1;
    // kBorder matters only for merging, so such lines leave as ordinary solid ones.
    for (int32_t* c : {horzCount, vertCount}) {
        HR_RULEDLINE* a = c == horzCount ? *horz : *vert;
        for (int i = 0; i < *c; ++i)
            if (a[i].kind == kBorder) a[i].kind = 0;
    }
    // Clipping comes last, so the merge compares unclipped positions. A null clip leaves the lines
    // as they are.
    if (clip) {
        foldLinePos(*horz, *horzCount, *clip);
        foldLinePos(*vert, *vertCount, *clip);
    }
    return 0;
}

} // extern "C"
