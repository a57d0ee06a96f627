// Layout-structure recognition of whole generated colour pages read with the full generated
// dictionary set: 40 pages at 150 to 400 dpi of Japanese lines in several inks on white and tinted
// grounds, a ruled table in colour over some of the lines and a red stamp ring on some pages. The
// text, the text domains, the table cells, the rows' colours, the palette and the region records
// are measured against the pages' truth.
#include "../BlockTestUtil.h"
#include "../LinesTestUtil.h"
#include "ColourLayoutPages.h"

#include "api/RecogRegion.h"
#include "colour/recognize/LayoutRecognition.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The full dictionary set is loaded by the environment the page recognition tests of this program
// register.

double iou(const VUMOOCR_AREA& a, const std::array<int, 4>& b) {
    const int w = std::min<int>(a.right, b[2]) - std::max<int>(a.left, b[0]) + 1;
    const int h = std::min<int>(a.bottom, b[3]) - std::max<int>(a.top, b[1]) + 1;
    if (w <= 0 || h <= 0) return 0;
    const double inter = double(w) * h;
    const double ua = double(a.right - a.left + 1) * (a.bottom - a.top + 1);
    const double ub = double(b[2] - b[0] + 1) * (b[3] - b[1] + 1);
    return inter / (ua + ub - inter);
}

void collect(const tagCellColor* cell, std::vector<const tagDomainColor*>& texts,
             std::vector<const tagCellColor*>& cells) {
    for (uint32_t k = 0; cell && k < cell->domainCount; ++k) {
        const tagDomainColor* d = cell->domains[k];
        if (!d) continue;
        if (d->kind == 0 || d->kind == 6) texts.push_back(d);
        for (uint32_t c = 0; d->kind == 1 && c < d->cellCount; ++c) {
            if (!d->cells[c] || d->cells[c]->kind < 0) continue;
            cells.push_back(d->cells[c]);
            collect(d->cells[c], texts, cells);
        }
    }
}

