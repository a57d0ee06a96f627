// Word matching of a keyword's label and cancel words, the pairing of label answers with number
// strings (and of cancel answers with date answers), the rules that drop doubtful pairs, and the
// item and data lines written for the pairs that stay.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "forms/keyword/KeyWord.h"
#include "glyphread/Memory.h"

namespace {

// Ties the answers of a keyword's words to values standing near them, then drops ties that other
// print or a better word contradicts. Pairing stores, per candidate and direction, the index of a
// number chain or date candidate in cand_work; the later passes clear such entries to -1 instead
// of removing candidates. The obstacle check, the choice of one direction and the comparison of
// words work on these shared slots, so they need pairing to have run first, and the result lines
// are written from what is left. Cancel words take a parallel path with date candidates in place
// of chains.
constexpr int32_t kDirections = 4;

// The first four cand_work arrays hold, per candidate, the index of the value paired in direction
// d; a negative entry means no pair.
int32_t* partner(KW_MATCH_INFO& w, int32_t d) {
    return w.cand_work[d];
}
// The next four arrays hold which box of the paired chain is in use, so direction 2 keeps its
// partner in array 2 and its box in array 6.
int32_t* chosenBox(KW_MATCH_INFO& w, int32_t d) {
    return w.cand_work[kDirections + d];
}
// Guards the indexing done by partner and chosenBox: one absent array is enough for the pairing
// steps to pass the whole word over.
bool hasPairs(const KW_MATCH_INFO& w) {
    for (int32_t d = 0; d < 2 * kDirections; ++d)
        if (!w.cand_work[d]) return false;
    return w.cand_area && w.cand_score;
}

// The comparisons are strict, so rectangles that merely share an edge, one ending at 100 and the
// other starting at 100, do not intersect.
bool strictlyIntersect(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool inside(const VUMOOCR_AREA& a, const VUMOOCR_AREA& outer) {
    return a.left >= outer.left && a.right <= outer.right && a.top >= outer.top && a.bottom <= outer.bottom;
}
VUMOOCR_AREA unite(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}
VUMOOCR_AREA scaled(const VUMOOCR_AREA& a, int32_t scale) {
    // A scale of zero or less counts as 1, which avoids a division by zero. The divisions
    // truncate: 205 at scale 2 becomes 102.
    const int32_t s = scale > 0 ? scale : 1;
    return {uint16_t(a.left / s), uint16_t(a.top / s), uint16_t(a.right / s), uint16_t(a.bottom / s)};
}

// The gap a value leaves to its label in a direction, whatever the limit; negative when the value
// does not stand there.
int64_t gapOf(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b, int32_t direction) {
    switch (direction) {
    case KW_PAIR_L:
        return int64_t(a.left) - b.right;
    case KW_PAIR_R:
        return int64_t(b.left) - a.right;
    case KW_PAIR_U:
        return int64_t(a.top) - b.bottom;
    default:
        return int64_t(b.top) - a.bottom;
    }
}

// Maps a pairing direction to its slot in the keyword's limits. CheckPairing reads the result as
// zero for a direction switched off, negative for no limit, and positive for a limit that grows
// with the resolution.
int32_t limitOf(const KW_KEYWORD* keyword, int32_t direction) {
    switch (direction) {
    case KW_PAIR_L:
        return keyword->limit[KW_DIR_L];
    case KW_PAIR_R:
        return keyword->limit[KW_DIR_R];
    case KW_PAIR_U:
        return keyword->limit[KW_DIR_U];
    default:
        return keyword->limit[KW_DIR_D];
    }
}

// Every candidate of the segmentation words in one flat sequence.
struct DateRef {
    KW_MATCH_INFO* w;
    int32_t a;
};
std::vector<DateRef> dateCandidates(KW_SEGMENT_TABLE* seg) {
    std::vector<DateRef> out;
    // The position in this list is what the partner slots store for cancel words, so the cancel
    // steps must rebuild it in the same order. Candidates with no score left are listed too, which
    // keeps later indices from shifting. With words of 2 and 3 candidates, index 3 is candidate 1
    // of the second word.
    for (int32_t i = 0; seg && i < seg->word_count; ++i)
        for (int32_t a = 0; a < seg->words[i].cand_no; ++a)
            out.push_back({&seg->words[i], a});
    return out;
}
// Tells whether a listed date may still be used; callers treat a dead one as having no rectangle
// but leave its index in place.
bool live(const DateRef& r) {
    return r.w->cand_score && r.w->cand_area && r.w->cand_score[r.a] > 0;
}

// The pairing of one word's answers with a list of value rectangles (the best partner carried
// over from one direction to the next).
template <typename Rect>
void pairWords(int32_t resolution, KW_KEYWORD* keyword, KW_MATCH_INFO* words, int32_t count, int32_t values,
               Rect rectOf) {
    for (int32_t w = 0; w < count; ++w) {
        KW_MATCH_INFO& word = words[w];
        if (!hasPairs(word)) continue;
        for (int32_t j = 0; j < word.cand_no; ++j) {
            if (word.cand_score[j] <= 0) continue;
            // Both best and bestGap live across the four directions, so a later direction can
            // replace the partner only with a strictly smaller gap. At equal gaps the value met
            // first stays.
            int32_t best = -1;
            uint32_t bestGap = UINT32_MAX;
            for (int32_t d = 0; d < kDirections; ++d) {
                for (int32_t l = 0; l < values; ++l) {
                    const VUMOOCR_AREA* value = rectOf(l);
                    if (!value) continue;
                    const int32_t gap = CheckPairing(&word.cand_area[j], value, keyword, resolution, d);
                    if (gap >= 0 && uint32_t(gap) < bestGap) {
                        bestGap = uint32_t(gap);
                        best = l;
                    }
                }
                // Stores the best value so far, even one found in an earlier direction. A value
                // found at gap 12 in direction 0 is therefore also written for directions 1 to 3
                // unless something closer turns up, and bestDirections has to sort that out. While
                // nothing is found the slot is not written, so it must already hold a negative
                // number.
                if (best >= 0) partner(word, d)[j] = best;
            }
        }
    }
}

// Reduces an answer paired in several directions to one. It measures the gap to each partner in
// the slot's own direction and keeps the smallest that is not negative.
template <typename Rect> void bestDirections(KW_MATCH_INFO* words, int32_t count, Rect rectOf) {
    for (int32_t w = 0; w < count; ++w) {
        KW_MATCH_INFO& word = words[w];
        if (!hasPairs(word)) continue;
        for (int32_t j = 0; j < word.cand_no; ++j) {
            int32_t used = 0;
            for (int32_t d = 0; d < kDirections; ++d)
                used += partner(word, d)[j] >= 0;
            // With a single direction there is nothing to choose, and that pair stays without its
            // gap being measured.
            if (used < 2) continue;
            int32_t keep = -1;
            int64_t keepGap = INT64_MAX;
            for (int32_t d = 0; d < kDirections; ++d) {
                const int32_t p = partner(word, d)[j];
                if (p < 0) continue;
                const VUMOOCR_AREA* value = rectOf(p);
                // A carried-over partner usually shows itself here by a negative gap. For a label
                // spanning 100 to 140 and a value spanning 60 to 88, the left gap is 12 but the
                // right gap is 60 - 140 = -80, so the left slot wins.
                const int64_t gap = value ? gapOf(word.cand_area[j], *value, d) : -1;
                if (gap >= 0 && gap < keepGap) {
                    keepGap = gap;
                    keep = d;
                }
            }
            // No direction gave a usable gap, so left is kept by default; if the left slot is
            // empty, the answer ends without a pair.
            if (keep < 0) keep = KW_PAIR_L;
            for (int32_t d = 0; d < kDirections; ++d)
                if (d != keep) partner(word, d)[j] = -1;
        }
    }
}

bool isPaired(KW_MATCH_INFO& word, int32_t j) {
    for (int32_t d = 0; d < kDirections; ++d)
        if (partner(word, d)[j] >= 0) return true;
    return false;
}

} // namespace

extern "C" {

// Returns the distance from label to value in one direction, or -1 if they may not be paired
// there. Zero is a valid result, for rectangles that touch, so callers must test for negative and
// not for zero.
int32_t CheckPairing(const VUMOOCR_AREA* label, const VUMOOCR_AREA* value, const KW_KEYWORD* keyword,
                     int32_t resolution, int32_t direction) {
    const int32_t v = limitOf(keyword, direction);
    if (v == 0) return -1;
    const VUMOOCR_AREA &a = *label, &b = *value;
    bool ok = false;
    switch (direction) {
    case KW_PAIR_L:
        // The value must lie wholly on the given side and share some of the label's extent on the
        // other axis. Touching edges count in both tests, unlike in strictlyIntersect.
        ok = b.right <= a.left && b.bottom >= a.top && a.bottom >= b.top;
        break;
    case KW_PAIR_R:
        ok = a.right <= b.left && b.bottom >= a.top && a.bottom >= b.top;
        break;
    case KW_PAIR_U:
        ok = b.bottom <= a.top && a.left <= b.right && a.right >= b.left;
        break;
    default:
        ok = a.bottom <= b.top && a.left <= b.right && a.right >= b.left;
        break;
    }
    if (!ok) return -1;
    const int64_t gap = gapOf(a, b, direction);
    // A negative limit skips this test. Otherwise the greatest gap is resolution * limit / 8: at
    // resolution 200 and limit 3 that is 200 * 3 * 50 / 400 = 75, so 75 passes and 76 does not.
    // The product is taken in 64 bits so that it cannot overflow.
    if (v > 0 && gap > int64_t(resolution) * v * 50 / 400) return -1;
    return int32_t(gap);
}

int32_t DeleteDifferentCell(const VUMOOCR_LAYOUT_STRUCTURE*, KW_MATCH_INFO* words, int32_t count,
                            const int32_t* cell_no) {
    // Without a cell table the loop does not run and the candidates stay as they are.
    for (int32_t w = 0; cell_no && w < count; ++w) {
        KW_MATCH_INFO& word = words[w];
        if (!word.cand_score) continue;
        for (int32_t j = 0; j < word.cand_no; ++j) {
            if (word.cand_score[j] <= 0) continue;
            int32_t cell = -1;
            for (int32_t p = 0; p < word.pos_no; ++p) {
                if (!word.pos[p].chosen_label) continue;
                const int32_t c = word.pos[p].chosen_label[j];
                if (c < 0) continue;
                // Once a cell number that is not negative has been seen, a character from another
                // cell ends the answer: cells 3, 3, 4 set the score to 0 at the third. pairWords
                // skips such a candidate. Positions without a chosen character take no part.
                if (cell >= 0 && cell_no[c] != cell) {
                    word.cand_score[j] = 0;
                    break;
                }
                cell = cell_no[c];
            }
        }
    }
    return 0;
}

int32_t WordMatching(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution, KW_KEYWORD* keyword,
                     const int32_t* cell_no) {
    KW_MATCH_INFO* words = keyword->label_words;
    const int32_t n = keyword->label_count;
    // Each step runs only while the earlier ones returned 0, so the first failure code is the one
    // returned and the words stay as that step left them.
    int32_t e = SetLabelKeyWord(result, words, n, 0);
    if (!e) e = ConsistencyEstimation(result, resolution, words, n, cell_no, 0, 1000);
    if (!e) e = CheckCharacterLayout(result, resolution, words, n);
    if (!e) e = DeleteDifferentCell(result, words, n, cell_no);
    if (!e) e = CheckUnnecessaryCharacter(result, words, n, 0, 0);
    if (!e) e = CheckAnswerNum(words, n, 1, 500);
    if (!e) e = SetKeyWordArea(words, n, result);
    return e;
}

int32_t CancelWordMatching(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution, KW_KEYWORD* keyword,
                           const int32_t* cell_no) {
    KW_MATCH_INFO* words = keyword->cancel_words;
    const int32_t n = keyword->cancel_count;
    // The same chain as WordMatching without DeleteDifferentCell, so a cancel answer whose
    // characters lie in different cells is not dropped for that reason.
    int32_t e = SetLabelKeyWord(result, words, n, 0);
    if (!e) e = ConsistencyEstimation(result, resolution, words, n, cell_no, 0, 1000);
    if (!e) e = CheckCharacterLayout(result, resolution, words, n);
    if (!e) e = CheckUnnecessaryCharacter(result, words, n, 0, 0);
    if (!e) e = CheckAnswerNum(words, n, 1, 500);
    if (!e) e = SetKeyWordArea(words, n, result);
    return e;
}

int32_t Pairing(int32_t resolution, KW_KEYWORD* keyword, KW_NUMBER_TBL* table) {
    const int32_t chains = table->boxes ? table->chain_count : 0;
    // A chain is measured by its box 0, and the chain index is what goes into the partner slot. A
    // table without boxes counts as having no chains, which leaves the slots untouched.
    pairWords(resolution, keyword, keyword->label_words, keyword->label_count, chains,
              [&](int32_t l) -> const VUMOOCR_AREA* { return &table->boxes[l][0]; });
    return 0;
}

// Looks for characters standing between a label and its number string. When one is found, the pair
// is tried again with the chain's next box, and it is dropped once the boxes run out.
int32_t CheckOtherCharacter(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_KEYWORD* keyword,
                            KW_NUMBER_TBL* table) {
    if (!table->boxes) return 0;
    for (int32_t w = 0; w < keyword->label_count; ++w) {
        KW_MATCH_INFO& word = keyword->label_words[w];
        if (!hasPairs(word)) continue;
        for (int32_t j = 0; j < word.cand_no; ++j)
            for (int32_t d = 0; d < kDirections; ++d) {
                const int32_t p = partner(word, d)[j];
                if (p < 0 || p >= table->chain_count) continue;
                const VUMOOCR_AREA& label = word.cand_area[j];
                int32_t box = 0;
                VUMOOCR_AREA u = unite(label, table->boxes[p][box]);
                for (uint32_t c = 0; c < result->charCount;) {
                    const tagCharColor* ch = result->chars[c];
                    const VUMOOCR_AREA& r = ch->imageArea;
                    const uint16_t code = HalfToFull(ch->code);
                    // A character is foreign if it reaches into the joint rectangle but touches
                    // neither the label nor the current box; partial overlap with either is enough
                    // to excuse it.
                    bool foreign = strictlyIntersect(r, u) && !strictlyIntersect(r, label) &&
                                   !strictlyIntersect(r, table->boxes[p][box]);
                    // The code was brought to full width above but the entries of between are
                    // compared as they stand, so they must be in that form to match.
                    for (int32_t k = 0; foreign && k < keyword->between_count; ++k)
                        if (keyword->between[k] == code) foreign = false;
                    if (!foreign) {
                        ++c;
                        continue;
                    }
                    // The counter c is not advanced, so the same character is tested again against
                    // the new box. With 3 boxes, a character that stays foreign moves box to 1,
                    // then 2, and at 3 the pair is cleared.
                    if (++box >= table->box_count[p]) {
                        partner(word, d)[j] = -1;
                        break;
                    }
                    chosenBox(word, d)[j] = box;
                    u = unite(label, table->boxes[p][box]);
                }
            }
    }
    return 0;
}

int32_t BestPairing(KW_KEYWORD* keyword, KW_NUMBER_TBL* table) {
    bestDirections(keyword->label_words, keyword->label_count, [&](int32_t p) -> const VUMOOCR_AREA* {
        return table->boxes && p < table->chain_count ? &table->boxes[p][0] : nullptr;
    });
    return 0;
}

// Compares the paired words by the share best_size / pos_no and keeps the pairs of the best; among
// equal shares the words with the most positions win. The first pass finds the mark to beat, the
// second clears or records.
int32_t CheckMatchingPoint(KW_KEYWORD* keyword, KW_NUMBER_TBL* table) {
    bool found = false;
    int64_t bestNum = 0, bestDen = 1;
    int32_t longest = 0;
    std::vector<bool> considered(size_t(std::max(keyword->label_count, 0)), false);
    for (int32_t w = 0; w < keyword->label_count; ++w) {
        KW_MATCH_INFO& word = keyword->label_words[w];
        if (!hasPairs(word) || word.pos_no <= 0) continue;
        bool paired = false;
        for (int32_t j = 0; j < word.cand_no && !paired; ++j)
            paired = isPaired(word, j);
        if (!paired) continue;
        considered[size_t(w)] = true;
        const int64_t num = word.best_size, den = word.pos_no;
        // Cross-multiplying avoids rounding: 4 of 5 beats 3 of 4 because 4 * 4 = 16 exceeds 3 * 5
        // = 15. The found flag lets the first word in even with a best_size of 0.
        if (!found || num * bestDen > bestNum * den) {
            found = true;
            bestNum = num;
            bestDen = den;
            longest = word.pos_no;
        } else if (num * bestDen == bestNum * den) {
            longest = std::max(longest, word.pos_no);
        }
    }
    for (int32_t w = 0; w < keyword->label_count; ++w) {
        // Words left out of the comparison, for instance those without positions, keep their slots
        // unchanged.
        if (!considered[size_t(w)]) continue;
        KW_MATCH_INFO& word = keyword->label_words[w];
        // The second test settles ties: with 2 of 2 and 4 of 4 the shares are equal, longest is 4,
        // and the two-position word loses its pairs.
        const bool worse = int64_t(word.best_size) * bestDen < bestNum * word.pos_no || word.pos_no < longest;
        for (int32_t j = 0; j < word.cand_no; ++j)
            for (int32_t d = 0; d < kDirections; ++d) {
                const int32_t p = partner(word, d)[j];
                if (p < 0) continue;
                if (worse)
                    partner(word, d)[j] = -1;
                else if (table->paired_label && p < table->chain_count)
                    table->paired_label[p] = w;
            }
    }
    return 0;
}

int32_t CancelPairing(int32_t resolution, KW_KEYWORD* keyword, KW_SEGMENT_TABLE* seg) {
    const std::vector<DateRef> dates = dateCandidates(seg);
    pairWords(resolution, keyword, keyword->cancel_words, keyword->cancel_count, int32_t(dates.size()),
              [&](int32_t l) -> const VUMOOCR_AREA* {
                  // A dead date yields a null rectangle, which pairWords skips, so l still counts
                  // through the full list and the stored index remains valid.
                  return live(dates[size_t(l)]) ? &dates[size_t(l)].w->cand_area[dates[size_t(l)].a]
                                                : nullptr;
              });
    return 0;
}

// Stricter than the check for numbers: a date has no further boxes to fall back on, so a single
// foreign character clears the pair.
int32_t CancelCheckOtherCharacter(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_KEYWORD* keyword,
                                  KW_SEGMENT_TABLE* seg) {
    static const uint16_t kHarmless[] = {0x8146, ':', 0x8175, 0xA2, 0x8176, 0xA3};
    const std::vector<DateRef> dates = dateCandidates(seg);
    for (int32_t w = 0; w < keyword->cancel_count; ++w) {
        KW_MATCH_INFO& word = keyword->cancel_words[w];
        if (!hasPairs(word)) continue;
        for (int32_t j = 0; j < word.cand_no; ++j)
            for (int32_t d = 0; d < kDirections; ++d) {
                const int32_t p = partner(word, d)[j];
                if (p < 0 || size_t(p) >= dates.size() || !live(dates[size_t(p)])) continue;
                const VUMOOCR_AREA& label = word.cand_area[j];
                const VUMOOCR_AREA& date = dates[size_t(p)].w->cand_area[dates[size_t(p)].a];
                const VUMOOCR_AREA u = unite(label, date);
                for (uint32_t c = 0; c < result->charCount; ++c) {
                    const tagCharColor* ch = result->chars[c];
                    const VUMOOCR_AREA& r = ch->imageArea;
                    // Here a character must lie wholly inside the label or the date to be excused.
                    // One spanning 290 to 310 beside a date ending at 300 breaks the pair if it
                    // reaches into the joint rectangle.
                    if (!strictlyIntersect(r, u) || inside(r, label) || inside(r, date)) continue;
                    // The code is compared as read, with no width conversion, so each accepted
                    // form needs its own entry in the list.
                    if (std::find(std::begin(kHarmless), std::end(kHarmless), ch->code) !=
                        std::end(kHarmless))
                        continue;
                    partner(word, d)[j] = -1;
                    break;
                }
            }
    }
    return 0;
}

int32_t CancelBestPairing(KW_KEYWORD* keyword, KW_SEGMENT_TABLE* seg) {
    const std::vector<DateRef> dates = dateCandidates(seg);
    bestDirections(keyword->cancel_words, keyword->cancel_count, [&](int32_t p) -> const VUMOOCR_AREA* {
        // A null rectangle becomes a gap of -1 in bestDirections, so a dead date cannot win
        // against a direction with a real gap.
        if (p < 0 || size_t(p) >= dates.size() || !live(dates[size_t(p)])) return nullptr;
        return &dates[size_t(p)].w->cand_area[dates[size_t(p)].a];
    });
    return 0;
}

int32_t SetWordMatchingResult(const KW_KEYWORD* keyword, int32_t scale, VUMOOCR_LAYOUT_STRUCTURE* result,
                              int32_t* out_count) {
    *out_count = 0;
    std::vector<KwLine> lines;
    for (int32_t w = 0; w < keyword->label_count; ++w) {
        KW_MATCH_INFO& word = keyword->label_words[w];
        if (!hasPairs(word)) continue;
        for (int32_t j = 0; j < word.cand_no; ++j) {
            // An answer gets one line however many directions it is paired in; SetAreaResult, by
            // contrast, writes one line per paired direction.
            if (!isPaired(word, j)) continue;
            KwLine line;
            line.kind = 8;
            line.area = scaled(word.cand_area[j], scale);
            for (int32_t p = 0; p < word.pos_no; ++p) {
                const int32_t c = word.pos[p].chosen_label ? word.pos[p].chosen_label[j] : -1;
                // A position without a character is written as a null entry, so the list keeps
                // pos_no entries and index p still means position p.
                line.chars.push_back(c >= 0 && uint32_t(c) < result->charCount ? result->chars[c] : nullptr);
            }
            lines.push_back(std::move(line));
        }
    }
    const int32_t r = kw_AppendLines(result, lines);
    // The count stays 0 if appending fails, so the caller does not count lines that were not
    // reported as written.
    if (r == 0) *out_count = int32_t(lines.size());
    return r;
}

int32_t SetAreaResult(const KW_KEYWORD* keyword, const KW_NUMBER_TBL* table, int32_t scale,
                      VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* out_count) {
    *out_count = 0;
    std::vector<KwLine> lines;
    for (int32_t w = 0; w < keyword->label_count; ++w) {
        KW_MATCH_INFO& word = keyword->label_words[w];
        if (!hasPairs(word)) continue;
        for (int32_t j = 0; j < word.cand_no; ++j)
            for (int32_t d = 0; d < kDirections; ++d) {
                const int32_t p = partner(word, d)[j];
                if (p < 0 || !table->boxes || p >= table->chain_count) continue;
                // The upper bound must not fall below 0, so a paired chain needs at least one box.
                const int32_t box = std::clamp(chosenBox(word, d)[j], 0, table->box_count[p] - 1);
                KwLine line;
                line.kind = 9;
                line.area = scaled(table->boxes[p][box], scale);
                int32_t counter = table->box_count[p];
                int32_t steps = 0;
                // The walk ends at a negative link; the bound on steps also ends it if the links
                // ever form a ring.
                for (int32_t k = table->chain_head[p]; k >= 0 && steps <= table->node_no;
                     k = table->next[k]) {
                    line.chars.push_back(result->chars[table->char_index[k]]);
                    // Box 0 takes the whole chain, a higher box fewer characters. With 3 boxes and
                    // box 1, counter falls from 3 to 1 at the second node after the head whose
                    // cand_index is not 0, and the walk stops with that node's character included.
                    if (steps++ > 0 && table->cand_index[k] != 0) --counter;
                    if (box > 0 && counter <= box) break;
                }
                lines.push_back(std::move(line));
            }
    }
    const int32_t r = kw_AppendLines(result, lines);
    if (r == 0) *out_count = int32_t(lines.size());
    return r;
}

} // extern "C"
