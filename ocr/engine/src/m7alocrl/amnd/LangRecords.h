// The records of the language module: the recognised-character element it reads and writes, the
// special codes that stand in element strings, and the parameter, input and work records of the
// engine's calls.
#pragma once

#include <stdint.h>

#include "glyphread/VumoOcr.h"

// One recognised character position: ten candidates (best first, the list ends at the first code 0),
// certainty 0..999, the character's box and a second box carried along. The engine's character record.
typedef VUMOOCR_CHAR LANG_ELEMENT;

// Special codes of element strings and candidate lists.
enum : uint16_t {
    kLangEd = 0,             // "ed": end of a candidate list or table row
    kLangCr = 10,            // "cr": line break element
    kLangCe = 11,            // "ce": separator that ends the segment
    kLangTe = 12,            // "te": separator inside the segment
    kLangHalfSpace = 0x20,   // half-width space
    kLangFullSpace = 0x8140, // full-width space
    kLangEND = 0xFFFE,       // "ED": end of an element array
    kLangReject = 0xFFFF,    // "rj": no candidate
    kLangError = 0x6572,     // "er": conversion error
};

// Character-type mask bits of LANG_PARAM::type_mask.
enum : uint16_t {
    kTypeKanji = 1u << 0,
    kTypeDigit = 1u << 1,
    kTypeUpper = 1u << 2,
    kTypeLetter = 1u << 3,
    kTypeKatakana = 1u << 4,
    kTypeHiragana = 1u << 5,
    kTypeSymbol = 1u << 6,
    kTypeHalfDigit = 1u << 7,
    kTypeHalfLetter = 1u << 9,
    kTypeHalfKatakana = 1u << 10,
    kTypeHalfHiragana = 1u << 11,
    kTypeHalfSymbol = 1u << 12,
    kTypeAll = 0xFFFF,
};

// The module's parameters: owned by the engine, by reference to init, by value to the others.
typedef struct tagLANG_PARAM {
    void* module;            // the module's process-wide data, set by init
    uint16_t flags;          // the engine's options; not read by the module
    uint16_t type_mask;      // character types of the recognition area; 0xFFFF allows all
    uint8_t punctuation;     // 1 keep, 2 "。" "、", 3 "．" "，"
    char* dictionaries;      // comma-separated analyser dictionaries
    char* user_dictionaries; // null: none
} LANG_PARAM;

// One input string.
typedef struct tagLANG_INDATA {
    LANG_ELEMENT* elements; // ends with an element of code "ED"
    uint64_t caller[3];     // the engine's; not read by the module
    uint16_t count;         // elements; sizes the output
    uint8_t caller_byte;    // not read by the module
    int32_t options;        // 0
} LANG_INDATA;

// One caller's output area, kept between calls.
typedef struct tagLANG_WORK {
    LANG_ELEMENT* buffer; // allocated by init, grown by the processing, freed by destroy
    uint16_t capacity;    // elements in buffer
    uint16_t count;       // elements written by the last call
} LANG_WORK;
