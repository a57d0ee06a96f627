#pragma once

// Binary form pages (1 = black, most significant bit leftmost) with their truth: a ruled table with
// header, input and mixed cells, a table nested in one of its cells, a box, an underlined text line
// and free text. Characters are drawn as solid blobs inside their boxes; their codes are the CP932
// codes of the truth text, and each block of text (a line outside the tables, a cell's text) lists
// its characters in reading order.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::pagegen {

struct FormChar {
    uint16_t code;      // CP932: one byte, or lead byte << 8 | trail byte
    int x1, y1, x2, y2; // inclusive box
};

struct FormTable {
    int x1, y1, x2, y2;                    // outer edges of the frame
    std::vector<std::array<int, 4>> cells; // insides, row by row
    int level = 1;                         // 1 on the page, 2 inside a cell of a level-1 table
};

struct FormPage {
    int dpi = 0, width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> bits;
    std::vector<FormChar> chars;          // reading order of the blocks, spaces included
    std::vector<std::vector<int>> blocks; // indices into chars of each block's non-space characters
    std::vector<FormTable> tables;
    bool black(int x, int y) const;
};

// dpi 200 to 400; the seed varies the table's size, the nested table's cell and the texts.
FormPage renderFormPage(int dpi, uint32_t seed);

// CP932 codes of UTF-8 text (iconv with the explicit "CP932" descriptor); empty when it cannot convert.
std::vector<uint16_t> cp932Codes(const std::string& utf8);

} // namespace qv::pagegen
