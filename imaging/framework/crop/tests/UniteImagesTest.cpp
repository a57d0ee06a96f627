// The unite of a carrier sheet drawn at 150 dpi: two 24-bit sides with the printed header (bars, the
// black horizontal line and the vertical line at one end), joined into one page or cut out one at a
// time; and the shadow erase and the colour turn beneath it.
#include "UniteImages.h"
#include "ImageLibs.h"
#include "Internal.h"
#include "TestSupport.h"
#include "UniteDrivers.h"
#include "UniteRotate.h"
#include "UniteShadow.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace qvfw::crop;

namespace {

constexpr int kDpi = 150;

int Px(double mm) {
    return int(mm * kDpi / 25.4);
}

struct Box {
    double x, y, w, h; // millimetres
};

// One side of a carrier sheet, 216 mm wide: bars across the top 16 mm (kept 36 mm from the ends), the
// line from 20 to 24 mm (its top two rows a little shorter, as a scanned edge is) and the vertical line
// 6 to 11 mm from the left end (or the right end) from 5 mm down to the line; then the document's
// marks.
struct Sheet {
    int width = Px(216), height = Px(300);
    bool lineRight = false;
    std::vector<Box> marks;
    double tilt = 0; // degrees; positive: the sheet's lines descend to the right

    bool black(int x, int y) const {
        if (y < Px(16) && x >= Px(36) && x < width - Px(36) && ((x - Px(36)) / Px(4)) % 2 == 0) return true;
        if (y >= Px(20) && y < Px(24)) {
            const int inset = y < Px(20) + 2 ? Px(12) : Px(10);
            if (x >= inset && x < width - inset) return true;
        }
        const int vx = lineRight ? width - Px(11) : Px(6);
        if (y >= Px(5) && y < Px(20) && x >= vx && x < vx + Px(5)) return true;
        for (const Box& m : marks)
            if (x >= Px(m.x) && x < Px(m.x + m.w) && y >= Px(m.y) && y < Px(m.y + m.h)) return true;
        return false;
    }
    QVIMG* image() const {
        const double c = std::cos(tilt * M_PI / 180), s = std::sin(tilt * M_PI / 180);
        const double cx = width / 2.0, cy = height / 2.0;
        return qvfwtest::MakeImage(width, height, 24, [&](int x, int y, int) {
            const double dx = x - cx, dy = y - cy;
            return black(int(std::floor(cx + c * dx + s * dy)), int(std::floor(cy - s * dx + c * dy))) ? 20
                                                                                                       : 250;
        });
    }
};

bool Dark(const QVIMG* img, int x, int y) {
    return img->pData[size_t(y) * img->nBPL + size_t(x) * (img->nDepth / 8)] < 128;
}

// The bounding box of the dark pixels of an image: x1, y1, x2, y2 (all -1 when there are none).
std::vector<int> DarkBox(const QVIMG* img) {
    std::vector<int> b{-1, -1, -1, -1};
    for (int y = 0; y < img->nHeight; ++y)
        for (int x = 0; x < img->nWidth; ++x)
            if (Dark(img, x, y)) {
                if (b[0] < 0 || x < b[0]) b[0] = x;
                if (b[1] < 0) b[1] = y;
                b[2] = std::max(b[2], x);
                b[3] = y;
            }
    return b;
}

struct Pair {
    QVIMG* front = nullptr;
    QVIMG* back = nullptr;
    ImageDescriptionExHandle frontDesc = nullptr, backDesc = nullptr;
    Pair(const Sheet& f, const Sheet& b) {
        front = f.image();
        back = b.image();
        frontDesc = qvfwtest::DescFor(front, kDpi);
        backDesc = qvfwtest::DescFor(back, kDpi);
    }
    ~Pair() {
        qvfw::DisposeQVIMG(front);
        qvfw::DisposeQVIMG(back);
        qvfw::DisposeHandle(frontDesc);
        qvfw::DisposeHandle(backDesc);
    }
    OSErr unite(QVIMG** out, int32_t pass, int32_t sizeProperty, int32_t paper, int32_t scannerType = 0,
                void* context = &work) {
        QvSvcUnitePaperSize size{};
        size.sizeProperty = sizeProperty;
        size.localPaperSize = paper;
        return QvSvcUniteImages(out, front, frontDesc, back, backDesc, pass, 1, 1, context, 0, size,
                                scannerType, 0, &frontClass, &backClass);
    }
    static inline int32_t work = 0;
    int32_t frontClass = -1, backClass = -1;
};

Sheet Front() {
    Sheet s;
    s.marks = {{60, 100, 40, 20}, {150, 200, 20, 20}};
    return s;
}
Sheet Back() {
    Sheet s;
    s.lineRight = true;
    s.marks = {{50, 150, 30, 30}};
    return s;
}

} // namespace

