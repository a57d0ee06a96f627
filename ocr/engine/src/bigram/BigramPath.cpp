/*
 * Finds the cheapest chain of segments that covers a text line without gaps, choosing one
 * candidate for each segment that has any. Each candidate becomes a node whose cost comes from its
 * recognition distance; a step between adjoining segments earns a bonus for a likely character
 * pair, matching classes and fitting positions. search_path_bigram sorts the segments, builds the
 * nodes, accumulates costs from left to right and traces the best end back, leaving the result in
 * the segments' links, scores and candidate order. bigramSearchRanOutOfMemory then tells a null
 * result for lack of memory from one without a path.
 */
#include "bigram/BigramPath.h"

#include "bigram/Bigram.h"
#include "codes/CodeTables.h"
#include "codes/HalfFull.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// One row per code from 0x20 to 0x7F, indexed by code - 0x20. A row outside the ranges of
// usableRow, such as the first, gives neither a band nor a class.
const CharPosType charpos_type_ascii[96] = {
    {0, 0, 3}, {3, 2, 3}, {3, 5, 3}, {1, 2, 4}, {1, 2, 4}, {1, 2, 4}, {1, 2, 4}, {2, 5, 3}, // 0x20
    {4, 2, 3}, {2, 2, 3}, {1, 1, 4}, {1, 1, 4}, {2, 7, 3}, {1, 6, 3}, {2, 7, 3}, {1, 2, 3}, // 0x28
    {1, 2, 0}, {3, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, // 0x30
    {1, 2, 0}, {1, 2, 0}, {3, 1, 3}, {3, 1, 3}, {1, 1, 4}, {1, 1, 4}, {1, 1, 4}, {1, 2, 3}, // 0x38
    {1, 2, 3}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, // 0x40
    {1, 2, 1}, {3, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, // 0x48
    {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, // 0x50
    {1, 2, 1}, {1, 2, 1}, {1, 2, 1}, {1, 2, 4}, {1, 2, 4}, {1, 2, 4}, {3, 5, 4}, {1, 7, 4}, // 0x58
    {3, 5, 3}, {1, 1, 2}, {1, 2, 2}, {1, 1, 2}, {1, 2, 2}, {1, 1, 2}, {1, 2, 2}, {1, 3, 2}, // 0x60
    {1, 2, 2}, {3, 2, 2}, {1, 4, 2}, {1, 2, 2}, {3, 2, 2}, {1, 1, 2}, {1, 1, 2}, {1, 1, 2}, // 0x68
    {1, 3, 2}, {1, 3, 2}, {1, 1, 2}, {1, 1, 2}, {1, 1, 2}, {1, 1, 2}, {1, 1, 2}, {1, 1, 2}, // 0x70
    {1, 1, 2}, {1, 3, 2}, {1, 1, 2}, {1, 2, 4}, {3, 2, 4}, {1, 2, 4}, {1, 5, 4}, {5, 8, 4}, // 0x78
};

// Caps the language term and the position term separately, so one step earns at most 400 times its
// width factor.
constexpr int32_t kMaxTerm = 200;
constexpr int32_t kNoBest = 2147483647;

bool usableRow(const CharPosType* row) {
    return row && row->horizontal >= 1 && row->horizontal <= 4 && row->vertical >= 1 && row->vertical <= 7;
}

uint16_t saturated16(double v) {
    if (v >= 65535.0) return 65535;
    return v <= 0 ? 0 : static_cast<uint16_t>(v);
}

// Stays one below kNoBest, so that even a saturated path still beats the starting value of the
// best cost.
int32_t saturated32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, -(kNoBest - 1), kNoBest - 1));
}

// The bigram and class part of the bonus of (previous, node).
double languageTerm(const DpCharNode& previous, const DpCharNode& node) {
    const double b = getBigramProbability(previous.fullCode, node.fullCode);
    double p = 0.0;
    // No forward model (-1) counts as an unknown pair.
    if (b > 0) {
        // Maps the logarithm to 10 to 200 points: b = 1 gives 200, b = 0.01 gives l = -230.3, t =
        // 269.7 and about 112.5. At or below e^-10, and above 1, t is 1, so a known pair still
        // earns a little more than 10.
        const double l = 50.0 * std::log(b);
        const double t = (l > 0 || l <= -500) ? 1.0 : 500.0 + l;
        p = std::min<double>(kMaxTerm, 10.0 + t * 190.0 / 500.0);
    }
    double cls = 0.0;
    // A class of -1 means that the character has no usable position row.
    if (previous.charClass >= 0 && node.charClass >= 0)
        cls = getChrClsWeight(previous.charClass, node.charClass);
    return std::min<double>(kMaxTerm, p + cls);
}

