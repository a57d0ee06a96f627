// Conversion between the half-width (single-byte) and full-width (double-byte) forms of letters,
// digits, symbols and katakana for Shift JIS, EUC-KR and GBK, and the reject rule for full-width
// symbols that have no half-width form.
#pragma once

#include <cstdint>

struct GlobalData;

// One row of a conversion table: half-width code, full-width code.
struct HalfFullPair {
    uint16_t half;
    uint16_t full;
};

// The voiced half-width katakana sequences (first byte x 256 + 0xDE or 0xDF) with their
// full-width forms.
extern const HalfFullPair HcdZcdTb_NEPTAKANA[26];

// Every routine returns the converted code, 0 when it has nothing to convert, or 0xFFFF (reject)
// where it applies a reject test. Routines taking a work record read the calling thread's
// category mask through it.
extern "C" {

uint16_t hcdtozcd_symbol(uint16_t code);
uint16_t hcdtozcd_num(uint16_t code);
uint16_t hcdtozcd_alph_upper(uint16_t code);
uint16_t hcdtozcd_alph_lower(uint16_t code);
uint16_t hcdtozcd_katakana(uint16_t code);
uint16_t hcdtozcd_symbol_korean(uint16_t code);
uint16_t hcdtozcd_num_korean(uint16_t code);
uint16_t hcdtozcd_alph_upper_korean(uint16_t code);
uint16_t hcdtozcd_alph_lower_korean(uint16_t code);
uint16_t hcdtozcd_symbol_gbk(uint16_t code);
uint16_t hcdtozcd_num_gbk(uint16_t code);
uint16_t hcdtozcd_alph_upper_gbk(uint16_t code);
uint16_t hcdtozcd_alph_lower_gbk(uint16_t code);
uint16_t hcdtozcd_forAndroid(uint16_t code);
uint16_t hcdtozcd(uint16_t code, GlobalData* work);
uint16_t hcdtozcd2(uint16_t code, GlobalData* work);
uint16_t hcdtozcd_korean(uint16_t code, GlobalData* work);
uint16_t hcdtozcd_gbk(uint16_t code, GlobalData* work);
uint16_t hcdtozcd2_gbk(uint16_t code, GlobalData* work);

uint16_t zcdtohcd_symbol(uint16_t code);
uint16_t zcdtohcd_num(uint16_t code);
uint16_t zcdtohcd_alph_upper(uint16_t code);
uint16_t zcdtohcd_alph_lower(uint16_t code);
uint16_t zcdtohcd_katakana(uint16_t code);
uint16_t zcdtohcd_symbol_korean(uint16_t code);
uint16_t zcdtohcd_num_korean(uint16_t code);
uint16_t zcdtohcd_alph_upper_korean(uint16_t code);
uint16_t zcdtohcd_alph_lower_korean(uint16_t code);
uint16_t zcdtohcd_symbol_gbk(uint16_t code);
uint16_t zcdtohcd_num_gbk(uint16_t code);
uint16_t zcdtohcd_alph_upper_gbk(uint16_t code);
uint16_t zcdtohcd_alph_lower_gbk(uint16_t code);
uint16_t zcdtohcd(uint16_t code, GlobalData* work);
uint16_t zcdtohcd2(uint16_t code, GlobalData* work);
uint16_t zcdtohcd_korean(uint16_t code, GlobalData* work);
uint16_t zcdtohcd_gbk(uint16_t code, GlobalData* work);
uint16_t zcdtohcd2_gbk(uint16_t code, GlobalData* work);

// Reject tests: 0xFFFF when the categories allow only the half-width form of the code's class and
// the code has none, else 0. category is the category word (mask layout).
uint16_t reject_zcd2hcd(uint32_t category, uint16_t code);
uint16_t reject_zcd2hcd_korean(uint32_t category, uint16_t code);
uint16_t reject_zcd2hcd_gbk(uint32_t category, uint16_t code);
// The half-width voicing marks as their full-width forms when only full-width katakana are allowed.
uint16_t reject_hcd2zcd(uint32_t category, uint16_t code);
uint16_t reject_hcd2zcd_gbk(uint32_t category, uint16_t code);
}
