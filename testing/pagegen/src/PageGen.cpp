/*
 * Renders pages of synthetic text whose content and line positions are known, and derives altered
 * copies of them. render sets the lines on an upright ink canvas (0 blank, 255 full), turns that
 * into Page::grey, where 0 is black and 255 white, and moves the line corners by the same
 * rotation. The later functions take a finished Page and shear, frame, tint, surround or turn it,
 * or write it as PGM with JSON or as JPEG. Random values come from generators seeded by the caller
 * and are consumed in order, so adding, dropping or moving a draw changes everything drawn after
 * it.
 */
#include "qv/pagegen/PageGen.h"

#include "ScriptText.h"
#include "Shaping.h"
#include "Utf8.h"

#include <turbojpeg.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

namespace qv::pagegen {

namespace {

// The words are plain ASCII, so the byte counts in randomLatinLine are character counts too.
const char* const kWords[] = {
    "the",     "page",    "scanner", "document", "reads",  "every",  "line",    "of",      "text",   "and",
    "keeps",   "its",     "order",   "while",    "paper",  "moves",  "through", "a",       "feeder", "with",
    "quiet",   "rollers", "invoice", "number",   "total",  "amount", "due",     "within",  "thirty", "days",
    "meeting", "notes",   "about",   "project",  "plans",  "for",    "next",    "quarter", "budget", "review",
    "please",  "return",  "signed",  "copy",     "before", "Friday", "address", "street",  "city",   "phone",
    "Quick",   "brown",   "fox",     "jumps",    "over",   "lazy",   "dog",     "Sphinx",  "judge",  "vow",
};

std::string randomLatinLine(std::mt19937& rng, int maxChars) {
    std::uniform_int_distribution<size_t> pick(0, std::size(kWords) - 1);
    std::string s;
    while (true) {
        const std::string w = kWords[pick(rng)];
        // The extra 1 is the joining space, counted for the first word too. With maxChars 10,
        // "paper" fits (0 + 5 + 1 = 6) and a following "feeder" ends the line (5 + 6 + 1 = 12). A
        // very small limit can give an empty line, which render then leaves out of the truth.
        if (static_cast<int>(s.size() + w.size() + 1) > maxChars) break;
        if (!s.empty()) s += ' ';
        s += w;
    }
    return s;
}

// Words of the script at random until the line, as `width` measures it, would be wider than `room`
// (one word at least). Thai runs words together into phrases of two to four, phrases split by spaces.
std::string wordLine(Script script, std::mt19937& rng, double room,
                     const std::function<double(const std::string&)>& width) {
    const std::vector<std::string>& words = scriptWords(script);
    // The script must have a non-empty word list, since the upper bound is its size less one.
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> phrase(2, 4);
    std::string line;
    int inPhrase = script == Script::Thai ? phrase(rng) : 1;
    for (int n = 0;; ++n) {
        std::string next = line;
        // inPhrase counts down the words left before a space. Starting at 3, the words n = 0, 1
        // and 2 run together and the space comes before n = 3; starting at 1, a space precedes
        // each word after the first.
        if (n > 0 && --inPhrase == 0) {
            next += ' ';
            if (script == Script::Thai)
                inPhrase = phrase(rng);
            else
                inPhrase = 1;
        }
        next += words[pick(rng)];
        // The whole line is measured again each time, because shaping can make a word's width
        // depend on its neighbours. The word that overflows is dropped. The loop ends only here,
        // so `width` has to grow with the text.
        if (n > 0 && width(next) > room) break;
        line = std::move(next);
    }
    return line;
}

// The characters of consecutive phrases from a starting phrase the seed picks, each phrase ended by a
// full stop, round again from the first after the last.
class JapaneseStream {
public:
    // Only a reference is kept, so the phrases must outlive the stream. An empty list draws
    // nothing from rng, which lets render create a stream it will not use without disturbing the
    // random sequence; next() must not be called on such a stream.
    JapaneseStream(const std::vector<std::string>& phrases, std::mt19937& rng) : phrases_(phrases) {
        if (!phrases_.empty()) index_ = std::uniform_int_distribution<size_t>(0, phrases_.size() - 1)(rng);
    }
    uint32_t next() {
        while (at_ >= chars_.size()) {
            chars_ = decodeUtf8(phrases_[index_]);
            // Adding the stop to an empty phrase as well means that each refill yields at least
            // one character.
            if (chars_.empty() || chars_.back() != 0x3002) chars_.push_back(0x3002);
            index_ = (index_ + 1) % phrases_.size();
            at_ = 0;
        }
        return chars_[at_++];
    }

private:
    const std::vector<std::string>& phrases_;
    size_t index_ = 0, at_ = 0;
    std::vector<uint32_t> chars_;
};

// A failed initialisation leaves lib null, which is what render tests for.
struct FtLibrary {
    FT_Library lib = nullptr;
    FtLibrary() { FT_Init_FreeType(&lib); }
    ~FtLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
};

// Has to be destroyed before its library, since FT_Done_FreeType also discards the faces still
// open. render gets that order by declaring the face after the library.
struct FtFace {
    FT_Face face = nullptr;
    ~FtFace() {
        if (face) FT_Done_Face(face);
    }
};

// Draws one glyph's coverage into the upright canvas (darkest wins); with a gap, the glyph's columns
// from `cut` on land that many pixels further right.
void drawGlyph(std::vector<uint8_t>& ink, int W, int H, const FT_Bitmap& bm, int left, int top, int gap = 0,
               unsigned cut = 0) {
    for (unsigned r = 0; r < bm.rows; ++r) {
        const int y = top + static_cast<int>(r);
        if (y < 0 || y >= H) continue;
        // Rows are `pitch` bytes apart, which may be more than the bitmap's width.
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (unsigned c = 0; c < bm.width; ++c) {
            // With cut 10 and gap 3, column 9 lands at left + 9 and column 10 at left + 13,
            // leaving three blank columns between them.
            const int x = left + static_cast<int>(c) + (c >= cut ? gap : 0);
            if (x < 0 || x >= W) continue;
            uint8_t& d = ink[static_cast<size_t>(y) * W + x];
            // Taking the maximum keeps a glyph's blank corner from erasing a neighbour whose
            // bitmap overlaps it, as joined or slanted letters do.
            d = std::max(d, src[c]);
        }
    }
}

} // namespace

// The paths are fixed, so render fails on a system without the font unless the layout names its
// own file. Latin and Cyrillic share the default case.
std::string defaultFont(Script script) {
    switch (script) {
    case Script::Cjk:
    case Script::Korean:
        return "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    case Script::Arabic:
        return "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";
    case Script::Thai:
        return "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";
    default:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    }
}

namespace {
// One table serves both directions of the lookup, so a name that scriptName writes into the truth
// can be read back by scriptFromName.
const struct {
    Script script;
    const char* name;
} kScriptNames[] = {{Script::Latin, "latin"},   {Script::Cjk, "cjk"},       {Script::Cyrillic, "cyrillic"},
                    {Script::Korean, "korean"}, {Script::Arabic, "arabic"}, {Script::Thai, "thai"}};
} // namespace

const char* scriptName(Script script) {
    for (const auto& n : kScriptNames)
        if (n.script == script) return n.name;
    return "latin";
}

std::optional<Script> scriptFromName(const std::string& name) {
    for (const auto& n : kScriptNames)
        if (name == n.name) return n.script;
    return std::nullopt;
}

bool canSetVertically(Script script) {
    return script != Script::Arabic && script != Script::Thai;
}

std::optional<Page> render(const PageLayout& layout, std::string* error) {
    auto fail = [&](const std::string& m) -> std::optional<Page> {
        if (error) *error = m;
        return std::nullopt;
    };
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes; isfinite then
    // catches infinity.
    if (layout.widthPx < 16 || layout.heightPx < 16 || layout.dpi < 20 || !(layout.fontPt > 0) ||
        !std::isfinite(layout.fontPt))
        return fail("unusable page size, resolution or font size");
    if (!(layout.lineSpacing > 0) || !std::isfinite(layout.lineSpacing) || !(layout.marginInch >= 0) ||
        !std::isfinite(layout.marginInch) || !std::isfinite(layout.angleDeg))
        return fail("unusable line spacing, margin or angle");
    if (layout.vertical && !canSetVertically(layout.script))
        return fail(std::string(scriptName(layout.script)) + " lines are set in rows only");
    const int W = layout.widthPx, H = layout.heightPx;
    FtLibrary ft;
    if (!ft.lib) return fail("FreeType could not be initialised");
    Page page;
    page.width = W;
    page.height = H;
    page.dpi = layout.dpi;
    page.angleDeg = layout.angleDeg;
    page.script = layout.script;
    page.vertical = layout.vertical;
    page.fontFile = layout.fontFile.empty() ? defaultFont(layout.script) : layout.fontFile;
    FtFace face;
    if (FT_New_Face(ft.lib, page.fontFile.c_str(), 0, &face.face) != 0)
        return fail("cannot load font " + page.fontFile);
    // FreeType takes sizes in 64ths of a point, so 10.5 points become 672.
    const FT_F26Dot6 size = static_cast<FT_F26Dot6>(layout.fontPt * 64);
    if (FT_Set_Char_Size(face.face, 0, size, static_cast<FT_UInt>(layout.dpi),
                         static_cast<FT_UInt>(layout.dpi)) != 0)
        return fail("cannot set the font size");

    std::mt19937 rng(layout.seed);
    const double em = layout.fontPt * layout.dpi / 72.0; // font size in pixels
    const double pitch = em * layout.lineSpacing;
    const int margin = static_cast<int>(layout.marginInch * layout.dpi);
    const int left = margin, right = W - margin, top = margin, bottom = H - margin;
    // Four ems of room in both directions also ensure that the line count below comes to at least
    // one.
    if (right - left < em * 4 || bottom - top < em * 4) return fail("the margins leave no room for text");
    std::vector<uint8_t> ink(static_cast<size_t>(W) * H, 0);

    const int along = layout.vertical ? bottom - top : right - left; // room along a line
    const int across = layout.vertical ? right - left : bottom - top;
    // The first line needs one em and each further line one pitch. With 1000 pixels across, em 50
    // and pitch 60, 950 / 60 gives 15 more lines, 16 in all, the last baseline 950 pixels below
    // the top margin.
    int count = static_cast<int>((across - em) / pitch) + 1;
    if (layout.lineCount > 0) count = std::min(count, layout.lineCount);
    std::uniform_real_distribution<double> fillShare(0.55, 1.0);
    std::uniform_int_distribution<uint32_t> han(0x4E00, 0x9FA5);
    // Static because JapaneseStream keeps a reference to the list it is given; a temporary would
    // be gone after the constructor.
    static const std::vector<std::string> kNoPhrases;
    JapaneseStream japanese(layout.cjkText == CjkText::Japanese && layout.script == Script::Cjk
                                ? installedJapanesePhrases()
                                : kNoPhrases,
                            rng);
    JapaneseStream chinese(
        layout.cjkText == CjkText::Chinese && layout.script == Script::Cjk ? chineseSentences() : kNoPhrases,
        rng);
    // Rows of the scripts set from word lists are shaped; their columns stack upright glyphs.
    const bool shapedRows = !layout.vertical && !scriptWords(layout.script).empty();
    const ScriptShaping shaping = scriptShaping(layout.script);
    auto shapeRow = [&](const std::string& text) {
        return shapeHorizontally(face.face, text, shaping.tag, shaping.language, shaping.rightToLeft);
    };
    // Unshaped text is estimated at 1.05 em a character, the same step by which the vertical loop
    // below moves its pen.
    auto measure = [&](const std::string& text) -> double {
        if (shapedRows) return shapedWidth(shapeRow(text));
        return double(decodeUtf8(text).size()) * em * 1.05;
    };

    // Given lines beyond the room on the page, or beyond lineCount, are dropped.
    if (!layout.givenLines.empty()) count = std::min<int>(count, static_cast<int>(layout.givenLines.size()));
    for (int li = 0; li < count; ++li) {
        const double share = (li % 7 == 6) ? 0.35 : fillShare(rng); // paragraph ends are short
        std::string text;
        if (!layout.givenLines.empty()) {
            text = layout.givenLines[static_cast<size_t>(li)];
        } else if (layout.script == Script::Latin) {
            // Takes 0.55 em as the average width of a letter: 1100 pixels at share 0.35 with em 50
            // give 385 / 27.5 = 14 characters.
            const int maxChars = static_cast<int>(along * share / (em * 0.55));
            text = randomLatinLine(rng, std::max(maxChars, 3));
        } else if (layout.script == Script::Cjk) {
            const int n = std::max(2, static_cast<int>(along * share / (em * 1.05)));
            for (int k = 0; k < n; ++k)
                appendUtf8(text, layout.cjkText == CjkText::RandomHan ? han(rng)
                                 : layout.cjkText == CjkText::Chinese ? chinese.next()
                                                                      : japanese.next());
        } else {
            text = wordLine(layout.script, rng, along * share, measure);
        }
        // Pen position: horizontal lines from the left on their baseline; vertical columns from the
        // right, one em wide, characters stacked downward.
        double penX, penY;
        if (layout.vertical) {
            penX = right - em - li * pitch;
            penY = top;
        } else {
            penX = left;
            penY = top + em + li * pitch; // baseline
        }
        // Starts inside out, so that maxX < minX afterwards means no glyph of the line had any
        // pixels.
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        auto box = [&](int gx, int gy, const FT_Bitmap& bm, int gap = 0) {
            // Spaces have an empty bitmap; counting them would stretch the line's box past its
            // visible ink.
            if (!bm.width || !bm.rows) return;
            const double share = std::min(std::max(layout.breakShare, 0.0), 1.0);
            drawGlyph(ink, W, H, bm, gx, gy, gap, static_cast<unsigned>(std::lround(bm.width * share)));
            minX = std::min<double>(minX, gx);
            minY = std::min<double>(minY, gy);
            // The right edge is inclusive and takes in the gap, since the part of the glyph past
            // the cut has moved by that much.
            maxX = std::max<double>(maxX, gx + bm.width - 1.0 + gap);
            maxY = std::max<double>(maxY, gy + bm.rows - 1.0);
        };
        if (layout.vertical && layout.shapeVertical) {
            // The column's centre line carries the glyphs' vertical origins.
            double y = penY;
            for (const ShapedGlyph& sg : shapeVertically(face.face, text)) {
                if (FT_Load_Glyph(face.face, sg.index, FT_LOAD_RENDER) != 0) continue;
                const FT_GlyphSlot g = face.face->glyph;
                // bitmap_left and bitmap_top lead from the pen position to the bitmap's corner.
                // bitmap_top counts upward while y grows downward, hence the subtraction.
                box(static_cast<int>(std::lround(penX + em / 2 + sg.originX)) + g->bitmap_left,
                    static_cast<int>(std::lround(y + sg.originY)) - g->bitmap_top, g->bitmap);
                y += sg.advance;
            }
        }
        if (shapedRows) {
            // Right-to-left rows are set flush with the right margin.
            const std::vector<ShapedGlyph> glyphs = shapeRow(text);
            // Even a right-to-left row is drawn from left to right here; only its starting point
            // is moved so that it ends at the right margin.
            double x = shaping.rightToLeft ? right - shapedWidth(glyphs) : penX;
            for (const ShapedGlyph& sg : glyphs) {
                if (FT_Load_Glyph(face.face, sg.index, FT_LOAD_RENDER) == 0) {
                    const FT_GlyphSlot g = face.face->glyph;
                    box(static_cast<int>(std::lround(x + sg.originX)) + g->bitmap_left,
                        static_cast<int>(std::lround(penY + sg.originY)) - g->bitmap_top, g->bitmap);
                }
                // The pen moves on even if a glyph failed to load, which keeps the rest of the row
                // in step with the measured width.
                x += sg.advance;
            }
        }
        // -1 matches no character, because charIndex is 0 or more by the time it is compared.
        const int broken =
            !layout.vertical && size_t(li) < layout.brokenChars.size() ? layout.brokenChars[size_t(li)] : -1;
        int charIndex = -1;
        // Lines that were shaped above are already drawn, so they get an empty list here and are
        // not drawn twice.
        for (uint32_t cp : (layout.vertical && layout.shapeVertical) || shapedRows ? std::vector<uint32_t>()
                                                                                   : decodeUtf8(text)) {
            // Counted before the load can fail, so brokenChars refers to positions in the decoded
            // text, spaces included.
            ++charIndex;
            if (FT_Load_Char(face.face, cp, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot g = face.face->glyph;
            const int gap = charIndex == broken ? std::max(layout.breakGapPx, 0) : 0;
            int gx, gy;
            if (layout.vertical) {
                // Each glyph is centred in the em-wide column by its bitmap's width, with its
                // baseline 0.88 em below the top of its cell.
                gx = static_cast<int>(penX + (em - g->bitmap.width) / 2.0);
                gy = static_cast<int>(penY + em * 0.88 - g->bitmap_top);
                penY += em * 1.05;
            } else {
                gx = static_cast<int>(penX) + g->bitmap_left;
                gy = static_cast<int>(penY) - g->bitmap_top;
                // Advances come in 64ths of a pixel. The pen keeps the fraction, so rounding does
                // not add up along the line, and the gap pushes the following characters along.
                penX += g->advance.x / 64.0 + gap;
            }
            box(gx, gy, g->bitmap, gap);
        }
        if (maxX < minX) continue;
        LineTruth t;
        t.text = text;
        // Clockwise from the top left, still in upright coordinates; the turn at the end moves
        // them.
        t.corners = {{{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}}};
        page.lines.push_back(std::move(t));
    }

    // Turn the upright page about its centre (bilinear, white outside).
    const double th = layout.angleDeg * M_PI / 180.0, c = std::cos(th), s = std::sin(th);
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
    page.grey.assign(static_cast<size_t>(W) * H, 255);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double dx = x - cx, dy = y - cy;
            // Works backwards, from each output pixel to its place on the upright page, so the
            // turned page has no holes. The corners below use the opposite, forward rotation. As y
            // grows downward, a positive angle turns the page clockwise.
            const double sx = c * dx + s * dy + cx, sy = -s * dx + c * dy + cy;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            // -1 is let through because the neighbour at 0 still contributes; that softens the
            // edge instead of cutting it.
            if (x0 < -1 || y0 < -1 || x0 >= W || y0 >= H) continue;
            const double fx = sx - x0, fy = sy - y0;
            auto at = [&](int xx, int yy) -> double {
                return (xx < 0 || yy < 0 || xx >= W || yy >= H) ? 0.0 : ink[static_cast<size_t>(yy) * W + xx];
            };
            const double v = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
                             fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
            page.grey[static_cast<size_t>(y) * W + x] = static_cast<uint8_t>(255 - std::lround(v));
        }
    }
    for (LineTruth& t : page.lines)
        for (auto& p : t.corners) {
            // Corners are not clipped, so after a turn they may lie outside the page.
            const double dx = p[0] - cx, dy = p[1] - cy;
            p = {c * dx - s * dy + cx, s * dx + c * dy + cy};
        }
    return page;
}

// Packs the page at one bit a pixel, 1 for black, with the leftmost pixel in the top bit of its
// byte. A grey value equal to the threshold stays white.
std::vector<uint8_t> Page::bits(int* rowbytes, int threshold) const {
    // Rows are padded to whole 32-bit words: a width of 33 takes 8 bytes.
    const int rb = (width + 31) / 32 * 4;
    if (rowbytes) *rowbytes = rb;
    std::vector<uint8_t> out(static_cast<size_t>(rb) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (grey[static_cast<size_t>(y) * width + x] < threshold)
                out[static_cast<size_t>(y) * rb + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    return out;
}

namespace {

// Whether the ground inks pixel (x, y).
bool groundInk(Ground ground, int x, int y) {
    // Patterns are anchored to the page's origin, not to the area being filled. Coordinates must
    // not be negative, as the halftone's division rounds toward zero.
    switch (ground) {
    case Ground::Tint: // 2 x 2 dots every 5 pixels
        return x % 5 < 2 && y % 5 < 2;
    case Ground::Hatching: // one-pixel diagonals every 6 pixels
        return (x + y) % 6 == 0;
    case Ground::Halftone: { // round dots of radius 1.6 on a 6-pixel grid, every other row shifted
        // In the odd bands of six rows the centres lie at x = 0, 6, 12 instead of 3, 9, 15: there
        // x = 3 to 8 all give 6.
        const int cy = y / 6 * 6 + 3, cx = (x + (y / 6 % 2) * 3) / 6 * 6 + 3 - (y / 6 % 2) * 3;
        const double dx = x - cx, dy = y - cy;
        // On whole pixels the limit admits squared distances 0, 1 and 2 but not 4, so each dot is
        // a 3 x 3 block.
        return dx * dx + dy * dy <= 2.6;
    }
    }
    return false;
}

} // namespace

// Slides each row sideways in proportion to its height above the bottom row and widens the page to
// hold the result. The tangent, and the width with it, grows without bound as the angle nears 90
// degrees.
Page shearedPage(const Page& page, double degrees) {
    const double t = std::tan(degrees * M_PI / 180);
    const int h = page.height, srcW = page.width;
    const int grow = static_cast<int>(std::ceil(std::fabs(h * t))) + 2;
    Page out = page;
    out.width = srcW + grow;
    out.grey.assign(static_cast<size_t>(out.width) * h, 255);
    // With 1000 rows and t = -0.25, grow is 252 and base 250, so the bottom row moves by 250 and
    // the top row by 250 - 249.75 = 0.25; no row starts left of the page.
    const double base = t < 0 ? grow - 2 : 0; // a negative shear moves rows left: start them further right
    for (int y = 0; y < h; ++y) {
        const double shift = (h - 1 - y) * t + base;
        for (int x = 0; x < out.width; ++x) {
            const double sx = x - shift;
            const int x0 = static_cast<int>(std::floor(sx));
            const double f = sx - x0;
            // White outside the source row makes the slanted edges blend into the new background.
            auto src = [&](int xx) {
                return xx < 0 || xx >= srcW ? 255.0 : double(page.grey[static_cast<size_t>(y) * srcW + xx]);
            };
            out.grey[static_cast<size_t>(y) * out.width + x] =
                static_cast<uint8_t>(std::lround((1 - f) * src(x0) + f * src(x0 + 1)));
        }
    }
    for (LineTruth& l : out.lines)
        for (auto& c : l.corners)
            c[0] += (h - 1 - c[1]) * t + base;
    return out;
}

std::vector<uint8_t> boxedMarkBits(const Page& page, bool inverted, int margin, int thickness, int* rowbytes,
                                   std::array<int, 4>* box) {
    int rb = 0;
    std::vector<uint8_t> out = page.bits(&rb, 128);
    if (rowbytes) *rowbytes = rb;
    // Uses the same threshold as the bits above, so the box encloses exactly the pixels that are
    // black there.
    int xs = page.width, ys = page.height, xe = -1, ye = -1;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.grey[static_cast<size_t>(y) * page.width + x] < 128)
                xs = std::min(xs, x), xe = std::max(xe, x), ys = std::min(ys, y), ye = std::max(ye, y);
    // A blank page comes back unframed, and *box is not written.
    if (xe < 0) return out;
    // Ink from column 50 with margin 10 and thickness 3 puts the frame on columns 37 to 39 and
    // leaves 40 to 49 white. Near the page's edge the box is clamped, which narrows the margin.
    const int x0 = std::max(0, xs - margin - thickness), y0 = std::max(0, ys - margin - thickness);
    const int x1 = std::min(page.width - 1, xe + margin + thickness);
    const int y1 = std::min(page.height - 1, ye + margin + thickness);
    if (box) *box = {x0, y0, x1, y1};
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            uint8_t& byte = out[static_cast<size_t>(y) * rb + (x >> 3)];
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            const bool frame =
                x < x0 + thickness || x > x1 - thickness || y < y0 + thickness || y > y1 - thickness;
            const bool ink = byte & bit;
            // Inverting needs no separate frame, since everything in the box that is not ink turns
            // black.
            const bool black = inverted ? !ink : ink || frame;
            byte = static_cast<uint8_t>(black ? byte | bit : byte & ~bit);
        }
    return out;
}

std::vector<uint8_t> groundedBits(const Page& page, Ground ground, bool inverted, int x0, int y0, int x1,
                                  int y1, int* rowbytes) {
    int rb = 0;
    std::vector<uint8_t> out = page.bits(&rb, 128);
    if (rowbytes) *rowbytes = rb;
    // The area includes both corners. Clamping keeps the writes inside the buffer, and an area
    // wholly off the page leaves the bits unchanged.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, page.width - 1), y1 = std::min(y1, page.height - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            uint8_t& byte = out[static_cast<size_t>(y) * rb + (x >> 3)];
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            const bool ink = byte & bit;
            // Each pixel is visited once, so `ink` is still the page's own value. Inverted, both
            // letters and pattern come out white on black.
            const bool black = inverted ? !ink && !groundInk(ground, x, y) : ink || groundInk(ground, x, y);
            byte = static_cast<uint8_t>(black ? byte | bit : byte & ~bit);
        }
    return out;
}

