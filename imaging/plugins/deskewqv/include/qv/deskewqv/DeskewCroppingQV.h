// Streak-noise removal, image merge and colour-border erase of colour page images, called by the
// image framework's crop and pipeline steps.
#pragma once

#include <qv/orientation/DetectOrientation.h> // ZarnImageInfo, ZarnPageInfo
#include <qv/pixel/ImageRecords.h>            // KELVAIMG

#include <stdbool.h>
#include <stdint.h>

#define QV_DESKEWQV_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Codes of the entries.
enum {
    kQvOk = 0,
    kQvNoMemory = 34,
    kQvBadArgument = 36,
    kQvBorderBadImage = 52,  // colour border: not 24-bit or smaller than 50 x 50
    kQvNoPrimitives = 53,    // colour border: the primitive library is not available
    kQvPrimitiveFailed = 54, // colour border: a primitive failed
};

// Streak status: 0 nothing removed, 1 streaks removed, 2 too many wide streaks (dirty glass).
enum { kStreakNone = 0, kStreakRemoved = 1, kStreakAlarm = 2 };

// Merge types: the first above the second, the second above the first, the first left of the
// second, the second left of the first.
enum { kMergeFirstAbove = 0, kMergeSecondAbove = 1, kMergeFirstLeft = 2, kMergeSecondLeft = 3 };

// The crop library's document position: skew, then the corners upper left, lower left, lower right
// and upper right (x, y; the low 32 bits are used).
struct _KELVADOCPOS;

// Work records of the streak removal.
typedef struct RemoveVLN_param {
    int width, height;
    int edgeY1, edgeY2; // rows of the edge's ends; on success the analysed band's start row at both ends
    int rowStep;
    int tuning[9];
    int noiseCount; // streak starts over the three channels; -1 when no edge could be used
    int edgeX1, edgeX2;
    int reserved;
    double skew;
} RemoveVLN_param;
typedef struct RemoveVLN_param_next {
    int edgeY1, edgeY2, edgeX1, edgeX2;
} RemoveVLN_param_next;
// Per-channel column tables: edge marks, then run positions, then remaining run lengths.
typedef struct RemoveVLN_Table {
    bool found;
    int reserved;
    int dpi;
    int width;
    int capacity;
    int16_t* table[3];
} RemoveVLN_Table;

// Removes vertical streaks in place; `status` receives the larger of its value and the new status.
// 0, 34 when memory runs out, 36 for a missing record or rows shorter than the width.
QV_DESKEWQV_EXPORT int RemoveStreakNoiseAPI(KELVAIMG* image, const struct _KELVADOCPOS* position, int* mode,
                                            int* shadeType, int* shadeFlag, int* status);
QV_DESKEWQV_EXPORT bool getShadeInfo(int shadeType, int shadeFlag);
// The removal on a plug-in image record; the edge in `param`, the other edge in `next`.
QV_DESKEWQV_EXPORT int RemoveStreakNoiseQV(ZarnImageInfo* image, ZarnPageInfo* pageInfo, int* noiseCount,
                                           int mode, int widthLimit, RemoveVLN_param* param,
                                           RemoveVLN_param_next* next, int* status, bool shade);
// Older tuning helpers, kept for their callers.
QV_DESKEWQV_EXPORT void AdjustSensParam(RemoveVLN_param* param, const ZarnPageInfo* pageInfo, int index);
QV_DESKEWQV_EXPORT int AdjustSensParamWidth(RemoveVLN_param* param, const RemoveVLN_Table* table, int index);
// Weighted mean and spread of the 3 x 3 neighbourhood of one channel byte (kernel 0 left, 1 right,
// else all), and the fifth sample after the four smallest.
QV_DESKEWQV_EXPORT void Vertical_Noise_Remove2(const uint8_t* pixels, int position, int rowBytes, int limit,
                                               int selector, int* value, int* spread);
QV_DESKEWQV_EXPORT int Vertical_Noise_Remove3(const uint8_t* pixels, int position, int rowBytes, int limit);

// Joins two colour images; without output pixels only the output's size is set.
QV_DESKEWQV_EXPORT int MergeImageAPI(KELVAIMG* output, int type, bool turnSecond, KELVAIMG first,
                                     KELVAIMG second);

// Smooths the chroma of a colour image in place.
QV_DESKEWQV_EXPORT int KelvaEraseClrBdr(KELVAIMG* image);
QV_DESKEWQV_EXPORT int RobinColorBorder(KELVAIMG* image);

// The library's text log ("RemoveStreakNoise.log" in `folder`, which ends with "/").
QV_DESKEWQV_EXPORT void SettingLogParam(int levelMask, const char* folder);
QV_DESKEWQV_EXPORT void OutputDebugStringLog(int level, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

#ifdef __cplusplus
}
#endif
