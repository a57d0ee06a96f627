// The neighbour query of the dotted-line checks: which search boxes a component meets without
// enclosing them. Internal to the dotted-line module.
#pragma once

#include "glyphread/Memory.h"
#include "lineexe/Nest.h"
#include "tables/dotted/DottedModule.h"
#include "tables/sel/FrameRecognizer.h"

#include <algorithm>

namespace glyphread::tables::dotted {

constexpr int kQueryChunk = 0xFFFF; // the neighbour query counts in 16 bits

inline uint16_t clamp16(long v) {
    return uint16_t(std::clamp(v, 0L, 65535L));
}

struct Rect {
    long x1, y1, x2, y2;
};

inline int longerSide(const LB32& l) {
    return int(std::max(l.xe - l.xs, l.ye - l.ys)) + 1;
}

// Marks hit[k] for every box k (boxOf(k), k < dotCount) that an accepted candidate component meets
// without covering the whole box. 0, 10 without memory or the code of the neighbour query.
template <typename BoxOf, typename IsCandidate, typename Accept>
int neighbourQuery(const LB32* table, int labelCount, int dotCount, BoxOf boxOf, IsCandidate isCandidate,
                   Accept accept, uint8_t* hit) {
    int candidates = 0;
    for (int j = 1; j <= labelCount; ++j)
        if (isCandidate(table[j])) ++candidates;
    if (candidates == 0 || dotCount <= 0) return 0;
    GrArray<LB> cand(static_cast<size_t>(candidates));
    GrArray<LB> boxes(static_cast<size_t>(dotCount));
    GrArray<AREA_LIST> lists(static_cast<size_t>(std::min(dotCount, kQueryChunk)));
    if (!cand.ok() || !boxes.ok() || !lists.ok()) return kDottedMemory;
    int c = 0;
    for (int j = 1; j <= labelCount; ++j) {
        const LB32& l = table[j];
        if (!isCandidate(l)) continue;
        cand[c] = LB{uint16_t(c + 1),
                     clamp16(long(l.xs)),
                     clamp16(long(l.ys)),
                     clamp16(long(l.xe)),
                     clamp16(long(l.ye)),
                     0,
                     0};
        ++c;
    }
    for (int k = 0; k < dotCount; ++k) {
        const Rect r = boxOf(k);
        boxes[k] = LB{0, clamp16(r.x1), clamp16(r.y1), clamp16(r.x2), clamp16(r.y2), 0, 0};
    }
    for (int b0 = 0; b0 < dotCount; b0 += kQueryChunk) {
        const int bn = std::min(kQueryChunk, dotCount - b0);
        for (int c0 = 0; c0 < candidates; c0 += kQueryChunk) {
            const int cn = std::min(kQueryChunk, candidates - c0);
            const int rc = extra_nest2d_true(cand.data() + c0, uint16_t(cn), boxes.data() + b0, uint16_t(bn),
                                             lists.data());
            if (rc != 0) return rc;
            for (int a = 0; a < bn; ++a) {
                const LB& box = boxes[size_t(b0 + a)];
                for (int m = 0; m < lists[a].count; ++m) {
                    const LB& n = cand[size_t(c0 + lists[a].list[m])];
                    const bool covers = n.xs <= box.xs && n.xe >= box.xe && n.ys <= box.ys && n.ye >= box.ye;
                    if (!covers && accept(b0 + a, n)) hit[b0 + a] = 1;
                }
                GR_FREE(lists[a].list);
                lists[a] = {0, nullptr};
            }
        }
    }
    return 0;
}

} // namespace glyphread::tables::dotted
