// Grouping of tidied text lines into blocks: every line is linked to the one line that follows it in
// its block, the chains become blocks, blocks are cut where they would run into another block, and
// blocks of at most four lines are gathered and cut again. Vertical text is turned a quarter turn so
// that its columns are handled as rows.
#include "lineexe/LineBuild.h"
#include "lineexe/LineRecords.h"
#include "regions/ryouiki/LineTidy.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Stands in next and block until they are set. It differs from -1, which in next means that no
// line follows, and from real block numbers, which count up from 0.
constexpr int16_t kUndecided = 0x7FFF;

// For vertical text x runs down the column and y is the negated page x, so the grouping code sees
// columns as rows and the column to the left as the row below.
struct Work {
    int16_t xs, ys, xe, ye;
    int16_t next;  // following line of the block, -1 none
    int16_t block; // block number
};

int height(const Work& w) {
    return w.ye - w.ys;
}

bool overlapX(const Work& a, const Work& b) {
    return a.xs <= b.xe && b.xs <= a.xe;
}

bool overlaps(const Work& a, const Work& b) {
    return a.xs <= b.xe && b.xs <= a.xe && a.ys <= b.ye && b.ys <= a.ye;
}

Work unite(const Work& a, const Work& b) {
    Work u = a;
    u.xs = std::min(a.xs, b.xs);
    u.ys = std::min(a.ys, b.ys);
    u.xe = std::max(a.xe, b.xe);
    u.ye = std::max(a.ye, b.ye);
    return u;
}

// Mode 1 drops a downward candidate when an earlier one overlapping it in x starts higher; mode 2
// drops an upward candidate when a later one overlapping it in x ends lower.
void filedDownUpChange(const std::vector<Work>& w, std::vector<int>& cands, int mode) {
    std::vector<int> kept;
    for (size_t i = 0; i < cands.size(); ++i) {
        const Work& a = w[size_t(cands[i])];
        bool drop = false;
        if (mode == 1) {
            // The comparison runs over the unfiltered list, so a candidate that is itself dropped
            // can still drop others. Equal tops drop neither line, as the test is strict.
            for (size_t j = 0; j < i && !drop; ++j) {
                const Work& g = w[size_t(cands[j])];
                drop = g.xe >= a.xs && a.xe >= g.xs && g.ys < a.ys;
            }
        } else {
            for (size_t j = i + 1; j < cands.size() && !drop; ++j) {
                const Work& g = w[size_t(cands[j])];
                drop = g.xe >= a.xs && a.xe >= g.xs && a.ye < g.ye;
            }
        }
        if (!drop) kept.push_back(cands[i]);
    }
    cands.swap(kept);
}

// Returns the index of the line that continues the block after line k, or -1. Only later indices
// are tried, so links run forward and following them must end.
int16_t successorOf(const std::vector<Work>& w, int k) {
    const Work& line = w[size_t(k)];
    const int h = height(line);
    std::vector<int> below;
    for (int m = k + 1; m < int(w.size()); ++m) {
        // The gap is judged by the smaller height: for 30 and 36 the next line may start from 14
        // above to 39 below the bottom of this one. With a height of zero no gap fits, so the
        // height ratios below never divide by zero.
        const int hm = std::min(h, height(w[size_t(m)]));
        const int dy = w[size_t(m)].ys - line.ye;
        if (-(hm / 2) < dy && dy < 4 * hm / 3) below.push_back(m);
    }
    filedDownUpChange(w, below, 1);
    if (below.empty()) return -1;
    std::vector<int> similar;
    // The list below is kept whole beside this one, because a neighbour of unlike height still
    // counts as an obstacle later. Heights 30 and 44 are alike, 30 and 45 are not.
    for (const int m : below) {
        const float hm = float(height(w[size_t(m)]));
        if (float(h) / hm < 1.5f && hm / float(h) < 1.5f) similar.push_back(m);
    }
    std::vector<int> aligned;
    for (const int m : similar) {
        const Work& c = w[size_t(m)];
        // One line must lie within the other widened by twice the smaller height on both sides.
        // With heights of 30 the margin is 60, so a line at 100 to 500 accepts one at 50 to 540.
        const int s = 2 * std::min(h, height(c));
        if ((line.xs - s < c.xs && c.xe < line.xe + s) || (c.xs - s < line.xs && line.xe < c.xe + s))
            aligned.push_back(m);
    }
    int16_t next = -1;
    // A candidate is refused if the text forks: another line just below overlaps this one in x,
    // or, looking back up from the candidate, a line other than k just above overlaps it in x.
    for (const int g : aligned) {
        for (const int c : below)
            if (c != g && overlapX(w[size_t(c)], line)) return -1;
        const Work& gw = w[size_t(g)];
        std::vector<int> above;
        for (int j = 0; j < g; ++j) {
            const int hm2 = std::min(height(gw), height(w[size_t(j)]));
            const int dy = gw.ys - w[size_t(j)].ye;
            if (-(hm2 / 2) < dy && dy < 4 * hm2 / 3) above.push_back(j);
        }
        filedDownUpChange(w, above, 2);
        bool blocked = false;
        for (const int j : above)
            blocked = blocked || (j != k && overlapX(w[size_t(j)], gw));
        next = blocked ? int16_t(-1) : int16_t(g);
    }
    return next;
}

