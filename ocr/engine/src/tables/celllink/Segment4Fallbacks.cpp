// Fallbacks of the library for the units the variant-4 segmentation calls that are not part of it
// yet: cell tagging leaves the cells untagged, and the image's text-block pass answers "nothing
// found", so text blocks of ocr_segment4 come out only when that pass is linked.
#include "tables/celllink/TableFrame4.h"

extern "C" {

__attribute__((weak)) int32_t CellTagging(const uint8_t*, int32_t, int32_t, TABLEFRAME4*, int32_t) {
    return 0;
}

__attribute__((weak)) int32_t appendRowColumn(TABLEFRAME4*, int32_t) {
    return 0;
}

__attribute__((weak)) uint32_t vumo_ocr_textblock(uint8_t, VUMOOCR_RESULT_SIZE* header, VUMOOCR_IMAGE) {
    if (header) *header = VUMOOCR_RESULT_SIZE{};
    return VUMOOCR_ERR_UNSUPPORTED; // low half 8: nothing found
}

} // extern "C"
