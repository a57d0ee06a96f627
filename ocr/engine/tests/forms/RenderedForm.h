// Rendered form lines for the word-extraction tests and benches: given lines of Japanese text set at a
// resolution as a 1-bit page in a page bitmap record, the recognition parameters they are read with,
// and a digits value pattern in the templates of both versions.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "glyphread/Dib.h"
#include "glyphread/MetaLogical.h"
#include "glyphread/VumoOcr.h"
#include "logstructure/MetaLogical1.h"
#include "qv/pagegen/PageGen.h"

#include "ValueTemplates.h"

namespace formstest {

inline constexpr const char* kFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

inline VUMOOCR_RECOGNIZE_PARAM recognizeParam() {
    VUMOOCR_RECOGNIZE_PARAM p{};
    p.size = 48;
    p.dictionaryType = 0xFFFFF;
    p.flag = 1;
    p.mode = 0;
    p.flags = 0xF;
    return p;
}

// A rendered page of given lines as a 1-bit DIB in a page bitmap record.
struct FormLines {
    qv::pagegen::Page page;
    std::vector<uint8_t> block;
    VUMOOCR_BITMAP record{};
    std::string error; // why the page was not rendered, or empty

    // broken: per line the index of a character drawn cut at share of its width into two pieces gap
    // pixels apart (-1: none); shear: the page sheared as italics by that many degrees.
    FormLines(int dpi, const std::vector<std::string>& lines, double pt = 12,
              const std::vector<int>& broken = {}, int gap = 0, double share = 0.5, double shear = 0)
        : FormLines(layoutOf(dpi, lines, pt, broken, gap, share), shear) {}

    // A page 6 by 3 inches of the lines, twice their size apart.
    static qv::pagegen::PageLayout layoutOf(int dpi, const std::vector<std::string>& lines, double pt = 12,
                                            const std::vector<int>& broken = {}, int gap = 0,
                                            double share = 0.5) {
        qv::pagegen::PageLayout layout;
        layout.dpi = dpi;
        layout.widthPx = dpi * 6;
        layout.heightPx = dpi * 3;
        layout.marginInch = 0.4;
        layout.fontPt = pt;
        layout.lineSpacing = 2.0;
        layout.fontFile = kFont;
        layout.script = qv::pagegen::Script::Cjk;
        layout.givenLines = lines;
        layout.brokenChars = broken;
        layout.breakGapPx = gap;
        layout.breakShare = share;
        return layout;
    }

    explicit FormLines(const qv::pagegen::PageLayout& layout, double shear = 0) {
        const int dpi = layout.dpi;
        auto rendered = qv::pagegen::render(layout, &error);

        if (!rendered) return;
        page = shear != 0 ? qv::pagegen::shearedPage(*rendered, shear) : std::move(*rendered);
        int rowBytes = 0;
        const std::vector<uint8_t> bits = page.bits(&rowBytes);
        block.assign(48 + size_t(rowBytes) * page.height, 0);
        auto& h = *reinterpret_cast<BITMAPINFOHEADER*>(block.data());
        h.biSize = 40;
        h.biWidth = page.width;
        h.biHeight = page.height; // bottom-up, as scanners hand pages over
        h.biPlanes = 1;
        h.biBitCount = 1;
        h.biClrUsed = 2;
        auto* palette = reinterpret_cast<RGBQUAD*>(block.data() + 40);
        palette[0] = RGBQUAD{255, 255, 255, 0};
        palette[1] = RGBQUAD{0, 0, 0, 0};
        for (int y = 0; y < page.height; ++y)
            std::copy(bits.begin() + ptrdiff_t(y) * rowBytes, bits.begin() + ptrdiff_t(y + 1) * rowBytes,
                      block.begin() + 48 + ptrdiff_t(page.height - 1 - y) * rowBytes);
        record.size = 48;
        record.bitmapInfo = reinterpret_cast<BITMAPINFO*>(block.data());
        record.resolution = dpi;
        record.area = {0, 0, uint16_t(page.width - 2), uint16_t(page.height - 2)};
    }
    // The truth line's upright box.
    VUMOOCR_AREA box(size_t line) const {
        const auto& c = page.lines[line].corners;
        return VUMOOCR_AREA{uint16_t(c[0][0]), uint16_t(c[0][1]), uint16_t(c[2][0]), uint16_t(c[2][1])};
    }
};

// A value pattern of digits under template node 5, in the templates of both versions.
struct DigitTemplates : ValueTemplates {
    DigitTemplates() : ValueTemplates("*", {1}) {}
};

} // namespace formstest
