/*
 * Reads a block of horizontal lines under up to six combs per line and keeps the reading with the
 * lowest average distance. Each line goes through histogram, comb choice, cutting, recognition and
 * path search; the winner then replaces the line's rectangles and candidates and goes to the
 * callback. The second entry point also checks the combs before recognition and tests the winner
 * after it. The lines of a call share its working buffers, and the first error ends the block. The
 * remaining functions are services on lines, rectangles and path segments.
 */
#include "api/Engine.h"
#include "api/ThreadData.h"
#include "checks/Baseline.h"
#include "checks/Checks.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"
#include "match/Candidates.h"
#include "recog/Classify.h"
#include "segment/Cutting.h"
#include "segment/Lattice.h"
#include "segment/SearchPath.h"
#include "segment/eqpitch/EqPitch.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr uint16_t kModeNoChecks = 0x8000;
constexpr int32_t kJoins = 2;
// eqpitch_segments can add two joins behind the cells, so a line with kMaxSegments cells still
// fits.
constexpr int32_t kSegRoom = kMaxSegments + kJoins;

// The segments and candidate rows of one comb's reading.
struct Reading {
    // segs and rows are owned and reused from comb to comb; path is not freed on its own and is
    // valid only together with them.
    SEGINFO* segs = nullptr;
    uint32_t* rows = nullptr;
    SEGINFO* path = nullptr;
    int32_t chosen = 0;
    // Average distance of the first candidates, lower being better; INT_MAX stands for no reading.
    int32_t score = INT_MAX;
};

// Every working buffer of one call; each may be absent.
struct EqWork {
    uint16_t* hist = nullptr;
    PitchCandidate* table = nullptr;
    Reading current, best;
    RECT_NODE* cells = nullptr; // the line's cells under the comb being tried
};

// Resets the pointers after freeing, so nothing in w dangles and a second call finds only nulls.
void free_eq(EqWork& w) {
    GR_FREE(w.hist);
    GR_FREE(w.table);
    for (Reading* r : {&w.current, &w.best}) {
        GR_FREE(r->segs);
        GR_FREE(r->rows);
        *r = Reading{};
    }
    GR_FREE(w.cells);
    w = EqWork{};
}

// On failure one of the two buffers may already be set; the caller releases it through free_eq.
bool allocReading(Reading& r) {
    r.segs = static_cast<SEGINFO*>(GR_CALLOC(kSegRoom, sizeof(SEGINFO)));
    r.rows = static_cast<uint32_t*>(
        GR_CALLOC(static_cast<size_t>(kSegRoom) * kCandidateRowWords, sizeof(uint32_t)));
    return r.segs && r.rows;
}

bool checksOn(const GlobalData* work) {
    return (glyphread::gCharSet & glyphread::kCharSetShiftJis) && work && work->thread &&
           !(work->thread->optionWord & kModeNoChecks);
}

// What stays the same for the lines of one call. imageHeight is the lowest line bottom plus one,
// not a height passed in, and ox and oy are added only to the callback's boxes.
struct Args {
    int32_t direction;
    const uint8_t* image;
    int32_t width;
    int32_t imageHeight;
    int32_t n;
    EqPitchCallback callback;
    int32_t ox, oy;
    GlobalData* work;
    bool checking;
};

// The six combs of a line, refined and sorted; their number.
int32_t chooseCombs(EqWork& w, const TEXT_LINE* line, int32_t h, PitchCandidate* combs, int32_t* error) {
    int32_t count = 0;
    w.table = make_sep(line, w.hist, h, &count, error);
    if (*error) return 0;
    int32_t k = 0;
    // The table is sorted by mean, so this takes the best combs and passes over empty slots.
    // Refinement changes the means, which is why the combs are sorted once more below.
    for (int32_t i = 0; i < count && k < kCombsPerLine; ++i)
        if (w.table[i].mean != 255.0f) combs[k++] = w.table[i];
    GR_FREE(w.table);
    w.table = nullptr;
    for (int32_t i = 0; i < k; ++i)
        make_sep_saikyu(line, w.hist, &combs[i]);
    std::stable_sort(combs, combs + k,
                     [](const PitchCandidate& a, const PitchCandidate& b) { return a.mean < b.mean; });
    return k;
}

