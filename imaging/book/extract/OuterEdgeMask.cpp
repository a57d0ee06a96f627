// The outer edge mask: where the mat's colour ends, seen from the mat's side, as a binary map, and the
// masks along the page outline's segments built from it.
#include "OuterEdgeMask.h"
#include "CornerSearch.h"
#include "Frame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dewarp {

// Finds where a background colour stops along a page outline and turns that into masks with 0 on
// an edge and 255 elsewhere. get_directional_edge is the core: it blurs a colour patch, measures
// each pixel's distance from the background colour and looks outward in one direction for
// background. get_mask_2_points applies it to the rectangle get_path_area lays around one segment,
// and get_boundary_mask does so for four segments on a resized image before scaling the mask to
// full size. Some buffers are overwritten on the way: the patch by the blur, the distance map by
// its binary form. stretch_image is a separate in-place contrast stretch.
int get_bk_dis_map(const unsigned char* image, int width, int height, const int bk[3], unsigned char* map) {
    LibdewarpProfile profile("get_bk_dis_map");
    const size_t n = size_t(width) * height;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* p = image + 3 * i;
        const int m = std::max({std::abs(p[0] - bk[0]), std::abs(p[1] - bk[1]), std::abs(p[2] - bk[2])});
        // Tripling spreads small differences over the byte range; 85 is the last one that fits, as
        // 3 * 85 = 255, and larger ones saturate.
        map[i] = uint8_t(m > 85 ? 255 : 3 * m);
    }
    return kDone;
}

void vertical_edge_map(const unsigned char* src, int w, int h, unsigned char* out, bool up) {
    std::memset(out, 255, size_t(w) * h);
    // The range keeps the neighbour row inside the image and leaves the two outermost rows
    // unmarked: looking up starts at row 2, looking down ends at h - 3. With h below 3 nothing is
    // marked.
    const int r0 = up ? 2 : 0, r1 = up ? h - 1 : h - 3;
    for (int y = r0; y <= r1; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char v = src[size_t(y) * w + x], nb = src[size_t(up ? y - 1 : y + 1) * w + x];
            if (v != 255 && nb != 0) out[size_t(y) * w + x] = 0;
        }
}

// Column counterpart of vertical_edge_map: a pixel becomes 0 when it is not 255 itself and its
// neighbour on the chosen side is not 0. The two outermost columns on that side stay 255.
void horizontal_edge_map(const unsigned char* src, int w, int h, unsigned char* out, bool left) {
    std::memset(out, 255, size_t(w) * h);
    const int c0 = left ? 2 : 0, c1 = left ? w - 1 : w - 3;
    for (int y = 0; y < h; ++y)
        for (int x = c0; x <= c1; ++x) {
            const unsigned char v = src[size_t(y) * w + x], nb = src[size_t(y) * w + (left ? x - 1 : x + 1)];
            if (v != 255 && nb != 0) out[size_t(y) * w + x] = 0;
        }
}

