// Text images: the enlarged one-bit images (1 = text, most significant bit first, rows padded to 32 bits)
// on which characters are read, made from grey and colour page bitmaps.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/WinTypes.h"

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

// Flags of vumo_ocr_GrayToTextImg.
#define VUMOOCR_TEXTIMG_RECOG_CHECK 0x01 // choose character candidates by area text recognition
#define VUMOOCR_TEXTIMG_EDGE_A 0x04      // with EDGE_B: selects the edge operator
#define VUMOOCR_TEXTIMG_EDGE_B 0x08
#define VUMOOCR_TEXTIMG_MEDIAN 0x10 // cross-median smoothing before the edge step

// Makes the text image of a width x height grey image (one byte per pixel, rows top-down, row stride
// width rounded up to 4) into textImage, which holds the size vumo_ocr_ExtractTextPara gives and is
// cleared first. Returns 0 or an error word: VUMOOCR_ERR_TEXTIMG_NULL for null pointers,
// VUMOOCR_ERR_TEXTIMG_ARGUMENT for sizes vumo_ocr_ExtractTextPara refuses or a factor other than 1-3,
// VUMOOCR_ERR_TEXTIMG_NOMEMORY, or VUMOOCR_ERR_TEXTIMG | code of a failed step.
GR_API uint32_t vumo_ocr_GrayToTextImg(const uint8_t* grey, unsigned width, unsigned height, int flags,
                                       uint8_t* textImage, TEXTIMG_PARA para);

// Further flags of vumo_ocr_BitmapToTextImg (bits 0x04-0x10 as above).
#define VUMOOCR_TEXTIMG_GREY_ROUTE 0x02    // convert to grey and make the grey text image
#define VUMOOCR_TEXTIMG_RAISED_LOW 0x20    // lower edge threshold raised toward 100 instead of to it
#define VUMOOCR_TEXTIMG_BLOCKS_OFF 0x40    // every candidate by its plain Otsu threshold
#define VUMOOCR_TEXTIMG_NOISE_REMOVAL 0x80 // erase weak specks after each candidate
#define VUMOOCR_TEXTIMG_DARK_TEXT 0x100    // every candidate is dark text on a light ground
#define VUMOOCR_ERR_TEXTIMG_DEPTH 0x60008u // bit depth other than 1, 4, 8 or 24

// Makes the text image of a 1-, 4-, 8- or 24-bit DIB (header followed by its palette; rows in stored
// order) into textImage, which holds the size vumo_ocr_ExtractTextPara gives and is cleared first.
// Candidates are the stroke-edge components of the luminance and red-difference planes, freed of ruled
// lines and small flat components; each is binarised by its own Otsu-masked Niblack thresholds on the
// plane that separates it best; with flag 0x01 the candidates are chosen by reading them with the
// engine's area text recognition (the calling thread's held result is used up by it). Returns 0 or an
// error word: VUMOOCR_ERR_TEXTIMG_ARGUMENT for a null header, sizes vumo_ocr_ExtractTextPara refuses, a
// factor other than 1-3 or a palette larger than its depth allows; VUMOOCR_ERR_TEXTIMG_NULL for null
// bits or output; VUMOOCR_ERR_TEXTIMG_DEPTH; VUMOOCR_ERR_TEXTIMG_NOMEMORY; VUMOOCR_ERR_TEXTIMG | code of a
// failed step; on the grey route the results of vumo_ocr_BitmapToGrayImg and vumo_ocr_GrayToTextImg.
GR_API uint32_t vumo_ocr_BitmapToTextImg(const BITMAPINFOHEADER* header, const uint8_t* bits, int flags,
                                         uint8_t* textImage, TEXTIMG_PARA para);

// Parameters of the enlarged Niblack binary image, filled by vumo_ocr_GrayToBinImgPara.
typedef struct tagGRAYBIN_PARA {
    double global_k; // gate: cells darker than mean + global_k * deviation of the page are looked at
    int32_t expand;
    int32_t window; // Niblack window in output pixels
    double local_k;
} GRAYBIN_PARA;

// Grey (rows padded to 4 bytes) from a 1-, 4-, 8- or 24-bit DIB (header followed by its palette).
// Returns 0, 14 for another depth, VUMOOCR_ERR_TEXTIMG_NULL for null pointers, or
// VUMOOCR_ERR_TEXTIMG_ARGUMENT for a palette larger than the depth allows or than 256 entries.
GR_API uint32_t vumo_ocr_BitmapToGrayImg(const BITMAPINFOHEADER* header, const uint8_t* bits, uint8_t* grey);
// Grey from packed blue-green-red pixels, rows of width rounded up to 4 pixels in and out.
GR_API uint32_t vumo_ocr_ColorToGrayImg(const uint8_t* colour, int width, unsigned height, uint8_t* grey);
// Parameters and geometry of the enlarged binary image by resolution; the same size checks as
// vumo_ocr_ExtractTextPara.
GR_API uint32_t vumo_ocr_GrayToBinImgPara(unsigned resolution, int width, unsigned height, GRAYBIN_PARA* para,
                                          unsigned* outWidth, unsigned* outHeight, unsigned* outSize);
// Enlarged binary image of a grey image by Niblack thresholds on the sub-pixel grid, gated by a
// page-wide threshold.
GR_API uint32_t vumo_ocr_GrayToBinImg(const uint8_t* grey, int width, unsigned height, uint8_t* out,
                                      GRAYBIN_PARA para);
// The same from a 1-, 4-, 8- or 24-bit DIB through vumo_ocr_BitmapToGrayImg. Returns 0, 1 when the grey
// buffer cannot be had, VUMOOCR_ERR_TEXTIMG_NULL for null pointers, VUMOOCR_ERR_TEXTIMG_ARGUMENT for
// sizes outside 1-65535, or the first error of the two steps.
GR_API uint32_t vumo_ocr_BitmapToBinImg(const BITMAPINFOHEADER* header, const uint8_t* bits, uint8_t* out,
                                        GRAYBIN_PARA para);

GR_END_C
