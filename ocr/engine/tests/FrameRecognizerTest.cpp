// Records, parameter sets, the working image, the page-noise pass and the character-size estimate of
// the frame recognizer.
#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"
#include "tables/label/Lbefs.h"
#include "tables/sel/HyouRecords.h"
#include "tables/sel/SizeEstimate.h"
#include "tables/sel/WorkImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using glyphread::memctl::allocationsSinceArmed;
using glyphread::memctl::failNthAllocation;

struct Bits {
    int width, height, rowBytes;
    std::vector<uint8_t> data;
    Bits(int w, int h) : width(w), height(h), rowBytes((w + 7) / 8), data(size_t(rowBytes) * h) {}
    void set(int x, int y) { data[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); }
    bool at(int x, int y) const { return data[size_t(y) * rowBytes + x / 8] & (0x80 >> (x % 8)); }
    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y);
    }
    int blackIn(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                n += at(x, y);
        return n;
    }
};

// Fails every allocation of run() in turn: each failure must answer 10; the leak check of the
// sanitizer build and the engine's own bookkeeping catch what a failed path keeps.
void everyAllocationFails(const std::function<int()>& run, const std::function<void()>& cleanUp) {
    failNthAllocation(1 << 30);
    ASSERT_EQ(run(), 0);
    cleanUp();
    const int64_t total = allocationsSinceArmed();
    ASSERT_GT(total, 0);
    for (int64_t n = 1; n <= total; ++n) {
        failNthAllocation(n);
        const int rc = run();
        failNthAllocation(0);
        EXPECT_EQ(rc, 10) << "allocation " << n;
        cleanUp();
    }
}

TEST(GlyphreadFrameRecognizer, ParameterSetsInstallEveryValueAndRefuseOthers) {
    // set, then TH_STRETCHDPI WMAX WMIN HMAX HMIN LMAX LMIN GAP OCRBNUM LENGTH, the Y_ ten, HMRATE_KASURE,
    // LRATEx10
    struct Set {
        int arg;
        int v[22];
    };
    const Set sets[] = {
        {0, {400, 20, 2, 6, 1, 20, 1, 3, 15, 20, 6, 1, 14, 2, 33, 1, 2, 5, 20, 5, 7}},
        {1, {150, 8, 1, 5, 1, 18, 1, 2, 10, 15, 5, 1, 6, 1, 15, 1, 2, 10, 15, 3, 8}},
        {150, {150, 8, 1, 5, 1, 18, 1, 2, 10, 15, 5, 1, 6, 1, 15, 1, 2, 10, 15, 3, 8}},
        {100, {100, 5, 1, 3, 1, 16, 1, 1, 10, 10, 3, 1, 4, 1, 10, 1, 1, 10, 10, 3, 7}},
        {200, {200, 10, 1, 6, 1, 20, 1, 2, 10, 20, 6, 1, 8, 1, 20, 1, 2, 10, 20, 3, 7}},
        {300, {300, 13, 1, 9, 1, 30, 1, 3, 10, 30, 9, 1, 12, 1, 30, 1, 3, 10, 30, 3, 7}},
        {400, {400, 16, 1, 12, 1, 40, 1, 4, 10, 40, 12, 1, 16, 1, 40, 1, 4, 10, 40, 3, 7}},
        {600, {600, 22, 1, 18, 1, 60, 1, 6, 10, 60, 18, 1, 24, 1, 60, 1, 6, 10, 60, 3, 7}},
    };
    auto current = [] {
        return std::vector<int>{TH_STRETCHDPI, WMAX,    WMIN,   HMAX,      HMIN,     LMAX,          LMIN,
                                GAP,           OCRBNUM, LENGTH, Y_WMAX,    Y_WMIN,   Y_HMAX,        Y_HMIN,
                                Y_LMAX,        Y_LMIN,  Y_GAP,  Y_OCRBNUM, Y_LENGTH, HMRATE_KASURE, LRATEx10};
    };
    for (const Set& s : sets) {
        read_param_nofile(s.arg == 0 ? 600 : 0); // start from another set
        ASSERT_EQ(read_param_nofile(s.arg), 0) << s.arg;
        EXPECT_EQ(current(), std::vector<int>(s.v, s.v + 21)) << "set " << s.arg;
        EXPECT_DOUBLE_EQ(LRATE, s.v[20] / 10.0) << s.arg;
        EXPECT_EQ(REVISION + Y_REVISION, 0);
    }
    read_param_nofile(300);
    const std::vector<int> before = current();
    for (int refused : {5, -1, 2, 500, 601}) {
        EXPECT_EQ(read_param_nofile(refused), 1) << refused;
        EXPECT_EQ(current(), before) << refused;
    }

    auto flags = [] {
        return std::vector<int>{YOKOAKI_HYOU,  SHIROMUKI,    GENGAZAHYOU,  OVERLAY,
                                NANAMESEN_OUT, ZATUON_X_MAX, ZATUON_Y_MAX, MAX_FUTOSA};
    };
    ASSERT_EQ(read_param_prcs_nofile(1), 0);
    EXPECT_EQ(flags(), (std::vector<int>{1, 0, 0, 0, 0, 2, 2, 40}));
    EXPECT_EQ(read_param_prcs_nofile(2), 1);
    EXPECT_EQ(flags(), (std::vector<int>{1, 0, 0, 0, 0, 2, 2, 40}));
    ASSERT_EQ(read_param_prcs_nofile(0), 0);
    EXPECT_EQ(flags(), (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 20}));
}

