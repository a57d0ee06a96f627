#pragma once

// The book engine's flat interface: the records it exchanges with its callers and its exported entry
// points. Every record and every array a record points to belongs to the caller; the engine keeps no
// pointer after a call returns. All entry points return 0 on success or one of the codes below, and
// no exception ever leaves them.

#include <cstdint>

#define LIBDEWARP_EXPORT __attribute__((visibility("default")))

// Result codes of every entry point.
enum : int32_t {
    LIBDEWARP_OK = 0,
    LIBDEWARP_NO_RESULT = -1,     // ran, but found nothing usable (the full-image model is kept)
    LIBDEWARP_NO_MEMORY = -2,     // memory exhausted
    LIBDEWARP_BAD_PARAMETER = -3, // invalid argument or refused model
    LIBDEWARP_FAILED = -4,        // any other failure inside the engine
    LIBDEWARP_NOT_VALID = -6,     // the tested points or model are not valid
};

// Samples of one line slot, and of the top or bottom edge of a whole spread.
constexpr int LIBDEWARP_MAX_SAMPLES = 6000;
// Line slots of one page block.
constexpr int LIBDEWARP_BLOCK_LINES = 100;

// One image position (the image framework's headers carry the same record).
#ifndef QV_TAG_POINT_DEFINED
#define QV_TAG_POINT_DEFINED
typedef struct tagPOINT {
    int64_t x;
    int64_t y;
} tagPOINT;
#endif

// One line across a page: fY[i] is the row at column iStartX + i.
struct stLineCurve {
    int32_t iStartX;
    int32_t iEndX;
    int32_t iStartY;
    int32_t iEndY;
    float fY[LIBDEWARP_MAX_SAMPLES];
};

// The page-line set: slots 0-99 the left page (or the one sheet), 100-199 the right page; in each
// block the page's top curve first, then the text lines, then its bottom curve.
struct tagLINE_INFO {
    stLineCurve curve[2 * LIBDEWARP_BLOCK_LINES];
    int32_t iLineNum[2];
    int32_t iDwpWidth;
    int32_t iDwpHeight;
    int32_t iDwpSplitX;
};

// The page model: six points (0 top-left, 1 top of the spine, 2 top-right, 3 bottom-left, 4 bottom
// of the spine, 5 bottom-right) and four edge curves (0: 0-1, 1: 1-2, 2: 3-4, 3: 4-5), one sample per
// column.
struct tagBOOK_MODEL {
    int32_t iPointX[6];
    int32_t iPointY[6];
    double* pCurveX[4];
    double* pCurveY[4];
    int32_t iCurveLen[4];
    bool bCurveFlag[4];
    tagLINE_INFO stLineInfo;
};

// A user's edit of a model.
struct tagINPUT_POINTS {
    int32_t iPointX[6];
    int32_t iPointY[6];
    int32_t iEditIndex; // -1 an additional point, 0..5 a moved point, 6 re-trace all
    int32_t* pAddX;
    int32_t* pAddY;
    int32_t* pAddCurve; // curve 0..3 of each additional point, -1 for none
    int32_t iAddNum;
    bool bAddLast;
};

// The six model points in the corrected image.
struct tagOUTPUT_CORNERS {
    int32_t iPointX[6];
    int32_t iPointY[6];
};

// Correction parameters; LoadBookParameter fills the defaults. Only the last four fields steer the
// engine, the others are carried and recorded.
struct tagBOK_CRR_PRM {
    int32_t iAtMaxWHCorner;
    int32_t iAtMaxWHPath;
    float fAtBoundMaskWidthAuto;
    float fAtBoundMaskWidthManual;
    bool bAtHistBase;
    bool bAtReserved;
    double dSpLineRange;
    int32_t iSpImgDownSize;
    int32_t iSpBottomStart;
    int32_t iSpTopSkewAngle;
    int32_t iSpDsXMax;
    int32_t iSpDsYDif;
    int32_t iSpDsYRange;
    int32_t iSpOgXMax;
    int32_t iSpOgYMax;
    int32_t iCrvFitOrder;
    int32_t iCrvConWeightCP;
    int32_t iCrvLinePageWMin;
    int32_t iCrvLineDark;
    double dCrvLineAngle;
    double dCrvLinePercent;
    int32_t iCrvPointDistMax;
    int32_t iCrvPointDistMin;
    double dCrvPointCenter;
    double dCrvPointSlope;
    double dCrvRegHexMin;
    double dCrvRegHexMax;
    int32_t iCrvTracePenalty;
    double dCrvTraceCenter;
    double dCrvTraceStepMax;
    double dDwpLenCoef;
    double dDwpEqualAspect;
    int32_t iDwpLineRmvMin;
    int32_t iDwpLineRmvMax;
    double dDwpLineExp;
    bool bAsCornerAssistLD;
    float fAsCornerAssistScale;
    int32_t iPageMode;     // 0 two facing pages, 1 one page
    bool bInnerBoundaryOk; // set by the automatic extraction
    bool bOuterBoundaryOk; // set by the automatic extraction
    int32_t iContentMode;  // 0 bound book, 1 cut sheet
};

extern "C" {

LIBDEWARP_EXPORT extern char libdewarp_is_loaded;

LIBDEWARP_EXPORT int32_t LoadBookParameter(tagBOK_CRR_PRM* pPrm);

LIBDEWARP_EXPORT int32_t AutoModelExtraction(unsigned char* pbyiImg, int32_t iWidth, int32_t iHeight,
                                             int32_t iWidthstep, int32_t depth, int32_t iResolution,
                                             tagINPUT_POINTS* pPoints, tagBOOK_MODEL* pModel,
                                             tagBOK_CRR_PRM* pPrm);
LIBDEWARP_EXPORT int32_t AutoBBLINEModelExtraction(unsigned char* pbyiImg, int32_t iWidth, int32_t iHeight,
                                                   int32_t iWidthstep, int32_t depth, int32_t iResolution,
                                                   tagINPUT_POINTS* pPoints, tagBOOK_MODEL* pModel,
                                                   tagBOK_CRR_PRM* pPrm);

LIBDEWARP_EXPORT int32_t BookModelCorrection(unsigned char* pbyiImg, int32_t iWidth, int32_t iHeight,
                                             int32_t iWidthstep, int32_t depth, int32_t iResolution,
                                             tagBOOK_MODEL* pModel, unsigned char* poImg,
                                             tagOUTPUT_CORNERS* pCorners, tagBOK_CRR_PRM* pPrm);

LIBDEWARP_EXPORT int32_t DewarpedBookCropping(unsigned char* pSrcImg, int32_t srcWidth, int32_t srcHeight,
                                              int32_t srcWidthstep, int32_t srcDepth, unsigned char* pDstImg,
                                              int32_t dstWidth, int32_t dstHeight, int32_t dstWidthstep);
LIBDEWARP_EXPORT int32_t DewarpedBookCroppingSplit(unsigned char* pSrcImg, int32_t srcWidth,
                                                   int32_t srcHeight, int32_t srcWidthstep, int32_t srcDepth,
                                                   unsigned char* pDstLeftImg, int32_t dstLeftWidth,
                                                   int32_t dstLeftHeight, int32_t dstLeftWidthstep,
                                                   unsigned char* pDstRightImg, int32_t dstRightWidth,
                                                   int32_t dstRightHeight, int32_t dstRightWidthstep);

LIBDEWARP_EXPORT int32_t CheckLibDewarpValid(tagINPUT_POINTS* pPoints, tagBOOK_MODEL* pModel, int32_t iWidth,
                                             int32_t iHeight, int32_t iResolution, int32_t iModeFlag);

} // extern "C"
