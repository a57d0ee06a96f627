// The version-1 form template (the tree the version-1 recogniser receives) and the keyword
// occurrence records the keyword searches leave in it. Records only.
//
// Ownership: the template owns its nodes, strings, classes, patterns and texts; the node table and
// string table list records the nodes own; parent, class and relation pointers are borrowed.
// Texts are NUL-terminated Shift-JIS (CP932) bytes.
#pragma once

#include <stdint.h>

#include "glyphread/LayoutStructure.h"
#include "glyphread/MetaLogical.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tagMetaLogicalNode MetaLogicalNode;
typedef struct tagMetaLogicalString MetaLogicalString;

typedef struct tagMetaLogicalClass {
    int32_t id;
    char* name;
    uint64_t flags;
    VUMOOCR_HIER_REGULAR_EXP* dataCands; // records, not pointers
    int32_t dataCandCount;
} MetaLogicalClass;

// Extra string information of a node: prohibited and essential word groups.
typedef struct tagMetaLogicalExtraString {
    VUMOOCR_META_GROUP_STRING** prohibit;
    int32_t prohibitCount;
    VUMOOCR_META_GROUP_STRING** essential;
    int32_t essentialCount;
} MetaLogicalExtraString;

struct tagMetaLogicalString {
    int32_t flag;                        // 0x20: a data string that may grow over neighbours
    VUMOOCR_HIER_REGULAR_EXP* dataCands; // records, not pointers
    int32_t dataCandCount;
    char** itemCands; // keyword texts
    int32_t itemCandCount;
    MetaLogicalNode* node; // borrowed: the owner
    int32_t max_char_no;
    int32_t min_char_no;
    int32_t fix_char_no;
    int32_t data_merge_param;
    int32_t prior;
};

struct tagMetaLogicalNode {
    int32_t record_flag;
    int32_t nodeType; // 0 items, 1 data
    int32_t id;
    char* name;
    MetaLogicalClass* dataClass; // borrowed
    MetaLogicalNode* parent;     // borrowed
    MetaLogicalNode** children;  // array owned; nodes borrowed from the node table
    int32_t childCount;
    MetaLogicalString** strings; // owned
    int32_t stringCount;
    MetaLogicalExtraString* extra; // records
    int32_t extraCount;
    int32_t max_str_no;
    MetaLogicalNode** foreside; // arrays owned; nodes borrowed
    int32_t foresideCount;
    MetaLogicalNode** backward;
    int32_t backwardCount;
    MetaLogicalNode** eliminate;
    int32_t eliminateCount;
    MetaLogicalNode** nearNodes;
    int32_t nearCount;
    MetaLogicalNode* upper; // borrowed
    int32_t clique_flag;
    int32_t matrix_flag;
    int32_t upper_item;
    int32_t position_flag;
    int32_t independent_flag;
};

struct tagVUMOOCR_KEYWORD {
    MetaLogicalString** strings; // borrowed: every string of every node
    int32_t stringCount;
    MetaLogicalNode** nodes; // every node, each parent before its children, the root first
    int32_t nodeCount;
    MetaLogicalClass** classes;
    int32_t classCount;
};

// One found occurrence of an item or data definition.
typedef struct tagEXT_EXTRACT_INFO {
    VUMOOCR_AREA area;
    VUMOOCR_AREA e_area;  // items: the keyword area; data: a copy of area
    tagCharColor** chars; // one slot per character; items: null where not found
    int32_t* cand;        // per slot: the matched candidate
    uint32_t num;         // slot count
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
} EXT_EXTRACT_INFO;

// An item definition of a keyword group: its keyword, how it is searched, and the occurrences
// found for it.
typedef struct tagEXT_ITEM_DEF {
    char* keyword;
    int32_t tate_flag;   // 1: also searched in vertical writing
    int32_t multi_flag;  // nonzero: the multi-candidate estimation
    int32_t clique_rate; // thousandths of the keyword length the estimation needs
    int32_t answer_rate; // thousandths a candidate must match after estimation
    EXT_EXTRACT_INFO* extracts;
    uint32_t extractCount;
    int32_t node_id; // Meta_Node_ID of the template node
    int32_t kind;    // 0 plain; nonzero: labels cut left and right; 4 no Japanese character
    int32_t label_option;
} EXT_ITEM_DEF;

#ifdef __cplusplus
}
#endif
