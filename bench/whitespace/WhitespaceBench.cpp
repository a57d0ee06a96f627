// find_whitespace on the word boxes of generated pages (two or three columns, 200 to 1,200 boxes, about a
// full page), one thread, interleaved repetitions, medians, against Leptonica's boxaGetWhiteblocks on the
// same boxes and page rectangle. The two searches differ (ours lists every maximal corridor reached, the peer
// pops a priority queue of the largest blocks), so the counts they find are printed as well.
//
//   whitespace_bench [repetitions]
#include "api/SegmentGlobals.h"
#include "regions/ryouiki/WhiteSpace.h"

#include "qv/bench/Interleaved.h"

#include <allheaders.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kPageWidth = 2480, kPageHeight = 3508;

// Word boxes in columns of lines, words of random widths.
std::vector<SpaceRect> page(int columns, int wanted, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<SpaceRect> boxes;
    const int margin = 150, gutter = 120;
    const int columnWidth = (kPageWidth - 2 * margin - (columns - 1) * gutter) / columns;
    for (int y = margin; y + 30 < kPageHeight - margin && int(boxes.size()) < wanted; y += 45)
        for (int c = 0; c < columns && int(boxes.size()) < wanted; ++c) {
            const int left = margin + c * (columnWidth + gutter), right = left + columnWidth;
            for (int x = left; int(boxes.size()) < wanted;) {
                const int w = std::uniform_int_distribution<int>(30, 140)(rng);
                if (x + w > right) break;
                boxes.push_back(
                    SpaceRect{0, uint16_t(x), uint16_t(y), uint16_t(x + w - 1), uint16_t(y + 29), 0, 0});
                x += w + std::uniform_int_distribution<int>(18, 30)(rng);
            }
        }
    return boxes;
}

uint32_t ours(const std::vector<SpaceRect>& boxes, std::vector<SpaceRect>& out) {
    th_wnum = uint32_t(4 * boxes.size() + 100);
    out.resize(th_wnum);
    uint32_t count = 0;
    const SpaceRect area{0, 0, 0, uint16_t(kPageWidth - 1), uint16_t(kPageHeight - 1), 0, 0};
    find_whitespace(boxes.data(), uint32_t(boxes.size()), nullptr, 0, 75, 1000,
                    SpaceSearch{area, area, out.data(), &count});
    return count;
}

int peer(BOXA* boxa, BOX* pageBox) {
    BOXA* white = boxaGetWhiteblocks(boxa, pageBox, L_SORT_BY_HEIGHT, 40, 0.1f, 200, 0.01f, 20000);
    const int n = white ? boxaGetCount(white) : 0;
    boxaDestroy(&white);
    return n;
}

} // namespace

int main(int argc, char** argv) {
    const int reps = argc > 1 ? std::max(3, std::atoi(argv[1])) : 7;
    setMsgSeverity(L_SEVERITY_NONE);
    for (int columns : {2, 3})
        for (int n : {200, 600, 1200}) {
            const auto boxes = page(columns, n, uint32_t(columns * 7919 + n));
            BOXA* boxa = boxaCreate(int(boxes.size()));
            for (const SpaceRect& b : boxes)
                boxaAddBox(boxa, boxCreate(b.xs, b.ys, b.xe - b.xs + 1, b.ye - b.ys + 1), L_INSERT);
            BOX* pageBox = boxCreate(0, 0, kPageWidth, kPageHeight);
            std::vector<SpaceRect> out;
            uint32_t found = 0;
            int peerFound = 0;
            char name[80];
            std::snprintf(name, sizeof name, "%d columns, %zu boxes", columns, boxes.size());
            qv::bench::compareInterleaved(
                name, reps, [&] { found = ours(boxes, out); }, [&] { peerFound = peer(boxa, pageBox); },
                "find_whitespace", "boxaGetWhiteblocks", 3);
            std::printf("  corridors found: %u (at least 75 x 1000)   white blocks: %d\n", found, peerFound);
            boxDestroy(&pageBox);
            boxaDestroy(&boxa);
        }
    return 0;
}
