// Frames of drawn tables: the ruled lines of a generated table (from the area search) through row pairing,
// the frame search, the inner edges and the cell output, against the table's true cells.
#include "glyphread/Memory.h"
#include "qv/pagegen/TableLayout.h"
#include "tables/sel/FrameRecognizer.h"
#include "tables/sel/Frames.h"
#include "tables/sel/Output.h"
#include "tables/sel/Touching.h"
#include "tables/sel/WorkImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using qv::pagegen::CellTruth;
using qv::pagegen::renderTable;
using qv::pagegen::TableLayout;
using qv::pagegen::TablePage;

// Corners are inclusive, so every extent takes + 1: two 10 x 10 boxes shifted by 5 columns share
// 50 pixels of 150 and score 0.33. The early return matters, as two negative overlaps would
// multiply to a positive area.
double iou(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) {
    const double iw = std::min(ax2, bx2) - std::max(ax1, bx1) + 1,
                 ih = std::min(ay2, by2) - std::max(ay1, by1) + 1;
    if (iw <= 0 || ih <= 0) return 0;
    const double inter = iw * ih;
    const double a = double(ax2 - ax1 + 1) * (ay2 - ay1 + 1), b = double(bx2 - bx1 + 1) * (by2 - by1 + 1);
    return inter / (a + b - inter);
}

// cells counts the truth, frames the output, and matched the pairs found between them. Frames can
// equal cells while matched stays lower, so the test checks both.
struct Result {
    int cells = 0, matched = 0, frames = 0;
};

