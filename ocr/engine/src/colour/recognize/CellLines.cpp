// Division of table lines at cell borders and their joining by colour.
#include "colour/recognize/CellLines.h"

#include "colour/recognize/ColourTableResult.h"
#include "colour/recognize/TableColourLayers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>

namespace {

// The values double as indices: loops run over 0 to 3 and the number is part of the key of the
// border sets. Kept in step with borderSlot, which maps the same numbers to the cell's fields.
enum Side { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

using BorderKey = std::pair<const tagCellColor*, int>;
using BorderSets = std::map<BorderKey, std::vector<DividedLine*>>;

// The map is held behind an untyped pointer, which stays null until divideCellLines creates it;
// CellLineInfo_Release deletes it.
BorderSets* setsOf(CellLineInfo* info) {
    return static_cast<BorderSets*>(info->borderSets);
}

// The lists hold pointers, so ArrayList_Get yields the address of a pointer that is read once more
// here. There is no range check; k must be below the list's count.
template <typename T> T* item(ArrayList* list, int32_t k) {
    return *static_cast<T**>(ArrayList_Get(list, k));
}

template <typename T> bool add(ArrayList* list, T* p) {
    return ArrayList_Add(list, &p) != 0;
}

// Returns the address of the field so that the caller can replace the border as well as read it.
// Any number other than 0, 1 or 2 selects the bottom border.
tagRuledLineColor** borderSlot(tagCellColor* cell, int side) {
    switch (side) {
    case kLeft:
        return &cell->leftLine;
    case kTop:
        return &cell->topLine;
    case kRight:
        return &cell->rightLine;
    default:
        return &cell->bottomLine;
    }
}

// Every cell of the tree, depth first: the cell, then the cells of every domain's corners.
template <typename F> void forEachCell(tagCellColor* cell, F&& f) {
    if (!cell) return;
    // The callback runs before the descent, so it may change the cell's lines but must leave its
    // domains, corners and cell lists usable. No record of visited cells is kept: a cell listed in
    // two corners is handed over twice, and callbacks have to tolerate that.
    f(cell);
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        for (uint32_t c = 0; domain && c < domain->cornerCount; ++c) {
            tagCornerColor* corner = domain->corners[c];
            for (uint32_t k = 0; corner && k < corner->cellCount; ++k)
                forEachCell(corner->cells[k], f);
        }
    }
}

// Domains of kind 1 are the ones whose lines are divided and joined here; the walk still goes on
// through the cells of other kinds.
template <typename F> void forEachTable(tagCellColor* cell, F&& f) {
    forEachCell(cell, [&](tagCellColor* c) {
        for (uint32_t d = 0; d < c->domainCount; ++d)
            if (c->domains[d] && c->domains[d]->kind == 1) f(c->domains[d]);
    });
}

tagRuledLineColor* copyLine(const tagRuledLineColor* line, bool withCells) {
    auto* copy = static_cast<tagRuledLineColor*>(GR_MALLOC(sizeof(tagRuledLineColor)));
    if (!copy) return nullptr;
    *copy = *line;
    // The struct copy shares the source's arrays, so they are detached before anything can fail.
    // Otherwise freeing a half-made copy would free the corners and cells of the source line.
    copy->corners = nullptr;
    copy->cornerCount = 0;
    copy->cells = nullptr;
    copy->cellCount = 0;
    // The colour is a counted palette reference. Carrying it over bitwise would let two lines
    // release one reference, so a copy starts without a colour and gets its own through
    // COLOR_PALETTE_getColor.
    std::memset(&copy->color, 0, sizeof(copy->color));
    if (line->cornerCount) {
        copy->corners = static_cast<tagCornerColor**>(GR_MALLOC(line->cornerCount * sizeof(tagCornerColor*)));
        if (!copy->corners) {
            GR_FREE(copy);
            return nullptr;
        }
        std::memcpy(copy->corners, line->corners, line->cornerCount * sizeof(tagCornerColor*));
        copy->cornerCount = line->cornerCount;
    }
    // Pieces take the bordered cells along; a join line starts with none because closeJoin
    // collects them from its pieces.
    if (withCells && line->cellCount) {
        copy->cells = static_cast<tagCellColor**>(GR_MALLOC(line->cellCount * sizeof(tagCellColor*)));
        if (!copy->cells) {
            freeTableLine(copy);
            return nullptr;
        }
        std::memcpy(copy->cells, line->cells, line->cellCount * sizeof(tagCellColor*));
        copy->cellCount = line->cellCount;
    }
    return copy;
}

// The colour reference goes back to the palette before the line is freed. Without a palette the
// line is freed and the reference is not returned.
void releaseLine(tagRuledLineColor* line, COLOR_PALETTE* palette) {
    if (!line) return;
    if (palette) COLOR_PALETTE_releaseReference(palette, &line->color);
    freeTableLine(line);
}

bool isOriginalOf(const OriginalLine* o, const tagRuledLineColor* l) {
    return o && o->line == l;
}

// ---- Collecting the originals -------------------------------------------------------------------

bool collectOriginals(tagCellColor* cell, CellLineInfo* info, int32_t* number) {
    // Registers each table line once, numbers it and goes down into the cells of the corners.
    // False means that memory ran out; the originals listed up to then stay in info for
    // CellLineInfo_Release.
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain || domain->kind != 1) continue;
        for (uint32_t c = 0; c < domain->cornerCount; ++c) {
            tagCornerColor* k = domain->corners[c];
            for (tagRuledLineColor* l : {k->topLine, k->bottomLine, k->leftLine, k->rightLine})
                if (l) l->style = markFrameStyle(l->style);
        }
        for (uint32_t i = 0; i < domain->lineCount; ++i) {
            tagRuledLineColor* line = domain->lines[i];
            if (!line) continue;
            // The counter is passed by pointer through the recursion, so numbers go on from a
            // table into its nested tables. A line met again takes the later number but gets no
            // second record.
            line->lineNo = (*number)++;
            if (CellLineInfo_findOriginal(info, line)) continue;
            auto* o = static_cast<OriginalLine*>(GR_CALLOC(1, sizeof(OriginalLine)));
            if (!o) return false;
            o->line = line;
            ArrayList_Init(&o->pieces, sizeof(DividedLine*));
            for (uint32_t r = 0; r < line->cornerCount; ++r) {
                // cornerArm is set when at least one related corner names the line as one of its
                // four borders, not merely when the two are related.
                const tagCornerColor* k = line->corners[r];
                if (k && (k->topLine == line || k->bottomLine == line || k->leftLine == line ||
                          k->rightLine == line))
                    o->cornerArm = 1;
            }
            const int dx = std::abs(int(line->x2) - int(line->x1)),
                      dy = std::abs(int(line->y2) - int(line->y1));
            // Equal extents count as vertical. This flag decides for the rest of the work which
            // coordinate runs along the line.
            o->horizontal = dy < dx ? 1 : 0;
            if (!add(&info->originals, o)) {
                GR_FREE(o);
                return false;
            }
        }
        for (uint32_t c = 0; c < domain->cornerCount; ++c) {
            tagCornerColor* k = domain->corners[c];
            for (uint32_t j = 0; k && j < k->cellCount; ++j)
                if (k->cells[j] && !collectOriginals(k->cells[j], info, number)) return false;
        }
    }
    return true;
}

