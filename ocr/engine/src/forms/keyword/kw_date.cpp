// Date and company segmentation: numbers become number labels, characters of the segmentation
// words character labels; the labels are estimated against the words, implausible and
// overlapping answers dropped, one answer selected and written into the result as a data line.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "forms/keyword/KeyWord.h"
#include "glyphread/Memory.h"

namespace {

constexpr int32_t kNoMemory = 0x10001;

// Touching edges count as overlap: a box ending at 40 and one starting at 40 overlap.
bool overlapVertically(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b) {
    return a.top <= b.bottom && b.top <= a.bottom;
}

// Every answer of the words with its word and answer number, in word then answer order.
struct Ref {
    // The word is held by pointer, so a const Ref can still change a score in place; the passes
    // below rely on that.
    KW_MATCH_INFO* w;
    int32_t a;
    int32_t& score() const { return w->cand_score[a]; }
    const VUMOOCR_AREA& rect() const { return w->cand_area[a]; }
    int32_t label(int32_t p) const { return w->pos[p].chosen_label[a]; }
};

// The place of an answer in this list is its running number over all words.
// SelectSetDateSegmentation uses that number as an index, so the loop order must not change.
std::vector<Ref> answersOf(KW_MATCH_INFO* words, int32_t count) {
    std::vector<Ref> out;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t a = 0; a < words[i].cand_no; ++a)
            out.push_back({&words[i], a});
    return out;
}

// Label numbers are compared, not rectangles. Empty positions hold a negative number and are
// skipped, so two answers with gaps do not count as sharing.
bool shareLabel(const Ref& x, const Ref& y) {
    for (int32_t p = 0; p < x.w->pos_no; ++p) {
        const int32_t l = x.label(p);
        if (l < 0) continue;
        for (int32_t q = 0; q < y.w->pos_no; ++q)
            if (y.label(q) == l) return true;
    }
    return false;
}

// New labels go behind the old ones, so label numbers already stored in the words keep their
// meaning. The table itself moves, and pointers to the old block are dead afterwards. When memory
// runs out the table is left as it was.
int32_t appendLabels(KW_SEGMENT_TABLE* seg, const std::vector<EXT_LABEL>& added) {
    if (added.empty()) return 0;
    auto* grown =
        static_cast<EXT_LABEL*>(GR_CALLOC(size_t(seg->label_count) + added.size(), sizeof(EXT_LABEL)));
    if (!grown) return kNoMemory;
    if (seg->label_count > 0) std::memcpy(grown, seg->labels, size_t(seg->label_count) * sizeof(EXT_LABEL));
    std::copy(added.begin(), added.end(), grown + seg->label_count);
    GR_FREE(seg->labels);
    seg->labels = grown;
    seg->label_count += int32_t(added.size());
    return 0;
}

// One label stands for a whole chain of number nodes. Its index is the head node, from which
// SetDateSegmentationResult later follows the links to collect the characters. Code stays 0, the
// value that marks a number position in a word. Without boxes no labels are made.
std::vector<EXT_LABEL> chainLabels(const KW_NUMBER_TBL& t) {
    std::vector<EXT_LABEL> out;
    for (int32_t c = 0; c < t.chain_count && t.boxes; ++c) {
        EXT_LABEL l{};
        l.kind = 1;
        l.index = t.chain_head[c];
        l.rect = t.boxes[c][0];
        out.push_back(l);
    }
    return out;
}

} // namespace

