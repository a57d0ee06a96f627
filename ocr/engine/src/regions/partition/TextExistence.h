// Whether an area of a grey page holds text, judged from its edge components: horizontal and vertical
// edge images, binarised by their Otsu thresholds, freed of long components and united; at least two
// character-like components mean text.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "glyphread/VumoOcr.h"

#include <stdint.h>

GR_BEGIN_C

// Edge images of w x h bytes (border rows and columns 0); 1 when the image cannot be made.
GR_API int piet_sobelv_s_x(const uint8_t* grey, int rowBytes, const VUMOOCR_AREA* area, uint8_t** edge);
GR_API int piet_sobelv_s_y(const uint8_t* grey, int rowBytes, const VUMOOCR_AREA* area, uint8_t** edge);
// Clears the boxes of long or large components (rows of (width + 7) / 8 bytes).
GR_API int piet_DeleteLongArea(uint8_t* image, int width, int resolution, const LB* labels, int count);
// Counts the character-like components into *found.
GR_API int piet_CheckText(const LB* labels, int count, int resolution, int* found);
GR_API int piet_OrBinImage(uint8_t* target, const uint8_t* source, int width, int rows);
// ORs an area image (rows padded to 4 bytes) into a page image of rows (pageWidth + 7) / 8 bytes.
GR_API int piet_AllBinImage(uint8_t* page, int pageWidth, const uint8_t* areaImage, const VUMOOCR_AREA* area);
// *hasText = 1 when the area holds at least two character-like edge components. 0, 0x10001 without
// memory, or a labelling code.
GR_API uint32_t piet_AreaHasText(const uint8_t* grey, int rowBytes, const VUMOOCR_AREA* area, int resolution,
                                 int* hasText);

// The same, handing over the merged edge components (GR_FREE) when the area has text.
GR_API uint32_t piet_AreaTextComponents(const uint8_t* grey, int rowBytes, const VUMOOCR_AREA* area,
                                        int resolution, int* hasText, LB** components,
                                        uint16_t* componentCount);

GR_END_C
