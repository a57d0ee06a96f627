// Grey-level minimum and maximum filters over 2r + 1 pixels along rows, columns or a square; dark
// pixels are the objects, so dilate_gray is the minimum and erode_gray the maximum.
#pragma once

namespace dewarp {

// Window type: 0 square, 1 along the rows, 2 along the columns. The mask is accepted and not used.
int dilate_gray(const unsigned char* src, unsigned char* dst, int width, int height, int r, int type,
                const unsigned char* mask);
int erode_gray(const unsigned char* src, unsigned char* dst, int width, int height, int r, int type,
               const unsigned char* mask);
int gray(bool minimum, const unsigned char* src, unsigned char* dst, int width, int height, int r, int type,
         const unsigned char* mask);
// One pass over every row (rowPass) or column of a padded image; blocks whose centre the mask marks 255
// keep the destination's values.
int erode_gray(bool minimum, const unsigned char* src, unsigned char* dst, int width, int height, int r,
               unsigned char* line, unsigned char* block, bool rowPass, const unsigned char* mask);
int erode_gray_low(const unsigned char* src, unsigned char* dst, int width, int height, int r,
                   unsigned char* line, unsigned char* block, bool rowPass, const unsigned char* mask);
int erode_gray_high(const unsigned char* src, unsigned char* dst, int width, int height, int r,
                    unsigned char* line, unsigned char* block, bool rowPass, const unsigned char* mask);

} // namespace dewarp
