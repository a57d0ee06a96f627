// Whether a recognised character is printed type: its recognition distance against the per-code
// distance statistics of printed type, with fixed thresholds for codes without statistics, and the
// one-character recognition of an element of the text-block tree.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/VumoOcr.h"
#include "regions/ryouiki/Element.h"
#include "regions/ryouiki/TextBlockShared.h"

#include <stdint.h>

GR_BEGIN_C

// One row of the printed-type table (48 bytes).
typedef struct tagDistanceRow {
    uint16_t code;
    uint8_t reserved[6];
    double mean;
    double deviation;
    int32_t statistic1;
    int32_t upper; // U: the largest distance of printed type
    int32_t statistic2;
    int32_t statistic3;
    int32_t threshold; // T; -1 marks a row without one
    int32_t reserved2;
} DistanceRow;

// Sorted by ascending code, codes unique, at most DISTANCE_TABLE_MAX_ROWS: the rows the build
// measured on its dictionary set (a generated source), or the built-in rows of a build without the
// table generator.
GR_API extern const DistanceRow distance_distribution[];
GR_API extern const int distance_distribution_count;

#define DISTANCE_TABLE_MAX_ROWS 4299

// What brings the recogniser's distances to the table's units, in thousandths: a recognition
// distance d meets the rows and the fixed thresholds as d x distance_scale / 1000. The generated table
// measures it on its dictionary set; the built-in rows are in the thresholds' own units (1000).
GR_API extern const int distance_scale;

// A recognition distance (low 16 bits) in a table's units at the given scale, rounded, at most 0xFFFF.
GR_API uint32_t dd_scale_distance(uint32_t distance, int scale);

// 1 printed type, -1 above the threshold but within the printed band, 0 beyond it.
// dd_is_katsuji takes the recogniser's distance and scales it by distance_scale; the others take
// distances in the table's units.
GR_API int dd_is_katsuji(uint32_t code, uint32_t distance);
// The same against the rows given (sorted by ascending code) in place of the table.
GR_API int dd_is_katsuji_in(const DistanceRow* rows, int count, uint32_t code, uint32_t distance);
GR_API int dd_check_katsuji(int distance, DistanceRow row);
GR_API int dd_check_katsuji_general(uint32_t distance, DistanceRow row);
GR_API int dd_code_compare(const void* lhs, const void* rhs);

// Recognises the element's rectangle as one character into the buffer; the recognition status.
GR_API uint32_t RecogChar(const VUMOOCR_IMAGE* source, int scale, const Element* e,
                          VUMOOCR_ONECHAR* candidates, const TbArea* context);

GR_END_C

// A recognition status is success when no bit other than 8 is set.
#ifdef __cplusplus
inline bool recognitionSucceeded(uint32_t status) {
    return (status & ~uint32_t(8)) == 0;
}
#endif
