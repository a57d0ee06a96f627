// The page zones of the character path: the strings that are text lines, sorted onto the two pages,
// and each page's lines with their character boxes from top to bottom.
#include "BBLine.h"
#include "CharComponents.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace dewarp {

namespace {

// A zone stores at most this many lines. With more candidates on a page, those with the lowest
// line indices that pass the checks are taken.
constexpr int kZoneLines = 28;

// Bounding box of a line's characters, edges inclusive. While count is 0 the corners hold no
// position.
struct Extent {
    int count = 0, left = 0, top = 0, right = 0, bottom = 0;
};

// Box 0 is skipped because TextLineExtraction numbers its components from 1. A box whose line
// index lies outside 0 .. lineCount - 1, such as the -1 preset there, belongs to no line.
std::vector<Extent> extents(const rect* boxes, int boxCount, const int* lineOf, int lineCount) {
    std::vector<Extent> e(static_cast<size_t>(lineCount), Extent{});
    for (int k = 1; k < boxCount; ++k) {
        const int i = lineOf[k];
        if (i < 0 || i >= lineCount) continue;
        Extent& x = e[size_t(i)];
        const rect& b = boxes[k];
        // The first box sets the corners outright; a minimum against the initial 0 would pin left
        // and top at 0.
        if (x.count++ == 0) {
            x.left = b.left;
            x.top = b.top;
            x.right = b.right;
            x.bottom = b.bottom;
        } else {
            x.left = std::min(x.left, b.left);
            x.top = std::min(x.top, b.top);
            x.right = std::max(x.right, b.right);
            x.bottom = std::max(x.bottom, b.bottom);
        }
    }
    return e;
}

} // namespace

// Writes 0 (dropped), 1 or 2 (the page) for each line. A line needs at least two boxes and a width
// from a fifth of P up to P: 200 to 1000 for P = 1000.
int CBBLine::SplitPageTextlines(const rect* boxes, int boxCount, const int* lineOf, int lineCount,
                                int* pageOf) {
    if (boxCount <= 0 || lineCount <= 0 || boxes == nullptr || lineOf == nullptr || pageOf == nullptr)
        return kBadArgument;
    const std::vector<Extent> e = extents(boxes, boxCount, lineOf, lineCount);
    // Widths and rows are those of the half-size working image: kept lines are at least 100 scan rows
    // apart.
    const int P = iSmPageWidth, S = int(ptSmSpine.x);
    std::vector<int> mid(size_t(lineCount), 0);
    for (int i = 0; i < lineCount; ++i) {
        const Extent& x = e[size_t(i)];
        pageOf[i] = 0;
        if (x.count < 2 || boxCount < 2) continue;
        mid[size_t(i)] = (x.top + x.bottom) / 2;
        const int w = x.right - x.left + 1;
        if (w < int(0.2 * P) || w > P) continue;
        // Twice the centre is compared with twice the spine, which avoids rounding. A line centred
        // exactly on the spine goes to page 2.
        pageOf[i] = x.left + x.right < 2 * S ? 1 : 2;
    }
    // Of two lines on one page whose middles are at most 49 rows apart, the one with the lower
    // index stays. A dropped line no longer counts against others: middles 100, 140 and 180 leave
    // 100 and 180.
    for (int j = 0; j < lineCount; ++j) {
        if (pageOf[j] == 0) continue;
        for (int k = j + 1; k < lineCount; ++k)
            if (pageOf[k] == pageOf[j] && std::abs(mid[size_t(k)] - mid[size_t(j)]) <= 49) pageOf[k] = 0;
    }
    return kDone;
}

