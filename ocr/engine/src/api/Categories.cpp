/*
 * Decides which character codes a recognition request may return and edits candidate lists to
 * match. Categories are bit masks; the process record's headers map each bit to ranges of
 * dictionary entries, and up to three dictionaries lie back to back in one code array.
 * CheckInvalidateFlag first narrows the thread's mask to categories that have entries, and
 * createCategoryCodes turns the thread's mask into a bitset over classifier classes. After
 * recognition, the candidate functions drop codes outside the request or swap them for their
 * full-width or half-width partner. Functions given a work record read its process record, or the
 * global one if it has none.
 */
#include "api/Categories.h"

#include "api/Engine.h"
#include "api/RequestChecks.h"
#include "api/ThreadData.h"
#include "glyphread/Memory.h"

#include <cstring>
#include <iterator>

namespace {

// Fixed length of a character's candidate list; the functions below read and write this many
// entries, so shorter arrays must not be passed.
constexpr int kCandidates = 10;

// Header ranges of each category bit (all forms), -1 ends a list.
struct CategoryRanges {
    uint32_t bit;
    int keys[3];
};

// The gap before 0x80000 is deliberate: bits 0x10000 to 0x40000 name no category but select
// dictionaries in isValidCode.
constexpr CategoryRanges kCategoryRanges[] = {
    {0x1, {KANRI_KANJI, -1, -1}},
    {0x2, {KANRI_NUM_F, -1, -1}},
    {0x4, {KANRI_ALPH_UPPERF, -1, -1}},
    {0x8, {KANRI_ALPH_LOWERF, -1, -1}},
    {0x10, {KANRI_KATAKANA_F, KANRI_KATAKANA_COMF, KANRI_KATAKANA_T}},
    {0x20, {KANRI_HIRAGANA_F, KANRI_HIRAGANA_COMF, KANRI_HIRAGANA_T}},
    {0x40, {KANRI_SYMBOL_F, KANRI_SYMBOL_COM_F, KANRI_SYMBOL_T}},
    {0x80, {KANRI_NUMH, -1, -1}},
    {0x100, {KANRI_ALPH_UPPERH, -1, -1}},
    {0x200, {KANRI_ALPH_LOWERH, -1, -1}},
    {0x400, {KANRI_KATAKANA_H, -1, -1}},
    {0x800, {KANRI_HIRAGANA_H, -1, -1}},
    {0x1000, {KANRI_SYMBOL_H, -1, -1}},
    {0x2000, {KANRI_RESERVE1, -1, -1}},
    {0x4000, {KANRI_RESERVE2, -1, -1}},
    {0x8000, {KANRI_RESERVE3, -1, -1}},
    {0x80000, {KANRI_KANJI2, -1, -1}},
};

// The ranges a line direction counts for a category (category reduction).
CategoryRanges directionRanges(const CategoryRanges& c, int32_t direction) {
    // Direction 2 counts the common and T ranges, other directions the F and common ones.
    // Categories outside the three cases keep their full list.
    const bool vertical = direction == 2;
    switch (c.bit) {
    case 0x10:
        return vertical ? CategoryRanges{c.bit, {KANRI_KATAKANA_COMF, KANRI_KATAKANA_T, -1}}
                        : CategoryRanges{c.bit, {KANRI_KATAKANA_F, KANRI_KATAKANA_COMF, -1}};
    case 0x20:
        return vertical ? CategoryRanges{c.bit, {KANRI_HIRAGANA_COMF, KANRI_HIRAGANA_T, -1}}
                        : CategoryRanges{c.bit, {KANRI_HIRAGANA_F, KANRI_HIRAGANA_COMF, -1}};
    case 0x40:
        return vertical ? CategoryRanges{c.bit, {KANRI_SYMBOL_COM_F, KANRI_SYMBOL_T, -1}}
                        : CategoryRanges{c.bit, {KANRI_SYMBOL_F, KANRI_SYMBOL_COM_F, -1}};
    default:
        return c;
    }
}

// The end is exclusive. An empty or inverted range counts as 0, so it cannot cancel entries of
// another range in a sum.
int32_t rangeSize(const KanriRecord& r, int key) {
    const int32_t s = kanriStart(r, key), e = kanriEnd(r, key);
    return e > s ? e - s : 0;
}

const glyphread::ProcessRecord& psdOf(GlobalData* work) {
    return work && work->psd ? *work->psd : glyphread::gPsd;
}

// Gives the index in psd.codes where dictionary k begins, by adding the sizes of those before it.
// With counts 100 and 50, dictionary 2 starts at 150. Header ranges are relative to this base.
int32_t dictionaryBase(const glyphread::ProcessRecord& psd, int k) {
    int32_t base = 0;
    for (int i = 0; i < k; ++i)
        base += kanriCount(psd.kanri[i]);
    return base;
}

// Matches the union of IsNullCode, IsControlCode and IsSpaceCode; keep them in step.
bool isStopCode(uint16_t c) {
    return c == 0 || c == 10 || c == 11 || c == 12 || c == 0x20 || c == 0x8140 || c >= 0xFFFD;
}

// Closes the gap and keeps the length at n by writing a zero code into the last slot. That zero is
// what later scans stop at.
void removeAt(VUMOOCR_CAND* cands, int32_t n, int32_t i) {
    for (int32_t k = i; k + 1 < n; ++k)
        cands[k] = cands[k + 1];
    cands[n - 1] = {0, 0xFFFF};
}

// Pairs hold the full-width code first and the half-width code second; GetCodeInfo depends on this
// column order.
constexpr uint16_t kDigitPairs[][2] = {{0x824F, 0x30}, {0x8250, 0x31}, {0x8251, 0x32}, {0x8252, 0x33},
                                       {0x8253, 0x34}, {0x8254, 0x35}, {0x8255, 0x36}, {0x8256, 0x37},
                                       {0x8257, 0x38}, {0x8258, 0x39}};

// Works because both alphabets are contiguous in Shift JIS: for i = 2 the upper-case row is 0x8262
// and 0x43.
constexpr auto makeLetters(uint16_t full, uint16_t half) {
    struct Table {
        uint16_t rows[26][2];
    } t{};
    for (int i = 0; i < 26; ++i) {
        t.rows[i][0] = static_cast<uint16_t>(full + i);
        t.rows[i][1] = static_cast<uint16_t>(half + i);
    }
    return t;
}
constexpr auto kUpper = makeLetters(0x8260, 0x41);
constexpr auto kLower = makeLetters(0x8281, 0x61);

// Voiced kana have no single half-width code, so the base byte and the mark byte share one value:
// 0x834A pairs with 0xB6, but 0x834B with 0xB6DE.
constexpr uint16_t kKatakanaPairs[][2] = {
    {0x8392, 0x00A6}, {0x8340, 0x00A7}, {0x8342, 0x00A8}, {0x8344, 0x00A9}, {0x8346, 0x00AA},
    {0x8348, 0x00AB}, {0x8383, 0x00AC}, {0x8385, 0x00AD}, {0x8387, 0x00AE}, {0x8362, 0x00AF},
    {0x815B, 0x00B0}, {0x8341, 0x00B1}, {0x8343, 0x00B2}, {0x8345, 0x00B3}, {0x8347, 0x00B4},
    {0x8349, 0x00B5}, {0x834A, 0x00B6}, {0x834C, 0x00B7}, {0x834E, 0x00B8}, {0x8350, 0x00B9},
    {0x8352, 0x00BA}, {0x8354, 0x00BB}, {0x8356, 0x00BC}, {0x8358, 0x00BD}, {0x835A, 0x00BE},
    {0x835C, 0x00BF}, {0x835E, 0x00C0}, {0x8360, 0x00C1}, {0x8363, 0x00C2}, {0x8365, 0x00C3},
    {0x8367, 0x00C4}, {0x8369, 0x00C5}, {0x836A, 0x00C6}, {0x836B, 0x00C7}, {0x836C, 0x00C8},
    {0x836D, 0x00C9}, {0x836E, 0x00CA}, {0x8371, 0x00CB}, {0x8374, 0x00CC}, {0x8377, 0x00CD},
    {0x837A, 0x00CE}, {0x837D, 0x00CF}, {0x837E, 0x00D0}, {0x8380, 0x00D1}, {0x8381, 0x00D2},
    {0x8382, 0x00D3}, {0x8384, 0x00D4}, {0x8386, 0x00D5}, {0x8388, 0x00D6}, {0x8389, 0x00D7},
    {0x838A, 0x00D8}, {0x838B, 0x00D9}, {0x838C, 0x00DA}, {0x838D, 0x00DB}, {0x838F, 0x00DC},
    {0x8393, 0x00DD}, {0x8394, 0xB3DE}, {0x834B, 0xB6DE}, {0x834D, 0xB7DE}, {0x834F, 0xB8DE},
    {0x8351, 0xB9DE}, {0x8353, 0xBADE}, {0x8355, 0xBBDE}, {0x8357, 0xBCDE}, {0x8359, 0xBDDE},
    {0x835B, 0xBEDE}, {0x835D, 0xBFDE}, {0x835F, 0xC0DE}, {0x8361, 0xC1DE}, {0x8364, 0xC2DE},
    {0x8366, 0xC3DE}, {0x8368, 0xC4DE}, {0x836F, 0xCADE}, {0x8370, 0xCADF}, {0x8372, 0xCBDE},
    {0x8373, 0xCBDF}, {0x8375, 0xCCDE}, {0x8376, 0xCCDF}, {0x8378, 0xCDDE}, {0x8379, 0xCDDF},
    {0x837B, 0xCEDE}, {0x837C, 0xCEDF},
};

constexpr uint16_t kSymbolPairs[][2] = {
    {0x8149, 0x0021}, {0x8168, 0x0022}, {0x8194, 0x0023}, {0x8190, 0x0024}, {0x8193, 0x0025},
    {0x8195, 0x0026}, {0x8166, 0x0027}, {0x8169, 0x0028}, {0x816A, 0x0029}, {0x8196, 0x002A},
    {0x817B, 0x002B}, {0x8143, 0x002C}, {0x817C, 0x002D}, {0x8144, 0x002E}, {0x815E, 0x002F},
    {0x8146, 0x003A}, {0x8147, 0x003B}, {0x8183, 0x003C}, {0x8181, 0x003D}, {0x8184, 0x003E},
    {0x8148, 0x003F}, {0x8197, 0x0040}, {0x816D, 0x005B}, {0x818F, 0x005C}, {0x816E, 0x005D},
    {0x814F, 0x005E}, {0x8151, 0x005F}, {0x8165, 0x0060}, {0x816F, 0x007B}, {0x8162, 0x007C},
    {0x8170, 0x007D}, {0x8160, 0x007E}, {0x8142, 0x00A1}, {0x8175, 0x00A2}, {0x8176, 0x00A3},
    {0x8141, 0x00A4}, {0x8145, 0x00A5}, {0x814A, 0x00DE}, {0x814B, 0x00DF},
};

} // namespace