// The frames of the page's table, inside boxes in page pixels, matched one to one against its cells.
Result framesOf(const TablePage& page, int dpi) {
    // Width, height and row bytes are narrowed to 16 bits, so a page must stay below 32768 in
    // each. Twelve 14 mm columns at 400 dpi take about 2646 pixels.
    STRETCH_IMG_DESC desc{int16_t(page.width), int16_t(page.height), int16_t(page.rowBytes), int16_t(dpi),
                          page.bits.data()};
    int w = 0, h = 0, workDpi = 0, s = 0;
    uint8_t* image = nullptr;
    EXPECT_EQ(S_Make100DPIImage(&desc, &w, &h, &image, &workDpi, &s, 200), 0);
    // These are not locals: the values outlast the call, and each run replaces them with the size
    // and reduction of its own work image.
    SIZEX = w, SIZEY = h, STR_SIZE = s;
    const int rowBytes = (w + 7) / 8;

    // Lines and their segments from the area search of the table component.
    read_param_nofile(0);
    read_param_prcs_nofile(0);
    SIZEX_ORG = page.width, SIZEY_ORG = page.height;
    std::vector<int32_t> labels(size_t(w) * h);
    // The box starts inverted so that the first rule sets all four sides. Rule ends are divided by
    // s to reach work image pixels, then widened by 2. Nothing clamps the box, so rules must keep
    // that distance from the image's edge.
    int x1 = w, y1 = h, x2 = 0, y2 = 0;
    for (const auto& r : page.rules) {
        x1 = std::min(x1, int(std::min(r.x0, r.x1)) / s - 2),
        y1 = std::min(y1, int(std::min(r.y0, r.y1)) / s - 2);
        x2 = std::max(x2, int(std::max(r.x0, r.x1)) / s + 2),
        y2 = std::max(y2, int(std::max(r.y0, r.y1)) / s + 2);
    }
    // Black pixels in the box get label 1 without any tracing, so rules and cell text form one
    // component. The bits are read from the high end of each byte.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if ((image[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1) labels[size_t(y) * w + x] = 1;
    // Entry 0 is a filler because labels start at 1; componentCount therefore says 1 although the
    // vector has two entries.
    const std::vector<LB32> components = {
        LB32{}, LB32{1, uint32_t(x1), uint32_t(y1), uint32_t(x2), uint32_t(y2), 0, 0}};
    SEL_AREA_WORK work{};
    EXPECT_EQ(SEL_area_work_alloc(&work, w, h), 0);
    SEL_AREA_INPUT in{};
    in.page = page.bits.data(), in.search = image, in.components = components.data(), in.componentCount = 1;
    in.labelImage = labels.data(), in.dpi = workDpi;
    SEL_COMMON lineCommon{};
    EXPECT_EQ(SEL_area_lines(&work, &in, 1, &lineCommon, 0), 0);
    FreeCmn(&lineCommon);
    // The lines and segments are copied out here because the work area is released below, while
    // the pairing, the frame search and the output still need them.
    std::vector<YOKO_LINE> yoko(work.yoko, work.yoko + work.yokoCount);
    std::vector<TATE_LINE> tate(work.tate, work.tate + work.tateCount);
    std::vector<YOKO_SENBUN> ysegs(work.ysegs, work.ysegs + work.ysegCount);
    std::vector<TATE_SENBUN> tsegs(work.tsegs, work.tsegs + work.tsegCount);
    SEL_area_work_free(&work);

    std::vector<WAKU> frames(kHyouMaxFrames);
    int frameCount = 0, sub = 0;
    SEL_COMMON common{};
    EXPECT_EQ(SetCmn(&common, workDpi, 0), 0);
    const int ny = int(yoko.size()), nt = int(tate.size());
    // No pair exists yet: top and bottom are invalid indexes until the first successful pairing,
    // and first stays 1 for that call alone.
    int topOrder = 0, top = -1, bottom = -1, right = 0, left = 0, first = 1;
    while (S_mk_ywk_pair(yoko.data(), tate.data(), nt, ny, &topOrder, &top, &bottom, &right, &left, 2,
                         &first) == 0) {
        first = 0;
        // frameCount runs on over the rounds, so frames gathers the frames of the whole table. The
        // side limits are widened by WAKUMRG on both sides.
        SEL_hyou(page.bits.data(), nt, tate.data(), ny, int(ysegs.size()), ysegs.data(), 0.0, &frameCount,
                 frames.data(), yoko.data(), top, bottom, right + WAKUMRG, left - WAKUMRG, 5, 0,
                 int(tsegs.size()), tsegs.data(), workDpi / 5, image, rowBytes, 0, &sub, &common, nullptr, 0);
        // The bottom line of this pair becomes the starting order of the next round. With a bottom
        // of order 3 the loop goes on only if some line has order 4; otherwise it ends without
        // another pairing call.
        const int below = yoko[bottom].order + 1;
        if (std::none_of(yoko.begin(), yoko.end(), [&](const YOKO_LINE& l) { return l.order == below; }))
            break;
        topOrder = yoko[bottom].order;
    }
    // This pass waits until the pairing loop is over, when frameCount is final, and visits the
    // frames by index.
    for (int i = 0; i < frameCount; ++i)
        S_tch_moji_line(page.bits.data(), frames.data(), i, int(ysegs.size()), ysegs.data(), yoko.data(), 0.0,
                        int(tsegs.size()), tsegs.data(), tate.data(), image, rowBytes);
    auto* table = static_cast<HYOU_INF*>(GR_MALLOC(sizeof(HYOU_INF)));
    *table = HYOU_INF{};
    EXPECT_EQ(OutCellInf(1, table, frameCount, frames.data(), tate.data(), yoko.data(), &common, s), 0);

    Result result;
    result.cells = int(page.cells.size());
    result.frames = table->waku_count;
    // A frame is used up by the first cell it fits, so one large or repeated frame cannot count
    // for two cells.
    std::vector<bool> used(size_t(table->waku_count), false);
    for (const CellTruth& c : page.cells) {
        for (int k = 0; k < table->waku_count; ++k) {
            const WAKU_INF& f = table->waku[k];
            if (used[size_t(k)]) continue;
            // Frames are in work image pixels with inclusive ends, hence + s - 1: at s = 2,
            // columns 10 to 19 become 20 to 39. For a 110 x 70 cell, a frame 2 pixels short on
            // each side scores 0.909 and passes; 3 pixels give 0.864 and fail.
            if (iou(s * f.x0, s * f.y0, s * f.x1 + s - 1, s * f.y1 + s - 1, c.x1, c.y1, c.x2, c.y2) >= 0.9) {
                used[size_t(k)] = true;
                ++result.matched;
                break;
            }
        }
    }
    FreeHYOU(table, 1);
    FreeCmn(&common);
    GR_FREE(image);
    return result;
}

