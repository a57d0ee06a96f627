// Width conversion, the look-alike letter test and the content-line reader.
#include <cctype>
#include <cstdio>

#include "codes/HalfFull.h"
#include "forms/keyword/KeyWord.h"
#include "glyphread/Compat.h"

namespace {

// The letter (0 to 25) of an ASCII or full-width Latin letter, or -1.
int letterOf(uint16_t c) {
    // Both cases and both widths fold to one number: 'c' gives 2 and so does full-width 0x8262,
    // since 0x8262 - 0x8260 = 2.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 0x8260 && c <= 0x8279) return c - 0x8260;
    if (c >= 0x8281 && c <= 0x829A) return c - 0x8281;
    return -1;
}

bool looksAlikeInBothCases(int letter) {
    switch ('A' + letter) {
    case 'C':
    case 'K':
    case 'O':
    case 'P':
    case 'S':
    case 'U':
    case 'V':
    case 'W':
    case 'X':
    case 'Z':
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" {

// Only the first byte of what fgets delivers is tested, so a line longer than size - 1 arrives in
// pieces and its later pieces are judged on their own.
char* FgetsSkipNotAlnum(char* buffer, int size, FILE* file) {
    if (!buffer || size <= 0 || !file) return nullptr;
    while (std::fgets(buffer, size, file))
        if (std::isalnum(static_cast<unsigned char>(buffer[0]))) return buffer;
    return nullptr;
}

// The table is searched first and wins over the library conversion, which handles just the codes
// the table lacks.
uint16_t HalfToFull(uint16_t code) {
    for (const HalfFullPair& p : HcdZcdTb_NEPTAKANA)
        if (p.half == code) return p.full;
    return static_cast<uint16_t>(_mbbtombc(code));
}

uint16_t FullToHalf(uint16_t code) {
    for (const HalfFullPair& p : HcdZcdTb_NEPTAKANA)
        if (p.full == code) return p.half;
    return static_cast<uint16_t>(_mbctombb(code));
}

// Case and width are ignored: 'c' against 0x8262 gives 1, while 'A' gives 0 even against itself.
int32_t CheckLetter(uint16_t code, uint16_t other) {
    const int a = letterOf(code);
    if (a < 0 || !looksAlikeInBothCases(a)) return 0;
    return letterOf(other) == a ? 1 : 0;
}

} // extern "C"
