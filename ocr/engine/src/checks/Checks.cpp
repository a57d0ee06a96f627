/*
 * Corrects the first candidate of each recognised character from its place and size in its
 * reference box, the code before it, the code after it and the ink itself. checkBlock fits the
 * reference lines first, then walks the characters in order: checkCore picks a code and changeCore
 * puts it at the head of the candidate list. changeCore also stores that code in work->prevCode,
 * which the next character's rules read, so characters must be handled in reading order. The
 * category word of the thread data limits most replacements to the kinds of character that are
 * wanted. Letter and small-kana size decisions over whole lines run after the walk, on the codes
 * it left.
 */
#include "checks/Checks.h"

#include "api/Engine.h"
#include "api/ThreadData.h"
#include "checks/Baseline.h"
#include "checks/SmallKana.h"
#include "codes/HalfFull.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool between(uint16_t c, uint16_t lo, uint16_t hi) {
    return c >= lo && c <= hi;
}
bool oneOf(uint16_t c, std::initializer_list<uint16_t> codes) {
    return std::find(codes.begin(), codes.end(), c) != codes.end();
}
bool isHiragana(uint16_t c) {
    return between(c, 0x829F, 0x82F1);
}
bool isKatakana(uint16_t c) {
    return between(c, 0x8340, 0x8396);
}
// One span over both kana blocks, so the codes between 0x82F1 and 0x8340 pass as well.
bool isKana(uint16_t c) {
    return between(c, 0x829F, 0x8396);
}
bool isKanji1(uint16_t c) {
    return between(c, 0x889F, 0x9872);
}
bool isKanji(uint16_t c) {
    return between(c, 0x889F, 0xEAA1);
}
// Searches the half column of the conversion table. checkCore needs this test to widen such codes,
// because they lie above the single-byte range 0x21 to 0xDF that it widens otherwise.
bool isVoicedSequence(uint16_t c) {
    for (const HalfFullPair& row : HcdZcdTb_NEPTAKANA)
        if (row.half == c) return true;
    return false;
}
bool isDigit(uint16_t c) {
    return between(c, 0x30, 0x39) || between(c, 0x824F, 0x8258);
}
bool isLowerLetter(uint16_t c) {
    return between(c, 0x61, 0x7A) || between(c, 0x8281, 0x829A);
}
// Covers capitals and small letters in one range per width, so the few codes between Z and a also
// count. Digits do not.
bool isLatin(uint16_t c) {
    return between(c, 0x41, 0x7A) || between(c, 0x8260, 0x829A);
}

// Without thread data the word is 0, so a replacement that asks for a bit is refused and the code
// stays. In the rules below the narrow and wide bits are 0x80 and 0x02 for digits, 0x100 and 0x04
// for capital O, 0x200 and 0x08 for small letters, 0x400 and 0x10 for katakana, 0x1000 and 0x40
// for symbols; 0x20 is hiragana and 0x01 kanji.
uint32_t categories(const GlobalData* work) {
    return work && work->thread ? work->thread->categoryMask : 0;
}
// The 0 given without work lies in none of the ranges tested, so rules that depend on context do
// not fire.
uint16_t previous(const GlobalData* work) {
    return work ? work->prevCode : 0;
}

// The code a rule gives: its result when the category word has the result's bit, else the code.
struct Rule {
    uint16_t code;
    uint32_t allowed;
    // A bit argument holding several bits accepts the result when at least one of them is set, as
    // with 0x10 | 0x20 for the voiced mark.
    uint16_t to(uint16_t result, uint32_t bit) const { return allowed & bit ? result : code; }
    // Narrow and wide results of one row.
    uint16_t cell(bool wide, uint16_t narrow, uint32_t narrowBit, uint16_t full, uint32_t fullBit) const {
        return wide ? to(full, fullBit) : to(narrow, narrowBit);
    }
};

