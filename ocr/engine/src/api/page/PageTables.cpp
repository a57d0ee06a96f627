// Tables inside page recognition: release of text-block contents and of a page result still being
// built, and the bookkeeping of the domain array.
#include "api/Categories.h"
#include "api/EngineParams.h"
#include "api/RecogRegion.h"
#include "api/page/PageRecognition.h"
#include "colour/recognize/LayoutRecognition.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Releases a ruled-line record and its two arrays. The cells array only names cells; the cells
// themselves are released through the cell array of their table in freeDomainAll.
void freeLineRecord(tagRuledLineColor* line) {
    if (!line) return;
    if (line->corners) GR_FREE(line->corners);
    if (line->cells) GR_FREE(line->cells);
    GR_FREE(line);
}

void freeCellOf(tagCellColor* cell);

// Recurses together with freeCellOf through a whole tree: the cells of a table, the domains in
// those cells, and so on down. A null domain or a null cell entry is accepted. The record itself
// goes too, so the caller has to clear or drop its own pointer to it.
void freeDomainAll(tagDomainColor* d) {
    if (!d) return;
    freeTBContents(d);
    for (uint32_t c = 0; c < d->cellCount; ++c)
        freeCellOf(d->cells[c]);
    if (d->cells) GR_FREE(d->cells);
    // Array and count are cleared before ocr_free_domain_color, so the record reaches that call
    // without a list of cells that have just been released.
    d->cells = nullptr;
    d->cellCount = 0;
    ocr_free_domain_color(d, nullptr);
}

void freeCellOf(tagCellColor* cell) {
    if (!cell) return;
    for (uint32_t k = 0; k < cell->domainCount; ++k)
        freeDomainAll(cell->domains[k]);
    if (cell->domains) GR_FREE(cell->domains);
    cell->domains = nullptr;
    cell->domainCount = 0;
    ocr_free_cell_color(cell, nullptr);
}

} // namespace

extern "C" {

// Empties a domain of characters, rows and ruled lines but keeps the record and its cells. A
// character can be named by a row and by d->chars, so the row pass clears matching entries of
// d->chars before freeing the character, and the later loop frees only those that no row held. A
// character may therefore stand in one row at most.
void freeTBContents(tagDomainColor* d) {
    if (!d) return;
    for (uint32_t r = 0; r < d->rowCount; ++r) {
        tagRowColor* row = d->rows[r];
        if (!row) continue;
        for (uint32_t c = 0; c < row->charCount; ++c) {
            tagCharColor* ch = row->chars[c];
            if (!ch) continue;
            for (uint32_t k = 0; k < d->charCount; ++k)
                if (d->chars[k] == ch) d->chars[k] = nullptr;
            GR_FREE(ch);
        }
        if (row->chars) GR_FREE(row->chars);
        GR_FREE(row);
    }
    if (d->rows) GR_FREE(d->rows);
    d->rows = nullptr;
    d->rowCount = 0;
    for (uint32_t k = 0; k < d->charCount; ++k)
        if (d->chars[k]) GR_FREE(d->chars[k]);
    if (d->chars) GR_FREE(d->chars);
    d->chars = nullptr;
    d->charCount = 0;
    for (uint32_t l = 0; l < d->lineCount; ++l)
        freeLineRecord(d->lines[l]);
    if (d->lines) GR_FREE(d->lines);
    d->lines = nullptr;
    d->lineCount = 0;
    d->charSize = 0;
}

// Takes the listed domains out of the array without freeing them; they stay with the caller. The
// remaining entries keep their order, which other code may read as a sequence.
void unlinkDomainRefs(VUMOOCR_LAYOUT_STRUCTURE* layout, tagDomainColor* const* listed, uint32_t count) {
    if (!layout || !layout->domains || count == 0) return;
    // With domains A, B, C, D and the list B, D, kept ends at 2 and the array reads A, C, null,
    // null. The write position is never ahead of the read position, so compacting in place loses
    // nothing.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < layout->domainCount; ++i) {
        if (std::find(listed, listed + count, layout->domains[i]) != listed + count) continue;
        layout->domains[kept++] = layout->domains[i];
    }
    for (uint32_t i = kept; i < layout->domainCount; ++i)
        layout->domains[i] = nullptr;
    layout->domainCount = kept;
}

