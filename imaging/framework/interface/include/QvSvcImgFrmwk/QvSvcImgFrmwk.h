// QvSvcImgFrmwk: the image service framework's flat interface. Initialisation and reset, the pipeline
// records and their release, image conversions, tone tables, previews, scan output files and the JPEG
// stream wrappers. Plain C records: they cross library boundaries by pointer.
#pragma once

#include <qv/pixel/ImageRecords.h>

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVIMGFRMWK_EXPORT __attribute__((visibility("default")))

// ---- Result codes of the interface ----
enum {
    kQvSvcNoErr = 0,
    kQvSvcErrFailed = 0x1F000001,               // the operation failed
    kQvSvcErrParam = 0x1F000002,                // a required argument is missing, or not initialised
    kQvSvcErrDiskFull = 0x1F000003,             // disk full
    kQvSvcErrMemFull = 0x1F001001,              // out of memory (also an unreadable colour table)
    kQvSvcErrLoadLibrary = 0x1F001003,          // a library or plug-in could not be loaded or initialised
    kQvSvcErrTooManyDocs = 0x1F002001,          // more documents than one scan can hold
    kQvSvcErrProcessStep = (int32_t)0xF0000001, // a processing step of an interface operation failed
    kQvSvcLogSheetjoinFailed = 0x0C000000,      // logged only: the stitching library failed
};

// Inner 16-bit codes met inside the framework.
enum {
    kQvErrParam = -50,
    kQvErrFileNotFound = -43,
    kQvErrDiskFull = -34,
    kQvErrDirFull = -33,
    kQvErrIO = -36,
    kQvErrNoFreeName = -37,
    kQvErrMemFull = -108,
    kQvErrNoMemory = -41,
    kQvErrFewBytes = -52,
    kQvErrNoEntry = -4960, // a primitive entry is absent, or a temporary file write failed
    kQvErrKelvaParam = -1001,
    kQvErrKelvaMemory = -1002,
    kQvErrKelvaDepth = -1003,
    kQvFileErrMemFull = 9, // the file writers' and compressors' out-of-memory code
    kQvFileErrDiskFull = 38,
};

// ---- Memory-manager handles ----
// A handle is the address of a master pointer to a movable block. Image descriptions
// (ImageDescriptionExHandle) and JPEG data handed out by the framework are handles; free them with
// QvSvcDisposeHandle.
typedef char** QvHandle;
QVIMGFRMWK_EXPORT QvHandle QvSvcNewHandle(size_t size);
QVIMGFRMWK_EXPORT void QvSvcDisposeHandle(void* handle);
QVIMGFRMWK_EXPORT size_t QvSvcGetHandleSize(const void* handle);

// ---- File URLs ----
// A file URL is a malloc'ed, NUL-terminated absolute path; the framework releases the URLs it is given
// to take over with free(), and callers free the ones it hands out with QvSvcReleaseURL.
typedef char* QvURLRef;
QVIMGFRMWK_EXPORT void QvSvcReleaseURL(QvURLRef url);

// ---- Process-wide parameters ----
typedef struct QVSVC_IMAGE_GLOBAL_PARAMS {
    uint8_t ucHardWareType; // scanner model number
    uint8_t u8BCPDevice;    // model variant byte
    char szCreatorName[128];
    uint8_t* pDocGammaLUT;   // "Docmode.gmm"
    uint8_t* pCSNmlGammaLUT; // "CSNmlMode.gmm"
    uint8_t* pCSDocGammaLUT; // "CSDocMode.gmm"
    uint8_t* pBizGammaLUT;   // "Bizmode.gmm"
    uint8_t reservedCaller1[64];
    uint8_t bQTThreadSafe;
    uint8_t reservedCaller2[15];
    uint32_t LANG_ID;
    uint8_t bHasAltiVec;
    uint8_t bHasSSE2;
    uint8_t nBestDepthFunction;
    uint32_t nLongPaperCrop;
    uint32_t nOCROpenMode;
    uint8_t bIsEnglishLanguageVersion;
    uint8_t bIsLoadLibrary;
    const char* pANALYSIS;
    const char* pABBYY;
    uint32_t nEGInUseNumber;
    uint8_t reservedCaller3[32];
    uint32_t nLogMode;      // 1 text log, 2 image log as BMP, 4 image log as JPEG
    uint32_t nLauncherType; // 1: preview files go to the "QuvindraOrganizer" sub-folder
} QVSVC_IMAGE_GLOBAL_PARAMS;

