// Result hand-out: the held result of the calling thread is copied once into the caller's arrays,
// truncated with end records when they are too small, and its links become pointers into them.
#include "api/Results.h"

#include "api/Engine.h"
#include "api/ThreadData.h"
#include "glyphread/Memory.h"

#include <cstring>
#include <initializer_list>

namespace {

// Hands the calling thread's held records to the caller and also builds, shifts, merges and frees
// such records. In vumo_ocr_result the Get functions copy first and may lower the counts; one Set
// function then walks the copied records in order, giving each slot that wants data the next run
// up to its end marker. Linking therefore depends on the final counts and on the record order, not
// on addresses from the held side. Foreign pointers are cleared next, and only then is the held
// memory freed. The merge functions work on segmentation results, copying nested entries so that
// each result owns its own.
VUMOOCR_CHAR endChar() {
    VUMOOCR_CHAR c{};
    c.cand[0].code = VUMOOCR_CODE_END;
    c.certainty = 999;
    return c;
}

VUMOOCR_CELL tableEndCell() {
    VUMOOCR_CELL c{};
    c.row = -1;
    c.attribute = 3;
    return c;
}

VUMOOCR_RULEDLINE markerLine(int16_t kind) {
    VUMOOCR_RULEDLINE l{};
    l.kind = kind;
    return l;
}

// The start of every hand-out: nothing held, no array or no room leaves nothing to do, and a list
// that fits is copied whole. False when the caller's array is too small and must be truncated.
template <typename T> bool copyWhenItFits(T* out, uint16_t* count, const T* held, uint16_t heldCount) {
    // The count goes in as the capacity and comes out as the number of records written. A false
    // return guarantees 1 <= capacity < heldCount with the count unchanged, which is what lets the
    // callers copy a full capacity of records.
    if (heldCount == 0 || !out || !held) {
        *count = 0;
        return true;
    }
    const uint16_t cap = *count;
    if (cap == 0) return true;
    if (cap >= heldCount) {
        std::memcpy(out, held, sizeof(T) * heldCount);
        *count = heldCount;
        return true;
    }
    return false;
}

bool isSeparator(uint16_t code) {
    return code == VUMOOCR_CODE_LINE_END || code == VUMOOCR_CODE_CELL_END || code == VUMOOCR_CODE_DOMAIN_END;
}

bool isHeldNone(const void* p) {
    return p == GR_HELD_NONE;
}

// Index just past the next character with `code` from `pos`, or the end of the array.
uint16_t pastNext(const VUMOOCR_RESULT* r, uint16_t pos, uint16_t code) {
    // For the codes A, B, cell end, C and pos 0 the result is 3, the start of the next text. The
    // result never exceeds charCount, so the cast loses nothing.
    for (uint32_t j = pos; j < r->charCount; ++j)
        if (r->chars[j].cand[0].code == code) return static_cast<uint16_t>(j + 1);
    return r->charCount;
}

uint16_t pastNextTableEnd(const VUMOOCR_RESULT* r, uint16_t pos) {
    // Row -1 marks the record that closes a table's cells.
    for (uint32_t j = pos; j < r->cellCount; ++j)
        if (r->cells[j].row == -1) return static_cast<uint16_t>(j + 1);
    return r->cellCount;
}

uint16_t pastNextLineKind(const VUMOOCR_RESULT* r, uint16_t pos, int16_t kind) {
    for (uint32_t j = pos; j < r->lineCount; ++j)
        if (r->lines[j].kind == kind) return static_cast<uint16_t>(j + 1);
    return r->lineCount;
}

// A held line slot (index or -1) as a pointer into the caller's lines.
VUMOOCR_RULEDLINE* lineFromSlot(const VUMOOCR_RESULT* r, const VUMOOCR_RULEDLINE* slot) {
    intptr_t index = reinterpret_cast<intptr_t>(slot);
    if (index < 0 || index >= r->lineCount || !r->lines) return nullptr;
    return &r->lines[index];
}

template <typename T> bool pointsInto(const void* p, const T* base, uint16_t count) {
    if (!p || !base) return false;
    auto a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(base);
    // Compared as integers because the two addresses may belong to unrelated arrays. The remainder
    // test demands the start of a record: with three 20-byte records offset 40 passes, 50 and 60
    // do not.
    return a >= b && a < b + sizeof(T) * count && (a - b) % sizeof(T) == 0;
}

// After linking, no slot may keep an engine-side value: anything that does not point into the
// caller's own arrays becomes null.
void dropForeignPointers(VUMOOCR_RESULT* r) {
    // Needed because vumo_ocr_result frees the held arrays right after this; a slot left over from
    // them would dangle in the caller's result.
    for (uint32_t i = 0; r->domains && i < r->domainCount; ++i) {
        VUMOOCR_DOMAIN& d = r->domains[i];
        if (!pointsInto(d.chars, r->chars, r->charCount)) d.chars = nullptr;
        if (!pointsInto(d.cells, r->cells, r->cellCount)) d.cells = nullptr;
        if (!pointsInto(d.lines, r->lines, r->lineCount)) d.lines = nullptr;
    }
    for (uint32_t i = 0; r->cells && i < r->cellCount; ++i) {
        VUMOOCR_CELL& c = r->cells[i];
        if (!pointsInto(c.chars, r->chars, r->charCount)) c.chars = nullptr;
        if (!pointsInto(c.lines, r->lines, r->lineCount)) c.lines = nullptr;
    }
}

// Links the table domains (and, with texts, the text domains) of kinds 5 and 6, then the cells.
void linkDomainsAndCells(VUMOOCR_RESULT* r, bool withTexts) {
    // The three cursors only move forward. charPos carries over from the domains to the cells, so
    // the texts of the domains must precede the texts of the cells in the character array.
    uint16_t charPos = 0, cellPos = 0, linePos = 0;
    for (uint32_t i = 0; r->domains && i < r->domainCount; ++i) {
        VUMOOCR_DOMAIN& d = r->domains[i];
        if (d.kind == VUMOOCR_DOMAIN_TABLE) {
            // The old slot value serves only as a flag that the domain has cells; the new address
            // comes from the cursor. Once truncation has used up the records, the remaining
            // domains get null.
            if (d.cells && cellPos < r->cellCount) {
                d.cells = &r->cells[cellPos];
                cellPos = pastNextTableEnd(r, cellPos);
            } else {
                d.cells = nullptr;
            }
            if (d.lines && linePos < r->lineCount) {
                d.lines = &r->lines[linePos];
                linePos = pastNextLineKind(r, linePos, VUMOOCR_LINE_TABLE_END);
            } else {
                d.lines = nullptr;
            }
        } else if (d.kind == VUMOOCR_DOMAIN_TEXT || d.kind == VUMOOCR_DOMAIN_TEXT_IN_CELL) {
            if (!withTexts) continue;
            if (d.chars && charPos < r->charCount) {
                d.chars = &r->chars[charPos];
                charPos = pastNext(r, charPos, VUMOOCR_CODE_DOMAIN_END);
            } else {
                d.chars = nullptr;
            }
        } else if (withTexts) {
            // With texts, the first domain of another kind ends this pass, so the table and text
            // domains must stand before it. Without texts, other kinds are just passed over.
            break;
        }
    }
    for (uint32_t i = 0; r->cells && i < r->cellCount; ++i) {
        VUMOOCR_CELL& c = r->cells[i];
        // An end record owns neither text nor lines and must not advance the text cursor.
        if (c.row == -1) {
            c.chars = nullptr;
            c.lines = nullptr;
            continue;
        }
        // Null and GR_HELD_NONE both mean no text here, whereas SetTableResultPointer treats only
        // the latter that way.
        if (c.chars && !isHeldNone(c.chars) && charPos < r->charCount) {
            c.chars = &r->chars[charPos];
            charPos = pastNext(r, charPos, VUMOOCR_CODE_CELL_END);
        } else {
            c.chars = nullptr;
        }
        c.lines = lineFromSlot(r, c.lines);
    }
}

} // namespace

