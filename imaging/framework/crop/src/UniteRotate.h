// Turning a colour side of a carrier sheet by any angle without the primitive library, with the
// corners that the turn uncovers painted in a vertical gradient from the side's top and bottom rows.
#pragma once

#include <qv/bitmap/ABitmap.h>

#include <cstdint>

namespace qvfw::crop {

// A colour level from the histogram of one channel of `samples` pixels: the mean of the bins between
// the lower quarter and the middle of the samples; 0 for an empty histogram.
uint8_t space_paint_cal(const uint32_t* histogram, int32_t samples);
// Paints every row of the 24- or 32-bit dst with the blend of src's top-row and bottom-row colours
// (top at row 0, bottom towards the last row); other depths are left alone.
void space_paint_main(const ABITMAP& src, ABITMAP& dst);

// Turns the 24- or 32-bit image by angle degrees about its centre, in the sense in which a positive
// angle straightens a line that descends to the right by that angle. With enlarge the image first
// sits in the centre of its turned bounding box, whose uncovered corners are space-painted, and the
// result is the outWidth x outHeight centre of the turn; without it the result has the image's size.
// What the turn leaves uncovered is white. 0, or -4960 for another depth or when memory runs out.
OSErr Rotate(const QVIMG* image, QVIMG** out, int32_t outWidth, int32_t outHeight, double angle,
             bool enlarge);

// Turns source into an image of target's width and height; on success target describes the result,
// whose pixels belong to *outQvimg (the caller disposes of it). The source is not changed.
OSErr iplRotateImage(ABITMAP* target, const ABITMAP* source, double angle, bool enlarge, QVIMG** outQvimg);

} // namespace qvfw::crop
