// Page recognition: the request is checked, the page optionally cut to the requested rectangle,
// laid out, every text block recognised, the domains ordered for reading and the page-wide cell,
// ruled-line and character lists assembled.
#include "api/page/PageRecognition.h"

#include "api/Engine.h"
#include "api/EngineParams.h"
#include "api/RecogRegion.h"
#include "api/RegionPlugin.h"
#include "api/RequestChecks.h"
#include "api/Results.h"
#include "api/layout/LayoutAnalysis.h"
#include "colour/textimage/BitmapTextImage.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Zero passes, and so does any word whose low half is 3 or 8, whatever its high half holds:
// 0x10003 passes, 0x10001 and 0x10000 do not. The caller goes on with the page after such a word
// instead of giving it up.
bool passes(uint32_t rc) {
    const uint32_t low = rc & 0xFFFFu;
    return rc == 0 || low == 3 || low == 8;
}

// Takes 64 bits so that a sum of a coordinate and an offset reaches the clamp before it can wrap.
uint16_t clamp16(int64_t v) {
    return uint16_t(std::clamp<int64_t>(v, 0, 0xFFFF));
}

// Restores the named engine parameter to the caller's text when the call ends.
class ParamGuard {
public:
    // Only the pointer to the name is kept, so the name must outlive the guard, as a string
    // literal does; the value is copied as text.
    explicit ParamGuard(const char* name) : name_(name), saved_(ENGPRM_getText(name)) {}
    ~ParamGuard() { vumo_ocr_set_engine_param(name_, saved_.c_str()); }
    // A copy would write the saved text back a second time, at the end of its own life.
    ParamGuard(const ParamGuard&) = delete;
    ParamGuard& operator=(const ParamGuard&) = delete;

private:
    const char* name_;
    std::string saved_;
};

// The record is zeroed apart from its code and real flag. Null when memory runs out; otherwise the
// caller must put it in a list or free it.
tagCharColor* newChar(uint16_t code) {
    auto* c = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
    if (c) {
        c->code = code;
        c->real = 1;
    }
    return c;
}

// Frees each row with its array of character pointers, but not the characters, which the domain's
// own chars array still holds. rows may be null only when rowCount is 0, since the loop reads it
// before the test below.
void freeRows(tagDomainColor* d) {
    for (uint32_t r = 0; r < d->rowCount; ++r) {
        if (!d->rows[r]) continue;
        if (d->rows[r]->chars) GR_FREE(d->rows[r]->chars);
        GR_FREE(d->rows[r]);
    }
    if (d->rows) GR_FREE(d->rows);
    d->rows = nullptr;
    d->rowCount = 0;
    // The characters outlive the rows, so their back pointers are cleared; otherwise they would
    // point into freed rows.
    for (uint32_t k = 0; k < d->charCount; ++k)
        if (d->chars[k]) d->chars[k]->row = nullptr;
}

// Frees the end cell of the page cell list, which no table holds.
void freeSentinel(VUMOOCR_LAYOUT_STRUCTURE* l) {
    if (!l || !l->cells || l->cellCount == 0) return;
    tagCellColor*& last = l->cells[l->cellCount - 1];
    // The end cell is known by its kind, by holding no domains and by not being the root. A list
    // whose last slot was never filled has null there and is left alone.
    if (last && last != l->root && last->kind == VUMOOCR_CELL_KIND_TABLE_END && last->domainCount == 0) {
        ocr_free_cell_color(last, nullptr);
        // The slot is emptied so that the list no longer leads to the freed cell when the rest of
        // the structure is released.
        last = nullptr;
    }
}

// The root cell, the cell and ruled-line lists and the final domain array (step 10 of the flow).
} // namespace

