// Block merging of the layout analysis: blocks that overlap, nearly touch, or a narrow column beside
// a block with as many lines, are joined unless a separator stands between them.
#include "regions/ryouiki/TreeExtract.h"

#include "colour/recognize/ColourUtil.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kAbsorbed = -1;
constexpr int kFrameFit = 49;

struct Box {
    int xs, ys, xe, ye;
    int64_t area() const { return int64_t(xe - xs + 1) * int64_t(ye - ys + 1); }
    int64_t innerArea() const { return int64_t(xe - xs) * int64_t(ye - ys); }
};

struct Measure {
    int width; // typical character width; kAbsorbed once taken by another block
    int height;
    int gapX; // typical gaps between neighbouring bases, measured only where the pass compares them
    int gapY;
    int bases;
    Box box;
    int lines;
};

enum class Verdict { Refuse, Accept, AcceptTakeOuter };

using PairTest = Verdict (*)(const Measure&, const Measure&, const Elemset*);

// What sets the merging passes apart; everything else they share.
struct Pass {
    PairTest test;
    bool gaps;       // typical gaps measured and averaged
    bool restart;    // after a join the partner scan starts again from the first block
    bool newRecords; // groups become new block records holding all members' lines
    bool repeat;     // rounds until one joins nothing
};

bool meets(const Box& a, const Box& b) {
    return a.xs <= b.xe && b.xs <= a.xe && a.ys <= b.ye && b.ys <= a.ye;
}

bool contains(const Box& outer, const Box& inner) {
    return outer.xs <= inner.xs && outer.ys <= inner.ys && outer.xe >= inner.xe && outer.ye >= inner.ye;
}

Box unionOf(const Box& a, const Box& b) {
    return {std::min(a.xs, b.xs), std::min(a.ys, b.ys), std::max(a.xe, b.xe), std::max(a.ye, b.ye)};
}

Box intersectionOf(const Box& a, const Box& b) {
    return {std::max(a.xs, b.xs), std::max(a.ys, b.ys), std::min(a.xe, b.xe), std::min(a.ye, b.ye)};
}

Box boxOf(const Element* e) {
    return {e->xs, e->ys, e->xe, e->ye};
}

bool inRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

bool rangesMeet(int a0, int a1, int b0, int b1) {
    return a0 <= b1 && b0 <= a1;
}

// The bases under a block: its lines, their characters, their bases, each in child order.
void collectBases(const Element* e, LB* out, uint16_t* n) {
    if (e->kind == ELEM_BASE) {
        LB& r = out[(*n)++];
        std::memset(&r, 0, sizeof r);
        r.xs = e->xs;
        r.ys = e->ys;
        r.xe = e->xe;
        r.ye = e->ye;
        return;
    }
    for (uint16_t k = 0; k < e->child.count; ++k)
        collectBases(e->child.items[k], out, n);
}

uint32_t countBases(const Element* e) {
    if (e->kind == ELEM_BASE) return 1;
    uint32_t n = 0;
    for (uint16_t k = 0; k < e->child.count; ++k)
        n += countBases(e->child.items[k]);
    return n;
}

int frequent(const LB* rects, uint16_t n, int selector, int* value) {
    uint16_t* histogram = nullptr;
    int largest = 0, peak = 0;
    if (size_histo_LB(rects, n, &histogram, &largest, &peak, selector)) return 1;
    int lower = 0, upper = 0, error = 0;
    *value = most_freq3(histogram, largest, peak, &lower, &upper, &error);
    GR_FREE(histogram);
    return error;
}

// The frequent smallest gap from a base to the next one right of it (horizontal) or below it, counting
// only gaps up to half the typical character size.
int frequentGap(const LB* rects, uint16_t n, bool horizontal, int size, int* value) {
    *value = 0;
    int lo = INT32_MAX, hi = INT32_MIN;
    for (uint16_t k = 0; k < n; ++k) {
        lo = std::min(lo, int(horizontal ? rects[k].xs : rects[k].ys));
        hi = std::max(hi, int(horizontal ? rects[k].xe : rects[k].ye));
    }
    const int limit = int(0.5 * size);
    const size_t bins = size_t(hi - lo + 1) + 2;
    auto* histogram = static_cast<uint16_t*>(GR_CALLOC(bins, sizeof(uint16_t)));
    if (!histogram) return 1;
    int largest = 0, peak = 0;
    for (uint16_t p = 0; p < n; ++p) {
        const LB& a = rects[p];
        int best = INT32_MAX;
        for (uint16_t q = 0; q < n; ++q) {
            const LB& b = rects[q];
            if (q == p) continue;
            const bool beside = horizontal ? b.ys <= a.ye && b.ye >= a.ys && b.xs > a.xe
                                           : b.ys > a.ye && b.xs <= a.xe && b.xe >= a.xs;
            if (beside) best = std::min(best, horizontal ? b.xs - a.xe + 1 : b.ys - a.ye + 1);
        }
        if (best > limit || size_t(best) >= bins) continue;
        largest = std::max(largest, best);
        peak = std::max(peak, int(++histogram[best]));
    }
    int lower = 0, upper = 0, error = 0;
    *value = most_freq3(histogram, largest, peak, &lower, &upper, &error);
    GR_FREE(histogram);
    return error;
}

