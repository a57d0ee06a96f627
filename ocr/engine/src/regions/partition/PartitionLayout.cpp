/*
 * Fills a layout structure with character records, the line records that hold them, and cells for
 * text areas. piet_InitResult comes first and supplies the root cell. PartitionImageExceptText
 * then installs the page-wide domain and adds lines and cells for characters already known, while
 * EstimateTextExistence adds them by binarizing and reading grey areas. Both go through
 * piet_SetResultChars and piet_SetDomainCell, which append to the structure's lists and to those
 * of its first domain. Records are shared between these lists by pointer; the pointer arrays are
 * separate allocations.
 */
#include "regions/partition/PartitionLayout.h"

#include "api/Results.h"
#include "colour/textimage/OtsuMaskedNiblack.h"
#include "glyphread/Memory.h"
#include "regions/partition/TextExistence.h"
#include "regions/texture/CheckCode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Status for any failure of piet_ColorToGray: a null argument or a wrong bit depth as well as lack
// of memory.
constexpr uint32_t kGreyMemory = 0x60001;

// Copies the pointers into a new array of count + more entries, the added ones null. The caller
// fills them and raises its count. On failure the old list is untouched, so callers can give up
// without repairing it.
template <typename T> bool grow(T**& list, uint32_t count, uint32_t more) {
    auto** bigger = static_cast<T**>(GR_CALLOC(size_t(count) + more, sizeof(T*)));
    if (!bigger) return false;
    if (list && count) std::memcpy(bigger, list, size_t(count) * sizeof(T*));
    GR_FREE(list);
    list = bigger;
    return true;
}

// Candidate 0 becomes the character's own code and distance; those after it fill moreCands, whose
// size sets how much is copied. Row and owner stay null until piet_SetResultChars links the
// record.
tagCharColor* charOf(const VUMOOCR_CHAR& c) {
    auto* ch = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
    if (!ch) return nullptr;
    ch->code = c.cand[0].code;
    ch->real = c.cand[0].distance;
    std::memcpy(ch->moreCands, c.cand + 1, sizeof ch->moreCands);
    ch->attribute = c.certainty;
    ch->imageArea = c.rect;
    ch->recogArea = c.rect2;
    return ch;
}

// Null when the structure has no domain; rows and cells can still be built then, with a null
// owner.
tagDomainColor* firstDomain(VUMOOCR_LAYOUT_STRUCTURE* layout) {
    return layout->domains && layout->domainCount ? layout->domains[0] : nullptr;
}

} // namespace

GR_BEGIN_C

uint32_t piet_InitResult(VUMOOCR_LAYOUT_STRUCTURE** layout) {
    if (!layout) return PIET_ERR_NOMEMORY;
    bool made = false;
    if (!*layout) {
        *layout = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
        if (!*layout) return PIET_ERR_NOMEMORY;
        made = true;
    }
    VUMOOCR_LAYOUT_STRUCTURE* l = *layout;
    if (l->root) return 0;
    // An existing list and first cell are reused. The chain yields null if either allocation
    // fails, so one test covers both.
    auto** cells = l->cells ? l->cells : static_cast<tagCellColor**>(GR_CALLOC(1, sizeof(tagCellColor*)));
    tagCellColor* cell = cells && cells[0] ? cells[0]
                         : cells           ? static_cast<tagCellColor*>(GR_CALLOC(1, sizeof(tagCellColor)))
                                           : nullptr;
    if (!cell) {
        // Undoes just what this call made: a list the structure already had stays, and a structure
        // passed in by the caller is not freed.
        if (cells != l->cells) GR_FREE(cells);
        if (made) {
            GR_FREE(l);
            *layout = nullptr;
        }
        return PIET_ERR_NOMEMORY;
    }
    cells[0] = cell;
    l->cells = cells;
    if (l->cellCount == 0) l->cellCount = 1;
    l->root = cell;
    return 0;
}

