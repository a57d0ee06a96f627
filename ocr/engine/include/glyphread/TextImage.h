// Text images: the enlarged one-bit images (1 = text, most significant bit first, rows padded to 32 bits)
// on which characters are read, made from grey and colour page bitmaps.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"

// ---- Error words of the text-image entries ---------------------------------------------------
#define VUMOOCR_ERR_TEXTIMG 0x60000u
#define VUMOOCR_ERR_TEXTIMG_NOMEMORY 0x60001u
#define VUMOOCR_ERR_TEXTIMG_NULL 0x60002u
#define VUMOOCR_ERR_TEXTIMG_ARGUMENT 0x6000Eu

// Largest text image the entries make, in bytes.
#define VUMOOCR_TEXTIMG_MAX_BYTES 0x80000000ull

GR_BEGIN_C

// Parameters of the text image, filled by vumo_ocr_ExtractTextPara and passed by value.
typedef struct tagTEXTIMG_PARA {
    int32_t expand;    // enlargement factor: 3, 2 or 1
    double width_coef; // multiplier of the stroke-width based Niblack window
    double niblack_k;  // Niblack coefficient
} TEXTIMG_PARA;

// Derives the enlargement factor from the resolution (3 below 126 dpi, 2 below 276, else 1) and the
// text image's width, height and size in bytes for a width x height source. Returns 0, or
// VUMOOCR_ERR_TEXTIMG_ARGUMENT with all outputs zero when a size is below 1, an output is null or the
// image would exceed VUMOOCR_TEXTIMG_MAX_BYTES.
GR_API int vumo_ocr_ExtractTextPara(unsigned resolution, int width, unsigned height, TEXTIMG_PARA* para,
                                    unsigned* outWidth, unsigned* outHeight, unsigned* outSize);

GR_END_C
