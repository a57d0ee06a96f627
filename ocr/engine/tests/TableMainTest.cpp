// Table requests end to end: drawn table pages through TableMain, the cells, lines and outer frames of
// the result against the generator's truth, in page pixels.
#include "compat/NameTables.h"
#include "glyphread/Compat.h"
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/TableLayout.h"
#include "tables/sel/TableDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using qv::pagegen::renderTable;
using qv::pagegen::TableLayout;
using qv::pagegen::TablePage;

// Intersection over union of two boxes whose corners are inclusive, hence the + 1 in every extent.
// Boxes 0..9 x 0..9 and 5..14 x 0..9 share 5 x 10 = 50 pixels of 150 together, which gives 1/3.
double iou(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) {
    const double iw = std::min(ax2, bx2) - std::max(ax1, bx1) + 1,
                 ih = std::min(ay2, by2) - std::max(ay1, by1) + 1;
    // Neighbours such as 0..9 and 10..19 give a width of 9 - 10 + 1 = 0 and share nothing. The
    // test must come before the product, since two negative extents would multiply to a positive
    // area.
    if (iw <= 0 || ih <= 0) return 0;
    const double inter = iw * ih;
    const double a = double(ax2 - ax1 + 1) * (ay2 - ay1 + 1), b = double(bx2 - bx1 + 1) * (by2 - by1 + 1);
    return inter / (a + b - inter);
}

// Counts that can be summed over pages: cells expected, frames reported, and pairs of the two. A
// pair uses up one cell and one frame, so matched never exceeds either; matched / found is the
// precision and matched / truth the recall.
struct Score {
    int truth = 0, found = 0, matched = 0;
};

// Runs one request on private copies of the page, because TableMain takes writable buffers and the
// tests go on to score against the same page or send it again. The sizes are narrowed to 16 bits,
// so a page side must stay within 32767. What lands in result is the caller's to release with
// FreeHYOUALL.
int32_t request(const TablePage& page, int dpi, HYOUALL* result, int32_t allWaku = 0, int32_t mode = 0) {
    std::vector<uint8_t> image = page.bits, copy = page.bits;
    return TableMain(image.data(), copy.data(), int16_t(page.width), int16_t(page.height),
                     int16_t(page.width), int16_t(dpi), result, allWaku, nullptr, nullptr, nullptr, 0, 0, 0,
                     mode);
}

// A cell without a black pixel a few pixels inside its rules: a request with all_waku 0 leaves it out.
bool emptyCell(const TablePage& page, const qv::pagegen::CellTruth& c) {
    // The inset of 3 pixels keeps the cell's own rules out of the search. A cell with y2 - y1
    // below 6 leaves no row to look at (10..15 would run from 13 to 12) and so counts as empty.
    for (int y = c.y1 + 3; y <= c.y2 - 3; ++y)
        for (int x = c.x1 + 3; x <= c.x2 - 3; ++x)
            if (page.black(x, y)) return false;
    return true;
}

// Cells of every table of the result matched one to one against the truth at IoU >= least; empty
// cells count only when all frames were asked for.
Score scoreCells(const TablePage& page, const HYOUALL& r, double least, bool allWaku = false) {
    // Takes the first unused frame that fits, not the best one. At a threshold above 0.5 this
    // loses nothing: two cells that do not overlap cannot both share more than half of the same
    // frame.
    Score s;
    for (const auto& c : page.cells)
        s.truth += allWaku || !emptyCell(page, c);
    // The frames are gathered over all tables as pointers into r, so a table split in two by the
    // recognizer still scores by its cells. The pointers hold only while r has not been freed.
    std::vector<const WAKU_SEL*> frames;
    for (int t = 0; t < r.hyou_count; ++t)
        for (int k = 0; k < r.hyou[t].waku_count; ++k)
            frames.push_back(&r.hyou[t].waku[k]);
    // Every reported frame counts here, also those no cell will claim, so that invented frames
    // lower the precision.
    s.found = int(frames.size());
    std::vector<bool> used(frames.size(), false);
    // The test for emptiness sits in the loop condition: an empty cell that is not expected ends
    // the inner loop before its first frame. It must agree with the count of truth above, or
    // matched could exceed truth.
    for (const auto& c : page.cells)
        for (size_t k = 0; k < frames.size() && (allWaku || !emptyCell(page, c)); ++k) {
            const WAKU_SEL& f = *frames[k];
            // A frame once taken is barred from later cells, so one large frame cannot be counted
            // for several cells.
            if (!used[k] && iou(f.sx, f.sy, f.ex, f.ey, c.x1, c.y1, c.x2, c.y2) >= least) {
                used[k] = true;
                ++s.matched;
                break;
            }
        }
    return s;
}

// Every value is drawn from the caller's generator in a fixed order. Adding, removing or moving a
// draw changes this layout and all that follow from the same generator.
TableLayout randomLayout(std::mt19937& rng, int dpi) {
    TableLayout l;
    l.dpi = dpi;
    l.seed = rng();
    // Gives 2 to 7 columns and 2 to 9 rows; below, columns are 12 to 31 mm wide and rows 7 to 12
    // mm high.
    const int cols = 2 + int(rng() % 6), rows = 2 + int(rng() % 8);
    // Emptied first, because push_back would otherwise add to whatever sizes a fresh layout
    // already holds.
    l.colWidthsMm.clear(), l.rowHeightsMm.clear();
    for (int c = 0; c < cols; ++c)
        l.colWidthsMm.push_back(12.0 + double(rng() % 20));
    for (int r = 0; r < rows; ++r)
        l.rowHeightsMm.push_back(7.0 + double(rng() % 6));
    // Rules are 1 to 3 pixels thick below 300 dpi and 2 to 4 from there on.
    l.thicknessPx = 1 + int(rng() % 3) + (dpi >= 300 ? 1 : 0);
    // The draw stands first in the condition, so it is consumed whatever the grid size and the
    // later pages do not shift. The span starts at row 1, column 1 and covers one row and two
    // columns, which needs a third column to exist.
    if (rng() % 2 && rows > 2 && cols > 2) l.spans = {{1, 1, 1, 2}};
    l.text = true; // an empty cell is of kind 1, which a request with all_waku 0 leaves out
    return l;
}

