#include "qv/pagegen/ColumnPage.h"

#include <algorithm>
#include <cmath>

namespace qv::pagegen {

namespace {

// Sizes of the table (1.6 x 0.9 inches), the box and the figure (0.9 inches square) and the white
// between them, in hundredths of an inch.
constexpr int kTableWide = 160, kElementSide = 90, kElementGap = 30;
// The room they take: in one row, or the table above the box and the figure.
constexpr int kOneRowWide = kTableWide + 2 * (kElementGap + kElementSide), kOneRowHigh = kElementSide;
constexpr int kTwoRowsWide = 2 * kElementSide + kElementGap, kTwoRowsHigh = 2 * kElementSide + kElementGap;

// The table, box and figure with their top left corner at x, y.
void drawExtras(ColumnPage& out, int x, int y, bool twoRows, uint32_t seed) {
    const int dpi = out.dpi;
    const auto px = [dpi](int hundredths) { return hundredths * dpi / 100; };
    TableLayout t;
    t.dpi = dpi;
    t.marginMm = 1.0;
    const double widthMm = kTableWide * 0.254 - 3.0, heightMm = kElementSide * 0.254 - 3.0;
    t.colWidthsMm = {widthMm * 0.4, widthMm * 0.3, widthMm * 0.3};
    t.rowHeightsMm = {heightMm / 3, heightMm / 3, heightMm / 3};
    t.seed = seed;
    const TablePage table = renderTable(t);
    std::array<int, 4> ink{out.page.width, out.page.height, -1, -1};
    for (int ty = 0; ty < table.height; ++ty)
        for (int tx = 0; tx < table.width; ++tx) {
            if (!table.black(tx, ty)) continue;
            out.page.set(x + tx, y + ty);
            ink = {std::min(ink[0], x + tx), std::min(ink[1], y + ty), std::max(ink[2], x + tx),
                   std::max(ink[3], y + ty)};
        }
    out.elements.push_back(ink);
    const int side = px(kElementSide) - 1;
    const int bx = twoRows ? x : x + px(kTableWide + kElementGap);
    const int by = twoRows ? y + px(kElementSide + kElementGap) : y;
    const int fx = bx + px(kElementSide + kElementGap);
    const ElementTruth box = drawBox(out.page, bx, by, bx + side, by + side, kSidesAll, 3);
    const ElementTruth figure = drawFigure(out.page, fx, by, fx + side, by + side, 3);
    for (const ElementTruth& e : {box, figure})
        out.elements.push_back({e.x1, e.y1, e.x2, e.y2});
}

} // namespace

std::optional<ColumnPage> renderColumns(const PageLayout& layout, int columns, int gutterPx,
                                        std::string* error, ColumnExtras extras) {
    if (columns < 1 || columns > 3 || gutterPx < 0) {
        if (error) *error = "one to three columns and a gutter of 0 or more pixels";
        return std::nullopt;
    }
    ColumnPage out;
    out.dpi = layout.dpi;
    out.vertical = layout.vertical;
    out.gutterPx = gutterPx;
    out.page = BitCanvas(layout.widthPx, layout.heightPx, (layout.widthPx + 31) / 32 * 4);
    const int margin = int(layout.marginInch * layout.dpi);
    // The last column ends short, 0.4 inches off the table, box and figure: rows above them, vertical
    // columns on their right (their lines end on the left). The gutters stay white from margin to
    // margin.
    const bool furnished = extras == ColumnExtras::TableBoxFigure;
    const int across = layout.vertical ? layout.heightPx : layout.widthPx;
    const int share = (across - 2 * margin - (columns - 1) * gutterPx) / columns;
    if (share <= 2 * layout.dpi / 3) {
        if (error) *error = "the columns are too narrow for the page";
        return std::nullopt;
    }
    // Rows take the three in one row under a column of 4 inches or more, vertical columns on a
    // column of less than 2.1 inches; otherwise in two rows.
    const bool twoRows =
        layout.vertical ? share >= kTwoRowsHigh * layout.dpi / 100 : share < kOneRowWide * layout.dpi / 100;
    const int room = !furnished        ? 0
                     : layout.vertical ? (twoRows ? kTwoRowsWide : kOneRowWide) * layout.dpi / 100
                                       : (twoRows ? kTwoRowsHigh : kOneRowHigh) * layout.dpi / 100;
    const int reserve = furnished ? room + layout.dpi * 4 / 10 : 0;
    for (int c = 0; c < columns; ++c) {
        PageLayout one = layout;
        one.marginInch = 0;
        one.seed = layout.seed * 7 + uint32_t(c);
        const int shortBy = c == columns - 1 ? reserve : 0;
        if (layout.vertical) {
            one.widthPx = layout.widthPx - 2 * margin - shortBy;
            one.heightPx = share;
        } else {
            one.widthPx = share;
            one.heightPx = layout.heightPx - 2 * margin - shortBy;
        }
        const auto page = render(one, error);
        if (!page) return std::nullopt;
        int rowBytes = 0;
        const std::vector<uint8_t> bits = page->bits(&rowBytes);
        const int x0 = layout.vertical ? margin + shortBy : margin + c * (share + gutterPx);
        const int y0 = layout.vertical ? margin + c * (share + gutterPx) : margin;
        ColumnBlock block{{out.page.width, out.page.height, -1, -1}, {}};
        for (int y = 0; y < page->height; ++y)
            for (int x = 0; x < page->width; ++x) {
                if (!((bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1)) continue;
                const int px = x0 + x, py = y0 + y;
                if (px >= out.page.width || py >= out.page.height) continue;
                out.page.set(px, py);
                block.box = {std::min(block.box[0], px), std::min(block.box[1], py),
                             std::max(block.box[2], px), std::max(block.box[3], py)};
            }
        for (const LineTruth& l : page->lines) {
            double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
            for (const auto& p : l.corners) {
                x1 = std::min(x1, p[0]);
                y1 = std::min(y1, p[1]);
                x2 = std::max(x2, p[0]);
                y2 = std::max(y2, p[1]);
            }
            block.lines.push_back({x0 + int(std::floor(x1)), y0 + int(std::floor(y1)),
                                   x0 + int(std::ceil(x2)), y0 + int(std::ceil(y2))});
        }
        if (block.box[2] < 0 || block.lines.empty()) {
            if (error) *error = "a column holds no text";
            return std::nullopt;
        }
        out.blocks.push_back(block);
    }
    if (furnished) {
        // In line with the last column's ink, so that the gutter before it stays white.
        const std::array<int, 4>& last = out.blocks.back().box;
        if (layout.vertical)
            drawExtras(out, margin, last[1], twoRows, layout.seed);
        else
            drawExtras(out, last[0], layout.heightPx - margin - room, twoRows, layout.seed);
    }
    return out;
}

} // namespace qv::pagegen
