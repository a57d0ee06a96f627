// Entry points of the sheet-fed crop library: argument checks around the adjustment and the cut.
#include "CropGeometry.h"
#include "CropLib.h"
#include "CropLog.h"
#include "DocPos.h"

#include <cstdlib>
#include <mutex>

using namespace qvfw::crop;

namespace {

// Checks and table shared by the position searches; 0 to go on.
int32_t SearchStart(KELVAIMG* page, const KELVAGDPINFO* info, const void* pos) {
    // pos is untyped because it may be a single position or a multi-document result; only its
    // presence is tested. Callers take any nonzero return as the final result, and it is then not
    // logged.
    if (page == nullptr || info == nullptr || pos == nullptr) return kKelvaErrParam;
    // Both limits are allowed. The range also means that narrowing lAdjPosMm to 32 bits later
    // loses nothing.
    if (info->lAdjPosMm < -50 || info->lAdjPosMm > 50 || !ValidPage(page)) return kKelvaErrParam;
    // The table is made once for the searches of every thread (a sheet's sides are cropped at once).
    static std::mutex tableLock;
    // The lock covers both the test and the making, so two threads cannot both find the table
    // absent and build it.
    std::lock_guard lock(tableLock);
    if (SinCosTable() == nullptr) return MakeSinCosTbl();
    return kKelvaNoErr;
}

} // namespace

extern "C" {

int32_t KelvaGetDocPos(KELVAIMG* page, KELVAGDPINFO* info, KELVAIMG*, KELVADOCPOS* pos) {
    // Cleared before the arguments are checked, so a refused call does not leave an earlier
    // search's value for KelvaGetInfo.
    g_GdpInfo = 0;
    // Input is logged ahead of the checks, so refused calls appear in the log too.
    if (info != nullptr) GetDocPos_LogInput(info, page);
    if (int32_t r = SearchStart(page, info, pos)) return r;
    const int32_t r = GetDocPos(page, info, pos);
    GetDocPos_LogResult(r, pos);
    return r;
}

int32_t KelvaGetDocPos2(KELVAIMG* page, KELVAGDPINFO* info, int32_t mode, KELVAIMG*, KELVADOCPOS* pos) {
    g_GdpInfo = 0;
    if (info != nullptr) GetDocPos_LogInput(info, page);
    if (int32_t r = SearchStart(page, info, pos)) return r;
    int32_t r = GetDocPos(page, info, pos);
    // Adjustment works on the position just found, in place, and is skipped when the search
    // failed. KelvaGetDocPos returns the position without this step.
    if (r == kKelvaNoErr) r = GetAdjustPos(page, pos, mode, true, int32_t(info->lAdjPosMm));
    GetDocPos_LogResult(r, pos);
    return r;
}

// First half of a cut: it fills out with the geometry, from which the caller sizes the buffer.
// CutInto allocates nImageSize bytes, sets pData, then passes the same record to KelvaCropping2.
int32_t KelvaGetCropPrm2(const KELVAIMG* page, const KELVADOCPOS* pos, KELVAIMG* out, void*) {
    if (pos != nullptr) GetCropPrm2_LogInput(pos);
    if (page == nullptr || pos == nullptr || out == nullptr || !ValidPage(page)) return kKelvaErrParam;
    const int32_t r = GetCropPrm2(page, out, pos);
    GetCropPrm2_LogResult(r, out);
    return r;
}

int32_t KelvaCropping2(const KELVAIMG* page, const KELVADOCPOS* pos, KELVAIMG* out, void*) {
    if (pos != nullptr) CropImg2_LogInput(pos, page);
    if (page == nullptr || pos == nullptr || out == nullptr || !ValidPage(page)) return kKelvaErrParam;
    const int32_t r = CropImg2(page, pos, out);
    CropImg_LogResult(r, out);
    return r;
}

int32_t KelvaGetDocPosMulti(KELVAIMG* page, KELVAGDPINFO* info, int32_t mode, KELVAIMG*,
                            KELVAMULTIDOCPOS* multi) {
    g_GdpInfo = 0;
    if (info != nullptr) GetDocPosMulti_LogInput(info, page, mode);
    if (int32_t r = SearchStart(page, info, multi)) return r;
    *multi = KELVAMULTIDOCPOS{};
    int32_t r = GetMultiDocPos(page, info, multi);
    // A lone document's adjustment error becomes the call's result. With several, it goes into
    // that document's iCondition, unless a condition is already there, and the others are still
    // adjusted: if the second of three fails, iCondition[1] takes the code and the call still
    // succeeds.
    for (int32_t i = 0; r == kKelvaNoErr && i < multi->iDocNum; ++i) {
        const int32_t a = GetAdjustPos(page, &multi->stDocPos[i], mode, true, int32_t(info->lAdjPosMm));
        if (a == kKelvaNoErr) continue;
        if (multi->iDocNum == 1)
            r = a;
        else if (multi->iCondition[i] == 0)
            multi->iCondition[i] = a;
    }
    GetDocPosMulti_LogResult(r, multi);
    return r;
}

int32_t KelvaCropping(KELVAIMG* page, const KELVACRPINFO* info, KELVAIMG* out) {
    if (info != nullptr) CropImg_LogInput(info, page);
    if (page == nullptr || info == nullptr || out == nullptr || !ValidPage(page)) return kKelvaErrParam;
    const int32_t r = CropImg(page, info, out);
    CropImg_LogResult(r, out);
    return r;
}

int32_t KelvaFreeCroppedImg(uint8_t** pixels) {
    CropFree_LogInput();
    if (pixels == nullptr) return kKelvaErrParam;
    // The buffer must come from the malloc family. A null *pixels is accepted, since free ignores
    // it. The caller's pointer keeps its old value and must not be used or freed again.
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
