// Conversion of the cell tree into the layout structure.
#include "colour/recognize/LayoutConversion.h"

#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Totals over the whole cell tree, used to size the flat arrays before refer fills them.
struct Counts {
    uint32_t cells = 0, domains = 0, rows = 0, chars = 0, lines = 0, corners = 0;
};

// Must visit the same cells and domains as refer, with the same null checks: refer appends without
// a bounds check, so a lower count here would overrun the arrays.
void count(const tagCellColor* cell, Counts& n) {
    ++n.cells;
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        const tagDomainColor* domain = cell->domains[d];
        if (!domain) continue;
        ++n.domains;
        n.rows += domain->rowCount;
        n.chars += domain->charCount;
        n.lines += domain->lineCount;
        n.corners += domain->cornerCount;
        for (uint32_t c = 0; c < domain->cellCount; ++c)
            if (domain->cells[c]) count(domain->cells[c], n);
    }
}

void scale(VUMOOCR_AREA* a, int f) {
    if (f == 1) return;
    adjustArea(a, f);
}

// Scales the end points in place; the products must fit 16 bits, or the casts would wrap them.
void scaleLine(tagRuledLineColor* l, int f) {
    l->x1 = uint16_t(l->x1 * f);
    l->y1 = uint16_t(l->y1 * f);
    l->x2 = uint16_t(l->x2 * f);
    l->y2 = uint16_t(l->y2 * f);
}

// Enters pointers to the tree's own pieces into the flat arrays and scales them in place, so
// nothing is copied and a second run would scale again. A cell is entered before its contents, a
// domain after its nested cells: page P with domain D1, holding cell C with domain D2, gives cells
// P, C and domains D2, D1.
void refer(VUMOOCR_LAYOUT_STRUCTURE* out, tagCellColor* cell, int f) {
    out->cells[out->cellCount++] = cell;
    scale(&cell->area, f);
    for (int16_t k = 0; k < cell->excludedCount; ++k)
        scale(&cell->excluded[k], f);
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain) continue;
        for (uint32_t k = 0; k < domain->rowCount; ++k) {
            tagRowColor* row = domain->rows[k];
            out->rows[out->rowCount++] = row;
            scale(&row->area, f);
            if (f > 1) row->charSize *= f;
        }
        for (uint32_t k = 0; k < domain->charCount; ++k) {
            tagCharColor* ch = domain->chars[k];
            out->chars[out->charCount++] = ch;
            scale(&ch->imageArea, f);
            scale(&ch->recogArea, f);
            if (f > 1) ch->charSize *= f;
        }
        for (uint32_t k = 0; k < domain->lineCount; ++k) {
            out->lines[out->lineCount++] = domain->lines[k];
            if (f != 1) scaleLine(domain->lines[k], f);
        }
        for (uint32_t k = 0; k < domain->cornerCount; ++k) {
            out->corners[out->cornerCount++] = domain->corners[k];
            scale(&domain->corners[k]->area, f);
        }
        for (uint32_t c = 0; c < domain->cellCount; ++c)
            if (domain->cells[c]) refer(out, domain->cells[c], f);
        out->domains[out->domainCount++] = domain;
        scale(&domain->area, f);
        if (f > 1) domain->charSize *= f;
    }
}

template <typename T> bool allocate(T*** array, uint32_t n) {
    *array = nullptr;
    // No entries is a success with a null array, so a null result alone does not signal lack of
    // memory.
    if (!n) return true;
    *array = static_cast<T**>(GR_CALLOC(n, sizeof(T*)));
    return *array != nullptr;
}

// Releases the pointer arrays and the structure, not the pieces, which stay with the cell tree.
// Arrays not yet allocated are null because the structure was zeroed.
void freeArrays(VUMOOCR_LAYOUT_STRUCTURE* out) {
    GR_FREE(out->cells);
    GR_FREE(out->domains);
    GR_FREE(out->rows);
    GR_FREE(out->chars);
    GR_FREE(out->lines);
    GR_FREE(out->corners);
    GR_FREE(out);
}

