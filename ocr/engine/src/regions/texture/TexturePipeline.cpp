#include "regions/texture/TexturePipeline.h"

#include "glyphread/Memory.h"
#include "regions/texture/TextureMemory.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kMaxGroups = 100;

// The marks that stand beside the chosen characters of a polarity (voicing marks, full stops,
// dots): the grouping links components of like stroke texture only, so such a small component forms
// a family of its own, inside the box of the line's family, and the choice of non-overlapping
// families drops it. A component is taken when it is small beside the chosen characters, lies across
// the line within their joint box (give or take a gap of an eighth of a character) and touches the box
// of a chosen one, or stands within half a character of it along the line.
struct Companions {
    int xs = 0xFFFF, ys = 0xFFFF, xe = -1, ye = -1;
    bool vertical = false;
    int size = 0, gap = 0, smallest = 0;

    bool chosen(const glyphread::texture::Polarity& p, int c) const {
        for (int i = 0; i < p.selectedCount; ++i)
            if (p.selected[i] == c) return true;
        return false;
    }

    explicit Companions(const glyphread::texture::Polarity& p) {
        for (int i = 0; p.comps && i < p.selectedCount; ++i) {
            const int c = p.selected[i];
            if (c < 0 || c >= p.count) continue;
            const TEXTURE_COMP& k = p.comps[c + 1];
            xs = std::min(xs, int(k.xs)), ys = std::min(ys, int(k.ys));
            xe = std::max(xe, int(k.xe)), ye = std::max(ye, int(k.ye));
        }
        if (xe < 0) return;
        // The size of a character: the short side of the joint box (the line's height, or its width
        // when vertical).
        vertical = ye - ys > xe - xs;
        size = vertical ? xe - xs + 1 : ye - ys + 1;
        gap = std::max(2, size / 8), smallest = std::max(2, size / 12);
    }

    // Component c (from 0) is a mark beside the chosen characters.
    bool taken(const glyphread::texture::Polarity& p, int c) const {
        if (xe < 0 || c < 0 || c >= p.count || chosen(p, c)) return false;
        const TEXTURE_COMP& k = p.comps[c + 1];
        const int w = k.xe - k.xs + 1, h = k.ye - k.ys + 1;
        if (w > size / 2 || h > size / 2 || std::max(w, h) < smallest) return false;
        const bool outside =
            vertical ? k.xs + gap < xs || k.xe > xe + gap : k.ys + gap < ys || k.ye > ye + gap;
        if (outside) return false;
        for (int i = 0; i < p.selectedCount; ++i) {
            const int s = p.selected[i];
            if (s < 0 || s >= p.count) continue;
            const TEXTURE_COMP& b = p.comps[s + 1];
            // Along the line a mark may stand up to half a character off (a full stop after the last
            // character); across it, a gap at most.
            const int gx = vertical ? gap : std::max(gap, size / 2),
                      gy = vertical ? std::max(gap, size / 2) : gap;
            if (k.xs <= b.xe + gx && b.xs <= k.xe + gx && k.ys <= b.ye + gy && b.ys <= k.ye + gy) return true;
        }
        return false;
    }
};

} // namespace

namespace glyphread::texture {

Polarity::~Polarity() {
    freeEx(erodedMap);
    freeEx(comps);
    freeEx(map);
    freeEx(unerodedComps);
    FreeCONN(&conns);
    FreeDIST(&dists);
    FreeGroups(groups, groupCount);
    freeEx(selected);
}

TEXTURE_POLARITY Polarity::view(int mapWidth, int mapHeight, int dx, int dy) const {
    return TEXTURE_POLARITY{groups,        groupCount,  comps,      count, map,
                            mapWidth,      mapHeight,   dx,         dy,    unerodedComps,
                            unerodedCount, conns.items, dists.items};
}

void sortComps(Polarity& p) {
    if (p.comps && p.count > 1) std::qsort(p.comps + 1, size_t(p.count), sizeof(TEXTURE_COMP), compare_xaxis);
}

Shape shapeOf(int xs, int ys, int xe, int ye) {
    const int w = xe - xs + 1, h = ye - ys + 1;
    return Shape{w, h, std::min(w, h), std::max(w, h), h > w};
}

int choose(Polarity& black, Polarity& white, const TEXTURE_POLARITY& first, const TEXTURE_POLARITY& second,
           const Shape& s, int xs, int ys, int xe, int ye, int resolution, bool limitGroups, int32_t* score) {
    if (int rc = GroupCompo2(black.comps, black.count, black.conns.count, black.conns.items, s.t, s.T,
                             s.vertical, &black.groups, &black.groupCount))
        return rc;
    if (int rc = GroupCompo2(white.comps, white.count, white.conns.count, white.conns.items, s.t, s.T,
                             s.vertical, &white.groups, &white.groupCount))
        return rc;
    if (limitGroups && black.groupCount + white.groupCount > kMaxGroups) return TEXTURE_ERR_GROUPS;
    TEXTURE_POLARITY one = first, two = second;
    one.groups = black.groups, one.groupCount = black.groupCount;
    two.groups = white.groups, two.groupCount = white.groupCount;
    TEXTURE_FAMILY* families = nullptr;
    if (int rc = NewRecogniFamily(&one, &two, &families, xs, ys, xe, ye, resolution)) return rc;
    const int rc =
        NeoAdjustCompati(families, black.groups, black.groupCount, white.groups, white.groupCount,
                         &black.selected, &black.selectedCount, &white.selected, &white.selectedCount, score);
    freeEx(families);
    return rc;
}

uint8_t* draw(const Polarity& black, const Polarity& white, int rowBytes, int rows, int dx, int dy) {
    auto* out = static_cast<uint8_t*>(GR_CALLOC(size_t(rowBytes) * size_t(rows), 1));
    if (!out) return nullptr;
    auto set = [&](TEXTURE_POINT p) {
        const int x = p.x + dx, y = p.y + dy;
        if (x >= 0 && y >= 0 && x < rowBytes * 8 && y < rows)
            out[size_t(y) * size_t(rowBytes) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    };
    for (const Polarity* p : {&black, &white}) {
        const Companions marks(*p);
        const int extra = marks.xe < 0 ? 0 : p->count;
        for (int i = 0; i < p->selectedCount + extra; ++i) {
            const int c = i < p->selectedCount ? p->selected[i] : i - p->selectedCount;
            if (i >= p->selectedCount && !marks.taken(*p, c)) continue;
            if (c < 0 || c >= p->conns.count) continue;
            const CONN& k = p->conns.items[c];
            for (int j = 0; j < k.pixels; ++j)
                set(k.points[j]);
            if (c < p->dists.count && p->dists.items[c].config)
                for (int j = 0; j < p->dists.items[c].config->count; ++j)
                    set(p->dists.items[c].config->points[j]);
        }
    }
    return out;
}

int outputRowBytes(int xs, int xe) {
    return ((xe / 8 - xs / 8) + 4) & ~3;
}

bool validArea(const uint8_t* bits, int width, int height, int xs, int ys, int xe, int ye) {
    return bits && xs >= 0 && ys >= 0 && xe < width && ye < height && xe <= 0xFFFF && ye <= 0xFFFF;
}

} // namespace glyphread::texture
