// Records of the title library: the title result a page's extraction fills, its item blocks and item
// lines, and the analysis record of the scoring weights. The layout is fixed because the records cross
// the library's flat interface; the result owns everything it references.
#pragma once

#include "ocrhub/OcrResults.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One text block of the page with its own copies of the block's lines.
typedef struct _ItemBlockResults {
    int32_t index;
    int32_t reserved0;
    _OcrBlockResults block; // arrayLineResults: the record's own line copies
    uint8_t reserved1[8];
    void* owned; // freed with the record
    uint8_t reserved2[16];
} _ItemBlockResults;

// One OCR line as the extractor scores it.
typedef struct _ItemLineResults {
    int32_t index; // line index; after block merging the block index
    int32_t reserved0;
    _OcrLineResults line; // own text and character copies
    int32_t blockIndex;
    int32_t reserved1;
    _OcrBlockResults* block; // the block copy inside the line's item block
    int32_t titleScore;      // -1 excluded
    int32_t dateScore;       // -1 excluded
    wchar_t* pstrTitle;      // owned candidate text
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t dateZero;
    int32_t reserved2;
    int32_t charHeight;         // 124
    int32_t reserved3;          // 128
    int32_t posX;               // 132
    int32_t posY;               // 136
    int32_t reserved4;          // 140
    int32_t isolation;          // 144
    int32_t keyword;            // 148
    int32_t lowConfidence;      // 152, negated percentage
    int32_t symbol;             // 156, negated percentage
    int32_t thicknessV;         // 160
    int32_t reserved5;          // 164
    int32_t thicknessH;         // 168
    int32_t reserved6;          // 172
    int32_t featureZero;        // 176
    int32_t marginUpperLeft;    // 180
    int32_t marginLowerLeft;    // 184
    int32_t marginUpperRight;   // 188
    int32_t marginLowerRight;   // 192
    int32_t keywordMatch;       // 196
    int32_t keywordUnmatch;     // 200
    int32_t lowConfidenceCount; // 204
    int32_t symbolCount;        // 208
    int32_t reserved7;          // 212
} _ItemLineResults;

typedef struct _KELVATITLERES {
    int32_t itemBlockCount;
    int32_t reserved0;
    _ItemBlockResults* arrayItemBlockResults;
    uint8_t reserved1[48];
    int32_t itemLineCount;
    int32_t reserved2;
    _ItemLineResults* arrayItemLineResults;
    _ItemLineResults* titleCandidates[10]; // into arrayItemLineResults, best first
    _ItemLineResults* dateCandidates[10];  // owned copies, best first
    int32_t wideLineHeightSum;
    int32_t wideLineCount;
    int32_t averageCharHeight;
    int32_t reserved3;
    char* pRecognizedInfo; // owned recognised-information text of the flat interface
} KELVATITLERES;

// What the scanner side knows of one side of a sheet: the scan depth (1, 8, 24 or 32; -1 unknown)
// and two carried values.
typedef struct KELVAIMGINFO {
    int32_t depth;
    int32_t reserved[2];
} KELVAIMGINFO;

// Document-type parameters: handed on, never read.
typedef struct KELVADOCTYPPRM {
    int32_t reserved[4];
} KELVADOCTYPPRM;

// One ranked document type: type, score, and 1 on the entry the keyword check moved to the front.
typedef struct KELVADOCTYPENTRY {
    int32_t type;
    int32_t score;
    int32_t marker;
} KELVADOCTYPENTRY;

// The document-type result; the entries are the caller's storage of `capacity` entries.
typedef struct KELVADOCTYPRES {
    int32_t capacity;
    int32_t reserved0;
    KELVADOCTYPENTRY* entries;
    void* auxiliary; // freed by KelvaTitleDelDoctypResult; never allocated by the library
    int32_t keywordFlag;
    int32_t reserved1;
} KELVADOCTYPRES;

// Document types reported.
enum {
    KELVA_DOCTYPE_RECEIPT = 1,
    KELVA_DOCTYPE_CARD = 2,
    KELVA_DOCTYPE_PHOTO = 3,
    KELVA_DOCTYPE_OTHER = 999
};

#define KELVATITLE_EXPORT __attribute__((visibility("default")))

KELVATITLE_EXPORT int KelvaTitleInitialize(void);
KELVATITLE_EXPORT int KelvaTitleFinalize(void);
KELVATITLE_EXPORT int KelvaTitleSetLanguage(int32_t languageId, int32_t languageIndex);
KELVATITLE_EXPORT int KelvaTitleGetTitle(_OcrPageResults* ocrPage, _KELVAIMG* image,
                                         KELVATITLERES* titleResult);
