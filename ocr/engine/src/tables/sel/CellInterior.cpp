/*
 * Cleans specks out of the inside of a table frame, and reads binary PGM and PBM files into
 * memory. cell_inner_lbl counts small components on the page and, when they are dense enough,
 * edits pageCopy only: removeSmall4Label erases components first, then DelTokki and, above 300
 * DPI, Del2DotsTokki trim what is left. All three work in place on packed rows, leftmost pixel in
 * the top bit. The file readers have no tie to the cleaning.
 */
#include "tables/sel/CellInterior.h"

#include "binarize/BinLabel.h"
#include "glyphread/Memory.h"
#include "tables/label/Lbefs.h"
#include "tables/label/TableLabel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kInteriorCleaned = 1, kNothingToClean = 2, kEmptyInterior = 3, kLabellingFailed = -1;

// at() gives false outside the image, so !at() takes the outside as white, while white() does not.
// The shaving passes use !at() and can trim at the image edge; removeSmall4Label uses white(), so
// an image edge adds no border pixels.
struct Bits {
    uint8_t* image;
    int width, height, rowBytes;
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               ((image[size_t(y) * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1);
    }
    // A pixel outside the image reads as black, so that it never counts as a white neighbour.
    bool white(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && !at(x, y); }
    void clear(int x, int y) const {
        if (x >= 0 && y >= 0 && x < width && y < height)
            image[size_t(y) * rowBytes + (x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
    }
};

} // namespace

extern "C" {

int removeSmall4Label(uint8_t* image, int width, int height, int x1, int y1, int x2, int y2, int minArea,
                      int minSpan) {
    const int rowBytes = (width + 7) / 8;
    x1 = std::max(x1, 0), y1 = std::max(y1, 0), x2 = std::min(x2, width - 1), y2 = std::min(y2, height - 1);
    if (x1 > x2 || y1 > y2) return 8;
    // The labelled block starts and ends on byte boundaries, and the clip narrows it to the
    // rectangle. For x1 = 13 and x2 = 30, bx is 8, blockWidth 24 and the clip runs from 5 to 22.
    const int bx = 8 * (x1 / 8), blockWidth = 8 * (x2 / 8) + 8 - bx;
    if (blockWidth > 65535 || rowBytes > 65535) return 1;
    const CLABEL_CLIP clip{uint16_t(x1 - bx), 0, uint16_t(x2 - bx)};
    CLABEL_REC* labels = nullptr;
    uint16_t count = 0;
    int32_t bandCount = 0;
    int32_t* bands = nullptr;
    const int rc =
        GetLabelData4(&labels, &count, image + size_t(y1) * rowBytes + size_t(bx / 8), uint16_t(blockWidth),
                      y2 - y1 + 1, uint16_t(rowBytes), &bandCount, &bands, &clip);
    if (rc != 0) return rc;
    const Bits bits{image, width, height, rowBytes};
    for (uint16_t i = 0; i < count; ++i) {
        const CLABEL_REC& l = labels[i];
        long area = 0, border = 0;
        for (uint16_t r = 0; r < l.runCount; ++r) {
            const CLABEL_RUN& run = l.runs[r];
            const int y = y1 + run.y;
            area += run.xe - run.xs + 1;
            // Neighbours are read from the image being edited. That does not disturb the count: a
            // component erased earlier has no 4-neighbour in this one, or the two would be one
            // component.
            for (int x = bx + run.xs; x <= bx + run.xe; ++x)
                border += bits.white(x - 1, y) || bits.white(x + 1, y) || bits.white(x, y - 1) ||
                          bits.white(x, y + 1);
        }
        const int span = (l.xmax - l.xmin + 1) + (l.ymax - l.ymin + 1);
        // A stroke two pixels thick consists of border pixels alone and has a ratio of 1.0, so it
        // goes. A bar of 20 by 3 has 60 pixels, 42 of them on the border, which gives 1.43 and
        // keeps it.
        if (area < minArea || span < minSpan || (border > 0 && float(area) / float(border) < 1.1f))
            for (uint16_t r = 0; r < l.runCount; ++r)
                for (int x = bx + l.runs[r].xs; x <= bx + l.runs[r].xe; ++x)
                    bits.clear(x, y1 + l.runs[r].y);
    }
    glyphread::binarize::freeLabelData(labels, count, bands);
    return 0;
}

// The columns come before the rows here, unlike in removeSmall4Label. Later pixels of a pass see
// what it has already cleared: a one-pixel spike pointing up is eaten from its tip down in one
// pass, one pointing down loses a single pixel per pass.
void DelTokki(uint8_t* image, int width, int height, int x1, int x2, int y1, int y2) {
    const Bits b{image, width, height, (width + 7) / 8};
    auto w = [&](int x, int y) { return !b.at(x, y); };
    for (int pass = 0; pass < 3; ++pass)
        for (int y = std::max(y1, 0); y <= std::min(y2, height - 1); ++y) {
            // Column last cleared from the left in this row. Without the x - 1 != d test a
            // one-pixel-high line from 10 to 20 would vanish in one sweep; with it 10 goes, and 11
            // stays because 10 equals d.
            int d = 0;
            for (int x = std::max(x1, 0); x <= std::min(x2, width - 1); ++x) {
                if (!b.at(x, y)) continue;
                if (w(x - 1, y) && w(x + 1, y) &&
                    ((w(x - 1, y - 1) && w(x, y - 1) && w(x + 1, y - 1)) ||
                     (w(x - 1, y + 1) && w(x, y + 1) && w(x + 1, y + 1))))
                    b.clear(x, y);
                if (!(w(x, y - 1) && w(x, y + 1))) continue;
                if (w(x + 1, y - 1) && w(x + 1, y) && w(x + 1, y + 1)) {
                    b.clear(x, y);
                } else if (w(x - 1, y - 1) && w(x - 1, y) && w(x - 1, y + 1) && x - 1 != d) {
                    b.clear(x, y);
                    d = x;
                }
            }
        }
}

void Del2DotsTokki(uint8_t* image, int width, int height, int x1, int x2, int y1, int y2) {
    if (width < 3 || height < 3) return;
    const Bits b{image, width, height, (width + 7) / 8};
    auto w = [&](int x, int y) { return !b.at(x, y); };
    // The tests reach to x + 2 and y + 2. With x2 at the last column, x stops at width - 3, so x +
    // 2 is still inside.
    const int xEnd = x2 >= width - 1 ? width - 2 : x2, yEnd = y2 >= height - 1 ? height - 2 : y2;
    for (int pass = 0; pass < 2; ++pass)
        for (int y = std::max(y1, 1); y < yEnd; ++y) {
            int f = 0;
            for (int x = std::max(x1, 1); x < xEnd; ++x) {
                if ((b.at(x, y) || b.at(x + 1, y)) && w(x - 1, y) && w(x + 2, y) &&
                    ((w(x - 1, y - 1) && w(x, y - 1) && w(x + 1, y - 1) && w(x + 2, y - 1)) ||
                     (w(x - 1, y + 1) && w(x, y + 1) && w(x + 1, y + 1) && w(x + 2, y + 1)))) {
                    b.clear(x, y), b.clear(x + 1, y);
                }
                // The pair is now the pixel and the one below it. f plays the part of d in
                // DelTokki: a left end loses one column per pass.
                if ((b.at(x, y) || b.at(x, y + 1)) && w(x, y - 1) && w(x, y + 2)) {
                    if (w(x + 1, y - 1) && w(x + 1, y) && w(x + 1, y + 1) && w(x + 1, y + 2)) {
                        b.clear(x, y), b.clear(x, y + 1);
                    } else if (w(x - 1, y - 1) && w(x - 1, y) && w(x - 1, y + 1) && x - 1 != f &&
                               w(x - 1, y + 2)) {
                        b.clear(x, y), b.clear(x, y + 1);
                        f = x;
                    }
                }
            }
        }
}

int cell_inner_lbl(const uint8_t* page, uint8_t* pageCopy, const WAKU* frame, void* unionFind, void*,
                   int* status) {
    *status = 0;
    const WAKU& f = *frame;
    if (f.x1 >= f.x2 || f.y1 >= f.y2 || f.sx >= f.ex || f.sy >= f.ey) return kNothingToClean;
    const int S = STR_SIZE > 0 ? STR_SIZE : 1;
    // The frame is in units of STR_SIZE page pixels, and one unit is left out at each side. With S
    // = 3, sx = 10 and ex = 50 the interior runs from 33 to 147.
    const int cx1 = S * (f.sx + 1), cx2 = std::min(S * (f.ex - 1), SIZEX_ORG - 1);
    const int cy1 = S * (f.sy + 1), cy2 = std::min(S * (f.ey - 1), SIZEY_ORG - 1);
    if (cx1 >= cx2 || cy1 >= cy2) return kNothingToClean;
    auto* table = static_cast<LB32*>(GR_MALLOC(sizeof(LB32) * kLbefsMaxRecords));
    if (!table) {
        *status = kLbefsErrMemory;
        return kNothingToClean;
    }
    int32_t count = 0, error = 0;
    const int n = lbefs_xy2(page, nullptr, unionFind, (SIZEX_ORG + 7) / 8 * 8, cx1, cy1, cx2, cy2, &count,
                            table, &error);
    if (n < 0) {
        GR_FREE(table);
        *status = error;
        return kLabellingFailed;
    }
    int small = 0;
    for (int k = 1; k <= n; ++k)
        small += int(table[k].xe - table[k].xs + 1) < 5 && int(table[k].ye - table[k].ys + 1) < 5;
    GR_FREE(table);
    if (n == 0) return kEmptyInterior;
    // Specks per pixel of interior: in 200 by 100 pixels 30 specks give 0.0015 and start the
    // cleaning, 10 give 0.0005 and do not.
    const float density = float(small) / (float(cx2 - cx1 + 1) * float(cy2 - cy1 + 1));
    if (density <= 0.001f) return kNothingToClean;
    const int rc = removeSmall4Label(pageCopy, SIZEX_ORG, SIZEY_ORG, cx1, cy1, cx2, cy2, 11, 8);
    if (rc != 0 && rc != 8) {
        *status = rc == 1 ? kHyouErrMemory : kHyouErrLimit;
        return kNothingToClean;
    }
    DelTokki(pageCopy, SIZEX_ORG, SIZEY_ORG, cx1, cx2, cy1, cy2);
    if (DPI_ORG > 300) Del2DotsTokki(pageCopy, SIZEX_ORG, SIZEY_ORG, cx1, cx2, cy1, cy2);
    return kInteriorCleaned;
}

} // extern "C"

namespace {

// Reads one header line (at most 255 characters) into line; false at the end of the file.
bool headerLine(std::FILE* f, char* line, int size) {
    if (!std::fgets(line, size, f)) return false;
    line[std::strcspn(line, "\r\n")] = '\0';
    return true;
}

int readBody(std::FILE* f, size_t bytes, uint8_t** pixels) {
    auto* buffer = static_cast<uint8_t*>(GR_MALLOC(bytes));
    if (!buffer) return 4;
    if (std::fread(buffer, 1, bytes, f) != bytes) {
        GR_FREE(buffer);
        return 3;
    }
    *pixels = buffer;
    return 0;
}

// Keeps the byte count of a graymap within 32 bits: 65535 times 65535 is 4294836225.
constexpr int kMaxSide = 65535;

} // namespace

extern "C" int readpgm(const char* path, uint8_t** pixels, int* width, int* height) {
    *pixels = nullptr, *width = *height = 0;
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return 1;
    char line[256];
    int w = 0, h = 0, levels = 0, rc = 2;
    // The tests run in file order, as each headerLine call reads the next line. One comment line
    // at most is accepted, right after P5, and width and height have to share a line.
    if (headerLine(f, line, sizeof line) && std::strcmp(line, "P5") == 0 &&
        headerLine(f, line, sizeof line) && (line[0] != '#' || headerLine(f, line, sizeof line)) &&
        std::sscanf(line, "%d %d", &w, &h) == 2 && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide &&
        headerLine(f, line, sizeof line) && std::sscanf(line, "%d", &levels) == 1 && levels == 255)
        rc = readBody(f, size_t(w) * size_t(h), pixels);
    std::fclose(f);
    if (rc == 0) *width = w, *height = h;
    return rc;
}

extern "C" int readpbm(const char* path, uint8_t** pixels, int* width, int* height) {
    *pixels = nullptr, *width = *height = 0;
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return 1;
    char line[256];
    int w = 0, h = 0, rc = 2;
    bool header = headerLine(f, line, sizeof line) && std::strcmp(line, "P4") == 0;
    while (header && (header = headerLine(f, line, sizeof line)) && line[0] == '#') {
    }
    if (header && std::sscanf(line, "%d %d", &w, &h) == 2 && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide)
        rc = readBody(f, size_t(h) * size_t((w + 7) / 8), pixels);
    std::fclose(f);
    if (rc == 0) *width = w, *height = h;
    return rc;
}
