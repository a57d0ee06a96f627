// Operations on the colour document tree: binary image records, release of layouts and working trees,
// and text domains made from the text blocks of the black-and-white layout analysis.
#include "colour/recognize/ColourUtil.h"
#include "glyphread/Dib.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/Memory.h"
#include "regions/ryouiki/Segment4Text.h"
#include "tables/celllink/Segment4.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

template <typename T> void clearIn(T** list, uint32_t count, const T* item) {
    if (!list) return;
    for (uint32_t k = 0; k < count; ++k)
        if (list[k] == item) list[k] = nullptr;
}

void freeImageRecord(VUMOOCR_IMAGE* image) {
    if (!image) return;
    freeBinaryImage(image, nullptr);
    GR_FREE(image);
}

void freeLine(tagRuledLineColor* line) {
    if (!line) return;
    if (line->corners) GR_FREE(line->corners);
    if (line->cells) GR_FREE(line->cells);
    GR_FREE(line);
}

void freeCorner(tagCornerColor* corner) {
    if (!corner) return;
    if (corner->cells) GR_FREE(corner->cells);
    if (corner->lines) GR_FREE(corner->lines);
    GR_FREE(corner);
}

void freeRow(tagRowColor* row) {
    if (!row) return;
    if (row->chars) GR_FREE(row->chars);
    GR_FREE(row);
}

void releaseCell(tagCellColor* cell, VUMOOCR_LAYOUT_STRUCTURE* layout);

// Both the converted layout and the working trees release a domain alike: characters are cleared in
// the layout's list when there is one, nested cells likewise.
void releaseDomain(tagDomainColor* d, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    if (!d) return;
    for (uint32_t r = 0; r < d->rowCount; ++r)
        freeRow(d->rows[r]);
    if (d->rows) GR_FREE(d->rows);
    for (uint32_t c = 0; c < d->charCount; ++c)
        freeCharColor(d->chars[c], layout);
    if (d->chars) GR_FREE(d->chars);
    for (uint32_t c = 0; c < d->cellCount; ++c)
        releaseCell(d->cells[c], layout);
    if (d->cells) GR_FREE(d->cells);
    for (uint32_t l = 0; l < d->lineCount; ++l)
        freeLine(d->lines[l]);
    if (d->lines) GR_FREE(d->lines);
    for (uint32_t k = 0; k < d->cornerCount; ++k)
        freeCorner(d->corners[k]);
    if (d->corners) GR_FREE(d->corners);
    if (d->touchLines) GR_FREE(d->touchLines);
    freeImageRecord(d->textImage);
    if (layout) clearIn(layout->domains, layout->domainCount, d);
    GR_FREE(d);
}

void releaseCell(tagCellColor* cell, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    if (!cell) return;
    for (uint32_t d = 0; d < cell->domainCount; ++d)
        releaseDomain(cell->domains[d], layout);
    if (cell->domains) GR_FREE(cell->domains);
    if (cell->excluded) GR_FREE(cell->excluded);
    freeCellTagInfo(cell->tag);
    if (layout) {
        clearIn(layout->cells, layout->cellCount, cell);
        if (layout->root == cell) layout->root = nullptr;
    }
    GR_FREE(cell);
}

bool copyAreas(const VUMOOCR_BITMAP* work, int factor, VUMOOCR_AREA* area, VUMOOCR_AREA** excluded,
               uint16_t* count) {
    *area = work->area;
    adjustArea(area, factor);
    *excluded = nullptr;
    *count = static_cast<uint16_t>(work->areaCount);
    if (work->areaCount <= 0 || !work->areas) {
        if (work->areaCount < 0 || !work->areas) *count = 0;
        return true;
    }
    const size_t n = static_cast<size_t>(work->areaCount);
    *excluded = static_cast<VUMOOCR_AREA*>(GR_MALLOC(n * sizeof(VUMOOCR_AREA)));
    if (!*excluded) {
        *count = 0;
        return false;
    }
    for (size_t k = 0; k < n; ++k) {
        (*excluded)[k] = work->areas[k];
        adjustArea(&(*excluded)[k], factor);
    }
    return true;
}

} // namespace