// Records regrouped by block number (lines of a block in their order) and counted per block.
void regroup(std::vector<Work>& w, std::vector<int16_t>& perBlock) {
    int16_t blocks = 0;
    for (const Work& r : w)
        blocks = std::max<int16_t>(blocks, int16_t(r.block + 1));
    // The sort has to be stable, since the order of the lines inside a block is carried only by
    // their position.
    std::stable_sort(w.begin(), w.end(), [](const Work& a, const Work& b) { return a.block < b.block; });
    perBlock.assign(size_t(blocks), 0);
    for (const Work& r : w)
        ++perBlock[size_t(r.block)];
    perBlock.erase(std::remove(perBlock.begin(), perBlock.end(), int16_t(0)), perBlock.end());
}

// The records must already stand block after block. The counts alone decide the numbers, and
// whatever block held before is overwritten.
void numberBlocks(std::vector<Work>& w, const std::vector<int16_t>& perBlock) {
    size_t at = 0;
    for (size_t b = 0; b < perBlock.size(); ++b)
        for (int16_t i = 0; i < perBlock[b] && at < w.size(); ++i)
            w[at++].block = int16_t(b);
}

// Cuts every block where the growing union of its lines would run into a line of another block.
int textChk(std::vector<Work>& w, std::vector<int16_t>& perBlock) {
    int total = 0;
    for (const int16_t n : perBlock) {
        if (n <= 0) return 1;
        total += n;
    }
    // The counts must cover the records exactly, because the loops below step through w by them.
    // On a return of 1 perBlock is unchanged.
    if (total != int(w.size())) return 1;
    numberBlocks(w, perBlock);
    std::vector<int16_t> out;
    size_t first = 0;
    for (const int16_t n : perBlock) {
        const size_t end = first + size_t(n);
        if (n == 1) {
            out.push_back(1);
            first = end;
            continue;
        }
        int16_t part = 0;
        bool haveU = false;
        Work u{};
        // Records are never moved here, only the counts change. If the third of five lines is the
        // first to run into another block, the block of 5 becomes 2 and 3, provided the later
        // unions stay clear.
        for (size_t i = first; i < end; ++i) {
            Work grown = haveU ? unite(u, w[i]) : w[i];
            // Later lines of the same block that touch the union are taken into it before the
            // test, so a collision they cause is noticed already at line i. It is a single pass
            // over them.
            for (size_t j = i + 1; j < end; ++j)
                if (overlaps(grown, w[j])) grown = unite(grown, w[j]);
            bool intoOther = false;
            // Block numbers stay those set at the start while the cutting goes on, so pieces of
            // the same old block do not count as obstacles to each other.
            for (size_t o = 0; o < w.size() && !intoOther; ++o)
                intoOther = w[o].block != w[i].block && overlaps(grown, w[o]);
            if (!intoOther) {
                u = grown;
                haveU = true;
                ++part;
            } else if (part > 0) {
                // The piece ends before line i, which opens the next piece with its own rectangle
                // only; the lines already gathered no longer weigh on the union.
                out.push_back(part);
                u = w[i];
                haveU = true;
                part = 1;
            } else {
                // With no piece open, line i collides by itself or with the lines it touches, so
                // it becomes a block of its own and the next line starts afresh.
                out.push_back(1);
                haveU = false;
                part = 0;
            }
        }
        if (part > 0) out.push_back(part);
        first = end;
    }
    total = 0;
    for (const int16_t n : out) {
        if (n <= 0) return 1;
        total += n;
    }
    // The new counts replace the old ones only once they are seen to cover all records.
    if (total != int(w.size())) return 1;
    perBlock.swap(out);
    numberBlocks(w, perBlock);
    return 0;
}

