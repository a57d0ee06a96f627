/*
 * Checks the stage that turns line candidates into cell lines, first step by step and then as a
 * whole. The helpers cutHorizontal, integrate and property each fill a fresh list, run one step
 * (divLabel, integrateCellLine or setCellLineProperty), copy the records out and free the list, so
 * their tests compare plain values. The last two tests call EkGetCellLine on generated tables: one
 * scores the result against the known lines, the other fails the allocations one after another.
 * The caller owns the lists and releases them with EkFreeCellLine, also after a failed call.
 */
#include "tables/pipeline/CellLine.h"
#include "TableImageGen.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace glyphread::tables;
using glyphread::testgen::candParams;

namespace {

// A candidate set from boxes only (no map), for the cutting rules.
struct Labels {
    std::vector<EK_LABEL> labels;
    EK_LABEL_INFO info{};
    explicit Labels(std::vector<EK_LABEL> l) : labels(std::move(l)) {
        info.count = int32_t(labels.size());
        // The info block borrows the vector's buffer, so labels must not grow and a Labels object
        // must not be copied while info is in use.
        info.labels = labels.data();
        info.width = 1000;
        info.height = 1000;
    }
};

EK_LABEL box(int id, int x0, int y0, int x1, int y1) {
    // Corners are inclusive, so the area adds one to each side: columns 0..200 by rows 100..101
    // give 201 * 2 = 402 pixels.
    return {id, 1, x0, y0, x1, y1, (x1 - x0 + 1) * (y1 - y0 + 1)};
}

struct Cut {
    std::vector<EK_CELL_LINE> pieces;
    int rc;
};

Cut cutHorizontal(const EK_LABEL& l, const std::vector<EK_LABEL>& across) {
    Labels self({l});
    Labels other(across);
    EK_CELL_LINE_INFO out{&self.info, 0, nullptr, 0};
    const CellLineParams p(candParams(200));
    Cut c;
    c.rc = divLabel(&self.info, 0, &other.info, 1, p, &out);
    // Copied before the list is freed; when nothing was appended, a null pointer with count 0 is
    // still a valid empty range.
    c.pieces.assign(out.lines, out.lines + out.count);
    EkFreeCellLine(&out);
    return c;
}

TEST(GlyphreadCellLine, CandidatesAreCutAtTheirCrossings) {
    // At 200 dpi: shortest crossing 30, corner reach 25.
    const EK_LABEL longLine = box(1, 0, 100, 200, 101);
    const EK_LABEL crossing20 = box(1, 20, 50, 21, 150), crossing100 = box(2, 100, 50, 101, 150);
    {
        Cut c = cutHorizontal(box(1, 0, 100, 24, 101), {});
        EXPECT_EQ(c.pieces.size(), 0u) << "shorter than the shortest crossing, nothing meets it";
    }
    {
        // A vertical candidate beginning just below the right end: a corner hint keeps it.
        Cut c = cutHorizontal(box(1, 0, 100, 24, 101), {box(1, 40, 110, 41, 200)});
        // The vertical candidate starts 16 columns to the right (40 - 24) and 9 rows below (110 -
        // 101) the piece, both within the corner reach of 25. endCrossPos reports its column,
        // which lies beyond the piece's own end.
        ASSERT_EQ(c.pieces.size(), 1u);
        EXPECT_EQ(c.pieces[0].endCorner1, 1);
        EXPECT_EQ(c.pieces[0].endJoined, 1);
        EXPECT_EQ(c.pieces[0].endCrossPos, 40);
    }
    {
        // A crossing 20 pixels in is counted but leaves too little to cut.
        Cut c = cutHorizontal(longLine, {crossing20});
        // Cutting at column 20 would leave a first piece shorter than 30, so the label stays in
        // one piece from 0 to 200. One counted crossing still leaves fewCrossings set; the next
        // block shows two clearing it.
        ASSERT_EQ(c.pieces.size(), 1u);
        EXPECT_EQ(c.pieces[0].fewCrossings, 1);
        EXPECT_EQ(c.pieces[0].wholeLabel, 1);
        EXPECT_EQ(c.pieces[0].left, 0);
        EXPECT_EQ(c.pieces[0].right, 200);
    }
    {
        Cut c = cutHorizontal(longLine, {crossing20, crossing100});
        // Only column 100 cuts, since both sides keep 100 pixels; column 20 just adds to the
        // count. The two pieces share column 100, which is where integration can later join them
        // again.
        ASSERT_EQ(c.pieces.size(), 2u);
        EXPECT_EQ(c.pieces[0].right, 100);
        EXPECT_EQ(c.pieces[0].endJoined, 1);
        EXPECT_EQ(c.pieces[0].endCrossPos, 100);
        EXPECT_EQ(c.pieces[1].left, 100);
        EXPECT_EQ(c.pieces[1].startCrossPos, 100);
        EXPECT_EQ(c.pieces[1].startJoined, 1);
        for (const EK_CELL_LINE& p : c.pieces) {
            EXPECT_EQ(p.fewCrossings, 0);
            EXPECT_EQ(p.wholeLabel, 0);
            EXPECT_EQ(p.startY, 100);
            EXPECT_EQ(p.labelNo, 1);
        }
    }
    {
        // A short vertical candidate (not over the shortest crossing) neither counts nor cuts.
        Cut c = cutHorizontal(longLine, {box(1, 100, 90, 101, 115)});
        ASSERT_EQ(c.pieces.size(), 1u);
        EXPECT_EQ(c.pieces[0].fewCrossings, 1);
    }
    {
        // Many crossings: the list grows by 20 records at a time.
        std::vector<EK_LABEL> across;
        // Crossings at 40, 80, ... 1200 lie 40 apart and leave 40 at the end, so each of the 30
        // cuts: 31 pieces, enough to need a second growth of the list.
        for (int i = 1; i <= 30; ++i)
            across.push_back(box(i, 40 * i, 50, 40 * i + 1, 150));
        Cut c = cutHorizontal(box(1, 0, 100, 1240, 101), across);
        EXPECT_EQ(c.pieces.size(), 31u);
    }
}

// Builds a horizontal record as if it came uncut from the cutting step: whole label, no corner
// hints, and -1 at both ends because column 0 could be a real crossing.
EK_CELL_LINE piece(int labelNo, int kind, int left, int right, int top, int bottom, double width) {
    EK_CELL_LINE c{};
    c.labelNo = labelNo;
    c.kind = kind;
    c.direction = 1;
    c.left = c.startX = left;
    c.right = c.endX = right;
    c.top = top;
    c.bottom = bottom;
    c.startY = c.endY = (top + bottom) / 2;
    c.width = width;
    c.wholeLabel = 1;
    c.startCrossPos = c.endCrossPos = -1;
    return c;
}

std::vector<EK_CELL_LINE> integrate(std::vector<EK_CELL_LINE> lines) {
    EK_CELL_LINE_INFO list{nullptr, 0, nullptr, 0};
    for (const EK_CELL_LINE& l : lines)
        EXPECT_EQ(addCellLine(&list, l), 0);
    integrateCellLine(&list, CellLineParams(candParams(200)), 1);
    std::vector<EK_CELL_LINE> out(list.lines, list.lines + list.count);
    EkFreeCellLine(&list);
    return out;
}

TEST(GlyphreadCellLine, IntegrationJoinsAndMerges) {
    {
        // Two pieces of one label that meet are joined; a joined line is no longer a whole label.
        auto out = integrate({piece(1, 1, 0, 100, 50, 51, 2), piece(1, 1, 100, 200, 50, 51, 2)});
        // The first piece ends and the second starts at column 100, so they meet; the extent and
        // the end point both move to 200.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].left, 0);
        EXPECT_EQ(out[0].right, 200);
        EXPECT_EQ(out[0].endX, 200);
        EXPECT_EQ(out[0].wholeLabel, 0);
    }
    {
        // A ruled line and a double line never mix, whether of one label or overlapping.
        auto sameLabel = integrate({piece(1, 1, 0, 100, 50, 51, 2), piece(1, 3, 100, 200, 50, 53, 4)});
        EXPECT_EQ(sameLabel.size(), 2u);
        auto overlapping = integrate({piece(1, 1, 0, 200, 50, 51, 2), piece(2, 3, 0, 200, 50, 53, 4)});
        EXPECT_EQ(overlapping.size(), 2u);
        EXPECT_EQ(isIntegCellLine(overlapping[0], overlapping[1], 0, 1, 0, 0), 0);
    }
    {
        // A border right beside a ruled line of the same span is merged into one ruled line that
        // still counts as whole.
        auto out = integrate({piece(1, 4, 0, 200, 49, 49, 1), piece(2, 1, 2, 198, 50, 51, 2)});
        // Rows 49..51 are three, the border's one added to the rule's two. The ends differ by 2
        // pixels and still count as the same span.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NE(out[0].wholeLabel, 0);
        EXPECT_EQ(out[0].kind, 1);
        EXPECT_EQ(out[0].top, 49);
        EXPECT_EQ(out[0].bottom, 51);
        EXPECT_EQ(out[0].width, 3);
    }
    {
        // Widths come out whole, never below 1 unless unmeasured.
        auto out = integrate({piece(1, 1, 0, 100, 50, 51, 2.4), piece(2, 1, 0, 100, 300, 300, 0.3),
                              piece(3, 1, 0, 100, 500, 503, 3.5), piece(4, 0, 0, 100, 700, 700, 0)});
        // 2.4 rounds to 2, 0.3 would round to 0 and is raised to 1, 3.5 goes up to 4, and the 0 of
        // an unmeasured line stays. The rows lie 200 or more apart, so nothing merges and the
        // order holds.
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[0].width, 2);
        EXPECT_EQ(out[1].width, 1);
        EXPECT_EQ(out[2].width, 4);
        EXPECT_EQ(out[3].width, 0);
    }
}

