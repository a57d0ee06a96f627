/*
 * Turns the rectangles of a block's text lines into characters with ranked candidates. rec_block2
 * and rec_block5sp first estimate character sizes, then run recogLine on one line after another:
 * touching shapes are divided, hypotheses are classified into a lattice, and the best path
 * replaces the line's rectangles and is reported to the callback. rec_block5sp adds a language
 * search that runs one line behind, while rec_block2_yoko starts from lines already cut and
 * classified. When all lines are done, correctBlock revises the whole block, so the callback sees
 * results from before that step. Helpers return 0, a positive error, or -1 when the callback
 * stopped; the entry points turn -1 into error 0 with 0 characters.
 */
#include "block/Block.h"

#include "api/Engine.h"
#include "api/EngineParams.h"
#include "bigram/BigramPath.h"
#include "block/LangPath.h"
#include "block/Regions.h"
#include "checks/Baseline.h"
#include "checks/Checks.h"
#include "codes/CodeTables.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"
#include "match/Candidates.h"
#include "recog/Classify.h"
#include "segment/Cutting.h"
#include "segment/Kerning.h"
#include "segment/Lattice.h"
#include "segment/SearchPath.h"
#include "segment/TouchSplit.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
// Korean context substitution of one character; the Korean checks give it, none does yet.
__attribute__((weak)) void change_char_kor(const int16_t*, const int16_t*, CharCandidate*, int32_t, int32_t,
                                           int32_t, const uint8_t*, int32_t, int32_t, GlobalData*) {}
}

