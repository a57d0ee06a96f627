// Keyword look-up and registration in the analyser's user dictionary, and the word records of the
// chosen morphemes. Compiled to Shift_JIS: the literals are the module's codes.
#include "m7alocrl/amnd/Keywords.h"

#include <cstring>

#include "glyphread/Memory.h"
#include "m7alocrl/amnd/Codes.h"
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/ozne/Analyser.h"
#include "m7alocrl/ozne/UserDict.h"
#include "m7alocrl/qzl/Qzl.h"

using namespace glyphread::morph;

namespace {

// The subtraction in make_exp_key relies on the code order of these rows: a voiced kana directly
// follows its plain one, and a semi-voiced kana comes two after it, as in ハ 0x836E, バ 0x836F, パ
// 0x8370.
constexpr char kVoiced[] = "ガギグゲゴザジズゼゾダヂヅデドバビブベボ";
constexpr char kSemiVoiced[] = "パピプペポ";
constexpr uint16_t kVu = 0x8394;      // "ヴ"
constexpr uint16_t kU = 0x8345;       // "ウ"
constexpr uint16_t kMark = 0x814A;    // "゛"
constexpr uint16_t kSemi = 0x814B;    // "゜"
constexpr uint16_t kKa = 0x834A;      // "カ"
constexpr uint16_t kSmallKe = 0x8396; // "ヶ"

// Null covers a null info, a null pointer behind it and a record without a user dictionary, so
// callers need one test before returning kLangNoUserDict.
TP* userDict(LANG_DICT_INFO** info) {
    return info && *info ? (*info)->usrdict : nullptr;
}

// The expanded key of word in an owned buffer, or null when it equals the word (or memory runs out,
// which *failed reports).
char* expandedKey(const char* word, bool* failed) {
    *failed = false;
    // Each two-byte code grows to at most four bytes (base and mark), so twice the length plus the
    // NUL is enough even when every character is voiced.
    char* key = static_cast<char*>(GR_MALLOC(2 * std::strlen(word) + 1));
    if (!key) {
        *failed = true;
        return nullptr;
    }
    // A key equal to the word is dropped, which keeps callers from registering, removing or
    // counting the same entry twice.
    if (make_exp_key(word, key) == 0) {
        GR_FREE(key);
        return nullptr;
    }
    return key;
}

// Entries of word whose value is category.
int32_t countOf(TP* tp, const char* word, int wordnum, uint16_t category, uint16_t* count) {
    // Returning here avoids a zero-size allocation, whose null result could pass for running out
    // of memory.
    if (wordnum <= 0) return 0;
    auto* words = static_cast<USR_WORD*>(GR_CALLOC(size_t(wordnum), sizeof(USR_WORD)));
    if (!words) return 1;
    const int rc = qzldict_get_words(tp, word, words);
    // Matches are added to *count without resetting it, so lang_dict_match can sum the word's
    // entries and the expanded key's.
    if (rc == 0)
        for (int i = 0; i < wordnum; ++i)
            if (words[i].value == category) ++*count;
    GR_FREE(words);
    return rc ? rc | kLangDictFailure : 0;
}

// The lattice of the elements, one edge each, ready for the look-ups; a code with its failure bit.
int32_t buildLattice(LANG_DICT_INFO* info, L_ELEMENT* elements, LUCE** out, uint16_t* length) {
    *out = nullptr;
    if (qzl_parse_initialize(info->analyser) != 0) {
        int code = 0;
        qzl_get_error_message(info->analyser, &code);
        // The failure bit makes the result non-zero even if the analyser leaves code at 0, so the
        // caller cannot take this for success.
        return code | kLangDictFailure;
    }
    LUCE* l = nullptr;
    int rc = luce_create(&l);
    for (const L_ELEMENT* e = elements; rc == 0 && e; e = e->next) {
        DNODE* d = nullptr;
        rc = luce_dn_create(l, e->start, e->end, &d);
        if (rc) break;
        const uint16_t code = e->code;
        rc = luce_dn_set_codes(d, &code, 1);
        luce_dn_set_cost(d, e->cost);
        luce_dn_set_appid(d, e->appid);
    }
    // The lattice is prepared and measured only once all edges are in; an earlier failure skips
    // both calls and keeps its own code.
    if (rc == 0) rc = luce_init_for_parse(l);
    if (rc == 0) rc = luce_get_length(l, length);
    if (rc) return rc | kLangLatticeFailure;
    *out = l;
    return 0;
}

// Puts one record per hit in front of list.
int32_t prependHits(const USR_WORD* hits, int count, LANG_KW** list) {
    for (int i = 0; i < count; ++i) {
        auto* kw = static_cast<LANG_KW*>(GR_CALLOC(1, sizeof(LANG_KW)));
        if (!kw) return 1;
        const USR_WORD& w = hits[i];
        // The record is zeroed and one byte is held back, so text cut at 128 bytes still ends in
        // NUL.
        std::strncpy(kw->text, w.word, sizeof kw->text - 1);
        // The cap keeps the copy below inside appid[64]; 64 two-byte characters also fill exactly
        // the 128 bytes of text.
        kw->edge_count = w.edge_count > 64 ? 64 : w.edge_count;
        std::memcpy(kw->appid, w.appid, kw->edge_count * sizeof(uint16_t));
        kw->start_node = w.start_node;
        kw->end_node = w.end_node;
        kw->value = uint16_t(w.value);
        kw->next = *list;
        *list = kw;
    }
    return 0;
}

// Shared body of both keyword look-ups. *list is null on every failure past the first check, and
// also when nothing is found; otherwise the caller owns the records.
int32_t lookUp(LANG_DICT_INFO** info, L_ELEMENT* elements, LANG_KW** list, bool strict) {
    if (!list) return kLangNoUserDict;
    *list = nullptr;
    TP* tp = userDict(info);
    if (!tp) return kLangNoUserDict;
    LUCE* l = nullptr;
    uint16_t length = 0;
    if (const int32_t rc = buildLattice(*info, elements, &l, &length)) return rc;
    LANG_KW* found = nullptr;
    int32_t rc = 0;
    // Strict mode visits boundary 0 only. Otherwise the start runs downwards, for length 4 as 3,
    // 2, 1, 0: records are put in front, so those from boundary 0, added last, head the list.
    const int first = strict ? 0 : int(length) - 1;
    for (int b = first; rc == 0 && b >= 0; --b) {
        LCNODE* node = nullptr;
        // A boundary without a node is passed over and does not fail the look-up.
        if (luce_get_lcnode(l, b, &node) || !node) continue;
        USR_WORD* hits = nullptr;
        int count = 0;
        const int r = strict ? qzldict_get_words_lattice_strict(tp, l, node->index, &hits, &count)
                             : qzldict_get_words_lattice(tp, l, node->index, &hits, &count);
        if (r)
            rc = r | kLangDictFailure;
        else
            rc = prependHits(hits, count, &found);
        // The records hold copies of the text and candidate numbers, so the hits can go after each
        // round.
        GR_FREE(hits);
    }
    luce_destroy(l);
    if (rc) {
        // Records from earlier boundaries are released too; a caller never gets a partial list.
        lang_free_kwlist(&found);
        return rc;
    }
    *list = found;
    return 0;
}

} // namespace

