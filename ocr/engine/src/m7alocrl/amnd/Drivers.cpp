// The string drivers of the language module: elements into positions, look-alike candidates,
// segmentation into phrases, analysis of each segment and the corrected string written back.
// Compiled to Shift_JIS: the literals are the module's codes.
#include "m7alocrl/amnd/Codes.h"
#include "m7alocrl/amnd/Module.h"

#include "glyphread/Memory.h"

#include <cstring>

namespace glyphread::amnd {

namespace {

// Turns recognised elements into a corrected element string. The shared loop in drive reads one
// element at a time into a position, merges a voiced mark into the position before it or adds
// look-alike candidates, and asks ck_sp whether the segment ends there. At a segment end,
// err_cor_det analyses the collected positions and the lattice is written to the work buffer,
// which grows on demand. The two public drivers differ in how candidates are costed and whether a
// total cost is returned. The work buffer must exist before either one runs.
constexpr uint16_t code2(const char* s) {
    return uint16_t(uint8_t(s[0]) << 8 | uint8_t(s[1]));
}

const uint16_t kMark = code2("゛"), kSemi = code2("゜"), kU = code2("ウ"), kVu = code2("ヴ");
const uint16_t kDot = code2("・"), kOpen = code2("（"), kEllipsis = code2("…"), kQuestion = code2("？");
const uint16_t kSmallA = code2("ァ"), kSmallKe = code2("ヶ");
constexpr char kMarkable[] = "ウカキクケコサシスセソタチツテトハヒフヘホ";
constexpr char kSemiMarkable[] = "ハヒフヘホ";
constexpr char kNoPenalty[] = "ー―へべぺり一口工二卜夕力";
constexpr char kVoiced[] = "ガギグゲゴザジズゼゾダヂヅデドバパビピブプベペボポヴ";
constexpr char kStops[] = "、。，．？";
constexpr char kCloses[] = "」』）";

// kVoiced is not in code order ("ヴ" last): searched in full.
int voicedIndex(uint16_t code) {
    // The index matters as well as the match: app_resem1 picks the code offsets by comparing it
    // with 15, 20 and 25.
    for (int i = 0; kVoiced[2 * i]; ++i)
        if (code2(kVoiced + 2 * i) == code) return i;
    return -1;
}

bool inList(uint16_t code, const char* list) {
    for (int i = 0; list[2 * i]; ++i)
        if (code2(list + 2 * i) == code) return true;
    return false;
}

// Gives 8 when none of the first eight slots holds the end mark; app_resem2 then puts its end mark
// at index 8.
int slotsUsed(const CHAR_POS& r) {
    int n = 0;
    while (n < 8 && r.slot[n].code != kLangEd)
        ++n;
    return n;
}

} // namespace

// ck_dakuten: merges a voiced mark into the half-width katakana before it; true when merged.
bool ck_dakuten(CHAR_POS* prev, const CHAR_POS& cur, const LANG_ELEMENT* markElement) {
    // A mark after a line break, or after a character read as full-width, stays a character of its
    // own.
    if (cur.breaks != 0 || prev->slot[0].origin == kFromFull) return false;
    const uint16_t m = cur.slot[0].code, c = prev->slot[0].code;
    uint16_t merged = 0;
    // The voiced form lies one code above the plain one and the semi-voiced form two above: カ
    // 0x834A gives ガ 0x834B, ハ 0x836E gives パ 0x8370. ウ has its voiced form elsewhere, so it is
    // mapped by hand.
    if (m == kMark && inList(c, kMarkable))
        merged = c == kU ? kVu : uint16_t(c + 1);
    else if (m == kSemi && inList(c, kSemiMarkable))
        merged = uint16_t(c + 2);
    if (!merged) return false;
    prev->slot[0].code = merged;
    // The other candidates belonged to the unmarked character, so the list is cut to the merged
    // one.
    prev->slot[1] = {kLangEd, 0, 0, 0};
    prev->mark = markElement;
    return true;
}

namespace {

// p_proc2: later katakana candidates cost more, unless the first is a katakana look-alike.
void p_proc2(CHAR_POS* r) {
    if (ck_seq(r->slot[0].code, kNoPenalty)) return;
    for (int i = 1; i < 8 && r->slot[i].code != kLangEd; ++i)
        if (r->slot[i].code >= kSmallA && r->slot[i].code <= kSmallKe)
            r->slot[i].cost = uint16_t(r->slot[i].cost + 52);
}

// app_resem1: the unvoiced forms of a voiced katakana read from half-width input.
bool app_resem1(CHAR_POS* r, bool evaluating) {
    const Slot s0 = r->slot[0];
    const int i = s0.origin == kFromHalf ? voicedIndex(s0.code) : -1;
    if (i < 0) return false;
    uint16_t c[2] = {0, 0};
    // Index 25 is ヴ, which has no neighbouring plain form. バ (15) gives パ and ハ, ポ (24) gives ボ
    // and ホ, and ガ (0) gives カ alone.
    if (i == 25)
        c[0] = kU, c[1] = code2("ド");
    else if (i < 15)
        c[0] = uint16_t(s0.code - 1);
    else if (i < 20)
        c[0] = uint16_t(s0.code + 1), c[1] = uint16_t(s0.code - 1);
    else
        c[0] = uint16_t(s0.code - 1), c[1] = uint16_t(s0.code - 2);
    const uint16_t costs[2] = {uint16_t(evaluating ? s0.cost + 13 : 52),
                               uint16_t(evaluating ? s0.cost + 26 : 65)};
    // Writing starts at slot 1, so candidates already read there are replaced, not extended.
    int n = 1;
    for (int k = 0; k < 2 && c[k]; ++k)
        r->slot[n++] = {c[k], 0, kFromHalf, costs[k]};
    r->slot[n] = {kLangEd, 0, 0, 0};
    return true;
}

// app_resem2: the confusion row of the first candidate appended.
void app_resem2(CHAR_POS* r, const ConfusionTable& t, bool evaluating) {
    const uint16_t c0 = r->slot[0].code;
    int row = -1;
    // The search stops at the first larger key, so it depends on the table being in ascending code
    // order; a zero key ends a shorter table.
    for (int k = 0; k < kConfusionRows && t.keys[k]; ++k) {
        if (t.keys[k] > c0) break;
        if (t.keys[k] == c0) {
            row = k;
            break;
        }
    }
    if (row < 0) return;
    int n = slotsUsed(*r);
    const ConfusionRow& cr = t.rows[row];
    for (int e = 0; e < 8 && cr.codes[e] != kLangEd && n < 8; ++e) {
        bool present = false;
        for (int s = evaluating ? 0 : 1; s < n; ++s)
            present = present || r->slot[s].code == cr.codes[e];
        if (present) continue;
        // A table cost of 5 becomes 65; when evaluating, the cost of the first candidate is added
        // on top.
        const int32_t cost = cr.costs[e] * 13 + (evaluating ? r->slot[0].cost : 0);
        r->slot[n++] = {cr.codes[e], 0, r->slot[0].origin, uint16_t(cost)};
    }
    r->slot[n] = {kLangEd, 0, 0, 0};
}

// p_proc3: the candidates of an uncertain character cost by their rank.
void p_proc3(CHAR_POS* r) {
    // Slots with a cost above 1 get 13 in slot 1 up to 19 in slot 7, so an appended look-alike at
    // 65 becomes much cheaper when the reading is uncertain.
    if (r->certainty > 799) return;
    for (int i = 1; i < 8 && r->slot[i].code != kLangEd; ++i)
        if (r->slot[i].cost > 1) r->slot[i].cost = uint16_t(12 + i);
}

} // namespace

void completeCandidates(CHAR_POS* r, const ConfusionTable& t, bool evaluating) {
    // The katakana surcharge comes first so that it does not fall on the candidates appended next;
    // the rank costs come last so that they cover those too.
    p_proc2(r);
    if (!app_resem1(r, evaluating)) app_resem2(r, t, evaluating);
    if (!evaluating) p_proc3(r);
}

namespace {

// The element at i, the terminator past the count.
uint16_t codeAt(const LANG_INDATA& in, int i) {
    return i >= 0 && i < in.count ? in.elements[i].cand[0].code : uint16_t(kLangEND);
}

uint16_t normalised(uint16_t c) {
    ck_size(&c);
    return c;
}

} // namespace

// ck_sp: whether the segment ends after element *i (which may consume a separator after it).
bool ck_sp(const LANG_INDATA& in, int* i, int n, CHAR_POS* r) {
    // n counts the positions of the segment including this one, while *i indexes the input; the
    // two differ after merges, separators and earlier segments.
    const int current = *i;
    uint16_t next = codeAt(in, *i + 1);
    if (next == kLangCe) {
        r->separator = kLangCe;
        ++*i;
        return true;
    }
    // The terminator is not consumed here: the loop in drive must still read it.
    if (next == kLangEND) {
        r->separator = kLangEND;
        return true;
    }
    // This separator is consumed but does not end the segment by itself; the rules below look at
    // the element after it.
    if (next == kLangTe) {
        ++*i;
        r->separator = kLangTe;
        next = codeAt(in, *i + 1);
    }
    if (current == 0 || n == 1) return false;
    if (n > kSegmentMax - 1) return true;
    if (next == kLangFullSpace) return true;
    const uint16_t c = r->slot[0].code;
    if (ck_seq(c, kStops)) {
        const uint16_t prev = normalised(codeAt(in, current - 1));
        if (prev == kEllipsis) return true;
        const int cls = ck_code(prev);
        // Of two question marks in a row, the first does not close the segment.
        if (cls == kClassHiragana || cls == kClassKatakana || cls == kClassKanji)
            return !(c == kQuestion && normalised(next) == kQuestion);
        return inList(prev, kCloses);
    }
    if (next == kLangCr) {
        int j = *i + 2;
        if (codeAt(in, j) == kLangEND) return true;
        uint16_t after = codeAt(in, j);
        // Looks past blank elements without consuming them: a new line that opens with ・ or a
        // digit, as in a list, starts a new segment.
        while (after == kLangFullSpace || after == kLangHalfSpace || after == kLangCr) {
            ++j;
            after = codeAt(in, j);
        }
        const uint16_t a = normalised(after);
        return a == kDot || ck_code(a) == kClassDigit;
    }
    return next == kOpen;
}

namespace {

// Grows the work buffer to hold need elements (exactly, or with 20 more); the written part is kept.
int32_t makeRoom(LANG_WORK* work, uint32_t need, uint16_t written, bool exact) {
    // The comparison is strict, so a buffer that exactly fits still grows: need 100 with capacity
    // 100 gives 120, or 100 again when exact.
    if (need < work->capacity) return 0;
    const uint32_t capacity = exact ? need : need + 20;
    if (capacity > 0xFFFF) return kErrNoMemory;
    auto* fresh = static_cast<LANG_ELEMENT*>(GR_CALLOC(capacity, sizeof(LANG_ELEMENT)));
    if (!fresh) return kErrNoMemory;
    if (work->buffer)
        std::memcpy(fresh, work->buffer,
                    sizeof(LANG_ELEMENT) * (written < work->capacity ? written : work->capacity));
    GR_FREE(work->buffer);
    work->buffer = fresh;
    work->capacity = uint16_t(capacity);
    return 0;
}

int32_t drive(const LANG_INDATA& in, LANG_GLOBAL& g, LANG_WORK* work, Driver driver, int32_t* cost) {
    const bool evaluating = driver == Driver::Evaluate;
    // Kept per thread and reused between calls, hence the clearing at the start of each run.
    static thread_local CHAR_POS positions[kPositions];
    std::memset(positions, 0, sizeof positions);
    if (cost) *cost = 0;
    if (!work->buffer || work->capacity == 0) return kErrNoMemory;
    std::memset(&work->buffer[0], 0, sizeof(LANG_ELEMENT));
    uint16_t written = 0;
    int pending = 0, p = 0;
    uint16_t half = 0, full = 0;
    CHAR_POS terminator{};

    auto endSegment = [&](int n) -> int32_t {
        for (int k = 0; k < n; ++k)
            positions[k].pattern = 0;
        int32_t segmentCost = 0;
        // The analysis gets n by address and may change it; the sizes and the output below use the
        // new value.
        if (const int32_t rc = err_cor_det(positions, &n, g.settings, g.analyser, driver, &segmentCost))
            return rc;
        if (cost) *cost += segmentCost;
        uint32_t need = written + 1u;
        for (int k = 0; k < n; ++k)
            need += uint32_t(elementsOf(positions[k]));
        if (const int32_t rc = makeRoom(work, need, written, false)) return rc;
        // Clears what earlier use of the buffer left behind the written part before the lattice is
        // added.
        std::memset(work->buffer + written, 0, sizeof(LANG_ELEMENT) * (work->capacity - written));
        out_put_lattice(work->buffer, &written, positions, n);
        std::memset(positions, 0, sizeof(CHAR_POS) * size_t(n + 1));
        return 0;
    };

    for (int i = 0;; ++i) {
        if (i >= in.count) { // no terminator within the count: the string ends there
            terminator = CHAR_POS{};
            terminator.breaks = uint16_t(pending);
            terminator.slot[0] = {kLangEND, 999, kFromFull, 0};
            break;
        }
        const LANG_ELEMENT* e = &in.elements[i];
        const int r = input_ldata(e, &positions[p], pending, &half, &full, evaluating);
        // A positive result is carried into the next call as pending breaks, and the same position
        // is filled again.
        if (r > 0) {
            pending = r;
            continue;
        }
        if (r == -1) continue;
        if (r == -3) return kErrUnconvertible;
        if (r == -2) {
            terminator = positions[p];
            positions[p] = CHAR_POS{};
            break;
        }
        pending = 0;
        half = full = 0;
        int cur = p;
        // Only a position of the current segment can take the mark, since earlier segments are
        // already written out. The emptied position is reused for the next element.
        if (p >= 1 && ck_dakuten(&positions[p - 1], positions[p], e)) {
            positions[p] = CHAR_POS{};
            cur = p - 1;
        } else {
            completeCandidates(&positions[p], *g.confusion, evaluating);
        }
        if (ck_sp(in, &i, cur + 1, &positions[cur])) {
            if (const int32_t rc = endSegment(cur + 1)) return rc;
            p = 0;
        } else {
            p = cur + 1;
        }
    }
    if (p > 0)
        if (const int32_t rc = endSegment(p)) return rc;
    // The count leaves out the trailing breaks and the terminator written below.
    work->count = written;
    if (const int32_t rc = makeRoom(work, uint32_t(written) + terminator.breaks + 1u, written, true))
        return rc;
    int k = written;
    LANG_ELEMENT* out = work->buffer;
    for (int b = 0; b < terminator.breaks; ++b) {
        std::memset(&out[k], 0, sizeof out[k]);
        out[k].cand[0] = {kLangCr, 1};
        out[k++].certainty = 999;
    }
    std::memset(&out[k], 0, sizeof out[k]);
    out[k].cand[0] = {kLangEND, 1};
    out[k].certainty = 999;
    return 0;
}

} // namespace

// Passes no cost pointer, so segment costs are dropped.
int32_t amnd_syori(const LANG_INDATA& in, LANG_GLOBAL& g, LANG_WORK* work) {
    return drive(in, g, work, Driver::Process, nullptr);
}

// The cost is reset to zero at the start and summed over the segments, so after a failure it may
// hold a partial sum.
int32_t amnd_evaluate(int32_t* cost, const LANG_INDATA& in, LANG_GLOBAL& g, LANG_WORK* work) {
    return drive(in, g, work, Driver::Evaluate, cost);
}

} // namespace glyphread::amnd
