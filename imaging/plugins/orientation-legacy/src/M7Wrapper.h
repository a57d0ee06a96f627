// The binding to the older build of the suite's OCR engine, loaded at run time from the dictionary
// folder.
#pragma once

#include <glyphread/TextImage.h>
#include <glyphread/VumoOcr.h>
#include <glyphreadlegacy/GlyphreadLegacy.h>

#include <cstdint>

namespace tryzarn {

// The dictionary folder and the file names of the engine's eight dictionary slots.
struct DICINFO {
    char folder[256];
    char evec[256], dist[256], dic0[256], kanri0[256], dic1[256], kanri1[256], dic2[256], kanri2[256];
};

struct ENGINEOBJ {
    void* handle = nullptr;
    decltype(&::vumo_ocr_init) init = nullptr;
    decltype(&::vumo_ocr_end) end = nullptr;
    decltype(&::vumo_ocr_text3_auto_orientation) text3AutoOrientation = nullptr;
    decltype(&::vumo_ocr_char) recogChar = nullptr;
    decltype(&::vumo_ocr_result) result = nullptr;
    decltype(&::vumo_ocr_ExtractTextPara) extractTextPara = nullptr;
    decltype(&::vumo_ocr_GrayToTextImg) grayToTextImg = nullptr;
    void* bitmapToTextImg = nullptr; // resolved, never called
};

// The engine's library inside the dictionary folder.
inline constexpr const char* kEngineLibrary = "libglyphreadlegacy.so";

// Opens the engine of `dic.folder`, finds its eight entries and initialises it with the dictionary
// files; null when the library does not open, an entry is missing, a path does not fit or the engine
// refuses its dictionaries (nothing stays loaded then).
ENGINEOBJ* M7Init(const DICINFO& dic);
// Ends the engine and unloads it; the end entry's status (0 for null).
uint32_t M7End(ENGINEOBJ* engine);

// Status of a recognition whose image or packed copy cannot be had.
inline constexpr int32_t kRecogNoMemory = 1;

// Row bytes of a packed 1-bit image of `width` pixels.
inline int32_t PackedRowBytes(int32_t width) {
    return (width + 31) / 32 * 4;
}
// Packs an 8-bit image whose rows are `width` bytes: below 128 is ink (bit set), bit x of a row is bit
// 7 - x % 8 of byte x / 8. `out` holds PackedRowBytes(width) x height bytes.
void PackInk(const uint8_t* image, int32_t width, int32_t height, uint8_t* out);

// Converts an area of the engine's text image, `magnification` times the input, back to image pixels.
void GetRealRect(VUMOOCR_AREA& area, int32_t magnification);

// Allocates the result's arrays zero-filled for the sizes; false, with the record released, when one
// cannot be had (a negative count is one).
bool SetResultBuffer(VUMOOCR_RESULT& result, const VUMOOCR_RESULT_SIZE& size);
// Releases the four arrays and zeroes the record; nothing for null.
void M7FreeResult(VUMOOCR_RESULT* result);

// Text recognition of a packed 1-bit image into `result` (its arrays are replaced: a caller releases
// a filled record first), serialised with every other text recognition
// of the process: 0 or the result entry's status; -1 when the text entry failed; kRecogNoMemory when
// the result's arrays cannot be had.
int32_t RecogM7(ENGINEOBJ* engine, const uint8_t* bits, int32_t width, int32_t height, int32_t magnification,
                int32_t mode, uint32_t option, const uint16_t* chars, int32_t charCount,
                VUMOOCR_RESULT* result);
// One character of a packed 1-bit image; the character entry's status.
uint32_t RecogCharM7(ENGINEOBJ* engine, const uint8_t* bits, int32_t width, int32_t height,
                     int32_t magnification, VUMOOCR_ONECHAR* one);
// The engine's text image of a grey image: 0 or the engine's status; the caller frees *text.
int32_t BinarizationGray(ENGINEOBJ* engine, const uint8_t* grey, int32_t width, int32_t height,
                         uint8_t** text, int32_t* textWidth, int32_t* textHeight, int32_t* magnification);

// Text recognition of an 8-bit image (below 128 ink): RecogM7's status; kRecogNoMemory when the packed
// copy cannot be had, -1 without an engine, image or result.
int32_t M7_ocr_text3bin1(ENGINEOBJ* engine, const uint8_t* image, int32_t width, int32_t height, int32_t mode,
                         uint32_t option, const uint16_t* chars, int32_t charCount, VUMOOCR_RESULT* result);
// Text recognition and one character of a grey image, through the engine's text image.
int32_t M7_ocr_text3(ENGINEOBJ* engine, const uint8_t* grey, int32_t width, int32_t height, int32_t mode,
                     uint32_t option, const uint16_t* chars, int32_t charCount, VUMOOCR_RESULT* result);
int32_t M7_ocr_char(ENGINEOBJ* engine, const uint8_t* grey, int32_t width, int32_t height,
                    VUMOOCR_ONECHAR* one);

} // namespace tryzarn