std::string Page::truthJson() const {
    std::ostringstream o;
    // The default of six significant digits would turn a corner at 1234.5678 into 1234.57.
    o.precision(10);
    o << "{\n  \"width\": " << width << ",\n  \"height\": " << height << ",\n  \"dpi\": " << dpi
      << ",\n  \"angle\": " << angleDeg << ",\n  \"script\": \"" << scriptName(script)
      << "\",\n  \"direction\": \"" << (vertical ? "vertical" : "horizontal") << "\",\n  \"font\": \""
      << jsonEscape(fontFile) << "\",\n  \"lines\": [";
    for (size_t i = 0; i < lines.size(); ++i) {
        o << (i ? ",\n" : "\n") << "    {\"text\": \"" << jsonEscape(lines[i].text) << "\", \"corners\": [";
        for (int k = 0; k < 4; ++k)
            o << (k ? ", " : "") << "[" << lines[i].corners[k][0] << ", " << lines[i].corners[k][1] << "]";
        o << "]}";
    }
    o << "\n  ]\n}\n";
    return o.str();
}

bool writePage(const Page& page, const std::string& stem, std::string* error) {
    std::ofstream pgm(stem + ".pgm", std::ios::binary);
    // The header announces one byte a pixel with a maximum of 255, which is how grey is stored, so
    // the rows go out as they are.
    pgm << "P5\n" << page.width << " " << page.height << "\n255\n";
    pgm.write(reinterpret_cast<const char*>(page.grey.data()),
              static_cast<std::streamsize>(page.grey.size()));
    std::ofstream json(stem + ".json", std::ios::binary);
    json << page.truthJson();
    // One test covers both files; when only one of them fails, the other may remain on disk.
    if (!pgm || !json) {
        if (error) *error = "cannot write " + stem;
        return false;
    }
    return true;
}

