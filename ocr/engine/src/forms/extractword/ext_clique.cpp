// Maximal cliques by Bron-Kerbosch with a pivot that leaves the fewest candidates unconnected,
// bounded by a clique limit; the "_max" form keeps only the first maximal clique it reaches.
#include <cstring>

#include "forms/extractword/ExtRecords.h"
#include "glyphread/Memory.h"

namespace {

// Enumerates the maximal cliques of an undirected graph given as an n by n matrix, where nonzero
// means connected. The search grows one partial clique by recursion, and all levels share it, the
// store and the counters through one record. Each level's entry list has two parts: nodes before m
// were already tried, those from m to e are still candidates. The matrix diagonal must be zero,
// because the search relies on a node counting as unconnected to itself. Finished rows are finally
// copied into a table that the caller owns.
struct Search {
    int32_t n;
    const int32_t* adjacency;
    int32_t* clique;  // the partial clique, n slots
    int32_t* store;   // found cliques, n + 1 values each (members, -1, size last)
    int32_t capacity; // rows the store has room for
    int32_t found;    // rows stored
    int32_t limit;    // most rows
    int32_t largest;  // largest size found
    bool keepLargest; // the "_max" form
};

// The 64-bit index matters for large graphs: with n at 50000, i * n can pass the 32-bit range.
bool connected(const Search& s, int32_t i, int32_t j) {
    return s.adjacency[int64_t(i) * s.n + j] != 0;
}

// Stores the partial clique of depth + 1 nodes; false when memory runs out.
bool storeClique(Search& s, int32_t size) {
    const int32_t width = s.n + 1;
    int32_t row = s.found;
    if (s.keepLargest) {
        if (s.found > 0 && size <= s.store[width - 1]) return true;
        row = 0;
    } else if (s.found == s.capacity) {
        // Room grows 16, 32, 64 rows and so on, capped at the limit. If growing fails, the old
        // store stays in s.store and run frees it.
        int64_t grown = s.capacity ? int64_t(s.capacity) * 2 : 16;
        if (grown > s.limit) grown = s.limit;
        auto* bigger = static_cast<int32_t*>(GR_REALLOC(s.store, size_t(grown) * width * sizeof(int32_t)));
        if (!bigger) return false;
        s.store = bigger;
        s.capacity = int32_t(grown);
    }
    int32_t* r = s.store + int64_t(row) * width;
    for (int32_t i = 0; i < s.n; ++i)
        r[i] = i < size ? s.clique[i] : -1;
    r[s.n] = size;
    s.found = s.keepLargest ? 1 : s.found + 1;
    if (size > s.largest) s.largest = size;
    return true;
}

// Example with edges 0-1 and 1-2: node 1 has one unconnected candidate, itself, so it becomes the
// pivot and is chosen. The next level holds 0 and 2, which are not connected, and stores {1,2} and
// then {1,0}.
int32_t extend(Search& s, int32_t* entries, int32_t m, int32_t e, int32_t depth) {
    if (m < 0 || m >= e) return 0;
    // Pivot: the entry with the fewest unconnected candidates, ties to the later entry.
    int32_t minimum = e, fixedPoint = entries[m], select = m;
    for (int32_t p = 0; p < e && minimum != 0; ++p) {
        int32_t count = 0, lastPos = -1;
        for (int32_t k = m; k < e && count <= minimum; ++k) {
            if (!connected(s, entries[p], entries[k])) {
                ++count;
                lastPos = k;
            }
        }
        if (count <= minimum) {
            fixedPoint = entries[p];
            // A candidate pivot is tried first itself. An already tried node cannot be chosen
            // again, so one of the candidates unconnected to it starts instead.
            select = p >= m ? p : lastPos;
            minimum = count;
        }
    }
    // With a zero diagonal, only an already tried node can reach 0. It is connected to every
    // candidate, so no clique found from here would be maximal.
    if (minimum == 0) return 0;
    for (int32_t rep = minimum; rep > 0; --rep) {
        int32_t t = entries[select];
        entries[select] = entries[m];
        entries[m] = t;
        const int32_t chosen = entries[m];
        auto* level = static_cast<int32_t*>(GR_MALLOC(size_t(e) * sizeof(int32_t)));
        if (!level) return EXT_CLIQUE_NO_MEMORY;
        int32_t newM = 0;
        for (int32_t i = 0; i < m; ++i)
            if (connected(s, entries[i], chosen)) level[newM++] = entries[i];
        int32_t newE = newM;
        for (int32_t i = m; i < e; ++i)
            if (connected(s, entries[i], chosen)) level[newE++] = entries[i];
        s.clique[depth] = chosen;
        int32_t r = 0;
        // Nothing left in either part means the clique is maximal. If only tried nodes remain, one
        // of them could still extend it, so it is dropped without being stored.
        if (newE == 0) {
            if (!storeClique(s, depth + 1)) r = EXT_CLIQUE_NO_MEMORY;
        } else if (newE > newM) {
            r = extend(s, level, newM, newE, depth + 1);
        }
        GR_FREE(level);
        if (r) return r;
        // Moves the chosen node into the tried part, which stops later branches from reporting its
        // cliques again.
        ++m;
        // Reaching the limit is not an error: every level returns 0 here and the cliques found so
        // far are kept.
        if (s.found >= s.limit) return 0;
        if (rep > 1) {
            select = -1;
            // Candidates connected to the pivot need no branch of their own at this level, since
            // their maximal cliques also contain the pivot or a node unconnected to it.
            for (int32_t i = m; i < e; ++i)
                if (!connected(s, entries[i], fixedPoint)) {
                    select = i;
                    break;
                }
            if (select < 0) return 0;
        }
    }
    return 0;
}

int32_t run(int32_t n, const int32_t* adjacency, int32_t* count, int32_t** table, int32_t limit,
            bool keepLargest) {
    if (!count || !table) return 0x10000;
    *count = 0;
    *table = nullptr;
    if (n <= 0 || !adjacency) return 0;
    // The limit is also capped at n cubed, so 10 nodes give at most 1000 cliques however large the
    // requested limit. The product is taken in 64 bits.
    const int64_t cube = int64_t(n) * n * n;
    Search s{};
    s.n = n;
    s.adjacency = adjacency;
    s.limit = int32_t(limit < cube ? limit : cube);
    s.keepLargest = keepLargest;
    if (s.limit <= 0) return 0;
    s.clique = static_cast<int32_t*>(GR_CALLOC(size_t(n), sizeof(int32_t)));
    auto* entries = static_cast<int32_t*>(GR_MALLOC(size_t(n) * sizeof(int32_t)));
    if (keepLargest) {
        s.store = static_cast<int32_t*>(GR_CALLOC(size_t(n) + 1, sizeof(int32_t)));
        s.capacity = 1;
    }
    int32_t r = 0;
    if (!s.clique || !entries || (keepLargest && !s.store)) {
        r = EXT_CLIQUE_NO_MEMORY;
    } else {
        for (int32_t i = 0; i < n; ++i)
            entries[i] = i;
        r = extend(s, entries, 0, n, 0);
        // After a failed search this is skipped, so the caller gets count 0 and a null table, not
        // a partial list.
        if (!r) r = ext_estimate3(n, s.store, s.found, count, table);
    }
    GR_FREE(s.store);
    GR_FREE(s.clique);
    GR_FREE(entries);
    return r;
}

} // namespace

