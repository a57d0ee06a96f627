// Automatic tone curve: a black point, a white point and a gamma from the histogram of a grey or
// colour page, applied as one 256-entry table. The document viewer links it at load time.
#pragma once

#include <qv/orientation/DetectOrientation.h> // ZarnImageInfo

#include <stdint.h>

#define QV_AUTOLUT_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

enum { kAutoLUTOk = 0, kAutoLUTBadArgument = 36 };

// Modes: 0 measure by logarithms and apply, 1 and 4 measure by counts and apply, 2 measure by
// logarithms only, 3 apply the curve of an earlier result.
typedef struct AutoLUTParam {
    double dAdjust; // shifts both end points and the gamma; 0 for a plain automatic curve
    double dLimit;  // largest score still within the limit
    int32_t nMode;
    double dWhitePercent; // 0: the defaults serve for this field and the five that follow
    double dMidPercent;
    double dBlackPercent;
    double dWhiteTarget;
    double dGammaBase;
    double dBlackTarget;
} AutoLUTParam;

typedef struct AutoLUTResult {
    uint8_t bWithinLimit;
    double dScore;
    int32_t nWhitePoint; // input level mapped to 255
    int32_t nBlackPoint; // input level mapped to 0
    double dTopLevel;
    double dBottomLevel;
    double dGamma;
    double dWhiteDeviation;
    double dBlackDeviation;
    double dGammaDeviation;
} AutoLUTResult;

QV_AUTOLUT_EXPORT int ZarnAutoLUT(ZarnImageInfo* input, AutoLUTParam* param, ZarnImageInfo* output,
                                  AutoLUTResult* result);

#ifdef __cplusplus
}
#endif
