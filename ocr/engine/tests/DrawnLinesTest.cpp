// Vertical ruled lines of drawn tables: line mask, segments, tracing, merging and folding, and the
// thickness on the page, against the generator's truth.
#include "glyphread/Memory.h"
#include "qv/pagegen/TableLayout.h"
#include "tables/sel/FrameRecognizer.h"
#include "tables/sel/LineMask.h"
#include "tables/sel/Lines.h"
#include "tables/sel/Segments.h"
#include "tables/sel/Tracing.h"
#include "tables/sel/WorkImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(GlyphreadDrawnLines, EachDrawnVerticalRuleGivesOneLine) {
    for (const int dpi : {200, 400}) {
        for (const int thickness : {1, 2, 4}) {
            qv::pagegen::TableLayout layout;
            layout.dpi = dpi;
            layout.colWidthsMm = {25, 25, 25, 25};
            layout.rowHeightsMm = {10, 10, 10, 10, 10};
            layout.thicknessPx = thickness;
            // The generator returns the bitmap together with the rules it drew; those rules, in
            // page pixels, are the truth for the checks below.
            const qv::pagegen::TablePage page = qv::pagegen::renderTable(layout);
            // Sizes are narrowed to 16 bits, so a page wider or higher than 32767 pixels would not
            // fit this descriptor.
            STRETCH_IMG_DESC desc{int16_t(page.width), int16_t(page.height), int16_t(page.rowBytes),
                                  int16_t(dpi), page.bits.data()};
            int w = 0, h = 0, R = 0, s = 0;
            uint8_t* image = nullptr;
            // The call yields the working image with its size, its resolution R and the factor s,
            // by which page coordinates are divided to get working ones. The image is released
            // with GR_FREE at the end of the pass.
            ASSERT_EQ(S_Make100DPIImage(&desc, &w, &h, &image, &R, &s, 200), 0);
            read_param_nofile(R);
            // The stages below also depend on these globals, so they have to describe the current
            // image before the first stage runs. At R = 200 the two margins are 4 and 10.
            SIZEX = w, SIZEY = h, STR_SIZE = s, SIZEX_ORG = page.width, SIZEY_ORG = page.height;
            KASURE_WAKU = R / 50, WAKUMRG = R / 20;
            const int rowBytes = (w + 7) / 8;
            // The table is one component.
            std::vector<int32_t> labels(size_t(w) * h);
            // Minimum and maximum start crossed over, so the first ink pixel sets all four sides.
            int x1 = w, y1 = h, x2 = 0, y2 = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if ((image[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1) {
                        // Pixels are packed with the leftmost in the highest bit of a byte. Labels
                        // hold one number per pixel, and 1 matches the record's index in the
                        // component table.
                        labels[size_t(y) * w + x] = 1;
                        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x),
                        y2 = std::max(y2, y);
                    }
            const std::vector<LB32> table = {
                LB32{}, LB32{1, uint32_t(x1), uint32_t(y1), uint32_t(x2), uint32_t(y2), 0, 0}};
            const int32_t list[] = {1};
            std::vector<uint8_t> mask(size_t(rowBytes) * h), scratch(size_t(rowBytes + 1) * h);
            // Basic length for vertical segments, a fifth of the working resolution: 40 rows at R
            // = 200.
            const int L2 = R / 5;
            ASSERT_EQ(SEL_mask_t_inner_new(list, 1, table.data(), L2, image, mask.data(), w, nullptr,
                                           scratch.data(), h, labels.data()),
                      0);
            std::vector<TATE_SENBUN> segs(kHyouMaxSegments);
            std::vector<TATE_LINE> lines(kHyouMaxLines);
            std::vector<uint16_t> counts(64);
            int segCount = 0, lineCount = 0;
            // The lower bound matters at small sizes: for L2 = 40 the product is 0.7, which
            // truncates to 0 and is raised to 1.
            const int b = std::max(1, int(L2 * 0.07 * 0.25));
            // From here the stages build on one another: the mask is cut into segments, which are
            // measured and traced on the working image, then merged into lines that are traced and
            // folded in turn. Segments must exist before merging, since that step fills the line
            // table and lineCount.
            ASSERT_EQ(SEL_tate_rinsetsu(L2, b, segs.data(), &segCount, mask.data(), rowBytes, &table[1],
                                        counts.data(), int(counts.size())),
                      0);
            S_tate_snbn_futosa(L2, segCount, segs.data(), image, rowBytes, 0, &table[1]);
            S_tate_tansaku(segCount, segs.data(), image, rowBytes, &table[1]);
            ASSERT_EQ(SEL_tate_tougou(segCount, &lineCount, 0, segs.data(), lines.data(), 0), 0);
            S_tate_tsk_no_lmt(L2, lineCount, lines.data(), image, rowBytes, &table[1]);
            SEL_tate_tougou_dpt_new(lineCount, lines.data(), segCount, segs.data());
            // Thickness is taken from the full-size page instead of the working image, so it can
            // be compared directly with the thickness drawn.
            SEL_tate_line_futosa(L2, segCount, segs.data(), page.bits.data(), page.rowBytes, lines.data(),
                                 lineCount);
            std::vector<const TATE_LINE*> live;
            // Later stages receive lineCount by value and cannot shrink it; a line that was
            // dropped stays in the table with state -1 and has to be filtered out here.
            for (int i = 0; i < lineCount; ++i)
                if (lines[i].state != -1) live.push_back(&lines[i]);
            int truthCount = 0;
            for (const auto& r : page.rules) {
                if (r.horizontal) continue;
                ++truthCount;
                int found = 0;
                for (const TATE_LINE* l : live) {
                    // The + 1 accounts for inclusive columns: with s = 2, columns 50..51 have
                    // their centre at 51, which is page position 102, the middle of page columns
                    // 100..103.
                    const double cx = (l->xmin + l->xmax + 1) / 2.0 * s;
                    // The tolerance is 2 working pixels expressed in page pixels. Lines farther
                    // away belong to another rule.
                    if (std::abs(cx - r.x0) > 2 * s) continue;
                    ++found;
                    EXPECT_LE(std::abs(l->y_top - r.y0 / s), 2) << dpi << " dpi, " << thickness << " px";
                    EXPECT_LE(std::abs(l->y_bottom - r.y1 / s), 2) << dpi << " dpi, " << thickness << " px";
                    EXPECT_LE(std::abs(l->thickness - r.thicknessPx), 1.0)
                        << dpi << " dpi, " << thickness << " px";
                }
                EXPECT_EQ(found, 1) << dpi << " dpi, " << thickness << " px, rule at " << r.x0;
            }
            // Matching from the rules cannot notice a line that lies near none of them, so the
            // totals are compared as well.
            EXPECT_EQ(int(live.size()), truthCount) << dpi << " dpi, " << thickness << " px";
            GR_FREE(image);
        }
    }
    // The loop leaves the parameters of its last resolution in global state; loading those for 200
    // keeps later tests from depending on it.
    read_param_nofile(200);
}

