// The page edge curves: the smoothing fit in a warped abscissa, the raised-page test, and the model
// smoothing that refits all four curves of a traced model.
#pragma once

#include "qv/book/libdewarp.h"

#include <cstddef>
#include <vector>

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
// The cost matrix of a band: n_cols x n_rows ints, row-major.
struct CostBand {
    int cols = 0, rows = 0;
    std::vector<int> m;
    int& at(int r, int c) { return m[std::size_t(r) * std::size_t(cols) + std::size_t(c)]; }
};

// Re-traces one curve from (ends[0], ends[2]) to (ends[1], ends[3]) (x0 < x1) through the user's extra
// points (`extra` holds all x, then all y) as a cheapest path over the columns of `cost`; `path`
// receives one row per column. True when the path passes through both end points.
bool DynamicPath(int width, int height, const unsigned char* photo, const unsigned char* cost, bool left,
                 bool top, const int ends[4], int extraCount, const int* extra, int pageMode, int* matched,
                 int* matchedCount, int* path, bool raised);
void EnhanceBookTopCurve(CostBand& band);
void EnhanceRaisedBookTopCurve(CostBand& band, int firstRow, int lastRow);
void EnhanceBookBottomCurve(int width, CostBand& band, const unsigned char* photo, int darkLimit,
                            int costLimit);
// Band points: columns and rows relative to the band.
void TriangleRegion(CostBand& band, bool left, bool top, int w6Span, int count, const int* xs, const int* ys,
                    int pageMode);
void UpperRegion(CostBand& band, bool left, int span, int y0, int y1, int imageY0, int imageY1, int count,
                 const int* xs, const int* ys, int pageMode);
void LineRegion(CostBand& band, bool left, int outerColumn, int outerRow, int spineColumn, int spineRow);
void PathRegion(CostBand& band, bool left, int count, int pageMode, int* xs, int* ys);

// Checks the four curves (-8192 "invalid points of curve. " when a sample lies outside 0..height-2),
// refits each in place and moves the four corners to the smoothed curves' outer ends.
int model_smooth(tagBOOK_MODEL* model, const tagBOK_CRR_PRM* prm, int width, int height);

} // namespace dewarp