template <typename T> T* block(int n) {
    return static_cast<T*>(GR_CALLOC(size_t(n), sizeof(T)));
}

TEST(GlyphreadFrameRecognizer, ResultAndInternalTablesAreFreedWholeOnEveryShape) {
    // Nothing to free, and a null array with a count.
    FreeHYOUALL(HYOUALL{});
    FreeHYOU(nullptr, 3);
    FreeHYOU(block<HYOU_INF>(2), 0); // the array alone, members not read

    HYOUALL all{};
    all.hyou_count = 2;
    all.hyou = block<HYOU_SEL>(2);
    HYOU_SEL& t = all.hyou[0];
    t.waku_count = 3;
    t.waku = block<WAKU_SEL>(3);
    t.waku[0].rect_count = 2;
    t.waku[0].rect = block<uint16_t>(8);
    t.waku[1].rect_count = 0; // null rect, untouched
    t.waku[2].rect_count = 1; // a count without an array
    t.yoko = reinterpret_cast<NKR_RULEDLINE_SEL*>(block<uint8_t>(64));
    t.corner = reinterpret_cast<NKR_CORNER_SEL*>(block<uint8_t>(64));
    all.hyou[1].waku_count = 5; // counts without arrays
    all.hyou[1].yoko_count = 5;
    FreeHYOUALL(all);

    HYOU_INF* items = block<HYOU_INF>(2);
    items[0].yoko_count = 2;
    items[0].yoko = block<KEISEN_INF>(2);
    items[0].yoko[1].seg = block<SENBUN_INF>(3);
    items[0].tate_count = 1;
    items[0].tate = block<KEISEN_INF>(1);
    items[0].tate[0].seg = block<SENBUN_INF>(1);
    items[0].waku_count = 1;
    items[0].waku = block<WAKU_INF>(1);
    items[0].waku[0].rect = block<int16_t>(4 * kHyouMaxRects);
    items[1].corner = reinterpret_cast<NKR_CORNER_SEL*>(block<uint8_t>(64));
    items[1].yoko_count = 4; // a count without an array
    FreeHYOU(items, 2);
}

