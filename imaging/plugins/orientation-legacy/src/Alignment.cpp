/*
 * Finds which edge a page's text lines are aligned to, as a vote between left, bottom, right and
 * top. direction_layout_final sorts up to four lists of lines, two horizontal and two vertical,
 * and has each searched for blocks of at least three evenly spaced lines of similar size. One
 * search serves both directions, because View turns a line's box into coordinates along and across
 * the text. Each block then votes for its aligned edges with its number of lines. The lists must
 * be sorted before the search, which looks only forward and stores lines by index.
 */
#include "Alignment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace tryzarn {

using zarn::TEXTLINE;

namespace {

// One direction's view of a line: along the text (lo, hi) and across it, mirrored for columns so that a
// block always grows from its start edge towards larger values (columns are read right to left).
struct View {
    bool vertical;
    int64_t lo(const TEXTLINE& l) const { return vertical ? l.box.top : l.box.left; }
    int64_t hi(const TEXTLINE& l) const { return vertical ? l.box.bottom : l.box.right; }
    // Negating swaps the edges: a column from x 80 to 100 starts at -100 and ends at -80, so the
    // next column to the left has a larger start.
    int64_t start(const TEXTLINE& l) const { return vertical ? -l.box.right : l.box.top; }
    int64_t end(const TEXTLINE& l) const { return vertical ? -l.box.left : l.box.bottom; }
    int64_t thickness(const TEXTLINE& l) const { return vertical ? l.width : l.height; }
};

// The ends are inclusive, so ranges that merely touch, such as 0 to 10 and 10 to 20, overlap.
bool Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    return a0 <= b1 && b0 <= a1;
}

// The reach of a block so far. The start edge is not kept, as it stays that of the seed line.
struct Extent {
    int64_t lo, hi, end;
    bool operator==(const Extent&) const = default;
    void Widen(const View& v, const TEXTLINE& l) {
        lo = std::min(lo, v.lo(l));
        hi = std::max(hi, v.hi(l));
        end = std::max(end, v.end(l));
    }
};

// Tries each line as the seed of a block and gathers matching lines after it. Only the first
// paraCount entries of the table are results; the next one may hold the remains of a dropped
// block. Returns 0, or kAlignmentFull when a block's line list or the table fills up.
int32_t SearchSmallBlocks(const View v, TEXTLINE* lines, int32_t n, ALIGN_PARA* table, int32_t* paraCount) {
    for (int i = 0; i < zarn::kParaTableSize; ++i)
        table[i] = ALIGN_PARA{};
    int32_t kept = 0;
    *paraCount = 0;
    for (int32_t s = 0; s < n; ++s) {
        ALIGN_PARA& para = table[kept];
        para = ALIGN_PARA{};
        para.count = 1;
        para.lines[0] = s;
        if (s == n - 1) continue;
        const TEXTLINE& seed = lines[s];
        const double h = double(v.thickness(seed));
        const int64_t T = v.start(seed);
        // accepted covers the block's own lines, while current also covers refused lines that were
        // looked past. Comparing the two tells whether a refused line has widened the search.
        Extent accepted{v.lo(seed), v.hi(seed), v.end(seed)}, current = accepted;
        double pitch = 0;
        bool first = true, alignedLo = true, alignedHi = true;
        for (int32_t j = s + 1; j < n; ++j) {
            const TEXTLINE& line = lines[j];
            if (line.grouped) continue;
            if (!Overlap(v.lo(line), v.hi(line), current.lo, current.hi)) continue;
            const bool acrossOverlap = Overlap(v.start(line), v.end(line), T, current.end);
            // A refused line has already pushed the reach outwards and this line lies beyond even
            // that, so the block ends.
            if (accepted.end != current.end && !acrossOverlap) break;
            const double gap = double(v.start(line) - accepted.end + 1);
            // Thickness may differ from the seed's by a fifth. The gap may differ from the pitch
            // by a fifth of the larger of pitch and seed thickness: with thickness 20 and pitch 8,
            // gaps from 4 to 12 pass. A pitch of 0 puts no limit on the gap.
            const bool sizeOk = std::abs(h - double(v.thickness(line))) <= 0.2 * h &&
                                (pitch == 0 || std::abs(pitch - gap) <= 0.2 * std::max(pitch, h));
            const bool loMatch = alignedLo && double(std::llabs(accepted.lo - v.lo(line))) < h;
            const bool hiMatch = alignedHi && double(std::llabs(accepted.hi - v.hi(line))) < h;
            bool accept = sizeOk && (loMatch || hiMatch);
            // Only a line that does not share its row or column with the next one in the list can
            // narrow the alignment. A flag once cleared stays cleared, so later lines must match
            // on the side that is left.
            if (j != n - 1 &&
                !Overlap(v.start(line), v.end(line), v.start(lines[j + 1]), v.end(lines[j + 1]))) {
                if ((alignedLo && loMatch) || (alignedHi && hiMatch)) {
                    alignedLo = alignedLo && loMatch;
                    alignedHi = alignedHi && hiMatch;
                } else {
                    accept = false;
                }
            }
            if (accept) {
                const int32_t count = para.count;
                // The running mean weights the old pitch by the lines held so far: pitch 8 with
                // two lines and a new gap of 11 gives (11 + 8 * 2) / 3 = 9.
                pitch =
                    first ? gap
                          : (double(v.start(line)) + pitch * count - double(accepted.end) + 1) / (count + 1);
                first = false;
                if (para.count >= zarn::kParaTableSize - 1) return kAlignmentFull;
                para.lines[para.count++] = j;
                accepted.Widen(v, line);
                // Forgets the widening by refused lines, so the search goes on from the block
                // itself.
                current = accepted;
            } else if (!acrossOverlap) {
                // One refused line beyond the block is looked past; when the reach has already
                // been widened, the block ends.
                if (!(current == accepted)) break;
                current.Widen(v, line);
            } else {
                current.Widen(v, line);
            }
        }
        // The slot is not counted, so the next seed overwrites it, and its lines stay ungrouped
        // for later blocks.
        if (para.count < 3) continue;
        for (int32_t i = 0; i < para.count; ++i)
            lines[para.lines[i]].grouped = 1;
        para.size = float(h);
        para.pitch = float(pitch);
        if (v.vertical) {
            // Undoes the mirroring: the negated end is the left edge and the negated start the
            // right edge.
            para.box = zarn::tagRECT{-accepted.end, accepted.lo, -T, accepted.hi};
            para.top_aligned = alignedLo;
            para.bottom_aligned = alignedHi;
        } else {
            para.box = zarn::tagRECT{accepted.lo, T, accepted.hi, accepted.end};
            para.left_aligned = alignedLo;
            para.right_aligned = alignedHi;
        }
        *paraCount = ++kept;
        // Stops here because the next seed would write past the end of the table.
        if (kept == zarn::kParaTableSize) return kAlignmentFull;
    }
    return 0;
}

} // namespace

