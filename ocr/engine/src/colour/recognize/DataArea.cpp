/*
 * Runs recognition a second time on the data items of logical trees and swaps the new reading into
 * each item. Both entry points walk the trees and differ in where they find keyword definitions,
 * which they pass down as a lookup function. For an item, the definitions are merged into a list
 * of permitted codes, a text image of its box is chosen or made, the engine reads it, and the
 * result is mapped back to page coordinates. Old contents are released after the replacement is
 * complete, so a failed item stays as it was.
 */
#include "colour/recognize/DataArea.h"

#include "api/EngineParams.h"
#include "api/Results.h"
#include "colour/recognize/ColourUtil.h"
#include "compat/ShiftJis.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"
#include "logstructure/MetaLogical1.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Running out of memory for the text ends the whole run.
constexpr int32_t kTextMemory = 1;
// Running out of memory for the records costs one item: recogniseItem turns this code into 0 and
// the run goes on.
constexpr int32_t kRecordMemory = 0x10001;

// dataAreaSetResult counts groups and splits rows with this same test; the two must agree, or the
// row array would have the wrong size.
bool isLineEnd(uint16_t c) {
    return c == 10 || c == 11 || c == 12 || c == 0xFFFE;
}

// The linear search keeps the order of first insertion, which callers see in the final code list.
void addOnce(std::vector<uint16_t>& list, uint16_t c) {
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
}

// Turns a category into Shift JIS codes: one-byte values for digits, letters and signs, two-byte
// values for kana. Codes without a case add nothing.
void addCategory(std::vector<uint16_t>& list, int category) {
    auto range = [&](uint16_t from, uint16_t to) {
        for (uint32_t c = from; c <= to; ++c)
            addOnce(list, uint16_t(c));
    };
    switch (category) {
    case 1:
        range('0', '9');
        break;
    case 2:
        range('a', 'z');
        range('A', 'Z');
        break;
    case 3:
        addOnce(list, '.');
        addOnce(list, ',');
        break;
    case 4:
        addOnce(list, '-');
        break;
    case 5:
        range(0x829F, 0x82F1);
        break;
    case 6:
        range(0x8340, 0x8396);
        break;
    default:
        break;
    }
}

// The character records belong to item->chars; the rows hold pointers to the same records. So a
// row gives up its pointer array and itself, but not the records, which would otherwise be freed
// twice. The item's text is left to the caller.
void freeRecords(VUMOOCR_LOGICAL_STRING* item) {
    for (int32_t i = 0; item->chars && i < item->charCount; ++i)
        GR_FREE(item->chars[i]);
    GR_FREE(item->chars);
    for (int32_t i = 0; item->rows && i < item->rowCount; ++i)
        if (item->rows[i]) {
            GR_FREE(item->rows[i]->chars);
            GR_FREE(item->rows[i]);
        }
    GR_FREE(item->rows);
    item->chars = nullptr;
    item->rows = nullptr;
    item->charCount = item->rowCount = 0;
}

// The text image of an area: the page result's own (not to be freed), or one made here from the
// page bitmap cut to the area. factor and the offset map text-image pixels back to the page.
struct AreaImage {
    VUMOOCR_IMAGE image{};
    // Stays null while the image is borrowed from the layout, so the destructor leaves the
    // layout's bits alone. Pass this struct by reference: a copy would free the same buffer again.
    uint8_t* owned = nullptr;
    int32_t factor = 1, dx = 0, dy = 0;
    ~AreaImage() { GR_FREE(owned); }
};

