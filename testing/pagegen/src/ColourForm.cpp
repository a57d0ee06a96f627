/*
 * Draws a ruled table in colour with marks below it and records where each coloured part lies. The
 * seed chooses the options and drives the random sizes; renderTable supplies the geometry and the
 * black pixels, which are then recoloured into a BGR raster. Painting runs from back to front,
 * header fill, rules, text marks, drawing, stamp, and later pixels replace earlier ones. The
 * finished form can be read pixel by pixel or reduced to a packed black and white image.
 */
#include "qv/pagegen/ColourForm.h"

#include <cmath>
#include <random>

namespace qv::pagegen {

namespace {

constexpr std::array<uint8_t, 3> kBlack = {0, 0, 0};
constexpr std::array<uint8_t, 3> kRed = {215, 20, 30};
constexpr std::array<uint8_t, 3> kHeader = {200, 225, 255};
constexpr std::array<uint8_t, 3> kStamp = {230, 20, 30};

// Colours are held as red, green, blue and stored as blue, green, red. Points outside the page are
// dropped, so the drawing loops need no clipping of their own.
void put(ColourForm& f, int x, int y, const std::array<uint8_t, 3>& rgb) {
    if (x < 0 || y < 0 || x >= f.width || y >= f.height) return;
    uint8_t* p = &f.bgr[size_t(y) * f.stride + size_t(3 * x)];
    p[0] = rgb[2];
    p[1] = rgb[1];
    p[2] = rgb[0];
}

// A rule counts as outer when its start lies within its thickness plus one pixel of an outer edge:
// top or bottom for a horizontal rule, left or right for a vertical one.
bool onOuterRule(const TablePage& t, const RuleTruth& r) {
    const double tol = r.thicknessPx + 1.0;
    if (r.horizontal) return std::abs(r.y0 - t.outer[1]) <= tol || std::abs(r.y0 - t.outer[3]) <= tol;
    return std::abs(r.x0 - t.outer[0]) <= tol || std::abs(r.x0 - t.outer[2]) <= tol;
}

} // namespace

// Outside the page the answer is white, the same as blank paper, so callers may probe past the
// edge.
std::array<uint8_t, 3> ColourForm::colourAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {255, 255, 255};
    const uint8_t* p = &bgr[size_t(y) * stride + size_t(3 * x)];
    return {p[2], p[1], p[0]};
}