KELVATITLE_EXPORT int KelvaTitleDelResult(KELVATITLERES* titleResult);
KELVATITLE_EXPORT int KelvaTitleGetDoctyp(_OcrPageResults* ocrPage, _KELVAIMG* image,
                                          KELVADOCTYPPRM* parameters, KELVADOCTYPRES* docResult);
KELVATITLE_EXPORT int KelvaTitleGetDoctyp_DoubleSide(_OcrPageResults* frontOcr, _OcrPageResults* backOcr,
                                                     _KELVAIMG* frontImage, _KELVAIMG* backImage,
                                                     KELVAIMGINFO* frontInfo, KELVAIMGINFO* backInfo,
                                                     KELVADOCTYPPRM* parameters, KELVADOCTYPRES* docResult,
                                                     uint8_t keywordCheck);
KELVATITLE_EXPORT int KelvaTitleDelDoctypResult(KELVADOCTYPRES* docResult);
KELVATITLE_EXPORT int KelvaTitleDelOCRResult(_OcrPageResults* ocrPage);
KELVATITLE_EXPORT int extractImageTitle(_KELVAIMG* image, _OcrPageResults* ocrPage);
KELVATITLE_EXPORT int isBusinessCardSize(const _KELVAIMG* image);
KELVATITLE_EXPORT int cloneTitleResult(KELVATITLERES* destination, const KELVATITLERES* source);
KELVATITLE_EXPORT int __setlocale(int32_t languageId);
KELVATITLE_EXPORT int getcodepage(int32_t languageId);

// The scoring weights and the counters of one extraction, handed to the caller.
typedef struct ANALYZEIMAGETABLE {
    double intercept;
    double charHeight;
    double posX;
    double posY;
    double isolation;
    double keyword;
    double lowConfidence;
    double symbol;
    double boldX;
    double boldY;
    double bold;
    double thickness;
    double fontSize;
    uint8_t zero[8];
    int32_t bigramPairs;
    int32_t bigramKnown;
    int32_t language;
    int32_t reserved;
} ANALYZEIMAGETABLE;

#ifdef __cplusplus
} // extern "C"

static_assert(sizeof(_ItemBlockResults) == 80);
static_assert(offsetof(_ItemBlockResults, block) == 8 && offsetof(_ItemBlockResults, owned) == 56);
static_assert(sizeof(_ItemLineResults) == 216);
static_assert(offsetof(_ItemLineResults, line) == 8 && offsetof(_ItemLineResults, blockIndex) == 72);
static_assert(offsetof(_ItemLineResults, block) == 80 && offsetof(_ItemLineResults, titleScore) == 88);
static_assert(offsetof(_ItemLineResults, dateScore) == 92 && offsetof(_ItemLineResults, pstrTitle) == 96);
static_assert(offsetof(_ItemLineResults, year) == 104 && offsetof(_ItemLineResults, dateZero) == 116);
static_assert(offsetof(_ItemLineResults, charHeight) == 124 && offsetof(_ItemLineResults, posX) == 132);
static_assert(offsetof(_ItemLineResults, isolation) == 144 && offsetof(_ItemLineResults, thicknessV) == 160);
static_assert(offsetof(_ItemLineResults, thicknessH) == 168 &&
              offsetof(_ItemLineResults, featureZero) == 176);
static_assert(offsetof(_ItemLineResults, marginUpperLeft) == 180 &&
              offsetof(_ItemLineResults, keywordMatch) == 196);
static_assert(offsetof(_ItemLineResults, symbolCount) == 208);
static_assert(sizeof(KELVATITLERES) == 264);
static_assert(offsetof(KELVATITLERES, arrayItemBlockResults) == 8 &&
              offsetof(KELVATITLERES, itemLineCount) == 64);
static_assert(offsetof(KELVATITLERES, arrayItemLineResults) == 72 &&
              offsetof(KELVATITLERES, titleCandidates) == 80);
static_assert(offsetof(KELVATITLERES, dateCandidates) == 160 &&
              offsetof(KELVATITLERES, wideLineHeightSum) == 240);
static_assert(offsetof(KELVATITLERES, averageCharHeight) == 248 &&
              offsetof(KELVATITLERES, pRecognizedInfo) == 256);
static_assert(offsetof(ANALYZEIMAGETABLE, fontSize) == 96 && offsetof(ANALYZEIMAGETABLE, bigramPairs) == 112);
static_assert(offsetof(ANALYZEIMAGETABLE, language) == 120);
static_assert(sizeof(KELVADOCTYPRES) == 32 && offsetof(KELVADOCTYPRES, keywordFlag) == 24);
#endif
