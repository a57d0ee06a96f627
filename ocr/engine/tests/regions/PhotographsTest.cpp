// Photograph areas and the pixel statistics behind them, on small hand-drawn bit pages.
#include "regions/ryouiki/Photographs.h"
#include "RegionsTestUtil.h"

#include "glyphread/Memory.h"
#include "memctl/AllocFailHook.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A one-bit page, rows padded to whole bytes.
struct Bits {
    int w, h, rowBytes;
    std::vector<uint8_t> data;
    Bits(int width, int height)
        : w(width), h(height), rowBytes((width + 7) / 8), data(size_t(rowBytes) * height) {}
    void set(int x, int y) { data[size_t(y) * rowBytes + x / 8] |= 0x80u >> (x % 8); }
    bool at(int x, int y) const { return (data[size_t(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1; }
    void fill(int xs, int ys, int xe, int ye) {
        for (int y = ys; y <= ye; ++y)
            for (int x = xs; x <= xe; ++x)
                set(x, y);
    }
    void checker(int xs, int ys, int xe, int ye) {
        for (int y = ys; y <= ye; ++y)
            for (int x = xs; x <= xe; ++x)
                if ((x + y) % 2 == 0) set(x, y);
    }
    int width8() const { return rowBytes * 8; }
};

LB box(uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye, uint16_t number = 0) {
    LB l{};
    l.number = number;
    l.xs = xs;
    l.ys = ys;
    l.xe = xe;
    l.ye = ye;
    return l;
}

struct OwnedAreas {
    AreaSet set{};
    ~OwnedAreas() { FreeAreaSetLists(&set); }
};

TEST(RegionsPhotoStats, PixelsAndRunsOfRectangles) {
    Bits page(32, 20);
    page.fill(8, 0, 23, 15); // 16 x 16 on byte boundaries
    uint32_t black = 0, runs = 0;
    ASSERT_EQ(GetSumPpSd(page.data.data(), page.width8(), 8, 0, 23, 15, &black, &runs), 0);
    EXPECT_EQ(black, 256u);
    EXPECT_EQ(runs, 32u);
    // Starting at an odd pixel counts only the rectangle's own pixels.
    ASSERT_EQ(GetSumPpSd(page.data.data(), page.width8(), 11, 2, 20, 4, &black, &runs), 0);
    EXPECT_EQ(black, 30u);
    EXPECT_EQ(runs, 3u + 10u);
    // Malformed rectangles leave the outputs at 0.
    EXPECT_EQ(GetSumPpSd(page.data.data(), page.width8(), 12, 2, 11, 4, &black, &runs), 8);
    EXPECT_EQ(black, 0u);
    EXPECT_EQ(runs, 0u);
}

TEST(RegionsPhotoStats, RowAndColumnRuns) {
    struct Case {
        uint8_t a, b;
        uint16_t black, runs;
    } cases[] = {{0xAA, 0xAA, 8, 8},  {0x55, 0x55, 8, 8},  {0x01, 0x80, 2, 1}, {0xFF, 0xFF, 16, 1},
                 {0x0F, 0xFF, 12, 1}, {0xFF, 0x7F, 15, 2}, {0x00, 0x00, 0, 0}};
    for (const Case& c : cases) {
        const uint8_t row[2] = {c.a, c.b};
        uint16_t black = 0, runs = 0, colBlack[16] = {}, colRuns[16] = {};
        uint8_t flags[16] = {};
        GetLinePpSd(row, 2, &black, &runs, colBlack, colRuns, flags);
        EXPECT_EQ(black, c.black) << int(c.a) << " " << int(c.b);
        EXPECT_EQ(runs, c.runs) << int(c.a) << " " << int(c.b);
    }
    // A column black, white, black in three rows counts two vertical runs; the 0x00 and 0xFF fast
    // paths keep the column flags like mixed bytes do.
    for (uint8_t full : {uint8_t(0xFF), uint8_t(0x80)}) {
        Bits page(8, 3);
        page.data = {full, 0x00, full};
        PhotoCutout cut{page.data.data(), 3, 8, 1};
        PpSd stats{};
        ASSERT_EQ(ControlPpSd(&cut, &stats), 0);
        EXPECT_EQ(stats.colRuns[0], 2);
        EXPECT_EQ(stats.colBlack[0], 2);
        FreePpSd(&stats);
    }
}

TEST(RegionsPhotoStats, EstimateAndLabelTable) {
    Bits page(16, 3);
    page.fill(0, 0, 15, 2);
    uint32_t estimate = 99;
    ASSERT_EQ(GetNeedLabelNum(page.data.data(), page.width8(), page.h, &estimate), 0);
    EXPECT_EQ(estimate, 0u); // rows 3, 7, ... only
    Bits tall(16, 8);
    tall.set(1, 3);
    tall.set(5, 3);
    tall.set(9, 7);
    ASSERT_EQ(GetNeedLabelNum(tall.data.data(), tall.width8(), tall.h, &estimate), 0);
    EXPECT_EQ(estimate, 3u);

    Bits blank(64, 16);
    LB* table = reinterpret_cast<LB*>(1);
    uint16_t count = 65535;
    int bandCount = 0;
    int* bands = nullptr;
    EXPECT_EQ(
        GetLabelData2(&table, &count, blank.data.data(), 64, 16, blank.rowBytes, &bandCount, &bands, nullptr),
        8);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(bands, nullptr);

    Bits two(64, 16);
    two.fill(2, 2, 5, 5);
    two.fill(40, 8, 50, 12);
    count = 65535;
    ASSERT_EQ(
        GetLabelData2(&table, &count, two.data.data(), 64, 16, two.rowBytes, &bandCount, &bands, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(GR_MSIZE(table), 2 * sizeof(LB));
    GR_FREE(table);
    GR_FREE(bands);
}

// A candidate page at the given resolution: the top `rows` rows of a side x side square fully
// black and `extra` pixels of the next row; few runs, so only the black count can decide.
struct Judged {
    int rc;
    int photos;
    LB candidate;
};
Judged judgeFilled(int dpi, int side, int rows, int extra, int variant = 0, int charBoxes = 0) {
    Bits page(side, side);
    if (rows > 0) page.fill(0, 0, side - 1, rows - 1);
    for (int x = 0; x < extra; ++x)
        page.set(x, rows);
    std::vector<LB> labels{box(0, 0, uint16_t(side - 1), uint16_t(side - 1), 1)};
    const int cs = dpi / 10;
    for (int i = 0; i < charBoxes; ++i) // character-sized boxes, apart from each other
        labels.push_back(
            box(uint16_t(i * 2 * cs), 0, uint16_t(i * 2 * cs + cs - 1), uint16_t(cs - 1), 2 + i));
    LB cand = box(0, 0, uint16_t(side - 1), uint16_t(side - 1));
    OwnedAreas areas;
    const int rc = JudgePhotographCommon(page.data.data(), page.width8(), side, labels.data(),
                                         uint16_t(labels.size()), &cand, 1, cs, &areas.set, dpi, variant);
    return {rc, areas.set.entry[AREA_PHOTOS].count, cand};
}

TEST(RegionsPhotographs, BlackCountThresholdsFollowTheResolution) {
    // 400 dpi: F = 85681, A = 399 * 399, limit 146018.18; 200 dpi: F = 21420, A = 199 * 199.
    struct Case {
        int dpi, side, rows, extra, photos;
    } cases[] = {
        {400, 400, 365, 19, 1}, {400, 400, 365, 18, 0}, {200, 200, 182, 29, 1}, {200, 200, 182, 28, 0}};
    for (const Case& c : cases) {
        const Judged j = judgeFilled(c.dpi, c.side, c.rows, c.extra);
        ASSERT_EQ(j.rc, 0);
        EXPECT_EQ(j.photos, c.photos) << c.dpi << " dpi, " << c.rows << " rows + " << c.extra;
        if (c.photos) { // collapsed onto its top-left pixel
            EXPECT_EQ(j.candidate.xe, j.candidate.xs);
            EXPECT_EQ(j.candidate.ye, j.candidate.ys);
        } else {
            EXPECT_EQ(j.candidate.xe, c.side - 1);
        }
    }
}

TEST(RegionsPhotographs, CoverageGateAndSizeFloor) {
    // 200 x 200 black at 200 dpi; each 20 x 20 character box covers 1 %.
    struct Case {
        int variant, chars, photos;
    } cases[] = {{0, 3, 1}, {0, 4, 0}, {2, 3, 1}, {2, 4, 0}, {1, 4, 1}};
    for (const Case& c : cases) {
        const Judged j = judgeFilled(200, 200, 200, 0, c.variant, c.chars);
        ASSERT_EQ(j.rc, 0);
        EXPECT_EQ(j.photos, c.photos) << "variant " << c.variant << ", " << c.chars << " %";
    }
    // Mean side just below 8 character sizes (159 < 160 at 200 dpi): never a photograph, even by
    // the run test of variant 1 that takes any large candidate.
    EXPECT_EQ(judgeFilled(200, 160, 160, 0, 1).photos, 0);
    EXPECT_EQ(judgeFilled(200, 161, 161, 0, 1).photos, 1);
}

TEST(RegionsPhotographs, BadInputGivesEight) {
    Bits page(64, 64);
    LB labels[2] = {box(0, 0, 10, 10), box(20, 20, 10, 30)};
    LB cand = box(0, 0, 63, 63);
    OwnedAreas areas;
    EXPECT_EQ(JudgePhotograph(page.data.data(), 64, 64, labels, 2, &cand, 1, 4, &areas.set, 40), 8);
    EXPECT_EQ(JudgePhotograph(page.data.data(), 64, 64, labels, 1, &cand, 1, 0, &areas.set, 40), 8);
    EXPECT_EQ(JudgePhotograph(nullptr, 64, 64, labels, 1, &cand, 1, 4, &areas.set, 40), 8);
}

TEST(RegionsPhotographs, PlausibleCharacterSize) {
    struct Case {
        int measured, dpi, expected;
    } cases[] = {{32, 400, 32}, {48, 400, 48}, {31, 400, 40}, {49, 400, 40}, {24, 300, 24}, {23, 300, 30}};
    for (const Case& c : cases)
        EXPECT_EQ(CharSizeRevice(c.measured, c.dpi), c.expected) << c.measured << " at " << c.dpi;
}

TEST(RegionsPhotographs, CrowdedSpecksAreDropped) {
    // 400 dpi, size 40: 2 x 2 specks are small, their windows reach 24 pixels from the centre.
    for (int specks : {9, 10}) {
        std::vector<LB> list;
        for (int i = 0; i < specks; ++i)
            list.push_back(box(uint16_t(200 + 4 * (i % 5)), uint16_t(200 + 4 * (i / 5)),
                               uint16_t(201 + 4 * (i % 5)), uint16_t(201 + 4 * (i / 5)), uint16_t(1 + i)));
        list.push_back(box(10, 10, 49, 49, 77));     // a character, after the specks
        list.push_back(box(600, 600, 601, 601, 78)); // a lonely speck
        uint16_t count = uint16_t(list.size());
        ASSERT_EQ(DeleteAbnomalyArea(list.data(), &count, 400, 40), 0);
        ASSERT_EQ(count, specks == 9 ? 11 : 2) << specks;
        EXPECT_EQ(list[0].number, 77); // large records first
        if (specks == 9) {
            EXPECT_EQ(list[1].number, 1);
            EXPECT_EQ(list[10].number, 78);
        } else {
            EXPECT_EQ(list[1].number, 78);
        }
    }
    LB bad[2] = {box(0, 0, 1, 1, 1), box(5, 5, 4, 6, 2)};
    uint16_t count = 2;
    EXPECT_EQ(DeleteAbnomalyArea(bad, &count, 400, 40), 8);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(DeleteAbnomalyArea(bad, &count, 400, 0), 8);
}

TEST(RegionsPhotographs, DottedWindows) {
    std::vector<LB> dots;
    for (int i = 0; i < 13; ++i)
        dots.push_back(box(uint16_t(5 + 6 * i), 5, uint16_t(6 + 6 * i), 6));
    const LB chars[1] = {box(200, 0, 239, 39)};
    // Size 30: window 0 holds 100 * 40 / 900 = 4 cells and 13 dots > 12; window 1 holds a character
    // and no dot.
    const LB windows[3] = {box(0, 0, 99, 39), box(190, 0, 249, 49), box(0, 0, 119, 39)};
    uint16_t selected[3] = {}, n = 0;
    ASSERT_EQ(calcu_ovlp_frequency(dots.data(), 13, chars, 1, windows, 3, 30, selected, &n), 0);
    // Window 2: 120 * 40 / 900 = 5 cells, 13 dots are not more than 15.
    ASSERT_EQ(n, 1);
    EXPECT_EQ(selected[0], 0);
}

TEST(RegionsPhotographs, PhotographsJoinTheFigures) {
    OwnedAreas areas;
    AreaEntry& figs = areas.set.entry[AREA_FIGURES];
    AreaEntry& photos = areas.set.entry[AREA_PHOTOS];
    figs.count = 1;
    figs.areas = static_cast<AreaRec*>(GR_MALLOC(sizeof(AreaRec)));
    figs.areas[0] = {1, 2, 3, 4, 9, 5};
    photos.count = 2;
    photos.areas = static_cast<AreaRec*>(GR_MALLOC(2 * sizeof(AreaRec)));
    photos.areas[0] = {10, 10, 20, 20, 3, 7};
    photos.areas[1] = {30, 30, 40, 40, 4, 7};

    AreaRec* before = figs.areas;
    glyphread::memctl::failNthAllocation(1);
    EXPECT_EQ(CopyPhotodatToFigarea(&areas.set), 1);
    glyphread::memctl::failNthAllocation(0);
    EXPECT_EQ(figs.areas, before); // the old list and its count are kept
    EXPECT_EQ(figs.count, 1);

    ASSERT_EQ(CopyPhotodatToFigarea(&areas.set), 0);
    ASSERT_EQ(figs.count, 3);
    EXPECT_EQ(figs.areas[0].attr, 5);
    EXPECT_EQ(figs.areas[2].xs, 30);
    EXPECT_EQ(figs.areas[2].tag, 4);
    EXPECT_EQ(figs.areas[2].attr, 0);
    EXPECT_EQ(photos.count, 2);
}

TEST(RegionsPhotographs, BlackOutPaintsInsideTheDoubledRectangle) {
    // A halftone patch whose half-size image is exactly (10, 20, 109, 219), and a glyph beside it.
    Bits page(300, 480);
    page.checker(21, 41, 219, 439);
    page.fill(250, 100, 259, 101);
    page.fill(250, 100, 251, 115);
    const Bits before = page;
    ASSERT_EQ(DrawBlackOutPhotoArea(page.data.data(), page.w, page.h, 100), 0);
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.w; ++x) {
            const bool inside = x >= 21 && x <= 217 && y >= 41 && y <= 437;
            ASSERT_EQ(page.at(x, y), inside || before.at(x, y)) << x << "," << y;
        }
    // The patch now labels as one component; the glyph keeps its own.
    LB* table = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    ASSERT_EQ(GetLabelData(&table, &count, page.data.data(), page.width8(), page.h, page.rowBytes, &bandCount,
                           &bands, nullptr),
              0);
    int patch = 0, glyph = 0;
    for (int i = 0; i < count; ++i) {
        if (table[i].xs <= 21 && table[i].xe >= 217 && table[i].ys <= 41 && table[i].ye >= 437) ++patch;
        if (table[i].xs == 250 && table[i].ye == 115) ++glyph;
    }
    EXPECT_EQ(patch, 1);
    EXPECT_EQ(glyph, 1);
    GR_FREE(table);
    GR_FREE(bands);

    // A page without photographs stays as it was; tiny pages are refused.
    Bits plain(300, 480);
    plain.fill(250, 100, 259, 101);
    const Bits plainBefore = plain;
    EXPECT_EQ(DrawBlackOutPhotoArea(plain.data.data(), plain.w, plain.h, 100), 0);
    EXPECT_EQ(plain.data, plainBefore.data);
    Bits blank(300, 480);
    EXPECT_EQ(DrawBlackOutPhotoArea(blank.data.data(), blank.w, blank.h, 100), 0);
    EXPECT_EQ(DrawBlackOutPhotoArea(plain.data.data(), 1, 480, 100), 8);
}

TEST(RegionsPhotographs, BlackOutAreasAreClippedToTheImage) {
    Bits page(20, 4);
    VUMOOCR_AREA areas[3] = {{3, 1, 5, 1}, {14, 2, 400, 90}, {9, 0, 2, 3}}; // last one reversed
    VUMOOCR_IMAGE desc{};
    desc.outAreas = areas;
    desc.outAreaCount = 3;
    DrawBlackOutArea(page.data.data(), page.rowBytes, page.h, desc);
    for (int y = 0; y < page.h; ++y)
        for (int x = 0; x < page.rowBytes * 8; ++x) {
            const bool expected = (y == 1 && x >= 3 && x <= 5) || (y >= 2 && x >= 14);
            EXPECT_EQ(page.at(x, y), expected) << x << "," << y;
        }
}

TEST(RegionsPhotographs, HalfSizeReduction) {
    // 2 of the 9 pixels of a window make a black pixel, 1 does not; rows past the bottom are left out.
    Bits page(12, 6);
    page.set(0, 0);
    page.set(1, 0); // window (0, 0): 2
    page.set(4, 0); // window (2, 0): 1
    page.set(8, 5);
    page.set(9, 5); // last row: window (4, 2) sees rows 4..6, of which 6 lies past the bottom
    uint8_t* half = GetSmallImg(page.data.data(), page.w, page.h);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half[0], 0x80); // row 0: only pixel 0 (pixel 2 had 1 of 9)
    EXPECT_EQ(half[1], 0x00);
    EXPECT_EQ(half[2], 0x08); // row 2: pixel 4
    GR_FREE(half);
}

} // namespace

namespace {

// Two long text records full of 3 x 3 dots, one 90 and one 80 pixels high, and one character.
struct DotPage {
    std::vector<RyouikiResult> records;
    std::vector<LB> labels;
    DotPage(bool withCharacter) {
        RyouikiResult r{};
        r.kind = RYOU_TEXT;
        r.xs = 0, r.ys = 0, r.xe = 899, r.ye = 89;
        records.push_back(r);
        r.ys = 200, r.ye = 279;
        records.push_back(r);
        for (int top : {0, 200})
            for (int row : {10, 50})
                for (int k = 0; k < 150; ++k)
                    labels.push_back(box(uint16_t(6 * k), uint16_t(top + row), uint16_t(6 * k + 2),
                                         uint16_t(top + row + 2)));
        if (withCharacter) labels.push_back(box(1000, 1000, 1029, 1029));
    }
    int find(uint16_t frequentHeight) {
        RyouikiList list{records.data(), int16_t(records.size() + 1), int16_t(records.size())};
        VUMOOCR_IMAGE im{};
        im.resolution = 400;
        im.area = {0, 0, 1999, 1999};
        return FindDotArea(&list, labels.data(), uint16_t(labels.size()), frequentHeight, im);
    }
};

TEST(RegionsPhotographs, DottedLeadersBecomeFigures) {
    struct Case {
        uint16_t frequentHeight;
        bool withCharacter;
        int16_t kind90, kind80;
    } cases[] = {
        {30, true, RYOU_FIGURE, RYOU_TEXT}, // 30 becomes 40: 80 high is below 2 x 40 + 1
        {45, true, RYOU_TEXT, RYOU_TEXT},   // 45 is kept: 90 high is below 2 x 45 + 1
        {30, false, RYOU_TEXT, RYOU_TEXT},  // no character-sized component: nothing changes
    };
    for (const Case& c : cases) {
        DotPage page(c.withCharacter);
        ASSERT_EQ(page.find(c.frequentHeight), 0);
        EXPECT_EQ(page.records[0].kind, c.kind90) << c.frequentHeight;
        EXPECT_EQ(page.records[1].kind, c.kind80) << c.frequentHeight;
        if (c.kind90 == RYOU_FIGURE) { // at the top edge it grows downward only
            EXPECT_EQ(page.records[0].ys, 0);
            EXPECT_EQ(page.records[0].ye, 92);
            EXPECT_EQ(page.records[0].xs, 0);
            EXPECT_EQ(page.records[0].xe, 899);
        }
    }
}

} // namespace