// Works in passes: count the cells and lines of all tables, nested ones included, link them into
// flat arrays, sort the domains inside each cell, then append those domains to the page's. Once
// the root is attached, a failure leaves the partly built lists in the layout, and the caller must
// release them with the layout.
extern "C" uint32_t assemblePageLists(VUMOOCR_LAYOUT_STRUCTURE* l, const VUMOOCR_BITMAP* bitmap) {
    const uint32_t n = l->domainCount;
    auto* root = static_cast<tagCellColor*>(GR_CALLOC(1, sizeof(tagCellColor)));
    if (!root) return VUMOOCR_ERR_REQ_NOMEMORY;
    root->area = bitmap->area;
    if (n > 0) {
        root->domains = static_cast<tagDomainColor**>(GR_MALLOC(n * sizeof(tagDomainColor*)));
        if (!root->domains) {
            GR_FREE(root);
            return VUMOOCR_ERR_REQ_NOMEMORY;
        }
        // The root gets its own copy of the pointer array, because the page's array may be
        // replaced and freed at the end. It goes on listing only the n domains of the page itself.
        std::memcpy(root->domains, l->domains, n * sizeof(tagDomainColor*));
        root->domainCount = n;
    }
    l->root = root;
    // Example: a table of 3 cells and 5 lines has one cell holding two text blocks and a nested
    // table of 2 cells and 4 lines, each nested cell with one text block. This gives cells = 3 + 2
    // = 5, lines = 5 + 4 = 9 and inner = 3 + 2 = 5, so the cell array below has 7 slots.
    uint64_t cells = 0, lines = 0, inner = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const tagDomainColor* d = l->domains[i];
        if (d->kind != 1) continue;
        cells += d->cellCount;
        lines += d->lineCount;
        for (uint32_t c = 0; c < d->cellCount; ++c) {
            // A cell of negative kind takes a slot through cellCount, but its contents are not
            // counted. LinkCellInCell makes the same test, and the two must agree or the arrays
            // would not fit.
            if (!d->cells[c] || d->cells[c]->kind < 0) continue;
            uint32_t cc = 0, ll = 0;
            inner += CntDomainInCell(d->cells[c], &cc, &ll);
            cells += cc;
            lines += ll;
        }
    }
    if (cells + 2 > UINT32_MAX / sizeof(void*) || lines > UINT32_MAX || inner + n > UINT32_MAX)
        return VUMOOCR_ERR_REQ_NOMEMORY;
    // Two slots more than the tables' cells: the root goes first and the end cell last.
    const uint32_t cellSlots = uint32_t(cells + 2);
    l->cells = static_cast<tagCellColor**>(GR_CALLOC(cellSlots, sizeof(tagCellColor*)));
    if (!l->cells) return VUMOOCR_ERR_REQ_NOMEMORY;
    l->cellCount = cellSlots;
    l->cells[0] = root;
    auto* sentinel = static_cast<tagCellColor*>(GR_CALLOC(1, sizeof(tagCellColor)));
    if (!sentinel) return VUMOOCR_ERR_REQ_NOMEMORY;
    sentinel->kind = VUMOOCR_CELL_KIND_TABLE_END;
    l->cells[cellSlots - 1] = sentinel;
    if (lines > 0) {
        l->lines = static_cast<tagRuledLineColor**>(GR_CALLOC(size_t(lines), sizeof(tagRuledLineColor*)));
        if (!l->lines) return VUMOOCR_ERR_REQ_NOMEMORY;
    }
    uint32_t nextCell = 1, nextLine = 0;
    // Slot 0 is taken by the root, so linking starts at 1. The capacity leaves out the last slot,
    // which keeps the end cell from being overwritten.
    LinkCellInCell(root, l->cells, l->lines, cellSlots - 1, uint32_t(lines), &nextCell, &nextLine);
    l->lineCount = nextLine;
    // Runs over the tables' cells only, leaving out the root and the end cell. The root's domains
    // need no sort here, because the caller ordered the page's array before it was copied.
    for (uint32_t c = 1; c + 1 < cellSlots; ++c) {
        tagCellColor* cell = l->cells[c];
        if (!cell) continue;
        if (const uint32_t rc = Sort_domain_reading_order(cell->domains, cell->domainCount, 1))
            return rc | VUMOOCR_ERR_REQUEST;
    }
    // Counted again from the linked cells, so that the array is sized by the same test that fills
    // it below.
    uint64_t total = n;
    for (uint32_t c = 1; c + 1 < cellSlots; ++c)
        if (l->cells[c] && l->cells[c]->kind >= 0) total += l->cells[c]->domainCount;
    // With no domains inside cells, the present array is already the final one.
    if (total == n) return 0;
    auto* all = static_cast<tagDomainColor**>(GR_MALLOC(size_t(total) * sizeof(tagDomainColor*)));
    if (!all) return VUMOOCR_ERR_REQ_NOMEMORY;
    std::memcpy(all, l->domains, n * sizeof(tagDomainColor*));
    uint32_t at = n;
    for (uint32_t c = 1; c + 1 < cellSlots; ++c) {
        const tagCellColor* cell = l->cells[c];
        if (!cell || cell->kind < 0) continue;
        for (uint32_t k = 0; k < cell->domainCount; ++k) {
            tagDomainColor* d = cell->domains[k];
            // Text inside a cell changes from kind 0 to 10, which tells it apart from text lying
            // directly on the page. Code that looks for text after this point has to accept both
            // kinds, as listed and settleRegions do.
            if (d->kind == 0) d->kind = 10;
            all[at++] = d;
        }
    }
    // Only the appended part is sorted, so the page's own domains keep their order and their first
    // n positions. If the sort fails, the layout still has its old array.
    if (const uint32_t rc = Sort_cell_domain(l, all + n, at - n)) {
        GR_FREE(all);
        return rc | VUMOOCR_ERR_REQUEST;
    }
    GR_FREE(l->domains);
    l->domains = all;
    l->domainCount = at;
    return 0;
}

namespace {

bool listed(uint32_t kind) {
    return kind == 0 || kind == 1 || kind == 10;
}

// The page character list (step 13 of the flow).
} // namespace

