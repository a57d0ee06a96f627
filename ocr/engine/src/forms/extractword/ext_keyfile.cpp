// Word extraction driven by the keyword definition file: the file's groups searched on a page's
// result (recognised here, the caller's, or the caller's joined with added characters) and the
// findings handed back as item and value lines of each group.
#include "api/Engine.h"
#include "forms/extractword/ExtDefFile.h"
#include "forms/extractword/ExtKeyFile.h"
#include "forms/extractword/ExtLight.h"
#include "forms/extractword/ExtResult.h"
#include "forms/extractword/ExtTuples.h"
#include "forms/extractword/ExtWord.h"
#include "forms/keyword/KeyWord.h"
#include "forms/keyword/KeyWordImage.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr int32_t kMissing = 0x10000;

struct Groups {
    EXT_KEYWORD* g = nullptr;
    int32_t n = 0;
    int32_t read(const char* name) {
        char path[4096];
        if (!kw_FormDataPath(name, path, sizeof path)) return kMissing;
        return ext_ReadExtractWord(path, &g, &n);
    }
    ~Groups() { ext_FreeKeyWord(g, n); }
};

// Per group: its item lines, its value lines, and both joined to the current domain.
int32_t groupLines(const Groups& groups, VUMOOCR_LAYOUT_STRUCTURE* result) {
    for (int32_t k = 0; k < groups.n; ++k) {
        const EXT_KEYWORD& g = groups.g[k];
        int32_t items = 0, datas = 0;
        if (int32_t e = ext_SetItemResult(g.items, g.itemCount, 1, result, &items)) return e;
        if (int32_t e = ext_SetDataResult(g.datas, g.dataCount, 1, result, &datas)) return e;
        if (int32_t e = SetResultRootDomain(items + datas, result)) return e;
    }
    return 0;
}

// The lines handed back after a search: per group and tuple its item line and its value line, then
// one line per character; the characters' line links cleared whatever happened.
int32_t resultLines(const Groups& groups, VUMOOCR_LAYOUT_STRUCTURE* result, int32_t e) {
    EXT_TUPLE_LIST* lists = nullptr;
    if (!e && groups.n > 0) {
        lists = static_cast<EXT_TUPLE_LIST*>(GR_CALLOC(size_t(groups.n), sizeof(EXT_TUPLE_LIST)));
        e = lists ? get_tuples(result, groups.g, groups.n, lists) : 0x10001;
    }
    for (int32_t k = 0; !e && k < groups.n; ++k)
        for (int32_t t = 0; !e && t < lists[k].count; ++t) {
            const EXT_TUPLE* tuple = lists[k].tuples[t];
            if (!tuple) continue;
            int32_t items = 0, datas = 0;
            if (tuple->item) e = ext_SetItemResult(tuple->item, 1, 1, result, &items);
            if (!e && tuple->data) e = ext_SetDataResult(tuple->data, 1, 1, result, &datas);
            if (!e) e = SetResultRootDomain(items + datas, result);
        }
    if (!e) {
        int32_t chars = 0;
        e = ext_SetCharResult(1, result, &chars);
        if (!e) e = SetResultRootDomain(chars, result);
    }
    for (uint32_t l = 0; l < result->domainCount; ++l) {
        tagDomainColor* d = result->domains[l];
        for (uint32_t c = 0; d && c < d->charCount; ++c)
            if (d->chars[c]) d->chars[c]->row = nullptr;
    }
    if (!e) e = AddNewCharsDomain(result, 0);
    ext_FreeTuple(lists, groups.n);
    return e;
}

} // namespace

extern "C" {

int32_t ext_ocr_extract_keyword(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!handle || !*handle || !result) return 0x20002;
    Groups groups;
    int32_t e = groups.read(EXT_KEYWORD_FILE);
    uint32_t first = 0;
    if (!e) e = ext_RecogniseLayout(handle, param, result, 1);
    if (!e) {
        first = (*result)->charCount;
        e = ext_MakeResult(handle, param, result, nullptr, 0, 1);
    }
    if (int32_t u = ext_MakeResultUsable(result)) return e ? e : u;
    if (e) return e;
    VUMOOCR_LAYOUT_STRUCTURE* r = *result;
    if (first == 0) first = r->charCount;
    const VUMOOCR_BITMAP& b = **handle;
    e = extract_word(b.resolution, b.area, b.areas, b.areaCount, r, groups.g, groups.n, first);
    return resultLines(groups, r, e);
}

