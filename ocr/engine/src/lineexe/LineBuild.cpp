// Nearest-neighbour links between label boxes, the text lines made from chains of links, the merge of
// the pieces of one character, reading order and the removal of lines too small to be text.
#include "lineexe/LineBuild.h"

#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a table of label boxes into text lines by way of one RectLink per box. The make_connect
// functions reset the links through initLinks and then record nearest neighbours, each with a
// back-reference stored in the neighbour; copy_index and cut_between_small work on links that
// already exist. make_line takes RectLink::index as the line id of a box, so that field must hold
// the ids before it runs. line_align, dropMarkedLines and up_down_rect_integ replace whole arrays
// on success, so pointers into the old arrays go stale. kNone stands for an absent index or
// distance.
constexpr uint16_t kNone = 0xFFFF;

// Overlapping ranges, where ranges that share only their end pixel relate only by containment.
bool related(int a1, int a2, int b1, int b2) {
    // 0..10 and 10..20 are not related, because 10 < 10 fails and neither contains the other.
    // 10..10 and 0..10 are, through the containment tests, which also keep one-pixel boxes
    // linkable.
    return (a1 < b2 && b1 < a2) || (b1 <= a1 && a2 <= b2) || (a1 <= b1 && b2 <= a2);
}

bool xRelated(const LB& a, const LB& b) {
    return related(a.xs, a.xe, b.xs, b.xe);
}

bool yRelated(const LB& a, const LB& b) {
    return related(a.ys, a.ye, b.ys, b.ye);
}

// The mark is tested by sign. In the side searches a positive mark stops a box from looking for
// neighbours, and any nonzero mark stops it from being chosen, so a negative one may still look.
int signedMark(const LB& l) {
    return static_cast<int32_t>(l.value);
}

using glyphread::lineexe::cutLink;
using Dir = glyphread::lineexe::LinkDir;

// Gap from a to b in the direction, or -1 when b is not a candidate.
int gapTo(const LB& a, const LB& b, Dir d) {
    switch (d) {
    case Dir::Up:
        // The comparison is strict, so a candidate has a gap of at least 1. A box ending at 15
        // above one starting at 20 gives 5.
        return b.ye < a.ys && xRelated(a, b) ? a.ys - b.ye : -1;
    case Dir::Down:
        return a.ye < b.ys && xRelated(a, b) ? b.ys - a.ye : -1;
    case Dir::Left:
        return b.xe < a.xs && yRelated(a, b) ? a.xs - b.xe : -1;
    case Dir::Right:
        return a.xe < b.xs && yRelated(a, b) ? b.xs - a.xe : -1;
    }
    return -1;
}

RectLinkDir& linkOf(RectLink& l, Dir d) {
    return d == Dir::Up ? l.up : d == Dir::Down ? l.down : d == Dir::Left ? l.left : l.right;
}

// Writes i's link in direction d to `best` and the back-reference `back` of best, under the mark rules of
// the side links.
void writeLink(const LB* labels, int i, RectLinkDir& link, uint16_t& back, int best, int gap, bool side) {
    // Leaving early keeps the link as it was, which is kNone after initLinks.
    if (best < 0 || (side && signedMark(labels[best]) != 0)) return;
    link.index = static_cast<uint16_t>(best);
    link.distance = static_cast<uint16_t>(gap);
    // A later box that picks the same neighbour overwrites this, so a back-reference names the
    // last box that chose it and need not match the neighbour's own link.
    back = static_cast<uint16_t>(i);
}

// The back-reference sits on the facing side: if i finds its neighbour above, then i lies below
// that neighbour and goes into fromBelow.
uint16_t& backOf(RectLink& other, Dir d) {
    return d == Dir::Up     ? other.fromBelow
           : d == Dir::Down ? other.fromAbove
           : d == Dir::Left ? other.fromRight
                            : other.fromLeft;
}

// The nearest candidate that `forEach` offers in direction d (first met on equal gaps).
template <typename ForEach>
void searchAmong(const LB* labels, int i, RectLink* links, Dir d, ForEach forEach) {
    const bool side = d == Dir::Left || d == Dir::Right;
    if (side && signedMark(labels[i]) > 0) return;
    // Starting at 65535 rejects gaps that would not fit the 16-bit distance or would look like
    // kNone.
    int best = -1, bestGap = kNone;
    forEach([&](int j) {
        if (j == i) return;
        const int gap = gapTo(labels[i], labels[j], d);
        if (gap >= 0 && gap < bestGap) best = j, bestGap = gap;
    });
    if (best < 0) return;
    // Marks are checked only on the winner. If the nearest box is marked, the side gets no link at
    // all, rather than one to a farther unmarked box, so a marked box blocks the way.
    writeLink(labels, i, linkOf(links[i], d), backOf(links[best], d), best, bestGap, side);
}

