/*
 * Builds a word lattice whose nodes are numbered positions and whose edges carry two-byte codes, a
 * cost and an id. Lattices, node arrays, edges and long code strings are carved from one
 * process-wide chain of blocks, so single deletes do nothing and luce_memfreeall ends the life of
 * every lattice at once. Edges are added first, directly or from text lines, and may then be
 * sorted by cost. luce_linearize must run after the last edge is added and before luce_get_lcnode
 * or print_luce, which read the order it makes.
 */
#include "m7alocrl/luce/Lattice.h"

#include "glyphread/Memory.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace glyphread::morph {
namespace {

struct LuceBlock {
    uint64_t used;
    uint64_t size;
    unsigned char* data;
    LuceBlock* next;
};

constexpr size_t kLuceBlock = 32768;
LuceBlock* luce_top_mem_blockp = nullptr;
LuceBlock* luce_current_mem_blockp = nullptr;

} // namespace

// Hands out memory from the current block, rounded up to 8 bytes so that the next piece stays
// aligned. The contents are not cleared. When a request does not fit, a new block is chained and
// the space left in the old one is no longer used.
void* luce_memalloc(size_t bytes) {
    size_t need = (bytes + 7) & ~size_t(7);
    if (need < bytes || bytes > SIZE_MAX - sizeof(LuceBlock) - 8) return nullptr;
    LuceBlock* b = luce_current_mem_blockp;
    if (!b || need >= b->size - b->used) {
        // An oversized request gets a block of exactly its own size, so the rounded amount can
        // exceed it: 40001 bytes round to 40008, and the used count is capped at 40001 below.
        size_t size = bytes > kLuceBlock ? bytes : kLuceBlock;
        auto* nb = static_cast<LuceBlock*>(GR_MALLOC(sizeof(LuceBlock) + size));
        if (!nb) return nullptr;
        nb->used = 0;
        nb->size = size;
        nb->data = reinterpret_cast<unsigned char*>(nb + 1);
        nb->next = nullptr;
        if (b)
            b->next = nb;
        else
            luce_top_mem_blockp = nb;
        luce_current_mem_blockp = b = nb;
    }
    void* p = b->data + b->used;
    b->used += need < b->size - b->used ? need : b->size - b->used;
    return p;
}

// Every LUCE and DNODE pointer handed out so far is dead after this call. Both list heads are
// reset, so the next allocation starts a new chain.
void luce_memfreeall() {
    for (LuceBlock* b = luce_top_mem_blockp; b;) {
        LuceBlock* n = b->next;
        GR_FREE(b);
        b = n;
    }
    luce_top_mem_blockp = luce_current_mem_blockp = nullptr;
}

size_t luce_memallocsize() {
    size_t sum = 0;
    for (LuceBlock* b = luce_top_mem_blockp; b; b = b->next)
        sum += b->used;
    return sum;
}

int luce_create(LUCE** out) {
    auto* l = static_cast<LUCE*>(luce_memalloc(sizeof(LUCE)));
    if (!l) return kLuceNoMemory;
    std::memset(l, 0, sizeof(*l));
    // The node array has its full, fixed size from the start, so edges can point straight at their
    // target nodes. Its entries are not initialised here; luce_dn_create does that when a number
    // first comes into use.
    l->nodes = static_cast<LCNODE*>(luce_memalloc(sizeof(LCNODE) * kLuceNodes));
    if (!l->nodes) return kLuceNoMemory;
    *out = l;
    return 0;
}

LUCE* luce_new() {
    LUCE* l = nullptr;
    return luce_create(&l) == 0 ? l : nullptr;
}

