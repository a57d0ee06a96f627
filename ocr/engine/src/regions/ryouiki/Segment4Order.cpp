// Overlap cuts, reading order and division into groups of the character-based text blocks.
#include "regions/ryouiki/Segment4Text.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Cuts overlapping elements apart, sorts them into reading order and divides the order into
// rectangular groups. The order of calls matters: two elements that overlap precede each other,
// which makes sort_elemset_by_reading_order_emf fail with 14, so adjust_overlapping_area_emf has
// to run first. The division then depends on the sorted order, since a group is a run of
// neighbours in it. An element's order field is working storage here, used to mark the overlap
// partners of the current element.
bool meets(const Element* a, const Element* b) {
    return a->xs <= b->xe && b->xs <= a->xe && a->ys <= b->ye && b->ys <= a->ye;
}

bool meetsRect(const Element* a, uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye) {
    return a->xs <= xe && xs <= a->xe && a->ys <= ye && ys <= a->ye;
}

// An area of one pixel cannot give up a row or column, so the cut leaves such pairs alone.
bool singlePixel(const Element* e) {
    return e->xs == e->xe && e->ys == e->ye;
}

// Signed and wider than the element fields, so a cut at row 0 can yield -1 and be rejected instead
// of wrapping round.
struct Rect {
    int32_t xs, ys, xe, ye;
};

} // namespace

