// Text direction of an area: nine sampled windows vote by the blank rows or columns between the
// character-sized components they hold.

#include "qv/bitmap/Skew.h"

#include <algorithm>
#include <new>
#include <vector>

// Decides whether the text in an area of a 1-bit page runs in rows or in columns. mojiretu_no_muki
// shrinks the page and, in each window, labels the components, lets sentaku zero the label of
// boxes that are too large or lie inside another, and projects the rest through xr_hist and
// yr_hist for yoko_or_tate to compare. The rects arrays are read from index 1, and a label of 0
// means dropped in all the helpers. The two histograms are indexed by page coordinates and shared
// by the windows, so they are cleared before each one.
void sentaku(KRECT* rects, long count, int t) {
    for (long i = 1; i <= count; ++i) {
        KRECT& r = rects[i];
        const int w = r.x2 - r.x1, h = r.y2 - r.y1;
        if ((w >= 130 * t / 100 && h >= 130 * t / 100) || w >= 3 * t || h >= 3 * t) r.label = 0;
    }
    for (long i = 1; i <= count; ++i) {
        if (rects[i].label == 0) continue;
        const KRECT& o = rects[i];
        for (long j = 1; j <= count; ++j) {
            KRECT& in = rects[j];
            if (j == i || in.label == 0) continue;
            if (in.x1 >= o.x1 && in.y1 >= o.y1 && in.x2 <= o.x2 && in.y2 <= o.y2) in.label = 0;
        }
    }
}

void xr_hist(uint16_t* cols, const KRECT* rects, long count) {
    for (long i = 1; i <= count; ++i) {
        const KRECT& r = rects[i];
        if (r.label == 0) continue;
        for (int x = r.x1; x <= r.x2; ++x)
            cols[x] = static_cast<uint16_t>(cols[x] + (r.y2 - r.y1 + 1));
    }
}

void yr_hist(uint16_t* rows, const KRECT* rects, long count) {
    for (long i = 1; i <= count; ++i) {
        const KRECT& r = rects[i];
        if (r.label == 0) continue;
        for (int y = r.y1; y <= r.y2; ++y)
            rows[y] = static_cast<uint16_t>(rows[y] + (r.x2 - r.x1 + 1));
    }
}

int yoko_or_tate(const uint16_t* cols, const uint16_t* rows, const ARECT& win, int t) {
    // The window is cut into cells of 2t and a cell counts once however many blanks it holds, so
    // one wide margin can't outweigh many line gaps. At 300 dpi t is 22, so a 300-pixel window has
    // 7 cells of up to 44.
    const int c = std::max(1, 2 * t);
    auto gaps = [c](const uint16_t* h, int from, int n) {
        int runs = 0;
        for (int s = 0; s < n; s += c) {
            const int e = std::min(n, s + c);
            for (int i = s; i < e; ++i)
                if (h[from + i] == 0) {
                    ++runs;
                    break;
                }
        }
        return runs;
    };
    const int colGaps = gaps(cols, win.x, win.w);
    const int rowGaps = gaps(rows, win.y, win.h);
    // Lines running across leave blank rows between them, hence 1 for horizontal and 2 for
    // vertical; a tie casts no vote.
    if (rowGaps > colGaps) return 1;
    if (colGaps > rowGaps) return 2;
    return 0;
}

int mojiretu_no_muki(const ABITMAP* page, const int* area, int dpi) {
    if (!page || !area || dpi < 1) return -1;
    CABitmap src;
    src.set(*page);
    const int f = dpi <= 300 ? 2 : 4;
    const int r = dpi / f;
    // At 300 dpi f is 2, r is 150 and t is 22, so sentaku drops boxes measuring 28 or more both
    // ways, or 66 or more in one.
    const int t = r * 60 / 400;
    CABitmap small;
    const int sr = small.n_small(src, f, 1);
    if (sr < 0) return sr;
    const int x = area[0] / f, y = area[1] / f, w = area[2] / f, h = area[3] / f;
    try {
        std::vector<uint16_t> cols(static_cast<size_t>(small.m_width)),
            rows(static_cast<size_t>(small.m_height));
        auto vote = [&](const int xs[3], const int ys[3], long* total, int& horizontal,
                        int& vertical) -> int {
            for (int j = 0; j < 3; ++j) {
                for (int i = 0; i < 3; ++i) {
                    ARECT win{xs[i], ys[j], 2 * r, 2 * r};
                    small.clip(win);
                    if (win.w <= 0 || win.h <= 0) continue;
                    CLbl_data lab;
                    const ARECT2 a{win.x, win.y, win.x + win.w - 1, win.y + win.h - 1};
                    if (lbl_main2(small, &lab, a) != 0) return -1;
                    // Counted before sentaku filters the boxes, so specks and large shapes add to
                    // the total too.
                    if (total && *total < 10000) *total += lab.count;
                    sentaku(lab.rects, static_cast<long>(lab.count), t);
                    std::fill(cols.begin(), cols.end(), 0);
                    std::fill(rows.begin(), rows.end(), 0);
                    xr_hist(cols.data(), lab.rects, static_cast<long>(lab.count));
                    yr_hist(rows.data(), lab.rects, static_cast<long>(lab.count));
                    const int v = yoko_or_tate(cols.data(), rows.data(), win, t);
                    if (v == 1)
                        ++horizontal;
                    else if (v == 2)
                        ++vertical;
                }
            }
            return 0;
        };
        const int xs1[3] = {x + w * 15 / 100, x + w / 2 - r, x + w * 85 / 100 - 2 * r};
        const int ys1[3] = {y + h * 15 / 100, y + h / 2 - r, y + h * 85 / 100 - 2 * r};
        long total = 0;
        int hv = 0, vv = 0;
        if (vote(xs1, ys1, &total, hv, vv) != 0) return -1;
        if (hv > vv) return 1;
        if (vv > hv) return 2;
        // A tie with 50 or more components is final. With fewer, the windows may have missed the
        // text, so a second round moves the outer ones nearer the edges: for w = 1000 and r = 150
        // the left sides go from 150, 350, 550 to 20, 350, 680.
        if (total > 49) return 3;
        const int xs2[3] = {x + w * 2 / 100, x + w / 2 - r, x + w * 98 / 100 - 2 * r};
        const int ys2[3] = {y + h * 2 / 100, y + h / 2 - r, y + h * 98 / 100 - 2 * r};
        hv = vv = 0;
        if (vote(xs2, ys2, nullptr, hv, vv) != 0) return -1;
        if (hv > vv) return 1;
        if (vv > hv) return 2;
        return 3;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}