extern "C" {

// Reads the word as two-byte codes from its first byte, so a single-byte character is expected
// only at the end. ガ (0x834B) becomes カ゛, bytes 83 4A 81 4A; a code without a mark is copied
// unchanged.
int32_t make_exp_key(const char* word, char* out) {
    const char* p = word;
    char* o = out;
    while (p[0]) {
        if (!p[1]) { // a last single byte
            *o++ = *p++;
            break;
        }
        const uint16_t code = uint16_t((uint8_t(p[0]) << 8) | uint8_t(p[1]));
        uint16_t base = code, mark = 0;
        // Both bounds are exclusive: カ and ヶ carry no mark themselves, and codes outside this
        // range are copied as they are.
        if (code > kKa && code < kSmallKe) {
            // ヴ needs its own case because the code before it, 0x8393, is ン and not ウ.
            if (code == kVu) {
                base = kU;
                mark = kMark;
            } else if (glyphread::amnd::ck_seq(code, kVoiced)) {
                base = uint16_t(code - 1);
                mark = kMark;
            } else if (glyphread::amnd::ck_seq(code, kSemiVoiced)) {
                base = uint16_t(code - 2);
                mark = kSemi;
            }
        }
        *o++ = char(base >> 8);
        *o++ = char(base & 0xFF);
        if (mark) {
            *o++ = char(mark >> 8);
            *o++ = char(mark & 0xFF);
        }
        p += 2;
    }
    *o = 0;
    return std::strcmp(word, out);
}

// Registers the word first and then, for expand 1, its expanded key if that differs. The word
// stays registered when the second step fails.
int32_t lang_dict_add(LANG_DICT_INFO** info, const char* word, uint16_t category, int16_t expand) {
    TP* tp = userDict(info);
    if (!tp) return kLangNoUserDict;
    if (const int rc = qzldict_register_word(tp, word, category)) return rc | kLangDictFailure;
    if (expand != 1) return 0;
    bool failed = false;
    char* key = expandedKey(word, &failed);
    if (failed) return 1;
    const int rc = key ? qzldict_register_word(tp, key, category) : 0;
    GR_FREE(key);
    return rc ? rc | kLangDictFailure : 0;
}

// Mirrors lang_dict_add: expand has to be 1 here as well to remove the key that an expanded
// registration added.
int32_t lang_dict_delete(LANG_DICT_INFO** info, const char* word, uint16_t category, int16_t expand) {
    TP* tp = userDict(info);
    if (!tp) return kLangNoUserDict;
    if (const int rc = qzldict_remove_word(tp, word, category)) return rc | kLangDictFailure;
    if (expand != 1) return 0;
    bool failed = false;
    char* key = expandedKey(word, &failed);
    if (failed) return 1;
    const int rc = key ? qzldict_remove_word(tp, key, category) : 0;
    GR_FREE(key);
    return rc ? rc | kLangDictFailure : 0;
}

// With category 7, a word having three entries, two of them of value 7, and a key with one such
// entry give 2 + 1 = 3; category 0 gives 3 + 1 = 4.
int32_t lang_dict_match(LANG_DICT_INFO** info, const char* word, uint16_t category, uint16_t* count,
                        int16_t expand) {
    TP* tp = userDict(info);
    if (!tp) return kLangNoUserDict;
    *count = 0;
    int wordnum = 0;
    if (const int rc = qzldict_get_wordnum(tp, word, &wordnum)) return rc | kLangDictFailure;
    // With no entries countOf returns at once and the count stays 0.
    if (category != 0 || wordnum == 0) {
        if (const int32_t rc = countOf(tp, word, wordnum, category, count)) return rc;
    } else {
        *count = uint16_t(wordnum);
    }
    if (expand != 1) return 0;
    bool failed = false;
    char* key = expandedKey(word, &failed);
    if (failed) return 1;
    if (!key) return 0;
    int wordnum2 = 0;
    int32_t rc = qzldict_get_wordnum(tp, key, &wordnum2);
    if (rc)
        rc |= kLangDictFailure;
    else if (category == 0 && wordnum2 > 0)
        *count = uint16_t(*count + wordnum2);
    else
        rc = countOf(tp, key, wordnum2, category, count);
    GR_FREE(key);
    return rc;
}

// The library's code is returned as it is, without kLangDictFailure.
int32_t lang_create_usrdict(const char* index) {
    return qzldict_crtid_empty(index);
}

int32_t lang_dict_getkw_contain(LANG_DICT_INFO** info, L_ELEMENT* elements, LANG_KW** list) {
    return lookUp(info, elements, list, false);
}

int32_t lang_dict_getkw(LANG_DICT_INFO** info, L_ELEMENT* elements, LANG_KW** list) {
    return lookUp(info, elements, list, true);
}

int32_t lang_free_kwlist(LANG_KW** list) {
    if (!list) return 0;
    for (LANG_KW* k = *list; k;) {
        // The link is read before its record is freed.
        LANG_KW* next = k->next;
        GR_FREE(k);
        k = next;
    }
    *list = nullptr;
    return 0;
}

int32_t lang_free_morph_list(LANG_WORD** list) {
    if (!list || !*list) return 4;
    free_mlist(list);
    return 0;
}

void free_mlist(LANG_WORD** list) {
    if (!list) return;
    for (LANG_WORD* w = *list; w;) {
        LANG_WORD* next = w->next;
        GR_FREE(w);
        w = next;
    }
    *list = nullptr;
}

} // extern "C"

