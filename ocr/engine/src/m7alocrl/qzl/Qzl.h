// The word analyser's flat interface: a handle with its error state, the profile parameters that
// name the analyser's files, initialisation, analysis of a Shift-JIS text or of a recognition
// lattice, the fields of the resulting morphemes and the user dictionary.
#pragma once

#include <cstdint>

namespace glyphread::morph {

// Declares a C-style interface in which the functions, apart from ozne_end, return an int and pass
// results out through pointer arguments. The handle carries the settings and error state, the
// analysis calls hand back a linked list of MORPH_OUT nodes, and the qzl_morph functions read one
// node at a time. A caller walks the list with the first and next calls and gives it back with
// qzl_free_morph_list. LUCE and MORPH are only declared here, so code that knows this header alone
// can pass pointers to them but not look inside.
struct LUCE;
struct MORPH;
struct TP;
struct USR_WORD;

// The error state sits in the handle itself, so two handles keep their errors apart.
struct QZL_HANDLE {
    int32_t reserved;
    int32_t state;
    int32_t error_flag;
    int32_t error_code;
    void (*error_hook)(int);
    char* profile_filename;
};

// The two values differ and neither is zero, so zeroed memory matches neither of them.
inline constexpr int32_t kMorphAlive = 163;
inline constexpr int32_t kMorphFreed = 225;

// One node of a result list: string analysis fills category, length and text; lattice analysis the
// path number and the morpheme.
struct MORPH_OUT {
    MORPH_OUT* next;
    int32_t marker;
    // Its meaning depends on the kind of analysis, so a reader must know which call produced the
    // list before using it.
    int32_t category_or_path;
    int32_t length;
    // Unsigned because Shift-JIS lead bytes lie above 0x7F and would compare as negative numbers
    // in a signed char.
    const unsigned char* text;
    MORPH* morph;
};

int qzl_create(QZL_HANDLE** out);
int qzl_destroy(QZL_HANDLE* h);
int qzl_set_parameter(QZL_HANDLE* h, const char* key, const char* value);
int qzl_get_parameter(QZL_HANDLE* h, const char* key, const char** value);
int qzl_set_profile_filename(QZL_HANDLE* h, const char* name);
int qzl_get_profile_filename(QZL_HANDLE* h, const char** name);
int qzl_load_profile(QZL_HANDLE* h);
int qzl_set_dictionary_list(QZL_HANDLE* h, const char* list);
int qzl_get_dictionary_list(QZL_HANDLE* h, const char** list);
int qzl_add_dictionary_list(QZL_HANDLE* h, const char* name);
int qzl_set_usrdictionary_list(QZL_HANDLE* h, const char* list);
int qzl_set_pos_definition_filename(QZL_HANDLE* h, const char* name);
int qzl_get_pos_definition_filename(QZL_HANDLE* h, const char** name);
int qzl_set_concat_table_filename(QZL_HANDLE* h, const char* name);
int qzl_get_concat_table_filename(QZL_HANDLE* h, const char** name);
int qzl_set_concat_table_modif_filename(QZL_HANDLE* h, const char* name);
int qzl_get_concat_table_modif_filename(QZL_HANDLE* h, const char** name);
int qzl_set_symbol_table_filename(QZL_HANDLE* h, const char* name);
int qzl_get_symbol_table_filename(QZL_HANDLE* h, const char** name);
int qzl_load_dictionary(QZL_HANDLE* h);
int qzl_load_symbol_table(QZL_HANDLE* h);
int qzl_load_pos_definition(QZL_HANDLE* h);
int qzl_initialize(QZL_HANDLE* h);
int qzl_get_error_message(QZL_HANDLE* h, int* code);

int qzl_parse_initialize(QZL_HANDLE* h);
// The length is in bytes, not characters: one single-byte and one double-byte character make 3.
int qzl_analyze_string(QZL_HANDLE* h, const unsigned char* text, int bytes, MORPH_OUT** out);
int qzl_analyze_luce(QZL_HANDLE* h, LUCE* lattice, int length, MORPH_OUT** out);
int qzl_analyze_luce_with_retry(QZL_HANDLE* h, LUCE* lattice, int length, MORPH_OUT** out);
int qzl_nbest_get_next_answer(QZL_HANDLE* h, MORPH_OUT** out, int* status);
int qzl_get_first_morph(QZL_HANDLE* h, MORPH_OUT* list, MORPH_OUT** node);
int qzl_get_next_morph(QZL_HANDLE* h, MORPH_OUT* node, MORPH_OUT** next);
int qzl_free_morph_list(QZL_HANDLE* h, MORPH_OUT* list);
// Takes no handle, so the cost cannot be requested for one particular handle.
int qzl_get_accumulated_cost(int32_t* cost);

// No buffer size is passed, so the caller must provide enough room; qzl_morph_lex2 hands out a
// pointer and a length instead.
int qzl_morph_lex(MORPH_OUT* node, char* buffer);
int qzl_morph_lex2(MORPH_OUT* node, const unsigned char** text, int* length);
int qzl_morph_major_pos_name(MORPH_OUT* node, const char** name);
int qzl_morph_minor_pos_name(MORPH_OUT* node, const char** name);
int qzl_morph_get_lc(MORPH_OUT* node, int* value);
int qzl_morph_get_rc(MORPH_OUT* node, int* value);
int qzl_morph_get_sc(MORPH_OUT* node, int* value);
int qzl_morph_get_cat_code(MORPH_OUT* node, int* value);
int qzl_morph_is_special(MORPH_OUT* node, int* value);
int qzl_morph_is_content(MORPH_OUT* node, int* value);
int qzl_morph_is_needed(MORPH_OUT* node, int* value);
int qzl_morph_get_formatted_pos_name(MORPH_OUT* node, const char** name);
int qzl_morph_get_connect_cost(MORPH_OUT* node, int* value);
int qzl_morph_get_appid(QZL_HANDLE* h, LUCE* lattice, MORPH_OUT* node, uint16_t* ids, uint16_t* count);
int qzl_morph_get_node(QZL_HANDLE* h, LUCE* lattice, MORPH_OUT* node, uint16_t* start, uint16_t* end,
                       uint16_t* sources);
int qzl_luce_sprint_mcode(QZL_HANDLE* h, MORPH_OUT* node, unsigned char* buffer, unsigned char** end);

// Frees every process-wide part of the analyser.
void ozne_end();

} // namespace glyphread::morph