// ---- Division -----------------------------------------------------------------------------------

struct Transverse {
    OriginalLine* original; // null for a guard
    VUMOOCR_AREA area;      // x1, y1, x2, y2
};

float along(const VUMOOCR_AREA& a, bool first, bool xAxis) {
    return float(xAxis ? (first ? a.left : a.right) : (first ? a.top : a.bottom));
}

// Intersection of the original (along its axis) with a transverse line, as (along, across); false
// when the two are parallel.
bool intersect(const tagRuledLineColor* o, const VUMOOCR_AREA& t, bool horizontal, float* at, float* across) {
    // Horizontal original: y = F x + O; transverse: x = E y + D. Vertical: the same with x and y swapped.
    const float ox1 = horizontal ? o->x1 : o->y1, ox2 = horizontal ? o->x2 : o->y2;
    // The x axis here means along the original. For a vertical original x and y change places, so
    // the formulas below serve both directions.
    const float oy1 = horizontal ? o->y1 : o->x1, oy2 = horizontal ? o->y2 : o->x2;
    const float tx1 = horizontal ? t.left : t.top, tx2 = horizontal ? t.right : t.bottom;
    const float ty1 = horizontal ? t.top : t.left, ty2 = horizontal ? t.bottom : t.right;
    // The divisions need a span along the original, and across it for the transverse line;
    // makePiece checks both before it calls. For an original y = 100 and a transverse line from
    // (50, 0) to (60, 200), F = 0, O = 100, E = 0.05 and D = 50, so they cross at 55 along and 100
    // across.
    const float F = (oy2 - oy1) / (ox2 - ox1);
    const float O = oy1 - ox1 * F;
    const float E = (tx2 - tx1) / (ty2 - ty1);
    const float D = tx1 - ty1 * E;
    const float denominator = 1.0f - E * F;
    if (denominator == 0.0f) return false;
    *at = (E * O + D) / denominator;
    *across = (D * F + O) / denominator;
    return true;
}

// Limits before converting, since a float outside the range of uint16_t has no defined conversion.
// The fraction is cut off, not rounded.
uint16_t clampTo(float v, float low, float high) {
    return uint16_t(std::clamp(v, low, high));
}

// A distance, not a pixel count: coordinates 100 and 102 give 2, which makePiece still rejects as
// too short.
int32_t spanOf(const VUMOOCR_AREA& a, bool xAxis) {
    return xAxis ? std::abs(int(a.right) - int(a.left)) : std::abs(int(a.bottom) - int(a.top));
}

// Builds the part of the original between two neighbouring crossings. Null means that this pair
// yields no piece, and divideOriginal then goes on to the next pair.
DividedLine* makePiece(OriginalLine* o, const Transverse& s, const Transverse& e, int32_t shortLimit) {
    const tagRuledLineColor* line = o->line;
    const bool h = o->horizontal != 0;
    const VUMOOCR_AREA self = {line->x1, line->y1, line->x2, line->y2};
    // All three must span more than 2 pixels in their own direction.
    if (spanOf(self, h) <= 2 || spanOf(s.area, !h) <= 2 || spanOf(e.area, !h) <= 2) return nullptr;
    float sAt = 0, sAcross = 0, eAt = 0, eAcross = 0;
    if (!intersect(line, s.area, h, &sAt, &sAcross) || !intersect(line, e.area, h, &eAt, &eAcross))
        return nullptr;
    int32_t start = clampTo(sAt, 0.0f, 65535.0f);
    // The piece ends one pixel before the next crossing so that neighbours do not overlap:
    // crossings at 55.7 and 120.2 give 55 to 119. The upper limit is 65536 because 1 is subtracted
    // afterwards.
    int32_t end = int32_t(std::clamp(eAt, 1.0f, 65536.0f)) - 1;
    if (start >= end) return nullptr;
    const int32_t lo = h ? line->x1 : line->y1, hi = h ? line->x2 : line->y2;
    // Crossings are computed on lines extended without end, so they can fall beyond the ends of
    // the original; the piece is held within it.
    start = std::clamp(start, std::min(lo, hi), std::max(lo, hi));
    end = std::clamp(end, std::min(lo, hi), std::max(lo, hi));
    uint16_t across1 = clampTo(std::min(sAcross, eAcross), 0.0f, 65535.0f);
    uint16_t across2 = clampTo(std::max(sAcross, eAcross), 0.0f, 65535.0f);
    // Style 5 keeps the two crossing heights. For the others the piece lies flat at the middle of
    // the original: y1 = 100 and y2 = 103 give 101.
    if (line->style != 5) {
        const uint16_t mid = h ? uint16_t((line->y1 + line->y2) / 2) : uint16_t((line->x1 + line->x2) / 2);
        across1 = across2 = mid;
    }
    tagRuledLineColor* piece = copyLine(line, true);
    if (!piece) return nullptr;
    auto* d = static_cast<DividedLine*>(GR_CALLOC(1, sizeof(DividedLine)));
    if (!d) {
        freeTableLine(piece);
        return nullptr;
    }
    if (h) {
        piece->x1 = uint16_t(start);
        piece->x2 = uint16_t(end);
        piece->y1 = across1;
        piece->y2 = across2;
    } else {
        piece->y1 = uint16_t(start);
        piece->y2 = uint16_t(end);
        piece->x1 = across1;
        piece->x2 = across2;
    }
    // The mark stays with the original. closeJoin hands it back to a join that ends up with the
    // original's area.
    piece->style = unmarkFrameStyle(piece->style);
    d->original = o;
    d->piece = piece;
    d->start = s.original;
    d->end = e.original;
    // Only an end piece next to a guard can be short. joinCellLines gives such a stub its
    // neighbour's colour instead of its own.
    if ((!s.original || !e.original) && std::abs(end - start + 1) <= shortLimit) d->isShort = 1;
    return d;
}