// Scores each pixel by the pixels beyond it in direction dir, not by its own value, so a high
// score means that background lies outward. The scores are binarised back into map, which no
// longer holds distances afterwards, and the edge is taken where that binary map changes between a
// pixel and its outward neighbour.
int get_directional_bk_edge(unsigned char* map, int w, int h, unsigned char* out, int dir) {
    LibdewarpProfile profile("get_directional_bk_edge");
    // K is tripled to match the distances in map, which get_bk_dis_map also triples. K and D must
    // both be positive, because their product E is a divisor below.
    const int W = iniInt("OEM_DIR_BK_EDG_W"), D = iniInt("OEM_BOU_MSK_MIN_DIS_DIF"),
              K = 3 * iniInt("OEM_BOU_MSK_MAX_DIS_MAP");
    const int64_t E = int64_t(K) * D;
    // The scores need their own buffer: neighbouring pixels still have to read raw distances from
    // map.
    std::vector<unsigned char> value(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int g = 0, f = 255, n = 0;
            for (int k = 1; k <= W; ++k) {
                int xx = x, yy = y;
                if (dir == 0) yy = y - k;
                if (dir == 1) yy = y + k;
                if (dir == 2) xx = x - k;
                if (dir == 3) xx = x + k;
                // Near the border the window is simply shorter. A pixel on the border itself has
                // no window and keeps the score 255, as if background lay outside the image.
                if (xx < 0 || yy < 0 || xx >= w || yy >= h) break;
                const int v = map[size_t(yy) * w + xx];
                g = std::max(g, v);
                f = std::min(f, v);
                ++n;
            }
            int64_t out255 = 255;
            if (n > 0) {
                // The score falls as the window gets farther from the background colour or less
                // even; a spread below D counts as D. With D = 10 and K = 30, E is 300: a window
                // of distances 3 to 6 gives 10 * 6 = 60 and a score of 240 * 255 / 300 = 204,
                // while an even window at 30 gives 300 and a score of 0.
                const int64_t v = int64_t(std::max(D, g - f)) * std::min(g, K);
                out255 = (E - std::min(E, v)) * 255 / E;
            }
            value[size_t(y) * w + x] = uint8_t(out255);
        }
    GlobalOtsu(w, h, value.data(), map);
    const int B = iniInt("OEM_BOU_MSK_BIN_INF");
    // The gap shrinks with patches narrower than 1024 and is capped at B: for B = 8, a width of
    // 512 gives 4 and a width of 2048 gives 8.
    const int gap = std::min(B, w * B / 1024);
    if (dir == 0 || dir == 1) {
        hor_close(map, 255, 0, w, h, gap, false, false);
        vertical_edge_map(map, w, h, out, dir == 0);
    } else {
        ver_close(map, 255, 0, w, h, gap, false);
        horizontal_edge_map(map, w, h, out, dir == 2);
    }
    return kDone;
}

int get_directional_edge(unsigned char* patch, int w, int h, const int bk[3], unsigned char* edges, int dir) {
    LibdewarpProfile profile("get_directional_edge");
    LibDewarpHeapMemory scratch = DEWARP_HEAP(3 * int64_t(w) * h);
    gaussian_blur_rgb(patch, w, h, iniDouble("OEM_BOU_MSK_GUS_SMT"));
    get_bk_dis_map(patch, w, h, bk, scratch.data());
    return get_directional_bk_edge(scratch.data(), w, h, edges, dir);
}

int get_path_area(const unsigned char* cost, int width, int height, const tagPOINT ends[2], int low, int high,
                  bool horizontal, unsigned char* patch, unsigned char* band, int* pw, int* ph, int* pl,
                  int* pt) {
    const int x1 = int(ends[0].x), y1 = int(ends[0].y), x2 = int(ends[1].x), y2 = int(ends[1].y);
    int left, right, top, bottom, e1, e2, a0, a1, b0, b1;
    if (horizontal) {
        if (x1 == x2) DEWARP_PARAM_ERROR();
        const bool firstLeft = x1 < x2;
        a0 = firstLeft ? x1 : x2, b0 = firstLeft ? y1 : y2, a1 = firstLeft ? x2 : x1,
        b1 = firstLeft ? y2 : y1;
        // s turns a distance measured square to the segment into its vertical part. From (0, 0) to
        // (30, 40) the slope is 4/3 and s is 5/3, so an extent of 25 becomes 15 rows.
        const double s = std::sqrt(double(b1 - b0) * (b1 - b0) / (double(a1 - a0) * (a1 - a0)) + 1);
        e1 = int(low / s), e2 = int(high / s);
        left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), width - 1);
        top = std::max(std::min(y1, y2) - e1, 0), bottom = std::min(std::max(y1, y2) + e2, height - 1);
    } else {
        if (y1 == y2) DEWARP_PARAM_ERROR();
        const bool firstTop = y1 < y2;
        a0 = firstTop ? x1 : x2, b0 = firstTop ? y1 : y2, a1 = firstTop ? x2 : x1, b1 = firstTop ? y2 : y1;
        const double s = std::sqrt(double(a1 - a0) * (a1 - a0) / (double(b1 - b0) * (b1 - b0)) + 1);
        e1 = int(low / s), e2 = int(high / s);
        left = std::max(std::min(x1, x2) - e1, 0), right = std::min(std::max(x1, x2) + e2, width - 1);
        top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), height - 1);
    }
    // Clamping to the image can leave nothing when the segment lies wholly outside it.
    if (right < left || bottom < top) DEWARP_PARAM_ERROR();
    const int w = right - left + 1, h = bottom - top + 1;
    for (int y = 0; y < h; ++y)
        std::memcpy(patch + size_t(y) * w, cost + size_t(top + y) * width + left, size_t(w));
    std::memset(patch, 255, size_t(w));
    for (int y = 0; y < h; ++y)
        patch[size_t(y) * w] = 255;
    std::memset(band, 0, size_t(w) * h);
    if (horizontal) {
        for (int i = 0; i < w; ++i) {
            // v and u are the patch rows of the band's two limits, both already masked, so the
            // open rows are v + 1 to u - 1. With b0 = 100, b1 = 140, w = 80, e1 = e2 = 10 and top
            // = 90, column 40 has q = 20, v = 20 and u = 40, leaving rows 21 to 39 open.
            const int q = (b1 - b0) * i / w, v = q + b0 - top - e1, u = q + b0 - top + e2;
            for (int r = 0; r <= std::min(v, h - 1); ++r)
                band[size_t(r) * w + i] = 255;
            for (int r = std::max(u, 0); r < h; ++r)
                band[size_t(r) * w + i] = 255;
        }
    } else {
        for (int j = 0; j < h; ++j) {
            const int q = (a1 - a0) * j / h, L = q + a0 - left - e1, R = q + a0 - left + e2;
            for (int c = 0; c <= std::min(L, w - 1); ++c)
                band[size_t(j) * w + c] = 255;
            for (int c = std::max(R, 0); c < w; ++c)
                band[size_t(j) * w + c] = 255;
        }
    }
    *pw = w, *ph = h, *pl = left, *pt = top;
    return kDone;
}

