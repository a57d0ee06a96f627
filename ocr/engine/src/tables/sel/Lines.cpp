/*
 * Turns traced segments into ruled lines, ranks the lines, measures their thickness on the page
 * and folds together pieces of one line. The two chaining functions store the line's index in each
 * member's line_no, and the thickness and folding passes find a line's segments through it, so
 * they need the chaining done first. Lines are never moved or erased: a folded line gets state -1
 * and its segments are handed to the line that took it, which keeps the other indices valid. The
 * NjsnCheck functions work on segments alone and join strokes that share a window.
 */
#include "tables/sel/Lines.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

// Limit for the rise or fall of a chain's top or bottom edge per column of its width.
constexpr double kMaxDrift = 0.07;

// members points into a buffer owned by SEL_yoko_tougou, so a chain is valid only until that
// buffer is built into again or freed.
struct Chain {
    int* members;
    int length = 0;
    int fork = -1; // position of the member before the first branching candidate
};

} // namespace

// Grows a chain from each free confirmed segment. Where the chain could go two ways it is built
// twice, once with the first and once with the later candidate, and the one reaching further is
// kept. Only higher indices are tried as continuations, so a piece must stand after the piece it
// continues.
int SEL_yoko_tougou(int segmentCount, YOKO_SENBUN* segments, int* lineCount, YOKO_LINE* lines, int forward) {
    const size_t room = size_t(std::max(segmentCount, 1));
    auto* bufferA = static_cast<int*>(GR_MALLOC(room * sizeof(int)));
    auto* bufferB = static_cast<int*>(GR_MALLOC(room * sizeof(int)));
    if (!bufferA || !bufferB) {
        GR_FREE(bufferA);
        GR_FREE(bufferB);
        return kHyouErrMemory;
    }
    // Only the owner is reset. The used flags stay, so segments excluded by the caller take no
    // part.
    for (int i = 0; i < segmentCount; ++i)
        segments[i].line_no = -1;

    // Whether segment q continues the segment last: it may start at most one column past its end,
    // and the rows may be one apart. After rows 10-12, a piece at rows 13-14 fits and one at 14-15
    // does not. The bounds test comes first because callers pass q + 1.
    auto candidate = [&](int q, int last) {
        if (q >= segmentCount) return false;
        const YOKO_SENBUN& c = segments[q];
        const YOKO_SENBUN& l = segments[last];
        return c.used == 0 && c.valid == 1 && (!forward || c.ex >= l.ex) && c.sx <= l.ex + 1 &&
               c.sy <= l.ey + 1 && c.ey >= l.sy - 1;
    };
    // Both ways of building agree up to the fork, since they differ only where q and q + 1 both
    // fit. If segments 1 and 2 both follow 0, the first way takes 1, while the second skips 1 and
    // takes 2.
    auto build = [&](int s, int* members, bool takeLater) {
        Chain chain{members};
        chain.members[chain.length++] = s;
        for (int q = s + 1; q < segmentCount; ++q) {
            const int last = chain.members[chain.length - 1];
            if (!candidate(q, last)) continue;
            if (takeLater) {
                if (candidate(q + 1, last)) continue; // the later of two neighbouring candidates
            } else if (chain.fork < 0 && candidate(q + 1, last)) {
                chain.fork = chain.length - 1;
            }
            chain.members[chain.length++] = q;
        }
        return chain;
    };
    auto span = [&](const Chain& c) {
        return segments[c.members[c.length - 1]].ex - segments[c.members[0]].sx;
    };
    // Rejected members stay marked used, so they can neither start nor join a later line.
    auto reject = [&](const Chain& c, int from) {
        for (int k = from; k < c.length; ++k)
            segments[c.members[k]].line_no = -1, segments[c.members[k]].used = 1;
    };

    int n = 0, rc = 0;
    for (int s = 0; s < segmentCount && rc == 0; ++s) {
        if (segments[s].used != 0 || segments[s].valid != 1) continue;
        segments[s].used = 1;
        Chain win = build(s, bufferA, false);
        if (win.fork >= 0) {
            const Chain other = build(s, bufferB, true);
            // On equal span the chain with the earlier candidate stays.
            if (span(other) > span(win)) {
                reject(win, win.fork);
                win = other;
            } else {
                // win.fork serves for both chains because they are the same up to there. The
                // member at the fork is shared and gets rejected as well; the member loop below
                // gives it its line number if the winner passes the drift test.
                reject(other, win.fork);
            }
        }
        const YOKO_SENBUN& f = segments[win.members[0]];
        const YOKO_SENBUN& l = segments[win.members[win.length - 1]];
        const int width = l.ex - f.sx;
        // For a width of 200, tops at 10 and 24 give 14 / 200 = 0.07 and the chain is dropped;
        // tops at 10 and 23 give 0.065 and it stays. The width test keeps the division away from
        // 0.
        if (width > 0 && (std::abs(f.sy - l.sy) / double(width) >= kMaxDrift ||
                          std::abs(f.ey - l.ey) / double(width) >= kMaxDrift)) {
            // The slot lines[n] is not used up, so the accepted lines stay without gaps.
            reject(win, 0);
            continue;
        }
        YOKO_LINE& line = lines[n];
        line = YOKO_LINE{};
        line.xmin = f.sx, line.xmax = l.ex;
        line.ymin = f.sy, line.ymax = f.ey;
        line.x_right = f.x_right, line.y_right = f.y_right;
        line.x_left = f.x_left, line.y_left = f.y_left;
        int thick = 0;
        for (int k = 0; k < win.length; ++k) {
            YOKO_SENBUN& m = segments[win.members[k]];
            line.ymin = std::min(line.ymin, m.sy), line.ymax = std::max(line.ymax, m.ey);
            // On a tie the later piece supplies the end point.
            if (m.x_right >= line.x_right) line.x_right = m.x_right, line.y_right = m.y_right;
            if (m.x_left <= line.x_left) line.x_left = m.x_left, line.y_left = m.y_left;
            thick += m.ey - m.sy + 1;
            m.line_no = n, m.used = 1;
        }
        line.order = n;
        line.pair_state = 1;
        // Whole-number mean: thicknesses 3, 4 and 4 give 11 / 3 = 3.
        line.mean_thickness = thick / win.length;
        // The array needs room for kHyouMaxLines entries. When it is full the search stops, but
        // the count is still written and the lines found remain usable by index.
        if (++n == kHyouMaxLines) rc = kSelErrFull;
    }
    GR_FREE(bufferA);
    GR_FREE(bufferB);
    *lineCount = n;
    return rc;
}