void freeUnfixedTableResult(VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!result || !*result) return;
    VUMOOCR_LAYOUT_STRUCTURE* l = *result;
    // Domains are released through the layout's own array. The root's list is released further
    // down as an array only, so a domain has to be in the layout's array to be freed here.
    for (uint32_t i = 0; l->domains && i < l->domainCount; ++i) {
        freeDomainAll(l->domains[i]);
        l->domains[i] = nullptr;
    }
    if (l->root) {
        if (l->root->domains) GR_FREE(l->root->domains);
        l->root->domains = nullptr;
        l->root->domainCount = 0;
        // The root can also be the first entry of the cell list. With a cellCount of 1 that entry
        // is the last one too, and its kind is read below, so it has to be null before the root is
        // released.
        if (l->cells && l->cellCount > 0 && l->cells[0] == l->root) l->cells[0] = nullptr;
        ocr_free_cell_color(l->root, nullptr);
        l->root = nullptr;
    }
    // Only the array of pointers goes here, because freeDomainAll has already released the
    // characters held by the domains.
    if (l->chars) GR_FREE(l->chars);
    l->chars = nullptr;
    l->charCount = 0;
    if (l->cells && l->cellCount > 0 && l->cells[l->cellCount - 1] &&
        l->cells[l->cellCount - 1]->kind == VUMOOCR_CELL_KIND_TABLE_END)
        ocr_free_cell_color(l->cells[l->cellCount - 1], nullptr);
    if (l->cells) GR_FREE(l->cells);
    l->cells = nullptr;
    l->cellCount = 0;
    if (l->lines) GR_FREE(l->lines);
    l->lines = nullptr;
    l->lineCount = 0;
    ocr_free_document_structure(l, nullptr);
    *result = nullptr;
}

// Unites the image rectangles of the printable characters in box and their recognition rectangles
// in box2. Control codes and characters whose image right and bottom are both 0 are left out. It
// returns 1 if a character counted. Otherwise it returns 0 with both boxes set to the domain's
// area, or untouched when d is null.
int32_t getAreaDomainChars(const tagDomainColor* d, VUMOOCR_AREA* box, VUMOOCR_AREA* box2) {
    bool any = false;
    for (uint32_t k = 0; d && k < d->charCount; ++k) {
        const tagCharColor* c = d->chars[k];
        if (!c || IsControlCode(c->code) || (c->imageArea.right == 0 && c->imageArea.bottom == 0)) continue;
        // The first character seeds both boxes. Starting from zeroed boxes would hold left and top
        // at 0 through every later minimum.
        if (!any) {
            *box = c->imageArea;
            *box2 = c->recogArea;
            any = true;
            continue;
        }
        box->left = std::min(box->left, c->imageArea.left);
        box->top = std::min(box->top, c->imageArea.top);
        box->right = std::max(box->right, c->imageArea.right);
        box->bottom = std::max(box->bottom, c->imageArea.bottom);
        box2->left = std::min(box2->left, c->recogArea.left);
        box2->top = std::min(box2->top, c->recogArea.top);
        box2->right = std::max(box2->right, c->recogArea.right);
        box2->bottom = std::max(box2->bottom, c->recogArea.bottom);
    }
    if (!any && d) *box = *box2 = d->area;
    return any ? 1 : 0;
}

} // extern "C"

// ---- Re-analysis of table areas ------------------------------------------------------------------

