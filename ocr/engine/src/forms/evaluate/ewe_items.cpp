// Self-contained occurrences of items for logical-structure recognition, and the text-image
// copies of the result's characters.
#include <algorithm>
#include <cstring>
#include <vector>

#include "forms/evaluate/EvaluateVerify.h"
#include "forms/evaluate/EvaluateWord.h"
#include "forms/extractword/ExtResult.h"
#include "forms/extractword/ExtWord.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"
#include "logstructure/MetaLogical1.h"

namespace {

// Finds item and data occurrences on a page and turns them into nodes of a new logical tree. The
// searches mostly work on a copy of each definition, whose occurrences point at characters; these
// become self-contained copies, and later occurrences owning one allocated copy per character. The
// evaluation flow converts the template, runs the item step, runs the data step on the same
// result, then builds the tree and releases the groups. A self-contained list travels in a
// definition's extracts field through a cast, so each step must know which of the two forms that
// field holds.
constexpr int32_t kNoMemory = 0x10001;

template <typename T> T* allocArray(size_t n) {
    // One element is allocated even for n = 0, so a null return means only that memory ran out.
    // Callers count on zeroed memory: their cleanup paths read counts and pointers that were not
    // set yet.
    return static_cast<T*>(GR_CALLOC(n ? n : 1, sizeof(T)));
}

int32_t copyChars(const VUMOOCR_LAYOUT_STRUCTURE* result, bool scale, tagCharColor*** chars, int32_t* count) {
    *chars = nullptr;
    *count = 0;
    if (!result || result->charCount == 0 || !result->chars) return 0;
    const uint32_t n = result->charCount;
    auto* list = allocArray<tagCharColor*>(n);
    if (!list) return kNoMemory;
    const int32_t f =
        result->textImageParam && result->textImageParam->expand > 0 ? result->textImageParam->expand : 1;
    const VUMOOCR_AREA* clip = result->textImage ? &result->textImage->area : nullptr;
    for (uint32_t i = 0; i < n; ++i) {
        list[i] = allocArray<tagCharColor>(1);
        if (!list[i]) {
            ewe_FreeChars(list, int32_t(i));
            return kNoMemory;
        }
        *list[i] = *result->chars[i];
        if (!scale) continue;
        for (VUMOOCR_AREA* a : {&list[i]->imageArea, &list[i]->recogArea}) {
            // With f = 3 a character from 10 to 12 becomes 30 to 38: the right edge is 12 * 3 + 2,
            // so that the last page pixel is covered by all 3 of its columns.
            a->left = uint16_t(a->left * f);
            a->top = uint16_t(a->top * f);
            a->right = uint16_t(a->right * f + f - 1);
            a->bottom = uint16_t(a->bottom * f + f - 1);
            if (clip) {
                a->right = std::min(a->right, clip->right);
                a->bottom = std::min(a->bottom, clip->bottom);
            }
        }
    }
    *chars = list;
    *count = int32_t(n);
    return 0;
}

// Frees the arrays of each occurrence but not the characters its slots point at; those belong to
// the result or are handled by releaseOwnedSlots before this. List and count are cleared through
// the references, so a caller that needs the count must read it first.
void releaseOccurrences(EXT_EXTRACT_INFO*& list, uint32_t& count) {
    for (uint32_t e = 0; e < count && list; ++e) {
        GR_FREE(list[e].chars);
        GR_FREE(list[e].cand);
        GR_FREE(list[e].k_pat);
        GR_FREE(list[e].r_pat);
    }
    GR_FREE(list);
    list = nullptr;
    count = 0;
}

// Self-contained copies of occurrences whose characters belong to the result; the status arrays
// move. Null when memory runs out (the input then stays whole).
EXT_EX_EXTRACT_INFO* toSelfContained(EXT_EXTRACT_INFO* in, uint32_t count) {
    auto* out = allocArray<EXT_EX_EXTRACT_INFO>(count);
    if (!out) return nullptr;
    for (uint32_t e = 0; e < count; ++e) {
        const EXT_EXTRACT_INFO& x = in[e];
        EXT_EX_EXTRACT_INFO& y = out[e];
        // All allocations come first, and the status arrays move only in the second loop. A
        // failure here therefore has copies to undo but has taken nothing from the input.
        y.chars = allocArray<EXT_EX_CHAR_INFO>(x.num);
        if (!y.chars) {
            for (uint32_t k = 0; k < e; ++k)
                GR_FREE(out[k].chars);
            GR_FREE(out);
            return nullptr;
        }
        for (uint32_t s = 0; s < x.num; ++s) {
            EXT_EX_CHAR_INFO& slot = y.chars[s];
            const tagCharColor* c = x.chars ? x.chars[s] : nullptr;
            slot.cand = x.cand ? x.cand[s] : 0;
            slot.empty = c ? 0 : 1;
            if (!c) continue;
            slot.ch = *c;
            // The value in ch is what counts later. A character outside the result's list can be
            // released by releaseOwnedSlots right after this conversion, so no pointer is kept to
            // one without an owner.
            slot.unlinked = c->owner ? 0 : 1;
            slot.source = c->owner ? const_cast<tagCharColor*>(c) : nullptr;
        }
    }
    for (uint32_t e = 0; e < count; ++e) {
        EXT_EXTRACT_INFO& x = in[e];
        EXT_EX_EXTRACT_INFO& y = out[e];
        y.area = x.area;
        y.e_area = x.e_area;
        y.num = x.num;
        y.w_num = x.w_num;
        y.k_pat = x.k_pat;
        y.k_pat_len = x.k_pat_len;
        y.r_pat = x.r_pat;
        y.r_pat_len = x.r_pat_len;
        y.rate = x.rate;
        y.lineage = x.lineage;
        y.cell_no = x.cell_no;
        y.tate = x.tate;
        y.density = x.density;
        // Clearing the moved pointers keeps releaseOccurrences on the input from freeing arrays
        // that the copies now own.
        x.k_pat = x.r_pat = nullptr;
    }
    return out;
}

// Releases the slot characters that belong to no character of the result: copies that
// verification put in.
void releaseOwnedSlots(const VUMOOCR_LAYOUT_STRUCTURE* result, EXT_EXTRACT_INFO* list, uint32_t count) {
    if (!count) return;
    // Ownership is decided by address: a slot pointer found in the result's character list stays,
    // any other is freed. The list must still hold every result character the slots may refer to,
    // so in extract_items_all this runs before the temporary extension is taken back.
    std::vector<const tagCharColor*> own(result->chars, result->chars + result->charCount);
    std::sort(own.begin(), own.end());
    for (uint32_t e = 0; e < count; ++e)
        for (uint32_t s = 0; s < list[e].num && list[e].chars; ++s) {
            tagCharColor* c = list[e].chars[s];
            if (c && !std::binary_search(own.begin(), own.end(), c)) GR_FREE(c);
        }
}

// Treats the list of every definition as self-contained, including definitions the failing run
// never reached. Callers must therefore pass definitions whose lists are empty or already
// self-contained. A second call finds only null lists and zero counts.
void dropSelfContained(EXT_ITEM_DEF** items, int32_t itemCount) {
    for (int32_t i = 0; i < itemCount; ++i) {
        ewe_FreeExExtractInfo(reinterpret_cast<EXT_EX_EXTRACT_INFO*>(items[i]->extracts),
                              items[i]->extractCount);
        items[i]->extracts = nullptr;
        items[i]->extractCount = 0;
    }
}

} // namespace