// Compares pointers: the corner must refer to this very line record, not to one with equal
// coordinates.
bool borders(const tagCornerColor* k, const tagRuledLineColor* l) {
    return l && (k->leftLine == l || k->topLine == l || k->rightLine == l || k->bottomLine == l);
}

// The pieces behind a join line or an original line; null for any other line.
const ArrayList* piecesBehind(CellLineInfo* lines, const tagRuledLineColor* line) {
    if (!lines) return nullptr;
    // Joins are looked up first, so a line known as both yields the pieces of its join.
    if (JoinLine* j = CellLineInfo_findJoin(lines, line)) return &j->pieces;
    if (OriginalLine* o = CellLineInfo_findOriginal(lines, line)) return &o->pieces;
    return nullptr;
}

// True when at least one of the corners has the cell in its list.
bool listsCell(const std::vector<const tagCornerColor*>& corners, const tagCellColor* cell) {
    for (const tagCornerColor* k : corners)
        if (std::find(k->cells, k->cells + k->cellCount, cell) != k->cells + k->cellCount) return true;
    return false;
}

// Decides whether a line made of pieces keeps its frame style. It needs at least one corner it
// borders, and each piece must have a neighbouring cell listed by those corners; a piece with no
// cell on either side passes. Lines without pieces are left alone.
void settleFrame(VUMOOCR_LAYOUT_STRUCTURE* out, tagRuledLineColor* line, CellLineInfo* lines) {
    const ArrayList* pieces = piecesBehind(lines, line);
    if (!pieces) return;
    std::vector<const tagCornerColor*> corners;
    for (uint32_t k = 0; k < out->cornerCount; ++k)
        if (borders(out->corners[k], line)) corners.push_back(out->corners[k]);
    bool keep = !corners.empty();
    for (int32_t k = 0; keep && k < pieces->count; ++k) {
        // ArrayList_Get returns the address of the slot, which itself holds a pointer, hence the
        // extra dereference.
        const DividedLine* p = *static_cast<DividedLine**>(ArrayList_Get(const_cast<ArrayList*>(pieces), k));
        const bool passes = (p->before && listsCell(corners, p->before)) ||
                            (p->after && listsCell(corners, p->after)) || (!p->before && !p->after);
        keep = passes;
    }
    if (!keep) line->style = unmarkFrameStyle(line->style);
}

} // namespace

