// The binarisation module's trivial entries and its binding into the engine's name table.
#include "binarize/BinImage.h"
#include "binarize/CharImg.h"
#include "binarize/NiblackDeltaG.h"
#include "binarize/NoiseRemove.h"
#include "binarize/PostProcess.h"
#include "binarize/SubPixel.h"
#include "binarize/TwoStage.h"
#include "compat/NameTables.h"
#include "glyphread/Memory.h"

// Releases images that came from allocBinImage, which allocates with the matching GR_ functions.
// Null is accepted, so a caller may pass an output pointer that was never filled.
extern "C" void FreeBinImg(uint8_t* image) {
    if (image) GR_FREE(image);
}

// Answers "not supported" and writes nothing.
extern "C" int32_t BlkOtsu_SubPixel_Niblack(const BITMAPINFOHEADER*, const uint8_t*, int32_t, float, int32_t,
                                            int32_t, float, uint8_t**, int32_t*, int32_t*, int32_t*, int32_t,
                                            int32_t, int32_t, int32_t) {
    // The image pointer and the sizes keep whatever the caller had in them, so the return value
    // must be tested before they are read.
    return glyphread::binarize::kBinRefused;
}

namespace glyphread::modules {

void bindBinarizationModule() {
    using compat::bindModuleFunction;
    using compat::Module;
    using compat::toFarProc;
    // The name is plain text that the compiler does not compare with the function beside it, so
    // when a function is renamed or swapped both halves of the pair need attention.
    bindModuleFunction(Module::Binarization, "NiblackDeltaG", toFarProc(NiblackDeltaG));
    bindModuleFunction(Module::Binarization, "Niblack_DeltaG_NoizeRemove_fast",
                       toFarProc(Niblack_DeltaG_NoizeRemove_fast));
    bindModuleFunction(Module::Binarization, "Niblack_DeltaG_NoizeRemove_Tensen_fast",
                       toFarProc(Niblack_DeltaG_NoizeRemove_Tensen_fast));
    // Bound like the working entries, so looking up this name yields a function that answers
    // kBinRefused. The name ending in NiblackF further down belongs to a different function.
    bindModuleFunction(Module::Binarization, "BlkOtsu_SubPixel_Niblack", toFarProc(BlkOtsu_SubPixel_Niblack));
    // Gives callers that reach the module by name a way to return images to the allocator they
    // came from.
    bindModuleFunction(Module::Binarization, "FreeBinImg", toFarProc(FreeBinImg));
    bindModuleFunction(Module::Binarization, "NDG_SPNibFast", toFarProc(NDG_SPNibFast));
    bindModuleFunction(Module::Binarization, "NDG_SPOtsu", toFarProc(NDG_SPOtsu));
    bindModuleFunction(Module::Binarization, "NDG_TSubNibFast", toFarProc(NDG_TSubNibFast));
    bindModuleFunction(Module::Binarization, "EdgeNib_SPOtsu", toFarProc(EdgeNib_SPOtsu));
    bindModuleFunction(Module::Binarization, "EdgeNib_SPNibFast", toFarProc(EdgeNib_SPNibFast));
    bindModuleFunction(Module::Binarization, "BlkOtsu_SubPixel_Otsu", toFarProc(BlkOtsu_SubPixel_Otsu));
    bindModuleFunction(Module::Binarization, "BlkOtsu_TSubNibFast", toFarProc(BlkOtsu_TSubNibFast));
    bindModuleFunction(Module::Binarization, "BlkOtsu_SubPixel_NiblackF",
                       toFarProc(BlkOtsu_SubPixel_NiblackF));
    bindModuleFunction(Module::Binarization, "BinarizeMobile", toFarProc(BinarizeMobile));
    bindModuleFunction(Module::Binarization, "Otsu", toFarProc(Otsu));
    bindModuleFunction(Module::Binarization, "Niblack_DeltaG_PostProcess_SubPixel",
                       toFarProc(Niblack_DeltaG_PostProcess_SubPixel));
    bindModuleFunction(Module::Binarization, "Niblack_DeltaG_PostProcess_SubPixel_Fast",
                       toFarProc(Niblack_DeltaG_PostProcess_SubPixel_Fast));
    bindModuleFunction(Module::Binarization, "Niblack_DeltaG_PostProcess_SubPixel_Smooth2",
                       toFarProc(Niblack_DeltaG_PostProcess_SubPixel_Smooth2));
    // Unlike the entries that return a new image, this one edits a one-bit image in place, so
    // there is nothing extra to free. Its 0 also covers a failed labelling, so it does not prove
    // that anything was removed.
    bindModuleFunction(Module::Binarization, "GetCharImg", toFarProc(GetCharImg));
}

} // namespace glyphread::modules