namespace {

// The three constants are bits tested in the thread's optionWord. This one turns checksOn off, and
// with it the prevCode resets, the extra category bits and the change_char calls.
constexpr uint16_t kModeNoChecks = 0x8000;
// Has an effect on horizontal lines only, and costs a second array of kMaxSegments hypotheses.
constexpr uint16_t kModeSeparateTouching = 0x0100;
// Passes the complete lattice of a line to copy_LangSeg, not just the chosen path.
constexpr uint16_t kModeLanguageSegments = 0x0080;

// Tests a single bit of the global character set, so it is also true when other sets are enabled
// beside Shift-JIS.
bool japanese() {
    return (glyphread::gCharSet & glyphread::kCharSetShiftJis) != 0;
}

// Dereferences work and its thread when the Shift-JIS bit is set, so the entry points validate
// both pointers before the first call.
bool checksOn(const GlobalData* work) {
    return japanese() && !(work->thread->optionWord & kModeNoChecks);
}

// A null list counts as 0. The result sizes the frequency tables and the baseline models, so the
// list must not grow between counting and use.
int32_t lineCount(const TEXT_LINE* l) {
    int32_t n = 0;
    for (; l; l = l->next)
        ++n;
    return n;
}

// The simple-layout groups of the block's lines, one pair per line.
uint16_t* groupLines(const TEXT_LINE* lines, int32_t vertical, int32_t count) {
    auto* marks = static_cast<BlockMark*>(GR_CALLOC(static_cast<size_t>(count) + 1, sizeof(BlockMark)));
    if (!marks) return nullptr;
    if (vertical)
        simple_layout(lines, marks);
    else
        simple_layout_H(lines, marks);
    auto* groups = static_cast<uint16_t*>(GR_CALLOC(2 * static_cast<size_t>(count), sizeof(uint16_t)));
    if (groups)
        for (int32_t i = 0; i < count; ++i) {
            groups[2 * i] = static_cast<uint16_t>(marks[i].line);
            // The block number later indexes the width and height tables, so it is held within 0
            // to count - 1. With 3 lines, a block number of 5 becomes 2.
            groups[2 * i + 1] = static_cast<uint16_t>(std::clamp<int32_t>(marks[i].block, 0, count - 1));
        }
    GR_FREE(marks);
    return groups;
}

// Either all three tables exist on return or all three pointers are null, so a caller may pass
// them to free_block_freq after a failure too. The width and height tables have one entry more
// than there are lines.
bool allocTables(const TEXT_LINE* lines, int32_t vertical, uint16_t** widths, uint16_t** heights,
                 uint16_t** groups, int32_t* count) {
    *count = lineCount(lines);
    *widths = static_cast<uint16_t*>(GR_CALLOC(static_cast<size_t>(*count) + 1, sizeof(uint16_t)));
    *heights = static_cast<uint16_t*>(GR_CALLOC(static_cast<size_t>(*count) + 1, sizeof(uint16_t)));
    *groups = *widths && *heights ? groupLines(lines, vertical, *count) : nullptr;
    if (*widths && *heights && *groups) return true;
    free_block_freq(*heights, *widths, *groups);
    *widths = *heights = *groups = nullptr;
    return false;
}

// The most frequent length of the run's rectangles, sizes between half and twice the average
// weighted 2 and their neighbours 1.
uint16_t modeLength(const TEXT_LINE* first, int32_t from, int32_t to, int32_t average, bool heights) {
    // Leaves room for the largest accepted length and its upper neighbour. For an average of 10,
    // top is 22, the histogram has 24 slots, and lengths from 5 to 20 are counted.
    const int32_t top = 2 * std::max(average, 1) + 2;
    std::vector<int32_t> hist(static_cast<size_t>(top) + 2, 0);
    int32_t i = 0;
    // from and to are positions in the line list, both inclusive.
    for (const TEXT_LINE* l = first; l && i <= to; l = l->next, ++i) {
        if (i < from) continue;
        for (const RECT_NODE* r = l->rects; r; r = r->next) {
            const int32_t v = heights ? r->height : r->width;
            // The bounds also keep v - 1 and v + 1 inside the histogram. An average of 0 or less
            // rejects every rectangle, and the result is then 1.
            if (2 * v < average || v > 2 * average || v <= 0 || v > top) continue;
            // Spreading the votes lets nearly equal lengths support each other. Lengths 9, 10, 10
            // and 12 give slot 9 a weight of 4, slot 10 a weight of 5 and slot 12 a weight of 2,
            // so 10 wins.
            hist[static_cast<size_t>(v)] += 2;
            hist[static_cast<size_t>(v - 1)] += 1;
            hist[static_cast<size_t>(v + 1)] += 1;
        }
    }
    int32_t best = 0;
    // The strict comparison keeps the smallest length on a tie: 9 and 11 alone give slots 9, 10
    // and 11 a weight of 2 each, and 9 is returned.
    for (int32_t v = 1; v <= top; ++v)
        if (hist[static_cast<size_t>(v)] > hist[static_cast<size_t>(best)]) best = v;
    // An empty histogram falls back to the average, at least 1, so the result is not 0.
    return static_cast<uint16_t>(best ? best : std::max(average, 1));
}

// Owns what is allocated while one line is processed. segs and second are allocated once by the
// entry point and reused from line to line; the remaining pointers belong to a single line and are
// released by freeLine.
struct LineBuffers {
    SEGINFO* segs = nullptr;
    SEGINFO* second = nullptr; // the hypotheses after separating touching letters and digits
    uint32_t* preRows = nullptr;
    uint32_t* mergedRows = nullptr;
    SEGINFO* before = nullptr; // the line's components before and after dividing touching characters
    SEGINFO* after = nullptr;
    int32_t beforeCount = 0, afterCount = 0;
    SEGINFO* saved = nullptr; // the first lattice, its rows behind it
    uint32_t* savedRows = nullptr;
    uint32_t* secondRows = nullptr;
    VUMOOCR_CHAR* records = nullptr;
    uint16_t* labelMap = nullptr; // the line's kerned pairs: which pixel is whose, and their boxes
    LB* labelBoxes = nullptr;
    int32_t labelBoxCount = 0;
};

// Leaves segs and second alone, because the next line reuses them; the entry point frees those
// itself. Pointers are cleared as they are released, so a second call is harmless. The hypotheses'
// candidate rows go too, so a lattice must not be read afterwards.
void freeLine(LineBuffers& b) {
    for (void** p : {reinterpret_cast<void**>(&b.preRows), reinterpret_cast<void**>(&b.mergedRows),
                     reinterpret_cast<void**>(&b.before), reinterpret_cast<void**>(&b.after),
                     reinterpret_cast<void**>(&b.saved), reinterpret_cast<void**>(&b.savedRows),
                     reinterpret_cast<void**>(&b.secondRows), reinterpret_cast<void**>(&b.records),
                     reinterpret_cast<void**>(&b.labelMap), reinterpret_cast<void**>(&b.labelBoxes)}) {
        GR_FREE(*p);
        *p = nullptr;
    }
    b.beforeCount = b.afterCount = b.labelBoxCount = 0;
}

// The line's rectangles as a list of segments.
SEGINFO* segmentsOf(const TEXT_LINE* line, int32_t* count) {
    *count = 0;
    for (const RECT_NODE* r = line->rects; r; r = r->next)
        ++*count;
    // The extra element makes an empty line yield a valid list, so null means out of memory, which
    // is how recogLine reads it.
    auto* list = static_cast<SEGINFO*>(GR_CALLOC(static_cast<size_t>(*count) + 1, sizeof(SEGINFO)));
    if (list && *count) rects2seg(line->rects, list, *count);
    return list;
}

// What stays the same for all lines of a block. The entry points fill it by position, so a field
// that is added or moved here must be changed in all three initialisers as well.
struct Call {
    // 2 means vertical lines; other values are handled as horizontal.
    int32_t direction;
    const uint8_t* image;
    int32_t width, height, n;
    uint16_t* counters;
    BlockCallback callback;
    // Offset added to the reported rectangles; the rectangles kept in the lines do not include it.
    int32_t ox, oy;
    const CategoryCodes* codes;
    VUMOOCR_RECOG_REGION* regions;
    GlobalData* work;
    bool separate;                       // separation of touching letters and digits (horizontal lines)
    const LangPathParam* lang = nullptr; // the language-path recogniser's parameters
    bool preCut = false;                 // lines cut and recognised by the line-cutting service
    bool labels = false;                 // kerned pairs divided by their components, segments read on
                                         // their own pixels
};

// The path's characters become the line's rectangles and candidates.
int32_t writeLine(TEXT_LINE* line, const SEGINFO* path, int32_t n) {
    const struct { int32_t n; } c{n};
    int32_t count = 0;
    for (const SEGINFO* s = path; s; s = s->next)
        ++count;
    // 8 is the code for a line with more than kMaxSegments pieces. It is returned before anything
    // is replaced, so the line keeps its former content.
    if (count > kMaxSegments) return 8;
    uint32_t* cands = nullptr;
    RECT_NODE* rects = nullptr;
    // An empty path skips the allocation and leaves the line with null rectangles, null candidates
    // and a count of 0.
    if (count > 0) {
        cands = static_cast<uint32_t*>(
            GR_CALLOC(static_cast<size_t>(count) * static_cast<size_t>(c.n), sizeof(uint32_t)));
        rects = static_cast<RECT_NODE*>(GR_CALLOC(static_cast<size_t>(count), sizeof(RECT_NODE)));
        if (!cands || !rects) {
            GR_FREE(cands);
            GR_FREE(rects);
            return 1;
        }
    }
    int32_t i = 0;
    for (const SEGINFO* s = path; s; s = s->next, ++i) {
        // Takes the first n words of the hypothesis's row. The entry points limit n to
        // kCandidateRowWords, so the copy stays within a row.
        std::memcpy(cands + static_cast<size_t>(i) * static_cast<size_t>(c.n), s->row,
                    sizeof(uint32_t) * static_cast<size_t>(c.n));
        RECT_NODE& r = rects[i];
        setRectFromSegment(r, *s);
        // The nodes are a contiguous array and a linked list at once. report and correctBlock
        // index them with [j], while other passes follow next, so both views must stay in step.
        r.prev = i > 0 ? &rects[i - 1] : nullptr;
        r.next = i + 1 < count ? &rects[i + 1] : nullptr;
    }
    // The old data is released after both new arrays are complete, so a failed allocation above
    // leaves the line usable.
    GR_FREE(line->rects);
    GR_FREE(line->cands);
    line->rects = rects;
    line->cands = cands;
    line->count = static_cast<int16_t>(count);
    return 0;
}

// Reports the line's characters; -1 when the callback asked to stop.
int32_t report(const TEXT_LINE* line, LineBuffers& b, const Call& c) {
    if (!c.callback) return 0;
    int32_t k = 0;
    for (int32_t j = 0; j < line->count; ++j) {
        const uint16_t code = candCode(line->cands[static_cast<size_t>(j) * static_cast<size_t>(c.n)]);
        // Characters whose best code is 0xFFFD or 0xFFFF are not reported. This test must agree
        // with the one in the filling loop below, because k sizes the array that loop writes.
        if (code != 0xFFFD && code != 0xFFFF) ++k;
    }
    // With nothing to report the callback is not called, so it cannot stop the run at such a line.
    if (k == 0) return 0;
    b.records = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(static_cast<size_t>(k), sizeof(VUMOOCR_CHAR)));
    if (!b.records) return 1;
    k = 0;
    for (int32_t j = 0; j < line->count; ++j) {
        const uint32_t* row = line->cands + static_cast<size_t>(j) * static_cast<size_t>(c.n);
        if (candCode(row[0]) == 0xFFFD || candCode(row[0]) == 0xFFFF) continue;
        VUMOOCR_CHAR& e = b.records[k++];
        // calc_certainty gets an array of kLineCandidates words, so the places beyond n stay zero
        // when fewer candidates are kept.
        uint32_t ten[kLineCandidates] = {};
        for (int32_t w = 0; w < kLineCandidates && w < c.n; ++w) {
            ten[w] = row[w];
            e.cand[w] = {candCode(row[w]), candDistance(row[w])};
        }
        // Stored in thousandths and cut off, not rounded: 0.8765 becomes 876.
        e.certainty = static_cast<int32_t>(1000.0 * calc_certainty(ten));
        const RECT_NODE& r = line->rects[j];
        // Right and bottom are inclusive. With x = 10, width = 5 and ox = 100 the record says left
        // 110 and right 114.
        e.rect = {static_cast<uint16_t>(r.x + c.ox), static_cast<uint16_t>(r.y + c.oy),
                  static_cast<uint16_t>(r.x + r.width - 1 + c.ox),
                  static_cast<uint16_t>(r.y + r.height - 1 + c.oy)};
    }
    // The records are released as soon as the callback returns, so it must copy whatever it wants
    // to keep.
    const int32_t go = c.callback(b.records, k);
    GR_FREE(b.records);
    b.records = nullptr;
    // A zero from the callback means stop. It becomes -1 so that it cannot be confused with
    // success or a positive error.
    return go == 0 ? -1 : 0;
}

