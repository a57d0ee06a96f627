// The straight-segment detector of the line path: an a-contrario line-segment detector over the
// half-resolution grey book region, in single precision. Text rows give many short, nearly
// horizontal segments, which the grouping chains into curved lines.
#pragma once

#include <cstdint>

namespace dewarp {

// One segment: its two end points, then a word nobody reads.
struct stLineSeg {
    float x1, y1, x2, y2;
    float reserved;
};

// A set of segments. The detector allocates both the record (new) and the array (new[]); the caller
// releases them with FreeLines.
struct lines {
    int32_t iSegNum;
    stLineSeg* pSeg;
};
void FreeLines(lines* set);

// A pixel of a region.
struct point {
    int32_t x, y;
};

// The oriented rectangle of a segment candidate.
struct lrect {
    float x1, y1, x2, y2; // end points of the centre line
    float cx, cy;         // centre
    float dx, dy;         // direction's cos and sin
    float theta;          // direction
    float prec;           // angle tolerance
    float p;              // probability of an aligned pixel
    float width;          // at least 1
};

// The pixels a rectangle covers, column by column.
struct nextpoint {
    int32_t x, y;
    float ys, ye;
    float vx[4], vy[4];
};

// Angles of pixels without a usable gradient.
constexpr float kNoAngle = -10000.0f;

// Segments of a grey image (rows of `width` bytes) sub-sampled by `scale` (0 < scale <= 1); their end
// points are given back in the image's pixels, shifted by one. Throws -8194 "parameter error" for a
// null image, a size outside 1 .. 19999 or a scale outside (0, 1].
lines* LineDetector(const unsigned char* image, int width, int height, float scale);

// Gaussian sub-sampling into floor(width * scale) x floor(height * scale) floats (`out` has room).
void GetSmImage(const unsigned char* image, int width, int height, float* out, int& outWidth, int& outHeight,
                float scale);
// Gradient angle and magnitude of every pixel, and the pixels above the magnitude threshold ordered
// by magnitude, strongest bin first (`xs`, `ys` have room for width * height entries).
void GetEdgeImage(const float* plane, int width, int height, float* angles, float* magnitudes, int* xs,
                  int* ys, int& count);
// Grows a region of aligned angles from the seed, marking its pixels used.
void LineRegion(const float* angles, int width, int height, int seedX, int seedY, unsigned char* used,
                point* region, int& size, float& angle, float tolerance);
// The rectangle of a region.
void LinePos(const float* magnitudes, int width, int height, const point* region, int size, float angle,
             lrect* rect, float prec, float p, float& rectWidth);
// Tightens a region whose rectangle is too sparse; false when nothing usable is left.
bool LineSeg(int width, int height, point* region, int& size, const float* magnitudes, float angle,
             float& rectWidth, lrect* rect, unsigned char* used, float prec, float p, const float* angles);
// Improves the rectangle and gives its -log10 NFA.
float LineValidate(lrect* rect, const float* angles, int width, int height, float logNT, float logEps);
// -log10 NFA of a rectangle.
float LineScore(const lrect* rect, const float* angles, int width, int height, float logNT);

// The rectangle iterator; firstp allocates it, the caller deletes it.
nextpoint* firstp(const lrect* rect);
void nextp(nextpoint* it);
bool lastp(const nextpoint* it);

// |angle at index - angle|, wrapped; 100000 where the pixel has no angle.
float AngleDifference(int index, const float* angles, float angle);
// -log10 NFA of k aligned pixels among n, each aligned with probability p.
float FalseValue(int n, int k, float p, float logNT);
// Log of the binomial term C(n, k) p^k (1 - p)^(n - k).
float binterm(int n, int k, float p);
// Log of the gamma function.
float lgg(float x);

} // namespace dewarp
