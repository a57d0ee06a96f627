// Corners from filled cells and from same-colour regions.
#include "colour/recognize/ColourCorners.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Adds corners to the domains of table cells by grouping neighbouring cells. Both builders recurse
// into the cells of a domain's corners first, then collect neighbours with seek, turn each group
// into a corner with cornerOf, join adjacent results with margeAdjacentCorners and hand the
// survivors to domain->corners. One builder groups filled cells of equal fill; the other first
// gives the domain's existing corners a line colour, then groups cells by the colour numbers in
// the table's layer. Origin flags let the second builder pass over filled corners, whose cell
// lists the first has emptied.
enum Direction { kLeft, kRight, kUp, kDown };

// Two missing lines count as the same line. Different objects match only through an equal line
// number, and number 0 never matches that way.
bool sameLine(const tagRuledLineColor* a, const tagRuledLineColor* b) {
    return a == b || (a && b && a->lineNo != 0 && a->lineNo == b->lineNo);
}

bool absent(const VUMOOCR_AREA& a) {
    return !a.left && !a.top && !a.right && !a.bottom;
}

// The any flag makes the first rectangle replace the zero start value. Without it a first left of
// 100 would become min(0, 100) = 0 and pin the union to the page origin.
void unite(VUMOOCR_AREA* u, const VUMOOCR_AREA& a, bool* any) {
    if (!*any) {
        *u = a;
        *any = true;
        return;
    }
    u->left = std::min(u->left, a.left);
    u->top = std::min(u->top, a.top);
    u->right = std::max(u->right, a.right);
    u->bottom = std::max(u->bottom, a.bottom);
}

// Grows group from start in one direction among candidates (which lose the cells that join).
void seek(tagCellColor* start, std::vector<tagCellColor*>& candidates, std::vector<tagCellColor*>& group,
          Direction dir, bool colourCheck) {
    // The line that the next cell must touch. It moves outwards with each joined cell, while the
    // two side lines are compared with start throughout, so the run keeps one width or height.
    const tagRuledLineColor* current = dir == kLeft    ? start->leftLine
                                       : dir == kRight ? start->rightLine
                                       : dir == kUp    ? start->topLine
                                                       : start->bottomLine;
    bool found = true;
    // Each round removes one candidate or ends the loop. Going right from a start whose right line
    // is L2, a cell between L2 and L3 joins, then one between L3 and L4; a cell without an outer
    // line ends the run.
    while (current && found) {
        found = false;
        for (size_t k = 0; k < candidates.size(); ++k) {
            tagCellColor* c = candidates[k];
            const bool horizontal = dir == kLeft || dir == kRight;
            const bool sides =
                horizontal
                    ? sameLine(c->topLine, start->topLine) && sameLine(c->bottomLine, start->bottomLine)
                    : sameLine(c->leftLine, start->leftLine) && sameLine(c->rightLine, start->rightLine);
            const tagRuledLineColor* facing = dir == kLeft    ? c->rightLine
                                              : dir == kRight ? c->leftLine
                                              : dir == kUp    ? c->bottomLine
                                                              : c->topLine;
            // The shared line must be the very same object; an equal line number is enough only
            // for the side lines.
            if (!sides || facing != current || (colourCheck && !equalsColor(&c->fill, &start->fill)))
                continue;
            group.push_back(c);
            // Erasing shifts the indices, so the scan is left here and starts again from the first
            // candidate.
            candidates.erase(candidates.begin() + std::ptrdiff_t(k));
            current = dir == kLeft    ? c->leftLine
                      : dir == kRight ? c->rightLine
                      : dir == kUp    ? c->topLine
                                      : c->bottomLine;
            found = true;
            break;
        }
    }
}

// The zeroed allocation matters: resolveRoundRuledlines treats lines already set as contenders, so
// they must start null. The cell pointers are copied, the cells stay with their owner, and the new
// corner is not yet in the domain. Returns null when an allocation fails, with nothing left
// allocated.
tagCornerColor* cornerOf(tagDomainColor* domain, const std::vector<tagCellColor*>& cells, int32_t origin) {
    auto* k = static_cast<tagCornerColor*>(GR_CALLOC(1, sizeof(tagCornerColor)));
    if (!k) return nullptr;
    k->cells =
        static_cast<tagCellColor**>(GR_MALLOC(std::max<size_t>(cells.size(), 1) * sizeof(tagCellColor*)));
    if (!k->cells) {
        GR_FREE(k);
        return nullptr;
    }
    std::copy(cells.begin(), cells.end(), k->cells);
    k->cellCount = uint32_t(cells.size());
    k->owner = domain;
    k->origin = origin;
    // Must come before the line step, which replaces only those sides of the area that have a
    // line.
    k->area = getUnionCellArea(k->cells, k->cellCount);
    resolveRoundRuledlines(k);
    return k;
}

