// Routines of logical-structure recognition shared between its stages: the booking area, the
// page's character size, the barcode and dotted-line checks, the sub-tables with their grids, the
// output-tree records and the template conversion. Every routine returns an LS_* status
// (LsParams.h) unless said otherwise. Exported routines are those other subsystems call.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/LogicalTree.h"
#include "glyphread/MetaLogical.h"
#include "logstructure/LsParams.h"
#include "logstructure/LsTypes.h"
#include "logstructure/MetaLogical1.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Rectangles -------------------------------------------------------------------------------
// A rectangle travels packed in 64 bits: left in the lowest 16 bits, then top, right, bottom.
static inline uint64_t LS_Pack_Area(VUMOOCR_AREA a) {
    return (uint64_t)a.left | ((uint64_t)a.top << 16) | ((uint64_t)a.right << 32) |
           ((uint64_t)a.bottom << 48);
}
static inline VUMOOCR_AREA LS_Unpack_Area(uint64_t v) {
    VUMOOCR_AREA a;
    a.left = (uint16_t)v;
    a.top = (uint16_t)(v >> 16);
    a.right = (uint16_t)(v >> 32);
    a.bottom = (uint16_t)(v >> 48);
    return a;
}

// Overlap of a and b in thousandths of each one's own area (0 for an empty overlap or area).
GR_API int32_t LS_Calculate_BookingArea(uint64_t a, uint64_t b, uint16_t* rate_a, uint16_t* rate_b);

// The page's most frequent character height into params->chr. engine is the page bitmap (its
// resolution is read). Mode 0 or 1: characters above the certainty threshold; 2 or 3: all; other:
// none. 0x10000 when no character was counted or an argument is missing.
int32_t LS_Calculate_CharSize_Statistics(const VUMOOCR_BITMAP* engine, const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                         const MetaLogicalParams* meta, LogicalParams* params, int32_t mode);
int32_t LS_Calculate_CharSize_Statistics_old(const VUMOOCR_BITMAP* engine,
                                             const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                             const OldMetaLogicalParams* meta, LogicalParams* params);
// Characters of the cell's text domains (all-zero boxes left out) and those touching rect.
int32_t LS_Calculate_CharNum(const tagCellColor* cell, int32_t* count, uint64_t rect, int32_t* inside);

// ---- Barcode and dotted lines -----------------------------------------------------------------
int32_t LS_Make_Set_BarCordCheck(tagCharColor* const* chars, int32_t count, const MetaLogicalParams* meta,
                                 void* unused, int32_t* not_barcode);
int32_t LS_Make_Set_BarCordCheck_old(tagCharColor* const* chars, int32_t count,
                                     const OldMetaLogicalParams* meta, void* unused, int32_t* not_barcode);
int32_t LS_Make_Set_MultipleDotCheck(tagCharColor* const* chars, int32_t count, const MetaLogicalParams* meta,
                                     void* unused, int32_t* not_dotted, VUMOOCR_AREA* area);
int32_t LS_Make_Set_BarCordCheck_FromLayout(const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                            const MetaLogicalParams* meta, LogicalParams* params);
int32_t LS_Make_Set_BarCordCheck_FromLayout_old(const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                                const OldMetaLogicalParams* meta, LogicalParams* params);
int32_t LS_Make_Set_MultipleDotCheck_FromLayout(const VUMOOCR_LAYOUT_STRUCTURE* layout,
                                                const MetaLogicalParams* meta, LogicalParams* params);

// ---- Sub-tables --------------------------------------------------------------------------------
// Limits of one sub-table: its numbering is 16-bit and a junction grid holds at most this many edges
// each way; beyond them a build returns LS_LIMIT.
#define LS_MAX_EDGES 4096

// Every outermost table of the page with characters in it, as a sub-table with its grid filled in
// (fillers not yet added), in layout order. node_count is the template's node count. On a failure
// the count is not written; what the slots owned is released and the array is left at *tables.
int32_t LS_Make_SubCell(const VUMOOCR_LAYOUT_STRUCTURE* layout, const MetaLogicalParams* meta,
                        LogicalParams* params, SubTable** tables, uint16_t* count, int32_t node_count);
int32_t LS_Make_SubCell_old2(const VUMOOCR_LAYOUT_STRUCTURE* layout, const OldMetaLogicalParams* meta,
                             LogicalParams* params, SubTable** tables, uint16_t* count, int32_t node_count);