// Prefers the layout's ready text image and marks the area inside it; without one it cuts the area
// out of the page bitmap. The caller needs the factor and offset left in out to turn result
// rectangles back into page coordinates.
bool makeAreaImage(VUMOOCR_BITMAP** bitmap, const VUMOOCR_LAYOUT_STRUCTURE* layout, const VUMOOCR_AREA& a,
                   AreaImage& out) {
    if (layout && layout->textImage && layout->textImage->bits && layout->textImageParam &&
        layout->textImageParam->expand > 0) {
        const int f = layout->textImageParam->expand;
        const VUMOOCR_IMAGE& t = *layout->textImage;
        // The right limit comes from the row bytes, so it includes padding bits at the end of a
        // row.
        const int maxX = t.rowBytes * 8 - 1, maxY = t.rows - 1;
        // An area that starts beyond the image has nothing to read; one that merely ends beyond it
        // is clipped below.
        if (f * a.left > maxX || f * a.top > maxY) return false;
        out.image = t;
        // Right and bottom are inclusive, hence the +1 before and the -1 after scaling: with f =
        // 2, page columns 10 to 19 become 20 to 39. The offset stays 0 because this image covers
        // the page from its origin.
        out.image.area = VUMOOCR_AREA{uint16_t(f * a.left), uint16_t(f * a.top),
                                      uint16_t(std::min(f * (a.right + 1) - 1, maxX)),
                                      uint16_t(std::min(f * (a.bottom + 1) - 1, maxY))};
        out.factor = f;
        return true;
    }
    if (!bitmap || !*bitmap || !(*bitmap)->bitmapInfo || (*bitmap)->resolution <= 0) return false;
    out.owned = areaTextImage((*bitmap)->bitmapInfo, (*bitmap)->resolution, &a, &out.image, &out.factor);
    if (!out.owned) return false;
    // The cut image starts at its own 0,0, so the area's corner has to be added to each result.
    out.dx = a.left, out.dy = a.top;
    return true;
}

// Reads one area under the character limit; the characters in *chars. False when nothing was read.
bool recogLimitCategory(VUMOOCR_BITMAP** bitmap, const VUMOOCR_RECOGNIZE_PARAM* param,
                        const VUMOOCR_LAYOUT_STRUCTURE* layout, const VUMOOCR_AREA& area,
                        const std::vector<uint16_t>& allowed, std::vector<VUMOOCR_CHAR>* chars,
                        AreaImage& image) {
    if (!makeAreaImage(bitmap, layout, area, image)) return false;
    // Zeroed values stand when the caller gives no parameters.
    VUMOOCR_PARAM p{};
    if (param) {
        p.mode = std::min<uint8_t>(param->mode, 2);
        p.category = param->dictionaryType;
        p.postProcess = param->flag;
    }
    // The allowed codes restrict the reading; the caller's categories stay, as the engine reads a code
    // list only inside its categories.
    VUMOOCR_RESULT_SIZE size{};
    // Reading takes two calls: this one reports the sizes, vumo_ocr_result then fills buffers of
    // that size. An empty list goes in as a null pointer and means no limit.
    const uint32_t rc = vumo_ocr_text3(&size, allowed.empty() ? nullptr : allowed.data(),
                                       uint16_t(allowed.size()), image.image, p);
    if (rc != 0 || size.charCount == 0) {
        VUMOOCR_RESULT drop{};
        // A successful reading without characters is still collected, into an empty record, so
        // that each successful vumo_ocr_text3 is followed by one vumo_ocr_result.
        if (rc == 0) vumo_ocr_result(&drop);
        return false;
    }
    chars->resize(size.charCount);
    VUMOOCR_RESULT got{};
    got.chars = chars->data();
    got.charCount = size.charCount;
    if (vumo_ocr_result(&got) != 0) return false;
    // The count is taken again from the filled result, and the list is cut to it.
    chars->resize(got.charCount);
    return !chars->empty();
}

// The allowed characters of an item under its keyword references, from the alternatives the version
// finds for a keyword number.
template <typename Alternatives>
bool allowedOf(const VUMOOCR_LOGICAL_STRING* item, Alternatives alternativesOf,
               std::vector<uint16_t>* allowed) {
    allowed->clear();
    // The engine switch leaves the list empty, which the reading takes as no limit.
    if (ENGPRM_isNoLimitCategoryInRecognizeDataArea()) return true;
    std::vector<const VUMOOCR_HIER_REGULAR_EXP*> all;
    // Definitions of all owners are pooled, so an item referred to by two keywords may hold the
    // characters of either, and a no-limit category in one lifts the limit for both.
    for (int32_t k = 0; k < item->ownerCount; ++k)
        if (const VUMOOCR_LOGICAL_NODE* ref = item->owners[k]) alternativesOf(ref->metaNodeId, all);
    uint16_t* codes = nullptr;
    int32_t count = 0;
    // A failure here makes the caller skip the item rather than read it without its limit.
    if (dataAreaAllowedCharacters(all.data(), int32_t(all.size()), &codes, &count) != 0) return false;
    allowed->assign(codes, codes + count);
    GR_FREE(codes);
    return true;
}

