#pragma once

// Loading and releasing the engines of the outside OCR-control library (libReadGate.so in the suite's
// library folder) for the multi-crop editor. Nothing in the suite calls them; they belong to the
// editor's exported entry points. One thread (the host's main thread).

#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) void LoadLibraryForCrop();
__attribute__((visibility("default"))) void UnLoadLibraryForCrop();
__attribute__((visibility("default"))) void InitLibraryForCrop(bool byMode, int32_t langId, int32_t openMode,
                                                               bool fallback);
__attribute__((visibility("default"))) void UnInitLibraryForCrop();
}

namespace qv::multicrop {

// The module state the four functions leave.
struct OcrForCropState {
    void* g_pDLLModule = nullptr;
    bool g_bIsLoadLibrary = false;
    uint32_t g_nEGInUseNumber = 0;
    bool ANALYSIS_exist = false;
    bool ABBYY_exist = false;
};
OcrForCropState& ocrForCropState();
// The library's path: $QV_LIBRARY_DIR, else the installation's lib folder, + "/libReadGate.so"
// (valid until the next call).
const char* ocrControlLibraryPath();

} // namespace qv::multicrop
