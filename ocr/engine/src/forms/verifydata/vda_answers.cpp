// Answer matrices and correspondence tables, similarity tables from candidate lists, chain
// tables, and the search and filters that narrow the answers of a data area down.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "forms/extractword/ExtRecords.h"
#include "forms/keyword/KeyWord.h"
#include "forms/verifydata/VerifyData.h"
#include "glyphread/Memory.h"

namespace {

// Status returned when an allocation fails; 0 is the only other status these functions return, and
// it also covers answers that come out empty.
constexpr int32_t kNoMemory = 0x10001;

// Zeroed storage for n elements. A request for 0 elements still asks for one, so a null result
// means only that memory ran out, never that the array was empty.
template <typename T> T* allocArray(size_t n) {
    return static_cast<T*>(GR_CALLOC(n ? n : 1, sizeof(T)));
}

// Frees count rows and then the row array. A null array skips the loop, so cleanup paths can pass
// whatever they hold, but count must not exceed the rows that were allocated.
template <typename T> void freeRows(T** rows, int32_t count) {
    for (int32_t i = 0; rows && i < count; ++i)
        GR_FREE(rows[i]);
    GR_FREE(rows);
}

// P rows of N values, each set to fill; null when memory runs out (nothing left).
template <typename T> T** makeRows(int32_t p, int32_t n, T fill) {
    T** rows = allocArray<T*>(size_t(p));
    if (!rows) return nullptr;
    for (int32_t i = 0; i < p; ++i) {
        rows[i] = allocArray<T>(size_t(n));
        if (!rows[i]) {
            // Only the i rows before the failing one exist, so just those go back along with the
            // row array.
            freeRows(rows, i);
            return nullptr;
        }
        // The upper bound matches allocArray, which hands out one element even for n equal to 0.
        std::fill(rows[i], rows[i] + std::max(n, 1), fill);
    }
    return rows;
}

// Candidate 0 is the character's own code; candidate k above 0 sits at moreCands[k - 1], so
// candidate 3 reads moreCands[2].
uint16_t candidateCode(const tagCharColor* c, int32_t k) {
    return k == 0 ? c->code : c->moreCands[k - 1].code;
}

// The columns keep[] of a matrix copied into a fresh one.
int32_t keepColumns(int32_t* const* in, int32_t p, const std::vector<int32_t>& keep, int32_t*** out,
                    int32_t* outCount) {
    // Returns success without touching out or outCount, so callers must have cleared them first.
    // An empty selection then reads as a null matrix with count 0.
    if (keep.empty()) return 0;
    // The source matrix is only read and the copy belongs to the caller, who therefore has two
    // matrices to free after a filter has run.
    int32_t** m = makeRows<int32_t>(p, int32_t(keep.size()), -1);
    if (!m) return kNoMemory;
    for (int32_t r = 0; r < p; ++r)
        for (size_t k = 0; k < keep.size(); ++k)
            m[r][k] = in[r][keep[k]];
    *out = m;
    *outCount = int32_t(keep.size());
    return 0;
}

// The answer's area, or false when it assigns nothing.
bool answerArea(tagCharColor* const* chars, int32_t p, int32_t* const* m, int32_t column, int32_t divisor,
                VUMOOCR_AREA& area) {
    // The union is built in a local and copied out at the end, so area keeps its old value when
    // the column assigns no character.
    VUMOOCR_AREA a{};
    bool any = false;
    for (int32_t r = 0; r < p; ++r) {
        const int32_t c = m[r][column];
        if (c < 0) continue;
        const VUMOOCR_AREA& b = chars[c]->imageArea;
        // The first assigned character seeds the box; starting from the zeroed one would pin left
        // and top to 0.
        if (!any) {
            a = b;
            any = true;
        } else {
            a.left = std::min(a.left, b.left);
            a.top = std::min(a.top, b.top);
            a.right = std::max(a.right, b.right);
            a.bottom = std::max(a.bottom, b.bottom);
        }
    }
    if (!any) return false;
    // A divisor of 0 means no scaling. Otherwise each edge is divided and truncated: left 105 and
    // right 219 with divisor 10 become 10 and 21.
    if (divisor != 0) {
        const uint32_t d = uint32_t(divisor);
        a = {uint16_t(a.left / d), uint16_t(a.top / d), uint16_t(a.right / d), uint16_t(a.bottom / d)};
    }
    area = a;
    return true;
}

// Edges are inclusive, so two areas that share just one border row or column count as meeting.
bool intersects(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Puts the outputs into the empty state before any early return, which is what lets keepColumns
// and traceAnswers return 0 without writing them.
void clearOut(int32_t*** out, int32_t* outCount) {
    *out = nullptr;
    *outCount = 0;
}

// Chain tables in one direction; forward looks back for predecessors, backward ahead.
int32_t chains(double* const* d1dc, int32_t p, int32_t n, bool forward, int32_t*** length,
               int32_t*** position, int32_t*** character) {
    *length = *position = *character = nullptr;
    if (p <= 0 || n <= 0) return 0;
    // s holds chain lengths, lp and lc the position and character of the linked cell. A link of -1
    // ends a chain, and cells in the first row or column of the scan direction keep it because the
    // loops below never reach them.
    int32_t** s = makeRows<int32_t>(p, n, 0);
    int32_t** lp = makeRows<int32_t>(p, n, -1);
    int32_t** lc = makeRows<int32_t>(p, n, -1);
    if (!s || !lp || !lc) {
        // Any of the three may have failed by itself; makeRows leaves nothing behind on failure,
        // so a null table gets a row count of 0.
        freeRows(s, s ? p : 0);
        freeRows(lp, lp ? p : 0);
        freeRows(lc, lc ? p : 0);
        return kNoMemory;
    }
    // Every reliable cell starts as a chain of length 1 and every other cell as 0, which also
    // keeps it from being linked to later.
    for (int32_t r = 0; r < p; ++r)
        for (int32_t i = 0; i < n; ++i)
            s[r][i] = d1dc[r][i] >= g_word_vda_reliable_param ? 1 : 0;
    // Offers cell (l, m) as the link for the current cell. A longer chain wins outright; at equal
    // length the cell with the nearer index sum wins, which is the larger sum when looking back
    // and the smaller when looking ahead. With equal sums too, the one scanned first stays.
    auto settle = [&](int32_t r, int32_t i, int32_t l, int32_t m, int32_t& best, int32_t& bl, int32_t& bm,
                      bool preferLarger) {
        if (s[l][m] <= 0) return;
        const int32_t sum = l + m, bestSum = bl + bm;
        if (s[l][m] > best ||
            (s[l][m] == best && bl >= 0 && (preferLarger ? sum > bestSum : sum < bestSum))) {
            best = s[l][m];
            bl = l;
            bm = m;
        }
        (void)r, (void)i;
    };
    if (n >= 2) {
        if (forward) {
            // Characters run in the outer loop, so all cells with a smaller character index are
            // final when they are read. Links need both indices to drop strictly, so a chain uses
            // each position and each character at most once. With reliable cells (0,0), (1,1) and
            // (2,2) the lengths come out as 1, 2 and 3.
            for (int32_t i = 1; i < n; ++i)
                for (int32_t r = 1; r < p; ++r) {
                    if (s[r][i] <= 0) continue;
                    int32_t best = 0, bl = -1, bm = -1;
                    for (int32_t l = r - 1; l >= 0; --l)
                        for (int32_t m = i - 1; m >= 0; --m)
                            settle(r, i, l, m, best, bl, bm, true);
                    // With no predecessor best is still 0, so the length stays 1 and both links
                    // stay -1.
                    s[r][i] = best + 1;
                    lp[r][i] = bl;
                    lc[r][i] = bm;
                }
        } else {
            // The mirror image: indices fall, so the cells ahead are final first, and a length
            // counts the cells from here to the chain's far end.
            for (int32_t i = n - 2; i >= 0; --i)
                for (int32_t r = p - 2; r >= 0; --r) {
                    if (s[r][i] <= 0) continue;
                    int32_t best = 0, bl = -1, bm = -1;
                    for (int32_t e = r + 1; e < p; ++e)
                        for (int32_t m = i + 1; m < n; ++m)
                            settle(r, i, e, m, best, bl, bm, false);
                    s[r][i] = best + 1;
                    lp[r][i] = bl;
                    lc[r][i] = bm;
                }
        }
    }
    *length = s;
    *position = lp;
    *character = lc;
    return 0;
}

// The four moves of the energy tables, in tie order: diagonal, skip, across, down.
enum Move { kDiagonal, kSkip, kAcross, kDown, kMoves };

// Dynamic programming over the table e, which is overwritten: each cell ends up holding the
// accumulated value of its best path, and lp and lc record where that path came from. Callers who
// still need the raw values must copy them beforehand.
int32_t energies(double** e, int32_t p, int32_t n, bool maximise, int32_t*** position, int32_t*** character) {
    *position = *character = nullptr;
    if (p <= 0 || n <= 0) return 0;
    int32_t** lp = makeRows<int32_t>(p, n, -1);
    int32_t** lc = makeRows<int32_t>(p, n, -1);
    if (!lp || !lc) {
        freeRows(lp, lp ? p : 0);
        freeRows(lc, lc ? p : 0);
        return kNoMemory;
    }
    // Offsets from a cell to its predecessor, indexed by Move. A skip goes one position back and
    // two characters back, passing over one character.
    const int32_t fromP[kMoves] = {-1, -1, 0, -1}, fromI[kMoves] = {-1, -2, -1, 0};
    for (int32_t i = 0; i < n; ++i)
        for (int32_t r = 0; r < p; ++r) {
            // The origin keeps its own value and its -1 links, so it is where a trace stops.
            if (r == 0 && i == 0) continue;
            // Read before the cell is overwritten. The neighbours at r - 1, i - 1 and i - 2
            // already hold accumulated values because of the loop order.
            const double f = e[r][i];
            double value[kMoves] = {};
            bool available[kMoves] = {};
            available[kDown] = r >= 1;
            available[kAcross] = i >= 1;
            available[kDiagonal] = r >= 1 && i >= 1;
            if (maximise) {
                available[kSkip] = r >= 1 && i >= 1;
                // The diagonal carries the largest bonus. With f and all neighbours at 1.0 it
                // gives 2.79 and the other moves 2.067, so it wins unless another neighbour is
                // ahead by more than 0.723.
                if (available[kDown]) value[kDown] = e[r - 1][i] + f + 0.067;
                if (available[kAcross]) value[kAcross] = e[r][i - 1] + f + 0.067;
                if (available[kDiagonal]) value[kDiagonal] = e[r - 1][i - 1] + f + 0.79;
                // At character 1 there is no cell two back; the move then counts as 0.0 and its
                // link to character -1 ends the trace there.
                if (available[kSkip]) value[kSkip] = i >= 2 ? e[r - 1][i - 2] + f + 0.067 : 0.0;
                if (r == 0 || i == 0) {
                    // On the first row only the move across competes with 0, on the first column
                    // only the move down.
                    const Move only = r == 0 ? kAcross : kDown;
                    const bool taken = value[only] > 0.0;
                    e[r][i] = taken ? value[only] : 0.0;
                    // When the move is not taken the link leaves the table, to row -1 on the first
                    // row or to character -1 on the first column, so the path starts afresh at
                    // this cell.
                    lp[r][i] = taken ? r + fromP[only] : r - 1;
                    lc[r][i] = taken ? i + fromI[only] : i - 1;
                    continue;
                }
            } else {
                available[kSkip] = r >= 1 && i >= 2;
                if (available[kDown]) value[kDown] = e[r - 1][i] + f + 1.0;
                if (available[kAcross]) value[kAcross] = e[r][i - 1] + f + 1.0;
                // When minimising, the diagonal is free and every other move costs 1.0 extra.
                if (available[kDiagonal]) value[kDiagonal] = e[r - 1][i - 1] + f;
                if (available[kSkip]) value[kSkip] = e[r - 1][i - 2] + f + 1.0;
                // Moves that leave the table get a value larger than any real one, so they can all
                // be compared alike without being picked. Real values of 3 and -2 give 1 + 3 + 2 =
                // 6. Outside the origin at least one of down and across is real, so a real move
                // wins.
                double blocked = 1.0;
                for (int m = 0; m < kMoves; ++m)
                    blocked += std::fabs(value[m]);
                for (int m = 0; m < kMoves; ++m)
                    if (!available[m]) value[m] = blocked;
                for (bool& a : available)
                    a = true;
            }
            int best = -1;
            for (int m = 0; m < kMoves; ++m) {
                if (!available[m]) continue;
                // The comparison is strict, so on a tie the move listed first in Move stays.
                if (best < 0 || (maximise ? value[m] > value[best] : value[m] < value[best])) best = m;
            }
            e[r][i] = value[best];
            lp[r][i] = r + fromP[best];
            lc[r][i] = i + fromI[best];
        }
    *position = lp;
    *character = lc;
    return 0;
}

// One answer per marked cell (character outer, position inner), traced through the links.
void traceAll(int32_t p, int32_t n, const std::vector<int32_t>& marks, int32_t* const* lp, int32_t* const* lc,
              int32_t** m, int32_t& col) {
    // The column order of the answers follows from this scan: by character first, then by
    // position. Later filters keep that order.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t r = 0; r < p; ++r) {
            if (marks[size_t(r) * size_t(n) + size_t(i)] <= 0) continue;
            // Each step writes the character into its position's row and follows the link until
            // either index is -1. Positions the chain passes over keep the -1 that makeRows filled
            // in.
            for (int32_t pr = r, ch = i; pr >= 0 && ch >= 0;) {
                m[pr][col] = ch;
                const int32_t np = lp[pr][ch], nc = lc[pr][ch];
                pr = np;
                ch = nc;
            }
            ++col;
        }
}

// Answers traced from the marked cells of one or two mark tables.
int32_t traceAnswers(int32_t p, int32_t n, const std::vector<int32_t>& ends, int32_t* const* fp,
                     int32_t* const* fc, const std::vector<int32_t>* starts, int32_t* const* bp,
                     int32_t* const* bc, int32_t*** answers, int32_t* answerCount) {
    auto positive = [](const std::vector<int32_t>& v) {
        return int32_t(std::count_if(v.begin(), v.end(), [](int32_t x) { return x > 0; }));
    };
    // Each positive mark yields exactly one column, so this count must agree with the test in
    // traceAll, or the trace would write past the rows.
    const int32_t k = positive(ends) + (starts ? positive(*starts) : 0);
    if (k == 0) return 0;
    int32_t** m = makeRows<int32_t>(p, k, -1);
    if (!m) return kNoMemory;
    int32_t col = 0;
    // Columns from ends come first; those from starts are appended because col carries on.
    traceAll(p, n, ends, fp, fc, m, col);
    if (starts) traceAll(p, n, *starts, bp, bc, m, col);
    *answers = m;
    *answerCount = k;
    return 0;
}

// Chain ends: reliable cells that are no cell's predecessor.
std::vector<int32_t> chainEnds(int32_t p, int32_t n, int32_t* const* s, int32_t* const* lp,
                               int32_t* const* lc) {
    // One row-major vector, position times n plus character, the same indexing traceAll uses.
    std::vector<int32_t> ends(size_t(p) * size_t(n));
    for (int32_t r = 0; r < p; ++r)
        for (int32_t i = 0; i < n; ++i)
            ends[size_t(r) * size_t(n) + size_t(i)] = s[r][i];
    // Clearing linked cells leaves those that nothing continues from. Two chains that branch from
    // one cell keep separate ends and so give two answers with a common part. Given backward
    // links, the same step finds chain starts.
    for (int32_t r = 0; r < p; ++r)
        for (int32_t i = 0; i < n; ++i)
            if (lp[r][i] >= 0 && lc[r][i] >= 0) ends[size_t(lp[r][i]) * size_t(n) + size_t(lc[r][i])] = 0;
    return ends;
}

} // namespace

