#pragma once

// The JPEG side of the saving: a JPEG file's size and resolution from its header, and the turn of a
// decoded page by quarter turns.

#include <qv/pixel/ImageRecords.h>

#include <stdint.h>

#define QVPREVIEW_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QVJPEGProperties {
    uint32_t pixelWidth;
    uint32_t pixelHeight;
    uint32_t hDpi;
    uint32_t vDpi;
} QVJPEGProperties;

// 0, or -1 when the file is not a readable JPEG or has more than 92,390,544 pixels.
QVPREVIEW_EXPORT int32_t readJPEGProperties(QVJPEGProperties* properties, const char* path);

#ifdef __cplusplus
}

namespace qv::preview {
// The image turned counter-clockwise by 0, 90, 180 or 270 degrees into a new record (free it with
// QvSvcDisposeQVIMG); depths 1, 4, 8, 24 and 32. False for another angle, no image or no memory.
QVPREVIEW_EXPORT bool rotateMonochromeDIB(const QVIMG* image, uint64_t angle, QVIMG** out);
} // namespace qv::preview
#endif
