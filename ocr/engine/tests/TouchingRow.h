// A rendered row whose marked pairs of characters touch, for the separation of touching letters
// and digits.
#pragma once

#include "BlockTestUtil.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <memory>
#include <string>
#include <vector>

namespace blocktest {

// A row set by HarfBuzz in `font` at `pt` and 300 dpi in which every pair of characters written in
// brackets is moved together until the two touch. The page holds the row's truth.
inline std::unique_ptr<BlockPage> touchingRow(const std::string& marked, const char* font, double pt,
                                              Cp932& cp932, std::string* error) {
    std::string text;
    std::vector<bool> joinNext; // per character: moved against the next one
    for (char32_t u : decode(marked)) {
        if (u == U'[') continue;
        if (u == U']') {
            // The character before the bracket is already in the list, so the flag goes to the
            // last but one. With "a[bc]d" the list holds a, b and c here, b is marked, and c later
            // moves against b.
            if (joinNext.size() >= 2) joinNext[joinNext.size() - 2] = true;
            continue;
        }
        joinNext.push_back(false);
        // Encode the character back as UTF-8 for HarfBuzz, in one to three bytes, which is enough
        // for code points up to U+FFFF.
        if (u < 0x80)
            text += char(u);
        else if (u < 0x800)
            text += char(0xC0 | u >> 6), text += char(0x80 | (u & 0x3F));
        else
            text += char(0xE0 | u >> 12), text += char(0x80 | (u >> 6 & 0x3F)),
                text += char(0x80 | (u & 0x3F));
    }
    auto out = std::make_unique<BlockPage>();
    const int W = 2400, H = 240;
    out->page.width = W, out->page.height = H, out->page.dpi = 300;
    // Rows are padded to whole 32-bit words: (2400 + 31) / 32 = 75 words, or 300 bytes.
    out->rowBytes = (W + 31) / 32 * 4;
    out->bits.assign(size_t(out->rowBytes) * H, 0);
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    // The chain stops at the first failure, so ft is still null if the library itself did not
    // start. Closing the library also releases a face already opened from it.
    if (FT_Init_FreeType(&ft) || FT_New_Face(ft, font, 0, &face) ||
        FT_Set_Char_Size(face, 0, FT_F26Dot6(pt * 64), 300, 300)) {
        if (ft) FT_Done_FreeType(ft);
        if (error) *error = std::string("cannot load ") + font;
        return nullptr;
    }
    // The font takes its scale from the face, so the character size has to be set before this
    // call.
    hb_font_t* hbFont = hb_ft_font_create_referenced(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(hbFont, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    struct Glyph {
        int x, y;
        std::vector<std::pair<int, int>> ink; // offsets
    };
    std::vector<Glyph> glyphs;
    double pen = 40;
    const int baseline = 160;
    for (unsigned i = 0; i < count; ++i) {
        Glyph g{0, 0, {}};
        // After shaping, codepoint holds a glyph index, which is what FT_Load_Glyph expects. A
        // glyph that does not load, or a space, still gets an entry with empty ink, so that the
        // positions in glyphs keep counting along with joinNext. That match needs text that shapes
        // to one glyph per character.
        if (FT_Load_Glyph(face, info[i].codepoint, FT_LOAD_RENDER) == 0) {
            const FT_Bitmap& bm = face->glyph->bitmap;
            g.x = int(pen + pos[i].x_offset / 64.0) + face->glyph->bitmap_left;
            g.y = baseline - face->glyph->bitmap_top;
            for (unsigned r = 0; r < bm.rows; ++r)
                for (unsigned c = 0; c < bm.width; ++c)
                    if (bm.buffer[r * unsigned(bm.pitch) + c] >= 128) g.ink.push_back({int(c), int(r)});
        }
        glyphs.push_back(std::move(g));
        pen += pos[i].x_advance / 64.0;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(hbFont);
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
    // Move each marked pair's second glyph (and all after it) left until it touches the first.
    for (size_t i = 0; i + 1 < glyphs.size() && i + 1 < joinNext.size(); ++i) {
        if (!joinNext[i]) continue;
        // Page-sized mask of the left glyph, rebuilt for each pair because earlier pairs may have
        // shifted it.
        std::vector<bool> first(size_t(W) * H, false);
        for (auto [c, r] : glyphs[i].ink)
            first[size_t(glyphs[i].y + r) * W + size_t(glyphs[i].x + c)] = true;
        // True if the right glyph, shifted left by d, has a pixel on or next to one of the left
        // glyph's, diagonals included. Neighbours count, so the two become one connected shape
        // without having to overlap.
        auto touches = [&](int d) {
            for (auto [c, r] : glyphs[i + 1].ink)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = glyphs[i + 1].x - d + c + dx, y = glyphs[i + 1].y + r + dy;
                        if (x >= 0 && x < W && y >= 0 && y < H && first[size_t(y) * W + size_t(x)])
                            return true;
                    }
            return false;
        };
        // Take the smallest shift that touches. The limit of 40 px ends the search for a pair that
        // cannot meet, such as one with an inkless glyph.
        int d = 0;
        while (d < 40 && !touches(d))
            ++d;
        // The rest of the row moves along, which keeps the later spacing and lets the next pair be
        // measured from its new place.
        for (size_t k = i + 1; k < glyphs.size(); ++k)
            glyphs[k].x -= d;
    }
    // The box starts inside out, so the first ink pixel sets all four sides.
    int x1 = W, y1 = H, x2 = -1, y2 = -1;
    for (const Glyph& g : glyphs)
        for (auto [c, r] : g.ink) {
            const int x = g.x + c, y = g.y + r;
            if (x < 0 || x >= W || y < 0 || y >= H) continue;
            out->bits[size_t(y) * size_t(out->rowBytes) + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
        }
    qv::pagegen::LineTruth t;
    t.text = text;
    t.corners = {{{double(x1), double(y1)},
                  {double(x2), double(y1)},
                  {double(x2), double(y2)},
                  {double(x1), double(y2)}}};
    out->page.lines.push_back(t);
    if (!extractLines(*out, 1, cp932, error)) return nullptr;
    return out;
}

} // namespace blocktest