void makeNodes(SEGINFO& s, DpSegNode& seg, const TEXT_LINE* line, int32_t soften, GlobalData* work) {
    // first and last are both included: cells 2 to 4 make 3.
    seg.cells = s.last - s.first + 1;
    seg.count = 0;
    for (int32_t j = 0; j < kDpCandidates && s.row; ++j) {
        const uint16_t code = candCode(s.row[j]);
        // Empty candidates leave no node, so a node's index can differ from its place in the row;
        // n.candidate keeps the latter for the back-trace.
        if (code == 0) continue;
        DpCharNode& n = seg.nodes[seg.count++];
        if (code >= 256) {
            n.fullCode = code;
            n.halfCode = zcdtohcd(code, work);
        } else {
            n.halfCode = code;
            const uint16_t full = hcdtozcd(code, work);
            n.fullCode = full ? full : code;
        }
        // Reads halfCode, so both codes must be set before this call.
        setDpCharBox(&s, &n);
        n.predSegment = -1;
        n.predCandidate = 0;
        n.distance = candDistance(s.row[j]);
        n.candidate = j;
        // Scaled by the width, so one wide segment compares fairly with several narrow ones:
        // distance 500 over 3 cells costs 1500.
        double cost = static_cast<double>(n.distance) * seg.cells;
        double w = getpntWeight_jpn(&s, j, line, work);
        if (w != 1.0) {
            // Halves the weight's departure from 1: 1.5 becomes 1.25.
            if (soften) w = (w + 1.0) / 2.0;
            cost = std::trunc(w * saturated16(cost));
        }
        n.cost = saturated16(cost);
        n.accumulated = 0;
    }
    s.onPath = 0;
    s.dist = 0;
    s.next = nullptr;
    s.prev = nullptr;
}

// Set when the last search on this thread could not have its work memory.
thread_local bool tBigramOutOfMemory = false;

} // namespace