// For pieces that are not yet in info. They hold no colour reference at that point, so no palette
// is needed.
void freePiece(DividedLine* d) {
    if (!d) return;
    freeTableLine(d->piece);
    GR_FREE(d);
}

bool divideOriginal(CellLineInfo* info, OriginalLine* o, const std::vector<tagCellColor*>& cells,
                    int32_t shortLimit) {
    const tagRuledLineColor* line = o->line;
    const bool h = o->horizontal != 0;
    std::vector<Transverse> list;
    for (tagCellColor* c : cells) {
        // A horizontal line is crossed by the left and right borders of the cells along it, a
        // vertical one by their top and bottom borders.
        tagRuledLineColor* const crossing[2] = {h ? c->leftLine : c->topLine,
                                                h ? c->rightLine : c->bottomLine};
        for (tagRuledLineColor* t : crossing) {
            if (!t) continue;
            OriginalLine* to = CellLineInfo_findOriginal(info, t);
            // A cell's border may already be a piece. It is traced back to its original so that
            // each crossing line is entered once, whichever form the cell names.
            if (!to) {
                if (DividedLine* piece = CellLineInfo_findDivided(info, t)) to = piece->original;
            }
            if (!to) continue;
            if (std::any_of(list.begin(), list.end(), [&](const Transverse& x) { return x.original == to; }))
                continue;
            list.push_back({to, {to->line->x1, to->line->y1, to->line->x2, to->line->y2}});
        }
    }
    // Pieces are formed from neighbours in this list, so it has to run along the original. Lines
    // at the same position keep the order in which the cells supplied them.
    std::stable_sort(list.begin(), list.end(), [&](const Transverse& a, const Transverse& b) {
        return h ? std::max(a.area.left, a.area.right) < std::max(b.area.left, b.area.right)
                 : std::max(a.area.top, a.area.bottom) < std::max(b.area.top, b.area.bottom);
    });
    if (!list.empty()) {
        const int32_t oStart = h ? line->x1 : line->y1, oEnd = h ? line->x2 : line->y2;
        // Copies, because inserting the first guard moves the list's elements and references into
        // it would no longer hold.
        const Transverse first = list.front(), last = list.back();
        // A part that sticks out beyond the outermost crossing gets a guard at the end of the
        // original. For an original from 100 to 500 crossed at 150, 300 and 500, a guard is added
        // at 100 and none at 500, which gives three pieces. The guard keeps the neighbour's extent
        // in the other direction, since makePiece needs a transverse line with some length.
        if (oStart < (h ? first.area.left : first.area.top)) {
            Transverse guard = {nullptr, first.area};
            (h ? guard.area.left : guard.area.top) = uint16_t(oStart);
            (h ? guard.area.right : guard.area.bottom) = uint16_t(oStart);
            list.insert(list.begin(), guard);
        }
        if ((h ? last.area.right : last.area.bottom) < oEnd) {
            Transverse guard = {nullptr, last.area};
            (h ? guard.area.left : guard.area.top) = uint16_t(oEnd);
            (h ? guard.area.right : guard.area.bottom) = uint16_t(oEnd);
            list.push_back(guard);
        }
    }
    for (size_t k = 0; k + 1 < list.size(); ++k) {
        const Transverse& s = list[k];
        const Transverse& e = list[k + 1];
        // A pair of crossings is identified by its two originals; a piece that already stands for
        // the pair is not made again.
        bool exists = false;
        for (int32_t j = 0; j < o->pieces.count && !exists; ++j) {
            const DividedLine* p = item<DividedLine>(&o->pieces, j);
            exists = p->start == s.original && p->end == e.original;
        }
        if (exists) continue;
        DividedLine* d = makePiece(o, s, e, shortLimit);
        if (!d) continue;
        if (!add(&info->pieces, d)) {
            freePiece(d);
            return false;
        }
        // A piece is in two lists, and info->pieces is the one from which it is finally freed. If
        // the second entry fails, the first is taken back before the piece is freed, so that the
        // release does not free it again.
        if (!add(&o->pieces, d)) {
            ArrayList_RemoveAt(&info->pieces, info->pieces.count - 1);
            freePiece(d);
            return false;
        }
    }
    // Tile the original with its pieces.
    const int32_t n = o->pieces.count;
    // Closes the gaps left by rounding and by pairs without a piece: each piece is drawn out to
    // one pixel before the next, and the outer ones to the ends of the original. Crossings at 150
    // and 300 on a line from 100 to 500 give 100 to 149, 150 to 299 and 300 to 500.
    for (int32_t j = 0; j < n; ++j) {
        tagRuledLineColor* p = item<DividedLine>(&o->pieces, j)->piece;
        uint16_t& pStart = h ? p->x1 : p->y1;
        uint16_t& pEnd = h ? p->x2 : p->y2;
        if (j == 0) pStart = h ? line->x1 : line->y1;
        if (j + 1 < n) {
            const tagRuledLineColor* next = item<DividedLine>(&o->pieces, j + 1)->piece;
            const uint16_t nextStart = h ? next->x1 : next->y1;
            pEnd = uint16_t(nextStart - 1);
        } else {
            pEnd = h ? line->x2 : line->y2;
        }
    }
    // With fewer than two usable crossings the whole line becomes its own single piece, with
    // neither start nor end. Joining can then treat it like the divided ones.
    if (n == 0) {
        tagRuledLineColor* whole = copyLine(line, true);
        auto* d = whole ? static_cast<DividedLine*>(GR_CALLOC(1, sizeof(DividedLine))) : nullptr;
        if (!d) {
            freeTableLine(whole);
            return false;
        }
        whole->style = unmarkFrameStyle(whole->style);
        d->original = o;
        d->piece = whole;
        if (!add(&info->pieces, d)) {
            freePiece(d);
            return false;
        }
        if (!add(&o->pieces, d)) {
            ArrayList_RemoveAt(&info->pieces, info->pieces.count - 1);
            freePiece(d);
            return false;
        }
    }
    return true;
}

