// Verification of item and data occurrences: the neighbourhood of an occurrence read again in the
// text image against its keyword or value pattern, the alignment that overlaps it and starts
// furthest left rewriting it, the keyword area widened over keyword characters not found at either
// end, and the removal of item occurrences offered for verification but not confirmed.
#include <algorithm>
#include <cstring>
#include <vector>

#include "forms/evaluate/EvaluateVerify.h"
#include "forms/evaluate/EvaluateWord.h"
#include "forms/keyword/KeyWord.h"
#include "forms/verifydata/VerifyData.h"
#include "forms/verifydata/VerifyMatch.h"
#include "glyphread/Memory.h"
#include "glyphread/TextImage.h"

namespace {

constexpr int32_t kNoMemory = 0x10001;

bool sameArea(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Edges are inclusive: an area ending at 10 overlaps one that starts at 10.
bool overlaps(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
uint16_t counterpart(uint16_t code) {
    return code >= 256 ? FullToHalf(code) : HalfToFull(code);
}
int32_t centreX(const tagCharColor* c) {
    return (int32_t(c->imageArea.left) + c->imageArea.right) / 2;
}
int32_t centreY(const tagCharColor* c) {
    return (int32_t(c->imageArea.top) + c->imageArea.bottom) / 2;
}
// Works in 64 bits because the square of a coordinate difference can exceed 32 bits.
int64_t squared(int64_t x, int64_t y) {
    return x * x + y * y;
}
void widen(VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

// Falls back to 1 when there is no image parameter or no positive factor, so the result can be
// used as a divisor.
int32_t expansionOf(const VUMOOCR_LAYOUT_STRUCTURE* result) {
    return result && result->textImageParam && result->textImageParam->expand > 0
               ? result->textImageParam->expand
               : 1;
}

// What the alignment of one occurrence makes and releases.
struct Alignment {
    VDA_CORRESPOND_TABLE* tables = nullptr;
    int32_t tableCount = 0;
    uint16_t** codes = nullptr;
    uint32_t* counts = nullptr;
    uint32_t positions = 0;
    tagCharColor** chars = nullptr;
    uint32_t charCount = 0;
    uint8_t* forward = nullptr;
    uint8_t* backward = nullptr;
    int32_t p = 0;
    int32_t** answers[3] = {};
    int32_t answerCount[3] = {};
    ~Alignment() {
        vda_FreeCorrespondTable(tables, tableCount);
        vda_FreeCategoryPart(&codes, &counts, nullptr, nullptr, positions, nullptr);
        ewe_FreeChars(chars, int32_t(charCount));
        GR_FREE(forward);
        GR_FREE(backward);
        for (int32_t** a : answers)
            vda_FreeMatrix(a, a ? p : 0);
    }
    // The answers that overlap the occurrence, start furthest left, with unrestricted ends cut.
    int32_t select(int32_t f, const VUMOOCR_AREA& occurrence, uint32_t ratio, bool threshold) {
        if (int32_t e = vda_MakeAns(tables, tableCount, f, &chars, &charCount, &forward, &backward, &p,
                                    &answers[0], &answerCount[0]))
            return e;
        // Both scores of the first table have to reach the ratio: with a ratio of 80, scores of 90
        // and 75 drop all answers. Only the count is cleared, so the destructor still frees the
        // matrix.
        if (threshold && tableCount > 0 && (tables[0].patternScore < ratio || tables[0].densityScore < ratio))
            answerCount[0] = 0;
        if (int32_t e = vda_ans4_3_4(answers[0], answerCount[0], chars, p, f, occurrence, &answers[1],
                                     &answerCount[1]))
            return e;
        if (int32_t e = vda_ans4_4(answers[1], answerCount[1], chars, p, f, &answers[2], &answerCount[2]))
            return e;
        return vda_ans4_5(answers[2], answerCount[2], chars, p, f, occurrence, counts);
    }
};

int32_t verifyItems(const VUMOOCR_RECOGNIZE_PARAM* param, VUMOOCR_LAYOUT_STRUCTURE* result,
                    tagCharColor* const* textChars, int32_t textCount, const VUMOOCR_AREA* exclusions,
                    int32_t exclusionCount, EXT_ITEM_DEF* item, int32_t* flags, int32_t restricted,
                    const int32_t* cells);

void releaseOccurrence(EXT_EXTRACT_INFO& x) {
    GR_FREE(x.chars);
    GR_FREE(x.cand);
    GR_FREE(x.k_pat);
    GR_FREE(x.r_pat);
}

} // namespace

extern "C" {

// Compacts the occurrences in place, dropping those whose flag is still 1 or more. Flags 0, 1, 0
// keep slot 0, release slot 1 and move slot 2 into slot 1, leaving a count of 2. The flags
// themselves are not moved, so afterwards they no longer line up with the occurrences.
int32_t ewe_DeleteItemExtractInfoFlag(EXT_ITEM_DEF* item, const int32_t* flags) {
    if (!item || !flags) return 0;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < item->extractCount; ++i) {
        if (flags[i] >= 1) {
            releaseOccurrence(item->extracts[i]);
            continue;
        }
        item->extracts[kept++] = item->extracts[i];
    }
    // The moved entries were copied with their pointers, so the old tail is blanked to keep two
    // slots from holding the same arrays.
    for (uint32_t i = kept; i < item->extractCount; ++i)
        item->extracts[i] = EXT_EXTRACT_INFO{};
    item->extractCount = kept;
    return 0;
}

// Rewrites the occurrence from the first answer column: a position with one allowed code is a
// literal, any other is a variable part. The found characters are copied in pattern order, while
// the marks in k_pat are updated and the scores recomputed. It does nothing without an answer or
// when the new area equals the old one.
int32_t ewe_SetExtractInfo(tagCharColor* const* chars, uint16_t* const* codes, const uint32_t* counts,
                           int32_t p, int32_t* const* answers, int32_t answerCount, int32_t factor,
                           EXT_EXTRACT_INFO* o) {
    if (answerCount <= 0 || !answers || p <= 0) return 0;
    const int32_t f = factor > 0 ? factor : 1;
    VUMOOCR_AREA area{};
    vda_NewArea(chars, p, answers, 0, f, &area);
    if (sameArea(area, o->area)) return 0;
    o->area = area;
    o->e_area = area;
    uint32_t m = 0;
    // Only found positions get a slot, so num can be smaller than the number of pattern positions
    // p.
    for (int32_t q = 0; q < p; ++q)
        if (answers[q][0] >= 0) ++m;
    GR_FREE(o->chars);
    GR_FREE(o->cand);
    GR_FREE(o->r_pat);
    o->num = m;
    o->r_pat_len = m;
    o->w_num = 0;
    o->chars = static_cast<tagCharColor**>(GR_CALLOC(std::max<uint32_t>(m, 1), sizeof(tagCharColor*)));
    o->cand = static_cast<int32_t*>(GR_CALLOC(std::max<uint32_t>(m, 1), sizeof(int32_t)));
    o->r_pat = static_cast<int32_t*>(GR_CALLOC(std::max<uint32_t>(m, 1), sizeof(int32_t)));
    if (!o->chars || !o->cand || !o->r_pat) {
        o->rate = o->density = 1.0f;
        return kNoMemory;
    }
    int32_t j = 0, literals = 0, matched = 0, counter = 0, span = 0;
    bool previousLiteral = false, started = false;
    uint32_t slot = 0;
    // An empty k_pat makes this -1, and the range checks on j then prevent any write to it.
    const int32_t last = int32_t(o->k_pat_len) - 1;
    for (int32_t q = 0; q < p; ++q) {
        const bool literal = counts[q] == 1;
        const int32_t k = answers[q][0];
        if (literal) {
            if (q > 0) {
                // j follows k_pat while q follows the positions, and the two can differ in length
                // because a variable part may span several positions. The next literal is found by
                // skipping entries of 2. With k_pat 1, 2, 1 and the positions literal, variable,
                // variable, literal, j runs 0, 1, 1, 2.
                int32_t next = j + 1;
                while (next <= last && o->k_pat[next] == 2)
                    ++next;
                j = next <= last ? next : last;
            }
            ++literals;
            // counter numbers the literals from the first one found, and span keeps its value at
            // the last one found, so misses outside that stretch do not count against the density.
            if (started) ++counter;
            if (k < 0) {
                if (o->k_pat && j >= 0 && j <= last) o->k_pat[j] = 0;
            } else {
                if (o->k_pat && j >= 0 && j <= last) o->k_pat[j] = 1;
                ++matched;
                if (!started) {
                    started = true;
                    counter = 1;
                }
                span = counter;
            }
        } else if (previousLiteral && q > 0) {
            // Only the first variable position after a literal moves j on; the rest of the run
            // stays on the same entry.
            ++j;
        }
        previousLiteral = literal;
        if (k < 0) continue;
        auto* c = static_cast<tagCharColor*>(GR_MALLOC(sizeof(tagCharColor)));
        if (!c) {
            o->w_num = 0;
            o->rate = o->density = 1.0f;
            return kNoMemory;
        }
        *c = *chars[k];
        // The text image is enlarged by f, so the copy is brought back to page scale. The division
        // truncates: 31 at a factor of 2 becomes 15.
        c->imageArea = {uint16_t(c->imageArea.left / f), uint16_t(c->imageArea.top / f),
                        uint16_t(c->imageArea.right / f), uint16_t(c->imageArea.bottom / f)};
        c->recogArea = {uint16_t(c->recogArea.left / f), uint16_t(c->recogArea.top / f),
                        uint16_t(c->recogArea.right / f), uint16_t(c->recogArea.bottom / f)};
        // Index 0 stands for the character's own code and n for moreCands[n - 1]. It also stays 0
        // when none of the ten codes fits the position.
        int32_t index = 0;
        for (int32_t n = 0; n < 10 && index == 0; ++n) {
            const uint16_t code = n == 0 ? c->code : c->moreCands[n - 1].code;
            for (uint32_t l = 0; l < counts[q]; ++l)
                if (codes[q][l] == code || codes[q][l] == counterpart(code)) {
                    index = n;
                    break;
                }
            if (index) break;
        }
        o->chars[slot] = c;
        o->cand[slot] = index;
        // Uses the same coding as k_pat, with 1 for a found literal and 2 for a variable part;
        // w_num counts the latter.
        o->r_pat[slot] = literal ? 1 : 2;
        if (!literal) ++o->w_num;
        ++slot;
    }
    // For five literals of which only the second and fourth are found, rate is 2/5 and density
    // 2/3, since the span runs from the second to the fourth. Without literals the rate is 1, and
    // without a match the density is 1.
    o->rate = literals ? float(matched) / float(literals) : 1.0f;
    o->density = matched && span ? float(matched) / float(span) : 1.0f;
    return 0;
}

// Starts e_area from the plain area and may then widen it by page characters lying where empty
// slots of the occurrence would fall. It goes on only if k_pat has at least three entries and the
// first is marked as not found.
int32_t ewe_SetKeyWordAreaExtend(const VUMOOCR_LAYOUT_STRUCTURE* result, const int32_t* cells,
                                 EXT_EXTRACT_INFO* o) {
    o->e_area = o->area;
    if (o->k_pat_len < 3 || !o->k_pat || o->k_pat[0] != 0) return 0;
    int32_t b = -1, e = -1;
    for (uint32_t s = 0; s < o->num; ++s)
        if (o->chars[s]) {
            if (b < 0) b = int32_t(s);
            e = int32_t(s);
        }
    // Two different filled slots are needed to measure the spacing; this test also keeps the
    // division by e - b below from being by zero.
    if (b < 0 || b >= e || !result || result->charCount == 0) return 0;
    const int32_t cb = centreX(o->chars[b]), ce = centreX(o->chars[e]);
    const int32_t cy = (int32_t(o->area.top) + o->area.bottom) / 2;
    // Average step between slots, rounded: centres at 100 and 161 that are three slots apart give
    // (61 + 1) / 3 = 20.
    const int32_t h = (ce - cb + (e - b) / 2) / (e - b);
    // Returns the accepted page character whose centre is closest to the point, or -1 if none is
    // accepted. On equal distance the lower index wins.
    const auto nearest = [&](int32_t x, int32_t y, auto accept) {
        int32_t best = -1;
        int64_t bestDistance = 0;
        for (uint32_t i = 0; i < result->charCount; ++i) {
            const tagCharColor* c = result->chars[i];
            if (!accept(i, c)) continue;
            const int64_t d = squared(centreX(c) - x, centreY(c) - y);
            if (best < 0 || d < bestDistance) {
                best = int32_t(i);
                bestDistance = d;
            }
        }
        return best;
    };
    const auto any = [](uint32_t, const tagCharColor*) { return true; };
    // m and n are the page characters closest to the first and last filled slots. They cannot be
    // -1, because charCount is not 0 here and the filter accepts everything.
    const int32_t m = result->charCount >= 2 ? nearest(cb, cy, any) : 0;
    const int32_t n = result->charCount >= 2 ? nearest(ce, cy, any) : 0;
    const int32_t rowCell = cells ? cells[m] : 0;
    // A hit has to touch the horizontal window and the height of the occurrence and, when cells
    // are given, lie in the same cell as m. This keeps the area from growing into a neighbouring
    // cell.
    const auto search = [&](int32_t lo, int32_t hi, int32_t x) {
        return nearest(x, cy, [&](uint32_t i, const tagCharColor* c) {
            return (!cells || cells[i] == rowCell) && int32_t(c->imageArea.right) >= lo &&
                   int32_t(c->imageArea.left) <= hi && c->imageArea.top <= o->area.bottom &&
                   c->imageArea.bottom >= o->area.top;
        });
    };
    // Tries the farthest empty slot first, so one hit covers the nearer slots too. With cb at 100,
    // a step of 20 and the right edge of m at 108, s = 2 searches from 60 to 68, nearest to 60.
    for (int32_t s = b; s >= 1; --s) {
        const int32_t hit =
            search(cb - s * h, int32_t(result->chars[m]->imageArea.right) - s * h, cb - s * h);
        if (hit >= 0) {
            widen(o->e_area, result->chars[hit]->imageArea);
            break;
        }
    }
    // Mirrors the search to the right, with the window running from the left edge of n to the last
    // centre, both moved by s steps.
    if (uint32_t(e + 1) < o->num)
        for (int32_t s = int32_t(o->num) - 1 - e; s >= 1; --s) {
            const int32_t hit =
                search(int32_t(result->chars[n]->imageArea.left) + s * h, ce + s * h, ce + s * h);
            if (hit >= 0) {
                widen(o->e_area, result->chars[hit]->imageArea);
                break;
            }
        }
    return 0;
}

// Checks only occurrences whose flag is 1 or more and sets the flag to 0 on confirmation. Flags
// still set afterwards are what ewe_DeleteItemExtractInfoFlag removes, so that call has to come
// later and with the same array.
int32_t ewe_VerifyItemAreaFlag(const VUMOOCR_RECOGNIZE_PARAM* param, VUMOOCR_LAYOUT_STRUCTURE* result,
                               tagCharColor* const* textChars, int32_t textCount,
                               const VUMOOCR_AREA* exclusions, int32_t exclusionCount, EXT_ITEM_DEF* item,
                               int32_t* flags, int32_t restricted, const int32_t* cells) {
    if (!flags) return 0;
    return verifyItems(param, result, textChars, textCount, exclusions, exclusionCount, item, flags,
                       restricted, cells);
}

// Without flags every occurrence that verifyItems accepts is tried, no score limit applies, and
// the keyword area is not extended.
int32_t ewe_VerifyItemArea(const VUMOOCR_RECOGNIZE_PARAM* param, VUMOOCR_LAYOUT_STRUCTURE* result,
                           tagCharColor* const* textChars, int32_t textCount, const VUMOOCR_AREA* exclusions,
                           int32_t exclusionCount, EXT_ITEM_DEF* item) {
    return verifyItems(param, result, textChars, textCount, exclusions, exclusionCount, item, nullptr, 0,
                       nullptr);
}

// Reads each occurrence again against the value pattern and rewrites it if an overlapping answer
// is left. Apart from a failing vda_MakeCategory, which returns at once, an error only moves the
// loop on to the next occurrence, so the value returned reflects the last one handled.
int32_t ewe_VerifyDataArea(const VUMOOCR_RECOGNIZE_PARAM* param, VUMOOCR_LAYOUT_STRUCTURE* result,
                           tagCharColor* const* textChars, int32_t textCount, VUMOOCR_AREA bound,
                           const VUMOOCR_AREA* exclusions, int32_t exclusionCount, EXT_DATA_DEF* data) {
    int32_t e = 0;
    const int32_t f = expansionOf(result);
    VUMOOCR_HIER_REGULAR_EXP area{data->parts, int32_t(data->partCount)};
    // Stays true only if no part contains a character other than '*'; missing and empty patterns
    // do not change it.
    bool wildcard = true;
    for (uint32_t k = 0; k < data->partCount && wildcard; ++k)
        for (const char* s = data->parts[k].pattern; s && *s && wildcard; ++s)
            wildcard = *s == '*';
    for (uint32_t i = 0; i < data->extractCount; ++i) {
        EXT_EXTRACT_INFO& o = data->extracts[i];
        uint16_t* list = nullptr;
        uint32_t count = 0;
        if (int32_t c = vda_MakeCategory(&area, &list, &count)) return c;
        GR_FREE(list);
        // A pattern of nothing but '*' with no category codes gives the alignment nothing to
        // compare, so the occurrence keeps its reading.
        if ((wildcard && count == 0) || ewe_CheckCharsArea(result, &o) == 1) {
            e = 0;
            continue;
        }
        VUMOOCR_AREA search{};
        e = ewe_SetSearchArea(o.area, o.num, bound, exclusions, exclusionCount, result, 2.0f, &search);
        if (e || !result->textImage) continue;
        Alignment a;
        e = matching_area_regular_expression(result->textImage, param, &search, textChars, textCount, &area,
                                             0, f, &a.tables, &a.tableCount);
        if (e) continue;
        // The category part is sized by the first table, so it can only be built when there is
        // one. The two direction arrays it returns are not used here, as select obtains its own.
        if (a.tableCount > 0) {
            uint8_t* fw = nullptr;
            uint8_t* bw = nullptr;
            e = vda_MakeCategoryPart(&area, &a.codes, &a.counts, &fw, &bw, &a.positions,
                                     a.tables[0].charCount, nullptr);
            GR_FREE(fw);
            GR_FREE(bw);
            if (e) continue;
        }
        // No score limit for values: any answer that survives the selection is taken.
        if ((e = a.select(f, o.area, 0, false))) continue;
        if (a.answerCount[2] > 0)
            ewe_SetExtractInfo(a.chars, a.codes, a.counts, a.p, a.answers[2], a.answerCount[2], f, &o);
    }
    return e;
}

} // extern "C"

namespace {

// Serves both item entry points; a non-null flags switches on the filter, the score limit and the
// area extension. Errors inside the loop leave it by break rather than return, so that out is
// still freed at the end.
int32_t verifyItems(const VUMOOCR_RECOGNIZE_PARAM* param, VUMOOCR_LAYOUT_STRUCTURE* result,
                    tagCharColor* const* textChars, int32_t textCount, const VUMOOCR_AREA* exclusions,
                    int32_t exclusionCount, EXT_ITEM_DEF* item, int32_t* flags, int32_t restricted,
                    const int32_t* cells) {
    VUMOOCR_AREA* out = nullptr;
    int32_t outCount = 0;
    if (int32_t e = ewe_SetOutArea(result, &out, &outCount)) return e;
    const int32_t f = expansionOf(result);
    int32_t e = 0;
    for (uint32_t i = 0; i < item->extractCount && !e; ++i) {
        EXT_EXTRACT_INFO& o = item->extracts[i];
        // Only occurrences with tate 0 and lineage 1 are read again. Others keep both their
        // contents and their flag.
        if ((flags && flags[i] < 1) || o.tate != 0 || o.lineage != 1) continue;
        VUMOOCR_AREA bound{};
        int32_t visit = 0;
        if ((e = ewe_SetAreaMulti(result->root, o.area, &bound, &visit))) break;
        // A negative exclusion count is treated as 0, giving an empty list.
        std::vector<VUMOOCR_AREA> excluded(exclusions, exclusions + std::max(exclusionCount, 0));
        // Out areas that overlap the occurrence are left out of the exclusions, since they would
        // otherwise cut its own place from the search.
        for (int32_t k = 0; k < outCount; ++k)
            if (!overlaps(out[k], o.area)) excluded.push_back(out[k]);
        VUMOOCR_AREA search{};
        if ((e = ewe_SetSearchArea(o.area, o.num, bound, excluded.data(), int32_t(excluded.size()), result,
                                   2.0f, &search)))
            break;
        Alignment a;
        // Without a text image nothing can be confirmed: the loop ends with code 0 and the flags
        // stay as they were.
        if (!result->textImage) break;
        if ((e = matching_area_item(result->textImage, param, &search, textChars, textCount, item->keyword, 0,
                                    f, &a.tables, &a.tableCount, restricted)))
            break;
        if (a.tableCount > 0) {
            uint8_t* fw = nullptr;
            uint8_t* bw = nullptr;
            if ((e = vda_MakeCategoryPartItem(item->keyword, &a.codes, &a.counts, &fw, &bw, &a.positions,
                                              nullptr)))
                break;
            GR_FREE(fw);
            GR_FREE(bw);
        }
        // A negative answer_rate is raised to 0 before the cast, because as an unsigned number -1
        // would become a limit that no score could reach.
        if ((e = a.select(f, o.area, uint32_t(std::max(item->answer_rate, 0)), flags != nullptr))) break;
        if (a.answerCount[2] > 0) {
            e = ewe_SetExtractInfo(a.chars, a.codes, a.counts, a.p, a.answers[2], a.answerCount[2], f, &o);
            // The extension has to follow the rewrite, as it starts from the new area and the
            // refreshed k_pat marks.
            if (!e && flags) e = ewe_SetKeyWordAreaExtend(result, cells, &o);
            // An answer that leaves the area unchanged also confirms the occurrence, since
            // ewe_SetExtractInfo returns 0 in that case. After an error the flag stays set.
            if (!e && flags) flags[i] = 0;
        }
    }
    GR_FREE(out);
    return e;
}

} // namespace
