// The text of a table cell freed of its ruled lines: text and large shapes are separated, border lines
// that text touches or crosses are removed row by row, the arcs of rounded frame corners go, and the
// cell's work area is replaced by a cleaned cut-out (widened where its text reaches past the borders).
#include "colour/recognize/CellLineRemoval.h"

#include "api/AreaText.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A one-bit-per-pixel bitmap with the leftmost pixel in the top bit of each byte: pixel x = 10
// lies in byte 1 under the mask 0x80 >> 2 = 0x20. The accessors do no range check, so callers keep
// x below w and y below h.
struct Bits {
    std::vector<uint8_t> px;
    int rowBytes = 0, w = 0, h = 0;
    bool get(int x, int y) const { return (px[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1; }
    void clear(int x, int y) { px[size_t(y) * rowBytes + x / 8] &= uint8_t(~(0x80 >> (x % 8))); }
    void set(int x, int y) { px[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); }
};

// Edges are inclusive, so a box with l == r is still one pixel wide.
struct Box {
    int l, t, r, b;
};

// Both edges count, so columns 10 to 19 by rows 0 to 4 give 10 * 5 = 50. The first factor is
// widened before the multiplication so that a large component cannot overflow int.
int64_t boxArea(const LB& lb) {
    return int64_t(lb.xe - lb.xs + 1) * (lb.ye - lb.ys + 1);
}

// Builds both histograms in one pass. They are snapshots: RemoveLine goes on judging by these
// counts after it has cleared rows, so clearing a top border does not lower the column counts used
// for the left and right ones.
void rowCounts(const Bits& img, std::vector<int>& rows, std::vector<int>& cols) {
    rows.assign(size_t(img.h), 0);
    cols.assign(size_t(img.w), 0);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (img.get(x, y)) ++rows[size_t(y)], ++cols[size_t(x)];
}

// True when a set pixel of row y inside the window has one of its three neighbours set in the next
// row out. The neighbour may lie outside the window's columns but not outside the image; row y
// itself must be in the image.
bool touchesRow(const Bits& img, const Box& win, int y, int dy) {
    const int ny = y + dy;
    if (ny < 0 || ny >= img.h) return false;
    for (int x = win.l; x <= win.r; ++x) {
        if (!img.get(x, y)) continue;
        for (int k = -1; k <= 1; ++k)
            if (x + k >= 0 && x + k < img.w && img.get(x + k, ny)) return true;
    }
    return false;
}

// The same test turned by 90 degrees: a set pixel of column x within the window's rows, joined
// straight or diagonally to column x + dx.
bool touchesColumn(const Bits& img, const Box& win, int x, int dx) {
    const int nx = x + dx;
    if (nx < 0 || nx >= img.w) return false;
    for (int y = win.t; y <= win.b; ++y) {
        if (!img.get(x, y)) continue;
        for (int k = -1; k <= 1; ++k)
            if (y + k >= 0 && y + k < img.h && img.get(nx, y + k)) return true;
    }
    return false;
}

// Labels of the image: 0, or the labeller's error (no label counts as none).
int labelOf(const Bits& img, std::vector<LB>& labels, std::vector<uint16_t>& map, bool many) {
    LB* table = nullptr;
    uint16_t count = 0;
    uint16_t* image = nullptr;
    const int rc = GetLabelDataLabelImage(&table, &count, img.px.data(), img.w, img.h, img.rowBytes, nullptr,
                                          nullptr, nullptr, &image, many ? 1 : 0, 0);
    labels.clear();
    map.clear();
    // The table and the label image are copied so that both can be freed below on every outcome.
    // With no label found both vectors stay empty, so a caller must not index the map before it
    // knows there are labels.
    if (rc == 0) {
        labels.assign(table, table + count);
        map.assign(image, image + size_t(img.w) * img.h);
    }
    if (table) GR_FREE(table);
    if (image) GR_FREE(image);
    return rc == LB_NOLABEL ? 0 : rc;
}

} // namespace

extern "C" {

// Blanks the first lead and the last trail pixels of each row. With lead 3, trail 2 and width 16
// that is x = 0 to 2 and x = 14 to 15. It is needed because cut-outs start and end on whole bytes
// while the wanted area need not.
void WriteWhiteByteBoundary(uint8_t* bits, int lead, int trail, int width, int rows, int rowBytes) {
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            if (x < lead || x >= width - trail)
                bits[size_t(y) * rowBytes + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
}

// Kind 1 clears a column and length counts rows; any other kind clears a row and length counts
// pixels across. The coordinate that does not apply is ignored.
void RemoveOneLine(uint8_t* image, int rowBytes, int column, int row, int length, int kind) {
    for (int i = 0; i < length; ++i) {
        const int x = kind == 1 ? column : i, y = kind == 1 ? i : row;
        image[size_t(y) * rowBytes + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
    }
}

// Walks from start towards end and clears each row or column whose count exceeds the threshold,
// until it meets one below a third of the threshold after something was cleared. With threshold 80
// and counts 0, 95, 90, 40, 10 it clears the second and third, passes over the 40 and sets *stop
// to the position of the 10. The leading 0 does not end the walk because nothing had been cleared
// yet.
int RemoveLine(uint8_t* image, int rowBytes, int length, int kind, const int* histogram, int threshold,
               int* stop, int start, int end, int direction) {
    const int m = threshold / 3;
    bool removed = false;
    *stop = start;
    for (int p = start; direction > 0 ? p <= end : p >= end; p += direction) {
        if (removed && histogram[p] < m) {
            *stop = p;
            return 1;
        }
        if (histogram[p] > threshold) {
            RemoveOneLine(image, rowBytes, kind == 1 ? p : 0, kind == 1 ? 0 : p, length, kind);
            removed = true;
        }
    }
    return removed ? 1 : 0;
}

// Records in the line that this cell's content touches it. A missing line is no error, and no
// check for duplicates is made. If the list cannot grow, the old list and its count stay valid
// because line->cells is replaced only after the reallocation succeeded.
uint32_t SaveTouchArea(tagRuledLineColor* line, tagCellColor* cell) {
    if (!line) return 0;
    if (line->cellCount == UINT32_MAX) return 0x20001u;
    auto* grown = static_cast<tagCellColor**>(
        GR_REALLOC(line->cells, sizeof(tagCellColor*) * (size_t(line->cellCount) + 1)));
    if (!grown) return 0x20001u;
    grown[line->cellCount++] = cell;
    line->cells = grown;
    return 0;
}

uint32_t RemoveRoundCorner(uint8_t* image, int rowBytes, int left, int right, int top, int bottom,
                           int corner) {
    // The corner box is copied into a bitmap of its own, so labels are cut at the box edges and a
    // long border counts merely with its part inside the box. The width is rounded up to whole
    // bytes: columns 10 to 29 are 20 pixels and take 24.
    Bits box;
    box.w = ((right - left + 1) + 7) / 8 * 8;
    box.h = bottom - top + 1;
    box.rowBytes = box.w / 8;
    box.px.assign(size_t(box.rowBytes) * box.h, 0);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if ((image[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1) box.set(x - left, y - top);
    std::vector<LB> labels;
    std::vector<uint16_t> map;
    if (const int rc = labelOf(box, labels, map, true)) return rc == LB_NOMEMORY ? 0x10001u : uint32_t(rc);
    // These are the last column and row of the real box, not of the padded bitmap; components are
    // tested against them to see whether they reach the right and bottom edges.
    const int bw = right - left, bh = bottom - top;
    for (const LB& lb : labels) {
        const bool l = lb.xs == 0, r = lb.xe >= bw, t = lb.ys == 0, b = lb.ye >= bh;
        // A component goes when it reaches both box edges that meet at the corner: 0 top left, 1
        // bottom left, 2 top right, 3 bottom right. Text inside the box that reaches at most one
        // of these edges stays.
        const bool hit = (corner == 0 && l && t) || (corner == 1 && l && b) || (corner == 2 && r && t) ||
                         (corner == 3 && r && b);
        if (!hit) continue;
        // Pixels are matched by label number, so another component that overlaps the same bounding
        // box is left alone.
        for (int y = lb.ys; y <= lb.ye; ++y)
            for (int x = lb.xs; x <= lb.xe; ++x)
                if (map[size_t(y) * box.w + x] == lb.number) {
                    const int px = x + left, py = y + top;
                    image[size_t(py) * rowBytes + px / 8] &= uint8_t(~(0x80 >> (px % 8)));
                }
    }
    return 0;
}

// Writes the bitmap as a binary PBM. The width is given as rowBytes * 8 because the rows go out as
// they are, padding bits included. Returns -1 when the file cannot be opened.
int DWritePbm(const char* path, const uint8_t* bits, int rowBytes, int rows) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return -1;
    std::fprintf(f, "P4\n%d %d\n", rowBytes * 8, rows);
    std::fwrite(bits, 1, size_t(rowBytes) * rows, f);
    std::fclose(f);
    return 0;
}

uint32_t RemoveLineImage(VUMOOCR_IMAGE* image, uint8_t** start, int32_t* width, int32_t* height,
                         int32_t* rowBytes, int32_t* imageWidth, tagCellColor* cell) {
    tagRuledLineColor *L = cell->leftLine, *T = cell->topLine, *R = cell->rightLine, *B = cell->bottomLine;
    // Without all four borders, or without pixels, there is no frame to work from. The result is 0
    // and the output parameters stay untouched, so a caller must not take 0 to mean that a new
    // block exists.
    if (!L || !T || !R || !B || !image || !image->bits) return 0;
    // N, a twentieth of an inch if the resolution is in dots per inch, is the margin used
    // throughout: 15 pixels at 300. A cell no larger than about N in either direction is left as
    // it is.
    const int res = image->resolution, N = res / 20;
    int X0 = std::min(L->x1, L->x2), Y0 = std::min(T->y1, T->y2);
    int X1 = std::max(R->x1, R->x2), Y1 = std::max(B->y1, B->y2);
    if (X1 - X0 < N + 2 || Y1 - Y0 < N + 2) return 0;
    const int W = X1 - X0 + 1, H = Y1 - Y0 + 1;
    const int64_t areaTh = int64_t(0.9 * W * H);
    const int widthTh = int(0.9 * W), heightTh = int(0.9 * H);

    // The text window inside the current work area.
    const VUMOOCR_AREA wa = image->area;
    auto interval = [&](int lo, int hi) {
        const int span = hi - lo;
        int m = N;
        // Wide spans lose N at each end; narrow ones lose a fifth of their length so that the
        // window does not turn inside out. With N = 15, a span of 100 is cut by 15 on each side
        // and a span of 20 by int(4.2) = 4.
        if (span <= 2 * N) m = span < 2 * N ? int(0.2 * (span + 1)) : N;
        return std::pair<int, int>(lo + m, hi - m);
    };
    auto [wl, wr] = interval(wa.left, wa.right);
    auto [wt, wb] = interval(wa.top, wa.bottom);
    Box win = (wl <= wr && wt <= wb) ? Box{wl, wt, wr, wb} : Box{wa.left, wa.top, wa.right, wa.bottom};

    // The expanded area, cut out.
    const int el = std::max(X0 - N, 0), et = std::max(Y0 - N, 0);
    const int er = std::min(X1 + N, image->rowBytes * 8 - 1), eb = std::min(Y1 + N, image->rows - 1);
    image->area = VUMOOCR_AREA{uint16_t(el), uint16_t(et), uint16_t(er), uint16_t(eb)};
    // The left edge is moved down to a byte boundary so that rows can be copied bytewise. For el =
    // 13 and er = 50 the cut-out covers pixels 8 to 55, 48 wide, and the 5 surplus pixels at each
    // end are blanked after the copy.
    const int ox = el & ~7, oy = et;
    Bits orig;
    orig.w = (er & ~7) - ox + 8;
    orig.h = eb - et + 1;
    orig.rowBytes = orig.w / 8;
    orig.px.assign(size_t(orig.rowBytes) * orig.h, 0);
    for (int y = 0; y < orig.h; ++y) {
        const size_t from = size_t(oy + y) * image->rowBytes + size_t(ox / 8);
        const size_t take = std::min<size_t>(size_t(orig.rowBytes), size_t(image->rowBytes) - size_t(ox / 8));
        std::memcpy(&orig.px[size_t(y) * orig.rowBytes], image->bits + from, take);
    }
    WriteWhiteByteBoundary(orig.px.data(), el % 8, ox + orig.w - 1 - er, orig.w, orig.h, orig.rowBytes);
    // From here on borders and window are relative to the cut-out; ox and oy are added back when
    // the cell's area is updated.
    X0 -= ox, X1 -= ox, Y0 -= oy, Y1 -= oy;
    win = Box{win.l - ox, win.t - oy, win.r - ox, win.b - oy};
    win.l = std::max(win.l, 0), win.t = std::max(win.t, 0);
    win.r = std::min(win.r, orig.w - 1), win.b = std::min(win.b, orig.h - 1);

    // Text and shapes.
    Bits text = orig, line = orig;
    std::vector<LB> labels;
    std::vector<uint16_t> map;
    if (const int rc = labelOf(orig, labels, map, false)) return rc == LB_NOMEMORY ? 0x10001u : uint32_t(rc);
    bool anyText = false;
    Box textBox{0, 0, 0, 0}, shape{X0, Y0, X1, Y1};
    int64_t largest = -1;
    size_t textCount = 0;
    for (const LB& lb : labels) {
        // Text is a component clearly smaller than the cell in area, width and height that also
        // lies wholly within the borders. Anything that sticks out over a border is not counted as
        // text.
        const bool isText = boxArea(lb) < areaTh && lb.xe - lb.xs + 1 < widthTh &&
                            lb.ye - lb.ys + 1 < heightTh && lb.xs >= X0 && lb.ys >= Y0 && lb.xe <= X1 &&
                            lb.ye <= Y1;
        if (isText) {
            ++textCount;
            textBox = anyText ? Box{std::min<int>(textBox.l, lb.xs), std::min<int>(textBox.t, lb.ys),
                                    std::max<int>(textBox.r, lb.xe), std::max<int>(textBox.b, lb.ye)}
                              : Box{lb.xs, lb.ys, lb.xe, lb.ye};
            anyText = true;
        } else if (boxArea(lb) >= areaTh && boxArea(lb) >= largest) {
            largest = boxArea(lb);
            shape = Box{lb.xs, lb.ys, lb.xe, lb.ye};
        }
    }
    // The large component's own box replaces the cell's only when it is bigger than the cell. The
    // border search then starts at the outer edge of that component.
    if (largest >= 0 && int64_t(W) * H >= largest) shape = Box{X0, Y0, X1, Y1};
    if (textCount > 0 && textCount < labels.size()) {
        for (int y = 0; y < orig.h; ++y)
            for (int x = 0; x < orig.w; ++x) {
                const uint16_t n = map[size_t(y) * orig.w + x];
                if (!n) continue;
                // The split goes by box area alone, unlike the text test above. A rule 200 wide
                // and 2 high has an area of 400, far below 9000 for a 200 by 50 cell, so it lands
                // in the text bitmap. The framed border pass below therefore searches that bitmap
                // too.
                if (boxArea(labels[n - 1]) < areaTh)
                    line.clear(x, y);
                else
                    text.clear(x, y);
            }
    }

    if (anyText) {
        win = Box{std::min(win.l, textBox.l), std::min(win.t, textBox.t), std::max(win.r, textBox.r),
                  std::max(win.b, textBox.b)};
        // All four sides are tested before anything is removed, because the removals change both
        // the window and the bitmap that these tests read.
        const bool top = touchesRow(line, win, win.t, -1), bottom = touchesRow(line, win, win.b, +1);
        const bool left = touchesColumn(line, win, win.l, -1), right = touchesColumn(line, win, win.r, +1);
        int stopT = win.t, stopB = win.b, stopL = win.l, stopR = win.r;
        std::vector<int> rows, cols;
        int rowTh = 0, colTh = 0;
        const bool touched = top || bottom || left || right;
        if (touched) {
            rowCounts(line, rows, cols);
            // A row must be set over more than 80% of the cell's width to count as a border: over
            // 160 pixels for a width of 200.
            rowTh = int(0.8 * W), colTh = int(0.8 * H);
            int s = 0;
            if (top && RemoveLine(line.px.data(), line.rowBytes, line.w, 0, rows.data(), rowTh, &s, shape.t,
                                  win.t, 1))
                win.t = stopT = s;
            // The contact is recorded even when no row was long enough to be removed.
            if (top)
                if (const uint32_t e = SaveTouchArea(T, cell)) return e;
            if (bottom && RemoveLine(line.px.data(), line.rowBytes, line.w, 0, rows.data(), rowTh, &s,
                                     shape.b, win.b, -1))
                win.b = stopB = s;
            if (bottom)
                if (const uint32_t e = SaveTouchArea(B, cell)) return e;
            if (left && RemoveLine(line.px.data(), line.rowBytes, line.h, 1, cols.data(), colTh, &s, shape.l,
                                   win.l, 1))
                win.l = stopL = s;
            if (left)
                if (const uint32_t e = SaveTouchArea(L, cell)) return e;
            if (right && RemoveLine(line.px.data(), line.rowBytes, line.h, 1, cols.data(), colTh, &s, shape.r,
                                    win.r, -1))
                win.r = stopR = s;
            if (right)
                if (const uint32_t e = SaveTouchArea(R, cell)) return e;
        }
        auto framed = [](const tagRuledLineColor* l) {
            return l->style == 1 || l->style == 3 || l->style == 7;
        };
        if (framed(L) || framed(T) || framed(R) || framed(B)) {
            rowCounts(text, rows, cols);
            // In the text bitmap 40% of the former threshold is enough, which is about 32% of the
            // cell: for a width of 200, 160 becomes 64.
            const int rt = touched ? int(0.4 * rowTh) : 0, ct = touched ? int(0.4 * colTh) : 0;
            const int q = res / 40, xr = er - ox, yb = eb - oy, xl = el - ox, yt = et - oy;
            int s = 0;
            if (framed(T) &&
                RemoveLine(text.px.data(), text.rowBytes, text.w, 0, rows.data(), rt, &s,
                           std::max(yt, Y0 - N), std::min(Y0 + N < yb ? Y0 + N : Y0 + q, text.h - 1), 1))
                win.t = stopT = s;
            if (framed(B) && RemoveLine(text.px.data(), text.rowBytes, text.w, 0, rows.data(), rt, &s,
                                        std::min(Y1 + N, yb), std::max(Y1 - N > yt ? Y1 - N : Y1 - q, 0), -1))
                win.b = stopB = s;
            if (framed(L) &&
                RemoveLine(text.px.data(), text.rowBytes, text.h, 1, cols.data(), ct, &s,
                           std::max(xl, X0 - N), std::min(X0 + N < xr ? X0 + N : X0 + q, text.w - 1), 1))
                win.l = stopL = s;
            if (framed(R) && RemoveLine(text.px.data(), text.rowBytes, text.h, 1, cols.data(), ct, &s,
                                        std::min(X1 + N, xr), std::max(X1 - N > xl ? X1 - N : X1 - q, 0), -1))
                win.r = stopR = s;
        }
        const int s = std::min(orig.w / 2, res / 12), t = std::min(orig.h / 2, res / 12);
        if (s + 1 < orig.w && t + 1 < orig.h) {
            auto inside = [&](int l, int tp, int r, int b) {
                return l >= 0 && tp >= 0 && r < orig.w && b < orig.h;
            };
            // A box that leaves the cut-out counts as done, whereas a labelling error returns
            // false and keeps the remaining corners from being tried. Neither makes the whole call
            // fail.
            auto corner = [&](int l, int tp, int r, int b, int which) {
                if (!inside(l, tp, r, b)) return true;
                return RemoveRoundCorner(line.px.data(), line.rowBytes, l, r, tp, b, which) == 0;
            };
            bool ok = true;
            // A corner is cleaned only when both sides meeting there were touched. The box is laid
            // from the stop positions, hence from where the border removal ended.
            if (top && left) ok = corner(stopL, stopT, stopL + s, stopT + t, 0);
            if (ok && left && bottom) ok = corner(stopL, stopB - t, stopL + s, stopB, 1);
            bool topRight = true;
            if (ok && top && right) ok = topRight = corner(stopR - s, stopT, stopR, stopT + t, 2);
            if (ok && right && bottom && topRight) corner(stopR - s, stopB - t, stopR, stopB, 3);
        }
    }

    // The result window inside the border frame.
    const Box res_{std::max(win.l, X0), std::max(win.t, Y0), std::min(win.r, X1), std::min(win.b, Y1)};
    Bits result = orig;
    std::fill(result.px.begin(), result.px.end(), 0);
    for (int y = std::max(res_.t, 0); y <= res_.b && y < orig.h; ++y)
        for (int x = std::max(res_.l, 0); x <= res_.r && x < orig.w; ++x)
            if (text.get(x, y) || line.get(x, y)) result.set(x, y);
    // The cell's area can only grow here, and an empty window leaves it as it was.
    if (res_.l <= res_.r && res_.t <= res_.b) {
        cell->area.left = uint16_t(std::min<int>(cell->area.left, res_.l + ox));
        cell->area.top = uint16_t(std::min<int>(cell->area.top, res_.t + oy));
        cell->area.right = uint16_t(std::max<int>(cell->area.right, res_.r + ox));
        cell->area.bottom = uint16_t(std::max<int>(cell->area.bottom, res_.b + oy));
    }
    // The expanded area set above was temporary. GetCutImageInfo reads the dimensions from the
    // image record, so the cell's area has to be in place before that call.
    image->area = cell->area;
    uint8_t* cutStart = nullptr;
    int32_t cw = 0, ch = 0, iw = 0, rb = 0;
    GetCutImageInfo(&cutStart, &cw, &ch, &iw, &rb, image);
    const int outRow = cw / 8;
    auto* out = static_cast<uint8_t*>(GR_CALLOC(size_t(outRow) * size_t(std::max(ch, 1)), 1));
    if (!out) return 0x10001u;
    const int cx = cell->area.left & ~7, cy = cell->area.top;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const int px = cx + x - ox, py = cy + y - oy;
            // The cell's area may reach beyond the expanded cut-out; such pixels stay white from
            // the zeroed allocation.
            if (px < 0 || py < 0 || px >= result.w || py >= result.h) continue;
            if (result.get(px, py)) out[size_t(y) * outRow + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    *start = out;
    *width = cw;
    *height = ch;
    *rowBytes = outRow;
    *imageWidth = outRow * 8;
    return 0;
}

} // extern "C"
