// Generated colour pages for layout-structure recognition, shared by its page test and its bench:
// six Japanese lines rendered at 150, 200, 300 or 400 dpi (on every third page the first begins with
// a Latin word and a part number), the blocks and table rows in their own inks on a white or tinted
// ground, on every other page the middle three lines ruled into a table in colour, on every fifth
// page a red stamp ring below the text. Each page comes as a bottom-up 24-bit
// DIB with its truth: the lines (text, ink box, ink, whether in the table) and the table's cells.
#pragma once

#include "../BlockTestUtil.h"

#include "colour/recognize/LayoutRecognition.h"
#include "glyphread/WinTypes.h"
#include "qv/pagegen/PageGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace layoutpages {

using Rgb = std::array<int, 3>;

struct TruthLine {
    std::u32string text; // without spaces
    std::array<int, 4> box;
    Rgb ink;
    bool inTable = false;
};

struct ColourLayoutPage {
    int width = 0, height = 0, dpi = 0;
    bool stamp = false;
    std::vector<uint8_t> dib;
    std::vector<TruthLine> lines;
    std::vector<std::array<int, 4>> cells; // the table's cells inside their rules
    std::vector<uint8_t> grey;             // the page in grey, rows top first, for peers
};

inline constexpr const char* kFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

inline std::array<int, 4> inkBoxOf(const qv::pagegen::Page& p, size_t first, size_t last) {
    double x0 = 1e9, y0 = 1e9, x1 = 0, y1 = 0;
    for (size_t k = first; k < last; ++k)
        for (const auto& c : p.lines[k].corners)
            x0 = std::min(x0, c[0]), y0 = std::min(y0, c[1]), x1 = std::max(x1, c[0]),
            y1 = std::max(y1, c[1]);
    return {int(x0), int(y0), int(x1), int(y1)};
}

// The layout parameters the page test and the bench use: tables, text and colours, a palette of 16.
inline COLOUR_LAYOUT_PARAM layoutParam() {
    COLOUR_LAYOUT_PARAM p{};
    p.size = sizeof p;
    p.char_flags = 0xFFFFF;
    p.orientation = 0;
    p.palette_max = 16;
    p.layout_flags = 0x47;
    return p;
}