// All memory is obtained and filled before the result is touched, so a failure leaves the result
// with its old lines. Each KwLine becomes one domain with a single row, and its characters are
// copied, not shared.
int32_t kw_AppendLines(VUMOOCR_LAYOUT_STRUCTURE* result, const std::vector<KwLine>& lines) {
    if (lines.empty()) return 0;
    const size_t n = lines.size();
    auto** domains =
        static_cast<tagDomainColor**>(GR_CALLOC(result->domainCount + n, sizeof(tagDomainColor*)));
    auto** rows = static_cast<tagRowColor**>(GR_CALLOC(result->rowCount + n, sizeof(tagRowColor*)));
    // Keeps each block made so far, so that a failure at a later line can release those of the
    // earlier lines too.
    std::vector<void*> made;
    bool ok = domains && rows;
    for (size_t i = 0; ok && i < n; ++i) {
        const std::vector<const tagCharColor*>& chars = lines[i].chars;
        auto* d = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
        auto* row = static_cast<tagRowColor*>(GR_CALLOC(1, sizeof(tagRowColor)));
        // One block: the pointer array followed by the copies it points to.
        auto* block = static_cast<uint8_t*>(GR_CALLOC(
            1, chars.size() * (sizeof(tagCharColor*) + sizeof(tagCharColor)) + sizeof(tagCharColor*)));
        auto** rowList = static_cast<tagRowColor**>(GR_CALLOC(1, sizeof(tagRowColor*)));
        // The four pointers are noted before they are tested; if one of them is null, the other
        // three are still released below.
        for (void* p : {static_cast<void*>(d), static_cast<void*>(row), static_cast<void*>(block),
                        static_cast<void*>(rowList)})
            made.push_back(p);
        if (!(ok = d && row && block && rowList)) break;
        auto** list = reinterpret_cast<tagCharColor**>(block);
        // One more pointer slot than there are characters lies before the copies and stays zero.
        // With 3 characters the copies begin 4 pointers into the block.
        auto* copies = reinterpret_cast<tagCharColor*>(block + chars.size() * sizeof(tagCharColor*) +
                                                       sizeof(tagCharColor*));
        for (size_t k = 0; k < chars.size(); ++k) {
            // A null entry leaves a zeroed record behind, yet the list still points to it, so the
            // list has no holes.
            if (chars[k]) copies[k] = *chars[k];
            list[k] = &copies[k];
        }
        d->owner = result->root;
        d->kind = lines[i].kind;
        d->area = lines[i].area;
        d->chars = list;
        d->charCount = uint32_t(chars.size());
        row->owner = d;
        rowList[0] = row;
        d->rows = rowList;
        d->rowCount = 1;
        // The new entries are placed behind room for the old ones, which are moved in only after
        // every line has been built.
        domains[result->domainCount + i] = d;
        rows[result->rowCount + i] = row;
    }
    if (!ok) {
        for (void* p : made)
            GR_FREE(p);
        GR_FREE(domains);
        GR_FREE(rows);
        return kNoMemory;
    }
    // Just the pointers move over; the old lines themselves stay where they are, so only the two
    // old arrays are freed.
    for (uint32_t i = 0; i < result->domainCount; ++i)
        domains[i] = result->domains[i];
    for (uint32_t i = 0; i < result->rowCount; ++i)
        rows[i] = result->rows[i];
    GR_FREE(result->domains);
    GR_FREE(result->rows);
    result->domains = domains;
    result->rows = rows;
    result->domainCount += uint32_t(n);
    result->rowCount += uint32_t(n);
    return 0;
}

