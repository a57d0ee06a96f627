// Overhead position search: the flat document on an overhead scan, found from the straight outlines
// of the paper on a reduced working image (edge images, Hough lines, label lines from bent edges,
// rectangles of four lines, corners). All coordinates inside the chain are working-image pixels.
// Results: 0, kKelvaErrParam (-1), kKelvaErrMemory (-2), kDigErrNotFound (-3).
#pragma once

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>
#include <QvSvcImgFrmwk/QvSvcPipeline.h>

#include <cstdint>
#include <vector>

extern "C" {
// The corners of the one flat document on a 24-bit overhead scan; pos is written only on success.
int32_t KelvaDigGetPos(KELVAIMG* src, KELVADIGPOS* pos);
// As KelvaDigGetPos, looking only inside an upright area (UL x, UL y, UR x and DL y are read).
// An empty area or one wholly off the image is refused with -1.
int32_t KelvaDigGetPosArea(KELVAIMG* src, KELVADIGPOS* area, KELVADIGPOS* pos);
// Describes the upright cut of a position (size, depth 24, resolution); its pixel pointer stays null.
int32_t KelvaDigGetPrm(KELVAIMG* src, KELVAIMG* dst, KELVADIGPOS* pos);
// Fills the cut described by KelvaDigGetPrm for the same position; white where the scan has nothing.
int32_t KelvaDigCrop(KELVAIMG* src, KELVAIMG* dst, KELVADIGPOS* pos);
}

namespace qvfw::dig {

constexpr int32_t kDigErrNotFound = -3; // no document: too few lines, no rectangle, corners too close

// One connected component of a labelled bitmap; bounds inclusive.
struct LabelInfo {
    int16_t label, left, top, right, bottom;
};

constexpr int kMaxLineParts = 20;

// A line x·cos(theta) + y·sin(theta) = rho (degrees; theta 0 vertical, 90 horizontal).
struct LineXY {
    int32_t vote = 0;
    double theta = 0, rho = 0;
    double slope = 0, intercept = 0; // y = slope·x + intercept
    bool vertical = false;           // x = constant
    double x = 0;
    int32_t type = 0; // 0 Hough line, 1 along the top border, 2 from labels, 10 disabled
    int32_t count = 0;
    int16_t segment[kMaxLineParts][4] = {}; // start x, start y, end x, end y
    LabelInfo label[kMaxLineParts] = {};
};

struct Corner {
    double x = 0, y = 0;
    int32_t vt = 0;
};

struct EdgeVt {
    int32_t inside = 0, before = 0, after = 0, gap = 0, span = 0;
};

struct RectLine {
    LineXY U, D, L, R;
    Corner UL, UR, DL, DR;
    int32_t rectVt = 0;
};

using Lines = std::vector<LineXY>;
using Rects = std::vector<RectLine>;
using LabelList = std::vector<LabelInfo>;

// A working image that owns its packed pixels; img.pData points into px.
struct DigImage {
    KELVAIMG img{};
    std::vector<uint8_t> px;
    DigImage() = default;
    DigImage(const DigImage&) = delete;
    DigImage& operator=(const DigImage&) = delete;
    DigImage(DigImage&&) = default;
    DigImage& operator=(DigImage&&) = default;
    // Packed rows of the given depth (1, 8, 16 or 24), zero-filled, rectangle the whole image.
    void make(int32_t width, int32_t height, int32_t depth, int32_t xres, int32_t yres, int32_t order);
    uint8_t* row(int32_t y) const { return img.pData + ptrdiff_t(y) * img.nLineBytes; }
};

// Millimetres in whole pixels at a resolution.
inline int32_t Mm(int32_t res, double factor) {
    return int32_t(res * factor);
}
constexpr double k1mm = 0.03937007874015748, k2mm = 0.07874015748031496, k5mm = 0.1968503937007874,
                 k6p5mm = 0.2559055118110236, k10mm = 0.3937007874015748, k20mm = 0.7874015748031497;

// Base image and edges.
int32_t GetReduceImage(const KELVAIMG& src, DigImage& dst, int32_t factor);
int32_t KelvaGetBaseImageMain(const KELVAIMG& src, DigImage& dst, int32_t factor, int32_t cell, double gamma);
int32_t KelvaGetEdgeMain(const KELVAIMG& src, DigImage& edgeH, DigImage& edgeV, int32_t threshold);
int32_t GetBwImage(const KELVAIMG& edge, DigImage& bw);
int32_t calcLabeling(const KELVAIMG& bw, DigImage& labels, LabelList& list);
void RmvEdgeArea(KELVAIMG& edge, const KELVADIGPOS& area, int32_t factor);
// Label number at a pixel of a 16-bit label image.
inline uint16_t LabelAt(const KELVAIMG& labels, int32_t x, int32_t y) {
    return reinterpret_cast<const uint16_t*>(labels.pData + ptrdiff_t(y) * labels.nLineBytes)[x];
}

// Lines.
int32_t KelvaGetLineMain(const KELVAIMG& edgeH, const KELVAIMG& edgeV, Lines& linesH, Lines& linesV);
void calcLineToHough(LineXY& line);
int32_t KelvaGetCurveMain(const KELVAIMG& edgeH, DigImage& labels, Lines& labelLines);
int32_t KelvaRmvLineMain(const KELVAIMG& edgeH, const KELVAIMG& labels, Lines& curves, Lines& linesH);

// Rectangles and corners.
int32_t getCorner(const LineXY& a, const LineXY& b, Corner& c);
int32_t GetRectLineMain(const KELVAIMG& base, const KELVAIMG& edgeH, const KELVAIMG& edgeV, Lines& linesH,
                        Lines& linesV, Rects& rects);
int32_t GetAdjustLineMain(const KELVAIMG& edgeH, const Lines& linesV, Rects& rects);
int32_t calcCorner(RectLine& rect);
int32_t GetPointAdjust(const KELVAIMG& base, const KELVAIMG& labels, Rects& rects);
int32_t GetPointRectMain(const KELVAIMG& base, const KELVAIMG& labels, Rects& rects, int32_t factor,
                         KELVADIGPOS& pos);

// The whole chain; with area, only edges inside it count. pos is written only on success.
int32_t DigGetPos(const KELVAIMG& src, const KELVADIGPOS* area, KELVADIGPOS& pos);

} // namespace qvfw::dig
