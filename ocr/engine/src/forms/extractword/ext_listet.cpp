// Keyword-list extraction: a plain list of keyword texts searched as the items of one group over
// a recognised page, and the XML answer file of what was found.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "forms/extractword/ExtData.h"
#include "forms/extractword/ExtListET.h"
#include "forms/extractword/ExtWord.h"
#include "glyphread/Memory.h"

namespace {

// Reads keyword texts from a file, searches them as the items of one group on a recognised page,
// and writes the found areas as XML. ext_ReadKeywordListET yields the texts, callExtractWordET
// turns them into a group and runs extract_wordET over it, and ext_PtintKeyWordAreaET prints the
// occurrences left in the group. The text list and the group are separate allocations:
// ext_freeKeywordListET releases the first, ext_freeKeywordET the contents of the second. During a
// search the shared g_word_character_interval_margin may change for a single item.
constexpr int32_t kMissing = 0x10000;
constexpr int32_t kNoMemory = 0x10001;
// fgets takes at most 255 characters at a time, so a longer line is read as several pieces, each
// handled like a line of its own.
constexpr int kLineBytes = 256;

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) fclose(f);
    }
};

// The zeroed extra byte is the terminator. Gives null when memory runs out; otherwise the caller
// owns the copy and releases it with GR_FREE.
char* copyText(const std::string& s) {
    char* p = static_cast<char*>(GR_CALLOC(s.size() + 1, 1));
    if (p) std::memcpy(p, s.data(), s.size());
    return p;
}

// The keyword without its half-width and full-width blanks; double-byte characters stay whole.
std::string withoutBlanks(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        if (*p == 0x20) {
            // Pairs are stepped over whole so that a trail byte is not taken for a lead byte: 83
            // 81 40 is one character followed by 40, not a character ending before the blank 81
            // 40.
            ++p;
        } else if ((*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC)) {
            // A lead byte right before the terminator is kept and passed singly; stepping by two
            // would jump over the end of the text.
            if (!p[1]) {
                out.push_back(char(*p++));
                continue;
            }
            if (!(p[0] == 0x81 && p[1] == 0x40)) {
                out.push_back(char(p[0]));
                out.push_back(char(p[1]));
            }
            p += 2;
        } else {
            out.push_back(char(*p++));
        }
    }
    return out;
}

// Frees the arrays of each occurrence and then the list. The characters that the slots of chars
// point to are left alone.
void freeOccurrences(EXT_EXTRACT_INFO* list, uint32_t count) {
    for (uint32_t e = 0; list && e < count; ++e) {
        GR_FREE(list[e].chars);
        GR_FREE(list[e].cand);
        GR_FREE(list[e].k_pat);
        GR_FREE(list[e].r_pat);
    }
    GR_FREE(list);
}

void writeArea(FILE* f, const VUMOOCR_AREA& a, int attr) {
    std::fprintf(f,
                 "\t<area left=\"%d\" top=\"%d\" right=\"%d\" bottom=\"%d\" attr=\"%d\" orient=\"2\" "
                 "chartype=\"65535\" foreColor=\"ffffff\" backColor=\"ffffff\" meta_node_id=\"0\" "
                 "meta_string_no=\"0\" meta_item_data_no=\"0\" char_size=\"0.000000\" />\n",
                 a.left, a.top, a.right, a.bottom, attr);
}

} // namespace

