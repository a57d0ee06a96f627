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

} // namespace tryzarn
