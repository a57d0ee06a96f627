// Consistency estimation: which matches of a keyword's positions belong together. Matches are
// linked by a compatibility matrix, the maximal cliques of each table cell (in chunks of at most
// 100 matches) are the candidate occurrences, and the good ones become the record's answers.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "forms/extractword/ExtRecords.h"
#include "forms/keyword/KeyWord.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kNoMemory = 0x10001;
// Bounds the size of one clique search: a matrix has at most 100 x 100 entries, however many
// matches there are.
constexpr int32_t kChunk = 100;
constexpr int32_t kCliqueLimit = 1000000;

using Cliques = std::vector<std::vector<int32_t>>;

struct FreeDeleter {
    void operator()(void* p) const { GR_FREE(p); }
};
template <typename T> using Owned = std::unique_ptr<T, FreeDeleter>;

// A count of 0 still asks for one element, so a null result always means that memory ran out.
template <typename T> Owned<T> zeroed(size_t count) {
    return Owned<T>(static_cast<T*>(GR_CALLOC(count ? count : 1, sizeof(T))));
}

const VUMOOCR_AREA& areaOf(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t character) {
    return result->chars[character]->imageArea;
}

// Twice the centre, so that no half pixel is lost. Whoever compares two sums must double the
// distance as well.
int32_t centreSum(const VUMOOCR_AREA& a, bool vertical) {
    return vertical ? a.left + a.right : a.top + a.bottom;
}

// The start of each position's match numbers, and one past the last.
std::vector<int32_t> offsetsOf(const KW_MATCH_INFO& w) {
    // Label counts of 2, 0 and 3 give 0, 2, 2, 5: the matches of position p run from off[p] up to,
    // but not including, off[p + 1].
    std::vector<int32_t> off(size_t(w.pos_no) + 1, 0);
    for (int32_t p = 0; p < w.pos_no; ++p)
        off[size_t(p) + 1] = off[size_t(p)] + w.pos[p].label_no;
    return off;
}

// The last position starting at or before the match. With offsets 0, 2, 2, 5, match 2 belongs to
// position 2, so the empty position 1 is passed over. The match must be below the total.
int32_t positionOf(const std::vector<int32_t>& off, int32_t match) {
    return int32_t(std::upper_bound(off.begin(), off.end(), match) - off.begin()) - 1;
}

// Maximal cliques of the matches in order (match numbers), searched in chunks of 100; members
// come back as match numbers. False when the search runs out of memory.
bool chunkCliques(int32_t n, const int32_t* matrix, const std::vector<int32_t>& order, Cliques& out) {
    // Each chunk is searched by itself, so a clique never spans two chunks; 250 matches are
    // searched as 100, 100 and 50. That is why callers sort long lists first, to bring related
    // matches together.
    for (size_t start = 0; start < order.size(); start += kChunk) {
        const int32_t m = int32_t(std::min<size_t>(kChunk, order.size() - start));
        auto sub = zeroed<int32_t>(size_t(m) * size_t(m));
        if (!sub) return false;
        // Copies the rows and columns of this chunk out of the full matrix, so that the search
        // sees chunk numbers from 0 to m - 1.
        for (int32_t i = 0; i < m; ++i)
            for (int32_t j = 0; j < m; ++j)
                sub.get()[i * m + j] =
                    matrix[int64_t(order[start + size_t(i)]) * n + order[start + size_t(j)]];
        int32_t count = 0;
        int32_t* table = nullptr;
        if (ext_clique2limit(m, sub.get(), &count, &table, kCliqueLimit) != 0) {
            GR_FREE(table);
            return false;
        }
        for (int32_t r = 0; r < count; ++r) {
            std::vector<int32_t> members;
            // A row has room for m + 1 numbers and ends at the first negative one. Each number
            // counts within the chunk and is turned back into a match number.
            for (int32_t k = 0; k <= m; ++k) {
                const int32_t v = table[int64_t(r) * (m + 1) + k];
                if (v < 0) break;
                members.push_back(order[start + size_t(v)]);
            }
            out.push_back(std::move(members));
        }
        GR_FREE(table);
    }
    return true;
}

