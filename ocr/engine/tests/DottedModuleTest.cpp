/*
 * These tests cover dotted-line detection on one-bit pages, first the single verdicts on hand-made
 * dots and then dotted_line() on whole drawn pages. A line is a range of indices, both ends
 * included, into a shared dot array, and components that belong to no line are kept in a label
 * table whose records start at 1. Several steps read global parameters, so such a test calls
 * installParameters() before anything else. dotted_line() returns coordinates in the pixels of its
 * reduced image, and its result has to be released with free_dotted_line(). Further tests check
 * failed allocations, the text output and the image reductions.
 */
#include "tables/dotted/DottedModule.h"

#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "qv/pagegen/TableLayout.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The older recognizer's parameter set 1 scaled to dpi, whatever an earlier test installed.
void installParameters(int dpi) {
    // The base set must be loaded before it is scaled, since trans_param works on the values now
    // in place. A failed assertion here leaves only this helper, not the calling test.
    ASSERT_EQ(read_param_nofile(1), 0);
    trans_param(dpi);
}

// Both corners belong to the dot, so its width is x2 - x1 + 1.
TSDOT dot(int x1, int y1, int x2, int y2) {
    return TSDOT{uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2)};
}

// A vertical line of count dots w x h at x, the first top at y, tops pitch apart.
std::vector<TSDOT> column(int count, int x, int y, int w, int h, int pitch) {
    std::vector<TSDOT> dots;
    for (int i = 0; i < count; ++i)
        dots.push_back(dot(x, y + i * pitch, x + w - 1, y + i * pitch + h - 1));
    return dots;
}

// A label table with records 1..n of the given rectangles.
std::vector<LB32> labels(const std::vector<TSDOT>& boxes, size_t spare = 64) {
    // Record 0 is unused, hence the extra element. The spare records give room to functions that
    // append labels, as tensen_tate_stability does when it returns dots to the table.
    std::vector<LB32> t(boxes.size() + 1 + spare);
    for (size_t i = 0; i < boxes.size(); ++i)
        t[i + 1] = LB32{uint32_t(i + 1), boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2, 0, 0};
    return t;
}