// Sorts look-alike codes into groups and decides within a group by height (rh), width (rw) and top
// offset (dy) relative to the reference box, then by the previous code. ws, the reference width
// over the line size, chooses between half-width and full-width results.
uint16_t shapeRow(uint16_t code, const GlobalData* work, float rh, float rw, float dy, float ws) {
    const uint32_t f = categories(work);
    const uint16_t prev = previous(work);
    const bool wide = ws > 0.9f;
    Rule r{code, f};
    if (oneOf(code, {0x27, 0x2C, 0x31, 0x49, 0x6C, 0x7C, 0x8143, 0x8162, 0x8166, 0x8250, 0x828C})) {
        // Short strokes are marks, told apart by where they start. With a reference 40 rows high,
        // a stroke 12 rows high starting 28 rows down has rh 0.3 and dy 0.7 and becomes a comma;
        // starting 4 rows down (dy 0.1) it becomes an apostrophe. Taller strokes are decided by
        // the previous code.
        if (rh < 0.6f)
            return dy <= 0.4f ? r.cell(wide, 0x27, 0x1000, 0x8166, 0x40)
                              : r.cell(wide, 0x2C, 0x1000, 0x8143, 0x40);
        if (isDigit(prev)) return r.cell(wide, 0x31, 0x80, 0x8250, 0x02);
        if (isLowerLetter(prev)) return r.cell(wide, 0x6C, 0x200, 0x828C, 0x08);
        return code;
    }
    if (oneOf(code, {0x2D, 0x5F, 0x7E, 0xB0, 0x8151, 0x815B, 0x815D, 0x817C, 0x88EA})) {
        // Context goes before position here: after a kanji the stroke is the kanji for one, after
        // katakana the long vowel mark. Just the remaining cases are split by height in the line
        // into overline, hyphen or minus, and underscore.
        if ((f & 0x01) && ws > 0.8f && isKanji1(prev)) return 0x88EA;
        if (isKatakana(prev) || between(prev, 0xA6, 0xDF) || isVoicedSequence(prev))
            return r.cell(wide, 0xB0, 0x1000, 0x815B, 0x40);
        if (dy < 0.15f) return r.cell(wide, 0x7E, 0x1000, 0x8150, 0x40);
        if (dy <= 0.7f) {
            // In the middle band a long vowel mark or the kanji for one is kept, since its
            // position does not speak against it.
            if (!oneOf(code, {0x2D, 0x5F, 0x7E, 0x8151, 0x815D, 0x817C})) return code;
            return r.cell(wide, 0x2D, 0x1000, rw < 0.4f ? 0x815D : 0x817C, 0x40);
        }
        return r.cell(wide, 0x5F, 0x1000, 0x8151, 0x40);
    }
    if (oneOf(code, {0x30, 0x4F, 0x824F, 0x826E})) {
        if (isDigit(prev)) return r.cell(wide, 0x30, 0x80, 0x824F, 0x02);
        if (isLatin(prev)) return r.cell(wide, 0x4F, 0x100, 0x826E, 0x04);
        return code;
    }
    if (oneOf(code, {0x3C, 0x8171, 0x8183})) {
        // The hiragana test must precede the width test, otherwise a wide shape after kana or
        // kanji would become a less-than sign.
        if ((f & 0x20) && (isHiragana(prev) || isKanji1(prev))) return 0x82AD;
        if (rw >= 0.57f) return r.cell(wide, 0x3C, 0x1000, 0x8183, 0x40);
        return r.to(0x8171, 0x40);
    }
    if (oneOf(code, {0x8172, 0x8184})) return rw < 0.57f ? r.to(0x8172, 0x40) : code;
    // A full-width semi-voiced mark is read for a full stop often enough that its place in the line
    // decides it like the other small circles: low in the line it is a full stop.
    if (oneOf(code, {0x6F, 0xA1, 0xDF, 0x8142, 0x814B, 0x818B, 0x819B, 0x828F})) {
        // The bands run from large to small: above 0.81 a large circle, from 0.45 the letter o if
        // a letter precedes, and below that a mark decided by its top. With rh 0.3, dy 0.1 gives
        // the semi-voiced mark after katakana, while dy 0.6 gives the full stop.
        if (rh > 0.81f) return r.to(0x819B, 0x40);
        if (rh >= 0.45f) return isLatin(prev) ? r.cell(wide, 0x6F, 0x200, 0x828F, 0x08) : code;
        if (dy <= 0.4f)
            return between(prev, 0xA6, 0xDD) || isKatakana(prev) ? r.cell(wide, 0xDF, 0x400, 0x814B, 0x10)
                                                                 : code;
        return r.cell(wide, 0xA1, 0x1000, 0x8142, 0x40);
    }
    // A half-width voiced mark that does not follow kana is first turned into a dot, and this dot
    // is the fallback of the rules below. With 0x1000 set in a narrow cell after the letter A, a
    // mark with rh 0.2 and dy 0.1 matches no later rule and comes back as 0x2E.
    uint16_t dots = code;
    if (code == 0xDE) {
        if (between(prev, 0xA6, 0xDD) || isHiragana(prev) || isKatakana(prev)) return code;
        dots = r.cell(wide, 0x2E, 0x1000, 0x8144, 0x40);
    }
    if (code == 0xDE || oneOf(code, {0x2E, 0xA5, 0x8144, 0x8145, 0x819C})) {
        Rule d{dots, f};
        if (rh > 0.56f) return d.to(0x819C, 0x40);
        if (dy > 0.53f) return d.cell(wide, 0x2E, 0x1000, 0x8144, 0x40);
        if (dy >= 0.2f) return d.cell(wide, 0xA5, 0x1000, 0x8145, 0x40);
        // A dot at the top of the box is a voiced mark if kana precedes it: the half-width mark
        // after half-width kana, the full-width one after hiragana or full-width katakana.
        if (between(prev, 0xA6, 0xDD)) return d.to(0xDE, 0x400);
        if (isKana(prev)) return d.to(0x814A, 0x10 | 0x20);
        return dots;
    }
    // This replacement asks for no category bit.
    if (code == 0xA4) return isLatin(prev) ? 0x2C : code;
    if (oneOf(code, {0x8141, 0x815F})) return rh > 0.5f ? r.to(0x815F, 0x40) : code;
    if (oneOf(code, {0x8156, 0x818D})) return dy > 0.11f ? r.to(0x8156, 0x40) : code;
    if (code == 0x818C) return dy > 0.4f ? r.to(0x8143, 0x40) : code;
    if (code == 0x81A1) return rh < 0.56f && dy > 0.57f ? r.to(0x8144, 0x40) : code;
    return code;
}

