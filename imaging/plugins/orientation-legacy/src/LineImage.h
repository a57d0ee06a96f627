// The image of one text line for reading in four directions: cut out of the reduced page when the line
// is thick there, else cut again from the page at a resolution that leaves it about 20 pixels thick,
// binarised once more, cut to a sensible length and checked for being real text.
#pragma once

#include "Identify.h" // TEXT_IMAGE
#include "TextLine.h" // TEXTLINE

#include <cstdint>

namespace tryzarn {

inline constexpr int32_t kLineImageNoMemory = 0xFFFF;
// Methods of the n-line form.
inline constexpr int32_t kLineImageReduced = 1;
inline constexpr int32_t kLineImageHighContrast = 2;
inline constexpr int32_t kLineImageLowContrast = 3;

// The largest step k below `factor` that leaves a line `thickness` reduced pixels thick more than 20
// pixels thick at full resolution; 1 when none does.
int32_t DownSampling(int32_t factor, int64_t thickness);

// The line image of `line` into `record` (its images made with new[], released with ReleaseLineImage).
// `page` holds the rows of the W x H grey page, `layer` and `reference` those of the reduced binary page
// after and before noise removal (0 ink), `grey` those of the reduced grey page (Wr x Hr, reduced by
// `factor`). 0, or kLineImageNoMemory with no image made.
int32_t original_text_line_extraction(uint8_t* const* page, int32_t W, int32_t H, uint8_t* const* layer,
                                      uint8_t* const* reference, uint8_t* const* grey, int32_t Wr, int32_t Hr,
                                      int32_t factor, const zarn::TEXTLINE& line, zarn::TEXT_IMAGE* record);

// The same with a bad-layer test and a contrast-dependent binarisation; `lines` is the number of lines
// of the page in the line's direction. The method used, or 0 for a bad layer or when memory ran out.
int32_t original_text_line_extraction_Helvo_nline_v1(uint8_t* const* page, int32_t W, int32_t H,
                                                     uint8_t* const* layer, uint8_t* const* reference,
                                                     uint8_t* const* grey, int32_t Wr, int32_t Hr,
                                                     int32_t factor, const zarn::TEXTLINE& line,
                                                     zarn::TEXT_IMAGE* record, int32_t lines);

void ReleaseLineImage(zarn::TEXT_IMAGE& record);

} // namespace tryzarn
