/*
 * Reads the text of tables and of figures into the calling thread's held result. For a table the
 * ruled lines are found first and give the cells; each cell is then read as a small page of its
 * own, its characters and lines are appended to shared lists, and the lines are regrouped at the
 * end. Cells refer to their text by index, because the lists move as they grow. The table is built
 * in local variables, since every cell's read passes through the held result itself. A figure has
 * its characters extracted into a separate image, and the positions read there are shifted back to
 * the page.
 */
#include "api/segment/TableFigure.h"

#include "api/Categories.h"
#include "api/Engine.h"
#include "api/RequestChecks.h"
#include "api/Results.h"
#include "api/ThreadData.h"
#include "api/segment/PageSegment.h"
#include "glyphread/Memory.h"
#include "regions/texture/TextureMemory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

uint32_t withClass(int32_t code, uint32_t category) {
    return MakeErrCode(&code, category);
}

// Opens the working data for one call and ends it on whichever return is taken. Init may give
// null, so the caller tests work before using it.
struct WorkRecord {
    GlobalData* work = InitGlobalData();
    ~WorkRecord() {
        if (work) EndGlobalData(work);
    }
};

void dropHeld(ThreadSharedData& t) {
    Free_Recog_Result(&t.held, &t.resultSize);
    t.resultKind = kResultNone;
}

VUMOOCR_CHAR codeChar(uint16_t code) {
    VUMOOCR_CHAR c{};
    c.cand[0].code = code;
    return c;
}

// A record in which only the kind matters: the coordinates stay 0, and it closes a group, a table
// or the list.
VUMOOCR_RULEDLINE markLine(int16_t kind) {
    VUMOOCR_RULEDLINE l{};
    l.kind = kind;
    return l;
}

// Reads back an index that a cell keeps in one of its pointer fields.
intptr_t slotOf(const void* p) {
    return reinterpret_cast<intptr_t>(p);
}

} // namespace

