// Handwriting-like scribbles: random walks drawn with a round pen, one connected stroke a mark.
#include <qv/pagegen/PageGen.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace qv::pagegen {

// Every random number comes from one generator seeded by the layout: first all the cells are
// drawn, then stroke after stroke. Adding, dropping or moving a draw therefore changes everything
// after it for a given seed. `error` may be null and is written only on failure.
std::optional<Scribbles> renderScribbles(const ScribbleLayout& layout, std::string* error) {
    auto fail = [error](const char* message) -> std::optional<Scribbles> {
        if (error != nullptr) *error = message;
        return std::nullopt;
    };
    if (layout.dpi < 50 || layout.dpi > 1200) return fail("dpi outside 50..1200");
    if (layout.markHeightPx < 8 || layout.markHeightPx > 1000) return fail("mark height outside 8..1000");
    if (layout.count < 1 || layout.count > 500) return fail("count outside 1..500");

    std::mt19937 rng(layout.seed);
    auto uniform = [&rng](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    const double size = layout.markHeightPx;
    // The pen's radius, not its width: 1 pixel up to 200 dpi, 1.5 at 300 dpi. The lower bound
    // keeps at least one pixel centre within reach of every dab.
    const double pen = std::max(1.0, layout.dpi / 200.0);
    const int margin = int(size) + 4;

    // The marks' cells first: each mark is as tall as 0.5 to 1.6 marks, 0.4 to 1.5 of its height wide,
    // its middle up to a third of a mark off the row's, and 0.1 to 0.6 of a mark from the previous one.
    struct Cell {
        double left, top, width, height;
    };
    std::vector<Cell> cells;
    double x = margin;
    for (int i = 0; i < layout.count; ++i) {
        const double h = size * uniform(0.5, 1.6);
        const double w = h * uniform(0.4, 1.5);
        // The furthest a cell reaches from the row's middle is 0.8 + 0.33 = 1.13 marks, while the
        // page extends a margin and a mark each way. With a mark of 100 pixels the middle is row
        // 204 of 408, so no cell starts above row 91.
        const double mid = margin + size + size * uniform(-0.33, 0.33);
        cells.push_back({x, mid - h / 2, w, h});
        x += w + size * uniform(0.1, 0.6);
    }

    Scribbles out;
    Page& page = out.page;
    page.dpi = layout.dpi;
    // `x` already includes the gap after the last mark, so the space on the right is a little
    // wider than the margin on the left.
    page.width = int(std::ceil(x)) + margin;
    page.height = int(2 * (margin + size));
    page.grey.assign(size_t(page.width) * size_t(page.height), 255);
    auto dab = [&](double cx, double cy, std::array<int, 4>& box) {
        const int r = int(std::ceil(pen));
        for (int y = int(cy) - r; y <= int(cy) + r; ++y)
            for (int xx = int(cx) - r; xx <= int(cx) + r; ++xx) {
                if (xx < 0 || y < 0 || xx >= page.width || y >= page.height) continue;
                if ((xx - cx) * (xx - cx) + (y - cy) * (y - cy) > pen * pen) continue;
                page.grey[size_t(y) * size_t(page.width) + size_t(xx)] = 0;
                box = {std::min(box[0], xx), std::min(box[1], y), std::max(box[2], xx), std::max(box[3], y)};
            }
    };
    for (const Cell& c : cells) {
        // An inside-out box, so that the first dab sets all four sides. The right and bottom
        // values are the last inked column and row, not one past them.
        std::array<int, 4> box = {page.width, page.height, -1, -1};
        double px = c.left + c.width * uniform(0.2, 0.8), py = c.top + c.height * uniform(0.2, 0.8);
        double heading = uniform(0, 2 * std::numbers::pi);
        const double step = std::max(1.0, c.height / 10);
        const int steps = int(uniform(20, 60));
        for (int s = 0; s < steps; ++s) {
            heading += std::normal_distribution<double>(0.0, 0.7)(rng);
            double nx = px + step * std::cos(heading), ny = py + step * std::sin(heading);
            // Turn back at the cell's edges, so that the mark stays in its cell.
            if (nx < c.left || nx > c.left + c.width) {
                // Subtracting from pi reverses the horizontal part of the direction and keeps the
                // vertical one; negating the heading below does the opposite.
                heading = std::numbers::pi - heading;
                nx = std::clamp(nx, c.left, c.left + c.width);
            }
            if (ny < c.top || ny > c.top + c.height) {
                heading = -heading;
                ny = std::clamp(ny, c.top, c.top + c.height);
            }
            // Dabs lie at most half a pen radius apart, which leaves no holes in the stroke. A
            // step of 10 pixels with a radius of 1.5 gives 14 + 1 = 15 intervals. The added one
            // also keeps the divisor above zero when clamping leaves the pen where it was.
            const int dabs = int(std::ceil(std::hypot(nx - px, ny - py) / (pen / 2))) + 1;
            for (int d = 0; d <= dabs; ++d)
                dab(px + (nx - px) * d / dabs, py + (ny - py) * d / dabs, box);
            px = nx, py = ny;
        }
        out.boxes.push_back(box);
    }
    return out;
}

} // namespace qv::pagegen
