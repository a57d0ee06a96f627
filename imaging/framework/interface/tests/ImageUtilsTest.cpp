/*
 * Checks the helpers that allocate QVIMG records, change their channel order, read JPEG files into
 * them and describe their depth. Images come from small generators whose pixel values follow from
 * the coordinates, so an expected byte can be worked out by hand. The tests share the global
 * g_pIPPDylib: one replaces it for a moment and restores it, and a later one needs it to be null.
 * Images, descriptors and raw buffers are each released by the test that received them.
 */
#include "TestSupport.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

TEST(QVIMGAllocator, RowBytesByDepthAndZeroedPixels) {
    struct Case {
        uint8_t depth;
        int width;
        int rowBytes;
    };
    // Rows are rounded up to 16 bytes except at 24 bits: 10 pixels of 32 bits need 40 bytes and
    // get 48, and 129 single bits need 17 and get 32, while 10 pixels of 24 bits stay at 30. Depth
    // 40 takes one byte per pixel.
    for (const Case& c : {Case{24, 10, 30}, Case{32, 10, 48}, Case{1, 10, 16}, Case{1, 129, 32},
                          Case{8, 17, 32}, Case{40, 16, 16}}) {
        QVIMG* img = nullptr;
        // The order is top, left, bottom, right: 5 - 2 gives the height of 3, and the width is the
        // distance from left to right.
        QVRect rect{2, 5, 5, 5 + c.width};
        ASSERT_EQ(CreateNewQVIMGPtr(&img, &rect, c.depth), 0);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->nBPL, c.rowBytes) << int(c.depth) << " " << c.width;
        EXPECT_EQ(img->nHeight, 3);
        EXPECT_EQ(img->nSize, 3 * c.rowBytes);
        // Runs over the whole nSize, so the row padding must be zero as well.
        for (int i = 0; i < img->nSize; ++i)
            ASSERT_EQ(img->pData[i], 0);
        QvSvcDisposeQVIMG(img);
    }
    // A large page, cleared in bands, on memory a page before it left written: the servers keep such
    // blocks on the heap, where they come back as they were left (a checked build's allocator may
    // refuse the setting; the page must be cleared all the same).
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    // 1501 rows of 2003 pixels: 8012 bytes round up to 8016 a row, about 12 MB in all, which is
    // well below the threshold set above.
    QVRect large{0, 0, 1501, 2003};
    for (int round = 0; round < 2; ++round) {
        QVIMG* img = nullptr;
        ASSERT_EQ(CreateNewQVIMGPtr(&img, &large, 32), 0);
        ASSERT_NE(img, nullptr);
        for (int i = 0; i < img->nSize; ++i)
            ASSERT_EQ(img->pData[i], 0) << "round " << round << ", byte " << i;
        // Leaves the block dirty, so the second round fails if the allocator relies on fresh
        // memory being zero.
        std::memset(img->pData, 0xA5, size_t(img->nSize));
        QvSvcDisposeQVIMG(img);
    }
}

TEST(QVIMGAllocator, RefusesOtherDepthsAndImagesOverThePixelCap) {
    // Starts from a non-null value to show that a refusal overwrites the pointer.
    QVIMG* img = reinterpret_cast<QVIMG*>(1);
    QVRect rect{0, 0, 4, 4};
    // A refused depth and a null rectangle both return 0, so a caller has to test the pointer as
    // well as the result.
    EXPECT_EQ(CreateNewQVIMGPtr(&img, &rect, 16), 0);
    EXPECT_EQ(img, nullptr);
    EXPECT_EQ(CreateNewQVIMGPtr(&img, nullptr, 8), 0);
    QVRect huge{0, 0, 9613, 9613}; // 92,409,769 pixels
    EXPECT_EQ(CreateNewQVIMGPtr(&img, &huge, 8), -108);
    EXPECT_EQ(img, nullptr);
}