int measureBlock(const Element* block, Measure* m, bool gaps) {
    const uint32_t total = countBases(block);
    m->box = boxOf(block);
    m->lines = block->child.count;
    m->width = m->height = m->gapX = m->gapY = 0;
    m->bases = int(total);
    if (total == 0) return 0;
    if (total > 0xFFFF) return 14;
    auto* rects = static_cast<LB*>(GR_MALLOC(sizeof(LB) * total));
    if (!rects) return 1;
    uint16_t n = 0;
    collectBases(block, rects, &n);
    int rc = frequent(rects, n, 1, &m->height);
    if (rc == 0) rc = frequent(rects, n, 2, &m->width);
    if (rc == 0 && gaps) rc = frequentGap(rects, n, true, m->width, &m->gapX);
    if (rc == 0 && gaps) rc = frequentGap(rects, n, false, m->height, &m->gapY);
    GR_FREE(rects);
    return rc;
}

// A one-sided frame refuses when its named edge crosses u.
bool edgeCrosses(const Element* s, int side, const Box& u) {
    switch (side) {
    case 1:
        return inRange(s->xs, u.xs, u.xe) && rangesMeet(s->ys, s->ye, u.ys, u.ye);
    case 2:
        return inRange(s->xe, u.xs, u.xe) && rangesMeet(s->ys, s->ye, u.ys, u.ye);
    case 4:
        return inRange(s->ys, u.ys, u.ye) && rangesMeet(s->xs, s->xe, u.xs, u.xe);
    case 8:
        return inRange(s->ye, u.ys, u.ye) && rangesMeet(s->xs, s->xe, u.xs, u.xe);
    default:
        return false;
    }
}

// An area that holds both blocks keeps a block that fills its width or height from one that does not.
bool frameFitRefuses(const Element* s, const Box& bi, const Box& bj) {
    const auto near = [](int a, int b) { return std::abs(a - b) <= kFrameFit; };
    if (near(bi.xs, s->xs) && near(s->xe, bi.xe)) return !(near(bj.xs, s->xs) || near(s->xe, bj.xe));
    if (!near(bi.ys, s->ys) || !near(s->ye, bi.ye)) return true;
    return !(near(bj.ys, s->ys) || near(s->ye, bj.ye));
}

bool isArea(int kind) {
    return kind == ELEM_TABLE || kind == ELEM_FIGURE;
}

bool isRule(int kind) {
    return kind == ELEM_RULE_H || kind == ELEM_RULE_V;
}

// How a pass reads the separators: which it consults, and whether an area holding both blocks may
// still let them join.
struct SeparatorRules {
    bool everyOrder;
    bool areaFit;
};

bool consulted(const Element* s, const SeparatorRules& rules) {
    return rules.everyOrder || s->order == 0;
}

// The union box against one separator; strictFrames makes every frame edge count.
bool unionRefuses(const Element* s, const Box& u, const Box& bi, const Box& bj, bool strictFrames,
                  const SeparatorRules& rules) {
    const Box sb = boxOf(s);
    if (isRule(s->kind)) return meets(sb, u);
    if (isArea(s->kind)) {
        if (!meets(sb, u)) return false;
        return rules.areaFit && contains(sb, u) ? frameFitRefuses(s, bi, bj) : true;
    }
    if ((s->kind & 0xF0) == ELEM_FRAME) {
        const int side = s->kind & 0x0F;
        if (strictFrames) {
            for (int edge : {1, 2, 4, 8})
                if (edgeCrosses(s, edge, u)) return true;
            return false;
        }
        return edgeCrosses(s, side, u);
    }
    return false;
}

