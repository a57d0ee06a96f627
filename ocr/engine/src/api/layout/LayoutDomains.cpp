/*
 * Distributes page elements over background bases or figures, rebuilds the text blocks of each
 * base, and turns elements into domain records with colours. layout_add_contained_baseset fills
 * one set per base, and layout_tree_extract then hands each non-empty set to extractBase, which
 * gathers obstacles, finds the white space between them and moves the resulting blocks to the
 * output. Sets are filled with copies from copyElement, so they can be deleted without touching
 * the source elements. Domain records have to be created or added before getDomainCharaColor can
 * write colours into them.
 */
#include "api/layout/LayoutDomains.h"

#include "api/SegmentGlobals.h"
#include "glyphread/Memory.h"
#include "lineexe/Nest.h"
#include "regions/ryouiki/Bases.h"
#include "regions/ryouiki/TreeExtract.h"
#include "regions/ryouiki/WhiteSpace.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using glyphread::layout::copyElement;

// Edges are inclusive: a box equal to the outer one counts as within.
bool within(int xs, int ys, int xe, int ye, int bxs, int bys, int bxe, int bye) {
    return xs >= bxs && ys >= bys && xe <= bxe && ye <= bye;
}

bool withinBase(const Element& e, const LB& b) {
    return within(e.xs, e.ys, e.xe, e.ye, b.xs, b.ys, b.xe, b.ye);
}

// The set owns the copy only once the append succeeds, so a failed append deletes it here.
int copyInto(Elemset& set, const Element& source) {
    Element* copy = copyElement(source);
    if (!copy) return 1;
    if (const int rc = AddElemset(&set, copy)) {
        DelElement(copy);
        return rc;
    }
    return 0;
}

// Domain kind by the element's class (bits 4 to 7 of its kind).
int32_t domainKind(uint16_t kind) {
    // The class is the index: kind 0x60 has class 6 and gives 4, the same as class 4. Classes 7 to
    // 15 lie past the table and fall back to 0.
    static constexpr int32_t kTable[] = {0, 1, 2, 3, 4, 5, 4};
    const int c = (kind >> 4) & 0x0F;
    return c <= 6 ? kTable[c] : 0;
}

void freeDomains(tagDomainColor** domains, uint32_t from, uint32_t to) {
    for (uint32_t i = from; i < to; ++i)
        GR_FREE(domains[i]);
}

// Writes records into out from index at onward. On failure it frees just the records made by this
// call, so those before at stay valid for Add_domain_color.
int makeDomains(int count, Element* const* elements, tagDomainColor** out, uint32_t at) {
    for (int i = 0; i < count; ++i) {
        auto* d = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
        if (!d) {
            freeDomains(out, at, at + uint32_t(i));
            return 1;
        }
        const Element& e = *elements[i];
        d->kind = domainKind(e.kind);
        d->area = VUMOOCR_AREA{e.xs, e.ys, e.xe, e.ye};
        // Direction 0 becomes 2 and other directions drop by one: 1 gives 0, 2 gives 1.
        d->orientation = uint8_t(e.dir == 0 ? 2 : e.dir - 1);
        out[at + uint32_t(i)] = d;
    }
    return 0;
}