// Matches grouped by the cell of their character, cells ascending; a cell of more than 100
// matches is ordered by the edge across the reading direction, so that one line stays together.
std::map<int32_t, std::vector<int32_t>> byCell(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_MATCH_INFO& w,
                                               const int32_t* cell_no, bool vertical) {
    // Without a cell table everything falls into cell 0. Here the word's labels are character
    // numbers, which is what cell_no is indexed by.
    std::map<int32_t, std::vector<int32_t>> cells;
    for (int32_t m = 0; m < w.label_total; ++m)
        cells[cell_no ? cell_no[w.labels[m]] : 0].push_back(m);
    for (auto& [cell, order] : cells)
        if (order.size() > size_t(kChunk))
            std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
                const VUMOOCR_AREA &x = areaOf(result, w.labels[a]), &y = areaOf(result, w.labels[b]);
                return vertical ? x.left < y.left : x.top < y.top;
            });
    return cells;
}

// The answers of cliques: those of at least the smaller of the best and the needed size; their
// number the larger of (reaching the needed size) and (of the best size).
std::vector<size_t> chooseAnswers(const std::vector<int32_t>& sizes, int32_t needed, int32_t* best) {
    *best = 0;
    for (int32_t s : sizes)
        *best = std::max(*best, s);
    // With sizes 2, 4, 3 and 3 needed, the bound is 3 and the cliques of 4 and 3 are taken. With 5
    // needed the bound falls to the best size and only the 4 is taken, so a best attempt is
    // returned even when nothing is good enough.
    const int32_t bound = std::min(*best, needed);
    std::vector<size_t> out;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] >= bound) out.push_back(i);
    return out;
}

// Puts each member of an answer at its own position, in order; the number of positions placed.
int32_t place(KW_MATCH_INFO& w, const std::vector<int32_t>& off, int32_t answer,
              const std::vector<int32_t>& members) {
    int32_t placed = 0;
    for (int32_t m : members) {
        for (int32_t p = 0; p < w.pos_no; ++p) {
            // A slot is free while it holds -1. The ranges ascend, so the first one ending beyond
            // m is the match's own position; the members of a clique come from different
            // positions, because the matrices link no two matches of one position.
            if (w.pos[p].chosen_label[answer] != -1 || off[size_t(p) + 1] <= m) continue;
            w.pos[p].chosen_label[answer] = w.labels[m];
            w.pos[p].chosen_cand[answer] = w.label_cand ? w.label_cand[m] : 0;
            ++placed;
            break;
        }
    }
    return placed;
}

// Links two matches when they could stand in the same line of one occurrence. Only pairs from
// different positions are tried, the earlier position first, and only ones are written, so the
// matrix must come in zeroed.
void makeMatrix(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_MATCH_INFO* w, int32_t distance, int32_t gap,
                const int32_t* cell_no, int32_t* matrix, bool vertical) {
    const int32_t n = w->label_total;
    const std::vector<int32_t> off = offsetsOf(*w);
    for (int32_t i = 0; i < w->pos_no; ++i)
        for (int32_t x = off[size_t(i)]; x < off[size_t(i) + 1]; ++x)
            for (int32_t l = i + 1; l < w->pos_no; ++l)
                for (int32_t y = off[size_t(l)]; y < off[size_t(l) + 1]; ++y) {
                    const int32_t cx = w->labels[x], cy = w->labels[y];
                    if (cell_no && cell_no[cx] != cell_no[cy]) continue;
                    const VUMOOCR_AREA &a = areaOf(result, cx), &b = areaOf(result, cy);
                    const int32_t start = vertical ? b.top : b.left, end = vertical ? a.bottom : a.right;
                    // The match of the later position must begin at or after the end of the
                    // earlier one in reading direction.
                    if (start < end) continue;
                    // Centre sums are doubled values, hence 2 * distance: with a distance of 10,
                    // sums of 100 and 119 still pass and 120 does not.
                    if (std::abs(centreSum(a, vertical) - centreSum(b, vertical)) >= 2 * distance) continue;
                    // A gap of 0 switches this limit off, as ConsistencyEstimation does.
                    if (gap != 0) {
                        const int32_t size = vertical ? std::max(a.bottom - a.top, b.bottom - b.top)
                                                      : std::max(a.right - a.left, b.right - b.left);
                        // The room grows with the number of positions between the two: with gap 2,
                        // size 30 and positions 1 and 3, up to 2 * 2 * 30 = 120 pixels are
                        // allowed.
                        if (start - end > (l - i) * gap * size) continue;
                    }
                    // Written both ways, since the clique search works on mutual links.
                    matrix[int64_t(x) * n + y] = matrix[int64_t(y) * n + x] = 1;
                }
}