enum {
    kQvLogModeText = 1,
    kQvLogModeBMP = 2,
    kQvLogModeJPEG = 4,
};

// ---- Pipeline records ----
typedef struct QC_OCRPACK_INFO {
    uint8_t flags[26];
} QC_OCRPACK_INFO;

typedef struct QVSVC_CFG_COMMON {
    int32_t u32DocKind;
    int32_t u32MetaMode;
    uint32_t u32PageSizeCode;
    int32_t bNotUnite;
    int32_t u32LocaleLang;
    int32_t u32StreakMode;
    int32_t nFrontPlacement;
    uint8_t bBackFlip;
    QC_OCRPACK_INFO stOCRPack;
    uint8_t bDarkMode;
    int32_t u32ContentsCorrect;
    int32_t u32BookMode;
    double dPaperSizeLength;
    double dPaperSizeWidth;
    uint32_t ulPaperLength;
    uint8_t bUniteImage;
    uint8_t bA3AutoMerge;
    QvURLRef urlPreviewFolder;
    char szOutputPath[260];
    char szFaceOcrRetFile[260];
    char szBackOcrRetFile[260];
    char szFaceLayoutRetFile[260];
    char szBackLayoutRetFile[260];
    char szFaceMetaInfoFile[260];
    char szBackMetaInfoFile[260];
    int32_t nSeparationMode;
    int32_t uiA3PageSizeComposit;
    int32_t uiA3PageSizeCrop;
    int32_t u32ColorBorderMode;
    int32_t bMultiFeedForAutoMerge;
    int32_t n32USMMode;
    int32_t nReadingMethod;
    int32_t nCSTypeFace;
    int32_t nCSTypeBack;
    uint8_t uiDeviceSmoothON;
    uint8_t bHybridOCR;
    uint8_t uiPaperTiltCorrectionPaper;
    int32_t uiForceA3AutoMerge;
} QVSVC_CFG_COMMON;

typedef struct QVSVC_CFG_KIND {
    uint8_t uiResoMode;
    uint8_t ucColorMode;
    uint8_t bDuplex;
    uint32_t ucCompressQTbl;
    uint8_t bMukihosei;
    uint8_t u8MukihoseiMode;
    uint8_t bBlankSkip;
    uint8_t u8FileFormat;
    uint8_t bBleedThrough;
    uint8_t bEscan;
    uint8_t bGetMeta;
    int32_t u32Searchable;
    int32_t u32SearchableOCRLang;
    int32_t iOCRLang;
    int32_t u32Country;
    uint8_t ucMonoLevel;
    uint8_t u8MojiKukiri;
    int32_t reserved;
    uint8_t bKatamuki;
    int32_t u32FileSplit;
    uint8_t bRedEyeCorrection;
    uint8_t bFadingCorrection;
    uint8_t bAutomationCorrection;
    int32_t u32ReceiptMode;
} QVSVC_CFG_KIND;

typedef QVSVC_CFG_KIND QvPageConfig;

typedef struct QVSVC_IMAGE_PARAMS_ALL {
    QVSVC_CFG_COMMON stCfgCommon;
    QVSVC_CFG_KIND stCfgDocument;
    QVSVC_CFG_KIND stCfgPhoto;
    QVSVC_CFG_KIND stCfgReceipt;
    QVSVC_CFG_KIND stCfgCard;
    QVSVC_CFG_KIND stCfgAuto;
} QVSVC_IMAGE_PARAMS_ALL;

typedef struct QvPoint64 {
    int64_t x;
    int64_t y;
} QvPoint64;

// Detection values of a position crop. The two arrays of four buffers belong to the record that holds
// the block; its owner frees each non-null buffer.
typedef struct QvCropDetection {
    int64_t values[16];
    void* pBuffersA[4];
    void* pBuffersB[4];
} QvCropDetection;

typedef struct QvCropPageData {
    int64_t values[8];
} QvCropPageData;

