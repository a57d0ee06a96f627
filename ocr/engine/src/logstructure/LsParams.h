// Parameters of logical-structure recognition: what one run learns about the page (LogicalParams),
// the version-1 attribute set (OldMetaLogicalParams), the status codes every stage returns, and the
// makers and releasers of both sets. The version-2 set is VUMOOCR_META_ATTRIBUTE (MetaLogical.h).
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "glyphread/MetaLogical.h"

#ifdef __cplusplus
extern "C" {
#endif

// Status codes of every logical-structure routine.
#define LS_OK 0
#define LS_LIMIT 1 // a fixed working limit was exceeded
#define LS_ABSENT 0x10000
#define LS_NO_MEMORY 0x10001

// ---- What one run learns about the page -------------------------------------------------------

// Barcode and dotted-line areas; grown one entry at a time.
typedef struct tagLogicalAreaParams {
    uint64_t reserved0;
    int32_t area_count;
    VUMOOCR_AREA* areas; // owned
    uint64_t reserved[2];
} LogicalAreaParams;

typedef struct tagLogicalCharParams {
    uint32_t char_size; // the page's most frequent character height in pixels; 0 until computed
} LogicalCharParams;

struct tagLogicalParams {
    LogicalAreaParams* area; // owned
    LogicalCharParams* chr;  // owned
};
typedef struct tagLogicalParams LogicalParams;

// ---- Version-1 attribute set ------------------------------------------------------------------
// The barcode and switch groups are those of the version-2 set. Unnamed values keep their
// position in the name valueN (N counts the group's 32-bit words from 0, lists counting one).

typedef struct tagOLD_META_PARAM_STRING {
    int32_t value0;
    int32_t value1;
    int32_t value2;
    int32_t value3;
    int32_t clique_rate;
    int32_t clique_rate_min;
    int32_t value6;
    int32_t value7;
    VUMOOCR_META_GROUP_STRING** prohibit_words;
    int32_t prohibit_word_count;
    VUMOOCR_META_GROUP_STRING** essential_words;
    int32_t essential_word_count;
    float foreign_char_ratio;
    int32_t min_char_height;
    int32_t height_bins;
    float min_height_ratio;
    float plane_gap_ratio;
    int32_t value20; // 30
    int32_t cand_examined;
    int32_t char_coverage;    // the certainty threshold of the character-size statistic
    int32_t small_word_score; // also the candidate score limit of the barcode check
    int32_t bar_score_limit;
    int32_t small_word_cands;
    int32_t essential_cands;
    float connect_gap_factor;
    float connect_line_factor;
    float distance_divisor;
    int32_t value30; // 3
    int32_t right_char_max;
    int32_t right_gap_ratio;
    int32_t separator_count;
    char** separators; // character list
    int32_t unit_count;
    char** unit_chars; // character list
    int32_t value37;   // 40
    int32_t value38;   // 0
    int32_t value39;   // 400
    int32_t value40;   // 0
    int32_t value41;   // 10
    int32_t upper_left_margin;
    int32_t edge_tolerance;
    int32_t value44; // 4
    int32_t value45; // 8
    int32_t value46; // 10
    uint32_t reserved[6];
} OLD_META_PARAM_STRING;

typedef struct tagOLD_META_PARAM_AREA {
    int32_t values0[10]; // 0, 100, 50, 0, 0, 10, 0, 0, 200, 0
    int32_t edge_merge_distance;
    int32_t values11[6]; // 30, 50, 10, 800, 900, 3
    uint32_t reserved[5];
} OLD_META_PARAM_AREA;

typedef struct tagOLD_META_PARAM_RELATION {
    int32_t foreside_no;
    void** foreside; // array owned; version-1 template nodes borrowed
    int32_t backward_no;
    void** backward;
    int32_t eliminate_no;
    void** eliminate;
    int32_t near_no;
    void** near_nodes;
    void* upper;      // borrowed
    int32_t flags[5]; // 0
    int32_t same_cell_tolerance;
    int32_t values6[6]; // 600, 500, 700, 0, 8, 0
    int32_t far_right_limit;
    int32_t values13[2]; // 0, 0
    int32_t level_count;
    int32_t values16[2]; // 100, 5
    int32_t nearest_limits[3];
    int32_t value21; // 250
    int32_t containment_rate;
    int32_t values23[13]; // 900, 500, 50, 50, -100, -100, 1000, 400, 0, 0, 5, 5, 3
    uint32_t reserved[6];
} OLD_META_PARAM_RELATION;

typedef struct tagOLD_META_PARAM_COUNT {
    int32_t value0;
    int32_t value1;
    int32_t profile_jump;
    int32_t column_tolerance;
    int32_t column_min_rows;
    float column_ratio;
    uint32_t reserved[6];
} OLD_META_PARAM_COUNT;

typedef struct tagOLD_META_PARAM_EXTRA {
    float value0;   // 0.085
    int32_t value1; // 10
    uint32_t reserved[6];
} OLD_META_PARAM_EXTRA;

typedef struct tagOldMetaLogicalParams {
    VUMOOCR_META_PARAM_BARCODE* barcode;
    VUMOOCR_META_PARAM_SWITCH* switches;
    OLD_META_PARAM_STRING* string;
    OLD_META_PARAM_AREA* area;
    OLD_META_PARAM_RELATION* relation;
    OLD_META_PARAM_COUNT* count;
    OLD_META_PARAM_EXTRA* extra;
} OldMetaLogicalParams;

// ---- Makers and releasers ---------------------------------------------------------------------
// Each maker returns 0, or 0x10001 at the first allocation that fails (what was made stays in the
// record, for the matching releaser).

// Clears the seven pointers of a caller-held set and makes every group with the version-2 defaults.
int32_t LS2_Make_MetaLogicalParams(MetaLogicalParams* params);
// The same with the version-1 layout and defaults.
int32_t LS2_Make_OldMetaLogicalParams(OldMetaLogicalParams* params);
// The string group's clique_rate under the four switches: 1000 when the fourth is 1, then 750 when
// the second is 1, then 1000 when the first is 1 (a later hit wins); current when none hits.
int32_t LS2_Clique_Rate(const VUMOOCR_META_PARAM_SWITCH* switches, int32_t current);
// Makes the record and both sub-records, all zero.
int32_t LS2_Make_LogicalParams(LogicalParams** params);

// Releases the groups of a caller-held version-2 set (lists included) and clears its pointers.
void LS2_Free_MetaLogicalParams_Groups(MetaLogicalParams* params);
// Releases a separately made version-2 set: its groups, then the record. Null does nothing.
void LS2_FREE_MetaLogicalParams(MetaLogicalParams* params);
// The same for a separately made version-1 set.
void LS2_FREE_OldMetaLogicalParams(OldMetaLogicalParams* params);
// Releases a LogicalParams record with its area list. Null does nothing.
void LS2_FREE_LogicalParams(LogicalParams* params);

// Character and word lists, shared with the attribute copy.
// A new list of count three-byte texts copied from source (null entries stay null).
int32_t LS_Copy_CharList(char* const* source, int32_t count, char*** out);
void LS_Free_CharList(char*** list, int32_t count);
int32_t LS_Copy_WordLists(VUMOOCR_META_GROUP_STRING* const* source, int32_t count,
                          VUMOOCR_META_GROUP_STRING*** out);
void LS_Free_WordLists(VUMOOCR_META_GROUP_STRING*** lists, int32_t* count);

#ifdef __cplusplus
}
#endif
