// Helpers of the framework's tests: captured console lines, images and JPEG streams.
#pragma once

#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace qvfwtest {

// Collects the framework's console lines while it lives.
class ConsoleCapture {
public:
    ConsoleCapture() {
        qvfw::SetConsoleSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~ConsoleCapture() { qvfw::SetConsoleSink({}); }
    bool contains(const std::string& text) const {
        std::lock_guard lock(mutex_);
        for (const auto& line : lines_)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Points the framework at the build's library folder (the tests are not beside the library).
inline void UseBuildLibraryFolder() {
    ::setenv("QV_LIBRARY_DIR", QVFW_TEST_LIB_DIR, 1);
}

// An image of the framework's allocator, filled by f(x, y, byte).
template <typename F> QVIMG* MakeImage(int width, int height, uint8_t depth, F f) {
    QVIMG* img = nullptr;
    QVRect rect{0, 0, height, width};
    qvfw::NewQVIMG(&img, &rect, depth);
    if (img == nullptr) return nullptr;
    const int bpp = depth == 32 ? 4 : depth == 24 ? 3 : 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bpp; ++c)
                img->pData[y * img->nBPL + x * bpp + c] = f(x, y, c);
    return img;
}

// A JPEG stream of a width x height colour gradient.
std::vector<uint8_t> MakeJpeg(int width, int height);

// Writes bytes to a file; false on failure.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& data);
bool FileExists(const std::string& path);

} // namespace qvfwtest
