// A boxed confidentiality mark on a generated page, as a line result that holds the page image.
#pragma once

#include "glyphread/LayoutStructure.h"
#include "glyphread/VumoOcr.h"
#include "qv/pagegen/PageGen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace marktest {

// Renders one line of text, packs it with its box into a one-bit page, and links its own members:
// `line` points to `root` and `image`, and `image` to `bits`. The object must therefore stay in
// place and outlive every use of `line`; a copy's pointers would still lead to the source object.
// `word()` cuts the box out of `bits`, so it depends on a constructor that rendered successfully.
struct Marked {
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image{};
    tagCellColor root{};
    VUMOOCR_LAYOUT_STRUCTURE line{};
    // Left, top, right and bottom in page pixels, both ends inclusive.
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
            // ASSERT macros return a value and cannot stand in a constructor; after this failure
            // `line.image` stays null.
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

    // The mark's box as a word image record: a bottom-up 24-bit bitmap of the box, its resolution and
    // the box as its area.
    std::vector<uint8_t> wordDib;
    // The record points into `wordDib`, so it holds only until the next call or the end of this
    // object.
    VUMOOCR_BITMAP word() {
        // Rows are padded to four bytes: a width of 101 needs 303 and takes 304.
        const int w = box[2] - box[0] + 1, h = box[3] - box[1] + 1, row = (w * 3 + 3) / 4 * 4;
        wordDib.assign(sizeof(BITMAPINFOHEADER) + size_t(row) * h, 0);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(wordDib.data());
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = w;
        header->biHeight = h;
        header->biPlanes = 1;
        header->biBitCount = 24;
        uint8_t* pixels = wordDib.data() + sizeof(BITMAPINFOHEADER);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int px = box[0] + x, py = box[1] + y;
                // The leftmost pixel is the highest bit: px 10 is byte 1, shifted by 5.
                const bool ink = (bits[size_t(py) * image.rowBytes + px / 8] >> (7 - px % 8)) & 1;
                std::memset(pixels + size_t(h - 1 - y) * row + size_t(x) * 3, ink ? 0 : 255, 3);
            }
        VUMOOCR_BITMAP record{};
        record.size = sizeof record;
        record.bitmapInfo = reinterpret_cast<BITMAPINFO*>(wordDib.data());
        record.resolution = image.resolution;
        record.area = area();
        return record;
    }
};

} // namespace marktest
