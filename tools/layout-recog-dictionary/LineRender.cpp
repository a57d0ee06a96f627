/*
 * Turns Shift JIS codes into Unicode characters and draws single characters as 1-bit cells through
 * FreeType. The code set is gathered as Shift JIS values, sorted, and passed through the
 * conversion, which drops values without a character; the Unicode half of each pair is what a
 * renderer draws. A renderer holds one font file's bytes, the FreeType library and the opened face
 * together, because the face keeps reading from those bytes. Its constructor does not throw for a
 * font it cannot open: the face stays null, and drawing then returns false.
 */
#include "LineRender.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qv::layoutdic {

// Built on the first call, and the reference stays good for the rest of the run. The paths are not
// checked here; a font that is not installed shows as a Renderer whose ok() is false.
const std::vector<Font>& fonts() {
    // fonts-noto-cjk, fonts-ipaexfont, fonts-vlgothic, fonts-horai-umefont.
    static const std::vector<Font> kFonts = {
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"},
        {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc"},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"},
        {"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf"},
        {"/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf"},
        {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"},
    };
    return kFonts;
}

// Sends two bytes, lead byte first, so only two-byte codes fit: 0x82A0 gives U+3042, while 0x41
// would go in as the two characters 00 and 41, overrun the four output bytes and give 0. The
// output is little-endian and lands directly in a char32_t, so the machine has to be little-endian
// too.
char32_t unicodeOf(int sjis) {
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == iconv_t(-1)) return 0;
    char in[2] = {char(sjis >> 8), char(sjis & 0xFF)};
    char* ip = in;
    size_t inLen = 2;
    char32_t out = 0;
    char* op = reinterpret_cast<char*>(&out);
    size_t outLen = sizeof out;
    const size_t rc = iconv(cd, &ip, &inLen, &op, &outLen);
    iconv_close(cd);
    return (rc == size_t(-1) || outLen != 0) ? 0 : out;
}

std::vector<CodeChar> codeSet() {
    std::vector<int> codes;
    auto range = [&](int from, int to) {
        for (int c = from; c <= to; ++c)
            codes.push_back(c);
    };
    range(0x829F, 0x82F1); // hiragana
    // The run crosses 0x837F, which is no valid trail byte; the conversion gives 0 for it and the
    // last loop drops it.
    range(0x8340, 0x8396); // katakana
    range(0x824F, 0x8258); // digits
    range(0x8260, 0x8279); // upper case
    range(0x8281, 0x829A); // lower case
    // Symbols: punctuation, brackets, marks and the shapes the final judgement tells apart.
    for (int c : {0x8141, 0x8142, 0x8143, 0x8144, 0x8145, 0x8146, 0x8147, 0x8148, 0x8149, 0x814B,
                  0x815A, 0x815B, 0x817C, 0x817B, 0x8181, 0x8193, 0x8195, 0x8196, 0x8197, 0x8169,
                  0x816A, 0x816D, 0x816E, 0x8175, 0x8176, 0x8177, 0x8178, 0x8199, 0x819A, 0x819B,
                  0x819C, 0x819E, 0x819F, 0x81A0, 0x81A1, 0x81A2, 0x81A3, 0x81A8, 0x81A9})
        codes.push_back(c);
    // Kanji the final judgement and the cost name.
    for (int c :
         {0x88EA, 0x929A, 0x89BA, 0x93FA, 0x96DA, 0x938C, 0x91A9, 0x914D, 0x95C2, 0x895B, 0x8A4A, 0x8AD4,
          0x96E2, 0x8AD5, 0x8A74, 0x8AD6, 0x8D7D, 0x94B4, 0x897B, 0x88C5, 0x93AC, 0x96A1, 0x9686, 0x9286,
          0x905C, 0x8CFB, 0x8E6C, 0x9363, 0x8EFA, 0x88F6, 0x89F1, 0x9263, 0x88CD, 0x8DA2, 0x907D, 0x8CC5,
          0x8D91, 0x8C97, 0x8980, 0x9788, 0x94CE, 0x8DD1, 0x975B, 0x8DF0, 0x8DEE, 0x8EB8, 0x96EE, 0x966D})
        codes.push_back(c);
    // The first kanji of the first level.
    int kanji = 0;
    // The 300 are counted before conversion and before duplicates go. Lead 0x88 gives 94 codes
    // from 0x889F, 0x89 gives 188, and 0x8A the last 18, up to 0x8A51.
    for (int lead = 0x88; lead <= 0x8C && kanji < 300; ++lead)
        for (int trail = 0x40; trail <= 0xFC && kanji < 300; ++trail) {
            const int c = lead << 8 | trail;
            if (c < 0x889F || trail == 0x7F) continue;
            codes.push_back(c);
            ++kanji;
        }
    std::sort(codes.begin(), codes.end());
    // Needed because kanji named above, such as 0x88EA and 0x8A4A, also lie in the run of first
    // kanji. unique only finds neighbours, hence the sort before it.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    std::vector<CodeChar> out;
    for (int c : codes)
        if (char32_t u = unicodeOf(c)) out.push_back({c, u});
    return out;
}