// Fails without the root cell. It replaces the domain lists of both the structure and the root, so
// it has to run before rows and cells are added, as those are linked to the first domain.
uint32_t piet_SetDomainTable(int width, int height, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    if (!layout || !layout->root) return PIET_ERR_NOMEMORY;
    auto* domain = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
    auto** domains = domain ? static_cast<tagDomainColor**>(GR_CALLOC(1, sizeof(tagDomainColor*))) : nullptr;
    auto** own = domains ? static_cast<tagDomainColor**>(GR_CALLOC(1, sizeof(tagDomainColor*))) : nullptr;
    // The allocations are chained, so a null here stands for a failure of any of the three, and
    // the structure has not been touched yet.
    if (!own) {
        GR_FREE(domain);
        GR_FREE(domains);
        return PIET_ERR_NOMEMORY;
    }
    // Rectangles include their last pixel: a page 1000 wide gets right = 999.
    const VUMOOCR_AREA page{0, 0, uint16_t(width - 1), uint16_t(height - 1)};
    domain->kind = 1;
    domain->area = page;
    domain->owner = layout->root;
    // One record sits in two arrays, so whoever frees the records must release it once.
    domains[0] = own[0] = domain;
    GR_FREE(layout->domains);
    layout->domains = domains;
    layout->domainCount = 1;
    GR_FREE(layout->root->domains);
    layout->root->domains = own;
    layout->root->domainCount = 1;
    layout->root->area = page;
    return 0;
}

uint32_t piet_SetResultChars(tagCharColor** chars, int count, VUMOOCR_AREA rect,
                             VUMOOCR_LAYOUT_STRUCTURE* layout) {
    if (!chars || count <= 0 || !layout) return 0;
    auto* row = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
    auto** rowChars =
        row ? static_cast<tagCharColor**>(GR_CALLOC(size_t(count), sizeof(tagCharColor*))) : nullptr;
    auto** allChars = rowChars ? static_cast<tagCharColor**>(GR_CALLOC(
                                     size_t(layout->charCount) + size_t(count), sizeof(tagCharColor*)))
                               : nullptr;
    auto** allRows =
        allChars ? static_cast<tagRowColor**>(GR_CALLOC(size_t(layout->rowCount) + 1, sizeof(tagRowColor*)))
                 : nullptr;
    // The first domain owns its line records.
    tagDomainColor* domain = firstDomain(layout);
    // Growing the domain's list comes last because it is the one step here that alters the
    // structure. It adds an empty slot beyond rowCount, and nothing after it can fail.
    if (!allRows || (domain && !grow(domain->rows, domain->rowCount, 1))) {
        GR_FREE(row);
        GR_FREE(rowChars);
        GR_FREE(allChars);
        GR_FREE(allRows);
        return PIET_ERR_NOMEMORY;
    }
    if (domain) domain->rows[domain->rowCount++] = row;
    if (layout->charCount) std::memcpy(allChars, layout->chars, layout->charCount * sizeof(tagCharColor*));
    if (layout->rowCount) std::memcpy(allRows, layout->rows, layout->rowCount * sizeof(tagRowColor*));
    row->area = rect;
    row->owner = firstDomain(layout);
    row->chars = rowChars;
    row->charCount = uint32_t(count);
    for (int i = 0; i < count; ++i) {
        chars[i]->row = row;
        chars[i]->owner = firstDomain(layout);
        // charCount still has its old value: with 3 characters present and 2 added, the new ones
        // land at 3 and 4.
        rowChars[i] = allChars[layout->charCount + uint32_t(i)] = chars[i];
        // The cleared entry shows that the record now belongs to the structure, so the caller's
        // clean-up loop does not free it.
        chars[i] = nullptr;
    }
    allRows[layout->rowCount] = row;
    GR_FREE(layout->chars);
    GR_FREE(layout->rows);
    layout->chars = allChars;
    layout->charCount += uint32_t(count);
    layout->rows = allRows;
    layout->rowCount += 1;
    return 0;
}

uint32_t PutTextinfoResult(const VUMOOCR_CHAR* items, int itemCount, const PIET_BLOCK* grouped,
                           const PIET_BLOCK* blocks, int blockCount, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    // Lines of earlier blocks stay in the structure when a later block fails.
    for (int b = 0; b < blockCount; ++b) {
        std::vector<tagCharColor*> chars;
        // The items of the block's group, in input order.
        std::vector<int> members;
        // Grouping has reordered the array, so index, not the position in it, leads back to items.
        for (int i = 0; i < itemCount; ++i)
            if (grouped[i].group == blocks[b].group) members.push_back(grouped[i].index);
        std::sort(members.begin(), members.end());
        bool ok = true;
        for (int m : members)
            if (tagCharColor* c = charOf(items[m]))
                chars.push_back(c);
            else
                ok = false;
        // A failed copy does not stop the loop above; ok keeps the incomplete set from being
        // stored, and the copies made are freed below.
        const uint32_t s =
            ok ? piet_SetResultChars(chars.data(), int(chars.size()),
                                     VUMOOCR_AREA{blocks[b].xs, blocks[b].ys, blocks[b].xe, blocks[b].ye},
                                     layout)
               : PIET_ERR_NOMEMORY;
        for (tagCharColor* c : chars)
            GR_FREE(c); // entries taken over were cleared
        if (s) return s;
    }
    return 0;
}

