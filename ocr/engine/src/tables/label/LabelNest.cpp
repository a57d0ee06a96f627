/*
 * Works out which other components lie inside each label's rectangle, so that the label's own ink
 * can be separated from theirs. lbl2 makes a bordered page copy and orders the labels by area;
 * slb_search then divides them into singles and piled labels with lists of the rectangles they
 * meet. pileSet goes from small to large and writes the items of piled labels: references to
 * finished labels where possible, otherwise parts and regions found by relabelling smaller
 * rectangles in child, child2 and child_tnsk. These recursions share the label stack, item buffer
 * and label image held in Nest.
 */
#include "tables/label/LabelNest.h"

#include "glyphread/Memory.h"
#include "tables/label/Contour.h"
#include "tables/label/Lbefs.h"
#include "tables/label/QuickSort.h"
#include "tables/label/TableLabel.h"

#include <algorithm>
#include <cstring>

using namespace glyphread::tables;

extern "C" {
// Positions 1..n hold label numbers by ascending area, while sort_area is indexed by label number
// and is not reordered. Both are global state read by the sort, the rectangle index, slb_search
// and pileSet, so two runs must not overlap in time.
int32_t* sort_label = nullptr;
int32_t* sort_area = nullptr;
}

namespace {

// A labelling into the stack at base writes records base..base + 524288 at most.
constexpr int32_t kStackTop = kLblStackRecords - 524289;
// Parts whose rectangle with margins is larger are decomposed by contour tracing.
constexpr int32_t kLabelImageArea = 16384;

// data() and traced pass the address of x1 to functions that read or write four integers, so the
// members must remain four int32_t in the order x1, y1, x2, y2.
struct Rect {
    int32_t x1, y1, x2, y2;
    bool operator==(const Rect&) const = default;
    const int32_t* data() const { return &x1; }
};

Rect rectOf(const LB32& l) {
    return {lbX1(l), lbY1(l), lbX2(l), lbY2(l)};
}
Rect rectOf(const KKRECTS& k) {
    return {k.x1, k.y1, k.x2, k.y2};
}

// Bounds are inclusive, so sharing a single pixel row or column is enough: 0..5 meets 5..9 but not
// 6..9.
bool meets(const Rect& a, const Rect& b) {
    return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}
// Equal rectangles count as inside each other, so each of two such labels lists the other as
// contained.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.x1 >= outer.x1 && inner.x2 <= outer.x2 && inner.y1 >= outer.y1 && inner.y2 <= outer.y2;
}

// Adds 1 for a shared left edge, 2 for right, 4 for top and 8 for bottom. A piece in the top left
// corner gives 5, one touching no edge gives 0, and 15 means that s spans the whole part.
int32_t edgeMask(const Rect& s, const Rect& part) {
    return (s.x1 == part.x1 ? 1 : 0) | (s.x2 == part.x2 ? 2 : 0) | (s.y1 == part.y1 ? 4 : 0) |
           (s.y2 == part.y2 ? 8 : 0);
}

// A label image with the page coordinates of its top-left pixel.
struct LabelView {
    const int32_t* data = nullptr;
    int32_t ox = 0, oy = 0, w = 0, h = 0;
    // Takes page coordinates. Positions outside the view, or a view without data, read as 0, so
    // callers can scan without clipping and never see a mark there.
    int32_t at(int32_t x, int32_t y) const {
        if (!data || x < ox || y < oy || x >= ox + w || y >= oy + h) return 0;
        return data[static_cast<size_t>(y - oy) * w + (x - ox)];
    }
};

// The state of one pile_set run.
struct Nest {
    uint8_t* image;
    int32_t rowbits, rowCount;
    uint8_t* save;
    int32_t* rows;
    int32_t* labelimg;
    void* work;
    // Shared by the recursion levels: a labelling at base is read back from base + 1 to base +
    // count, and a deeper call starts above the records its callers still need.
    LB32* stack;
    KKRECTS* kk;
    PRECT2_ITEM* items;
    int32_t itemCount = 0;
    const int32_t* list = nullptr; // the piled label's list
    Rect R{};                      // the piled label's rectangle

