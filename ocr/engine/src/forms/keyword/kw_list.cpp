// The keyword list file and its records, the match-record helpers, and two small builders of
// the module (digits of a page, the built-in date words).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "forms/keyword/KeyWord.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"

namespace {

// Covers an absent file and one that ends early, but also some failed allocations, such as that of
// a keyword's name.
constexpr int32_t kMissing = 0x10000;
constexpr int32_t kNoMemory = 0x10001;
constexpr int kLineBytes = 256; // lines of at most 255 bytes

// The memory is zeroed, so new records start with null pointers and zero counts. The release
// functions depend on this when a list was only partly filled.
template <typename T> T* allocArray(int64_t count) {
    return static_cast<T*>(GR_CALLOC(size_t(count), sizeof(T)));
}

// Taking the pointer by reference lets it be nulled in its owner, so later checks and repeated
// releases see that the array is gone.
template <typename T> void release(T*& p) {
    GR_FREE(p);
    p = nullptr;
}

// Lets a unique_ptr close the file on every return path of ReadKeyWord.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) fclose(f);
    }
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The first whitespace-delimited token of a line, cut out in place ("" when none).
char* firstToken(char* line) {
    while (*line && isSpace(*line))
        ++line;
    // "  abc def" yields "abc". On a blank line both pointers stop at the terminator, which gives
    // the empty token.
    char* end = line;
    while (*end && !isSpace(*end))
        ++end;
    *end = 0;
    return line;
}

// The codes of a word, one per character, normalised to full width. In segmentation words the
// "*" stays a wildcard (code 0).
int32_t toCodes(const char* text, bool wildcards, uint16_t* out, int32_t max) {
    uint16_t wide[kLineBytes + 1] = {};
    const size_t n = _mbstowcs(wide, text, kLineBytes);
    int32_t count = 0;
    for (size_t i = 0; i < n && count < max; ++i) {
        char bytes[2] = {};
        uint16_t code;
        // Characters above 255 are turned back into their multibyte form and packed high byte
        // first: 0x95 and 0xBD become 0x95BD.
        if (wide[i] > 255) {
            _wctomb(bytes, wide[i]);
            code = uint16_t(uint8_t(bytes[0]) << 8 | uint8_t(bytes[1]));
        } else {
            code = wide[i];
        }
        // The wildcard is tested before widening, since HalfToFull would otherwise be given the
        // "*" like any other character.
        out[count++] = (wildcards && code == '*') ? 0 : HalfToFull(code);
    }
    return count;
}

// A word record holding only its length and codes. False when memory runs out.
bool setWord(KW_MATCH_INFO& word, const char* token, bool wildcards) {
    uint16_t codes[kLineBytes] = {};
    const int32_t n = toCodes(token, wildcards, codes, kLineBytes);
    word.pos_no = n;
    // An empty token is a valid word without positions, not a failure.
    if (n == 0) return true;
    word.pos = allocArray<KW_MATCH_POSITION>(n);
    if (!word.pos) {
        // The length goes back to 0 so that it never counts positions that do not exist.
        word.pos_no = 0;
        return false;
    }
    // The field is signed, so 0x95BD is stored as -27203. Convert it back to uint16_t before
    // comparing it with a code.
    for (int32_t i = 0; i < n; ++i)
        word.pos[i].code = int16_t(codes[i]);
    return true;
}

// Reads the file line by line through one shared buffer. Each read overwrites line, so a token
// must be used or copied before the next call.
class Reader {
public:
    Reader(FILE* f, long size) : file(f), fileSize(size) {}

    // The next content line, or null at the end of the file.
    char* content() { return FgetsSkipNotAlnum(line, kLineBytes, file); }
    // The next line whatever it begins with.
    char* plain() { return fgets(line, kLineBytes, file); }
    // A count line: its decimal value, or false when absent. A count no file of this size can
    // hold (each entry takes a line) reads as the file ending early, without allocating for it.
    bool count(int32_t* value) {
        if (!content()) return false;
        // The value is limited before it is narrowed: in a file of 100 bytes, "5000" becomes 101
        // and is refused below, while a negative number becomes 0.
        const long v = strtol(line, nullptr, 10);
        *value = v < 0 ? 0 : int32_t(v > fileSize ? fileSize + 1 : v);
        return *value <= fileSize;
    }

    // The same bound for the segmentation count, which readKeyword parses itself because a letter
    // may follow it on the line.
    bool plausible(int32_t n) const { return n <= fileSize; }

