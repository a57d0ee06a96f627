// The analyser's category table and connection cost tables, read from line arrays in their table
// formats. Texts are Shift-JIS.
#pragma once

#include <cstdint>
#include <cstdio>

#include "m7alocrl/ozne/Profile.h"

namespace glyphread::morph {

inline constexpr int kPosRows = 1024;

struct POS_ENTRY {
    int32_t internal;
    char* major;
    char* minor;
    char formatted[25];
    int sentence_initial;
    int content;
    int third;
    int needed;
};

extern POS_ENTRY pos_tbl[kPosRows];
extern int32_t** connect_table_access_vector;
extern int connect_table_lc_size;
extern int connect_table_rc_size;
extern int32_t** ict_access_vector;

// Category lines (null-terminated); the symbol table must hold "pos" and the internal categories.
int pos_table_read(const char* const* lines, const char* name);
void pos_table_free();

int read_connect_table(const char* const* lines, const char* name);
int read_supplementary_connect_table(const char* const* lines, const char* name);
int read_cct(const char* const* lines, const char* name);
void connect_table_free();
void dump_connect_table(FILE* out);

// The built-in tables, under the file names of the profile (used in messages only); 0 or 1.
int pos_table_initialize();
int connect_table_initialize();
int ict_initialize();
void dump_ict(FILE* out);

int read_ict(const char* const* lines, const char* name);
int read_supplementary_ict(const char* const* lines, const char* name);
void ict_free();
int32_t ict_connectable(int left, int right);
// The one-character cost of two one-character lattice words: 0 when the right lc equals the left
// sc or either code lies outside the one-character table, else its entry.
int32_t ict_pair_cost(int leftRc, int leftSc, int rightLc);

// The pair cost of a left morpheme (its rc and sc) and a right morpheme (its lc): the sc cost when
// the right lc equals the left sc, else the table entry, else the default connection cost. The
// costs are the profile's numeric parameters (set_parameters).
inline int32_t connect_pair_cost(int leftRc, int leftSc, int rightLc) {
    if (rightLc == leftSc) return ozne_parameters.sc_connect_cost;
    if (connect_table_access_vector && rightLc >= 0 && leftRc >= 0 && rightLc < connect_table_lc_size &&
        leftRc < connect_table_rc_size)
        return connect_table_access_vector[leftRc][rightLc];
    return ozne_parameters.default_connect_cost;
}

// A pair may be connected only when its pair cost is below the unconnectable cost.
inline bool connect_pair_connectable(int32_t pairCost) {
    return pairCost < ozne_parameters.unconnectable_cost;
}

} // namespace glyphread::morph