    bool push(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d, int32_t flag, int32_t level) {
        if (itemCount >= kLblItemBuffer) return false;
        PRECT2_ITEM& it = items[itemCount++];
        it.w[0] = static_cast<int16_t>(a);
        it.w[1] = static_cast<int16_t>(b);
        it.w[2] = static_cast<int16_t>(c);
        it.w[3] = static_cast<int16_t>(d);
        it.kind = static_cast<uint8_t>(kind);
        it.flag = static_cast<uint8_t>(flag);
        it.level = static_cast<uint8_t>(level);
        // The write that fills the last slot is already reported as a failure, so a successful run
        // holds at most kLblItemBuffer - 1 items.
        return itemCount <= kLblItemBuffer - 1;
    }
    bool pushRect(int32_t kind, const Rect& r, int32_t flag, int32_t level) {
        return push(kind, r.x1, r.y1, r.x2, r.y2, flag, level);
    }
    // The listed label whose rectangle is r, or 0.
    int32_t listedWith(const Rect& r) const {
        // The list ends at 0, which is no label number. Matching goes by rectangle because
        // relabelled records carry numbers of their own, unrelated to those of the table.
        for (const int32_t* p = list; p && *p; ++p)
            if (rectOf(kk[*p]) == r) return *p;
        return 0;
    }
    bool doneListed(const Rect& r) const {
        const int32_t l = listedWith(r);
        return l && kk[l].done;
    }
    int32_t label2(const Rect& r, int32_t base, int32_t* count) {
        if (base > kStackTop) return -1;
        return partlb2(image, rowbits, save, rows, work, count, stack, base, r.data());
    }
    // Traces on the whole page copy and not within the part, so a piece cut off by a part's edge
    // still yields the rectangle of its full component. Comparing that with R decides whether the
    // piece belongs to the piled label.
    Rect traced(int32_t x, int32_t y, int32_t dir, int32_t turn) const {
        Rect t{};
        rectangle(image, rowbits, rowCount, x, y, dir, turn, &t.x1);
        return t;
    }
};

int32_t child(Nest& n, const Rect& r, int32_t level, int32_t s, int32_t limit, const LabelView& view);

// A pixel of label i of the view on an edge it shares with the part, with the trace's direction and
// turn; false when the edge holds none.
bool traceStart(const LabelView& v, int32_t i, const Rect& part, int32_t mask, int32_t* px, int32_t* py,
                int32_t* dir, int32_t* turn) {
    // For masks 1 and 2 the piece does not reach the top of the part, so the first hit going down
    // has a pixel above it that is not its own; direction 4 points back to it. The turn is
    // mirrored between left and right.
    auto column = [&](int32_t x, int32_t d, int32_t t) {
        for (int32_t y = part.y1; y <= part.y2; ++y)
            if (v.at(x, y) == i) {
                *px = x, *py = y, *dir = d, *turn = t;
                return true;
            }
        return false;
    };
    auto row = [&](int32_t y, bool fromRight, bool top) {
        const int32_t d = fromRight ? 6 : 2;
        // The turn depends on both the edge and the side the scan comes from: top from the right
        // -1, top from the left 1, bottom from the right 1, bottom from the left -1.
        const int32_t t = (d == 6) == top ? -1 : 1;
        for (int32_t k = 0; k <= part.x2 - part.x1; ++k) {
            const int32_t x = fromRight ? part.x2 - k : part.x1 + k;
            if (v.at(x, y) == i) {
                *px = x, *py = y, *dir = d, *turn = t;
                return true;
            }
        }
        return false;
    };
    if (mask == 1) return column(part.x1, 4, -1);
    if (mask == 2) return column(part.x2, 4, 1);
    const bool top = mask == 4 || mask == 5 || mask == 6;
    // With masks 5 and 9 the piece touches the left edge but not the right one, so a scan from the
    // right stops beside a pixel within the part that is not its own.
    if (row(top ? part.y1 : part.y2, mask == 5 || mask == 9, top)) return true;
    // Masks without the bottom edge (3 and 7) hold no pixel there: take another edge they share.
    return ((mask & 1) && column(part.x1, 4, -1)) || ((mask & 2) && column(part.x2, 4, 1)) ||
           ((mask & 4) && row(part.y1, false, true));
}

// Renumbers the sub-labels of the part that are pieces of the piled label's own component above
// count; returns count when any was renumbered, else 0.
int32_t jm_set(Nest& n, int32_t* labelimg, const LB32* sub, int32_t count, const Rect& part) {
    LabelView v{labelimg, part.x1, part.y1, part.x2 - part.x1 + 1, part.y2 - part.y1 + 1};
    // New numbers start above count, so they cannot collide with sub-labels still to be tested,
    // and a comparison with count is enough to recognise a mark. With count = 3 the first own
    // piece becomes 4 and the next 5.
    int32_t mark = count;
    for (int32_t i = 1; i <= count; ++i) {
        const Rect s = rectOf(sub[i]);
        const int32_t mask = edgeMask(s, part);
        // A sub-label touching no edge is complete within the part, and one with mask 15 has the
        // part's own rectangle; neither is examined as a cut-off piece.
        if (mask == 0 || mask == 15) continue;
        int32_t px, py, dir, turn;
        if (!traceStart(v, i, part, mask, &px, &py, &dir, &turn)) continue;
        if (!(n.traced(px, py, dir, turn) == n.R)) continue;
        ++mark;
        for (int32_t y = s.y1; y <= s.y2; ++y)
            for (int32_t x = s.x1; x <= s.x2; ++x) {
                int32_t& l = labelimg[static_cast<size_t>(y - part.y1) * v.w + (x - part.x1)];
                if (l == i) l = mark;
            }
    }
    return mark > count ? count : 0;
}