// The vertical counterpart makes one pass per line and takes each segment that fits as it comes;
// it neither compares forks nor tests the drift.
int SEL_tate_tougou(int segmentCount, int* lineCount, int, TATE_SENBUN* segments, TATE_LINE* lines,
                    int forward) {
    // Marked before chaining, so that these segments neither start a line nor join one.
    for (int i = 0; i < segmentCount; ++i)
        if (segments[i].valid != 1 || segments[i].cancel == -1) segments[i].used = -1;
    int n = 0;
    for (int s = 0; s < segmentCount; ++s) {
        TATE_SENBUN& first = segments[s];
        if (first.used != 0) continue;
        first.line_no = n, first.used = 1;
        TATE_LINE& line = lines[n];
        line = TATE_LINE{};
        line.xmin = first.sx, line.xmax = first.ex;
        int last = s, members = 1, thick = first.ex - first.sx + 1;
        for (int q = 0; q < segmentCount; ++q) {
            TATE_SENBUN& c = segments[q];
            const TATE_SENBUN& l = segments[last];
            if (c.used != 0 || c.valid != 1) continue;
            // A piece must start no lower than one row past the end of the last member and be at
            // most one column away from it. With forward set it must not end above that member
            // either.
            if ((forward && c.ey < l.ey) || c.sy > l.ey + 1 || c.ex < l.sx - 1 || c.sx > l.ex + 1) continue;
            c.line_no = n, c.used = 1;
            line.xmin = std::min(line.xmin, c.sx), line.xmax = std::max(line.xmax, c.ex);
            thick += c.ex - c.sx + 1, ++members;
            last = q;
        }
        const TATE_SENBUN& l = segments[last];
        // The rows come from the first and last members only, while the columns are the union over
        // all members.
        line.ymin = first.sy, line.ymax = l.ey;
        line.y_top = first.y_top, line.x_top = first.x_top;
        line.y_bottom = l.y_bottom, line.x_bottom = l.x_bottom;
        line.order = n;
        line.mean_thickness = thick / members;
        if (++n == kHyouMaxLines) {
            *lineCount = n;
            return kSelErrFull;
        }
    }
    *lineCount = n;
    return 0;
}

