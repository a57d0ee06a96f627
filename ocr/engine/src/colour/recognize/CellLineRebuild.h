// Rebuild of a colour table's ruled lines so that every cell border is a line of its own, cut between
// the two borders that cross it, and of each corner's line list from its cells' borders. Exported for
// hosts; layout-structure recognition divides and joins lines with the cell-line record instead.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"

extern "C" {

// One piece of a border: its line (a copy of the original with its related-corner array copied), the
// original and the two crossing lines it was cut between. A slot without original is free.
typedef struct tagCELL_LINE_SLOT {
    tagRuledLineColor* piece;
    tagRuledLineColor* original;
    tagRuledLineColor* cross1;
    tagRuledLineColor* cross2;
} CELL_LINE_SLOT;

// Each returns 0, or 1 when memory runs out.
GR_API int MakeCellLine(tagCellColor* cell);
// On failure the domain's lines are left as they were.
GR_API int MakeCellLineInner(tagDomainColor* domain);
// Sides: 0 top and 1 bottom (cut in x), 2 right and 3 left (cut in y).
GR_API int DivideLine(CELL_LINE_SLOT* slots, tagRuledLineColor* line, tagRuledLineColor* cross1,
                      tagRuledLineColor* cross2, int side);
// The position of the slot holding the triple; 1 when none does.
GR_API int ReplaceCellLineNumber(const CELL_LINE_SLOT* slots, const tagRuledLineColor* line,
                                 const tagRuledLineColor* cross1, const tagRuledLineColor* cross2,
                                 int32_t* index);
GR_API int ReplaceCornerLine(tagCellColor* cell);
// On failure the corner's lines are left as they were.
GR_API int ReplaceCornerLineInner(tagCornerColor* corner);
// Appends item to a null-terminated list unless already there.
GR_API void MakeCornerCellLine(void** list, void* item);
}
