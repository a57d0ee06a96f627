// QvSvcImgFrmwk: the one-page pipeline, its result records, the meta-information analysis, the A3 pair
// judgement, the multi-document searches and the book correction. Plain C entries; the records they use
// are in QvSvcImgFrmwk.h.
#pragma once

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <stdbool.h>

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

// ---- Carrier sheet ----
// The page-by-page question of the scan daemon: the grey top of the page (turned: the header is at the
// far end and the booklet test applies), the page's length in rows and the process mode; writes the
// size number, the side of the vertical line and the kind (0 none, 1 carrier sheet, 2 small carrier
// sheet, 3 booklet carrier sheet). False when the page is no carrier sheet or a pointer is missing.
QVIMGFRMWK_EXPORT bool QvSvcIsCarrierSheet(QVIMG* image, ImageDescriptionExHandle desc, int32_t pageLength,
                                           int32_t turned, int32_t* processMode, int32_t* sizeOut,
                                           uint8_t eScan, int32_t* sideOut, int32_t* typeOut);

// The page-size parameters of a carrier-sheet unite: the size-property number (0 or 1 join the two
// sides, 2 gives each side alone, 3 joins unless the back is blank), the paper number (a table size,
// 99 automatic, 100 the content's own size) and five custom sizes in millimetres.
typedef struct QvSvcUnitePaperSize {
    int32_t sizeProperty;
    int32_t localPaperSize;
    struct {
        double width, height;
    } custom[5];
} QvSvcUnitePaperSize;

// Turns the two sides of a carrier sheet into the output page of this pass (0 front, 1 back): the two
// halves joined into one image (joinSides 1), or one side's content cut out and centred on a page.
// context must not be null; eScan must be false. The sizes of the new image go into backDesc after a
// join, else into frontDesc (and backDesc when given). 0, -50 for bad arguments or a failed unite, or
// the allocator's code; *out is null after a failure, and also after a success that makes no image.
QVIMGFRMWK_EXPORT OSErr QvSvcUniteImages(QVIMG** out, QVIMG* front, ImageDescriptionExHandle frontDesc,
                                         QVIMG* back, ImageDescriptionExHandle backDesc, int32_t pass,
                                         int32_t joinSides, int32_t reserved, void* context, uint8_t eScan,
                                         QvSvcUnitePaperSize pageSize, int32_t scannerType,
                                         int16_t languageId, int32_t* frontClassOut, int32_t* backClassOut);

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

// The environment variable that lets QvSvcDoOnePageImageProcess read the text of a sheet's two sides at
// once, on a thread each: "2" lets it, anything else (or none) reads them one after the other. A
// program sets it when each of its pages may take two processors.
#define QVSVC_SIDES_AT_ONCE_VARIABLE "QV_OCR_SIDES_AT_ONCE"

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

// ---- Meta-information analysis of a stored page ----
typedef struct QcMetaInfoRequest {
    QVIMG* pImage;                   // taken over and freed by the analysis
    ImageDescriptionExHandle hImage; // taken over and freed by the analysis
    const char* szOcrResultPath;
    const char* szSecondOcrResultPath;
    const char* szMetaInfoPath;
    int32_t nDocKind; // 0 document, 1 card, 2 receipt, 3 photo
    int32_t nDirectionMode;
    int32_t bOcrFile;
    int32_t nSecondLang;
    int32_t bMeta;
    int32_t nLang;
    int32_t nCountry;
    int32_t nReserved1;
    int32_t nInitialLang;
    QC_OCRPACK_INFO stOCRPack;
    int32_t nReserved2;
    int32_t nReserved3;
    const char* szEarlierOcrA;
    const char* szEarlierOcrB;
    uint8_t bHybrid;
    int32_t nReceiptMode;
} QcMetaInfoRequest;