namespace {

// Edges are inclusive, so areas that share a single pixel column or row overlap: a right edge of
// 10 meets a left edge of 10.
bool overlapping(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Each edge of a lies no more than tolerance pixels outside b's.
bool within(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b, int tolerance) {
    // The comparison is made in signed int because a bound can drop below zero: b.left 2 with
    // tolerance 3 gives -1.
    return int(a.left) >= int(b.left) - tolerance && int(a.top) >= int(b.top) - tolerance &&
           int(a.right) <= int(b.right) + tolerance && int(a.bottom) <= int(b.bottom) + tolerance;
}

bool wholly(const VUMOOCR_AREA& inner, const VUMOOCR_AREA& outer) {
    return within(inner, outer, 0);
}

// Removes the first entry equal to item, closes the gap and clears the slot that falls free. The
// order of the others is kept, the item is not freed, and an item that is not listed changes
// nothing.
template <typename T> void dropFrom(T** list, uint32_t& count, const T* item) {
    for (uint32_t k = 0; list && k < count; ++k) {
        if (list[k] != item) continue;
        std::memmove(list + k, list + k + 1, (count - k - 1) * sizeof(T*));
        list[--count] = nullptr;
        return;
    }
}

// Grows the array by one slot per call. List and count change only after the reallocation
// succeeds, so on false the caller still has its old pair. The array may move, which invalidates
// any address taken of a slot in it.
template <typename T> bool appendTo(T**& list, uint32_t& count, T* item) {
    auto* grown = static_cast<T**>(GR_REALLOC(list, size_t(count + 1) * sizeof(T*)));
    if (!grown) return false;
    list = grown;
    list[count++] = item;
    return true;
}

// Takes a cell out of the lists of the ruled lines and corners of its table that name it.
void forgetCell(tagDomainColor* table, const tagCellColor* cell) {
    if (!table) return;
    for (uint32_t l = 0; l < table->lineCount; ++l)
        if (table->lines[l]) dropFrom(table->lines[l]->cells, table->lines[l]->cellCount, cell);
    for (uint32_t k = 0; k < table->cornerCount; ++k) {
        tagCornerColor* corner = table->corners[k];
        if (corner) dropFrom(corner->cells, corner->cellCount, cell);
    }
}

// Every record of a domain tree, so that a sub-result handing it over forgets it.
void collectTree(tagDomainColor* d, std::vector<void*>& out) {
    // Null characters are collected as well; that does no harm, since forgetAll passes over null
    // entries before it searches.
    if (!d) return;
    out.push_back(d);
    for (uint32_t k = 0; k < d->charCount; ++k)
        out.push_back(d->chars[k]);
    for (uint32_t c = 0; c < d->cellCount; ++c) {
        tagCellColor* cell = d->cells[c];
        if (!cell) continue;
        out.push_back(cell);
        for (uint32_t k = 0; k < cell->domainCount; ++k)
            collectTree(cell->domains[k], out);
    }
}

// Clears entries in place and leaves the count alone, so readers of the list must accept nulls.
// The records have to be sorted, because the lookup is a binary search.
template <typename T> void forgetAll(T** list, uint32_t count, const std::vector<void*>& sorted) {
    for (uint32_t k = 0; list && k < count; ++k)
        if (list[k] && std::binary_search(sorted.begin(), sorted.end(), static_cast<void*>(list[k])))
            list[k] = nullptr;
}

// Takes a root domain of a sub-result out of it: the domain and everything under it then belong to
// the caller, and releasing the sub-result leaves them alone.
tagDomainColor* takeRootDomain(VUMOOCR_LAYOUT_STRUCTURE* sub, uint32_t index) {
    tagCellColor* root = sub->root;
    tagDomainColor* d = root->domains[index];
    // The slot is cleared, not closed up, so the indices of the root's other domains stay valid
    // while a caller is still looping over them.
    root->domains[index] = nullptr;
    std::vector<void*> records;
    collectTree(d, records);
    std::sort(records.begin(), records.end());
    forgetAll(sub->domains, sub->domainCount, records);
    forgetAll(sub->chars, sub->charCount, records);
    forgetAll(sub->cells, sub->cellCount, records);
    // The owner is the root cell of the sub-result, which is released with it; the pointer must
    // not outlive that.
    d->owner = nullptr;
    return d;
}

} // namespace

extern "C" {

// Unlike freeCellOf, this keeps the cell, which is left with an empty domain list and can be
// filled again.
void FreeDomainInCell(tagCellColor* cell) {
    if (!cell) return;
    for (uint32_t k = 0; k < cell->domainCount; ++k)
        freeDomainAll(cell->domains[k]);
    if (cell->domains) GR_FREE(cell->domains);
    cell->domains = nullptr;
    cell->domainCount = 0;
}

// Merges one cell into another: domains lying wholly inside the kept cell move to it, the rest are
// released, and the removed cell is freed. The cell array of the table is not touched, so the
// caller has to close that slot itself. A nonzero result means memory ran out partway, with the
// removed cell still allocated.
uint32_t RemoveOverlappingCell_removeCell(VUMOOCR_LAYOUT_STRUCTURE* layout, tagCellColor* kept,
                                          tagCellColor* removed) {
    std::vector<tagDomainColor*> others;
    for (uint32_t k = 0; k < removed->domainCount; ++k) {
        tagDomainColor* d = removed->domains[k];
        if (!d) continue;
        if (!wholly(d->area, kept->area)) {
            others.push_back(d);
            continue;
        }
        // The append comes before the owner change and the clearing of the slot, so if it fails
        // the domain still belongs to the removed cell.
        if (!appendTo(kept->domains, kept->domainCount, d)) return VUMOOCR_ERR_REQ_NOMEMORY;
        d->owner = kept;
        removed->domains[k] = nullptr;
    }
    if (layout) dropFrom(layout->cells, layout->cellCount, removed);
    for (tagDomainColor* d : others) {
        // The cells of a nested table give what lies inside the kept cell to it first.
        for (uint32_t c = 0; d->kind == 1 && c < d->cellCount; ++c) {
            tagCellColor* inner = d->cells[c];
            if (!inner || inner->kind < 0) continue;
            if (const uint32_t rc = RemoveOverlappingCell_removeCell(layout, kept, inner)) return rc;
            // The recursive call has freed this inner cell, so its slot is cleared before the
            // nested table is released.
            d->cells[c] = nullptr;
        }
        if (layout) dropFrom(layout->domains, layout->domainCount, d);
        dropFrom(removed->domains, removed->domainCount, d);
        d->owner = nullptr;
        ocr_free_domain_color(d, layout);
    }
    // Ruled lines and corners of the table also name the cell, and those entries would dangle once
    // it is freed.
    forgetCell(removed->owner, removed);
    if (removed->domains) GR_FREE(removed->domains);
    removed->domains = nullptr;
    removed->domainCount = 0;
    ocr_free_cell_color(removed, layout);
    return 0;
}

// Merges cells of the same table that overlap noticeably, the later one into the earlier one.
// Tables nested in a cell are handled before the cell is compared with its neighbours. Cells of
// negative kind take no part in merging.
uint32_t RemoveOverlappingCell_chkDomains(int32_t resolution, VUMOOCR_LAYOUT_STRUCTURE* layout,
                                          tagDomainColor** domains, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        tagDomainColor* table = domains[i];
        if (!table || table->kind != 1 || table->cellCount == 0) continue;
        for (uint32_t j = 0; j < table->cellCount; ++j) {
            tagCellColor* cj = table->cells[j];
            if (!cj) continue;
            if (const uint32_t rc =
                    RemoveOverlappingCell_chkDomains(resolution, layout, cj->domains, cj->domainCount))
                return rc;
            if (cj->kind < 0) continue;
            for (uint32_t k = j + 1; k < table->cellCount;) {
                tagCellColor* ck = table->cells[k];
                if (!ck || ck->kind < 0 || !overlapping(cj->area, ck->area)) {
                    ++k;
                    continue;
                }
                const int w =
                    std::min(cj->area.right, ck->area.right) - std::max(cj->area.left, ck->area.left) + 1;
                const int h =
                    std::min(cj->area.bottom, ck->area.bottom) - std::max(cj->area.top, ck->area.top) + 1;
                // The thinner side of the overlap is measured against the resolution. At 300, an
                // overlap 6 pixels thin gives 50 and is tolerated, while 7 pixels give 42 and the
                // cells are merged. The lower limit of 1 keeps the divisor from being zero.
                const int s = std::max(std::min(w, h), 1);
                if (resolution / s > 49) {
                    ++k;
                    continue;
                }
                if (const uint32_t rc = RemoveOverlappingCell_removeCell(layout, cj, ck)) return rc;
                // The next cell slides into slot k, so k is not advanced after a merge.
                std::memmove(table->cells + k, table->cells + k + 1,
                             (table->cellCount - k - 1) * sizeof(tagCellColor*));
                table->cells[--table->cellCount] = nullptr;
            }
        }
    }
    return 0;
}

} // extern "C"