// The piled label's component extends beyond g, so ink of it inside g must cross this outline.
// Reading the four edges is therefore enough.
bool borderMarked(const LabelView& v, const Rect& g, int32_t limit) {
    for (int32_t x = g.x1; x <= g.x2; ++x)
        if (v.at(x, g.y1) > limit || v.at(x, g.y2) > limit) return true;
    for (int32_t y = g.y1; y <= g.y2; ++y)
        if (v.at(g.x1, y) > limit || v.at(g.x2, y) > limit) return true;
    return false;
}

// Sub-parts of the part enclosed on all four sides by one mark become regions, decomposed in turn.
int32_t child2(Nest& n, const Rect& g, int32_t limit, const LabelView& v, int32_t level, int32_t base) {
    int32_t u = 0;
    if (n.label2(g, base, &u) < 0) return -1;
    for (int32_t j = 1; j <= u; ++j) {
        const Rect s = rectOf(n.stack[base + j]);
        auto inColumn = [&](int32_t x, int32_t m) {
            for (int32_t y = s.y1; y <= s.y2; ++y)
                if (v.at(x, y) == m) return true;
            return false;
        };
        auto inRow = [&](int32_t y, int32_t m) {
            for (int32_t x = s.x1; x <= s.x2; ++x)
                if (v.at(x, y) == m) return true;
            return false;
        };
        int32_t tested = 0;
        for (int32_t y = s.y1; y <= s.y2; ++y) {
            const int32_t m = v.at(s.x1, y);
            // tested skips the repeats in a run of one mark down the left column, so the other
            // three edges are searched once per run.
            if (m <= limit || m == tested) continue;
            tested = m;
            if (!inColumn(s.x2, m) || !inRow(s.y1, m) || !inRow(s.y2, m)) continue;
            // The region brings page pixels back inside the part pushed earlier, and the recursion
            // then lists what is foreign within it.
            if (!n.pushRect(kLblItemKindRegion, s, 0, level)) return -1;
            // Passing the view and its limit on keeps child from refilling the shared label image
            // while this loop still reads it.
            if (child(n, s, level + 1, base + u, limit, v) < 0) return -1;
            // One enclosing mark is enough; continuing could push the same region again.
            break;
        }
    }
    return 0;
}

// Decomposition by contour tracing, for parts too large for a label image.
int32_t child_tnsk(Nest& n, const Rect& g, int32_t level, int32_t s) {
    if (s > 524288) return -1;
    // The part comes first because the regions below restore pixels inside the rectangle it
    // clears. Levels go up in turn: the part at level, own regions at level + 1, foreign
    // components inside those at level + 2 through the recursion.
    if (!n.pushRect(kLblItemKindPart, g, 0, level)) return -1;
    int32_t u = 0;
    if (n.label2(g, s, &u) < 0) return -1;
    auto tracedOf = [&](const Rect& r, Rect* out) {
        // Without a usable start on the top row the answer is false. An edge piece is then
        // skipped, while a component inside a region is treated as foreign.
        const int32_t x = x_adr_search(n.image, n.rowbits, n.rowCount, r.data());
        if (x < r.x1) return false;
        *out = n.traced(x, r.y1, 6, 1);
        return true;
    };
    for (int32_t j = 1; j <= u; ++j) {
        const Rect sub = rectOf(n.stack[s + j]);
        const int32_t mask = edgeMask(sub, g);
        if (mask < 1 || mask > 14) continue;
        Rect t{};
        if (!tracedOf(sub, &t) || !(t == n.R)) continue;
        if (!n.pushRect(kLblItemKindRegion, sub, 0, level + 1)) return -1;
        int32_t v = 0;
        // These labels go above the u records which the outer loop still reads, and the recursion
        // in turn starts above both sets.
        if (n.label2(sub, s + u, &v) < 0) return -1;
        for (int32_t c = 1; c <= v; ++c) {
            const Rect comp = rectOf(n.stack[s + u + c]);
            if (comp == sub) continue;
            Rect ct{};
            // A component that traces back to R is the piled label's own ink, so it stays in the
            // region without an item.
            if (tracedOf(comp, &ct) && ct == n.R) continue;
            if (child_tnsk(n, comp, level + 2, s + u + v) < 0) return -1;
        }
    }
    return 0;
}

