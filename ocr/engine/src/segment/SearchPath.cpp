/*
 * Finds the chain of segments that covers a text line at the lowest cost, or at the smallest or
 * largest match score, by dynamic programming over segments sorted by cell. A segment can follow
 * one that ends in the cell just before it, so its predecessors already hold their totals in dist
 * when it is handled. The weight functions turn a recognition distance into a cost from shape,
 * character code and, for Shift-JIS and EUC-KR, the preceding segment. linkPath then makes a
 * forward list from the prev links of the winner. Separate helpers sort and relink a line's
 * rectangles.
 */
#include "segment/SearchPath.h"

#include "api/Engine.h"
#include "api/ThreadData.h"
#include "bigram/Bigram.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr uint16_t kModeHalfK = 0x0010;
constexpr uint16_t kModeLatinWeights = 0x0100;
constexpr uint16_t kModeVoicedMarks = 0x0200;
constexpr uint16_t kModeHalfWidth = 0x8000;
constexpr uint16_t kCodeKanjiOne = 0x88EA;

// A null work or thread reads as no options set, which leaves wideFactor at 3.0 and the Latin
// weights off.
uint16_t modeWord(const GlobalData* work) {
    return work && work->thread ? work->thread->optionWord : 0;
}

double wideFactor(const GlobalData* work) {
    return (modeWord(work) & kModeHalfK) ? 1.5 : 3.0;
}

uint16_t codeAt(const SEGINFO* s, int32_t index) {
    return s->row ? candCode(s->row[index]) : 0;
}

bool isLatinLetterOrAt(uint16_t cd) {
    return cd == '@' || (cd >= 'A' && cd <= 'Z') || (cd >= 'a' && cd <= 'z');
}

bool isHalfWidthMWmw(uint16_t cd) {
    return cd == 'M' || cd == 'W' || cd == 'm' || cd == 'w';
}

template <size_t N> bool inList(const uint16_t (&list)[N], uint16_t cd) {
    return std::find(list, list + N, cd) != list + N;
}

constexpr uint16_t kVerticalEasy[] = {0x8163, 0x8289, 0x82A3, 0x82A4, 0x82B1, 0x82D7, 0x8362,
                                      0x8363, 0x8364, 0x836A, 0x8389, 0x8CBE, 0x8E4F, 0x93F1};
constexpr uint16_t kVerticalEasier[] = {0x8149, 0x8370};
constexpr uint16_t kHorizontalEasy[] = {
    0xAF,   0xC2,   0xCA,   0xD8,   0xC2DE, 0xCADE, 0xCADF, 0x8156, 0x8167, 0x8168, 0x82A2,
    0x82A9, 0x82AF, 0x82B4, 0x82C9, 0x8362, 0x8363, 0x8364, 0x836E, 0x836F, 0x8370, 0x838A,
    0x8393, 0x8780, 0x88F8, 0x89BB, 0x89C1, 0x8A4F, 0x8A84, 0x8B8C, 0x8C80, 0x8D44, 0x8DE5,
    0x8DE8, 0x8F87, 0x8FA5, 0x8FEA, 0x8FEE, 0x9045, 0x9158, 0x92E2, 0x93FB, 0x95F1, 0x9862};
constexpr uint16_t kHorizontalEasier[] = {0xD9, 0x838B};
constexpr uint16_t kFullWidthMWw[] = {0x826C, 0x8276, 0x8297};
constexpr uint16_t kFullWidthMWmw[] = {0x826C, 0x8276, 0x828D, 0x8297};

// Korean context: codes that look like a part of a Hangul syllable.
constexpr uint16_t kSyllablePartLike[] = {
    0x31,   0x45,   0x49,   0x4C,   0x4F,   0x65,   0x69,   0x6C,   0x6F,   0x7C,   0xA1CF,
    0xA1F8, 0xA1F9, 0xA3B1, 0xA3C5, 0xA3C9, 0xA3CC, 0xA3CF, 0xA3E5, 0xA3E9, 0xA3EC, 0xA3EF,
    0xA3FC, 0xA5A1, 0xA5E9, 0xA5EB, 0xA8AC, 0xA9B8, 0xA9BC, 0xAAB7, 0xAAB8, 0xABAF, 0xABB0,
    0xABB9, 0xABBA, 0xABD2, 0xABD3, 0xABD4, 0xABD5, 0xABD6, 0xABD7, 0xABE9, 0xABEC, 0xABF2,
    0xACA6, 0xACB0, 0xD3DE, 0xD3EF, 0xDCD4, 0xECD1, 0xECED, 0xECFD, 0xF8A2};

