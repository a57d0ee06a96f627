// Engine state, the conversions between the two image records and the checks run before any work.
#include "CropEngine.h"

#include <cstring>

namespace zarncrop {

// Holds the settings shared by the whole analysis, translates image descriptions between the two
// record layouts, and checks a caller's records. state() hands out one static object, so a
// threshold setter changes what later profile tests read. The checks return kCropOk or
// kCropBadParam, and checkParamCropAll2 chains them and stops at the first failure. The
// conversions copy descriptions, not pixels.
EngineState& state() {
    static EngineState s;
    return s;
}

// Both pointers stay null until the rotation functions are assigned, which must happen before a
// call through them.
decltype(&::IPPShare_ippiRotate_8u_C1R) gIPPShare_ippiRotate_8u_C1R = nullptr;
decltype(&::IPPShare_ippiRotate_8u_C3R) gIPPShare_ippiRotate_8u_C3R = nullptr;

// In grey levels these are an edge of 16, dark backing below 64 and white backing above 192, each
// multiplied by 256.
void SetFirstPassThresholds() {
    EngineState& s = state();
    s.gnEdgeGrad = 4096;
    s.guBGLvl = 16384;
    s.guBGLvlInv = 49152;
}

// Accepts weaker edges (10 grey levels) but demands purer backing: below 24 when dark, above 232
// when white. The values stay in force until SetFirstPassThresholds is called again.
void SetRetryThresholds() {
    EngineState& s = state();
    s.gnEdgeGrad = 2560;
    s.guBGLvl = 6144;
    s.guBGLvlInv = 59392;
}

int checkImageinfoEx(const WOLM_S_IMAGEINFO_EX* info) {
    if (info == nullptr || info->pbyData == nullptr) return kCropBadParam;
    if (info->uSize <= 0) return kCropBadParam;
    switch (info->nColorKind) {
    case 2:
        if (info->nBitCount != 24 || (info->nColorLayout != 1 && info->nColorLayout != 6))
            return kCropBadParam;
        break;
    case 1:
        if (info->nBitCount != 8) return kCropBadParam;
        break;
    case 0:
        if (info->nBitCount != 1) return kCropBadParam;
        break;
    default:
        return kCropBadParam;
    }
    if (info->nWidth < 1 || info->nHeight < 1 || info->nRowBytes < 1) return kCropBadParam;
    // Widened to 64 bits so that a large height times row bytes can't overflow and slip past the
    // test.
    if (int64_t(info->nImageSize) < int64_t(info->nHeight) * info->nRowBytes) return kCropBadParam;
    // The row bytes must hold a row's pixels, or the engine would read past each row.
    if (int64_t(info->nRowBytes) * 8 < int64_t(info->nWidth) * info->nBitCount) return kCropBadParam;
    for (int i = 0; i < 15; ++i)
        if (info->reserved52[i] != 0) return kCropBadParam;
    // The unsigned cast turns negative values into large ones, so just 0 and 1 pass.
    if (uint32_t(info->nBackingWhite) >= 2) return kCropBadParam;
    return kCropOk;
}

// The block's length isn't passed in, so the caller must supply at least the eight header bytes
// read here.
int checkSendData(uint8_t kind, const uint8_t* block) {
    if (block == nullptr) return kCropBadParam;
    if (kind == 0x83) {
        if (block[2] != 0 && block[2] != 0x10) return kCropBadParam;
    } else if (kind != 3) {
        return kCropBadParam;
    }
    // Counts are stored high byte first: 4 and 0 mean 1024 entries.
    const int entries = (block[4] << 8) | block[5];
    const int second = (block[6] << 8) | block[7];
    if ((entries != 256 && entries != 1024) || second != 256) return kCropBadParam;
    return kCropOk;
}

// Offsets are tenths of a millimetre, as MoveSLs4FHK uses them, so the limits are 10 mm either
// way.
int checkOffsetValue(WOLM_CRP_S_OFFSET_VALUE offset) {
    for (int16_t k : offset.offsets)
        if (k < -100 || k > 100) return kCropBadParam;
    return kCropOk;
}

int checkInParam(const WOLM_CRP_S_CRPALL* r) {
    if (r == nullptr || r->uSize <= 0 || r->uFunction >= 4 || r->wReserved8 >= 6 || r->wZero != 0)
        return kCropBadParam;
    if (r->uPunchFill != 0x00FFFFFFu && r->uPunchFill != 0x80000000u) return kCropBadParam;
    if (r->nGrayZone < -1 || r->nGrayZone > 100) return kCropBadParam;
    if (r->nBottomCut < -1 || r->nBottomCut > 254) return kCropBadParam;
    if (r->wReserved22 < 1 || r->wReserved22 > 255) return kCropBadParam;
    if (r->pfnNotifyOutImg == nullptr) return kCropBadParam;
    return checkSendData(r->bySendKind, r->pSendData);
}

int checkInParam(const WOLM_CRP_S_CRPALL2* r) {
    if (r == nullptr) return kCropBadParam;
    // The chained checks treat a nonzero result as failure, so kCropOk has to be zero.
    if (int e = checkInParam(&r->request)) return e;
    return checkOffsetValue(r->offset);
}

int checkParamCropAll2(const WOLM_S_IMAGEINFO_EX* in, const WOLM_CRP_S_CRPALL2* request,
                       const WOLM_S_IMAGEINFO_EX* out, const void*) {
    if (int e = checkImageinfoEx(in)) return e;
    if (int e = checkInParam(request)) return e;
    if (out == nullptr) return kCropBadParam;
    // The caller must clear the output record first, as a nonzero value in its first 79 bytes is
    // refused.
    const auto* bytes = reinterpret_cast<const uint8_t*>(out);
    for (int i = 0; i < 79; ++i)
        if (bytes[i] != 0) return kCropBadParam;
    return kCropOk;
}

void WolmII2KelvaII(const WOLM_S_IMAGEINFO_EX* in, KelvaImage* out) {
    *out = KelvaImage{};
    // The pixel buffer is shared, so it must outlive the converted record.
    out->pData = in->pbyData;
    out->nDepth = in->nBitCount;
    out->bBGR = (in->nColorKind == 2 && in->nColorLayout == 6) ? 1 : 0;
    out->nLineBytes = in->nRowBytes;
    out->nImageSize = in->nImageSize;
    out->nXReso = in->nXResolution;
    out->nYReso = in->nYResolution;
    out->nWidth = in->nWidth;
    out->nHeight = in->nHeight;
    out->nStartX = 0;
    out->nStartY = 0;
    // The end coordinates are inclusive: a width of 100 gives 0 to 99.
    out->nEndX = in->nWidth - 1;
    out->nEndY = in->nHeight - 1;
}

// Leaves pbyData and nBackingWhite as they were, so the caller has to fill them in.
void KelvaII2WolmII(const KelvaImage* in, WOLM_S_IMAGEINFO_EX* out) {
    out->uSize = 80;
    out->nBitCount = in->nDepth;
    if (in->nDepth == 8) {
        out->nColorKind = 1;
        out->nColorLayout = 0;
    } else if (in->nDepth == 24) {
        out->nColorKind = 2;
        out->nColorLayout = in->bBGR == 1 ? 6 : 1;
    } else {
        out->nColorKind = 0;
        out->nColorLayout = 0;
    }
    out->nWidth = in->nWidth;
    out->nHeight = in->nHeight;
    out->nRowBytes = in->nLineBytes;
    out->nImageSize = in->nImageSize;
    out->nXResolution = in->nXReso;
    out->nYResolution = in->nYReso;
}

} // namespace zarncrop