extern "C" {

// Replaces the check code by its error word in place and returns the same word. 0 stays 0 and 1
// becomes the memory error whatever the category; otherwise the two are joined by OR, so category
// 0x100 with code 9 gives 0x109. The category must keep the bits of the code clear.
uint32_t MakeErrCode(int32_t* code, uint32_t category) {
    if (!code) return 0;
    uint32_t word;
    if (*code == 0)
        word = 0;
    else if (*code == 1)
        word = VUMOOCR_ERR_NOMEMORY;
    else
        word = category | static_cast<uint32_t>(*code);
    *code = static_cast<int32_t>(word);
    return word;
}

int32_t AllocResultBuffer(const VUMOOCR_RESULT_SIZE* size, VUMOOCR_RESULT* result) {
    if (!size || !result) return 0;
    // Clearing first lets the fail path release only what this call allocated. It also drops any
    // arrays the result held before, so those must be released by then.
    std::memset(result, 0, sizeof *result);
    if (size->charCount &&
        !(result->chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(size->charCount, sizeof(VUMOOCR_CHAR)))))
        goto fail;
    if (size->cellCount &&
        !(result->cells = static_cast<VUMOOCR_CELL*>(GR_CALLOC(size->cellCount, sizeof(VUMOOCR_CELL)))))
        goto fail;
    if (size->lineCount && !(result->lines = static_cast<VUMOOCR_RULEDLINE*>(
                                 GR_CALLOC(size->lineCount, sizeof(VUMOOCR_RULEDLINE)))))
        goto fail;
    if (size->domainCount && !(result->domains = static_cast<VUMOOCR_DOMAIN*>(
                                   GR_CALLOC(size->domainCount, sizeof(VUMOOCR_DOMAIN)))))
        goto fail;
    // Counts are set only when every requested array exists, so they never describe a missing one.
    // A size of zero leaves its array null.
    result->charCount = size->charCount;
    result->cellCount = size->cellCount;
    result->lineCount = size->lineCount;
    result->domainCount = size->domainCount;
    return 1;
fail:
    GR_FREE(result->chars);
    GR_FREE(result->cells);
    GR_FREE(result->lines);
    GR_FREE(result->domains);
    std::memset(result, 0, sizeof *result);
    return 0;
}

