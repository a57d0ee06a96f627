// Lattice matching of two lattices under a correspondence, its file readers and its dump.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "forms/keyword/KeyWord.h"
#include "forms/lattice/Lattice.h"
#include "glyphread/Memory.h"

namespace {

// Every function here that returns int32_t as a status uses 0 for success and one of these two
// codes otherwise. kMalformed covers null output arguments, files that cannot be opened or parsed,
// node indices out of range and cyclic lattices.
constexpr int32_t kMalformed = 0x10000;
constexpr int32_t kNoMemory = 0x10001;
constexpr int kLineBytes = 256;
// A value takes at least one digit and one blank: no line of 255 bytes holds more.
constexpr int32_t kMaxValuesPerLine = kLineBytes / 2;

// A negative count is treated as zero. Callers take a null result as out of memory even for a zero
// count, such as the list of a node with no predecessors, so GR_CALLOC has to give a non-null
// pointer for an empty request.
template <typename T> T* allocArray(int64_t count) {
    return static_cast<T*>(GR_CALLOC(size_t(count < 0 ? 0 : count), sizeof(T)));
}

// Takes the pointer by reference and nulls it, so a table that has been freed can be passed to the
// free functions again.
template <typename T> void release(T*& p) {
    GR_FREE(p);
    p = nullptr;
}

// Lets the readers return from any failed check without closing the file by hand.
struct FileCloser {
    void operator()(FILE* f) const {
        if (f) fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

int32_t** allocMatrix(int32_t rows, int32_t columns) {
    int32_t** m = allocArray<int32_t*>(rows);
    if (!m) return nullptr;
    for (int32_t i = 0; i < rows; ++i) {
        m[i] = allocArray<int32_t>(columns);
        if (!m[i]) {
            // Row i failed, so just the rows before it exist and need freeing.
            for (int32_t k = 0; k < i; ++k)
                GR_FREE(m[k]);
            GR_FREE(m);
            return nullptr;
        }
    }
    return m;
}

// The matrix does not store its size: rows has to be the count it was allocated with. The caller's
// pointer becomes null, which makes a second call a no-op.
void freeMatrix(int32_t**& m, int32_t rows) {
    if (!m) return;
    for (int32_t i = 0; i < rows; ++i)
        GR_FREE(m[i]);
    release(m);
}

// Also serves a half-built array: entries not filled yet hold null lists from the zeroed
// allocation. The count is reset through the reference, so a caller that still needs it must copy
// it first.
void freeNodes(LTC_NODE*& nodes, int32_t& count) {
    if (nodes) {
        for (int32_t i = 0; i < count; ++i) {
            release(nodes[i].before);
            release(nodes[i].after);
            nodes[i].before_num = nodes[i].after_num = 0;
        }
    }
    release(nodes);
    count = 0;
}

// Decimal values of a line separated by one or more blanks (0x20); at most max of them. The
// number read, or -1 for a value outside 32 bits.
int32_t parseValues(const char* line, int32_t* out, int32_t max) {
    // Example: "2 0 1 note" stores 2, 0, 1 and returns 3; the word that is no number ends the line
    // without an error.
    int32_t n = 0;
    const char* p = line;
    for (;;) {
        while (*p == ' ')
            ++p;
        if (*p == 0 || *p == '\n' || *p == '\r') return n;
        // Tested before the next value is parsed, so out is not written past max and surplus
        // values on the line are ignored.
        if (n == max) return n;
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        // Values end at the first word that is none (a trailing remark).
        if (end == p || (*end != ' ' && *end != 0 && *end != '\n' && *end != '\r')) return n;
        if (v < INT32_MIN || v > INT32_MAX) return -1;
        out[n++] = int32_t(v);
        p = end;
    }
}

// The significant lines left in a file from its current place (the place is kept).
int32_t countLines(FILE* f) {
    // The readers compare this count with the size a header claims before they allocate, so a
    // header asking for more rows than the file holds is rejected early.
    const long at = std::ftell(f);
    char line[kLineBytes];
    int32_t n = 0;
    while (FgetsSkipNotAlnum(line, kLineBytes, f))
        ++n;
    // Reading to the end leaves the end-of-file state set; it is cleared before seeking back so
    // that the caller can go on reading.
    std::clearerr(f);
    std::fseek(f, at, SEEK_SET);
    return n;
}

// ---- Matching on a sorted working table ------------------------------------------------------

struct Search {
    // The sorted table, in which each predecessor has a smaller index than its node.
    LTC_LATTICE_TABLE* w;
    // The pair whose best predecessor is being sought; offer writes its cells in the table
    // directly.
    int32_t I, J;
    int32_t bestA, bestB; // step counts of the best predecessor so far
    // Set by visit when it meets an unresolved pair; the recursion and the loops in setPath all
    // test it to unwind.
    bool aborted;
};

// Makes (u,v) the predecessor of (I,J) if it beats the present one. The criteria in order are a
// longer chain, fewer steps a + b, the reciprocal test on the distances, and fewer steps in
// lattice A. A full tie keeps the earlier candidate.
void offer(Search& s, int32_t u, int32_t v, int32_t a, int32_t b) {
    LTC_LATTICE_TABLE* w = s.w;
    const int32_t n = w->node_num[u][v];
    // During the search this cell holds the best predecessor's chain length, not yet counting
    // (I,J) itself. It starts at 0 and candidates have at least 1, so the first one offered is
    // accepted.
    const int32_t N = w->node_num[s.I][s.J];
    if (n < N) return;
    // Distances accumulate along the chain: the steps from (I,J) back to (u,v) plus the distance
    // already stored for (u,v).
    const int32_t l = a + w->distance_a[u][v];
    const int32_t m = b + w->distance_b[u][v];
    if (n == N) {
        if (a + b > s.bestA + s.bestB) return;
        if (a + b == s.bestA + s.bestB) {
            const int64_t la = w->distance_a[s.I][s.J];
            const int64_t lb = w->distance_b[s.I][s.J];
            // Compares 1/la + 1/lb with 1/l + 1/m by cross-multiplying, which avoids fractions;
            // the larger sum wins. With la = lb = 3 against l = 2, m = 4, left is 6*2*4 = 48 and
            // right is 9*6 = 54, so the candidate replaces the old one. The less even split is
            // thus preferred for an equal total.
            const int32_t left = int32_t((la + lb) * l * m);
            const int32_t right = int32_t(la * lb * (l + m));
            if (!(left < right || (left == right && a < s.bestA))) return;
        }
    }
    w->node_num[s.I][s.J] = n;
    w->prev_a[s.I][s.J] = u;
    w->prev_b[s.I][s.J] = v;
    s.bestA = a;
    s.bestB = b;
    w->distance_a[s.I][s.J] = l;
    w->distance_b[s.I][s.J] = m;
}

// Steps 1 to 3 of an exploration; false when the search ends.
bool visit(Search& s, int32_t u, int32_t v, int32_t a, int32_t b, bool& within) {
    // The result and within are separate signals: false ends the whole search for (I,J), while
    // true with within false just prunes this branch.
    LTC_LATTICE_TABLE* w = s.w;
    // A limit of 0 means unlimited. Direct predecessors count as one step, so a limit of 1 admits
    // them and nothing further back.
    within = !((w->search_limit_a && a > w->search_limit_a) || (w->search_limit_b && b > w->search_limit_b));
    if (!within) return true;
    const int32_t n = w->node_num[u][v];
    // Zero marks a corresponding pair whose chain has not been computed yet, so no length could be
    // taken from it. The target is put back to 0 as unresolved. In sorted order the predecessors
    // are finished first and hold at least 1.
    if (n == 0) {
        w->node_num[s.I][s.J] = 0;
        s.aborted = true;
        return false;
    }
    // A negative value is a pair that does not correspond. It is not offered, but the walk
    // continues through it, which is how chains bridge unmatched nodes.
    if (n > 0) offer(s, u, v, a, b);
    return true;
}

// Walks back through lattice B alone, with the node of lattice A held at u.
void getPathB(Search& s, int32_t u, int32_t v, int32_t a, int32_t b) {
    bool within = false;
    if (!visit(s, u, v, a, b, within) || !within) return;
    const LTC_NODE& nb = s.w->lattice_b[v];
    for (int32_t k = 0; k < nb.before_num && !s.aborted; ++k)
        getPathB(s, u, nb.before[k], a, b + 1);
}

// Covers the combinations of a backward path in A with a backward path in B. For u with
// predecessor x and v with predecessor y, it visits (u,v), (u,y), (x,v), (x,y).
void getPath(Search& s, int32_t u, int32_t v, int32_t a, int32_t b) {
    bool within = false;
    if (!visit(s, u, v, a, b, within) || !within) return;
    const LTC_NODE& nb = s.w->lattice_b[v];
    // The B steps go to getPathB, which does not step in A again. If both loops called getPath,
    // (x,y) would be reached once through (u,y) and once through (x,v), and the repeats would
    // multiply with depth.
    for (int32_t k = 0; k < nb.before_num && !s.aborted; ++k)
        getPathB(s, u, nb.before[k], a, b + 1);
    const LTC_NODE& na = s.w->lattice_a[u];
    for (int32_t k = 0; k < na.before_num && !s.aborted; ++k)
        getPath(s, na.before[k], v, a + 1, b);
}

// Builds the successor lists by inverting the predecessor lists, in two passes: count, then fill.
// If node 2 has before {0,1} and node 3 has {1}, node 1 gets after {2,3}. Entries come out
// ascending because l rises, and a predecessor listed twice gives two entries.
int32_t setAfter(LTC_NODE* nodes, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        release(nodes[i].after);
        nodes[i].after_num = 0;
    }
    std::vector<int32_t> sizes(size_t(count), 0);
    for (int32_t l = 0; l < count; ++l)
        for (int32_t k = 0; k < nodes[l].before_num; ++k)
            ++sizes[size_t(nodes[l].before[k])];
    for (int32_t i = 0; i < count; ++i) {
        nodes[i].after = allocArray<int32_t>(sizes[size_t(i)]);
        if (!nodes[i].after) return kNoMemory;
    }
    for (int32_t l = 0; l < count; ++l)
        for (int32_t k = 0; k < nodes[l].before_num; ++k) {
            // after_num was reset to 0 above and serves as the write position; it ends equal to
            // the counted size.
            LTC_NODE& p = nodes[nodes[l].before[k]];
            p.after[p.after_num++] = l;
        }
    return 0;
}

// Lists the nodes without predecessors (first) or without successors, in ascending order. The
// second form reads after_num, so setAfter has to run before it. An isolated node appears in both
// lists.
int32_t setEnds(const LTC_NODE* nodes, int32_t count, bool first, int32_t** list, int32_t* n) {
    int32_t c = 0;
    for (int32_t i = 0; i < count; ++i)
        if ((first ? nodes[i].before_num : nodes[i].after_num) == 0) ++c;
    *list = allocArray<int32_t>(c);
    if (!*list) return kNoMemory;
    *n = 0;
    for (int32_t i = 0; i < count; ++i)
        if ((first ? nodes[i].before_num : nodes[i].after_num) == 0) (*list)[(*n)++] = i;
    return 0;
}

// Base distances of the first `firsts` nodes: 1 plus the least of their predecessors' values.
std::vector<int32_t> baseDistances(const LTC_NODE* nodes, int32_t count, int32_t firsts) {
    std::vector<int32_t> d(size_t(count), 0);
    // One pass in index order is enough, because the predecessors of a node in the sorted lattice
    // have smaller indices and are already set.
    for (int32_t i = 0; i < firsts && i < count; ++i) {
        int32_t least = INT32_MAX;
        for (int32_t k = 0; k < nodes[i].before_num; ++k)
            least = std::min(least, d[size_t(nodes[i].before[k])]);
        // A node without predecessors gets 1 directly; adding 1 to the untouched INT32_MAX would
        // overflow.
        d[size_t(i)] = nodes[i].before_num ? least + 1 : 1;
    }
    return d;
}

// Gives each pair the base distances of its two nodes. They stay in force for pairs that find no
// predecessor; offer replaces them for the others.
int32_t initDistance(LTC_LATTICE_TABLE* w) {
    const int32_t na = w->lattice_a_num, nb = w->lattice_b_num;
    w->distance_a = allocMatrix(na, nb);
    w->distance_b = allocMatrix(na, nb);
    if (!w->distance_a || !w->distance_b) return kNoMemory;
    const auto da = baseDistances(w->lattice_a, na, w->first_a_num);
    const auto db = baseDistances(w->lattice_b, nb, w->first_b_num);
    for (int32_t i = 0; i < na; ++i)
        for (int32_t j = 0; j < nb; ++j) {
            w->distance_a[i][j] = da[size_t(i)];
            w->distance_b[i][j] = db[size_t(j)];
        }
    return 0;
}

// Dynamic programming over pairs: node_num becomes the number of corresponding pairs on the best
// chain ending at (I,J), and prev_a and prev_b point to the pair before it.
int32_t setPath(LTC_LATTICE_TABLE* w) {
    const int32_t na = w->lattice_a_num, nb = w->lattice_b_num;
    w->prev_a = allocMatrix(na, nb);
    w->prev_b = allocMatrix(na, nb);
    w->node_num = allocMatrix(na, nb);
    if (!w->prev_a || !w->prev_b || !w->node_num) return kNoMemory;
    for (int32_t i = 0; i < na; ++i)
        for (int32_t j = 0; j < nb; ++j) {
            // -1 marks the start of a chain, where the walk back in setAns stops.
            w->prev_a[i][j] = w->prev_b[i][j] = -1;
            // Any nonzero correspondence counts as a match. 0 means still to be computed and -1
            // means no match; visit depends on this distinction.
            w->node_num[i][j] = w->correspond[i][j] ? 0 : -1;
        }
    // Rows and columns go up in sorted order, so the pairs that getPath can reach from (I,J) have
    // been completed already.
    for (int32_t I = 0; I < na; ++I)
        for (int32_t J = 0; J < nb; ++J) {
            if (w->node_num[I][J] != 0) continue;
            Search s{w, I, J, 0, 0, false};
            const LTC_NODE& a = w->lattice_a[I];
            const LTC_NODE& b = w->lattice_b[J];
            for (int32_t p = 0; p < a.before_num && !s.aborted; ++p)
                for (int32_t q = 0; q < b.before_num && !s.aborted; ++q)
                    getPath(s, a.before[p], b.before[q], 1, 1);
            // Adds the pair itself: a best predecessor of length 3 gives 4, and a pair without any
            // predecessor gives 1.
            if (!s.aborted) ++w->node_num[I][J];
        }
    return 0;
}

// Turns the predecessor links into explicit chains, one for each pair that no other pair continues
// from, longest first and then by row and column.
int32_t setAns(LTC_LATTICE_TABLE* w) {
    const int32_t na = w->lattice_a_num, nb = w->lattice_b_num;
    // A flat copy of node_num, so that pairs can be struck out without damaging the result. If
    // (1,1) has length 2 with predecessor (0,0), the entry of (0,0) is zeroed and a single answer
    // (0,0), (1,1) remains.
    std::vector<int32_t> ends(size_t(na) * size_t(nb));
    int32_t longest = 0;
    for (int32_t i = 0; i < na; ++i)
        for (int32_t j = 0; j < nb; ++j) {
            ends[size_t(i) * size_t(nb) + size_t(j)] = w->node_num[i][j];
            longest = std::max(longest, w->node_num[i][j]);
        }
    for (int32_t i = 0; i < na; ++i)
        for (int32_t j = 0; j < nb; ++j)
            if (w->node_num[i][j] > 0 && w->prev_a[i][j] >= 0 && w->prev_b[i][j] >= 0)
                ends[size_t(w->prev_a[i][j]) * size_t(nb) + size_t(w->prev_b[i][j])] = 0;
    int32_t count = 0;
    for (int32_t v : ends)
        if (v > 0) ++count;
    w->ans = allocArray<LTC_ANS>(count);
    if (!w->ans) return kNoMemory;
    w->ans_num = 0;
    for (int32_t L = longest; L >= 1; --L)
        for (int32_t i = 0; i < na; ++i)
            for (int32_t j = 0; j < nb; ++j) {
                if (ends[size_t(i) * size_t(nb) + size_t(j)] != L) continue;
                // Counted before its arrays are allocated, so that a failure below still leaves
                // the entry within reach of ltc_FreeLatticeTable.
                LTC_ANS& ans = w->ans[w->ans_num++];
                ans.a = allocArray<int32_t>(L);
                ans.b = allocArray<int32_t>(L);
                if (!ans.a || !ans.b) return kNoMemory;
                int32_t u = i, v = j, k = L;
                // Follows the links from the end to the start and fills from the back, which
                // leaves the pairs in forward order.
                while (k > 0 && u >= 0 && v >= 0) {
                    --k;
                    ans.a[k] = u;
                    ans.b[k] = v;
                    // Both links must be read from the same cell, so u is not overwritten until v
                    // has been fetched.
                    const int32_t pu = w->prev_a[u][v];
                    v = w->prev_b[u][v];
                    u = pu;
                }
                // A chain cut short (it cannot be in a sorted table) keeps its pairs at the front.
                if (k > 0) std::memmove(ans.a, ans.a + k, size_t(L - k) * sizeof(int32_t));
                if (k > 0) std::memmove(ans.b, ans.b + k, size_t(L - k) * sizeof(int32_t));
                ans.length = L - k;
            }
    return 0;
}

// The order matters: the last lists need the successor lists, the base distances need the first
// counts, setPath needs the distances, and setAns needs the links. The first error stops the
// sequence, and the caller releases what was built.
int32_t matchingSub(LTC_LATTICE_TABLE* w) {
    int32_t e = setAfter(w->lattice_a, w->lattice_a_num);
    if (!e) e = setAfter(w->lattice_b, w->lattice_b_num);
    if (!e) e = setEnds(w->lattice_a, w->lattice_a_num, true, &w->first_a, &w->first_a_num);
    if (!e) e = setEnds(w->lattice_b, w->lattice_b_num, true, &w->first_b, &w->first_b_num);
    if (!e) e = setEnds(w->lattice_a, w->lattice_a_num, false, &w->last_a, &w->last_a_num);
    if (!e) e = setEnds(w->lattice_b, w->lattice_b_num, false, &w->last_b, &w->last_b_num);
    if (!e) e = initDistance(w);
    if (!e) e = setPath(w);
    if (!e) e = setAns(w);
    return e;
}

// Checks the list pointers and the index ranges, so later code can index by predecessor without
// tests. Cycles are found by sortLattice.
bool validLattice(const LTC_NODE* nodes, int32_t count) {
    if (count < 0 || (count > 0 && !nodes)) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (nodes[i].before_num < 0 || (nodes[i].before_num > 0 && !nodes[i].before)) return false;
        for (int32_t k = 0; k < nodes[i].before_num; ++k)
            if (nodes[i].before[k] < 0 || nodes[i].before[k] >= count) return false;
    }
    return true;
}

// A topologically sorted copy; map[i] is the sorted place of node i. kMalformed on a cycle.
int32_t sortLattice(const LTC_NODE* nodes, int32_t count, LTC_NODE** sorted, int32_t* sortedCount,
                    std::vector<int32_t>& map) {
    map.assign(size_t(count), -1);
    int32_t next = 0;
    // Repeats passes until one numbers nothing. For before lists 0:{2}, 1:{0}, 2:{} the first pass
    // numbers node 2, the second nodes 0 and 1, giving map {1,2,0}.
    for (bool numbered = true; numbered;) {
        numbered = false;
        for (int32_t i = 0; i < count; ++i) {
            if (map[size_t(i)] >= 0) continue;
            bool ready = true;
            for (int32_t k = 0; k < nodes[i].before_num && ready; ++k)
                ready = map[size_t(nodes[i].before[k])] >= 0;
            if (ready) {
                map[size_t(i)] = next++;
                numbered = true;
            }
        }
    }
    // Nodes on a cycle, or behind one, never become ready and stay unnumbered; a node that lists
    // itself is such a case.
    if (next != count) return kMalformed;
    *sorted = allocArray<LTC_NODE>(count);
    if (!*sorted) return kNoMemory;
    *sortedCount = count;
    // The array and its count are already handed out at this point, so if a list allocation fails
    // the caller's cleanup can free the partial copy.
    for (int32_t i = 0; i < count; ++i) {
        LTC_NODE& s = (*sorted)[map[size_t(i)]];
        s.before = allocArray<int32_t>(nodes[i].before_num);
        if (!s.before) return kNoMemory;
        s.before_num = nodes[i].before_num;
        for (int32_t k = 0; k < s.before_num; ++k)
            s.before[k] = map[size_t(nodes[i].before[k])];
    }
    return 0;
}

// Maps sorted places back to the caller's node numbers: {1,2,0} becomes {2,0,1}.
std::vector<int32_t> inverse(const std::vector<int32_t>& map) {
    std::vector<int32_t> inv(map.size());
    for (size_t i = 0; i < map.size(); ++i)
        inv[size_t(map[i])] = int32_t(i);
    return inv;
}

// Copies a list from sorted to original numbering. Renumbering can disturb ascending order, so the
// first and last lists are sorted again; the answers are not, since their order is the chain
// itself.
int32_t copyList(const int32_t* src, int32_t n, const std::vector<int32_t>& inv, int32_t** dst, int32_t* dn,
                 bool ascending) {
    *dst = allocArray<int32_t>(n);
    if (!*dst) return kNoMemory;
    for (int32_t k = 0; k < n; ++k)
        (*dst)[k] = inv[size_t(src[k])];
    if (ascending) std::sort(*dst, *dst + n);
    *dn = n;
    return 0;
}

// Writes the results into the caller's table in its own numbering. Result pointers are overwritten
// without being released and ans_num counts up from its present value, so the result fields must
// be empty on entry. After a failure, what was copied so far stays in t for ltc_FreeLatticeTable.
int32_t restore(const LTC_LATTICE_TABLE* w, LTC_LATTICE_TABLE* t, const std::vector<int32_t>& mapA,
                const std::vector<int32_t>& mapB) {
    const auto invA = inverse(mapA), invB = inverse(mapB);
    const int32_t na = t->lattice_a_num, nb = t->lattice_b_num;
    for (int32_t i = 0; i < na; ++i) {
        const LTC_NODE& s = w->lattice_a[mapA[size_t(i)]];
        if (copyList(s.after, s.after_num, invA, &t->lattice_a[i].after, &t->lattice_a[i].after_num, false))
            return kNoMemory;
    }
    for (int32_t j = 0; j < nb; ++j) {
        const LTC_NODE& s = w->lattice_b[mapB[size_t(j)]];
        if (copyList(s.after, s.after_num, invB, &t->lattice_b[j].after, &t->lattice_b[j].after_num, false))
            return kNoMemory;
    }
    if (copyList(w->first_a, w->first_a_num, invA, &t->first_a, &t->first_a_num, true) ||
        copyList(w->first_b, w->first_b_num, invB, &t->first_b, &t->first_b_num, true) ||
        copyList(w->last_a, w->last_a_num, invA, &t->last_a, &t->last_a_num, true) ||
        copyList(w->last_b, w->last_b_num, invB, &t->last_b, &t->last_b_num, true))
        return kNoMemory;
    // The order of these entries matters: 0 and 1 are the link matrices, which the loop below
    // treats differently.
    int32_t** const* src[] = {&w->prev_a, &w->prev_b, &w->node_num, &w->distance_a, &w->distance_b};
    int32_t*** dst[] = {&t->prev_a, &t->prev_b, &t->node_num, &t->distance_a, &t->distance_b};
    for (int m = 0; m < 5; ++m) {
        *dst[m] = allocMatrix(na, nb);
        if (!*dst[m]) return kNoMemory;
        for (int32_t i = 0; i < na; ++i)
            for (int32_t j = 0; j < nb; ++j) {
                int32_t v = (*src[m])[mapA[size_t(i)]][mapB[size_t(j)]];
                // Links hold node numbers, so their values are translated as well as their
                // positions, and -1 is kept. Lengths and distances just move to their new cells.
                if (m == 0 && v >= 0) v = invA[size_t(v)];
                if (m == 1 && v >= 0) v = invB[size_t(v)];
                (*dst[m])[i][j] = v;
            }
    }
    t->ans = allocArray<LTC_ANS>(w->ans_num);
    if (!t->ans) return kNoMemory;
    for (int32_t k = 0; k < w->ans_num; ++k) {
        const LTC_ANS& s = w->ans[k];
        LTC_ANS& d = t->ans[t->ans_num++];
        int32_t n = 0;
        if (copyList(s.a, s.length, invA, &d.a, &n, false) || copyList(s.b, s.length, invB, &d.b, &n, false))
            return kNoMemory;
        d.length = s.length;
    }
    return 0;
}

void printGrid(FILE* f, int32_t** m, int32_t na, int32_t nb) {
    std::fputs("   ", f);
    for (int32_t j = 0; j < nb; ++j)
        std::fprintf(f, "%3d", j);
    std::fputs("\n", f);
    for (int32_t i = 0; i < na; ++i) {
        std::fprintf(f, "%3d ", i);
        for (int32_t j = 0; j < nb; ++j) {
            // Zero and negative cells are left blank, so a dump does not tell them apart.
            if (m[i][j] > 0)
                std::fprintf(f, "%2d ", m[i][j]);
            else
                std::fputs("   ", f);
        }
        std::fputs("\n", f);
    }
    std::fputs("\n", f);
}

void printNodes(FILE* f, const char* title, const LTC_NODE* nodes, int32_t count, bool after) {
    std::fprintf(f, "%s\n", title);
    for (int32_t i = 0; i < count; ++i) {
        std::fprintf(f, "%2d: ", i);
        const int32_t n = after ? nodes[i].after_num : nodes[i].before_num;
        const int32_t* list = after ? nodes[i].after : nodes[i].before;
        for (int32_t k = 0; k < n; ++k)
            std::fprintf(f, "%2d ", list[k]);
        std::fputs("\n", f);
    }
    std::fputs("\n", f);
}

void printList(FILE* f, const char* title, const int32_t* list, int32_t n) {
    std::fprintf(f, "%s\n", title);
    for (int32_t k = 0; k < n; ++k)
        std::fprintf(f, "%2d ", list[k]);
    std::fputs("\n\n", f);
}

} // namespace

