#include "binarize/CharImg.h"

#include "binarize/BinImage.h"
#include "binarize/BinLabel.h"
#include "glyphread/Memory.h"

#include <cstring>

namespace {

using namespace glyphread::binarize;

struct Line {
    uint8_t* image;
    int32_t w, h, stride;
    CLABEL_REC* labels;
    uint16_t count;
    uint8_t* occupied;

    void erase(CLABEL_REC& l) const {
        for (uint16_t r = 0; r < l.runCount; ++r)
            for (int32_t x = l.runs[r].xs; x <= l.runs[r].xe; ++x)
                clearBinPixel(image, stride, x, l.runs[r].y);
        l.mark = 1;
    }
    bool occ(int32_t x) const { return x >= 0 && x < w && occupied[x]; }
};

// Scans from `from` towards `to` (step +1 or -1) for the first gap with e - s reaching `least`; a gap
// closes at an occupied column, or at the last column when `closesAtEnd`. Gives the gap's column
// nearer the start of the scan (e when scanning left, s when scanning right), or `none`.
int32_t firstGap(const Line& L, int32_t from, int32_t to, int32_t step, int32_t least, bool closesAtEnd,
                 int32_t none) {
    int32_t open = -1;
    for (int32_t x = from; step > 0 ? x <= to : x >= to; x += step) {
        const bool empty = !L.occ(x);
        if (empty && open < 0) open = x;
        const bool closes = open >= 0 && (!empty || (closesAtEnd && x == to));
        if (!closes) continue;
        const int32_t far = empty ? x : x - step; // last empty column of the gap
        const int32_t s = step > 0 ? open : far, e = step > 0 ? far : open;
        if (e - s >= least) return open;
        open = -1;
    }
    return none;
}

} // namespace

extern "C" int32_t GetCharImg(uint8_t* image, int32_t width, int32_t height, int32_t stride) {
    if (!image || width <= 0 || height <= 0) return 0;
    auto* occupied = static_cast<uint8_t*>(GR_CALLOC(static_cast<size_t>(width), 1));
    if (!occupied) return kBinNoMemory;
    Line L{image, width, height, stride, nullptr, 0, occupied};
    int32_t bandCount = 0;
    int32_t* bands = nullptr;
    if (width > 65535 || stride > 65535 ||
        GetLabelData8(&L.labels, &L.count, image, static_cast<uint16_t>(width), height,
                      static_cast<uint16_t>(stride), &bandCount, &bands, nullptr) != 0) {
        GR_FREE(occupied);
        return 0;
    }
    const int32_t xc = width / 2, bandTop = height / 2 - height / 4, bandBottom = height / 2 + height / 4;
    for (uint16_t i = 0; i < L.count; ++i) {
        CLABEL_REC& l = L.labels[i];
        const int32_t area = (l.xmax - l.xmin + 1) * (l.ymax - l.ymin + 1);
        if (area <= 17 || l.xmax - l.xmin > 841) L.erase(l);
    }
    auto crossesBand = [&](const CLABEL_REC& l) { return l.ymin <= bandBottom && l.ymax >= bandTop; };
    for (uint16_t i = 0; i < L.count; ++i)
        if (!L.labels[i].mark && crossesBand(L.labels[i]))
            std::memset(occupied + L.labels[i].xmin, 1, L.labels[i].xmax - L.labels[i].xmin + 1);
    // Bounds of the line: the first gap of more than 39 columns on each side of the centre.
    const int32_t left = width < 2 ? 0 : firstGap(L, xc - 1, 0, -1, 39, true, 0);
    const int32_t right = firstGap(L, xc - 1 < 0 ? 0 : xc - 1, width - 1, 1, 39, true, width - 1);
    int32_t bottom = 0, top = height;
    for (uint16_t i = 0; i < L.count; ++i) {
        const CLABEL_REC& l = L.labels[i];
        if (l.mark || !crossesBand(l) || l.xmin < left || l.xmax > right) continue;
        if (l.ymax > bottom) bottom = l.ymax;
        if (l.ymin < top) top = l.ymin;
    }
    for (uint16_t i = 0; i < L.count; ++i) {
        CLABEL_REC& l = L.labels[i];
        if (l.mark) continue;
        const int32_t overlap = (l.ymax < bottom ? l.ymax : bottom) - (l.ymin > top ? l.ymin : top) + 1;
        if (l.ymin > bottom || l.ymax < top || overlap < (l.ymax - l.ymin + 1) / 2.0) L.erase(l);
    }
    std::memset(occupied, 0, static_cast<size_t>(width));
    for (uint16_t i = 0; i < L.count; ++i)
        if (!L.labels[i].mark)
            std::memset(occupied + L.labels[i].xmin, 1, L.labels[i].xmax - L.labels[i].xmin + 1);
    // Gap size: 15, or the longest closed gap within 250 columns of the centre.
    int32_t gap = 15, open = -1;
    for (int32_t x = xc - 250; x <= xc + 250; ++x) {
        if (!L.occ(x)) {
            if (open < 0) open = x;
        } else if (open >= 0) {
            if (x - 1 - open >= gap) gap = x - open;
            open = -1;
        }
    }
    const int32_t leftCut = width < 502 ? 0 : firstGap(L, xc - 251, 0, -1, gap, false, 0);
    const int32_t rightCut =
        xc + 251 >= width ? width - 1 : firstGap(L, xc + 251, width - 1, 1, gap, false, width - 1);
    for (uint16_t i = 0; i < L.count; ++i) {
        CLABEL_REC& l = L.labels[i];
        if (!l.mark && (l.xmin >= rightCut || l.xmax <= leftCut)) L.erase(l);
    }
    freeLabelData(L.labels, L.count, bands);
    GR_FREE(occupied);
    return 0;
}
