// Reading recognised-character elements into positions and writing corrected positions back as
// elements. Compiled to Shift_JIS: the literals are the module's codes.
#include "m7alocrl/amnd/Codes.h"
#include "m7alocrl/amnd/Module.h"

#include <algorithm>
#include <cstring>

namespace glyphread::amnd {

namespace {

// Turns recognised elements into positions holding normalised full-width candidates, and turns
// positions back into elements in their original or newly decided widths. On reading, line breaks
// and spaces are not positions of their own but are counted and attached to the next character. On
// writing, those counts are expanded again before it. The origin kept with each candidate carries
// the width from one direction to the other. Positions point into the source elements for boxes
// and leftover candidates, so those elements must outlive them.
constexpr char kVoicedKatakana[] = "ガギグゲゴザジズゼゾダヂヅデドバパビピブプベペボポヴ";
constexpr uint16_t kHalfMark = 0xDE, kHalfSemi = 0xDF, kHalfU = 0xB3;

// A special element: {code, 1}, "ed", certainty 999, boxes zero.
void putSpecial(LANG_ELEMENT* out, int* k, uint16_t code) {
    LANG_ELEMENT& e = out[(*k)++];
    std::memset(&e, 0, sizeof e);
    e.cand[0] = {code, 1};
    e.certainty = 999;
}

int voicedIndex(uint16_t code) {
    // The list is not in code order ("ヴ" last), so it is searched in full.
    for (int i = 0; kVoicedKatakana[2 * i]; ++i)
        if (uint16_t(uint8_t(kVoicedKatakana[2 * i]) << 8 | uint8_t(kVoicedKatakana[2 * i + 1])) == code)
            return i;
    return -1;
}

// Candidates written into an element: at most ten, the rest stays zero.
struct CandWriter {
    LANG_ELEMENT& e;
    int n = 0;
    bool add(uint16_t code, uint32_t distance) {
        if (n >= 10) return false;
        // The distance field has 16 bits, so larger values are held at 65535 instead of wrapping
        // round to a seemingly good small distance.
        e.cand[n++] = {code, uint16_t(std::min<uint32_t>(distance, 0xFFFF))};
        return true;
    }
};

uint16_t otherWidth(uint16_t code) {
    return code < 256 ? han2zen(code) : zen2han(code, 2);
}

void writeRest(CandWriter& w, const CHAR_POS& r, uint16_t first) {
    for (int i = 0; i < r.rest_count && w.n < 10; ++i) {
        const uint16_t c = r.rest[i].code;
        if (c == kLangEd) break;
        // The first candidate is already written, so a repeat of it goes out in its other width:
        // after a first 0x41, another 0x41 becomes 0x8260.
        w.add(c == first ? otherWidth(c) : c, r.rest[i].distance);
    }
}

// write_str: the elements of one position from out[*k] on.
void write_str(LANG_ELEMENT* out, int* k, const CHAR_POS& r) {
    for (int i = 0; i < r.breaks; ++i)
        putSpecial(out, k, kLangCr);
    // An end position yields its line breaks and the end element only; spaces, candidates and
    // separator are passed over.
    if (r.slot[0].code == kLangEND) {
        putSpecial(out, k, kLangEND);
        return;
    }
    for (int i = 0; i < r.full_spaces; ++i)
        putSpecial(out, k, kLangFullSpace);
    for (int i = 0; i < r.half_spaces; ++i)
        putSpecial(out, k, kLangHalfSpace);

    const Slot& s0 = r.slot[0];
    // One-byte half width needs two elements for a voiced katakana, a base and a mark. With origin
    // kFromHalfVoiced the pair stays one code and takes the other branch.
    const int vi = s0.origin == kFromHalf ? voicedIndex(s0.code) : -1;
    if (vi >= 0) {
        // From index 15 the list alternates voiced and semi-voiced, so even indexes above 15 are
        // semi-voiced. In Shift_JIS the plain letter lies one code before the voiced and two
        // before the semi-voiced: "パ" 0x8370 - 2 is "ハ", giving 0xCA. "ヴ" at 25 does not follow
        // "ウ" and needs its own constant.
        const bool semi = vi > 15 && vi % 2 == 0;
        const uint16_t base = vi == 25 ? kHalfU : zen2han(uint16_t(s0.code - (semi ? 2 : 1)), 1);
        LANG_ELEMENT& b = out[(*k)++];
        std::memset(&b, 0, sizeof b);
        CandWriter wb{b};
        wb.add(base, uint32_t(s0.distance));
        for (int i = 0; i < r.rest_count && wb.n < 10; ++i) {
            const uint16_t c = r.rest[i].code;
            if (c == kLangEd) break;
            wb.add(semi && c == base ? han2zen(c) : c, r.rest[i].distance);
        }
        b.certainty = r.certainty;
        if (r.box_a) b.rect = *r.box_a;
        if (r.box_b) b.rect2 = *r.box_b;
        LANG_ELEMENT& m = out[(*k)++];
        std::memset(&m, 0, sizeof m);
        CandWriter wm{m};
        const uint32_t md = r.mark ? r.mark->cand[0].distance : uint32_t(s0.distance);
        wm.add(semi ? kHalfSemi : kHalfMark, md);
        // Both marks are offered at the same distance, the fitting one first, so the element keeps
        // the rival reading.
        wm.add(semi ? kHalfMark : kHalfSemi, md);
        if (r.mark)
            for (int i = 1; i < 10 && r.mark->cand[i].code != kLangEd; ++i)
                wm.add(r.mark->cand[i].code, r.mark->cand[i].distance);
        m.certainty = r.certainty;
        if (r.mark) {
            m.rect = r.mark->rect;
            m.rect2 = r.mark->rect2;
        } else {
            m.rect = b.rect;
            m.rect2 = b.rect2;
        }
    } else {
        LANG_ELEMENT& e = out[(*k)++];
        std::memset(&e, 0, sizeof e);
        CandWriter w{e};
        // The origins 0, 1 and 2 equal the modes of zen2han, so the origin can be passed straight
        // on to restore the width.
        const uint16_t first = zen2han(s0.code, s0.origin);
        w.add(first, uint32_t(s0.distance));
        for (int i = 1; i < 9 && r.slot[i].code != kLangEd; ++i)
            if (r.slot[i].distance != 0)
                w.add(zen2han(r.slot[i].code, r.slot[i].origin), uint32_t(r.slot[i].distance));
        for (int i = 0; i < 5 && r.dup[i].code != kLangEd; ++i) {
            uint16_t c = zen2han(r.dup[i].code, r.dup[i].origin);
            // A duplicate that would repeat the first candidate is written in the opposite width:
            // half if the first was full, otherwise the full-width code.
            if (c == first) c = s0.origin == kFromFull ? zen2han(r.dup[i].code, 2) : r.dup[i].code;
            w.add(c, uint32_t(r.dup[i].distance));
        }
        writeRest(w, r, first);
        e.certainty = r.certainty;
        if (r.box_a) e.rect = *r.box_a;
        if (r.box_b) e.rect2 = *r.box_b;
        if (r.mark) {
            // Widens both boxes over the mark: the right edge is the mark's, top and bottom take
            // the outer value, and the left edge stays.
            for (VUMOOCR_AREA* box : {&e.rect, &e.rect2}) {
                const VUMOOCR_AREA& mb = box == &e.rect ? r.mark->rect : r.mark->rect2;
                box->right = mb.right;
                box->top = std::min(box->top, mb.top);
                box->bottom = std::max(box->bottom, mb.bottom);
            }
        }
    }
    if (r.separator) putSpecial(out, k, r.separator);
}

} // namespace

// Returns 0 for a filled position, the new count of pending breaks after a break, -1 or the
// pending count after a space, -2 at the end and -3 when a candidate cannot be converted. The
// space counters are added to and read here but not reset, so the caller must clear them after a
// filled position.
int input_ldata(const LANG_ELEMENT* e, CHAR_POS* r, int pending, uint16_t* half, uint16_t* full,
                bool evaluating) {
    // The pattern is the one field that must survive the clearing of the position.
    const uint64_t pattern = r->pattern;
    std::memset(r, 0, sizeof *r);
    r->pattern = pattern;
    const uint16_t c0 = e->cand[0].code;
    if (c0 == kLangFullSpace || c0 == kLangHalfSpace) {
        ++*(c0 == kLangFullSpace ? full : half);
        return pending > 0 ? pending : -1;
    }
    if (c0 == kLangCr) return pending + 1;
    if (c0 == kLangEND) {
        r->breaks = uint16_t(pending);
        r->slot[0] = {kLangEND, 999, kFromFull, 0};
        r->slot[1].code = kLangEd;
        r->box_a = &e->rect;
        r->box_b = &e->rect2;
        return -2;
    }
    r->breaks = uint16_t(pending);
    r->full_spaces = *full;
    r->half_spaces = *half;
    r->certainty = e->certainty;
    const int limit = lim_cand(e);
    int mains = 0, dups = 0, looked = 0;
    for (int k = 0; k < limit && k < 10; ++k) {
        uint16_t code = e->cand[k].code;
        if (code == kLangEd) break;
        looked = k + 1;
        const uint8_t origin = ck_size(&code);
        if (origin == kUnconvertible) return -3;
        const int32_t distance = e->cand[k].distance;
        bool repeated = false;
        for (int m = 0; m < mains; ++m)
            repeated = repeated || r->slot[m].code == code;
        if (repeated) {
            // The same character in another width, such as 0x41 after 0x8260, normalises to one
            // code. It is kept apart so that the lattice does not get the same edge twice.
            r->dup[dups++] = {code, distance, origin, 0};
            if (dups == 4) break;
            continue;
        }
        // Evaluation scales the distance, so 250 costs 250 * 13 / 100 = 32; otherwise the rank
        // counts, so k = 2 costs 26. A candidate as distant as the last main one takes its cost,
        // and neither is preferred.
        uint16_t cost = evaluating ? uint16_t(distance * 100 / 100 * 13 / 100) : uint16_t(13 * k);
        if (mains > 0 && r->slot[mains - 1].distance == distance) cost = r->slot[mains - 1].cost;
        r->slot[mains++] = {code, distance, origin, cost};
        if (mains == 4) break;
    }
    r->slot[mains] = {kLangEd, 0, 0, 0};
    r->dup[dups] = {kLangEd, 0, 0, 0};
    if (!evaluating) {
        // The rest starts behind the last candidate looked at: with 3 read, 7 remain. It points
        // into the element and copies nothing.
        r->rest = e->cand + looked;
        r->rest_count = 10 - looked;
    }
    r->box_a = &e->rect;
    r->box_b = &e->rect2;
    return 0;
}

// An upper bound for one position: the 2 covers a voiced katakana split into base and mark.
int elementsOf(const CHAR_POS& r) {
    return r.breaks + r.full_spaces + r.half_spaces + 2 + (r.separator ? 1 : 0);
}

// Appends from *count on. The buffer needs room for one element more than is counted, because the
// terminator is written behind the last.
void out_put_lattice(LANG_ELEMENT* out, uint16_t* count, const CHAR_POS* positions, int n) {
    int k = *count;
    for (int p = 0; p < n; ++p)
        write_str(out, &k, positions[p]);
    std::memset(&out[k], 0, sizeof out[k]); // "ed" behind, not counted
    *count = uint16_t(k);
}

} // namespace glyphread::amnd
