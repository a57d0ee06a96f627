// Lattice matching: two directed acyclic graphs of positions aligned under a correspondence of
// their nodes into chains of corresponding pairs that keep the order of both, longest first; and
// the building blocks that turn a value pattern and the characters of an area into such lattices.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "forms/verifydata/VerifyData.h"
#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/MetaLogical.h"
#include "glyphread/VumoOcr.h"

#ifdef __cplusplus
extern "C" {
#endif

// One node: its predecessors (set by the caller) and successors (set by the matching).
typedef struct tagLTC_NODE {
    int32_t* before;
    int32_t before_num;
    int32_t* after;
    int32_t after_num;
} LTC_NODE;

// One answer: a chain of pairs from its start.
typedef struct tagLTC_ANS {
    int32_t* a;
    int32_t* b;
    int32_t length;
} LTC_ANS;

// A matrix is an array of Na row pointers to Nb values, indexed [A node][B node].
typedef struct tagLTC_LATTICE_TABLE {
    LTC_NODE* lattice_a;
    int32_t lattice_a_num;
    LTC_NODE* lattice_b;
    int32_t lattice_b_num;
    int32_t* first_a;
    int32_t first_a_num;
    int32_t* first_b;
    int32_t first_b_num;
    int32_t* last_a;
    int32_t last_a_num;
    int32_t* last_b;
    int32_t last_b_num;
    int32_t** correspond;   // set by the caller: nonzero where a pair may be made
    int32_t search_limit_a; // steps allowed between two pairs of a chain; 0 no limit
    int32_t search_limit_b;
    int32_t** prev_a; // the pair before each pair of its best chain, -1 a chain start
    int32_t** prev_b;
    int32_t** node_num;   // pairs of the best chain ending at a cell; -1 without correspondence
    int32_t** distance_a; // A- and B-lengths of that chain
    int32_t** distance_b;
    LTC_ANS* ans;
    int32_t ans_num;
} LTC_LATTICE_TABLE;

// The file-driven matching: two lattice files and a correspondence file, no search limits. The
// table is released on every path; 0, 0x10000 for a missing or malformed file or dimensions that
// differ from the lattices, or 0x10001.
GR_API int32_t ltc_LatticeMatchingMain(const char* pathA, const char* pathB, const char* pathCorrespond);
// A lattice file: the node count, then one line per node (predecessor count, predecessors).
// 0; 0x10000 when the file cannot be opened, the count is absent or not positive or exceeds the
// node lines the file holds, a node line is absent or short, or an index is out of range; 0x10001.
GR_API int32_t ltc_ReadLattice(const char* path, LTC_NODE** nodes, int32_t* count);
// A correspondence file: rows and columns, then one line of columns values per row. Errors as
// for lattices.
GR_API int32_t ltc_ReadCorrespond(const char* path, int32_t*** matrix, int32_t* rows, int32_t* columns);
// Matches a filled table; outputs in the caller's numbering. 0; 0x10000 when a predecessor index
// is out of range, a lattice has a cycle or the correspondence is missing; 0x10001.
GR_API int32_t ltc_LatticeMatching(LTC_LATTICE_TABLE* table);
// Empties a table (null accepted); the record stays with the caller. 0.
GR_API int32_t ltc_FreeLatticeTable(LTC_LATTICE_TABLE* table);
GR_API int32_t ltc_PrintLatticeTable(FILE* file, const LTC_LATTICE_TABLE* table);

// ---- Lattices of a recognised area ----------------------------------------------------------

// Copies of the characters wholly inside rect (bounds inclusive), ordered by left edge. The
// caller releases each copy and the array (GR_FREE). 0 or 0x10001.
GR_API int32_t ltc_MakeChars2(VUMOOCR_AREA rect, tagCharColor* const* chars, int32_t count,
                              tagCharColor*** out, int32_t* outCount);
// Lattice A of a flag string of P positions ('O' must be filled, 'A' may stay empty): a path may
// leave a group after any of its optional positions for the next obligatory one. 0 or 0x10001.
GR_API int32_t ltc_MakeLatticeA(const uint8_t* flags, int32_t p, LTC_LATTICE_TABLE* table,
                                int32_t* nodeCount);
// Lattice B: the linked area characters as a chain, recognised characters that coincide with no
// area character (within tx and ty) beside it, then the unlinked area characters. merged points
// into the two input arrays (the caller releases only the array); nodes go to the caller.
// 0 or 0x10001.
GR_API int32_t ltc_MakeLatticeB(int32_t tx, int32_t ty, tagCharColor* const* area, int32_t areaCount,
                                tagCharColor* const* recognised, int32_t recognisedCount,
                                tagCharColor*** merged, int32_t* mergedCount, LTC_NODE** nodes,
                                int32_t* nodeCount);
// The table's answers as an answer matrix (Na rows of K lattice-B nodes, -1 empty) with a lattice
// score per answer (pairs per lattice-B step, thousandths). No answers: null and 0. 0 or 0x10001.
GR_API int32_t ltc_LtcToVda(const LTC_LATTICE_TABLE* table, int32_t*** matrix, int32_t** scores,
                            int32_t* count);
// The selection by obligatory positions of the d1dc matcher, carrying each kept answer's lattice
// score along.
GR_API int32_t ltc_ans4_2(uint16_t* const* codes, const uint32_t* counts, const uint8_t* forward,
                          const uint8_t* backward, int32_t p, int32_t* const* matrix, const int32_t* scores,
                          int32_t k, int32_t*** out, int32_t** outScores, int32_t* outCount, uint32_t* score);
// The answers with the greatest lattice score, which becomes the density score.
GR_API int32_t ltc_ans4_3_1(int32_t p, int32_t* const* matrix, const int32_t* scores, int32_t k,
                            int32_t*** out, int32_t* outCount, uint32_t* score);

// The cell a merged character is read in: its character rectangle's left and right with its second
// rectangle's top and bottom, each brought into r. 0.
GR_API int32_t ltc_CorrespondCell(const tagCharColor* character, VUMOOCR_AREA r, VUMOOCR_AREA* cell);
// The other width of a code (full to half width above 0xFF, half to full below): a position of
// one code x is read restricted to x and this counterpart when it differs.
GR_API uint16_t ltc_CounterpartCode(uint16_t code);
// Whether a character corresponds to a position of codeCount codes, from its free reading and its
// reading restricted to the position's codes: any character for a position without codes, none
// read as a control or unknown code, the same code in either width, a restricted distance of 700
// or less, else a free distance at least g_word_vda_reliable_param of the restricted one.
GR_API int32_t ltc_Corresponds(uint32_t codeCount, uint16_t freeCode, uint16_t freeDistance,
                               uint16_t restrictedCode, uint16_t restrictedDistance);

// ---- Matchers --------------------------------------------------------------------------------

// correspond[position][character] for the merged characters against the positions: each
// character's cell (ltc_CorrespondCell in rect, image coordinates) read freely and, per position
// with codes, restricted to them (a one-code position also to its other width). Matrix null when
// either count is 0. 0, 0x10001 or the recogniser's word (0x20008, nothing readable, is no failure).
GR_API int32_t ltc_MakeCorrespond(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                                  tagCharColor* const* chars, int32_t n, uint16_t* const* codes,
                                  const uint32_t* counts, int32_t p, VUMOOCR_AREA rect, int32_t*** matrix);
// Where a value pattern lies in a page rectangle, found by lattice matching of its positions with
// the reference characters inside the rectangle and those read there again; the best chains as
// correspondence tables (written only when some are made; callers clear them). A pattern of only
// "*" whose categories restrict nothing reads nothing: 0. 0 or the word of a failing step.
GR_API int32_t ltc_matching_area_regular_expression(VUMOOCR_IMAGE* image,
                                                    const VUMOOCR_RECOGNIZE_PARAM* param,
                                                    const VUMOOCR_AREA* rect, tagCharColor* const* refs,
                                                    int32_t refCount, const VUMOOCR_HIER_REGULAR_EXP* area,
                                                    int32_t unused, int32_t factor,
                                                    VDA_CORRESPOND_TABLE** tables, int32_t* tableCount);
// The same for a literal item text (reference characters wholly inside the rectangle); the
// reading is restricted to its characters only when restricted is nonzero.
GR_API int32_t ltc_matching_area_item(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                                      const VUMOOCR_AREA* rect, tagCharColor* const* refs, int32_t refCount,
                                      const char* item, int32_t unused, int32_t factor,
                                      VDA_CORRESPOND_TABLE** tables, int32_t* tableCount, int32_t restricted);

#ifdef __cplusplus
}
#endif
