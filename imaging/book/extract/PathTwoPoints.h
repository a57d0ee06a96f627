// One boundary of the book traced as a pixel path between two end points: the cost patch around the
// segment confined to a slanted band along it and to the background's edges, searched for the cheapest
// path; with its thread body, so that the four boundaries can be traced at once.
#pragma once

#include "Frame.h"
#include "qv/book/libdewarp.h"

#include <cstdint>

namespace dewarp {

// The path between `ends` through `cost` (the inverted gradient of the colour image `image`), appended
// to `path` from index `count` on in full-image coordinates; `count` is advanced. Extents: the band's
// room on the low side (above, or left) and on the high side; an edge width of 2 or more confines the
// cost to the background's edges on the boundary's side. `capacity` is the room of `path` in points.
int get_path_2_points(const unsigned char* image, const unsigned char* cost, int width, int height,
                      const int* background, const tagPOINT ends[2], int extentLow, int extentHigh,
                      int edgeWidth, bool horizontal, bool lowSide, bool upStep, bool downStep,
                      tagPOINT* path, int& count, int capacity);

// One boundary's record of a threaded tracing; the caller keeps it until the thread is joined and owns
// the exception it carries.
struct stPath2PointsArg {
    const unsigned char* pbyImg = nullptr;
    const unsigned char* pbyGrad = nullptr;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    int32_t nBkColor[3] = {};
    tagPOINT ptEnds[2] = {};
    int32_t iExtLow = 0;
    int32_t iExtHigh = 0;
    int32_t iEdgeWidth = 0;
    bool bHorizontal = false;
    bool bLowSide = false;
    bool bUpStep = false;
    bool bDownStep = false;
    tagPOINT* pPath = nullptr;
    int32_t nPathNum = 0;     // in: where this path starts in pPath; out: behind its last point
    bool bExitThread = false; // the body runs on a thread of its own, which ends when it returns
    int32_t nResult = 0;
    BookException* pException = nullptr;
    int32_t nPathCapacity = 0; // the room of pPath in points
};
// Runs get_path_2_points from the record; an exception is kept in the record, never thrown.
int get_path_2_points_local(stPath2PointsArg* arg);

// The rectangle left..right x top..bottom (inclusive) of an image as a packed grey patch: from a colour
// image as its grey, written only where the patch does not hold 255 already; from a grey one as it is.
int copy_image_gray(const unsigned char* image, int width, int height, bool colour, int left, int right,
                    int top, int bottom, unsigned char* patch);

// The distance (plus one) from (x, y) to the nearest black pixel in its column within four times the
// incoming width, above or below; unchanged when there is none or the width is not positive.
int auto_boundary_mask_width(const unsigned char* binary, int width, int height, int x, int y,
                             int& maskWidth);

} // namespace dewarp