bool betweenRefuses(const Element* s, const Box& bi, const Box& bj) {
    if (s->kind == ELEM_RULE_H || s->kind == ELEM_UNDERLINE)
        return rangesMeet(s->xs, s->xe, bi.xs, bi.xe) && rangesMeet(s->xs, s->xe, bj.xs, bj.xe) &&
               s->ys >= std::min(bi.ys, bj.ys) && s->ye <= std::max(bi.ye, bj.ye);
    if (s->kind == ELEM_RULE_V)
        return rangesMeet(s->ys, s->ye, bi.ys, bi.ye) && rangesMeet(s->ys, s->ye, bj.ys, bj.ye) &&
               s->xs >= std::min(bi.xs, bj.xs) && s->xe <= std::max(bi.xe, bj.xe);
    return false;
}

bool overlapAllowed(const Elemset* separators, const Box& bi, const Box& bj, const SeparatorRules& rules) {
    const Box u = unionOf(bi, bj);
    for (uint16_t k = 0; separators && k < separators->count; ++k) {
        const Element* s = separators->items[k];
        if (consulted(s, rules) && unionRefuses(s, u, bi, bj, false, rules)) return false;
    }
    return true;
}

bool betweenAllowed(const Elemset* separators, const Box& bi, const Box& bj, const SeparatorRules& rules) {
    for (uint16_t k = 0; separators && k < separators->count; ++k) {
        const Element* s = separators->items[k];
        if (consulted(s, rules) && betweenRefuses(s, bi, bj)) return false;
    }
    return true;
}

bool adjacencyAllowed(const Elemset* separators, const Box& bi, const Box& bj, const SeparatorRules& rules) {
    if (!betweenAllowed(separators, bi, bj, rules)) return false;
    const Box u = unionOf(bi, bj);
    for (uint16_t k = 0; separators && k < separators->count; ++k) {
        const Element* s = separators->items[k];
        if (consulted(s, rules) && unionRefuses(s, u, bi, bj, true, rules)) return false;
    }
    return true;
}

enum class Relation { Meet, Adjacent, Apart };

// Rectangles that meet, or that lie within the smaller character size of one another along one axis
// while overlapping along the other.
Relation relationOf(const Measure& mi, const Measure& mj) {
    const Box& a = mi.box;
    const Box& b = mj.box;
    const int r = std::min({mi.width, mj.width, mi.height, mj.height});
    const bool xOverlap = a.xs <= b.xe && b.xs <= a.xe;
    const bool yOverlap = a.ys <= b.ye && b.ys <= a.ye;
    if (xOverlap && yOverlap) return Relation::Meet;
    if (xOverlap && (std::abs(a.ys - b.ye) < r || std::abs(a.ye - b.ys) < r)) return Relation::Adjacent;
    if (yOverlap && (std::abs(a.xs - b.xe) < r || std::abs(a.xe - b.xs) < r)) return Relation::Adjacent;
    return Relation::Apart;
}

constexpr SeparatorRules kCurrentRules{false, true};

Verdict pairTest4(const Measure& mi, const Measure& mj, const Elemset* separators) {
    const Box& a = mi.box;
    const Box& b = mj.box;
    const Relation relation = relationOf(mi, mj);
    if (relation == Relation::Meet) {
        const int64_t covered = a.area() + b.area() - intersectionOf(a, b).area();
        if (covered <= int64_t(0.4 * double(unionOf(a, b).area()))) return Verdict::Refuse;
        if (contains(b, a)) return Verdict::AcceptTakeOuter;
        if (contains(a, b)) return Verdict::Accept;
        return overlapAllowed(separators, a, b, kCurrentRules) ? Verdict::Accept : Verdict::Refuse;
    }
    if (relation == Relation::Adjacent)
        return adjacencyAllowed(separators, a, b, kCurrentRules) ? Verdict::Accept : Verdict::Refuse;
    const int wMax = std::max(mi.width, mj.width);
    const int hMax = std::max(mi.height, mj.height);
    const bool aligned = a.xs <= b.xe && b.xs <= a.xe + 2 * wMax && std::abs(a.ys - b.ys) <= hMax &&
                         std::abs(a.ye - b.ye) <= hMax && mi.lines == mj.lines && a.xe - a.xs <= 2 * mi.width;
    if (!aligned) return Verdict::Refuse;
    return adjacencyAllowed(separators, a, b, kCurrentRules) ? Verdict::Accept : Verdict::Refuse;
}