bool writeJpeg(const Page& page, const std::string& path, int quality, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    // The encoder reads width x height pixels whatever the buffer holds, so a size that does not
    // match is refused first.
    if (page.width <= 0 || page.height <= 0 || page.grey.size() != size_t(page.width) * page.height)
        return fail("no page to write");
    std::vector<uint8_t> rgb(page.grey.size() * 3);
    for (size_t i = 0; i < page.grey.size(); ++i)
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = page.grey[i];
    tjhandle tj = tjInitCompress();
    if (!tj) return fail("cannot start the JPEG encoder");
    // A null pointer with size 0 makes the encoder allocate the output, which is why each path
    // from here on ends in tjFree.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const int rc = tjCompress2(tj, rgb.data(), page.width, 0, page.height, TJPF_RGB, &out, &outSize,
                               TJSAMP_420, std::clamp(quality, 1, 100), 0);
    tjDestroy(tj);
    if (rc != 0 || !out) {
        tjFree(out);
        return fail("JPEG encoding failed");
    }
    // The encoder writes a JFIF header without units; give it the page's resolution in dots per inch.
    if (outSize > 18 && out[2] == 0xFF && out[3] == 0xE0 && std::equal(out + 6, out + 11, "JFIF")) {
        // Unit 1 means dots per inch. The two densities follow as 16-bit numbers, high byte first:
        // 300 is stored as 1 and 44.
        out[13] = 1;
        out[14] = out[16] = static_cast<unsigned char>(page.dpi >> 8);
        out[15] = out[17] = static_cast<unsigned char>(page.dpi & 0xFF);
    }
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(outSize));
    tjFree(out);
    // Closing flushes the last buffered bytes, so the test below also notices a write that fails
    // late.
    f.close();
    if (!f) return fail("cannot write the file");
    return true;
}

