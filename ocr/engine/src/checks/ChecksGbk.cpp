// The code checks of GBK (Simplified Chinese) text: no kana, no kanji-in-katakana rules, GBK's
// own punctuation twins, and a conversion pass that keeps rejected entries in the list.
#include "api/ThreadData.h"
#include "checks/Checks.h"
#include "checks/ShapeTables.h"
#include "codes/HalfFull.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool between(uint16_t c, uint16_t lo, uint16_t hi) {
    return c >= lo && c <= hi;
}
bool oneOf(uint16_t c, std::initializer_list<uint16_t> codes) {
    return std::find(codes.begin(), codes.end(), c) != codes.end();
}
// The range covers double-byte codes from 0xB0A1 up and serves as the test for a preceding Chinese
// character, which several rules need before they pick a character over a mark.
bool isHanzi(uint16_t c) {
    return between(c, 0xB0A1, 0xF7FE);
}
bool isDigit(uint16_t c) {
    return between(c, 0x30, 0x39) || between(c, 0xA3B0, 0xA3B9);
}
bool isLower(uint16_t c) {
    return between(c, 0x61, 0x7A) || between(c, 0xA3E1, 0xA3FA);
}
bool isLatin(uint16_t c) {
    return between(c, 0x41, 0x7A) || between(c, 0xA3C1, 0xA3FA);
}
// Without work or thread data the mask is 0, so every rule that asks for a category bit falls back
// to the code it was given.
uint32_t categories(const GlobalData* work) {
    return work && work->thread ? work->thread->categoryMask : 0;
}

// Holds the incoming code and the allowed categories, so that a rule whose result is in a category
// not allowed gives back the code unchanged. cell picks the full-width form in a wide cell and the
// narrow form otherwise, and tests the bit of the form picked; it does not try the other width
// when that bit is missing.
struct Rule {
    uint16_t code;
    uint32_t allowed;
    uint16_t to(uint16_t result, uint32_t bit) const { return allowed & bit ? result : code; }
    uint16_t cell(bool wide, uint16_t narrow, uint32_t narrowBit, uint16_t full, uint32_t fullBit) const {
        return wide ? to(full, fullBit) : to(narrow, narrowBit);
    }
};

constexpr uint16_t kPlus = 0xA3AB, kTen = 0xCAAE, kOne = 0xD2BB;

// Needs a non-null work. Full-width plus and 十 have the same shape, so the previous character
// decides: after 0xB0A1 to 0xF7FE, with bit 0x01 allowed, the code becomes 十.
uint16_t plusAfterHanzi(uint16_t code, const GlobalData* work) {
    return code == kPlus && isHanzi(work->prevCodeGbk) && (categories(work) & 0x01) ? kTen : code;
}

