/*
 * Marks the alphanumeric runs of a line's path and turns the runs that hold a letter into areas of
 * the caller's region record. extractRecogRegion drives the work: it clears the region field of
 * the path's segments, sets it to 1 on runs of two or more letters, digits or symbols, lets
 * setFlagForSpecifiedChar widen those runs, and then gathers the boxes of flagged neighbours. The
 * region field is the state these steps share, so their order matters. Classes are judged by a
 * segment's first candidate alone; the full hypothesis array is searched just for gaps of two
 * characters.
 */
#include "block/Regions.h"

#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"
#include "segment/SearchPath.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Two-byte symbols only; isSymbolCode tests the one-byte symbols as ranges.
constexpr uint16_t kSymbols[] = {
    0x8143, 0x8144, 0x8146, 0x8147, 0x8148, 0x8149, 0x814D, 0x814F, 0x8151, 0x815C, 0x815D, 0x815E, 0x815F,
    0x8162, 0x8165, 0x8166, 0x8167, 0x8168, 0x8169, 0x816A, 0x816B, 0x816C, 0x816D, 0x816E, 0x816F, 0x8170,
    0x8171, 0x8172, 0x817B, 0x8181, 0x8183, 0x8184, 0x818F, 0x8190, 0x8193, 0x8194, 0x8195, 0x8196, 0x8197};

// Codes that may not stand before an alphanumeric run.
constexpr uint16_t kNotBefore[] = {
    0x816B, 0x8173, 0x8175, 0x8177, 0x8179, 0x8182, 0x8185, 0x8186, 0x8188, 0x818F, 0x8190, 0x8191, 0x8192,
    0x8194, 0x8198, 0x8199, 0x819A, 0x819B, 0x819C, 0x819D, 0x819E, 0x819F, 0x81A0, 0x81A1, 0x81A3, 0x81A4,
    0x81A5, 0x81A6, 0x81A7, 0x81A8, 0x81A9, 0x81B8, 0x81B9, 0x81BA, 0x81BB, 0x81BC, 0x81BD, 0x81BE, 0x81BF,
    0x81C8, 0x81C9, 0x81CA, 0x81CB, 0x81CC, 0x81CD, 0x81CE, 0x81DD, 0x81DE, 0x81DF, 0x81E0, 0x81E1, 0x81E2,
    0x81E3, 0x81E4, 0x81E5, 0x81E6, 0x81E7, 0x81E8, 0x81F2, 0x81F4, 0x8740, 0x8741, 0x8742, 0x8743, 0x8744,
    0x8745, 0x8746, 0x8747, 0x8748, 0x8749, 0x874A, 0x874B, 0x874C, 0x874D, 0x874E, 0x874F, 0x8750, 0x8751,
    0x8752, 0x8753, 0x877E, 0x8784, 0x878A, 0x878B, 0x878C, 0x878D, 0x878E, 0x879F, 0x8790, 0x8791, 0x8792,
    0x8793, 0x8794, 0x8795, 0x8796, 0x8797, 0x8798, 0x8799, 0x879A, 0x879B, 0x879C, 0x00A2};

// Codes that may not stand inside a run.
constexpr uint16_t kNotInside[] = {0x8141, 0x8145, 0x8160, 0x8163, 0x8164, 0x817D, 0x817E, 0x8180, 0x8182,
                                   0x8185, 0x8186, 0x818E, 0x81A7, 0x81A8, 0x81A9, 0x81B8, 0x81B9, 0x81BA,
                                   0x81BB, 0x81BC, 0x81BD, 0x81BE, 0x81BF, 0x81C8, 0x81C9, 0x81CB, 0x81CC,
                                   0x81CD, 0x81CE, 0x81DD, 0x81DE, 0x81DF, 0x8775, 0x8784, 0x8790, 0x8791,
                                   0x8796, 0x879B, 0x879C, 0x00A0, 0x00A4, 0x00A5};

// Codes that may not stand after a run.
constexpr uint16_t kNotAfter[] = {0x8141, 0x8142, 0x816C, 0x8174, 0x8176, 0x8178, 0x817A, 0x818E,
                                  0x81F2, 0x81F4, 0x81F5, 0x81F6, 0x875F, 0x8760, 0x8761, 0x8762,
                                  0x8763, 0x8764, 0x8765, 0x8766, 0x8767, 0x8768, 0x8769, 0x8770,
                                  0x8771, 0x8772, 0x8773, 0x8774, 0x00A1, 0x00A3, 0x00A4};

// A linear search, so the tables need no sorted order.
template <size_t N> bool listed(const uint16_t (&list)[N], uint32_t code) {
    return std::find(list, list + N, static_cast<uint16_t>(code)) != list + N;
}

bool inRange(uint32_t c, uint32_t lo, uint32_t hi) {
    return c >= lo && c <= hi;
}

