// Table cells of the characters, reading cells joined across a row or a column, the matches of
// every keyword position, and the neighbours that let an inner match stay.
#include <cstdlib>
#include <vector>

#include "forms/keyword/KeyWord.h"
#include "glyphread/Memory.h"

namespace {

// Prepares characters for keyword matching: gives a character the number of the innermost table
// cell holding its centre, joins cells that line up under one reading number, lists the characters
// whose code fits a keyword position, and thins the matches of inner positions. SetCellNo and
// SetTableNo walk the domain tree in the same order, so the numbers of the first index the arrays
// of the second, and readingCells relies on that. SetLabelKeyWord fills the position lists that
// CutLabelKeyWord later cuts with the neighbours from SetLeftRightLabel. The position lists are
// the source; the flat lists of the record are copies that kw_RebuildMatches renews.
constexpr int32_t kNoMemory = 0x10001;

// Edges count as inside, so a centre lying exactly on a border shared by two cells belongs to
// both; the cell visited later then keeps the character.
bool inside(const VUMOOCR_AREA& a, int32_t x, int32_t y) {
    return x >= a.left && x <= a.right && y >= a.top && y <= a.bottom;
}

// Empties the match lists but leaves the position array and pos_no alone, so the record can be
// filled again.
void releasePositions(KW_MATCH_INFO& w) {
    for (int32_t p = 0; p < w.pos_no; ++p) {
        GR_FREE(w.pos[p].label);
        GR_FREE(w.pos[p].label_cand);
        w.pos[p].label = nullptr;
        w.pos[p].label_cand = nullptr;
        w.pos[p].label_no = 0;
    }
    GR_FREE(w.labels);
    GR_FREE(w.label_cand);
    w.labels = nullptr;
    w.label_cand = nullptr;
    w.label_total = 0;
}

// Gives a position the given matches. False when memory runs out.
bool setPosition(KW_MATCH_POSITION& pos, const std::vector<uint16_t>& labels,
                 const std::vector<int32_t>& cands) {
    GR_FREE(pos.label);
    GR_FREE(pos.label_cand);
    pos.label = nullptr;
    pos.label_cand = nullptr;
    // The count is set before the early return, so an empty list leaves a position with count 0
    // and null arrays.
    pos.label_no = uint16_t(labels.size());
    if (labels.empty()) return true;
    pos.label = static_cast<uint16_t*>(GR_CALLOC(labels.size(), sizeof(uint16_t)));
    pos.label_cand = static_cast<int32_t*>(GR_CALLOC(labels.size(), sizeof(int32_t)));
    if (!pos.label || !pos.label_cand) return false;
    for (size_t i = 0; i < labels.size(); ++i) {
        pos.label[i] = labels[i];
        // An empty cands stands for candidate 0 throughout; otherwise it must run parallel to
        // labels.
        pos.label_cand[i] = cands.empty() ? 0 : cands[i];
    }
    return true;
}

bool contains(const KW_MATCH_POSITION& pos, int32_t label) {
    for (uint16_t i = 0; i < pos.label_no; ++i)
        if (pos.label[i] == label) return true;
    return false;
}

// Compares the extents at right angles to the line: left to right for vertical text, top to bottom
// for horizontal. Sharing a single coordinate is enough.
bool overlapsAcross(const VUMOOCR_AREA& a, const VUMOOCR_AREA& b, bool vertical) {
    return vertical ? (a.left <= b.right && b.left <= a.right) : (a.top <= b.bottom && b.top <= a.bottom);
}

} // namespace