// A page of 3-pixel vertical stripes, where no row across a horizontal piece is flat (no line and no
// border), with an all-black 1-bit image for the corner paths.
struct Page {
    int width = 300, height = 200;
    std::vector<uint8_t> colour, grey, mono, work;
    HR_IMAGE_INFO info{};
    Page() {
        info.width = width;
        info.height = height;
        info.binLineBytes = (width + 7) / 8;
        info.grayLineBytes = (width + 3) & ~3;
        info.colorLineBytes = (3 * width + 3) & ~3;
        colour.assign(size_t(info.colorLineBytes) * height, 0);
        grey.assign(size_t(info.grayLineBytes) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t g = x % 6 < 3 ? 30 : 230;
                grey[size_t(y) * info.grayLineBytes + x] = g;
                for (int c = 0; c < 3; ++c)
                    colour[size_t(y) * info.colorLineBytes + 3 * size_t(x) + c] = g;
            }
        mono.assign(size_t(info.binLineBytes) * height, 0xFF);
        work.assign(size_t(info.binLineBytes) * height, 0);
        info.colorImage = colour.data();
        info.grayImage = grey.data();
        info.monoImage = mono.data();
    }
};

// Runs the property step on a list of one record and returns that record as changed. The line is
// passed by value, so a test can reuse its own.
EK_CELL_LINE property(Page& page, EK_CELL_LINE line) {
    EK_CELL_LINE_INFO list{nullptr, 0, nullptr, 0};
    EXPECT_EQ(addCellLine(&list, line), 0);
    setCellLineProperty(&page.info, page.work.data(), &list, nullptr, CellLineParams(candParams(200)), 1);
    EK_CELL_LINE out = list.lines[0];
    EkFreeCellLine(&list);
    return out;
}

