// Character codes of the language module: mnemonics, classes, the half-width and full-width
// conversions, candidate normalisation and limits, and the lattice cost of a candidate.
#pragma once

#include <stdint.h>

#include "m7alocrl/amnd/LangRecords.h"

namespace glyphread::amnd {

// Character classes of ck_code.
enum CodeClass : int {
    kClassOther = 0,
    kClassSymbol = 1,
    kClassDigit = 2,
    kClassLetter = 3,
    kClassHiragana = 4,
    kClassKatakana = 5,
    kClassKanji = 6
};

// Candidate origins: how a full-width code came to be.
enum Origin : uint8_t { kFromFull = 0, kFromHalf = 1, kFromHalfVoiced = 2, kUnconvertible = 3 };

// The code of a mnemonic ("ed", "cr", "ce", "te", "ED", "rj", "h" and a byte) or of a two-byte
// character; 0x6572 ("er") for anything else.
uint16_t change_code(const char* text);
// The mnemonic of a special code, else the code's two bytes (first byte high), then a NUL; out holds 3.
void change_char_nl(uint16_t code, char* out);
// The code's two bytes and a NUL.
void change_chars(uint16_t code, char* out);
uint16_t change_short(uint8_t a, uint8_t b);
// The code of the i-th two-byte character of text (1-based; i <= 0 the first; -1 gives "er").
uint16_t get_code(int i, const char* text);

// Whether code is in the ascending list of two-byte characters, and its index (-1 when absent).
bool ck_seq(uint16_t code, const char* list);
int ck_seq2(uint16_t code, const char* list);

int ck_code(uint16_t code);
// Whether the type mask allows the full-width code, and whether it allows its half-width form.
int check_ctype(uint16_t mask, uint16_t code);
int check_ctype_half(uint16_t mask, uint16_t code);

// Half-width to full-width ("er" when there is none), and back: mode 0 unchanged, 1 one-byte
// half-width, 2 a voiced katakana as its two-byte half-width code, else as 1.
uint16_t han2zen(uint16_t code);
uint16_t zen2han(uint16_t code, int mode);
// Normalises a candidate code to full width in place; returns its origin (kUnconvertible when the
// code has no full-width form).
uint8_t ck_size(uint16_t* code);

// How many leading candidates of an element are read (1..9).
int lim_cand(const LANG_ELEMENT* element);
// Lattice cost of the n-th candidate (from 1) of distance d when the first has d0.
int rec_cost(int n, int d, int d0);

} // namespace glyphread::amnd
