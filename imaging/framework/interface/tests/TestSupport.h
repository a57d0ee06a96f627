// Helpers of the framework's tests: captured console lines, images and JPEG streams.
#pragma once

#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <gtest/gtest.h>

#include <cstdio>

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

// An image of the framework's allocator, filled by f(x, y, byte); 1-bit images by f(byte column, y, 0).
template <typename F> QVIMG* MakeImage(int width, int height, uint8_t depth, F f) {
    QVIMG* img = nullptr;
    QVRect rect{0, 0, height, width};
    qvfw::NewQVIMG(&img, &rect, depth);
    if (img == nullptr) return nullptr;
    const int bpp = depth == 32 ? 4 : depth == 24 ? 3 : 1;
    const int columns = depth == 1 ? (width + 7) / 8 : width;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < columns; ++x)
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

namespace qvfwtest {

// Initialises the framework for a test (model 100: no tone or colour tables) and resets it after.
class Initialised : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuildLibraryFolder();
        QVSVC_IMAGE_GLOBAL_PARAMS params{};
        params.ucHardWareType = 100;
        std::snprintf(params.szCreatorName, sizeof params.szCreatorName, "%s", "Quvindra Zove");
        ASSERT_EQ(QvSvcImgFrmwkInit(&params, 0), 0u);
    }
    void TearDown() override { QvSvcImgFrmwkReset(1); }
};

// A new description handle filled with the image's size and the given resolution.
inline ImageDescriptionExHandle DescFor(const QVIMG* img, int32_t dpi) {
    ImageDescriptionExHandle d = qvfw::NewDescHandle();
    **d = ImageDescriptionEx{img->nWidth, img->nHeight, dpi, dpi, img->nSize, int16_t(img->nDepth), 0};
    return d;
}

// The standard output of a program run without a shell; *status is its exit status (-1: not run).
std::string RunTool(const std::vector<std::string>& argv, int* status);

} // namespace qvfwtest
