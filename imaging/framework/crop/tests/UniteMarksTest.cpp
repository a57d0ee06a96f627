// The marks of a carrier-sheet side drawn at 200 dpi: the sheet's leading edge, the black horizontal
// line (its top, skew and inside row) and the vertical line at one of its ends.
#include "UniteMarks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qvfw::crop;

namespace {

constexpr int kDpi = 200;

int Px(double mm) {
    return int(mm * kDpi / 25.4);
}

struct Mono {
    CABitmap b;
    Mono(int w, int h) {
        EXPECT_EQ(b.alloc(w, h, 1), 0);
        b.clear();
        b.m_xres = b.m_yres = kDpi;
    }
    void black(int x1, int y1, int x2, int y2) { b.FillRect(ARECT2{x1, y1, x2, y2}, 1); }
};

// The header of a side 216 mm wide: the line from 10 mm to 206 mm across, its top at `lineTop`, 5 mm
// thick, and a 5 mm wide vertical line at 10 mm from the left (or right) edge, from 5 mm down to 1 mm
// above the line.
struct Header : Mono {
    int lineTop = Px(20);
    explicit Header(bool right = false, int vWidth = Px(5)) : Mono(Px(216), Px(41)) {
        black(Px(10), lineTop, Px(206) - 1, lineTop + Px(5) - 1);
        const int x = right ? b.m_width - Px(10) - vWidth : Px(10);
        black(x, Px(5), x + vWidth - 1, lineTop - Px(1));
    }
};

struct Colour {
    std::vector<uint8_t> pixels;
    KELVAIMG img{};
    Colour(int w, int h, int depth, uint8_t value) {
        img.nDepth = depth;
        img.nWidth = w;
        img.nHeight = h;
        img.nLineBytes = (w * depth / 8 + 3) / 4 * 4;
        img.nXReso = img.nYReso = kDpi;
        pixels.assign(size_t(img.nLineBytes) * h, value);
        img.pData = pixels.data();
    }
    uint8_t* at(int x, int y) {
        return img.pData + size_t(y) * img.nLineBytes + size_t(x) * (img.nDepth / 8);
    }
};

} // namespace

TEST(UniteMarks, TheOffsetIsTheFirstRowWithContrastInTheLeadingFifteenMillimetres) {
    struct Case {
        const char* what;
        int depth, height, row, byte;
        int32_t offset;
    } cases[] = {
        {"24-bit contrast", 24, Px(41), 30, 1, 30},
        {"grey contrast", 8, Px(41), 12, 0, 12},
        {"32-bit pad byte only", 32, Px(41), 30, 0, 0},
        {"32-bit colour byte", 32, Px(41), 30, 3, 30},
        {"contrast below 15 mm", 24, Px(41), Px(15) + 1, 0, 0},
        {"band shorter than 15 mm", 24, Px(15) - 1, 3, 0, 0},
    };
    for (const Case& c : cases) {
        Colour band(64, c.height, c.depth, 200);
        band.at(20, c.row)[c.byte] = 100;
        int32_t offset = -1;
        EXPECT_EQ(calcCarrierSheetOffset(&offset, &band.img), 0) << c.what;
        EXPECT_EQ(offset, c.offset) << c.what;
    }
    Colour shifted(64, Px(41), 24, 200);
    shifted.at(5, Px(5) + 7)[0] = 0;
    int32_t offset = -1;
    calcCarrierSheetOffsetForEScan(&offset, &shifted.img, 5);
    EXPECT_EQ(offset, Px(5) + 7 - Px(5));
}

TEST(UniteMarks, TheLineTopIgnoresEverythingButTheWidestMark) {
    Header h;
    h.black(Px(100), Px(8), Px(120), Px(9)); // a mark above the line, below the sheet's edge
    int32_t top = -1;
    ASSERT_EQ(calcBlackHLineOffset(h.b, 0, &top), 0);
    EXPECT_EQ(top, h.lineTop);

    CABitmap notMono;
    notMono.alloc(8, 8, 8);
    EXPECT_EQ(calcBlackHLineOffset(notMono, 0, &top), kUniteNotServed);
    EXPECT_EQ(calcBlackHLineOffset(h.b, 0, nullptr), kUniteNotServed);
}