TEST(PixelOrder, ARGBToRGBAndBack) {
    // Channel 0 is alpha and starts at 0, which lets the way back show that it is set anew.
    QVIMG* img = qvfwtest::MakeImage(
        5, 2, 32, [](int x, int y, int c) { return uint8_t(c == 0 ? 0 : 10 * x + y + c); });
    ASSERT_EQ(QvSvcConvertARGB2RGB(img), 0);
    EXPECT_EQ(img->nDepth, 24);
    // Five pixels take 15 bytes, rounded up to 16 here, unlike the row length of a newly allocated
    // 24-bit image.
    EXPECT_EQ(img->nBPL, 16);
    EXPECT_EQ(img->nSize, 32);
    // Row 1, pixel 4, third byte: the blue value 40 + 1 + 3 = 44, which was channel 3 before alpha
    // was dropped.
    EXPECT_EQ(img->pData[16 + 3 * 4 + 2], 10 * 4 + 1 + 3);
    // Already 24 bits: nothing changes.
    uint8_t* before = img->pData;
    EXPECT_EQ(QvSvcConvertARGB2RGB(img), 0);
    EXPECT_EQ(img->pData, before);

    ASSERT_EQ(QvSvcConvertRGB2ARGB(img), 0);
    EXPECT_EQ(img->nDepth, 32);
    EXPECT_EQ(img->nBPL, 32);
    // Alpha comes back as 255, not as the 0 it had at the start.
    EXPECT_EQ(img->pData[32 + 4 * 4], 255);
    EXPECT_EQ(img->pData[32 + 4 * 4 + 3], 10 * 4 + 1 + 3);

    ASSERT_EQ(qvfw::ConvertARGB2RGB(img), 0);
    ASSERT_EQ(qvfw::ConvertRGB2BGR(img), 0);
    // After the swap the same blue value, 44, is the first byte of its pixel.
    EXPECT_EQ(img->pData[16 + 3 * 4], 10 * 4 + 1 + 3);
    QvSvcDisposeQVIMG(img);
}

TEST(PixelOrder, OtherDepthsAreRefusedInsteadOfOverrun) {
    qvfwtest::ConsoleCapture console;
    // One byte per pixel: treating these rows as three or four bytes per pixel would run past the
    // buffer, so the depth has to be checked before a byte is touched.
    QVIMG* grey = qvfwtest::MakeImage(5, 2, 8, [](int, int, int) { return uint8_t(1); });
    EXPECT_EQ(QvSvcConvertARGB2RGB(grey), -50);
    EXPECT_EQ(QvSvcConvertRGB2ARGB(grey), -50);
    EXPECT_EQ(qvfw::ConvertRGB2BGR(grey), -1001);
    EXPECT_EQ(grey->nDepth, 8);
    EXPECT_EQ(QvSvcConvertARGB2RGB(nullptr), -50);
    EXPECT_TRUE(console.contains("The ConvertARGB2RGB() param error!"));
    QvSvcDisposeQVIMG(grey);
}

TEST(ImageFiles, ExtensionChecksAndMissingFiles) {
    const std::string dir = qv::paths::makeTempDir(qv::paths::cacheHome(), "imgutil");
    const std::string upper = dir + "/page.JPG";
    ASSERT_TRUE(qvfwtest::WriteFile(upper, qvfwtest::MakeJpeg(20, 10)));
    QVIMG* img = nullptr;
    ImageDescriptionExHandle desc = nullptr;
    void* saved = g_pIPPDylib;
    g_pIPPDylib = reinterpret_cast<void*>(1); // only tested for presence before the extension check
    EXPECT_EQ(qvfw::ReadToQVIMG(&img, &desc, upper.c_str()), -43);
    // The value 1 is no real library handle, so it must be gone before other code tries to use it.
    g_pIPPDylib = saved;
    EXPECT_EQ(qvfw::ReadToQVIMG(&img, &desc, (dir + "/absent.jpg").c_str()), -43);
    EXPECT_EQ(QvSvcReadQVIMGFromPath(&img, &desc, upper.c_str()), -1);

    KELVAIMG k{};
    // The upper-case extension that ReadToQVIMG turned down above is accepted here.
    ASSERT_TRUE(qvfw::ReadKELVAIMGFromFile(upper.c_str(), 1, &k));
    EXPECT_EQ(k.nDepth, 24);
    EXPECT_EQ(k.nWidth, 20);
    EXPECT_EQ(k.nHeight, 10);
    // This record has packed rows: 20 x 3 = 60 bytes, without rounding to 16.
    EXPECT_EQ(k.nLineBytes, 60);
    EXPECT_EQ(k.nXReso, 72); // no density in the stream
    EXPECT_EQ(k.nEndX, 19);
    // The pixels come from malloc and belong to the caller.
    std::free(k.pData);

    qvfwtest::ConsoleCapture console;
    EXPECT_FALSE(qvfw::ReadKELVAIMGFromFile((dir + "/absent.pdf").c_str(), 1, &k));
    EXPECT_TRUE(console.contains("ReadKELVAIMGFromFile: Image File is not exist."));
    // The file exists, so the refusal that follows is about its format and not about a path that
    // leads nowhere.
    ASSERT_TRUE(qvfwtest::WriteFile(dir + "/page.png", {1, 2, 3}));
    EXPECT_FALSE(qvfw::ReadKELVAIMGFromFile((dir + "/page.png").c_str(), 1, &k));
    EXPECT_TRUE(console.contains("File Format Is Wrong(not PDF and JPG)."));
    EXPECT_FALSE(qvfw::ReadKELVAIMGFromPDFPath(&k, (dir + "/page.png").c_str(), 0));
}

