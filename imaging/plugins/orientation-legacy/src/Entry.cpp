/*
 * Runs the detector's life cycle behind three C entries: initialise, detect, finalise. Initialise
 * opens the helper library, binds the primitive functions and loads the engines, in that order,
 * and raises a flag only when all of it worked. Detect refuses to run without that flag, checks
 * the image record, calls the page direction detector and turns its status into an entry code.
 * Finalise lowers the flag and releases everything, after which initialise can run again. The
 * engines and the flag are process-wide and shared by all callers.
 */
#include "Entry.h"

#include "Binding.h"
#include "Driver.h"
#include "Engine.h"
#include "TryLog.h"

#include <qv/orientlegacy/TryDetectOrientation.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

namespace tryzarn {

namespace {

constexpr const char* kInit = "InitializeDetectOrientation";

// Serialises initialise and finalise; lives for the whole process.
std::mutex g_lock;
// Atomic because Detect reads it without taking g_lock. It is raised after g_engines is filled and
// lowered before g_engines is released.
std::atomic<bool> g_initialised{false};
std::unique_ptr<EngineSet> g_engines;

// Stores the looked-up address in the table slot even when it is null, and logs the missing name
// so that a failed start tells which entry was absent.
template <class T> bool Find(void* handle, const char* name, T& slot) {
    slot = reinterpret_cast<T>(dlsym(handle, name));
    if (slot == nullptr) TryLog(kLogError, "%s primitive %s is missing", kInit, name);
    return slot != nullptr;
}

// The primitive entries the shared binarisation and filter units call, bound from the suite's primitive
// library. Its resize takes no caller-supplied buffer, and work buffers come from the C library, so
// the size query and the allocator pair of the vendor kit have no counterpart to bind.
int BindPrimitives(const std::string& moduleFolder) {
    zarn::PrimitiveTable& p = zarn::primitives();
    const std::string path = zarn::LibraryFolder(moduleFolder) + "/libpixelopencv.so";
    // RTLD_NOW makes unresolved symbols fail here rather than at a first call in mid-detection;
    // RTLD_LOCAL keeps the library's names out of later symbol lookups.
    p.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (p.handle == nullptr) {
        TryLog(kLogError, "%s cannot open %s", kInit, path.c_str());
        return kTryPrimitives;
    }
    // The single & evaluates every Find even after one has failed, so one run logs all missing
    // entries; && would stop at the first.
    const bool all =
        Find(p.handle, "IPPShare_ippiConvert_8u16s_C1R", p.IPPShare_ippiConvert_8u16s_C1R) &
        Find(p.handle, "IPPShare_ippiDilate_8u_C1R", p.IPPShare_ippiDilate_8u_C1R) &
        Find(p.handle, "IPPShare_ippiErode_8u_C1R", p.IPPShare_ippiErode_8u_C1R) &
        Find(p.handle, "IPPShare_ippiFilter_16s_C1R", p.IPPShare_ippiFilter_16s_C1R) &
        Find(p.handle, "IPPShare_ippiFilter_8u_C1R", p.IPPShare_ippiFilter_8u_C1R) &
        Find(p.handle, "IPPShare_ippiFilterMedian_8u_C1R", p.IPPShare_ippiFilterMedian_8u_C1R) &
        Find(p.handle, "IPPShare_ippiFilterMedianCross_8u_C1R", p.IPPShare_ippiFilterMedianCross_8u_C1R) &
        Find(p.handle, "IPPShare_ippiFilterMedianWeightedCenter3x3_8u_C1R",
             p.IPPShare_ippiFilterMedianWeightedCenter3x3_8u_C1R) &
        Find(p.handle, "OPCV_ippiResizeSqrPixel_8u_C1R", p.OPCV_ippiResizeSqrPixel_8u_C1R) &
        Find(p.handle, "IPPShare_ippiSet_8u_C1R", p.IPPShare_ippiSet_8u_C1R) &
        Find(p.handle, "IPPShare_ippiThreshold_LTVal_16s_C1IR", p.IPPShare_ippiThreshold_LTVal_16s_C1IR) &
        Find(p.handle, "IPPShare_ippiThreshold_LTVal_8u_C1IR", p.IPPShare_ippiThreshold_LTVal_8u_C1IR);
    return all ? kTryOk : kTryPrimitives;
}

// The engines go first, while the libraries are still bound, in reverse of the order in
// Initialize. An empty g_engines is fine here, so a start that failed halfway can use it too.
void ReleaseAll() {
    release_engine(g_engines);
    zarn::UnbindLibraries();
}

// A second call after a success returns kTryOk without loading anything again. After a failure the
// flag stays down, so the next call starts from the beginning.
int Initialize() {
    std::lock_guard lock(g_lock);
    if (g_initialised) return kTryOk;
    // The folder comes first, so that the settings file is read beside the library on every call.
    const std::string module = ModuleFolder();
    ZarnLogInit(module);
    TryLog(kLogTrace, "%s start", kInit);
    if (module.empty()) return kTryNoHelper;
    if (const int rc = zarn::OpenHelper(module + "/libZarnHelper.so", "zarnHelper_"); rc != 0) {
        TryLog(kLogError, "%s helper library=%d", kInit, rc);
        return rc;
    }
    // From here on the helper library is open, so each failure below goes through ReleaseAll
    // before it returns.
    if (!zarn::helpers().InitIPP()) {
        TryLog(kLogError, "%s zarnHelper_InitIPP failed", kInit);
        ReleaseAll();
        return kTryPrimitives;
    }
    if (BindPrimitives(module) != kTryOk) {
        ReleaseAll();
        return kTryPrimitives;
    }
    g_engines = init_engine(module + "/dic");
    if (g_engines == nullptr) {
        ReleaseAll();
        return kTryNoEngine;
    }
    // Raised last, so that Detect cannot pass its check while the engines are still loading.
    g_initialised = true;
    TryLog(kLogTrace, "%s end", kInit);
    return kTryOk;
}

// Calling this twice, or without an earlier initialise, changes nothing and still returns kTryOk.
int Finalize() {
    std::lock_guard lock(g_lock);
    if (g_initialised) {
        g_initialised = false;
        ReleaseAll();
    }
    return kTryOk;
}

// Runs without g_lock, so the caller must keep it from overlapping with Finalize, which frees the
// engines used here. Rows may carry padding (rowbytes above width), but a row shorter than its
// width is refused.
int Detect(const ZarnImageInfo* image, int32_t* direction, int32_t* script) {
    // Both results are preset before any check, so every early return leaves -1 in whichever
    // outputs the caller supplied.
    if (direction != nullptr) *direction = -1;
    if (script != nullptr) *script = -1;
    if (!g_initialised || g_engines == nullptr) {
        TryLog(kLogError, "DetectOrientation called without a successful initialise");
        return kTryDetectFailed;
    }
    if (image == nullptr || direction == nullptr || script == nullptr) return kTryDetectFailed;
    // The record is checked before a pixel is read.
    if (image->data == nullptr || image->width < 1 || image->height < 1 || image->rowbytes < image->width) {
        TryLog(kLogError, "DetectOrientation bad image record %dx%d row bytes %d", image->width,
               image->height, image->rowbytes);
        return kTryDetectFailed;
    }
    int32_t bestScore = 0, horizontal = -1, vertical = -1;
    float bestMargin = 0;
    int32_t status = kNoMemory;
    try {
        // Memory exhaustion inside the detector is turned into a status here, which keeps the
        // exception from crossing the C entry.
        status = auto_page_direction_detection_Helvo1(g_engines.get(), image->data, nullptr, image->width,
                                                      image->height, image->rowbytes, image->resolution,
                                                      direction, &bestScore, &bestMargin, nullptr, nullptr,
                                                      nullptr, &horizontal, &vertical);
    } catch (const std::bad_alloc&) {
        status = kNoMemory;
    }
    const int32_t code = EntryCode(status);
    // The detector writes straight into the caller's direction, so a value left by a failed run is
    // put back to -1. The script needs no such step, as it is written only after this test.
    if (code != kTryOk) {
        TryLog(kLogError, "DetectOrientation detection status 0x%X", unsigned(status));
        *direction = -1;
        return code;
    }
    *script = ScriptResult(horizontal, vertical);
    return kTryOk;
}

} // namespace

// Passes its own address to dladdr, which names the loaded file containing it. For
// "/opt/a/libx.so" the result is "/opt/a"; a path without a slash gives an empty string, which
// Initialize answers with kTryNoHelper.
std::string ModuleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr) return {};
    const std::string self = info.dli_fname;
    const auto slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

// kNoiseFailed counts as success at the entry, so the caller then sees whatever direction the
// detector left.
int32_t EntryCode(int32_t detectionStatus) {
    return detectionStatus == 0 || detectionStatus == kNoiseFailed ? kTryOk : kTryDetectFailed;
}

int32_t ScriptResult(int32_t horizontalClass, int32_t verticalClass) {
    return horizontalClass != -1 ? horizontalClass : verticalClass;
}

} // namespace tryzarn

extern "C" {

int32_t InitializeDetectOrientation(void) {
    return tryzarn::Initialize();
}

int32_t DetectOrientation(const ZarnImageInfo* image, int32_t* direction, int32_t* script) {
    return tryzarn::Detect(image, direction, script);
}

int32_t FinalizeDetectOrientation(void) {
    return tryzarn::Finalize();
}

} // extern "C"
