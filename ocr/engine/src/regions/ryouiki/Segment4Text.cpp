// Text blocks of a page area from characters already recognised.
#include "regions/ryouiki/Segment4Text.h"

#include "api/Results.h"
#include "glyphread/Memory.h"
#include "regions/ryouiki/Bases.h"
#include "regions/ryouiki/TreeExtract.h"
#include "tables/celllink/Segment4.h"

#include <algorithm>
#include <cstring>

namespace {

// Builds text domains from the rectangles of characters already recognised, inside one page area.
// doc_segment_tb_emf drives the path: lbl2base_emf makes bases relative to the area and cuts
// overlaps, tree_extract2_emf groups them into characters, lines and blocks,
// recover_moji_not_recognized_emf places the bases left out, and segment_textblock_emf turns each
// block into domains. A base's flag carries the index of its input record through all of this. The
// sets belong to doc_segment_tb_emf, which releases them in every outcome.
bool lineOrColumn(const Element* e) {
    return e->xs == e->xe || e->ys == e->ye;
}

// Deletes the bases that became a line or a column, keeping the order of the others; each is also
// taken out of the children of the characters that hold it.
void dropThinBases(Elemset* bases, Elemset* characters) {
    uint16_t kept = 0;
    for (uint16_t i = 0; i < bases->count; ++i) {
        Element* b = bases->items[i];
        if (!lineOrColumn(b)) {
            bases->items[kept++] = b;
            continue;
        }
        // The pointer has to leave the characters before the base is deleted, or they would keep a
        // dangling child. With null characters no tree exists yet.
        for (uint16_t c = 0; characters && c < characters->count; ++c)
            SubElemset(&characters->items[c]->child, b);
        DelElement(b);
    }
    // The kept bases were moved to the front, so shortening the count removes the rest.
    bases->count = kept;
}

int32_t weight(int32_t a, int32_t b) {
    return a * b;
}

// Bases under a block in the order of its lines and their characters.
template <typename F> void forBases(const Element* block, F f) {
    for (uint16_t l = 0; l < block->child.count; ++l) {
        const Element* line = block->child.items[l];
        for (uint16_t c = 0; c < line->child.count; ++c) {
            const Element* ch = line->child.items[c];
            for (uint16_t b = 0; b < ch->child.count; ++b)
                f(ch->child.items[b]);
        }
    }
}

} // namespace

