// The rules of form-cell tagging shared by the black-and-white table frames and the colour layout.
#pragma once

#include "glyphread/VumoOcr.h"

#include <array>
#include <cstdint>
#include <vector>

// 1 when the printed box lies wholly in one outer third of the cell.
int cellTagIsMixed(const VUMOOCR_AREA* cell, const VUMOOCR_AREA* box);
// The input part of a mixed cell and its printed part; returns the printed part's kind: 0 header text
// at the right, 3 at the left, 1 above or below.
int cellTagInputPart(const VUMOOCR_AREA* cell, const VUMOOCR_AREA* box, VUMOOCR_AREA* input,
                     VUMOOCR_AREA* printed);

// One table for the header walks: each cell's area, its four border lines (left, top, right, bottom;
// equal identities are the same line, 0 none), whether it is a header and whether it wants links.
struct CellTagTable {
    std::vector<VUMOOCR_AREA> areas;
    std::vector<std::array<int64_t, 4>> lines;
    std::vector<char> header, wantsLinks;
};
// Row and column header links of every cell, nearest first (cell indices). Throws std::bad_alloc.
void cellTagHeaderLinks(const CellTagTable& table, std::vector<std::vector<int>>& rowLinks,
                        std::vector<std::vector<int>>& columnLinks);
