// Number segmentation: the characters that may belong to a number (nodes), linked left to right
// into chains, cut at currency and segmentation words, and the boxes of every chain.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "forms/keyword/KeyWord.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"

namespace {

// The functions below return this when an allocation fails and 0 on success, so callers test for
// nonzero.
constexpr int32_t kNoMemory = 0x10001;

// These four sets are compared with codes that ExtractNumber has already passed through
// HalfToFull. In admits each set counts only when the condition's flag for its class is 1.
const uint16_t kSeparators[4] = {0x8143, 0x2C, 0x8144, 0x2E};
const uint16_t kMinus[2] = {0x817C, 0x2D};
const uint16_t kDateCodes[5] = {0x944E, 0x8C8E, 0x93FA, 0x95BD, 0x90AC};
const uint16_t kCurrency[3] = {0x897E, 0x818F, 0x5C};

template <size_t N> bool oneOf(const uint16_t (&set)[N], uint16_t c) {
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

// Takes both cases in the double-byte and the ASCII form; each double-byte range spans 26 codes,
// as 0x8279 - 0x8260 is 25.
bool isLetter(uint16_t c) {
    return (c >= 0x8260 && c <= 0x8279) || (c >= 'A' && c <= 'Z') || (c >= 0x8281 && c <= 0x829A) ||
           (c >= 'a' && c <= 'z');
}

// Candidate 0 lives in the character itself and the others in moreCands, shifted by one: k = 3
// reads moreCands[2].
uint16_t candidateCode(const tagCharColor* c, int32_t k) {
    return k == 0 ? c->code : c->moreCands[k - 1].code;
}

// A node is an index into char_index, not into result->chars, so its box is found in two steps;
// node must lie in 0 to node_no - 1.
const VUMOOCR_AREA& nodeArea(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_NUMBER_TBL* t, int32_t node) {
    return result->chars[t->char_index[node]]->imageArea;
}

// Both edges count as inside, so boxes with rows 10 to 20 and 20 to 30 overlap.
bool overlapVertically(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.top <= b.bottom && b.top <= a.bottom;
}

// Without a cell table every character is in cell 0, and the same-cell tests of the linking
// functions then always pass.
int32_t cellOf(const int32_t* cell_no, int32_t character) {
    return cell_no ? cell_no[character] : 0;
}

// Asks for at least one element, so that an empty table still gets a pointer and null means
// nothing but a failed allocation.
template <typename T> T* allocArray(int64_t n) {
    return static_cast<T*>(GR_CALLOC(size_t(n > 0 ? n : 1), sizeof(T)));
}

// The pointers are nulled as they are freed, so a second call does no harm. Node lists and boxes
// are left alone.
void releaseLinks(KW_NUMBER_TBL* t) {
    for (int32_t** a : {&t->next, &t->prev, &t->chain_no, &t->chain_head}) {
        GR_FREE(*a);
        *a = nullptr;
    }
    t->chain_count = 0;
}

// next, previous, chain numbers (one per node) and chain heads (room for one per node), all -1.
bool allocLinks(KW_NUMBER_TBL* t) {
    // Linking may be repeated on the same table: the old arrays go first, which requires their
    // pointers to be null or allocated.
    releaseLinks(t);
    const int32_t n = t->node_no;
    t->next = allocArray<int32_t>(n);
    t->prev = allocArray<int32_t>(n);
    t->chain_no = allocArray<int32_t>(n);
    t->chain_head = allocArray<int32_t>(n);
    // Some of the four may have succeeded; releasing all of them leaves the table without
    // half-built links.
    if (!t->next || !t->prev || !t->chain_no || !t->chain_head) {
        releaseLinks(t);
        return false;
    }
    // The mark for "none" has to be -1, since 0 is a valid node and a valid chain.
    for (int32_t i = 0; i < n; ++i)
        t->next[i] = t->prev[i] = t->chain_no[i] = t->chain_head[i] = -1;
    return true;
}

// The first and last node of the chain through node (walks are bounded: links never loop).
int32_t startOf(const KW_NUMBER_TBL* t, int32_t node) {
    for (int32_t steps = 0; t->prev[node] >= 0 && steps < t->node_no; ++steps)
        node = t->prev[node];
    return node;
}
int32_t endOf(const KW_NUMBER_TBL* t, int32_t node) {
    for (int32_t steps = 0; t->next[node] >= 0 && steps < t->node_no; ++steps)
        node = t->next[node];
    return node;
}

// Keeps a link only when both ends agree on it. With next[0] = 2, next[1] = 2 and prev[2] = 1,
// next[0] is cleared and 1 to 2 stays. One pass is enough, because clearing a one-sided link
// cannot break a mutual one.
void mutualLinks(KW_NUMBER_TBL* t) {
    for (int32_t j = 0; j < t->node_no; ++j) {
        if (t->next[j] >= 0 && t->prev[t->next[j]] != j) t->next[j] = -1;
        if (t->prev[j] >= 0 && t->next[t->prev[j]] != j) t->prev[j] = -1;
    }
}

// A chain for every first-candidate node not yet in one, in node order; its earliest node heads it.
void makeChains(KW_NUMBER_TBL* t) {
    for (int32_t i = 0; i < t->node_no; ++i) {
        // Nodes taken from a lower candidate open no chain, and their chain number stays -1 until
        // AddLink reaches them.
        if (t->cand_index[i] != 0 || t->chain_no[i] >= 0) continue;
        const int32_t chain = t->chain_count++;
        // Node i may sit in the middle of its chain, since node order is not left-to-right order.
        // Numbering from the head marks the whole chain, so its other nodes are passed over later.
        const int32_t head = startOf(t, i);
        t->chain_head[chain] = head;
        for (int32_t k = head, steps = 0; k >= 0 && steps <= t->node_no; k = t->next[k], ++steps)
            t->chain_no[k] = chain;
    }
}

VUMOOCR_AREA unite(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Decides whether a code may be part of a number under condition column ci. h must already be in
// full-width form. Extra codes are accepted before any flag or size is looked at.
bool admits(const KW_KEYWORD* cond, int32_t ci, uint16_t h, bool bigEnough) {
    if (std::find(cond->extra_codes, cond->extra_codes + cond->extra_count, h) !=
        cond->extra_codes + cond->extra_count)
        return true;
    const auto flag = [&](int32_t c) { return cond->flags[c][ci] == 1; };
    // Separators and minus signs are tested ahead of the size check because they are small by
    // nature; a speck of a comma would otherwise never become a node.
    if ((oneOf(kSeparators, h) && flag(KW_CLASS_PER)) || (oneOf(kMinus, h) && flag(KW_CLASS_HYP)))
        return true;
    if (!bigEnough) return false;
    // The _ismbc functions classify multibyte characters; _ismbcl1 and _ismbcl2 together cover the
    // kanji of JIS levels 1 and 2.
    return (oneOf(kDateCodes, h) && flag(KW_CLASS_DAT)) || (oneOf(kCurrency, h) && flag(KW_CLASS_YEN)) ||
           (flag(KW_CLASS_NUM) && _ismbcdigit(h)) || (flag(KW_CLASS_ALP) && isLetter(h)) ||
           (flag(KW_CLASS_HRG) && _ismbchira(h)) || (flag(KW_CLASS_KTK) && _ismbckata(h)) ||
           (flag(KW_CLASS_KJI) && (_ismbcl1(h) || _ismbcl2(h)));
}

} // namespace

extern "C" {

// Rebuilds the node list: at most one node per character, in the order of result->chars, holding
// the character's index and the first candidate that is admitted. The links are not touched and
// still describe the old nodes, so MakeLink or MakeTrueLink must follow. A null or empty result
// gives no nodes and returns 0.
int32_t ExtractNumber(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_KEYWORD* cond,
                      KW_NUMBER_TBL* t, int32_t cond_index, const EXT_LABEL* labels, int32_t,
                      const KW_MATCH_INFO* words, int32_t word_count) {
    GR_FREE(t->char_index);
    GR_FREE(t->cand_index);
    t->char_index = nullptr;
    t->cand_index = nullptr;
    t->node_no = 0;
    if (!result || result->charCount == 0) return 0;
    t->char_index = allocArray<uint16_t>(result->charCount);
    t->cand_index = allocArray<uint16_t>(result->charCount);
    if (!t->char_index || !t->cand_index) {
        GR_FREE(t->char_index);
        GR_FREE(t->cand_index);
        t->char_index = nullptr;
        t->cand_index = nullptr;
        return kNoMemory;
    }
    // The condition has two columns of flags, so any nonzero cond_index means the second.
    const int32_t ci = cond_index == 0 ? 0 : 1;
    // Tells whether some reading of a word, with a score above 0, uses a label that satisfies the
    // given test. Readings scored 0 or less claim nothing, and positions without chosen_label are
    // passed over.
    const auto chosenIn = [](const KW_MATCH_INFO* list, int32_t n, auto&& is) {
        for (int32_t w = 0; w < n; ++w)
            for (int32_t a = 0; a < list[w].cand_no; ++a) {
                if (list[w].cand_score[a] <= 0) continue;
                for (int32_t p = 0; p < list[w].pos_no; ++p)
                    if (list[w].pos[p].chosen_label && is(list[w].pos[p].chosen_label[a])) return true;
            }
        return false;
    };
    // Decides how deep the candidates are searched: two when extra codes, dates, currency, kana or
    // kanji are allowed, otherwise four. The wider the accepted set, the more easily an unlikely
    // candidate would match.
    bool fewCandidates = cond->extra_count > 0 || cond->accept_all[ci] == 1;
    for (int32_t c : {KW_CLASS_DAT, KW_CLASS_YEN, KW_CLASS_HRG, KW_CLASS_KTK, KW_CLASS_KJI})
        fewCandidates = fewCandidates || cond->flags[c][ci] == 1;
    // At resolution 400 this is 20 pixels, and one side reaching it is enough: a narrow digit of 8
    // by 40 counts as big.
    const int32_t least = resolution / 20;
    for (uint32_t i = 0; i < result->charCount; ++i) {
        const int32_t ch = int32_t(i);
        // Characters already used by the condition's label words cannot be number nodes as well.
        // Here chosen_label holds character indexes directly, and the test applies to the first
        // column only.
        if (ci == 0 && chosenIn(cond->label_words, cond->label_count, [&](int32_t c) { return c == ch; }))
            continue;
        // For these words chosen_label is an index into labels, so it is resolved through a label
        // of kind 0 before it is compared with the character.
        if (labels && chosenIn(words, word_count, [&](int32_t l) {
                return l >= 0 && labels[l].kind == 0 && labels[l].index == ch;
            }))
            continue;
        const tagCharColor* c = result->chars[i];
        int32_t take = -1;
        // With accept_all set, the first candidate is taken whatever its code or size.
        if (cond->accept_all[ci] == 1) {
            take = 0;
        } else {
            const VUMOOCR_AREA& a = c->imageArea;
            const bool big = a.right - a.left >= least || a.bottom - a.top >= least;
            // The search ends at the first match. If only the number flag is set and the
            // candidates are a letter and then a digit, take becomes 1: the node exists, but
            // MakeLink ignores it and only AddLink can join it.
            for (int32_t k = 0; k < (fewCandidates ? 2 : 4) && take < 0; ++k) {
                const uint16_t code = candidateCode(c, k);
                // Code 0 is treated as an empty candidate slot.
                if (code != 0 && admits(cond, ci, HalfToFull(code), big)) take = k;
            }
        }
        if (take < 0) continue;
        t->char_index[t->node_no] = uint16_t(i);
        t->cand_index[t->node_no++] = uint16_t(take);
    }
    return 0;
}

// Builds the first chains from first-candidate nodes alone. Each picks its nearest right
// neighbour, contested choices are dropped, and chains whose boxes touch are then joined end to
// end.
int32_t MakeLink(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result, KW_NUMBER_TBL* t,
                 const int32_t* cell_no) {
    if (!allocLinks(t)) return kNoMemory;
    const int32_t n = t->node_no, reach = resolution / 4, limit = resolution / 2;
    for (int32_t j = 0; j < n; ++j) {
        if (t->cand_index[j] != 0) continue;
        const VUMOOCR_AREA& a = nodeArea(result, t, j);
        int32_t best = -1, bestGap = limit;
        for (int32_t k = 0; k < n; ++k) {
            if (k == j || t->cand_index[k] != 0) continue;
            if (cellOf(cell_no, t->char_index[k]) != cellOf(cell_no, t->char_index[j])) continue;
            const VUMOOCR_AREA& b = nodeArea(result, t, k);
            // The neighbour must start to the right of a's left edge, though it may overlap a. At
            // resolution 400, with a from 100 to 140, it may start from 101 to 240.
            if (!(b.left > a.left && b.left <= a.right + reach && overlapVertically(a, b))) continue;
            // Distance runs from left edge to left edge and must stay below limit. The strict
            // comparison lets the lower node win a tie. As left edges rise along every link made
            // here, these links cannot loop.
            if (b.left - a.left < bestGap) {
                best = k;
                bestGap = b.left - a.left;
            }
        }
        t->next[j] = best;
    }
    // A node two nodes chose is nobody's successor.
    std::vector<int32_t> chosen(static_cast<size_t>(n), 0);
    // Counting is finished before anything is cleared, so all rivals lose: if nodes 0 and 1 both
    // chose 2, neither keeps it and 2 starts its own chain.
    for (int32_t j = 0; j < n; ++j)
        if (t->next[j] >= 0) ++chosen[size_t(t->next[j])];
    for (int32_t j = 0; j < n; ++j)
        if (t->next[j] >= 0 && chosen[size_t(t->next[j])] > 1) t->next[j] = -1;
    // Each remaining successor has a single claimant by now, so prev is set without conflict.
    for (int32_t j = 0; j < n; ++j)
        if (t->next[j] >= 0) t->prev[t->next[j]] = j;
    makeChains(t);
    std::vector<VUMOOCR_AREA> box(static_cast<size_t>(t->chain_count));
    for (int32_t c = 0; c < t->chain_count; ++c) {
        int32_t k = t->chain_head[c];
        box[size_t(c)] = nodeArea(result, t, k);
        for (int32_t steps = 0; k >= 0 && steps <= n; k = t->next[k], ++steps)
            box[size_t(c)] = unite(box[size_t(c)], nodeArea(result, t, k));
    }
    // Joining enlarges a box, which may then touch a chain already passed over, hence the repeated
    // rounds. They end because each join leaves one chain head fewer.
    for (bool merged = true; merged;) {
        merged = false;
        for (int32_t i = 0; i < t->chain_count; ++i)
            for (int32_t j = i + 1; j < t->chain_count; ++j) {
                const int32_t hi = t->chain_head[i], hj = t->chain_head[j];
                // A head with a predecessor belongs to a chain that was joined to another. Its
                // entry stays in chain_head, and this test keeps it out of further joins.
                if (t->prev[hi] >= 0 || t->prev[hj] >= 0) continue;
                if (cellOf(cell_no, t->char_index[hi]) != cellOf(cell_no, t->char_index[hj])) continue;
                const VUMOOCR_AREA &a = box[size_t(i)], &b = box[size_t(j)];
                if (!(a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom))
                    continue;
                const int32_t tail = endOf(t, hi);
                // Linking a chain to itself would close a loop, which the walks along next could
                // not follow to an end.
                if (tail == hj || startOf(t, hj) == hi) continue;
                t->next[tail] = hj;
                t->prev[hj] = tail;
                box[size_t(i)] = unite(a, b);
                merged = true;
            }
    }
    return 0;
}

// Fills the open ends left by MakeLink, now allowing nodes up to candidate largest_cand. Right
// ends are tried first, then left ends. It needs the arrays and chain numbers MakeLink made.
int32_t AddLink(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result, KW_NUMBER_TBL* t,
                int32_t largest_cand, const int32_t* cell_no) {
    const int32_t n = t->node_no, reach = resolution / 4, limit = resolution / 2;
    const auto usable = [&](int32_t k) { return t->cand_index[k] <= largest_cand; };
    const auto sameCell = [&](int32_t a, int32_t b) {
        return cellOf(cell_no, t->char_index[a]) == cellOf(cell_no, t->char_index[b]);
    };
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t i = 0; i < n; ++i) {
            if (!usable(i) || (side == 0 ? t->next[i] : t->prev[i]) >= 0) continue;
            const VUMOOCR_AREA& a = nodeArea(result, t, i);
            int32_t best = -1, bestGap = limit;
            for (int32_t j = 0; j < n; ++j) {
                if (j == i || !usable(j) || !sameCell(i, j)) continue;
                const VUMOOCR_AREA& b = nodeArea(result, t, j);
                if (!overlapVertically(a, b)) continue;
                // Unlike MakeLink, this measures the white space between facing edges: a ending at
                // 140 and b starting at 150 give 10. Overlapping boxes give a negative gap and are
                // not linked here.
                const int32_t gap = side == 0 ? b.left - a.right : a.left - b.right;
                if (gap < 0 || gap > reach) continue;
                if (gap < bestGap) {
                    best = j;
                    bestGap = gap;
                }
            }
            // Both nodes being in one chain already, a further link would turn it into a ring.
            if (best < 0 || startOf(t, i) == startOf(t, best)) continue;
            if (side == 0) {
                // i's chain goes before best, after best's old predecessor.
                if (const int32_t p = t->prev[best]; p >= 0) {
                    const int32_t s = startOf(t, i);
                    t->next[p] = s;
                    t->prev[s] = p;
                }
                t->next[i] = best;
                t->prev[best] = i;
            } else {
                // The mirror case: i's chain goes after best and before best's old successor. If
                // best led to nx, the order becomes best, i, up to e, then nx.
                if (const int32_t nx = t->next[best]; nx >= 0) {
                    const int32_t e = endOf(t, i);
                    t->prev[nx] = e;
                    t->next[e] = nx;
                }
                t->prev[i] = best;
                t->next[best] = i;
            }
        }
    }
    mutualLinks(t);
    // Added nodes still have number -1. Walking from each head, they take the number of the chain
    // just passed, while existing numbers stay: 0, -1, 1 becomes 0, 0, 1.
    for (int32_t c = 0; c < t->chain_count; ++c) {
        int32_t current = c;
        for (int32_t k = t->chain_head[c], steps = 0; k >= 0 && steps <= n; k = t->next[k], ++steps) {
            if (t->chain_no[k] < 0)
                t->chain_no[k] = current;
            else
                current = t->chain_no[k];
        }
    }
    return 0;
}

// Splits chains at the words of seg, comparing single codes: a word's last code cuts after the
// node, its first code cuts before it. A chain is cut once per visit, but the new part is appended
// to the list that the outer loop is still walking, so it is examined in turn.
int32_t CutYenLink(const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_SEGMENT_TABLE* seg, KW_NUMBER_TBL* t) {
    if (!seg || seg->word_count <= 0 || t->chain_count <= 0) return 0;
    for (int32_t c = 0; c < t->chain_count; ++c) {
        bool cut = false;
        for (int32_t k = t->chain_head[c], steps = 0; k >= 0 && !cut && steps <= t->node_no;
             k = t->next[k], ++steps) {
            // Compares the candidate the node was admitted with, not necessarily the character's
            // first.
            const uint16_t h = HalfToFull(candidateCode(result->chars[t->char_index[k]], t->cand_index[k]));
            for (int32_t w = 0; w < seg->word_count && !cut; ++w) {
                const KW_MATCH_INFO& word = seg->words[w];
                if (word.pos_no < 1) continue;
                int32_t head = -1;
                // The last code is tested first, so a one-code word cuts behind itself. At the end
                // of a chain there is nothing to cut off, and the next word is tried.
                if (h == uint16_t(word.pos[word.pos_no - 1].code)) {
                    if (t->next[k] < 0) continue;
                    head = t->next[k];
                } else if (h == uint16_t(word.pos[0].code) && t->prev[k] >= 0) {
                    head = k;
                } else {
                    continue;
                }
                // The new chain starts at head, at the end of the list.
                if (t->chain_count >= t->node_no) {
                    // chain_head was allocated with one entry per node. The result goes to a
                    // separate pointer so that the existing list is not lost on failure.
                    auto* grown = static_cast<int32_t*>(
                        GR_REALLOC(t->chain_head, size_t(t->chain_count + 1) * sizeof(int32_t)));
                    if (!grown) return kNoMemory;
                    t->chain_head = grown;
                }
                // The predecessor's link must be cleared first, because prev[head] is the only way
                // to it here.
                t->next[t->prev[head]] = -1;
                t->prev[head] = -1;
                const int32_t chain = t->chain_count++;
                t->chain_head[chain] = head;
                for (int32_t m = head, s = 0; m >= 0 && s <= t->node_no; m = t->next[m], ++s)
                    t->chain_no[m] = chain;
                cut = true;
            }
        }
    }
    return 0;
}

// Gives each chain several boxes: first the whole chain, then shorter beginnings that stop before
// a doubtful node, longest first. It expects a table that holds no boxes yet.
int32_t SetNumberTblArea(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_NUMBER_TBL* t) {
    if (t->node_no <= 0 || t->chain_count <= 0) return 0;
    const int32_t chains = t->chain_count;
    t->boxes = allocArray<VUMOOCR_AREA*>(chains);
    t->box_count = allocArray<int32_t>(chains);
    t->paired_label = allocArray<int32_t>(chains);
    bool ok = t->boxes && t->box_count && t->paired_label;
    for (int32_t c = 0; ok && c < chains; ++c) {
        std::vector<VUMOOCR_AREA> cuts;
        int32_t k = t->chain_head[c];
        VUMOOCR_AREA box = nodeArea(result, t, k);
        for (int32_t index = 0, steps = 0; k >= 0 && steps <= t->node_no; k = t->next[k], ++index, ++steps) {
            // The box is saved before node k is added, and index 2 guarantees at least two nodes
            // in it. Candidates 0, 0, 1, 0, 1 save nodes 0-1 and 0-3; with the full chain that
            // makes three boxes, stored as 0-4, 0-3, 0-1.
            if (index >= 2 && t->cand_index[k] != 0) cuts.push_back(box);
            box = unite(box, nodeArea(result, t, k));
        }
        t->boxes[c] = allocArray<VUMOOCR_AREA>(int64_t(cuts.size()) + 1);
        if (!(ok = t->boxes[c] != nullptr)) break;
        t->boxes[c][0] = box;
        std::reverse(cuts.begin(), cuts.end());
        std::copy(cuts.begin(), cuts.end(), t->boxes[c] + 1);
        t->box_count[c] = int32_t(cuts.size()) + 1;
        t->paired_label[c] = -1;
    }
    if (!ok) {
        // Chains not reached still hold null from the zeroed array, so the loop can cover all of
        // them.
        for (int32_t c = 0; t->boxes && c < chains; ++c)
            GR_FREE(t->boxes[c]);
        GR_FREE(t->boxes);
        GR_FREE(t->box_count);
        GR_FREE(t->paired_label);
        t->boxes = nullptr;
        t->box_count = nullptr;
        t->paired_label = nullptr;
        return kNoMemory;
    }
    return 0;
}

// A stricter alternative to MakeLink: the nearest neighbour on each side is sought among all
// characters of the page, and a link survives only if the two nodes are each other's nearest.
int32_t MakeTrueLink(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result, KW_NUMBER_TBL* t,
                     const int32_t* cell_no) {
    if (!allocLinks(t)) return kNoMemory;
    const int32_t reach = resolution / 4, limit = resolution / 2;
    const auto nodeOf = [&](int32_t character) {
        for (int32_t i = 0; i < t->node_no; ++i)
            if (t->char_index[i] == character) return i;
        return -1;
    };
    for (int32_t j = 0; j < t->node_no; ++j) {
        if (t->cand_index[j] != 0) continue;
        const int32_t v = t->char_index[j];
        const VUMOOCR_AREA& a = result->chars[v]->imageArea;
        for (int32_t side = 0; side < 2; ++side) {
            int32_t best = -1, bestGap = limit;
            for (uint32_t k = 0; k < result->charCount; ++k) {
                if (int32_t(k) == v || cellOf(cell_no, int32_t(k)) != cellOf(cell_no, v)) continue;
                const VUMOOCR_AREA& b = result->chars[k]->imageArea;
                if (!overlapVertically(a, b)) continue;
                const int32_t gap = side == 0 ? b.left - a.right : a.left - b.right;
                if (gap < 0 || gap > reach) continue;
                if (gap < bestGap) {
                    best = int32_t(k);
                    bestGap = gap;
                }
            }
            // A character that is no node blocks the link.
            (side == 0 ? t->next : t->prev)[j] = best >= 0 ? nodeOf(best) : -1;
        }
    }
    // Nodes from lower candidates never choose a neighbour above, so links to them are one-sided
    // and vanish here. The chains must be made after that.
    mutualLinks(t);
    makeChains(t);
    return 0;
}

// Runs the whole sequence on the first condition column. If linking fails, the node list is
// emptied too; a failure in a later step leaves nodes and links in t for the caller to release.
int32_t NumberSegmentation(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result,
                           const KW_KEYWORD* keyword, const KW_SEGMENT_TABLE* seg, KW_NUMBER_TBL* t,
                           const int32_t* cell_no) {
    if (int32_t r = ExtractNumber(resolution, result, keyword, t, 0, nullptr, 0, nullptr, 0)) return r;
    if (MakeLink(resolution, result, t, cell_no) != 0) {
        GR_FREE(t->char_index);
        GR_FREE(t->cand_index);
        t->char_index = nullptr;
        t->cand_index = nullptr;
        t->node_no = 0;
        return kNoMemory;
    }
    // Admits second candidates as well, so a digit read in second place can close a gap between
    // sure ones.
    if (int32_t r = AddLink(resolution, result, t, 1, cell_no)) return r;
    if (int32_t r = CutYenLink(result, seg, t)) return r;
    // Single nodes are no numbers: kept chains move down and their nodes are renumbered.
    int32_t kept = 0;
    for (int32_t c = 0; c < t->chain_count; ++c) {
        const int32_t head = t->chain_head[c];
        const bool single = t->next[head] < 0;
        for (int32_t k = head, s = 0; k >= 0 && s <= t->node_no; k = t->next[k], ++s)
            t->chain_no[k] = single ? -1 : kept;
        // kept never exceeds c, so moving a head down overwrites only entries already read.
        if (!single) t->chain_head[kept++] = head;
    }
    t->chain_count = kept;
    // The boxes are indexed by chain number, so they can be made only once the numbers are final.
    return SetNumberTblArea(result, t);
}

} // extern "C"
