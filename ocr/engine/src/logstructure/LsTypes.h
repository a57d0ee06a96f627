// Working records of logical-structure recognition: the sub-tables a page's tables are cut into
// (cells, grid positions, junctions, capture data), the candidate sets of version-1 recognition,
// the decision-flag stack and the version-2 work tree with its extracts. Records only; each stage
// keeps its own operations.
//
// Ownership: a recognition call owns every record here and releases it before returning. Layout
// records (cells, lines, characters) and template records are borrowed; so is every pointer marked
// "borrowed" below.
//
// Codes and texts are Shift-JIS (CP932) bytes or 16-bit codes (lead byte high); nothing here
// converts them.
#pragma once

#include <stdint.h>

#include "glyphread/LayoutStructure.h"
#include "glyphread/LogicalTree.h"
#include "glyphread/MetaLogical.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tagSubTable SubTable;
typedef struct tagSubCell SubCell;
typedef struct tagGridCell GridCell;
typedef struct tagJunction Junction;
typedef struct tagItemSet ItemSet;
typedef struct tagDataSet DataSet;
typedef struct tagLogicalMarginalInfo LogicalMarginalInfo;
typedef struct tagLogicalWorkCandidate LogicalWorkCandidate;
typedef struct tagLogicalWorkNode LogicalWorkNode;
typedef struct tagLogicalWorkExtractInfoSet LogicalWorkExtractInfoSet;

typedef struct tagLS_NODE_INFO LS_NODE_INFO;
typedef struct tagLS_NODE_ATTRIBUTE LS_NODE_ATTRIBUTE;

// Declared with the version-1 recogniser and the parameter makers; only pointed to here.
typedef struct tagVUMOOCR_KEYWORD2 VUMOOCR_KEYWORD2;
typedef struct tagLogicalParams LogicalParams;

// ---- Sub-tables ----------------------------------------------------------------------------

// A meeting point of a row edge and a column edge.
struct tagJunction {
    uint16_t line_flags;       // segments leaving the point: 1 up, 2 down, 4 left, 8 right
    tagRuledLineColor* v_line; // borrowed
    tagRuledLineColor* h_line; // borrowed
    uint16_t v_max;
    uint16_t v_min;
    uint16_t h_max;
    uint16_t h_min;
};

// One grid position.
struct tagGridCell {
    SubCell* owner;         // borrowed from the sub-table; null until placement
    uint16_t grid_index;    // row x columns + column at creation
    uint16_t* grid_marks_a; // one word per meta node
    uint16_t* grid_marks_b;
    uint16_t grid_marks_no;
};

// One layout cell of a gathered corner, or a filler (corner_index and cell_index 0xFFFF).
struct tagSubCell {
    uint16_t corner_index;
    uint16_t cell_index;
    uint16_t flag; // 1: placed on grid positions
    uint16_t cell_no;
    uint16_t x0; // owned grid rectangle, end exclusive
    uint16_t y0;
    uint16_t x1;
    uint16_t y1;
    uint16_t inner_x0; // empty box: 0xFFFF, 0xFFFF, 0, 0
    uint16_t inner_y0;
    uint16_t inner_x1;
    uint16_t inner_y1;
    tagCellColor* cell;   // borrowed; null for a filler
    SubCell* merged_into; // borrowed
    uint16_t item_no;
    ItemSet** item_sets; // array owned; sets borrowed (version 1)
    void** item_entries; // array owned; entries borrowed (version 2)
    uint16_t data_no;
    DataSet** data_sets;    // array owned; sets borrowed (version 1)
    void** data_entries;    // array owned; entries borrowed (version 2)
    uint16_t* node_marks_a; // one word per meta node
    uint16_t* node_marks_b;
    uint16_t node_marks_no;
};

// One table region. A zero-filled record is the empty sub-table: no edges, cells, grid or sets.
struct tagSubTable {
    uint16_t start_col;
    uint16_t start_row;
    uint16_t end_col;
    uint16_t end_row;
    uint16_t edge_no_x;
    uint16_t edge_no_y;
    uint16_t* edge_pos_x;
    uint16_t* edge_pos_y;
    Junction** junctions; // rows of records, indexed [row edge][column edge]
    uint16_t corner_no;
    uint16_t* corner_cell_no;
    uint16_t normal;
    SubCell** corner_cells; // per gathered corner: an array of records
    uint16_t added;
    SubCell** added_cells;
    uint16_t grid_no;
    GridCell* grid_cells;
    GridCell*** grid; // [row][column]: borrowed pointers into grid_cells
    uint16_t item_set_no;
    ItemSet** item_set;
    uint16_t data_set_no;
    DataSet** data_set;
    uint16_t class_set_no;
    struct tagClassSet** class_sets;
    uint16_t node_no;
    LS_NODE_INFO** node_infos;
    uint16_t attribute_no; // version 1 only
};

