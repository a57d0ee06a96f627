/*
 * Checks the connected-component labelling of lbefs_xy against hand-drawn pictures and against the
 * 8-connected components that OpenCV finds. A test packs pixels into an Image, label() runs the
 * labelling in one shared set of buffers and copies the numbered records out as boxes, and
 * reference() produces the expected boxes in the same order, so the two lists compare directly. As
 * the buffers outlive the call, a test may look into the records afterwards, but only until the
 * next label() overwrites them.
 */
#include "tables/label/Lbefs.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

struct Box {
    uint32_t xs, ys, xe, ye;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.xs << "," << b.ys << ")-(" << b.xe << "," << b.ye << ")";
}

// The caller-owned working memory, reused (and zeroed again) between calls.
struct Work {
    // The table and the records are zero when first built; label() does not clear them, so a later
    // call receives what the previous one left there.
    std::vector<uint8_t> table = std::vector<uint8_t>(kLbefsTableBytes);
    std::vector<LB32> records = std::vector<LB32>(kLbefsMaxRecords);
    std::vector<int32_t> rows;
};

// The static is built on first use and kept for the whole run, so every label() call works on the
// same memory.
Work& work() {
    static Work w;
    return w;
}

struct Image {
    int width, height;
    std::vector<uint8_t> bits;
    // A row takes w / 8 bytes without padding, so the width has to be a multiple of 8: 16 x 6
    // gives 2 bytes per row and 12 in all.
    Image(int w, int h) : width(w), height(h), bits(size_t(w / 8) * h) {}
    // One string is one row and '#' sets a pixel. A string must not be longer than w, because the
    // surplus would land in the next row.
    explicit Image(const std::vector<std::string>& art, int w = 16) : Image(w, int(art.size())) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < int(art[y].size()); ++x)
                if (art[y][x] == '#') set(x, y);
    }
    // The leftmost pixel is the highest bit: x = 10 goes to byte 1 of its row with mask 0x80 >> 2
    // = 0x20. Nothing checks the range.
    void set(int x, int y) { bits[size_t(y) * (width / 8) + x / 8] |= uint8_t(0x80 >> (x % 8)); }
    bool at(int x, int y) const { return (bits[size_t(y) * (width / 8) + x / 8] >> (7 - x % 8)) & 1; }
};

// rc is the return value, while count and error are what the call wrote through its pointers.
// boxes is zero-based, so boxes[0] comes from record 1.
struct Labelled {
    int rc;
    int32_t count;
    int32_t error;
    std::vector<Box> boxes;
};

Labelled label(const Image& im, int x0, int y0, int x1, int y1) {
    Work& w = work();
    // Two entries per image column, cleared before the call; assign also resizes them, since the
    // images differ in width.
    w.rows.assign(size_t(2) * im.width, 0);
    // -7 is a marker that no expected result uses: a test that still finds it knows that the call
    // left the field unwritten.
    Labelled r{0, -7, -7, {}};
    r.rc = lbefs_xy(im.bits.data(), w.rows.data(), w.table.data(), im.width, x0, y0, x1, y1, &r.count,
                    w.records.data(), &r.error);
    if (r.rc > 0) {
        // Components are numbered from 1 and record k must carry number k. Record 0 stands apart
        // and is not copied.
        for (int k = 1; k <= r.rc; ++k) {
            EXPECT_EQ(w.records[k].number, uint32_t(k));
            const LB32& b = w.records[k];
            r.boxes.push_back({b.xs, b.ys, b.xe, b.ye});
        }
    }
    return r;
}

Labelled labelAll(const Image& im) {
    return label(im, 0, 0, im.width - 1, im.height - 1);
}

// The reference: 8-connected components, boxes ordered by their first pixel in raster order.
std::vector<Box> reference(const Image& im, int x0, int y0, int x1, int y1) {
    // Only the cut-out is copied, so a component that leaves the range is split or trimmed at its
    // edge, and coordinates are relative until x0 and y0 are added back.
    cv::Mat m(y1 - y0 + 1, x1 - x0 + 1, CV_8U, cv::Scalar(0));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (im.at(x, y)) m.at<uint8_t>(y - y0, x - x0) = 255;
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(m, labels, stats, centroids, 8, CV_32S);
    // n counts the background as label 0, so labels can index this list directly. An entry only
    // tells whether the label was met; the sequence itself is kept in order.
    std::vector<int> first(n, -1);
    std::vector<int> order;
    // OpenCV's own numbering is not relied on: the raster scan lists the labels by their first
    // pixel, which is the order the engine's numbers must follow.
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x) {
            const int l = labels.at<int>(y, x);
            if (l > 0 && first[l] < 0) {
                first[l] = 1;
                order.push_back(l);
            }
        }
    std::vector<Box> boxes;
    for (int l : order) {
        const int* s = stats.ptr<int>(l);
        // OpenCV gives a width and a height, whereas a Box holds inclusive ends: left 2 with width
        // 1 ends at column 2.
        boxes.push_back({uint32_t(s[cv::CC_STAT_LEFT] + x0), uint32_t(s[cv::CC_STAT_TOP] + y0),
                         uint32_t(s[cv::CC_STAT_LEFT] + s[cv::CC_STAT_WIDTH] - 1 + x0),
                         uint32_t(s[cv::CC_STAT_TOP] + s[cv::CC_STAT_HEIGHT] - 1 + y0)});
    }
    return boxes;
}

