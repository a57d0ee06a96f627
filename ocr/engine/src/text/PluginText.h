// The area text read again by the region-recognition plug-in, and the conversions between the
// engine's character records and the coloured character records the plug-in works on.
#pragma once

#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

#include <cstdint>

extern "C" {
// Converts count records into an array of pointers to coloured records: candidates, certainty and
// both rectangles. The array is reused when *colourCount equals count, else a new one replaces it.
// 0, or 1 out of memory (nothing changed).
int32_t CopyChar2CharColor(const VUMOOCR_CHAR* chars, int32_t count, tagCharColor*** colours,
                           int32_t* colourCount);
// The way back, into an array of records reused on an equal count. 0, or 1 out of memory.
int32_t CopyCharColor2Char(tagCharColor* const* colours, int32_t count, VUMOOCR_CHAR** chars,
                           uint16_t* charCount);
// Frees count coloured records and their array; nothing for null.
void freeCharColors(tagCharColor** colours, int32_t count);

// The area text of vumo_ocr_text3 with the words found handed to the plug-in, whose characters
// replace the engine's. Without words, characters or a bound plug-in the engine's reading stands.
uint32_t textByRegionPlugin(VUMOOCR_RESULT_SIZE* size, const uint16_t* codes, uint16_t count,
                            VUMOOCR_IMAGE image, VUMOOCR_PARAM param);
}
