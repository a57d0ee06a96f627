// Lattice matching of a recognised area: the positions of a value pattern or an item text as
// lattice A, the characters already known and those read again as lattice B, each pair tested by
// reading the character once freely and once restricted to the position's codes; the best chains
// come back as correspondence tables like those of the d1dc matcher.
#include <algorithm>
#include <cstring>

#include "forms/extractword/ExtRecords.h"
#include "forms/lattice/Lattice.h"
#include "forms/verifydata/VerifyData.h"
#include "forms/verifydata/VerifyMatch.h"
#include "glyphread/Memory.h"

namespace {

// Both entries build a flat code list for the wanted value or text and hand it, with a pattern
// maker and a character selector, to one shared pipeline. The pipeline gathers the known
// characters, reads the area again, merges the two into lattice B, builds lattice A from the
// pattern's positions and fills a position-by-character matrix for the matching. The chains found
// then pass through a row of filters, where a stage reads the answers of the one before it. The
// intermediate results sit in one work record whose destructor releases them, so a failing stage
// can simply return its code.
constexpr int32_t kNoMemory = 0x10001;
constexpr int32_t kNothingRead = 0x20008;
constexpr int32_t kSearchLimit = 5;
constexpr int32_t kToleranceX = 5;
constexpr int32_t kToleranceY = 3;

// An area where the recogniser finds nothing is a valid outcome, so kNothingRead passes and the
// caller goes on with what it already holds.
bool failed(int32_t e) {
    return e != 0 && e != kNothingRead;
}

// Also serves a half-built matrix: the row table comes from calloc, so rows not reached yet are
// still null.
void freeRows(int32_t**& m, int32_t rows) {
    if (!m) return;
    for (int32_t i = 0; i < rows; ++i)
        GR_FREE(m[i]);
    GR_FREE(m);
    m = nullptr;
}

// Owns the array and the characters in it, unlike Work::merged, for which only the array is
// released.
struct Copies {
    tagCharColor** chars = nullptr;
    int32_t count = 0;
    ~Copies() {
        for (int32_t i = 0; i < count; ++i)
            GR_FREE(chars[i]);
        GR_FREE(chars);
    }
};

// Everything one matching makes; released on every path.
struct Work {
    LTC_LATTICE_TABLE table{};
    Copies area, read;
    tagCharColor** merged = nullptr;
    int32_t mergedCount = 0;
    uint16_t** codes = nullptr;
    uint32_t* counts = nullptr;
    uint8_t* forward = nullptr;
    uint8_t* backward = nullptr;
    // The destructor uses this as the row count of the answer matrices and to release the pattern
    // arrays, so it must stay as the pattern maker set it.
    uint32_t positions = 0;
    // answers[i] is the output of filter stage i; only the first two stages also give scores.
    int32_t** answers[4] = {};
    int32_t* scores[2] = {};
    ~Work() {
        ltc_FreeLatticeTable(&table);
        GR_FREE(merged);
        for (int32_t** a : answers)
            vda_FreeMatrix(a, a ? int32_t(positions) : 0);
        for (int32_t* s : scores)
            GR_FREE(s);
        vda_FreeCategoryPart(&codes, &counts, &forward, &backward, positions, nullptr);
    }
};

using PatternMaker = int32_t (*)(const void* source, int32_t limit, Work& w);
using CharSelector = int32_t (*)(VUMOOCR_AREA rect, tagCharColor* const* chars, int32_t count,
                                 tagCharColor*** out, int32_t* outCount);

// The output tables are written by the last step alone. A return of 0 without any chain leaves
// *tables and *tableCount as the caller set them, so the caller has to initialise both.
int32_t matchLattice(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param, const VUMOOCR_AREA& rect,
                     tagCharColor* const* refs, int32_t refCount, const uint16_t* set, uint32_t setLength,
                     const void* source, PatternMaker makePattern, CharSelector select, int32_t factor,
                     VDA_CORRESPOND_TABLE** tables, int32_t* tableCount) {
    Work w;
    w.table.search_limit_a = kSearchLimit;
    w.table.search_limit_b = kSearchLimit;
    const VUMOOCR_AREA r = vda_SearchRect(image, rect, factor);
    // A null refs array counts as no known characters, whatever refCount says.
    int32_t e = select(r, refs, refs ? refCount : 0, &w.area.chars, &w.area.count);
    if (e) return e;
    e = vda_ocr_text3(image, &r, param, &w.read.chars, &w.read.count, set, int32_t(setLength));
    // Reading nothing does not end the match, because the known characters alone can still fill
    // lattice B.
    if (failed(e)) return e;
    if ((e = ltc_MakeLatticeB(kToleranceX, kToleranceY, w.area.chars, w.area.count, w.read.chars,
                              w.read.count, &w.merged, &w.mergedCount, &w.table.lattice_b,
                              &w.table.lattice_b_num)))
        return e;
    // The pattern comes after the merge because the merged character count is the limit that
    // expressionPattern passes on.
    if ((e = makePattern(source, w.mergedCount, w))) return e;
    const int32_t p = int32_t(w.positions), n = w.mergedCount;
    // Nothing to align on one side: no answer, and no failure.
    if (p <= 0 || n <= 0) return 0;
    if ((e = ltc_MakeLatticeA(w.backward, p, &w.table, nullptr))) return e;
    if ((e = ltc_MakeCorrespond(image, param, w.merged, n, w.codes, w.counts, p, r, &w.table.correspond)))
        return e;
    if ((e = ltc_LatticeMatching(&w.table))) return e;
    int32_t k[4] = {};
    if ((e = ltc_LtcToVda(&w.table, &w.answers[0], &w.scores[0], &k[0]))) return e;
    // The answers are used without the table from here on. The destructor calls this again on the
    // same table, so the release has to leave the table fit for a second call.
    ltc_FreeLatticeTable(&w.table);
    uint32_t patternScore = 0, densityScore = 0;
    if ((e = ltc_ans4_2(w.codes, w.counts, w.forward, w.backward, p, w.answers[0], w.scores[0], k[0],
                        &w.answers[1], &w.scores[1], &k[1], &patternScore)))
        return e;
    if ((e = ltc_ans4_3_1(p, w.answers[1], w.scores[1], k[1], &w.answers[2], &k[2], &densityScore))) return e;
    if ((e = vda_ans4_3_3(w.answers[2], k[2], w.merged, p, &w.answers[3], &k[3]))) return e;
    // A failure while building the tables is reported as no answer: both outputs are cleared and
    // the result is still 0.
    if (k[3] > 0 &&
        vda_MakeCorrespondTable(w.merged, n, w.codes, w.counts, w.forward, w.backward, p, w.answers[3], k[3],
                                patternScore, densityScore, factor, tables, tableCount) != 0) {
        *tables = nullptr;
        *tableCount = 0;
    }
    return 0;
}

// The limit is clamped before the unsigned cast; a limit of -1 would otherwise turn into
// 4294967295.
int32_t expressionPattern(const void* source, int32_t limit, Work& w) {
    return vda_MakeCategoryPart(static_cast<const VUMOOCR_HIER_REGULAR_EXP*>(source), &w.codes, &w.counts,
                                &w.forward, &w.backward, &w.positions, uint32_t(std::max(limit, 0)), nullptr);
}

// An item text fixes its own positions, so the limit is ignored; the parameter is there only to
// fit PatternMaker.
int32_t itemPattern(const void* source, int32_t, Work& w) {
    return vda_MakeCategoryPartItem(static_cast<const char*>(source), &w.codes, &w.counts, &w.forward,
                                    &w.backward, &w.positions, nullptr);
}

} // namespace