// The match parameters of the label-aware classification: the defaults, ten candidates refined.
MatchParam labelMatchParams(GlobalData* work) {
    MatchParam p;
    setDefaultMatchParam(work, &p);
    p.mqdfCount = 10;
    return p;
}

int32_t classify(SEGINFO* segs, int32_t count, uint32_t* rows, TEXT_LINE* line, int32_t size,
                 const LineBuffers& b, const Call& c) {
    // An empty set of hypotheses counts as success, so callers need not test for a line without
    // rectangles.
    if (count <= 0) return 0;
    // The label variant also receives the image height and the line's label map and boxes, which
    // recogLine must have built beforehand.
    if (c.labels) {
        const MatchParam params = labelMatchParams(c.work);
        return get_result_all2_lfE(segs, count, rows, line, c.n, c.image, c.width, c.height, 0, size, &params,
                                   nullptr, b.labelMap, b.labelBoxes, b.labelBoxCount, c.work);
    }
    return get_result_all2(segs, count, rows, line, c.n, c.image, c.width, 0, size, nullptr,
                           c.lang ? nullptr : c.codes, c.work);
}

// Classification after a re-separation against the saved first lattice.
int32_t classifyAgain(SEGINFO* segs, int32_t count, uint32_t* rows, TEXT_LINE* line, int32_t size,
                      const LineBuffers& b, const Call& c) {
    if (c.labels) {
        const MatchParam params = labelMatchParams(c.work);
        return get_result_all2_saibunri_lfE(segs, count, rows, line, c.n, c.image, c.width, c.height, 0, size,
                                            b.saved, &params, nullptr, b.labelMap, b.labelBoxes,
                                            b.labelBoxCount, c.work);
    }
    return get_result_all2_saibunri(segs, count, rows, line, c.n, c.image, c.width, 0, size, b.saved, nullptr,
                                    c.codes, c.work);
}

// Japanese lines try the bigram-weighted path first when the label switch (which also softens its
// weights) or the engine parameter asks for it; the plain search chooses when that is not tried or
// finds none. A bigram search without memory fails the line (error 1).
SEGINFO* findPath(SEGINFO* segs, int32_t count, const TEXT_LINE* line, const Call& c, int32_t* error) {
    SEGINFO* path = nullptr;
    if (!c.lang && japanese() && (c.labels || ENGPRM_isUseBigramForStringRecogDp())) {
        // This search takes 1 or 0 for vertical, whereas search_path below takes the direction
        // value itself.
        path = search_path_bigram(segs, count, c.direction == 2 ? 1 : 0, line, c.labels ? 1 : 0, c.work);
        // A null path can mean that none was found or that memory ran out. Only the second ends
        // the line; the first goes on to the plain search.
        if (!path && bigramSearchRanOutOfMemory()) {
            *error = 1;
            return nullptr;
        }
    }
    return path ? path : search_path(segs, count, c.direction, line, c.work);
}

// Compares left and right only. That serves its one user, separateTouching, which runs on
// horizontal lines, where those two edges give the position along the line. The first match wins.
const SEGINFO* sameEdges(const SEGINFO* saved, int32_t count, const SEGINFO& s) {
    for (int32_t i = 0; i < count; ++i)
        if (saved[i].left == s.left && saved[i].right == s.right) return &saved[i];
    return nullptr;
}

// Separation of touching letters and digits under poor path characters: the line's rectangles are
// cut again, the new lattice takes over the rows of unchanged hypotheses and its path is searched
// again. *again stays null when nothing was cut.
int32_t separateTouching(TEXT_LINE* line, SEGINFO* path, int32_t total, int32_t H, int32_t maxH,
                         LineBuffers& b, const Call& c, SEGINFO** again, int32_t* count) {
    *again = nullptr;
    // The statuses must be set before the lattice is saved, because the copy carries them over to
    // the unchanged hypotheses of the second lattice.
    for (int32_t i = 0; i < total; ++i)
        b.segs[i].status = kSegOffFirstPath;
    for (SEGINFO* s = path; s; s = s->next)
        s->status = kSegOnFirstPath;
    b.saved = static_cast<SEGINFO*>(GR_CALLOC(static_cast<size_t>(total), sizeof(SEGINFO)));
    b.savedRows =
        static_cast<uint32_t*>(GR_CALLOC(static_cast<size_t>(total) * kCandidateRowWords, sizeof(uint32_t)));
    if (!b.saved || !b.savedRows) return 1;
    for (int32_t i = 0; i < total; ++i) {
        b.saved[i] = b.segs[i];
        // The saved entries get rows of their own, so they do not depend on the rows of the first
        // lattice.
        b.saved[i].row = b.savedRows + static_cast<size_t>(i) * kCandidateRowWords;
        std::memcpy(b.saved[i].row, b.segs[i].row, sizeof(uint32_t) * kCandidateRowWords);
        // In the copy, next runs through the whole lattice in array order and no longer describes
        // the path.
        b.saved[i].next = i + 1 < total ? &b.saved[i + 1] : nullptr;
    }
    int32_t error = 0;
    // A negative result is a failure, 0 means nothing was cut, and a positive one means the line's
    // rectangles have changed and the lattice must be rebuilt.
    const int32_t cut = divide_contact_alph(line, path, b.before, b.after, c.image, c.width, b.beforeCount,
                                            b.afterCount, H, &error);
    if (cut < 0) return error ? error : 1;
    // Success with *again null tells recogLine to keep the first path and lattice.
    if (cut == 0) return 0;
    // Cutting can raise the number of rectangles, so the limit is tested again before b.second is
    // filled.
    if (line->count > kMaxSegments) return 8;
    // The array still holds the hypotheses of an earlier line.
    std::memset(b.second, 0, sizeof(SEGINFO) * kMaxSegments);
    const int32_t mPre = line->rects ? seg_char_pre(b.second, line->rects) : 0;
    int32_t mMerged = 0;
    if (mPre > 0) {
        // The merged hypotheses go directly behind the first mPre entries, so b.second[0] to
        // b.second[m - 1] form one lattice.
        mMerged = seg_char(b.second + mPre, line->rects, 0, maxH, maxH, mPre, &error, c.work);
        if (error) return error;
    }
    const int32_t m = mPre + mMerged;
    // Before classification, a hypothesis with the same edges as a saved one inherits its status
    // and the others are marked unclassified. classifyAgain is given the saved lattice alongside.
    auto statusOf = [&](SEGINFO& s) {
        const SEGINFO* e = sameEdges(b.saved, total, s);
        s.status = e ? e->status : kSegUnclassified;
    };
    for (int32_t i = 0; i < m; ++i)
        statusOf(b.second[i]);
    b.secondRows =
        static_cast<uint32_t*>(GR_CALLOC(static_cast<size_t>(m) * kCandidateRowWords + 1, sizeof(uint32_t)));
    if (!b.secondRows) return 1;
    // Both calls write into one row array; the merged part starts mPre rows in, matching its place
    // in b.second.
    if (mPre > 0 && (error = classifyAgain(b.second, mPre, b.secondRows, line, maxH, b, c))) return error;
    if (mMerged > 0 && (error = classifyAgain(b.second + mPre, mMerged,
                                              b.secondRows + static_cast<size_t>(mPre) * kCandidateRowWords,
                                              line, maxH, b, c)))
        return error;
    // The statuses are set once more after classification, now with the new candidates known.
    // Unchanged hypotheses take the saved status again; the rest are compared with the first
    // lattice by their best candidate.
    for (int32_t i = 0; i < m; ++i) {
        SEGINFO& s = b.second[i];
        if (const SEGINFO* e = sameEdges(b.saved, total, s)) {
            s.status = e->status;
            continue;
        }
        s.status = kSegUnclassified;
        // A new hypothesis counts as a duplicate when a saved one has the same best code and both
        // distances are at most 999. The same code at distances 400 and 900 matches; at 400 and
        // 1200 it does not.
        for (int32_t k = 0; k < total; ++k)
            if (candCode(b.saved[k].row[0]) == candCode(s.row[0]) && candDistance(b.saved[k].row[0]) <= 999 &&
                candDistance(s.row[0]) <= 999) {
                s.status = kSegDuplicate;
                break;
            }
    }
    *count = m;
    *again = m > 0 ? findPath(b.second, m, line, c, &error) : nullptr;
    return error;
}