typedef struct QvFieldItem {
    int32_t nFixed; // always 16
    int32_t nType;
    wchar_t* pText; // owned by the item
} QvFieldItem;

typedef struct QcImgProcRes {
    int32_t nKind;
    int32_t nReceiptType;
    uint8_t u8FileFormat;
    uint8_t bBlank;
    int32_t nColorMode;
    wchar_t* pTitle[4]; // 256 characters each
    int32_t nYear;
    int32_t nMonth;
    int32_t nDay;
    int32_t nLang;
    int32_t nCardItemCount;
    QvFieldItem* pCardItems;
    int32_t nReceiptItemCount;
    QvFieldItem* pReceiptItems;
    int32_t nStreakDetect;
    uint8_t bMerged;
    int32_t nResolution;
    int32_t nHeight;
    int32_t nWidth;
    int32_t nRotation;
    QvPoint64 corners[4];
    int64_t cropData[8];
    QvCropDetection detection;
    QvCropPageData pageData;
    uint8_t bHybridSkip;
    // A book page's model, as the book correction found it on the spread (the face's record only; null
    // otherwise); freed with the record.
    struct QvBookModelInfo* pBookModel;
} QcImgProcRes;

typedef struct QvImgInfoEx {
    QVIMG* pImage;
    ImageDescriptionExHandle hImage;
    QVIMG* pGrayImage;
    ImageDescriptionExHandle hGrayImage;
    QvURLRef urlPreview;
    QvURLRef urlOcrResult;
    QvURLRef urlLayoutResult;
    QvURLRef urlMetaInfo;
    QvURLRef urlOutputFile;
    QcImgProcRes* pImgProcRes;
} QvImgInfoEx;

typedef struct QvDigPos {
    uint8_t bValid;
    QvPoint64 topLeft;
    QvPoint64 topRight;
    QvPoint64 bottomLeft;
    QvPoint64 bottomRight;
    int64_t cropData[8];
    QvCropDetection detection;
    QvCropPageData pageData;
} QvDigPos;

// What the book correction found on a side: after two members it does not write, the page model's six
// points, its four curves (x and y arrays of one value per image column, allocated by the correction)
// with their sample counts and flags, and the six corners of the corrected page.
typedef struct QvBookModelInfo {
    uint64_t reserved[2];
    int32_t nPointX[6];
    int32_t nPointY[6];
    double* pdCurveX[4];
    double* pdCurveY[4];
    int32_t nCurveLen[4];
    uint8_t bCurveFlag[4];
    int32_t nOutputPointX[6];
    int32_t nOutputPointY[6];
} QvBookModelInfo;

typedef struct QvSheetRes {
    uint64_t reserved1[2];
    QvURLRef urlFacePreview;
    QvURLRef urlBackPreview;
    uint64_t reserved2[6];
    QvDigPos* pFaceDigPos;
    QvDigPos* pBackDigPos;
    QvBookModelInfo* pBookModel; // freed with QvSvcFreeBookModelInfo
    uint8_t bUniteImage;
    uint8_t reserved4[12];
    uint8_t bFacePreviewSkipped;
    uint8_t bBackPreviewSkipped;
    uint8_t bFaceCropFailed;
    uint8_t bBackCropFailed;
    int32_t nTurn;
    int32_t bNotUnite;
    uint64_t reserved5[8];
} QvSheetRes;

typedef struct QvCropRec {
    uint8_t bCropValid;
    int32_t nRotation;
    int64_t nLeading;
    QvPoint64 corners[4];
    uint8_t bBlank;
} QvCropRec;

// Two forms of one sheet-image record: SheetImg has two leading 64-bit fields and two 64-bit fields in
// the middle that SheetImgIC does not have.
typedef struct SheetImg {
    uint64_t lead[2];
    QVIMG* pFaceImage;
    ImageDescriptionExHandle hFaceImage;
    QVIMG* pBackImage;
    ImageDescriptionExHandle hBackImage;
    uint64_t middle[2];
    int32_t nFaceStatus;
    int32_t nBackStatus;
    uint32_t ulPaperLength;
    uint8_t bDuplex;
    uint8_t reserved[3];
} SheetImg;