// Pass a null palette only for corners that hold no colour reference yet, because the references
// are then not released. The cells themselves are not freed, just the list.
void freeCorner(tagCornerColor* k, COLOR_PALETTE* palette) {
    if (!k) return;
    if (palette) {
        COLOR_PALETTE_releaseReference(palette, &k->lineColor);
        COLOR_PALETTE_releaseReference(palette, &k->fillColor);
    }
    GR_FREE(k->cells);
    GR_FREE(k->lines);
    GR_FREE(k);
}

// On success the domain holds the corner. On failure the old array and its count are unchanged,
// and the caller still has to free the corner.
bool appendCorner(tagDomainColor* domain, tagCornerColor* k) {
    auto* grown = static_cast<tagCornerColor**>(
        GR_REALLOC(domain->corners, (size_t(domain->cornerCount) + 1) * sizeof(tagCornerColor*)));
    if (!grown) return false;
    grown[domain->cornerCount++] = k;
    domain->corners = grown;
    return true;
}

// The cells of a corner at its four corners: top-left, top-right, bottom-right, bottom-left.
void cornerCells(const tagCornerColor* k, tagCellColor* out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = nullptr;
    for (uint32_t j = 0; j < k->cellCount; ++j) {
        tagCellColor* c = k->cells[j];
        if (!c) continue;
        const VUMOOCR_AREA& a = c->area;
        // A cell replaces the kept one unless the kept one reaches at least as far on both axes.
        // For top-left, a kept cell at left 100, top 0 gives way to one at left 0, top 50, so list
        // order can decide; equal cells keep the earlier one.
        auto better = [&](tagCellColor* cur, bool leftward, bool upward) {
            if (!cur) return true;
            const VUMOOCR_AREA& b = cur->area;
            const bool curFurtherX = leftward ? b.left <= a.left : b.right >= a.right;
            const bool curFurtherY = upward ? b.top <= a.top : b.bottom >= a.bottom;
            return !(curFurtherX && curFurtherY);
        };
        if (better(out[0], true, true)) out[0] = c;
        if (better(out[1], false, true)) out[1] = c;
        if (better(out[2], false, false)) out[2] = c;
        if (better(out[3], true, false)) out[3] = c;
    }
}

bool lists(const tagCornerColor* k, const tagCellColor* c) {
    return std::find(k->cells, k->cells + k->cellCount, c) != k->cells + k->cellCount;
}

// Edges are inclusive: rectangles that merely share a border, such as right 100 and left 100,
// overlap.
bool overlaps(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool within(const VUMOOCR_AREA& inner, const VUMOOCR_AREA& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Null when there is no layer or the cell has no entry, so a non-null row also proves that the
// layer exists.
const CellColorEntry* rowOf(const TABLE_COLOR_LAYER* layer, const tagCellColor* cell) {
    for (uint32_t k = 0; layer && k < layer->entryCount; ++k)
        if (layer->entries[k].cell == cell) return &layer->entries[k];
    return nullptr;
}

// Adds up the lengths of the pieces of a border that lie along the corner, per colour.
void fillSameColorDivided(const tagRuledLineColor* border,
                          std::vector<std::pair<const RGBHSI*, int64_t>>& totals, CellLineInfo* lines,
                          bool vertical, const VUMOOCR_AREA& area) {
    if (!border || !lines) return;
    const ArrayList* pieces = nullptr;
    // The border is looked up as a joined line first and as an original line only if that fails;
    // with neither, it adds nothing to the totals.
    if (JoinLine* j = CellLineInfo_findJoin(lines, border))
        pieces = &j->pieces;
    else if (OriginalLine* o = CellLineInfo_findOriginal(lines, border))
        pieces = &o->pieces;
    if (!pieces) return;
    for (int32_t k = 0; k < pieces->count; ++k) {
        const tagRuledLineColor* p =
            (*static_cast<DividedLine**>(ArrayList_Get(const_cast<ArrayList*>(pieces), k)))->piece;
        // Coordinates are ordered first because a piece may run in either direction. Only the
        // extent along the border is compared with the area.
        const int64_t s = vertical ? std::min(p->y1, p->y2) : std::min(p->x1, p->x2);
        const int64_t e = vertical ? std::max(p->y1, p->y2) : std::max(p->x1, p->x2);
        const int64_t lo = vertical ? area.top : area.left, hi = vertical ? area.bottom : area.right;
        // A piece that touches the span counts with its full length, not clipped: a piece from 0
        // to 99 against an area from 50 to 200 adds 100. Pieces without a colour do not vote.
        if (e < lo || s > hi || !p->color.color) continue;
        const RGBHSI* c = p->color.color;
        // Colours are matched by value, so separate palette slots with the same R, G and B share
        // one total.
        auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) {
            return t.first->R == c->R && t.first->G == c->G && t.first->B == c->B;
        });
        if (it == totals.end())
            totals.push_back({c, e - s + 1});
        else
            it->second += e - s + 1;
    }
}