// One bit per pixel, the leftmost in the high bit, set for dark; rows are padded to whole bytes
// only, unlike the colour rows. The weights add up to 1024, which the shift by 10 divides out. The
// frame red comes to 79 and turns black, while the header fill comes to 220 and vanishes.
std::vector<uint8_t> ColourForm::binary() const {
    const int row = (width + 7) / 8;
    std::vector<uint8_t> out(size_t(row) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &bgr[size_t(y) * stride + size_t(3 * x)];
            const int lum = (117 * p[0] + 601 * p[1] + 306 * p[2]) >> 10;
            if (lum < 160) out[size_t(y) * row + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
    return out;
}

ColourForm renderColourForm(uint32_t seed, int dpi) {
    std::mt19937 rng(seed);
    ColourForm f;
    f.dpi = dpi;
    // Remainders make the mix predictable. A red frame and a red block never occur together, since
    // they need different remainders by 3. Seed 5 gives a red block, rounded corners and a stamp.
    f.options.headerFill = seed % 2 == 0;
    f.options.redFrame = seed % 3 == 0;
    f.options.redBlock = seed % 3 == 2;
    f.options.rounded = seed % 4 == 1;
    f.options.stamp = seed % 5 == 0;

    TableLayout layout;
    layout.dpi = dpi;
    layout.marginMm = 12.0;
    // The order of draws from rng is part of the result: an extra draw here would change every
    // later size for the same seed. The table gets 2 to 4 columns and 3 to 5 rows, so a block of
    // two by two cells always fits.
    const int cols = 2 + int(rng() % 3), rows = 3 + int(rng() % 3);
    layout.colWidthsMm.assign(size_t(cols), 0.0);
    for (double& w : layout.colWidthsMm)
        w = 22.0 + double(rng() % 12);
    layout.rowHeightsMm.assign(size_t(rows), 0.0);
    for (double& h : layout.rowHeightsMm)
        h = 8.0 + double(rng() % 5);
    layout.thicknessPx = 2 + int(rng() % 2);
    layout.cornerRadiusMm = f.options.rounded ? 3.0 : 0.0;
    layout.seed = seed;
    f.table = renderTable(layout);

    // The page: the table's width and height, room below for a block of text and, with a stamp, for a
    // line drawing under the stamp.
    f.width = f.table.width;
    const int textTop = f.table.height;
    const int textHeight = dpi * 2 / 3;
    const int figureSide = dpi * 3 / 4;
    const int figureTop = textTop + textHeight + dpi / 8;
    f.height = f.table.height + textHeight + dpi / 8 + (f.options.stamp ? figureSide + dpi / 8 : 0);
    // Rows are padded to a multiple of four bytes: a width of 101 needs 303 and takes 304.
    f.stride = (3 * f.width + 3) / 4 * 4;
    f.bgr.assign(size_t(f.stride) * f.height, 255);

    // Header row filled behind the rules.
    if (f.options.headerFill)
        for (const CellTruth& c : f.table.cells)
            if (c.row == 0) {
                for (int y = c.y1; y <= c.y2; ++y)
                    for (int x = c.x1; x <= c.x2; ++x)
                        put(f, x, y, kHeader);
                f.elements.push_back({"header-fill", c.x1, c.y1, c.x2, c.y2, kHeader});
            }
    // Rules: black; the outer frame, or the frame of the bottom-right block of two by two cells, red.
    const int tol = layout.thicknessPx + 2;
    // Starts inside out so that the first matching cell sets all four sides and the others widen
    // them.
    int block[4] = {f.width, f.height, -1, -1}; // inside of the block
    if (f.options.redBlock) {
        for (const CellTruth& c : f.table.cells)
            if (c.row >= rows - 2 && c.col >= cols - 2) {
                block[0] = std::min(block[0], c.x1);
                block[1] = std::min(block[1], c.y1);
                block[2] = std::max(block[2], c.x2);
                block[3] = std::max(block[3], c.y2);
            }
    }
    // The block's rules run just outside its cells, hence the one pixel added on each side. A
    // point must be near one of those four lines and also within the block's extent, or a rule
    // would turn red along its whole length across the table.
    auto onBlock = [&](double x, double y) {
        if (!f.options.redBlock) return false;
        const bool alongX = x >= block[0] - tol && x <= block[2] + tol;
        const bool alongY = y >= block[1] - tol && y <= block[3] + tol;
        return (alongX && (std::abs(y - (block[1] - 1)) <= tol || std::abs(y - (block[3] + 1)) <= tol)) ||
               (alongY && (std::abs(x - (block[0] - 1)) <= tol || std::abs(x - (block[2] + 1)) <= tol));
    };
    // One entry per rule, in the order of table.rules. A red block does not show here; it is
    // recorded as a "frame" element below.
    for (const RuleTruth& r : f.table.rules)
        f.ruleColours.push_back(f.options.redFrame && onOuterRule(f.table, r) ? kRed : kBlack);
    for (int y = 0; y < f.table.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            if (!f.table.black(x, y)) continue;
            std::array<uint8_t, 3> colour = kBlack;
            if (f.options.redFrame) {
                const bool nearOuter =
                    std::abs(x - f.table.outer[0]) <= tol || std::abs(x - f.table.outer[2]) <= tol ||
                    std::abs(y - f.table.outer[1]) <= tol || std::abs(y - f.table.outer[3]) <= tol;
                if (nearOuter) colour = kRed;
            }
            if (onBlock(x, y)) colour = kRed;
            put(f, x, y, colour);
        }
    f.elements.push_back(
        {"table", f.table.outer[0], f.table.outer[1], f.table.outer[2], f.table.outer[3], kBlack});
    if (f.options.redFrame)
        f.elements.push_back(
            {"frame", f.table.outer[0], f.table.outer[1], f.table.outer[2], f.table.outer[3], kRed});
    if (f.options.redBlock)
        f.elements.push_back({"frame", block[0] - 1, block[1] - 1, block[2] + 1, block[3] + 1, kRed});

    // A block of text-like marks below the table, and a stamp ring over part of it.
    const int left = f.table.outer[0], right = std::min(f.width - 1, left + dpi * 2);
    const int glyph = std::max(8, dpi / 12);
    for (int line = 0; line < 3; ++line) {
        const int y0 = textTop + dpi / 16 + line * (glyph + glyph / 2);
        // Each mark is a square with two of every four columns and three of every five rows inked,
        // which leaves gaps like those between strokes. A mark that would reach the right limit is
        // left out whole.
        for (int x0 = left; x0 + glyph < right; x0 += glyph + glyph / 3)
            for (int y = y0; y < y0 + glyph; ++y)
                for (int x = x0; x < x0 + glyph; ++x)
                    if ((x - x0) % 4 < 2 && (y - y0) % 5 < 3) put(f, x, y, kBlack);
    }
    f.elements.push_back({"text", left, textTop, right, textTop + textHeight - 1, kBlack});
    if (f.options.stamp) {
        // Two crossing strokes as the drawing, the ring over its middle.
        const int fx = left + int(rng() % 40), fy = figureTop;
        for (int k = 0; k < figureSide; ++k)
            for (int w = 0; w < 3; ++w) {
                put(f, fx + k + w, fy + k, kBlack);
                put(f, fx + figureSide - 1 - k + w, fy + k, kBlack);
            }
        f.elements.push_back({"figure", fx, fy, fx + figureSide + 2, fy + figureSide - 1, kBlack});
        const int radius = dpi / 4;
        const int cx = fx + figureSide / 2, cy = fy + figureSide / 2;
        // Only a band about four pixels wide is painted, so the drawing stays visible inside it.
        // At 200 dpi the radius is 50 and the band covers distances 46 to 50.
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x) {
                const double d = std::hypot(double(x - cx), double(y - cy));
                if (d <= radius && d >= radius - 4) put(f, x, y, kStamp);
            }
        f.elements.push_back({"stamp", cx - radius, cy - radius, cx + radius, cy + radius, kStamp});
    }
    return f;
}

} // namespace qv::pagegen