// The page list has as many slots as the listed domains have characters, because each domain's
// last slot is given to a separator. Domains holding A B END and C END give 5 slots: A, B,
// DOMAIN_END, C, END. The domains' own END records stay in their chars arrays and do not appear in
// the page list.
extern "C" uint32_t assemblePageChars(VUMOOCR_LAYOUT_STRUCTURE* l) {
    uint64_t total = 0;
    for (uint32_t i = 0; i < l->domainCount; ++i) {
        tagDomainColor* d = l->domains[i];
        if (!listed(uint32_t(d->kind))) continue;
        // An empty domain gets one END character. The second pass relies on this, as it reads the
        // last character of each listed domain and replaces the slot it has just filled.
        if (d->charCount == 0) {
            tagCharColor* c = newChar(VUMOOCR_CODE_END);
            auto* array = static_cast<tagCharColor**>(GR_MALLOC(sizeof(tagCharColor*)));
            if (!c || !array) {
                if (c) GR_FREE(c);
                if (array) GR_FREE(array);
                return VUMOOCR_ERR_REQ_NOMEMORY;
            }
            array[0] = c;
            if (d->chars) GR_FREE(d->chars);
            d->chars = array;
            d->charCount = 1;
        }
        total += d->charCount;
    }
    if (total > UINT32_MAX / sizeof(void*)) return VUMOOCR_ERR_REQ_NOMEMORY;
    // Each listed domain counts at least one character by now, so zero means that no domain is
    // listed, and the page list stays empty.
    if (total == 0) return 0;
    l->chars = static_cast<tagCharColor**>(GR_CALLOC(size_t(total), sizeof(tagCharColor*)));
    if (!l->chars) return VUMOOCR_ERR_REQ_NOMEMORY;
    l->charCount = uint32_t(total);
    uint32_t at = 0;
    for (uint32_t i = 0; i < l->domainCount; ++i) {
        tagDomainColor* d = l->domains[i];
        if (!listed(uint32_t(d->kind))) continue;
        for (uint32_t k = 0; k < d->charCount; ++k) {
            tagCharColor* c = d->chars[k];
            c->owner = d;
            // Characters of a table domain keep their own orientation; the others take that of
            // their domain.
            if (d->kind != 1) c->orientation = d->orientation;
            l->chars[at++] = c;
        }
        tagCharColor* separator = newChar(VUMOOCR_CODE_DOMAIN_END);
        if (!separator) return VUMOOCR_ERR_REQ_NOMEMORY;
        separator->owner = d;
        // Puts the separator over the domain's last character in the page list only; that
        // character is still held by d->chars.
        l->chars[at - 1] = separator;
        tagCharColor* last = d->chars[d->charCount - 1];
        // Whatever code the last record held, it becomes the END that closes the domain's own
        // array.
        if (last->code != VUMOOCR_CODE_END) {
            last->code = VUMOOCR_CODE_END;
            last->real = 1;
        }
    }
    tagCharColor* end = newChar(VUMOOCR_CODE_END);
    if (!end) return VUMOOCR_ERR_REQ_NOMEMORY;
    // The owner has to be taken from the last separator before that record is freed. The text end
    // then takes its slot, so the list closes with END alone and not with DOMAIN_END and END.
    end->owner = l->chars[at - 1]->owner;
    GR_FREE(l->chars[at - 1]);
    l->chars[at - 1] = end;
    return 0;
}

