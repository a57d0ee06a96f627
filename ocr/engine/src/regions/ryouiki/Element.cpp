/*
 * Manages layout elements and the pointer arrays that group them, and derives the geometry of one
 * level from the level below. AreaElemset gives a parent the bounding box of its children; the
 * link step then intersects the children's link areas and trims the result against neighbouring
 * boxes, so it needs those boxes up to date. FeatureElemset likewise reads child sizes that must
 * already be set. Functions that drop pointers are separate from those that destroy elements. The
 * flag field is shared scratch: removal by flag reads it, and sort_dan overwrites it.
 */
#include "regions/ryouiki/Element.h"

#include "api/ThreadData.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Room an append asks for: the array grows in steps of four and keeps 13 to 16 spare slots.
size_t roomFor(uint16_t count) {
    return size_t(4 * (count / 4) + 16);
}

bool contains(const Elemset* set, const Element* e) {
    for (uint16_t i = 0; i < set->count; ++i)
        if (set->items[i] == e) return true;
    return false;
}

// Replaces the array by an exact-size block of the elements whose flag differs from value. When
// removed is given it receives the elements taken out (a block of their own, freed by the caller).
int keepByFlag(Elemset* set, int16_t value, Element*** removed, uint16_t* removedCount) {
    // Counting first allows exact-size blocks, and both are obtained before the set is touched, so
    // a failure leaves it unchanged.
    uint16_t keep = 0;
    for (uint16_t i = 0; i < set->count; ++i)
        if (set->items[i]->flag != value) ++keep;
    // Nothing matches: the outputs are not written, so the caller must have initialised them.
    if (keep == set->count) return 0;
    auto** kept = static_cast<Element**>(GR_MALLOC(sizeof(Element*) * keep));
    if (!kept) return 1;
    Element** gone = nullptr;
    const uint16_t goneCount = uint16_t(set->count - keep);
    if (removed) {
        gone = static_cast<Element**>(GR_MALLOC(sizeof(Element*) * goneCount));
        if (!gone) {
            GR_FREE(kept);
            return 1;
        }
    }
    uint16_t k = 0, g = 0;
    for (uint16_t i = 0; i < set->count; ++i) {
        if (set->items[i]->flag != value)
            kept[k++] = set->items[i];
        else if (gone)
            gone[g++] = set->items[i];
    }
    GR_FREE(set->items);
    set->items = kept;
    set->count = keep;
    if (removed) {
        *removed = gone;
        *removedCount = goneCount;
    }
    return 0;
}

// Tells whether a and b can be joined without their common bounding box touching a third element;
// shared edges count as touching. With a at columns 10 to 20 and b at 40 to 50 in the same rows,
// an element at 30 to 35 there gives 0. With onlyLarge, elements of two children or fewer do not
// block.
int checkInteg(const Element* a, const Element* b, const Elemset* set, bool onlyLarge) {
    const uint16_t xs = std::min(a->xs, b->xs), ys = std::min(a->ys, b->ys);
    const uint16_t xe = std::max(a->xe, b->xe), ye = std::max(a->ye, b->ye);
    for (uint16_t i = 0; i < set->count; ++i) {
        const Element* x = set->items[i];
        if (x == a || x == b) continue;
        if (onlyLarge && x->child.count <= 2) continue;
        if (x->xe >= xs && x->ye >= ys && xe >= x->xs && ye >= x->ys) return 0;
    }
    return 1;
}