TEST(LayoutStructurePages, FortyGeneratedColourPagesAreReadWithTheirTablesAndColours) {
    if (!linestest::FullSet::ready)
        GTEST_SKIP() << "the full dictionary set (GLYPHREAD_FULL_DIC) is not there";
    blocktest::Cp932 cp932;
    linestest::Tally text;
    int domains = 0, domainsFound = 0, cells = 0, cellsFound = 0, rows = 0, rowsInColour = 0, words = 0;
    for (uint32_t n = 0; n < 40; ++n) {
        layoutpages::ColourLayoutPage page = layoutpages::render(n);
        ASSERT_FALSE(page.dib.empty()) << n;
        VUMOOCR_BITMAP bm{};
        bm.size = sizeof bm;
        bm.bitmapInfo = reinterpret_cast<BITMAPINFO*>(page.dib.data());
        bm.resolution = page.dpi;
        bm.area = {0, 0, uint16_t(page.width - 1), uint16_t(page.height - 1)};
        VUMOOCR_LAYOUT_INPUT input{&bm, nullptr, 0};
        COLOUR_LAYOUT_PARAM param = layoutpages::layoutParam();
        VUMOOCR_LAYOUT_STRUCTURE* l = nullptr;
        VUMOOCR_RECOG_REGION* regions = nullptr;
        uint32_t regionCount = 0;
        ASSERT_EQ(ocr_recognize_layout_structure(&input, &param, &regions, &regionCount, &l), 0u) << n;
        ASSERT_NE(l, nullptr);
        EXPECT_LE(l->colorCount, param.palette_max) << n;
        // One region record per domain; a filled one belongs to a text domain of its own area.
        EXPECT_EQ(regionCount, l->domainCount) << n;
        for (uint32_t r = 0; r < regionCount; ++r) {
            if (!regions[r].domain) continue;
            const auto* d = static_cast<const tagDomainColor*>(regions[r].domain);
            EXPECT_EQ(d, l->domains[r]) << n << " " << r;
            EXPECT_EQ(regions[r].left, d->area.left) << n << " " << r;
            EXPECT_EQ(regions[r].bottom, d->area.bottom) << n << " " << r;
            // Its words (runs of Latin letters and digits) lie on the domain.
            for (int32_t k = 0; k < regions[r].wordCount; ++k) {
                const VUMOOCR_RECOG_WORD& w = regions[r].words[k];
                ++words;
                const int slack = page.dpi / 25;
                const bool on = w.left + slack >= d->area.left && w.top + slack >= d->area.top &&
                                w.right <= d->area.right + slack && w.bottom <= d->area.bottom + slack &&
                                w.left <= w.right && w.top <= w.bottom;
                EXPECT_TRUE(on) << n << " " << r << " word " << w.left << "," << w.top << "," << w.right
                                << "," << w.bottom;
            }
        }
        for (uint32_t r = 0; r < regionCount; ++r)
            freeRecogRegion(&regions[r]);
        if (regions) GR_FREE(regions);

        std::vector<const tagDomainColor*> texts;
        std::vector<const tagCellColor*> found;
        collect(l->root, texts, found);
        // Text: the rows of every text domain, top to bottom, against the lines.
        std::vector<const tagRowColor*> all;
        for (const tagDomainColor* d : texts)
            for (uint32_t r = 0; r < d->rowCount; ++r)
                if (d->rows[r]) all.push_back(d->rows[r]);
        std::sort(all.begin(), all.end(), [](const tagRowColor* a, const tagRowColor* b) {
            return a->area.top + a->area.bottom < b->area.top + b->area.bottom;
        });
        std::u32string read, truth;
        for (const tagRowColor* row : all)
            for (uint32_t c = 0; c < row->charCount; ++c) {
                const uint16_t code = row->chars[c] ? row->chars[c]->code : 0;
                if (code < 0x21 || code == 0x8140 || code >= 0xFFFD) continue;
                if (char32_t u = cp932.unicode(code)) read.push_back(u);
            }
        for (const layoutpages::TruthLine& line : page.lines)
            truth += line.text;
        linestest::Tally one;
        one.add(truth, read);
        text.add(truth, read);
        // Domains: a line is found when a text domain covers it alone, or it with neighbours of the same
        // ink outside the table (a block of lines), at IoU 0.8.
        std::vector<bool> lineFound(page.lines.size(), false);
        for (size_t i = 0; i < page.lines.size(); ++i)
            for (size_t j = i + 1; j <= page.lines.size(); ++j) {
                if (j > i + 1 && (page.lines[j - 1].ink != page.lines[i].ink || page.lines[j - 1].inTable ||
                                  page.lines[i].inTable))
                    break;
                std::array<int, 4> box = page.lines[i].box;
                for (size_t k = i + 1; k < j; ++k)
                    box = {std::min(box[0], page.lines[k].box[0]), std::min(box[1], page.lines[k].box[1]),
                           std::max(box[2], page.lines[k].box[2]), std::max(box[3], page.lines[k].box[3])};
                for (const tagDomainColor* d : texts)
                    if (iou(d->area, box) >= 0.8)
                        for (size_t k = i; k < j; ++k)
                            lineFound[k] = true;
            }
        domains += int(page.lines.size());
        domainsFound += int(std::count(lineFound.begin(), lineFound.end(), true));
        for (const auto& box : page.cells) {
            ++cells;
            for (const tagCellColor* c : found)
                if (iou(c->area, box) >= 0.8) {
                    ++cellsFound;
                    break;
                }
        }
        // Row colours: the ink of the line the row lies on.
        for (const tagRowColor* row : all) {
            const int cy = (row->area.top + row->area.bottom) / 2,
                      cx = (row->area.left + row->area.right) / 2;
            const layoutpages::TruthLine* on = nullptr;
            for (const auto& line : page.lines)
                if (cy >= line.box[1] && cy <= line.box[3] && cx >= line.box[0] && cx <= line.box[2])
                    on = &line;
            if (!on || !row->charColor.color) continue;
            ++rows;
            const RGBHSI& c = *row->charColor.color;
            if (std::abs(c.R - on->ink[0]) <= 24 && std::abs(c.G - on->ink[1]) <= 24 &&
                std::abs(c.B - on->ink[2]) <= 24)
                ++rowsInColour;
        }
        std::printf("page %2u at %d dpi%s%s: CER %.2f %%, %zu text domains, %zu cells\n", n, page.dpi,
                    page.cells.empty() ? "" : ", table", page.stamp ? ", stamp" : "", one.cer(), texts.size(),
                    found.size());
        ocr_free_document_structure(l, nullptr);
    }
    const double domainRecall = 100.0 * domainsFound / std::max(domains, 1);
    const double cellRecall = double(cellsFound) / std::max(cells, 1);
    const double colourShare = 100.0 * rowsInColour / std::max(rows, 1);
    std::printf(
        "40 pages: CER %.2f %%, lines in a text domain %.1f %% (IoU 0.8), cell recall %.3f, rows in colour "
        "%.1f %% of %d, %d region words\n",
        text.cer(), domainRecall, cellRecall, colourShare, rows, words);
    EXPECT_LE(text.cer(), 3.0);
    EXPECT_GE(domainRecall, 95.0);
    EXPECT_GE(cellRecall, 0.98);
    EXPECT_GE(colourShare, 90.0);
    EXPECT_GT(words, 0) << "the Latin words of every third page make region words";
}

} // namespace