int get_mask_2_points(const unsigned char* image, int width, int height, const int bk[3],
                      const tagPOINT ends[2], int low, int high, int edge, bool horizontal, bool lowSide,
                      unsigned char* mask) {
    LibdewarpProfile profile("get_mask_2_points");
    if (image == nullptr || mask == nullptr || width <= 0 || height <= 0) DEWARP_PARAM_ERROR();
    const int64_t n = int64_t(width) * height;
    // Six planes of n bytes: one each for costPatch, band and edges, three for colour. The
    // rectangle is clamped to the image, so no plane can overflow.
    LibDewarpHeapMemory scratch = DEWARP_HEAP(6 * n);
    unsigned char* costPatch = scratch.data();
    unsigned char* band = costPatch + n;
    unsigned char* colour = band + n;
    unsigned char* edges = colour + 3 * n;
    int pw = 0, ph = 0, left = 0, top = 0;
    // The rectangle only: the cost image is the mask itself here, its patch and band are not used.
    get_path_area(mask, width, height, ends, low, high, horizontal, costPatch, band, &pw, &ph, &left, &top);
    copy_patch_out(image, width, height, true, left, top, left + pw - 1, top + ph - 1, colour);
    // Too narrow an edge leaves the mask as the caller filled it.
    if (edge <= 1) return kDone;
    // Gives the codes of get_directional_edge: 0 top, 1 bottom, 2 left, 3 right.
    const int dir = (lowSide ? 0 : 1) + (horizontal ? 0 : 2);
    get_directional_edge(colour, pw, ph, bk, edges, dir);
    if (horizontal)
        ver_close(edges, 255, 0, pw, ph, edge / 2, true);
    else
        hor_close(edges, 255, 0, pw, ph, edge / 2, true, false);
    const int W = iniInt("OEM_DIR_BK_EDG_W");
    if (W > 0) {
        // Within W pixels of the image border the outward window is cut short, so that strip is
        // set to 0, which counts as edge, instead of relying on the scores. min(W, ph) keeps the
        // fill inside a thin patch.
        if (horizontal && lowSide && top < W)
            std::memset(edges, 0, size_t(std::min(W, ph)) * pw);
        else if (horizontal && !lowSide && height - (top + ph) < W)
            std::memset(edges + size_t(ph - std::min(W, ph)) * pw, 0, size_t(std::min(W, ph)) * pw);
        else if (!horizontal && lowSide && left < W)
            for (int y = 0; y < ph; ++y)
                std::memset(edges + size_t(y) * pw, 0, size_t(std::min(W, pw)));
        else if (!horizontal && !lowSide && width - (left + pw) < W)
            for (int y = 0; y < ph; ++y)
                std::memset(edges + size_t(y) * pw + pw - std::min(W, pw), 0, size_t(std::min(W, pw)));
    }
    return copy_patch_in(mask, width, height, false, left, top, left + pw - 1, top + ph - 1, edges);
}