// Smaller end of the line along x or y, whichever way round its end points are stored; hi below
// gives the larger one.
int32_t lo(const tagRuledLineColor* l, bool x) {
    return x ? std::min(l->x1, l->x2) : std::min(l->y1, l->y2);
}
int32_t hi(const tagRuledLineColor* l, bool x) {
    return x ? std::max(l->x1, l->x2) : std::max(l->y1, l->y2);
}

// The pieces of one border of a cell, between the two crossing borders.
void attachBorder(CellLineInfo* info, tagCellColor* cell, int side) {
    tagRuledLineColor* border = *borderSlot(cell, side);
    // A left or right border is bounded by the cell's top and bottom lines, a top or bottom border
    // by its left and right lines. If one of the three is missing, no set is stored for this side.
    const bool vertical = side == kLeft || side == kRight;
    tagRuledLineColor* first = vertical ? cell->topLine : cell->leftLine;
    tagRuledLineColor* second = vertical ? cell->bottomLine : cell->rightLine;
    if (!border || !first || !second) return;
    OriginalLine* o = CellLineInfo_findOriginal(info, border);
    if (!o) return;
    OriginalLine* fo = CellLineInfo_findOriginal(info, first);
    OriginalLine* so = CellLineInfo_findOriginal(info, second);
    std::vector<DividedLine*> set;
    for (int32_t j = 0; j < o->pieces.count; ++j) {
        DividedLine* p = item<DividedLine>(&o->pieces, j);
        bool inRange = false;
        // A crossing line between the two borders; the far border itself starts the next cell's piece.
        if (p->start && p->start != fo && p->start != so) {
            const tagRuledLineColor* t = p->start->line;
            inRange = vertical ? (t->y1 >= first->y1 && t->y2 <= second->y2)
                               : (t->x1 >= first->x1 && t->x2 <= second->x2);
        }
        // A piece belongs to the cell if it starts at the first crossing border, ends at the
        // second, or starts at a line lying between the two. For a cell from y = 100 to 300 whose
        // left border is also crossed at 200, the piece from 100 qualifies by the first rule and
        // the piece from 200 by the other two.
        if ((fo && p->start == fo) || (so && p->end == so) || inRange) set.push_back(p);
    }
    // No piece names the cell's own borders as its ends, for instance when the border was kept
    // whole. The pieces that span the cell from the outer edge of one border to the outer edge of
    // the other are taken then.
    if (set.empty()) {
        const int32_t from = vertical ? lo(first, false) : lo(first, true);
        const int32_t to = vertical ? hi(second, false) : hi(second, true);
        for (int32_t j = 0; j < o->pieces.count; ++j) {
            DividedLine* p = item<DividedLine>(&o->pieces, j);
            if (lo(p->piece, !vertical) <= from && hi(p->piece, !vertical) >= to) set.push_back(p);
        }
    }
    for (DividedLine* p : set) {
        // The cell lies after its left and top borders and before its right and bottom ones. If
        // several cells share a piece on the same side, the last one visited is kept.
        if (side == kLeft || side == kTop)
            p->after = cell;
        else
            p->before = cell;
    }
    (*setsOf(info))[{cell, side}] = std::move(set);
}

// The pointers and counts are reset with the arrays, so a line that stays in use can be given new
// corners later, as appendIfAbsent does.
void dropArrays(tagRuledLineColor* l) {
    GR_FREE(l->corners);
    l->corners = nullptr;
    l->cornerCount = 0;
    GR_FREE(l->cells);
    l->cells = nullptr;
    l->cellCount = 0;
}

