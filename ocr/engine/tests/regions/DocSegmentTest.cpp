#include "RegionsTestUtil.h"

#include "glyphread/Label.h"
#include "qv/pagegen/LayoutElements.h"
#include "qv/pagegen/PageGen.h"
#include "regions/ryouiki/DocSegment.h"

#include <algorithm>
#include <string>

using namespace regions_test;

namespace {

LB label(int xs, int ys, int xe, int ye) {
    return LB{1, uint16_t(xs), uint16_t(ys), uint16_t(xe), uint16_t(ye), 0, 0};
}

VUMOOCR_IMAGE areaRecord(int dpi, int width, int height) {
    VUMOOCR_IMAGE r{};
    r.resolution = uint16_t(dpi);
    r.area = {0, 0, uint16_t(width - 1), uint16_t(height - 1)};
    return r;
}

// A result list whose records the test releases.
struct List {
    RyouikiList list{nullptr, 0, 0};
    ~List() { release(); }
    void release() {
        for (int i = 0; list.records && i < list.count; ++i)
            GR_FREE(list.records[i].children);
        GR_FREE(list.records);
        list = {nullptr, 0, 0};
    }
};

int segment(List& out, const std::vector<LB>& labels, const VUMOOCR_IMAGE& record, int width, int height,
            uint8_t direction = 2, int withChildren = 1, uint16_t* frequent = nullptr) {
    uint16_t f = 0;
    return doc_segment_tb(nullptr, width, height, direction, &out.list, labels.data(),
                          uint16_t(labels.size()), int16_t(record.resolution), frequent ? frequent : &f,
                          record, 0, withChildren, 0, nullptr, 0);
}

void grid(std::vector<LB>& out, int x, int y, int rows, int count, int size = 40, int pitch = 46,
          int step = 70) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < count; ++c)
            out.push_back(
                label(x + c * pitch, y + r * step, x + c * pitch + size - 1, y + r * step + size - 1));
}

TEST(RegionDocSegment, LabelFilters) {
    VUMOOCR_IMAGE r = areaRecord(400, 2000, 2000);
    VUMOOCR_AREA excluded{100, 100, 800, 140};
    r.outAreas = &excluded;
    r.outAreaCount = 1;
    struct Case {
        const char* name;
        LB l;
        int noise;
    } const cases[] = {
        {"1 x 300", label(10, 10, 10, 309), 1},
        {"2 x 502", label(10, 10, 11, 511), 1},
        {"2 x 500", label(10, 10, 11, 509), 0},
        {"1 x 250", label(10, 10, 259, 10), 0},
        {"excluded area within 4 px", label(103, 97, 797, 144), 1},
        {"excluded area 5 px off", label(105, 100, 800, 140), 0},
        {"short label on the excluded area", label(100, 100, 499, 140), 0}, // 400 px <= 1.25 x 400
    };
    for (const Case& c : cases)
        EXPECT_EQ(remove_line_noise(&c.l, &r), c.noise) << c.name;

    // Crowded lists raise the size threshold: 500 labels of 2 x 2, 1000 of 4 x 4 and 4500 of 5 x 5.
    std::vector<LB> labels;
    for (int i = 0; i < 6000; ++i) {
        const int s = i < 500 ? 2 : i < 1500 ? 4 : 5;
        labels.push_back(label(0, 0, s - 1, s - 1));
    }
    std::vector<LB> out(labels.size());
    EXPECT_EQ(setLabelDataNoiseRemoved(labels.data(), 6000, out.data(), 3, 5000), 4500);
    EXPECT_EQ(out[0].xe, 4);
    // At the limit the threshold stays at the minimum: only the 2 x 2 labels go.
    EXPECT_EQ(setLabelDataNoiseRemoved(labels.data() + 1000, 5000, out.data(), 3, 5000), 5000 - 0);
    EXPECT_EQ(setLabelDataNoiseRemoved(labels.data(), 5000, out.data(), 3, 5000), 4500);
}

TEST(RegionDocSegment, NothingToSegment) {
    attach();
    const VUMOOCR_IMAGE r = areaRecord(300, 1000, 1000);
    List out;
    EXPECT_EQ(segment(out, {}, r, 1000, 1000), 8);
    const std::vector<LB> specks{label(10, 10, 12, 12), label(50, 50, 52, 51), label(90, 10, 90, 12)};
    EXPECT_EQ(segment(out, specks, r, 1000, 1000), 8);
    EXPECT_EQ(out.list.records, nullptr);
    EXPECT_EQ(out.list.count, 0);
    // One long hair line is noise too.
    EXPECT_EQ(segment(out, {label(10, 10, 10, 400)}, r, 1000, 1000), 8);
}

TEST(RegionDocSegment, TextBlocksWithTheirLines) {
    attach();
    std::vector<LB> labels;
    grid(labels, 100, 100, 6, 12);
    labels.push_back(label(100, 700, 100, 1100)); // a hair line, dropped
    const VUMOOCR_IMAGE r = areaRecord(300, 1500, 1500);
    for (int withChildren = 0; withChildren < 2; ++withChildren) {
        List out;
        uint16_t frequent = 0;
        ASSERT_EQ(segment(out, labels, r, 1500, 1500, 2, withChildren, &frequent), 0);
        EXPECT_EQ(frequent, 40);
        ASSERT_EQ(out.list.count, 1);
        const RyouikiResult& block = out.list.records[0];
        EXPECT_EQ(block.kind, RYOU_TEXT);
        EXPECT_EQ(block.attr1, 0); // horizontal
        EXPECT_EQ(block.xs, 100);
        EXPECT_EQ(block.ye, 100 + 5 * 70 + 39);
        EXPECT_EQ(block.childCount, withChildren ? 6u : 0u);
    }
}