extern "C" {

// Right and bottom never end up before left and top. With left 10 and right 20, dx = -15 gives 0
// and 5, and dx = -30 gives 0 and 0. An area pushed over an edge therefore shrinks.
void shiftOffsetArea(VUMOOCR_AREA* a, int32_t dx, int32_t dy) {
    if (!a) return;
    const int64_t l = std::clamp<int64_t>(int64_t(a->left) + dx, 0, 0xFFFF);
    const int64_t t = std::clamp<int64_t>(int64_t(a->top) + dy, 0, 0xFFFF);
    a->right = clamp16(std::max<int64_t>(int64_t(a->right) + dx, l));
    a->bottom = clamp16(std::max<int64_t>(int64_t(a->bottom) + dy, t));
    a->left = uint16_t(l);
    a->top = uint16_t(t);
}

// Borrows the area shift, so the ends should be ordered with x1 <= x2 and y1 <= y2: a second end
// lying before the first is raised to it.
void shiftOffsetLine(tagRuledLineColor* line, int32_t dx, int32_t dy) {
    if (!line) return;
    VUMOOCR_AREA a{line->x1, line->y1, line->x2, line->y2};
    shiftOffsetArea(&a, dx, dy);
    line->x1 = a.left;
    line->y1 = a.top;
    line->x2 = a.right;
    line->y2 = a.bottom;
}

// Each list is walked flat, without going down into cells. That reaches nested contents because
// assemblePageLists has put the cells, lines and domains of the tables into the page's lists. A
// record listed twice would be moved twice, so each must stand only once in its list.
void shiftOffsetLayoutStructure(VUMOOCR_LAYOUT_STRUCTURE* l, int32_t dx, int32_t dy) {
    if (!l) return;
    for (uint32_t i = 0; l->domains && i < l->domainCount; ++i) {
        tagDomainColor* d = l->domains[i];
        if (!d) continue;
        shiftOffsetArea(&d->area, dx, dy);
        for (uint32_t r = 0; r < d->rowCount; ++r)
            if (d->rows[r]) shiftOffsetArea(&d->rows[r]->area, dx, dy);
    }
    for (uint32_t c = 0; l->cells && c < l->cellCount; ++c) {
        tagCellColor* cell = l->cells[c];
        if (!cell) continue;
        shiftOffsetArea(&cell->area, dx, dy);
        for (int k = 0; cell->excluded && k < cell->excludedCount; ++k)
            shiftOffsetArea(&cell->excluded[k], dx, dy);
    }
    for (uint32_t k = 0; l->lines && k < l->lineCount; ++k)
        shiftOffsetLine(l->lines[k], dx, dy);
    for (uint32_t k = 0; l->corners && k < l->cornerCount; ++k)
        if (l->corners[k]) shiftOffsetArea(&l->corners[k]->area, dx, dy);
    for (uint32_t k = 0; l->rows && k < l->rowCount; ++k)
        if (l->rows[k]) shiftOffsetArea(&l->rows[k]->area, dx, dy);
    for (uint32_t k = 0; l->chars && k < l->charCount; ++k) {
        tagCharColor* c = l->chars[k];
        if (!c) continue;
        shiftOffsetArea(&c->imageArea, dx, dy);
        shiftOffsetArea(&c->recogArea, dx, dy);
    }
}

// Returns the domains in the cell and in all tables nested in it. The cells and lines of those
// tables are added to *cells and *lines, which the caller must set to zero first; the cell itself
// is not counted.
uint32_t CntDomainInCell(const tagCellColor* cell, uint32_t* cells, uint32_t* lines) {
    if (!cell) return 0;
    uint32_t n = cell->domainCount;
    for (uint32_t k = 0; k < cell->domainCount; ++k) {
        const tagDomainColor* d = cell->domains[k];
        if (!d || d->kind != 1) continue;
        *cells += d->cellCount;
        *lines += d->lineCount;
        for (uint32_t c = 0; c < d->cellCount; ++c)
            if (d->cells[c] && d->cells[c]->kind >= 0) n += CntDomainInCell(d->cells[c], cells, lines);
    }
    return n;
}

// Goes depth first: a table's lines are added before its cells, and the contents of a cell come
// right after it. Cells a and b, with a nested cell n in a, are listed as a, n, b. The counters
// are shared by all levels of the recursion, and the capacities stop the writing at the end of the
// arrays.
void LinkCellInCell(const tagCellColor* cell, tagCellColor** cellArray, tagRuledLineColor** lineArray,
                    uint32_t cellCapacity, uint32_t lineCapacity, uint32_t* nextCell, uint32_t* nextLine) {
    if (!cell) return;
    for (uint32_t k = 0; k < cell->domainCount; ++k) {
        const tagDomainColor* d = cell->domains[k];
        if (!d || d->kind != 1) continue;
        for (uint32_t r = 0; r < d->lineCount && *nextLine < lineCapacity; ++r)
            lineArray[(*nextLine)++] = d->lines[r];
        for (uint32_t c = 0; c < d->cellCount && *nextCell < cellCapacity; ++c) {
            tagCellColor* sub = d->cells[c];
            // A null cell still uses a slot, to match cellCount in the count, so readers of the
            // list must skip nulls.
            cellArray[(*nextCell)++] = sub;
            if (sub && sub->kind >= 0)
                LinkCellInCell(sub, cellArray, lineArray, cellCapacity, lineCapacity, nextCell, nextLine);
        }
    }
}

// A one-bit page is copied with 1 as black and magnification 1. For other depths the image starts
// out blank, with the size and magnification that ExtractTextParaUnlocked gives. On success the
// caller owns the bits and returns them through freePageTextImage.
uint32_t makePageTextImage(const VUMOOCR_BITMAP* bitmap, PageTextImage* out) {
    *out = PageTextImage{};
    const BITMAPINFO* bmi = bitmap->bitmapInfo;
    const int32_t w = bmi->bmiHeader.biWidth, h = std::abs(bmi->bmiHeader.biHeight);
    if (bmi->bmiHeader.biBitCount == 1) {
        // Rows are packed to whole bytes, while DIB rows are padded to 4: a width of 100 takes 13
        // bytes here and 16 in the DIB. That is why the copy goes row by row.
        const int32_t rowBytes = (w + 7) / 8;
        const size_t size = size_t(rowBytes) * size_t(h);
        auto* bits = static_cast<uint8_t*>(GR_MALLOC(size ? size : 1));
        if (!bits) return VUMOOCR_ERR_REQ_NOMEMORY;
        const auto* palette = reinterpret_cast<const uint8_t*>(bmi) + bmi->bmiHeader.biSize;
        // When palette entry 0 is black, the 0 bits are the black pixels, and the rows are
        // inverted to make 1 black.
        const bool invert = palette[0] == 0 && palette[1] == 0 && palette[2] == 0;
        // Keeps the used high bits of the last byte: for a width of 13, 13 % 8 = 5 and 0xFF << 3
        // gives 0xF8. Without this mask, the inversion would turn zero padding bits into black
        // pixels.
        const uint8_t tail = w % 8 == 0 ? 0xFF : uint8_t(0xFF << (8 - w % 8));
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* src = GetLinePointer(bmi, y);
            if (!src) {
                GR_FREE(bits);
                return VUMOOCR_ERR_REQ_NOMEMORY;
            }
            uint8_t* dst = bits + size_t(y) * size_t(rowBytes);
            if (!invert) {
                std::memcpy(dst, src, size_t(rowBytes));
                continue;
            }
            for (int32_t x = 0; x < rowBytes; ++x)
                dst[x] = uint8_t(~src[x]);
            if (rowBytes > 0) dst[rowBytes - 1] &= tail;
        }
        *out = PageTextImage{bits, w, h, rowBytes, size, 1};
        return 0;
    }
    TEXTIMG_PARA para{};
    unsigned tw = 0, th = 0, ts = 0;
    // Zero rows count as a failure too, because the row size below is found by dividing by th.
    if (ExtractTextParaUnlocked(unsigned(bitmap->resolution), w, unsigned(h), &para, &tw, &th, &ts) ||
        th == 0)
        return VUMOOCR_ERR_REQ_NOMEMORY;
    // Zeroed memory is an all-white page, as 1 is black.
    auto* bits = static_cast<uint8_t*>(GR_CALLOC(ts ? ts : 1, 1));
    if (!bits) return VUMOOCR_ERR_REQ_NOMEMORY;
    *out = PageTextImage{bits, int32_t(tw), int32_t(th), int32_t(ts / th), ts, para.expand};
    return 0;
}

