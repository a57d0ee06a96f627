// Version-1 recognition's flat view of a template (node attributes, string records, node string
// lists, parent/child index pairs) and the node information made from it for each table, with
// its per-layer matrices; the reset of version-2 decision state; the release of keyword groups
// made for recognition.
#pragma once

#include <stdint.h>

#include "forms/extractword/ExtRecords.h"
#include "glyphread/GrExport.h"
#include "logstructure/LsParams.h"
#include "logstructure/LsTypes.h"
#include "logstructure/MetaLogical1.h"

#ifdef __cplusplus
extern "C" {
#endif

// One meta string of the flattened template.
typedef struct tagLS_STRING_ATTRIBUTE {
    uint16_t node_no;
    uint16_t string_no;
    uint16_t max_char_no;
    uint16_t min_char_no;
    uint16_t fix_char_no;
    int32_t kind;
    int32_t second_param; // the string's prior
    int32_t first_param;  // the string's data_merge_param
} LS_STRING_ATTRIBUTE;

// The string numbers of one node, one entry per candidate.
typedef struct tagLS_NODE_STRINGS {
    uint16_t* item_strings;
    int32_t item_string_no;
    uint16_t* data_strings;
    int32_t data_string_no;
    // Per item-string entry, filled by recognition: each an array of node-count entries, each
    // entry an owned array.
    void*** work;
} LS_NODE_STRINGS;

// Flattens the template; every output is null first. 0x10001 when memory runs out or the
// template has no node (nothing is left then).
GR_API int32_t LS_Read_NodeAttribute(const VUMOOCR_KEYWORD* tmpl, uint16_t** parents, uint16_t** children,
                                     LS_NODE_ATTRIBUTE** attributes, LS_STRING_ATTRIBUTE** strings,
                                     uint16_t** conversion, LS_NODE_STRINGS** nodeStrings,
                                     int32_t* pairCount);
GR_API int32_t LS_Free_NodeAttribute(const VUMOOCR_KEYWORD* tmpl, uint16_t** parents, uint16_t** children,
                                     LS_NODE_ATTRIBUTE** attributes, LS_STRING_ATTRIBUTE** strings,
                                     uint16_t** conversion, LS_NODE_STRINGS** nodeStrings);

// The layer count of version-1 recognition: the relation group's level count, at least 1.
int32_t LS_Layer_Count(const OldMetaLogicalParams* meta);
GR_API int32_t LS_Make_NodeInfo(const OldMetaLogicalParams* meta, LogicalParams* params, LS_TABLE* table,
                                LS_NODE_ATTRIBUTE* attributes, int32_t nodeCount);
GR_API int32_t LS_Init_NodeInfo(const OldMetaLogicalParams* meta, LogicalParams* params, LS_TABLE* table,
                                int32_t nodeCount, int32_t pairCount, const uint16_t* parents,
                                const uint16_t* children);
GR_API int32_t LS_Init_NodeInfo2(LS_NODE_INFO* ancestor, LS_NODE_INFO* node, int32_t rows, int32_t columns,
                                 int32_t layer);
GR_API int32_t LS_Make_NodeInfo_DecisionItemSet(LS_NODE_INFO* info, int32_t index);
GR_API int32_t LS_Make_NodeInfo_DecisionDataSet(LS_NODE_INFO* info, int32_t index);
GR_API int32_t LS_Free_TBLNodeInfo(const OldMetaLogicalParams* meta, LogicalParams* params, LS_TABLE* table);
GR_API int32_t LS_Make_NodeInfo2(const MetaLogicalTree2* tmpl, LogicalParams* params, LogicalWorkTree* tree);
GR_API int32_t LS_Free_ItemDataSet_CorrespondingItem(uint16_t* count, void** list);
GR_API int32_t LS_Free_ItemDataSet_CorrespondingData(uint16_t* count, void** list);

GR_API int32_t LS_ext_FreeKeyWord(EXT_KEYWORD* groups, int32_t count);
GR_API int32_t LS_ext_FreeOneKeyWord(EXT_KEYWORD* group);
GR_API int32_t LS_ext_FreeItem(EXT_ITEM_DEF* item);
GR_API int32_t LS_ext_FreeData(EXT_DATA_DEF* data);
GR_API int32_t LS_ext_FreeCharInfo(EXT_EXTRACT_INFO* info);
GR_API int32_t LS_ext_FreeChar(tagCharColor** ch);

#ifdef __cplusplus
}
#endif