// Pixels are packed with the leftmost in the top bit: x = 10 reads byte 1, shifted right by 5.
bool black(const uint8_t* page, int rowBytes, int x, int y) {
    return (page[size_t(y) * size_t(rowBytes) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
}

// The tree of one base: its elements, the page's elements inside or across its box, and the bases
// it contains, reduced to rectangles that do not nest, give the white space that separates its text.
int extractBase(const Elemset* elements, Elemset& baseSet, const LB* bases, const BaseContain* contain, int i,
                Elemset* output) {
    // Works on copies of the page's elements, since this same set goes to the separator search and
    // to tree_extract3 and is deleted at the end.
    Elemset work{};
    if (elements && elements->count) {
        for (uint16_t k = 0; k < elements->count; ++k)
            if (copyInto(work, *elements->items[k])) {
                DelElemset(&work);
                return 1;
            }
    }
    // The start values are inverted so that the first element replaces them. This relies on a
    // non-empty baseSet, which layout_tree_extract checks.
    int bxs = 0xFFFF, bys = 0xFFFF, bxe = 0, bye = 0;
    for (uint16_t k = 0; k < baseSet.count; ++k) {
        const Element& e = *baseSet.items[k];
        bxs = std::min<int>(bxs, e.xs);
        bys = std::min<int>(bys, e.ys);
        bxe = std::max<int>(bxe, e.xe);
        bye = std::max<int>(bye, e.ye);
    }
    std::vector<LB> rects;
    auto add = [&](int xs, int ys, int xe, int ye) {
        rects.push_back(LB{0, uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye), 0, 0});
    };
    for (uint16_t k = 0; k < baseSet.count; ++k) {
        const Element& e = *baseSet.items[k];
        add(e.xs, e.ys, e.xe, e.ye);
    }
    for (uint16_t k = 0; k < work.count; ++k) {
        const Element& e = *work.items[k];
        if (within(e.xs, e.ys, e.xe, e.ye, bxs, bys, bxe, bye)) add(e.xs, e.ys, e.xe, e.ye);
    }
    // Elements across the edge are cut to the box, and those wholly outside are skipped. With a
    // box from 100 to 200, an element from 180 to 250 becomes 180 to 200.
    for (uint16_t k = 0; k < work.count; ++k) {
        const Element& e = *work.items[k];
        if (within(e.xs, e.ys, e.xe, e.ye, bxs, bys, bxe, bye)) continue;
        if (e.xs > bxe || e.xe < bxs || e.ys > bye || e.ye < bys) continue;
        add(std::max<int>(e.xs, bxs), std::max<int>(e.ys, bys), std::min<int>(e.xe, bxe),
            std::min<int>(e.ye, bye));
    }
    if (contain)
        for (int32_t k = 0; k < contain[i].count; ++k) {
            const LB& b = bases[contain[i].indices[k]];
            if (within(b.xs, b.ys, b.xe, b.ye, bxs, bys, bxe, bye)) add(b.xs, b.ys, b.xe, b.ye);
        }
    // nest2d takes a 16-bit count, so rectangles beyond 65535 are left out. Allocating at least
    // one entry makes a null result mean failure even when there is nothing to store.
    const size_t n = std::min<size_t>(rects.size(), 0xFFFF);
    auto* nested = static_cast<LB*>(GR_CALLOC(std::max<size_t>(n, 1), sizeof(LB)));
    if (!nested) {
        DelElemset(&work);
        return 1;
    }
    uint16_t m = 0;
    int rc = nest2d(rects.data(), uint16_t(n), nested, &m);
    auto* obstacles = static_cast<SpaceRect*>(GR_CALLOC(std::max<uint32_t>(m, 1), sizeof(SpaceRect)));
    if (rc == 0 && !obstacles) rc = 1;
    if (rc == 0) {
        for (uint16_t k = 0; k < m; ++k)
            obstacles[k] = SpaceRect{0, nested[k].xs, nested[k].ys, nested[k].xe, nested[k].ye, 0, 0};
        const SpaceRect box{0, uint16_t(bxs), uint16_t(bys), uint16_t(bxe), uint16_t(bye), 0, 0};
        // Has to be set before the search below; ten obstacles give 140.
        th_wnum = 4u * m + 100u; // the search's room, as the engine publishes it
        rc = ryouiki::addSpaceSeparators(obstacles, m, box, 75, 2000, true, false, &work);
    }
    GR_FREE(nested);
    GR_FREE(obstacles);
    if (rc == 0) {
        for (uint16_t k = 0; k < baseSet.count; ++k)
            for (uint16_t w = 0; w < work.count; ++w)
                RestrictElement(baseSet.items[k], work.items[w]);
        Elemset characters{}, lines{}, blocks{};
        const uint32_t t = tree_extract3(&baseSet, &characters, &lines, &blocks, &work, 400);
        // 0xFFFFFFFF from tree_extract3 is treated as success, so whatever blocks exist are still
        // moved to the output.
        rc = t == 0xFFFFFFFFu ? 0 : int(t);
        if (rc == 0) rc = glyphread::layout::moveElements(blocks, *output);
        DelElemset(&blocks); // what is left did not reach the output
        DelElemset(&lines);
        DelElemset(&characters);
    }
    DelElemset(&work);
    return rc;
}

} // namespace