TEST(GlyphreadDottedModule, DensityVerdicts) {
    struct Case {
        const char* what;
        std::vector<int> gaps; // between consecutive dots of height 4
        int verdict;
    };
    // A gap is wide from three dot heights, here 3 * 4 = 12, and the line is too sparse when at
    // least 0.6 of its gaps are wide. Three of four are 0.75 and pass; two of four are 0.5 and do
    // not. A single dot has no gap and gets 0.
    const Case cases[] = {
        {"gaps of 12 are three dot heights", {12, 12, 12, 12}, 1},
        {"gaps of 11 are not", {11, 11, 11, 11}, 0},
        {"two wide gaps of four are half", {12, 12, 4, 4}, 0},
        {"three of four reach 0.6", {12, 12, 12, 4}, 1},
        {"one dot", {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<TSDOT> dots{dot(10, 0, 13, 3)};
        for (int g : c.gaps) {
            // A gap is measured from the bottom row of one dot to the top row of the next: after a
            // bottom at 3, a gap of 12 puts the next top at 15.
            const int top = dots.back().y2 + g;
            dots.push_back(dot(10, top, 13, top + 3));
        }
        const TSRANGE range{0, int(dots.size()) - 1};
        int32_t verdict = -1;
        verify_density_tate(dots.data(), &range, 1, &verdict);
        EXPECT_EQ(verdict, c.verdict) << c.what;
        // The same along x for a horizontal line.
        std::vector<TSDOT> across;
        // Swapping x and y turns the column into a row with the same gaps, so the horizontal check
        // must reach the same verdict.
        for (const TSDOT& d : dots)
            across.push_back(dot(d.y1, 10, d.y2, 13));
        verdict = -1;
        verify_density_yoko(across.data(), &range, 1, &verdict);
        EXPECT_EQ(verdict, c.verdict) << c.what << " (horizontal)";
    }
}

TEST(GlyphreadDottedModule, NeighbourAndHalftoneVerdicts) {
    installParameters(200); // extend_box 9
    struct Case {
        const char* what;
        int dots;
        std::vector<TSDOT> others;
        int neighbour, halftone;
    };
    // Dots 3 x 3 at x 100, tops 20 apart from 100.
    auto besideEach = [](int count, int dx, int w, int h) {
        // The dots end at column 102 and dx counts from there: dx = 2 with width 5 covers columns
        // 104 to 108.
        std::vector<TSDOT> v;
        for (int i = 0; i < count; ++i)
            v.push_back(dot(102 + dx, 100 + 20 * i, 102 + dx + w - 1, 100 + 20 * i + h - 1));
        return v;
    };
    // Each case runs through both checks. The neighbour check applies up to ten dots, and a box
    // that encloses the dots is no neighbour. For the halftone check, specks beside five of ten
    // dots are enough and beside four are not.
    const Case cases[] = {
        {"ten dots, a letter beside each", 10, besideEach(10, 2, 5, 5), 1, 0},
        {"eleven dots are past the neighbour check", 11, besideEach(11, 2, 5, 5), 0, 0},
        {"a frame enclosing every box", 10, {dot(50, 50, 200, 400)}, 0, 0},
        {"3-pixel specks 8 pixels beside", 10, besideEach(10, 8, 3, 1), 0, 1},
        {"specks ending 4 rows above", 10,
         [] {
             // Each speck covers the rows 6 to 4 above its dot's top, such as 94 to 96 for a dot
             // at 100. These lie above the dots and not beside them, so neither check may count
             // them.
             std::vector<TSDOT> v;
             for (int i = 0; i < 10; ++i)
                 v.push_back(dot(100, 100 + 20 * i - 6, 102, 100 + 20 * i - 4));
             return v;
         }(),
         0, 0},
        {"specks beside half of the dots", 10, besideEach(5, 8, 3, 1), 0, 1},
        {"specks beside four of ten", 10, besideEach(4, 8, 3, 1), 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<TSDOT> dots = column(c.dots, 100, 100, 3, 3, 20);
        const std::vector<LB32> table = labels(c.others);
        const TSRANGE range{0, c.dots - 1};
        int32_t verdict = 0;
        ASSERT_EQ(verify_neighbor_tate(table.data(), int(c.others.size()), dots.data(), c.dots, &range, 1,
                                       &verdict),
                  0);
        EXPECT_EQ(verdict, c.neighbour) << c.what;
        // Cleared so that the neighbour verdict cannot pass for the halftone one.
        verdict = 0;
        ASSERT_EQ(verify_amiten_neighbor_tate(table.data(), int(c.others.size()), dots.data(), c.dots, &range,
                                              1, &verdict),
                  0);
        EXPECT_EQ(verdict, c.halftone) << c.what;
    }
}

// Lines of 12 dots 3 x 6 at an uneven pitch, each 30 pixels right of the last.
std::vector<TSDOT> equalLines(int lines, std::vector<TSRANGE>& ranges) {
    // The distances between tops vary between 9, 11 and 12, so the lines do not pass for stable by
    // an even pitch. What they have in common is their equal make-up.
    const int tops[] = {0, 9, 20, 29, 38, 50, 59, 68, 80, 89, 98, 110};
    std::vector<TSDOT> dots;
    for (int l = 0; l < lines; ++l) {
        // The range is stored before the dots are added, so the current size is the index of the
        // line's first dot; 11 more make twelve.
        ranges.push_back({int(dots.size()), int(dots.size()) + 11});
        for (int t : tops)
            dots.push_back(dot(30 * l, 10 + t + (l % 3), 30 * l + 2, 10 + t + (l % 3) + 5));
    }
    return dots;
}

TEST(GlyphreadDottedModule, TenEqualLinesAreStableNineAreNot) {
    for (int lines : {10, 9}) {
        std::vector<TSRANGE> ranges;
        const std::vector<TSDOT> dots = equalLines(lines, ranges);
        // All lines start with mark 2, unstable. Ten equal lines clear it to 0, while with nine
        // every mark must stay as it was.
        std::vector<int32_t> marks(size_t(lines), 2);
        const std::vector<LB32> table(2);
        ASSERT_EQ(tensen_tate_stability_hist(table.data(), 0, dots.data(), int(dots.size()), ranges.data(),
                                             lines, marks.data()),
                  0);
        for (int i = 0; i < lines; ++i)
            EXPECT_EQ(marks[size_t(i)], lines == 10 ? 0 : 2) << lines << " lines, line " << i;
    }
}

TEST(GlyphreadDottedModule, AForeignComponentInAGapMakesALineUnstable) {
    struct Case {
        const char* what;
        TSDOT other;
        int mark;
    };
    // Dots 3 x 6 at x 10, tops 12 apart from 0: the first gap is rows 6..11.
    const Case cases[] = {
        {"5 x 2 in a gap", dot(9, 7, 13, 8), 2},
        {"5 x 5 in a gap", dot(9, 6, 13, 10), 0},
        {"3 x 2 is too small to count", dot(10, 7, 12, 8), 0},
        {"5 x 2 far away", dot(200, 7, 204, 8), 0},
    };
    for (const Case& c : cases) {
        const std::vector<TSDOT> dots = column(8, 10, 0, 3, 6, 12);
        const std::vector<LB32> table = labels({c.other});
        const TSRANGE range{0, 7};
        int32_t mark = 0;
        ASSERT_EQ(verify_neighbor_tate_stability(table.data(), 1, dots.data(), 8, &range, 1, &mark), 0);
        EXPECT_EQ(mark, c.mark) << c.what;
    }
}

TEST(GlyphreadDottedModule, AnUnstableLineIsCutByItsStableNeighbour) {
    installParameters(200);
    // The expected split rests on this minimum of ten dots per line, so the test stops if the
    // parameters give another value.
    ASSERT_EQ(v_y_ocrbnum, 10);
    // A stable model of 14 dots 3 x 6 at pitch 12 and, beside it, a line made unstable by a speck in a
    // gap whose fourth dot is a tall stroke: the 3 dots above it fall short of ten and come back as labels
    // with the stroke, the 11 below stay a line.
    std::vector<TSDOT> dots = column(14, 10, 0, 3, 6, 12);
    std::vector<TSDOT> other = column(15, 40, 0, 3, 6, 12);
    // The dot keeps its top at 36 and now ends at 47, twice the height of the others.
    other[3].y2 = uint16_t(other[3].y1 + 11);
    dots.insert(dots.end(), other.begin(), other.end());
    // The second line's indices start at 14 because its dots follow the model's in the shared
    // array. The third element here and in lines and flags is spare and lies beyond lineCount.
    std::vector<TSRANGE> ranges{{0, 13}, {14, 28}, {}};
    std::vector<TATE_LINE> lines(3);
    // The bottoms follow from the dots: 13 * 12 + 5 = 161 for the model and 14 * 12 + 5 = 173 for
    // the line beside it.
    lines[0].xmin = 10, lines[0].xmax = 12, lines[0].y_top = 0, lines[0].y_bottom = 161;
    lines[1].xmin = 40, lines[1].xmax = 42, lines[1].y_top = 0, lines[1].y_bottom = 173;
    lines[1].order = 1;
    std::vector<int8_t> flags{1, -1, 0};
    // The speck lies in rows 103 and 104, inside the gap between the dot ending at row 101 and the
    // one starting at 108. It is 5 x 2, a size that makes a line unstable.
    std::vector<LB32> table = labels({dot(39, 103, 43, 104)});
    int labelCount = 1, lineCount = 2;
    ASSERT_EQ(tensen_tate_stability(60, dots.data(), int(dots.size()), table.data(), &labelCount,
                                    lines.data(), &lineCount, flags.data(), ranges.data()),
              0);
    ASSERT_EQ(lineCount, 2);
    EXPECT_EQ(ranges[0].first, 0);
    EXPECT_EQ(ranges[0].last, 13);
    // The line began at index 14; three dots and the stroke are cut off, so it now starts at 14 +
    // 4 = 18 with a top of 4 * 12 = 48. The 11 dots left meet the minimum of ten.
    EXPECT_EQ(ranges[1].first, 18);
    EXPECT_EQ(ranges[1].last, 28);
    EXPECT_EQ(lines[1].y_top, 48);
    EXPECT_EQ(lines[1].order, 1);
    EXPECT_EQ(flags[1], -1);
    // Three dots above and the stroke go back to the table.
    ASSERT_EQ(labelCount, 5);
    EXPECT_EQ(table[2].ys, 0u);
    EXPECT_EQ(table[5].ys, 36u);
    EXPECT_EQ(table[5].ye, 47u);

    // With no stable line near, an unstable line keeps everything.
    std::vector<TSRANGE> alone{{0, 14}};
    std::vector<TATE_LINE> one(1);
    one[0].xmin = 40, one[0].xmax = 42, one[0].y_top = 0, one[0].y_bottom = 173;
    int8_t flag = 1;
    table = labels({dot(39, 103, 43, 104)});
    labelCount = 1, lineCount = 1;
    // Same unstable line and same speck, but no neighbour to serve as a model. The range, the line
    // count and the label table must come back unchanged.
    ASSERT_EQ(tensen_tate_stability(60, other.data(), 15, table.data(), &labelCount, one.data(), &lineCount,
                                    &flag, alone.data()),
              0);
    EXPECT_EQ(lineCount, 1);
    EXPECT_EQ(alone[0].last, 14);
    EXPECT_EQ(labelCount, 1);
}

// A 1-bit page with rows of (width + 7) / 8 bytes.
struct Page {
    int width, height, rowBytes;
    std::vector<uint8_t> bits;
    Page(int w, int h) : width(w), height(h), rowBytes((w + 7) / 8), bits(size_t(rowBytes) * h) {}
    // Sets all pixels of the rectangle, corners included, with the leftmost pixel in the highest
    // bit. The coordinates are not checked, so the box must lie on the page.
    void box(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                bits[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
};

TEST(GlyphreadDottedModule, DottedRulesOfAFinePageInReducedPixels) {
    // 1200 dpi: a dotted rule of 8 x 8 dots at a pitch of 16, a row of periods 8 x 8 at a pitch of 64, a
    // vertical dotted rule of 8 x 8 dots at a pitch of 16.
    Page page(2400, 2400);
    for (int i = 0; i < 60; ++i)
        page.box(400 + 16 * i, 400, 407 + 16 * i, 407);
    // The periods are 8 wide and 57 columns apart, far more than three dot widths, so this row is
    // too sparse for a rule. It must end up among the labels.
    for (int i = 0; i < 15; ++i)
        page.box(400 + 64 * i, 1200, 407 + 64 * i, 1207);
    for (int i = 0; i < 60; ++i)
        page.box(2000, 600 + 16 * i, 2007, 607 + 16 * i);
    page.box(100, 2000, 300, 2100); // a solid block stays a label
    // The parameters are set for 600 dpi because the 1200-dpi page is halved before the search.
    installParameters(600);
    DOTTED_LINE r{};
    ASSERT_EQ(dotted_line(page.bits.data(), page.width, page.height, 1200, 300, &r), 0);
    // Factor 1200 / 300 = 4, doubled: 8; the 600-dpi image is halved, so coordinates are 600-dpi / 4.
    EXPECT_EQ(r.dpi, 150);
    // The page is 2400 / 8 = 300 pixels wide after reduction, but rows are whole bytes: 38 bytes
    // hold 304 pixels. The height needs no such rounding.
    EXPECT_EQ(r.width, 304);
    EXPECT_EQ(r.height, 300);
    ASSERT_EQ(r.yokoCount, 1);
    // Row 400 at 1200 dpi is row 200 at 600 dpi and row 50 after the reduction by 4. The ends
    // along the rule get a tolerance of 2, its position across does not.
    EXPECT_EQ(r.yoko[0].ymin, 200 / 4);
    EXPECT_NEAR(r.yoko[0].x_left, 400 / 8, 2);
    EXPECT_NEAR(r.yoko[0].x_right, (407 + 16 * 59) / 8, 2);
    ASSERT_EQ(r.tateCount, 1);
    EXPECT_EQ(r.tate[0].xmin, 1000 / 4);
    EXPECT_NEAR(r.tate[0].y_top, 600 / 8, 2);
    EXPECT_NEAR(r.tate[0].y_bottom, (607 + 16 * 59) / 8, 2);
    // All 60 dots must still belong to the line, so none was lost or merged in the reduction. The
    // range indexes r.dots, which is shared by the lines.
    EXPECT_EQ(r.tateRanges[0].last - r.tateRanges[0].first + 1, 60);
    EXPECT_EQ(r.dots[r.tateRanges[0].first].x1, 1000 / 4);
    // The periods came back as labels, with the block.
    EXPECT_EQ(r.labelCount, 16);
    free_dotted_line(&r);
    // Releasing also clears the pointers in the structure.
    EXPECT_EQ(r.tate, nullptr);
}

TEST(GlyphreadDottedModule, EveryDrawnDottedRuleOfATableOnce) {
    using qv::pagegen::RuleKind;
    for (const int dpi : {200, 300, 600})
        for (const int t : {1, 2}) {
            qv::pagegen::TableLayout l;
            // Thickness grows with the resolution in whole pixels: t = 1 gives 1 pixel at 200 and
            // 300 dpi and 3 at 600.
            l.dpi = dpi, l.thicknessPx = t * dpi / 200;
            l.colWidthsMm = {25, 30, 25}, l.rowHeightsMm = {12, 12, 12};
            l.horizontalKind = l.verticalKind = RuleKind::Dotted;
            const qv::pagegen::TablePage page = qv::pagegen::renderTable(l);
            installParameters(200);
            DOTTED_LINE r{};
            ASSERT_EQ(dotted_line(page.bits.data(), page.width, page.height, dpi, 100, &r), 0);
            // s converts page pixels to result pixels, since the target is 100 dpi: 600 dpi gives
            // 6. The ends may be off by one dot pitch plus 2. With a thickness of 6 the pitch is
            // 14 and the tolerance 14 / 6 + 2 = 4.
            const int s = dpi / 100, pitch = 2 * l.thicknessPx + 2, tol = pitch / s + 2;
            std::vector<int> tateHits(size_t(std::max(r.tateCount, 1))),
                yokoHits(size_t(std::max(r.yokoCount, 1)));
            for (const auto& rule : page.rules) {
                if (rule.kind != RuleKind::Dotted) continue;
                int found = 0;
                if (rule.horizontal) {
                    for (int i = 0; i < r.yokoCount; ++i) {
                        const YOKO_LINE& y = r.yoko[i];
                        // The centre line is compared, so the thickness of the rule does not
                        // matter here.
                        if (std::abs((y.ymin + y.ymax) / 2 - int(rule.y0) / s) > 2) continue;
                        if (std::abs(y.x_left - int(rule.x0) / s) > tol ||
                            std::abs(y.x_right - int(rule.x1) / s) > tol)
                            continue;
                        ++found, ++yokoHits[size_t(i)];
                    }
                } else {
                    for (int i = 0; i < r.tateCount; ++i) {
                        const TATE_LINE& v = r.tate[i];
                        if (std::abs((v.xmin + v.xmax) / 2 - int(rule.x0) / s) > 2) continue;
                        if (std::abs(v.y_top - int(rule.y0) / s) > tol ||
                            std::abs(v.y_bottom - int(rule.y1) / s) > tol)
                            continue;
                        ++found, ++tateHits[size_t(i)];
                    }
                }
                // Zero means a rule was missed or broken into pieces that miss its ends; two means
                // it was reported twice.
                EXPECT_EQ(found, 1) << dpi << " dpi, thickness " << l.thicknessPx << ", rule at " << rule.x0
                                    << "," << rule.y0 << " - " << rule.x1 << "," << rule.y1;
            }
            int dotted = 0;
            for (const auto& rule : page.rules)
                dotted += rule.kind == RuleKind::Dotted ? 1 : 0;
            // Guards against a page without dotted rules, on which the checks above would pass
            // with nothing tested.
            EXPECT_GE(dotted, 4);
            // The loop above looks only for drawn rules. Comparing the totals also catches lines
            // reported where none was drawn.
            EXPECT_EQ(r.tateCount + r.yokoCount, dotted) << dpi << " dpi, thickness " << l.thicknessPx;
            free_dotted_line(&r);
        }
}

TEST(GlyphreadDottedModule, AHalftonePictureGivesNoLine) {
    // A screened picture at 200 dpi, 25 screen rows tall: a 6-pixel screen whose dots grow from 2 to 4
    // pixels across it. (A column of more than 30 screen dots is past the halftone check, and specks
    // under 3 pixels are no halftone neighbours.)
    Page page(600, 400);
    uint32_t seed = 7;
    // A fixed seed keeps the picture the same in every run. The comma expression steps the
    // generator and then returns 15 of its upper bits.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int y = 40; y < 190; y += 6)
        for (int x = 40; x < 400; x += 6) {
            // The first term rises from 0 to 2 across the picture and the random bit adds 0 or 1.
            // The remainder by 3 keeps the sum in 0 to 2, so dots are 2 to 4 pixels; a sum of 3
            // falls back to 2.
            const int d = 2 + int((x - 40) * 3 / 360 + next() % 2) % 3;
            page.box(x, y, x + d - 1, y + d - 1);
        }
    installParameters(200);
    DOTTED_LINE r{};
    ASSERT_EQ(dotted_line(page.bits.data(), page.width, page.height, 200, 200, &r), 0);
    EXPECT_EQ(r.tateCount, 0);
    EXPECT_EQ(r.yokoCount, 0);
    free_dotted_line(&r);
}

TEST(GlyphreadDottedModule, AFailedAllocationLeavesNothing) {
    installParameters(300);
    Page page(800, 600);
    for (int i = 0; i < 40; ++i)
        page.box(100 + 8 * i, 100, 103 + 8 * i, 103);
    int failed = 0;
    // Pass k makes the k-th allocation inside dotted_line() fail. The first k beyond the last
    // allocation lets the call succeed and ends the loop, so each allocation has been failed once
    // by then. The limit of 200 stops the loop if that never happens.
    for (int k = 1; k < 200; ++k) {
        DOTTED_LINE r{};
        glyphread::memctl::failNthAllocation(k);
        const int rc = dotted_line(page.bits.data(), page.width, page.height, 300, 300, &r);
        // Switched off at once, so that allocations made by the checks or the release are not hit.
        glyphread::memctl::failNthAllocation(0);
        if (rc == 0) {
            free_dotted_line(&r);
            break;
        }
        ++failed;
        // Each failure must give the same code, 10, and leave no buffer behind in the result,
        // since the test releases nothing on this path.
        EXPECT_EQ(rc, 10) << k;
        EXPECT_EQ(r.image, nullptr);
        EXPECT_EQ(r.labels, nullptr);
        EXPECT_EQ(r.dots, nullptr);
    }
    // Shows that the hook took effect; without it the first pass would succeed and the loop would
    // have checked nothing.
    EXPECT_GT(failed, 5);
}

TEST(GlyphreadDottedModule, TheTableWithoutDottedLines) {
    for (int mode : {1, 2}) {
        Page page(400, 200);
        for (int i = 0; i < 20; ++i)
            page.box(40 + 6 * i, 50, 42 + 6 * i, 52);
        page.box(200, 100, 260, 150);
        LB32* table = nullptr;
        int32_t* labelImage = nullptr;
        int count = -1;
        ASSERT_EQ(make_lbtbl_del_tensen(page.bits.data(), page.width, page.height, &table, &count, mode,
                                        &labelImage),
                  0);
        // Of the 20 dots and the block only the block stays, as record 1.
        ASSERT_EQ(count, 1) << mode;
        EXPECT_EQ(table[1].xs, 200u);
        // Byte 5 of row 51 covers columns 40 to 47, where the first two dots were, so the function
        // changes the caller's image itself.
        EXPECT_EQ(page.bits[size_t(51) * page.rowBytes + 41 / 8], 0) << "the dots are cleared";
        // The label image is handed out in mode 2 alone; in mode 1 the pointer stays null. The
        // caller releases both buffers.
        EXPECT_EQ(labelImage != nullptr, mode == 2);
        GR_FREE(table);
        if (labelImage) GR_FREE(labelImage);
    }
}

TEST(GlyphreadDottedModule, LinesWrittenAsText) {
    std::vector<TATE_LINE> tate(1);
    tate[0].xmin = 3, tate[0].y_top = 4, tate[0].xmax = 5, tate[0].y_bottom = 90;
    std::vector<YOKO_LINE> yoko(1);
    yoko[0].x_left = 7, yoko[0].ymin = 8, yoko[0].x_right = 70, yoko[0].ymax = 9;
    const std::string path = ::testing::TempDir() + "dotted_line.txt";
    ASSERT_EQ(fprint_dotted_line(path.c_str(), tate.data(), yoko.data(), 1, 1), 0);
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char text[128] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    // Vertical lines come first, then horizontal ones, each as its two corners with a blank before
    // the line end.
    EXPECT_EQ(std::string(text, got), "t (3, 4)-(5, 90) \nt (7, 8)-(70, 9) \n");
    // A file that cannot be opened gives 10, the same code as a failed allocation.
    EXPECT_EQ(fprint_dotted_line("/nonexistent-folder/dotted_line.txt", tate.data(), yoko.data(), 1, 1), 10);
}

TEST(GlyphreadDottedModule, ImageReductions) {
    Page page(20, 9);
    page.box(13, 8, 13, 8);
    uint8_t* out = nullptr;
    int w = 0, h = 0, dpi = 0, factor = 3;
    ASSERT_EQ(S_MakeReduceImage(page.bits.data(), 20, 9, 300, &w, &h, &out, &dpi, &factor), 0);
    // 3 bytes of 24 pixels: ceil(24 / 3) = 8 pixels, one byte; ceil(9 / 3) = 3 rows.
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(dpi, 100);
    // With one byte per row, out[2] is row 2. The pixel at (13, 8) divided by 3 falls on (4, 2),
    // hence the shift by 4; a reduced pixel is set even if just one of its source pixels is.
    EXPECT_EQ(out[2], 0x80 >> 4);
    GR_FREE(out);
    factor = 12;
    ASSERT_EQ(S_MakeReduceImage(page.bits.data(), 20, 9, 800, &w, &h, &out, &dpi, &factor), 0);
    // The factor is in and out: 12 is limited to 8, and 800 / 8 gives the 100 dpi.
    EXPECT_EQ(factor, 8);
    EXPECT_EQ(dpi, 100);
    GR_FREE(out);
    // Here the function chooses the factor itself, 1200 / 600 = 2, and overwrites the 8 left from
    // the call before.
    ASSERT_EQ(S_Make600DPIImage(page.bits.data(), 20, 9, 1200, &w, &h, &out, &dpi, &factor), 0);
    EXPECT_EQ(factor, 2);
    // The 3 source bytes hold 24 pixels, which halve to 12 and need 2 bytes, so the width is 16.
    // The 9 rows round up to 5.
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 5);
    // The pixel at (13, 8) moves to (6, 4): row 4 at two bytes per row, first byte, seventh bit
    // from the left.
    EXPECT_EQ(out[size_t(4) * 2 + 0], 0x80 >> 6);
    GR_FREE(out);
}

} // namespace
