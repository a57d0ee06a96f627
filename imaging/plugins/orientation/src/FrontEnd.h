// The orientation front end: each chosen text line cut out into a line image, and the page decision
// that scores, weighs and orders the lines of both directions and reads them, a second time on the
// inverted page when the first reading is not convincing.
#pragma once

#include "CnnOrient.h"
#include "Identify.h"
#include "TextDetect.h"

#include <cstdint>

namespace zarn {

// ---- Line images ----

// The line image of one line into `record` (its buffers allocated with new[], released by the
// caller): 0, or 65535 when the binarisation failed or memory ran out.
int32_t original_text_line_extraction(void*, uint8_t** pageRows, const uint8_t*, int32_t pageWidth,
                                      int32_t pageHeight, uint8_t** cleaned, uint8_t** raw, uint8_t** grey,
                                      int32_t Wr, int32_t Hr, int32_t scale, TEXTLINE line,
                                      TEXT_IMAGE* record, const char*, const char*, int32_t);

// The n-line form: 1 when the line was cut from the working image, 2 when from the page, 0 when it was
// rejected as mostly noise (65535 when memory ran out).
int32_t original_text_line_extraction_Helvo_nline_v1(void*, uint8_t** pageRows, const uint8_t*,
                                                     const uint8_t*, int32_t pageWidth, int32_t pageHeight,
                                                     uint8_t** cleaned, uint8_t** raw, uint8_t** grey,
                                                     int32_t Wr, int32_t Hr, int32_t scale, TEXTLINE line,
                                                     TEXT_IMAGE* record, int32_t selected, const char*,
                                                     const char*, int32_t);

// Moves the bottom (right) edge of the cut of a long vertical (horizontal) line to a gap in its ink.
void botboundary_check_margin(uint8_t** rows, int32_t, int32_t height, tagRECT& cut, int32_t margin,
                              tagRECT line);
void rightboundary_check_margin(uint8_t** rows, int32_t width, int32_t, tagRECT& cut, int32_t margin,
                                tagRECT line);

// Hook for bar-code-like parts of a line image; leaves the image as it is. 0, or 0xFFFF.
int barcode_removal(TEXT_IMAGE* record);

// Frees a record's images.
void ReleaseTextImage(TEXT_IMAGE& record);

// ---- The page decision ----

struct AD_OUTPUT {
    int32_t v[15];
};
// Positions of the answer (0-based) that are read or diagnosed.
enum AdOutputIndex : int {
    kAdVerdict = 0,
    kAdConfidence = 2,
    kAdDirection = 4,
    kAdFirstDirection = 5,
    kAdSecondDirection = 6,
    kAdFirstExtractions = 7,
    kAdSecondExtractions = 8,
    kAdFirstResult1 = 9,
    kAdFirstResult2 = 10,
    kAdFirstResult3 = 11,
    kAdLanguage = 14,
};

// The answer of a code other than 0: the failing step's code, 0xFFFF for memory or the page
// preparation, -10000 when the merged lines do not add up.
constexpr int32_t kFrontEndNoMemory = 0xFFFF;
constexpr int32_t kFrontEndMergeMismatch = -10000;

// Decides the direction of a grey page; `out` (zeroed by the caller) is filled in every case.
int32_t auto_orientation_Helvo_v2(const STRONGCLASSIFIER* detector, CnnEngine* net1, CnnEngine* net2, void*,
                                  CnnEngine* net3, CnnEngine* net4, const uint8_t* grey, const uint8_t*,
                                  int32_t width, int32_t height, int32_t rowBytes, int32_t resolution,
                                  int32_t lineLimit, AD_OUTPUT* out, const char*, const char*, int32_t);

// The shell's entry: direction, confidence value and language class of the page.
int32_t auto_page_direction_detection_Helvo3(const STRONGCLASSIFIER* detector, CnnEngine* const nets[4],
                                             void*, const uint8_t* grey, const uint8_t* second, int32_t width,
                                             int32_t height, int32_t rowBytes, int32_t, float, int32_t*,
                                             int32_t* direction, int32_t* confidence, float*, uint64_t,
                                             const char*, const char*, int32_t, int32_t* language);

} // namespace zarn