// Decomposes rectangle r at the given level; the stack holds the caller's labels up to s. With a
// mark limit, view is the label image whose marks above it are pieces of the piled label.
int32_t child(Nest& n, const Rect& r, int32_t level, int32_t s, int32_t limit, const LabelView& view) {
    if (s > 524288) return -1;
    int32_t t = 0;
    if (n.label2(r, s, &t) < 0) return -1;
    // With fewer than two components in the rectangle there is nothing to separate, and no item is
    // written.
    if (t < 2) return 0;
    for (int32_t gi = 1; gi <= t; ++gi) {
        const Rect g = rectOf(n.stack[s + gi]);
        if (g == r) continue;
        // Labels are handled by ascending area, so a listed label that is done has its result
        // already and can be stored as a reference, its number replacing the coordinates. A listed
        // label not yet done falls through and becomes a part.
        if (const int32_t listed = n.listedWith(g); listed && n.kk[listed].done) {
            if (!n.push(kLblItemKindRef, 0, 0, 0, 0, n.kk[listed].leaf, level)) return -1;
            setLblItemLabel(n.items[n.itemCount - 1], listed);
            continue;
        }
        int32_t p = limit, u = 0;
        LabelView v = view;
        // The call from pileSet comes without marks and has to look for them here; calls through
        // child2 bring a limit and reuse the view they were given.
        if (limit == 0) {
            if (s + t > 524287) return -1;
            if (n.label2(g, s + t, &u) < 0) return -1;
            bool analyse = false;
            for (int32_t j = 1; j <= u && u >= 2 && !analyse; ++j) {
                const Rect sub = rectOf(n.stack[s + t + j]);
                // Marks are worked out only if g holds a component that is neither g itself nor
                // the rectangle of a finished listed label.
                analyse = !(sub == g) && !n.doneListed(sub);
            }
            if (analyse) {
                // Counts 2 extra rows and 14 extra columns: 100 x 100 gives 102 * 114 = 11628 and
                // uses the label image, 128 x 128 gives 130 * 142 = 18460 and goes to child_tnsk,
                // which pushes the part itself.
                if ((g.y2 - g.y1 + 3) * (g.x2 - g.x1 + 15) > kLabelImageArea) {
                    if (child_tnsk(n, g, level, s + t) < 0) return -1;
                    continue;
                }
                int32_t count = 0;
                if (s + t > kStackTop || partlb3(n.image, n.rowbits, n.save, n.labelimg, n.work, &count,
                                                 n.stack, s + t, &g.x1) < 0)
                    return -1;
                // From here p divides ordinary sub-labels from marks and v covers just g. A later
                // part of this loop may refill the label image, so v is good for this pass only.
                if (const int32_t m = jm_set(n, n.labelimg, n.stack + s + t, count, g); m) {
                    p = m;
                    v = LabelView{n.labelimg, g.x1, g.y1, g.x2 - g.x1 + 1, g.y2 - g.y1 + 1};
                }
            }
        }
        // The flag is 1 only for a first-level part in which the labelling above found a single
        // component.
        if (!n.pushRect(kLblItemKindPart, g, u == 1 && level == 1 ? 1 : 0, level)) return -1;
        // Starting at s + t overwrites the sub-labels of the analysis, which are no longer needed,
        // and keeps the t records this loop still reads.
        if (p != 0 && borderMarked(v, g, p) && child2(n, g, p, v, level + 1, s + t) < 0) return -1;
    }
    return 0;
}

// The zeroed words matter as well as the kind, since mem_count stops at a first word of 0.
PRECT2_ITEM terminator() {
    PRECT2_ITEM it{};
    it.kind = kLblItemKindEnd;
    return it;
}

