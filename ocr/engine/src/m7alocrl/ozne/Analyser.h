// The word analyser: the table of every word and unknown word that starts at each position of a
// text or recognition lattice, the connection of those words from left to right, the cheapest path
// and the further paths in cost order. Texts are Shift-JIS.
#pragma once

#include <cstdint>

namespace glyphread::morph {

struct LUCE;
struct DNODE;
struct LCNODE;

// A word read along lattice edges.
struct LATTICE_WORD {
    DNODE** edges;
    uint16_t end; // topological number of the last edge's target
    uint16_t edge_count;
    uint16_t char_count;
    int32_t recog_cost;
    const unsigned char* data;
    int32_t data_length;
};

struct MORPH;

struct LEFT_PATH {
    MORPH* left;
    int32_t cost;
};

struct MORPH {
    int32_t lc, rc, sc;
    int32_t position;
    int32_t length; // string: characters - 1; lattice: end position - start position
    int32_t cost;
    int32_t accumulated;
    int32_t category;
    int32_t dict_id; // -1 unknown word, -2 sentence begin or end, 100 unknown numeral
    uint32_t attribute;
    LATTICE_WORD* word;
    int32_t left_count;
    int32_t left_capacity;
    LEFT_PATH* left_path;
};

// A dictionary word found in a plain text.
struct DICT_HIT {
    const unsigned char* start;
    int32_t bytes;
    const unsigned char* data;
    int32_t data_length;
};

struct CONS {
    void* value;
    CONS* next;
};

// The hook that receives the morphemes of a path in order.
using OutputHook = int (*)(MORPH* morph, void* header, int pathInfo);

inline constexpr int kDictUnknown = -1;
inline constexpr int kDictSpecial = -2;
inline constexpr int kDictNumeral = 100;

// Character flags and classes of two-byte codes 0x8100 to 0xFCFF.
int dbctype_table_initialize();
int init_dbccc();
void init_uwstt();
uint16_t char_flags(unsigned code);
int char_class(unsigned code);
unsigned c_code(const unsigned char* p);

int init_undefined_word_process();
extern int undefined_word_cat_code;
extern int undefined_suushi_cat_code;

// CYK table.
int cyk_table_initialize(int order);
void cyk_table_free();
int cyk_table_append(int row, int column, void* value);
int cyk_table_append_checking_max_y(int row, int column, void* value);
CONS* cyk_table_get(int row, int column);
int cyk_table_order();
int cyk_table_max_y();

MORPH* new_morph();
CONS* cons(void* value, CONS* next);
int32_t eval_connecting_cost(const MORPH* left, const MORPH* right);
int32_t morph_eval_mcost_of_defined_word(const MORPH* m, const unsigned char* text, int position);
int32_t luce_morph_eval_mcost_of_defined_word(const MORPH* m, int position);
int32_t morph_eval_mcost_of_undefined_word(const MORPH* m, const unsigned char* text, int position);
int32_t luce_morph_eval_mcost_of_undefined_word(const MORPH* m);

int add_undefined_words(const unsigned char* text, int position, int last);
int luce_init_for_parse(LUCE* l);
void luce_calc_ccbit(LUCE* l);
int luce_add_undefined_words(LUCE* l, int position, int last);
int luce_add_undef_guardians(LUCE* l, int position, int last);
int chck_num(const MORPH* m);
int cyk_table_append_bos_and_eos(int first, int last);
void reset_bos_and_eos();

int internal_line_buffer_initialize();
void internal_line_buffer_free();
const unsigned char* filter_buffer(const unsigned char* text, int bytes, int* internalBytes);
// Where each internal character came from in the caller's text (one extra entry for the end).
const unsigned char* real_position(int index);

// 0 one pass / complete path, 2 several passes / no complete path, 1 failure.
int parse_buffer(const unsigned char* text, int bytes, OutputHook hook, void* header);
int parse_luce(LUCE* l, int positions, OutputHook hook, void* header);
int A_star_next(OutputHook hook, void* header);
extern int32_t g_minimum_accumulated_cost;
extern int parsed_x_pos;

// Writes a morpheme's codes as bytes, first byte first; the first adds a NUL.
unsigned char* luce_morph_get_code_to_string(const MORPH* m, unsigned char* buffer);
unsigned char* luce_sprint_mcode(const MORPH* m, unsigned char* buffer);

// Frees the analyser's per-process state of this unit (CYK table, buffers, search state).
void analyser_free();

} // namespace glyphread::morph
