// Codes, the blank-code rule, and the copy and release routines of the extraction records.
#include <cstdlib>
#include <cstring>

#include "api/Engine.h"
#include "forms/extractword/ExtRecords.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"

namespace {

// Classifies and converts character codes, measures item matches, and copies and releases the
// records of extraction and of page results. Releasing keyword groups runs in layers:
// ext_FreeCharInfo drops the pointer arrays inside the occurrences, then ext_FreeItem and
// ext_FreeData drop the occurrences and definitions. Character slots normally borrow page
// characters; after ext_copy_char_info they own copies, which ext_free_char_info must release
// before the arrays go. The helper here nulls the pointer it frees, so a second pass finds nothing
// left.
template <typename T> void release(T*& p) {
    GR_FREE(p);
    p = nullptr;
}

// Replaces every non-null character pointer of the occurrences by a fresh copy. Once a copy
// fails, the slots not yet copied are cleared instead: every slot left set is then owned, so
// ext_free_char_info can release the half-copied occurrences without touching page characters.
void copyChars(EXT_EXTRACT_INFO* extracts, uint32_t count, bool& failed) {
    for (uint32_t e = 0; e < count && extracts; ++e) {
        EXT_EXTRACT_INFO& x = extracts[e];
        for (uint32_t i = 0; i < x.num && x.chars; ++i) {
            if (!x.chars[i]) continue;
            auto* copy = failed ? nullptr : static_cast<tagCharColor*>(GR_MALLOC(sizeof(tagCharColor)));
            if (copy)
                std::memcpy(copy, x.chars[i], sizeof(tagCharColor));
            else
                failed = true;
            x.chars[i] = copy;
        }
    }
}

// The same flag runs through items and data definitions, so a copy that fails in an item also
// clears the slots of the later data occurrences.
void copyDefinitions(EXT_ITEM_DEF* items, int32_t itemCount, EXT_DATA_DEF* datas, int32_t dataCount,
                     bool& failed) {
    for (int32_t i = 0; i < itemCount && items; ++i)
        copyChars(items[i].extracts, items[i].extractCount, failed);
    for (int32_t i = 0; i < dataCount && datas; ++i)
        copyChars(datas[i].extracts, datas[i].extractCount, failed);
}

// Valid just for slots that own their characters, that is after copyChars. It needs num and the
// chars array, so it has to run before freePointerArrays.
void freeCharSlots(EXT_EXTRACT_INFO* extracts, uint32_t count) {
    for (uint32_t e = 0; e < count && extracts; ++e)
        for (uint32_t i = 0; i < extracts[e].num && extracts[e].chars; ++i)
            release(extracts[e].chars[i]);
}

// Drops the slot arrays but not the characters in them. num keeps its value, which is why the
// loops here also test chars.
void freePointerArrays(EXT_EXTRACT_INFO* extracts, uint32_t count) {
    for (uint32_t e = 0; e < count && extracts; ++e) {
        release(extracts[e].chars);
        release(extracts[e].cand);
    }
}

void freeStatusArrays(EXT_EXTRACT_INFO* extracts, uint32_t count) {
    for (uint32_t e = 0; e < count && extracts; ++e) {
        release(extracts[e].k_pat);
        extracts[e].k_pat_len = 0;
        release(extracts[e].r_pat);
        extracts[e].r_pat_len = 0;
    }
}

void freeImage(VUMOOCR_IMAGE*& image) {
    if (!image) return;
    release(image->bits);
    release(image->outAreas);
    release(image);
}

} // namespace

