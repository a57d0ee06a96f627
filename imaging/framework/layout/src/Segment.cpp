// Text-block segmentation: component boxes, grouping of small components, the page's average
// character size, classification, tables and frames, recursive block splitting, line search by
// row histograms, reading order and blank-line counting.
#include "qv/layout/Segment.h"

#include "EngineLog.h"
#include "UnionFind.h"
#include "qv/layout/LayoutParams.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

namespace {

// The values are bit flags, so writeRects can pick a kind with a mask. kFigure holds two bits, 32
// and 4, which no other kind uses, so a mask of one kind never selects another.
enum Kind : uint32_t {
    kDust = 256,
    kTallOther = 512,
    kChar = 64,
    kHSep = 8,
    kVSep = 16,
    kFigure = 36,
    kOther = 128,
};

// Corners are inclusive, so a width is x2 - x1 + 1. Boxes are dropped by clearing valid rather
// than erased, which keeps indices and pointers to the others usable during a pass.
struct Box {
    Box(int ax1, int ay1, int ax2, int ay2) : x1(ax1), y1(ay1), x2(ax2), y2(ay2) {}
    int x1, y1, x2, y2;
    int valid = 1;
    int small = 0;
    // findLines sets this to -1 when the box has been taken out of the row histogram, and resets
    // it to 0 for the boxes of the block it starts on.
    int group = 0;
    uint32_t kind = 0;
    // Ties the box to the Block of the same number: 3000 at the start of splitting, 3001 and up
    // for parts cut off later, 1 and up once the kept leaves are renumbered, and -1 for a box that
    // was dropped.
    int block = 0;
    long black = 0;
    int size = 0;
    std::vector<uint16_t> colProj, rowProj; // x1..x2 and y1..y2
};

using qv::layout::UnionFind;

// Edges that coincide count as inside, so a box is inside itself; eraseInside has to skip its own
// index for that reason.
bool inside(const Box& in, const Box& out) {
    return in.x1 >= out.x1 && in.x2 <= out.x2 && in.y1 >= out.y1 && in.y2 <= out.y2;
}

struct Block {
    int x1, y1, x2, y2;
    int number;
};

int64_t nowMs() {
    using namespace std::chrono;
    // The steady clock has an arbitrary origin, so a value means something only as a difference
    // from another one.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class Segmenter {
public:
    // seg_main hands out pointers into this vector and into lines and tables, so none of them may
    // grow or shrink while a caller holds the result. format() may still change elements in place.
    std::vector<SEG_BLOCK> blocks;
    std::vector<std::vector<SEG_GYOU>> lines;
    std::vector<SEG_HYOU> tables;
    // When set, boxes are turned by project() and everything from splitting to reading order works
    // in the turned frame, where vertical text lines lie as rows.
    bool vertical = false;

    int32_t run(const ABITMAP& bmp, int dpi, const ARECT& area, LBL_DATA* labels, int direction, int split);
    void format();

private:
    DODIDO_C p_{};
    CABitmap page_;
    int W_ = 0, H_ = 0;   // the page
    // Equal to H_ by W_ when vertical and W_ by H_ otherwise; histograms used in splitting and
    // line search are sized by these, not by the page.
    int FW_ = 0, FH_ = 0; // the working frame
    int A_ = 0;           // average character size
    // Starts just above 3000, the number of the root block, so no part cut off later can share the
    // root's number.
    int counter_ = 3001;
    std::vector<Box> split_; // boxes taking part in splitting and line search
    std::vector<Block> leaves_;

    int hyouKaDouka(const Box& r, Box& innerArea);
    FILE* debugFile(const char* name) const;
    void writeRects(const char* name, const std::vector<Box>& boxes, uint32_t mask) const;
    void writeResults() const;
    void resplitDiagnostics(const Block& blk) const;
    int dpi_ = 0;
    void project(Box& b);
    void foo(Block node, int c, int d, bool retry, int depth);
    std::vector<SEG_GYOU> findLines(const Block& blk);
    void readingOrder(int direction);
};

// Returns null when the file cannot be opened; the callers test for that and close what they get.
FILE* Segmenter::debugFile(const char* name) const {
    const std::string path = qv::layout::engine::debugFilePath(std::string(p_.LOGPATH) + "\\" + name);
    return std::fopen(path.c_str(), "w");
}

// One line a box: its corners at the debug scale (the integer part of 100 / dpi).
void Segmenter::writeRects(const char* name, const std::vector<Box>& boxes, uint32_t mask) const {
    FILE* f = debugFile(name);
    if (!f) return;
    // With inclusive corners the far edge is scaled as (x2 + 1) * k - 1, so the box keeps its last
    // pixel: at 50 dpi k is 2, and columns 3 to 5 become 6 to 11. A mask of 0 writes valid boxes
    // of whatever kind.
    const int k = int(100.0 / double(dpi_));
    for (const Box& b : boxes)
        if (b.valid && (!mask || (b.kind & mask)))
            std::fprintf(f, "%5d%5d%5d%5d\n", b.x1 * k, b.y1 * k, (b.x2 + 1) * k - 1, (b.y2 + 1) * k - 1);
    std::fclose(f);
}

void Segmenter::writeResults() const {
    const int k = int(100.0 / double(dpi_));
    auto line = [k](FILE* f, int x1, int y1, int x2, int y2) {
        std::fprintf(f, "%5d%5d%5d%5d\n", x1 * k, y1 * k, (x2 + 1) * k - 1, (y2 + 1) * k - 1);
    };
    if (FILE* f = debugFile("block.rct")) {
        for (const SEG_BLOCK& b : blocks)
            line(f, b.x1, b.y1, b.x2, b.y2);
        std::fclose(f);
    }
    if (FILE* f = debugFile("gyou.rct")) {
        for (const auto& ls : lines)
            for (const SEG_GYOU& g : ls)
                line(f, g.x1, g.y1, g.x2, g.y2);
        std::fclose(f);
    }
    if (FILE* f = debugFile("info.txt")) {
        // The order matches the index passed to stage() in run(), and each string consumes exactly
        // one int.
        static const char* const kTimes[7] = {"ラベリング    (ms)  %7d\n", "ステップ１    (ms)  %7d\n",
                                              "投影          (ms)  %7d\n", "平均文字サイズ(ms)  %7d\n",
                                              "分割          (ms)  %7d\n", "再分割        (ms)  %7d\n",
                                              "行抽出        (ms)  %7d\n"};
        for (int i = 0; i < 7; ++i)
            std::fprintf(f, kTimes[i], p_.timings[i]);
        std::fprintf(f, "ラベル数      (個)  %7d\n", p_.labelsAll);
        std::fprintf(f, "ラベル数(ゴミ)(個)  %7d\n", p_.labelsKept);
        std::fprintf(f, "ラベル数(文字)(個)  %7d\n", p_.boxesStep1);
        std::fclose(f);
    }
    if (FILE* f = debugFile("hhhh.rct")) {
        for (const SEG_HYOU& t : tables)
            line(f, t.x1, t.y1, t.x2, t.y2);
        std::fclose(f);
    }
}

// The re-split diagnostics: the block's boxes merged into lines, and histograms of their coverage
// and of their left and right edges over the frame's width, written as "hist<n>.csv".
void Segmenter::resplitDiagnostics(const Block& blk) const {
    if (p_.LOG != 1) return; // they show nothing else
    // Works on fresh copies of the corners, so merging here leaves the boxes used for line search
    // untouched.
    std::vector<Box> ls;
    for (const Box& b : split_)
        if (b.valid && b.block == blk.number) ls.push_back(Box(b.x1, b.y1, b.x2, b.y2));
    // One greedy pass: a grows as it absorbs b, so later candidates are compared with the grown
    // box, while those already passed over for this a are not tried again.
    for (size_t i = 0; i < ls.size(); ++i)
        for (size_t j = i + 1; j < ls.size(); ++j) {
            Box &a = ls[i], &b = ls[j];
            if (!a.valid || !b.valid) continue;
            // Comes out zero or negative when the two share no row. The test below compares it
            // with a percentage of the lower box's height, so a small mark beside a tall letter
            // can still join its line.
            const int overlap = std::min(a.y2, b.y2) - std::max(a.y1, b.y1) + 1;
            const int smaller = std::min(a.y2 - a.y1, b.y2 - b.y1) + 1;
            const int dist = std::min(std::abs(a.x1 - b.x2), std::abs(b.x1 - a.x2));
            if (overlap * 100 > p_.GYOU_SIKII2 * smaller && dist < A_) {
                a.x1 = std::min(a.x1, b.x1), a.y1 = std::min(a.y1, b.y1), a.x2 = std::max(a.x2, b.x2),
                a.y2 = std::max(a.y2, b.y2);
                b.valid = 0;
            }
        }
    std::vector<int> cover(size_t(FW_), 0), left(size_t(FW_), 0), right(size_t(FW_), 0);
    for (const Box& l : ls) {
        // Merged lines lower than 70 percent of the smallest character size are left out of the
        // histograms.
        if (!l.valid || l.y2 - l.y1 <= p_.MIN_MJSZ * 70 / 100) continue;
        for (int x = std::max(0, l.x1); x <= std::min(l.x2, FW_ - 1); ++x)
            ++cover[size_t(x)];
        // An edge votes for A_ columns on both sides of itself, so edges that are only roughly
        // aligned still pile up: with A_ = 20, a left edge at 100 raises columns 80 to 120.
        for (int x = std::max(0, l.x1 - A_); x <= std::min(l.x1 + A_, FW_ - 1); ++x)
            ++left[size_t(x)];
        for (int x = std::max(0, l.x2 - A_); x <= std::min(l.x2 + A_, FW_ - 1); ++x)
            ++right[size_t(x)];
    }
    char name[32];
    std::snprintf(name, sizeof name, "hist%d.csv", blk.number);
    if (FILE* f = debugFile(name)) {
        for (int x = 0; x < FW_; ++x)
            std::fprintf(f, "%d,%d,%d\n", cover[size_t(x)], left[size_t(x)], right[size_t(x)]);
        std::fclose(f);
    }
}

// Counts the ink per column and per row of the box, and its total. When vertical, it also rewrites
// the box in the turned frame, so it must run once per box and after all tests that read the page
// by the box's corners: a second call would take turned corners for page ones.
void Segmenter::project(Box& b) {
    b.colProj.assign(size_t(b.x2 - b.x1 + 1), 0);
    b.rowProj.assign(size_t(b.y2 - b.y1 + 1), 0);
    // Sized for the whole page because the counts are read back by page coordinate, not by offset
    // in the box.
    std::vector<uint16_t> cols(size_t(W_), 0), rows(size_t(H_), 0);
    const ARECT2 r{b.x1, b.y1, b.x2, b.y2};
    page_.proj(cols.data(), rows.data(), r);
    b.black = 0;
    for (int x = b.x1; x <= b.x2; ++x)
        b.colProj[size_t(x - b.x1)] = cols[size_t(x)], b.black += cols[size_t(x)];
    for (int y = b.y1; y <= b.y2; ++y)
        b.rowProj[size_t(y - b.y1)] = rows[size_t(y)];
    if (vertical) {
        // Into the turned frame: (x, y) → (y, W − 1 − x).
        Box t = b;
        // With W_ = 100, a box at x 10 to 19, y 30 to 49 becomes x 30 to 49, y 80 to 89. The
        // column counts are reversed, since turned row 80 is page column 19. The copy keeps valid,
        // kind and block.
        t.x1 = b.y1, t.x2 = b.y2, t.y1 = W_ - 1 - b.x2, t.y2 = W_ - 1 - b.x1;
        t.colProj = b.rowProj;
        t.rowProj.assign(b.colProj.rbegin(), b.colProj.rend());
        b = std::move(t);
    }
}

// Judges a large box by its ink. 4 means it is no table and its contents go with it, 512 means
// only the box itself goes, 3 is a frame whose inside is kept and returned in innerArea, and 32 is
// a table. innerArea is written only for 3. Corners must be in the page's frame.
int Segmenter::hyouKaDouka(const Box& r, Box& innerArea) {
    const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    const ARECT2 R{r.x1, r.y1, r.x2, r.y2};
    // More than half black cannot be ruled lines around white cells, so the border tests are
    // skipped.
    if (long(page_.CountBit(R)) > long(w) * h / 2) return 4;
    const int c = p_.HYOU_SEN_HABA, d = std::max(1, p_.HYOU_LENGTH), P = p_.HYOU_WARI;
    std::vector<uint16_t> buf(size_t(std::max(W_, H_)) + 1, 0);
    // Measures how much of a side is ruled. For each piece of d rows it takes the fullest column
    // of the band, then adds these up. A slanted line may thus move to another column from piece
    // to piece and still count in full: an unbroken line beside 100 rows sums to about 100.
    auto sideV = [&](int bx1, int bx2) { // left or right band: pieces of d rows
        long m = 0;
        for (int y = r.y1; y <= r.y2; y += d) {
            const ARECT2 piece{bx1, y, bx2, std::min(r.y2, y + d - 1)};
            page_.proj_x(buf.data(), piece);
            m += *std::max_element(buf.begin() + bx1, buf.begin() + bx2 + 1);
        }
        return m;
    };
    auto sideH = [&](int by1, int by2) {
        long m = 0;
        for (int x = r.x1; x <= r.x2; x += d) {
            const ARECT2 piece{x, by1, std::min(r.x2, x + d - 1), by2};
            page_.proj_y(buf.data(), piece);
            m += *std::max_element(buf.begin() + by1, buf.begin() + by2 + 1);
        }
        return m;
    };
    const long left = sideV(r.x1, std::min(r.x1 + c, r.x2)), right = sideV(std::max(r.x2 - c, r.x1), r.x2);
    const long top = sideH(r.y1, std::min(r.y1 + c, r.y2)), bottom = sideH(std::max(r.y2 - c, r.y1), r.y2);
    // One side ruled over less than P percent of its length is enough to rule out a frame or
    // table.
    if (left < long(h) * P / 100 || right < long(h) * P / 100 || top < long(w) * P / 100 ||
        bottom < long(w) * P / 100) {
        // Looks at the row just outside the box. Ink there must reach a tenth of the page's width,
        // not the box's: 100 pixels on a page 1000 wide. A row beyond the page counts as dark, so
        // a box touching the page's edge gives 512.
        auto darkRow = [&](int y) {
            return y < 0 || y >= H_ || 10 * long(page_.CountBit(ARECT2{r.x1, y, r.x2, y})) >= W_;
        };
        auto darkCol = [&](int x) {
            return x < 0 || x >= W_ || 10 * long(page_.CountBit(ARECT2{x, r.y1, x, r.y2})) >= H_;
        };
        return (darkRow(r.y1 - 1) || darkRow(r.y2 + 1) || darkCol(r.x1 - 1) || darkCol(r.x2 + 1)) ? 512 : 4;
    }
    // A ruled box: the white regions inside it.
    CABitmap inv;
    if (inv.alloc(w, h, 1) != 0) return 4;
    // White pixels are set as ink so that the labelling finds the white regions as components;
    // their rectangles are relative to the box and need r.x1 and r.y1 added.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!page_.getBit(r.x1 + x, r.y1 + y)) inv.pset(x, y, 1UL);
    CLbl_data white;
    if (lbl_main2(inv, &white) != 0) return 4;
    long best = -1;
    int bi = -1;
    for (int64_t i = white.count; i >= 1; --i) {
        const KRECT& k = white.rects[i];
        // A white region reaching the box's edge lies outside the ruling or leaks through it, so
        // it cannot be the framed inside.
        if (k.x1 == 0 || k.y1 == 0 || k.x2 == w - 1 || k.y2 == h - 1) continue;
        const long area = long(k.x2 - k.x1 + 1) * (k.y2 - k.y1 + 1);
        if (area > best) best = area, bi = int(i);
    }
    // A single white region whose rectangle covers over 75 percent makes it a frame, not a table:
    // in a box of 200 by 100, that is more than 15000 of 20000. Smaller cells fall through to 32.
    if (bi > 0 && 75L * w * h < 100 * best) {
        const KRECT& k = white.rects[bi];
        innerArea.x1 = r.x1 + k.x1, innerArea.y1 = r.y1 + k.y1, innerArea.x2 = r.x1 + k.x2,
        innerArea.y2 = r.y1 + k.y2;
        return 3;
    }
    return 32;
}

// Splits a node along empty stretches of its ink profile and recurses, putting the final parts in
// leaves_. c is the number carried by the node's boxes. A negative d looks for empty rows,
// otherwise for empty columns. retry allows one more attempt on the other axis when no cut is
// found.
void Segmenter::foo(Block node, int c, int d, bool retry, int depth) {
    // Taken on each call, even when no cut follows, so numbers are unique but have holes; run()
    // renumbers the kept leaves.
    const int number = counter_++;
    const bool rows = d < 0;
    const int lo = rows ? node.y1 : node.x1, hi = rows ? node.y2 : node.x2;
    const int len = rows ? FH_ : FW_;
    // Indexed by the frame's coordinate, not from the node's start, so nodes and boxes need no
    // offset.
    std::vector<long> prof(size_t(len) + 1, 0);
    // The sign lets a box be taken out again by subtracting exactly what it added, which keeps the
    // profile equal to the sum over the boxes still in the block.
    auto add = [&](const Box& b, int sign) {
        if (rows)
            for (int y = b.y1; y <= b.y2; ++y)
                prof[size_t(y)] += sign * b.rowProj[size_t(y - b.y1)];
        else
            for (int x = b.x1; x <= b.x2; ++x)
                prof[size_t(x)] += sign * b.colProj[size_t(x - b.x1)];
    };
    for (const Box& b : split_)
        if (b.valid && b.block == c) add(b, 1);
    // Dust runs of the profile.
    const int extent = hi - lo + 1;
    const int limit = (rows ? extent < p_.GOMI_PRJ_HIKUI : extent < p_.GOMI_PRJ_SEMAI) ? p_.GOMI_PRJ_HABA1
                                                                                       : p_.GOMI_PRJ_HABA0;
    for (int i = lo; i <= hi;) {
        if (!prof[size_t(i)]) {
            ++i;
            continue;
        }
        int j = i;
        while (j + 1 <= hi && prof[size_t(j + 1)])
            ++j;
        // j - i is the run's length minus one, so runs of up to limit rows or columns count as
        // dust. Removing their boxes widens the gaps around them, which may allow a cut that the
        // dust would have blocked.
        if (j - i < limit)
            for (Box& b : split_) {
                if (!b.valid || b.block != c) continue;
                const int b1 = rows ? b.y1 : b.x1, b2 = rows ? b.y2 : b.x2;
                // When looking at columns, a box with more than 10 black pixels survives even in a
                // thin run; when looking at rows, the ink is not considered.
                if (b2 < i || b1 > j || (!rows && b.black > 10)) continue;
                add(b, -1);
                b.valid = 0;
                // Clearing valid alone would hide the box from splitting; the number -1 also
                // matches no block.
                b.block = -1;
            }
        i = j + 1;
    }
    int first = lo, last = hi;
    while (first <= hi && !prof[size_t(first)])
        ++first;
    while (last >= lo && !prof[size_t(last)])
        --last;
    // An empty profile gives a leaf with the node's corners unchanged. Past the nesting limit the
    // node is trimmed to its ink and kept whole.
    if (first > last || depth > p_.MAX_NEST_LEVEL) {
        if (first <= last) (rows ? node.y1 : node.x1) = first, (rows ? node.y2 : node.x2) = last;
        leaves_.push_back({node.x1, node.y1, node.x2, node.y2, c});
        return;
    }
    (rows ? node.y1 : node.x1) = first;
    (rows ? node.y2 : node.x2) = last;
    // Nodes narrower than this are not cut on either axis, though they are still trimmed to their
    // ink.
    if (node.x2 - node.x1 >= p_.BLOCK_HOSOI) {
        // A percentage of the average character size: with A_ = 20 and a setting of 150, need is
        // 30. As gap is the length minus one, the empty stretch must then be at least 31 long.
        const int need = A_ * (rows ? p_.BLOCK_SIKII_YOKO : p_.BLOCK_SIKII_TATE) / 100;
        for (int i = first; i <= last; ++i) {
            if (prof[size_t(i)]) continue;
            int k = i;
            while (k <= last && !prof[size_t(k)])
                ++k;
            const int gapLast = k - 1, gap = gapLast - i;
            if (gap >= need) {
                // Rows are cut at such a gap without further test. Columns need either a node tall
                // enough or a clearly wider gap, because in a node of few lines an empty column is
                // weak evidence of separate columns.
                const bool cut =
                    rows || node.y2 - node.y1 >= p_.BLOCK_TATE1 * A_ || gap > p_.BLOCK_TATE2 * A_;
                if (cut) {
                    // The stretch up to gapLast is empty, so boxes starting at or after it belong
                    // to the far part and take the new number; the near part keeps c.
                    for (Box& b : split_)
                        if (b.valid && b.block == c && (rows ? b.y1 : b.x1) >= gapLast) b.block = number;
                    Block a = node, z = node;
                    (rows ? a.y2 : a.x2) = i - 1;
                    (rows ? z.y1 : z.x1) = k;
                    // The near part lies before the first sufficient gap, so it goes straight to
                    // the other axis. The far part may hold more gaps on this axis, so it keeps d
                    // and may retry. Depth grows only for the near part. Since negating 0 gives 0,
                    // a zero d is replaced by 1, from which the sign can alternate.
                    foo(a, c, -d == 0 ? 1 : -d, false, depth + 1);
                    foo(z, number, d, true, depth);
                    return;
                }
                break; // only the first gap long enough is looked at
            }
            i = k;
        }
    }
    // The other axis may have a gap, and even without one the node gets trimmed there too. Passing
    // false stops the two axes from calling each other for ever.
    if (retry) {
        foo(node, c, -d == 0 ? 1 : -d, false, depth);
        return;
    }
    leaves_.push_back({node.x1, node.y1, node.x2, node.y2, c});
}

// Finds lines as runs of inked rows, from the top of the block down, so the result is ordered by
// row. Touching lines are parted by taking the boxes that bridge them out of the histogram.
std::vector<SEG_GYOU> Segmenter::findLines(const Block& blk) {
    std::vector<Box*> bs;
    for (Box& b : split_)
        if (b.valid && b.block == blk.number) b.small = 0, bs.push_back(&b);
    // P holds the ink per row and C the number of boxes crossing it; C finds the weakest place in
    // a tall run and P settles where exactly to cut.
    std::vector<long> P(size_t(FH_) + 1, 0), C(size_t(FH_) + 1, 0);
    for (const Box* b : bs)
        for (int y = b->y1; y <= b->y2; ++y)
            P[size_t(y)] += b->rowProj[size_t(y - b->y1)], ++C[size_t(y)];
    struct Run {
        int s, t;
    };
    std::vector<Run> found;
    const int minH = p_.MIN_MJSZ * 70 / 100;
    int start = blk.y1;
    while (found.size() < 120) {
        int s = start;
        while (s <= blk.y2 && !P[size_t(s)])
            ++s;
        if (s > blk.y2) break;
        int t = s;
        while (t + 1 <= blk.y2 && P[size_t(t + 1)])
            ++t;
        // A run lower than 70 percent of the smallest character size is not a line; the search
        // goes on below it.
        if (t - s + 1 < minH) {
            start = t + 1;
            continue;
        }
        // A run over twice the average size probably holds more than one line. The weakest row is
        // sought away from both ends: with A_ = 20 and a run from 100 to 145, v is 14 and rows 114
        // to 131 are tried.
        if (t - s >= 2 * A_) {
            const int v = A_ * 70 / 100;
            int row = -1;
            for (int y = s + v; y <= t - v; ++y)
                if (row < 0 || C[size_t(y)] < C[size_t(row)]) row = y;
            // Too many boxes crossing even the weakest row means real text there, so the run stays
            // one line.
            if (row >= 0 && C[size_t(row)] <= p_.KIRERU_KANA_SIKII) {
                int end = row;
                while (end + 1 <= t - v && C[size_t(end + 1)] == C[size_t(row)])
                    ++end;
                // Among the neighbouring rows with the same box count, the one with the least ink
                // is taken, so few strokes are crossed.
                int cut = row;
                for (int y = row; y <= end; ++y)
                    if (P[size_t(y)] < P[size_t(cut)]) cut = y;
                bool removed = false;
                for (Box* b : bs) {
                    if (b->small == -1 || cut < b->y1 || cut > b->y2 || !b->rowProj[size_t(cut - b->y1)])
                        continue;
                    for (int y = b->y1; y <= b->y2; ++y)
                        P[size_t(y)] -= b->rowProj[size_t(y - b->y1)];
                    b->small = -1;
                    removed = true;
                }
                // Each such pass marks at least one more box with -1 and marked boxes are skipped,
                // so the repetition ends.
                if (removed) continue; // the same start row, on the changed histogram
            }
        }
        found.push_back({s, t});
        start = t + 1;
    }
    std::vector<SEG_GYOU> out;
    for (const Run& r : found) {
        int x1 = 32767, x2 = 0, size = 0;
        // Boxes taken out of the histogram still count here, so one that bridged two lines widens
        // both.
        for (const Box* b : bs)
            if (b->y2 >= r.s && b->y1 <= r.t)
                x1 = std::min(x1, b->x1), x2 = std::max(x2, b->x2), size = std::max(size, b->y2 - b->y1 + 1);
        // The search reads page_, which is never turned, while boxes and rows of a vertical page
        // are; hence it is left to horizontal text.
        if (!vertical && x1 <= x2) {
            // Looks one and a half sizes beyond the line's ends, within the block, for ink whose
            // boxes were dropped earlier: with size 20, up to 30 columns on either side.
            const int u = size * 15 / 10;
            const ARECT2 searched{std::max(x1 - u, blk.x1), r.s, std::min(x2 + u, blk.x2), r.t};
            ARECT2 ink;
            if (page_.gaisetu(ink, searched) == 0) {
                // Ink that reaches the edge of the searched area may run on past it and belong to
                // something else, so on that side the boxes' limit stands.
                if (ink.x1 != searched.x1) x1 = ink.x1;
                if (ink.x2 != searched.x2) x2 = ink.x2;
            }
        }
        out.push_back({int16_t(x1), int16_t(r.s), int16_t(x2), int16_t(r.t), uint16_t(size), 0, 0});
    }
    return out;
}

// A block or table to be put in order: kind is 66 for a block and 72 for a table, and index is its
// place in the matching vector, which survives the sorting.
struct CR {
    int x1, y1, x2, y2, kind, group, index;
};

// Orders records by peeling off the first band. For b below 0, records sharing rows form a band
// and the topmost comes first; above 0, the same with columns and the leftmost. A title over two
// columns: the title is peeled off, the columns share rows, so the retry by columns puts the left
// one first. With b of 0 nothing is joined and records are peeled off one by one from the top.
void foo2(CR* r, int n, int b, bool retry) {
    if (n <= 1) return;
    int first = 0;
    for (int i = 1; i < n; ++i)
        if ((b <= 0 ? r[i].y1 < r[first].y1 : r[i].x1 < r[first].x1)) first = i;
    UnionFind uf{static_cast<size_t>(n)};
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n && b != 0; ++j) {
            const bool overlap = b < 0 ? (r[i].y1 <= r[j].y2 && r[j].y1 <= r[i].y2)
                                       : (r[i].x1 <= r[j].x2 && r[j].x1 <= r[i].x2);
            if (overlap) uf.join(i, j);
        }
    const std::vector<int> g = uf.groups();
    const int keep = g[size_t(first)];
    int members = 0;
    for (int i = 0; i < n; ++i) {
        r[i].group = g[size_t(i)] == keep ? 1 : 0;
        members += r[i].group;
    }
    // The sort must be stable, since records that can't be separated on either axis keep the order
    // they came in.
    std::stable_sort(r, r + n, [](const CR& a, const CR& c) { return a.group > c.group; });
    if (members < n) {
        foo2(r, members, -b, false);
        foo2(r + members, n - members, b, true);
    } else if (retry) {
        // One band holds everything, so the other axis gets one try without a further retry;
        // otherwise the recursion would not end.
        foo2(r, n, -b, false);
    }
}