TEST(UniteMarks, TheSkewOfTheLineIsMeasuredOrRefused) {
    auto tilted = [](double degrees) {
        auto m = std::make_unique<Mono>(Px(200), Px(20));
        const double t = std::tan(degrees * M_PI / 180);
        for (int x = Px(5); x < Px(195); ++x) {
            const int y = Px(8) + int(std::lround((x - Px(5)) * t));
            m->black(x, y, x, y + Px(3));
        }
        return m;
    };
    for (double a : {0.0, 1.5, -2.0}) {
        auto m = tilted(a);
        double skew = 99;
        ASSERT_EQ(calcCarrierSheetSkew(&skew, m->b), 0) << a;
        if (a == 0) {
            EXPECT_EQ(skew, 0.0);
        }
        EXPECT_NEAR(skew, a, 0.1) << a;
    }
    // Too short a line, and a top edge that zig-zags by more than the tolerance.
    Mono shortLine(Px(50), Px(20));
    shortLine.black(10, 50, 18, 60);
    double skew = 99;
    EXPECT_EQ(calcCarrierSheetSkew(&skew, shortLine.b), 1);
    Mono zigzag(Px(200), Px(20));
    for (int x = 0; x < Px(200); ++x) {
        const int y = (x / 60) % 2 == 0 ? 40 : 60;
        zigzag.black(x, y, x, 100);
    }
    EXPECT_EQ(calcCarrierSheetSkew(&skew, zigzag.b), 1);
    EXPECT_EQ(skew, 99);
}

TEST(UniteMarks, TheInsideRowIsFourMillimetresBelowTheLinesUpperEdge) {
    Header h;
    kelvaunite_Image image{&h.b, 1, 0};
    kelvaunite_ImageControlInf control{};
    const Coor ul{0, Px(12)}, lr{h.b.m_width - 1, Px(35)};
    ASSERT_EQ(calcInsideYCoorBlackHLine(&control, image, ul, lr, false), 0);
    EXPECT_EQ(control.basePoint.y, h.lineTop + Px(4));
    // The line is shorter than the 151.9 mm a sheet's line has, yet long enough for a booklet's.
    Mono shortLine(Px(216), Px(41));
    shortLine.black(Px(10), Px(20), Px(130), Px(25));
    kelvaunite_Image shortImage{&shortLine.b, 1, 0};
    EXPECT_EQ(calcInsideYCoorBlackHLine(&control, shortImage, ul, lr, false), kUniteMarkNotFound);
    EXPECT_EQ(calcInsideYCoorBlackHLine(&control, shortImage, ul, lr, true), 0);
    EXPECT_EQ(control.basePoint.y, Px(20) + Px(4));
}

TEST(UniteMarks, TheVerticalLineGivesTheBasePointAndItsSide) {
    struct Case {
        const char* what;
        bool right;
        int width;
        int32_t code, pos;
    } cases[] = {
        {"left, 5 mm", false, Px(5), 0, kBaseLeft},
        {"right, 5 mm", true, Px(5), 0, kBaseRight},
        {"left, 3 mm", false, Px(3), 0, kBaseLeft},
        {"left, 7 mm less a pixel", false, Px(7) - 1, kUniteMarkNotFound, 0},
    };
    for (const Case& c : cases) {
        Header h(c.right, c.width);
        kelvaunite_Image image{&h.b, 1, 0};
        kelvaunite_ImageControlInf control{};
        control.basePoint.y = h.lineTop + Px(4);
        EXPECT_EQ(calcXCoorBlackVLine(&control, image), c.code) << c.what;
        EXPECT_EQ(control.basePointPos, c.pos) << c.what;
        if (c.code != 0) continue;
        const int expected = c.right ? h.b.m_width - Px(10) - 1 - 1 : Px(10) + 1;
        EXPECT_EQ(control.basePoint.x, expected) << c.what;
    }
    // No line at either end: equal black in both strips.
    Mono bare(Px(216), Px(41));
    bare.black(Px(10), Px(20), Px(206), Px(25));
    kelvaunite_Image image{&bare.b, 1, 0};
    kelvaunite_ImageControlInf control{};
    control.basePoint.y = Px(24);
    EXPECT_EQ(calcXCoorBlackVLine(&control, image), kUniteMarkNotFound);
}