// Each group gives the full-width bit, the half-width bit and the pairs. Kanji and hiragana have
// no group, so GetCodeInfo finds no partner for them.
const CharKindPairGroup gCharKindSjisCodeTbl[5] = {
    {0x2, 0x80, kDigitPairs, static_cast<int32_t>(std::size(kDigitPairs))},
    {0x4, 0x100, kUpper.rows, 26},
    {0x8, 0x200, kLower.rows, 26},
    {0x10, 0x400, kKatakanaPairs, static_cast<int32_t>(std::size(kKatakanaPairs))},
    {0x40, 0x1000, kSymbolPairs, static_cast<int32_t>(std::size(kSymbolPairs))},
};

extern "C" {

// Adds up, for each category, the entries that the enabled dictionaries hold for this direction,
// and clears mask bits whose sum is zero. The thread's categoryMask is changed in place, so
// createCategoryCodes sees the reduced mask if it runs later. Bits without a row in
// kCategoryRanges are cleared too.
int32_t CheckInvalidateFlag(int32_t direction, const uint16_t* codes, uint16_t count, GlobalData* work) {
    if (!work || !work->thread) return kCheckNoCategory;
    const glyphread::ProcessRecord& psd = psdOf(work);
    const uint32_t options = work->thread->optionWord;
    uint32_t allowed = 0;
    for (const CategoryRanges& c : kCategoryRanges) {
        const bool halfWidth = c.bit >= 0x80 && c.bit <= 0x1000;
        // Half-width categories do not apply to vertical lines; skipping them here removes their
        // bits from the mask.
        if (halfWidth && direction == 2) continue;
        const CategoryRanges r = directionRanges(c, direction);
        int32_t sum = 0;
        for (int k = 0; k < 3; ++k) {
            // Option bits 0 to 2 enable dictionaries 0 to 2.
            if (!(options & (1u << k))) continue;
            for (int key : r.keys)
                if (key >= 0) sum += rangeSize(psd.kanri[k], key);
        }
        if (sum) allowed |= c.bit;
    }
    work->thread->categoryMask &= allowed;
    // An empty mask is acceptable when the caller lists explicit codes, since those can be
    // recognised without a category.
    if (work->thread->categoryMask == 0 && !(codes && count)) return kCheckNoCategory;
    return 0;
}

// Indexes flags by character code, so the array needs a slot for every 16-bit value. Bounds are
// clipped to the dictionary, and flags already set stay set, which lets calls accumulate.
void appendTargetCategoriesAtRange(uint8_t* flags, int32_t first, int32_t end, GlobalData* work) {
    const glyphread::ProcessRecord& psd = psdOf(work);
    if (!flags || !psd.codes) return;
    const int32_t total = static_cast<int32_t>(dictionaryEntryCount(psd));
    if (end > total) end = total;
    for (int32_t i = first < 0 ? 0 : first; i < end; ++i)
        flags[psd.codes[i]] = 1;
}

// The header must belong to the dictionary that starts at base. All forms of a category are marked
// here, whatever the line direction.
void appendTargetCategories(uint8_t* flags, int32_t base, uint32_t category, GlobalData* work,
                            KanriRecord header) {
    for (const CategoryRanges& c : kCategoryRanges) {
        if (!(category & c.bit)) continue;
        for (int key : c.keys)
            if (key >= 0)
                appendTargetCategoriesAtRange(flags, base + kanriStart(header, key),
                                              base + kanriEnd(header, key), work);
    }
}

// Works in two steps: mark allowed character codes, then translate them to class numbers through
// codeTable. The explicit list ends at length or at the first zero code. Returns null if an
// allocation fails; otherwise the caller owns the result and releases it with
// destroyCategoryCodes.
CategoryCodes* createCategoryCodes(const uint16_t* codes, int32_t length, const uint16_t* codeTable,
                                   int32_t classCount, GlobalData* work) {
    auto* cc = static_cast<CategoryCodes*>(GR_CALLOC(1, sizeof(CategoryCodes)));
    if (!cc) return nullptr;
    uint8_t* flags = cc->allowedCodes;
    for (int32_t i = 0; codes && i < length && codes[i] != 0; ++i)
        flags[codes[i]] = 1;
    if (work && work->thread) {
        const glyphread::ProcessRecord& psd = psdOf(work);
        const ThreadSharedData& t = *work->thread;
        if (t.optionWord & 0x1) {
            appendTargetCategories(flags, 0, t.categoryMask, work, psd.kanri[0]);
            // The extra mask applies to dictionary 0 alone, and only for a Shift JIS character set
            // with option 0x8000 clear.
            if (!(t.optionWord & 0x8000) && (glyphread::gCharSet & glyphread::kCharSetShiftJis))
                appendTargetCategories(flags, 0, t.extraCategoryMask, work, psd.kanri[0]);
        }
        if (t.optionWord & 0x2)
            appendTargetCategories(flags, dictionaryBase(psd, 1), t.categoryMask, work, psd.kanri[1]);
        if (t.optionWord & 0x4)
            appendTargetCategories(flags, dictionaryBase(psd, 2), t.categoryMask, work, psd.kanri[2]);
    }
    const int32_t n = classCount > 0 ? classCount : 0;
    // Rounds up to whole 16-bit words: 16 classes need 1 word, 33 need 3.
    const int32_t words = n > 0 ? (n - 1) / 16 + 1 : 0;
    // Asks for at least one word, so that having no classes is not mistaken for a failed
    // allocation.
    auto* bits = static_cast<uint16_t*>(GR_CALLOC(words > 0 ? words : 1, sizeof(uint16_t)));
    if (!bits) {
        destroyCategoryCodes(cc);
        return nullptr;
    }
    for (int32_t i = 0; codeTable && i < n; ++i)
        if (flags[codeTable[i]]) bits[i / 16] |= static_cast<uint16_t>(1u << (i % 16));
    cc->bitset = bits;
    // Despite its name, this field receives the bitset's length in words.
    cc->unused = words;
    return cc;
}

void destroyCategoryCodes(CategoryCodes* codes) {
    if (!codes) return;
    // The bitset goes first because its pointer is stored in the struct freed next.
    GR_FREE(const_cast<uint16_t*>(codes->bitset));
    GR_FREE(codes);
}

// Linear search over entries first to end - 1, clipped to the dictionary.
int32_t isCodeInDicAtRange(uint16_t code, int32_t first, int32_t end, GlobalData* work) {
    const glyphread::ProcessRecord& psd = psdOf(work);
    if (!psd.codes) return 0;
    const int32_t total = static_cast<int32_t>(dictionaryEntryCount(psd));
    if (end > total) end = total;
    for (int32_t i = first < 0 ? 0 : first; i < end; ++i)
        if (psd.codes[i] == code) return 1;
    return 0;
}

// One lookup in the table indexed by code; it takes no account of which dictionary holds the code.
int32_t isCodeInDicTable(uint16_t code, uint32_t bits, GlobalData* work) {
    return (psdOf(work).category[code] & bits) ? 1 : 0;
}

// Tries the lookup table for the low 16 category bits, then scans this dictionary's ranges. The
// scan is needed for 0x80000, which does not fit in those 16 bits.
int32_t isCodeInDic(uint16_t code, int32_t base, uint32_t category, GlobalData* work, KanriRecord header) {
    if (isCodeInDicTable(code, category & 0xFFFF, work)) return 1;
    // Calls from isValidCode always carry a selector bit above 0xFFFF, so for them a table miss
    // continues to the scan.
    if (category <= 0xFFFF) return 0;
    for (const CategoryRanges& c : kCategoryRanges) {
        if (!(category & c.bit)) continue;
        for (int key : c.keys)
            if (key >= 0 &&
                isCodeInDicAtRange(code, base + kanriStart(header, key), base + kanriEnd(header, key), work))
                return 1;
    }
    return 0;
}

// An explicitly listed code is valid whatever its category. Otherwise bits 0x10000, 0x20000 and
// 0x40000 choose dictionaries 0, 1 and 2; with none of them set, only the list can accept a code.
int32_t isValidCode(uint16_t code, uint32_t category, const uint16_t* codes, int32_t count,
                    GlobalData* work) {
    for (int32_t i = 0; codes && i < count; ++i)
        if (codes[i] == code) return 1;
    const glyphread::ProcessRecord& psd = psdOf(work);
    for (int k = 0; k < 3; ++k)
        if ((category & (0x10000u << k)) &&
            isCodeInDic(code, dictionaryBase(psd, k), category, work, psd.kanri[k]))
            return 1;
    return 0;
}

// Filters the list in place and keeps the order of the survivors. Checking ends at the first stop
// code, so entries from there on are not validated.
void checkValidCandidatesOneChar(VUMOOCR_CAND* cands, int32_t n, uint32_t category, const uint16_t* codes,
                                 int32_t count, GlobalData* work) {
    if (!cands || n <= 0) return;
    for (int32_t i = 0; i < n;) {
        if (isStopCode(cands[i].code)) break;
        if (isValidCode(cands[i].code, category, codes, count, work)) {
            ++i;
            continue;
        }
        // The index stays put because the next candidate has moved into this slot. The loop still
        // ends, as each removal brings a zero code closer from the tail.
        removeAt(cands, n, i);
    }
    // An empty list gets a placeholder, so that the character does not begin with the terminator.
    // Bit 0x40000000 selects 0xFFFF instead of 0xFFFD.
    if (cands[0].code == 0)
        cands[0] = {static_cast<uint16_t>((category & 0x40000000u) ? 0xFFFF : 0xFFFD), 0xFFFF};
}

void checkValidCandidates(VUMOOCR_CHAR* chars, int32_t charCount, uint32_t category, const uint16_t* codes,
                          int32_t count, GlobalData* work) {
    for (int32_t i = 0; chars && i < charCount; ++i)
        checkValidCandidatesOneChar(chars[i].cand, kCandidates, category, codes, count, work);
}

int32_t IsNullCode(uint16_t code) {
    return code == 0;
}
int32_t IsControlCode(uint16_t code) {
    // The upper range takes in the placeholders 0xFFFD and 0xFFFF that candidate checking writes.
    return (code >= 10 && code <= 12) || code >= 0xFFFD;
}
int32_t IsSpaceCode(uint16_t code) {
    return code == 0x20 || code == 0x8140;
}

// Finds the code's first entry, works out which dictionary owns it, and tests that dictionary's
// ranges. A code present in several dictionaries therefore takes its kind from the earliest.
// Returns a single category bit, or 0 if the code or its range is not found.
uint32_t GetCharacterKind(uint16_t code, GlobalData* work) {
    const glyphread::ProcessRecord& psd = psdOf(work);
    if (!psd.codes) return 0;
    const int32_t total = static_cast<int32_t>(dictionaryEntryCount(psd));
    int32_t index = -1;
    for (int32_t i = 0; i < total; ++i)
        if (psd.codes[i] == code) {
            index = i;
            break;
        }
    if (index < 0) return 0;
    int k = 0;
    int32_t local = index;
    // Turns the overall index into a local one: with counts 100 and 50, index 120 becomes entry 20
    // of dictionary 1. The limit on k keeps it within the three headers.
    while (k < 2 && local >= kanriCount(psd.kanri[k])) {
        local -= kanriCount(psd.kanri[k]);
        ++k;
    }
    const KanriRecord& h = psd.kanri[k];
    auto in = [&](int key) { return local >= kanriStart(h, key) && local < kanriEnd(h, key); };
    static constexpr struct {
        int keys[3];
        uint32_t kind;
    } kOrder[] = {
        {{KANRI_SYMBOL_F, KANRI_SYMBOL_COM_F, KANRI_SYMBOL_T}, 0x40},
        {{KANRI_HIRAGANA_F, KANRI_HIRAGANA_COMF, KANRI_HIRAGANA_T}, 0x20},
        {{KANRI_KATAKANA_F, KANRI_KATAKANA_COMF, KANRI_KATAKANA_T}, 0x10},
        {{KANRI_NUM_F, -1, -1}, 0x2},
        {{KANRI_ALPH_UPPERF, -1, -1}, 0x4},
        {{KANRI_ALPH_LOWERF, -1, -1}, 0x8},
        {{KANRI_KANJI, -1, -1}, 0x1},
        {{KANRI_SYMBOL_H, -1, -1}, 0x1000},
        {{KANRI_NUMH, -1, -1}, 0x80},
        {{KANRI_ALPH_UPPERH, -1, -1}, 0x100},
        {{KANRI_ALPH_LOWERH, -1, -1}, 0x200},
        {{KANRI_HIRAGANA_H, -1, -1}, 0x800},
        {{KANRI_KATAKANA_H, -1, -1}, 0x400},
        {{KANRI_KANJI2, -1, -1}, 0x80000},
        {{KANRI_RESERVE1, -1, -1}, 0x2000},
        {{KANRI_RESERVE2, -1, -1}, 0x4000},
        {{KANRI_RESERVE3, -1, -1}, 0x8000},
    };
    for (const auto& o : kOrder)
        for (int key : o.keys)
            if (key >= 0 && in(key)) return o.kind;
    return 0;
}

// The caller fills in code and kind; kind must be a single bit, since it is compared for equality.
// Code 0x8251 with kind 0x2 yields partner 0x32 and partnerKind 0x80, and the reverse lookup works
// too. A partner of 0 means none was found.
void GetCodeInfo(CodeInfo* info) {
    if (!info) return;
    info->partner = 0;
    info->partnerKind = 0;
    for (const CharKindPairGroup& g : gCharKindSjisCodeTbl) {
        if (g.count <= 0 || (g.fullBit != info->kind && g.halfBit != info->kind)) continue;
        for (int32_t i = 0; i < g.count; ++i) {
            if (g.pairs[i][0] == info->code) {
                info->partner = g.pairs[i][1];
                info->partnerKind = g.halfBit;
                return;
            }
            if (g.pairs[i][1] == info->code) {
                info->partner = g.pairs[i][0];
                info->partnerKind = g.fullBit;
                return;
            }
        }
    }
}

// Removes every occurrence by compacting the list in place, then pads the tail with zero entries.
// Writing is possible during the scan because out does not pass i.
void DeleteCandidateCode(uint16_t code, VUMOOCR_CAND* cands) {
    if (!cands) return;
    int32_t out = 0;
    for (int32_t i = 0; i < kCandidates; ++i)
        if (cands[i].code != code) cands[out++] = cands[i];
    for (; out < kCandidates; ++out)
        cands[out] = {0, 0};
}

// Moves b ahead of a by exchanging their whole entries, using the first occurrence of each.
// Nothing changes if either is missing or b already leads.
void ConvertFHCandidateCode(uint16_t a, uint16_t b, VUMOOCR_CAND* cands) {
    if (!cands) return;
    int32_t ia = -1, ib = -1;
    for (int32_t i = 0; i < kCandidates; ++i) {
        if (ia < 0 && cands[i].code == a) ia = i;
        if (ib < 0 && cands[i].code == b) ib = i;
    }
    if (ia < 0 || ib < 0 || ia > ib) return;
    std::swap(cands[ia], cands[ib]);
}

// Replaces each candidate of a disallowed kind with its other-width partner if that is allowed,
// and otherwise deletes it. With only 0x80 allowed, a full-width 0x8251 becomes 0x32, while a
// half-width letter 0x41 is dropped.
void ControlDisagreementChar(VUMOOCR_CHAR* chars, int32_t count, uint32_t allowed, GlobalData* work) {
    for (int32_t c = 0; chars && c < count; ++c) {
        VUMOOCR_CAND* orig = chars[c].cand;
        // Code 0xFFFE in first place ends the pass for the whole array, not just this character.
        if (orig[0].code == 0xFFFE) break;
        VUMOOCR_CAND copy[kCandidates];
        // Edits go to the copy while the loop walks the original, so removals cannot shift entries
        // that are still to be visited.
        std::memcpy(copy, orig, sizeof copy);
        for (int32_t i = 0; i < kCandidates && orig[i].code != 0; ++i) {
            const uint16_t code = orig[i].code;
            if (IsControlCode(code) || IsSpaceCode(code)) continue;
            CodeInfo info{code, GetCharacterKind(code, work), 0, 0};
            // The three reserve categories, 0xE000, are kept whatever the request allows. An
            // unknown kind of 0 passes no test here and, having no partner, is removed below.
            if (info.kind & (allowed | 0xE000)) continue;
            GetCodeInfo(&info);
            // Positions in the copy may have moved, so the entry is found again by code. It can be
            // gone already if it was removed as a duplicate of an earlier replacement.
            int32_t at = -1;
            for (int32_t k = 0; k < kCandidates; ++k)
                if (copy[k].code == code) {
                    at = k;
                    break;
                }
            if (at < 0) continue;
            if (info.partner != 0 && (info.partnerKind & allowed)) {
                copy[at].code = info.partner;
                // Drops later entries equal to the new code, so the higher-ranked one remains. The
                // index advances only when nothing was removed, because removal pulls the next
                // entry into this slot.
                for (int32_t k = at + 1; k < kCandidates;)
                    if (copy[k].code == info.partner)
                        removeAt(copy, kCandidates, k);
                    else
                        ++k;
            } else {
                removeAt(copy, kCandidates, at);
            }
        }
        std::memcpy(orig, copy, sizeof copy);
    }
}

} // extern "C"
