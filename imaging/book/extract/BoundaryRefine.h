// The small routines that tidy a traced boundary: the part of a path between two corner columns and
// the filling of unset curve samples.
#pragma once

#include "qv/book/libdewarp.h"

namespace dewarp {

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