extern "C" {

__attribute__((weak)) void freeCellTagInfo(CellTagInfo* tag) {
    // Until the cell-tagging routines are linked no tag information owns anything beyond its record.
    if (tag) GR_FREE(tag);
}

int isRealCharCode(uint16_t code) {
    switch (code) {
    case 10:
    case 11:
    case 12:
    case 32:
    case 0xFFFD:
    case 0xFFFE:
    case 0xFFFF:
    case 0x8140:
        return 0;
    default:
        return 1;
    }
}

void freeBinaryImage(VUMOOCR_IMAGE* a, VUMOOCR_IMAGE* b) {
    for (VUMOOCR_IMAGE* image : {a, b}) {
        if (!image) continue;
        if (image->bits) GR_FREE(image->bits);
        if (image->outAreas) GR_FREE(image->outAreas);
        std::memset(image, 0, sizeof(*image));
    }
}

void adjustArea(VUMOOCR_AREA* area, int factor) {
    if (!area) return;
    area->left = static_cast<uint16_t>(area->left * factor);
    area->top = static_cast<uint16_t>(area->top * factor);
    area->right = static_cast<uint16_t>(area->right * factor);
    area->bottom = static_cast<uint16_t>(area->bottom * factor);
}

int copyAreaInfo(const VUMOOCR_BITMAP* work, VUMOOCR_AREA* area, VUMOOCR_AREA** excluded, uint16_t* count) {
    if (!work || !area || !excluded || !count) return 0;
    return copyAreas(work, 1, area, excluded, count) ? 1 : 0;
}

int copyAreaInfoTextBinImage(const VUMOOCR_BITMAP* work, int factor, VUMOOCR_AREA* area,
                             VUMOOCR_AREA** excluded, uint16_t* count) {
    if (!work || !area || !excluded || !count) return 0;
    return copyAreas(work, factor, area, excluded, count) ? 1 : 0;
}

int copyToBinaryImage(const VUMOOCR_BITMAP* work, const BITMAPINFOHEADER* bitmap, VUMOOCR_IMAGE* image) {
    if (!image) return 1;
    std::memset(image, 0, sizeof(*image));
    if (!work || !bitmap || bitmap->biBitCount != 1 || !isValidDIB(bitmap)) return 0;
    image->resolution = static_cast<uint16_t>(work->resolution);
    BITMAPINFOHEADER* copy = copyDIB(bitmap);
    if (!copy) return 0;
    const auto* palette = reinterpret_cast<const uint8_t*>(copy) + copy->biSize;
    if (palette[0] == 0 && palette[1] == 0 && palette[2] == 0) reverseBits(copy);
    const int rowBytes = getWidthByte(copy);
    const int64_t height = std::llabs(static_cast<long long>(copy->biHeight));
    if (rowBytes <= 0 || rowBytes > 0xFFFF || height > 0xFFFF) {
        freeDIB(copy);
        return 0;
    }
    const size_t size = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    image->bits = static_cast<uint8_t*>(GR_MALLOC(size ? size : 1));
    if (!image->bits) {
        freeDIB(copy);
        return 0;
    }
    std::memcpy(image->bits, getBitBuffer(copy), size);
    freeDIB(copy);
    image->rows = static_cast<uint16_t>(height);
    image->rowBytes = static_cast<uint16_t>(rowBytes);
    if (!copyAreaInfo(work, &image->area, &image->outAreas, &image->outAreaCount)) {
        freeBinaryImage(image, nullptr);
        return 0;
    }
    return 1;
}

void freeCharColor(tagCharColor* ch, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    if (!ch) return;
    if (layout) clearIn(layout->chars, layout->charCount, ch);
    GR_FREE(ch);
}

void ocr_free_cell_color2(VUMOOCR_LAYOUT_STRUCTURE* layout, tagCellColor* cell) {
    releaseCell(cell, layout);
}

void ocr_free_cell_color(tagCellColor* cell, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    releaseCell(cell, layout);
}

void ocr_free_domain_color(tagDomainColor* domain, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    releaseDomain(domain, layout);
}

void freeDomainColor(tagDomainColor* domain) {
    if (!domain) return;
    if (tagCellColor* cell = domain->owner) {
        for (uint32_t k = 0; k < cell->domainCount; ++k) {
            if (cell->domains[k] != domain) continue;
            std::memmove(cell->domains + k, cell->domains + k + 1,
                         (cell->domainCount - k - 1) * sizeof(tagDomainColor*));
            --cell->domainCount;
            break;
        }
    }
    releaseDomain(domain, nullptr);
}

void free_domain_color_emf_color(tagDomainColor* domain) {
    if (!domain) return;
    for (uint32_t r = 0; r < domain->rowCount; ++r)
        freeRow(domain->rows[r]);
    if (domain->rows) GR_FREE(domain->rows);
    for (uint32_t c = 0; c < domain->charCount; ++c)
        if (domain->chars[c]) GR_FREE(domain->chars[c]);
    if (domain->chars) GR_FREE(domain->chars);
    GR_FREE(domain);
}

void ocr_free_document_structure(VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_LOGICAL_STRUCTURE* logical) {
    if (layout) {
        // Domains in no cell (those of a layout analysis) are reached only through the flat list;
        // the ones in cells go with the cell tree. A domain without a parent that the page cell
        // lists all the same (page recognition) goes with the tree and is cleared in the flat list
        // there, so the loose ones are taken after the tree is released.
        releaseCell(layout->root, layout);
        std::vector<tagDomainColor*> loose;
        for (uint32_t d = 0; layout->domains && d < layout->domainCount; ++d)
            if (layout->domains[d] && !layout->domains[d]->owner) loose.push_back(layout->domains[d]);
        for (tagDomainColor* d : loose)
            ocr_free_domain_color(d, nullptr);
        for (uint32_t c = 0; c < layout->charCount; ++c)
            freeCharColor(layout->chars[c], layout);
        for (void* list : {static_cast<void*>(layout->chars), static_cast<void*>(layout->rows),
                           static_cast<void*>(layout->corners), static_cast<void*>(layout->lines),
                           static_cast<void*>(layout->cells), static_cast<void*>(layout->domains)})
            if (list) GR_FREE(list);
        freeImageRecord(layout->image);
        freeImageRecord(layout->lineImage);
        freeImageRecord(layout->textImage);
        if (layout->textImageParam) GR_FREE(layout->textImageParam);
        for (uint32_t k = 0; k < layout->colorCount; ++k)
            if (layout->colors && layout->colors[k]) GR_FREE(layout->colors[k]);
        if (layout->colors) GR_FREE(layout->colors);
        if (layout->bitmap) GR_FREE(layout->bitmap);
        GR_FREE(layout);
    }
    if (logical) {
        for (uint32_t k = 0; k < logical->inputCount; ++k)
            if (logical->inputs[k]) GR_FREE(logical->inputs[k]);
        if (logical->inputs) GR_FREE(logical->inputs);
        for (uint32_t k = 0; k < logical->preprintCount; ++k)
            if (logical->preprints[k]) GR_FREE(logical->preprints[k]);
        if (logical->preprints) GR_FREE(logical->preprints);
        for (uint32_t k = 0; k < logical->groupCount; ++k) {
            VUMOOCR_LOGICAL_GROUP* g = logical->groups[k];
            if (!g) continue;
            if (g->labels) GR_FREE(g->labels);
            if (g->values) GR_FREE(g->values);
            GR_FREE(g);
        }
        if (logical->groups) GR_FREE(logical->groups);
        GR_FREE(logical);
    }
}

int create_char_bw_from_char_color(tagCharColor* const* chars, uint32_t count, VUMOOCR_CHAR** out,
                                   uint32_t* outCount) {
    if (!out || !outCount) return 1;
    *out = nullptr;
    *outCount = 0;
    if (count > 0xFFFF + 1u) return 1; // the index is 16-bit
    auto* records = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(count ? count : 1, sizeof(VUMOOCR_CHAR)));
    if (!records) return 1;
    for (uint32_t k = 0; k < count; ++k) {
        if (!chars[k]) continue;
        records[k].cand[0].code = chars[k]->code;
        records[k].cand[0].distance = static_cast<uint16_t>(k);
        records[k].certainty = chars[k]->attribute;
        records[k].rect = chars[k]->imageArea;
    }
    *out = records;
    *outCount = count;
    return 0;
}