extern "C" {

// Collects the numbers of the characters whose code occurs in one of the segmentation words. The
// arrays of an earlier run are freed first, so the caller must pass null or owned pointers. An
// empty page succeeds with null arrays and count 0.
int32_t ExtractDate(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result, const KW_SEGMENT_TABLE* seg,
                    uint16_t** char_index, uint16_t** cand_index, int32_t* count) {
    GR_FREE(*char_index);
    GR_FREE(*cand_index);
    *char_index = *cand_index = nullptr;
    *count = 0;
    if (!result || result->charCount == 0) return 0;
    *char_index = static_cast<uint16_t*>(GR_CALLOC(result->charCount, sizeof(uint16_t)));
    *cand_index = static_cast<uint16_t*>(GR_CALLOC(result->charCount, sizeof(uint16_t)));
    if (!*char_index || !*cand_index) {
        GR_FREE(*char_index);
        GR_FREE(*cand_index);
        *char_index = *cand_index = nullptr;
        return kNoMemory;
    }
    // The smallest size that counts: 20 pixels at a resolution of 400. A character is skipped only
    // if it is smaller in both directions, so at that resolution a stroke 5 wide and 30 high is
    // kept.
    const int32_t least = resolution / 20;
    for (uint32_t i = 0; i < result->charCount; ++i) {
        const tagCharColor* c = result->chars[i];
        const VUMOOCR_AREA& a = c->recogArea;
        if (a.right - a.left < least && a.bottom - a.top < least) continue;
        // Word codes are compared in full width, so a half-width character has to be widened
        // before the search.
        const uint16_t h = HalfToFull(c->code);
        bool listed = false;
        // Code 0 is kept out of the search because number positions carry 0 and would otherwise
        // match it.
        for (int32_t w = 0; w < seg->word_count && !listed && h != 0; ++w)
            for (int32_t p = 0; p < seg->words[w].pos_no && !listed; ++p)
                listed = uint16_t(seg->words[w].pos[p].code) == h;
        // Only the character number is stored; cand_index keeps the 0 from the allocation, which
        // means the character's own code.
        if (listed) (*char_index)[(*count)++] = uint16_t(i);
    }
    return 0;
}

// Rebuilds the label table from nothing: number chains first, then the characters found by
// ExtractDate. CompanySegmentation calls it before its numbers are extracted and adds those later
// through AddExtractWordNumber.
int32_t MakeExtractWord(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_SEGMENT_TABLE* seg) {
    GR_FREE(seg->labels);
    seg->labels = nullptr;
    seg->label_count = 0;
    std::vector<EXT_LABEL> labels = chainLabels(seg->number[0]);
    const KW_NUMBER_TBL& dates = seg->number[1];
    for (int32_t i = 0; i < dates.node_no; ++i) {
        const tagCharColor* c = result->chars[dates.char_index[i]];
        EXT_LABEL l{};
        // Candidate 0 is the recognized code itself and candidate k is moreCands[k - 1], so 2
        // reads moreCands[1]. The kind stays 0, which sets these labels apart from number labels
        // of kind 1.
        l.code = int16_t(dates.cand_index[i] == 0 ? c->code : c->moreCands[dates.cand_index[i] - 1].code);
        l.index = dates.char_index[i];
        l.cand_index = int16_t(dates.cand_index[i]);
        l.rect = c->imageArea;
        labels.push_back(l);
    }
    return appendLabels(seg, labels);
}

// Each position gets the numbers of the labels whose widened code equals its own. The old lists
// are dropped first, and the word's matches are rebuilt once all its positions are done, because
// the estimation works on the flat match list.
int32_t SetLabelExtractWord(const EXT_LABEL* labels, int32_t label_count, KW_MATCH_INFO* words,
                            int32_t word_count) {
    for (int32_t w = 0; w < word_count; ++w) {
        KW_MATCH_INFO& word = words[w];
        for (int32_t p = 0; p < word.pos_no; ++p) {
            KW_MATCH_POSITION& pos = word.pos[p];
            GR_FREE(pos.label);
            GR_FREE(pos.label_cand);
            pos.label = nullptr;
            pos.label_cand = nullptr;
            pos.label_no = 0;
            std::vector<uint16_t> m;
            for (int32_t l = 0; l < label_count; ++l)
                if (HalfToFull(uint16_t(labels[l].code)) == uint16_t(pos.code)) m.push_back(uint16_t(l));
            // A position that nothing matches keeps null lists and a count of 0.
            if (m.empty()) continue;
            pos.label = static_cast<uint16_t*>(GR_CALLOC(m.size(), sizeof(uint16_t)));
            pos.label_cand = static_cast<int32_t*>(GR_CALLOC(m.size(), sizeof(int32_t)));
            if (!pos.label || !pos.label_cand) return kNoMemory;
            std::copy(m.begin(), m.end(), pos.label);
            pos.label_no = uint16_t(m.size());
        }
        if (kw_RebuildMatches(&word) != 0) return kNoMemory;
    }
    return 0;
}

// Adds the number chains behind the character labels. The label numbers in the answers already
// found stay valid, but seg->labels must be read again after the call.
int32_t AddExtractWordNumber(const VUMOOCR_LAYOUT_STRUCTURE*, KW_SEGMENT_TABLE* seg) {
    return appendLabels(seg, chainLabels(seg->number[0]));
}

// Fills the number positions of answers that so far hold characters only. A number position takes
// the nearest number label to the left of the next labelled character; one at the end of the word
// takes the nearest to the right of the last. An answer that finds no such number is dropped.
int32_t AddKeyWordNumber(KW_MATCH_INFO* words, int32_t word_count, const EXT_LABEL* labels,
                         int32_t label_count, int32_t resolution) {
    // The widest gap allowed, scaled with the resolution: 250 pixels at 400, 125 at 200.
    const int32_t b = resolution * 250 / 400;
    for (const Ref& r : answersOf(words, word_count)) {
        if (r.score() < 1) continue;
        int32_t prev = -1, pending = -1;
        bool drop = false;
        for (int32_t p = 0; p < r.w->pos_no && !drop; ++p) {
            const int32_t x = r.label(p);
            if (x < 0) {
                // Waits for the next labelled position, whose rectangle tells where to look. In a
                // run of number positions the last one is remembered.
                if (r.w->pos[p].code == 0) pending = p;
                continue;
            }
            if (pending >= 0) {
                const VUMOOCR_AREA& xa = labels[x].rect;
                int32_t best = -1, bestGap = b;
                for (int32_t n = 0; n < label_count; ++n) {
                    const VUMOOCR_AREA& na = labels[n].rect;
                    // A candidate must be a number, share some height with the character and end
                    // no further right than the character's left edge.
                    if (labels[n].kind != 1 || !overlapVertically(na, xa) || na.right > xa.left) continue;
                    const int32_t gap = xa.left - na.right;
                    // A gap equal to the limit is refused, and of two equal gaps the first stays.
                    // With the character at 500 and numbers ending at 300 and 420, the gaps are
                    // 200 and 80 and the second number is taken.
                    if (gap >= bestGap) continue;
                    // The number must lie between the previous character and this one, not reach
                    // back across the previous one.
                    if (prev >= 0 && na.left < labels[prev].rect.right) continue;
                    best = n;
                    bestGap = gap;
                }
                if (best < 0)
                    drop = true;
                else
                    r.w->pos[pending].chosen_label[r.a] = best;
                pending = -1;
            }
            // Remembers the character label, not the number just filled in; the next search is
            // bounded by that character.
            prev = x;
        }
        // A number position at the end of the word has no character after it, so the search turns
        // around and measures from the last labelled character. An answer without labels has
        // nothing to measure from and is left alone.
        if (!drop && pending >= 0 && prev >= 0) {
            const VUMOOCR_AREA& pa = labels[prev].rect;
            int32_t best = -1, bestGap = b;
            for (int32_t n = 0; n < label_count; ++n) {
                const VUMOOCR_AREA& na = labels[n].rect;
                if (labels[n].kind != 1 || !overlapVertically(na, pa) || na.left < pa.right) continue;
                if (na.left - pa.right < bestGap) {
                    best = n;
                    bestGap = na.left - pa.right;
                }
            }
            if (best < 0)
                drop = true;
            else
                r.w->pos[pending].chosen_label[r.a] = best;
        }
        // The later passes take every score below 1 as dropped, so -1 works there like 0. For
        // answers that are kept the score does not grow by the numbers added.
        if (drop) r.score() = -1;
    }
    return 0;
}

int32_t DeleteDifferentCellDate(const VUMOOCR_LAYOUT_STRUCTURE*, KW_MATCH_INFO* words, int32_t word_count,
                                const EXT_LABEL* labels, int32_t, const uint16_t* node_chars,
                                const int32_t* cell_no) {
    // Without a cell table there is nothing to compare, and every answer stays.
    if (!cell_no) return 0;
    for (const Ref& r : answersOf(words, word_count)) {
        if (r.score() <= 0) continue;
        // No cell seen yet; the first labelled position sets it and the following ones must agree.
        int32_t cell = -1;
        for (int32_t p = 0; p < r.w->pos_no; ++p) {
            const int32_t l = r.label(p);
            if (l < 0) continue;
            // The index of a number label is a node of the number table and has to be turned into
            // a character first; a character label already holds the character number. A chain is
            // therefore judged by its head character alone.
            const int32_t character =
                labels[l].kind == 1 ? (node_chars ? node_chars[labels[l].index] : -1) : labels[l].index;
            const int32_t c = character >= 0 ? cell_no[character] : 0;
            if (cell >= 0 && c != cell) {
                r.score() = 0;
                break;
            }
            cell = c;
        }
    }
    return 0;
}

// Of two live answers sharing a label one is dropped, so no label remains in two live answers. The
// inner loop ends as soon as the outer answer has lost, which keeps a dropped answer from knocking
// out others.
int32_t DeleteOverlapDate(KW_MATCH_INFO* words, int32_t word_count) {
    const std::vector<Ref> all = answersOf(words, word_count);
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size() && all[i].score() > 0; ++j) {
            const Ref &x = all[i], &y = all[j];
            if (y.score() <= 0 || !shareLabel(x, y)) continue;
            // The higher score wins. On a tie the answer starting further right wins, then the one
            // ending further left, and on a full tie the earlier one. With scores of 5 each and
            // left edges at 100 and 140, the one at 100 goes. Without areas the earlier answer
            // stays.
            bool dropX;
            if (x.score() != y.score())
                dropX = x.score() < y.score();
            else if (!x.w->cand_area)
                dropX = false;
            else if (x.rect().left != y.rect().left)
                dropX = x.rect().left < y.rect().left;
            else
                dropX = x.rect().right > y.rect().right;
            (dropX ? x : y).score() = 0;
        }
    return 0;
}