// The edge is allocated before the lattice is touched, so a lack of memory leaves the lattice as
// it was.
int luce_dn_create(LUCE* l, int source, int target, DNODE** out) {
    if (!l || source < 0 || target < 0 || source >= kLuceNodes || target >= kLuceNodes)
        return kLuceBadArgument;
    auto* d = static_cast<DNODE*>(luce_memalloc(sizeof(DNODE)));
    if (!d) return kLuceNoMemory;
    const int top = source > target ? source : target;
    // Prepares each node up to the higher number, including ones without edges: a first edge from
    // 0 to 3 sets up nodes 0 to 3 and makes node_count 4.
    for (int i = l->node_count; i <= top; ++i)
        l->nodes[i] = {nullptr, uint16_t(i), 0, 0, 0};
    std::memset(d, 0, sizeof(*d));
    d->target = &l->nodes[target];
    d->source = uint16_t(source);
    // New edges go to the end of the list, so edges of one node keep the order in which they were
    // added.
    DNODE** tail = &l->nodes[source].first;
    while (*tail)
        tail = &(*tail)->next;
    *tail = d;
    if (top + 1 > l->node_count) l->node_count = uint16_t(top + 1);
    ++l->edge_count;
    ++l->nodes[source].out_count;
    ++l->nodes[target].in_count;
    if (out) *out = d;
    return 0;
}

DNODE* luce_dn_new(LUCE* l, int source, int target) {
    DNODE* d = nullptr;
    return luce_dn_create(l, source, target, &d) == 0 ? d : nullptr;
}

// Copies the codes, so the caller's buffer may go away afterwards. A count of zero or less empties
// the edge, and the upper limit comes from the 16-bit codelen.
int luce_dn_set_codes(DNODE* d, const uint16_t* codes, int count) {
    if (count <= 0) {
        d->codelen = 0;
        return 0;
    }
    if (count > 0xFFFF) return kLuceBadArgument;
    // One or two codes fit in the edge itself and longer runs get their own array. codelen alone
    // tells luce_dn_get_code which form is in use, so it is set only after the codes are in place.
    if (count <= 2) {
        std::memcpy(d->codes.inplace, codes, size_t(count) * 2);
    } else {
        auto* a = static_cast<uint16_t*>(luce_memalloc(size_t(count) * 2));
        if (!a) return kLuceNoMemory;
        std::memcpy(a, codes, size_t(count) * 2);
        d->codes.array = a;
    }
    d->codelen = uint16_t(count);
    return 0;
}

int luce_dn_set_code(DNODE* d, uint16_t code) {
    return luce_dn_set_codes(d, &code, 1);
}

// The second byte is read only if the first is 0x80 or more, so the test does not step past the
// end of a terminated string.
bool is_lcode(const unsigned char* text) {
    return text[0] >= 0x80 && text[1] != 0;
}

// Each pair of bytes becomes one code with the first byte on top: 0x88 0x9F gives 0x889F. An odd
// byte count or a pair that fails is_lcode rejects the text before the edge is changed.
int luce_dn_set_code_from_stringn(DNODE* d, const unsigned char* text, int bytes) {
    if (bytes < 0) return kLuceBadArgument;
    std::vector<uint16_t> codes;
    for (int i = 0; i < bytes;) {
        if (i + 1 >= bytes || !is_lcode(text + i)) return kLuceBadArgument;
        codes.push_back(uint16_t((text[i] << 8) | text[i + 1]));
        i += 2;
    }
    return luce_dn_set_codes(d, codes.data(), int(codes.size()));
}

int luce_dn_set_code_from_string(DNODE* d, const unsigned char* text) {
    return luce_dn_set_code_from_stringn(d, text, int(std::strlen(reinterpret_cast<const char*>(text))));
}

const char* skip_spaces(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    return text;
}

