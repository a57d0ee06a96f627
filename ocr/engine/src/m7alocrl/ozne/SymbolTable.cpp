/*
 * Maps names to numbers and back, in named tables filled from text lines. One main hash holds two
 * entries per table: the table itself under its name, and an array indexed by value under the name
 * plus "_". The reader opens both at a "[name]" line and then enters each pair forwards first and
 * inverse second, because the inverse borrows the key string owned by the forward table.
 * str2connect_info uses the tables "lc", "rc" and "sc" to turn a text into three numbers.
 */
#include "m7alocrl/ozne/SymbolTable.h"

#include "m7alocrl/nshah/Shah.h"
#include "m7alocrl/ozne/Warning.h"

#include "glyphread/Memory.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SymbolTable.inc"

namespace glyphread::morph {
namespace {

// A table's inverse: keys indexed by value.
struct Inverse {
    // An owned array of borrowed strings; a null element means that no key has this value.
    const char** keys;
    int32_t size;
};

SHAH* ozne_main_htbl = nullptr;
// The single record behind str2connect_info, overwritten by each successful call.
CONNECT_INFO c_info;

char* ownCopy(const char* s) {
    size_t n = std::strlen(s);
    auto* c = static_cast<char*>(GR_MALLOC(n + 1));
    if (c) std::memcpy(c, s, n + 1);
    return c;
}

std::string inverseName(const char* name) {
    return std::string(name) + "_";
}

// Cell values are pointers stored as integers, so the name is the only sign of their type. A
// table's own name must therefore not end in "_", or it would be freed as an inverse.
void freeCell(SHAH_CELL* c) {
    // Sub-tables and inverse tables are told apart by their names' trailing "_".
    const size_t n = std::strlen(c->key);
    if (n && c->key[n - 1] == '_') {
        auto* inv = reinterpret_cast<Inverse*>(c->value);
        if (inv) {
            // Only the array goes; the strings in it are freed with the forward table that owns
            // them.
            GR_FREE(inv->keys);
            GR_FREE(inv);
        }
    } else {
        auto* t = reinterpret_cast<SHAH*>(c->value);
        if (t) {
            shah_apply(t, [](SHAH_CELL* k) { GR_FREE(const_cast<char*>(k->key)); });
            shah_destroy(t);
        }
    }
    GR_FREE(const_cast<char*>(c->key));
}

Inverse* inverseOf(const char* name) {
    if (!ozne_main_htbl) return nullptr;
    SHAH_CELL* c = shah_find(ozne_main_htbl, inverseName(name).c_str());
    return c ? reinterpret_cast<Inverse*>(c->value) : nullptr;
}

} // namespace

const char* const* builtin_symbol_lines() {
    // One element longer than the source, so the zero-initialised last one serves as the
    // terminating null. The pointers are filled in on the first call.
    static const char* lines[sizeof(bi_sym) / sizeof(bi_sym[0]) + 1] = {};
    if (!lines[0]) {
        for (size_t i = 0; i < sizeof(bi_sym) / sizeof(bi_sym[0]); ++i)
            lines[i] = bi_sym[i];
    }
    return lines;
}

// Discards the tables of an earlier call, so table, array and key pointers taken before become
// invalid.
int symbol_table_initialize() {
    symbol_table_free();
    ozne_main_htbl = shah_create(61);
    if (!ozne_main_htbl) return 1;
    return symbol_table_read_file(builtin_symbol_lines());
}

// Returns the existing table when the name is known, so a section that appears twice in the lines
// adds to the same table.
SHAH* symbol_table_create_table(const char* name) {
    if (!ozne_main_htbl) return nullptr;
    if (SHAH* t = symbol_table_get_table(name)) return t;
    SHAH* t = shah_create(4097);
    char* key = t ? ownCopy(name) : nullptr;
    // The hash keeps the key pointer it is given, hence the private copy, which freeCell releases
    // later.
    if (!key || !shah_enter(ozne_main_htbl, key, reinterpret_cast<int64_t>(t))) {
        GR_FREE(key);
        shah_destroy(t);
        return nullptr;
    }
    return t;
}

// Success also when the inverse already exists; its contents are then kept.
int symbol_table_create_inverse_table(const char* name) {
    if (!ozne_main_htbl) return 1;
    if (inverseOf(name)) return 0;
    auto* inv = static_cast<Inverse*>(GR_MALLOC(sizeof(Inverse)));
    if (!inv) return 1;
    inv->size = 256;
    inv->keys = static_cast<const char**>(GR_CALLOC(256, sizeof(char*)));
    char* key = inv->keys ? ownCopy(inverseName(name).c_str()) : nullptr;
    if (!key || !shah_enter(ozne_main_htbl, key, reinterpret_cast<int64_t>(inv))) {
        GR_FREE(key);
        GR_FREE(inv->keys);
        GR_FREE(inv);
        return 1;
    }
    return 0;
}

SHAH* symbol_table_get_table(const char* name) {
    if (!ozne_main_htbl) return nullptr;
    SHAH_CELL* c = shah_find(ozne_main_htbl, name);
    return c ? reinterpret_cast<SHAH*>(c->value) : nullptr;
}

// The array carries no length, and a later enter_inverse may move it, so the pointer should not be
// held across insertions.
const char* const* symbol_table_get_inverse_table(const char* name) {
    Inverse* inv = inverseOf(name);
    return inv ? inv->keys : nullptr;
}

// A known key gets the new value and keeps its string, which the inverse may point to. The inverse
// itself is not updated here.
int symbol_table_enter(const char* table, const char* key, int32_t value) {
    SHAH* t = symbol_table_get_table(table);
    if (!t) return 1;
    if (SHAH_CELL* c = shah_find(t, key)) {
        c->value = value;
        return 0;
    }
    char* own = ownCopy(key);
    if (!own || !shah_enter(t, own, value)) {
        GR_FREE(own);
        return 1;
    }
    return 0;
}

// The key must already be in the forward table, and negative values are refused because the value
// is the array index. When two keys share a value, the one entered last is the one found.
int symbol_table_enter_inverse(const char* table, const char* key, int32_t value) {
    Inverse* inv = inverseOf(table);
    SHAH* t = symbol_table_get_table(table);
    if (!inv || !t || value < 0) return 1;
    if (value >= inv->size) {
        // Keeps the doubling below within 32 bits.
        if (value > (INT32_MAX / 2) - 1) return 1;
        // Doubling the value, not the old size, makes room in one step: value 300 in an array of
        // 256 gives 600 elements.
        const int32_t size = value * 2;
        auto* keys = static_cast<const char**>(GR_REALLOC(inv->keys, size_t(size) * sizeof(char*)));
        if (!keys) return 1;
        // The added part must be cleared, since lookups take null as the sign of an unused number.
        std::memset(keys + inv->size, 0, size_t(size - inv->size) * sizeof(char*));
        inv->keys = keys;
        inv->size = size;
    }
    // The inverse points at the key the table owns.
    SHAH_CELL* c = shah_find(t, key);
    inv->keys[value] = c ? c->key : nullptr;
    return c ? 0 : 1;
}

int symbol_table_find_key(const char* table, const char* key, int32_t* value) {
    *value = 0;
    SHAH* t = symbol_table_get_table(table);
    SHAH_CELL* c = t ? shah_find(t, key) : nullptr;
    if (!c) return 1;
    *value = int32_t(c->value);
    return 0;
}

const char* symbol_table_find_key_inverse(const char* table, int32_t value) {
    Inverse* inv = inverseOf(table);
    if (!inv || value < 0 || value >= inv->size) return nullptr;
    return inv->keys[value];
}

// Frees each table and inverse before the main hash that leads to them. Resetting the pointer
// makes later lookups fail and a second call harmless.
void symbol_table_free() {
    if (!ozne_main_htbl) return;
    shah_apply(ozne_main_htbl, freeCell);
    shah_destroy(ozne_main_htbl);
    ozne_main_htbl = nullptr;
}

// Adds to the tables already present and creates the main hash if there is none. Faulty key or
// value lines are reported and skipped; an empty section name or a failed insertion ends the load
// with 1, leaving the earlier entries in place.
int symbol_table_read_file(const char* const* lines) {
    if (!ozne_main_htbl && !(ozne_main_htbl = shah_create(61))) return 1;
    std::string current;
    const char* file = "bi_sym";
    for (int n = 1; lines[n - 1]; ++n) {
        char line[256];
        // Works on a copy because the parsing writes NULs into the line; text beyond 255 bytes is
        // cut off.
        std::snprintf(line, sizeof(line), "%s", lines[n - 1]);
        char* p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        char* end = p + std::strlen(p);
        while (end > p && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\n' || end[-1] == '\r'))
            *--end = 0;
        if (!*p || *p == '#') continue;
        if (*p == '[') {
            char* close = std::strchr(p, ']');
            if (close) {
                *close = 0;
                if (!p[1]) {
                    warning("%d: %s: 書式エラー", n, lines[n - 1]);
                    return 1;
                }
                current = p + 1;
                if (!symbol_table_create_table(current.c_str())) {
                    warning("symbol_table_read_file: %s: ハッシュ表が作れませんでした", file);
                    return 1;
                }
                if (symbol_table_create_inverse_table(current.c_str())) {
                    warning("symbol_table_read_file: %s: 逆引きの表が作れませんでした", file);
                    return 1;
                }
                continue;
            }
        }
        char* key = p;
        // The key ends at a space, "=" or ":", but not at a tab. In "abc = 12" the key is "abc",
        // the run "= " is then skipped, and 12 is read as the value.
        char* sep = key + std::strcspn(key, " =:");
        if (!*sep || sep == key) {
            warning("%d: %s: キーがおかしい", n, lines[n - 1]);
            continue;
        }
        *sep++ = 0;
        sep += std::strspn(sep, " =:");
        char* stop = nullptr;
        long value = std::strtol(sep, &stop, 10);
        // Refuses a missing number and one with text behind it, such as "12x". Trailing blanks
        // were removed above, so they do not count as such text.
        if (!*sep || stop == sep || *stop) {
            warning("%d: %s: 値がおかしい", n, lines[n - 1]);
            continue;
        }
        // Entries before the first section line have no table to go to.
        if (current.empty()) {
            warning("%d: %s: 書式エラー", n, lines[n - 1]);
            continue;
        }
        if (symbol_table_enter(current.c_str(), key, int32_t(value))) {
            warning("symbol_table_read_file: %s: %s: %d: 表に値を登録できませんでした", file, key,
                    int(value));
            return 1;
        }
        // A negative value passes the forward entry but is refused here, which ends the load.
        if (symbol_table_enter_inverse(current.c_str(), key, int32_t(value))) {
            warning("symbol_table_read_file: %s: %s: %d: 逆引きの表に登録できませんでした", file, key,
                    int(value));
            return 1;
        }
    }
    return 0;
}

// In "3,abc,0" the first and last numbers are taken as they are, and "abc" is looked up in table
// "rc". Null comes back when a part is missing or unknown, and the shared record then keeps its
// former content. Anything after the third part is ignored.
CONNECT_INFO* str2connect_info(const char* text) {
    if (!text) return nullptr;
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), "%s", text);
    const char* tables[3] = {"lc", "rc", "sc"};
    int32_t values[3] = {0, 0, 0};
    char* save = nullptr;
    char* token = strtok_r(buffer, " \t,", &save);
    for (int i = 0; i < 3; ++i) {
        if (!token) {
            warning("str2connect_info: %s: 接続情報が得られませんでした", text);
            return nullptr;
        }
        // A leading digit decides for a number, so a name starting with a digit is not looked up.
        // The cast matters because Shift-JIS bytes may be negative as char, which isdigit does not
        // allow.
        if (std::isdigit(static_cast<unsigned char>(token[0]))) {
            values[i] = int32_t(std::strtol(token, nullptr, 10));
        } else if (symbol_table_find_key(tables[i], token, &values[i])) {
            static const char* const messages[3] = {
                "str2connect_info: %s: 前接コード(lc)が数値に直せませんでした",
                "str2connect_info: %s: 後接コード(rc)が数値に直せませんでした",
                "str2connect_info: %s: 補助隣接番号(sc)が数値に直せませんでした"};
            warning(messages[i], text);
            return nullptr;
        }
        token = strtok_r(nullptr, " \t,", &save);
    }
    c_info = {values[0], values[1], values[2]};
    return &c_info;
}

} // namespace glyphread::morph
