/*
 * Exercises the picture routines on tiny hand-built planes whose results can be worked out by
 * pixel: labelling and box merging, filters, thresholds, colour conversion, BMP output, digit
 * tables and matrix conversion. A plane is a row-major byte vector, so pixel (x, y) sits at y * w
 * + x; in a 5 x 5 plane index 12 is the centre. Blank and Fill draw the inputs and Boxes builds
 * label records directly. Several outputs are prefilled with 7, a value the routine would not
 * produce, to tell written pixels from untouched ones. Records made by the new... functions go
 * back through the matching delete... function.
 */
#include "Picture.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace photo;

namespace {

using Plane = std::vector<uint8_t>;

Plane Blank(int w, int h) {
    return Plane(size_t(w) * h, 0);
}

// Both corners are inclusive: x0 = 1, x1 = 1, y0 = 0, y1 = 5 sets a bar of six pixels. Nothing is
// clipped, so the caller must keep the rectangle inside the plane.
void Fill(Plane& p, int w, int x0, int y0, int x1, int y1, uint8_t v = 255) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            p[size_t(y) * w + x] = v;
}

// Builds a label record from {minX, minY, maxX, maxY} quadruples, numbering the labels from 1 in
// list order. The five arrays come from malloc and the caller passes the record to deleteLabelData
// when done.
LabelData* Boxes(std::initializer_list<std::array<int, 4>> boxes) {
    LabelData* d = newLabelData();
    const int n = int(boxes.size());
    d->label = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * n));
    d->minX = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * n));
    d->minY = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * n));
    d->maxX = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * n));
    d->maxY = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * n));
    int i = 0;
    for (const auto& b : boxes) {
        d->label[i] = i + 1;
        d->minX[i] = b[0];
        d->minY[i] = b[1];
        d->maxX[i] = b[2];
        d->maxY[i] = b[3];
        ++i;
    }
    return d;
}

} // namespace

// The bars start as separate components on row 0 and meet on row 5. The joined shape ends up
// entirely with label 1, yet the return value stays 2, so the result counts the labels handed out
// and not the components left after joining.
TEST(PictureLabelling, BarsJoinedAtTheFootEndWithOneLabelAndCountTwo) {
    const int w = 7, h = 6;
    Plane src = Blank(w, h);
    Fill(src, w, 1, 0, 1, 5);
    Fill(src, w, 4, 0, 4, 5);
    Fill(src, w, 1, 5, 4, 5);
    Plane labels(src.size());
    EXPECT_EQ(getLabeling(labels.data(), src.data(), w, h), 2);
    for (size_t i = 0; i < src.size(); ++i)
        EXPECT_EQ(labels[i], src[i] ? 1 : 0) << "pixel " << i;

    const Plane empty = Blank(w, h);
    Plane out(empty.size(), 7);
    EXPECT_EQ(getLabeling(out.data(), empty.data(), w, h), 0);
    EXPECT_EQ(out, empty);
}

