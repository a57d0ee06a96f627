// Two-stage sub-pixel binarisation: a mask at the source resolution decides where ink may be, a
// sub-pixel method draws the final image enlarged by the factor f.
#pragma once

#include "binarize/BinImage.h"

#include <cstdint>

namespace glyphread::binarize {

// Removes labels of at most 12 pixels whose mean outline strength (0 on the area border, else the
// given strength) is below the edge minimum. Returns the labelling's 0 or 8, kBinNoMemory, or
// kBinRefused for any other labelling failure.
int32_t removeWeakSpecks(uint8_t* mask, int32_t w, int32_t h, float edgeMin,
                         int32_t (*strength)(const void* context, int32_t x, int32_t y), const void* context);
// The same with the Sobel strength of the grey image.
int32_t removeWeakSpecksSobel(const GreyArea& grey, uint8_t* mask, float edgeMin);

} // namespace glyphread::binarize

extern "C" {
// The floats after the image pointer form two sets of three: k, deltaMin, spare, then k2,
// deltaMin2, spare2. With C linkage the linker does not compare parameter types, so a caller that
// declares this function itself must repeat the order exactly.
int32_t NDG_SPNibFast(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window, int32_t window2,
                      int32_t factor, uint8_t** image, float k, float deltaMin, float spare, float k2,
                      float deltaMin2, float spare2, int32_t* outW, int32_t* outH, int32_t* outStride,
                      int32_t left, int32_t top, int32_t right, int32_t bottom);
// The second set of floats is reduced to k2, so outW follows it directly. A call written for
// NDG_SPNibFast has two arguments too many here.
int32_t NDG_SPOtsu(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window, int32_t window2,
                   int32_t factor, uint8_t** image, float k, float deltaMin, float spare, float k2,
                   int32_t* outW, int32_t* outH, int32_t* outStride, int32_t left, int32_t top, int32_t right,
                   int32_t bottom);
// The parameter types match NDG_SPOtsu one for one, so exchanging the two names in a call compiles
// without a diagnostic.
int32_t NDG_TSubNibFast(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window,
                        int32_t window2, int32_t factor, uint8_t** image, float k, float deltaMin,
                        float spare, float k2, int32_t* outW, int32_t* outH, int32_t* outStride, int32_t left,
                        int32_t top, int32_t right, int32_t bottom);
// The third float is edgeMin, in the position where NDG_SPOtsu has spare. The types are equal, so
// an argument list copied from there compiles but gives that value a different role.
int32_t EdgeNib_SPOtsu(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window, int32_t window2,
                       int32_t factor, uint8_t** image, float k, float deltaMin, float edgeMin, float k2,
                       int32_t* outW, int32_t* outH, int32_t* outStride, int32_t left, int32_t top,
                       int32_t right, int32_t bottom);
// Six floats as in NDG_SPNibFast, with edgeMin third and spare last.
int32_t EdgeNib_SPNibFast(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window,
                          int32_t window2, int32_t factor, uint8_t** image, float k, float deltaMin,
                          float edgeMin, float k2, float deltaMin2, float spare, int32_t* outW, int32_t* outH,
                          int32_t* outStride, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The image pointer comes after k2 here, not before the floats. block and devMin are neighbours
// that convert into each other implicitly, so exchanging them still compiles.
int32_t BlkOtsu_SubPixel_Otsu(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t block,
                              float devMin, int32_t window2, int32_t factor, float k2, uint8_t** image,
                              int32_t* outW, int32_t* outH, int32_t* outStride, int32_t left, int32_t top,
                              int32_t right, int32_t bottom);
// Takes the same list as BlkOtsu_SubPixel_Otsu, type for type.
int32_t BlkOtsu_TSubNibFast(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t block,
                            float devMin, int32_t window2, int32_t factor, float k2, uint8_t** image,
                            int32_t* outW, int32_t* outH, int32_t* outStride, int32_t left, int32_t top,
                            int32_t right, int32_t bottom);
// deltaMin2 and spare are inserted between k2 and the image pointer, which shifts the outputs and
// the area by two places against the other block variants.
int32_t BlkOtsu_SubPixel_NiblackF(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t block,
                                  float devMin, int32_t window2, int32_t factor, float k2, float deltaMin2,
                                  float spare, uint8_t** image, int32_t* outW, int32_t* outH,
                                  int32_t* outStride, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom);
// The one entry point without left, top, right and bottom, and without a first window or block
// size. Its four floats stand between outW and outH, so the output pointers are not adjacent as
// they are in the functions above.
int32_t BinarizeMobile(const BITMAPINFOHEADER* header, const uint8_t* pixels, int32_t window2, int32_t factor,
                       uint8_t** image, int32_t* outW, float spare1, float spare2, float spare3, float k2,
                       int32_t* outH, int32_t* outStride);
}
