#include "regions/texture/TexturePipeline.h"

#include "glyphread/Memory.h"
#include "regions/texture/TextureMemory.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kMaxGroups = 100;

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
    for (const Polarity* p : {&black, &white})
        for (int i = 0; i < p->selectedCount; ++i) {
            const int c = p->selected[i];
            if (c < 0 || c >= p->conns.count) continue;
            const CONN& k = p->conns.items[c];
            for (int j = 0; j < k.pixels; ++j)
                set(k.points[j]);
            if (c < p->dists.count && p->dists.items[c].config)
                for (int j = 0; j < p->dists.items[c].config->count; ++j)
                    set(p->dists.items[c].config->points[j]);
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
