// Fallbacks of the library for the units the variant-4 segmentation calls that are not part of it
// yet: each answers "nothing found", so a page's tables come out only when the table-frame unit is
// linked, and text blocks of the image only when the image's text-block pass is.
#include "tables/celllink/TableFrame4.h"

#include "glyphread/Memory.h"

extern "C" {

__attribute__((weak)) int32_t GetTableFrame4(const uint8_t*, int32_t, int32_t, int32_t, VUMOOCR_AREA,
                                             int32_t* count, TABLEFRAME4** frames, int32_t, int32_t, int32_t,
                                             KK_CUTIMAGELIST*) {
    if (count) *count = 0;
    if (frames) *frames = nullptr;
    return 8;
}

__attribute__((weak)) void FreeTableFrame4(int32_t count, TABLEFRAME4* frames) {
    for (int32_t i = 0; frames && i < count; ++i) {
        TABLEFRAME4& f = frames[i];
        for (int32_t j = 0; f.cells && j < f.cellCount; ++j)
            GR_FREE(f.cells[j].inner);
        GR_FREE(f.cells);
        GR_FREE(f.lines);
        GR_FREE(f.corners);
    }
    GR_FREE(frames);
}

__attribute__((weak)) uint32_t vumo_ocr_textblock(uint8_t, VUMOOCR_RESULT_SIZE* header, VUMOOCR_IMAGE) {
    if (header) *header = VUMOOCR_RESULT_SIZE{};
    return VUMOOCR_ERR_UNSUPPORTED; // low half 8: nothing found
}

} // extern "C"
