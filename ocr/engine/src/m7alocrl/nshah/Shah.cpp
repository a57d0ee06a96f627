/*
 * Chained hash tables that map zero-terminated byte strings to 64-bit values. Finding, entering
 * and deleting all hash the key to a bucket with shah_hash, then compare with strcmp along that
 * bucket's chain. The bucket count is fixed by shah_create, so a fuller table only gets longer
 * chains. A key string must stay alive and unchanged while its cell exists.
 */
#include "m7alocrl/nshah/Shah.h"

#include "glyphread/Memory.h"

#include <cstring>

namespace glyphread::morph {

uint32_t shah_hash(uint32_t buckets, const char* key) {
    uint32_t h = 0;
    for (auto* p = reinterpret_cast<const unsigned char*>(key); *p;) {
        uint32_t v;
        // A high byte takes the next byte with it unless that is the terminator, so the scan can't
        // step over the end. "A" gives 65 + 23180 = 23245, which is bucket 2790 of 4091.
        if (p[0] >= 0x80 && p[1]) {
            v = uint32_t((p[0] << 8) | p[1]) - 0xA1A0u;
            p += 2;
        } else {
            v = uint32_t(*p++) + 23180u;
        }
        h = (v + h * 23308u) ^ (h >> 16);
    }
    return h % buckets;
}

SHAH* shah_create(int requested) {
    uint32_t n = requested < 0 ? 0 : uint32_t(requested);
    // Keeps the count odd: 5000 becomes 5011, 5001 stays.
    if (n % 2 == 0) n += 11;
    if (n < 4091) n = 4091;
    auto* t = static_cast<SHAH*>(GR_MALLOC(sizeof(SHAH)));
    if (!t) return nullptr;
    t->size = n;
    t->buckets = static_cast<SHAH_CELL**>(GR_CALLOC(n, sizeof(SHAH_CELL*)));
    if (!t->buckets) {
        GR_FREE(t);
        return nullptr;
    }
    return t;
}

void shah_destroy(SHAH* table) {
    if (!table) return;
    for (uint32_t i = 0; i < table->size; ++i)
        for (SHAH_CELL* c = table->buckets[i]; c;) {
            SHAH_CELL* n = c->next;
            GR_FREE(c);
            c = n;
        }
    GR_FREE(table->buckets);
    GR_FREE(table);
}

SHAH_CELL* shah_find(SHAH* table, const char* key) {
    for (SHAH_CELL* c = table->buckets[shah_hash(table->size, key)]; c; c = c->next)
        if (!std::strcmp(c->key, key)) return c;
    return nullptr;
}

SHAH_CELL* shah_find_key(SHAH* table, const char* key) {
    return shah_find(table, key);
}

SHAH_CELL* shah_enter(SHAH* table, const char* key, int64_t value) {
    if (SHAH_CELL* c = shah_find(table, key)) {
        // A repeated key keeps its cell and its first key pointer.
        c->value = value;
        return c;
    }
    auto* c = static_cast<SHAH_CELL*>(GR_MALLOC(sizeof(SHAH_CELL)));
    if (!c) return nullptr;
    SHAH_CELL*& head = table->buckets[shah_hash(table->size, key)];
    *c = {key, value, head};
    head = c;
    return c;
}

SHAH_CELL* shah_find_key2(SHAH* table, const char* name, const char* key) {
    SHAH_CELL* c = shah_find(table, name);
    // The outer value holds the address of an inner table, which shah_destroy on the outer table
    // doesn't free.
    if (!c || !c->value) return nullptr;
    return shah_find(reinterpret_cast<SHAH*>(c->value), key);
}

SHAH_CELL* shah_search(SHAH* table, int action, const char* key, int64_t value) {
    if (action == 1) return shah_enter(table, key, value);
    if (action == 0) return shah_find(table, key);
    return nullptr;
}

int shah_delete(SHAH* table, const char* key) {
    // Walks the links rather than the cells, so removing the head needs no special case.
    for (SHAH_CELL** at = &table->buckets[shah_hash(table->size, key)]; *at; at = &(*at)->next)
        if (!std::strcmp((*at)->key, key)) {
            SHAH_CELL* c = *at;
            *at = c->next;
            GR_FREE(c);
            return 0;
        }
    return 1;
}

void shah_apply(SHAH* table, void (*visitor)(SHAH_CELL*)) {
    for (uint32_t i = 0; i < table->size; ++i)
        for (SHAH_CELL* c = table->buckets[i]; c;) {
            // Read before the call, so the visitor may free the cell it is given.
            SHAH_CELL* n = c->next;
            visitor(c);
            c = n;
        }
}

} // namespace glyphread::morph