// Cuts the line by the comb: its cells become the line's list (kept in w.cells).
int32_t cutByComb(EqWork& w, TEXT_LINE* line, const PitchCandidate& comb) {
    int32_t error = 0;
    RECT_NODE* pieces = div_rects(line, comb.phase, comb.pitch, &error);
    if (error) return error;
    RECT_NODE* cells = com_rects(line, pieces, comb.phase, comb.pitch, &error);
    if (error) return error;
    // Stored before the size check, so that restoreLine frees the cells also when error 8 is
    // returned. The line's own list is not freed here; the caller must keep its pointer and count.
    w.cells = cells;
    if (line->count > kMaxSegments) return 8;
    line->rects = cells;
    return 0;
}

// Must follow every cutByComb, failed or not: otherwise the line would keep pointing to cells
// owned by w.
void restoreLine(EqWork& w, TEXT_LINE* line, RECT_NODE* rects, int16_t count) {
    GR_FREE(w.cells);
    w.cells = nullptr;
    line->rects = rects;
    line->count = count;
}

thread_local int64_t tCombReadings = 0;

// Recognises the line's cells and the edge joins and searches the path; the reading's score.
int32_t readComb(EqWork& w, TEXT_LINE* line, int32_t h, const Args& a) {
    ++tCombReadings;
    Reading& r = w.current;
    int32_t error = 0;
    // total counts cells and joins; the path search then chooses among them. First-candidate
    // distances 300, 500 and 700 on the path give score 1500 / 3 = 500.
    const int32_t total = eqpitch_segments(line->rects, h, r.segs, &error);
    if (error) return error;
    error =
        get_result_all2(r.segs, total, r.rows, line, a.n, a.image, a.width, 0, h, nullptr, nullptr, a.work);
    if (error) return error;
    r.path = search_path(r.segs, total, a.direction, line, a.work);
    r.chosen = 0;
    int64_t sum = 0;
    for (const SEGINFO* s = r.path; s; s = s->next) {
        sum += candDistance(s->row[0]);
        ++r.chosen;
    }
    r.score = r.chosen ? static_cast<int32_t>(sum / r.chosen) : INT_MAX;
    return 0;
}

// rec_block4: the combs cut without recognition, checked for regularity and duplicates.
int32_t checkCombs(EqWork& w, TEXT_LINE* line, PitchCandidate* combs, int32_t count, uint8_t* states) {
    PitchCheck checks[kCombsPerLine];
    // Zeroing supplies both the all-zero cell that ends each list and the starting state 0.
    std::memset(checks, 0, sizeof checks);
    RECT_NODE* rects = line->rects;
    const int16_t rectCount = line->count;
    for (int32_t i = 0; i < count; ++i) {
        int32_t error = 0;
        RECT_NODE* pieces = div_rects(line, combs[i].phase, combs[i].pitch, &error);
        if (error) return error;
        RECT_NODE* cells = com_rects(line, pieces, combs[i].phase, combs[i].pitch, &error);
        if (error) return error;
        // Each cell carries the number of the comb slot its centre falls in: a word space leaves
        // an empty slot between two cells.
        const float firstCut =
            static_cast<float>(line->left) + combs[i].pitch - static_cast<float>(combs[i].phase);
        int32_t k = 0;
        for (const RECT_NODE* c = cells; c && k < kPitchCheckCells; c = c->next, ++k) {
            const float centre = static_cast<float>(c->x) + static_cast<float>(c->width) / 2.0f;
            // Slot 0 lies before the first cut. With left 0, pitch 20 and phase 0, a cell at x =
            // 44 of width 12 has its centre at 50, and (50 - 20) / 20 = 1.5 gives slot 2.
            const int32_t slot = centre < firstCut || combs[i].pitch <= 0.0f
                                     ? 0
                                     : static_cast<int32_t>((centre - firstCut) / combs[i].pitch) + 1;
            checks[i].cells[k] = {c->x, c->y, c->width, c->height,
                                  static_cast<int16_t>(std::min(slot, 32767))};
        }
        checks[i].comb = combs[i];
        GR_FREE(cells);
        // com_rects has overwritten the count; the next comb must start from the line's own
        // rectangles again.
        line->rects = rects;
        line->count = rectCount;
    }
    (void)w;
    // Without a regular comb the line is refused before any recognition is spent on it.
    if (before_recogCheck(checks, count) == 0) return 8;
    DubleRecogloopcut(checks, count);
    for (int32_t i = 0; i < count; ++i)
        states[i] = checks[i].state;
    return 0;
}