TEST(GlyphreadLbefs, ShapesGetOneLabelEachNumberedByTheirFirstPixel) {
    // Corner contact joins; the U's arms meet only at its bottom, and the dot between them starts
    // after the U's left arm, so the U is 1 and the dot 2.
    Image corners(
        {"................", "#...............", ".#..............", "..#.............", "...#............"});
    Labelled c = labelAll(corners);
    ASSERT_EQ(c.rc, 1);
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(c.error, 0);
    EXPECT_EQ(c.boxes[0], (Box{0, 1, 3, 4}));

    Image antiDiagonal(
        {"................", "...#............", "..#.............", ".#..............", "#..............."});
    // The falling and the rising diagonal cover the same box, but here a pixel joins the row above
    // through its upper right neighbour instead of its upper left one.
    Labelled a = labelAll(antiDiagonal);
    ASSERT_EQ(a.rc, 1);
    EXPECT_EQ(a.boxes[0], (Box{0, 1, 3, 4}));

    Image u(
        {"................", "#.#.#...........", "#...#...........", "#...#...........", "#####..........."});
    Labelled r = labelAll(u);
    ASSERT_EQ(r.rc, 2);
    EXPECT_EQ(r.boxes[0], (Box{0, 1, 4, 4}));
    EXPECT_EQ(r.boxes[1], (Box{2, 1, 2, 1}));
    // Even after a successful run record 0 keeps number 0.
    EXPECT_EQ(work().records[0].number, 0u);
}

TEST(GlyphreadLbefs, EmptyAndRefusedRanges) {
    Image blank(16, 6);
    Labelled e = labelAll(blank);
    EXPECT_EQ(e.rc, 0);
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(e.error, 0);
    EXPECT_EQ(work().records[0].number, 0u);

    // A range of only the blank first row holds nothing.
    Image ink({"................", "################"});
    // Row 1 is fully set, yet as the first row of this range it yields no component.
    EXPECT_EQ(label(ink, 0, 1, 15, 1).rc, 0);

    struct Case {
        const char* what;
        int x0, y0, x1, y1;
    };
    // The image has columns 0 to 15 and two rows, so these ranges must be turned down before any
    // pixel is read. 70000 exceeds 65535, the largest 16-bit value.
    const Case refused[] = {{"last column beyond the width", 0, 0, 16, 1},
                            {"negative first column", -1, 0, 15, 1},
                            {"negative first row", 0, -1, 15, 1},
                            {"row beyond 16 bits", 0, 0, 15, 70000}};
    for (const Case& c : refused) {
        // A run over a blank image leaves 0 here, so a surviving 99 shows that the refusal came
        // before the records were touched.
        work().records[0].number = 99;
        Labelled r = label(ink, c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(r.rc, -1) << c.what;
        EXPECT_EQ(r.error, kLbefsErrLabels) << c.what;
        EXPECT_EQ(r.count, -7) << c.what; // untouched
        EXPECT_EQ(work().records[0].number, 99u) << c.what;
    }
}

TEST(GlyphreadLbefs, TooManyProvisionalLabelsFailWithoutOutput) {
    // Isolated dots on every second row and column: one provisional label each, more than the table
    // can number.
    Image dots(2048, 1040);
    // Rows 1, 3 to 1039 are 520 rows with 1024 dots each, 532480 labels in all, and no dot touches
    // another, so no two labels can merge.
    for (int y = 1; y < dots.height; y += 2)
        for (int x = 0; x < dots.width; x += 2)
            dots.set(x, y);
    Labelled r = labelAll(dots);
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.error, kLbefsErrLabels);
    EXPECT_EQ(r.count, -7);

    // Half as many rows fit.
    Image fewer(2048, 520);
    for (int y = 1; y < fewer.height; y += 2)
        for (int x = 0; x < fewer.width; x += 2)
            fewer.set(x, y);
    Labelled ok = labelAll(fewer);
    // 260 rows of 1024 dots make 266240 components, and the last one in raster order is the dot at
    // column 2046, row 519.
    EXPECT_EQ(ok.rc, 1024 * 260);
    EXPECT_EQ(ok.boxes.back(), (Box{2046, 519, 2046, 519}));
}

