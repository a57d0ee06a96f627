// The four book boundaries traced twice: coarsely between the coarse corners on the reduced working
// image, then again at full resolution inside a narrow band around each coarse path, along the top
// page's edge (inner) or the page stack's (outer), the inner top boundary with its ends repaired.
#pragma once

#include "Frame.h"
#include "ModelBuild.h"
#include "qv/book/libdewarp.h"

#include <cstdint>

namespace dewarp {

// The coarse paths of the working image (sw x sh) between its scaled corners (top-left, top-right,
// bottom-left, bottom-right) into `coarse`, whose room is 8 * max(sw, sh) points: top from 0, bottom
// from 2M, left from 4M, right from 6M; `ranges` receives each path's [start, end).
int get_dewarp_lwof(const unsigned char* colour, const unsigned char* cost, int sw, int sh,
                    const tagPOINT corners[4], int maskWidth, tagPOINT* coarse, int ranges[4][2],
                    const int* background, bool unused, const unsigned char* unusedImage);

// One boundary (0 top, 1 bottom, 2 left, 3 right) traced again at full resolution around its coarse path
// (working-image coordinates of a working size `workSize`), into `fine` (room `capacity` points) in
// full-image coordinates; `patch` receives the searched rectangle.
int get_fine_path(const unsigned char* image, int width, int height, bool colour, int workSize,
                  const tagPOINT* coarse, int coarseCount, tagRECT& patch, tagPOINT* fine, int& fineCount,
                  int boundary, const int* background, bool outer, int capacity);

// One boundary's record of a threaded fine tracing; the caller keeps it until the thread is joined and
// owns the exception it carries.
struct stFinePathArg {
    const unsigned char* pbyImg = nullptr;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    bool bColor = true;
    int32_t iWorkSize = 0;
    const tagPOINT* pCoarsePath = nullptr;
    int32_t nCoarseNum = 0;
    tagRECT rcPatch = {};
    tagPOINT* pPath = nullptr;
    int32_t nPathNum = 0;
    int32_t iDirection = 0;
    const int32_t* pBkColor = nullptr;
    bool bOuter = false;
    bool bExitThread = false; // the body runs on a thread of its own, which ends when it returns
    int32_t nResult = 0;
    BookException* pException = nullptr;
    int32_t nPathCapacity = 0; // the room of pPath in points
};
int get_fine_path_local(stFinePathArg* arg);

// The gradient of the finger detection: the inverted gradient magnitude without masks.
int GradientImage(int width, int height, const unsigned char* grey, unsigned char* out);

} // namespace dewarp