typedef struct SheetImgIC {
    QVIMG* pFaceImage;
    ImageDescriptionExHandle hFaceImage;
    QVIMG* pBackImage;
    ImageDescriptionExHandle hBackImage;
    int32_t nFaceStatus;
    int32_t nBackStatus;
    uint32_t ulPaperLength;
    uint8_t bDuplex;
    uint8_t reserved[3];
} SheetImgIC;

typedef struct QVSVC_IMAGE_PARAMS {
    uint8_t bDoubleFace;
    uint8_t uiResoMode;
    uint32_t ulPaperLength;
    uint8_t ucColorMode;
    uint8_t ucMonoLevel;
    uint8_t bBlankSkip;
    uint8_t bEraseShadow;
    uint8_t bMukihosei;
    uint8_t bKatamuki;
    uint8_t uiGammaConvType;
    int32_t iOCRLang;
    uint8_t bOCRRun;
    uint32_t u32PageSizeCode;
    uint8_t uiMixedPaperSizeSupport;
    double dPaperSizeLength;
    double dPaperSizeWidth;
    int32_t nUniteProcType;
    uint8_t bUniteImage;
    uint32_t ucCompressQTbl;
    uint32_t uiBizCardCompressQTbl;
    uint8_t uiCardMode;
    int32_t nBleedThroughLevel; // -5 ... +5
    uint8_t bMonoToGray;
    uint8_t bDarkMode;
    uint8_t bContentsCorrect;
    uint8_t u8DocUniteMode;
    uint8_t u8MukihoseiMode;
    uint8_t unnamed2[3];
    uint32_t unnamed3;
    uint8_t unnamed4[2];
} QVSVC_IMAGE_PARAMS;

// Blank-page answers of one sheet, kept by the caller across the sides.
typedef struct QvBlankInfo {
    uint8_t bBlankFront;
    uint8_t bBlankBack;
    uint32_t ulNWPIFront; // non-white pixel measure of each side
    uint32_t ulNWPIBack;
    uint8_t bRetry;
    uint8_t bRetryBack;
    uint8_t nColorModeFront;
    uint8_t nColorModeBack;
} QvBlankInfo;

typedef QVSVC_IMAGE_PARAMS ImageParam;
typedef QVSVC_IMAGE_PARAMS ImageParamIC;

// ---- Initialisation and reset ----
struct tagBOOK_MODEL;
// Corrects an opened book photographed from above: the page model is extracted (or the prepared one
// taken), the pages are flattened and cropped into the left (or only) page and, with the split flag,
// the right page. 0, kQvSvcErrParam for missing arguments or an image that is not 24-bit,
// kQvSvcErrMemFull when memory runs out; a model that cannot be found or used still gives 0 with the
// best image. The content correction is not available here (kQvSvcErrLoadLibrary).
QVIMGFRMWK_EXPORT uint32_t QvSvcCorrectBook(QVIMG** image, ImageDescriptionExHandle* desc, uint8_t splitBook,
                                            bool inPlace, bool darkMode, bool contentsCorrect,
                                            const struct tagBOOK_MODEL* prepared, QvSheetRes* sheet,
                                            QVIMG** left, ImageDescriptionExHandle* leftDesc, QVIMG** right,
                                            ImageDescriptionExHandle* rightDesc);
QVIMGFRMWK_EXPORT void QvSvcFreeBookModelInfo(QvBookModelInfo* info);

QVIMGFRMWK_EXPORT uint32_t QvSvcImgFrmwkInit(QVSVC_IMAGE_GLOBAL_PARAMS* params, int32_t stitchingRequest);
QVIMGFRMWK_EXPORT void QvSvcImgFrmwkReset(int32_t releaseStitching);

// Tone tables of initialisation: the four gamma tables still null in the record (0, or kQvSvcErrParam
// for a null record; absent tables never fail) and the v-ozav table (0, or kQvSvcErrMemFull).
QVIMGFRMWK_EXPORT uint32_t LoadGammaLUTsForQvImgGlobalParams(QVSVC_IMAGE_GLOBAL_PARAMS* params);
QVIMGFRMWK_EXPORT uint32_t LoadGammaLUTsForEScan(void);

// The primitive library's handle while the framework is initialised, else null.
QVIMGFRMWK_EXPORT extern void* g_pIPPDylib;