inline ColourLayoutPage render(uint32_t n) {
    static const int kDpi[] = {150, 200, 300, 400};
    static const Rgb kInks[] = {{20, 20, 20}, {20, 40, 150}, {160, 20, 20}, {20, 100, 40}};
    static const Rgb kGrounds[] = {{255, 255, 255}, {255, 250, 215}, {225, 238, 255}, {255, 232, 236}};
    static const Rgb kRules[] = {{0, 0, 0}, {30, 60, 200}, {200, 30, 30}};
    ColourLayoutPage out;
    const int dpi = kDpi[n % 4];
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    layout.widthPx = (dpi * 827 / 100 / 2 + 31) / 32 * 32;
    layout.heightPx = dpi * 4;
    layout.marginInch = 0.4;
    layout.fontPt = 11;
    layout.lineSpacing = 2.4; // lines apart by more than an em: each its own text domain
    layout.fontFile = kFont;
    layout.lineCount = 6;
    layout.seed = 100 + n;
    layout.script = qv::pagegen::Script::Cjk;
    std::string error;
    auto rendered = qv::pagegen::render(layout, &error);
    if (!rendered || rendered->lines.size() != 6) return out;
    if (n % 3 == 1) {
        // A Latin word and a part number on the first line.
        for (const auto& line : rendered->lines)
            layout.givenLines.push_back(line.text);
        layout.givenLines[0] = "Model AB12 " + layout.givenLines[0];
        rendered = qv::pagegen::render(layout, &error);
        if (!rendered || rendered->lines.size() != 6) return out;
    }
    const qv::pagegen::Page& page = *rendered;
    const int w = page.width, h = page.height;
    out.width = w, out.height = h, out.dpi = dpi;
    const bool table = n % 2 == 0;
    out.stamp = n % 5 == 0;
    const Rgb ground = kGrounds[(n / 4) % 4];
    std::vector<Rgb> inks(6);
    for (size_t k = 0; k < 6; ++k) {
        const bool inTable = table && k >= 2 && k < 5;
        inks[k] = inTable ? kInks[(n + 2 + k) % 4] : kInks[(n + (k < 2 ? 0 : 1)) % 4];
    }
    // The colour page: ground, then each line's ink by its glyph coverage.
    std::vector<Rgb> px(size_t(w) * size_t(h), ground);
    for (size_t k = 0; k < 6; ++k) {
        const auto box = inkBoxOf(page, k, k + 1);
        const int y0 = std::max(box[1] - 2, 0), y1 = std::min(box[3] + 2, h - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = std::max(box[0] - 2, 0); x <= std::min(box[2] + 2, w - 1); ++x) {
                const int g = page.grey[size_t(y) * size_t(w) + size_t(x)];
                Rgb& p = px[size_t(y) * size_t(w) + size_t(x)];
                for (int c = 0; c < 3; ++c)
                    p[c] = (inks[k][c] * (255 - g) + ground[c] * g) / 255;
            }
        TruthLine line;
        for (char32_t u : blocktest::decode(page.lines[k].text))
            if (u != U' ' && u != U'\u3000') line.text.push_back(u);
        line.box = box;
        line.ink = inks[k];
        line.inTable = table && k >= 2 && k < 5;
        out.lines.push_back(line);
    }
    auto fill = [&](int x0, int y0, int x1, int y1, const Rgb& c) {
        for (int y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x)
                px[size_t(y) * size_t(w) + size_t(x)] = c;
    };
    if (table) {
        const int margin = dpi * 18 / 300, t = std::max(dpi / 100, 2);
        const auto ink = inkBoxOf(page, 2, 5);
        const std::array<int, 4> frame{ink[0] - margin, ink[1] - margin,
                                       std::min(ink[2] + margin, w - 1 - dpi / 10), ink[3] + margin};
        const Rgb rule = kRules[n % 3];
        fill(frame[0], frame[1], frame[2], frame[1] + t - 1, rule);
        fill(frame[0], frame[3] - t + 1, frame[2], frame[3], rule);
        fill(frame[0], frame[1], frame[0] + t - 1, frame[3], rule);
        fill(frame[2] - t + 1, frame[1], frame[2], frame[3], rule);
        std::vector<int> edges{frame[1] + t};
        for (size_t k = 3; k < 5; ++k) {
            const int y = (inkBoxOf(page, k - 1, k)[3] + inkBoxOf(page, k, k + 1)[1]) / 2;
            fill(frame[0], y - t / 2, frame[2], y - t / 2 + t - 1, rule);
            edges.push_back(y - t / 2 - 1);
            edges.push_back(y - t / 2 + t);
        }
        edges.push_back(frame[3] - t);
        for (size_t k = 0; k + 1 < edges.size(); k += 2)
            out.cells.push_back({frame[0] + t, edges[k], frame[2] - t, edges[k + 1]});
    }
    if (out.stamp) {
        const int r = dpi / 4, t = std::max(dpi / 60, 2);
        const int cx = w / 2, cy = inkBoxOf(page, 5, 6)[3] + dpi / 2 + r;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                const double d = std::hypot(x - cx, y - cy);
                if (d <= r && d > r - t && y >= 0 && y < h)
                    px[size_t(y) * size_t(w) + size_t(x)] = {210, 30, 40};
            }
    }
    // A bottom-up 24-bit DIB, and the grey page for peers.
    const size_t row = size_t(w * 3 + 3) / 4 * 4;
    out.dib.assign(40 + row * size_t(h), 0);
    BITMAPINFOHEADER hd{};
    hd.biSize = 40;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = 24;
    hd.biXPelsPerMeter = hd.biYPelsPerMeter = int32_t(dpi * 3937 / 100);
    std::memcpy(out.dib.data(), &hd, sizeof hd);
    out.grey.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb& p = px[size_t(y) * size_t(w) + size_t(x)];
            uint8_t* d = out.dib.data() + 40 + size_t(h - 1 - y) * row + size_t(x) * 3;
            d[0] = uint8_t(p[2]), d[1] = uint8_t(p[1]), d[2] = uint8_t(p[0]);
            out.grey[size_t(y) * size_t(w) + size_t(x)] = uint8_t((p[0] * 30 + p[1] * 59 + p[2] * 11) / 100);
        }
    return out;
}

} // namespace layoutpages