extern "C" {

// Clips rect to the page area, then trims it against each out area in turn, keeping the strip on
// one side. Later out areas see the rectangle as trimmed so far, so their order can matter.
// Returns 1 when the fitted rectangle differs from rect. An out area strictly inside on four sides
// matches no case and leaves the rectangle as it is.
int32_t adjust_area_fit_to_image_emf(const VUMOOCR_IMAGE* area, const VUMOOCR_AREA* rect,
                                     VUMOOCR_AREA* fitted) {
    const VUMOOCR_AREA& A = area->area;
    int32_t xs = std::max(rect->left, A.left), ys = std::max(rect->top, A.top);
    // A rectangle outside the page area collapses to one column or row instead of turning inside
    // out.
    int32_t xe = std::max<int32_t>(std::min(rect->right, A.right), xs);
    int32_t ye = std::max<int32_t>(std::min(rect->bottom, A.bottom), ys);
    const int32_t n = area->outAreas ? (area->outAreaCount & 0x7FFF) : 0;
    for (int32_t i = 0; i < n; ++i) {
        const VUMOOCR_AREA& Q = area->outAreas[i];
        const int32_t qxs = Q.left, qys = Q.top, qxe = Q.right, qye = Q.bottom;
        // No shared pixel, so this out area does not concern the rectangle.
        if (!(qxs <= xe && xs <= qxe && qys <= ye && ys <= qye)) continue;
        // True when the out area covers the full width or the full height, so that trimming can
        // happen along one axis only.
        const bool spanH = qxs <= xs && qxe >= xe, spanV = qys <= ys && qye >= ye;
        // Sizes of the strips that would remain above, below, left and right of the out area,
        // compared below to keep the larger one. For a rectangle (0,10)-(40,30) and an out area
        // (30,0)-(50,20), the left strip gives 29*20 = 580 and the lower one 9*40 = 360, so the
        // right edge moves to 29.
        const int32_t wTop = weight(qys - ys - 1, xe - xs), wBottom = weight(ye - qye - 1, xe - xs);
        const int32_t wLeft = weight(qxs - xs - 1, ye - ys), wRight = weight(xe - qxe - 1, ye - ys);
        // Named after the part that is kept: top keeps the rows above the out area by moving the
        // lower edge up.
        auto top = [&] { ye = qys - 1; };
        auto bottom = [&] { ys = qye + 1; };
        auto left = [&] { xe = qxs - 1; };
        auto right = [&] { xs = qxe + 1; };
        if (spanH && spanV)
            xe = xs;
        else if (spanH && qys <= ys && qye <= ye)
            bottom();
        else if (spanV && qxs >= xs && qxe >= xe)
            left();
        else if (spanH && qys >= ys && qye >= ye)
            top();
        else if (spanV && qxs <= xs && qxe <= xe)
            right();
        else if (spanH && qys >= ys && qye <= ye)
            (qys - ys <= ye - qye) ? bottom() : top();
        else if (spanV && qxs >= xs && qxe <= xe)
            (qxs - xs <= xe - qxe) ? right() : left();
        else if (qxs >= xs && qxe >= xe && qys <= ys && qye <= ye)
            wLeft > wBottom ? left() : bottom();
        else if (qxs >= xs && qxe >= xe && qys >= ys && qye >= ye)
            wLeft > wTop ? left() : top();
        else if (qxs <= xs && qxe <= xe && qys >= ys && qye >= ye)
            wRight > wTop ? right() : top();
        else if (qxs <= xs && qxe <= xe && qys <= ys && qye <= ye)
            wRight > wBottom ? right() : bottom();
        else if (qys <= ys && qye <= ye && qxs >= xs && qxe <= xe) {
            // The out area enters from the top between both sides, so left, lower and right strips
            // compete. The three branches after this one do the same for an entry from the right,
            // from below and from the left.
            if (wLeft > wBottom && wLeft > wRight)
                left();
            else if (wBottom > wLeft && wBottom > wRight)
                bottom();
            else
                right();
        } else if (qxs >= xs && qxe >= xe && qys >= ys && qye <= ye) {
            if (wLeft > wTop && wLeft > wBottom)
                left();
            else if (wTop > wLeft && wTop > wBottom)
                top();
            else
                bottom();
        } else if (qys >= ys && qye >= ye && qxs >= xs && qxe <= xe) {
            if (wLeft > wTop && wLeft > wRight)
                left();
            else if (wTop > wLeft && wTop > wRight)
                top();
            else
                right();
        } else if (qxs <= xs && qxe <= xe && qys >= ys && qye <= ye) {
            if (wRight > wTop && wRight > wBottom)
                right();
            else if (wTop > wRight && wTop > wBottom)
                top();
            else
                bottom();
        }
        // A trim can push an edge past its opposite, for instance when the out area starts on the
        // first row; the rectangle then keeps one row or column.
        xe = std::max(xe, xs);
        ye = std::max(ye, ys);
    }
    *fitted = VUMOOCR_AREA{uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye)};
    return std::memcmp(fitted, rect, sizeof *fitted) != 0 ? 1 : 0;
}