// The version-1 recogniser's name for the sub-table.
typedef SubTable LS_TABLE;

// One grid position of a captured table or, in the same form, one merged cell.
typedef struct tagRQSUBCELL {
    uint16_t x0;
    uint16_t y0;
    uint16_t x1;
    uint16_t y1;
    int32_t item_no;
    void** items; // array owned; entries borrowed
    int32_t data_no;
    void** datas;                     // array owned; entries borrowed
    int32_t string_no;                // at most 1000
    VUMOOCR_LOGICAL_STRING** strings; // array owned; strings borrowed from the output tree
    int32_t cell_status;
    int32_t grid_extent[4];
    int32_t cell_kind;
    uint16_t cap_x0;
    uint16_t cap_y0;
    uint16_t cap_x1;
    uint16_t cap_y1;
    tagCellColor* cell;  // borrowed
    uint16_t* node_hits; // one counter per meta node
    int16_t has_chars;
    uint16_t data_direction;
} RQSUBCELL;

// Capture data of one sub-table, version-2 layout.
typedef struct tagCaptureData {
    uint16_t x0;
    uint16_t y0;
    uint16_t x1;
    uint16_t y1;
    int32_t row_no;
    int32_t col_no;
    RQSUBCELL* rqsubcells_a;
    RQSUBCELL* rqsubcells; // row-major, one per grid position
    int32_t* cell_map;     // row-major: index of the merged cell
    int32_t capture_no;
    RQSUBCELL* captures_a;
    RQSUBCELL* captures; // room for row_no x col_no
} CaptureData;

// Capture data of version 1: the same without the two further arrays.
typedef struct tagCaptureDataOld {
    uint16_t x0;
    uint16_t y0;
    uint16_t x1;
    uint16_t y1;
    int32_t row_no;
    int32_t col_no;
    RQSUBCELL* rqsubcells;
    int32_t* cell_map;
    int32_t capture_no;
    RQSUBCELL* captures;
} CaptureDataOld;

// ---- Candidate sets (version 1) ------------------------------------------------------------
// Item and data sets have the same fields in the same order, except char_no, which only an item set
// has. The sets are owned by their sub-table; node infos and sub-cells borrow them.

#define LS_CANDIDATE_SET_FIELDS_HEAD                                                                         \
    uint16_t set_flag;                                                                                       \
    void* kwd_string; /* borrowed: the keyword string entry */                                               \
    uint16_t string_no;                                                                                      \
    VUMOOCR_KEYWORD2* kwd; /* borrowed */                                                                    \
    uint16_t node_no;                                                                                        \
    void* info; /* borrowed: the occurrence in the keyword record */                                         \
    uint16_t extract_no;                                                                                     \
    int16_t piece_no;                                                                                        \
    LS_NODE_INFO* node_info; /* borrowed; null for class members */                                          \
    uint16_t cell_no;                                                                                        \
    SubCell** cell; /* array owned; sub-cells borrowed */

#define LS_CANDIDATE_SET_FIELDS_TAIL                                                                         \
    uint32_t decision_case_flag;                                                                             \
    float forward_prob;                                                                                      \
    float backward_prob;                                                                                     \
    float posterior_prob;                                                                                    \
    uint16_t booking_item_no;                                                                                \
    void** booking_item; /* array owned; candidates borrowed */                                              \
    uint16_t booking_data_no;                                                                                \
    void** booking_data; /* array owned; candidates borrowed */                                              \
    float rate;                                                                                              \
    float recount_factor;                                                                                    \
    void* attr; /* borrowed: the string attribute entry */                                                   \
    float base_rate;                                                                                         \
    int32_t char_gap;

struct tagItemSet {
    LS_CANDIDATE_SET_FIELDS_HEAD
    uint16_t char_no;
    LS_CANDIDATE_SET_FIELDS_TAIL
};

struct tagDataSet {
    LS_CANDIDATE_SET_FIELDS_HEAD
    LS_CANDIDATE_SET_FIELDS_TAIL
};

typedef struct tagClassSet {
    void* meta_class; // borrowed: the template's class of the same index
    uint16_t member_no;
    DataSet** member; // owned
} ClassSet;

// ---- Node information (version 1) ---------------------------------------------------------