// Replaces every original in the list by its pieces; a line without pieces stays and is kept.
bool replaceByPieces(CellLineInfo* info, tagRuledLineColor*** lines, uint32_t* count,
                     std::set<tagRuledLineColor*>& seen) {
    std::vector<tagRuledLineColor*> out;
    for (uint32_t k = 0; k < *count; ++k) {
        tagRuledLineColor* l = (*lines)[k];
        // Gathers the lines as they were before the replacement, so that divideCellLines can drop
        // their arrays once all lists have been rebuilt.
        seen.insert(l);
        OriginalLine* o = CellLineInfo_findOriginal(info, l);
        if (o && o->pieces.count) {
            for (int32_t j = 0; j < o->pieces.count; ++j)
                out.push_back(item<DividedLine>(&o->pieces, j)->piece);
        } else {
            // The line remains in the tree, so kept stops CellLineInfo_Release from freeing it on
            // success.
            if (o) o->kept = 1;
            out.push_back(l);
        }
    }
    auto* grown = out.empty()
                      ? nullptr
                      : static_cast<tagRuledLineColor**>(GR_MALLOC(out.size() * sizeof(tagRuledLineColor*)));
    // The new array is complete before the old one is freed, so on failure this list is unchanged.
    // An emptied list is no failure: it becomes a null array with count 0.
    if (!out.empty() && !grown) return false;
    if (grown) std::copy(out.begin(), out.end(), grown);
    GR_FREE(*lines);
    *lines = grown;
    *count = uint32_t(out.size());
    return true;
}

// ---- Joining ------------------------------------------------------------------------------------

bool sameColour(const COLOR_REF& a, const COLOR_REF& b) {
    // Compares the palette entries by address, not the colour values. Two lines match only if
    // their references point to the same entry.
    return a.color == b.color;
}

JoinLine* newJoin() {
    auto* j = static_cast<JoinLine*>(GR_CALLOC(1, sizeof(JoinLine)));
    if (j) ArrayList_Init(&j->pieces, sizeof(DividedLine*));
    return j;
}

// withLine is false when the line has passed to the table, or when none was made yet. The pieces
// are merely referenced by the join and are not freed.
void freeJoin(JoinLine* j, COLOR_PALETTE* palette, bool withLine) {
    if (!j) return;
    if (withLine) releaseLine(j->line, palette);
    ArrayList_Release(&j->pieces);
    GR_FREE(j);
}

bool sameArea(const tagRuledLineColor* a, const tagRuledLineColor* b) {
    return a->x1 == b->x1 && a->y1 == b->y1 && a->x2 == b->x2 && a->y2 == b->y2;
}

// Makes the join line and lists the join (or moves its pieces into a listed join with the same area).
bool closeJoin(CellLineInfo* info, JoinLine* join, COLOR_PALETTE* palette, ArrayList* layers) {
    // A join without pieces is dropped and counts as success.
    if (!join->pieces.count) {
        freeJoin(join, palette, false);
        return true;
    }
    DividedLine* first = item<DividedLine>(&join->pieces, 0);
    tagRuledLineColor* line = copyLine(first->piece, false);
    if (!line) return false;
    join->line = line;
    // The pieces of a join share one colour, so the first can stand for them. The line takes a
    // reference of its own because the pieces release theirs separately.
    if (!COLOR_PALETTE_getColor(palette, &line->color, &first->piece->color)) return false;
    for (int32_t k = 0; k < join->pieces.count; ++k) {
        const tagRuledLineColor* p = item<DividedLine>(&join->pieces, k)->piece;
        line->x1 = std::min(line->x1, p->x1);
        line->y1 = std::min(line->y1, p->y1);
        line->x2 = std::max(line->x2, p->x2);
        line->y2 = std::max(line->y2, p->y2);
    }
    const tagRuledLineColor* original = first->original->line;
    const TABLE_COLOR_LAYER* layer = findTableColorLayer(layers, original->owner);
    // A join in the layer's base colour is drawn out to the whole original. With an original from
    // 100 to 500, a base-coloured part from 150 to 299 becomes 100 to 500. Two such parts of one
    // original thus get the same area and are merged further down.
    if (layer && line->color.color && TABLE_COLOR_LAYER_isBaseColor(layer, line->color.color)) {
        line->x1 = original->x1;
        line->y1 = original->y1;
        line->x2 = original->x2;
        line->y2 = original->y2;
    }
    // Only a join that covers the original exactly takes over its style, including the mark put on
    // corner borders. The others keep the unmarked style of the piece.
    if (sameArea(line, original)) line->style = original->style;
    for (int32_t k = 0; k < join->pieces.count; ++k) {
        const tagRuledLineColor* p = item<DividedLine>(&join->pieces, k)->piece;
        // Collects the cells bordered by the pieces, each once, because neighbouring pieces carry
        // copies of the same list.
        for (uint32_t c = 0; c < p->cellCount; ++c) {
            tagCellColor* cell = p->cells[c];
            if (std::find(line->cells, line->cells + line->cellCount, cell) != line->cells + line->cellCount)
                continue;
            auto* grown = static_cast<tagCellColor**>(
                GR_REALLOC(line->cells, (line->cellCount + 1) * sizeof(tagCellColor*)));
            if (!grown) return false;
            grown[line->cellCount++] = cell;
            line->cells = grown;
        }
    }
    // When a listed join already has this owner and area, the pieces move over to it. Their join
    // pointers have to be redirected before the new join is freed, since they still point to it.
    if (JoinLine* same = CellLineInfo_findSameJoin(info, join)) {
        for (int32_t k = 0; k < join->pieces.count; ++k) {
            DividedLine* p = item<DividedLine>(&join->pieces, k);
            if (!add(&same->pieces, p)) return false;
            p->join = same;
        }
        freeJoin(join, palette, true);
        return true;
    }
    return add(&info->joins, join);
}

