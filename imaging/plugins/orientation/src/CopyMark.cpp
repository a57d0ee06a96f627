// Copy-mark removal: a printed copy mark expected in a page corner is cancelled by inverting the pixels
// of the unit's own copy of the mark where the settings place it.
#include "Binarization.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

namespace zarn {

namespace {

// One byte per pixel makes a variant 76 * 160 = 12160 bytes; the quarter turns fill the same
// number of bytes with rows and columns exchanged.
constexpr int kMarkRows = 76, kMarkCols = 160, kMarkBytes = kMarkRows * kMarkCols;

// The upright mark: a rounded frame with the word Copy in block letters.
std::vector<uint8_t> UprightMark() {
    // Pixels are 0 or 1, and MergeCopyMark tests for exactly 1. The box helper includes both end
    // coordinates, so rows 0 to 3 give a bar four pixels thick.
    std::vector<uint8_t> m(size_t(kMarkBytes), 0);
    auto box = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                m[size_t(y * kMarkCols + x)] = 1;
    };
    box(6, 0, kMarkCols - 7, 3);
    box(6, kMarkRows - 4, kMarkCols - 7, kMarkRows - 1);
    box(0, 6, 3, kMarkRows - 7);
    box(kMarkCols - 4, 6, kMarkCols - 1, kMarkRows - 7);
    for (int k = 0; k < 6; ++k) { // rounded corners
        box(6 - k, k, 6 - k + 2, k + 1);
        box(kMarkCols - 9 + k, k, kMarkCols - 7 + k, k + 1);
        box(6 - k, kMarkRows - 2 - k, 6 - k + 2, kMarkRows - 1 - k);
        box(kMarkCols - 9 + k, kMarkRows - 2 - k, kMarkCols - 7 + k, kMarkRows - 1 - k);
    }
    const int top = 18, bottom = 57;
    box(18, top, 23, bottom), box(18, top, 44, top + 5), box(18, bottom - 5, 44, bottom); // C
    box(52, 30, 57, bottom), box(75, 30, 80, bottom), box(52, 30, 80, 35),
        box(52, bottom - 5, 80, bottom);                                                        // o
    box(88, 30, 93, 67), box(111, 30, 116, 47), box(88, 30, 116, 35), box(88, 42, 116, 47);     // p
    box(124, 30, 129, 47), box(147, 30, 152, 67), box(124, 42, 152, 47), box(128, 62, 152, 67); // y
    return m;
}

// The four byte variants: upright, a quarter turn, a half turn, three quarters.
const std::vector<uint8_t>& ByteMarks() {
    // Built once on first use, an initialisation the language makes thread-safe. Afterwards the
    // vector is only read, so pointers into it stay valid until the program exits.
    static const std::vector<uint8_t> marks = [] {
        const std::vector<uint8_t> up = UprightMark();
        std::vector<uint8_t> all(size_t(kMarkBytes) * 4);
        for (int y = 0; y < kMarkRows; ++y)
            for (int x = 0; x < kMarkCols; ++x) {
                const uint8_t v = up[size_t(y * kMarkCols + x)];
                all[size_t(y * kMarkCols + x)] = v;
                // turned clockwise: 160 rows x 76 columns
                all[size_t(kMarkBytes) + size_t(x * kMarkRows + (kMarkRows - 1 - y))] = v;
                all[size_t(kMarkBytes) * 2 + size_t((kMarkRows - 1 - y) * kMarkCols + (kMarkCols - 1 - x))] =
                    v;
                // The counter-clockwise quarter turn: the upright top left pixel lands in the last
                // row, first column, whereas the clockwise turn above puts it in the first row,
                // last column.
                all[size_t(kMarkBytes) * 3 + size_t((kMarkCols - 1 - x) * kMarkRows + y)] = v;
            }
        return all;
    }();
    return marks;
}

} // namespace

// The variant must be 0 to 3, as there is no range check. The pointer belongs to the shared table
// and must not be freed.
const uint8_t* CopyMarkVariant(int variant) {
    return ByteMarks().data() + size_t(variant) * size_t(kMarkBytes);
}