// The cells match at IoU 0.9 at every resolution, also at 150 and 200 dpi, where a working pixel is two
// page pixels and cells are 40 to 70 pixels high.
TEST(GlyphreadTableMain, GeneratedPagesGiveTheirCellsAtEveryResolution) {
    // The fixed seed makes the run repeatable. The generator is not reset between resolutions, so
    // each of them gets 20 layouts of its own rather than the same ones rescaled.
    std::mt19937 rng(7);
    for (const int dpi : {150, 200, 300, 400, 600}) {
        const double least = 0.9;
        Score total;
        int pages = 0, lineErrors = 0, lineTruth = 0, missing = 0;
        for (int p = 0; p < 20; ++p) {
            const TableLayout layout = randomLayout(rng, dpi);
            const TablePage page = renderTable(layout);
            HYOUALL r{};
            ASSERT_EQ(request(page, dpi, &r), 0) << dpi << " dpi, page " << p;
            const Score s = scoreCells(page, r, least);
            total.truth += s.truth, total.found += s.found, total.matched += s.matched;
            // Every drawn rule once among the kept lines (outer frame lines included).
            int lines = 0;
            // Horizontal and vertical lines are added up over all tables, to be set against the
            // number of rules the generator drew.
            for (int t = 0; t < r.hyou_count; ++t)
                lines += r.hyou[t].yoko_count + r.hyou[t].tate_count;
            lineTruth += int(page.rules.size());
            // Absolute differences are summed page by page, so a line lost on one page cannot be
            // offset by an extra one on another.
            lineErrors += std::abs(lines - int(page.rules.size()));
            // Together with the limit of one table below, a missing count of 0 at the end means
            // that each page gave exactly one table.
            missing += r.hyou_count == 0;
            EXPECT_LE(r.hyou_count, 1) << dpi << " dpi, page " << p;
            if (r.hyou_count == 1) EXPECT_GE(r.hyou[0].corner_count, 1) << dpi << " dpi, page " << p;
            FreeHYOUALL(r);
            ++pages;
        }
        // A resolution without a single frame gives a precision of 0 and fails the limit, instead
        // of dividing by zero.
        const double precision = total.found ? double(total.matched) / total.found : 0,
                     recall = total.truth ? double(total.matched) / total.truth : 0;
        std::printf(
            "%d dpi, IoU >= %.1f: %d pages, %d cells, %d frames, %d matched, precision %.3f recall %.3f, "
            "line count differences %d of %d\n",
            dpi, least, pages, total.truth, total.found, total.matched, precision, recall, lineErrors,
            lineTruth);
        EXPECT_EQ(missing, 0) << dpi << " dpi";
        // The limits apply to the sums over the 20 pages and not to a single page: with 1000
        // frames, up to 20 may miss their cell. The line count has no such slack and must agree on
        // every page.
        EXPECT_GE(precision, 0.98) << dpi << " dpi";
        EXPECT_GE(recall, 0.98) << dpi << " dpi";
        EXPECT_EQ(lineErrors, 0) << dpi << " dpi";
    }
}

// The shape of an empty result: no table array and every total at zero. Requests that find nothing
// and requests that fail are both held to it.
bool allZero(const HYOUALL& r) {
    return r.hyou == nullptr && r.hyou_count == 0 && r.waku_total == 0 && r.yoko_total == 0 &&
           r.tate_total == 0 && r.corner_total == 0 && r.rect_total == 0;
}

// Finding nothing is a success: the request returns 0 and an empty result, so a caller has to look
// at hyou_count and not only at the return code.
TEST(GlyphreadTableMain, PagesWithoutASearchableTableGiveAnEmptyResult) {
    TableLayout grid;
    grid.colWidthsMm = {20, 20, 20};
    // Rendered as a normal grid and then wiped, so the blank page has the size and row layout of a
    // real one and differs only in its ink.
    TablePage blank = renderTable(grid);
    std::fill(blank.bits.begin(), blank.bits.end(), 0);
    TableLayout edge = grid;
    edge.marginMm = 0; // the table touches the top and left edges
    const struct {
        const char* what;
        TablePage page;
    } cases[] = {{"blank page", blank}, {"table touching the image edge", renderTable(edge)}};
    for (const auto& c : cases) {
        HYOUALL r{};
        r.hyou_count = 77; // the request clears what the caller left
        EXPECT_EQ(request(c.page, 200, &r), 0) << c.what;
        EXPECT_TRUE(allZero(r)) << c.what;
        FreeHYOUALL(r);
    }
}

TEST(GlyphreadTableMain, LargeGridsWithSpansAndTheLabelImageChoice) {
    for (const int dpi : {200, 400}) {
        TableLayout l;
        l.dpi = dpi;
        l.colWidthsMm.assign(12, 14.0);
        l.rowHeightsMm.assign(12, 9.0);
        // Each span is row, column, rows covered, columns covered. The last one fills rows 9 to 11
        // of column 1 and so ends exactly at the lower edge of the 12-row grid.
        l.spans = {{0, 0, 1, 3}, {4, 4, 2, 2}, {9, 1, 3, 1}};
        l.text = true;
        const TablePage page = renderTable(l);
        HYOUALL r{};
        ASSERT_EQ(request(page, dpi, &r), 0) << dpi;
        const Score s = scoreCells(page, r, dpi >= 400 ? 0.9 : 0.7);
        // A span over n grid cells removes n - 1 of them: 3 cells lose 2, the 2 x 2 block loses 3
        // and the 3-row one loses 2, which leaves 137.
        EXPECT_EQ(int(page.cells.size()), 144 - 2 - 3 - 2);
        EXPECT_GE(s.truth, int(page.cells.size()) - 1) << "the narrow 3-row cell holds no text";
        // With found and matched both equal to truth, each expected cell has one frame and no
        // frame is left over.
        EXPECT_EQ(s.found, s.truth) << dpi;
        EXPECT_EQ(s.matched, s.truth) << dpi;
        ASSERT_EQ(r.hyou_count, 1);
        // The outer frame's lines are marked as such.
        int outer = 0;
        // An outer line carries its ordinary kind plus 8: 8 for solid, 9 for dotted, 10 for
        // double. The sum must be 4, one line for each side of the frame.
        for (int k = 0; k < r.hyou[0].yoko_count; ++k)
            outer += r.hyou[0].yoko[k].kind >= 8 && r.hyou[0].yoko[k].kind <= 10;
        for (int k = 0; k < r.hyou[0].tate_count; ++k)
            outer += r.hyou[0].tate[k].kind >= 8 && r.hyou[0].tate[k].kind <= 10;
        EXPECT_EQ(outer, 4) << dpi;
        FreeHYOUALL(r);
        // With the label-image labelling every frame is of kind 1: dropped unless all frames are asked
        // for.
        HYOUALL some{}, all{};
        // The two requests differ in all_waku alone, so the gap between their totals comes from
        // the filter and not from the recognition.
        ASSERT_EQ(request(page, dpi, &some, 0, 2), 0);
        ASSERT_EQ(request(page, dpi, &all, 1, 2), 0);
        EXPECT_EQ(some.waku_total, 0) << dpi;
        // All 137 cells are there, a cell without text included, which shows that the frames were
        // found and merely left out of the other result.
        EXPECT_EQ(all.waku_total, int(page.cells.size())) << dpi;
        FreeHYOUALL(some);
        FreeHYOUALL(all);
    }
}

// Checks that the entries can be reached by library and function name, and that TableMain and
// FreeHYOUALL found that way are the very functions linked into the test, not second copies with a
// state of their own.
TEST(GlyphreadTableMain, TheEntriesAnswerByName) {
    glyphread::modules::bindLinkedModules();
    HMODULE table = LoadLibrary("m7awztbl.dll");
    ASSERT_NE(table, nullptr);
    for (const char* name : {"TableMain", "TableMain1", "FreeHYOUALL", "newlb_xy2_api"})
        EXPECT_NE(GetProcAddress(table, name), nullptr) << name;
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(table, "TableMain")),
              reinterpret_cast<void*>(&TableMain));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(table, "FreeHYOUALL")),
              reinterpret_cast<void*>(&FreeHYOUALL));
    FreeLibrary(table);
}

