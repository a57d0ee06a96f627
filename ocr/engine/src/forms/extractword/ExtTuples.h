// Item occurrences paired with their data occurrences, item occurrences as a logical tree, and
// the debug writers of word extraction (written to the working folder; no flow calls them).
#pragma once

#include <stdio.h>

#include "forms/extractword/ExtRecords.h"
#include "glyphread/LogicalTree.h"

#ifdef __cplusplus
extern "C" {
#endif

// One tuple list per group (lists: one entry per group, the caller's). Items only or data only:
// one tuple per occurrence. Both: each item occurrence with the nearest data occurrence to its
// right or below with nothing but separators between; unpaired occurrences give none. Views
// point into the definitions (ext_FreeTuple). 0 or 0x10001.
GR_API int32_t get_tuples(const VUMOOCR_LAYOUT_STRUCTURE* result, const EXT_KEYWORD* groups, int32_t count,
                          EXT_TUPLE_LIST* lists);
// A new flat tree appended to the trees: a root with one child per item occurrence, each with
// one string of the occurrence's rectangle divided by divisor. Nothing without occurrences.
// 0 or 0x10001.
GR_API int32_t ext_SetItemLogicalTree(const EXT_ITEM_DEF* items, int32_t count, int32_t divisor,
                                      VUMOOCR_LOGICAL_TREE*** trees, int32_t* treeCount);
// ResultChar.txt, extract.txt and item.txt: 0, or 0x10000 when the file cannot be written.
GR_API int32_t print_char(const VUMOOCR_LAYOUT_STRUCTURE* result);
GR_API int32_t ext_print_extract(const EXT_KEYWORD* groups, int32_t count);
GR_API int32_t ext_print_item(const EXT_TUPLE_LIST* lists, int32_t count);
GR_API int32_t ext_print_row(FILE* file, const tagRowColor* row);
GR_API int32_t ext_print_chars(FILE* file, tagCharColor* const* chars, int32_t count);

#ifdef __cplusplus
}
#endif
