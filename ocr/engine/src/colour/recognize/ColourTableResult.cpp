// Conversion of the table module's result into linked layout records.
#include "colour/recognize/ColourTableResult.h"

#include "glyphread/Compat.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>

namespace {

// Four zeros stand for no area at all. convertTable relies on this for a module corner that has no
// rectangle and for a table area that has not been started yet.
bool isAbsent(const VUMOOCR_AREA& a) {
    return a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0;
}

// A border index into a line list: null for a negative index and for one past the list.
tagRuledLineColor* lineAt(tagRuledLineColor* const* lines, uint32_t count, int32_t index) {
    // With a count of 0 every index gives null, so the null array that buildLines returns for an
    // empty list is not read here.
    if (index < 0 || uint32_t(index) >= count) return nullptr;
    return lines[index];
}

// Compares pointers, not contents, in a linear scan and grows the array by one slot per new item,
// so a list keeps the order in which its items were first added.
template <typename T> int appendUnique(T*** items, uint32_t* count, T* item) {
    if (!items || !count || !item) return 1;
    for (uint32_t k = 0; k < *count; ++k)
        if ((*items)[k] == item) return 1;
    if (*count == UINT32_MAX) return 0;
    // The new block is held in its own variable because a failed reallocation leaves the old one
    // allocated; *items and *count then still describe the old list, which can be released as
    // usual.
    auto* grown = static_cast<T**>(GR_REALLOC(*items, (size_t(*count) + 1) * sizeof(T*)));
    if (!grown) return 0;
    grown[(*count)++] = item;
    *items = grown;
    return 1;
}

void setArea(VUMOOCR_AREA* area, uint16_t l, uint16_t t, uint16_t r, uint16_t b) {
    area->left = l;
    area->top = t;
    area->right = r;
    area->bottom = b;
}

// Replaces the end points that came from the line's own module record. convertTable calls this in
// its corner loop, after the cells have compared their lines by the original coordinates.
void setLineArea(tagRuledLineColor* line, const uint16_t arm[4]) {
    line->x1 = arm[0];
    line->y1 = arm[1];
    line->x2 = arm[2];
    line->y2 = arm[3];
}

// Edges that coincide count as inside, so a cell that exactly fills a corner's area belongs to it.
bool within(const VUMOOCR_AREA& inner, const VUMOOCR_AREA& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Copies the end points as they stand, so left may exceed right; isIntersectLine sorts them.
VUMOOCR_AREA lineArea(const tagRuledLineColor* line) {
    VUMOOCR_AREA a;
    setArea(&a, line->x1, line->y1, line->x2, line->y2);
    return a;
}

// Returns the array together with the number of records really made. A positive count with a null
// module array gives 0 lines, which convertTable sees as a mismatch and reports as a failure.
tagRuledLineColor** buildLines(const NKR_RULEDLINE_SEL* module, int32_t count, int horizontal,
                               uint32_t* outCount) {
    *outCount = 0;
    if (count <= 0 || !module) return nullptr;
    auto** lines = static_cast<tagRuledLineColor**>(GR_CALLOC(size_t(count), sizeof(tagRuledLineColor*)));
    if (!lines) return nullptr;
    for (int32_t k = 0; k < count; ++k) {
        // Zeroed memory matters here: the related-corner and cell lists start empty, and the null
        // owner marks the line as the result's to free.
        lines[k] = static_cast<tagRuledLineColor*>(GR_CALLOC(1, sizeof(tagRuledLineColor)));
        if (!lines[k]) {
            *outCount = uint32_t(k);
            return lines; // the caller sees the short count and fails
        }
        GetSelRuledLineResult_color(lines[k], &module[k], horizontal);
        *outCount = uint32_t(k + 1);
    }
    return lines;
}

// Fills table from the module's table; false when memory runs out (what was made stays listed for the
// release).
bool convertTable(NKRHYOU_COLOR* table, const HYOU_SEL& hyou) {
    // Negative module counts are taken as 0, which matches what buildLines reports for them, so an
    // empty direction is no failure.
    const uint32_t wantH = hyou.yoko_count > 0 ? uint32_t(hyou.yoko_count) : 0;
    const uint32_t wantV = hyou.tate_count > 0 ? uint32_t(hyou.tate_count) : 0;
    table->hLines = buildLines(hyou.yoko, hyou.yoko_count, 1, &table->hLineCount);
    if (table->hLineCount != wantH) return false;
    table->vLines = buildLines(hyou.tate, hyou.tate_count, 0, &table->vLineCount);
    if (table->vLineCount != wantV) return false;

    const uint32_t moduleCells = hyou.waku && hyou.waku_count > 0 ? uint32_t(hyou.waku_count) : 0;
    // One slot more than the module's cells, for the end cell. A table without cells still gets a
    // list of one.
    table->cells = static_cast<tagCellColor**>(GR_CALLOC(size_t(moduleCells) + 1, sizeof(tagCellColor*)));
    if (!table->cells) return false;
    for (uint32_t j = 0; j <= moduleCells; ++j) {
        auto* cell = static_cast<tagCellColor*>(GR_CALLOC(1, sizeof(tagCellColor)));
        if (!cell) return false;
        // The cell is listed before its own arrays are allocated, so a failure further down leaves
        // it where FreeHYOUALLWRAP_COLOR finds it.
        table->cells[table->cellCount++] = cell;
        // The last round makes the end cell: its kind is set and everything else stays zero, and
        // no module record is read for it, since index moduleCells is past the module's array.
        if (j == moduleCells) {
            cell->kind = VUMOOCR_CELL_KIND_TABLE_END;
            break;
        }
        const WAKU_SEL& w = hyou.waku[j];
        setArea(&cell->area, w.sx, w.sy, w.ex, w.ey);
        cell->kind = w.kind;
        // The module packs its rectangles as runs of four values, so rectangle 2 is read from
        // w.rect[8] to w.rect[11].
        if (w.rect && w.rect_count > 0) {
            cell->excluded =
                static_cast<VUMOOCR_AREA*>(GR_CALLOC(size_t(w.rect_count), sizeof(VUMOOCR_AREA)));
            if (!cell->excluded) return false;
            for (int16_t r = 0; r < w.rect_count; ++r)
                setArea(&cell->excluded[r], w.rect[4 * r], w.rect[4 * r + 1], w.rect[4 * r + 2],
                        w.rect[4 * r + 3]);
            cell->excludedCount = w.rect_count;
        }
        // line_idx holds left, top, right, bottom. Positions 0 and 2 index the vertical lines, 1
        // and 3 the horizontal ones.
        cell->leftLine = lineAt(table->vLines, table->vLineCount, w.line_idx[0]);
        cell->topLine = lineAt(table->hLines, table->hLineCount, w.line_idx[1]);
        cell->rightLine = lineAt(table->vLines, table->vLineCount, w.line_idx[2]);
        cell->bottomLine = lineAt(table->hLines, table->hLineCount, w.line_idx[3]);
        // Puts the pair in coordinate order: a left line at x1 = 300 and a right line at x1 = 100
        // change places. This must run before the corner loop, which overwrites line coordinates
        // with corner arms.
        if (cell->leftLine && cell->rightLine && cell->leftLine->x1 > cell->rightLine->x1)
            std::swap(cell->leftLine, cell->rightLine);
        if (cell->topLine && cell->bottomLine && cell->topLine->y1 > cell->bottomLine->y1)
            std::swap(cell->topLine, cell->bottomLine);
    }

    const uint32_t cornerCount = hyou.corner && hyou.corner_count > 0 ? uint32_t(hyou.corner_count) : 0;
    if (cornerCount) {
        table->corners = static_cast<tagCornerColor**>(GR_CALLOC(cornerCount, sizeof(tagCornerColor*)));
        if (!table->corners) return false;
    }
    // Grows over the module's corner rectangles; without any, the table area stays 0, 0, 0, 0.
    VUMOOCR_AREA unionArea = {0, 0, 0, 0};
    for (uint32_t c = 0; c < cornerCount; ++c) {
        const NKR_CORNER_SEL& m = hyou.corner[c];
        auto* corner = static_cast<tagCornerColor*>(GR_CALLOC(1, sizeof(tagCornerColor)));
        if (!corner) return false;
        // Listed at once, like the cells, so that every early return below leaves the corner to
        // the release.
        table->corners[table->cornerCount++] = corner;
        setArea(&corner->area, m.left, m.top, m.right, m.bottom);
        corner->attributeByte = m.cornerFlags;
        corner->attribute = m.cornerMargin;
        corner->origin = m.subTableMark == 1 ? 1 : 0;
        corner->thickness = m.lineWidth;

        // Left, top, right, bottom: each line takes the corner's arm, so a line shared by several
        // corners keeps the arm of the last one.
        corner->leftLine = lineAt(table->vLines, table->vLineCount, m.leftLine);
        corner->topLine = lineAt(table->hLines, table->hLineCount, m.topLine);
        corner->rightLine = lineAt(table->vLines, table->vLineCount, m.rightLine);
        corner->bottomLine = lineAt(table->hLines, table->hLineCount, m.bottomLine);
        VUMOOCR_AREA& a = corner->area;
        // Each of the four blocks gives the line its arm, links it back to the corner and then
        // pushes the corner's area outwards to reach the arm. Both ends are compared because an
        // arm may run either way: with a.left = 100 and an arm from x 104 to 96, a.left becomes
        // 96. An area never shrinks here.
        if (tagRuledLineColor* l = corner->leftLine) {
            setLineArea(l, m.leftRect);
            if (!appendRelatedCorner(l, corner)) return false;
            a.left = std::min({a.left, l->x1, l->x2});
        }
        if (tagRuledLineColor* l = corner->topLine) {
            setLineArea(l, m.topRect);
            if (!appendRelatedCorner(l, corner)) return false;
            a.top = std::min({a.top, l->y1, l->y2});
        }
        if (tagRuledLineColor* l = corner->rightLine) {
            setLineArea(l, m.rightRect);
            if (!appendRelatedCorner(l, corner)) return false;
            a.right = std::max({a.right, l->x1, l->x2});
        }
        if (tagRuledLineColor* l = corner->bottomLine) {
            setLineArea(l, m.bottomRect);
            if (!appendRelatedCorner(l, corner)) return false;
            a.bottom = std::max({a.bottom, l->y1, l->y2});
        }

        // Stops before the last entry, which is the end cell. The area tested is the one already
        // widened by the arms, so this loop has to follow the four blocks above.
        for (uint32_t j = 0; j + 1 < table->cellCount; ++j) {
            tagCellColor* cell = table->cells[j];
            // A cell goes to the first corner that contains it; later corners skip it even if they
            // contain it too.
            if (cell->corner || !within(cell->area, a)) continue;
            if (!appendUnique(&corner->cells, &corner->cellCount, cell)) return false;
            cell->corner = corner;
        }

        // The corner's own lines head its list, in the order top, bottom, left, right. Sides
        // without a line are null and skipped, and the repeated corner link is harmless because
        // appendRelatedCorner ignores duplicates.
        tagRuledLineColor* own[4] = {corner->topLine, corner->bottomLine, corner->leftLine,
                                     corner->rightLine};
        for (tagRuledLineColor* l : own)
            if (l &&
                (!appendRuledLine(&corner->lines, &corner->lineCount, l) || !appendRelatedCorner(l, corner)))
                return false;
        // Adds the other lines that cross the corner's widened area, horizontal ones first. The
        // test uses each line's coordinates at this moment, so a line moved by an earlier corner
        // is judged by that corner's arm, and a later move does not revise this list.
        for (int pass = 0; pass < 2; ++pass) {
            tagRuledLineColor** lines = pass == 0 ? table->hLines : table->vLines;
            const uint32_t count = pass == 0 ? table->hLineCount : table->vLineCount;
            for (uint32_t k = 0; k < count; ++k) {
                tagRuledLineColor* l = lines[k];
                if (std::find(own, own + 4, l) != own + 4) continue;
                const VUMOOCR_AREA la = lineArea(l);
                if (!isIntersectLine(&la, &a)) continue;
                if (!appendRuledLine(&corner->lines, &corner->lineCount, l) ||
                    !appendRelatedCorner(l, corner))
                    return false;
            }
        }

        // The module's own rectangle, not the widened corner area, so line arms do not enlarge the
        // table.
        const VUMOOCR_AREA moduleArea = {m.left, m.top, m.right, m.bottom};
        if (isAbsent(moduleArea)) continue;
        // The first real rectangle is taken whole; a minimum against the initial zeros would pin
        // left and top to 0. For example 120, 80, 900, 400 followed by 100, 420, 880, 700 gives
        // 100, 80, 900, 700.
        if (isAbsent(unionArea)) {
            unionArea = moduleArea;
        } else {
            unionArea.left = std::min(unionArea.left, moduleArea.left);
            unionArea.top = std::min(unionArea.top, moduleArea.top);
            unionArea.right = std::max(unionArea.right, moduleArea.right);
            unionArea.bottom = std::max(unionArea.bottom, moduleArea.bottom);
        }
    }
    // The 16-bit signed fields of the table area: values past 32767 read as negative and become 0.
    table->left = std::max<int16_t>(0, int16_t(unionArea.left));
    table->top = std::max<int16_t>(0, int16_t(unionArea.top));
    table->right = int16_t(unionArea.right);
    table->bottom = int16_t(unionArea.bottom);
    return true;
}

} // namespace

extern "C" {

// Releases the two pointer arrays but not the corners and cells they list, which are freed through
// the table's own arrays.
void freeTableLine(tagRuledLineColor* line) {
    if (!line) return;
    GR_FREE(line->corners);
    GR_FREE(line->cells);
    GR_FREE(line);
}

void GetSelRuledLineResult_color(tagRuledLineColor* line, const NKR_RULEDLINE_SEL* module, int horizontal) {
    line->x1 = module->sx;
    line->y1 = module->sy;
    line->x2 = module->ex;
    line->y2 = module->ey;
    switch (module->kind) {
    case 1:
        line->style = 1;
        break;
    case 2:
        line->style = 4;
        break;
    case 3:
        line->style = 5;
        break;
    case 8:
        line->style = 6;
        break;
    case 9:
        line->style = 7;
        break;
    case 10:
        line->style = 8;
        break;
    default:
        line->style = 0;
        break;
    }
    line->thickness = module->width;
    // Kind 3 outranks the list the line came from: a kind 3 line among the horizontal ones still
    // gets direction 0.
    line->direction = module->kind == 3 ? 0 : horizontal ? 1 : 2;
}

int appendRuledLine(tagRuledLineColor*** lines, uint32_t* count, tagRuledLineColor* line) {
    return appendUnique(lines, count, line);
}

int appendRelatedCorner(tagRuledLineColor* line, tagCornerColor* corner) {
    if (!line) return 1;
    return appendUnique(&line->corners, &line->cornerCount, corner);
}

// Turns both inclusive rectangles into half-open ones, so a line with x1 = x2 = 50 becomes 50 to
// 51 and has a width to overlap with. Spans 10 to 20 and 20 to 30 share pixel 20 and meet; 10 to
// 19 and 20 to 30 do not.
int isIntersectLine(const VUMOOCR_AREA* a, const VUMOOCR_AREA* b) {
    auto norm = [](const VUMOOCR_AREA* r) {
        RECT out;
        out.left = std::min(r->left, r->right);
        out.right = std::max(r->left, r->right) + 1;
        out.top = std::min(r->top, r->bottom);
        out.bottom = std::max(r->top, r->bottom) + 1;
        return out;
    };
    const RECT ra = norm(a);
    const RECT rb = norm(b);
    // The shim counts touching edges as meeting; a shared pixel needs a non-empty overlap.
    RECT meet;
    return IntersectRect(&meet, &ra, &rb) && meet.left < meet.right && meet.top < meet.bottom ? 1 : 0;
}

int ConvertResult(NKRHYOUALL_COLOR* out, HYOUALL result) {
    // Cleared first, so the release can be run on a partly filled result.
    std::memset(out, 0, sizeof(*out));
    out->cellTotal = result.waku_total;
    out->hLineTotal = result.yoko_total;
    out->vLineTotal = result.tate_total;
    out->moduleValue = result.corner_total;
    out->innerTotal = result.rect_total;
    if (result.hyou && result.hyou_count > 0) {
        out->tables =
            static_cast<NKRHYOU_COLOR*>(GR_CALLOC(size_t(result.hyou_count), sizeof(NKRHYOU_COLOR)));
        if (!out->tables) return 1;
        // The full count is set before any table is converted. Tables not yet reached are all
        // zero, so the release passes over them without freeing anything of theirs.
        out->tableCount = result.hyou_count;
        for (int32_t i = 0; i < result.hyou_count; ++i) {
            out->tables[i].number = i;
            if (!convertTable(&out->tables[i], result.hyou[i])) {
                FreeHYOUALLWRAP_COLOR(out);
                return 1;
            }
        }
    }
    // Judged by the module's total, not by the cells converted, and only after the tables are
    // built, so they have to be released again before returning 8.
    if (result.waku_total == 0) {
        FreeHYOUALLWRAP_COLOR(out);
        return 8;
    }
    return 0;
}

// Looks at each record's own owner and follows no links between records, so the order of cells,
// lines and corners does not matter. Records with an owner are left alone, while the arrays that
// list them are freed in either case.
void FreeHYOUALLWRAP_COLOR(NKRHYOUALL_COLOR* result) {
    if (!result) return;
    for (int32_t i = 0; result->tables && i < result->tableCount; ++i) {
        NKRHYOU_COLOR& t = result->tables[i];
        for (uint32_t k = 0; k < t.cellCount; ++k)
            if (t.cells[k] && !t.cells[k]->owner) {
                GR_FREE(t.cells[k]->excluded);
                GR_FREE(t.cells[k]);
            }
        for (int pass = 0; pass < 2; ++pass) {
            tagRuledLineColor** lines = pass == 0 ? t.hLines : t.vLines;
            const uint32_t count = pass == 0 ? t.hLineCount : t.vLineCount;
            for (uint32_t k = 0; k < count; ++k)
                if (lines[k] && !lines[k]->owner) freeTableLine(lines[k]);
        }
        for (uint32_t k = 0; k < t.cornerCount; ++k)
            if (t.corners[k] && !t.corners[k]->owner) {
                GR_FREE(t.corners[k]->cells);
                GR_FREE(t.corners[k]->lines);
                GR_FREE(t.corners[k]);
            }
        GR_FREE(t.cells);
        GR_FREE(t.hLines);
        GR_FREE(t.vLines);
        GR_FREE(t.corners);
    }
    GR_FREE(result->tables);
    // Clearing the pointers and counts makes a second call on the same record do nothing.
    std::memset(result, 0, sizeof(*result));
}

// Takes the record by value, so the clearing reaches just the local copy. The caller's record
// keeps pointers to freed memory and must not be read or released again.
void FreeNKRHYOUALL_COLOR(NKRHYOUALL_COLOR result) {
    FreeHYOUALLWRAP_COLOR(&result);
}
}
