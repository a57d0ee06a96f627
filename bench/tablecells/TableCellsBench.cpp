// TableMain2 per generated table region (two-colour pages at 200, 300 and 600 dpi: plain grids,
// spanning cells, text in cells) against the older recognizer's TableMain on the region's page and
// an OpenCV morphology cell finder (line mask by opening, the white areas between the lines as
// cells) on the same regions, one thread on all sides, interleaved repetitions, medians; the cell F1
// of all three at IoU >= 0.9. Then the cell stage on 30-row grids of weak links: its time and the
// most partial solutions one area row kept.
//
//   tablecells_bench [repetitions]
#include "qv/bench/Interleaved.h"
#include "qv/bench/MorphologyLines.h"
#include "qv/pagegen/TableLayout.h"
#include "tables/pipeline/CellWork.h"
#include "tables/pipeline/TableMain2.h"
#include "tables/sel/TableDriver.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Box {
    int x1, y1, x2, y2;
};

struct Region {
    std::string kind;
    int dpi = 200;
    qv::pagegen::TablePage t;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, cutX = 0, cutY = 0, sizeX = 0, sizeY = 0;
    std::vector<uint8_t> cut, grey;
};

Region makeRegion(const std::string& kind, int dpi, uint32_t seed) {
    qv::pagegen::TableLayout L;
    L.dpi = dpi;
    L.seed = seed;
    L.colWidthsMm = {25.0 + seed % 3 * 5, 30, 35, 20};
    L.rowHeightsMm = {9, 9, 9, 9};
    L.thicknessPx = std::max(1, dpi / 100);
    if (kind == "spans") L.spans = {{0, 0, 1, 2}, {1, 2, 2, 1}, {3, 0, 1, 2}};
    if (kind == "text") L.text = true;
    Region r;
    r.kind = kind;
    r.dpi = dpi;
    r.t = qv::pagegen::renderTable(L);
    const int pad = 8 * dpi / 200;
    r.x1 = std::max(r.t.outer[0] - pad, 0), r.y1 = std::max(r.t.outer[1] - pad, 0);
    r.x2 = std::min(r.t.outer[2] + pad, r.t.width - 1), r.y2 = std::min(r.t.outer[3] + pad, r.t.height - 1);
    r.cutX = r.x1 - 64 - r.x1 % 8, r.cutY = r.y1 - 64;
    r.sizeX = (r.x2 - r.x1) + (r.x1 % 8) + 7 - (r.x2 % 8) + 129, r.sizeY = r.y2 - r.y1 + 129;
    const int rb = (r.sizeX + 7) / 8;
    r.cut.assign(size_t(rb) * r.sizeY, 0);
    r.grey.assign(size_t(r.sizeX) * r.sizeY, 255);
    for (int y = 0; y < r.sizeY; ++y)
        for (int x = 0; x < r.sizeX; ++x) {
            const int px = r.cutX + x, py = r.cutY + y;
            if (px >= 0 && py >= 0 && px < r.t.width && py < r.t.height && r.t.black(px, py)) {
                r.cut[size_t(y) * rb + x / 8] |= uint8_t(0x80 >> (x % 8));
                r.grey[size_t(y) * r.sizeX + x] = 0;
            }
        }
    return r;
}

std::vector<Box> ours(Region& r) {
    HYOUALL all{};
    CELL_GRID_INFO grid{};
    TableMain2(nullptr, r.cut.data(), r.sizeX, r.sizeY, r.sizeX, r.dpi, &all, 1, nullptr, nullptr, nullptr, 0,
               0, 0, 3, &grid, nullptr,
               HrPackArea(uint16_t(r.x1), uint16_t(r.y1), uint16_t(r.x2), uint16_t(r.y2)), 0, 0);
    std::vector<Box> out;
    for (int t = 0; t < all.hyou_count; ++t)
        for (int i = 0; i < all.hyou[t].waku_count; ++i) {
            const WAKU_SEL& w = all.hyou[t].waku[i];
            out.push_back({w.sx + r.cutX, w.sy + r.cutY, w.ex + r.cutX, w.ey + r.cutY});
        }
    FreeHyouResult(&all);
    FreeGridInfo(&grid);
    return out;
}

// The older recognizer on the region's whole page (its request takes a page), cells in page pixels.
std::vector<Box> older(const Region& r) {
    std::vector<uint8_t> image = r.t.bits, copy = r.t.bits;
    HYOUALL all{};
    TableMain(image.data(), copy.data(), int16_t(r.t.width), int16_t(r.t.height), int16_t(r.t.width),
              int16_t(r.dpi), &all, 1, nullptr, nullptr, nullptr, 0, 0, 0, 0);
    std::vector<Box> out;
    for (int t = 0; t < all.hyou_count; ++t)
        for (int i = 0; i < all.hyou[t].waku_count; ++i) {
            const WAKU_SEL& w = all.hyou[t].waku[i];
            out.push_back({w.sx, w.sy, w.ex, w.ey});
        }
    FreeHYOUALL(all);
    return out;
}

