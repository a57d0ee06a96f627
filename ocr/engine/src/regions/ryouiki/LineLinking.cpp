/*
 * Grows text lines out of single characters in rounds of linking and extending. A link pass notes
 * for each line the nearest fitting neighbours in link_h and link_v, and the extend pass that
 * follows consumes these links, so it must run on fresh ones. Characters are absorbed into the
 * line that is closest to them, while lines are joined only where both choose each other, as
 * chains along link_h that go to mergeChains. Characters still free at the end can be turned into
 * lines of their own. The variants differ in the size limit, the reach and the alignment test they
 * apply.
 */
#include "regions/ryouiki/LinkSupport.h"
#include "regions/ryouiki/Linking.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace ryouiki;

namespace {

bool insideOpenArea(const Element* m, const Element* l) {
    return m->xs >= l->open_xs && m->ys >= l->open_ys && m->xe <= l->open_xe && m->ye <= l->open_ye;
}

// Both branches allow sizes up to 1.5 times apart, the second one in whole numbers: 20 and 30 give
// 120 >= 120 and pass, 20 and 31 give 120 >= 124 and fail. They differ at zero: the ratio branch
// refuses a size of 0, the other accepts two zeros.
bool characterSizeFits(const Element* l, const Element* m, bool ratio) {
    if (m->size < l->size && l->child.count >= 2) return true; // a smaller character next to a line
    if (ratio) {
        const float lo = std::min(l->size, m->size), hi = std::max(l->size, m->size);
        return lo != 0 && hi / lo <= 1.5f;
    }
    return m->size >= l->size ? l->size * 6 >= m->size * 4 : m->size * 6 >= l->size * 4;
}

// Leaves in link_h the nearest free character before each line and in link_v the nearest one after
// it. Several lines may pick the same character; extendMoji2Gyou settles that. Returns 1 if the
// grid cannot be built.
int linkMoji2Gyou(Elemset* characters, Elemset* lines, bool tb) {
    ElementGrid grid;
    if (!grid.build(characters)) return 1;
    for (uint16_t i = 0; i < lines->count; ++i) {
        Element* l = lines->items[i];
        l->link_h = l->link_v = nullptr;
        if (degenerate(l)) continue;
        // The search reaches half of pitch plus size beyond both ends, so 20 for a pitch of 10 and
        // a size of 30. Across the line the window is not widened.
        const int x = int(0.5 * (l->pitch + l->size));
        const bool horizontal = l->dir == 1;
        const Window w = horizontal ? Window{std::max(0, l->xs - x), l->ys, l->xe + x, l->ye}
                                    : Window{l->xs, std::max(0, l->ys - x), l->xe, l->ye + x};
        grid.visit(w, [&](Element* m, uint16_t) {
            if (m->state != ELEM_FREE || !insideOpenArea(m, l) || !characterSizeFits(l, m, tb) ||
                !meets(m, w))
                return;
            const bool before = horizontal ? m->xe < l->xs : m->ye < l->ys;
            if (before) {
                const bool nearer =
                    !l->link_h || (horizontal ? m->xe > l->link_h->xe : m->ye > l->link_h->ye);
                // The alignment test comes before the link is replaced, so a near character that
                // fails it does not hide a farther one that passes.
                if (nearer && (!tb || GyouMojiHVCheck(l, m))) l->link_h = m;
                return;
            }
            if (horizontal ? l->xe >= m->xs : l->ye >= m->ys) return; // overlaps the line along it
            const bool nearer = !l->link_v || (horizontal ? m->xs < l->link_v->xs : m->ys < l->link_v->ys);
            if (nearer && (!tb || GyouMojiHVCheck(l, m))) l->link_v = m;
        });
    }
    return 0;
}

// Works in two passes: first the lines compete for the characters they linked, then each line
// absorbs what it won. Returns the number absorbed. If adding fails, *error is 1 and the result 0,
// though characters added before that stay in their lines.
int extendMoji2Gyou(Elemset* characters, Elemset* lines, unsigned* error, bool tb) {
    *error = 0;
    // During the contest flag 0 means unclaimed, 255 claimed by a line that follows the character
    // and 1 by a line that precedes it. pitch of a claimed character holds its gap to that line.
    for (uint16_t i = 0; i < characters->count; ++i)
        if (characters->items[i]->state == ELEM_FREE) characters->items[i]->flag = 0;
    for (uint16_t i = 0; i < lines->count; ++i) {
        Element* l = lines->items[i];
        const bool horizontal = l->dir == 1;
        for (int side = 0; side < 2; ++side) {
            const bool before = side == 0;
            Element*& wanted = before ? l->link_h : l->link_v;
            Element* m = wanted;
            if (!m) continue;
            const uint16_t a = before ? uint16_t(horizontal ? l->xs - m->xe : l->ys - m->ye)
                                      : uint16_t(horizontal ? m->xs - l->xe : m->ys - l->ye);
            const bool granted = !tb || GyouMojiHVCheck(l, m);
            if (m->flag == 0) {
                if (!granted) {
                    wanted = nullptr;
                    continue;
                }
            } else {
                // A later line wins only with a strictly smaller gap: a character claimed at gap 8
                // passes to a line at gap 5, while at equal gaps the first line keeps it.
                if (!(a < m->pitch) || !granted) {
                    wanted = nullptr;
                    continue;
                }
                Element*& back = m->flag == 255 ? m->link_h : m->link_v;
                // The line that loses must forget the character on whichever side it held it,
                // otherwise both lines would absorb it in the second pass.
                if (Element* previous = back) {
                    if (previous->link_h == m) previous->link_h = nullptr;
                    if (previous->link_v == m) previous->link_v = nullptr;
                }
                back = nullptr;
            }
            m->flag = before ? 255 : 1;
            (before ? m->link_h : m->link_v) = l;
            m->pitch = a;
        }
    }
    int absorbed = 0;
    for (uint16_t i = 0; i < lines->count; ++i) {
        Element* l = lines->items[i];
        for (int side = 0; side < 2; ++side) {
            Element*& wanted = side == 0 ? l->link_h : l->link_v;
            Element* m = wanted;
            if (!m) continue;
            if (AddElemset(&l->child, m)) {
                *error = 1;
                return 0;
            }
            // Leaving the free state keeps later link passes from offering this character again.
            m->state = ELEM_FIXED;
            m->dir = l->dir;
            m->parent = l;
            (side == 0 ? m->link_h : m->link_v) = nullptr;
            wanted = nullptr;
            ++absorbed;
        }
    }
    return absorbed;
}

// Selects the alignment test for a pair of lines. kThree also makes the size ratio compare in
// double precision.
enum class GyouCheck { kNone, kPlain, kThree, kTwo };

bool lineSizesFit(const Element* e, const Element* n, double limit, bool doubleCompare) {
    const Element* smaller = e->size <= n->size ? e : n;
    const Element* larger = smaller == e ? n : e;
    // A single character that is no larger may join a line of several characters whatever its
    // size.
    if (smaller->child.count == 1 && larger->child.count > 1) return true;
    if (smaller->size == 0) return false;
    const float ratio = float(larger->size) / float(smaller->size);
    // The precision matters at the limit: sizes 50 and 80 give a float slightly above 1.6, which
    // fails against the double 1.6 but would pass against the limit rounded to float. For 1.5 both
    // ways agree.
    return doubleCompare ? double(ratio) <= limit : ratio <= float(limit);
}

// Sets link_h of each line to the next line in reading direction, but only if that line has this
// one as its nearest predecessor. link_v serves as the backward link meanwhile and is null at the
// end. Returns 1 if the grid cannot be built.
int linkSameGyou(Elemset* lines, GyouCheck check, double limit, bool pageReach) {
    ElementGrid grid;
    if (!grid.build(lines)) return 1;
    int reachX = 0, reachY = 0;
    for (uint16_t i = 0; i < lines->count; ++i) {
        reachX = std::max<int>(reachX, lines->items[i]->xe);
        reachY = std::max<int>(reachY, lines->items[i]->ye);
    }
    for (uint16_t i = 0; i < lines->count; ++i) {
        Element* e = lines->items[i];
        e->link_h = e->link_v = nullptr;
        if (degenerate(e)) continue;
        // With pageReach the window is extended by the farthest right or bottom edge of all lines,
        // so it covers every line in that direction; otherwise by half of size plus pitch.
        const int b = pageReach ? (e->dir == 1 ? reachX : reachY) : int(0.5 * (e->size + e->pitch));
        const bool alongX = e->dir == 1;
        const Window forward =
            alongX ? Window{e->xs, e->ys, e->xe + b, e->ye} : Window{e->xs, e->ys, e->xe, e->ye + b};
        const Window backward = alongX ? Window{std::max(0, e->xs - b), e->ys, e->xe, e->ye}
                                       : Window{e->xs, std::max(0, e->ys - b), e->xe, e->ye};
        // One visit of the joint window serves both directions, and each neighbour is then tested
        // against the two windows separately. A line overlapping this one can qualify in both.
        const Window both{std::min(forward.xs, backward.xs), std::min(forward.ys, backward.ys),
                          std::max(forward.xe, backward.xe), std::max(forward.ye, backward.ye)};
        auto passes = [&](const Element* n) {
            switch (check) {
            case GyouCheck::kNone:
                return true;
            case GyouCheck::kPlain:
                return GyouGyouHVCheck(e, n) == 1;
            case GyouCheck::kThree:
                return GyouGyouHVCheck3(e, n) == 1;
            case GyouCheck::kTwo:
                return GyouGyouHVCheck2(e, n, lines) == 1;
            }
            return false;
        };
        grid.visit(both, [&](Element* n, uint16_t) {
            if (n == e || n->dir != e->dir || !insideLinkArea(n, e) ||
                !lineSizesFit(e, n, limit, check == GyouCheck::kThree))
                return;
            if (meets(n, forward)) {
                const bool nearer = !e->link_h || (e->dir == 1   ? n->xs < e->link_h->xs
                                                   : e->dir == 2 ? n->ys < e->link_h->ys
                                                                 : false);
                if (nearer && passes(n)) e->link_h = n;
            }
            if (meets(n, backward)) {
                const bool nearer = !e->link_v || (e->dir == 1   ? n->xe > e->link_v->xe
                                                   : e->dir == 2 ? n->ye > e->link_v->ye
                                                                 : false);
                if (nearer && passes(n)) e->link_v = n;
            }
        });
    }
    for (uint16_t i = 0; i < lines->count; ++i) {
        Element* e = lines->items[i];
        // If A picks B but B has C as its nearest predecessor, the link from A is cut, so no line
        // ends up with two predecessors. Degenerate lines have no backward link, so links to them
        // are dropped as well.
        if (e->link_h && e->link_h->link_v != e) e->link_h = nullptr;
    }
    // Must wait until the loop above is done, since that loop reads the backward links of other
    // lines.
    for (uint16_t i = 0; i < lines->count; ++i)
        lines->items[i]->link_v = nullptr;
    return 0;
}

struct Across {
    int lo, hi;
};

// Gives the extent across the reading direction when onX is set for vertical lines: x for those, y
// for horizontal ones.
Across across(const Element* e, bool onX) {
    return onX ? Across{e->xs, e->xe} : Across{e->ys, e->ye};
}

// Tells whether two lines of one direction lie on a common track, with a fifth of the larger
// thickness as tolerance. The tests run from similar lines to special cases, and the first that
// holds accepts the pair.
int gyouGyouCheck(const Element* e, const Element* n, bool loose) {
    if (e->dir != n->dir) return 0;
    const bool onX = e->dir == 2;
    const Across ae = across(e, onX), an = across(n, onX);
    const int te = ae.hi - ae.lo, tn = an.hi - an.lo;
    const int o = std::max(te, tn);
    const double u = 0.2 * o;
    const int w = std::abs(((ae.lo + ae.hi) >> 1) - ((an.lo + an.hi) >> 1));
    const int m = te - tn;
    const int df = std::abs(an.hi - ae.hi), dn = std::abs(an.lo - ae.lo);
    const int eEnd = onX ? e->ye : e->xe, eStart = onX ? e->ys : e->xs;
    const int nEnd = onX ? n->ye : n->xe, nStart = onX ? n->ys : n->xs;
    // The gap along the line counts from the end of e if n starts after it, otherwise between the
    // start of e and the end of n.
    const int g = eEnd < nStart ? nStart - eEnd : std::abs(eStart - nEnd);
    // The loose form applies to horizontal lines only: with close centres, one matching edge can
    // stand in for a similar thickness.
    if (loose && e->dir != 2) {
        if (u >= w && (u > std::abs(m) || u >= df || u >= dn)) return 1;
    } else if (u >= w && u > std::abs(m)) {
        return 1;
    }
    // If one line is less than a quarter as thick as the other, it is enough that the bottom or
    // right edges, or the centres, agree.
    if ((0.25 * te > tn || te < 0.25 * tn) && (u >= df || u >= w)) return 1;
    // Close neighbours may differ more in thickness: 50 and 34 on one centre differ by 16, over
    // the tolerance of 10, yet both edges are only 8 apart, so a gap under 50 accepts them.
    if (o > g && u >= df && u >= dn) return 1;
    const bool eHoldsN = ae.lo < an.lo && an.hi < ae.hi;
    const bool nHoldsE = an.lo < ae.lo && ae.hi < an.hi;
    if (!eHoldsN && !nHoldsE) return 0;
    return 0.2 * o > std::abs(m) ? 1 : 0;
}

// Makes a line of each character that is still free, with the direction of the line nearest to it.
// Returns 1 if a line cannot be created or added.
int moji2Gyou(Elemset* characters, Elemset* lines, bool tb, int defaultDirection) {
    for (uint16_t i = 0; i < characters->count; ++i) {
        Element* m = characters->items[i];
        if (m->state != ELEM_FREE) continue;
        const Element* nearest = NearestNoncreatedElement(m, lines);
        uint16_t dir = 1;
        if (nearest) {
            dir = nearest->dir;
        } else if (tb) {
            // With no line to take a direction from, 0 ends the pass without an error and leaves
            // the remaining characters free; values other than 1 and 2 are refused with 14.
            if (defaultDirection == 0) return 0;
            if (defaultDirection != 1 && defaultDirection != 2) return 14;
            dir = uint16_t(defaultDirection);
        }
        Element* l = CreateElement(ELEM_GYOU, ELEM_FIXED, dir);
        if (!l) return 1;
        CopyElementArea(m, l);
        l->size = m->size;
        if (AddElemset(&l->child, m) || AddElemset(lines, l)) {
            DelElement(l);
            return 1;
        }
        // The character is marked as used only after both insertions have succeeded.
        m->dir = l->dir;
        m->state = ELEM_FIXED;
        m->parent = l;
    }
    return 0;
}

} // namespace

