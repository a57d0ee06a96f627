#pragma once

// Ruled tables drawn as 1-bit page images (1 = black, most significant bit leftmost) with their truth:
// every rule (kind, end points, thickness), every cell, and the table's outer frame, in page pixels.
// Grids with spanning cells, solid, dotted, dashed and double rules, diagonals through cells, rounded
// outer corners, open left and right sides, text blobs in cells (some touching the rules) and a slant.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::pagegen {

enum class RuleKind { Solid, Dotted, Dashed, Double, Diagonal };

// "solid", "dotted", "dashed", "double", "diagonal".
const char* ruleKindName(RuleKind kind);

struct TableSpan { // a cell covering several grid cells
    int row = 0, col = 0, rows = 1, cols = 1;
};

struct TableLayout {
    int dpi = 200; // 100 to 600
    double marginMm = 10.0;
    std::vector<double> colWidthsMm = {30, 30, 30};
    std::vector<double> rowHeightsMm = {10, 10, 10};
    std::vector<TableSpan> spans;
    int thicknessPx = 2;                       // of every rule, 1 to 4
    RuleKind horizontalKind = RuleKind::Solid; // the inner horizontal rules
    RuleKind verticalKind = RuleKind::Solid;   // the inner vertical rules
    RuleKind outerKind = RuleKind::Solid;      // the outer frame (Solid or Double)
    double doubleGapPx = 2.0;                  // white between the strokes of a double rule
    double cornerRadiusMm = 0.0;               // rounded outer corners
    bool openLeft = false, openRight = false;
    std::vector<std::pair<int, int>> diagonalCells; // (row, col): a diagonal from bottom left to top right
    bool text = false;     // blobs of text in the cells, some touching the rule above
    double slantDeg = 0.0; // turn of the whole table, -1 to 1
    uint32_t seed = 1;
};

struct RuleTruth {
    RuleKind kind;
    double x0, y0, x1, y1; // end points of the centre line
    int thicknessPx;
    bool horizontal;
};

struct CellTruth {
    int row, col, rows, cols;
    int x1, y1, x2, y2; // the inside, between the inner edges of its rules
};

struct TablePage {
    int width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> bits;
    std::vector<RuleTruth> rules;
    std::vector<CellTruth> cells;
    int outer[4] = {0, 0, 0, 0}; // x1, y1, x2, y2 of the outer frame
    bool black(int x, int y) const;
    std::string truthJson() const;
};

TablePage renderTable(const TableLayout& layout);

} // namespace qv::pagegen