// The link area is where the link areas of all children overlap: 100 to 500 and 200 to 400 give
// 200 to 400. The open area is that region cut back to the nearest boxes around the element. When
// a range turns empty the scan stops and the valid field becomes 0; the limits stored with it are
// then only partial and must not be used.
void linkAreas(Elemset* set) {
    for (uint16_t i = 0; i < set->count; ++i) {
        Element* e = set->items[i];
        if (e->child.count == 0) continue; // childless lines and blocks keep their areas
        e->link_valid = 1;
        const Element* c = e->child.items[0];
        uint16_t l = c->link_xs, t = c->link_ys, r = c->link_xe, b = c->link_ye;
        for (uint16_t k = 1; k < e->child.count; ++k) {
            c = e->child.items[k];
            l = std::max(l, c->link_xs);
            t = std::max(t, c->link_ys);
            r = std::min(r, c->link_xe);
            b = std::min(b, c->link_ye);
            if (l > r || t > b) {
                e->link_valid = 0;
                break;
            }
        }
        e->link_xs = l;
        e->link_ys = t;
        e->link_xe = r;
        e->link_ye = b;
    }
    for (uint16_t i = 0; i < set->count; ++i) {
        Element* e = set->items[i];
        if (e->child.count == 0) continue;
        // Without a valid link area the open limits are left untouched, so open_valid has to be
        // read first.
        e->open_valid = e->link_valid;
        if (!e->open_valid) continue;
        uint16_t l = e->link_xs, t = e->link_ys, r = e->link_xe, b = e->link_ye;
        for (uint16_t k = 0; k < set->count; ++k) {
            const Element* p = set->items[k];
            if (p == e) continue;
            // A neighbour sharing rows limits left or right, one sharing columns limits top or
            // bottom. If the element starts at column 100 and its link area at 20, a neighbour
            // ending at 60 moves the left limit to 60. A box overlapping the element in both
            // directions limits nothing.
            if (e->ys <= p->ye && p->ys <= e->ye) {
                if (p->xe < e->xs)
                    l = std::max(l, p->xe);
                else if (e->xe < p->xs)
                    r = std::min(r, p->xs);
            }
            if (e->xs <= p->xe && p->xs <= e->xe) {
                if (p->ye < e->ys)
                    t = std::max(t, p->ye);
                else if (e->ye < p->ys)
                    b = std::min(b, p->ys);
            }
            if (l > r || t > b) {
                e->open_valid = 0;
                break;
            }
        }
        e->open_xs = l;
        e->open_ys = t;
        e->open_xe = r;
        e->open_ye = b;
    }
}

// The sort passes pointers to array slots, and each slot holds an element pointer, hence the extra
// dereference.
const Element* elementAt(const void* p) {
    return *static_cast<const Element* const*>(p);
}

void sortSet(Elemset* set, int (*order)(const void*, const void*)) {
    // An empty set may have a null array, which must not reach qsort.
    if (set->count > 1) std::qsort(set->items, set->count, sizeof(Element*), order);
}

// True when the unplaced block p must be placed before e.
bool mustPrecede(const Element* p, const Element* e, bool vertical) {
    if (p == e || p->flag != 0) return false;
    if (e->xs <= p->xe && e->ys <= p->ye && p->xs <= e->xe) return false; // beside e
    // Once overlapping blocks are ruled out, p precedes e if it lies above or on the side read
    // first: the left normally, the right when vertical. Horizontally, p at columns 0 to 100 and
    // rows 0 to 300 precedes e at columns 200 to 300 and rows 100 to 200.
    const int lo = vertical ? e->xs : 0;
    const int hi = vertical ? 30000 : e->xe;
    return p->ys <= e->ye && lo <= p->xe && p->xs <= hi;
}

} // namespace

