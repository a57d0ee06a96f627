/*
 * Finds sets of points that are all linked to one another and uses them to choose which texture
 * families are selected together. Families are linked when their rectangles do not overlap, and of
 * the cliques found the one with the highest score wins. A single recursive search hands each
 * clique to a visitor, which stores it as a row, packs it into a flat block or scores it. Stored
 * cliques are point indices ended by -1. A graph can also be read from a text file.
 */
#include "glyphread/Memory.h"
#include "regions/texture/TextureMemory.h"
#include "regions/texture/TextureRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kReadConnectOpen = 0x3C0005;
constexpr long long kCliqueCap = 1000000;
// Test graphs larger than this are refused (their matrix would pass 256 MB).
constexpr int kReadConnectLines = 8192;

// Maximal cliques of a graph with a zero diagonal, enumerated with a fixed point (pivot) at every
// level; each is handed to the visitor in selection order. Stops after cap cliques.
class CliqueSearch {
public:
    // The matrix is borrowed and must stay allocated until run returns. chosen_ holds one point
    // per depth, and a clique has at most n.
    CliqueSearch(int n, const int32_t* matrix, std::function<void(const int*, int)> visit,
                 long long limit = kCliqueCap)
        : n_(n), m_(matrix), visit_(std::move(visit)), chosen_(size_t(std::max(n, 1))) {
        const long long cube = (long long)n * n * n;
        // The cube is the tighter cap below 100 points (30 points stop at 27000), the million
        // above; a stopped search leaves later cliques unreported. A limit of 0 or less finds
        // nothing.
        cap_ = std::min({cube, kCliqueCap, std::max(limit, 0LL)});
    }
    long long run() {
        std::vector<int> all(static_cast<size_t>(n_));
        for (int i = 0; i < n_; ++i)
            all[size_t(i)] = i;
        if (cap_ > 0) extend(all, 0, n_, 0);
        return found_;
    }

private:
    bool linked(int a, int b) const { return m_[size_t(a) * size_t(n_) + size_t(b)] != 0; }

    // Positions below ne hold points already tried, those from ne to ce the candidates; all are
    // linked to every chosen point. With three points and the single link 0-1 the pivot is 1:
    // selecting it leads to {1, 0}, then 2, not linked to the pivot, gives {2}. Point 0 is not
    // started from, as that would only repeat the first clique.
    void extend(std::vector<int>& list, int ne, int ce, int depth) {
        if (ne >= ce) return;
        int least = ce, fixed = -1, s = -1;
        for (int i = 0; i < ce && least != 0; ++i) {
            const int p = list[size_t(i)];
            int count = 0, pos = -1;
            // Counts the candidates p is not linked to, giving up once p is worse than the best so
            // far. A candidate counts itself through the zero diagonal, so least includes the
            // pivot's own turn.
            for (int j = ne; j < ce && count <= least; ++j)
                if (!linked(p, list[size_t(j)])) {
                    ++count;
                    pos = j;
                }
            if (count <= least) {
                fixed = p;
                // A pivot already tried cannot be selected again, so a candidate it is not linked
                // to goes first.
                s = i < ne ? pos : i;
                least = std::min(least, count);
            }
        }
        // A least of 0 means a tried point is linked to all candidates: it could extend any clique
        // found below, so none would be maximal.
        for (int rep = 0; rep < least && s >= 0; ++rep) {
            std::swap(list[size_t(s)], list[size_t(ne)]);
            const int sel = list[size_t(ne)];
            std::vector<int> next;
            for (int i = 0; i < ne; ++i)
                if (linked(sel, list[size_t(i)])) next.push_back(list[size_t(i)]);
            const int nextNe = int(next.size());
            for (int i = ne + 1; i < ce; ++i)
                if (linked(sel, list[size_t(i)])) next.push_back(list[size_t(i)]);
            const int nextCe = int(next.size());
            chosen_[size_t(depth)] = sel;
            // Maximal only when neither tried points nor candidates remain. With tried points but
            // no candidates left, the set could still grow and is dropped.
            if (nextCe == 0) {
                visit_(chosen_.data(), depth + 1);
                ++found_;
            } else if (nextNe < nextCe) {
                extend(next, nextNe, nextCe, depth + 1);
            }
            if (rep == least - 1 || found_ >= cap_) return;
            ++ne;
            s = ne;
            while (s < ce && linked(fixed, list[size_t(s)]))
                ++s;
            if (s >= ce) return;
        }
    }

    int n_;
    const int32_t* m_;
    std::function<void(const int*, int)> visit_;
    std::vector<int> chosen_;
    long long cap_ = 0, found_ = 0;
};

} // namespace