// The front has its vertical line at the left, the back at the right: the united page holds the back's
// half left of the front's, each half as wide as half the chosen paper, cut at the vertical lines and
// just below the horizontal line, with nothing of the header left. The new size goes into the back's
// description only. The sides are turned by the framework's own turn, and by the primitive library's
// once the framework has loaded it.
TEST(UniteImages, TheTwoHalvesBecomeOnePageOfTheChosenSize) {
    struct Case {
        int32_t paper;
        double halfWidthMm, heightMm;
        bool library;
    };
    // 99: the smallest joined size that holds both halves (B4); 3: A3.
    for (const Case& c : {Case{99, 182, 257, false}, Case{3, 210, 297, false}, Case{99, 182, 257, true}}) {
        SCOPED_TRACE(testing::Message() << c.paper << (c.library ? " with the library" : ""));
        if (c.library) {
            qvfwtest::UseBuildLibraryFolder();
            g_pIPPDylib = qvfw::LoadIPPLib();
            ASSERT_NE(g_pIPPDylib, nullptr);
        }
        Pair p(Front(), Back());
        QVIMG* out = nullptr;
        ASSERT_EQ(p.unite(&out, 0, 1, c.paper), 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(p.frontClass, 1);
        EXPECT_EQ(p.backClass, 1);
        const int half = (Px(c.halfWidthMm) - 1 + 8) / 8 * 8;
        EXPECT_EQ(out->nWidth, (2 * half - 2 + 2 + 7) / 8 * 8);
        EXPECT_EQ(out->nHeight, (Px(c.heightMm) + 7) / 8 * 8);
        EXPECT_EQ(out->nDepth, 24);
        EXPECT_EQ((*p.backDesc)->width, out->nWidth);
        EXPECT_EQ((*p.backDesc)->height, out->nHeight);
        EXPECT_EQ((*p.frontDesc)->width, Px(216));
        // Page columns of a side's x: the front starts one pixel right of its line's left edge at the
        // right half's start; the back ends one pixel left of its line's right edge at the left half's end.
        const int frontOrigin = out->nWidth - half - (Px(6) + 1);
        const int backOrigin = half - 1 - (Px(216) - Px(6) - 1 - 1);
        const int top = Px(20) + Px(4);
        const std::vector<int> box = DarkBox(out);
        // The back's mark is the first dark pixel; the front's second mark the last.
        EXPECT_NEAR(box[0], backOrigin + Px(50), 2);
        EXPECT_NEAR(box[1], Px(100) - top, 2);
        EXPECT_NEAR(box[2], frontOrigin + Px(170) - 1, 2);
        EXPECT_NEAR(box[3], Px(220) - 1 - top, 2);
        EXPECT_TRUE(Dark(out, frontOrigin + Px(80), Px(110) - top));
        EXPECT_TRUE(Dark(out, backOrigin + Px(65), Px(165) - top));
        EXPECT_FALSE(Dark(out, frontOrigin + Px(80), Px(140) - top));
        qvfw::DisposeQVIMG(out);
        if (c.library) {
            dlclose(g_pIPPDylib);
            g_pIPPDylib = nullptr;
        }
    }
}

// A sheet fed askew is straightened by the skew of its line before its halves are cut: the united page
// is the level one's, its marks within a few pixels of their places.
TEST(UniteImages, AskewHalvesAreStraightenedFirst) {
    for (double tilt : {1.0, -1.5}) {
        SCOPED_TRACE(tilt);
        Sheet front = Front(), back = Back();
        front.tilt = tilt;
        back.tilt = -tilt / 2;
        Pair p(front, back);
        QVIMG* out = nullptr;
        ASSERT_EQ(p.unite(&out, 0, 1, 99), 0);
        ASSERT_NE(out, nullptr);
        const int half = (Px(182) - 1 + 8) / 8 * 8;
        EXPECT_EQ(out->nWidth, 2 * half);
        EXPECT_EQ(out->nHeight, (Px(257) + 7) / 8 * 8);
        const int frontOrigin = out->nWidth - half - (Px(6) + 1), top = Px(24);
        const std::vector<int> box = DarkBox(out);
        EXPECT_NEAR(box[1], Px(100) - top, 8) << "nothing of the header is left";
        EXPECT_NEAR(box[2], frontOrigin + Px(170) - 1, 8);
        EXPECT_TRUE(Dark(out, frontOrigin + Px(80), Px(110) - top));
        EXPECT_TRUE(Dark(out, frontOrigin + Px(160), Px(210) - top));
        qvfw::DisposeQVIMG(out);
    }
}

// Size property 2: each pass cuts its own side's content out and centres it on a page of its size;
// the sizes go into both descriptions.
TEST(UniteImages, EachSideAloneIsItsContentCutOut) {
    Pair p(Front(), Back());
    for (int32_t pass : {0, 1}) {
        SCOPED_TRACE(pass);
        QVIMG* out = nullptr;
        ASSERT_EQ(p.unite(&out, pass, 2, 99), 0);
        ASSERT_NE(out, nullptr);
        const Box content = pass == 0 ? Box{60, 100, 110, 120} : Box{50, 150, 30, 30};
        // The content box starts 2 mm above the marks; the page is at least an inch each way.
        const int w = std::max(Px(content.x + content.w) - Px(content.x), kDpi),
                  h = std::max(Px(content.y + content.h) - Px(content.y) + Px(2), kDpi);
        EXPECT_NEAR(out->nWidth, (w + 7) / 8 * 8, 8);
        EXPECT_NEAR(out->nHeight, (h + 7) / 8 * 8, 8);
        EXPECT_EQ((*p.frontDesc)->width, out->nWidth);
        EXPECT_EQ((*p.backDesc)->height, out->nHeight);
        const std::vector<int> box = DarkBox(out);
        EXPECT_NEAR(box[2] - box[0] + 1, Px(content.x + content.w) - Px(content.x), 2);
        EXPECT_NEAR(box[3] - box[1] + 1, Px(content.y + content.h) - Px(content.y), 2);
        qvfw::DisposeQVIMG(out);
    }
}

// Each refusal is -50 with no image: both lines on the same side, a scanner type that has no unite
// mode, no context, a small carrier sheet asked to be joined, an unknown size property.
TEST(UniteImages, RefusalsLeaveNoImage) {
    Sheet shortFront = Front(), shortBack = Back();
    shortFront.height = shortBack.height = Px(200);
    struct Case {
        const char* name;
        Sheet front, back;
        int32_t sizeProperty, scannerType;
        bool context;
    };
    const Case cases[] = {
        {"same side", Front(), Front(), 1, 0, true},        {"scanner type 24", Front(), Back(), 1, 24, true},
        {"scanner type 34", Front(), Back(), 1, 34, true},  {"no context", Front(), Back(), 1, 0, false},
        {"small sheet", shortFront, shortBack, 1, 0, true}, {"size property 4", Front(), Back(), 4, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p(c.front, c.back);
        QVIMG* out = reinterpret_cast<QVIMG*>(&p); // must be cleared
        EXPECT_EQ(p.unite(&out, 0, c.sizeProperty, 99, c.scannerType, c.context ? &Pair::work : nullptr),
                  -50);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ((*p.backDesc)->width, Px(216));
    }
    // Types 20 to 23 unite too (their front's shadow lies at the other end).
    Pair p(Front(), Back());
    QVIMG* out = nullptr;
    EXPECT_EQ(p.unite(&out, 0, 1, 99, 21), 0);
    EXPECT_NE(out, nullptr);
    qvfw::DisposeQVIMG(out);
}

// Content that crosses the vertical mark line of a half (line at the left, base point 10 mm in): by
// less than a millimetre it only moves the base point to the content's edge; by more the half is
// deskewed again, level; content right of the line changes nothing. The composite correction keeps a
// level half as scanned, with no copy offset, and moves the base point to half a millimetre right of
// the content's left edge when that is left of it.
TEST(UniteImages, ContentAcrossTheVerticalLineCorrectsTheBasePoint) {
    const int X = Px(10), Y = Px(24);
    auto half = [&](int contentLeft, CABitmap& b) {
        ASSERT_EQ(b.alloc(Px(216), Px(200), 1), 0);
        b.clear();
        b.m_xres = b.m_yres = kDpi;
        b.FillRect(::ARECT2{Px(12), Px(20), Px(204), Px(20) + 1}, 1); // the line, its top rows shorter
        b.FillRect(::ARECT2{Px(10), Px(20) + 2, Px(206), Y - 1}, 1);
        b.FillRect(::ARECT2{contentLeft, Px(60), contentLeft + Px(30), Px(80)}, 1);
    };
    struct Case {
        const char* name;
        int contentLeft;
        bool composite;
        double skew;
        int wantX;
        double wantSkew;
    };
    const Case cases[] = {
        {"right of the line", X + Px(5), false, 1.0, X, 1.0},
        {"under a millimetre across", X - 3, false, 1.0, X - 3, 1.0},
        {"more across", X - Px(3), false, 1.0, -1, 0.0},
        {"composite, content right", X + Px(5), true, 0.0, X, 0.0},
        {"composite, content across", X - Px(3), true, 0.0, X - Px(3) + Px(0.5), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CABitmap source, target;
        half(c.contentLeft, source);
        ASSERT_EQ(target.duplicate(source), 0);
        target.m_xres = target.m_yres = kDpi;
        kelvaunite_Image src{&source, 1, 0}, dst{&target, 1, 0};
        kelvaunite_ImageControlInf control{};
        ASSERT_EQ(init_kelvaunite_ImageControlInf(&control, kProcUnite), 0);
        control.basePointPos = kBaseLeft;
        control.basePoint = Coor{X, Y};
        control.carrierSheetSkew = c.skew;
        const int32_t err = c.composite ? correctCompositeImage(src, &dst, &control)
                                        : correctMissingImage(src, &dst, &control);
        EXPECT_EQ(err, 0);
        if (c.wantX >= 0) EXPECT_EQ(control.basePoint.x, c.wantX);
        EXPECT_DOUBLE_EQ(control.carrierSheetSkew, c.wantSkew);
        EXPECT_EQ(control.markYCopyOffset, 0);
        // The rebuilt half has its header erased and keeps the content.
        if (c.composite || c.wantSkew != c.skew) {
            EXPECT_FALSE(target.getBit(Px(100), Px(21)));
            EXPECT_TRUE(target.getBit(c.contentLeft + Px(15), Px(70)));
        }
        free_kelvaunite_ImageControlInf(&control);
    }
}

TEST(UniteImages, ContentIsCentredOnTheCanvasAndCutWhereLarger) {
    CABitmap canvas, content;
    ASSERT_EQ(canvas.alloc(100, 50, 24), 0);
    ASSERT_EQ(content.alloc(80, 70, 24), 0);
    std::memset(canvas.m_data, 255, size_t(canvas.m_rowbytes) * 50);
    for (int y = 0; y < 70; ++y)
        std::memset(content.row(y), y, size_t(content.m_rowbytes));
    ASSERT_EQ(pasteCropImageSimplex(canvas, content), 0);
    EXPECT_EQ(canvas.row(0)[3 * 10], 10);  // content row 10 at canvas row 0, column 10
    EXPECT_EQ(canvas.row(49)[3 * 89], 59); // content row 59 at the last row
    EXPECT_EQ(canvas.row(0)[3 * 9], 255);
    EXPECT_EQ(canvas.row(0)[3 * 90], 255);
    CABitmap grey;
    ASSERT_EQ(grey.alloc(8, 8, 8), 0);
    EXPECT_EQ(pasteCropImageSimplex(canvas, grey), 1004);
}

// A straight line 2 mm thick at the edge row, across the band, is the page edge's shadow: it and all
// below it are cleared. A thick block and the text above stay.
TEST(UniteShadow, AThinStraightLineAtTheEdgeIsErased) {
    CABitmap band;
    ASSERT_EQ(band.alloc(Px(150), Px(60), 1), 0);
    band.clear();
    const int L = Px(40);
    band.FillRect(::ARECT2{0, L - Px(2) + 1, band.m_width - 1, L}, 1);       // the shadow
    band.FillRect(::ARECT2{Px(10), Px(10), Px(60), Px(15)}, 1);              // text above
    band.FillRect(::ARECT2{Px(100), Px(30), Px(130), band.m_height - 1}, 1); // a block reaching down
    band.FillRect(::ARECT2{Px(20), L + Px(5), Px(30), L + Px(6)}, 1);        // dust below
    KELVAIMG img{};
    changeKELVAIMG(&img, band);
    img.nXReso = img.nYReso = kDpi;
    ASSERT_EQ(eraseShadow(&img, kShadowTop, L), 0);
    EXPECT_FALSE(band.getBit(Px(5), L));
    EXPECT_FALSE(band.getBit(Px(25), L + Px(5)));
    EXPECT_TRUE(band.getBit(Px(30), Px(12)));
    EXPECT_TRUE(band.getBit(Px(110), L + Px(10)));

    // Edge 0 is the same search on the band turned half round; bad rows and depths are refused.
    CABitmap turned;
    ASSERT_EQ(turned.alloc(Px(150), Px(60), 1), 0);
    turned.clear();
    turned.FillRect(
        ::ARECT2{0, turned.m_height - 1 - L, turned.m_width - 1, turned.m_height - 1 - L + Px(2) - 1}, 1);
    changeKELVAIMG(&img, turned);
    img.nXReso = img.nYReso = kDpi;
    ASSERT_EQ(eraseShadow(&img, kShadowBottom, L), 0);
    EXPECT_EQ(turned.CountBit(), 0u);
    EXPECT_EQ(eraseShadow(&img, kShadowTop, -1), -1001);
    EXPECT_EQ(eraseShadow(&img, kShadowTop, img.nHeight + 1), -1001);
    img.nDepth = 4;
    EXPECT_EQ(eraseShadow(&img, kShadowTop, L), -1001);
}

TEST(UniteRotate, SpacePaintAndTheTurnWithoutThePrimitiveLibrary) {
    uint32_t hist[256] = {};
    EXPECT_EQ(space_paint_cal(hist, 100), 0);
    hist[200] = 100;
    EXPECT_EQ(space_paint_cal(hist, 100), 200);

    // A 100 x 100 image whose top row is (10, 20, 30) and bottom row (90, 100, 110), turned by 45
    // degrees on its enlarged canvas of 141 x 141: between the turned image and the turned canvas the
    // gradient shows, at the canvas row it comes from (row 10 above the image's top-left edge, row
    // 130 below its bottom-right one); beyond the canvas it is white.
    std::vector<uint8_t> pixels(100 * 300, 128);
    for (int x = 0; x < 100; ++x) {
        std::memcpy(&pixels[3 * x], "\x0a\x14\x1e", 3);
        std::memcpy(&pixels[99 * 300 + 3 * x], "\x5a\x64\x6e", 3);
    }
    ABITMAP source{pixels.data(), int64_t(pixels.size()), 24, 0, 100, 100, 300};
    ABITMAP target{nullptr, 0, 24, 0, 141, 141, 0};
    QVIMG* out = nullptr;
    ASSERT_EQ(iplRotateImage(&target, &source, 45, true, &out), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(target.width, 141);
    EXPECT_EQ(target.height, 141);
    EXPECT_EQ(target.data, out->pData);
    auto at = [&](int x, int y) { return out->pData + size_t(y) * out->nBPL + 3 * size_t(x); };
    EXPECT_NEAR(at(28, 28)[0], (90 * 10 + 10 * 131) / 141, 3);
    EXPECT_NEAR(at(28, 28)[2], (110 * 10 + 30 * 131) / 141, 3);
    EXPECT_NEAR(at(113, 113)[0], (90 * 130 + 10 * 11) / 141, 3);
    EXPECT_NEAR(at(113, 113)[2], (110 * 130 + 30 * 11) / 141, 3);
    EXPECT_EQ(at(0, 0)[0], 255);
    EXPECT_EQ(at(70, 70)[1], 128);
    qvfw::DisposeQVIMG(out);

    // The turn straightens a line descending to the right by the angle, as the 1-bit turn of the
    // marks does by its negative; no angle gives the image back.
    CABitmap mono;
    ASSERT_EQ(mono.alloc(200, 100, 1), 0);
    mono.clear();
    std::vector<uint8_t> colour(200 * 100 * 3, 255);
    for (int x = 20; x < 180; ++x) {
        const int y = 30 + (x - 20) * 5 / 100;
        mono.pset(x, y, 1);
        std::memset(&colour[size_t(y) * 600 + 3 * x], 0, 3);
    }
    const double skew = std::atan(0.05) * 180 / 3.14159265358979;
    CABitmap straight;
    ASSERT_EQ(straight.rotate(mono, -skew), 0);
    ABITMAP src{colour.data(), int64_t(colour.size()), 24, 0, 200, 100, 600};
    ABITMAP dst{nullptr, 0, 24, 0, 200, 100, 0};
    ASSERT_EQ(iplRotateImage(&dst, &src, skew, false, &out), 0);
    auto darkRows = [&](auto dark, int height) {
        int first = height, last = -1;
        for (int y = 0; y < height; ++y)
            if (dark(y)) first = std::min(first, y), last = y;
        return last - first;
    };
    EXPECT_LE(darkRows(
                  [&](int y) {
                      return straight.CountBit(::ARECT2{0, y, straight.m_width - 1, y}) > 10;
                  },
                  straight.m_height),
              1);
    EXPECT_LE(darkRows(
                  [&](int y) {
                      int n = 0;
                      for (int x = 0; x < 200; ++x)
                          n += out->pData[size_t(y) * out->nBPL + 3 * x] == 0;
                      return n > 10;
                  },
                  100),
              1);
    qvfw::DisposeQVIMG(out);
    ASSERT_EQ(iplRotateImage(&dst, &src, 0, false, &out), 0);
    EXPECT_EQ(std::memcmp(out->pData, colour.data(), colour.size()), 0);
    qvfw::DisposeQVIMG(out);
    ABITMAP grey{colour.data(), 0, 8, 0, 200, 100, 200};
    EXPECT_EQ(iplRotateImage(&dst, &grey, 10, true, &out), -4960);
}
