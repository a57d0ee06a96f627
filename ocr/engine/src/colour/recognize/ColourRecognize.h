// Records shared by the stages of colour layout-structure recognition.
#pragma once

#include <stdint.h>

#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"

extern "C" {

// The work bitmap record of one recognition: the caller's bitmap record copied into a zeroed full-size
// record, then reduced (work resolution, work area, excluded areas). Filled by the pipeline's input check.
typedef VUMOOCR_BITMAP LAYOUT_WORK_BITMAP;

// Layout option bits read by the table stages.
#define LAYOUT_FLAG_STAMPS 0x20u      // search and remove red stamps
#define LAYOUT_FLAG_TABLE_LEVEL 0x80u // table module at level 3
#define LAYOUT_FLAG_TABLES 0x40u      // ruled-line table extraction

// The colour layout parameter record as the stages read it (the work copy of the caller's record).
typedef struct tagCOLOUR_LAYOUT_PARAM {
    int32_t size;
    uint32_t char_flags;
    uint8_t unused;
    uint8_t orientation;
    int32_t nest_budget;
    uint32_t palette_max;
    uint32_t reserved_count;
    RGBHSI* reserved_colors;
    int32_t percentage; // the size percentage of candidate areas, read as 16 bits
    uint32_t layout_flags;
    VUMOOCR_PROGRESS progress;
} COLOUR_LAYOUT_PARAM;
}
