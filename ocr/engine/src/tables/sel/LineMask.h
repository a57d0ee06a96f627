// The line mask of a table area: thin marks where ruled lines run, found with a sliding density
// window over each listed component's own pixels and copied from the working image's middle row
// (column) of every dense band. Working pixels; the mask has the working image's size.
#pragma once

#include "tables/label/LabelBits.h"
#include "tables/sel/HyouRecords.h"

extern "C" {

// Where a component's own pixels come from when no label image is given: the nesting records of the
// page (get_lbl_bit).
typedef struct tagSEL_LBL_SOURCE {
    const uint8_t* page;
    int32_t rowbits;
    const KKRECTS* kkrects;
    const PRECT2* prect2;
    const LBSINGLE* singles;
    int32_t singleCount, pileCount;
    uint8_t* save;
} SEL_LBL_SOURCE;

// Horizontal line marks of the listed areas (indices into table) with windows w columns wide. scratch
// holds one component's bit image; labelImage (width int32 a row) replaces source when given.
// 0, or 10 when the count buffers cannot be allocated (nothing is written for that area then).
int SEL_mask_y_inner_new(const int32_t* list, int listCount, const LB32* table, int w, const uint8_t* image,
                         uint8_t* mask, int width, const SEL_LBL_SOURCE* source, uint8_t* scratch, int height,
                         const int32_t* labelImage);
// Vertical line marks, windows w rows high.
int SEL_mask_t_inner_new(const int32_t* list, int listCount, const LB32* table, int w, const uint8_t* image,
                         uint8_t* mask, int width, const SEL_LBL_SOURCE* source, uint8_t* scratch, int height,
                         const int32_t* labelImage);
}