// A corner border (or a cell border) as a join line: the one join of its pieces, the join with the
// original's area, or the original itself in the colour of its largest join.
tagRuledLineColor* normalise(CellLineInfo* info, tagRuledLineColor* line, COLOR_PALETTE* palette) {
    // A line that is no original, null included, is returned unchanged; this covers join lines
    // that were put in place earlier.
    OriginalLine* o = CellLineInfo_findOriginal(info, line);
    if (!o) return line;
    std::vector<JoinLine*> joins;
    for (int32_t k = 0; k < o->pieces.count; ++k) {
        JoinLine* j = item<DividedLine>(&o->pieces, k)->join;
        if (j && std::find(joins.begin(), joins.end(), j) == joins.end()) joins.push_back(j);
    }
    if (joins.empty()) return line;
    if (joins.size() == 1) return joins[0]->line;
    for (JoinLine* j : joins)
        if (sameArea(j->line, line)) return j->line;
    // The line was split into several colours and no join covers it, so the original itself stays
    // in the tree and must survive the release. It takes the colour of the join with the most
    // pieces, the first of these on a tie; length plays no part.
    o->kept = 1;
    JoinLine* largest = joins[0];
    for (JoinLine* j : joins)
        if (j->pieces.count > largest->pieces.count) largest = j;
    COLOR_PALETTE_getColor(palette, &line->color, &largest->line->color);
    return line;
}

// Sort key for a table's lines: 0 for the base colour, 2 for the top colour, 1 for the rest. The
// base test comes first, so a colour that meets both is 0.
int colourClass(const TABLE_COLOR_LAYER* layer, const tagRuledLineColor* l) {
    const RGBHSI* c = l->color.color;
    if (TABLE_COLOR_LAYER_isBaseColor(layer, c)) return 0;
    if (TABLE_COLOR_LAYER_isTopColor(layer, c)) return 2;
    return 1;
}

// Pieces become their join lines, each join once.
bool replaceByJoins(CellLineInfo* info, tagRuledLineColor** lines, uint32_t* count,
                    const TABLE_COLOR_LAYER* layer) {
    std::vector<tagRuledLineColor*> out;
    std::vector<JoinLine*> done;
    for (uint32_t k = 0; k < *count; ++k) {
        tagRuledLineColor* l = lines[k];
        DividedLine* d = CellLineInfo_findDivided(info, l);
        // A join takes the place of the first of its pieces and the later ones are skipped. A
        // piece without a join is left out; a line that is no piece stays.
        if (d && d->join) {
            if (std::find(done.begin(), done.end(), d->join) != done.end()) continue;
            done.push_back(d->join);
            out.push_back(d->join->line);
        } else if (!d) {
            out.push_back(l);
        }
    }
    if (layer && out.size() >= 2)
        std::stable_sort(out.begin(), out.end(), [&](const tagRuledLineColor* a, const tagRuledLineColor* b) {
            return colourClass(layer, a) < colourClass(layer, b);
        });
    // Each entry adds at most one line, so the result fits into the existing array and nothing is
    // allocated for the list itself.
    std::copy(out.begin(), out.end(), lines);
    *count = uint32_t(out.size());
    return true;
}

bool appendIfAbsent(tagDomainColor* domain, tagCornerColor* corner, tagRuledLineColor* line) {
    if (!line) return true;
    line->owner = domain;
    // Enters the line in the table and the corner, and the corner in the line. The last step
    // matters for kept originals, whose related corners were dropped during the division.
    return appendRuledLine(&domain->lines, &domain->lineCount, line) &&
           appendRuledLine(&corner->lines, &corner->lineCount, line) && appendRelatedCorner(line, corner);
}

bool replaceTreeByJoins(CellLineInfo* info, tagCellColor* cell, COLOR_PALETTE* palette, ArrayList* layers) {
    for (int side = 0; side < 4; ++side) {
        auto it = setsOf(info)->find({cell, side});
        tagRuledLineColor** slot = borderSlot(cell, side);
        if (it != setsOf(info)->end()) {
            // A border with a stored set becomes the join of its first piece, even if its other
            // pieces belong to different joins. An empty set clears the border.
            DividedLine* first = it->second.empty() ? nullptr : it->second.front();
            *slot = first && first->join ? first->join->line : nullptr;
            // Erased once used: on a second visit the field already holds a join line, and the
            // other branch passes that through unchanged.
            setsOf(info)->erase(it);
        } else if (*slot) {
            // A border without pieces along the cell still names its original: it follows the joins.
            *slot = normalise(info, *slot, palette);
        }
    }
    for (uint32_t d = 0; d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain || domain->kind != 1) continue;
        const TABLE_COLOR_LAYER* layer = findTableColorLayer(layers, domain);
        replaceByJoins(info, domain->lines, &domain->lineCount, layer);
        // The corner lists are converted before any corner border is appended. A join line already
        // in the list would be kept as an ordinary line and then be listed a second time through
        // its pieces.
        for (uint32_t c = 0; c < domain->cornerCount; ++c) {
            tagCornerColor* k = domain->corners[c];
            replaceByJoins(info, k->lines, &k->lineCount, layer);
        }
        for (uint32_t c = 0; c < domain->cornerCount; ++c) {
            tagCornerColor* k = domain->corners[c];
            k->leftLine = normalise(info, k->leftLine, palette);
            k->topLine = normalise(info, k->topLine, palette);
            k->rightLine = normalise(info, k->rightLine, palette);
            k->bottomLine = normalise(info, k->bottomLine, palette);
            for (tagRuledLineColor* l : {k->leftLine, k->topLine, k->rightLine, k->bottomLine})
                if (!appendIfAbsent(domain, k, l)) return false;
        }
        for (uint32_t c = 0; c < domain->cornerCount; ++c) {
            tagCornerColor* k = domain->corners[c];
            for (uint32_t j = 0; j < k->cellCount; ++j)
                if (k->cells[j] && !replaceTreeByJoins(info, k->cells[j], palette, layers)) return false;
        }
    }
    return true;
}

// Takes the lines out of the tree without freeing them. Counts go to 0 and border pointers to
// null, while the list arrays stay with their domains and corners.
void clearLines(tagCellColor* page) {
    forEachCell(page, [](tagCellColor* c) {
        c->leftLine = c->topLine = c->rightLine = c->bottomLine = nullptr;
        for (uint32_t d = 0; d < c->domainCount; ++d) {
            tagDomainColor* domain = c->domains[d];
            if (!domain) continue;
            domain->lineCount = 0;
            for (uint32_t k = 0; k < domain->cornerCount; ++k) {
                tagCornerColor* corner = domain->corners[k];
                corner->leftLine = corner->topLine = corner->rightLine = corner->bottomLine = nullptr;
                corner->lineCount = 0;
            }
        }
    });
}

} // namespace

