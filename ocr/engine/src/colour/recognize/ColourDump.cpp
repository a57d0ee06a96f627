#include "colour/recognize/ColourDump.h"

#include "colour/recognize/ColourCluster.h"
#include "colour/recognize/ColourModel.h"
#include "glyphread/Memory.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ColourDumpTexts.inc"

namespace {

enum Text {
    kFont,
    kLineTypes,                  // nine line types
    kCellTypes = kLineTypes + 9, // blank, halftone, diagonal, filled
    kDataFormat = kCellTypes + 4,
    kSquare,
    kCircle,
    kCross,
};

const char* cellType(int32_t kind) {
    switch (kind) {
    case 0:
        return kCp932Texts[kCellTypes];
    case 1:
        return kCp932Texts[kCellTypes + 1];
    case 2:
        return kCp932Texts[kCellTypes + 2];
    case 4:
        return kCp932Texts[kCellTypes + 3];
    default:
        return "";
    }
}

const char* lineType(int32_t style) {
    return style >= 0 && style <= 8 ? kCp932Texts[kLineTypes + style] : "";
}

struct Colour {
    int r = 1, g = 1, b = 1;
    float h = 0, s = 0, i = 0;
};

Colour colourOf(const COLOR_REF& slot) {
    Colour c;
    if (!slot.color) return c;
    c.r = slot.color->R, c.g = slot.color->G, c.b = slot.color->B;
    RGB2HSI(&c.h, &c.s, &c.i, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
    return c;
}

void swatch(FILE* f, const Colour& c, int squares) {
    std::fprintf(f, "<font color=\"#%2x%2x%2x\">", c.r, c.g, c.b);
    for (int k = 0; k < squares; ++k)
        std::fputs(kCp932Texts[kSquare], f);
    std::fputs("</font>", f);
}

// Swatch, tag, mark and the rectangle with its colour; the caller ends the line.
void element(FILE* f, const char* tag, const COLOR_REF& slot, int l, int t, int r, int b,
             const COLOR_REF* back) {
    const Colour c = colourOf(slot);
    swatch(f, c, 2);
    std::fprintf(f, "%s%s", tag, slot.color_set ? kCp932Texts[kCircle] : kCp932Texts[kCross]);
    std::fprintf(f, "xs=%4d ys=%4d xe=%4d ye=%4d : R=%3d, G=%3d, B=%3d : H=%7.3f S=%7.3f I=%7.3f ", l, t, r,
                 b, c.r, c.g, c.b, c.h, c.s, c.i);
    if (back) {
        const Colour bc = colourOf(*back);
        std::fprintf(f, ": BGR=%3d BGG=%3d BGB=%3d ", bc.r, bc.g, bc.b);
    }
}

void lineElement(FILE* f, const char* tag, const tagRuledLineColor* l) {
    if (!l) return;
    element(f, tag, l->color, l->x1, l->y1, l->x2, l->y2, nullptr);
    std::fprintf(f, ": number=%3d width=%7.3f linetype=%s\n", l->lineNo, l->thickness, lineType(l->style));
}

void listCell(FILE* f, const tagCellColor* cell, bool top);

void listDomain(FILE* f, const tagDomainColor* d, int n, bool top) {
    static const char* const names[] = {"TEXT\n",        "TABLE\n",       "FIGURE\n",  "FRAME\n",
                                        "H_SEPARATER\n", "V_SEPARATER\n", "HANDTEXT\n"};
    if (top) std::fprintf(f, "domain %2d : ", n);
    if (d->kind >= 0 && d->kind <= 6) std::fputs(names[d->kind], f);
    const VUMOOCR_AREA& a = d->area;
    if (d->kind == 4 || d->kind == 5) {
        element(f, "SEPA", d->charColor, a.left, a.top, a.right, a.bottom, nullptr);
        std::fputs("\n", f);
    } else if (d->kind == 0) {
        element(f, "TEXT", d->charColor, a.left, a.top, a.right, a.bottom, &d->backColor);
        std::fputs("\n", f);
        for (uint32_t r = 0; r < d->rowCount; ++r) {
            const tagRowColor* row = d->rows[r];
            element(f, "ROW ", row->charColor, row->area.left, row->area.top, row->area.right,
                    row->area.bottom, &row->backColor);
            std::fputs("\n", f);
        }
        for (uint32_t c = 0; c < d->charCount; ++c) {
            const tagCharColor* ch = d->chars[c];
            const VUMOOCR_AREA& ia = ch->imageArea;
            element(f, "CHAR", ch->charColor, ia.left, ia.top, ia.right, ia.bottom, &ch->backColor);
            const int hi = ch->code >> 8, lo = ch->code & 0xFF;
            std::fprintf(f, "[%c%c]:%4d\n", hi ? hi : ' ', lo, ch->code);
        }
    } else if (d->kind == 1) {
        for (uint32_t k = 0; k < d->cornerCount; ++k) {
            const tagCornerColor* c = d->corners[k];
            const VUMOOCR_AREA& ca = c->area;
            element(f, "CORN", c->fillColor, ca.left, ca.top, ca.right, ca.bottom, nullptr);
            std::fprintf(f, "r=0x%x\n", c->attribute);
            element(f, "CORW", c->lineColor, ca.left, ca.top, ca.right, ca.bottom, nullptr);
            std::fprintf(f, "r=0x%x width=%7.3f\n", c->attribute, c->thickness);
            lineElement(f, "CTOP", c->topLine);
            lineElement(f, "CDWN", c->bottomLine);
            lineElement(f, "CLFT", c->leftLine);
            lineElement(f, "CRIT", c->rightLine);
            for (uint32_t l = 0; l < c->lineCount; ++l)
                lineElement(f, "LINE", c->lines[l]);
            for (uint32_t n2 = 0; n2 < c->cellCount; ++n2) {
                const tagCellColor* cell = c->cells[n2];
                const VUMOOCR_AREA& ea = cell->area;
                element(f, "CELL", cell->fill, ea.left, ea.top, ea.right, ea.bottom, nullptr);
                std::fprintf(f, ": celltype=%s\n", cellType(cell->kind < 0 ? cell->kind : cell->kind & 7));
                listCell(f, cell, false);
            }
        }
    }
}

void listCell(FILE* f, const tagCellColor* cell, bool top) {
    for (uint32_t n = 0; n < cell->domainCount; ++n)
        listDomain(f, cell->domains[n], static_cast<int>(n), top);
}

void head(FILE* f) {
    std::fprintf(f, "<HTML><BODY><pre><font size=3 face=\"%s\">\n", kCp932Texts[kFont]);
}
void tail(FILE* f) {
    std::fputs("</font></pre></BODY></HTML>\n", f);
}

bool endsWith(const char* path, const char* name) {
    const size_t n = std::strlen(path), m = std::strlen(name);
    return n >= m && std::strcmp(path + n - m, name) == 0 && (n == m || path[n - m - 1] == '/');
}

void colourLine(FILE* f, const RGBHSI* c) {
    float h, s, i;
    RGB2HSI(&h, &s, &i, c->R / 255.0f, c->G / 255.0f, c->B / 255.0f);
    std::fprintf(f, "R=%3d G=%3d B=%3d : H=%7.3f S=%7.3f I=%7.3f", c->R, c->G, c->B, h, s, i);
}

} // namespace

extern "C" {

int PrintHyouRectColor(tagCellColor* page, const char* path) {
    if (!page || !path) return 0;
    FILE* f = std::fopen(path, "ab");
    if (!f) return 0;
    head(f);
    const Colour c = colourOf(page->fill);
    swatch(f, c, 2);
    std::fprintf(f, "ALL  : %s : ", page->fill.color_set ? kCp932Texts[kCircle] : kCp932Texts[kCross]);
    std::fprintf(f, "xs=%4d ys=%4d xe=%4d ye=%4d : R=%3d, G=%3d, B=%3d : H=%7.3f S=%7.3f I=%7.3f\n",
                 page->area.left, page->area.top, page->area.right, page->area.bottom, c.r, c.g, c.b, c.h,
                 c.s, c.i);
    listCell(f, page, true);
    tail(f);
    std::fclose(f);
    return 0;
}

int PrintColorCount(tagCellColor* page, int elementCount, const char* path, int target,
                    COLOR_PALETTE* palette) {
    if (!path || !palette) return 0;
    int unused = 0, num = 0;
    for (uint32_t e = 0; e < palette->count; ++e) {
        const bool referred = REFERRED_COLOR_IsReferred(palette->entries[e]) != 0;
        if (e < palette->reserved && !referred) ++unused;
        if (referred) ++num;
    }
    if (endsWith(path, "reserved_color.pal")) {
        FILE* f = std::fopen(path, "wb");
        if (!f) return 0;
        for (uint32_t e = 0; e < palette->count; ++e) {
            if (e >= palette->reserved && !REFERRED_COLOR_IsReferred(palette->entries[e])) continue;
            const RGBHSI* c = palette->entries[e]->color;
            std::fprintf(f, "%02x%02x%02x\n", c->R, c->G, c->B);
        }
        std::fclose(f);
        return 0;
    }
    const int size = elementCount > 0 ? elementCount : 1;
    auto* table = static_cast<COLOR_COUNT*>(GR_CALLOC(static_cast<size_t>(size), sizeof(COLOR_COUNT)));
    auto* areas = static_cast<int32_t*>(GR_CALLOC(static_cast<size_t>(size) * 3, sizeof(int32_t)));
    if (!table || !areas) {
        if (table) GR_FREE(table);
        if (areas) GR_FREE(areas);
        return 1;
    }
    ColorNumCount(page, size, table, target, 0, 0, -1);
    ColorMensekiCount(page, size, table, areas, target, 0, 0, -1);
    const bool fresh = endsWith(path, "finalcolor2.html");
    FILE* f = std::fopen(path, fresh ? "wb" : "ab");
    if (!f) {
        GR_FREE(table);
        GR_FREE(areas);
        return 0;
    }
    head(f);
    if (fresh) {
        for (uint32_t e = 0; e < palette->reserved; ++e) {
            const RGBHSI* c = palette->entries[e]->color;
            swatch(f, {c->R, c->G, c->B}, 5);
            std::fprintf(f, "pa-%2d ", static_cast<int>(e));
            colourLine(f, c);
            std::fputs("\n", f);
        }
        std::fputs("-----\n", f);
    }
    for (int k = 0; k < size && table[k].count; ++k) {
        const COLOR_COUNT& e = table[k];
        RGBHSI c{};
        c.R = static_cast<uint8_t>(e.R), c.G = static_cast<uint8_t>(e.G), c.B = static_cast<uint8_t>(e.B);
        swatch(f, {e.R, e.G, e.B}, 2);
        std::fprintf(f, "no.%2d ", k);
        colourLine(f, &c);
        const int32_t* a = areas + size_t(k) * 3;
        std::fprintf(f, " -> [%4d : T=%4d L=%4d C=%4d] :flag=%2d [%4d : T=%4d L=%4d C=%4d]\n", e.count,
                     e.char_count, e.line_count, e.back_count, e.target, e.area, a[0], a[1], a[2]);
    }
    std::fprintf(f, "max=%3d reserve=%3d(use= %3d unuse=%3d) : num=%3d all_color_num=%3d\n",
                 palette->max_colors, static_cast<int>(palette->reserved),
                 static_cast<int>(palette->reserved) - unused, unused, num, unused + num);
    tail(f);
    std::fclose(f);
    GR_FREE(table);
    GR_FREE(areas);
    return 0;
}

int PrintRGBHSIColor(tagCellColor* page, int target, int unused, int numeric, const char* path,
                     COLOR_PALETTE* palette) {
    (void)unused;
    if (!page || !path) return 0;
    if (palette) {
        // Indices count the referred entries only.
        int position = 0;
        for (uint32_t e = 0; e < palette->count; ++e) {
            REFERRED_COLOR* entry = palette->entries[e];
            if (!REFERRED_COLOR_IsReferred(entry)) continue;
            for (uint32_t r = 0; r < entry->count; ++r)
                if (entry->referrers[r] && entry->referrers[r]->color == entry->color)
                    entry->referrers[r]->index = position;
            ++position;
        }
    }
    FILE* f = std::fopen(path, "wb");
    if (!f) return 0;
    PrintRGBHSIColorInner(f, page, target, numeric);
    std::fclose(f);
    return 0;
}

void PrintRGBHSIColorInner(FILE* f, const tagCellColor* cell, int target, int numeric) {
    if (!f || !cell) return;
    const bool all = target == 255;
    auto line = [&](const COLOR_REF& slot) {
        if (slot.color_set != 1 || !slot.color) return;
        if (numeric) {
            std::fprintf(f, "%3d,%3d,%3d,%d\n", slot.color->R, slot.color->G, slot.color->B, slot.index);
            return;
        }
        const Colour c = colourOf(slot);
        std::fprintf(f, "%7.3f,%7.3f,%7.3f,%d\n", c.h, c.s, c.i, slot.index);
    };
    if (target == 1 || all) line(cell->fill);
    for (uint32_t n = 0; n < cell->domainCount; ++n) {
        const tagDomainColor* d = cell->domains[n];
        if (!d) continue;
        if ((d->kind == 4 || d->kind == 5) && (target == 2 || all)) line(d->charColor);
        for (uint32_t c = 0; d->kind == 0 && (target == 3 || all) && c < d->charCount; ++c)
            if (d->chars[c]) line(d->chars[c]->charColor);
        for (uint32_t k = 0; d->kind == 1 && k < d->cornerCount; ++k) {
            const tagCornerColor* corner = d->corners[k];
            for (uint32_t l = 0; l < corner->lineCount; ++l) {
                const tagRuledLineColor* rl = corner->lines[l];
                if (target == 2 || all || (target == 4 && rl->lineNo == 0)) line(rl->color);
            }
            for (uint32_t c = 0; c < corner->cellCount; ++c)
                PrintRGBHSIColorInner(f, corner->cells[c], target, numeric);
        }
    }
}

int PrintHSITable(const char* in1, const char* in2, const char* out3, const char* out4, int squash) {
    if (!in1 || !in2 || !out3 || !out4) return 0;
    FILE* a = std::fopen(in1, "rb");
    FILE* b = std::fopen(in2, "rb");
    FILE* plane = std::fopen(out3, "wb");
    FILE* plain = std::fopen(out4, "wb");
    if (a && b && plane && plain) {
        for (FILE* f : {plane, plain})
            std::fprintf(f, "%s,3,,\nmemo1,,,\nmemo2,,,\n", kCp932Texts[kDataFormat]);
        char la[256], lb[256];
        while (std::fgets(la, sizeof la, a) && std::fgets(lb, sizeof lb, b)) {
            float h, s, i, h2, s2, i2;
            int na, nb;
            if (std::sscanf(la, "%f,%f,%f,%d", &h, &s, &i, &na) != 4 ||
                std::sscanf(lb, "%f,%f,%f,%d", &h2, &s2, &i2, &nb) != 4)
                break;
            std::fprintf(plain, "%f,%f,%f,%d\n", h, s, i, nb);
            const double sat = squash == 1 ? s_change(s, i) : s;
            const double angle = h * 3.14 / 180;
            std::fprintf(plane, "%f,%f,%f,%d\n", sat * std::cos(angle), sat * std::sin(angle), i, nb);
        }
    }
    for (FILE* f : {a, b, plane, plain})
        if (f) std::fclose(f);
    return 0;
}

int writeppm(const char* path, const uint8_t* pixels, int width, int height, int rowBytes) {
    FILE* f = path ? std::fopen(path, "wb") : nullptr;
    if (!f) return 1;
    std::fprintf(f, "P3\n%d %d %d\n", width, height, 255);
    for (int y = 0; pixels && y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = pixels + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) * 3;
            std::fprintf(f, "%d %d %d ", p[2], p[1], p[0]);
        }
    std::fclose(f);
    return 0;
}

int writepbm4(const char* path, const uint8_t* bits, int width, int height, int rowBytes) {
    FILE* f = path ? std::fopen(path, "wb") : nullptr;
    if (!f) return 1;
    std::fprintf(f, "P4\n%d %d\n", width, height);
    for (int y = 0; bits && y < height; ++y)
        std::fwrite(bits + static_cast<size_t>(y) * rowBytes, 1, static_cast<size_t>((width + 7) / 8), f);
    std::fclose(f);
    return 0;
}

int writepbm4x(const char* path, const uint8_t* bits, int x0, int x1, int y0, int y1, int rowBytes) {
    FILE* f = path ? std::fopen(path, "wb") : nullptr;
    if (!f) return 1;
    std::fprintf(f, "P4\n%d %d\n", x1 - x0 + 1, y1 - y0 + 1);
    for (int y = y0; bits && y <= y1; ++y)
        std::fwrite(bits + static_cast<size_t>(y) * rowBytes + x0 / 8, 1,
                    static_cast<size_t>((x1 - x0 + 8) / 8), f);
    std::fclose(f);
    return 0;
}
}