TEST(GlyphreadFrameRecognizer, ReductionFollowsTheDpiBands) {
    struct Case {
        int dpi, height, rowBytes;
        int scale, outDpi, outWidth, outHeight;
    };
    const Case cases[] = {
        {72, 5, 3, 1, 72, 24, 5},   {100, 7, 3, 1, 100, 24, 7},   {101, 7, 3, 2, 50, 16, 4},
        {300, 8, 4, 2, 150, 16, 4}, {400, 9, 5, 2, 200, 24, 5},   {600, 9, 5, 2, 200, 24, 5},
        {601, 17, 9, 8, 75, 16, 3}, {1200, 8, 16, 8, 150, 16, 1},
    };
    for (const Case& c : cases) {
        Bits in(c.rowBytes * 8, c.height);
        in.fill(0, 0, 1, c.height - 1);
        const STRETCH_IMG_DESC desc{int16_t(in.width), int16_t(c.height), int16_t(c.rowBytes), int16_t(c.dpi),
                                    in.data.data()};
        int w = 0, h = 0, dpi = 0, scale = 0;
        uint8_t* out = nullptr;
        ASSERT_EQ(S_Make100DPIImage(&desc, &w, &h, &out, &dpi, &scale, 200), 0) << c.dpi;
        EXPECT_EQ(scale, c.scale) << c.dpi;
        EXPECT_EQ(dpi, c.outDpi) << c.dpi;
        EXPECT_EQ(w, c.outWidth) << c.dpi;
        EXPECT_EQ(h, c.outHeight) << c.dpi;
        GR_FREE(out);
    }
}

TEST(GlyphreadFrameRecognizer, ReductionOrsEachBlockAndMapsOddRowsAndBytes) {
    // 5 rows of 3 bytes at 300 dpi: the odd last row and the odd last byte map alone.
    Bits in(24, 5);
    in.set(3, 0);  // -> (1, 0)
    in.set(22, 1); // last byte, -> (11, 0): high nibble of output byte 1
    in.set(9, 4);  // last row alone -> (4, 2)
    in.set(16, 4); // -> (8, 2)
    const STRETCH_IMG_DESC half{24, 5, 3, 300, in.data.data()};
    int w = 0, h = 0, dpi = 0, scale = 0;
    uint8_t* out = nullptr;
    ASSERT_EQ(S_Make100DPIImage(&half, &w, &h, &out, &dpi, &scale, 200), 0);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 3);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 6)),
              (std::vector<uint8_t>{0x40, 0x10, 0x00, 0x00, 0x08, 0x80}));
    GR_FREE(out);

    // At 8: one bit for every non-zero input byte of eight rows; 9 bytes give a second output byte.
    Bits wide(72, 9);
    wide.set(0, 7);  // byte 0, row 7 -> (0, 0)
    wide.set(70, 3); // byte 8 -> (8, 0): leading bit of output byte 1
    wide.set(20, 8); // row 8 alone -> (2, 1)
    const STRETCH_IMG_DESC eighth{72, 9, 9, 800, wide.data.data()};
    ASSERT_EQ(S_Make100DPIImage(&eighth, &w, &h, &out, &dpi, &scale, 200), 0);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 2);
    EXPECT_EQ((std::vector<uint8_t>(out, out + 4)), (std::vector<uint8_t>{0x80, 0x80, 0x20, 0x00}));
    GR_FREE(out);
}

// A page copy with the globals of one request; frees the labelling's work areas.
struct Page {
    Bits bits;
    std::vector<int32_t> rowLabels;
    uint8_t* table;
    Page(int w, int h, int dpi, int scale)
        : bits(w, h), rowLabels(size_t(2) * ((w + 7) / 8 * 8)),
          table(static_cast<uint8_t*>(GR_CALLOC(kLbefsTableBytes, 1))) {
        SIZEX_ORG = w;
        SIZEY_ORG = h;
        DPI_ORG = dpi;
        STR_SIZE = scale;
    }
    ~Page() {
        GR_FREE(table);
        SIZEX_ORG = SIZEY_ORG = DPI_ORG = STR_SIZE = SIZEX = SIZEY = 0;
    }
    int run(const std::vector<TATE_LINE>& tate, const std::vector<YOKO_LINE>& yoko, uint8_t** out,
            int workDpi) {
        return DelNoise(bits.data.data(), int(tate.size()), int(yoko.size()), tate.data(), yoko.data(), out,
                        workDpi, rowLabels.data(), table);
    }
};