template <typename Alternatives>
int32_t recogniseItem(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                      VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_LOGICAL_STRING* item,
                      Alternatives alternativesOf) {
    // The first owner decides whether this is a data item: its node type must be 1. These checks
    // also guard the owners array that allowedOf walks.
    if (!item || item->ownerCount < 1 || !item->owners || !item->owners[0] || item->owners[0]->nodeType != 1)
        return 0;
    std::vector<uint16_t> allowed;
    if (!allowedOf(item, alternativesOf, &allowed)) return 0;
    // The item's box is its only area.
    std::vector<VUMOOCR_CHAR> chars;
    AreaImage image;
    if (!recogLimitCategory(bitmap, param, layout, item->area, allowed, &chars, image)) return 0;
    const int32_t r =
        dataAreaSetResult(item, chars.data(), int32_t(chars.size()), image.dx, image.dy, image.factor);
    // Anything but a text allocation failure counts as done, so one unreadable item does not stop
    // the others.
    return r == kTextMemory ? kTextMemory : 0;
}

} // namespace

GR_BEGIN_C

int32_t getLogicalCharCount(const char* text) {
    if (!text) return 0;
    int32_t n = 0;
    // A lead byte directly before the terminator counts as a single character, so the pointer
    // cannot step over the end. The bytes 82 A0 41 (hex) give 2 characters.
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++n)
        p += glyphread::compat::isShiftJisLeadByte(*p) && p[1] ? 2 : 1;
    return n;
}

uint32_t getLogicalCharAt(const char* text, int32_t index) {
    if (!text || index < 0) return 0;
    // Steps exactly as getLogicalCharCount does, so indexes below that count hit a character. For
    // the bytes 82 A0 41 (hex), index 0 gives 0x82A0 and index 1 gives 0x41.
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; --index) {
        const bool wide = glyphread::compat::isShiftJisLeadByte(*p) && p[1];
        if (index == 0) return wide ? uint32_t(p[0]) * 256 + p[1] : p[0];
        p += wide ? 2 : 1;
    }
    return 0;
}

// Gathers categories, literals and extra codes from all alternatives first, then builds the list
// in that fixed order. Category 1 with the literal "A*1" gives 11 codes: the ten digits and "A",
// as "*" is skipped and "1" is already there.
int32_t dataAreaAllowedCharacters(const VUMOOCR_HIER_REGULAR_EXP* const* alternatives, int32_t count,
                                  uint16_t** codes, int32_t* codeCount) {
    *codes = nullptr;
    *codeCount = 0;
    bool categories[9] = {};
    bool any = false;
    std::vector<const char*> literals;
    std::vector<const VUMOOCR_REGULAR_EXP*> extra;
    for (int32_t a = 0; a < count; ++a) {
        const VUMOOCR_HIER_REGULAR_EXP* alt = alternatives[a];
        for (int32_t e = 0; alt && e < alt->elementCount; ++e) {
            const VUMOOCR_REGULAR_EXP& p = alt->elements[e];
            for (int32_t k = 0; p.categories && k < p.categoryCount; ++k) {
                const uint8_t c = p.categories[k];
                // Returning from inside the scan is fine because nothing has been allocated and
                // the outputs are already null and 0.
                if (c == 7 || c == 8) return 0; // no limit
                if (c < 9) categories[c] = true;
                // Set for codes outside the table too; they count as a category although they add
                // no characters.
                any = true;
            }
            if (p.pattern) literals.push_back(p.pattern);
            if (p.codes && p.codeCount > 0) extra.push_back(&p);
        }
    }
    // Literals and extra codes do not make a limit by themselves; they extend one set by a
    // category.
    if (!any) return 0;
    std::vector<uint16_t> list;
    for (int c = 1; c < 9; ++c)
        if (categories[c]) addCategory(list, c);
    for (const char* text : literals)
        for (int32_t i = 0, n = getLogicalCharCount(text); i < n; ++i)
            if (const uint32_t ch = getLogicalCharAt(text, i); ch != '*') addOnce(list, uint16_t(ch));
    for (const VUMOOCR_REGULAR_EXP* p : extra)
        for (int32_t i = 0; i < p->codeCount; ++i)
            addOnce(list, p->codes[i]);
    // Reached when the categories given have no characters and nothing else was added; the empty
    // list again means no limit.
    if (list.empty()) return 0;
    *codes = static_cast<uint16_t*>(GR_MALLOC(list.size() * sizeof(uint16_t)));
    if (!*codes) return kRecordMemory;
    std::copy(list.begin(), list.end(), *codes);
    *codeCount = int32_t(list.size());
    return 0;
}

