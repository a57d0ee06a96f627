// Ruled-line tables of one candidate area.
#include "colour/recognize/TableFrames.h"

#include "api/EngineParams.h"
#include "api/ThreadData.h"
#include "colour/recognize/ColourUtil.h"
#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Dib.h"
#include "glyphread/Memory.h"

#include <algorithm>
#include <cstring>

namespace {

using glyphread::compat::fromFarProc;

using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int16_t, int16_t, int16_t, int16_t, HYOUALL*,
                                int32_t, const void*, const void*, const char*, uint16_t, uint16_t, int16_t,
                                int32_t);
using TableMain2Fn = int32_t (*)(uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HYOUALL*, int32_t,
                                 const BITMAPINFOHEADER*, const uint8_t*, uint8_t*, int32_t, int32_t, int32_t,
                                 int32_t, CELL_GRID_INFO*, const BITMAPINFO*, uint64_t, int32_t, int32_t);
using FreeHyouallFn = void (*)(HYOUALL);
using FreeGridFn = void (*)(CELL_GRID_INFO*);
using SetIntFn = void (*)(int32_t);
using TensenFn = int32_t (*)(const BITMAPINFOHEADER*, const uint8_t*, int32_t, int32_t, int32_t, uint8_t**,
                             float, float, float, int32_t*, int32_t, int32_t, int32_t, int32_t);
using FreeBinImgFn = void (*)(uint8_t*);

// The result can be null when the name is not found, so callers test it before the call.
template <typename F> F bind(const char* name) {
    return fromFarProc<F>(GetProcAddress(nullptr, name));
}

void clamp16(uint16_t* v, int32_t low, int32_t high) {
    *v = uint16_t(std::clamp<int32_t>(*v, low, high));
}

// Keeps a point inside equal margins on both sides: with left 64 and a padded width of 152, x is
// held to 64..87. The margins must leave at least one pixel, or the lower bound would pass the
// upper one.
void clampPoint(uint16_t* x, uint16_t* y, int32_t left, int32_t top, int32_t width, int32_t height) {
    clamp16(x, left, width - left - 1);
    clamp16(y, top, height - top - 1);
}

// The sum is made in int and cut back to 16 bits, so negative offsets work: 70 with -64 gives 6. A
// coordinate smaller than the offset would wrap, which is why module results go through AreaCheck
// first.
void offsetLine(tagRuledLineColor* l, int32_t dx, int32_t dy) {
    l->x1 = uint16_t(l->x1 + dx);
    l->x2 = uint16_t(l->x2 + dx);
    l->y1 = uint16_t(l->y1 + dy);
    l->y2 = uint16_t(l->y2 + dy);
}

// The engine's area offset: an absent (all-zero) rectangle stays absent.
void offsetArea(VUMOOCR_AREA* a, int32_t dx, int32_t dy) {
    if (!a->left && !a->top && !a->right && !a->bottom) return;
    a->left = uint16_t(a->left + dx);
    a->right = uint16_t(a->right + dx);
    a->top = uint16_t(a->top + dy);
    a->bottom = uint16_t(a->bottom + dy);
}

// The excluded rectangles share the cell's coordinate system and must move with it.
void offsetCell(tagCellColor* c, int32_t dx, int32_t dy) {
    offsetArea(&c->area, dx, dy);
    for (int16_t k = 0; k < c->excludedCount; ++k)
        offsetArea(&c->excluded[k], dx, dy);
}

