#pragma once

// Ruled-table analysis: the ruled lines of one table area become a grid of rows and columns with
// the cells, their spans and inner rectangles, and the ruled-line pieces.

#include "qv/bitmap/ABitmap.h"
#include "qv/layout/LayoutParams.h"

#include <cstdint>

struct ACELL {
    int16_t colspan, rowspan, row, col;
    int16_t x1, y1, x2, y2; // inner rectangle
};

struct AROW {
    int16_t count; // cells that start in this row
    ACELL* cells;
};

struct APIECE {
    int16_t x1, y1, x2, y2;
};

struct ATABLE {
    AROW* rows;
    int16_t nrows, ncols;
    APIECE* ypieces; // horizontal ruled-line pieces
    int32_t nypieces;
    APIECE* tpieces; // vertical ruled-line pieces
    int32_t ntpieces;
};

extern "C" {
// 0 a table; -2 not a table (too few ruled lines or no closed cell); -1 out of memory. The caller
// frees `table` with table_free, also after -2.
int32_t table_main(const ABITMAP* bitmap, const ARECT* area, int32_t dpi, ATABLE* table, TABLE_C* table_c);
void table_free(ATABLE* table);
// The full grid: one cell record a position, span 1, with the inner rectangle of the cell starting
// there and zeros elsewhere. 0, or -1 with `full` empty.
int32_t table_convert2(ATABLE* full, const ATABLE* table);
int32_t table_convert(ATABLE* table);
// The debug page of a table and its full grid; -2 when the file cannot be opened.
int32_t write_table_html(const char* path, const ATABLE* table);
}
