// The text core behind the area entries.
#pragma once

#include "api/RecogRegion.h"
#include "glyphread/VumoOcr.h"

#include <cstdint>

extern "C" {
// Recognises the text of image.area and leaves it as the calling thread's held area result, its size
// in *size. Hints of 0 or less ask for an estimate of the character width and height; categories
// (count codes, may be null) restrict the candidates; region, when given with words, receives the
// character range of each word. allowHorzInVert 1 lets digit strings written across a vertical line
// be read again horizontally (0 for the calls of that re-reading itself). subEngineParams and
// lineCutWork are unused. 0, an error word, or 0 with no result when the callback cancelled or
// nothing was recognised.
uint32_t ocr_text_entry3(VUMOOCR_RESULT_SIZE* size, int32_t widthHint, int32_t heightHint,
                         const uint16_t* categories, uint16_t categoryCount, void* subEngineParams,
                         VUMOOCR_IMAGE image, VUMOOCR_PARAM param, void* lineCutWork, int32_t allowHorzInVert,
                         VUMOOCR_RECOG_REGION* region);

// The extended reading: no ASCII adjustment, Latin-word mode, region record, touching-line division,
// candidate clean-up or correction passes, its own size estimates, the line of one-line mode read
// horizontally, and, with a grey image, the doubtful kanji read again from it.
uint32_t ocr_text_entry3_ex(VUMOOCR_RESULT_SIZE* size, int32_t widthHint, int32_t heightHint,
                            const uint16_t* categories, uint16_t categoryCount, void* subEngineParams,
                            VUMOOCR_IMAGE image, VUMOOCR_PARAM_EX param, void* lineCutWork);

// Reads again from param->grey every character of certainty 799 or less whose code is a kanji; its
// candidates become the grey recogniser's. The recogniser's errors leave the character as it was.
void grayRereadKanji(VUMOOCR_CHAR* chars, int32_t count, const VUMOOCR_PARAM_EX* param);
}

namespace glyphread {

// How the older build's automatic-direction entry reads: as ocr_text_entry3, except that no line
// found gives an empty result with 0, and a negative count from the reading of vertical lines gives
// 0xFFFFFF9C once everything of the call is released. verticalCount, when set, sees the reading's
// count (and the direction) and may change it.
struct AutoOrientationTwin {
    int32_t (*verticalCount)(int32_t count, int direction) = nullptr;
};

uint32_t textEntryAutoOrientation(VUMOOCR_RESULT_SIZE* size, const uint16_t* categories,
                                  uint16_t categoryCount, VUMOOCR_IMAGE image, VUMOOCR_PARAM param,
                                  const AutoOrientationTwin& twin);

} // namespace glyphread
