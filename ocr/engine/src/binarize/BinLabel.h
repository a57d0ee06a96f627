// Run-based labelling of the black components of a one-bit image, one band of rows between white
// rows at a time, with every component's box and runs (so that callers can erase it run by run).
#pragma once

#include <cstdint>

extern "C" {

typedef struct tagCLABEL_RUN {
    uint16_t y;
    uint16_t xs;
    uint16_t xe;  // inclusive
    int32_t work; // working label index, meaningless to callers
} CLABEL_RUN;

typedef struct tagCLABEL_REC {
    uint16_t number; // 1-based position in the array
    uint16_t xmin, ymin, xmax, ymax;
    int32_t mark; // 0 on return, free for the caller
    uint16_t runCount;
    CLABEL_RUN* runs; // owned by the label
} CLABEL_REC;

// Only left and right act: in every row the bits before left and after right are ignored.
typedef struct tagCLABEL_CLIP {
    uint16_t left;
    uint16_t top;
    uint16_t right;
} CLABEL_CLIP;

// 4-connected, up to 60000 labels. Returns 0 (the caller frees every label's runs, the label array and
// the band table with free__), 8 (no label, or more than the limit: count 0, both arrays null) or
// 1 (memory, a label of more than 65535 runs, or a size beyond 16-bit coordinates; nothing returned).
// The band table holds the first label index of each band, then the total.
int32_t GetLabelData4(CLABEL_REC** labels, uint16_t* count, const uint8_t* image, uint16_t width,
                      int32_t height, uint16_t stride, int32_t* bandCount, int32_t** bands,
                      const CLABEL_CLIP* clip);
// The same with 8-connectivity and up to 1000 labels.
int32_t GetLabelData8(CLABEL_REC** labels, uint16_t* count, const uint8_t* image, uint16_t width,
                      int32_t height, uint16_t stride, int32_t* bandCount, int32_t** bands,
                      const CLABEL_CLIP* clip);
}

namespace glyphread::binarize {

// Frees what a successful GetLabelData4 / GetLabelData8 returned.
void freeLabelData(CLABEL_REC* labels, uint16_t count, int32_t* bands);

} // namespace glyphread::binarize
