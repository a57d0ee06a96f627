// The automatic page-model search: coarse corners on a reduced copy, then the page edges, the spine
// and the side edges traced at full resolution.
#pragma once

#include "qv/book/libdewarp.h"

namespace dewarp {

constexpr int kImageTooSmall = -4102;

// The four outer corners of the book (top-left, top-right, bottom-left, bottom-right) in full-image
// coordinates; kDone, kImageTooSmall for a working image under 50 pixels, or the exception -8192
// "invalid coarse corner" for an implausible outline. `background` receives the mat's grey level.
int get_coarse_corner(const unsigned char* image, int width, int height, bool colour, int targetSize,
                      tagPOINT corners[4], int background[3]);

// Plausibility of coarse corners: kInvalidCorners (and *valid false) for a corner outside the image,
// otherwise kDone with *valid telling whether the outline is large and balanced enough.
int check_corner_valid(const tagPOINT corners[4], int width, int height, bool* valid);

// The fine model from the coarse corners: points and curves of `model`; kDone when a model was set.
int get_shape_model(const unsigned char* image, int width, int height, bool colour, const tagPOINT corners[4],
                    const int background[3], int targetSize, tagBOOK_MODEL* model, tagBOK_CRR_PRM* prm,
                    int maskWidth);

} // namespace dewarp