extern "C" {

// Returns one answer for each maximal forward chain, short ones included; vda_ans3 is the stricter
// choice that takes only the longest.
int32_t vda_ans4(int32_t p, int32_t n, int32_t* const* fLength, int32_t* const* fPosition,
                 int32_t* const* fCharacter, int32_t*** answers, int32_t* answerCount) {
    clearOut(answers, answerCount);
    if (p <= 0 || n <= 0) return 0;
    return traceAnswers(p, n, chainEnds(p, n, fLength, fPosition, fCharacter), fPosition, fCharacter, nullptr,
                        nullptr, nullptr, answers, answerCount);
}

int32_t vda_ans3(int32_t p, int32_t n, int32_t* const* fLength, int32_t* const* fPosition,
                 int32_t* const* fCharacter, int32_t*** answers, int32_t* answerCount) {
    clearOut(answers, answerCount);
    if (p <= 0 || n <= 0) return 0;
    int32_t best = 0;
    // Needs the greatest length before marking, hence two passes. Cells that share it each give an
    // answer, so ties are kept.
    for (int32_t r = 0; r < p; ++r)
        for (int32_t i = 0; i < n; ++i)
            best = std::max(best, fLength[r][i]);
    std::vector<int32_t> marks(size_t(p) * size_t(n));
    for (int32_t r = 0; r < p; ++r)
        for (int32_t i = 0; i < n; ++i)
            marks[size_t(r) * size_t(n) + size_t(i)] = fLength[r][i] == best ? 1 : 0;
    return traceAnswers(p, n, marks, fPosition, fCharacter, nullptr, nullptr, nullptr, answers, answerCount);
}

// Ranks answers by three keys in order: more assigned positions with a single non-zero code, then
// fewer assigned positions whose code count is not 1, then a smaller sum of those positions'
// indices. All answers that equal the best on all three are kept.
int32_t vda_ans3_2(int32_t* const* in, int32_t inCount, uint16_t* const* codes, const uint32_t* counts,
                   int32_t p, int32_t*** out, int32_t* outCount) {
    clearOut(out, outCount);
    if (inCount <= 0 || p <= 0) return 0;
    struct Key {
        int64_t literals, others, sum;
    };
    std::vector<Key> keys;
    for (int32_t k = 0; k < inCount; ++k) {
        Key key{0, 0, 0};
        for (int32_t r = 0; r < p; ++r) {
            if (in[r][k] < 0) continue;
            // A position with a single code of 0 counts towards neither key.
            if (counts[r] == 1) {
                if (codes[r] && codes[r][0] != 0) ++key.literals;
            } else {
                ++key.others;
                // With two such positions each, an answer using 1 and 4 (sum 5) beats one using 2
                // and 4 (sum 6).
                key.sum += r;
            }
        }
        keys.push_back(key);
    }
    Key best = keys[0];
    for (const Key& k : keys)
        if (k.literals > best.literals || (k.literals == best.literals && k.others < best.others) ||
            (k.literals == best.literals && k.others == best.others && k.sum < best.sum))
            best = k;
    std::vector<int32_t> keep;
    for (int32_t k = 0; k < inCount; ++k)
        if (keys[size_t(k)].literals == best.literals && keys[size_t(k)].others == best.others &&
            keys[size_t(k)].sum == best.sum)
            keep.push_back(k);
    return keepColumns(in, p, keep, out, outCount);
}

// Keeps the answers that fit rect best, judged by how much of rect they cover plus how much of
// themselves lies inside it. The divisor brings character coordinates to rect's scale.
int32_t vda_ans4_3(int32_t* const* in, int32_t inCount, tagCharColor* const* chars, int32_t p,
                   int32_t divisor, VUMOOCR_AREA rect, int32_t*** out, int32_t* outCount) {
    clearOut(out, outCount);
    if (inCount <= 0 || p <= 0) return 0;
    auto size = [](const VUMOOCR_AREA& a) {
        // Inclusive edges, hence the + 1; a one-pixel area has size 1, so the divisions below do
        // not meet 0 for well-ordered areas.
        return double(int64_t(a.right) - a.left + 1) * double(int64_t(a.bottom) - a.top + 1);
    };
    std::vector<double> score(static_cast<size_t>(inCount), 0.0);
    bool any = false;
    for (int32_t k = 0; k < inCount; ++k) {
        VUMOOCR_AREA a{};
        if (!answerArea(chars, p, in, k, divisor, a) || !intersects(a, rect)) continue;
        const VUMOOCR_AREA i{std::max(a.left, rect.left), std::max(a.top, rect.top),
                             std::min(a.right, rect.right), std::min(a.bottom, rect.bottom)};
        // The score reaches 2 for a perfect match. An answer of size 100 and a rect of size 200
        // that overlap in 50 give 50/200 + 50/100 = 0.75.
        score[size_t(k)] = size(i) / size(rect) + size(i) / size(a);
        any = true;
    }
    const double best = *std::max_element(score.begin(), score.end());
    std::vector<int32_t> keep;
    // If no answer meets rect there is nothing to judge by, and all of them are kept rather than
    // none.
    for (int32_t k = 0; k < inCount; ++k)
        if (!any || score[size_t(k)] == best) keep.push_back(k);
    return keepColumns(in, p, keep, out, outCount);
}

int32_t vda_ans4_3_2(int32_t* const* in, int32_t inCount, tagCharColor* const* chars, int32_t p,
                     int32_t*** out, int32_t* outCount) {
    clearOut(out, outCount);
    if (inCount <= 0 || p <= 0) return 0;
    // An answer without characters stays at -1, below even a zero-sized area, so it survives only
    // when every answer is empty.
    std::vector<int64_t> size(static_cast<size_t>(inCount), -1);
    for (int32_t k = 0; k < inCount; ++k) {
        VUMOOCR_AREA a{};
        if (answerArea(chars, p, in, k, 1, a))
            size[size_t(k)] = (int64_t(a.right) - a.left) * (int64_t(a.bottom) - a.top);
    }
    const int64_t best = *std::max_element(size.begin(), size.end());
    std::vector<int32_t> keep;
    for (int32_t k = 0; k < inCount; ++k)
        if (size[size_t(k)] == best) keep.push_back(k);
    return keepColumns(in, p, keep, out, outCount);
}

// Maximising form: d1dc holds accumulated energies afterwards, and the caller owns the two link
// tables.
int32_t vda_d1dc_E(double** d1dc, int32_t p, int32_t n, int32_t*** position, int32_t*** character) {
    return energies(d1dc, p, n, true, position, character);
}

// Minimising form, also rewriting d1dc in place; here the table is read as costs, so low values
// attract the path.
int32_t vda_d1dc_Emin(double** d1dc, int32_t p, int32_t n, int32_t*** position, int32_t*** character) {
    return energies(d1dc, p, n, false, position, character);
}

// positions must be the row count the matrix was made with, not its answer count; the answers are
// the columns.
void vda_FreeMatrix(int32_t** matrix, int32_t positions) {
    freeRows(matrix, positions);
}

void vda_FreeD1dc(double** table, int32_t p) {
    freeRows(table, p);
}

// Leaves area as it was when the column assigns nothing, and still returns 0, so callers who need
// to tell the difference must preset it.
int32_t vda_NewArea(tagCharColor* const* chars, int32_t positions, int32_t* const* answers, int32_t column,
                    int32_t divisor, VUMOOCR_AREA* area) {
    if (positions <= 0 || !answers || !area) return 0;
    answerArea(chars, positions, answers, column, divisor, *area);
    return 0;
}

// Each table owns its characters one by one as well as the arrays, so the characters go before the
// array that points to them. The tables array itself is freed too and must not be used afterwards.
int32_t vda_FreeCorrespondTable(VDA_CORRESPOND_TABLE* tables, int32_t count) {
    if (!tables) return 0;
    for (int32_t t = 0; t < count; ++t) {
        VDA_CORRESPOND_TABLE& x = tables[t];
        for (uint32_t i = 0; i < x.charCount && x.chars; ++i)
            GR_FREE(x.chars[i]);
        GR_FREE(x.chars);
        GR_FREE(x.codes);
        GR_FREE(x.forward);
        GR_FREE(x.backward);
        GR_FREE(x.assign);
    }
    GR_FREE(tables);
    return 0;
}

// Turns correspondence tables into a matrix with one column per table. Characters, flags and the
// position count come from the first table alone, so the tables must describe the same characters
// and positions. Everything returned is a fresh copy, and the input tables can be freed
// independently.
int32_t vda_MakeAns(const VDA_CORRESPOND_TABLE* tables, int32_t tableCount, int32_t, tagCharColor*** chars,
                    uint32_t* charCount, uint8_t** forward, uint8_t** backward, int32_t* positions,
                    int32_t*** answers, int32_t* answerCount) {
    *chars = nullptr;
    *charCount = 0;
    *forward = *backward = nullptr;
    *positions = 0;
    clearOut(answers, answerCount);
    if (tableCount <= 0 || !tables) return 0;
    const VDA_CORRESPOND_TABLE& first = tables[0];
    const int32_t p = first.positionCount;
    const uint32_t n = first.charCount;
    tagCharColor** cs = allocArray<tagCharColor*>(n);
    uint8_t* f = allocArray<uint8_t>(size_t(std::max(p, 0)));
    uint8_t* b = allocArray<uint8_t>(size_t(std::max(p, 0)));
    // Without positions there is no matrix, but the characters are still copied and returned.
    int32_t** m = p > 0 ? makeRows<int32_t>(p, tableCount, -1) : nullptr;
    bool ok = cs && f && b && (p <= 0 || m);
    for (uint32_t i = 0; ok && i < n; ++i) {
        cs[i] = allocArray<tagCharColor>(1);
        ok = cs[i] != nullptr;
        if (!ok) break;
        const tagCharColor& src = *first.chars[i];
        cs[i]->code = src.code;
        cs[i]->real = src.real;
        std::memcpy(cs[i]->moreCands, src.moreCands, sizeof(src.moreCands));
        cs[i]->attribute = src.attribute;
        cs[i]->imageArea = src.imageArea;
        cs[i]->recogArea = src.recogArea;
    }
    if (!ok) {
        // The pointer array started zeroed, so the slots after the failing one are null and the
        // loop can run over all n.
        for (uint32_t i = 0; cs && i < n; ++i)
            GR_FREE(cs[i]);
        GR_FREE(cs);
        GR_FREE(f);
        GR_FREE(b);
        freeRows(m, m ? p : 0);
        return kNoMemory;
    }
    if (p > 0) {
        std::memcpy(f, first.forward, size_t(p));
        std::memcpy(b, first.backward, size_t(p));
        // A table without assign leaves its column at -1, an answer that assigns nothing, and so
        // column t still belongs to table t.
        for (int32_t t = 0; t < tableCount; ++t)
            for (int32_t r = 0; r < p && tables[t].assign; ++r)
                m[r][t] = tables[t].assign[r];
    }
    *chars = cs;
    *charCount = n;
    *forward = f;
    *backward = b;
    *positions = p;
    *answers = m;
    *answerCount = p > 0 ? tableCount : 0;
    return 0;
}

// Builds the match table that the chain and energy functions read: 1.0 where a character can stand
// at a position, 0.0 elsewhere. Rows are positions and columns are characters.
int32_t vda_make_d1dc2(tagCharColor* const* chars, int32_t n, uint16_t* const* codes, const uint32_t* counts,
                       int32_t p, int32_t* const* depths, double*** table) {
    *table = nullptr;
    if (p <= 0) return 0;
    double** t = makeRows<double>(p, n, 0.0);
    if (!t) return kNoMemory;
    for (int32_t k = 0; k < p; ++k)
        for (int32_t j = 0; j < n; ++j) {
            // A position without codes accepts any character.
            if (counts[k] == 0) {
                t[k][j] = 1.0;
                continue;
            }
            for (uint32_t l = 0; l < counts[k] && t[k][j] == 0.0; ++l) {
                // How many candidates of the character may match this code: only the first when no
                // depths are given, and at most 10, which reads up to moreCands[8].
                const int32_t depth = depths && depths[k] ? std::min(depths[k][l], 10) : 1;
                // Both sides pass through HalfToFull, so half-width and full-width forms of a
                // character compare equal.
                const uint16_t want = HalfToFull(codes[k][l]);
                for (int32_t c = 0; c < depth; ++c)
                    if (HalfToFull(candidateCode(chars[j], c)) == want) {
                        t[k][j] = 1.0;
                        break;
                    }
            }
        }
    *table = t;
    return 0;
}

// Forward chains: the links point to predecessors, as vda_ans4 and vda_ans3 expect. The character
// argument is not used.
int32_t vda_d1dc_E3(double* const* d1dc, int32_t p, int32_t n, tagCharColor* const*, int32_t*** length,
                    int32_t*** position, int32_t*** character) {
    return chains(d1dc, p, n, true, length, position, character);
}

// Backward chains: the links point to successors, which vda_ans4fr takes as its second set.
int32_t vda_d1dc_E3r(double* const* d1dc, int32_t p, int32_t n, tagCharColor* const*, int32_t*** length,
                     int32_t*** position, int32_t*** character) {
    return chains(d1dc, p, n, false, length, position, character);
}

// Combines chains traced back from their ends with chains traced ahead from their starts. The two
// directions break ties differently and so can find different answers, but a chain both agree on
// appears twice: a lone diagonal gives two equal columns.
int32_t vda_ans4fr(int32_t p, int32_t n, int32_t* const* fLength, int32_t* const* fPosition,
                   int32_t* const* fCharacter, int32_t* const*, int32_t* const* bPosition,
                   int32_t* const* bCharacter, int32_t*** answers, int32_t* answerCount) {
    clearOut(answers, answerCount);
    if (p <= 0 || n <= 0) return 0;
    // Start marks begin as the forward lengths too: only their sign matters.
    const std::vector<int32_t> ends = chainEnds(p, n, fLength, fPosition, fCharacter);
    const std::vector<int32_t> starts = chainEnds(p, n, fLength, bPosition, bCharacter);
    return traceAnswers(p, n, ends, fPosition, fCharacter, &starts, bPosition, bCharacter, answers,
                        answerCount);
}

} // extern "C"

