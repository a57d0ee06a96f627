// The Windows-layout types the engine's code and its bitmap interface are written against.
// Sizes are fixed: LONG and DWORD are 32 bits on every platform.
#pragma once

#include <stdint.h>

// BOOL is a 32-bit integer, not the C++ bool, so structs and calls that use it keep a four-byte
// slot.
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* HDC;
typedef void* HBITMAP;
typedef void* HGDIOBJ;
// Generic procedure pointer; cast it to the function's real signature before calling through it.
typedef intptr_t (*FARPROC)(void);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define BI_RGB 0u
#define BI_RLE8 1u
#define BI_RLE4 2u
#define BI_BITFIELDS 3u

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;  // exclusive
    LONG bottom; // exclusive
} RECT;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // By the bitmap convention, a positive height means rows stored bottom-up and a negative one
    // top-down.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Declared with one entry, but the colour table runs on past the struct, so allocate by the
    // real entry count rather than by sizeof.
    RGBQUAD bmiColors[1];
} BITMAPINFO;

#pragma pack(push, 2)
// Two-byte packing puts bfSize at offset 2; natural alignment would move it to 4 and grow the
// struct to 16 bytes.
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER;
#pragma pack(pop)

// Description filled by GetObject (32 bytes).
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
} BITMAP;

#ifdef __cplusplus
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER layout");
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER layout");
// Holds with 8-byte pointers: 20 bytes of fields, 4 of padding, then bmBits.
static_assert(sizeof(BITMAP) == 32, "BITMAP layout");
#endif
