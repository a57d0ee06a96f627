// Helpers of the keyword module that the whole form layer uses: width conversion of 16-bit
// Shift JIS codes, the letters whose cases look alike, the content-line reader, and the keyword
// match record the matching pipeline fills.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "glyphread/GrExport.h"
#include "glyphread/VumoOcr.h"

#ifdef __cplusplus
extern "C" {
#endif

// The next line of file that begins with an ASCII letter or digit, read into buffer; null at the
// end of the file.
GR_API char* FgetsSkipNotAlnum(char* buffer, int size, FILE* file);
// Half-width to full-width: the 26 voiced and semi-voiced half-width katakana pairs (base in the
// high byte, 0xDE or 0xDF in the low byte) to their full-width katakana, every other code through
// _mbbtombc.
GR_API uint16_t HalfToFull(uint16_t code);
// The inverse: voiced full-width katakana to their half-width pairs, every other code through
// _mbctombb.
GR_API uint16_t FullToHalf(uint16_t code);
// 1 when code is one of C K O P S U V W X Z (either case, either width) and other is the same
// letter in any of its four forms; else 0.
GR_API int32_t CheckLetter(uint16_t code, uint16_t other);

// One position of a keyword in the match record.
typedef struct tagKW_MATCH_POSITION {
    int16_t code;          // full-width form; 0 = wildcard position
    uint16_t label_no;     // the position's matches
    uint16_t* label;       // label indices (characters or labels)
    void* work;            // further array of the pipeline
    int32_t* chosen_label; // per candidate: the chosen label, -1 none
    int32_t* chosen_cand;  // per candidate: the chosen candidate index
} KW_MATCH_POSITION;

// One keyword carried through matching: its positions, their labels, and the answers the
// consistency estimation makes of them. A word read from a list or built from a definition holds
// only its length and codes; the rest stays zero until the matching steps fill it.
typedef struct tagKW_MATCH_INFO {
    int32_t pos_no;             // the keyword length
    KW_MATCH_POSITION* pos;     // pos_no records
    int32_t label_total;        // labels of all positions
    int32_t best_size;          // longest match found (reset before the vertical pass)
    uint16_t* labels;           // every position's labels, in position order
    int32_t* label_cand;        // the candidate index of each listed label
    int32_t* cand_status;       // per candidate: 1 accepted
    int32_t* cand_score;        // per candidate: matched positions; 0 or below = dropped
    int32_t* cand_work[8];      // four filled with -1 when made, four zeroed
    VUMOOCR_AREA* cand_area;    // per candidate
    VUMOOCR_AREA* cand_kw_area; // per candidate: the keyword area
    int32_t cand_no;
    uint32_t label_option; // from the item definition
} KW_MATCH_INFO;

#ifdef __cplusplus
}
#endif
