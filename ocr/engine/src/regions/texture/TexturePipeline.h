// The steps the two extraction pipelines of textured grounds share: one polarity's records,
// grouping, family recognition and choice, and the drawing of the chosen components.
#pragma once

#include "regions/texture/TextureRecords.h"

namespace glyphread::texture {

// Everything one polarity of an extraction holds, released on every path.
struct Polarity {
    uint16_t* erodedMap = nullptr;
    TEXTURE_COMP* comps = nullptr;
    int count = 0;
    uint16_t* map = nullptr; // uneroded
    TEXTURE_COMP* unerodedComps = nullptr;
    int unerodedCount = 0;
    CONN_SET conns{};
    DIST_SET dists{};
    TEXTURE_GROUP* groups = nullptr;
    int groupCount = 0;
    int32_t* selected = nullptr;
    int selectedCount = 0;

    Polarity() = default;
    Polarity(const Polarity&) = delete;
    Polarity& operator=(const Polarity&) = delete;
    ~Polarity();
    TEXTURE_POLARITY view(int mapWidth, int mapHeight, int dx, int dy) const;
};

struct Shape {
    int w, h, t, T, vertical;
};

Shape shapeOf(int xs, int ys, int xe, int ye);
// Sorts the components by compare_xaxis (entry 0, the zero record, stays first).
void sortComps(Polarity& p);
// Groups of both polarities, their families, the best compatible set and its score.
int choose(Polarity& black, Polarity& white, const TEXTURE_POLARITY& first, const TEXTURE_POLARITY& second,
           const Shape& s, int xs, int ys, int xe, int ye, int resolution, bool limitGroups, int32_t* score);
// The chosen components' pixels and rings, and the small marks beside them, drawn at (x + dx, y + dy)
// of a zeroed image (engine allocator).
uint8_t* draw(const Polarity& black, const Polarity& white, int rowBytes, int rows, int dx, int dy);
int outputRowBytes(int xs, int xe);
bool validArea(const uint8_t* bits, int width, int height, int xs, int ys, int xe, int ye);

} // namespace glyphread::texture
