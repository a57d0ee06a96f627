// The analyser's profile (named string values with built-in defaults, optionally read from a
// profile file), its numeric parameters, the file search along search paths and the table of open
// dictionaries. Keys and values are Shift-JIS.
#pragma once

#include <cstdio>

namespace glyphread::morph {

struct TP;
using TrieUserFunc = void* (*)(const unsigned char*, const void*, const void*, int);

struct PROFILE_CELL {
    PROFILE_CELL* next;
    char* key;
    char* value;
};

// The numeric keys of the profile, lengths in bytes (characters x 2).
struct OzneParameters {
    int morpheme_weight, connect_weight, recog_weight, long_undef_factor, retry_method;
    int one_char_undef, undef_check, multiple_solutions;
    int sentence_initial_cost, one_char_nadj_cost, one_char_proper_cost, one_char_noun_cost;
    int one_char_suffix_cost, one_char_counter_cost, one_char_adj_prefix_cost, one_char_rnt_prefix_cost;
    int one_char_alpha_cost, one_char_katakana_undef_cost, hiragana_one_end_cost, hiragana_both_ends_cost;
    int long_word_cost, undef_cost, long_undef_cost, long_katakana_undef_cost, undef_connect_cost;
    int content_connect_cost, function_connect_cost, default_connect_cost, unconnectable_cost,
        sc_connect_cost;
    int default_one_char_connect_cost, long_undef_length, long_word_length, long_katakana_undef_length;
    int free_hiragana_length, retry_free_hiragana_length, max_hiragana_length;
};

extern PROFILE_CELL* profile_info;
extern OzneParameters ozne_parameters;

int profile_initialize();
void profile_free();
int set_default_parameters();
int profile_read(FILE* file, const char* source);
int set_field_value(const char* key, const char* value);
const char* get_field_value(const char* key);
const char* profile_source();
void dump_field_value(FILE* out);
int read_ozne_profile(const char* name);
int read_ozne_profile_thrucpp(const char* name, int flag);
void set_parameters();

// 0 with the path found, 1 (and an empty path) when no candidate names a regular file.
int search_file(const char* name, const char* searchPath, char* out, size_t outSize);

inline constexpr int kDictSlots = 16;
inline constexpr int kLowDictSlots = 32;

void dict_start();
int dict_open(const char* path, const char* mode);
void dict_end();
int dict_is_opened(int slot);
int dict_count();
TP* dict_handle(int slot);
void dict_set_userdeffunc(TrieUserFunc hook);
int low_dict_open(const char* path, const char* mode);
void low_dict_close(int index);
int open_dicts(const char* list, const char* searchPath, const char* mode);

// Text utilities.
const char* strtoken(const char* text, const char* separators, char* out, size_t outSize);

} // namespace glyphread::morph
