// String hash tables over byte-string keys (Shift-JIS allowed); keys are the caller's, not copied.
#pragma once

#include <cstdint>

namespace glyphread::morph {

struct SHAH_CELL {
    const char* key;
    int64_t value;
    SHAH_CELL* next;
};

struct SHAH {
    uint32_t size;
    SHAH_CELL** buckets;
};

SHAH* shah_create(int requested);
void shah_destroy(SHAH* table);
SHAH_CELL* shah_enter(SHAH* table, const char* key, int64_t value);
SHAH_CELL* shah_find(SHAH* table, const char* key);
SHAH_CELL* shah_find_key(SHAH* table, const char* key);
SHAH_CELL* shah_find_key2(SHAH* table, const char* name, const char* key);
SHAH_CELL* shah_search(SHAH* table, int action, const char* key, int64_t value);
int shah_delete(SHAH* table, const char* key);
void shah_apply(SHAH* table, void (*visitor)(SHAH_CELL*));
uint32_t shah_hash(uint32_t buckets, const char* key);

} // namespace glyphread::morph
