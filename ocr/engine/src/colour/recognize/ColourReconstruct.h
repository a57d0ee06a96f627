// Re-estimation of the ink of thin, anti-aliased strokes: every pixel of a small plane is modelled as
// w x ink + (1 - w) x background, with w the local stroke coverage of a three-times sub-pixel binarisation.
#pragma once

#include <stdint.h>

#include "colour/recognize/ColourPalette.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/WinTypes.h"

extern "C" {

// Result of the plane builders when no pixel has stroke coverage: nothing to reconstruct.
#define COLOUR_PLANE_NO_STROKE 8

// The line-weight binariser (three-times sub-pixel Niblack) and its release, looked up by name in the
// binarisation module ("NDG_SPNibFast", "FreeBinImg") at each use; without them a plane has no strokes.
typedef int32_t (*LINE_WEIGHT_BINARISER)(const BITMAPINFOHEADER* header, const uint8_t* pixels,
                                         int32_t window, int32_t window2, int32_t factor, uint8_t** image,
                                         float k, float deltaMin, float spare, float k2, float deltaMin2,
                                         float spare2, int32_t* outW, int32_t* outH, int32_t* outStride,
                                         int32_t left, int32_t top, int32_t right, int32_t bottom);
typedef void (*LINE_WEIGHT_RELEASE)(uint8_t* image);

int ColorReconstruction(const BITMAPINFOHEADER* image, tagCellColor* cell, int partial,
                        COLOR_PALETTE* palette);
int ColorReconstructionInner(const BITMAPINFOHEADER* image, int resolution, int partial,
                             tagDomainColor* domain, const COLOR_REF* background, BITMAPINFOHEADER** plane,
                             float** weights, COLOR_PALETTE* palette);
// A plane of the area (widened by margin and clamped to the image for line weights) and its weights;
// 0, COLOUR_PLANE_NO_STROKE or an error code. rect gets the plane's area. Free both with GR_FREE.
int MakeWeightPlaneArea(const BITMAPINFOHEADER* image, const VUMOOCR_AREA* area, int textWeights,
                        BITMAPINFOHEADER** plane, float** weights, int margin, VUMOOCR_AREA* rect);
int MakeWeightPlaneLine(const BITMAPINFOHEADER* image, const VUMOOCR_AREA* segment, int textWeights,
                        BITMAPINFOHEADER** plane, float** weights, int margin, VUMOOCR_AREA* rect);
int make_weight_plane_inner(const BITMAPINFOHEADER* image, const VUMOOCR_AREA* area, BITMAPINFOHEADER* plane,
                            float* weights, int textWeights);
// Weights of a w x h plane from its three-times binary image (rows of stride bytes, set bits stroke):
// 3 x 3 coverage smoothed by the 5 x 5 kernel, without renormalising at the border. 0 or
// COLOUR_PLANE_NO_STROKE.
int WeightsFromSubPixel(const uint8_t* binary, int stride, int binaryWidth, int binaryHeight, int w, int h,
                        float* weights);
// Draws the text weights of a plane again with the stroke edges at half the contrast between the known
// background and the ink the weights give, smoothed or not, whichever fits the plane (see the source).
// 0, or 1 when out of memory.
int RedrawTextWeights(const BITMAPINFOHEADER* plane, float* weights, const RGBHSI& background);
// Narrows rect (plane coordinates) on each side to just before the nearest heavy-weight row or column
// beyond the character; never smaller than the character.
void SearchValidMargin(const float* weights, int rowLength, const VUMOOCR_AREA* charArea, VUMOOCR_AREA* rect);
// The ink of the rectangle into the slot (color_set 1); background may be null (then estimated).
// 0, or 1 when the palette refuses the colour.
int Calc_gBgW_Area(const BITMAPINFOHEADER* plane, const float* weights, const VUMOOCR_AREA* rect,
                   COLOR_REF* slot, const RGBHSI* background, COLOR_PALETTE* palette);
int Calc_gBgW_Line(const BITMAPINFOHEADER* plane, const float* weights, const VUMOOCR_AREA* segment,
                   COLOR_REF* slot, const RGBHSI* background, COLOR_PALETTE* palette);
// One channel: kinds 0-2 red, green, blue by least squares of ink and background, 3-5 with the known
// background in *background.
void calc_gbgw_inner(const BITMAPINFOHEADER* plane, const float* weights, const VUMOOCR_AREA* rect, int* ink,
                     int* background, int kind);
}