extern "C" {

// Concatenates the position lists in position order into the flat arrays. It has to run after a
// position list changes, since the flat arrays are separate copies. With no matches at all both
// arrays stay null and the total is 0; when memory runs out the record is left in that same state,
// with the position lists untouched.
int32_t kw_RebuildMatches(KW_MATCH_INFO* w) {
    GR_FREE(w->labels);
    GR_FREE(w->label_cand);
    w->labels = nullptr;
    w->label_cand = nullptr;
    int32_t total = 0;
    for (int32_t p = 0; p < w->pos_no; ++p)
        total += w->pos[p].label_no;
    w->label_total = total;
    if (total == 0) return 0;
    w->labels = static_cast<uint16_t*>(GR_CALLOC(size_t(total), sizeof(uint16_t)));
    w->label_cand = static_cast<int32_t*>(GR_CALLOC(size_t(total), sizeof(int32_t)));
    if (!w->labels || !w->label_cand) {
        GR_FREE(w->labels);
        GR_FREE(w->label_cand);
        w->labels = nullptr;
        w->label_cand = nullptr;
        w->label_total = 0;
        return kNoMemory;
    }
    int32_t k = 0;
    for (int32_t p = 0; p < w->pos_no; ++p)
        for (uint16_t i = 0; i < w->pos[p].label_no; ++i, ++k) {
            w->labels[k] = w->pos[p].label[i];
            w->label_cand[k] = w->pos[p].label_cand ? w->pos[p].label_cand[i] : 0;
        }
    return 0;
}

// Numbers cells depth first: the counter rises before a cell is entered, and the cell's own nested
// tables are numbered before its next sibling. A nested cell writes after the cell around it, so
// the innermost one wins. Characters outside the cells are not written, so the caller's initial
// value of cell_no stays.
int32_t SetCellNo(const VUMOOCR_LAYOUT_STRUCTURE* result, const tagCellColor* domain, int32_t* cell_no,
                  int32_t* counter) {
    if (!result || !domain || !cell_no || !counter) return 0;
    // At counter 0 the domain is the outermost one, not a cell, so it marks no characters. Both
    // counters must therefore start at 0 for the numbers to agree with SetTableNo.
    if (*counter != 0)
        for (uint32_t i = 0; i < result->charCount; ++i) {
            const VUMOOCR_AREA& a = result->chars[i]->imageArea;
            if (inside(domain->area, (a.left + a.right) / 2, (a.top + a.bottom) / 2)) cell_no[i] = *counter;
        }
    for (uint32_t d = 0; d < domain->domainCount; ++d) {
        const tagDomainColor* line = domain->domains[d];
        // Domains of another kind are passed over without using up a number; SetTableNo applies
        // the same test, which keeps the two numberings in step.
        if (!line || line->kind != 1) continue;
        for (uint32_t c = 0; c < line->cellCount; ++c) {
            ++*counter;
            SetCellNo(result, line->cells[c], cell_no, counter);
        }
    }
    return 0;
}

// Records for a cell number its domain and its table. Entry 0 of cell_domains is the outermost
// domain, whose table_no is not written here. Both arrays need room for the highest cell number
// plus one.
int32_t SetTableNo(const tagCellColor* domain, const tagCellColor** cell_domains, int32_t* table_no,
                   int32_t* counter, int32_t* table_counter) {
    if (!domain || !cell_domains || !table_no || !counter || !table_counter) return 0;
    cell_domains[*counter] = domain;
    for (uint32_t d = 0; d < domain->domainCount; ++d) {
        const tagDomainColor* line = domain->domains[d];
        if (!line || line->kind != 1) continue;
        // The table number is kept in a local because the recursion raises the shared counter for
        // nested tables; later cells of this table must still get the number of their own table.
        const int32_t table = ++*table_counter;
        for (uint32_t c = 0; c < line->cellCount; ++c) {
            ++*counter;
            table_no[*counter] = table;
            SetTableNo(line->cells[c], cell_domains, table_no, counter, table_counter);
        }
    }
    return 0;
}

// Gives a character the group number of its cell, where cells of one table that adjoin in the
// reading direction and have nearly equal side edges share a group. Cell numbers outside the
// range, such as a negative one, are passed through unchanged.
static int32_t readingCells(const int32_t* cell_no, int32_t char_count, const tagCellColor** cell_domains,
                            const int32_t* table_no, int32_t cell_count, int32_t resolution, int32_t* reading,
                            bool vertical) {
    if (cell_count <= 0) return 0;
    auto* group = static_cast<int32_t*>(GR_CALLOC(size_t(cell_count), sizeof(int32_t)));
    if (!group) return kNoMemory;
    for (int32_t c = 0; c < cell_count; ++c)
        group[c] = c;
    // Allowed gap and edge tolerance scale with the resolution: 400 gives a gap of 20 and a
    // tolerance of 10, 200 gives 10 and 5. The division truncates, so 300 gives 15 and 7.
    const int32_t e = resolution * 20 / 400, m = resolution * 10 / 400;
    // Starts at 1 because number 0 stands for the outermost domain, which is not a cell.
    for (int32_t i = 1; i < cell_count; ++i)
        for (int32_t j = 1; j < cell_count; ++j) {
            if (i == j || table_no[i] != table_no[j] || !cell_domains[i] || !cell_domains[j]) continue;
            const VUMOOCR_AREA& a = cell_domains[i]->area;
            const VUMOOCR_AREA& b = cell_domains[j]->area;
            // The second cell must begin at or after the end of the first, so the test is
            // one-directional; the loops try both orders of a pair.
            const bool joins = vertical
                                   ? (b.top >= a.bottom && b.top <= a.bottom + e &&
                                      std::abs(b.left - a.left) <= m && std::abs(b.right - a.right) <= m)
                                   : (b.left >= a.right && b.left <= a.right + e &&
                                      std::abs(b.top - a.top) <= m && std::abs(b.bottom - a.bottom) <= m);
            if (!joins) continue;
            // The whole group of the second cell is renumbered, not just that cell, which makes
            // joining transitive. With cells 1, 2 and 3 side by side, 2 first takes group 1, then
            // 3 takes the group of 2, which is 1 by now.
            const int32_t from = group[j], to = group[i];
            for (int32_t k = 0; k < cell_count; ++k)
                if (group[k] == from) group[k] = to;
        }
    for (int32_t i = 0; i < char_count; ++i)
        reading[i] = (cell_no[i] >= 0 && cell_no[i] < cell_count) ? group[cell_no[i]] : cell_no[i];
    GR_FREE(group);
    return 0;
}

int32_t SetCellNoYoko(const int32_t* cell_no, int32_t char_count, const tagCellColor** cell_domains,
                      const int32_t* table_no, int32_t cell_count, int32_t resolution, int32_t* reading) {
    return readingCells(cell_no, char_count, cell_domains, table_no, cell_count, resolution, reading, false);
}

int32_t SetCellNoTate(const int32_t* cell_no, int32_t char_count, const tagCellColor** cell_domains,
                      const int32_t* table_no, int32_t cell_count, int32_t resolution, int32_t* reading) {
    return readingCells(cell_no, char_count, cell_domains, table_no, cell_count, resolution, reading, true);
}

// Lists for a keyword position the characters whose own code or one of the first alternatives
// equals the position's code. Indices are stored in ascending order, together with the number of
// the candidate that fitted, 0 being the character's own code. A null result gives empty lists.
int32_t SetLabelKeyWord(const VUMOOCR_LAYOUT_STRUCTURE* result, KW_MATCH_INFO* records, int32_t count,
                        int32_t kind) {
    const int32_t candidates = kind == 4 ? 3 : 2;
    std::vector<uint16_t> labels;
    std::vector<int32_t> cands;
    for (int32_t r = 0; r < count; ++r) {
        KW_MATCH_INFO& w = records[r];
        bool ok = true;
        for (int32_t p = 0; ok && p < w.pos_no; ++p) {
            labels.clear();
            cands.clear();
            const uint16_t want = uint16_t(w.pos[p].code);
            for (uint32_t i = 0; result && i < result->charCount; ++i) {
                const tagCharColor* c = result->chars[i];
                for (int32_t k = 0; k < candidates; ++k) {
                    const uint16_t code = k == 0 ? c->code : c->moreCands[k - 1].code;
                    // Only the recognised code is widened, so the position's code must already be
                    // in the full-width form to match. Code 0 marks an empty candidate and is
                    // skipped.
                    if (code != 0 && HalfToFull(code) == want) {
                        labels.push_back(uint16_t(i));
                        cands.push_back(k);
                        // The first fitting candidate ends the search, so a character enters a
                        // position's list once at most, with its best-ranked candidate.
                        break;
                    }
                }
            }
            ok = setPosition(w.pos[p], labels, cands);
        }
        if (!ok || kw_RebuildMatches(&w) != 0) {
            // A failure empties the lists of all records, including those already completed, so
            // the caller does not see a half-filled set.
            for (int32_t k = 0; k < count; ++k)
                releasePositions(records[k]);
            return kNoMemory;
        }
    }
    return 0;
}

// Finds for a character the nearest ones before and after it in its row, as indices into the
// result, or -1 when there is none or the character has no row. In strict mode a neighbour must
// also overlap it across the line and not overlap it along the line; a rejected character does not
// end the search, so one further away can be taken.
int32_t SetLeftRightLabel(const VUMOOCR_LAYOUT_STRUCTURE* result, int32_t* before, int32_t* after,
                          int32_t strict) {
    if (!result) return 0;
    for (uint32_t i = 0; i < result->charCount; ++i) {
        before[i] = after[i] = -1;
        const tagCharColor* h = result->chars[i];
        const tagRowColor* row = h->row;
        if (!row) continue;
        const bool vertical = row->orientation == 1;
        const VUMOOCR_AREA& ha = h->imageArea;
        const int32_t hp = vertical ? ha.top : ha.left;
        const tagCharColor *prev = nullptr, *next = nullptr;
        for (uint32_t k = 0; k < row->charCount; ++k) {
            const tagCharColor* c = row->chars[k];
            const VUMOOCR_AREA& a = c->imageArea;
            const int32_t p = vertical ? a.top : a.left;
            if (strict && (!overlapsAcross(a, ha, vertical) || (c->row == nullptr) != (h->row == nullptr)))
                continue;
            // A character starting at the same coordinate falls into neither branch, which also
            // keeps a character from becoming its own neighbour.
            if (p < hp) {
                // Touching is still allowed: for a character starting at 100, one ending at 100
                // can precede it, one ending at 101 cannot.
                if (strict && (vertical ? a.bottom > ha.top : a.right > ha.left)) continue;
                if (!prev || p > (vertical ? prev->imageArea.top : prev->imageArea.left)) prev = c;
            } else if (p > hp) {
                if (strict && (vertical ? a.top < ha.bottom : a.left < ha.right)) continue;
                if (!next || p < (vertical ? next->imageArea.top : next->imageArea.left)) next = c;
            }
        }
        for (int32_t side = 0; side < 2; ++side) {
            const tagCharColor* c = side == 0 ? prev : next;
            if (!c) continue;
            // The row holds pointers while the caller needs indices, so the neighbour is looked up
            // by its rectangle. If several characters have the same rectangle, the lowest index is
            // returned.
            for (uint32_t k = 0; k < result->charCount; ++k) {
                const VUMOOCR_AREA& a = result->chars[k]->imageArea;
                if (a.left == c->imageArea.left && a.top == c->imageArea.top &&
                    a.right == c->imageArea.right && a.bottom == c->imageArea.bottom) {
                    (side == 0 ? before : after)[i] = int32_t(k);
                    break;
                }
            }
        }
    }
    return 0;
}

// Drops a match of an inner position unless the character before it matches the previous position,
// or the one after it matches the next, within the same cell. For the keyword ABC, a B stays if an
// A stands before it or a C after it, and goes if it stands alone. Matches of the first and last
// position are not cut, so records of two positions or fewer are left as they are.
int32_t CutLabelKeyWord(const VUMOOCR_LAYOUT_STRUCTURE*, KW_MATCH_INFO* records, int32_t count,
                        const int32_t* before, const int32_t* after, const int32_t* cell_no) {
    for (int32_t r = 0; r < count; ++r) {
        KW_MATCH_INFO& w = records[r];
        if (w.pos_no <= 2) continue;
        // Decide every inner position against the lists as they were, then replace them.
        std::vector<std::vector<uint16_t>> keep(size_t(w.pos_no));
        std::vector<std::vector<int32_t>> keepCand(size_t(w.pos_no));
        for (int32_t p = 1; p + 1 < w.pos_no; ++p) {
            const KW_MATCH_POSITION& pos = w.pos[p];
            for (uint16_t i = 0; i < pos.label_no; ++i) {
                const int32_t x = pos.label[i];
                const int32_t b = before[x], a = after[x];
                // The -1 test must come first, since the neighbour is used as an index into
                // cell_no.
                const bool stays = (b >= 0 && contains(w.pos[p - 1], b) && cell_no[b] == cell_no[x]) ||
                                   (a >= 0 && contains(w.pos[p + 1], a) && cell_no[a] == cell_no[x]);
                if (!stays) continue;
                keep[p].push_back(uint16_t(x));
                keepCand[p].push_back(pos.label_cand ? pos.label_cand[i] : 0);
            }
        }
        // Filtering only removes entries, so an equal size means an unchanged list and the
        // reallocation can be skipped.
        for (int32_t p = 1; p + 1 < w.pos_no; ++p)
            if (keep[p].size() != w.pos[p].label_no && !setPosition(w.pos[p], keep[p], keepCand[p]))
                return kNoMemory;
        if (kw_RebuildMatches(&w) != 0) return kNoMemory;
    }
    return 0;
}

} // extern "C"
