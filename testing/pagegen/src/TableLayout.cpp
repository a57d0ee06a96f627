/*
 * Draws a ruled table into a one-bit page and records where its rules and cells lie, so the
 * picture comes with its truth. renderTable turns millimetres into grid line positions, merges
 * spanned cells, cuts the grid lines into pieces and paints rules, corners, diagonals and text on
 * an upright canvas. Only then does it sample that canvas through the slant into packed bits and
 * turn the recorded rules and cells by the same angle. Painting and truth share the same grid
 * positions, so a change to one has to be matched in the other. truthJson writes the record out.
 */
#include "qv/pagegen/TableLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

namespace qv::pagegen {

const char* ruleKindName(RuleKind kind) {
    switch (kind) {
    case RuleKind::Solid:
        return "solid";
    case RuleKind::Dotted:
        return "dotted";
    case RuleKind::Dashed:
        return "dashed";
    case RuleKind::Double:
        return "double";
    case RuleKind::Diagonal:
        return "diagonal";
    }
    // Reached only by a value outside the listed kinds.
    return "solid";
}

// Pixels outside the page read as white. The leftmost pixel is the highest bit of its byte: x = 10
// is byte 1, mask 0x20.
bool TablePage::black(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           (bits[size_t(y) * rowBytes + x / 8] & (0x80 >> (x % 8)));
}

namespace {

struct Canvas {
    int width, height;
    std::vector<uint8_t> px; // one byte per pixel, unslanted
    // Clips to the canvas, so the drawing code may run over the edge without checks of its own.
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) px[size_t(y) * width + x] = 1;
    }
    // Both ends are inclusive; a range whose end lies before its start draws nothing.
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y);
    }
};

// A horizontal (or vertical) rule from a to b along, at offset across, t pixels thick.
void drawRule(Canvas& c, RuleKind kind, bool horizontal, int a, int b, int across, int t, int gap) {
    auto span = [&](int from, int to, int off, int thick) {
        if (horizontal)
            c.fill(from, off, to, off + thick - 1);
        else
            c.fill(off, from, off + thick - 1, to);
    };
    switch (kind) {
    case RuleKind::Solid:
    case RuleKind::Diagonal:
        span(a, b, across, t);
        break;
    case RuleKind::Double: {
        // Two strokes with the gap between them take 2 * stroke + gap pixels; outerT in
        // renderTable repeats this sum and has to change with it.
        const int stroke = std::max(1, (t + 1) / 2);
        span(a, b, across, stroke);
        span(a, b, across + stroke + gap, stroke);
        break;
    }
    case RuleKind::Dotted:
        // With t = 2 a dot is 3 pixels long and starts every 6; the last one is cut at b.
        for (int p = a; p <= b; p += 2 * t + 2)
            span(p, std::min(p + t, b), across, t);
        break;
    case RuleKind::Dashed:
        // With t = 2 a dash is 12 pixels long and 6 pixels of white follow it.
        for (int p = a; p <= b; p += 6 * t + 6)
            span(p, std::min(p + 4 * t + 3, b), across, t);
        break;
    }
}

} // namespace

