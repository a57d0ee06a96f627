/*
 * Fuses and splits rectangular elements according to how their rectangles touch. Contacts are
 * handled in two passes: a check pass finds meeting pairs through a grid and records them in
 * contact sets, then a resolve pass turns those sets into parent and child links and empties them,
 * so the check has to come first. Two more operations work on the children of a higher level: one
 * fuses siblings that overlap along the reading axis, the other splits a block where an obstacle
 * would cut it. The flag field is shared scratch space, set afresh by the operations that remove
 * members by it.
 */
#include "regions/ryouiki/LinkSupport.h"
#include "regions/ryouiki/Linking.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

using namespace ryouiki;

namespace {

void forCoveredCells(const ElementGrid& grid, const Element* e, auto&& f) {
    grid.visit(Window{e->xs, e->ys, e->xe, e->ye}, f);
}

// Returns 1 when at least one pair is in contact and 0 otherwise. A failure also returns 0, so the
// caller has to read *error to tell it from a set without contacts.
int checkContact(Elemset* set, unsigned* error, bool withinLinkArea) {
    *error = 0;
    ElementGrid grid;
    if (!grid.build(set)) {
        *error = 1;
        return 0;
    }
    for (uint16_t i = 0; i < set->count; ++i) {
        Element* e = set->items[i];
        ZeroElemset(&e->contact);
        // Each contact set starts with its own element, so later merges join whole groups;
        // resolveContact skips that self entry.
        if (AddElemset(&e->contact, e)) {
            *error = 1;
            return 0;
        }
    }
    bool found = false, failed = false;
    for (uint16_t k = 0; k < set->count && !failed; ++k) {
        Element* kk = set->items[k];
        forCoveredCells(grid, kk, [&](Element* j, uint16_t index) {
            // Looking only at smaller indexes takes each pair once, from its later member, and
            // keeps an element from meeting itself. Elements of different direction do not fuse.
            if (failed || index >= k || !meets(j, kk) || j->dir != kk->dir) return;
            if (withinLinkArea && !insideLinkArea(j, kk)) return;
            if (MergeElemset(&j->contact, &kk->contact) || CopyElemset(&kk->contact, &j->contact)) {
                failed = true;
                return;
            }
            found = true;
        });
    }
    if (failed) {
        *error = 1;
        return 0;
    }
    // Without a contact the sets hold nothing but their own elements, so they are emptied here and
    // the caller has nothing to resolve.
    if (!found)
        for (uint16_t i = 0; i < set->count; ++i)
            ZeroElemset(&set->items[i]->contact);
    return found ? 1 : 0;
}

// The first element still flagged 1 takes over the children of the others in its contact set,
// which drop to 0 and are deleted together at the end. With A's set {A, B}, B's children go to A,
// B gets 0, and the outer loop then passes over B.
int resolveContact(Elemset* set, bool onlyUntaken) {
    for (uint16_t i = 0; i < set->count; ++i)
        set->items[i]->flag = 1;
    int rc = 0;
    for (uint16_t i = 0; i < set->count && rc == 0; ++i) {
        Element* p = set->items[i];
        if (p->flag != 1 || p->contact.count == 0) continue;
        for (uint16_t k = 0; k < p->contact.count && rc == 0; ++k) {
            Element* q = p->contact.items[k];
            // With onlyUntaken, an element already absorbed by one group is not offered to a
            // second one.
            if (q == p || (onlyUntaken && q->flag != 1)) continue;
            q->flag = 0;
            rc = adoptChildren(p, q);
        }
    }
    if (rc == 0) rc = DelElemsetByFlag(set, 0);
    if (rc != 0) {
        // Nothing was freed: the contact sets still name live elements and are released below.
        for (uint16_t i = 0; i < set->count; ++i)
            set->items[i]->flag = 1;
    }
    // The survivors' sets still name deleted elements, so they are emptied on success as well as
    // on failure.
    for (uint16_t i = 0; i < set->count; ++i)
        ZeroElemset(&set->items[i]->contact);
    return rc;
}

// Records each contact on both sides: the character in the line's contact set and the line in the
// character's owner set. resolve_between_contact needs both to spot characters claimed by several
// lines.
int assumeBetween(Elemset* characters, Elemset* lines, bool withinLinkArea) {
    ElementGrid grid;
    if (!grid.build(lines)) return 1;
    int rc = 0;
    for (uint16_t i = 0; i < characters->count && rc == 0; ++i) {
        Element* c = characters->items[i];
        // Characters already placed and inverted rectangles take no part.
        if (c->state != ELEM_FREE || c->xe < c->xs || c->ye < c->ys) continue;
        forCoveredCells(grid, c, [&](Element* l, uint16_t) {
            // The grid goes on calling after a failure, so the remaining calls return at once and
            // keep the first error.
            if (rc || !meets(l, c)) return;
            if (withinLinkArea && !insideLinkArea(c, l)) return;
            if (AddElemset2(&l->contact, c) || AddElemset2(&c->owner, l)) rc = 1;
        });
    }
    return rc;
}

// Only the high half of the low byte counts: 0x12 gives 0x10 and is an area, 0x42 gives 0x40 and
// is not.
bool isArea(const Element* o) {
    const int k = o->kind & 0xF0;
    return k == 0x10 || k == 0x20 || k == 0x30;
}

// An overlap counts only from 10 pixels on in both axes, so grazing edges do not cut. An area that
// encloses the window does not cut either; it does once the window sticks out by 10 or more on
// some side. For an area from 0 to 200 across, a window from 50 to 150 passes, while one ending at
// 215 is cut, since 215 >= 210.
bool cuts(const Window& r, const Element* o) {
    const bool deep = r.xe >= o->xs + 10 && r.ye >= o->ys + 10 && o->xe >= r.xs + 10 && o->ye >= r.ys + 10;
    if (!deep) return false;
    if (!isArea(o)) return true;
    return r.ye >= o->ye + 10 || r.xe >= o->xe + 10 || o->ys >= r.ys + 10 || o->xs >= r.xs + 10;
}

Window windowOf(const Element* e) {
    return {e->xs, e->ys, e->xe, e->ye};
}

Window unite(const Window& a, const Element* e) {
    return {std::min<int>(a.xs, e->xs), std::min<int>(a.ys, e->ys), std::max<int>(a.xe, e->xe),
            std::max<int>(a.ye, e->ye)};
}

} // namespace