// Builds text, records and rows completely before touching the item. Records and rows come from
// the same character sequence, and the rows point into the records.
int32_t dataAreaSetResult(VUMOOCR_LOGICAL_STRING* item, const VUMOOCR_CHAR* chars, int32_t count, int32_t dx,
                          int32_t dy, int32_t factor) {
    if (!item || count <= 0) return 0;
    // Keeps the divisions in the page mapping away from zero.
    if (factor <= 0) factor = 1;
    std::string text;
    int32_t ends = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t c = chars[i].cand[0].code;
        ends += isLineEnd(c);
        // Line ends and codes from 0xFFFD up stay out of the text but still get a record below, so
        // text length and charCount can differ.
        if (c == 10 || c == 11 || c == 12 || c >= 0xFFFD) continue;
        // High byte first gives the Shift JIS byte order that getLogicalCharAt reads back.
        if (c >= 256) text.push_back(char(c >> 8));
        text.push_back(char(c & 0xFF));
    }
    if (text.empty()) return 0; // the item keeps its text
    // Characters after the last line end make a group of their own.
    const int32_t groups = ends + (isLineEnd(chars[count - 1].cand[0].code) ? 0 : 1);
    // Allocated first, so this failure can return with nothing else to release.
    auto* copy = static_cast<char*>(GR_MALLOC(text.size() + 1));
    if (!copy) return kTextMemory;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    // Zeroed arrays let the cleanup below tell filled slots from unfilled ones after a partial
    // failure.
    auto** records = static_cast<tagCharColor**>(GR_CALLOC(size_t(count), sizeof(tagCharColor*)));
    auto** rows = static_cast<VUMOOCR_LOGICAL_ROW**>(GR_CALLOC(size_t(groups), sizeof(VUMOOCR_LOGICAL_ROW*)));
    bool ok = records && rows;
    // Undoes the scaling, then adds the area's corner: with factor 2 and dx 100, image column 41
    // becomes 41 / 2 + 100 = 120.
    auto page = [&](VUMOOCR_AREA r) {
        return VUMOOCR_AREA{uint16_t(r.left / factor + dx), uint16_t(r.top / factor + dy),
                            uint16_t(r.right / factor + dx), uint16_t(r.bottom / factor + dy)};
    };
    for (int32_t i = 0; ok && i < count; ++i) {
        auto* c = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
        if (!(ok = c != nullptr)) break;
        const VUMOOCR_CHAR& ch = chars[i];
        c->code = ch.cand[0].code;
        c->real = ch.cand[0].distance;
        // The best candidate went into code and real; the following ones fill moreCands, whose
        // size sets how many are copied.
        std::memcpy(c->moreCands, ch.cand + 1, sizeof c->moreCands);
        c->attribute = ch.certainty;
        c->imageArea = page(ch.rect);
        c->recogArea = page(ch.rect2);
        records[i] = c;
    }
    for (int32_t g = 0, i = 0; ok && g < groups; ++g) {
        auto* row = static_cast<VUMOOCR_LOGICAL_ROW*>(GR_CALLOC(1, sizeof(VUMOOCR_LOGICAL_ROW)));
        int32_t end = i;
        // The group runs up to the next line end or the end of the result. Two line ends in a row
        // give a group without characters.
        while (end < count && !isLineEnd(chars[end].cand[0].code))
            ++end;
        if (row && end > i)
            row->chars = static_cast<tagCharColor**>(GR_CALLOC(size_t(end - i), sizeof(tagCharColor*)));
        // An empty group rightly has no character array, so a null array is a failure only when
        // end > i.
        if (!(ok = row && (end == i || row->chars))) {
            // This row is not in rows yet, so the cleanup below would miss it.
            GR_FREE(row);
            break;
        }
        // Starts as an inverted box so that the first character's rectangle replaces all four
        // sides.
        row->area = VUMOOCR_AREA{0xFFFF, 0xFFFF, 0, 0};
        for (int32_t k = i; k < end; ++k) {
            const VUMOOCR_AREA& r = records[k]->imageArea;
            row->area =
                VUMOOCR_AREA{std::min(row->area.left, r.left), std::min(row->area.top, r.top),
                             std::max(row->area.right, r.right), std::max(row->area.bottom, r.bottom)};
            row->chars[row->charCount++] = records[k];
        }
        // Without characters the inverted box would remain; it is cleared to zeros.
        if (row->charCount == 0) row->area = VUMOOCR_AREA{};
        rows[g] = row;
        // Steps over the line end, whose record stays in records but belongs to no row.
        i = end + 1;
    }
    if (!ok) {
        // Records are freed through this array alone; the rows below release just their pointer
        // arrays.
        for (int32_t i = 0; records && i < count; ++i)
            GR_FREE(records[i]);
        for (int32_t g = 0; rows && g < groups; ++g)
            if (rows[g]) {
                GR_FREE(rows[g]->chars);
                GR_FREE(rows[g]);
            }
        GR_FREE(records);
        GR_FREE(rows);
        GR_FREE(copy);
        return kRecordMemory;
    }
    // Nothing can fail from here on, so the old contents can go and the item takes ownership of
    // the new arrays.
    freeRecords(item);
    GR_FREE(item->text);
    item->text = copy;
    item->chars = records;
    item->charCount = count;
    item->rows = rows;
    item->rowCount = groups;
    return 0;
}