// Any area the pair's union box meets keeps the blocks apart; no block is taken for lying inside another.
Verdict pairTest3(const Measure& mi, const Measure& mj, const Elemset* separators) {
    constexpr SeparatorRules rules{false, false};
    const Box& a = mi.box;
    const Box& b = mj.box;
    switch (relationOf(mi, mj)) {
    case Relation::Meet: {
        const int64_t covered = a.innerArea() + b.innerArea() - intersectionOf(a, b).innerArea();
        if (covered <= int64_t(0.4 * double(unionOf(a, b).innerArea()))) return Verdict::Refuse;
        return overlapAllowed(separators, a, b, rules) ? Verdict::Accept : Verdict::Refuse;
    }
    case Relation::Adjacent:
        return adjacencyAllowed(separators, a, b, rules) ? Verdict::Accept : Verdict::Refuse;
    default:
        return Verdict::Refuse;
    }
}

bool similar(int a, int b) {
    return std::abs(a - b) <= int(0.6 * std::min(a, b));
}

bool similarMeasures(const Measure& mi, const Measure& mj) {
    return similar(mi.width, mj.width) && similar(mi.height, mj.height) && similar(mi.gapX, mj.gapX) &&
           similar(mi.gapY, mj.gapY);
}

// Blocks of alike characters and spacing that meet or lie adjacent are joined; withBetween lets a
// separator between adjacent blocks, of any order, keep them apart.
Verdict pairTestSimilar(const Measure& mi, const Measure& mj, const Elemset* separators, bool withBetween) {
    const Relation relation = relationOf(mi, mj);
    if (relation == Relation::Apart || !similarMeasures(mi, mj)) return Verdict::Refuse;
    if (relation == Relation::Adjacent && withBetween &&
        !betweenAllowed(separators, mi.box, mj.box, SeparatorRules{true, false}))
        return Verdict::Refuse;
    return Verdict::Accept;
}

Verdict pairTest1(const Measure& mi, const Measure& mj, const Elemset* separators) {
    return pairTestSimilar(mi, mj, separators, false);
}

Verdict pairTest2(const Measure& mi, const Measure& mj, const Elemset* separators) {
    return pairTestSimilar(mi, mj, separators, true);
}

int averaged(int mi, int ni, int mj, int nj) {
    if (ni + nj == 0) return mi;
    return int((double(mi) * ni + double(mj) * nj) / double(ni + nj));
}

void setRelation(uint8_t* const* rows, int i, int j) {
    rows[i][j / 8] |= uint8_t(0x80 >> (j % 8));
    rows[j][i / 8] |= uint8_t(0x80 >> (i % 8));
}

// Absorbs block pairs into one another, marking the pairs in rows.
void pairLoop(Measure* m, int n, const Elemset* separators, uint8_t* const* rows, const Pass& pass) {
    for (int i = 0; i < n; ++i) {
        if (m[i].width == kAbsorbed) continue;
        for (int j = 0; j < n;) {
            if (j == i || m[j].width == kAbsorbed) {
                ++j;
                continue;
            }
            const Verdict v = pass.test(m[i], m[j], separators);
            if (v == Verdict::Refuse) {
                ++j;
                continue;
            }
            Measure& a = m[i];
            const Measure& b = m[j];
            a.box = v == Verdict::AcceptTakeOuter ? b.box : unionOf(a.box, b.box);
            a.width = averaged(a.width, a.bases, b.width, b.bases);
            a.height = averaged(a.height, a.bases, b.height, b.bases);
            if (pass.gaps) {
                a.gapX = averaged(a.gapX, a.bases, b.gapX, b.bases);
                a.gapY = averaged(a.gapY, a.bases, b.gapY, b.bases);
            }
            a.bases += b.bases;
            m[j].width = kAbsorbed;
            setRelation(rows, i, j);
            j = pass.restart ? 0 : j + 1; // a restart lets the widened block meet the set afresh
        }
    }
}

void widen(Element* to, const Element* from) {
    to->xs = std::min(to->xs, from->xs);
    to->ys = std::min(to->ys, from->ys);
    to->xe = std::max(to->xe, from->xe);
    to->ye = std::max(to->ye, from->ye);
}

// Each group's first block takes the extent of the others, which are deleted.
int rebuildInPlace(Elemset* blocks, const ITEM_GROUP* groups, int groupCount) {
    Elemset merged;
    InitElemset(&merged);
    for (int g = 0; g < groupCount; ++g)
        if (AddElemset(&merged, blocks->items[groups[g].members[0]])) {
            GR_FREE(merged.items);
            return 1;
        }
    for (int g = 0; g < groupCount; ++g) {
        Element* first = blocks->items[groups[g].members[0]];
        for (int k = 1; k < groups[g].count; ++k) {
            Element* other = blocks->items[groups[g].members[k]];
            widen(first, other);
            DelElement(other);
        }
    }
    GR_FREE(blocks->items);
    *blocks = merged;
    return 0;
}

