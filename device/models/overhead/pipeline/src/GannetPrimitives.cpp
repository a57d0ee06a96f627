#include "qv/device/GannetPrimitives.h"

#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace qv::device {

GannetPrimitives GannetPrimitives::Bind(void* library) {
    GannetPrimitives p;
    if (!library) return p;
    auto sym = [&](const char* name) { return ::dlsym(library, name); };
    p.rgbToYuvIrozure = reinterpret_cast<RGBToYUV>(sym("IPPMini_ippiRGBToYUV_8u_C3P3R"));
    p.yuvToRgb = reinterpret_cast<YUVToRGB>(sym("IPPMini_ippiYUVToRGB_8u_P3C3R"));
    p.median = reinterpret_cast<Median>(sym("IPPMini_ippiFilterMedian_8u_C1R"));
    return p;
}

bool AndOnIrozureHosei(const GannetPrimitives& p, uint8_t* rows, int width, int height, int hw, int hh) {
    if (!p.HasColourStage() || !rows || width <= 0 || height <= 0) return false;
    const size_t plane = size_t(width) * size_t(height);
    std::vector<uint8_t> yuv(plane * 3), filtered(plane * 2);
    uint8_t* planes[3] = {yuv.data(), yuv.data() + plane, yuv.data() + 2 * plane};
    const GannetIppiSize all{width, height};
    if (p.rgbToYuvIrozure(rows, width * 3, planes, width, all) != 0) return false;
    // Outside the filtered region the planes keep their values.
    std::memcpy(filtered.data(), planes[1], plane * 2);
    const int iw = width - 2 * hw, ih = height - 2 * hh;
    if (iw > 0 && ih > 0) {
        const size_t offset = size_t(hh) * size_t(width) + size_t(hw);
        for (int k = 0; k < 2; ++k) {
            const uint8_t* src = planes[1 + k] + offset;
            uint8_t* dst = filtered.data() + size_t(k) * plane + offset;
            if (p.median(src, width, dst, width, {iw, ih}, {2 * hw + 1, 2 * hh + 1}, {hw, hh}) != 0)
                return false;
        }
    }
    const uint8_t* back[3] = {planes[0], filtered.data(), filtered.data() + plane};
    return p.yuvToRgb(back, width, rows, width * 3, all) == 0;
}

} // namespace qv::device
