// Correction passes over the recognised text of an area, and the character-class tests they use.
#pragma once

#include "api/ThreadData.h"
#include "glyphread/VumoOcr.h"

#include <cstdint>

extern "C" {

// orientation 1 vertical: half-width digits and letters become full-width; 0 horizontal: full-width
// ones become half-width; equal candidates are merged afterwards. Other orientations: nothing.
void changeHalfFullByOrient(VUMOOCR_CHAR* chars, int32_t count, int32_t orientation);

// Removes the half-width Japanese punctuation candidates (when the engine parameter is on); a
// character left without candidates becomes a reject.
void removeJapaneseHalfSymbols(int32_t count, VUMOOCR_CHAR* chars);

// Re-checks every character with the line's size and the image, moving a proposed code first together
// with its distance. orientation 1 horizontal, 2 vertical; the area buffer is one bit a pixel, rows of
// (imageWidth + 7) / 8 bytes, imageRows rows; originX/Y are subtracted from the rectangles.
void recoveryLangMiss(int32_t count, VUMOOCR_CHAR* chars, int32_t orientation, const uint8_t* areaBuffer,
                      int32_t imageWidth, int32_t imageRows, int32_t originX, int32_t originY,
                      GlobalData* work);

// Copies the character and ruled-line arrays of source into a zeroed target; 1, or 0 when memory runs
// out (target left empty).
int32_t copyTextResult(const VUMOOCR_RESULT_SIZE* size, VUMOOCR_RESULT* target,
                       VUMOOCR_RESULT_SIZE* targetSize, const VUMOOCR_RESULT* source);
// Replaces the character at *index by the newCount records; *index moves to the last of them. 1, or 0
// when memory runs out (nothing changed).
int32_t mergeHorzStr(VUMOOCR_RESULT* local, int32_t* index, const VUMOOCR_CHAR* newChars, int32_t newCount);

// Re-reads, as horizontal text, characters of a vertical held result that look like short digit
// strings written across the line, and puts the digits in their place. Hints of 0 measure the line
// size from the characters. 0 (also when nothing applies), or 1 when memory runs out.
int32_t recognizeHorzStringInVertString(int32_t widthHint, int32_t heightHint, const VUMOOCR_IMAGE* image,
                                        const VUMOOCR_PARAM* param, GlobalData* work);

uint16_t Half2Full(uint16_t code);
int32_t IsRecogHorzChar(uint16_t code);
int32_t IsAlpha(uint16_t code);
int32_t IsKatakana(uint16_t code);
int32_t IsKanji(uint16_t code);
}
