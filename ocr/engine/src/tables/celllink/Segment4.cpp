/*
 * Splits a page area into table, figure, separator and text domains level by level, with the cells
 * of the tables found on one level serving as the work areas of the next. For each work record the
 * table pass runs first, because its findings are left out of the text pass, and both segments are
 * stored side by side in a Run. When no work is left or the depth limit is reached, the segments
 * are merged into one result with pointers and link numbers rebased, and the collected cut images
 * are pasted onto a copy of the page. The emf variant takes its text from given characters, and
 * its text domains own character blocks, so its results need their own release functions.
 */
#include "tables/celllink/Segment4.h"

#include "api/AreaText.h"
#include "api/LangModule.h"
#include "api/RequestChecks.h"
#include "api/Results.h"
#include "glyphread/Memory.h"
#include "lineexe/SizeHisto.h"
#include "lineexe/Slant.h"
#include "regions/ryouiki/Bases.h"
#include "regions/ryouiki/Separation.h"
#include "regions/ryouiki/TableFigure.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kNothing = 8; // low half of "nothing found"
// Counts are narrowed to 16 bits when stored, so totals are held to this limit before the cast.
constexpr int32_t kMaxCount = 0x7FFF;

// A code of a pass as an error word of the class; codes that are error words already (the space
// insertion's, for one) pass as they are.
uint32_t errorWord(int32_t code, uint32_t category) {
    // A negative code also passes unchanged, since it becomes a large unsigned value.
    if (uint32_t(code) > 0xFFFF) return uint32_t(code);
    return MakeErrCode(&code, category);
}

// Only the low 16 bits count, so the category does not matter: the 0x40008 that ocr_tablefigure4
// makes of code 8 matches as well.
bool nothingFound(uint32_t rc) {
    return (rc & 0xFFFF) == kNothing;
}

// The block is zeroed. Null also comes back for n <= 0, so a caller must look at its count before
// taking null for a lack of memory.
template <typename T> T* allocArray(int32_t n) {
    return n > 0 ? static_cast<T*>(GR_CALLOC(size_t(n), sizeof(T))) : nullptr;
}

// Grows a block to n elements, keeping what it held; null (the old block kept) when memory runs out.
template <typename T> T* grow(T* block, int32_t n) {
    return static_cast<T*>(GR_REALLOC(block, sizeof(T) * size_t(n)));
}

bool isZero(const VUMOOCR_AREA& a) {
    return !a.left && !a.top && !a.right && !a.bottom;
}

// Moves an area in 16-bit arithmetic; an all-zero area stays as it is.
void moveArea(VUMOOCR_AREA& a, int32_t dx, int32_t dy) {
    if (isZero(a)) return;
    a.left = uint16_t(a.left + dx);
    a.right = uint16_t(a.right + dx);
    a.top = uint16_t(a.top + dy);
    a.bottom = uint16_t(a.bottom + dy);
}

// Unlike moveArea this shifts an all-zero segment too.
void moveSegment(VUMOOCR_AREA& s, int32_t dx, int32_t dy) {
    s.left = uint16_t(s.left + dx);
    s.right = uint16_t(s.right + dx);
    s.top = uint16_t(s.top + dy);
    s.bottom = uint16_t(s.bottom + dy);
}

// The cast lets the -1 written by terminatorCell compare equal to 0xFFFF.
bool isTerminator(const VUMOOCR_CELL4& c) {
    return uint16_t(c.row) == 0xFFFF;
}

// A table domain holds only start pointers into arrays shared by all tables, so an end entry like
// this one, and its counterparts for lines and corners, marks where the run of one table stops.
VUMOOCR_CELL4 terminatorCell() {
    VUMOOCR_CELL4 c{};
    c.row = -1;
    c.column = -1;
    return c;
}

VUMOOCR_RULEDLINE4 terminatorLine() {
    VUMOOCR_RULEDLINE4 l{};
    l.kind = VUMOOCR_RULEDLINE4_END;
    return l;
}

VUMOOCR_CORNER4 terminatorCorner() {
    VUMOOCR_CORNER4 c{};
    c.flag = VUMOOCR_CORNER4_END;
    return c;
}

// A copy of n areas, or null for none; false when memory runs out.
bool copyAreas(const VUMOOCR_AREA* from, int32_t n, VUMOOCR_AREA** to) {
    *to = nullptr;
    // Nothing to copy is a success with a null block, so callers set their count from the pointer
    // and not from this return value alone.
    if (!from || n <= 0) return true;
    *to = allocArray<VUMOOCR_AREA>(n);
    if (!*to) return false;
    std::memcpy(*to, from, sizeof(VUMOOCR_AREA) * size_t(n));
    return true;
}

// One call of either variant.
struct Run {
    uint8_t mode = 0;
    int32_t maxDepth = 0;
    int32_t withText = 0;
    bool emf = false;
    const VUMOOCR_CHAR* chars = nullptr;
    int32_t charCount = 0;
    // One entry per character, handed to every emf text pass and then to check_list_emf.
    // ocr_segment4_emf allocates and frees it; freeAll leaves it alone.
    int32_t* flags = nullptr;
    VUMOOCR_IMAGE image{};
    // Gathers pieces from all levels. They are recorded in page positions, so pieces from
    // different work areas can be pasted onto one page image.
    KK_CUTIMAGELIST cuts{};
    // text[k] and table[k] come from the same work record, and segments counts both arrays.
    VUMOOCR_SEGMENT4_RESULT* text = nullptr;
    VUMOOCR_SEGMENT4_RESULT* table = nullptr;
    int32_t segments = 0;
    // The work records of the running level; next collects those of the following level. The
    // records in both lists own their inner areas.
    VUMOOCR_CELL4* current = nullptr;
    int32_t currentCount = 0;
    VUMOOCR_CELL4* next = nullptr;
    int32_t nextCount = 0;

    // Used on the error paths. Clearing the pointers and counts afterwards leaves the run empty,
    // and the cut list is reset by its own destroy function.
    void freeAll() {
        // The plain release would free the domain array of an emf text segment but not the
        // characters its domains own.
        if (emf)
            Free_Segment4Work_emf(text, table, segments, current, currentCount, next, nextCount, &cuts);
        else
            Free_Segment4Work(text, table, segments, current, currentCount, next, nextCount, &cuts);
        text = table = nullptr;
        current = next = nullptr;
        segments = currentCount = nextCount = 0;
    }
    void freeText(VUMOOCR_SEGMENT4_RESULT* s) const {
        if (emf)
            Free_Segment4_emf_Result(s);
        else
            Free_Segment4_Result(s);
    }
};