// Horizontal width rule: a segment wider than F/10 line heights costs K times more.
double widthRule(double w, bool wideLetter, const SEGINFO* s, const TEXT_LINE* line, const GlobalData* work) {
    const int32_t hl = line->bottom - line->top;
    const int32_t ws = s->right - s->left;
    // With hl 40, an ordinary segment is penalised from a ws of 53 on (530 > 13 * 40 = 520), a
    // wide letter from 61 on (610 > 600).
    const int32_t f = wideLetter ? 15 : 13;
    if (f * hl < 10 * ws) w *= wideFactor(work);
    return w;
}

// Weights code v by the code u before it. The factors do not stack: the listed codes, the two
// ranges and the two single codes are disjoint, and the last test needs a u outside the Hangul
// range of the first.
double koreanContext(double w, uint16_t u, uint16_t v) {
    if (u >= 0xB0A1 && u <= 0xC8FE) {
        if (inList(kSyllablePartLike, v)) w *= 2.0;
        if ((v >= 0xA4A1 && v <= 0xA4FE) || (v >= 0xA6A1 && v <= 0xA6FE)) w *= 2.5;
        if (v == 0xA3DD || v == 0x5D) w *= 1.5;
    }
    if ((u == 0x30 || u == 0x4F || u == 0x6F) && (v == 'I' || v == 'l' || v == '|')) w *= 2.0;
    return w;
}

// Korean context by the bigram model: after a common, surely read character r, a close candidate of
// s that often follows it makes s cheaper.
double koreanBigramContext(double w, const SEGINFO* r, const SEGINFO* s) {
    if (!r->row || !s->row) return w;
    const uint16_t u = candCode(r->row[0]);
    const uint16_t rDistance = candDistance(r->row[0]);
    if (!(getUnigramProbability(u) > 0.005) || rDistance > 1099) return w;
    // A candidate qualifies when its distance is below rDistance / 0.91: with 910 for r, anything
    // under 1000. The first match returns, so the 0.8 is applied once however many candidates
    // would fit.
    for (int k = 0; k < 5; ++k) {
        const uint16_t dk = candDistance(s->row[k]);
        if (dk == 0) continue;
        if (rDistance > 0.91 * dk && getBigramProbability(u, candCode(s->row[k])) > 0.01) return w * 0.8;
    }
    return w;
}

// trunc(score x cells x w), kept inside the signed 32-bit range.
int32_t weightedCost(const SEGINFO* s, int64_t score, double w) {
    // Both end cells count, so first 2 and last 4 give 3; a score of 500 and a weight of 0.8 then
    // cost 1200.
    const int64_t cells = static_cast<int64_t>(s->last) - s->first + 1;
    const double cost = static_cast<double>(score * cells) * w;
    // The limit is one short of kUnreachedScore, so a very expensive segment cannot be mistaken
    // for one that no path reaches.
    constexpr double kMax = static_cast<double>(kUnreachedScore - 1);
    if (cost >= kMax) return kUnreachedScore - 1;
    if (cost <= -kMax) return -(kUnreachedScore - 1);
    return static_cast<int32_t>(cost);
}

// Stable, so segments with equal cells keep their array order, and the searches, which replace a
// best only on a strict improvement, give ties to the earlier one. Sorting moves the records, so
// links into the array have to be set afterwards.
void sortSegments(SEGINFO* segments, int32_t count) {
    std::stable_sort(segments, segments + count,
                     [](const SEGINFO& a, const SEGINFO& b) { return sortseginfo(&a, &b) < 0; });
}

// Needs at least one segment. The order is by first cell, so the largest last cell can sit
// anywhere: 0..5 sorts before 2..3.
int16_t largestLast(const SEGINFO* segments, int32_t count) {
    int16_t e = segments[0].last;
    for (int32_t i = 1; i < count; ++i)
        e = std::max(e, segments[i].last);
    return e;
}

