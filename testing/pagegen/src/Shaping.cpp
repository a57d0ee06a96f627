/*
 * Turns UTF-8 text into positioned glyphs by running HarfBuzz over a FreeType face, once for
 * columns and once for rows. Both functions follow the same path: wrap the face in a font, fill a
 * buffer, set its direction, script and language, shape it, and convert the result from 26.6 units
 * with y upward to pixels with y downward. The buffer's properties have to be set before shaping,
 * and the glyph arrays belong to the buffer, so they are read before it is destroyed. No state is
 * kept between calls.
 */
#include "Shaping.h"

#include <hb-ft.h>
#include <hb.h>

namespace qv::pagegen {

std::vector<ShapedGlyph> shapeVertically(FT_Face face, const std::string& text) {
    std::vector<ShapedGlyph> out;
    // The font takes its scale from the face's current size, so a size set after this line would
    // not be followed. It holds its own reference to the face, released by hb_font_destroy.
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_script(buffer, HB_SCRIPT_HAN);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        // HarfBuzz places a glyph's vertical origin (y upward, 26.6 units); the bitmap FreeType renders
        // hangs from the horizontal origin, which lies the vertical origin's offset away from it.
        hb_position_t vx = 0, vy = 0;
        hb_font_get_glyph_v_origin(font, info[i].codepoint, &vx, &vy);
        ShapedGlyph g;
        g.index = info[i].codepoint;
        g.originX = (pos[i].x_offset - vx) / 64.0;
        g.originY = -(pos[i].y_offset - vy) / 64.0;
        // Vertical advances are negative because HarfBuzz's y axis points up: -1536 units become a
        // downward move of 24 pixels.
        g.advance = -pos[i].y_advance / 64.0;
        out.push_back(g);
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    return out;
}

std::vector<ShapedGlyph> shapeHorizontally(FT_Face face, const std::string& text, const char* script,
                                           const char* language, bool rightToLeft) {
    std::vector<ShapedGlyph> out;
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // The -1 tells HarfBuzz that the tag ends in a null character, so `script` and `language` must
    // be terminated strings.
    hb_buffer_set_script(buffer, hb_script_from_string(script, -1));
    hb_buffer_set_language(buffer, hb_language_from_string(language, -1));
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    out.reserve(count);
    // A right-to-left buffer comes out reversed, in visual order, with rightward advances.
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        g.index = info[i].codepoint;
        g.originX = pos[i].x_offset / 64.0;
        // The sign turns because the page's y runs downward: a mark raised by 128 units gets an
        // origin 2 pixels above the baseline.
        g.originY = -pos[i].y_offset / 64.0;
        g.advance = pos[i].x_advance / 64.0;
        out.push_back(g);
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    return out;
}

// Adds the pen moves alone, so ink that overhangs the first or last glyph isn't counted. An empty
// row has width 0.
double shapedWidth(const std::vector<ShapedGlyph>& glyphs) {
    double w = 0;
    for (const ShapedGlyph& g : glyphs)
        w += g.advance;
    return w;
}

} // namespace qv::pagegen