// The counterpart of shapeRow for columns. Width is judged from the reference height over the line
// size (hs), and the horizontal offset dx joins dy, because marks in a column are also told apart
// by the side of the cell they sit on.
uint16_t tateRow(uint16_t code, const GlobalData* work, float rh, float rw, float dy, float dx, float hs) {
    const uint32_t f = categories(work);
    const uint16_t prev = previous(work);
    const bool wide = hs > 0.9f;
    Rule r{code, f};
    if (oneOf(code, {0x8141, 0x815F})) return r.to(rh <= 0.5f ? 0x8141 : 0x815F, 0x40);
    if (oneOf(code, {0x2E22, 0x818B, 0x819B, 0x819D, 0x828F})) {
        if (rw > 0.81f) return r.to(code == 0x819D ? 0x819D : 0x819B, 0x40);
        if (dy < 0.2f && dx > 0.4f) return r.to(0x2E22, 0x40);
        if (rh < 0.5f && dy >= 0.2f && dx >= 0.2f) return r.to(0x8145, 0x40);
        if (rh >= 0.55f && between(prev, 0x8260, 0x829A)) return r.to(0x828F, 0x08);
        return code;
    }
    if (oneOf(code, {0x2E23, 0x2E30, 0x8250, 0x8268, 0x828C})) {
        // The branches set out in turn and the katakana test after them overrides whichever was
        // taken. With rh 0.58 in a wide cell, dx 0.5 and dy 0.4 give 0x2E2F; if the previous code
        // is katakana and 0x40 is set, the result is 0x2E27 instead.
        uint16_t out = code;
        if (rh >= 0.6f && wide && between(prev, 0x824F, 0x8258))
            out = r.to(0x8250, 0x02);
        else if (rh >= 0.6f && wide && between(prev, 0x8281, 0x829A))
            out = r.to(0x828C, 0x08);
        else if (rh < 0.55f)
            out = 0x2E29;
        else if (rh < 0.6f && wide)
            out = r.to(dx <= 0.4f ? 0x2E30 : (dy >= 0.39f ? 0x2E2F : 0x2E23), 0x40);
        if ((f & 0x40) && isKatakana(prev)) out = 0x2E27;
        return out;
    }
    if (oneOf(code, {0x2E24, 0x8145, 0x819C})) {
        if (rh > 0.56f) return r.to(0x819C, 0x40);
        if (dy < 0.2f) return r.to(0x2E24, 0x40);
        if (rh < 0.5f && dx >= 0.2f) return r.to(0x8145, 0x40);
        return code;
    }
    if (oneOf(code, {0x2E27, 0x2E29, 0x8162})) {
        if (!(wide && dx > 0.15f && dx < 0.7f)) return code;
        if (isKatakana(prev) || isVoicedSequence(prev)) return r.to(0x2E27, 0x40);
        if (between(prev, 0x824F, 0x829A)) return r.to(0x2E29, 0x40);
        return code;
    }
    if (oneOf(code, {0x2E2C, 0x88EA})) return isHiragana(prev) || isKanji(prev) ? r.to(0x88EA, 0x01) : code;
    if (code == 0x818C) return dy > 0.4f ? r.to(0x8143, 0x40) : code;
    if (oneOf(code, {0x8156, 0x818D})) return r.to(dy > 0.11f ? 0x8156 : 0x818D, 0x40);
    if (code == 0x81A1) return rh < 0.56f ? r.to(dx >= 0.61f ? 0x2E24 : 0x8145, 0x40) : code;
    // In a cell that is not wide the code drops through to the final return unchanged.
    if (oneOf(code, {0x824F, 0x826E}) && wide) {
        if (between(prev, 0x824F, 0x8258)) return r.to(0x824F, 0x02);
        if (between(prev, 0x8260, 0x829A)) return r.to(0x826E, 0x04);
    }
    return code;
}

// Ratios of a character against its reference box and the reference size; 0 for a zero divisor.
struct Ratios {
    // rw and rh are the character's size over its reference box, ws and hs the box over the line
    // size, dx and dy the offset of the character's left and top edge over the box. dx and dy are
    // negative when the character starts outside the box on the left or above.
    float rw, rh, ws, hs, dx, dy;
};