bool holds(const KW_MATCH_POSITION& pos, int32_t label) {
    for (uint16_t i = 0; i < pos.label_no; ++i)
        if (pos.label[i] == label) return true;
    return false;
}

// Links two pieces that can be consecutive lines of one occurrence: overlapping in reading
// direction, one ending before the other starts, of similar size and close enough, and together
// following the order of the keyword. The diagonal stays 0, because no piece ends before its own
// start.
void makeMatrixMulti(const VUMOOCR_LAYOUT_STRUCTURE*, const KW_MATCH_INFO* w, const int32_t* members,
                     int32_t width, int32_t count, const int32_t* sizes, const VUMOOCR_AREA* boxes, int32_t a,
                     int32_t b, int32_t* matrix, bool vertical) {
    // The keyword position after the last of a piece's members, taking its members from first.
    const auto walk = [&](int32_t piece, int32_t from) {
        int32_t cur = from;
        for (int32_t k = 0; k < sizes[piece]; ++k) {
            const int32_t character = w->labels[members[piece * width + k]];
            int32_t p = cur;
            // Members are found by character, and each search goes on behind the previous hit. For
            // a keyword of four positions a first piece holding positions 0 and 1 returns 2, and
            // the next piece must find its members from 2 on.
            while (p < w->pos_no && !holds(w->pos[p], character))
                ++p;
            if (p >= w->pos_no) return -1;
            cur = p + 1;
        }
        return cur;
    };
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = 0; j < count; ++j) {
            const VUMOOCR_AREA &x = boxes[i], &y = boxes[j];
            const int32_t hx = vertical ? x.right - x.left : x.bottom - x.top;
            const int32_t hy = vertical ? y.right - y.left : y.bottom - y.top;
            if (vertical ? !(x.top < y.bottom && y.top < x.bottom) : !(x.left < y.right && y.left < x.right))
                continue;
            // Across the lines, piece i comes first: from top to bottom for horizontal text, from
            // left to right for vertical text.
            const int32_t endI = vertical ? x.right : x.bottom, startJ = vertical ? y.left : y.top;
            if (!(endI < startJ)) continue;
            // Measured against the size of either piece; meeting one of the two limits is enough.
            // A limit of 0 is no limit.
            if (a != 0 && !(startJ - endI <= a * hx || startJ - endI <= a * hy)) continue;
            // Neither piece may be more than b times the size of the other: with b = 2, sizes 20
            // and 40 pass, 20 and 41 do not.
            if (b != 0 && !(hy * b >= hx && hx * b >= hy)) continue;
            const int32_t after = walk(i, 0);
            if (after < 0 || walk(j, after) < 0) continue;
            matrix[i * count + j] = matrix[j * count + i] = 1;
        }
}

// One clique of matches within a line, sorted in reading direction, with the rectangle around its
// characters.
struct Piece {
    std::vector<int32_t> members;
    VUMOOCR_AREA box;
};