// Column 1 is blank, so the bar at x = 0 and the pixel at x = 2 do not touch even diagonally.
// Labels follow the raster scan: index 0 gets 1, index 2 gets 2, and index 3, below the first
// pixel, shares its 1.
TEST(PictureLabelling, FloodLabelsStopAtTheLabelLimit) {
    const int w = 3, h = 2;
    Plane src = Blank(w, h);
    Fill(src, w, 0, 0, 0, 1);
    Fill(src, w, 2, 0, 2, 0);
    Plane labels(src.size());
    EXPECT_EQ(getLabeling8Neighbor(labels.data(), src.data(), w, h), 2);
    EXPECT_EQ(labels[0], 1);
    EXPECT_EQ(labels[3], 1);
    EXPECT_EQ(labels[2], 2);

    // 255 separate pixels need a 255th label.
    const int wide = 2 * 255;
    Plane dots = Blank(wide, 1);
    // Lit columns 0, 2, ... 508 each have a blank neighbour, so no two join. The expected result
    // is -1 with a message on standard output, which is why the output is captured.
    for (int x = 0; x < wide; x += 2)
        dots[x] = 255;
    Plane out(dots.size());
    testing::internal::CaptureStdout();
    EXPECT_EQ(getLabeling8Neighbor(out.data(), dots.data(), wide, 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Too many labels. Error occured.\n");
}

// Label 2 is met first, on row 0, so it takes slot 0 although its number is higher. Three slots
// are requested for two labels, which leaves the last one free with label 0 and minX -1.
TEST(PictureLabelling, BoxesComeInOrderOfFirstAppearanceAndSortByLeftEdge) {
    const int w = 8, h = 4;
    Plane labels = Blank(w, h);
    Fill(labels, w, 5, 0, 6, 1, 2);
    Fill(labels, w, 1, 2, 2, 3, 1);
    LabelData* d = label2Position(labels.data(), 3, w, h);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->label[0], 2);
    EXPECT_EQ(d->minX[0], 5);
    EXPECT_EQ(d->maxY[0], 1);
    EXPECT_EQ(d->label[1], 1);
    EXPECT_EQ(d->minY[1], 2);
    EXPECT_EQ(d->label[2], 0); // free
    EXPECT_EQ(d->minX[2], -1);
    // Sorts the two used slots only; the free one has minX -1 and would belong in front of them.
    // Afterwards label[i] no longer names the box in slot i: slot 0 holds the box of label 1 but
    // still reads 2.
    bubbleSort(d, 2);
    EXPECT_EQ(d->minX[0], 1);
    EXPECT_EQ(d->minX[1], 5);
    EXPECT_EQ(d->label[0], 2); // labels stay in place
    deleteLabelData(d);
}

// With a gap argument of 4, boxes join when their distance is below 4 on both axes, an overlap
// counting as no distance. Distances are coordinate differences: 8 - 5 = 3 joins, 10 - 5 = 5 does
// not, and 14 - 10 = 4 does not either, since the bound is strict. A joined box is the union of
// both and is numbered 1.
TEST(PictureLabelling, MergeJoinsBoxesByTheirGap) {
    struct Case {
        const char* what;
        std::array<int, 4> a, b;
        int merged;
    } cases[] = {
        {"x ranges overlap, 3 rows apart", {0, 0, 10, 5}, {5, 8, 15, 12}, 1},
        {"3 columns and 5 rows apart", {0, 0, 10, 5}, {13, 10, 20, 15}, 2},
        {"overlapping", {0, 0, 10, 10}, {5, 5, 15, 15}, 1},
        {"y ranges overlap, 4 columns apart", {0, 0, 10, 5}, {14, 0, 20, 5}, 2},
    };
    for (const Case& c : cases) {
        LabelData* in = Boxes({c.a, c.b});
        LabelData* out = newLabelData();
        EXPECT_EQ(margeLabel(out, in, 2, 4, 100, 100), c.merged) << c.what;
        if (c.merged == 1) {
            EXPECT_EQ(out->minX[0], std::min(c.a[0], c.b[0])) << c.what;
            EXPECT_EQ(out->maxY[0], std::max(c.a[3], c.b[3])) << c.what;
            EXPECT_EQ(out->label[0], 1);
        }
        deleteLabelData(in);
        deleteLabelData(out);
    }
    // Boxes at or above the limits are dropped.
    LabelData* in = Boxes({{0, 0, 10, 2}, {50, 0, 52, 2}});
    LabelData* out = newLabelData();
    // The first box spans 10 - 0 = 10 columns and so reaches the limit of 10. The second spans 2,
    // survives, and moves up to slot 0.
    EXPECT_EQ(margeLabel(out, in, 2, 4, 10, 100), 1);
    EXPECT_EQ(out->minX[0], 50);
    deleteLabelData(in);
    deleteLabelData(out);
}

TEST(PictureFilters, MedianMajorityAndNoiseClear) {
    const int w = 5, h = 5;
    Plane lone = Blank(w, h);
    lone[12] = 255;
    Plane out = Blank(w, h);
    smoothingByMedian(out.data(), lone.data(), w, h);
    EXPECT_EQ(out[12], 0);

    Plane five = Blank(w, h);
    // Together with the centre these are five of the nine pixels in the 3 x 3 window around index
    // 12, the smallest majority that makes the median 255. The lone pixel above is one of nine and
    // vanishes.
    for (int i : {6, 7, 8, 11, 12})
        five[i] = 255;
    smoothingByMedian(out.data(), five.data(), w, h);
    EXPECT_EQ(out[12], 255);
    EXPECT_EQ(out[0], 0); // the border is not written

    Plane block = Blank(6, 6);
    Fill(block, 6, 2, 2, 3, 3);
    noiseClear(block.data(), 6, 6);
    EXPECT_EQ(block, Blank(6, 6));

    uint8_t nine[9] = {9, 1, 8, 2, 7, 3, 6, 4, 5};
    EXPECT_EQ(median_value(nine), 5);
}

// Index 6 is (1, 1) and index 18 is (3, 3), both diagonal neighbours of the pixels set here, so
// these checks fail if the window shrinks from 3 x 3 to a cross. The 7 left at index 0 shows that
// erosion skips the border.
TEST(PictureFilters, MorphologyWritesTheInteriorOnly) {
    const int w = 5, h = 5;
    Plane src(size_t(w * h), 255);
    src[0] = 0; // a corner 0 reaches the interior pixel next to it
    Plane out(src.size(), 7);
    erosion(out.data(), src.data(), w, h);
    EXPECT_EQ(out[6], 0);
    EXPECT_EQ(out[12], 255);
    EXPECT_EQ(out[0], 7);

    Plane dot = Blank(w, h);
    dot[12] = 255;
    dilation(out.data(), dot.data(), w, h);
    EXPECT_EQ(out[6], 255);
    EXPECT_EQ(out[18], 255);

    Plane flat(size_t(w * h), 90);
    // On a flat plane the Laplacian is zero, and the expected output is 0 and not the source level
    // 90. The moving average below does keep the level.
    unsharpByLaplacian(out.data(), flat.data(), w, h, 3.0f);
    EXPECT_EQ(out[12], 0);
    Plane sum(size_t(w * h), 0);
    smoothingByMoveAvg(sum.data(), flat.data(), w, h);
    EXPECT_EQ(sum[12], 90);
}

TEST(PictureThresholds, PTileModeAndDiscriminant) {
    Plane small(99, 10);
    EXPECT_EQ(getThresholdByPTile(small.data(), 99, 1), 255);

    // 1000 pixels: 980 at 20, 20 at 200: the brightest 1 % are at 200.
    Plane two(1000, 20);
    std::fill(two.begin(), two.begin() + 20, 200);
    EXPECT_EQ(getThresholdByPTile(two.data(), 1000, 1), 200);
    const int k = getThresholdByDiscriminantAnalysis(two.data(), 1000, 1);
    // Any threshold above 20 and up to 200 separates the two levels equally well, so a range is
    // checked instead of one value.
    EXPECT_GT(k, 20);
    EXPECT_LE(k, 200);

    // Levels: a peak at 10 below the fullest level 50, with its valley at 30.
    Plane modes;
    for (auto [level, count] : {std::pair{9, 2}, {10, 40}, {11, 5}, {30, 1}, {40, 3}, {50, 100}})
        modes.insert(modes.end(), size_t(count), uint8_t(level));
    // 12 is the first level above the peak at 10 that has no pixels; level 11 still has 5.
    EXPECT_EQ(getThresholdByMode(modes.data(), int(modes.size()), 1), 12);
}

TEST(PictureColour, HsvOfGreyAndBlueAndThresholdsWithoutRed) {
    _Picture* p = newPicture();
    p->width = 2;
    p->height = 1;
    p->red = static_cast<uint8_t*>(std::malloc(2));
    p->green = static_cast<uint8_t*>(std::malloc(2));
    p->blue = static_cast<uint8_t*>(std::malloc(2));
    p->red[0] = p->green[0] = p->blue[0] = 128;
    p->red[1] = p->green[1] = 0;
    p->blue[1] = 255;
    _HSVPic* hsv = newHSVPic(2, 1);
    ASSERT_NE(hsv, nullptr);
    // Grey has no hue or saturation, so both come out as 0. Pure blue gives hue 240 in degrees and
    // value 1 on a 0 to 1 scale.
    RGBtoHSV(hsv, p);
    EXPECT_EQ(hsv->hue[0], 0.0f);
    EXPECT_EQ(hsv->saturation[0], 0.0f);
    EXPECT_EQ(hsv->hue[1], 240.0f);
    EXPECT_EQ(hsv->value[1], 1.0f);

    // Neither pixel is reddish once the grey one has hue 180: the first three bins take the points.
    hsv->hue[0] = 180.0f;
    int pp = 0, q = 0, r = 0;
    hsv2Threshold(&pp, &q, &r, hsv, 40);
    EXPECT_EQ(pp, 2);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(q, 7);

    int th[6] = {};
    // Takes the picture and not hsv, so the hue changed to 180 above plays no part here.
    EXPECT_EQ(getThresholdByHSVHistogram(th, p), 0);
    EXPECT_GT(th[0], 0);
    deleteHSVPic(hsv);
    deletePicture(p);
}

TEST(PictureFiles, BmpOfOnePixelIs58BytesWithPaddedRows) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "photo-bmp-XXXXXX";
    std::string tmpl = dir.string();
    // mkdtemp replaces the X characters inside the string itself, so it needs the writable buffer,
    // and tmpl holds the real directory name afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const std::string path = tmpl + "/one.bmp";
    const uint8_t plane[1] = {77};
    debugFile(plane, 1, 1, path.c_str());
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // 54 header bytes plus one row: three colour bytes padded to a multiple of four, 54 + 4 = 58.
    // The grey value 77 is repeated in all three channels.
    ASSERT_EQ(bytes.size(), 58u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[2], 58);
    EXPECT_EQ(bytes[10], 54); // pixel offset
    EXPECT_EQ(bytes[28], 24); // bits per pixel
    EXPECT_EQ(bytes[34], 4);  // image size
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.end()), (std::vector<uint8_t>{77, 77, 77, 0}));

    const std::string mono = tmpl + "/mono.bmp";
    FILE* f = std::fopen(mono.c_str(), "wb");
    const uint8_t rows[2] = {0x80, 0x00};
    putBmpDebug(f, rows, 3, 2);
    std::fclose(f);
    std::ifstream min(mono, std::ios::binary);
    const std::vector<uint8_t> mb((std::istreambuf_iterator<char>(min)), {});
    // A one-bit BMP carries a two-entry palette of 4 bytes each, so pixels start at 54 + 8 = 62.
    // Each 3-pixel row takes one byte padded to four, which puts the first source row, 0x80, at 62
    // + 4 = 66.
    ASSERT_EQ(mb.size(), 62u + 8u);
    EXPECT_EQ(mb[10], 62);
    EXPECT_EQ(mb[62], 0x00); // the last source row is stored first
    EXPECT_EQ(mb[66], 0x80);
    std::filesystem::remove_all(tmpl);

    testing::internal::CaptureStdout();
    debugFile(plane, 1, 1, (tmpl + "/missing/x.bmp").c_str());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ファイル出力できませんでした。"),
              std::string::npos);
}

