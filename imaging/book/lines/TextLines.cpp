// The character-component path of the line detector: the grey region binarised inside the page,
// labelled, its characters chained into strings, the strings sorted into the two pages' zones, and
// each zone's lines turned into rows after the line-segment path's.
#include "BBLine.h"
#include "CharComponents.h"
#include "Frame.h"
#include "Labeling.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace dewarp {

namespace {

struct ZoneDeleter {
    void operator()(stPageZone* z) const { free_pagezone(z); }
};
using Zone = std::unique_ptr<stPageZone, ZoneDeleter>;

} // namespace

int CBBLine::TextLineExtraction(float** xRows, float** yRows, int* counts) {
    iTextLineNum[0] = iTextLineNum[1] = 0;
    const int64_t size = iSmSize;
    LibDewarpHeapMemory binBlock = DEWARP_HEAP(size);
    LibDewarpHeapMemory labelBlock = DEWARP_HEAP(size * int64_t(sizeof(int32_t)));
    LibDewarpHeapMemory workBlock = DEWARP_HEAP((size + 1) * int64_t(sizeof(int32_t)));
    pbyBin = binBlock.data();
    struct Lend {
        unsigned char*& bin;
        ~Lend() { bin = nullptr; }
    } lend{pbyBin};
    auto* labels = reinterpret_cast<int32_t*>(labelBlock.data());
    auto* work = reinterpret_cast<int32_t*>(workBlock.data());

    ImageThresholding(pbyGray, iSmWidth, iSmHeight, pbyBin);
    const int n = CLbl::LabelingScan8(iSmWidth, iSmHeight, pbyBin, labels, work);
    if (n < 1) return kBadArgument;

    std::vector<rect> boxes(size_t(n) + 1);
    CLbl::GetBound(iSmWidth, iSmHeight, labels, n, boxes.data());
    std::vector<int> flags(size_t(n) + 1, 0), strings(size_t(n) + 1, -1);
    int h = 0;
    if (GetTxtCCH(pbyBin, iSmWidth, iSmHeight, boxes.data(), n + 1, flags.data(), work, labels, h) != kDone)
        return kDone;
    iCharHeight = h;
    int m = 0;
    if (LinkCCs2String(pbyBin, labels, iSmWidth, iSmHeight, boxes.data(), flags.data(), n + 1, h,
                       strings.data(), m) != kDone ||
        m < 1)
        return kDone;
    std::vector<int> pages(size_t(m), 0);
    if (SplitPageTextlines(boxes.data(), n + 1, strings.data(), m, pages.data()) != kDone) return kDone;
    stPageZone* zones[2] = {nullptr, nullptr};
    const int built =
        GeneratePageZoneLines(boxes.data(), n + 1, strings.data(), m, pages.data(), &zones[0], &zones[1]);
    Zone first(zones[0]), second(zones[1]);
    if (built != kDone) return kDone;
    stPageZone* both[2] = {first.get(), second.get()};
    for (int p = 0; p < 2; ++p) {
        stPageZone* zone = both[p];
        if (zone == nullptr || zone->iZoneLineNum < 1) continue;
        const int row = kSecondBlockRow * p + iPhotoLineNum[p];
        // The block's rows are 330; the zone holds at most 28 lines after at most 299 of the other path.
        FillPntsOfTextLine(pbyBin, iSmWidth, iSmHeight, zone, xRows + row, yRows + row, counts + row);
        iTextLineNum[p] = zone->iZoneLineNum;
    }
    return kDone;
}

} // namespace dewarp