TablePage renderTable(const TableLayout& L) {
    const double pxPerMm = L.dpi / 25.4;
    const int margin = int(std::lround(L.marginMm * pxPerMm));
    // Grid line positions, one more than there are columns or rows. Each width is rounded by
    // itself and added to the last position: at 300 dpi a 10 mm margin and two 10 mm columns give
    // 118, 236, 354.
    std::vector<int> xs = {margin}, ys = {margin};
    for (double w : L.colWidthsMm)
        xs.push_back(xs.back() + int(std::lround(w * pxPerMm)));
    for (double h : L.rowHeightsMm)
        ys.push_back(ys.back() + int(std::lround(h * pxPerMm)));
    const int rows = int(L.rowHeightsMm.size()), cols = int(L.colWidthsMm.size());
    const int t = std::clamp(L.thicknessPx, 1, 4);
    const int gap = int(std::lround(L.doubleGapPx));
    // The full width of an outer rule across its direction: a double one with t = 3 and a gap of 4
    // takes 2 * 2 + 4 = 8 pixels.
    const int outerT = L.outerKind == RuleKind::Double ? 2 * std::max(1, (t + 1) / 2) + gap : t;
    Canvas c{xs.back() + margin, ys.back() + margin, {}};
    c.px.assign(size_t(c.width) * c.height, 0);

    // The cell each grid cell belongs to.
    std::vector<int> owner(size_t(rows) * cols, -1);
    std::vector<TableSpan> cellSpans;
    // Spans have to lie inside the grid, as their indices are used directly. Where two overlap,
    // the later one takes the shared grid cells.
    for (const TableSpan& s : L.spans) {
        for (int r = s.row; r < s.row + s.rows; ++r)
            for (int k = s.col; k < s.col + s.cols; ++k)
                owner[size_t(r) * cols + k] = int(cellSpans.size());
        cellSpans.push_back(s);
    }
    // Grid cells outside the spans become cells of their own, so from here on owner holds a valid
    // index into cellSpans everywhere.
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k)
            if (owner[size_t(r) * cols + k] < 0) {
                owner[size_t(r) * cols + k] = int(cellSpans.size());
                cellSpans.push_back({r, k, 1, 1});
            }
    auto same = [&](int r0, int k0, int r1, int k1) {
        return owner[size_t(r0) * cols + k0] == owner[size_t(r1) * cols + k1];
    };

    TablePage page;
    struct Piece {
        bool horizontal;
        int index, from, to; // grid line, first and last grid cell along it
    };
    std::vector<Piece> pieces;
    // Horizontal grid lines: pieces between cells that differ above and below.
    for (int i = 0; i <= rows; ++i)
        for (int k = 0; k < cols;) {
            // The border tests come first, so same() is not asked about a row outside the grid.
            const bool drawn = i == 0 || i == rows || !same(i - 1, k, i, k);
            if (!drawn) {
                ++k;
                continue;
            }
            int e = k;
            while (e + 1 < cols && (i == 0 || i == rows || !same(i - 1, e + 1, i, e + 1)))
                ++e;
            pieces.push_back({true, i, k, e});
            k = e + 1;
        }
    for (int j = 0; j <= cols; ++j) {
        // An open side gets no pieces, hence neither a rule nor a truth entry.
        if ((j == 0 && L.openLeft) || (j == cols && L.openRight)) continue;
        for (int r = 0; r < rows;) {
            const bool drawn = j == 0 || j == cols || !same(r, j - 1, r, j);
            if (!drawn) {
                ++r;
                continue;
            }
            int e = r;
            while (e + 1 < rows && (j == 0 || j == cols || !same(e + 1, j - 1, e + 1, j)))
                ++e;
            pieces.push_back({false, j, r, e});
            r = e + 1;
        }
    }
    const int radius = int(std::lround(L.cornerRadiusMm * pxPerMm));
    for (const Piece& p : pieces) {
        const bool outer =
            p.horizontal ? (p.index == 0 || p.index == rows) : (p.index == 0 || p.index == cols);
        const RuleKind kind = outer ? L.outerKind : (p.horizontal ? L.horizontalKind : L.verticalKind);
        const int thick = outer ? outerT : t;
        const std::vector<int>& along = p.horizontal ? xs : ys;
        const std::vector<int>& across = p.horizontal ? ys : xs;
        // The end runs on over the thickness of the rule that crosses there, which fills the
        // corner: grid lines at 118 and 354 with 3 pixels give 118 to 356.
        int a = along[p.from], b = along[p.to + 1] + thick - 1;
        // Rounded outer corners shorten the outer rules by the radius at the table's corners.
        if (outer && radius > 0) {
            const int last = p.horizontal ? cols : rows;
            if (p.from == 0) a += radius;
            if (p.to + 1 == last) b -= radius;
        }
        const int off = across[p.index];
        drawRule(c, kind, p.horizontal, a, b, off, thick, gap);
        // The middle of the covered pixels: 3 pixels from 118 centre on 119, 4 pixels on 119.5.
        const double centre = off + (thick - 1) / 2.0;
        page.rules.push_back(p.horizontal
                                 ? RuleTruth{kind, double(a), centre, double(b), centre, thick, true}
                                 : RuleTruth{kind, centre, double(a), centre, double(b), thick, false});
    }
    if (radius > 0) {
        const int x1 = xs.front(), y1 = ys.front(), x2 = xs.back() + outerT - 1, y2 = ys.back() + outerT - 1;
        // The arc centres sit where the shortened outer rules end, so arcs and rules meet without
        // a gap.
        const int cx[4] = {x1 + radius, x2 - radius, x1 + radius, x2 - radius};
        const int cy[4] = {y1 + radius, y1 + radius, y2 - radius, y2 - radius};
        const int qx[4] = {-1, 1, -1, 1}, qy[4] = {-1, -1, 1, 1};
        for (int q = 0; q < 4; ++q) {
            if ((qx[q] < 0 && L.openLeft) || (qx[q] > 0 && L.openRight)) continue;
            for (int y = -radius; y <= radius; ++y)
                for (int x = -radius; x <= radius; ++x) {
                    // A ring outerT pixels wide, of which the signs in qx and qy keep the quarter
                    // facing the corner. With radius 10 and outerT 3 the distances 8, 9 and 10
                    // along an axis are inked, in line with the rule that joins there.
                    const double d = std::sqrt(double(x * x + y * y));
                    if (x * qx[q] >= 0 && y * qy[q] >= 0 && d <= radius + 0.5 && d > radius - outerT + 0.5)
                        c.set(cx[q] + x, cy[q] + y);
                }
        }
    }
    // Cells, with the inside between the inner edges of their rules.
    for (const TableSpan& s : cellSpans) {
        // A rule covers pixels from its grid line to the right and down, so the inside starts
        // after that thickness and ends one pixel before the next grid line: lines at 118 and 236
        // with t = 3 leave 121 to 235.
        const int left = s.col == 0 ? outerT : t, top = s.row == 0 ? outerT : t;
        CellTruth cell{s.row,
                       s.col,
                       s.rows,
                       s.cols,
                       xs[s.col] + left,
                       ys[s.row] + top,
                       xs[s.col + s.cols] - 1,
                       ys[s.row + s.rows] - 1};
        page.cells.push_back(cell);
    }
    for (const auto& [r, k] : L.diagonalCells) {
        // From the bottom left to the top right of the cell's inside. Stepping along the longer
        // side moves at most one pixel in either direction, so the line has no holes.
        const int x0 = xs[k] + t, y0 = ys[r + 1] - 1, x1 = xs[k + 1] - 1, y1 = ys[r] + t;
        const int n = std::max(x1 - x0, y0 - y1);
        for (int i = 0; i <= n; ++i)
            for (int w = 0; w < t; ++w)
                c.set(x0 + (x1 - x0) * i / n, y0 - (y0 - y1) * i / n + w);
        page.rules.push_back({RuleKind::Diagonal, double(x0), double(y0), double(x1), double(y1), t, false});
    }
    if (L.text) {
        // One draw per cell, in the order of page.cells; the same seed and layout give the same
        // text, and reordering the cells would change it.
        std::mt19937 rng(L.seed);
        for (const CellTruth& cell : page.cells) {
            const int h = std::max(3, (cell.y2 - cell.y1) / 3), w = std::max(2, h * 2 / 3);
            // About one cell in four has its text right against the rule above, the others have it
            // centred in height.
            const bool touching = rng() % 4 == 0;
            const int y = touching ? cell.y1 : cell.y1 + (cell.y2 - cell.y1 - h) / 2;
            // L-shaped marks stand for letters. A cell with y2 - y1 = 39 gets h = 13 and w = 8, so
            // marks start every 12 pixels, four at most.
            for (int x = cell.x1 + w; x + w < cell.x2 - w && x < cell.x1 + 6 * w; x += 3 * w / 2)
                c.fill(x, y, x + std::max(1, w / 3), y + h - 1),
                    c.fill(x, y + h - std::max(1, w / 3), x + w - 1, y + h - 1);
        }
    }
    // Taken on the upright canvas; the turn below leaves these four numbers as they are.
    page.outer[0] = xs.front(), page.outer[1] = ys.front();
    page.outer[2] = xs.back() + outerT - 1, page.outer[3] = ys.back() + outerT - 1;

    // The slant turns the table about its top-left corner.
    const double a = L.slantDeg * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double ox = xs.front(), oy = ys.front();
    // x and y come in by value, so a point may be turned in place. As y grows downwards, a
    // positive angle lowers the right side: at 2 degrees a point 1000 pixels right of the corner
    // drops by about 35.
    auto turn = [&](double x, double y, double& tx, double& ty) {
        tx = ox + (x - ox) * ca - (y - oy) * sa;
        ty = oy + (x - ox) * sa + (y - oy) * ca;
    };
    page.width = c.width, page.height = c.height, page.rowBytes = (c.width + 7) / 8;
    page.bits.assign(size_t(page.rowBytes) * page.height, 0);
    // Each page pixel looks up its nearest canvas pixel through the inverse of turn(); pushing
    // canvas pixels forward would leave holes. The page keeps the canvas size, so whatever turns
    // past its edge is lost.
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            // Back to the unslanted canvas.
            const double sx = ox + (x - ox) * ca + (y - oy) * sa, sy = oy - (x - ox) * sa + (y - oy) * ca;
            const int ix = int(std::lround(sx)), iy = int(std::lround(sy));
            if (ix >= 0 && iy >= 0 && ix < c.width && iy < c.height && c.px[size_t(iy) * c.width + ix])
                page.bits[size_t(y) * page.rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    if (a != 0.0) {
        for (RuleTruth& r : page.rules) {
            turn(r.x0, r.y0, r.x0, r.y0);
            turn(r.x1, r.y1, r.x1, r.y1);
        }
        // A turned cell is no longer upright, so its box becomes the smallest upright one around
        // its four turned corners.
        for (CellTruth& cell : page.cells) {
            double x[4], y[4];
            turn(cell.x1, cell.y1, x[0], y[0]), turn(cell.x2, cell.y1, x[1], y[1]);
            turn(cell.x1, cell.y2, x[2], y[2]), turn(cell.x2, cell.y2, x[3], y[3]);
            cell.x1 = int(std::lround(*std::min_element(x, x + 4))),
            cell.x2 = int(std::lround(*std::max_element(x, x + 4)));
            cell.y1 = int(std::lround(*std::min_element(y, y + 4))),
            cell.y2 = int(std::lround(*std::max_element(y, y + 4)));
        }
    }
    return page;
}