// rec_block4: boxes tightened to their ink, tiny ones dropped, the reading accepted or refused.
int32_t tightenAndAccept(Reading& r, const Args& a) {
    if (r.chosen > kMaxSegments) return 8;
    SEGINFO* previous = nullptr;
    int32_t kept = 0;
    int64_t sum = 0;
    for (SEGINFO* s = r.path; s; s = s->next) {
        RECT_NODE box{};
        box.x = s->left;
        box.y = s->top;
        box.width = static_cast<int16_t>(s->right - s->left + 1);
        box.height = static_cast<int16_t>(s->bottom - s->top + 1);
        int32_t top = 0, bottom = 0;
        if (new_yzahyou(a.image, a.width, box.y, box.height, &top, &bottom, &box)) return 1;
        // Only top and bottom move; left and right stay. For y = 100, height 30 and margins 4 and
        // 6 the box becomes 104 to 123.
        s->top = static_cast<int16_t>(box.y + top);
        s->bottom = static_cast<int16_t>(s->top + (box.height - top - bottom) - 1);
        const int32_t hh = s->bottom - s->top + 1, ww = s->right - s->left + 1;
        // A speck under 4 pixels both ways is unlinked from the path. previous stays where it was,
        // so several in a row are dropped correctly, and their distances do not enter the new
        // score.
        if (hh < 4 && ww < 4) {
            (previous ? previous->next : r.path) = s->next;
            if (s->next) s->next->prev = previous;
            s->onPath = 0;
            continue;
        }
        previous = s;
        ++kept;
        sum += candDistance(s->row[0]);
    }
    r.chosen = kept;
    r.score = kept ? static_cast<int32_t>(sum / kept) : INT_MAX;
    // One poor character refuses the line whatever the average: 1600 and 200 fail, while 1400 and
    // 1100 pass with 1250. An empty path fails through its INT_MAX score.
    for (const SEGINFO* s = r.path; s; s = s->next)
        if (candDistance(s->row[0]) > 1500) return 8;
    return r.score <= 1300 ? 0 : 8;
}