extern "C" {

// Marks the styles 0, 1 and 4 as 6, 7 and 8 and leaves others alone, so marking twice does no
// harm. RemoveLineImage treats 7 like 1, which means that a marked border still counts as framed
// there.
int32_t markFrameStyle(int32_t style) {
    return style == 0 ? 6 : style == 1 ? 7 : style == 4 ? 8 : style;
}

// Inverse of markFrameStyle: 7 becomes 1 again, while 5 passes through both functions unchanged.
int32_t unmarkFrameStyle(int32_t style) {
    return style == 6 ? 0 : style == 7 ? 1 : style == 8 ? 4 : style;
}

// Has to run before any other use of the record. The border sets are left null and are created by
// divideCellLines.
void CellLineInfo_Init(CellLineInfo* info) {
    ArrayList_Init(&info->originals, sizeof(OriginalLine*));
    ArrayList_Init(&info->pieces, sizeof(DividedLine*));
    ArrayList_Init(&info->joins, sizeof(JoinLine*));
    info->borderSets = nullptr;
}

// Finds by address in a linear search; a null line gives null. Because addresses are compared, a
// copy of an original is not recognised as one.
OriginalLine* CellLineInfo_findOriginal(CellLineInfo* info, const tagRuledLineColor* line) {
    for (int32_t k = 0; line && k < info->originals.count; ++k)
        if (isOriginalOf(item<OriginalLine>(&info->originals, k), line))
            return item<OriginalLine>(&info->originals, k);
    return nullptr;
}

DividedLine* CellLineInfo_findDivided(CellLineInfo* info, const tagRuledLineColor* line) {
    for (int32_t k = 0; line && k < info->pieces.count; ++k)
        if (item<DividedLine>(&info->pieces, k)->piece == line) return item<DividedLine>(&info->pieces, k);
    return nullptr;
}

JoinLine* CellLineInfo_findJoin(CellLineInfo* info, const tagRuledLineColor* line) {
    for (int32_t k = 0; line && k < info->joins.count; ++k)
        if (item<JoinLine>(&info->joins, k)->line == line) return item<JoinLine>(&info->joins, k);
    return nullptr;
}

// Joins match when they belong to the same table and have exactly the same end points. Colour is
// not compared, so the join listed first keeps its own.
JoinLine* CellLineInfo_findSameJoin(CellLineInfo* info, const JoinLine* join) {
    for (int32_t k = 0; k < info->joins.count; ++k) {
        JoinLine* j = item<JoinLine>(&info->joins, k);
        if (j != join && j->line->owner == join->line->owner && sameArea(j->line, join->line)) return j;
    }
    return nullptr;
}

// Adds the distinct joins of the original's pieces in the order along the line and skips pieces
// not joined yet. Returns 0 when the list cannot take another entry.
int OriginalLine_extractJoins(OriginalLine* original, ArrayList* list) {
    for (int32_t k = 0; k < original->pieces.count; ++k) {
        JoinLine* j = item<DividedLine>(&original->pieces, k)->join;
        if (j && !ArrayList_Contains(list, &j) && !add(list, j)) return 0;
    }
    return 1;
}

// The result points into the stored set and lasts only until joinCellLines uses the set up or the
// record is released. Without pieces it is null with count 0.
DividedLine* const* CellLineInfo_borderPieces(CellLineInfo* info, const tagCellColor* cell, int side,
                                              uint32_t* count) {
    *count = 0;
    if (!info->borderSets) return nullptr;
    auto it = setsOf(info)->find({cell, side});
    if (it == setsOf(info)->end() || it->second.empty()) return nullptr;
    *count = uint32_t(it->second.size());
    return it->second.data();
}

// Numbers the lines, cuts them at the crossing borders, notes the pieces of each cell border and
// puts the pieces in the tables' lists. The cells' border fields still name the originals
// afterwards. Returns 0 when memory runs out; the lists may then be partly replaced, and a release
// without success empties them.
int divideCellLines(tagCellColor* page, CellLineInfo* info, int32_t resolution) {
    try {
        if (!info->borderSets) info->borderSets = new BorderSets();
        // A twentieth of the resolution, for example 15 pixels at 300.
        const int32_t shortLimit = int32_t(float(resolution) / 20.0f);
        int32_t number = 1;
        if (!collectOriginals(page, info, &number)) return 0;
        if (info->originals.count == 0) return 1;
        // Collects the cells along each line beforehand, each cell once, so that the tree need not
        // be walked again for every original.
        std::map<const tagRuledLineColor*, std::vector<tagCellColor*>> adjacent;
        forEachCell(page, [&](tagCellColor* c) {
            for (tagRuledLineColor* l : {c->leftLine, c->topLine, c->rightLine, c->bottomLine})
                if (l) {
                    auto& v = adjacent[l];
                    if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
                }
        });
        for (int32_t k = 0; k < info->originals.count; ++k) {
            OriginalLine* o = item<OriginalLine>(&info->originals, k);
            auto it = adjacent.find(o->line);
            // A line that borders no cell gets no pieces; replaceByPieces leaves it in the lists
            // and marks it as kept.
            if (it == adjacent.end() || it->second.empty()) continue;
            if (!divideOriginal(info, o, it->second, shortLimit)) return 0;
        }
        // The sets are picked from finished pieces, so this waits until every original has been
        // divided and its pieces stretched to meet each other.
        forEachCell(page, [&](tagCellColor* c) {
            for (int side = 0; side < 4; ++side)
                attachBorder(info, c, side);
        });
        // Every line listed before the replacement loses its related corners and bordered cells.
        std::set<tagRuledLineColor*> seen;
        bool ok = true;
        forEachTable(page, [&](tagDomainColor* domain) {
            // The walk cannot be broken off from inside, so after a failure the flag turns the
            // remaining visits into no-ops.
            ok = ok && replaceByPieces(info, &domain->lines, &domain->lineCount, seen);
            for (uint32_t c = 0; ok && c < domain->cornerCount; ++c)
                ok = replaceByPieces(info, &domain->corners[c]->lines, &domain->corners[c]->lineCount, seen);
        });
        if (!ok) return 0;
        // The pieces copied these arrays when they were made, so the arrays can go only now.
        // Pieces are passed over because a line listed under several owners may already have been
        // replaced.
        for (tagRuledLineColor* l : seen)
            if (!CellLineInfo_findDivided(info, l)) dropArrays(l);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Joins neighbouring pieces of one colour and puts the joins in place of the pieces throughout the
// tree. Pieces are created without a colour, so the caller has to set their colours between
// divideCellLines and this call.
int joinCellLines(tagCellColor* page, CellLineInfo* info, COLOR_PALETTE* palette, ArrayList* layers) {
    try {
        for (int32_t k = 0; k < info->originals.count; ++k) {
            OriginalLine* o = item<OriginalLine>(&info->originals, k);
            const int32_t n = o->pieces.count;
            JoinLine* join = nullptr;
            for (int32_t j = 0; j < n; ++j) {
                DividedLine* p = item<DividedLine>(&o->pieces, j);
                // A short stub at either end takes the colour of its inner neighbour and so falls
                // into the same join. If a line consists of just two short pieces, the first takes
                // the second's colour and both end up alike.
                if (n >= 2 && p->isShort && j == 0)
                    COLOR_PALETTE_getColor(palette, &p->piece->color,
                                           &item<DividedLine>(&o->pieces, 1)->piece->color);
                else if (n >= 2 && p->isShort && j == n - 1)
                    COLOR_PALETTE_getColor(palette, &p->piece->color,
                                           &item<DividedLine>(&o->pieces, n - 2)->piece->color);
                if (!join && !(join = newJoin())) return 0;
                // Compares with the previous piece only, so equal colours that are not adjacent
                // stay apart: red, red, blue, red gives three joins.
                if (join->pieces.count &&
                    !sameColour(item<DividedLine>(&join->pieces, join->pieces.count - 1)->piece->color,
                                p->piece->color)) {
                    if (!closeJoin(info, join, palette, layers)) return 0;
                    // closeJoin may have merged and freed the join, so the old pointer must not be
                    // used again.
                    if (!(join = newJoin())) return 0;
                }
                if (!add(&join->pieces, p)) return 0;
                // Set before the join is closed, so that a merge in closeJoin can redirect the
                // pointer to the surviving join.
                p->join = join;
            }
            if (join && !closeJoin(info, join, palette, layers)) return 0;
        }
        return replaceTreeByJoins(info, page, palette, layers) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void CellLineInfo_FreeTableLines(CellLineInfo* info, COLOR_PALETTE* palette, tagCellColor* page) {
    // Pieces and joins are left out because CellLineInfo_Release frees them. The sets also make
    // sure that a line listed in several places, or both listed and registered as an original, is
    // freed once.
    std::set<tagRuledLineColor*> made, owned;
    for (int32_t k = 0; k < info->pieces.count; ++k)
        made.insert(item<DividedLine>(&info->pieces, k)->piece);
    for (int32_t k = 0; k < info->joins.count; ++k)
        made.insert(item<JoinLine>(&info->joins, k)->line);
    // Originals are added from the record as well, since those replaced by pieces are no longer in
    // the tables' lists.
    for (int32_t k = 0; k < info->originals.count; ++k)
        owned.insert(item<OriginalLine>(&info->originals, k)->line);
    forEachCell(page, [&](tagCellColor* c) {
        for (uint32_t d = 0; d < c->domainCount; ++d)
            for (uint32_t k = 0; c->domains[d] && k < c->domains[d]->lineCount; ++k)
                owned.insert(c->domains[d]->lines[k]);
    });
    for (tagRuledLineColor* line : owned)
        if (line && !made.count(line)) releaseLine(line, palette);
    // The tree still names the freed lines. The records of the originals do too, so this call must
    // be followed by a release with success 0, which does not touch those lines.
    clearLines(page);
}

void CellLineInfo_Release(CellLineInfo* info, COLOR_PALETTE* palette, int success, tagCellColor* page) {
    for (int32_t k = 0; k < info->pieces.count; ++k) {
        DividedLine* d = item<DividedLine>(&info->pieces, k);
        // Pieces are working objects and go on either outcome; after success the tree refers to
        // join lines and kept originals instead.
        releaseLine(d->piece, palette);
        GR_FREE(d);
    }
    for (int32_t k = 0; k < info->joins.count; ++k)
        freeJoin(item<JoinLine>(&info->joins, k), palette, !success);
    for (int32_t k = 0; k < info->originals.count; ++k) {
        OriginalLine* o = item<OriginalLine>(&info->originals, k);
        // An original replaced by joins is freed here, one marked as kept stays in the tree.
        // Without success none is freed here: CellLineInfo_FreeTableLines does that, and it must
        // run first because it needs the lists in info.
        if (success && !o->kept) releaseLine(o->line, palette);
        ArrayList_Release(&o->pieces);
        GR_FREE(o);
    }
    // After a failure the lists may still name pieces or joins that were just freed, so the tree
    // is emptied.
    if (!success) clearLines(page);
    ArrayList_Release(&info->originals);
    ArrayList_Release(&info->pieces);
    ArrayList_Release(&info->joins);
    delete setsOf(info);
    info->borderSets = nullptr;
}
}
