// Blank-page image-unit plug-in: decides whether the sides of a scanned sheet are blank, after
// painting over the print that shows through from the other side. The image framework initialises it
// once, calls its process entry per page and finalises it at reset.
#pragma once

#include <qv/orientation/DetectOrientation.h> // ZarnImageInfo
#include <qv/pixel/ImageRecords.h>            // KELVAIMG

#include <stdint.h>

#define QV_BLANKPAGE_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Codes of the entries.
enum {
    kBlankOk = 0,
    kBlankJudgeFailed = 34, // memory ran out or the white-paper judgement refused an image
    kBlankBadArgument = 36,
    kBlankNoHelper = 55,    // initialise: the helper library cannot be opened
    kBlankHelperName = 129, // initialise: a helper function is missing
    kBlankPrimitives = -1,  // initialise: the helper or primitive library failed
};

// Per-side results.
enum { kBlankSideNotJudged = 0, kBlankSideNotBlank = 1, kBlankSideBlank = 2, kBlankSideFailed = 3 };

// Codes of the white-paper judgements.
enum {
    kWhitePaperNo = 0,
    kWhitePaperYes = 1,
    kWhitePaperNoMemory = -1,
    kWhitePaperFailed = -1002,
    kWhitePaperBadImage = -1003
};

typedef struct DetectBlankPageParam {
    int nMode;        // 1: show-through handling between the two sides
    int nSensitivity; // -5 to +5: higher judges more pages blank
    int nFilterSize;  // percent scale of the show-through erosion sizes; 100 by default
    int nReserved;
    uint8_t reserved[16];
} DetectBlankPageParam;

typedef struct KELVAJDGWP_OPTION {
    uint8_t bDoubleDistance; // non-zero doubles the neighbour distance of the edge count
} KELVAJDGWP_OPTION;

QV_BLANKPAGE_EXPORT int InitializeDetectBlankPage_YRMA(void);
QV_BLANKPAGE_EXPORT int FinalizeDetectBlankPage_YRMA(void);
// results[0]: the face (or the only side), results[1]: the back when one is given.
QV_BLANKPAGE_EXPORT int ZarnIpunitProcess_DetectBlankPage_YRMA(KELVAIMG* face, KELVAIMG* back, int* results,
                                                               DetectBlankPageParam param);
QV_BLANKPAGE_EXPORT ZarnImageInfo CreateKELVAIMGToZarnImageInfo(KELVAIMG image);

// White-paper judgements of one 8-bit page within its valid rectangle: 1 white, 0 not.
QV_BLANKPAGE_EXPORT int KelvaJugWhitePaper(KELVAIMG* image, int* sensitivity, KELVAIMG* reserved1,
                                           int* reserved2);
QV_BLANKPAGE_EXPORT int KelvaJugWhitePaper2(KELVAIMG* image, int* sensitivity, KELVAIMG* reserved1,
                                            int* reserved2, KELVAJDGWP_OPTION* option);
// Adds the weak edges it sees to *weakCount and keeps the total when it reaches the allowance, else 0;
// also -1002 when the dark-blob check fails. From 600 dpi on the page is judged reduced 4:1.
QV_BLANKPAGE_EXPORT int KelvaJugWhitePaper3(KELVAIMG* image, int* sensitivity, KELVAIMG* reserved1,
                                            int* reserved2, KELVAJDGWP_OPTION* option, unsigned* weakCount);
QV_BLANKPAGE_EXPORT int KelvaJugWhitePaper3_Main(KELVAIMG* image, int* sensitivity, KELVAIMG* reserved1,
                                                 int* reserved2, KELVAJDGWP_OPTION* option,
                                                 unsigned* weakCount);
QV_BLANKPAGE_EXPORT int img_slice_make(KELVAIMG* image, uint8_t* level);

// The plug-in log: "LogMode" 1 in section "COMMON" of its settings file writes it.
QV_BLANKPAGE_EXPORT extern int BlankPageLogMode;
QV_BLANKPAGE_EXPORT extern int BlankPageLegacy;
QV_BLANKPAGE_EXPORT extern int BlankPageLogToConsole;
QV_BLANKPAGE_EXPORT extern char BlankPageLogFolder[256];

#ifdef __cplusplus
}
#endif