void search(const LB* labels, uint16_t count, int i, RectLink* links, Dir d) {
    searchAmong(labels, i, links, d, [count](auto visit) {
        for (int j = 0; j < count; ++j)
            visit(j);
    });
}

// Boxes entered in the 256-pixel cells they cover, in table order within each cell.
struct LinkGrid {
    int columns = 0, rows = 0;
    int* first = nullptr; // per cell: first entry, -1 none
    int* last = nullptr;
    int* next = nullptr; // per entry
    int* box = nullptr;
    bool make(const LB* labels, uint16_t count, int width, int height) {
        // Rounds up, so a width of 600 gives 3 columns. Coordinates past the image fall into the
        // last column or row.
        columns = std::max((width + 255) / 256, 1);
        rows = std::max((height + 255) / 256, 1);
        // Counts the entries before allocating. The clamping must stay the same as in cellColumn
        // and cellRow, or the fill loop below would write past next and box. A box from x 200 to
        // 600 within one row needs 3 entries.
        size_t entries = 0;
        for (int i = 0; i < count; ++i)
            entries += static_cast<size_t>(std::min(labels[i].xe / 256, columns - 1) -
                                           std::min(labels[i].xs / 256, columns - 1) + 1) *
                       static_cast<size_t>(std::min(labels[i].ye / 256, rows - 1) -
                                           std::min(labels[i].ys / 256, rows - 1) + 1);
        const size_t cells = static_cast<size_t>(columns) * rows;
        first = static_cast<int*>(GR_MALLOC(sizeof(int) * cells));
        last = static_cast<int*>(GR_MALLOC(sizeof(int) * cells));
        next = static_cast<int*>(GR_MALLOC(sizeof(int) * std::max<size_t>(entries, 1)));
        box = static_cast<int*>(GR_MALLOC(sizeof(int) * std::max<size_t>(entries, 1)));
        // Arrays that were obtained stay in the members, and the destructor releases them.
        if (!first || !last || !next || !box) return false;
        // Only first needs a starting value, since last[c] is read only after first[c] has been
        // set.
        std::fill(first, first + cells, -1);
        int e = 0;
        for (int i = 0; i < count; ++i)
            for (int cy = cellRow(labels[i].ys); cy <= cellRow(labels[i].ye); ++cy)
                for (int cx = cellColumn(labels[i].xs); cx <= cellColumn(labels[i].xe); ++cx) {
                    const int c = cy * columns + cx;
                    box[e] = i;
                    next[e] = -1;
                    if (first[c] < 0)
                        first[c] = e;
                    else
                        next[last[c]] = e;
                    // Appending at the tail keeps table order within a cell, which decides who
                    // wins on equal gaps.
                    last[c] = e++;
                }
        return true;
    }
    int cellColumn(int x) const { return std::min(x / 256, columns - 1); }
    int cellRow(int y) const { return std::min(y / 256, rows - 1); }
    template <typename Visit> void visitCell(int cx, int cy, Visit visit) const {
        // Lets callers step one cell beyond the grid's edge without checking.
        if (cx < 0 || cy < 0 || cx >= columns || cy >= rows) return;
        for (int e = first[cy * columns + cx]; e >= 0; e = next[e])
            visit(box[e]);
    }
    ~LinkGrid() {
        GR_FREE(first);
        GR_FREE(last);
        GR_FREE(next);
        GR_FREE(box);
    }
};

// Nearest box on one side within the same group, for the line-wise searches.
void searchGroup(const LB* labels, int begin, int end, int k, RectLink* links, Dir d, Dir backSide) {
    const bool side = d == Dir::Left || d == Dir::Right;
    if (signedMark(labels[k]) > 0) return;
    int best = -1, bestGap = kNone;
    for (int j = begin; j < end; ++j) {
        if (j == k) continue;
        const int gap = gapTo(labels[k], labels[j], d);
        if (gap >= 0 && gap < bestGap) best = j, bestGap = gap;
    }
    if (best < 0) return;
    // Vertical writing keeps the next box below in the upper link and the previous one above in the lower.
    RectLinkDir& link = side ? linkOf(links[k], d) : linkOf(links[k], d == Dir::Down ? Dir::Up : Dir::Down);
    // Vertical lines reuse the side fields too: the box below gets k in fromLeft, as its
    // predecessor, and the box above gets k in fromRight.
    uint16_t& back = backSide == Dir::Left ? links[best].fromLeft : links[best].fromRight;
    writeLink(labels, k, link, back, best, bestGap, true);
}

