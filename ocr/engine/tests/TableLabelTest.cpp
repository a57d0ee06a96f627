#include "tables/label/TableLabel.h"
#include "glyphread/Compat.h"
#include "memctl/AllocFailHook.h"
#include "modules/LinkedModules.h"
#include "qv/pagegen/PageGen.h"
#include "tables/label/Lbefs.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <random>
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
        if (n == 0) {
            EXPECT_TRUE(std::all_of(labelimg.begin(), labelimg.end(), [](int32_t v) { return v == 0; }));
        }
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

#include "tables/label/Contour.h"
#include "tables/label/LabelNest.h"
#include "tables/sel/HyouRecords.h"

namespace {

// A page's labels and the nesting records of lbl2, with the buffers the callers provide.
struct Nesting {
    const Bits& page;
    int32_t n = 0, singles = 0, piles = 0;
    std::vector<int32_t> labelimg; // of the whole page
    std::vector<LB32> table;       // labels 1..n, page coordinates
    std::vector<int32_t> lbuf = std::vector<int32_t>(kLblRowBufferInts),
                         rows = std::vector<int32_t>(kLblRowBufferInts);
    std::vector<LB32> stack = std::vector<LB32>(kLblStackRecords);
    std::vector<PRECT2_ITEM> items = std::vector<PRECT2_ITEM>(kLblItemBuffer);
    std::vector<KKRECTS> kk;
    std::vector<LBPILE> pile;
    std::vector<LBSINGLE> single;
    std::vector<PRECT2> prect2;
    std::vector<int32_t> s1, s2;

    explicit Nesting(const Bits& p) : page(p), labelimg(size_t(p.width) * p.height) {
        Work& w = work();
        int32_t count = 0;
        n = newlb_xy2(p.data.data(), labelimg.data(), w.area.data(), p.width, 0, 0, p.width - 1, p.height - 1,
                      &count, w.table.data());
        table.assign(w.table.begin(), w.table.begin() + std::max(n, 0) + 1);
        kk.resize(n + 1), pile.resize(n + 1), single.resize(n + 1), prect2.resize(n + 1);
        s1.resize(n + 1), s2.resize(n + 1);
    }
    ~Nesting() { lbl2_free(pile.data(), n, prect2.data(), piles); }
    int32_t run() {
        lbl2_free(pile.data(), n, prect2.data(), piles);
        return lbl2(page.data.data(), nullptr, lbuf.data(), rows.data(), work().area.data(), page.width,
                    page.height, n, table.data(), stack.data(), kk.data(), pile.data(), single.data(),
                    prect2.data(), items.data(), s1.data(), s2.data(), &singles, &piles);
    }
    int32_t labelAt(int32_t x, int32_t y) const { return labelimg[size_t(y) * page.width + x]; }
    const PRECT2* record(int32_t label) const {
        for (int32_t i = 0; i < piles; ++i)
            if (prect2[i].no == label) return &prect2[i];
        return nullptr;
    }
    // Pixels where the cut-out of the label differs from the label alone.
    int32_t cutErrors(int32_t label) {
        const LB32& r = table[label];
        std::vector<uint8_t> out(size_t((lbX2(r) - lbX1(r) + 8) / 8) * (lbY2(r) - lbY1(r) + 1), 0xA5);
        std::vector<uint8_t> save(page.data.size() + 64);
        if (get_lbl_bit(page.data.data(), page.width, kk.data(), prect2.data(), single.data(), nullptr,
                        singles, piles, out.data(), save.data(), label) != 0)
            return -1;
        return check_img_bit(labelimg.data(), page.width, out.data(), label, &r, nullptr);
    }
};

using Item = std::tuple<int, int, int, int, int, int, int>; // kind, four words, flag, level

std::vector<Item> itemsOf(const PRECT2* p) {
    std::vector<Item> v;
    for (const PRECT2_ITEM* it = p ? p->items : nullptr; it && it->kind != kLblItemKindEnd; ++it)
        v.emplace_back(it->kind, it->w[0], it->w[1], it->w[2], it->w[3], it->flag, it->level);
    return v;
}

void hline(Bits& b, int32_t y, int32_t x1, int32_t x2) {
    for (int32_t x = x1; x <= x2; ++x)
        b.set(x, y);
}
void vline(Bits& b, int32_t x, int32_t y1, int32_t y2) {
    for (int32_t y = y1; y <= y2; ++y)
        b.set(x, y);
}

// A table frame of 3 x 2 cells with a small cross in each cell, and a blot outside it.
Bits framePage() {
    Bits b(200, 96);
    hline(b, 8, 8, 151), hline(b, 48, 8, 151), hline(b, 87, 8, 151);
    for (int32_t x : {8, 56, 104, 151})
        vline(b, x, 8, 87);
    for (int32_t cx : {32, 80, 128})
        for (int32_t cy : {28, 68}) {
            hline(b, cy, cx - 4, cx + 4);
            vline(b, cx, cy - 5, cy + 5);
        }
    for (int32_t y = 40; y <= 50; ++y)
        hline(b, y, 175, 185);
    return b;
}

// A bracket R with an arm, and a larger shape Q whose part inside R's rectangle is a C around the
// arm's end: Q is cut by R's rectangle, and the arm reaches into the rectangle of Q's part.
// With box, the arm ends in a box holding a 3 x 3 dot.
Bits bracketPage(int32_t rightEdge, int32_t spine, bool box = false) {
    Bits b(456, 300);
    if (box) {
        hline(b, 77, 100, 116), hline(b, 93, 100, 116), vline(b, 100, 77, 93), vline(b, 116, 77, 93);
        for (int32_t y = 84; y <= 86; ++y)
            hline(b, y, 107, 109);
    }
    vline(b, 20, 20, 149), hline(b, 20, 20, rightEdge), hline(b, 149, 20, rightEdge), hline(b, 85, 20, 100);
    hline(b, 50, 60, spine), hline(b, 120, 60, spine), vline(b, spine, 50, 120), hline(b, 85, spine, 440);
    vline(b, 440, 10, 290);
    return b;
}

} // namespace

