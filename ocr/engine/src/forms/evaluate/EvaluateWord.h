// Areas of word evaluation: the cell or cells holding an occurrence, the page's areas a search
// keeps out of, and a search area grown from an occurrence along its row.
#pragma once

#include <stdint.h>

#include "forms/extractword/ExtRecords.h"
#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"

#ifdef __cplusplus
extern "C" {
#endif

// The cell walk: the domain, then every cell of its tables, depth first. The caller sets the
// visit counter to 0; the first domain visited with it at 0 is the start domain.
// The last cell overlapping the target (a cell that does not ends its branch), or the start domain.
GR_API int32_t ewe_SetArea1(const tagCellColor* domain, VUMOOCR_AREA target, VUMOOCR_AREA* out,
                            int32_t* visit);
// As ewe_SetArea1, counting only overlapping cells that stick out of the current area.
GR_API int32_t ewe_SetArea2(const tagCellColor* domain, VUMOOCR_AREA target, VUMOOCR_AREA current,
                            VUMOOCR_AREA* out, int32_t* visit);
// The cell, or the union of cells, around the target; the domain when cells do not cover it.
GR_API int32_t ewe_SetAreaMulti(const tagCellColor* domain, VUMOOCR_AREA target, VUMOOCR_AREA* out,
                                int32_t* visit);
// The innermost cell containing the target inside the area written so far.
GR_API int32_t ewe_SetArea(const tagCellColor* domain, VUMOOCR_AREA target, VUMOOCR_AREA* area,
                           int32_t* visit);
// Figures, frames and separators of the result, and every cell of its tables, in line order. The
// list is the caller's (GR_FREE).
GR_API int32_t ewe_SetOutArea(const VUMOOCR_LAYOUT_STRUCTURE* result, VUMOOCR_AREA** list, int32_t* count);
// The search area grown from an occurrence along its row within bound, over gaps of factor
// average character widths, keeping out of the exclusions, the rows above and below, and tables,
// figures, separators and found items it did not touch already.
GR_API int32_t ewe_SetSearchArea(VUMOOCR_AREA occurrence, uint32_t slots, VUMOOCR_AREA bound,
                                 const VUMOOCR_AREA* exclusions, int32_t exclusionCount,
                                 const VUMOOCR_LAYOUT_STRUCTURE* result, float factor, VUMOOCR_AREA* out);
// 1 when a character of the result overlapping the occurrence is none of its own, else 0.
GR_API int32_t ewe_CheckCharsArea(const VUMOOCR_LAYOUT_STRUCTURE* result, const EXT_EXTRACT_INFO* occurrence);

#ifdef __cplusplus
}
#endif
