/*
 * Turns lines into blocks, links neighbouring blocks of equal direction and passes linked sets to
 * mergeChains; it also rotates 1-bit images. gyou2dan comes first, as the link passes work on
 * blocks. A link pass lets each block pick a successor in link_h and a predecessor in link_v,
 * keeps link_h only where both choices agree, then clears link_v. It also drops links of an
 * earlier pass, so those must be used before the next pass runs. The variants differ in size
 * ratio, reach and alignment test.
 */
#include "regions/ryouiki/LinkSupport.h"
#include "regions/ryouiki/Linking.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace ryouiki;

namespace {

int lineCount(const Element* b) {
    return b->child.count;
}

// One line of at most two characters.
bool tinyBlock(const Element* b) {
    return b->child.count == 1 && b->child.items[0]->child.count <= 2;
}

const Element* smallerOf(const Element* a, const Element* b) {
    return a->size <= b->size ? a : b;
}

// A size of 0 fails before the division. At limit 1.3, sizes 20 and 25 pass, 20 and 27 do not.
bool ratioAtMost(const Element* a, const Element* b, float limit) {
    const float lo = std::min(a->size, b->size), hi = std::max(a->size, b->size);
    return lo != 0 && hi / lo <= limit;
}

// How far a block looks: pitch + size, the same but 1.5 times that between two single-line blocks,
// or 0.3 of it with a margin across.
enum class Reach { kSame, kSame2, kNear };

struct BlockRules {
    Reach reach;
    bool tb;
    bool sizeClause; // the confirmation also drops links of size ratio exactly 1.3
    bool excludeById;
};

// Needs separate sweeps: a window depends on its own block's size and pitch, so a chosen neighbour
// may not choose back, and this shows only once every block has chosen.
void linkBlocks(Elemset* blocks, const BlockRules& rules) {
    for (uint16_t i = 0; i < blocks->count; ++i) {
        Element* e = blocks->items[i];
        e->link_h = e->link_v = nullptr;
        const int g = e->pitch + e->size;
        for (uint16_t k = 0; k < blocks->count; ++k) {
            Element* n = blocks->items[k];
            if (n == e || (rules.excludeById && n->id == e->id) || degenerate(e) || degenerate(n)) continue;
            if (n->dir != e->dir || !insideLinkArea(n, e)) continue;
            if (rules.reach == Reach::kSame) {
                // Integer form of a ratio up to 1.3 inclusive: 30 and 39 give 390 >= 390 and pass.
                if (!(std::min(e->size, n->size) * 13 >= std::max(e->size, n->size) * 10)) continue;
            } else if (!ratioAtMost(e, n, 1.3f)) {
                continue;
            }
            Window forward{}, backward{};
            if (rules.reach == Reach::kNear) {
                // With pitch 20 and size 40 the window grows by 18 along the linking axis and by
                // 12 across it.
                const int along = int(0.3 * (e->pitch + e->size)), acrossMargin = int(0.3 * e->size);
                const int mx = e->dir == 1 ? along : acrossMargin, my = e->dir == 1 ? acrossMargin : along;
                forward = {e->xs, e->ys, e->xe + mx, e->ye + my};
                backward = {std::max(0, e->xs - mx), std::max(0, e->ys - my), e->xe, e->ye};
            } else {
                const int x = rules.reach == Reach::kSame2 && lineCount(e) == 1 && lineCount(n) == 1
                                  ? int(1.5 * (e->pitch + e->size))
                                  : g;
                forward = e->dir == 1 ? Window{e->xs, e->ys, e->xe + x, e->ye}
                                      : Window{e->xs, e->ys, e->xe, e->ye + x};
                backward = e->dir == 1 ? Window{std::max(0, e->xs - x), e->ys, e->xe, e->ye}
                                       : Window{e->xs, std::max(0, e->ys - x), e->xe, e->ye};
            }
            const bool aligned = !rules.tb || DanDanHVCheck(e, n, 0) == 1;
            if (meets(n, forward)) {
                // The candidate starting first along the axis is kept; for a dir other than 1 or 2
                // the first one found stays.
                const bool earlier = !e->link_h || (e->dir == 1   ? n->xs < e->link_h->xs
                                                    : e->dir == 2 ? n->ys < e->link_h->ys
                                                                  : false);
                if (earlier && aligned) e->link_h = n;
            }
            if (meets(n, backward)) {
                const bool later = !e->link_v || (e->dir == 1   ? n->xe > e->link_v->xe
                                                  : e->dir == 2 ? n->ye > e->link_v->ye
                                                                : false);
                if (later && aligned) e->link_v = n;
            }
        }
    }
    for (uint16_t i = 0; i < blocks->count; ++i) {
        Element* e = blocks->items[i];
        Element* p = e->link_h;
        if (!p) continue;
        bool keep = p->link_v == e;
        // Larger ratios were refused above, so this catches the limit itself: 30 with 39 survives
        // only if the block of size 30 is a single line of at most two characters.
        if (keep && rules.sizeClause && (e->size * 10 >= p->size * 13 || p->size * 10 >= e->size * 13))
            keep = tinyBlock(smallerOf(e, p));
        if (keep && rules.tb && rules.reach != Reach::kNear) keep = DanDanHVCheck(e, p, 0) == 1;
        if (!keep) e->link_h = nullptr;
    }
    // link_v was only scratch space. It needs its own loop because the loop above still reads it
    // for later blocks.
    for (uint16_t i = 0; i < blocks->count; ++i)
        blocks->items[i]->link_v = nullptr;
}

// The first rules need a block with fewer than two lines. The others need one that DanIsSmall
// accepts and a size ratio up to 1.5; the last adds the alignment test.
enum class SmallRules { kFirst, kSecond, kSecondTb };

// Smaller blocks reach further. With size + pitch = 60 the first rules give 180 between two single
// lines, 120 from a small two-line block to a single line, and 60 from a large block. The later
// rules give 60 between small blocks and 30 otherwise.
int smallExtension(const Element* e, const Element* n, SmallRules rules) {
    const int s = e->size + e->pitch;
    const int nE = lineCount(e), nN = lineCount(n);
    if (rules == SmallRules::kFirst) {
        if (nE < 2 || DanIsSmall(e)) {
            const int single = nE < 2 ? 3 * s : 2 * s;
            if (nN <= 1) return single;
            if (nN == 2) return DanIsSmall(n) ? 2 * s : s;
            return s;
        }
        return s;
    }
    if (DanIsSmall(e)) {
        if (nN < 2) return s;
        if (nN == 2) return DanIsSmall(n) ? s : int(0.5 * s);
        return int(0.5 * s);
    }
    return int(0.5 * s);
}

void linkSmall(Elemset* blocks, SmallRules rules) {
    for (uint16_t i = 0; i < blocks->count; ++i) {
        Element* e = blocks->items[i];
        e->link_h = e->link_v = nullptr;
        for (uint16_t k = 0; k < blocks->count; ++k) {
            Element* n = blocks->items[k];
            if (n == e || n->dir != e->dir || !insideLinkArea(n, e) || degenerate(e) || degenerate(n))
                continue;
            if (rules == SmallRules::kFirst) {
                if (!(lineCount(e) < 2 || lineCount(n) < 2)) continue;
            } else {
                if (!(DanIsSmall(e) || DanIsSmall(n)) || !ratioAtMost(e, n, 1.5f)) continue;
                if (rules == SmallRules::kSecondTb && DanDanHVCheck(e, n, 0) != 1) continue;
            }
            const int h = smallExtension(e, n, rules);
            // The window grows in x for dir 2 and in y otherwise, the other way round from
            // linkBlocks.
            const bool alongX = e->dir == 2;
            const Window forward{e->xs, e->ys, e->xe + (alongX ? h : 0), e->ye + (alongX ? 0 : h)};
            if (meets(n, forward)) {
                if (!CheckIntegAreaElemset2(e, n, blocks)) continue;
                if (!e->link_h || (e->dir == 1 && n->xs < e->link_h->xs) ||
                    (e->dir == 2 && n->ys < e->link_h->ys))
                    e->link_h = n;
                // A neighbour caught by the forward window is not tried as predecessor, unlike in
                // linkBlocks, which tests both windows.
                continue;
            }
            const Window backward = alongX ? Window{std::max(0, e->xs - h), e->ys, e->xe, e->ye}
                                           : Window{e->xs, std::max(0, e->ys - h), e->xe, e->ye};
            if (meets(n, backward) && CheckIntegAreaElemset2(e, n, blocks)) {
                if (!e->link_v || (e->dir == 1 && n->xe > e->link_v->xe) ||
                    (e->dir == 2 && n->ye > e->link_v->ye))
                    e->link_v = n;
            }
        }
    }
    for (uint16_t i = 0; i < blocks->count; ++i) {
        Element* e = blocks->items[i];
        Element* p = e->link_h;
        if (!p) continue;
        bool keep = p->link_v == e;
        const int lo = std::min(e->size, p->size), hi = std::max(e->size, p->size);
        // Sizes under 30 skip this test, which also keeps lo from being 0 in the division. From a
        // ratio of 1.5 up, as with 30 and 45, the smaller block must be short for the link to
        // stay.
        if (keep && lo >= 30 && float(hi) / float(lo) >= 1.5f) {
            const Element* smaller = smallerOf(e, p);
            keep = rules == SmallRules::kFirst
                       ? tinyBlock(smaller)
                       : smaller->child.count <= 2 &&
                             (smaller->child.count == 0 || smaller->child.items[0]->child.count <= 100);
        }
        if (!keep) e->link_h = nullptr;
    }
    for (uint16_t i = 0; i < blocks->count; ++i)
        blocks->items[i]->link_v = nullptr;
}

bool within(int a, int b, double h) {
    return std::abs(a - b) < h;
}

} // namespace