// Numbers blocks and tables in one common sequence. It must run before the rectangles are turned
// back, as the ordering by rows then also follows the lines of a vertical page.
void Segmenter::readingOrder(int direction) {
    std::vector<CR> recs;
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].order = int16_t(i);
        recs.push_back({blocks[i].x1, blocks[i].y1, blocks[i].x2, blocks[i].y2, 66, 0, int(i)});
    }
    for (size_t i = 0; i < tables.size(); ++i)
        recs.push_back({tables[i].x1, tables[i].y1, tables[i].x2, tables[i].y2, 72, 0, int(i)});
    // Two records of the same kind compare equal, so blocks keep their splitting order and only a
    // table and a block can change places. Such a relation is no strict weak ordering, which
    // std::sort requires; the insertion by neighbouring swaps below copes with it.
    auto cmp = [direction](const CR& a, const CR& b) {
        if (a.kind == b.kind) return 0;
        if (direction > 0)
            return a.y1 != b.y1 ? (a.y1 > b.y1 ? 1 : -1) : (a.x1 > b.x1 ? 1 : a.x1 < b.x1 ? -1 : 0);
        return a.x2 != b.x2 ? (a.x2 < b.x2 ? 1 : -1) : (a.y1 > b.y1 ? 1 : a.y1 < b.y1 ? -1 : 0);
    };
    for (size_t i = 1; i < recs.size(); ++i)
        for (size_t j = i; j > 0 && cmp(recs[j - 1], recs[j]) > 0; --j)
            std::swap(recs[j - 1], recs[j]);
    foo2(recs.data(), int(recs.size()), -std::abs(direction), true);
    for (size_t k = 0; k < recs.size(); ++k) {
        if (recs[k].kind == 66)
            blocks[size_t(recs[k].index)].order = int16_t(k);
        else
            tables[size_t(recs[k].index)].order = int16_t(k);
    }
}