// Works in place: offsets and margins go in as lengths and come out as pixels, so fill the
// structure afresh before each call. A return of -1 means that no mark is to be placed, and the
// coordinates are then not usable.
int GetCopyMarkArea(CopyMarkArea& a, int height, int width, int orientation, int mode) {
    a.rows = kMarkRows, a.cols = kMarkCols, a.sizeIndex = 1;
    a.x1 = 0, a.y1 = 0, a.x2 = width - 1, a.y2 = height - 1;
    a.variant = 0;
    if (mode == 999) return -1;
    const int R = a.resolution;
    if (R <= 150)
        a.rows = 38, a.cols = 80, a.sizeIndex = 0;
    else if (R <= 300)
        a.rows = 76, a.cols = 160, a.sizeIndex = 1;
    else
        a.rows = 152, a.cols = 320, a.sizeIndex = 2;
    // Offsets count tenths of a millimetre, hence the division by 254. A missing offset becomes
    // 50, or 5 mm, which at 300 dots per inch is 300 * 50 / 254 = 59 pixels.
    const int offX = a.offsetX <= 0 ? 50 : a.offsetX, offY = a.offsetY < 1 ? 50 : a.offsetY;
    int X = R * offX / 254, Y = R * offY / 254;
    if (a.marginAdjust == 1) {
        // -3810 is the first product that the rounding below turns into a negative pixel margin:
        // -3810 / 254 = -15, plus 5 is -10, divided by 10 is -1. One such margin switches the
        // adjustment off for all four.
        for (int m : a.margins)
            if (R * m < -3809) a.marginAdjust = 0;
    }
    if (a.marginAdjust == 1) {
        // Margins are in hundredths of a millimetre and are rounded to pixels: 500 at 300 dots per
        // inch gives 590, then 595 / 10 = 59.
        for (int& m : a.margins)
            m = (R * m / 254 + 5) / 10;
        int& top = a.margins[0];
        int& bottom = a.margins[1];
        int& left = a.margins[2];
        int& right = a.margins[3];
        // Margins that leave no room are made impossible to satisfy, so on an upright page the
        // fitting at the end returns -1.
        if (top + bottom >= height) top = height, bottom = 0;
        if (left + right >= width) left = width, right = 0;
    }
    if (orientation == 2 || orientation == 4) {
        std::swap(a.rows, a.cols);
        std::swap(X, Y);
    }
    a.offsetX = X, a.offsetY = Y;
    if (a.rows >= height || a.cols >= width) return -1;
    const int md = mode >= 0 && mode <= 3 ? mode : 0;
    int u = 0;
    switch (orientation) {
    case 2:
        u = md, a.variant = 3;
        break;
    case 4:
        u = 4 + md, a.variant = 1;
        break;
    case 3:
        u = 8 + md, a.variant = 2;
        break;
    default:
        u = 12 + md, a.variant = 0;
        break;
    }
    const int r = a.rows, k = a.cols, W = width, H = height;
    auto right = [&] { a.x1 = W - 1 - X - k + 1, a.x2 = W - 1 - X; };
    auto left = [&] { a.x1 = X, a.x2 = X + k - 1; };
    auto topSide = [&] { a.y1 = Y, a.y2 = Y + r - 1; };
    auto bottomSide = [&] { a.y1 = H - 1 - Y - r + 1, a.y2 = H - 1 - Y; };
    // The mode names a corner of the upright page and the orientation turns it. Mode 0 is bottom
    // right when upright (12), top right for orientation 2 (0), bottom left for 4 (4) and top left
    // for 3 (8).
    switch (u) {
    case 0:
    case 6:
    case 9:
    case 15:
        right(), topSide();
        break;
    case 1:
    case 7:
    case 10:
    case 12:
        right(), bottomSide();
        break;
    case 3:
    case 5:
    case 8:
    case 14:
        left(), topSide();
        break;
    default:
        left(), bottomSide();
        break;
    }
    if (a.x1 < 0 || a.y1 < 0 || a.x2 >= W || a.y2 >= H) return -1;
    if (a.marginAdjust == 1) {
        static constexpr int kOrder[5][4] = {
            {0, 1, 2, 3}, {0, 1, 2, 3}, {3, 2, 0, 1}, {1, 0, 3, 2}, {2, 3, 1, 0}};
        // Each row of the table lists which stored margin now lies at the top, bottom, left and
        // right of the turned page.
        const int o = orientation >= 1 && orientation <= 4 ? orientation : 1;
        const int top = a.margins[kOrder[o][0]], bottom = a.margins[kOrder[o][1]];
        const int leftM = a.margins[kOrder[o][2]], rightM = a.margins[kOrder[o][3]];
        // A mark reaching into a margin is moved just far enough to clear it, keeping its size; if
        // it then runs into the opposite margin, there is no valid place.
        if (a.y1 < top) {
            a.y1 = top, a.y2 = top + r - 1;
            if (a.y2 > H - 1 - bottom) return -1;
        } else if (a.y2 > H - 1 - bottom) {
            a.y2 = H - 1 - bottom, a.y1 = a.y2 - r + 1;
            if (a.y1 < top) return -1;
        }
        if (a.x1 < leftM) {
            a.x1 = leftM, a.x2 = leftM + k - 1;
            if (a.x2 > W - 1 - rightM) return -1;
        } else if (a.x2 > W - 1 - rightM) {
            a.x2 = W - 1 - rightM, a.x1 = a.x2 - k + 1;
            if (a.x1 < leftM) return -1;
        }
    }
    return 0;
}

// Returns -1 with the image untouched when no area fits. Because pixels are inverted rather than
// cleared, a second call with the same settings on a 0/1 image puts the mark back.
int MergeCopyMark(uint8_t* image, int height, int width, const int32_t* params) {
    CopyMarkArea a;
    a.resolution = params[16];
    a.offsetX = params[21], a.offsetY = params[22];
    a.marginAdjust = params[26];
    for (int i = 0; i < 4; ++i)
        a.margins[size_t(i)] = params[27 + i];
    if (GetCopyMarkArea(a, height, width, params[23], params[20]) != 0) return -1;
    const uint8_t* mark = CopyMarkVariant(a.variant);
    // The row length of the stored variant, which is 76 for the quarter turns whatever size is
    // being drawn.
    const int markCols = a.variant == 1 || a.variant == 3 ? kMarkRows : kMarkCols;
    for (int y = a.y1; y <= a.y2; ++y)
        for (int x = a.x1; x <= a.x2; ++x) {
            const int my = y - a.y1, mx = x - a.x1;
            int sy = my, sx = mx;
            // The stored mark has only the middle size: the small one takes every second pixel
            // (row 37 reads row 74), the large one repeats each pixel twice (row 151 reads row
            // 75).
            if (a.sizeIndex == 0) sy = 2 * my, sx = 2 * mx;
            if (a.sizeIndex == 2) sy = my / 2, sx = mx / 2;
            if (mark[size_t(sy) * size_t(markCols) + size_t(sx)] == 1) {
                uint8_t& p = image[size_t(y) * size_t(width) + size_t(x)];
                p = p == 0 ? 1 : 0;
            }
        }
    return 0;
}

} // namespace zarn
