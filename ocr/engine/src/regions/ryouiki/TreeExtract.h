// Tree extraction: the fixed orders in which the linking passes turn the bases of one page area into
// characters, lines and blocks, and the block merging that ends the layout-analysis order.
#pragma once

#include "glyphread/GrExport.h"
#include "regions/ryouiki/Element.h"

#include <stdint.h>

GR_BEGIN_C

// Each returns 0 or the first non-zero status of a pass (1 when memory ran out); the sets keep what
// was built and stay the caller's.
GR_API int tree_extract(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks,
                        Elemset* separators, int16_t resolution);
GR_API int tree_extract2(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks,
                         Elemset* separators, int16_t resolution);
// direction: 0 horizontal lines only, 1 vertical only, any other value decided from the lines.
GR_API int tree_extract2_line_mode(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks,
                                   Elemset* separators, int16_t resolution, uint8_t direction);
// Ends with MergeDan4 and returns its result; 0xFFFFFFFF when two blocks share a line.
GR_API uint32_t tree_extract3(Elemset* bases, Elemset* characters, Elemset* lines, Elemset* blocks,
                              Elemset* separators, int16_t resolution);
// 0 when children of two different elements have equal rectangles, else 1.
GR_API int check_same_childlen(const Elemset* set);

// Joins the blocks (kind 4) of the set that belong to one region until a round joins none; absorbed
// blocks are deleted. 0, 1 when memory ran out, or the status of the size statistics.
GR_API int MergeDan4(Elemset* blocks, const Elemset* separators);
// Earlier merging passes of one round each, which replace the set's block records by new ones holding
// the lines of every joined block. MergeDan and MergeDan2 join blocks of alike character sizes and
// gaps (MergeDan2 keeps adjacent blocks apart across a separator of any order); MergeDan3 joins as
// MergeDan4 does, without the column beside a block, and any area near the pair keeps it apart.
GR_API int MergeDan(Elemset* blocks);
GR_API int MergeDan2(Elemset* blocks, const Elemset* separators);
GR_API int MergeDan3(Elemset* blocks, const Elemset* separators);

GR_END_C

#ifdef __cplusplus
namespace ryouiki {
// The writing direction the text-block orders give every line from the chain counts of the lines
// in their own directions (t) and all set vertical (v): 2 vertical, 1 horizontal.
inline uint16_t lineDirectionFromChains(int t, int v) {
    return v + (v >= 2 ? 1 : 0) < t ? 2 : 1;
}
} // namespace ryouiki
#endif
