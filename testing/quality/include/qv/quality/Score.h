#pragma once

// Measures of a scanned page against its truth: edit distances on normalised text, the skew and the
// quarter turn of the text on a page image, and how well a page was cut from the scanner's bed.

#include <cstdint>
#include <string>
#include <vector>

namespace qv::quality {

// NFKC, every run of white space one space, trimmed; with `dropSpaces` no white space at all (how
// Japanese text is compared: by characters).
std::u32string normalised(const std::string& utf8, bool dropSpaces);

// Levenshtein distance (insert, delete, substitute, each 1).
size_t editDistance(const std::u32string& a, const std::u32string& b);
size_t editDistance(const std::vector<std::u32string>& a, const std::vector<std::u32string>& b);

struct TextScore {
    size_t charErrors = 0, chars = 0; // edit distance over characters, truth's length
    size_t wordErrors = 0, words = 0; // over words separated by spaces (Japanese: characters)
    // The truth's ASCII punctuation marks (after NFKC, so full-width ones too) in their order against the
    // read text's: how many marks of the truth the reading lost, changed or gained (edit distance).
    size_t punctuationErrors = 0, punctuation = 0;
};
// The read text against the truth; Japanese compares characters without spaces.
TextScore scoreText(const std::string& truth, const std::string& read, bool japanese);

// How much of the truth's reading order a read text keeps. A truth line is found when some stretch of
// the text is within `kLineFoundShare` of its length of it (edit distance), and it counts as followed
// when it and its successor, both found, read as one stretch at no more than their two distances and
// `kOrderSlack` (a separator or a misread letter where they meet). Lines are compared normalised as
// scoreText does (`dropSpaces` for Japanese and Chinese).
struct ReadingOrder {
    size_t followed = 0, pairs = 0; // truth lines whose successor follows them; lines with a successor
};
inline constexpr double kLineFoundShare = 0.4;
inline constexpr size_t kOrderSlack = 2;
ReadingOrder readingOrder(const std::vector<std::string>& truthLines, const std::string& read,
                          bool dropSpaces);

struct Grey {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels; // width x height, 0 = black
};

// A binary or 8-bit PGM, PBM or PPM file (colour as grey); an empty image when unreadable.
Grey readPnm(const std::string& path);

// The lines of text on a page: their skew in degrees (clockwise positive, so that a positive angle
// makes horizontal lines descend to the right and columns lean to the left), whether they run
// across the page or down it, and `found` false when the page holds too little ink to tell.
struct TextLines {
    bool found = false;
    double skewDeg = 0;
    bool acrossPage = true;
};
TextLines measureLines(const Grey& page);

// The quarter turn (0, 90, 180, 270 clockwise) that brought a page of known writing direction where
// it is: text set in lines starts at one aligned margin (left for horizontal lines, top for vertical
// columns) and ends ragged. -1 when the page shows no such margin.
int measureTurn(const Grey& page, bool verticalText);

// How much of the page's border is the scanner's dark bed: the share of pixels darker than
// `darkBelow` in a band 1 % of the page's width or height wide along its four edges.
double bedLeft(const Grey& page, int darkBelow = 100);

// The overlap (intersection over union) of a page of widthMm x heightMm with the paper's size, both
// taken upright or both across, whichever fits better, centred on each other.
double paperOverlap(double widthMm, double heightMm, double paperWidthMm, double paperHeightMm);

} // namespace qv::quality