// The ruled lines of the area search of a drawn table: every rule one live line, its traced ends within
// 2 working pixels of the truth and its thickness within 1 page pixel.
TEST(GlyphreadDrawnLines, TheAreaSearchGivesOneLinePerDrawnRule) {
    for (const int dpi : {200, 400}) {
        for (const int thickness : {1, 2, 4}) {
            const std::string what = std::to_string(dpi) + " dpi, " + std::to_string(thickness) + " px";
            qv::pagegen::TableLayout layout;
            layout.dpi = dpi;
            layout.colWidthsMm = {25, 25, 25, 25};
            layout.rowHeightsMm = {10, 10, 10, 10, 10};
            layout.thicknessPx = thickness;
            // Text is drawn in the 2-pixel tables alone, so the search also has to cope with ink
            // that is no rule.
            layout.text = thickness == 2;
            const qv::pagegen::TablePage page = qv::pagegen::renderTable(layout);
            STRETCH_IMG_DESC desc{int16_t(page.width), int16_t(page.height), int16_t(page.rowBytes),
                                  int16_t(dpi), page.bits.data()};
            int w = 0, h = 0, R = 0, s = 0;
            uint8_t* image = nullptr;
            ASSERT_EQ(S_Make100DPIImage(&desc, &w, &h, &image, &R, &s, 200), 0);
            read_param_nofile(0);
            read_param_prcs_nofile(0);
            SIZEX = w, SIZEY = h, STR_SIZE = s, SIZEX_ORG = page.width, SIZEY_ORG = page.height;
            const int rowBytes = (w + 7) / 8;
            // The table is component 1; text blobs are left out of the label image.
            std::vector<int32_t> labels(size_t(w) * h);
            int x1 = w, y1 = h, x2 = 0, y2 = 0;
            for (const auto& r : page.rules) {
                // The box comes from the drawn rules, not from the ink, with 2 working pixels to
                // spare on each side. Taking the smaller and larger of both ends makes it
                // independent of the direction in which a rule is stored.
                x1 = std::min(x1, int(std::min(r.x0, r.x1)) / s - 2),
                y1 = std::min(y1, int(std::min(r.y0, r.y1)) / s - 2);
                x2 = std::max(x2, int(std::max(r.x0, r.x1)) / s + 2),
                y2 = std::max(y2, int(std::max(r.y0, r.y1)) / s + 2);
            }
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x)
                    if ((image[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1)
                        labels[size_t(y) * w + x] = 1;
            const std::vector<LB32> table = {
                LB32{}, LB32{1, uint32_t(x1), uint32_t(y1), uint32_t(x2), uint32_t(y2), 0, 0}};
            // The work area is allocated for the working size and holds the segment and line
            // tables read below, so it must stay allocated until the checks are done.
            SEL_AREA_WORK work{};
            ASSERT_EQ(SEL_area_work_alloc(&work, w, h), 0);
            SEL_AREA_INPUT in{};
            // Two images go in: the full-size page and the reduced one to search. Box, labels and
            // dpi belong to the reduced one, so dpi is R and not the resolution of the page.
            in.page = page.bits.data(), in.search = image, in.components = table.data(),
            in.componentCount = 1;
            in.labelImage = labels.data(), in.dpi = R;
            SEL_COMMON common{};
            // One call covers the stages that the first test runs by hand, for both directions. It
            // has to succeed before the counts in the work area mean anything.
            ASSERT_EQ(SEL_area_lines(&work, &in, 1, &common, 0), 0) << what;
            // Thickness is measured afterwards on the page itself. The basic length differs by
            // direction: at R = 200 it is 60 for horizontal lines and 40 for vertical ones.
            SEL_yoko_line_futosa(R * 30 / 100, work.ysegCount, work.ysegs, page.bits.data(), page.rowBytes,
                                 work.yoko, work.yokoCount);
            SEL_tate_line_futosa(R / 5, work.tsegCount, work.tsegs, page.bits.data(), page.rowBytes,
                                 work.tate, work.tateCount);
            int horizontal = 0, vertical = 0;
            for (const auto& r : page.rules) {
                int found = 0;
                if (r.horizontal) {
                    ++horizontal;
                    for (int i = 0; i < work.yokoCount; ++i) {
                        const YOKO_LINE& l = work.yoko[i];
                        // Removed lines and those whose centre is more than 2 working pixels from
                        // the rule are passed over, so a neighbouring rule cannot count as a
                        // match.
                        if (l.state == -1 || std::abs((l.ymin + l.ymax + 1) / 2.0 * s - r.y0) > 2 * s)
                            continue;
                        ++found;
                        // Traced ends are in working pixels, so the truth is divided by s first,
                        // while the thickness below is compared in page pixels.
                        EXPECT_LE(std::abs(l.x_left - int(r.x0) / s), 2) << what << ", rule at y " << r.y0;
                        EXPECT_LE(std::abs(l.x_right - int(r.x1) / s), 2) << what << ", rule at y " << r.y0;
                        EXPECT_LE(std::abs(l.thickness - r.thicknessPx), 1.0)
                            << what << ", rule at y " << r.y0;
                    }
                } else {
                    ++vertical;
                    // Same matching with the axes exchanged: the centre is taken across columns
                    // and the traced ends are rows.
                    for (int i = 0; i < work.tateCount; ++i) {
                        const TATE_LINE& l = work.tate[i];
                        if (l.state == -1 || std::abs((l.xmin + l.xmax + 1) / 2.0 * s - r.x0) > 2 * s)
                            continue;
                        ++found;
                        EXPECT_LE(std::abs(l.y_top - int(r.y0) / s), 2) << what << ", rule at x " << r.x0;
                        EXPECT_LE(std::abs(l.y_bottom - int(r.y1) / s), 2) << what << ", rule at x " << r.x0;
                        EXPECT_LE(std::abs(l.thickness - r.thicknessPx), 1.0)
                            << what << ", rule at x " << r.x0;
                    }
                }
                // Zero means a rule was missed; two or more means its parts were not joined or a
                // duplicate stayed alive.
                EXPECT_EQ(found, 1) << what << ", rule " << r.x0 << "," << r.y0;
            }
            int liveY = 0, liveT = 0;
            for (int i = 0; i < work.yokoCount; ++i)
                liveY += work.yoko[i].state != -1;
            for (int i = 0; i < work.tateCount; ++i)
                liveT += work.tate[i].state != -1;
            // Totals are kept by direction, so a surplus horizontal line cannot make up for a
            // missing vertical one.
            EXPECT_EQ(liveY, horizontal) << what;
            EXPECT_EQ(liveT, vertical) << what;
            FreeCmn(&common);
            SEL_area_work_free(&work);
            GR_FREE(image);
        }
    }
    read_param_nofile(200);
}

} // namespace