int32_t InitResultBuffer(VUMOOCR_RESULT* held, VUMOOCR_RESULT_SIZE* size, uint16_t word, uint8_t selector,
                         uint16_t count) {
    if (!held || !size) return 0;
    size->word = word;
    size->selector = selector;
    size->charCount = count;
    // The old pointer is overwritten without being freed, so the held characters must have been
    // released before this call.
    held->chars = nullptr;
    held->charCount = 0;
    if (count) {
        held->chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(count, sizeof(VUMOOCR_CHAR)));
        // On this failure held->charCount is still 0, although size->charCount already has the
        // requested count.
        if (!held->chars) return 0;
        held->charCount = count;
    }
    return 1;
}

void GetDomainResult(VUMOOCR_DOMAIN* out, uint16_t* count, const VUMOOCR_DOMAIN* held, uint16_t heldCount) {
    if (copyWhenItFits(out, count, held, heldCount)) return;
    // Domains have no end record: a short array simply receives the first records, and the count
    // stays at the capacity.
    std::memcpy(out, held, sizeof(VUMOOCR_DOMAIN) * *count);
}

void GetCharResult(VUMOOCR_CHAR* out, uint16_t* count, const VUMOOCR_CHAR* held, uint16_t heldCount) {
    if (copyWhenItFits(out, count, held, heldCount)) return;
    const uint16_t cap = *count;
    // Handled alone because the test below looks at cap - 2, which would fall before the array.
    if (cap == 1) {
        out[0] = endChar();
        return;
    }
    std::memcpy(out, held, sizeof(VUMOOCR_CHAR) * cap);
    // A separator just before the last place is replaced by the end record, so the text does not
    // finish with separator and end. With capacity 5, a line end at index 3 becomes the end and
    // the count drops to 4; otherwise index 4 becomes the end and the count stays 5.
    if (isSeparator(out[cap - 2].cand[0].code)) {
        out[cap - 2] = endChar();
        *count = static_cast<uint16_t>(cap - 1);
    } else {
        out[cap - 1] = endChar();
    }
}

void GetCellResult(VUMOOCR_CELL* out, uint16_t* count, const VUMOOCR_CELL* held, uint16_t heldCount) {
    if (copyWhenItFits(out, count, held, heldCount)) return;
    const uint16_t cap = *count;
    if (cap == 1) {
        out[0] = tableEndCell();
        return;
    }
    std::memcpy(out, held, sizeof(VUMOOCR_CELL) * cap);
    // If the table already closes one place before the last, the final record would start
    // something new and is dropped. Otherwise it is overwritten so that the cut table is still
    // closed, which pastNextTableEnd depends on.
    if (out[cap - 2].row == -1)
        *count = static_cast<uint16_t>(cap - 1);
    else
        out[cap - 1] = tableEndCell();
}