// ---- Records ----
QVIMGFRMWK_EXPORT void SheetImg2SheetImgIC(const SheetImg* src, SheetImgIC* dst);
QVIMGFRMWK_EXPORT void SheetImgIC2SheetImg(const SheetImgIC* src, SheetImg* dst);
QVIMGFRMWK_EXPORT void ImageParamIC2ImageParam(const ImageParamIC* src, ImageParam* dst);
QVIMGFRMWK_EXPORT void QvSvcDisposeQVIMG(QVIMG* image);
QVIMGFRMWK_EXPORT int32_t QcFreeImgProcRes(QcImgProcRes* res);

// ---- Image conversions ----
QVIMGFRMWK_EXPORT OSErr CreateNewQVIMGPtr(QVIMG** out, const QVRect* rect, uint8_t depth);
QVIMGFRMWK_EXPORT int32_t QvSvcConvertARGB2RGB(QVIMG* image);
QVIMGFRMWK_EXPORT int32_t QvSvcConvertRGB2ARGB(QVIMG* image);
QVIMGFRMWK_EXPORT int32_t QvSvcReadQVIMGFromPath(QVIMG** outImage, ImageDescriptionExHandle* outDesc,
                                                 const char* path);

// ---- Resolution and previews ----
// Preview flag word bits.
enum {
    kQvPreviewFrontMade = 1,
    kQvPreviewFrontSkipped = 2,
    kQvPreviewBackMade = 4,
    kQvPreviewBackSkipped = 8,
};
QVIMGFRMWK_EXPORT int32_t QvSvcResoResize(QVIMG** image, ImageDescriptionExHandle desc,
                                          int32_t updatePaperLength, int32_t target,
                                          QVSVC_IMAGE_PARAMS* params);
QVIMGFRMWK_EXPORT int32_t QvSvcDoProcessPreviewImage_Dazu(QVIMG* image, ImageDescriptionExHandle desc,
                                                          QvHandle* previewData, int32_t* flags, uint8_t skip,
                                                          uint8_t front, QvSheetRes* sheet, QvURLRef folder);
QVIMGFRMWK_EXPORT int32_t QvSvcDoCreatePreviewImageData(QVIMG* image, ImageDescriptionExHandle desc,
                                                        QvHandle* outData, int64_t* outLength, uint8_t front,
                                                        QvSheetRes* sheet);
QVIMGFRMWK_EXPORT int32_t QvSvcDoProcessPreviewData(QVIMG* image, ImageDescriptionExHandle desc,
                                                    QvHandle* outData);
QVIMGFRMWK_EXPORT int32_t QvSvcQDPreviewZoomImg(QVIMG* image, ImageDescriptionExHandle desc,
                                                QVIMG** outPreview, int32_t* outRes);

// ---- Page judgements and rotation ----
// The colour mode of a page: 32 colour, 8 grey, 1 black and white (automatic mode judged from the colour
// page and its grey copy), 0 for an unknown mode. The side's answer is kept in the blank record.
QVIMGFRMWK_EXPORT int32_t QvSvcIsColorMode(QVIMG* colour, ImageDescriptionExHandle colourDesc, QVIMG* grey,
                                           ImageDescriptionExHandle greyDesc, uint8_t front,
                                           QvBlankInfo* blank, QVSVC_IMAGE_PARAMS* params);
QVIMGFRMWK_EXPORT int32_t QvSvcIsColorMode_Dazu(QVIMG* colour, ImageDescriptionExHandle colourDesc,
                                                QVIMG* grey, ImageDescriptionExHandle greyDesc, uint8_t flag,
                                                uint8_t colorMode);
// 1 when the grey page of the side is blank. *keep becomes 0 when a blank side is to be dropped.
QVIMGFRMWK_EXPORT uint8_t QvSvcIsWhitePage(QVIMG* image, ImageDescriptionExHandle desc, uint8_t front,
                                           QvBlankInfo* blank, QVSVC_IMAGE_PARAMS* params, uint8_t* keep);
// A page turned by the primitive library; kQvErrNoEntry when it is not loaded.
QVIMGFRMWK_EXPORT int32_t QvSvcRotateImageWithIPP(QVIMG* page, ImageDescriptionExHandle desc, QVIMG** out,
                                                  int32_t flag, double angle);