// Collects the addresses of the slots that hold text blocks, going down through nested tables. An
// address is good only until the domain list of its cell is reallocated or shifted.
int32_t extractTBinTable(std::vector<tagDomainColor**>* list, tagDomainColor* table) {
    if (!table || table->kind != 1) return 1;
    for (uint32_t c = 0; c < table->cellCount; ++c) {
        tagCellColor* cell = table->cells[c];
        if (!cell || cell->kind < 0) continue;
        for (uint32_t k = 0; k < cell->domainCount; ++k) {
            tagDomainColor* d = cell->domains[k];
            if (!d) continue;
            if (d->kind == 0)
                list->push_back(cell->domains + k);
            else if (d->kind == 1 && !extractTBinTable(list, d))
                return 0;
        }
    }
    return 1;
}

uint32_t callTableRecognition2(void*, const VUMOOCR_PAGE* page, const VUMOOCR_RECOGNIZE_PARAM* param,
                               VUMOOCR_LAYOUT_STRUCTURE* layout, uint32_t index, int32_t* cancelled,
                               std::vector<VUMOOCR_RECOG_REGION>* regions) {
    if (cancelled) *cancelled = 0;
    tagDomainColor* target = layout->domains[index];
    // A copy of the bitmap record is narrowed to the table, so the page's own record keeps its
    // area and its list of areas.
    VUMOOCR_BITMAP record = *page->bitmap;
    record.size = sizeof record;
    record.area = target->area;
    record.areas = nullptr;
    record.areaCount = 0;
    VUMOOCR_LAYOUT_INPUT input{&record, nullptr, 0};
    // The table's area read as a page of its own: its ruled lines, cells and their text, in black and
    // white (the page's colours are not asked for).
    COLOUR_LAYOUT_PARAM options{};
    options.size = sizeof options;
    options.char_flags = param->dictionaryType;
    options.orientation = param->mode;
    options.palette_max = 2;
    options.percentage = int32_t(param->percentage);
    options.layout_flags = 15;
    options.progress = param->progress;
    const bool binary = record.bitmapInfo->bmiHeader.biBitCount == 1;
    // The second analysis is used when its switch is on, except for a 1-bit image, which also
    // needs the force switch.
    const bool second = ENGPRM_isUseLayoutStructure2OnSegmentColorRecognition() &&
                        !(binary && !ENGPRM_isForceBinaryWhenUseLayoutStructure2OnSegmentColorRecognition());
    VUMOOCR_LAYOUT_STRUCTURE* sub = nullptr;
    VUMOOCR_RECOG_REGION* subRegions = nullptr;
    uint32_t subRegionCount = 0;
    VUMOOCR_RECOG_REGION** wantRegions = regions ? &subRegions : nullptr;
    uint32_t* wantCount = regions ? &subRegionCount : nullptr;
    // The sub-analysis's records go to the caller's list, tied to no domain yet (page recognition ties
    // them by their rectangles once its domains are final); its array goes in every case.
    auto takeRegions = [&] {
        // Pushing the copy hands the words to the caller's list, so only records without words are
        // freed one by one. The second analysis is given no region pointers, and this then has
        // nothing to do.
        for (uint32_t k = 0; subRegions && k < subRegionCount; ++k) {
            VUMOOCR_RECOG_REGION r = subRegions[k];
            r.domain = nullptr;
            if (r.wordCount > 0 && r.words)
                regions->push_back(r);
            else
                freeRecogRegion(&subRegions[k]);
        }
        if (subRegions) GR_FREE(subRegions);
        subRegions = nullptr;
        subRegionCount = 0;
    };
    uint32_t rc = 0;
    if (!second) {
        rc = ocr_recognize_layout_structure(&input, &options, wantRegions, wantCount, &sub);
    } else {
        // The sum works as a bitwise or, because 15 and 0xC0 have no bit in common; the result is
        // 0xCF.
        options.layout_flags += 0xC0;
        const bool fast = ENGPRM_isFastModeBinarization() && record.resolution >= 320;
        rc = ocr_recognize_layout_structure2_binReuse(
            &input, &options, layout->lineImage, fast ? layout->textImage : nullptr, nullptr, nullptr, &sub);
        if (rc == 0 && sub && sub->root) {
            rc = RemoveOverlappingCell_chkDomains(record.resolution, sub, sub->root->domains,
                                                  sub->root->domainCount);
            if (rc) ocr_free_document_structure(sub, nullptr), sub = nullptr;
        }
    }
    // This runs before the error check so that the region array is released on failure as well.
    takeRegions();
    if (rc) return rc;
    if (!sub) {
        // Nothing comes back without an error only when the progress function asked to stop.
        if (cancelled) *cancelled = 1;
        return 0;
    }
    tagCellColor* root = sub->root;
    // Kinds 0 to 5 are taken over, kind 1 being counted apart. Root domains of other kinds are
    // left in the sub-result and go with it.
    uint32_t tables = 0, others = 0;
    for (uint32_t k = 0; root && k < root->domainCount; ++k) {
        const tagDomainColor* d = root->domains[k];
        if (!d) continue;
        if (d->kind == 1)
            ++tables;
        else if (d->kind >= 0 && d->kind <= 5)
            ++others;
    }
    // A lone table takes the place of the old one at the same index. With any other mix the
    // results are appended and the old table stays in its slot. When nothing usable was found the
    // layout is unchanged.
    if (tables == 1 && others == 0) {
        uint32_t at = 0;
        while (root->domains[at] == nullptr || root->domains[at]->kind != 1)
            ++at;
        tagDomainColor* table = takeRootDomain(sub, at);
        freeDomainAll(target);
        layout->domains[index] = table;
    } else if (tables + others > 0) {
        // One reallocation makes room for all results: 10 domains plus 2 tables and 3 others give
        // 15 slots, and the new ones fill indices 10 to 14.
        auto* grown = static_cast<tagDomainColor**>(GR_REALLOC(
            layout->domains, size_t(layout->domainCount + tables + others) * sizeof(tagDomainColor*)));
        if (!grown) {
            ocr_free_document_structure(sub, nullptr);
            return VUMOOCR_ERR_REQ_NOMEMORY;
        }
        layout->domains = grown;
        for (uint32_t k = 0; k < root->domainCount; ++k) {
            const tagDomainColor* d = root->domains[k];
            if (!d || d->kind < 0 || d->kind > 5) continue;
            layout->domains[layout->domainCount++] = takeRootDomain(sub, k);
        }
    }
    ocr_free_document_structure(sub, nullptr);
    return 0;
}