int32_t vumo_ocr_recognize_data_area(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                     VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_LOGICAL_TREE** trees,
                                     int32_t count, VUMOOCR_KEYWORD* keywords) {
    if (count <= 0 || !trees) return 0;
    // Looks a keyword up by its id and appends the candidates of all its strings. The search ends
    // at the first node with that number, so a later duplicate is ignored.
    auto alternativesOf = [keywords](int32_t number, std::vector<const VUMOOCR_HIER_REGULAR_EXP*>& out) {
        for (int32_t n = 0; keywords && n < keywords->nodeCount; ++n) {
            const MetaLogicalNode* node = keywords->nodes[n];
            if (!node || node->id != number) continue;
            for (int32_t s = 0; s < node->stringCount; ++s)
                for (int32_t a = 0; node->strings[s] && a < node->strings[s]->dataCandCount; ++a)
                    out.push_back(&node->strings[s]->dataCands[a]);
            return;
        }
    };
    // Items sit directly in the tree's string list here. A stop for lack of memory leaves the
    // items already handled with their new contents.
    for (int32_t t = 0; t < count; ++t)
        for (uint32_t i = 0; trees[t] && i < trees[t]->stringCount; ++i)
            if (recogniseItem(bitmap, param, layout, trees[t]->strings[i], alternativesOf))
                return kTextMemory;
    return 0;
}

int32_t vumo_ocr_recognize_data_area_ver2(VUMOOCR_BITMAP** bitmap, VUMOOCR_RECOGNIZE_PARAM* param,
                                          VUMOOCR_LAYOUT_STRUCTURE* layout, VUMOOCR_LOGICAL_TREE** trees,
                                          int32_t count, VUMOOCR_META_LOGICAL_STRUCTURE* keywords) {
    if (count <= 0 || !trees) return 0;
    // Same lookup as in version 1, but nodes match by metaNodeId and a candidate points to its
    // expression, so null ones are skipped.
    auto alternativesOf = [keywords](int32_t number, std::vector<const VUMOOCR_HIER_REGULAR_EXP*>& out) {
        for (int32_t n = 0; keywords && n < keywords->nodeCount; ++n) {
            const VUMOOCR_META_LOGICAL_NODE* node = keywords->nodes[n];
            if (!node || node->metaNodeId != number) continue;
            for (int32_t s = 0; s < node->stringCount; ++s)
                for (int32_t a = 0; node->strings[s] && a < node->strings[s]->dataCandCount; ++a)
                    if (node->strings[s]->dataCands[a].exp) out.push_back(node->strings[s]->dataCands[a].exp);
            return;
        }
    };
    // Version 2 trees hold their data items in groups: each node's strings.
    for (int32_t t = 0; t < count; ++t)
        for (int32_t g = 0; trees[t] && g < trees[t]->nodeCount; ++g) {
            const VUMOOCR_LOGICAL_NODE* group = trees[t]->nodes[g];
            for (int32_t i = 0; group && i < group->stringCount; ++i)
                if (recogniseItem(bitmap, param, layout, group->strings[i], alternativesOf))
                    return kTextMemory;
        }
    return 0;
}

GR_END_C
