// Word extraction driven by the keyword definition file: the file's groups searched on a page's
// result (recognised here, the caller's, or the caller's joined with added characters) and the
// findings handed back as item and value lines of each group.
#include "api/Engine.h"
#include "colour/recognize/LayoutRecognition.h"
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

// The recognition parameters as the layout recogniser reads them.
COLOUR_LAYOUT_PARAM layoutParam(const VUMOOCR_RECOGNIZE_PARAM* p) {
    COLOUR_LAYOUT_PARAM c{};
    c.size = int32_t(sizeof c);
    if (!p) return c;
    c.char_flags = p->dictionaryType;
    c.orientation = p->mode;
    c.percentage = int32_t(p->percentage);
    c.layout_flags = p->flags;
    c.progress = p->progress;
    return c;
}

// The characters of a recognised layout copied behind the result's own, and its rows copied with
// the copies; nothing changes when memory runs out (0x10001).
int32_t adoptLayout(const VUMOOCR_LAYOUT_STRUCTURE& layout, VUMOOCR_LAYOUT_STRUCTURE* r) {
    // The copies are first-recognition characters: they belong to the result's first line.
    if (!r->domains) {
        r->domains = static_cast<tagDomainColor**>(GR_CALLOC(1, sizeof(tagDomainColor*)));
        if (!r->domains) return 0x10001;
    }
    if (!r->domains[0]) {
        r->domains[0] = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
        if (!r->domains[0]) return 0x10001;
        r->domains[0]->owner = r->root;
    }
    if (r->domainCount == 0) r->domainCount = 1;
    tagDomainColor* const line = r->domains[0];
    std::map<const tagCharColor*, tagCharColor*> copies;
    std::vector<tagCharColor*> chars;
    std::vector<tagRowColor*> rows;
    bool ok = true;
    for (uint32_t i = 0; ok && i < layout.charCount; ++i) {
        const tagCharColor* c = layout.chars[i];
        if (!c || c->code == VUMOOCR_CODE_LAYOUT_END) continue;
        auto* copy = static_cast<tagCharColor*>(GR_MALLOC(sizeof(tagCharColor)));
        if (!(ok = copy != nullptr)) break;
        *copy = *c;
        copy->owner = line;
        copy->row = nullptr;
        copy->charColor = COLOR_REF{};
        copy->backColor = COLOR_REF{};
        chars.push_back(copy);
        copies[c] = copy;
    }
    for (uint32_t i = 0; ok && i < layout.rowCount; ++i) {
        const tagRowColor* row = layout.rows[i];
        if (!row) continue;
        auto* copy = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
        auto** members =
            static_cast<tagCharColor**>(GR_CALLOC(size_t(row->charCount) + 1, sizeof(tagCharColor*)));
        if (!(ok = copy && members)) {
            GR_FREE(copy);
            GR_FREE(members);
            break;
        }
        copy->orientation = row->orientation;
        copy->area = row->area;
        copy->charSize = row->charSize;
        for (uint32_t k = 0; k < row->charCount; ++k) {
            const auto it = copies.find(row->chars[k]);
            if (it == copies.end()) continue;
            members[copy->charCount++] = it->second;
            it->second->row = copy;
        }
        copy->chars = members;
        rows.push_back(copy);
    }
    auto** charArray = ok ? static_cast<tagCharColor**>(
                                GR_CALLOC(size_t(r->charCount) + chars.size() + 1, sizeof(tagCharColor*)))
                          : nullptr;
    auto** rowArray = charArray ? static_cast<tagRowColor**>(
                                      GR_CALLOC(size_t(r->rowCount) + rows.size() + 1, sizeof(tagRowColor*)))
                                : nullptr;
    if (!rowArray) {
        for (tagCharColor* c : chars)
            GR_FREE(c);
        for (tagRowColor* w : rows) {
            GR_FREE(w->chars);
            GR_FREE(w);
        }
        GR_FREE(charArray);
        return 0x10001;
    }
    std::copy(r->chars, r->chars + r->charCount, charArray);
    std::copy(chars.begin(), chars.end(), charArray + r->charCount);
    std::copy(r->rows, r->rows + r->rowCount, rowArray);
    std::copy(rows.begin(), rows.end(), rowArray + r->rowCount);
    GR_FREE(r->chars);
    GR_FREE(r->rows);
    r->chars = charArray;
    r->charCount += uint32_t(chars.size());
    r->rows = rowArray;
    r->rowCount += uint32_t(rows.size());
    return 0;
}

// The page's layout structure recognised and its characters and rows copied into *result (made
// usable first; a copied row holds the copies of its characters); the layout itself is released.
// 0, 0x10001, or the recogniser's word.
int32_t recogniseLayout(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                        VUMOOCR_LAYOUT_STRUCTURE** result) {
    if (!param) return 0x20002;
    if (int32_t e = ext_MakeResultUsable(result)) return e;
    VUMOOCR_LAYOUT_INPUT input{*handle, nullptr, 0};
    const COLOUR_LAYOUT_PARAM options = layoutParam(param);
    VUMOOCR_LAYOUT_STRUCTURE* layout = nullptr;
    int32_t e = int32_t(ocr_recognize_layout_structure2(&input, &options, nullptr, nullptr, &layout));
    if (!e && layout) e = adoptLayout(*layout, *result);
    ocr_free_document_structure(layout, nullptr);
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
    if (!e) e = recogniseLayout(handle, param, result);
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
    if (!e) e = recogniseLayout(handle, param, result);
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