Renderer::Renderer(const std::string& fontPath) {
    std::ifstream in(fontPath, std::ios::binary);
    if (!in) return;
    data_.assign(std::istreambuf_iterator<char>(in), {});
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return;
    // Stored before a face is opened, so the destructor frees the library when a later step
    // returns early.
    lib_ = lib;
    const auto* bytes = reinterpret_cast<const FT_Byte*>(data_.data());
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, bytes, FT_Long(data_.size()), 0, &face)) return;
    // Of a collection, the Japanese face.
    const long faces = face->num_faces;
    // The test looks at the face already open and moves on to face i only when its family name
    // lacks " JP". A file with one face keeps it whatever its name, and a collection without a
    // match ends on its last face.
    for (long i = 1; i < faces && !(face->family_name && std::strstr(face->family_name, " JP")); ++i) {
        FT_Done_Face(face);
        face = nullptr;
        if (FT_New_Memory_Face(lib, bytes, FT_Long(data_.size()), i, &face)) return;
    }
    face_ = face;
}

Renderer::~Renderer() {
    // The face goes before the library, which would otherwise free it first. data_ outlives both,
    // as members are destroyed after this body.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (lib_) FT_Done_FreeType(static_cast<FT_Library>(lib_));
}

bool Renderer::render(char32_t u, int em, Cell& out, int margin) {
    FT_Face face = static_cast<FT_Face>(face_);
    if (!face) return false;
    const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(u));
    if (!glyph || FT_Set_Pixel_Sizes(face, 0, FT_UInt(em)) || FT_Load_Glyph(face, glyph, FT_LOAD_RENDER))
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // The em box: ascent 0.88 em above the baseline, the rest below.
    const int baseline = int(0.88 * em + 0.5);
    // The advance is in 64ths of a pixel. The cell is widened to the right edge of the ink when
    // that reaches past the advance.
    const int advance = std::max(int(slot->advance.x >> 6), slot->bitmap_left + int(bm.width));
    out.width = std::max(advance, 1) + 2 * margin;
    out.height = em;
    out.stride = (out.width + 7) / 8;
    // Clears whatever the caller's cell held, so one cell can be used for many characters.
    out.bits.assign(size_t(out.stride) * size_t(out.height), 0);
    bool ink = false;
    for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned c = 0; c < bm.width; ++c) {
            // The bitmap holds grey levels; from 128 up a pixel counts as black.
            if (bm.buffer[ptrdiff_t(r) * bm.pitch + ptrdiff_t(c)] < 128) continue;
            // With em 24 the baseline is int(21.62) = 21. At margin 4, a glyph with bitmap_left 2
            // and bitmap_top 18 has its first pixel at x = 4 + 2 = 6, y = 21 - 18 = 3.
            const int x = margin + slot->bitmap_left + int(c), y = baseline - slot->bitmap_top + int(r);
            // Ink outside the cell is cut off and does not count, so a glyph lying wholly outside
            // gives false.
            if (x < 0 || x >= out.width || y < 0 || y >= out.height) continue;
            out.set(x, y);
            ink = true;
        }
    return ink;
}

} // namespace qv::layoutdic
