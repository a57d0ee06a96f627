// One boundary traced between two end points inside a band along their segment.
#include "PathTwoPoints.h"
#include "BoundaryPath.h"
#include "CornerSearch.h"
#include "OuterEdgeMask.h"
#include "WorkerThreads.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace dewarp {

// Traces one page boundary between two end points and provides helpers for preparing such traces.
// get_path_2_points cuts the cost image down to the segment's rectangle, raises the cost away from
// background edges on the boundary's side, lets find_path search that patch and moves the new
// points back to image coordinates. get_path_2_points_local runs it from an argument struct
// through keepFailure. copy_image_gray extracts a grey patch that can respect a mask, and
// auto_boundary_mask_width adjusts a mask width to the nearest 0 pixel.
int get_path_2_points(const unsigned char* image, const unsigned char* cost, int width, int height,
                      const int* background, const tagPOINT ends[2], int extentLow, int extentHigh,
                      int edgeWidth, bool horizontal, bool lowSide, bool upStep, bool downStep,
                      tagPOINT* path, int& count, int capacity) {
    LibdewarpProfile profile("get_path_2_points");
    if (image == nullptr || cost == nullptr || width <= 0 || height <= 0 || path == nullptr ||
        ends == nullptr)
        DEWARP_PARAM_ERROR();
    // The background colour is read only when edges are wanted, so it may be null for a width
    // below 2.
    if (edgeWidth >= 2 && background == nullptr) DEWARP_PARAM_ERROR();
    const int64_t area = int64_t(width) * height;
    // patch, band and edges take one byte per pixel and colour three, hence six times the area;
    // the full image size covers any clamped rectangle.
    LibDewarpHeapMemory scratch = DEWARP_HEAP(6 * area);
    unsigned char* patch = scratch.data();
    unsigned char* band = patch + area;
    unsigned char* edges = band + area;
    unsigned char* colour = edges + area;
    // count comes in as the number of points already in path. Remembering it lets the final shift
    // touch only the points added by this call.
    const int before = count;
    int pw = 0, ph = 0, left = 0, top = 0;
    get_path_area(cost, width, height, ends, extentLow, extentHigh, horizontal, patch, band, &pw, &ph, &left,
                  &top);
    // The search sees just the patch, so the ends are moved into its coordinates.
    const tagPOINT local[2] = {{ends[0].x - left, ends[0].y - top}, {ends[1].x - left, ends[1].y - top}};
    copy_patch_out(image, width, height, true, left, top, left + pw - 1, top + ph - 1, colour);
    const int border = iniInt("OEM_DIR_BK_EDG_W");
    const size_t patchArea = size_t(pw) * size_t(ph);
    if (edgeWidth >= 2) {
        // Only the background's edges on the boundary's side count, widened across the boundary.
        get_directional_edge(colour, pw, ph, background, edges, (lowSide ? 0 : 1) + (horizontal ? 0 : 2));
        const int widen = edgeWidth / 2;
        if (horizontal)
            ver_close(edges, 255, 0, pw, ph, widen, true);
        else
            hor_close(edges, 255, 0, pw, ph, widen, true, false);
        // Where the patch reaches the image's border the book may run out of the picture: open.
        if (border > 0) {
            if (horizontal && lowSide && top < border)
                std::memset(edges, 0, size_t(std::min(border, ph)) * size_t(pw));
            if (horizontal && !lowSide && height - (top + ph) < border)
                std::memset(edges + size_t(ph - std::min(border, ph)) * size_t(pw), 0,
                            size_t(std::min(border, ph)) * size_t(pw));
            if (!horizontal && lowSide && left < border)
                for (int y = 0; y < ph; ++y)
                    std::memset(edges + size_t(y) * size_t(pw), 0, size_t(std::min(border, pw)));
            if (!horizontal && !lowSide && width - (left + pw) < border)
                for (int y = 0; y < ph; ++y)
                    std::memset(edges + size_t(y) * size_t(pw) + size_t(pw - std::min(border, pw)), 0,
                                size_t(std::min(border, pw)));
        }
        // Pixels away from an edge get 255, the value get_path_area also puts on the patch's first
        // row and column; pixels on an edge keep their cost.
        for (size_t i = 0; i < patchArea; ++i)
            if (edges[i] == 255) patch[i] = 255;
    }
    // The bottom boundary may leave the band; the rectangle still bounds it.
    if (horizontal && !lowSide) std::memset(band, 0, patchArea);
    const int result =
        find_path(patch, pw, ph, local, 2, path, &count, horizontal, upStep, downStep, band, capacity);
    for (int i = before; i < count; ++i) {
        path[i].x += left;
        path[i].y += top;
    }
    return result;
}

