#include "tables/label/TableLabel.h"
#include "glyphread/Compat.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/PageGen.h"
#include "tables/label/Lbefs.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

using namespace glyphread::tables;

namespace {

using Box = std::tuple<int32_t, int32_t, int32_t, int32_t>;

struct Bits {
    int32_t width, height, rowBytes;
    std::vector<uint8_t> data;
    Bits(int32_t w, int32_t h) : width(w), height(h), rowBytes((w + 7) / 8), data(size_t(rowBytes) * h) {}
    void set(int32_t x, int32_t y) { data[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); }
    bool at(int32_t x, int32_t y) const { return (data[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1; }
};

// Shared big buffers: the work area and the callers' 524288-record table.
struct Work {
    std::vector<uint8_t> area = std::vector<uint8_t>(std::max<size_t>(kLbWorkBytes, kLbefsTableBytes));
    std::vector<LB32> table = std::vector<LB32>(kLbTableRecords);
};
Work& work() {
    static Work w;
    return w;
}

std::vector<Box> oracle(const Bits& b, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    cv::Mat m(y2 - y1 + 1, x2 - x1 + 1, CV_8U, cv::Scalar(0));
    for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x)
            if (b.at(x, y)) m.at<uint8_t>(y - y1, x - x1) = 255;
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(m, labels, stats, centroids, 8, CV_32S);
    std::vector<Box> boxes;
    for (int i = 1; i < n; ++i) {
        const int* s = stats.ptr<int>(i);
        boxes.emplace_back(s[cv::CC_STAT_LEFT] + x1, s[cv::CC_STAT_TOP] + y1,
                           s[cv::CC_STAT_LEFT] + s[cv::CC_STAT_WIDTH] - 1 + x1,
                           s[cv::CC_STAT_TOP] + s[cv::CC_STAT_HEIGHT] - 1 + y1);
    }
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

std::vector<Box> boxesOf(const LB32* table, int32_t n, bool* rasterOrder) {
    std::vector<Box> boxes;
    *rasterOrder = true;
    for (int32_t k = 1; k <= n; ++k) {
        boxes.emplace_back(lbX1(table[k]), lbY1(table[k]), lbX2(table[k]), lbY2(table[k]));
        if (lbNo(table[k]) != k || (k > 1 && lbY1(table[k]) < lbY1(table[k - 1]))) *rasterOrder = false;
    }
    std::sort(boxes.begin(), boxes.end());
    return boxes;
}

Bits pageBits(int dpi) {
    qv::pagegen::PageLayout layout;
    layout.dpi = dpi;
    layout.widthPx = dpi * 3;
    layout.heightPx = dpi * 2;
    layout.marginInch = 0.3;
    layout.script = qv::pagegen::Script::Cjk;
    layout.fontPt = 10;
    std::string error;
    const auto page = qv::pagegen::render(layout, &error);
    EXPECT_TRUE(page) << error;
    Bits b(layout.widthPx, layout.heightPx);
    if (!page) return b;
    int rowBytes = 0;
    const std::vector<uint8_t> bits = page->bits(&rowBytes);
    for (int y = 0; y < b.height; ++y)
        std::copy_n(bits.begin() + size_t(y) * rowBytes, b.rowBytes, b.data.begin() + size_t(y) * b.rowBytes);
    return b;
}

} // namespace

TEST(TableLabel, BoxesMatchTheOracleOnRenderedPages) {
    using Api = int32_t (*)(const uint8_t*, int32_t*, void*, int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t*, LB32*);
    glyphread::modules::bindLinkedModules();
    const auto api = reinterpret_cast<Api>(reinterpret_cast<void*>(m7awztblResolveFuncName("newlb_xy2_api")));
    ASSERT_NE(api, nullptr);
    Work& w = work();
    for (int dpi : {200, 300, 400}) {
        const Bits page = pageBits(dpi);
        // The whole page, and a rectangle with unaligned edges that cuts components.
        for (auto [x1, y1, x2, y2] : {Box{0, 0, page.width - 1, page.height - 1},
                                      Box{13, dpi / 3 + 5, page.width - 21, page.height - dpi / 3}}) {
            const std::vector<Box> want = oracle(page, x1, y1, x2, y2);
            ASSERT_GT(want.size(), 50u) << dpi;
            std::vector<int32_t> labelimg(size_t(x2 - x1 + 1) * (y2 - y1 + 1), -1);
            int32_t count = -1;
            const int32_t n = api(page.data.data(), labelimg.data(), w.area.data(), page.width, x1, y1, x2,
                                  y2, &count, w.table.data());
            ASSERT_EQ(n, int32_t(want.size())) << dpi;
            EXPECT_EQ(count, n);
            bool order = false;
            EXPECT_EQ(boxesOf(w.table.data(), n, &order), want) << dpi;
            EXPECT_TRUE(order) << dpi;
            EXPECT_EQ(lbNo(w.table[0]), 0);
            // The label image: black pixels carry a label whose box holds them, white ones 0.
            int wrong = 0;
            for (int32_t y = y1; y <= y2; ++y)
                for (int32_t x = x1; x <= x2; ++x) {
                    const int32_t l = labelimg[size_t(y - y1) * (x2 - x1 + 1) + (x - x1)];
                    if (!page.at(x, y)) {
                        wrong += l != 0;
                        continue;
                    }
                    const LB32& r = w.table[l];
                    wrong += l < 1 || l > n || x < lbX1(r) || x > lbX2(r) || y < lbY1(r) || y > lbY2(r);
                }
            EXPECT_EQ(wrong, 0) << dpi;
            std::fill(w.area.begin(), w.area.end(), 0);
            int32_t err = -1;
            const int32_t m = lbefs_xy2(page.data.data(), nullptr, w.area.data(), page.width, x1, y1, x2, y2,
                                        &count, w.table.data(), &err);
            ASSERT_EQ(m, n) << dpi;
            EXPECT_EQ(err, 0);
            EXPECT_EQ(boxesOf(w.table.data(), m, &order), want) << dpi;
        }
    }
}

TEST(TableLabel, SmallShapes) {
    Work& w = work();
    struct Case {
        const char* name;
        std::vector<std::string> art;
        int32_t x1, x2;
        std::vector<Box> boxes; // in label order
    };
    const Case cases[] = {
        {"white", {"........", "........"}, 0, 7, {}},
        {"corner", {"#.......", ".#......"}, 0, 7, {Box{0, 0, 1, 1}}},
        {"U", {"#...#...", "#...#...", "#####..."}, 0, 7, {Box{0, 0, 4, 2}}},
        {"cut at the right edge", {"..######", "........"}, 3, 5, {Box{3, 0, 5, 0}}},
        {"left edge unaligned", {"...##...", "......#."}, 3, 7, {Box{3, 0, 4, 0}, Box{6, 1, 6, 1}}},
    };
    for (const Case& c : cases) {
        Bits b(8, int32_t(c.art.size()));
        for (int32_t y = 0; y < b.height; ++y)
            for (int32_t x = 0; x < 8; ++x)
                if (c.art[y][x] == '#') b.set(x, y);
        std::vector<int32_t> labelimg(size_t(c.x2 - c.x1 + 1) * b.height, -1);
        int32_t count = -1;
        const int32_t n = newlb_xy2(b.data.data(), labelimg.data(), w.area.data(), 8, c.x1, 0, c.x2,
                                    b.height - 1, &count, w.table.data());
        ASSERT_EQ(n, int32_t(c.boxes.size())) << c.name;
        for (int32_t k = 1; k <= n; ++k)
            EXPECT_EQ(Box(lbX1(w.table[k]), lbY1(w.table[k]), lbX2(w.table[k]), lbY2(w.table[k])),
                      c.boxes[k - 1])
                << c.name;
        if (n == 0)
            EXPECT_TRUE(std::all_of(labelimg.begin(), labelimg.end(), [](int32_t v) { return v == 0; }));
    }
    // The spare word reads back signed.
    setLbSpare2(w.table[1], -1);
    EXPECT_EQ(lbSpare2(w.table[1]), -1);
    EXPECT_EQ(w.table[1].value, 0xFFFFFFFFu);
}

TEST(TableLabel, LabelLimitIsPressedExactly) {
    Work& w = work();
    // Width 2047 (2048 with the guard column): the limit allows 524290 - 1024 = 523266 labels.
    for (int32_t dots : {523266, 523267}) {
        const int32_t width = 2047, perRow = 1024, rows = (dots + perRow - 1) / perRow;
        Bits b(width, 2 * rows);
        for (int32_t i = 0; i < dots; ++i)
            b.set(2 * (i % perRow), 2 * (i / perRow));
        std::vector<int32_t> labelimg(size_t(width) * b.height);
        int32_t count = 0;
        const int32_t n = newlb_xy2(b.data.data(), labelimg.data(), w.area.data(), width, 0, 0, width - 1,
                                    b.height - 1, &count, w.table.data());
        EXPECT_EQ(n, dots == 523266 ? dots : -1);
    }
    // The two-row labeller's limit answers -1 with err 20.
    const int32_t width = 4094, perRow = 2047, dots = 600000, rows = (dots + perRow - 1) / perRow;
    Bits b(width, 2 * rows);
    for (int32_t i = 0; i < dots; ++i)
        b.set(2 * (i % perRow), 2 * (i / perRow));
    std::fill(w.area.begin(), w.area.end(), 0);
    int32_t count = 0, err = 0;
    EXPECT_EQ(lbefs_xy2(b.data.data(), nullptr, w.area.data(), width, 0, 0, width - 1, b.height - 1, &count,
                        w.table.data(), &err),
              -1);
    EXPECT_EQ(err, 20);
}

TEST(TableLabel, FramesAndMemory) {
    // initlb3_xy clears the frame and rstrlb puts the image back as it was.
    Bits b(40, 10);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 40; ++x)
            b.set(x, y);
    const std::vector<uint8_t> before = b.data;
    std::vector<uint8_t> save(2 * (30 / 8 - 5 / 8 + 1) + 2 * (8 - 2 - 1));
    initlb3_xy(b.data.data(), 40, 5, 2, 30, 8, save.data());
    for (int32_t x = 5; x <= 30; ++x)
        EXPECT_FALSE(b.at(x, 2) || b.at(x, 8)) << x;
    EXPECT_FALSE(b.at(4, 5));
    EXPECT_TRUE(b.at(5, 5));
    EXPECT_TRUE(b.at(29, 5));
    EXPECT_FALSE(b.at(30, 5));
    rstrlb(b.data.data(), 40, 5, 2, 30, 8, save.data());
    EXPECT_EQ(b.data, before);