GR_BEGIN_C

int co_exist(const TEXTURE_FAMILY* a, const TEXTURE_FAMILY* b) {
    // Rectangles that only share an edge still coexist: xe = 10 beside xs = 10 passes.
    return a->xs >= b->xe || b->xs >= a->xe || a->ys >= b->ye || b->ys >= a->ye;
}

int make_mx(int n, const TEXTURE_FAMILY* families, int32_t* matrix) {
    // Without i != j a rectangle with xs equal to xe would be linked to itself, and the search
    // needs a zero diagonal.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            matrix[size_t(i) * size_t(n) + size_t(j)] = i != j && co_exist(&families[i], &families[j]);
    return 0;
}

int connected(int n, const int32_t* matrix, int i, int j) {
    return matrix[size_t(i) * size_t(n) + size_t(j)] != 0;
}

// Each clique becomes a row of n + 1 entries filled up with -1, so even one of all n points has
// its end mark. The caller frees rows and list with answerfree.
int clique(int n, const int32_t* matrix, int* count, int32_t*** cliques) {
    *count = 0;
    *cliques = nullptr;
    std::vector<int32_t*> store;
    bool failed = false;
    CliqueSearch search(n, matrix, [&](const int* members, int size) {
        if (failed) return;
        auto* c = static_cast<int32_t*>(callocEx(size_t(n) + 1, sizeof(int32_t)));
        if (!c) {
            failed = true;
            return;
        }
        for (int i = 0; i <= n; ++i)
            c[i] = i < size ? members[i] : -1;
        store.push_back(c);
    });
    search.run();
    if (!failed && !store.empty()) {
        *cliques = static_cast<int32_t**>(callocEx(store.size(), sizeof(int32_t*)));
        failed = !*cliques;
    }
    if (failed) {
        for (int32_t* c : store)
            freeEx(c);
        return TEXTURE_ERR_MEMORY;
    }
    std::copy(store.begin(), store.end(), *cliques);
    *count = int(store.size());
    return 0;
}

// Clique k, counted from 0, starts at k (n + 1) in one flat block: with n = 3 the second is at
// index 4.
int clique2limit(int n, const int32_t* matrix, int* count, int32_t** flat, int limit) {
    *count = 0;
    *flat = nullptr;
    std::vector<int32_t> all;
    CliqueSearch search(
        n, matrix,
        [&](const int* members, int size) {
            for (int i = 0; i <= n; ++i)
                all.push_back(i < size ? members[i] : -1);
        },
        limit);
    search.run();
    if (all.empty()) return 0;
    *flat = static_cast<int32_t*>(callocEx(all.size(), sizeof(int32_t)));
    if (!*flat) return TEXTURE_ERR_MEMORY;
    std::copy(all.begin(), all.end(), *flat);
    *count = int(all.size() / size_t(n + 1));
    return 0;
}

int clique2(int n, const int32_t* matrix, int* count, int32_t** flat) {
    return clique2limit(n, matrix, count, flat, int(kCliqueCap));
}

// The kept entries are the row pointers of cliques itself and only the list is new, so answerfree
// on both would free rows twice.
int estimate(int n, int count, int32_t** cliques, int size, int* outCount, int32_t*** out) {
    *outCount = 0;
    *out = nullptr;
    std::vector<int32_t*> kept;
    for (int i = 0; cliques && i < count; ++i) {
        int members = 0;
        while (members < n && cliques[i][members] >= 0)
            ++members;
        if (members == size) kept.push_back(cliques[i]);
    }
    if (kept.empty()) return 0;
    *out = static_cast<int32_t**>(callocEx(kept.size(), sizeof(int32_t*)));
    if (!*out) return TEXTURE_ERR_MEMORY;
    std::copy(kept.begin(), kept.end(), *out);
    *outCount = int(kept.size());
    return 0;
}

void answerfree(int count, int32_t** cliques) {
    for (int i = 0; cliques && i < count; ++i)
        freeEx(cliques[i]);
    freeEx(cliques);
}

// With a ratio of 1, a distance of 1000 adds 1000 and a distance of 500 adds 4000: halving the
// distance quadruples a family's part. Distance 0 is skipped, which also avoids the division by
// zero.
int32_t estimation2(const int32_t* members, int n, const TEXTURE_FAMILY* families) {
    int32_t score = 0;
    for (int i = 0; i < n && members[i] >= 0; ++i) {
        const TEXTURE_FAMILY& f = families[members[i]];
        if (f.distance == 0) continue;
        const float q = 1000.0f / float(f.distance);
        score += int32_t(f.ratio * q * q * 1000.0f);
    }
    return score;
}

