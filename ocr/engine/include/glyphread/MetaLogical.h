// Form templates for logical-structure recognition: the version-2 template (a tree of meta nodes,
// their strings, item and data candidates, data classes and the regular expressions of data), the
// attribute set that every level carries, and the extended handle that carries a template of
// either version. Records only; making, editing, copying and releasing live with the recogniser.
//
// Ownership: a template owns every node, string, class and attribute block reachable from it. A
// node is owned by its parent's child list (the root by the template), a string by its node's
// string list; the template's node and string tables and every node reference of an attribute's
// relation block are borrowed (marked below).
//
// Texts are NUL-terminated Shift-JIS (CP932) bytes; codes are 16-bit (lead byte high). Nothing here
// converts them.
//
// The recogniser's internal code names these records MetaLogicalTree2, MetaLogicalNode2,
// MetaLogicalString2, MetaLogicalCandidate2, MetaLogicalClass2, MetaLogicalPattern,
// MetaLogicalPiece, MetaLogicalParams and ExtendMetaLogicalTree (typedefs at the end); the tables
// beside the records map its field names onto ours where they differ.
#pragma once

#include <stdint.h>

#include "glyphread/VumoOcr.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tagVUMOOCR_META_LOGICAL_NODE VUMOOCR_META_LOGICAL_NODE;
typedef struct tagVUMOOCR_META_LOGICAL_STRING VUMOOCR_META_LOGICAL_STRING;

// The version-1 template; declared with the version-1 recogniser.
typedef struct tagVUMOOCR_KEYWORD VUMOOCR_KEYWORD;

// ---- Attribute set -------------------------------------------------------------------------
// A character list is an array of owned three-byte texts (one character of at most two bytes and a
// NUL); a one-byte character is the byte followed by two zero bytes.

// A word list: owned texts and their count.
typedef struct tagVUMOOCR_META_GROUP_STRING {
    char** words;
    int32_t wordCount;
} VUMOOCR_META_GROUP_STRING;

// Block 1: barcode lines.
typedef struct tagVUMOOCR_META_PARAM_BARCODE {
    uint32_t base_resolution;
    int32_t bar_char_count;
    char** bar_chars; // character list of bar_char_count entries
    float bar_char_rate;
    int32_t bar_char_min;
    int32_t bar_line_min;
    uint32_t reserved[11];
} VUMOOCR_META_PARAM_BARCODE;

// Block 2: four switches.
typedef struct tagVUMOOCR_META_PARAM_SWITCH {
    int32_t switches[4];
} VUMOOCR_META_PARAM_SWITCH;

// Block 3: strings.
typedef struct tagVUMOOCR_META_PARAM_STRING {
    int32_t max_char_no;
    int32_t min_char_no;
    int32_t fix_char_no;
    int32_t data_merge_param;
    int32_t clique_rate;
    int32_t clique_rate_min;
    int32_t prior;
    int32_t reserved0;
    VUMOOCR_META_GROUP_STRING** prohibit_words;
    int32_t prohibit_word_count;
    VUMOOCR_META_GROUP_STRING** essential_words;
    int32_t essential_word_count;
    float foreign_char_ratio;
    int32_t min_char_height;
    int32_t height_bins;
    float min_height_ratio;
    float plane_gap_ratio;
    int32_t cand_examined;
    int32_t char_coverage;
    int32_t small_word_score;
    int32_t bar_score_limit;
    int32_t small_word_cands;
    int32_t essential_cands;
    float connect_gap_factor;
    float connect_line_factor;
    float distance_divisor;
    int32_t right_char_max;
    int32_t right_gap_ratio;
    int32_t separator_count;
    char** separators; // character list
    int32_t unit_count;
    char** unit_chars; // character list
    int32_t below_gap_max;
    int32_t below_gap_min;
    int32_t right_gap_max;
    int32_t right_gap_min;
    int32_t left_tolerance;
    int32_t top_tolerance;
    int32_t foreign_char_max;
    uint32_t reserved[7];
} VUMOOCR_META_PARAM_STRING;

// Block 4: areas and tables.
typedef struct tagVUMOOCR_META_PARAM_AREA {
    int32_t group_tables;
    int32_t group_gap_limit;
    int32_t group_align_limit;
    int32_t value3; // 10
    int32_t value4; // 200
    int32_t column_merge_distance;
    int32_t isolation_rate;
    int32_t cell_booking_rate;
    int32_t value8; // 3
    int32_t row_merge_distance;
    uint32_t reserved[5];
} VUMOOCR_META_PARAM_AREA;

