// Geometry of the sheet-fed crop search: the reduced working image, lines in the line frame
// (X = column, Y = -row), corner and line ordering, half turns and the sine/cosine table.
#pragma once

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <cstdint>

namespace qvfw::crop {

struct STRTLINE {
    double slope = 0;     // a in Y = a·X + b
    double intercept = 0; // b
    bool vertical = false;
    double x = 0; // column of a vertical line
};

struct SINCOS {
    double sin;
    double cos;
};
constexpr int kSinCosEntries = 1800; // tenths of a degree, 0 .. 179.9
// The table lives in the framework's state, so that the framework's reset releases it too.
SINCOS* SinCosTable();

// Reduced copy of src at dst's resolution (0: 100 dpi, written back), pixel by pixel; dst->nDepth
// chooses the pixel size; with `table` every copied byte goes through it (as DoInvGamma would after).
// 0; -1 when src is below the target resolution; -2 out of memory.
int32_t GetMiniImg(const KELVAIMG* src, KELVAIMG* dst, const uint8_t* table = nullptr);
void DoInvGamma(KELVAIMG* img);
extern const uint8_t gbyInvG18[256];

// Intersection in the line frame (truncated): 0, or 1 for parallel lines (pt unchanged).
int32_t GetXPoint(STRTLINE l1, STRTLINE l2, tagPOINT* pt);
// Corners (upper left, lower left, lower right, upper right; line frame) of four lines: 0 or -4.
int32_t GetAllXPoints4(const STRTLINE* lines, tagPOINT* corners);
// Corners in rows into upper left, lower left, lower right, upper right.
void SortXPoints(tagPOINT* corners);
// Lines into left, bottom, right, top: 0 or -4.
int32_t SortStraightLine(STRTLINE* lines);
// Distances of a point (x, row) to a line; GetDistance2 is negative inside the side's line.
double GetDistance(tagPOINT pt, STRTLINE line);
int32_t GetDistance2(tagPOINT pt, STRTLINE line, int32_t side);
// Moves a line through a point (x, row), keeping its slope.
void MoveLineOnPnt(tagPOINT pt, STRTLINE* line);
// Lines through a point given in the line frame.
void GetOrthogonalLine(tagPOINT pt, STRTLINE line, STRTLINE* out);
void GetParallelLine(tagPOINT pt, STRTLINE line, STRTLINE* out);

// Half turns of an 8- or 24-bit image in place, of a position about an image, of a condition code.
void rotation180(KELVAIMG* img);
void rotation180_pt4(KELVADOCPOS* pos, const KELVAIMG* img, bool rowsNegated);
void rotation180_CondFlag(int32_t* code);

// Computes the sine/cosine table afresh: 0, or -2 out of memory.
int32_t MakeSinCosTbl();
// Releases the table, so that the next search builds it again. Returns true.
bool DisposeModule();

} // namespace qvfw::crop