int create_char_color_from_char_bw(const VUMOOCR_CHAR* run, tagCharColor* const* chars, uint32_t charCount,
                                   tagCharColor*** out, uint32_t* outCount) {
    if (!out || !outCount) return 1;
    *out = nullptr;
    *outCount = 0;
    if (!run) return 0;
    uint32_t n = 0;
    while (run[n].cand[0].code != VUMOOCR_CODE_DOMAIN_END)
        ++n;
    if (n == 0) return 0;
    auto* list = static_cast<tagCharColor**>(GR_CALLOC(n, sizeof(tagCharColor*)));
    if (!list) return 1;
    for (uint32_t k = 0; k < n; ++k) {
        auto* ch = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
        if (!ch) {
            for (uint32_t j = 0; j < k; ++j)
                GR_FREE(list[j]);
            GR_FREE(list);
            return 1;
        }
        const VUMOOCR_CHAR& r = run[k];
        ch->code = r.cand[0].code;
        ch->attribute = r.certainty;
        ch->imageArea = r.rect;
        ch->recogArea = r.rect2;
        const uint16_t from = r.cand[0].distance;
        if (isRealCharCode(ch->code)) {
            ch->real = 1;
            if (chars && from < charCount && chars[from]) {
                const tagCharColor* src = chars[from];
                for (auto [to, given] : {std::pair{&ch->charColor, &src->charColor},
                                         std::pair{&ch->backColor, &src->backColor}}) {
                    to->given_R = given->given_R;
                    to->given_G = given->given_G;
                    to->given_B = given->given_B;
                    to->color_set = 1;
                }
            }
        }
        list[k] = ch;
    }
    *out = list;
    *outCount = n;
    return 0;
}

