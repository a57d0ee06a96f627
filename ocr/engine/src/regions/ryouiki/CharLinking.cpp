/*
 * Groups characters into text lines by neighbour links. A linking step stores the next character
 * to the right and below in link_h and link_v, an assume step turns these chains into hypothetical
 * horizontal and vertical lines, and a resolve step drops the weaker hypotheses and fixes
 * characters in the survivors. Until then membership is held twice, in the line's child set and in
 * the character's owner set, and both must change together. The flag field is scratch space whose
 * meaning changes from step to step, so a step sets it before reading it.
 */
#include "regions/ryouiki/LinkSupport.h"
#include "regions/ryouiki/Linking.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>

using namespace ryouiki;

namespace {

// Box edges are inclusive, so a box with xs equal to xe is one pixel wide.
int widthOf(const Element* e) {
    return e->xe - e->xs + 1;
}
int heightOf(const Element* e) {
    return e->ye - e->ys + 1;
}

// Accepts a larger size up to 1.5 times the smaller: 20 and 30 pass (120 >= 120), 20 and 31 fail
// (120 < 124). Two zero sizes pass here, while the ratio version refuses them.
bool sizesAgreeInteger(const Element* a, const Element* b) {
    const int lo = std::min(a->size, b->size), hi = std::max(a->size, b->size);
    return lo * 6 >= hi * 4;
}

bool sizesAgreeRatio(const Element* a, const Element* b) {
    const float lo = std::min(a->size, b->size), hi = std::max(a->size, b->size);
    if (lo == 0) return false;
    return hi / lo <= 1.5f;
}

// Mutual nearest neighbours along one axis; tb adds the ratio size test and the alignment check.
int linkSameMoji(Elemset* set, bool tb) {
    ElementGrid grid;
    if (!grid.build(set)) return 1;
    // The horizontal pass runs first, then the vertical one; both borrow link_back for the
    // backward candidate.
    for (int pass = 0; pass < 2; ++pass) {
        const bool horizontal = pass == 0;
        for (uint16_t i = 0; i < set->count; ++i)
            (horizontal ? set->items[i]->link_h : set->items[i]->link_v) = nullptr;
        for (uint16_t i = 0; i < set->count; ++i) {
            Element* e = set->items[i];
            if (e->state != ELEM_FREE) continue;
            // Cleared before the degenerate test, so a skipped element cannot confirm a forward
            // link through a value left from earlier.
            e->link_back = nullptr;
            if (degenerate(e)) continue;
            // Half the longer side: a 20 by 30 character looks 15 pixels beyond its box, and only
            // along the axis of the pass.
            const int reach = int(0.5 * std::max(widthOf(e), heightOf(e)));
            const Window w = horizontal ? Window{std::max(0, e->xs - reach), e->ys, e->xe + reach, e->ye}
                                        : Window{e->xs, std::max(0, e->ys - reach), e->xe, e->ye + reach};
            Element*& forward = horizontal ? e->link_h : e->link_v;
            grid.visit(w, [&](Element* n, uint16_t) {
                if (n == e || n->id == e->id || n->state != ELEM_FREE || !insideLinkArea(n, e)) return;
                // Sizes are compared in the horizontal pass only; vertical neighbours may differ
                // freely in size.
                if (horizontal && !(tb ? sizesAgreeRatio(e, n) : sizesAgreeInteger(e, n))) return;
                const int mode = horizontal ? 1 : 2;
                if (horizontal) {
                    const bool rows = n->ys <= e->ye && n->ye >= e->ys;
                    // The forward candidate is the one that starts first, the backward one that
                    // ends last. The strict comparisons keep the first visited on a tie.
                    if (rows && n->xe >= e->xs && n->xs <= e->xe + reach &&
                        (!forward || n->xs < forward->xs) && (!tb || MojiMojiHVCheck(e, n, mode)))
                        forward = n;
                    if (rows && n->xe >= std::max(0, e->xs - reach) && n->xs <= e->xe &&
                        (!e->link_back || n->xe > e->link_back->xe) && (!tb || MojiMojiHVCheck(e, n, mode)))
                        e->link_back = n;
                } else {
                    const bool columns = n->xs <= e->xe && n->xe >= e->xs;
                    if (columns && n->ys <= e->ye + reach && n->ye >= e->ys &&
                        (!forward || n->ys < forward->ys) && (!tb || MojiMojiHVCheck(e, n, mode)))
                        forward = n;
                    if (columns && n->ys <= e->ye && n->ye >= std::max(0, e->ys - reach) &&
                        (!e->link_back || n->ye > e->link_back->ye) && (!tb || MojiMojiHVCheck(e, n, mode)))
                        e->link_back = n;
                }
            });
        }
        for (uint16_t i = 0; i < set->count; ++i) {
            Element* e = set->items[i];
            Element*& forward = horizontal ? e->link_h : e->link_v;
            // A link survives only if the target chose this element as its backward neighbour. As
            // link_back holds one element, no two elements keep a link to the same target, and the
            // links form simple chains.
            if (forward && forward->link_back != e) forward = nullptr;
        }
        for (uint16_t i = 0; i < set->count; ++i)
            set->items[i]->link_back = nullptr;
    }
    return 0;
}

// Chains of one direction become assumed lines.
int assumeDirection(Elemset* characters, Elemset* lines, bool horizontal) {
    // Flag values here: -1 may head a chain, -2 is the target of a link, -3 is already placed in a
    // line, 0 takes no part.
    for (uint16_t i = 0; i < characters->count; ++i) {
        Element* e = characters->items[i];
        e->flag = e->state == ELEM_FREE ? -1 : 0;
    }
    for (uint16_t i = 0; i < characters->count; ++i) {
        Element* e = characters->items[i];
        Element* next = horizontal ? e->link_h : e->link_v;
        // For A to B to C the flags become -1, -2, -2, so one line is started, at A. A free
        // character without links stays at -1 and gets a line of its own.
        if (e->state == ELEM_FREE && next) next->flag = -2;
    }
    for (uint16_t i = 0; i < characters->count; ++i) {
        Element* head = characters->items[i];
        if (head->flag != -1) continue;
        Element* line = CreateElement(ELEM_GYOU, ELEM_ASSUMED, horizontal ? 1 : 2);
        if (!line) return 1;
        if (AddElemset(lines, line)) {
            DelElement(line);
            return 1;
        }
        // The -3 test ends the walk at a character already placed in this direction, which also
        // stops it on links that run into another chain or back on themselves.
        for (Element* e = head; e && e->flag != -3; e = horizontal ? e->link_h : e->link_v) {
            e->flag = -3;
            if (AddElemset(&line->child, e) || AddElemset(&e->owner, line)) return 1;
        }
    }
    return 0;
}

// Horizontal lines must come first: resolve reads owner item 0 as the horizontal line and item 1
// as the vertical one.
int assume(Elemset* characters, Elemset* lines, bool horizontalLines, bool verticalLines) {
    if (horizontalLines && assumeDirection(characters, lines, true)) return 1;
    if (verticalLines && assumeDirection(characters, lines, false)) return 1;
    return 0;
}

// Removes the lines whose flag is 0 from their children's owner sets and deletes them.
int discard(Elemset* lines) {
    // The line leaves the owner sets before deletion, otherwise characters would keep pointers to
    // a deleted line. The lowered owner counts are what the callers examine next.
    for (uint16_t i = 0; i < lines->count; ++i) {
        Element* line = lines->items[i];
        if (line->flag != 0) continue;
        for (uint16_t k = 0; k < line->child.count; ++k)
            if (SubElemset(&line->child.items[k]->owner, line)) return 1;
    }
    return DelElemsetByFlag(lines, 0);
}

// A sixtieth of the resolution, rounded: 300 dpi gives 5 pixels, 400 gives 7. An unknown
// resolution is treated like 300.
int thicknessMinimum(int dpi) {
    return dpi <= 0 ? 5 : (dpi + 30) / 60;
}

struct Validation {
    bool minimumChildren; // more than three children and the size minimums
    // How many times its thickness a line must at least measure along its direction.
    int shapeRatio;
};

bool validLine(const Element* line, int dpi, const Validation& v) {
    const int n = line->child.count;
    if (n == 0) return false;
    if (v.minimumChildren && n <= 3) return false;
    int agree = 0;
    long extent = 0;
    for (int k = 0; k < n; ++k) {
        const Element* c = line->child.items[k];
        if (c->dir == line->dir) ++agree;
        extent += std::max(c->ye - c->ys, c->xe - c->xs) + 1;
    }
    // Needs 70 whole percent of the children to share the line's direction: 7 of 10 pass, 2 of 3
    // give 66 and fail.
    if (agree * 100 / n <= 69) return false;
    const int w = widthOf(line), h = heightOf(line);
    if (line->dir == 2) {
        if (h < v.shapeRatio * w) return false;
    } else if (line->dir == 1) {
        if (w < v.shapeRatio * h) return false;
    } else {
        return false;
    }
    if (!v.minimumChildren) return true;
    const int t = thicknessMinimum(dpi);
    // The mean longer side of the children must reach a fifteenth of the resolution, rounded,
    // which is 20 pixels at 300 dpi.
    const int u = dpi <= 0 ? 20 : (2 * dpi + 15) / 30;
    return w >= t && h >= t && extent / n >= u;
}

// Steps shared by the resolve passes once the hypotheses are judged: ambiguous characters drop both
// lines, characters with one line are fixed in it, and the surviving hypotheses become free lines.
int settle(Elemset* characters, Elemset* lines) {
    for (uint16_t i = 0; i < lines->count; ++i)
        lines->items[i]->flag = 1;
    for (uint16_t i = 0; i < characters->count; ++i) {
        Element* c = characters->items[i];
        // A character still claimed twice brings down both lines, so their other children lose
        // them too.
        if (c->owner.count == 2) c->owner.items[0]->flag = c->owner.items[1]->flag = 0;
    }
    if (discard(lines)) return 1;
    for (uint16_t i = 0; i < characters->count; ++i) {
        Element* c = characters->items[i];
        // The parent pointer replaces the owner entry. Being fixed keeps the character out of
        // later linking and assuming, which take free characters only.
        if (c->owner.count == 1) {
            Element* line = c->owner.items[0];
            c->dir = line->dir;
            c->state = ELEM_FIXED;
            c->parent = line;
            ZeroElemset(&c->owner);
        } else if (c->owner.count == 0) {
            c->dir = 0;
        }
    }
    // Leaving the assumed state marks a line as accepted, so later resolve passes keep it without
    // judging it again.
    for (uint16_t i = 0; i < lines->count; ++i)
        if (lines->items[i]->state == ELEM_ASSUMED) lines->items[i]->state = ELEM_FREE;
    return 0;
}

int resolve(Elemset* characters, Elemset* lines, int dpi, bool second) {
    for (uint16_t i = 0; i < lines->count; ++i)
        lines->items[i]->flag = 1;
    for (uint16_t i = 0; i < characters->count; ++i) {
        const Element* c = characters->items[i];
        if (c->state != ELEM_FREE || c->owner.count != 2) continue;
        Element* h = c->owner.items[0];
        Element* v = c->owner.items[1];
        // Neither test excludes the other, so a pair for which both hold loses both lines.
        if (insideRect(v, h)) v->flag = 0;
        if (insideRect(h, v)) h->flag = 0;
    }
    if (discard(lines)) return 1;
    for (uint16_t i = 0; i < characters->count; ++i) {
        Element* c = characters->items[i];
        if (c->state != ELEM_FREE) continue;
        if (c->owner.count == 0) {
            c->dir = 0;
        } else if (c->owner.count == 1) {
            // These directions are votes: validLine counts them to decide whether a hypothesis
            // stands.
            c->dir = c->owner.items[0]->dir;
        } else if (c->owner.count == 2) {
            const Element* h = c->owner.items[0];
            const Element* v = c->owner.items[1];
            const int nh = h->child.count, nv = v->child.count;
            // With two or more characters both ways the tighter pitch wins, and a tie goes to
            // horizontal. Against a single-character line the other needs four; the second pass
            // accepts a vertical line of two and calls a lone character vertical. So counts of 3
            // and 1 leave the direction at 0.
            if (nh >= 2 && nv >= 2)
                c->dir = h->pitch <= v->pitch ? 1 : 2;
            else if (nv == 1)
                c->dir = nh >= 4 ? 1 : (second && nh == 1 ? 2 : 0);
            else
                c->dir = nh == 1 && nv >= (second ? 2 : 4) ? 2 : 0;
        }
    }
    // The first pass asks for four children and a 3 to 1 shape. The second drops the count and
    // size minimums, so the dpi of 0 it is given has no effect.
    const Validation v = second ? Validation{false, 1} : Validation{true, 3};
    for (uint16_t i = 0; i < lines->count; ++i) {
        Element* line = lines->items[i];
        line->flag = line->state != ELEM_ASSUMED || validLine(line, dpi, v) ? 1 : 0;
    }
    if (discard(lines)) return 1;
    return settle(characters, lines);
}

} // namespace

