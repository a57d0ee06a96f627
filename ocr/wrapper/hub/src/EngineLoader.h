// The engine loader's interface as the wrapper uses it: the eleven functions it binds, the records of
// area recognition and the page layout the loader hands back, read at its fixed offsets.
#pragma once

#include <cstdint>
#include <cstring>

namespace ocrhub {

// The loader's file in the library folder.
inline constexpr const char kLoaderFile[] = "libocrloader.so";

inline constexpr int kLoaderFunctionCount = 11;
enum LoaderFunction {
    kLoaderInitInstance,
    kLoaderExitInstance,
    kLoaderExtractTextPara,
    kLoaderExecBitmapToTextImg,
    kLoaderExecRecogOneArea,
    kLoaderExecRecognition,
    kLoaderExecRecogOneAreaColor,
    kLoaderFreeRecogOneAreaColor,
    kLoaderFreeRecogResult,
    kLoaderInitExtOcr,
    kLoaderEndExtOcr,
};

extern "C" {

// An area in page pixels, right and bottom inclusive.
struct OcrLoaderArea {
    uint16_t left;
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
};

struct OcrLoaderCandidate {
    uint16_t code;
    uint16_t score;
};

// One character of an area result: ten candidates (the first is the character), the confidence and
// the character's rectangles relative to the area.
struct OcrLoaderChar {
    OcrLoaderCandidate cand[10];
    int32_t confidence;
    OcrLoaderArea rect;
    OcrLoaderArea rect2;
};

// The area result: among its fields the character array and its count.
struct OcrLoaderResult {
    void* domains;
    uint16_t domainCount;
    OcrLoaderChar* chars;
    uint16_t charCount;
    void* cells;
    uint16_t cellCount;
    void* lines;
    uint16_t lineCount;
};

// The region plug-in the loader connects for Japanese: its file name and the sub-engine's name.
struct QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT {
    const char* pluginFile;
    const char* engineName;
};

using ocrloader_InitInstance_t = int32_t (*)(uint16_t language);
using ocrloader_ExitInstance_t = int32_t (*)();
using ocrloader_ExecRecognition_t = int32_t (*)(void* bitmap, void** layout, int32_t unused);
using ocrloader_ExecRecogOneAreaColor_t = int32_t (*)(const void* image, const OcrLoaderArea* area,
                                                      OcrLoaderResult* result);
using ocrloader_FreeRecogOneAreaColor_t = int32_t (*)(OcrLoaderResult* result);
using ocrloader_FreeRecogResult_t = int32_t (*)(void* layout);
using ocrloader_InitExtOcr_t = int32_t (*)(const QUELTWRP_REGION_RECOG_EXT_OCR_OBJECT* object);
using ocrloader_EndExtOcr_t = int32_t (*)();

} // extern "C"

// The page layout the loader hands back, read at the engine's offsets.
namespace layout {
inline constexpr size_t kDomainList = 8;   // reference to the list of domain references
inline constexpr size_t kDomainCount = 16; // uint32
// Domain.
inline constexpr size_t kDomainKind = 8;       // int32; 0 and 10 are text areas
inline constexpr size_t kDomainRect = 12;      // 4 x uint16 left, top, right, bottom
inline constexpr size_t kDomainVertical = 20;  // byte, 1 vertical
inline constexpr size_t kDomainChars = 40;     // reference to the list of character references
inline constexpr size_t kDomainCharCount = 48; // uint32
// Character, 176 bytes.
inline constexpr size_t kCharSize = 176;
inline constexpr size_t kCharPairs = 18;      // ten (code, score) uint16 pairs
inline constexpr size_t kCharConfidence = 60; // int32
inline constexpr size_t kCharRect = 64;       // 4 x uint16
inline constexpr size_t kCharRect2 = 72;      // 4 x uint16

template <typename T> T Read(const void* base, size_t offset) {
    T v{};
    std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof v);
    return v;
}
template <typename T> void Write(void* base, size_t offset, T v) {
    std::memcpy(static_cast<uint8_t*>(base) + offset, &v, sizeof v);
}
} // namespace layout

} // namespace ocrhub