extern "C" {

void ewe_FreeChars(tagCharColor** chars, int32_t count) {
    for (int32_t i = 0; i < count && chars; ++i)
        GR_FREE(chars[i]);
    GR_FREE(chars);
}

int32_t ewe_SetCharsSubPixel(const VUMOOCR_LAYOUT_STRUCTURE* result, tagCharColor*** chars, int32_t* count) {
    return copyChars(result, true, chars, count);
}

int32_t ewe_SetCharsSubPixel_TrueMode(const VUMOOCR_LAYOUT_STRUCTURE* result, tagCharColor*** chars,
                                      int32_t* count) {
    return copyChars(result, false, chars, count);
}

void ewe_FreeExExtractInfo(EXT_EX_EXTRACT_INFO* list, uint32_t count) {
    for (uint32_t e = 0; e < count && list; ++e) {
        GR_FREE(list[e].chars);
        GR_FREE(list[e].k_pat);
        GR_FREE(list[e].r_pat);
    }
    GR_FREE(list);
}

int32_t ewe_ExExtractInfo_to_ExtractInfo(EXT_EX_EXTRACT_INFO** in, uint32_t* inCount, EXT_EXTRACT_INFO** out,
                                         uint32_t* outCount) {
    *out = nullptr;
    *outCount = 0;
    if (*inCount == 0 || !*in) return 0;
    const uint32_t n = *inCount;
    auto* made = allocArray<EXT_EXTRACT_INFO>(n);
    if (!made) return kNoMemory;
    // Undoes occurrences 0 to upTo. The last of them may be half made: num is set only after both
    // of its arrays exist, and slots not yet reached are null.
    auto undo = [&](uint32_t upTo) {
        for (uint32_t e = 0; e <= upTo && e < n; ++e) {
            for (uint32_t s = 0; s < made[e].num && made[e].chars; ++s)
                GR_FREE(made[e].chars[s]);
            GR_FREE(made[e].chars);
            GR_FREE(made[e].cand);
        }
        GR_FREE(made);
        return kNoMemory;
    };
    for (uint32_t e = 0; e < n; ++e) {
        const EXT_EX_EXTRACT_INFO& x = (*in)[e];
        EXT_EXTRACT_INFO& y = made[e];
        y.chars = allocArray<tagCharColor*>(x.num);
        y.cand = allocArray<int32_t>(x.num);
        if (!y.chars || !y.cand) return undo(e);
        y.num = x.num;
        for (uint32_t s = 0; s < x.num; ++s) {
            y.cand[s] = x.chars[s].cand;
            if (x.chars[s].ch.code == 0) continue;
            y.chars[s] = allocArray<tagCharColor>(1);
            if (!y.chars[s]) return undo(e);
            *y.chars[s] = x.chars[s].ch;
        }
    }
    // From here nothing can fail, so the input is taken apart: status arrays move and slot arrays
    // are freed. The unlinked and source fields have no place in the new form and are dropped.
    for (uint32_t e = 0; e < n; ++e) {
        EXT_EX_EXTRACT_INFO& x = (*in)[e];
        EXT_EXTRACT_INFO& y = made[e];
        y.area = x.area;
        y.e_area = x.e_area;
        y.w_num = x.w_num;
        y.k_pat = x.k_pat;
        y.k_pat_len = x.k_pat_len;
        y.r_pat = x.r_pat;
        y.r_pat_len = x.r_pat_len;
        y.rate = x.rate;
        y.lineage = x.lineage;
        y.cell_no = x.cell_no;
        y.tate = x.tate;
        y.density = x.density;
        x.k_pat = x.r_pat = nullptr;
        GR_FREE(x.chars);
    }
    GR_FREE(*in);
    *in = nullptr;
    *inCount = 0;
    *out = made;
    *outCount = n;
    return 0;
}

int32_t sub_extract_items_for_truemode(int32_t resolution, VUMOOCR_LAYOUT_STRUCTURE* result,
                                       tagCharColor** areaChars, uint32_t areaCount, EXT_ITEM_DEF** items,
                                       int32_t itemCount, int32_t kind) {
    int32_t error = 0;
    for (int32_t i = 0; i < itemCount && !error; ++i) {
        // The copy shares the definition's other pointers but starts without occurrences and with
        // kind and label_option cleared, whatever the caller's definition says. Only its
        // occurrence list has to be released afterwards.
        EXT_ITEM_DEF work = *items[i];
        work.extracts = nullptr;
        work.extractCount = 0;
        work.kind = 0;
        work.label_option = 0;
        error = sub_extract_item(resolution, areaChars, areaCount, result, &work, kind);
        EXT_EX_EXTRACT_INFO* self = nullptr;
        if (!error && work.extractCount) {
            self = toSelfContained(work.extracts, work.extractCount);
            if (!self) error = kNoMemory;
        }
        if (!error) {
            // The field is declared for the plain form but now holds self-contained occurrences.
            // Until ewe_ExExtractInfo_to_ExtractInfo has run, it must be read through the cast and
            // released with ewe_FreeExExtractInfo, since the two structures hold their slots
            // differently. A list already in the field is overwritten, not released.
            items[i]->extracts = reinterpret_cast<EXT_EXTRACT_INFO*>(self);
            items[i]->extractCount = self ? work.extractCount : 0;
        }
        releaseOccurrences(work.extracts, work.extractCount);
    }
    if (error)
        for (int32_t i = 0; i < itemCount; ++i) {
            ewe_FreeExExtractInfo(reinterpret_cast<EXT_EX_EXTRACT_INFO*>(items[i]->extracts),
                                  items[i]->extractCount);
            items[i]->extracts = nullptr;
            items[i]->extractCount = 0;
        }
    return error;
}

int32_t sub_extract_items(int32_t resolution, VUMOOCR_LAYOUT_STRUCTURE* result,
                          const VUMOOCR_RECOGNIZE_PARAM* param, const VUMOOCR_AREA* exclusions,
                          int32_t exclusionCount, tagCharColor* const* textChars, int32_t textCount,
                          tagCharColor** areaChars, uint32_t areaCount, EXT_ITEM_DEF** items,
                          int32_t itemCount, int32_t kind) {
    int32_t error = 0;
    for (int32_t i = 0; i < itemCount && !error; ++i) {
        EXT_ITEM_DEF work = *items[i];
        work.extracts = nullptr;
        work.extractCount = 0;
        work.kind = 0;
        work.label_option = 0;
        // The choice reads the caller's definition, since kind was cleared in the copy. Callers
        // that clear it beforehand, such as ewe_extract_item2 and ewe_extract_item3, thus get the
        // plain pipeline for every item.
        error = items[i]->kind != 0
                    ? sub_extract_verify_item(resolution, areaChars, areaCount, result, param, exclusions,
                                              exclusionCount, textChars, textCount, &work, kind)
                    : sub_extract_item(resolution, areaChars, areaCount, result, &work, kind);
        EXT_EX_EXTRACT_INFO* self = nullptr;
        if (!error && work.extractCount) {
            self = toSelfContained(work.extracts, work.extractCount);
            if (!self) error = kNoMemory;
        }
        if (!error) {
            items[i]->extracts = reinterpret_cast<EXT_EXTRACT_INFO*>(self);
            items[i]->extractCount = self ? work.extractCount : 0;
        }
        // Order matters: the self-contained copies exist by now, so character copies from
        // verification can go, and the slot arrays that list them are freed only by the next call.
        releaseOwnedSlots(result, work.extracts, work.extractCount);
        releaseOccurrences(work.extracts, work.extractCount);
    }
    if (error) dropSelfContained(items, itemCount);
    return error;
}

int32_t extract_items_all(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                          VUMOOCR_LAYOUT_STRUCTURE* result, void*, EXT_ITEM_DEF** items, int32_t itemCount,
                          int32_t trueMode) {
    if (!handle || !*handle || !result) return 0x20002;
    const VUMOOCR_BITMAP& page = **handle;
    tagCharColor** const savedChars = result->chars;
    const uint32_t savedCount = result->charCount;
    int32_t error = 0;
    if (!trueMode) {
        // The result is extended by a fresh reading for the call and put back after it.
        auto** copy =
            static_cast<tagCharColor**>(GR_CALLOC(std::max<uint32_t>(savedCount, 1), sizeof(tagCharColor*)));
        if (!copy) return kNoMemory;
        if (savedCount) std::memcpy(copy, savedChars, savedCount * sizeof(tagCharColor*));
        // Whatever the reading does to the character array, it does to this copy; the saved array
        // cannot be reached through the result meanwhile.
        result->chars = copy;
        VUMOOCR_LAYOUT_STRUCTURE* extended = result;
        error = ext_MakeResult(handle, param, &extended, nullptr, 0, 1);
    }
    tagCharColor** areaChars = nullptr;
    uint32_t areaCount = 0;
    tagCharColor** textChars = nullptr;
    int32_t textCount = 0;
    // Both character lists are built after the extension, and this order is what lets freshly read
    // characters take part in the search.
    if (!error)
        error =
            ext_ExtractAreaCharacter(page.area, page.areas, page.areaCount, result, &areaChars, &areaCount);
    if (!error)
        error = trueMode ? ewe_SetCharsSubPixel_TrueMode(result, &textChars, &textCount)
                         : ewe_SetCharsSubPixel(result, &textChars, &textCount);
    // True mode passes its own mode word as kind and does without exclusions and text-image
    // copies. Normal mode passes kind 0 and hands over both for verification.
    if (!error)
        error = trueMode ? sub_extract_items_for_truemode(page.resolution, result, areaChars, areaCount,
                                                          items, itemCount, trueMode)
                         : sub_extract_items(page.resolution, result, param, page.areas, page.areaCount,
                                             textChars, textCount, areaChars, areaCount, items, itemCount, 0);
    ewe_FreeChars(textChars, textCount);
    GR_FREE(areaChars);
    if (!trueMode) {
        // Characters from savedCount on came with the fresh reading and are freed; the earlier
        // ones are shared with the saved array and stay. With 200 saved and 215 now, indexes 200
        // to 214 go. The occurrences live on because they hold characters by value, but their
        // source may now point at freed memory and must not be followed.
        for (uint32_t i = savedCount; i < result->charCount; ++i)
            GR_FREE(result->chars[i]);
        GR_FREE(result->chars);
        result->chars = savedChars;
        result->charCount = savedCount;
    }
    if (error) dropSelfContained(items, itemCount);
    return error;
}

int32_t extract_items(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                      VUMOOCR_LAYOUT_STRUCTURE* result, void*, VUMOOCR_AREA area,
                      const VUMOOCR_AREA* exclusions, int32_t exclusionCount, EXT_ITEM_DEF** items,
                      int32_t itemCount) {
    if (!handle || !*handle || !result) return 0x20002;
    tagCharColor** areaChars = nullptr;
    uint32_t areaCount = 0;
    tagCharColor** textChars = nullptr;
    int32_t textCount = 0;
    // The exclusions are used twice: for gathering the area's characters here and, for definitions
    // with a nonzero kind, again in verification.
    int32_t error =
        ext_ExtractAreaCharacter(area, exclusions, exclusionCount, result, &areaChars, &areaCount);
    if (!error) error = ewe_SetCharsSubPixel(result, &textChars, &textCount);
    if (!error)
        error = sub_extract_items((*handle)->resolution, result, param, exclusions, exclusionCount, textChars,
                                  textCount, areaChars, areaCount, items, itemCount, 0);
    ewe_FreeChars(textChars, textCount);
    // Only the pointer array is released; the characters it lists belong to the result.
    GR_FREE(areaChars);
    return error;
}

int32_t extract_data_for_item(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                              VUMOOCR_LAYOUT_STRUCTURE* result, void*, void*, const VUMOOCR_AREA* areas,
                              int32_t areaCount, const VUMOOCR_AREA* exclusions, int32_t exclusionCount,
                              EXT_DATA_DEF** datas, int32_t dataCount, int32_t trueMode) {
    if (!handle || !*handle || !result) return 0x20002;
    const int32_t resolution = (*handle)->resolution;
    tagCharColor** textChars = nullptr;
    int32_t textCount = 0;
    int32_t error = trueMode ? ewe_SetCharsSubPixel_TrueMode(result, &textChars, &textCount)
                             : ewe_SetCharsSubPixel(result, &textChars, &textCount);
    for (int32_t i = 0; i < dataCount && !error; ++i) {
        EXT_DATA_DEF work = *datas[i];
        work.extracts = nullptr;
        work.extractCount = 0;
        // The flag is cleared in the copy, so the test that decides on verification below has to
        // read the caller's definition.
        work.keyword_flag = 0;
        std::vector<EXT_EXTRACT_INFO> found;
        for (int32_t a = 0; a < areaCount && !error; ++a) {
            const VUMOOCR_AREA& A = areas[a];
            std::vector<VUMOOCR_AREA> clipped;
            for (int32_t k = 0; k < exclusionCount && exclusions; ++k) {
                const VUMOOCR_AREA& x = exclusions[k];
                // An exclusion that misses the area is skipped; one that meets it is cut to it.
                // For an area from 100 to 200, an exclusion from 50 to 120 becomes 100 to 120.
                if (x.left > A.right || A.left > x.right || x.top > A.bottom || A.top > x.bottom) continue;
                clipped.push_back({std::max(x.left, A.left), std::max(x.top, A.top),
                                   std::min(x.right, A.right), std::min(x.bottom, A.bottom)});
            }
            error = extract_data(resolution, A, clipped.data(), int32_t(clipped.size()), result, &work);
            if (!error && datas[i]->keyword_flag)
                error = ewe_VerifyDataArea(param, result, textChars, textCount, A, clipped.data(),
                                           int32_t(clipped.size()), &work);
            // The occurrences are copied flat, so their inner arrays now belong to found and only
            // the outer array is freed next. This also runs after an error, so that whatever a
            // failed call left in work is still released further down. Nothing here removes an
            // occurrence found in two overlapping areas.
            found.insert(found.end(), work.extracts, work.extracts + work.extractCount);
            GR_FREE(work.extracts);
            work.extracts = nullptr;
            work.extractCount = 0;
        }
        auto* all = allocArray<EXT_EXTRACT_INFO>(found.size());
        uint32_t count = uint32_t(found.size());
        if (!all) {
            error = kNoMemory;
            all = nullptr;
        }
        if (all && count) std::copy(found.begin(), found.end(), all);
        EXT_EX_EXTRACT_INFO* self = nullptr;
        if (!error && count) {
            self = toSelfContained(all, count);
            if (!self) error = kNoMemory;
        }
        if (!error) {
            datas[i]->extracts = reinterpret_cast<EXT_EXTRACT_INFO*>(self);
            datas[i]->extractCount = self ? count : 0;
        }
        if (all) {
            releaseOwnedSlots(result, all, count);
            releaseOccurrences(all, count);
        } else {
            for (EXT_EXTRACT_INFO& x : found) {
                GR_FREE(x.chars);
                GR_FREE(x.cand);
                GR_FREE(x.k_pat);
                GR_FREE(x.r_pat);
            }
        }
    }
    // The loop covers all definitions, also those not reached, so their lists must be null or
    // self-contained on entry.
    if (error)
        for (int32_t i = 0; i < dataCount; ++i) {
            ewe_FreeExExtractInfo(reinterpret_cast<EXT_EX_EXTRACT_INFO*>(datas[i]->extracts),
                                  datas[i]->extractCount);
            datas[i]->extracts = nullptr;
            datas[i]->extractCount = 0;
        }
    ewe_FreeChars(textChars, textCount);
    return error;
}

int32_t ewe_extract_item3(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                          VUMOOCR_LAYOUT_STRUCTURE* result, EXT_KEYWORD* groups, int32_t groupCount) {
    // Working copies without occurrences, kind and label option: evaluation never verifies.
    std::vector<EXT_ITEM_DEF> copies;
    // copies[i] and sources[i] stay parallel: the first is searched, the second receives the
    // occurrences. The groups are flattened into one list, so the page is read again once for all
    // of them, not once per group.
    std::vector<EXT_ITEM_DEF*> sources;
    for (int32_t g = 0; g < groupCount && groups; ++g)
        for (int32_t i = 0; i < groups[g].itemCount; ++i) {
            EXT_ITEM_DEF work = groups[g].items[i];
            work.extracts = nullptr;
            work.extractCount = 0;
            work.kind = 0;
            work.label_option = 0;
            copies.push_back(work);
            sources.push_back(&groups[g].items[i]);
        }
    std::vector<EXT_ITEM_DEF*> list;
    // Addresses are taken only now that copies is complete, because a growing vector may move its
    // elements.
    for (EXT_ITEM_DEF& c : copies)
        list.push_back(&c);
    int32_t error = extract_items_all(handle, param, result, nullptr, list.data(), int32_t(list.size()), 0);
    for (size_t i = 0; i < copies.size(); ++i) {
        auto* self = reinterpret_cast<EXT_EX_EXTRACT_INFO*>(copies[i].extracts);
        uint32_t count = copies[i].extractCount;
        if (!error && count) {
            EXT_EXTRACT_INFO* out = nullptr;
            uint32_t outCount = 0;
            error = ewe_ExExtractInfo_to_ExtractInfo(&self, &count, &out, &outCount);
            if (!error) {
                sources[i]->extracts = out;
                sources[i]->extractCount = outCount;
            }
        }
        // After a successful conversion self is null and count 0, so nothing is left to free.
        // After a failed one this releases the input, which the conversion leaves whole.
        // Definitions converted before the failure keep their occurrences, which go when the
        // caller releases the groups.
        ewe_FreeExExtractInfo(self, count);
    }
    return error;
}

} // extern "C"