// Moves the whole converted result by one offset, so that tables, cells, lines and corners stay
// aligned with each other.
void offsetResult(NKRHYOUALL_COLOR* r, int32_t dx, int32_t dy) {
    for (int32_t i = 0; i < r->tableCount; ++i) {
        NKRHYOU_COLOR& t = r->tables[i];
        // The table's signed fields pass through an area record so that the rule for absent
        // rectangles applies to them too.
        VUMOOCR_AREA a = {uint16_t(t.left), uint16_t(t.top), uint16_t(t.right), uint16_t(t.bottom)};
        offsetArea(&a, dx, dy);
        t.left = int16_t(a.left);
        t.top = int16_t(a.top);
        t.right = int16_t(a.right);
        t.bottom = int16_t(a.bottom);
        // Table-end cells keep their values as they are; makeTableDomain makes the same exception.
        for (uint32_t k = 0; k < t.cellCount; ++k)
            if (t.cells[k]->kind != VUMOOCR_CELL_KIND_TABLE_END) offsetCell(t.cells[k], dx, dy);
        for (uint32_t k = 0; k < t.hLineCount; ++k)
            offsetLine(t.hLines[k], dx, dy);
        for (uint32_t k = 0; k < t.vLineCount; ++k)
            offsetLine(t.vLines[k], dx, dy);
        for (uint32_t k = 0; k < t.cornerCount; ++k)
            offsetArea(&t.corners[k]->area, dx, dy);
    }
}

// The temporary images of one kkcall_color run. There is no destructor, so each return path after
// the allocations has to call release. colourBits is dropped together with colour and not freed on
// its own.
struct AreaImages {
    uint8_t* padded = nullptr;
    uint8_t* work = nullptr;
    BITMAPINFOHEADER* colour = nullptr;
    uint8_t* colourBits = nullptr;
    uint8_t* hi = nullptr;
    int hiWidth = 0, hiHeight = 0;
    void release() {
        GR_FREE(padded);
        GR_FREE(work);
        GR_FREE(colour);
        GR_FREE(hi);
        padded = work = nullptr;
        colour = nullptr;
        colourBits = hi = nullptr;
    }
};

// Builds a table domain of page from one table of the result, taking over its records.
tagDomainColor* makeTableDomain(tagCellColor* page, NKRHYOU_COLOR& t, int32_t dx, int32_t dy,
                                const TABLE_CUT_IMAGE& cut) {
    // The lists and the image are allocated before any record is touched, so running out of memory
    // here leaves the table's records unmoved and still owned by the result.
    auto* d = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
    if (!d) return nullptr;
    const uint32_t lineCount = t.hLineCount + t.vLineCount;
    if (lineCount)
        d->lines = static_cast<tagRuledLineColor**>(GR_CALLOC(lineCount, sizeof(tagRuledLineColor*)));
    if (t.cellCount) d->cells = static_cast<tagCellColor**>(GR_CALLOC(t.cellCount, sizeof(tagCellColor*)));
    if (t.cornerCount)
        d->corners = static_cast<tagCornerColor**>(GR_CALLOC(t.cornerCount, sizeof(tagCornerColor*)));
    // Each domain gets its own copy of the area image, since the caller frees the cut bits once
    // the tables are appended.
    d->textImage = getCutImage(cut.bits, cut.rowBytes, cut.rows);
    // A null list is a failure only when its count is not zero; a table without corners, for
    // example, is valid with a null corner list.
    if ((lineCount && !d->lines) || (t.cellCount && !d->cells) || (t.cornerCount && !d->corners) ||
        !d->textImage) {
        GR_FREE(d->lines);
        GR_FREE(d->cells);
        GR_FREE(d->corners);
        freeBinaryImage(d->textImage, nullptr);
        GR_FREE(d->textImage);
        GR_FREE(d);
        return nullptr;
    }
    d->owner = page;
    d->kind = 1;
    d->area = {uint16_t(t.left), uint16_t(t.top), uint16_t(t.right), uint16_t(t.bottom)};
    // The offset turns coordinates relative to the cut image into page coordinates; lines, cells
    // and corners below get the same one.
    offsetArea(&d->area, dx, dy);
    d->orientation = 2;
    // Horizontal lines come first and vertical ones after: with 3 and 4 of them, indexes 0 to 2
    // are horizontal and 3 to 6 vertical.
    for (uint32_t k = 0; k < t.hLineCount; ++k)
        d->lines[d->lineCount++] = t.hLines[k];
    for (uint32_t k = 0; k < t.vLineCount; ++k)
        d->lines[d->lineCount++] = t.vLines[k];
    for (uint32_t k = 0; k < d->lineCount; ++k) {
        d->lines[k]->owner = d;
        offsetLine(d->lines[k], dx, dy);
    }
    for (uint32_t k = 0; k < t.cellCount; ++k) {
        tagCellColor* c = t.cells[k];
        c->owner = d;
        // A table-end cell still gets its owner and its place in the list; only its coordinates
        // are left out of the move.
        if (c->kind != VUMOOCR_CELL_KIND_TABLE_END) offsetCell(c, dx, dy);
        d->cells[d->cellCount++] = c;
    }
    for (uint32_t k = 0; k < t.cornerCount; ++k) {
        tagCornerColor* c = t.corners[k];
        c->owner = d;
        offsetArea(&c->area, dx, dy);
        d->corners[d->cornerCount++] = c;
    }
    return d;
}

} // namespace

