// Fallbacks of the library for the page-region units the segmentation entries call that are not
// part of it yet: the older segmentation of modes 0, 1 and 2 is answered by the page segmentation in
// the caller's mode, and the extraction of characters from a figure's background extracts nothing.
#include "api/segment/PageSegment.h"
#include "api/segment/TableFigure.h"
#include "regions/ryouiki/DocSegment.h"

extern "C" {

__attribute__((weak)) int doc_segment_org(const uint8_t* image, int width, int height, uint8_t mode,
                                          RyouikiList* list, const LB* labels, uint16_t labelCount,
                                          int16_t resolution, uint16_t* frequentHeight) {
    VUMOOCR_IMAGE record{};
    record.resolution = uint16_t(resolution);
    record.rowBytes = uint16_t(width / 8);
    record.rows = uint16_t(height);
    record.area = VUMOOCR_AREA{0, 0, uint16_t(width - 1), uint16_t(height - 1)};
    return doc_segment(image, width, height, mode, list, labels, record, labelCount, resolution,
                       frequentHeight);
}

__attribute__((weak)) int ExtractCharacters(const uint8_t*, int, int, int, int, int, int, uint8_t** out, int,
                                            int32_t* components) {
    if (out) *out = nullptr;
    if (components) *components = 0;
    return 8;
}

__attribute__((weak)) int ExtractCharacters2(const uint8_t*, int, int, int, int, int, int, uint8_t** out, int,
                                             int32_t* components) {
    if (out) *out = nullptr;
    if (components) *components = 0;
    return 8;
}

} // extern "C"