namespace {

// One data candidate of a template string, as the data definition is made from it.
struct DataSource {
    // Points into the template, so a source is valid only as long as the template is.
    const VUMOOCR_HIER_REGULAR_EXP* exp;
    uint32_t charFlag;
    int32_t margin;
    int32_t nodeId;
};

// The data sources of the template nodes that match an answer node, per node in template order:
// per string, per data candidate.
using NodeSources = std::vector<std::vector<DataSource>>;

NodeSources sourcesOf(const VUMOOCR_KEYWORD* tmpl, int32_t metaNodeId) {
    NodeSources out;
    for (int32_t t = 0; tmpl && t < tmpl->nodeCount; ++t) {
        const MetaLogicalNode* node = tmpl->nodes[t];
        if (!node || node->id != metaNodeId) continue;
        std::vector<DataSource>& list = out.emplace_back();
        for (int32_t s = 0; s < node->stringCount; ++s) {
            const MetaLogicalString* m = node->strings[s];
            for (int32_t d = 0; m && d < m->dataCandCount; ++d)
                list.push_back({&m->dataCands[d], uint32_t(m->flag), m->data_merge_param, node->id});
        }
    }
    return out;
}

NodeSources sourcesOf(const VUMOOCR_META_LOGICAL_STRUCTURE* tmpl, int32_t metaNodeId) {
    NodeSources out;
    for (int32_t t = 0; tmpl && t < tmpl->nodeCount; ++t) {
        const VUMOOCR_META_LOGICAL_NODE* node = tmpl->nodes[t];
        if (!node || node->metaNodeId != metaNodeId) continue;
        std::vector<DataSource>& list = out.emplace_back();
        for (int32_t s = 0; s < node->stringCount; ++s) {
            const VUMOOCR_META_LOGICAL_STRING* m = node->strings[s];
            for (int32_t d = 0; m && d < m->dataCandCount; ++d) {
                const VUMOOCR_META_LOGICAL_DATA& cand = m->dataCands[d];
                // A candidate without an expression is left out here, so the definition count that
                // extractAnswerData takes from these lists matches what it later makes.
                if (!cand.exp) continue;
                // The margin belongs to the single data candidate here, while the other overload
                // uses one margin for all candidates of a string. Without string attributes it is
                // 0.
                const int32_t margin = cand.attribute.string ? cand.attribute.string->data_merge_param : 0;
                list.push_back({cand.exp, uint32_t(m->charFlag), margin, node->metaNodeId});
            }
        }
    }
    return out;
}

// The data step of both template versions. The first version keeps the answer's item areas out of
// every search, the second only the page's non-text areas (none inside a string's own area).
template <typename Template>
int32_t extractAnswerData(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                          VUMOOCR_LAYOUT_STRUCTURE* result, const Template* tmpl,
                          const VUMOOCR_LOGICAL_TREE* answer, EXT_KEYWORD** groups, int32_t* groupCount,
                          bool ver2) {
    *groups = nullptr;
    *groupCount = 0;
    if (!answer || answer->nodeCount <= 0) return 0;
    VUMOOCR_AREA* itemAreas = nullptr;
    int32_t itemCount = 0;
    VUMOOCR_AREA* outAreas = nullptr;
    int32_t outCount = 0;
    int32_t error = ewe_SetOutAreaItem(answer, &itemAreas, &itemCount);
    if (!error) error = ewe_SetOutArea(result, &outAreas, &outCount);
    if (!error) {
        *groups = allocArray<EXT_KEYWORD>(size_t(answer->nodeCount));
        if (!*groups)
            error = kNoMemory;
        else
            *groupCount = answer->nodeCount;
    }
    for (int32_t a = 0; !error && a < answer->nodeCount; ++a) {
        const VUMOOCR_LOGICAL_NODE* n = answer->nodes[a];
        // Group a belongs to answer node a. Nodes of other types keep an empty group, so the
        // indexes do not shift.
        if (!n || n->nodeType != 1) continue;
        const NodeSources nodes = sourcesOf(tmpl, n->metaNodeId);
        int32_t answerStrings = 0;
        for (int32_t c = 0; c < n->candidateCount; ++c)
            answerStrings += n->candidates[c] ? n->candidates[c]->stringCount : 0;
        int32_t perString = 0;
        for (const std::vector<DataSource>& t : nodes)
            perString += int32_t(t.size());
        // Each answer string is paired with each data candidate. Template nodes with 2 and 1
        // candidates and an answer with 3 strings over all its candidates give (2 + 1) * 3 = 9
        // definitions, filled through next in the order of the loops below.
        const int32_t total = perString * answerStrings;
        if (total <= 0) continue;
        EXT_KEYWORD& g = (*groups)[a];
        g.datas = allocArray<EXT_DATA_DEF>(size_t(total));
        if (!g.datas) {
            error = kNoMemory;
            break;
        }
        // The count is set before the definitions are filled, so that after a failure the caller's
        // release reaches those already made; the rest are still zero.
        g.dataCount = total;
        int32_t next = 0;
        for (const std::vector<DataSource>& t : nodes)
            for (int32_t c = 0; !error && c < n->candidateCount; ++c)
                for (int32_t s = 0; !error && n->candidates[c] && s < n->candidates[c]->stringCount; ++s) {
                    const VUMOOCR_LOGICAL_STRING* str = n->candidates[c]->strings[s];
                    VUMOOCR_AREA search = str->area;
                    std::vector<VUMOOCR_AREA> excluded;
                    if (!ver2) excluded.assign(itemAreas, itemAreas + itemCount);
                    // With a nonzero areaFlag the search stays in the string's own area. With 0 it
                    // widens to the cell or cells around the string, so the non-text areas have to
                    // be kept out.
                    if (str->areaFlag == 0) {
                        int32_t visit = 0;
                        if ((error = ewe_SetAreaMulti(result->root, str->area, &search, &visit))) break;
                        const VUMOOCR_AREA& d = result->root->area;
                        const bool whole = search.left == d.left && search.top == d.top &&
                                           search.right == d.right && search.bottom == d.bottom;
                        for (int32_t k = 0; k < outCount; ++k) {
                            const VUMOOCR_AREA& o = outAreas[k];
                            const bool meets = o.left <= str->area.right && str->area.left <= o.right &&
                                               o.top <= str->area.bottom && str->area.top <= o.bottom;
                            // outAreas also lists the table cells, so the cell around the string
                            // is in it and would block the whole search if excluded. Areas that
                            // meet the string are therefore let through while the search is
                            // limited to cells. When the search covers the whole root, every
                            // listed area is excluded, even one the string touches.
                            if (whole || !meets) excluded.push_back(o);
                        }
                    }
                    for (const DataSource& source : t) {
                        EXT_DATA_DEF& def = g.datas[next++];
                        if ((error = ext_MakeDataDefinition(source.exp, source.charFlag, source.margin,
                                                            source.nodeId, &def)))
                            break;
                        // The search runs on a copy with keyword_flag 0, so extract_data_for_item
                        // does not verify. def keeps its own flag and receives only the converted
                        // occurrences.
                        EXT_DATA_DEF work = def;
                        work.extracts = nullptr;
                        work.extractCount = 0;
                        work.keyword_flag = 0;
                        EXT_DATA_DEF* list[1] = {&work};
                        error = extract_data_for_item(handle, param, result, nullptr, nullptr, &search, 1,
                                                      excluded.data(), int32_t(excluded.size()), list, 1, 0);
                        auto* self = reinterpret_cast<EXT_EX_EXTRACT_INFO*>(work.extracts);
                        uint32_t count = work.extractCount;
                        if (!error && count)
                            error = ewe_ExExtractInfo_to_ExtractInfo(&self, &count, &def.extracts,
                                                                     &def.extractCount);
                        ewe_FreeExExtractInfo(self, count);
                        if (error) break;
                    }
                }
    }
    // The groups stay handed out after a failure too, so the caller must release them in both
    // cases.
    GR_FREE(itemAreas);
    GR_FREE(outAreas);
    return error;
}

// The evaluation flow of both template versions.
template <typename Template, typename Convert, typename Data>
int32_t evaluate(VUMOOCR_BITMAP** handle, const VUMOOCR_EVALUATE_PARAM* request,
                 VUMOOCR_LAYOUT_STRUCTURE* result, const Template* tmpl, const VUMOOCR_LOGICAL_TREE* answer,
                 VUMOOCR_LOGICAL_TREE** out, Convert convert, Data data) {
    if (!out) return 0x20002;
    *out = allocArray<VUMOOCR_LOGICAL_TREE>(1);
    if (!*out) return kNoMemory;
    // A missing request or result, or a mode above 2, ends with an empty tree and 0, not with an
    // error word.
    if (!request || !result || request->mode > 2) return 0;
    const uint32_t entryCount = result->charCount;
    const VUMOOCR_RECOGNIZE_PARAM* param = request->param;
    EXT_KEYWORD* groups = nullptr;
    int32_t nodeGroups = 0, classGroups = 0;
    EXT_KEYWORD* dataGroups = nullptr;
    int32_t dataCount = 0;
    int32_t error = 0;
    if (request->mode != 2) {
        // The converted array holds nodeGroups entries and classGroups more. Items are searched
        // and put into the tree only for the first part, but the release below has to cover both.
        error = convert(tmpl, &groups, &nodeGroups, &classGroups);
        if (!error) error = ewe_extract_item3(handle, param, result, groups, nodeGroups);
    }
    if (!error && request->mode != 1) {
        // Data are read on the characters the page had on entry.
        const uint32_t current = result->charCount;
        result->charCount = entryCount;
        error = data(handle, param, result, tmpl, answer, &dataGroups, &dataCount);
        // Put back after a failure too: the lower count only hides later characters from the data
        // step and must not become the result's real length.
        result->charCount = current;
    }
    // The nodes get copies of the characters, so the groups can be released right after. When an
    // earlier step failed, the tree stays empty but still belongs to the caller.
    if (!error) error = ewe_SetLogicalTree(groups, nodeGroups, dataGroups, dataCount, *out);
    // The occurrences' characters go first, because they are reached through the groups that the
    // second call releases.
    ext_free_char_info(groups, nodeGroups + classGroups);
    ext_FreeKeyWord(groups, nodeGroups + classGroups);
    ext_free_char_info(dataGroups, dataCount);
    ext_FreeKeyWord(dataGroups, dataCount);
    return error;
}

} // namespace