// A cell listed by several corners is visited once for each listing, so callers that need distinct
// cells must filter them.
template <typename F> void forCornerCells(tagDomainColor* domain, F&& f) {
    for (uint32_t c = 0; c < domain->cornerCount; ++c) {
        tagCornerColor* k = domain->corners[c];
        for (uint32_t j = 0; k && j < k->cellCount; ++j)
            if (k->cells[j]) f(k->cells[j]);
    }
}

} // namespace

extern "C" {

// A null reference is treated like a reference without a colour. Values are compared, not slots.
int equalsColor(const COLOR_REF* a, const COLOR_REF* b) {
    const RGBHSI* x = a ? a->color : nullptr;
    const RGBHSI* y = b ? b->color : nullptr;
    if (!x && !y) return 1;
    if (!x || !y) return 0;
    return x->R == y->R && x->G == y->G && x->B == y->B;
}

// A colour number of 0 means that the cell has no plane at that position; one non-zero number is
// enough.
int hasPlane(const tagCellColor* cell, const TABLE_COLOR_LAYER* layer) {
    const CellColorEntry* row = rowOf(layer, cell);
    for (uint32_t k = 0; row && row->colors && k < layer->colorCount; ++k)
        if (row->colors[k]) return 1;
    return 0;
}

// Null cells are skipped. With no cells at all the result is the all-zero rectangle, which
// absent() reads as no area.
VUMOOCR_AREA getUnionCellArea(tagCellColor* const* cells, uint32_t count) {
    VUMOOCR_AREA u = {0, 0, 0, 0};
    bool any = false;
    for (uint32_t k = 0; k < count; ++k)
        if (cells[k]) unite(&u, cells[k]->area, &any);
    return u;
}

// Takes the outermost line on each side from the cells; on a tie the earlier one stays. Lines
// already set in the corner compete too, so clear all four before resolving a changed cell list.
void resolveRoundRuledlines(tagCornerColor* k) {
    for (uint32_t j = 0; j < k->cellCount; ++j) {
        const tagCellColor* c = k->cells[j];
        if (!c) continue;
        if (c->topLine && (!k->topLine || c->topLine->y1 < k->topLine->y1)) k->topLine = c->topLine;
        if (c->leftLine && (!k->leftLine || c->leftLine->x1 < k->leftLine->x1)) k->leftLine = c->leftLine;
        if (c->bottomLine && (!k->bottomLine || c->bottomLine->y2 > k->bottomLine->y2))
            k->bottomLine = c->bottomLine;
        if (c->rightLine && (!k->rightLine || c->rightLine->x2 > k->rightLine->x2))
            k->rightLine = c->rightLine;
    }
    // Lines override the cell area: with a cell top of 52 and a top line running from y 50 to y
    // 48, the area starts at 48. A side without a line keeps the value the caller put there.
    if (k->leftLine) k->area.left = std::min(k->leftLine->x1, k->leftLine->x2);
    if (k->topLine) k->area.top = std::min(k->topLine->y1, k->topLine->y2);
    if (k->rightLine) k->area.right = std::max(k->rightLine->x1, k->rightLine->x2);
    if (k->bottomLine) k->area.bottom = std::max(k->bottomLine->y1, k->bottomLine->y2);
    // The thickest of the four lines decides; it is 0 when the corner has no lines.
    float t = 0.0f;
    for (const tagRuledLineColor* l : {k->topLine, k->bottomLine, k->leftLine, k->rightLine})
        if (l) t = std::max(t, l->thickness);
    k->thickness = t;
}

// Entries that join are freed and replaced by one new corner, so earlier pointers into added go
// stale. The count shrinks, and ids with it, and the caller must cut its own containers to match.
// The existing corners are only read, as the source of attributes.
int margeAdjacentCorners(tagDomainColor* domain, tagCornerColor** corners, uint32_t cornerCount,
                         tagCornerColor** added, uint32_t* addedCount, int32_t* ids, int colourCheck) {
    uint32_t before = 0;
    // Passes repeat until the count stops falling, because a merge can create a new neighbour.
    // Four corners in a 2 by 2 grid with common outer lines first become two rows, the second pass
    // joins the rows, and a third finds nothing to do.
    do {
        before = *addedCount;
        for (uint32_t m = 0; m < *addedCount; ++m) {
            tagCornerColor* base = added[m];
            if (!base) continue;
            std::vector<uint32_t> group{m};
            auto qualifies = [&](uint32_t v, Direction dir, const tagRuledLineColor* current) {
                const tagCornerColor* c = added[v];
                if (!c || std::find(group.begin(), group.end(), v) != group.end()) return false;
                const bool horizontal = dir == kLeft || dir == kRight;
                const bool sides =
                    horizontal
                        ? sameLine(c->topLine, base->topLine) && sameLine(c->bottomLine, base->bottomLine)
                        : sameLine(c->leftLine, base->leftLine) && sameLine(c->rightLine, base->rightLine);
                const tagRuledLineColor* facing = dir == kLeft    ? c->rightLine
                                                  : dir == kRight ? c->leftLine
                                                  : dir == kUp    ? c->bottomLine
                                                                  : c->topLine;
                if (!sides || !current || facing != current) return false;
                // Comparing the first cells is enough because the groups passed in with this check
                // are each of one fill colour.
                if (colourCheck && c->cellCount && base->cellCount &&
                    !equalsColor(&c->cells[0]->fill, &base->cells[0]->fill))
                    return false;
                return !ids || ids[v] == ids[m];
            };
            auto grow = [&](Direction dir) {
                const tagRuledLineColor* current = dir == kLeft    ? base->leftLine
                                                   : dir == kRight ? base->rightLine
                                                   : dir == kUp    ? base->topLine
                                                                   : base->bottomLine;
                bool found = true;
                while (found && current) {
                    found = false;
                    for (uint32_t v = 0; v < *addedCount; ++v)
                        if (qualifies(v, dir, current)) {
                            group.push_back(v);
                            const tagCornerColor* c = added[v];
                            current = dir == kLeft    ? c->leftLine
                                      : dir == kRight ? c->rightLine
                                      : dir == kUp    ? c->topLine
                                                      : c->bottomLine;
                            found = true;
                            break;
                        }
                }
            };
            grow(kLeft);
            grow(kRight);
            // Vertical growth is tried only when nothing joined sideways, since a group grown both
            // ways from one base need not fill a rectangle. A finished row can still grow
            // vertically in the next pass.
            if (group.size() == 1) {
                grow(kUp);
                grow(kDown);
            }
            if (group.size() == 1) continue;
            std::vector<tagCellColor*> cells;
            int32_t origin = 0;
            for (uint32_t g : group) {
                origin |= added[g]->origin;
                cells.insert(cells.end(), added[g]->cells, added[g]->cells + added[g]->cellCount);
            }
            tagCornerColor* merged = cornerOf(domain, cells, origin);
            if (!merged) return 0;
            // Cleared so that the resolve step below chooses from the cells alone.
            merged->topLine = merged->bottomLine = merged->leftLine = merged->rightLine = nullptr;
            merged->area = getUnionCellArea(merged->cells, merged->cellCount);
            resolveRoundRuledlines(merged);
            bool inherited = false;
            for (uint32_t e = 0; e < cornerCount; ++e) {
                const tagCornerColor* existing = corners[e];
                if (!existing || !existing->cellCount) continue;
                tagCellColor* at[4];
                cornerCells(existing, at);
                // Same order as cornerCells: top-left, top-right, bottom-right, bottom-left.
                const uint8_t bitsOf[4] = {0x80, 0x40, 0x20, 0x10};
                uint8_t bits = 0;
                for (int i = 0; i < 4; ++i)
                    if (at[i] && lists(merged, at[i])) bits |= bitsOf[i];
                // A bit carries over only if the merged corner lists that corner cell and the
                // existing corner has the bit set. With top-left and bottom-left listed (0x90) and
                // an attribute byte of 0xC0, 0x80 remains.
                bits &= existing->attributeByte;
                if (bits) {
                    merged->attributeByte |= bits;
                    // Bits are gathered from all contributing corners, but the attribute comes
                    // from the first of them.
                    if (!inherited) {
                        merged->attribute = existing->attribute;
                        inherited = true;
                    }
                }
            }
            // The cell pointers were copied into merged, so the old lists can go. The group
            // includes m itself, whose slot then takes the merged corner; ids[m] still fits
            // because only equal ids join.
            for (uint32_t g : group) {
                GR_FREE(added[g]->cells);
                GR_FREE(added[g]->lines);
                GR_FREE(added[g]);
                added[g] = nullptr;
            }
            added[m] = merged;
        }
        // Closes the gaps in order and moves ids along, so that both arrays keep matching indices.
        uint32_t n = 0;
        for (uint32_t k = 0; k < *addedCount; ++k)
            if (added[k]) {
                if (ids) ids[n] = ids[k];
                added[n++] = added[k];
            }
        *addedCount = n;
    } while (*addedCount != before);
    return 1;
}

// The corners it adds end up with an area and a fill colour but no cells or lines. A null cell
// counts as success.
int createCornerByMennuriCells(tagCellColor* cell, COLOR_PALETTE* palette) {
    for (uint32_t d = 0; cell && d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain) continue;
        bool ok = true;
        forCornerCells(domain, [&](tagCellColor* c) { ok = ok && createCornerByMennuriCells(c, palette); });
        if (!ok) return 0;
        std::vector<tagCellColor*> filled;
        forCornerCells(domain, [&](tagCellColor* c) {
            // Negative kinds are excluded first, because the bit test would match many of them: -1
            // has all bits set.
            if (c->kind >= 0 && (c->kind & CELL_KIND_FILLED)) filled.push_back(c);
        });
        if (filled.empty()) continue;
        std::vector<tagCornerColor*> added;
        std::vector<tagCellColor*> ungrouped = filled;
        auto fail = [&] {
            // No palette is needed: a corner gets its fill colour only after it has moved to the
            // domain, so those still in added hold no reference.
            for (tagCornerColor* k : added)
                freeCorner(k, nullptr);
            return 0;
        };
        for (tagCellColor* start : filled) {
            // A cell that joined an earlier group is no longer in ungrouped and must not start
            // another one.
            auto it = std::find(ungrouped.begin(), ungrouped.end(), start);
            if (it == ungrouped.end()) continue;
            ungrouped.erase(it);
            std::vector<tagCellColor*> group{start};
            seek(start, ungrouped, group, kLeft, true);
            seek(start, ungrouped, group, kRight, true);
            if (group.size() == 1) {
                seek(start, ungrouped, group, kUp, true);
                seek(start, ungrouped, group, kDown, true);
            }
            tagCornerColor* k = cornerOf(domain, group, CORNER_ORIGIN_FILLED);
            if (!k) return fail();
            added.push_back(k);
        }
        uint32_t n = uint32_t(added.size());
        if (!margeAdjacentCorners(domain, domain->corners, domain->cornerCount, added.data(), &n, nullptr, 1))
            return fail();
        added.resize(n);
        for (size_t k = 0; k < added.size(); ++k) {
            tagCornerColor* c = added[k];
            if (!appendCorner(domain, c)) {
                // Corners before k already belong to the domain, so they are taken out before
                // fail() frees the rest.
                added.erase(added.begin(), added.begin() + std::ptrdiff_t(k));
                return fail();
            }
            // Has to precede the release of the cell list. The first cell can speak for all, since
            // only equal fills were grouped and merged.
            if (c->cellCount) COLOR_PALETTE_getColor(palette, &c->fillColor, &c->cells[0]->fill);
            // With the list emptied, later walks over the domain's corners do not reach these
            // cells a second time. Pointer and count must be reset together.
            GR_FREE(c->cells);
            c->cells = nullptr;
            c->cellCount = 0;
            GR_FREE(c->lines);
            c->lines = nullptr;
            c->lineCount = 0;
            c->topLine = c->bottomLine = c->leftLine = c->rightLine = nullptr;
            c->thickness = 0.0f;
        }
    }
    return 1;
}

