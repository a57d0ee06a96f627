// Look-up of every stored key spelled along a path of lattice edges from a start node.
#include "m7alocrl/ctrie/Trie.h"
#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/luce/Region.h"

#include <vector>

namespace glyphread::morph {

using namespace trie_detail;

namespace {

using TrailEntry = LuceTrailEntry;

// Matches one trie character (a byte, or a two-byte code) from (cell, tailPos).
bool step(TP* tp, int c, int& cell, int& tailPos) {
    // The position has two forms: while tailPos is negative the walk is in the cells, and from 0
    // on it is inside the tail string of a leaf, where cell no longer matters.
    if (tailPos >= 0) {
        const bool two = tp->trie_info.key_character_type == 2;
        const int width = two ? 2 : 1;
        // The strict limit also keeps the byte after the match inside the loaded tail, where
        // latticeLookup tests for the closing zero.
        if (tailPos + width >= tp->tail_loaded) return false;
        const int have = two ? (tp->tail[tailPos] << 8) | tp->tail[tailPos + 1] : tp->tail[tailPos];
        if (!tp->tail[tailPos] || have != c) return false;
        tailPos += width;
        return true;
    }
    int t = child(tp, cell, c);
    if (!t) return false;
    cell = t;
    if (isLeaf(tp, t)) {
        tailPos = leafTail(tp, t);
        if (tailPos < 1 || tailPos >= tp->tail_loaded) return false;
    }
    return true;
}

// Depth-first search with its own stack. Each entry keeps the trie state before its edge and a
// link to the entry it came from, so branches do not disturb each other and a match can be traced
// back to the start.
ZL* latticeLookup(TP* tp, LUCE* lattice, int start, int type) {
    if (!tp || !lattice || start < 0 || start >= lattice->node_count) return nullptr;
    ZL* result = nullptr;
    std::vector<TrailEntry*> stack;
    auto pushEdges = [&](LCNODE* node, TrailEntry* from, int cell, int tailPos) -> bool {
        std::vector<DNODE*> edges;
        for (DNODE* d = node->first; d; d = d->next)
            edges.push_back(d);
        // Pushing in reverse order makes the node's first edge come off the stack first.
        for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
            auto* e = static_cast<TrailEntry*>(luce_memalloc(sizeof(TrailEntry)));
            if (!e) return false;
            *e = {*it, false, from, cell, tailPos};
            stack.push_back(e);
        }
        return true;
    };
    auto front = [&](ZL* list) {
        // The value 1 is the marker _set_restrie returns for type 5, not a cell, so it cannot be
        // linked.
        if (!list || list == reinterpret_cast<ZL*>(1)) return;
        // Later matches go in front, so along one path the longer key comes before the shorter
        // one.
        _last_point_zl(list)->next = result;
        result = list;
    };
    // When memory runs out, here or further on, the matches found so far are returned.
    if (!pushEdges(&lattice->nodes[start], nullptr, rootCell(), -1)) return result;
    const bool two = tp->trie_info.key_character_type == 2;
    while (!stack.empty()) {
        TrailEntry* e = stack.back();
        if (e->visited) {
            stack.pop_back();
            continue;
        }
        e->visited = true;
        int cell = e->cell, tailPos = e->tailPos;
        const uint16_t* codes = luce_dn_get_code(e->edge);
        const int n = luce_dn_get_codelen(e->edge);
        bool ok = true;
        for (int i = 0; i < n && ok; ++i) {
            if (two)
                ok = step(tp, codes[i], cell, tailPos);
            else
                ok = step(tp, codes[i] >> 8, cell, tailPos) && step(tp, codes[i] & 0xFF, cell, tailPos);
        }
        if (!ok) continue;
        // An edge without codes passes the trie state on unchanged and completes no key itself.
        if (n == 0) {
            if (!pushEdges(e->edge->target, e, cell, tailPos)) return result;
            continue;
        }
        if (tailPos < 0) {
            int end = child(tp, cell, -1);
            // No key text exists here, so the trail entry is passed in the place of the key end
            // with a null key start. A user function receives it in that form.
            if (end && isLeaf(tp, end))
                front(_set_restrie(tp, nullptr, reinterpret_cast<const unsigned char*>(e), leafTail(tp, end),
                                   type));
            if (!pushEdges(e->edge->target, e, cell, tailPos)) return result;
        } else if (tp->tail[tailPos] == 0) {
            // The zero ends the only key stored at this leaf, so its records start one byte on and
            // no further edges are followed.
            front(_set_restrie(tp, nullptr, reinterpret_cast<const unsigned char*>(e), tailPos + 1, type));
        } else if (!pushEdges(e->edge->target, e, cell, tailPos)) {
            return result;
        }
    }
    return result;
}

} // namespace

ZL* luce_getdi(TP* tp, LUCE* lattice, int start, int type) {
    return latticeLookup(tp, lattice, start, type);
}

ZL* luce_getli(TP* tp, LUCE* lattice, int start, int type) {
    return latticeLookup(tp, lattice, start, type);
}

} // namespace glyphread::morph
