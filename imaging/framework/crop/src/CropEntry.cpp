// Entry points of the sheet-fed crop library: argument checks around the adjustment and the cut.
#include "CropLib.h"

#include <cstdlib>

using namespace qvfw::crop;

extern "C" {

int32_t KelvaGetCropPrm2(const KELVAIMG* page, const KELVADOCPOS* pos, KELVAIMG* out, void*) {
    if (page == nullptr || pos == nullptr || out == nullptr || !ValidPage(page)) return kKelvaErrParam;
    return GetCropPrm2(page, out, pos);
}

int32_t KelvaCropping2(const KELVAIMG* page, const KELVADOCPOS* pos, KELVAIMG* out, void*) {
    if (page == nullptr || pos == nullptr || out == nullptr || !ValidPage(page)) return kKelvaErrParam;
    return CropImg2(page, pos, out);
}

int32_t KelvaCropping(KELVAIMG* page, const KELVACRPINFO* info, KELVAIMG* out) {
    if (page == nullptr || info == nullptr || out == nullptr || !ValidPage(page)) return kKelvaErrParam;
    return CropImg(page, info, out);
}

int32_t KelvaFreeCroppedImg(uint8_t** pixels) {
    if (pixels == nullptr) return kKelvaErrParam;
    std::free(*pixels);
    return kKelvaNoErr;
}

int32_t KelvaGetInfo(int32_t* info) {
    if (info == nullptr) return kKelvaErrParam;
    *info = g_GdpInfo;
    return kKelvaNoErr;
}

int32_t KelvaGetCroppedImg(void* reserved1, unsigned long reserved2, long reserved3) {
    return reserved1 != nullptr && reserved2 != 0 && reserved3 != 0 ? kKelvaNoErr : kKelvaErrParam;
}

int32_t KelvaGetProcTime(void) {
    return kKelvaNoErr;
}

int32_t KelvaGetDocPosTest(void) {
    return kKelvaNoErr;
}

} // extern "C"