void GetLineResult(VUMOOCR_RULEDLINE* out, uint16_t* count, const VUMOOCR_RULEDLINE* held,
                   uint16_t heldCount) {
    if (copyWhenItFits(out, count, held, heldCount)) return;
    const uint16_t cap = *count;
    if (cap == 1) {
        out[0] = markerLine(VUMOOCR_LINE_LIST_END);
        return;
    }
    // A cut line list finishes with a table end followed by a list end. Two places hold just that
    // pair, and the cap - 3 test below needs at least three.
    if (cap == 2) {
        out[0] = markerLine(VUMOOCR_LINE_TABLE_END);
        out[1] = markerLine(VUMOOCR_LINE_LIST_END);
        return;
    }
    std::memcpy(out, held, sizeof(VUMOOCR_RULEDLINE) * cap);
    // With capacity 5, a table end at index 2 is kept, the list end goes to index 3 and the count
    // becomes 4. Otherwise indexes 3 and 4 take the pair and the count stays 5.
    if (out[cap - 3].kind == VUMOOCR_LINE_TABLE_END) {
        out[cap - 2] = markerLine(VUMOOCR_LINE_LIST_END);
        *count = static_cast<uint16_t>(cap - 1);
    } else {
        out[cap - 2] = markerLine(VUMOOCR_LINE_TABLE_END);
        out[cap - 1] = markerLine(VUMOOCR_LINE_LIST_END);
    }
}

// Each domain with a non-null slot takes the next text, whatever its kind. If the first domain end
// is at index 3, the second such domain starts at 4. When truncation has removed the domain end,
// the cursor runs to charCount and later domains get null.
void SetTextsResultPointer(VUMOOCR_RESULT* r) {
    uint16_t pos = 0;
    for (uint32_t i = 0; r->domains && i < r->domainCount; ++i) {
        VUMOOCR_DOMAIN& d = r->domains[i];
        if (!d.chars) continue;
        if (pos < r->charCount) {
            d.chars = &r->chars[pos];
            pos = pastNext(r, pos, VUMOOCR_CODE_DOMAIN_END);
        } else {
            d.chars = nullptr;
        }
    }
}

void SetTableResultPointer(VUMOOCR_RESULT* r) {
    uint16_t pos = 0;
    bool lost = r->charCount == 0;
    for (uint32_t i = 0; r->cells && i < r->cellCount; ++i) {
        VUMOOCR_CELL& c = r->cells[i];
        if (c.row == -1) {
            c.chars = nullptr;
            c.lines = nullptr;
            continue;
        }
        // Here only -1 marks a cell without text; any other slot value takes the next text.
        if (isHeldNone(c.chars) || lost || pos >= r->charCount) {
            c.chars = nullptr;
        } else {
            c.chars = &r->chars[pos];
            uint32_t j = pos;
            // Unlike pastNext, this scan also stops at the end record that GetCharResult writes.
            // The cell whose text was cut keeps its partial text, and lost then gives the cells
            // after it null instead of a wrong text.
            while (j < r->charCount && r->chars[j].cand[0].code != VUMOOCR_CODE_CELL_END &&
                   r->chars[j].cand[0].code != VUMOOCR_CODE_END)
                ++j;
            if (j < r->charCount && r->chars[j].cand[0].code == VUMOOCR_CODE_CELL_END)
                pos = static_cast<uint16_t>(j + 1);
            else
                lost = true; // the end of the data came first
        }
        c.lines = lineFromSlot(r, c.lines);
    }
}

void SetAllResultPointer(VUMOOCR_RESULT* r) {
    linkDomainsAndCells(r, true);
}

void SetTableFigurePointer(VUMOOCR_RESULT* r) {
    linkDomainsAndCells(r, false);
}