// Repeats one request and lets its first, second, third allocation fail in turn, until a run
// finishes without reaching the chosen one. If a request made 300 allocations, k = 1 to 300 would
// each break one and k = 301 would run through and end the loop.
TEST(GlyphreadTableMain, AFailedAllocationEndsTheRequestWithAnEmptyResult) {
    TableLayout l;
    l.colWidthsMm = {20, 20};
    l.rowHeightsMm = {8, 8};
    const TablePage page = renderTable(l);
    HYOUALL r{};
    // The same page first has to give a table undisturbed; otherwise an empty result further down
    // would prove nothing about failed allocations.
    ASSERT_EQ(request(page, 200, &r), 0);
    ASSERT_EQ(r.hyou_count, 1);
    FreeHYOUALL(r);
    int failed = 0, swallowed = 0;
    for (int k = 1; k < 5000; ++k) {
        HYOUALL f{};
        // The buffers are made before the hook is armed and TableMain is called directly instead
        // of through request, so that k counts from the start of the request itself.
        std::vector<uint8_t> image = page.bits, copy = page.bits;
        glyphread::memctl::failNthAllocation(k);
        const int32_t rc = TableMain(image.data(), copy.data(), int16_t(page.width), int16_t(page.height),
                                     int16_t(page.width), 200, &f, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0);
        // The counter is read before the hook is set back to 0. The hook has to be off again
        // before the checks, their messages and the release of the result.
        const bool reached = glyphread::memctl::allocationsSinceArmed() >= k;
        glyphread::memctl::failNthAllocation(0);
        if (!reached) {
            EXPECT_EQ(rc, 0);
            FreeHYOUALL(f);
            break;
        }
        ++failed;
        // A return of 0 although an allocation failed means that the failure was hidden from the
        // caller. Such runs are only counted here, and the count must be 0 at the end.
        if (rc == 0) {
            ++swallowed;
        } else {
            // 1 for the request's own allocations and those of the extraction; the reduction's 10 is
            // passed through, and the nesting analysis reports its failures as 20, which ends with 8.
            EXPECT_TRUE(rc == 1 || rc == 8 || rc == 10) << "allocation " << k << ": " << rc;
            EXPECT_TRUE(allZero(f)) << "allocation " << k;
        }
        FreeHYOUALL(f);
    }
    // Guards against a test that passes without testing: if the hook never fired, the loop would
    // stop at k = 1 with failed still 0.
    EXPECT_GT(failed, 10);
    EXPECT_EQ(swallowed, 0);
}

} // namespace

namespace {

// The result line (page pixels) that lies on the drawn rule, or null; *hits counts them.
const NKR_RULEDLINE_SEL* lineOn(const HYOUALL& r, const qv::pagegen::RuleTruth& rule, int* hits) {
    // Points into r and is therefore valid only until FreeHYOUALL. With several hits it is the
    // last one, so callers look at *hits before they rely on it.
    const NKR_RULEDLINE_SEL* found = nullptr;
    *hits = 0;
    // A rule 2 pixels thick is matched within 5 pixels across its direction, and within 9 if it is
    // double, since either of its two strokes may have been reported.
    const double tol = 3 + rule.thicknessPx;
    for (int t = 0; t < r.hyou_count; ++t) {
        const HYOU_SEL& h = r.hyou[t];
        const NKR_RULEDLINE_SEL* lines = rule.horizontal ? h.yoko : h.tate;
        const int n = rule.horizontal ? h.yoko_count : h.tate_count;
        for (int k = 0; k < n; ++k) {
            const NKR_RULEDLINE_SEL& l = lines[k];
            // The mean of both ends stands for the line's position, so a slightly tilted line is
            // judged by its middle.
            const double across = rule.horizontal ? (l.sy + l.ey) / 2.0 : (l.sx + l.ex) / 2.0;
            const double along0 = rule.horizontal ? l.sx : l.sy, along1 = rule.horizontal ? l.ex : l.ey;
            const double r0 = rule.horizontal ? rule.x0 : rule.y0, r1 = rule.horizontal ? rule.x1 : rule.y1;
            const double at = rule.horizontal ? rule.y0 : rule.x0;
            if (std::abs(across - at) > tol + (rule.kind == qv::pagegen::RuleKind::Double ? 4 : 0)) continue;
            // The line has to cover at least half of the rule's length. For a rule from 100 to
            // 300, a piece from 100 to 190 overlaps by 90 of 200 and is passed over, so short
            // fragments are not taken for the rule.
            if (std::min(along1, r1) - std::max(along0, r0) < 0.5 * (r1 - r0)) continue;
            ++*hits;
            found = &l;
        }
    }
    return found;
}

// Checks each drawn rule on its own, where a mere count would let a lost rule and a doubled one
// cancel out. Each layout is a 3 x 3 grid that varies the kind of the inner rules or the outer
// frame, or adds a diagonal.
TEST(GlyphreadTableMain, EveryDrawnRuleComesBackOnceWithItsKind) {
    using qv::pagegen::RuleKind;
    struct Case {
        const char* what;
        RuleKind horizontal, vertical, outer;
        std::vector<std::pair<int, int>> diagonals;
    };
    const Case cases[] = {
        {"solid", RuleKind::Solid, RuleKind::Solid, RuleKind::Solid, {}},
        {"dotted inner rules", RuleKind::Dotted, RuleKind::Dotted, RuleKind::Solid, {}},
        {"double outer frame", RuleKind::Solid, RuleKind::Solid, RuleKind::Double, {}},
        {"a diagonal cell", RuleKind::Solid, RuleKind::Solid, RuleKind::Solid, {{1, 1}}},
    };
    for (const int dpi : {200, 400})
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + " at " + std::to_string(dpi) + " dpi";
            TableLayout l;
            l.dpi = dpi;
            l.colWidthsMm = {25, 25, 25};
            l.rowHeightsMm = {12, 12, 12};
            l.horizontalKind = c.horizontal, l.verticalKind = c.vertical, l.outerKind = c.outer;
            l.diagonalCells = c.diagonals;
            l.text = true;
            const TablePage page = renderTable(l);
            HYOUALL r{};
            ASSERT_EQ(request(page, dpi, &r), 0) << what;
            ASSERT_EQ(r.hyou_count, 1) << what;
            for (const auto& rule : page.rules) {
                // Diagonals fit neither the horizontal nor the vertical comparison of lineOn; they
                // are counted after this loop by their own kind.
                if (rule.kind == RuleKind::Diagonal) continue;
                int hits = 0;
                const NKR_RULEDLINE_SEL* line = lineOn(r, rule, &hits);
                EXPECT_EQ(hits, 1) << what << ": rule " << rule.x0 << "," << rule.y0;
                if (!line) continue;
                // A rule within 8 pixels of the frame's edge is taken as part of the outer frame.
                // page.outer holds left, top, right, bottom, so horizontal rules use entries 1 and
                // 3 and vertical ones 0 and 2.
                const bool outer = rule.horizontal
                                       ? (rule.y0 < page.outer[1] + 8 || rule.y0 > page.outer[3] - 8)
                                       : (rule.x0 < page.outer[0] + 8 || rule.x0 > page.outer[2] - 8);
                const bool dotted = rule.kind == RuleKind::Dotted || rule.kind == RuleKind::Dashed;
                // Kind 0 is solid, 1 dotted or dashed, 2 double, and 8 is added on the outer
                // frame. The case with the double frame thus expects 10 outside and 0 inside.
                const uint32_t kind = dotted ? 1 : rule.kind == RuleKind::Double ? 2 : 0;
                EXPECT_EQ(line->kind, outer ? kind + 8 : kind)
                    << what << ": rule " << rule.x0 << "," << rule.y0;
                if (dotted) { // the ends within one dot pitch
                    // For dotted rules the period grows with the thickness: at 2 pixels it is 2 *
                    // 2 + 2 = 6. The last dot may end that far before the nominal end of the rule,
                    // so the ends cannot be compared more tightly.
                    const double pitch =
                        rule.kind == RuleKind::Dotted ? 2 * l.thicknessPx + 2 : 6 * l.thicknessPx + 6;
                    const double a0 = rule.horizontal ? line->sx : line->sy,
                                 a1 = rule.horizontal ? line->ex : line->ey;
                    const double r0 = rule.horizontal ? rule.x0 : rule.y0,
                                 r1 = rule.horizontal ? rule.x1 : rule.y1;
                    EXPECT_LE(std::abs(a0 - r0), pitch) << what << ": rule " << rule.x0 << "," << rule.y0;
                    EXPECT_LE(std::abs(a1 - r1), pitch) << what << ": rule " << rule.x0 << "," << rule.y0;
                }
            }
            int diagonals = 0;
            // Diagonals are reported among the horizontal lines, told apart only by kind 3. Code
            // that walks yoko must not take every entry for a horizontal line.
            for (int k = 0; k < r.hyou[0].yoko_count; ++k)
                diagonals += r.hyou[0].yoko[k].kind == 3;
            EXPECT_EQ(diagonals, int(c.diagonals.size())) << what;
            int crossed = 0;
            // The cell crossed by a diagonal is marked too, with frame kind 2, so lines and frames
            // have to agree on the number of diagonals.
            for (int k = 0; k < r.hyou[0].waku_count; ++k)
                crossed += r.hyou[0].waku[k].kind == 2;
            EXPECT_EQ(crossed, int(c.diagonals.size())) << what;
            EXPECT_EQ(r.hyou[0].corner_count, 1) << what;
            FreeHYOUALL(r);
        }
}

} // namespace