// Scores each answer by satisfied against violated positions and returns the column indices that
// share the best ratio. The score is that ratio in thousandths.
std::vector<int32_t> vda_ans4_2_columns(int32_t* const* in, int32_t inCount, uint16_t* const* codes,
                                        const uint32_t* counts, const uint8_t* forward,
                                        const uint8_t* backward, int32_t p, uint32_t* score) {
    if (score) *score = 0;
    if (inCount <= 0 || p <= 0) return {};
    std::vector<int64_t> sat(static_cast<size_t>(inCount), 0), vio(static_cast<size_t>(inCount), 0),
        lit(static_cast<size_t>(inCount), 0);
    std::vector<char> fwdLabel(static_cast<size_t>(p)), bwdLabel(static_cast<size_t>(p));
    for (int32_t k = 0; k < inCount; ++k) {
        // Labels positions as assigned (O), violated (X) or neutral (N). An unassigned position
        // without the flag is neutral only if the run is skipped from its beginning. With the flag
        // on position 0 only, assigning just 0 gives O N N, while assigning 0 and 1 gives O O X.
        for (int32_t r = 0; r < p; ++r) {
            if (in[r][k] >= 0)
                fwdLabel[size_t(r)] = 'O';
            else if (forward[r] == VDA_FLAG_O)
                fwdLabel[size_t(r)] = 'X';
            else
                fwdLabel[size_t(r)] =
                    (r == 0 || forward[r - 1] == VDA_FLAG_O || fwdLabel[size_t(r) - 1] == 'N') ? 'N' : 'X';
        }
        // The same labelling from the other end with the backward flags, so a run may be broken
        // off on the side where the forward pass would object.
        for (int32_t r = p - 1; r >= 0; --r) {
            if (in[r][k] >= 0)
                bwdLabel[size_t(r)] = 'O';
            else if (backward[r] == VDA_FLAG_O)
                bwdLabel[size_t(r)] = 'X';
            else
                bwdLabel[size_t(r)] =
                    (r == p - 1 || backward[r + 1] == VDA_FLAG_O || bwdLabel[size_t(r) + 1] == 'N') ? 'N'
                                                                                                    : 'X';
        }
        int64_t d = 0, e = 0, g = 0, f = 0;
        bool pending = false;
        // Closes a group of neighbouring positions whose code count is not 1 and adds one pass's
        // tally for the whole group. Cross-multiplying compares d/e with g/f without dividing by
        // 0. With d = g = 2, e = 1 and f = 0, 0 is less than 2 and the backward tally of 2 to 0 is
        // used.
        auto settleGroup = [&]() {
            if (!pending) return;
            if (d * f < e * g) {
                sat[size_t(k)] += g;
                vio[size_t(k)] += f;
            } else {
                sat[size_t(k)] += d;
                vio[size_t(k)] += e;
            }
            d = e = g = f = 0;
            pending = false;
        };
        for (int32_t r = 0; r < p; ++r) {
            if (counts[r] == 1) {
                // A single-code position ends the group before it, so the direction is chosen anew
                // for each group.
                settleGroup();
                if (fwdLabel[size_t(r)] == 'O' || bwdLabel[size_t(r)] == 'O')
                    ++sat[size_t(k)];
                else if (fwdLabel[size_t(r)] == 'X' && bwdLabel[size_t(r)] == 'X')
                    ++vio[size_t(k)];
                if (in[r][k] >= 0 && codes[r] && codes[r][0] != 0) ++lit[size_t(k)];
                continue;
            }
            pending = true;
            d += fwdLabel[size_t(r)] == 'O';
            e += fwdLabel[size_t(r)] == 'X';
            g += bwdLabel[size_t(r)] == 'O';
            f += bwdLabel[size_t(r)] == 'X';
        }
        // A group that reaches the last position has no single-code position after it to close it.
        settleGroup();
    }
    int32_t b = 0;
    for (int32_t k = 1; k < inCount; ++k) {
        // Compares the ratios sat/vio by cross-multiplication, so an answer with no violations
        // beats one that has some; on equal ratios the larger number of assigned literals decides.
        const int64_t l = sat[size_t(k)] * vio[size_t(b)], rgt = sat[size_t(b)] * vio[size_t(k)];
        if (l > rgt || (l == rgt && lit[size_t(k)] > lit[size_t(b)])) b = k;
    }
    std::vector<int32_t> keep;
    for (int32_t k = 0; k < inCount; ++k)
        if (sat[size_t(k)] * vio[size_t(b)] == sat[size_t(b)] * vio[size_t(k)] &&
            lit[size_t(k)] == lit[size_t(b)])
            keep.push_back(k);
    const int64_t sum = sat[size_t(b)] + vio[size_t(b)];
    // Three satisfied and one violated give 3000 / 4 = 750; when nothing was counted the score is
    // 0.
    if (score) *score = sum ? uint32_t(sat[size_t(b)] * 1000 / sum) : 0;
    return keep;
}

