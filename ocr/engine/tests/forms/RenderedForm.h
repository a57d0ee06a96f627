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

    FormLines(int dpi, const std::vector<std::string>& lines, double pt = 12) {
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
        auto rendered = qv::pagegen::render(layout, &error);

        if (!rendered) return;
        page = std::move(*rendered);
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
struct DigitTemplates {
    std::string pattern = "*";
    uint8_t digits = 1;
    VUMOOCR_REGULAR_EXP element{};
    VUMOOCR_HIER_REGULAR_EXP exp{};
    VUMOOCR_META_LOGICAL_DATA data{};
    VUMOOCR_META_LOGICAL_STRING string2{};
    VUMOOCR_META_LOGICAL_STRING* strings2[1] = {&string2};
    VUMOOCR_META_LOGICAL_NODE node2{};
    VUMOOCR_META_LOGICAL_NODE* nodes2[1] = {&node2};
    VUMOOCR_META_LOGICAL_STRUCTURE v2{};
    MetaLogicalString string1{};
    MetaLogicalString* strings1[1] = {&string1};
    MetaLogicalNode node1{};
    MetaLogicalNode* nodes1[1] = {&node1};
    VUMOOCR_KEYWORD v1{};
    DigitTemplates() {
        element.pattern = pattern.data();
        element.categories = &digits;
        element.categoryCount = 1;
        element.minimum = 1;
        element.maximum = 0;
        exp = {&element, 1};
        data.exp = &exp;
        string2.dataCands = &data;
        string2.dataCandCount = 1;
        node2.metaNodeId = 5;
        node2.strings = strings2;
        node2.stringCount = 1;
        v2.nodes = nodes2;
        v2.nodeCount = 1;
        string1.dataCands = &exp;
        string1.dataCandCount = 1;
        node1.id = 5;
        node1.strings = strings1;
        node1.stringCount = 1;
        v1.nodes = nodes1;
        v1.nodeCount = 1;
    }
};

} // namespace formstest