int createCornerBySameColorRuledLines(tagCellColor* cell, COLOR_PALETTE* palette, CellLineInfo* lines,
                                      ArrayList* layers) {
    for (uint32_t d = 0; cell && d < cell->domainCount; ++d) {
        tagDomainColor* domain = cell->domains[d];
        if (!domain || !domain->cornerCount) continue;
        bool ok = true;
        forCornerCells(domain, [&](tagCellColor* c) {
            ok = ok && createCornerBySameColorRuledLines(c, palette, lines, layers);
        });
        if (!ok) return 0;
        const TABLE_COLOR_LAYER* layer = findTableColorLayer(layers, domain);
        // Fixed before any plane corner is appended, so the loops below see just the corners that
        // were there at the start. Filled corners may be among them and are skipped by origin.
        const uint32_t ordinaryCount = domain->cornerCount;
        // Line colours of the ordinary corners.
        const RGBHSI* base = TABLE_COLOR_LAYER_getBaseColor(layer);
        for (uint32_t c = 0; c < ordinaryCount; ++c) {
            tagCornerColor* k = domain->corners[c];
            if (k->origin & CORNER_ORIGIN_FILLED) continue;
            // A base colour applies to all corners that are not filled ones, and the vote by
            // length is then not held. Result 0 aborts the whole call; a result other than 0 or 1
            // ends only the colouring, and the planes are still built.
            if (base) {
                const int rc = COLOR_PALETTE_getRGBColor(palette, &k->lineColor, base->R, base->G, base->B);
                if (rc == 0) return 0;
                if (rc != 1) break;
                continue;
            }
            std::vector<std::pair<const RGBHSI*, int64_t>> totals;
            fillSameColorDivided(k->leftLine, totals, lines, true, k->area);
            fillSameColorDivided(k->topLine, totals, lines, false, k->area);
            fillSameColorDivided(k->rightLine, totals, lines, true, k->area);
            fillSameColorDivided(k->bottomLine, totals, lines, false, k->area);
            if (totals.empty()) continue;
            // The colour with the greatest total length wins: pieces of 120 and 250 in one colour
            // beat a single 300 in another. On a tie the colour met first stays, in the order
            // left, top, right, bottom.
            auto best = totals.begin();
            for (auto it = totals.begin(); it != totals.end(); ++it)
                if (it->second > best->second) best = it;
            if (!COLOR_PALETTE_getRGBColor(palette, &k->lineColor, best->first->R, best->first->G,
                                           best->first->B))
                return 0;
        }
        if (!layer) continue;
        std::vector<tagCellColor*> planeCells;
        forCornerCells(domain, [&](tagCellColor* c) {
            // A cell can be listed by several corners, so duplicates are filtered here.
            if (hasPlane(c, layer) && std::find(planeCells.begin(), planeCells.end(), c) == planeCells.end())
                planeCells.push_back(c);
        });
        if (planeCells.empty()) continue;
        std::vector<tagCornerColor*> added;
        std::vector<int32_t> ids;
        auto fail = [&] {
            for (tagCornerColor* k : added)
                freeCorner(k, palette);
            return 0;
        };
        for (uint32_t plane = 0; plane < layer->colorCount; ++plane) {
            std::vector<tagCellColor*> members;
            int32_t id = 0;
            for (tagCellColor* c : planeCells) {
                const CellColorEntry* row = rowOf(layer, c);
                if (row && row->colors && row->colors[plane]) {
                    members.push_back(c);
                    // The number is needed later to find the line colour and to keep different
                    // colours from merging.
                    id = row->colors[plane];
                }
            }
            std::vector<tagCellColor*> remaining = members;
            for (tagCellColor* start : members) {
                auto it = std::find(remaining.begin(), remaining.end(), start);
                if (it == remaining.end()) continue;
                remaining.erase(it);
                std::vector<tagCellColor*> group{start};
                // The group grows while it is being scanned, so the search spreads from each
                // joined cell in all four directions. An index is used because push_back may move
                // the storage. Fill is ignored; the plane alone decides.
                for (size_t g = 0; g < group.size(); ++g)
                    for (Direction dir : {kLeft, kRight, kUp, kDown})
                        seek(group[g], remaining, group, dir, false);
                VUMOOCR_AREA u = getUnionCellArea(group.data(), uint32_t(group.size()));
                // The spread can leave holes or notches, so the domain's cells lying wholly inside
                // the enclosing rectangle are taken in as well. Cells with an all-zero area have
                // no position and stay out.
                forCornerCells(domain, [&](tagCellColor* c) {
                    if (std::find(group.begin(), group.end(), c) == group.end() && !absent(c->area) &&
                        within(c->area, u))
                        group.push_back(c);
                });
                tagCornerColor* k = cornerOf(domain, group, CORNER_ORIGIN_PLANE);
                if (!k) return fail();
                added.push_back(k);
                ids.push_back(id);
            }
        }
        uint32_t n = uint32_t(added.size());
        if (!margeAdjacentCorners(domain, domain->corners, ordinaryCount, added.data(), &n, ids.data(), 0))
            return fail();
        added.resize(n);
        ids.resize(n);
        for (size_t m = 0; m < added.size(); ++m) {
            tagCornerColor* k = added[m];
            // From here this loop is responsible for k; with the slot cleared, fail() frees only
            // the corners not yet handled.
            added[m] = nullptr;
            for (uint32_t c = 0; c < layer->colorCount; ++c)
                if (layer->colors[c].number == ids[m] && layer->colors[c].slot)
                    COLOR_PALETTE_getColor(palette, &k->lineColor, layer->colors[c].slot);
            std::vector<tagCornerColor*> touching;
            for (uint32_t c = 0; c < ordinaryCount; ++c) {
                tagCornerColor* o = domain->corners[c];
                if (o->origin & (CORNER_ORIGIN_FILLED | CORNER_ORIGIN_PLANE)) continue;
                if (o->cellCount && overlaps(getUnionCellArea(o->cells, o->cellCount), k->area))
                    touching.push_back(o);
            }
            // The corner adds nothing when the ordinary corners it touches all have its line
            // colour already. The test for empty is needed because all_of is true for an empty
            // list.
            if (!touching.empty() &&
                std::all_of(touching.begin(), touching.end(), [&](const tagCornerColor* o) {
                    return equalsColor(&o->lineColor, &k->lineColor);
                })) {
                freeCorner(k, palette);
                continue;
            }
            // Done after the check above, so a corner dropped there leaves its lines unmarked. The
            // lines are shared with the cells, so the style change is visible through them too.
            for (tagRuledLineColor* l : {k->leftLine, k->topLine, k->rightLine, k->bottomLine})
                if (l) l->style = markFrameStyle(l->style);
            // If an ordinary corner has all its cells inside the new one, it takes over the line
            // colour instead of a second corner being added. Only the first such corner is
            // recoloured.
            tagCornerColor* covered = nullptr;
            for (uint32_t c = 0; c < ordinaryCount && !covered; ++c) {
                tagCornerColor* o = domain->corners[c];
                if (o->origin & (CORNER_ORIGIN_FILLED | CORNER_ORIGIN_PLANE)) continue;
                bool all = true;
                for (uint32_t j = 0; j < o->cellCount && all; ++j)
                    all = lists(k, o->cells[j]);
                if (all) covered = o;
            }
            if (covered) {
                // Without a colour in k the covered corner keeps its own. This must run before
                // freeCorner, which releases k's references.
                if (k->lineColor.color) COLOR_PALETTE_getColor(palette, &covered->lineColor, &k->lineColor);
                freeCorner(k, palette);
                continue;
            }
            if (!appendCorner(domain, k)) {
                freeCorner(k, palette);
                return fail();
            }
        }
    }
    return 1;
}
}