int32_t search_horizontal_textblocks_v1_small_sz(TEXTLINE* lines, int32_t count, ALIGN_PARA* table,
                                                 int32_t* paraCount) {
    return SearchSmallBlocks(View{false}, lines, count, table, paraCount);
}

int32_t search_vertical_textblocks_v1_small_sz(TEXTLINE* lines, int32_t count, ALIGN_PARA* table,
                                               int32_t* paraCount) {
    return SearchSmallBlocks(View{true}, lines, count, table, paraCount);
}

// Sets alignment to 0 left, 1 bottom, 2 right or 3 top, and leaves it at -1 when no block votes or
// the call fails. The caller's lists are reordered and their grouped marks rewritten. Null or
// empty lists are skipped.
int32_t direction_layout_final(TEXTLINE* h1, int32_t nh1, TEXTLINE* v1, int32_t nv1, TEXTLINE* h2,
                               int32_t nh2, TEXTLINE* v2, int32_t nv2, int32_t* alignment) {
    *alignment = -1;
    struct List {
        TEXTLINE* lines;
        int32_t count;
        bool vertical;
    };
    const List lists[4] = {{h1, nh1, false}, {v1, nv1, true}, {h2, nh2, false}, {v2, nv2, true}};
    // The four block tables of one vote, held by the call so that votes may run side by side.
    std::unique_ptr<ALIGN_PARA[]> tables(new (std::nothrow) ALIGN_PARA[4 * zarn::kParaTableSize]);
    // Out of memory is reported as a return of -1, with alignment also still -1.
    if (!tables) return -1;
    int32_t counts[4] = {};
    for (int k = 0; k < 4; ++k) {
        const List& l = lists[k];
        if (l.lines == nullptr || l.count <= 0) continue;
        for (int32_t i = 0; i < l.count; ++i)
            l.lines[i].grouped = 0;
        std::qsort(l.lines, size_t(l.count), sizeof(TEXTLINE),
                   l.vertical ? zarn::sort_textline_rightleft : zarn::sort_textline_topdown);
    }
    for (int k = 0; k < 4; ++k) {
        const List& l = lists[k];
        if (l.lines == nullptr || l.count <= 0) continue;
        ALIGN_PARA* table = tables.get() + k * zarn::kParaTableSize;
        const int32_t status =
            l.vertical ? search_vertical_textblocks_v1_small_sz(l.lines, l.count, table, &counts[k])
                       : search_horizontal_textblocks_v1_small_sz(l.lines, l.count, table, &counts[k]);
        if (status != 0) return status;
    }
    int64_t sums[4] = {}; // left, bottom, right, top
    for (int k = 0; k < 4; ++k)
        for (int32_t b = 0; b < counts[k]; ++b) {
            // A skipped list keeps a count of 0, so its part of the tables, never filled, is not
            // read.
            const ALIGN_PARA& p = tables[size_t(k * zarn::kParaTableSize + b)];
            if (lists[k].vertical) {
                if (p.top_aligned) sums[3] += p.count;
                if (p.bottom_aligned) sums[1] += p.count;
            } else {
                if (p.left_aligned) sums[0] += p.count;
                if (p.right_aligned) sums[2] += p.count;
            }
        }
    // Only a strictly larger sum takes over, so a tie goes to the earlier edge: left 5 and right 5
    // gives 0.
    int64_t best = 0;
    for (int c = 0; c < 4; ++c)
        if (sums[c] > best) {
            best = sums[c];
            *alignment = c;
        }
    return 0;
}

} // namespace tryzarn
