/*
 * Picks the reading of one text line by letting a language module score several cheap paths
 * through its lattice of segments. search_path_forLang sorts the segments, kthdp_search_path ranks
 * the cheapest paths, GetPrevExecLang turns a path into language elements, and evaluatePath has
 * them scored; the lowest score wins. Paths share the caller's SEGINFO records, so their links
 * describe one path at a time and must be set again for the winner. A thread-local flag keeps the
 * out-of-memory reason apart from the plain null result. copy_LangSeg separately appends whole
 * lattices to the global segment list.
 */
#include "block/LangPath.h"

#include "api/Engine.h"
#include "api/LangModule.h"
#include "api/Results.h"
#include "checks/Baseline.h"
#include "checks/Checks.h"
#include "codes/CodeTables.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"
#include "match/Candidates.h"
#include "segment/SearchPath.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {

// The two arrays are replaced and freed together: record i has its candidate row at LangSegCand +
// i * kCandidateRowWords.
LangSegRecord* LangSeg = nullptr;
uint32_t* LangSegCand = nullptr;
}

namespace {

constexpr uint16_t kModeHalfWide = 0x0010;

// Set when the last language search gave up because memory ran out.
thread_local bool tOutOfMemory = false;

// The language module's score of one prepared path (smaller is better) through its evaluation entry;
// the module's output characters replace the input's. A module that writes no score leaves
// INT_MAX, which chooses nothing. 0, 1 (no memory, or no output), 13 (no module bound) or the
// module's own error.
int32_t evaluatePath(LangEvalInput* input, int32_t segments, int32_t vertical, const LangPathParam* params,
                     const GlobalData* work, int32_t* score) {
    *score = INT_MAX;
    VUMOOCR_PARAM request{};
    request.mode = vertical ? 1 : 0;
    request.category = work->thread ? work->thread->categoryMask : 0;
    request.postProcess = params->postProcess;
    // The selector is one byte, so long paths saturate: 300 segments are passed as 255.
    const uint8_t selector = static_cast<uint8_t>(std::min(segments, 255));
    const uint16_t category = static_cast<uint16_t>(request.category & 0xFFFFu);
    const uint8_t post = static_cast<uint8_t>(request.postProcess & 3u);
    // The holder borrows the input's elements for the call. Whatever array it holds afterwards
    // goes back into the input, so the caller must free input->elements and not a pointer saved
    // before the call.
    LangCharHolder holder{input->elements, input->count};
    const int32_t rc =
        ExecLangProc3Evlu(score, &request, &holder, LangStepInputs{&selector, &category, &post});
    input->elements = holder.chars;
    input->count = holder.count;
    // The module ran out of memory, or gave characters that could not be copied.
    if (langOutOfMemory(rc) || (rc == 1 && gLangWork.buffer)) tOutOfMemory = true;
    return rc;
}

struct KthSeg;

// One ranked way of reaching a segment. The pair pred and predPlace names the entry it continues
// from, so following the pairs backwards recovers the path; a null pred marks a path's first
// segment.
struct KthEntry {
    KthSeg* seg;
    KthSeg* pred;
    int32_t predPlace;
    int32_t place;
    int32_t cand;
    // Cost of the whole path up to and including this segment. It is 64 bits wide so that adding
    // two large costs cannot wrap; INT_MAX marks an unused place.
    int64_t cost;
    int32_t index;
};

// Working copy of a segment for the search. It can be sorted freely, while source keeps pointing
// at the caller's record, which is what the finished paths refer to.
struct KthSeg {
    int32_t index;
    KthEntry* entries;
    int32_t candCount;
    CharCandidate cands[kLineCandidates];
    int16_t first, last;
    int16_t x1, y1, x2, y2;
    int16_t mark;
    // Number of usable entries, counted from the front. Zero takes the segment out of the search,
    // because successors and path ends read just the first kept entries.
    int32_t kept;
    SEGINFO* source;
};

struct PathStep {
    int32_t seg, cand, place;
};

bool inAny(uint16_t d, std::initializer_list<uint16_t> codes) {
    return std::find(codes.begin(), codes.end(), d) != codes.end();
}

bool isLetterCode(uint16_t d) {
    return (d >= 0x40 && d <= 0x5A) || (d >= 0x61 && d <= 0x7A) || (d >= 0x8260 && d <= 0x829A);
}

// Points of candidate distance D of a segment with first code d, box and cell count.
int32_t points(uint16_t d, int32_t D, int32_t cells, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
               int16_t mark, const TEXT_LINE* line, const GlobalData* work) {
    const uint16_t mode = work && work->thread ? work->thread->optionWord : 0;
    // Factor for segments whose size does not fit the line; the option bit halves it.
    const double K = (mode & kModeHalfWide) ? 1.5 : 3.0;
    // The distance is weighted by the cells covered, so one wide segment and several narrow ones
    // over the same cells compare fairly: 3 cells at distance 100 give 300, as do three single
    // cells at 100.
    int64_t p = int64_t(cells) * D;
    if (!line) return int32_t(std::min<int64_t>(p, INT_MAX));
    if (line->direction == 2) {
        const double wl = line->right - line->left, hs = y2 - y1;
        // Vertical lines judge the height against the line width. With a width of 40, a segment 60
        // high exceeds 48 and pays K; one 20 high and 30 wide is under 24 and over 20, so it pays
        // 2.2. Both cannot apply to one segment.
        const int64_t base = hs > 1.2 * wl ? int64_t(double(p) * K) : p;
        p = (0.6 * wl > hs && (x2 - x1) > 0.5 * wl) ? int64_t(double(base) * 2.2) : base;
        if (inAny(d, {0x8362, 0x8363, 0x8364})) p = int64_t(double(p) * 0.8);
        if (inAny(d, {0x8389, 0x82A3, 0x82A4})) p = int64_t(double(p) * 0.8);
    } else {
        if ((mode & 0x8000) && (mode & 0x0200) && (glyphread::gCharSet & glyphread::kCharSetShiftJis) &&
            (d == 0xDE || d == 0xDF))
            p = int64_t(double(p) * 0.85);
        // The code lists of these reductions do not overlap, so a segment gets at most one of
        // them: 500 becomes 300 here, or 400 through a list with 0.8.
        if (d == 0x838B || d == 0xD9) p = int64_t(double(p) * 0.6);
        if (inAny(d, {0x838A, 0xD8, 0x82A2, 0x82C9})) p = int64_t(double(p) * 0.8);
        if (inAny(d, {0xAF, 0xC2, 0x8362, 0x8363, 0x8364, 0xC2DE, 0x82AF, 0x89BB}))
            p = int64_t(double(p) * 0.8);
        if (inAny(d, {0xCA, 0x836E, 0x836F, 0x8370, 0xCADE, 0xCADF})) p = int64_t(double(p) * 0.8);
        if (mode & 0x0100) {
            if (inAny(d, {'M', 'W', 'w', 0x826C, 0x8276, 0x8297})) p = int64_t(double(p) * 0.8);
            if (mark == 255 && !isLetterCode(d)) p = int64_t(double(p) * 1.5);
        }
        const double f = inAny(d, {'M', 'W', 'm', 'w', 0x826C, 0x8276, 0x828D, 0x8297}) ? 1.5 : 1.3;
        if (double(x2 - x1) > double(line->bottom - line->top) * f) p = int64_t(double(p) * K);
    }
    return int32_t(std::clamp<int64_t>(p, 0, INT_MAX));
}

// Orders by first cell, then by last. The search relies on this: a predecessor ends one cell
// before its successor begins, so it also begins earlier and is sorted ahead of it.
int sortkthseginfo(const void* a, const void* b) {
    const auto* x = static_cast<const KthSeg*>(a);
    const auto* y = static_cast<const KthSeg*>(b);
    if (x->first != y->first) return x->first < y->first ? -1 : 1;
    return x->last < y->last ? -1 : x->last > y->last ? 1 : 0;
}

// Cost, then the predecessor's position in the segment array; stable for the rest.
void sortEntries(std::vector<KthEntry>& v, const KthSeg* base) {
    std::stable_sort(v.begin(), v.end(), [base](const KthEntry& a, const KthEntry& b) {
        if (a.cost != b.cost) return a.cost < b.cost;
        // A missing predecessor counts as position -1 and goes before the others at equal cost.
        // The pointers can be subtracted because they point into the one sorted array at base.
        const ptrdiff_t pa = a.pred ? a.pred - base : -1, pb = b.pred ? b.pred - base : -1;
        return pa < pb;
    });
}

// Frees the pointer array alone, since the segments belong to the caller. The reset makes the slot
// count as empty and lets it be freed again without harm.
void freeTrace(PathTrace& t) {
    GR_FREE(t.segs);
    t = PathTrace{0, 0, nullptr};
}

} // namespace

