#pragma once

// The two halves of a large sheet as a scanner hands them over: an A3 or B4 sheet (landscape) of text,
// rules and coloured blocks that run across its middle is cut into its left and right halves, and each
// half is laid on the scanner's darker backing with its own shift, skew and scale, either of them turned
// by 180 degrees. The truth names the pair, the turns, the seam in each half and where every line that
// crosses the seam meets it in each half.

#include "qv/pagegen/PageGen.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::pagegen {

enum class SheetPaper { A3, B4 };

// "a3", "b4".
std::optional<SheetPaper> sheetPaperFromName(const std::string& name);

// How the two files of a pair are ordered and turned. The pair as the pair search names it is
// {left file, its turn, right file, its turn}:
//   LeftFirst        {0, 0, 1, 0}
//   RightTurned      {0, 0, 1, 180}
//   LeftTurnedSecond {1, 180, 0, 0}  (the right half comes first, the left half second and turned)
//   RightFirst       {1, 0, 0, 0}
enum class HalvesCase { LeftFirst, RightTurned, LeftTurnedSecond, RightFirst };

struct SheetHalvesLayout {
    int dpi = 300;
    SheetPaper paper = SheetPaper::A3;
    HalvesCase order = HalvesCase::LeftFirst;
    // Largest shift (each axis), skew and scale difference of a half; each half draws its own within
    // them from the seed. The left half keeps scale 1, the right half gets 1 + the difference.
    double maxShiftMm = 5;
    double maxSkewDeg = 1;
    double maxScale = 0.003;
    double backingMm = 10; // backing around the unshifted paper on each side
    // Width of a strip around the middle that both halves show (each runs half of it past the middle),
    // as stitchers that match features between the halves need; 0 cuts exactly at the middle. The seam
    // in the truth stays the sheet's middle.
    double sharedStripMm = 0;
    // The second file is a half of another sheet (other text, rules, blocks and type size): no pair.
    bool unrelated = false;
    double fontPt = 11.0;
    uint32_t seed = 1;
};

struct CrossingTruth {
    std::string kind;                          // "rule" or "text"
    double sheetY = 0;                         // row of the line's middle on the whole sheet
    std::array<std::array<double, 2>, 2> at{}; // where it meets the seam in file 0 and in file 1
};

struct HalfTruth {
    int side = 0;       // 0 left half, 1 right half of its sheet
    int rotation = 0;   // 0 or 180: the turn that brings the file upright
    double skewDeg = 0; // clockwise on screen, before the turn
    double scale = 1;
    std::array<double, 2> shiftMm{};
    // The half's paper corners in the file (top-left, top-right, bottom-right, bottom-left of the
    // upright half) and the seam's ends (top, bottom).
    std::array<std::array<double, 2>, 4> paper{};
    std::array<std::array<double, 2>, 2> seam{};
};

struct HalfImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // width x height x 3 (R, G, B)
};

struct SheetHalves {
    int dpi = 0;
    SheetPaper paper = SheetPaper::A3;
    std::array<int, 2> sheetPx{}; // the whole sheet, width (even) and height
    std::array<HalfImage, 2> files;
    std::array<HalfTruth, 2> halves;
    // {left file, its turn, right file, its turn}; none for unrelated halves.
    std::optional<std::array<int, 4>> pair;
    std::vector<CrossingTruth> crossing; // empty for unrelated halves

    std::string truthJson() const;
};

// Renders the pair; nothing when the layout is out of range or the text cannot be rendered.
std::optional<SheetHalves> renderSheetHalves(const SheetHalvesLayout& layout, std::string* error = nullptr);

// File `file` (0 or 1) as a scanner that crops to the paper hands it over: the largest upright box
// inside the paper's corners, one pixel in from each side.
HalfImage croppedPaper(const SheetHalves& halves, int file);

// Writes STEM-1.jpg, STEM-2.jpg and STEM.json.
bool writeSheetHalves(const SheetHalves& halves, const std::string& stem, std::string* error = nullptr);

} // namespace qv::pagegen
