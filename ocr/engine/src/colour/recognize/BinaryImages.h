// Binary versions of the recognition image: the ruled-line image, the layout of the text image, the
// contrast-free image and the sub-pixel image, for the work area and again for single table cells.
#pragma once

#include <stdint.h>

#include "colour/recognize/ColourRecognize.h"
#include "glyphread/TextImage.h"
#include "glyphread/WinTypes.h"

extern "C" {

// Codes of this stage besides those of the text-image routines.
#define BINARY_IMAGE_FAILED 1
#define BINARY_IMAGE_BINARISER_FAILED 8

// Each record pointer may be null (not wanted). *partFlag becomes 1 when the text image was only laid
// out and is to be filled cell by cell. 0, or an error code; the images made are released on failure.
int convertToBinaryImage(const LAYOUT_WORK_BITMAP* work, const BITMAPINFOHEADER* image, int factor,
                         VUMOOCR_IMAGE* lineImage, VUMOOCR_IMAGE* textImage, TEXTIMG_PARA* para,
                         int* partFlag, VUMOOCR_IMAGE* contrastFree, int newTb, int fullLayout,
                         const BITMAPINFOHEADER* callerBitmap, int32_t callerResolution, int mode);
// factor 0 takes the text-image factor; the factor used is stored back.
int convertToSubPixelBinaryImage(const LAYOUT_WORK_BITMAP* work, const BITMAPINFOHEADER* image,
                                 VUMOOCR_IMAGE* subImage, int* factor, int fullLayout, unsigned flags,
                                 int mode);
// Binarise one cell area (inclusive) into the pixels of an existing image.
int partConvertToBinaryImage(int32_t resolution, const BITMAPINFOHEADER* image, VUMOOCR_IMAGE* target,
                             const VUMOOCR_AREA* cellArea, int contrastFreeMode, int fullLayout);
int partConvertToSubPixelBinaryImage(int32_t resolution, const BITMAPINFOHEADER* image,
                                     VUMOOCR_IMAGE* subImage, const VUMOOCR_AREA* cellArea, int fullLayout);
// Every cell of every table of cell, nested tables included. 0 or the first error.
int eachCellBinarize(const BITMAPINFOHEADER* image, int32_t resolution, VUMOOCR_IMAGE* target,
                     VUMOOCR_IMAGE* subImage, const tagCellColor* cell, int fullLayout);
}
