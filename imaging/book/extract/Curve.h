// The page edge curves: the smoothing fit in a warped abscissa, the raised-page test, and the model
// smoothing that refits all four curves of a traced model.
#pragma once

#include "qv/book/libdewarp.h"

namespace dewarp {

// Solves the symmetric positive definite n x n system by Cholesky decomposition; false when the matrix
// is not positive definite (the solution is then untouched).
bool SolveLinearSystem(int n, double** matrix, const double* rightSide, double* solution);

// The traced path's polynomial fit of order CRV_FIT_ORD, clamped to 0..height-2, into `curve` (which
// may hold the path's own samples).
void PolyFitting(int n, const int* path, double* curve, int height, bool left, bool constrained,
                 int matchedCount, const int* matched, int pageMode);
void BoundCurve(int height, int n, double* curve);
bool PageIsRaised(int n, const int* path, double ratio);
// Checks the four curves (-8192 "invalid points of curve. "), refits each in place and sets the six
// points to the curves' ends.
void model_smooth(tagBOOK_MODEL* model, const tagBOK_CRR_PRM* prm, int width, int height);

} // namespace dewarp