// Groups the domains by kind, keeping the source order within a kind: kinds 2, 0, 2 come out as 0,
// 2, 2 with counters[0] = 1 and counters[2] = 2. Kinds above 5 are left out, so the sum of the
// counters, not count, tells how many records were written. Slots for characters, cells and lines
// are not touched.
void SetDomainResult(VUMOOCR_DOMAIN* out, uint16_t count, const VUMOOCR_SEG_DOMAIN* source, const void*,
                     int32_t counters[6], int32_t dx, int32_t dy) {
    for (int k = 0; k < 6; ++k)
        counters[k] = 0;
    if (count == 0 || !out || !source) return;
    uint32_t next = 0;
    for (uint16_t kind = 0; kind < 6; ++kind) {
        for (uint32_t i = 0; i < count; ++i) {
            const VUMOOCR_SEG_DOMAIN& s = source[i];
            if (s.kind != kind) continue;
            VUMOOCR_DOMAIN& d = out[next++];
            d.kind = s.kind;
            d.rect = s.rect;
            // The cast keeps the low 16 bits, so a negative offset works (100 - 30 = 70) as long
            // as the shifted coordinate stays within 0..65535.
            d.rect.left = static_cast<uint16_t>(d.rect.left + dx);
            d.rect.right = static_cast<uint16_t>(d.rect.right + dx);
            d.rect.top = static_cast<uint16_t>(d.rect.top + dy);
            d.rect.bottom = static_cast<uint16_t>(d.rect.bottom + dy);
            d.orientation = s.byte1;
            d.attribute = s.byte2;
            counters[kind]++;
        }
    }
}

void OffsetArea(VUMOOCR_AREA* a, int32_t dx, int32_t dy) {
    // An all-zero rectangle counts as unset, as in IsAreaEmpty; shifting it would make it look
    // like a real one.
    if (a->left == 0 && a->top == 0 && a->right == 0 && a->bottom == 0) return;
    a->left = static_cast<uint16_t>(a->left + dx);
    a->right = static_cast<uint16_t>(a->right + dx);
    a->top = static_cast<uint16_t>(a->top + dy);
    a->bottom = static_cast<uint16_t>(a->bottom + dy);
}

// Has no exception for all-zero lines, so a caller that wants those left alone has to test
// IsLineEmpty first.
void OffsetLine(VUMOOCR_RULEDLINE* l, int32_t dx, int32_t dy) {
    l->x1 = static_cast<uint16_t>(l->x1 + dx);
    l->x2 = static_cast<uint16_t>(l->x2 + dx);
    l->y1 = static_cast<uint16_t>(l->y1 + dy);
    l->y2 = static_cast<uint16_t>(l->y2 + dy);
}

void SetArea(VUMOOCR_AREA* a, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom) {
    a->left = left;
    a->top = top;
    a->right = right;
    a->bottom = bottom;
}

void SetLine(VUMOOCR_RULEDLINE* l, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    l->x1 = x1;
    l->y1 = y1;
    l->x2 = x2;
    l->y2 = y2;
}

// The single pixel at the origin also counts as empty, since its four edges are zero.
int32_t IsAreaEmpty(const VUMOOCR_AREA* a) {
    return !a->left && !a->top && !a->right && !a->bottom;
}

int32_t IsLineEmpty(const VUMOOCR_RULEDLINE* l) {
    return !l->x1 && !l->y1 && !l->x2 && !l->y2;
}

void VUMOOCR_CELL2toVUMOOCR_CELL(VUMOOCR_CELL* cell, const VUMOOCR_CELL2* cell2) {
    // Clears the text and line slots, which have no source in the copied fields. The entries of
    // the source cell are not taken over and stay with it.
    std::memset(cell, 0, sizeof *cell);
    cell->rect = cell2->rect;
    cell->row = cell2->row;
    cell->column = cell2->column;
    cell->attribute = cell2->attribute;
}

void VUMOOCR_RULEDLINE2toVUMOOCR_RULEDLINE(VUMOOCR_RULEDLINE* line, const VUMOOCR_RULEDLINE2* line2) {
    // Relies on both records sharing the layout of their first 10 bytes; anything beyond them in
    // the target keeps its old value.
    std::memcpy(line, line2, 10);
}

