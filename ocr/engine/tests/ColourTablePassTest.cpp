// The table and figure pass of a colour page on drawn binary pages with a scripted table module.
#include "ScriptedTableModule.h"

#include "DibTestUtil.h"
#include "colour/recognize/ColourTableFigure.h"
#include "colour/recognize/StampRemoval.h"

#include "api/ThreadData.h"

#include <gtest/gtest.h>

namespace {

// Layout elements are numbered from the thread record.
void attachThread() {
    // A function-local static runs its initialiser once, so the process is attached a single time
    // however many pages are built.
    static const bool attached = [] {
        AttachProcess();
        return true;
    }();
    (void)attached;
    // A failed ASSERT leaves only this function; the constructor that called it carries on.
    ASSERT_NE(GetThreadSharedData(), nullptr);
}

// A blank one-bit page and a white colour page of equal size, with the page cell that collects the
// domains found. The width must be a multiple of 8, because the row length is w / 8 without
// rounding up. The object owns the colour DIB, the stamp list and the domains, while the binary
// image borrows its bits.
struct DrawnPage {
    int width, height;
    std::vector<uint8_t> bits;
    BITMAPINFO* colour;
    VUMOOCR_IMAGE binary{};
    tagCellColor page{};
    COLOUR_LAYOUT_PARAM options{};
    VUMOOCR_AREA* stamps = nullptr;