uint32_t piet_SetDomainCell(const PIET_BLOCK* blocks, int count, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    if (!blocks || count <= 0 || !layout) return 0;
    tagDomainColor* domain = firstDomain(layout);
    std::vector<tagCellColor*> made;
    // The cells are built aside first, so running out of memory here leaves both lists as they
    // were.
    for (int i = 0; i < count; ++i) {
        auto* cell = static_cast<tagCellColor*>(GR_CALLOC(1, sizeof(tagCellColor)));
        if (!cell) {
            for (tagCellColor* c : made)
                GR_FREE(c);
            return PIET_ERR_NOMEMORY;
        }
        cell->area = VUMOOCR_AREA{blocks[i].xs, blocks[i].ys, blocks[i].xe, blocks[i].ye};
        cell->owner = domain;
        made.push_back(cell);
    }
    if (!grow(layout->cells, layout->cellCount, uint32_t(count))) {
        for (tagCellColor* c : made)
            GR_FREE(c);
        return PIET_ERR_NOMEMORY;
    }
    // New cells go after those present, so a root cell at index 0 stays there.
    std::copy(made.begin(), made.end(), layout->cells + layout->cellCount);
    layout->cellCount += uint32_t(count);
    if (!domain) return 0;
    // The cells stay in the structure's list even when the domain's cannot take them.
    if (!grow(domain->cells, domain->cellCount, uint32_t(count))) return PIET_ERR_NOMEMORY;
    std::copy(made.begin(), made.end(), domain->cells + domain->cellCount);
    domain->cellCount += uint32_t(count);
    return 0;
}

