// Data-area verification: the character categories of a template's value patterns and the
// position patterns that say, position by position, which codes a value may hold and which
// positions of a repeat group may stay empty.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/MetaLogical.h"

#ifdef __cplusplus
extern "C" {
#endif

// Position flags: must be filled, or may stay empty.
#define VDA_FLAG_O 'O'
#define VDA_FLAG_A 'A'

// The codes that may occur anywhere in the area, each once. When category 7 or 8 belongs to an
// element with a "*" nothing restricts the area: 0 with neither output written. 0 or 0x10001.
GR_API int32_t vda_MakeCategory(const VUMOOCR_HIER_REGULAR_EXP* area, uint16_t** list, uint32_t* count);
// The characters of a plain item, each once, in text order ("*" is an ordinary character).
// 0, or 0x10001 when memory runs out or the text is absent.
GR_API int32_t vda_MakeCategoryItem(const char* item, uint16_t** list, uint32_t* count);
// The position pattern of an area; limit is the number of characters it will be aligned with and
// bounds the groups without a maximum. depths is optional (one depth per code of a position).
// Every array is the caller's (vda_FreeCategoryPart). 0, or 0x10001 with nothing left allocated
// and a position count of 0.
GR_API int32_t vda_MakeCategoryPart(const VUMOOCR_HIER_REGULAR_EXP* area, uint16_t*** codes,
                                    uint32_t** counts, uint8_t** forward, uint8_t** backward,
                                    uint32_t* positions, uint32_t limit, int32_t*** depths);
// One position per character of a plain item, its code the only one, both flags O. The last
// argument is not used.
GR_API int32_t vda_MakeCategoryPartItem(const char* item, uint16_t*** codes, uint32_t** counts,
                                        uint8_t** forward, uint8_t** backward, uint32_t* positions,
                                        void* unused);
// Releases a position pattern (depths may be null) and clears the pointers.
GR_API void vda_FreeCategoryPart(uint16_t*** codes, uint32_t** counts, uint8_t** forward, uint8_t** backward,
                                 uint32_t positions, int32_t*** depths);

#ifdef __cplusplus
}
#endif
