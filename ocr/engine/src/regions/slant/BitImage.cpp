/*
 * Sets, clears and tests pixels of bit-packed images, dumps and reads rasters, closes gaps in
 * strokes and takes ruled lines out of text. The checked EP_ pixel calls test coordinates with
 * inside and then run their EFD_ twins; the writers share writeDump and the readers share
 * readDump. RuledLineErode first draws a text line into the image and then runs
 * LinearOrErosionForLimitedRegion on the ruled lines through its middle, so the erosion measures
 * strokes that were just drawn. No state is kept between calls. The restoration and erosion
 * functions edit the image in place and may return 0 with part of the work already done.
 */
#include "regions/slant/BitImage.h"

#include "glyphread/Memory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Largest raster a dump reader accepts; a corrupt size line must not ask for gigabytes.
constexpr uint64_t kMaxRasterBytes = uint64_t(1) << 28;

// The row width is compared in 64 bits so that bytesPerRow * 8 cannot overflow. Padding bits count
// as inside, since the picture width is not known here: with 2 bytes a row, x = 15 passes even if
// the picture is 10 pixels wide.
bool inside(int x, int y, int bytesPerRow, int rows) {
    return x >= 0 && y >= 0 && int64_t(x) < int64_t(bytesPerRow) * 8 && y < rows;
}

uint8_t* byteOf(uint8_t* image, int x, int y, int bytesPerRow) {
    return image + size_t(y) * size_t(bytesPerRow) + size_t(x / 8);
}

// Brings the pixel's bit down to bit 0: x = 10 is in byte 1 and is shifted right by 7 - 2 = 5.
bool black(const uint8_t* image, int x, int y, int bytesPerRow) {
    return (image[size_t(y) * size_t(bytesPerRow) + size_t(x / 8)] >> (7 - x % 8)) & 1;
}

// Closes the file on every early return of its user, so the failure paths need no cleanup of their
// own.
struct File {
    FILE* f = nullptr;
    ~File() {
        if (f) fclose(f);
    }
};

bool writeAll(FILE* f, const void* data, size_t bytes) {
    return bytes == 0 || fwrite(data, 1, bytes, f) == bytes;
}

// 1 written, 0 no file, -1 levels other than 256 (checked first).
int writeDump(const char* path, const char* magic, const uint8_t* raster, int width, int height, int levels,
              int bytesPerPixel) {
    if (bytesPerPixel > 0 && levels != 256) return -1;
    if (!path || width < 0 || height < 0) return 0;
    File out;
    out.f = fopen(path, "wb");
    if (!out.f) return 0;
    // bytesPerPixel 0 means packed bits, whose rows round up to whole bytes: 10 pixels take 2
    // bytes, while a 10 pixel row at 3 bytes a pixel takes 30.
    size_t rowBytes = bytesPerPixel > 0 ? size_t(width) * size_t(bytesPerPixel) : (size_t(width) + 7) / 8;
    if (fprintf(out.f, "%s\n%d %d\n", magic, width, height) < 0) return 0;
    if (bytesPerPixel > 0 && fprintf(out.f, "%d\n", 255) < 0) return 0;
    // A null raster is accepted: the header alone is written and the call still reports 1.
    if (raster && !writeAll(out.f, raster, rowBytes * size_t(height))) return 0;
    // Buffered bytes may fail to reach the disk until the close, so its result decides success.
    // Emptying out.f first keeps the destructor from closing the handle a second time.
    return fclose(std::exchange(out.f, nullptr)) == 0 ? 1 : 0;
}