int32_t pileSet(Nest& n, int32_t count, LBPILE* piles, PRECT2* prect2, int32_t* stored) {
    *stored = 0;
    // Going by ascending area finishes smaller labels before larger ones that may refer to them.
    // Singles are passed over, as slb_search has already marked them done.
    for (int32_t idx = 1; idx <= count; ++idx) {
        const int32_t lab = sort_label[idx];
        if (!piles[lab].piled) continue;
        KKRECTS& k = n.kk[lab];
        // The record is counted before its items exist and items is set to null first, so after a
        // failure the count still covers what lbl2_free has to release.
        PRECT2& p = prect2[(*stored)++];
        p.no = lab;
        p.x1 = k.x1, p.y1 = k.y1, p.x2 = k.x2, p.y2 = k.y2;
        p.items = nullptr;
        const int32_t* list = piles[lab].list;
        int32_t len = 0;
        bool allDone = true;
        for (; list && list[len]; ++len)
            allDone = allDone && n.kk[list[len]].done;
        // When the listed labels are all finished no labelling is needed: the list itself becomes
        // references at level 1, including labels that merely overlap this one.
        if (allDone) {
            p.items = static_cast<PRECT2_ITEM*>(GR_MALLOC(sizeof(PRECT2_ITEM) * (len + 1)));
            if (!p.items) return -1;
            for (int32_t i = 0; i < len; ++i) {
                PRECT2_ITEM& it = p.items[i];
                it = PRECT2_ITEM{};
                setLblItemLabel(it, list[i]);
                it.kind = kLblItemKindRef;
                it.flag = n.kk[list[i]].leaf;
                it.level = 1;
            }
            p.items[len] = terminator();
            k.leaf = 0;
        } else {
            n.itemCount = 0;
            n.list = list;
            n.R = rectOf(k);
            if (child(n, n.R, 1, 0, 0, LabelView{}) < 0) return -1;
            if (n.itemCount > 0) {
                p.items = static_cast<PRECT2_ITEM*>(GR_MALLOC(sizeof(PRECT2_ITEM) * (n.itemCount + 1)));
                if (!p.items) return -1;
                std::memcpy(p.items, n.items, sizeof(PRECT2_ITEM) * n.itemCount);
                p.items[n.itemCount] = terminator();
                k.leaf = 0;
            } else {
                // The decomposition found nothing to remove, so items stays null and the label is
                // a leaf.
                k.leaf = 1;
            }
        }
        // From now on larger labels may refer to this one.
        k.done = 1;
    }
    return *stored;
}

} // namespace

extern "C" void lbt_quick_sort(int32_t first, int32_t last) {
    moduleQuickSort(first, last, sort_label, [](int32_t label) { return sort_area[label]; });
}

namespace {

// The labels by the grid cells their rectangles cover, so that the labels meeting a rectangle are
// found without comparing every pair.
struct RectIndex {
    static constexpr int32_t kCell = 32;
    int32_t cols = 0, rows = 0;
    size_t* start = nullptr; // cols x rows + 1 offsets into entries
    size_t* cursor = nullptr;
    int32_t* entries = nullptr;
    int32_t* stamp = nullptr; // the label last compared with, per label
    int32_t* pos = nullptr;   // position in the sorted order, per label
    ~RectIndex() {
        GR_FREE(start);
        GR_FREE(cursor);
        GR_FREE(entries);
        GR_FREE(stamp);
        GR_FREE(pos);
    }
    size_t cell(int32_t cx, int32_t cy) const { return static_cast<size_t>(cy) * cols + cx; }
    // A label is visited once per cell it covers, so it can turn up repeatedly: x 20..70 with y
    // 0..10 covers cells 0, 1 and 2 of the top row.
    template <typename F> void cellsOf(const Rect& r, F f) const {
        for (int32_t cy = r.y1 / kCell; cy <= r.y2 / kCell; ++cy)
            for (int32_t cx = r.x1 / kCell; cx <= r.x2 / kCell; ++cx)
                f(cell(cx, cy));
    }
    bool build(const LB32* table, int32_t n) {
        int32_t maxX = 0, maxY = 0;
        for (int32_t k = 1; k <= n; ++k) {
            maxX = std::max(maxX, lbX2(table[k]));
            maxY = std::max(maxY, lbY2(table[k]));
        }
        cols = maxX / kCell + 1;
        rows = maxY / kCell + 1;
        const size_t cells = static_cast<size_t>(cols) * rows;
        start = static_cast<size_t*>(GR_CALLOC(cells + 1, sizeof(size_t)));
        cursor = static_cast<size_t*>(GR_MALLOC(sizeof(size_t) * cells));
        stamp = static_cast<int32_t*>(GR_CALLOC(static_cast<size_t>(n) + 1, sizeof(int32_t)));
        pos = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * (static_cast<size_t>(n) + 1)));
        if (!start || !cursor || !stamp || !pos) return false;
        // Counts are stored one place up so that the running sum below turns them into offsets:
        // counts 2, 0, 3 become 0, 2, 2, 5, and cell c owns entries start[c] up to start[c + 1] -
        // 1.
        for (int32_t k = 1; k <= n; ++k)
            cellsOf(rectOf(table[k]), [&](size_t c) { ++start[c + 1]; });
        for (size_t c = 0; c < cells; ++c) {
            start[c + 1] += start[c];
            // start[c] is final here, because the previous round has already added to it.
            cursor[c] = start[c];
        }
        entries = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * std::max<size_t>(start[cells], 1)));
        if (!entries) return false;
        for (int32_t k = 1; k <= n; ++k)
            cellsOf(rectOf(table[k]), [&](size_t c) { entries[cursor[c]++] = k; });
        // pos is the inverse of sort_label, which must therefore be filled and sorted before build
        // runs.
        for (int32_t a = 1; a <= n; ++a)
            pos[sort_label[a]] = a;
        return true;
    }
};

} // namespace