extern "C" {

int gyou2dan(Elemset* lines, Elemset* blocks, int dpi) {
    const int16_t r = int16_t(dpi);
    // The smallest side in pixels, a thirtieth of the dpi rounded to nearest: 300 gives 10, 400
    // gives 13. A block is dropped only if both its sides are below this.
    const int m = r <= 0 ? 10 : (r + 15) / 30;
    for (uint16_t i = 0; i < lines->count; ++i) {
        Element* line = lines->items[i];
        // A block gets the opposite direction of its line: 1 and 2 change places, other values
        // pass through.
        const uint16_t dir = line->dir == 1 ? 2 : line->dir == 2 ? 1 : line->dir;
        Element* b = CreateElement(ELEM_DAN, ELEM_FREE, 0);
        if (!b) return 1;
        CopyElementArea(line, b);
        b->dir = dir;
        if (AddElemset(&b->child, line) || AddElemset(blocks, b)) {
            DelElement(b);
            return 1;
        }
        line->state = ELEM_FIXED;
        line->parent = b;
    }
    for (uint16_t i = 0; i < blocks->count; ++i) {
        Element* b = blocks->items[i];
        const bool small = b->xe - b->xs + 1 < m && b->ye - b->ys + 1 < m;
        b->flag = small ? 0 : 1;
        // Parents are dropped before the removal, so that no line points at a deleted block.
        if (small)
            for (uint16_t k = 0; k < b->child.count; ++k)
                b->child.items[k]->parent = nullptr;
    }
    if (DelElemsetByFlag(blocks, 0)) {
        // The removal failed, so the blocks still in the set get back the parent links cleared
        // above.
        for (uint16_t i = 0; i < blocks->count; ++i)
            for (uint16_t k = 0; k < blocks->items[i]->child.count; ++k)
                blocks->items[i]->child.items[k]->parent = blocks->items[i];
        return 1;
    }
    return 0;
}

int link_same_dan(Elemset* blocks) {
    linkBlocks(blocks, {Reach::kSame, false, true, false});
    return 0;
}

int link_same_dan_tb(Elemset* blocks) {
    linkBlocks(blocks, {Reach::kSame, true, true, false});
    return 0;
}

int link_same_dan2(Elemset* blocks) {
    linkBlocks(blocks, {Reach::kSame2, false, true, false});
    // Returns the number of blocks, not a status.
    return blocks->count;
}

void link_same_dan2_tb(Elemset* blocks) {
    linkBlocks(blocks, {Reach::kSame2, true, true, false});
}

int link_near_dan(Elemset* blocks) {
    linkBlocks(blocks, {Reach::kNear, false, false, true});
    return 0;
}

int link_near_dan_tb(Elemset* blocks) {
    linkBlocks(blocks, {Reach::kNear, true, false, false});
    return 0;
}

// Tells whether two blocks line up. Mode 1 asks only for equal direction, mode 0 runs the full
// test, other values refuse. The tolerance is a fifth of the larger size: 40 and 44 give 8.8, so
// edges may differ by up to 8 pixels.
int DanDanHVCheck(const Element* b1, const Element* b2, int mode) {
    if (b1->dir != b2->dir) return 0;
    if (mode == 1) return 1;
    if (mode != 0) return 0;
    const double h = 0.2 * std::max(b1->size, b2->size);
    if (std::abs(b2->size - b1->size) >= h) return 0;
    // Each way to pass in mode 0 needs similar pitches. The comparison is strict, so two pitches
    // of 0 do not count as similar.
    const bool gapsSimilar = std::abs(b1->pitch - b2->pitch) < 0.2 * std::max(b1->pitch, b2->pitch);
    const bool single = lineCount(b1) == 1 || lineCount(b2) == 1;
    if (b1->dir == 1) {
        const bool rightAndCentre =
            within(b1->xe, b2->xe, h) && within((b1->xs + b1->xe) >> 1, (b2->xs + b2->xe) >> 1, h);
        const bool topAndBottom = within(b1->ys, b2->ys, h) && within(b1->ye, b2->ye, h);
        if (gapsSimilar && (rightAndCentre || topAndBottom)) return 1;
        if (!gapsSimilar) return 0;
        if (single && within(b1->ys, b2->ys, h)) return 1;
        const int h1 = b1->ye - b1->ys, h2 = b2->ye - b2->ys;
        // Multi-line blocks may still pass by centre and height: 200 and 230 differ by 30, which
        // is under a fifth of 230, or 46. A single-line block is refused here.
        if (!within((b1->ys + b1->ye) >> 1, (b2->ys + b2->ye) >> 1, h) ||
            std::abs(h1 - h2) >= 0.2 * std::max(h1, h2) || lineCount(b2) == 1)
            return 0;
        return lineCount(b1) > 1 ? 1 : 0;
    }
    const bool bottomAndCentre =
        within(b1->ye, b2->ye, h) && within((b1->ys + b1->ye) >> 1, (b2->ys + b2->ye) >> 1, h);
    const bool leftAndRight = within(b1->xs, b2->xs, h) && within(b1->xe, b2->xe, h);
    if (gapsSimilar && (bottomAndCentre || leftAndRight)) return 1;
    if (!gapsSimilar) return 0;
    if (single && leftAndRight) return 1;
    const int w1 = b1->xe - b1->xs, w2 = b2->xe - b2->xs;
    if (!within((b1->xs + b1->xe) >> 1, (b2->xs + b2->xe) >> 1, h) ||
        std::abs(w1 - w2) >= 0.2 * std::max(w1, w2) || lineCount(b2) == 1)
        return 0;
    return lineCount(b1) > 1 ? 1 : 0;
}

int extend_same_dan(Elemset* blocks, unsigned* error) {
    return mergeChains(blocks, error);
}

int absorb_small_dan(Elemset* blocks, unsigned* error) {
    return mergeChains(blocks, error);
}

// Fewer than two lines are always small; two are small while they hold at most 100 characters
// together, so 60 + 40 is small and 60 + 41 is not.
int DanIsSmall(const Element* block) {
    if (block->child.count < 2) return 1;
    if (block->child.count != 2) return 0;
    return block->child.items[0]->child.count + block->child.items[1]->child.count <= 100 ? 1 : 0;
}

int DanIsSmallest(const Element* block) {
    return block->child.count < 2 ? 1 : 0;
}

void link_small_dan(Elemset* blocks) {
    linkSmall(blocks, SmallRules::kFirst);
}

void link_small_dan2(Elemset* blocks) {
    linkSmall(blocks, SmallRules::kSecond);
}

void link_small_dan2_tb(Elemset* blocks) {
    linkSmall(blocks, SmallRules::kSecondTb);
}

// Makes no links: it only clears link_h and returns the count.
int link_small_dan_tb(Elemset* set) {
    for (uint16_t i = 0; i < set->count; ++i)
        set->items[i]->link_h = nullptr;
    return set->count;
}

void link_h_near_gyou(Elemset* set) {
    for (uint16_t i = 0; i < set->count; ++i)
        for (Element*& p : set->items[i]->near_gyou_h)
            p = nullptr;
}

void link_v_near_gyou(Elemset* set) {
    for (uint16_t i = 0; i < set->count; ++i)
        for (Element*& p : set->items[i]->near_gyou_v)
            p = nullptr;
}

void extract_link_set(void) {}
void extract_dan_set(void) {}
void select_opt_dan_set(void) {}

int SlantImageCal(const uint8_t* source, uint32_t width, uint32_t height, uint8_t** destination,
                  uint16_t* newHeight, int mode, double slope) {
    static constexpr double kPi = 3.14159265359;
    // Other modes switch to the perpendicular direction: 0.1 becomes about -10. Going through the
    // angle avoids dividing by a slope of 0.
    if (mode != 1) {
        double theta = std::atan(slope) * 180.0 / kPi;
        theta = slope > 0 ? theta - 90.0 : theta + 90.0;
        slope = std::tan(theta * kPi / 180.0);
    }
    // The roots lose the sign of the slope, hence the two cases in the pixel loop. Slope 0.75
    // gives 0.6 and 0.8.
    const double sn = std::sqrt(slope * slope / (slope * slope + 1.0));
    const double cs = std::sqrt(1.0 / (slope * slope + 1.0));
    // At slope 0.75 a 100 x 200 image needs 60 + 160 = 220 rows. The width is not enlarged, so
    // pixels turned past the side are lost.
    const double turned = double(width) * sn + double(height) * cs;
    const uint64_t e = turned > 0 ? uint64_t(turned) : 0;
    const uint64_t rows = std::max<uint64_t>(height, e);
    // The new height is handed back in 16 bits, so larger results are refused.
    if (rows > 0xFFFF) return 1;
    const size_t rowBytes = (size_t(width) + 7) / 8;
    auto* out = static_cast<uint8_t*>(GR_CALLOC(std::max<size_t>(rows * rowBytes, 1), 1));
    if (!out) return 1;
    // Includes the padding bits of the last byte, so a pixel may land up to 7 columns beyond
    // width.
    const uint64_t columns = uint64_t(rowBytes) * 8;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = source + size_t(y) * rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            if (!((row[x >> 3] >> (7 - (x & 7))) & 1)) continue;
            const double nx = slope >= 0 ? x * cs + y * sn : x * cs - y * sn;
            const double ny = slope >= 0 ? y * cs - x * sn : y * cs + x * sn;
            // Tested before the casts, because converting a negative double to an unsigned integer
            // can be undefined.
            if (nx < 0 || ny < 0) continue;
            const uint64_t cx = uint64_t(nx), cy = uint64_t(ny);
            if (cx >= columns || cy >= rows) continue;
            out[cy * rowBytes + (cx >> 3)] |= uint8_t(0x80 >> (cx & 7));
        }
    }
    // The old buffer is released only now, so a return of 1 leaves *destination as it was. It must
    // be null or a buffer that GR_FREE accepts.
    GR_FREE(*destination);
    *destination = out;
    *newHeight = uint16_t(rows);
    return 0;
}

} // extern "C"