// Links the path that ends with `winner` forward and returns its first segment.
SEGINFO* linkPath(SEGINFO* winner, bool markAdopted) {
    // Walks back over prev and points each next at the segment visited just before, so the winner
    // gets a null next and the last one visited starts the path.
    SEGINFO* following = nullptr;
    SEGINFO* s = winner;
    SEGINFO* first = winner;
    while (s) {
        s->next = following;
        if (markAdopted) s->onPath = 1;
        following = s;
        first = s;
        s = s->prev;
    }
    return first;
}

// The match score is read from onPath, which is why linkPath is told not to write that field here.
// The old dist is not used and is lost.
SEGINFO* scoreSearch(SEGINFO* segments, int32_t count, bool largest) {
    if (!segments || count <= 0) return nullptr;
    sortSegments(segments, count);
    const int16_t e = largestLast(segments, count);
    for (int32_t i = 0; i < count; ++i) {
        SEGINFO& s = segments[i];
        s.prev = nullptr;
        s.next = nullptr;
        int64_t score = getpnt_bAdopt(&s);
        // Unlike in search_path, a segment without a predecessor keeps its own score, so the path
        // returned may begin past cell 0.
        if (s.first != 0) {
            SEGINFO* best = nullptr;
            for (int32_t j = 0; j < i; ++j) {
                SEGINFO& r = segments[j];
                if (r.last != s.first - 1) continue;
                if (!best || (largest ? r.dist > best->dist : r.dist < best->dist)) best = &r;
            }
            s.prev = best;
            // In the largest search a predecessor with a total of zero or less is linked but not
            // added: 50 after a best of -20 stays 50, where the smallest search gives 30.
            if (best && (!largest || best->dist > 0)) score += best->dist;
        }
        s.dist = static_cast<int32_t>(std::clamp<int64_t>(score, -kUnreachedScore, kUnreachedScore));
    }
    SEGINFO* winner = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        SEGINFO& s = segments[i];
        if (s.last != e) continue;
        if (!winner || (largest ? s.dist > winner->dist : s.dist < winner->dist)) winner = &s;
    }
    return linkPath(winner, false);
}

template <bool ByY> RECT_NODE* sortAndLink(RECT_NODE* rects, int32_t count) {
    std::stable_sort(rects, rects + count,
                     [](const RECT_NODE& a, const RECT_NODE& b) { return ByY ? a.y < b.y : a.x < b.x; });
    for (int32_t i = 0; i < count; ++i) {
        rects[i].prev = i > 0 ? &rects[i - 1] : nullptr;
        rects[i].next = i + 1 < count ? &rects[i + 1] : nullptr;
    }
    return rects;
}

} // namespace

