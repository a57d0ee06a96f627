/*
 * Checks the 1, 8 and 24 bit images: row padding, who owns the pixels, BMP files, rotation and
 * colour order. Many checks look at the raw bytes through pixels and stride instead of GetPixel,
 * because padding, shared memory and file layout do not show through the pixel interface. The file
 * test writes to a temporary folder under the cache directory.
 */
#include "Fybmp.h"

#include <qv/Paths.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using namespace sheetjoin;

namespace {

// Opened in binary so that no line-end translation alters the bytes; a file that cannot be opened
// yields an empty vector.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Needs four bytes from `at` on. The top byte is widened to unsigned first, since shifting a value
// of 128 or more by 24 would overflow a signed int.
int32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
                                (static_cast<uint32_t>(b[at + 3]) << 24));
}

TEST(Images, RowsArePaddedToFourBytesWithZeros) {
    FYBMP8 eight(5, 3);
    FYBMP1 one(33, 2);
    FYBMP24 full(5, 2);
    // Row bytes rounded up to four: 5 gives 8, 33 bits take 5 bytes and give 8, and 5 x 3 = 15
    // gives 16.
    EXPECT_EQ(eight.stride, 8);
    EXPECT_EQ(one.stride, 8);
    EXPECT_EQ(full.stride, 16);
    for (const FYBMP* image : {static_cast<const FYBMP*>(&eight), static_cast<const FYBMP*>(&one),
                               static_cast<const FYBMP*>(&full)})
        for (int i = 0; i < image->stride * image->height; ++i)
            ASSERT_EQ(image->pixels[i], 0);
    // Out of range writes change nothing.
    one.SetPixel(33, 0, 1);
    one.SetPixel(0, -1, 1);
    full.SetPixel(5, 0, 1, 2, 3);
    // Column 33 would fall into the padding of the same row, inside the allocated memory, so only
    // a scan that includes the padding can notice such a write.
    for (int i = 0; i < one.stride * one.height; ++i)
        EXPECT_EQ(one.pixels[i], 0);
    one.SetPixel(0, 1, 1);
    // The leftmost pixel is the highest bit of its byte, and row 1 begins one stride in.
    EXPECT_EQ(one.pixels[one.stride], 0x80);
}

TEST(Images, CopiesWrappersAndReuseOwnTheirMemoryRightly) {
    std::vector<uint8_t> caller(8 * 4, 7);
    {
        FYBMP8 wrapper(5, 4, 8, caller.data());
        EXPECT_EQ(wrapper.memoryKind, FYBMP::MEMORY_WRAPPER);
        FYBMP copy(wrapper); // a plain value keeps the depth in its tag
        EXPECT_EQ(copy.Depth(), 8);
        EXPECT_EQ(copy.memoryKind, FYBMP::MEMORY_OWN);
        EXPECT_NE(copy.pixels, caller.data());
        FYBMP8 window;
        wrapper.GenerateWindow(&window, 1, 2, 3, 2);
        // The window shares the caller's memory: row 2 at stride 8 plus column 1 is byte 17, the
        // one the next write changes.
        EXPECT_EQ(window.pixels, caller.data() + 2 * 8 + 1);
        window.SetPixel(0, 0, 9);
    }
    EXPECT_EQ(caller[17], 9); // the borrowed memory outlives its wrappers untouched otherwise
    EXPECT_EQ(caller[0], 7);

    FYBMP8 image(10, 10);
    image.SetPixel(1, 1, 200);
    uint8_t* block = image.pixels;
    image.TryReuse(4, 4);
    EXPECT_EQ(image.pixels, block);
    // The old stride of 12 must have been kept for this to hold: pixel (1, 1) is byte 13, whereas
    // a stride of 4 would look at byte 5.
    EXPECT_EQ(image.GetPixel(1, 1), 200);
    // 20 x 4 = 80 bytes would fit into the old 120, but a row of 20 does not fit a stride of 12,
    // so the old pixels are not carried over.
    image.TryReuse(20, 4);
    EXPECT_NE(image.GetPixel(1, 1), 200);
    EXPECT_EQ(image.stride, 20);
}