// Prepares a grey page for black and white: mode 0 automatic, 1 level stretch, 2 faint-page brightening
// and sharpening. 0, or kQvErrParam.
QVIMGFRMWK_EXPORT int32_t AdjustGrayImage(QVIMG** image, ImageDescriptionExHandle desc, uint8_t byBlkLvl,
                                          uint8_t byWhtLvl, int32_t iExeMode, uint8_t darkenStep);

// ---- Tone ----
QVIMGFRMWK_EXPORT int32_t GammaCorrect(QVIMG* image, int32_t unused, uint8_t gammaType);
// A gamma table file (at least 256 bytes; for document mode a 256-entry table re-shaped for documents)
// into a new malloc'ed table. 0, -50 argument, or the file's read error (-52 when it is too short).
QVIMGFRMWK_EXPORT int32_t QvSvcReadGammaLUT(QvURLRef* url, uint8_t** table);
QVIMGFRMWK_EXPORT int32_t QvSvcReadGammaLUTForDoc(QvURLRef* url, uint8_t** table);
// The document gamma (1.8) applied to the image: in place when outImage is NULL, else into a new copy
// (and outDesc a copy of the description). 0, kQvSvcErrParam, kQvSvcErrMemFull or kQvSvcErrFailed.
QVIMGFRMWK_EXPORT int32_t QvSvcCreateGammaCorrectImage(QVIMG* image, ImageDescriptionExHandle desc,
                                                       int32_t deviceType, QVIMG** outImage,
                                                       ImageDescriptionExHandle* outDesc);
QVIMGFRMWK_EXPORT OSErr GetGrayScaleCopy(QVIMG* image, QVIMG** outGray, ImageDescriptionExHandle desc);

// ---- JPEG stream wrappers ----
QVIMGFRMWK_EXPORT int32_t QvSvcCompressJPEG(QVIMG* image, ImageDescriptionExHandle desc, int32_t qualityId,
                                            int32_t reserved, QvHandle* outStream);
QVIMGFRMWK_EXPORT int32_t QvSvcSaveJPEGImgFile(QvHandle* stream, uint32_t length, int32_t fileMode,
                                               QvURLRef* url, const char* comment);
QVIMGFRMWK_EXPORT int32_t QvSvcSplitJPEG(uint8_t** stream, uint8_t** outSecond, uint32_t* length,
                                         uint32_t* outSecondLength, ImageDescriptionExHandle* outDesc);
QVIMGFRMWK_EXPORT int32_t QvSvcReadSplitedJPEG(const uint8_t* stream, uint32_t length,
                                               ImageDescriptionExHandle desc, QVIMG** outImage,
                                               int32_t option);
QVIMGFRMWK_EXPORT int32_t QvSvcReadJPEGForSubImage(const uint8_t* stream, uint32_t length,
                                                   ImageDescriptionExHandle* outDesc, QVIMG** outImage,
                                                   int32_t bandHeight, int32_t bandTop);
QVIMGFRMWK_EXPORT int32_t QvSvcReadJPEG(const uint8_t* stream, uint32_t length,
                                        ImageDescriptionExHandle* outDesc, QVIMG** outImage, int32_t option);
QVIMGFRMWK_EXPORT int32_t QvSvcChangeJPEGHeight(uint8_t* stream, uint32_t length, int32_t height);
QVIMGFRMWK_EXPORT int32_t QvSvcGetScaleCopy(QVIMG* image, QVIMG** outGray, ImageDescriptionExHandle desc);
QVIMGFRMWK_EXPORT int32_t QvSvcAutoSize(QVIMG* src, int32_t* size, const int32_t* topLeft,
                                        const int32_t* bottomRight, QVIMG** outCopy);
// A business card's sides, two one-page PDF files (the back may be NULL), joined into one new PDF in
// the framework's temporary folder of card-mode files, front page first. The new file's URL is appended
// to the text in *ioText (malloc'ed, NULL for none; free it with QvSvcReleaseURL). 0, or
// kQvSvcErrMemFull, kQvSvcErrDiskFull or kQvSvcErrFailed.
QVIMGFRMWK_EXPORT int32_t QvSvcDoBizConvertProcess(const char* frontURL, const char* backURL, char** ioText);