extern "C" {

// Runs only for language module 1 and when one of the two low postProcess bits is set; otherwise
// the characters stay as they are and 0 is returned.
uint32_t CallLang(VUMOOCR_RESULT* held, VUMOOCR_RESULT_SIZE* size, const VUMOOCR_PARAM* param,
                  int32_t languageModule) {
    if (languageModule != 1 || !param || (param->postProcess & 3) == 0) return 0;
    LangCharHolder holder{held->chars, held->charCount};
    const int32_t rc = CallLangProcess(&holder, param, size->selector);
    // Written back before rc is looked at, because the language step may have replaced the block;
    // the held result must own the current one even on failure, so that the caller frees the right
    // memory.
    held->chars = holder.chars;
    held->charCount = holder.count;
    if (rc == 1) return VUMOOCR_ERR_NOMEMORY;
    if (rc) return uint32_t(rc);
    size->charCount = holder.count;
    return 0;
}

// Reads one cell with the ordinary text entry and appends the outcome to the table. The new
// character block is filled before the old one is freed. The return value 1 stands for lack of
// memory, which the caller recognises by the low half, and also for a list that outgrows its
// 16-bit count.
uint32_t RecogText(VUMOOCR_RESULT* table, int32_t* firstChar, int32_t* firstLine, int32_t* position,
                   uint8_t* selector, VUMOOCR_IMAGE image, VUMOOCR_PARAM param) {
    VUMOOCR_RESULT_SIZE size{};
    const uint32_t rc = vumo_ocr_text(&size, image, param);
    if (rc & 0xFFFF) return rc;
    VUMOOCR_RESULT local{};
    if (!AllocResultBuffer(&size, &local)) {
        glyphread::segment::dropHeldResult();
        return 1;
    }
    const uint32_t got = vumo_ocr_result(&local);
    // The fetched buffers are only a stopover: their records are copied into the table, so they
    // are freed on success and on failure alike.
    auto release = [&local] {
        GR_FREE(local.chars);
        GR_FREE(local.cells);
        GR_FREE(local.lines);
        GR_FREE(local.domains);
        local = VUMOOCR_RESULT{};
    };
    if (got & 0xFFFF) {
        release();
        return got;
    }
    // The minimum of 1 avoids a request for zero bytes when neither side has characters.
    const int32_t total = std::max<int32_t>(1, int32_t(table->charCount) + local.charCount);
    auto* chars = static_cast<VUMOOCR_CHAR*>(GR_CALLOC(size_t(total), sizeof(VUMOOCR_CHAR)));
    if (!chars || total > 0xFFFF) {
        GR_FREE(chars);
        release();
        return 1;
    }
    if (table->chars && table->charCount)
        std::memcpy(chars, table->chars, sizeof(VUMOOCR_CHAR) * table->charCount);
    // Normally this is just position: after a first cell of 5 characters, a second one of 3 gives
    // total 8 and starts at 5. If an empty first read raised the count to 1, position is still 0
    // and the next text starts there.
    const int32_t at = std::min<int32_t>(*position, total - local.charCount);
    if (local.charCount) std::memcpy(chars + at, local.chars, sizeof(VUMOOCR_CHAR) * local.charCount);
    // Lines: all but the local end record.
    const int32_t newLines = local.lineCount > 0 ? local.lineCount - 1 : 0;
    VUMOOCR_RULEDLINE* lines = table->lines;
    // Without new lines the table's list is left alone and *firstLine keeps the caller's -1, the
    // sign that this cell has no lines.
    if (newLines > 0) {
        const int32_t lineTotal = std::max<int32_t>(1, int32_t(table->lineCount) + newLines);
        lines = static_cast<VUMOOCR_RULEDLINE*>(GR_CALLOC(size_t(lineTotal), sizeof(VUMOOCR_RULEDLINE)));
        if (!lines || lineTotal > 0xFFFF) {
            GR_FREE(lines);
            GR_FREE(chars);
            release();
            return 1;
        }
        if (table->lines && table->lineCount)
            std::memcpy(lines, table->lines, sizeof(VUMOOCR_RULEDLINE) * table->lineCount);
        std::memcpy(lines + table->lineCount, local.lines, sizeof(VUMOOCR_RULEDLINE) * size_t(newLines));
        *firstLine = table->lineCount;
        // Copied first, freed after: the old lines are already in the new block, and the index of
        // the first new one has been taken from the old count.
        GR_FREE(table->lines);
        table->lines = lines;
        table->lineCount = uint16_t(lineTotal);
    }
    GR_FREE(table->chars);
    table->chars = chars;
    table->charCount = uint16_t(total);
    *firstChar = at;
    *position = at + local.charCount;
    *selector = size.selector;
    release();
    return 0;
}

// Changes the image in place: the area is cut to the page, so with 100 bytes a row a right edge of
// 900 becomes 799. *pixels points at the byte that holds the left edge, while *width stays the
// full row length needed to step from row to row.
int32_t GetCutImgInfo(uint8_t** pixels, int32_t* width, int32_t* cutWidth, int32_t* rows,
                      VUMOOCR_IMAGE* image) {
    VUMOOCR_AREA& a = image->area;
    a.right = uint16_t(std::min<int32_t>(a.right, 8 * image->rowBytes - 1));
    a.bottom = uint16_t(std::min<int32_t>(a.bottom, image->rows - 1));
    // The caller has already drawn the white-out areas into its copy, so they are dropped here and
    // the cell reads that follow do not apply them again.
    image->outAreas = nullptr;
    image->outAreaCount = 0;
    *width = 8 * image->rowBytes;
    *pixels = image->bits + size_t(a.top) * image->rowBytes + a.left / 8;
    *cutWidth = ((a.right - 8 * (a.left / 8) + 7) / 8) * 8;
    *rows = a.bottom - a.top + 1;
    return *rows;
}

// Counts first and allocates once, then fills cells and lines table by table. Every table closes
// with an extra cell of row and column -1 and an extra line of the table-end kind; later steps
// find the borders between tables by these marks. Returns 1 when a count passes 65535 or memory
// runs out.
int32_t SetKeisenResult(VUMOOCR_RESULT* held, VUMOOCR_RESULT_SIZE* size, int32_t dx, int32_t dy,
                        const NKRHYOUALL* module) {
    int32_t cells = 0, lines = 0;
    for (int32_t t = 0; t < module->tableCount; ++t) {
        const HYOU& h = module->tables[t];
        // A table of 6 cells, 3 horizontal and 4 vertical lines takes 7 cell and 8 line records,
        // the end marks included.
        cells += h.cellCount + 1;
        lines += h.hLineCount + h.vLineCount + 1;
    }
    if (cells > 0xFFFF || lines > 0xFFFF) return 1;
    held->cells =
        cells ? static_cast<VUMOOCR_CELL*>(GR_CALLOC(size_t(cells), sizeof(VUMOOCR_CELL))) : nullptr;
    held->lines = lines ? static_cast<VUMOOCR_RULEDLINE*>(GR_CALLOC(size_t(lines), sizeof(VUMOOCR_RULEDLINE)))
                        : nullptr;
    if ((cells && !held->cells) || (lines && !held->lines)) {
        Free_Recog_Result(held, size);
        return 1;
    }
    int32_t c = 0, l = 0;
    for (int32_t t = 0; t < module->tableCount; ++t) {
        const HYOU& h = module->tables[t];
        for (int32_t k = 0; k < h.cellCount; ++k) {
            VUMOOCR_CELL& out = held->cells[c++];
            out.rect = h.cells[k].area;
            OffsetArea(&out.rect, dx, dy);
            out.row = int16_t(h.cells[k].row);
            out.column = int16_t(h.cells[k].column);
            out.attribute = 3;
            // Cells start without text or lines. The mark cannot be null, because index 0, the
            // start of the first text, is stored in this field as a null pointer.
            out.chars = static_cast<VUMOOCR_CHAR*>(GR_HELD_NONE);
            out.lines = static_cast<VUMOOCR_RULEDLINE*>(GR_HELD_NONE);
        }
        VUMOOCR_CELL& end = held->cells[c++];
        end = VUMOOCR_CELL{};
        end.row = end.column = -1;
        end.attribute = 3;
        end.chars = static_cast<VUMOOCR_CHAR*>(GR_HELD_NONE);
        end.lines = static_cast<VUMOOCR_RULEDLINE*>(GR_HELD_NONE);
        // Horizontal lines come first, then vertical ones, all moved by the same offset as the
        // cells.
        for (const auto& [list, count] :
             {std::pair{h.hLines, h.hLineCount}, std::pair{h.vLines, h.vLineCount}})
            for (int32_t k = 0; k < count; ++k) {
                VUMOOCR_RULEDLINE& out = held->lines[l++];
                out.x1 = uint16_t(list[k].x1 + dx);
                out.y1 = uint16_t(list[k].y1 + dy);
                out.x2 = uint16_t(list[k].x2 + dx);
                out.y2 = uint16_t(list[k].y2 + dy);
                out.kind = list[k].kind;
            }
        held->lines[l++] = markLine(VUMOOCR_LINE_TABLE_END);
    }
    held->cellCount = uint16_t(c);
    held->lineCount = uint16_t(l);
    size->cellCount = uint16_t(c);
    size->lineCount = uint16_t(l);
    return 0;
}

// The tables found are only needed until SetKeisenResult has copied them, so they are freed on
// each path.
uint32_t GetTable(VUMOOCR_RESULT* held, VUMOOCR_RESULT_SIZE* size, const uint8_t* pixels, int32_t width,
                  int32_t cutWidth, int32_t rows, int16_t resolution, const VUMOOCR_AREA* area) {
    NKRHYOUALL module{};
    const uint32_t rc = kkcall(pixels, width, rows, cutWidth, resolution, &module);
    if (rc) {
        FreeHYOUALLWRAP(&module);
        return rc;
    }
    // The pixels began at the byte holding the left edge, so the offset is that byte's first
    // column: 8 for a left edge of 13.
    const int32_t set = SetKeisenResult(held, size, (area->left / 8) * 8, area->top, &module);
    FreeHYOUALLWRAP(&module);
    return set ? 1 : 0;
}

// Returns 1 to go on and 0 to stop; without a callback the work goes on.
int32_t CallBackApp(VUMOOCR_CALLBACK callback) {
    if (!callback) return 1;
    return callback(nullptr, 0) != 0 ? 1 : 0;
}

// Rebuilds the line list so that each table's ruled lines are followed by the lines of its cells.
// For every table the order is ruled lines, a separator, one group with its own separator per cell
// that has lines, and the table-end mark; a list-end mark closes the whole. Both ways of returning
// 0 come before anything in held is changed.
int32_t SortRuledAndUnderLine(VUMOOCR_RESULT* held) {
    int32_t tables = 0;
    for (int32_t i = 0; i < held->lineCount; ++i)
        tables += held->lines[i].kind == VUMOOCR_LINE_TABLE_END ? 1 : 0;
    // Room for the existing lines, which already include the table-end marks, plus one separator
    // per table, one per cell and the list end.
    const int32_t capacity = held->lineCount + tables + 1 + held->cellCount;
    if (capacity > 0xFFFF) return 0;
    auto* out = static_cast<VUMOOCR_RULEDLINE*>(GR_CALLOC(size_t(capacity), sizeof(VUMOOCR_RULEDLINE)));
    if (!out) return 0;
    int32_t n = 0, line = 0, cell = 0;
    for (int32_t t = 0; t < tables; ++t) {
        while (line < held->lineCount && held->lines[line].kind != VUMOOCR_LINE_TABLE_END)
            out[n++] = held->lines[line++];
        ++line; // past the table's end mark
        out[n++] = markLine(VUMOOCR_LINE_GROUP_SEPARATOR);
        for (; cell < held->cellCount; ++cell) {
            VUMOOCR_CELL& c = held->cells[cell];
            // The end cell closes this table's group; stepping past it lets the next table start
            // at its own first cell.
            if (c.row == -1) {
                ++cell;
                break;
            }
            if (c.lines == GR_HELD_NONE) continue;
            // The old index is read before the field is overwritten with the cell's place in the
            // new list. The old list is still whole at this point, since it is freed only after
            // the last table.
            int32_t from = int32_t(slotOf(c.lines));
            c.lines = reinterpret_cast<VUMOOCR_RULEDLINE*>(intptr_t(n));
            for (; from < held->lineCount && held->lines[from].kind != VUMOOCR_LINE_GROUP_SEPARATOR &&
                   held->lines[from].kind != VUMOOCR_LINE_TABLE_END && n < capacity - 2;
                 ++from)
                out[n++] = held->lines[from];
            out[n++] = markLine(VUMOOCR_LINE_GROUP_SEPARATOR);
        }
        out[n++] = markLine(VUMOOCR_LINE_TABLE_END);
    }
    out[n++] = markLine(VUMOOCR_LINE_LIST_END);
    GR_FREE(held->lines);
    held->lines = out;
    held->lineCount = uint16_t(n);
    return 1;
}

// Finds the tables, reads them cell by cell and stores the outcome as the thread's held result.
// The earlier held result is dropped before the request is checked, so a refused request leaves
// none either. A stop by the callback returns 0 with a cleared header and nothing held.
uint32_t vumo_ocr_table(VUMOOCR_RESULT_SIZE* header, VUMOOCR_RECOG_REQUEST request) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    WorkRecord record;
    if (!record.work) return noThreadRecordError();
    ThreadSharedData& t = *record.work->thread;
    dropHeld(t);
    VUMOOCR_PARAM param = request.param;
    param.mode &= 0x0F;
    if (const int32_t e = PrmChkRecog(header, nullptr, 0, request.image, param))
        return withClass(e, 0x20000u);
    *header = VUMOOCR_RESULT_SIZE{};
    // With bits 29 and 28 both set neither data set has to be loaded; with 29 alone only the
    // projection data is needed; without 29 both are.
    const bool b29 = param.category & (1u << 29), b28 = param.category & (1u << 28);
    if (((!(b29 && b28)) && !glyphread::gPsd.projectionLoaded) || (!b29 && !glyphread::gPsd.popcountLoaded))
        return VUMOOCR_ERR_BADFILE;

    VUMOOCR_IMAGE image = request.image;
    std::vector<uint8_t> copy;
    // White-out is drawn into a copy, so the caller's page stays untouched. The copy holds the
    // full page, and so does the area passed with it. It must outlive the cell loop, because
    // image.bits points into it from here on.
    if ((image.outAreaCount & 0x7FFF) > 0) {
        copy.assign(image.bits, image.bits + size_t(image.rowBytes) * image.rows);
        VUMOOCR_IMAGE whole = image;
        whole.area = VUMOOCR_AREA{0, 0, uint16_t(image.rowBytes * 8 - 1), uint16_t(image.rows - 1)};
        DrawWhiteOutArea(copy.data(), image.rowBytes, whole);
        image.bits = copy.data();
    }
    uint8_t* pixels = nullptr;
    int32_t width = 0, cutWidth = 0, rows = 0;
    GetCutImgInfo(&pixels, &width, &cutWidth, &rows, &image);
    VUMOOCR_RESULT table{};
    VUMOOCR_RESULT_SIZE size{};
    if (const uint32_t rc =
            GetTable(&table, &size, pixels, width, cutWidth, rows, int16_t(image.resolution), &image.area)) {
        Free_Recog_Result(&table, &size);
        return withClass(int32_t(rc), 0x50000u);
    }
    auto fail = [&](uint32_t code) {
        Free_Recog_Result(&table, &size);
        return code;
    };
    // Number of character records filled so far, carried from one RecogText call to the next.
    int32_t position = 0;
    for (int32_t i = 0; i < table.cellCount; ++i) {
        VUMOOCR_CELL& cell = table.cells[i];
        // Passes over cells without extent, which covers the end cells too, as their rectangles
        // are zero. The callback is therefore asked once for each cell with an extent, before it
        // is read.
        if (!(cell.rect.left < cell.rect.right && cell.rect.top < cell.rect.bottom)) continue;
        if (!CallBackApp(request.param.callback)) {
            Free_Recog_Result(&table, &size);
            return 0;
        }
        if (cell.row == -1 && cell.column == -1) continue;
        // Cell rectangles are already in page coordinates, so the cell is read from the same image
        // with only the area changed.
        VUMOOCR_IMAGE cellImage = image;
        cellImage.area = cell.rect;
        int32_t firstChar = -1, firstLine = -1;
        uint8_t selector = 0;
        const uint32_t rc = RecogText(&table, &firstChar, &firstLine, &position, &selector, cellImage, param);
        const uint32_t low = rc & 0xFFFF;
        if (low == 0) {
            // An index is stored and not an address, since each further RecogText call moves the
            // characters to a new block.
            cell.chars = reinterpret_cast<VUMOOCR_CHAR*>(intptr_t(firstChar));
            if (firstLine >= 0) cell.lines = reinterpret_cast<VUMOOCR_RULEDLINE*>(intptr_t(firstLine));
            // The last record of the read becomes the cell's end mark; after the loop the very
            // last one is changed to the general end code.
            if (position > 0) table.chars[position - 1].cand[0].code = VUMOOCR_CODE_CELL_END;
            if (firstLine >= 0 && table.lineCount > 0)
                table.lines[table.lineCount - 1].kind = VUMOOCR_CODE_CELL_END;
        } else if (low == 1) {
            // The low half alone tells the cases apart. Codes 3 and 8 leave the cell without text
            // and the loop goes on; any other code ends the call and gives up the cells read so
            // far.
            return fail(VUMOOCR_ERR_NOMEMORY);
        } else if (low != 3 && low != 8) {
            return fail(withClass(int32_t(low), 0x30000u));
        }
    }
    if (position == 0) return fail(0x30008u);
    table.chars[position - 1].cand[0].code = VUMOOCR_CODE_END;
    // Cuts the count back to the records really filled, as the minimum of 1 in RecogText can leave
    // it larger.
    table.charCount = uint16_t(position);
    // Has to wait for the last cell, because it replaces the line list and renumbers the indexes
    // that the cells hold.
    if (!SortRuledAndUnderLine(&table)) return fail(VUMOOCR_ERR_NOMEMORY);
    size.charCount = table.charCount;
    size.cellCount = table.cellCount;
    size.lineCount = table.lineCount;
    if (const uint32_t rc = CallLang(&table, &size, &param, glyphread::gPsd.languageModule)) return fail(rc);
    // The held result takes over the buffers here, so the fail helper must not be used after this
    // point.
    t.held = table;
    t.resultSize = size;
    t.resultKind = kResultTable;
    *header = size;
    checkValidCandidates(t.held.chars, t.held.charCount, param.category, nullptr, 0, record.work);
    return 0;
}

} // extern "C"