void freePageTextImage(PageTextImage* image) {
    if (image && image->bits) GR_FREE(image->bits);
    // The record is reset so that a second call finds no bits to free.
    if (image) *image = PageTextImage{};
}

void freeResult(VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!result || !*result) return;
    vumo_ocr_free_document_structure(*result, nullptr);
    *result = nullptr;
}

} // extern "C"

namespace {

// Ties every region record to the text domain of its rectangle (one record a domain; the others are
// emptied), filters their words and has the region plug-in read them again when it is loaded. 0, or
// the filter's or the plug-in's word.
uint32_t settleRegions(const VUMOOCR_PAGE* page, const VUMOOCR_RECOGNIZE_PARAM* param,
                       VUMOOCR_LAYOUT_STRUCTURE* l, const PageTextImage* text, VUMOOCR_RECOG_REGION* records,
                       uint32_t count) {
    // Records are matched by rectangle and not by index, because the domains have been sorted and
    // extended since the records were made. This must run after assemblePageLists, which gives the
    // final array and the kind 10.
    std::vector<const tagDomainColor*> tied;
    for (uint32_t r = 0; r < count; ++r) {
        VUMOOCR_RECOG_REGION& g = records[r];
        int32_t found = -1;
        for (uint32_t i = 0; i < l->domainCount && found < 0; ++i) {
            const tagDomainColor* d = l->domains[i];
            if ((d->kind == 0 || d->kind == 10) && d->area.left == g.left && d->area.top == g.top &&
                d->area.right == g.right && d->area.bottom == g.bottom)
                found = int32_t(i);
        }
        // A record with no matching domain, or whose first match is already taken, is emptied in
        // place. The count and the positions of the other records do not change.
        if (found < 0 || std::find(tied.begin(), tied.end(), l->domains[found]) != tied.end()) {
            freeRecogRegion(&g);
            continue;
        }
        tied.push_back(l->domains[found]);
        // Points into the result, so the link holds only as long as the layout does; the index is
        // a position in the final domain array.
        g.domain = l->domains[found];
        g.domainIndex = found;
    }
    if (const uint32_t rc = checkRegionResult(page, param, records, int32_t(count))) return rc;
    if (!regionPluginReadsWords()) return 0;
    VUMOOCR_IMAGE image{};
    // The text image is magnified m times, so its resolution grows alike: 200 with m = 2 becomes
    // 400.
    image.resolution = uint16_t(page->bitmap->resolution * text->m);
    image.rowBytes = uint16_t(text->rowBytes);
    image.rows = uint16_t(text->rows);
    image.bits = text->bits;
    // The area names the last column and row inclusively, hence the - 1, held at 0 for an empty
    // image.
    image.area =
        VUMOOCR_AREA{0, 0, uint16_t(std::max(text->width - 1, 0)), uint16_t(std::max(text->rows - 1, 0))};
    return recogRegionsByPlugin(page, &image, param, text->m, records, int32_t(count));
}

} // namespace

