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
// The coarse paths on the image reduced to the working size, into `coarse` (8 x workSize points).
int get_coarse_model(const unsigned char* image, int width, int height, bool colour,
                     const tagPOINT corners[4], const int* background, int workSize, int maskWidth,
                     tagPOINT*& coarse, int ranges[4][2]);
// The model from the full-resolution paths: the inner boundary first, the outer one when the outline
// model rejects it.
int get_fine_model(const unsigned char* image, int width, int height, bool colour, int workSize,
                   const tagPOINT* corners, const tagPOINT* coarse, const int ranges[4][2],
                   const int* background, tagBOOK_MODEL* model, tagBOK_CRR_PRM* prm);
// The distance of each point from the side line through the matching reference corners.
int EvalCorner(const tagPOINT points[4], const tagPOINT reference[4], double distances[4]);
// Whether b maps onto a, column by column, with one scale and one offset.
bool check_6_points(const int32_t a[6], const int32_t b[6], double ratioTolerance, double offsetTolerance);

} // namespace dewarp