QVIMGFRMWK_EXPORT uint32_t QcAnalyzeMetaInfoEX(QcImgProcRes* res, QcMetaInfoRequest request);
QVIMGFRMWK_EXPORT uint32_t QcAnalyzeMetaInfo(QVIMG* image, ImageDescriptionExHandle desc, const char* ocrPath,
                                             const char* secondOcrPath, const char* metaPath, int32_t docKind,
                                             int32_t directionMode, int32_t ocrFile, int32_t secondLang,
                                             int32_t meta, int32_t lang, int32_t country, int32_t reserved,
                                             int32_t initialLang, QC_OCRPACK_INFO pack, int32_t reserved2,
                                             QcImgProcRes* res, const char* earlierA, const char* earlierB,
                                             bool hybrid);

// Area of a stored page in pixels.
typedef struct RECT_QV {
    int32_t left, top, right, bottom;
} RECT_QV;

// Request of the recognition of one card or receipt field area of a stored page image.
typedef struct QcMetaInfoAreaRequest {
    int32_t nDocKind; // 1 card, 2 receipt
    int32_t nLang;
    int32_t nCountry;
    int32_t nInitialLang;
    int32_t nItemType;
    RECT_QV* pArea;
    const char* szImagePath; // JPEG, TIFF, PNG or PDF file
    int32_t nPageIndex;
} QcMetaInfoAreaRequest;

struct _OcrPageResults;
// On success *out holds new OCR page results of the area, which the caller releases.
QVIMGFRMWK_EXPORT uint32_t QcAnalyzeMetaInfoAreaEX(struct _OcrPageResults** out,
                                                   QcMetaInfoAreaRequest request);
QVIMGFRMWK_EXPORT uint32_t QcAnalyzeMetaInfoArea(const char* imagePath, int32_t pageIndex, int32_t docKind,
                                                 int32_t itemType, RECT_QV* area, int32_t lang,
                                                 int32_t country, int32_t initialLang,
                                                 struct _OcrPageResults** out);

// ---- A3 pair judgement ----
// Crops both halves and judges them: the result of QcJudgeMerge_Sub, or -1 when the judgement does not
// apply or a step fails (the placement is then -1 and the flip 0).
QVIMGFRMWK_EXPORT int32_t QcJudgeMerge(QVIMG* pFace, ImageDescriptionExHandle hFace, QVIMG* pBack,
                                       ImageDescriptionExHandle hBack, int32_t separationMode,
                                       uint8_t request, uint8_t unite, int32_t multiFeed,
                                       int32_t* pFrontPlacement, uint8_t* pBackFlip);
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
QVIMGFRMWK_EXPORT uint32_t QvSvcMultiGetPosToJPG_Osprey(QVIMG* image, ImageDescriptionExHandle desc,
                                                        const char* const* fileNames, KELVADIGPOS* positions,
                                                        int32_t* written, QVSVC_IMAGE_PARAMS_ALL params);
// The document inside an area of an overhead scan, relabelled by its text direction when asked.
QVIMGFRMWK_EXPORT uint32_t QvSvcDigGetPosAreaDir(QVIMG* image, ImageDescriptionExHandle desc,
                                                 uint8_t darkMode, const KELVADIGPOS* area, KELVADIGPOS* out,
                                                 uint8_t ocrRun, int32_t lcInfo, uint8_t correctDirection);
QVIMGFRMWK_EXPORT uint32_t QvSvcMultiGetPos(QVIMG* image, ImageDescriptionExHandle desc, uint8_t darkMode,
                                            KELVAMULTIPOS* out);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
// The settings block of a document kind (1 card, 2 receipt, 3 photo, 4 automatic, others document).
inline const QVSVC_CFG_KIND& QvSvcKindConfig(const QVSVC_IMAGE_PARAMS_ALL& p, int32_t kind) {
    switch (kind) {
    case 1:
        return p.stCfgCard;
    case 2:
        return p.stCfgReceipt;
    case 3:
        return p.stCfgPhoto;
    case 4:
        return p.stCfgAuto;
    default:
        return p.stCfgDocument;
    }
}
#endif
