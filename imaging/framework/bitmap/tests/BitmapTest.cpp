#include "qv/bitmap/ABitmap.h"

#include <gtest/gtest.h>

TEST(BitmapLabelBitmap, RowSizes) {
    ABITMAP r{};
    ABMP_HANDLE h = abmp_alloc(&r, 1, 1, 1, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(r.rowbytes, 4);
    abmp_free_handle(h);
}