TEST(PictureDigits, TablesGrowSortAndShift) {
    int capacity = 20;
    auto* table = static_cast<RecognizeDigit*>(std::calloc(20, sizeof(RecognizeDigit)));
    for (int i = 0; i < 20; ++i)
        table[i].right = 100 - i;
    // The table goes in by address because growing may move the block; pointers into the old one
    // must not be kept. Existing rows survive (row 19 keeps 100 - 19 = 81) and the added rows are
    // zeroed.
    ASSERT_EQ(extendDigitArray(&table, &capacity), 0);
    EXPECT_EQ(capacity, 40);
    EXPECT_EQ(table[19].right, 81);
    for (int i = 20; i < 40; ++i)
        EXPECT_EQ(table[i].right, 0);

    RecognizeDigit rows[4] = {
        {1, 0, 0, 30, 0, 0, 0}, {2, 0, 0, 10, 0, 0, 0}, {3, 0, 0, 30, 0, 0, 0}, {4, 0, 0, 20, 0, 0, 0}};
    dateSortByXPosition(rows, 4);
    EXPECT_EQ(rows[0].digit, 2);
    EXPECT_EQ(rows[1].digit, 4);
    EXPECT_EQ(rows[2].digit, 1); // equal keys keep their order
    EXPECT_EQ(rows[3].digit, 3);
    int count = 4;
    // Removes the row at index 1: digits 2, 4, 1, 3 become 2, 1, 3, and the vacated last row is
    // cleared.
    shiftArray(rows, &count, 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(rows[1].digit, 1);
    EXPECT_EQ(rows[3].digit, 0);
    std::free(table);
}

TEST(PictureMatrices, PictureRoundTripAndTurns) {
    cv::Mat m(2, 3, CV_8UC3);
    for (int i = 0; i < 6; ++i)
        m.at<cv::Vec3b>(i / 3, i % 3) = cv::Vec3b(uint8_t(i), uint8_t(10 + i), uint8_t(20 + i));
    _Picture* p = image2Picture(m);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 3);
    EXPECT_EQ(p->height, 2);
    EXPECT_EQ(p->red[4], 24);
    EXPECT_EQ(p->blue[4], 4);
    EXPECT_NE(p->work, nullptr);
    CutPicture* cut = newCutPicture();
    EXPECT_EQ(cut->x0, -1);
    // The new cut arrives with a picture of its own, which is released before p takes its place.
    // From then on p is given up through deleteCutPicture and must not be deleted separately.
    deletePicture(cut->picture);
    cut->picture = p;
    cv::Mat back(2, 3, CV_8UC3, cv::Scalar(0, 0, 0));
    Picture2image(cut, back);
    EXPECT_EQ(cv::norm(back, m, cv::NORM_INF), 0);
    deleteCutPicture(cut);

    cv::Mat turned = m.clone();
    rotateImage(turned, 90);
    EXPECT_EQ(turned.rows, 3);
    EXPECT_EQ(turned.at<cv::Vec3b>(0, 1), m.at<cv::Vec3b>(0, 0)); // the top-left goes top-right
    // 90 + 270 completes a full turn, so the matrix must match m exactly. The 45 after it is no
    // quarter turn, and the matrix keeps its two rows.
    rotateImage(turned, 270);
    EXPECT_EQ(cv::norm(turned, m, cv::NORM_INF), 0);
    rotateImage(turned, 45);
    EXPECT_EQ(turned.rows, 2);
}
