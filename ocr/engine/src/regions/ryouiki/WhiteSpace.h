// White-space separators: maximal empty rectangles among obstacle rectangles, kept when long and
// wide enough, and turned into thin separator lines.
#pragma once

#include "glyphread/GrExport.h"

#include <stdint.h>

// Sides of a result relative to the last pivot.
#define WS_ABOVE 1
#define WS_LEFT 2
#define WS_BELOW 3
#define WS_RIGHT 4

GR_BEGIN_C

typedef struct tagSpaceRect {
    uint32_t value1; // carried along unchanged
    uint16_t xs, ys, xe, ye;
    uint32_t value2; // carried along unchanged
    int32_t side;
} SpaceRect;

// Search context: the whole region, the part searched at this level, and the results with their
// count. The room of the results is th_wnum, read when the search starts.
typedef struct tagSpaceSearch {
    SpaceRect area;
    SpaceRect bound;
    SpaceRect* results;
    uint32_t* resultCount;
} SpaceSearch;

// Obstacles and an area for generate_emptyrects_p; the found separators are appended to rects.
typedef struct tagSpaceRectList {
    SpaceRect area;
    SpaceRect* rects; // tracked-allocator block, grown as separators are appended
    uint32_t count;
    SpaceRect* rects2;
    uint32_t count2;
} SpaceRectList;

GR_API int find_whitespace(const SpaceRect* obstacles, uint32_t count, const SpaceRect* path,
                           uint32_t pathLength, int minShort, int minLong, SpaceSearch context);
GR_API int check_maximum(const SpaceRect* path, uint32_t pathLength, const SpaceRect* obstacles,
                         uint32_t count, const SpaceRect* area, const SpaceRect* candidate);
GR_API uint32_t SelectReshapeSpaceSeparator(SpaceRect* results, uint32_t* count, int flag);
GR_API void ReshapeSpaceSeparator(SpaceRect* results, uint32_t count);
GR_API int generate_emptyrects_p(SpaceRectList* record, int minShort, int minLong);

GR_END_C

#ifdef __cplusplus
#include "regions/ryouiki/Element.h"

namespace ryouiki {
// The white corridors among the obstacles of area, at least minShort across and minLong along (room
// for 4 x count + 100 of them), less the tall ones that a column of vertical writing closes at an end
// inside the area, appended to separators as lines three pixels across (kind 80, or 64 when wider
// than high): the tall corridors when vertical is set, the wide ones when horizontal is. 0, or the
// status of the search (1 when memory ran out or the room was full, 9 when no obstacle lies in the
// area).
int addSpaceSeparators(const SpaceRect* obstacles, uint32_t count, const SpaceRect& area, int minShort,
                       int minLong, bool vertical, bool horizontal, Elemset* separators);
} // namespace ryouiki
#endif
