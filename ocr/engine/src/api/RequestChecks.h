// Checks of the requests of the public entry points, and clamping of white-out areas and
// segmentation results into the requested area.
#pragma once

#include "glyphread/VumoOcr.h"

#include <cstdint>

// Internal results of the request checks (the entries turn them into error words with MakeErrCode).
enum CheckCode : int32_t {
    kCheckValid = 0,
    kCheckNull = 2,
    kCheckEmptyArea = 3,
    kCheckGeometry = 9,
    kCheckMode = 10,
    kCheckNoKind = 11,
    kCheckNoCategory = 12,
};

extern "C" {
uint32_t _PrmChkString(const char* text);
uint32_t _PrmChkPathName(const char* path);
uint32_t PrmChkInit(const char* codePage, const VUMOOCR_INITPARAM* options, VUMOOCR_DICINFO dictionaries);
int32_t PrmChkRecog(const VUMOOCR_RESULT_SIZE* size, const uint16_t* codes, uint16_t codeCount,
                    VUMOOCR_IMAGE image, VUMOOCR_PARAM param);
int32_t PrmChkRecogOne(const VUMOOCR_AREA* charRect, const void* result, const uint16_t* codes,
                       uint16_t codeCount, VUMOOCR_IMAGE image, VUMOOCR_PARAM param);
int32_t PrmChkTableFigure(const void* result, VUMOOCR_IMAGE image);
int32_t PrmChkDocSegment(uint8_t layoutMode, const void* result, VUMOOCR_IMAGE image);
uint32_t PrmChkSegmentColorRecognition(const VUMOOCR_PAGE* page, const VUMOOCR_RECOGNIZE_PARAM* param,
                                       void* const* resultAddress);
uint16_t AdjustImageOutArea(VUMOOCR_IMAGE image);
void CheckSegmentResultArea(VUMOOCR_SEGMENT_RESULT* result, const VUMOOCR_AREA* area);
}
