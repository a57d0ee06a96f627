// The framework's cuts at a position already known: the page is viewed as a crop-library image, the
// cut's geometry taken from the library and the cut handed back as a new page record.
#include "CropLib.h"
#include "CropLog.h"

#include "ImageLibs.h"
#include "Internal.h"

#include <cstdlib>
#include <string>

namespace qvfw {
namespace {

constexpr OSErr kParamErr = -50;
constexpr OSErr kMemoryErr = 9;
constexpr OSErr kCropErr = 1;

// Geometry and cut into a zero-filled buffer that *pixels receives; the crop library's code, or -2
// when the buffer cannot be had. *pixels is NULL after a failure.
int32_t CutInto(QVIMG* page, ImageDescriptionExHandle desc, const KELVADOCPOS* pos, KELVAIMG* cut,
                uint8_t** pixels, const char* function) {
    *pixels = nullptr;
    KELVAIMG view{};
    QVIMG2KELVAIMG(page, desc, &view);
    *cut = KELVAIMG{};
    if (int32_t err = KelvaGetCropPrm2(&view, pos, cut, nullptr)) {
        QVFW_LOG(function, uint32_t(err), "KelvaGetCropPrm2 Error");
        return err;
    }
    *pixels = static_cast<uint8_t*>(std::calloc(size_t(cut->nImageSize), 1));
    if (*pixels == nullptr) {
        QVFW_LOG(function, uint32_t(kKelvaErrMemory), "QVIMG malloc Error");
        return kKelvaErrMemory;
    }
    cut->pData = *pixels;
    if (int32_t err = KelvaCropping2(&view, pos, cut, nullptr)) {
        QVFW_LOG(function, uint32_t(err), "KelvaGetCropPrm2 Error");
        std::free(*pixels);
        *pixels = nullptr;
        return err;
    }
    return 0;
}

void Describe(QVIMG* record, const KELVAIMG& cut, uint8_t* pixels, ImageDescriptionExHandle desc) {
    *record = QVIMG{pixels, cut.nDepth, cut.nWidth, cut.nHeight, cut.nLineBytes, cut.nImageSize};
    (*desc)->width = cut.nWidth;
    (*desc)->height = cut.nHeight;
}

} // namespace

OSErr ExtnXferQvImgCropOnly(QVIMG** page, ImageDescriptionExHandle desc, KELVADOCPOS pos) {
    if (page == nullptr || *page == nullptr || desc == nullptr || *desc == nullptr) return kParamErr;
    crop::LogModeInit();
    KELVAIMG cut{};
    uint8_t* pixels = nullptr;
    if (int32_t err = CutInto(*page, desc, &pos, &cut, &pixels, "ExtnXferQvImgCropOnly"))
        return err == kKelvaErrMemory ? kMemoryErr : kCropErr;
    auto* record = static_cast<QVIMG*>(std::malloc(sizeof(QVIMG)));
    if (record == nullptr) {
        std::free(pixels);
        return kMemoryErr;
    }
    Describe(record, cut, pixels, desc);
    DisposeQVIMG(*page);
    *page = record;
    return 0;
}

int32_t PaperCropFromCropInfo(QVIMG* page, ImageDescriptionExHandle desc, const KELVADOCPOS* pos,
                              QVIMG** cut) {
    if (page == nullptr || desc == nullptr || *desc == nullptr || pos == nullptr || cut == nullptr) {
        QVFW_LOG("PaperCropFromCropInfo", kQvSvcErrParam, "PaperCropFromCropInfo Invalid Param;");
        return kQvSvcErrParam;
    }
    crop::LogModeInit();
    auto fail = [cut](int32_t code) {
        DisposeQVIMG(*cut);
        *cut = nullptr;
        return code;
    };
    if (*cut == nullptr) {
        *cut = static_cast<QVIMG*>(std::calloc(1, sizeof(QVIMG)));
        if (*cut == nullptr) {
            QVFW_LOG("PaperCropFromCropInfo", kQvSvcErrMemFull, "QVIMG malloc Error");
            return kQvSvcErrMemFull;
        }
    }
    KELVAIMG result{};
    uint8_t* pixels = nullptr;
    if (int32_t err = CutInto(page, desc, pos, &result, &pixels, "PaperCropFromCropInfo"))
        return fail(err == kKelvaErrMemory ? kQvSvcErrMemFull : kQvSvcErrFailed);
    // A reused record hands its old pixels back.
    std::free((*cut)->pData);
    Describe(*cut, result, pixels, desc);
    return 0;
}

} // namespace qvfw