extern "C" {

// Two passes: the first counts lines to size the array, the second copies the first word of each
// line. If a copy fails, texts and count still describe what was read so far, so the caller can
// release it with ext_freeKeywordListET.
int32_t ext_ReadKeywordListET(const char* path, char*** texts, int32_t* count) {
    *texts = nullptr;
    *count = 0;
    std::unique_ptr<FILE, FileCloser> f(path ? std::fopen(path, "rb") : nullptr);
    if (!f) return kMissing;
    char line[kLineBytes];
    int32_t lines = 0;
    while (std::fgets(line, kLineBytes, f.get()))
        ++lines;
    // Going back to the start also clears the end-of-file state left by the counting pass.
    if (std::fseek(f.get(), 0, SEEK_SET) != 0) return kMissing;
    *texts = static_cast<char**>(GR_CALLOC(size_t(lines), sizeof(char*)));
    if (!*texts) return kNoMemory;
    // Blank lines take no slot, so lines is an upper bound and count can end below it.
    while (*count < lines && std::fgets(line, kLineBytes, f.get())) {
        const char* p = line;
        // The cast keeps bytes above 0x7F from reaching isspace as negative values. A line "  abc
        // def" gives "abc".
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        const char* e = p;
        while (*e && !std::isspace(static_cast<unsigned char>(*e)))
            ++e;
        if (e == p) continue;
        char* text = copyText(std::string(p, e));
        if (!text) return kNoMemory;
        (*texts)[(*count)++] = text;
    }
    return 0;
}

void ext_freeKeywordListET(char** texts, int32_t count) {
    for (int32_t i = 0; texts && i < count; ++i)
        GR_FREE(texts[i]);
    GR_FREE(texts);
}

// Searches the items of a group before its data definitions and stops at the first error code,
// leaving earlier occurrences in the groups.
int32_t extract_wordET(VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution, EXT_KEYWORD* groups,
                       int32_t count) {
    for (int32_t g = 0; g < count; ++g) {
        EXT_KEYWORD& k = groups[g];
        for (int32_t i = 0; i < k.itemCount; ++i) {
            const double saved = g_word_character_interval_margin;
            if (k.items[i].kind == 4) g_word_character_interval_margin = 3.0;
            const int32_t e = sub_extract_item(resolution, result->chars, result->charCount, result,
                                               &k.items[i], k.items[i].kind);
            // Restored before the error test, so a failed search does not leave the margin of 3.0
            // behind for later items or callers.
            g_word_character_interval_margin = saved;
            if (e) return e;
        }
        for (int32_t d = 0; d < k.dataCount; ++d)
            if (const int32_t e =
                    sub_extract_data(resolution, result->chars, result->charCount, result, &k.datas[d]))
                return e;
    }
    return 0;
}

// Releases what the groups hold but not the group array itself, unlike ext_FreeKeyWord;
// callExtractWordET relies on this for a group its caller provides.
int32_t ext_freeKeywordET(EXT_KEYWORD* groups, int32_t count) {
    for (int32_t g = 0; groups && g < count; ++g) {
        EXT_KEYWORD& k = groups[g];
        for (int32_t i = 0; k.items && i < k.itemCount; ++i) {
            freeOccurrences(k.items[i].extracts, k.items[i].extractCount);
            GR_FREE(k.items[i].keyword);
        }
        GR_FREE(k.items);
        for (int32_t d = 0; k.datas && d < k.dataCount; ++d) {
            freeOccurrences(k.datas[d].extracts, k.datas[d].extractCount);
            for (uint32_t p = 0; k.datas[d].parts && p < k.datas[d].partCount; ++p) {
                GR_FREE(k.datas[d].parts[p].pattern);
                GR_FREE(k.datas[d].parts[p].categories);
                GR_FREE(k.datas[d].parts[p].codes);
            }
            GR_FREE(k.datas[d].parts);
        }
        GR_FREE(k.datas);
        // A group released here may be released again by its owner: nothing is left to point to.
        k.items = nullptr;
        k.itemCount = 0;
        k.datas = nullptr;
        k.dataCount = 0;
    }
    return 0;
}

// Searches with blanks removed, then puts the texts back as given so that the caller sees its own
// wording. Returns 1 when memory runs out, or the search's code; on these failures the group ends
// up empty.
int32_t callExtractWordET(VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution, char* const* texts,
                          int32_t count, EXT_KEYWORD* group) {
    *group = EXT_KEYWORD{};
    group->items = static_cast<EXT_ITEM_DEF*>(GR_CALLOC(size_t(count > 0 ? count : 0), sizeof(EXT_ITEM_DEF)));
    if (!group->items) return 1;
    for (int32_t i = 0; i < count; ++i) {
        // Counted before its keyword is copied, so the cleanup after a failed copy covers exactly
        // the items begun.
        EXT_ITEM_DEF& item = group->items[group->itemCount++];
        item.clique_rate = 1000;
        item.answer_rate = 500;
        if (!(item.keyword = copyText(withoutBlanks(texts[i] ? texts[i] : "")))) {
            ext_freeKeywordET(group, 1);
            return 1;
        }
    }
    const int32_t e = extract_wordET(result, resolution, group, 1);
    if (e) {
        ext_freeKeywordET(group, 1);
        return e;
    }
    for (int32_t i = 0; i < count; ++i) {
        // The copy is made before the searched keyword is freed, so a failure here still leaves
        // each item with a keyword that ext_freeKeywordET can release.
        char* original = copyText(texts[i] ? texts[i] : "");
        if (!original) {
            ext_freeKeywordET(group, 1);
            return 1;
        }
        GR_FREE(group->items[i].keyword);
        group->items[i].keyword = original;
    }
    return 0;
}

int32_t ext_PtintKeyWordAreaET(const EXT_KEYWORD* groups, int32_t count, const char* path) {
    std::unique_ptr<FILE, FileCloser> f(path ? std::fopen(path, "wb") : nullptr);
    if (!f) return kMissing;
    std::fputs("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n", f.get());
    std::fputs("<answerfile xas-version=\"1\">\n", f.get());
    // Item areas of all groups come first with attr 8, then the data areas with attr 9; the file
    // has no other link between an area and its group.
    for (int32_t g = 0; g < count; ++g)
        for (int32_t i = 0; i < groups[g].itemCount; ++i)
            for (uint32_t o = 0; o < groups[g].items[i].extractCount; ++o)
                writeArea(f.get(), groups[g].items[i].extracts[o].area, 8);
    for (int32_t g = 0; g < count; ++g)
        for (int32_t d = 0; d < groups[g].dataCount; ++d)
            for (uint32_t o = 0; o < groups[g].datas[d].extractCount; ++o)
                writeArea(f.get(), groups[g].datas[d].extracts[o].area, 9);
    std::fputs("</answerfile>\n", f.get());
    return 0;
}

} // extern "C"