const char* skip_nonspaces(const char* text) {
    while (*text && *text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
        ++text;
    return text;
}

// Base 0 lets the prefix decide, so "0x10" reads as 16 and "010" as 8. Null means that no number
// was found.
const char* sscan_long(const char* text, long* out) {
    text = skip_spaces(text);
    char* end = nullptr;
    long v = std::strtol(text, &end, 0);
    if (end == text) return nullptr;
    *out = v;
    return end;
}

const char* sscan_string(const char* text, const char* word) {
    size_t n = std::strlen(word);
    return std::strncmp(text, word, n) == 0 ? text + n : nullptr;
}

// Reads "source target" followed by one or more "codes:cost" groups and makes one edge for each
// group, all between the same two nodes. A group with nothing before its colon is accepted and
// gives an edge without codes.
int luce_dn_new_from_string(LUCE* l, const char* text) {
    long source = 0, target = 0;
    const char* p = sscan_long(text, &source);
    if (!p || !(p = sscan_long(p, &target))) return kLuceBadArgument;
    if (source < 0 || target < 0 || source >= kLuceNodes || target >= kLuceNodes) return kLuceBadArgument;
    // Every group is checked before the first edge is made, so a bad line adds nothing.
    struct Group {
        const unsigned char* codes;
        int bytes;
        long cost;
    };
    std::vector<Group> groups;
    for (;;) {
        p = skip_spaces(p);
        if (!*p) break;
        const char* colon = p;
        while (*colon && *colon != ':' && *colon != ' ' && *colon != '\t')
            ++colon;
        if (*colon != ':') return kLuceBadArgument;
        long cost = 0;
        const char* after = sscan_long(colon + 1, &cost);
        if (!after) return kLuceBadArgument;
        const auto* codes = reinterpret_cast<const unsigned char*>(p);
        const int bytes = int(colon - p);
        for (int i = 0; i < bytes; i += 2)
            if (i + 1 >= bytes || !is_lcode(codes + i)) return kLuceBadArgument;
        groups.push_back({codes, bytes, cost});
        p = after;
    }
    if (groups.empty()) return kLuceBadArgument;
    for (const Group& g : groups) {
        DNODE* d = nullptr;
        if (int rc = luce_dn_create(l, int(source), int(target), &d)) return rc;
        if (int rc = luce_dn_set_code_from_stringn(d, g.codes, g.bytes)) return rc;
        d->cost = int32_t(g.cost);
    }
    return 0;
}

void luce_dn_set_cost(DNODE* d, int32_t cost) {
    d->cost = cost;
}
int32_t luce_dn_get_cost(const DNODE* d) {
    return d->cost;
}
void luce_dn_set_appid(DNODE* d, uint16_t id) {
    d->appid = id;
}
int luce_dn_get_codelen(const DNODE* d) {
    return d->codelen;
}
const uint16_t* luce_dn_get_code(const DNODE* d) {
    return d->codelen > 2 ? d->codes.array : d->codes.inplace;
}

// Writes two bytes for each code, high byte first, and no terminator. The buffer needs 2 * codelen
// bytes, and one more when luce_dn_get_code_to_string adds the NUL.
unsigned char* sprint_dnode(unsigned char* buffer, const DNODE* d) {
    const uint16_t* c = luce_dn_get_code(d);
    for (int i = 0; i < d->codelen; ++i) {
        *buffer++ = uint8_t(c[i] >> 8);
        *buffer++ = uint8_t(c[i]);
    }
    return buffer;
}

unsigned char* luce_dn_get_code_to_string(const DNODE* d, unsigned char* buffer) {
    unsigned char* end = sprint_dnode(buffer, d);
    *end++ = 0;
    return end;
}

// These are empty because blocks are released only as a whole by luce_memfreeall.
void luce_dn_delete(DNODE*) {}
void luce_delete(LUCE*) {}
void luce_destroy(LUCE*) {}

void luce_clear(LUCE* l) {
    for (int i = 0; i < l->node_count; ++i)
        for (DNODE* d = l->nodes[i].first; d; d = d->next)
            luce_dn_delete(d);
    // The node array is kept for reuse. With node_count back at 0, luce_dn_create initialises its
    // entries again as they are needed; the old edges keep their memory until the blocks are
    // freed.
    LCNODE* nodes = l->nodes;
    std::memset(l, 0, sizeof(*l));
    l->nodes = nodes;
}

// An empty lattice gives -1 here but 0 from luce_get_length.
int luce_length(const LUCE* l) {
    return l->node_count - 1;
}

int luce_get_length(const LUCE* l, uint16_t* out) {
    *out = uint16_t(l->node_count ? l->node_count - 1 : 0);
    return 0;
}

// The last place in the order is out of range: with 3 nodes only 0 and 1 are accepted. The result
// can be null despite success if luce_linearize did not reach enough nodes to fill that place.
int luce_get_lcnode(const LUCE* l, int topo, LCNODE** out) {
    *out = nullptr;
    if (!l->order || topo < 0 || topo > l->node_count - 2) return kLuceBadArgument;
    *out = l->order[topo];
    return 0;
}

// The next pointer is read after the visitor returns, so the visitor must leave the edge's link
// intact.
int luce_map(LUCE* l, void (*visitor)(DNODE*, int, int)) {
    for (int i = 0; i < l->node_count; ++i)
        for (DNODE* d = l->nodes[i].first; d; d = d->next)
            visitor(d, i, d->target->index);
    return l->node_count;
}

int luce_sort_dnodes(LUCE* l) {
    if (!l || !l->node_count) return kLuceBadArgument;
    for (int i = 0; i < l->node_count; ++i) {
        // Insertion sort keeps equal costs in their order.
        DNODE* sorted = nullptr;
        for (DNODE* d = l->nodes[i].first; d;) {
            DNODE* next = d->next;
            DNODE** at = &sorted;
            while (*at && (*at)->cost <= d->cost)
                at = &(*at)->next;
            d->next = *at;
            *at = d;
            d = next;
        }
        l->nodes[i].first = sorted;
    }
    return 0;
}

int luce_linearize(LUCE* l) {
    if (!l || !l->node_count) return kLuceBadArgument;
    l->order = static_cast<LCNODE**>(luce_memalloc(sizeof(LCNODE*) * l->node_count));
    if (!l->order) return kLuceNoMemory;
    for (int i = 0; i < l->node_count; ++i)
        l->order[i] = nullptr;
    // Works on a copy of the incoming counts, so the nodes keep theirs and the lattice can be
    // linearized again.
    std::vector<int> in(l->node_count);
    for (int i = 0; i < l->node_count; ++i)
        in[size_t(i)] = l->nodes[i].in_count;
    std::vector<int> stack{l->start};
    int next = 0;
    while (!stack.empty()) {
        int n = stack.back();
        stack.pop_back();
        l->nodes[n].topo = uint16_t(next);
        l->order[next++] = &l->nodes[n];
        // A node is pushed once its last incoming edge has been used up, which puts it after all
        // its predecessors. With edges 0-1, 0-2 and 1-2, node 2 starts at 2 and waits for both,
        // giving the order 0, 1, 2.
        for (DNODE* d = l->nodes[n].first; d; d = d->next)
            if (--in[d->target->index] == 0) stack.push_back(d->target->index);
    }
    return 0;
}

int print_luce(const LUCE* l, FILE* out) {
    if (!l->order) return kLuceBadArgument;
    // Sized for the longest edge: 65535 codes take 131070 bytes, plus the terminating NUL.
    unsigned char buffer[2 * 0xFFFF + 2];
    for (int t = 0; t <= l->node_count - 2; ++t) {
        const LCNODE* n = l->order[t];
        if (!n) continue;
        for (const DNODE* d = n->first; d; d = d->next) {
            luce_dn_get_code_to_string(d, buffer);
            std::fprintf(out, "%5d%6d ", n->topo, d->target->topo);
            std::fprintf(out, " %s:%d,app_id=%d\n", reinterpret_cast<char*>(buffer), d->cost, d->appid);
        }
    }
    return 0;
}

} // namespace glyphread::morph
