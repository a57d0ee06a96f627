// Editing of a result's character list (erasing, merging, duplicates) and the character and
// rectangle tests that go with it.
#include <cstring>

#include "forms/extractword/ExtRecords.h"
#include "forms/keyword/KeyWord.h"
#include "glyphread/Memory.h"

namespace {

// Separators that do not count as a character between two rectangles.
constexpr uint16_t coc_nontarget[6] = {0x8146, 0x3A, 0x8175, 0xA2, 0x8176, 0xA3};

// Edits the character lists of page results and answers geometric questions about them. Deleting
// takes two steps: a dropped record is zeroed, which makes code 0 the mark of an erased character,
// and one compaction pass then removes the marked records from the rows and from the list. Rows
// and list point at the same records, so a function that erases must compact before it returns.
// Codes are compared after HalfToFull, so a difference in width alone does not keep two readings
// apart. Merging builds a new pointer array and leaves both results' own lists in place.
bool sameArea(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The comparisons are inclusive: a rectangle with right 20 touches one with left 20, which
// overlapsStrictly would reject.
bool touches(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool overlapsStrictly(const VUMOOCR_AREA& c, const VUMOOCR_AREA& r) {
    return c.left < r.right && c.right > r.left && c.top < r.bottom && c.bottom > r.top;
}

void erase(tagCharColor* c) {
    std::memset(c, 0, sizeof(*c));
}

// Drops the erased characters: from the rows' lists (not freed), then from the result's list
// (freed).
void compact(VUMOOCR_LAYOUT_STRUCTURE* r) {
    // Rows go first because they point at the records the second loop frees; in the other order
    // the code test would read freed memory.
    for (uint32_t i = 0; i < r->rowCount && r->rows; ++i) {
        tagRowColor* row = r->rows[i];
        if (!row || !row->chars) continue;
        uint32_t kept = 0;
        for (uint32_t k = 0; k < row->charCount; ++k)
            if (row->chars[k] && row->chars[k]->code != 0) row->chars[kept++] = row->chars[k];
        for (uint32_t k = kept; k < row->charCount; ++k)
            row->chars[k] = nullptr;
        // A row that loses all its characters stays in the result with a count of 0, so rowCount
        // and the row positions do not change.
        row->charCount = kept;
    }
    if (!r->chars) return;
    uint32_t kept = 0;
    for (uint32_t k = 0; k < r->charCount; ++k) {
        tagCharColor* c = r->chars[k];
        if (c && c->code != 0) {
            r->chars[kept++] = c;
        } else {
            GR_FREE(c);
        }
    }
    for (uint32_t k = kept; k < r->charCount; ++k)
        r->chars[k] = nullptr;
    r->charCount = kept;
}

uint32_t ceilDiv(uint32_t v, uint32_t f) {
    return (v + f - 1) / f;
}

} // namespace

extern "C" {

// Tests Shift-JIS ranges: half-width katakana, hiragana, full-width katakana, and kanji from
// 0x889F on. Only the low 16 bits count. Code 0, ASCII and full-width Latin letters such as 0x8260
// fall outside.
int32_t ext_CheckJapaneseCode(uint32_t code) {
    const uint32_t c = code & 0xFFFF;
    return (c >= 0xA6 && c <= 0xDD) || (c >= 0x829F && c <= 0x82F2) || (c >= 0x8340 && c <= 0x8396) ||
           (c >= 0x889F && c <= 0xFC4B);
}

// Only pointers are merged, the result's characters first and the added ones after them. The
// records stay listed in their own results too, so freeing them through both lists would free them
// twice. The new array is the caller's.
int32_t ext_AddOcrCharacter(VUMOOCR_LAYOUT_STRUCTURE** result, VUMOOCR_LAYOUT_STRUCTURE** added,
                            tagCharColor*** chars, uint32_t* count) {
    if (!result || !*result || !added || !*added || !chars || !count) return 0x10000;
    VUMOOCR_LAYOUT_STRUCTURE* r = *result;
    VUMOOCR_LAYOUT_STRUCTURE* a = *added;
    // This runs before the allocation, so the added characters have lost their owner even when
    // 0x10001 is returned.
    for (uint32_t i = 0; i < a->charCount && a->chars; ++i)
        if (a->chars[i]) a->chars[i]->owner = nullptr;
    const uint32_t total = r->charCount + a->charCount;
    // At least one slot is requested, so two empty results still give a non-null array with count
    // 0.
    auto* merged = static_cast<tagCharColor**>(GR_CALLOC(total ? total : 1, sizeof(tagCharColor*)));
    if (!merged) return 0x10001;
    uint32_t n = 0;
    for (uint32_t i = 0; i < r->charCount; ++i)
        merged[n++] = r->chars ? r->chars[i] : nullptr;
    for (uint32_t i = 0; i < a->charCount; ++i)
        merged[n++] = a->chars ? a->chars[i] : nullptr;
    *chars = merged;
    *count = total;
    return 0;
}

int32_t ext_DeleteEnglishCharacter(VUMOOCR_LAYOUT_STRUCTURE* result) {
    if (!result) return 0;
    for (uint32_t i = 0; i < result->charCount && result->chars; ++i) {
        tagCharColor* c = result->chars[i];
        // Both the code and the first further candidate must be Japanese. A character without that
        // candidate has code 0 there and is erased as well.
        if (c && (!ext_CheckJapaneseCode(c->code) || !ext_CheckJapaneseCode(c->moreCands[0].code))) erase(c);
    }
    compact(result);
    return 0;
}

int32_t ext_DeleteEquivalentCharacter(VUMOOCR_LAYOUT_STRUCTURE* result) {
    if (!result) return 0;
    for (uint32_t i = 0; i < result->charCount && result->chars; ++i) {
        tagCharColor* c = result->chars[i];
        if (!c || c->code == 0) continue;
        const uint16_t full = HalfToFull(c->code);
        // Comparing only with later entries keeps the first of several equal characters in the
        // same rectangle.
        for (uint32_t j = i + 1; j < result->charCount; ++j) {
            tagCharColor* d = result->chars[j];
            if (d && d->code != 0 && sameArea(c->imageArea, d->imageArea) && HalfToFull(d->code) == full)
                erase(d);
        }
    }
    compact(result);
    return 0;
}

int32_t ext_DeleteDuplicateCharacter(VUMOOCR_LAYOUT_STRUCTURE** result, VUMOOCR_LAYOUT_STRUCTURE** added,
                                     int32_t sameRectangle) {
    if (!result || !*result || !added || !*added) return 0;
    const VUMOOCR_LAYOUT_STRUCTURE* r = *result;
    VUMOOCR_LAYOUT_STRUCTURE* a = *added;
    if (!a->chars) return 0;
    // Duplicates are erased first and dropped with compact, which also takes them out of the rows
    // of the added result (text-line reading gives each region a row).
    for (uint32_t i = 0; i < a->charCount; ++i) {
        tagCharColor* c = a->chars[i];
        if (!c || c->code == 0) continue;
        const uint16_t full = HalfToFull(c->code);
        bool duplicate = false;
        for (uint32_t k = 0; k < r->charCount && r->chars && !duplicate; ++k) {
            const tagCharColor* o = r->chars[k];
            if (!o) continue;
            // The flag works by being zero: then an identical rectangle is enough, whatever the
            // codes. The touching test with equal codes applies for either value.
            if (sameRectangle == 0 && sameArea(o->imageArea, c->imageArea))
                duplicate = true;
            else if (touches(o->imageArea, c->imageArea) && HalfToFull(o->code) == full)
                duplicate = true;
        }
        if (duplicate) erase(c);
    }
    compact(a);
    return 0;
}

int32_t ext_CheckOtherCharacter(const VUMOOCR_LAYOUT_STRUCTURE* result, VUMOOCR_AREA a, VUMOOCR_AREA b) {
    if (!result || !result->chars) return 0;
    VUMOOCR_AREA box{};
    box.left = a.left < b.left ? a.left : b.left;
    box.top = a.top < b.top ? a.top : b.top;
    box.right = a.right > b.right ? a.right : b.right;
    box.bottom = a.bottom > b.bottom ? a.bottom : b.bottom;
    for (uint32_t i = 0; i < result->charCount; ++i) {
        const tagCharColor* c = result->chars[i];
        if (!c) continue;
        const VUMOOCR_AREA& r = c->imageArea;
        // Only what lies between the two rectangles counts. With a at 10..20 and b at 40..50 on
        // the same rows, the box spans 10..50: a character at 25..35 is considered, one at 15..25
        // overlaps a and is skipped.
        if (!overlapsStrictly(r, box) || overlapsStrictly(r, a) || overlapsStrictly(r, b)) continue;
        const uint16_t full = HalfToFull(c->code);
        bool separator = false;
        for (uint16_t s : coc_nontarget)
            if (full == s) separator = true;
        if (!separator) return 1;
    }
    return 0;
}

// Left and top round down, right and bottom round up, so the reduced rectangle still covers the
// original. With factor 3 and width 100, 10..100 becomes 3..34, and the limit below brings the
// right edge to 33.
void reduceArea(VUMOOCR_AREA* rect, int32_t factor, int32_t width, int32_t height) {
    if (!rect || factor <= 0) return;
    const auto f = uint32_t(factor);
    rect->left = uint16_t(rect->left / f);
    rect->top = uint16_t(rect->top / f);
    rect->right = uint16_t(ceilDiv(rect->right, f));
    rect->bottom = uint16_t(ceilDiv(rect->bottom, f));
    const uint32_t w = width > 0 ? ceilDiv(uint32_t(width), f) : 0;
    const uint32_t h = height > 0 ? ceilDiv(uint32_t(height), f) : 0;
    // Keeps the edge on the last reduced column, w - 1. A width or height of 0 or less turns its
    // limit off.
    if (w > 0 && rect->right >= w - 1) rect->right = uint16_t(w - 1);
    if (h > 0 && rect->bottom >= h - 1) rect->bottom = uint16_t(h - 1);
}

} // extern "C"