// Block 5: relations to other nodes. The node lists' arrays are owned; the nodes are borrowed from
// the same template. The eight values from left_reach to v_cell_limit are the learned position
// ranges (smallest x and y offset, largest x and y offset, smallest column and row distance,
// largest column and row distance).
typedef struct tagVUMOOCR_META_PARAM_RELATION {
    int32_t foreside_no;
    VUMOOCR_META_LOGICAL_NODE** foreside; // borrowed nodes
    int32_t backward_no;
    VUMOOCR_META_LOGICAL_NODE** backward; // borrowed nodes
    int32_t eliminate_no;
    VUMOOCR_META_LOGICAL_NODE** eliminate; // borrowed nodes
    int32_t near_no;
    VUMOOCR_META_LOGICAL_NODE** near_nodes; // borrowed nodes
    VUMOOCR_META_LOGICAL_NODE* upper;       // borrowed: the relation target
    int32_t clique_flag;
    int32_t matrix_flag;
    int32_t upper_item;
    int32_t position_flag;
    int32_t independent_flag;
    int32_t cell_margin;
    int32_t clique_gap;
    int32_t value12; // 700
    int32_t data_space_factor;
    int32_t max_hierarchy;
    int32_t cut_rate;
    int32_t include_rate_max;
    int32_t value17; // 50
    int32_t value18; // 50
    int32_t left_reach;
    int32_t up_reach;
    int32_t right_reach;
    int32_t down_reach;
    int32_t upward_bits; // low byte used
    int32_t inverse_cell_limit;
    int32_t h_cell_limit;
    int32_t v_cell_limit;
    int32_t value27; // 3
    int32_t keyword;
    int32_t data_position; // 1 below, 2 right, 4 other
    uint32_t reserved[5];
} VUMOOCR_META_PARAM_RELATION;

// Block 6: string counts and plane data areas.
typedef struct tagVUMOOCR_META_PARAM_COUNT {
    int32_t max_str_no;
    int32_t profile_jump;
    int32_t column_tolerance;
    int32_t column_min_rows;
    float column_ratio;
    uint32_t reserved[6];
} VUMOOCR_META_PARAM_COUNT;

// Block 7: reserved.
typedef struct tagVUMOOCR_META_PARAM_EXTRA {
    uint32_t reserved[6];
} VUMOOCR_META_PARAM_EXTRA;

// Seven owned blocks, all null in an empty attribute (a zero-filled record).
//   internal name (MetaLogicalParams)   field here
//   barcode, switch, string groups      barcode, switches, string
//   area, relation, count, extra        area, relation, count, extra
typedef struct tagVUMOOCR_META_ATTRIBUTE {
    VUMOOCR_META_PARAM_BARCODE* barcode;
    VUMOOCR_META_PARAM_SWITCH* switches;
    VUMOOCR_META_PARAM_STRING* string;
    VUMOOCR_META_PARAM_AREA* area;
    VUMOOCR_META_PARAM_RELATION* relation;
    VUMOOCR_META_PARAM_COUNT* count;
    VUMOOCR_META_PARAM_EXTRA* extra;
} VUMOOCR_META_ATTRIBUTE;

// ---- Data patterns -------------------------------------------------------------------------

//   internal name (MetaLogicalPiece)    field here
//   text                                pattern
//   character-type bytes, count         categories, categoryCount
//   16-bit codes, count                 codes, codeCount
//   two 32-bit words                    minimum, maximum
typedef struct tagVUMOOCR_REGULAR_EXP {
    char* pattern; // literal characters and '*'
    uint8_t* categories;
    int32_t categoryCount;
    uint16_t* codes;
    int32_t codeCount;
    int32_t minimum;
    int32_t maximum;
} VUMOOCR_REGULAR_EXP;

//   internal name (MetaLogicalPattern)  field here
//   pieces, piece count                 elements, elementCount
typedef struct tagVUMOOCR_HIER_REGULAR_EXP {
    VUMOOCR_REGULAR_EXP* elements; // records, not pointers
    int32_t elementCount;
} VUMOOCR_HIER_REGULAR_EXP;

// ---- Template ------------------------------------------------------------------------------

// Item and data candidates share one layout: owner, the keyword text or the pattern, attribute. The
// internal code reads both through one record, MetaLogicalCandidate2.
typedef struct tagVUMOOCR_META_LOGICAL_ITEM {
    VUMOOCR_META_LOGICAL_STRING* owner; // borrowed
    char* text;                         // owned keyword text
    VUMOOCR_META_ATTRIBUTE attribute;
} VUMOOCR_META_LOGICAL_ITEM;

typedef struct tagVUMOOCR_META_LOGICAL_DATA {
    VUMOOCR_META_LOGICAL_STRING* owner; // borrowed; null in a class
    VUMOOCR_HIER_REGULAR_EXP* exp;      // owned
    VUMOOCR_META_ATTRIBUTE attribute;   // empty in a class
} VUMOOCR_META_LOGICAL_DATA;

