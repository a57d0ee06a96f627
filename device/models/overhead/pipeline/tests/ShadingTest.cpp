/*
 * Pins how shading regions are sized and where each request lands behind the regions before it.
 */
#include "qv/device/GannetShading.h"

#include <gtest/gtest.h>

using namespace qv::device;

TEST(GannetShadingStore, RegionOffsetsFollowTheHeaders) {
    CLBMAP_GannetSHD white, second, black;
    white.info = {366, 279, 16, 16};
    black.info = {366, 279, 16, 16};
    // 327680 is five blocks of 65536, the fewest that hold 366 * 279 * 3 = 306342 bytes.
    EXPECT_EQ(ShadingRegionSize(white), 327680u);
    EXPECT_EQ(ShadingRegionSize(second), 65536u);
    EXPECT_EQ(ShadingRequestOffset(2, white, second, black), 393216u);
    EXPECT_EQ(ShadingRequestOffset(12, white, second, black) + 32, 393248u);
    EXPECT_EQ(ShadingRequestOffset(23, white, second, black), 720896u);
    EXPECT_EQ(ShadingRequestOffset(13, white, second, black), ShadingRequestOffset(11, white, second, black));
}