// Reads the magic line, the one optional comment line and the size line; for greymaps and pixmaps
// (kind 5, 6) also the maximum-value line, which must give `levels` by the dump's digit rule.
bool readHeader(FILE* f, const char* magic, int kind, int levels, int* width, int* height) {
    char line[256];
    if (!fgets(line, 255, f) || strncmp(line, magic, 2) != 0) return false;
    char next[256];
    if (!fgets(next, 255, f)) return false;
    // Without a comment line, the line just read was the size line. Rewinding and reading the
    // magic line again leaves the stream in front of the sizes, the same place as after a comment.
    if (next[0] != '#') {
        rewind(f);
        if (!fgets(line, 255, f)) return false;
    }
    int w = 0, h = 0;
    if (fscanf(f, "%d %d", &w, &h) != 2) return false;
    // fscanf stops right after the height. Unless the line end is consumed too, a bitmap raster
    // would start one byte early and the maximum-value read below would get an empty line.
    if (!fgets(line, 255, f)) return false; // the rest of the size line
    if (w <= 0 || h <= 0) return false;
    if (kind != 4) {
        if (!fgets(line, 255, f)) return false;
        const char* digits = line;
        // For kind 5 the digits start at the first '2' found in the line, so leading characters
        // are skipped and a line without a '2' fails; for kind 6 they start at the first
        // character.
        if (kind == 5) {
            digits = nullptr;
            for (int i = 0; i < 253 && line[i]; ++i)
                if (line[i] == '2') {
                    digits = line + i;
                    break;
                }
            if (!digits) return false;
        }
        if (!digits[0] || !digits[1] || !digits[2]) return false;
        // The sum works on character codes. Three '0' characters give 48 * 111 = 5328, so
        // subtracting 5327 yields the number plus one: "255" gives 5583 - 5327 = 256, which
        // matches levels 256.
        if (100 * digits[0] + 10 * digits[1] + digits[2] - 5327 != levels) return false;
    }
    *width = w;
    *height = h;
    return true;
}

// Reads a raster of rows*rowBytes bytes after the header; a short read fails.
int readDump(const char* path, const char* magic, int kind, int levels, uint8_t** raster, int* width,
             int* height, int* rowBytesOut) {
    // The outputs are cleared before any check, so a caller that ignores the result still sees a
    // null raster and zero sizes.
    if (raster) *raster = nullptr;
    if (width) *width = 0;
    if (height) *height = 0;
    if (rowBytesOut) *rowBytesOut = 0;
    if (!path || !raster || !width || !height) return 0;
    File in;
    in.f = fopen(path, "rb");
    if (!in.f) return 0;
    int w = 0, h = 0;
    if (!readHeader(in.f, magic, kind, levels, &w, &h)) return 0;
    uint64_t rowBytes = kind == 4 ? (uint64_t(w) + 7) / 8 : uint64_t(w) * (kind == 6 ? 3 : 1);
    // Two positive int sizes times 3 still fit 64 bits, so the product cannot wrap before it is
    // compared with the limit. The limit also keeps the later casts to size_t and int exact.
    uint64_t total = rowBytes * uint64_t(h);
    if (total == 0 || total > kMaxRasterBytes) return 0;
    auto* data = static_cast<uint8_t*>(GR_CALLOC(size_t(total), 1));
    if (!data) return 0;
    if (fread(data, 1, size_t(total), in.f) != size_t(total)) {
        GR_FREE(data);
        return 0;
    }
    *raster = data;
    *width = w;
    *height = h;
    if (rowBytesOut) *rowBytesOut = int(rowBytes);
    return 1;
}

// The step of direction k of the erosion: 0 horizontal, 1 rising, 2 vertical (up), 3 falling.
constexpr int kErodeDx[4] = {1, 1, 0, -1};
// Rows count downwards, so dy = -1 steps up. Walking a direction with the opposite sign gives its
// other half: 3 goes up and left, and backwards down and right.
constexpr int kErodeDy[4] = {0, -1, -1, -1};

// The C++ remainder keeps the sign of v, so stepping left from column 0 gives -1 % 10 = -1, which
// is lifted to 9.
int wrap(int v, int n) {
    int r = v % n;
    return r < 0 ? r + n : r;
}

} // namespace

GR_BEGIN_C

void EFD_bit_on(uint8_t* image, int x, int y, int bytesPerRow, int) {
    *byteOf(image, x, y, bytesPerRow) |= uint8_t(0x80u >> (x % 8));
}

