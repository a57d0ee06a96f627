// The carrier-sheet test on drawn headers: a band of 4 mm bars, a short vertical line at one end, the
// length class of the page and the booklet test of turned pages.
#include "CarrierSheet.h"
#include "ImageLibs.h"
#include "Internal.h"
#include "TestSupport.h"

#include <qv/Paths.h>
#include <qv/SuiteIdentifiers.h>
#include <qv/plist/Plist.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

using namespace qvfw::crop;

namespace {

constexpr int kDpi = 200;

int Px(double mm) {
    return int(mm * kDpi / 25.4);
}

// The top of a fed page, 216 mm wide and 40 mm high: bars of `barPx` pixels from 36 mm to 36 mm before
// the right edge over the top 36 mm, and the vertical lines asked for (5 mm wide, 10 mm from the edge,
// from `lineTopMm` or `rightTopMm` down to 30 mm).
struct Header {
    int width = Px(216), height = Px(40);
    int barPx = 32;
    bool bars = true, leftLine = true, rightLine = false;
    double lineTopMm = 0, rightTopMm = 0;
    bool upsideDown = false;

    bool black(int x, int y) const {
        if (upsideDown) x = width - 1 - x, y = height - 1 - y;
        if (bars && y < Px(36) && x >= Px(36) && x < width - Px(36) && ((x - Px(36)) / barPx) % 2 == 0)
            return true;
        if (leftLine && y >= Px(lineTopMm) && y < Px(30) && x >= Px(10) && x < Px(15)) return true;
        if (rightLine && y >= Px(rightTopMm) && y < Px(30) && x >= width - Px(15) && x < width - Px(10))
            return true;
        return false;
    }
    QVIMG* image() const {
        return qvfwtest::MakeImage(width, height, 8,
                                   [&](int x, int y, int) { return black(x, y) ? 20 : 235; });
    }
};

struct Answer {
    bool is = false;
    int32_t size = -5, side = -5, type = -5;
};

Answer Ask(const Header& h, int32_t pageLength, int32_t turned = 0, int32_t* processMode = nullptr) {
    QVIMG* img = h.image();
    ImageDescriptionExHandle desc = qvfwtest::DescFor(img, kDpi);
    Answer a;
    a.is = QvSvcIsCarrierSheet(img, desc, pageLength, turned, processMode, &a.size, 0, &a.side, &a.type);
    QvSvcDisposeQVIMG(img);
    qvfw::DisposeHandle(desc);
    return a;
}

// A 1-bit band of 20 rows: a white lead of 60 pixels (wider than a bar), then `bars` alternating runs of
// `runPx` pixels.
struct Band {
    std::vector<uint8_t> bits;
    KELVAIMG img{};
    Band(int runPx, int bars) {
        const int w = 60 + runPx * bars + 60, h = 20, rowBytes = (w + 31) / 32 * 4;
        bits.assign(size_t(rowBytes) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 60; x < 60 + runPx * bars; ++x)
                if (((x - 60) / runPx) % 2 == 0)
                    bits[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        img = KELVAIMG{bits.data(), 1, 0, w, h, rowBytes, rowBytes * h, kDpi, kDpi, 0, 0, w - 1, h - 1};
    }
};

int32_t FirstStep(int runPx, int bars) {
    const Band band(runPx, bars);
    return isCarrierSheetFirstStep(&band.img);
}

} // namespace

TEST(CarrierSheet, HeaderWithItsLineIsFoundWithSideAndLengthClass) {
    Header h;
    Answer a = Ask(h, Px(300));
    EXPECT_TRUE(a.is);
    EXPECT_EQ(a.side, kCsSideLeft);
    EXPECT_EQ(a.type, kCsTypeSheet);
    EXPECT_EQ(a.size, 0);

    // The page's length, not the image's, classifies: a short page is the small carrier sheet.
    a = Ask(h, Px(150));
    EXPECT_TRUE(a.is);
    EXPECT_EQ(a.type, kCsTypeSmall);

    h.leftLine = false, h.rightLine = true;
    a = Ask(h, Px(300));
    EXPECT_TRUE(a.is);
    EXPECT_EQ(a.side, kCsSideRight);

    // Both lines longer than 11 mm: the one starting higher; equal starts give the right.
    h.leftLine = true;
    EXPECT_EQ(Ask(h, Px(300)).side, kCsSideRight);
    h.rightTopMm = 5;
    EXPECT_EQ(Ask(h, Px(300)).side, kCsSideLeft);
}

TEST(CarrierSheet, BarsWithoutTheLineOrAPlainPageAreNoCarrierSheet) {
    Header h;
    h.leftLine = false;
    Answer a = Ask(h, Px(300));
    EXPECT_FALSE(a.is);
    EXPECT_EQ(a.type, kCsTypeNone);

    h.bars = false, h.leftLine = true;
    EXPECT_FALSE(Ask(h, Px(300)).is);

    // Bars too wide for the windows.
    h.bars = true, h.barPx = Px(7);
    EXPECT_FALSE(Ask(h, Px(300)).is);

    // Missing pointers: false and nothing written.
    QVIMG* img = Header{}.image();
    ImageDescriptionExHandle desc = qvfwtest::DescFor(img, kDpi);
    int32_t size = -5, side = -5, type = -5;
    EXPECT_FALSE(QvSvcIsCarrierSheet(nullptr, desc, 100, 0, nullptr, &size, 0, &side, &type));
    EXPECT_FALSE(QvSvcIsCarrierSheet(img, nullptr, 100, 0, nullptr, &size, 0, &side, &type));
    EXPECT_FALSE(QvSvcIsCarrierSheet(img, desc, 100, 0, nullptr, nullptr, 0, &side, &type));
    EXPECT_FALSE(QvSvcIsCarrierSheet(img, desc, 100, 0, nullptr, &size, 0, nullptr, &type));
    EXPECT_FALSE(QvSvcIsCarrierSheet(img, desc, 100, 0, nullptr, &size, 0, &side, nullptr));
    EXPECT_EQ(size, -5);
    EXPECT_EQ(side, -5);
    EXPECT_EQ(type, -5);
    // A page the test cannot read (1 bit) is no carrier sheet rather than a failure taken for one.
    QVIMG* mono = qvfwtest::MakeImage(Px(216) / 8 * 8, Px(40), 1, [](int, int, int) { return 0xF0; });
    ImageDescriptionExHandle monoDesc = qvfwtest::DescFor(mono, kDpi);
    EXPECT_FALSE(QvSvcIsCarrierSheet(mono, monoDesc, Px(300), 0, nullptr, &size, 0, &side, &type));
    EXPECT_EQ(type, kCsTypeNone);
    QvSvcDisposeQVIMG(mono);
    qvfw::DisposeHandle(monoDesc);
    QvSvcDisposeQVIMG(img);
    qvfw::DisposeHandle(desc);
}

TEST(CarrierSheet, TurnedPagesAndTheBookletTest) {
    Header h;
    h.upsideDown = true;
    Answer a = Ask(h, Px(300), 1);
    EXPECT_TRUE(a.is);
    EXPECT_EQ(a.side, kCsSideLeft);
    EXPECT_EQ(a.type, kCsTypeSheet);
    EXPECT_FALSE(Ask(h, Px(300), 0).is) << "the header is at the far end";

    // Bars without the line: only a turned page takes the booklet test, and mode -1 switches it off.
    h.leftLine = false;
    int32_t mode = 7;
    a = Ask(h, Px(300), 1, &mode);
    EXPECT_TRUE(a.is);
    EXPECT_EQ(a.type, kCsTypeBooklet);
    EXPECT_EQ(a.size, 7);
    mode = -1;
    EXPECT_FALSE(Ask(h, Px(300), 1, &mode).is);
}

TEST(CarrierSheet, BarWidthsAtTheWindowBoundsDoNotCount) {
    SIKII = 128;
    // With the defaults the bar windows are 2 to 6 mm, bounds excluded: 15 and 47 pixels at 200 dpi.
    ASSERT_EQ(Px(2), 15);
    ASSERT_EQ(Px(6), 47);
    EXPECT_EQ(FirstStep(15, 12), kCsNot);
    EXPECT_EQ(FirstStep(16, 12), kCsFound);
    EXPECT_EQ(FirstStep(46, 12), kCsFound);
    EXPECT_EQ(FirstStep(47, 12), kCsNot);
    // Too few bars, and too many changes.
    EXPECT_EQ(FirstStep(30, 5), kCsNot);
    EXPECT_EQ(FirstStep(20, 60), kCsNot);
}

TEST(CarrierSheet, LengthClassesAndTheShortenedContent) {
    KELVAIMG img{};
    img.nXReso = img.nYReso = 300;
    img.nLineBytes = 100;
    img.nHeight = 3103;
    img.nImageSize = img.nHeight * img.nLineBytes;
    img.nEndY = img.nHeight - 1;
    // 262.8 mm at 300 dpi rounds up to 3104 rows: below it the small class.
    EXPECT_EQ(kelvaunite_isCarrierSheetType(&img), 2);
    EXPECT_EQ(img.nHeight, 3103) << "the type is judged on a copy";
    img.nHeight = 3104;
    EXPECT_EQ(kelvaunite_isCarrierSheetType(&img), 1);

    // A long page is cut to its class's content: (335 + 6.5) mm times the length ratio, rounded up to 8.
    img.nHeight = 5000;
    img.nImageSize = img.nHeight * img.nLineBytes;
    img.nEndY = 4999;
    EXPECT_EQ(changeCSPaperSize(&img), 1);
    const int limit = (int(341.5 * 1.02 * 300 / 25.4) + 7) / 8 * 8;
    EXPECT_EQ(img.nHeight, limit);
    EXPECT_EQ(img.nEndY, limit);
    EXPECT_EQ(img.nImageSize, limit * 100);
}

TEST(CarrierSheet, SmoothingAndMarkCrop) {
    uint8_t px[2 * 4] = {0, 30, 60, 90, 10, 10, 10, 10};
    KELVAIMG src{px, 8, 0, 4, 2, 4, 8, kDpi, kDpi, 0, 0, 3, 1};
    KELVAIMG out{};
    ASSERT_EQ(getSmoothImage(&src, &out, nullptr), 0);
    EXPECT_EQ(out.pData[0], 15);
    EXPECT_EQ(out.pData[1], 30);
    EXPECT_EQ(out.pData[2], 60);
    EXPECT_EQ(out.pData[3], 75);
    freeSmoothImage(&out);
    EXPECT_EQ(out.pData, nullptr);
    KELVAIMG bad = src;
    bad.nDepth = 16;
    EXPECT_EQ(getSmoothImage(&bad, &out, nullptr), kCsErrImage);

    // Grey ends are exclusive: (0, 0, 4, 1) examines 4 pixels of one row.
    uint8_t bits[8] = {};
    KELVAIMG mono{bits, 1, 0, 32, 2, 4, 8, kDpi, kDpi, 0, 0, 31, 1};
    const ARECT2 rect{0, 0, 4, 1};
    MarkCropToMono(&src, &mono, 60, &rect);
    EXPECT_EQ(bits[0], 0xE0);
    EXPECT_EQ(bits[4], 0x00);

    // Through a tone table that turns the picture negative, ends exclusive at every depth: a 24-bit
    // and a 32-bit image of light pixels all pass, 8 of one row, with the 32-bit pad byte unread.
    uint8_t negative[256];
    for (int i = 0; i < 256; ++i)
        negative[i] = uint8_t(255 - i);
    for (int depth : {8, 24, 32}) {
        std::vector<uint8_t> light(size_t(16 * depth / 8) * 3, 250);
        for (size_t i = 0; depth == 32 && i < light.size(); i += 4)
            light[i] = 0;
        KELVAIMG colour{light.data(), depth, 0, 16, 3, 16 * depth / 8, int32_t(light.size()), kDpi,
                        kDpi,         0,     0, 15, 2};
        uint8_t out[12] = {};
        KELVAIMG mask{out, 1, 0, 32, 3, 4, 12, kDpi, kDpi, 0, 0, 31, 2};
        const ARECT2 eight{0, 0, 8, 1};
        MarkCropToMonoEx(&colour, &mask, 60, &eight, negative);
        EXPECT_EQ(out[0], 0xFF) << depth;
        EXPECT_EQ(out[1], 0x00) << depth;
        EXPECT_EQ(out[4], 0x00) << depth;
    }
}

TEST(CarrierSheet, SettingsComeFromTheUnitePreferences) {
    const std::string path = qv::paths::joinPath(qv::paths::preferencesDir(),
                                                 std::string(qv::kSuitePrefix) + ".KELVAUNISET.plist");
    std::filesystem::create_directories(qv::paths::preferencesDir());
    qv::plist::Dict d;
    d["ICS_SIKII"] = qv::plist::Value(int64_t(10));
    d["Page Size Code"] = qv::plist::Value(int64_t(4));
    d["ICS_MARK_LENGTH"] = qv::plist::Value("not a number");
    ASSERT_TRUE(qv::plist::writeFile(path, qv::plist::Value(d), qv::plist::Format::Xml));
    EXPECT_EQ(getPrivateProfileInt_UNITE("KELVAUNITE_CARRIER_SHEET", "ICS_SIKII", 128), 10);
    EXPECT_EQ(getPrivateProfileInt_UNITE("ANY_SECTION", "ICS_SIKII", 128), 10) << "the key decides";
    EXPECT_EQ(getPrivateProfileInt_UNITE("", "ICS_SIKII", 128), 128);
    EXPECT_EQ(getPrivateProfileInt_UNITE("KELVAUNITE_CARRIER_SHEET", "ICS_MARK_LENGTH", 35), 35);
    EXPECT_EQ(getKELVAUNISET_INIParam("KELVAUNISET", "Process Mode"), 0x7FFFFFFF);
    EXPECT_EQ(getPrivateProfileInt_UNITE("COMMON", "log_mode", 3), 0);

    // Bars of grey 20 are not black under a threshold of 10.
    EXPECT_FALSE(Ask(Header{}, Px(300)).is);
    d["ICS_SIKII"] = qv::plist::Value(int64_t(128));
    ASSERT_TRUE(qv::plist::writeFile(path, qv::plist::Value(d), qv::plist::Format::Xml));
    KELVAIMG img{};
    QVIMG* page = Header{}.image();
    ImageDescriptionExHandle desc = qvfwtest::DescFor(page, kDpi);
    QVIMG2KELVAIMG(page, desc, &img);
    int32_t size = -1, code = -1;
    EXPECT_EQ(kelvaunite_isCarrierSheet(&img, &size, &code), kCsFound);
    EXPECT_EQ(code, 4);
    QvSvcDisposeQVIMG(page);
    qvfw::DisposeHandle(desc);
    std::filesystem::remove(path);
}