// The winner's characters become the line's rectangles and candidates; 0, an error, or -1 when the
// callback asked to stop.
int32_t finishLine(TEXT_LINE* line, Reading& r, int32_t h, const Args& a) {
    const bool checks = checksOn(a.work);
    if (checks) a.work->prevCode = a.work->prevCodeCopy;
    // The reference rows of the chosen characters follow the line's fitted top line and baseline
    // (letters and digits, then kana), as the checks of a block of rows have them: against the
    // line's box, as tall as its ascenders and descenders together, small letters pass for
    // capitals.
    if (checks && r.path) {
        BaselineModel fit{};
        if (makeline(r.path, &fit, 1, 0)) return 1;
        getspace_baseline(r.path, &fit, 0);
        if (!(glyphread::gCharSet & glyphread::kCharSetGbk)) {
            fit = BaselineModel{};
            if (makeline(r.path, &fit, 1, 1)) return 1;
            getspace_baseline(r.path, &fit, 1);
        }
    }
    // The checks may alter the candidates, so they run before the row is compressed and copied.
    for (SEGINFO* s = r.path; s; s = s->next) {
        auto* cands = reinterpret_cast<CharCandidate*>(s->row);
        if (checks) {
            const int16_t box[4] = {s->left, s->top, s->right, s->bottom};
            change_char(box, s->space, cands, 1, a.n, h, a.image, a.width, a.imageHeight, a.work);
            a.work->thread->categoryMask |= a.work->thread->extraCategoryMask;
        }
        int kept = 0;
        if (int e = compress_cand(cands, std::min(a.n, kCandidateRowWords), &kept)) return e;
    }
    const int32_t count = r.chosen;
    uint32_t* lineCands = nullptr;
    RECT_NODE* rects = nullptr;
    if (count > 0) {
        // Both arrays are made before the old ones are freed, so the line keeps its rectangles and
        // candidates when memory runs out.
        lineCands = static_cast<uint32_t*>(GR_CALLOC(static_cast<size_t>(count) * a.n, sizeof(uint32_t)));
        rects = static_cast<RECT_NODE*>(GR_CALLOC(static_cast<size_t>(count), sizeof(RECT_NODE)));
        if (!lineCands || !rects) {
            GR_FREE(lineCands);
            GR_FREE(rects);
            return 1;
        }
    }
    int32_t i = 0;
    for (const SEGINFO* s = r.path; s; s = s->next, ++i) {
        // Rows are a.n words apart in the line but at most kCandidateRowWords are copied; the rest
        // stays zero.
        std::memcpy(lineCands + static_cast<size_t>(i) * a.n, s->row,
                    sizeof(uint32_t) * static_cast<size_t>(std::min(a.n, kCandidateRowWords)));
        RECT_NODE& c = rects[i];
        setRectFromSegment(c, *s);
        c.prev = i > 0 ? &rects[i - 1] : nullptr;
        c.next = i + 1 < count ? &rects[i + 1] : nullptr;
    }
    GR_FREE(line->rects);
    GR_FREE(line->cands);
    line->rects = rects;
    line->cands = lineCands;
    line->count = static_cast<int16_t>(count);
    if (!a.callback || count == 0) return 0;
    auto* records = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(static_cast<size_t>(count), sizeof(VUMOOCR_CHAR)));
    if (!records) return 1;
    int32_t k = 0;
    for (int32_t j = 0; j < count; ++j) {
        const uint32_t* row = lineCands + static_cast<size_t>(j) * a.n;
        const uint16_t code = candCode(row[0]);
        // Characters with these codes are left out of the callback's records but remain in the
        // line, so k can be smaller than line->count.
        if (code == 0xFFFF || code == 0xFFFD) continue;
        VUMOOCR_CHAR& e = records[k++];
        for (int32_t c = 0; c < kLineCandidates && c < a.n; ++c)
            e.cand[c] = {candCode(row[c]), candDistance(row[c])};
        e.certainty = static_cast<int32_t>(1000.0 * calc_certainty(row));
        const RECT_NODE& b = rects[j];
        // Right and bottom are inclusive: x = 5, width 10 and offset 100 give 105 to 114.
        e.rect = {static_cast<uint16_t>(b.x + a.ox), static_cast<uint16_t>(b.y + a.oy),
                  static_cast<uint16_t>(b.x + b.width - 1 + a.ox),
                  static_cast<uint16_t>(b.y + b.height - 1 + a.oy)};
    }
    // The records are freed right after the call, so the callback must copy what it wants to keep.
    // It is not called for a line without records, and that does not stop the block.
    const int32_t go = k > 0 ? a.callback(records, k) : 1;
    GR_FREE(records);
    return go == 0 ? -1 : 0;
}

