// Code classes of Shift JIS characters and the marking of alphanumeric runs of a Japanese line's
// path as areas for the region-recognition plug-in.
#pragma once

#include "api/RecogRegion.h"
#include "lineexe/LineRecords.h"

#include <cstdint>

extern "C" {
int32_t isAlphaCode(uint32_t code);
int32_t isNumCode(uint32_t code);
int32_t isSymbolCode(uint32_t code);
int32_t isControlCode(uint32_t code);
int32_t isKanjiCode(uint32_t code);
int32_t isHiraCode(uint32_t code);
int32_t nearAlphaNumSymbolCode(uint32_t code);
int32_t possibleAlphaNumSymbolCode(uint32_t code);

// 1 when a character of this code and certainty (0..1000) may be read as part of an alphanumeric
// run at position 1 (before it), 2 (inside) or 3 (after it).
int32_t CheckANSCode(uint32_t code, int32_t certainty, int32_t position);

// Marks the alphanumeric runs of the path (linked by next) and appends one area per run that
// holds a letter; 1 when an area cannot be added (the record is then freed and cleared).
// hypotheses: the line's hypothesis array of hypothesisCount records the path was chosen from.
int32_t extractRecogRegion(SEGINFO* path, SEGINFO* hypotheses, int32_t hypothesisCount,
                           VUMOOCR_RECOG_REGION* regions);
int32_t setFlagForSpecifiedChar(SEGINFO* path, SEGINFO* hypotheses, int32_t hypothesisCount);
int32_t searchPathBetweenSpecifiedChars(const SEGINFO* hypotheses, int32_t hypothesisCount,
                                        const SEGINFO* first, int32_t n, int32_t* found);
int32_t addRegionArea(VUMOOCR_RECOG_REGION* regions, const int16_t* rect);
}
