// Recognition lattices: character boundaries (nodes) joined by candidate characters (edges) with
// their recognition costs, held in the lattice region and freed with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace glyphread::morph {

inline constexpr int kLuceNodes = 256;
inline constexpr int kLuceNoMemory = 257;
inline constexpr int kLuceBadArgument = 258;

struct LCNODE;

struct DNODE {
    uint16_t codelen;
    union {
        uint16_t inplace[2];
        uint16_t* array;
    } codes;
    int32_t cost;
    uint16_t appid;
    DNODE* next;
    LCNODE* target;
    uint16_t source;
};

struct LCNODE {
    DNODE* first;
    uint16_t index;
    uint16_t topo;
    uint16_t in_count;
    uint16_t out_count;
};

struct LUCE {
    LCNODE* nodes;
    uint16_t node_count;
    uint16_t edge_count;
    uint16_t start;
    LCNODE** order;
    unsigned char* trail;
    uint16_t* state1;
    uint16_t* state2;
    uint16_t* ccbit;
};

void* luce_memalloc(size_t bytes);
void luce_memfreeall();
size_t luce_memallocsize();

int luce_create(LUCE** out);
LUCE* luce_new();
int luce_dn_create(LUCE* l, int source, int target, DNODE** out);
DNODE* luce_dn_new(LUCE* l, int source, int target);
int luce_dn_set_codes(DNODE* d, const uint16_t* codes, int count);
int luce_dn_set_code(DNODE* d, uint16_t code);
int luce_dn_set_code_from_stringn(DNODE* d, const unsigned char* text, int bytes);
int luce_dn_set_code_from_string(DNODE* d, const unsigned char* text);
int luce_dn_new_from_string(LUCE* l, const char* text);
void luce_dn_set_cost(DNODE* d, int32_t cost);
int32_t luce_dn_get_cost(const DNODE* d);
void luce_dn_set_appid(DNODE* d, uint16_t id);
int luce_dn_get_codelen(const DNODE* d);
const uint16_t* luce_dn_get_code(const DNODE* d);
unsigned char* luce_dn_get_code_to_string(const DNODE* d, unsigned char* buffer);
unsigned char* sprint_dnode(unsigned char* buffer, const DNODE* d);
void luce_dn_delete(DNODE* d);
void luce_delete(LUCE* l);
void luce_destroy(LUCE* l);
void luce_clear(LUCE* l);
int luce_length(const LUCE* l);
int luce_get_length(const LUCE* l, uint16_t* out);
int luce_get_lcnode(const LUCE* l, int topo, LCNODE** out);
int luce_map(LUCE* l, void (*visitor)(DNODE*, int, int));
int luce_sort_dnodes(LUCE* l);
int luce_linearize(LUCE* l);
int print_luce(const LUCE* l, FILE* out);

const char* sscan_long(const char* text, long* out);
const char* sscan_string(const char* text, const char* word);
const char* skip_spaces(const char* text);
const char* skip_nonspaces(const char* text);
bool is_lcode(const unsigned char* text);

} // namespace glyphread::morph
