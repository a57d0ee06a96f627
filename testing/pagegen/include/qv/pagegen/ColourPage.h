#pragma once

// Colour test pages for binarisation: lines of text in a given ink on a given ground (tints, light text
// on dark grounds, low-contrast grey), optionally blurred and with noise, each with its ink mask as
// truth. Plain C++, no Qt.

#include "qv/pagegen/PageGen.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::pagegen {

using Rgb = std::array<uint8_t, 3>; // red, green, blue

struct ColourPageLayout {
    int dpi = 200;
    int widthPx = 800;
    int heightPx = 600;
    Script script = Script::Latin;
    double fontPt = 11.0;
    double marginInch = 0.3;
    int lineCount = 0; // 0: as many as fit
    Rgb ink{0, 0, 0};
    Rgb ground{255, 255, 255};
    double blurSigma = 0.0; // Gaussian blur of the colour image, in pixels; the mask stays sharp
    int noise = 0;          // uniform noise of +-noise per channel
    uint32_t seed = 1;
};

struct ColourPage {
    int width = 0, height = 0, dpi = 0;
    std::vector<uint8_t> rgb;  // width x height x 3 bytes (R, G, B), rows top down
    std::vector<uint8_t> mask; // width x height bytes, 1 where the glyphs cover at least half a pixel
    long inkPixels() const;
};

// nullopt with a message when the font cannot be loaded or the settings are unusable.
std::optional<ColourPage> renderColourPage(const ColourPageLayout& layout, std::string* error = nullptr);

// The page as a 24-bit DIB's pixel rows (blue, green, red; rows padded to 4 bytes), in stored
// order from the page's bottom row when bottomUp, else from its top row.
std::vector<uint8_t> dib24Rows(const ColourPage& page, bool bottomUp = false);

} // namespace qv::pagegen
