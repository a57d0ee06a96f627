// Page set-up: the area labelled, segmented into text blocks and tables, each table analysed and
// its cells segmented, and the characters of every line gathered from the components.
#include "EngineLog.h"
#include "qv/bitmap/Profile.h"
#include "qv/layout/Engine.h"
#include "qv/layout/LayoutParams.h"
#include "qv/layout/Segment.h"
#include "qv/layout/Table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace qv::layout::engine;

namespace {

constexpr const char kSource[] = "ImgFrmwk/KELVAFrmwk/M7BDKNIS/SRC/ktjpgin";

void trace(const char* marker, int line, const char* text) {
    if (state().logMode >= 3) LogWrite(marker, kSource, line, text);
}

// Asks for at least one element, so a null result means a failed allocation and not an empty list.
template <typename T> T* zeroed(size_t n) {
    return static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
}

// The area's rectangle as an ARECT, at least two pixels wide.
ARECT areaOf(int x1, int y1, int x2, int y2, int bitmapWidth) {
    ARECT a{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
    if (a.w < 2) {
        // At the right edge the area is moved left instead of widened outwards. With a bitmap 100
        // wide and x1 = x2 = 99, it becomes x 98, width 2.
        a.w = 2;
        if (a.x >= bitmapWidth - 1) a.x = x2 - 1;
    }
    return a;
}

void freeLines(KTJLINE* lines, int n) {
    for (int i = 0; lines && i < n; ++i)
        std::free(lines[i].chars);
    std::free(lines);
}

// Initialises the engine state page set-up needs when no initialisation ran.
int32_t ensureInitialised() {
    EngineState& s = state();
    if (s.initialised) return 0;
    if (qv::profile::myPrivateProfilePath() != 0) return -1;
    s.ktjkasure_f = qv::profile::flatfile::myGetPrivateProfileInt("DBGOPT", "KASURE", 0);
    s.DUSTSQ = qv::profile::flatfile::myGetPrivateProfileInt("DBGOPT", "DUSTSQ", 5);
    const std::string path = qv::profile::myINIflptb().string();
    dodido_set_para(path.c_str());
    table_set_para(&qv::layout::tableParameters(), path.c_str());
    s.initialised = true;
    return 0;
}

// Lines of a segmentation block as KTJLINE entries (rectangles only).
KTJLINE* linesOf(const SEG_BLOCK& b, int* count) {
    KTJLINE* lines = zeroed<KTJLINE>(b.nlines);
    if (!lines) return nullptr;
    for (int i = 0; i < b.nlines; ++i) {
        const SEG_GYOU& g = b.lines[i];
        lines[i].xmin = uint16_t(g.x1), lines[i].ymin = uint16_t(g.y1), lines[i].xmax = uint16_t(g.x2),
        lines[i].ymax = uint16_t(g.y2);
    }
    *count = b.nlines;
    return lines;
}

// Does the page work in a fixed order: label, segment, build blocks and tables, sort, then gather
// characters. On failure it returns with the page half built and relies on ktj_pginit to release
// it, so whatever is allocated must be attached to the page before the next step can fail.
int32_t setUp(KTJ_INF* P, const KTJBITMAP* B) {
    ABITMAP ab{};
    copystruct_ktjbmp2abmp(B, &ab);
    const int r = B->h_dpi;
    const ARECT area = areaOf(P->rcgarea.xmin, P->rcgarea.ymin, P->rcgarea.xmax, P->rcgarea.ymax, B->width);
    CLbl_data labels;
    trace("[TIME_S2]", __LINE__, "Labeling Start");
    if (lbl_main2(&ab, &area, &labels) != 0) return -2;
    trace("[TIME_E2]", __LINE__, "Labeling End");
    SEG_RESULT seg{};
    trace("[TIME_S2]", __LINE__, "Segmentation Start");
    if (seg_main(&ab, r, &area, &labels, 1, P->onlyblk == 1 ? 0 : 1, &seg) != 0) return -2;
    trace("[TIME_E2]", __LINE__, "Segmentation End");
    // Placed after the successful segmentation, so that every later return releases the result.
    struct SegGuard {
        SEG_RESULT* s;
        ~SegGuard() { seg_free(s); }
    } segGuard{&seg};
    if (P->namecardf != 1 && P->country != 1 && P->lnspace_f == 1 && seg.nblocks > 0) seg_format(&seg);
    const bool tables = P->layoutlvl & 1;
    // Tables count only when bit 0 of the layout level is set; the later table loop tests the same
    // flag, so the array is never overrun.
    const int nblocks = seg.nblocks + (tables ? seg.ntables : 0);
    P->blockmng.blocks = zeroed<tagKTJBLOCK>(size_t(nblocks));
    if (!P->blockmng.blocks) return -2;
    // a_num is the allocated number and e_num the filled one. Entries not yet filled are zero,
    // which lets ktj_pgfree walk all of a_num after a failure.
    P->blockmng.a_num = uint16_t(nblocks);
    P->blockmng.e_num = 0;
    // Text blocks, with an entry for every blank line after a line when they fit.
    for (int i = 0; i < seg.nblocks; ++i) {
        const SEG_BLOCK& sb = seg.blocks[i];
        // Each line takes one entry plus one per blank line: three lines with 0, 2 and 1 blanks
        // need 6. Beyond 1024 entries the blanks are left out and only the real lines are stored.
        int total = 0;
        for (int k = 0; k < sb.nlines; ++k)
            total += 1 + sb.lines[k].blanks;
        const bool withBlanks = total <= 1024;
        const int entries = withBlanks ? total : sb.nlines;
        KTJLINE* lines = zeroed<KTJLINE>(size_t(entries));
        if (!lines) return -2;
        int e = 0;
        for (int k = 0; k < sb.nlines; ++k) {
            const SEG_GYOU& g = sb.lines[k];
            const KTJLINE l{
                0, 0, uint16_t(g.x1), uint16_t(g.y1), uint16_t(g.x2), uint16_t(g.y2), nullptr, 0, 0, 0, {}};
            lines[e++] = l;
            for (int b = 0; withBlanks && b < g.blanks; ++b) {
                // A blank line repeats the rectangle of the line before it. The adjust_f mark is
                // what makes linechar pass over it, so that the same characters are not gathered
                // twice.
                lines[e] = l;
                lines[e++].adjust_f = 1;
            }
        }
        tagKTJBLOCK& blk = P->blockmng.blocks[P->blockmng.e_num++];
        blk.order = uint16_t(sb.order);
        blk.xmin = uint16_t(sb.x1), blk.ymin = uint16_t(sb.y1), blk.xmax = uint16_t(sb.x2),
        blk.ymax = uint16_t(sb.y2);
        blk.items = lines;
        blk.e_num = blk.a_num = uint16_t(entries);
        blk.kind = 0;
    }
    // Tables and their cells.
    for (int i = 0; tables && i < seg.ntables; ++i) {
        const SEG_HYOU& h = seg.tables[i];
        tagKTJBLOCK& blk = P->blockmng.blocks[P->blockmng.e_num++];
        auto* table = zeroed<KTJTABLE>(1);
        if (!table) return -2;
        // The table is attached before its analysis, so that ktj_pgfree finds it if a later step
        // fails.
        blk.items = table;
        blk.order = uint16_t(h.order);
        blk.xmin = uint16_t(h.x1), blk.ymin = uint16_t(h.y1), blk.xmax = uint16_t(h.x2),
        blk.ymax = uint16_t(h.y2);
        blk.kind = 1;
        const ARECT tarea{h.x1, h.y1, h.x2 - h.x1 + 1, h.y2 - h.y1 + 1};
        ATABLE analysed{};
        const int32_t rc = table_main(&ab, &tarea, r, &analysed, &qv::layout::tableParameters());
        // This result keeps the table block but leaves it without cells, and page set-up goes on.
        // Other non-zero results end the set-up. Readers of a table must therefore check for null
        // cells.
        if (rc == -2) {
            table_free(&analysed);
            continue;
        }
        if (rc != 0) {
            table_free(&analysed);
            return -2;
        }
        ATABLE full{};
        if (table_convert2(&full, &analysed) != 0) {
            table_free(&analysed);
            return -2;
        }
        const int R = full.nrows, C = full.ncols;
        table->rows = int16_t(R);
        table->columns = int16_t(C);
        table->cells = zeroed<KTJCELL>(size_t(R * C));
        bool ok = table->cells != nullptr;
        // All R * C cells are counted as allocated at once, so cells that already own lines are
        // released even when the loop below stops half way.
        blk.a_num = uint16_t(R * C);
        blk.e_num = 0;
        for (int row = 0; ok && row < R; ++row)
            for (int col = 0; ok && col < full.rows[row].count; ++col) {
                const ACELL& fc = full.rows[row].cells[col];
                KTJCELL& cell = table->cells[blk.e_num];
                cell.xmin = uint16_t(fc.x1), cell.ymin = uint16_t(fc.y1), cell.xmax = uint16_t(fc.x2),
                cell.ymax = uint16_t(fc.y2);
                // Each cell is labelled and segmented by itself, within its own rectangle, so its
                // lines cannot reach across the cell borders.
                const ARECT carea = areaOf(fc.x1, fc.y1, fc.x2, fc.y2, B->width);
                CLbl_data cl;
                SEG_RESULT cs{};
                if (lbl_main2(&ab, &carea, &cl) != 0 || seg_main(&ab, r, &carea, &cl, 1, 0, &cs) != 0) {
                    ok = false;
                    break;
                }
                // Only the lines of the first text block are kept for a cell. A cell without text
                // keeps null items and a count of zero.
                if (cs.nblocks > 0 && cs.blocks[0].nlines > 0) {
                    int n = 0;
                    cell.items = linesOf(cs.blocks[0], &n);
                    if (!cell.items) ok = false;
                    cell.e_num = cell.a_num = uint16_t(n);
                }
                seg_free(&cs);
                ++blk.e_num;
            }
        if (ok) {
            // Positions covered by no analysed cell stay empty.
            for (int k = 0; k < R * C; ++k)
                table->cells[k].empty = 1;
            // The unconverted table supplies the spans. Its cells clear the empty mark at their
            // own position, so the other positions under a spanning cell stay marked.
            for (int row = 0; row < analysed.nrows; ++row)
                for (int k = 0; k < analysed.rows[row].count; ++k) {
                    const ACELL& ac = analysed.rows[row].cells[k];
                    // Cells lie row by row: with 4 columns, row 1 and column 2 is index 6.
                    KTJCELL& cell = table->cells[ac.row * C + ac.col];
                    cell.empty = 0;
                    cell.colspan = ac.colspan;
                    cell.rowspan = ac.rowspan;
                }
        }
        // Both tables are released here whether or not the cells succeeded, so the loop above
        // leaves through the ok flag and does not return directly.
        table_free(&full);
        table_free(&analysed);
        if (!ok) return -2;
    }
    // Puts text blocks and tables, which were appended as two groups, into one reading order.
    std::qsort(P->blockmng.blocks, P->blockmng.e_num, sizeof(tagKTJBLOCK), blkidcmp);
    // The component list.
    std::vector<KTJLBL> comps(size_t(labels.count));
    // Labels are numbered from 1, the list from 0. The list is shared by all lines, as
    // gather_chinb resets the flags on each call.
    for (int64_t k = 1; k <= labels.count; ++k) {
        const KRECT& kr = labels.rects[k];
        comps[size_t(k - 1)] = {0, {}, int16_t(kr.x1), int16_t(kr.y1), int16_t(kr.x2), int16_t(kr.y2)};
    }
    // The rectangles have been copied, so the label data need not stay in memory during the
    // gathering.
    labels.Free();
    const EngineState& s = state();
    trace("[TIME_S2]", __LINE__, "Get Char On Line Start");
    for (int b = 0; b < P->blockmng.e_num; ++b) {
        tagKTJBLOCK& blk = P->blockmng.blocks[b];
        if (blk.kind == 0) {
            if (linechar(static_cast<KTJLINE*>(blk.items), blk.e_num, comps.data(), int32_t(comps.size()),
                         s.ktjkasure_f, P->bmpcondition, uint32_t(r)) != 0)
                return -2;
        } else if (auto* t = static_cast<KTJTABLE*>(blk.items); t && t->cells) {
            for (int c = 0; c < blk.e_num; ++c)
                if (linechar(t->cells[c].items, t->cells[c].e_num, comps.data(), int32_t(comps.size()),
                             s.ktjkasure_f, P->bmpcondition, uint32_t(r)) != 0)
                    return -2;
        }
    }
    trace("[TIME_E2]", __LINE__, "Get Char On Line 1 End");
    rwrt_rect(P, nullptr, nullptr);
    // Page and blocks start with direction 1; no direction is judged in this function.
    P->o_dir = P->linedir = P->chardir = 1;
    for (int b = 0; b < P->blockmng.e_num; ++b)
        P->blockmng.blocks[b].linedir = 1;
    return 0;
}

} // namespace

extern "C" {

int blkidcmp(const void* a, const void* b) {
    return static_cast<const tagKTJBLOCK*>(a)->order < static_cast<const tagKTJBLOCK*>(b)->order ? -1 : 1;
}

int ktjmleft_cmp(const void* a, const void* b) {
    const int x = static_cast<const KTJMOJI*>(a)->xmin, y = static_cast<const KTJMOJI*>(b)->xmin;
    return x < y ? -1 : x > y ? 1 : 0;
}

// Accepts null and may be called twice, since the pointer and both counts are cleared. It walks
// the allocated counts, not the filled ones, so partly built pages are released completely.
int32_t ktj_pgfree(KTJ_INF* page) {
    if (!page) return 0;
    for (int b = 0; page->blockmng.blocks && b < page->blockmng.a_num; ++b) {
        tagKTJBLOCK& blk = page->blockmng.blocks[b];
        if (blk.kind == 0) {
            freeLines(static_cast<KTJLINE*>(blk.items), blk.a_num);
        } else if (auto* t = static_cast<KTJTABLE*>(blk.items)) {
            for (int c = 0; t->cells && c < blk.a_num; ++c)
                freeLines(t->cells[c].items, t->cells[c].a_num);
            std::free(t->cells);
            std::free(t);
        }
    }
    std::free(page->blockmng.blocks);
    page->blockmng.blocks = nullptr;
    page->blockmng.e_num = page->blockmng.a_num = 0;
    return 0;
}

// Returns -1 when the settings cannot be found and -2 for bad input or, like the set-up, other
// failures. After a failure the page holds no blocks.
int32_t ktj_pginit(KTJ_INF* page, const KTJBITMAP* bitmap, void*) {
    if (!page || !bitmap || bitmap->v_dpi < 141 || bitmap->h_dpi < 141) return -2;
    // Earlier blocks are dropped without being freed, so a page in use must go through ktj_pgfree
    // first. The clearing also makes the release after a failure well defined.
    page->blockmng = {};
    if (ensureInitialised() != 0) return -1;
    const int32_t rc = setUp(page, bitmap);
    if (rc != 0) ktj_pgfree(page);
    return rc;
}

// Gives the line every component that lies mostly inside it. The first pass marks and counts, the
// second copies, so the array can be allocated in one piece.
int32_t gather_chinb(KTJLINE* line, KTJLBL* lbls, int32_t n) {
    const int X1 = line->xmin, Y1 = line->ymin, X2 = line->xmax, Y2 = line->ymax;
    const long W = X2 - X1 + 1, H = Y2 - Y1 + 1;
    int taken = 0;
    for (int i = 0; i < n; ++i) {
        KTJLBL& c = lbls[i];
        c.flags = 0;
        const long w = c.xmax - c.xmin + 1, h = c.ymax - c.ymin + 1;
        // Applies to lines at least twice as wide as high, and drops components covering 72
        // percent of the width or more. For a line of 200 by 40 the bound is 14300, reached by a
        // component 144 pixels wide.
        if (50 * W >= 100 * H && long(c.xmax - c.xmin) * 100 >= 72 * W - 100) continue; // an underline
        // Must come before the product below: for a component outside in both directions the two
        // overlaps could be negative, and their product would look like a real area.
        if (c.xmax < X1 || c.xmin > X2 || c.ymax < Y1 || c.ymin > Y2) continue;
        const long inX = long(std::min(X2, int(c.xmax)) - std::max(X1, int(c.xmin))) * 100 + 100;
        const long inY = std::min(Y2, int(c.ymax)) - std::max(Y1, int(c.ymin)) + 1;
        // inX is in hundredths, so this asks for 72 percent of the component's area. Of a 10 by 10
        // component, 7 rows inside give 7000 against 7200 and fail; 8 rows give 8000 and pass.
        if (inX * inY >= 72 * w * h) c.flags = 8, ++taken;
    }
    // Room for at least two entries is kept even when nothing was taken, because linechar then
    // writes one character of its own into the array.
    KTJMOJI* chars = zeroed<KTJMOJI>(size_t(std::max(taken, 2)));
    if (!chars) return -2;
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (lbls[i].flags == 8) {
            chars[k].xmin = uint16_t(lbls[i].xmin), chars[k].ymin = uint16_t(lbls[i].ymin);
            chars[k].xmax = uint16_t(lbls[i].xmax), chars[k].ymax = uint16_t(lbls[i].ymax);
            ++k;
        }
    // The old list is released only after the new one exists, so a failed allocation leaves the
    // line as it was.
    std::free(line->chars);
    line->chars = chars;
    line->e_num = line->a_num = uint16_t(taken);
    return 0;
}

// Drops characters whose area is not above DUSTSQ and closes the gaps in place. With the default
// of 5, a 2 by 2 speck (4) goes and a 2 by 3 one (6) stays. The result may be 0.
int32_t ktjremove_dust_sq(KTJMOJI* c, int32_t n, uint32_t) {
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (long(c[i].xmax - c[i].xmin + 1) * (c[i].ymax - c[i].ymin + 1) > state().DUSTSQ) c[k++] = c[i];
    return k;
}

// Joins characters whose horizontal ranges share a column, so that parts standing above each other
// become one. Returns the new count, with the flags cleared and the order kept.
int32_t reduce_ktjm_h(KTJMOJI* c, int32_t n) {
    constexpr uint16_t kMarked = 0x08, kAbsorbed = 0x10;
    for (int i = 0; i < n; ++i)
        c[i].flags = 0;
    // Each join restarts the search, as the wider box may reach further ones. Ranges 0-10, 8-20
    // and 18-30 first give 0-20, which then meets 18-30 and ends as 0-30.
    for (bool joined = true; joined;) {
        joined = false;
        for (int q = 0; q < n && !joined; ++q) {
            if (c[q].flags & kAbsorbed) continue;
            bool any = false;
            for (int j = 0; j < n; ++j) {
                if (j == q || c[j].flags) continue;
                if (c[j].xmax >= c[q].xmin && c[q].xmax >= c[j].xmin) c[j].flags |= kMarked, any = true;
            }
            if (!any) continue;
            // Widening waits until all overlaps with the old range are marked, so the marking does
            // not depend on the order of the characters.
            for (int j = 0; j < n; ++j)
                if (c[j].flags & kMarked) {
                    c[q].xmin = std::min(c[q].xmin, c[j].xmin), c[q].ymin = std::min(c[q].ymin, c[j].ymin);
                    c[q].xmax = std::max(c[q].xmax, c[j].xmax), c[q].ymax = std::max(c[q].ymax, c[j].ymax);
                    c[j].flags = kAbsorbed;
                }
            joined = true;
        }
    }
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (!(c[i].flags & kAbsorbed)) c[k] = c[i], c[k++].flags = 0;
    return k;
}

// Needs characters sorted by left edge and already free of overlaps, as linechar prepares them.
// That is why the right edge of the later character can stand as the right edge of the joined one.
int32_t reduce_near_h(KTJMOJI* c, int32_t n) {
    constexpr uint16_t kAbsorbed = 0x10;
    for (int i = 0; i + 1 < n; ++i) {
        if (c[i].flags & kAbsorbed) continue;
        // A difference of 1 means no empty column between the two. The union goes into the later
        // entry so that chains carry on: 0-5, 6-9 and 10-14 end as 0-14.
        if (int(c[i + 1].xmin) - int(c[i].xmax) <= 1) {
            c[i + 1].xmin = c[i].xmin;
            c[i + 1].ymin = std::min(c[i].ymin, c[i + 1].ymin);
            c[i + 1].ymax = std::max(c[i].ymax, c[i + 1].ymax);
            c[i].flags |= kAbsorbed;
        }
    }
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (!(c[i].flags & kAbsorbed)) c[k] = c[i], c[k++].flags = 0;
    return k;
}

// Fills the character list of each line, turning raw components into characters sorted from left
// to right. Returns -1 when memory runs out; lines done by then keep their lists.
int32_t linechar(KTJLINE* lines, int32_t n, KTJLBL* lbls, int32_t nl, int32_t faint, uint8_t pageFaint,
                 uint32_t r) {
    for (int i = 0; lines && i < n; ++i) {
        KTJLINE& l = lines[i];
        if (l.adjust_f == 1) continue;
        if (gather_chinb(&l, lbls, nl) != 0) return -1;
        // Stands in one character as large as the line, so that a line that was gathered does not
        // end up without characters.
        auto own = [&l] {
            l.chars[0] = KTJMOJI{0, {}, l.xmin, l.ymin, l.xmax, l.ymax};
            l.e_num = 1;
        };
        if (l.e_num == 0) {
            own();
            continue;
        }
        // Either the setting or the page's condition makes the line count as faint. Specks are
        // then kept as possible pieces of strokes, and touching neighbours are joined at the end.
        const bool isFaint = faint != 0 || pageFaint != 0;
        if (!isFaint) {
            l.e_num = uint16_t(ktjremove_dust_sq(l.chars, l.e_num, r));
            if (l.e_num == 0) {
                own();
                continue;
            }
        }
        l.e_num = uint16_t(reduce_ktjm_h(l.chars, l.e_num));
        // Joining does not order the characters, and reduce_near_h compares direct neighbours, so
        // the sort has to stand between the two.
        std::qsort(l.chars, l.e_num, sizeof(KTJMOJI), ktjmleft_cmp);
        if (isFaint) l.e_num = uint16_t(reduce_near_h(l.chars, l.e_num));
    }
    return 0;
}

// Runs a full page set-up on a temporary page and flattens the lines of its text blocks and table
// cells into one block. The caller owns out->items and frees it. On failure out is cleared, or
// untouched when the arguments were refused.
int32_t get_mojilines(const KTJBITMAP* bitmap, const ARECT* area, int32_t d, tagKTJBLOCK* out) {
    if (!bitmap || !area || !out || bitmap->v_dpi <= 140 || bitmap->h_dpi <= 140) return -2;
    std::memset(out, 0, sizeof *out);
    KTJ_INF page{};
    page.linedir = uint8_t(d);
    page.chardir = 1;
    page.chcategory = 1855;
    // Bit 0 makes the set-up treat tables, so lines inside cells are found as well.
    page.layoutlvl = 1;
    page.rcgarea = {area->x, area->y, area->x + area->w - 1, area->y + area->h - 1};
    // ktj_pginit has already released the page on failure, so nothing is left to free here.
    if (int32_t rc = ktj_pginit(&page, bitmap, nullptr); rc != 0) return rc;
    int count = 0;
    for (int b = 0; b < page.blockmng.e_num; ++b) {
        const tagKTJBLOCK& blk = page.blockmng.blocks[b];
        if (blk.kind == 0)
            count += blk.e_num;
        else if (auto* t = static_cast<const KTJTABLE*>(blk.items); t && t->cells)
            for (int c = 0; c < blk.e_num; ++c)
                count += t->cells[c].e_num;
    }
    // Eight spare zeroed entries follow the lines and are counted in a_num but not in e_num.
    KTJLINE* lines = zeroed<KTJLINE>(size_t(count) + 8);
    if (!lines) {
        ktj_pgfree(&page);
        return -2;
    }
    int k = 0;
    auto copy = [&](const KTJLINE* l, int n) {
        for (int i = 0; i < n; ++i) {
            // Only the rectangle is taken over. The character lists stay with the temporary page
            // and are freed with it, so copying their pointers would leave them dangling.
            lines[k].xmin = l[i].xmin, lines[k].ymin = l[i].ymin, lines[k].xmax = l[i].xmax,
            lines[k].ymax = l[i].ymax;
            lines[k++].linedir = uint8_t(d);
        }
    };
    for (int b = 0; b < page.blockmng.e_num; ++b) {
        const tagKTJBLOCK& blk = page.blockmng.blocks[b];
        if (blk.kind == 0)
            copy(static_cast<const KTJLINE*>(blk.items), blk.e_num);
        else if (auto* t = static_cast<const KTJTABLE*>(blk.items); t && t->cells)
            for (int c = 0; c < blk.e_num; ++c)
                copy(t->cells[c].items, t->cells[c].e_num);
    }
    ktj_pgfree(&page);
    out->order = 0;
    out->linedir = uint8_t(d);
    // The block's own rectangle is not computed; all four corners hold 0xFFFF, so users must go by
    // the lines.
    out->xmin = out->ymin = out->xmax = out->ymax = 0xFFFF;
    out->items = lines;
    out->e_num = uint16_t(count);
    out->a_num = uint16_t(count + 8);
    out->kind = 0;
    return 0;
}

int32_t get_mojilines_g(const KTJBITMAP* bitmap, const ARECT* area, tagKTJBLOCK* out) {
    return get_mojilines(bitmap, area, 1, out);
}
}