// Rectangles left out of the text pass of one work record.
bool textExclusions(const Run& run, const VUMOOCR_SEGMENT4_RESULT& tableSegment, const VUMOOCR_CELL4& record,
                    VUMOOCR_AREA** list, int32_t* count) {
    *list = nullptr;
    *count = 0;
    // The rectangles are counted first and written in a second pass under the same conditions.
    // With one table, one figure, two corners of flag 0 and three inner areas, the plain variant
    // lists 2 + 1 + 3 = 6 rectangles. The emf variant ignores corners but excludes the table as
    // well, giving 2 + 3 = 5.
    int32_t n = record.innerCount;
    for (int32_t i = 0; !run.emf && tableSegment.corners && i < tableSegment.cornerCount; ++i)
        if (tableSegment.corners[i].flag == 0) ++n;
    for (int32_t i = 0; tableSegment.domains && i < tableSegment.domainCount; ++i)
        if (run.emf || tableSegment.domains[i].kind != VUMOOCR_DOMAIN4_TABLE) ++n;
    // The count later goes into a 16-bit field. When the limit cuts the list short, the k < n
    // tests stop the filling, and the inner areas are the first to be dropped because they are
    // written last.
    n = std::min(n, kMaxCount);
    if (n == 0) return true;
    auto* out = allocArray<VUMOOCR_AREA>(n);
    if (!out) return false;
    int32_t k = 0;
    for (int32_t i = 0; !run.emf && tableSegment.corners && i < tableSegment.cornerCount && k < n; ++i)
        if (tableSegment.corners[i].flag == 0) out[k++] = tableSegment.corners[i].area;
    for (int32_t i = 0; tableSegment.domains && i < tableSegment.domainCount && k < n; ++i)
        if (run.emf || tableSegment.domains[i].kind != VUMOOCR_DOMAIN4_TABLE)
            out[k++] = tableSegment.domains[i].area;
    for (int32_t i = 0; record.inner && i < record.innerCount && k < n; ++i)
        out[k++] = record.inner[i];
    *list = out;
    *count = k;
    return true;
}

// The text segment of one work record; 0 or an error word.
uint32_t textSegment(Run& run, const VUMOOCR_SEGMENT4_RESULT& tableSegment, const VUMOOCR_CELL4& record,
                     VUMOOCR_SEGMENT4_RESULT* out) {
    *out = VUMOOCR_SEGMENT4_RESULT{};
    // Without a text pass the whole work area stands as a single text domain.
    if (!run.withText) {
        out->domains = allocArray<VUMOOCR_DOMAIN4>(1);
        if (!out->domains) return VUMOOCR_ERR_REQ_NOMEMORY;
        out->domains[0].kind = VUMOOCR_DOMAIN4_TEXT;
        out->domains[0].area = record.area;
        out->domains[0].attribute1 = 2;
        out->domainCount = 1;
        return 0;
    }
    VUMOOCR_AREA* list = nullptr;
    int32_t listCount = 0;
    if (!textExclusions(run, tableSegment, record, &list, &listCount)) return VUMOOCR_ERR_REQ_NOMEMORY;
    // Works on a copy of the image record, so the area and exclusions of the run's page stay as
    // they are for the next work record.
    VUMOOCR_IMAGE im = run.image;
    im.area = record.area;
    im.outAreas = list;
    im.outAreaCount = uint16_t(listCount);
    AdjustImageOutArea(im);
    if (run.emf) {
        const uint32_t rc = vumo_ocr_textblock_emf(run.chars, run.charCount, run.mode, run.flags, out, im);
        GR_FREE(list);
        // Finding nothing is no failure here: the level goes on with whatever out holds. On a real
        // error the partial output is released before returning, as the caller frees only its
        // table segment then.
        if (rc != 0 && !nothingFound(rc)) {
            Free_Segment4_emf_Result(out);
            return rc;
        }
        return 0;
    }
    // The plain text pass takes two calls: the first reports the sizes, the buffer is allocated
    // from them, and the second fills it.
    VUMOOCR_RESULT_SIZE size{};
    uint32_t rc = vumo_ocr_textblock(run.mode, &size, im);
    GR_FREE(list);
    // A work area without text yields an empty segment and 0, so that its table segment is still
    // kept.
    if (rc != 0) return nothingFound(rc) ? 0 : rc;
    if (size.domainCount == 0) return 0;
    VUMOOCR_RESULT held{};
    if (!AllocResultBuffer(&size, &held)) {
        Free_Recog_Result(&held, &size);
        return VUMOOCR_ERR_REQ_NOMEMORY;
    }
    rc = vumo_ocr_result(&held);
    if (rc != 0 && !nothingFound(rc)) {
        Free_Recog_Result(&held, &size);
        return rc;
    }
    const int32_t n = std::min<int32_t>(held.domainCount, kMaxCount);
    out->domains = allocArray<VUMOOCR_DOMAIN4>(n);
    if (n > 0 && !out->domains) {
        Free_Recog_Result(&held, &size);
        return VUMOOCR_ERR_REQ_NOMEMORY;
    }
    // Copies plain values only, so the buffer can be released completely afterwards. Fields not
    // set here stay zero from the allocation.
    for (int32_t i = 0; i < n; ++i) {
        VUMOOCR_DOMAIN4& d = out->domains[i];
        d.kind = held.domains[i].kind;
        d.area = held.domains[i].rect;
        d.attribute1 = held.domains[i].orientation;
        d.attribute2 = held.domains[i].attribute;
    }
    out->domainCount = uint16_t(n);
    Free_Recog_Result(&held, &size);
    return 0;
}

// Appends the table segment's cells to the next work list, each with its own inner areas. A cell
// that repeats its work area is not searched again when levels are unlimited.
bool appendNextWork(Run& run, const VUMOOCR_SEGMENT4_RESULT& tableSegment, const VUMOOCR_CELL4& record) {
    for (int32_t i = 0; tableSegment.cells && i < tableSegment.cellCount; ++i) {
        const VUMOOCR_CELL4& c = tableSegment.cells[i];
        // End entries carry no area to search.
        if (isTerminator(c)) continue;
        // With no depth limit, a table whose cell equals the searched area would queue the same
        // search forever. Under a limit the level count ends the repetition, so the cell is let
        // through.
        if (run.maxDepth <= 0 && std::memcmp(&c.area, &record.area, sizeof c.area) == 0) continue;
        VUMOOCR_CELL4* grown = grow(run.next, run.nextCount + 1);
        if (!grown) return false;
        run.next = grown;
        VUMOOCR_CELL4& w = run.next[run.nextCount];
        w = c;
        // The struct copy also copied the pointer to the table segment's inner block. It is
        // cleared before the copy is attempted, because otherwise a failure would leave two owners
        // for one block.
        w.inner = nullptr;
        w.innerCount = 0;
        // Raised before the inner areas are copied, so that the release of the list also covers a
        // record whose copy failed.
        ++run.nextCount;
        if (!copyAreas(c.inner, c.innerCount, &w.inner)) return false;
        w.innerCount = w.inner ? c.innerCount : 0;
    }
    return true;
}