extern "C" int32_t slb_search(const LB32* table, int32_t n, KKRECTS* kkrects, LBPILE* piles,
                              LBSINGLE* singles, int32_t* scratch1, int32_t* scratch2) {
    RectIndex index;
    if (!index.build(table, n)) return -1;
    int32_t single = 0;
    for (int32_t a = 1; a <= n; ++a) {
        const int32_t lab = sort_label[a];
        const Rect r = rectOf(table[lab]);
        KKRECTS& k = kkrects[lab];
        k.no = lab;
        k.x1 = static_cast<uint16_t>(r.x1), k.y1 = static_cast<uint16_t>(r.y1);
        k.x2 = static_cast<uint16_t>(r.x2), k.y2 = static_cast<uint16_t>(r.y2);
        LBPILE& p = piles[lab];
        p.no = lab;
        p.piled = 0;
        p.ncontain = 0;
        p.list = nullptr;
        // Every label whose rectangle meets this one, in the sorted order, those inside it first.
        int32_t met = 0;
        index.cellsOf(r, [&](size_t c) {
            for (size_t e = index.start[c]; e < index.start[c + 1]; ++e) {
                const int32_t other = index.entries[e];
                // Stamps start at 0 and labels at 1, so no reset is needed between labels: a
                // neighbour met again through a second shared cell already carries lab and is
                // skipped.
                if (other == lab || index.stamp[other] == lab) continue;
                index.stamp[other] = lab;
                if (meets(r, rectOf(table[other]))) scratch2[met++] = other;
            }
        });
        // The cells deliver neighbours in grid order; sorting by pos restores the area order,
        // which both groups below then keep.
        std::sort(scratch2, scratch2 + met,
                  [&](int32_t x, int32_t y) { return index.pos[x] < index.pos[y]; });
        int32_t in = 0, meet = 0;
        // The split works in place: meet never exceeds i, so no entry of scratch2 is overwritten
        // before it is read.
        for (int32_t i = 0; i < met; ++i) {
            const int32_t other = scratch2[i];
            if (inside(rectOf(table[other]), r))
                scratch1[in++] = other;
            else
                scratch2[meet++] = other;
        }
        // A label that meets no other rectangle needs no decomposition, so it is done from the
        // outset.
        if (met == 0) {
            LBSINGLE& s = singles[single++];
            s.no = lab;
            s.x1 = k.x1, s.y1 = k.y1, s.x2 = k.x2, s.y2 = k.y2;
            k.done = k.leaf = 1;
            continue;
        }
        p.list = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * (in + meet + 1)));
        if (!p.list) return -1;
        std::memcpy(p.list, scratch1, sizeof(int32_t) * in);
        std::memcpy(p.list + in, scratch2, sizeof(int32_t) * meet);
        p.list[in + meet] = 0;
        p.piled = 1;
        p.ncontain = static_cast<int16_t>(in);
        k.done = k.leaf = 0;
    }
    return single;
}

// Serves a caller that has itself prepared the bordered copy, the sorted labels and the results of
// slb_search. rowbits and rowCount are those of the copy; the result is the number of records, or
// -1.
extern "C" int32_t pile_set(uint8_t* copy, int32_t* labelimg, void* work, int32_t rowbits, int32_t rowCount,
                            int32_t n, uint8_t* save, int32_t* rows, LB32* stack, KKRECTS* kkrects,
                            LBPILE* piles, PRECT2* prect2, PRECT2_ITEM* items) {
    Nest nest{copy, rowbits, rowCount, save, rows, labelimg, work, stack, kkrects, items};
    int32_t stored = 0;
    return pileSet(nest, n, piles, prect2, &stored);
}

