// Cells of the table pipeline read back against a generated table's truth.
#pragma once

#include "tables/pipeline/ExtractCell.h"

#include "qv/pagegen/TableLayout.h"

#include <algorithm>
#include <vector>

namespace cellmatch {

// The stage's outputs, released on destruction.
struct CellRun {
    int32_t cellCount = 0;
    HR_CELL* cells = nullptr;
    int32_t frameCount = 0;
    NKR_CORNER_SEL* frames = nullptr;
    CELL_GRID_INFO grid{};
    int rc = -1;
    CellRun() = default;
    // A copy would free the same arrays a second time in its destructor.
    CellRun(const CellRun&) = delete;
    CellRun& operator=(const CellRun&) = delete;
    ~CellRun() {
        FreeHrCell(cellCount, cells);
        FreeHrCorner(frameCount, frames);
        FreeGridInfo(&grid);
    }
    // Use one object for each run, since earlier outputs are not released here first. Without
    // withGrid a null pointer is passed and grid stays zeroed.
    void run(std::vector<HR_RULEDLINE>& h, std::vector<HR_RULEDLINE>& v, int dpi, bool withGrid = true) {
        rc = ExtractCell(int32_t(h.size()), h.data(), int32_t(v.size()), v.data(), &cellCount, &cells,
                         &frameCount, &frames, withGrid ? &grid : nullptr, uint16_t(dpi));
    }
};

// Edges count as coordinates, so a box from 0 to 100 is 100 wide. Moving a 100 by 100 box 5
// sideways gives 9500 / 10500, about 0.905, which still passes the 0.9 used below; two boxes
// without area give 0.
inline double iou(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) {
    const double ix = std::max(0, std::min(ax2, bx2) - std::max(ax1, bx1));
    const double iy = std::max(0, std::min(ay2, by2) - std::max(ay1, by1));
    const double inter = ix * iy;
    const double uni = double(ax2 - ax1) * (ay2 - ay1) + double(bx2 - bx1) * (by2 - by1) - inter;
    return uni > 0 ? inter / uni : 0.0;
}

struct Match {
    int truth = 0, found = 0, matched = 0;
    std::vector<int> foundOf; // per truth cell, the index of its cell or -1
};

// One-to-one matching at IoU >= 0.9, the found cells shifted by (dx, dy).
inline Match matchCells(const std::vector<qv::pagegen::CellTruth>& truth, const HR_CELL* cells, int n,
                        int dx = 0, int dy = 0) {
    Match m;
    m.truth = int(truth.size());
    m.found = n;
    std::vector<char> used(size_t(std::max(n, 0)), 0);
    for (const auto& t : truth) {
        int best = -1;
        // Starting at the threshold makes it the entry bar as well, and on equal overlap the later
        // cell wins.
        double bestIou = 0.9;
        for (int i = 0; i < n; ++i) {
            if (used[size_t(i)]) continue;
            const double v = iou(t.x1, t.y1, t.x2, t.y2, cells[i].left + dx, cells[i].top + dy,
                                 cells[i].right + dx, cells[i].bottom + dy);
            if (v >= bestIou) bestIou = v, best = i;
        }
        m.foundOf.push_back(best);
        // Truth cells choose in order, and a cell once taken is closed to the later ones, so
        // matched never exceeds either count.
        if (best >= 0) used[size_t(best)] = 1, ++m.matched;
    }
    return m;
}

// The truth's rules as exact solid lines.
inline void truthLines(const qv::pagegen::TablePage& t, std::vector<HR_RULEDLINE>& h,
                       std::vector<HR_RULEDLINE>& v) {
    for (const auto& r : t.rules) {
        HR_RULEDLINE l{};
        // Adding 0.5 before the cast rounds to the nearest pixel, and min and max put the ends in
        // order whichever way the rule was given.
        l.x1 = uint16_t(std::min(r.x0, r.x1) + 0.5);
        l.x2 = uint16_t(std::max(r.x0, r.x1) + 0.5);
        l.y1 = uint16_t(std::min(r.y0, r.y1) + 0.5);
        l.y2 = uint16_t(std::max(r.y0, r.y1) + 0.5);
        l.width = r.thicknessPx;
        l.index = -1;
        (r.horizontal ? h : v).push_back(l);
    }
}

} // namespace cellmatch