TEST(GlyphreadCellLine, BlankPiecesAndCornerReach) {
    Page page;
    EK_CELL_LINE whole = piece(1, 0, 20, 260, 100, 101, 0);
    // The same blank stretch is judged by its origin: a whole label becomes kind 5, a part of a
    // cut label kind 0.
    EXPECT_EQ(property(page, whole).kind, 5);
    EK_CELL_LINE part = whole;
    part.wholeLabel = 0;
    EXPECT_EQ(property(page, part).kind, 0);
    EXPECT_GE(property(page, part).width, 1);

    // The 1-bit image is black throughout, so any path test would succeed: a hint whose line lies
    // more than the corner reach (25) beyond the start is cleared all the same.
    struct Case {
        int crossPos;
        int kept;
    };
    // The piece starts at column 20. A crossing at -6 is 26 away, one past the reach, and loses
    // both the corner hint and the joined flag; one at 10 is 10 away and keeps them.
    for (const Case& c : {Case{20 - 26, 0}, Case{20 - 10, 1}}) {
        EK_CELL_LINE hinted = whole;
        hinted.startCorner2 = 1;
        hinted.startJoined = 1;
        hinted.startCrossPos = c.crossPos;
        const EK_CELL_LINE out = property(page, hinted);
        EXPECT_EQ(out.startCorner2, c.kept) << c.crossPos;
        EXPECT_EQ(out.startJoined, c.kept) << c.crossPos;
    }
}