extern "C" {

// An element goes to the innermost bases around it, and to more than one when bases overlap
// without nesting. A null contain turns the exclusion off. On failure the copies already added
// stay in baseSets for the caller to delete.
int layout_add_contained_baseset(const Elemset* elements, int baseCount, const LB* bases,
                                 const BaseContain* contain, Elemset* baseSets) {
    if (!elements) return 0;
    for (uint16_t e = 0; e < elements->count; ++e) {
        const Element& el = *elements->items[e];
        for (int j = 0; j < baseCount; ++j) {
            if (!withinBase(el, bases[j])) continue;
            bool inner = false;
            if (contain)
                for (int32_t k = 0; k < contain[j].count && !inner; ++k)
                    inner = withinBase(el, bases[contain[j].indices[k]]);
            if (inner) continue;
            if (const int rc = copyInto(baseSets[j], el)) return rc;
        }
    }
    return 0;
}

int GetZuBaseSetOut(int figureCount, Element* const* figures, const Elemset* components, Elemset** sets,
                    int* setCount) {
    *sets = nullptr;
    *setCount = 0;
    if (!components || figureCount <= 0 || components->count == 0) return 0;
    auto* out = static_cast<Elemset*>(GR_CALLOC(size_t(figureCount), sizeof(Elemset)));
    if (!out) return 1;
    for (int i = 0; i < figureCount; ++i) {
        const Element& f = *figures[i];
        for (uint16_t k = 0; k < components->count; ++k) {
            const Element& c = *components->items[k];
            // The tolerance applies to each side separately: for a figure starting at x = 100, a
            // component starting at 97 passes and one at 96 does not.
            if (c.xs + 3 < f.xs || c.ys + 3 < f.ys || f.xe + 3 < c.xe || f.ye + 3 < c.ye) continue;
            if (copyInto(out[i], c)) {
                // Sets of earlier figures may already hold copies, so their contents go before the
                // array itself.
                DelElemsetList(out, figureCount);
                GR_FREE(out);
                return 1;
            }
        }
    }
    *sets = out;
    *setCount = figureCount;
    return 0;
}

int layout_tree_extract(const Elemset* elements, Elemset* baseSets, int baseCount, const LB* bases,
                        const BaseContain* contain, Elemset* output) {
    for (int i = 0; i < baseCount; ++i) {
        // An empty set has no bounding box, so it must not reach extractBase.
        if (baseSets[i].count == 0) continue;
        if (const int rc = extractBase(elements, baseSets[i], bases, contain, i, output)) return rc;
    }
    return 0;
}

int Create_domain_color(int count, Element* const* elements, tagDomainColor*** domains,
                        uint32_t* domainCount) {
    *domains = nullptr;
    *domainCount = 0;
    if (count <= 0) return 0;
    auto** out = static_cast<tagDomainColor**>(GR_CALLOC(size_t(count), sizeof(tagDomainColor*)));
    if (!out) return 1;
    if (makeDomains(count, elements, out, 0)) {
        GR_FREE(out);
        return 1;
    }
    *domains = out;
    *domainCount = uint32_t(count);
    return 0;
}

// Builds a larger array beside the old one and swaps it in after every new record exists. The old
// records are carried over by pointer, so only the old array is freed, not what it points to.
int Add_domain_color(int count, Element* const* elements, tagDomainColor*** domains, uint32_t* domainCount) {
    if (count <= 0) return 0;
    const uint32_t old = *domainCount;
    auto** out =
        static_cast<tagDomainColor**>(GR_CALLOC(size_t(old) + size_t(count), sizeof(tagDomainColor*)));
    if (!out) return 1;
    if (old) std::memcpy(out, *domains, sizeof(tagDomainColor*) * old);
    if (makeDomains(count, elements, out, old)) {
        GR_FREE(out);
        return 1;
    }
    GR_FREE(*domains);
    *domains = out;
    *domainCount = old + uint32_t(count);
    return 0;
}

// Counts black pixels on the one-pixel frame around each kind 0 domain. More than 40 percent black
// means a dark background, hence white characters on black; otherwise black on white. Records of
// other kinds keep the colours they had.
void getDomainCharaColor(const uint8_t* page, int width, int height, int rowBytes,
                         tagDomainColor* const* domains, uint32_t count) {
    if (!page || width <= 0 || height <= 0) return;
    for (uint32_t i = 0; i < count; ++i) {
        tagDomainColor* d = domains[i];
        if (!d || d->kind != 0) continue;
        // The ring is clipped to the page: a domain at an edge is judged on its own edge row or column.
        const int l = std::min(d->area.left == 0 ? 0 : d->area.left - 1, width - 1);
        const int t = std::min(d->area.top == 0 ? 0 : d->area.top - 1, height - 1);
        const int r =
            d->area.right + 1 >= width ? std::min<int>(d->area.right, width - 1) : d->area.right + 1;
        const int b =
            d->area.bottom + 1 >= height ? std::min<int>(d->area.bottom, height - 1) : d->area.bottom + 1;
        if (r < l || b < t) continue;
        int64_t n = 0;
        for (int x = l; x <= r; ++x) {
            n += black(page, rowBytes, x, t);
            // When clipping leaves a single row or column, the opposite side is the same line and
            // must not be counted twice.
            if (b != t) n += black(page, rowBytes, x, b);
        }
        for (int y = t + 1; y < b; ++y) {
            n += black(page, rowBytes, l, y);
            if (r != l) n += black(page, rowBytes, r, y);
        }
        // Equals the number of frame pixels visited when the frame has two distinct rows and
        // columns. A domain from (10,10) to (19,14) has a frame from (9,9) to (20,15), so 34
        // pixels, and 14 black ones make it dark. A single-pixel frame gives 0 and counts as
        // light.
        const int64_t perimeter = 2 * int64_t((r - l) + (b - t));
        const bool dark = perimeter > 0 && double(n) / double(perimeter) > 0.4;
        const uint8_t fg = dark ? 255 : 0, bg = dark ? 0 : 255;
        d->charColor.given_R = d->charColor.given_G = d->charColor.given_B = fg;
        d->backColor.given_R = d->backColor.given_G = d->backColor.given_B = bg;
    }
}

} // extern "C"
