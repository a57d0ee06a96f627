// Records of the character extraction on textured grounds: label maps, pixel lists and inner rings
// of the components, their groups (families) and the steps that make and release them. Every block
// here comes from the texture block registry (TextureMemory.h) unless a step says otherwise.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "glyphread/VumoOcr.h"
#include "regions/texture/TextureSize.h"

#include <stdint.h>

GR_BEGIN_C

// Labeller not available (the table module's function does not resolve).
#define TEXTURE_ERR_LABELLER 0x20010
// Too many groups in one area.
#define TEXTURE_ERR_GROUPS 4

// The part of an image a labelling covers, both ends inclusive.
typedef struct TEXTURE_RECT {
    uint16_t xs, ys, xe, ye;
} TEXTURE_RECT;

typedef struct TEXTURE_POINT {
    int32_t x, y;
} TEXTURE_POINT;

// A component's pixels (raster order, in the label rectangle's system) and its border pixel count.
typedef struct CONN {
    int32_t label;
    int32_t pixels;
    int32_t border;
    TEXTURE_POINT* points;
} CONN;

typedef struct CONFIG {
    int32_t count;
    TEXTURE_POINT* points;
} CONFIG;

// A component's inner ring: the pixels of its box that are not its own but touch it (8 directions).
typedef struct DIST {
    int32_t lists; // 0 or 1
    CONFIG* config;
} DIST;

typedef struct CONN_SET {
    int32_t count;
    CONN* items;
} CONN_SET;

typedef struct DIST_SET {
    int32_t count;
    DIST* items;
} DIST_SET;

// Members of a group, component numbers from 0 (record i + 1 of a list is component i).
typedef struct TEXTURE_GROUP {
    int32_t count;
    int32_t* members;
} TEXTURE_GROUP;

// One recognised group: the union box, its area and share of the whole area, the recognition's
// certainty and distance (sum and mean over its real characters) and the members' pixels.
typedef struct TEXTURE_FAMILY {
    uint16_t xs, ys, xe, ye;
    uint32_t area;
    float ratio;
    int32_t certaintySum, certainty;
    int32_t distanceSum, distance;
    uint8_t vertical;
    int32_t pixels;
} TEXTURE_FAMILY;

GR_API void FreeCONN(CONN_SET* set);
GR_API void FreeCONFIG(CONFIG* config);
GR_API void FreeDIST(DIST_SET* set);
GR_API void FreeGroups(TEXTURE_GROUP* groups, int32_t count);

// Sort order of components: xs, ys, xe, ye, then pixel count, all ascending.
GR_API int compare_xaxis(const void* a, const void* b);

// Labels the rectangle of a bit image (rows of bytesPerRow bytes, width pixels) with the table
// module's labeller: *map receives a 16-bit label a pixel over the rectangle, *comps the records (entry
// 0 zero, boxes in image coordinates, pixel counts set), *count their number. 0, 1 (no memory), 8 (no
// component, or more than 0xFFFD), TEXTURE_ERR_LABELLER.
GR_API int NewGetLabelData2(const uint8_t* bits, int width, int rows, int bytesPerRow,
                            const TEXTURE_RECT* rect, uint16_t** map, TEXTURE_COMP** comps, int* count);
GR_API int NewGetLabelData(const uint8_t* bits, int width, int rows, const TEXTURE_RECT* rect, uint16_t** map,
                           TEXTURE_COMP** comps, int* count);
GR_API int texture_label(const uint8_t* bits, int width, void* unused, int32_t* map, void* work, int* count,
                         LB32* table, const TEXTURE_RECT* rect);
// Pixel counts of components 1..count from a map of the rectangle (boxes in image coordinates).
GR_API void computepixel(const uint16_t* map, TEXTURE_COMP* comps, int count, const TEXTURE_RECT* rect);
// Boxes of components 1..count made relative to (xs, ys).
GR_API void normalize(TEXTURE_COMP* comps, int count, int xs, int ys);
// Extent of components 1..count.
GR_API void EvaluateSize(const TEXTURE_COMP* comps, int count, int* xmin, int* ymin, int* xmax, int* ymax);
// The size window of the opposite polarity, inside the first polarity's extent. 0 or TEXTURE_ERR_MEMORY.
GR_API int RestrictBySize2(TEXTURE_COMP** comps, int* count, int t, int vertical, int xmin, int ymin,
                           int xmax, int ymax);

// Pixel lists and border counts of components 1..count over a map of row length mapWidth.
GR_API int DistanceTransformation2(const uint16_t* map, int mapWidth, const TEXTURE_COMP* comps, int count,
                                   CONN_SET* out);
// Inner rings of components 1..count over a map of row length mapWidth.
GR_API int ImageExpansion(const uint16_t* map, int mapWidth, const TEXTURE_COMP* comps, int count,
                          DIST_SET* out);
// count empty rings.
GR_API int ZeroMETA(int count, DIST_SET* out);
// 1 when (x, y) of a map box is on the box edge or a four-neighbour does not hold the label.
GR_API int investigate4new(const uint16_t* map, int mapWidth, const TEXTURE_COMP* box, int x, int y);
// Lists the border cells of a component (as investigate4new), clears them in the map and returns
// their number; -1 without memory.
GR_API int search_border(uint16_t* map, int mapWidth, const TEXTURE_COMP* comp, TEXTURE_POINT** points);

