// A boxed confidentiality mark on a generated page, as a line result that holds the page image.
#pragma once

#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"
#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace marktest {

struct Marked {
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image{};
    tagCellColor root{};
    VUMOOCR_LAYOUT_STRUCTURE line{};
    std::array<int, 4> box{};

    Marked(const std::string& text, bool inverted) {
        qv::pagegen::PageLayout layout;
        layout.dpi = 300;
        layout.widthPx = 1200;
        layout.heightPx = 400;
        layout.marginInch = 0.1;
        layout.script = qv::pagegen::Script::Cjk;
        layout.fontPt = 10;
        layout.givenLines = {text};
        std::string error;
        auto page = qv::pagegen::render(layout, &error);
        if (!page) {
            ADD_FAILURE() << error;
            return;
        }
        int rb = 0;
        bits = qv::pagegen::boxedMarkBits(*page, inverted, 8, 3, &rb, &box);
        image.resolution = 300;
        image.rowBytes = uint16_t(rb);
        image.rows = uint16_t(page->height);
        image.bits = bits.data();
        line.root = &root;
        line.image = &image;
    }
    VUMOOCR_AREA area() const {
        return {uint16_t(box[0]), uint16_t(box[1]), uint16_t(box[2]), uint16_t(box[3])};
    }
};

} // namespace marktest