extern "C" {

// The zeroed record starts with empty sets, null links and flag 0. The id comes from a per-thread
// counter, so it is distinct only among elements of one thread. Returns null without thread data
// or memory.
Element* CreateElement(uint16_t kind, uint16_t state, uint16_t dir) {
    ThreadSharedData* thread = GetThreadSharedData();
    if (!thread) return nullptr;
    auto* e = static_cast<Element*>(GR_CALLOC(1, sizeof(Element)));
    if (!e) return nullptr;
    e->id = thread->elementCounter++;
    e->kind = kind;
    e->state = state;
    e->dir = dir;
    return e;
}

Element* CreateElementRect(uint16_t kind, uint16_t state, uint16_t dir, uint16_t xs, uint16_t ys, uint16_t xe,
                           uint16_t ye) {
    Element* e = CreateElement(kind, state, dir);
    if (!e) return nullptr;
    e->xs = xs;
    e->ys = ys;
    e->xe = xe;
    e->ye = ye;
    return e;
}

// Frees the three pointer arrays but not the elements they refer to, because children belong to
// the set of their own level.
void DelElement(Element* e) {
    if (!e) return;
    GR_FREE(e->child.items);
    GR_FREE(e->contact.items);
    GR_FREE(e->owner.items);
    GR_FREE(e);
}

// For a set that holds no array yet: an existing one would be lost, not freed. ZeroElemset is the
// call for a set in use.
void InitElemset(Elemset* set) {
    set->count = 0;
    set->items = nullptr;
}

void ZeroElemset(Elemset* set) {
    GR_FREE(set->items);
    InitElemset(set);
}

// Destroys the elements as well as the array, so an element must occur only once here, and
// pointers to it in other sets become invalid.
void DelElemset(Elemset* set) {
    if (!set) return;
    for (uint16_t i = 0; i < set->count; ++i)
        DelElement(set->items[i]);
    ZeroElemset(set);
}

void DelElemsetList(Elemset* first, int n) {
    if (!first) return;
    for (int i = 0; i < n; ++i)
        DelElemset(first + i);
}

// Capacity is not stored, so every append reallocates from the count alone: counts 0 to 3 ask for
// 16 slots, 4 for 20. This also restores room after a removal left an exact-size block. Returns 1
// with the set unchanged when it holds 65535 elements or memory runs out.
int AddElemset(Elemset* set, Element* e) {
    if (set->count == 0xFFFF) return 1;
    auto** grown = static_cast<Element**>(GR_REALLOC(set->items, sizeof(Element*) * roomFor(set->count)));
    if (!grown) return 1;
    set->items = grown;
    set->items[set->count++] = e;
    return 0;
}

// An element already present counts as success. The search compares pointers, not contents, and is
// linear.
int AddElemset2(Elemset* set, Element* e) {
    return contains(set, e) ? 0 : AddElemset(set, e);
}

// A failure midway returns 1 and leaves the elements added so far in the destination.
int MergeElemset(const Elemset* source, Elemset* destination) {
    for (uint16_t i = 0; i < source->count; ++i)
        if (AddElemset2(destination, source->items[i])) return 1;
    return 0;
}

// Copies pointers only, so both sets refer to the same elements. The destination is emptied first
// and therefore must not be the source.
int CopyElemset(const Elemset* source, Elemset* destination) {
    ZeroElemset(destination);
    for (uint16_t i = 0; i < source->count; ++i)
        if (AddElemset(destination, source->items[i])) return 1;
    return 0;
}

// Duplicates the element records, but each copy still points to the child, contact and owner
// arrays of its source. Calling DelElement on both would free those arrays twice. The
// destination's former array is freed, while its former elements are left to whoever owns them.
int CopyElemsetEntity(const Elemset* source, Elemset* destination) {
    auto** items = static_cast<Element**>(GR_MALLOC(sizeof(Element*) * std::max<uint16_t>(source->count, 1)));
    if (!items) return 1;
    for (uint16_t i = 0; i < source->count; ++i) {
        const Element* s = source->items[i];
        Element* copy = CreateElement(s->kind, s->state, s->dir);
        if (!copy) {
            // The copies share their arrays with the sources: release the records only.
            for (uint16_t k = 0; k < i; ++k)
                GR_FREE(items[k]);
            GR_FREE(items);
            return 1;
        }
        // This overwrites the fresh id too, so a copy carries the id of its source.
        std::memcpy(copy, s, sizeof(Element));
        items[i] = copy;
    }
    GR_FREE(destination->items);
    destination->items = items;
    destination->count = source->count;
    return 0;
}

// Removes the first occurrence and keeps the order of the rest; the element itself is not freed. A
// missing element is no error, and on a failed allocation the set stays as it was.
int SubElemset(Elemset* set, const Element* e) {
    uint16_t at = 0;
    while (at < set->count && set->items[at] != e)
        ++at;
    if (at == set->count) return 0;
    // Removing the last element would ask for a block of size zero, so the set is emptied instead.
    if (set->count == 1) {
        ZeroElemset(set);
        return 0;
    }
    auto** kept = static_cast<Element**>(GR_MALLOC(sizeof(Element*) * (set->count - 1)));
    if (!kept) return 1;
    std::memcpy(kept, set->items, sizeof(Element*) * at);
    std::memcpy(kept + at, set->items + at + 1, sizeof(Element*) * (set->count - at - 1));
    GR_FREE(set->items);
    set->items = kept;
    --set->count;
    return 0;
}

int SubElemsetByFlag(Elemset* set, int16_t value) {
    return keepByFlag(set, value, nullptr, nullptr);
}

// Elements are destroyed only after the set has its new array. On failure nothing has been
// deleted.
int DelElemsetByFlag(Elemset* set, int16_t value) {
    Element** gone = nullptr;
    uint16_t goneCount = 0;
    if (keepByFlag(set, value, &gone, &goneCount)) return 1;
    for (uint16_t i = 0; i < goneCount; ++i)
        DelElement(gone[i]);
    GR_FREE(gone);
    return 0;
}

void CopyElementArea(const Element* source, Element* destination) {
    destination->xs = source->xs;
    destination->ys = source->ys;
    destination->xe = source->xe;
    destination->ye = source->ye;
    destination->link_xs = source->link_xs;
    destination->link_ys = source->link_ys;
    destination->link_xe = source->link_xe;
    destination->link_ye = source->link_ye;
    destination->open_xs = source->open_xs;
    destination->open_ys = source->open_ys;
    destination->open_xe = source->open_xe;
    destination->open_ye = source->open_ye;
}

int CheckIntegAreaElemset(const Element* a, const Element* b, const Elemset* set) {
    return checkInteg(a, b, set, false);
}

int CheckIntegAreaElemset2(const Element* a, const Element* b, const Elemset* set) {
    return checkInteg(a, b, set, true);
}

// Tests whether b fits into a enlarged by a fifth of its size on each side. If a spans columns 100
// to 199, the margin is 20 and b may reach from 80 to 219. The lower limits stop at 0.
int SemiContainElement(const Element* a, const Element* b) {
    const int tx = int(0.2 * (a->xe - a->xs + 1));
    const int ty = int(0.2 * (a->ye - a->ys + 1));
    const int xs = std::max(0, a->xs - tx), ys = std::max(0, a->ys - ty);
    const uint16_t xe = uint16_t(a->xe + tx), ye = uint16_t(a->ye + ty);
    return b->xs >= xs && b->ys >= ys && b->xe <= xe && b->ye <= ye ? 1 : 0;
}

// Adds the horizontal and vertical gaps, an axis with overlap counting 0: gaps of 30 and 20 give
// 50, and touching or overlapping boxes give 0.
int DistanceElement(const Element* a, const Element* b) {
    int dx = 0, dy = 0;
    if (a->xe < b->xs)
        dx = b->xs - a->xe;
    else if (b->xe < a->xs)
        dx = a->xs - b->xe;
    if (a->ye < b->ys)
        dy = b->ys - a->ye;
    else if (b->ye < a->ys)
        dy = a->ys - b->ye;
    return dx + dy;
}

// On equal distance the earlier element wins. If e itself is in the set and not assumed, it is
// returned or tied at distance 0. The result is null when every element is assumed or the set is
// empty.
Element* NearestNoncreatedElement(const Element* e, const Elemset* set) {
    Element* best = nullptr;
    int bestDistance = 0;
    for (uint16_t i = 0; i < set->count; ++i) {
        Element* x = set->items[i];
        if (x->state == ELEM_ASSUMED) continue;
        const int d = DistanceElement(e, x);
        if (!best || d < bestDistance) {
            best = x;
            bestDistance = d;
        }
    }
    return best;
}

// Lines and blocks average the sizes of their children, so the lower level has to be processed
// first. Bases and characters are measured from their own box, and other kinds are left alone.
int FeatureElemset(Elemset* set) {
    for (uint16_t i = 0; i < set->count; ++i) {
        Element* e = set->items[i];
        if (e->kind == ELEM_GYOU || e->kind == ELEM_DAN) {
            const uint16_t n = e->child.count;
            if (n == 0) continue; // the drivers never pass a childless line or block
            uint16_t sum = 0;
            for (uint16_t k = 0; k < n; ++k)
                sum = uint16_t(sum + e->child.items[k]->size);
            // A mean below 1 is raised to 1, so size never becomes 0 here.
            e->size = n > sum ? 1 : uint16_t(sum / n);
            // Pitch is the mean gap between consecutive children, which must be ordered along dir:
            // one ending at 100 and the next starting at 111 leave 10 pixels. A single child or
            // another dir falls back to half the size.
            if (n >= 2 && (e->dir == 1 || e->dir == 2)) {
                uint16_t gaps = 0;
                for (uint16_t k = 1; k < n; ++k) {
                    const Element* prev = e->child.items[k - 1];
                    const Element* next = e->child.items[k];
                    gaps = e->dir == 2 ? uint16_t(gaps + next->ys - prev->ye - 1)
                                       : uint16_t(gaps + next->xs - prev->xe - 1);
                }
                e->pitch = uint16_t(gaps / (n - 1));
            } else {
                e->pitch = uint16_t(e->size / 2);
            }
        } else if (e->kind == ELEM_BASE || e->kind == ELEM_MOJI) {
            const uint16_t w = uint16_t(e->xe - e->xs + 1), h = uint16_t(e->ye - e->ys + 1);
            // Size is measured across the writing direction, or as the longer side when dir is
            // neither 1 nor 2. Sizes below 40 become 40 with pitch 20, while 61 keeps its value
            // and gets pitch 30.
            e->size = e->dir == 2 ? w : e->dir == 1 ? h : std::max(w, h);
            if (e->size < 40) {
                e->size = 40;
                e->pitch = 20;
            } else {
                e->pitch = uint16_t(e->size / 2);
            }
        }
    }
    return 0;
}

// Childless elements keep the box they have. The box fields of the children must be current, so
// work upward from the lowest level.
int AreaElemset(Elemset* set) {
    for (uint16_t i = 0; i < set->count; ++i) {
        Element* e = set->items[i];
        if (e->child.count == 0) continue;
        const Element* c = e->child.items[0];
        uint16_t xs = c->xs, ys = c->ys, xe = c->xe, ye = c->ye;
        for (uint16_t k = 1; k < e->child.count; ++k) {
            c = e->child.items[k];
            xs = std::min(xs, c->xs);
            ys = std::min(ys, c->ys);
            xe = std::max(xe, c->xe);
            ye = std::max(ye, c->ye);
        }
        e->xs = xs;
        e->ys = ys;
        e->xe = xe;
        e->ye = ye;
    }
    return set->count;
}

int LinkAreaElemset(void*, Elemset* set) {
    linkAreas(set);
    return set->count;
}

int LinkAreaElemset2(Elemset* set) {
    linkAreas(set);
    return set->count;
}

// Puts blocks into reading order by repeatedly taking the first sorted block that no unplaced
// block must precede. It replaces flag and order in every block and also rewrites dir, so a second
// call does not start from the same input.
int sort_dan(Elemset* blocks) {
    unsigned vertical = 0, other = 0;
    for (uint16_t i = 0; i < blocks->count; ++i) {
        Element* e = blocks->items[i];
        (e->dir == 1 ? vertical : other) += e->child.count;
        e->dir = e->dir == 1 ? 2 : 1;
    }
    const bool verticalWriting = other < vertical;
    sortSet(blocks, verticalWriting ? comp_y_position : comp_x_position);
    const uint16_t n = blocks->count;
    // From here flag 0 means unplaced, which is what mustPrecede tests, so old flags have to be
    // cleared.
    for (uint16_t i = 0; i < n; ++i)
        blocks->items[i]->flag = 0;
    for (uint16_t j = 0; j < n; ++j) {
        Element* taken = nullptr;
        for (uint16_t i = 0; i < n && !taken; ++i) {
            Element* e = blocks->items[i];
            if (e->flag != 0) continue;
            bool blocked = false;
            for (uint16_t k = 0; k < n && !blocked; ++k)
                blocked = mustPrecede(blocks->items[k], e, verticalWriting);
            if (!blocked) taken = e;
        }
        if (!taken) {
            // Every unplaced block waits for another one: place the rest in their sorted order.
            uint16_t position = j;
            for (uint16_t i = 0; i < n; ++i) {
                Element* e = blocks->items[i];
                if (e->flag != 0) continue;
                e->flag = 1;
                e->order = position++;
            }
            break;
        }
        taken->flag = 1;
        taken->order = j;
    }
    // Every block has received a different order, so the unstable sort still gives one definite
    // result.
    sortSet(blocks, comp_agree);
    return 0;
}

void SortElemsetByXPosition(Elemset* set) {
    sortSet(set, comp_x_position);
}

void SortElemsetByYPosition(Elemset* set) {
    sortSet(set, comp_y_position);
}

// The 16-bit coordinates are widened first, so the difference cannot overflow. Elements with equal
// positions may end up in either order.
int comp_x_position(const void* lhs, const void* rhs) {
    return int(elementAt(lhs)->xs) - int(elementAt(rhs)->xs);
}

int comp_y_position(const void* lhs, const void* rhs) {
    return int(elementAt(lhs)->ys) - int(elementAt(rhs)->ys);
}

int comp_agree(const void* lhs, const void* rhs) {
    return int(elementAt(lhs)->order) - int(elementAt(rhs)->order);
}

void touch_elemset(const Elemset*) {}
void DebugInt(const char*, int) {}
void DebugFloat(const char*, float) {}
void DebugDouble(const char*, double) {}
void seg_DebugStr(const char*) {}

} // extern "C"