// Excluded areas of the record are separators: lines do not grow across them. (The area is too low
// for the gap between the columns to be a gutter of its own.)
TEST(RegionDocSegment, ExcludedAreasSeparate) {
    attach();
    std::vector<LB> labels;
    grid(labels, 100, 100, 3, 5);
    grid(labels, 400, 100, 3, 5);
    VUMOOCR_IMAGE r = areaRecord(300, 1500, 700);
    List joined;
    ASSERT_EQ(segment(joined, labels, r, 1500, 700), 0);
    ASSERT_EQ(joined.list.count, 1);
    VUMOOCR_AREA excluded{350, 50, 380, 400};
    r.outAreas = &excluded;
    r.outAreaCount = 1;
    List apart;
    ASSERT_EQ(segment(apart, labels, r, 1500, 700), 0);
    EXPECT_EQ(apart.list.count, 2);
}

// A white gutter keeps two columns' rows apart with nothing passed: a corridor at least 75 pixels
// across and 2000 along at 400 dpi (the same in inches at other resolutions), tall between columns
// of rows and wide between vertical columns stacked on the page. A narrower or shorter gap is none,
// and the rows run on across it.
TEST(RegionDocSegment, WhiteGuttersSeparateColumns) {
    attach();
    struct Case {
        const char* name;
        int dpi, gap, length;
        bool vertical;
        uint8_t direction;
        int regions;
    } const cases[] = {
        {"rows, 75 pixels at 400 dpi", 400, 75, 2000, false, 0, 2},
        {"rows, 74 pixels at 400 dpi", 400, 74, 2000, false, 0, 1},
        {"rows, corridor 1999 pixels long", 400, 75, 1999, false, 0, 1},
        {"rows, 56 pixels at 300 dpi", 300, 56, 1500, false, 2, 2},
        {"rows, 55 pixels at 300 dpi", 300, 55, 1500, false, 2, 1},
        {"vertical columns, 75 pixels at 400 dpi", 400, 75, 2000, true, 1, 2},
        {"vertical columns, 74 pixels at 400 dpi", 400, 74, 2000, true, 1, 1},
    };
    for (const Case& c : cases) {
        // Two columns of three lines of five characters, 40 pixels at a pitch of 46, lines 70 apart.
        const int second = 100 + 4 * 46 + 40 + c.gap;
        std::vector<LB> labels;
        for (const int at : {100, second})
            for (int l = 0; l < 3; ++l)
                for (int k = 0; k < 5; ++k) {
                    const int along = at + k * 46, across = 100 + l * 70;
                    labels.push_back(c.vertical ? label(across, along, across + 39, along + 39)
                                                : label(along, across, along + 39, across + 39));
                }
        const int width = c.vertical ? c.length : 1000, height = c.vertical ? 1000 : c.length;
        List out;
        ASSERT_EQ(segment(out, labels, areaRecord(c.dpi, width, height), width, height, c.direction), 0)
            << c.name;
        EXPECT_EQ(out.list.count, c.regions) << c.name;
        for (int i = 0; i < out.list.count; ++i) {
            const RyouikiResult& b = out.list.records[i];
            EXPECT_EQ(b.attr1, c.vertical ? 1 : 0) << c.name;
            const int from = c.vertical ? b.ys : b.xs, to = c.vertical ? b.ye : b.xe;
            if (c.regions == 2) EXPECT_TRUE(to < second || from >= second) << c.name;
        }
    }
}

// An area that is one large frame: the frame's labels go and the text inside is segmented.
TEST(RegionDocSegment, EnclosingFrameIsDropped) {
    attach();
    std::vector<LB> labels;
    grid(labels, 100, 100, 4, 8);
    labels.push_back(label(2, 2, 605, 445)); // the frame: one component round the text
    const VUMOOCR_IMAGE r = areaRecord(300, 610, 450);
    List out;
    ASSERT_EQ(segment(out, labels, r, 610, 450), 0);
    ASSERT_EQ(out.list.count, 1);
    const RyouikiResult& block = out.list.records[0];
    EXPECT_EQ(block.xs, 100) << block.xe;
    EXPECT_EQ(block.childCount, 4u);
}

TEST(RegionDocSegment, AllocationFailuresDeleteEverySet) {
    attach();
    std::vector<LB> labels;
    grid(labels, 100, 100, 3, 5);
    grid(labels, 100, 400, 1, 2);
    const VUMOOCR_IMAGE r = areaRecord(300, 1000, 1000);
    List out;
    const int runs =
        sweepAllocationFailures([&] { out.release(); }, [&] { return segment(out, labels, r, 1000, 1000); },
                                [&](int rc, int k) {
                                    if (rc >= 0) {
                                        EXPECT_EQ(rc, 1) << k;
                                        EXPECT_EQ(out.list.records, nullptr) << k;
                                    }
                                });
    EXPECT_GT(runs, 10);
}

} // namespace