namespace {

// Sorts indices instead of the lines, since the line_no of the segments refers to positions in the
// array. Centres 50, 20, 50 get the orders 1, 0, 2: ties keep their index order. Removed lines are
// ranked too, so a reader going by order has to pass over them.
template <typename Line, typename Centre> void rank(int count, Line* lines, Centre centre) {
    std::vector<int> byCentre(size_t(std::max(count, 0)));
    std::iota(byCentre.begin(), byCentre.end(), 0);
    std::stable_sort(byCentre.begin(), byCentre.end(),
                     [&](int a, int b) { return centre(lines[a]) < centre(lines[b]); });
    for (int r = 0; r < count; ++r) {
        Line& l = lines[byCentre[size_t(r)]];
        l.order = r;
        l.double_mark = 0; // the work mark of the selection ends cleared
    }
}

} // namespace

// The centre is a whole number, so rows 10-13 and 11-12 both give 11 and count as a tie.
void S_yoko_order(int count, YOKO_LINE* lines) {
    rank(count, lines, [](const YOKO_LINE& l) { return (l.ymin + l.ymax) / 2; });
}

void S_tate_order(int count, TATE_LINE* lines) {
    rank(count, lines, [](const TATE_LINE& l) { return (l.xmin + l.xmax) / 2; });
}

