/*
 * Converts character codes between half-width and full-width forms, by table lookup for symbols
 * and katakana and by arithmetic for digits and letters. The inner converters handle one class in
 * one encoding and return 0 for a code that is not theirs. The outer routines read the category
 * mask through the work record and pass it, with a list of such converters, to byClass, which
 * tries the classes whose bits meet a condition. Towards half-width a reject test runs first and
 * can end the call with 0xFFFF.
 */
#include "codes/HalfFull.h"

#include "api/Engine.h"
#include "api/ThreadData.h"

#include <array>

namespace {

// Category bits of the classes: full-width, half-width.
constexpr uint32_t kFullSymbol = 0x40, kHalfSymbol = 0x1000;
// In each class the half-width bit is the full-width bit shifted left by 6: 0x02 becomes 0x80. A
// mask may hold both, one or neither.
constexpr uint32_t kFullNum = 0x02, kHalfNum = 0x80;
constexpr uint32_t kFullUpper = 0x04, kHalfUpper = 0x100;
constexpr uint32_t kFullLower = 0x08, kHalfLower = 0x200;
constexpr uint32_t kFullKata = 0x10, kHalfKata = 0x400;

// Searched from either side, so each code occurs once per column. 0x5E has no row and converts to
// 0. 0xB0 sits here and not in kKatakana, so the symbol bits govern it.
constexpr HalfFullPair kSymbol[] = {
    {0x21, 0x8149}, {0x22, 0x8168}, {0x23, 0x8194}, {0x24, 0x8190}, {0x25, 0x8193}, {0x26, 0x8195},
    {0x27, 0x8166}, {0x28, 0x8169}, {0x29, 0x816A}, {0x2A, 0x8196}, {0x2B, 0x817B}, {0x2C, 0x8143},
    {0x2D, 0x817C}, {0x2E, 0x8144}, {0x2F, 0x815E}, {0x3A, 0x8146}, {0x3B, 0x8147}, {0x3C, 0x8183},
    {0x3D, 0x8181}, {0x3E, 0x8184}, {0x3F, 0x8148}, {0x40, 0x8197}, {0x5B, 0x816D}, {0x5C, 0x818F},
    {0x5D, 0x816E}, {0x5F, 0x8151}, {0x60, 0x8165}, {0x7B, 0x816F}, {0x7C, 0x8162}, {0x7D, 0x8170},
    {0x7E, 0x8160}, {0xA1, 0x8142}, {0xA2, 0x8175}, {0xA3, 0x8176}, {0xA4, 0x8141}, {0xA5, 0x8145},
    {0xB0, 0x815B},
};
static_assert(std::size(kSymbol) == 37);

// The extra rows of the full-width to half-width symbol conversion, after the table.
constexpr HalfFullPair kSymbolExtra[] = {{0x2D, 0x815D}, {0x22, 0x8156}, {0x22, 0x8167}, {0x22, 0x818D},
                                         {0x3C, 0x8171}, {0x3E, 0x8172}, {0xA1, 0x818B}, {0x27, 0x818C}};

// One-byte kana come first, then pairs packed as first byte x 256 plus the mark: 0xB6 followed by
// 0xDE is 0xB6DE and gives 0x834B. The caller has to pack the pair, because 0xB6 alone gives
// 0x834A.
constexpr HalfFullPair kKatakana[] = {
    {0x00A6, 0x8392}, {0x00A7, 0x8340}, {0x00A8, 0x8342}, {0x00A9, 0x8344}, {0x00AA, 0x8346},
    {0x00AB, 0x8348}, {0x00AC, 0x8383}, {0x00AD, 0x8385}, {0x00AE, 0x8387}, {0x00AF, 0x8362},
    {0x00B1, 0x8341}, {0x00B2, 0x8343}, {0x00B3, 0x8345}, {0x00B4, 0x8347}, {0x00B5, 0x8349},
    {0x00B6, 0x834A}, {0x00B7, 0x834C}, {0x00B8, 0x834E}, {0x00B9, 0x8350}, {0x00BA, 0x8352},
    {0x00BB, 0x8354}, {0x00BC, 0x8356}, {0x00BD, 0x8358}, {0x00BE, 0x835A}, {0x00BF, 0x835C},
    {0x00C0, 0x835E}, {0x00C1, 0x8360}, {0x00C2, 0x8363}, {0x00C3, 0x8365}, {0x00C4, 0x8367},
    {0x00C5, 0x8369}, {0x00C6, 0x836A}, {0x00C7, 0x836B}, {0x00C8, 0x836C}, {0x00C9, 0x836D},
    {0x00CA, 0x836E}, {0x00CB, 0x8371}, {0x00CC, 0x8374}, {0x00CD, 0x8377}, {0x00CE, 0x837A},
    {0x00CF, 0x837D}, {0x00D0, 0x837E}, {0x00D1, 0x8380}, {0x00D2, 0x8381}, {0x00D3, 0x8382},
    {0x00D4, 0x8384}, {0x00D5, 0x8386}, {0x00D6, 0x8388}, {0x00D7, 0x8389}, {0x00D8, 0x838A},
    {0x00D9, 0x838B}, {0x00DA, 0x838C}, {0x00DB, 0x838D}, {0x00DC, 0x838F}, {0x00DD, 0x8393},
    {0x00DE, 0x814A}, {0x00DF, 0x814B}, {0xB3DE, 0x8394}, {0xB6DE, 0x834B}, {0xB7DE, 0x834D},
    {0xB8DE, 0x834F}, {0xB9DE, 0x8351}, {0xBADE, 0x8353}, {0xBBDE, 0x8355}, {0xBCDE, 0x8357},
    {0xBDDE, 0x8359}, {0xBEDE, 0x835B}, {0xBFDE, 0x835D}, {0xC0DE, 0x835F}, {0xC1DE, 0x8361},
    {0xC2DE, 0x8364}, {0xC3DE, 0x8366}, {0xC4DE, 0x8368}, {0xCADF, 0x8370}, {0xCBDF, 0x8373},
    {0xCCDF, 0x8376}, {0xCDDF, 0x8379}, {0xCEDF, 0x837C}, {0xCADE, 0x836F}, {0xCBDE, 0x8372},
    {0xCCDE, 0x8375}, {0xCDDE, 0x8378}, {0xCEDE, 0x837B},
};
static_assert(std::size(kKatakana) == 83);

constexpr HalfFullPair kSymbolKorean[] = {{0x22, 0xA1B1}, {0x27, 0xA1AF}};
// Adds 0xA1B0, so both double quotation marks become 0x22. Converting 0xA1B0 to half-width and
// back therefore ends at 0xA1B1.
constexpr HalfFullPair kSymbolKoreanBack[] = {{0x27, 0xA1AF}, {0x22, 0xA1B1}, {0x22, 0xA1B0}};

constexpr std::array<HalfFullPair, 31> makeGbkSymbols() {
    std::array<HalfFullPair, 31> t{};
    const uint16_t codes[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B,
                              0x2C, 0x2D, 0x2E, 0x2F, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                              0x5B, 0x5C, 0x5D, 0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
    for (size_t i = 0; i < t.size(); ++i) {
        const uint16_t c = codes[i];
        // The general rule keeps the distance from 0x21, so 0x3A gives 0xA3A1 + 0x19 = 0xA3BA.
        uint16_t full = static_cast<uint16_t>(0xA3A1 + (c - 0x21));
        // Six codes leave the rule. 0x5C takes 0xA3A4, the place the rule would give to 0x24, so
        // 0x24 has to move too; otherwise two rows would share one full-width code and toHalf
        // would return just the first.
        switch (c) {
        case 0x22:
            full = 0xA1B1;
            break;
        case 0x24:
            full = 0xA1E7;
            break;
        case 0x27:
            full = 0xA1AF;
            break;
        case 0x5C:
            full = 0xA3A4;
            break;
        case 0x60:
            full = 0xA1AE;
            break;
        case 0x7E:
            full = 0xA1AB;
            break;
        default:
            break;
        }
        t[i] = {c, full};
    }
    return t;
}
constexpr std::array<HalfFullPair, 31> kSymbolGbk = makeGbkSymbols();

// Used from full to half only, after kSymbolGbk. Several codes fold into one, so the way back
// differs: 0xA1A8 gives 0x22, but 0x22 gives 0xA1B1.
constexpr HalfFullPair kSymbolGbkExtra[] = {{0x22, 0xA1A8}, {0x22, 0xA1B0}, {0x22, 0xA1E5}, {0x3C, 0xA1B4},
                                            {0x3E, 0xA1B5}, {0x27, 0xA1E4}, {0x2D, 0xA95C}};

// A run of consecutive codes on both sides: half first .. first + count - 1.
uint16_t runToFull(uint16_t code, uint16_t halfFirst, uint16_t fullFirst, uint16_t count) {
    // The sum is done in int, so it cannot wrap. With 0x30, 0x824F and 10, code 0x35 gives 0x824F
    // + 5 = 0x8254, while 0x3A is one past the end and gives 0.
    return code >= halfFirst && code < halfFirst + count
               ? static_cast<uint16_t>(fullFirst + (code - halfFirst))
               : 0;
}
uint16_t runToHalf(uint16_t code, uint16_t halfFirst, uint16_t fullFirst, uint16_t count) {
    return code >= fullFirst && code < fullFirst + count
               ? static_cast<uint16_t>(halfFirst + (code - fullFirst))
               : 0;
}

// The first matching row wins. 0 can mean "no match" because no table here contains 0 as a code.
template <typename Table> uint16_t toFull(const Table& table, uint16_t code) {
    for (const HalfFullPair& p : table)
        if (p.half == code) return p.full;
    return 0;
}
template <typename Table> uint16_t toHalf(const Table& table, uint16_t code) {
    for (const HalfFullPair& p : table)
        if (p.full == code) return p.half;
    return 0;
}

// A missing work record or thread gives an empty mask: no class is allowed, the reject tests pass,
// and the routines that use the mask return 0.
uint32_t categoryOf(GlobalData* work) {
    return work && work->thread ? work->thread->categoryMask : 0;
}

using Convert = uint16_t (*)(uint16_t);

struct ClassStep {
    Convert convert;
    uint32_t fullBit;
    uint32_t halfBit;
};

// Full and Half ask that the target form is allowed, even if the present form is allowed too.
// FullOnly and HalfOnly also ask that the present form is not allowed, so a code that may stay as
// it is stays.
enum class Condition { None, Full, FullOnly, Half, HalfOnly };

bool allowed(Condition c, uint32_t f, const ClassStep& s) {
    switch (c) {
    case Condition::None:
        return true;
    case Condition::Full:
        return (f & s.fullBit) != 0;
    case Condition::FullOnly:
        return (f & s.fullBit) && !(f & s.halfBit);
    case Condition::Half:
        return (f & s.halfBit) != 0;
    case Condition::HalfOnly:
        return (f & s.halfBit) && !(f & s.fullBit);
    }
    return false;
}

// Tries the steps in table order and returns the first non-zero result. A class that is not
// allowed is skipped, so its codes end with 0 unless another step knows them.
template <size_t N> uint16_t byClass(const ClassStep (&steps)[N], Condition c, uint32_t f, uint16_t code) {
    for (const ClassStep& s : steps) {
        if (!allowed(c, f, s)) continue;
        if (uint16_t r = s.convert(code)) return r;
    }
    return 0;
}

} // namespace

// Repeats the last 26 rows of kKatakana, so a change to one needs the same change in the other.
// The extern declaration in the header gives this const array external linkage.
const HalfFullPair HcdZcdTb_NEPTAKANA[26] = {
    {0xB3DE, 0x8394}, {0xB6DE, 0x834B}, {0xB7DE, 0x834D}, {0xB8DE, 0x834F}, {0xB9DE, 0x8351},
    {0xBADE, 0x8353}, {0xBBDE, 0x8355}, {0xBCDE, 0x8357}, {0xBDDE, 0x8359}, {0xBEDE, 0x835B},
    {0xBFDE, 0x835D}, {0xC0DE, 0x835F}, {0xC1DE, 0x8361}, {0xC2DE, 0x8364}, {0xC3DE, 0x8366},
    {0xC4DE, 0x8368}, {0xCADF, 0x8370}, {0xCBDF, 0x8373}, {0xCCDF, 0x8376}, {0xCDDF, 0x8379},
    {0xCEDF, 0x837C}, {0xCADE, 0x836F}, {0xCBDE, 0x8372}, {0xCCDE, 0x8375}, {0xCDDE, 0x8378},
    {0xCEDE, 0x837B},
};

extern "C" {

uint16_t hcdtozcd_symbol(uint16_t code) {
    return toFull(kSymbol, code);
}
uint16_t hcdtozcd_num(uint16_t code) {
    return runToFull(code, 0x30, 0x824F, 10);
}
uint16_t hcdtozcd_alph_upper(uint16_t code) {
    return runToFull(code, 0x41, 0x8260, 26);
}
uint16_t hcdtozcd_alph_lower(uint16_t code) {
    return runToFull(code, 0x61, 0x8281, 26);
}
uint16_t hcdtozcd_katakana(uint16_t code) {
    return toFull(kKatakana, code);
}
uint16_t hcdtozcd_symbol_korean(uint16_t code) {
    return toFull(kSymbolKorean, code);
}
uint16_t hcdtozcd_num_korean(uint16_t code) {
    return runToFull(code, 0x30, 0xA3B0, 10);
}
uint16_t hcdtozcd_alph_upper_korean(uint16_t code) {
    return runToFull(code, 0x41, 0xA3C1, 26);
}
uint16_t hcdtozcd_alph_lower_korean(uint16_t code) {
    return runToFull(code, 0x61, 0xA3E1, 26);
}
uint16_t hcdtozcd_symbol_gbk(uint16_t code) {
    return toFull(kSymbolGbk, code);
}
uint16_t hcdtozcd_num_gbk(uint16_t code) {
    return runToFull(code, 0x30, 0xA3B0, 10);
}
uint16_t hcdtozcd_alph_upper_gbk(uint16_t code) {
    return runToFull(code, 0x41, 0xA3C1, 26);
}
uint16_t hcdtozcd_alph_lower_gbk(uint16_t code) {
    return runToFull(code, 0x61, 0xA3E1, 26);
}

// The extra rows are asked last and have no way back: 0x8167 becomes 0x22, but 0x22 becomes
// 0x8168.
uint16_t zcdtohcd_symbol(uint16_t code) {
    if (uint16_t r = toHalf(kSymbol, code)) return r;
    return toHalf(kSymbolExtra, code);
}
uint16_t zcdtohcd_num(uint16_t code) {
    return runToHalf(code, 0x30, 0x824F, 10);
}
uint16_t zcdtohcd_alph_upper(uint16_t code) {
    return runToHalf(code, 0x41, 0x8260, 26);
}
uint16_t zcdtohcd_alph_lower(uint16_t code) {
    return runToHalf(code, 0x61, 0x8281, 26);
}
// The result can be a packed pair: 0x8370 gives 0xCADF, so a caller must not cut it to one byte.
uint16_t zcdtohcd_katakana(uint16_t code) {
    return toHalf(kKatakana, code);
}
uint16_t zcdtohcd_symbol_korean(uint16_t code) {
    return toHalf(kSymbolKoreanBack, code);
}
uint16_t zcdtohcd_num_korean(uint16_t code) {
    return runToHalf(code, 0x30, 0xA3B0, 10);
}
uint16_t zcdtohcd_alph_upper_korean(uint16_t code) {
    return runToHalf(code, 0x41, 0xA3C1, 26);
}
uint16_t zcdtohcd_alph_lower_korean(uint16_t code) {
    return runToHalf(code, 0x61, 0xA3E1, 26);
}
uint16_t zcdtohcd_symbol_gbk(uint16_t code) {
    if (uint16_t r = toHalf(kSymbolGbk, code)) return r;
    return toHalf(kSymbolGbkExtra, code);
}
uint16_t zcdtohcd_num_gbk(uint16_t code) {
    return runToHalf(code, 0x30, 0xA3B0, 10);
}
uint16_t zcdtohcd_alph_upper_gbk(uint16_t code) {
    return runToHalf(code, 0x41, 0xA3C1, 26);
}
uint16_t zcdtohcd_alph_lower_gbk(uint16_t code) {
    return runToHalf(code, 0x61, 0xA3E1, 26);
}

// Both class tests need the half-width bit set and the full-width bit clear, because a code may
// stay full-width as soon as its class allows that.
uint16_t reject_zcd2hcd(uint32_t f, uint16_t code) {
    if ((f & kHalfSymbol) && !(f & kFullSymbol)) {
        // The first span starts right after 0x8197, the highest code in kSymbol. The single codes
        // below lie between convertible ones, so a span across them would also reject codes such
        // as 0x8160.
        if ((code >= 0x8198 && code <= 0x81FC) || (code >= 0x839F && code <= 0x879C)) return 0xFFFF;
        static constexpr uint16_t kNoHalf[] = {0x8158, 0x8159, 0x815F, 0x8163, 0x816B, 0x816C, 0x8173,
                                               0x8174, 0x8177, 0x8178, 0x8179, 0x817A, 0x817D, 0x817E,
                                               0x8180, 0x8182, 0x8185, 0x8186, 0x818E};
        for (uint16_t c : kNoHalf)
            if (c == code) return 0xFFFF;
    }
    // These four have no row in kKatakana; byClass would return 0 for them, which does not mean
    // reject.
    if ((f & kHalfKata) && !(f & kFullKata)) {
        if (code == 0x8390 || code == 0x8391 || code == 0x8395 || code == 0x8396) return 0xFFFF;
    }
    return 0;
}

// GBK's full-width symbols (rows 0xA1..0xA9) that have no half-width row: with only half-width
// symbols allowed they cannot be kept. Digits and letters are not symbols.
uint16_t reject_zcd2hcd_gbk(uint32_t f, uint16_t code) {
    if (!(f & kHalfSymbol) || (f & kFullSymbol)) return 0;
    // The low byte is checked too, so 0xA240 passes although it lies between the outer limits.
    if (code < 0xA1A1 || code > 0xA9FE || (code & 0xFF) < 0xA1 || (code & 0xFF) == 0xFF) return 0;
    // Without this exit digits and letters would be rejected, since the symbol lookup below has no
    // rows for them.
    if ((code >= 0xA3B0 && code <= 0xA3B9) || (code >= 0xA3C1 && code <= 0xA3DA) ||
        (code >= 0xA3E1 && code <= 0xA3FA))
        return 0;
    return zcdtohcd_symbol_gbk(code) ? 0 : 0xFFFF;
}

// Unlike the GBK test, this one relies on fixed spans and does not ask the symbol converter, so a
// symbol newly added to the Korean tables must also be kept out of these spans.
uint16_t reject_zcd2hcd_korean(uint32_t f, uint16_t code) {
    if (!(f & kHalfSymbol) || (f & kFullSymbol)) return 0;
    static constexpr uint16_t kRanges[][2] = {
        {0xA1BE, 0xA1BE}, {0xA1C0, 0xA1C3}, {0xA1D7, 0xA1DA}, {0xA1DC, 0xA1DF}, {0xA1E1, 0xA1E7},
        {0xA1F4, 0xA1F9}, {0xA2B8, 0xA2BA}, {0xA2CF, 0xA2D1}, {0xA2DE, 0xA2DF}, {0xA5E1, 0xA5E3},
        {0xA8B1, 0xA8B8}, {0xA8BF, 0xA8C6}, {0xA8CD, 0xA8D4}, {0xA8E7, 0xA8EF}};
    for (const auto& r : kRanges)
        if (code >= r[0] && code <= r[1]) return 0xFFFF;
    return 0;
}

uint16_t reject_hcd2zcd(uint32_t f, uint16_t code) {
    if (!(f & kFullKata) || (f & kHalfKata)) return 0;
    if (code == 0xDE) return 0x814A;
    if (code == 0xDF) return 0x814B;
    return 0;
}

uint16_t reject_hcd2zcd_gbk(uint32_t, uint16_t) {
    return 0;
}

// Needs no work record: Condition::None accepts every step, so the mask argument 0 and the bits in
// the table have no effect.
uint16_t hcdtozcd_forAndroid(uint16_t code) {
    static constexpr ClassStep steps[] = {{hcdtozcd_symbol, kFullSymbol, kHalfSymbol},
                                          {hcdtozcd_num, kFullNum, kHalfNum},
                                          {hcdtozcd_alph_upper, kFullUpper, kHalfUpper},
                                          {hcdtozcd_alph_lower, kFullLower, kHalfLower},
                                          {hcdtozcd_katakana, kFullKata, kHalfKata}};
    return byClass(steps, Condition::None, 0, code);
}

namespace {
// No two classes share a half-width code, so at most one step can answer and the row order does
// not change the result.
constexpr ClassStep kToFull[] = {{hcdtozcd_symbol, kFullSymbol, kHalfSymbol},
                                 {hcdtozcd_num, kFullNum, kHalfNum},
                                 {hcdtozcd_alph_upper, kFullUpper, kHalfUpper},
                                 {hcdtozcd_alph_lower, kFullLower, kHalfLower},
                                 {hcdtozcd_katakana, kFullKata, kHalfKata}};
constexpr ClassStep kToFullKorean[] = {{hcdtozcd_symbol_korean, kFullSymbol, kHalfSymbol},
                                       {hcdtozcd_num_korean, kFullNum, kHalfNum},
                                       {hcdtozcd_alph_upper_korean, kFullUpper, kHalfUpper},
                                       {hcdtozcd_alph_lower_korean, kFullLower, kHalfLower}};
constexpr ClassStep kToFullGbk[] = {{hcdtozcd_symbol_gbk, kFullSymbol, kHalfSymbol},
                                    {hcdtozcd_num_gbk, kFullNum, kHalfNum},
                                    {hcdtozcd_alph_upper_gbk, kFullUpper, kHalfUpper},
                                    {hcdtozcd_alph_lower_gbk, kFullLower, kHalfLower}};
constexpr ClassStep kToHalf[] = {{zcdtohcd_symbol, kFullSymbol, kHalfSymbol},
                                 {zcdtohcd_num, kFullNum, kHalfNum},
                                 {zcdtohcd_alph_upper, kFullUpper, kHalfUpper},
                                 {zcdtohcd_alph_lower, kFullLower, kHalfLower},
                                 {zcdtohcd_katakana, kFullKata, kHalfKata}};
constexpr ClassStep kToHalfKorean[] = {{zcdtohcd_symbol_korean, kFullSymbol, kHalfSymbol},
                                       {zcdtohcd_num_korean, kFullNum, kHalfNum},
                                       {zcdtohcd_alph_upper_korean, kFullUpper, kHalfUpper},
                                       {zcdtohcd_alph_lower_korean, kFullLower, kHalfLower}};
constexpr ClassStep kToHalfGbk[] = {{zcdtohcd_symbol_gbk, kFullSymbol, kHalfSymbol},
                                    {zcdtohcd_num_gbk, kFullNum, kHalfNum},
                                    {zcdtohcd_alph_upper_gbk, kFullUpper, kHalfUpper},
                                    {zcdtohcd_alph_lower_gbk, kFullLower, kHalfLower}};
} // namespace

// Converts even if half-width is allowed as well: with mask 0x82, 0x35 gives 0x8254. It does not
// look at gCharSet; the caller chooses the encoding by choosing the routine.
uint16_t hcdtozcd(uint16_t code, GlobalData* work) {
    return byClass(kToFull, Condition::Full, categoryOf(work), code);
}

// With mask 0x82, 0x35 gives 0 here, and with 0x02 it gives 0x8254. The character set is tested
// first because the tables used below hold Shift JIS codes.
uint16_t hcdtozcd2(uint16_t code, GlobalData* work) {
    if (glyphread::gCharSet & glyphread::kCharSetGbk) return hcdtozcd2_gbk(code, work);
    const uint32_t f = categoryOf(work);
    if (uint16_t r = byClass(kToFull, Condition::FullOnly, f, code)) return r;
    return reject_hcd2zcd(f, code);
}

uint16_t hcdtozcd_korean(uint16_t code, GlobalData* work) {
    return byClass(kToFullKorean, Condition::Full, categoryOf(work), code);
}

uint16_t hcdtozcd_gbk(uint16_t code, GlobalData* work) {
    return byClass(kToFullGbk, Condition::Full, categoryOf(work), code);
}

uint16_t hcdtozcd2_gbk(uint16_t code, GlobalData* work) {
    return byClass(kToFullGbk, Condition::FullOnly, categoryOf(work), code);
}

// With mask 0x1000, 0x8149 gives 0x21, 0x8198 gives 0xFFFF and 0x8341 gives 0, because no katakana
// bit is set. Testing for rejection first keeps "drop this code" apart from "nothing to convert".
uint16_t zcdtohcd(uint16_t code, GlobalData* work) {
    const uint32_t f = categoryOf(work);
    if (reject_zcd2hcd(f, code) == 0xFFFF) return 0xFFFF;
    return byClass(kToHalf, Condition::Half, f, code);
}

uint16_t zcdtohcd2(uint16_t code, GlobalData* work) {
    if (glyphread::gCharSet & glyphread::kCharSetGbk) return zcdtohcd2_gbk(code, work);
    const uint32_t f = categoryOf(work);
    if (reject_zcd2hcd(f, code) == 0xFFFF) return 0xFFFF;
    return byClass(kToHalf, Condition::HalfOnly, f, code);
}

uint16_t zcdtohcd_korean(uint16_t code, GlobalData* work) {
    const uint32_t f = categoryOf(work);
    if (reject_zcd2hcd_korean(f, code) == 0xFFFF) return 0xFFFF;
    return byClass(kToHalfKorean, Condition::Half, f, code);
}

uint16_t zcdtohcd_gbk(uint16_t code, GlobalData* work) {
    const uint32_t f = categoryOf(work);
    if (reject_zcd2hcd_gbk(f, code) == 0xFFFF) return 0xFFFF;
    return byClass(kToHalfGbk, Condition::Half, f, code);
}

// With mask 0x1040 both symbol forms are allowed, so nothing is rejected; 0xA3BA gives 0 here but
// 0x3A from zcdtohcd_gbk.
uint16_t zcdtohcd2_gbk(uint16_t code, GlobalData* work) {
    const uint32_t f = categoryOf(work);
    if (reject_zcd2hcd_gbk(f, code) == 0xFFFF) return 0xFFFF;
    return byClass(kToHalfGbk, Condition::HalfOnly, f, code);
}

} // extern "C"
