// Process-wide values of the page segmentation, shared with the colour and page-entry subsystems.
// They are unguarded: the entries that write them run before the passes that read them.
#pragma once

#include "glyphread/GrExport.h"

#include <stdint.h>

GR_BEGIN_C

// Colour cell-recognition passes of the current layout request.
GR_API extern int round_recogCell;
// Room of the white-space search's result array.
GR_API extern uint32_t th_wnum;
// Set while a page segmentation runs in its text-extraction mode.
GR_API extern int extract_text_flag;

GR_END_C
