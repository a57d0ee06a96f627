// The analyser's symbol table: named tables mapping keys to numbers, each with its inverse (numbers
// to keys), built from the built-in symbol lines. Keys and texts are Shift-JIS.
#pragma once

#include <cstdint>

namespace glyphread::morph {

struct SHAH;

struct CONNECT_INFO {
    int32_t lc;
    int32_t rc;
    int32_t sc;
};

int symbol_table_initialize();
// Reads symbol lines (null-terminated array) into the table; 0 or 1.
int symbol_table_read_file(const char* const* lines);
SHAH* symbol_table_create_table(const char* name);
int symbol_table_create_inverse_table(const char* name);
SHAH* symbol_table_get_table(const char* name);
const char* const* symbol_table_get_inverse_table(const char* name);
int symbol_table_enter(const char* table, const char* key, int32_t value);
int symbol_table_enter_inverse(const char* table, const char* key, int32_t value);
int symbol_table_find_key(const char* table, const char* key, int32_t* value);
const char* symbol_table_find_key_inverse(const char* table, int32_t value);
void symbol_table_free();

// "lc rc sc" as numbers or names of the tables "lc", "rc" and "sc"; one static record.
CONNECT_INFO* str2connect_info(const char* text);

// The built-in symbol lines.
const char* const* builtin_symbol_lines();

} // namespace glyphread::morph
