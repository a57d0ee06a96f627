/*
 * Measures the colours of lines, characters and cell backgrounds from a bitmap, with one-bit masks
 * deciding which pixels count. The outer calls walk a cell's domains and hand each rectangle to
 * GetRectColorArea, which gets a mean from GetRectColor and stores it through the palette in the
 * element's slot. For backgrounds, a scratch mask is first painted over whatever is not
 * background, and the pixels left clear are averaged. A slot with color_set 0 holds a default
 * instead of a measurement; the background passes test it to try again with the text image. A
 * return of 1 ends the walk at once.
 */
#include "colour/recognize/ColourSample.h"

#include "colour/recognize/ColourModel.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A negative biHeight marks a top-down bitmap, so the magnitude is the row count. Widening to 64
// bits first keeps the smallest int defined: 2147483648 is then clamped to 2147483647.
int imageHeight(const BITMAPINFOHEADER* image) {
    return static_cast<int>(
        std::min<int64_t>(std::llabs(static_cast<long long>(image->biHeight)), INT32_MAX));
}

// Mask pixels per image pixel: the integer quotient of the heights less one, at least 1.
int maskScale(const VUMOOCR_IMAGE* mask, const BITMAPINFOHEADER* image) {
    const int h = imageHeight(image);
    // An image of one row would make the divisor 0, so the scale falls back to 1. Otherwise 200
    // mask rows over 100 image rows give 199 / 99 = 2.
    if (!mask || mask->rows <= 1 || h <= 1) return 1;
    return std::max(1, (mask->rows - 1) / (h - 1));
}

// The leftmost pixel is the top bit of its byte: x = 10 reads byte 1 with mask 0x20. A null mask
// and positions outside it read as clear, so the neighbour tests in GetRectColor need no bounds
// checks of their own.
bool maskBit(const VUMOOCR_IMAGE* m, int x, int y) {
    if (!m || !m->bits || x < 0 || y < 0 || x >= m->rowBytes * 8 || y >= m->rows) return false;
    return (m->bits[static_cast<size_t>(y) * m->rowBytes + static_cast<size_t>(x / 8)] & (0x80 >> (x % 8))) !=
           0;
}

// Unlike maskBit this does not test m->bits, so callers make sure the mask has storage first.
void setBit(VUMOOCR_IMAGE* m, int x, int y) {
    if (x < 0 || y < 0 || x >= m->rowBytes * 8 || y >= m->rows) return;
    m->bits[static_cast<size_t>(y) * m->rowBytes + static_cast<size_t>(x / 8)] |=
        static_cast<uint8_t>(0x80 >> (x % 8));
}

struct Rect {
    int l, t, r, b;
};

// An image rectangle in mask pixels: every image pixel covers scale x scale mask pixels.
Rect scaled(int l, int t, int r, int b, int s) {
    // Corners may come in either order. Both ends are inclusive, so at scale 2 image columns 2 ..
    // 3 become mask columns 4 .. 7.
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return {l * s, t * s, (r + 1) * s - 1, (b + 1) * s - 1};
}

// Clamping lets callers pass rectangles that hang over the mask's edge, such as a character box
// grown to -1. One wholly outside leaves the loops empty.
void markRect(VUMOOCR_IMAGE* m, Rect q) {
    q.l = std::max(q.l, 0);
    q.t = std::max(q.t, 0);
    q.r = std::min(q.r, m->rowBytes * 8 - 1);
    q.b = std::min(q.b, m->rows - 1);
    for (int y = q.t; y <= q.b; ++y)
        for (int x = q.l; x <= q.r; ++x)
            setBit(m, x, y);
}

int sampleInto(const VUMOOCR_IMAGE* mask, const BITMAPINFOHEADER* image, const VUMOOCR_AREA& a,
               COLOR_REF* slot, int mode, COLOR_PALETTE* palette) {
    return GetRectColorArea(mask, image, &a, slot, mode, palette);
}