// Sets everything the searches may leave untouched, since they write only when they find a
// neighbour. The saved indices are not set here; copy_index fills them.
void initLinks(const LB* labels, uint16_t count, RectLink* links) {
    for (int i = 0; i < count; ++i) {
        RectLink& l = links[i];
        l.index = static_cast<uint16_t>(i);
        l.number = labels[i].number;
        l.spare = l.fromAbove = l.fromBelow = l.fromLeft = l.fromRight = kNone;
        for (RectLinkDir* d : {&l.up, &l.down, &l.left, &l.right})
            d->index = d->distance = kNone;
    }
}

int16_t s16(int v) {
    return static_cast<int16_t>(v);
}

// Fills a line from the entries accepted by `take`; false when the rectangles cannot be allocated.
template <typename Take>
bool fillLine(TEXT_LINE& line, const LB* labels, uint16_t count, int orientation, Take take) {
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += take(i) ? 1 : 0;
    line.rects =
        n > 0 ? static_cast<RECT_NODE*>(GR_CALLOC(static_cast<size_t>(n), sizeof(RECT_NODE))) : nullptr;
    if (n > 0 && !line.rects) return false;
    // With no accepted entry the line still succeeds, with no rectangles, a count of 0 and the
    // bounds -1, -1, 0, 0.
    int x1 = -1, y1 = -1, x2 = 0, y2 = 0, k = 0;
    for (int i = 0; i < count; ++i) {
        if (!take(i)) continue;
        const LB& l = labels[i];
        RECT_NODE& r = line.rects[k];
        r.x = s16(l.xs);
        r.y = s16(l.ys);
        // Label ends are inclusive, so xs 10 and xe 19 give a width of 10.
        r.width = s16(l.xe - l.xs + 1);
        r.height = s16(l.ye - l.ys + 1);
        r.next = k + 1 < n ? &line.rects[k + 1] : nullptr;
        x1 = k == 0 ? l.xs : std::min<int>(x1, l.xs);
        y1 = k == 0 ? l.ys : std::min<int>(y1, l.ys);
        x2 = std::max<int>(x2, l.xe);
        y2 = std::max<int>(y2, l.ye);
        ++k;
    }
    line.left = s16(x1);
    line.top = s16(y1);
    line.right = s16(x2);
    line.bottom = s16(y2);
    line.count = s16(n);
    line.direction = s16(orientation);
    return true;
}

// Must be run again after lines are copied to another array, because the copied next pointers
// still lead into the old one.
void chain(TEXT_LINE* lines, int count) {
    for (int i = 0; i < count; ++i)
        lines[i].next = i + 1 < count ? &lines[i + 1] : nullptr;
}

// Nonzero means failure, and then *size must not be used. Any orientation other than 1 is measured
// as 2.
int typicalSize(const TEXT_LINE* lines, int orientation, int* size) {
    uint16_t* h = nullptr;
    int largest = 0, peak = 0, lower = 0, upper = 0, error = 0;
    if (size_histo2(lines, &h, &largest, &peak, orientation == 1 ? 1 : 2) != 0) return 1;
    *size = most_freq3(h, largest, peak, &lower, &upper, &error);
    GR_FREE(h);
    return error ? 1 : 0;
}

} // namespace