extern "C" {

// The frame style survives only when both colours are known and equal in R, G and B; a missing
// colour counts as different.
void removeFrameAttr(tagRuledLineColor* line, const COLOR_REF* color) {
    if (!line) return;
    const RGBHSI* a = line->color.color;
    const RGBHSI* b = color ? color->color : nullptr;
    if (a && b && a->R == b->R && a->G == b->G && a->B == b->B) return;
    line->style = unmarkFrameStyle(line->style);
}

// Answers 1 once the pieces of a kept original line lead to two different joins. Pieces in joins
// J1, none, J1 give 0; J1, none, J2 give 1.
int hasOriginalWithMultiJoins(CellLineInfo* lines, const tagRuledLineColor* line) {
    if (!lines) return 0;
    OriginalLine* o = CellLineInfo_findOriginal(lines, line);
    if (!o || !o->kept) return 0;
    const JoinLine* first = nullptr;
    for (int32_t k = 0; k < o->pieces.count; ++k) {
        const JoinLine* j = (*static_cast<DividedLine**>(ArrayList_Get(&o->pieces, k)))->join;
        if (!j) continue;
        if (!first)
            first = j;
        else if (j != first)
            return 1;
    }
    return 0;
}

// Flattens the tree, then settles the frame styles in several passes over corners and lines. The
// passes build on each other's marks, so their order matters. The result points into the cell
// tree, which must outlive it.
VUMOOCR_LAYOUT_STRUCTURE* convertCellResultToLayoutStructure(tagCellColor* page, int factor,
                                                             CellLineInfo* lines) {
    auto* out = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
    if (!out) return nullptr;
    Counts n;
    count(page, n);
    // All arrays are secured before refer runs, so a failure here leaves the tree's coordinates
    // unscaled.
    if (!allocate(&out->cells, n.cells) || !allocate(&out->domains, n.domains) ||
        !allocate(&out->rows, n.rows) || !allocate(&out->chars, n.chars) || !allocate(&out->lines, n.lines) ||
        !allocate(&out->corners, n.corners)) {
        freeArrays(out);
        return nullptr;
    }
    refer(out, page, factor);
    // refer enters the page before anything nested in it, so it is at index 0.
    out->root = out->cellCount ? out->cells[0] : nullptr;
    // The last character's own code is overwritten by the end mark.
    if (out->charCount) out->chars[out->charCount - 1]->code = VUMOOCR_CODE_LAYOUT_END;
    for (uint32_t k = 0; k < out->cornerCount; ++k) {
        tagCornerColor* c = out->corners[k];
        // A line shared by several corners loses its frame style as soon as one of them has
        // another colour.
        for (tagRuledLineColor* l : {c->leftLine, c->topLine, c->rightLine, c->bottomLine})
            removeFrameAttr(l, &c->lineColor);
        // Widens the corner's rectangle to the outer edges of its lines. Both were scaled by
        // refer, so they share one coordinate system.
        if (c->leftLine) c->area.left = std::min(c->leftLine->x1, c->leftLine->x2);
        if (c->topLine) c->area.top = std::min(c->topLine->y1, c->topLine->y2);
        if (c->rightLine) c->area.right = std::max(c->rightLine->x1, c->rightLine->x2);
        if (c->bottomLine) c->area.bottom = std::max(c->bottomLine->y1, c->bottomLine->y2);
    }
    // Needs a loop of its own: marking inside the first one could be undone by a later corner
    // sharing the line.
    for (uint32_t k = 0; k < out->cornerCount; ++k) {
        tagCornerColor* c = out->corners[k];
        if (c->origin & 8)
            for (tagRuledLineColor* l : {c->leftLine, c->topLine, c->rightLine, c->bottomLine})
                if (l) l->style = markFrameStyle(l->style);
    }
    // Rechecks lines with these styles against their pieces, including those marked just above.
    for (uint32_t k = 0; k < out->lineCount; ++k) {
        tagRuledLineColor* l = out->lines[k];
        if (l->style == 6 || l->style == 7 || l->style == 8) settleFrame(out, l, lines);
    }
    // Runs after settleFrame so that its marks are not taken away again. Corners with origin bit 4
    // or 8 are left out.
    for (uint32_t k = 0; k < out->cornerCount; ++k) {
        tagCornerColor* c = out->corners[k];
        if (c->origin & (4 | 8)) continue;
        for (tagRuledLineColor* l : {c->leftLine, c->topLine, c->rightLine, c->bottomLine})
            if (l && hasOriginalWithMultiJoins(lines, l)) l->style = markFrameStyle(l->style);
    }
    // Comes last because settleFrame searches the corners' cell lists; emptied earlier, they would
    // make pieces fail that test.
    for (uint32_t k = 0; k < out->cornerCount; ++k) {
        tagCornerColor* c = out->corners[k];
        if (!(c->origin & 8)) continue;
        GR_FREE(c->cells);
        c->cells = nullptr;
        c->cellCount = 0;
        GR_FREE(c->lines);
        c->lines = nullptr;
        c->lineCount = 0;
    }
    out->reduction = uint32_t(factor);
    return out;
}

// Records the border when the edges are at most 1 pixel apart and the line lists the cell: edges
// 100 and 101 touch, 100 and 102 do not. The caller must provide room in touchLines.
void checkTouch(tagDomainColor* domain, const tagCellColor* cell, tagRuledLineColor* border,
                uint16_t cellEdge, uint16_t domainEdge) {
    if (!border || std::abs(int(cellEdge) - int(domainEdge)) > 1) return;
    if (std::find(border->cells, border->cells + border->cellCount, cell) ==
        border->cells + border->cellCount)
        return;
    domain->touchLines[domain->touchLineCount++] = border;
}

// Rebuilds the touching border lines for domains of kind 0, then descends into the cells listed by
// the corners. Returns 0 when memory runs out, with the domains handled so far already updated.
int copyTouchLineInfo(tagCellColor* cell) {
    if (!cell) return 1;
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain || domain->kind != 0) continue;
        // The old list is dropped first, so a repeated call does not add lines twice.
        GR_FREE(domain->touchLines);
        // Four slots suffice: there is one checkTouch call for each side, and each adds at most
        // one line.
        domain->touchLines = static_cast<tagRuledLineColor**>(GR_CALLOC(4, sizeof(tagRuledLineColor*)));
        domain->touchLineCount = 0;
        if (!domain->touchLines) return 0;
        const VUMOOCR_AREA& c = cell->area;
        const VUMOOCR_AREA& a = domain->area;
        checkTouch(domain, cell, cell->leftLine, c.left, a.left);
        checkTouch(domain, cell, cell->topLine, c.top, a.top);
        checkTouch(domain, cell, cell->rightLine, c.right, a.right);
        checkTouch(domain, cell, cell->bottomLine, c.bottom, a.bottom);
        // No touching line is represented by a null array with count 0.
        if (!domain->touchLineCount) {
            GR_FREE(domain->touchLines);
            domain->touchLines = nullptr;
        }
    }
    // The descent goes through the corners' cell lists, so corners emptied by
    // convertCellResultToLayoutStructure lead no further.
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        for (uint32_t k = 0; domain && k < domain->cornerCount; ++k) {
            tagCornerColor* corner = domain->corners[k];
            for (uint32_t j = 0; corner && j < corner->cellCount; ++j)
                if (!copyTouchLineInfo(corner->cells[j])) return 0;
        }
    }
    return 1;
}