// A segment without candidates gives 0xFFFF, which is outside the alphanumeric class and counts as
// a control code, so it ends a run.
uint16_t bestCode(const SEGINFO* s) {
    return s->row ? candCode(s->row[0]) : 0xFFFF;
}

// Scaled to 0..1000 and truncated, to be compared with the limit of 800 used below. Without
// candidates the certainty is 0, the weakest reading.
int32_t certaintyOf(const SEGINFO* s) {
    return s->row ? static_cast<int32_t>(1000.0 * calc_certainty(s->row)) : 0;
}

// The first range starts at 0x40, which is also in the symbol ranges, so that code satisfies the
// letter condition of a run as well.
bool isLetter(uint32_t c) {
    return inRange(c, 0x40, 0x5A) || inRange(c, 0x61, 0x7A) || inRange(c, 0x8260, 0x829A);
}

// The class whose runs are marked: letters, digits and symbols.
bool isAlnumClass(uint32_t c) {
    return isLetter(c) || isNumCode(c) || isSymbolCode(c);
}

// Accepts null, so the neighbours at both ends of the path need no test of their own.
bool flagged(const SEGINFO* s) {
    return s && s->region == 1;
}

// A neighbour counts as flagged only when it is itself of the alphanumeric class.
bool flaggedAlnum(const SEGINFO* s) {
    return s && isAlnumClass(bestCode(s)) && s->region == 1;
}

} // namespace

