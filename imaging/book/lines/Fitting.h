// Numeric and drawing helpers of the line detector: the normal-equation solver, polynomial smoothing
// of a line's rows, the float Gaussian, distances, rasterised segments and points drawn into a canvas.
#pragma once

namespace dewarp {

// Cholesky solver of symmetric positive definite systems; keeps nothing between calls. Only the lower
// triangle of A is read; a pivot that is not positive is clamped to 0.
class CMatrix {
public:
    void CholeskyDecomposition(int n, const double* A, double* L);
    void CholeskyDecompositionFloat(int n, const float* A, float* L);
    // -4096; x solves A x = b. An unknown whose pivot is 0 is left at 0.
    int SolveLinearSystem(int n, const double* A, const double* b, double* x);
    int SolveLinearSystemFloat(int n, const float* A, const float* b, float* x);
};

// Least-squares polynomial of the given order through n samples y_k at the abscissae (k + 0.5) / n,
// the values normalised into 0..1; out[k] the fitted values. Equal samples come back unchanged. With
// fewer samples than order + 1 the order is lowered to n - 1.
void PolyFitting(int n, const int* y, double* out, int order);
void PolyFittingFloat(int n, const int* y, float* out, int order);
// A line of a cut sheet: one spanning at least 80 % of the sheet's width, or one the polynomial misses
// by 3.5 pixels somewhere, is smoothed by a Gaussian of sigma 8 instead.
void PolyFittingFloatCutPaper(int width, int n, const int* y, float* out, int order);

double PntsEuclidDist(double x1, double y1, double x2, double y2, double& d);
// The line through p1 and p2 sampled at every integer of x (alongX) or of y, into xs and ys; n the
// sample count. 0, or -1 with nothing written when the points are equal.
int FillXYWith2PntsFloat(const float* p1, const float* p2, bool alongX, float* xs, float* ys, int& n);
// A filled disc into a packed 24-bit image; nothing when the centre is outside. 0.
int DrawPoint(unsigned char* image, int width, int height, int x, int y, int radius, unsigned colour);

} // namespace dewarp
