// The directional background-edge map of a colour patch (where the mat ends, seen from outside the
// book), and the boundary masks built from it along straight segments of the page outline.
#pragma once

#include "qv/book/libdewarp.h"

namespace dewarp {

// Direction: 0 top, 1 bottom, 2 left, 3 right (the side where the mat lies). Maps: 0 edge, 255 none.
int get_directional_edge(unsigned char* patch, int width, int height, const int background[3],
                         unsigned char* edges, int direction);
int get_bk_dis_map(const unsigned char* image, int width, int height, const int background[3],
                   unsigned char* map);
int get_directional_bk_edge(unsigned char* map, int width, int height, unsigned char* edges, int direction);
void vertical_edge_map(const unsigned char* src, int width, int height, unsigned char* out, bool up);
void horizontal_edge_map(const unsigned char* src, int width, int height, unsigned char* out, bool left);
// The rectangle around a segment, its cost patch (first row and column 255) and the mask of the slanted
// band along it (255 outside).
int get_path_area(const unsigned char* cost, int width, int height, const tagPOINT ends[2], int low, int high,
                  bool horizontal, unsigned char* patch, unsigned char* band, int* patchWidth,
                  int* patchHeight, int* patchLeft, int* patchTop);
int get_mask_2_points(const unsigned char* image, int width, int height, const int background[3],
                      const tagPOINT ends[2], int low, int high, int edge, bool horizontal, bool lowSide,
                      unsigned char* mask);
int get_boundary_mask(const unsigned char* image, int width, int height, const tagINPUT_POINTS* points,
                      unsigned char* out, const tagBOK_CRR_PRM* prm);
int stretch_image(unsigned char* image, int width, int height);

} // namespace dewarp
