// Tables inside page recognition: release of text-block contents and of a page result still being
// built, and the bookkeeping of the domain array.
#include "api/Categories.h"
#include "api/page/PageRecognition.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>

namespace {

void freeLineRecord(tagRuledLineColor* line) {
    if (!line) return;
    if (line->corners) GR_FREE(line->corners);
    if (line->cells) GR_FREE(line->cells);
    GR_FREE(line);
}

void freeCellOf(tagCellColor* cell);

void freeDomainAll(tagDomainColor* d) {
    if (!d) return;
    freeTBContents(d);
    for (uint32_t c = 0; c < d->cellCount; ++c)
        freeCellOf(d->cells[c]);
    if (d->cells) GR_FREE(d->cells);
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

void unlinkDomainRefs(VUMOOCR_LAYOUT_STRUCTURE* layout, tagDomainColor** const* slots, uint32_t count) {
    if (!layout || !layout->domains || count == 0) return;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < layout->domainCount; ++i) {
        tagDomainColor** slot = layout->domains + i;
        const bool listed = std::find(slots, slots + count, slot) != slots + count;
        if (listed) continue;
        layout->domains[kept++] = layout->domains[i];
    }
    for (uint32_t i = kept; i < layout->domainCount; ++i)
        layout->domains[i] = nullptr;
    layout->domainCount = kept;
}

void freeUnfixedTableResult(VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!result || !*result) return;
    VUMOOCR_LAYOUT_STRUCTURE* l = *result;
    for (uint32_t i = 0; l->domains && i < l->domainCount; ++i) {
        freeDomainAll(l->domains[i]);
        l->domains[i] = nullptr;
    }
    if (l->root) {
        if (l->root->domains) GR_FREE(l->root->domains);
        l->root->domains = nullptr;
        l->root->domainCount = 0;
        if (l->cells && l->cellCount > 0 && l->cells[0] == l->root) l->cells[0] = nullptr;
        ocr_free_cell_color(l->root, nullptr);
        l->root = nullptr;
    }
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

int32_t getAreaDomainChars(const tagDomainColor* d, VUMOOCR_AREA* box, VUMOOCR_AREA* box2) {
    bool any = false;
    for (uint32_t k = 0; d && k < d->charCount; ++k) {
        const tagCharColor* c = d->chars[k];
        if (!c || IsControlCode(c->code) || (c->imageArea.right == 0 && c->imageArea.bottom == 0)) continue;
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
