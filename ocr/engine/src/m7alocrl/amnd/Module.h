// The language module's internal records: its process-wide data with the confusion table, the
// character positions of a segment, and the steps the string drivers are made of.
#pragma once

#include <stdint.h>

#include "m7alocrl/amnd/Entries.h"
#include "m7alocrl/amnd/LangRecords.h"

namespace glyphread::morph {
struct QZL_HANDLE;
}

namespace glyphread::amnd {

// Module codes (the entries return them with bit 31 set).
enum : int32_t {
    kErrNoMemory = 523,
    kErrNotInitialised = 712,
    kErrUnconvertible = 602,
    kErrSegmentMemory = 611,
    kErrWordMemory = 1,
    kErrPunctuationStyle = 532,
    kErrNotACandidate = 533,
    kErrMorphemeClass = 534,
    kErrWordTooLong = 535, // a word to register or remove longer than 31 characters
};

inline constexpr int kConfusionRows = 135;
inline constexpr int kConfusionKeys = 200;
inline constexpr int kPositions = 256;
inline constexpr int kSegmentMax = 254;
inline constexpr uint16_t kFirstCapacity = 6100;

struct ConfusionRow {
    uint16_t codes[8];
    int32_t costs[8];
};

// Key list (ascending, ended by 0) and one row a key.
struct ConfusionTable {
    uint16_t keys[kConfusionKeys];
    ConfusionRow rows[kConfusionRows];
};

struct CorrectionSettings {
    uint8_t punctuation;
    uint16_t type_mask;
};

struct LANG_GLOBAL {
    ConfusionTable* confusion;
    uint8_t* patterns; // first byte: the pattern count, always 0
    uint16_t loaded_mask;
    CorrectionSettings settings;
    morph::QZL_HANDLE* analyser;
};

struct Slot {
    uint16_t code;
    int32_t distance;
    uint8_t origin;
    uint16_t cost;
};

// One character position of a segment.
struct CHAR_POS {
    Slot slot[9]; // up to 8 candidates, then "ed"
    Slot dup[5];  // input candidates repeating a candidate, up to 4, then "ed"
    int32_t certainty;
    uint16_t breaks;
    uint16_t full_spaces;
    uint16_t half_spaces;
    uint16_t separator;
    const VUMOOCR_CAND* rest; // input candidates not taken
    int rest_count;
    const VUMOOCR_AREA* box_a;
    const VUMOOCR_AREA* box_b;
    const LANG_ELEMENT* mark; // the voiced mark merged into this position
    uint64_t pattern;
};

// The built-in confusion rows, built for a type mask.
void load_rdata(uint16_t mask, ConfusionTable* table);

// Input of one element into a position (process and process2; evaluate with evaluating set).
// 0 a character; > 0 the pending line breaks; -1 a space; -2 the terminator; -3 unconvertible.
int input_ldata(const LANG_ELEMENT* e, CHAR_POS* r, int pending, uint16_t* half, uint16_t* full,
                bool evaluating);
// Writes the n positions behind the count elements of out and advances count; the caller has made
// room for every element they give and one more.
void out_put_lattice(LANG_ELEMENT* out, uint16_t* count, const CHAR_POS* positions, int n);
// The elements write_str gives for a position.
int elementsOf(const CHAR_POS& r);

// The steps of a character just read: a voiced mark merged into the half-width katakana before it
// (true when merged), the candidates completed with look-alikes, and whether the segment ends.
bool ck_dakuten(CHAR_POS* prev, const CHAR_POS& cur, const LANG_ELEMENT* markElement);
void completeCandidates(CHAR_POS* r, const ConfusionTable& table, bool evaluating);
// Whether position p of the n is a letter of a Latin word (a letter beside another letter). The
// Japanese word analyser cannot judge such words: their reading stays (the analysis sees only their
// first candidates), since look-alikes and other candidates would turn them into kana, digits or marks.
bool latinWordLetter(const CHAR_POS* positions, int n, int p);
bool ck_sp(const LANG_INDATA& in, int* i, int n, CHAR_POS* r);

enum class Driver { Process, Evaluate };

// Analysis, correction and detection of one segment; n becomes the characters collected.
int32_t err_cor_det(CHAR_POS* positions, int* n, const CorrectionSettings& settings, morph::QZL_HANDLE* h,
                    Driver driver, int32_t* cost);

// The drivers: 0 or a module code.
int32_t amnd_syori(const LANG_INDATA& in, LANG_GLOBAL& g, LANG_WORK* work);
int32_t amnd_evaluate(int32_t* cost, const LANG_INDATA& in, LANG_GLOBAL& g, LANG_WORK* work);
int32_t amnd_syori2(LANG_PATH_NODE* path, LANG_KEY_TEXT* keywords, const LANG_INDATA& in, LANG_GLOBAL& g,
                    LANG_WORK* work);

} // namespace glyphread::amnd