// Makes a base for each character that is not blank and still has an area, in coordinates relative
// to the page area. On failure the bases made so far stay in the set for the caller to release.
int32_t lbl2base_emf(const VUMOOCR_CHAR* chars, uint16_t count, uint16_t rowLength, uint16_t height,
                     const VUMOOCR_IMAGE* area, const Elemset* exclusions, Elemset* bases) {
    const uint16_t ox = area->area.left, oy = area->area.top;
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t code = chars[i].cand[0].code;
        if (code == 0x0020 || code == 0x8140) continue;
        VUMOOCR_AREA f;
        adjust_area_fit_to_image_emf(area, &chars[i].rect, &f);
        // Fitting has reduced the character to one pixel, so no base is made for it.
        if (f.left == f.right && f.top == f.bottom) continue;
        Element* b = CreateElementRect(ELEM_BASE, ELEM_FREE, 0, uint16_t(f.left - ox), uint16_t(f.top - oy),
                                       uint16_t(f.right - ox), uint16_t(f.bottom - oy));
        if (!b) return 1;
        // The set is sorted and thinned out below, so its positions say nothing about the input;
        // the flag keeps the way back to the record.
        b->flag = int16_t(i);
        b->link_xs = b->open_xs = 0;
        b->link_ys = b->open_ys = 0;
        // Link and open areas start as the full rowLength by height area, with inclusive edges.
        b->link_xe = b->open_xe = uint16_t(rowLength - 1);
        b->link_ye = b->open_ye = uint16_t(height - 1);
        if (AddElemset(bases, b)) {
            DelElement(b);
            return 1;
        }
    }
    // The cut can shrink a base to a line or a column, so thin ones are dropped after it and not
    // before.
    if (const int32_t rc = adjust_overlapping_area_emf(bases)) return rc;
    dropThinBases(bases, nullptr);
    // Done last, so the exclusions act on the final base areas and dropped bases take no time.
    for (uint16_t i = 0; i < bases->count; ++i)
        for (uint16_t k = 0; exclusions && k < exclusions->count; ++k)
            RestrictElement(bases->items[i], exclusions->items[k]);
    return 0;
}

// Finds the bases that no block reaches and hangs them into the tree. *found is their number,
// which tells the caller whether the tree has changed.
int32_t recover_moji_not_recognized_emf(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks,
                                        int32_t* found) {
    *found = 0;
    // The overlap cut left its own marks in order, so they are cleared before the field is used
    // again as "reached by a block".
    for (uint16_t i = 0; i < bases->count; ++i)
        bases->items[i]->order = 0;
    for (uint16_t b = 0; b < blocks->count; ++b)
        forBases(blocks->items[b], [](const Element* base) { const_cast<Element*>(base)->order = 1; });
    // Counted in full before any base is added, so the number is complete even if adding fails.
    for (uint16_t i = 0; i < bases->count; ++i)
        if (bases->items[i]->order == 0) ++*found;
    for (uint16_t i = 0; i < bases->count; ++i)
        if (bases->items[i]->order == 0 &&
            add_base_elem_to_dan_set_emf(bases->items[i], characters, lines, blocks))
            return 1;
    return 0;
}

// Splits one block into domains in two rounds: bases are sorted and divided along the block's
// direction into lines, then the lines across it into domain groups. With direction 1, bases join
// sideways into lines and direction 2 then joins the lines downwards. An empty block gives 0
// domains and no error.
int32_t segment_textblock_emf(const Element* block, const VUMOOCR_CHAR* chars, int32_t, uint16_t ox,
                              uint16_t oy, VUMOOCR_DOMAIN4** domains, uint16_t* count) {
    *domains = nullptr;
    *count = 0;
    Elemset copies, lineGroups, domainGroups;
    InitElemset(&copies);
    InitElemset(&lineGroups);
    InitElemset(&domainGroups);
    int32_t rc = 0;
    forBases(block, [&](const Element* base) {
        // The walk cannot be stopped from inside, so after a failure the remaining bases are
        // passed over.
        if (rc) return;
        auto* c = static_cast<Element*>(GR_MALLOC(sizeof(Element)));
        if (!c) {
            rc = 1;
            return;
        }
        *c = *base;
        // The plain copy above also copied the lists' contents; fresh ones keep the copy from
        // sharing them with the original base.
        InitElemset(&c->child);
        InitElemset(&c->contact);
        InitElemset(&c->owner);
        if (AddElemset(&copies, c)) {
            DelElement(c);
            rc = 1;
        }
    });
    const int32_t dir = block->dir, other = block->dir == 1 ? 2 : 1;
    if (rc == 0 && copies.count > 0) {
        rc = sort_elemset_by_reading_order_emf(&copies, dir);
        if (rc == 0) rc = divide_elemset_by_reading_order_emf(&copies, &lineGroups, dir);
        // Boxes of neighbouring lines may overlap although their bases do not, and the next sort
        // fails with 14 on overlapping elements.
        if (rc == 0) rc = adjust_overlapping_area_emf(&lineGroups);
        if (rc == 0) rc = sort_elemset_by_reading_order_emf(&lineGroups, other);
        if (rc == 0) rc = divide_elemset_by_reading_order_emf(&lineGroups, &domainGroups, other);
        if (rc == 0) rc = make_domain4_emf(&domainGroups, chars, dir, ox, oy, domains, count);
    }
    // Groups go before the elements they point to.
    DelElemset(&domainGroups);
    DelElemset(&lineGroups);
    DelElemset(&copies);
    return rc;
}