namespace {

// Internal frames (inside x0, y0, x1, y1 in working pixels, kind) of one table into the result.
HYOUALL converted(const std::vector<std::array<int, 5>>& frames, int S, int allWaku) {
    auto* t = static_cast<HYOU_INF*>(GR_CALLOC(1, sizeof(HYOU_INF)));
    t->waku_count = int(frames.size());
    t->waku = static_cast<WAKU_INF*>(GR_CALLOC(frames.size(), sizeof(WAKU_INF)));
    for (size_t k = 0; k < frames.size(); ++k) {
        WAKU_INF& f = t->waku[k];
        f.x0 = frames[k][0], f.y0 = frames[k][1], f.x1 = frames[k][2], f.y1 = frames[k][3],
        f.kind = frames[k][4];
    }
    HYOUALL r{};
    EXPECT_EQ(SEL_hyou_result(t, 1, S, allWaku, &r), 0);
    FreeHYOU(t, 1);
    return r;
}

TEST(GlyphreadTableMain, FramesBecomeCellsInPagePixelsRowByRow) {
    // Two rows of two; the first frame of the second row is empty (kind 1).
    const std::vector<std::array<int, 5>> grid = {
        {10, 10, 40, 20, 0}, {50, 10, 80, 20, 0}, {10, 30, 40, 40, 1}, {50, 30, 80, 40, 0}};
    HYOUALL all = converted(grid, 2, 1);
    ASSERT_EQ(all.hyou[0].waku_count, 4);
    const WAKU_SEL& a = all.hyou[0].waku[0];
    // Reduced pixels 10..40 x 10..20 at scale 2 are page pixels 20..81 x 20..41.
    EXPECT_EQ(std::vector<int>({a.sx, a.sy, a.ex, a.ey}), std::vector<int>({20, 20, 81, 41}));
    EXPECT_EQ(a.col_flag, 1);
    std::vector<int> rows;
    for (int k = 0; k < 4; ++k)
        rows.push_back(all.hyou[0].waku[k].row);
    EXPECT_EQ(rows, std::vector<int>({1, 1, 2, 2}));
    EXPECT_EQ(all.waku_total, 4);
    FreeHYOUALL(all);
    // Without all frames the empty one is left out, yet it still starts the second row.
    HYOUALL some = converted(grid, 2, 0);
    // The frame of kind 1 is gone, so index 2 is now the fourth input frame: its left edge 50
    // becomes 100 at scale 2, and its row is still 2.
    ASSERT_EQ(some.hyou[0].waku_count, 3);
    EXPECT_EQ(some.waku_total, 3);
    EXPECT_EQ(some.hyou[0].waku[2].row, 2);
    EXPECT_EQ(some.hyou[0].waku[2].sx, 100);
    FreeHYOUALL(some);
    // A frame whose right edge is 0 or 1 gets ex 0 and is swapped into order.
    for (const int x1 : {0, 1}) {
        HYOUALL r = converted({{5, 10, x1, 20, 0}}, 1, 0);
        const WAKU_SEL& f = r.hyou[0].waku[0];
        // The left edge 5 ends up as the right one at scale 1, since the pair 5, 0 is turned round
        // so that sx <= ex holds.
        EXPECT_EQ(f.sx, 0) << x1;
        EXPECT_EQ(f.ex, 5) << x1;
        EXPECT_LE(f.sy, f.ey) << x1;
        FreeHYOUALL(r);
    }
}

} // namespace