// Settles answers that share a label by size and closeness instead of score: a clearly taller
// answer loses, and otherwise the one with the wider gap between number and character.
int32_t DeleteOverlapCompany(KW_MATCH_INFO* words, int32_t word_count, const EXT_LABEL* labels, int32_t) {
    const std::vector<Ref> all = answersOf(words, word_count);
    // Gap between the first number label and the character label beside it.
    const auto gapOf = [&](const Ref& r) {
        // The previous labelled position; empty positions are passed over, so the gap is measured
        // between neighbours that really hold a label.
        int32_t last = -1;
        for (int32_t p = 0; p < r.w->pos_no; ++p) {
            const int32_t l = r.label(p);
            if (l < 0) continue;
            if (last >= 0 && labels[last].kind != labels[l].kind)
                return int32_t(labels[l].rect.left) - int32_t(labels[last].rect.right);
            last = l;
        }
        // No change between number and character was found. The large value makes such an answer
        // lose to one with a smaller gap.
        return int32_t(0xFFFF);
    };
    // A height of 0 counts as 1.
    const auto height = [](const Ref& r) { return std::max(1, r.rect().bottom - r.rect().top); };
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size() && all[i].score() > 0; ++j) {
            const Ref &x = all[i], &y = all[j];
            if (y.score() <= 0 || !shareLabel(x, y) || !x.w->cand_area || !y.w->cand_area) continue;
            // Whole-number division means at least twice the height: 40 against 20 gives 2 and
            // drops the taller, 39 against 20 gives 1 and leaves the choice to the gap. Equal gaps
            // keep x. The minimum height of 1 prevents a division by zero.
            const int32_t hx = height(x), hy = height(y);
            if (hy / hx > 1)
                y.score() = 0;
            else if (hx / hy > 1 || gapOf(y) < gapOf(x))
                x.score() = 0;
            else
                y.score() = 0;
        }
    return 0;
}

