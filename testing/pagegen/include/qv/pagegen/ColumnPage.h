#pragma once

// Pages of one to three text columns side by side (or, in vertical writing, stacked one above the
// other), each column a rendered page of its own, with the ink box of every column and of every
// line as truth.

#include "qv/pagegen/LayoutElements.h"
#include "qv/pagegen/PageGen.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qv::pagegen {

struct ColumnBlock {
    std::array<int, 4> box; // inclusive ink box of the column's text (left, top, right, bottom)
    std::vector<std::array<int, 4>> lines;
};

struct ColumnPage {
    BitCanvas page{0, 0};
    int dpi = 0;
    bool vertical = false;
    std::vector<ColumnBlock> blocks;
    // The white space between neighbouring columns, in pixels, across the lines' direction of
    // succession: left to right for rows, top to bottom for vertical columns.
    int gutterPx = 0;
};

// `layout` gives the page size, resolution, script, writing direction, font and seed; each column
// is set with `layout`'s settings in its share of the page. nullopt with a message when a column
// cannot be rendered or holds no line.
std::optional<ColumnPage> renderColumns(const PageLayout& layout, int columns, int gutterPx,
                                        std::string* error = nullptr);

} // namespace qv::pagegen
