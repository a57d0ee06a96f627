#pragma once

// Setting of text with HarfBuzz over a FreeType face: columns of Japanese text, and rows of any
// script, right to left where the script runs so.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

namespace qv::pagegen {

struct ShapedGlyph {
    unsigned index = 0; // glyph index in the face
    // Where the glyph's horizontal origin lies from the pen, in pixels, y downward.
    double originX = 0, originY = 0;
    double advance = 0; // downward pen move after the glyph, in pixels
};

// The glyphs of `text` (UTF-8) set top to bottom, the pen on the column's centre line at the top of
// the first glyph's em box: vertical forms of punctuation and small kana, the font's vertical advances.
// The face's size must be set.
std::vector<ShapedGlyph> shapeVertically(FT_Face face, const std::string& text);

// The glyphs of `text` (UTF-8) set in a row in visual order, left to right on the page even for a
// right-to-left script: joined and reordered forms, marks placed on their bases. Each glyph's origin
// lies `originX`, `originY` from the pen on the baseline; `advance` is the rightward pen move after it.
// `script` is an ISO 15924 tag ("Arab"), `language` a BCP 47 tag. The face's size must be set.
std::vector<ShapedGlyph> shapeHorizontally(FT_Face face, const std::string& text, const char* script,
                                           const char* language, bool rightToLeft);
// The width of the row shapeHorizontally sets, in pixels.
double shapedWidth(const std::vector<ShapedGlyph>& glyphs);

} // namespace qv::pagegen
