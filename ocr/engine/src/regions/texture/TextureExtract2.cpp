#include "glyphread/Memory.h"
#include "regions/texture/TextureMemory.h"
#include "regions/texture/TexturePipeline.h"

#include <cstring>

using namespace glyphread::texture;

GR_BEGIN_C

int ExtractCharacters2(const uint8_t* bits, int width, int height, int xs, int ys, int xe, int ye,
                       uint8_t** out, int resolution, int32_t* score) {
    if (out) *out = nullptr;
    if (score) *score = 0;
    if (!out || !score) return 0;
    if (xe - xs + 1 < 4 || ye - ys + 1 < 4) return 0;
    if (!validArea(bits, width, height, xs, ys, xe, ye)) return LB_NOLABEL;
    const Shape s = shapeOf(xs, ys, xe, ye);
    Polarity black, white;
    // The preparation: both polarities labelled over the page area itself, without erosion.
    const TEXTURE_RECT page{uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye)};
    if (int rc = NewGetLabelData(bits, width, height, &page, &black.erodedMap, &black.comps, &black.count))
        return rc;
    const size_t pageBytes = size_t((width + 7) / 8) * size_t(height);
    auto* inverted = static_cast<uint8_t*>(callocEx(pageBytes, 1));
    if (!inverted) return TEXTURE_ERR_MEMORY;
    for (size_t i = 0; i < pageBytes; ++i)
        inverted[i] = uint8_t(~bits[i]);
    const int whiteRc =
        NewGetLabelData(inverted, width, height, &page, &white.erodedMap, &white.comps, &white.count);
    freeEx(inverted);
    if (whiteRc && whiteRc != LB_NOLABEL) return whiteRc;
    if (!s.vertical) {
        sortComps(black);
        sortComps(white);
    }
    normalize(black.comps, black.count, xs, ys);
    int xmin, ymin, xmax, ymax;
    EvaluateSize(black.comps, black.count, &xmin, &ymin, &xmax, &ymax);
    if (int rc = RestrictBySize(&black.comps, &black.count, s.t, s.vertical)) return rc;
    if (int rc = ZeroMETA(black.count, &black.dists)) return rc;
    if (int rc = DistanceTransformation2(black.erodedMap, s.w, black.comps, black.count, &black.conns))
        return rc;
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

GR_END_C
