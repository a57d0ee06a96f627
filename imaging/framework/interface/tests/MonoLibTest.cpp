/*
 * Exercises the 1-bit image routines: row layout, bounding box, dilation, erosion, rotation,
 * scaling and component labelling. A small helper owns a zeroed bitmap whose layout comes from the
 * library itself, so the tests can set, read and count pixels without knowing the bit order. Each
 * test paints a shape, runs one routine into a second bitmap, and compares pixel counts or
 * coordinates worked out by hand. Rectangles are given as left, top, right, bottom with both ends
 * included.
 */
#include "ImageLibs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Mono {
    int32_t width, height, rowBytes, size;
    std::vector<uint8_t> px;
    Mono(int32_t w, int32_t h) : width(w), height(h) {
        // Fills in rowBytes and size from the width and height, so it must run before px is sized.
        img_mono_cal_imginf(&width, &height, &rowBytes, &size);
        px.assign(size_t(size), 0);
    }
    // The library takes the row before the column, so y goes ahead of x here and in get().
    void set(int x, int y) { img_mono_set_value(px.data(), rowBytes, y, x, 1); }
    bool get(int x, int y) const { return img_mono_get_value(px.data(), rowBytes, y, x) != 0; }
    int count() const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += get(x, y);
        return n;
    }
};

TEST(MonoLibrary, RowGeometry) {
    // Rows grow in steps of 16 bytes, or 128 pixels: 128 pixels still fit in 16 bytes, while 129
    // need 32.
    for (auto [width, row] : {std::pair{1, 16}, {128, 16}, {129, 32}}) {
        int32_t h = 2, r = 0, size = 0;
        img_mono_cal_imginf(&width, &h, &r, &size);
        EXPECT_EQ(r, row) << width;
        EXPECT_EQ(size, 2 * row);
    }
}

TEST(MonoLibrary, BoundingBoxOfSignificantPixels) {
    int32_t l = -7, t = -7, r = -7, b = -7;
    Mono single(32, 8);
    single.set(5, 5);
    // A lone pixel does not count as significant: the call returns -1 and leaves the outputs at
    // their -7 markers.
    EXPECT_EQ(img_mono_yuko_ara(single.px.data(), single.rowBytes, 0, 0, 31, 7, &l, &t, &r, &b), -1);
    EXPECT_EQ(l, -7);
    Mono square(32, 8);
    img_mono_paint_kuro(square.px.data(), square.rowBytes, 3, 2, 4, 3);
    EXPECT_EQ(img_mono_yuko_ara(square.px.data(), square.rowBytes, 0, 0, 31, 7, &l, &t, &r, &b), 0);
    EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{3, 2, 4, 3}));
    Mono line(32, 8);
    img_mono_paint_kuro(line.px.data(), line.rowBytes, 10, 4, 20, 4);
    // Here -1 comes with the outputs written: the one-pixel-high line from 10 to 20 loses both end
    // pixels, leaving 11 to 19.
    EXPECT_EQ(img_mono_yuko_ara(line.px.data(), line.rowBytes, 0, 0, 31, 7, &l, &t, &r, &b), -1);
    EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{11, 4, 19, 4}));
}