namespace glyphread {
uint32_t (*gColourDomainOrder)(tagDomainColor** domains, uint32_t count) = nullptr;
} // namespace glyphread

namespace {
uint32_t segmentColourRecognition(const VUMOOCR_PAGE* page, VUMOOCR_RECOGNIZE_PARAM param,
                                  VUMOOCR_LAYOUT_STRUCTURE** result, void** regions, uint32_t* regionCount);
} // namespace

extern "C" {

// Returns 0 with a null *result when the progress function asks to stop, so callers must test the
// pointer as well as the word. The parameters are changed only in a local copy.
uint32_t ocr_segment_color_recognition(const VUMOOCR_PAGE* page, const VUMOOCR_RECOGNIZE_PARAM* param,
                                       VUMOOCR_LAYOUT_STRUCTURE** result, void** regions,
                                       uint32_t* regionCount) {
    if (!page || !page->bitmap || !param || !result) return VUMOOCR_ERR_NULL;
    VUMOOCR_RECOGNIZE_PARAM p = *param;
    *result = nullptr;
    if (regions) *regions = nullptr;
    if (regionCount) *regionCount = 0;
    // Layout analysis sees mode 4 for a request of 2. Further down, 4 becomes 0 for the Korean
    // character set or 2 otherwise, so the reading routines never get 4.
    if (p.mode == 2) p.mode = 4;
    if (const uint32_t rc = ocr_layout_analysis(page, p, result)) {
        *result = nullptr;
        return rc;
    }
    VUMOOCR_LAYOUT_STRUCTURE* l = *result;
    const VUMOOCR_BITMAP* bitmap = page->bitmap;
    const bool binary = bitmap->bitmapInfo->bmiHeader.biBitCount == 1;
    PageTextImage text{};
    // Blocks moved into table cells are listed both in their cell and in the page's array until they
    // are read; the array lets go of them before anything is released.
    std::vector<tagDomainColor*> moved;
    auto unlinkMoved = [&] {
        unlinkDomainRefs(l, moved.data(), uint32_t(moved.size()));
        moved.clear();
    };
    // Region records, when wanted: those of the table re-analyses, then one per domain.
    const bool wantRegions = regions && regionCount;
    std::vector<VUMOOCR_RECOG_REGION> tableRegions;
    VUMOOCR_RECOG_REGION* records = nullptr;
    uint32_t recordCount = 0, domainSlots = 0;
    // Covers both places where records can be: the vector while the tables are read, and the array
    // after that.
    auto freeRecords = [&] {
        for (VUMOOCR_RECOG_REGION& r : tableRegions)
            freeRecogRegion(&r);
        tableRegions.clear();
        freeRecogRegionAll(records, int32_t(recordCount));
        records = nullptr;
        recordCount = 0;
    };
    // The way out for everything before the page lists are built. The moved blocks must leave the
    // page's array before the result is freed, since their cells list them too.
    auto fail = [&](uint32_t rc) {
        freeRecords();
        unlinkMoved();
        freePageTextImage(&text);
        freeUnfixedTableResult(result);
        *result = nullptr;
        return rc;
    };
    if (makePageTextImage(bitmap, &text)) return fail(VUMOOCR_ERR_REQ_NOMEMORY);
    const bool korean = (glyphread::gCharSet & glyphread::kCharSetEucKr) != 0;
    if (p.mode == 4) p.mode = korean ? 0 : 2;

    // Every table area is read again as a page of its own, which finds its ruled lines and cells and
    // reads the cells' text. A progress function asking to stop leaves no result.
    const uint32_t firstPass = l->domainCount;
    // The bound is the count before the loop, so domains that a table's reading adds after the
    // page's own are not taken as tables to read again.
    for (uint32_t i = 0; i < firstPass; ++i) {
        if (l->domains[i]->kind != 1) continue;
        int32_t stopped = 0;
        const uint32_t rc =
            callTableRecognition2(nullptr, page, &p, l, i, &stopped, wantRegions ? &tableRegions : nullptr);
        if (!passes(rc)) return fail(rc);
        if (stopped) return fail(0);
    }
    if (ENGPRM_isRemoveOverlapTBs())
        if (const uint32_t rc = resolveCellTextOverlaps(l, firstPass, binary ? 1 : 0, &moved))
            return fail(rc);
    if (wantRegions) {
        // One slot for each domain, then the table records: 12 domains and 5 table records give
        // 17, with the table records at 12 to 16.
        domainSlots = l->domainCount;
        recordCount = domainSlots + uint32_t(tableRegions.size());
        records =
            static_cast<VUMOOCR_RECOG_REGION*>(GR_CALLOC(recordCount ? recordCount : 1, sizeof *records));
        if (!records) return fail(VUMOOCR_ERR_REQ_NOMEMORY);
        std::copy(tableRegions.begin(), tableRegions.end(), records + domainSlots);
        // The copied records in the array now own what they hold, so the vector is emptied without
        // freeRecogRegion; otherwise freeRecords would release the same contents twice.
        tableRegions.clear();
    }

    const bool fast = ENGPRM_isFastModeBinarization() != 0;
    for (uint32_t i = 0; i < l->domainCount; ++i) {
        tagDomainColor* d = l->domains[i];
        // Only text without characters is read here. Text that already has some, such as cell text
        // from the table step, is not read twice.
        if (d->kind != 0 || d->charCount != 0) continue;
        if (korean) d->orientation = 0;
        uint32_t rc = 0;
        // A text block of a one-bit page with given_G 255 is read with type 2 and gets no region
        // record; any other is read with type 0. Fast mode hands over the layout's text image, in
        // the second case only from a resolution of 320 up. The domainSlots test keeps a domain
        // from writing over the table records.
        if (binary && d->charColor.given_G == 255)
            rc = callBinaryRecognition(&text, page, &p, d, fast ? l->textImage : nullptr, nullptr, 2);
        else
            rc = callBinaryRecognition(&text, page, &p, d,
                                       fast && bitmap->resolution >= 320 ? l->textImage : nullptr,
                                       records && i < domainSlots ? &records[i] : nullptr, 0);
        if (!passes(rc)) return fail(rc);
        // Called after each block with the domain's own character array, not a copy. A return of 0
        // drops the whole result.
        if (p.progress) {
            VUMOOCR_PROCESS_INFO info{};
            info.kind = 0;
            info.chars = d->chars;
            info.count = int32_t(d->charCount);
            if (p.progress(&info) == 0) return fail(0);
        }
    }
    // Must come before the steps below: a moved block still in the page's array would be listed
    // once there and once more when assemblePageLists appends the cells' domains.
    unlinkMoved();
    if (const uint32_t rc = dropSecondReadings(l->domains, l->domainCount)) return fail(rc);
    const int32_t bigChar = ENGPRM_getBigCharTh();
    for (uint32_t i = 0; i < l->domainCount; ++i)
        changeTBtoFigureWithChildren(l->domains[i], bitmap, bigChar);
    if (const uint32_t rc = glyphread::gColourDomainOrder
                                ? glyphread::gColourDomainOrder(l->domains, l->domainCount)
                                : Sort_domain_reading_order(l->domains, l->domainCount, 1))
        return fail(rc | VUMOOCR_ERR_REQUEST);

    // From here on the cell list with its end cell may exist, so failures go through freeResult,
    // which frees that cell first, and no longer through fail.
    if (const uint32_t rc = assemblePageLists(l, bitmap)) {
        freeRecords();
        freePageTextImage(&text);
        freeResult(result);
        return rc;
    }
    if (records) {
        // Needs the text image, whose bits the plug-in reads, so it runs before that image is
        // freed.
        if (const uint32_t rc = settleRegions(page, &p, l, &text, records, recordCount)) {
            freeRecords();
            freePageTextImage(&text);
            freeResult(result);
            return rc;
        }
        *regions = records;
        *regionCount = recordCount;
        // The records now belong to the caller, and the local pointer lets go of them.
        records = nullptr;
        recordCount = 0;
    }
    freePageTextImage(&text);
    if (const uint32_t rc = assemblePageChars(l)) {
        freeResult(result);
        return rc;
    }
    // The rows have served their purpose by now. They are dropped last, and the result keeps the
    // characters without row links.
    for (uint32_t i = 0; i < l->domainCount; ++i)
        freeRows(l->domains[i]);
    if (l->rows) GR_FREE(l->rows);
    l->rows = nullptr;
    l->rowCount = 0;
    return 0;
}

uint32_t vumo_ocr_segment_color_recognition_extOcr(const VUMOOCR_PAGE* page, VUMOOCR_RECOGNIZE_PARAM param,
                                                   VUMOOCR_LAYOUT_STRUCTURE** result, void** regions,
                                                   uint32_t* regionCount) {
    // Held for the whole call, since the work reads and changes engine parameters. The release of
    // a failed result takes the same lock again on this thread, so it has to be re-entrant.
    glyphread::EntryLock lock(glyphread::engineMutex());
    // The older build times the call with its profiler and writes the table after it.
    const glyphread::ProfilerHooks& profile = glyphread::gProfilerHooks;
    if (profile.start) profile.start("vumo_ocr_segment_color_recognition");
    const uint32_t rc = segmentColourRecognition(page, param, result, regions, regionCount);
    if (profile.end) profile.end("vumo_ocr_segment_color_recognition");
    if (profile.write) profile.write("vumo_ocr_segment_color_recognition_profile.csv");
    return rc;
}

uint32_t vumo_ocr_segment_color_recognition(const VUMOOCR_PAGE* page, VUMOOCR_RECOGNIZE_PARAM param,
                                            VUMOOCR_LAYOUT_STRUCTURE** result) {
    // Null region pointers turn the region records off.
    return vumo_ocr_segment_color_recognition_extOcr(page, param, result, nullptr, nullptr);
}

} // extern "C"