namespace glyphread::lineexe {

// Removes the link from both ends, but clears the other fields only where they refer to this pair.
// If i points to n while n's back-reference names a third box, that reference stays. Distances and
// saved indices are not touched.
void cutLink(RectLink* links, int i, LinkDir d) {
    RectLink& me = links[i];
    RectLinkDir& link = d == Dir::Up ? me.up : d == Dir::Down ? me.down : d == Dir::Left ? me.left : me.right;
    const uint16_t n = link.index;
    if (n == kNone) return;
    link.index = kNone;
    RectLink& other = links[n];
    // i's back-reference on the same side, n's back-reference and link on the facing side.
    uint16_t& myBack = d == Dir::Up     ? me.fromAbove
                       : d == Dir::Down ? me.fromBelow
                       : d == Dir::Left ? me.fromLeft
                                        : me.fromRight;
    uint16_t& theirBack = d == Dir::Up     ? other.fromBelow
                          : d == Dir::Down ? other.fromAbove
                          : d == Dir::Left ? other.fromRight
                                           : other.fromLeft;
    RectLinkDir& theirLink = d == Dir::Up     ? other.down
                             : d == Dir::Down ? other.up
                             : d == Dir::Left ? other.right
                                              : other.left;
    if (myBack == n) myBack = kNone;
    if (theirBack == i) theirBack = kNone;
    if (theirLink.index == i) theirLink.index = kNone;
}

// Ownership of the rectangles passes to the new array for kept lines and ends here for dropped
// ones. Kept lines hold their order and their numbers. If the allocation fails, the list and the
// count stay as they were.
bool dropMarkedLines(TEXT_LINE** lines, int* count) {
    int kept = 0;
    for (int i = 0; i < *count; ++i)
        kept += (*lines)[i].number != kLineDropped ? 1 : 0;
    // Asks for at least one element, so that dropping every line gives an empty list instead of a
    // zero-size request whose null result would look like a failure.
    auto* fresh =
        static_cast<TEXT_LINE*>(GR_CALLOC(static_cast<size_t>(std::max(kept, 1)), sizeof(TEXT_LINE)));
    if (!fresh) return false;
    TEXT_LINE* old = *lines;
    int k = 0;
    for (int i = 0; i < *count; ++i) {
        if (old[i].number != kLineDropped)
            fresh[k++] = old[i];
        else
            GR_FREE(old[i].rects);
    }
    chain(fresh, kept);
    GR_FREE(old);
    *lines = fresh;
    *count = kept;
    return true;
}

} // namespace glyphread::lineexe