// Gathers the lines of the blocks of at most four lines into one block (box by box, from the top)
// and cuts it again where it runs into the other blocks.
int saibunka(std::vector<Work>& w, std::vector<int16_t>& perBlock) {
    // Relies on counts that textChk has accepted: a zero count would make the box below start from
    // a record of the next block.
    numberBlocks(w, perBlock);
    std::vector<Work> boxes;
    for (size_t b = 0, at = 0; b < perBlock.size(); at += size_t(perBlock[b]), ++b) {
        if (perBlock[b] > 4) continue;
        Work box = w[at];
        for (int16_t i = 1; i < perBlock[b]; ++i)
            box = unite(box, w[at + size_t(i)]);
        boxes.push_back(box);
    }
    if (boxes.empty()) return 0;
    std::stable_sort(boxes.begin(), boxes.end(), [](const Work& a, const Work& b) { return a.ys < b.ys; });
    std::vector<bool> small(w.size()), taken(w.size());
    for (size_t b = 0, at = 0; b < perBlock.size(); at += size_t(perBlock[b]), ++b)
        for (int16_t i = 0; i < perBlock[b]; ++i)
            small[at + size_t(i)] = perBlock[b] <= 4;
    std::vector<Work> merged;
    // Boxes are visited from the top, and a box takes all small lines lying fully inside it, also
    // those of another small block. The taken flag keeps a line from being added twice when boxes
    // overlap.
    for (const Work& box : boxes)
        for (size_t i = 0; i < w.size(); ++i)
            if (small[i] && !taken[i] && w[i].xs >= box.xs && w[i].xe <= box.xe && w[i].ys >= box.ys &&
                w[i].ye <= box.ye) {
                taken[i] = true;
                merged.push_back(w[i]);
            }
    // A small line inside no box (cannot happen with boxes of its own block) keeps its place.
    for (size_t i = 0; i < w.size(); ++i)
        if (small[i] && !taken[i]) merged.push_back(w[i]);
    std::vector<Work> records = merged;
    // The gathered lines come first as one block and the larger blocks follow in their old order:
    // counts 2, 7, 3 become 5, 7 before the cutting.
    std::vector<int16_t> out{int16_t(merged.size())};
    for (size_t b = 0, at = 0; b < perBlock.size(); at += size_t(perBlock[b]), ++b) {
        if (perBlock[b] <= 4) continue;
        records.insert(records.end(), w.begin() + long(at), w.begin() + long(at) + perBlock[b]);
        out.push_back(perBlock[b]);
    }
    // The work is done on copies, so a failure leaves the records and counts of the caller in
    // place.
    if (textChk(records, out)) return 1;
    w.swap(records);
    perBlock.swap(out);
    return 0;
}

} // namespace

extern "C" {

// Resets the extent across the reading direction from the character rectangles and leaves the line
// ends alone. Lines without characters keep their extent. Always returns 0.
int line_area_tyousei(TEXT_LINE* lines, int count, int orientation) {
    for (int i = 0; i < count; ++i) {
        TEXT_LINE& l = lines[i];
        if (!l.rects || l.count <= 0) continue;
        uint16_t minX = 0xFFFF, minY = 0xFFFF, maxR = 0, maxB = 0;
        for (int c = 0; c < l.count; ++c) {
            const RECT_NODE& r = l.rects[c];
            minX = std::min<uint16_t>(minX, uint16_t(r.x));
            minY = std::min<uint16_t>(minY, uint16_t(r.y));
            // Far edges get two extra units: a character at y 40 with height 20 gives a bottom of
            // 62.
            maxR = std::max<uint16_t>(maxR, uint16_t(r.x + r.width + 2));
            maxB = std::max<uint16_t>(maxB, uint16_t(r.y + r.height + 2));
        }
        if (orientation == 1) {
            l.top = int16_t(minY);
            l.bottom = int16_t(maxB);
        } else {
            // For vertical text left receives the larger x and right the smaller. line_copy1
            // negates both, which then gives a start below the end.
            l.left = int16_t(maxR);
            l.right = int16_t(minX);
        }
    }
    return 0;
}

// Returns 8 if there is nothing to group, the code of line_align if that fails, and 1 if the block
// counts do not add up. linesPerBlock needs room for one entry per line, since each line may end
// as its own block.
int line_copy1(TEXT_LINE** lines, int* count, int orientation, int, int16_t* leadCount, uint16_t* blockCount,
               int16_t* linesPerBlock, int16_t* tailCount) {
    *leadCount = 0;
    *blockCount = 0;
    *tailCount = 0;
    if (!lines || !*lines || *count <= 0) return 8;
    if (const int rc = line_align(lines, *count, orientation)) return rc;
    TEXT_LINE* a = *lines;
    std::vector<Work> w;
    for (int i = 0; i < *count; ++i) {
        Work r{a[i].left, a[i].top, a[i].right, a[i].bottom, kUndecided, kUndecided};
        // A column with left 300, right 260, top 10 and bottom 500 becomes a row from x 10 to 500
        // and y -300 to -260, so its height is the column width of 40.
        if (orientation != 1)
            r = Work{a[i].top,   int16_t(-a[i].left), a[i].bottom, int16_t(-a[i].right),
                     kUndecided, kUndecided};
        // Only lines of at most 12 in both directions are left out; 13 in one of them is enough to
        // stay.
        if (r.xe - r.xs > 12 || r.ye - r.ys > 12) w.push_back(r);
    }
    if (w.empty()) return 8; // the lines stay as they are
    for (int k = 0; k < int(w.size()); ++k)
        w[size_t(k)].next = successorOf(w, k);
    int16_t blocks = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        if (w[i].block != kUndecided) continue;
        // The walk stops at a line that already has a number, so if two lines share a successor it
        // stays with the chain that reached it first.
        for (int16_t j = int16_t(i); j >= 0 && w[size_t(j)].block == kUndecided; j = w[size_t(j)].next)
            w[size_t(j)].block = blocks;
        ++blocks;
    }
    std::vector<int16_t> perBlock;
    regroup(w, perBlock);
    if (textChk(w, perBlock) || saibunka(w, perBlock)) return 1;
    for (size_t i = 0; i < w.size(); ++i) {
        Work r = w[i];
        // Turns back to page coordinates with left now the smaller x: y -300 to -260 gives left
        // 260 and right 300.
        if (orientation != 1) r = Work{int16_t(-r.ye), r.xs, int16_t(-r.ys), r.xe, r.next, r.block};
        a[i].left = r.xs;
        a[i].top = r.ys;
        a[i].right = r.xe;
        a[i].bottom = r.ye;
    }
    for (size_t b = 0; b < perBlock.size(); ++b)
        linesPerBlock[b] = perBlock[b];
    // The records past the lines that took part leave the count: their characters go with them.
    for (int i = int(w.size()); i < *count; ++i) {
        GR_FREE(a[i].rects);
        a[i].rects = nullptr;
        a[i].count = 0;
    }
    *count = int(w.size());
    *blockCount = uint16_t(perBlock.size());
    return 0;
}

