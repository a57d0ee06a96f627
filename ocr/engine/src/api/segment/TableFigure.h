// Recognition of a table area cell by cell and of the text inside figure areas, and the steps of
// the table entry.
#pragma once

#include "api/LangModule.h"
#include "api/tables/TableCall.h"
#include "glyphread/VumoOcr.h"

#include <cstdint>

extern "C" {

// The language step of a held result: only with the module bound (languageModule 1) and non-zero
// post-processing bits. 0, 0x10001, or the module's code.
uint32_t CallLang(VUMOOCR_RESULT* held, VUMOOCR_RESULT_SIZE* size, const VUMOOCR_PARAM* param,
                  int32_t languageModule);
// Appends the text of one cell to the table's result at *position. 0, 1 (no memory), or the error
// word of the text recognition.
uint32_t RecogText(VUMOOCR_RESULT* table, int32_t* firstChar, int32_t* firstLine, int32_t* position,
                   uint8_t* selector, VUMOOCR_IMAGE image, VUMOOCR_PARAM param);
// The cut of the area for the table module; returns its rows.
int32_t GetCutImgInfo(uint8_t** pixels, int32_t* width, int32_t* cutWidth, int32_t* rows,
                      VUMOOCR_IMAGE* image);
// The table frame of the cut as held cells and ruled lines: 0, the module's code, or 1.
uint32_t GetTable(VUMOOCR_RESULT* held, VUMOOCR_RESULT_SIZE* size, const uint8_t* pixels, int32_t width,
                  int32_t cutWidth, int32_t rows, int16_t resolution, const VUMOOCR_AREA* area);
// 1 to go on (no callback, or it answers non-zero), 0 to stop.
int32_t CallBackApp(VUMOOCR_CALLBACK callback);
// The module's tables as held cells and lines; 0, or 1 when memory runs out (the held result is
// then freed).
int32_t SetKeisenResult(VUMOOCR_RESULT* held, VUMOOCR_RESULT_SIZE* size, int32_t dx, int32_t dy,
                        const NKRHYOUALL* module);
// Every table's own lines first, then each cell's underlines as their own groups. 1, or 0 when
// memory runs out (nothing changed).
int32_t SortRuledAndUnderLine(VUMOOCR_RESULT* held);

// The characters of an area extracted from their background into a new 1-bit image (rows of
// ((right / 8 - left / 8) + 4) rounded down to 4 bytes): the first above 200 dpi, the second
// otherwise. 0 or an error code; *components receives the number of components extracted.
int ExtractCharacters(const uint8_t* bits, int width, int height, int left, int top, int right, int bottom,
                      uint8_t** out, int resolution, int32_t* components);
int ExtractCharacters2(const uint8_t* bits, int width, int height, int left, int top, int right, int bottom,
                       uint8_t** out, int resolution, int32_t* components);
}