TEST(ImageFiles, PascalString) {
    // The first byte holds the length and the text follows it. The caller frees the block.
    unsigned char* p = qvfw::ConvertCToPascalString("abc");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), 3), "abc");
    std::free(p);
}

} // namespace

namespace {

TEST(ImageFiles, JpegDecodesWithoutThePrimitiveLibrary) {
    const std::vector<uint8_t> jpeg = qvfwtest::MakeJpeg(24, 12);
    // The decode below is meant to run without the library, so the test stops if an earlier one
    // left it loaded.
    ASSERT_EQ(g_pIPPDylib, nullptr);
    ImageDescriptionExHandle desc = nullptr;
    QVIMG* img = nullptr;
    ASSERT_EQ(qvfw::QTJPEG_ReadJPEG(jpeg.data(), uint32_t(jpeg.size()), &desc, &img, 0), 0);
    EXPECT_EQ(img->nDepth, 32);
    EXPECT_EQ(img->nWidth, 24);
    EXPECT_EQ(img->nBPL, 96);
    EXPECT_EQ((*desc)->height, 12);
    EXPECT_EQ(img->pData[0], 255);
    // JPEG is lossy, hence a tolerance of 6 around 10 x 4 = 40.
    EXPECT_NEAR(img->pData[4 * 10 + 3], 40, 6); // blue of the gradient: x * 4
    QvSvcDisposeQVIMG(img);
    QvSvcDisposeHandle(desc);
    // Every pixel is 255 and the decoder's red, green and blue, the last of a row included.
    for (const int width : {1, 2, 37}) {
        const std::vector<uint8_t> page = qvfwtest::MakeJpeg(width, 5);
        ASSERT_EQ(qvfw::QTJPEG_ReadJPEG(page.data(), uint32_t(page.size()), &desc, &img, 0), 0);
        // The reference decode ignores the orientation tag, so both sides keep the stored pixel
        // order. OpenCV delivers blue, green, red, which is why the comparison reads q backwards.
        const cv::Mat bgr = cv::imdecode(page, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
        ASSERT_EQ(img->nWidth, width);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = img->pData + size_t(y) * img->nBPL + 4 * x;
                const cv::Vec3b& q = bgr.at<cv::Vec3b>(y, x);
                ASSERT_EQ(std::vector<int>({p[0], p[1], p[2], p[3]}),
                          std::vector<int>({255, q[2], q[1], q[0]}))
                    << "width " << width << ", pixel " << x << ", " << y;
            }
        QvSvcDisposeQVIMG(img);
        QvSvcDisposeHandle(desc);
    }
    // Cut off after 40 bytes, the stream fails to decode and both outputs must be null, which
    // leaves the caller nothing to release.
    std::vector<uint8_t> broken(jpeg.begin(), jpeg.begin() + 40);
    EXPECT_NE(qvfw::QTJPEG_ReadJPEG(broken.data(), uint32_t(broken.size()), &desc, &img, 0), 0);
    EXPECT_EQ(desc, nullptr);
    EXPECT_EQ(img, nullptr);
}

TEST(ImageFiles, BitmapInfoAndFileChecks) {
    // There is no pixel memory behind this record. Its contents stay the same over the calls, so
    // the differing answers come from the depth argument, and depth 40 is reported as 8 bits.
    QVIMG img{nullptr, 32, 7, 3, 32, 96};
    qvfw::BitmapInfo info{};
    ASSERT_EQ(qvfw::readBitmapInfoByDepth(&img, &info, 40), 0);
    EXPECT_EQ(info.bitsPerPixel, 8);
    EXPECT_EQ(info.bitmapFlags, 0u);
    ASSERT_EQ(qvfw::readBitmapInfoByDepth(&img, &info, 32), 0);
    EXPECT_EQ(info.bitsPerPixel, 32);
    EXPECT_EQ(info.bitmapFlags, 6u);
    ASSERT_EQ(qvfw::readBitmapInfoByDepth(&img, &info, 1), 0);
    EXPECT_EQ(info.bitsPerComponent, 1);
    EXPECT_EQ(qvfw::readBitmapInfoByDepth(nullptr, &info, 1), -50);
    char* url = qvfw::NewURL("/absent/file");
    EXPECT_EQ(qvfw::ConvAvailCFURL2FSSpec(&url, nullptr), -43);
    // The failed lookup clears the caller's pointer, so nothing is freed here.
    EXPECT_EQ(url, nullptr);
    EXPECT_GT(qvfw::GetMacOSVersion(), 0u);
}

} // namespace
