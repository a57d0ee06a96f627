// Binarisation of the half-resolution grey book region for the character path of the line detector:
// box smoothing and Sauvola's local threshold, both over integral planes so that their cost per pixel
// does not depend on the window.
#pragma once

namespace dewarp {

// Replaces every pixel by the mean of the 2r x 2r box at offsets -r .. r-1, cut at the image's edges.
// A radius of 0 or less, an empty image or a null image leaves the pixels as they are.
void MeanSmoothImg(int width, int height, unsigned char* gray, int radius);

// Writes 0 (black) where a pixel is darker than Sauvola's threshold m (1 + k (s / R - 1)) of its
// (2a + 1)-square window, 255 elsewhere. Pixels of grey value 200 or more and pixels the mask marks 255
// stay white; a null mask marks nothing. Returns 0, or -1 with the output untouched when an argument is
// null or the size is not positive, or when a scratch plane cannot be allocated.
int AdaptiveSauvola_parallel_mask(int width, int height, const unsigned char* gray, unsigned char* out,
                                  const unsigned char* mask, int halfWindow, double k, int range);

} // namespace dewarp