// Lines by opening, drawn into a mask; the white areas not touching the image border are cells.
std::vector<Box> peer(const Region& r) {
    const int length = r.dpi / 10;
    const auto lines = qv::bench::morphologyLines(r.grey.data(), r.sizeX, r.sizeY, size_t(r.sizeX), length);
    cv::Mat mask(r.sizeY, r.sizeX, CV_8U, cv::Scalar(255));
    for (const auto& l : lines) {
        const int c = int(l.centre + 0.5), th = std::max(1, r.dpi / 100);
        if (l.direction == 1)
            cv::rectangle(mask, cv::Point(l.a0, c - th), cv::Point(l.a1, c + th), cv::Scalar(0), cv::FILLED);
        else
            cv::rectangle(mask, cv::Point(c - th, l.a0), cv::Point(c + th, l.a1), cv::Scalar(0), cv::FILLED);
    }
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 4, CV_32S);
    std::vector<Box> out;
    for (int k = 1; k < n; ++k) {
        const int* s = stats.ptr<int>(k);
        const int x = s[cv::CC_STAT_LEFT], y = s[cv::CC_STAT_TOP], w = s[cv::CC_STAT_WIDTH],
                  h = s[cv::CC_STAT_HEIGHT];
        if (x == 0 || y == 0 || x + w >= r.sizeX || y + h >= r.sizeY || w < 10 || h < 10) continue;
        out.push_back({x + r.cutX, y + r.cutY, x + w - 1 + r.cutX, y + h - 1 + r.cutY});
    }
    return out;
}

double iou(const Box& a, const Box& b) {
    const double ix = std::max(0, std::min(a.x2, b.x2) - std::max(a.x1, b.x1));
    const double iy = std::max(0, std::min(a.y2, b.y2) - std::max(a.y1, b.y1));
    const double u = double(a.x2 - a.x1) * (a.y2 - a.y1) + double(b.x2 - b.x1) * (b.y2 - b.y1) - ix * iy;
    return u > 0 ? ix * iy / u : 0;
}

struct Tally {
    int truth = 0, found = 0, matched = 0;
    void add(const Region& r, const std::vector<Box>& got) {
        truth += int(r.t.cells.size());
        found += int(got.size());
        std::vector<char> used(got.size(), 0);
        for (const auto& c : r.t.cells) {
            const Box tb{c.x1, c.y1, c.x2, c.y2};
            for (size_t i = 0; i < got.size(); ++i)
                if (!used[i] && iou(tb, got[i]) >= 0.9) {
                    used[i] = 1;
                    ++matched;
                    break;
                }
        }
    }
    double f1() const { return truth + found ? 2.0 * matched / (truth + found) : 0; }
};

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::vector<Region> regions;
    for (int dpi : {200, 300, 600})
        for (const char* kind : {"plain", "spans", "text"})
            for (uint32_t seed = 1; seed <= 2; ++seed)
                regions.push_back(makeRegion(kind, dpi, seed));
    Tally a, b, c;
    for (Region& r : regions) {
        a.add(r, ours(r));
        b.add(r, peer(r));
        c.add(r, older(r));
    }
    char name[96];
    std::snprintf(name, sizeof name, "time for all %zu regions (median of %d)", regions.size(), reps);
    qv::bench::compareInterleaved(
        name, reps,
        [&] {
            for (Region& r : regions)
                ours(r);
        },
        [&] {
            for (const Region& r : regions)
                peer(r);
        },
        "TableMain2", "morphology cells");
    qv::bench::compareInterleaved(
        name, reps,
        [&] {
            for (Region& r : regions)
                ours(r);
        },
        [&] {
            for (const Region& r : regions)
                older(r);
        },
        "TableMain2", "TableMain (whole page)");
    std::printf(
        "cell F1: TableMain2 %.3f (%d/%d truth, %d found)   morphology %.3f (%d/%d truth, %d found)   "
        "TableMain %.3f (%d/%d truth, %d found)\n",
        a.f1(), a.matched, a.truth, a.found, b.f1(), b.matched, b.truth, b.found, c.f1(), c.matched, c.truth,
        c.found);

    // Grids of 30 rows of full horizontal lines whose vertical lines stop 6 px short of every row
    // line: every junction of a row is weak, so cells of every width compete along each row. With
    // 30 columns (14 or more starts a row) each start keeps its simplest outline; with 12 columns
    // two outlines a start compete in the row-by-row search.
    for (const int columns : {30, 12}) {
        std::vector<HR_RULEDLINE> h0, v0;
        const int rows = 30, step = 40;
        for (int i = 0; i <= rows; ++i) {
            HR_RULEDLINE l{};
            l.width = 1;
            l.x1 = 0, l.x2 = uint16_t(columns * step), l.y1 = l.y2 = uint16_t(i * step);
            h0.push_back(l);
        }
        for (int i = 0; i <= columns; ++i) {
            const bool outer = i == 0 || i == columns;
            for (int r = 0; r < rows; r += outer ? rows : 1) {
                const int r2 = outer ? rows : r + 1;
                HR_RULEDLINE p{};
                p.width = 1;
                p.x1 = p.x2 = uint16_t(i * step);
                p.y1 = uint16_t(r * step + (r == 0 ? 0 : 6));
                p.y2 = uint16_t(r2 * step - (r2 == rows ? 0 : 6));
                v0.push_back(p);
            }
        }
        std::vector<double> times;
        int cells = 0;
        glyphread::tables::cells::resetMostStatesKept();
        for (int r = 0; r < reps; ++r) {
            std::vector<HR_RULEDLINE> h = h0, v = v0;
            int32_t cc = 0, fc = 0;
            HR_CELL* c = nullptr;
            NKR_CORNER_SEL* f = nullptr;
            CELL_GRID_INFO g{};
            times.push_back(qv::bench::millisOf([&] {
                ExtractCell(int32_t(h.size()), h.data(), int32_t(v.size()), v.data(), &cc, &c, &fc, &f, &g,
                            200);
            }));
            cells = cc;
            FreeHrCell(cc, c);
            FreeHrCorner(fc, f);
            FreeGridInfo(&g);
        }
        std::printf(
            "ExtractCell 30 x %d grid of weak vertical links: %.2f ms (median of %d), %d cells, most states "
            "kept per area row %d (bound 300)\n",
            columns, qv::bench::medianOf(times), reps, cells, glyphread::tables::cells::mostStatesKept());
    }
    return 0;
}