// Paper without text: grey values from 249 to 251, far above the threshold of 128 used here for
// ink, and no lines in the truth. The same seed repeats the same noise.
Page blankPage(int widthPx, int heightPx, int dpi, uint32_t seed) {
    Page page;
    page.width = widthPx;
    page.height = heightPx;
    page.dpi = dpi;
    page.grey.resize(size_t(widthPx) * heightPx);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-1, 1);
    for (auto& v : page.grey)
        v = static_cast<uint8_t>(250 + noise(rng));
    return page;
}

// Surrounds the page with a noisy border of marginPx, which must not be negative, on all four
// sides. The backing fills the whole new page first and the old page is then copied over its
// middle.
Page onBacking(const Page& page, int marginPx, int backingGrey, uint32_t seed) {
    Page out = page;
    out.width = page.width + 2 * marginPx;
    out.height = page.height + 2 * marginPx;
    out.grey.assign(size_t(out.width) * out.height, 0);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-4, 4);
    // Clamped before the cast, because a backing of 0 with noise -4 would otherwise wrap round to
    // 252.
    for (auto& v : out.grey)
        v = static_cast<uint8_t>(std::clamp(backingGrey + noise(rng), 0, 255));
    for (int y = 0; y < page.height; ++y)
        std::copy_n(page.grey.begin() + ptrdiff_t(y) * page.width, page.width,
                    out.grey.begin() + ptrdiff_t(y + marginPx) * out.width + marginPx);
    for (auto& line : out.lines)
        for (auto& corner : line.corners) {
            corner[0] += marginPx;
            corner[1] += marginPx;
        }
    return out;
}

// Turns the pixels clockwise and swaps width and height on each step. The line corners and angle
// are copied as they were, still describing the page before the turn.
Page turnedPixels(const Page& page, int quarters) {
    Page p = page;
    // Brings any count into 0 to 3, negative ones included: -1 becomes three clockwise turns.
    for (int q = 0; q < ((quarters % 4) + 4) % 4; ++q) {
        std::vector<uint8_t> out(p.grey.size());
        const int w = p.width, h = p.height;
        // A row of the new page is h pixels long, and the pixel at (x, y) moves to column h - 1 -
        // y of row x, so the top-left one ends up at the top right.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[size_t(x) * size_t(h) + size_t(h - 1 - y)] = p.grey[size_t(y) * size_t(w) + size_t(x)];
        p.grey.swap(out);
        std::swap(p.width, p.height);
    }
    return p;
}

} // namespace qv::pagegen