extern "C" {

// Reads a node count, then one line per node: the number of predecessors followed by their
// indices. "2 0 1" gives before {0,1} and "0" a start node. The outputs are cleared first and set
// at the end, so after a failure they hold null and 0.
int32_t ltc_ReadLattice(const char* path, LTC_NODE** nodes, int32_t* count) {
    if (!nodes || !count) return kMalformed;
    *count = 0;
    *nodes = nullptr;
    File f(path ? std::fopen(path, "rb") : nullptr);
    if (!f) return kMalformed;
    char line[kLineBytes];
    if (!FgetsSkipNotAlnum(line, kLineBytes, f.get())) return kMalformed;
    int32_t n = 0;
    if (std::sscanf(line, "%d", &n) != 1 || n <= 0) return kMalformed;
    if (n > countLines(f.get())) return kMalformed;
    LTC_NODE* list = allocArray<LTC_NODE>(n);
    if (!list) return kNoMemory;
    int32_t values[kMaxValuesPerLine];
    int32_t made = n;
    for (int32_t i = 0; i < n; ++i) {
        int32_t got = -1;
        // At the end of the file got stays -1 and fails the check below like a bad line.
        if (FgetsSkipNotAlnum(line, kLineBytes, f.get())) got = parseValues(line, values, kMaxValuesPerLine);
        // The claimed number of predecessors must be present on the line; further values after
        // them are ignored.
        bool ok = got >= 1 && values[0] >= 0 && values[0] <= got - 1;
        for (int32_t k = 1; ok && k <= values[0]; ++k)
            ok = values[k] >= 0 && values[k] < n;
        if (ok) {
            list[i].before = allocArray<int32_t>(values[0]);
            if (!list[i].before) {
                freeNodes(list, made);
                return kNoMemory;
            }
            list[i].before_num = values[0];
            std::memcpy(list[i].before, values + 1, size_t(values[0]) * sizeof(int32_t));
        } else {
            freeNodes(list, made);
            return kMalformed;
        }
    }
    *nodes = list;
    *count = n;
    return 0;
}

// Reads the row and column counts, then one line per row. A row with too few values is rejected;
// values past the last column are not looked at.
int32_t ltc_ReadCorrespond(const char* path, int32_t*** matrix, int32_t* rows, int32_t* columns) {
    if (!matrix || !rows || !columns) return kMalformed;
    *rows = *columns = 0;
    *matrix = nullptr;
    File f(path ? std::fopen(path, "rb") : nullptr);
    if (!f) return kMalformed;
    char line[kLineBytes];
    if (!FgetsSkipNotAlnum(line, kLineBytes, f.get())) return kMalformed;
    int32_t na = 0, nb = 0;
    if (std::sscanf(line, "%d%d", &na, &nb) != 2 || na <= 0 || nb <= 0) return kMalformed;
    // A row has to fit on one line and in the values buffer, which bounds the columns at 128.
    if (na > countLines(f.get()) || nb > kMaxValuesPerLine) return kMalformed;
    int32_t** m = allocMatrix(na, nb);
    if (!m) return kNoMemory;
    int32_t values[kMaxValuesPerLine];
    for (int32_t i = 0; i < na; ++i) {
        if (!FgetsSkipNotAlnum(line, kLineBytes, f.get()) || parseValues(line, values, nb) != nb) {
            freeMatrix(m, na);
            return kMalformed;
        }
        std::memcpy(m[i], values, size_t(nb) * sizeof(int32_t));
    }
    *matrix = m;
    *rows = na;
    *columns = nb;
    return 0;
}

// Matches on a sorted copy and translates the results back, so the caller's before lists and
// correspondence keep their numbering and contents.
int32_t ltc_LatticeMatching(LTC_LATTICE_TABLE* t) {
    if (!t || !validLattice(t->lattice_a, t->lattice_a_num) || !validLattice(t->lattice_b, t->lattice_b_num))
        return kMalformed;
    if (t->lattice_a_num > 0 && t->lattice_b_num > 0) {
        if (!t->correspond) return kMalformed;
        for (int32_t i = 0; i < t->lattice_a_num; ++i)
            if (!t->correspond[i]) return kMalformed;
    }
    // Zeroed so that ltc_FreeLatticeTable can release it whichever step fails.
    LTC_LATTICE_TABLE w{};
    std::vector<int32_t> mapA, mapB;
    w.search_limit_a = t->search_limit_a;
    w.search_limit_b = t->search_limit_b;
    int32_t e = sortLattice(t->lattice_a, t->lattice_a_num, &w.lattice_a, &w.lattice_a_num, mapA);
    if (!e) e = sortLattice(t->lattice_b, t->lattice_b_num, &w.lattice_b, &w.lattice_b_num, mapB);
    if (!e) {
        w.correspond = allocMatrix(w.lattice_a_num, w.lattice_b_num);
        if (!w.correspond) e = kNoMemory;
    }
    if (!e) {
        for (int32_t i = 0; i < t->lattice_a_num; ++i)
            for (int32_t j = 0; j < t->lattice_b_num; ++j)
                w.correspond[mapA[size_t(i)]][mapB[size_t(j)]] = t->correspond[i][j];
        e = matchingSub(&w);
    }
    if (!e) e = restore(&w, t, mapA, mapB);
    ltc_FreeLatticeTable(&w);
    return e;
}

int32_t ltc_FreeLatticeTable(LTC_LATTICE_TABLE* t) {
    if (!t) return 0;
    // Taken before freeNodes resets the count; the matrices need it as their row count.
    const int32_t na = t->lattice_a_num;
    freeMatrix(t->correspond, na);
    freeMatrix(t->prev_a, na);
    freeMatrix(t->prev_b, na);
    freeMatrix(t->node_num, na);
    freeMatrix(t->distance_a, na);
    freeMatrix(t->distance_b, na);
    freeNodes(t->lattice_a, t->lattice_a_num);
    freeNodes(t->lattice_b, t->lattice_b_num);
    release(t->first_a);
    release(t->first_b);
    release(t->last_a);
    release(t->last_b);
    t->first_a_num = t->first_b_num = t->last_a_num = t->last_b_num = 0;
    if (t->ans) {
        for (int32_t k = 0; k < t->ans_num; ++k) {
            release(t->ans[k].a);
            release(t->ans[k].b);
        }
    }
    release(t->ans);
    t->ans_num = 0;
    t->search_limit_a = t->search_limit_b = 0;
    return 0;
}

// Reads the three inputs, matches them and releases everything, results included; just the status
// reaches the caller.
int32_t ltc_LatticeMatchingMain(const char* pathA, const char* pathB, const char* pathCorrespond) {
    LTC_LATTICE_TABLE t{};
    int32_t rows = 0, columns = 0;
    int32_t e = ltc_ReadLattice(pathA, &t.lattice_a, &t.lattice_a_num);
    if (!e) e = ltc_ReadLattice(pathB, &t.lattice_b, &t.lattice_b_num);
    if (!e) e = ltc_ReadCorrespond(pathCorrespond, &t.correspond, &rows, &columns);
    // Each file carries its own sizes, and ltc_LatticeMatching has no way to check the matrix
    // dimensions against the lattices, so it is done here.
    if (!e && (rows != t.lattice_a_num || columns != t.lattice_b_num)) {
        // The matrix has its own row count: release it by that.
        freeMatrix(t.correspond, rows);
        e = kMalformed;
    }
    if (!e) e = ltc_LatticeMatching(&t);
    ltc_FreeLatticeTable(&t);
    return e;
}

// Can dump a table at any stage: matrices that are null are skipped, and empty lists print as
// their title alone.
int32_t ltc_PrintLatticeTable(FILE* f, const LTC_LATTICE_TABLE* t) {
    if (!f || !t) return 0;
    const int32_t na = t->lattice_a_num, nb = t->lattice_b_num;
    printNodes(f, "lattice_a->before", t->lattice_a, na, false);
    printNodes(f, "lattice_a->after", t->lattice_a, na, true);
    printNodes(f, "lattice_b->before", t->lattice_b, nb, false);
    printNodes(f, "lattice_b->after", t->lattice_b, nb, true);
    printList(f, "first_a", t->first_a, t->first_a_num);
    printList(f, "first_b", t->first_b, t->first_b_num);
    printList(f, "last_a", t->last_a, t->last_a_num);
    printList(f, "last_b", t->last_b, t->last_b_num);
    std::fprintf(f, "search_limit_a: %d\n\n", t->search_limit_a);
    std::fprintf(f, "search_limit_b: %d\n\n", t->search_limit_b);
    if (t->correspond) printGrid(f, t->correspond, na, nb);
    if (t->distance_a) {
        std::fputs("distance_a(Na)\n", f);
        printGrid(f, t->distance_a, na, nb);
    }
    if (t->distance_b) {
        std::fputs("distance_b(Nb)\n", f);
        printGrid(f, t->distance_b, na, nb);
    }
    if (t->node_num && t->prev_a && t->prev_b) {
        std::fputs("node_num(Nc)\n        ", f);
        for (int32_t j = 0; j < nb; ++j)
            std::fprintf(f, "%-3d       ", j);
        std::fputs("\n", f);
        for (int32_t i = 0; i < na; ++i) {
            std::fprintf(f, "%3d ", i);
            for (int32_t j = 0; j < nb; ++j) {
                // Each cell reads length(previous a, previous b); a pair that starts a chain shows
                // -1 for both.
                if (t->node_num[i][j] > 0)
                    std::fprintf(f, "%2d(%2d,%-2d) ", t->node_num[i][j], t->prev_a[i][j], t->prev_b[i][j]);
                else
                    std::fputs("          ", f);
            }
            std::fputs("\n", f);
        }
        std::fputs("\n", f);
    }
    std::fputs(" Na Nb Nc\n", f);
    for (int32_t k = 0; k < t->ans_num; ++k) {
        const LTC_ANS& a = t->ans[k];
        // An empty answer has no last pair to look up.
        if (a.length <= 0) continue;
        // The totals of a chain are stored at its last pair, so the distances and the length
        // printed before the pairs come from there.
        const int32_t i = a.a[a.length - 1], j = a.b[a.length - 1];
        if (t->distance_a && t->distance_b && t->node_num)
            std::fprintf(f, "%3d%3d%3d", t->distance_a[i][j], t->distance_b[i][j], t->node_num[i][j]);
        for (int32_t p = 0; p < a.length; ++p)
            std::fprintf(f, " (%2d,%-2d)", a.a[p], a.b[p]);
        std::fputs("\n", f);
    }
    std::fputs("\n", f);
    return 0;
}

} // extern "C"