// The sequential variant: every table domain in layout order, nested ones included; a sub-table
// built earlier that lies more than 800 thousandths inside a corner of a later table is dropped.
int32_t LS_Make_SubCell_old(const VUMOOCR_LAYOUT_STRUCTURE* layout, const MetaLogicalParams* meta,
                            LogicalParams* params, SubTable** tables, int16_t* count, int32_t node_count);
// 1 when table is not among the first count entries of list, else 0.
int32_t LS_Make_SubCellCheck_TblInTbl(const tagDomainColor* table, tagDomainColor* const* list,
                                      int32_t count);
// On entry *count is the table's corner count; on return 1 + the index of the last corner whose
// exclusion flag is clear (1 when none is). A corner's exclusion flag is its attribute word.
int32_t LS_Get_CornerNumber(tagCornerColor* const* corners, uint16_t* count);
// Adds a filler sub-cell for every grid position without an owner and removes the ruled segments
// between two fillers.
int32_t LS_Cell_Fill2(SubTable* table);
// Appends one filler for the packed grid rectangle (column, row, end column, end row from the low end).
int32_t LS_Cell_Fill_Main(SubTable* table, uint64_t grid_rect);

// One table's grid: gathers its corners and every nested one, turns the cells' bounding lines into
// merged column and row edges and places every cell on grid positions. *no_grid is 1 (status 0,
// the sub-table empty) when there is no column edge or no row edge.
int32_t LS_CornerToMatrix2(const MetaLogicalParams* meta, LogicalParams* params,
                           tagCornerColor* const* corners, int32_t corner_count, SubTable* table,
                           int32_t node_count, int16_t* no_grid);
int32_t LS_CornerToMatrix2_old(const OldMetaLogicalParams* meta, LogicalParams* params,
                               tagCornerColor* const* corners, int32_t corner_count, SubTable* table,
                               int32_t node_count, int16_t* no_grid);
// The corners and their nested corners, depth first, the excluded ones left out with everything
// in them; *gathered is an engine-allocated array the caller releases.
int32_t LS_CornerToMatrix3(tagCornerColor* const* corners, int32_t count, tagCornerColor*** gathered,
                           uint16_t* gathered_count);
int32_t LS_Count_CornerNumber(const tagCornerColor* corner, int32_t* count);
int32_t LS_Point_Corner(tagCornerColor** array, int32_t* index, tagCornerColor* corner);
// Per gathered corner, one class per ruled line: 1 row edge, 2 column edge, others none.
int32_t LS_IsCornerColumnRowNumber2(tagCornerColor* const* corners, int32_t count, uint16_t** classes);

// The whole page as one sub-table: every ruled line of the page by the kind the last page cell
// using it gives it, framed by the page area, every page cell a sub-cell of one corner; edges of one
// line, then inner edges of lines that do not overlap, merged by the column merge distance.
// *flag is set to 1. The third argument is not read.
int32_t LS_Make_SubCell2(const VUMOOCR_LAYOUT_STRUCTURE* layout, const MetaLogicalParams* meta, void* unused,
                         SubTable* table, int16_t* flag, int32_t node_count);
// The row and column lines of the page with their positions, ascending, the page's top and bottom
// (left and right) framing them with no line. The four arrays are the caller's to release.
int32_t LS_Make_SubCell_OrderingLine(const VUMOOCR_LAYOUT_STRUCTURE* layout, int32_t* row_count,
                                     int32_t* column_count, tagRuledLineColor*** row_lines,
                                     tagRuledLineColor*** column_lines, uint16_t** row_positions,
                                     uint16_t** column_positions);
// Empties a sub-table record without releasing anything (0x10000 for none).
int32_t LS_Set_SubTable(SubTable* table);
// Releases everything a sub-table owns and leaves its pointers empty; the record stays.
int32_t LS_Free_SubTable(SubTable* table);
// Releases the sub-table's item, data and class sets.
int32_t LS_Free_ItemDataSet(SubTable* table);

// ---- Output trees ------------------------------------------------------------------------------
// A tree owns its nodes and strings. A node owns its children array, its candidate lists (each
// with its own string array) and its strings array, always an array of its own; a string owns its
// texts, colour-character copies, rows (each with its character array), cells and parents arrays.
// Each routine returns 0, 0x10001 when an allocation fails, or 0x10000 for a missing record.

