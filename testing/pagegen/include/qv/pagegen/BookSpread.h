#pragma once

// An opened book under an overhead camera: two generated pages bound at a spine, each bent over a
// known profile and lying on the stack of the pages below, seen through a slightly tilted pinhole camera
// over a dark mat, with the truth of the top pages' outline, their edges and their text lines.

#include "qv/pagegen/PageGen.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::pagegen {

enum class BookProfile { Cylinder, Spline };

struct BookSpreadLayout {
    int dpi = 300;
    double pageWidthMm = 148; // each page, flat
    double pageHeightMm = 210;
    double sagMm = 8;   // highest lift of a page above the table, 0..15
    double tiltDeg = 3; // camera tilt about the horizontal axis, up to 5
    double matMm = 15;  // mat visible around the spread (at the table)
    // The page stack under the top pages (none by default): its height at the outer edges, from which
    // the pages fall into the binding at the spine, and the bands of page edges seen beyond the top
    // pages' head and, narrower, beyond their outer edges (the tail's is hidden under the top pages).
    double stackMm = 0;
    double stackBandMm = 0;
    double foreEdgeMm = 0;
    // One sheet of pageWidthMm instead of two pages, curled by the profile across its width; its model
    // points 1 and 4 are its right corners.
    bool sheet = false;
    // When above 0, the picture ends this far inside the pages' outer edges.
    double outerCutMm = 0;
    double cameraMm = 500; // camera height above the table
    BookProfile profile = BookProfile::Cylinder;
    uint32_t seed = 1;
    double fontPt = 11.0;
};

struct BookLineTruth {
    std::string text;
    int page = 0;                                // 0 left, 1 right
    std::array<std::array<double, 2>, 4> flat{}; // box on the flat page, pixels
    std::vector<std::array<double, 2>> image;    // the line's middle as seen, sampled along it
};

struct BookSpread {
    int width = 0, height = 0, dpi = 0;
    BookSpreadLayout layout;
    std::vector<uint8_t> rgb;                    // width x height x 3 (R, G, B)
    std::array<std::array<double, 2>, 6> points; // the six model points in the image
    // The four edges (top left, top right, bottom left, bottom right) as one row per image column from
    // the edge's start column (x0) on.
    std::array<int, 4> curveStart{};
    std::array<std::vector<double>, 4> curves;
    std::array<int, 2> pagePx{}; // flat page width and height in pixels
    std::vector<BookLineTruth> lines;

    // The truth as a JSON object, with the boundary arrays of the whole top and bottom edges
    // (positions 3..5 the left corner, spine end and right corner, samples from position 6 on).
    std::string truthJson() const;
};

// Renders the spread; nothing when the layout is out of range or a page cannot be rendered.
std::optional<BookSpread> renderBookSpread(const BookSpreadLayout& layout, std::string* error = nullptr);

// Writes STEM.jpg and STEM.json.
bool writeBookSpread(const BookSpread& spread, const std::string& stem, std::string* error = nullptr);

} // namespace qv::pagegen