// The chosen path of one line and the lattice it came from (alive until the buffers are freed).
struct LineResult {
    // Points into segs or second of the buffers that recogLine was given, so it is valid as long
    // as that memory and the rows are.
    SEGINFO* lattice = nullptr;
    int32_t count = 0;
    int32_t chars = 0;
};

// One line: its first path written and reported; -1 when the callback stopped.
int32_t recogLine(TEXT_LINE* line, int32_t H, int32_t W, const uint16_t* heights, int32_t group,
                  LineBuffers& b, const Call& c, LineResult* out) {
    *out = LineResult{};
    const bool vertical = c.direction == 2;
    // The hypothesis array is reused, so entries of the line before must be cleared.
    std::memset(b.segs, 0, sizeof(SEGINFO) * kMaxSegments);
    int32_t error = 0;
    if (c.labels) {
        // A fresh label map for the line: its kerned pairs become one rectangle per component.
        b.labelMap = static_cast<uint16_t*>(GR_CALLOC(
            static_cast<size_t>(c.width) * static_cast<size_t>(std::max(c.height, 1)), sizeof(uint16_t)));
        if (!b.labelMap) return 1;
        if ((error = divide_contact_Label(line, vertical ? 1 : 0, c.image, c.width, c.height, 200, b.labelMap,
                                          &b.labelBoxes, &b.labelBoxCount)))
            return error;
    }
    // The rectangles must be listed before divide_contact changes them; the second list is taken
    // right after it. divide_contact_alph receives both.
    if (c.separate && !(b.before = segmentsOf(line, &b.beforeCount))) return 1;
    // Gets the whole height table together with the group index, not a single height.
    error = divide_contact(line, vertical ? 1 : 0, 0, reinterpret_cast<const int16_t*>(heights), group,
                           c.image, c.width, c.height, c.counters);
    if (error) return error;
    if (c.separate && !(b.after = segmentsOf(line, &b.afterCount))) return 1;
    line->rects = sort_rects(line->rects, vertical ? 1 : 0, &error);
    if (error) return error;
    if (vertical && line->rects) {
        int32_t holes = 0;
        // comple_hole writes its result into this array, which has room for one rectangle more
        // than the line holds.
        auto* completed =
            static_cast<RECT_NODE*>(GR_CALLOC(static_cast<size_t>(line->count) + 1, sizeof(RECT_NODE)));
        if (!completed) return 1;
        comple_hole(line->rects, H, &holes, completed);
        GR_FREE(line->rects);
        // The value comple_hole returns through holes is the new number of rectangles. At 0 the
        // line is left empty and the unused array is freed.
        line->rects = holes > 0 ? completed : nullptr;
        if (holes == 0) GR_FREE(completed);
        line->count = static_cast<int16_t>(holes);
    }
    // seg_char_pre fills b.segs, which has kMaxSegments entries, so the length is tested first.
    // Dividing and completing above may both have changed the count.
    if (line->count > kMaxSegments) return 8;
    const int32_t nPre = line->rects ? seg_char_pre(b.segs, line->rects) : 0;
    // One extra word keeps the request from being empty when the line has no rectangles, so null
    // still means out of memory.
    b.preRows = static_cast<uint32_t*>(
        GR_CALLOC(static_cast<size_t>(nPre) * kCandidateRowWords + 1, sizeof(uint32_t)));
    if (!b.preRows) return 1;
    const int32_t maxH = calc_max_height(line);
    // Columns use a size derived from the column width, because the tallest rectangle alone can be
    // several characters run together; vertical_char_size decides between them.
    int32_t S = vertical ? vertical_char_size(line->right - line->left, W, maxH) : maxH;
    // The language-path recogniser classifies with the line's tallest rectangle in both directions.
    if (c.lang) S = maxH;
    const int32_t size = vertical ? S : maxH;
    if ((error = classify(b.segs, nPre, b.preRows, line, size, b, c))) return error;
    int32_t nMerged = 0;
    if (nPre > 0) {
        // Merged hypotheses are appended behind the nPre single ones, so the path search sees a
        // single array of total entries. They get their own rows because their number is known
        // only now.
        nMerged = seg_char(b.segs + nPre, line->rects, vertical ? 1 : 0, S, maxH, nPre, &error, c.work);
        if (error) return error;
    }
    if (nMerged > 0) {
        b.mergedRows = static_cast<uint32_t*>(
            GR_CALLOC(static_cast<size_t>(nMerged) * kCandidateRowWords, sizeof(uint32_t)));
        if (!b.mergedRows) return 1;
        if ((error = classify(b.segs + nPre, nMerged, b.mergedRows, line, size, b, c))) return error;
    }
    const int32_t total = nPre + nMerged;
    SEGINFO* path = total > 0 ? findPath(b.segs, total, line, c, &error) : nullptr;
    if (error) return error;
    SEGINFO* lattice = b.segs;
    int32_t latticeCount = total;
    if (c.separate && path) {
        int32_t m = 0;
        SEGINFO* again = nullptr;
        if ((error = separateTouching(line, path, total, H, maxH, b, c, &again, &m))) return error;
        // From here on the path and the lattice must come from the same array, so all three
        // variables change together.
        if (again) path = again, lattice = b.second, latticeCount = m;
    }
    // Regions are collected for horizontal Japanese lines only, and must be taken while the
    // lattice is still alive.
    if (c.regions && !vertical && japanese() && path &&
        extractRecogRegion(path, lattice, latticeCount, c.regions))
        return 1;
    // Replaces the line's rectangles and candidates by the path. The counter is null, so this
    // first result does not add to the count that rec_block5sp returns.
    copy_LangSeg2Line(lattice, path, latticeCount, c.n, &error, line, c.lang, nullptr, c.work);
    if (error) return error;
    out->lattice = lattice;
    out->count = latticeCount;
    // Runs after the line has been written, because the records are built from the line and not
    // from the path.
    const int32_t rc = report(line, b, c);
    if (rc) return rc;
    // Set once the callback has agreed to go on, so a line at which it stopped adds nothing to the
    // total.
    out->chars = line->count;
    return 0;
}

