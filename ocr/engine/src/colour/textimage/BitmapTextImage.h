// Text images from page bitmaps: the colour route over luminance and colour-difference planes, and the
// image utilities it uses.
#pragma once

#include <cstdint>

#include "glyphread/Label.h"
#include "glyphread/TextImage.h"
#include "glyphread/WinTypes.h"

extern "C" {
// Switches of BitmapToTextImg2: stroke emphasis of the binarisation (1) and the background test off (1).
extern int g_tb_binarization_stroke_emphasis;
extern int g_tb_off_background_distinction;

// vumo_ocr_ExtractTextPara without the entry lock, for work that runs on a helper thread of an entry.
int ExtractTextParaUnlocked(unsigned resolution, int width, unsigned height, TEXTIMG_PARA* para,
                            unsigned* outWidth, unsigned* outHeight, unsigned* outSize);
// The bitmap text image without the entry lock. colour, when given, is a 24-bit image of the text
// image's size that the sub-pixel decisions read; reduction 2 finds candidates on planes halved in both
// directions; workers go to the edge step.
uint32_t BitmapToTextImg(const BITMAPINFOHEADER* header, const uint8_t* bits, const uint8_t* colour,
                         unsigned flags, uint8_t* textImage, int reduction, TEXTIMG_PARA para, int workers);
// The form with the single-thread edge step, its edge option (border painting) and the edge-mask switch.
uint32_t BitmapToTextImg2(const BITMAPINFOHEADER* header, const uint8_t* bits, unsigned flags,
                          uint8_t* textImage, int edgeMask, int unused, TEXTIMG_PARA para, int edgeOption);

// Fills the W x H planes of a 1-, 4-, 8- or 24-bit DIB (rows in stored order): luminance
// (306 R + 601 G + 117 B + 512) >> 10, red and green differences from blue halved around 128 (palette
// images leave those two untouched; indices beyond the palette read 255). Returns 0 or
// VUMOOCR_ERR_TEXTIMG_ARGUMENT for a palette larger than the depth allows.
uint32_t MakeTextImagePlanes(const BITMAPINFOHEADER* header, const uint8_t* bits, uint8_t* const planes[3]);

// Small-label removal over three planes: labels below size 2 leave the list (their pixel stays); labels
// up to sizeLimit in extent with at most sizeLimit black pixels and every plane's range at most
// rangeLimit are dropped with their whole rectangle cleared. Returns 0 or 1 when memory runs out.
int rmsmllblF03(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* bits, int w, int h,
                LB* labels, int count, int sizeLimit, int rangeLimit, uint8_t** outBits, LB** outLabels,
                uint16_t* outCount, int isolated);
// Enlarges a one-bit image K times to w x h in place (the old image is freed; kept on failure).
int ExpandEdgeImage(uint8_t** bits, int smallW, int K, int w, int h);
// Scales label rectangles K times, clipped to w x h.
void ExpandEdgeLabel(LB* labels, int count, int w, int h, int K);
// a | b | c, and ((b | c) & ~a) ^ d, byte by byte into a new one-bit image.
int mergepbm3(const uint8_t* a, const uint8_t* b, const uint8_t* c, int w, int h, uint8_t** out);
int mergepbm4(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, int w, int h,
              uint8_t** out);
}