// Each group of look-alike codes is handled by the first block that lists it. rh, rw and dy are
// shares of the reference box; ws is the box width over the character size, and above 0.9 it
// selects full-width results.
uint16_t shapeRow(uint16_t code, const GlobalData* work, float rh, float rw, float dy, float ws) {
    const uint32_t f = categories(work);
    const uint16_t prev = work->prevCodeGbk;
    const bool wide = ws > 0.9f;
    const Rule r{code, f};
    if (oneOf(code, {0x27, 0x2C, 0x31, 0x49, 0x6C, 0x7C, 0xA1AF, 0xA3AC, 0xA3B1, 0xA3EC, 0xA3FC})) {
        // A short stroke is a mark, and its top edge tells which. With rh 0.3, dy 0.1 and ws 0.5
        // the result is 0x27, while dy 0.6 gives 0x2C, both under bit 0x1000.
        if (rh < 0.6f)
            return dy <= 0.4f ? r.cell(wide, 0x27, 0x1000, 0xA1AF, 0x40)
                              : r.cell(wide, 0x2C, 0x1000, 0xA3AC, 0x40);
        // A tall stroke has no shape of its own to go by, so it follows its neighbour: 1 after a
        // digit, l after a lower-case letter, otherwise unchanged.
        if (isDigit(prev)) return r.cell(wide, 0x31, 0x80, 0xA3B1, 0x02);
        if (isLower(prev)) return r.cell(wide, 0x6C, 0x200, 0xA3EC, 0x08);
        return code;
    }
    if (oneOf(code, {0x2D, 0x5F, 0x7E, 0xA3AD, 0xA3DF, 0xA95C, 0xA960, 0xD2BB, 0xA3FE})) {
        // Tested before the height bands, so after a Chinese character a stroke in a broad cell
        // becomes 一 wherever it lies. The limit here is 0.8, looser than the 0.9 of the width
        // choice.
        if ((f & 0x01) && ws > 0.8f && isHanzi(prev)) return kOne;
        if (dy < 0.15f) return r.cell(wide, 0x7E, 0x1000, 0xA3FE, 0x40);
        if (dy <= 0.7f) {
            // In the middle band 0xA960 and 0xD2BB are kept as they are; the other codes of the
            // group become a hyphen or, in a wide cell with rw below 0.4, the shorter 0xA95C.
            if (!oneOf(code, {0x2D, 0x5F, 0x7E, 0xA3AD, 0xA3DF, 0xA95C, 0xA3FE})) return code;
            return r.cell(wide, 0x2D, 0x1000, rw < 0.4f ? 0xA95C : 0xA3AD, 0x40);
        }
        return r.cell(wide, 0x5F, 0x1000, 0xA3DF, 0x40);
    }
    if (oneOf(code, {0x30, 0x4F, 0xA3B0, 0xA3CF})) {
        // The digit test comes first, then any Latin letter gives capital O; after anything else
        // the candidate stands.
        if (isDigit(prev)) return r.cell(wide, 0x30, 0x80, 0xA3B0, 0x02);
        if (isLatin(prev)) return r.cell(wide, 0x4F, 0x100, 0xA3CF, 0x04);
        return code;
    }
    if (oneOf(code, {0x3C, 0xA1B4, 0xA3BC}))
        return rw >= 0.57f ? r.cell(wide, 0x3C, 0x1000, 0xA3BC, 0x40) : r.to(0xA1B4, 0x40);
    if (oneOf(code, {0xA1B5, 0xA3BE})) return rw < 0.57f ? r.to(0xA1B5, 0x40) : code;
    if (oneOf(code, {0x6F, 0xA1A3, 0xA1E3, 0xA1F0, 0xA3EF})) {
        // Height splits the circles into three: above 0.81 the large circle, from 0.45 to 0.81 the
        // letter o if a Latin letter precedes, and below that the full stop, provided it lies low
        // in a wide cell.
        if (rh > 0.81f) return r.to(0xA1F0, 0x40);
        if (rh >= 0.45f) return isLatin(prev) ? r.cell(wide, 0x6F, 0x200, 0xA3EF, 0x08) : code;
        return dy > 0.4f && wide ? r.to(0xA1A3, 0x40) : code;
    }
    if (oneOf(code, {0x2E, 0xA1A4, 0xA1F1, 0xA3AE})) {
        // The solid counterpart of the circle rule: a large dot by height first, then a full stop
        // when the top edge is below 0.53, then a middle dot from 0.2 to 0.53 in a wide cell.
        if (rh > 0.56f) return r.to(0xA1F1, 0x40);
        if (dy > 0.53f) return r.cell(wide, 0x2E, 0x1000, 0xA3AE, 0x40);
        return dy >= 0.2f && wide ? r.to(0xA1A4, 0x40) : code;
    }
    if (oneOf(code, {0xA1A2, 0xA3DC})) return rh > 0.5f ? r.to(0xA3DC, 0x40) : code;
    if (oneOf(code, {0xA1A8, 0xA1E5})) return dy > 0.11f ? r.to(0xA1A8, 0x40) : code;
    if (code == 0xA1E4) return dy > 0.4f ? r.to(0xA3AC, 0x40) : code;
    if (code == 0xA1F6) return rh < 0.56f && dy > 0.57f ? r.to(0xA3AE, 0x40) : code;
    return code;
}

// The first row holding the code in either case decides. A height ratio at or above the row's
// threshold asks for the capital, below it for the small letter, and if the category of that form
// is not allowed the code stays as read.
uint16_t alphchangeGbk(uint16_t code, const GlobalData* work, float rh) {
    const bool half = code < 0x100;
    const LetterCaseRow* table = half ? alph_table_han_gbk : alph_table_zen_gbk;
    const uint32_t f = categories(work);
    for (int i = 0; i < kLetterRatioRows; ++i) {
        if (table[i].lower != code && table[i].upper != code) continue;
        const bool tall = static_cast<double>(rh) >= glyphread::checks::thousandths(table[i].threshold);
        if (tall && (f & (half ? 0x100 : 0x04))) return table[i].upper;
        if (!tall && (f & (half ? 0x200 : 0x08))) return table[i].lower;
        return code;
    }
    return code;
}