// Both zones are allocated before the arguments are checked and are handed out even with
// kBadArgument, so the caller has to release them with free_pagezone on failure too.
int CBBLine::GeneratePageZoneLines(const rect* boxes, int boxCount, const int* lineOf, int lineCount,
                                   const int* pageOf, stPageZone** first, stPageZone** second) {
    stPageZone* zones[2] = {new stPageZone, new stPageZone};
    if (first != nullptr) *first = zones[0];
    if (second != nullptr) *second = zones[1];
    if (boxes == nullptr || lineOf == nullptr || pageOf == nullptr || first == nullptr || second == nullptr ||
        lineCount <= 0) {
        if (first == nullptr) free_pagezone(zones[0]);
        if (second == nullptr) free_pagezone(zones[1]);
        return kBadArgument;
    }
    const double G = iCharHeight;
    bool any = false;
    for (int page = 1; page <= 2; ++page) {
        stPageZone& zone = *zones[page - 1];
        const int wanted = int(std::count(pageOf, pageOf + lineCount, page));
        const int capacity = std::min(wanted, kZoneLines);
        if (capacity == 0) continue;
        any = true;
        zone.pTextLine = new stTextLine[size_t(capacity)];
        zone.iLineRoom = capacity;
        std::vector<int> mids;
        for (int e = 0; e < lineCount && zone.iZoneLineNum < capacity; ++e) {
            if (pageOf[e] != page) continue;
            std::vector<rect> own;
            for (int k = 1; k < boxCount; ++k)
                if (lineOf[k] == e) own.push_back(boxes[k]);
            const int w = int(own.size());
            if (w == 0) continue;
            // The gap sum and the tests on the end boxes below rely on this left-to-right order.
            std::stable_sort(own.begin(), own.end(),
                             [](const rect& a, const rect& b) { return a.left < b.left; });
            rect all = own.front();
            for (const rect& b : own) {
                all.left = std::min(all.left, b.left);
                all.top = std::min(all.top, b.top);
                all.right = std::max(all.right, b.right);
                all.bottom = std::max(all.bottom, b.bottom);
            }
            double F = 0;
            if (w > 1) {
                double gaps = 0, heights = 0;
                for (int i = 0; i + 1 < w; ++i) {
                    gaps += std::abs(own[size_t(i) + 1].left - own[size_t(i)].right) + 1;
                    heights += std::abs(own[size_t(i)].bottom - own[size_t(i)].top);
                }
                // Widely spread boxes are not taken as text: with G = 20 a mean gap of 16 rejects
                // them. The slot is not claimed yet, so the next line can use it.
                if (gaps / (w - 1) >= 0.8 * G) continue;
                F = heights / (w - 1);
            }
            stTextLine& line = zone.pTextLine[zone.iZoneLineNum];
            line.pCC = new rect[size_t(w)];
            for (int i = 0; i < w; ++i) {
                const rect& b = own[size_t(i)];
                // Inner boxes stay whatever their height; the first two and last three must match
                // the line. For w = 10, boxes 2 to 6 pass untested. With G = 20 and F = 20 an end
                // box needs a height of 16 to 24 on page 1 and 17 to 24 on page 2.
                if (!(i >= 2 && i <= w - 4)) {
                    const int a = b.bottom - b.top + 1;
                    const bool low = page == 1 ? a < 0.8 * F : a <= 0.8 * F;
                    if (a <= 0.7 * G || a > 1.2 * F || low) continue;
                }
                line.pCC[line.iCCNum++] = b;
            }
            // The extent covers all boxes of the line, including end boxes left out of pCC.
            line.iMinX = all.left;
            line.iMinY = all.top;
            line.iMaxX = all.right;
            line.iMaxY = all.bottom;
            line.iLength = all.right - all.left + 1;
            mids.push_back((all.top + all.bottom) / 2);
            ++zone.iZoneLineNum;
        }
        // The lines stay in index order and piOrder lists them from top to bottom: middles 300,
        // 100, 200 give 1, 2, 0.
        zone.piOrder = new int32_t[size_t(capacity)];
        std::iota(zone.piOrder, zone.piOrder + zone.iZoneLineNum, 0);
        std::stable_sort(zone.piOrder, zone.piOrder + zone.iZoneLineNum,
                         [&](int a, int b) { return mids[size_t(a)] < mids[size_t(b)]; });
    }
    // A page with candidates counts even if all of them were rejected, so the caller must still
    // check iZoneLineNum.
    return any ? kDone : kBadArgument;
}

} // namespace dewarp