// Walks one cell and calls itself for the cells of its tables, so nested tables are reached too.
// All levels share one work mask, which is possible because GetCellHaikeiColor clears it on entry
// and nothing needs its contents afterwards. A failure leaves the slots filled so far as they are.
int hyou(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* lineImage, const VUMOOCR_IMAGE* textImage,
         tagCellColor* page, COLOR_PALETTE* palette, int keepGiven, VUMOOCR_IMAGE* work) {
    for (uint32_t n = 0; n < page->domainCount; ++n) {
        tagDomainColor* d = page->domains[n];
        if (d->kind == 4 || d->kind == 5) {
            if (sampleInto(lineImage, image, d->area, &d->charColor, SAMPLE_FOREGROUND_LINE, palette))
                return 1;
        } else if (d->kind == 0) {
            for (uint32_t c = 0; c < d->charCount; ++c) {
                tagCharColor* ch = d->chars[c];
                // With keepGiven the character's given_R, given_G and given_B go through the
                // palette and no pixel is read, so the character needs no rectangle.
                if (keepGiven) {
                    COLOR_REF& s = ch->charColor;
                    if (!COLOR_PALETTE_getRGBColor(palette, &s, s.given_R, s.given_G, s.given_B)) return 1;
                    s.color_set = 1;
                } else if (CharHasRect(ch) && sampleInto(textImage, image, ch->imageArea, &ch->charColor,
                                                         SAMPLE_FOREGROUND, palette)) {
                    return 1;
                }
            }
        } else if (d->kind == 1) {
            for (uint32_t k = 0; k < d->cornerCount; ++k) {
                tagCornerColor* corner = d->corners[k];
                for (uint32_t l = 0; l < corner->lineCount; ++l) {
                    tagRuledLineColor* line = corner->lines[l];
                    const VUMOOCR_AREA a{line->x1, line->y1, line->x2, line->y2};
                    if (sampleInto(lineImage, image, a, &line->color, SAMPLE_FOREGROUND, palette)) return 1;
                }
                for (uint32_t c = 0; c < corner->cellCount; ++c) {
                    tagCellColor* cell = corner->cells[c];
                    if (GetCellHaikeiColor(image, lineImage, work, cell, palette)) return 1;
                    // No clear pixel was left beside the painted areas, so the cell is measured
                    // again with only the text image's set bits excluded.
                    if (cell->fill.color_set == 0 &&
                        sampleInto(textImage, image, cell->area, &cell->fill, SAMPLE_BACKGROUND, palette))
                        return 1;
                }
                for (uint32_t c = 0; c < corner->cellCount; ++c)
                    if (hyou(image, lineImage, textImage, corner->cells[c], palette, keepGiven, work))
                        return 1;
            }
        }
    }
    return 0;
}

// A null like is not an error: work stays zeroed with null bits, and callers that need storage
// test for that. Otherwise rowBytes and rows are copied, so scale and coordinates match those of
// the source mask.
bool makeWork(const VUMOOCR_IMAGE* like, VUMOOCR_IMAGE* work) {
    std::memset(work, 0, sizeof(*work));
    if (!like) return true;
    const size_t size = static_cast<size_t>(like->rowBytes) * like->rows;
    work->rowBytes = like->rowBytes;
    work->rows = like->rows;
    work->resolution = like->resolution;
    // At least one byte is requested, so a null result means lack of memory even for an empty
    // mask.
    work->bits = static_cast<uint8_t*>(GR_CALLOC(size ? size : 1, 1));
    return work->bits != nullptr;
}

} // namespace