// A zero divisor yields 0, so a character size of 0 makes ws 0 and the cell counts as narrow.
float ratio(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

// Runs the corrections in a fixed order: hollow or solid dot, bracket, letter case, shape rules,
// cell width, each working on the result of the one before. cands must hold at least one entry,
// since the first is read whatever count says. Apart from the source of the box, rectForm matters
// in one place: it makes the dot test depend on bit 0x40.
uint16_t checkGbk(bool rectForm, int32_t x, int32_t y, int32_t width, int32_t height,
                  const int16_t* reference, const CharCandidate* cands, int32_t direction, int32_t count,
                  int32_t size, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                  GlobalData* work) {
    const uint32_t f = categories(work);
    // The reference edges are inclusive, hence the added 1: edges 10 and 29 give a width of 20.
    const auto w = static_cast<float>(reference[2] - reference[0] + 1);
    const auto h = static_cast<float>(reference[3] - reference[1] + 1);
    const float rw = ratio(static_cast<float>(width), w), rh = ratio(static_cast<float>(height), h);
    const float ws = ratio(w, static_cast<float>(size));
    const float dx = ratio(static_cast<float>(x - reference[0]), w);
    const float dy = ratio(static_cast<float>(y - reference[1]), h);
    const bool vertical = direction != 1, wide = ws > 0.9f;
    uint16_t e = cands[0].code;
    if (oneOf(e, {0x2E, 0xA1A3, 0xA1A4, 0xA1E3, 0xA3AE}) && (vertical ? rh <= 0.7f : rw <= 0.7f) &&
        (!rectForm || (f & 0x40))) {
        const int16_t box[4] = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                                static_cast<int16_t>(x + width - 1), static_cast<int16_t>(y + height - 1)};
        // A solid dot crosses each column in one black run, an average of 1.0 that stays under
        // 1.1, while the hollow middle of a circle gives two runs and lifts the average above it.
        const bool ring = is_ring(box, bitmap, bitmapWidth, bitmapHeight, 1.1) != 0;
        if (ring && oneOf(e, {0xA3AE, 0xA1A4}))
            e = 0xA1A3;
        else if (!ring && e == 0xA1E3)
            e = 0xA1A4;
        else if (!ring && e == 0xA1A3)
            e = 0xA3AE;
    }
    if (!vertical) {
        const bool brace = oneOf(e, {0x7B, 0xA3FB}), closing = oneOf(e, {0x7D, 0xA3FD});
        if ((brace || closing) && count > 1) {
            const double factor = brace ? 1.5 : 1.7;
            // The first round bracket among the rivals settles the matter, even when it is too far
            // off to win. With a leading distance of 100 an opening bracket replaces the brace
            // below 150, a closing one below 170.
            for (int i = 1; i < count; ++i) {
                const uint16_t c = cands[i].code;
                if (brace ? !oneOf(c, {0x28, 0xA3A8}) : !oneOf(c, {0x29, 0xA3A9})) continue;
                if (cands[i].distance < factor * cands[0].distance) {
                    const Rule r{e, f};
                    e = brace ? r.cell(wide, 0x28, 0x1000, 0xA3A8, 0x40)
                              : r.cell(wide, 0x29, 0x1000, 0xA3A9, 0x40);
                }
                break;
            }
        }
        // Case is settled before the shape rules so that these see its result: a tall o raised to
        // O can still become 0 after a digit.
        if (between(e, 0x41, 0x7A) || between(e, 0xA3C1, 0xA3FA)) e = alphchangeGbk(e, work, rh);
        e = shape_char_gbk(e, work, rh, rw, dy, ws);
    } else {
        // The column rules lack the plus test that shape_char_gbk includes, so it is applied here;
        // letter case is not judged by height in columns.
        e = plusAfterHanzi(tate_shape_char_gbk(e, work, rh, rw, dx), work);
    }
    // A wide cell widens single-byte codes in both directions, but a narrow one narrows them in
    // rows alone. A conversion result of 0 leaves the code, while any other value, 0xFFFF
    // included, replaces it.
    if (wide && between(e, 0x21, 0xDF)) {
        const uint16_t full = hcdtozcd_gbk(e, work);
        if (full) e = full;
    } else if (!wide && !vertical && between(e, 0xA1AB, 0xA3FE)) {
        const uint16_t half = zcdtohcd_gbk(e, work);
        if (half) e = half;
    }
    return e;
}