TEST(MonoLibrary, DilationAndErosion) {
    Mono src(16, 16);
    src.set(5, 5);
    for (float passes : {0.0f, 1.0f, 2.0f}) {
        Mono dst(16, 16);
        int32_t l = 0, t = 0, r = 0, b = 0;
        ASSERT_EQ(img_mono_expand(src.px.data(), src.rowBytes, 0, 0, 15, 15, passes, dst.px.data(),
                                  dst.rowBytes, dst.width, dst.height, dst.size, &l, &t, &r, &b),
                  0);
        // Passes of 0 and 1 both grow the pixel to 3 x 3, which is 9; a value of 2 grows it to 5 x
        // 5, which is 25.
        EXPECT_EQ(dst.count(), passes < 2 ? 9 : 25) << passes;
    }
    // Erosion: a pixel on the area's edge whose inside neighbours are black stays.
    Mono block(16, 16);
    img_mono_paint_kuro(block.px.data(), block.rowBytes, 0, 0, 2, 2);
    Mono eroded(16, 16);
    int32_t l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(img_mono_contract_aa(block.px.data(), block.rowBytes, 0, 0, 2, 2, 1.0f, eroded.px.data(),
                                   eroded.rowBytes, eroded.width, eroded.height, eroded.size, &l, &t, &r, &b),
              0);
    EXPECT_EQ(eroded.count(), 9);
    Mono single(16, 16);
    // The area is now the whole bitmap, so the white pixels around the block count as neighbours.
    // Only (0,0), (1,0), (0,1) and (1,1) survive.
    ASSERT_EQ(img_mono_contract(block.px.data(), block.rowBytes, 0, 0, 15, 15, single.px.data(),
                                single.rowBytes, 0, 0, block.size),
              0);
    EXPECT_EQ(single.count(), 4); // only the corner's inside pixels keep all their area neighbours
    EXPECT_TRUE(single.get(0, 0));
    EXPECT_FALSE(single.get(2, 2));
}

TEST(MonoLibrary, RotationByZeroAndScalingLimits) {
    Mono src(7, 7);
    img_mono_paint_kuro(src.px.data(), src.rowBytes, 0, 0, 6, 6);
    Mono dst(7, 7);
    int32_t l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(img_mono_rotation_1(src.px.data(), src.rowBytes, 0, 0, 6, 6, 0.0f, dst.px.data(), dst.rowBytes,
                                  dst.width, dst.height, dst.size, &l, &t, &r, &b),
              0);
    // Turning by zero degrees is not a plain copy: the outermost ring of the 7 x 7 square comes
    // out clear, leaving columns and rows 1 to 5.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(dst.get(x, y), x >= 1 && x <= 5 && y >= 1 && y <= 5) << x << "," << y;
    uint8_t* out = nullptr;
    int32_t row, w, h, size, a1, a2, a3, a4;
    // One factor of 0.3 is enough to refuse the call, and no buffer is handed out.
    EXPECT_EQ(img_mono_scale_1(src.px.data(), src.rowBytes, 0, 0, 0, 0, 0, 6, 6, 1.0f, 0.3f, &out, &row, &w,
                               &h, &size, &a1, &a2, &a3, &a4),
              -1);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(img_mono_scale_1(src.px.data(), src.rowBytes, 0, 0, 0, 0, 0, 6, 6, 2.0f, 2.0f, &out, &row, &w,
                               &h, &size, &a1, &a2, &a3, &a4),
              0);
    EXPECT_EQ(w, 14);
    EXPECT_EQ(img_mono_get_value(out, row, 13, 13), 1);
    // The library allocated the scaled bitmap, so its own release call takes it back.
    img_mono_scale_1_free(&out);
}

TEST(MonoLibrary, LargestComponentOnly) {
    Mono src(32, 16);
    img_mono_paint_kuro(src.px.data(), src.rowBytes, 1, 1, 6, 6);
    Mono dst(32, 16);
    int32_t l, t, r, b;
    EXPECT_EQ(img_mono_maxlabel_onlyone(src.px.data(), src.rowBytes, 0, 0, 31, 15, dst.px.data(),
                                        dst.rowBytes, dst.width, dst.height, dst.size, &l, &t, &r, &b),
              1);
    EXPECT_EQ(dst.count(), 36);
    img_mono_paint_kuro(src.px.data(), src.rowBytes, 20, 10, 21, 11);
    // The return value counts the components found, now 2, while the output still holds just the 6
    // x 6 one; the added 2 x 2 square has only 4 pixels.
    EXPECT_EQ(img_mono_maxlabel_onlyone(src.px.data(), src.rowBytes, 0, 0, 31, 15, dst.px.data(),
                                        dst.rowBytes, dst.width, dst.height, dst.size, &l, &t, &r, &b),
              2);
    EXPECT_EQ(dst.count(), 36);
    EXPECT_FALSE(dst.get(20, 10));
}

} // namespace
