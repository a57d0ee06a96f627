#pragma once

// A small grey JPEG (start marker, APP0, tables, frame) made with libturbojpeg, for tests.

#include <QByteArray>

#include <turbojpeg.h>
#include <vector>

namespace qvh::fixtures {

inline QByteArray makeJpeg(int width, int height, unsigned char shade = 200) {
    std::vector<unsigned char> pixels(size_t(width) * height, shade);
    for (int y = 0; y < height; ++y)
        pixels[size_t(y) * width + (y % width)] = 0;
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, pixels.data(), width, 0, height, TJPF_GRAY, &out, &size, TJSAMP_GRAY, 85, 0);
    QByteArray data(reinterpret_cast<const char*>(out), int(size));
    tjFree(out);
    tjDestroy(tj);
    return data;
}

} // namespace qvh::fixtures
