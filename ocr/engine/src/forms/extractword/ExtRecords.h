// Records and shared routines of word extraction: codes and the blank-code rule, keyword groups
// with their item and data definitions, tuples of items and data, the copy and release routines
// that decide who owns which character, and the process-wide tuning values.
//
// Ownership: a group array owns its definitions; definitions own their texts, parts and
// occurrence arrays; parts own their pattern, categories and codes. Occurrences of items and
// structured data point to characters of a page layout until ext_copy_char_info replaces them by
// copies, which ext_free_char_info releases. Tuples own only their view records.
#pragma once

#include <stdint.h>
#include <stdio.h>

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/MetaLogical.h"
#include "logstructure/MetaLogical1.h"

#ifdef __cplusplus
extern "C" {
#endif

// One part of a data definition, laid out as a template's regular-expression element.
typedef VUMOOCR_REGULAR_EXP EXT_REGULAR_EXP;

// The shape of the values that belong to a keyword group's items.
typedef struct tagEXT_DATA_DEF {
    EXT_REGULAR_EXP* parts; // records, matched in order
    uint32_t partCount;
    int32_t one_cell; // 1: every character of a value in one table cell
    EXT_EXTRACT_INFO* extracts;
    uint32_t extractCount;
    int32_t distance_margin; // percent; 0 is read as 100
    int32_t company_ratio;   // thousandths
    int32_t mode;            // 0 structured, 1 all characters of the area, 2 all of the cell
    int32_t node_id;         // 0 for groups made from classes
    int32_t keyword_flag;
} EXT_DATA_DEF;

// One keyword group.
typedef struct tagEXT_KEYWORD {
    EXT_ITEM_DEF* items; // records
    int32_t itemCount;
    EXT_DATA_DEF* datas; // records
    int32_t dataCount;
    int32_t reserved[5];
} EXT_KEYWORD;

// The shorter group record of the extended converter.
typedef struct tagEXT_EX_KEYWORD {
    EXT_ITEM_DEF* items;
    int32_t itemCount;
    EXT_DATA_DEF* datas;
    int32_t dataCount;
} EXT_EX_KEYWORD;

// An item view and a data view; views never own what they point to.
typedef struct tagEXT_TUPLE {
    EXT_ITEM_DEF* item;
    EXT_DATA_DEF* data;
} EXT_TUPLE;

typedef struct tagEXT_TUPLE_LIST {
    EXT_TUPLE** tuples;
    int32_t count;
} EXT_TUPLE_LIST;

// The version-1 template's records under the converters' names.
typedef MetaLogicalNode VUMOOCR_KEYWORD_NODE;
typedef MetaLogicalString VUMOOCR_KEYWORD_STRING;
typedef MetaLogicalClass VUMOOCR_KEYWORD_CLASS;

// ---- Codes ---------------------------------------------------------------------------------
// 1 for 10, 11, 12, 32, 0x8140 and codes from 0xFFFD; code 0 is not blank.
GR_API int32_t ext_IsBlankCode(uint32_t code);
// A wide character of a definition as a 16-bit code (lead byte high), not yet widened.
GR_API uint16_t ext_WideToCode(uint16_t wide);
// Match rate and density of an item occurrence from its keyword-position status (1 = matched):
// rate = matched / length; density = matched / span from the first to the last match (1 when none).
GR_API void ext_ItemMatchMeasures(const int32_t* k_pat, uint32_t length, float* rate, float* density);

// ---- Records -------------------------------------------------------------------------------
GR_API void* ext_Calloc(size_t count, size_t size);
GR_API void* vumo_ocr_ext_Calloc(size_t count, size_t size);
GR_API int32_t ext_FreeResult(VUMOOCR_LAYOUT_STRUCTURE* result);
GR_API int32_t ext_FreeCharInfo(EXT_ITEM_DEF* items, int32_t itemCount, EXT_DATA_DEF* datas,
                                int32_t dataCount);
GR_API int32_t ext_FreeItem(EXT_ITEM_DEF* items, int32_t count);
GR_API int32_t ext_FreeData(EXT_DATA_DEF* datas, int32_t count);
GR_API int32_t ext_FreeKeyWord(EXT_KEYWORD* groups, int32_t count);
GR_API int32_t vumo_ocr_ext_FreeKeyWord(EXT_KEYWORD* groups, int32_t count);
GR_API int32_t ext_copy_char_info(EXT_KEYWORD* groups, int32_t count);
GR_API int32_t ext_SetAllocCharInfo(EXT_ITEM_DEF* items, int32_t itemCount, EXT_DATA_DEF* datas,
                                    int32_t dataCount);
GR_API int32_t ext_free_char_info(EXT_KEYWORD* groups, int32_t count);
GR_API int32_t ext_FreeTuple(EXT_TUPLE_LIST* lists, int32_t count);

// ---- Cliques -------------------------------------------------------------------------------
#define EXT_CLIQUE_NO_MEMORY 0x3D03E9
// Maximal cliques of the graph (n x n adjacency, zero diagonal), at most limit and n cubed of
// them; *table holds count rows of n + 1 values (members in the order the search added them,
// then -1). The caller releases the table with GR_FREE.
GR_API int32_t ext_clique2limit(int32_t n, const int32_t* adjacency, int32_t* count, int32_t** table,
                                int32_t limit);
// Only the first maximal clique the search reaches.
GR_API int32_t ext_clique2limit_max(int32_t n, const int32_t* adjacency, int32_t* count, int32_t** table);
GR_API int32_t ext_estimate3(int32_t n, const int32_t* store, int32_t count, int32_t* outCount,
                             int32_t** table);
GR_API int32_t ext_connected(int32_t n, const int32_t* adjacency, int32_t i, int32_t j);

// ---- Character lists -----------------------------------------------------------------------
GR_API int32_t ext_CheckJapaneseCode(uint32_t code);
GR_API int32_t ext_AddOcrCharacter(VUMOOCR_LAYOUT_STRUCTURE** result, VUMOOCR_LAYOUT_STRUCTURE** added,
                                   tagCharColor*** chars, uint32_t* count);
GR_API int32_t ext_DeleteEnglishCharacter(VUMOOCR_LAYOUT_STRUCTURE* result);
GR_API int32_t ext_DeleteEquivalentCharacter(VUMOOCR_LAYOUT_STRUCTURE* result);
GR_API int32_t ext_DeleteDuplicateCharacter(VUMOOCR_LAYOUT_STRUCTURE** result,
                                            VUMOOCR_LAYOUT_STRUCTURE** added, int32_t sameRectangle);
GR_API int32_t ext_CheckOtherCharacter(const VUMOOCR_LAYOUT_STRUCTURE* result, VUMOOCR_AREA a,
                                       VUMOOCR_AREA b);
GR_API void reduceArea(VUMOOCR_AREA* rect, int32_t factor, int32_t width, int32_t height);

// ---- Keyword definitions -------------------------------------------------------------------
GR_API int32_t ext_set_VUMOOCR_KEYWORD(const VUMOOCR_KEYWORD* tmpl, EXT_KEYWORD** groups, int32_t* nodeCount);
GR_API int32_t ext_set_VUMOOCR_KEYWORD2(const VUMOOCR_KEYWORD* tmpl, EXT_KEYWORD** groups, int32_t* nodeCount,
                                        int32_t* classCount);
GR_API int32_t ext_set_VUMOOCR_KEYWORD2_ver2(const VUMOOCR_META_LOGICAL_STRUCTURE* tmpl, EXT_KEYWORD** groups,
                                             int32_t* nodeCount, int32_t* classCount);
GR_API int32_t ext_set_VUMOOCR_EX_KEYWORD2_ver2(const VUMOOCR_META_LOGICAL_STRUCTURE* tmpl,
                                                EXT_EX_KEYWORD** groups, int32_t* nodeCount,
                                                int32_t* classCount, void* unused);
// One data definition from a value pattern: its elements' first words, categories and codes
// (0x2A kept, others full-width), the one-cell flag and mode from char-flag bits 0, 2 and 3, the
// margin (100 when not above 0), company ratio 500 and the node ID. 0 or 0x10001 (the definition
// stays releasable).
GR_API int32_t ext_MakeDataDefinition(const VUMOOCR_HIER_REGULAR_EXP* exp, uint32_t charFlag, int32_t margin,
                                      int32_t nodeId, EXT_DATA_DEF* def);
// Every distinct code of the groups' item texts, in order of first occurrence.
GR_API int32_t ext_MakeCategory(const EXT_KEYWORD* groups, int32_t count, uint16_t** codes,
                                int32_t* codeCount);
// Releases extended groups (definitions, parts, occurrences) and the array.
GR_API int32_t LS_ext_Free_Ex_Keyword(EXT_EX_KEYWORD* groups, int32_t count);

// ---- Tuning values -------------------------------------------------------------------------
extern double g_word_character_interval_margin;
extern int32_t g_word_unnecessary_max;
extern int32_t g_word_unnecessary0_max;
extern double g_word_unnecessary_overlap_multi;
extern int32_t g_word_margin;
extern int32_t g_word_max_interval_yoko;
extern int32_t g_word_max_interval_tate;
extern int32_t g_word_max_interval_gyou_yoko;
extern int32_t g_word_max_interval_gyou_tate;
extern int32_t g_word_max_height_gyou_yoko;
extern int32_t g_word_max_height_gyou_tate;
extern double g_word_vda_reliable_param;
#define EXT_PARAM_REFUSED 14
// Sets one tuning value by name from text: 0, or 14 for an unknown name, a null argument or a
// value out of range (the clamped value is stored).
GR_API int32_t set_extract_word_param(const char* name, const char* value);

#ifdef __cplusplus
}
#endif
