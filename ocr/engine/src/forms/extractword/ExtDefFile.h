// Keyword groups read from word-definition files instead of being converted from a template.
#pragma once

#include "forms/extractword/ExtRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

// Reads a word-definition file (Shift JIS); a file whose first line declares version 2 is read
// by ext_ReadExtractWordV2. 0; 0x10000 when the file cannot be opened, declares another version,
// has no group, or ends (or holds fewer lines than a count announces) before it is complete;
// 0x10001. On an error the groups read so far are handed back with the count of the file, for
// ext_FreeKeyWord.
GR_API int32_t ext_ReadExtractWord(const char* path, EXT_KEYWORD** groups, int32_t* count);
GR_API int32_t ext_ReadExtractWordV2(const char* path, EXT_KEYWORD** groups, int32_t* count);

#ifdef __cplusplus
}
#endif