// ---- Sheet-fed crop library: records, result codes and the cut ----
// Corners run counter-clockwise from the upper left. A found position holds y as the negated row; an
// adjusted position (the input of the cut) holds rows.
// The same point record as the book engine's; whichever header comes first defines it.
#ifndef QV_TAG_POINT_DEFINED
#define QV_TAG_POINT_DEFINED
typedef struct tagPOINT {
    int64_t x;
    int64_t y;
} tagPOINT;
#endif

typedef struct _KELVADOCPOS {
    double dSkew; // degrees
    tagPOINT ptUL;
    tagPOINT ptDL;
    tagPOINT ptDR;
    tagPOINT ptUR;
} KELVADOCPOS;

// Input of the position search.
typedef struct _KELVAGDPINFO {
    int64_t lReserved;     // not read; 0
    double dSensorPosX;    // feed sensor across the page, mm
    double dSensorPosY;    // feed sensor down the page, mm
    uint8_t ucGammaInfo;   // 1: the page was gamma-corrected
    uint8_t ucEScanMode;   // 1: big-skew check on
    int64_t lScannerModel; // crop model code
    int64_t lScanSide;     // face of the sheet, 0 or 1
    uint8_t ucNonSepMode;  // 1: run both searches and merge them
    int64_t lAdjPosMm;     // tenths of a millimetre, -50..50, outward when positive
} KELVAGDPINFO;

typedef struct _KELVACRPINFO {
    KELVADOCPOS stDocPos;
    uint32_t ulCropMode; // one of the image adjust modes
} KELVACRPINFO;

// Image adjust modes.
enum {
    KELVACRPPR_MOD_NORMAL = 0,    // inner rectangle, deskewed
    KELVACRPPR_MOD_EXPAND = 1,    // outer rectangle, deskewed
    KELVACRPPR_MOD_NO_DESKEW = 2, // outer rectangle of the corners as found, never turned
    KELVACRPPR_MOD_OVERWRITE = 3, // mean sides, cut inside the page's own buffer
};

// Result codes of the crop library.
enum {
    kKelvaNoErr = 0,
    kKelvaErrParam = -1,      // a NULL pointer, an adjust position outside -50..50, a bad page or position
    kKelvaErrMemory = -2,     // memory could not be allocated
    kKelvaErrNoEdge = -3,     // no edge point found
    kKelvaErrFewEdges = -4,   // too few edges or lines, or a document or cut smaller than 20 mm
    kKelvaErrRotate = -5,     // the primitive library's rotation failed or is missing
    kKelvaErrSmallImage = -8, // the page is not wider and higher than 20 mm
    kKelvaErrChipped = -9,    // a chipped document
};

// Fills out's geometry for cutting the adjusted position out of page; the caller then allocates
// out->pData of out->nImageSize bytes and calls KelvaCropping2.
QVIMGFRMWK_EXPORT int32_t KelvaGetCropPrm2(const KELVAIMG* page, const KELVADOCPOS* pos, KELVAIMG* out,
                                           void* reserved);
QVIMGFRMWK_EXPORT int32_t KelvaCropping2(const KELVAIMG* page, const KELVADOCPOS* pos, KELVAIMG* out,
                                         void* reserved);
// Adjusts info->stDocPos (found corners, negated rows) by its mode and cuts into a buffer it allocates
// (KelvaFreeCroppedImg frees it); in overwrite mode out shares the page's buffer.
QVIMGFRMWK_EXPORT int32_t KelvaCropping(KELVAIMG* page, const KELVACRPINFO* info, KELVAIMG* out);
QVIMGFRMWK_EXPORT int32_t KelvaFreeCroppedImg(uint8_t** pixels);
// The information word of the last position search.
QVIMGFRMWK_EXPORT int32_t KelvaGetInfo(int32_t* info);
QVIMGFRMWK_EXPORT int32_t KelvaGetCroppedImg(void* reserved1, unsigned long reserved2, long reserved3);
QVIMGFRMWK_EXPORT int32_t KelvaGetProcTime(void);
QVIMGFRMWK_EXPORT int32_t KelvaGetDocPosTest(void);

#ifdef __cplusplus
}
#endif

// The one-page pipeline and the page analyses.
#include <QvSvcImgFrmwk/QvSvcPipeline.h>