void changeGbk(uint16_t d, CharCandidate* cands, int32_t direction, int32_t count, int32_t length,
               GlobalData* work) {
    // An unknown code leaves the previous character in place, so the next character is judged by
    // the last one that was known. A reject following a reject writes nothing.
    if (d != kCodeUnknown && (d != kCodeReject || work->prevCodeGbk != kCodeReject))
        work->prevCodeGbk = work->prevCodeGbkCopy = d;
    if (d != cands[0].code) putCodeFirst(cands, count, d);
    ThreadSharedData* thread = work->thread;
    bool any = false;
    if (thread && thread->extraCategoryMask) {
        // The extra categories are removed from the shared mask before the conversion pass and are
        // not put back here, so later checks on the same thread data read the reduced mask.
        thread->categoryMask &= ~thread->extraCategoryMask;
        for (int i = 0; i < length; ++i) {
            const uint16_t c = cands[i].code;
            uint16_t to = 0;
            if (c < 0x1000 || (c > 0xB000 && c < 0xD000))
                to = hcdtozcd2_gbk(c, work);
            else if (direction == 1 && between(c, 0xA1A2, 0xA9EE))
                to = zcdtohcd2_gbk(c, work);
            if (to) cands[i].code = to;
        }
    }
    // When all entries within length are empty or deleted, the first is set to the reject code so
    // that the list does not start with an empty one. A rejected entry counts as present.
    for (int i = 0; i < length; ++i)
        if (cands[i].code != 0 && cands[i].code != kCodeDeleted) any = true;
    if (!any || count < 1) cands[0].code = kCodeReject;
}

} // namespace

extern "C" {

uint16_t shape_char_gbk(uint16_t code, const GlobalData* work, float rh, float rw, float dy, float ws) {
    return plusAfterHanzi(shapeRow(code, work, rh, rw, dy, ws), work);
}

// Columns judge marks by dx, the left edge's share of the box width, where rows use dy: a small
// dot with dx 0.3 becomes a middle dot and one with dx 0.7 a full stop.
uint16_t tate_shape_char_gbk(uint16_t code, const GlobalData* work, float rh, float rw, float dx) {
    const Rule r{code, categories(work)};
    if (oneOf(code, {0xA1A2, 0xA3DC})) return r.to(rh > 0.5f ? 0xA3DC : 0xA1A2, 0x40);
    if (oneOf(code, {0xA1A4, 0xA1F1, 0xA3AE}))
        return r.to(rw > 0.56f ? 0xA1F1 : (dx < 0.61f ? 0xA1A4 : 0xA3AE), 0x40);
    if (oneOf(code, {0xA1F0, 0xA768})) return r.to(rw > 0.61f ? 0xA1F0 : (dx < 0.4f ? 0xA1A4 : 0xA768), 0x40);
    if (code == 0xA1F6) return rh < 0.56f ? r.to(dx < 0.61f ? 0xA1A4 : 0xA3AE, 0x40) : code;
    if (oneOf(code, {0xA6F2, kOne})) return isHanzi(work->prevCodeGbk) && (r.allowed & 0x01) ? kOne : code;
    return code;
}

uint16_t check_char_gbk(const int16_t* box, const int16_t* reference, const CharCandidate* cands,
                        int32_t direction, int32_t count, int32_t size, const uint8_t* bitmap,
                        int32_t bitmapWidth, int32_t bitmapHeight, GlobalData* work) {
    return checkGbk(false, box[0], box[1], box[2] - box[0] + 1, box[3] - box[1] + 1, reference, cands,
                    direction, count, size, bitmap, bitmapWidth, bitmapHeight, work);
}

void change_char_gbk(const int16_t* box, const int16_t* reference, CharCandidate* cands, int32_t direction,
                     int32_t count, int32_t size, const uint8_t* bitmap, int32_t bitmapWidth,
                     int32_t bitmapHeight, GlobalData* work) {
    if (!work) return;
    const uint16_t d = check_char_gbk(box, reference, cands, direction, count, size, bitmap, bitmapWidth,
                                      bitmapHeight, work);
    // The conversion covers three times count, capped at kMaxCandidates: 10 gives 30 entries. A
    // count of 0 gives length 0, so the first entry ends up as the reject code.
    changeGbk(d, cands, direction, std::max(count, 1), std::min(3 * std::max(count, 0), kMaxCandidates),
              work);
}

uint16_t check_char2_gbk(const RECT_NODE* rect, const CharCandidate* cands, int32_t direction, int32_t count,
                         int32_t size, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                         GlobalData* work) {
    const int16_t reference[4] = {rect->spaceLeft, rect->spaceTop, rect->spaceRight, rect->spaceBottom};
    return checkGbk(true, rect->x, rect->y, rect->width, rect->height, reference, cands, direction, count,
                    size, bitmap, bitmapWidth, bitmapHeight, work);
}

void change_char2_gbk(const RECT_NODE* rect, CharCandidate* cands, int32_t direction, int32_t count,
                      int32_t size, const uint8_t* bitmap, int32_t bitmapWidth, int32_t bitmapHeight,
                      GlobalData* work) {
    if (!work) return;
    const uint16_t d =
        check_char2_gbk(rect, cands, direction, count, size, bitmap, bitmapWidth, bitmapHeight, work);
    // The count is clamped to the line list's size, but the conversion runs over the whole list,
    // including entries beyond count.
    changeGbk(d, cands, direction, std::clamp(count, 1, kLineCandidates), kLineCandidates, work);
}
}
