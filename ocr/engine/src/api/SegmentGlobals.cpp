/*
 * Defines the three process-wide segmentation values, which start at zero.
 */
#include "api/SegmentGlobals.h"

extern "C" {

int round_recogCell = 0;
uint32_t th_wnum = 0;
int extract_text_flag = 0;

} // extern "C"