void Free_Recog_Result(VUMOOCR_RESULT* held, VUMOOCR_RESULT_SIZE* size) {
    if (held) {
        GR_FREE(held->domains);
        GR_FREE(held->chars);
        GR_FREE(held->cells);
        GR_FREE(held->lines);
        // The structure itself stays in use, so its pointers and counts are zeroed to make it read
        // as holding nothing.
        std::memset(held, 0, sizeof *held);
    }
    if (size) std::memset(size, 0, sizeof *size);
}

void Free_Cell2(VUMOOCR_CELL2* cells, int32_t count) {
    // With a count of zero or less the array itself is not freed either, which is why the callers
    // release it themselves in that case.
    if (!cells || count <= 0) return;
    for (int32_t i = 0; i < count; ++i)
        GR_FREE(cells[i].entries);
    GR_FREE(cells);
}

// Frees what the record owns but not the record, which may be an element of a larger array, as in
// Free_Segment2Work.
void Free_Segment_Result(VUMOOCR_SEGMENT_RESULT* r) {
    if (!r) return;
    GR_FREE(r->domains);
    if (r->cells && r->cellCount > 0)
        Free_Cell2(r->cells, r->cellCount);
    else
        GR_FREE(r->cells);
    GR_FREE(r->lines);
    GR_FREE(r->corners);
    if (r->extra) {
        // The buffer is reached through extra, so it has to go first.
        GR_FREE(r->extra->buffer);
        GR_FREE(r->extra);
    }
    std::memset(r, 0, sizeof *r);
}

void Free_Segment2Work(VUMOOCR_SEGMENT_RESULT* a, VUMOOCR_SEGMENT_RESULT* b, int32_t n, VUMOOCR_CELL2* cells1,
                       int32_t count1, VUMOOCR_CELL2* cells2, int32_t count2, void* cutImages) {
    // The contents of each element go before the arrays that contain them; n must match the length
    // of both arrays.
    for (int32_t i = 0; i < n; ++i) {
        if (a) Free_Segment_Result(&a[i]);
        if (b) Free_Segment_Result(&b[i]);
    }
    GR_FREE(a);
    GR_FREE(b);
    if (cells1 && count1 > 0)
        Free_Cell2(cells1, count1);
    else
        GR_FREE(cells1);
    if (cells2 && count2 > 0)
        Free_Cell2(cells2, count2);
    else
        GR_FREE(cells2);
    if (cutImages) KK_CUTIMAGELIST_destroy(cutImages);
}

int32_t appendDomain2(VUMOOCR_SEGMENT_RESULT* out, int32_t next, const VUMOOCR_SEGMENT_RESULT* s,
                      int32_t cellBase, int32_t lineBase, int32_t cornerBase) {
    for (int32_t i = 0; s->domains && i < s->domainCount; ++i) {
        VUMOOCR_SEG_DOMAIN d = s->domains[i];
        // Turns the link into an index within the source and applies it to the output: a link to
        // source cell 3 with cellBase 10 becomes output cell 13. Only the address is formed, so
        // the cells may be copied later, but the output arrays must already be allocated.
        if (d.cells && s->cells) d.cells = out->cells + cellBase + (d.cells - s->cells);
        if (d.lines && s->lines) d.lines = out->lines + lineBase + (d.lines - s->lines);
        if (d.corners && s->corners) d.corners = out->corners + cornerBase + (d.corners - s->corners);
        out->domains[next++] = d;
    }
    return next;
}

int32_t appendCell2(VUMOOCR_SEGMENT_RESULT* out, int32_t next, const VUMOOCR_SEGMENT_RESULT* s) {
    for (int32_t i = 0; s->cells && i < s->cellCount; ++i) {
        VUMOOCR_CELL2 c = s->cells[i];
        if (c.entries && c.entryCount > 0) {
            // The entries get their own copy because Free_Cell2 frees them per cell; sharing them
            // would free the same block twice once source and output are both released.
            auto* copy = static_cast<VUMOOCR_AREA*>(GR_MALLOC(sizeof(VUMOOCR_AREA) * c.entryCount));
            if (!copy) return -1;
            std::memcpy(copy, s->cells[i].entries, sizeof(VUMOOCR_AREA) * c.entryCount);
            c.entries = copy;
        } else {
            // Drops the pointer of a cell without entries, so the output never holds one owned by
            // the source.
            c.entries = nullptr;
            c.entryCount = 0;
        }
        out->cells[next++] = c;
        out->cellCount = static_cast<int16_t>(next); // so that a later failure frees the copies
    }
    return next;
}

