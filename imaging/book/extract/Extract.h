// The automatic page-model search: coarse corners on a reduced copy, then the page edges, the spine
// and the side edges traced at full resolution.
#pragma once

#include "CornerSearch.h"
#include "qv/book/libdewarp.h"

namespace dewarp {

constexpr int kImageTooSmall = -4102;

// The fine model from the coarse corners: points and curves of `model`; kDone when a model was set.
int get_shape_model(const unsigned char* image, int width, int height, bool colour, const tagPOINT corners[4],
                    const int background[3], int targetSize, tagBOOK_MODEL* model, tagBOK_CRR_PRM* prm,
                    int maskWidth);

} // namespace dewarp