// Answers tied to a cancel word go first; of the rest the topmost is kept, and at equal height the
// one reaching furthest right. All others get score 0, so at most one answer is left for
// SetDateSegmentationResult.
int32_t SelectSetDateSegmentation(const KW_KEYWORD* keyword, KW_SEGMENT_TABLE* seg) {
    std::vector<Ref> all = answersOf(seg->words, seg->word_count);
    for (int32_t c = 0; keyword && c < keyword->cancel_count; ++c) {
        const KW_MATCH_INFO& w = keyword->cancel_words[c];
        for (int32_t a = 0; a < w.cand_no; ++a)
            for (int32_t d = 0; d < 4; ++d) {
                // Up to four answers can be tied to one cancel match. The stored number counts
                // across all words as answersOf does, and a null list or a negative number means
                // none.
                const int32_t paired = w.cand_work[d] ? w.cand_work[d][a] : -1;
                if (paired >= 0 && size_t(paired) < all.size()) all[size_t(paired)].score() = 0;
            }
    }
    const Ref* keep = nullptr;
    for (const Ref& r : all) {
        if (r.score() <= 0 || !r.w->cand_area) continue;
        // With answers at top 50, right 300; top 50, right 420; and top 80, the second is kept.
        if (!keep || r.rect().top < keep->rect().top ||
            (r.rect().top == keep->rect().top && r.rect().right > keep->rect().right))
            keep = &r;
    }
    // If no answer qualified, keep is null and every live answer is cleared. Scores of -1 are left
    // as they are.
    for (const Ref& r : all)
        if (&r != keep && r.score() > 0) r.score() = 0;
    return 0;
}