extern "C" {

// The distance comes from candidate index, but the code-dependent factors come from the first
// candidate, so the candidates of one segment are all weighted alike.
int32_t getpnt3(const SEGINFO* segment, const CharCandidate* cands, int32_t index, const TEXT_LINE* line,
                const GlobalData* work) {
    return points(cands[0].code, cands[index].distance, segment->last - segment->first + 1, segment->left,
                  segment->top, segment->right, segment->bottom, segment->status, line, work);
}

// Same points as getpnt3, read straight from the segment's row. An index above 9 repeats the
// distance of word 9.
int32_t getpnt2(const SEGINFO* segment, int32_t index, const TEXT_LINE* line, const GlobalData* work) {
    const uint32_t* row = segment->row;
    return points(candCode(row[0]), candDistance(row[std::min(index, 9)]), segment->last - segment->first + 1,
                  segment->left, segment->top, segment->right, segment->bottom, segment->status, line, work);
}

// Must run before the first search into the array: kthdp_search_path reads the slots and frees the
// last one when it inserts a path.
void trace_list_initailize(PathTrace* traces, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        traces[i] = PathTrace{0, 0, nullptr};
}

void trace_list_free_(PathTrace* traces, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        freeTrace(traces[i]);
}

// Links the path at the given place and returns its head, or null for an empty place. A place
// above k falls back to 0, while k itself gives null. Paths can share segments, so this overwrites
// the links of a path handed out earlier; finish with one before asking for the next.
SEGINFO* output_traceSegInfo(int32_t place, PathTrace* traces, int32_t k) {
    if (place > k) place = 0;
    if (place < 0 || place >= k) return nullptr;
    PathTrace& t = traces[place];
    if (!t.segs || t.count <= 0) return nullptr;
    t.segs[0]->next = t.segs[0]->prev = nullptr;
    for (int32_t i = 0; i < t.count; ++i) {
        t.segs[i]->prev = i > 0 ? t.segs[i - 1] : nullptr;
        t.segs[i]->next = i + 1 < t.count ? t.segs[i + 1] : nullptr;
    }
    return t.segs[0];
}

// Finds up to k cheapest chains of adjoining segments from cell 0 to the last cell, cheapest
// first. With segments 0..0 at 300, 1..1 at 200 and 0..1 at 600, the chain of two costs 500 and
// takes place 0, the single segment place 1. Returns 1 on lack of memory or an overlong path;
// paths stored by then stay in traces for the caller to free. The segments array must not be
// reordered while traces are in use, as they point into it.
int32_t kthdp_search_path(SEGINFO* segments, int32_t count, const TEXT_LINE* line, PathTrace* traces,
                          int32_t k, const GlobalData* work) {
    if (count <= 0 || k <= 0) return 0;
    auto* segs = static_cast<KthSeg*>(GR_CALLOC(static_cast<size_t>(count), sizeof(KthSeg)));
    auto* entries = static_cast<KthEntry*>(
        GR_CALLOC(static_cast<size_t>(count) * static_cast<size_t>(k), sizeof(KthEntry)));
    if (!segs || !entries) {
        GR_FREE(segs);
        GR_FREE(entries);
        tOutOfMemory = true;
        return 1;
    }
    for (int32_t i = 0; i < count; ++i) {
        KthSeg& q = segs[i];
        SEGINFO& s = segments[i];
        q.index = i;
        q.source = &s;
        q.entries = entries + static_cast<size_t>(i) * static_cast<size_t>(k);
        q.first = s.first;
        q.last = s.last;
        q.x1 = s.left, q.y1 = s.top, q.x2 = s.right, q.y2 = s.bottom;
        q.mark = s.status;
        // A code of 10 or 0xFFFE ends the row. A null row, or one that starts with such a code,
        // leaves no candidates, and no path can then run through the segment.
        for (int32_t c = 0; c < kLineCandidates && s.row; ++c) {
            const uint16_t code = candCode(s.row[c]);
            if (code == 10 || code == 0xFFFE) break;
            q.cands[c] = {code, candDistance(s.row[c])};
            q.candCount = c + 1;
        }
    }
    std::qsort(segs, static_cast<size_t>(count), sizeof(KthSeg), sortkthseginfo);
    // One candidate per segment takes part, so the ranked paths differ in how the line is cut, not
    // in which character is read from the same cut.
    constexpr int32_t kPerSegment = 1;
    int32_t E = 0;
    for (int32_t i = 0; i < count; ++i) {
        KthSeg& q = segs[i];
        q.kept = std::min(q.candCount, kPerSegment);
        for (int32_t j = 0; j < k; ++j) {
            const bool rejected = q.candCount == 0 || q.cands[0].code == 0xFFFF || j >= q.kept;
            // Starts each segment with its own points. A first code of 0xFFFF costs 65535 instead,
            // which makes the segment a last resort but still lets it bridge a gap.
            q.entries[j] = {
                &q, nullptr, 0, j, j, rejected ? 65535 : getpnt3(q.source, q.cands, j, line, work), q.index};
        }
        E = std::max<int32_t>(E, q.last);
    }
    std::vector<KthEntry> combos;
    for (int32_t i = 0; i < count; ++i) {
        KthSeg& r = segs[i];
        // Segments at the first cell have nothing before them and keep their own points as the
        // path cost.
        if (r.first <= 0) continue;
        combos.clear();
        for (int32_t l = 0; l < std::min(r.candCount, kPerSegment); ++l)
            for (int32_t s = 0; s < i; ++s) {
                if (segs[s].last != r.first - 1) continue;
                // The predecessor's entries are already final here, because it was sorted ahead of
                // r.
                for (int32_t m = 0; m < segs[s].kept; ++m)
                    combos.push_back(
                        {&r, &segs[s], m, 0, l, r.entries[l].cost + segs[s].entries[m].cost, r.index});
            }
        sortEntries(combos, segs);
        // The combinations were all built before r's entries are overwritten, since each of them
        // reads r's own points from there. Without a predecessor n is 0, kept stays 0 and the dead
        // end spreads no further.
        const int32_t n = std::min<int32_t>(int32_t(combos.size()), k);
        r.kept = 0;
        for (int32_t j = 0; j < k; ++j) {
            if (j < n) {
                r.entries[j] = combos[size_t(j)];
                r.entries[j].place = j;
                if (r.entries[j].cost < INT_MAX) ++r.kept;
            } else {
                r.entries[j].cost = INT_MAX;
            }
        }
    }
    // Paths ending at the last cell, each traced back to a segment without predecessor.
    std::vector<KthEntry> ends;
    // If no segment ending at the last cell could be reached, ends stays empty and the function
    // returns 0 with no path stored.
    for (int32_t i = 0; i < count; ++i)
        if (segs[i].last == E)
            for (int32_t m = 0; m < segs[i].kept; ++m)
                ends.push_back(segs[i].entries[m]);
    sortEntries(ends, segs);
    int32_t rc = 0;
    for (size_t p = 0; p < ends.size() && p < size_t(k) && !rc; ++p) {
        std::vector<SEGINFO*> steps;
        const KthEntry* e = &ends[p];
        bool reachesStart = true;
        while (e) {
            steps.push_back(e->seg->source);
            if (!e->pred) {
                reachesStart = e->seg->first == 0;
                break;
            }
            e = &e->pred->entries[e->predPlace];
        }
        // A chain that does not begin at cell 0 leaves part of the line unread and is dropped.
        if (!reachesStart) continue;
        if (steps.size() > size_t(kLangPathMaxSegments)) {
            rc = 1;
            break;
        }
        std::reverse(steps.begin(), steps.end());
        PathTrace t{int32_t(std::min<int64_t>(ends[p].cost, INT_MAX)), int32_t(steps.size()), nullptr};
        t.segs = static_cast<SEGINFO**>(GR_MALLOC(sizeof(SEGINFO*) * steps.size()));
        if (!t.segs) {
            tOutOfMemory = true;
            rc = 1;
            break;
        }
        std::copy(steps.begin(), steps.end(), t.segs);
        // Insertion after equal costs keeps the earlier path in front. With 500 and 700 stored,
        // another 500 goes to place 1 and 700 moves to place 2.
        int32_t slot = 0;
        while (slot < k && traces[slot].segs && traces[slot].cost <= t.cost)
            ++slot;
        if (slot == k) {
            freeTrace(t);
            continue;
        }
        // The last slot is freed before the shift overwrites it, otherwise its pointer array would
        // be lost.
        freeTrace(traces[k - 1]);
        for (int32_t j = k - 1; j > slot; --j)
            traces[j] = traces[j - 1];
        traces[slot] = t;
    }
    GR_FREE(segs);
    GR_FREE(entries);
    return rc;
}

// Builds the module's input for one path: the path becomes the rectangles and candidates of
// current, the character and baseline checks run over the whole chain, and the formatted result is
// copied into input->elements. The caller frees those elements. The error is both stored and
// returned.
int32_t GetPrevExecLang(SEGINFO* path, LangEvalInput* input, int32_t n, int32_t* error, int32_t vertical,
                        TEXT_LINE* chain, TEXT_LINE* current, const LangPathParam* params, GlobalData* work) {
    *error = 0;
    *input = LangEvalInput{};
    if (!(params->options[1] & (1u << 23)))
        for (SEGINFO* s = path; s; s = s->next) {
            int kept = 0;
            if (int e = compress_cand(reinterpret_cast<CharCandidate*>(s->row), kCandidateRowWords, &kept)) {
                tOutOfMemory = tOutOfMemory || e == 1;
                return *error = e;
            }
        }
    int32_t count = 0;
    for (const SEGINFO* s = path; s; s = s->next)
        ++count;
    auto* rects = static_cast<RECT_NODE*>(GR_CALLOC(static_cast<size_t>(count) + 1, sizeof(RECT_NODE)));
    // The extra element keeps the request above zero bytes, so a null result means lack of memory
    // and not an empty path.
    auto* cands = static_cast<uint32_t*>(
        GR_CALLOC(static_cast<size_t>(count) * static_cast<size_t>(n) + 1, sizeof(uint32_t)));
    if (!rects || !cands) {
        GR_FREE(rects);
        GR_FREE(cands);
        tOutOfMemory = true;
        return *error = 1;
    }
    const TEXT_LINE* pointsLine = chain;
    int32_t i = 0;
    for (const SEGINFO* s = path; s; s = s->next, ++i) {
        RECT_NODE& r = rects[i];
        setRectFromSegment(r, *s);
        r.prev = i > 0 ? &rects[i - 1] : nullptr;
        r.next = i + 1 < count ? &rects[i + 1] : nullptr;
        for (int32_t c = 0; c < n; ++c) {
            // Distances become points, capped to the 16 bits of a candidate word: 70000 is stored
            // as 65535.
            const int32_t pnt = getpnt2(s, c, pointsLine, work);
            cands[size_t(i) * size_t(n) + size_t(c)] = makeCand(
                candCode(s->row[std::min(c, kCandidateRowWords - 1)]), uint16_t(std::min(pnt, 0xFFFF)));
        }
    }
    // The arrays of the path tried before are released only once the new ones exist, so an earlier
    // failure leaves current whole. The previous arrays must come from the same allocator.
    GR_FREE(current->rects);
    GR_FREE(current->cands);
    current->rects = rects;
    current->cands = cands;
    current->count = int16_t(count);
    int32_t lines = 0;
    for (const TEXT_LINE* l = chain; l; l = l->next)
        ++lines;
    int32_t e = 0;
    std::vector<BaselineModel> first(size_t(lines) + 1), second(size_t(lines) + 1);
    // Baselines are computed for horizontal lines alone. The two models come from separate passes,
    // and each is used by its own case check further down.
    if (!vertical) {
        e = makeline_all(chain, first.data(), lines, 0);
        if (!e) getspace_baseline_all(chain, first.data(), params->imageHeight, 0);
        if (!e) e = makeline_all(chain, second.data(), lines, 1);
        if (!e) getspace_baseline_all(chain, second.data(), params->imageHeight, 1);
    }
    ThreadSharedData* t = work->thread;
    const bool checks = !(t->optionWord & 0x8000) && (glyphread::gCharSet & glyphread::kCharSetShiftJis);
    for (TEXT_LINE* l = chain; l && !e; l = l->next) {
        const int32_t size = calc_max_height(l);
        for (int32_t j = 0; j < l->count && !e && l->cands; ++j) {
            auto* slice = reinterpret_cast<CharCandidate*>(l->cands + size_t(j) * size_t(n));
            if (checks) {
                change_char2_forEval(&l->rects[j], slice, vertical ? 2 : 1, n, size, params->image,
                                     params->imageWidth, params->imageHeight, work);
                if (vertical)
                    for (int32_t c = 0; c < n; ++c)
                        if (slice[c].code) slice[c].code = tcd2ycd(slice[c].code);
            }
            int kept = 0;
            e = compress_cand2(slice, n, &kept);
            if (checks) t->categoryMask |= t->extraCategoryMask;
        }
    }
    // Runs after a failed loop as well, so the extra categories added above do not stay in the
    // thread's mask, from which evaluatePath takes its request.
    t->categoryMask &= ~t->extraCategoryMask;
    if (!e && !vertical) {
        e = change_daisyou_forEval(chain, first.data(), 0, work);
        if (!e) e = change_daisyou_jp_forEval(chain, second.data(), work);
    }
    if (e) {
        tOutOfMemory = tOutOfMemory || e == 1;
        return *error = e;
    }
    FormResult form{};
    // The area handed to the formatter starts at 0,0 and has the region's size; the region's
    // offset is added back to the rectangles at the end.
    const int16_t area[4] = {0, 0, int16_t(params->area[2] - params->area[0]),
                             int16_t(params->area[3] - params->area[1])};
    const int32_t flag =
        (glyphread::gCharSet & glyphread::kCharSetShiftJis) && !(params->options[1] & (1u << 31)) ? 0 : 1;
    if (const int32_t f = apiform_area(chain, &form, area, vertical ? 2 : 1, params->formatHeight,
                                       params->formatWidth, 0, flag, (params->options[1] >> 30) & 1)) {
        tOutOfMemory = tOutOfMemory || f == 1;
        int32_t code = f;
        *error = int32_t(MakeErrCode(&code, 0x20000));
        return *error;
    }
    int32_t end = 0;
    while (end < form.count && form.records[end].cand[0].code != 0xFFFE)
        ++end;
    // Moves the end mark one record forward over the last record before it. From A, B, line end,
    // 0xFFFE it leaves A, B, 0xFFFE, and end + 1 = 3 elements are copied. With no records at all,
    // elements is 0 and the input stays null.
    if (end > 0) form.records[end - 1].cand[0].code = 0xFFFE, --end;
    const int32_t elements = std::min<int32_t>(end + 1, form.count);
    input->elements = elements > 0
                          ? static_cast<LANG_ELEMENT*>(GR_CALLOC(size_t(elements), sizeof(LANG_ELEMENT)))
                          : nullptr;
    if (elements > 0 && !input->elements) {
        GR_FREE(form.records);
        tOutOfMemory = true;
        return *error = 1;
    }
    // The left offset is rounded down to a multiple of 8, so 21 becomes 16; the top offset is
    // taken as it is.
    const int32_t ox = params->area[0] & ~7, oy = params->area[1];
    for (int32_t k = 0; k < elements; ++k) {
        LANG_ELEMENT& el = input->elements[k];
        el = form.records[k];
        const uint16_t code = el.cand[0].code;
        // Line ends, the end mark and blanks get empty rectangles. Shifting them like the rest
        // would give them a position on the page.
        if (code == 10 || code == 0xFFFE || code == 0x20 || code == 0x8140) {
            el.rect = {};
            el.rect2 = {};
        } else {
            OffsetArea(&el.rect, ox, oy);
            OffsetArea(&el.rect2, ox, oy);
        }
    }
    input->count = uint16_t(elements);
    GR_FREE(form.records);
    return 0;
}

// Returns the head of the best-scored path, linked through the caller's segments, or null when
// nothing was chosen. The segments array is reordered, and once paths have been evaluated current
// is left empty, so it serves as a scratch line. A failure on one path discards the scores of
// those before it.
SEGINFO* search_path_forLang(SEGINFO* segments, int32_t count, int32_t vertical, TEXT_LINE* chain,
                             TEXT_LINE* current, int32_t, const LangPathParam* params, GlobalData* work) {
    tOutOfMemory = false;
    if (!segments || count <= 0 || !params || !work) return nullptr;
    for (int32_t i = 0; i < count; ++i)
        segments[i].onPath = 0;
    // Has to come before the search, since the traces point at positions in this array.
    std::qsort(segments, static_cast<size_t>(count), sizeof(SEGINFO), sortseginfo);
    PathTrace traces[kLangPaths];
    trace_list_initailize(traces, kLangPaths);
    SEGINFO* chosen = nullptr;
    if (kthdp_search_path(segments, count, current, traces, kLangPaths, work) == 0 && params->evaluate == 1) {
        int32_t best = INT_MAX, bestPlace = -1;
        bool failed = false;
        for (int32_t place = 0; place < kLangPaths && !failed; ++place) {
            SEGINFO* path = output_traceSegInfo(place, traces, kLangPaths);
            if (!path) break;
            LangEvalInput input{};
            int32_t error = 0, score = INT_MAX;
            GetPrevExecLang(path, &input, kLineCandidates, &error, vertical, chain, current, params, work);
            // The lock is not attempted after an error, so this exit never leaves it held. The
            // elements are freed here because evaluatePath will not run.
            if (error || LockLang() != 0) {
                GR_FREE(input.elements);
                failed = true;
                break;
            }
            const int32_t e = evaluatePath(&input, traces[place].count, vertical, params, work, &score);
            const int32_t u = UnlockLang();
            GR_FREE(input.elements);
            if (e || u) {
                failed = true;
                break;
            }
            // The strict comparison lets the cheaper path win a tie, as places are tried in order
            // of cost. A score left at INT_MAX is never below best, so it chooses nothing.
            if (score < best) best = score, bestPlace = place;
        }
        GR_FREE(current->rects);
        GR_FREE(current->cands);
        current->rects = nullptr;
        current->cands = nullptr;
        current->count = 0;
        if (!failed && bestPlace >= 0) {
            segments[0].next = segments[0].prev = nullptr;
            // Links the winner again, because later paths may have changed the links of shared
            // segments. The links live in the segments and so survive the freeing of the traces.
            chosen = output_traceSegInfo(bestPlace, traces, kLangPaths);
        }
    }
    trace_list_free_(traces, kLangPaths);
    return chosen;
}

// Tells lack of memory from an ordinary null result of the last search on this thread. Reading
// clears the flag, so a second call returns 0.
int32_t langSearchRanOutOfMemory(void) {
    const bool r = tOutOfMemory;
    tOutOfMemory = false;
    return r ? 1 : 0;
}

// The record count is not reset here. If the caller does not zero it, the next copy_LangSeg starts
// the list with that many zeroed records.
void free_LangSeg(void) {
    GR_FREE(LangSeg);
    GR_FREE(LangSegCand);
    LangSeg = nullptr;
    LangSegCand = nullptr;
}

// Appends a lattice by building larger arrays and swapping them in at the end, so on failure the
// old list and *total stay as they were. An empty result, such as count 0 on an empty list, is
// reported as error 1.
void copy_LangSeg(const SEGINFO* lattice, int32_t count, int32_t* total, int32_t* error) {
    *error = 0;
    const int64_t old = *total, sum = int64_t(*total) + int64_t(count);
    if (old < 0 || count < 0 || sum <= 0 || sum > (int64_t(1) << 31) - 1) {
        *error = 1;
        return;
    }
    auto* records = static_cast<LangSegRecord*>(GR_CALLOC(size_t(sum), sizeof(LangSegRecord)));
    auto* rows = static_cast<uint32_t*>(GR_CALLOC(size_t(sum) * kCandidateRowWords, sizeof(uint32_t)));
    if (!records || !rows) {
        GR_FREE(records);
        GR_FREE(rows);
        *error = 1;
        return;
    }
    if (old > 0 && LangSeg && LangSegCand) {
        std::memcpy(records, LangSeg, sizeof(LangSegRecord) * size_t(old));
        std::memcpy(rows, LangSegCand, sizeof(uint32_t) * kCandidateRowWords * size_t(old));
    }
    for (int32_t i = 0; i < count; ++i) {
        const SEGINFO& s = lattice[i];
        LangSegRecord& r = records[size_t(old) + size_t(i)];
        r.dist = s.dist;
        r.first = s.first;
        r.last = s.last;
        r.left = s.left, r.top = s.top, r.right = s.right, r.bottom = s.bottom;
        std::memcpy(r.space, s.space, sizeof r.space);
        r.region = s.region;
        uint32_t* row = rows + (size_t(old) + size_t(i)) * kCandidateRowWords;
        if (s.row)
            for (int32_t w = 0; w < kCandidateRowWords; ++w)
                row[w] = makeCand(tcd2ycd(candCode(s.row[w])), candDistance(s.row[w]));
        // Computed from the converted row and stored in thousandths, so a certainty of 0.5 becomes
        // 500.
        r.certainty = int32_t(1000.0 * calc_certainty(row));
    }
    // Relinked in array order; records of this batch numbered on from the batch before.
    int32_t offFirst = 0, offLast = 0;
    for (int64_t i = 0; i < sum; ++i) {
        LangSegRecord& r = records[i];
        // Copied records still hold row and link pointers into the old arrays. Each one is pointed
        // at the new arrays here, before the old ones are freed below.
        r.row = rows + size_t(i) * kCandidateRowWords;
        r.prev = i > 0 ? &records[i - 1] : nullptr;
        r.next = i + 1 < sum ? &records[i + 1] : nullptr;
        if (i < old) continue;
        if (i > 0 && r.first == 0 && r.last == 0) {
            offFirst = records[i - 1].first + 1;
            offLast = records[i - 1].last + 1;
        }
        r.first = int16_t(r.first + offFirst);
        r.last = int16_t(r.last + offLast);
    }
    GR_FREE(LangSeg);
    GR_FREE(LangSegCand);
    LangSeg = records;
    LangSegCand = rows;
    *total = int32_t(sum);
}
}