// Works in two stages: cliques of matches form pieces within a line, then cliques of pieces form
// combinations across lines. The combinations are walked once to count their positions and, if
// chosen, a second time to write them.
int32_t estimateMulti(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution, KW_MATCH_INFO& w,
                      const int32_t* cell_no, bool vertical, int32_t ratio, bool* searchFailed) {
    const int32_t n = w.label_total;
    auto matrix = zeroed<int32_t>(size_t(n) * size_t(n));
    if (!matrix) return kNoMemory;
    const int32_t distance = resolution * g_word_margin / 400;
    makeMatrix(result, &w, distance, vertical ? g_word_max_interval_tate : g_word_max_interval_yoko, cell_no,
               matrix.get(), vertical);
    const std::vector<int32_t> off = offsetsOf(w);
    struct Combination {
        std::vector<const Piece*> pieces;
        int32_t placed;
    };
    std::vector<Combination> combos;
    std::vector<std::unique_ptr<std::vector<Piece>>> store; // the pieces combinations point to
    for (auto& [cell, order] : byCell(result, w, cell_no, vertical)) {
        Cliques cliques;
        // A failed search is reported through the flag and not as an error, so the caller can stop
        // quietly. The record's answers have not been touched yet.
        if (!chunkCliques(n, matrix.get(), order, cliques)) {
            *searchFailed = true;
            return 0;
        }
        std::vector<Piece> pieces;
        for (auto& members : cliques) {
            // The clique search promises no reading order, but the walks over the keyword need
            // one: they only move forward.
            std::stable_sort(members.begin(), members.end(), [&](int32_t a, int32_t b) {
                const VUMOOCR_AREA &x = areaOf(result, w.labels[a]), &y = areaOf(result, w.labels[b]);
                return vertical ? x.top < y.top : x.left < y.left;
            });
            VUMOOCR_AREA box = areaOf(result, w.labels[members[0]]);
            for (int32_t m : members) {
                const VUMOOCR_AREA& a = areaOf(result, w.labels[m]);
                box = {std::min(box.left, a.left), std::min(box.top, a.top), std::max(box.right, a.right),
                       std::max(box.bottom, a.bottom)};
            }
            pieces.push_back({members, box});
        }
        // More than one chunk is needed, so pieces are ordered across the lines to keep
        // neighbouring lines in the same chunk.
        if (pieces.size() > size_t(kChunk))
            std::stable_sort(pieces.begin(), pieces.end(), [&](const Piece& a, const Piece& b) {
                return vertical ? a.box.left < b.box.left : a.box.top < b.box.top;
            });
        // Combinations keep pointers to the pieces beyond this loop. Each vector therefore has its
        // own heap block and does not move when the store grows.
        store.push_back(std::make_unique<std::vector<Piece>>(std::move(pieces)));
        const std::vector<Piece>& ps = *store.back();
        for (size_t start = 0; start < ps.size(); start += kChunk) {
            const int32_t m = int32_t(std::min<size_t>(kChunk, ps.size() - start));
            int32_t width = 0;
            for (int32_t i = 0; i < m; ++i)
                width = std::max(width, int32_t(ps[start + size_t(i)].members.size()));
            // The pieces as a table with one row each, padded with -1 up to the longest piece;
            // sizes tells how much of a row is valid.
            std::vector<int32_t> members(size_t(m) * size_t(width), -1), sizes(static_cast<size_t>(m));
            std::vector<VUMOOCR_AREA> boxes(static_cast<size_t>(m));
            for (int32_t i = 0; i < m; ++i) {
                const Piece& p = ps[start + size_t(i)];
                sizes[size_t(i)] = int32_t(p.members.size());
                boxes[size_t(i)] = p.box;
                std::copy(p.members.begin(), p.members.end(), members.begin() + int64_t(i) * width);
            }
            auto pm = zeroed<int32_t>(size_t(m) * size_t(m));
            if (!pm) return kNoMemory;
            (vertical ? MakeMatrixMultiTate : MakeMatrixMulti)(
                result, &w, members.data(), width, m, sizes.data(), boxes.data(),
                vertical ? g_word_max_interval_gyou_tate : g_word_max_interval_gyou_yoko,
                vertical ? g_word_max_height_gyou_tate : g_word_max_height_gyou_yoko, pm.get());
            int32_t count = 0;
            int32_t* table = nullptr;
            if (ext_clique2limit(m, pm.get(), &count, &table, kCliqueLimit) != 0) {
                GR_FREE(table);
                *searchFailed = true;
                return 0;
            }
            for (int32_t r = 0; r < count; ++r) {
                Combination c{{}, 0};
                for (int32_t k = 0; k <= m; ++k) {
                    const int32_t v = table[int64_t(r) * (m + 1) + k];
                    if (v < 0) break;
                    c.pieces.push_back(&ps[start + size_t(v)]);
                }
                // A piece that begins above the end of an earlier one comes first.
                for (size_t s = 0; s < c.pieces.size(); ++s)
                    for (size_t t = s + 1; t < c.pieces.size(); ++t) {
                        const VUMOOCR_AREA &early = c.pieces[s]->box, &late = c.pieces[t]->box;
                        if (vertical ? late.left < early.right : late.top < early.bottom)
                            std::swap(c.pieces[s], c.pieces[t]);
                    }
                combos.push_back(std::move(c));
            }
            GR_FREE(table);
        }
    }
    // The walk: each member at the next position (never revisited) that holds it.
    const auto walk = [&](const Combination& c, int32_t answer) {
        int32_t cur = 0, placed = 0;
        for (const Piece* p : c.pieces)
            for (int32_t m : p->members) {
                // A member whose position lies before the current one is passed over and not
                // counted. With answer -1 nothing is written, so the count used for choosing and
                // the score stored later come from the same rules.
                const int32_t pos = positionOf(off, m);
                if (pos < cur) continue;
                if (answer >= 0) {
                    w.pos[pos].chosen_label[answer] = w.labels[m];
                    w.pos[pos].chosen_cand[answer] = w.label_cand ? w.label_cand[m] : 0;
                }
                cur = pos + 1;
                ++placed;
            }
        return placed;
    };
    std::vector<int32_t> sizes;
    for (Combination& c : combos)
        sizes.push_back(c.placed = walk(c, -1));
    // Thousandths of the positions, rounded up: ratio 600 with 5 positions gives (3000 + 999) /
    // 1000 = 3. At least one position is needed.
    const int32_t needed = std::max(1, (ratio * w.pos_no + 999) / 1000);
    int32_t best = 0;
    const std::vector<size_t> answers = chooseAnswers(sizes, needed, &best);
    w.best_size = best;
    // Nothing was found, so no answers are allocated; only best_size has been set, to 0.
    if (combos.empty()) return 0;
    if (kw_AllocAnswers(&w, int32_t(answers.size())) != 0) return kNoMemory;
    for (size_t a = 0; a < answers.size(); ++a) {
        const Combination& c = combos[answers[a]];
        w.cand_score[a] = walk(c, int32_t(a));
        // The number of pieces, that is, how many lines the occurrence is spread over.
        w.cand_status[a] = int32_t(c.pieces.size());
    }
    return 0;
}