// The after-loop corrections of every character of the block.
int32_t correctBlock(TEXT_LINE* lines, int32_t count, const Call& c) {
    ThreadSharedData* t = c.work->thread;
    const bool vertical = c.direction == 2;
    const size_t n = static_cast<size_t>(count);
    // One allocation holds two model arrays of n + 1 entries. With 3 lines it has 8 models and the
    // second array starts at index 4.
    auto* models = static_cast<BaselineModel*>(GR_CALLOC(2 * n + 2, sizeof(BaselineModel)));
    if (!models) return 1;
    BaselineModel* first = models;
    BaselineModel* second = models + n + 1;
    int32_t error = 0;
    if (!vertical) {
        error = makeline_all(lines, first, count, 0);
        if (!error) getspace_baseline_all(lines, first, c.height, 0);
        if (!error && japanese()) error = makeline_all(lines, second, count, 1);
        if (!error && japanese()) getspace_baseline_all(lines, second, c.height, 1);
    } else if (japanese()) {
        // Columns use no baseline models; for Japanese their sides are fitted instead.
        error = glyphread::checks::fitColumnSides(lines, count, c.n);
    }
    const bool checks = checksOn(c.work);
    // The per-character checks start from the kept copy of the previous code, not from what
    // recognising the lines left in prevCode.
    if (!error && checks) c.work->prevCode = c.work->prevCodeCopy;
    int32_t threshold = 0;
    const bool korean = (glyphread::gCharSet & glyphread::kCharSetEucKr) != 0;
    for (TEXT_LINE* line = lines; line && !error; line = line->next) {
        const int32_t maxH = calc_max_height(line);
        // Korean lines derive a gap threshold from their own spacing before their characters are
        // visited, since change_char_kor takes it as an argument.
        if (!checks && korean && !c.lang && !c.preCut) {
            int32_t maxGap = 0, maxCount = 0;
            int32_t* hist = make_space_hist(line, &maxGap, &maxCount);
            if (!hist) {
                error = 1;
                break;
            }
            if (maxGap > 0) {
                int32_t sum = 0;
                // The sum is the number of gaps counted. Gaps of 2, 2 and 7 fill slots 2 and 7 of
                // 8 and give 3.
                for (int32_t i = 0; i <= maxGap; ++i)
                    sum += hist[i];
                if (hanbetsu(hist, maxGap + 1, sum, &threshold) || threshold < 0) error = 1;
            }
            GR_FREE(hist);
            if (error) break;
        }
        for (int32_t j = 0; j < line->count && !error; ++j) {
            // Candidate words are viewed as code and distance pairs. Rows are n words apart, so
            // character j starts at word j * n.
            auto* cands = reinterpret_cast<CharCandidate*>(line->cands +
                                                           static_cast<size_t>(j) * static_cast<size_t>(c.n));
            const RECT_NODE& r = line->rects[j];
            const int16_t box[4] = {r.x, r.y, static_cast<int16_t>(r.x + r.width - 1),
                                    static_cast<int16_t>(r.y + r.height - 1)};
            const int16_t ref[4] = {r.spaceLeft, r.spaceTop, r.spaceRight, r.spaceBottom};
            if (checks && c.lang) {
                // change_char2 receives a copy of the node whose next is rebuilt from the array
                // order, so the line's own node is not passed to it.
                RECT_NODE one = r;
                one.next = j + 1 < line->count ? &line->rects[j + 1] : nullptr;
                change_char2(&one, cands, vertical ? 2 : 1, c.n, maxH, c.image, c.width, c.height, c.work);
            } else if (checks && !(c.preCut && c.codes && !vertical)) {
                // Horizontal lines from the line-cutting service that came with category codes
                // skip this substitution; pre-cut columns still get it.
                change_char(box, ref, cands, vertical ? 2 : 1, c.n, maxH, c.image, c.width, c.height, c.work);
            }
            if (checks) {
                if (vertical) {
                    // Trailing entries with code 0 are unused places and are left out of the
                    // conversion to vertical codes.
                    int32_t last = c.n - 1;
                    while (last >= 0 && cands[last].code == 0)
                        --last;
                    for (int32_t k = 0; k <= last; ++k)
                        cands[k].code = tcd2ycd(cands[k].code);
                }
            } else if (korean && !c.lang && !c.preCut) {
                change_char_kor(box, ref, cands, 1, c.n, maxH, c.image, c.width, threshold, c.work);
            }
            int kept = 0;
            // Runs after the substitutions, which may have changed codes in the row.
            error = c.lang ? compress_cand2(cands, c.n, &kept) : compress_cand(cands, c.n, &kept);
            if (checks) t->categoryMask |= t->extraCategoryMask;
        }
    }
    // The extra category bits are taken out before the case corrections below and before
    // returning.
    t->categoryMask &= ~t->extraCategoryMask;
    if (!error && !vertical) {
        // The size-dependent corrections use the models fitted above: the first set for all
        // horizontal text, the second for Japanese.
        error = change_daisyou(lines, first, 0, c.work);
        if (!error && japanese()) error = change_daisyou_jp(lines, second, c.work);
        // The corrections above may change codes again, so the rows are compressed a second time,
        // except for pre-cut lines.
        for (TEXT_LINE* line = lines; line && !error && !c.preCut; line = line->next)
            for (int32_t j = 0; j < line->count && !error; ++j) {
                int kept = 0;
                auto* cands = reinterpret_cast<CharCandidate*>(line->cands + static_cast<size_t>(j) *
                                                                                 static_cast<size_t>(c.n));
                error = c.lang ? compress_cand2(cands, c.n, &kept) : compress_cand(cands, c.n, &kept);
            }
    }
    GR_FREE(models);
    return error;
}

// The line after the target as context: a copy of its rectangles and candidates.
void freeCopy(TEXT_LINE* copy) {
    // Frees the arrays, not the TEXT_LINE itself, which sits on the stack of search_path_lang. The
    // cleared pointers allow a repeated call.
    if (!copy) return;
    GR_FREE(copy->rects);
    GR_FREE(copy->cands);
    copy->rects = nullptr;
    copy->cands = nullptr;
}

} // namespace