extern "C" int32_t partlb2(uint8_t* image, int32_t rowbits, uint8_t* save, int32_t* rows, void* work,
                           int32_t* count, LB32* stack, int32_t base, const int32_t* rect) {
    const int32_t x1 = rect[0], y1 = rect[1], x2 = rect[2], y2 = rect[3];
    // The two-row labeller reads its rows over whole bytes and expects them clear.
    const int32_t from = (x1 / 8) * 8, to = ((x2 + 1) / 8) * 8 + 7;
    for (int32_t r = 0; r < 2; ++r)
        std::memset(rows + static_cast<size_t>(r) * rowbits + from, 0, sizeof(int32_t) * (to - from + 1));
    // The window reaches one row above and below the rectangle and one column to its right, which
    // is why the page copy needs its blank border. rstrlb gets the same window and save buffer and
    // runs before the result is looked at, so a failed labelling passes through it too.
    initlb3_xy(image, rowbits, x1, y1 - 1, x2 + 1, y2 + 1, save);
    int32_t err = 0;
    const int32_t got = lbefs_xy(image, rows, static_cast<uint8_t*>(work), rowbits, x1, y1 - 1, x2 + 1,
                                 y2 + 1, count, stack + base, &err);
    rstrlb(image, rowbits, x1, y1 - 1, x2 + 1, y2 + 1, save);
    return got < 0 ? -1 : 0;
}

extern "C" int32_t partlb3(uint8_t* image, int32_t rowbits, uint8_t* save, int32_t* labelimg, void* work,
                           int32_t* count, LB32* stack, int32_t base, const int32_t* rect) {
    const int32_t x1 = rect[0], y1 = rect[1], x2 = rect[2], y2 = rect[3];
    initlb3_xy(image, rowbits, x1, y1 - 1, x2 + 1, y2 + 1, save);
    const int32_t got =
        newlb_xy(image, labelimg, work, rowbits, x1, y1 - 1, x2 + 1, y2 + 1, count, stack + base);
    rstrlb(image, rowbits, x1, y1 - 1, x2 + 1, y2 + 1, save);
    if (got < 0) return -1;
    // From (w + 1) x (h + 2) with the frame to w x h.
    const int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
    // Row r moves from (r + 1) * (w + 1) to r * w, which lies before the rows still to be read, so
    // ascending order loses nothing. With w = 3, row 1 goes from cell 8 to cell 3.
    for (int32_t r = 0; r < h; ++r)
        std::memmove(labelimg + static_cast<size_t>(r) * w, labelimg + static_cast<size_t>(r + 1) * (w + 1),
                     sizeof(int32_t) * w);
    return 0;
}

// dy may be negative: lbl2 shifts by 1 to match the page copy and by -1 to undo it.
extern "C" void lbtbl_yadr_plus(LB32* table, int32_t n, int32_t dy) {
    for (int32_t k = 1; k <= n; ++k) {
        table[k].ys = static_cast<uint32_t>(lbY1(table[k]) + dy);
        table[k].ye = static_cast<uint32_t>(lbY2(table[k]) + dy);
    }
}

extern "C" void lbl2_yadr_plus(KKRECTS* kkrects, PRECT2* prect2, LBSINGLE* singles, int32_t n,
                               int32_t singleCount, int32_t pileCount, int32_t dy) {
    for (int32_t k = 1; k <= n; ++k) {
        kkrects[k].y1 = static_cast<uint16_t>(kkrects[k].y1 + dy);
        kkrects[k].y2 = static_cast<uint16_t>(kkrects[k].y2 + dy);
    }
    for (int32_t i = 0; i < singleCount; ++i) {
        singles[i].y1 = static_cast<uint16_t>(singles[i].y1 + dy);
        singles[i].y2 = static_cast<uint16_t>(singles[i].y2 + dy);
    }
    for (int32_t i = 0; i < pileCount; ++i) {
        PRECT2& p = prect2[i];
        p.y1 = static_cast<uint16_t>(p.y1 + dy);
        p.y2 = static_cast<uint16_t>(p.y2 + dy);
        for (PRECT2_ITEM* it = p.items; it && it->kind != kLblItemKindEnd; ++it) {
            // The words of a reference hold a label number, which the shift would change into
            // another one.
            if (it->kind == kLblItemKindRef) continue;
            it->w[1] = static_cast<int16_t>(it->w[1] + dy);
            it->w[3] = static_cast<int16_t>(it->w[3] + dy);
        }
    }
}

// Source row y becomes row y + 1, and each row gains a clear byte on the right: a 16 x 10 image
// with 2-byte rows turns into 12 rows of 3 bytes. The width must be a multiple of 8.
extern "C" void cpy_init_img(const uint8_t* image, int32_t width, int32_t height, uint8_t* copy) {
    const int32_t src = width / 8, dst = src + 1;
    std::memset(copy, 0, static_cast<size_t>(dst) * (height + 2));
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(copy + static_cast<size_t>(y + 1) * dst, image + static_cast<size_t>(y) * src,
                    static_cast<size_t>(src));
}