TEST(Images, BmpFilesHaveTheirSizesAndReadBack) {
    const std::string folder = qv::paths::makeTempDir(qv::paths::cacheHome(), "bmp");
    FYBMP8 eight(5, 2);
    eight.WriteBmpFile((folder + "/8.bmp").c_str());
    const auto b8 = readFile(folder + "/8.bmp");
    // 14 + 40 bytes of headers, 256 palette entries of 4 bytes and two rows of 8: 54 + 1024 + 16 =
    // 1094.
    EXPECT_EQ(b8.size(), 1094u);
    // A negative height in the header marks the rows as stored from the top down.
    EXPECT_EQ(le32(b8, 22), -2);
    EXPECT_EQ(le32(b8, 10), 1078);

    FYBMP24 one(1, 1);
    one.WriteBmpFile((folder + "/24.bmp").c_str());
    // 54 bytes of headers and one pixel of 3 bytes padded to 4.
    EXPECT_EQ(readFile(folder + "/24.bmp").size(), 58u);

    FYBMP24 colours(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            colours.SetPixel(x, y, 10 * x, 100 + y, 250 - x);
    colours.WriteBmpFile((folder + "/c.bmp").c_str());
    FYBMP24 back;
    ASSERT_EQ(back.ReadImageFile((folder + "/c.bmp").c_str()), 0);
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    // Nine bytes are the three pixels of a row; the padding up to the stride of 12 is left out.
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(0, std::memcmp(back.pixels + y * back.stride, colours.pixels + y * colours.stride, 9));
    EXPECT_THROW(back.ReadImageFile((folder + "/8.bmp").c_str()), int32_t);
    EXPECT_THROW(one.WriteBmpFile((folder + "/none/x.bmp").c_str()), int32_t);
}

TEST(Images, RotationsKeepTheirGeometry) {
    FYBMP8 image(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.SetPixel(x, y, 10 * y + x);
    FYBMP8 minus, plus;
    image.Rotate(&minus, -90);
    image.Rotate(&plus, 270);
    ASSERT_EQ(minus.width, 3);
    ASSERT_EQ(minus.height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(minus.GetPixel(x, y), plus.GetPixel(x, y));
    // The top right corner moves to the top left, so 270, like -90, is a quarter turn
    // counterclockwise.
    EXPECT_EQ(plus.GetPixel(0, 0), image.GetPixel(3, 0));

    FYBMP24 wide(100, 50), turned;
    wide.Rotate(&turned, 1);
    EXPECT_EQ(turned.width, 101);
    EXPECT_EQ(turned.height, 51);

    FYBMP1 bits(9, 2), half;
    bits.SetPixel(0, 0, 1);
    bits.Rotate(&half, 180);
    // (0, 0) lands on (9 - 1, 2 - 1). With a width of 9 that bit sits in the row's second byte, so
    // reversing bits within one byte would not be enough.
    EXPECT_EQ(half.GetPixel(8, 1), 1);
    EXPECT_EQ(half.GetPixel(0, 0), 0);
}

TEST(Images, RgbRowsAreAssignedAndCutInColourOrder) {
    const uint8_t bgr[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    FYBMP24 image;
    image.AssignRgbArray(2, 2, 8, bgr, true);
    int r, g, b;
    image.GetPixel(&r, &g, &b, 1, 1);
    EXPECT_EQ(r, 12);
    EXPECT_EQ(b, 10);
    FYBMP24 cut;
    image.CopyRect(&cut, FYRECT{1, 0, 1, 2});
    cut.ReverseColorOrder();
    cut.GetPixel(&r, &g, &b, 0, 1);
    // The cut's row 1 is the source pixel (1, 1) with the bytes 10, 11, 12. Reversing swaps the
    // outer two, so red now reads 10 and the green 11 stays.
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 11);
}

} // namespace