extern "C" {

int32_t ext_connected(int32_t n, const int32_t* adjacency, int32_t i, int32_t j) {
    return adjacency[int64_t(i) * n + j] != 0 ? 1 : 0;
}

// The stored size is not copied, so each table row ends in -1 even when all n nodes belong to the
// clique. For n = 3, the stored row 0, 2, -1, 2 becomes 0, 2, -1, -1.
int32_t ext_estimate3(int32_t n, const int32_t* store, int32_t count, int32_t* outCount, int32_t** table) {
    *outCount = 0;
    *table = nullptr;
    if (count <= 0) return 0;
    const int64_t width = n + 1;
    auto* t = static_cast<int32_t*>(GR_MALLOC(size_t(count * width) * sizeof(int32_t)));
    if (!t) return EXT_CLIQUE_NO_MEMORY;
    for (int64_t i = 0; i < count * width; ++i)
        t[i] = -1;
    for (int32_t c = 0; c < count; ++c) {
        const int32_t* row = store + c * width;
        for (int32_t i = 0; i < n && row[i] >= 0; ++i)
            t[c * width + i] = row[i];
    }
    *table = t;
    *outCount = count;
    return 0;
}

int32_t ext_clique2limit(int32_t n, const int32_t* adjacency, int32_t* count, int32_t** table,
                         int32_t limit) {
    return run(n, adjacency, count, table, limit, false);
}

// The limit of 1 ends the search at the first maximal clique, which need not be the largest in the
// graph.
int32_t ext_clique2limit_max(int32_t n, const int32_t* adjacency, int32_t* count, int32_t** table) {
    return run(n, adjacency, count, table, 1, true);
}

} // extern "C"