int set_row_to_row_color(tagCharColor* const* chars, uint32_t n, tagDomainColor* domain, tagRowColor* row) {
    if (!row) return 1;
    row->owner = domain;
    row->orientation = domain ? domain->orientation : 0;
    row->charColor.color_set = row->backColor.color_set = 0;
    if (n == 0) return 0;
    row->chars = static_cast<tagCharColor**>(GR_MALLOC(n * sizeof(tagCharColor*)));
    if (!row->chars) return 1;
    std::memcpy(row->chars, chars, n * sizeof(tagCharColor*));
    row->charCount = n;
    bool first = true;
    for (uint32_t k = 0; k < n; ++k) {
        tagCharColor* ch = chars[k];
        ch->row = row;
        ch->orientation = row->orientation;
        if (!isRealCharCode(ch->code)) continue;
        const VUMOOCR_AREA& a = ch->imageArea;
        if (first) {
            row->area = a;
            first = false;
            continue;
        }
        if (a.left < row->area.left) row->area.left = a.left;
        if (a.top < row->area.top) row->area.top = a.top;
        if (a.right > row->area.right) row->area.right = a.right;
        if (a.bottom > row->area.bottom) row->area.bottom = a.bottom;
    }
    return 0;
}

int set_textblock_to_domain_color(const VUMOOCR_DOMAIN4* block, tagCharColor* const* chars,
                                  uint32_t charCount, tagCellColor* cell, tagDomainColor** out) {
    if (!out) return 1;
    *out = nullptr;
    auto* d = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
    if (!d) return 1;
    d->owner = cell;
    d->kind = 0;
    if (block) {
        d->area = block->area;
        d->orientation = block->attribute1;
    }
    if (create_char_color_from_char_bw(block ? block->chars : nullptr, chars, charCount, &d->chars,
                                       &d->charCount)) {
        GR_FREE(d);
        return 1;
    }
    for (uint32_t k = 0; k < d->charCount; ++k)
        d->chars[k]->owner = d;
    uint32_t rows = 0, end = d->charCount;
    for (uint32_t k = 0; k < d->charCount; ++k) {
        if (d->chars[k]->code == VUMOOCR_CODE_LAYOUT_END) {
            end = k;
            break;
        }
        if (d->chars[k]->code == 10) ++rows;
    }
    if (rows) {
        d->rows = static_cast<tagRowColor**>(GR_CALLOC(rows, sizeof(tagRowColor*)));
        if (!d->rows) {
            free_domain_color_emf_color(d);
            return 1;
        }
        uint32_t start = 0;
        for (uint32_t k = 0; k < end; ++k) {
            if (d->chars[k]->code != 10) continue;
            auto* row = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
            if (!row) {
                free_domain_color_emf_color(d);
                return 1;
            }
            d->rows[d->rowCount++] = row;
            if (set_row_to_row_color(d->chars + start, k - start, d, row)) {
                free_domain_color_emf_color(d);
                return 1;
            }
            start = k + 1;
        }
    }
    *out = d;
    return 0;
}

