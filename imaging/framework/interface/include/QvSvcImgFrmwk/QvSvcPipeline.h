// QvSvcImgFrmwk: the one-page pipeline, its result records, the meta-information analysis, the A3 pair
// judgement, the multi-document searches and the book correction. Plain C entries; the records they use
// are in QvSvcImgFrmwk.h.
#pragma once

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Multi-document records of the crop libraries ----
#ifndef QV_KELVAMULTIDOCPOS_DEFINED
#define QV_KELVAMULTIDOCPOS_DEFINED
// Answer of the sheet-fed multi-document search.
typedef struct _KELVAMULTIDOCPOS {
    int32_t iDocNum;
    KELVADOCPOS stDocPos[40];
    int32_t iCondition[40];
} KELVAMULTIDOCPOS;
#endif

#ifndef QV_KELVADIGPOS_DEFINED
#define QV_KELVADIGPOS_DEFINED
// Position of an overhead crop: corners upper-left, upper-right, lower-left, lower-right.
typedef struct _KELVADIGPOS {
    tagPOINT ptUL;
    tagPOINT ptUR;
    tagPOINT ptDL;
    tagPOINT ptDR;
} KELVADIGPOS;

typedef struct _KELVAMULTIPOS {
    int32_t iDocNum;
    KELVADIGPOS stDigPos[20];
} KELVAMULTIPOS;
#endif

// Document list of QvSvcGetDocPosMulti: at most 20 positions.
typedef struct QvDocPosList {
    int32_t nDocNum;
    KELVADOCPOS stDocPos[20];
} QvDocPosList;

// ---- One-page pipeline ----
// Flags of QvSvcDoOnePageImageProcess.
enum {
    kQvPageFront = 0x01,
    kQvPageBook = 0x04,
    kQvPagePositionCrop = 0x08,
    kQvPageMultiCropFirst = 0x10,
    kQvPageMultiCropTolerant = 0x20,
    kQvPageAlreadyCut = 0x40,
};

// Result-file and title codes of the pipeline.
enum {
    kQvErrResultFile = -65, // a result file could not be written
    kQvErrTitle = -63,      // the title result could not be released, or a recognition step failed
    kQvErrTitleExtract = -64,
};

QVIMGFRMWK_EXPORT uint32_t QvSvcDoOnePageImageProcess(QVIMG* pFaceImage, ImageDescriptionExHandle hFaceImage,
                                                      QVIMG* pBackImage, ImageDescriptionExHandle hBackImage,
                                                      QvImgInfoEx** ppFaceInfo, QvImgInfoEx** ppBackInfo,
                                                      uint8_t flags, const QvDigPos* pPosition,
                                                      QVSVC_IMAGE_PARAMS_ALL* pImageParamAll);
QVIMGFRMWK_EXPORT uint32_t QvSvcImageCorrection(QVIMG* pFaceImage, ImageDescriptionExHandle hFaceImage,
                                                QvImgInfoEx** ppFaceInfo, uint8_t flags,
                                                const QvDigPos* pPosition,
                                                const QVSVC_IMAGE_PARAMS_ALL* pImageParamAll);
// Releases a result of the pipeline with its images, URLs and analysis record; null is ignored.
QVIMGFRMWK_EXPORT void QvSvcFreeImgInfoEx(QvImgInfoEx* info);

// ---- A3 pair judgement ----
QVIMGFRMWK_EXPORT int32_t QcJudgeMerge_Sub(QVIMG* pFace, ImageDescriptionExHandle hFace, QVIMG* pBack,
                                           ImageDescriptionExHandle hBack, QVIMG* pFaceCrop,
                                           ImageDescriptionExHandle hFaceCrop, QVIMG* pBackCrop,
                                           ImageDescriptionExHandle hBackCrop, int32_t multiFeed,
                                           int32_t* pFrontPlacement, uint8_t* pBackFlip, KELVADOCPOS facePos,
                                           KELVADOCPOS backPos);

// ---- Multi-document positions and cut-outs ----
QVIMGFRMWK_EXPORT uint32_t QvSvcGetDocPosMulti(QVIMG* image, ImageDescriptionExHandle desc,
                                               uint32_t deviceError, QvDocPosList* list, uint8_t escan);
QVIMGFRMWK_EXPORT uint32_t QvSvcGetDocPosMultiToJPG_Robin(QVIMG* image, ImageDescriptionExHandle desc,
                                                          uint32_t deviceError, const char* const* fileNames,
                                                          int32_t* written, int32_t* streakFound,
                                                          QVSVC_IMAGE_PARAMS_ALL params);
QVIMGFRMWK_EXPORT uint32_t QvSvcMultiGetPos(QVIMG* image, ImageDescriptionExHandle desc, uint8_t darkMode,
                                            KELVAMULTIPOS* out);

#ifdef __cplusplus
}
#endif