// The families of groups1 come first in families, then those of groups2, so with count1 = 3 index
// 4 is groups2[1]. The selected arrays are new copies of the group members, owned by the caller.
int NeoAdjustCompati(const TEXTURE_FAMILY* families, const TEXTURE_GROUP* groups1, int count1,
                     const TEXTURE_GROUP* groups2, int count2, int32_t** selected1, int* selectedCount1,
                     int32_t** selected2, int* selectedCount2, int32_t* score) {
    *selected1 = *selected2 = nullptr;
    *selectedCount1 = *selectedCount2 = 0;
    *score = 0;
    const int n = count1 + count2;
    if (n == 0) return 0;
    auto* matrix = static_cast<int32_t*>(callocEx(size_t(n) * size_t(n), sizeof(int32_t)));
    if (!matrix) return TEXTURE_ERR_MEMORY;
    make_mx(n, families, matrix);
    std::vector<int32_t> best(size_t(n) + 1, -1), current(size_t(n) + 1, -1);
    bool any = false;
    int32_t bestScore = 0;
    CliqueSearch search(n, matrix, [&](const int* members, int size) {
        std::fill(current.begin(), current.end(), -1);
        std::copy(members, members + size, current.begin());
        const int32_t s = estimation2(current.data(), n, families);
        // The flag lets a first clique with score 0 count; on equal scores the earlier clique
        // stays.
        if (!any || s > bestScore) {
            any = true;
            bestScore = s;
            best = current;
        }
    });
    search.run();
    freeEx(matrix);
    if (!any) return 0;
    // The members that read something: a family that recognised nothing is not drawn.
    std::vector<int32_t> one, two;
    for (int i = 0; i < n && best[size_t(i)] >= 0; ++i) {
        const int f = best[size_t(i)];
        if (families[f].distance == 0) continue;
        const TEXTURE_GROUP& g = f < count1 ? groups1[f] : groups2[f - count1];
        (f < count1 ? one : two).insert((f < count1 ? one : two).end(), g.members, g.members + g.count);
    }
    auto copyOut = [](const std::vector<int32_t>& v, int32_t** out, int* count) {
        if (v.empty()) return true;
        *out = static_cast<int32_t*>(callocEx(v.size(), sizeof(int32_t)));
        if (!*out) return false;
        std::copy(v.begin(), v.end(), *out);
        *count = int(v.size());
        return true;
    };
    if (!copyOut(one, selected1, selectedCount1) || !copyOut(two, selected2, selectedCount2)) {
        freeEx(*selected1);
        *selected1 = nullptr;
        *selectedCount1 = 0;
        return TEXTURE_ERR_MEMORY;
    }
    *score = bestScore;
    return 0;
}

int astoi(const char** cursor) {
    int v = 0;
    while (**cursor >= '0' && **cursor <= '9')
        v = v * 10 + (*(*cursor)++ - '0');
    return v;
}

// Line j lists, after its colon, the points linked to point j. The lines are counted first to size
// the matrix. Success is 1 here, not 0.
int read_connect(const char* path, int* n, int32_t** matrix) {
    *n = 0;
    *matrix = nullptr;
    FILE* file = std::fopen(path, "r");
    if (!file) return kReadConnectOpen;
    char line[10000];
    int lines = 0;
    while (std::fgets(line, sizeof line, file))
        if (++lines > kReadConnectLines) {
            std::fclose(file);
            return TEXTURE_ERR_MEMORY;
        }
    auto* m = static_cast<int32_t*>(
        callocEx(size_t(std::max(lines, 1)) * size_t(std::max(lines, 1)), sizeof(int32_t)));
    if (!m) {
        std::fclose(file);
        return TEXTURE_ERR_MEMORY;
    }
    std::rewind(file);
    for (int j = 0; j < lines && std::fgets(line, sizeof line, file); ++j) {
        const char* c = std::strchr(line, ':');
        if (!c) continue;
        ++c;
        while (*c) {
            if (*c == ' ' || *c == ',') {
                ++c;
            } else if (*c >= '0' && *c <= '9') {
                const int v = astoi(&c);
                // Points beyond the last line are ignored, and a link named on one line holds both
                // ways.
                if (v < lines)
                    m[size_t(j) * size_t(lines) + size_t(v)] = m[size_t(v) * size_t(lines) + size_t(j)] = 1;
            } else {
                break; // a line feed or any other character ends the line
            }
        }
    }
    std::fclose(file);
    *n = lines;
    *matrix = m;
    return 1;
}

GR_END_C
