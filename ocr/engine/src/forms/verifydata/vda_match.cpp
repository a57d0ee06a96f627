// Area matching: a rectangle of the binary text image read again (as text or one character), the
// d1dc table of re-recognition against the positions of a pattern, and the matchers that align a
// value pattern or an item text with the characters found and hand the best alignments back as
// correspondence tables.
#include <algorithm>
#include <cstring>
#include <vector>

#include "api/Results.h"
#include "forms/keyword/KeyWord.h"
#include "forms/keyword/KeyWordImage.h"
#include "forms/verifydata/VerifyData.h"
#include "forms/verifydata/VerifyMatch.h"
#include "glyphread/Memory.h"
#include "regions/texture/CheckCode.h"
#include "regions/texture/ResultChars.h"

namespace {

// Reads a rectangle of the text image and aligns the characters found with a pattern's positions.
// The two entry points build a code list and hand matchArea a callback that makes the positions;
// matchArea then scales the rectangle, reads it, scores positions against characters in the d1dc
// table, and passes the alignments through a chain of steps, each fed by the one before. The
// survivors become correspondence tables that own copies of the characters, so they outlive the
// working data, which scoped structs release on return. Reads change the image's area for a while,
// so one image must not be read from two threads at once.
constexpr int32_t kNoMemory = 0x10001;
constexpr int32_t kNothingRead = 0x20008;

// Puts the image's recognition rectangle back on every return.
struct AreaScope {
    VUMOOCR_IMAGE* image;
    VUMOOCR_AREA saved;
    // The old rectangle is saved before the new one goes in; the image must outlive this object,
    // because the destructor writes to it.
    AreaScope(VUMOOCR_IMAGE* i, const VUMOOCR_AREA& a) : image(i), saved(i->area) { i->area = a; }
    ~AreaScope() { image->area = saved; }
};

// The cell of a character: the character rectangle's sides, the second rectangle's top and bottom.
VUMOOCR_AREA cellOf(const tagCharColor* c) {
    return VUMOOCR_AREA{c->imageArea.left, c->recogArea.top, c->imageArea.right, c->recogArea.bottom};
}

// A cell that lies wholly outside collapses onto the nearest edge: left 5 and right 8 inside 10 to
// 50 both become 10.
VUMOOCR_AREA clampInto(VUMOOCR_AREA a, const VUMOOCR_AREA& r) {
    const auto clamp = [](uint16_t v, uint16_t lo, uint16_t hi) { return std::min(std::max(v, lo), hi); };
    a.left = clamp(a.left, r.left, r.right);
    a.top = clamp(a.top, r.top, r.bottom);
    a.right = clamp(a.right, r.left, r.right);
    a.bottom = clamp(a.bottom, r.top, r.bottom);
    return a;
}

bool contains(const VUMOOCR_AREA& a, int32_t x, int32_t y) {
    return a.left <= x && x <= a.right && a.top <= y && y <= a.bottom;
}
// Edges are inclusive, so rectangles that share just a border line count as meeting.
bool intersects(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Gives the same character in the other width; codes from 256 up are taken as full width.
uint16_t counterpart(uint16_t code) {
    return code >= 256 ? FullToHalf(code) : HalfToFull(code);
}

// The reference whose cell holds the clamped cell's centre, nearest centre first; else the nearest
// of those whose cell meets it. -1 when none.
int32_t chooseReference(const VUMOOCR_AREA& cell, tagCharColor* const* refs, int32_t count) {
    const int64_t cx = (int64_t(cell.left) + cell.right) / 2, cy = (int64_t(cell.top) + cell.bottom) / 2;
    int32_t best = -1;
    int64_t bestDistance = 0;
    // The second pass, which accepts a mere overlap, runs only when no reference cell held the
    // centre, so a distant overlap cannot beat a cell that holds it.
    for (int pass = 0; pass < 2 && best < 0; ++pass)
        for (int32_t k = 0; k < count; ++k) {
            const VUMOOCR_AREA rc = cellOf(refs[k]);
            if (pass == 0 ? !contains(rc, int32_t(cx), int32_t(cy)) : !intersects(rc, cell)) continue;
            const int64_t x = (int64_t(rc.left) + rc.right) / 2 - cx,
                          y = (int64_t(rc.top) + rc.bottom) / 2 - cy;
            const int64_t d = x * x + y * y;
            // The strict comparison keeps the lower index when two references are equally near.
            // The distance stays squared, which is enough for ordering and needs no root.
            if (best < 0 || d < bestDistance) {
                best = k;
                bestDistance = d;
            }
        }
    return best;
}

// Finding nothing to read is a normal outcome for a blank cell, so that code does not stop the
// matching.
bool failed(uint32_t e) {
    return e != 0 && e != uint32_t(kNothingRead);
}

} // namespace

extern "C" {

int32_t vda_ocr_text3(VUMOOCR_IMAGE* image, const VUMOOCR_AREA* rect, const VUMOOCR_RECOGNIZE_PARAM* param,
                      tagCharColor*** chars, int32_t* count, const uint16_t* set, int32_t length) {
    *chars = nullptr;
    *count = 0;
    AreaScope scope(image, *rect);
    VUMOOCR_RESULT_SIZE size{};
    // Reading takes two calls: this one recognises and reports the sizes, then vumo_ocr_result
    // fills the buffer allocated from them. An absent or empty set is passed as null, which leaves
    // the reading unrestricted.
    const uint32_t r = vumo_ocr_text3(&size, set && length > 0 ? set : nullptr, uint16_t(std::max(length, 0)),
                                      *image, kw_RecogniserParam(param));
    // A status with a nonzero low half ends as success with no characters, so callers have to look
    // at the count as well as at the return value.
    if ((r & 0xFFFF) != 0) return 0;
    VUMOOCR_RESULT got{};
    if (!AllocResultBuffer(&size, &got)) return kNoMemory;
    if (const uint32_t e = vumo_ocr_result(&got)) {
        Free_Recog_Result(&got, nullptr);
        return int32_t(e);
    }
    uint32_t made = 0;
    const int32_t e = charColorsOfResult(got, chars, &made, kNoMemory);
    // The result buffer is released whether or not the conversion succeeded; the count is passed
    // on in both cases, so the caller can free what was made.
    Free_Recog_Result(&got, nullptr);
    *count = int32_t(made);
    return e;
}

int32_t vda_ocr_char3(VUMOOCR_IMAGE* image, const VUMOOCR_AREA* rect, const VUMOOCR_RECOGNIZE_PARAM* param,
                      tagCharColor* out, const uint16_t* set, int32_t length) {
    AreaScope scope(image, *rect);
    // Room for ten candidates: the first becomes the character itself and the ones after it go to
    // moreCands.
    VUMOOCR_CAND cands[10]{};
    VUMOOCR_ONECHAR one{};
    one.count = 10;
    one.cands = cands;
    const uint32_t r = vumo_ocr_char4(rect, &one, set && length > 0 ? set : nullptr,
                                      uint16_t(std::max(length, 0)), *image, kw_RecogniserParam(param));
    // On a nonzero status the output is not written, which is why vda_make_d1dc passes
    // zero-initialised characters.
    if (r != 0) return int32_t(r);
    out->code = cands[0].code;
    out->real = cands[0].distance;
    // The size comes from the destination, so moreCands must not be larger than the nine
    // candidates left after the first.
    std::memcpy(out->moreCands, cands + 1, sizeof out->moreCands);
    out->attribute = one.certainty;
    out->imageArea = one.rect;
    out->recogArea = one.rect;
    return 0;
}

// Fills table[position][character] with a score, where 1.0 is a full match. A character is first
// read freely or with its reference's help, then once more for a position that has codes,
// restricted to those codes. The work therefore grows with the number of positions times the
// number of characters.
int32_t vda_make_d1dc(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param, tagCharColor* const* chars,
                      int32_t n, tagCharColor* const* refs, int32_t refCount, uint16_t* const* codes,
                      const uint32_t* counts, int32_t p, VUMOOCR_AREA rect, double*** table) {
    *table = nullptr;
    // Without positions the table stays null and the status is 0; matchArea checks for this and
    // stops early.
    if (p <= 0) return 0;
    auto** t = static_cast<double**>(GR_CALLOC(size_t(p), sizeof(double*)));
    if (!t) return kNoMemory;
    for (int32_t k = 0; k < p; ++k) {
        // At least one column is allocated, so an empty text does not look like a failed
        // allocation.
        t[k] = static_cast<double*>(GR_CALLOC(size_t(std::max(n, 1)), sizeof(double)));
        if (!t[k]) {
            vda_FreeD1dc(t, k);
            return kNoMemory;
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        const VUMOOCR_AREA cell = clampInto(cellOf(chars[i]), rect);
        const int32_t ref = refs && refCount > 0 ? chooseReference(cell, refs, refCount) : -1;
        tagCharColor best{};
        VUMOOCR_AREA used = cell;
        uint32_t e = 0;
        if (ref >= 0) {
            used = cellOf(refs[ref]);
            // The earlier reading narrows this one to its own character in both widths, so the
            // cell is not judged afresh when a reference exists.
            const uint16_t set[2] = {refs[ref]->code, counterpart(refs[ref]->code)};
            e = uint32_t(vda_ocr_char3(image, &used, param, &best, set, 2));
        } else {
            e = uint32_t(vda_ocr_char3(image, &used, param, &best, nullptr, 0));
        }
        // The character's own cell is read again without a set when the reference cell is clearly
        // lower, or when the reference has no row. For a cell 40 high the bound is 120: a
        // reference cell of 29 gives 4 * 29 + 1 = 117 and triggers it, one of 30 gives 121 and
        // does not.
        if (!failed(e) &&
            (4 * (int32_t(used.bottom) - used.top) + 1 < 3 * (int32_t(cell.bottom) - cell.top) ||
             (ref >= 0 && !refs[ref]->row))) {
            tagCharColor again{};
            VUMOOCR_AREA c = cell;
            const uint32_t e2 = uint32_t(vda_ocr_char3(image, &c, param, &again, nullptr, 0));
            if (failed(e2))
                e = e2;
            else if (e2 == 0 && (e != 0 || again.real < best.real)) {
                // The second reading wins when the first found nothing or when its distance is
                // smaller.
                best = again;
                e = 0;
            }
        }
        for (int32_t k = 0; k < p && !failed(e); ++k) {
            if (counts[k] == 0) {
                t[k][i] = 1.0;
                continue;
            }
            // These codes are given score 0 without spending another read on them.
            if (best.code == 10 || best.code == 11 || best.code == 12 || best.code >= 0xFFFD) {
                t[k][i] = 0.0;
                continue;
            }
            std::vector<uint16_t> set(codes[k], codes[k] + counts[k]);
            // A literal position also admits its other width, so "A" in the pattern can match a
            // full-width A on the page. Star positions already had both widths added when they
            // were built.
            if (counts[k] == 1 && counterpart(codes[k][0]) != codes[k][0])
                set.push_back(counterpart(codes[k][0]));
            tagCharColor restricted{};
            VUMOOCR_AREA c = cell;
            const uint32_t e3 =
                uint32_t(vda_ocr_char3(image, &c, param, &restricted, set.data(), int32_t(set.size())));
            if (failed(e3)) {
                e = e3;
                break;
            }
            // Both codes are brought to full width first, so a difference in width alone still
            // counts as the same character.
            if (HalfToFull(best.code) == HalfToFull(restricted.code))
                t[k][i] = 1.0;
            else
                t[k][i] =
                    restricted.real == 0 ? double(best.real) : double(best.real) / double(restricted.real);
        }
        if (failed(e)) {
            vda_FreeD1dc(t, p);
            return int32_t(e);
        }
    }
    *table = t;
    return 0;
}

int32_t vda_MakeCorrespondTable(tagCharColor* const* chars, int32_t n, uint16_t* const* codes,
                                const uint32_t* counts, const uint8_t* forward, const uint8_t* backward,
                                int32_t p, int32_t* const* answers, int32_t k, uint32_t patternScore,
                                uint32_t densityScore, int32_t divisor, VDA_CORRESPOND_TABLE** tables,
                                int32_t* tableCount) {
    *tables = nullptr;
    *tableCount = 0;
    if (k <= 0) return 0;
    auto* out = static_cast<VDA_CORRESPOND_TABLE*>(GR_CALLOC(size_t(k), sizeof(VDA_CORRESPOND_TABLE)));
    if (!out) return kNoMemory;
    const size_t np = size_t(std::max(p, 1));
    for (int32_t t = 0; t < k; ++t) {
        VDA_CORRESPOND_TABLE& x = out[t];
        // Column t of the answers is alignment t, so the area covers the characters which that
        // alignment picked.
        vda_NewArea(chars, p, answers, t, divisor, &x.area);
        x.chars = static_cast<tagCharColor**>(GR_CALLOC(size_t(std::max(n, 1)), sizeof(tagCharColor*)));
        x.codes = static_cast<uint16_t*>(GR_CALLOC(np, sizeof(uint16_t)));
        x.forward = static_cast<uint8_t*>(GR_CALLOC(np, 1));
        x.backward = static_cast<uint8_t*>(GR_CALLOC(np, 1));
        x.assign = static_cast<int32_t*>(GR_CALLOC(np, sizeof(int32_t)));
        bool ok = x.chars && x.codes && x.forward && x.backward && x.assign;
        for (int32_t i = 0; ok && i < n; ++i) {
            // Characters are copied because the ones passed in are freed when matchArea returns.
            // Fields not copied here stay zero.
            auto* c = static_cast<tagCharColor*>(GR_CALLOC(1, sizeof(tagCharColor)));
            if (!c) {
                ok = false;
                break;
            }
            c->code = chars[i]->code;
            c->real = chars[i]->real;
            std::memcpy(c->moreCands, chars[i]->moreCands, sizeof c->moreCands);
            c->attribute = chars[i]->attribute;
            c->imageArea = chars[i]->imageArea;
            c->recogArea = chars[i]->recogArea;
            // The count grows with each stored character, so a table abandoned halfway still tells
            // how many it holds.
            x.chars[x.charCount++] = c;
        }
        if (!ok) {
            // The table being built is included in the count, as it may already own arrays and
            // characters.
            vda_FreeCorrespondTable(out, t + 1);
            return kNoMemory;
        }
        for (int32_t q = 0; q < p; ++q) {
            // A position with one code shows that code; one with several, or with none, is shown
            // as a star.
            x.codes[q] = counts[q] == 1 ? codes[q][0] : uint16_t(0x2A);
            x.forward[q] = forward[q];
            x.backward[q] = backward[q];
            // The answers are indexed by position first and alignment second, while a table stores
            // one alignment across its positions.
            x.assign[q] = answers[q][t];
        }
        x.codeCount = p;
        x.positionCount = p;
        x.patternScore = patternScore;
        x.densityScore = densityScore;
    }
    *tables = out;
    *tableCount = k;
    return 0;
}

int32_t vda_MakeChars2(VUMOOCR_AREA rect, tagCharColor* const* chars, int32_t n, tagCharColor*** out,
                       int32_t* outCount) {
    *out = nullptr;
    *outCount = 0;
    std::vector<const tagCharColor*> inside;
    for (int32_t i = 0; i < n; ++i) {
        const tagCharColor* c = chars[i];
        // The centre takes its x from the character rectangle and its y from the second rectangle,
        // the same mix that cellOf uses.
        const int32_t x = (int32_t(c->imageArea.left) + c->imageArea.right) / 2;
        const int32_t y = (int32_t(c->recogArea.top) + c->recogArea.bottom) / 2;
        if (contains(rect, x, y)) inside.push_back(c);
    }
    auto** list =
        static_cast<tagCharColor**>(GR_CALLOC(std::max<size_t>(inside.size(), 1), sizeof(tagCharColor*)));
    if (!list) return kNoMemory;
    for (size_t i = 0; i < inside.size(); ++i) {
        list[i] = static_cast<tagCharColor*>(GR_MALLOC(sizeof(tagCharColor)));
        if (!list[i]) {
            for (size_t k = 0; k < i; ++k)
                GR_FREE(list[k]);
            GR_FREE(list);
            return kNoMemory;
        }
        *list[i] = *inside[i];
    }
    // Exchange sort by left edge on the copied pointers, so the caller's order is left alone:
    // lefts 30, 10, 20 become 10, 20, 30. Its time grows with the square of the count.
    for (size_t j = 0; j < inside.size(); ++j)
        for (size_t k = j + 1; k < inside.size(); ++k)
            if (list[k]->imageArea.left < list[j]->imageArea.left) std::swap(list[j], list[k]);
    *out = list;
    *outCount = int32_t(inside.size());
    return 0;
}

} // extern "C"

namespace {

// The common steps of both matchers once the category list and the position pattern source are known.
struct Pattern {
    uint16_t** codes = nullptr;
    uint32_t* counts = nullptr;
    uint8_t* forward = nullptr;
    uint8_t* backward = nullptr;
    uint32_t positions = 0;
    // The position count must be the one that came with the arrays, since it says how many code
    // lists to free. Depths are not requested by the matchers, so null is passed for them.
    ~Pattern() { vda_FreeCategoryPart(&codes, &counts, &forward, &backward, positions, nullptr); }
};

struct Read {
    tagCharColor** chars = nullptr;
    int32_t count = 0;
    ~Read() {
        for (int32_t i = 0; i < count; ++i)
            GR_FREE(chars[i]);
        GR_FREE(chars);
    }
};

struct Tables {
    // Row count shared by the matrices below. It has to be set before the first of them is stored,
    // or the destructor would free them with 0 rows.
    int32_t p = 0;
    double** d1dc = nullptr;
    // The first three come from vda_d1dc_E3 and the last three from vda_d1dc_E3r; vda_ans4fr joins
    // the six into the first set of answers.
    int32_t** rows[6] = {};
    int32_t** answers[4] = {};
    ~Tables() {
        vda_FreeD1dc(d1dc, d1dc ? p : 0);
        for (int32_t** r : rows)
            vda_FreeMatrix(r, r ? p : 0);
        for (int32_t** a : answers)
            vda_FreeMatrix(a, a ? p : 0);
    }
};

using PatternMaker = int32_t (*)(const void* source, int32_t n, Pattern& pattern);

int32_t matchArea(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param, const VUMOOCR_AREA& rect,
                  tagCharColor* const* refs, int32_t refCount, const uint16_t* set, uint32_t setLength,
                  const void* source, PatternMaker makePattern, int32_t factor, VDA_CORRESPOND_TABLE** tables,
                  int32_t* tableCount) {
    const VUMOOCR_AREA r = vda_SearchRect(image, rect, factor);
    Read read;
    int32_t e = vda_ocr_text3(image, &r, param, &read.chars, &read.count, set, int32_t(setLength));
    if (failed(uint32_t(e))) return e;
    Pattern pattern;
    // The pattern is made after the reading because the number of characters read limits how many
    // positions an open-ended star gets.
    if ((e = makePattern(source, read.count, pattern))) return e;
    Tables t;
    const int32_t p = int32_t(pattern.positions), n = read.count;
    t.p = p;
    e = vda_make_d1dc(image, param, read.chars, n, refs, refCount, pattern.codes, pattern.counts, p, r,
                      &t.d1dc);
    if (failed(uint32_t(e))) return e;
    if (!t.d1dc) return 0;
    uint32_t patternScore = 0, densityScore = 0;
    int32_t k[4] = {};
    if ((e = vda_d1dc_E3(t.d1dc, p, n, read.chars, &t.rows[0], &t.rows[1], &t.rows[2]))) return e;
    if ((e = vda_d1dc_E3r(t.d1dc, p, n, read.chars, &t.rows[3], &t.rows[4], &t.rows[5]))) return e;
    if ((e = vda_ans4fr(p, n, t.rows[0], t.rows[1], t.rows[2], t.rows[3], t.rows[4], t.rows[5], &t.answers[0],
                        &k[0])))
        return e;
    if ((e = vda_ans4_2(t.answers[0], k[0], pattern.codes, pattern.counts, pattern.forward, pattern.backward,
                        p, &t.answers[1], &k[1], &patternScore)))
        return e;
    if ((e = vda_ans4_3_1(t.answers[1], k[1], read.chars, p, &t.answers[2], &k[2], &densityScore))) return e;
    if ((e = vda_ans4_3_3(t.answers[2], k[2], read.chars, p, &t.answers[3], &k[3]))) return e;
    // When the tables cannot be built the result is reported as no tables with status 0, so the
    // caller sees an area without a match and not an error.
    if (k[3] > 0 && vda_MakeCorrespondTable(read.chars, n, pattern.codes, pattern.counts, pattern.forward,
                                            pattern.backward, p, t.answers[3], k[3], patternScore,
                                            densityScore, factor, tables, tableCount) != 0) {
        *tables = nullptr;
        *tableCount = 0;
    }
    return 0;
}

int32_t expressionPattern(const void* source, int32_t n, Pattern& x) {
    return vda_MakeCategoryPart(static_cast<const VUMOOCR_HIER_REGULAR_EXP*>(source), &x.codes, &x.counts,
                                &x.forward, &x.backward, &x.positions, uint32_t(std::max(n, 0)), nullptr);
}

int32_t itemPattern(const void* source, int32_t, Pattern& x) {
    return vda_MakeCategoryPartItem(static_cast<const char*>(source), &x.codes, &x.counts, &x.forward,
                                    &x.backward, &x.positions, nullptr);
}

} // namespace

extern "C" {

int32_t matching_area_regular_expression(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                                         const VUMOOCR_AREA* rect, tagCharColor* const* refs,
                                         int32_t refCount, const VUMOOCR_HIER_REGULAR_EXP* area, int32_t,
                                         int32_t factor, VDA_CORRESPOND_TABLE** tables, int32_t* tableCount) {
    // Tells whether a pattern has a fixed character. Without one, and with an empty code list,
    // there is nothing to match against and the area is skipped with status 0, leaving the outputs
    // as the caller set them.
    bool literal = false;
    for (int32_t i = 0; area && i < area->elementCount && !literal; ++i)
        for (const char* s = area->elements[i].pattern; s && *s && !literal; ++s)
            literal = *s != '*';
    uint16_t* list = nullptr;
    uint32_t count = 0;
    if (int32_t e = vda_MakeCategory(area, &list, &count)) return e;
    int32_t e = 0;
    if (literal || count > 0)
        e = matchArea(image, param, *rect, refs, refCount, list, count, area, expressionPattern, factor,
                      tables, tableCount);
    GR_FREE(list);
    return e;
}

int32_t matching_area_item(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                           const VUMOOCR_AREA* rect, tagCharColor* const* refs, int32_t refCount,
                           const char* item, int32_t, int32_t factor, VDA_CORRESPOND_TABLE** tables,
                           int32_t* tableCount, int32_t restricted) {
    uint16_t* list = nullptr;
    uint32_t count = 0;
    int32_t e = vda_MakeCategoryItem(item, &list, &count);
    // An item that yields no codes is not matched. With restricted at 0 the reading is free, and
    // the item's characters come into play when the positions are scored.
    if (e == 0 && count > 0)
        e = matchArea(image, param, *rect, refs, refCount, restricted ? list : nullptr,
                      restricted ? count : 0, item, itemPattern, factor, tables, tableCount);
    GR_FREE(list);
    return e;
}

} // extern "C"

VUMOOCR_AREA vda_SearchRect(const VUMOOCR_IMAGE* image, const VUMOOCR_AREA& rect, int32_t factor) {
    const uint32_t f = uint32_t(factor > 0 ? factor : 1);
    // Right and bottom are inclusive, so they move to the last scaled pixel of the original one:
    // with factor 3, left 10 and right 20 become 30 and 3 + 60 - 1 = 62. A factor of 0 or less
    // counts as 1.
    VUMOOCR_AREA r{uint16_t(f * rect.left), uint16_t(f * rect.top), uint16_t(f + f * rect.right - 1),
                   uint16_t(f + f * rect.bottom - 1)};
    // The bounds are those of the recognition rectangle in force, so this must run before a read
    // narrows it.
    r.right = std::min(r.right, image->area.right);
    r.bottom = std::min(r.bottom, image->area.bottom);
    return r;
}