    // count word lines into words; kind selects the failure rule of the list.
    int32_t words(int32_t n, KW_MATCH_INFO** words, int32_t* stored, bool wildcards, bool segmentation) {
        *stored = 0;
        if (n <= 0) return 0;
        *words = allocArray<KW_MATCH_INFO>(n);
        if (!*words) return segmentation ? kNoMemory : kMissing;
        // Every entry uses exactly one line; a blank one gives a word without codes.
        for (int32_t i = 0; i < n; ++i) {
            // Words read so far stay in the array and *stored counts them, so FreeKeyWord can
            // release them later.
            if (!plain()) return kMissing;
            if (!setWord((*words)[i], firstToken(line), wildcards)) {
                // A segmentation list keeps its finished words for the caller to release; the
                // other lists are emptied and freed right here.
                if (segmentation) return kNoMemory;
                for (int32_t k = 0; k < *stored; ++k)
                    kw_FreeMatchInfo(&(*words)[k]);
                release(*words);
                *stored = 0;
                return kNoMemory;
            }
            *stored = i + 1;
        }
        return 0;
    }

    char line[kLineBytes + 1] = {};

private:
    // Borrowed: the unique_ptr in ReadKeyWord closes it, so the reader must not outlive that.
    FILE* file;
    long fileSize;
};

// The position in the table is the class index, so its order must match the first index of
// kw.flags. Only three letters count, because flag digits may follow; -1 means no class.
int32_t classOf(const char* token) {
    static const char* const kCodes[KW_CLASS_COUNT] = {"num", "alp", "per", "hyp", "dat",
                                                       "yen", "hrg", "ktk", "kji"};
    for (int32_t c = 0; c < KW_CLASS_COUNT; ++c)
        if (std::strncmp(token, kCodes[c], 3) == 0) return c;
    return -1;
}

// Reads one keyword in fixed order: name, options, segmentation words, label words, cancel words,
// between characters. A failure leaves the parts read so far in kw and seg, with counts that fit
// them.
int32_t readKeyword(Reader& in, KW_KEYWORD& kw, KW_SEGMENT_TABLE& seg) {
    if (!in.content()) return kMissing;
    const char* name = firstToken(in.line);
    // The name needs its own copy because the next read overwrites the line it points into.
    kw.name = allocArray<char>(int64_t(std::strlen(name)) + 1);
    if (!kw.name) return kMissing;
    std::strcpy(kw.name, name);

    // Option lines up to the segmentation line (the first content line beginning with a digit).
    for (;;) {
        if (!in.content()) return kMissing;
        const char* l = in.line;
        if (std::isdigit(uint8_t(l[0]))) break;
        static const char kDirs[] = "UDLR";
        if (const char* d = std::strchr(kDirs, l[0])) {
            // The letter's place in "UDLR" selects the limit: "L12" sets limit[2] to 12, and a
            // letter without a digit after it sets -1.
            kw.limit[d - kDirs] = std::isdigit(uint8_t(l[1])) ? int32_t(strtol(l + 1, nullptr, 10)) : -1;
            continue;
        }
        const char* token = firstToken(in.line);
        const int32_t c = classOf(token);
        if (c < 0) continue;
        const size_t len = std::strlen(token);
        // "num10" switches the first flag of class 0 on and the second off. Absent digits count as
        // off.
        kw.flags[c][0] = len > 3 && token[3] == '1';
        kw.flags[c][1] = len > 4 && token[4] == '1';
    }
    int32_t segCount = 0;
    char letter[kLineBytes] = {};
    // "3V" gives 3 and "V". With no letter after the number, the zeroed buffer stays empty and
    // neither switch is set.
    std::sscanf(in.line, "%d%255s", &segCount, letter);
    if (letter[0] == 'V' || letter[0] == 'v') seg.date_switch = 1;
    if (letter[0] == 'W' || letter[0] == 'w') seg.company_switch = 1;
    if (segCount < 0) segCount = 0;
    // Checked before words allocates an array for this count.
    if (!in.plausible(segCount)) return kMissing;
    int32_t r = in.words(segCount, &seg.words, &seg.word_count, true, true);
    if (r) return r;

    int32_t n = 0;
    if (!in.count(&n)) return kMissing;
    if ((r = in.words(n, &kw.label_words, &kw.label_count, false, false))) return r;
    if (!in.count(&n)) return kMissing;
    if ((r = in.words(n, &kw.cancel_words, &kw.cancel_count, false, false))) return r;
    if (!in.count(&n)) return kMissing;
    if (n > 0) {
        kw.between = allocArray<uint16_t>(n);
        if (!kw.between) return kMissing;
        for (int32_t i = 0; i < n; ++i) {
            if (!in.plain()) return kMissing;
            uint16_t codes[kLineBytes] = {};
            // Only the first character of each line counts. A blank line leaves its entry at 0 but
            // still takes a place, so entries keep the order of the lines.
            if (toCodes(firstToken(in.line), false, codes, 1) == 1) kw.between[kw.between_count] = codes[0];
            ++kw.between_count;
        }
    }
    return 0;
}

