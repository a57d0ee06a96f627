// The optional grey one-character recogniser: binding of its two outside modules (classifier and
// image operations) by entry-point name, the decision whether a character reads better from its
// grey image, the classifier calls and the image conversions around them. Without the modules the
// recogniser is off: init answers 0x10000 and the grey entries 0x10003.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/VumoOcr.h"

#include <stdint.h>

GR_BEGIN_C

#define GRAY_ERR_OFF 0x10000u
#define GRAY_ERR_NOT_READY 0x10003u
#define GRAY_ERR_CLASSIFIER_MODULE 0x10016u
#define GRAY_ERR_IMAGE_MODULE 0x10017u

// Entry points of the classifier module ("DualEigen1.dll").
typedef int (*GRAY_INIT_MQDF)(int, int, int, int);
typedef void (*GRAY_RELEASE)(void);
// Classifies a grey image (rows of exactly w bytes) into up to 30 codes and scores; 0 on success.
typedef int (*GRAY_RECOG_ONE)(const uint8_t* grey, int w, int h, int32_t* codes, int32_t* scores, int range);
typedef int (*GRAY_RECOG_GRAYBIN1)(const uint8_t* grey, int w, int h, const uint8_t* stroke, int sw, int sh,
                                   const VUMOOCR_AREA* charRect, const VUMOOCR_AREA* imageRect,
                                   int32_t* codes, int32_t* scores, int range);
typedef void (*GRAY_SET_RANGE)(int digits, int bit19, int kana, int alpha, int bit6, int kanji,
                               const void* attr);

// One candidate of the caller's list.
typedef struct GRAY_CANDIDATE {
    uint16_t code;
    uint16_t score;
} GRAY_CANDIDATE;

// A grey image record: rows of exactly `width` bytes, with the character and whole-image rectangles.
typedef struct GRAY_PARAM {
    uint8_t* grey;
    int32_t width, height;
    uint8_t* stroke;
    int32_t strokeWidth, strokeHeight;
    VUMOOCR_AREA charRect;
    VUMOOCR_AREA imageRect;
} GRAY_PARAM;

GR_API uint32_t ocr_gray_text_init(int a, int b, int c);
GR_API uint32_t ocr_gray_text_release(void);
// 1 when every entry point and both tables are present.
GR_API int ocr_gray_text_ready(void);
// The two tables of the segment cost (size ratio per class, class per code); the recogniser only
// reads them and frees them on release. Both are GR_MALLOC blocks or null.
GR_API void ocr_gray_text_set_tables(float* sizeRatio, int32_t* classIndex);
// 0 idle, 1 grey recognition running, 2 declined or released.
GR_API int ocr_gray_running_flag(void);

// Tells the classifier the character ranges of an attribute word.
GR_API uint32_t setSingleCharAttr(const uint32_t* attribute);
// The classifier's range value for the engine's character-kind word.
GR_API int gray_range_value(uint32_t kind);
// Classifies `param` (grey image and rectangles) into the candidates; returns the first candidate's
// score, 0 with status 8 when the classifier fails.
GR_API int grayOneCharRecog1(GRAY_CANDIDATE* candidates, int count, int* status, const GRAY_PARAM* param,
                             uint32_t kind);
// The same on the record published by a running grey recognition, cut to a rectangle.
GR_API int grayOneCharRecog(int xs, int ys, int xe, int ye, GRAY_CANDIDATE* candidates, int count,
                            int* status, uint32_t kind);
// Re-recognises the character `rect` of a grey image (rows of exactly width bytes); the first ten
// candidates come back. 0, GRAY_ERR_NOT_READY, or 0x60001 without memory.
GR_API uint32_t grayOneCharRecog_entry1(const uint8_t* grey, int width, int height, const VUMOOCR_AREA* rect,
                                        GRAY_CANDIDATE* candidates, int* count, int* status, uint32_t kind);

// 1 when the grey image separates the binary image's black and white pixels well enough to be read.
GR_API int use_graydic(const uint8_t* grey, int width, int height, const uint8_t* binary, int rowBytes);
// Path of one character: 1 grey, 0 binary. Mode 2 declines; mode 0 decides by the most frequent
// component height of the doubled image and, between 28 and 58, by use_graydic.
GR_API int gray_char_choose_path(int mode, int height, const uint8_t* grey, int width, int imageHeight,
                                 const uint8_t* binary, int rowBytes);

GR_API int GetBinRect(VUMOOCR_AREA* rect, int factor);
GR_API int GetRealRect(VUMOOCR_AREA* rect, int factor);

GR_API int bin1bit2bin8bit(const uint8_t* bin, int width, int height, uint8_t** out);
GR_API int bin1bit2bin8bit_32(const uint8_t* bin, int width, int height, uint8_t** out);
GR_API int gray8bit2bin1bit_32(const uint8_t* grey, int width, int height, int threshold, uint8_t** out);
GR_API int GrayImg2GrayArray(const uint8_t* grey, int width, int height, uint8_t** out);
// Re-pads rows of widthBits bits from one alignment to another (both in bits), optionally reversing
// the row order. 0 when an alignment is not a multiple of 8 bits or memory runs out, else 1.
GR_API int paddingconvert(const uint8_t* src, int widthBits, int height, int fromAlign, int toAlign,
                          int reverse, uint8_t** out);
GR_API int SaveOut(void);

GR_END_C