// The area's rows byte-aligned (bytes xs/8 .. xe/8), pixels outside xs..xe cleared; null without memory.
GR_API uint8_t* BuffRectangle(const uint8_t* bits, int width, int xs, int ys, int xe, int ye);
// Cross erosion (mode non-zero) or dilation (mode 0) of a buffer of rows of rowBytes bytes over
// columns xs..xe and rows ys..ye; the edges repeat themselves. 0 or TEXTURE_ERR_MEMORY.
GR_API int Contraction(uint8_t* buffer, int rowBytes, int xs, int ys, int xe, int ye, int mode);

// 0 when the pixel differs from value, 1 when one of its four neighbours in the image differs.
GR_API int look_around(const uint8_t* bits, int bytesPerRow, int rows, int value, int x, int y);
GR_API int shirokuro(const uint8_t* bits, int bytesPerRow, int x, int y);
GR_API void tx_mk_table(uint8_t* a, uint8_t* b);

// Neighbourhoods, links and groups of one polarity's components. 0 or TEXTURE_ERR_MEMORY.
GR_API int GroupCompo2(const TEXTURE_COMP* comps, int count, int connCount, const CONN* conns, int t, int T,
                       int vertical, TEXTURE_GROUP** groups, int* groupCount);

// The inputs of the family recognition of both polarities.
typedef struct TEXTURE_POLARITY {
    const TEXTURE_GROUP* groups;
    int groupCount;
    const TEXTURE_COMP* comps; // kept components (relative to the eroded labelling's rectangle)
    int count;
    const uint16_t* map; // uneroded label map (or null: the rings are not drawn)
    int mapWidth, mapHeight;
    int mapDx, mapDy; // map position of the kept components' (0, 0)
    const TEXTURE_COMP* unerodedComps;
    int unerodedCount;
    const CONN* conns;
    const DIST* dists;
} TEXTURE_POLARITY;

// One family record for each group (first polarity first) and its recognition; the area is xs..xe,
// ys..ye of the page. 0, TEXTURE_ERR_MEMORY or the low 16 bits of a recognition status.
GR_API int NewRecogniFamily(const TEXTURE_POLARITY* first, const TEXTURE_POLARITY* second,
                            TEXTURE_FAMILY** families, int xs, int ys, int xe, int ye, int resolution);

// Compatibility matrix (n x n, 1 where two family boxes do not overlap).
GR_API int make_mx(int n, const TEXTURE_FAMILY* families, int32_t* matrix);
GR_API int connected(int n, const int32_t* matrix, int i, int j);
GR_API int co_exist(const TEXTURE_FAMILY* a, const TEXTURE_FAMILY* b);
// Every maximal clique (at most min(n^3, 1000000)): each an array of n + 1 ints, the members in
// selection order and -1 after them. 0 or TEXTURE_ERR_MEMORY; answerfree releases them.
GR_API int clique(int n, const int32_t* matrix, int* count, int32_t*** cliques);
GR_API void answerfree(int count, int32_t** cliques);
// The same as one flat array of count x (n + 1) ints (a texture block), at most limit cliques.
GR_API int clique2(int n, const int32_t* matrix, int* count, int32_t** flat);
GR_API int clique2limit(int n, const int32_t* matrix, int* count, int32_t** flat, int limit);
// The cliques of `size` members (pointers into the given list, in a new texture-block array).
GR_API int estimate(int n, int count, int32_t** cliques, int size, int* outCount, int32_t*** out);
// Score of a clique of families.
GR_API int32_t estimation2(const int32_t* members, int n, const TEXTURE_FAMILY* families);
// The best set of compatible families: the component numbers of its first-polarity and second-polarity
// groups, and its score. The cliques are scored as they are found; only the best is kept.
GR_API int NeoAdjustCompati(const TEXTURE_FAMILY* families, const TEXTURE_GROUP* groups1, int count1,
                            const TEXTURE_GROUP* groups2, int count2, int32_t** selected1,
                            int* selectedCount1, int32_t** selected2, int* selectedCount2, int32_t* score);
// Reads a test graph ("j: v, v ..." a line). 1, 0x3C0005 (cannot open), TEXTURE_ERR_MEMORY.
GR_API int read_connect(const char* path, int* n, int32_t** matrix);
GR_API int astoi(const char** cursor);
// One line a recognised character: its code (both bytes of a double-byte code), distance, certainty.
GR_API void PrintResult(const VUMOOCR_CHAR* chars, int count);

// The characters of an area extracted from their textured ground into a new 1-bit image owned by
// the caller (engine allocator): ye - ys + 1 rows of ((xe/8 - xs/8) + 4) & ~3 bytes, column 0 being
// page column 8 (xs/8). The first above 200 dpi, the second otherwise. 0 (no image for an area under
// 4 pixels) or a status; *score receives the chosen set's score.
GR_API int ExtractCharacters(const uint8_t* bits, int width, int height, int xs, int ys, int xe, int ye,
                             uint8_t** out, int resolution, int32_t* score);
GR_API int ExtractCharacters2(const uint8_t* bits, int width, int height, int xs, int ys, int xe, int ye,
                              uint8_t** out, int resolution, int32_t* score);

GR_END_C
