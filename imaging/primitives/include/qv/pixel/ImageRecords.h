// Image records shared by the primitive library, the image framework and the image plug-ins.
// Plain C layouts: these records cross library boundaries by pointer.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef QV_OSERR_DEFINED
#define QV_OSERR_DEFINED
typedef int16_t OSErr;
#endif

// Image record of the primitive layer. Rows run top to bottom, nBPL bytes apart; nSize = nHeight * nBPL.
// Depth 1: eight pixels a byte, leftmost pixel in the most significant bit. 8 and 40: one grey byte.
// 24: R, G, B. 32: one unused byte, then R, G, B.
typedef struct QVIMG {
    uint8_t* pData;
    int32_t nDepth;
    int32_t nWidth;
    int32_t nHeight;
    int32_t nBPL;
    int32_t nSize;
} QVIMG;

// Rectangle in top, left, bottom, right order; bottom and right are exclusive.
typedef struct QVRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
} QVRect;

// Description of an image, reached through a handle (pointer to a pointer to the block).
typedef struct ImageDescriptionEx {
    int32_t width;
    int32_t height;
    int32_t hRes;
    int32_t vRes;
    int32_t dataSize;
    int16_t depth;
    int16_t reserved;
} ImageDescriptionEx;

typedef ImageDescriptionEx** ImageDescriptionExHandle;

// Imaging record of the in-house routines and the plug-ins. The work area is inclusive.
typedef struct KELVAIMG {
    uint8_t* pData;
    int32_t nDepth;
    int32_t bBGR;
    int32_t nWidth;
    int32_t nHeight;
    int32_t nLineBytes;
    int32_t nImageSize;
    int32_t nXReso;
    int32_t nYReso;
    int32_t nStartX;
    int32_t nStartY;
    int32_t nEndX;
    int32_t nEndY;
} KELVAIMG;

// Plain bitmap record of the layout library; never owns its pixels.
typedef struct ABITMAP {
    uint8_t* data;
    int64_t size;
    uint8_t depth;
    uint8_t flag;
    int32_t width;
    int32_t height;
    int32_t rowbytes;
} ABITMAP;

#ifdef __cplusplus
}
#endif