extern "C" {

// For qsort over an array of element pointers, hence the double indirection. The fields are
// 16-bit, so the differences fit an int.
int comp_element_by_xs_and_ys_emf(const void* lhs, const void* rhs) {
    const Element* a = *static_cast<Element* const*>(lhs);
    const Element* b = *static_cast<Element* const*>(rhs);
    if (a->xs != b->xs) return int(a->xs) - int(b->xs);
    return int(a->ys) - int(b->ys);
}

// Describes the shared rectangle of a and b. The result is its right edge minus its left, so 0
// means either no contact or a single shared column; callers that need to tell these apart test
// meets first.
int32_t set_ov_info_emf(OV_INFO_EMF* info, const Element* a, Element* b) {
    *info = OV_INFO_EMF{};
    // Set ahead of the test, so the partner is known even when nothing overlaps and the other
    // fields stay zero.
    info->partner = b;
    if (!meets(a, b)) return 0;
    info->xs = std::max(a->xs, b->xs);
    info->ys = std::max(a->ys, b->ys);
    info->xe = std::min(a->xe, b->xe);
    info->ye = std::min(a->ye, b->ye);
    // The centre rounds down: edges 10 and 15 give 12.
    info->cx = uint16_t(info->xs + (info->xe - info->xs) / 2);
    info->cy = uint16_t(info->ys + (info->ye - info->ys) / 2);
    info->area = double(info->xe - info->xs) * double(info->ye - info->ys);
    return info->xe - info->xs;
}

// Tries four straight cuts through the centre of the overlap and keeps the one that leaves the
// largest summed area. For a (0,0)-(100,20) and b (0,16)-(100,40) the centre is (50,18): a above b
// leaves 18*100 + 21*100 = 3900, a beside b 2176 either way and a below b 300, so a ends at row 18
// and b starts at row 19.
void adjust_ov_area_emf(Element* a, Element* b) {
    if (!meets(a, b) || singlePixel(a) || singlePixel(b)) return;
    OV_INFO_EMF ov;
    set_ov_info_emf(&ov, a, b);
    const int32_t cx = ov.cx, cy = ov.cy;
    const Rect A{a->xs, a->ys, a->xe, a->ye}, B{b->xs, b->ys, b->xe, b->ye};
    auto score = [](const Rect& p, const Rect& q) {
        return double(q.ye - q.ys) * double(q.xe - q.xs) + double(p.ye - p.ys) * double(p.xe - p.xs);
    };
    bool chosen = false;
    double best = 0;
    Rect ra{0, 0, 0, 0}, rb{0, 0, 0, 0};
    auto consider = [&](const Rect& na, const Rect& nb, bool valid) {
        if (!valid) return;
        const double s = score(na, nb);
        // Strictly greater, so on equal scores the earlier cut stays.
        if (!chosen || s > best) {
            best = s;
            ra = na;
            rb = nb;
        }
        chosen = true;
    };
    // When b would keep no row or column beyond the centre line, a stops one pixel before it.
    {
        Rect na = A, nb = B; // 1: a above b
        // True when the centre row is b's last one; b then keeps that row and a gives it up.
        const bool empty = B.ye <= cy;
        na.ye = empty ? cy - 1 : cy;
        nb.ys = empty ? cy : cy + 1;
        // Testing a is enough: by the choice of empty, b keeps at least one row or column in each
        // of the four cuts.
        consider(na, nb, na.ye >= A.ys);
        // If a has no row left above b, the zero rectangles stand as the first choice with score
        // 0. A later cut must then score above 0 to replace them; otherwise both elements become
        // (0,0,0,0).
        if (!chosen) best = 0;
        chosen = true; // cut 1 or the empty choice stands first
    }
    {
        Rect na = A, nb = B; // 2: a left of b
        const bool empty = B.xe <= cx;
        na.xe = empty ? cx - 1 : cx;
        nb.xs = empty ? cx : cx + 1;
        consider(na, nb, na.xe >= A.xs);
    }
    {
        Rect na = A, nb = B; // 3: a below b
        // The mirrored case: the centre row is b's first one, so b keeps it and a starts one row
        // lower.
        const bool empty = B.ys >= cy;
        na.ys = empty ? cy + 1 : cy;
        nb.ye = empty ? cy : cy - 1;
        consider(na, nb, na.ys <= A.ye);
    }
    {
        Rect na = A, nb = B; // 4: a right of b
        const bool empty = B.xs >= cx;
        na.xs = empty ? cx + 1 : cx;
        nb.xe = empty ? cx : cx - 1;
        consider(na, nb, na.xs <= A.xe);
    }
    a->xs = uint16_t(ra.xs), a->ys = uint16_t(ra.ys), a->xe = uint16_t(ra.xe), a->ye = uint16_t(ra.ye);
    b->xs = uint16_t(rb.xs), b->ys = uint16_t(rb.ys), b->xe = uint16_t(rb.xe), b->ye = uint16_t(rb.ye);
}

// Marks the partners of e in their order field and counts them. Both results belong together:
// adjust_each_overlapped_elem_area_emf returns 14 if marks and count disagree.
int32_t find_overlapped_element_emf(const Element* e, Element** rest, int32_t count, int32_t* found) {
    *found = 0;
    for (int32_t i = 0; i < count; ++i) {
        rest[i]->order = 0;
        if (meets(e, rest[i])) {
            rest[i]->order = 1;
            ++*found;
        }
    }
    return 0;
}

// Cuts e against its marked partners, smallest overlap first. The order is fixed from the areas
// before any cut, but adjust_ov_area_emf measures again, so a pair that an earlier cut has already
// parted is left alone.
int32_t adjust_each_overlapped_elem_area_emf(Element* e, Element** rest, int32_t count, int32_t found) {
    std::vector<OV_INFO_EMF> records;
    try {
        // Reserving here keeps the possible exception inside the try; the push_back below stays
        // within this capacity.
        records.reserve(size_t(std::max(found, 0)));
    } catch (...) {
        return 1;
    }
    for (int32_t i = 0; i < count; ++i)
        if (rest[i]->order == 1) {
            // Stops before the list outgrows the reserved size.
            if (int32_t(records.size()) == found) return 14;
            OV_INFO_EMF r;
            set_ov_info_emf(&r, e, rest[i]);
            records.push_back(r);
        }
    if (int32_t(records.size()) != found) return 14;
    std::sort(records.begin(), records.end(), [](const OV_INFO_EMF& a, const OV_INFO_EMF& b) {
        // Position breaks ties between equal areas, so the cuts do not depend on the order of the
        // input.
        if (a.area != b.area) return a.area < b.area;
        if (a.xs != b.xs) return a.xs < b.xs;
        return a.ys < b.ys;
    });
    for (const OV_INFO_EMF& r : records)
        adjust_ov_area_emf(e, r.partner);
    return 0;
}

// Compares each element with those after it, so each pair is handled once. The set is left sorted
// by left edge and then top, which callers that need reading order must sort again.
int32_t adjust_overlapping_area_emf(Elemset* set) {
    if (!set || set->count < 2) return 0;
    std::qsort(set->items, set->count, sizeof(Element*), comp_element_by_xs_and_ys_emf);
    for (int32_t i = 0; i + 1 < set->count; ++i) {
        int32_t found = 0;
        Element** rest = set->items + i + 1;
        const int32_t n = set->count - i - 1;
        if (const int32_t rc = find_overlapped_element_emf(set->items[i], rest, n, &found)) return rc;
        if (found == 0) continue;
        if (const int32_t rc = adjust_each_overlapped_elem_area_emf(set->items[i], rest, n, found)) return rc;
    }
    return 0;
}

// The first unplaced element, in the sorted order, that no other unplaced element precedes; v precedes
// u when v starts level with or above u's bottom and level with or left of u's right edge. Counting
// each element's unplaced predecessors once keeps the scan linear per position.
int32_t sort_elemset_by_reading_order_emf(Elemset* set, int32_t dir) {
    if (!set || set->count < 2) return 0;
    // This order decides between elements that are free at the same time: by the y comparison for
    // direction 1, by the x comparison otherwise.
    std::qsort(set->items, set->count, sizeof(Element*), dir == 1 ? comp_y_position : comp_x_position);
    const int32_t n = set->count;
    std::vector<int32_t> before;
    std::vector<char> placed;
    std::vector<Element*> order;
    try {
        before.assign(size_t(n), 0);
        placed.assign(size_t(n), 0);
        order.reserve(size_t(n));
    } catch (...) {
        return 1;
    }
    auto precedes = [](const Element* v, const Element* u) { return v->xs <= u->xe && v->ys <= u->ye; };
    // Counts for each element how many others have to come before it.
    for (int32_t u = 0; u < n; ++u)
        for (int32_t v = 0; v < n; ++v)
            if (v != u && precedes(set->items[v], set->items[u])) ++before[size_t(u)];
    for (int32_t position = 0; position < n; ++position) {
        int32_t take = -1;
        for (int32_t u = 0; u < n && take < 0; ++u)
            if (!placed[size_t(u)] && before[size_t(u)] == 0) take = u;
        // Elements are left but all wait for another, as two overlapping ones do: (0,0)-(10,10)
        // and (5,5)-(15,15) precede each other.
        if (take < 0) return 14;
        placed[size_t(take)] = 1;
        order.push_back(set->items[take]);
        // Placing an element frees those that waited for it; at 0 they become candidates in the
        // next round.
        for (int32_t w = 0; w < n; ++w)
            if (!placed[size_t(w)] && precedes(set->items[take], set->items[w])) --before[size_t(w)];
    }
    // The set is overwritten only once the order is complete.
    std::copy(order.begin(), order.end(), set->items);
    return 0;
}

// Walks the sorted set and starts a new group where an element leaves the direction or where the
// grown box would take in a stranger. The groups hold pointers to the elements of set, which must
// therefore outlive them.
int32_t divide_elemset_by_reading_order_emf(const Elemset* set, Elemset* groups, int32_t dir) {
    ZeroElemset(groups);
    if (!set || set->count == 0) return 0;
    const int32_t n = set->count;
    std::vector<int32_t> group;
    try {
        group.assign(size_t(n), 0);
    } catch (...) {
        return 1;
    }
    int32_t current = 0, first = 0; // first member of the current group
    const Element* e0 = set->items[0];
    uint16_t bxs = e0->xs, bys = e0->ys, bxe = e0->xe, bye = e0->ye;
    for (int32_t i = 1; i < n; ++i) {
        const Element* e = set->items[i];
        bool breaks;
        // Direction 1 joins sideways: below, above or left of the box ends the group. Direction 2
        // joins downwards: right of, left of or above the box ends it. With another direction each
        // element stands alone.
        if (dir == 1)
            breaks = e->ys > bye || e->ye < bys || e->xe < bxs;
        else if (dir == 2)
            breaks = e->xs > bxe || e->xe < bxs || e->ye < bys;
        else
            breaks = true;
        if (!breaks) {
            const uint16_t nxs = std::min(bxs, e->xs), nys = std::min(bys, e->ys);
            const uint16_t nxe = std::max(bxe, e->xe), nye = std::max(bye, e->ye);
            // Members of the current group lie from first to i, so the others are strangers. With
            // a box (0,0)-(50,30), the next element (60,0)-(100,10) and a later one at
            // (60,20)-(100,30), the joined box (0,0)-(100,30) would cover the later one, so the
            // group ends.
            for (int32_t k = 0; k < n && !breaks; ++k)
                if ((k < first || k > i) && meetsRect(set->items[k], nxs, nys, nxe, nye)) breaks = true;
            if (!breaks) {
                bxs = nxs, bys = nys, bxe = nxe, bye = nye;
                group[size_t(i)] = current;
                continue;
            }
        }
        ++current;
        first = i;
        group[size_t(i)] = current;
        bxs = e->xs, bys = e->ys, bxe = e->xe, bye = e->ye;
    }
    // Group numbers rise along the set, so each group is one unbroken run from i to j.
    for (int32_t i = 0; i < n;) {
        int32_t j = i;
        Element* g = CreateElementRect(ELEM_GROUP4, ELEM_FIXED, uint16_t(dir), set->items[i]->xs,
                                       set->items[i]->ys, set->items[i]->xe, set->items[i]->ye);
        if (!g) {
            DelElemset(groups);
            return 1;
        }
        for (; j < n && group[size_t(j)] == group[size_t(i)]; ++j) {
            const Element* m = set->items[j];
            g->xs = std::min(g->xs, m->xs), g->ys = std::min(g->ys, m->ys);
            g->xe = std::max(g->xe, m->xe), g->ye = std::max(g->ye, m->ye);
            if (AddElemset(&g->child, set->items[j])) {
                // g is not in groups yet, so deleting groups would not release it.
                DelElement(g);
                DelElemset(groups);
                return 1;
            }
        }
        if (AddElemset(groups, g)) {
            DelElement(g);
            DelElemset(groups);
            return 1;
        }
        i = j;
    }
    return 0;
}

// Each field is read before it is written, so out may be a or b itself.
void add_element_area_emf(Element* out, const Element* a, const Element* b) {
    out->xs = std::min(a->xs, b->xs);
    out->ys = std::min(a->ys, b->ys);
    out->xe = std::max(a->xe, b->xe);
    out->ye = std::max(a->ye, b->ye);
}

// Compares the rectangles alone; kind, children and flag may differ.
int32_t SameElement(const Element* a, const Element* b) {
    return a->xs == b->xs && a->ys == b->ys && a->xe == b->xe && a->ye == b->ye ? 1 : 0;
}

} // extern "C"
