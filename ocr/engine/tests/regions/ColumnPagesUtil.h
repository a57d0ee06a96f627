#pragma once

// The generated column pages shared by the page tests: which of them carry a table, a box and a
// figure below their columns, and how the regions read from them keep off those elements.

#include "glyphread/VumoOcr.h"
#include "qv/pagegen/ColumnPage.h"
#include "regions/ryouiki/RegionResults.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace regions_test {

// Two pages in five, which meet every resolution, script, direction and column count of the sets.
inline qv::pagegen::ColumnExtras extrasFor(int page) {
    return page % 5 == 0 || page % 5 == 3 ? qv::pagegen::ColumnExtras::TableBoxFigure
                                          : qv::pagegen::ColumnExtras::None;
}

// The page's table, box and figure as excluded areas of an image record, and the page with them
// whited out: the text-block front end separates no tables or figures, and its callers white out
// and leave out what they found there.
inline std::vector<VUMOOCR_AREA> elementAreas(const qv::pagegen::ColumnPage& p) {
    std::vector<VUMOOCR_AREA> out;
    for (const auto& e : p.elements)
        out.push_back({uint16_t(e[0]), uint16_t(e[1]), uint16_t(e[2]), uint16_t(e[3])});
    return out;
}

inline qv::pagegen::BitCanvas withoutElements(const qv::pagegen::ColumnPage& p) {
    qv::pagegen::BitCanvas out = p.page;
    for (const auto& e : p.elements)
        for (int y = e[1]; y <= e[3]; ++y)
            for (int x = e[0]; x <= e[2]; ++x)
                out.bits[size_t(y) * out.rowBytes + x / 8] &= uint8_t(~(0x80u >> (x % 8)));
    return out;
}

// Regions that run onto a table, box or figure of the page by more than `slackPx` both ways: text
// regions, and regions of any kind that also meet a column's text.
inline int regionsAcrossElements(const qv::pagegen::ColumnPage& p, const RyouikiList& list, int slackPx = 3) {
    int count = 0;
    for (int i = 0; i < list.count; ++i) {
        const RyouikiResult& r = list.records[i];
        bool onText = r.kind == RYOU_TEXT;
        for (const qv::pagegen::ColumnBlock& b : p.blocks)
            onText = onText || (b.box[0] <= r.xe && r.xs <= b.box[2] && b.box[1] <= r.ye && r.ys <= b.box[3]);
        if (!onText) continue;
        for (const auto& e : p.elements) {
            const int ix = std::min(e[2], int(r.xe)) - std::max(e[0], int(r.xs)) + 1;
            const int iy = std::min(e[3], int(r.ye)) - std::max(e[1], int(r.ys)) + 1;
            if (ix <= slackPx || iy <= slackPx) continue;
            ++count;
            if (std::getenv("SHOW_MISSED"))
                std::printf("  region %d,%d-%d,%d kind %d runs onto the element %d,%d-%d,%d\n", r.xs, r.ys,
                            r.xe, r.ye, r.kind, e[0], e[1], e[2], e[3]);
            break;
        }
    }
    return count;
}

} // namespace regions_test