    Work& w = work();
    Bits page(64, 20);
    for (int32_t y = 2; y < 18; y += 3)
        for (int32_t x = 1; x < 60; x += 4)
            page.set(x, y);
    std::vector<int32_t> labelimg(size_t(64) * 20);
    for (int64_t n = 1;; ++n) {
        glyphread::memctl::failNthAllocation(n);
        int32_t count = 0;
        const int32_t r = newlb_xy2(page.data.data(), labelimg.data(), w.area.data(), 64, 0, 0, 63, 19,
                                    &count, w.table.data());
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        glyphread::memctl::failNthAllocation(0);
        if (!failed) {
            EXPECT_EQ(r, 6 * 15);
            break;
        }
        EXPECT_EQ(r, -1) << n;
    }
    for (int64_t n = 1;; ++n) {
        std::fill(w.area.begin(), w.area.begin() + kLbefsTableBytes, 0);
        glyphread::memctl::failNthAllocation(n);
        int32_t count = 0, err = 0;
        const int32_t r = lbefs_xy2(page.data.data(), nullptr, w.area.data(), 64, 0, 0, 63, 19, &count,
                                    w.table.data(), &err);
        const bool failed = glyphread::memctl::allocationsSinceArmed() >= n;
        glyphread::memctl::failNthAllocation(0);
        if (!failed) {
            EXPECT_EQ(r, 6 * 15);
            break;
        }
        EXPECT_EQ(r, -1) << n;
        EXPECT_EQ(err, 10) << n;
    }
}

#include "tables/label/DotChain.h"

namespace {

// Dots of 3 x 3 pixels along x (or y) from the given starts, as a label table in raster order.
std::vector<LB32> dotTable(const std::vector<int32_t>& starts, bool vertical, int32_t across = 50) {
    std::vector<LB32> t(starts.size() + 1);
    for (size_t i = 0; i < starts.size(); ++i) {
        LB32& l = t[i + 1];
        l.number = uint32_t(i + 1);
        l.xs = uint32_t(vertical ? across : starts[i]);
        l.ys = uint32_t(vertical ? starts[i] : across);
        l.xe = l.xs + 2;
        l.ye = l.ys + 2;
    }
    return t;
}

std::vector<int32_t> run(int32_t (*member)(const LB32*, int32_t, int32_t*, int32_t*, int32_t*, uint8_t*),
                         const std::vector<LB32>& t) {
    const int32_t n = int32_t(t.size()) - 1;
    std::vector<int32_t> out(n + 1), s1(n + 1), s2(n + 1);
    std::vector<uint8_t> marks(n + 1);
    const int32_t m = member(t.data(), n, out.data(), s1.data(), s2.data(), marks.data());
    out.resize(size_t(std::max(m, 0)));
    return out;
}

std::vector<int32_t> iota(int32_t from, int32_t to) {
    std::vector<int32_t> v;
    for (int32_t i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

} // namespace

TEST(TableDotChain, ChainsSplitsAndMinimum) {
    std::vector<int32_t> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(10 + 6 * i);
    // Eight dots, then twelve starting where the eighth ends (gap 0, below the gap range).
    std::vector<int32_t> twenty;
    for (int i = 0; i < 8; ++i)
        twenty.push_back(10 + 6 * i);
    for (int i = 0; i < 12; ++i)
        twenty.push_back(twenty[7] + 2 + 6 * i);
    const DotChainParams saved = gDotChainHorizontal;
    struct Case {
        const char* name;
        std::vector<int32_t> starts;
        int32_t minDots;
        std::vector<int32_t> want;
    };
    const Case cases[] = {
        {"12 dots, minimum 10", twelve, 10, iota(1, 12)},
        {"12 dots, minimum 15", twelve, 15, {}},
        {"20 dots split 8 + 12", twenty, 10, iota(9, 20)},
        {"20 dots split, minimum 8", twenty, 8, iota(1, 20)},
        {"no candidates", {}, 10, {}},
    };
    for (const Case& c : cases) {
        gDotChainHorizontal.minDots = c.minDots;
        gDotChainScaledH.minDots = c.minDots;
        gDotChainVertical.minDots = c.minDots;
        EXPECT_EQ(run(labelall, dotTable(c.starts, false)), c.want) << c.name;
        EXPECT_EQ(run(labelall_v, dotTable(c.starts, false)), c.want) << c.name;
        EXPECT_EQ(run(labelall_y, dotTable(c.starts, true)), c.want) << c.name;
    }
    gDotChainHorizontal = saved;
    gDotChainScaledH.minDots = saved.minDots;
    gDotChainVertical.minDots = saved.minDots;
    // A dot out of line by more than the tolerance is skipped and the chain goes on past it.
    std::vector<LB32> t = dotTable(twelve, false);
    t[4].ys += 5, t[4].ye += 5;
    std::vector<int32_t> want = iota(1, 12);
    want.erase(want.begin() + 3);
    gDotChainScaledH.minDots = 10;
    EXPECT_EQ(run(labelall_v, t), want); // the gap around the skipped dot, 10, is in range
    gDotChainHorizontal = saved;
    gDotChainScaledH = saved;
}

TEST(TableDotChain, QuicksortOrderOfEqualKeys) {
    // Equal keys: the partitioning swaps the ends, so 1 2 3 comes out 3 2 1.
    const std::vector<LB32> t = dotTable({5, 5, 5, 1}, false);
    std::vector<int32_t> list = {1, 2, 3};
    lbl_quick_sort(0, 2, list.data(), t.data());
    EXPECT_EQ(list, (std::vector<int32_t>{3, 2, 1}));
    list = {1, 2, 3, 4};
    lbl_quick_sort(0, 3, list.data(), t.data());
    EXPECT_EQ(list.front(), 4);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                               [&](int32_t a, int32_t b) { return lbX1(t[a]) < lbX1(t[b]); }));
}

#include "tables/label/LabelBits.h"

TEST(TableLabelBits, SingleLabelImagesAndTheirCheck) {
    // Two components inside one rectangle of 9 columns: the label image cuts out the first alone.
    Bits page(16, 4);
    for (int32_t x = 3; x <= 11; ++x)
        page.set(x, 0);
    page.set(3, 1), page.set(11, 1), page.set(7, 2);
    Work& w = work();
    std::vector<int32_t> labelimg(size_t(16) * 4);
    int32_t count = 0;
    ASSERT_EQ(
        newlb_xy2(page.data.data(), labelimg.data(), w.area.data(), 16, 0, 0, 15, 3, &count, w.table.data()),
        2);
    const LB32 frame = w.table[1];
    ASSERT_EQ(Box(lbX1(frame), lbY1(frame), lbX2(frame), lbY2(frame)), Box(3, 0, 11, 1));
    std::vector<uint8_t> bits(2 * 2, 0xFF);
    get_lbl_bit_lbimg(labelimg.data(), 16, &frame, bits.data());
    EXPECT_EQ(bits, (std::vector<uint8_t>{0xFF, 0x80, 0x80, 0x80})); // 9 wide: 2 bytes a row
    EXPECT_EQ(check_img_bit(labelimg.data(), 16, bits.data(), 1, &frame, nullptr), 0);
    // The page rectangle also holds the other component's pixel; the check reports it.
    LB32 wide = frame;
    wide.ye = 2;
    std::vector<uint8_t> cut(2 * 3, 0xFF);
    get_img_bit(page.data.data(), 16, 3, 0, 11, 2, cut.data());
    EXPECT_EQ(cut, (std::vector<uint8_t>{0xFF, 0x80, 0x80, 0x80, 0x08, 0x00}));
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(check_img_bit(labelimg.data(), 16, cut.data(), 1, &wide, log), 1);
    std::rewind(log);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, log), nullptr);
    EXPECT_STREQ(line, "error: label number = 1\n");
    std::fclose(log);
    del_bit(cut.data(), 2, 3, 0, 7, 2, 7, 2);
    EXPECT_EQ(check_img_bit(labelimg.data(), 16, cut.data(), 1, &wide, nullptr), 0);
}