extern "C" {

// This and the three searches below expect links already reset, for they leave a link unchanged
// when nothing is found. The last argument is not used.
void search_up(const LB* labels, uint16_t count, int i, RectLink* links, int) {
    search(labels, count, i, links, Dir::Up);
}
void search_down(const LB* labels, uint16_t count, int i, RectLink* links, int) {
    search(labels, count, i, links, Dir::Down);
}
void search_left(const LB* labels, uint16_t count, int i, RectLink* links, int) {
    search(labels, count, i, links, Dir::Left);
}
void search_right(const LB* labels, uint16_t count, int i, RectLink* links, int) {
    search(labels, count, i, links, Dir::Right);
}

// Compares every box with every other in four directions, so the cost grows with the square of
// count. The reset has to come first, because a search for one box also writes back-references
// into others.
void make_connect(const LB* labels, uint16_t count, RectLink* links, int spare) {
    initLinks(labels, count, links);
    for (int i = 0; i < count; ++i) {
        search_up(labels, count, i, links, spare);
        search_down(labels, count, i, links, spare);
        search_left(labels, count, i, links, spare);
        search_right(labels, count, i, links, spare);
    }
}

// Does the work of make_connect through the grid, looking only in the cells at the box's edge and
// the next ones outward. Neighbours farther away are not found: inside the image the reach varies
// from 256 to 511 pixels with the position in the cell. On equal gaps the first in cell order
// wins, which can differ from make_connect. Returns 1 when the grid cannot be allocated, with all
// links reset.
int make_connect_hs(const LB* labels, uint16_t count, RectLink* links, int, int width, int height) {
    initLinks(labels, count, links);
    LinkGrid grid;
    if (!grid.make(labels, count, width, height)) return 1;
    for (int i = 0; i < count; ++i) {
        const LB& b = labels[i];
        const int c1 = grid.cellColumn(b.xs), c2 = grid.cellColumn(b.xe);
        const int r1 = grid.cellRow(b.ys), r2 = grid.cellRow(b.ye);
        auto rowsOf = [&](int firstRow, int step) {
            // firstRow and step are captured by value because the returned visitor outlives the
            // call to rowsOf.
            return [&, firstRow, step](auto visit) {
                for (int cy : {firstRow, firstRow + step})
                    for (int cx = c1; cx <= c2; ++cx)
                        grid.visitCell(cx, cy, visit);
            };
        };
        auto columnsOf = [&](int firstColumn, int step) {
            return [&, firstColumn, step](auto visit) {
                for (int cy = r1; cy <= r2; ++cy)
                    for (int cx : {firstColumn, firstColumn + step})
                        grid.visitCell(cx, cy, visit);
            };
        };
        searchAmong(labels, i, links, Dir::Up, rowsOf(r1, -1));
        searchAmong(labels, i, links, Dir::Down, rowsOf(r2, 1));
        searchAmong(labels, i, links, Dir::Left, columnsOf(c1, -1));
        searchAmong(labels, i, links, Dir::Right, columnsOf(c2, 1));
    }
    return 0;
}

// Picks the neighbours of one box from candidate lists: upper and lower ones from columnList, side
// ones from rowList. A null list counts as empty, and entries at or above count are skipped.
void search_4houkou_large_fast(const LB* labels, uint16_t count, int i, RectLink* links,
                               const uint16_t* columnList, int columnCount, const uint16_t* rowList,
                               int rowCount) {
    const LB& a = labels[i];
    // Unlike related, this accepts ranges that share just one end pixel.
    auto meets = [](int a1, int a2, int b1, int b2) { return b1 <= a2 && a1 <= b2; };
    struct Best {
        int index = -1, gap = kNone;
    } best[4];
    auto consider = [&](int j, bool column) {
        if (j == i || j >= count) return;
        const LB& b = labels[j];
        const bool xMeet = meets(a.xs, a.xe, b.xs, b.xe), yMeet = meets(a.ys, a.ye, b.ys, b.ye);
        // Replaces the label number set by initLinks with the index of an overlapping box; with
        // several, the last one met stays.
        if (xMeet && yMeet) links[i].number = static_cast<uint16_t>(j);
        auto offer = [&](Dir d, bool ok, int gap) {
            // The slot is chosen by the numeric value of the direction, so the four LinkDir values
            // must stay distinct and within 0 to 3.
            Best& slot = best[static_cast<int>(d)];
            if (ok && gap < slot.gap) slot = {j, gap};
        };
        if (column && xMeet) {
            // Distances here are one larger than those of gapTo: tops at 20 and bottoms at 15 give
            // 6, not 5. The two kinds should not be compared with each other.
            offer(Dir::Up, b.ye < a.ys, a.ys - b.ye + 1);
            offer(Dir::Down, a.ye < b.ys, b.ys - a.ye + 1);
        } else if (!column && yMeet) {
            offer(Dir::Left, b.xe < a.xs, a.xs - b.xe + 1);
            offer(Dir::Right, a.xe < b.xs, b.xs - a.xe + 1);
        }
    };
    for (int k = 0; k < columnCount && columnList; ++k)
        consider(columnList[k], true);
    for (int k = 0; k < rowCount && rowList; ++k)
        consider(rowList[k], false);
    for (Dir d : {Dir::Up, Dir::Down, Dir::Left, Dir::Right}) {
        const Best& b = best[static_cast<int>(d)];
        if (b.index < 0) continue;
        const bool side = d == Dir::Left || d == Dir::Right;
        RectLinkDir& link = linkOf(links[i], d);
        uint16_t& back = backOf(links[b.index], d);
        if (side && signedMark(a) > 0) continue;
        // A marked nearest box resets this side explicitly, whereas writeLink would leave an
        // earlier link standing.
        if (side && signedMark(labels[b.index]) != 0) {
            link.index = link.distance = kNone;
            back = kNone;
            continue;
        }
        link.index = static_cast<uint16_t>(b.index);
        link.distance = static_cast<uint16_t>(std::min(b.gap, 0xFFFF));
        back = static_cast<uint16_t>(i);
    }
}

// The list and count arrays need one element per box, in the order of the label table.
void make_connect_large_fast(const LB* labels, uint16_t count, RectLink* links, uint16_t** columnLists,
                             const uint16_t* columnCounts, uint16_t** rowLists, const uint16_t* rowCounts) {
    initLinks(labels, count, links);
    for (int i = 0; i < count; ++i)
        search_4houkou_large_fast(labels, count, i, links, columnLists[i], columnCounts[i], rowLists[i],
                                  rowCounts[i]);
}

void search_yoko(const LB* labels, int begin, int end, int k, RectLink* links, int) {
    searchGroup(labels, begin, end, k, links, Dir::Right, Dir::Left);
    searchGroup(labels, begin, end, k, links, Dir::Left, Dir::Right);
}

// Down is searched first and fills the up link, then Up fills the down link, with the swap made in
// searchGroup.
void search_Tate(const LB* labels, int begin, int end, int k, RectLink* links) {
    searchGroup(labels, begin, end, k, links, Dir::Down, Dir::Left);
    searchGroup(labels, begin, end, k, links, Dir::Up, Dir::Right);
}

// Mode 0 links along rows, mode 1 along columns, and mode 2 ignores the groups and links in all
// four directions. With any other mode the links are only reset.
void make_connect_link(const LB* labels, uint16_t count, RectLink* links, int groupCount, const int* bounds,
                       int mode) {
    if (mode == 2) {
        make_connect(labels, count, links, 0);
        return;
    }
    initLinks(labels, count, links);
    if (mode != 0 && mode != 1) return;
    for (int g = 0; g < groupCount; ++g) {
        // Groups are half-open index ranges, so bounds needs groupCount + 1 entries and the boxes
        // of a group must be adjacent in the table. {0, 3, 7} means boxes 0 to 2 and 3 to 6.
        // Clamping keeps both ends within the table and an end never before its begin.
        const int begin = std::clamp(bounds[g], 0, static_cast<int>(count));
        const int end = std::clamp(bounds[g + 1], begin, static_cast<int>(count));
        for (int k = begin; k < end; ++k) {
            if (mode == 0)
                search_yoko(labels, begin, end, k, links, 0);
            else
                search_Tate(labels, begin, end, k, links);
        }
    }
}

void make_connectYoko(const LB* labels, uint16_t count, RectLink* links, int groupCount, const int* bounds,
                      int) {
    make_connect_link(labels, count, links, groupCount, bounds, 0);
}

// Takes a snapshot that survives cutLink, which resets index but not saved.
void copy_index(RectLink* links, uint16_t count) {
    for (int i = 0; i < count; ++i)
        for (RectLinkDir* d : {&links[i].up, &links[i].down, &links[i].left, &links[i].right})
            d->saved = d->index;
}

// Cuts links between two boxes that are both small across the link: width counts for up and down,
// height for left and right. Size 40 gives a limit of 10, so boxes 8 and 10 wide, one above the
// other, are separated, while 8 and 11 stay linked. Returns the limit used.
int cut_between_small(RectLink* links, const LB* labels, uint16_t count, int size) {
    // The limit never falls below 4: size 19 gives 4 and size 20 gives 5.
    const int t = size >= 20 ? size / 4 : 4;
    auto width = [&](int i) { return labels[i].xe - labels[i].xs + 1; };
    auto height = [&](int i) { return labels[i].ye - labels[i].ys + 1; };
    for (int i = 0; i < count; ++i) {
        const struct {
            Dir d;
            uint16_t n;
            bool byWidth;
        } dirs[] = {{Dir::Up, links[i].up.index, true},
                    {Dir::Down, links[i].down.index, true},
                    {Dir::Left, links[i].left.index, false},
                    {Dir::Right, links[i].right.index, false}};
        for (const auto& e : dirs) {
            if (e.n == kNone || e.n >= count) continue;
            const bool small =
                e.byWidth ? width(i) <= t && width(e.n) <= t : height(i) <= t && height(e.n) <= t;
            if (small) cutLink(links, i, e.d);
        }
    }
    return t;
}

// Builds one line per id by collecting the boxes whose links[i].index equals it. Each id costs two
// passes over the table, and an id that no box carries still yields an empty line.
int make_line(const RectLink* links, const LB* labels, uint16_t count, const uint16_t* lineIds, int lineCount,
              TEXT_LINE* lines, int orientation) {
    for (int li = 0; li < lineCount; ++li) {
        // The low 15 bits are the id to match; the top bit is a flag passed on in the line's
        // number. As entry 3, 0x8005 collects boxes with index 5 and gets the number 0x8003.
        const uint16_t key = lineIds[li] & 0x7FFF;
        TEXT_LINE& line = lines[li];
        if (!fillLine(line, labels, count, orientation, [&](int i) { return links[i].index == key; })) {
            // The walk follows next from the first line, and the failing line's next has not been
            // set yet. It must be null on entry for the walk to stop there, so the array has to
            // arrive zeroed.
            for (TEXT_LINE* done = lines; done; done = done->next) {
                GR_FREE(done->rects);
                done->rects = nullptr;
            }
            return 1;
        }
        line.number = li | (lineIds[li] & 0x8000);
        line.next = li + 1 < lineCount ? &lines[li + 1] : nullptr;
    }
    return 0;
}

// Puts every box into a single line that the caller then owns. On failure it returns 0x10001 and
// leaves *out null; a count of 0 gives an empty line and success.
int make_oneline(const LB* labels, uint16_t count, TEXT_LINE** out, int orientation) {
    *out = nullptr;
    auto* line = static_cast<TEXT_LINE*>(GR_CALLOC(1, sizeof(TEXT_LINE)));
    if (!line) return 0x10001;
    if (!fillLine(*line, labels, count, orientation, [](int) { return true; })) {
        GR_FREE(line);
        return 0x10001;
    }
    *out = line;
    return 0;
}

// Merges rectangles that overlap along the writing direction, y for direction 2 and x otherwise.
// The rectangles must lie in one array of count nodes, since they are copied as a block. The
// line's own bounds are not changed, and on failure the line keeps its old rectangles.
int up_down_rect_integ(TEXT_LINE* line) {
    const int n = line->count;
    if (n <= 0 || !line->rects) return 0;
    auto* sorted = static_cast<RECT_NODE*>(GR_MALLOC(sizeof(RECT_NODE) * static_cast<size_t>(n)));
    if (!sorted) return 1;
    std::memcpy(sorted, line->rects, sizeof(RECT_NODE) * static_cast<size_t>(n));
    const bool byY = line->direction == 2;
    auto start = [byY](const RECT_NODE& r) { return byY ? r.y : r.x; };
    std::sort(sorted, sorted + n,
              [&](const RECT_NODE& a, const RECT_NODE& b) { return start(a) < start(b); });
    int groups = 0;
    for (int i = 0; i < n;) {
        RECT_NODE head = sorted[i];
        int x2 = head.x + head.width - 1, y2 = head.y + head.height - 1;
        int j = i + 1;
        // The end grows with each merge, so pieces can join through one another. A first piece
        // over x 10..19 takes one starting at 19 but not one starting at 20, unless an earlier
        // merge has moved the end.
        for (; j < n && start(sorted[j]) <= (byY ? y2 : x2); ++j) {
            const RECT_NODE& r = sorted[j];
            // Only the cross axis needs a minimum, because sorting already makes head the earliest
            // start.
            if (byY)
                head.x = std::min(head.x, r.x);
            else
                head.y = std::min(head.y, r.y);
            x2 = std::max(x2, r.x + r.width - 1);
            y2 = std::max(y2, r.y + r.height - 1);
        }
        head.width = s16(x2 - head.x + 1);
        head.height = s16(y2 - head.y + 1);
        // Writing into the array being read is possible because groups never exceeds i, so unread
        // entries are not overwritten.
        sorted[groups++] = head;
        i = j;
    }
    auto* fresh =
        static_cast<RECT_NODE*>(GR_REALLOC(sorted, sizeof(RECT_NODE) * static_cast<size_t>(groups)));
    // After a failed shrink the old block is still valid and still owned here.
    if (!fresh) {
        GR_FREE(sorted);
        return 1;
    }
    // The pointers are set only now, because the reallocation may have moved the nodes.
    for (int g = 0; g < groups; ++g) {
        fresh[g].next = g + 1 < groups ? &fresh[g + 1] : nullptr;
        fresh[g].prev = nullptr;
    }
    GR_FREE(line->rects);
    line->rects = fresh;
    line->count = s16(groups);
    return 0;
}

// Orders by top edge, then from left to right.
int sortbystringy_x(const void* a, const void* b) {
    const auto* p = static_cast<const TEXT_LINE*>(a);
    const auto* q = static_cast<const TEXT_LINE*>(b);
    return p->top != q->top ? p->top - q->top : p->left - q->left;
}

int sortbystringxLR(const void* a, const void* b) {
    const auto* p = static_cast<const TEXT_LINE*>(a);
    const auto* q = static_cast<const TEXT_LINE*>(b);
    return p->right != q->right ? p->right - q->right : p->left - q->left;
}

// Swapping the arguments reverses the order, so lines run from the rightmost to the leftmost, as
// vertical columns are read.
int sortbystringx(const void* a, const void* b) {
    return sortbystringxLR(b, a);
}

int sortbystringy(const void* a, const void* b) {
    const auto* p = static_cast<const TEXT_LINE*>(a);
    const auto* q = static_cast<const TEXT_LINE*>(b);
    return p->top != q->top ? p->top - q->top : p->bottom - q->bottom;
}

// Sorts across the writing direction, cuts the result into bands of aligned lines and sorts each
// band along the direction. The line structures move to a new array together with their
// rectangles, so only the old array itself is freed. On failure the old list stays in place.
int line_align(TEXT_LINE** lines, int count, int orientation) {
    if (count <= 0 || !*lines) return 0;
    int s = 0;
    if (typicalSize(*lines, orientation, &s) != 0) return 1;
    const int e = s / 2;
    auto* fresh = static_cast<TEXT_LINE*>(GR_MALLOC(sizeof(TEXT_LINE) * static_cast<size_t>(count)));
    if (!fresh) return 1;
    std::memcpy(fresh, *lines, sizeof(TEXT_LINE) * static_cast<size_t>(count));
    const bool horizontal = orientation == 1;
    auto byCmp = [](int (*cmp)(const void*, const void*)) {
        return [cmp](const TEXT_LINE& a, const TEXT_LINE& b) { return cmp(&a, &b) < 0; };
    };
    std::sort(fresh, fresh + count, byCmp(horizontal ? sortbystringy_x : sortbystringx));
    auto alike = [&](const TEXT_LINE& a, const TEXT_LINE& b) {
        // Both edges must agree. With a typical size of 30, e is 15, so tops 100 and 110 with
        // bottoms 130 and 138 belong together.
        return horizontal ? std::abs(a.top - b.top) < e && std::abs(a.bottom - b.bottom) < e
                          : std::abs(a.left - b.left) < e && std::abs(a.right - b.right) < e;
    };
    for (int begin = 0; begin < count;) {
        int end = begin + 1;
        // Each line is compared with the one before it, not with the first of the band, so a band
        // can drift: tops 100, 110 and 120 form one band at e = 15 if their bottoms also agree.
        while (end < count && alike(fresh[end - 1], fresh[end]))
            ++end;
        std::sort(fresh + begin, fresh + end, byCmp(horizontal ? sortbystringxLR : sortbystringy));
        begin = end;
    }
    chain(fresh, count);
    GR_FREE(*lines);
    *lines = fresh;
    return 0;
}

// Returns 0 when small lines are gone or there were none, 1 when the new array cannot be
// allocated, and 8 when the list is empty or nothing would remain; in that last case the list is
// left alone.
int remove_small_string2(TEXT_LINE** lines, int* count, int size, int) {
    if (*count <= 0 || !*lines) return 8;
    // Size 65 gives 6 and size 30 gives the minimum of 4. At a limit of 6, a line of 6 by 6 pixels
    // is dropped and one of 7 by 2 stays, as one long side is enough.
    const int t = std::max(4, static_cast<int>(size * 0.1));
    auto keep = [&](int i) {
        const TEXT_LINE& l = (*lines)[i];
        return l.right - l.left + 1 > t || l.bottom - l.top + 1 > t;
    };
    int kept = 0;
    for (int i = 0; i < *count; ++i)
        kept += keep(i) ? 1 : 0;
    if (kept == 0) return 8;
    if (kept == *count) return 0;
    // Kept lines are numbered by their old position, so dropping the middle one of three leaves
    // the numbers 0 and 2.
    for (int i = 0; i < *count; ++i)
        (*lines)[i].number = keep(i) ? i : glyphread::lineexe::kLineDropped;
    return glyphread::lineexe::dropMarkedLines(lines, count) ? 0 : 1;
}

// Tells whether b continues a along the slant, with b expected after a: to the right for
// orientation 1, below for 2. An overlap or another orientation gives 0.
int isSameLine(const TEXT_LINE* a, const TEXT_LINE* b, int orientation, double slant) {
    constexpr double kQuarterPi = 0.7853982, kHalfPi = 1.57079632675;
    if (orientation == 1) {
        // A slant beyond 45 degrees either way counts as none for horizontal text.
        const double t = slant >= -kQuarterPi && slant <= kQuarterPi ? std::tan(slant) : 0.0;
        const int dx = b->left - a->right;
        if (dx < 0) return 0;
        const int o = static_cast<int>(t * dx);
        // Both edges may miss the expected place by less than a fortieth of the gap. A gap of 200
        // allows 4 pixels but not 5, and a gap of 0 never passes.
        return std::abs(b->top - (a->top + o)) * 40 < dx && std::abs(b->bottom - (a->bottom + o)) * 40 < dx;
    }
    if (orientation == 2) {
        // For vertical text t is the sideways shift per pixel downward, measured from the
        // vertical. A slant of 80 degrees gives about 0.176, so 17 pixels over a gap of 100, and
        // -80 degrees gives -17. Slants within 45 degrees of horizontal count as upright.
        double t = 0;
        if (slant >= kQuarterPi)
            t = std::tan(kHalfPi - slant);
        else if (slant <= -kQuarterPi)
            t = std::tan(std::fabs(slant) - kHalfPi);
        const int dy = b->top - a->bottom;
        if (dy < 0) return 0;
        const int o = static_cast<int>(t * dy);
        return std::abs(b->left - (a->left + o)) * 40 < dy && std::abs(b->right - (a->right + o)) * 40 < dy;
    }
    return 0;
}

} // extern "C"
