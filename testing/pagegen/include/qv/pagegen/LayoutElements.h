#pragma once

// Layout elements drawn onto a 1-bit page (1 = black, most significant bit leftmost), each handing
// back its rectangle and kind as truth: halftone photo patches, line-art figures, boxes ruled on one
// to four sides, rules, underlines and dotted leaders.

#include <cstdint>
#include <vector>

namespace qv::pagegen {

enum class ElementKind { Photo, Figure, Box, Rule, Underline, Leader };

// Sides of a box.
inline constexpr int kSideTop = 1, kSideRight = 2, kSideBottom = 4, kSideLeft = 8, kSidesAll = 15;

struct ElementTruth {
    ElementKind kind;
    int x1, y1, x2, y2; // inclusive ink box
    int sides = 0;      // boxes: the ruled sides
};

struct BitCanvas {
    int width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> bits;
    BitCanvas(int w, int h, int pitch = 0);
    void set(int x, int y);
    bool black(int x, int y) const;
};

// A halftone screen (pitch in pixels) over a smooth tone, from light at the left to dark at the right.
ElementTruth drawPhoto(BitCanvas& page, int x1, int y1, int x2, int y2, int pitch = 4, uint32_t seed = 1);
// An outline with a circle and two diagonals inside, strokes `thickness` wide.
ElementTruth drawFigure(BitCanvas& page, int x1, int y1, int x2, int y2, int thickness = 2);
ElementTruth drawBox(BitCanvas& page, int x1, int y1, int x2, int y2, int sides, int thickness = 2);
// Horizontal when y2 - y1 < x2 - x1, else vertical; the rectangle is filled.
ElementTruth drawRule(BitCanvas& page, int x1, int y1, int x2, int y2);
ElementTruth drawUnderline(BitCanvas& page, int x1, int x2, int y, int thickness = 2);
// Square dots of `dot` pixels every `pitch` pixels along a row.
ElementTruth drawLeader(BitCanvas& page, int x1, int x2, int y, int dot = 3, int pitch = 9);

} // namespace qv::pagegen
