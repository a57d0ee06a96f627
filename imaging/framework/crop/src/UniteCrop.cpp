#include "UniteCrop.h"

#include <algorithm>
#include <new>

namespace qvfw::crop {

namespace {} // namespace

int32_t init_eraseHLineInf(eraseHLineInf* info, int32_t columns) {
    try {
        info->start.assign(size_t(std::max(columns, 0)), 0);
        info->end.assign(size_t(std::max(columns, 0)), 0);
    } catch (const std::bad_alloc&) {
        info->start.clear();
        info->end.clear();
        return kUniteNoMemory;
    }
    return kUniteOk;
}

int32_t pasteWhiteColorForMONO(CABitmap& image, const eraseHLineInf& info) {
    const int32_t columns = std::min<int32_t>(image.m_width, int32_t(info.start.size()));
    for (int32_t x = 0; x < columns; ++x) {
        const int32_t s = std::max(0, info.start[size_t(x)]);
        const int32_t e = std::min(image.m_height - 1, info.end[size_t(x)]);
        const uint8_t keep = uint8_t(~(0x80u >> (x & 7)));
        for (int32_t y = s; y <= e; ++y)
            image.m_data[size_t(y) * size_t(image.m_rowbytes) + size_t(x >> 3)] &= keep;
    }
    return kUniteOk;
}

int32_t eraseHLine(kelvaunite_Image& image, kelvaunite_ImageControlInf control) {
    if (image.bitmap == nullptr || image.bitmap->m_depth != 1) return kUniteNotServed;
    const bool unite = control.kindOfProc == kProcUnite;
    if (!unite && control.kindOfProc != kProcSimplex) return kUniteNotServed;
    if (unite && control.basePointPos != kBaseLeft && control.basePointPos != kBaseRight)
        return kUniteNotServed;
    CABitmap& side = *image.bitmap;
    const long xr = side.m_xres, yr = side.m_yres;
    const int32_t top = std::max(0, control.basePoint.y - UniteMm(12, yr));
    const int32_t bottom = std::min(side.m_height - 1, UniteMm(51, yr));
    CABitmap band;
    if (top > bottom || band.copy(side, ::ARECT2{0, top, side.m_width - 1, bottom}) < 0)
        return kUniteNoMemory;
    const int32_t W = band.m_width, H = band.m_height;
    std::vector<unsigned long> count(static_cast<size_t>(H));
    for (int32_t y = 0; y < H; ++y)
        count[size_t(y)] = band.CountBit(::ARECT2{0, y, W - 1, y});

    int32_t j0 = -1;
    for (int32_t y = 0; y < H && j0 < 0; ++y)
        if (double(count[size_t(y)]) >= 0.4 * W) j0 = y;
    if (j0 < 0) return kUniteWrongDepth;
    int32_t m = -1;
    for (int32_t y = j0; y < H; ++y)
        if (count[size_t(y)] > count[size_t(j0)] && (m < 0 || count[size_t(y)] > count[size_t(m)])) m = y;
    if (m < 0) return kUniteWrongDepth;
    int32_t o = j0;
    for (int32_t y = j0; y < m; ++y)
        if (count[size_t(y)] < count[size_t(o)]) o = y;
    const int32_t S = o + UniteMm(0.5, yr);

    eraseHLineInf info;
    if (init_eraseHLineInf(&info, W) != 0) return kUniteNoMemory;
    const int32_t thin = UniteMm(3, yr), thick = UniteMm(6, yr), into = UniteMm(4, yr),
                  zone = UniteMm(14, xr);
    const bool leftZone = !unite || control.basePointPos == kBaseLeft;
    const bool rightZone = !unite || control.basePointPos == kBaseRight;
    for (int32_t x = 0; x + 1 < W; ++x) {
        int32_t y = S;
        while (y < H) {
            while (y < H && !MonoBit(band, x, y))
                ++y;
            if (y >= H) break;
            const int32_t l = y;
            int32_t e = l;
            while (e + 1 < H && MonoBit(band, x, e + 1))
                ++e;
            if (e == H - 1) break; // a run down to the band's end is no line
            const int32_t h = e - l + 1;
            if (h < thin) {
                if (H - 1 - e < thin) break;
                y = e + 1;
                continue;
            }
            const bool inZone = (leftZone && x <= zone) || (rightZone && x >= W - zone);
            info.end[size_t(x)] = h - 1 < thick || inZone ? e : l + into;
            break;
        }
    }
    for (int32_t x = 0; x < W; ++x) {
        info.start[size_t(x)] = 0;
        info.end[size_t(x)] += top;
    }
    return pasteWhiteColorForMONO(side, info);
}

} // namespace qvfw::crop