TEST(GlyphreadTableChain, GeneratedGridsGiveOneFramePerCell) {
    struct Case {
        const char* what;
        int dpi, size, thickness;
        std::vector<qv::pagegen::TableSpan> spans;
        bool text;
    };
    const Case cases[] = {
        {"3 x 3 at 200 dpi", 200, 3, 2, {}, false},
        {"12 x 12 with spanning cells at 200 dpi",
         200,
         12,
         2,
         {{0, 0, 1, 3}, {4, 4, 2, 2}, {9, 1, 3, 1}},
         false},
        {"12 x 12 with spanning cells and text at 400 dpi", 400, 12, 4, {{2, 2, 1, 4}, {6, 9, 3, 2}}, true},
        {"8 x 8 with 1 px rules at 400 dpi", 400, 8, 1, {}, false},
    };
    for (const Case& c : cases) {
        TableLayout layout;
        layout.dpi = c.dpi;
        layout.colWidthsMm.assign(size_t(c.size), 14.0);
        layout.rowHeightsMm.assign(size_t(c.size), 9.0);
        layout.spans = c.spans;
        layout.thicknessPx = c.thickness;
        layout.text = c.text;
        const TablePage page = renderTable(layout);
        const Result r = framesOf(page, c.dpi);
        EXPECT_EQ(
            r.cells, c.size * c.size -
                         [&] {
                             // A span of n grid cells leaves one, so it takes n - 1 off the count:
                             // the second case loses 2 + 3 + 2 of 144 and expects 137. Spans must
                             // not overlap for this to hold.
                             int covered = 0;
                             for (const auto& sp : c.spans)
                                 covered += sp.rows * sp.cols - 1;
                             return covered;
                         }())
            << c.what;
        EXPECT_EQ(r.frames, r.cells) << c.what;
        // Integer form of 99 percent. The grids of 9 and 64 cells must match fully (63 of 64 gives
        // 6300 against 6336), while the one of 137 may miss one cell (13600 against 13563).
        EXPECT_GE(r.matched * 100, r.cells * 99) << c.what << ": " << r.matched << " of " << r.cells;
    }
}

TEST(GlyphreadTableChain, TheGeneratorsTruthListsRulesCellsAndTheFrame) {
    TableLayout layout;
    layout.spans = {{0, 0, 1, 2}};
    layout.diagonalCells = {{2, 2}};
    layout.outerKind = qv::pagegen::RuleKind::Double;
    const TablePage page = renderTable(layout);
    // The 1 x 2 span merges two cells, so the count is one below that of the full grid; the
    // diagonal adds no cell.
    EXPECT_EQ(page.cells.size(), 8u);
    const std::string json = page.truthJson();
    for (const char* part :
         {"\"kind\":\"double\"", "\"kind\":\"diagonal\"", "\"cells\":[", "\"tables\":[{\"outer\""})
        EXPECT_NE(json.find(part), std::string::npos) << part;
    // The rules are drawn where the truth puts them, also in a table turned by 1 degree, whose rules
    // then climb by the slant.
    layout.slantDeg = 1.0;
    const TablePage slanted = renderTable(layout);
    for (const auto& r : slanted.rules) {
        // The slope below divides by the run in x, which is close to zero for a vertical rule.
        if (r.kind != qv::pagegen::RuleKind::Solid || !r.horizontal) continue;
        // y grows downwards, and the ratio is positive: about 1.75 pixels down for 100 to the
        // right.
        EXPECT_NEAR((r.y1 - r.y0) / (r.x1 - r.x0), std::tan(M_PI / 180.0), 1e-6);
        EXPECT_TRUE(slanted.black(int(std::lround((r.x0 + r.x1) / 2)), int(std::lround((r.y0 + r.y1) / 2))));
    }
    // Both directions are checked here, since only the midpoint is looked up and no slope is
    // taken.
    for (const auto& r : page.rules)
        if (r.kind == qv::pagegen::RuleKind::Solid)
            EXPECT_TRUE(page.black(int((r.x0 + r.x1) / 2), int(std::lround((r.y0 + r.y1) / 2))))
                << r.x0 << "," << r.y0;
}

} // namespace