TEST(TableNesting, FrameWithOneCharacterPerCell) {
    const Bits page = framePage();
    Nesting nest(page);
    ASSERT_EQ(nest.n, 8);
    const std::vector<LB32> before = nest.table;
    ASSERT_EQ(nest.run(), 0);
    const int32_t frame = nest.labelAt(8, 8), blot = nest.labelAt(175, 40);
    // The blot meets nothing; the characters lie in the frame's rectangle and are resolved first,
    // without items, so the frame's record refers to each of them.
    EXPECT_EQ(nest.singles, 1);
    EXPECT_EQ(nest.single[0].no, blot);
    ASSERT_EQ(nest.piles, 7);
    EXPECT_EQ(nest.prect2[6].no, frame);
    std::vector<Item> refs;
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(nest.record(nest.prect2[i].no)->items, nullptr);
        EXPECT_EQ(nest.kk[nest.prect2[i].no].leaf, 1);
    }
    for (int32_t l : nest.pile[frame].list
                         ? std::vector<int32_t>(nest.pile[frame].list, nest.pile[frame].list + 6)
                         : std::vector<int32_t>{})
        refs.emplace_back(kLblItemKindRef, l, 0, 0, 0, 1, 1);
    EXPECT_EQ(refs.size(), 6u);
    EXPECT_EQ(itemsOf(nest.record(frame)), refs);
    EXPECT_EQ(nest.pile[frame].ncontain, 6);
    EXPECT_EQ(nest.kk[frame].done, 1);
    EXPECT_EQ(nest.kk[frame].leaf, 0);
    // Every label comes out alone; the blot as its rectangle of the page. The label image gives the
    // same bits through the label's KKRECTS.
    for (int32_t l = 1; l <= nest.n; ++l) {
        EXPECT_EQ(nest.cutErrors(l), 0) << l;
        const KKRECTS& k = nest.kk[l];
        std::vector<uint8_t> a(size_t((k.x2 - k.x1 + 8) / 8) * (k.y2 - k.y1 + 1)), b(a.size());
        img_set(nest.labelimg.data(), page.width, &k, l, a.data());
        get_lbl_bit_lbimg(nest.labelimg.data(), page.width, &nest.table[l], b.data());
        EXPECT_EQ(a, b) << l;
    }
    std::vector<uint8_t> cut(2 * 11), rect(2 * 11);
    get_lbl_bit(page.data.data(), page.width, nest.kk.data(), nest.prect2.data(), nest.single.data(), nullptr,
                nest.singles, nest.piles, cut.data(), nullptr, blot);
    get_img_bit(page.data.data(), page.width, 175, 40, 185, 50, rect.data());
    EXPECT_EQ(cut, rect);
    // The table and the records are in page coordinates again.
    for (int32_t l = 1; l <= nest.n; ++l) {
        EXPECT_EQ(Box(lbX1(nest.table[l]), lbY1(nest.table[l]), lbX2(nest.table[l]), lbY2(nest.table[l])),
                  Box(lbX1(before[l]), lbY1(before[l]), lbX2(before[l]), lbY2(before[l])));
        EXPECT_EQ(Box(nest.kk[l].x1, nest.kk[l].y1, nest.kk[l].x2, nest.kk[l].y2),
                  Box(lbX1(before[l]), lbY1(before[l]), lbX2(before[l]), lbY2(before[l])));
    }
    EXPECT_EQ(mem_count(nest.prect2.data(), nest.piles), 24 * 7 + 12 * 7); // 6 refs and the terminator
}