int32_t doc_segment_tb_emf(const uint8_t*, uint16_t rowLength, uint16_t height, const VUMOOCR_CHAR* chars,
                           uint16_t count, int32_t, VUMOOCR_SEGMENT4_RESULT* result, VUMOOCR_IMAGE area) {
    // Zeroed first, so the first GR_REALLOC starts from a null pointer and a failure can release
    // the result at any stage.
    std::memset(result, 0, sizeof *result);
    Elemset exclusions, bases, characters, lines, blocks;
    for (Elemset* s : {&exclusions, &bases, &characters, &lines, &blocks})
        InitElemset(s);
    const uint16_t ox = area.area.left, oy = area.area.top;
    int32_t rc = 0;
    const int32_t n = area.outAreas ? (area.outAreaCount & 0x7FFF) : 0;
    for (int32_t i = 0; i < n && rc == 0; ++i) {
        const VUMOOCR_AREA& q = area.outAreas[i];
        // The exclusions are shifted like the bases, since both are compared in area-relative
        // coordinates.
        Element* e = CreateElementRect(ELEM_FIGURE, ELEM_FIXED, 0, uint16_t(q.left - ox),
                                       uint16_t(q.top - oy), uint16_t(q.right - ox), uint16_t(q.bottom - oy));
        if (!e || AddElemset(&exclusions, e)) {
            DelElement(e);
            rc = 1;
        }
    }
    if (rc == 0) rc = lbl2base_emf(chars, count, rowLength, height, &area, &exclusions, &bases);
    if (rc == 0) rc = tree_extract2_emf(&bases, &characters, &lines, &blocks, &exclusions);
    int32_t found = 0;
    if (rc == 0) rc = recover_moji_not_recognized_emf(&bases, &characters, &lines, &blocks, &found);
    // Run again only when recovery placed bases, because the sort in segment_textblock_emf fails
    // on overlaps. The characters are passed along this time, as the tree now points to the bases.
    if (rc == 0 && found > 0) {
        rc = adjust_overlapping_area_emf(&bases);
        if (rc == 0) dropThinBases(&bases, &characters);
    }
    for (uint16_t b = 0; b < blocks.count && rc == 0; ++b) {
        VUMOOCR_DOMAIN4* domains = nullptr;
        uint16_t made = 0;
        rc = segment_textblock_emf(blocks.items[b], chars, 0, ox, oy, &domains, &made);
        // An error ends the loop through its condition; a block without domains adds nothing.
        if (rc != 0 || made == 0) continue;
        const int32_t total = int32_t(result->domainCount) + made;
        // Keeps the sum over all blocks within the signed 16-bit range; the new domains are not in
        // the result yet and are released here.
        if (total > 0x7FFF) {
            Free_domain4_emf(domains, made);
            rc = 1;
            break;
        }
        auto* grown = static_cast<VUMOOCR_DOMAIN4*>(
            GR_REALLOC(result->domains, sizeof(VUMOOCR_DOMAIN4) * size_t(total)));
        // After a failed GR_REALLOC the old array is still held by result and is released at the
        // end.
        if (!grown) {
            Free_domain4_emf(domains, made);
            rc = 1;
            break;
        }
        // The entries move with their character arrays, so the block's array alone is freed
        // afterwards.
        std::memcpy(grown + result->domainCount, domains, sizeof(VUMOOCR_DOMAIN4) * made);
        GR_FREE(domains);
        result->domains = grown;
        result->domainCount = uint16_t(total);
    }
    // Released from blocks down to bases, so holders go before what they hold.
    for (Elemset* s : {&blocks, &lines, &characters, &bases, &exclusions})
        DelElemset(s);
    // An error in one block discards the domains of the earlier ones too: the caller gets a
    // complete result or none.
    if (rc != 0) Free_Segment4_emf_Result(result);
    return rc;
}

} // extern "C"