extern "C" {

int32_t ewe_extract_data(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                         VUMOOCR_LAYOUT_STRUCTURE* result, const VUMOOCR_KEYWORD* tmpl,
                         const VUMOOCR_LOGICAL_TREE* answer, EXT_KEYWORD** groups, int32_t* groupCount) {
    return extractAnswerData(handle, param, result, tmpl, answer, groups, groupCount, false);
}

int32_t ewe_extract_data_ver2(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                              VUMOOCR_LAYOUT_STRUCTURE* result, const VUMOOCR_META_LOGICAL_STRUCTURE* tmpl,
                              const VUMOOCR_LOGICAL_TREE* answer, EXT_KEYWORD** groups, int32_t* groupCount) {
    return extractAnswerData(handle, param, result, tmpl, answer, groups, groupCount, true);
}

int32_t ewe_ExtractWordEvaluate(VUMOOCR_BITMAP** handle, const VUMOOCR_EVALUATE_PARAM* request,
                                VUMOOCR_LAYOUT_STRUCTURE* result, const VUMOOCR_KEYWORD* tmpl,
                                const VUMOOCR_LOGICAL_TREE* answer, VUMOOCR_LOGICAL_TREE** out) {
    return evaluate(handle, request, result, tmpl, answer, out, ext_set_VUMOOCR_KEYWORD2, ewe_extract_data);
}

int32_t ewe_ExtractWordEvaluate_ver2(VUMOOCR_BITMAP** handle, const VUMOOCR_EVALUATE_PARAM* request,
                                     VUMOOCR_LAYOUT_STRUCTURE* result,
                                     const VUMOOCR_META_LOGICAL_STRUCTURE* tmpl,
                                     const VUMOOCR_LOGICAL_TREE* answer, VUMOOCR_LOGICAL_TREE** out) {
    return evaluate(handle, request, result, tmpl, answer, out, ext_set_VUMOOCR_KEYWORD2_ver2,
                    ewe_extract_data_ver2);
}

int32_t ewe_extract_item2(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                          VUMOOCR_LAYOUT_STRUCTURE* result, int32_t, EXT_KEYWORD* groups,
                          int32_t groupCount) {
    if (!handle || !*handle) return 0x20002;
    const VUMOOCR_BITMAP& page = **handle;
    int32_t error = 0;
    for (int32_t g = 0; !error && g < groupCount && groups; ++g) {
        std::vector<EXT_ITEM_DEF> copies;
        for (int32_t i = 0; i < groups[g].itemCount; ++i) {
            EXT_ITEM_DEF work = groups[g].items[i];
            work.extracts = nullptr;
            work.extractCount = 0;
            work.kind = 0;
            work.label_option = 0;
            copies.push_back(work);
        }
        std::vector<EXT_ITEM_DEF*> list;
        for (EXT_ITEM_DEF& c : copies)
            list.push_back(&c);
        // Each group runs the pipeline anew over the whole page area. The copies' kind was
        // cleared, so nothing is verified, and unlike in ewe_extract_item3 the page is not read
        // again.
        error = extract_items(handle, param, result, nullptr, page.area, page.areas, page.areaCount,
                              list.data(), int32_t(list.size()));
        for (size_t i = 0; i < copies.size(); ++i) {
            auto* self = reinterpret_cast<EXT_EX_EXTRACT_INFO*>(copies[i].extracts);
            uint32_t count = copies[i].extractCount;
            if (!error && count) {
                EXT_EXTRACT_INFO* found = nullptr;
                uint32_t foundCount = 0;
                error = ewe_ExExtractInfo_to_ExtractInfo(&self, &count, &found, &foundCount);
                if (!error) {
                    groups[g].items[i].extracts = found;
                    groups[g].items[i].extractCount = foundCount;
                }
            }
            ewe_FreeExExtractInfo(self, count);
        }
    }
    return error;
}

int32_t ewe_extract_item(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                         int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result, int32_t,
                         EXT_KEYWORD* groups, int32_t groupCount) {
    tagCharColor** chars = nullptr;
    uint32_t count = 0;
    int32_t error = ext_ExtractAreaCharacter(area, exclusions, exclusionCount, result, &chars, &count);
    // The definitions are searched directly, not through copies, so the pipeline sees their kind
    // and label_option as they are. The slots refer to the result's characters: the result must
    // outlive the occurrences, and its characters must not be released with them.
    for (int32_t g = 0; !error && g < groupCount && groups; ++g)
        for (int32_t i = 0; !error && i < groups[g].itemCount; ++i)
            error = sub_extract_item(resolution, chars, count, result, &groups[g].items[i], 0);
    GR_FREE(chars);
    return error;
}

int32_t ewe_SetAnsItemArea(const VUMOOCR_LOGICAL_TREE* answer, EXT_ITEM_DEF* item) {
    if (!item) return 0x20002;
    // The count is cleared before anything can fail, so after an error no old occurrences are
    // counted. A list the definition already had is not released here.
    item->extractCount = 0;
    VUMOOCR_AREA* areas = nullptr;
    int32_t count = 0;
    if (int32_t e = ewe_SetOutAreaItem(answer, &areas, &count)) return e;
    // Without item strings the list is null and the count 0. Otherwise only area is filled; num is
    // 0 and chars null, so the entries carry no text to read.
    auto* list = count > 0 ? allocArray<EXT_EX_EXTRACT_INFO>(size_t(count)) : nullptr;
    if (count > 0 && !list) {
        GR_FREE(areas);
        return kNoMemory;
    }
    for (int32_t i = 0; i < count; ++i)
        list[i].area = areas[i];
    GR_FREE(areas);
    item->extracts = reinterpret_cast<EXT_EXTRACT_INFO*>(list);
    item->extractCount = uint32_t(count);
    return 0;
}

} // extern "C"