// Sets the pixels of e in the mask if e lies inside s or partly overlaps it. With s from 10 to 20
// both ways, e from 12 to 15 is painted, while e from 5 to 25 contains s and is not.
int fillAreaMask(BITMAPINFO* mask, const VUMOOCR_AREA* e, const VUMOOCR_AREA* s) {
    const bool equal =
        e->left == s->left && e->top == s->top && e->right == s->right && e->bottom == s->bottom;
    const bool outside = e->right < s->left || e->left > s->right || e->bottom < s->top || e->top > s->bottom;
    const bool contains =
        e->left <= s->left && e->top <= s->top && e->right >= s->right && e->bottom >= s->bottom;
    // Having nothing to paint is a success, so 0 is left for real failures.
    if (equal || outside || contains) return 1;
    // Edges are inclusive: 12 to 15 is 4 pixels.
    const int32_t w = int32_t(e->right) - e->left + 1, h = int32_t(e->bottom) - e->top + 1;
    if (w <= 0 || h <= 0) return 0;
    // The plane takes the sign of the mask's height, so both store their rows in the same
    // direction.
    BITMAPINFO* plane = CreatePlaneBinaryDIB(w, mask->bmiHeader.biHeight < 0 ? -h : h, 0x00FFFFFFu, 0);
    if (!plane) return 0;
    std::memset(GetBitPointer(plane), 0xFF, size_t(GetImageSize(plane)));
    const int32_t ok = PasteBITMAPINFO(plane, mask, e->left, e->top);
    FreeBITMAPINFOUtilBuffer(plane);
    return ok ? 1 : 0;
}
}
