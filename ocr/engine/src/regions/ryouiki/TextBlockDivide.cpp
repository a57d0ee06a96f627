// Division and union primitives of the text-block tree: an element's children split at a
// coordinate into the element and a new sibling, a block split into two one-line blocks, a
// character exploded into its bases, and blocks and character sets joined.
#include "regions/ryouiki/TextBlockShared.h"

#include "glyphread/Memory.h"

#include <algorithm>

namespace {

// Where a child lies relative to a cut: Kept stays with the divided element, SplitOff goes to the
// new sibling, and Straddles has pixels on both sides.
enum class Side { Kept, SplitOff, Straddles };

// Axis 1 measures rows; any other value measures columns, and the callers below pass 2 for that.
int startOf(const Element* e, int axis) {
    return axis == 1 ? e->ys : e->xs;
}

int endOf(const Element* e, int axis) {
    return axis == 1 ? e->ye : e->xe;
}

// The mode decides which side stays, and the cut position itself belongs to the kept side. With
// cut 20, modes 0 and 3 keep 10..20 and split off 21..30, while the other modes keep 20..30 and
// split off 10..19. A child at 15..25 straddles in either case.
Side classify(const Element* x, int cut, int axis, int mode) {
    const int s = startOf(x, axis), e = endOf(x, axis);
    if (mode == 0 || mode == 3) {
        if (e <= cut) return Side::Kept;
        if (s > cut) return Side::SplitOff;
        return Side::Straddles;
    }
    if (s >= cut) return Side::Kept;
    if (e < cut) return Side::SplitOff;
    return Side::Straddles;
}

void setRange(Element* e, int axis, int start, int end) {
    if (axis == 1) {
        e->ys = uint16_t(start);
        e->ye = uint16_t(end);
    } else {
        e->xs = uint16_t(start);
        e->xe = uint16_t(end);
    }
}

// Ends are inclusive, so two rectangles sharing a single row and column of pixels already meet.
bool meets(const Element* a, const Element* b) {
    return a->xs <= b->xe && b->xs <= a->xe && a->ys <= b->ye && b->ys <= a->ye;
}

// Gives to the children of from (a shell that is then freed without them).
void takeChildren(Element* to, Element* from) {
    // Only the pointer array is released here, so the elements it listed must already be held
    // elsewhere, usually in from itself.
    GR_FREE(to->child.items);
    to->child = from->child;
    // The array now belongs to to; from has to forget it before it is deleted, so that it keeps
    // one owner.
    InitElemset(&from->child);
    for (uint16_t i = 0; i < to->child.count; ++i)
        to->child.items[i]->parent = to;
    DelElement(from);
}

// The two pieces of a straddling child, each kept unless it is a single row or column of pixels.
int cutChild(Element* x, int cut, int axis, Element* kept, Element* splitOff, Elemset* bases) {
    const int s = startOf(x, axis), e = endOf(x, axis);
    struct Piece {
        Element* into;
        int start, end;
        bool keep;
    } const pieces[] = {{kept, s, cut, cut != s}, {splitOff, cut + 1, e, cut + 1 != e}};
    for (const Piece& p : pieces) {
        if (!p.keep) continue;
        // The piece starts as a copy of x's rectangle and is narrowed along the cut axis only, so
        // it keeps x's full extent on the other axis.
        Element* n = CreateElementRect(x->kind, ELEM_FREE, 0, x->xs, x->ys, x->xe, x->ye);
        if (!n) return 1;
        setRange(n, axis, p.start, p.end);
        if (AddElemset(bases, n)) {
            DelElement(n);
            return 1;
        }
        if (AddElemset(&p.into->child, n)) return 1;
        n->parent = p.into;
    }
    // In bases the pieces take the place of x. The caller has already cleared its own pointer to
    // x, which is about to be freed.
    if (SubElemset(bases, x)) return 1;
    DelElement(x);
    return 0;
}

} // namespace

