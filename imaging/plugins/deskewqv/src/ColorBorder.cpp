// Colour-border erase: the chroma of a colour image smoothed in horizontal strips, its luminance kept.
#include "Internal.h"

#include <Shims.h>
#include <qv/TestSwitches.h>
#include <qv/pixel/Primitives.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace qvdcq {

namespace {

struct Primitives {
    void* handle = nullptr;
    decltype(&IPPShare_ippiFilter_8u_C3R) filter = nullptr;
    decltype(&IPPShare_ippiRGBToYUV_8u_C3R) toYuv = nullptr;
    decltype(&IPPShare_ippiYUVToRGB_8u_C3R) toRgb = nullptr;
};

std::mutex g_lock;
Primitives g_ipp;

// The suite's library folder: $QV_LIBRARY_DIR when set, else the folder of this library.
std::string LibraryFolder() {
    if (std::optional<std::string> dir = qv::testswitches::libraryDir()) return *dir;
    char folder[256] = {};
    return zarn::getModulePath(nullptr, folder) == 0 ? std::string(folder) : std::string(".");
}

template <class T> bool Find(void* handle, const char* name, T& slot) {
    slot = reinterpret_cast<T>(dlsym(handle, name));
    return slot != nullptr;
}

constexpr int32_t kChromaKernel[25] = {22,  127, 127, 127, 22,  127, 127, 127, 127, 127, 127, 127, 127,
                                       127, 127, 127, 127, 127, 127, 127, 22,  127, 127, 127, 22};

} // namespace

// Loaded once and kept for the process: the erase runs on every page of some models.
int LoadZarnShare() {
    std::lock_guard lock(g_lock);
    if (g_ipp.handle != nullptr) return 0;
    const std::string path = LibraryFolder() + "/libpixelopencv.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return kQvNoPrimitives;
    Primitives p;
    p.handle = handle;
    if (!Find(handle, "IPPShare_ippiFilter_8u_C3R", p.filter) ||
        !Find(handle, "IPPShare_ippiRGBToYUV_8u_C3R", p.toYuv) ||
        !Find(handle, "IPPShare_ippiYUVToRGB_8u_C3R", p.toRgb)) {
        dlclose(handle);
        return kQvNoPrimitives;
    }
    g_ipp = p;
    return 0;
}

void FreeZarnShare() {
    std::lock_guard lock(g_lock);
    if (g_ipp.handle != nullptr) dlclose(g_ipp.handle);
    g_ipp = Primitives{};
}

} // namespace qvdcq

extern "C" {

int KelvaEraseClrBdr(KELVAIMG* image) {
    using namespace qvdcq;
    if (const int rc = LoadZarnShare(); rc != 0) return rc;
    if (image == nullptr || image->pData == nullptr || image->nDepth != 24 || image->nWidth < 50 ||
        image->nHeight < 50 || int64_t(image->nLineBytes) < int64_t(image->nWidth) * 3)
        return kQvBorderBadImage;
    Primitives p;
    {
        std::lock_guard lock(g_lock);
        p = g_ipp;
    }
    const int W = image->nWidth, H = image->nHeight, step = image->nLineBytes;
    const IppiSize whole{W, H};
    if (p.toYuv(image->pData, step, image->pData, step, whole) != 0) return kQvPrimitiveFailed;
    const int s = H / 10, e = H % s;
    std::vector<uint8_t> source, filtered;
    int rc = 0;
    try {
        source.resize(size_t(s + e + 4) * step);
        filtered.resize(size_t(s + e + 4) * step);
    } catch (const std::bad_alloc&) {
        rc = kQvNoMemory;
    }
    for (int m = 0; m < 10 && rc == 0; ++m) {
        const int first = m == 0 ? 2 : s * m;
        // The last strip runs to the third row from the bottom, whatever the rest of the division.
        const int last = m == 9 ? H - 3 : s * (m + 1) - 1;
        const int rows = last - first + 1;
        if (rows <= 0) continue;
        std::memcpy(source.data(), image->pData + size_t(first - 2) * step, size_t(rows + 4) * step);
        if (p.filter(source.data() + 2 * size_t(step) + 6, step, filtered.data(), step, IppiSize{W - 4, rows},
                     kChromaKernel, IppiSize{5, 5}, IppiPoint{2, 2}, 2730) != 0) {
            rc = kQvPrimitiveFailed;
            break;
        }
        for (int y = 0; y < rows; ++y) {
            uint8_t* out = image->pData + size_t(first + y) * step;
            const uint8_t* f = filtered.data() + size_t(y) * step;
            for (int x = 2; x <= W - 3; ++x) {
                out[3 * x + 1] = f[3 * (x - 2) + 1];
                out[3 * x + 2] = f[3 * (x - 2) + 2];
            }
        }
    }
    // Back to RGB on every path, so that a failure never leaves the image in YUV.
    if (p.toRgb(image->pData, step, image->pData, step, whole) != 0) return kQvPrimitiveFailed;
    return rc;
}

int RobinColorBorder(KELVAIMG* image) {
    return KelvaEraseClrBdr(image);
}

} // extern "C"