namespace {

// Positions off the page count as white, so the thickness scans may run over its edge.
bool pageBlack(const uint8_t* page, int rowBytes, int x, int y) {
    return x >= 0 && y >= 0 && x < SIZEX_ORG && y < SIZEY_ORG &&
           ((page[size_t(y) * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1);
}

// The stroke between its two edges: the first line from outerTop down and the first line from
// outerBottom up whose black count reaches m (bottom, and then the top edge, when none does).
template <typename Count> int denseExtent(int outerTop, int outerBottom, int bottom, int m, Count count) {
    // The result is at least 1. If rows 20 to 24 hold 0, 9, 3, 8, 0 black pixels and m is 8, first
    // is 21 and last 23, giving 3: a weak row inside the stroke does not split it.
    int first = bottom;
    for (int i = outerTop; i <= outerBottom; ++i)
        if (count(i) >= m) {
            first = i;
            break;
        }
    int last = first;
    for (int i = outerBottom; i >= first; --i)
        if (count(i) >= m) {
            last = i;
            break;
        }
    return last - first + 1;
}

// Bit 31 is a separate mark and is cut off before comparing.
bool notDotted(uint32_t kind) {
    return (kind & 0x7FFFFFFFu) != 1;
}

} // namespace

// A line's thickness is the mean over its segments that lie strictly inside its ends. Dotted
// segments are left out.
int SEL_yoko_line_futosa(int a, int segmentCount, const YOKO_SENBUN* segments, const uint8_t* page,
                         int pageRowBytes, YOKO_LINE* lines, int lineCount) {
    const int s = STR_SIZE > 0 ? STR_SIZE : 1;
    // The inner division drops the fraction: a = 16 and s = 2 give 2 x 12 = 24, not 25.
    const int m = s * (a * 8 / 10);
    for (int i = 0; i < lineCount; ++i) {
        YOKO_LINE& l = lines[i];
        if (l.state == -1) continue;
        // The thickness of a double line is fixed at 2 without measuring.
        if (l.kind == 2) {
            l.thickness = 2;
            continue;
        }
        long sum = 0;
        int measured = 0;
        for (int k = 0; k < segmentCount; ++k) {
            const YOKO_SENBUN& seg = segments[k];
            if (seg.line_no != i || !notDotted(seg.kind) || seg.sx <= l.xmin || seg.ex >= l.xmax) continue;
            // Page rows of the two edges, kept one step inside the page because the scan widens
            // them by s. With s 2 and rows 10-10, h is 20 and g is 22, so rows 18 to 24 are
            // scanned.
            int g = s * (seg.ey + 2) < SIZEY_ORG ? s * (seg.ey + 1) : SIZEY_ORG - s - 1;
            int h = std::max(s, s * seg.sy);
            // The extent of a double segment follows from its own rows, without reading the page:
            // rows 10-14 with s 2 give h 22, g 26 and an extent of 5. With less than two rows
            // between sy and ey, g would fall below h.
            if ((seg.kind & 0x7FFFFFFFu) == 2 && seg.ey - seg.sy > 1) {
                h = s * (seg.sy + 1), g = s * (seg.ey - 1);
                sum += g - h + 1;
            } else {
                const int x0 = s * seg.sx,
                          x1 = std::min(s * seg.sx + (seg.ex - seg.sx + 1) * s, SIZEX_ORG - 1);
                auto count = [&](int y) {
                    int n = 0;
                    for (int x = x0; x <= x1; ++x)
                        n += pageBlack(page, pageRowBytes, x, y);
                    return n;
                };
                sum += denseExtent(h - s, g + s, g, m, count);
            }
            ++measured;
        }
        l.thickness = measured > 0 && sum > 0 ? double(sum) / measured : 2.0;
    }
    return 0;
}

// Measures like the horizontal version with the axes swapped, but double lines and double segments
// are scanned like solid ones.
int SEL_tate_line_futosa(int a, int segmentCount, const TATE_SENBUN* segments, const uint8_t* page,
                         int pageRowBytes, TATE_LINE* lines, int lineCount) {
    const int s = STR_SIZE > 0 ? STR_SIZE : 1;
    const int m = s * (a * 8 / 10);
    for (int i = 0; i < lineCount; ++i) {
        TATE_LINE& l = lines[i];
        if (l.state == -1) continue;
        long sum = 0;
        int measured = 0;
        for (int k = 0; k < segmentCount; ++k) {
            const TATE_SENBUN& seg = segments[k];
            if (seg.line_no != i || !notDotted(seg.kind) || seg.sy <= l.ymin || seg.ey >= l.ymax) continue;
            // Columns 10-11 with s 2 give h 20 and g 22, and the scan covers columns 18 to 24.
            const int g = s + s * seg.ex < SIZEX_ORG ? s * seg.ex : SIZEX_ORG - s - 1;
            const int h = std::max(s, s * seg.sx);
            const int y0 = s * seg.sy, y1 = std::min(s * seg.sy + (seg.ey - seg.sy) * s, SIZEY_ORG - 1);
            auto count = [&](int x) {
                int n = 0;
                for (int y = y0; y <= y1; ++y)
                    n += pageBlack(page, pageRowBytes, x, y);
                return n;
            };
            sum += denseExtent(h - s, g + s, g, m, count);
            ++measured;
        }
        l.thickness = measured > 0 && sum > 0 ? double(sum) / measured : 2.0;
    }
    return 0;
}

namespace {

// Has to follow every fold; otherwise the segments would still name a removed line and the line
// that took it would lack them.
template <typename Segment> void moveSegments(int segmentCount, Segment* segments, int from, int to) {
    for (int k = 0; k < segmentCount; ++k)
        if (segments[k].line_no == from) segments[k].line_no = to;
}

// Kinds that may fold: a dotted line only joins a dotted line.
bool kindsFold(int a, int b) {
    return a == b || (a != 1 && b != 1);
}

template <typename Line> void foldKindAndMark(Line& into, Line& from) {
    // Solid wins over double and diagonal. When neither kind is solid or dotted, into keeps its
    // own.
    if (into.kind == 0 || from.kind == 0)
        into.kind = 0;
    else if (into.kind == 1 || from.kind == 1)
        into.kind = 1;
    // The mark survives only when both lines carry it.
    into.merged = into.merged == 1 && from.merged == 1 ? 1 : 0;
    // The entry stays in the array as removed, so no index shifts.
    from.state = -1;
}

// The bottom row of the line's last segment that covers column x; the line's ymax when none does.
int bottomAt(const YOKO_LINE& l, int index, int x, int segmentCount, const YOKO_SENBUN* segments) {
    int bottom = l.ymax;
    for (int k = 0; k < segmentCount; ++k)
        if (segments[k].line_no == index && segments[k].sx <= x && x <= segments[k].ex)
            bottom = segments[k].ey;
    return bottom;
}

} // namespace

// Folds line b into line a when b starts within a's columns and their bottom rows are close at
// both ends of the shared columns. Testing both ends keeps apart lines that cross or drift away
// from each other. The rows are read from the segments, because the box of a tilted line says
// little about its height at one column.
void SEL_yoko_tougou_dpt_new(int lineCount, YOKO_LINE* lines, int segmentCount, YOKO_SENBUN* segments) {
    // The fraction is dropped: a WAKUMRG of 6 gives 7.
    const int reach = int(1.2 * WAKUMRG);
    for (int i = 0; i < lineCount; ++i)
        for (int j = 0; j < lineCount; ++j) {
            YOKO_LINE& a = lines[i];
            YOKO_LINE& b = lines[j];
            if (i == j || a.state == -1 || b.state == -1 || !kindsFold(a.kind, b.kind)) continue;
            if (b.xmin < a.xmin || b.xmin > a.xmax) continue; // columns must overlap, b starting inside a
            const int p = std::max(a.xmin, b.xmin), q = std::min(a.xmax, b.xmax);
            if (std::abs(bottomAt(a, i, p, segmentCount, segments) -
                         bottomAt(b, j, p, segmentCount, segments)) > reach ||
                std::abs(bottomAt(a, i, q, segmentCount, segments) -
                         bottomAt(b, j, q, segmentCount, segments)) > reach)
                continue;
            // a grows at once, so the following j are compared with the wider line, while those
            // already passed are not tried again for this i.
            a.xmax = std::max(a.xmax, b.xmax);
            if (b.x_right > a.x_right) a.x_right = b.x_right, a.y_right = b.y_right;
            if (b.x_left < a.x_left) a.x_left = b.x_left, a.y_left = b.y_left;
            a.ymin = std::min(a.ymin, b.ymin), a.ymax = std::max(a.ymax, b.ymax);
            foldKindAndMark(a, b);
            // Needed before the next j, since bottomAt finds a's rows through line_no.
            moveSegments(segmentCount, segments, j, i);
        }
}

// The shorter line folds into the longer, or into its equal, when their rows overlap and their
// columns are close.
void SEL_tate_tougou_dpt_new(int lineCount, TATE_LINE* lines, int segmentCount, TATE_SENBUN* segments) {
    const int w = WAKUMRG;
    for (int i = 0; i < lineCount; ++i)
        for (int j = 0; j < lineCount; ++j) {
            TATE_LINE& a = lines[i];
            TATE_LINE& b = lines[j];
            if (i == j || a.state == -1 || b.state == -1) continue;
            if (b.ymax < a.ymin || a.ymax < b.ymin || a.ymax - a.ymin < b.ymax - b.ymin) continue;
            if (a.kind != b.kind && (a.kind == 1 || b.kind == 1)) continue;
            const bool overlap = b.xmin <= a.xmax && a.xmin <= b.xmax;
            bool fold;
            // Overlapping columns fold when both edges differ by at most 2w. Separate columns fold
            // only when the centres are within w / 2: with w 6, columns 100-102 and 103-105 have
            // centres 101 and 104 and fold, while 100-103 and 105-106 have 101 and 105 and do not.
            if (std::abs(b.xmin - a.xmin) <= 2 * w && overlap && std::abs(b.xmax - a.xmax) <= 2 * w)
                fold = true;
            else
                fold = !overlap && std::abs((a.xmin + a.xmax) / 2 - (b.xmin + b.xmax) / 2) <= w / 2;
            if (!fold) continue;
            a.ymin = std::min(a.ymin, b.ymin), a.ymax = std::max(a.ymax, b.ymax);
            a.xmin = std::min(a.xmin, b.xmin), a.xmax = std::max(a.xmax, b.xmax);
            if (b.y_bottom > a.y_bottom) a.y_bottom = b.y_bottom, a.x_bottom = b.x_bottom;
            if (b.y_top < a.y_top) a.y_top = b.y_top, a.x_top = b.x_top;
            foldKindAndMark(a, b);
            moveSegments(segmentCount, segments, j, i);
        }
}

namespace {

// Segments of one window are consecutive. sameLine: both must belong to one line, and the gap is
// signed (the later one may lie anywhere above).
template <typename Segment, typename Window, typename Near, typename Join>
void joinWindowNeighbours(int segmentCount, Segment* segments, bool sameLine, Window sameWindow, Near near,
                          Join join) {
    // The inner loop stops at the first segment of another window, so the order of the input
    // matters. a grows with each join and the next distance is taken from the grown stroke: with a
    // limit of 6, a stroke ending at 10 takes one at 14-16 and then one starting at 21.
    for (int i = 0; i < segmentCount; ++i) {
        Segment& a = segments[i];
        for (int j = i + 1; j < segmentCount && sameWindow(a, segments[j]); ++j) {
            Segment& b = segments[j];
            if (!notDotted(a.kind) || !notDotted(b.kind)) continue;
            if (sameLine && a.line_no != b.line_no) continue;
            if (!near(a, b)) continue;
            join(a, b);
            b.used = 1;
        }
    }
}

} // namespace

// Joins strokes of the same columns across lines. The distance counts in both directions, so a
// stroke whose top lies more than 6 rows above a's bottom is left alone.
int YokoSnbnTougouForNjsnCheck2(int segmentCount, YOKO_SENBUN* segments, YOKO_LINE*, const uint8_t*, int) {
    joinWindowNeighbours(
        segmentCount, segments, false,
        [](const YOKO_SENBUN& a, const YOKO_SENBUN& b) { return a.sx == b.sx; },
        [](const YOKO_SENBUN& a, const YOKO_SENBUN& b) { return a.ex == b.ex && std::abs(b.sy - a.ey) <= 6; },
        [](YOKO_SENBUN& a, const YOKO_SENBUN& b) {
            a.sy = std::min(a.sy, b.sy), a.ey = std::max(a.ey, b.ey);
        });
    return 0;
}

int TateSnbnTougouForNjsnCheck2(int segmentCount, TATE_SENBUN* segments, TATE_LINE*, const uint8_t*, int) {
    joinWindowNeighbours(
        segmentCount, segments, false,
        [](const TATE_SENBUN& a, const TATE_SENBUN& b) { return a.sy == b.sy; },
        [](const TATE_SENBUN& a, const TATE_SENBUN& b) { return a.ey == b.ey && std::abs(b.sx - a.ex) <= 6; },
        [](TATE_SENBUN& a, const TATE_SENBUN& b) {
            a.sx = std::min(a.sx, b.sx), a.ex = std::max(a.ex, b.ex);
        });
    return 0;
}

// Joins only strokes of one line, but at a signed distance: with a ending at row 50, a stroke
// starting at 20 gives -30 and joins, where YokoSnbnTougouForNjsnCheck2 would refuse it.
int YokoSnbnTougouForNjsnCheck(int segmentCount, YOKO_SENBUN* segments, const uint8_t*, int) {
    joinWindowNeighbours(
        segmentCount, segments, true, [](const YOKO_SENBUN& a, const YOKO_SENBUN& b) { return a.sx == b.sx; },
        [](const YOKO_SENBUN& a, const YOKO_SENBUN& b) { return a.ex == b.ex && b.sy - a.ey <= 10; },
        [](YOKO_SENBUN& a, const YOKO_SENBUN& b) {
            a.sy = std::min(a.sy, b.sy), a.ey = std::max(a.ey, b.ey);
        });
    return 0;
}

int TateSnbnTougouForNjsnCheck(int segmentCount, TATE_SENBUN* segments, const uint8_t*, int) {
    joinWindowNeighbours(
        segmentCount, segments, true, [](const TATE_SENBUN& a, const TATE_SENBUN& b) { return a.sy == b.sy; },
        [](const TATE_SENBUN& a, const TATE_SENBUN& b) { return a.ey == b.ey && b.sx - a.ex <= 10; },
        [](TATE_SENBUN& a, const TATE_SENBUN& b) {
            a.sx = std::min(a.sx, b.sx), a.ex = std::max(a.ex, b.ex);
        });
    return 0;
}

// Bridges gaps in broken horizontal lines. Each live line is extended to both sides by pieces at
// nearly the same height, and the result is kept only if it spans at least half the width of the
// area.
int S_yoko_tougou_hm(int lineCount, YOKO_LINE* lines, int segmentCount, YOKO_SENBUN* segments,
                     const LB32* area) {
    auto* members = static_cast<int*>(GR_MALLOC(size_t(std::max(lineCount, 1)) * sizeof(int)));
    if (!members) return kHyouErrMemory;
    // The widest gap that may be bridged: a KASURE_WAKU of 10 and a HMRATE_KASURE of 3 allow 30
    // columns.
    const int allowed = KASURE_WAKU * HMRATE_KASURE;
    const double halfWidth = (int(area->xe) - int(area->xs)) * 0.5;
    for (int i = 0; i < lineCount; ++i) {
        if (lines[i].state == -1) continue;
        // The growth happens on a copy, so lines[i] stays as it was if the result is dropped.
        YOKO_LINE merged = lines[i];
        // Row ranges of the left and right end pieces.
        int leftTop = merged.ymin, leftBottom = merged.ymax, rightTop = merged.ymin,
            rightBottom = merged.ymax;
        int count = 0;
        // Repeats until a full pass adds nothing, as a longer line can reach pieces with a lower
        // index that were too far away before.
        for (bool joined = true; joined;) {
            joined = false;
            for (int j = 0; j < lineCount; ++j) {
                YOKO_LINE& other = lines[j];
                if (j == i || other.state == -1) continue;
                if (merged.kind != other.kind && (merged.kind == 1 || other.kind == 1)) continue;
                const bool right = other.xmin > merged.xmax, left = other.xmax < merged.xmin;
                const int gap = right ? other.xmin - merged.xmax : left ? merged.xmin - other.xmax : 0;
                // The height tolerance grows with the gap, rounded to whole rows: a gap of 5
                // allows 0, 30 allows 2 and 100 allows 7. Pieces that share columns with the line
                // are skipped by the next test.
                const int e = right || left ? int(gap * 0.07 + 0.5) : 1;
                if (!(right || left) || gap > allowed) continue;
                // Compares with the end piece on that side instead of the whole box, so a tilted
                // line can go on climbing without catching lines at the height of its far end.
                const bool meets = right ? other.ymin <= rightBottom + e && other.ymax >= rightTop - e
                                         : other.ymin <= leftBottom + e && other.ymax >= leftTop - e;
                if (!meets) continue;
                // Removing the piece at once keeps it from being taken twice, so members never
                // needs more than lineCount entries.
                other.state = -1;
                members[count++] = j;
                if (other.xmax > merged.xmax) {
                    merged.xmax = other.xmax, merged.x_right = other.x_right, merged.y_right = other.y_right;
                    // The new piece is now the right end, and the next one is measured against its
                    // rows.
                    rightTop = other.ymin, rightBottom = other.ymax;
                }
                if (other.xmin < merged.xmin) {
                    merged.xmin = other.xmin, merged.x_left = other.x_left, merged.y_left = other.y_left;
                    leftTop = other.ymin, leftBottom = other.ymax;
                }
                merged.ymin = std::min(merged.ymin, other.ymin),
                merged.ymax = std::max(merged.ymax, other.ymax);
                joined = true;
            }
        }
        if (count == 0) continue;
        if (merged.xmax - merged.xmin < halfWidth) { // too short to be a frame line: undo
            // Restoring the states is enough here, because the segments have not been moved yet.
            for (int k = 0; k < count; ++k)
                lines[members[k]].state = 0;
            continue;
        }
        merged.state = 0;
        // Only now does the merged line replace the old one and take over the segments of its
        // pieces.
        lines[i] = merged;
        for (int k = 0; k < count; ++k)
            moveSegments(segmentCount, segments, members[k], i);
    }
    GR_FREE(members);
    return 0;
}