extern "C" {

// Works on the low 16 bits, so 0x1000A counts as 10. Code 0 is not blank; 0x8140 is the full-width
// blank in Shift_JIS, and 0xFFFD to 0xFFFF count as blank too.
int32_t ext_IsBlankCode(uint32_t code) {
    code &= 0xFFFF;
    return code == 10 || code == 11 || code == 12 || code == 32 || code == 0x8140 || code >= 0xFFFD;
}

// Codes up to 255 pass unchanged; others are converted by the locale's code page and packed lead
// byte first. Under Shift_JIS the wide blank 0x3000 becomes bytes 81 40 and so 0x8140, the form
// ext_IsBlankCode expects.
uint16_t ext_WideToCode(uint16_t wide) {
    if (wide <= 255) return wide;
    unsigned char bytes[2] = {0, 0};
    _wctomb(reinterpret_cast<char*>(bytes), wide);
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// The rate is taken over the whole keyword, the density over the stretch from first to last match.
// Pattern 1,0,1,1,0 gives rate 3/5 = 0.6 and density 3/4 = 0.75. Without a match the rate is 0 and
// the density 1. Either output may be null.
void ext_ItemMatchMeasures(const int32_t* k_pat, uint32_t length, float* rate, float* density) {
    uint32_t matched = 0;
    int64_t first = -1, last = -1;
    for (uint32_t i = 0; i < length && k_pat; ++i) {
        if (k_pat[i] != 1) continue;
        ++matched;
        if (first < 0) first = i;
        last = i;
    }
    if (rate) *rate = length ? float(matched) / float(length) : 0.0f;
    if (density) *density = matched ? float(matched) / float(last - first + 1) : 1.0f;
}

void* ext_Calloc(size_t count, size_t size) {
    return std::calloc(count, size);
}

void* vumo_ocr_ext_Calloc(size_t count, size_t size) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return ext_Calloc(count, size);
}

// Releases the result record too, so the caller's pointer is dead afterwards. Null is accepted.
int32_t ext_FreeResult(VUMOOCR_LAYOUT_STRUCTURE* result) {
    if (!result) return 0;
    // The characters are freed once, through this list. Lines and rows point to the same records,
    // so further down just their pointer arrays are freed.
    for (uint32_t i = 0; i < result->charCount && result->chars; ++i)
        GR_FREE(result->chars[i]);
    release(result->chars);
    result->charCount = 0;
    // The result's cells own the arrays of the lines joined to them (SetResultRootDomain).
    for (uint32_t i = 0; i < result->cellCount && result->cells; ++i) {
        if (result->cells[i]) GR_FREE(result->cells[i]->domains);
        GR_FREE(result->cells[i]);
    }
    release(result->cells);
    result->cellCount = 0;
    // The root is one of the cells just released, as ensureDomain sets it, so it is cleared and
    // not freed again.
    result->root = nullptr;
    for (uint32_t i = 0; i < result->domainCount && result->domains; ++i) {
        tagDomainColor* d = result->domains[i];
        if (!d) continue;
        GR_FREE(d->chars);
        // The row records themselves are released through result->rows below.
        GR_FREE(d->rows);
        GR_FREE(d);
    }
    release(result->domains);
    result->domainCount = 0;
    freeImage(result->textImage);
    release(result->textImageParam);
    for (uint32_t i = 0; i < result->rowCount && result->rows; ++i) {
        if (!result->rows[i]) continue;
        GR_FREE(result->rows[i]->chars);
        GR_FREE(result->rows[i]);
    }
    release(result->rows);
    GR_FREE(result);
    return 0;
}

// Has to run before ext_FreeItem and ext_FreeData, which free the occurrence records that hold
// these arrays.
int32_t ext_FreeCharInfo(EXT_ITEM_DEF* items, int32_t itemCount, EXT_DATA_DEF* datas, int32_t dataCount) {
    for (int32_t i = 0; i < itemCount && items; ++i)
        freePointerArrays(items[i].extracts, items[i].extractCount);
    for (int32_t i = 0; i < dataCount && datas; ++i)
        freePointerArrays(datas[i].extracts, datas[i].extractCount);
    return 0;
}

// Leaves chars and cand of the occurrences to ext_FreeCharInfo; once extracts is gone they can no
// longer be reached.
int32_t ext_FreeItem(EXT_ITEM_DEF* items, int32_t count) {
    for (int32_t i = 0; i < count && items; ++i) {
        release(items[i].keyword);
        freeStatusArrays(items[i].extracts, items[i].extractCount);
        release(items[i].extracts);
        items[i].extractCount = 0;
    }
    GR_FREE(items);
    return 0;
}

int32_t ext_FreeData(EXT_DATA_DEF* datas, int32_t count) {
    for (int32_t i = 0; i < count && datas; ++i) {
        EXT_DATA_DEF& d = datas[i];
        for (uint32_t p = 0; p < d.partCount && d.parts; ++p) {
            release(d.parts[p].pattern);
            release(d.parts[p].categories);
            d.parts[p].categoryCount = 0;
            release(d.parts[p].codes);
            d.parts[p].codeCount = 0;
        }
        release(d.parts);
        d.partCount = 0;
        freeStatusArrays(d.extracts, d.extractCount);
        release(d.extracts);
        d.extractCount = 0;
    }
    GR_FREE(datas);
    return 0;
}

// Also frees the group array, so the groups must come from a heap allocation; ext_freeKeywordET is
// the counterpart that keeps the array.
int32_t ext_FreeKeyWord(EXT_KEYWORD* groups, int32_t count) {
    for (int32_t g = 0; g < count && groups; ++g) {
        EXT_KEYWORD& k = groups[g];
        ext_FreeCharInfo(k.items, k.itemCount, k.datas, k.dataCount);
        ext_FreeItem(k.items, k.itemCount);
        ext_FreeData(k.datas, k.dataCount);
        k.items = nullptr;
        k.itemCount = 0;
        k.datas = nullptr;
        k.dataCount = 0;
    }
    GR_FREE(groups);
    return 0;
}

int32_t vumo_ocr_ext_FreeKeyWord(EXT_KEYWORD* groups, int32_t count) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return ext_FreeKeyWord(groups, count);
}