extern "C" {

uint32_t getPixelColor(const BITMAPINFOHEADER* image, int x, int y) {
    const uint32_t white = 0xFFFFFF;
    if (!image) return white;
    const int bits = image->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return white;
    if (x < 0 || y < 0 || x >= image->biWidth || y >= imageHeight(image)) return white;
    // For indexed depths a biClrUsed of 0 means a full table, 16 entries at 4 bits. At 24 bits the
    // entries are counted only to step over them to the pixels.
    const uint32_t tableSize =
        bits == 24 ? image->biClrUsed : (image->biClrUsed ? image->biClrUsed : 1u << bits);
    const auto* table = reinterpret_cast<const uint8_t*>(image) + image->biSize;
    const uint8_t* pixels = table + static_cast<size_t>(tableSize) * 4;
    // Rows are padded to four bytes: 10 pixels at 24 bits are 240 bits, and (240 + 31) / 32 = 8
    // words make 32 bytes.
    const size_t stride = ((static_cast<size_t>(image->biWidth) * bits + 31) / 32) * 4;
    const uint8_t* row = pixels + stride * static_cast<size_t>(y);
    if (bits == 24) {
        const uint8_t* p = row + static_cast<size_t>(x) * 3;
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16;
    }
    uint32_t index;
    if (bits == 8)
        index = row[x];
    else if (bits == 4)
        index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
    else
        index = (row[x / 8] >> (7 - x % 8)) & 1;
    // A short table, say 10 entries at 4 bits, leaves indices 10 .. 15 without a colour; reading
    // on would take pixel bytes for one.
    if (index >= tableSize) return white;
    const uint8_t* e = table + index * 4; // blue, green, red, reserved
    return static_cast<uint32_t>(e[0]) | static_cast<uint32_t>(e[1]) << 8 | static_cast<uint32_t>(e[2]) << 16;
}

// Walks the rectangle in mask pixels and fills three sums in one pass: class pixels with a fitting
// neighbour, the whole class, and for foreground modes every visited pixel. The strictest sum with
// enough pixels supplies the mean, cut to an integer. The output pointers may be null.
void GetRectColor(const VUMOOCR_IMAGE* mask, const BITMAPINFOHEADER* image, int left, int top, int right,
                  int bottom, int* red, int* green, int* blue, int mode, int* failed) {
    int r = 0, g = 0, b = 0, fail = 1;
    if (image) {
        const int s = maskScale(mask, image);
        const Rect q = scaled(left, top, right, bottom, s);
        const bool fg = mode == SAMPLE_FOREGROUND || mode == SAMPLE_FOREGROUND_LINE;
        const int step = mode == SAMPLE_BACKGROUND_SPARSE ? 3 : 1;
        double sum[3][3] = {}; // good, class, all
        int64_t n[3] = {};
        for (int x = q.l; x <= q.r; x += step)
            for (int y = q.t; y <= q.b; y += step) {
                // Dividing by s leads back to the image pixel, so at scale 2 an image pixel weighs
                // as much as the number of its 4 mask pixels that count. Positions outside the
                // image come back white and are included.
                const uint32_t c = getPixelColor(image, x / s, y / s);
                const double rgb[3] = {static_cast<double>((c >> 16) & 0xFF),
                                       static_cast<double>((c >> 8) & 0xFF), static_cast<double>(c & 0xFF)};
                auto add = [&](int k) {
                    for (int q3 = 0; q3 < 3; ++q3)
                        sum[k][q3] += rgb[q3];
                    ++n[k];
                };
                if (fg) add(2);
                const bool set = maskBit(mask, x, y);
                // Foreground modes want set bits, background modes clear ones. With a null mask a
                // background takes the whole rectangle, while a foreground finds no class pixel
                // and ends with the mean of everything.
                if (set != fg) continue;
                add(1);
                const bool border = x == q.l || x == q.r || y == q.t || y == q.b;
                if (border) continue;
                const int around = maskBit(mask, x - 1, y) + maskBit(mask, x + 1, y) +
                                   maskBit(mask, x, y - 1) + maskBit(mask, x, y + 1);
                // A foreground pixel needs a set neighbour, which drops isolated specks; a
                // background pixel needs a clear one, which drops one-pixel holes.
                if (fg ? around > 0 : around < 4) add(0);
            }
        // For mask columns 20 .. 39 and rows 10 .. 19 this is 19, so 20 good pixels are needed
        // before their mean is used. With fewer, the whole class is averaged.
        const int64_t enough = std::max(q.r - q.l, q.b - q.t);
        int k = n[0] > enough ? 0 : n[1] > 0 ? 1 : (fg && n[2] > 0) ? 2 : -1;
        if (k >= 0) {
            r = static_cast<int>(sum[k][0] / static_cast<double>(n[k]));
            g = static_cast<int>(sum[k][1] / static_cast<double>(n[k]));
            b = static_cast<int>(sum[k][2] / static_cast<double>(n[k]));
            fail = 0;
        }
    }
    if (red) *red = r;
    if (green) *green = g;
    if (blue) *blue = b;
    if (failed) *failed = fail;
}

int GetRectColorArea(const VUMOOCR_IMAGE* mask, const BITMAPINFOHEADER* image, const VUMOOCR_AREA* rect,
                     COLOR_REF* slot, int mode, COLOR_PALETTE* palette) {
    if (!rect || !slot) return 0;
    int r, g, b, failed;
    GetRectColor(mask, image, rect->left, rect->top, rect->right, rect->bottom, &r, &g, &b, mode, &failed);
    if (failed) {
        // Plain background falls back to white, the other modes to black.
        const int v = mode == SAMPLE_BACKGROUND ? 255 : 0;
        r = g = b = v;
    }
    if (!COLOR_PALETTE_getRGBColor(palette, slot, r, g, b)) return 1;
    // Set after the palette call, so this line has the last word on whether the slot counts as
    // measured.
    slot->color_set = failed ? 0 : 1;
    return 0;
}

int GetRectColorLine(const VUMOOCR_IMAGE* mask, const BITMAPINFOHEADER* image, const VUMOOCR_AREA* rect,
                     COLOR_REF* slot, int mode, COLOR_PALETTE* palette) {
    return GetRectColorArea(mask, image, rect, slot, mode, palette);
}

int GetCellHaikeiColor(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* binary, VUMOOCR_IMAGE* work,
                       tagCellColor* cell, COLOR_PALETTE* palette) {
    if (!image || !work || !work->bits || !cell) return 1;
    std::memset(work->bits, 0, static_cast<size_t>(work->rowBytes) * work->rows);
    const int s = maskScale(work, image);
    const VUMOOCR_AREA& ca = cell->area;
    const Rect cq = scaled(ca.left, ca.top, ca.right, ca.bottom, s);
    for (uint32_t n = 0; n < cell->domainCount; ++n) {
        const tagDomainColor* d = cell->domains[n];
        // Tables and figures are blocked whole, text only character by character, so the paper
        // between characters still counts.
        if (d->kind == 1 || d->kind == 2)
            markRect(work, scaled(d->area.left, d->area.top, d->area.right, d->area.bottom, s));
        if (d->kind != 0) continue;
        for (uint32_t c = 0; c < d->charCount; ++c) {
            const VUMOOCR_AREA& a = d->chars[c]->imageArea;
            Rect q = scaled(a.left, a.top, a.right, a.bottom, s);
            // A box grows by one mask pixel on each side that does not coincide with the cell's,
            // which keeps a glyph's edge pixels out of the mean. At scale 2 a left of 10 gives 20,
            // then 19.
            if (a.left != ca.left) --q.l;
            if (a.top != ca.top) --q.t;
            if (a.right != ca.right) ++q.r;
            if (a.bottom != ca.bottom) ++q.b;
            markRect(work, q);
        }
    }
    for (int16_t k = 0; k < cell->excludedCount && cell->excluded; ++k) {
        const VUMOOCR_AREA& a = cell->excluded[k];
        markRect(work, scaled(a.left, a.top, a.right, a.bottom, s));
    }
    // A block around every black pixel of the binary image inside the cell, clipped to the cell.
    if (binary && binary->bits)
        for (int y = cq.t; y <= cq.b; ++y)
            for (int x = cq.l; x <= cq.r; ++x) {
                if (!maskBit(binary, x, y)) continue;
                // Blocks columns x - 1 .. x + 2 and the same span of rows, 4 x 4 pixels when
                // nothing is clipped.
                markRect(work, {std::max(x - 1, cq.l), std::max(y - 1, cq.t), std::min(x + 2, cq.r),
                                std::min(y + 2, cq.b)});
            }
    return GetRectColorArea(work, image, &ca, &cell->fill, SAMPLE_BACKGROUND, palette);
}

int GetHyouRectColor(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* lineImage,
                     const VUMOOCR_IMAGE* textImage, tagCellColor* page, COLOR_PALETTE* palette,
                     int keepGiven) {
    if (!page) return 0;
    VUMOOCR_IMAGE work;
    // The line image sets the geometry of the work mask when there is one. With neither image,
    // work has no bits and the first table cell reached makes the call return 1.
    if (!makeWork(lineImage ? lineImage : textImage, &work)) return 1;
    const int rc = hyou(image, lineImage, textImage, page, palette, keepGiven, &work);
    freeBinaryImage(&work, nullptr);
    return rc;
}

int GetAllHaikeiColor(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* textImage, tagCellColor* page,
                      COLOR_PALETTE* palette) {
    if (!page || !image) return 0;
    VUMOOCR_IMAGE mask;
    if (!makeWork(textImage, &mask)) return 1;
    const int s = maskScale(textImage, image);
    // Without a text image nothing is blocked, and every visited pixel counts as background.
    if (mask.bits) {
        for (uint32_t n = 0; n < page->domainCount; ++n) {
            const tagDomainColor* d = page->domains[n];
            if (d->kind >= 0 && d->kind <= 2)
                markRect(&mask, scaled(d->area.left, d->area.top, d->area.right, d->area.bottom, s));
        }
        for (int16_t k = 0; k < page->excludedCount && page->excluded; ++k) {
            const VUMOOCR_AREA& a = page->excluded[k];
            markRect(&mask, scaled(a.left, a.top, a.right, a.bottom, s));
        }
    }
    int rc = GetRectColorArea(&mask, image, &page->area, &page->fill, SAMPLE_BACKGROUND_SPARSE, palette);
    freeBinaryImage(&mask, nullptr);
    // When the blocked areas cover the page no clear pixel is left, so the second try takes the
    // paper between the characters. If that fails too, the slot keeps the default.
    if (rc == 0 && page->fill.color_set == 0)
        rc = GetRectColorArea(textImage, image, &page->area, &page->fill, SAMPLE_BACKGROUND_SPARSE, palette);
    return rc;
}

int GetPartAllHaikeiColor(const BITMAPINFOHEADER* image, const VUMOOCR_IMAGE* textImage,
                          const VUMOOCR_IMAGE* lineImage, tagCellColor* page, COLOR_PALETTE* palette) {
    if (!page) return 0;
    VUMOOCR_IMAGE work;
    // Here a missing line image is a failure, because GetCellHaikeiColor cannot run without mask
    // storage.
    if (!makeWork(lineImage, &work) || !work.bits) {
        freeBinaryImage(&work, nullptr);
        return 1;
    }
    int rc = GetCellHaikeiColor(image, lineImage, &work, page, palette);
    freeBinaryImage(&work, nullptr);
    if (rc == 0 && page->fill.color_set == 0)
        rc = GetRectColorArea(textImage, image, &page->area, &page->fill, SAMPLE_BACKGROUND, palette);
    return rc;
}
}