TEST(TableNesting, CutPartsRegionsAndReferences) {
    // Q's part of R's rectangle is analysed through a label image or, when larger than a label image
    // may be, by contour tracing. The arm of R reaching into it is a region; a dot in a box at the
    // arm's end is a reference at level 3 (a part when traced), besides the reference at level 1.
    constexpr int kPart = kLblItemKindPart, kRegion = kLblItemKindRegion, kRef = kLblItemKindRef;
    for (bool box : {false, true})
        for (auto [rightEdge, spine] : {std::pair{199, 180}, std::pair{299, 280}}) {
            const Bits page = bracketPage(rightEdge, spine, box);
            const bool traced = rightEdge == 299;
            Nesting nest(page);
            ASSERT_EQ(nest.n, box ? 3 : 2);
            ASSERT_EQ(nest.run(), 0) << rightEdge;
            const int32_t q = nest.labelAt(440, 10), r = nest.labelAt(20, 20), dot = nest.labelAt(107, 84);
            EXPECT_EQ(nest.singles, 0);
            ASSERT_EQ(nest.piles, nest.n);
            EXPECT_EQ(nest.prect2[box ? 1 : 0].no, r); // smaller areas first
            std::vector<Item> want = {{kPart, 60, 50, rightEdge, 120, 0, 1}};
            if (!box) {
                want.push_back({kRegion, 60, 85, 100, 85, 0, 2});
            } else {
                want.push_back({kRegion, 60, 77, 116, 93, 0, 2});
                want.push_back(traced ? Item{kPart, 107, 84, 109, 86, 0, 3} : Item{kRef, dot, 0, 0, 0, 1, 3});
                want.push_back({kRef, dot, 0, 0, 0, 1, 1});
            }
            EXPECT_EQ(itemsOf(nest.record(r)), want) << rightEdge << " " << box;
            want = {{kRef, r, 0, 0, 0, 0, 1}};
            if (box) want.insert(want.begin(), Item{kRef, dot, 0, 0, 0, 1, 1});
            EXPECT_EQ(itemsOf(nest.record(q)), want) << rightEdge << " " << box;
            for (int32_t l = 1; l <= nest.n; ++l)
                EXPECT_EQ(nest.cutErrors(l), 0) << rightEdge << " " << box << " label " << l;
        }
}