TEST(GlyphreadFrameRecognizer, PageNoiseErasesSpecksAndDottedLineDots) {
    // 300 dpi page at scale 2, width not a multiple of 8.
    Page page(301, 120, 300, 2);
    page.bits.fill(10, 10, 12, 12);     // 3 x 3 speck: erased anywhere
    page.bits.fill(30, 10, 33, 10);     // 4 x 1: kept by the speck rule, outside every line
    page.bits.fill(296, 100, 298, 101); // speck at the right edge
    page.bits.fill(60, 0, 61, 1);       // speck in the first row
    // A horizontal dotted line's box in working pixels: x 50..150, y 20..30 -> page x 101..301, y 40..61.
    YOKO_LINE dots{};
    dots.x_left = 50, dots.x_right = 150, dots.ymin = 20, dots.ymax = 30;
    page.bits.fill(110, 45, 134, 56); // 25 x 12 inside: erased
    page.bits.fill(140, 45, 165, 56); // 26 wide: too wide at scale 2, kept
    page.bits.fill(200, 39, 205, 44); // starts a row above the box: kept
    // A vertical dotted line: x 10..20, y 40..55 -> page x 20..41, y 81..111.
    TATE_LINE column{};
    column.xmin = 10, column.xmax = 20, column.y_top = 40, column.y_bottom = 55;
    page.bits.fill(22, 85, 27, 90); // erased
    page.bits.fill(36, 85, 42, 90); // crosses the right side: kept

    uint8_t* out = nullptr;
    ASSERT_EQ(page.run({column}, {dots}, &out, 150), 0);
    const Bits& b = page.bits;
    EXPECT_EQ(b.blackIn(10, 10, 12, 12), 0);
    EXPECT_EQ(b.blackIn(296, 100, 298, 101), 0);
    EXPECT_EQ(b.blackIn(60, 0, 61, 1), 0);
    EXPECT_EQ(b.blackIn(30, 10, 33, 10), 4);
    EXPECT_EQ(b.blackIn(110, 45, 134, 56), 0);
    EXPECT_EQ(b.blackIn(140, 45, 165, 56), 26 * 12);
    EXPECT_EQ(b.blackIn(200, 39, 205, 44), 36);
    EXPECT_EQ(b.blackIn(22, 85, 27, 90), 0);
    EXPECT_EQ(b.blackIn(36, 85, 42, 90), 42);
    // The new working image is the cleaned copy halved.
    EXPECT_EQ(SIZEX, 152);
    EXPECT_EQ(SIZEY, 60);
    ASSERT_NE(out, nullptr);
    const int outBytes = SIZEX / 8;
    auto outAt = [&](int x, int y) { return (out[size_t(y) * outBytes + x / 8] & (0x80 >> (x % 8))) != 0; };
    EXPECT_TRUE(outAt(15, 5));   // the 4 x 1 run
    EXPECT_FALSE(outAt(5, 5));   // the erased speck
    EXPECT_FALSE(outAt(60, 25)); // the erased dot
    EXPECT_TRUE(outAt(75, 25));  // the wide piece
    GR_FREE(out);
}

TEST(GlyphreadFrameRecognizer, SecondReductionKeepsTheScaleOfTheFirst) {
    // 101 dpi halves to 50: the working dpi times the scale is 100, which alone would copy.
    struct Case {
        int pageDpi, scale, workDpi, sizeX;
    };
    for (const Case& c : {Case{101, 2, 50, 32}, Case{601, 8, 75, 8}, Case{600, 2, 200, 32}}) {
        Page page(64, 40, c.pageDpi, c.scale);
        page.bits.fill(8, 8, 40, 20);
        uint8_t* out = nullptr;
        ASSERT_EQ(page.run({}, {}, &out, c.workDpi), 0) << c.pageDpi;
        EXPECT_EQ(SIZEX, c.sizeX) << c.pageDpi;
        EXPECT_EQ(SIZEY, (40 + c.scale - 1) / c.scale) << c.pageDpi;
        GR_FREE(out);
    }
}