// ---- Text blocks against the text of table cells ---------------------------------------------

namespace {

bool hasRect(const tagCharColor* c) {
    const VUMOOCR_AREA& a = c->imageArea;
    return a.left || a.top || a.right || a.bottom;
}

// Takes a text block out of the page's domain array and frees it.
void dropBlock(VUMOOCR_LAYOUT_STRUCTURE* l, tagDomainColor* d) {
    // The block leaves the array first, so the page's list does not hold a pointer to a freed
    // record.
    dropFrom(l->domains, l->domainCount, d);
    freeDomainAll(d);
}

// A cell text that a block moved into its cell now holds only the characters outside the block; one
// left with too little is taken out of its cell.
void reformCellText(tagDomainColor* t) {
    uint32_t k = 0;
    for (uint32_t c = 0; c < t->charCount; ++c)
        if (t->chars[c] && !IsControlCode(t->chars[c]->code) && hasRect(t->chars[c])) ++k;
    // The text survives with more than five placed characters, or with more than half of its
    // entries placed. Of 8 entries, 5 left are enough (10 > 8) but 4 are not (8 > 8 fails).
    if (k > 5 || 2 * k > t->charCount) {
        uint32_t kept = 0;
        for (uint32_t c = 0; c < t->charCount; ++c) {
            tagCharColor* ch = t->chars[c];
            if (!ch) continue;
            if (IsControlCode(ch->code) || hasRect(ch)) {
                t->chars[kept++] = ch;
                continue;
            }
            // The rows name the same character, and freeTBContents would free it a second time if
            // it stayed there.
            for (uint32_t r = 0; r < t->rowCount; ++r)
                if (t->rows[r]) dropFrom(t->rows[r]->chars, t->rows[r]->charCount, ch);
            GR_FREE(ch);
        }
        t->charCount = kept;
        VUMOOCR_AREA box{}, box2{};
        // The area shrinks to the recognition rectangles of what is left. If only control codes
        // remain, the old area stands.
        if (kept > 0 && getAreaDomainChars(t, &box, &box2)) t->area = box2;
        return;
    }
    if (tagCellColor* q = t->owner) dropFrom(q->domains, q->domainCount, t);
    freeDomainAll(t);
}

} // namespace