typedef struct tagMetaLogicalCandidate2 {
    VUMOOCR_META_LOGICAL_STRING* owner;
    union {
        char* keyword;                     // an item candidate
        VUMOOCR_HIER_REGULAR_EXP* pattern; // a data candidate
    } u;
    VUMOOCR_META_ATTRIBUTE attribute;
} MetaLogicalCandidate2;

//   internal name (MetaLogicalClass2)   field here
//   id int32                            flag
//   name                                name
//   flags (64-bit)                      charFlag
//   candidate count, data candidates    dataCands, dataCandCount (this order: array, then count)
typedef struct tagVUMOOCR_META_LOGICAL_CLASS {
    int32_t flag; // copied into a logical-tree node's class flag
    char* name;
    uint64_t charFlag;
    VUMOOCR_META_LOGICAL_DATA* dataCands; // records, not pointers
    int32_t dataCandCount;
} VUMOOCR_META_LOGICAL_CLASS;

//   internal name (MetaLogicalString2)  field here
//   flag                                charFlag
//   owner                               node
//   data candidates, count              dataCands, dataCandCount
//   item candidates, count              itemCands, itemCandCount
//   attributes                          attribute
struct tagVUMOOCR_META_LOGICAL_STRING {
    int32_t charFlag;
    VUMOOCR_META_LOGICAL_NODE* node;      // borrowed: the node that holds the string
    VUMOOCR_META_LOGICAL_DATA* dataCands; // records, not pointers
    int32_t dataCandCount;
    VUMOOCR_META_LOGICAL_ITEM* itemCands; // records, not pointers
    int32_t itemCandCount;
    VUMOOCR_META_ATTRIBUTE attribute;
};

//   internal name (MetaLogicalNode2)    field here
//   record_flag int32                   flags (uint32)
//   node type int32                     nodeType (uint32: 0 items, 1 data)
//   Meta_Node_ID                        metaNodeId
//   Meta_Node_char                      name
//   class, parent                       dataClass, parent
//   children + count, strings + count   children, childCount, strings, stringCount
//   attributes                          attribute
struct tagVUMOOCR_META_LOGICAL_NODE {
    uint32_t flags;
    uint32_t nodeType;
    int32_t metaNodeId; // 0 for the root
    char* name;
    VUMOOCR_META_LOGICAL_CLASS* dataClass; // borrowed from the template's class table, or null
    VUMOOCR_META_LOGICAL_NODE* parent;     // borrowed; null for the root
    VUMOOCR_META_LOGICAL_NODE** children;  // owned
    int32_t childCount;
    VUMOOCR_META_LOGICAL_STRING** strings; // owned
    int32_t stringCount;
    VUMOOCR_META_ATTRIBUTE attribute;
};

// The version-2 template. A zero-filled record is the empty template: no root, null tables, counts
// 0 and an empty default attribute.
//   internal name (MetaLogicalTree2)    field here
//   string count int32                  stringCount (uint32)
//   class count int32                   classCount (uint32)
//   default attributes                  defaultAttribute
typedef struct tagVUMOOCR_META_LOGICAL_STRUCTURE {
    VUMOOCR_META_LOGICAL_NODE* root;       // borrowed: entry 0 of nodes
    VUMOOCR_META_LOGICAL_STRING** strings; // borrowed: every string of every node
    uint32_t stringCount;
    VUMOOCR_META_LOGICAL_NODE** nodes; // borrowed: every node; entry 0 is the root
    int32_t nodeCount;
    VUMOOCR_META_LOGICAL_CLASS** classes; // owned
    uint32_t classCount;
    VUMOOCR_META_ATTRIBUTE defaultAttribute;
} VUMOOCR_META_LOGICAL_STRUCTURE;

// A template of either version, owned by the caller.
typedef struct tagVUMOOCR_EXTENDED_META_LOGICAL_STRUCTURE {
    int32_t version; // 1 or 2
    VUMOOCR_KEYWORD* v1;
    VUMOOCR_META_LOGICAL_STRUCTURE* v2;
} VUMOOCR_EXTENDED_META_LOGICAL_STRUCTURE;

typedef VUMOOCR_META_LOGICAL_STRUCTURE MetaLogicalTree2;
typedef VUMOOCR_META_LOGICAL_NODE MetaLogicalNode2;
typedef VUMOOCR_META_LOGICAL_STRING MetaLogicalString2;
typedef VUMOOCR_META_LOGICAL_CLASS MetaLogicalClass2;
typedef VUMOOCR_HIER_REGULAR_EXP MetaLogicalPattern;
typedef VUMOOCR_REGULAR_EXP MetaLogicalPiece;
typedef VUMOOCR_META_ATTRIBUTE MetaLogicalParams;
typedef VUMOOCR_EXTENDED_META_LOGICAL_STRUCTURE ExtendMetaLogicalTree;
typedef VUMOOCR_KEYWORD MetaLogicalTree;

#ifdef __cplusplus
}
#endif