namespace {

// Tests the limit from both sides: 150000 components are accepted and give no table, one more ends
// the extraction with 20. The component tables are handed in ready made over a blank page; the
// request at the end has to find the same boxes as ink.
TEST(GlyphreadTableMain, MoreThan150000ComponentsAfterTheDotsEndTheExtraction) {
    // Boxes of 30 x 30 pixels are neither dots nor noise nor table areas.
    const int perRow = 400, pitch = 31;
    // The width is 400 * 31 + 8 = 12408, a multiple of 8, so a row takes exactly width / 8 bytes.
    // The height is (375 + 2) * 31 = 11687. Both must fit the 16-bit size parameters of TableMain
    // used below.
    const int width = perRow * pitch + 8, height = (150001 / perRow + 2) * pitch;
    std::vector<uint8_t> page(size_t(width / 8) * height), copy(page), reduced(page);
    // Calling the extraction directly bypasses the request, so the process-wide sizes, scale and
    // resolution and the recognizer's parameters have to be set by hand.
    SIZEX_ORG = width, SIZEY_ORG = height, STR_SIZE = 1, DPI_ORG = 100;
    read_param_nofile(0);
    read_param_prcs_nofile(0);
    for (const int n : {150000, 150001}) {
        // Components are numbered from 1 and entry 0 stays unused, hence n + 1 entries.
        auto* table = static_cast<LB32*>(GR_CALLOC(size_t(n) + 1, sizeof(LB32)));
        for (int k = 1; k <= n; ++k) {
            // Boxes are 30 pixels wide at a pitch of 31, which leaves one white pixel between
            // neighbours. That keeps them separate components when the same grid is drawn as ink
            // below.
            const uint32_t x = uint32_t(((k - 1) % perRow) * pitch + 4),
                           y = uint32_t(((k - 1) / perRow) * pitch + 4);
            table[k] = LB32{uint32_t(k), x, y, x + 29, y + 29, 0, 0};
        }
        HYOU_INF* tables = nullptr;
        int count = 0;
        const int rc = SEL_GetKeisen(page.data(), copy.data(), reduced.data(), width, height, 100, &table, n,
                                     &tables, &count, 0, nullptr, 0, 0, nullptr, 0, 0);
        EXPECT_EQ(rc, n > 150000 ? 20 : 0) << n;
        EXPECT_EQ(count, 0) << n;
        FreeHYOU(tables, count);
        GR_FREE(table);
    }
    // Drawn on a page, the extraction's 20 ends the request with 8 and an empty result.
    for (int k = 0; k < 150001; ++k) {
        const int x0 = (k % perRow) * pitch + 4, y0 = (k / perRow) * pitch + 4;
        for (int y = y0; y < y0 + 30; ++y)
            for (int x = x0; x < x0 + 30; ++x)
                page[size_t(y) * (width / 8) + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    copy = page;
    HYOUALL r{};
    EXPECT_EQ(TableMain(page.data(), copy.data(), int16_t(width), int16_t(height), int16_t(width), 100, &r, 0,
                        nullptr, nullptr, nullptr, 0, 0, 0, 0),
              8);
    EXPECT_TRUE(allZero(r));
}

} // namespace

namespace {

// Binarises a small grey page whose rows are tightly packed at 61 bytes, while the result has (61
// + 7) / 8 = 8 bytes per row. Confusing the two row lengths, or padding the grey rows, would shift
// the frame and fail the probes.
TEST(GlyphreadTableMain, TheReducedGreyPageIsBinarisedThroughTheModuleByName) {
    using namespace glyphread::compat;
    glyphread::modules::bindLinkedModules();
    // A dark frame on light grey, 61 pixels wide (rows not a multiple of 4 or 8).
    const int w = 61, h = 40;
    std::vector<uint8_t> grey(size_t(w) * h, 230);
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 56; ++x)
            if (y < 8 || y > 31 || x < 8 || x > 52) grey[size_t(y) * w + x] = 20;
    uint8_t* bits = convertBinaryFromReducedGray(grey.data(), w, h);
    ASSERT_NE(bits, nullptr);
    const int rowBytes = (w + 7) / 8;
    // The leftmost pixel is the highest bit of a byte: x = 6 lies in byte 0 and is shifted down by
    // 1.
    auto black = [&](int x, int y) { return (bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1; };
    // The four probes are the left rule, the top rule, the inside of the frame and the margin
    // outside it.
    EXPECT_TRUE(black(6, 20));
    EXPECT_TRUE(black(30, 6));
    EXPECT_FALSE(black(30, 20));
    EXPECT_FALSE(black(1, 1));
    GR_FREE(bits);
    // Without the module or either name there is no image.
    withholdModule(Module::Binarization, true);
    EXPECT_EQ(convertBinaryFromReducedGray(grey.data(), w, h), nullptr);
    withholdModule(Module::Binarization, false);
    // Each of the two names is withheld alone. The conversion needs both, so one missing function
    // is enough for a null result.
    for (const char* name : {"Niblack_DeltaG_NoizeRemove_fast", "FreeBinImg"}) {
        ASSERT_TRUE(withholdModuleFunction(Module::Binarization, name, true));
        EXPECT_EQ(convertBinaryFromReducedGray(grey.data(), w, h), nullptr) << name;
        withholdModuleFunction(Module::Binarization, name, false);
    }
}

// Fills one entry of every kind by hand and checks which fields the scale touches: coordinates are
// multiplied, while row, kind and topLine must stay as they are. All arrays come from GR_CALLOC
// because FreeHYOUALL releases them at the end.
TEST(GlyphreadTableMain, TheFinalScaleMultipliesEveryCoordinateIn16Bits) {
    auto* h = static_cast<HYOU_SEL*>(GR_CALLOC(1, sizeof(HYOU_SEL)));
    h->waku_count = 1, h->yoko_count = 1, h->tate_count = 1, h->corner_count = 1;
    h->waku = static_cast<WAKU_SEL*>(GR_CALLOC(1, sizeof(WAKU_SEL)));
    h->waku[0] = WAKU_SEL{10, 20, 30, 40, 3, 1, nullptr, 0, 0, {1, 2, 3, 4}};
    // rect_count counts rectangles of four values each, so one rectangle needs four entries.
    h->waku[0].rect = static_cast<uint16_t*>(GR_CALLOC(4, sizeof(uint16_t)));
    h->waku[0].rect_count = 1;
    h->waku[0].rect[0] = 40000;
    h->yoko = static_cast<NKR_RULEDLINE_SEL*>(GR_CALLOC(1, sizeof(NKR_RULEDLINE_SEL)));
    h->yoko[0] = NKR_RULEDLINE_SEL{1, 2, 3, 4, 9, 2.5f};
    h->tate = static_cast<NKR_RULEDLINE_SEL*>(GR_CALLOC(1, sizeof(NKR_RULEDLINE_SEL)));
    h->tate[0] = NKR_RULEDLINE_SEL{5, 6, 7, 8, 0, 1.0f};
    h->corner = static_cast<NKR_CORNER_SEL*>(GR_CALLOC(1, sizeof(NKR_CORNER_SEL)));
    h->corner[0].left = 11, h->corner[0].leftRect[3] = 12, h->corner[0].topLine = 5;
    HYOUALL r{h, 1, 1, 1, 1, 1, 1};
    // A factor of 1 must leave the coordinates alone, so the doubling that follows starts from the
    // original values.
    adjustOriginScale(&r, 1);
    EXPECT_EQ(h->waku[0].sx, 10);
    adjustOriginScale(&r, 2);
    EXPECT_EQ(std::vector<int>({h->waku[0].sx, h->waku[0].sy, h->waku[0].ex, h->waku[0].ey}),
              std::vector<int>({20, 40, 60, 80}));
    // Doubling 40000 gives 80000, which does not fit 16 bits; what remains is 80000 - 65536 =
    // 14464. The product wraps and is not clipped to 65535.
    EXPECT_EQ(h->waku[0].rect[0], uint16_t(80000 & 0xFFFF));
    EXPECT_EQ(h->waku[0].row, 3);
    EXPECT_EQ(h->yoko[0].ex, 6);
    EXPECT_EQ(h->yoko[0].kind, 9u);
    EXPECT_EQ(h->tate[0].ey, 16);
    EXPECT_EQ(h->corner[0].left, 22);
    EXPECT_EQ(h->corner[0].leftRect[3], 24);
    EXPECT_EQ(h->corner[0].topLine, 5);
    FreeHYOUALL(r);
}

} // namespace

namespace {

// Flattens a result to five numbers per frame. Comparing two such lists with == checks the number
// of frames, their order, their coordinates and their rows at once.
std::vector<int> cellsOf(const HYOUALL& r) {
    std::vector<int> v;
    for (int t = 0; t < r.hyou_count; ++t)
        for (int k = 0; k < r.hyou[t].waku_count; ++k) {
            const WAKU_SEL& f = r.hyou[t].waku[k];
            v.insert(v.end(), {f.sx, f.sy, f.ex, f.ey, f.row});
        }
    return v;
}

// The recognizer's process-wide parameters are written only under the engine's entry lock, so
// requests from two threads give what they give one after the other.
TEST(GlyphreadTableMain, RequestsFromTwoThreadsDoNotOverlap) {
    // The two pages differ in resolution and grid, so a request that ran with the other one's
    // parameters would give other cells.
    TableLayout a, b;
    a.dpi = 200, a.text = true;
    b.dpi = 400, b.text = true, b.colWidthsMm = {15, 15, 15, 15, 15}, b.rowHeightsMm = {8, 8};
    const TablePage pa = renderTable(a), pb = renderTable(b);
    HYOUALL ra{}, rb{};
    ASSERT_EQ(request(pa, 200, &ra), 0);
    ASSERT_EQ(request(pb, 400, &rb), 0);
    const std::vector<int> alone[2] = {cellsOf(ra), cellsOf(rb)};
    FreeHYOUALL(ra), FreeHYOUALL(rb);
    // Each thread writes only its own row of lists, so they need no lock; the main thread reads
    // the other row after join.
    std::vector<int> seen[2][4];
    std::thread other([&] {
        for (int i = 0; i < 4; ++i) {
            HYOUALL r{};
            // The return code is not looked at inside the threads. A request that goes wrong shows
            // as a list that differs from the one obtained alone.
            request(pb, 400, &r);
            seen[1][i] = cellsOf(r);
            FreeHYOUALL(r);
        }
    });
    for (int i = 0; i < 4; ++i) {
        HYOUALL r{};
        request(pa, 200, &r);
        seen[0][i] = cellsOf(r);
        FreeHYOUALL(r);
    }
    other.join();
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(seen[t][i], alone[t]) << "thread " << t << ", request " << i;
}

} // namespace

namespace {

// A 200 dpi page (working images at half size) with rectangles drawn as 2-pixel outlines.
struct DrawnPage {
    int width = 800, height = 600, rowBytes = 100;
    std::vector<uint8_t> bits = std::vector<uint8_t>(size_t(100) * 600);
    // There is no range check: coordinates must stay within 0..799 and 0..599.
    void set(int x, int y) { bits[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); }
    void box(int x1, int y1, int x2, int y2) {
        for (int x = x1; x <= x2; ++x)
            for (int t = 0; t < 2; ++t)
                set(x, y1 + t), set(x, y2 - t);
        for (int y = y1; y <= y2; ++y)
            for (int t = 0; t < 2; ++t)
                set(x1 + t, y), set(x2 - t, y);
    }
    // Uses copies, so one page can be run repeatedly. All frames are asked for, because the drawn
    // boxes hold no text and their cells would otherwise be dropped as empty.
    int32_t run(HYOUALL* r, int32_t linesOnly) {
        std::vector<uint8_t> image = bits, copy = bits;
        return TableMain1(image.data(), copy.data(), int16_t(width), int16_t(height), 0, 200, r, 1, nullptr,
                          nullptr, nullptr, 0, 0, 0, 0, linesOnly);
    }
};

TEST(GlyphreadTableMain, TableAreasNeedTheirSizeUnlessOnlyLinesAreWanted) {
    // Working boxes of 51 x 26 and 50 x 26 pixels (page boxes twice that).
    struct Case {
        int widthPx, linesOnly, tables;
    };
    // The page boxes are 102 or 100 pixels wide and 52 high. At half size 51 pixels are enough for
    // a table and 50 are not, unless only lines are wanted.
    const Case cases[] = {{102, 0, 1}, {100, 0, 0}, {100, 1, 1}};
    for (const Case& c : cases) {
        DrawnPage page;
        page.box(200, 200, 200 + c.widthPx - 1, 251);
        HYOUALL r{};
        ASSERT_EQ(page.run(&r, c.linesOnly), 0) << c.widthPx << ", lines only " << c.linesOnly;
        EXPECT_EQ(r.hyou_count, c.tables) << c.widthPx << ", lines only " << c.linesOnly;
        // In this mode the table has its lines, two for each direction, but no frames, so
        // waku_count 0 does not mean that nothing was found.
        if (c.linesOnly == 1 && r.hyou_count == 1) {
            EXPECT_EQ(r.hyou[0].waku_count, 0);
            EXPECT_EQ(r.hyou[0].yoko_count, 2);
            EXPECT_EQ(r.hyou[0].tate_count, 2);
        }
        FreeHYOUALL(r);
    }
}

// The inner grid touches no line of the outer one and is thus a separate component. As it lies
// within the area of the larger table, it must be taken as part of that and not counted again.
TEST(GlyphreadTableMain, AComponentInsideALargerAreaIsNoTableOfItsOwn) {
    DrawnPage page;
    page.box(100, 100, 700, 500);
    page.box(100, 100, 700, 300); // the outer frame split in two rows
    page.box(200, 350, 500, 460); // a table of its own inside the lower row
    page.box(200, 350, 350, 460);
    HYOUALL r{};
    ASSERT_EQ(page.run(&r, 0), 0);
    EXPECT_EQ(r.hyou_count, 1);
    FreeHYOUALL(r);
}

} // namespace

namespace {

// The page as a 24-bit bitmap, rows top first: ink in the given colour on white.
std::vector<uint8_t> colourBitmap(const TablePage& page, uint8_t r, uint8_t g, uint8_t b) {
    // Bitmap rows are padded to a multiple of 4 bytes: 61 pixels are 183 bytes and take 184.
    const size_t stride = (size_t(3) * page.width + 3) / 4 * 4;
    // Filling with 255 makes the whole page white, the padding included. The first 40 bytes are
    // then overwritten by the header.
    std::vector<uint8_t> dib(40 + stride * size_t(page.height), 255);
    BITMAPINFOHEADER h{};
    // biHeight is positive although the rows are written top first, whereas a bitmap of positive
    // height is by convention stored bottom up. The cells are compared without flipping, so the
    // recognizer has to read row 0 as the top.
    h.biSize = 40, h.biWidth = page.width, h.biHeight = page.height, h.biPlanes = 1, h.biBitCount = 24;
    h.biSizeImage = DWORD(stride * size_t(page.height));
    std::memcpy(dib.data(), &h, sizeof h);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.black(x, y)) {
                uint8_t* p = dib.data() + 40 + size_t(y) * stride + size_t(3) * x;
                // Bitmap pixels are stored as blue, green, red.
                p[0] = b, p[1] = g, p[2] = r;
            }
    return dib;
}

TEST(GlyphreadTableMain, ColourPagesAreReducedByTheirFactorAndAnsweredInColourPixels) {
    glyphread::modules::bindLinkedModules(); // the binarisation module converts the grey page
    struct Case {
        int dpi, factor;
        uint8_t r, g, b;
    };
    // The resolutions sit on both sides of each step: the factor is dpi / 250 rounded up, so 250
    // gives 1, 251 and 500 give 2, and 501 gives 3.
    const Case cases[] = {
        {250, 1, 0, 0, 200}, {251, 2, 0, 0, 200}, {500, 2, 200, 200, 200}, {501, 3, 180, 0, 0}};
    for (const Case& c : cases) {
        TableLayout l;
        l.dpi = c.dpi, l.text = true;
        l.thicknessPx = c.factor; // the grey page samples every factor-th pixel: thinner rules may vanish
        l.colWidthsMm = {30, 30, 30};
        l.rowHeightsMm = {14, 14, 14};
        const TablePage page = renderTable(l);
        const std::vector<uint8_t> dib = colourBitmap(page, c.r, c.g, c.b);
        std::vector<uint8_t> image = page.bits, copy = page.bits;
        HYOUALL r{};
        ASSERT_EQ(TableMain(image.data(), copy.data(), int16_t(page.width), int16_t(page.height),
                            int16_t(page.width), int16_t(c.dpi), &r, 0, dib.data(), dib.data() + 40, nullptr,
                            0, 0, 0, 0),
                  0)
            << c.dpi;
        // After the request the process-wide resolution is that of the reduced page, divided in
        // integers: 251 / 2 = 125 and 501 / 3 = 167. The cells are nevertheless compared in pixels
        // of the full page.
        EXPECT_EQ(DPI_ORG, c.dpi / c.factor) << c.dpi;
        const Score s = scoreCells(page, r, 0.7);
        EXPECT_EQ(s.found, s.truth) << c.dpi;
        EXPECT_EQ(s.matched, s.truth) << c.dpi;
        std::printf("colour %d dpi (factor %d): %d of %d cells at IoU >= 0.7, %d at 0.9\n", c.dpi, c.factor,
                    s.matched, s.truth, scoreCells(page, r, 0.9).matched);
        FreeHYOUALL(r);
    }
}

} // namespace

namespace {

TEST(GlyphreadTableMain, PeriodsInCellsAndHalftoneBesideTheTableGiveNoLine) {
    for (const int dpi : {200, 400}) {
        TableLayout l;
        l.dpi = dpi, l.text = true;
        l.marginMm = 10;
        l.colWidthsMm = {60, 30};
        l.rowHeightsMm = {14, 14};
        TablePage page = renderTable(l);
        auto set = [&](int x, int y) {
            // The dot patterns below are computed from table and page sizes, so pixels outside the
            // page are dropped here instead of being written past the buffer.
            if (x >= 0 && y >= 0 && x < page.width && y < page.height)
                page.bits[size_t(y) * page.rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        };
        // Gives 2-pixel dots every 8 pixels at 200 dpi and 4-pixel dots every 16 at 400 dpi, the
        // same size on paper.
        const int dot = std::max(2, dpi / 100), pitch = dpi / 25;
        // A row of periods across the lower left cell, as in a table of contents.
        const auto& cell = page.cells[2];
        // The row of dots is placed a little above the cell's lower rule, clear of it: for y2 =
        // 300 at 200 dpi it starts at 300 - 7 - 8 = 285. It keeps one pitch away from the side
        // rules.
        for (int x = cell.x1 + pitch; x + dot < cell.x2 - pitch; x += pitch)
            for (int dy = 0; dy < dot; ++dy)
                for (int dx = 0; dx < dot; ++dx)
                    set(x + dx, cell.y2 - cell.y2 / 40 - 4 * dot + dy);
        // A dot screen in the right margin, clear of the table and of the image edge.
        for (int y = page.outer[1]; y <= page.outer[3]; y += 4)
            for (int x = page.outer[2] + pitch; x < page.width - pitch; x += 4)
                set(x, y), set(x + 1, y), set(x, y + 1), set(x + 1, y + 1);
        const int rules = int(page.rules.size());
        HYOUALL r{};
        ASSERT_EQ(request(page, dpi, &r), 0) << dpi;
        ASSERT_EQ(r.hyou_count, 1) << dpi;
        // Compared with the rules of the generator alone, so a line made from the periods shows as
        // a surplus. The single table demanded above rules out one made from the dot screen.
        EXPECT_EQ(r.hyou[0].yoko_count + r.hyou[0].tate_count, rules) << dpi << " dpi: periods";
        EXPECT_EQ(r.hyou[0].waku_count, 4) << dpi;
        FreeHYOUALL(r);
    }
}

} // namespace

namespace {

// Sizes and resolutions at the limits. A resolution of zero or below is refused with 8 and an
// empty result, while tiny pages and a wrongly declared resolution are ordinary requests that
// return 0. What those find is left open.
TEST(GlyphreadTableMain, OddPagesAreAnsweredSafely) {
    TableLayout l;
    l.dpi = 600, l.text = true;
    const TablePage table = renderTable(l);
    struct Case {
        const char* what;
        int width, height, dpi;
        bool drawn; // the table page, else a page with one black pixel per byte
        int32_t rc;
    };
    const Case cases[] = {
        {"an 8 x 8 page", 8, 8, 200, false, 0},
        {"a page 13 pixels wide", 13, 40, 300, false, 0},
        {"a page 1 pixel high", 200, 1, 200, false, 0},
        {"no resolution", 200, 200, 0, false, 8},
        {"a negative resolution", 200, 200, -300, false, 8},
        {"a 600 dpi page declared at 1200 dpi", table.width, table.height, 1200, true, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image;
        if (c.drawn) {
            image = table.bits;
        } else {
            image.assign(size_t((c.width + 7) / 8) * c.height, 0);
            // Every third byte gets one black pixel, at x % 8 == 3, so even the smallest page is
            // not blank.
            for (size_t k = 0; k < image.size(); k += 3)
                image[k] = 0x10;
        }
        std::vector<uint8_t> copy = image;
        HYOUALL r{};
        EXPECT_EQ(TableMain(image.data(), copy.data(), int16_t(c.width), int16_t(c.height), int16_t(c.width),
                            int16_t(c.dpi), &r, 0, nullptr, nullptr, nullptr, 0, 0, 0, 0),
                  c.rc)
            << c.what;
        if (c.rc != 0) EXPECT_TRUE(allZero(r)) << c.what;
        FreeHYOUALL(r);
    }
}

} // namespace

namespace {

TEST(GlyphreadTableMain, AColourDiagonalIsReportedFromEndToEnd) {
    glyphread::modules::bindLinkedModules();
    TableLayout l;
    l.dpi = 200, l.text = true, l.thicknessPx = 2;
    l.colWidthsMm = {30, 30, 30};
    l.rowHeightsMm = {14, 14, 14};
    l.diagonalCells = {{1, 1}};
    const TablePage page = renderTable(l);
    const std::vector<uint8_t> dib = colourBitmap(page, 0, 0, 160);
    std::vector<uint8_t> image = page.bits, copy = page.bits;
    HYOUALL r{};
    ASSERT_EQ(TableMain(image.data(), copy.data(), int16_t(page.width), int16_t(page.height),
                        int16_t(page.width), 200, &r, 0, dib.data(), dib.data() + 40, nullptr, 0, 0, 0, 0),
              0);
    ASSERT_EQ(r.hyou_count, 1);
    const qv::pagegen::RuleTruth* diagonal = nullptr;
    for (const auto& rule : page.rules)
        if (rule.kind == qv::pagegen::RuleKind::Diagonal) diagonal = &rule;
    ASSERT_NE(diagonal, nullptr);
    int found = 0;
    for (int k = 0; k < r.hyou[0].yoko_count; ++k) {
        const NKR_RULEDLINE_SEL& d = r.hyou[0].yoko[k];
        // The horizontal lines of the table are in the same array; only kind 3 marks the diagonal.
        if (d.kind != 3) continue;
        ++found;
        // From the lower left end to the upper right one, not the bounding box.
        EXPECT_NEAR(d.sx, std::min(diagonal->x0, diagonal->x1), 8);
        EXPECT_NEAR(d.ex, std::max(diagonal->x0, diagonal->x1), 8);
        // With y growing downwards, sy > ey means that the left end is the lower one. A bounding
        // box would have sy <= ey and lose the direction of the stroke.
        EXPECT_GT(d.sy, d.ey);
    }
    EXPECT_EQ(found, 1);
    FreeHYOUALL(r);
}

} // namespace

namespace {

// The second front of the recognizer on a table with dotted inner rules: its components come from the
// dotted-line module, whose reduced image is half the page at the page's own resolution.
TEST(GlyphreadTableMain, TheDottedLineFrontFindsTheCells) {
    TableLayout l;
    l.dpi = 300, l.thicknessPx = 2, l.text = true;
    l.colWidthsMm = {25, 30, 25}, l.rowHeightsMm = {12, 12, 12};
    l.horizontalKind = qv::pagegen::RuleKind::Dotted;
    const TablePage page = renderTable(l);
    std::vector<uint8_t> image = page.bits, copy = page.bits;
    ASSERT_EQ(read_param_nofile(0), 0);
    ASSERT_EQ(read_param_prcs_nofile(0), 0);
    // The extraction is called directly, so its process-wide settings are made here. STR_SIZE has
    // to match the scale 2 handed to SEL_hyou_result below, or the cells would come back in the
    // wrong size.
    STR_SIZE = 2, SIZEX_ORG = page.width, SIZEY_ORG = page.height, DPI_ORG = 300;
    HYOU_INF* tables = nullptr;
    int count = 0;
    // No component table is handed in, unlike in the direct call of SEL_GetKeisen; this front
    // finds its components itself.
    ASSERT_EQ(SEL_GetKeisen2(image.data(), copy.data(), page.width, page.height, 300, nullptr, 0, 0, 0,
                             &tables, &count, 0, nullptr, 0, 0, 0, 0),
              0);
    ASSERT_EQ(count, 1);
    HYOUALL r{};
    ASSERT_EQ(SEL_hyou_result(tables, count, 2, 1, &r), 0);
    FreeHYOU(tables, count);
    const Score s = scoreCells(page, r, 0.9, true);
    EXPECT_EQ(s.found, s.truth);
    EXPECT_EQ(s.matched, s.truth);
    int dotted = 0;
    for (int k = 0; k < r.hyou[0].yoko_count; ++k)
        dotted += r.hyou[0].yoko[k].kind == 1 ? 1 : 0;
    // Three rows have two inner horizontal rules. The solid lines of the outer frame carry kind 8
    // and do not count here.
    EXPECT_EQ(dotted, 2);
    FreeHYOUALL(r);
}

} // namespace

namespace {

// Colour tables through the colour frame recognizer, all frames asked for: blue rules, light grey rules
// (200 on 255) and a header row shaded light blue whose lower border is no drawn rule, only the edge of
// the shading on the rule's centre line, with the vertical rules running on through it.
TEST(GlyphreadTableMain, ColourCellsWithLightAndBorderOnlyRules) {
    glyphread::modules::bindLinkedModules();
    enum Kind { Blue, Light, BorderOnly };
    const char* names[] = {"blue rules", "light rules", "border-only rule"};
    for (const int dpi : {200, 300, 400})
        for (const Kind kind : {Blue, Light, BorderOnly}) {
            TableLayout l;
            l.dpi = dpi, l.thicknessPx = dpi >= 300 ? 3 : 2;
            l.colWidthsMm = {30, 25, 35};
            l.rowHeightsMm = {10, 10, 10, 10};
            const TablePage page = renderTable(l);
            std::vector<uint8_t> dib =
                kind == Light ? colourBitmap(page, 200, 200, 200) : colourBitmap(page, 0, 40, 160);
            const size_t stride = (size_t(3) * page.width + 3) / 4 * 4;
            auto put = [&](int x, int y, uint8_t b, uint8_t g, uint8_t r) {
                uint8_t* p = dib.data() + 40 + size_t(y) * stride + size_t(3) * x;
                p[0] = b, p[1] = g, p[2] = r;
            };
            for (const auto& rule : page.rules) {
                // Skips the top of the outer frame and takes the first horizontal rule listed
                // below it; the break at the end of the body leaves all the others as drawn.
                if (kind != BorderOnly || !rule.horizontal || rule.y0 <= page.outer[1] + 1) continue;
                // Recovers the rows the rule was drawn on from its centre line. For y0 = 100 and 3
                // pixels they are 99 to 101: shading covers 99 and 100, and 101 turns white, so
                // the colour edge lies on the centre line.
                const int top = int(rule.y0 - rule.thicknessPx / 2.0 + 0.5),
                          shadeEnd = int(std::floor(rule.y0));
                for (int y = page.outer[1] + l.thicknessPx; y < top + rule.thicknessPx; ++y)
                    for (int x = page.outer[0] + l.thicknessPx; x < page.outer[2] - l.thicknessPx / 2; ++x) {
                        // On the rule's own rows every pixel is black and says nothing about
                        // vertical rules, so the row just above the rule is asked instead. This
                        // lets the vertical rules run on through the erased one.
                        if (page.black(x, y < top ? y : top - 1)) continue; // a vertical rule
                        if (y <= shadeEnd)
                            put(x, y, 230, 200, 170);
                        else
                            put(x, y, 255, 255, 255);
                    }
                break;
            }
            // Only the colour bitmap was changed. The black and white page handed in with it still
            // has the rule as drawn.
            std::vector<uint8_t> image = page.bits, copy = page.bits;
            HYOUALL r{};
            ASSERT_EQ(TableMain(image.data(), copy.data(), int16_t(page.width), int16_t(page.height),
                                int16_t(page.width), int16_t(dpi), &r, 1, dib.data(), dib.data() + 40,
                                nullptr, 0, 0, 0, 0),
                      0)
                << names[kind] << " at " << dpi << " dpi";
            // All frames were asked for and the cells hold no text, so the score must count empty
            // cells too; without the last argument the expected number would not fit the request.
            const Score s = scoreCells(page, r, 0.9, true);
            std::printf("colour %s at %d dpi: %d cells, %d frames, %d at IoU >= 0.9\n", names[kind], dpi,
                        s.truth, s.found, s.matched);
            EXPECT_EQ(r.hyou_count, 1) << names[kind] << " at " << dpi << " dpi";
            EXPECT_EQ(s.found, s.truth) << names[kind] << " at " << dpi << " dpi";
            EXPECT_EQ(s.matched, s.truth) << names[kind] << " at " << dpi << " dpi";
            FreeHYOUALL(r);
        }
}

} // namespace