int32_t Segmenter::run(const ABITMAP& bmp, int dpi, const ARECT& area, LBL_DATA* given, int direction,
                       int split) {
    blocks.clear(), lines.clear(), tables.clear();
    vertical = direction < 0;
    p_ = qv::layout::scaledDodidoParameters(dpi);
    dpi_ = std::max(1, dpi);
    int64_t mark = nowMs();
    // Stores the time since the previous call and restarts the clock, so a figure covers whatever
    // ran since then, whichever index is passed.
    auto stage = [&](int i) {
        const int64_t now = nowMs();
        p_.timings[i] = int32_t(now - mark);
        mark = now;
    };
    page_.set(bmp);
    W_ = bmp.width, H_ = bmp.height;
    FW_ = vertical ? H_ : W_;
    FH_ = vertical ? W_ : H_;
    // From origin and size to inclusive corners: x = 10 with w = 100 gives 10 to 109.
    ARECT2 a{area.x, area.y, area.x + area.w - 1, area.y + area.h - 1};
    page_.clip(a);
    // 2. Component boxes.
    CLbl_data own;
    LBL_DATA* labels = given;
    if (!labels) {
        if (int rc = lbl_main2(page_, &own, a); rc != 0) return rc;
        labels = &own;
    }
    const int pdiv = dpi / 100;
    std::vector<Box> boxes;
    // Label rectangles are numbered from 1 to count.
    for (int64_t i = 1; i <= labels->count; ++i) {
        KRECT& k = labels->rects[i];
        const int w = k.x2 - k.x1, h = k.y2 - k.y1;
        // Labels passed in may cover more than the area, so those wholly outside are dropped here;
        // own labels were already searched within it.
        const bool outside = given && (k.x1 > a.x2 || k.x2 < a.x1 || k.y1 > a.y2 || k.y2 < a.y1);
        const bool dust = (w < p_.STEP2_GOMI_WIDTH && h < p_.STEP2_GOMI_HEIGHT) ||
                          (h < p_.STEP2_GOMI_WIDTH && w < p_.STEP2_GOMI_HEIGHT) || (w < pdiv && h < pdiv);
        // Written into the caller's data when labels are passed in.
        k.mark = (outside || dust) ? 1 : 0;
        if (!k.mark) boxes.push_back(Box(k.x1, k.y1, k.x2, k.y2));
    }
    p_.labelsAll = int32_t(labels->count);
    p_.labelsKept = int32_t(boxes.size());
    // From here on, T is the largest extent a box may have and still be grouped.
    stage(0);
    // 4. Step 1: large boxes as they are, small ones grouped when they touch.
    const int T = p_.STEP1_ALPHA * p_.MAX_MJSZ / 100;
    std::vector<Box> step1;
    std::vector<int> small;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const int w = boxes[i].x2 - boxes[i].x1, h = boxes[i].y2 - boxes[i].y1;
        if (w > T || h > T)
            step1.push_back(boxes[i]);
        else
            small.push_back(int(i));
    }
    UnionFind uf(small.size());
    for (size_t i = 0; i < small.size(); ++i) {
        const Box& p = boxes[size_t(small[i])];
        for (size_t j = i + 1; j < small.size(); ++j) {
            const Box& q = boxes[size_t(small[j])];
            // p is at most T high, so a box starting more than T below p's top can't touch it, nor
            // can any later one. This holds only while boxes are ordered by y1, so labels passed
            // in must come in that order too.
            if (q.y1 > std::min(p.y1 + T, H_ - 1)) break; // boxes come by increasing y1
            if (q.x1 <= p.x2 && p.x1 <= q.x2 && q.y1 <= p.y2 && p.y1 <= q.y2) uf.join(int(i), int(j));
        }
    }
    const std::vector<int> g = uf.groups();
    const size_t firstGroup = step1.size();
    for (size_t i = 0; i < small.size(); ++i) {
        const Box& s = boxes[size_t(small[i])];
        const size_t at = firstGroup + size_t(g[i]);
        // Groups must be numbered by first appearance: a new number is then exactly the next free
        // place, and the box pushed here is the one extended below.
        if (at >= step1.size()) step1.push_back(Box(s.x1, s.y1, s.x2, s.y2));
        Box& b = step1[at];
        b.x1 = std::min(b.x1, s.x1), b.y1 = std::min(b.y1, s.y1), b.x2 = std::max(b.x2, s.x2),
        b.y2 = std::max(b.y2, s.y2);
    }
    p_.boxesStep1 = int32_t(step1.size());
    stage(1);
    if (p_.LOG == 1) writeRects("step1.rct", step1, 0);
    // 5. Average character size.
    {
        const int lowH = p_.DEF_MJSZ * 80 / 100, highH = p_.MAX_MJSZ * 120 / 100,
                  bin = std::max(1, p_.MJSZ_HIST_BNKT);
        // Counted heights are at most highH, so the largest index used is highH / bin, which the
        // size covers.
        std::vector<int> hist(size_t(highH / bin + 2), 0);
        for (const Box& b : step1) {
            const int h = b.y2 - b.y1;
            if (h + 1 >= lowH && h < highH) ++hist[size_t((h + 1) / bin)];
        }
        int peak = 0, seen = hist[0];
        for (size_t k = 1; k < hist.size(); ++k) {
            // On a tie the later bin wins, which favours the larger size.
            if (hist[k] >= seen) peak = int(k);
            seen = std::max(seen, hist[k]);
        }
        const int gsize = peak * bin;
        // The window widens the peak's bin by the tolerance: gsize 20, bin 2 and tolerance 3 give
        // 17 and 25, so heights of 18 to 24 are averaged, provided lowH and highH don't narrow it.
        const int lower = std::max(lowH, gsize - p_.MJSZ_HIST_GOSA),
                  upper = std::min(gsize + bin + p_.MJSZ_HIST_GOSA, highH);
        long sum = 0, n = 0;
        for (const Box& b : step1) {
            const int h = b.y2 - b.y1;
            if (lower <= h && h + 1 < upper) sum += h + 1, ++n;
        }
        // Rounded up: heights summing to 61 over 3 boxes give 21. Without a box in the window, the
        // default size stands in.
        A_ = n ? int((sum + n - 1) / n) : p_.DEF_MJSZ;
        p_.averageSize = A_;
    }
    stage(3);
    // 6. Classification, last to first.
    int chars = 0, others = 0;
    // The first matching test decides, so a box under the character limit never becomes a
    // separator, however flat it is. The later limits are multiples of A_, which must be known by
    // now.
    for (size_t ii = step1.size(); ii-- > 0;) {
        Box& b = step1[ii];
        const int w = b.x2 - b.x1, h = b.y2 - b.y1;
        const double aspect = double((h + 1) / (w + 1));
        const int lim = p_.STEP2_ALPHA * p_.MAX_MJSZ / 100;
        if (aspect > p_.STEP2_ASPECT)
            b.kind = kDust;
        else if (w < lim && h < lim)
            b.kind = kChar, ++chars;
        else if (w >= p_.STEP2_SEP_T1 * A_ && h + 1 < p_.STEP2_SEP_T2 * A_)
            b.kind = kHSep;
        else if (h >= p_.STEP2_SEP_T1 * A_ && w + 1 < p_.STEP2_SEP_T2 * A_)
            b.kind = kVSep;
        else if (w >= p_.STEP2_FIG_T1 * A_)
            b.kind = kFigure;
        else if (h >= p_.STEP2_GOMI_AGAIN)
            b.kind = kTallOther;
        else
            b.kind = kOther, ++others;
    }
    if (p_.LOG == 1) {
        writeRects("gomi.rct", step1, kDust);
        writeRects("hsep.rct", step1, kHSep);
        writeRects("vsep.rct", step1, kVSep);
        writeRects("char.rct", step1, kChar);
        writeRects("others.rct", step1, kOther);
        writeRects("zuhyou.rct", step1, kFigure);
    }
    // 7. Tables and frames.
    auto eraseInside = [&](size_t j) {
        for (size_t k = 0; k < step1.size(); ++k)
            if (k != j && step1[k].valid && inside(step1[k], step1[j]))
                step1[k].valid = 0, step1[k].block = -1;
        step1[j].valid = 0;
    };
    for (size_t j = 0; j < step1.size(); ++j) {
        Box& b = step1[j];
        if (b.kind == kFigure || b.kind == kTallOther) {
            Box inner(0, 0, -1, -1);
            const int r = hyouKaDouka(b, inner);
            if (r == 4) {
                eraseInside(j);
            } else if (r == 512) {
                b.valid = 0;
            } else if (r == 3) {
                b.valid = 0;
                for (Box& o : step1)
                    if (o.valid && inside(o, b) &&
                        !(o.x1 <= inner.x2 && inner.x1 <= o.x2 && o.y1 <= inner.y2 && inner.y1 <= o.y2))
                        o.valid = 0, o.block = -1;
            } else if (r == 32) {
                // Past 100 tables a further one is not reported, but its contents are still
                // erased.
                if (tables.size() < 100)
                    tables.push_back({int16_t(b.x1), int16_t(b.y1), int16_t(b.x2), int16_t(b.y2), 0, 0});
                eraseInside(j);
            }
        } else if (b.kind == kHSep || b.kind == kVSep) {
            eraseInside(j);
        }
    }
    // 8, 9.
    if (chars == 0 && others == 0) return 0;
    for (Box& b : step1)
        if (b.valid && (b.kind == kChar || b.kind == kOther)) {
            b.block = 3000;
            project(b);
            // project() must come first, while page_ can still be read by the box's page corners;
            // step1 is not used after this loop.
            split_.push_back(std::move(b));
        }
    stage(2);
    // Tables are turned like the boxes so that reading order can compare them with blocks.
    if (vertical)
        for (SEG_HYOU& t : tables) {
            const SEG_HYOU o = t;
            t.x1 = o.y1, t.x2 = o.y2, t.y1 = int16_t(W_ - 1 - o.x2), t.y2 = int16_t(W_ - 1 - o.x1);
        }
    // 10. Blocks.
    leaves_.clear();
    if (split == 1) {
        counter_ = 3001;
        // Direction 1 starts with empty rows. Direction -1 starts with empty columns of the turned
        // frame, which are rows of the page, so both begin by cutting the page across.
        foo(Block{0, 0, FW_ - 1, FH_ - 1, 3000}, 3000, -direction, true, 0);
        std::vector<Block> kept;
        for (const Block& l : leaves_) {
            const int w = l.x2 - l.x1, h = l.y2 - l.y1;
            const double aspect = w == 0 ? 100.0 : double(h + 1) / double(w + 1);
            // Boxes of a leaf skipped here keep their old number of 3000 or more, which no kept
            // leaf has after renumbering.
            if (w < p_.BLOCK_GOMI_WIDTH || h < p_.BLOCK_GOMI_HEIGHT ||
                (!vertical && aspect > p_.YOKO_BLOCK_ASPECT))
                continue;
            kept.push_back(l);
        }
        for (size_t i = 0; i < kept.size(); ++i) {
            const int renumbered = int(i) + 1;
            for (Box& b : split_)
                if (b.block == kept[i].number) b.block = renumbered;
            kept[i].number = renumbered;
        }
        leaves_ = kept;
        stage(4);
        if (leaves_.empty()) return 0;
        for (const Block& l : leaves_)
            if ((p_.SAI_BNKT == 1 && l.x2 - l.x1 > 20 * A_ && l.y2 - l.y1 > 10 * A_) ||
                p_.SAI_BNKT_KYOUSEI == 1)
                resplitDiagnostics(l);
        stage(5);
    } else {
        // Without splitting, the clipped area is the one block; its number 3000 matches what the
        // boxes were given. It must be turned too, since findLines compares it with turned boxes.
        Block one{a.x1, a.y1, a.x2, a.y2, 3000};
        if (vertical) one = Block{a.y1, W_ - 1 - a.x2, a.y2, W_ - 1 - a.x1, 3000};
        leaves_.push_back(one);
    }
    // 11. Lines.
    for (const Block& l : leaves_) {
        std::vector<SEG_GYOU> found = findLines(l);
        // A block without lines adds to neither vector, which keeps blocks[i] and lines[i] paired.
        if (found.empty()) continue;
        blocks.push_back({int16_t(l.x1), int16_t(l.y1), int16_t(l.x2), int16_t(l.y2), nullptr,
                          uint16_t(found.size()), 0, 0});
        lines.push_back(std::move(found));
    }
    // 12. Reading order, then back to the page's frame.
    readingOrder(direction);
    if (vertical) {
        // The reverse of the turn in project(): with W_ = 100, x 30 to 49, y 80 to 89 becomes x 10
        // to 19, y 30 to 49. The old values are copied first because the parameters are references
        // to the fields being written.
        auto back = [this](int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
            const int ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
            x1 = int16_t(W_ - 1 - oy2), x2 = int16_t(W_ - 1 - oy1), y1 = int16_t(ox1), y2 = int16_t(ox2);
        };
        for (SEG_BLOCK& b : blocks)
            back(b.x1, b.y1, b.x2, b.y2);
        for (auto& ls : lines)
            for (SEG_GYOU& l : ls)
                back(l.x1, l.y1, l.x2, l.y2);
        for (SEG_HYOU& t : tables)
            back(t.x1, t.y1, t.x2, t.y2);
    }
    // Set once lines is complete, so the pointers refer to the final arrays.
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i].lines = lines[i].data();
    stage(6);
    // The object lives on as the result's owner, so the boxes and their projections are let go
    // here.
    split_.clear();
    if (p_.LOG == 1) writeResults();
    return 0;
}

