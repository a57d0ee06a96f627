#include "Render.h"

#include "CodePage.h"
#include "codes/CodeTables.h"
#include "codes/HalfFull.h"
#include "regions/ryouiki/PrintedType.h"

#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qv::recogdic {

bool gGbk = false;

namespace {

// Debian's Japanese fonts (fonts-ipaexfont, fonts-noto-cjk and its extra weights, fonts-vlgothic,
// fonts-horai-umefont); one is held out.
const Font kJapaneseFonts[] = {
    {"/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", false, false, true},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", false, false, true},
    {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", false, true, true},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", false, false, true, true},
    {"/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", false, false, true},
    {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc", false, true, true},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Light.ttc", false, false, false},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc", false, false, false, true},
    {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Light.ttc", false, true, false},
    {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Medium.ttc", false, true, false},
    {"/usr/share/fonts/opentype/noto/NotoSerifCJK-SemiBold.ttc", false, true, false},
    {"/usr/share/fonts/truetype/horai-umefont/ume-tmo3.ttf", false, true, false},
    {"/usr/share/fonts/truetype/horai-umefont/ume-tgo4.ttf", false, false, false},
    {"/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf", true, true, false},
};

// Debian's simplified Chinese fonts (the SC faces of fonts-noto-cjk, fonts-arphic-uming); the gothic
// of fonts-wqy-microhei is held out.
const Font kChineseFonts[] = {
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", false, false, true},
    {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", false, true, true},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", false, false, true, true},
    {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc", false, true, true},
    {"/usr/share/fonts/truetype/arphic/uming.ttc", false, true, true},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Light.ttc", false, false, false},
    {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Light.ttc", false, true, false},
    {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", true, false, false},
};

// Shift-JIS to Unicode (0 when the code has no character).
class Sjis {
public:
    Sjis() {
        if (!codes_.ok()) throw std::runtime_error("no CP932 converter");
    }
    char32_t toUnicode(uint16_t code) { return codes_.unicodeOf(code); }

private:
    qv::recogdic::CodePage codes_;
};

// GBK to Unicode, through the code page 936 (0 when the code has no character).
class Gbk {
public:
    Gbk() : codes_("CP936") {
        if (!codes_.ok()) throw std::runtime_error("no CP936 converter");
    }
    char32_t toUnicode(uint16_t code) { return codes_.unicodeOf(code); }

private:
    qv::recogdic::CodePage codes_;
};

// The characters of the small set's kanji block: the engine's test sentence and common kanji.
const char32_t kSmallKanji[] = U"日本語文字認識一二三四五六七八九十百千万円年月火水木金土曜人大小中上下左右"
                               U"前後東西南北山川田口目耳手足力学校先生名前会社電話番号住所時間分秒今何"
                               U"国語英数理科読書体育新聞雨天気空海花見行来出入言食飲買売高安長短明暗";

// The characters of the small Chinese set's hanzi block.
const char32_t kSmallHanzi[] =
    U"中文字识别一二三四五六七八九十百千万元年月日火水木金土人大小上下左右前后东西"
    U"南北山川田口目耳手足力学校先生名会社电话号码地址时间分秒今天气国语英数理科读书"
    U"新闻雨空海花见行来出入说吃喝买卖高安长短明暗的是了在有这我们他你们";

// The GBK set: the half-width letters, digits and symbols, the GB2312 hanzi (rows 16 to 87), the
// full-width digits and letters and the full-width symbols of rows 1 and 3. GBK has no half-width
// kana and no vertical forms of its own; the kana of rows 4 and 5 are not read in Chinese text.
std::vector<Code> gbkCodeSet(const std::string& which) {
    Gbk gbk;
    std::vector<Code> codes;
    auto add = [&](uint16_t code, int block) {
        const char32_t u = gbk.toUnicode(code);
        // The converter maps the unassigned cells of GB2312 into the private use area.
        if (u && !(u >= 0xE000 && u <= 0xF8FF)) codes.push_back(Code{code, u, block});
    };
    for (int c = '0'; c <= '9'; ++c)
        add(uint16_t(c), kNumH);
    for (int c = 'A'; c <= 'Z'; ++c)
        add(uint16_t(c), kAlphUpperH);
    for (int c = 'a'; c <= 'z'; ++c)
        add(uint16_t(c), kAlphLowerH);
    for (int c = 0x21; c <= 0x7E; ++c)
        if (!std::isalnum(c)) add(uint16_t(c), kSymbolH);
    const std::u32string small(std::begin(kSmallHanzi), std::end(kSmallHanzi) - 1);
    for (int lead = 0xB0; lead <= 0xF7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const uint16_t code = uint16_t(lead << 8 | trail);
            if (which == "full" || small.find(gbk.toUnicode(code)) != std::u32string::npos) add(code, kKanji);
        }
    for (int c = 0xA3B0; c <= 0xA3B9; ++c)
        add(uint16_t(c), kNumF);
    for (int c = 0xA3C1; c <= 0xA3DA; ++c)
        add(uint16_t(c), kAlphUpperF);
    for (int c = 0xA3E1; c <= 0xA3FA; ++c)
        add(uint16_t(c), kAlphLowerF);
    // Row 1 from its second cell (the first is the ideographic space), and the full-width forms of
    // the ASCII symbols in row 3; without the marks that only their place in the cell tells from a
    // common character (the apostrophes, primes and degree sign from the comma and the full stop,
    // the dashes, bars and rules from the hanzi one and the vertical bar, the ratio sign from the
    // colon), the small accents and the mathematical signs that are letters' shapes.
    static const std::u32string placeTwins = U"ˉˇ¨—‖‘’∶∧∨∑∏∪∩∈∷⊥∥∠⌒⊙∫∮≡≌∽∝≮≯°′″〓＇＿｀￣";
    auto addSymbol = [&](int c) {
        if (placeTwins.find(gbk.toUnicode(uint16_t(c))) == std::u32string::npos) add(uint16_t(c), kSymbolF);
    };
    for (int c = 0xA1A2; c <= 0xA1FE; ++c)
        addSymbol(c);
    for (int c = 0xA3A1; c <= 0xA3FE; ++c)
        if (!std::isalnum(c - 0xA380)) addSymbol(c);
    std::stable_sort(codes.begin(), codes.end(),
                     [](const Code& a, const Code& b) { return a.block < b.block; });
    return codes;
}

} // namespace

FontList fonts() {
    return gGbk ? FontList{std::begin(kChineseFonts), std::end(kChineseFonts)}
                : FontList{std::begin(kJapaneseFonts), std::end(kJapaneseFonts)};
}

std::vector<Code> codeSet(const std::string& which) {
    if (gGbk) return gbkCodeSet(which);
    Sjis sjis;
    std::vector<Code> codes;
    auto add = [&](uint16_t code, int block) {
        const char32_t u = sjis.toUnicode(code);
        if (u) codes.push_back(Code{code, u, block});
    };
    for (int c = '0'; c <= '9'; ++c)
        add(uint16_t(c), kNumH);
    for (int c = 'A'; c <= 'Z'; ++c)
        add(uint16_t(c), kAlphUpperH);
    for (int c = 'a'; c <= 'z'; ++c)
        add(uint16_t(c), kAlphLowerH);
    for (int c = 0xA6; c <= 0xDD; ++c)
        if (c != 0xB0) add(uint16_t(c), kKatakanaH);
    // A voiced half-width kana is two characters, the kana and the voicing mark, in one code.
    for (const HalfFullPair& p : HcdZcdTb_NEPTAKANA) {
        const char32_t kana = sjis.toUnicode(uint16_t(p.half >> 8)),
                       mark = sjis.toUnicode(uint16_t(p.half & 0xFF));
        if (kana && mark) codes.push_back(Code{p.half, kana, kKatakanaH, mark});
    }
    for (int c : {0xB0, 0xDE, 0xDF})
        add(uint16_t(c), kKanaSymbolH);
    for (int c = 0x21; c <= 0xA5; ++c)
        if ((c <= 0x2F || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E) ||
             c >= 0xA1) &&
            c != 0x5C)
            add(uint16_t(c), kSymbolH);
    // The half-width code 0x5C is the yen sign (its full-width form is 0x818F).
    codes.push_back(Code{0x5C, U'\u00A5', kSymbolH});
    if (which == "full") {
        for (int lead = 0x88; lead <= 0x9F; ++lead)
            for (int trail = 0x40; trail <= 0xFC; ++trail)
                if (trail != 0x7F && (lead > 0x88 || trail >= 0x9F)) add(uint16_t(lead << 8 | trail), kKanji);
        for (int lead = 0xE0; lead <= 0xEA; ++lead)
            for (int trail = 0x40; trail <= 0xFC; ++trail)
                if (trail != 0x7F && (lead < 0xEA || trail <= 0xA4)) add(uint16_t(lead << 8 | trail), kKanji);
    } else {
        // Kanji in Shift-JIS order.
        std::vector<uint16_t> kanji;
        for (int lead = 0x88; lead <= 0x9F; ++lead)
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const uint16_t code = uint16_t(lead << 8 | trail);
                const char32_t u = sjis.toUnicode(code);
                if (u && std::find(std::begin(kSmallKanji), std::end(kSmallKanji) - 1, u) !=
                             std::end(kSmallKanji) - 1)
                    kanji.push_back(code);
            }
        for (uint16_t k : kanji)
            add(k, kKanji);
    }
    for (int c = 0x829F; c <= 0x82F1; ++c)
        add(uint16_t(c), kHiragana);
    for (int c = 0x8340; c <= 0x8396; ++c)
        if (c != 0x837F) add(uint16_t(c), kKatakana);
    for (int c = 0x824F; c <= 0x8258; ++c)
        add(uint16_t(c), kNumF);
    for (int c = 0x8260; c <= 0x8279; ++c)
        add(uint16_t(c), kAlphUpperF);
    for (int c = 0x8281; c <= 0x829A; ++c)
        add(uint16_t(c), kAlphLowerF);
    // Symbols with a vertical form of their own are read in horizontal lines only; their vertical
    // forms (drawn with the font's vertical glyphs) stand in the last block.
    auto hasVerticalForm = [](int code) {
        for (const TcdRow& row : TcdTb)
            if (row.horizontal == code) return true;
        return false;
    };
    for (int c : {0x8145, 0x8146, 0x8147, 0x8148, 0x8149, 0x814F, 0x815E, 0x817B, 0x8181, 0x8183, 0x8184,
                  0x818F, 0x8190, 0x8193, 0x8194, 0x8195, 0x8196, 0x8197})
        add(uint16_t(c), kSymbolF);
    for (int c : {0x814A, 0x814B})
        add(uint16_t(c), kKanaSymbolHorizontal);
    for (const TcdRow& row : TcdTb) {
        if (!hasVerticalForm(row.horizontal)) continue;
        add(row.horizontal, row.horizontal == 0x815B ? kKanaSymbolHorizontal : kSymbolHorizontal);
        const char32_t u = sjis.toUnicode(row.horizontal);
        if (u) codes.push_back(Code{row.vertical, u, kSymbolT});
    }
    std::stable_sort(codes.begin(), codes.end(),
                     [](const Code& a, const Code& b) { return a.block < b.block; });
    return codes;
}

// The same character in the other width (the engine's width conversion picks between them).
uint16_t widthTwin(uint16_t code) {
    // GBK's full-width forms of the ASCII characters are row 3 in ASCII order.
    if (gGbk) {
        if (code >= 0x21 && code <= 0x7E) return uint16_t(code + 0xA380);
        if (code >= 0xA3A1 && code <= 0xA3FE) return uint16_t(code - 0xA380);
        return code;
    }
    for (uint16_t (*convert)(uint16_t) :
         {hcdtozcd_num, hcdtozcd_alph_upper, hcdtozcd_alph_lower, hcdtozcd_katakana, hcdtozcd_symbol,
          zcdtohcd_num, zcdtohcd_alph_upper, zcdtohcd_alph_lower, zcdtohcd_katakana, zcdtohcd_symbol})
        if (const uint16_t other = convert(code); other != 0 && other != 0xFFFF) return other;
    return code;
}

// The glyph of a character, its vertical form when asked (HarfBuzz's `vert` through vertical setting).
FT_UInt glyphOf(FT_Face face, char32_t u, bool vertical) {
    if (!vertical) return FT_Get_Char_Index(face, u);
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_buffer_t* buffer = hb_buffer_create();
    const uint32_t text[1] = {uint32_t(u)};
    hb_buffer_add_utf32(buffer, text, 1, 0, 1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_script(buffer, HB_SCRIPT_HAN);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const FT_UInt glyph = count == 1 ? info[0].codepoint : 0;
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    return glyph;
}

namespace {

// Draws mark after the glyph the face's slot holds, at the pen advance, into one grey image (ink,
// described by out).
bool appendMark(FT_Face face, char32_t mark, const Placement& place, std::vector<uint8_t>& ink,
                FT_Bitmap& out) {
    struct Placed {
        std::vector<uint8_t> grey;
        int left, top, width, rows;
    };
    Placed parts[2];
    int pen = 0;
    for (int i = 0; i < 2; ++i) {
        if (i == 1) {
            const FT_UInt glyph = FT_Get_Char_Index(face, mark);
            if (!glyph || FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING)) return false;
            place.apply(face->glyph);
            if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        Placed& p = parts[i];
        p.left = pen + slot->bitmap_left;
        p.top = slot->bitmap_top;
        p.width = int(slot->bitmap.width);
        p.rows = int(slot->bitmap.rows);
        p.grey.resize(size_t(p.width) * size_t(p.rows));
        for (int y = 0; y < p.rows; ++y)
            std::memcpy(p.grey.data() + size_t(y) * size_t(p.width),
                        slot->bitmap.buffer + y * slot->bitmap.pitch, size_t(p.width));
        pen += int((slot->advance.x + 32) >> 6);
    }
    const int x0 = std::min(parts[0].left, parts[1].left),
              x1 = std::max(parts[0].left + parts[0].width, parts[1].left + parts[1].width);
    const int top = std::max(parts[0].top, parts[1].top),
              bottom = std::min(parts[0].top - parts[0].rows, parts[1].top - parts[1].rows);
    if (x1 <= x0 || top <= bottom) return false;
    const int w = x1 - x0, h = top - bottom;
    ink.assign(size_t(w) * size_t(h), 0);
    for (const Placed& p : parts)
        for (int y = 0; y < p.rows; ++y)
            for (int x = 0; x < p.width; ++x) {
                uint8_t& to = ink[size_t(top - p.top + y) * size_t(w) + size_t(p.left - x0 + x)];
                to = std::max(to, p.grey[size_t(y) * size_t(p.width) + size_t(x)]);
            }
    out = FT_Bitmap{};
    out.width = unsigned(w);
    out.rows = unsigned(h);
    out.pitch = w;
    out.buffer = ink.data();
    return true;
}

} // namespace

// The face of a font file read into memory (one copy for every thread): of a collection, the
// Japanese face, or for the GBK set the simplified Chinese one (else the first face).
FT_Face openFace(FT_Library lib, const std::string& file) {
    const auto* bytes = reinterpret_cast<const FT_Byte*>(file.data());
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, bytes, FT_Long(file.size()), 0, &face)) return nullptr;
    const long faces = face->num_faces;
    for (long i = 0; i < faces; ++i) {
        if (i > 0) {
            FT_Done_Face(face);
            if (FT_New_Memory_Face(lib, bytes, FT_Long(file.size()), i, &face)) return nullptr;
        }
        const char* family = face->family_name ? face->family_name : "";
        if (faces == 1 || (gGbk ? std::strstr(family, " SC") || std::strstr(family, " CN") != nullptr
                                : std::strstr(family, " JP") != nullptr))
            return face;
    }
    FT_Done_Face(face);
    if (FT_New_Memory_Face(lib, bytes, FT_Long(file.size()), 0, &face)) return nullptr;
    return face;
}

// The renders of one font at one em size. Held-out renders are drawn once, at the pixel origin and
// the middle threshold.
std::vector<Placement> placementsOf(const Font& font, int em, bool heldOutSize) {
    if (heldOutSize || font.heldOut) return {Placement{}};
    std::vector<Placement> out;
    for (int t : kThresholds)
        if (font.augment || t == 128) out.push_back(Placement{0, 0, t});
    if (em <= kShiftedUpToEm)
        for (int k = 1; k < kShiftSteps; ++k) {
            const int step = 64 * k / kShiftSteps;
            out.push_back(Placement{step, step, 128});
        }
    return out;
}

// A character drawn in one font at one em size: its ink as a bit image of its own bounding box
// (rows of (width + 7) / 8 bytes, most significant bit first). False when the font has no glyph for
// it or the render has no ink.
bool renderInk(FT_Face face, char32_t u, char32_t mark, bool vertical, int em, const Placement& place,
               Ink& out) {
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(em))) return false;
    const FT_UInt glyph = glyphOf(face, u, vertical);
    if (!glyph) return false;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING)) return false;
    place.apply(face->glyph);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) return false;
    std::vector<uint8_t> ink;
    FT_Bitmap withMark{};
    if (mark && !appendMark(face, mark, place, ink, withMark)) return false;
    const int threshold = place.threshold;
    const FT_Bitmap& bm = mark ? withMark : face->glyph->bitmap;
    int x1 = int(bm.width), y1 = int(bm.rows), x2 = -1, y2 = -1;
    for (int y = 0; y < int(bm.rows); ++y)
        for (int x = 0; x < int(bm.width); ++x)
            if (bm.buffer[y * bm.pitch + x] >= threshold) {
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
    if (x2 < 0) return false;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    const int rowBytes = (w + 7) / 8;
    out.width = w;
    out.height = h;
    out.bits.assign(size_t(rowBytes) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bm.buffer[(y + y1) * bm.pitch + x + x1] >= threshold)
                out.bits[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    return true;
}

bool startEngine(const std::string& folder) {
    static const char* const kNames[8] = {"evec.bin",  "dist.bin",    "basic.dic", "basic.kanri",
                                          "user1.dic", "user1.kanri", "user2.dic", "user2.kanri"};
    std::string paths[8];
    for (int i = 0; i < 8; ++i)
        paths[i] = folder + "/" + kNames[i];
    const VUMOOCR_DICINFO d{paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str(),
                            paths[4].c_str(), paths[5].c_str(), paths[6].c_str(), paths[7].c_str(),
                            nullptr,          nullptr};
    return vumo_ocr_init(0, d) == 0 && vumo_ocr_init_mqdf((folder + "/mqdf.bin").c_str()) == 0;
}

bool readInk(const Ink& ink, int dpi, VUMOOCR_CAND (&cands)[10]) {
    constexpr int kMargin = 8;
    const int w = ink.width + 2 * kMargin, h = ink.height + 2 * kMargin;
    const int rowBytes = (w + 7) / 8, inkBytes = (ink.width + 7) / 8;
    std::vector<uint8_t> page(size_t(rowBytes) * size_t(h), 0);
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (ink.bits[size_t(y) * size_t(inkBytes) + size_t(x / 8)] & (0x80 >> (x % 8))) {
                const int px = x + kMargin, py = y + kMargin;
                page[size_t(py) * size_t(rowBytes) + size_t(px / 8)] |= uint8_t(0x80 >> (px % 8));
            }
    VUMOOCR_IMAGE image{};
    image.resolution = uint16_t(dpi);
    image.rowBytes = uint16_t(rowBytes);
    image.rows = uint16_t(h);
    image.bits = page.data();
    image.area = VUMOOCR_AREA{uint16_t(kMargin), uint16_t(kMargin), uint16_t(kMargin + ink.width - 1),
                              uint16_t(kMargin + ink.height - 1)};
    VUMOOCR_PARAM param{};
    param.mode = 2;
    param.category = 0x1FFFF;
    std::memset(cands, 0, sizeof cands);
    VUMOOCR_ONECHAR one{};
    one.count = 10;
    one.cands = cands;
    return recognitionSucceeded(vumo_ocr_char(nullptr, &one, image, param) & 0xFFFF);
}

uint64_t fnv(uint64_t h, const std::string& bytes) {
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

uint64_t hashFiles(uint64_t h, const std::vector<std::string>& files) {
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + f);
        h = fnv(h, std::filesystem::path(f).filename().string());
        h = fnv(h, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    return h;
}

} // namespace qv::recogdic