void EFD_bit_off(uint8_t* image, int x, int y, int bytesPerRow, int) {
    *byteOf(image, x, y, bytesPerRow) &= uint8_t(~(0x80u >> (x % 8)));
}

int EFD_bit_check(const uint8_t* image, int x, int y, int bytesPerRow, int) {
    return black(image, x, y, bytesPerRow) ? 1 : 0;
}

int EP_bit_on(uint8_t* image, int x, int y, int bytesPerRow, int rows) {
    if (!image || !inside(x, y, bytesPerRow, rows)) return 0;
    EFD_bit_on(image, x, y, bytesPerRow, rows);
    return 1;
}

int EP_bit_off(uint8_t* image, int x, int y, int bytesPerRow, int rows) {
    if (!image || !inside(x, y, bytesPerRow, rows)) return 0;
    EFD_bit_off(image, x, y, bytesPerRow, rows);
    return 1;
}

// Does the same as EP_bit_on: it sets the pixel black whatever it was, and cannot write white.
int EP_bit_overwrite(uint8_t* image, int x, int y, int bytesPerRow, int rows) {
    return EP_bit_on(image, x, y, bytesPerRow, rows);
}

int EP_bit_check(const uint8_t* image, int x, int y, int bytesPerRow, int rows) {
    if (!image || !inside(x, y, bytesPerRow, rows)) return -1;
    return EFD_bit_check(image, x, y, bytesPerRow, rows);
}

int EFD_Data_write_pbm(const char* path, const uint8_t* raster, int width, int height) {
    return writeDump(path, "P4", raster, width, height, 256, 0) == 1 ? 1 : 0;
}

int EFD_Data_write_pgm(const char* path, const uint8_t* raster, int width, int height, int levels) {
    return writeDump(path, "P5", raster, width, height, levels, 1) == 1 ? 1 : 0;
}

int EFD_Data_write_ppm(const char* path, const uint8_t* raster, int width, int height, int levels) {
    return writeDump(path, "P6", raster, width, height, levels, 3) == 1 ? 1 : 0;
}

int EP_Data_write_pbm(const char* path, const uint8_t* raster, int width, int height) {
    return writeDump(path, "P4", raster, width, height, 256, 0) == 1 ? 0 : 5;
}

int EP_Data_write_pgm(const char* path, const uint8_t* raster, int width, int height, int levels) {
    int r = writeDump(path, "P5", raster, width, height, levels, 1);
    // The level error must stay apart from the file error here, whereas the EFD_ writers fold both
    // into 0.
    return r == 1 ? 0 : r < 0 ? 13 : 5;
}

int EP_Data_write_ppm(const char* path, const uint8_t* raster, int width, int height, int levels) {
    int r = writeDump(path, "P6", raster, width, height, levels, 3);
    return r == 1 ? 0 : r < 0 ? 13 : 5;
}

int EFD_Data_read_pbm(const char* path, uint8_t** raster, int* width, int* height, int* rowBytes) {
    return readDump(path, "P4", 4, 256, raster, width, height, rowBytes);
}

int EFD_Data_read_pgm(const char* path, int levels, uint8_t** raster, int* width, int* height) {
    return readDump(path, "P5", 5, levels, raster, width, height, nullptr);
}

int EFD_Data_read_ppm(const char* path, int levels, uint8_t** raster, int* width, int* height) {
    return readDump(path, "P6", 6, levels, raster, width, height, nullptr);
}