float ratio(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

// Reference edges are inclusive, hence the + 1. Reference {10, 20, 49, 59} with size 40 is 40 by
// 40; an 8 by 8 character at (20, 48) gives rw and rh 0.2, ws and hs 1, dx 0.25 and dy 0.7.
Ratios measure(int32_t x, int32_t y, int32_t width, int32_t height, const int16_t* reference, int32_t size) {
    const auto w = static_cast<float>(reference[2] - reference[0] + 1);
    const auto h = static_cast<float>(reference[3] - reference[1] + 1);
    const auto s = static_cast<float>(size);
    return {ratio(static_cast<float>(width), w),
            ratio(static_cast<float>(height), h),
            ratio(w, s),
            ratio(h, s),
            ratio(static_cast<float>(x - reference[0]), w),
            ratio(static_cast<float>(y - reference[1]), h)};
}

// Counts the vertical black runs in each column and compares their mean per column with threshold.
// A ring crosses most columns twice, a filled dot once: a ring 6 columns wide with single runs in
// its two outer columns has 10 runs, a mean of 1.67, which is above 1.1, while a solid dot has a
// mean of 1.
int32_t countRuns(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* bitmap, int32_t bitmapWidth,
                  int32_t bitmapHeight, double threshold) {
    // The divisor is the full box width, so columns outside the bitmap add no runs but still lower
    // the mean.
    const int64_t columns = static_cast<int64_t>(x2) - x1 + 1;
    if (columns <= 0 || !bitmap) return 0;
    const int64_t stride = (static_cast<int64_t>(bitmapWidth) + 7) / 8;
    // Rows are padded to whole bytes and the leftmost pixel is the highest bit.
    const auto black = [&](int32_t x, int32_t y) { return (bitmap[y * stride + x / 8] >> (7 - x % 8)) & 1; };
    int64_t runs = 0;
    const int32_t top = std::max(y1, 0), bottom = std::min(y2, bitmapHeight - 1);
    for (int32_t x = std::max(x1, 0); x <= std::min(x2, bitmapWidth - 1); ++x)
        for (int32_t y = top; y <= bottom; ++y)
            if (black(x, y) && (y == top || !black(x, y - 1))) ++runs;
    return static_cast<double>(runs) / static_cast<double>(columns) > threshold ? 1 : 0;
}

// 1 when the box's ink is a small top part over a stem with blank rows between them and no other
// break: the dot of an i over its stem, which shape alone reads as 1 or l in slab-serif faces.
bool dotOverStem(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* bitmap, int32_t bitmapWidth,
                 int32_t bitmapHeight) {
    // Boxes under 8 rows are refused before any ink is read.
    if (!bitmap || x2 < x1 || y2 - y1 + 1 < 8) return false;
    const int64_t stride = (static_cast<int64_t>(bitmapWidth) + 7) / 8;
    const int32_t left = std::max(x1, 0), right = std::min(x2, bitmapWidth - 1);
    const int32_t top = std::max(y1, 0), bottom = std::min(y2, bitmapHeight - 1);
    const auto inked = [&](int32_t y) {
        for (int32_t x = left; x <= right; ++x)
            if ((bitmap[y * stride + x / 8] >> (7 - x % 8)) & 1) return true;
        return false;
    };
    // One cursor passes through blank rows, dot, gap and stem in turn, so each loop must start
    // where the one before stopped.
    int32_t y = top;
    while (y <= bottom && !inked(y))
        ++y;
    const int32_t dotTop = y;
    while (y <= bottom && inked(y))
        ++y;
    const int32_t dotRows = y - dotTop;
    const int32_t gapTop = y;
    while (y <= bottom && !inked(y))
        ++y;
    // Fails when there is no ink, when the first part runs to the bottom without a gap, or when
    // nothing follows the gap.
    if (dotRows == 0 || y == gapTop || y > bottom) return false;
    const int32_t stemTop = y;
    while (y <= bottom && inked(y))
        ++y;
    // The stem reaches the bottom of the ink, and the dot is small beside it.
    for (int32_t rest = y; rest <= bottom; ++rest)
        if (inked(rest)) return false;
    // The dot may be at most half as high as the stem: 4 rows over a stem of 12 pass, 7 rows do
    // not.
    return 2 * dotRows <= y - stemTop;
}

// Box is used by check_char and Rect by check_char2. Rect turns on extra rules in checkCore: the
// wider kanji range, half-width katakana as context, the look at the next character and the
// category test after the ring check.
enum class Form { Box, Rect };

struct CheckInput {
    Form form;
    int32_t x, y, width, height;
    const int16_t* reference;
    // When hasNext is set, the next character's candidates must follow directly, starting at index
    // kLineCandidates.
    const CharCandidate* cands;
    int32_t direction, count, size;
    bool hasNext;
    const uint8_t* bitmap;
    int32_t bitmapWidth, bitmapHeight;
    GlobalData* work;
};

// Works as a chain of steps that runs forward: Ring, then Directions for columns or Letters for
// rows, then the width conversion. A branch that has settled the code sets step to Width and so
// skips the shape rules. The candidates are read but not changed; changeCore applies the result.
uint16_t checkCore(const CheckInput& in) {
    const uint32_t f = categories(in.work);
    const uint16_t prev = previous(in.work);
    const Ratios q = measure(in.x, in.y, in.width, in.height, in.reference, in.size);
    const bool wide = q.ws > 0.9f;
    const bool rectForm = in.form == Form::Rect;
    const bool vertical = in.direction != 1;
    const uint16_t nextCode = in.hasNext ? in.cands[kLineCandidates].code : 0;
    uint16_t e = in.cands[0].code;
    Rule r{e, f};
    enum { Ring, Directions, Letters, Width } step = Ring;

    // Kanji read in a katakana word.
    if (rectForm ? isKanji(e) : isKanji1(e)) {
        const bool katakanaContext =
            isKatakana(prev) || prev == 0x815B || prev == 0x2E27 || (rectForm && between(prev, 0xA6, 0xDF));
        const bool katakanaAllowed = rectForm ? (f & (0x10 | 0x400)) != 0 : (f & 0x10) != 0;
        // This replacement needs the katakana bit but no katakana before it.
        if (e == 0x966D && (f & 0x10)) {
            e = 0x8367;
            step = Width;
        } else if (katakanaContext && katakanaAllowed) {
            static constexpr uint16_t kTwins[][2] = {
                {0x8CFB, 0x838D}, {0x8D48, 0x8347}, {0x93F1, 0x836A}, {0x975B, 0x835E}, {0x97CD, 0x834A}};
            step = Width;
            for (const auto& t : kTwins)
                if (e == t[0]) e = t[1];
            // After katakana the kanji for one may be a long vowel mark, so it goes on to the
            // stroke rules instead of ending here like the other twins.
            if (e == 0x88EA) step = vertical ? Directions : Letters;
        } else if (rectForm && e == 0x9E48) {
            // The kanji is kept just before the two hiragana it is written with; before another
            // code, or at the end of the line, it becomes the common look-alike 0x93FA.
            if (!(in.hasNext && (nextCode == 0x82AD || nextCode == 0x82ED))) e = 0x93FA;
            step = Width;
        }
    }
    if (step == Ring) {
        // Only marks that are small across the line's main measure are tested: height in columns,
        // width in rows. Larger circles would also show two runs per column and are left to the
        // shape rules.
        if (oneOf(e, {0x8142, 0x8144, 0x8145, 0x818B, 0xA1, 0xA5, 0xDF, 0x2E}) &&
            (vertical ? q.rh <= 0.7f : q.rw <= 0.7f)) {
            const bool ring = countRuns(in.x, in.y, in.x + in.width - 1, in.y + in.height - 1, in.bitmap,
                                        in.bitmapWidth, in.bitmapHeight, 1.1) != 0;
            // The ink decides between ring and dot, and the replacement keeps the width: a
            // full-width dot becomes the full-width full stop, a half-width one the half-width
            // full stop.
            uint16_t to = e;
            if (ring && oneOf(e, {0x8144, 0x8145}))
                to = 0x8142;
            else if (ring && oneOf(e, {0x2E, 0xA5}))
                to = 0xA1;
            else if (!ring && e == 0xA1)
                to = 0x2E;
            else if (!ring && e == 0xDF)
                to = 0xA5;
            else if (!ring && e == 0x818B)
                to = 0x8145;
            else if (!ring && e == 0x8142)
                to = 0x8144;
            if (rectForm && to != e) {
                const uint32_t bit = between(to, 0x8100, 0x81FF) ? 0x40 : 0x1000;
                if (!(f & bit)) to = e;
            }
            e = to;
        }
        // An empty square is read as katakana when katakana stands on either side, and as the
        // kanji for mouth when a kanji follows. The previous character is asked first.
        if (rectForm && e == 0x81A0) {
            if (isKatakana(prev) || between(prev, 0xA6, 0xDF))
                e = 0x838D;
            else if (in.hasNext && (isKatakana(nextCode) || between(nextCode, 0xA6, 0xDF)))
                e = 0x838D;
            else if (in.hasNext && isKanji(nextCode))
                e = 0x8CFB;
        }
        step = vertical ? Directions : Letters;
    }
    if (step == Directions) {
        if (isKana(e)) {
            // These kana are sized by their width over the reference width, the others by their
            // offset from the left side, since small kana in a column are set to one side.
            if (oneOf(e, {0x8362, 0x8363, 0x82C1, 0x82C2}) || between(e, 0x8383, 0x8388))
                e = zslchange(e, 2, q.rw);
            else
                e = glyphread::checks::smallKanaByPosition(
                    e, 2, q.dx, static_cast<float>(in.reference[2] - in.reference[0] + 1));
        }
        e = tate_shape_char(e, in.work, q.rh, q.rw, q.dy, q.dx, q.hs);
        // tate_shape_char does not apply the context rules itself, unlike shape_char in the
        // Letters step, so they are called here.
        e = mae_shape_char(e, in.work);
        step = Width;
    }
    if (step == Letters) {
        // Brackets whose rival parenthesis is nearly as close.
        const bool brace = oneOf(e, {0x7B, 0x816F}), closing = oneOf(e, {0x7D, 0x8170});
        if ((brace || closing) && in.count > 1) {
            // A rival parenthesis wins if its distance is below the brace's times the factor. An
            // opening brace at 200 yields to a parenthesis at 290 (limit 300) but not at 310; for
            // a closing brace the limit is 340. Only the first rival in the list counts.
            const double factor = brace ? 1.5 : 1.7;
            for (int i = 1; i < in.count; ++i) {
                const uint16_t c = in.cands[i].code;
                if (brace ? !oneOf(c, {0x28, 0x8169}) : !oneOf(c, {0x29, 0x816A})) continue;
                if (in.cands[i].distance < factor * in.cands[0].distance) {
                    r.code = e;
                    e = brace ? r.cell(wide, 0x28, 0x1000, 0x8169, 0x40)
                              : r.cell(wide, 0x29, 0x1000, 0x816A, 0x40);
                }
                break;
            }
        }
        if (between(e, 0x41, 0x7A) || between(e, 0x8260, 0x829A)) e = alphchange(e, in.work, q.rh);
        if (between(e, 0xA7, 0xD6)) {
            const uint16_t kana = glyphread::checks::halfWidthSmallKana(e, q.rh);
            if (kana) e = kana;
        }
        if (isKana(e)) {
            if (oneOf(e, {0x8362, 0x8363, 0x8346, 0x8347, 0x8396, 0x8350}) || between(e, 0x8383, 0x8388))
                e = zslchange(e, 1, q.rh);
            else
                e = glyphread::checks::smallKanaByPosition(
                    e, 1, q.dy, static_cast<float>(in.reference[3] - in.reference[1] + 1));
            if (e == 0x82C1 || e == 0x82C2) {
                // Decides this pair anew, whatever zslchange gave. At dy 0.2 the large form needs
                // rh between about 0.53 and 0.76, so 0.6 is large. The two bounds meet at dy 0.28,
                // and a character starting lower than that is small at any height.
                const bool large = 0.35f + 0.8928571f * q.dy <= q.rh && q.rh <= 1.15f - 1.9642857f * q.dy;
                e = large ? 0x82C2 : 0x82C1;
            }
        }
        if (rectForm) e = zslchange_dash(e, 1, q.rh);
        // Must follow the kana and letter size decisions, since it groups by the code they leave.
        e = shape_char(e, in.work, q.rh, q.rw, q.dy, q.ws);
        // A stem read as 1, l, I or a bar under a dot of its own is the i among its candidates.
        if (oneOf(e, {0x31, 0x49, 0x6C, 0x7C, 0x8250, 0x8268, 0x828C, 0x8162}))
            for (int i = 1; i < in.count; ++i)
                if (oneOf(in.cands[i].code, {0x69, 0x8289})) {
                    if (dotOverStem(in.x, in.y, in.x + in.width - 1, in.y + in.height - 1, in.bitmap,
                                    in.bitmapWidth, in.bitmapHeight))
                        e = in.cands[i].code;
                    // The search ends at the first i in the list, whether or not the ink shows a
                    // dot.
                    break;
                }
    }
    // The width the cell calls for.
    if (wide && (isVoicedSequence(e) || between(e, 0x21, 0xDF))) {
        const uint16_t full = hcdtozcd(e, in.work);
        if (full) e = full;
    } else if (!wide && !vertical && between(e, 0x8141, 0x879B)) {
        const uint16_t half = zcdtohcd(e, in.work);
        if (half) e = half;
    }
    return e;
}

// Moves codes and distances up together and fills the last place with an empty entry at the
// largest distance. length must be at least 1.
void removeAt(CharCandidate* cands, int32_t length, int32_t at) {
    for (int i = at; i + 1 < length; ++i)
        cands[i] = cands[i + 1];
    cands[length - 1] = {0, 0xFFFF};
}

uint16_t unknownCode(const GlobalData* work) {
    return work && work->thread && (work->thread->optionWord & 0x4000) ? kCodeReject : kCodeUnknown;
}

// Records the result, puts it first, removes a rejected top and converts the list of `length`
// entries to the requested widths.
// The language path (forEval) keeps no previous distance, gives a new first code the distance
// of the candidate it displaces and ends its conversion pass at the first empty entry.
void changeCore(uint16_t d, CharCandidate* cands, int32_t direction, int32_t count, int32_t length,
                GlobalData* work, bool forEval = false) {
    // An unknown code leaves the context alone, and a reject is recorded once but not again while
    // prevCode is already a reject.
    if (d != kCodeUnknown && (d != kCodeReject || work->prevCode != kCodeReject)) {
        work->prevCode = work->prevCodeCopy = d;
        // Taken before the list is reordered, so this is the distance of the old first candidate
        // even when another code replaces it.
        if (!forEval) work->prevDistance = cands[0].distance;
    }
    if (d != cands[0].code && forEval) {
        // Must be read before putCodeFirst moves the entry; an empty first entry counts as
        // distance 0.
        const uint16_t displaced = cands[0].code ? cands[0].distance : 0;
        putCodeFirst(cands, count, d);
        cands[0].distance = displaced;
    } else if (d != cands[0].code) {
        putCodeFirst(cands, count, d);
    }
    if (d == kCodeReject) removeAt(cands, length, 0);
    ThreadSharedData* thread = work->thread;
    if (thread && thread->extraCategoryMask) {
        // The bits are cleared after this character's check and are not set again in this
        // function, so the checks that follow see the reduced word.
        thread->categoryMask &= ~thread->extraCategoryMask;
        for (int i = 0; i < length;) {
            const uint16_t c = cands[i].code;
            if (forEval && c == 0) break;
            uint16_t to = 0;
            if (c < 0x1000 || (c > 0xB000 && c < 0xD000))
                to = hcdtozcd2(c, work);
            else if (direction == 1 && between(c, 0x8141, 0x879B))
                to = zcdtohcd2(c, work);
            if (to == kCodeReject) {
                removeAt(cands, length, i); // the entry moved up is examined at the same place
                continue;
            }
            if (to) cands[i].code = to;
            ++i;
        }
    }
    // When nothing but empty or deleted entries is left, the first place gets the unknown or
    // reject code so that the list does not end up without a result.
    bool any = false;
    for (int i = 0; i < length; ++i)
        if (cands[i].code != 0 && cands[i].code != kCodeDeleted) any = true;
    if (!any) cands[0].code = unknownCode(work);
}

} // namespace