// Tidies the lines, groups them and hands the block counts to layout. Returns -1 for no lines or
// an orientation other than 1 and 2, otherwise 0 or the code of the step that failed.
int LineSeiriCopy(TEXT_LINE** lines, int* count, int orientation, const KeisenList* keisen,
                  const LB* underlines, int underlineCount, DanLayout* layout) {
    // Describes a result without blocks, in which all remaining lines are counted as lead lines.
    // It is called after the tidying steps with the current *count, as they receive the pointer to
    // it.
    auto noBlocks = [&](int lead) {
        layout->leadCount = int16_t(lead);
        layout->blockCount = 0;
        layout->tailCount = 0;
    };
    if (!lines || !*lines || *count <= 0) {
        noBlocks(0);
        return -1;
    }
    const bool withKeisen = keisen && keisen->count > 0;
    if (orientation == 2) {
        if (const int rc = line_seiri_tate(lines, count, 2, underlines, underlineCount)) {
            noBlocks(*count);
            return rc;
        }
        if (withKeisen && *count > 0 && line_seiri_tate_hj(lines, count, keisen->count, keisen->lines)) {
            noBlocks(*count);
            return 1;
        }
    } else if (orientation == 1) {
        if (const int rc = line_seiri_yoko(lines, count, 1)) {
            noBlocks(*count);
            return rc;
        }
        if (withKeisen && *count > 0 && line_seiri_yoko_hj(lines, count, keisen->count, keisen->lines)) {
            noBlocks(*count);
            return 1;
        }
    } else {
        noBlocks(*count);
        return -1;
    }
    // Has to run before line_copy1, which reads the extents set here.
    line_area_tyousei(*lines, *count, orientation);
    // One entry per line is enough for any grouping, and the minimum of 1 avoids an allocation of
    // size zero.
    auto* perBlock = static_cast<int16_t*>(GR_CALLOC(size_t(std::max(*count, 1)), sizeof(int16_t)));
    if (!perBlock) return 1;
    int16_t lead = 0, tail = 0;
    uint16_t blocks = 0;
    const int rc = line_copy1(lines, count, orientation, 1, &lead, &blocks, perBlock, &tail);
    if (rc) {
        GR_FREE(perBlock);
        // Code 8 only means that there was nothing to group, so it is reported as success and
        // layout keeps what it held.
        return rc == 8 ? 0 : rc;
    }
    // The old array is released only after the grouping has succeeded; from here layout owns the
    // new one.
    GR_FREE(layout->linesPerBlock);
    layout->leadCount = lead;
    layout->blockCount = blocks;
    layout->linesPerBlock = perBlock;
    layout->tailCount = tail;
    return 0;
}

} // extern "C"
