// The optional grey one-character recogniser: binding of its two outside modules (classifier and
// image operations) by entry-point name, the decision whether a character reads better from its
// grey image, the classifier calls and the image conversions around them. Without the modules the
// recogniser is off: init answers 0x10000 and the grey entries 0x10003.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/VumoOcr.h"
#include "glyphread/WinTypes.h"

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

// Entry points of the image module ("ImageBase.dll") as the engine calls them, 0 on success: the edge
// step makes an edge image of a grey image (rows of exactly w bytes) and two values for the stroke
// step, which makes an 8-bit stroke image of the same size; the zoom scales an 8-bit image to the
// destination size.
typedef int (*GRAY_EDGES)(const uint8_t* grey, int w, int h, uint8_t* edge, int* first, int* second);
typedef int (*GRAY_STROKES)(const uint8_t* edge, int w, int h, int first, int second, uint8_t* stroke);
typedef int (*GRAY_ZOOM)(const uint8_t* src, int w, int h, uint8_t* dst, int dw, int dh);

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

// One character of a page bitmap for the grey recogniser: the bitmap (24 or 32 bits a pixel), the
// character's rectangle in it, the page resolution, and the rectangles of the character's parts in
// bitmap coordinates, which the recognition moves into the coordinates of the image it reads.
typedef struct GRAY_CHAR_IMAGE {
    const BITMAPINFO* bitmap;
    VUMOOCR_AREA rect;
    int32_t resolution;
    VUMOOCR_AREA* parts;
    int32_t partCount;
} GRAY_CHAR_IMAGE;

// mode 0 decides by the character's height and the grey histograms, 1 reads the grey image, 2 the
// binary one; param is handed to the one-character recognition.
typedef struct GRAY_CHAR_OPTIONS {
    int32_t mode;
    VUMOOCR_PARAM param;
} GRAY_CHAR_OPTIONS;

// One character, from its grey or its binary image. GRAY_ERR_NOT_READY unless the modules and both
// tables are there; otherwise ocr_gray_char.
GR_API uint32_t ocr_gray_char_entry(GRAY_CHAR_IMAGE* image, VUMOOCR_ONECHAR* result,
                                    const GRAY_CHAR_OPTIONS* options);
// Grey path: the character is prepared at twice its size (grey, stroke and binary images) and read from
// the binary one while the grey record is published for the classifier. Binary path: the rectangle's
// text image is read. The status of the recognition, 0x60001 without memory, GRAY_ERR_OFF when a step
// of the image module fails, or VUMOOCR_ERR_NULL.
GR_API uint32_t ocr_gray_char(GRAY_CHAR_IMAGE* image, VUMOOCR_ONECHAR* result,
                              const GRAY_CHAR_OPTIONS* options);
// The grey channel of a bitmap's rectangle (or the whole bitmap when rect is null): type 0 the mean of
// the three channels, 1, 2, 3 the single channels from the highest byte to the lowest. Rows of exactly
// the width, GR_MALLOC. 1, or 0 for a bitmap other than 24 or 32 bits, a bad rectangle or no memory.
GR_API int GetChannel(const BITMAPINFO* bitmap, int type, const VUMOOCR_AREA* rect, uint8_t** out);
// The grey record of a rectangle one pixel wider and higher than the character (within the bitmap).
// 0, 0x60001 or VUMOOCR_ERR_NULL.
GR_API uint32_t GetCutImageGrayArray1(const BITMAPINFO* bitmap, const VUMOOCR_AREA* rect, GRAY_PARAM* record);
// The same prepared `factor` times larger: grey and stroke images zoomed to ((w - 1) factor) x
// ((h - 1) factor) and the binary image of the stroke image (rows padded to 4 bytes) in *binary.
// 0, 0x60001, GRAY_ERR_NOT_READY, GRAY_ERR_OFF (a module step failed) or VUMOOCR_ERR_NULL; the
// record's and the binary image's buffers are GR_MALLOC blocks the caller frees, also on failure.
GR_API uint32_t GetCutImageGrayArray(const BITMAPINFO* bitmap, const VUMOOCR_AREA* rect, int factor,
                                     GRAY_PARAM* record, VUMOOCR_IMAGE* binary);
// Most frequent component height of a binary image. 0, or the labelling's status with 0x20000 and the
// histogram's with 0x30000 (0x20001 without memory).
GR_API uint32_t most_freq_height_estimation(int* height, const VUMOOCR_IMAGE* image);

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
