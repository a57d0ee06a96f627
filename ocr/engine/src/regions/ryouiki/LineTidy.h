// Tidying of built text lines: splits at wide gaps and at underlines, keeping in every line only the
// characters inside it.
#pragma once

#include "glyphread/GrExport.h"
#include "glyphread/Label.h"
#include "lineexe/LineRecords.h"
#include "regions/ryouiki/RegionResults.h"

#include <stdint.h>

GR_BEGIN_C

// Lines are an array linked in order, each owning its character array; on success the old array is
// freed and replaced, on failure it stays as it was.
GR_API int line_seiri_yoko(TEXT_LINE** lines, int* count, int sizeKind);
GR_API int line_seiri_tate(TEXT_LINE** lines, int* count, int sizeKind, const LB* underlines,
                           int underlineCount);
// Splits horizontal lines at vertical ruled lines (tag 5) and vertical lines at horizontal ones (tag 4)
// that cross them between two characters.
GR_API int line_seiri_yoko_hj(TEXT_LINE** lines, int* count, int keisenCount, const AreaRec* keisen);
GR_API int line_seiri_tate_hj(TEXT_LINE** lines, int* count, int keisenCount, const AreaRec* keisen);
GR_API int size_histo_filed_width(const TEXT_LINE* lines, int from, int to, uint16_t** histogram,
                                  int* maximum, int* peak, int sizeKind);
GR_API int size_histo_mojisize(const TEXT_LINE* lines, int from, int to, uint16_t** histogram, int* maximum,
                               int* peak, int sizeKind);
// Lines shorter than 40 pixels along the orientation (1 horizontal, 2 vertical) are emptied and
// counted; the lines are then sorted (by top for 1, by right edge descending otherwise) and relinked.
GR_API int line_align_med(TEXT_LINE** lines, int count, int orientation, int* shortCount);
GR_API int size_histo_filed(const TEXT_LINE* lines, int from, int to, uint16_t** histogram, int* maximum,
                            int* peak, int sizeKind);
GR_API int rectcomparex(const void* a, const void* b);
GR_API int rectcomparey(const void* a, const void* b);
GR_API int sortbystring_y(const void* a, const void* b);
GR_API int sortbystring_x(const void* a, const void* b);
GR_API int intcompare(const void* a, const void* b);

// Each line's extent across the reading direction from its characters (vertical lines keep their
// horizontal ends exchanged, as line_copy1 expects). Returns 0.
GR_API int line_area_tyousei(TEXT_LINE* lines, int count, int orientation);
// Groups the lines into blocks: the first *count lines receive the regrouped rectangles block by block
// (their other fields stay), *count becomes the number of lines that took part, linesPerBlock (room
// for one entry per line) the lines of each block. 0, 8 (no line), 1, or the error of the alignment.
GR_API int line_copy1(TEXT_LINE** lines, int* count, int orientation, int flag, int16_t* leadCount,
                      uint16_t* blockCount, int16_t* linesPerBlock, int16_t* tailCount);
// Tidies the lines (gaps, underlines, ruled lines) and groups them into the layout's blocks. 0 (also
// when no block formed), 1, an error of the tidying, or -1 for no lines or another orientation.
GR_API int LineSeiriCopy(TEXT_LINE** lines, int* count, int orientation, const KeisenList* keisen,
                         const LB* underlines, int underlineCount, DanLayout* layout);

GR_END_C