extern "C" {

int32_t vda_ans4_2(int32_t* const* in, int32_t inCount, uint16_t* const* codes, const uint32_t* counts,
                   const uint8_t* forward, const uint8_t* backward, int32_t p, int32_t*** out,
                   int32_t* outCount, uint32_t* score) {
    clearOut(out, outCount);
    uint32_t s = 0;
    const std::vector<int32_t> keep =
        vda_ans4_2_columns(in, inCount, codes, counts, forward, backward, p, &s);
    const int32_t r = keepColumns(in, p, keep, out, outCount);
    // A failed copy reports score 0, so a score never comes without its matrix.
    if (score) *score = r == 0 ? s : 0;
    return r;
}

// Prefers answers whose characters lie close together: the best share of assigned characters in
// the span from first to last is kept, ties included.
int32_t vda_ans4_3_1(int32_t* const* in, int32_t inCount, tagCharColor* const*, int32_t p, int32_t*** out,
                     int32_t* outCount, uint32_t* score) {
    clearOut(out, outCount);
    if (score) *score = 0;
    if (inCount <= 0 || p <= 0) return 0;
    std::vector<int64_t> filled(static_cast<size_t>(inCount), 0), gaps(static_cast<size_t>(inCount), 0);
    for (int32_t k = 0; k < inCount; ++k) {
        int32_t first = -1, last = -1;
        for (int32_t r = 0; r < p; ++r) {
            if (in[r][k] < 0) continue;
            ++filled[size_t(k)];
            if (first < 0) first = in[r][k];
            last = in[r][k];
        }
        // Characters 3, 4 and 7 span 5 places, of which 3 are filled, so there are 2 gaps and the
        // score is 600. An answer without characters gives -1 + 1 + 1 - 0 = 1 gap, which ranks it
        // at ratio 0 instead of 0/0.
        gaps[size_t(k)] = int64_t(last) - first + 1 - filled[size_t(k)];
    }
    // The sign tells which ratio filled / (filled + gaps) is larger, in whole numbers, so equal
    // ratios such as 2/4 and 3/6 compare as exactly equal.
    auto ratioCompare = [&](int32_t i, int32_t b) {
        return filled[size_t(i)] * (filled[size_t(b)] + gaps[size_t(b)]) -
               filled[size_t(b)] * (filled[size_t(i)] + gaps[size_t(i)]);
    };
    int32_t b = 0;
    for (int32_t k = 1; k < inCount; ++k)
        if (ratioCompare(k, b) > 0) b = k;
    std::vector<int32_t> keep;
    for (int32_t k = 0; k < inCount; ++k)
        if (ratioCompare(k, b) == 0) keep.push_back(k);
    const int64_t sum = filled[size_t(b)] + gaps[size_t(b)];
    const int32_t r = keepColumns(in, p, keep, out, outCount);
    if (r == 0 && score) *score = sum ? uint32_t(filled[size_t(b)] * 1000 / sum) : 0;
    return r;
}

// Drops each answer whose area lies inside that of another. Answers without an area neither drop
// others nor are dropped.
int32_t vda_ans4_3_3(int32_t* const* in, int32_t inCount, tagCharColor* const* chars, int32_t p,
                     int32_t*** out, int32_t* outCount) {
    clearOut(out, outCount);
    if (inCount <= 0 || p <= 0) return 0;
    std::vector<VUMOOCR_AREA> a(static_cast<size_t>(inCount));
    std::vector<bool> alive(static_cast<size_t>(inCount), true), has(static_cast<size_t>(inCount), false);
    for (int32_t k = 0; k < inCount; ++k)
        has[size_t(k)] = answerArea(chars, p, in, k, 1, a[size_t(k)]);
    for (int32_t j = 0; j < inCount; ++j) {
        // Skipping a dropped answer loses nothing: whatever it contains also lies inside the area
        // that removed it.
        if (!alive[size_t(j)]) continue;
        for (int32_t k = 0; k < inCount; ++k) {
            if (k == j || !alive[size_t(k)] || !has[size_t(k)] || !has[size_t(j)]) continue;
            const VUMOOCR_AREA &o = a[size_t(j)], &i = a[size_t(k)];
            // Equal areas contain each other; the lower index is tried first and removes the later
            // one, so exactly one survives.
            if (i.left >= o.left && i.top >= o.top && i.right <= o.right && i.bottom <= o.bottom)
                alive[size_t(k)] = false;
        }
    }
    std::vector<int32_t> keep;
    for (int32_t k = 0; k < inCount; ++k)
        if (alive[size_t(k)]) keep.push_back(k);
    return keepColumns(in, p, keep, out, outCount);
}

int32_t vda_ans4_3_4(int32_t* const* in, int32_t inCount, tagCharColor* const* chars, int32_t p,
                     int32_t divisor, VUMOOCR_AREA rect, int32_t*** out, int32_t* outCount) {
    clearOut(out, outCount);
    if (inCount <= 0 || p <= 0) return 0;
    std::vector<int32_t> keep;
    for (int32_t k = 0; k < inCount; ++k) {
        VUMOOCR_AREA a{};
        // Any contact is enough here, and unlike vda_ans4_3 there is no fallback: if no answer
        // meets rect the result is empty.
        if (answerArea(chars, p, in, k, divisor, a) && intersects(a, rect)) keep.push_back(k);
    }
    return keepColumns(in, p, keep, out, outCount);
}

int32_t vda_ans4_4(int32_t* const* in, int32_t inCount, tagCharColor* const* chars, int32_t p,
                   int32_t divisor, int32_t*** out, int32_t* outCount) {
    clearOut(out, outCount);
    if (inCount <= 0 || p <= 0) return 0;
    std::vector<int32_t> left(static_cast<size_t>(inCount), -1);
    int32_t least = -1;
    for (int32_t k = 0; k < inCount; ++k) {
        VUMOOCR_AREA a{};
        if (!answerArea(chars, p, in, k, divisor, a)) continue;
        left[size_t(k)] = a.left;
        // The edges are unsigned, so -1 can mark both an answer without an area and a minimum not
        // yet set.
        if (least < 0 || a.left < least) least = a.left;
    }
    std::vector<int32_t> keep;
    // Answers without characters are left out even when there are no others, and the result is
    // then empty.
    for (int32_t k = 0; k < inCount; ++k)
        if (left[size_t(k)] >= 0 && left[size_t(k)] == least) keep.push_back(k);
    return keepColumns(in, p, keep, out, outCount);
}

// Trims characters outside rect from both ends of each answer, but only at positions without
// codes, which accept anything. It changes the matrix in place and allocates nothing.
int32_t vda_ans4_5(int32_t** answers, int32_t count, tagCharColor* const* chars, int32_t p, int32_t divisor,
                   VUMOOCR_AREA rect, const uint32_t* counts) {
    if (!answers || count <= 0 || p <= 0) return 0;
    // Here rect is scaled up instead of the characters down, so no precision is lost to division.
    const int64_t right = int64_t(rect.right) * divisor, left = int64_t(rect.left) * divisor;
    auto centre = [&](int32_t c) {
        return (int64_t(chars[c]->imageArea.left) + chars[c]->imageArea.right) / 2;
    };
    for (int32_t k = 0; k < count; ++k) {
        // Works inwards from the end and stops at the first position with codes or the first
        // character whose centre is not beyond the right edge; unassigned positions are passed
        // over. A character from 10 to 21 has its centre at 15.
        for (int32_t r = p - 1; r >= 0 && counts[r] == 0; --r) {
            const int32_t c = answers[r][k];
            if (c < 0) continue;
            if (centre(c) <= right) break;
            answers[r][k] = -1;
        }
        for (int32_t r = 0; r < p && counts[r] == 0; ++r) {
            const int32_t c = answers[r][k];
            if (c < 0) continue;
            if (centre(c) >= left) break;
            answers[r][k] = -1;
        }
    }
    return 0;
}

} // extern "C"
