// Internal allocation helpers shared by the image-level operations.
#pragma once

#include <qv/pixel/Primitives.h>

namespace qvpixel {

// Allocates a record with exactly `bpl` bytes a row (checked against the size limits); *out is null on
// failure.
OSErr AllocateImage(QVIMG** out, int32_t depth, int32_t width, int32_t height, int32_t bpl);
// Disposes an image and clears the pointer.
void DisposeImage(QVIMG*& image);

} // namespace qvpixel
