#include "qv/pagegen/ColumnPage.h"

#include <algorithm>
#include <cmath>

namespace qv::pagegen {

std::optional<ColumnPage> renderColumns(const PageLayout& layout, int columns, int gutterPx,
                                        std::string* error) {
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
    const int across = layout.vertical ? layout.heightPx : layout.widthPx;
    const int share = (across - 2 * margin - (columns - 1) * gutterPx) / columns;
    if (share <= 2 * layout.dpi / 3) {
        if (error) *error = "the columns are too narrow for the page";
        return std::nullopt;
    }
    for (int c = 0; c < columns; ++c) {
        PageLayout one = layout;
        one.marginInch = 0;
        one.seed = layout.seed * 7 + uint32_t(c);
        if (layout.vertical) {
            one.widthPx = layout.widthPx - 2 * margin;
            one.heightPx = share;
        } else {
            one.widthPx = share;
            one.heightPx = layout.heightPx - 2 * margin;
        }
        const auto page = render(one, error);
        if (!page) return std::nullopt;
        int rowBytes = 0;
        const std::vector<uint8_t> bits = page->bits(&rowBytes);
        const int x0 = layout.vertical ? margin : margin + c * (share + gutterPx);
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
    return out;
}

} // namespace qv::pagegen
