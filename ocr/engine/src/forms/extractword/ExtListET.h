// A plain list of keyword texts searched on a recognised page as one group of items, and the
// XML answer file of the areas found.
#pragma once

#include "forms/extractword/ExtRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

// The result lines of found groups: per group and pair of an item occurrence with its value
// (get_tuples) an item line and a value line, then one line per character, all owned by the
// current domain. The first error after the tuples are released; 0x10001 without memory.
GR_API int32_t ext_SetTupleResult(VUMOOCR_LAYOUT_STRUCTURE* result, EXT_KEYWORD* groups, int32_t count);
// The same for the one group of a keyword list.
GR_API int32_t ext_KeyWordSetResultET(VUMOOCR_LAYOUT_STRUCTURE* result, EXT_KEYWORD* group);

// One keyword per line (its first word; lines without one are skipped). 0; 0x10000 when the file
// cannot be read; 0x10001 (what was made stays for ext_freeKeywordListET).
GR_API int32_t ext_ReadKeywordListET(const char* path, char*** texts, int32_t* count);
GR_API void ext_freeKeywordListET(char** texts, int32_t count);
// The keywords as the items of one group, searched without their blanks over the result's whole
// character list and stored back with them. 0; the search's error after the group is emptied; 1
// when the group cannot be built (it is then empty).
GR_API int32_t callExtractWordET(VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution, char* const* texts,
                                 int32_t count, EXT_KEYWORD* group);
// Every item and data definition of the groups searched over the result's whole character list.
GR_API int32_t extract_wordET(VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution, EXT_KEYWORD* groups,
                              int32_t count);
// The answer file: one area element per item occurrence (attr 8), then per data occurrence
// (attr 9). 0, or 0x10000 when the file cannot be written.
GR_API int32_t ext_PtintKeyWordAreaET(const EXT_KEYWORD* groups, int32_t count, const char* path);
// Releases the groups' definitions and occurrences (the characters are the result's) and empties
// the group records, which stay with the caller.
GR_API int32_t ext_freeKeywordET(EXT_KEYWORD* groups, int32_t count);

#ifdef __cplusplus
}
#endif