std::string TablePage::truthJson() const {
    std::ostringstream o;
    o << "{\"width\":" << width << ",\"height\":" << height << ",\"outer\":[" << outer[0] << "," << outer[1]
      << "," << outer[2] << "," << outer[3] << "],\"rules\":[";
    for (size_t i = 0; i < rules.size(); ++i) {
        const RuleTruth& r = rules[i];
        // Holds one rule, whose text is a short fixed name and five numbers; the comma goes before
        // every entry but the first.
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "%s{\"kind\":\"%s\",\"from\":[%.1f,%.1f],\"to\":[%.1f,%.1f],\"thickness\":%d}",
                      i ? "," : "", ruleKindName(r.kind), r.x0, r.y0, r.x1, r.y1, r.thicknessPx);
        o << buf;
    }
    o << "],\"cells\":[";
    for (size_t i = 0; i < cells.size(); ++i) {
        const CellTruth& c = cells[i];
        o << (i ? "," : "") << "{\"row\":" << c.row << ",\"col\":" << c.col << ",\"rows\":" << c.rows
          << ",\"cols\":" << c.cols << ",\"box\":[" << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2
          << "]}";
    }
    // The same outer box again, as a list with one table.
    o << "],\"tables\":[{\"outer\":[" << outer[0] << "," << outer[1] << "," << outer[2] << "," << outer[3]
      << "]}]}";
    return o.str();
}

} // namespace qv::pagegen
