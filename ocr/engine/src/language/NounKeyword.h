// The keyword text buffer of the language stage: readings of a recognised character lattice cut
// completely into dictionary words (one line each, ended by CR LF), and the cleaning step that
// removes what a later line repeats of an earlier one.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"

GR_BEGIN_C

// Owned by the caller: Shift JIS text, lines ended by CR LF, NUL after the last byte written.
typedef struct tagLANG_KEY_BUFFER {
    char* text;
    uint16_t capacity; // bytes of the area
    uint16_t length;   // bytes in use
} LANG_KEY_BUFFER;

// One character candidate of the lattice; handed to the dictionary lookup unchanged.
typedef struct tagLANG_LATTICE_NODE {
    int32_t application;
    uint16_t start;
    uint16_t end;
    uint16_t code;
    int32_t cost;
    struct tagLANG_LATTICE_NODE* next;
} LANG_LATTICE_NODE;

// One dictionary word found in the lattice; the list comes grouped by start, ascending.
typedef struct tagLANG_KWLIST_NODE {
    char word[129]; // NUL-terminated, at most 128 bytes
    uint16_t count; // characters; each takes two bytes in the buffer
    uint16_t start; // lattice position where the word begins
    uint16_t end;   // and where it ends
    struct tagLANG_KWLIST_NODE* next;
} LANG_KWLIST_NODE;

// The dictionary words contained in a lattice, as a list the caller frees with lang_free_kwlist.
typedef int32_t (*LANG_GETKW_CONTAIN)(void** dictionary, LANG_LATTICE_NODE* lattice, LANG_KWLIST_NODE** list);

// The language module's lookup. The module linked in this engine carries no word dictionary, so
// it finds no word and answers an empty list.
GR_API int32_t lang_dict_getkw_contain(void** dictionary, LANG_LATTICE_NODE* lattice,
                                       LANG_KWLIST_NODE** list);
// Releases a word list made by a lookup (nodes from the tracked allocator).
GR_API void lang_free_kwlist(LANG_KWLIST_NODE* list);

// What a recursive step keeps for its caller: the start of the line being written.
typedef struct tagLANG_COMBINE_STATE {
    char* line_start;
} LANG_COMBINE_STATE;

// Writes every reading of the lattice that dictionary words cover from position 0 to the last end.
// 0 done; 1 the buffer is full (whole lines stay); 3 bad arguments.
GR_API int32_t noun_extract_word(void** dictionary, LANG_LATTICE_NODE* lattice, LANG_KEY_BUFFER* buffer);
// The recursive step: appends word, then each continuation; 0 go on, 1 the buffer is full.
GR_API int32_t combineWords(LANG_COMBINE_STATE* state, uint32_t prefix_bytes, int32_t* line_done,
                            uint16_t last_end, char** write_pos, uint16_t capacity, uint16_t* length,
                            const LANG_KWLIST_NODE* word, const LANG_KWLIST_NODE* group_mark);
// 1 when word starts at position and the single-character rule lets it stand there.
GR_API int32_t isPossibleOut(uint16_t position, const LANG_KWLIST_NODE* word,
                             const LANG_KWLIST_NODE* group_mark);
// A later line that begins with an earlier line loses those bytes; returns text.
GR_API char* removeDuplicateKey(LANG_KEY_BUFFER* buffer);

GR_END_C

#ifdef __cplusplus
namespace glyphread::language {
// The lookup noun_extract_word calls; null puts the language module's back.
void setKeywordLookup(LANG_GETKW_CONTAIN lookup);
} // namespace glyphread::language
#endif