namespace {

uint32_t segmentColourRecognition(const VUMOOCR_PAGE* page, VUMOOCR_RECOGNIZE_PARAM param,
                                  VUMOOCR_LAYOUT_STRUCTURE** result, void** regions, uint32_t* regionCount) {
    if (const uint32_t rc =
            PrmChkSegmentColorRecognition(page, &param, reinterpret_cast<void* const*>(result)))
        return rc;
    // Only modes 0, 1 and 4 are accepted from outside; the turning of 2 into 4 serves direct
    // callers of the inner routine.
    if (param.dictionaryType == 0 || (param.mode != 0 && param.mode != 1 && param.mode != 4)) {
        *result = nullptr;
        return VUMOOCR_ERR_ARGUMENT;
    }
    if (regions) *regions = nullptr;
    if (regionCount) *regionCount = 0;
    // The page's work changes these two; the caller's values come back on every path.
    ParamGuard keepLabels("TblMaxLabel");
    ParamGuard keepBinarize("UseOriginalForPartBinarize");
    // The limit is raised only when it is 0; a value set by the caller stays in force.
    if (ENGPRM_getTableMaxLabel() == 0) vumo_ocr_set_engine_param("TblMaxLabel", "64000");
    vumo_ocr_set_engine_param("UseOriginalForPartBinarize", "true");

    // Works on a copy of the record, so the caller's area stays as it was; the pixels are still
    // shared.
    VUMOOCR_BITMAP record = *page->bitmap;
    const BITMAPINFOHEADER& h = record.bitmapInfo->bmiHeader;
    // A right or bottom of 0 means up to the edge, and the last index is inclusive: a width of
    // 1000 gives 999. The height may be negative for a top-down DIB, hence the absolute value.
    if (record.area.right == 0) record.area.right = uint16_t(h.biWidth > 0 ? h.biWidth - 1 : 0);
    if (record.area.bottom == 0)
        record.area.bottom = uint16_t(h.biHeight != 0 ? std::abs(h.biHeight) - 1 : 0);
    VUMOOCR_PAGE local{&record, nullptr, 0};
    BITMAPINFO* cut = nullptr;
    const int32_t dx = record.area.left, dy = record.area.top;
    // The page is cut only when the area starts away from the corner. A smaller right or bottom
    // alone is passed on in the record's area.
    if (dx != 0 || dy != 0) {
        // RECT ends are exclusive, so 1 is added: columns 100 to 299 become 100 and 300, which is
        // 200 columns.
        const RECT rect{record.area.left, record.area.top, LONG(record.area.right) + 1,
                        LONG(record.area.bottom) + 1};
        cut = CutBITMAPINFO(record.bitmapInfo, &rect);
        if (!cut) {
            *result = nullptr;
            return VUMOOCR_ERR_REQ_NOMEMORY;
        }
        record = VUMOOCR_BITMAP{};
        record.size = sizeof(VUMOOCR_BITMAP);
        record.bitmapInfo = cut;
        record.area = VUMOOCR_AREA{0, 0, uint16_t(cut->bmiHeader.biWidth - 1),
                                   uint16_t(std::abs(cut->bmiHeader.biHeight) - 1)};
        // Takes the horizontal pixels per metre, or the vertical ones when the first is not
        // positive, or else 0.
        const int32_t ppm = cut->bmiHeader.biXPelsPerMeter > 0
                                ? cut->bmiHeader.biXPelsPerMeter
                                : std::max<int32_t>(cut->bmiHeader.biYPelsPerMeter, 0);
        // 3937 pixels per metre are 100 dpi, so 11811 gives 300 and 7874 gives 200.
        record.resolution = int32_t(std::lround(double(ppm) * 100.0 / 3937.0));
    }
    const bool wantRegions = ENGPRM_isRegionRecogByExtOcr() && regions && regionCount;
    uint32_t rc = ocr_segment_color_recognition(&local, &param, result, wantRegions ? regions : nullptr,
                                                wantRegions ? regionCount : nullptr);
    // The result was measured on the cut, so it is moved back to page coordinates. After a stop
    // *result is null, which the shift accepts.
    if (cut && rc == 0) shiftOffsetLayoutStructure(*result, dx, dy);
    // A bare code with nothing in its high half is turned into a request error word; 0 and words
    // with a high half pass unchanged.
    if (rc >= 1 && rc <= 0xFFFF) {
        int32_t code = int32_t(rc);
        rc = MakeErrCode(&code, VUMOOCR_ERR_REQUEST);
    }
    if (cut) FreeBITMAPINFOUtilBuffer(cut);
    return rc;
}

} // namespace

extern "C" {

void vumo_ocr_free_document_structure(VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_LOGICAL_STRUCTURE* logical) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    // Comes before the general release because the end cell belongs to no table and is reached
    // only through the page's cell list.
    freeSentinel(layout);
    ocr_free_document_structure(layout, logical);
}

} // extern "C"