TEST(GlyphreadFrameRecognizer, ReductionAndPageNoiseAnswerTenOnEveryFailedAllocation) {
    Bits in(40, 10);
    in.fill(2, 2, 30, 8);
    const STRETCH_IMG_DESC desc{40, 10, 5, 200, in.data.data()};
    uint8_t* out = nullptr;
    int w = 0, h = 0, dpi = 0, scale = 0;
    everyAllocationFails([&] { return S_Make100DPIImage(&desc, &w, &h, &out, &dpi, &scale, 200); },
                         [&] { GR_FREE(out), out = nullptr; });

    Page page(80, 40, 200, 2);
    page.bits.fill(10, 10, 60, 30);
    everyAllocationFails(
        [&] {
            uint8_t* o = nullptr;
            const int rc = page.run({}, {}, &o, 100);
            if (rc != 0) EXPECT_EQ(o, nullptr);
            out = o;
            return rc;
        },
        [&] { GR_FREE(out), out = nullptr; });
}

LB32 box(int x1, int y1, int x2, int y2) {
    LB32 l{};
    l.xs = uint32_t(x1), l.ys = uint32_t(y1), l.xe = uint32_t(x2), l.ye = uint32_t(y2);
    return l;
}

TEST(GlyphreadFrameRecognizer, CharacterSizeEstimate) {
    struct Case {
        const char* what;
        std::vector<LB32> boxes; // numbered from 1
        int fromHeights, fromWidths;
    };
    std::vector<LB32> heights = {LB32{}};
    for (int i = 0; i < 5; ++i)
        heights.push_back(box(10 + 30 * i, 10, 10 + 30 * i + 14, 29)); // 15 wide, 20 high
    for (int i = 0; i < 2; ++i)
        heights.push_back(box(10 + 30 * i, 50, 10 + 30 * i + 14, 61)); // 15 wide, 12 high
    const Case cases[] = {
        {"five of 20 and two of 12", heights, 20, 15},
        {"nothing in the area", {LB32{}}, 0, 0},
        {"only small components: the largest size",
         {LB32{}, box(10, 10, 13, 15), box(20, 10, 21, 12), box(30, 10, 36, 16)},
         7,
         7},
        {"a box cut by the border is left out; one touching it from outside counts",
         {LB32{}, box(195, 10, 215, 40), box(10, 200, 21, 221), box(30, 30, 41, 51)},
         22,
         12},
    };
    for (const Case& c : cases) {
        int a = -1, b = -1;
        ASSERT_EQ(size_suitei_forHYOU(c.boxes.data(), int(c.boxes.size()) - 1, 0, 0, 200, 200, &a, &b), 0)
            << c.what;
        EXPECT_EQ(a, c.fromHeights) << c.what;
        EXPECT_EQ(b, c.fromWidths) << c.what;
    }

    // The level table and the chosen range of the example.
    uint16_t* h = nullptr;
    uint16_t m = 0, n = 0, lo = 0, hi = 0;
    ASSERT_EQ(size_histo_area_forHYOU(heights.data(), int(heights.size()) - 1, &h, &m, &n, 1, 0, 0, 200, 200),
              0);
    EXPECT_EQ(m, 20);
    EXPECT_EQ(n, 5);
    int status = -1;
    EXPECT_EQ(most_freq3_forHYOU(h, m, n, &lo, &hi, &status), 20);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lo, 20);
    EXPECT_EQ(hi, 20);
    GR_FREE(h);

    int a = 0, b = 0;
    everyAllocationFails(
        [&] { return size_suitei_forHYOU(heights.data(), int(heights.size()) - 1, 0, 0, 200, 200, &a, &b); },
        [] {});
}

} // namespace
