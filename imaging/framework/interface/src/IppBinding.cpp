// Run-time binding of the primitive library: the loader, the processor queries and the wrappers that
// bear the library's entry names. Every call looks its entry up afresh in the loaded library.
#include "Internal.h"

#include <qv/pixel/Primitives.h>

#include <dlfcn.h>

#include <mutex>

namespace qvfw {
namespace {

// Stands for a missing library or entry in the wrappers below; ReadJPEGWithIPP also returns it
// when no description handle can be made.
constexpr OSErr kNoEntry = -4960;

// Null means either that no library is loaded or that it lacks the name, so callers need only one
// test. The cast is unchecked: Fn must be the exact type of the entry called name, or the call
// through the pointer is undefined.
template <typename Fn> Fn* Entry(const char* name) {
    if (g_pIPPDylib == nullptr) return nullptr;
    return reinterpret_cast<Fn*>(dlsym(g_pIPPDylib, name));
}

// Calls the library's entry of that name; kNoEntry when it is absent.
template <typename Fn, typename... Args> OSErr Forward(const char* name, Args... args) {
    // Fn is given by the caller while Args are deduced and passed by value, so the arguments must
    // convert to the entry's own parameter types.
    auto* fn = Entry<Fn>(name);
    return fn != nullptr ? fn(args...) : kNoEntry;
}

} // namespace

// Linux runs no binary translation, and the suite takes the open-source build on every processor, as a
// native process on the newer processors does.
bool IsNative() {
    static std::once_flag once;
    static bool native = false;
    std::call_once(once, [] { native = true; });
    return native;
}

// Follows IsNative and so shares its answer. It decides both which library file LoadIPPLib opens
// and which entry name CompressJPEGWithIPP looks up, and the two must agree.
bool IsArm() {
    static std::once_flag once;
    static bool arm = false;
    std::call_once(once, [] { arm = IsNative(); });
    return arm;
}

// Only returns the handle. Entry reads g_pIPPDylib, which is not set here, so the wrappers keep
// answering kNoEntry until the caller has stored the handle there. A null result covers both a
// missing folder and a failed dlopen.
void* LoadIPPLib() {
    const std::string folder = LibraryDir();
    if (folder.empty()) {
        QVFW_LOG("LoadIPPLib", 0, "frmBundle get failed");
        QVFW_LOG("LoadIPPLib", 0, "strIPPPath get failed");
        return nullptr;
    }
    const std::string path = folder + (IsArm() ? "/libpixelopencv.so" : "/libpixelipp.so");
    QVFW_LOG("LoadIPPLib", 0, path.c_str());
    // RTLD_NOW resolves the library's undefined symbols at once, so an unmet dependency gives null
    // here and not a failure in the middle of a later call. RTLD_LOCAL keeps its names out of the
    // global scope; they are reached through the handle.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

int32_t IppInit() {
    // The leading :: picks the library header's declaration; without it the name would mean this
    // wrapper. decltype takes only the type, so no link-time reference to the entry arises.
    auto* fn = Entry<decltype(::IppInit)>("IppInit");
    return fn != nullptr ? fn() : kNoEntry;
}

OSErr DeskewImageWithIPP(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out, int32_t interpolation,
                         int32_t fill, double angle) {
    auto* fn = Entry<decltype(::DeskewImageWithIPP)>("DeskewImageWithIPP");
    // The fill is cut to its low byte before it crosses over: -1 arrives as 255 and 0x1FF also as
    // 255.
    return fn != nullptr ? fn(src, desc, out, interpolation, fill & 0xFF, angle) : kNoEntry;
}

OSErr RotateImageWithIPP(QVIMG* src, ImageDescriptionExHandle desc, QVIMG** out, int32_t interpolation,
                         double angle) {
    auto* fn = Entry<decltype(::RotateImageWithIPP)>("RotateImageWithIPP");
    return fn != nullptr ? fn(src, desc, out, interpolation, angle) : kNoEntry;
}

// The entry is looked up under another name than the wrapper's, so a search for the wrapper's name
// in the library finds nothing.
OSErr ipplibRotateImage(ABITMAP* canvas, ABITMAP* source, QVIMG** out, double angle) {
    auto* fn = Entry<decltype(::UniteImageIplRotateImage)>("UniteImageIplRotateImage");
    return fn != nullptr ? fn(canvas, source, out, angle) : kNoEntry;
}

// There is no result to test: when the entry is absent, xShift and yShift keep their old contents,
// so callers must set them beforehand.
void QVMac_ippiGetRotateShift(double xCenter, double yCenter, double angle, double* xShift, double* yShift) {
    if (auto* fn = Entry<decltype(::QVMac_ippiGetRotateShift)>("QVMac_ippiGetRotateShift"))
        fn(xCenter, yCenter, angle, xShift, yShift);
}

OSErr QVMac_ippiRotate_8u_C1R(const uint8_t* src, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                              uint8_t* dst, int dstStep, IppiRect dstRoi, double angle, double xShift,
                              double yShift, int interpolation) {
    return Forward<decltype(::QVMac_ippiRotate_8u_C1R)>("QVMac_ippiRotate_8u_C1R", src, srcSize, srcStep,
                                                        srcRoi, dst, dstStep, dstRoi, angle, xShift, yShift,
                                                        interpolation);
}

OSErr QVMac_ippiRotate_8u_C3R(const uint8_t* src, IppiSize srcSize, int srcStep, IppiRect srcRoi,
                              uint8_t* dst, int dstStep, IppiRect dstRoi, double angle, double xShift,
                              double yShift, int interpolation) {
    return Forward<decltype(::QVMac_ippiRotate_8u_C3R)>("QVMac_ippiRotate_8u_C3R", src, srcSize, srcStep,
                                                        srcRoi, dst, dstStep, dstRoi, angle, xShift, yShift,
                                                        interpolation);
}

OSErr ResizeImageWithIPPEx(QVIMG* src, QVIMG** out, int32_t interpolation, int32_t fromResolution,
                           int32_t toResolution) {
    auto* fn = Entry<decltype(::ResizeImageWithIPPEx)>("ResizeImageWithIPPEx");
    return fn != nullptr ? fn(src, out, interpolation, fromResolution, toResolution) : kNoEntry;
}

// The entry is called plain ReadJPEG and gets a description made here. The last parameter is
// dropped.
OSErr ReadJPEGWithIPP(const uint8_t* data, int32_t length, ImageDescriptionExHandle* descSlot, QVIMG** out,
                      int32_t) {
    auto* fn = Entry<decltype(::ReadJPEG)>("ReadJPEG");
    // Tested before the handle is made, so an absent entry leaves *descSlot as the caller set it.
    if (fn == nullptr) return kNoEntry;
    *descSlot = NewDescHandle();
    if (*descSlot == nullptr) return kNoEntry;
    // A decoding error leaves the new description in *descSlot; QTJPEG_ReadJPEG disposes of it.
    return fn(data, length, *descSlot, out);
}

// Unlike ReadJPEGWithIPP, this one fills no slot: the description must exist already and stays the
// caller's, whatever the result.
OSErr ReadSplitJPEGWithIPP(const uint8_t* data, int32_t length, ImageDescriptionExHandle desc, QVIMG** out) {
    auto* fn = Entry<decltype(::ReadSplitJPEG)>("ReadSplitJPEG");
    return fn != nullptr ? fn(data, length, desc, out) : kNoEntry;
}

OSErr CompressJPEGWithIPP(QVIMG* image, ImageDescriptionExHandle desc, int32_t compressionId,
                          uint8_t** outData, int32_t* outLength) {
    // IsArm always holds here, so the other build's name is never looked up in this library.
    auto* fn = Entry<decltype(::CompressJPEGWithIPP)>(IsArm() ? "CompressJPEGWithIPP" : "CompressJPEG");
    return fn != nullptr ? fn(image, desc, compressionId, outData, outLength) : kNoEntry;
}

// Takes the same arguments as CompressJPEGWithIPP but reaches the entry CompressJPEGEx.
// QTJPEG_CompressJPEG chooses between the two and frees *outData with std::free.
OSErr CompressJPEGWithIPPEx(QVIMG* image, ImageDescriptionExHandle desc, int32_t compressionId,
                            uint8_t** outData, int32_t* outLength) {
    auto* fn = Entry<decltype(::CompressJPEGEx)>("CompressJPEGEx");
    return fn != nullptr ? fn(image, desc, compressionId, outData, outLength) : kNoEntry;
}

} // namespace qvfw
