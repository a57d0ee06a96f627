// The binarisation module's trivial entries and its binding into the engine's name table.
#include "binarize/BinImage.h"
#include "binarize/NiblackDeltaG.h"
#include "binarize/NoiseRemove.h"
#include "compat/NameTables.h"
#include "glyphread/Memory.h"

extern "C" void FreeBinImg(uint8_t* image) {
    if (image) GR_FREE(image);
}

// Answers "not supported" and writes nothing.
extern "C" int32_t BlkOtsu_SubPixel_Niblack(const BITMAPINFOHEADER*, const uint8_t*, int32_t, float, int32_t,
                                            int32_t, float, uint8_t**, int32_t*, int32_t*, int32_t*, int32_t,
                                            int32_t, int32_t, int32_t) {
    return glyphread::binarize::kBinRefused;
}

namespace {

// Entries not built yet answer that nothing was found.
int32_t nothingFound(void) {
    return 8;
}

} // namespace

namespace glyphread::modules {

void bindBinarizationModule() {
    using compat::bindModuleFunction;
    using compat::Module;
    using compat::toFarProc;
    bindModuleFunction(Module::Binarization, "NiblackDeltaG", toFarProc(NiblackDeltaG));
    bindModuleFunction(Module::Binarization, "Niblack_DeltaG_NoizeRemove_fast",
                       toFarProc(Niblack_DeltaG_NoizeRemove_fast));
    bindModuleFunction(Module::Binarization, "Niblack_DeltaG_NoizeRemove_Tensen_fast",
                       toFarProc(Niblack_DeltaG_NoizeRemove_Tensen_fast));
    bindModuleFunction(Module::Binarization, "BlkOtsu_SubPixel_Niblack", toFarProc(BlkOtsu_SubPixel_Niblack));
    bindModuleFunction(Module::Binarization, "FreeBinImg", toFarProc(FreeBinImg));
    bindModuleFunction(Module::Binarization, "NDG_SPNibFast", toFarProc(nothingFound));
}

} // namespace glyphread::modules