// Estimates the blank lines between neighbouring lines of a block from the distance of their
// centres, less half of both sizes and a margin. With U = 20, M = 10, sizes of 20 and centres at
// 100 and 170, g is 170 - 10 - 120 = 40, giving 2. A block's last line is left as it is.
void Segmenter::format() {
    const int U = std::max(1, p_.FORMAT_GYOUKAN), M = p_.FORMAT_GYOUKAN_M * U / 100;
    for (auto& ls : lines)
        for (size_t i = 0; i + 1 < ls.size(); ++i) {
            SEG_GYOU &a = ls[i], &b = ls[i + 1];
            // Works on page coordinates, after run() has turned lines back. Vertical lines run
            // from right to left, so the earlier line has the larger x and the subtraction below
            // is the other way round.
            const int ca = vertical ? int(unsigned(a.x1 + a.x2) / 2) : int(unsigned(a.y1 + a.y2) / 2);
            const int cb = vertical ? int(unsigned(b.x1 + b.x2) / 2) : int(unsigned(b.y1 + b.y2) / 2);
            const int half = a.size / 2 + b.size / 2;
            const int g = vertical ? ca - M - (cb + half) : cb - M - (ca + half);
            if (g > 0) a.blanks = uint16_t(g / U);
        }
}

} // namespace

