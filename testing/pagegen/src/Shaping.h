#pragma once

// Vertical setting of a column of Japanese text with HarfBuzz over a FreeType face.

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

} // namespace qv::pagegen
