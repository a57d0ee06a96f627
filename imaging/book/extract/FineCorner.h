// The fine corner search: each book corner moved onto the point of the traced top or bottom edge where
// the page's side edge meets it, one side of the book at a time.
#pragma once

#include "qv/book/libdewarp.h"

#include <cstdint>
#include <vector>

namespace dewarp {

// One stretch of a traced edge near a corner, with its search region, patches and candidates.
struct stParamPageCorner {
    // The stretch's rectangle in page pixels. Adding region_left and region_top to a local point
    // gives back its place on the page.
    int region_left = 0, region_right = 0, region_top = 0, region_bottom = 0;
    // region_width is also the row stride of edge_patch: local column c of row r sits at r *
    // region_width + c.
    int region_width = 0, region_height = 0, region_area = 0;
    // Both lists hold the same points under the same index, path_points in page pixels and
    // local_points relative to region_left and region_top.
    std::vector<tagPOINT> path_points, local_points;
    int point_count = 0;
    // In edge_patch the value 0 marks an edge pixel; DelCndByForeNum counts the zeros.
    std::vector<unsigned char> gray_patch, edge_patch;
    bool is_left = true, is_top = true;
    // Change of x per row along the side edge: 0 is upright, and 0.02 moves 20 pixels sideways
    // over 1000 rows.
    double skew = 0;
    // Indices into path_points and local_points. The search takes entry 0 whenever it needs a
    // single corner, so order matters. Only the first candidate_count entries count; the vector
    // can be longer, and its spare room decides whether another candidate may be added.
    std::vector<int32_t> candidates;
    int candidate_count = 0;
    // Page pixels times this give pixels of the reduced cover picture. CheckCover sets it on both
    // records and CountLineRgnPixels reads it from the record of the opposite edge.
    double cover_scale = 1;
};

// ---- Record preparation and candidates ----
int PathRegionRange(int width, int height, const tagPOINT* points, int count, bool isTop,
                    stParamPageCorner* rec);
// x1 and y1 are inclusive, so out needs (x1 - x0 + 1) * (y1 - y0 + 1) bytes.
void CopyGrayPatch(const unsigned char* image, int width, int height, bool colour, int x0, int x1, int y0,
                   int y1, unsigned char* out);
void GradientVertical(int w, int h, const unsigned char* grey, unsigned char* out);
void ImageThresholding(int w, int h, const unsigned char* image, double ratio, unsigned char* out);
void RemoveNoise(const unsigned char* copy, int w, int h, bool isLeft, unsigned char* out);
void GrayBinaryErosion(int w, int h, const unsigned char* gradient, bool isLeft, double ratio,
                       unsigned char* out);
int GrayToBinary(const unsigned char* image, int width, int height, bool colour, stParamPageCorner* rec);
int ImageEdgeSkew(const unsigned char* image, int width, int height, bool colour, stParamPageCorner* rec);
int EvaluateSkew(int w, int h, const unsigned char* map, bool horizontal, double* angle);
// top and bottom are the skews of the two records of one side; reference is the dx/dy slope
// between their reference points. The caller skips the call when those points share a row, as the
// slope would divide by zero.
int ValidateSkew(double* top, double* bottom, double reference);
int DetectCandidateCorner(int halfWidth, int bandLength, int offset, stParamPageCorner* rec);
int PathPntHist(int halfWidth, int bandLength, int offset, const stParamPageCorner& rec, int* counts);
int CalHistThresh(const int* counts, int n, int* threshold);
int PathCandidatePoint(const int* counts, int n, int threshold, stParamPageCorner* rec);

// ---- Candidate measures ----
int CheckInsideLine(const stParamPageCorner& rec, int p, double* share, double line[2]);
int CalBotAngleMeasure(const stParamPageCorner& rec, int p, double* departure);
int CheckInsideCorner(const stParamPageCorner& rec, int p, bool* inside);
int CalCandPntDist(const tagPOINT* points, int count, const int32_t* candidates, int candidateCount,
                   int* gaps);
int SelValidCandidate(stParamPageCorner* rec);
int ValidCornerProb(const stParamPageCorner& rec, int position, bool* valid);
int CalEdgePointRatio(const stParamPageCorner& rec, int position, double* density);
int CalLineSmooth(const tagPOINT* points, int first, int last, double* residual);
int CalIntensityDif(const stParamPageCorner& rec, int p, double* change);
int PathRegionIntensity(const stParamPageCorner& rec, int first, int last, int band, int bins,
                        int* brightness);
int CheckCornerCorrect(const stParamPageCorner& rec, int p, bool* ok);
int PathUniformMeasure(const stParamPageCorner& rec, int p, const double line[2], double* share);
int CheckCornerPos(const stParamPageCorner& rec, int p, double* ratio);
int CheckOutSideCndPntRatio(const stParamPageCorner& rec, int p, double* ratio);

// ---- Side edge tracking ----
int DetectImageBound(const unsigned char* image, int width, int height, bool colour, stParamPageCorner A,
                     stParamPageCorner B, bool downwards, int* result);
int FindBoundary(const unsigned char* cost, int w, int h, tagPOINT start, int targetRow,
                 const std::vector<int>& lo, const std::vector<int>& hi, std::vector<tagPOINT>& trace);
// Rewrites entries of lo and hi in place, so both must already hold one entry per row.
int GetTrackRange(int w, int h, tagPOINT point, double slope, int length, bool downwards,
                  std::vector<int>& lo, std::vector<int>& hi);
int TrackBoundary(const unsigned char* cost, int w, int h, tagPOINT start, bool downwards, double startSlope,
                  bool* ok, double line[2]);
int EnhanceInsideGrad(unsigned char* cost, int w, int h, bool left);

// ---- Cover check and pairing ----
int CheckCover(const unsigned char* image, int width, int height, bool colour, stParamPageCorner* A,
               stParamPageCorner* B, bool* cover, int indices[2]);
int CountLineRgnPixels(const unsigned char* map, int width, int height, tagPOINT point, double skew,
                       bool isLeft, const stParamPageCorner& other, double densities[2]);
// Mode 0 tries only A's first candidate, mode 1 only B's first, and mode 2 every pair. When no
// pair fits, indices keep the caller's values, so set a fallback first.
int SelSameSideCorner(const stParamPageCorner& A, const stParamPageCorner& B, double limit, int mode,
                      int indices[2]);
int CndSlope(const stParamPageCorner& rec, tagPOINT anchor, std::vector<double>& slopes);
// slopes is matched to the candidates by position, so it must come from CndSlope on the same
// unchanged list.
int DelCndByForeNum(stParamPageCorner* rec, const std::vector<double>& slopes);
int AddBotCandCorner(stParamPageCorner* B, bool* added);
int CosineAngle(tagPOINT at, tagPOINT a, tagPOINT b, double* cosine);

// ---- The search ----
int SameSideCorner(const unsigned char* image, int width, int height, bool colour, const tagPOINT* top,
                   int topCount, const tagPOINT* bottom, int bottomCount, bool left, int indices[2],
                   bool found[2]);
// index is -1 when no path point lies closer than count pixels.
int BoundPntIntersect(const tagPOINT* path, int count, tagPOINT point, int* index);
int FourCornerRef(const tagPOINT* top, int topCount, const tagPOINT* bottom, int bottomCount,
                  const tagPOINT corners[4], int refs[4]);
// corners: top-left, top-right, bottom-left, bottom-right, in and out; found: per corner.
int fine_corner(const unsigned char* image, int width, int height, bool colour, const tagPOINT* top,
                int topCount, const tagPOINT* bottom, int bottomCount, tagPOINT corners[4], bool found[4]);

} // namespace dewarp