extern "C" {

int check_contact(Elemset* set, unsigned* error) {
    return checkContact(set, error, false);
}

int check_contact3(Elemset* set, unsigned* error) {
    return checkContact(set, error, true);
}

int resolve_contact(Elemset* set) {
    return resolveContact(set, false);
}

int resolve_contact3(Elemset* set) {
    return resolveContact(set, true);
}

int assume_between_contact(Elemset* characters, Elemset* lines) {
    return assumeBetween(characters, lines, false);
}

int assume_between_contact3(Elemset* characters, Elemset* lines) {
    return assumeBetween(characters, lines, true);
}

// A character touching two or more lines is ambiguous: it is withdrawn from all of them and stays
// unassigned. The rest become fixed children of their single line and take its direction. The
// first loop must finish before the second, or a line could adopt a character that another line
// also claims.
int resolve_between_contact(Elemset* characters, Elemset* lines) {
    for (uint16_t i = 0; i < characters->count; ++i) {
        Element* c = characters->items[i];
        if (c->owner.count >= 2)
            for (uint16_t k = 0; k < c->owner.count; ++k)
                if (SubElemset(&c->owner.items[k]->contact, c)) return 1;
        ZeroElemset(&c->owner);
    }
    for (uint16_t i = 0; i < lines->count; ++i) {
        Element* l = lines->items[i];
        for (uint16_t k = 0; k < l->contact.count; ++k) {
            Element* c = l->contact.items[k];
            if (AddElemset(&l->child, c)) return 1;
            c->dir = l->dir;
            c->state = ELEM_FIXED;
            c->parent = l;
        }
        ZeroElemset(&l->contact);
    }
    return 0;
}

// Sorts each upper element's children along its direction and fuses the runs that overlap on that
// axis into the first member of the run.
int integrate_by_upper(Elemset* lower, Elemset* upper) {
    // The fused members carry this mark until they leave the lower set and are freed.
    static constexpr int16_t kFused = INT16_MIN;
    for (uint16_t u = 0; u < upper->count; ++u) {
        Element* up = upper->items[u];
        if (up->dir != 1 && up->dir != 2) continue;
        Elemset& kids = up->child;
        if (up->dir == 1)
            SortElemsetByXPosition(&kids);
        else
            SortElemsetByYPosition(&kids);
        for (uint16_t k = 0; k < kids.count; ++k)
            kids.items[k]->flag = 1;
        auto fail = [&kids] {
            for (uint16_t k = 0; k < kids.count; ++k) {
                ZeroElemset(&kids.items[k]->contact);
                kids.items[k]->flag = 1;
            }
            return 1;
        };
        uint16_t anchor = 0, fused = 0;
        for (uint16_t j = 1; j < kids.count; ++j) {
            const Element* c = kids.items[j];
            bool overlaps = false;
            // The comparison goes back to the anchor, not just to the previous child, because an
            // early long child can reach past later ones. With spans 0-100, 10-20 and 50-60, the
            // third misses the second but still overlaps the first.
            for (uint16_t k = anchor; k < j && !overlaps; ++k) {
                const Element* o = kids.items[k];
                overlaps =
                    up->dir == 1 ? (c->xe >= o->xs && o->xe >= c->xs) : (c->ye >= o->ys && o->ye >= c->ys);
            }
            if (!overlaps) {
                anchor = j;
                continue;
            }
            if (AddElemset(&kids.items[anchor]->contact, kids.items[j])) return fail();
            kids.items[j]->flag = 0;
            ++fused;
        }
        for (uint16_t k = 0; k < kids.count; ++k) {
            Element* x = kids.items[k];
            if (x->flag != 1) continue;
            for (uint16_t m = 0; m < x->contact.count; ++m)
                if (adoptChildren(x, x->contact.items[m])) return fail();
        }
        if (fused) {
            // One allocation takes the fused members out of the lower set; after it nothing can
            // fail, so no member is left outside both sets.
            for (uint16_t k = 0; k < kids.count; ++k)
                if (kids.items[k]->flag == 0) kids.items[k]->flag = kFused;
            if (SubElemsetByFlag(lower, kFused)) {
                for (uint16_t k = 0; k < kids.count; ++k)
                    if (kids.items[k]->flag == kFused) kids.items[k]->flag = 0;
                return fail();
            }
            // Deletion waits until the lower set has let go of the fused members, since it would
            // otherwise keep pointers to freed elements. The survivors close up in their sorted
            // order.
            uint16_t kept = 0;
            for (uint16_t k = 0; k < kids.count; ++k) {
                Element* x = kids.items[k];
                if (x->flag == kFused)
                    DelElement(x);
                else
                    kids.items[kept++] = x;
            }
            kids.count = kept;
        }
        for (uint16_t k = 0; k < kids.count; ++k)
            ZeroElemset(&kids.items[k]->contact);
    }
    AreaElemset(lower);
    return 0;
}

// Grows a window over the sorted children and closes it before the child that would make an
// obstacle cut it. Each closed run moves to a new block, and the last run stays in the original.
// With five children and an obstacle after the second, the new block gets two and the original
// keeps three.
int divide_by_contact(void*, Elemset* blocks, const Elemset* obstacles) {
    // New blocks wait here until every block is divided, so a failure during the division leaves
    // the caller's set without partial blocks.
    Elemset pending{0, nullptr};
    auto fail = [&](Element* holder) {
        // The pending blocks go: their lines keep no pointer to them, and the lines still listed by
        // the block being divided point back at it.
        for (uint16_t i = 0; i < pending.count; ++i)
            for (uint16_t k = 0; k < pending.items[i]->child.count; ++k)
                pending.items[i]->child.items[k]->parent = nullptr;
        if (holder)
            for (uint16_t k = 0; k < holder->child.count; ++k)
                holder->child.items[k]->parent = holder;
        DelElemset(&pending);
        return 1;
    };
    const uint16_t visited = blocks->count;
    for (uint16_t i = 0; i < visited; ++i) {
        Element* b = blocks->items[i];
        if (b->dir != 1 && b->dir != 2) continue;
        Elemset& kids = b->child;
        if (b->dir == 1)
            SortElemsetByXPosition(&kids);
        else
            SortElemsetByYPosition(&kids);
        for (uint16_t k = 0; k < kids.count; ++k)
            kids.items[k]->flag = 1;
        if (kids.count < 2) continue;
        uint16_t start = 0;
        Window r = windowOf(kids.items[0]);
        bool moved = false;
        for (uint16_t l = 1; l < kids.count; ++l) {
            const Window grown = unite(r, kids.items[l]);
            bool cut = false;
            for (uint16_t o = 0; o < obstacles->count && !cut; ++o)
                cut = cuts(grown, obstacles->items[o]);
            if (!cut) {
                r = grown;
                continue;
            }
            Element* part = CreateElementRect(ELEM_DAN, ELEM_FREE, b->dir, uint16_t(r.xs), uint16_t(r.ys),
                                              uint16_t(r.xe), uint16_t(r.ye));
            if (!part) return fail(b);
            // Until it is listed in pending, the part has no owner and must be deleted by hand;
            // afterwards fail covers it.
            if (AddElemset(&pending, part)) {
                DelElement(part);
                return fail(b);
            }
            for (uint16_t k = start; k < l; ++k) {
                if (AddElemset(&part->child, kids.items[k])) return fail(b);
                kids.items[k]->flag = 0;
                kids.items[k]->parent = part;
            }
            moved = true;
            start = l;
            // The next run starts from the child that caused the cut, without testing that child
            // alone against the obstacles.
            r = windowOf(kids.items[l]);
        }
        // Moved children leave the original block only now, so the indexes used by the loop stay
        // valid and fail can still find them there.
        if (moved && SubElemsetByFlag(&kids, 0)) return fail(b);
    }
    for (uint16_t i = 0; i < pending.count; ++i) {
        pending.items[i]->flag = 0;
        if (AddElemset(blocks, pending.items[i])) {
            // The blocks appended so far stay with the set; the rest are released.
            for (uint16_t k = i; k < pending.count; ++k) {
                Element* part = pending.items[k];
                for (uint16_t c = 0; c < part->child.count; ++c)
                    part->child.items[c]->parent = nullptr;
                DelElement(part);
            }
            ZeroElemset(&pending);
            return 1;
        }
    }
    // Only the list is dropped; the blocks themselves now belong to the caller's set.
    ZeroElemset(&pending);
    AreaElemset(blocks);
    return 0;
}

} // extern "C"