extern "C" {

// Divides e's direct children at cut: e itself keeps one side, and the other side becomes a new
// sibling in set. A return of 0 does not tell whether anything was divided.
int DivideElem_EachLowElem(Elemset* set, Element* e, int cut, int axis, int mode, int cutChildren,
                           Elemset* bases) {
    // Without permission to cut, or without a set to register the pieces in, one straddling child
    // cancels the whole division. The scan runs before anything is built, so e is then unchanged.
    const bool mayCut = cutChildren && bases;
    for (uint16_t i = 0; i < e->child.count; ++i)
        if (classify(e->child.items[i], cut, axis, mode) == Side::Straddles && !mayCut) return 0;
    Element* p1 = CreateElement(e->kind, ELEM_FREE, 0);
    Element* p2 = CreateElement(e->kind, ELEM_FREE, 0);
    const auto drop = [&](int rc) {
        DelElement(p1);
        DelElement(p2);
        return rc;
    };
    if (!p1 || !p2) return drop(1);
    for (uint16_t i = 0; i < e->child.count; ++i) {
        Element* x = e->child.items[i];
        const Side side = classify(x, cut, axis, mode);
        if (side == Side::Straddles) {
            e->child.items[i] = nullptr; // leaves the tree: cut in two
            if (cutChild(x, cut, axis, p1, p2, bases)) return drop(1);
            continue;
        }
        if (AddElemset(side == Side::Kept ? &p1->child : &p2->child, x)) return drop(1);
    }
    // Reached when e had no children or when cutting left no piece worth keeping: a child on rows
    // 10..11 cut at 10 in mode 0 gives 10..10 and 11..11, and both are dropped.
    if (p1->child.count == 0 && p2->child.count == 0) {
        GR_FREE(e->child.items);
        InitElemset(&e->child);
        return drop(0);
    }
    SetDanParam(p1, e->dir);
    SetDanParam(p2, e->dir);
    // e takes over the kept children, so pointers to e stay valid. If all children fell on the
    // split-off side, e takes those back instead and no sibling appears.
    if (p1->child.count > 0) {
        takeChildren(e, p1);
        if (p2->child.count > 0) {
            if (AddElemset(set, p2)) {
                DelElement(p2);
                return 1;
            }
            p2->dir = e->dir;
        } else {
            DelElement(p2);
        }
    } else {
        takeChildren(e, p2);
        DelElement(p1);
    }
    AreaElemset(set);
    return 0;
}

// Divides a block by its characters, one level deeper than DivideElem_EachLowElem. The characters
// of all its lines are gathered into a single line on each side, so the former division into lines
// is lost. A straddling character cancels the division.
int DivideElem_Each2LowElem(Elemset* blocks, Element* e, int cut, int axis, int mode) {
    for (uint16_t l = 0; l < e->child.count; ++l) {
        const Elemset& chars = e->child.items[l]->child;
        for (uint16_t k = 0; k < chars.count; ++k)
            if (classify(chars.items[k], cut, axis, mode) == Side::Straddles) return 0;
    }
    Element* parts[2] = {CreateElement(e->kind, ELEM_FREE, 0), CreateElement(e->kind, ELEM_FREE, 0)};
    Element* lines[2] = {CreateElement(ELEM_GYOU, ELEM_FREE, 0), CreateElement(ELEM_GYOU, ELEM_FREE, 0)};
    const auto drop = [&](int rc) {
        for (Element* x : {parts[0], parts[1], lines[0], lines[1]})
            DelElement(x);
        return rc;
    };
    if (!parts[0] || !parts[1] || !lines[0] || !lines[1]) return drop(1);
    for (uint16_t l = 0; l < e->child.count; ++l) {
        const Elemset& chars = e->child.items[l]->child;
        for (uint16_t k = 0; k < chars.count; ++k) {
            Element* x = chars.items[k];
            const int side = classify(x, cut, axis, mode) == Side::Kept ? 0 : 1;
            if (AddElemset(&lines[side]->child, x)) return drop(1);
        }
    }
    // A cut with all characters on one side divides nothing. The new lines merely refer to
    // characters that e's lines still hold, so dropping them leaves e as it was.
    if (lines[0]->child.count == 0 || lines[1]->child.count == 0) return drop(0);
    for (int s = 0; s < 2; ++s) {
        if (AddElemset(&parts[s]->child, lines[s])) return drop(1);
        SetDanParam(parts[s], e->dir);
    }
    Element* l0 = lines[0];
    lines[0] = lines[1] = nullptr; // owned by the parts now
    // This is the last step that can fail, and it comes before e or any parent link is changed, so
    // a failure leaves the block intact.
    if (AddElemset(blocks, parts[1])) {
        DelElement(parts[1]->child.items[0]);
        DelElement(parts[1]);
        DelElement(l0);
        DelElement(parts[0]);
        return 1;
    }
    for (int s = 0; s < 2; ++s) {
        Element* line = parts[s]->child.items[0];
        for (uint16_t k = 0; k < line->child.count; ++k)
            line->child.items[k]->parent = line;
        line->parent = parts[s];
    }
    for (uint16_t l = 0; l < e->child.count; ++l)
        DelElement(e->child.items[l]); // the line records only; their characters moved
    e->child.count = 0;
    // takeChildren moves the children only, so the values worked out for the kept part are copied
    // over before its shell is freed.
    e->dir = parts[0]->dir;
    e->size = parts[0]->size;
    e->pitch = parts[0]->pitch;
    takeChildren(e, parts[0]);
    AreaElemset(blocks);
    return 0;
}

int DivideContactElem_EachLowElem(Elemset* set, Element* e, const Element* r) {
    const struct {
        int cut, axis, mode;
    } cuts[] = {{r->ys, 1, 1}, {r->ye, 1, 0}, {r->xs, 2, 2}, {r->xe, 2, 3}};
    for (const auto& c : cuts)
        if (const int rc = DivideElem_EachLowElem(set, e, c.cut, c.axis, c.mode, 0, nullptr)) return rc;
    return 0;
}

int DivideContactElem_Each2LowElem(Elemset* blocks, Element* e, const Element* r) {
    const struct {
        int cut, axis, mode;
    } cuts[] = {{r->ys, 1, 1}, {r->ye, 1, 0}, {r->xs, 2, 2}, {r->xe, 2, 3}};
    for (const auto& c : cuts)
        if (const int rc = DivideElem_Each2LowElem(blocks, e, c.cut, c.axis, c.mode)) return rc;
    return 0;
}

int DivideContactDan_EachGyou(Elemset* set, Element* e, const Element* r) {
    return DivideContactElem_EachLowElem(set, e, r);
}

// If a character of r's first line touches e, e is the block cut, along r's edges. Otherwise r's
// characters are clear of e and r is cut along e's edges instead.
int DivideContactDan_EachMoji(Elemset* blocks, Element* e, Element* r) {
    bool touches = false;
    if (r->child.count > 0) {
        const Elemset& chars = r->child.items[0]->child;
        for (uint16_t k = 0; !touches && k < chars.count; ++k)
            touches = meets(chars.items[k], e);
    }
    return touches ? DivideContactElem_Each2LowElem(blocks, e, r)
                   : DivideContactElem_Each2LowElem(blocks, r, e);
}

// Turns each base of the character into a character of its own, then removes the emptied
// character. Characters may share bases, so a base that another character of the line holds is
// merely released. With three bases, one of them shared, the line gains two characters and loses
// one.
int AnalyzeMojiToBase(Element* line, Element* character) {
    while (character->child.count > 0) {
        // The first entry is taken each time because the base is removed from the set at the end
        // of the pass.
        Element* x = character->child.items[0];
        bool held = false;
        for (uint16_t k = 0; !held && k < line->child.count; ++k) {
            const Element* c = line->child.items[k];
            if (c == character) continue;
            for (uint16_t b = 0; !held && b < c->child.count; ++b)
                held = c->child.items[b] == x;
        }
        if (!held) {
            Element* n = CreateElementRect(ELEM_MOJI, ELEM_FREE, 0, x->xs, x->ys, x->xe, x->ye);
            if (!n) return 1;
            if (AddElemset(&n->child, x) || AddElemset(&line->child, n)) {
                DelElement(n);
                return 1;
            }
            n->parent = line;
            x->parent = n;
        }
        if (SubElemset(&character->child, x)) return 1;
    }
    if (SubElemset(&line->child, character)) return 1;
    DelElement(character);
    return 0;
}

// Moves over the characters that have no twin in destination. Twins stay behind in source for the
// caller to dispose of. Characters already moved take part in the comparison, so duplicates within
// source are caught too.
int UniteMojiset(Elemset* source, Elemset* destination) {
    for (uint16_t i = 0; i < source->count;) {
        Element* c = source->items[i];
        bool twin = false;
        for (uint16_t k = 0; !twin && k < destination->count; ++k)
            twin = IsSameMoji(c, destination->items[k]) != 0;
        if (twin) {
            ++i;
            continue;
        }
        if (AddElemset(destination, c)) return 1;
        // Between the add and this removal c is in both sets; after a failure here the caller has
        // to drop the shared entries before freeing either set.
        if (SubElemset(source, c)) return 1;
    }
    return 0;
}

// Joins block index into d line by line: a line lying beside one of d's lines gives its characters
// to it, any other becomes a new line of d. If CheckIntegAreaElemset returns 0 for the separators,
// nothing is joined, and the result is 0 as after a union.
int UniteElem_UniteLowElem(Element* d, Elemset* blocks, int index, const Elemset* separators) {
    Element* e = blocks->items[index];
    if (separators && !CheckIntegAreaElemset(d, e, separators)) return 0;
    while (e->child.count > 0) {
        Element* l = e->child.items[0];
        Element* beside = nullptr;
        for (uint16_t k = 0; !beside && k < d->child.count; ++k) {
            Element* kk = d->child.items[k];
            if (kk->dir != 1 && kk->dir != 2) return 0;
            // Direction 1 compares row ranges, direction 2 column ranges, and the first line of d
            // that overlaps is taken. With kk on rows 100..130, a line on 125..150 joins it, while
            // one on 131..150 does not.
            const bool side =
                kk->dir == 1 ? kk->ys <= l->ye && l->ys <= kk->ye : kk->xs <= l->xe && l->xs <= kk->xe;
            if (side) beside = kk;
        }
        // Each line and character has one owner also when memory runs out half-way.
        if (beside) {
            if (MergeElemset(&l->child, &beside->child)) {
                DropSharedElems(&beside->child, &l->child);
                return 1;
            }
            if (SubElemset(&e->child, l)) {
                DropSharedElems(&beside->child, &l->child);
                return 1;
            }
            for (uint16_t k = 0; k < beside->child.count; ++k)
                beside->child.items[k]->parent = beside;
            DelElement(l);
        } else {
            if (AddElemset(&d->child, l)) return 1;
            if (SubElemset(&e->child, l)) {
                // Takes back the entry just added, as e still holds l.
                --d->child.count;
                return 1;
            }
            l->parent = d;
        }
    }
    SetDanParam(d, d->dir);
    if (SubElemset(blocks, e)) return 1;
    DelElement(e);
    return 0;
}

// Joins the blocks but keeps their lines separate, even where lines of the two lie side by side.
int UniteElem_NotUniteLowElem(Element* d, Elemset* blocks, int index, const Elemset* separators) {
    Element* e = blocks->items[index];
    if (separators && !CheckIntegAreaElemset(d, e, separators)) return 0;
    if (MergeElemset(&e->child, &d->child)) {
        DropSharedElems(&d->child, &e->child);
        return 1;
    }
    for (uint16_t k = 0; k < d->child.count; ++k)
        d->child.items[k]->parent = d;
    SetDanParam(d, d->dir);
    if (SubElemset(blocks, e)) {
        ZeroElemset(&e->child); // its lines are d's now
        return 1;
    }
    DelElement(e);
    return 0;
}

// Returns 1 if the character can join the line without their common rectangle meeting r. A line on
// columns 10..50 and a character on 80..100 give 0 for an r on 60..70 in the same rows, although r
// touches neither of them.
int CheckIntegAreaElement(const Element* line, const Element* character, const Element* r) {
    const int xs = std::min(line->xs, character->xs), ys = std::min(line->ys, character->ys);
    const int xe = std::max(line->xe, character->xe), ye = std::max(line->ye, character->ye);
    return r->xs <= xe && xs <= r->xe && r->ys <= ye && ys <= r->ye ? 0 : 1;
}

// The margin is a fraction of a's own size, so swapping a and b can change the result. With a on
// columns 100..139 and margin 0.25 the range grows by 10 to 90..149: a b starting at 149 still
// overlaps, one at 150 does not. The sums are signed, so a range near the page edge may begin
// below zero.
int IsOverlap(const Element* a, const Element* b, double margin) {
    const int mx = int((a->xe - a->xs + 1) * margin), my = int((a->ye - a->ys + 1) * margin);
    const int xs = a->xs - mx, ys = a->ys - my, xe = a->xe + mx, ye = a->ye + my;
    return b->xs <= xe && xs <= b->xe && b->ys <= ye && ys <= b->ye ? 1 : 0;
}

} // extern "C"
