// The repair of a traced top or bottom boundary that jumped onto another edge, and the small routines
// around it: the robust line fit, the part of a path between two corner columns, the filling of unset
// curve samples, the peak filter, and the near-vertical side line with its corner projections.
#pragma once

#include "qv/book/libdewarp.h"

#include <cstdint>

namespace dewarp {

// A line A x + B y + K = 0 through the best pair of a robust fit (A = B = K = 0: no line), and the
// fitted x at the pair's rows.
struct tagLine_PRM {
    int32_t nLineA = 0;
    int32_t nLineB = 0;
    int32_t nLineC = 0;
    tagPOINT ptPair1 = {};
    tagPOINT ptPair2 = {};
    tagPOINT ptFit1 = {};
    tagPOINT ptFit2 = {};
};

// The side line of `get_ver_line_4dirs`: x at its upper and lower end, and those ends' rows.
struct dLine {
    double dX1 = 0, dX2 = 0, dY1 = 0, dY2 = 0;
};

// Looks for a sudden jump of a traced top (0) or bottom (1) path on each side of its middle and erases
// the cost image along the stretch that leaves the good line next to it, so that the path can be traced
// again; the jumps' indices go to leftIndex and rightIndex. -4096 when a side was repaired or nothing
// was to be done (another boundary, under 3 points), -4097 when neither side was.
int refine_boundary(unsigned char* cost, int width, int height, int shift, const tagPOINT* unusedPoint,
                    int unusedCount, const tagPOINT* path, int& count, int boundary, int& leftIndex,
                    int& rightIndex);
// Sets the cost to 255 on a vertical run of 2 * halfHeight + 1 pixels centred on each point.
void remove_noise_grad(unsigned char* cost, int width, int height, const tagPOINT* points, int count,
                       int halfHeight);
// The stretch next to [low, high] that leaves the line fitted to it, searched over `length` points
// towards the path's start (left side) or end.
int get_boundary_refine_range(const tagPOINT* path, int count, int& low, int& high, bool leftSide,
                              int length);
// RANSAC with a fixed seed: equal inputs give equal lines.
void EstimateLine(const tagPOINT* points, int count, tagLine_PRM* line);
// Zeroes every value smaller than a neighbour (4 values or more).
template <class T> void remove_non_peak(T* values, int count);
// The meeting point of x = k1 y + m1 and y = k2 x + m2.
void get_inter_point(double k1, double m1, double k2, double m2, double& x, double& y);
// A near-vertical book side through the seed's column range and its upper and lower corner on it.
int get_ver_line_4dirs(const unsigned char* first, const unsigned char* second,
                       const unsigned char* firstCorners, const unsigned char* secondCorners, int width,
                       int height, int seedX, int seedY, bool useFirst, dLine* line);

// The indices of the first and the last point of `path` whose x lies between the x of the two corners,
// searched from range[0] up to the end index range[1] (exclusive). -8192 "??????????????? " when the
// range holds no point at all.
int get_end_ind(const tagPOINT* path, const int range[2], tagPOINT cornerA, tagPOINT cornerB, int* first,
                int* last);

// Fills the invalid samples (outside 0 <= value < limit) of a curve: inner gaps linearly between their
// valid neighbours, the ends with the nearest valid value. -4096 when every sample is valid afterwards,
// -4097 otherwise (nothing is written when no sample is valid).
int fill_empty_curve(double* samples, int count, int limit);

} // namespace dewarp