// Gives 0 for a point outside the inclusive rectangle, 2 on a corner, 8 elsewhere on an edge and
// 32 inside. For 0, 0, 10, 10 the point (10, 10) gives 2, (10, 4) gives 8 and (4, 4) gives 32.
extern "C" int32_t slb_check(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py) {
    if (px < x1 || px > x2 || py < y1 || py > y2) return 0;
    const bool xEdge = px == x1 || px == x2, yEdge = py == y1 || py == y2;
    if (xEdge && yEdge) return 2;
    return xEdge || yEdge ? 8 : 32;
}

// piles counts from 1 and prect2 from 0. Pointers are set to null after release, so a repeated
// call does not release the same block twice.
extern "C" void lbl2_free(LBPILE* piles, int32_t n, PRECT2* prect2, int32_t pileCount) {
    for (int32_t k = 1; piles && k <= n; ++k) {
        GR_FREE(piles[k].list);
        piles[k].list = nullptr;
    }
    for (int32_t i = 0; prect2 && i < pileCount; ++i) {
        GR_FREE(prect2[i].items);
        prect2[i].items = nullptr;
    }
}

extern "C" int32_t lbl2(const uint8_t* image, const void*, int32_t* labelimg, int32_t* rows, void* work,
                        int32_t width, int32_t height, int32_t n, LB32* table, LB32* stack, KKRECTS* kkrects,
                        LBPILE* piles, LBSINGLE* singles, PRECT2* prect2, PRECT2_ITEM* items,
                        int32_t* scratch1, int32_t* scratch2, int32_t* singleCount, int32_t* pileCount) {
    *singleCount = 0;
    *pileCount = 0;
    // rows has to hold two rows of the copy, each width + 8 cells long, because partlb2 clears and
    // uses both. The height limit keeps the shifted y values within the 16 bits of the rectangle
    // records.
    if (!image || width <= 0 || width % 8 || height <= 0 || n < 0 || 2 * (width + 8) > kLblRowBufferInts ||
        height + 2 > 0xFFFF)
        return kLblFailed;
    // Done before the first allocation, so that lbl2_free finds either null or a list of this run
    // wherever a later step fails.
    for (int32_t k = 1; k <= n; ++k)
        piles[k].list = nullptr;
    // For the widths let through this equals width / 8 + 1, the row length cpy_init_img writes.
    const int32_t rowBytes = (width + 15) / 8;
    const size_t bytes = static_cast<size_t>(height + 2) * rowBytes;
    auto* copy = static_cast<uint8_t*>(GR_MALLOC(bytes));
    auto* save = static_cast<uint8_t*>(GR_MALLOC(bytes));
    int32_t *ownLabels = nullptr, *ownAreas = nullptr;
    // Arrays installed from outside are used as they are. Otherwise temporary ones serve this
    // call, and the globals return to null at the end so that they do not point at released
    // memory.
    const bool ownSort = !sort_label || !sort_area;
    if (ownSort) {
        ownLabels = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * (n + 1)));
        ownAreas = static_cast<int32_t*>(GR_MALLOC(sizeof(int32_t) * (n + 1)));
        sort_label = ownLabels;
        sort_area = ownAreas;
    }
    int32_t result = kLblFailed;
    if (copy && save && sort_label && sort_area) {
        // Page row 0 is row 1 of the copy, so the table moves down by one, and what is derived
        // from it until the shift back is in the copy's coordinates.
        lbtbl_yadr_plus(table, n, 1);
        cpy_init_img(image, width, height, copy);
        for (int32_t i = 1; i <= n; ++i) {
            sort_label[i] = i;
            sort_area[i] = (lbX2(table[i]) - lbX1(table[i]) + 1) * (lbY2(table[i]) - lbY1(table[i]) + 1);
        }
        // Must come before slb_search, whose index and lists follow this order.
        lbt_quick_sort(1, n);
        const int32_t single = slb_search(table, n, kkrects, piles, singles, scratch1, scratch2);
        if (single >= 0) {
            *singleCount = single;
            Nest nest{copy, rowBytes * 8, height + 2, save, rows, labelimg, work, stack, kkrects, items};
            if (pileSet(nest, n, piles, prect2, pileCount) >= 0) result = 0;
        }
        lbtbl_yadr_plus(table, n, -1);
        // The shift is undone after a failure as well. kkrects is completely filled only when
        // slb_search succeeded, so otherwise 0 takes the place of n.
        lbl2_yadr_plus(kkrects, prect2, singles, single >= 0 ? n : 0, *singleCount, *pileCount, -1);
    }
    if (ownSort) {
        sort_label = nullptr;
        sort_area = nullptr;
    }
    GR_FREE(ownLabels);
    GR_FREE(ownAreas);
    GR_FREE(copy);
    GR_FREE(save);
    // The lists and items stay allocated after success and failure alike, until lbl2_free releases
    // them.
    return result;
}
