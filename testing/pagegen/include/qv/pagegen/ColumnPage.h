#pragma once

// Pages of one to three text columns side by side (or, in vertical writing, stacked one above the
// other), each column a rendered page of its own, with the ink box of every column and of every
// line as truth. On request the last column ends short and a ruled table, an empty box and a
// line-art figure stand in its room, their ink boxes truth of their own.

#include "qv/pagegen/LayoutElements.h"
#include "qv/pagegen/PageGen.h"
#include "qv/pagegen/TableLayout.h"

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
    // The strip's table, box and figure (empty without them): inclusive ink boxes.
    std::vector<std::array<int, 4>> elements;
};

enum class ColumnExtras { None, TableBoxFigure };

// `layout` gives the page size, resolution, script, writing direction, font and seed; each column
// is set with `layout`'s settings in its share of the page. nullopt with a message when a column
// cannot be rendered or holds no line. With TableBoxFigure a table of 1.6 x 0.9 inches, a box and
// a figure of 0.9 inches square, 0.3 inches apart in one row or the table above the other two, stand
// below the last column of rows or on the left of the last vertical column, which end 0.4 inches
// short of them.
std::optional<ColumnPage> renderColumns(const PageLayout& layout, int columns, int gutterPx,
                                        std::string* error = nullptr,
                                        ColumnExtras extras = ColumnExtras::None);

} // namespace qv::pagegen
