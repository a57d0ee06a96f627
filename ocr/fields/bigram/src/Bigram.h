// The loader and lookup of the bigram library, below its flat interface.
#pragma once

#include "kelvabigrm/KelvaBigram.h"

#include <cstdint>
#include <string>
#include <vector>

// Loader error codes.
enum : int32_t {
    kBigramOutOfMemory = 0x20001,
    kBigramPathMissing = 0x20002,
    kBigramCannotOpen = 0x20004,
    kBigramReadError = 0x20005,
    kBigramBadHeader = 0x20006,
    kBigramPathNotTaken = 0x2000E,
    kBigramUnknownMode = 0x20015,
};

struct UNIGRAM_ENTRY {
    uint16_t code;
    double probability;
};
struct MONOGRAM_ENTRY {
    uint16_t code;
    double probability;
    uint16_t count;
    std::vector<UNIGRAM_ENTRY> pairs;
};
struct BIGRAM_DIC {
    char header[16];
    uint16_t count;
    std::vector<MONOGRAM_ENTRY> entries;
};

// Mode of the selected language: 1 Japanese, 8 Korean (2, 4 and 0x10 are known to the loader).
extern uint32_t gCharSet;
extern int32_t g_iLoadedBigramLanguage;
// The dictionary folder, ending with "/" once resolved.
extern std::string g_szBigramDicPath;

// Longest folder or file path, and settings value, the library keeps (its path fields hold 256 bytes).
constexpr size_t kBigramLongestPath = 255;

KELVABIGRM_EXPORT int32_t vumo_ocr_init_bigram2(const char* forward, const char* inverse,
                                                const char* reserved);
KELVABIGRM_EXPORT BIGRAM_DIC* loadBigram(const char* path, int32_t* error);
KELVABIGRM_EXPORT void freeBigram(BIGRAM_DIC* model);
KELVABIGRM_EXPORT double getBigramProbabilityCore(uint32_t first, uint32_t second, const BIGRAM_DIC* model);
KELVABIGRM_EXPORT double calcFreq(int64_t scaledLog);
KELVABIGRM_EXPORT uint16_t jis2sjis(uint16_t code);
KELVABIGRM_EXPORT int compareMonogramByCode(const void* left, const void* right);
KELVABIGRM_EXPORT int compareUnigramByCode(const void* left, const void* right);
// Resolves g_szBigramDicPath from the library's folder and its RAVOda.plist; the folder found.
KELVABIGRM_EXPORT std::string getModulePath();
KELVABIGRM_EXPORT bool DllMain(void* module, uint32_t reason, void* reserved);
// The folder the library's settings and models live in, with its trailing "/".
std::string bigramLibraryFolder();
