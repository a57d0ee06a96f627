// The keyword text buffer of the language stage: readings of a recognised character lattice cut
// completely into dictionary words (one line each, ended by CR LF), and the cleaning step that
// removes what a later line repeats of an earlier one.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "m7alocrl/amnd/Keywords.h"

GR_BEGIN_C

// Owned by the caller: Shift JIS text, lines ended by CR LF, NUL after the last byte written.
typedef struct tagLANG_KEY_BUFFER {
    char* text;
    uint16_t capacity; // bytes of the area
    uint16_t length;   // bytes in use
} LANG_KEY_BUFFER;

// The dictionary words contained in an element lattice (the language module's look-up).
typedef int32_t (*LANG_GETKW_CONTAIN)(LANG_DICT_INFO** info, L_ELEMENT* elements, LANG_KW** list);

// What a recursive step keeps for its caller: the start of the line being written.
typedef struct tagLANG_COMBINE_STATE {
    char* line_start;
} LANG_COMBINE_STATE;

// Writes every reading of the element lattice that user-dictionary words cover from position 0 to the last
// end. 0 done; 1 the buffer is full (whole lines stay); 3 bad arguments.
GR_API int32_t noun_extract_word(LANG_DICT_INFO** info, L_ELEMENT* elements, LANG_KEY_BUFFER* buffer);
// The recursive step: appends word, then each continuation; 0 go on, 1 the buffer is full.
GR_API int32_t combineWords(LANG_COMBINE_STATE* state, uint32_t prefix_bytes, int32_t* line_done,
                            uint16_t last_end, char** write_pos, uint16_t capacity, uint16_t* length,
                            const LANG_KW* word, const LANG_KW* group_mark);
// 1 when word starts at position and the single-character rule lets it stand there.
GR_API int32_t isPossibleOut(uint16_t position, const LANG_KW* word, const LANG_KW* group_mark);
// A later line that begins with an earlier line loses those bytes; returns text.
GR_API char* removeDuplicateKey(LANG_KEY_BUFFER* buffer);

GR_END_C

#ifdef __cplusplus
namespace glyphread::language {
// The lookup noun_extract_word calls; null puts the language module's back.
void setKeywordLookup(LANG_GETKW_CONTAIN lookup);
} // namespace glyphread::language
#endif
