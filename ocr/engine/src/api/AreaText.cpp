#include "api/AreaText.h"

#include "api/Engine.h"
#include "api/ThreadData.h"

extern "C" {

void GetCutImageInfo(uint8_t** start, int32_t* bufferWidth, int32_t* height, int32_t* imageWidth,
                     int32_t* rowBytes, const VUMOOCR_IMAGE* image) {
    if (!image) return;
    const VUMOOCR_AREA& a = image->area;
    if (start) *start = image->bits + static_cast<ptrdiff_t>(a.top) * image->rowBytes + a.left / 8;
    if (bufferWidth) *bufferWidth = (a.right & ~7) - (a.left & ~7) + 8;
    if (height) *height = a.bottom - a.top + 1;
    if (imageWidth) *imageWidth = image->rowBytes * 8;
    if (rowBytes) *rowBytes = image->rowBytes;
}

uint8_t get_line_orient_result(void) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    const ThreadSharedData* t = GetThreadSharedData();
    return t ? t->lineOrientation : 3;
}

} // extern "C"
