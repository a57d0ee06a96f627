#pragma once

// Colour forms: a ruled table drawn in colour on a white 24-bit page, with a filled header row, a red
// outer frame around black inner rules or a red frame around a block of cells, rounded outer corners and a
// red stamp ring over a line drawing below a block of text, as the seed chooses. Every element comes with its
// rectangle and colour; every rule with its colour.

#include "qv/pagegen/TableLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::pagegen {

struct ColourElement {
    std::string kind; // "table", "header-fill", "frame", "stamp", "figure", "text"
    int x1, y1, x2, y2;
    std::array<uint8_t, 3> rgb;
};

struct ColourFormOptions {
    bool headerFill = false;
    bool redFrame = false; // the outer frame red
    bool redBlock = false; // the frame of the bottom-right two by two cells red
    bool rounded = false;
    bool stamp = false;
};

struct ColourForm {
    int width = 0, height = 0, dpi = 200;
    int stride = 0;                                  // bytes per row of bgr, a multiple of 4
    std::vector<uint8_t> bgr;                        // blue, green, red; rows top first
    TablePage table;                                 // the table's rules and cells, in page pixels
    std::vector<std::array<uint8_t, 3>> ruleColours; // one per table.rules entry (outer frame only)
    std::vector<ColourElement> elements;
    ColourFormOptions options;
    // The drawn colour at a pixel (white outside the page).
    std::array<uint8_t, 3> colourAt(int x, int y) const;
    // 1 bit per pixel (1 = dark or strongly coloured), rows of (width + 7) / 8 bytes.
    std::vector<uint8_t> binary() const;
};

// The seed chooses the grid, the options and the stamp's place.
ColourForm renderColourForm(uint32_t seed, int dpi = 200);

} // namespace qv::pagegen