extern "C" {

// Runs the segmentation and returns pointers into a Segmenter that the result then owns, so
// seg_free must be called once the result is done with. On failure the result is left untouched.
// Only bitmaps of depth 1 are accepted.
int32_t seg_main(const ABITMAP* bitmap, int32_t dpi, const ARECT* area, LBL_DATA* labels, int32_t direction,
                 int32_t split, SEG_RESULT* result) {
    if (!bitmap || !area || !result || bitmap->depth != 1) return -1;
    auto* s = new (std::nothrow) Segmenter;
    if (!s) return -1;
    int32_t rc;
    try {
        rc = s->run(*bitmap, dpi, *area, labels, direction, split);
    } catch (const std::bad_alloc&) {
        rc = -1;
    }
    if (rc < 0) {
        delete s;
        return rc;
    }
    result->blocks = s->blocks.empty() ? nullptr : s->blocks.data();
    result->nblocks = int32_t(s->blocks.size());
    result->tables = s->tables.empty() ? nullptr : s->tables.data();
    result->ntables = int32_t(s->tables.size());
    result->owner = s;
    return 0;
}

// Destroys the arrays that blocks, their lines and tables point to, so copies of those pointers
// end with it. Zeroing the result makes a second call delete a null pointer, which does nothing.
void seg_free(SEG_RESULT* result) {
    if (!result) return;
    delete static_cast<Segmenter*>(result->owner);
    std::memset(result, 0, sizeof *result);
}

// Fills in the blank counts in place, so they show through the line pointers the caller already
// has. Returns 0 even when there is nothing to format.
int32_t seg_format(SEG_RESULT* result) {
    if (result && result->owner) static_cast<Segmenter*>(result->owner)->format();
    return 0;
}
}