extern "C" {

const CharPosType* getCharPos(uint16_t code) {
    if (code < 0x20 || code > 0x7F) return nullptr;
    return &charpos_type_ascii[code - 0x20];
}

// Estimates where the character's body should lie, from the segment's box, its space box and the
// position row of the half-width code.
int32_t setDpCharBox(const SEGINFO* s, DpCharNode* n) {
    const int32_t x1 = s->left, y1 = s->top, x2 = s->right, y2 = s->bottom;
    const int32_t rx1 = s->space[0], ry1 = s->space[1], rx2 = s->space[2], ry2 = s->space[3];
    const int32_t o = std::max(y2 - y1, x2 - x1) + std::max(ry2 - ry1, rx2 - rx1);
    // With both larger sides at 39, o is 78 and u, the mean size, is 40; q is half of it and g
    // below a quarter.
    const int32_t u = (o + 2) / 2;
    const int32_t q = (o + 2) / 4;
    const int32_t cx = (x1 + x2 + 1) / 2;
    const int32_t a = cx - q;
    // These values stay when there is no usable row, and getChrPosWeight then answers with its
    // neutral 100.
    n->bandValid = 0;
    n->charClass = -1;
    // Midway between a square of side u around the segment's centre and the space box.
    int32_t left = std::max(0, (a + rx1 + 1) / 2);
    int32_t right = std::max(0, (a + u - 1 + rx2 + 1) / 2);
    int32_t top = 0, bottom = 0;
    const CharPosType* row = getCharPos(n->halfCode);
    if (usableRow(row)) {
        n->bandValid = 1;
        n->charClass = row->charClass;
        const int32_t g = (o + 2) / 8;
        if (row->horizontal == 2) {
            left -= g;
            right = std::max(right - g, x2);
        } else if (row->horizontal == 4) {
            left = std::min(left + g, x1);
            right += g;
        }
        // Cases 1 to 4 take the band from the segment's own height, 5 to 7 place one of height u
        // relative to its centre. For a height of 30, case 2 starts 20 above the bottom edge.
        const int32_t hc = y2 - y1 + 1;
        const int32_t cy = (y1 + y2 + 1) / 2;
        switch (row->vertical) {
        case 1:
            top = y1;
            bottom = y2;
            break;
        case 2:
            top = y2 - (2 * hc) / 3;
            bottom = y2;
            break;
        case 3:
            top = y1;
            bottom = y1 + (2 * hc) / 3;
            break;
        case 4:
            top = y1 + hc / 4;
            bottom = top + hc / 2;
            break;
        case 5:
            top = std::max(0, cy - g);
            bottom = top + u;
            break;
        case 6:
            top = std::max(0, cy - q);
            bottom = top + u;
            break;
        default: // 7
            top = std::max(0, cy - (3 * u) / 4);
            bottom = top + u;
            break;
        }
    }
    n->left = static_cast<int16_t>(left);
    n->right = static_cast<int16_t>(right);
    n->top = static_cast<int16_t>(top);
    n->bottom = static_cast<int16_t>(bottom);
    return n->charClass;
}

// 200 means equal size and alignment. Vertical text compares widths and horizontal centres,
// horizontal text heights and bottom edges.
int32_t getChrPosWeight(const DpCharNode* a, const DpCharNode* b, int32_t vertical) {
    if (!a->bandValid || !b->bandValid) return 100;
    int32_t sa, sb;
    uint32_t dc;
    if (vertical) {
        sa = a->right - a->left;
        sb = b->right - b->left;
        dc = static_cast<uint32_t>(std::abs((a->left + a->right) - (b->left + b->right))) / 2;
    } else {
        sa = a->bottom - a->top;
        sb = b->bottom - b->top;
        dc = static_cast<uint32_t>(std::abs(a->bottom - b->bottom));
    }
    // Together with the + 2 below this keeps the divisor e at 1 or more.
    if (sa + sb < 0) return 0;
    const uint32_t e = static_cast<uint32_t>(sa + sb + 2) / 2;
    const uint32_t spread = static_cast<uint32_t>(std::abs(sa - sb)) * 200 / e;
    const uint32_t shift = dc * 200 / e;
    // Misalignment counts twice as much as a difference in size. Sizes of 39 with a shift of 4
    // give e = 40, shift = 20 and 200 - 13 = 187. A large shift makes the result negative, which
    // raises the path's cost.
    return 200 - static_cast<int32_t>((spread + 2 * shift) / 3);
}

SEGINFO* search_path_bigram(SEGINFO* segments, int32_t count, int32_t vertical, const TEXT_LINE* line,
                            int32_t soften, GlobalData* work) {
    tBigramOutOfMemory = false;
    if (!segments || count <= 0 || !line) return nullptr;
    // makeNodes does not set reached; it relies on the zeroed memory to start as not reached.
    auto* nodes = static_cast<DpSegNode*>(GR_CALLOC(static_cast<size_t>(count), sizeof(DpSegNode)));
    if (!nodes) {
        tBigramOutOfMemory = true;
        return nullptr;
    }
    // The search looks back only at smaller indices, so a segment must come after those it can
    // follow. The caller's array itself is reordered, and nodes[i] belongs to segments[i] from
    // here on.
    std::stable_sort(segments, segments + count,
                     [](const SEGINFO& a, const SEGINFO& b) { return sortseginfo(&a, &b) < 0; });
    for (int32_t i = 0; i < count; ++i)
        makeNodes(segments[i], nodes[i], line, soften, work);
    int16_t e = segments[0].last;
    for (int32_t i = 1; i < count; ++i)
        e = std::max(e, segments[i].last);

    int32_t bestSeg = -1, bestNode = 0, bestCost = kNoBest;
    for (int32_t i = 0; i < count; ++i) {
        const SEGINFO& s = segments[i];
        DpSegNode& sn = nodes[i];
        // A segment without candidates still carries the path through its first node.
        const int32_t visited = std::max(sn.count, 1);
        if (s.first == 0) {
            for (int32_t k = 0; k < visited; ++k) {
                sn.nodes[k].accumulated = sn.nodes[k].cost;
                sn.nodes[k].reached = 1;
            }
        } else {
            // The bonus grows with the width like the cost: 1 or 2 cells count once, 3 or 4 twice.
            const int32_t half = (sn.cells + 1) / 2;
            for (int32_t j = 0; j < i; ++j) {
                // Only a segment ending right before this one can precede it, so a path has
                // neither gaps nor overlaps.
                if (segments[j].last != s.first - 1) continue;
                DpSegNode& jn = nodes[j];
                for (int32_t ei = 0; ei < std::max(jn.count, 1); ++ei) {
                    const DpCharNode& pe = jn.nodes[ei];
                    // Only a node some path reaches can carry the path further.
                    if (!pe.reached) continue;
                    // An empty segment passes on the cheapest incoming cost, adding neither a cost
                    // nor a bonus.
                    if (sn.count == 0) {
                        DpCharNode& through = sn.nodes[0];
                        if (!through.reached || pe.accumulated < through.accumulated) {
                            through.accumulated = pe.accumulated;
                            through.predSegment = j;
                            through.predCandidate = ei;
                            through.reached = 1;
                        }
                        continue;
                    }
                    for (int32_t k = 0; k < sn.count; ++k) {
                        DpCharNode& n = sn.nodes[k];
                        const double r = languageTerm(pe, n);
                        const double sp = std::min(kMaxTerm, getChrPosWeight(&pe, &n, vertical));
                        const int64_t bonus = static_cast<int64_t>(std::trunc((r + sp) * half));
                        // With cost 1500, 800 so far, r = 112.5, sp = 187 and half = 2 the bonus
                        // is 599 and the sum 1701. The floor of 1 below keeps a large bonus from
                        // making a path free.
                        int64_t u = static_cast<int64_t>(n.cost) + pe.accumulated - bonus;
                        if (u < 2) u = 1;
                        const int32_t cost = saturated32(u);
                        if (!n.reached || cost < n.accumulated) {
                            n.accumulated = cost;
                            n.predSegment = j;
                            n.predCandidate = ei;
                            n.reached = 1;
                        }
                    }
                }
            }
        }
        // Only a path that reaches the last cell of the line is complete.
        if (s.last == e) {
            for (int32_t k = 0; k < visited; ++k) {
                const DpCharNode& n = sn.nodes[k];
                if (n.reached && n.accumulated < bestCost) {
                    bestCost = n.accumulated;
                    bestSeg = i;
                    bestNode = k;
                }
            }
        }
    }
    for (int32_t i = 0; i < count; ++i) {
        const DpSegNode& sn = nodes[i];
        int32_t score = kUnreachedScore;
        for (int32_t k = 0; k < std::max(sn.count, 1); ++k)
            if (sn.nodes[k].reached) score = std::min(score, sn.nodes[k].accumulated);
        // Segments off the best path also get their best score; the back-trace replaces it for
        // those on the path.
        segments[i].dist = score;
    }
    if (bestSeg < 0) {
        GR_FREE(nodes);
        return nullptr;
    }
    SEGINFO* following = nullptr;
    int32_t si = bestSeg, ni = bestNode;
    // Runs from the end to the start, where predSegment is -1, so following finally holds the
    // first segment of the chain.
    while (si >= 0) {
        SEGINFO& s = segments[si];
        const DpCharNode& n = nodes[si].nodes[ni];
        s.onPath = 1;
        s.dist = n.accumulated;
        if (n.candidate > 0) shiftCandTop(&s, n.candidate);
        s.next = following;
        if (following) following->prev = &s;
        s.prev = nullptr;
        following = &s;
        const int32_t ps = n.predSegment, pn = n.predCandidate;
        si = ps;
        ni = pn;
    }
    GR_FREE(nodes);
    return following;
}

// Reading clears the flag, and so does the next search; ask on the same thread right after a null
// result.
int32_t bigramSearchRanOutOfMemory(void) {
    const bool r = tBigramOutOfMemory;
    tBigramOutOfMemory = false;
    return r ? 1 : 0;
}
}