extern "C" {

uint16_t shape_char(uint16_t code, const GlobalData* work, float rh, float rw, float dy, float ws) {
    // Context rules run on the shape result, not on the code read, so a replacement made by
    // shapeRow can be changed again.
    return mae_shape_char(shapeRow(code, work, rh, rw, dy, ws), work);
}

uint16_t tate_shape_char(uint16_t code, const GlobalData* work, float rh, float rw, float dy, float dx,
                         float hs) {
    return tateRow(code, work, rh, rw, dy, dx, hs);
}

uint16_t mae_shape_char(uint16_t code, const GlobalData* work) {
    const uint32_t f = categories(work);
    const uint16_t prev = previous(work);
    // Kana with nearly the same shape in both scripts follow the script before them. After
    // katakana 0x82D7 becomes 0x82D7 - 0x82D6 + 0x8377 = 0x8378; after hiragana or a level-1 kanji
    // the opposite change is made. This branch returns in either case, so the rules below are not
    // reached after katakana.
    if (isKatakana(prev) || prev == 0x815B || prev == 0x2E27) {
        if (!(f & 0x10)) return code;
        if (between(code, 0x82D6, 0x82D8)) return static_cast<uint16_t>(code - 0x82D6 + 0x8377);
        if (code == 0x82E8) return 0x838A;
        return code;
    }
    if (isKanji1(prev) && (f & 0x01) && code == 0x817B) code = 0x8F5C;
    if ((isKanji1(prev) || isHiragana(prev)) && (f & 0x20)) {
        if (code == 0xCD || code == 0x8377) return 0x82D6;
        if (code == 0x8378 || code == 0xCDDE) return 0x82D7;
        if (code == 0x8379 || code == 0xCDDF) return 0x82D8;
    }
    return code;
}

int32_t is_ring(const int16_t* box, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                double threshold) {
    return countRuns(box[0], box[1], box[2], box[3], bitmap, bitmapWidth, bitmapHeight, threshold);
}

// Turns position and size into the inclusive edges countRuns expects, hence the - 1.
int32_t is_ring2(const RECT_NODE* rect, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                 double threshold) {
    return countRuns(rect->x, rect->y, rect->x + rect->width - 1, rect->y + rect->height - 1, bitmap,
                     bitmapWidth, bitmapHeight, threshold);
}

uint16_t check_char(const int16_t* box, const int16_t* reference, const CharCandidate* cands,
                    int32_t direction, int32_t count, int32_t size, const uint8_t* bitmap,
                    int32_t bitmapWidth, int32_t bitmapHeight, GlobalData* work) {
    // With the GBK character set the whole call goes to the GBK form, before any Shift-JIS code
    // range is applied.
    if (glyphread::gCharSet & glyphread::kCharSetGbk)
        return check_char_gbk(box, reference, cands, direction, count, size, bitmap, bitmapWidth,
                              bitmapHeight, work);
    const CheckInput input{Form::Box,
                           box[0],
                           box[1],
                           box[2] - box[0] + 1,
                           box[3] - box[1] + 1,
                           reference,
                           cands,
                           direction,
                           count,
                           size,
                           false,
                           bitmap,
                           bitmapWidth,
                           bitmapHeight,
                           work};
    return checkCore(input);
}

void change_char(const int16_t* box, const int16_t* reference, CharCandidate* cands, int32_t direction,
                 int32_t count, int32_t size, const uint8_t* bitmap, int32_t bitmapWidth,
                 int32_t bitmapHeight, GlobalData* work) {
    if (glyphread::gCharSet & glyphread::kCharSetGbk)
        return change_char_gbk(box, reference, cands, direction, count, size, bitmap, bitmapWidth,
                               bitmapHeight, work);
    // The list is exactly count entries long here, and changeCore reads and writes its first
    // entry, so an empty list must stop at this point.
    if (!work || count <= 0) return;
    const uint16_t d =
        check_char(box, reference, cands, direction, count, size, bitmap, bitmapWidth, bitmapHeight, work);
    changeCore(d, cands, direction, count, count, work);
}

// Takes the reference box from the record's space fields, so those must be set before the call. A
// next link also promises that the next character's candidates follow in cands.
uint16_t check_char2(const RECT_NODE* rect, const CharCandidate* cands, int32_t direction, int32_t count,
                     int32_t size, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                     GlobalData* work) {
    if (glyphread::gCharSet & glyphread::kCharSetGbk)
        return check_char2_gbk(rect, cands, direction, count, size, bitmap, bitmapWidth, bitmapHeight, work);
    const int16_t reference[4] = {rect->spaceLeft, rect->spaceTop, rect->spaceRight, rect->spaceBottom};
    const CheckInput input{Form::Rect,  rect->x,      rect->y, rect->width, rect->height,          reference,
                           cands,       direction,    count,   size,        rect->next != nullptr, bitmap,
                           bitmapWidth, bitmapHeight, work};
    return checkCore(input);
}

void change_char2_forEval(const RECT_NODE* rect, CharCandidate* cands, int32_t direction, int32_t count,
                          int32_t size, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                          GlobalData* work) {
    if (!work) return;
    const uint16_t d =
        check_char2(rect, cands, direction, count, size, bitmap, bitmapWidth, bitmapHeight, work);
    // The list is treated as kLineCandidates entries long whatever count says; the clamped count
    // limits only the insertion of the new code.
    changeCore(d, cands, direction, std::clamp(count, 1, kLineCandidates), kLineCandidates, work, true);
}

void change_char2(const RECT_NODE* rect, CharCandidate* cands, int32_t direction, int32_t count, int32_t size,
                  const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight, GlobalData* work) {
    if (glyphread::gCharSet & glyphread::kCharSetGbk)
        return change_char2_gbk(rect, cands, direction, count, size, bitmap, bitmapWidth, bitmapHeight, work);
    if (!work) return;
    const uint16_t d =
        check_char2(rect, cands, direction, count, size, bitmap, bitmapWidth, bitmapHeight, work);
    changeCore(d, cands, direction, std::clamp(count, 1, kLineCandidates), kLineCandidates, work);
}
}

