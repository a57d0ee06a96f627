// A page of black pixels and its page cell for the table frames of one candidate area.
#pragma once

#include "DibTestUtil.h"
#include "colour/recognize/TableFrames.h"

#include <vector>

namespace {

constexpr int kWidth = 64, kHeight = 32;

struct AreaPage {
    std::vector<uint8_t> bits = std::vector<uint8_t>(size_t(kWidth / 8) * kHeight, 0xFF); // all black
    BITMAPINFO* colour;
    tagCellColor page{};
    COLOUR_LAYOUT_PARAM options{};

    explicit AreaPage(int depth) : colour(glyphtest::makeDib(kWidth, kHeight, depth)) {}
    ~AreaPage() {
        while (page.domainCount)
            ocr_free_domain_color(page.domains[--page.domainCount], nullptr);
        GR_FREE(page.domains);
        GR_FREE(colour);
    }
    uint32_t run(VUMOOCR_AREA area, int32_t* count, int grid = 0, int32_t ox = 0, int32_t oy = 0) {
        return GetTableFrame_color(colour, bits.data(), kWidth, kHeight, 200, area, count, nullptr, 0, 0, 0,
                                   ox, oy, &page, nullptr, grid, &options);
    }
};

} // namespace
