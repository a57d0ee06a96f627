// Areas of word evaluation: the cell or cells holding an occurrence, the page's areas a search
// keeps out of, and a search area grown from an occurrence along its row.
#pragma once

#include <stdint.h>

#include "forms/extractword/ExtRecords.h"
#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/LogicalTree.h"

#ifdef __cplusplus
extern "C" {
#endif

// One character slot of a self-contained occurrence: a copy of the character, not a reference.
typedef struct tagEXT_EX_CHAR_INFO {
    int32_t empty;        // 1: the slot held no character
    tagCharColor ch;      // all zero for an empty slot
    int32_t cand;         // the slot's matched candidate
    int32_t unlinked;     // 1: the character has no line (added by re-recognition)
    tagCharColor* source; // the character referred to when it has a line; never read back
} EXT_EX_CHAR_INFO;

// An occurrence that owns copies of its characters; the fields of EXT_EXTRACT_INFO otherwise.
typedef struct tagEXT_EX_EXTRACT_INFO {
    VUMOOCR_AREA area;
    VUMOOCR_AREA e_area;
    EXT_EX_CHAR_INFO* chars;
    uint32_t num;
    int32_t w_num;
    int32_t* k_pat;
    uint32_t k_pat_len;
    int32_t* r_pat;
    uint32_t r_pat_len;
    float rate;
    int32_t lineage;
    int32_t cell_no;
    uint32_t tate;
    float density;
} EXT_EX_EXTRACT_INFO;

// Copies of every character of the result in the binary text image's coordinates (factor f: a
// page pixel covers the f x f block at its scaled position), clipped at the image's recognition
// rectangle. 0 or 0x10001 (null list, count 0). The copies and the list are released with
// ewe_FreeChars.
GR_API int32_t ewe_SetCharsSubPixel(const VUMOOCR_LAYOUT_STRUCTURE* result, tagCharColor*** chars,
                                    int32_t* count);
// The same copies unchanged.
GR_API int32_t ewe_SetCharsSubPixel_TrueMode(const VUMOOCR_LAYOUT_STRUCTURE* result, tagCharColor*** chars,
                                             int32_t* count);
GR_API void ewe_FreeChars(tagCharColor** chars, int32_t count);
// Releases self-contained occurrences (slots and status arrays) and the array.
GR_API void ewe_FreeExExtractInfo(EXT_EX_EXTRACT_INFO* list, uint32_t count);
// Self-contained occurrences back to occurrences owning copies of their coded characters (a
// slot whose first candidate code is 0 is null). Consumes the input on success; on 0x10001 the
// input stays and nothing is made.
GR_API int32_t ewe_ExExtractInfo_to_ExtractInfo(EXT_EX_EXTRACT_INFO** in, uint32_t* inCount,
                                                EXT_EXTRACT_INFO** out, uint32_t* outCount);
// The item pipelines for item definitions, verifying the horizontal occurrences of those whose own
// kind is nonzero; each definition's occurrences become self-contained. On a failure no
// definition keeps any.
GR_API int32_t sub_extract_items(int32_t resolution, VUMOOCR_LAYOUT_STRUCTURE* result,
                                 const VUMOOCR_RECOGNIZE_PARAM* param, const VUMOOCR_AREA* exclusions,
                                 int32_t exclusionCount, tagCharColor* const* textChars, int32_t textCount,
                                 tagCharColor** areaChars, uint32_t areaCount, EXT_ITEM_DEF** items,
                                 int32_t itemCount, int32_t kind);
// Every item definition found on the page of *handle (its area without its exclusions), as
// self-contained occurrences. Normal mode (trueMode 0) reads the page again into a temporary
// extension of the result, which is as it was afterwards, also after a failure; true mode uses
// the result as it is and never verifies. The result must carry its text image. 0 or the first
// error word (no definition keeps occurrences then).
GR_API int32_t extract_items_all(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                 VUMOOCR_LAYOUT_STRUCTURE* result, void* unused, EXT_ITEM_DEF** items,
                                 int32_t itemCount, int32_t trueMode);
// The items of one explicit area over the result as it is (no re-reading, never true mode), as
// self-contained occurrences. 0 or the first error word.
GR_API int32_t extract_items(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                             VUMOOCR_LAYOUT_STRUCTURE* result, void* unused, VUMOOCR_AREA area,
                             const VUMOOCR_AREA* exclusions, int32_t exclusionCount, EXT_ITEM_DEF** items,
                             int32_t itemCount);
// Every data definition found in each search area (exclusions clipped to it), verified against
// the text image when the definition's keyword flag is set, as self-contained occurrences of all
// areas in area order. 0 or the first error word (no definition keeps occurrences then).
GR_API int32_t extract_data_for_item(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                     VUMOOCR_LAYOUT_STRUCTURE* result, void* unused1, void* unused2,
                                     const VUMOOCR_AREA* areas, int32_t areaCount,
                                     const VUMOOCR_AREA* exclusions, int32_t exclusionCount,
                                     EXT_DATA_DEF** datas, int32_t dataCount, int32_t trueMode);
// The item occurrences of every item definition of the groups, found by normal-mode
// extract_items_all on working copies (never verified) and handed to the definitions as
// occurrences owning copies of their characters. 0 or the first error word.
GR_API int32_t ewe_extract_item3(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                 VUMOOCR_LAYOUT_STRUCTURE* result, EXT_KEYWORD* groups, int32_t groupCount);
// One data group per answer node; a data node gets one definition per data candidate of the
// template nodes with its Meta_Node_ID, per string of its candidates, each found in that string's
// area (or the cells around it) clear of the answer's items and the page's non-text areas, with
// occurrences owning copies of their characters. The groups are the caller's (ext_FreeKeyWord).
// 0 or the first error word.
GR_API int32_t ewe_extract_data(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                VUMOOCR_LAYOUT_STRUCTURE* result, const VUMOOCR_KEYWORD* tmpl,
                                const VUMOOCR_LOGICAL_TREE* answer, EXT_KEYWORD** groups,
                                int32_t* groupCount);
// The same for the version-2 template: margins from the data candidates' string parameters, and
// only the page's non-text areas kept out of the searches.
GR_API int32_t ewe_extract_data_ver2(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                     VUMOOCR_LAYOUT_STRUCTURE* result,
                                     const VUMOOCR_META_LOGICAL_STRUCTURE* tmpl,
                                     const VUMOOCR_LOGICAL_TREE* answer, EXT_KEYWORD** groups,
                                     int32_t* groupCount);
// Item definitions found group by group over the page's recognition area (extract_items), their
// occurrences referring to copies owned by the definitions; or (ewe_extract_item) over the given area
// with the plain item pipeline, the occurrences referring to the result's characters.
GR_API int32_t ewe_extract_item2(VUMOOCR_BITMAP** handle, const VUMOOCR_RECOGNIZE_PARAM* param,
                                 VUMOOCR_LAYOUT_STRUCTURE* result, int32_t unused, EXT_KEYWORD* groups,
                                 int32_t groupCount);
GR_API int32_t ewe_extract_item(int32_t resolution, VUMOOCR_AREA area, const VUMOOCR_AREA* exclusions,
                                int32_t exclusionCount, VUMOOCR_LAYOUT_STRUCTURE* result, int32_t unused,
                                EXT_KEYWORD* groups, int32_t groupCount);
// The areas of the answer tree's item strings as the definition's occurrence list: self-contained
// occurrences with only their rectangle set (released with ewe_FreeExExtractInfo). 0 or 0x10001.
GR_API int32_t ewe_SetAnsItemArea(const VUMOOCR_LOGICAL_TREE* answer, EXT_ITEM_DEF* item);
// A word-evaluation request: the recognition parameters and what to evaluate (0 items and data,
// 1 items, 2 data; any other value nothing).
typedef struct tagVUMOOCR_EVALUATE_PARAM {
    const VUMOOCR_RECOGNIZE_PARAM* param;
    uint32_t mode;
    uint32_t reserved[2];
} VUMOOCR_EVALUATE_PARAM;
// The template's items and the answer tree's data found on the page, as evaluation nodes (items
// first) of a new tree always handed out in *out (no root, no string table; the caller releases
// it). 0, 0x10001 when the tree is not made, or the first error word of a step.
GR_API int32_t ewe_ExtractWordEvaluate(VUMOOCR_BITMAP** handle, const VUMOOCR_EVALUATE_PARAM* request,
                                       VUMOOCR_LAYOUT_STRUCTURE* result, const VUMOOCR_KEYWORD* tmpl,
                                       const VUMOOCR_LOGICAL_TREE* answer, VUMOOCR_LOGICAL_TREE** out);
// The same for the version-2 template (ext_set_VUMOOCR_KEYWORD2_ver2, ewe_extract_data_ver2).
GR_API int32_t ewe_ExtractWordEvaluate_ver2(VUMOOCR_BITMAP** handle, const VUMOOCR_EVALUATE_PARAM* request,
                                            VUMOOCR_LAYOUT_STRUCTURE* result,
                                            const VUMOOCR_META_LOGICAL_STRUCTURE* tmpl,
                                            const VUMOOCR_LOGICAL_TREE* answer, VUMOOCR_LOGICAL_TREE** out);
// The item pipelines for item definitions with the true-mode word as kind, never verifying; each
// definition's occurrences become self-contained. On a failure no definition keeps any.
GR_API int32_t sub_extract_items_for_truemode(int32_t resolution, VUMOOCR_LAYOUT_STRUCTURE* result,
                                              tagCharColor** areaChars, uint32_t areaCount,
                                              EXT_ITEM_DEF** items, int32_t itemCount, int32_t kind);

// The cell walk: the domain, then every cell of its tables, depth first. The caller sets the
// visit counter to 0; the first domain visited with it at 0 is the start domain.
// The last cell overlapping the target (a cell that does not ends its branch), or the start domain.
GR_API int32_t ewe_SetArea1(const tagCellColor* domain, VUMOOCR_AREA target, VUMOOCR_AREA* out,
                            int32_t* visit);
// As ewe_SetArea1, counting only overlapping cells that stick out of the current area.
GR_API int32_t ewe_SetArea2(const tagCellColor* domain, VUMOOCR_AREA target, VUMOOCR_AREA current,
                            VUMOOCR_AREA* out, int32_t* visit);
// The cell, or the union of cells, around the target; the domain when cells do not cover it.
GR_API int32_t ewe_SetAreaMulti(const tagCellColor* domain, VUMOOCR_AREA target, VUMOOCR_AREA* out,
                                int32_t* visit);
// The innermost cell containing the target inside the area written so far.
GR_API int32_t ewe_SetArea(const tagCellColor* domain, VUMOOCR_AREA target, VUMOOCR_AREA* area,
                           int32_t* visit);
// Figures, frames and separators of the result, and every cell of its tables, in line order. The
// list is the caller's (GR_FREE).
GR_API int32_t ewe_SetOutArea(const VUMOOCR_LAYOUT_STRUCTURE* result, VUMOOCR_AREA** list, int32_t* count);
// The areas of every string of every candidate of the answer tree's item nodes, in node,
// candidate and string order. The list is the caller's (GR_FREE).
GR_API int32_t ewe_SetOutAreaItem(const VUMOOCR_LOGICAL_TREE* answer, VUMOOCR_AREA** list, int32_t* count);
// The search area grown from an occurrence along its row within bound, over gaps of factor
// average character widths, keeping out of the exclusions, the rows above and below, and tables,
// figures, separators and found items it did not touch already.
GR_API int32_t ewe_SetSearchArea(VUMOOCR_AREA occurrence, uint32_t slots, VUMOOCR_AREA bound,
                                 const VUMOOCR_AREA* exclusions, int32_t exclusionCount,
                                 const VUMOOCR_LAYOUT_STRUCTURE* result, float factor, VUMOOCR_AREA* out);
// 1 when a character of the result overlapping the occurrence is none of its own, else 0.
GR_API int32_t ewe_CheckCharsArea(const VUMOOCR_LAYOUT_STRUCTURE* result, const EXT_EXTRACT_INFO* occurrence);
// One node per occurrence: item occurrences of the item groups first (Node_TYPE 0), then data
// occurrences of the data groups (1), each with one candidate holding one string of the
// occurrence's rectangle, text and character copies. The strings are not put in the tree's string
// table (the caller adds it). 0, or 0x10001 with the nodes filled so far left in the tree.
GR_API int32_t ewe_SetLogicalTree(const EXT_KEYWORD* items, int32_t itemGroups, const EXT_KEYWORD* datas,
                                  int32_t dataGroups, VUMOOCR_LOGICAL_TREE* tree);

#ifdef __cplusplus
}
#endif