namespace glyphread::checks {

// Returns 0 on success or when there is nothing to do, 1 when memory runs out, or the error of a
// later step. On an error in fitting, the candidates are left as they were.
int32_t checkBlock(TEXT_LINE* first, int32_t lineCount, int32_t imageHeight, const uint8_t* bitmap,
                   int32_t bitmapWidth, GlobalData* work) {
    if (!first || lineCount <= 0 || !work) return 0;
    const size_t n = static_cast<size_t>(lineCount);
    // One zeroed block holds both sets of models, letters in the first half and kana in the
    // second, so the single free at the end releases both.
    auto* models = static_cast<BaselineModel*>(GR_CALLOC(2 * n, sizeof(BaselineModel)));
    if (!models) return 1;
    BaselineModel* letters = models;
    BaselineModel* kana = models + n;
    // GBK text has no kana: its letter fit alone sets the reference rows. Columns have no
    // baselines: their characters take their sides from the column's kanji.
    const bool rows = first->direction != 2;
    const bool withKana = rows && !(glyphread::gCharSet & glyphread::kCharSetGbk);
    int32_t error = rows ? makeline_all(first, letters, lineCount, 0) : 0;
    if (!rows && !(glyphread::gCharSet & glyphread::kCharSetGbk))
        error = fitColumnSides(first, lineCount, kLineCandidates);
    // The reference rows are written into the character records in two passes, letters and then
    // the other codes, and both must be done before the walk because check_char2 measures against
    // them.
    if (!error && rows) getspace_baseline_all(first, letters, imageHeight, 0);
    if (!error && withKana) error = makeline_all(first, kana, lineCount, 1);
    if (!error && withKana) getspace_baseline_all(first, kana, imageHeight, 1);
    if (!error) {
        // The walk starts from the last code changeCore recorded, so the first character has a
        // context too.
        work->prevCode = work->prevCodeCopy;
        int32_t i = 0;
        for (TEXT_LINE* line = first; line && i < lineCount; line = line->next, ++i) {
            // A skipped line still counts towards lineCount, because the loop header advances i.
            if (!line->rects || !line->cands) continue;
            const int32_t direction = line->direction == 2 ? 2 : 1;
            const int32_t size = calc_max_height(line);
            for (int j = 0; j < line->count; ++j) {
                uint32_t* words = line->cands + static_cast<size_t>(j) * kLineCandidates;
                const bool hasNext = j + 1 < line->count;
                // Holds this character's list and, when there is one, the next character's. The
                // next list is still unchecked at this time, while the previous code is already
                // corrected.
                CharCandidate cands[2 * kLineCandidates] = {};
                for (int k = 0; k < (hasNext ? 2 : 1) * kLineCandidates; ++k)
                    cands[k] = {candCode(words[k]), candDistance(words[k])};
                // A copy, so that the next link can point to the neighbour in the array without
                // altering the stored record.
                RECT_NODE rect = line->rects[j];
                rect.next = hasNext ? &line->rects[j + 1] : nullptr;
                change_char2(&rect, cands, direction, kLineCandidates, size, bitmap, bitmapWidth, imageHeight,
                             work);
                // Only this character's half is written back; the next one is corrected on its own
                // turn.
                for (int k = 0; k < kLineCandidates; ++k)
                    words[k] = makeCand(cands[k].code, cands[k].distance);
            }
        }
        // Runs after the walk because it works over whole lines with the corrected codes. The kana
        // pass below follows only if this one succeeds.
        if (rows) error = change_daisyou(first, letters, 0, work);
    }
    if (!error && withKana) error = change_daisyou_jp(first, kana, work);
    GR_FREE(models);
    return error;
}

} // namespace glyphread::checks