int32_t vumo_ext_ocr_extract_keyword(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                     VUMOOCR_LAYOUT_STRUCTURE** result) {
    return ext_ocr_extract_keyword(handle, param, result);
}

int32_t extract_word_candidate_main(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                    VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!handle || !*handle || !result) return 0x20002;
    Groups groups;
    int32_t e = groups.read(EXT_KEYWORD_FILE);
    if (!e) e = ext_RecogniseLayout(handle, param, result, 1);
    if (int32_t u = ext_MakeResultUsable(result)) return e ? e : u;
    if (e) return e;
    e = extract_word_candidate(handle, param, result, groups.g, groups.n);
    return resultLines(groups, *result, e);
}

int32_t extract_word_light_main(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!handle || !*handle || !result) return 0x20002;
    Groups groups;
    int32_t e = groups.read(EXT_KEYWORD_SCREEN_FILE);
    if (int32_t u = ext_MakeResultUsable(result)) return e ? e : u;
    VUMOOCR_LAYOUT_STRUCTURE* r = *result;
    // The caller's result gets at least one (empty) line.
    if (!r->domains) {
        r->domains = static_cast<tagDomainColor**>(GR_CALLOC(1, sizeof(tagDomainColor*)));
        if (!r->domains) return e ? e : 0x10001;
    }
    if (!r->domains[0]) {
        r->domains[0] = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
        if (!r->domains[0]) return e ? e : 0x10001;
        r->domains[0]->owner = r->root;
    }
    if (r->domainCount == 0) r->domainCount = 1;
    if (e) return e;
    e = extract_word_light(handle, param, groups.g, groups.n, nullptr, 0, 0, nullptr, 0, 0, 10);
    e = resultLines(groups, r, e);
    ext_free_char_info(groups.g, groups.n);
    return e;
}

int32_t ext_extract_keyword(VUMOOCR_BITMAP** page, void*, VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!page || !*page || !result) return 0x20002;
    if (int32_t e = ext_MakeResultUsable(result)) return e;
    Groups groups;
    if (int32_t e = groups.read(EXT_KEYWORD_FILE)) return e;
    const VUMOOCR_BITMAP& b = **page;
    VUMOOCR_LAYOUT_STRUCTURE* r = *result;
    if (int32_t e =
            extract_word(b.resolution, b.area, b.areas, b.areaCount, r, groups.g, groups.n, r->charCount))
        return e;
    return groupLines(groups, r);
}

int32_t extract_word_candidate(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                               VUMOOCR_LAYOUT_STRUCTURE** result, EXT_KEYWORD* groups, int32_t count) {
    if (!handle || !*handle || !result) return 0x20002;
    const uint32_t first = *result ? (*result)->charCount : 0;
    if (int32_t e = ext_MakeResult(handle, param, result, nullptr, 0, 1)) return e;
    const VUMOOCR_BITMAP& b = **handle;
    return extract_word(b.resolution, b.area, b.areas, b.areaCount, *result, groups, count, first);
}

int32_t ext_DrivenExtractTextblock(VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions, int32_t exclusionCount,
                                   VUMOOCR_LAYOUT_STRUCTURE** result, VUMOOCR_LAYOUT_STRUCTURE** added,
                                   int32_t resolution) {
    if (!result || !*result) return 0x20002;
    VUMOOCR_LAYOUT_STRUCTURE* r = *result;
    Groups groups;
    int32_t e = groups.read(EXT_KEYWORD_FILE);
    tagCharColor** joined = nullptr;
    uint32_t joinedCount = 0;
    if (!e && added && *added) e = ext_AddOcrCharacter(result, added, &joined, &joinedCount);
    if (e) {
        GR_FREE(joined);
        return e;
    }
    // The search runs over the joined list; the result's own list is put back whatever happens.
    tagCharColor** const ownChars = r->chars;
    const uint32_t ownCount = r->charCount;
    if (joined) {
        r->chars = joined;
        r->charCount = joinedCount;
    }
    e = extract_word(resolution, area, exclusions, exclusionCount, r, groups.g, groups.n, ownCount);
    if (!e) e = groupLines(groups, r);
    r->chars = ownChars;
    r->charCount = ownCount;
    GR_FREE(joined);
    return e;
}

} // extern "C"