int Restore_binary_image(uint8_t* image, int bytesPerRow, int rows, const EFD_BAND* bands) {
    if (!image || !bands || bytesPerRow <= 0 || rows <= 0) return 0;
    const int columns = bytesPerRow * 8;
    auto isBlack = [&](int x, int y) { return y >= 0 && y < rows && black(image, x, y, bytesPerRow); };
    for (int b = 0; b < 16 && bands[b].bottom > 0; ++b) {
        const int top = bands[b].top, bottom = bands[b].bottom;
        // A negative top turns into a huge unsigned value, so this one test rejects both a
        // negative top and a top below the bottom. Bands handled before it stay restored.
        if (uint32_t(top) > uint32_t(bottom)) return 0;
        if (bottom - top <= 1 || top >= rows) continue;
        for (int x = 0; x < columns; ++x) {
            int from = 0, to = -1;
            // A column is mended when it is black on both sides of the gap. For a band 10..14,
            // black at rows 10 and 14 fills 11..13; if row 14 is white but row 15 is black, rows
            // 10..14 are filled.
            if (isBlack(x, top) && isBlack(x, bottom)) {
                from = top + 1;
                to = bottom - 1;
            } else if (isBlack(x, top) && bottom + 1 < rows && isBlack(x, bottom + 1)) {
                from = top;
                to = bottom;
            } else {
                continue;
            }
            // Rows 0 and 1 are never filled, so a column whose fill would start there is left as
            // it is.
            if (from < 2 || from > to) continue;
            for (int y = from; y <= to; ++y) {
                if (y >= rows - 1) return 0;
                EFD_bit_on(image, x, y, bytesPerRow, rows);
            }
        }
    }
    return 1;
}

int Restore_binary_image_demo(const uint8_t* colour, int width, int height, uint8_t* image, int bytesPerRow,
                              int rows) {
    if (!colour || !image || width <= 0 || height <= 0 || rows <= 0) return 0;
    if (int64_t(bytesPerRow) * 8 < width) return 0;
    const int last = std::min(rows, height);
    for (int y = 0; y < last; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = colour + (size_t(y) * size_t(width) + size_t(x)) * 3;
            int b0 = p[0], b1 = p[1], b2 = p[2];
            // Dark means a channel sum of at most 425, colourless means that no two channels
            // differ by 25 or more. 140, 140, 140 (sum 420) is set; 100, 110, 130 is not, since
            // the outer two differ by 30. White results are not written, so black pixels already
            // in the image stay.
            if (b0 + b1 + b2 <= 425 && std::abs(b0 - b1) < 25 && std::abs(b1 - b2) < 25 &&
                std::abs(b2 - b0) < 25)
                EFD_bit_on(image, x, y, bytesPerRow, rows);
        }
    // Lone pixels are judged on the image as it stands before this pass clears anything.
    const size_t bytes = size_t(bytesPerRow) * size_t(rows);
    auto* before = static_cast<uint8_t*>(GR_MALLOC(bytes));
    if (!before) return 0;
    memcpy(before, image, bytes);
    auto was = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < bytesPerRow * 8 && y < rows && black(before, x, y, bytesPerRow);
    };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < bytesPerRow * 8; ++x) {
            if (!black(before, x, y, bytesPerRow)) continue;
            // The margin is five rows at the top and four at the bottom, four columns at the left
            // and four at the right. The right edge is measured from width, so padding bits beyond
            // it are cleared as well.
            bool margin = y <= 4 || y >= rows - 4 || x <= 3 || x >= width - 4;
            bool lone = true;
            for (int dy = -1; dy <= 1 && lone; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && was(x + dx, y + dy)) {
                        lone = false;
                        break;
                    }
            if (margin || lone) EFD_bit_off(image, x, y, bytesPerRow, rows);
        }
    GR_FREE(before);
    return 1;
}