extern "C" {

int sortseginfo(const void* a, const void* b) {
    const auto* s = static_cast<const SEGINFO*>(a);
    const auto* t = static_cast<const SEGINFO*>(b);
    if (s->first != t->first) return s->first - t->first;
    return s->last - t->last;
}

// Factors below 1 make a segment cheaper, those above 1 dearer, and they multiply. Direction 2
// judges the box against the line's width, direction 1 against its height; other directions give a
// neutral 1.0.
double getpntWeight_jpn(const SEGINFO* s, int32_t index, const TEXT_LINE* line, const GlobalData* work) {
    const uint16_t cd = codeAt(s, index);
    const uint16_t mode = modeWord(work);
    const int32_t wl = line->right - line->left;
    const int32_t ws = s->right - s->left;
    const int32_t hs = s->bottom - s->top;
    if (line->direction == 2) {
        // For a line width of 40, a box taller than 48 is weighted 3.0, and one lower than 24 yet
        // wider than 20 gets 2.2. The two height ranges exclude each other.
        double w = 12 * wl < 10 * hs ? 3.0 : 1.0;
        if (10 * hs < 6 * wl && 5 * wl < 10 * ws) w *= 2.2;
        if (inList(kVerticalEasy, cd))
            w *= 0.8;
        else if (inList(kVerticalEasier, cd))
            w *= 0.6;
        return w;
    }
    if (line->direction != 1) return 1.0;
    double w = 1.0;
    if ((mode & kModeHalfWidth) && (mode & kModeVoicedMarks) && (cd == 0xDE || cd == 0xDF)) w = 0.85;
    if (inList(kHorizontalEasy, cd))
        w *= 0.8;
    else if (inList(kHorizontalEasier, cd))
        w *= 0.6;
    if (mode & kModeLatinWeights) {
        if (cd == 'M' || cd == 'W' || cd == 'w' || inList(kFullWidthMWw, cd)) w *= 0.8;
        if (s->status == kSegUnclassified && !isLatinLetterOrAt(cd) && !(cd >= 0x8260 && cd <= 0x829A))
            w *= 1.5;
    }
    return widthRule(w, isHalfWidthMWmw(cd) || inList(kFullWidthMWmw, cd), s, line, work);
}

// Like the Shift-JIS weights, but without the lists of easy codes. A tall box in direction 2 takes
// wideFactor, so the option bit can lower it to 1.5, where getpntWeight_jpn has a fixed 3.0.
double getpntWeight_intl(const SEGINFO* s, const TEXT_LINE* line, const GlobalData* work) {
    const uint16_t cd = codeAt(s, 0);
    const uint16_t mode = modeWord(work);
    const int32_t wl = line->right - line->left;
    const int32_t ws = s->right - s->left;
    const int32_t hs = s->bottom - s->top;
    if (line->direction == 2) {
        double d = 1.0;
        if (10 * hs < 6 * wl) d = 5 * wl < 10 * ws ? 2.2 : 1.0;
        return (12 * wl < 10 * hs ? wideFactor(work) : 1.0) * d;
    }
    if (line->direction != 1) return 1.0;
    double w = 1.0;
    if (mode & kModeLatinWeights) {
        if (cd == 'M' || cd == 'W' || cd == 'w') w = 0.8;
        if (!isLatinLetterOrAt(cd) && s->status == kSegUnclassified) w *= 1.5;
    }
    return widthRule(w, isHalfWidthMWmw(cd), s, line, work);
}

// dist must still be the recognition distance. search_path replaces it with a path total, so a
// call after the search would weigh a whole path as one segment.
int32_t getpnt(const SEGINFO* s, const TEXT_LINE* line, uint32_t codePage, const GlobalData* work) {
    const double w = codePage == glyphread::kCharSetShiftJis ? getpntWeight_jpn(s, 0, line, work)
                                                             : getpntWeight_intl(s, line, work);
    return weightedCost(s, s->dist, w);
}

void shiftCandTop(SEGINFO* s, int32_t index) {
    // An index of 0 or outside the row changes nothing. Otherwise A B C D with index 2 becomes C A
    // B D; code and distance share one word and move together.
    if (!s->row || index <= 0 || index >= kCandidateRowWords) return;
    const uint32_t moved = s->row[index];
    std::memmove(s->row + 1, s->row, sizeof(uint32_t) * static_cast<size_t>(index));
    s->row[0] = moved;
}

SEGINFO* search_path(SEGINFO* segments, int32_t count, int32_t direction, const TEXT_LINE* line,
                     const GlobalData* work) {
    (void)direction;
    if (!segments || count <= 0 || !line) return nullptr;
    const uint32_t codePage = glyphread::gCharSet;
    for (int32_t i = 0; i < count; ++i) {
        segments[i].onPath = 0;
        segments[i].next = nullptr;
    }
    sortSegments(segments, count);
    const int16_t e = largestLast(segments, count);
    for (int32_t i = 0; i < count; ++i) {
        SEGINFO& s = segments[i];
        // Cell 0 starts a path, so the total is the segment's own cost, which getpnt keeps below
        // kUnreachedScore.
        if (s.first == 0) {
            s.prev = nullptr;
            s.dist = getpnt(&s, line, codePage, work);
            continue;
        }
        // The segment's own cost, read before its score is replaced.
        int32_t own = 0;
        double wBase = 1.0;
        // For Shift-JIS and EUC-KR the cost depends on the preceding segment, so only the weight
        // common to all predecessors is prepared here. For other code pages one cost serves them
        // all.
        if (codePage == glyphread::kCharSetShiftJis)
            wBase = getpntWeight_jpn(&s, 0, line, work);
        else if (codePage == glyphread::kCharSetEucKr)
            wBase = getpntWeight_intl(&s, line, work);
        else
            own = getpnt(&s, line, codePage, work);
        const int32_t ownScore = s.dist;
        SEGINFO* best = nullptr;
        int64_t bestSum = 0;
        for (int32_t j = 0; j < i; ++j) {
            SEGINFO& r = segments[j];
            // A segment no path reaches cannot carry a path further.
            if (r.last != s.first - 1 || r.dist == kUnreachedScore) continue;
            int32_t cost = own;
            if (codePage == glyphread::kCharSetShiftJis) {
                double w = wBase;
                if (codeAt(&r, 0) == kCodeKanjiOne && codeAt(&s, 0) == kCodeKanjiOne) w *= 3.0;
                cost = weightedCost(&s, ownScore, w);
            } else if (codePage == glyphread::kCharSetEucKr) {
                cost = weightedCost(
                    &s, ownScore,
                    koreanBigramContext(koreanContext(wBase, codeAt(&r, 0), codeAt(&s, 0)), &r, &s));
            }
            // Summed in 64 bits, as two values near the limit would overflow 32.
            const int64_t sum = static_cast<int64_t>(r.dist) + cost;
            if (!best || sum < bestSum) {
                best = &r;
                bestSum = sum;
            }
        }
        // Without a predecessor the segment gets kUnreachedScore and later ones skip it. A real
        // total is clamped one short of that mark, which keeps the two cases apart.
        s.prev = best;
        s.dist = best ? static_cast<int32_t>(
                            std::clamp<int64_t>(bestSum, -(kUnreachedScore - 1), kUnreachedScore - 1))
                      : kUnreachedScore;
    }
    // If no path from cell 0 gets to the last cell, the winner is an unreached segment with a null
    // prev, and the result is that single segment, not null.
    SEGINFO* winner = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        SEGINFO& s = segments[i];
        if (s.last == e && (!winner || s.dist < winner->dist)) winner = &s;
    }
    return linkPath(winner, true);
}