// One line: 0 with its characters in *chars, -1 when the callback stopped, or an error.
int32_t recogLine(EqWork& w, TEXT_LINE* line, const Args& a, int32_t* chars) {
    *chars = 0;
    if (line->right < line->left) return 8;
    const int32_t wd = line->right - line->left + 1;
    // Freed further down on the normal ways out; on an error free_eq in recBlock releases it.
    w.hist = static_cast<uint16_t*>(GR_MALLOC(sizeof(uint16_t) * static_cast<size_t>(wd)));
    if (!w.hist) return 1;
    make_hist_line_H(line, a.image, a.width, w.hist);
    const int32_t h = calc_max_height(line);
    PitchCandidate combs[kCombsPerLine] = {};
    int32_t error = 0;
    const int32_t count = chooseCombs(w, line, h, combs, &error);
    if (error) return error;
    if (count == 0) {
        // No comb fits the line: it keeps no characters.
        GR_FREE(line->rects);
        GR_FREE(line->cands);
        line->rects = nullptr;
        line->cands = nullptr;
        line->count = 0;
        GR_FREE(w.hist);
        w.hist = nullptr;
        return 0;
    }
    uint8_t states[kCombsPerLine];
    // Without the check every comb is read.
    std::fill(states, states + kCombsPerLine, uint8_t(1));
    if (a.checking && (error = checkCombs(w, line, combs, count, states))) return error;
    RECT_NODE* rects = line->rects;
    const int16_t rectCount = line->count;
    w.best.score = INT_MAX;
    w.best.path = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (states[i] != 1) continue;
        error = cutByComb(w, line, combs[i]);
        if (!error) error = readComb(w, line, h, a);
        // Comes before the error test so that the line gets its own list back in either case.
        restoreLine(w, line, rects, rectCount);
        if (error) return error;
        combs[i].chosen = w.current.chosen;
        // Swapping whole readings keeps the path with its buffers and leaves the loser's for the
        // next comb. On equal scores the earlier comb stays, which is the one with the lower mean.
        if (w.current.path && w.current.score < w.best.score) std::swap(w.current, w.best);
    }
    GR_FREE(w.hist);
    w.hist = nullptr;
    // Without a path rec_block4 reports error 8, while rec_block3 leaves the line as it is and
    // counts no characters for it.
    if (!w.best.path) return a.checking ? 8 : 0;
    if (a.checking && (error = tightenAndAccept(w.best, a))) return error;
    error = finishLine(line, w.best, h, a);
    if (error) return error;
    *chars = line->count;
    return 0;
}

// Wrong arguments give 14, and a null error pointer is allowed. After an error or a stop the
// result is 0, though earlier lines have already been replaced and passed to the callback.
uint16_t recBlock(TEXT_LINE* first, const Args& a, int32_t* error) {
    int32_t scratch = 0;
    if (!error) error = &scratch;
    *error = 0;
    if (!first || !a.image || !a.work || !a.work->thread || a.n <= 0) {
        *error = 14;
        return 0;
    }
    EqWork w;
    if (!allocReading(w.current) || !allocReading(w.best)) {
        free_eq(w);
        *error = 1;
        return 0;
    }
    ThreadSharedData* t = a.work->thread;
    const bool checks = checksOn(a.work);
    if (checks) a.work->prevCode = a.work->prevCodeCopy = 0;
    int32_t total = 0;
    for (TEXT_LINE* line = first; line; line = line->next) {
        // The extra categories are switched on for one line and taken off again before the result
        // is examined, so an error does not leave them set.
        if (checks) t->categoryMask |= t->extraCategoryMask;
        int32_t chars = 0;
        const int32_t rc = recogLine(w, line, a, &chars);
        if (checks) t->categoryMask &= ~t->extraCategoryMask;
        if (rc != 0) {
            free_eq(w);
            *error = rc < 0 ? 0 : rc;
            return 0;
        }
        total += chars;
    }
    free_eq(w);
    return static_cast<uint16_t>(total);
}