int add_domain4_to_cell_color(const VUMOOCR_DOMAIN4* blocks, uint32_t n, tagCharColor* const* chars,
                              uint32_t charCount, tagCellColor* cell) {
    if (n == 0) return 0;
    if (!cell || !blocks) return 1;
    auto fail = [cell]() {
        for (uint32_t k = 0; k < cell->domainCount; ++k)
            free_domain_color_emf_color(cell->domains[k]);
        if (cell->domains) GR_FREE(cell->domains);
        cell->domains = nullptr;
        cell->domainCount = 0;
        return 1;
    };
    if (n > UINT32_MAX - cell->domainCount) return fail();
    const size_t total = size_t(cell->domainCount) + n;
    if (total > SIZE_MAX / sizeof(tagDomainColor*)) return fail();
    auto** grown = static_cast<tagDomainColor**>(GR_CALLOC(total, sizeof(tagDomainColor*)));
    if (!grown) return fail();
    if (cell->domainCount) std::memcpy(grown, cell->domains, cell->domainCount * sizeof(tagDomainColor*));
    if (cell->domains) GR_FREE(cell->domains);
    cell->domains = grown;
    for (uint32_t k = 0; k < n; ++k) {
        tagDomainColor* d = nullptr;
        if (set_textblock_to_domain_color(&blocks[k], chars, charCount, cell, &d)) return fail();
        cell->domains[cell->domainCount++] = d;
    }
    return 0;
}

int checklist_emf_color(tagCharColor* const* chars, uint32_t count, int32_t* flags, tagCellColor* cell) {
    if (count == 0 || !chars || !flags) return 0;
    bool open = false;
    for (uint32_t k = 0; k < count && !open; ++k)
        open = flags[k] != 1;
    if (!open) return 0;
    // The layout analysis counts its characters in 16 bits.
    if (count > 60000) return 14;
    VUMOOCR_CHAR* bw = nullptr;
    uint32_t bwCount = 0;
    if (create_char_bw_from_char_color(chars, count, &bw, &bwCount)) return 1;
    VUMOOCR_SEGMENT4_RESULT blocks{};
    int rc = check_list_emf(bw, static_cast<int32_t>(bwCount), flags, &blocks);
    if (rc == 0) rc = add_domain4_to_cell_color(blocks.domains, blocks.domainCount, chars, count, cell);
    Free_Segment4_emf_Result(&blocks);
    GR_FREE(bw);
    return rc;
}

int setTextblockImageFromBITMAPINFO(VUMOOCR_IMAGE* image, int32_t dx, int32_t dy, const BITMAPINFO* bitmap,
                                    uint16_t resolution) {
    if (!image || !bitmap) return 0;
    auto shift = [dx, dy](VUMOOCR_AREA& a) {
        a.left = static_cast<uint16_t>(a.left - dx);
        a.right = static_cast<uint16_t>(a.right - dx);
        a.top = static_cast<uint16_t>(a.top - dy);
        a.bottom = static_cast<uint16_t>(a.bottom - dy);
    };
    shift(image->area);
    for (uint16_t k = 0; image->outAreas && k < image->outAreaCount; ++k)
        shift(image->outAreas[k]);
    image->bits = nullptr;
    const BITMAPINFOHEADER& h = bitmap->bmiHeader;
    if (h.biBitCount != 1 || !isValidDIB(&h)) return 0;
    const int32_t rowBytes = GetImageWidthByte(bitmap);
    const int64_t height = std::llabs(static_cast<long long>(h.biHeight));
    if (rowBytes <= 0 || rowBytes >= 0x8000 || height > 0xFFFF) return 0;
    uint8_t* pixels = CloneDIBBuffer(bitmap, 1);
    if (!pixels) return 0;
    image->rowBytes = static_cast<uint16_t>(rowBytes);
    image->rows = static_cast<uint16_t>(height);
    image->bits = pixels;
    image->resolution = resolution;
    return 1;
}
}