namespace {

// Thread data and the request check of the figure entries; 0 or the error word.
uint32_t figureRequest(VUMOOCR_RESULT_SIZE* header, VUMOOCR_RECOG_REQUEST& request) {
    ThreadSharedData* t = GetThreadSharedData();
    if (!t) return noThreadRecordError();
    dropHeld(*t);
    request.param.mode &= 0x0F;
    if (const int32_t e = PrmChkRecog(header, nullptr, 0, request.image, request.param))
        return withClass(e, 0x20000u);
    return 0;
}

// Long side divided by short side, at least 1 for a proper area: 220 by 100 pixels give 2.2,
// whichever way the figure lies.
double elongation(const VUMOOCR_AREA& a) {
    const double w = a.right - a.left + 1, h = a.bottom - a.top + 1;
    return std::max(w, h) / std::min(w, h);
}

} // namespace

extern "C" {

// Reads the characters that lie in a figure. With flag 0 only figures at least 2.2 times as long
// as wide are tried; another flag value skips that test. The text is read from an extracted image,
// so its positions are moved back to the page afterwards.
uint32_t vumo_ocr_figure(VUMOOCR_RESULT_SIZE* header, int32_t flag, VUMOOCR_RECOG_REQUEST request) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (const uint32_t rc = figureRequest(header, request)) return rc;
    const VUMOOCR_AREA& a = request.image.area;
    if (flag == 0 && elongation(a) < 2.2) return VUMOOCR_ERR_EMPTY;
    // The extraction gets edges of at least 1. The row count and the later shift down use this
    // same top; the byte column is the same for left 0 and 1.
    const int left = a.left ? a.left : 1, top = a.top ? a.top : 1;
    uint8_t* extracted = nullptr;
    int32_t components = 0;
    // The extraction runs between allocInit and allocTerm. Its output is still used after
    // allocTerm and is freed separately with GR_FREE.
    allocInit();
    const int rc =
        request.image.resolution > 200
            ? ExtractCharacters(request.image.bits, request.image.rowBytes * 8, request.image.rows, left, top,
                                a.right, a.bottom, &extracted, request.image.resolution, &components)
            : ExtractCharacters2(request.image.bits, request.image.rowBytes * 8, request.image.rows, left,
                                 top, a.right, a.bottom, &extracted, request.image.resolution, &components);
    allocTerm();
    // The fallback extractors return 8 and a null buffer, so with them the call ends here as
    // empty.
    if (rc || !extracted) {
        GR_FREE(extracted);
        return VUMOOCR_ERR_EMPTY;
    }
    if (components < 250) {
        GR_FREE(extracted);
        return VUMOOCR_ERR_REQUEST;
    }
    VUMOOCR_IMAGE image{};
    image.resolution = request.image.resolution;
    // Rounds the bytes of a row up to a multiple of 4: left 13 and right 50 span 6 bytes and give
    // (5 + 4) & ~3 = 8.
    image.rowBytes = uint16_t(((a.right / 8 - a.left / 8) + 4) & ~3);
    image.rows = uint16_t(a.bottom - top + 1);
    image.bits = extracted;
    image.area = VUMOOCR_AREA{0, 0, uint16_t(image.rowBytes * 8 - 1), uint16_t(image.rows - 1)};
    VUMOOCR_PARAM param = request.param;
    // The figure's shape decides the mode, whatever the caller asked for: 1 when it is taller than
    // wide, otherwise 0.
    param.mode = (a.right - a.left) < (a.bottom - a.top) ? 1 : 0;
    const uint32_t read = vumo_ocr_text3_rgn(header, nullptr, nullptr, 0, image, param);
    GR_FREE(extracted);
    if (read) return read;
    ThreadSharedData* t = GetThreadSharedData();
    const int32_t dx = (a.left / 8) * 8, dy = top;
    for (int32_t i = 0; t && i < t->held.charCount; ++i) {
        VUMOOCR_CHAR& c = t->held.chars[i];
        // End records mark no place on the page, so their rectangles are not shifted.
        if (c.cand[0].code == VUMOOCR_CODE_END || c.cand[0].code == VUMOOCR_CODE_LINE_END) continue;
        OffsetArea(&c.rect, dx, dy);
        OffsetArea(&c.rect2, dx, dy);
    }
    return 0;
}

// Reads the figure straight from the page without extraction, so the positions need no shift. It
// asks for a longer shape than vumo_ocr_figure: 500 by 100 pixels just pass, 499 by 100 count as
// empty.
uint32_t vumo_ocr_figure_org(VUMOOCR_RESULT_SIZE* header, VUMOOCR_RECOG_REQUEST request) {
    glyphread::EntryLock lock(glyphread::engineMutex());
    if (const uint32_t rc = figureRequest(header, request)) return rc;
    if (elongation(request.image.area) < 5) return VUMOOCR_ERR_EMPTY;
    return vumo_ocr_text3(header, nullptr, 0, request.image, request.param);
}

} // extern "C"