int get_boundary_mask(const unsigned char* image, int w, int h, const tagINPUT_POINTS* pts,
                      unsigned char* out, const tagBOK_CRR_PRM* /*prm*/) {
    LibdewarpProfile profile("get_boundary_mask");
    if (image == nullptr || pts == nullptr || out == nullptr || w <= 0 || h <= 0) DEWARP_PARAM_ERROR();
    tagPOINT coarse[4] = {};
    int bk[3] = {};
    get_coarse_corner(image, w, h, true, 480, coarse, bk, false, false);
    // The longer side becomes 1024, so a 4000 x 3000 image is worked on at 1024 x 768. The extents
    // below are fractions of that side.
    const int M = std::max(w, h), sw = int(int64_t(w) * 1024 / M), sh = int(int64_t(h) * 1024 / M),
              n = std::max(sw, sh);
    LibDewarpHeapMemory small = DEWARP_HEAP(3 * int64_t(sw) * sh), mask = DEWARP_HEAP(int64_t(sw) * sh);
    scale_image(image, w, h, true, small.data(), sw, sh);
    const int o = int(iniDouble("OEM_CSE_CON_SFT") * n);
    const int tT = int(iniDouble("OEM_CRV_T_EXT_T") * n), tB = int(iniDouble("OEM_CRV_T_EXT_B") * n),
              bT = int(iniDouble("OEM_CRV_B_EXT_T") * n), bB = int(iniDouble("OEM_CRV_B_EXT_B") * n);
    tagPOINT p[6];
    for (int i = 0; i < 6; ++i)
        p[i] = {pts->iPointX[i], pts->iPointY[i]};
    scale_points(w, h, sw, sh, p, 6);
    // Converts a width in full-size pixels to the working scale. With M = 4096, a width of 48
    // becomes 12, while 6 becomes 1, which get_mask_2_points treats as nothing to draw.
    const int e = int(n * int(iniDouble("AT_BND_MS_WI_MN") * 12) / M);
    std::memset(mask.data(), 255, size_t(sw) * sh);
    const int segments[4][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}};
    for (int s = 0; s < 4; ++s) {
        const tagPOINT& a = p[segments[s][0]];
        const tagPOINT& b = p[segments[s][1]];
        // Each segment is lengthened by o at both ends along x only, keeping its y values, and
        // clamped to the working image. The points must therefore run from left to right.
        const tagPOINT ends[2] = {{std::max<int64_t>(a.x - o, 0), a.y},
                                  {std::min<int64_t>(b.x + o, sw - 1), b.y}};
        const bool topEdge = s < 2;
        get_mask_2_points(small.data(), sw, sh, bk, ends, topEdge ? tT : bT, topEdge ? tB : bB, e, true,
                          topEdge, mask.data());
    }
    scale_image(mask.data(), sw, sh, false, out, w, h);
    return kDone;
}

int stretch_image(unsigned char* image, int w, int h) {
    LibdewarpProfile profile("stretch_image");
    const size_t n = size_t(w) * h;
    int lo = 255, hi = 0;
    for (size_t i = 0; i < n; ++i) {
        lo = std::min(lo, int(image[i]));
        hi = std::max(hi, int(image[i]));
    }
    if (n > 0 && lo == hi) DEWARP_THROW(kDetectionFailed, "what's error?");
    unsigned char table[256];
    // Entries below lo or above hi are never looked up. With lo = 50 and hi = 200, a value of 125
    // maps to 255 * 75 / 150 = 127. An empty image takes the 0 branch, which avoids dividing by a
    // meaningless range.
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(hi > lo ? 255 * (i - lo) / (hi - lo) : 0);
    for (size_t i = 0; i < n; ++i)
        image[i] = table[image[i]];
    return kDone;
}

} // namespace dewarp
