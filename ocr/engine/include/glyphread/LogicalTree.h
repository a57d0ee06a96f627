// Result of logical-structure recognition: one tree per recognised instance of a form template,
// its nodes (one per template node), the candidate readings of each node and the strings found on
// the page. Records only; the routines that build, copy and release them live with the recogniser.
//
// Ownership: a tree owns every node and every string (its node and string tables); nodes and
// candidates own only their pointer arrays and refer to strings of the string table. Pointers
// marked "borrowed" below are never freed through the record that holds them.
//
// Texts are NUL-terminated Shift-JIS (CP932) bytes; nothing here converts them.
//
// The recogniser's internal code names these records LogicalTree, LogicalNode, LogicalCandidate,
// LogicalString and LogicalRow (typedefs at the end); the tables beside each record map its field
// names onto ours where they differ.
#pragma once

#include <stdint.h>

#include "glyphread/LayoutStructure.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tagVUMOOCR_LOGICAL_NODE VUMOOCR_LOGICAL_NODE;
typedef struct tagVUMOOCR_LOGICAL_STRING VUMOOCR_LOGICAL_STRING;

// One recognised instance of a template. A zero-filled record is the empty tree: no root, null
// tables, counts 0.
//
//   internal name (LogicalTree)      field here
//   root                             root
//   (reserved) uint32                reserved
//   nodes, node count int32          nodes, nodeCount
//   strings, string count uint32     strings, stringCount
typedef struct tagVUMOOCR_LOGICAL_TREE {
    VUMOOCR_LOGICAL_NODE* root;   // borrowed: one of the entries of nodes
    uint32_t reserved;            // 0 when made; copied by the clone
    VUMOOCR_LOGICAL_NODE** nodes; // owned: every node of the tree
    int32_t nodeCount;
    VUMOOCR_LOGICAL_STRING** strings; // owned: every string of every node
    uint32_t stringCount;
} VUMOOCR_LOGICAL_TREE;

// One way of reading a node on the page. Owns its pointer array only.
typedef struct tagVUMOOCR_LOGICAL_CANDIDATE {
    VUMOOCR_LOGICAL_STRING** strings; // array owned; strings borrowed from the tree's table
    int32_t stringCount;
} VUMOOCR_LOGICAL_CANDIDATE;

//   internal name (LogicalNode)      field here
//   record_flag int32                flags (uint32: 0xFFFF in a node made empty)
//   Node_TYPE int32                  nodeType (uint32: 0 item, 1 data, 0xFFFF made empty)
//   parent                           parent
//   children, Child_No               children, childCount
//   candidates, candidate count      candidates, candidateCount
//   strings, string count            strings, stringCount
//   Node_ID int32                    nodeId (uint32)
//   Meta_Node_ID                     metaNodeId
//   Meta_Node_char                   name
//   class id                         classFlag (-1 when the template node has no class)
//   class name                       className
//   re-recognition flag              rebuild
// Where the internal code reads a field as signed, the width and bytes are the same; the
// unsigned reading here holds.
struct tagVUMOOCR_LOGICAL_NODE {
    uint32_t flags;
    uint32_t nodeType;
    VUMOOCR_LOGICAL_NODE* parent;    // borrowed; null for the root
    VUMOOCR_LOGICAL_NODE** children; // array owned; nodes borrowed from the tree
    int32_t childCount;
    VUMOOCR_LOGICAL_CANDIDATE** candidates; // owned, best (newest) first
    int32_t candidateCount;
    VUMOOCR_LOGICAL_STRING** strings; // array owned; the chosen candidate's strings
    int32_t stringCount;
    uint32_t nodeId;
    int32_t metaNodeId;
    char* name; // owned copy of the template node's name, or null
    int32_t classFlag;
    char* className; // owned copy, or null
    int32_t rebuild; // 1: candidates to be built again
};

// One text row of a string.
typedef struct tagVUMOOCR_LOGICAL_ROW {
    void* reserved; // not copied
    uint8_t flag;
    uint8_t reservedByte;
    VUMOOCR_AREA area;
    tagCharColor** chars; // array owned; characters borrowed from the same string
    int32_t charCount;
    uint32_t reservedWords[2];
    uint64_t last;
} VUMOOCR_LOGICAL_ROW;

//   internal name (LogicalString)    field here
//   Area_flag int32                  areaFlag (uint32)
//   area                             area
//   text (KWD)                       text
//   colour characters, count         chars, charCount
//   second list, count               rows, rowCount
//   keyword text, keyword length     keyword, keywordLength
//   cells, Cell_no int32             cells, cellCount (uint32)
//   parents, parent count            owners, ownerCount
//   (reserved) int32                 reservedHalf (int16; the same four bytes with padding)
//   meta_st_no, meta_id_no           metaStringNo, metaItemNo
//   (reserved) int32                 sourceWord (uint32)
struct tagVUMOOCR_LOGICAL_STRING {
    uint32_t areaFlag; // 0 character-based, 1 cell-based, other undefined
    VUMOOCR_AREA area;
    char* text;           // owned, or null
    tagCharColor** chars; // owned byte copies; a slot may be null
    int32_t charCount;
    VUMOOCR_LOGICAL_ROW** rows; // owned
    int32_t rowCount;
    char* keyword; // owned, or null (data strings)
    int32_t keywordLength;
    tagCellColor** cells; // array owned; cells borrowed from the page layout
    uint32_t cellCount;
    VUMOOCR_LOGICAL_NODE** owners; // array owned; nodes borrowed; the first made the string
    int32_t ownerCount;
    int16_t reservedHalf; // 0 as built; copied
    int32_t metaStringNo; // -1 in a string made empty
    int32_t metaItemNo;   // -1 in a string made empty
    uint32_t sourceWord;  // not copied by the clone
};

typedef VUMOOCR_LOGICAL_TREE LogicalTree;
typedef VUMOOCR_LOGICAL_NODE LogicalNode;
typedef VUMOOCR_LOGICAL_CANDIDATE LogicalCandidate;
typedef VUMOOCR_LOGICAL_STRING LogicalString;
typedef VUMOOCR_LOGICAL_ROW LogicalRow;

#ifdef __cplusplus
}
#endif