// The template information of one node, shared by the node information of every sub-table. The
// relation lists hold attribute records of the same array (borrowed; a reference outside the
// template's node table is null).
//   other reading (NodeAttribute)      field here
//   template node id, node number      node_id, node_no
//   record_flag, node type             record_flag, node_type
//   max_str_no (16-bit)                max_str_no (the meta node's word before its foreside list)
//   clique_flag, matrix_flag           clique_flag, matrix_flag
//   upper_item (16-bit)                upper_item (int16)
//   position_flag, independent_flag    position_flag, independent_flag (together the 8-byte value)
//   data class, template node          meta_node, meta_class (this order)
struct tagLS_NODE_ATTRIBUTE {
    uint16_t node_id; // low 16 bits of the meta node's ID
    uint16_t node_no; // index of the record
    uint32_t record_flag;
    uint32_t node_type;
    uint16_t backside_cllique_no;
    LS_NODE_ATTRIBUTE** backside_cllique;
    uint16_t foreside_cllique_no;
    LS_NODE_ATTRIBUTE** foreside_cllique;
    uint16_t elimination_node_no;
    LS_NODE_ATTRIBUTE** elimination_node;
    uint16_t near_no;
    LS_NODE_ATTRIBUTE** near_node;
    LS_NODE_ATTRIBUTE* relation_target; // null
    uint16_t max_str_no;
    uint16_t clique_flag;
    uint16_t matrix_flag;
    int16_t upper_item;
    int32_t position_flag;
    int32_t independent_flag;
    void* meta_node;  // borrowed: the version-1 meta node
    void* meta_class; // borrowed: its class reference
    char name[256];   // NUL-terminated, at most 255 bytes
};

// One per meta node in every sub-table of version 1. The sets belong to the sub-table; the node
// information owns only its arrays and matrices. The per-layer arrays have one entry per layer
// (layer 0 relates a node to its parent, layer k to the ancestor k + 1 levels up); a layer matrix is
// an array of row pointers into one block of floats.
//   other reading (NodeInfo)           field here
//   parent                             next
//   decision_flags, posterior, weight  decision_flags, decision_posterior, decision_weight
//   decision_mark                      decision_mark (int16; 0 when made)
//   no-item belief, backward value     no_item_belief, no_item_backward (the 64-bit word)
//   no-item value                      no_item_value
//   pending flag                       pending (1 when made)
//   cost matrices with their counts    columns, rows, matrices
struct tagLS_NODE_INFO {
    LS_NODE_INFO* next; // borrowed: the parent's node information; null for the root
    uint16_t child_no;
    LS_NODE_INFO** children; // array owned
    uint16_t item_set_no;
    ItemSet** item_sets; // array owned; sets borrowed
    uint16_t data_set_no;
    DataSet** data_sets; // array owned; sets borrowed
    uint16_t decision_flags;
    float decision_posterior;
    float decision_weight;
    uint16_t decided_item_no;
    ItemSet** decided_items; // array owned; sets borrowed
    uint16_t decided_data_no;
    DataSet** decided_datas; // array owned; sets borrowed
    int16_t decision_mark;
    LS_NODE_ATTRIBUTE* attribute; // borrowed
    float no_item_belief;
    float no_item_backward;
    float no_item_value;
    int16_t pending;
    int32_t* columns;  // owned, one per layer
    uint32_t* rows;    // owned, one per layer
    float*** matrices; // owned, one per layer, each null or a layer matrix
};

typedef LS_NODE_INFO NodeInfo;
typedef LS_NODE_ATTRIBUTE NodeAttribute;

// ---- Decision-flag stack -------------------------------------------------------------------

// One entry per node information of a sub-table, in node order.
typedef struct tagDecisionFlagEntry {
    uint16_t flags;
    float posterior;
    float weight;
    uint16_t mark;
    uint16_t pending;
    uint16_t item_count;
    uint16_t* item_flags;
    float* item_rates;
    float* item_recount_factors;
    uint16_t data_count;
    uint16_t* data_flags;
    float* data_rates;
    float* data_recount_factors;
} DecisionFlagEntry;

// ---- Work tree (version 2) -----------------------------------------------------------------

// One extracted string occurrence. Field names follow the dump labels ("out: flag" is out_flag).
typedef struct tagLogicalExtractInfo {
    void* data_entry; // borrowed: the template data entry searched
    void* item_entry; // borrowed: the template item entry searched
    VUMOOCR_AREA area;
    VUMOOCR_AREA e_area;
    tagCharColor** chars; // array owned; characters borrowed from the layout
    int32_t* cand;        // one per character
    int32_t num;
    int32_t w_num;
    int32_t* k_pat;
    int32_t k_pat_len;
    int32_t* r_pat;
    int32_t r_pat_len;
    float rate;
    int32_t lineage;
    int32_t cell_no;
    int32_t tate;
    int32_t out_flag;
    SubTable** out_tbl; // per layout cell; sub-tables borrowed
    int32_t* out_group;
    tagCellColor** out_cell; // array owned; cells borrowed
    SubCell** sub_cells;     // per layout cell; sub-cells borrowed
    int32_t out_cell_no;     // length of the four per-cell arrays
    int32_t out_outer_flg;
    int32_t out_no_char_entry;
} LogicalExtractInfo;

