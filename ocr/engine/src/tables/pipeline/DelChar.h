// Erasing characters from a colour table image before its ruled lines are searched.
#pragma once

#include "tables/pipeline/PipelineRecords.h"

extern "C" {
// Paints every live character label (id not negative, class 2 or 3) with the colour around it and
// softens it with a Gaussian-weighted mean, in place in colorImage (blue, green, red). flagImage has
// one byte a pixel (info->grayLineBytes a row); pixels with value 1 or 16 set are not background.
void EkDelChar(const EK_LABEL_INFO* labels, const HR_IMAGE_INFO* info, uint8_t* colorImage,
               const uint8_t* flagImage);
}

namespace glyphread::tables {
// The 7 x 7 softening weights, indexed [dy + 3][dx + 3].
const int32_t (&delCharWeights())[7][7];
} // namespace glyphread::tables
