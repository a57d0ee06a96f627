/*
 * Offers the C entry points for recognising text in an image area, plus the geometry of that area.
 * The text calls form a chain, each filling in defaults for the next, until ocr_text_entry3 does
 * the work or the region plugin takes over. Each link takes the engine lock while its caller still
 * holds it, so engineMutex() must allow re-entry by the same thread.
 */
#include "api/AreaText.h"

#include "api/Engine.h"
#include "api/EngineParams.h"
#include "api/ThreadData.h"
#include "text/AreaCore.h"
#include "text/PluginText.h"

extern "C" {

void GetCutImageInfo(uint8_t** start, int32_t* bufferWidth, int32_t* height, int32_t* imageWidth,
                     int32_t* rowBytes, const VUMOOCR_IMAGE* image) {
    if (!image) return;
    const VUMOOCR_AREA& a = image->area;
    // Pixels are packed eight to a byte: top 2, left 13 and 10 bytes per row give an offset of 21.
    if (start) *start = image->bits + static_cast<ptrdiff_t>(a.top) * image->rowBytes + a.left / 8;
    // Covers whole bytes: left 13 and right 30 give 24 - 8 + 8 = 24 pixels.
    if (bufferWidth) *bufferWidth = (a.right & ~7) - (a.left & ~7) + 8;
    if (height) *height = a.bottom - a.top + 1;
    if (imageWidth) *imageWidth = image->rowBytes * 8;
    if (rowBytes) *rowBytes = image->rowBytes;
}

uint32_t vumo_ocr_text(VUMOOCR_RESULT_SIZE* size, VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return vumo_ocr_text3(size, nullptr, 0, image, param);
}

uint32_t vumo_ocr_text3(VUMOOCR_RESULT_SIZE* size, const uint16_t* codes, uint16_t count, VUMOOCR_IMAGE image,
                        VUMOOCR_PARAM param) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (ENGPRM_isRegionRecogByExtOcr()) return textByRegionPlugin(size, codes, count, image, param);
    return vumo_ocr_text3_rgn(size, nullptr, codes, count, image, param);
}

uint32_t vumo_ocr_text3_rgn(VUMOOCR_RESULT_SIZE* size, VUMOOCR_RECOG_REGION* region, const uint16_t* codes,
                            uint16_t count, VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    return ocr_text_entry3(size, 0, 0, codes, count, nullptr, image, param, nullptr, 1, region);
}

uint8_t get_line_orient_result(void) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    const ThreadSharedData* t = GetThreadSharedData();
    // Without thread data the answer is 3.
    return t ? t->lineOrientation : 3;
}

} // extern "C"