TEST(TableNesting, PagesAndLimits) {
    // Labels that meet no other are singles only.
    Bits dots(64, 32);
    for (int32_t y = 2; y < 30; y += 4)
        for (int32_t x = 2; x < 60; x += 4)
            dots.set(x, y), dots.set(x + 1, y);
    Nesting apart(dots);
    ASSERT_EQ(apart.run(), 0);
    EXPECT_EQ(apart.singles, apart.n);
    EXPECT_EQ(apart.piles, 0);
    // A rendered page: every label is a single or has a record, and singles come out alone.
    const Bits page = pageBits(200);
    Nesting text(page);
    ASSERT_GT(text.n, 50);
    ASSERT_EQ(text.run(), 0);
    EXPECT_EQ(text.singles + text.piles, text.n);
    EXPECT_GT(text.piles, 0);
    for (int32_t i = 0; i < text.singles; i += 7)
        EXPECT_EQ(text.cutErrors(text.single[i].no), 0);
    // Bad geometry fails before anything is read.
    Bits odd(60, 8);
    Nesting narrow(odd);
    EXPECT_EQ(narrow.run(), 20);
}

TEST(TableNesting, EveryAllocationFailureAnswers20) {
    for (const Bits& page : {framePage(), bracketPage(199, 180, true), bracketPage(299, 280, true)}) {
        Nesting nest(page);
        const std::vector<LB32> before = nest.table;
        for (int64_t k = 1;; ++k) {
            glyphread::memctl::failNthAllocation(k);
            const int32_t rc = nest.run();
            const bool failed = glyphread::memctl::allocationsSinceArmed() >= k;
            glyphread::memctl::failNthAllocation(0);
            for (int32_t l = 1; l <= nest.n; ++l)
                ASSERT_EQ(lbY1(nest.table[l]), lbY1(before[l])) << k;
            if (!failed) {
                EXPECT_EQ(rc, 0);
                EXPECT_GT(k, 10); // the analysis allocates as it goes
                for (int32_t l = 1; l <= nest.n; ++l)
                    EXPECT_EQ(nest.cutErrors(l), 0);
                break;
            }
            ASSERT_EQ(rc, 20) << k;
        }
    }
}

TEST(TableContour, StepsAndRectangles) {
    // One pixel: no step, direction -1.
    Bits b(32, 16);
    b.set(3, 3);
    int32_t x = 3, y = 3, dir = 2;
    EXPECT_EQ(ff_tnsk_bit(b.data.data(), 32, 16, &x, &y, &dir, 1), 0);
    EXPECT_EQ(dir, -1);
    EXPECT_EQ(std::pair(x, y), std::pair(3, 3));
    // A ring with a tail to the right: traced from the inside of its hole it still gives the whole
    // component; clipped, one trace stays in the clip.
    Bits ring(32, 16);
    hline(ring, 2, 10, 20), hline(ring, 10, 10, 20), vline(ring, 10, 2, 10), vline(ring, 20, 2, 10);
    hline(ring, 6, 20, 27);
    int32_t out[4];
    rectangle(ring.data.data(), 32, 16, 11, 2, 0, 1, out);
    EXPECT_EQ(Box(out[0], out[1], out[2], out[3]), Box(10, 2, 27, 10));
    rectangle(ring.data.data(), 32, 16, 10, 5, 2, -1, out);
    EXPECT_EQ(Box(out[0], out[1], out[2], out[3]), Box(10, 2, 27, 10));
    const int32_t clip[4] = {10, 2, 20, 10};
    rectangle_s(ring.data.data(), 32, 16, 20, 2, 6, 1, clip, out);
    EXPECT_EQ(Box(out[0], out[1], out[2], out[3]), Box(10, 2, 20, 10));
    EXPECT_EQ(x_adr_search(ring.data.data(), 32, 16, clip), 20);
    const int32_t inner[4] = {12, 4, 20, 8}; // only the ring's right side lies on its top row
    EXPECT_EQ(x_adr_search(ring.data.data(), 32, 16, inner), 11);
    // The point classes of a rectangle.
    struct Case {
        int32_t px, py, want;
    };
    for (const Case c :
         {Case{4, 4, 0}, Case{5, 5, 2}, Case{9, 7, 2}, Case{7, 5, 8}, Case{9, 6, 8}, Case{7, 6, 32}})
        EXPECT_EQ(slb_check(5, 5, 9, 7, c.px, c.py), c.want) << c.px << "," << c.py;
}