extern "C" {

// Steps are inclusive at their upper end, so 200 still gives 1 and 2. Above 400 the values grow
// with the resolution by integer division: 401 gives 11 and 8, continuing the last step, and 600
// gives 16 and 12.
void tensenWindow(int32_t r, int32_t* p, int32_t* q) {
    if (r <= 100) {
        *p = 1;
        *q = 1;
    } else if (r <= 200) {
        *p = 1;
        *q = 2;
    } else if (r <= 300) {
        *p = 7;
        *q = 5;
    } else if (r <= 400) {
        *p = 11;
        *q = 8;
    } else {
        *p = r / 36;
        *q = r / 50;
    }
}

// Null means that memory ran out. Missing bits or a count of zero or less is no failure and gives
// a zeroed record, so callers have to look at bits before reading rows.
VUMOOCR_IMAGE* getCutImage(const uint8_t* bits, int32_t rowBytes, int32_t rows) {
    auto* image = static_cast<VUMOOCR_IMAGE*>(GR_CALLOC(1, sizeof(VUMOOCR_IMAGE)));
    if (!image || rowBytes <= 0 || rows <= 0 || !bits) return image;
    const size_t size = size_t(rowBytes) * size_t(rows);
    image->bits = static_cast<uint8_t*>(GR_MALLOC(size));
    if (!image->bits) {
        GR_FREE(image);
        return nullptr;
    }
    std::memcpy(image->bits, bits, size);
    image->rowBytes = uint16_t(rowBytes);
    image->rows = uint16_t(rows);
    return image;
}

// The margin is later subtracted from 16-bit unsigned coordinates, so a value left inside it would
// wrap: 60 - 64 would become 65532. Clamping first rules that out.
int AreaCheck(int32_t left, int32_t top, int32_t width, int32_t height, HYOUALL* result) {
    for (int32_t i = 0; result->hyou && i < result->hyou_count; ++i) {
        HYOU_SEL& t = result->hyou[i];
        // The first pass takes the yoko lines and the second the tate lines, under the same
        // limits.
        for (int pass = 0; pass < 2; ++pass) {
            NKR_RULEDLINE_SEL* lines = pass == 0 ? t.yoko : t.tate;
            const int32_t count = pass == 0 ? t.yoko_count : t.tate_count;
            for (int32_t k = 0; lines && k < count; ++k) {
                clampPoint(&lines[k].sx, &lines[k].sy, left, top, width, height);
                clampPoint(&lines[k].ex, &lines[k].ey, left, top, width, height);
            }
        }
        for (int32_t k = 0; t.corner && k < t.corner_count; ++k) {
            NKR_CORNER_SEL& c = t.corner[k];
            clampPoint(&c.left, &c.top, left, top, width, height);
            clampPoint(&c.right, &c.bottom, left, top, width, height);
            // Each arm is a rectangle of four values: x and y of one corner, then x and y of the
            // opposite one.
            for (uint16_t* arm : {c.topRect, c.rightRect, c.bottomRect, c.leftRect}) {
                clampPoint(&arm[0], &arm[1], left, top, width, height);
                clampPoint(&arm[2], &arm[3], left, top, width, height);
            }
        }
        for (int32_t k = 0; t.waku && k < t.waku_count; ++k) {
            WAKU_SEL& w = t.waku[k];
            clampPoint(&w.sx, &w.sy, left, top, width, height);
            clampPoint(&w.ex, &w.ey, left, top, width, height);
            // The cell's rectangles lie flat in one array, four values each, so rectangle r starts
            // at 4 * r.
            for (int16_t r = 0; w.rect && r < w.rect_count; ++r) {
                clampPoint(&w.rect[4 * r], &w.rect[4 * r + 1], left, top, width, height);
                clampPoint(&w.rect[4 * r + 2], &w.rect[4 * r + 3], left, top, width, height);
            }
        }
    }
    return 0;
}

uint32_t kkcall_color(const BITMAPINFO* colour, const uint8_t* areaStart, uint16_t width, uint16_t areaHeight,
                      int16_t resolution, const uint8_t* hiBits, uint16_t hiWidth, uint16_t hiHeight,
                      int16_t hiResolution, NKRHYOUALL_COLOR* result, TABLE_CUT_IMAGE* cut, VUMOOCR_AREA area,
                      int32_t ox, int32_t oy, CELL_GRID_INFO* grid, const COLOUR_LAYOUT_PARAM* options) {
    // Cleared before anything can fail, so after an early error the caller finds no cut bits to
    // free.
    std::memset(result, 0, sizeof(*result));
    if (cut) std::memset(cut, 0, sizeof(*cut));
    const int32_t left = area.left, right = area.right, top = area.top, bottom = area.bottom;
    // Whole-number scale from the normal to the high-resolution image: 600 over 200 gives 3, 500
    // over 200 gives 2. It stays 1 when the second image is no finer or the resolution is not
    // positive.
    const int32_t s = hiResolution > resolution && resolution > 0 ? hiResolution / resolution : 1;
    // The area is widened to whole bytes so that rows can be copied without shifting bits. For
    // left 13 and right 30, left8 is 8 and w0 is 24, which covers pixels 8 to 31 in three bytes.
    const int32_t left8 = left & ~7;
    const int32_t w0 = ((right - left8) & ~7) + 8;
    // The 16 extra bytes are 8 on each side, which is TABLE_FRAME_PAD pixels at one bit each. The
    // numbers 8 and 16 here and in the copies below must change together with that constant.
    const size_t rowLength = size_t(w0 / 8 + 16);
    const int32_t h = areaHeight;
    const size_t rows = size_t(h) + 2 * TABLE_FRAME_PAD;
    // Page rows are packed to whole bytes without further alignment: a width of 100 takes 13
    // bytes.
    const size_t pageRow = (size_t(width) + 7) / 8;
    AreaImages im;
    // Zeroed memory is what makes the margin white, as a set bit means black.
    im.padded = static_cast<uint8_t*>(GR_CALLOC(rowLength * rows, 1));
    im.work = static_cast<uint8_t*>(GR_CALLOC(rowLength * rows, 1));
    if (!im.padded || !im.work) {
        im.release();
        return 1;
    }
    // The masks blank the pixels that the widening to whole bytes brought in. With left 13 the
    // first is 0x07 and keeps pixels 13 to 15; with right 30 the last is 0xFE and keeps 24 to 30.
    const uint8_t firstMask = uint8_t(0xFF >> (left % 8));
    const uint8_t lastMask = uint8_t(0xFF << (7 - right % 8));
    for (int32_t i = 0; i < h; ++i) {
        uint8_t* to = im.padded + size_t(TABLE_FRAME_PAD + i) * rowLength + 8;
        std::memcpy(to, areaStart + size_t(i) * pageRow, size_t(w0 / 8));
        // When the area fits in one byte, both masks fall on that byte and their overlap remains.
        to[0] &= firstMask;
        to[w0 / 8 - 1] &= lastMask;
    }
    std::memcpy(im.work, im.padded, rowLength * rows);

    const bool bilevel = GetPaletteNum(colour) == 2;
    if (!bilevel) {
        // ox and oy lead from the work image to the colour image. The side margins make up for the
        // widening to bytes: left 13 and right 30 give 69 + 18 + 65 = 152 pixels, exactly the
        // padded width W, so both images line up pixel for pixel.
        if (CutOutColorImgInSelectionArea2(&colour->bmiHeader, GetBitPointer(colour), &im.colour,
                                           &im.colourBits, left + ox, top + oy, right + ox, bottom + oy,
                                           TABLE_FRAME_PAD, TABLE_FRAME_PAD + left % 8,
                                           TABLE_FRAME_PAD + (7 - right % 8), 1)) {
            im.release();
            return 1;
        }
        if (hiBits) {
            // Corners are scaled as inclusive pixels: with s = 2, a right edge at 30 ends at 31 *
            // 2 - 1 = 61, the last fine pixel of that column. The right and bottom ends are also
            // held inside the high-resolution image.
            const int32_t x0 = (left + ox) * s, y0 = (top + oy) * s;
            const int32_t x1 = std::min((right + ox + 1) * s, int32_t(hiWidth)) - 1;
            const int32_t y1 = std::min((bottom + oy + 1) * s, int32_t(hiHeight)) - 1;
            if (CutOutBinImgInSelectionArea(hiBits, hiWidth, hiHeight, &im.hi, &im.hiWidth, &im.hiHeight, x0,
                                            y0, x1, y1, 65 * s, (TABLE_FRAME_PAD + left % 8) * s,
                                            TABLE_FRAME_PAD * s + 7 - (((right + 1) * s - 1) % 8))) {
                im.release();
                return 1;
            }
        }
    }

    const auto tableMain = bind<TableMainFn>("TableMain");
    const auto tableMain2 = bind<TableMain2Fn>("TableMain2");
    const auto freeHyouall = bind<FreeHyouallFn>("FreeHYOUALL");
    const auto setThreads = bind<SetIntFn>("SetTableEnableThread");
    const auto setMaxLabel = bind<SetIntFn>("SetTableMaxLabel");
    // The two setters are optional and tested where they are used. TableMain is required in grid
    // mode too, although TableMain2 does the work there.
    if (!tableMain || !freeHyouall || (grid && !tableMain2)) {
        im.release();
        return TABLE_FRAME_NO_MODULE;
    }

    const int32_t W = w0 + 2 * TABLE_FRAME_PAD, H = h + 2 * TABLE_FRAME_PAD;
    const int32_t level = options && (options->layout_flags & LAYOUT_FLAG_TABLE_LEVEL) ? 3 : 1;
    const int32_t mode = bilevel ? 1 : 0;
    HYOUALL module;
    std::memset(&module, 0, sizeof module);
    int32_t code = 0;
    // A two-colour source has no colour or high-resolution cut-out, so the module gets nulls and
    // zero sizes for them.
    if (!grid) {
        code = tableMain(im.padded, im.work, int16_t(W), int16_t(H), int16_t(W), resolution, &module, mode,
                         bilevel ? nullptr : im.colour, bilevel ? nullptr : im.colourBits,
                         reinterpret_cast<const char*>(bilevel ? nullptr : im.hi),
                         uint16_t(bilevel ? 0 : im.hiWidth), uint16_t(bilevel ? 0 : im.hiHeight),
                         int16_t(bilevel || !im.hi ? 0 : hiResolution), level);
    } else {
        // The thread setting is changed under the lock, which is given back before the long module
        // call. The module record is still empty on these error paths, so only the images need
        // freeing.
        int lockCode = LockThreadData();
        if (lockCode) {
            im.release();
            return uint32_t(lockCode);
        }
        // No extra worker threads run in this engine build; the module may use what is left of four.
        const int32_t running = 0;
        const int32_t threads = ENGPRM_isUseThread() && pthread_available() && running < 3 ? 4 - running : 0;
        if (setThreads) setThreads(threads);
        lockCode = UnlockThreadData();
        if (lockCode) {
            im.release();
            return uint32_t(lockCode);
        }
        if (setMaxLabel) setMaxLabel(int32_t(ENGPRM_getTableMaxLabel()));
        // Packs the area into one 64-bit value, 16 bits per edge with left lowest: edges 1, 2, 3,
        // 4 become 0x0004000300020001.
        const uint64_t packed = uint64_t(area.left) | uint64_t(area.top) << 16 | uint64_t(area.right) << 32 |
                                uint64_t(area.bottom) << 48;
        code = tableMain2(im.padded, im.work, W, H, W, resolution, &module, 1, bilevel ? nullptr : im.colour,
                          bilevel ? nullptr : im.colourBits, bilevel ? nullptr : im.hi,
                          bilevel ? 0 : im.hiWidth, bilevel ? 0 : im.hiHeight,
                          bilevel || !im.hi ? 0 : hiResolution, level, grid, colour, packed, ox, oy);
    }

    // Taken from the work image after the module has run, so it carries the module's changes to
    // that buffer. The margin is cut off, leaving rows that start at left8.
    if (cut) {
        const size_t rowBytes = size_t(w0 / 8);
        cut->bits = static_cast<uint8_t*>(GR_MALLOC(std::max<size_t>(rowBytes * size_t(h), 1)));
        if (!cut->bits) {
            im.release();
            // The fail helper is defined only further down, after the images are released, so this
            // path frees the module's result itself.
            freeHyouall(module);
            return 1;
        }
        for (int32_t i = 0; i < h; ++i)
            std::memcpy(cut->bits + size_t(i) * rowBytes,
                        im.work + size_t(TABLE_FRAME_PAD + i) * rowLength + 8, rowBytes);
        cut->rowBytes = int32_t(rowBytes);
        cut->rows = h;
    }
    im.release();

    // Shared exit for errors after the module call: drops the cut image and the module's result
    // and passes the code through. A grid is left to the caller, which frees it on failure as
    // well.
    auto fail = [&](uint32_t word) {
        if (cut) {
            GR_FREE(cut->bits);
            cut->bits = nullptr;
        }
        freeHyouall(module);
        return word;
    };
    // Codes 1, 2, 8, 9 and 14 reach the caller unchanged; a 5, for instance, becomes
    // TABLE_FRAME_MODULE_FAILED.
    if (code != 0)
        return fail(code == 1 || code == 2 || code == 8 || code == 9 || code == 14
                        ? uint32_t(code)
                        : TABLE_FRAME_MODULE_FAILED);
    if (module.hyou_count == 0 || module.waku_total == 0 || !module.hyou) return fail(TABLE_FRAME_NONE);
    // The order from here matters: clamp while the margin is still included, convert, free the
    // module's record, then take the margin off the converted copy.
    if (const int checked = AreaCheck(TABLE_FRAME_PAD, TABLE_FRAME_PAD, W, H, &module))
        return fail(uint32_t(checked));
    if (const int converted = ConvertResult(result, module)) return fail(uint32_t(converted));
    freeHyouall(module);
    // Makes (0, 0) the top left of the cut image. With an area starting at 13, its left edge at
    // padded x 69 becomes 5, and the caller's offset of 8 brings it back to 13.
    offsetResult(result, -TABLE_FRAME_PAD, -TABLE_FRAME_PAD);
    // The grid's rows and columns are measured in the same padded image and need the same shift.
    if (grid) {
        for (int32_t k = 0; grid->rowY && k < grid->rowCount; ++k)
            grid->rowY[k] -= TABLE_FRAME_PAD;
        for (int32_t k = 0; grid->columnX && k < grid->columnCount; ++k)
            grid->columnX[k] -= TABLE_FRAME_PAD;
    }
    return 0;
}

uint32_t GetTableFrame_color(const BITMAPINFO* colour, const uint8_t* bits, uint16_t width, uint16_t height,
                             int16_t resolution, VUMOOCR_AREA area, int32_t* tableCount,
                             const uint8_t* hiBits, uint16_t hiWidth, uint16_t hiHeight, int16_t hiResolution,
                             int32_t ox, int32_t oy, tagCellColor* page, void* cutList, int32_t gridMode,
                             const COLOUR_LAYOUT_PARAM* options) {
    // Looked up before any work is done, so that no grid is built that could not be freed
    // afterwards.
    FreeGridFn freeGrid = nullptr;
    if (gridMode == 1) {
        freeGrid = bind<FreeGridFn>("FreeGrid");
        if (!freeGrid) return TABLE_FRAME_NO_MODULE;
    }
    *tableCount = 0;
    if (width == 0 || height == 0) return TABLE_FRAME_NONE;
    // Edges are inclusive, so the last valid column is width - 1. An area that starts beyond the
    // page ends up with left greater than right and is reported as no table.
    area.right = std::min<uint16_t>(area.right, uint16_t(width - 1));
    area.bottom = std::min<uint16_t>(area.bottom, uint16_t(height - 1));
    if (area.left > area.right || area.top > area.bottom) return TABLE_FRAME_NONE;
    // Points at the byte holding the left edge, byte 1 for left 13; kkcall_color masks off the
    // extra pixels in front of it.
    const uint8_t* start = bits + size_t(area.top) * ((size_t(width) + 7) / 8) + area.left / 8;
    const uint16_t areaHeight = uint16_t(area.bottom - area.top + 1);

    CELL_GRID_INFO grid;
    std::memset(&grid, 0, sizeof grid);
    NKRHYOUALL_COLOR result;
    TABLE_CUT_IMAGE cut;
    const uint32_t code =
        kkcall_color(colour, start, width, areaHeight, resolution, hiBits, hiWidth, hiHeight, hiResolution,
                     &result, &cut, area, ox, oy, gridMode == 1 ? &grid : nullptr, options);
    // kkcall_color has already dropped the cut image when it fails, so only the grid remains to be
    // freed.
    if (code != 0) {
        if (gridMode == 1) freeGrid(&grid);
        return code;
    }
    // Result coordinates count from the byte boundary, not from area.left itself, hence the
    // rounding down: left 13 contributes 8.
    const int32_t dx = ox + (area.left & ~7), dy = oy + area.top;
    if (gridMode == 1) {
        if (!appendTableByCellGridResult(page, cut.bits, cut.rowBytes, cut.rows, dx, dy, grid, result)) {
            GR_FREE(cut.bits);
            FreeHYOUALLWRAP_COLOR(&result);
            freeGrid(&grid);
            return 1;
        }
        freeGrid(&grid);
    } else if (result.tableCount > 0) {
        // Grown once for all tables found. The old pointer is replaced only after success, so a
        // failure leaves the page's list as it was.
        auto** grown = static_cast<tagDomainColor**>(
            GR_REALLOC(page->domains,
                       (size_t(page->domainCount) + size_t(result.tableCount)) * sizeof(tagDomainColor*)));
        if (!grown) {
            GR_FREE(cut.bits);
            FreeHYOUALLWRAP_COLOR(&result);
            return 1;
        }
        page->domains = grown;
        for (int32_t i = 0; i < result.tableCount; ++i) {
            tagDomainColor* d = makeTableDomain(page, result.tables[i], dx, dy, cut);
            if (!d) {
                GR_FREE(cut.bits);
                FreeHYOUALLWRAP_COLOR(&result);
                return 1;
            }
            // The count rises with each finished domain, so if a later table fails the page still
            // lists only complete ones.
            page->domains[page->domainCount++] = d;
        }
    }
    // The horizontal position is passed in whole bytes and the vertical one in rows: left 13 with
    // ox 16 gives 1 + 2 = 3.
    if (cutList && !KK_CUTIMAGELIST_addImage(static_cast<KK_CUTIMAGELIST*>(cutList), cut.bits, cut.rowBytes,
                                             cut.rows, area.left / 8 + (ox >> 3), area.top + oy)) {
        GR_FREE(cut.bits);
        FreeHYOUALLWRAP_COLOR(&result);
        return 1;
    }
    GR_FREE(cut.bits);
    *tableCount = result.tableCount;
    // The table count has to be read before this call, which gives up the result.
    FreeHYOUALLWRAP_COLOR(&result);
    return 0;
}

int convertToTensenBinaryImage(const LAYOUT_WORK_BITMAP* work, const BITMAPINFO* colour, VUMOOCR_IMAGE* out) {
    std::memset(out, 0, sizeof(*out));
    // A two-colour source needs no binarisation, so the work bitmap is copied and the module is
    // not looked up.
    if (GetPaletteNum(colour) == 2) return copyToBinaryImage(work, &colour->bmiHeader, out) ? 0 : 1;
    // Both entries are needed before starting, because the image made by the first has to be given
    // back through the second.
    const auto binarise = bind<TensenFn>("Niblack_DeltaG_NoizeRemove_Tensen_fast");
    const auto freeImage = bind<FreeBinImgFn>("FreeBinImg");
    if (!binarise || !freeImage) return 8;
    int32_t p = 0, q = 0;
    tensenWindow(work->resolution, &p, &q);
    const VUMOOCR_AREA& a = work->area;
    uint8_t* image = nullptr;
    int32_t stride = 0;
    // The binariser works on the area alone and returns an image with its own stride, which is
    // then pasted into a page-size one.
    if (binarise(&colour->bmiHeader, GetBitPointer(colour), 5, p, q, &image, -0.1f, 8.0f, 8.0f, &stride,
                 a.left, a.top, a.right, a.bottom) != 0)
        return 8;
    const int32_t width = colour->bmiHeader.biWidth;
    // The height of a bitmap header is negative for top-down images, so its absolute value is the
    // row count.
    const int32_t height = std::abs(colour->bmiHeader.biHeight);
    const int32_t rowBytes = (width + 7) / 8;
    // Zero-filled, so the page stays white outside the pasted area.
    auto* bits = static_cast<uint8_t*>(GR_CALLOC(size_t(rowBytes) * size_t(height), 1));
    // Area edges are inclusive, hence the + 1 for width and height. A failed allocation skips the
    // paste and shares its error path.
    const bool pasted = bits && PasteBits(image, a.right - a.left + 1, a.bottom - a.top + 1, stride, 1, bits,
                                          width, height, rowBytes, a.left, a.top, 0);
    // Freed before the outcome is tested, so success and failure both give the module's image
    // back.
    freeImage(image);
    if (!pasted) {
        GR_FREE(bits);
        return 1;
    }
    out->resolution = uint16_t(work->resolution);
    out->rowBytes = uint16_t(rowBytes);
    out->rows = uint16_t(height);
    out->bits = bits;
    // The record already holds bits at this point, so a failed copy of the area information is
    // undone by freeing the whole record.
    if (!copyAreaInfo(work, &out->area, &out->outAreas, &out->outAreaCount)) {
        freeBinaryImage(out, nullptr);
        return 1;
    }
    return 0;
}
}