extern "C" {

// Clearing the whole record leaves wordCount at 0 and no pointer to the freed array.
void freeRecogRegion(VUMOOCR_RECOG_REGION* region) {
    if (!region) return;
    GR_FREE(region->words);
    std::memset(region, 0, sizeof *region);
}

int32_t isAlphaCode(uint32_t code) {
    code &= 0xFFFF;
    return isLetter(code) ? 1 : 0;
}

int32_t isNumCode(uint32_t code) {
    code &= 0xFFFF;
    return inRange(code, 0x30, 0x39) || inRange(code, 0x824F, 0x8258) ? 1 : 0;
}

int32_t isSymbolCode(uint32_t code) {
    code &= 0xFFFF;
    if (inRange(code, 0x21, 0x2F) || inRange(code, 0x3A, 0x40) || inRange(code, 0x5B, 0x60) ||
        inRange(code, 0x7B, 0x7E))
        return 1;
    return (code & 0xFF) != 0 && listed(kSymbols, code) ? 1 : 0;
}

// Includes 0xFFFF, the value bestCode gives for a segment without candidates; extractRecogRegion
// does not use the box of such a segment as a limit for its margins.
int32_t isControlCode(uint32_t code) {
    code &= 0xFFFF;
    return inRange(code, 10, 12) || inRange(code, 0xFFFD, 0xFFFF) ? 1 : 0;
}

// There is no upper bound, so 0xFFFD to 0xFFFF give 1 here and in isControlCode alike.
int32_t isKanjiCode(uint32_t code) {
    return (code & 0xFFFF) >= 0x889F ? 1 : 0;
}

int32_t isHiraCode(uint32_t code) {
    return inRange(code & 0xFFFF, 0x829F, 0x82F1) ? 1 : 0;
}

int32_t nearAlphaNumSymbolCode(uint32_t code) {
    code &= 0xFFFF;
    if (inRange(code, 10, 12) || isHiraCode(code) || isKanjiCode(code)) return 0;
    return code == 0x8141 || code == 0x8160 || code == 0x817E ? 0 : 1;
}

// In Shift JIS these are all single horizontal strokes, from the long-vowel marks to the kanji for
// one (0x88EA). setFlagForSpecifiedChar lets such a character open a run.
int32_t possibleAlphaNumSymbolCode(uint32_t code) {
    code &= 0xFFFF;
    return code == 0x00B0 || code == 0x815B || code == 0x815C || code == 0x815D || code == 0x817C ||
                   code == 0x88EA
               ? 1
               : 0;
}

// Kanji and kana pass at any position, but only when weakly read: 0x82A0 gives 1 at certainty 750
// and 0 at 800. Other codes ignore the certainty and pass unless the table of their position lists
// them.
int32_t CheckANSCode(uint32_t code, int32_t certainty, int32_t position) {
    code &= 0xFFFF;
    if (code >= 0x889F || inRange(code, 0x829F, 0x82F2) || inRange(code, 0x8340, 0x8396) ||
        inRange(code, 0xA6, 0xDD))
        return certainty < 800 ? 1 : 0;
    if (inRange(code, 10, 12)) return 0;
    switch (position) {
    case 1:
        return listed(kNotBefore, code) ? 0 : 1;
    case 2:
        return listed(kNotInside, code) ? 0 : 1;
    case 3:
        return listed(kNotAfter, code) ? 0 : 1;
    default:
        return 0;
    }
}

int32_t addRegionArea(VUMOOCR_RECOG_REGION* regions, const int16_t* rect) {
    if (!regions || !rect || regions->wordCount < 0 || regions->wordCount == INT32_MAX) return 1;
    const size_t count = static_cast<size_t>(regions->wordCount);
    // The result goes into a separate pointer so that on failure regions still owns its old array
    // and can be freed normally.
    auto* grown = static_cast<VUMOOCR_RECOG_WORD*>(
        GR_REALLOC(regions->words, (count + 1) * sizeof(VUMOOCR_RECOG_WORD)));
    if (!grown) return 1;
    VUMOOCR_RECOG_WORD& w = grown[count];
    std::memset(&w, 0, sizeof w);
    w.left = static_cast<uint16_t>(rect[0]);
    w.top = static_cast<uint16_t>(rect[1]);
    w.right = static_cast<uint16_t>(rect[2]);
    w.bottom = static_cast<uint16_t>(rect[3]);
    regions->words = grown;
    regions->wordCount = static_cast<int32_t>(count + 1);
    return 0;
}

// Sets *found when hypotheses of the alphanumeric class alone can cover, without a gap, the pieces
// from first to the n-th segment of the path (or to its last one if the path is shorter). Returns
// 1 only when memory runs out.
int32_t searchPathBetweenSpecifiedChars(const SEGINFO* hypotheses, int32_t hypothesisCount,
                                        const SEGINFO* first, int32_t n, int32_t* found) {
    *found = 0;
    if (!hypotheses || !first || hypothesisCount <= 0 || n < 1) return 0;
    const SEGINFO* end = first;
    for (int32_t k = 1; k < n && end->next; ++k)
        end = end->next;
    const int32_t a = first->first, b = end->last;
    auto* work = static_cast<SEGINFO*>(GR_MALLOC(sizeof(SEGINFO) * static_cast<size_t>(hypothesisCount)));
    auto* cost = static_cast<int64_t*>(GR_MALLOC(sizeof(int64_t) * static_cast<size_t>(hypothesisCount)));
    if (!work || !cost) {
        GR_FREE(work);
        GR_FREE(cost);
        return 1;
    }
    int32_t m = 0;
    for (int32_t i = 0; i < hypothesisCount; ++i) {
        const SEGINFO& h = hypotheses[i];
        // The class test also drops hypotheses without candidates, which is why row[0] can be read
        // below without a check.
        if (h.first >= a && h.last <= b && isAlnumClass(bestCode(&h))) work[m++] = h;
    }
    // A predecessor has to stand before its successors, because the inner loop looks only at j <
    // i.
    std::qsort(work, static_cast<size_t>(m), sizeof(SEGINFO), sortseginfo);
    for (int32_t i = 0; i < m; ++i) {
        const int64_t own = candDistance(work[i].row[0]);
        // -1 means that no chain from a reaches this hypothesis. With a = 4 and b = 7, the pieces
        // 4-5 and 6-7 join because 5 == 6 - 1, and the second ends at b, so a path is found.
        cost[i] = -1;
        if (work[i].first == a) {
            cost[i] = own;
            continue;
        }
        int64_t best = -1;
        for (int32_t j = 0; j < i; ++j)
            if (cost[j] >= 0 && work[j].last == work[i].first - 1 && (best < 0 || cost[j] < best))
                best = cost[j];
        if (best >= 0) cost[i] = best + own;
    }
    for (int32_t i = 0; i < m; ++i)
        if (work[i].last == b && cost[i] >= 0) *found = 1;
    GR_FREE(work);
    GR_FREE(cost);
    return 0;
}

// One pass from left to right in which p trails q. A flag set at one step is seen by the next, so
// a run can grow to the right as the pass goes on. Characters already flagged are skipped, but
// still become p.
int32_t setFlagForSpecifiedChar(SEGINFO* path, SEGINFO* hypotheses, int32_t hypothesisCount) {
    SEGINFO* p = nullptr;
    for (SEGINFO* q = path; q; p = q, q = q->next) {
        if (q->region == 1) continue;
        SEGINFO* n = q->next;
        const uint16_t code = bestCode(q);
        const int32_t x = certaintyOf(q);
        bool done = false;
        if (flagged(p)) {
            if (flagged(n)) {
                if (CheckANSCode(code, x, 2)) q->region = 1;
                done = true;
            } else if (n && flagged(n->next)) {
                // Two characters between flagged ones are taken together, and only if at least one
                // is weakly read and the hypotheses offer an alphanumeric reading of the same
                // stretch.
                if (x < 800 || certaintyOf(n) < 800) {
                    int32_t found = 0;
                    // A failed search leaves both unflagged.
                    if (searchPathBetweenSpecifiedChars(hypotheses, hypothesisCount, q, 2, &found) == 0 &&
                        found)
                        q->region = n->region = 1;
                }
                done = true;
            }
        }
        if (!done) {
            // From here a neighbour must itself be alphanumeric: a kana that was flagged as a
            // doubtful reading does not pull in further characters.
            const bool pf = flaggedAlnum(p), nf = flaggedAlnum(n);
            // A lone letter or digit behind q joins with it: after a flagged "AB", a kana of
            // certainty 700 followed by a single "7" flags both.
            if (pf && n && isAlnumClass(bestCode(n))) {
                if (CheckANSCode(code, x, 2)) q->region = n->region = 1;
            } else if (pf && !n) {
                if (CheckANSCode(code, x, 3)) q->region = 1;
            } else if (!pf && nf) {
                // Position 1 applies only to the first character of the path; with a character
                // before it, q is tested as standing inside and both are flagged.
                if (p) {
                    if (CheckANSCode(code, x, 2)) q->region = p->region = 1;
                } else if (CheckANSCode(code, x, 1)) {
                    q->region = 1;
                }
            }
        }
        // A stroke at the start of the path, or after a surely read kanji, opens a run with the
        // alphanumeric character behind it, even if that one stood alone.
        if (q->region != 1 && possibleAlphaNumSymbolCode(code)) {
            const bool d = !p || (certaintyOf(p) >= 800 && bestCode(p) > 0x889E);
            if (n && isAlnumClass(bestCode(n)) && d) q->region = n->region = 1;
        }
    }
    return 0;
}

int32_t extractRecogRegion(SEGINFO* path, SEGINFO* hypotheses, int32_t hypothesisCount,
                           VUMOOCR_RECOG_REGION* regions) {
    if (!regions) return 0;
    for (SEGINFO* s = path; s; s = s->next)
        s->region = 0;
    for (SEGINFO* s = path; s;) {
        SEGINFO* e = s;
        int32_t length = 0;
        while (e && isAlnumClass(bestCode(e))) {
            ++length;
            e = e->next;
        }
        if (length >= 2)
            for (SEGINFO* t = s; t != e; t = t->next)
                t->region = 1;
        // When no run starts at s, e is still s, so the loop must step on by itself.
        s = length ? e : s->next;
    }
    setFlagForSpecifiedChar(path, hypotheses, hypothesisCount);

    int16_t area[4] = {0, 0, 0, 0};
    int32_t limitTop = 0, limitBottom = 0, chars = 0;
    bool letter = false;
    int32_t previousRight = 0;
    for (SEGINFO* s = path; s; s = s->next) {
        const uint16_t code = bestCode(s);
        if (s->region == 1) {
            if (chars == 0) {
                area[0] = s->left;
                area[1] = s->top;
                area[2] = s->right;
                area[3] = s->bottom;
                // Widens the left side by up to 4 pixels without touching the previous character:
                // with b = 20 and left = 30 the area starts at 26, with b = 28 at 29. 0 stands for
                // no usable neighbour.
                const int32_t b = previousRight;
                if (b != 0 && b + 1 < s->left)
                    area[0] = static_cast<int16_t>(s->left - std::min(s->left - b - 1, 4));
                limitTop = s->space[1];
                limitBottom = s->space[3];
            } else {
                area[0] = std::min(area[0], s->left);
                area[1] = std::min(area[1], s->top);
                area[2] = std::max(area[2], s->right);
                area[3] = std::max(area[3], s->bottom);
                limitTop = std::min<int32_t>(limitTop, s->space[1]);
                limitBottom = std::max<int32_t>(limitBottom, s->space[3]);
            }
            ++chars;
            letter = letter || isLetter(code);
        } else if (chars > 0) {
            // Single characters and runs of digits or symbols alone give no area.
            if (chars > 1 && letter) {
                // The right side grows likewise by up to 4 pixels: area[2] = 50 with the next
                // character at 53 becomes 52.
                if (!isControlCode(code) && s->left - 1 > area[2])
                    area[2] = static_cast<int16_t>(std::min(area[2] + 4, s->left - 1));
                // Two rows of margin above and below, held within the outermost reference rows of
                // the run: top 10 with limit 9 gives 9.
                area[1] = static_cast<int16_t>(std::max(area[1] - 2, limitTop));
                area[3] = static_cast<int16_t>(std::min(area[3] + 2, limitBottom));
                if (addRegionArea(regions, area)) {
                    freeRecogRegion(regions);
                    return 1;
                }
            }
            chars = 0;
            letter = false;
        }
        previousRight = isControlCode(code) ? 0 : s->right;
    }
    // A run that reaches the end of the path is closed here, as no following character triggers
    // the branch above.
    if (chars > 1 && letter && addRegionArea(regions, area)) {
        freeRecogRegion(regions);
        return 1;
    }
    return 0;
}
}
