/*
 * Loads, initialises, frees and unloads two engines of a library that is reached only through
 * dlopen and dlsym, so the editor links and runs without it. The exported functions share one
 * OcrForCropState: the library handle, the mask of engines in use and the flags for what has been
 * loaded and initialised. The order is LoadLibraryForCrop, InitLibraryForCrop,
 * UnInitLibraryForCrop, UnLoadLibraryForCrop. While g_bIsLoadLibrary is false the last three do
 * nothing, so a failed load is harmless to later calls. None of them returns a result; only the
 * state shows how far they got.
 */
#include "QVOCRForCrop.h"

#include "QVLog/QVLog.h"
#include "qv/TestSwitches.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace qv::multicrop {

namespace {

constexpr int32_t kEngineAnalysis = 1;
constexpr int32_t kEngineAbbyy = 10;

using EngineCall = int16_t (*)(int32_t);
using InUseCall = int16_t (*)(uint32_t*);
using PlainCall = int16_t (*)();

// Bit 0 or bit 2 of the mask asks for the analysis engine: 1, 4 and 5 do, 2 and 8 do not.
bool wantsAnalysis(uint32_t inUse) {
    return (inUse & 0x1u) != 0 || (inUse & 0x4u) != 0;
}

// The library, opened when no handle is kept; logged once per process when it is not there.
void* openLibrary() {
    OcrForCropState& s = ocrForCropState();
    if (s.g_pDLLModule) return s.g_pDLLModule;
    s.g_pDLLModule = ::dlopen(ocrControlLibraryPath(), RTLD_NOW | RTLD_LOCAL);
    // Only the warning is limited to once; the open itself is tried again on each call while the
    // handle is null.
    static bool logged = false;
    if (!s.g_pDLLModule && !logged) {
        logged = true;
        QVLOG_WARN("OCR-control library not available: %s", ocrControlLibraryPath());
    }
    return s.g_pDLLModule;
}

// Does not open the library: without a handle, or when the name is not exported, the result is
// null and callers must test it.
template <class F> F entry(const char* name) {
    void* lib = ocrForCropState().g_pDLLModule;
    return lib ? reinterpret_cast<F>(::dlsym(lib, name)) : nullptr;
}

// The flag is set only when the engine reports 0, so a failed start is tried again at the next
// call.
void initOnce(int32_t engine, bool& initialised) {
    if (initialised) return;
    if (auto init = entry<EngineCall>("InitEngine")) initialised = init(engine) == 0;
}

} // namespace

OcrForCropState& ocrForCropState() {
    static OcrForCropState state;
    return state;
}

const char* ocrControlLibraryPath() {
    static std::string path;
    // Worked out anew on each call, so a changed override takes effect, but the pointer returned
    // earlier may then dangle. Without an override, dladdr finds the object this function is
    // linked into: for /opt/app/bin/tool the folder becomes /opt/app/lib.
    path = [] {
        if (std::optional<std::string> dir = qv::testswitches::libraryDir()) return *dir + "/libReadGate.so";
        Dl_info info{};
        std::string folder = ".";
        if (::dladdr(reinterpret_cast<void*>(&ocrControlLibraryPath), &info) && info.dli_fname) {
            folder = info.dli_fname;
            folder = folder.substr(0, folder.find_last_of('/'));
            // A program's own objects sit in bin/: the libraries are in lib/ beside it.
            if (folder.size() >= 4 && folder.compare(folder.size() - 4, 4, "/bin") == 0)
                folder = folder.substr(0, folder.size() - 4) + "/lib";
        }
        return folder + "/libReadGate.so";
    }();
    return path.c_str();
}

} // namespace qv::multicrop

using namespace qv::multicrop;

extern "C" {

// The flag is set only at the very end, so after an early return the next call starts over,
// reusing the handle if the library did open. A mask of 0 means there is no engine to load. Engine
// 10 is loaded whatever the other bits say, and its result decides the flag.
void LoadLibraryForCrop() {
    OcrForCropState& s = ocrForCropState();
    if (s.g_bIsLoadLibrary) return;
    if (!openLibrary()) return;
    auto load = entry<EngineCall>("LoadLibrary");
    auto inUse = entry<InUseCall>("getEngineIDInUse");
    if (!load || !inUse || inUse(&s.g_nEGInUseNumber) != 0) return;
    if (s.g_nEGInUseNumber == 0) {
        QVLOG_WARN("OCR engine doesn't exist!");
        return;
    }
    if (wantsAnalysis(s.g_nEGInUseNumber) && load(kEngineAnalysis) != 0) return;
    s.g_bIsLoadLibrary = load(kEngineAbbyy) == 0;
}

// UnInitLibraryForCrop must have run before: it does nothing once g_bIsLoadLibrary is false, and
// the two engine flags are not cleared here, so one left set would make initOnce skip that engine
// after a reload.
void UnLoadLibraryForCrop() {
    OcrForCropState& s = ocrForCropState();
    if (!s.g_bIsLoadLibrary || !openLibrary()) return;
    auto unload = entry<PlainCall>("UnLoadLibrary");
    if (!unload) return;
    unload();
    s.g_bIsLoadLibrary = false;
    ::dlclose(s.g_pDLLModule);
    // Cleared so that openLibrary opens the library again instead of returning a closed handle.
    s.g_pDLLModule = nullptr;
}

// With byMode only openMode counts: 1 picks the analysis engine, 2 to 4 start nothing, and other
// values pick engine 10. Otherwise langId decides, and fallback matters only for languages not
// listed.
void InitLibraryForCrop(bool byMode, int32_t langId, int32_t openMode, bool fallback) {
    OcrForCropState& s = ocrForCropState();
    if (!s.g_bIsLoadLibrary || !openLibrary() || !entry<EngineCall>("InitEngine")) return;
    int32_t engine = 0;
    if (byMode) {
        if (openMode >= 2 && openMode <= 4) return;
        engine = openMode == 1 ? kEngineAnalysis : kEngineAbbyy;
    } else {
        // The cast sends negative language numbers to the default case.
        switch (uint32_t(langId)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 6:
        case 32:
            engine = kEngineAbbyy;
            break;
        case 11:
        case 19:
        case 23:
            engine = kEngineAnalysis;
            break;
        default:
            engine = fallback ? kEngineAbbyy : kEngineAnalysis;
        }
    }
    // The analysis engine is started only if the mask asks for it: langId 19 with a mask of 2
    // starts nothing.
    if (engine == kEngineAbbyy)
        initOnce(kEngineAbbyy, s.ABBYY_exist);
    else if (wantsAnalysis(s.g_nEGInUseNumber))
        initOnce(kEngineAnalysis, s.ANALYSIS_exist);
}

void UnInitLibraryForCrop() {
    OcrForCropState& s = ocrForCropState();
    if (!s.g_bIsLoadLibrary) return;
    // FreeEngine takes no engine number, so the engine has to be chosen before each call. A flag
    // stays set when freeing fails, and the next call tries again.
    auto choose = entry<EngineCall>("SetLangAndEngine");
    auto freeEngine = entry<PlainCall>("FreeEngine");
    if (!choose || !freeEngine) return;
    if (s.ANALYSIS_exist) {
        choose(kEngineAnalysis);
        if (freeEngine() == 0) s.ANALYSIS_exist = false;
    }
    if (s.ABBYY_exist) {
        choose(kEngineAbbyy);
        if (freeEngine() == 0) s.ABBYY_exist = false;
    }
}

} // extern "C"
