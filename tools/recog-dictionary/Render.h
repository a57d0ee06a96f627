// The renders both generators of the recognition data share: the training fonts of each code page,
// the code sets with their Unicode characters, and one character drawn at an em size and sub-pixel
// placement as a bit image.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "glyphread/VumoOcr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::recogdic {

struct Font {
    const char* path;
    bool heldOut;
    bool serif;         // mincho strokes get entries of their own
    bool augment;       // rendered with thin and heavy strokes too
    bool heavy = false; // heavy gothic strokes get entries of their own
};

// The code page of the set being made (the engine's bits: kCharSetShiftJis or kCharSetGbk).
extern bool gGbk;

struct FontList {
    const Font* first;
    const Font* last;
    const Font* begin() const { return first; }
    const Font* end() const { return last; }
};

// The fonts of the code page of gGbk; one is held out.
FontList fonts();

// Grey renders thresholded at three levels: thin, regular and heavy strokes.
const int kThresholds[] = {80, 128, 176};
// Training renders up to this em are drawn at the pixel origin and also moved off it diagonally by
// each further step of 1/kShiftSteps pixel (the middle threshold only): a glyph on the page falls
// anywhere on the pixel grid, and at small sizes where an edge falls changes strokes by a pixel.
constexpr int kShiftSteps = 3;
constexpr int kShiftedUpToEm = 46;

// Category keys in the dictionary's block order: the half-width blocks, the full-width symbols that
// have vertical forms of their own and the full-width marks (horizontal lines only), the blocks of
// both directions, the vertical forms. Each category key is one run; YOKO_ALL ends before the
// vertical forms and TATE_ALL starts at the kanji. The prolonged sound mark and the voicing marks
// are symbols to the width conversion and katakana to the candidate checks' pair table (or the
// other way round): they stand where the katakana run of their width meets the symbol run, in a
// block of both keys. In vertical lines the full-width voicing marks are not read: their shapes are
// those of the vertical forms of the full stop and its like.
enum Block : int {
    kNumH,
    kAlphUpperH,
    kAlphLowerH,
    kKatakanaH,
    kKanaSymbolH,
    kSymbolH,
    kSymbolHorizontal,
    kKanaSymbolHorizontal,
    kKanji,
    kHiragana,
    kKatakana,
    kNumF,
    kAlphUpperF,
    kAlphLowerF,
    kSymbolF,
    kSymbolT,
    kBlockCount
};

struct Code {
    uint16_t code; // Shift-JIS code (one byte for half-width forms)
    char32_t unicode;
    int block;
    char32_t mark = 0; // drawn after the first character in the same cell (voiced half-width kana)
};

// The codes of the small or the full set of the code page of gGbk, in block order.
std::vector<Code> codeSet(const std::string& which);
// The same character in the other width (the engine's width conversion picks between them).
uint16_t widthTwin(uint16_t code);

// The glyph of a character, its vertical form when asked (HarfBuzz's `vert` through vertical setting).
FT_UInt glyphOf(FT_Face face, char32_t u, bool vertical);

// How a render is drawn: its outline moved off the pixel origin by a fraction of a pixel (in 1/64
// pixel), and the grey level from which a pixel is ink.
struct Placement {
    int dx = 0, dy = 0;
    int threshold = 128;
    void apply(FT_GlyphSlot slot) const {
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && (dx || dy))
            FT_Outline_Translate(&slot->outline, dx, dy);
    }
};

// The face of a font file read into memory (one copy for every thread): of a collection, the
// Japanese face, or for the GBK set the simplified Chinese one (else the first face).
FT_Face openFace(FT_Library lib, const std::string& file);

// The renders of one font at one em size. Held-out renders are drawn once, at the pixel origin and
// the middle threshold.
std::vector<Placement> placementsOf(const Font& font, int em, bool heldOutSize);

struct Ink {
    int width = 0, height = 0;
    std::vector<uint8_t> bits;
};

// A character drawn in one font at one em size: its ink as a bit image of its own bounding box
// (rows of (width + 7) / 8 bytes, most significant bit first). False when the font has no glyph for
// it or the render has no ink.
bool renderInk(FT_Face face, char32_t u, char32_t mark, bool vertical, int em, const Placement& place,
               Ink& out);

// Reading renders with the engine, as the text-block pass reads a seed: the engine on the
// Shift-JIS dictionary set in `folder` with its MQDF eigenspace (false when it does not start), and
// the one-character entry over a render with white around it, direction code 2 and every character
// kind (false when the recognition fails).
bool startEngine(const std::string& folder);
bool readInk(const Ink& ink, int dpi, VUMOOCR_CAND (&cands)[10]);

// The caches' keys: FNV-1a over bytes, and over the name and contents of each file in turn.
uint64_t fnv(uint64_t h, const std::string& bytes);
uint64_t hashFiles(uint64_t h, const std::vector<std::string>& files);

} // namespace qv::recogdic