// Takes over the blocks of both segments by plain struct copy. The count rises only at the end, so
// after a failure the segments still belong to the caller and the extra slots are not visited by a
// release.
bool appendSegments(Run& run, const VUMOOCR_SEGMENT4_RESULT& text, const VUMOOCR_SEGMENT4_RESULT& table) {
    VUMOOCR_SEGMENT4_RESULT* t = grow(run.text, run.segments + 1);
    if (!t) return false;
    // Stored at once, because the old block may be gone even if growing the second array fails.
    run.text = t;
    VUMOOCR_SEGMENT4_RESULT* b = grow(run.table, run.segments + 1);
    if (!b) return false;
    run.table = b;
    run.text[run.segments] = text;
    run.table[run.segments] = table;
    ++run.segments;
    return true;
}

// One level over the current work list; 0 or an error word.
uint32_t runLevel(Run& run) {
    for (int32_t k = 0; k < run.currentCount; ++k) {
        VUMOOCR_CELL4& record = run.current[k];
        VUMOOCR_IMAGE im = run.image;
        // The table pass sees only this record's area, minus its inner areas.
        im.area = record.area;
        im.outAreas = record.inner;
        im.outAreaCount = record.innerCount;
        AdjustImageOutArea(im);
        VUMOOCR_SEGMENT4_RESULT table{}, text{};
        uint32_t rc = ocr_tablefigure4(&table, &run.cuts, im);
        // When no table or figure is found, the text pass still runs over the record with an empty
        // table segment.
        if (rc != 0 && !nothingFound(rc)) {
            Free_Segment4_Result(&table);
            return rc;
        }
        rc = textSegment(run, table, record, &text);
        if (rc != 0) {
            Free_Segment4_Result(&table);
            return rc;
        }
        // The next work list copies the inner areas it needs, so the table segment can then be
        // handed over whole. After both appends succeed the run owns the two segments; if either
        // fails they are still local and are released here.
        if (!appendNextWork(run, table, record) || !appendSegments(run, text, table)) {
            Free_Segment4_Result(&table);
            run.freeText(&text);
            return VUMOOCR_ERR_REQ_NOMEMORY;
        }
    }
    return 0;
}

// Work area, levels, merge and page image, shared by both variants.
uint32_t segment4(Run& run, VUMOOCR_SEGMENT4_RESULT* result, int32_t margin) {
    const VUMOOCR_AREA& a = run.image.area;
    const int32_t w = a.right - a.left + 1, h = a.bottom - a.top + 1;
    // The margin is dropped on both axes unless it leaves more than one pixel each way. With
    // margin 10 a height of 21 fails (21 < 21) and the full area is used, while a height of 22
    // passes and leaves 2 rows.
    if (!(2 * margin + 1 < w && 2 * margin + 1 < h)) margin = 0;
    VUMOOCR_CELL4 first{};
    first.area = VUMOOCR_AREA{uint16_t(a.left + margin), uint16_t(a.top + margin), uint16_t(a.right - margin),
                              uint16_t(a.bottom - margin)};
    const VUMOOCR_AREA& s = first.area;
    // Only the low 15 bits of the field are taken as the count, the same reading as in
    // ocr_tablefigure4.
    const int32_t excluded = run.image.outAreas ? (run.image.outAreaCount & 0x7FFF) : 0;
    if (excluded > 0) {
        first.inner = allocArray<VUMOOCR_AREA>(excluded);
        if (!first.inner) return VUMOOCR_ERR_REQ_NOMEMORY;
        for (int32_t i = 0; i < excluded; ++i) {
            const VUMOOCR_AREA& o = run.image.outAreas[i];
            // Rectangles wholly outside the work area must be skipped before clamping, which would
            // turn them into strips on its edge: with an area from 10 to 89, a span of 0 to 5
            // would become 10 to 10. A span of 0 to 20 is clipped to 10 to 20.
            if (o.left > s.right || o.right < s.left || o.top > s.bottom || o.bottom < s.top) continue;
            first.inner[first.innerCount++] =
                VUMOOCR_AREA{std::clamp(o.left, s.left, s.right), std::clamp(o.top, s.top, s.bottom),
                             std::clamp(o.right, s.left, s.right), std::clamp(o.bottom, s.top, s.bottom)};
        }
    }
    run.current = allocArray<VUMOOCR_CELL4>(1);
    if (!run.current) {
        GR_FREE(first.inner);
        return VUMOOCR_ERR_REQ_NOMEMORY;
    }
    // From here the work list owns first.inner, and the list's release frees it.
    run.current[0] = first;
    run.currentCount = 1;
    KK_CUTIMAGELIST_initialize(&run.cuts);

    int32_t level = 0;
    // A maxDepth of 1 searches just the work area and 2 adds the cells of its tables. Zero or a
    // negative value goes on until a level queues no new cells.
    for (;;) {
        if (run.maxDepth != 0) ++level;
        if (const uint32_t rc = runLevel(run)) {
            run.freeAll();
            return rc;
        }
        if (run.nextCount == 0 || (run.maxDepth > 0 && level >= run.maxDepth)) break;
        Free_Cell4(run.current, run.currentCount);
        // Hands the list over. Next must be cleared, or the coming level would append to the
        // records it is reading and both pointers would free the same block.
        run.current = run.next;
        run.currentCount = run.nextCount;
        run.next = nullptr;
        run.nextCount = 0;
    }
    Free_Cell4(run.current, run.currentCount);
    // When the depth limit ended the loop, next still holds cells that will not be searched.
    Free_Cell4(run.next, run.nextCount);
    run.current = run.next = nullptr;
    run.currentCount = run.nextCount = 0;

    // Runs once, after all text passes have had the flags, on the segment of the first work
    // record, which covers the whole work area.
    if (run.emf && run.segments > 0) {
        int32_t rc = check_list_emf(run.chars, run.charCount, run.flags, &run.text[0]);
        if (rc != 0) {
            run.freeAll();
            return errorWord(rc, VUMOOCR_ERR_REQUEST);
        }
    }
    if (!mergeRecursiveResult4(result, run.text, run.table, run.segments)) {
        run.freeAll();
        *result = VUMOOCR_SEGMENT4_RESULT{};
        return VUMOOCR_ERR_REQ_NOMEMORY;
    }
    // The image is made only if a table pass recorded a cut, and it must be made before the work
    // release below destroys the list.
    const bool pasted = run.cuts.count >= 1;
    if (pasted) result->image = KK_CUTIMAGELIST_getImage(&run.cuts, &run.image);
    // The merge moved the domains' owned blocks into the result: the segments keep only arrays.
    Free_Segment4Work(run.text, run.table, run.segments, nullptr, 0, nullptr, 0, &run.cuts);
    run.text = run.table = nullptr;
    run.segments = 0;
    // Cuts without an image mean that memory ran out, and then the merged result is given up as
    // well.
    if (!pasted || result->image) return 0;
    run.freeText(result);
    return VUMOOCR_ERR_REQ_NOMEMORY;
}

