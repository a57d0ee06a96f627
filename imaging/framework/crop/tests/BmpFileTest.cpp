/*
 * Checks BmpWrite and BmpRead against each other, against exact file sizes and against OpenCV's
 * decoder. Image supplies packed pixels with a descriptor over them, and Path names the files. One
 * test round-trips 1-, 8- and 24-bit images; the other covers an unsupported depth, a truncated
 * file and an absent folder.
 */
#include "Bindings.h"

#include "Crop.h"
#include "ImageLibs.h"

#include <qv/Paths.h>

#include <opencv2/imgcodecs.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class BmpFile : public qvfwtest::BothBindings {
protected:
    // The suffix keeps the files of the bound and unbound runs apart.
    std::string Path(const std::string& name) const {
        return qv::paths::workDir() + "/" + name + (bound() ? "-bound.bmp" : "-unbound.bmp");
    }
};

// A missing file gives -1, so that it differs from an empty one.
int64_t FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// img points into px, so a copy of an Image would still refer to the original's pixels.
struct Image {
    std::vector<uint8_t> px;
    KELVAIMG img{};
    Image(int32_t w, int32_t h, int32_t depth, int32_t dpi) {
        const int32_t rowBytes = depth == 24 ? 3 * w : depth == 8 ? w : (w + 7) / 8;
        px.resize(size_t(rowBytes) * h);
        // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so shifted rows
        // or swapped channels show up in the comparisons.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = uint8_t(i * 7 + 3);
        img = KELVAIMG{px.data(), depth, 0, w, h, rowBytes, rowBytes * h, dpi, dpi, 0, 0, w - 1, h - 1};
    }
};

TEST_P(BmpFile, StridesPalettesAndRoundTrips) {
    struct Case {
        int32_t width, height, depth;
        int64_t fileSize;
    };
    // Width 5: 8-bit rows of 8 bytes after a 256-entry palette, 24-bit rows of 16; a 24-bit row of
    // 1200 bytes; a 1-bit row of 4 bytes after two entries.
    for (const Case& c : {Case{5, 3, 8, 54 + 1024 + 24}, Case{5, 3, 24, 54 + 48}, Case{400, 2, 24, 54 + 2400},
                          Case{20, 4, 1, 54 + 8 + 16}}) {
        Image image(c.width, c.height, c.depth, 300);
        const std::string path = Path("w" + std::to_string(c.width) + "d" + std::to_string(c.depth));
        ASSERT_EQ(qvfw::BmpWrite(&image.img, path.c_str()), 1);
        EXPECT_EQ(FileSize(path), c.fileSize) << c.width << " " << c.depth;
        KELVAIMG back{};
        ASSERT_EQ(qvfw::BmpRead(&back, path.c_str()), 1);
        EXPECT_EQ(back.nXReso, 300);
        EXPECT_EQ(back.nYReso, 300);
        // Rows come back without the file's padding: 5 bytes in the 8-bit case, though the file
        // stores 8.
        ASSERT_EQ(back.nLineBytes, image.img.nLineBytes);
        ASSERT_EQ(back.nHeight, c.height);
        EXPECT_EQ(std::memcmp(back.pData, image.px.data(), image.px.size()), 0) << c.width << " " << c.depth;
        std::free(back.pData);

        // An outside reader sees the same pixels (its colour images are blue, green, red).
        const cv::Mat read = cv::imread(path, cv::IMREAD_UNCHANGED);
        ASSERT_FALSE(read.empty());
        ASSERT_EQ(read.cols, c.width);
        if (c.depth == 24) {
            // Column 2 starts at byte 6 of its row; that byte is red, which OpenCV keeps in
            // channel 2, and byte 8 is blue.
            EXPECT_EQ(read.at<cv::Vec3b>(1, 2)[2], image.px[size_t(image.img.nLineBytes) + 6]);
            EXPECT_EQ(read.at<cv::Vec3b>(1, 2)[0], image.px[size_t(image.img.nLineBytes) + 8]);
        } else if (c.depth == 8) {
            EXPECT_EQ(read.at<uint8_t>(2, 4), image.px[2 * 5 + 4]);
        }
    }
}

TEST_P(BmpFile, OtherDepthsAndFilesAreRefused) {
    Image deep(4, 4, 8, 300);
    deep.img.nDepth = 32;
    const std::string path = Path("deep");
    EXPECT_EQ(qvfw::BmpWrite(&deep.img, path.c_str()), 0);
    // The refused write leaves an empty file behind, which BmpRead must then refuse as well.
    EXPECT_EQ(FileSize(path), 0);
    KELVAIMG back{};
    EXPECT_EQ(qvfw::BmpRead(&back, path.c_str()), 0);
    EXPECT_EQ(back.pData, nullptr);

    // A header that promises more rows than the file holds.
    Image small(4, 4, 8, 300);
    const std::string cut = Path("cut");
    ASSERT_EQ(qvfw::BmpWrite(&small.img, cut.c_str()), 1);
    // Keeps two of the four 4-byte rows that follow the headers and the palette.
    ASSERT_EQ(::truncate(cut.c_str(), 54 + 1024 + 8), 0);
    EXPECT_EQ(qvfw::BmpRead(&back, cut.c_str()), 0);
    EXPECT_EQ(qvfw::BmpWrite(&small.img, "/absent/folder/x.bmp"), 0);
}

QVFW_BOTH_BINDINGS(BmpFile);

} // namespace