int32_t ext_SetAllocCharInfo(EXT_ITEM_DEF* items, int32_t itemCount, EXT_DATA_DEF* datas, int32_t dataCount) {
    bool failed = false;
    copyDefinitions(items, itemCount, datas, dataCount, failed);
    return failed ? 0x10001 : 0;
}

// Afterwards each filled slot owns its character, so the occurrences can outlive the page result.
// That holds for a return of 0x10001 as well, and ext_free_char_info is due in both cases, before
// ext_FreeKeyWord.
int32_t ext_copy_char_info(EXT_KEYWORD* groups, int32_t count) {
    bool failed = false;
    for (int32_t g = 0; g < count && groups; ++g)
        copyDefinitions(groups[g].items, groups[g].itemCount, groups[g].datas, groups[g].dataCount, failed);
    return failed ? 0x10001 : 0;
}

// Call it just for groups whose slots were copied: on borrowed slots it would free characters that
// ext_FreeResult frees again.
int32_t ext_free_char_info(EXT_KEYWORD* groups, int32_t count) {
    for (int32_t g = 0; g < count && groups; ++g) {
        for (int32_t i = 0; i < groups[g].itemCount && groups[g].items; ++i)
            freeCharSlots(groups[g].items[i].extracts, groups[g].items[i].extractCount);
        for (int32_t i = 0; i < groups[g].dataCount && groups[g].datas; ++i)
            freeCharSlots(groups[g].datas[i].extracts, groups[g].datas[i].extractCount);
    }
    return 0;
}

// Frees the item and data records of each tuple as plain blocks; the keyword and occurrence arrays
// they point to are not released here.
int32_t ext_FreeTuple(EXT_TUPLE_LIST* lists, int32_t count) {
    if (!lists) return 0;
    for (int32_t l = 0; l < count; ++l) {
        EXT_TUPLE_LIST& list = lists[l];
        for (int32_t t = 0; t < list.count && list.tuples; ++t) {
            EXT_TUPLE* tuple = list.tuples[t];
            if (!tuple) continue;
            GR_FREE(tuple->item);
            GR_FREE(tuple->data);
            GR_FREE(tuple);
            list.tuples[t] = nullptr;
        }
        release(list.tuples);
        list.count = 0;
    }
    GR_FREE(lists);
    return 0;
}

} // extern "C"