Args makeArgs(TEXT_LINE* first, int32_t direction, const uint8_t* image, int16_t width, int32_t n,
              EqPitchCallback callback, int32_t origin, GlobalData* work, bool checking) {
    int32_t bottom = 0;
    for (const TEXT_LINE* l = first; l; l = l->next)
        bottom = std::max<int32_t>(bottom, l->bottom);
    return Args{direction,
                image,
                width,
                bottom + 1,
                n,
                callback,
                static_cast<int32_t>(static_cast<uint32_t>(origin) & 0xFFFF),
                static_cast<int32_t>(static_cast<uint32_t>(origin) >> 16),
                work,
                checking};
}

} // namespace

extern "C" {

// A join covers an end cell and its neighbour and carries both cell numbers in first and last, so
// the path can take it in place of the two. For h = 30 the limit is 6: an end cell 5 wide gets a
// join, one 7 wide does not.
int32_t eqpitch_segments(const RECT_NODE* cells, int32_t h, SEGINFO* segments, int32_t* error) {
    *error = 0;
    const int32_t n = seg_char_pre(segments, cells);
    if (n < 2) return n;
    // The loop needs at least two cells, which the return above ensures.
    const RECT_NODE* beforeLast = cells;
    while (beforeLast->next->next)
        beforeLast = beforeLast->next;
    const double narrow = 0.2 * h;
    int32_t total = n;
    auto join = [&](const RECT_NODE* left, int32_t first) {
        RECT_NODE* box = make_hashi_data(left, left->next, error);
        if (!box) return false;
        box->next = nullptr;
        seg_char_pre(&segments[total], box);
        GR_FREE(box);
        segments[total].first = static_cast<int16_t>(first);
        segments[total].last = static_cast<int16_t>(first + 1);
        ++total;
        return true;
    };
    const bool firstNarrow = cells->width < narrow;
    if (firstNarrow && !join(cells, 0)) return 0;
    // With two cells both joins would be the same box, so the second is left out if the first was
    // made.
    if (beforeLast->next->width < narrow && !(n == 2 && firstNarrow) && !join(beforeLast, n - 2)) return 0;
    return total;
}

// Reads all chosen combs and accepts the best reading without a distance limit.
uint16_t rec_block3(TEXT_LINE* first, int32_t direction, const uint8_t* image, int16_t width, int32_t,
                    int32_t n, void*, int32_t* error, EqPitchCallback callback, int32_t origin,
                    GlobalData* work) {
    return recBlock(first, makeArgs(first, direction, image, width, n, callback, origin, work, false), error);
}

// Reads only combs that pass the regularity and duplicate checks; a line whose best reading is too
// poor ends the block with error 8.
uint16_t rec_block4(TEXT_LINE* first, int32_t direction, const uint8_t* image, int16_t width, int32_t,
                    int32_t n, void*, int32_t* error, EqPitchCallback callback, int32_t origin,
                    GlobalData* work) {
    return recBlock(first, makeArgs(first, direction, image, width, n, callback, origin, work, true), error);
}

// Nothing is written until all lines have been examined, so a block that does not qualify stays
// unchanged. The first line then takes the union as its box and as its single rectangle.
void lineRectsChange(TEXT_LINE* first) {
    if (!first) return;
    int32_t x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    for (const TEXT_LINE* l = first; l; l = l->next) {
        if (l->count != 1 || !l->rects) return;
        const RECT_NODE& r = *l->rects;
        x1 = std::min<int32_t>(x1, r.x);
        y1 = std::min<int32_t>(y1, r.y);
        x2 = std::max<int32_t>(x2, r.x + r.width - 1);
        y2 = std::max<int32_t>(y2, r.y + r.height - 1);
    }
    const double wu = x2 - x1 + 1, hu = y2 - y1 + 1;
    // Neither side may exceed the other by more than a tenth: 40 by 42 is merged, 40 by 45 is not,
    // since 45 > 44.
    if (wu / 1.1 > hu || hu > wu * 1.1) return;
    RECT_NODE& r = *first->rects;
    r.x = static_cast<int16_t>(x1);
    r.y = static_cast<int16_t>(y1);
    r.width = static_cast<int16_t>(wu);
    r.height = static_cast<int16_t>(hu);
    first->left = static_cast<int16_t>(x1);
    first->top = static_cast<int16_t>(y1);
    first->right = static_cast<int16_t>(x2);
    first->bottom = static_cast<int16_t>(y2);
    for (TEXT_LINE* l = first->next; l; l = l->next)
        Free_Line2_Element(l);
    first->next = nullptr;
}

// saved needs one entry for each rectangle of the block, numbered straight through the lines; a
// null array makes this and the reload do nothing.
void boxInformationChange(TEXT_LINE* first, int16_t (*saved)[4]) {
    if (!saved) return;
    size_t i = 0;
    for (TEXT_LINE* l = first; l; l = l->next)
        for (RECT_NODE* r = l->rects; r; r = r->next, ++i) {
            saved[i][0] = r->spaceLeft;
            saved[i][1] = r->spaceTop;
            saved[i][2] = r->spaceRight;
            saved[i][3] = r->spaceBottom;
            r->spaceLeft = r->x;
            r->spaceTop = r->y;
            r->spaceRight = static_cast<int16_t>(r->x + r->width - 1);
            r->spaceBottom = static_cast<int16_t>(r->y + r->height - 1);
        }
}

// Entries are matched by position alone, so rectangles must not be added, removed or reordered
// between the two calls.
void boxInformationReload(TEXT_LINE* first, int16_t (*saved)[4]) {
    if (!saved) return;
    size_t i = 0;
    for (TEXT_LINE* l = first; l; l = l->next)
        for (RECT_NODE* r = l->rects; r; r = r->next, ++i) {
            r->spaceLeft = saved[i][0];
            r->spaceTop = saved[i][1];
            r->spaceRight = saved[i][2];
            r->spaceBottom = saved[i][3];
        }
}

// Links are set from count, so source should have at least that many records. Fields not named
// here keep their values in the destination.
void cpyrects(RECT_NODE* destination, const RECT_NODE* source, int32_t count) {
    for (int32_t i = 0; i < count && source; ++i, source = source->next) {
        RECT_NODE& d = destination[i];
        d.x = source->x;
        d.y = source->y;
        d.width = source->width;
        d.height = source->height;
        d.parent = source->parent;
        d.prev = i > 0 ? &destination[i - 1] : nullptr;
        d.next = i + 1 < count ? &destination[i + 1] : nullptr;
    }
}

// An empty path also gives null, but with *error 0, so test *error and not the pointer. The result
// is one block for a single GR_FREE.
RECT_NODE* pseg2rects(const SEGINFO* path, int32_t* count, int32_t* error) {
    *error = 0;
    *count = 0;
    for (const SEGINFO* s = path; s; s = s->next)
        ++*count;
    if (*count == 0) return nullptr;
    auto* rects = static_cast<RECT_NODE*>(GR_CALLOC(static_cast<size_t>(*count), sizeof(RECT_NODE)));
    if (!rects) {
        *error = 1;
        return nullptr;
    }
    int32_t i = 0;
    for (const SEGINFO* s = path; s; s = s->next, ++i) {
        RECT_NODE& r = rects[i];
        setRectFromSegment(r, *s);
        r.prev = i > 0 ? &rects[i - 1] : nullptr;
        r.next = i + 1 < *count ? &rects[i + 1] : nullptr;
    }
    return rects;
}
}

namespace glyphread::eqpitch {
// The counter belongs to the thread and is not reset between calls, so compare two readings of it.
__attribute__((visibility("hidden"))) int64_t combReadingsForTests() {
    return tCombReadings;
}
} // namespace glyphread::eqpitch