// Accepts ASCII digits and the full-width digits of Shift JIS.
bool isDigitCode(uint16_t c) {
    return (c >= '0' && c <= '9') || (c >= 0x824F && c <= 0x8258);
}

} // namespace

extern "C" {

// Releases everything a word owns but not the record itself, which usually sits inside an array.
// The arrays of the positions go before pos, the only way to reach them.
void kw_FreeMatchInfo(KW_MATCH_INFO* word) {
    if (!word) return;
    for (int32_t p = 0; p < word->pos_no && word->pos; ++p) {
        KW_MATCH_POSITION& pos = word->pos[p];
        release(pos.label);
        release(pos.label_cand);
        release(pos.chosen_label);
        release(pos.chosen_cand);
        pos.label_no = 0;
    }
    release(word->cand_status);
    release(word->cand_score);
    for (int32_t*& a : word->cand_work)
        release(a);
    release(word->cand_area);
    release(word->cand_kw_area);
    release(word->pos);
    release(word->labels);
    release(word->label_cand);
    word->pos_no = 0;
    word->label_total = 0;
    word->cand_no = 0;
}

// Gives a word room for count answers, replacing earlier ones; a count of 0 or less only releases.
// The positions must already be in place, since each receives its own two arrays.
int32_t kw_AllocAnswers(KW_MATCH_INFO* word, int32_t count) {
    release(word->cand_status);
    release(word->cand_score);
    for (int32_t*& a : word->cand_work)
        release(a);
    release(word->cand_area);
    release(word->cand_kw_area);
    for (int32_t p = 0; p < word->pos_no; ++p) {
        release(word->pos[p].chosen_label);
        release(word->pos[p].chosen_cand);
    }
    word->cand_no = 0;
    if (count <= 0) return 0;
    bool ok =
        (word->cand_status = allocArray<int32_t>(count)) && (word->cand_score = allocArray<int32_t>(count));
    // The chain stops at the first failed allocation, and the pointers behind it stay null.
    for (int32_t k = 0; ok && k < 8; ++k)
        ok = (word->cand_work[k] = allocArray<int32_t>(count)) != nullptr;
    for (int32_t p = 0; ok && p < word->pos_no; ++p)
        ok = (word->pos[p].chosen_label = allocArray<int32_t>(count)) &&
             (word->pos[p].chosen_cand = allocArray<int32_t>(count));
    if (!ok) {
        // This call with 0 releases whatever was obtained and goes no deeper.
        kw_AllocAnswers(word, 0);
        return kNoMemory;
    }
    // The first four work arrays and the chosen indices start at -1; the other arrays keep the
    // zeros of the allocation.
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t k = 0; k < 4; ++k)
            word->cand_work[k][i] = -1;
        for (int32_t p = 0; p < word->pos_no; ++p)
            word->pos[p].chosen_label[i] = word->pos[p].chosen_cand[i] = -1;
    }
    // Set last, so a non-zero count means all answer arrays exist.
    word->cand_no = count;
    return 0;
}

// Reads the list into two parallel arrays, one keyword and one segment table per index. If a
// keyword fails to read, both arrays and the full count stay with the caller, who still has to
// release them; entries not reached are zeroed.
int32_t ReadKeyWord(const char* path, KW_KEYWORD** keywords, int32_t* count, KW_SEGMENT_TABLE** segments) {
    if (!keywords || !count || !segments) return kMissing;
    *count = 0;
    *keywords = nullptr;
    *segments = nullptr;
    std::unique_ptr<FILE, FileCloser> file(path ? fopen(path, "rb") : nullptr);
    if (!file) return kMissing;
    fseek(file.get(), 0, SEEK_END);
    const long size = ftell(file.get());
    fseek(file.get(), 0, SEEK_SET);
    // If the size cannot be determined it becomes 0, and any count above 0 is then refused.
    Reader in(file.get(), size < 0 ? 0 : size);
    int32_t n = 0;
    if (!in.count(&n) || n <= 0) return kMissing;
    *keywords = allocArray<KW_KEYWORD>(n);
    *segments = allocArray<KW_SEGMENT_TABLE>(n);
    if (!*keywords || !*segments) {
        release(*keywords);
        release(*segments);
        return kNoMemory;
    }
    *count = n;
    for (int32_t i = 0; i < n; ++i)
        if (int32_t r = readKeyword(in, (*keywords)[i], (*segments)[i])) return r;
    return 0;
}

// Empties the table but does not free it, because it is a member of its keyword or segment record.
void FreeNumberTbl(KW_NUMBER_TBL* t) {
    if (!t) return;
    release(t->char_index);
    release(t->cand_index);
    release(t->next);
    release(t->prev);
    release(t->chain_no);
    release(t->chain_head);
    // The box arrays are freed one by one while chain_count is still valid; it is reset only at
    // the end.
    if (t->boxes)
        for (int32_t c = 0; c < t->chain_count; ++c)
            release(t->boxes[c]);
    release(t->boxes);
    release(t->box_count);
    release(t->paired_label);
    t->node_no = 0;
    t->chain_count = 0;
}