int LinearOrErosionForLimitedRegion(int mode, uint8_t* image, int width, int bytesPerRow, int rows, int x0,
                                    int y0, int x1, int y1, const int32_t params[6]) {
    if (!image || !params || width <= 0 || bytesPerRow <= 0 || rows <= 0) return 0;
    // A run has to be longer than the first window to count. With limits 1 and 5, T is 6, and a
    // run of 7 needs the centre and all six steps black.
    const int T = params[0] + params[1];
    if (T <= 0) return 0;
    const int columns = bytesPerRow * 8;
    const size_t bytes = size_t(bytesPerRow) * size_t(rows);
    auto* copy = static_cast<uint8_t*>(GR_MALLOC(bytes));
    // One spare entry keeps map[x + 1] in range. An entry holds the direction plus one, and 0
    // stands for no stroke at that column.
    auto* map = static_cast<uint8_t*>(GR_CALLOC(size_t(std::max(width, columns)) + 1, 1));
    auto done = [&](int result) {
        GR_FREE(copy);
        GR_FREE(map);
        return result;
    };
    if (!copy || !map) return done(0);
    // All measuring reads this copy, because the loop below erases the image column by column and
    // would otherwise destroy the strokes that later columns need.
    memcpy(copy, image, bytes);
    // r is the direction across the ruled line and mode - 1 the one along it. The latter is not
    // measured, as the ruled line itself would give the longest run: mode 1 skips horizontal and
    // prefers vertical.
    const int r = mode == 1 ? 2 : 0;
    const int unmeasured = mode - 1;
    const int h = (y0 + y1) / 2;
    const int top = std::max(y0, 0), bottom = std::min(y1, rows - 1);

    for (int x = x0; x <= x1; ++x) {
        if (x0 < 0 || x >= columns) return done(0);
        for (int y = top; y <= bottom; ++y)
            EFD_bit_off(image, x, y, bytesPerRow, rows);
        if (y0 + y1 < -1 || h >= rows) return done(0);
        EFD_bit_off(image, x, h, bytesPerRow, rows);
        int L[4] = {0, 0, 0, 0};
        const bool centre = black(copy, x, h, bytesPerRow);
        for (int k = 0; k < 4; ++k) {
            if (k == unmeasured || !centre) continue;
            // Three windows are tried through the centre pixel, each with its own forward and
            // backward limit, and the longest run is kept. Uneven windows let a stroke count that
            // reaches far on one side of the line but hardly crosses to the other.
            for (int w = 0; w < 3; ++w) {
                int c = 1;
                for (int sign = 1; sign >= -1; sign -= 2) {
                    const int limit = sign > 0 ? params[2 * w] : params[2 * w + 1];
                    int px = x, py = h;
                    for (int s = 0; s < limit; ++s) {
                        px = wrap(px + sign * kErodeDx[k], width);
                        py = wrap(py + sign * kErodeDy[k], rows);
                        if (px >= columns) return done(0);
                        if (!black(copy, px, py, bytesPerRow)) break;
                        ++c;
                    }
                }
                L[k] = std::max(L[k], c);
            }
        }
        int best = r, M = L[r];
        // The crossing direction wins when its run is long enough. Otherwise a slanted one may
        // replace it, unless both diagonals are equal and so give no preference. The scan stops at
        // the first longer run, so the order of k matters.
        if (M <= T && L[1] != L[3]) {
            for (int k = 0; k < 4; ++k)
                if (L[k] > M) {
                    best = k;
                    M = L[k];
                    break;
                }
        }
        if (M > T) map[x] = uint8_t(best + 1);
    }

    for (int x = x0 + 1; x <= x1 - 1; ++x) {
        const int t = map[x - 1], u = map[x], v = map[x + 1];
        // Evens out a column that disagrees with both neighbours, unless it holds the crossing
        // direction: 2, 4, 2 becomes 2, 2, 2 and 2, 4, 0 becomes 2, 0, 0. A gap 2, 0, 2 is closed
        // too. The pass works in place, so the left neighbour is already the corrected one.
        if (t != u && u != r + 1 && u != v) map[x] = uint8_t(t == v ? t : 0);
    }

    const int h2 = h + 1;
    // Brings back a pixel if it was black in the copy and lies in the erased rectangle, so the
    // walks below can never add ink that was not there before.
    auto restore = [&](int px, int py) {
        if (px >= x0 && px <= x1 && py >= top && py <= bottom && inside(px, py, bytesPerRow, rows) &&
            black(copy, px, py, bytesPerRow))
            EFD_bit_on(image, px, py, bytesPerRow, rows);
    };
    // The outermost columns x0 and x1 serve as neighbours but start no walk of their own. The
    // walks use the limits of the middle window plus one step.
    for (int x = x0 + 1; x <= x1 - 1; ++x) {
        const int d = map[x];
        if (d == 0) continue;
        const int dx = kErodeDx[d - 1], dy = kErodeDy[d - 1];
        for (int s = 1; s <= params[2] + 1; ++s)
            restore(x + s * dx, h2 + s * dy);
        for (int s = 1; s <= params[3] + 1; ++s)
            restore(x - s * dx, h2 - s * dy);
        if (x >= 0 && x < columns && y0 + y1 >= -3 && h2 < rows && h2 >= 0 && black(copy, x, h2, bytesPerRow))
            EFD_bit_on(image, x, h2, bytesPerRow, rows);
    }
    return done(1);
}