extern "C" {

// Makes p rows of n entries, with m[j][i] telling whether character i can stand at position j. An
// empty side gives a null matrix and 0. On an error the rows built so far are freed and *matrix
// stays null.
int32_t ltc_MakeCorrespond(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                           tagCharColor* const* chars, int32_t n, uint16_t* const* codes,
                           const uint32_t* counts, int32_t p, VUMOOCR_AREA rect, int32_t*** matrix) {
    *matrix = nullptr;
    if (p <= 0 || n <= 0) return 0;
    int32_t** m = static_cast<int32_t**>(GR_CALLOC(size_t(p), sizeof(int32_t*)));
    if (!m) return kNoMemory;
    for (int32_t j = 0; j < p; ++j) {
        m[j] = static_cast<int32_t*>(GR_CALLOC(size_t(n), sizeof(int32_t)));
        if (!m[j]) {
            freeRows(m, p);
            return kNoMemory;
        }
    }
    // Characters form the outer loop so that the unrestricted reading is done once per character
    // and shared by its p positions.
    for (int32_t i = 0; i < n; ++i) {
        VUMOOCR_AREA cell{};
        ltc_CorrespondCell(chars[i], rect, &cell);
        // A cell the recogniser cannot read again keeps the character's own reading.
        tagCharColor free = *chars[i];
        int32_t e = vda_ocr_char3(image, &cell, param, &free, nullptr, 0);
        if (failed(e)) {
            freeRows(m, p);
            return e;
        }
        for (int32_t j = 0; j < p; ++j) {
            // A position without codes accepts the character as it is. This test comes before the
            // one on the free code, so even an unreadable character fits such a position.
            const uint32_t count = counts[j];
            if (count == 0) {
                m[j][i] = 1;
                continue;
            }
            const uint16_t fc = free.code;
            // For these codes the entry keeps the 0 from calloc, and the restricted reading is
            // saved.
            if (fc >= 0xFFFD || fc == 10 || fc == 11 || fc == 12) continue;
            uint16_t pair[2] = {codes[j][0], 0};
            const uint16_t* set = codes[j];
            int32_t length = int32_t(count);
            // A position with a single code is widened by its counterpart if the two differ: {c}
            // becomes {c, d} with length 2. If they are equal, the original one-code set is used.
            if (count == 1) {
                pair[1] = ltc_CounterpartCode(pair[0]);
                if (pair[1] != pair[0]) {
                    set = pair;
                    length = 2;
                }
            }
            // Nothing readable under the restriction: no correspondence.
            tagCharColor restricted{};
            restricted.code = 0xFFFF;
            restricted.real = 0xFFFF;
            e = vda_ocr_char3(image, &cell, param, &restricted, set, length);
            if (failed(e)) {
                freeRows(m, p);
                return e;
            }
            // The position's own count goes in, not the widened length, so a position read with a
            // pair is still judged as a one-code position.
            m[j][i] = ltc_Corresponds(count, fc, free.real, restricted.code, restricted.real);
        }
    }
    *matrix = m;
    return 0;
}

// Matches a value pattern, with the re-reading limited to the pattern's codes. The code list is
// made here and freed after the match, whatever its result.
int32_t ltc_matching_area_regular_expression(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                                             const VUMOOCR_AREA* rect, tagCharColor* const* refs,
                                             int32_t refCount, const VUMOOCR_HIER_REGULAR_EXP* area, int32_t,
                                             int32_t factor, VDA_CORRESPOND_TABLE** tables,
                                             int32_t* tableCount) {
    bool literal = false;
    // Looks for one pattern character other than '*'. A pattern of only "*" with no codes gives
    // nothing to align, so the match is skipped and 0 returned, while "A*" is enough to start it.
    for (int32_t i = 0; area && i < area->elementCount && !literal; ++i)
        for (const char* s = area->elements[i].pattern; s && *s && !literal; ++s)
            literal = *s != '*';
    uint16_t* list = nullptr;
    uint32_t count = 0;
    if (int32_t e = vda_MakeCategory(area, &list, &count)) return e;
    int32_t e = 0;
    if (image && rect && (literal || count > 0))
        e = matchLattice(image, param, *rect, refs, refCount, list, count, area, expressionPattern,
                         vda_MakeChars2, factor, tables, tableCount);
    GR_FREE(list);
    return e;
}

// Matches an item text. An item that yields no codes is skipped with 0 even when restricted is 0.
// The restricted flag only decides whether the re-reading of the area is limited to the item's
// codes; the pattern uses them either way.
int32_t ltc_matching_area_item(VUMOOCR_IMAGE* image, const VUMOOCR_RECOGNIZE_PARAM* param,
                               const VUMOOCR_AREA* rect, tagCharColor* const* refs, int32_t refCount,
                               const char* item, int32_t, int32_t factor, VDA_CORRESPOND_TABLE** tables,
                               int32_t* tableCount, int32_t restricted) {
    uint16_t* list = nullptr;
    uint32_t count = 0;
    int32_t e = vda_MakeCategoryItem(item, &list, &count);
    if (e == 0 && count > 0 && image && rect)
        e = matchLattice(image, param, *rect, refs, refCount, restricted ? list : nullptr,
                         restricted ? count : 0, item, itemPattern, ltc_MakeChars2, factor, tables,
                         tableCount);
    GR_FREE(list);
    return e;
}

} // extern "C"