// Releases the contents of the list but not the list itself. For each keyword the words are
// emptied before their array is freed, and the segment table with the same index goes along with
// it.
void FreeKeyWord(KW_KEYWORD_LIST* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->count && list->keywords; ++i) {
        KW_KEYWORD& kw = list->keywords[i];
        for (int32_t w = 0; w < kw.label_count && kw.label_words; ++w)
            kw_FreeMatchInfo(&kw.label_words[w]);
        for (int32_t w = 0; w < kw.cancel_count && kw.cancel_words; ++w)
            kw_FreeMatchInfo(&kw.cancel_words[w]);
        release(kw.extra_codes);
        kw.extra_count = 0;
        release(kw.cancel_words);
        kw.cancel_count = 0;
        release(kw.label_words);
        kw.label_count = 0;
        release(kw.name);
        release(kw.between);
        kw.between_count = 0;
        FreeNumberTbl(&kw.number);
        if (list->segments) {
            KW_SEGMENT_TABLE& seg = list->segments[i];
            for (int32_t w = 0; w < seg.word_count && seg.words; ++w)
                kw_FreeMatchInfo(&seg.words[w]);
            release(seg.words);
            seg.word_count = 0;
            release(seg.labels);
            seg.label_count = 0;
            FreeNumberTbl(&seg.number[0]);
            FreeNumberTbl(&seg.number[1]);
        }
    }
    // Both arrays are freed only after the loop, which still reads them by index.
    release(list->segments);
    release(list->keywords);
    list->count = 0;
    release(list->cell_no);
}

// Collects the indices of characters that are digits. Kind 0 means the chosen code is a digit,
// kind 1 that only the first further candidate is. Both arrays have room for every character; just
// the first *count entries are filled.
int32_t ExtractNumberOnly(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result, uint16_t** indices,
                          uint16_t** kinds, int32_t* count) {
    *indices = nullptr;
    *kinds = nullptr;
    *count = 0;
    if (!result || result->charCount == 0) return 0;
    *indices = allocArray<uint16_t>(result->charCount);
    *kinds = allocArray<uint16_t>(result->charCount);
    if (!*indices || !*kinds) {
        release(*indices);
        release(*kinds);
        return kNoMemory;
    }
    const int32_t least = resolution / 20;
    for (uint32_t i = 0; i < result->charCount; ++i) {
        const tagCharColor* c = result->chars[i];
        const VUMOOCR_AREA& a = c->imageArea;
        // Only characters small in both directions are dropped. At a resolution of 400 the limit
        // is 20, so a narrow 5 by 30 stroke stays.
        if (a.right - a.left < least && a.bottom - a.top < least) continue;
        if (isDigitCode(c->code)) {
            (*indices)[*count] = uint16_t(i);
            (*kinds)[(*count)++] = 0;
        } else if (isDigitCode(c->moreCands[0].code)) {
            (*indices)[*count] = uint16_t(i);
            (*kinds)[(*count)++] = 1;
        }
    }
    return 0;
}

// Builds two date patterns in the form setWord gives segmentation words, where code 0 is the
// wildcard. The caller owns the array and the positions of both words.
int32_t SetDateTbl(KW_MATCH_INFO** words, int32_t* count) {
    // 平 成 * 年 * 月 * 日 and * 年 * 月 * 日.
    static const uint16_t kEra[8] = {0x95BD, 0x90AC, 0, 0x944E, 0, 0x8C8E, 0, 0x93FA};
    static const uint16_t kPlain[6] = {0, 0x944E, 0, 0x8C8E, 0, 0x93FA};
    *count = 0;
    *words = allocArray<KW_MATCH_INFO>(2);
    if (!*words) return kNoMemory;
    const uint16_t* codes[2] = {kEra, kPlain};
    // These lengths must match the tables above, because the copy loop relies on them.
    const int32_t lengths[2] = {8, 6};
    for (int32_t w = 0; w < 2; ++w) {
        KW_MATCH_INFO& word = (*words)[w];
        word.pos = allocArray<KW_MATCH_POSITION>(lengths[w]);
        if (!word.pos) {
            // If the second word fails, the first already owns positions, so they are released
            // before the array. If the first fails, it is still empty.
            kw_FreeMatchInfo(&(*words)[0]);
            release(*words);
            return kNoMemory;
        }
        word.pos_no = lengths[w];
        for (int32_t p = 0; p < lengths[w]; ++p)
            word.pos[p].code = int16_t(codes[w][p]);
    }
    *count = 2;
    return 0;
}

} // extern "C"
