// The measuring steps of layout analysis: whether a figure region is a block of text, the
// character size of a page, the background regions (bases) of an inverted page with their
// containment and the elements that fall in each, and the scaling of one-bit pages.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "glyphread/VumoOcr.h"
#include "regions/ryouiki/Element.h"

#include <stdint.h>

GR_BEGIN_C

// The bases lying directly inside one base.
typedef struct tagBaseContain {
    int32_t count;
    int32_t* indices; // ascending; tracked-allocator block, null when empty
} BaseContain;

// Verdict 1 when the rectangle of the page (rows of (width + 7) / 8 bytes) holds text. 0, 1 when
// memory runs out, or the code of the profile routine.
GR_API int discriminate_textblock(const uint8_t* page, int width, int height, int left, int top, int right,
                                  int bottom, int* verdict);
// The regularity ratio of a profile; 0, or 1 when memory runs out.
GR_API int pixel_ratio(const uint16_t* profile, int length, double* ratio);
GR_API void pixel_average(const uint16_t* profile, uint16_t* output, int length);
GR_API int get_interval(const uint16_t* profile, const uint16_t* threshold, uint16_t* histogram, int length,
                        int* total);
GR_API int get_freq_near_max_freq(const uint16_t* histogram, int length);
GR_API int total_interval(const uint16_t* histogram, int count);

// The character size of the page's elements (55 without elements); 0 or an error word.
GR_API uint32_t CalcCharSize(const Elemset* elements, int* size);
// Keeps the bases whose sides are both at least twice the character size (moved to the front) and
// lists the bases directly inside each. 0 or 0x10001.
GR_API uint32_t MakeContainSmallRemoved(LB* bases, uint16_t* count, int charSize, BaseContain** contain,
                                        int32_t* containCount);
GR_API void FreeBaseContain(BaseContain* contain, int32_t count);
// Merges near-identical bases and gives each base the copies of the elements that lie in it and in
// none of its contained bases. 0 or 0x10001; the sets are the caller's (DelElemsetList, GR_FREE).
GR_API uint32_t DivideBase_set2(const Elemset* elements, const BaseContain* contain, LB* bases,
                                uint16_t count, int scale, int32_t* setCount, Elemset** sets);
// The same without merging; only the non-empty sets, each a count and an array of element copies.
typedef struct tagBaseElements {
    uint16_t count;
    Element* elements;
} BaseElements;
GR_API uint32_t DivideBase_set(const Elemset* elements, const BaseContain* contain, const LB* bases,
                               uint16_t count, int scale, int32_t* outCount, BaseElements** out);

// Nearest-neighbour scaling of one-bit pages (rows of ((width + 31) / 32) x 4 bytes); 0, or 14 when
// the depths differ.
GR_API int norm2_fast(const uint8_t* source, int sourceWidth, int sourceHeight, int depth,
                      uint8_t* destination, int destinationWidth, double scale, int destinationHeight,
                      int destinationDepth);
GR_API int norm2_fast_org(const uint8_t* source, int sourceWidth, int sourceHeight, int depth,
                          uint8_t* destination, int destinationWidth, double scale, int destinationHeight,
                          int destinationDepth);

// Reductions of a binary image record to about 100 or 200 dpi: any black pixel of a block makes
// the output pixel black. 0, or 1 when memory runs out.
GR_API int Make100DPIImage(const VUMOOCR_IMAGE* image, int* width, int* height, uint8_t** bits,
                           int* resolution, int* factor);
GR_API int Make200DPIImage(const VUMOOCR_IMAGE* image, int* width, int* height, uint8_t** bits,
                           int* resolution, int* factor);

GR_END_C

#ifdef __cplusplus
namespace glyphread::layout {
// A new element (numbered from the calling thread's counter) with the rectangle, kind, state,
// direction and measures of source; it shares no array or link with it. Null when memory runs out.
Element* copyElement(const Element& source);
// Moves the elements of from into to, each once. 0; or 1 when memory runs out, and then from keeps
// only those that did not reach to, so that every element still has one owner.
int moveElements(Elemset& from, Elemset& to);
} // namespace glyphread::layout
#endif