int32_t appendRuledLine2(VUMOOCR_SEGMENT_RESULT* out, int32_t next, const VUMOOCR_SEGMENT_RESULT* s) {
    for (int32_t i = 0; s->lines && i < s->lineCount; ++i)
        out->lines[next++] = s->lines[i];
    return next;
}

int32_t appendCorner(VUMOOCR_SEGMENT_RESULT* out, int32_t next, const VUMOOCR_SEGMENT_RESULT* s) {
    for (int32_t i = 0; s->corners && i < s->cornerCount; ++i)
        out->corners[next++] = s->corners[i];
    return next;
}

// Builds one result from the pairs a[i], b[i] in order and returns 1, or 0 on failure with nothing
// left allocated. No input at all is a success with an empty output. The inputs are only read and
// remain the caller's to free.
int32_t mergeRecursiveResult(VUMOOCR_SEGMENT_RESULT* out, const VUMOOCR_SEGMENT_RESULT* a,
                             const VUMOOCR_SEGMENT_RESULT* b, int32_t n) {
    if (!out) return 0;
    std::memset(out, 0, sizeof *out);
    if (!a || !b || n <= 0) return 1;
    int32_t domains = 0, cells = 0, lines = 0, corners = 0;
    for (int32_t i = 0; i < n; ++i) {
        for (const VUMOOCR_SEGMENT_RESULT* r : {&a[i], &b[i]}) {
            // Negative counts add nothing, matching the append loops, which copy nothing for them.
            domains += r->domainCount > 0 ? r->domainCount : 0;
            cells += r->cellCount > 0 ? r->cellCount : 0;
            lines += r->lineCount > 0 ? r->lineCount : 0;
            corners += r->cornerCount > 0 ? r->cornerCount : 0;
        }
    }
    // Counts are 15-bit; a sum beyond that cannot be represented and is refused rather than wrapped.
    if (domains > 0x7FFF || cells > 0x7FFF || lines > 0x7FFF || corners > 0x7FFF) return 0;
    bool ok = true;
    if (domains &&
        !(out->domains = static_cast<VUMOOCR_SEG_DOMAIN*>(GR_CALLOC(domains, sizeof(VUMOOCR_SEG_DOMAIN)))))
        ok = false;
    if (ok && cells && !(out->cells = static_cast<VUMOOCR_CELL2*>(GR_CALLOC(cells, sizeof(VUMOOCR_CELL2)))))
        ok = false;
    if (ok && lines &&
        !(out->lines = static_cast<VUMOOCR_RULEDLINE2*>(GR_CALLOC(lines, sizeof(VUMOOCR_RULEDLINE2)))))
        ok = false;
    if (ok && corners &&
        !(out->corners = static_cast<VUMOOCR_SEG_CORNER*>(GR_CALLOC(corners, sizeof(VUMOOCR_SEG_CORNER)))))
        ok = false;
    if (!ok) {
        Free_Segment_Result(out);
        return 0;
    }
    int32_t nd = 0, nc = 0, nl = 0, nk = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Domains of A[i] then B[i]; their links are re-based by where that result's records land.
        int32_t cellBase = nc, lineBase = nl, cornerBase = nk;
        nd = appendDomain2(out, nd, &a[i], cellBase, lineBase, cornerBase);
        // The domains of b[i] are linked before any cells of this pair are copied, so their base
        // is worked out from the counts. If a[0] has 3 cells and b[0] has 2, the links of b[0]
        // start at 3 and the next pair starts at 5.
        cellBase += a[i].cellCount > 0 ? a[i].cellCount : 0;
        lineBase += a[i].lineCount > 0 ? a[i].lineCount : 0;
        cornerBase += a[i].cornerCount > 0 ? a[i].cornerCount : 0;
        nd = appendDomain2(out, nd, &b[i], cellBase, lineBase, cornerBase);
        for (const VUMOOCR_SEGMENT_RESULT* r : {&a[i], &b[i]}) {
            nc = appendCell2(out, nc, r);
            if (nc < 0) {
                // appendCell2 has kept out->cellCount up to date, so this also frees the entries
                // copied so far.
                Free_Segment_Result(out);
                return 0;
            }
        }
        nl = appendRuledLine2(out, nl, &a[i]);
        nl = appendRuledLine2(out, nl, &b[i]);
        nk = appendCorner(out, nk, &a[i]);
        nk = appendCorner(out, nk, &b[i]);
    }
    out->domainCount = static_cast<int16_t>(nd);
    out->cellCount = static_cast<int16_t>(nc);
    out->lineCount = static_cast<int16_t>(nl);
    out->cornerCount = static_cast<int16_t>(nk);
    return 1;
}

