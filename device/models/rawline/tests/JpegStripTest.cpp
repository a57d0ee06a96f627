// The JPEG strip converter: the strip sequence it accepts, the restart markers it writes, and a page
// stitched from strips that an outside decoder (djpeg) reads as one picture of the page's height.

#include "qv/device/QVJpegStripConverter.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace qv::device;

namespace {

constexpr uint32_t kWidth = 64;

// RGB lines `from`..`from + lines` of a smooth test page.
std::vector<uint8_t> lines(uint32_t from, uint32_t count) {
    std::vector<uint8_t> out(size_t(count) * kWidth * 3);
    for (uint32_t y = 0; y < count; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &out[(size_t(y) * kWidth + x) * 3];
            p[0] = uint8_t(4 * x);
            p[1] = uint8_t(3 * (from + y));
            p[2] = uint8_t(128);
        }
    return out;
}

struct Converter {
    FIJPGCONV_CONTEXT* context = nullptr;
    std::vector<uint8_t> page;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(200000);
    Converter() {
        FIJPGCONV_PARAM p;
        int32_t error = 1;
        context = fiJpgConvInit(&p, 1, &error);
        EXPECT_EQ(error, 0);
    }
    ~Converter() {
        int32_t error = 0;
        if (context) fiJpgConvTerm(context, &error);
    }
    // Adds a strip; the converter's error, 0 on success.
    int32_t strip(uint32_t pageHeight, uint32_t from, uint32_t count, uint32_t kind) {
        const std::vector<uint8_t> rgb = lines(from, std::max(count, 1u));
        const JpgRect rect{0, 0, int32_t(std::max(count, 1u)), int32_t(kWidth)};
        uint32_t length = 0;
        int32_t error = 0;
        if (!fiJpgConvExec(context, pageHeight, kWidth, count, kind, rgb.data(), rect, buffer.data(),
                           uint32_t(buffer.size()), &length, &error))
            return error;
        last.assign(buffer.begin(), buffer.begin() + length);
        page.insert(page.end(), last.begin(), last.end());
        return 0;
    }
    std::vector<uint8_t> last;
};

// The page read back by djpeg: width, height and the RGB samples.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
Decoded decode(const std::vector<uint8_t>& jpeg) {
    const std::string dir = qv::testing::makeTempDir("jpeg");
    const std::string in = dir + "/page.jpg", out = dir + "/page.ppm";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    Decoded d;
    if (std::system(("djpeg -pnm -outfile '" + out + "' '" + in + "' 2>/dev/null").c_str()) != 0) return d;
    std::ifstream ppm(out, std::ios::binary);
    std::string magic;
    int max = 0;
    ppm >> magic >> d.width >> d.height >> max;
    ppm.get();
    d.rgb.resize(size_t(d.width) * d.height * 3);
    ppm.read(reinterpret_cast<char*>(d.rgb.data()), std::streamsize(d.rgb.size()));
    return d;
}

TEST(JpegStrips, StripsOfAPageBecomeOneJpegWithRestartIntervals) {
    Converter c;
    // 3 strips of 16 lines and a last one of 8: one page of 56 lines.
    ASSERT_EQ(c.strip(56, 0, 16, kJpgStripFirst), 0);
    // The restart interval counts the 8x8 blocks of a strip: 8 across, 2 down.
    const uint8_t* dri = nullptr;
    for (size_t i = 0; i + 5 < c.page.size(); ++i)
        if (c.page[i] == 0xFF && c.page[i + 1] == 0xDD) {
            dri = &c.page[i];
            break;
        }
    ASSERT_NE(dri, nullptr);
    EXPECT_EQ(dri[4] << 8 | dri[5], 16);
    ASSERT_EQ(c.strip(56, 16, 16, kJpgStripMiddle), 0);
    EXPECT_EQ(c.last[0], 0xFF);
    EXPECT_EQ(c.last[1], 0xD0);
    ASSERT_EQ(c.strip(56, 32, 16, kJpgStripMiddle), 0);
    EXPECT_EQ(c.last[1], 0xD1);
    ASSERT_EQ(c.strip(56, 48, 8, kJpgStripLast), 0);
    EXPECT_EQ(c.last[1], 0xD2);
    EXPECT_EQ(c.page[c.page.size() - 2], 0xFF);
    EXPECT_EQ(c.page.back(), 0xD9);
    const Decoded d = decode(c.page);
    ASSERT_EQ(d.width, int(kWidth));
    ASSERT_EQ(d.height, 56);
    const std::vector<uint8_t> want = lines(0, 56);
    double diff = 0;
    for (size_t i = 0; i < want.size(); ++i)
        diff += std::abs(int(want[i]) - int(d.rgb[i]));
    EXPECT_LT(diff / want.size(), 4.0) << "the stitched strips do not read back as the page";
}

TEST(JpegStrips, TheStripSequenceIsChecked) {
    {
        Converter c;
        EXPECT_EQ(c.strip(200, 0, 100, kJpgStripFirst), kJpgConvInvalidArgument); // not a multiple of 8
        EXPECT_EQ(c.strip(200, 0, 104, kJpgStripFirst), 0);
        EXPECT_EQ(c.strip(200, 104, 96, kJpgStripMiddle), kJpgConvInvalidArgument); // fewer than the first
    }
    {
        Converter c;
        ASSERT_EQ(c.strip(24, 0, 16, kJpgStripFirst), 0);
        EXPECT_EQ(c.strip(24, 16, 8, kJpgStripLast), 0); // fewer lines: accepted
        // A last strip of no lines only ends the file.
        ASSERT_EQ(c.strip(16, 0, 16, kJpgStripFirst), 0);
        ASSERT_EQ(c.strip(16, 0, 0, kJpgStripLast), 0);
        EXPECT_EQ(c.last, std::vector<uint8_t>({0xFF, 0xD9}));
    }
    {
        // The ninth strip carries FF D7, the tenth FF D0 again.
        Converter c;
        ASSERT_EQ(c.strip(88, 0, 8, kJpgStripFirst), 0);
        for (uint32_t s = 1; s < 10; ++s) {
            ASSERT_EQ(c.strip(88, 8 * s, 8, kJpgStripMiddle), 0);
            if (s == 8) EXPECT_EQ(c.last[1], 0xD7);
            if (s == 9) EXPECT_EQ(c.last[1], 0xD0);
        }
    }
    {
        // A page of one strip is a whole JPEG.
        Converter c;
        ASSERT_EQ(c.strip(13, 0, 13, kJpgStripWhole), 0);
        const Decoded d = decode(c.page);
        EXPECT_EQ(d.height, 13);
    }
    int32_t error = 0;
    EXPECT_FALSE(fiJpgConvTerm(nullptr, &error));
    EXPECT_EQ(error, kJpgConvInvalidContext);
}

TEST(JpegStrips, QualityLevelsKeepTheirTables) {
    int32_t error = 0;
    FIJPGCONV_PARAM p;
    p.qualityLevel = 7; // 4 per cent
    FIJPGCONV_CONTEXT* c = fiJpgConvInit(&p, 1, &error);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(fiJpgConvLuminance(c)[0], 2); // 16 x 4 / 100, limited to 2
    EXPECT_EQ(fiJpgConvLuminance(c)[63], 3);
    fiJpgConvTerm(c, &error);
    p.qualityLevel = 1; // 200 per cent
    c = fiJpgConvInit(&p, 1, &error);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(fiJpgConvChrominance(c)[63], 198);
    fiJpgConvTerm(c, &error);
    p.qualityLevel = 8; // the caller's tables, 64 bytes each
    const uint8_t table[64] = {9};
    p.luminance = p.chrominance = table;
    p.luminanceLength = 64;
    p.chrominanceLength = 63;
    EXPECT_EQ(fiJpgConvInit(&p, 1, &error), nullptr);
    EXPECT_EQ(error, kJpgConvInvalidArgument);
    p.qualityLevel = 4;
    EXPECT_EQ(fiJpgConvInit(&p, 2, &error), nullptr);
    EXPECT_EQ(error, kJpgConvInvalidArgument);
}

} // namespace
