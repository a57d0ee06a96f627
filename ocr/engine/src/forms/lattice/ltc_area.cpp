// The lattices of a recognised area: the pattern's positions as lattice A, the area's characters
// with their alternative readings as lattice B, and the answers of their matching as an answer
// matrix with the selections that follow it.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "forms/extractword/ExtRecords.h"
#include "forms/keyword/KeyWord.h"
#include "forms/lattice/Lattice.h"
#include "forms/verifydata/VerifyData.h"
#include "glyphread/Memory.h"

namespace {

// Prepares the two sides of a lattice matching and turns its answers into a form that can be
// filtered. One builder makes nodes from pattern flags, the other from area characters and fresh
// readings; both fill only the predecessor lists. The answers become a matrix with one column per
// answer, and the two selections copy the columns they keep into new matrices, so the input matrix
// remains the caller's. Failed allocations release what was built and return kNoMemory. The last
// functions decide where a character is read and whether its reading fits a position.
constexpr int32_t kNoMemory = 0x10001;

// The zeroed memory matters: setList frees the old pointer of a new node, and freeNodes runs over
// nodes that were never filled.
template <typename T> T* allocArray(int64_t count) {
    return static_cast<T*>(GR_CALLOC(size_t(count < 0 ? 0 : count), sizeof(T)));
}

const VUMOOCR_AREA& box(const tagCharColor* c) {
    return c->imageArea;
}

// Exchange sort by the left edge: slot j against every later slot k.
void sortByLeft(tagCharColor** list, int32_t from, int32_t to) {
    for (int32_t j = from; j < to; ++j)
        for (int32_t k = j + 1; k < to; ++k)
            if (box(list[k]).left < box(list[j]).left) std::swap(list[j], list[k]);
}

// All four edges must agree within the tolerance, bounds included: with tx 3, left edges 100 and
// 103 still coincide, 100 and 104 do not.
bool coincide(const tagCharColor* a, const tagCharColor* b, int32_t tx, int32_t ty) {
    const VUMOOCR_AREA &x = box(a), &y = box(b);
    return std::abs(int32_t(x.left) - int32_t(y.left)) <= tx &&
           std::abs(int32_t(x.right) - int32_t(y.right)) <= tx &&
           std::abs(int32_t(x.top) - int32_t(y.top)) <= ty &&
           std::abs(int32_t(x.bottom) - int32_t(y.bottom)) <= ty;
}

// Edges that touch count as overlapping here.
bool overlaps(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool setList(LTC_NODE& node, const std::vector<int32_t>& list) {
    // The old array is released first, so a caller that extends a node's list must copy it out
    // beforehand. The count is reset before the allocation is tested, which leaves an empty node
    // if it fails.
    GR_FREE(node.before);
    node.before = allocArray<int32_t>(int64_t(list.size()));
    node.before_num = 0;
    if (!node.before) return false;
    for (int32_t v : list)
        node.before[node.before_num++] = v;
    return true;
}

// The anchored neighbours of an unlinked node, cut before the first that fails to overlap all
// before it.
std::vector<int32_t> anchored(std::vector<int32_t> found, tagCharColor* const* merged, bool byRight) {
    // The anchor is the neighbour closest to the node: the greatest right edge among those before
    // it, the smallest left edge among those after it.
    if (found.empty()) return {};
    int32_t anchor = found[0];
    for (int32_t n : found) {
        const bool better = byRight ? box(merged[n]).right > box(merged[anchor]).right
                                    : box(merged[n]).left < box(merged[anchor]).left;
        if (better) anchor = n;
    }
    std::vector<int32_t> list{anchor};
    // Neighbours that do not overlap the anchor are dropped. On one row, with predecessors
    // spanning 60 to 90, 65 to 85 and 20 to 40, the first is the anchor, the second stays and the
    // third goes.
    for (int32_t n : found)
        if (n != anchor && overlaps(box(merged[n]), box(merged[anchor]))) list.push_back(n);
    // The anchor stays in front and the others follow by closeness, so the cut below removes the
    // more distant ones.
    std::stable_sort(list.begin() + 1, list.end(), [&](int32_t a, int32_t b) {
        return byRight ? box(merged[a]).right > box(merged[b]).right
                       : box(merged[a]).left < box(merged[b]).left;
    });
    size_t keep = 1;
    // What is kept overlaps pairwise, so the list holds alternatives for one place and not
    // characters that follow one another.
    while (keep < list.size()) {
        bool all = true;
        for (size_t k = 0; k < keep && all; ++k)
            all = overlaps(box(merged[list[keep]]), box(merged[list[k]]));
        if (!all) break;
        ++keep;
    }
    list.resize(keep);
    return list;
}

void freeNodes(LTC_NODE* nodes, int32_t count) {
    if (!nodes) return;
    for (int32_t i = 0; i < count; ++i) {
        GR_FREE(nodes[i].before);
        GR_FREE(nodes[i].after);
    }
    GR_FREE(nodes);
}

int32_t** makeRows(int32_t rows, int32_t columns) {
    int32_t** m = allocArray<int32_t*>(rows);
    if (!m) return nullptr;
    for (int32_t r = 0; r < rows; ++r) {
        m[r] = allocArray<int32_t>(columns);
        if (!m[r]) {
            // Only r rows exist at this point, so r is the count handed to the release.
            vda_FreeMatrix(m, r);
            return nullptr;
        }
        // -1 marks an empty cell, since 0 is a valid node index.
        for (int32_t c = 0; c < columns; ++c)
            m[r][c] = -1;
    }
    return m;
}

int32_t keepColumns(int32_t p, int32_t* const* in, const std::vector<int32_t>& keep, int32_t*** out,
                    int32_t* outCount) {
    // Returns success without touching the outputs, so callers must have cleared them; the
    // selections do so at their start.
    if (keep.empty()) return 0;
    int32_t** m = makeRows(p, int32_t(keep.size()));
    if (!m) return kNoMemory;
    for (int32_t r = 0; r < p; ++r)
        for (size_t k = 0; k < keep.size(); ++k)
            m[r][k] = in[r][keep[k]];
    *out = m;
    *outCount = int32_t(keep.size());
    return 0;
}

} // namespace

extern "C" {

int32_t ltc_MakeChars2(VUMOOCR_AREA rect, tagCharColor* const* chars, int32_t count, tagCharColor*** out,
                       int32_t* outCount) {
    *out = nullptr;
    *outCount = 0;
    tagCharColor** list = allocArray<tagCharColor*>(count);
    if (!list) return kNoMemory;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        const VUMOOCR_AREA& a = box(chars[i]);
        if (a.left < rect.left || a.top < rect.top || a.right > rect.right || a.bottom > rect.bottom)
            continue;
        // Only the record itself is copied; whatever its pointers lead to stays shared with the
        // original character.
        list[n] = allocArray<tagCharColor>(1);
        if (!list[n]) {
            // Releases the n copies made so far, so a failure leaves nothing for the caller to
            // free.
            for (int32_t k = 0; k < n; ++k)
                GR_FREE(list[k]);
            GR_FREE(list);
            return kNoMemory;
        }
        *list[n++] = *chars[i];
    }
    sortByLeft(list, 0, n);
    *out = list;
    *outCount = n;
    return 0;
}

int32_t ltc_MakeLatticeA(const uint8_t* flags, int32_t p, LTC_LATTICE_TABLE* table, int32_t* nodeCount) {
    LTC_NODE* nodes = allocArray<LTC_NODE>(p);
    if (!nodes) return kNoMemory;
    int32_t lastO = -1;
    for (int32_t j = 0; j < p; ++j) {
        std::vector<int32_t> before;
        if (j > 0) {
            // An obligatory position can be reached from the last obligatory one and from each
            // optional position after it. For flags O A A O, node 3 gets 0, 1 and 2, while node 2
            // gets just 1: optional positions may be left out from the end of their group, not
            // from its middle.
            if (flags[j] == VDA_FLAG_O && lastO >= 0)
                for (int32_t q = lastO; q < j; ++q)
                    before.push_back(q);
            else
                before.push_back(j - 1);
        }
        if (!setList(nodes[j], before)) {
            freeNodes(nodes, p);
            return kNoMemory;
        }
        // Set after the list is built, because the node's own predecessors are counted from the
        // previous obligatory position.
        if (flags[j] == VDA_FLAG_O) lastO = j;
    }
    table->lattice_a = nodes;
    table->lattice_a_num = p;
    if (nodeCount) *nodeCount = p;
    return 0;
}

int32_t ltc_MakeLatticeB(int32_t tx, int32_t ty, tagCharColor* const* area, int32_t na,
                         tagCharColor* const* recognised, int32_t nr, tagCharColor*** mergedOut,
                         int32_t* mergedCount, LTC_NODE** nodesOut, int32_t* nodeCount) {
    *mergedOut = nullptr;
    *mergedCount = 0;
    *nodesOut = nullptr;
    *nodeCount = 0;
    tagCharColor** merged = allocArray<tagCharColor*>(int64_t(na) + nr);
    LTC_NODE* nodes = allocArray<LTC_NODE>(int64_t(na) + nr);
    if (!merged || !nodes) {
        GR_FREE(merged);
        GR_FREE(nodes);
        return kNoMemory;
    }
    int32_t k = 0;
    auto fail = [&]() {
        // The nodes past k are still zeroed, so the full capacity can be released. The characters
        // belong to the two inputs and are left alone.
        freeNodes(nodes, na + nr);
        GR_FREE(merged);
        return kNoMemory;
    };
    // The chain of linked area characters.
    for (int32_t i = 0; i < na; ++i) {
        // A character without an owner is held back for the last stage; the others are chained in
        // the order in which they were given.
        if (!area[i]->owner) continue;
        merged[k] = area[i];
        if (k > 0 && !setList(nodes[k], {k - 1})) return fail();
        ++k;
    }
    const int32_t m = k;
    // Readings of the fresh recognition that no area character explains.
    for (int32_t i = 0; i < nr; ++i) {
        bool known = false;
        // The comparison covers the unlinked area characters too, so a reading that repeats one of
        // them is left out as well.
        for (int32_t a = 0; a < na && !known; ++a)
            known = coincide(recognised[i], area[a], tx, ty);
        if (!known) merged[k++] = recognised[i];
    }
    const int32_t reread = k;
    // Sorts the readings alone; the chain before m keeps its place because its nodes already refer
    // to one another by index.
    sortByLeft(merged, m, reread);
    for (int32_t l = m; l < reread; ++l) {
        const VUMOOCR_AREA& bl = box(merged[l]);
        int32_t e = -1, d = -1;
        for (int32_t c = 0; c < m; ++c) {
            const VUMOOCR_AREA& bc = box(merged[c]);
            // Picks e as the nearest chain character ending at or before the reading, and d as the
            // nearest one starting at or after it.
            if (bc.right <= bl.left && (e < 0 || bc.right > box(merged[e]).right)) e = c;
            if (bc.left >= bl.right && (d < 0 || bc.left < box(merged[d]).left)) d = c;
        }
        int32_t q = l > na ? l - 1 : -1;
        if (e >= 0 && q >= 0) {
            // If e lies wholly left of q, q is nearer and e is dropped; if e lies wholly right of
            // q, q is dropped. If they overlap, both remain as alternative predecessors.
            if (box(merged[e]).right < box(merged[q]).left)
                e = -1;
            else if (box(merged[e]).left > box(merged[q]).right)
                q = -1;
        }
        std::vector<int32_t> before;
        if (e >= 0) before.push_back(e);
        if (q >= 0) before.push_back(q);
        if (!setList(nodes[l], before)) return fail();
        // Links the reading to d unless the next reading also ends before d. With d starting at 60
        // and the next reading ending at 55, this one is left out and the next is considered in
        // its turn. The old predecessors of d are copied first, so the direct way along the chain
        // stays open.
        if (d >= 0 && (l == reread - 1 || box(merged[l + 1]).right >= box(merged[d]).left)) {
            std::vector<int32_t> list(nodes[d].before, nodes[d].before + nodes[d].before_num);
            list.push_back(l);
            if (!setList(nodes[d], list)) return fail();
        }
    }
    // Area characters outside every line, fitted between the nodes before them.
    for (int32_t i = 0; i < na; ++i) {
        if (area[i]->owner) continue;
        const int32_t u = k;
        merged[k++] = area[i];
        const VUMOOCR_AREA& bu = box(merged[u]);
        std::vector<int32_t> ending, starting;
        // Searches all nodes placed so far, including unlinked characters inserted in earlier
        // rounds, so the result depends on the order of the input.
        for (int32_t n = 0; n < u; ++n) {
            const VUMOOCR_AREA& bn = box(merged[n]);
            if (bn.right <= bu.left && bn.left < bu.right) ending.push_back(n);
            if (bn.left >= bu.right && bn.right > bu.left) starting.push_back(n);
        }
        const std::vector<int32_t> before = anchored(ending, merged, true);
        const std::vector<int32_t> after = anchored(starting, merged, false);
        if (!setList(nodes[u], before)) return fail();
        for (int32_t s : after) {
            std::vector<int32_t> list;
            // Splices u in: predecessors that s shares with u are removed, since they now lead to
            // s through u. If s had 4 and u follows 4, s is left with u alone, and the way 4 to s
            // becomes 4, u, s.
            for (int32_t t = 0; t < nodes[s].before_num; ++t)
                if (std::find(before.begin(), before.end(), nodes[s].before[t]) == before.end())
                    list.push_back(nodes[s].before[t]);
            list.push_back(u);
            if (!setList(nodes[s], list)) return fail();
        }
    }
    *mergedOut = merged;
    *mergedCount = k;
    *nodesOut = nodes;
    *nodeCount = k;
    return 0;
}

int32_t ltc_LtcToVda(const LTC_LATTICE_TABLE* t, int32_t*** matrix, int32_t** scores, int32_t* count) {
    *matrix = nullptr;
    *scores = nullptr;
    *count = 0;
    if (t->ans_num <= 0) return 0;
    const int32_t K = t->ans_num;
    int32_t** m = makeRows(t->lattice_a_num, K);
    int32_t* s = allocArray<int32_t>(K);
    if (!m || !s) {
        vda_FreeMatrix(m, m ? t->lattice_a_num : 0);
        GR_FREE(s);
        return kNoMemory;
    }
    for (int32_t k = 0; k < K; ++k) {
        const LTC_ANS& a = t->ans[k];
        for (int32_t p = 0; p < a.length; ++p)
            m[a.a[p]][k] = a.b[p];
        // An answer without pairs keeps its score of 0 from the zeroed array, and its column stays
        // at -1.
        if (a.length <= 0) continue;
        const int32_t la = a.a[a.length - 1], lb = a.b[a.length - 1];
        const int32_t diff = t->distance_b[la][lb] - t->distance_b[a.a[0]][a.b[0]];
        // The score relates the pairs to the steps taken in lattice B. Four pairs whose B-distance
        // runs from 1 to 5 give 4 * 1000 / 5 = 800; without a gap the difference is 3 and the
        // score 1000.
        s[k] = diff >= 0 ? t->node_num[la][lb] * 1000 / (diff + 1) : 0;
    }
    *matrix = m;
    *scores = s;
    *count = K;
    return 0;
}

int32_t ltc_ans4_2(uint16_t* const* codes, const uint32_t* counts, const uint8_t* forward,
                   const uint8_t* backward, int32_t p, int32_t* const* matrix, const int32_t* scores,
                   int32_t k, int32_t*** out, int32_t** outScores, int32_t* outCount, uint32_t* score) {
    *out = nullptr;
    *outScores = nullptr;
    *outCount = 0;
    if (score) *score = 0;
    uint32_t s = 0;
    const std::vector<int32_t> keep = vda_ans4_2_columns(matrix, k, codes, counts, forward, backward, p, &s);
    // Nothing kept still counts as success, with null outputs and a score of 0, so the caller has
    // to look at outCount.
    if (keep.empty()) return 0;
    // Allocated before the matrix, so that a failure here needs no matrix to be released;
    // keepColumns sets the outputs only when it succeeds.
    int32_t* kept = allocArray<int32_t>(int64_t(keep.size()));
    if (!kept) return kNoMemory;
    if (keepColumns(p, matrix, keep, out, outCount)) {
        GR_FREE(kept);
        return kNoMemory;
    }
    for (size_t i = 0; i < keep.size(); ++i)
        kept[i] = scores[keep[i]];
    *outScores = kept;
    if (score) *score = s;
    return 0;
}

int32_t ltc_ans4_3_1(int32_t p, int32_t* const* matrix, const int32_t* scores, int32_t k, int32_t*** out,
                     int32_t* outCount, uint32_t* score) {
    *out = nullptr;
    *outCount = 0;
    if (score) *score = 0;
    // Also protects the lookup below, which would dereference the end of an empty range.
    if (k <= 0) return 0;
    const int32_t best = *std::max_element(scores, scores + k);
    std::vector<int32_t> keep;
    // Ties are all kept: scores 800, 1000, 1000 keep columns 1 and 2, and the reported score is
    // 1000.
    for (int32_t i = 0; i < k; ++i)
        if (scores[i] == best) keep.push_back(i);
    const int32_t r = keepColumns(p, matrix, keep, out, outCount);
    if (r == 0 && score) *score = uint32_t(best);
    return r;
}

// Takes the sides from imageArea and the top and bottom from recogArea. In a rectangle from 30 to
// 90, a character from 20 to 95 is cut to 30 to 90, and one lying wholly to the left collapses to
// 30 on both sides.
int32_t ltc_CorrespondCell(const tagCharColor* c, VUMOOCR_AREA r, VUMOOCR_AREA* cell) {
    const auto lowEdge = [](uint16_t v, uint16_t lo, uint16_t hi) { return v < lo ? lo : (v > hi ? hi : v); };
    const auto highEdge = [](uint16_t v, uint16_t lo, uint16_t hi) {
        return v > hi ? hi : (v < lo ? lo : v);
    };
    cell->left = lowEdge(c->imageArea.left, r.left, r.right);
    cell->top = lowEdge(c->recogArea.top, r.top, r.bottom);
    cell->right = highEdge(c->imageArea.right, r.left, r.right);
    cell->bottom = highEdge(c->recogArea.bottom, r.top, r.bottom);
    return 0;
}

uint16_t ltc_CounterpartCode(uint16_t code) {
    return code > 0xFF ? FullToHalf(code) : HalfToFull(code);
}

int32_t ltc_Corresponds(uint32_t codeCount, uint16_t freeCode, uint16_t freeDistance, uint16_t restrictedCode,
                        uint16_t restrictedDistance) {
    // Comes before the tests on the reading, so a position without codes accepts even a character
    // that could not be read.
    if (codeCount == 0) return 1;
    if (freeCode >= 0xFFFD || freeCode == 10 || freeCode == 11 || freeCode == 12) return 0;
    if (HalfToFull(freeCode) == HalfToFull(restrictedCode)) return 1;
    const uint32_t f = freeDistance, d = restrictedDistance;
    // Handled apart to avoid dividing by zero: a restricted distance of 0 corresponds unless the
    // free distance is 0 as well.
    if (d == 0) return f != 0 ? 1 : 0;
    if (d <= 700) return 1;
    // Beyond 700 the restricted reading must be nearly as close as the free one. Distances 900
    // free and 1000 restricted give 0.9, which passes if the parameter is 0.9 or lower; the
    // doubles keep the quotient from being truncated to 0.
    return double(f) / double(d) >= g_word_vda_reliable_param ? 1 : 0;
}

} // extern "C"
