// The software image pipeline: the integer HLS conversions and the saturation limit, and pages made
// strip by strip from a ring of raw lines (plain lines, and one JPEG that djpeg reads).

#include "qv/device/FirmImage.h"
#include "qv/device/WrenRecords.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

using namespace qv;
using namespace qv::device;

namespace {

TEST(FirmImageColour, IntegerHlsConversions) {
    int hls[3];
    const int red[3] = {255, 0, 0};
    FirmImage::RGB2HLS_INT(red, hls);
    EXPECT_EQ(hls[0], 0);
    EXPECT_EQ(hls[1], 127);
    EXPECT_EQ(hls[2], 256);
    int rgb[3];
    const int back[3] = {0, 127, 256};
    FirmImage::HLS2RGB_INT(back, rgb);
    EXPECT_EQ(rgb[0], 254);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
    const int blue[3] = {0, 0, 255};
    FirmImage::RGB2HLS_INT(blue, hls);
    EXPECT_EQ(hls[0], 1024);
    const int grey[3] = {100, 37, 0};
    FirmImage::HLS2RGB_INT(grey, rgb);
    EXPECT_EQ(rgb[0], 37);
    EXPECT_EQ(rgb[2], 37);
}

// A colour fringe (one line whose colours disagree with the lines around it) is toned down; grey
// pixels, the first and last lines and strips of two lines stay as they are.
TEST(FirmImageColour, TheSaturationLimitTonesDownFringesOnly) {
    const uint32_t w = 4, n = 5;
    std::vector<uint8_t> strip(w * n * 3, 128);
    for (uint32_t x = 0; x < w; ++x) {
        uint8_t* p = &strip[(2 * w + x) * 3];
        p[0] = 250, p[1] = 40, p[2] = 40; // a red fringe in the middle line
    }
    strip[(1 * w + 1) * 3 + 0] = 200; // grey stays grey: line 1 is grey apart from this pixel's red
    _quillon_image_info info;
    info.width = w;
    info.length = n;
    info.bytesPerLine = w * 3;
    info.xResolution = 300;
    auto* data = static_cast<uint8_t*>(std::malloc(strip.size()));
    std::memcpy(data, strip.data(), strip.size());
    ASSERT_TRUE(FirmImage::AdjustSAT_2(&data, &info, 0));
    const uint8_t* fringe = data + (2 * w + 2) * 3;
    int before[3] = {250, 40, 40}, hlsBefore[3], hlsAfter[3];
    const int after[3] = {fringe[0], fringe[1], fringe[2]};
    FirmImage::RGB2HLS_INT(before, hlsBefore);
    FirmImage::RGB2HLS_INT(after, hlsAfter);
    EXPECT_LT(hlsAfter[2], hlsBefore[2]);
    EXPECT_NEAR(hlsAfter[1], hlsBefore[1], 2);
    EXPECT_EQ(0, std::memcmp(data, strip.data(), w * 3));                         // first line
    EXPECT_EQ(0, std::memcmp(data + 4 * w * 3, strip.data() + 4 * w * 3, w * 3)); // last line
    EXPECT_EQ(data[(3 * w + 0) * 3], 128);                                        // grey neighbour
    std::free(data);
    // Two lines are only copied.
    info.length = 2;
    data = static_cast<uint8_t*>(std::malloc(w * 2 * 3));
    std::memcpy(data, strip.data() + 2 * w * 3, w * 2 * 3);
    ASSERT_TRUE(FirmImage::AdjustSAT_2(&data, &info, 0));
    EXPECT_EQ(data[0], 250);
    std::free(data);
}

TEST(FirmImageGeometry, TheValidAreaRepeatsTheEdgesAndTheLeftOffsetFollowsTheResolution) {
    FirmImage f;
    Wren_PARA_FROM_EEPROM e;
    e.frontMainOffset = -1;
    _quillon_image_info raw;
    raw.width = 8;
    raw.length = 1;
    raw.bytesPerLine = 24;
    std::vector<uint8_t> line(24);
    for (int x = 0; x < 8; ++x)
        line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = uint8_t(10 * (x + 1));
    for (const auto& [dpi, first] : {std::pair{150, 10}, std::pair{225, 10}}) {
        raw.xResolution = uint16_t(dpi);
        _quillon_image_info area;
        uint8_t* out = f.ExtractValidArea(0, line.data(), raw, &e, &area);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(area.width, 8u);
        EXPECT_EQ(out[0], first) << dpi; // -1 at 150 dpi repeats the first pixel; 0 at 225
        EXPECT_EQ(out[3], dpi == 150 ? 10 : 20) << dpi;
        std::free(out);
    }
    // Widened by 1/8: the last pixel repeats too.
    e.frontMainOffset = 0;
    e.frontMainMag = 125;
    raw.xResolution = 300;
    _quillon_image_info area;
    uint8_t* out = f.ExtractValidArea(0, line.data(), raw, &e, &area);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(area.width, 9u);
    EXPECT_EQ(out[8 * 3], 80);
    std::free(out);
}

// A page of `rawLines` raw lines of `width` pixels through the ring and the pipeline as an imaging
// thread runs it: steps of 16 lines until the page is finished. Returns the output and the page's
// length.
struct Page {
    std::vector<uint8_t> bytes;
    uint32_t length = 0;
    int result = 0;
};
Page makePage(FirmImage& f, uint32_t width, uint32_t rawLines, uint32_t requested, bool jpeg, int side = 0) {
    QVDevCtlWren_LoopBuffer ring;
    QVDevCtlWren_AutoBuffer out;
    const uint32_t bpl = width * 3;
    EXPECT_EQ(ring.ResetBuffer(bpl, 8, 100), QV_BUF_OK);
    std::thread writer([&] {
        for (uint32_t y = 0; y < rawLines; y += 8) {
            char* block = nullptr;
            if (ring.GetBlockPtrToWrite(&block, kBufWaitForever) != QV_BUF_OK) return;
            const uint32_t n = std::min(8u, rawLines - y);
            for (uint32_t i = 0; i < n; ++i)
                for (uint32_t x = 0; x < width; ++x) {
                    uint8_t* p = reinterpret_cast<uint8_t*>(block) + (size_t(i) * width + x) * 3;
                    p[0] = p[1] = p[2] = uint8_t((y + i) * 2 + x % 4);
                }
            ring.EndWriteBlock(n * bpl, y + n >= rawLines);
        }
    });
    Wren_PARA_FROM_EEPROM e;
    _quillon_image_info input;
    input.xResolution = input.yResolution = 300;
    input.width = width;
    input.bytesPerLine = bpl;
    _quillon_image_info page = input;
    page.length = requested;
    page.paperWidth = 10368;
    _quillon_image_info step = page;
    step.yOffset = 0;
    Wren_CONTROL_PARA control;
    control.bytes[1] = jpeg ? 0x81 : 0x01;
    Page made;
    uint32_t produced = 0;
    for (;;) {
        uint32_t k = 16;
        bool last = false;
        if (produced + k >= page.length) {
            k = page.length - produced;
            last = true;
        }
        step.length = k;
        const int r =
            f.ExecImageProc(side, &ring, &input, &e, &out, 0, &step, &control, 0, &page, nullptr, last);
        made.result = r;
        if (r == kFirmStripDone || r == kFirmPageFinished) {
            produced += r == kFirmStripDone && !last ? k : std::min(step.length, k);
            step.yOffset = produced;
        }
        if (r != kFirmStripDone || last) break;
    }
    writer.join();
    char* block = nullptr;
    uint32_t size = 0;
    if (out.OutputPtr(&block, &size) == QV_BUF_OK) {
        made.bytes.assign(block, block + size);
        std::free(block);
    }
    made.length = page.length;
    return made;
}

TEST(FirmImagePage, StripsMakeThePageLineForLine) {
    FirmImage f;
    const Page p = makePage(f, 16, 200, 64, false);
    EXPECT_EQ(p.result, kFirmPageFinished);
    EXPECT_EQ(p.length, 64u);
    ASSERT_GE(p.bytes.size(), size_t(64) * 48);
    // At one raw line per output line the page is the raw lines, in order.
    for (uint32_t y = 0; y < 64; ++y)
        EXPECT_EQ(p.bytes[size_t(y) * 48], uint8_t(y * 2)) << y;
}

TEST(FirmImagePage, ARawPageThatEndsEarlyGivesTheLinesThereAre) {
    FirmImage f;
    // 40 raw lines for a page of 64: the page ends with what the raw lines give.
    const Page p = makePage(f, 16, 40, 64, false);
    EXPECT_EQ(p.result, kFirmPageFinished);
    EXPECT_LT(p.length, 40u);
    EXPECT_GE(p.length, 32u);
    // The other side finished with 48 lines: this side is cut there.
    FirmImage g;
    g.SetFinalPageLengthOnce(48);
    const Page cut = makePage(g, 16, 200, 64, false, 1);
    EXPECT_EQ(cut.length, 48u);
}

TEST(FirmImagePage, AJpegPageReadsBackAtItsHeight) {
    FirmImage f;
    const Page p = makePage(f, 64, 120, 96, true);
    ASSERT_EQ(p.result, kFirmPageFinished);
    const std::string dir = qv::testing::makeTempDir("firm");
    std::ofstream(dir + "/p.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(p.bytes.data()), std::streamsize(p.bytes.size()));
    FILE* pipe = ::popen(("djpeg -pnm '" + dir + "/p.jpg' | head -c 20").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char head[32] = {};
    const size_t n = std::fread(head, 1, sizeof head - 1, pipe);
    ::pclose(pipe);
    ASSERT_GT(n, 0u);
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(head, "P6 %d %d", &w, &h), 2) << head;
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 96);
    EXPECT_EQ(p.length % 8, 0u);
}

} // namespace