TEST(GlyphreadLbefs, FailedRowFlagsReportMemory) {
    Image ink({"................", "..##............"});
    // The range is valid and the ink is tiny, so an error can only stem from the forced failure.
    // The hook is set back to 0 right after the call, so that later tests do not inherit it.
    glyphread::memctl::failNthAllocation(1);
    Labelled r = labelAll(ink);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.error, kLbefsErrMemory);
    EXPECT_EQ(r.count, -7);
}

// Widths are 16 to 208 in steps of 8, as Image needs whole bytes, and heights are 6 to 90. The
// shapes are drawn on a byte-per-pixel matrix, where OpenCV clips them at the border, and are then
// packed.
Image randomImage(std::mt19937& rng, int kind) {
    std::uniform_int_distribution<int> wd(2, 26), hd(6, 90);
    Image im(8 * wd(rng), hd(rng));
    std::uniform_real_distribution<double> u(0, 1);
    cv::Mat m(im.height, im.width, CV_8U, cv::Scalar(0));
    if (kind == 0) { // noise
        const double density = 0.05 + 0.6 * u(rng);
        for (int y = 0; y < im.height; ++y)
            for (int x = 0; x < im.width; ++x)
                if (u(rng) < density) m.at<uint8_t>(y, x) = 255;
    } else if (kind == 1) { // text-like blobs: strokes, rings and filled boxes
        for (int k = 0; k < 30; ++k) {
            cv::Point p(int(u(rng) * im.width), int(u(rng) * im.height));
            cv::Point q = p + cv::Point(int(u(rng) * 14) - 7, int(u(rng) * 14) - 7);
            if (k % 3 == 0)
                cv::line(m, p, q, 255, 1 + k % 2);
            else if (k % 3 == 1)
                cv::circle(m, p, 2 + k % 5, 255, 1);
            else
                cv::rectangle(m, p, q, 255, cv::FILLED);
        }
    } else { // long lines, some slanted, crossing each other
        for (int k = 0; k < 8; ++k) {
            cv::Point p(int(u(rng) * im.width), int(u(rng) * im.height));
            cv::Point q(int(u(rng) * im.width), int(u(rng) * im.height));
            // Every second line is made horizontal, which gives long runs for the slanted ones to
            // cross.
            if (k % 2) q.y = p.y;
            cv::line(m, p, q, 255, 1 + k % 3);
        }
    }
    for (int y = 1; y < im.height; ++y) // the first row stays blank
        for (int x = 0; x < im.width; ++x)
            if (m.at<uint8_t>(y, x)) im.set(x, y);
    return im;
}

TEST(GlyphreadLbefs, BoxesEqualEightConnectedComponentsOnRandomImages) {
    std::mt19937 rng(126);
    for (int i = 0; i < 200; ++i) {
        const Image im = randomImage(rng, i % 3);
        const Labelled r = labelAll(im);
        ASSERT_GE(r.rc, 0) << "image " << i;
        EXPECT_EQ(r.boxes, reference(im, 0, 0, im.width - 1, im.height - 1))
            << "image " << i << " " << im.width << "x" << im.height;
    }
}

TEST(GlyphreadLbefs, ColumnAndRowSubRanges) {
    // The caller clears the range's first row and the bits outside its columns in the edge bytes;
    // the components inside are those of the cut-out.
    std::mt19937 rng(7);
    for (int i = 0; i < 40; ++i) {
        Image im = randomImage(rng, i % 3);
        // y0 stops at height - 2 and y1 starts at y0 + 1, so the range keeps at least one row
        // below its cleared first one.
        std::uniform_int_distribution<int> xd(0, im.width - 1), yd(0, im.height - 2);
        int x0 = xd(rng), x1 = xd(rng), y0 = yd(rng);
        if (x0 > x1) std::swap(x0, x1);
        const int y1 = std::uniform_int_distribution<int>(y0 + 1, im.height - 1)(rng);
        // The columns are widened to whole bytes: x0 = 5 and x1 = 17 visit 0 to 23, and 0 to 4 and
        // 18 to 23 are cleared. Without this, stray ink in the edge bytes could reach the
        // labelling while the reference never sees it.
        for (int y = 0; y < im.height; ++y)
            for (int x = x0 / 8 * 8; x < x1 / 8 * 8 + 8; ++x)
                if ((y == y0 || x < x0 || x > x1) && im.at(x, y))
                    im.bits[size_t(y) * (im.width / 8) + x / 8] &= uint8_t(~(0x80 >> (x % 8)));
        const Labelled r = label(im, x0, y0, x1, y1);
        ASSERT_GE(r.rc, 0);
        EXPECT_EQ(r.boxes, reference(im, x0, y0, x1, y1)) << "image " << i;
    }
}

} // namespace
