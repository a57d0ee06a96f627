// Dot-chain search: the labels of a label table that form rows (or columns) of small components of
// similar size at a regular pitch, long enough to be dotted lines.
#pragma once

#include "glyphread/Label.h"

#include <cstdint>

namespace glyphread::tables {

// One member's parameters, in pixels of the labelled image: dot width and height ranges, the gap
// range inside a line (its top is also the link distance), the alignment tolerance across the line
// and the minimum dots of a line.
struct DotChainParams {
    int32_t wmin, wmax, hmin, hmax, lmin, lmax, gap, minDots;
};

// The parameters each member reads; they hold the older recognizer's values at load until its
// parameter sets and the resolution scaling of the dotted-line extraction install others.
extern DotChainParams gDotChainHorizontal; // labelall
extern DotChainParams gDotChainVertical;   // labelall_y
extern DotChainParams gDotChainScaledH;    // labelall_v
extern DotChainParams gDotChainScaledV;    // labelall_y_w

} // namespace glyphread::tables

extern "C" {
// Each writes the label numbers of the dots found to out[0..m-1] (chains together and in chain
// order) and returns m. table holds records 1..n with y1 not decreasing; out, scratch (n + 1 int32)
// and marks (n + 1 bytes) are the caller's.
int32_t labelall(const LB32* table, int32_t n, int32_t* out, int32_t* scratch1, int32_t* scratch2,
                 uint8_t* marks);
int32_t labelall_y(const LB32* table, int32_t n, int32_t* out, int32_t* scratch1, int32_t* scratch2,
                   uint8_t* marks);
int32_t labelall_v(const LB32* table, int32_t n, int32_t* out, int32_t* scratch1, int32_t* scratch2,
                   uint8_t* marks);
int32_t labelall_y_w(const LB32* table, int32_t n, int32_t* out, int32_t* scratch1, int32_t* scratch2,
                     uint8_t* marks);
// Sorts list[first..last] by the labels' x1, ascending (equal keys in the order the partitioning leaves).
void lbl_quick_sort(int32_t first, int32_t last, int32_t* list, const LB32* table);
}
