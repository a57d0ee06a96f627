// Block merging of the layout analysis: blocks that overlap, nearly touch, or a narrow column beside
// a block with as many lines, are joined unless a separator stands between them.
#include "regions/ryouiki/TreeExtract.h"

#include "colour/recognize/ColourUtil.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kAbsorbed = -1;
constexpr int kFrameFit = 49;

struct Box {
    int xs, ys, xe, ye;
    int64_t area() const { return int64_t(xe - xs + 1) * int64_t(ye - ys + 1); }
};

struct Measure {
    int width; // typical character width; kAbsorbed once taken by another block
    int height;
    int bases;
    Box box;
    int lines;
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

int measureBlock(const Element* block, Measure* m) {
    const uint32_t total = countBases(block);
    m->box = boxOf(block);
    m->lines = block->child.count;
    m->width = m->height = 0;
    m->bases = int(total);
    if (total == 0) return 0;
    if (total > 0xFFFF) return 14;
    auto* rects = static_cast<LB*>(GR_MALLOC(sizeof(LB) * total));
    if (!rects) return 1;
    uint16_t n = 0;
    collectBases(block, rects, &n);
    int rc = frequent(rects, n, 1, &m->height);
    if (rc == 0) rc = frequent(rects, n, 2, &m->width);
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

// The union box against one separator; strictFrames makes every frame edge count.
bool unionRefuses(const Element* s, const Box& u, const Box& bi, const Box& bj, bool strictFrames) {
    const Box sb = boxOf(s);
    if (isRule(s->kind)) return meets(sb, u);
    if (isArea(s->kind)) {
        if (!meets(sb, u)) return false;
        return contains(sb, u) ? frameFitRefuses(s, bi, bj) : true;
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

bool overlapAllowed(const Elemset* separators, const Box& bi, const Box& bj) {
    const Box u = unionOf(bi, bj);
    for (uint16_t k = 0; separators && k < separators->count; ++k) {
        const Element* s = separators->items[k];
        if (s->order != 0) continue;
        if (unionRefuses(s, u, bi, bj, false)) return false;
    }
    return true;
}

bool adjacencyAllowed(const Elemset* separators, const Box& bi, const Box& bj) {
    for (uint16_t k = 0; separators && k < separators->count; ++k) {
        const Element* s = separators->items[k];
        if (s->order == 0 && betweenRefuses(s, bi, bj)) return false;
    }
    const Box u = unionOf(bi, bj);
    for (uint16_t k = 0; separators && k < separators->count; ++k) {
        const Element* s = separators->items[k];
        if (s->order == 0 && unionRefuses(s, u, bi, bj, true)) return false;
    }
    return true;
}

enum class Verdict { Refuse, Accept, AcceptTakeOuter };

Verdict pairTest(const Measure& mi, const Measure& mj, const Elemset* separators) {
    const Box& a = mi.box;
    const Box& b = mj.box;
    const int r = std::min({mi.width, mj.width, mi.height, mj.height});
    const bool xOverlap = a.xs <= b.xe && b.xs <= a.xe;
    const bool yOverlap = a.ys <= b.ye && b.ys <= a.ye;
    if (xOverlap && yOverlap) {
        const Box inter{std::max(a.xs, b.xs), std::max(a.ys, b.ys), std::min(a.xe, b.xe),
                        std::min(a.ye, b.ye)};
        const int64_t covered = a.area() + b.area() - inter.area();
        if (covered <= int64_t(0.4 * double(unionOf(a, b).area()))) return Verdict::Refuse;
        if (contains(b, a)) return Verdict::AcceptTakeOuter;
        if (contains(a, b)) return Verdict::Accept;
        return overlapAllowed(separators, a, b) ? Verdict::Accept : Verdict::Refuse;
    }
    bool adjacent = false;
    if (xOverlap && (std::abs(a.ys - b.ye) < r || std::abs(a.ye - b.ys) < r)) adjacent = true;
    if (!adjacent && yOverlap && (std::abs(a.xs - b.xe) < r || std::abs(a.xe - b.xs) < r)) adjacent = true;
    if (adjacent) return adjacencyAllowed(separators, a, b) ? Verdict::Accept : Verdict::Refuse;
    const int wMax = std::max(mi.width, mj.width);
    const int hMax = std::max(mi.height, mj.height);
    const bool aligned = a.xs <= b.xe && b.xs <= a.xe + 2 * wMax && std::abs(a.ys - b.ys) <= hMax &&
                         std::abs(a.ye - b.ye) <= hMax && mi.lines == mj.lines && a.xe - a.xs <= 2 * mi.width;
    if (!aligned) return Verdict::Refuse;
    return adjacencyAllowed(separators, a, b) ? Verdict::Accept : Verdict::Refuse;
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
void pairLoop(Measure* m, int n, const Elemset* separators, uint8_t* const* rows) {
    for (int i = 0; i < n; ++i) {
        if (m[i].width == kAbsorbed) continue;
        for (int j = 0; j < n;) {
            if (j == i || m[j].width == kAbsorbed) {
                ++j;
                continue;
            }
            const Verdict v = pairTest(m[i], m[j], separators);
            if (v == Verdict::Refuse) {
                ++j;
                continue;
            }
            m[i].box = v == Verdict::AcceptTakeOuter ? m[j].box : unionOf(m[i].box, m[j].box);
            m[i].width = averaged(m[i].width, m[i].bases, m[j].width, m[j].bases);
            m[i].height = averaged(m[i].height, m[i].bases, m[j].height, m[j].bases);
            m[i].bases += m[j].bases;
            m[j].width = kAbsorbed;
            setRelation(rows, i, j);
            j = 0; // the widened block meets the set afresh
        }
    }
}

// Each group's first block takes the extent of the others, which are deleted.
int rebuild(Elemset* blocks, const ITEM_GROUP* groups, int groupCount) {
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
            first->xs = std::min(first->xs, other->xs);
            first->ys = std::min(first->ys, other->ys);
            first->xe = std::max(first->xe, other->xe);
            first->ye = std::max(first->ye, other->ye);
            DelElement(other);
        }
    }
    GR_FREE(blocks->items);
    *blocks = merged;
    return 0;
}

int mergeRound(Elemset* blocks, const Elemset* separators) {
    const int n = blocks->count;
    if (n < 2) return 0;
    const size_t rowBytes = size_t(n + 7) / 8;
    auto* m = static_cast<Measure*>(GR_CALLOC(size_t(n), sizeof(Measure)));
    auto* bits = static_cast<uint8_t*>(GR_CALLOC(size_t(n), rowBytes));
    auto** rows = static_cast<uint8_t**>(GR_MALLOC(sizeof(uint8_t*) * size_t(n)));
    int rc = m && bits && rows ? 0 : 1;
    for (int i = 0; rc == 0 && i < n; ++i) {
        rows[i] = bits + size_t(i) * rowBytes;
        rows[i][i / 8] |= uint8_t(0x80 >> (i % 8));
        rc = measureBlock(blocks->items[i], &m[i]);
    }
    if (rc == 0) {
        pairLoop(m, n, separators, rows);
        ITEM_GROUP* groups = nullptr;
        int groupCount = 0;
        if (MakeGroup(rows, n, &groups, &groupCount) != 0)
            rc = 1;
        else
            rc = rebuild(blocks, groups, groupCount);
        FreeGroup(groups, groupCount);
    }
    GR_FREE(rows);
    GR_FREE(bits);
    GR_FREE(m);
    return rc;
}

} // namespace

extern "C" int MergeDan4(Elemset* blocks, const Elemset* separators) {
    for (;;) {
        const uint16_t before = blocks->count;
        if (const int rc = mergeRound(blocks, separators)) return rc;
        if (blocks->count == before) return 0;
    }
}
