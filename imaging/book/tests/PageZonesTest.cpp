// The character path's page handling: the board mask from the page model, the line set of the page
// curves alone, and the strings that become text lines of each page.
#include "BBLine.h"
#include "BookTestSupport.h"
#include "CharComponents.h"

using dewarp::rect;

namespace {

// A straight two-page model of a 2000 x 1400 picture whose region starts at (0, 0), spine at column
// 2 * spine of the picture.
std::unique_ptr<dewarp::DEWARP> model(int spine, bool sheet) {
    auto m = std::make_unique<dewarp::DEWARP>();
    const double xs[6] = {0, sheet ? 1999.0 : 2.0 * spine, 1999, 0, sheet ? 1999.0 : 2.0 * spine, 1999};
    const double ys[6] = {0, 0, 0, 1399, 1399, 1399};
    for (int i = 0; i < 6; ++i) {
        m->x[i] = xs[i];
        m->y[i] = ys[i];
    }
    for (int i = 0; i < 2000; ++i) {
        m->top[i] = 0;
        m->bottom[i] = 1399;
    }
    return m;
}

void placeCorners(dewarp::CBBLine& d, const dewarp::DEWARP& m, bool sheet) {
    d.iContentMode = sheet ? 1 : 0;
    for (int i = 0; i < 6; ++i)
        d.ptSmCorner[i] = {int64_t(m.x[i]) / 2, int64_t(m.y[i]) / 2};
}

} // namespace

TEST(PageZones, TheBoardMaskCoversTheMarginsAndTheSpine) {
    const int W = 1000, H = 700;
    const int origin[2] = {0, 0};
    std::vector<unsigned char> mask(size_t(W) * H);
    auto at = [&](int x, int y) { return mask[size_t(y) * W + x]; };
    for (auto [spine, from, to] : {std::tuple{100, 75, 149}, std::tuple{10, 0, 59}}) {
        auto m = model(spine, false);
        m->top[600] = 30; // 30 full-resolution rows below the region's top: 15 + 50 rows masked
        dewarp::CBBLine d;
        placeCorners(d, *m, false);
        ASSERT_EQ(d.GenerateBoardMask(W, H, origin, m.get(), mask.data()), dewarp::kDone);
        EXPECT_EQ(at(300, 65), 255);
        EXPECT_EQ(at(300, 66), 0);
        EXPECT_EQ(at(700, 50), 255);
        EXPECT_EQ(at(700, 51), 0);
        EXPECT_EQ(at(700, 699 - 50), 255); // above the bottom curve
        EXPECT_EQ(at(700, 699 - 51), 0);
        EXPECT_EQ(at(from, 300), 255);
        EXPECT_EQ(at(to, 300), 255);
        if (from > 50) {
            EXPECT_EQ(at(from - 1, 300), 0);
        }
        EXPECT_EQ(at(to + 1, 300), 0);
    }
    // A sheet has no spine band; a left edge too near the right end paints nothing on its rows.
    auto sheet = model(0, true);
    dewarp::CBBLine s;
    placeCorners(s, *sheet, true);
    ASSERT_EQ(s.GenerateBoardMask(W, H, origin, sheet.get(), mask.data()), dewarp::kDone);
    EXPECT_EQ(std::count(mask.begin() + 300 * W + 60, mask.begin() + 300 * W + 940, 255), 0);
    s.ptSmCorner[0] = {960, 0};
    s.ptSmCorner[3] = {960, 699};
    ASSERT_EQ(s.GenerateBoardMask(W, H, origin, sheet.get(), mask.data()), dewarp::kDone);
    EXPECT_EQ(at(10, 300), 0);
    EXPECT_EQ(s.GenerateBoardMask(0, H, origin, sheet.get(), mask.data()), dewarp::kBadArgument);
}

TEST(PageZones, ALineSetOfThePageCurvesAlone) {
    auto m = model(500, false);
    for (int i = 0; i < 2000; ++i)
        m->top[i] = 5 + i % 7;
    dewarp::CBBLine d;
    d.iWidth = 2000;
    d.iHeight = 1400;
    auto info = std::make_unique<tagLINE_INFO>();
    d.OrgLineModel(m.get(), info.get());
    EXPECT_EQ(info->iLineNum[0], 2);
    EXPECT_EQ(info->iLineNum[1], 2);
    EXPECT_EQ(info->curve[0].iStartX, 0);
    EXPECT_EQ(info->curve[0].iEndX, 1000);
    EXPECT_FLOAT_EQ(info->curve[0].fY[3], 8);
    EXPECT_EQ(info->curve[1].iStartY, 1399);
    EXPECT_EQ(info->curve[100].iStartX, 1000);
    EXPECT_FLOAT_EQ(info->curve[100].fY[0], float(5 + 1000 % 7)); // from the spine's sample on
    EXPECT_EQ(info->curve[101].iEndX, 1999);
}

TEST(PageZones, StringsBecomeTextLinesOfTheirPage) {
    dewarp::CBBLine d;
    d.iSmPageWidth = 1000;
    d.ptSmSpine = {1100, 0};
    d.iCharHeight = 20;
    // Each string is a row of boxes 20 high at a mid row, from column a to column b.
    std::vector<rect> boxes = {{0, 0, 0, 0}};
    std::vector<int> lineOf = {-1};
    auto string = [&](int a, int b, int mid, int gap = 4) {
        const int id = lineOf.empty() ? 0 : *std::max_element(lineOf.begin(), lineOf.end()) + 1;
        for (int x = a; x + 16 <= b; x += 16 + gap) {
            boxes.push_back({x, mid - 10, std::min(x + 15, b), mid + 9});
            lineOf.push_back(id);
        }
        boxes.back().right = b;
        return id;
    };
    string(100, 298, 100);                   // 199 wide: too short
    string(100, 299, 300);                   // 200 wide
    string(100, 1100, 500);                  // 1001 wide: too long
    string(1000, 1200, 700);                 // left + right = twice the spine: second page
    string(100, 600, 340);                   // 40 rows below the kept line at 300: dropped
    string(100, 600, 360);                   // 60 rows below it: kept
    string(100, 600, 900, 17);               // gaps of 0.8 character heights: no line
    boxes.push_back({100, 1000, 115, 1019}); // one component
    lineOf.push_back(7);
    const int count = 8;
    std::vector<int> pages(count, -1);
    ASSERT_EQ(d.SplitPageTextlines(boxes.data(), int(boxes.size()), lineOf.data(), count, pages.data()),
              dewarp::kDone);
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 0, 2, 0, 1, 1, 0}));
    dewarp::stPageZone *first = nullptr, *second = nullptr;
    ASSERT_EQ(d.GeneratePageZoneLines(boxes.data(), int(boxes.size()), lineOf.data(), count, pages.data(),
                                      &first, &second),
              dewarp::kDone);
    ASSERT_EQ(first->iZoneLineNum, 2); // the string with wide gaps is left out
    EXPECT_EQ(second->iZoneLineNum, 1);
    EXPECT_EQ(first->pTextLine[first->piOrder[0]].iMinY, 290);
    EXPECT_EQ(first->pTextLine[first->piOrder[1]].iMinY, 350);
    EXPECT_EQ(first->pTextLine[0].iLength, 200);
    dewarp::free_pagezone(first);
    dewarp::free_pagezone(second);
    EXPECT_EQ(d.SplitPageTextlines(boxes.data(), 0, lineOf.data(), count, pages.data()),
              dewarp::kBadArgument);
}
