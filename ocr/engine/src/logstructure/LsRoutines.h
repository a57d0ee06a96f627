// Routines of logical-structure recognition shared between its stages: the booking area, the
// page's character size, the barcode and dotted-line checks, the sub-tables with their grids, the
// output-tree records and the template conversion. Every routine returns an LS_* status
// (LsParams.h) unless said otherwise. Exported routines are those other subsystems call.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/LogicalTree.h"
#include "glyphread/MetaLogical.h"
#include "logstructure/LsParams.h"
#include "logstructure/LsTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Rectangles -------------------------------------------------------------------------------
// A rectangle travels packed in 64 bits: left in the lowest 16 bits, then top, right, bottom.
static inline uint64_t LS_Pack_Area(VUMOOCR_AREA a) {
    return (uint64_t)a.left | ((uint64_t)a.top << 16) | ((uint64_t)a.right << 32) |
           ((uint64_t)a.bottom << 48);
}
static inline VUMOOCR_AREA LS_Unpack_Area(uint64_t v) {
    VUMOOCR_AREA a;
    a.left = (uint16_t)v;
    a.top = (uint16_t)(v >> 16);
    a.right = (uint16_t)(v >> 32);
    a.bottom = (uint16_t)(v >> 48);
    return a;
}

// Overlap of a and b in thousandths of each one's own area (0 for an empty overlap or area).
GR_API int32_t LS_Calculate_BookingArea(uint64_t a, uint64_t b, uint16_t* rate_a, uint16_t* rate_b);

// The page's most frequent character height into params->chr. engine is the page bitmap (its
// resolution is read). Mode 0 or 1: characters above the certainty threshold; 2 or 3: all; other:
// none. 0x10000 when no character was counted or an argument is missing.
int32_t LS_Calculate_CharSize_Statistics(const VUMOOCR_BITMAP* engine, const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                         const MetaLogicalParams* meta, LogicalParams* params, int32_t mode);
int32_t LS_Calculate_CharSize_Statistics_old(const VUMOOCR_BITMAP* engine,
                                             const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                             const OldMetaLogicalParams* meta, LogicalParams* params);
// Characters of the cell's text domains (all-zero boxes left out) and those touching rect.
int32_t LS_Calculate_CharNum(const tagCellColor* cell, int32_t* count, uint64_t rect, int32_t* inside);

// ---- Barcode and dotted lines -----------------------------------------------------------------
int32_t LS_Make_Set_BarCordCheck(tagCharColor* const* chars, int32_t count, const MetaLogicalParams* meta,
                                 void* unused, int32_t* not_barcode);
int32_t LS_Make_Set_BarCordCheck_old(tagCharColor* const* chars, int32_t count,
                                     const OldMetaLogicalParams* meta, void* unused, int32_t* not_barcode);
int32_t LS_Make_Set_MultipleDotCheck(tagCharColor* const* chars, int32_t count, const MetaLogicalParams* meta,
                                     void* unused, int32_t* not_dotted, VUMOOCR_AREA* area);
int32_t LS_Make_Set_BarCordCheck_FromLayout(const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                            const MetaLogicalParams* meta, LogicalParams* params);
int32_t LS_Make_Set_BarCordCheck_FromLayout_old(const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                                const OldMetaLogicalParams* meta, LogicalParams* params);
int32_t LS_Make_Set_MultipleDotCheck_FromLayout(const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                                const MetaLogicalParams* meta, LogicalParams* params);

// ---- Diagnostics ------------------------------------------------------------------------------
// The dump sink: accepts one line of text and drops it. Zozu_Didav5 is the same sink.
GR_API int32_t Velmorr_Check5(const char* line);
GR_API int32_t Zozu_Didav5(const char* line);

#ifdef __cplusplus
}
#endif