extern "C" {

// A running total that copy_LangSeg receives by address. None of the block functions resets it, so
// it carries on from block to block.
int32_t LangSegTotal = 0;

// w is right - left, so w + 1 is the column width. The column width is used when it and W are both
// under two thirds of maxH. With maxH = 60 and W = 30, w = 29 gives 30 and w = 35 gives 36; with W
// = 40 the result is 60.
int32_t vertical_char_size(int32_t w, int32_t W, int32_t maxH) {
    if (3 * (w + 1) < 2 * maxH && 3 * W < 2 * maxH) return w < W ? W : w + 1;
    return maxH;
}

// Writes a path into its line, after handing the lattice to copy_LangSeg if the option bit asks
// for it. Rows are compressed in place for that, so the line then receives the compressed
// candidates. An error returns before the line is touched, except one from writeLine itself.
void copy_LangSeg2Line(SEGINFO* lattice, SEGINFO* path, int32_t count, int32_t n, int32_t* error,
                       TEXT_LINE* line, const LangPathParam*, int16_t* counter, GlobalData* work) {
    *error = 0;
    if (work && work->thread && (work->thread->optionWord & kModeLanguageSegments) && lattice && count > 0) {
        for (SEGINFO* s = path; s; s = s->next)
            s->status = kSegOnPathLanguage;
        for (int32_t i = 0; i < count; ++i) {
            int kept = 0;
            if (lattice[i].row) {
                if (int e = compress_cand(reinterpret_cast<CharCandidate*>(lattice[i].row), n, &kept)) {
                    *error = e;
                    return;
                }
            }
            if (lattice[i].status != kSegOnPathLanguage) lattice[i].status = kSegOffPathLanguage;
        }
        copy_LangSeg(lattice, count, &LangSegTotal, error);
        if (*error) return;
    }
    if ((*error = writeLine(line, path, n))) return;
    // Adds up over the lines of a block when a counter is passed.
    if (counter) *counter = static_cast<int16_t>(*counter + line->count);
}

int32_t copyStringCandRects(const TEXT_LINE* line, TEXT_LINE* copy) {
    *copy = *line;
    // The struct copy shares the line's pointers. They are cleared at once so that freeing the
    // copy cannot release the line's own arrays.
    copy->next = nullptr;
    copy->rects = nullptr;
    copy->cands = nullptr;
    const size_t count = line->count > 0 && line->rects ? static_cast<size_t>(line->count) : 0;
    if (count == 0) {
        copy->count = 0;
        return 0;
    }
    copy->rects = static_cast<RECT_NODE*>(GR_CALLOC(count, sizeof(RECT_NODE)));
    // The rows are taken as kLineCandidates words each, so the line's candidates must be stored
    // with that width.
    copy->cands = static_cast<uint32_t*>(GR_CALLOC(count * kLineCandidates, sizeof(uint32_t)));
    if (!copy->rects || !copy->cands) {
        freeCopy(copy);
        return 1;
    }
    for (size_t i = 0; i < count; ++i) {
        copy->rects[i] = line->rects[i];
        // The copied links still point at the original nodes and are replaced by links within the
        // copy.
        copy->rects[i].prev = i > 0 ? &copy->rects[i - 1] : nullptr;
        copy->rects[i].next = i + 1 < count ? &copy->rects[i + 1] : nullptr;
    }
    if (line->cands) std::memcpy(copy->cands, line->cands, count * kLineCandidates * sizeof(uint32_t));
    return 0;
}

// Accepts null for an argument as well as for the pointer behind it, and clears what it frees.
void tmpresPre_Free(uint32_t** a, uint32_t** b, uint32_t** c, uint32_t** d) {
    for (uint32_t** p : {a, b, c, d})
        if (p && *p) {
            GR_FREE(*p);
            *p = nullptr;
        }
}

// Searches the target's lattice again with its neighbours as context and, if a path is found,
// overwrites the target line with it. The neighbours are passed as copies, so the links and
// contents of the real lines are not handed to the search.
SEGINFO* search_path_lang(const TEXT_LINE* before, TEXT_LINE* target, const TEXT_LINE* after,
                          SEGINFO* lattice, int32_t count, int32_t n, int32_t vertical, LangPathParam* params,
                          int32_t* error, int16_t* counter, GlobalData* work) {
    // Written into the caller's parameters and left set on return.
    params->postProcess = 1;
    TEXT_LINE copies[3] = {};
    TEXT_LINE* chain[3] = {nullptr, nullptr, nullptr};
    if (before && copyStringCandRects(before, &copies[0])) {
        *error = 1;
        return nullptr;
    }
    if (after && copyStringCandRects(after, &copies[2])) {
        freeCopy(&copies[0]);
        *error = 1;
        return nullptr;
    }
    // The target's copy keeps the line's geometry but no characters; those come from the lattice,
    // which is passed separately.
    copies[1] = *target;
    copies[1].next = nullptr;
    copies[1].rects = nullptr;
    copies[1].cands = nullptr;
    copies[1].count = 0;
    int32_t k = 0;
    if (before) chain[k++] = &copies[0];
    chain[k++] = &copies[1];
    if (after) chain[k++] = &copies[2];
    // The chain holds only lines that exist. For the first line of a block it is target, after;
    // for the last it is before, target.
    for (int32_t i = 0; i + 1 < k; ++i)
        chain[i]->next = chain[i + 1];
    SEGINFO* path = search_path_forLang(lattice, count, vertical, chain[0], &copies[1], 0, params, work);
    // No path without a memory failure is not an error: the line keeps the result recogLine wrote.
    if (!path && langSearchRanOutOfMemory()) *error = 1;
    if (path) copy_LangSeg2Line(lattice, path, count, n, error, target, params, counter, work);
    for (TEXT_LINE& c : copies)
        freeCopy(&c);
    return path;
}

// The language pass runs one line behind, since it needs the line that follows. For lines A, B, C
// the order is: recognise A, recognise B, search A with B as context, recognise C, search B
// between A and C, and after the loop search C after B.
int16_t rec_block5sp(TEXT_LINE* lines, int32_t direction, int32_t n, uint16_t* counters, int32_t* error,
                     int32_t origin, int16_t heightHint, int16_t widthHint, LangPathParam* params,
                     VUMOOCR_RECOG_REGION* regions, GlobalData* work) {
    int32_t scratch = 0;
    if (!error) error = &scratch;
    *error = 0;
    // n is limited to kCandidateRowWords because writeLine copies n words from rows of that
    // length.
    if (!lines || !params || !params->image || !counters || !work || !work->thread || n < 1 ||
        n > kCandidateRowWords) {
        *error = 14;
        return 0;
    }
    ThreadSharedData* t = work->thread;
    const bool vertical = direction == 2;
    const bool separate = !vertical && (t->optionWord & kModeSeparateTouching) != 0;
    if (checksOn(work)) work->prevCode = work->prevCodeCopy = 0;
    uint16_t *widths = nullptr, *heights = nullptr, *groups = nullptr;
    // A height hint other than 0 replaces the measurement for both sizes; with a height hint of 0
    // the width hint is ignored.
    int32_t rc = heightHint
                     ? set_block_freq(lines, vertical, &widths, &heights, &groups, heightHint, widthHint)
                     : calc_block_freq(lines, vertical, &widths, &heights, &groups);
    // allocTables has already released and cleared the tables, so there is nothing to free here.
    if (rc) {
        *error = rc;
        return 0;
    }
    // The lattice of a line lives one line longer, for its language pass.
    LineBuffers cur, prev;
    cur.segs = static_cast<SEGINFO*>(GR_CALLOC(kMaxSegments, sizeof(SEGINFO)));
    prev.segs = static_cast<SEGINFO*>(GR_CALLOC(kMaxSegments, sizeof(SEGINFO)));
    if (separate) {
        cur.second = static_cast<SEGINFO*>(GR_CALLOC(kMaxSegments, sizeof(SEGINFO)));
        prev.second = static_cast<SEGINFO*>(GR_CALLOC(kMaxSegments, sizeof(SEGINFO)));
    }
    // Used by the allocation failure and by the normal end. freeLine must be joined by explicit
    // frees of segs and second, which it does not cover.
    const auto release = [&] {
        for (LineBuffers* b : {&cur, &prev}) {
            freeLine(*b);
            GR_FREE(b->segs);
            GR_FREE(b->second);
        }
        free_block_freq(heights, widths, groups);
    };
    if (!cur.segs || !prev.segs || (separate && (!cur.second || !prev.second))) {
        release();
        *error = 1;
        return 0;
    }
    // origin packs both offsets: the low 16 bits are x, the high 16 bits y. 0x00140064 gives ox =
    // 100 and oy = 20.
    const Call c{direction,
                 params->image,
                 params->imageWidth,
                 params->imageHeight,
                 n,
                 counters,
                 params->callback,
                 static_cast<int32_t>(static_cast<uint32_t>(origin) & 0xFFFF),
                 static_cast<int32_t>(static_cast<uint32_t>(origin) >> 16),
                 nullptr,
                 regions,
                 work,
                 separate,
                 params};
    // Every line takes the size group of the first line.
    const int32_t g = groups[1];
    int16_t written = 0;
    TEXT_LINE *beforePrev = nullptr, *previous = nullptr;
    LineResult prevResult;
    for (TEXT_LINE* line = lines; line && !rc; line = line->next) {
        if (checksOn(work)) t->categoryMask |= t->extraCategoryMask;
        LineResult r;
        rc = recogLine(line, heights[g], widths[g], heights, g, cur, c, &r);
        if (rc) break;
        // The line just recognised serves as the following context, so its first path must already
        // be written.
        if (previous)
            search_path_lang(beforePrev, previous, line, prevResult.lattice, prevResult.count, n,
                             vertical ? 1 : 0, params, &rc, &written, work);
        if (rc) break;
        // The older lattice has served its language pass and is released. The swap exchanges
        // pointers only, so the lattice recorded in r stays valid and now belongs to prev.
        freeLine(prev);
        std::swap(cur, prev);
        prevResult = r;
        beforePrev = previous;
        previous = line;
    }
    // The last line has no successor, so its pass is made here with null in that place.
    if (!rc && previous)
        search_path_lang(beforePrev, previous, nullptr, prevResult.lattice, prevResult.count, n,
                         vertical ? 1 : 0, params, &rc, &written, work);
    if (!rc) rc = correctBlock(lines, lineCount(lines), c);
    // correctBlock clears these bits too, but it does not run after a failure.
    t->categoryMask &= ~t->extraCategoryMask;
    release();
    // A stop by the callback ends here as well: the result is 0 characters with error 0, although
    // earlier lines have been written.
    if (rc) {
        // A failure other than an oversized line gives the request's regions back.
        if (rc > 0 && rc != 8 && regions) freeRecogRegion(regions);
        *error = rc < 0 ? 0 : rc;
        return 0;
    }
    return written;
}

// Takes lines whose rectangles and candidate rows already exist. It classifies in place, searches
// a path over single rectangles without merged hypotheses, and writes the path's boxes back into
// the same nodes.
int16_t rec_block2_yoko(TEXT_LINE* lines, int32_t direction, const uint8_t* image, int32_t width,
                        int32_t height, int32_t n, void*, int32_t* error, BlockCallback callback,
                        int32_t origin, int16_t heightHint, int16_t widthHint,
                        const CategoryCodes* categoryCodes, GlobalData* work) {
    int32_t scratch = 0;
    if (!error) error = &scratch;
    *error = 0;
    if (!lines || !image || !work || !work->thread || n < 1 || n > kCandidateRowWords) {
        *error = 14;
        return 0;
    }
    ThreadSharedData* t = work->thread;
    const bool vertical = direction == 2;
    if (checksOn(work)) work->prevCode = work->prevCodeCopy = 0;
    uint16_t *widths = nullptr, *heights = nullptr, *groups = nullptr;
    int32_t rc = heightHint
                     ? set_block_freq(lines, vertical, &widths, &heights, &groups, heightHint, widthHint)
                     : calc_block_freq(lines, vertical, &widths, &heights, &groups);
    LineBuffers b;
    if (!rc && !(b.segs = static_cast<SEGINFO*>(GR_CALLOC(kMaxSegments, sizeof(SEGINFO))))) rc = 1;
    const Call c{direction,
                 image,
                 width,
                 height,
                 n,
                 nullptr,
                 callback,
                 static_cast<int32_t>(static_cast<uint32_t>(origin) & 0xFFFF),
                 static_cast<int32_t>(static_cast<uint32_t>(origin) >> 16),
                 categoryCodes,
                 nullptr,
                 work,
                 false,
                 nullptr,
                 true};
    int32_t total = 0;
    for (TEXT_LINE* line = lines; line && !rc; line = line->next) {
        if (checksOn(work)) t->categoryMask |= t->extraCategoryMask;
        std::memset(b.segs, 0, sizeof(SEGINFO) * kMaxSegments);
        // Lines without rectangles or rows are passed over and not reported.
        if (!line->rects || line->count <= 0 || !line->cands) continue;
        sort_rects_kai(line->rects, vertical ? 1 : 0, line->count, nullptr);
        if (line->count > kMaxSegments) {
            rc = 8;
            break;
        }
        const int32_t nPre = seg_char_pre(b.segs, line->rects);
        const int32_t maxH = calc_max_height(line);
        // The service's rows: n words per rectangle, read in place in both directions.
        if ((rc = get_result_all2_yoko(b.segs, nPre, line->cands, line, n, image, width, 0, maxH, nullptr,
                                       categoryCodes, work)))
            break;
        SEGINFO* path = search_path(b.segs, nPre, direction, line, work);
        // This route does not go through copy_LangSeg2Line, so the marking and handing over of the
        // lattice is done here.
        if (t->optionWord & kModeLanguageSegments) {
            // The language-segment list takes 70-word rows: the n-word rows are widened first.
            b.savedRows = static_cast<uint32_t*>(
                GR_CALLOC(static_cast<size_t>(nPre) * kCandidateRowWords + 1, sizeof(uint32_t)));
            if (!b.savedRows) {
                rc = 1;
                break;
            }
            for (SEGINFO* s = path; s; s = s->next)
                s->status = kSegOnPathLanguage;
            for (int32_t i = 0; i < nPre; ++i) {
                uint32_t* wide = b.savedRows + static_cast<size_t>(i) * kCandidateRowWords;
                // The remaining words of the wide row stay zero from the allocation.
                std::memcpy(wide, b.segs[i].row, sizeof(uint32_t) * static_cast<size_t>(n));
                b.segs[i].row = wide;
                if (b.segs[i].status != kSegOnPathLanguage) b.segs[i].status = kSegOffPathLanguage;
            }
            copy_LangSeg(b.segs, nPre, &LangSegTotal, &rc);
            if (rc) break;
        }
        int32_t k = 0;
        // The boxes are written into the first k nodes, and k cannot exceed the rectangles the
        // line already has. The candidate rows stay where they are.
        for (const SEGINFO* s = path; s && k < line->count; s = s->next, ++k) {
            RECT_NODE& r = line->rects[k];
            setRectFromSegment(r, *s);
        }
        line->count = static_cast<int16_t>(k);
        // The widened rows can go now: the path has been read, and report works from the line
        // alone.
        freeLine(b);
        if ((rc = report(line, b, c))) break;
        total += k;
    }
    // Releases the rows of a line that left the loop through a break.
    freeLine(b);
    if (!rc) rc = correctBlock(lines, lineCount(lines), c);
    t->categoryMask &= ~t->extraCategoryMask;
    GR_FREE(b.segs);
    free_block_freq(heights, widths, groups);
    if (rc) {
        *error = rc < 0 ? 0 : rc;
        return 0;
    }
    return static_cast<int16_t>(total);
}

// Takes the heights first, while calc_block_freq and set_block_freq take the widths first.
void free_block_freq(uint16_t* heights, uint16_t* widths, uint16_t* groups) {
    GR_FREE(heights);
    GR_FREE(widths);
    GR_FREE(groups);
}

// Skips null arguments. The pointers are passed by value, so the caller's own variables keep their
// old addresses.
void crfree_(void* a, void* b, void* c, void* d, void* e, void* f, void* g, void* h, void* i) {
    for (void* p : {a, b, c, d, e, f, g, h, i})
        if (p) GR_FREE(p);
}

// Fills one height and one width per size group, measured over a run of consecutive lines with the
// same group number. For groups 0, 0, 1 the first two lines give entry 0 and the third gives entry
// 1. The caller releases the tables with free_block_freq.
int32_t calc_block_freq(const TEXT_LINE* lines, int32_t vertical, uint16_t** widths, uint16_t** heights,
                        uint16_t** groups) {
    int32_t count = 0;
    if (!allocTables(lines, vertical, widths, heights, groups, &count)) return 1;
    for (int32_t from = 0; from < count;) {
        const uint16_t g = (*groups)[2 * from + 1];
        int32_t to = from;
        while (to + 1 < count && (*groups)[2 * (to + 1) + 1] == g)
            ++to;
        int16_t average = 1;
        // The average is taken across the writing direction, widths for columns and heights for
        // rows, and then bounds both searches below.
        if (vertical)
            ave_width_block(lines, &average, from, to);
        else
            ave_height_block(lines, &average, from, to);
        (*heights)[g] = modeLength(lines, from, to, average, true);
        (*widths)[g] = modeLength(lines, from, to, average, false);
        from = to + 1;
    }
    return 0;
}

int32_t set_block_freq(const TEXT_LINE* lines, int32_t vertical, uint16_t** widths, uint16_t** heights,
                       uint16_t** groups, int16_t heightHint, int16_t widthHint) {
    int32_t count = 0;
    if (!allocTables(lines, vertical, widths, heights, groups, &count)) return 1;
    // Fills the spare last entry too, so any group index within the tables finds the hint.
    for (int32_t i = 0; i <= count; ++i) {
        (*heights)[i] = static_cast<uint16_t>(heightHint);
        (*widths)[i] = static_cast<uint16_t>(widthHint);
    }
    return 0;
}

// Counts the horizontal gaps between neighbouring rectangles, one slot per pixel of gap. The
// caller frees the result; null means out of memory.
int32_t* make_space_hist(const TEXT_LINE* line, int32_t* maxGap, int32_t* maxCount) {
    *maxGap = 0;
    *maxCount = 0;
    const RECT_NODE* r = line ? line->rects : nullptr;
    // With fewer than two rectangles there is no gap, so a single zero slot is returned and maxGap
    // stays 0.
    if (!r || !r->next) return static_cast<int32_t*>(GR_CALLOC(1, sizeof(int32_t)));
    for (const RECT_NODE* p = r; p->next; p = p->next)
        *maxGap = std::max(*maxGap, p->next->x - (p->x + p->width));
    auto* hist = static_cast<int32_t*>(GR_CALLOC(static_cast<size_t>(*maxGap) + 1, sizeof(int32_t)));
    if (!hist) return nullptr;
    for (const RECT_NODE* p = r; p->next; p = p->next) {
        const int32_t gap = p->next->x - (p->x + p->width);
        // Overlapping neighbours give a negative gap and are not counted. Gaps of 2, 5 and -1 give
        // 6 slots, a maxGap of 5 and a maxCount of 1.
        if (gap >= 0) *maxCount = std::max(*maxCount, ++hist[gap]);
    }
    return hist;
}

// Recognises a block line by line and returns the number of characters. The lines are independent
// until correctBlock, so one set of buffers is enough and is emptied after each line.
int16_t rec_block2(TEXT_LINE* lines, int32_t direction, const uint8_t* image, int32_t width, int32_t height,
                   int32_t n, uint16_t* counters, int32_t* error, BlockCallback callback, int32_t origin,
                   int16_t heightHint, int16_t widthHint, const CategoryCodes* categoryCodes,
                   VUMOOCR_RECOG_REGION* regions, uint32_t labelSwitch, GlobalData* work) {
    int32_t scratch = 0;
    if (!error) error = &scratch;
    *error = 0;
    if (!lines || !image || !counters || !work || !work->thread || n < 1 || n > kCandidateRowWords) {
        *error = 14;
        return 0;
    }
    ThreadSharedData* t = work->thread;
    const bool vertical = direction == 2;
    if (checksOn(work)) work->prevCode = work->prevCodeCopy = 0;
    uint16_t *widths = nullptr, *heights = nullptr, *groups = nullptr;
    int32_t rc = heightHint
                     ? set_block_freq(lines, vertical, &widths, &heights, &groups, heightHint, widthHint)
                     : calc_block_freq(lines, vertical, &widths, &heights, &groups);
    LineBuffers b;
    const int32_t count = lineCount(lines);
    if (!rc) {
        b.segs = static_cast<SEGINFO*>(GR_CALLOC(kMaxSegments, sizeof(SEGINFO)));
        // Allocated under the same condition that sets separate in the Call below; the two must
        // stay the same, because separateTouching writes to this array.
        if (!vertical && (t->optionWord & kModeSeparateTouching))
            b.second = static_cast<SEGINFO*>(GR_CALLOC(kMaxSegments, sizeof(SEGINFO)));
        if (!b.segs || (!vertical && (t->optionWord & kModeSeparateTouching) && !b.second)) rc = 1;
    }
    const Call c{direction,
                 image,
                 width,
                 height,
                 n,
                 counters,
                 callback,
                 static_cast<int32_t>(static_cast<uint32_t>(origin) & 0xFFFF),
                 static_cast<int32_t>(static_cast<uint32_t>(origin) >> 16),
                 categoryCodes,
                 regions,
                 work,
                 !vertical && (t->optionWord & kModeSeparateTouching) != 0,
                 nullptr,
                 false,
                 labelSwitch != 0};
    int32_t total = 0, i = 0;
    for (TEXT_LINE* line = lines; line && !rc; line = line->next, ++i) {
        if (checksOn(work)) t->categoryMask |= t->extraCategoryMask;
        const int32_t g = groups[2 * i + 1];
        LineResult r;
        rc = recogLine(line, heights[g], widths[g], heights, g, b, c, &r);
        // Released on failure as well, since the loop condition ends the run only after this.
        freeLine(b);
        total += r.chars;
    }
    if (!rc) rc = correctBlock(lines, count, c);
    t->categoryMask &= ~t->extraCategoryMask;
    GR_FREE(b.segs);
    GR_FREE(b.second);
    free_block_freq(heights, widths, groups);
    if (rc) {
        // A failed block gives the request's recognition regions back.
        if (rc > 0 && regions) freeRecogRegion(regions);
        *error = rc < 0 ? 0 : rc;
        return 0;
    }
    if ((glyphread::gCharSet & glyphread::kCharSetAscii) && ENGPRM_isUseOnlineLexicon()) {
        // A block smaller than one TEXT_LINE gives 0 before the list is walked.
        if (GR_MSIZE(lines) < sizeof(TEXT_LINE)) return 0;
        total = 0;
        // The count is taken afresh from the lines as they stand after the corrections.
        for (const TEXT_LINE* l = lines; l; l = l->next)
            total += l->count;
    }
    return static_cast<int16_t>(total);
}

// Does no recognition: it adds up the counts already stored in the lines. A null or undersized
// list returns 0 without touching error; otherwise error must be a valid pointer.
int16_t rec_block2_alpha_numeric(TEXT_LINE* lines, int32_t* error) {
    if (!lines || GR_MSIZE(lines) < sizeof(TEXT_LINE)) return 0;
    *error = 0;
    int32_t total = 0;
    for (const TEXT_LINE* l = lines; l; l = l->next)
        total += l->count;
    return static_cast<int16_t>(total);
}

int16_t rec_block2_ANKS(TEXT_LINE* lines, int32_t* error) {
    return rec_block2_alpha_numeric(lines, error);
}

int32_t get_result_all2_alphaNumeric(void) {
    return 0;
}

int32_t get_result_all2_ANKS(void) {
    return 0;
}
}
