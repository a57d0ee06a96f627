#include "glyphread/Memory.h"
#include "regions/texture/TextureMemory.h"
#include "regions/texture/TexturePipeline.h"

#include <algorithm>
#include <cstring>

using namespace glyphread::texture;

namespace {

bool pixel(const uint8_t* bits, int rowBytes, int x, int y) {
    return (bits[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
}

// A page-sized copy holding only the area's pixels of one polarity (inverted when asked), opened
// with a square of side 2r + 1: a pixel stays when some such square of the polarity inside the area
// covers it. Dots, halftone cells and hatching lines narrower than the square go, also where they
// touch a stroke; strokes at least as wide keep their shape. r = 0 copies the area. Pixels outside the
// area are white. Null without memory.
uint8_t* openedArea(const uint8_t* bits, int width, int height, int xs, int ys, int xe, int ye, bool invert,
                    int r) {
    const int rowBytes = (width + 7) / 8, w = xe - xs + 1, h = ye - ys + 1;
    auto* out = static_cast<uint8_t*>(callocEx(size_t(rowBytes) * size_t(height), 1));
    auto* core = static_cast<uint8_t*>(callocEx(size_t(w) * size_t(h), 1));
    if (!out || !core) {
        freeEx(out);
        freeEx(core);
        return nullptr;
    }
    auto on = [&](int x, int y) {
        return x >= xs && x <= xe && y >= ys && y <= ye && pixel(bits, rowBytes, x, y) != invert;
    };
    for (int y = ys + r; y <= ye - r; ++y)
        for (int x = xs + r; x <= xe - r; ++x) {
            bool all = true;
            for (int dy = -r; dy <= r && all; ++dy)
                for (int dx = -r; dx <= r && all; ++dx)
                    all = on(x + dx, y + dy);
            core[size_t(y - ys) * w + (x - xs)] = all;
        }
    for (int y = ys; y <= ye; ++y)
        for (int x = xs; x <= xe; ++x) {
            bool any = false;
            for (int dy = -r; dy <= r && !any; ++dy)
                for (int dx = -r; dx <= r && !any; ++dx) {
                    const int cx = x + dx - xs, cy = y + dy - ys;
                    any = cx >= 0 && cy >= 0 && cx < w && cy < h && core[size_t(cy) * w + cx];
                }
            if (any) out[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    freeEx(core);
    return out;
}

// The extent of the black components, within which the white ones must lie.
struct Extent {
    bool known = false;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// One extraction with the given opening of both polarities. The white components are kept within
// `extent` when it is known (an opening can take a textured ground, and so the extent, off the black
// polarity), else within the extent of the black ones, which is stored in it.
int extractOpened(const uint8_t* bits, int width, int height, int xs, int ys, int xe, int ye, uint8_t** out,
                  int resolution, int32_t* score, int r, Extent& extent) {
    const Shape s = shapeOf(xs, ys, xe, ye);
    Polarity black, white;
    const TEXTURE_RECT page{uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye)};
    uint8_t* opened = openedArea(bits, width, height, xs, ys, xe, ye, false, r);
    if (!opened) return TEXTURE_ERR_MEMORY;
    const int blackRc =
        NewGetLabelData(opened, width, height, &page, &black.erodedMap, &black.comps, &black.count);
    freeEx(opened);
    // An opening may leave no black component (a dark ground of thin lines under light text).
    if (blackRc && (r == 0 || blackRc != LB_NOLABEL || !extent.known)) return blackRc;
    uint8_t* inverted = openedArea(bits, width, height, xs, ys, xe, ye, true, r);
    if (!inverted) return TEXTURE_ERR_MEMORY;
    const int whiteRc =
        NewGetLabelData(inverted, width, height, &page, &white.erodedMap, &white.comps, &white.count);
    freeEx(inverted);
    if (whiteRc && whiteRc != LB_NOLABEL) return whiteRc;
    if (!s.vertical) {
        sortComps(black);
        sortComps(white);
    }
    if (blackRc) {
        freeEx(black.erodedMap);
        freeEx(black.comps);
        black.erodedMap = nullptr;
        black.comps = nullptr;
        black.count = 0;
        if (!white.comps) return blackRc;
    }
    if (black.comps) normalize(black.comps, black.count, xs, ys);
    if (!extent.known) {
        EvaluateSize(black.comps, black.count, &extent.xmin, &extent.ymin, &extent.xmax, &extent.ymax);
        extent.known = true;
    }
    const int xmin = extent.xmin, ymin = extent.ymin, xmax = extent.xmax, ymax = extent.ymax;
    if (black.comps) {
        if (int rc = RestrictBySize(&black.comps, &black.count, s.t, s.vertical)) return rc;
        if (int rc = ZeroMETA(black.count, &black.dists)) return rc;
        if (int rc = DistanceTransformation2(black.erodedMap, s.w, black.comps, black.count, &black.conns))
            return rc;
    }
    if (white.comps) {
        normalize(white.comps, white.count, xs, ys);
        if (int rc = RestrictBySize2(&white.comps, &white.count, s.t, s.vertical, xmin, ymin, xmax, ymax))
            return rc;
        if (int rc = ZeroMETA(white.count, &white.dists)) return rc;
        if (int rc = DistanceTransformation2(white.erodedMap, s.w, white.comps, white.count, &white.conns))
            return rc;
    }
    const TEXTURE_POLARITY first = black.view(0, 0, 0, 0), second = white.view(0, 0, 0, 0);
    if (int rc = choose(black, white, first, second, s, xs, ys, xe, ye, resolution, false, score)) {
        *score = 0;
        return rc;
    }
    *out = draw(black, white, outputRowBytes(xs, xe), s.h, xs % 8, 0);
    if (!*out) {
        *score = 0;
        return TEXTURE_ERR_MEMORY;
    }
    return 0;
}

// After the larger opening, the small marks it took off with the ground (voicing marks, full stops,
// strokes under three pixels wide) are drawn back from the 3 x 3 opening of the drawn polarity: its
// components that are small beside the drawn line, lie across it within the line's box (give or take
// an eighth of a character) and stand within half a character of it along the line. The 3 x 3
// opening has already taken off the ground's dots and lines of one or two pixels; cells of three
// pixels are smaller than a twelfth of a character and stay off. 0 or the labelling's status.
int drawMarksBack(const uint8_t* bits, int width, int height, int xs, int ys, int xe, int ye,
                  uint8_t* image) {
    const int rowBytes = outputRowBytes(xs, xe), pageBytes = (width + 7) / 8, x0 = xs / 8 * 8;
    int bx0 = 0xFFFF, by0 = 0xFFFF, bx1 = -1, by1 = -1;
    long long same = 0, other = 0;
    for (int y = ys; y <= ye; ++y)
        for (int x = xs; x <= xe; ++x)
            if (pixel(image, rowBytes, x - x0, y - ys)) {
                bx0 = std::min(bx0, x), by0 = std::min(by0, y), bx1 = std::max(bx1, x),
                by1 = std::max(by1, y);
                (pixel(bits, pageBytes, x, y) ? same : other) += 1;
            }
    if (bx1 < 0) return 0;
    const bool vertical = by1 - by0 > bx1 - bx0;
    const int size = vertical ? bx1 - bx0 + 1 : by1 - by0 + 1;
    const int gap = std::max(2, size / 8), smallest = std::max(2, size / 12), reach = std::max(gap, size / 2);
    const int gx = vertical ? gap : reach, gy = vertical ? reach : gap;
    uint8_t* opened = openedArea(bits, width, height, xs, ys, xe, ye, other > same, 1);
    if (!opened) return TEXTURE_ERR_MEMORY;
    const TEXTURE_RECT rect{uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye)};
    uint16_t* map = nullptr;
    TEXTURE_COMP* comps = nullptr;
    int count = 0;
    const int rc = NewGetLabelData(opened, width, height, &rect, &map, &comps, &count);
    freeEx(opened);
    if (rc) return rc == LB_NOLABEL ? 0 : rc;
    const int w = xe - xs + 1;
    for (int i = 1; i <= count; ++i) {
        const TEXTURE_COMP& k = comps[i];
        const int cw = k.xe - k.xs + 1, ch = k.ye - k.ys + 1;
        if (cw > size / 2 || ch > size / 2 || std::max(cw, ch) < smallest) continue;
        if (k.xs > bx1 + gx || k.xe + gx < bx0 || k.ys > by1 + gy || k.ye + gy < by0) continue;
        for (int y = k.ys; y <= k.ye; ++y)
            for (int x = k.xs; x <= k.xe; ++x)
                if (map[size_t(y - ys) * w + (x - xs)] == uint16_t(k.label))
                    image[size_t(y - ys) * rowBytes + (x - x0) / 8] |= uint8_t(0x80 >> ((x - x0) % 8));
    }
    freeEx(map);
    freeEx(comps);
    return 0;
}

} // namespace

GR_BEGIN_C

int ExtractCharacters2(const uint8_t* bits, int width, int height, int xs, int ys, int xe, int ye,
                       uint8_t** out, int resolution, int32_t* score) {
    if (out) *out = nullptr;
    if (score) *score = 0;
    if (!out || !score) return 0;
    if (xe - xs + 1 < 4 || ye - ys + 1 < 4) return 0;
    if (!validArea(bits, width, height, xs, ys, xe, ye)) return LB_NOLABEL;
    // Labelled as they are, dots of a tint or halftone that touch strokes stay on them and hatching
    // joins every stroke into one component. The area is therefore also extracted after openings by
    // 3 x 3 and 5 x 5 squares, which take the ground's dots and lines off (and strokes thinner than the
    // square with them); the extraction whose families read best is kept, the plain one on equal
    // scores.
    int firstRc = 0, chosen = -1;
    Extent extent;
    for (int r = 0; r <= 2; ++r) {
        uint8_t* image = nullptr;
        int32_t got = 0;
        const int rc =
            extractOpened(bits, width, height, xs, ys, xe, ye, &image, resolution, &got, r, extent);
        if (r == 0) firstRc = rc;
        if (rc == TEXTURE_ERR_MEMORY || rc == 1) {
            GR_FREE(image);
            GR_FREE(*out);
            *out = nullptr;
            *score = 0;
            return rc;
        }
        if (rc == 0 && image && (!*out || got > *score)) {
            GR_FREE(*out);
            *out = image;
            *score = got;
            chosen = r;
        } else {
            GR_FREE(image);
        }
    }
    if (chosen == 2) {
        if (int rc = drawMarksBack(bits, width, height, xs, ys, xe, ye, *out)) {
            GR_FREE(*out);
            *out = nullptr;
            *score = 0;
            return rc;
        }
    }
    return *out ? 0 : firstRc;
}

GR_END_C