// The date and company estimations: cliques of labels searched in windows of the 100 topmost
// labels not yet taken. False when the search runs out of memory.
bool labelCliques(const EXT_LABEL* labels, int32_t label_count, int32_t resolution, KW_MATCH_INFO& w,
                  Cliques& out) {
    // The windows are cut from the front of each position's list, so the lists must be sorted by
    // top edge before they are split. Up to 100 matches fit in a single window and need no
    // sorting.
    if (w.label_total > kChunk) ext_SortLabel(labels, label_count, &w);
    const std::vector<int32_t> off = offsetsOf(w);
    // How many labels of each position earlier windows have used up.
    std::vector<int32_t> skip(static_cast<size_t>(w.pos_no), 0);
    std::vector<EXT_SUB_POSITION> windows(static_cast<size_t>(w.pos_no));
    std::vector<KW_MATCH_POSITION> view(static_cast<size_t>(w.pos_no));
    const int32_t distance = resolution * g_word_margin / 400, gap = resolution * 250 / 400;
    for (;;) {
        EXT_SUB_KEYWORD sub{w.pos_no, 0, windows.data()};
        if (ext_MakeSubKeyWord(labels, label_count, &w, skip.data(), kChunk, &sub) != 0) return false;
        // Every round takes at least one label or ends here, so the loop is finite.
        if (sub.taken == 0) return true;
        // The window as a word of its own; its match k is the word's match map[k].
        std::vector<int32_t> map;
        for (int32_t p = 0; p < w.pos_no; ++p) {
            view[size_t(p)] = KW_MATCH_POSITION{};
            view[size_t(p)].code = w.pos[p].code;
            view[size_t(p)].label = windows[size_t(p)].labels;
            view[size_t(p)].label_no = windows[size_t(p)].count;
            // With offset 100 and 40 labels already used, the first label of this position in the
            // window is match 140 of the word.
            for (uint16_t i = 0; i < windows[size_t(p)].count; ++i)
                map.push_back(off[size_t(p)] + skip[size_t(p)] + i);
        }
        KW_MATCH_INFO part{};
        part.pos_no = w.pos_no;
        part.pos = view.data();
        part.label_total = int32_t(map.size());
        const int32_t n = part.label_total;
        auto matrix = zeroed<int32_t>(size_t(n) * size_t(n));
        if (!matrix) return false;
        MakeMatrixDate(labels, label_count, &part, distance, gap, matrix.get());
        std::vector<int32_t> order(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            order[size_t(i)] = i;
        Cliques found;
        if (!chunkCliques(n, matrix.get(), order, found)) return false;
        // Back from window numbers to the match numbers of the whole word, which is what the
        // answers are written from.
        for (auto& c : found) {
            for (int32_t& m : c)
                m = map[size_t(m)];
            out.push_back(std::move(c));
        }
        // Only now may the counts move on; the map above was built from the old ones.
        for (int32_t p = 0; p < w.pos_no; ++p)
            skip[size_t(p)] += windows[size_t(p)].count;
    }
}

// The score of an answer is the number of positions filled. An empty list of answers still goes
// through the allocation, with a count of 0.
int32_t writeLabelAnswers(KW_MATCH_INFO& w, const Cliques& cliques, const std::vector<size_t>& answers) {
    if (kw_AllocAnswers(&w, int32_t(answers.size())) != 0) return kNoMemory;
    const std::vector<int32_t> off = offsetsOf(w);
    for (size_t a = 0; a < answers.size(); ++a)
        w.cand_score[a] = place(w, off, int32_t(a), cliques[answers[a]]);
    return 0;
}

} // namespace