// Adds one null slot to a trees array.
GR_API int32_t LS_Make_LogicalTrees(LogicalTree*** trees, int32_t* count);
// Makes an empty tree into the slot.
GR_API int32_t LS_Make_LogicalTree(LogicalTree** slot);
// Makes a tree into the slot and builds its nodes from the sub-table's root node information.
GR_API int32_t LS_Push_LogicalTree(LogicalTree** slot, SubTable* table);
// Merges the decisions of the sub-table's root node information into the tree's first node.
GR_API int32_t LS_Add_LogicalTree(LogicalTree* tree, SubTable* table);
// Appends a new empty node to the tree and stores it in the slot.
GR_API int32_t LS_Make_LogicalNode(LogicalTree* tree, LogicalNode** slot);
GR_API int32_t LS_Push_LogicalNode(LogicalTree* tree, LogicalNode* parent, LogicalNode** slot,
                                   NodeInfo* info);
GR_API int32_t LS_Add_LogicalNode(LogicalTree* tree, LogicalNode* node, NodeInfo* info);
// Makes n new strings in the tree and a candidate list holding them, put first in the node's
// candidates. *strings (null or an array of the caller's, released here) receives an own copy of
// the new list's array and *string_count n. n = 0 changes nothing.
GR_API int32_t LS_Make_LogicalString(LogicalTree* tree, LogicalCandidate*** candidates,
                                     int32_t* candidate_count, LogicalString*** strings,
                                     int32_t* string_count, int32_t n);
GR_API int32_t LS_Push_ItemChar(LogicalString* string, ItemSet* set);
GR_API int32_t LS_Push_DataChar(LogicalString* string, DataSet* set);
GR_API int32_t LS_Push_WorkInfoChar(LogicalString* string, LogicalExtractInfo* extract);
// Writes the records' codes as Shift-JIS text (null when there are no bytes).
GR_API int32_t LS_Push_Char(char** text, tagCharColor* const* chars, int32_t count);
// Copies the records (null records leave null entries; count 0 gives a null array).
GR_API int32_t LS_Push_CharColor(tagCharColor*** copies, tagCharColor* const* chars, int32_t count);
GR_API int32_t LS_Free_LogicalTree(LogicalTree** slot);
// Releases a string with everything it owns (characters by the array's recorded size).
void LS_Free_LogicalString(LogicalString* string);
GR_API int32_t LS_Free_LogicalTrees(LogicalTree*** trees, int32_t count);
// The character count of a string from an extract: count x rate + 0.01 in single precision, truncated.
int32_t LS_String_CharCount(uint32_t count, float rate);

// ---- Version-2 templates -----------------------------------------------------------------------
// Completes the handle (made when *handle is null) from the version-1 template: default attributes,
// string table, classes, nodes with their parents, children, strings and classes of the same
// index, and every node's, string's and candidate's attribute set. A part already present is kept;
// a template that already has nodes is left as it is. 0x10000 when an index of the version-1
// template points nowhere.
int32_t LS_Make_Extend_Meta_Logical_Tree(const MetaLogicalTree* v1, ExtendMetaLogicalTree** handle);
// Deep copy of an attribute set; the destination's old groups are released first. The first
// argument is not read. 0x10000 for no destination.
GR_API int32_t LS_Make_Extend_Meta_Logical_Tree_Copy_Attribute(void* unused, const MetaLogicalParams* source,
                                                               MetaLogicalParams* destination);
int32_t LS_Make_Extend_Meta_Logical_Tree_Node_Attribute_Change(MetaLogicalTree2* tree,
                                                               const MetaLogicalTree* v1,
                                                               MetaLogicalNode2* node,
                                                               const MetaLogicalNode* v1node);
int32_t LS_Make_Extend_Meta_Logical_Tree_String_Attribute_Change(void* unused1, void* unused2, void* unused3,
                                                                 MetaLogicalString2* string,
                                                                 const MetaLogicalString* v1string);
// Releases a version-2 template with everything it owns and the handle (its version-1 template is
// not the handle's); *handle becomes null.
void LS_Free_Extend_Meta_Logical_Tree(ExtendMetaLogicalTree** handle);

// ---- Diagnostics ------------------------------------------------------------------------------
// The dump sink: accepts one line of text and drops it. Zozu_Didav5 is the same sink.
GR_API int32_t Velmorr_Check5(const char* line);
GR_API int32_t Zozu_Didav5(const char* line);

#ifdef __cplusplus
}
#endif