// The node-information part of a work node and of a candidate.
typedef struct tagLSNodeInfo {
    int32_t exclusion_flag;
    uint16_t decision_mark;
    void* first_link;
    uint16_t second_no;
    void** second_list;
    uint16_t third_no;
    void** third_list;
    uint16_t cand_itemset_no;
    void** cand_itemset; // borrowed (shared by copies)
    uint16_t cand_dataset_no;
    void** cand_dataset; // borrowed (shared by copies)
    uint16_t decision_case_flag;
    float forward_prob;
    float backward_prob;
    float posterior_prob;
    uint16_t booking_item_no;
    void** booking_item; // array owned; candidates borrowed
    uint16_t booking_data_no;
    void** booking_data;                    // array owned; candidates borrowed
    LogicalMarginalInfo* decided_candidate; // borrowed
    LogicalMarginalInfo** decision_list;    // borrowed
    int32_t decision_no;
    float booking_rate;
    uint32_t words[2];
    int32_t* counters; // owned; one per child of a work node
    int32_t backward_connection_no;
    int32_t connection_no;
} LSNodeInfo;

struct tagLogicalMarginalInfo {
    LogicalWorkCandidate* owner;
    LogicalExtractInfo* info;          // owned copy
    LogicalExtractInfo* original_info; // borrowed from the keyword result
    LSNodeInfo node_info;
};

typedef struct tagLogicalWorkExtractInfo {
    LogicalWorkExtractInfoSet* owner;
    LogicalExtractInfo* info;       // owned copy
    LogicalMarginalInfo* candidate; // borrowed: the level-0 candidate it stands for
    float backward_tmp;
    float forward_tmp;
    float t_matrix;
    int32_t t_flaglineage;
} LogicalWorkExtractInfo;

struct tagLogicalWorkExtractInfoSet {
    LogicalWorkCandidate* owner;
    LogicalWorkExtractInfo** items; // owned
    int32_t item_no;
    LogicalMarginalInfo* ancestor; // borrowed
};

struct tagLogicalWorkCandidate {
    LogicalWorkNode* owner;
    LogicalWorkExtractInfoSet** sets; // owned; level > 0 only
    int32_t set_no;
    LogicalMarginalInfo** candidates; // owned
    int32_t candidate_no;
};

// The keyword result of one template node or class; borrowed by the work tree.
typedef struct tagLogicalKeyword {
    void** data_sets;
    int32_t data_no;
    void** item_sets;
    int32_t item_no;
    LogicalExtractInfo** extracts;
    int32_t extract_no;
} LogicalKeyword;

struct tagLogicalWorkNode {
    LogicalWorkNode* parent;    // borrowed
    LogicalWorkNode** children; // array owned; nodes borrowed from the tree
    int32_t child_no;
    LogicalWorkCandidate** levels; // owned
    int32_t level_no;
    VUMOOCR_META_LOGICAL_NODE* meta_node; // borrowed
    LogicalKeyword* keyword;              // borrowed
    LSNodeInfo node_info;
};

typedef struct tagLogicalWorkClass {
    LogicalWorkExtractInfo** items; // owned
    int32_t item_no;
    VUMOOCR_META_LOGICAL_CLASS* meta_class; // borrowed
    LogicalKeyword* keyword;                // borrowed
} LogicalWorkClass;

typedef struct tagLogicalWorkTree {
    LogicalWorkNode* root;   // borrowed: entry 0 of nodes
    LogicalWorkNode** nodes; // owned; one per template node, same index
    int32_t node_no;
    LogicalWorkClass** classes; // owned; one per template class, same index
    int32_t class_no;
    LogicalParams* params; // borrowed
} LogicalWorkTree;

// The form interface's names of the work tree.
typedef LogicalWorkTree LOGICAL_WORK_TREE;
typedef LogicalWorkNode LOGICAL_WORK_NODE;
typedef LogicalWorkCandidate LOGICAL_WORK_CANDIDATE;
typedef LogicalWorkClass LOGICAL_WORK_CLASS;
typedef LogicalWorkExtractInfo LOGICAL_WORK_EXTRACT_INFO;
typedef LogicalWorkExtractInfoSet LOGICAL_WORK_EXTRACT_INFO_SET;
typedef LogicalMarginalInfo MARGINAL_EXTRACT_INFO;
typedef LogicalExtractInfo LOGICAL_EXTRACT_INFO;

#ifdef __cplusplus
}
#endif
