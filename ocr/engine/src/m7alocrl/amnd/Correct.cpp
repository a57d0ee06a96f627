// Correction and detection of one segment: its candidates as a recognition lattice, the analyser's
// best reading, the chosen candidates moved to the front, the width of each morpheme decided and each
// character's certainty raised or lowered by its word. Compiled to Shift_JIS: the literals are codes.
#include "m7alocrl/amnd/Codes.h"
#include "m7alocrl/amnd/Module.h"

#include "m7alocrl/luce/Lattice.h"
#include "m7alocrl/ozne/Analyser.h"
#include "m7alocrl/qzl/Qzl.h"

#include <cstring>
#include <utility>

using namespace glyphread::morph;

namespace glyphread::amnd {

namespace {

// Corrects a segment by letting a morphological analyser choose among the recognition candidates.
// The positions become a lattice with an edge for each usable candidate, and the analyser's
// morphemes are flattened into characters that carry a class value and a morpheme index. The
// correction step then moves each chosen candidate into slot 0 and settles the width of each
// morpheme. The certainty step runs last, since it judges slot 0 against the remaining slots. A
// nonzero return code from any step ends the work.
constexpr uint16_t code2(const char* s) {
    return uint16_t(uint8_t(s[0]) << 8 | uint8_t(s[1]));
}

constexpr int kUndef = 222;
constexpr char kPunct[] = "、。，．・？！";
// Punctuation that the analysis may put in although recognition did not offer it, because
// get_morph can replace a mark according to the style.
constexpr char kRendered[] = "、。，．";
constexpr char kBrackets[] = "（）［］「」【】";
constexpr char kNumerals[] = "○〇一億九五三四七十千二八百零六";
constexpr char kOneTwoThree[] = "一三二";
constexpr char kParticles[] = "がしぜでとどなにねのはばへもやわをん";
constexpr char kLarge[] = "ＣＫＯＳＶＷＸＺあいうえおつやゆよわアイウエオツヤユヨ";
// Runs parallel to kLarge, entry for entry. Only the end of kLarge is tested during a search, so
// both lists must keep the same length.
constexpr char kSmall[] = "ｃｋｏｓｖｗｘｚぁぃぅぇぉっゃゅょゎァィゥェォッャュョ";

bool inList(uint16_t code, const char* list) {
    for (int i = 0; list[2 * i]; ++i)
        if (code2(list + 2 * i) == code) return true;
    return false;
}

// What the analysis chose, character by character.
struct Collected {
    // The arrays are parallel: entry k of each describes character k, and entries from n on are
    // left over from earlier use.
    uint16_t code[kPositions];
    uint16_t appid[kPositions];
    int value[kPositions];
    int morph[kPositions];
    int n = 0;
};

int32_t analyserCode(QZL_HANDLE* h) {
    int code = 0;
    if (qzl_get_error_message(h, &code) != 0) return kErrSegmentMemory;
    return code ? code : kErrSegmentMemory;
}

// get_morph: the characters of one morpheme with their class value.
int32_t get_morph(QZL_HANDLE* h, LUCE* l, MORPH_OUT* m, MORPH_OUT* prev, int index, uint8_t style,
                  Collected* c) {
    int cat = 0;
    qzl_morph_get_cat_code(m, &cat);
    uint16_t ids[kLuceNodes + 1] = {};
    uint16_t count = 0;
    qzl_morph_get_appid(h, l, m, ids, &count);
    uint16_t codes[kLuceNodes];
    int n = 0;
    // Style 1 keeps the marks as recognised. Style 3 writes "．" and "，", other accepted styles "。"
    // and "、", and style 0 is refused as soon as such a mark turns up.
    if (style != 1 && (cat == 56 || cat == 95)) {
        if (style == 0) return kErrPunctuationStyle;
        codes[n++] = code2(cat == 56 ? (style == 3 ? "．" : "。") : (style == 3 ? "，" : "、"));
    } else {
        unsigned char text[4096];
        unsigned char* end = text;
        qzl_luce_sprint_mcode(h, m, text, &end);
        // The analyser's text is pairs of bytes, high byte first; a single byte left at the end is
        // not read.
        for (const unsigned char* p = text; p + 1 < end && n < kLuceNodes; p += 2)
            codes[n++] = uint16_t(p[0] << 8 | p[1]);
    }
    int lc = 0, sc = 0;
    qzl_morph_get_lc(m, &lc);
    if (prev) qzl_morph_get_sc(prev, &sc);
    const bool connects = lc <= 64 && (!prev || lc != sc);
    // The value tells err_det how to judge the characters: -n for an ordinary word of n
    // characters, 0 or 1 for an undefined morpheme of one or several, n + 100 for category 72, and
    // small positive numbers for special cases. A single character gets -1 when it does not
    // connect to its neighbour.
    int value;
    if (style != 1 && (cat == 56 || cat == 95))
        value = 5;
    else if (cat == kUndef)
        value = n == 1 ? 0 : 1;
    else if (cat == 72)
        value = n + 100;
    else if (n == 1) {
        if (cat == 56 || cat == 94 || cat == 95 || cat == 246)
            value = 3;
        else if (cat == 52)
            value = 7;
        else if (cat == 55)
            value = connects ? 4 : -1;
        else
            value = connects ? 2 : -1;
    } else if (cat == 245 && n == 2)
        value = 6;
    else
        value = -n;
    for (int k = 0; k < n && c->n < kPositions; ++k) {
        c->code[c->n] = codes[k];
        // Morphemes can have more characters than ids, so the first id stands in for the lacking
        // ones, or 0 when there are none.
        c->appid[c->n] = k < count ? ids[k] : (count ? ids[0] : 0);
        c->value[c->n] = value;
        c->morph[c->n] = index;
        ++c->n;
    }
    return 0;
}

// mklat: one edge a candidate slot of each position.
int32_t mklat(const CHAR_POS* positions, int n, LUCE** out) {
    LUCE* l = nullptr;
    if (int rc = luce_create(&l)) return rc;
    // Each position p spans the nodes p to p + 1, so its candidates are parallel edges. A letter
    // beside another letter contributes only its first candidate, which keeps the analyser from
    // rewriting Latin words.
    for (int p = 0; p < n; ++p)
        for (int s = 0;
             s < (latinWordLetter(positions, n, p) ? 1 : 8) && positions[p].slot[s].code != kLangEd; ++s) {
            DNODE* d = nullptr;
            if (int rc = luce_dn_create(l, p, p + 1, &d)) return rc;
            luce_dn_set_code(d, positions[p].slot[s].code);
            luce_dn_set_cost(d, positions[p].slot[s].cost);
            // The id carries the position number through the analysis, so get_morph can read it
            // back for each character.
            luce_dn_set_appid(d, uint16_t(p));
        }
    if (int rc = luce_init_for_parse(l)) return rc;
    *out = l;
    return 0;
}

int slotsUsed(const CHAR_POS& r) {
    int n = 0;
    while (n < 8 && r.slot[n].code != kLangEd)
        ++n;
    return n;
}

// err_cor: the chosen candidate of each position to the front, then the width of each morpheme.
int32_t err_cor(CHAR_POS* positions, const Collected& c, uint16_t mask) {
    static thread_local CHAR_POS out[kPositions];
    int t = 0;
    for (int k = 0; k < c.n; ++k) {
        if (c.appid[k] >= 4096) continue;
        CHAR_POS& r = positions[t];
        const int used = slotsUsed(r);
        int j = 0;
        while (j < used && r.slot[j].code != c.code[k])
            ++j;
        if (j < used) {
            if (j > 0) {
                Slot& a = r.slot[0];
                Slot& b = r.slot[j];
                // The cost stays behind in its slot, because it belongs to the rank and not to the
                // character.
                std::swap(a.code, b.code);
                std::swap(a.distance, b.distance);
                std::swap(a.origin, b.origin);
                // The further back the choice was, the more certainty it gains, since the analyser
                // outvoted the recogniser. Cost 26 gives 2 * 55 = 110; the division comes first,
                // so cost 20 counts as one step and gives 55.
                r.certainty += b.cost / 13 * 55;
                if (r.certainty > 999) r.certainty = 999;
            }
        } else if (inList(c.code[k], kRendered)) {
            const bool hadSecond = used >= 2;
            const Slot first = r.slot[0];
            // The new mark has no distance of its own and borrows the second candidate's, or the
            // first's when there is no second. The former first candidate moves to slot 1 and
            // replaces what stood there.
            r.slot[0] = {c.code[k], hadSecond ? r.slot[1].distance : first.distance,
                         hadSecond ? r.slot[1].origin : first.origin, first.cost};
            r.slot[1] = {first.code, first.distance, first.origin, hadSecond ? r.slot[1].cost : first.cost};
            // With a single candidate, slot 1 held the terminator and has just been overwritten,
            // so a new one must follow.
            if (!hadSecond) r.slot[2] = {kLangEd, 0, 0, 0};
        } else {
            // The lattice held only candidates, so any other character means that analysis and
            // positions no longer match.
            return kErrNotACandidate;
        }
        out[k] = r;
        ++t;
    }
    std::memcpy(positions, out, sizeof(CHAR_POS) * size_t(c.n));
    for (int k = 0; k < c.n;) {
        int e = k;
        while (e < c.n && c.morph[e] == c.morph[k])
            ++e;
        int half = 0, fullw = 0;
        for (int q = k; q < e; ++q)
            (positions[q].slot[0].origin == kFromFull ? fullw : half)++;
        const bool last = e == c.n;
        for (int q = k; q < e; ++q) {
            Slot& s = positions[q].slot[0];
            // The majority decides and a tie goes to full width: two full and two half characters
            // do not enter this branch.
            if (fullw < half) {
                // Only characters that came in full width are changed, and only if the mask allows
                // their half-width form. In the last morpheme kFromHalf makes write_str split
                // voiced katakana into base and mark; elsewhere they stay one two-byte code.
                if (s.origin == kFromFull && check_ctype_half(mask, s.code))
                    s.origin = last ? kFromHalf : kFromHalfVoiced;
            } else if (!last) {
                s.origin = check_ctype(mask, s.code) ? kFromFull : kFromHalfVoiced;
            } else if (e - k >= 2 && q > k) {
                s.origin = check_ctype(mask, s.code) ? kFromFull : kFromHalf;
            }
        }
        k = e;
    }
    return 0;
}

// Other candidates of a position (slots 1 on), distinct from the first when asked.
template <typename F> bool anyOther(const CHAR_POS& r, bool distinct, F f) {
    for (int i = 1; i < 8 && r.slot[i].code != kLangEd; ++i) {
        if (distinct && r.slot[i].code == r.slot[0].code) continue;
        if (f(r.slot[i].code)) return true;
    }
    return false;
}

bool counterparts(uint16_t a, uint16_t b) {
    for (int i = 0; kLarge[2 * i]; ++i) {
        const uint16_t l = code2(kLarge + 2 * i), s = code2(kSmall + 2 * i);
        if ((a == l && b == s) || (a == s && b == l)) return true;
    }
    return false;
}

// ck_data3: every other distinct candidate is the first one's small or large counterpart.
bool onlyCounterparts(const CHAR_POS& r) {
    const uint16_t c0 = r.slot[0].code;
    bool any = false;
    for (int i = 1; i < 8 && r.slot[i].code != kLangEd; ++i) {
        if (r.slot[i].code == c0) continue;
        if (!counterparts(c0, r.slot[i].code)) return false;
        any = true;
    }
    // Without a distinct rival the answer is false, so a lone candidate does not earn the
    // counterpart bonus.
    return any;
}

bool isNumeral(uint16_t c) {
    return ck_code(c) == kClassDigit || inList(c, kNumerals);
}

// Adjusts the caller's delta by how much the other candidates compete, then applies it within
// limits. The kind tells which sort of morpheme the character came from and so which bonuses are
// open to it.
void change_value(CHAR_POS& r, int delta, int kind) {
    const uint16_t c0 = r.slot[0].code;
    const int cls = ck_code(c0);
    const bool single = !anyOther(r, true, [](uint16_t) { return true; });
    // No rival at all is strong evidence: a delta of -40 with kind 2 becomes -40 + 470 = 430. Kind
    // 4, an isolated character beside an unknown one, adds just 90.
    if (single) {
        if (kind == 4)
            delta += 90;
        else if (kind == 1 && cls != kClassDigit && cls != kClassLetter)
            delta += 300;
        else
            delta += 470;
    } else if (inList(c0, kPunct) && !anyOther(r, true, [](uint16_t c) { return inList(c, kPunct); })) {
        delta += 190;
    } else {
        auto noOther = [&](int k) {
            return !anyOther(r, false, [k](uint16_t c) { return ck_code(c) == k; });
        };
        switch (cls) {
        case kClassDigit:
            if (kind == 0 && noOther(kClassDigit)) delta += 60;
            break;
        case kClassLetter:
            if (noOther(kClassLetter))
                delta += 60;
            else if (kind == 0 && onlyCounterparts(r))
                delta += 400;
            break;
        case kClassHiragana:
            // This bonus and the next exclude each other: a small or large counterpart is itself
            // hiragana, so noOther fails whenever this one applies.
            if ((kind == 0 || kind == 2) && onlyCounterparts(r)) delta += 400;
            if (noOther(kClassHiragana)) delta += 180;
            break;
        case kClassKatakana:
            if (kind == 0) {
                if (noOther(kClassKatakana))
                    delta += 500;
                else if (onlyCounterparts(r))
                    delta += 400;
            } else if (kind == 1 && noOther(kClassKatakana)) {
                delta += 60;
            }
            break;
        case kClassKanji:
            // These three differ only in their strokes, so one of them rivalled by another is
            // lowered whatever the word says.
            if (inList(c0, kOneTwoThree) &&
                anyOther(r, true, [](uint16_t c) { return inList(c, kOneTwoThree); }))
                delta -= 300;
            else if (kind == 2 && anyOther(r, true, [](uint16_t c) { return ck_code(c) == kClassKanji; }))
                delta -= 50;
            break;
        default:
            break;
        }
    }
    // A character already above 900 is not raised further, yet it can still be lowered.
    if (r.certainty >= 901 && delta > 0) delta = 0;
    r.certainty += delta;
    if (r.certainty < 0) r.certainty = 1;
    if (r.certainty > 999) r.certainty = 999;
}

// err_det: each character's certainty by the class of its morpheme.
int32_t err_det(CHAR_POS* positions, const Collected& c) {
    // The order from left to right matters: afterSure reads the previous character's certainty
    // after this loop has already adjusted it.
    for (int k = 0; k < c.n; ++k) {
        CHAR_POS& r = positions[k];
        const uint16_t code = r.slot[0].code;
        const int cls = ck_code(code);
        const int v = c.value[k];
        const int next = k + 1 < c.n ? c.value[k + 1] : 0;
        const bool hasNext = k + 1 < c.n;
        const bool afterSure = k > 0 && positions[k - 1].certainty > 900;
        if (v <= -2) {
            const int n = -v;
            bool hira = false, kanji = false;
            // Looks at the whole morpheme, so that each of its characters gets the same judgement
            // on mixed writing.
            for (int q = 0; q < c.n; ++q)
                if (c.morph[q] == c.morph[k]) {
                    hira = hira || ck_code(positions[q].slot[0].code) == kClassHiragana;
                    kanji = kanji || ck_code(positions[q].slot[0].code) == kClassKanji;
                }
            int d;
            if (code == code2("（") || code == code2("）"))
                d = 250 * n;
            else if (hira && kanji)
                d = 220 * n;
            else
                d = cls == kClassHiragana ? 125 * n : cls == kClassLetter ? 50 * n : 150 * n;
            change_value(r, d, 0);
        } else if (v == 0 || v == 3) {
            int d;
            if (inList(code, kBrackets))
                d = -60;
            else if (cls == kClassHiragana && (k == 0 || afterSure))
                d = -800;
            else if (cls == kClassLetter)
                d = -460;
            else if (cls == kClassKatakana)
                d = -260;
            else
                d = -160;
            change_value(r, d, 3);
        } else if (v == 1) {
            // Undefined runs are common for names and codes, so a non-letter with certainty 990 or
            // more is left alone.
            if (cls == kClassLetter || r.certainty < 990) change_value(r, -100, 1);
        } else if (v == 2) {
            if (inList(code, kPunct)) {
                change_value(r, -100, 2);
            } else if (hasNext && next == -1) {
                if (isNumeral(code))
                    change_value(r, anyOther(r, false, isNumeral) ? -40 : 150, 2);
                else
                    change_value(r, 350, 2);
            } else if (cls == kClassKatakana && r.certainty < 750 &&
                       !anyOther(r, true, [](uint16_t) { return true; })) {
                // The character is known to have no rival, so change_value adds 470 and the net
                // change is -40.
                change_value(r, -510, 2);
            } else {
                const bool prevUnknown = k > 0 && (c.value[k - 1] == 1 || c.value[k - 1] == 3);
                const bool nextUnknown = hasNext && (next == 1 || next == 3);
                // Value 1 or 3 on either side means the surroundings were not understood either.
                // The penalty is then larger and kind 4 cuts the bonus for a lone candidate, so
                // that case ends at -160 + 90 = -70.
                if (!prevUnknown && !nextUnknown)
                    change_value(r, -40, 2);
                else
                    change_value(r, -160, 4);
            }
        } else if (v == 4) {
            // Another particle among the candidates could fit the same place in the sentence, so
            // the choice proves little and is lowered.
            change_value(r, anyOther(r, true, [](uint16_t x) { return inList(x, kParticles); }) ? -100 : 150,
                         2);
        } else if (v == 5) {
            // Set directly, because the mark was written by the punctuation style and its rivals
            // say nothing about it.
            r.certainty = 999;
        } else if (v == 6) {
            change_value(r, 190, 0);
        } else if (v == 7) {
            int others = 0;
            bool da = false;
            anyOther(r, true, [&](uint16_t x) {
                ++others;
                // Only the last rival seen is remembered, which is enough because the result is
                // used only when there is exactly one.
                da = x == code2("だ");
                return false;
            });
            change_value(r, others == 1 && da ? 400 : -40, 2);
        } else if (v >= 8 && v <= 100) {
            // get_morph produces no value from 8 to 100, so one here means the two have fallen out
            // of step.
            return kErrMorphemeClass;
        } else if (v == -1) {
            if (afterSure)
                change_value(r, c.value[k - 1] == 101 ? 350 : 100, 2);
            else
                change_value(r, 50, 1);
        } else if (v >= 101) {
            const bool digit = ck_code(code) == kClassDigit;
            const bool numeral = isNumeral(code);
            const bool single = !anyOther(r, true, [](uint16_t) { return true; });
            // A numeral passes when no rival is a numeral of its own sort: a digit is checked
            // against digits, a kanji numeral against kNumerals.
            const bool pass = single || (numeral && !anyOther(r, true, [digit](uint16_t x) {
                                             return digit ? ck_code(x) == kClassDigit : inList(x, kNumerals);
                                         }));
            int d;
            if (pass) {
                int q = k + 1;
                while (q < c.n && c.value[q] == v)
                    ++q;
                // v - 100 is the length of the number. With v = 103 each character gets 300, or
                // 450 when the number is followed by a character of value -1; a segment of one
                // character also takes the higher rate.
                d = ((q < c.n && c.value[q] == -1) || c.n == 1) ? 150 * (v - 100) : 100 * (v - 100);
            } else {
                d = inList(code, kOneTwoThree) ? 0 : 100;
            }
            change_value(r, d, 0);
        }
    }
    return 0;
}

} // namespace

// Runs the whole correction on a segment and updates *n to the number of characters the analysis
// returned. The cost is written only for the evaluating driver, so other callers must not read it.
int32_t err_cor_det(CHAR_POS* positions, int* n, const CorrectionSettings& settings, QZL_HANDLE* h,
                    Driver driver, int32_t* cost) {
    if (qzl_parse_initialize(h) != 0) return analyserCode(h);
    LUCE* l = nullptr;
    if (const int32_t rc = mklat(positions, *n, &l)) return rc;
    uint16_t length = 0;
    luce_get_length(l, &length);
    MORPH_OUT* list = nullptr;
    if (qzl_analyze_luce_with_retry(h, l, length, &list) != 0) return analyserCode(h);
    static thread_local Collected c;
    c.n = 0;
    MORPH_OUT* node = nullptr;
    MORPH_OUT* prev = nullptr;
    qzl_get_first_morph(h, list, &node);
    for (int index = 0; node; ++index) {
        int special = 0;
        qzl_morph_is_special(node, &special);
        if (!special)
            if (const int32_t rc = get_morph(h, l, node, prev, index, settings.punctuation, &c)) return rc;
        // Special nodes also become prev and use up an index. The index need only differ between
        // morphemes, so gaps do no harm.
        prev = node;
        MORPH_OUT* next = nullptr;
        qzl_get_next_morph(h, node, &next);
        node = next;
    }
    if (driver == Driver::Evaluate) qzl_get_accumulated_cost(cost);
    luce_destroy(l);
    if (c.n > *n) c.n = *n; // never more characters than positions
    *n = c.n;
    // err_det relies on slot 0 holding the chosen character, so it may run only after err_cor has
    // succeeded.
    if (const int32_t rc = err_cor(positions, c, settings.type_mask)) return rc;
    return err_det(positions, c);
}

} // namespace glyphread::amnd