int RuledLineErode(uint8_t* image, int width, int bytesPerRow, int rows, int, int horizontalCount,
                   const int32_t (*horizontal)[4], int verticalCount, const int32_t (*vertical)[4],
                   const EFD_TEXTLINE* lines, int lineIndex) {
    if (!image || !lines || lineIndex < 0) return 0;
    if ((horizontalCount > 0 && !horizontal) || (verticalCount > 0 && !vertical)) return 0;
    // The number of lines is not passed in, so the caller must keep lineIndex within the array.
    const EFD_TEXTLINE& line = lines[lineIndex];
    const int H = line.bottom - line.top + 1;
    // Splits the text line into thirds: rows 10..39 give H = 30 and a middle of 20..29. A ruled
    // line centred there runs through the strokes and is eroded; one outside it is handled by
    // leaving out the points near it.
    const int thirdTop = line.top + H / 3, thirdBottom = line.bottom - H / 3;
    auto centre = [&](int i) { return int(std::trunc((horizontal[i][0] + horizontal[i][1]) * 0.5 + 0.5)); };
    auto inMiddle = [&](int i) { return centre(i) >= thirdTop && centre(i) <= thirdBottom; };

    // Drawing has to come before the erosion, which measures strokes in the image. Points within
    // one pixel of an outer horizontal or a valid vertical ruled line are left out; those on a
    // middle line are drawn.
    for (int e = 0; e < line.count; ++e) {
        const EFD_POINT p = line.elements[e];
        bool skip = false;
        if (line.kind & 2)
            for (int i = 0; i < horizontalCount && !skip; ++i)
                skip = !inMiddle(i) && p.y >= horizontal[i][0] - 1 && p.y <= horizontal[i][1] + 1;
        if (line.kind & 1)
            for (int i = 0; i < verticalCount && !skip; ++i)
                skip = vertical[i][3] != -1 && p.x >= vertical[i][0] - 1 && p.x <= vertical[i][1] + 1;
        if (skip) continue;
        if (!EP_bit_on(image, p.x, p.y, bytesPerRow, rows)) return 0;
    }

    for (int i = 0; i < horizontalCount; ++i) {
        if (!inMiddle(i)) continue;
        const int top = horizontal[i][0], bottom = horizontal[i][1];
        const int l = bottom - top >= 3 ? bottom - top : 2;
        // The three windows all add up to 2l + 2 steps, so the same threshold suits each. For a
        // line on rows 20..22, l is 2, the limits are 1/5, 3/3 and 5/1, and rows 19..23 are
        // erased, one more on either side.
        const int32_t params[6] = {1, 2 * l + 1, l + 1, l + 1, 2 * l + 1, 1};
        const int y0 = std::min(std::max(top, 1), rows) - 1;
        if (!LinearOrErosionForLimitedRegion(1, image, width, bytesPerRow, rows, line.left, y0, line.right,
                                             bottom + 1, params))
            return 0;
    }
    return 1;
}

int EP_Check_param(const EP_PARAM* p) {
    if (!p) return 0;
    // A NaN in field2 fails the comparison and is rejected. field4 and field6 are unsigned, so a
    // negative number stored in them becomes huge and fails the upper bound.
    return p->field1 >= 1 && p->field1 <= 100 && std::fabs(p->field2) <= 0.99999f && p->field3 >= 1 &&
                   p->field3 <= 255 && p->field4 <= 254 && p->field5 >= 1 && p->field5 <= 255 && p->field6 < 7
               ? 1
               : 0;
}

GR_END_C
