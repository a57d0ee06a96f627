/*
 * Makes repeatable test sheets: a colour pattern computed from position and seed is compressed to
 * JPEG in memory, and one such image per side goes into a sheet with its pixel size.
 */
#include "qv/scannersim/JpegFixture.h"
#include "qv/scannersim/ScannerSim.h"

#include <turbojpeg.h>

namespace qv::scannersim {

std::vector<uint8_t> makeJpeg(int width, int height, int seed) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = uint8_t((x * 7 + seed * 31) & 0xFF);
            p[1] = uint8_t((y * 5 + seed * 17) & 0xFF);
            p[2] = uint8_t(((x ^ y) + seed * 3) & 0xFF);
        }
    tjhandle h = tjInitCompress();
    if (!h) return {};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> result;
    if (tjCompress2(h, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 85, 0) == 0)
        result.assign(out, out + size);
    // `out` went in as null, so TurboJPEG allocated the buffer and its own free has to release it.
    tjFree(out);
    tjDestroy(h);
    return result;
}

Sheet makeSheet(int width, int height, int seed, bool duplex) {
    Sheet s;
    s.front = makeJpeg(width, height, seed);
    // Adding 1000 shifts red by 24 modulo 256, so the two sides differ.
    if (duplex) s.back = makeJpeg(width, height, seed + 1000);
    s.pixelsPerLine = uint32_t(width);
    s.lines = uint32_t(height);
    return s;
}

} // namespace qv::scannersim