void freeCellsOf(VUMOOCR_SEGMENT4_RESULT* r) {
    if (r->cells && r->cellCount > 0)
        Free_Cell4(r->cells, r->cellCount);
    else
        GR_FREE(r->cells);
}

// The cell, line and corner pointers inside the domains point into the arrays of the same result,
// so only the arrays are freed. Zeroing the struct leaves no stale pointers or counts behind.
void freeResult(VUMOOCR_SEGMENT4_RESULT* r, bool emf) {
    if (!r) return;
    if (emf)
        Free_domain4_emf(r->domains, r->domainCount);
    else
        GR_FREE(r->domains);
    freeCellsOf(r);
    GR_FREE(r->lines);
    GR_FREE(r->corners);
    if (r->image) KK_CUTIMAGELIST_freeImage(r->image);
    std::memset(r, 0, sizeof *r);
}

} // namespace

extern "C" {

// ---- Release -------------------------------------------------------------------------------------

void Free_Cell4(VUMOOCR_CELL4* cells, int32_t count) {
    // A block with a count of zero is not freed here; freeCellsOf and Free_Segment4Work handle
    // that case with a plain GR_FREE.
    if (!cells || count <= 0) return;
    for (int32_t i = 0; i < count; ++i)
        GR_FREE(cells[i].inner);
    GR_FREE(cells);
}

void Free_domain4_emf(VUMOOCR_DOMAIN4* domains, int32_t count) {
    for (int32_t i = 0; domains && i < count; ++i)
        GR_FREE(domains[i].chars);
    GR_FREE(domains);
}

void Free_Segment4_Result(VUMOOCR_SEGMENT4_RESULT* r) {
    freeResult(r, false);
}

void Free_Segment4_emf_Result(VUMOOCR_SEGMENT4_RESULT* r) {
    freeResult(r, true);
}

// The first count covers both segment arrays, either of which may be null. The cell lists have
// counts of their own.
void Free_Segment4Work(VUMOOCR_SEGMENT4_RESULT* text, VUMOOCR_SEGMENT4_RESULT* table, int32_t count,
                       VUMOOCR_CELL4* list1, int32_t count1, VUMOOCR_CELL4* list2, int32_t count2,
                       KK_CUTIMAGELIST* cuts) {
    for (int32_t i = 0; i < count; ++i) {
        if (text) Free_Segment4_Result(&text[i]);
        if (table) Free_Segment4_Result(&table[i]);
    }
    GR_FREE(text);
    GR_FREE(table);
    if (count1 > 0)
        Free_Cell4(list1, count1);
    else
        GR_FREE(list1);
    if (count2 > 0)
        Free_Cell4(list2, count2);
    else
        GR_FREE(list2);
    if (cuts) KK_CUTIMAGELIST_destroy(cuts);
}

// Releases the text segments together with their characters, then passes null for them so that the
// shared release deals only with the rest.
void Free_Segment4Work_emf(VUMOOCR_SEGMENT4_RESULT* text, VUMOOCR_SEGMENT4_RESULT* table, int32_t count,
                           VUMOOCR_CELL4* list1, int32_t count1, VUMOOCR_CELL4* list2, int32_t count2,
                           KK_CUTIMAGELIST* cuts) {
    for (int32_t i = 0; text && i < count; ++i)
        Free_Segment4_emf_Result(&text[i]);
    GR_FREE(text);
    Free_Segment4Work(nullptr, table, count, list1, count1, list2, count2, cuts);
}

uint32_t ocr_free_segment4_result(VUMOOCR_SEGMENT4_RESULT* r) {
    Free_Segment4_Result(r);
    return 0;
}

uint32_t ocr_free_segment4_emf_result(VUMOOCR_SEGMENT4_RESULT* r) {
    Free_Segment4_emf_Result(r);
    return 0;
}

// ---- Links and merge ------------------------------------------------------------------------------

void convertLinkNumber(VUMOOCR_CELL4* cell, int32_t lineBase, int32_t cellBase) {
    for (int32_t& l : cell->lines)
        if (l > 0) l += lineBase;
    for (int32_t& c : cell->rowHeaders)
        if (c > 0) c += cellBase;
    for (int32_t& c : cell->columnHeaders)
        if (c > 0) c += cellBase;
}

// Keeps each pointer's distance from the start of its source array: a domain at s->cells + 5 with
// cellIndex 40 gets out->cells + 45. Other members are copied as they stand, so an emf domain's
// characters are shared by source and result until one side gives them up.
void appendDomain4(VUMOOCR_SEGMENT4_RESULT* out, int32_t domainIndex, int32_t cellIndex, int32_t lineIndex,
                   int32_t cornerIndex, const VUMOOCR_SEGMENT4_RESULT* s) {
    for (int32_t i = 0; s->domains && i < s->domainCount; ++i) {
        VUMOOCR_DOMAIN4 d = s->domains[i];
        d.cells = d.cells && s->cells ? out->cells + cellIndex + (d.cells - s->cells) : nullptr;
        d.lines = d.lines && s->lines ? out->lines + lineIndex + (d.lines - s->lines) : nullptr;
        d.corners = d.corners && s->corners ? out->corners + cornerIndex + (d.corners - s->corners) : nullptr;
        out->domains[domainIndex + i] = d;
    }
}

// Returns the next free index, or -1 when memory runs out.
int32_t appendCell4(VUMOOCR_CELL4* cells, int32_t cellIndex, int32_t lineIndex, const VUMOOCR_CELL4* source,
                    int32_t count) {
    for (int32_t i = 0; source && i < count; ++i) {
        VUMOOCR_CELL4& c = cells[cellIndex];
        c = source[i];
        // Cleared first, so that a failed copy does not leave the result pointing at the source's
        // block.
        c.inner = nullptr;
        // Index and i advance together, so the difference is always the start of this batch:
        // starting at 20, the fourth cell gives 23 - 3 = 20.
        convertLinkNumber(&c, lineIndex, cellIndex - i);
        if (!copyAreas(source[i].inner, source[i].innerCount, &c.inner)) {
            c.innerCount = 0;
            return -1;
        }
        if (!c.inner) c.innerCount = 0;
        ++cellIndex;
    }
    return cellIndex;
}

// Returns 1, or 0 when memory runs out or a total exceeds the limit. The sources are not changed,
// so the caller still has to release their arrays after either outcome.
int32_t mergeRecursiveResult4(VUMOOCR_SEGMENT4_RESULT* out, const VUMOOCR_SEGMENT4_RESULT* text,
                              const VUMOOCR_SEGMENT4_RESULT* table, int32_t count) {
    *out = VUMOOCR_SEGMENT4_RESULT{};
    if (count <= 0) return 1;
    // Summed in 64 bits, so that the limit check sees the true totals.
    int64_t domains = 0, cells = 0, lines = 0, corners = 0;
    for (int32_t k = 0; k < count; ++k)
        for (const VUMOOCR_SEGMENT4_RESULT* s : {&text[k], &table[k]}) {
            domains += s->domainCount;
            cells += s->cellCount;
            lines += s->lineCount;
            corners += s->cornerCount;
        }
    if (domains > kMaxCount || cells > kMaxCount || lines > kMaxCount || corners > kMaxCount) return 0;
    out->domains = allocArray<VUMOOCR_DOMAIN4>(int32_t(domains));
    out->cells = allocArray<VUMOOCR_CELL4>(int32_t(cells));
    out->lines = allocArray<VUMOOCR_RULEDLINE4>(int32_t(lines));
    out->corners = allocArray<VUMOOCR_CORNER4>(int32_t(corners));
    // A null array is a failure only if something was to be stored in it.
    if ((domains && !out->domains) || (cells && !out->cells) || (lines && !out->lines) ||
        (corners && !out->corners)) {
        GR_FREE(out->domains);
        GR_FREE(out->cells);
        GR_FREE(out->lines);
        GR_FREE(out->corners);
        *out = VUMOOCR_SEGMENT4_RESULT{};
        return 0;
    }
    int32_t d = 0, c = 0, l = 0, r = 0;
    for (int32_t k = 0; k < count; ++k) {
        const VUMOOCR_SEGMENT4_RESULT* pair[2] = {&text[k], &table[k]};
        // Domains first, pointing at where their cells, lines and corners land below.
        int32_t cc = c, ll = l, rr = r;
        // The offsets advance text first and table second, the same order in which the loop below
        // copies the cells, lines and corners. Any difference would make the domains point at the
        // wrong elements.
        for (const VUMOOCR_SEGMENT4_RESULT* s : pair) {
            appendDomain4(out, d, cc, ll, rr, s);
            d += s->domainCount;
            cc += s->cellCount;
            ll += s->lineCount;
            rr += s->cornerCount;
        }
        for (const VUMOOCR_SEGMENT4_RESULT* s : pair) {
            const int32_t n = appendCell4(out->cells, c, l, s->cells, s->cellCount);
            if (n < 0) {
                // Covers the cells of this source that were already copied. The array began
                // zeroed, so cells not reached have a null inner pointer. The plain release is
                // needed here even for emf data, because the characters still belong to the source
                // segments, which the caller frees.
                out->cellCount = uint16_t(c + s->cellCount);
                Free_Segment4_Result(out);
                return 0;
            }
            c = n;
            // Lines and corners need no rebasing, so their blocks are copied whole.
            if (s->lines && s->lineCount > 0)
                std::memcpy(out->lines + l, s->lines, sizeof(VUMOOCR_RULEDLINE4) * size_t(s->lineCount));
            l += s->lineCount;
            if (s->corners && s->cornerCount > 0)
                std::memcpy(out->corners + r, s->corners, sizeof(VUMOOCR_CORNER4) * size_t(s->cornerCount));
            r += s->cornerCount;
        }
    }
    out->domainCount = uint16_t(d);
    out->cellCount = uint16_t(c);
    out->lineCount = uint16_t(l);
    out->cornerCount = uint16_t(r);
    return 1;
}

// ---- Tables and figures -----------------------------------------------------------------------------

void FreeTableFrameArray(TableFrameArray* frames) {
    if (!frames) return;
    for (int32_t i = 0; frames->entries && i < frames->count; ++i)
        FreeTableFrame4(frames->entries[i].count, frames->entries[i].frames);
    GR_FREE(frames->entries);
    *frames = TableFrameArray{};
}

// Fills the arrays that doc_tablefigure4 sized beforehand, with one extra cell, line and corner
// slot per table for the end entries. Returns the next free domain index, or -1 when memory runs
// out.
int32_t GetTableResult4(const TableFrameArray* frames, VUMOOCR_SEGMENT4_RESULT* seg, int32_t domainIndex,
                        int32_t dx, int32_t dy) {
    int32_t c = 0, l = 0, r = 0;
    for (int32_t e = 0; e < frames->count; ++e) {
        const TableFrameEntry4& entry = frames->entries[e];
        // The bases are fixed for a whole entry, so all its frames shift their link numbers
        // equally. End entries occupy slots too: if the first entry is one frame of 4 cells, it
        // takes 5 slots, and cell link 2 in the second entry becomes 7.
        const int32_t lineBase = l, cellBase = c;
        for (int32_t f = 0; f < entry.count; ++f) {
            const TABLEFRAME4& t = entry.frames[f];
            VUMOOCR_DOMAIN4& d = seg->domains[domainIndex++];
            d = VUMOOCR_DOMAIN4{};
            d.kind = VUMOOCR_DOMAIN4_TABLE;
            d.area = t.area;
            moveArea(d.area, dx, dy);
            d.attribute1 = 3;
            // The arrays fill strictly in sequence, so the current positions are where this
            // table's elements will start.
            d.cells = seg->cells + c;
            d.lines = seg->lines + l;
            d.corners = seg->corners + r;
            for (int32_t i = 0; i < t.cellCount; ++i) {
                VUMOOCR_CELL4& cell = seg->cells[c++];
                cell = t.cells[i];
                cell.inner = nullptr;
                convertLinkNumber(&cell, lineBase, cellBase);
                if (t.cells[i].inner && t.cells[i].innerCount > 0) {
                    if (!copyAreas(t.cells[i].inner, t.cells[i].innerCount, &cell.inner)) {
                        cell.innerCount = 0;
                        return -1;
                    }
                    // The copied inner areas, like the cell's own areas below, go from cut-out to
                    // page coordinates.
                    for (int32_t j = 0; j < cell.innerCount; ++j)
                        moveArea(cell.inner[j], dx, dy);
                } else {
                    cell.innerCount = 0;
                }
                moveArea(cell.area2, dx, dy);
                moveArea(cell.area, dx, dy);
            }
            seg->cells[c++] = terminatorCell();
            for (int32_t i = 0; i < t.lineCount; ++i) {
                VUMOOCR_RULEDLINE4& line = seg->lines[l++];
                line = t.lines[i];
                moveSegment(line.segment, dx, dy);
            }
            seg->lines[l++] = terminatorLine();
            for (int32_t i = 0; i < t.cornerCount; ++i) {
                VUMOOCR_CORNER4& corner = seg->corners[r++];
                corner = t.corners[i];
                moveArea(corner.area, dx, dy);
                for (VUMOOCR_AREA& arm : corner.arms)
                    moveSegment(arm, dx, dy);
            }
            seg->corners[r++] = terminatorCorner();
        }
    }
    return domainIndex;
}

// Finds candidate areas, tries each for table frames and tags it. On success the caller owns the
// candidates and frames, with frames entry i belonging to candidate i. On failure *candidates is
// null and *frames is empty, but the separators may be filled and are the caller's to free.
int32_t ExtractTableFigureSeparetor4(LB* labels, uint16_t labelCount, const uint8_t* rows,
                                     int32_t strideWidth, KeisenList* separators, AreaRec** candidates,
                                     int32_t* candidateCount, int32_t height, int32_t resolution,
                                     TableFrameArray* frames, int32_t offsetX, int32_t offsetY,
                                     KK_CUTIMAGELIST* cuts, int32_t areaPercent) {
    *candidates = nullptr;
    *candidateCount = 0;
    *separators = KeisenList{0, nullptr};
    *frames = TableFrameArray{};
    uint16_t* histogram = nullptr;
    int largest = 0, peak = 0;
    if (size_histo_side(labels, labelCount, &histogram, &largest, &peak)) return 1;
    int lower = 0, upper = 0, error = 0;
    int t = histogram ? most_freq3(histogram, largest, peak, &lower, &upper, &error) : 0;
    GR_FREE(histogram);
    const bool found = t > 0 && error == 0;
    // A usable frequent size is raised to at least 40 before it serves as a threshold; otherwise
    // the value goes on unchanged.
    if (found) t = std::max(t, 40);
    error = 0;
    AreaRec* areas = nullptr;
    const int n =
        area_discretion(labels, largest, labelCount, t, areaPercent, &areas, separators, resolution, &error);
    if (error == 1) return 1;
    // No candidates is a success, and separators found on the way remain available.
    if (n <= 0) {
        GR_FREE(areas);
        return 0;
    }
    frames->entries = allocArray<TableFrameEntry4>(n);
    if (!frames->entries) {
        GR_FREE(areas);
        return 1;
    }
    frames->count = n;
    // The least side of a figure, six times the frequent size: 50 gives 300.
    const int figureSide = t == largest ? 240 : 6 * t;
    for (int i = 0; i < n; ++i) {
        AreaRec& a = areas[i];
        TableFrameEntry4& e = frames->entries[i];
        const int32_t rc =
            GetTableFrame4(rows, strideWidth, height, resolution, VUMOOCR_AREA{a.xs, a.ys, a.xe, a.ye},
                           &e.count, &e.frames, 0, offsetX, offsetY, cuts);
        // Codes 3 and 8 mean only that this candidate has no table; its entry is emptied and the
        // loop goes on. Other codes end the whole extraction.
        if (rc != 0 && rc != 3 && rc != 8) {
            GR_FREE(areas);
            FreeTableFrameArray(frames);
            return rc;
        }
        if (rc != 0) e = TableFrameEntry4{};
        // Tag 1 marks a table, 0 a figure and 2 a candidate that is dropped later. With a least
        // side of 300, an area of 500 by 200 without a table gets 2, since both sides must reach
        // it.
        const int w = a.xe - a.xs + 1, h = a.ye - a.ys + 1;
        if (e.count > 0)
            a.tag = 1;
        else
            a.tag = (w >= figureSide && h >= figureSide) ? 0 : 2;
    }
    *candidates = areas;
    *candidateCount = n;
    return 0;
}

// Returns 0 with seg filled, 8 when there is nothing to report, 1 when memory runs out, or the
// code of a failed pass. The offsets lead from the cut-out to the page.
int32_t doc_tablefigure4(const uint8_t* rows, int32_t strideWidth, int32_t height, const LB* labels,
                         int32_t labelCount, int32_t resolution, int32_t offsetX, int32_t offsetY,
                         VUMOOCR_SEGMENT4_RESULT* seg, KK_CUTIMAGELIST* cuts, int32_t areaPercent) {
    // Size threshold: keep at most 65535 labels, never those of 3 x 3 pixels or less.
    int32_t classes[10] = {};
    // The difference of the edges is one less than the side in pixels, so a box 3 pixels wide has
    // size 2.
    auto sizeOf = [](const LB& b) { return std::max(int(b.xe) - int(b.xs), int(b.ye) - int(b.ys)); };
    for (int32_t i = 0; i < labelCount; ++i) {
        const int s = sizeOf(labels[i]);
        if (s >= 0) ++classes[std::min(s, 9)];
    }
    int threshold = 0;
    // Adds up classes from the largest down until they exceed 65535, and then keeps only labels
    // above that class. With 30000 labels in class 9, 20000 in 8 and 25000 in 7, the sum reaches
    // 75000 at 7, so sizes above 7 stay: 50000 labels.
    for (int s = 9, acc = 0; s >= 0; --s) {
        acc += classes[s];
        if (acc > 65535) {
            threshold = s;
            break;
        }
    }
    threshold = std::max(threshold, 2);
    int kept = 0;
    for (int32_t i = 0; i < labelCount; ++i)
        if (sizeOf(labels[i]) > threshold) ++kept;
    if (kept == 0) return 8;
    auto* copy = static_cast<LB*>(GR_MALLOC(sizeof(LB) * size_t(kept)));
    if (!copy) return 1;
    int count = 0;
    // The count is still checked, because class 9 pools all larger sizes and may exceed the limit
    // by itself; the passes below take the count in 16 bits.
    for (int32_t i = 0; i < labelCount && count < 65535; ++i)
        if (sizeOf(labels[i]) > threshold) copy[count++] = labels[i];

    int frequent = 0;
    {
        uint16_t* histogram = nullptr;
        int largest = 0, peak = 0, lower = 0, upper = 0, error = 0;
        if (size_histo_LB(copy, uint16_t(count), &histogram, &largest, &peak, 1)) {
            GR_FREE(copy);
            return 1;
        }
        frequent = most_freq3(histogram, largest, peak, &lower, &upper, &error);
        GR_FREE(histogram);
    }
    LB* underlines = nullptr;
    int underlineCount = 0;
    // The label copy and its count go in by address, and the steps below use what the call leaves
    // in them.
    if (const int rc = rm_underline_rect(&copy, &count, frequent, &underlines, &underlineCount)) {
        GR_FREE(copy);
        GR_FREE(underlines);
        return rc;
    }
    LB* nested = nullptr;
    uint16_t nestedCount = 0;
    int rc = GetIntegLabels(copy, uint16_t(count), &nested, &nestedCount);
    GR_FREE(copy);
    copy = nullptr;
    if (rc != 0) {
        GR_FREE(underlines);
        return rc;
    }
    KeisenList separators{0, nullptr};
    AreaRec* candidates = nullptr;
    int32_t candidateCount = 0;
    TableFrameArray frames{};
    rc = ExtractTableFigureSeparetor4(nested, nestedCount, rows, strideWidth, &separators, &candidates,
                                      &candidateCount, height, resolution, &frames, offsetX, offsetY, cuts,
                                      areaPercent);
    if (rc != 0) {
        Free_tablefigure(nullptr, underlines, nested, separators.lines, nullptr, nullptr);
        GR_FREE(candidates);
        return rc;
    }
    // Sorting into the layer: tabled candidates, figures, separators and underline rectangles.
    AreaSet areas{};
    int tabled = 0, figures = 0;
    // Counted first to size the two arrays. Candidates with tag 2 go into neither.
    for (int32_t i = 0; i < candidateCount; ++i) {
        if (candidates[i].tag == 1) ++tabled;
        if (candidates[i].tag == 0) ++figures;
    }
    AreaEntry& te = areas.entry[AREA_TABLES];
    AreaEntry& fe = areas.entry[AREA_FIGURES];
    te.areas = allocArray<AreaRec>(tabled);
    fe.areas = allocArray<AreaRec>(figures);
    TableFigureLayer layer;
    InitTableFigureLayer(&layer);
    Elemset all;
    InitElemset(&all);
    // Captures by reference, so it frees whatever the working structures hold at the moment it is
    // called. Every exit from here on has to run it, or the closure copied from it, once.
    auto cleanup = [&] {
        Free_tablefigure(nullptr, underlines, nested, separators.lines, &areas, &all);
        GR_FREE(candidates);
        DeleteTableFigureLayer(&layer);
        FreeTableFrameArray(&frames);
    };
    if ((tabled && !te.areas) || (figures && !fe.areas)) {
        cleanup();
        return 1;
    }
    for (int32_t i = 0; i < candidateCount; ++i) {
        if (candidates[i].tag == 1) te.areas[te.count++] = candidates[i];
        if (candidates[i].tag == 0) fe.areas[fe.count++] = candidates[i];
    }
    // The set of all elements and each of the layer's sets own elements of their own.
    if (big2etc(&areas, &separators, underlines, uint16_t(underlineCount), &all,
                &layer.sets[TF_LAYER_FIGURES], &layer.sets[TF_LAYER_TABLES],
                &layer.sets[TF_LAYER_RULED_LINES], &layer.sets[TF_LAYER_FRAMES],
                &layer.sets[TF_LAYER_UNDERLINES], strideWidth, height)) {
        cleanup();
        return 1;
    }
    int32_t tables = 0, cells = 0, lines = 0, corners = 0;
    // One more cell, line and corner per table makes room for the end entries: two tables of 4 and
    // 6 cells need 12 slots.
    for (int32_t e = 0; e < frames.count; ++e)
        for (int32_t f = 0; f < frames.entries[e].count; ++f) {
            const TABLEFRAME4& t = frames.entries[e].frames[f];
            ++tables;
            cells += t.cellCount + 1;
            lines += t.lineCount + 1;
            corners += t.cornerCount + 1;
        }
    const Elemset& fs = layer.sets[TF_LAYER_FIGURES];
    const Elemset& us = layer.sets[TF_LAYER_UNDERLINES];
    const Elemset& ss = layer.sets[TF_LAYER_RULED_LINES];
    // Table domains are counted from the extracted frames, not from the layer's table set.
    const int32_t domains = tables + fs.count + us.count + ss.count;
    auto release = cleanup;
    if (domains == 0) {
        release();
        return 8;
    }
    if (domains > kMaxCount || cells > kMaxCount || lines > kMaxCount || corners > kMaxCount) {
        release();
        return 1;
    }
    seg->domains = allocArray<VUMOOCR_DOMAIN4>(domains);
    if (tables > 0) {
        seg->cells = allocArray<VUMOOCR_CELL4>(cells);
        seg->lines = allocArray<VUMOOCR_RULEDLINE4>(lines);
        seg->corners = allocArray<VUMOOCR_CORNER4>(corners);
    }
    if (!seg->domains || (tables > 0 && (!seg->cells || !seg->lines || !seg->corners))) {
        Free_Segment4_Result(seg);
        release();
        return 1;
    }
    seg->domainCount = uint16_t(domains);
    int32_t d = 0;
    if (tables > 0) {
        // The counts are set before filling, so that a release after a failure reaches the inner
        // areas copied so far; cells not yet filled are zeroed.
        seg->cellCount = uint16_t(cells);
        seg->lineCount = uint16_t(lines);
        seg->cornerCount = uint16_t(corners);
        d = GetTableResult4(&frames, seg, 0, offsetX, offsetY);
        if (d < 0) {
            Free_Segment4_Result(seg);
            release();
            return 1;
        }
    }
    // Goes on at index d, behind the tables. In a separator set the kind argument is ignored: a
    // horizontal rule becomes a SEPARATOR and any other element a SEPARATOR2.
    auto addElements = [&](const Elemset& set, bool separatorSet, uint16_t kind) {
        for (uint16_t i = 0; i < set.count; ++i) {
            const Element* e = set.items[i];
            VUMOOCR_DOMAIN4& dm = seg->domains[d++];
            dm = VUMOOCR_DOMAIN4{};
            dm.kind = separatorSet
                          ? (e->kind == ELEM_RULE_H ? VUMOOCR_DOMAIN4_SEPARATOR : VUMOOCR_DOMAIN4_SEPARATOR2)
                          : kind;
            dm.area = VUMOOCR_AREA{e->xs, e->ys, e->xe, e->ye};
            moveArea(dm.area, offsetX, offsetY);
            dm.attribute1 = 3;
        }
    };
    // The sets added here are the ones counted into domains, so the array is filled exactly. The
    // order in the result is tables, figures, underlines, ruled lines.
    addElements(fs, false, VUMOOCR_DOMAIN4_FIGURE);
    addElements(us, false, VUMOOCR_DOMAIN4_SEPARATOR);
    addElements(ss, true, 0);
    release();
    return 0;
}

// Runs the table and figure pass on one image area and appends its cut pieces to cuts. The
// resulting domains are in page coordinates.
uint32_t ocr_tablefigure4(VUMOOCR_SEGMENT4_RESULT* seg, KK_CUTIMAGELIST* cuts, VUMOOCR_IMAGE image) {
    int32_t code = PrmChkTableFigure(seg, image);
    if (code != 0) return VUMOOCR_ERR_REQUEST | uint32_t(code);
    *seg = VUMOOCR_SEGMENT4_RESULT{};
    uint8_t* start = nullptr;
    int32_t width = 0, height = 0, imageWidth = 0, rowBytes = 0;
    GetCutImageInfo(&start, &width, &height, &imageWidth, &rowBytes, &image);
    uint8_t* copy = nullptr;
    const uint8_t* rows = start;
    // Exclusions are painted out in a private copy, because the caller's page must stay unchanged
    // for the other passes.
    if (image.outAreas && (image.outAreaCount & 0x7FFF) > 0) {
        // The cut-out's rows; the last one ends where the page's last byte of that row does.
        const size_t bytes = size_t(height) * size_t(rowBytes);
        copy = static_cast<uint8_t*>(GR_CALLOC(bytes, 1));
        if (!copy) return VUMOOCR_ERR_NOMEMORY;
        // The start lies left / 8 bytes into its row, so a full-size copy could run past the page.
        // With 100-byte rows, height 10 and left 80, 990 bytes are copied and the last 10 stay
        // zero.
        std::memcpy(copy, start, bytes - size_t(image.area.left / 8));
        DrawWhiteOutArea(copy, rowBytes, image);
        rows = copy;
    }
    LB* labels = nullptr;
    int labelCount = 0;
    // Only the area's own pixels: the bytes at its left and right edges also hold pixels of the
    // neighbouring areas (the rules around a cell), which would otherwise count as its components.
    const LB_CLIP clip{image.area.left, image.area.top, image.area.right, image.area.bottom};
    code = GetLabelDataINTextension(&labels, &labelCount, rows, width, height, rowBytes, nullptr, nullptr,
                                    &clip);
    if (code != 0) {
        GR_FREE(labels);
        GR_FREE(copy);
        return VUMOOCR_ERR_REQUEST | uint32_t(code);
    }
    // The rows begin at a byte boundary, so the horizontal offset is rounded down to match: left
    // 13 gives 8.
    code = doc_tablefigure4(rows, rowBytes * 8, height, labels, labelCount, image.resolution,
                            image.area.left & ~7, image.area.top, seg, cuts, 50);
    GR_FREE(labels);
    GR_FREE(copy);
    if (code == 0) return 0;
    // Code 8 becomes 0x40008, which nothingFound recognizes by its low half; code 1 becomes the
    // memory error.
    return code == 1 ? VUMOOCR_ERR_NOMEMORY : (0x40000u | uint32_t(code));
}

// ---- Entries ----------------------------------------------------------------------------------------

uint32_t ocr_segment4(uint8_t mode, int32_t maxDepth, int32_t withText, VUMOOCR_SEGMENT4_RESULT* result,
                      int32_t margin, VUMOOCR_IMAGE image) {
    // Checked before the result is cleared, since clearing writes through the pointer.
    int32_t code = PrmChkTableFigure(result, image);
    if (code != 0) return MakeErrCode(&code, VUMOOCR_ERR_REQUEST);
    *result = VUMOOCR_SEGMENT4_RESULT{};
    Run run;
    run.mode = mode;
    run.maxDepth = maxDepth;
    run.withText = withText;
    run.image = image;
    return segment4(run, result, margin);
}

uint32_t ocr_segment4_emf(const VUMOOCR_CHAR* chars, int32_t charCount, uint8_t mode, int32_t maxDepth,
                          int32_t withText, VUMOOCR_SEGMENT4_RESULT* result, VUMOOCR_IMAGE image) {
    int32_t code = PrmChkTableFigure(result, image);
    if (code != 0) return MakeErrCode(&code, VUMOOCR_ERR_REQUEST);
    *result = VUMOOCR_SEGMENT4_RESULT{};
    Run run;
    run.emf = true;
    run.chars = chars;
    // Without a character array the count is forced to zero, and no flags are allocated.
    run.charCount = chars ? std::max(charCount, 0) : 0;
    if (run.charCount > 0) {
        run.flags = static_cast<int32_t*>(GR_CALLOC(size_t(run.charCount), sizeof(int32_t)));
        if (!run.flags) return VUMOOCR_ERR_REQ_NOMEMORY;
    }
    run.mode = mode;
    run.maxDepth = maxDepth;
    run.withText = withText;
    run.image = image;
    const uint32_t rc = segment4(run, result, 10);
    // Freed here on success and failure alike, because the run's own release does not cover the
    // flags.
    GR_FREE(run.flags);
    return rc;
}

// Tests only the centre of the inner area, borders included. A span of 10 to 21 has its centre at
// 15.5, so an outer area ending at 16 contains it and one ending at 15 does not.
int32_t contain_area_emf(const VUMOOCR_AREA* outer, const VUMOOCR_AREA* inner) {
    const double cx = inner->left + (inner->right - inner->left) * 0.5;
    const double cy = inner->top + (inner->bottom - inner->top) * 0.5;
    return outer->left <= cx && cx <= outer->right && outer->top <= cy && cy <= outer->bottom ? 1 : 0;
}

// Areas that partly overlap still count as apart when the centre lies outside.
int32_t apart_area_emf(const VUMOOCR_AREA* outer, const VUMOOCR_AREA* inner) {
    return contain_area_emf(outer, inner) ? 0 : 1;
}

// Uses a fixed margin of 10, while the forVOLM entry lets the caller choose it.
uint32_t vumo_ocr_segment4(uint8_t mode, int32_t maxDepth, int32_t withText, VUMOOCR_SEGMENT4_RESULT* result,
                           VUMOOCR_IMAGE image) {
    return ocr_segment4(mode, maxDepth, withText, result, 10, image);
}

uint32_t vumo_ocr_segment4_forVOLM(uint8_t mode, int32_t maxDepth, int32_t withText,
                                   VUMOOCR_SEGMENT4_RESULT* result, int32_t margin, VUMOOCR_IMAGE image) {
    return ocr_segment4(mode, maxDepth, withText, result, margin, image);
}

uint32_t vumo_ocr_segment4_emf(const VUMOOCR_CHAR* chars, int32_t charCount, uint8_t mode, int32_t maxDepth,
                               int32_t withText, VUMOOCR_SEGMENT4_RESULT* result, VUMOOCR_IMAGE image) {
    return ocr_segment4_emf(chars, charCount, mode, maxDepth, withText, result, image);
}

uint32_t vumo_ocr_free_segment4_result(VUMOOCR_SEGMENT4_RESULT* result) {
    return ocr_free_segment4_result(result);
}

// Results of the emf entry must come here, because the plain release would not free the characters
// owned by their domains.
uint32_t vumo_ocr_free_segment4_emf_result(VUMOOCR_SEGMENT4_RESULT* result) {
    return ocr_free_segment4_emf_result(result);
}

} // extern "C"