// kindRight and placed are counted among the found lines only, which is why their limits are later
// taken against found and not truths.
struct Score {
    int truths = 0, found = 0, kindRight = 0, placed = 0;
};

// Matches the true lines of one image against the cell lines found.
void score(const glyphread::testgen::TableImage& im, const EK_CELL_LINE_INFO lists[2], Score& s,
           bool verbose) {
    for (const auto& t : im.truth) {
        ++s.truths;
        const EK_CELL_LINE_INFO& list = lists[t.direction - 1];
        // One flag for each position along the true line, so overlapping pieces are not counted
        // twice towards found. coverLen and kindLen do add up overlaps; they only weigh the kinds
        // against each other.
        std::vector<char> covered(size_t(t.a1 - t.a0 + 1), 0);
        int kindLen = 0, coverLen = 0;
        bool widthOk = true, centreOk = true;
        for (int i = 0; i < list.count; ++i) {
            const EK_CELL_LINE& l = list.lines[i];
            const int a0 = t.direction == 1 ? l.startX : l.startY, a1 = t.direction == 1 ? l.endX : l.endY;
            const int centre = t.direction == 1 ? l.startY : l.startX;
            const int lo = std::max(a0, t.a0), hi = std::min(a1, t.a1);
            // Up to 3 pixels off centre still counts as covering, but a single piece more than 1
            // pixel off in centre or width costs the true line its placed mark.
            if (hi < lo || std::fabs(centre - t.centre()) > 3) continue;
            for (int a = lo; a <= hi; ++a)
                covered[size_t(a - t.a0)] = 1;
            coverLen += hi - lo + 1;
            if (l.kind == t.kind) kindLen += hi - lo + 1;
            centreOk = centreOk && std::fabs(centre - t.centre()) <= 1;
            widthOk = widthOk && std::fabs(l.width - t.width()) <= 1;
        }
        const long hit = std::count(covered.begin(), covered.end(), 1);
        const bool found = hit >= 0.9 * double(covered.size());
        s.found += found;
        // The right kind must hold more than half of the covering length: 120 of 200 passes,
        // exactly 100 does not.
        s.kindRight += found && 2 * kindLen > coverLen;
        s.placed += found && centreOk && widthOk;
        if (verbose && (!found || 2 * kindLen <= coverLen || !centreOk || !widthOk))
            std::printf(
                "  miss: dir %d along %d..%d across %d..%d kind %d: covered %ld/%zu kind %d/%d centre %d "
                "width %d\n",
                t.direction, t.a0, t.a1, t.c0, t.c1, t.kind, hit, covered.size(), kindLen, coverLen,
                int(centreOk), int(widthOk));
    }
}