extern "C" {

int link_moji2gyou(Elemset* characters, Elemset* lines) {
    return linkMoji2Gyou(characters, lines, false);
}

int link_moji2gyou_tb(Elemset* characters, Elemset* lines) {
    return linkMoji2Gyou(characters, lines, true);
}

int link_moji2gyou_orient_tb(Elemset* characters, Elemset* lines) {
    return linkMoji2Gyou(characters, lines, true);
}

// A character fits if it lies within the thickness of the line or shares its centre. One that
// sticks out must be thinner than half the line and end near its bottom or right edge: for a line
// at 100 to 140, one at 128 to 146 is 6 off, under the 8 allowed, and fits.
int GyouMojiHVCheck(const Element* line, const Element* character) {
    const bool onX = line->dir == 2;
    const Across l = across(line, onX), m = across(character, onX);
    if (((m.lo + m.hi) >> 1) == ((l.lo + l.hi) >> 1) || (m.lo >= l.lo && m.hi <= l.hi)) return 1;
    const int span = l.hi - l.lo;
    if (0.5 * span > m.hi - m.lo) return 0.2 * span > std::abs(m.hi - l.hi) ? 1 : 0;
    return 0;
}

int extend_moji2gyou(Elemset* characters, Elemset* lines, unsigned* error) {
    return extendMoji2Gyou(characters, lines, error, false);
}

int extend_moji2gyou_tb(Elemset* characters, Elemset* lines, unsigned* error) {
    return extendMoji2Gyou(characters, lines, error, true);
}

int link_same_gyou(Elemset* lines) {
    return linkSameGyou(lines, GyouCheck::kNone, 1.5, false);
}

int link_same_gyou_tb(Elemset* lines) {
    return linkSameGyou(lines, GyouCheck::kPlain, 1.5, false);
}

// Uses the loose alignment test and refuses a size ratio of exactly 1.6, unless the smaller line
// is a single character beside a longer one.
int link_same_gyou_tb2(Elemset* lines) {
    return linkSameGyou(lines, GyouCheck::kThree, 1.6, false);
}

int link_same_gyou_orient_tb(Elemset* lines) {
    return linkSameGyou(lines, GyouCheck::kTwo, 1.5, true);
}

int GyouGyouHVCheck(const Element* e, const Element* n) {
    return gyouGyouCheck(e, n, false);
}

int GyouGyouHVCheck3(const Element* e, const Element* n) {
    return gyouGyouCheck(e, n, true);
}

// Accepts two lines if both edges, or the centres of similar sizes, agree within a quarter of the
// larger size, and if what lies between or over them does not speak against it. The directions are
// not compared here; linkSameGyou has done so.
int GyouGyouHVCheck2(const Element* e, const Element* n, const Elemset* lines) {
    const int o = std::max(e->size, n->size);
    const double r = 0.25 * o;
    const bool differ = std::abs(n->size - e->size) >= r;
    const bool onX = e->dir == 2;
    const Across ae = across(e, onX), an = across(n, onX);
    const bool edges = std::abs(ae.lo - an.lo) < r && std::abs(ae.hi - an.hi) < r;
    const bool centres = std::abs(((ae.lo + ae.hi) >> 1) - ((an.lo + an.hi) >> 1)) < r && !differ;
    if (!edges && !centres) return 0;
    const Window u{std::min(e->xs, n->xs), std::min(e->ys, n->ys), std::max(e->xe, n->xe),
                   std::max(e->ye, n->ye)};
    for (uint16_t i = 0; i < lines->count; ++i) {
        const Element* x = lines->items[i];
        if (x == e || x == n || !meets(x, u)) continue;
        // Avoids a division by zero for a line without height.
        if (x->ye == x->ys) return 0;
        // The first other line met in the joint box decides alone. It must be nearly square, so 30
        // by 28 passes and 30 by 24, at exactly 0.25, does not, and it may leave the box across
        // the direction by less than a tenth of the larger size.
        const double squareness = double((x->xe - x->xs) - (x->ye - x->ys)) / double(x->ye - x->ys);
        if (!(std::fabs(squareness) < 0.25)) return 0;
        const double tolerance = 0.1 * o;
        const bool within = onX ? (x->xs > u.xs - tolerance && x->xe < u.xe + tolerance)
                                : (x->ys > u.ys - tolerance && x->ye < u.ye + tolerance);
        return within ? 1 : 0;
    }
    return 1;
}

int extend_same_gyou(Elemset* lines, unsigned* error) {
    return mergeChains(lines, error);
}

int extend_same_gyou_tb(Elemset* lines, unsigned* error) {
    return mergeChains(lines, error);
}

// Counts the chains without joining them: a line that no link_h points to is a head. Five lines
// linked as 1-2-3 and 4-5 give 2. Needs the links of a link_same_gyou pass and overwrites flag in
// all lines.
int check_same_gyou_tb(Elemset* lines, unsigned* error) {
    *error = 0;
    for (uint16_t i = 0; i < lines->count; ++i)
        lines->items[i]->flag = 1;
    for (uint16_t i = 0; i < lines->count; ++i)
        if (Element* next = lines->items[i]->link_h) next->flag = 0;
    int heads = 0;
    for (uint16_t i = 0; i < lines->count; ++i)
        heads += lines->items[i]->flag == 1;
    return heads;
}

// The direction passed here is not consulted in this mode; without a nearest line the new one is
// horizontal.
int moji2gyou(Elemset* characters, Elemset* lines) {
    return moji2Gyou(characters, lines, false, 1);
}

int moji2gyou_tb(Elemset* characters, Elemset* lines, int defaultDirection) {
    return moji2Gyou(characters, lines, true, defaultDirection);
}

} // extern "C"
