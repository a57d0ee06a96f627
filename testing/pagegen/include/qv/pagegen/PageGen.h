#pragma once

// Test page generator: renders pages of text with FreeType over Debian's DejaVu and Noto CJK fonts,
// turned by a known angle, and hands each page out with its truth (angle, writing direction, script,
// the corners of every text line). Plain C++, no Qt; used by tests and benchmarks.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::pagegen {

enum class Script { Latin, Cjk };

struct PageLayout {
    int dpi = 150;
    int widthPx = 1240; // A4 at 150 dpi
    int heightPx = 1754;
    // Turn of the whole page in degrees, clockwise as seen on screen (y grows downward): a positive
    // angle makes horizontal text lines descend to the right.
    double angleDeg = 0.0;
    Script script = Script::Latin;
    bool vertical = false; // columns read top to bottom, right to left
    double fontPt = 11.0;
    double lineSpacing = 1.6; // line pitch in font sizes
    double marginInch = 0.8;
    uint32_t seed = 1;
    int lineCount = 0; // 0: as many as fit
    // Empty: the default font of the script.
    std::string fontFile;
};

struct LineTruth {
    std::string text; // UTF-8
    // Corners of the line's box on the turned page: top-left, top-right, bottom-right, bottom-left
    // of the upright box.
    std::array<std::array<double, 2>, 4> corners{};
};

struct Page {
    int width = 0, height = 0, dpi = 0;
    double angleDeg = 0.0;
    Script script = Script::Latin;
    bool vertical = false;
    std::string fontFile;
    std::vector<uint8_t> grey; // width x height bytes, 0 = ink, 255 = paper
    std::vector<LineTruth> lines;

    // 1-bit rows, leftmost pixel in the most significant bit, 1 = ink (grey below the threshold);
    // rows of 4 x ceil(width / 32) bytes.
    std::vector<uint8_t> bits(int* rowbytes, int threshold = 128) const;
    // The truth as a JSON object.
    std::string truthJson() const;
};

std::string defaultFont(Script script);

// nullopt with a message when the font cannot be loaded or the page settings are unusable.
std::optional<Page> render(const PageLayout& layout, std::string* error = nullptr);

// Writes page.pgm (grey) and page.json (truth) under `stem` ("dir/name" -> dir/name.pgm, .json).
bool writePage(const Page& page, const std::string& stem, std::string* error = nullptr);

} // namespace qv::pagegen