TEST(GlyphreadCellLine, GeneratedTablesAreFoundClassifiedAndMeasured) {
    Score s;
    for (int dpi : {200, 300})
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            auto im = glyphread::testgen::makeTable(seed, dpi);
            EK_CELL_LINE_INFO lists[2] = {{&im->sets[0].info, 0, nullptr, 0},
                                          {&im->sets[1].info, 0, nullptr, 0}};
            const EK_CAND_PARAM param = candParams(dpi);
            ASSERT_EQ(EkGetCellLine(&im->info, &lists[0], &lists[1], nullptr, &param), 0);
            Score one;
            score(*im, lists, one, true);
            if (one.found < one.truths || one.kindRight < one.found || one.placed < one.found)
                std::printf("image seed %u at %d dpi\n", seed, dpi);
            s.truths += one.truths;
            s.found += one.found;
            s.kindRight += one.kindRight;
            s.placed += one.placed;
            for (const EK_CELL_LINE_INFO& l : lists)
                for (int i = 0; i < l.count; ++i) {
                    EXPECT_GE(l.lines[i].width, 1);
                    EXPECT_EQ(l.lines[i].width, std::floor(l.lines[i].width));
                }
            EkFreeCellLine(&lists[0]);
            EkFreeCellLine(&lists[1]);
        }
    std::printf("cell lines: %d true lines, %d found, %d of right kind, %d placed within a pixel\n", s.truths,
                s.found, s.kindRight, s.placed);
    // The limits apply to the sum over all 40 images, so one poor image need not fail the test by
    // itself: of 1000 true lines, 980 must be found.
    EXPECT_GE(s.found, 0.98 * s.truths);
    EXPECT_GE(s.kindRight, 0.95 * s.found);
    EXPECT_GE(s.placed, 0.95 * s.found);
}

TEST(GlyphreadCellLine, FailedGrowthKeepsWhatWasAppended) {
    auto im = glyphread::testgen::makeTable(5, 200);
    const EK_CAND_PARAM param = candParams(200);
    // Count the allocations of a whole run, then fail each in turn.
    glyphread::memctl::failNthAllocation(1 << 30);
    {
        EK_CELL_LINE_INFO h{&im->sets[0].info, 0, nullptr, 0}, v{&im->sets[1].info, 0, nullptr, 0};
        ASSERT_EQ(EkGetCellLine(&im->info, &h, &v, nullptr, &param), 0);
        EkFreeCellLine(&h);
        EkFreeCellLine(&v);
    }
    // The armed number was far beyond what a run reaches, so nothing failed and the hook simply
    // counted.
    const int64_t total = glyphread::memctl::allocationsSinceArmed();
    // With 2 or fewer allocations the check for n >= 3 below would never run.
    ASSERT_GT(total, 2);
    for (int64_t n = 1; n <= total; ++n) {
        EK_CELL_LINE_INFO h{&im->sets[0].info, 0, nullptr, 0}, v{&im->sets[1].info, 0, nullptr, 0};
        glyphread::memctl::failNthAllocation(n);
        EXPECT_EQ(EkGetCellLine(&im->info, &h, &v, nullptr, &param), 1) << n;
        // Disarmed before the further checks, so that only the call under test meets a failure;
        // its result 1 reports the failed allocation.
        glyphread::memctl::failNthAllocation(0);
        EXPECT_LE(h.count, h.capacity);
        EXPECT_LE(v.count, v.capacity);
        // Past the work image and the first growth, the records appended before the failure stay.
        if (n >= 3) EXPECT_GT(h.count + v.count, 0) << n;
        EkFreeCellLine(&h);
        EkFreeCellLine(&v);
        EXPECT_EQ(h.lines, nullptr);
        EXPECT_EQ(h.capacity, 0);
    }
}

} // namespace