    DrawnPage(int w, int h, int resolution = 200)
        : width(w), height(h), bits(size_t(w / 8) * size_t(h), 0), colour(glyphtest::makeDib(w, -h, 24)) {
        binary.resolution = uint16_t(resolution);
        binary.rowBytes = uint16_t(w / 8);
        binary.rows = uint16_t(h);
        binary.bits = bits.data();
        binary.area = {0, 0, uint16_t(w - 1), uint16_t(h - 1)};
        attachThread();
        options.percentage = 50;
        std::memset(GetBitPointer(colour), 255, size_t(GetImageSize(colour)));
    }
    ~DrawnPage() {
        while (page.domainCount)
            ocr_free_domain_color(page.domains[--page.domainCount], nullptr);
        GR_FREE(page.domains);
        GR_FREE(stamps);
        GR_FREE(colour);
    }
    void black(int x, int y) {
        bits[size_t(y) * binary.rowBytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
    // Draws an outline one pixel wide with both ends included: 20 to 219 is a side of 200.
    void frame(int l, int t, int r, int b) {
        for (int x = l; x <= r; ++x) {
            black(x, t);
            black(x, b);
        }
        for (int y = t; y <= b; ++y) {
            black(l, y);
            black(r, y);
        }
    }
    // Colours a filled rectangle, blue byte first, and leaves the binary page alone; ink has to be
    // drawn separately.
    void red(int l, int t, int r, int b) {
        for (int y = t; y <= b; ++y) {
            uint8_t* row = GetLinePointer(colour, y);
            for (int x = l; x <= r; ++x) {
                row[3 * x] = 30;
                row[3 * x + 1] = 20;
                row[3 * x + 2] = 230;
            }
        }
    }
    uint32_t run(int grid = TABLE_PASS_PLAIN) {
        // Starts at -1, so the check for 0 shows that the pass wrote the flag and did not stop
        // early.
        int32_t stop = -1;
        const uint32_t word =
            ocr_tablefigure_color(colour, &binary, &options, &page, &stop, nullptr, nullptr, &stamps, grid);
        EXPECT_EQ(stop, 0);
        return word;
    }
    int domainsOfKind(int32_t kind) const {
        int n = 0;
        for (uint32_t k = 0; k < page.domainCount; ++k)
            n += page.domains[k]->kind == kind;
        return n;
    }
};

// s is the distance between the ends, so s = 0 is a label of a single pixel.
LB side(uint16_t x, uint16_t y, uint16_t s) {
    LB l{};
    l.xs = x;
    l.ys = y;
    l.xe = uint16_t(x + s);
    l.ye = uint16_t(y + s);
    return l;
}

// The threshold rises to the side of the numerous labels only when there are too many in all:
// 66,000 and the ten large ones give 9, while 65,525 and ten make 65,535 and stay at 2. It does
// not fall below 2 even when the many labels have side 0.
TEST(TablePass, SizeThresholdFollowsTheLabelCounts) {
    struct Case {
        int many;
        uint16_t manySide;
        int32_t threshold;
    } cases[] = {{70000, 0, 2}, {70000, 5, 5}, {66000, 9, 9}, {65525, 9, 2}, {10, 4, 2}};
    for (const Case& c : cases) {
        std::vector<LB> labels(size_t(c.many), side(0, 0, c.manySide));
        for (int k = 0; k < 10; ++k)
            labels.push_back(side(uint16_t(30 * k), 100, 20));
        EXPECT_EQ(labelSizeThreshold(labels.data(), int32_t(labels.size())), c.threshold) << c.many;
    }
    // The ten large labels are what the pass goes on with; without them nothing is found.
    scripted::Bound module;
    DrawnPage page(320, 200);
    std::vector<LB> labels(70000, side(0, 0, 0));
    COLOUR_LAYOUT_PARAM options{};
    int32_t stop = 0;
    // Labels are passed in directly here, so nothing needs to be drawn. The 70,000 single-pixel
    // ones alone give 8, the code for nothing found.
    EXPECT_EQ(doc_tablefigure_color(page.colour, page.bits.data(), 320, 200, labels.data(),
                                    int32_t(labels.size()), 200, 0, 0, nullptr, 0, 0, 0, &options, &stop,
                                    &page.page, nullptr, 0),
              8);
    for (int k = 0; k < 10; ++k)
        labels.push_back(side(uint16_t(30 * k), 100, 20));
    EXPECT_EQ(doc_tablefigure_color(page.colour, page.bits.data(), 320, 200, labels.data(),
                                    int32_t(labels.size()), 200, 0, 0, nullptr, 0, 0, 0, &options, &stop,
                                    &page.page, nullptr, 0),
              0);
}

TEST(TablePass, EmptyPageFindsNothing) {
    scripted::Bound module;
    DrawnPage page(256, 128);
    // The low part is the same 8 that doc_tablefigure_color returns when it finds nothing.
    EXPECT_EQ(page.run(), 0x40008u);
    EXPECT_EQ(page.page.domainCount, 0u);
}

TEST(TablePass, TableAttemptsNeedAFifthOfTheResolution) {
    // A 200-pixel frame and a small one whose mean side is just below or at 200 / 5.
    for (int small : {39, 40}) {
        scripted::Bound module;
        DrawnPage page(512, 320);
        page.frame(20, 20, 219, 219);
        // Inclusive ends again, hence the - 1: sides of 39 and 40 pixels around the limit 200 / 5
        // = 40.
        page.frame(300, 40, 300 + small - 1, 40 + small - 1);
        EXPECT_EQ(page.run(), 0u);
        // One call for each frame that is large enough, so the small one adds a call only at 40.
        EXPECT_EQ(scripted::gCall.calls, small == 40 ? 2 : 1) << small;
        // The module found no table: the large frame is a figure, the small ones are below 120 pixels.
        EXPECT_EQ(page.domainsOfKind(2), 1) << small;
    }
}

TEST(TablePass, GridModeTwoSearchesNoTable) {
    scripted::Bound module;
    // Scripted coordinates include the 64-pixel margin, so 84 to 184 means 20 to 120 in the area
    // image. The table is on offer, but in this mode the module is never asked.
    scripted::gScript.tables = {{{{84, 84, 184, 184}}}};
    DrawnPage page(512, 320);
    page.frame(20, 20, 219, 219);
    EXPECT_EQ(page.run(TABLE_PASS_NO_TABLES), 0u);
    EXPECT_EQ(scripted::gCall.calls, 0);
    EXPECT_EQ(page.domainsOfKind(1), 0);
    // Without a table search the same frame ends up as a figure.
    EXPECT_EQ(page.domainsOfKind(2), 1);

    // The same page with the table search: the module's table becomes a table domain, no figure.
    scripted::Bound again;
    scripted::gScript.tables = {{{{84, 84, 184, 184}}}};
    DrawnPage searched(512, 320);
    searched.frame(20, 20, 219, 219);
    EXPECT_EQ(searched.run(), 0u);
    EXPECT_EQ(searched.domainsOfKind(1), 1);
    EXPECT_EQ(searched.domainsOfKind(2), 0);
}

TEST(TablePass, FigureAndTableSidesScaleWithTheResolution) {
    // The figure side is three tenths of the resolution but at least 120: 403 gives 120.9, cut to
    // 120, and 404 gives 121.2, cut to 121. The table side is a fifth, also cut: 404 / 5 is 80.
    const int32_t table[][3] = {{200, 120, 40}, {403, 120, 80}, {404, 121, 80}, {600, 180, 120}};
    for (const auto& row : table) {
        EXPECT_EQ(minimumFigureSide(row[0]), row[1]) << row[0];
        EXPECT_EQ(minimumTableSide(row[0]), row[2]) << row[0];
    }
}

TEST(TablePass, OnlyThePageCellSearchesStamps) {
    for (bool subCell : {false, true}) {
        scripted::Bound module;
        DrawnPage page(512, 320);
        // The outline supplies the black component of 100 x 100 pixels that the stamp search
        // needs; the red fill alone would leave the binary page empty.
        page.frame(100, 100, 199, 199);
        page.red(100, 100, 199, 199);
        page.options.layout_flags = LAYOUT_FLAG_STAMPS;
        tagDomainColor parent{};
        // A cell with an owner lies inside another domain and is not the page itself, so it must
        // leave the stamp list null even with the flag set.
        if (subCell) page.page.owner = &parent;
        EXPECT_EQ(page.run(TABLE_PASS_NO_TABLES), 0u);
        if (subCell) {
            EXPECT_EQ(page.stamps, nullptr);
        } else {
            ASSERT_NE(page.stamps, nullptr);
            EXPECT_EQ(countStamps(page.stamps), 1);
        }
    }
}

} // namespace