// Here onPath holds a match score, not a flag: first 2, last 4 and onPath 70 give 210. search_path
// resets the field, so scores have to be filled in after it.
int32_t getpnt_bAdopt(const SEGINFO* s) {
    const int64_t v = (static_cast<int64_t>(s->last) - s->first + 1) * s->onPath;
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kUnreachedScore, kUnreachedScore));
}

SEGINFO* search_path_min(SEGINFO* segments, int32_t count) {
    return scoreSearch(segments, count, false);
}

SEGINFO* search_path_max(SEGINFO* segments, int32_t count) {
    return scoreSearch(segments, count, true);
}

RECT_NODE* sort_rects_kai(RECT_NODE* rects, int32_t vertical, int32_t count, int32_t* error) {
    if (error) *error = 0;
    if (!rects || count <= 0) return rects;
    return vertical ? sortAndLink<true>(rects, count) : sortAndLink<false>(rects, count);
}

RECT_NODE* sort_rects(RECT_NODE* list, int32_t vertical, int32_t* error) {
    if (error) *error = 0;
    if (!list) return nullptr;
    int32_t count = 0;
    RECT_NODE* base = list;
    for (RECT_NODE* r = list; r; r = r->next) {
        ++count;
        // The list may start at any record of its array, so the lowest address is taken as the
        // array's start. The records must lie there without gaps, since count of them are written
        // back from that point.
        base = std::min(base, r);
    }
    auto* copy = static_cast<RECT_NODE*>(GR_MALLOC(sizeof(RECT_NODE) * static_cast<size_t>(count)));
    if (!copy) {
        if (error) *error = 1;
        return list;
    }
    // Gathered in a copy first, because writing straight into the array would overwrite records
    // not yet read. Equal coordinates keep their list order, and the copied links are stale until
    // sort_rects_kai sets them.
    int32_t i = 0;
    for (RECT_NODE* r = list; r; r = r->next)
        copy[i++] = *r;
    std::memcpy(base, copy, sizeof(RECT_NODE) * static_cast<size_t>(count));
    GR_FREE(copy);
    return sort_rects_kai(base, vertical, count, nullptr);
}
}
