/*
 * Finds double ruled lines and diagonal strokes by counting black pixels in the page bitmap.
 * Segments are tested first and marked kind 2, the line passes then turn those marks into whole
 * double lines or appended pieces, and the NijyuusenTantenExt functions stretch the ends of double
 * lines to the frames they meet. Diagonals go another way: NanameSenChck traces each frame and
 * sets naname, from which NanameSenSet makes lines of kind 3. Records are in working pixels and
 * are multiplied by scale() before the page is read.
 */
#include "tables/sel/DoubleLines.h"

#include "tables/sel/SelSupport.h"

#include <algorithm>
#include <type_traits>

namespace {

// The top bit of a segment's kind is a separate flag: it is masked off before kinds are compared
// and kept when the kind changes.
constexpr uint32_t kMarkBit = 0x80000000u;

// Page pixels per working pixel; an unset STR_SIZE counts as 1.
int scale() {
    return STR_SIZE > 0 ? STR_SIZE : 1;
}

// Page pixel, white outside the page: the page is SIZEX_ORG (or the given width) by SIZEY_ORG.
bool pageBlack(const uint8_t* page, int width, int x, int y) {
    if (width <= 0) width = SIZEX_ORG;
    const int w = SIZEX_ORG > 0 ? std::min(width, SIZEX_ORG) : width;
    if (!page || x < 0 || y < 0 || x >= w || (SIZEY_ORG > 0 && y >= SIZEY_ORG)) return false;
    // The row stride comes from the full width, not from the limit w, because rows keep their
    // padding even when fewer columns count as page.
    const int rowBytes = (width + 7) / 8;
    return (page[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

// The two-band test over counts of lines first..last, each count taken by countAt.
template <typename Count> int twoBands(int first, int last, int dense, int pale, Count countAt) {
    if (last <= first) return 0;
    // i becomes the first line that follows a dense one and j, found from the other end, the last
    // line that precedes a dense one. Counts 95, 10, 95 with dense 90 and pale 30 give i = j = 1,
    // and 10 < 30 makes it double. A single band such as 10, 95, 95, 10 gives i = 3 and j = 0, so
    // nothing lies between. With no dense line at all the start values also leave j below i.
    int i = last;
    for (int k = first + 1; k <= last; ++k)
        if (countAt(k) <= dense && countAt(k - 1) > dense) {
            i = k;
            break;
        }
    int j = first;
    for (int k = last - 1; k >= first; --k)
        if (countAt(k) <= dense && countAt(k + 1) > dense) {
            j = k;
            break;
        }
    if (j < i) return 0;
    // One line below pale is enough; a gap that is merely less dense than the bands does not
    // separate them.
    for (int k = i; k <= j; ++k)
        if (countAt(k) < pale) return 2;
    return 0;
}

uint32_t withKind(uint32_t word, uint32_t kind) {
    return (word & kMarkBit) | kind;
}

// The double stretches of one line: the run of double segments in progress and what was appended.
struct DoubleRun {
    bool open = false;
    int start = 0, end = 0;
    int total = 0;
    int added = 0;
};

// The piece takes its extent along the line from the run and its rows from the parent. The
// thickness is a fixed 2, not measured.
YOKO_LINE yokoPiece(const YOKO_LINE& parent, int start, int end, int index, int state) {
    YOKO_LINE p{};
    p.xmin = p.x_left = start;
    p.xmax = p.x_right = end;
    p.ymin = parent.ymin;
    p.ymax = parent.ymax;
    p.y_right = p.y_left = (parent.ymin + parent.ymax) / 2;
    p.order = index;
    p.state = state;
    p.pair_state = 1;
    p.kind = 2;
    p.mean_thickness = 2;
    p.thickness = 2.0;
    return p;
}

TATE_LINE tatePiece(const TATE_LINE& parent, int start, int end, int index, int state) {
    TATE_LINE p{};
    p.xmin = parent.xmin;
    p.xmax = parent.xmax;
    p.x_top = p.x_bottom = (parent.xmin + parent.xmax) / 2;
    p.ymin = p.y_top = start;
    p.ymax = p.y_bottom = end;
    p.order = index;
    p.state = state;
    p.kind = 2;
    p.mean_thickness = 2;
    p.thickness = 2.0;
    return p;
}

// The common walk of YokoLineNjsnChck and TateLineNjsnChck. Segment access: the owner, kind, the run
// coordinates along the line and the thickness across it. piece(parent, start, end, index, state)
// makes an appended line.
template <typename Line, typename Seg, typename Along, typename Across, typename Piece>
void markDoubleLines(int segmentCount, const Seg* segments, int* lineCount, Line* lines, Along along,
                     Across across, Piece piece) {
    // The count is fixed before anything is appended, so new pieces are not examined themselves.
    const int original = *lineCount;
    for (int i = 0; i < original; ++i)
        lines[i].double_mark = 0;
    auto append = [&](const Line& parent, const DoubleRun& run, int state) {
        if (*lineCount >= kHyouMaxLines) return false;
        lines[*lineCount] = piece(parent, run.start, run.end, *lineCount, state);
        ++*lineCount;
        return true;
    };
    for (int i = 0; i < original; ++i) {
        Line& l = lines[i];
        if (l.state == -1) continue;
        // thinnest starts from the line's own thickness while thickest comes from its segments
        // alone.
        int thinnest = across(l), thickest = 0;
        DoubleRun run;
        for (int s = 0; s < segmentCount; ++s) {
            const Seg& g = segments[s];
            // Segments are taken in list order, so those of one line must be sorted along it for
            // the runs to come out right.
            if (g.line_no != i) continue;
            const int t = across(g);
            thinnest = std::min(thinnest, t);
            thickest = std::max(thickest, t);
            int start = 0, end = 0;
            along(g, start, end);
            if ((g.kind & ~kMarkBit) == 2) {
                l.double_mark = 2;
                if (!run.open) run.start = start;
                run.open = true;
                run.end = end;
            } else if (run.open && start > run.end) {
                // Runs of 50 pixels or less are not appended but still count in total. A full line
                // table makes append return false, and the piece is dropped without an error.
                if (run.end - run.start >= 50 && append(l, run, -1)) ++run.added;
                run.total += run.end - run.start + 1;
                run.open = false;
            }
        }
        const int total = run.total + (run.open ? run.end - run.start + 1 : 0);
        int lineStart = 0, lineEnd = 0;
        along(l, lineStart, lineEnd);
        const int length = lineEnd - lineStart + 1;
        // The whole line becomes double when over 95 percent of it is, or when over a tenth is and
        // its thickness is even. At length 200, a total of 191 is enough alone. A total of 100 is
        // enough with thicknesses 4 to 6, since 4 * 3 / 2 = 6 is not below 6, but not with 4 to 7.
        if (total <= length * 95 / 100 && (total <= length / 10 || thinnest * 3 / 2 < thickest)) {
            if (run.open && run.end - run.start >= 50) append(l, run, 0);
        } else {
            // The line itself now stands for its double stretches, so its pieces are taken back.
            // They are the last entries of the table, so lowering the count removes exactly those.
            l.kind = 2;
            *lineCount -= run.added;
        }
    }
}

// One diagonal step: 31 pixels, each a hit when black within the row tolerance. dx, dy: +1 or -1.
int nanameStep(const uint8_t* page, int x, int y, int w, int h, int* outX, int* outY, int v, int left,
               int top, int right, int bottom, int dx, int dy) {
    if (w <= 0 || !outX || !outY) return 0;
    const int width = SIZEX_ORG;
    auto hitAt = [&](int col, int row, int tolerance) {
        for (int d = -tolerance; d <= tolerance; ++d)
            if (pageBlack(page, width, col, row + d)) return true;
        return false;
    };
    // The integer slope is the same as for the last column, k = 30: with w = 620 and h = 310 both
    // give 15, so the next step starts on the traced row.
    const int rise = 31 * h / w;
    for (int s = 0; s < v; ++s) {
        const int endCol = x + dx * (s + 30), endRow = y + dy * rise;
        // Each further shift moves the end outward, so once it leaves the box sideways no later
        // shift can bring it back.
        if (endCol > right || endCol < left || endRow < top || endRow > bottom) break;
        int hits = 0;
        for (int k = 0; k <= 30; ++k)
            hits += hitAt(x + dx * (s + k), y + dy * ((k + 1) * h / w), 2);
        // At least 25 of the 31 columns must be black, so up to 6 may be missing from a worn or
        // broken stroke.
        if (hits > 24) {
            *outX = x + dx * (s + 30);
            *outY = endRow;
            return 1;
        }
    }
    const int lastRow = SIZEY_ORG > 0 ? SIZEY_ORG - 1 : bottom;
    // Second try, for a stroke that lies above or below the expected start: the column stays fixed
    // and the row shifts.
    for (int s = 0; s < v; ++s) {
        int hits = 0;
        for (int k = 0; k <= 30; ++k) {
            const int row = y + dy * (s + (k + 1) * h / w);
            // Columns whose row falls outside the page are passed over and so count as misses
            // against the same 31.
            if (row < 1 || row > lastRow) continue;
            hits += hitAt(x + dx * k, row, row == 1 ? 1 : 2);
        }
        if (hits >= 25) {
            *outX = x + dx * 30;
            *outY = y + dy * (s + rise);
            return 1;
        }
    }
    return 0;
}

using StepFn = int (*)(const uint8_t*, int, int, int, int, int*, int*, int, int, int, int, int);

// Follows a diagonal from both ends toward the middle. first steps from (ax, ay) rightwards, second
// from (bx, by) leftwards; the box is left..right by top..bottom.
int followDiagonal(const uint8_t* page, int ax, int ay, int bx, int by, int w, int h, int v, StepFn first,
                   StepFn second, int top, int bottom, bool secondStopsAtEdge) {
    // Tracing from both ends keeps the drift small, since each side needs to cover only half the
    // width.
    const int left = ax, right = bx, middle = (ax + bx) / 2;
    int x1 = ax, y1 = ay, x2 = bx, y2 = by;
    bool firstFailed = false;
    while (x1 < middle) {
        int nx = 0, ny = 0;
        if (!first(page, x1, y1, w, h, &nx, &ny, v, left, top, right, bottom)) {
            firstFailed = true;
            break;
        }
        x1 = nx, y1 = ny;
    }
    bool secondFailed = false;
    // Both traces always run, because which of them failed decides what remains to be proven.
    while (x2 >= middle) {
        int nx = 0, ny = 0;
        if (!second(page, x2, y2, w, h, &nx, &ny, v, left, top, right, bottom)) {
            secondFailed = true;
            break;
        }
        x2 = nx, y2 = ny;
    }
    // One broken half is forgiven if the other trace can cross it. With ax = 0, bx = 600 and v =
    // 25, a failure from the right means that the left trace must go on from the middle to x = 575
    // or beyond. If both failed there is no diagonal.
    if (secondFailed) {
        if (firstFailed) return 0;
        while (x1 < right - v) {
            int nx = 0, ny = 0;
            if (!first(page, x1, y1, w, h, &nx, &ny, v, left, top, right, bottom)) return 0;
            x1 = nx, y1 = ny;
        }
        return 1;
    }
    if (!firstFailed) return 1;
    // The mirror case: the right trace goes on to within v of the left end. The flag decides
    // whether a point exactly at left + v needs one more step.
    while (secondStopsAtEdge ? x2 >= left + v : x2 > left + v) {
        int nx = 0, ny = 0;
        if (!second(page, x2, y2, w, h, &nx, &ny, v, left, top, right, bottom)) return 0;
        x2 = nx, y2 = ny;
    }
    return 1;
}

} // namespace

// Counts black pixels per row, so it finds two horizontal bands with a pale gap. Coordinates are
// page pixels with both ends included, and dense and pale are pixel counts. Returns 2 for a double
// line, else 0.
int YokoNjsnCheck(int x1, int y1, int x2, int y2, int dense, int pale, const uint8_t* page, int width) {
    return twoBands(y1, y2, dense, pale, [&](int y) {
        int n = 0;
        for (int x = x1; x <= x2; ++x)
            n += pageBlack(page, width, x, y);
        return n;
    });
}

// The same test per column, for two vertical bands side by side.
int TateNjsnCheck(int x1, int y1, int x2, int y2, int dense, int pale, const uint8_t* page, int width) {
    return twoBands(x1, x2, dense, pale, [&](int x) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            n += pageBlack(page, width, x, y);
        return n;
    });
}

int YokoSnbnNjsnCheck(int segmentCount, YOKO_SENBUN* segments, int lineCount, YOKO_LINE* lines,
                      const uint8_t* page, int width) {
    const int s = scale();
    for (int k = 0; k < segmentCount; ++k) {
        YOKO_SENBUN& g = segments[k];
        // A segment without a valid owner, or owned by a line with state -1, keeps its kind.
        if (g.line_no < 0 || g.line_no >= lineCount || lines[g.line_no].state == -1) continue;
        // Dotted segments have kind 1 and must not be turned into double ones.
        if ((g.kind & ~kMarkBit) == 1) continue;
        const int w = (g.ex - g.sx + 1) * s;
        // A row is dense above 90 percent of the segment length and pale below 30 percent: sx =
        // 10, ex = 59 at scale 2 gives w = 100 and limits 90 and 30. The ex + 1 and ey + 1 ends
        // are inclusive, so one row and one column past the segment are read as well.
        if (YokoNjsnCheck(s * g.sx, s * g.sy, s * (g.ex + 1), s * (g.ey + 1), w * 90 / 100, w * 30 / 100,
                          page, width) == 2)
            g.kind = withKind(g.kind, 2);
    }
    return 0;
}

int TateSnbnNjsnCheck(int segmentCount, TATE_SENBUN* segments, int lineCount, TATE_LINE* lines,
                      const uint8_t* page, int width) {
    const int s = scale();
    for (int k = 0; k < segmentCount; ++k) {
        TATE_SENBUN& g = segments[k];
        if (g.line_no < 0 || g.line_no >= lineCount || lines[g.line_no].state == -1) continue;
        if ((g.kind & ~kMarkBit) == 1) continue;
        // For a vertical segment the length runs along y, and the limits apply to columns.
        const int w = (g.ey - g.sy + 1) * s;
        if (TateNjsnCheck(s * g.sx, s * g.sy, s * (g.ex + 1), s * (g.ey + 1), w * 90 / 100, w * 30 / 100,
                          page, width) == 2)
            g.kind = withKind(g.kind, 2);
    }
    return 0;
}

// Relies on the kinds set by YokoSnbnNjsnCheck, so that has to run first. The page arguments are
// not used.
int YokoLineNjsnChck(int segmentCount, const YOKO_SENBUN* segments, int* lineCount, YOKO_LINE* lines,
                     const uint8_t*, int) {
    if (!lineCount || !lines) return 0;
    markDoubleLines(
        segmentCount, segments, lineCount, lines,
        [](const auto& r, int& start, int& end) {
            // markDoubleLines calls the same lambda for lines and for segments, which name their
            // extents differently, so the branch is picked by type at compile time.
            if constexpr (std::is_same_v<std::decay_t<decltype(r)>, YOKO_LINE>)
                start = r.xmin, end = r.xmax;
            else
                start = r.sx, end = r.ex;
        },
        [](const auto& r) {
            if constexpr (std::is_same_v<std::decay_t<decltype(r)>, YOKO_LINE>)
                return r.ymax - r.ymin + 1;
            else
                return r.ey - r.sy + 1;
        },
        yokoPiece);
    return 0;
}

int TateLineNjsnChck(int segmentCount, const TATE_SENBUN* segments, int* lineCount, TATE_LINE* lines,
                     const uint8_t*, int) {
    if (!lineCount || !lines) return 0;
    markDoubleLines(
        segmentCount, segments, lineCount, lines,
        [](const auto& r, int& start, int& end) {
            if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TATE_LINE>)
                start = r.ymin, end = r.ymax;
            else
                start = r.sy, end = r.ey;
        },
        [](const auto& r) {
            if constexpr (std::is_same_v<std::decay_t<decltype(r)>, TATE_LINE>)
                return r.xmax - r.xmin + 1;
            else
                return r.ex - r.sx + 1;
        },
        tatePiece);
    return 0;
}

void NijyuusenTantenExt(int lineCount, YOKO_LINE* lines, int frameCount, const WAKU* frames, int a,
                        const uint8_t* page, int width) {
    const int s = scale();
    // The limits belong to a test stretch of a working pixels: a = 40 at scale 1 gives 36 and 12.
    const int dense = a * s * 90 / 100, pale = a * s * 30 / 100;
    for (int i = 0; i < lineCount; ++i) {
        YOKO_LINE& l = lines[i];
        if (l.kind != 2) continue;
        for (int f = 0; f < frameCount; ++f) {
            const WAKU& F = frames[f];
            if (l.ymax < F.y1 || F.y2 < l.ymin) continue;
            // A line lying wholly between the inner top and bottom of the frame touches neither
            // border and is left alone.
            if (l.ymax < F.ey && F.sy < l.ymin) continue;
            // The ends are read anew for each frame, so an end moved by one frame can be moved
            // again by a later one, and the result can depend on frame order.
            const int left = l.xmin;
            if (F.x1 <= left && left <= F.x2) {
                // An end at most 10 pixels inside the inner edge is taken to the outer edge
                // without a look at the page. Further in, but less than a / 2, the stretch of
                // length a that starts 10 pixels inside must itself test as double.
                if (left <= F.sx + 10)
                    l.xmin = F.x1;
                else if (left <= F.ex && left - F.sx < a / 2 &&
                         YokoNjsnCheck(s * (F.sx + 10), s * l.ymin, s * (F.sx + 10 + a), s * l.ymax, dense,
                                       pale, page, width) == 2)
                    l.xmin = F.x1;
            }
            const int right = l.xmax;
            if (F.x1 <= right && right <= F.x2) {
                if (right >= F.ex - 10)
                    l.xmax = F.x2;
                else if (right >= F.sx && F.ex - right < a / 2 &&
                         YokoNjsnCheck(s * (F.ex - a - 10), s * l.ymin, s * (F.ex - 10), s * l.ymax, dense,
                                       pale, page, width) == 2)
                    l.xmax = F.x2;
            }
        }
        // Measured after the extension, so a short line is kept if the frames made it long enough.
        if (l.xmax - l.xmin + 1 < a) l.kind = 0;
    }
}

void NijyuusenTantenExtTate(int lineCount, TATE_LINE* lines, int frameCount, const WAKU* frames, int a,
                            const uint8_t* page, int width) {
    const int s = scale();
    const int dense = a * s * 90 / 100, pale = a * s * 30 / 100;
    for (int i = 0; i < lineCount; ++i) {
        TATE_LINE& l = lines[i];
        if (l.kind != 2) continue;
        for (int f = 0; f < frameCount; ++f) {
            const WAKU& F = frames[f];
            if (l.xmax < F.x1 || F.x2 < l.xmin) continue;
            // The same condition as in the horizontal version: the line must reach the left or
            // right border of the frame.
            if (!(l.xmax >= F.ex || F.sx >= l.xmin)) continue;
            const int top = l.ymin;
            if (F.y1 <= top && top <= F.y2) {
                if (top <= F.sy + 10)
                    l.ymin = F.y1;
                else if (top <= F.ey && top - F.sy < a / 2 &&
                         TateNjsnCheck(s * l.xmin, s * (F.sy + 10), s * l.xmax, s * (F.sy + 10 + a), dense,
                                       pale, page, width) == 2)
                    l.ymin = F.y1;
            }
            const int bottom = l.ymax;
            if (F.y1 <= bottom && bottom <= F.y2) {
                if (bottom >= F.ey - 10)
                    l.ymax = F.y2;
                else if (bottom >= F.sy && F.ey - bottom < a / 2 &&
                         TateNjsnCheck(s * l.xmin, s * (F.ey - a - 10), s * l.xmax, s * (F.ey - 10), dense,
                                       pale, page, width) == 2)
                    l.ymax = F.y2;
            }
        }
        if (l.ymax - l.ymin + 1 < a) l.kind = 0;
    }
}

// Rows grow downward, so dy = -1 climbs. Each wrapper only fixes the two directions and matches
// StepFn, so that followDiagonal can take it as an argument.
int Naname_RightUp(const uint8_t* page, int x, int y, int w, int h, int* outX, int* outY, int v, int left,
                   int top, int right, int bottom) {
    return nanameStep(page, x, y, w, h, outX, outY, v, left, top, right, bottom, +1, -1);
}

int Naname_LeftBl(const uint8_t* page, int x, int y, int w, int h, int* outX, int* outY, int v, int left,
                  int top, int right, int bottom) {
    return nanameStep(page, x, y, w, h, outX, outY, v, left, top, right, bottom, -1, +1);
}

int Naname_RightBl(const uint8_t* page, int x, int y, int w, int h, int* outX, int* outY, int v, int left,
                   int top, int right, int bottom) {
    return nanameStep(page, x, y, w, h, outX, outY, v, left, top, right, bottom, +1, +1);
}

int Naname_LeftUp(const uint8_t* page, int x, int y, int w, int h, int* outX, int* outY, int v, int left,
                  int top, int right, int bottom) {
    return nanameStep(page, x, y, w, h, outX, outY, v, left, top, right, bottom, -1, -1);
}

// Starts the first trace at the bottom left and the second at the top right; topY and bottomY only
// limit the box.
int Naname_LfBl2RtUp(const uint8_t* page, int leftX, int bottomY, int rightX, int topY, int w, int h, int v) {
    return followDiagonal(page, leftX, bottomY, rightX, topY, w, h, v, Naname_RightUp, Naname_LeftBl, topY,
                          bottomY, false);
}

int Naname_LfUp2RtBl(const uint8_t* page, int leftX, int topY, int rightX, int bottomY, int w, int h, int v) {
    return followDiagonal(page, leftX, topY, rightX, bottomY, w, h, v, Naname_RightBl, Naname_LeftUp, topY,
                          bottomY, true);
}

void NanameSenChck(const uint8_t* page, WAKU* frames, int frameCount, const SEL_COMMON* common) {
    const int s = scale();
    for (int f = 0; f < frameCount; ++f) {
        WAKU& F = frames[f];
        F.naname = 0;
        const int x1 = s * F.sx, x2 = s * F.ex, y1 = s * F.sy, y2 = s * F.ey;
        const int w = x2 - x1 + 1, h = y2 - y1 + 1;
        if (w < 1 || h < 1) continue;
        // Very long, narrow frames are skipped: 620 by 20 gives 31 and is left without a diagonal.
        if (double(std::max(w, h)) / double(std::min(w, h)) > 30.0) continue;
        // The search range is 25 pixels, or half the shorter side when either side is under 50
        // pixels.
        const int v = x2 - x1 >= 49 && y2 - y1 >= 49 ? 25 : std::min(w / 2, h / 2);
        int candidate = 0;
        // Steps span 31 pixels, so smaller frames are not traced here, nor are frames closer than
        // v to the left or top page edge. The rising diagonal is tried first and gives 2, the
        // falling one gives 1.
        if (x2 - x1 > 28 && y2 - y1 > 28 && v <= x1 && v <= x2 && v <= y1 && v <= y2) {
            if (Naname_LfBl2RtUp(page, x1, y2, x2, y1, w, h, v))
                candidate = 2;
            else if (Naname_LfUp2RtBl(page, x1, y1, x2, y2, w, h, v))
                candidate = 1;
        }
        const uint8_t corners = F.corner_flags & 0xF0;
        // With no corner flag set the traced candidate stands if NanameSenOutSideAreaChck returns
        // 1 for the same two end points.
        if (corners == 0) {
            if (candidate == 2 && NanameSenOutSideAreaChck(page, x1, y2, x2, y1) == 1) F.naname = 2;
            if (candidate == 1 && NanameSenOutSideAreaChck(page, x1, y1, x2, y2) == 1) F.naname = 1;
        } else {
            const int r = s * (common ? common->rsize : 0);
            // Each flag pulls one end inward by rsize in page pixels: 0x10 bottom left, 0x40 top
            // right, 0x80 top left, 0x20 bottom right. The height stays, so the expected slope
            // gets steeper.
            const int ux1 = x1 + ((corners & 0x10) ? r : 0), ux2 = x2 - ((corners & 0x40) ? r : 0);
            if (ux2 > ux1 && Naname_LfBl2RtUp(page, ux1, y2, ux2, y1, ux2 - ux1 + 1, h, v)) candidate = 2;
            const int dx1 = x1 + ((corners & 0x80) ? r : 0), dx2 = x2 - ((corners & 0x20) ? r : 0);
            // The shortened falling diagonal is decided first and wins over a rising candidate. If
            // its trace fails, the candidate from either earlier trace is tested with shortened
            // ends.
            if (dx2 > dx1 && Naname_LfUp2RtBl(page, dx1, y1, dx2, y2, dx2 - dx1 + 1, h, v)) {
                if (NanameSenOutSideAreaChck(page, dx1, y1, dx2, y2) == 1) F.naname = 1;
            } else if (candidate == 2) {
                if (NanameSenOutSideAreaChck(page, ux1, y2, ux2, y1) == 1) F.naname = 2;
            } else if (candidate == 1) {
                if (NanameSenOutSideAreaChck(page, dx1, y1, dx2, y2) == 1) F.naname = 1;
            }
        }
        if (F.naname != 0 && kurogaso_mitsudo(page, x1, y1, x2, y2) > 0.2f) F.naname = 0;
    }
}

void NanameSenSet(const WAKU* frames, int frameCount, int* lineCount, YOKO_LINE* lines) {
    if (!lineCount || !lines) return;
    // When the line table is full the remaining frames get no line, and nothing reports it.
    for (int f = 0; f < frameCount && *lineCount < kHyouMaxLines; ++f) {
        const WAKU& F = frames[f];
        if (F.naname == 0) continue;
        YOKO_LINE& l = lines[*lineCount];
        l = YOKO_LINE{};
        // The ends lie midway between the outer and inner frame edge: x1 = 100 and sx = 106 give
        // 103.
        l.xmin = l.x_left = (F.x1 + F.sx) / 2;
        l.xmax = l.x_right = (F.x2 + F.ex) / 2;
        l.ymin = (F.y1 + F.sy) / 2;
        l.ymax = (F.y2 + F.ey) / 2;
        l.order = *lineCount;
        // ymin and ymax are the same for both diagonals, so only y_left and y_right carry the
        // direction: 1 falls to the right, any other value rises.
        l.y_right = F.naname == 1 ? l.ymax : l.ymin;
        l.y_left = F.naname == 1 ? l.ymin : l.ymax;
        l.pair_state = 1;
        l.kind = 3;
        l.mean_thickness = 3;
        l.thickness = 3.0;
        ++*lineCount;
    }
}