TEST(TableNesting, RectangleLabellingAndLineSearch) {
    // partlb labels a record's rectangle at an unaligned x1 and reports page coordinates.
    Bits page(48, 12);
    hline(page, 3, 11, 20), vline(page, 15, 3, 9), page.set(30, 5), page.set(40, 5);
    const KKRECTS rect{1, 0, 0, 11, 2, 35, 10};
    Work& w = work();
    std::vector<uint8_t> buf(size_t(10 + 3) * ((35 - 11 + 8) / 8 + 2));
    std::vector<int32_t> labelimg(size_t(26) * 11);
    int32_t count = -1;
    ASSERT_EQ(partlb(page.data.data(), 48, buf.data(), labelimg.data(), w.area.data(), &count, w.table.data(),
                     &rect),
              2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Box(lbX1(w.table[1]), lbY1(w.table[1]), lbX2(w.table[1]), lbY2(w.table[1])), Box(11, 3, 20, 9));
    EXPECT_EQ(Box(lbX1(w.table[2]), lbY1(w.table[2]), lbX2(w.table[2]), lbY2(w.table[2])), Box(30, 5, 30, 5));
    EXPECT_EQ(labelimg[size_t(3 - 2) * 25 + 0], 1);  // (11, 3)
    EXPECT_EQ(labelimg[size_t(5 - 2) * 25 + 19], 2); // (30, 5)
    // The next live top line by order and pairing state.
    std::vector<YOKO_LINE> lines(4);
    const int32_t orders[] = {2, 3, 3, 5}, states[] = {0, 0, -1, 0}, pairs[] = {1, 3, 1, 4};
    for (int32_t i = 0; i < 4; ++i)
        lines[i].order = orders[i], lines[i].state = states[i], lines[i].pair_state = pairs[i];
    struct Case {
        int32_t start, end, want;
    };
    for (const Case c : {Case{0, 9, 2}, Case{3, 9, 5}, Case{3, 4, -1}}) {
        int32_t out = 99;
        S_nexttop(lines.data(), c.start, c.end, 4, &out);
        EXPECT_EQ(out, c.want) << c.start;
    }
    // A failed labelling leaves the count as it was.
    glyphread::memctl::failNthAllocation(1);
    count = -7;
    EXPECT_EQ(partlb(page.data.data(), 48, buf.data(), labelimg.data(), w.area.data(), &count, w.table.data(),
                     &rect),
              -1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(count, -7);
    int32_t untouched = 99;
    S_nexttop(lines.data(), 5, 4, 4, &untouched);
    EXPECT_EQ(untouched, 99);
}

TEST(TableNesting, RandomShapesComeOutAlone) {
    // Outlines, brackets, corners and blots thrown over a page touch, overlap and nest; every label's
    // cut-out still holds that label alone.
    for (int seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        auto rnd = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
        Bits page(400, 300);
        for (int i = 0; i < 25; ++i) {
            const int x1 = rnd(1, 380), y1 = rnd(1, 280);
            const int x2 = std::min(398, x1 + rnd(1, 90)), y2 = std::min(298, y1 + rnd(1, 70));
            const int shape = rnd(0, 3);
            if (shape == 3) {
                for (int y = y1; y <= std::min(y2, y1 + 3); ++y)
                    hline(page, y, x1, std::min(x2, x1 + 3));
                continue;
            }
            hline(page, y1, x1, x2), vline(page, x1, y1, y2);
            if (shape != 1) vline(page, x2, y1, y2);
            if (shape == 0) hline(page, y2, x1, x2);
        }
        Nesting nest(page);
        // The caller's sort arrays stay for the check of the lists below.
        std::vector<int32_t> order(nest.n + 1), areas(nest.n + 1);
        sort_label = order.data(), sort_area = areas.data();
        const int32_t rc = nest.run();
        sort_label = nullptr, sort_area = nullptr;
        ASSERT_EQ(rc, 0) << seed;
        EXPECT_EQ(nest.singles + nest.piles, nest.n) << seed;
        // Each list holds every label whose rectangle meets the label's, in the sorted order, those
        // inside it first.
        auto rect = [&](int32_t l) {
            return Box(lbX1(nest.table[l]), lbY1(nest.table[l]), lbX2(nest.table[l]), lbY2(nest.table[l]));
        };
        for (int32_t a = 1; a <= nest.n; ++a) {
            const auto [x1, y1, x2, y2] = rect(order[a]);
            std::vector<int32_t> in, meet;
            for (int32_t b = 1; b <= nest.n; ++b) {
                const auto [u1, v1, u2, v2] = rect(order[b]);
                if (b == a || u1 > x2 || x1 > u2 || v1 > y2 || y1 > v2) continue;
                (u1 >= x1 && u2 <= x2 && v1 >= y1 && v2 <= y2 ? in : meet).push_back(order[b]);
            }
            in.insert(in.end(), meet.begin(), meet.end());
            const LBPILE& p = nest.pile[order[a]];
            std::vector<int32_t> got;
            for (const int32_t* q = p.list; q && *q; ++q)
                got.push_back(*q);
            EXPECT_EQ(got, in) << seed << " label " << order[a];
            EXPECT_EQ(p.piled, in.empty() ? 0 : 1);
        }
        for (int32_t l = 1; l <= nest.n; ++l)
            EXPECT_EQ(nest.cutErrors(l), 0) << seed << " label " << l;
    }
}

TEST(TableNesting, ReferencesPastSixteenBits) {
    // Dots at a pitch of 3 over the page, 536 a row, and a frame whose dots come after label 65535.
    Bits page(1608, 480);
    auto inFrameBand = [](int32_t x, int32_t y) { return x >= 1497 && x <= 1601 && y >= 389 && y <= 471; };
    auto inside = [](int32_t x, int32_t y) { return x >= 1500 && x <= 1598 && y >= 392 && y <= 468; };
    for (int32_t y = 0; y < page.height; y += 3)
        for (int32_t x = 0; x < page.width; x += 3)
            if (!inFrameBand(x, y) || inside(x, y)) page.set(x, y);
    hline(page, 390, 1498, 1600), hline(page, 470, 1498, 1600), vline(page, 1498, 390, 470),
        vline(page, 1600, 390, 470);
    Nesting nest(page);
    ASSERT_GT(nest.n, 80000);
    ASSERT_EQ(nest.run(), 0);
    const int32_t frame = nest.labelAt(1498, 390);
    const PRECT2* rec = nest.record(frame);
    ASSERT_NE(rec, nullptr);
    int32_t refs = 0, high = 0;
    for (const PRECT2_ITEM* it = rec->items; it && it->kind != kLblItemKindEnd; ++it) {
        ASSERT_EQ(it->kind, kLblItemKindRef);
        const int32_t l = lblItemLabel(*it);
        ++refs;
        high += l > 65535;
        EXPECT_TRUE(inside(lbX1(nest.table[l]), lbY1(nest.table[l]))) << l;
    }
    EXPECT_EQ(refs, 33 * 26);
    EXPECT_EQ(high, refs);
    EXPECT_EQ(nest.cutErrors(frame), 0);
}

TEST(TableNesting, ItemLimitIsPressedExactly) {
    // R is an H whose rectangle cuts off the teeth of a larger comb Q from above and below: every
    // tooth is a part of R's rectangle, one item each. 19,999 items are kept; 20,000 fail.
    for (int32_t bottomTeeth : {9999, 10000}) {
        Bits page(20016, 24);
        vline(page, 4, 4, 20), vline(page, 20008, 4, 20), hline(page, 12, 4, 20008);
        hline(page, 2, 1, 20006), hline(page, 22, 1, 20006), vline(page, 1, 2, 22);
        for (int32_t i = 0; i < 10000; ++i)
            vline(page, 6 + 2 * i, 2, 7);
        for (int32_t i = 0; i < bottomTeeth; ++i)
            vline(page, 6 + 2 * i, 17, 22);
        Nesting nest(page);
        ASSERT_EQ(nest.n, 2);
        const int32_t rc = nest.run();
        if (bottomTeeth == 9999) {
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(itemsOf(nest.record(nest.labelAt(4, 4))).size(), 19999u);
        } else {
            EXPECT_EQ(rc, 20);
        }
    }
}