extern "C" {

int link_same_moji(Elemset* characters) {
    return linkSameMoji(characters, false);
}

int link_same_moji_tb(Elemset* characters) {
    return linkSameMoji(characters, true);
}

// Mode 2 compares centres in x, other modes in y. For sizes 30 and 28 the shift must stay below 6
// pixels, so 5 passes and 6 fails.
int MojiMojiHVCheck(const Element* a, const Element* b, int mode) {
    const int sa = std::max(a->xe - a->xs, a->ye - a->ys), sb = std::max(b->xe - b->xs, b->ye - b->ys);
    const int large = std::max(sa, sb), small = std::min(sa, sb);
    const bool onX = mode == 2;
    const int ca = onX ? (a->xs + a->xe) >> 1 : (a->ys + a->ye) >> 1;
    const int cb = onX ? (b->xs + b->xe) >> 1 : (b->ys + b->ye) >> 1;
    if (0.2 * large > std::abs(cb - ca)) return 1;
    const int farA = onX ? a->xe : a->ye, farB = onX ? b->xe : b->ye;
    // A much smaller mark may sit off centre if its bottom or right edge lines up: size 10 beside
    // 30 qualifies, as 10 is below 12.
    if (small < 0.4 * large && 0.2 * large > std::abs(farB - farA)) return 1;
    return 0;
}

// Tries all pairs and, unlike link_same_moji, neither clears old links nor requires the choice to
// be mutual. An element without a match keeps the links it had.
int link_skewed_neighbor(Elemset* set) {
    for (uint16_t i = 0; i < set->count; ++i) {
        Element* e = set->items[i];
        if (degenerate(e)) continue;
        const int w = widthOf(e), h = heightOf(e);
        int bestX = 65535, bestY = 65535;
        for (uint16_t k = 0; k < set->count; ++k) {
            Element* n = set->items[k];
            if (n == e || degenerate(n)) continue;
            if (n->xs > e->xe) {
                const int dx = n->xs - e->xs;
                // The allowed offset of the bottom edges grows with distance: height 20 and dx 30
                // give 2.6 + 4, cut to 6 pixels. dx runs from left edge to left edge, so the limit
                // of twice the width includes the character itself.
                const int t = int(dx * 0.087489 + 0.2 * h);
                if (std::abs(n->ye - e->ye) <= t && dx <= int(2.0 * w) && dx < bestX) {
                    bestX = dx;
                    e->link_h = n;
                }
            }
            if (n->ys > e->ye) {
                const int dy = n->ys - e->ys;
                const int t = int(dy * 0.087489 + 0.2 * w);
                if (std::abs(n->xe - e->xe) <= t && dy <= int(2.0 * h) && dy < bestY) {
                    bestY = dy;
                    e->link_v = n;
                }
            }
        }
    }
    // The result is the element count, not an error code as in the other entry points.
    return set->count;
}

int assume_by_neighbor(Elemset* characters, Elemset* lines) {
    return assume(characters, lines, true, true);
}

// Mode 0 builds horizontal lines only, mode 1 vertical only, and other values both.
int assume_by_neighbor_line_mode(Elemset* characters, Elemset* lines, int mode) {
    return assume(characters, lines, mode != 1, mode != 0);
}

int resolve_by_neighbor(Elemset* characters, Elemset* lines, int dpi) {
    return resolve(characters, lines, int16_t(dpi), false);
}

int resolve_by_neighbor2(Elemset* characters, Elemset* lines) {
    return resolve(characters, lines, 0, true);
}

int resolve_by_neighbor3(Elemset* characters, Elemset* lines, int dpi) {
    const int t = thicknessMinimum(int16_t(dpi));
    for (uint16_t i = 0; i < lines->count; ++i) {
        Element* line = lines->items[i];
        if (line->state != ELEM_ASSUMED) {
            line->flag = 1;
            continue;
        }
        const Element* nearest = NearestNoncreatedElement(line, lines);
        // A hypothesis needs a nearest line of the same direction, more than two children and the
        // minimum thickness; with no nearest line it is dropped. Characters take no vote here, so
        // those left in two lines are handled by settle.
        line->flag = nearest && nearest->dir == line->dir && line->child.count > 2 && widthOf(line) >= t &&
                             heightOf(line) >= t
                         ? 1
                         : 0;
    }
    if (discard(lines)) return 1;
    return settle(characters, lines);
}

} // extern "C"