uint32_t vumo_ocr_result(VUMOOCR_RESULT* result) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    ThreadSharedData* t = GetThreadSharedData();
    if (!t) return noThreadRecordError();
    if (!result) return VUMOOCR_ERR_NULL;
    // A second call after a successful one ends here, because the first call resets the kind.
    if (t->resultKind == kResultNone) {
        result->domainCount = result->charCount = result->cellCount = result->lineCount = 0;
        return VUMOOCR_ERR_EMPTY;
    }
    // On entry the counts in result must hold the capacities of the caller's arrays. All copies
    // come before the linking, which works with the final counts.
    GetCharResult(result->chars, &result->charCount, t->held.chars, t->held.charCount);
    GetCellResult(result->cells, &result->cellCount, t->held.cells, t->held.cellCount);
    GetLineResult(result->lines, &result->lineCount, t->held.lines, t->held.lineCount);
    GetDomainResult(result->domains, &result->domainCount, t->held.domains, t->held.domainCount);
    switch (t->resultKind) {
    case kResultTable:
        SetTableResultPointer(result);
        break;
    case kResultDomainTexts:
        SetTextsResultPointer(result);
        break;
    case kResultAll:
        SetAllResultPointer(result);
        break;
    case kResultTablesFigures:
        SetTableFigurePointer(result);
        break;
    default:
        break;
    }
    dropForeignPointers(result);
    // The held result is released even if it was truncated, so the records that did not fit cannot
    // be fetched by another call.
    Free_Recog_Result(&t->held, &t->resultSize);
    t->resultKind = kResultNone;
    return 0;
}

uint16_t vumo_ocr_get_searchword_size(void) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    ThreadSharedData* t = GetThreadSharedData();
    if (!t || !t->searchText || t->searchCapacity == 0) return 0;
    // The length leaves out the terminator, so vumo_ocr_result_search needs a larger capacity than
    // this to add one. The scan is bounded in case the stored text has no terminator.
    size_t n = strnlen(t->searchText, t->searchCapacity);
    return static_cast<uint16_t>(n);
}

uint32_t vumo_ocr_result_search(VUMOOCR_RESULT* result, VUMOOCR_TEXT* text) {
    // vumo_ocr_result locks the same mutex again below, so engineMutex has to allow repeated
    // locking by one thread.
    glyphread::EntryLock lock(glyphread::engineMutex());
    uint32_t err = vumo_ocr_result(result);
    ThreadSharedData* t = GetThreadSharedData();
    // The search text is handed out whatever err says; a missing text or target only skips the
    // copy and adds no error of its own.
    if (!t || !text || !text->text || text->capacity == 0 || !t->searchText) return err;
    const uint16_t cap = text->capacity;
    const uint16_t held = t->searchCapacity;
    const char* s = t->searchText;
    size_t copied = 0;
    // Strictly less, because the terminator needs a place after the copied bytes.
    if (held < cap) {
        copied = held;
    } else {
        // Cut after the last line feed that fits, so no line is handed out half.
        int32_t i = (s[cap - 1] == '\n') ? cap - 2 : cap - 1;
        // With capacity 8 and line feeds at 2 and 5, six bytes are copied and the terminator goes
        // to index 6. A line feed in the very last place is skipped beforehand, as keeping it
        // would push the terminator past the buffer. If none is found above index 0, the result is
        // an empty string.
        for (; i > 0; --i) {
            if (s[i] == '\n') {
                copied = static_cast<size_t>(i) + 1;
                break;
            }
        }
    }
    std::memcpy(text->text, s, copied);
    text->text[copied] = '\0';
    // The capacity field now reports the length written, so the caller must set it again before
    // reusing the structure.
    text->capacity = static_cast<uint16_t>(copied);
    return err;
}

} // extern "C"
