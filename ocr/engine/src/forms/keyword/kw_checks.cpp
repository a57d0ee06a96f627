// Checks that drop implausible answers of the consistency estimation (uneven pitch, foreign
// characters, too few positions, congruent areas), and the answers' rectangles.
#include <algorithm>
#include <cstdlib>

#include "forms/extractword/ExtRecords.h"
#include "forms/keyword/KeyWord.h"
#include "glyphread/Memory.h"

namespace {

// Judges the answers found for a keyword, an answer being one chosen character, or -1, per
// position. Rejecting an answer means setting its score to 0; the slot stays, so answer indices
// remain valid across all the checks, and later steps skip scores of 0 or less. SetKeyWordArea
// must run before the checks on areas and before the extension, because they read the rectangles
// it makes. Horizontal and vertical text share their code through Axes, which swaps the
// coordinates.
constexpr int32_t kNoMemory = 0x10001;

const VUMOOCR_AREA& areaOf(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t character) {
    return result->chars[character]->imageArea;
}

// Tells whether a character fills one of the answer's positions, so that it is not counted as
// foreign to it.
bool chosenBy(const KW_MATCH_INFO& w, int32_t answer, int32_t character) {
    for (int32_t p = 0; p < w.pos_no; ++p)
        if (w.pos[p].chosen_label[answer] == character) return true;
    return false;
}

VUMOOCR_AREA unite(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Bounds are inclusive: rectangles sharing only an edge coordinate already touch.
bool touches(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Swapped axes for the vertical forms: x runs along the line.
struct Axes {
    bool vertical;
    int32_t lo(const VUMOOCR_AREA& a) const { return vertical ? a.top : a.left; }
    int32_t hi(const VUMOOCR_AREA& a) const { return vertical ? a.bottom : a.right; }
    int32_t acrossLo(const VUMOOCR_AREA& a) const { return vertical ? a.left : a.top; }
    int32_t acrossHi(const VUMOOCR_AREA& a) const { return vertical ? a.right : a.bottom; }
};

// Rejects answers whose characters do not sit on one line or whose spacing changes too much. The
// spacing of two consecutive filled positions is compared with the spacing of the pair before, so
// at least three filled positions are needed for the pitch test to act. An answer without a filled
// position is rejected too; one with a single filled position passes.
void checkLayout(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records, int32_t count, Axes ax) {
    const double m = g_word_character_interval_margin;
    for (int32_t r = 0; r < count; ++r) {
        KW_MATCH_INFO& w = records[r];
        for (int32_t a = 0; a < w.cand_no; ++a) {
            int32_t prev = -1, step = 0, q = 0;
            bool havePitch = false, drop = false;
            for (int32_t p = 0; p < w.pos_no && !drop; ++p) {
                const int32_t c = w.pos[p].chosen_label[a];
                // Counts positions since the last filled one, including empty ones, so that a gap
                // in the answer is spread over the positions it covers.
                ++step;
                if (c < 0) continue;
                if (prev >= 0) {
                    const VUMOOCR_AREA &e = areaOf(result, prev), &l = areaOf(result, c);
                    // Characters with no common extent across the line lie on different lines, so
                    // the answer is given up at once.
                    if (ax.acrossHi(l) < ax.acrossLo(e) || ax.acrossHi(e) < ax.acrossLo(l)) {
                        drop = true;
                        break;
                    }
                    // Sums of both edges are twice the centre, hence the factor 2 in the divisor.
                    // Centres 100 and 160 with one empty position between them have step 2, so the
                    // pitch is 120 / 4 = 30.
                    const int32_t pitch = ((ax.lo(l) + ax.hi(l)) - (ax.lo(e) + ax.hi(e))) / (2 * step);
                    if (havePitch) {
                        // The larger pitch may be at most the margin times the smaller. A pitch of
                        // 0 would make that product 0 and reject any other pitch, so the larger
                        // one is then compared with the margin itself.
                        if (pitch < q)
                            drop = pitch == 0 ? q > m : q > pitch * m;
                        else
                            drop = q == 0 ? pitch > m : pitch > q * m;
                    }
                    // The comparison moves on with the latest pitch, so a slow drift over many
                    // characters is accepted while a sudden jump is not.
                    q = pitch;
                    havePitch = true;
                }
                prev = c;
                step = 0;
            }
            if (prev < 0 || drop) w.cand_score[a] = 0;
        }
    }
}

// Rejects answers with too many characters not belonging to them between two consecutive filled
// positions. The count starts anew for the next pair, so the limit applies to a gap, not to the
// whole answer.
void checkUnnecessary(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records, int32_t count,
                      bool multi, int32_t kind, Axes ax) {
    for (int32_t r = 0; r < count; ++r) {
        KW_MATCH_INFO& w = records[r];
        for (int32_t ans = 0; ans < w.cand_no; ++ans) {
            if (w.cand_score[ans] <= 0) continue;
            int32_t prev = -1, skipped = 0;
            bool drop = false;
            for (int32_t p = 0; p < w.pos_no && !drop; ++p) {
                const int32_t c = w.pos[p].chosen_label[ans];
                if (c < 0) {
                    ++skipped;
                    continue;
                }
                if (prev >= 0) {
                    const VUMOOCR_AREA &a = areaOf(result, prev), &b = areaOf(result, c);
                    // With multi set, a pair whose second character lies wholly beyond the first
                    // across the line counts as a line change, and the space between the lines is
                    // searched instead of the space between the characters.
                    const bool lineBreak = multi && ax.acrossHi(a) < ax.acrossLo(b);
                    int32_t foreign = 0;
                    for (uint32_t i = 0; i < result->charCount && !drop; ++i) {
                        if (chosenBy(w, ans, int32_t(i))) continue;
                        const tagCharColor* ch = result->chars[i];
                        // With a kind other than 0, characters that belong to no row are left out
                        // of the count.
                        if (kind != 0 && !ch->row) continue;
                        const VUMOOCR_AREA& x = ch->imageArea;
                        bool in;
                        if (lineBreak) {
                            // Between the two lines, over the union of the two characters' spans.
                            const int32_t lo = std::min(ax.lo(a), ax.lo(b)),
                                          hi = std::max(ax.hi(a), ax.hi(b));
                            // Bounds are inclusive, hence the + 1. A character at 10 to 19 against
                            // a span from 15 to 40 overlaps by 5 of its width of 10, and counts as
                            // foreign if the configured share is 0.5 or less.
                            const int32_t overlap = std::min(hi, ax.hi(x)) - std::max(lo, ax.lo(x)) + 1;
                            const int32_t width = ax.hi(x) - ax.lo(x) + 1;
                            in = ax.acrossLo(x) > ax.acrossHi(a) && ax.acrossHi(x) < ax.acrossLo(b) &&
                                 overlap >= g_word_unnecessary_overlap_multi * width;
                        } else {
                            // On one line a character counts when it lies strictly between the two
                            // along the line and meets their common extent across it. One that
                            // overlaps either of them along the line is not counted.
                            const int32_t lo = std::min(ax.acrossLo(a), ax.acrossLo(b));
                            const int32_t hi = std::max(ax.acrossHi(a), ax.acrossHi(b));
                            in = ax.lo(x) > ax.hi(a) && ax.hi(x) < ax.lo(b) && ax.acrossHi(x) >= lo &&
                                 ax.acrossLo(x) <= hi;
                        }
                        if (!in) continue;
                        // Tested before counting, so the limit itself is still allowed. Each empty
                        // position in the gap permits one more character, since it may be a
                        // misread one: with 2 skipped positions and a general limit of 1, three
                        // pass and the fourth rejects. Without a skipped position the separate
                        // limit applies as well.
                        if ((skipped == 0 && foreign >= g_word_unnecessary0_max) ||
                            foreign >= skipped + g_word_unnecessary_max)
                            drop = true;
                        ++foreign;
                    }
                }
                prev = c;
                skipped = 0;
            }
            if (drop) w.cand_score[ans] = 0;
        }
    }
}

// Widens the keyword rectangle of an answer whose first or last position is empty, by the
// character standing where that position is expected. The character's code is not compared, and
// the chosen characters, the score and cand_area stay as they are. At most one character is added,
// looked for at the front first and at the end only if the front gave none.
void extendArea(KW_MATCH_INFO* records, int32_t count, const VUMOOCR_LAYOUT_STRUCTURE* result,
                const int32_t* cell_no, Axes ax) {
    const auto centre = [&](const VUMOOCR_AREA& a) { return (ax.lo(a) + ax.hi(a)) / 2; };
    for (int32_t r = 0; r < count; ++r) {
        KW_MATCH_INFO& w = records[r];
        // Records prepared by SetKeyWordAreaDate have no keyword rectangles and are skipped here.
        if (w.pos_no <= 2 || !w.cand_kw_area) continue;
        for (int32_t ans = 0; ans < w.cand_no; ++ans) {
            if (w.cand_score[ans] <= 0) continue;
            const int32_t last = w.pos_no - 1;
            if (w.pos[0].chosen_label[ans] >= 0 && w.pos[last].chosen_label[ans] >= 0) continue;
            int32_t f = -1, l = -1;
            for (int32_t p = 0; p < w.pos_no; ++p)
                if (w.pos[p].chosen_label[ans] >= 0) {
                    if (f < 0) f = p;
                    l = p;
                }
            if (f < 0 || l == f) continue; // one filled position gives no pitch
            const int32_t d = w.pos[f].chosen_label[ans], g = w.pos[l].chosen_label[ans];
            const VUMOOCR_AREA &da = areaOf(result, d), &ga = areaOf(result, g);
            // Mean pitch between the first and last filled positions; adding half the divisor
            // rounds it. Filled positions 1 and 3 with centres 100 and 161 give (1 + 61) / 2 = 31,
            // where plain division would give 30.
            const int32_t v = ((l - f) / 2 + centre(ga) - centre(da)) / (l - f);
            const VUMOOCR_AREA& rect = w.cand_area[ans];
            const int32_t reference = (ax.acrossLo(rect) + ax.acrossHi(rect)) / 2;
            // The character of d's cell nearest to (x, reference) that passes the test, or -1.
            const auto nearest = [&](int32_t x, auto&& fits) {
                int32_t best = -1;
                int64_t bestDistance = 0;
                for (uint32_t i = 0; i < result->charCount; ++i) {
                    // Stays within the cell of the first filled character, so the rectangle does
                    // not grow into a neighbouring cell. Without cell numbers all characters are
                    // considered.
                    if (cell_no && cell_no[i] != cell_no[d]) continue;
                    const VUMOOCR_AREA& a = areaOf(result, int32_t(i));
                    if (!fits(a) || ax.acrossLo(a) > ax.acrossHi(rect) || ax.acrossHi(a) < ax.acrossLo(rect))
                        continue;
                    // Squared distances are kept in 64 bits, as the squares of page coordinates
                    // could exceed 32.
                    const int64_t dx = centre(a) - x, dy = (ax.acrossLo(a) + ax.acrossHi(a)) / 2 - reference;
                    if (best < 0 || dx * dx + dy * dy < bestDistance) {
                        best = int32_t(i);
                        bestDistance = dx * dx + dy * dy;
                    }
                }
                return best;
            };
            int32_t found = -1;
            // Goes from the outermost empty position inwards and stops at the first hit, so the
            // widest extension is preferred.
            for (int32_t p = 0; p < f && found < 0; ++p) {
                // Distance from the first filled character back to the expected place. With pitch
                // 30, first filled position 2 and p = 0 it is 60, so a centre of 100 leads to a
                // search around 40. For a first character spanning 90 to 110, one fits that starts
                // at 50 or before and ends at 40 or after.
                const int32_t B = v * (f - p);
                found = nearest(centre(da) - B, [&](const VUMOOCR_AREA& a) {
                    return ax.lo(a) + B <= ax.hi(da) && ax.hi(a) >= centre(da) - B;
                });
            }
            // The end is searched the same way, mirrored, from the last position inwards.
            if (found < 0 && w.pos[last].chosen_label[ans] < 0)
                for (int32_t p = last; p > l && found < 0; --p) {
                    const int32_t D = (p - l) * v;
                    found = nearest(centre(ga) + D, [&](const VUMOOCR_AREA& a) {
                        return ax.hi(a) >= ax.lo(ga) + D && ax.lo(a) <= centre(ga) + D;
                    });
                }
            if (found >= 0) w.cand_kw_area[ans] = unite(w.cand_kw_area[ans], areaOf(result, found));
        }
    }
}

// Both rectangle arrays (or only the candidate one) sized for the answers, zeroed.
bool allocRects(KW_MATCH_INFO& w, bool both) {
    // Rectangles of an earlier run are freed first, so the step can be repeated with another
    // number of answers. Both pointers are cleared before allocating, so after a failure they hold
    // either a new array or null. Zeroing leaves an empty rectangle for answers that were already
    // rejected.
    GR_FREE(w.cand_area);
    GR_FREE(w.cand_kw_area);
    w.cand_area = w.cand_kw_area = nullptr;
    if (w.cand_no <= 0) return true;
    w.cand_area = static_cast<VUMOOCR_AREA*>(GR_CALLOC(size_t(w.cand_no), sizeof(VUMOOCR_AREA)));
    if (!w.cand_area) return false;
    if (!both) return true;
    w.cand_kw_area = static_cast<VUMOOCR_AREA*>(GR_CALLOC(size_t(w.cand_no), sizeof(VUMOOCR_AREA)));
    return w.cand_kw_area != nullptr;
}

} // namespace

extern "C" {

int32_t CheckCharacterLayout(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t, KW_MATCH_INFO* records,
                             int32_t count) {
    checkLayout(result, records, count, Axes{false});
    return 0;
}

int32_t CheckCharacterLayoutTate(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t, KW_MATCH_INFO* records,
                                 int32_t count) {
    checkLayout(result, records, count, Axes{true});
    return 0;
}

int32_t CheckUnnecessaryCharacter(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records,
                                  int32_t count, int32_t multi, int32_t kind) {
    checkUnnecessary(result, records, count, multi != 0, kind, Axes{false});
    return 0;
}

// Passes kind 0, so for vertical text characters without a row also count as foreign.
int32_t CheckUnnecessaryCharacterTate(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records,
                                      int32_t count, int32_t multi) {
    checkUnnecessary(result, records, count, multi != 0, 0, Axes{true});
    return 0;
}

// Rejects an answer when its rectangle wholly contains too many characters that touch none of the
// chosen ones. Unlike the check between pairs, this looks at the whole rectangle at once. Records
// without rectangles are skipped.
int32_t CheckUnnecessaryCharacterArea(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records,
                                      int32_t count) {
    for (int32_t r = 0; r < count; ++r) {
        KW_MATCH_INFO& w = records[r];
        if (!w.cand_area) continue;
        for (int32_t ans = 0; ans < w.cand_no; ++ans) {
            const int32_t n = w.cand_score[ans];
            if (n <= 0) continue;
            const VUMOOCR_AREA& rect = w.cand_area[ans];
            // The score is taken as the number of filled positions, so the allowance grows with
            // the empty ones. With 5 positions, score 3 and a limit of 1, two foreign characters
            // pass and the third rejects; a completely filled answer tolerates none.
            const int32_t allowed = (w.pos_no - n) * g_word_unnecessary_max;
            int32_t foreign = 0;
            for (uint32_t i = 0; i < result->charCount; ++i) {
                const VUMOOCR_AREA& x = areaOf(result, int32_t(i));
                if (x.left < rect.left || x.right > rect.right || x.top < rect.top || x.bottom > rect.bottom)
                    continue;
                bool near = false;
                for (int32_t p = 0; p < w.pos_no && !near; ++p) {
                    const int32_t c = w.pos[p].chosen_label[ans];
                    near = c >= 0 && touches(x, areaOf(result, c));
                }
                // This also takes out the chosen characters, since they touch themselves.
                if (near) continue;
                if (foreign >= allowed) {
                    w.cand_score[ans] = 0;
                    break;
                }
                ++foreign;
            }
        }
    }
    return 0;
}

// Rejects answers with too few filled positions, by two rules: a keyword longer than minimum needs
// a score above minimum, and a score must reach the given ratio of the length. With minimum 2, a
// keyword of 4 positions needs at least 3, while one of 2 positions is bound by the ratio alone.
int32_t CheckAnswerNum(KW_MATCH_INFO* records, int32_t count, int32_t minimum, int32_t ratio) {
    for (int32_t r = 0; r < count; ++r) {
        KW_MATCH_INFO& w = records[r];
        // The ratio is in thousandths and the result is rounded up: ratio 600 with 4 positions
        // gives (2400 + 999) / 1000 = 3.
        const int32_t needed = (ratio * w.pos_no + 999) / 1000;
        for (int32_t a = 0; a < w.cand_no; ++a) {
            const int32_t n = w.cand_score[a];
            if (n > 0 && ((w.pos_no > minimum && n <= minimum) || n < needed)) w.cand_score[a] = 0;
        }
    }
    return 0;
}

// Sets both rectangles of an answer to the box around its chosen characters. Running it again
// discards an extension made in between, because the arrays are made anew.
int32_t SetKeyWordArea(KW_MATCH_INFO* records, int32_t count, const VUMOOCR_LAYOUT_STRUCTURE* result) {
    for (int32_t r = 0; r < count; ++r) {
        KW_MATCH_INFO& w = records[r];
        if (!allocRects(w, true)) return kNoMemory;
        for (int32_t a = 0; a < w.cand_no; ++a) {
            if (w.cand_score[a] <= 0) continue;
            bool first = true;
            VUMOOCR_AREA box{};
            for (int32_t p = 0; p < w.pos_no; ++p) {
                const int32_t c = w.pos[p].chosen_label[a];
                if (c < 0) continue;
                // The first rectangle is copied, not united, as uniting with the zeroed box would
                // stretch the result to the page origin.
                box = first ? areaOf(result, c) : unite(box, areaOf(result, c));
                first = false;
            }
            w.cand_area[a] = w.cand_kw_area[a] = box;
        }
    }
    return 0;
}

// Here the chosen numbers index the given labels, not the characters of a layout result, so the
// box comes from the label rectangles. Only cand_area is made; an older keyword rectangle array is
// freed and left null.
int32_t SetKeyWordAreaDate(KW_MATCH_INFO* words, int32_t count, const EXT_LABEL* labels, int32_t) {
    for (int32_t r = 0; r < count; ++r) {
        KW_MATCH_INFO& w = words[r];
        if (!allocRects(w, false)) return kNoMemory;
        for (int32_t a = 0; a < w.cand_no; ++a) {
            if (w.cand_score[a] <= 0) continue;
            bool first = true;
            VUMOOCR_AREA box{};
            for (int32_t p = 0; p < w.pos_no; ++p) {
                const int32_t l = w.pos[p].chosen_label[a];
                if (l < 0) continue;
                box = first ? labels[l].rect : unite(box, labels[l].rect);
                first = false;
            }
            w.cand_area[a] = box;
        }
    }
    return 0;
}

// Of answers of one record with identical rectangles only the best is kept: the higher score wins,
// then the higher sum of the characters' attribute values, then the earlier answer. Rectangles
// differing by one pixel are not treated as the same.
int32_t CheckCongruentKeyWordArea(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records,
                                  int32_t count) {
    const auto same = [](const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    for (int32_t r = 0; r < count; ++r) {
        KW_MATCH_INFO& w = records[r];
        if (!w.cand_area) continue;
        const auto attributes = [&](int32_t a) {
            int64_t sum = 0;
            for (int32_t p = 0; p < w.pos_no; ++p)
                if (w.pos[p].chosen_label[a] >= 0) sum += result->chars[w.pos[p].chosen_label[a]]->attribute;
            return sum;
        };
        // The score of j is tested in the loop condition, so once j loses, it can no longer reject
        // later answers.
        for (int32_t j = 0; j < w.cand_no; ++j)
            for (int32_t k = j + 1; k < w.cand_no && w.cand_score[j] > 0; ++k) {
                if (w.cand_score[k] <= 0 || !same(w.cand_area[j], w.cand_area[k])) continue;
                if (w.cand_score[k] > w.cand_score[j] ||
                    (w.cand_score[k] == w.cand_score[j] && attributes(j) < attributes(k)))
                    w.cand_score[j] = 0;
                else
                    w.cand_score[k] = 0;
            }
    }
    return 0;
}

int32_t SetKeyWordAreaExtend(KW_MATCH_INFO* records, int32_t count, const VUMOOCR_LAYOUT_STRUCTURE* result,
                             const int32_t* cell_no) {
    extendArea(records, count, result, cell_no, Axes{false});
    return 0;
}

int32_t SetKeyWordAreaExtendTate(KW_MATCH_INFO* records, int32_t count,
                                 const VUMOOCR_LAYOUT_STRUCTURE* result, const int32_t* cell_no) {
    extendArea(records, count, result, cell_no, Axes{true});
    return 0;
}

} // extern "C"
