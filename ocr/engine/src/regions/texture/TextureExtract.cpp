/*
 * Extracts the characters of a textured area from its connected components, taken both as black
 * and as white. Each polarity is labelled eroded and uneroded; the eroded components are
 * restricted by size and measured, then both polarities go to choose, and draw makes the image.
 * The eroded labels come from a byte-aligned copy of the area, so page, buffer and label map
 * coordinates differ and are brought together by offsets.
 */
#include "glyphread/Memory.h"
#include "regions/texture/TextureMemory.h"
#include "regions/texture/TexturePipeline.h"

#include <cstring>

using namespace glyphread::texture;

GR_BEGIN_C

int ExtractCharacters(const uint8_t* bits, int width, int height, int xs, int ys, int xe, int ye,
                      uint8_t** out, int resolution, int32_t* score) {
    if (out) *out = nullptr;
    if (score) *score = 0;
    if (!out || !score) return 0;
    // Too small an area is no error: 0 comes back with a null image.
    if (xe - xs + 1 < 4 || ye - ys + 1 < 4) return 0;
    if (!validArea(bits, width, height, xs, ys, xe, ye)) return LB_NOLABEL;
    const Shape s = shapeOf(xs, ys, xe, ye);
    // The buffer covers whole bytes: columns 13 to 30 take bytes 1 to 3, so S is 24 and the area
    // starts at buffer column 5.
    const int bytes = xe / 8 - xs / 8 + 1, S = 8 * bytes, h = s.h;
    Polarity black, white;
    uint8_t* area = BuffRectangle(bits, width, xs, ys, xe, ye);
    uint8_t* work = area ? static_cast<uint8_t*>(callocEx(size_t(bytes) * size_t(h), 1)) : nullptr;
    auto done = [&](int rc) {
        freeEx(area);
        freeEx(work);
        return rc;
    };
    if (!work) return done(TEXTURE_ERR_MEMORY);
    const TEXTURE_RECT inner{1, 1, uint16_t(S - 2), uint16_t(h - 2)};
    // Black components of the eroded area, and the uneroded labels of the area itself.
    std::memcpy(work, area, size_t(bytes) * size_t(h));
    // Only the copy is eroded, as area is still needed to make the inverted one for the white
    // components.
    if (int rc = Contraction(work, bytes, 0, 0, S - 1, h - 1, 1)) return done(rc);
    if (int rc = NewGetLabelData2(work, S, h, bytes, &inner, &black.erodedMap, &black.comps, &black.count))
        return done(rc);
    const TEXTURE_RECT page{uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye)};
    if (int rc = NewGetLabelData(bits, width, height, &page, &black.map, &black.unerodedComps,
                                 &black.unerodedCount))
        return done(rc);
    // These were labelled on the page, so the offset is the area's page origin, not the (1, 1) of
    // the inner frame.
    normalize(black.unerodedComps, black.unerodedCount, xs, ys);
    // White components: the inverted area, labelled whole, then eroded and labelled inside its frame.
    for (size_t i = 0; i < size_t(bytes) * size_t(h); ++i)
        work[i] = uint8_t(~area[i]);
    const TEXTURE_RECT whole{0, 0, uint16_t(S - 1), uint16_t(h - 1)};
    if (int rc = NewGetLabelData2(work, S, h, bytes, &whole, &white.map, &white.unerodedComps,
                                  &white.unerodedCount))
        return done(rc);
    // Erosion overwrites work, so the uneroded white labels have to be taken before it.
    if (int rc = Contraction(work, bytes, 0, 0, S - 1, h - 1, 1)) return done(rc);
    const int whiteRc =
        NewGetLabelData2(work, S, h, bytes, &inner, &white.erodedMap, &white.comps, &white.count);
    // A ground with no white left after erosion only has components of the first polarity.
    if (whiteRc && whiteRc != LB_NOLABEL) return done(whiteRc);
    if (s.w >= s.h) {
        sortComps(black);
        sortComps(white);
    }
    const int mapWidth = S - 2;
    normalize(black.comps, black.count, 1, 1);
    int xmin, ymin, xmax, ymax;
    // Taken before the black components are restricted, since these bounds later limit the white
    // ones.
    EvaluateSize(black.comps, black.count, &xmin, &ymin, &xmax, &ymax);
    if (int rc = RestrictBySize(&black.comps, &black.count, s.t, s.vertical)) return done(rc);
    if (int rc = ImageExpansion(black.erodedMap, mapWidth, black.comps, black.count, &black.dists))
        return done(rc);
    if (int rc = DistanceTransformation2(black.erodedMap, mapWidth, black.comps, black.count, &black.conns))
        return done(rc);
    if (white.comps) {
        normalize(white.comps, white.count, 1, 1);
        if (int rc = RestrictBySize2(&white.comps, &white.count, s.t, s.vertical, xmin, ymin, xmax, ymax))
            return done(rc);
        if (int rc = ImageExpansion(white.erodedMap, mapWidth, white.comps, white.count, &white.dists))
            return done(rc);
        if (int rc =
                DistanceTransformation2(white.erodedMap, mapWidth, white.comps, white.count, &white.conns))
            return done(rc);
    }
    // The kept components' (0, 0) is buffer pixel (1, 1): area column 1 - xs mod 8, inverted buffer column 1.
    const TEXTURE_POLARITY first = black.view(s.w, s.h, 1 - xs % 8, 1);
    // white.map spans the whole buffer, S columns, while black.map spans the s.w columns of the
    // area; with xs = 13 the black offset is 1 - 5 = -4.
    const TEXTURE_POLARITY second = white.view(S, h, 1, 1);
    if (int rc = choose(black, white, first, second, s, xs, ys, xe, ye, resolution, true, score)) {
        *score = 0;
        return done(rc);
    }
    *out = draw(black, white, outputRowBytes(xs, xe), h, 1, 1);
    // A score must not come back without an image, so a failed drawing clears it too.
    if (!*out) {
        *score = 0;
        return done(TEXTURE_ERR_MEMORY);
    }
    return done(0);
}

GR_END_C