// The same selection with the order of the tests turned round: the answer reaching furthest right
// is kept, and the topmost one decides only when right edges are equal. Cancel words play no part.
int32_t SelectSetCompanySegmentation(KW_SEGMENT_TABLE* seg) {
    std::vector<Ref> all = answersOf(seg->words, seg->word_count);
    const Ref* keep = nullptr;
    for (const Ref& r : all) {
        if (r.score() <= 0 || !r.w->cand_area) continue;
        if (!keep || r.rect().right > keep->rect().right ||
            (r.rect().right == keep->rect().right && r.rect().top < keep->rect().top))
            keep = &r;
    }
    for (const Ref& r : all)
        if (&r != keep && r.score() > 0) r.score() = 0;
    return 0;
}

// Turns each live answer into a line of its own and hands the lines over together, so either all
// or none reach the result. Live answers need their areas, so SetKeyWordAreaDate must have run
// before.
int32_t SetDateSegmentationResult(const KW_SEGMENT_TABLE* seg, int32_t scale,
                                  VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* out_count) {
    *out_count = 0;
    // Replaces a scale of 0 or less, which must not reach the divisions below. With scale 2 a left
    // edge of 301 becomes 150.
    const int32_t s = scale > 0 ? scale : 1;
    std::vector<KwLine> lines;
    for (const Ref& r : answersOf(seg->words, seg->word_count)) {
        if (r.score() <= 0) continue;
        KwLine line;
        line.kind = 9;
        const VUMOOCR_AREA& a = r.rect();
        line.area = {uint16_t(a.left / s), uint16_t(a.top / s), uint16_t(a.right / s),
                     uint16_t(a.bottom / s)};
        // The characters of the labels, in position order.
        for (int32_t p = 0; p < r.w->pos_no; ++p) {
            const int32_t l = r.label(p);
            if (l < 0) continue;
            const EXT_LABEL& lab = seg->labels[l];
            if (lab.kind == 1) {
                const KW_NUMBER_TBL& t = seg->number[0];
                // Follows the chain from its head node until a negative link. The step count stops
                // the walk after node_no + 1 nodes, so links that form a ring cannot hold it
                // forever.
                for (int32_t k = lab.index, steps = 0; k >= 0 && steps <= t.node_no; k = t.next[k], ++steps)
                    line.chars.push_back(result->chars[t.char_index[k]]);
            } else {
                // A label without a character passes null on, which kw_AppendLines turns into an
                // empty record.
                line.chars.push_back(lab.index >= 0 ? result->chars[lab.index] : nullptr);
            }
        }
        lines.push_back(std::move(line));
    }
    const int32_t r = kw_AppendLines(result, lines);
    // The count is reported only once the lines are in the result; after a failure it stays 0.
    if (r == 0) *out_count = int32_t(lines.size());
    return r;
}

