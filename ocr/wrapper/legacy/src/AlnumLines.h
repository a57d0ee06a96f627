// Line results of the alphanumeric recogniser in the older build: the online-lexicon correction and
// the rejected line.
#pragma once

#include "lineexe/LineRecords.h"

#include <cstdint>
#include <string>

extern "C" {

// One character of the alphanumeric recogniser (36 bytes), in the line image's coordinates.
struct ALNUM_CHAR {
    uint8_t code;
    uint8_t pad[3];
    float values[4]; // the first is the score
    int32_t left, top, right, bottom;
};
static_assert(sizeof(ALNUM_CHAR) == 36);

// The recogniser's lexicon step: text and records of count characters in, up to 2 x count records
// and their text (2 x count + 1 bytes) out. Negative on failure.
typedef int32_t (*ALNUM_LEXICON_FN)(const char* text, const ALNUM_CHAR* records, int32_t count, char* outText,
                                    ALNUM_CHAR* outRecords, int32_t* outCount, const float* scores,
                                    int32_t scoreCount, int32_t languageSubsets, int32_t wordFrequency);

// Replaces *records (count characters) by the lexicon's records: 1 when replaced, else 0. A line of
// 1000 characters or more is left alone. The old array is released with free__ when engineOwned, else
// handed back to the recogniser.
int32_t CallOnlineLexicon(ALNUM_CHAR** records, int32_t* count, int32_t engineOwned);

// Gives line a zeroed candidate array in which each character's first candidate is -1 (rejected).
void setReject(TEXT_LINE* line, int32_t candidateCount);
}

namespace glyphreadlegacy {

// The text the lexicon receives for the records: an I or 1 between two letters becomes l where the
// rules say so.
std::string lexiconText(const ALNUM_CHAR* records, int32_t count);

// The recogniser's lexicon and release functions; in this build none is linked (null: unavailable).
void setAlphanumericRecogniserForTests(ALNUM_LEXICON_FN lexicon, void (*release)(void*));

} // namespace glyphreadlegacy
