#pragma once

// Which OCR language packs are installed, asked of the language-package handler library
// (libQvSvcOCRHandler.so in the suite's library folder), loaded at run time. Without the library
// every language counts as not installed.
//
// The handler's entry point looked up here:
//   extern "C" int QvSvcOCRHandler_languageCheckID(int languageID, int* errorCode);  // 1 installed

#include <array>
#include <cstdint>
#include <string>

namespace qvh {

// The 26 installed-pack flags, in the order the image framework takes them.
struct QC_OCRPACK_INFO {
    bool flags[26] = {};
};

// The handler's language id of each slot of QC_OCRPACK_INFO.
inline constexpr std::array<int32_t, 26> kOCRPackLanguageIDs = {10, 12,  11,  13,  14,  15,  16,  1,   3,
                                                                2,  4,   100, 202, 200, 201, 310, 307, 304,
                                                                17, 302, 301, 305, 306, 308, 300, 309};

// $QV_LIBRARY_DIR, else the folder of the library this code is linked into (the suite's lib folder).
std::string libraryFolder();

void loadOCRHandleModule();
void releaseOCRHandle();
bool isLanguagePackInstall(int32_t languageID);
// Loads the handler, asks for each slot and releases it again.
QC_OCRPACK_INFO getQC_OCRPACK_INFO();

} // namespace qvh