int32_t DateSegmentation(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result,
                         const KW_KEYWORD* keyword, KW_SEGMENT_TABLE* seg, const int32_t* cell_no) {
    KW_NUMBER_TBL& numbers = seg->number[0];
    KW_NUMBER_TBL& dates = seg->number[1];
    FreeNumberTbl(&numbers);
    int32_t r = 0;
    // The first step that fails ends the chain and its code is returned. The number boxes must be
    // set before MakeExtractWord, which copies them into the labels, and the answer areas before
    // DeleteOverlapDate, which compares them. Numbers and characters are estimated together here.
    if ((r = ExtractNumber(resolution, result, keyword, &numbers, 1, nullptr, 0, nullptr, 0)) ||
        (r = MakeTrueLink(resolution, result, &numbers, cell_no)) ||
        (r = SetNumberTblArea(result, &numbers)) ||
        (r = ExtractDate(resolution, result, seg, &dates.char_index, &dates.cand_index, &dates.node_no)) ||
        (r = MakeExtractWord(result, seg)) ||
        (r = SetLabelExtractWord(seg->labels, seg->label_count, seg->words, seg->word_count)) ||
        (r = ConsistencyEstimationDate(seg->labels, seg->label_count, resolution, seg->words,
                                       seg->word_count)) ||
        (r = DeleteDifferentCellDate(result, seg->words, seg->word_count, seg->labels, seg->label_count,
                                     numbers.char_index, cell_no)) ||
        (r = SetKeyWordAreaDate(seg->words, seg->word_count, seg->labels, seg->label_count)))
        return r;
    return DeleteOverlapDate(seg->words, seg->word_count);
}

int32_t CompanySegmentation(int32_t resolution, const VUMOOCR_LAYOUT_STRUCTURE* result,
                            const KW_KEYWORD* keyword, KW_SEGMENT_TABLE* seg, const int32_t* cell_no) {
    KW_NUMBER_TBL& numbers = seg->number[0];
    KW_NUMBER_TBL& dates = seg->number[1];
    FreeNumberTbl(&numbers);
    int32_t r = 0;
    // Characters are estimated first, here with half of the literal positions required (500 of
    // 1000). Only then are the numbers extracted, with the labels and answers found so far as
    // input, added to the label table and fitted into the answers. AddKeyWordNumber needs both the
    // answers and the number labels, so it cannot move up.
    if ((r = ExtractDate(resolution, result, seg, &dates.char_index, &dates.cand_index, &dates.node_no)) ||
        (r = MakeExtractWord(result, seg)) ||
        (r = SetLabelExtractWord(seg->labels, seg->label_count, seg->words, seg->word_count)) ||
        (r = ConsistencyEstimationCompany(seg->labels, seg->label_count, resolution, seg->words,
                                          seg->word_count, 500)) ||
        (r = ExtractNumber(resolution, result, keyword, &numbers, 1, seg->labels, seg->label_count,
                           seg->words, seg->word_count)) ||
        (r = MakeTrueLink(resolution, result, &numbers, cell_no)) ||
        (r = SetNumberTblArea(result, &numbers)) || (r = AddExtractWordNumber(result, seg)) ||
        (r = AddKeyWordNumber(seg->words, seg->word_count, seg->labels, seg->label_count, resolution)) ||
        (r = DeleteDifferentCellDate(result, seg->words, seg->word_count, seg->labels, seg->label_count,
                                     numbers.char_index, cell_no)) ||
        (r = SetKeyWordAreaDate(seg->words, seg->word_count, seg->labels, seg->label_count)))
        return r;
    return DeleteOverlapCompany(seg->words, seg->word_count, seg->labels, seg->label_count);
}

} // extern "C"