extern "C" {

// The matrix has label_total rows and columns and must be zeroed by the caller.
void MakeMatrix(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_MATCH_INFO* word, int32_t distance,
                int32_t gap, const int32_t* cell_no, int32_t* matrix) {
    makeMatrix(result, word, distance, gap, cell_no, matrix, false);
}

void MakeMatrixTate(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_MATCH_INFO* word, int32_t distance,
                    int32_t gap, const int32_t* cell_no, int32_t* matrix) {
    makeMatrix(result, word, distance, gap, cell_no, matrix, true);
}

// Members holds one row of width match numbers for each piece; the matrix is piece_count squared
// and must be zeroed.
void MakeMatrixMulti(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_MATCH_INFO* word,
                     const int32_t* members, int32_t width, int32_t piece_count, const int32_t* sizes,
                     const VUMOOCR_AREA* boxes, int32_t line_gap, int32_t height, int32_t* matrix) {
    makeMatrixMulti(result, word, members, width, piece_count, sizes, boxes, line_gap, height, matrix, false);
}

void MakeMatrixMultiTate(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_MATCH_INFO* word,
                         const int32_t* members, int32_t width, int32_t piece_count, const int32_t* sizes,
                         const VUMOOCR_AREA* boxes, int32_t line_gap, int32_t height, int32_t* matrix) {
    makeMatrixMulti(result, word, members, width, piece_count, sizes, boxes, line_gap, height, matrix, true);
}

// The same idea as makeMatrix, but the matches are label numbers, so rectangles come from the
// label table and cells are not looked at.
void MakeMatrixDate(const EXT_LABEL* labels, int32_t, const KW_MATCH_INFO* w, int32_t distance,
                    int32_t gap_limit, int32_t* matrix) {
    const int32_t n = w->label_total;
    std::vector<int32_t> off(size_t(w->pos_no) + 1, 0);
    for (int32_t p = 0; p < w->pos_no; ++p)
        off[size_t(p) + 1] = off[size_t(p)] + w->pos[p].label_no;
    for (int32_t i = 0; i < w->pos_no; ++i)
        for (int32_t xi = 0; xi < w->pos[i].label_no; ++xi)
            for (int32_t l = i + 1; l < w->pos_no; ++l)
                for (int32_t yi = 0; yi < w->pos[l].label_no; ++yi) {
                    const VUMOOCR_AREA& a = labels[w->pos[i].label[xi]].rect;
                    const VUMOOCR_AREA& b = labels[w->pos[l].label[yi]].rect;
                    if (b.left < a.right) continue;
                    // The limit holds for neighbouring positions only. Across a skipped position
                    // the distance is open, because the label in between may be missing or, for a
                    // company word, a number added later.
                    if (l == i + 1 && b.left - a.right > gap_limit) continue;
                    if (std::abs((a.top + a.bottom) - (b.top + b.bottom)) >= 2 * distance) continue;
                    const int32_t x = off[size_t(i)] + xi, y = off[size_t(l)] + yi;
                    matrix[int64_t(x) * n + y] = matrix[int64_t(y) * n + x] = 1;
                }
}

int32_t ConsistencyEstimation(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution,
                              KW_MATCH_INFO* matches, int32_t count, const int32_t* cell_no, int32_t vertical,
                              int32_t ratio) {
    // Any value other than 1 is treated as horizontal.
    const bool tate = vertical == 1;
    for (int32_t r = 0; r < count; ++r) {
        KW_MATCH_INFO& w = matches[r];
        const int32_t n = w.label_total;
        if (n < 1) continue;
        auto matrix = zeroed<int32_t>(size_t(n) * size_t(n));
        if (!matrix) return kNoMemory;
        // Gap 0 leaves the distance along the line unlimited, unlike in the estimation over
        // several lines.
        makeMatrix(result, &w, resolution * g_word_margin / 400, 0, cell_no, matrix.get(), tate);
        Cliques cliques;
        for (auto& [cell, order] : byCell(result, w, cell_no, tate))
            if (!chunkCliques(n, matrix.get(), order, cliques)) return 0; // later records keep their contents
        std::vector<int32_t> sizes;
        for (const auto& c : cliques)
            sizes.push_back(int32_t(c.size()));
        // Rounded up and at least 1: ratio 700 with 4 positions gives (2800 + 999) / 1000 = 3.
        const int32_t needed = std::max(1, (ratio * w.pos_no + 999) / 1000);
        int32_t best = 0;
        const std::vector<size_t> answers = chooseAnswers(sizes, needed, &best);
        w.best_size = best;
        // A record without cliques gets no new answers, only a best_size of 0.
        if (cliques.empty()) continue;
        if (kw_AllocAnswers(&w, int32_t(answers.size())) != 0) return kNoMemory;
        const std::vector<int32_t> off = offsetsOf(w);
        for (size_t a = 0; a < answers.size(); ++a) {
            w.cand_score[a] = place(w, off, int32_t(a), cliques[answers[a]]);
            // An occurrence found here lies in a single line, so the piece count is 1.
            w.cand_status[a] = 1;
        }
    }
    return 0;
}

int32_t ConsistencyEstimationMulti(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t resolution,
                                   KW_MATCH_INFO* matches, int32_t count, const int32_t* cell_no,
                                   int32_t vertical, int32_t ratio) {
    for (int32_t r = 0; r < count; ++r) {
        if (matches[r].label_total < 1) continue;
        bool failed = false;
        if (int32_t e = estimateMulti(result, resolution, matches[r], cell_no, vertical == 1, ratio, &failed))
            return e;
        // Stops without an error: the records before this one keep their new answers, and this and
        // the later ones keep what they had.
        if (failed) return 0;
    }
    return 0;
}

int32_t ConsistencyEstimationDate(const EXT_LABEL* labels, int32_t label_count, int32_t resolution,
                                  KW_MATCH_INFO* words, int32_t word_count) {
    for (int32_t r = 0; r < word_count; ++r) {
        KW_MATCH_INFO& w = words[r];
        if (w.label_total < 1) continue;
        Cliques cliques;
        if (!labelCliques(labels, label_count, resolution, w, cliques)) return kNoMemory;
        int32_t wild = 0;
        // Code 0 marks a position for a number, any other code a literal character.
        for (int32_t p = 0; p < w.pos_no; ++p)
            wild += w.pos[p].code == 0;
        const int32_t literal = w.pos_no - wild;
        // Half of each sort, rounded up. For 3 number and 3 literal positions 2 of each are
        // needed, so a clique of 3 numbers and 1 character fails despite its size of 4.
        const int32_t needNumbers = (wild + 1) / 2, needChars = (literal + 1) / 2;
        std::vector<size_t> answers;
        w.best_size = 0;
        for (size_t c = 0; c < cliques.size(); ++c) {
            const int32_t size = int32_t(cliques[c].size());
            // Taken over all cliques, including those that are then refused.
            w.best_size = std::max(w.best_size, size);
            int32_t numbers = 0;
            for (int32_t m : cliques[c])
                numbers += labels[w.labels[m]].kind == 1;
            if (size >= needNumbers + needChars && numbers >= needNumbers && size - numbers >= needChars)
                answers.push_back(c);
        }
        if (int32_t e = writeLabelAnswers(w, cliques, answers)) return e;
    }
    return 0;
}

int32_t ConsistencyEstimationCompany(const EXT_LABEL* labels, int32_t label_count, int32_t resolution,
                                     KW_MATCH_INFO* words, int32_t word_count, int32_t ratio) {
    for (int32_t r = 0; r < word_count; ++r) {
        KW_MATCH_INFO& w = words[r];
        if (w.label_total < 1) continue;
        Cliques cliques;
        if (!labelCliques(labels, label_count, resolution, w, cliques)) return kNoMemory;
        int32_t literal = 0;
        for (int32_t p = 0; p < w.pos_no; ++p)
            literal += w.pos[p].code != 0;
        // Only literal positions count, since the numbers are fitted in later: 3 literals at ratio
        // 500 give (1500 + 999) / 1000 = 2.
        const int32_t needed = (literal * ratio + 999) / 1000;
        w.best_size = 0;
        for (const auto& c : cliques)
            w.best_size = std::max(w.best_size, int32_t(c.size()));
        std::vector<size_t> answers;
        // Either the largest cliques reach the needed size and all of that size become answers, or
        // the word gets none. Smaller cliques are not taken even if they reach it.
        if (!cliques.empty() && w.best_size >= needed)
            for (size_t c = 0; c < cliques.size(); ++c)
                if (int32_t(cliques[c].size()) == w.best_size) answers.push_back(c);
        if (int32_t e = writeLabelAnswers(w, cliques, answers)) return e;
    }
    return 0;
}

// Sorts each position by top edge, candidates moving along with their labels, and then rewrites
// the flat match list in the same order. Without the second step match numbers would point at
// other labels than the position lists do.
void ext_SortLabel(const EXT_LABEL* labels, int32_t, KW_MATCH_INFO* word) {
    for (int32_t p = 0; p < word->pos_no; ++p) {
        KW_MATCH_POSITION& pos = word->pos[p];
        for (uint16_t j = 0; j < pos.label_no; ++j)
            for (uint16_t k = uint16_t(j + 1); k < pos.label_no; ++k)
                if (labels[pos.label[k]].rect.top < labels[pos.label[j]].rect.top) {
                    std::swap(pos.label[j], pos.label[k]);
                    if (pos.label_cand) std::swap(pos.label_cand[j], pos.label_cand[k]);
                }
    }
    int32_t k = 0;
    for (int32_t p = 0; p < word->pos_no && word->labels; ++p)
        for (uint16_t i = 0; i < word->pos[p].label_no && k < word->label_total; ++i, ++k) {
            word->labels[k] = word->pos[p].label[i];
            if (word->label_cand)
                word->label_cand[k] = word->pos[p].label_cand ? word->pos[p].label_cand[i] : 0;
        }
}

// Takes the topmost labels over all positions by merging their lists, each of which must be sorted
// by top for that. With tops 10, 50 and 20, 30 and take 3, it picks 10, 20, 30, so the counts are
// 1 and 2.
int32_t ext_MakeSubKeyWord(const EXT_LABEL* labels, int32_t, const KW_MATCH_INFO* word, const int32_t* skip,
                           int32_t take, EXT_SUB_KEYWORD* sub) {
    const int32_t n = std::min(sub->pos_no, word->pos_no);
    auto cursor = zeroed<int32_t>(size_t(n));
    if (!cursor) return kNoMemory;
    std::vector<int32_t> length(static_cast<size_t>(n));
    for (int32_t p = 0; p < n; ++p) {
        // Cut to the length of the list, so a position that is used up gives an empty window.
        const int32_t s = std::min<int32_t>(skip ? skip[p] : 0, word->pos[p].label_no);
        // Points into the word's own list and copies nothing, so the window is valid only as long
        // as that list is unchanged.
        sub->pos[p].labels = word->pos[p].label ? word->pos[p].label + s : nullptr;
        length[size_t(p)] = word->pos[p].label_no - s;
    }
    sub->taken = 0;
    while (sub->taken < take) {
        int32_t pick = -1;
        for (int32_t p = 0; p < n; ++p) {
            if (cursor.get()[p] >= length[size_t(p)]) continue;
            // Only a strictly smaller top replaces the pick; between equal tops the earlier
            // position goes first.
            if (pick < 0 || labels[sub->pos[p].labels[cursor.get()[p]]].rect.top <
                                labels[sub->pos[pick].labels[cursor.get()[pick]]].rect.top)
                pick = p;
        }
        // All lists have run out, so fewer labels than asked for are taken, possibly none.
        if (pick < 0) break;
        ++cursor.get()[pick];
        ++sub->taken;
    }
    for (int32_t p = 0; p < n; ++p)
        sub->pos[p].count = uint16_t(cursor.get()[p]);
    return 0;
}

} // extern "C"
