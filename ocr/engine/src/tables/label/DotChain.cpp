/*
 * Finds rows or columns of small components in a label table and returns their label numbers.
 * Records are filtered by size, linked from one dot to the next, and the linked list is then cut
 * where the gap leaves the permitted range, with runs that are too short dropped after linking and
 * again after cutting. Linking stops at the first dot that lies too far on, so candidates must
 * arrive ordered along the line: rows are sorted by x1, while columns rely on the table's own y1
 * order. labelall works band by band; the other entry points take the whole table in one pass.
 */
#include "tables/label/DotChain.h"

#include "tables/label/QuickSort.h"
#include "tables/label/TableLabel.h"

#include <cstdlib>

namespace glyphread::tables {

// Values follow the field order: this set accepts dots 1 to 8 wide and 1 to 6 high, gaps of 1 to
// 20, a misalignment of up to 2 and lines of at least 10 dots. The vertical sets swap the width
// and height ranges.
DotChainParams gDotChainHorizontal{1, 8, 1, 6, 1, 20, 2, 10};
DotChainParams gDotChainVertical{1, 6, 1, 8, 1, 20, 2, 10};
DotChainParams gDotChainScaledH{1, 8, 1, 6, 1, 20, 2, 10};
DotChainParams gDotChainScaledV{1, 6, 1, 8, 1, 20, 2, 10};

} // namespace glyphread::tables

using namespace glyphread::tables;

namespace {

enum class Axis { Horizontal, Vertical };

bool candidate(const LB32& l, const DotChainParams& p) {
    const int32_t w = lbX2(l) - lbX1(l) + 1, h = lbY2(l) - lbY1(l) + 1;
    return w >= p.wmin && w <= p.wmax && h >= p.hmin && h <= p.hmax;
}

// Leading edge of s beyond the trailing edge of e, and the alignment difference across.
int32_t along(const LB32& e, const LB32& s, Axis a) {
    // With e ending at x = 10 and s starting at 15 the result is 5; dots that touch give 1 and
    // overlapping ones 0 or less.
    return a == Axis::Horizontal ? lbX1(s) - lbX2(e) : lbY1(s) - lbY2(e);
}
int32_t across(const LB32& e, const LB32& s, Axis a) {
    return std::abs(a == Axis::Horizontal ? lbY1(s) - lbY1(e) : lbX1(s) - lbX1(e));
}

// Chains the m candidates of list in their order into chained (returns its length).
int32_t buildChains(const LB32* t, const int32_t* list, int32_t m, uint8_t* marks, int32_t* chained,
                    const DotChainParams& p, Axis a) {
    for (int32_t i = 0; i < m; ++i)
        marks[i] = 0;
    int32_t out = 0;
    for (int32_t i = 0; i < m; ++i) {
        if (marks[i]) continue;
        marks[i] = 1;
        const int32_t start = out;
        chained[out++] = list[i];
        int32_t e = list[i];
        for (int32_t j = i + 1; j < m; ++j) {
            const LB32& s = t[list[j]];
            // Leading edges ascend in the list, so once one lies beyond the link distance the
            // later ones do too.
            if (along(t[e], s, a) > p.lmax) break;
            if (marks[j] || across(t[e], s, a) > p.gap) continue;
            marks[j] = 1;
            chained[out++] = list[j];
            // The next dot is measured against this one and not against the first, so a chain may
            // drift slowly across the line.
            e = list[j];
        }
        // A short chain is taken back by rewinding the output, but its marks stay set, so its dots
        // neither start nor join a later chain.
        if (out - start < p.minDots) out = start;
    }
    return out;
}

// Splits the chained list at gaps outside the gap range and keeps pieces of at least the minimum,
// in order, at the front. Returns the kept count.
int32_t splitChains(const LB32* t, int32_t* list, int32_t m, const DotChainParams& p, Axis a) {
    if (m < 2) return m == 1 && p.minDots <= 1 ? 1 : 0;
    int32_t kept = 0, start = 0;
    for (int32_t i = 1; i <= m; ++i) {
        bool ends = i == m;
        if (!ends) {
            const int32_t g = along(t[list[i - 1]], t[list[i]], a);
            ends = g < p.lmin || g > p.lmax;
        }
        if (!ends) continue;
        // The copy works in place: kept never passes start, so no entry is overwritten before it
        // is read. With a minimum of 10, a piece from index 3 up to but excluding 12 has 9 dots
        // and is dropped.
        if (i - start >= p.minDots)
            for (int32_t k = start; k < i; ++k)
                list[kept++] = list[k];
        start = i;
    }
    return kept;
}

int32_t chainAll(const LB32* t, int32_t n, int32_t* out, int32_t* scratch, uint8_t* marks,
                 const DotChainParams& p, Axis a, bool sortByX) {
    int32_t m = 0;
    for (int32_t k = 1; k <= n; ++k)
        if (candidate(t[k], p)) scratch[m++] = k;
    if (m == 0) return 0;
    if (sortByX) lbl_quick_sort(0, m - 1, scratch, t);
    const int32_t chained = buildChains(t, scratch, m, marks, out, p, a);
    return splitChains(t, out, chained, p, a);
}

} // namespace

extern "C" void lbl_quick_sort(int32_t first, int32_t last, int32_t* list, const LB32* table) {
    moduleQuickSort(first, last, list, [table](int32_t label) { return lbX1(table[label]); });
}

extern "C" int32_t labelall(const LB32* table, int32_t n, int32_t* out, int32_t* scratch1, int32_t* scratch2,
                            uint8_t* marks) {
    const DotChainParams& p = gDotChainHorizontal;
    int32_t total = 0;
    int32_t a = 1;
    while (a <= n) {
        // One band: candidates from a on while each y1 is at most GAP below the previous member's.
        int32_t m = 0, k = a;
        for (; k <= n; ++k) {
            if (!candidate(table[k], p)) continue;
            if (m > 0 && lbY1(table[k]) - lbY1(table[scratch1[m - 1]]) > p.gap) break;
            scratch1[m++] = k;
        }
        int32_t found = 0;
        if (m > 0) {
            lbl_quick_sort(0, m - 1, scratch1, table);
            const int32_t chained = buildChains(table, scratch1, m, marks, scratch2, p, Axis::Horizontal);
            found = splitChains(table, scratch2, chained, p, Axis::Horizontal);
        }
        if (found > 0) {
            int32_t largest = 0;
            for (int32_t i = 0; i < found; ++i) {
                out[total++] = scratch2[i];
                if (scratch2[i] > largest) largest = scratch2[i];
            }
            // The search resumes just after the highest label kept, so band members beyond it get
            // another chance and no label is reported twice.
            a = largest + 1;
        } else {
            a = k; // the candidate that closed the band starts the next (or the labels are exhausted)
        }
        if (k > n && found == 0) break;
    }
    return total;
}

extern "C" int32_t labelall_y(const LB32* table, int32_t n, int32_t* out, int32_t*, int32_t* scratch2,
                              uint8_t* marks) {
    return chainAll(table, n, out, scratch2, marks, gDotChainVertical, Axis::Vertical, false);
}

extern "C" int32_t labelall_v(const LB32* table, int32_t n, int32_t* out, int32_t*, int32_t* scratch2,
                              uint8_t* marks) {
    return chainAll(table, n, out, scratch2, marks, gDotChainScaledH, Axis::Horizontal, true);
}

extern "C" int32_t labelall_y_w(const LB32* table, int32_t n, int32_t* out, int32_t*, int32_t* scratch2,
                                uint8_t* marks) {
    return chainAll(table, n, out, scratch2, marks, gDotChainScaledV, Axis::Vertical, false);
}
