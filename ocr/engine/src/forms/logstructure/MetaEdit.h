// Editing of version-2 form templates: making a template with its root, grafting, strings and
// candidates, attributes, learning nodes from recognised item/data pairs with their relative cell
// positions, deleting nodes, and releasing every record.
//
// The cell table of the position routines is a page layout's cell list (entries 1 on are
// searched). A recognised logical node is read through its first string: its area and text.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/LayoutStructure.h"
#include "glyphread/LogicalTree.h"
#include "glyphread/MetaLogical.h"

#ifdef __cplusplus
extern "C" {
#endif

// These calls build a template, grow it by nodes, strings and candidates, learn where data lies
// relative to its item, and take it apart again. The vumo_ocr entries hold the engine mutex while
// they work; the LS_ routines take no lock and expect the caller to see to that. A node is owned
// by its parent and a string by its node, while the structure's node and string tables are flat
// lists of references that must be kept in step. Results are 0, 0x10000 for a missing argument or
// target, and 0x10001 when memory runs out.
typedef tagCellColor VUMOOCR_CELL_COLOR;

// *out is set before the template is complete, so after 0x10001 it may hold a partial template
// that the caller releases with LS_Delete_MetaLogicalStructure. A null attribute leaves the
// attributes zeroed.
GR_API int32_t vumo_ocr_meta_logical_structure_make_root_node(VUMOOCR_META_LOGICAL_STRUCTURE** out,
                                                              const VUMOOCR_META_ATTRIBUTE* attribute);
// Moves the children of second's root under the node with nodeId and empties second, classes
// included. The record of second stays with the caller.
GR_API int32_t vumo_ocr_meta_logical_structure_add_subtree(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                           VUMOOCR_META_LOGICAL_STRUCTURE* second,
                                                           int32_t nodeId);
// Takes over the string itself, not a copy; it is later released with GR_FREE, so it has to come
// from the matching allocator. Its node field is not set here.
GR_API int32_t vumo_ocr_meta_logical_structure_add_string(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                          VUMOOCR_META_LOGICAL_NODE* node,
                                                          VUMOOCR_META_LOGICAL_STRING* string);
// Also frees the string record, so the caller's pointer is dead after a return of 0.
GR_API int32_t vumo_ocr_meta_logical_structure_delete_string(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                             VUMOOCR_META_LOGICAL_NODE* node,
                                                             VUMOOCR_META_LOGICAL_STRING* string);
// Copies the text. The candidate array may move as it grows, so pointers to earlier candidates
// must be fetched again.
GR_API int32_t vumo_ocr_meta_logical_structure_add_logical_item(VUMOOCR_META_LOGICAL_STRING* string,
                                                                const char* text);
// Copies the expression in depth; the data candidate array can move in the same way.
GR_API int32_t vumo_ocr_meta_logical_structure_add_logical_data(VUMOOCR_META_LOGICAL_STRING* string,
                                                                const VUMOOCR_HIER_REGULAR_EXP* exp);
// The five edit entries release the old attribute before copying the new one, so the argument must
// not be the attribute being replaced.
GR_API int32_t vumo_ocr_meta_logical_structure_edit_default_attribute(
    VUMOOCR_META_LOGICAL_STRUCTURE* structure, const VUMOOCR_META_ATTRIBUTE* attribute);
GR_API int32_t vumo_ocr_meta_logical_structure_edit_node_attribute(VUMOOCR_META_LOGICAL_NODE* node,
                                                                   const VUMOOCR_META_ATTRIBUTE* attribute);
GR_API int32_t vumo_ocr_meta_logical_structure_edit_string_attribute(VUMOOCR_META_LOGICAL_STRING* string,
                                                                     const VUMOOCR_META_ATTRIBUTE* attribute);
GR_API int32_t vumo_ocr_meta_logical_structure_edit_logical_item_attribute(
    VUMOOCR_META_LOGICAL_ITEM* item, const VUMOOCR_META_ATTRIBUTE* attribute);
GR_API int32_t vumo_ocr_meta_logical_structure_edit_logical_data_attribute(
    VUMOOCR_META_LOGICAL_DATA* data, const VUMOOCR_META_ATTRIBUTE* attribute);
// A nodeType of 0 makes an item node, which needs text in the recognised node; other types make a
// data node named after its parent.
GR_API int32_t vumo_ocr_meta_logical_structure_partial_adding_one_node(
    VUMOOCR_META_LOGICAL_STRUCTURE* structure, const LogicalNode* node, int32_t parentId, uint32_t flags,
    uint32_t nodeType);
// Adds an item node with a data node below it, then learns the data's position from the two
// recognised areas.
GR_API int32_t vumo_ocr_meta_logical_structure_partial_adding_tuple(const VUMOOCR_LAYOUT_STRUCTURE* cells,
                                                                    VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                                    const LogicalNode* item,
                                                                    const LogicalNode* data,
                                                                    int32_t parentId);
// Deletes the nodes with this ID together with their subtrees; an ID that is not found still gives
// 0.
GR_API int32_t vumo_ocr_meta_logical_structure_partial_delete_node(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                                   int32_t nodeId);

GR_API int32_t LS_Add_MetaLogicalNode_OneNode(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                              const LogicalNode* node, VUMOOCR_META_LOGICAL_NODE** added,
                                              int32_t parentId, uint32_t flags, uint32_t nodeType);
GR_API int32_t LS_Add_MetaLogicalNode_Tuple(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                            const LogicalNode* item, const LogicalNode* data,
                                            VUMOOCR_META_LOGICAL_NODE** itemNode,
                                            VUMOOCR_META_LOGICAL_NODE** dataNode, int32_t parentId);
// Only widens the ranges stored in the data node, so calling it for several samples accumulates
// them.
GR_API int32_t LS_Compare_Attribute_MetaLogicalNode_Tuple(const VUMOOCR_LAYOUT_STRUCTURE* cells,
                                                          VUMOOCR_META_LOGICAL_NODE* dataNode,
                                                          const LogicalNode* item, const LogicalNode* data);
// Leaves its sample item and data nodes in the template.
GR_API int32_t LS_Test_Add_MetaLogicalNode_Tuple(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                 const VUMOOCR_LAYOUT_STRUCTURE* cells, int32_t parentId);
GR_API int32_t LS_Add_SubTree_MetaLogicalNodeTable(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                                   VUMOOCR_META_LOGICAL_NODE* node);
GR_API int32_t LS_FindMetaNodeID(const VUMOOCR_META_LOGICAL_STRUCTURE* structure, int32_t* id);

// *cell is null when no cell scores above zero; a cell found still belongs to the layout.
GR_API int32_t LS_Search_VUMOOCR_CELL_COLOR(const VUMOOCR_LAYOUT_STRUCTURE* cells, VUMOOCR_AREA rect,
                                            VUMOOCR_CELL_COLOR** cell);
// relation tells which cells were given: 0 neither, 1 no item cell, 2 no data cell, 4 the same
// cell, 8 two different cells. Rows and columns are 0 except for 8.
GR_API int32_t LS_Position_VUMOOCR_CELL_COLOR(const VUMOOCR_LAYOUT_STRUCTURE* cells,
                                              const VUMOOCR_CELL_COLOR* item, const VUMOOCR_CELL_COLOR* data,
                                              int32_t* rows, int32_t* columns, int32_t* relation);
// *best is read as well as written: it must hold an upper bound on entry, since walks that cannot
// beat it are cut off.
GR_API int32_t LS_Position_Top_VUMOOCR_CELL_COLOR(const VUMOOCR_LAYOUT_STRUCTURE* cells,
                                                  const VUMOOCR_CELL_COLOR* target,
                                                  const VUMOOCR_CELL_COLOR* start, int32_t depth,
                                                  int32_t* best);
GR_API int32_t LS_Position_Left_VUMOOCR_CELL_COLOR(const VUMOOCR_LAYOUT_STRUCTURE* cells,
                                                   const VUMOOCR_CELL_COLOR* target,
                                                   const VUMOOCR_CELL_COLOR* start, int32_t depth,
                                                   int32_t* best);
// Meant for cells that share neither rows nor columns; both outputs are 1000 if no route is found.
GR_API int32_t LS_Position_UpperLeft_VUMOOCR_CELL_COLOR(const VUMOOCR_LAYOUT_STRUCTURE* cells,
                                                        const VUMOOCR_CELL_COLOR* item,
                                                        const VUMOOCR_CELL_COLOR* data, int32_t* rows,
                                                        int32_t* columns);

// Except for LS_Delete_MetaLogicalStructure, these release what a record owns and leave the record
// itself to the caller.
GR_API int32_t LS_Delete_Attribute(VUMOOCR_META_ATTRIBUTE* attribute);
GR_API int32_t LS_Delete_MetaLogicalGroupString(VUMOOCR_META_GROUP_STRING* group);
GR_API int32_t LS_Delete_RegularExp(VUMOOCR_REGULAR_EXP* exp);
GR_API int32_t LS_Delete_HierRegularExp(VUMOOCR_HIER_REGULAR_EXP* exp);
GR_API int32_t LS_Delete_MetaLogicalData(VUMOOCR_META_LOGICAL_DATA* data);
GR_API int32_t LS_Delete_MetaLogicalItem(VUMOOCR_META_LOGICAL_ITEM* item);
GR_API int32_t LS_Delete_MetaLogicalString(VUMOOCR_META_LOGICAL_STRING* string);
// Leaves the node in its parent's list and in the structure's table; the caller has to take it out
// of both.
GR_API int32_t LS_Delete_MetaLogicalNode(VUMOOCR_META_LOGICAL_STRUCTURE* structure,
                                         VUMOOCR_META_LOGICAL_NODE* node);
// Releases a template made by make_root_node with everything it owns, and the record.
GR_API int32_t LS_Delete_MetaLogicalStructure(VUMOOCR_META_LOGICAL_STRUCTURE* structure);

#ifdef __cplusplus
}
#endif