// Decides for each block below index firstPass whether it or the overlapping text of a table cell
// is kept, then drops later blocks that overlap a surviving one. A block moved into a cell stays
// in the page's domain array too and is reported in moved, so the caller must settle that double
// listing. The entries of l->domains must not be null.
uint32_t resolveCellTextOverlaps(VUMOOCR_LAYOUT_STRUCTURE* l, uint32_t firstPass, int32_t binary,
                                 std::vector<tagDomainColor*>* moved) {
    std::vector<tagDomainColor**> slots;
    for (uint32_t i = 0; i < l->domainCount; ++i)
        if (l->domains[i]->kind == 1 && !extractTBinTable(&slots, l->domains[i]))
            return VUMOOCR_ERR_REQ_NOMEMORY;
    // The pointers are copied out of the slots because appending a block to a cell below may move
    // that cell's list.
    std::vector<tagDomainColor*> texts;
    for (tagDomainColor** s : slots)
        texts.push_back(*s);
    std::vector<tagDomainColor*> first, added;
    // The split by index is made before any block is dropped, since dropBlock shifts the array and
    // firstPass would no longer fit.
    for (uint32_t i = 0; i < l->domainCount; ++i)
        if (l->domains[i]->kind == 0) (i < firstPass ? first : added).push_back(l->domains[i]);
    std::vector<tagDomainColor*> reform, remaining;
    auto listedIn = [](const std::vector<tagDomainColor*>& v, const tagDomainColor* d) {
        return std::find(v.begin(), v.end(), d) != v.end();
    };
    for (tagDomainColor* b : first) {
        bool dropped = false, isMoved = false;
        for (tagDomainColor* t : texts) {
            tagCellColor* q = t->owner;
            if (!q || !overlapping(b->area, t->area)) continue;
            bool drop = binary != 0;
            if (!binary) {
                if (!within(b->area, q->area, 3)) {
                    drop = true;
                } else {
                    uint32_t in = 0, out = 0;
                    for (uint32_t c = 0; c < t->charCount; ++c) {
                        const tagCharColor* ch = t->chars[c];
                        if (!ch || IsControlCode(ch->code)) continue;
                        (overlapping(ch->imageArea, b->area) ? in : out) += 1;
                    }
                    // The block is dropped when it covers few characters of the cell text: 3
                    // inside against 7 outside drops it, while 6 against 20 lets it go on to the
                    // next test.
                    if (t->charCount > 0 && in < 5 && in < out) {
                        drop = true;
                    } else if (!within(b->area, t->area, 3)) {
                        // The block reaches beyond the cell text, so it wins: the characters under
                        // it are blanked and the cell text is queued for reforming once.
                        if (!listedIn(reform, t)) reform.push_back(t);
                        for (uint32_t c = 0; c < t->charCount; ++c) {
                            tagCharColor* ch = t->chars[c];
                            if (!ch || !overlapping(ch->imageArea, b->area)) continue;
                            ch->imageArea = ch->recogArea = VUMOOCR_AREA{};
                            ch->code = 0;
                            ch->real = 0;
                            std::memset(ch->moreCands, 0, sizeof ch->moreCands);
                        }
                        if (!isMoved) {
                            if (!appendTo(q->domains, q->domainCount, b)) return VUMOOCR_ERR_REQ_NOMEMORY;
                            b->owner = q;
                            moved->push_back(b);
                            isMoved = true;
                        }
                    } else {
                        drop = true;
                    }
                }
            }
            // Once a block belongs to a cell, a later cell text can no longer drop it, as freeing
            // it would leave the cell with a dangling entry.
            if (drop && !isMoved) {
                dropped = true;
                break;
            }
        }
        if (dropped)
            dropBlock(l, b);
        else
            remaining.push_back(b);
    }
    // Reforming waits until all blocks are done, because it can free a cell text that the list of
    // texts still names.
    for (tagDomainColor* t : reform)
        reformCellText(t);
    for (tagDomainColor* a : added) {
        const bool hit = std::any_of(remaining.begin(), remaining.end(),
                                     [&](const tagDomainColor* b) { return overlapping(a->area, b->area); });
        if (hit) dropBlock(l, a);
    }
    return 0;
}
