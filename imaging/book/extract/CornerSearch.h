// The coarse corner search and what it stands on: the shared image and line helpers, the fast
// segmentation of the book from its mat, the scanner base's removal, and the book mask's refinement
// into four corners.
#pragma once

#include "qv/book/libdewarp.h"

#include <cstdint>
#include <cstdio>

namespace dewarp {

// ---- Image helpers shared by the searches ----

// Nearest-neighbour resampling into a destination first filled with 255.
void scale_image(const unsigned char* src, int width, int height, bool colour, unsigned char* dst,
                 int newWidth, int newHeight);
// Grey of a blue-green-red image.
void rgb2gray(const unsigned char* src, unsigned char* dst, int width, int height);
// Separable integer Gaussian, in place (grey; the colour form smooths each channel).
void gaussian_blur(unsigned char* image, int width, int height, double sigma);
void gaussian_blur_rgb(unsigned char* image, int width, int height, double sigma);
// The split of a 256-bin histogram with the largest ratio of between- to within-class variance.
int get_threshold(const double* hist, int bins, double total);
// Points scaled by toWidth / fromWidth, truncated and clamped into the target image.
void scale_points(int fromWidth, int fromHeight, int toWidth, int toHeight, tagPOINT* points, int count);
// Closing: runs of `value` at most 2 * length long, away from the ends of their row (column), become
// `fill` (hor_close keeps runs at the ends too with edgeRuns). Dilation: runs of any other value are
// widened by `length` on both sides and written with `fill`.
void hor_close(unsigned char* image, int value, int fill, int width, int height, int length, bool dilate,
               bool edgeRuns);
void ver_close(unsigned char* image, int value, int fill, int width, int height, int length, bool dilate);
void scale_image_gray(const unsigned char* src, int width, int height, bool colour, unsigned char* dst,
                      int newWidth, int newHeight);
// Inclusive rectangles between an image and a packed patch.
int copy_patch_out(const unsigned char* image, int width, int height, bool colour, int left, int top,
                   int right, int bottom, unsigned char* patch);
int copy_patch_in(unsigned char* image, int width, int height, bool colour, int left, int top, int right,
                  int bottom, const unsigned char* patch);
// Square dilation of the 0 pixels at least r from every edge.
int inflate(unsigned char* mask, int width, int height, int r);
// 0 on both sides of every change of value, and where the frame is 0.
void edge_map(const unsigned char* src, unsigned char* dst, int width, int height);
int degamma_correction(unsigned char* image, int width, int height, bool colour, double gamma);
int fopen_s(std::FILE** file, const char* path, const char* mode);
double GetTimeCounter();
// An uncompressed bitmap of 8-bit grey (kind 2, rows of `width` bytes) or 24-bit colour (kind 3, rows
// already padded to 4 bytes); flip 1 stores the last row first, so the file shows the image upright.
// 1 written, 0 not.
int WriteMiddleFile1(unsigned char* data, long width, long height, long kind, long flip, const char* path);
// A JPEG ("jpg": colour pixels read as blue, green, red and left in red, green, blue order; 8, 24 or 32
// bits a pixel) or a 24-bit bitmap ("bmp") file by the path's extension; nothing for another one. 0.
int save_image_to_path(unsigned char* data, int width, int height, int bitsPerPixel, int bytesPerRow,
                       const char* path);
// A packed colour image through save_image_to_path, its rows padded to 4 bytes; -1 for a null path or
// image or a size of 0, else 0.
int save_color_bmp_mac(int width, int height, const unsigned char* pixels, bool flag, const char* path);
// Least squares y = line[0] x + line[1].
int fithorline(const int* xs, const int* ys, int count, double line[2]);
// Gaussian smoothing of count integers, indices clamped at the ends, results truncated.
template <class T> void gauss1d(T* out, const T* in, int count, double sigma);
template <class T> void gauss1d(T* values, int count, double sigma);
// The float form of the line detector: R = (int)(3 sigma), taps for the offsets -(R + 1) .. R + 1, the
// results kept as floats.
template <> void gauss1d<float>(float* out, const float* in, int count, double sigma);
template <> void gauss1d<float>(float* values, int count, double sigma);

// ---- Corner search helpers ----

double EuclideanDistance(const tagPOINT& a, const tagPOINT& b, double* out = nullptr);
int EuclideanDistance(const double* a, const double* b, int n, double* out);
int MahalanobisDistance(const double* v, const double* mean, double** inverseCovariance, int n, double* out);
int FindMaxIdx(const double* values, int n, double* maximum, int* index);
int FindMaxIdx(const double* values, int n, int first, int last, double* maximum, int* index);
int FindMinIdx(const double* values, int n, int first, int last, double* minimum, int* index);
int FindMaxIdx(const int32_t* values, int n, int32_t* maximum, int* index);
int FindMaxMin(const double* values, int n, double* maximum, double* minimum);
int FindMaxMin(const double* values, int n, int first, int last, double* maximum, double* minimum);
int CalCumSumIdx(const double* values, int n, double fraction, int* index);
void MeanSmooth(double* values, int n, int window);
void MeanSmooth(int32_t* values, int n, int window);
void quicksort(int* index, const int32_t* keys, int lo, int hi);
int CosineSim(const double* a, const double* b, int n, double* out);
int HistogramIntersection(const double* a, const double* b, int n, double* out);
int CalPointRange(const tagPOINT* points, int n, int range[4]);
void MidSmooth(int32_t* values, int n, int window);
void Vector1dLinearNorm(double* values, int n);
void Vector2dLinearNorm(double** rows, int rowCount, int columns);
// Line 1 in the vertical form, line 2 in the horizontal form.
int LineIntersection(const double line1[2], const double line2[2], tagPOINT* point);
// Rasterised segments; the caller gives room for the count of points. A segment without extent in the
// stepped direction gives its first point alone.
void GeneratePntsUsingLine(const tagPOINT segment[2], tagPOINT* points, int* count);
void GenerateHorPntsUsingLine(const tagPOINT segment[2], tagPOINT* points, int* count);
void GenerateHorPntsUsingLine(const int range[2], const tagPOINT segment[2], tagPOINT* points, int* count);
void GenerateVerPntsUsingLine(const int range[2], const tagPOINT segment[2], tagPOINT* points, int* count);
int CopyPatch2Gray(const unsigned char* image, int width, int height, bool colour, int x0, int y0, int x1,
                   int y1, unsigned char* patch);
int ThresholdingImage(int width, int height, const unsigned char* grey, double ratio, unsigned char* out);
int RemoveNoise(int width, int height, unsigned char* map);
int EstGrayBgMean(int width, int height, const unsigned char* grey, int strip, int* background);
int Gray2BinaryBg(int width, int height, const unsigned char* grey, int strip, unsigned char* out);
int EstColorBgMean(int width, int height, const unsigned char* image, int strip, int background[3]);
int Color2BinaryBg(int width, int height, const unsigned char* image, int strip, unsigned char* out);
// The entropy skew of the 0 pixels of a binary map, in radians: -4096, or -4097 with fewer than two.
int CalSkewEntropy(int width, int height, const unsigned char* map, bool horizontal, double* angle);
// The same search over the coarse range +-range by step degrees; 0 (angle untouched) with fewer than two
// marked pixels.
int entropySkew(int width, int height, const unsigned char* map, bool horizontal, double range, double step,
                double* angle);

// Least squares v = line[0] u + line[1], the products in 32 bits.
int FitLineMSE(const int32_t* u, const int32_t* v, int n, double line[2]);
// The seeded robust fit: -4096; throws -8194 on a missing array or n < 1.
int FitLineRANSAC(const int32_t* x, const int32_t* y, int n, bool horizontal, double line[2],
                  int32_t* inliers);
// Two-direction gradient, dark on strong edges, the two-pixel frame 255.
void Gray2Gradient(int width, int height, const unsigned char* grey, unsigned char* gradient);

// ---- Coarse corners ----

// The four outer corners of the book (top-left, top-right, bottom-left, bottom-right) in full-image
// coordinates; the segmentation's result, -4102 for a working image under 50 pixels, or the exception
// -8192 "invalid coarse corner" for an implausible outline. `background` receives the mat's colour.
int get_coarse_corner(const unsigned char* image, int width, int height, bool colour, int targetSize,
                      tagPOINT corners[4], int background[3], bool maskOnly = false, bool unused = false);
void get_binary_map(const unsigned char* image, int width, int height, bool colour, unsigned char* map);
int check_corner_valid(const tagPOINT corners[4], int width, int height, bool* valid);
void cal_gray_gradient(int width, int height, const unsigned char* grey, unsigned char* gradient);

// ---- Segmentation and the scanner base ----

// The book mask (0 book, 255 mat) of a colour image, which is smoothed in place.
int fastseg_rgb(unsigned char* image, int width, int height, unsigned char* mask, int background[3],
                bool topOnly);
int fastseg_gray(const unsigned char* image, int width, int height, unsigned char* mask);
int get_background_mean(const unsigned char* image, int width, int height, unsigned char* level);
void GlobalOtsu(int width, int height, const unsigned char* image, unsigned char* out);
int dis_map_binarization(unsigned char* map, int width, int height, int low, int high);
// The level table of the binarization (exposed for its checks).
void dis_map_levels(int low, int high, int step, unsigned char table[256]);
int base_removal_rgb(unsigned char* image, int width, int height, const unsigned char colour[3]);
int base_removal(unsigned char* map, int width, int height, unsigned char fill, int spare);
int remove_gap_gradients(const unsigned char* image, int width, int height, int x0, int x1, int y0, int y1,
                         const unsigned char* reference, unsigned char* cost);

// The scanner base's lower edge (row) and its two parts (four columns); all -1 when no edge is seen.
int base_detection(const unsigned char* image, int width, int height, int* baseRow, int baseColumns[4]);

// ---- Book mask refinement ----

int refine_book_mask(unsigned char* mask, int width, int height, tagPOINT corners[4]);
int remove_bound(unsigned char* mask, int width, int height);
int get_top_boundary(const unsigned char* mask, int width, int height, double lines[2][2], int* split);
int estimate_hor_line(const int* xs, const int* ys, int count, double lines[2][2], int* split);
int fitline_ransac(const int* xs, const int* ys, int count, bool horizontal, double line[2], int* inliers);
int fit_line(const int* xs, const int* ys, int count, double line[2]);
int get_book_height(const unsigned char* mask, int width, int height, const double lines[2][2], int split,
                    int* bookHeight, int* heights, tagPOINT* columnPoints);
int gethist_leftright_pos(const int* heights, int width, int bookHeight, int split, int* left, int* right);
int revise_boundary(const unsigned char* mask, int width, int height, const tagPOINT corners[4],
                    double lines[2][2], int counts[2]);
int detect_corner_valid(const unsigned char* mask, int width, int height, const double sides[2][2],
                        tagPOINT corners[4]);
int detect_corner_invalid(const unsigned char* mask, int width, int height, const double lines[2][2],
                          int split, tagPOINT corners[4]);
int cal_line_point(const unsigned char* mask, int width, int height, const double line[2], bool leftSide,
                   bool fromTop, tagPOINT* point);
int count_forepixels(const unsigned char* mask, int width, int height, const double line[2], int row,
                     bool leftSide, bool downward, int* count);

} // namespace dewarp
