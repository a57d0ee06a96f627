#include "tables/sel/Tracing.h"

#include "tables/sel/SelSupport.h"

#include <algorithm>

namespace {

bool black(const uint8_t* image, int rowBytes, int x, int y) {
    return x >= 0 && y >= 0 && x < rowBytes * 8 && (SIZEY <= 0 || y < SIZEY) &&
           ((image[size_t(y) * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1);
}

} // namespace

int S_yoko_tsk(int startX, int endX, int startY, int lowY, int highY, int* outX, int* outY, int d, int g,
               const uint8_t* image, int rowBytes) {
    if (d != 1 && d != -1) d = 1;
    auto before = [&](int x) { return d > 0 ? x < endX : x > endX; };
    if (!before(startX)) {
        *outX = startX, *outY = startY;
        return startX;
    }
    const int lastRow = SIZEY > 0 ? SIZEY - 1 : highY;
    int x = startX, y = startY, h = 0;
    bool forked = false, saved = false;
    int forkX = 0, forkY = 0, savedX = 0, savedY = 0;
    while (before(x)) {
        if (black(image, rowBytes, x, y)) {
            h = 0;
        } else {
            const bool up = black(image, rowBytes, x, y - 1);
            const bool down = y < lastRow && black(image, rowBytes, x, y + 1);
            if (up && down) forked = true, forkX = x, forkY = y;
            bool stop = false;
            if (y > lowY && y != 0 && up) {
                --y, h = 0;
            } else if (down && y < std::min(highY, lastRow)) {
                ++y, h = 0;
            } else if (y < lowY || y > highY) {
                stop = true;
            } else if (h < g) {
                ++h;
            } else {
                stop = true;
            }
            if (stop) {
                if (!forked) break;
                // Walk the lower branch from the fork.
                saved = true, savedX = x, savedY = y;
                x = forkX, y = forkY + 1, h = 0;
                forked = false;
                continue;
            }
        }
        x += d;
    }
    if (saved && savedX != 0 && savedY != 0 && (d > 0 ? x < savedX : x > savedX)) x = savedX, y = savedY, h = 1;
    *outX = x - h * d;
    *outY = y;
    return *outX;
}

int S_yoko_tsk_no_lmt(int count, YOKO_LINE* lines, int* lengthSum, int* driftSum, const uint8_t* image,
                      int rowBytes, const LB32* area) {
    *lengthSum = *driftSum = 0;
    for (int i = 0; i < count; ++i) {
        YOKO_LINE& l = lines[i];
        int x = 0, y = 0;
        S_yoko_tsk(l.x_right, int(area->xe), l.y_right, l.ymin, l.ymax, &x, &y, +1, KASURE_WAKU, image, rowBytes);
        l.x_right = l.xmax = x, l.y_right = y;
        S_yoko_tsk(l.x_left, int(area->xs), l.y_left, l.ymin, l.ymax, &x, &y, -1, KASURE_WAKU, image, rowBytes);
        l.x_left = l.xmin = x, l.y_left = y;
        *lengthSum += l.x_right - l.x_left;
        *driftSum += l.y_left - l.y_right;
    }
    return 0;
}

int S_tate_tsk_no_lmt(int a, int count, TATE_LINE* lines, const uint8_t* image, int rowBytes, const LB32* area) {
    for (int i = 0; i < count; ++i) {
        TATE_LINE& l = lines[i];
        int x = 0, y = 0;
        S_tate_tsk(l.xmin, l.xmax, l.x_bottom, l.y_bottom, std::min(l.y_bottom + 4 * a, int(area->ye)), +1, &x, &y,
                   KASURE_WAKU, image, rowBytes);
        l.x_bottom = x, l.y_bottom = l.ymax = y;
        S_tate_tsk(l.xmin, l.xmax, l.x_top, l.y_top, std::max(l.y_top - 4 * a, int(area->ys)), -1, &x, &y,
                   KASURE_WAKU, image, rowBytes);
        l.x_top = x, l.y_top = l.ymin = y;
    }
    return 0;
}