namespace glyphread::amnd {

// Fills the record from the analyser's morpheme, cutting characters and edges at 64 each. Entries
// of appid past edge_count are not written, so readers must stop at edge_count.
int32_t morph_out(QZL_HANDLE* h, LUCE* lattice, MORPH_OUT* morpheme, LANG_WORD* word) {
    int category = 0;
    qzl_morph_get_cat_code(morpheme, &category);
    word->category = uint16_t(category);
    // A morpheme spans at most the lattice's boundaries, one code an edge; the record keeps 64.
    unsigned char text[4096];
    // Starting at text makes the character list empty if the call below does not move end.
    unsigned char* end = text;
    qzl_luce_sprint_mcode(h, morpheme, text, &end);
    int n = 0;
    // Each code is stored high byte first: 83 4A becomes 0x834A. An odd last byte is left out.
    for (const unsigned char* p = text; p + 1 < end && n < 64; p += 2)
        word->chars[n++] = uint16_t(p[0] << 8 | p[1]);
    word->chars[n] = 0;
    uint16_t ids[kLuceNodes + 1], sources[kLuceNodes + 1];
    uint16_t count = 0;
    qzl_morph_get_appid(h, lattice, morpheme, ids, &count);
    if (count > 64) count = 64;
    std::memcpy(word->appid, ids, count * sizeof(uint16_t));
    word->edge_count = count;
    qzl_morph_get_node(h, lattice, morpheme, &word->start, &word->end, sources);
    std::memcpy(word->boundaries, sources, count * sizeof(uint16_t));
    // The closing 0 is written only if there is room; with 64 edges the array is full and
    // edge_count alone marks its end.
    if (count <= 63) word->boundaries[count] = 0;
    return 0;
}

} // namespace glyphread::amnd