// Each group becomes a new record copied from its first block, with the extent and the lines of all
// members; the old records go. On failure the set is left as it was.
int rebuildAsNew(Elemset* blocks, const ITEM_GROUP* groups, int groupCount) {
    Elemset merged;
    InitElemset(&merged);
    int rc = 0;
    for (int g = 0; rc == 0 && g < groupCount; ++g) {
        const Element* first = blocks->items[groups[g].members[0]];
        auto* record = static_cast<Element*>(GR_MALLOC(sizeof(Element)));
        if (!record) {
            rc = 1;
            break;
        }
        *record = *first;
        InitElemset(&record->child);
        if (AddElemset(&merged, record)) {
            GR_FREE(record);
            rc = 1;
            break;
        }
        for (int k = 0; rc == 0 && k < groups[g].count; ++k) {
            const Element* member = blocks->items[groups[g].members[k]];
            widen(record, member);
            rc = k == 0 ? CopyElemset(&member->child, &record->child)
                        : MergeElemset(&member->child, &record->child);
        }
    }
    if (rc) {
        // The copies share the first members' other lists; only their own child lists are theirs.
        for (uint16_t k = 0; k < merged.count; ++k) {
            GR_FREE(merged.items[k]->child.items);
            GR_FREE(merged.items[k]);
        }
        GR_FREE(merged.items);
        return rc;
    }
    for (int g = 0; g < groupCount; ++g) {
        Element* first = blocks->items[groups[g].members[0]];
        GR_FREE(first->child.items); // its other lists now belong to the new record
        GR_FREE(first);
        for (int k = 1; k < groups[g].count; ++k)
            DelElement(blocks->items[groups[g].members[k]]);
    }
    GR_FREE(blocks->items);
    *blocks = merged;
    return 0;
}

int mergeRound(Elemset* blocks, const Elemset* separators, const Pass& pass) {
    const int n = blocks->count;
    if (n == 0 || (n < 2 && !pass.newRecords)) return 0;
    const size_t rowBytes = size_t(n + 7) / 8;
    auto* m = static_cast<Measure*>(GR_CALLOC(size_t(n), sizeof(Measure)));
    auto* bits = static_cast<uint8_t*>(GR_CALLOC(size_t(n), rowBytes));
    auto** rows = static_cast<uint8_t**>(GR_MALLOC(sizeof(uint8_t*) * size_t(n)));
    int rc = m && bits && rows ? 0 : 1;
    for (int i = 0; rc == 0 && i < n; ++i) {
        rows[i] = bits + size_t(i) * rowBytes;
        rows[i][i / 8] |= uint8_t(0x80 >> (i % 8));
        rc = measureBlock(blocks->items[i], &m[i], pass.gaps);
    }
    if (rc == 0) {
        pairLoop(m, n, separators, rows, pass);
        ITEM_GROUP* groups = nullptr;
        int groupCount = 0;
        if (MakeGroup(rows, n, &groups, &groupCount) != 0)
            rc = 1;
        else if (pass.newRecords)
            rc = rebuildAsNew(blocks, groups, groupCount);
        else
            rc = rebuildInPlace(blocks, groups, groupCount);
        FreeGroup(groups, groupCount);
    }
    GR_FREE(rows);
    GR_FREE(bits);
    GR_FREE(m);
    return rc;
}

int mergeBlocks(Elemset* blocks, const Elemset* separators, const Pass& pass) {
    for (;;) {
        const uint16_t before = blocks->count;
        if (const int rc = mergeRound(blocks, separators, pass)) return rc;
        if (!pass.repeat || blocks->count == before) return 0;
    }
}

} // namespace

extern "C" int MergeDan(Elemset* blocks) {
    return mergeBlocks(blocks, nullptr, Pass{pairTest1, true, false, true, false});
}

extern "C" int MergeDan2(Elemset* blocks, const Elemset* separators) {
    return mergeBlocks(blocks, separators, Pass{pairTest2, true, false, true, false});
}

extern "C" int MergeDan3(Elemset* blocks, const Elemset* separators) {
    return mergeBlocks(blocks, separators, Pass{pairTest3, false, true, true, false});
}

extern "C" int MergeDan4(Elemset* blocks, const Elemset* separators) {
    return mergeBlocks(blocks, separators, Pass{pairTest4, false, true, false, true});
}