// Groups characters into blocks, then blocks into areas. A step runs only while s is 0, and both
// temporary lists are freed whichever step failed.
uint32_t PartitionImageExceptText(int width, int height, int resolution, const VUMOOCR_CHAR* items, int count,
                                  PIET_RECT** rects, int* rectCount, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    if (!rects || !rectCount) return PIET_ERR_NOMEMORY;
    *rects = nullptr;
    *rectCount = 0;
    if (!layout || !layout->root) return PIET_ERR_NOMEMORY;
    const int r = resolution;
    std::vector<PIET_BLOCK> grouped(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        grouped[size_t(i)] = PIET_BLOCK{
            items[i].rect.left, items[i].rect.top, items[i].rect.right, items[i].rect.bottom, i, 0};
    PIET_BLOCK* blocks = nullptr;
    PIET_BLOCK* areas = nullptr;
    int blockCount = 0, areaCount = 0;
    // Tolerances are stated for resolution 400 and scaled by integer division: at 300 they become
    // 15, 45 and 7 (7.5 cut off).
    uint32_t s = count > 0 ? piet_GyouTextBlock(grouped.data(), count, &blocks, &blockCount, 20 * r / 400,
                                                60 * r / 400, 10 * r / 400, 0)
                           : 0;
    // The domain comes before the lines, which take it as their owner.
    if (!s) s = piet_SetDomainTable(width, height, layout);
    // Must precede the second grouping, which reorders blocks and overwrites the group ids matched
    // here against grouped.
    if (!s) s = PutTextinfoResult(items, count, grouped.data(), blocks, blockCount, layout);
    // Second pass, with the vertical flag and wider tolerances: 30, 75 and 7 at resolution 300.
    // Without blocks, areas stays null with a count of 0.
    if (!s && blockCount > 0)
        s = piet_GyouTextBlock(blocks, blockCount, &areas, &areaCount, 40 * r / 400, 100 * r / 400,
                               10 * r / 400, 1);
    // Overlaps are removed first because piet_DivideArea works on areas that do not overlap.
    if (!s) s = piet_nest2d(areas, &areaCount);
    if (!s) s = piet_SetDomainCell(areas, areaCount, layout);
    if (!s) s = piet_DivideArea(width, height, areas, areaCount, rects, rectCount);
    GR_FREE(blocks);
    GR_FREE(areas);
    return s;
}

uint32_t piet_ColorToGray(const VUMOOCR_BITMAP* colour, uint8_t** grey) {
    if (!grey) return kGreyMemory;
    *grey = nullptr;
    if (!colour || !colour->bitmapInfo || colour->bitmapInfo->bmiHeader.biBitCount != 24) return kGreyMemory;
    const BITMAPINFOHEADER& h = colour->bitmapInfo->bmiHeader;
    const int w = h.biWidth, rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Stored rows are padded to 4 bytes: 5 pixels are 15 bytes and take 16.
    const size_t stride = size_t(w * 3 + 3) / 4 * 4;
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(colour->bitmapInfo) + h.biSize;
    auto* out = static_cast<uint8_t*>(GR_MALLOC(size_t(w) * size_t(rows)));
    if (!out) return kGreyMemory;
    for (int y = 0; y < rows; ++y) {
        // The bottom row is stored first, so with 100 rows output row 0 reads stored row 99.
        const uint8_t* src = pixels + size_t(rows - 1 - y) * stride;
        // Bytes are in blue, green, red order. The weights sum to 1024, so the shift by 10 divides
        // by their sum and 512 rounds: pure red gives (306 * 255 + 512) >> 10 = 76, and white
        // stays 255.
        for (int x = 0; x < w; ++x)
            out[size_t(y) * w + x] =
                uint8_t((306 * src[3 * x + 2] + 601 * src[3 * x + 1] + 117 * src[3 * x] + 512) >> 10);
    }
    *grey = out;
    return 0;
}

uint32_t piet_ocr_char(const uint8_t* image, int w, int h, int resolution, const VUMOOCR_AREA* area,
                       tagCharColor*** chars, int* count) {
    *chars = nullptr;
    *count = 0;
    VUMOOCR_IMAGE request{};
    request.resolution = uint16_t(resolution);
    request.rowBytes = uint16_t((w + 31) / 32 * 4);
    request.rows = uint16_t(h);
    request.bits = const_cast<uint8_t*>(image);
    request.area = VUMOOCR_AREA{0, 0, uint16_t(w - 1), uint16_t(h - 1)};
    VUMOOCR_PARAM param{};
    param.mode = 2;
    param.category = 0x1FFFF;
    param.postProcess = 1;
    VUMOOCR_RESULT_SIZE size{};
    // A failed recognition counts as an area without characters, not as an error.
    if (vumo_ocr_text(&size, request, param) != 0) return 0;
    VUMOOCR_RESULT got{};
    if (!AllocResultBuffer(&size, &got)) {
        VUMOOCR_RESULT drop{};
        vumo_ocr_result(&drop);
        return PIET_ERR_NOMEMORY;
    }
    std::vector<tagCharColor*> made;
    // If fetching fails, the loop is skipped, the buffers are still released and the result is an
    // empty list.
    bool ok = vumo_ocr_result(&got) == 0;
    for (uint16_t i = 0; ok && i < got.charCount; ++i) {
        VUMOOCR_CHAR c = got.chars[i];
        if (check_code(c.cand[0].code) != 1) continue;
        // Recognition saw the area alone, so its coordinates start at 0: left 5 in an area
        // starting at 100 becomes 105 on the page.
        OffsetArea(&c.rect, area->left, area->top);
        OffsetArea(&c.rect2, area->left, area->top);
        tagCharColor* ch = charOf(c);
        if (!ch) {
            for (tagCharColor* m : made)
                GR_FREE(m);
            Free_Recog_Result(&got, nullptr);
            return PIET_ERR_NOMEMORY;
        }
        made.push_back(ch);
    }
    Free_Recog_Result(&got, nullptr);
    if (made.empty()) return 0;
    *chars = static_cast<tagCharColor**>(GR_CALLOC(made.size(), sizeof(tagCharColor*)));
    if (!*chars) {
        for (tagCharColor* m : made)
            GR_FREE(m);
        return PIET_ERR_NOMEMORY;
    }
    std::copy(made.begin(), made.end(), *chars);
    *count = int(made.size());
    return 0;
}

uint32_t EstimateTextExistence(const uint8_t* grey, int rowBytes, const VUMOOCR_AREA* areas, int count,
                               int resolution, VUMOOCR_LAYOUT_STRUCTURE* layout) {
    if (!grey || !areas || count <= 0 || !layout) return 0;
    // Areas are handled in turn; what earlier ones added stays when a later one fails.
    for (int k = 0; k < count; ++k) {
        const VUMOOCR_AREA& a = areas[k];
        int hasText = 0;
        LB* components = nullptr;
        uint16_t componentCount = 0;
        if (uint32_t s = piet_AreaTextComponents(grey, rowBytes, &a, resolution, &hasText, &components,
                                                 &componentCount))
            return s;
        if (!hasText) {
            GR_FREE(components);
            continue;
        }
        const int w = a.right - a.left + 1, h = a.bottom - a.top + 1;
        // The area's pixels are packed without row gaps, so the crop's row length is w rather than
        // rowBytes.
        std::vector<uint8_t> area(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            std::memcpy(area.data() + size_t(y) * w, grey + size_t(a.top + y) * rowBytes + a.left, size_t(w));
        // Must agree with the rowBytes that piet_ocr_char computes: 33 pixels take 8 bytes.
        const size_t row = size_t(w + 31) / 32 * 4;
        auto* binary = static_cast<uint8_t*>(GR_CALLOC(row * size_t(h), 1));
        if (!binary) {
            GR_FREE(components);
            return PIET_ERR_NOMEMORY;
        }
        int ow = 0, oh = 0, t1 = 0, t2 = 0, t3 = 0, t4 = 0;
        const int b = lbl_otsu_masked_niblackF03(area.data(), area.data(), area.data(), nullptr, nullptr, w,
                                                 0.15, 1.0, -0.1, h, 1, components, componentCount, binary,
                                                 &ow, &oh, &t1, &t2, &t3, &t4, 0, 0, 0, 0, 0, 0);
        GR_FREE(components);
        if (b) {
            GR_FREE(binary);
            // Moves the status into the 0x60000 range: 1 is returned as 0x60001.
            return uint32_t(b) | 0x60000u;
        }
        tagCharColor** chars = nullptr;
        int n = 0;
        uint32_t s = piet_ocr_char(binary, w, h, resolution, &a, &chars, &n);
        GR_FREE(binary);
        // With no characters this does nothing and returns 0, so such an area gets neither a line
        // nor a cell.
        if (!s) s = piet_SetResultChars(chars, n, a, layout);
        for (int i = 0; i < n; ++i)
            GR_FREE(chars[i]); // entries taken over were cleared
        GR_FREE(chars);
        if (s) return s;
        if (n > 0) {
            // piet_SetDomainCell reads just the rectangle, so index and group can be 0.
            const PIET_BLOCK cell{a.left, a.top, a.right, a.bottom, 0, 0};
            if (uint32_t c = piet_SetDomainCell(&cell, 1, layout)) return c;
        }
    }
    return 0;
}

uint32_t piet_PrintLow(const VUMOOCR_LAYOUT_STRUCTURE* layout, const char* path) {
    FILE* f = path ? std::fopen(path, "wb") : nullptr;
    if (!f) return PIET_ERR_FILE;
    std::fprintf(f, "   i   xs   ys   xe   ye\n");
    // A null layout still gives a file with the heading line. The number printed is the position
    // in the row list, so a null row leaves a gap.
    for (uint32_t i = 0; layout && i < layout->rowCount; ++i) {
        const tagRowColor* row = layout->rows[i];
        if (!row) continue;
        std::fprintf(f, "%4d %4d %4d %4d %4d ", int(i), row->area.left, row->area.top, row->area.right,
                     row->area.bottom);
        for (uint32_t k = 0; k < row->charCount; ++k) {
            const uint16_t c = row->chars[k] ? row->chars[k]->code : 0;
            // A null entry counts as code 0 and is left out too, so the text can be shorter than
            // charCount.
            if (c == 0 || c == 10 || c == 11 || c == 12 || c == 32 || c > 0xFFFC || c == 0x8140) continue;
            // The high byte goes first: 0x82A0 is written as 0x82, 0xA0. Binary mode keeps these
            // bytes unchanged.
            if (c >= 256) std::fputc(c >> 8, f);
            std::fputc(c & 0xFF, f);
        }
        std::fputc('\n', f);
    }
    std::fclose(f);
    return 0;
}

GR_END_C
