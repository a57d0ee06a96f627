// Data-area verification: the character categories of a template's value patterns and the
// position patterns that say, position by position, which codes a value may hold and which
// positions of a repeat group may stay empty.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/LogicalTree.h"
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

// ---- Area growing --------------------------------------------------------------------------
// The string's area grown sideways over the characters of its line while it meets no new table
// cell, leaves no cell that holds it, touches no character of the lines above and below, no new
// separating domain and no other string of the nodes; each step reaches factor times the mean
// character pitch (twice the height without characters). The string is not changed. 0, or
// 0x10001 with the string's own area written.
GR_API int32_t vda_SetArea(const VUMOOCR_LOGICAL_STRING* string, const VUMOOCR_LAYOUT_STRUCTURE* layout,
                           const VUMOOCR_LOGICAL_TREE* nodes, VUMOOCR_AREA* out, float factor);

// ---- Answers -------------------------------------------------------------------------------
// An answer matrix is P rows of K entries: the character answer k puts at position p, or -1.
// K = 0 is a null matrix. Matrices and tables below are made with the engine's allocator.

// One answer handed to a caller, with copies of all characters of the area.
typedef struct tagVDA_CORRESPOND_TABLE {
    tagCharColor** chars;
    uint32_t charCount;
    uint16_t* codes; // per position: its only code, else 0x2A
    int32_t codeCount;
    uint8_t* forward;
    uint8_t* backward;
    int32_t* assign; // this answer's column
    int32_t positionCount;
    VUMOOCR_AREA area; // page coordinates
    uint32_t patternScore;
    uint32_t densityScore;
} VDA_CORRESPOND_TABLE;

GR_API void vda_FreeMatrix(int32_t** matrix, int32_t positions);
// The working form of tables: character copies, the first table's flags, one column per table.
GR_API int32_t vda_MakeAns(const VDA_CORRESPOND_TABLE* tables, int32_t tableCount, int32_t factor,
                           tagCharColor*** chars, uint32_t* charCount, uint8_t** forward, uint8_t** backward,
                           int32_t* positions, int32_t*** answers, int32_t* answerCount);
// Bounding box of the characters of one answer, divided by divisor when nonzero; unchanged when
// the answer assigns nothing.
GR_API int32_t vda_NewArea(tagCharColor* const* chars, int32_t positions, int32_t* const* answers,
                           int32_t column, int32_t divisor, VUMOOCR_AREA* area);
GR_API int32_t vda_FreeCorrespondTable(VDA_CORRESPOND_TABLE* tables, int32_t count);

// ---- Similarity tables and chains ----------------------------------------------------------
// d1dc: P rows of N values in [0, 1] from the characters' candidates (depths per code, from
// vda_MakeCategoryPart). 0 or 0x10001 (table null).
GR_API int32_t vda_make_d1dc2(tagCharColor* const* chars, int32_t n, uint16_t* const* codes,
                              const uint32_t* counts, int32_t p, int32_t* const* depths, double*** table);
GR_API void vda_FreeD1dc(double** table, int32_t p);
// Longest strictly increasing chains of reliable cells ending (E3) or starting (E3r) in each cell,
// with the neighbour cell of each chain (-1 none). Nothing allocated when P or N is not positive.
GR_API int32_t vda_d1dc_E3(double* const* d1dc, int32_t p, int32_t n, tagCharColor* const* chars,
                           int32_t*** length, int32_t*** position, int32_t*** character);
GR_API int32_t vda_d1dc_E3r(double* const* d1dc, int32_t p, int32_t n, tagCharColor* const* chars,
                            int32_t*** length, int32_t*** position, int32_t*** character);
// Energy tables, in place: accumulated best (E, maximising) or least (Emin, minimising) energies
// of the moves down, across, diagonally and skipping a character, with each cell's predecessor.
GR_API int32_t vda_d1dc_E(double** d1dc, int32_t p, int32_t n, int32_t*** position, int32_t*** character);
GR_API int32_t vda_d1dc_Emin(double** d1dc, int32_t p, int32_t n, int32_t*** position, int32_t*** character);

// ---- Answer search and filters (0 or 0x10001; outputs null and 0 first) ---------------------
GR_API int32_t vda_ans4fr(int32_t p, int32_t n, int32_t* const* fLength, int32_t* const* fPosition,
                          int32_t* const* fCharacter, int32_t* const* bLength, int32_t* const* bPosition,
                          int32_t* const* bCharacter, int32_t*** answers, int32_t* answerCount);
GR_API int32_t vda_ans4_2(int32_t* const* in, int32_t inCount, uint16_t* const* codes, const uint32_t* counts,
                          const uint8_t* forward, const uint8_t* backward, int32_t p, int32_t*** out,
                          int32_t* outCount, uint32_t* score);
GR_API int32_t vda_ans4_3_1(int32_t* const* in, int32_t inCount, tagCharColor* const* chars, int32_t p,
                            int32_t*** out, int32_t* outCount, uint32_t* score);
GR_API int32_t vda_ans4_3_3(int32_t* const* in, int32_t inCount, tagCharColor* const* chars, int32_t p,
                            int32_t*** out, int32_t* outCount);
GR_API int32_t vda_ans4_3_4(int32_t* const* in, int32_t inCount, tagCharColor* const* chars, int32_t p,
                            int32_t divisor, VUMOOCR_AREA rect, int32_t*** out, int32_t* outCount);
GR_API int32_t vda_ans4_4(int32_t* const* in, int32_t inCount, tagCharColor* const* chars, int32_t p,
                          int32_t divisor, int32_t*** out, int32_t* outCount);
// Alternatives with the same conventions: maximal forward chains; the longest chains; most
// literals filled then fewest and earliest others; best overlap with a rectangle; largest area.
GR_API int32_t vda_ans4(int32_t p, int32_t n, int32_t* const* fLength, int32_t* const* fPosition,
                        int32_t* const* fCharacter, int32_t*** answers, int32_t* answerCount);
GR_API int32_t vda_ans3(int32_t p, int32_t n, int32_t* const* fLength, int32_t* const* fPosition,
                        int32_t* const* fCharacter, int32_t*** answers, int32_t* answerCount);
GR_API int32_t vda_ans3_2(int32_t* const* in, int32_t inCount, uint16_t* const* codes, const uint32_t* counts,
                          int32_t p, int32_t*** out, int32_t* outCount);
GR_API int32_t vda_ans4_3(int32_t* const* in, int32_t inCount, tagCharColor* const* chars, int32_t p,
                          int32_t divisor, VUMOOCR_AREA rect, int32_t*** out, int32_t* outCount);
GR_API int32_t vda_ans4_3_2(int32_t* const* in, int32_t inCount, tagCharColor* const* chars, int32_t p,
                            int32_t*** out, int32_t* outCount);
// In place: clears unrestricted leading and trailing positions outside the rectangle.
GR_API int32_t vda_ans4_5(int32_t** answers, int32_t count, tagCharColor* const* chars, int32_t p,
                          int32_t divisor, VUMOOCR_AREA rect, const uint32_t* counts);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <vector>
// The columns vda_ans4_2 keeps, in input order, and its pattern score.
std::vector<int32_t> vda_ans4_2_columns(int32_t* const* in, int32_t inCount, uint16_t* const* codes,
                                        const uint32_t* counts, const uint8_t* forward,
                                        const uint8_t* backward, int32_t p, uint32_t* score);
#endif
