// Whitening of a carrier sheet's header on a 1-bit side drawn at 200 dpi.
#include "UniteCrop.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qvfw::crop;

namespace {

constexpr int kDpi = 200;

int Px(double mm) {
    return int(mm * kDpi / 25.4);
}

struct Side {
    CABitmap b;
    Side() {
        EXPECT_EQ(b.alloc(Px(216), Px(80), 1), 0);
        b.clear();
        b.m_xres = b.m_yres = kDpi;
    }
    void black(int x1, int y1, int x2, int y2) { b.FillRect(::ARECT2{x1, y1, x2, y2}, 1); }
    bool at(int x, int y) const {
        return (b.m_data[size_t(y) * b.m_rowbytes + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
    }
    // A line across the sheet whose first row is a little shorter, as a scanned edge is.
    void line(int top, int thick) {
        black(Px(20), top, Px(200), top);
        black(Px(10), top + 1, Px(206), top + thick - 1);
    }
};

kelvaunite_ImageControlInf Control(int32_t kind, int32_t pos, int32_t y) {
    kelvaunite_ImageControlInf c{};
    c.kindOfProc = kind;
    c.basePointPos = pos;
    c.basePoint.y = y;
    return c;
}

} // namespace

TEST(UniteCrop, TheHeaderIsWhitenedToTheLinesLowerEdgeAndOnlyFourMillimetresIntoABlock) {
    Side s;
    const int top = Px(20);
    s.line(top, Px(5));
    s.black(Px(12), Px(5), Px(16), top - 1);                  // the vertical mark above the line
    s.black(Px(100), top + Px(5), Px(120), top + Px(15) - 1); // a 10 mm block hanging from the line
    s.black(Px(50), Px(60), Px(60), Px(70));                  // content below the header
    kelvaunite_Image image{&s.b, 1, 0};
    ASSERT_EQ(eraseHLine(image, Control(kProcUnite, kBaseLeft, top + Px(4))), 0);
    EXPECT_FALSE(s.at(Px(50), top + Px(5) - 1)); // the line's lower edge
    EXPECT_FALSE(s.at(Px(14), Px(6)));           // the mark above it
    // The block (line and block one 15 mm run) keeps what lies 4 mm below its upper edge.
    const int l = top + Px(0.5);
    EXPECT_FALSE(s.at(Px(110), l + Px(4)));
    EXPECT_TRUE(s.at(Px(110), l + Px(4) + 1));
    EXPECT_TRUE(s.at(Px(55), Px(65)));
}

TEST(UniteCrop, AThickRunInsideTheMarksZoneIsWhitenedWhole) {
    Side s;
    const int top = Px(20);
    s.line(top, Px(5));
    s.black(Px(2), top + Px(5), Px(8), top + Px(15) - 1); // at the mark's end of the sheet
    kelvaunite_Image image{&s.b, 1, 0};
    Side mirror;
    mirror.line(top, Px(5));
    mirror.black(Px(2), top + Px(5), Px(8), top + Px(15) - 1);
    kelvaunite_Image other{&mirror.b, 1, 0};
    ASSERT_EQ(eraseHLine(image, Control(kProcUnite, kBaseLeft, top + Px(4))), 0);
    ASSERT_EQ(eraseHLine(other, Control(kProcUnite, kBaseRight, top + Px(4))), 0);
    EXPECT_FALSE(s.at(Px(5), top + Px(15) - 1));
    EXPECT_TRUE(mirror.at(Px(5), top + Px(15) - 1));
}

TEST(UniteCrop, NoLineOrAnUnservedSideLeavesTheImageAlone) {
    Side s;
    s.black(Px(10), Px(20), Px(60), Px(25)); // under 40 % of the width
    const CABitmap before = s.b;
    kelvaunite_Image image{&s.b, 1, 0};
    EXPECT_EQ(eraseHLine(image, Control(kProcUnite, kBaseLeft, Px(24))), kUniteWrongDepth);
    EXPECT_EQ(std::memcmp(before.m_data, s.b.m_data, size_t(s.b.m_size)), 0);
    Side lined;
    lined.line(Px(20), Px(5));
    kelvaunite_Image linedImage{&lined.b, 1, 0};
    EXPECT_EQ(eraseHLine(linedImage, Control(kProcUnite, 0, Px(24))), kUniteNotServed);
    EXPECT_EQ(eraseHLine(linedImage, Control(0, kBaseLeft, Px(24))), kUniteNotServed);
    EXPECT_TRUE(lined.at(Px(50), Px(22)));
}