// The return value is 0 whatever the trace gives; its result goes to keepFailure. Points and their
// count are written through arg, so arg and the buffers it points to must outlive the call.
int get_path_2_points_local(stPath2PointsArg* arg) {
    keepFailure(arg, [arg] {
        return get_path_2_points(arg->pbyImg, arg->pbyGrad, arg->iWidth, arg->iHeight, arg->nBkColor,
                                 arg->ptEnds, arg->iExtLow, arg->iExtHigh, arg->iEdgeWidth, arg->bHorizontal,
                                 arg->bLowSide, arg->bUpStep, arg->bDownStep, arg->pPath, arg->nPathNum,
                                 arg->nPathCapacity);
    });
    return 0;
}

// All four bounds are inclusive. For a colour image the patch must be filled beforehand, since
// pixels already at 255 are kept as masked; for a grey image every pixel is overwritten.
int copy_image_gray(const unsigned char* image, int width, int /*height*/, bool colour, int left, int right,
                    int top, int bottom, unsigned char* patch) {
    LibdewarpProfile profile("copy_image_gray");
    if (image == nullptr || patch == nullptr || right < left || bottom < top) DEWARP_PARAM_ERROR();
    const int w = right - left + 1;
    for (int y = top; y <= bottom; ++y) {
        unsigned char* out = patch + size_t(y - top) * size_t(w);
        if (!colour) {
            std::memcpy(out, image + size_t(y) * size_t(width) + size_t(left), size_t(w));
            continue;
        }
        for (int x = left; x <= right; ++x) {
            unsigned char& d = out[x - left];
            if (d == 255) continue; // a masked pixel
            const unsigned char* p = image + (size_t(y) * size_t(width) + size_t(x)) * 3;
            // The weights add up to 1024, so the shift by 10 divides by their sum and white stays
            // 255. They are the usual luma weights for channels stored as blue, green, red: (10,
            // 20, 30) gives 22370 >> 10 = 21.
            d = uint8_t((117 * p[0] + 601 * p[1] + 306 * p[2]) >> 10);
        }
    }
    return kDone;
}

// Replaces maskWidth with one more than the distance from (x, y) to the nearest 0 pixel in the
// same column, looking up and down together. From a width of 5 it looks at distances 0 to 19: a 0
// pixel 7 rows above gives 8, one at the start gives 1, and none leaves 5. A width of 0 or less is
// returned as it is, before the other arguments are checked.
int auto_boundary_mask_width(const unsigned char* binary, int width, int height, int x, int y,
                             int& maskWidth) {
    LibdewarpProfile profile("auto_boundary_mask_width");
    if (maskWidth <= 0) return kDone;
    if (binary == nullptr || x < 0 || x >= width || y < 0 || y >= height) DEWARP_PARAM_ERROR();
    const int reach = std::max(1, 4 * maskWidth);
    for (int i = 0; i < reach; ++i) {
        // The row test comes first in each condition, so nothing outside the image is read.
        const bool below = i < height - y && binary[size_t(y + i) * size_t(width) + size_t(x)] == 0;
        const bool above = i <= y && binary[size_t(y - i) * size_t(width) + size_t(x)] == 0;
        if (below || above) {
            maskWidth = i + 1;
            break;
        }
    }
    return kDone;
}

} // namespace dewarp
