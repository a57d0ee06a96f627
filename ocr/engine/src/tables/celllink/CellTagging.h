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

#include "glyphread/LayoutStructure.h"

// Tag information of a colour table cell, zeroed when made. Links are borrowed; the areas are owned
// until the logical structure takes them over.
struct tagCellTagInfo {
    int32_t kind; // 3 header, 0 input, 1 mixed
    tagCellColor* rowHeaders[5];
    tagCellColor* columnHeaders[5];
    InputArea** inputs;
    uint32_t inputCount;
    PreprintArea** preprints;
    uint32_t preprintCount;
};

extern "C" {
// Classifies and links the cells of the given table domains and gives them their input and preprinted
// areas. byColour: judge by the cell colour (white is input) instead of the characters. 0, 1 memory,
// or 14 (a table of more than 5999 cells, or one without cells).
int32_t CellTagging_color(uint32_t tableCount, tagDomainColor* const* tables, int32_t byColour);
// A new one-element array holding a new area of the cell, or null when memory runs out.
InputArea** CreateInputArea(tagCellColor* cell);
PreprintArea** CreatePreprintArea(tagCellColor* cell);
}
