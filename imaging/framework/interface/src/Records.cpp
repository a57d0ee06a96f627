// Converters and release operations of the pipeline records.
#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Both arguments are references, so the owner's own pointer and count are cleared and a second
// release finds nothing to free. The count must match the array, because each entry's pText is
// freed before the array itself. A null array is not walked, whatever the count says.
void FreeItems(QvFieldItem*& items, int32_t& count) {
    if (items != nullptr) {
        for (int32_t i = 0; i < count; ++i)
            std::free(items[i].pText);
        std::free(items);
    }
    items = nullptr;
    count = 0;
}

// The fields both sheet-image forms carry, in their order.
template <typename From, typename To> void CopySheetFields(const From& src, To& dst) {
    // The image pointers and handles are copied as they stand, so afterwards both records refer to
    // the same images.
    dst.pFaceImage = src.pFaceImage;
    dst.hFaceImage = src.hFaceImage;
    dst.pBackImage = src.pBackImage;
    dst.hBackImage = src.hBackImage;
    dst.nFaceStatus = src.nFaceStatus;
    dst.nBackStatus = src.nBackStatus;
    dst.ulPaperLength = src.ulPaperLength;
    dst.bDuplex = src.bDuplex;
    // The length comes from dst, so the reserved block of From must be at least as long as that of
    // To.
    std::memcpy(dst.reserved, src.reserved, sizeof dst.reserved);
}

} // namespace

extern "C" {

void SheetImg2SheetImgIC(const SheetImg* src, SheetImgIC* dst) {
    if (src != nullptr && dst != nullptr) CopySheetFields(*src, *dst);
}

void SheetImgIC2SheetImg(const SheetImgIC* src, SheetImg* dst) {
    if (src != nullptr && dst != nullptr) CopySheetFields(*src, *dst);
}

void ImageParamIC2ImageParam(const ImageParamIC* src, ImageParam* dst) {
    if (src == nullptr || dst == nullptr) return;
    // These two settings stay dst's own: they are set aside here and put back at the end, so no
    // copy in between can change them.
    const uint8_t contentsCorrect = dst->bContentsCorrect;
    const uint8_t docUniteMode = dst->u8DocUniteMode;
    dst->bDoubleFace = src->bDoubleFace;
    dst->uiResoMode = src->uiResoMode;
    dst->ulPaperLength = src->ulPaperLength;
    dst->ucColorMode = src->ucColorMode;
    dst->ucMonoLevel = src->ucMonoLevel;
    dst->bBlankSkip = src->bBlankSkip;
    dst->bEraseShadow = src->bEraseShadow;
    dst->bMukihosei = src->bMukihosei;
    dst->bKatamuki = src->bKatamuki;
    dst->uiGammaConvType = src->uiGammaConvType;
    dst->iOCRLang = src->iOCRLang;
    dst->bOCRRun = src->bOCRRun;
    dst->u32PageSizeCode = src->u32PageSizeCode;
    dst->uiMixedPaperSizeSupport = src->uiMixedPaperSizeSupport;
    dst->dPaperSizeLength = src->dPaperSizeLength;
    dst->dPaperSizeWidth = src->dPaperSizeWidth;
    dst->nUniteProcType = src->nUniteProcType;
    dst->bUniteImage = src->bUniteImage;
    dst->ucCompressQTbl = src->ucCompressQTbl;
    dst->uiBizCardCompressQTbl = src->uiBizCardCompressQTbl;
    dst->uiCardMode = src->uiCardMode;
    dst->nBleedThroughLevel = src->nBleedThroughLevel;
    dst->bMonoToGray = src->bMonoToGray;
    dst->bDarkMode = src->bDarkMode;
    // The mode byte travels with the three bytes that follow it.
    dst->u8MukihoseiMode = src->u8MukihoseiMode;
    std::memcpy(dst->unnamed2, src->unnamed2, sizeof dst->unnamed2);
    dst->unnamed3 = src->unnamed3;
    std::memcpy(dst->unnamed4, src->unnamed4, sizeof dst->unnamed4);
    dst->bContentsCorrect = contentsCorrect;
    dst->u8DocUniteMode = docUniteMode;
}

void QvSvcDisposeQVIMG(QVIMG* image) {
    qvfw::DisposeQVIMG(image);
}

// A book page's model, with its curves; here with the records that carry it, so that releasing a
// record needs nothing of the book library.
extern "C" void QvSvcFreeBookModelInfo(QvBookModelInfo* info) {
    if (info == nullptr) return;
    // free accepts null, so a model with only some of its four curve pairs filled is released the
    // same way. The curves go before info, which holds the pointers to them.
    for (int k = 0; k < 4; ++k) {
        std::free(info->pdCurveX[k]);
        std::free(info->pdCurveY[k]);
    }
    std::free(info);
}

// Releases what the record owns but not the record itself, and clears each pointer on the way, so
// a second call does no harm. The blocks must come from malloc or its relatives. Only a null
// record gives -1.
int32_t QcFreeImgProcRes(QcImgProcRes* res) {
    if (res == nullptr) return -1;
    for (wchar_t*& title : res->pTitle) {
        std::free(title);
        title = nullptr;
    }
    FreeItems(res->pReceiptItems, res->nReceiptItemCount);
    FreeItems(res->pCardItems, res->nCardItemCount);
    QvSvcFreeBookModelInfo(res->pBookModel);
    // The callee received a copy of the pointer, so the record's own field has to be cleared here.
    res->pBookModel = nullptr;
    for (void*& buffer : res->detection.pBuffersA) {
        std::free(buffer);
        buffer = nullptr;
    }
    for (void*& buffer : res->detection.pBuffersB) {
        std::free(buffer);
        buffer = nullptr;
    }
    return 0;
}

} // extern "C"
