// Four-connected components of the set pixels of a 1-bit image, as label records with their
// bounding boxes and runs, grouped into bands separated by empty rows.
#pragma once

#include <cstdint>

namespace sheetjoin {

struct LBRUN {
    uint16_t row; // counted from the first row given
    uint16_t first;
    uint16_t last;
    uint16_t reserved;
    int32_t label;
};

struct LB4 {
    uint16_t label;
    uint16_t left;
    uint16_t top;
    uint16_t right;
    uint16_t bottom;
    uint16_t runCount;
    LBRUN* runs; // owned by the record, released with free
};

struct RECT_AREA {
    uint16_t first;
    uint16_t top;
    uint16_t last;
    uint16_t bottom;
};

constexpr int kMaxLabels = 60000;

// 0: `labels` holds `count` records (release with FreeLabelData4), `groups` the line groups
// (release with free); 8: no set pixel; 1: memory exhausted or more than 60000 components. On 8
// and 1 both pointers are null.
int32_t GetLabelData4(LB4** labels, uint16_t* count, const uint8_t* image, uint16_t width, uint16_t height,
                      uint16_t stride, int32_t* groupCount, int32_t** groups, const RECT_AREA* area);
int32_t lbefs4_4(const uint8_t* image, uint16_t width, uint16_t height, uint16_t stride, uint16_t* count,
                 LB4* table, int32_t* groupCount, int32_t** groups, const RECT_AREA* area);
int32_t lbefs4_4_FAST(const uint8_t* image, uint16_t width, uint16_t height, uint16_t stride, uint16_t* count,
                      LB4* table, int32_t* groupCount, int32_t** groups, const RECT_AREA* area);
// Releases the records' run lists and the table.
void FreeLabelData4(LB4* labels, uint16_t count);

} // namespace sheetjoin
