// Form-demo settings and red stamps: the search on a drawn ring, the removal of what a stamp covers.
#include "DibTestUtil.h"
#include "colour/recognize/ColourModel.h"
#include "colour/recognize/FormDemo.h"
#include "colour/recognize/StampRemoval.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs in a fresh temporary folder, the working directory the settings file is read from.
class FormDemoFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // string.
        std::string t = ::testing::TempDir() + "formdemoXXXXXX";
        folder = mkdtemp(t.data());
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        // The working directory belongs to the whole process, so it is kept here for TearDown to
        // go back to.
        previous = here;
        ASSERT_EQ(chdir(folder.c_str()), 0);
        gRunningMode = 1;
    }
    void TearDown() override {
        gRunningMode = 0;
        // The order matters: the file is named relative to the folder, so it goes before the
        // directory changes back, and rmdir needs the folder to be empty. A test that wrote no
        // file just makes this call fail, which is ignored.
        std::remove(FORM_DEMO_FILE_NAME);
        EXPECT_EQ(chdir(previous.c_str()), 0);
        rmdir(folder.c_str());
    }
    void write(const std::string& text) {
        // Opened relative to the working directory, so it lands in the temporary folder; a second
        // call replaces the earlier text.
        FILE* f = std::fopen(FORM_DEMO_FILE_NAME, "w");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    std::string folder, previous;
};

TEST_F(FormDemoFile, KeysMatchByPrefixAndValuesKeepTheirSpaces) {
    // Each line tries one reading rule: th10 sets th1 and niblack_area_x sets niblack_area because
    // a key only has to begin with the known name, a leading equals sign is skipped, and the
    // carriage return after -4 does no harm.
    write("# a comment\n\n=th10=5\nniblack_area_x=7\nniblack_k=0.25\nstamp_redX=3\ncx2=-4\r\n"
          "th2=1\nth2=9\noutput_folder=/out/dir  \noutput_name=" +
          std::string(256, 'n') + "\nnovalue=\n");
    FORM_DEMO_SETTINGS s;
    std::memset(&s, 0, sizeof s);
    // Filled beforehand so that the refused long name can be told from one that was cut or
    // cleared.
    std::strcpy(s.output_name, "kept");
    ASSERT_EQ(readFormDemoSettings(&s), 1);
    EXPECT_EQ(s.th1, 5);
    EXPECT_EQ(s.th2, 9); // the last one wins
    EXPECT_EQ(s.cx2, -4);
    EXPECT_EQ(s.options.niblack_area, 7);
    EXPECT_FLOAT_EQ(s.options.niblack_k, 0.25f);
    EXPECT_STREQ(s.output_folder, "/out/dir  ");
    EXPECT_STREQ(s.output_name, "kept"); // 256 bytes are refused, not cut
}

TEST_F(FormDemoFile, MissingFileChangesNothingAndExtractorIsNotThere) {
    FORM_DEMO_OPTIONS o{};
    o.niblack_area = 3;
    int32_t th1 = 1, th2 = 2, cx1 = 3, cx2 = 4, cy1 = 5, cy2 = 6;
    // No settings file has been written yet, so the call returns 0 and must leave every argument
    // as it was.
    EXPECT_EQ(readFormDemoParam(&o, &th1, &th2, &cx1, &cx2, &cy1, &cy2), 0);
    EXPECT_EQ(o.niblack_area, 3);
    EXPECT_EQ(th1, 1);
    EXPECT_EQ(cy2, 6);

    // With a window that fits, the cell is handed over, and the extractor answers "not supported".
    write("th1=0\nth2=0\ncx1=0\ncx2=1000\ncy1=0\ncy2=1000\n");
    BITMAPINFO* dib = glyphtest::makeDib(8, 8, 24);
    tagDomainColor table{};
    table.area = {10, 10, 200, 100};
    tagCellColor cell{};
    cell.owner = &table;
    cell.area = {20, 20, 40, 40};
    FR_ESTIMATED_OUTPUT out{};
    EXPECT_EQ(ExtractTextPattern_forFormDemo(dib, &cell, 200, 1, &out), 0);
    EXPECT_EQ(out.count, 0);
    EXPECT_EQ(ExtractTextPattern_forFormDemo(dib, &cell, 200, 0, &out), 0);
    GR_FREE(dib);
}

// ---- Stamps ---------------------------------------------------------------------------------

constexpr int kSide = 200;

// A white colour page and a blank one-bit page of the same 200 x 200 pixels, drawn on separately:
// paint() changes only the colours and black() only the bits. The binary image borrows its bits
// from the vector, while the colour DIB is freed by the destructor.
struct StampPage {
    // The negative height asks for a top-down DIB, so row y means the same line in both pages.
    BITMAPINFO* colour = glyphtest::makeDib(kSide, -kSide, 24);
    std::vector<uint8_t> bits = std::vector<uint8_t>(size_t(kSide / 8) * kSide, 0);
    VUMOOCR_IMAGE binary{};

    StampPage() {
        binary.resolution = 200;
        binary.rowBytes = kSide / 8;
        binary.rows = kSide;
        binary.bits = bits.data();
        // Area ends are inclusive, hence side - 1.
        binary.area = {0, 0, kSide - 1, kSide - 1};
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                paint(x, y, 255, 255, 255);
    }
    ~StampPage() { GR_FREE(colour); }
    void paint(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* row = GetLinePointer(colour, y);
        row[3 * x] = b;
        row[3 * x + 1] = g;
        row[3 * x + 2] = r;
    }
    void black(int x, int y) {
        bits[size_t(y) * binary.rowBytes + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    }
};

// Both ends belong to the label: 50 to 149 is 100 pixels.
LB label(uint16_t xs, uint16_t ys, uint16_t xe, uint16_t ye) {
    LB l{};
    l.xs = xs;
    l.ys = ys;
    l.xe = xe;
    l.ye = ye;
    return l;
}

// A 100 x 100 component with 3,000 black pixels, red pixels drawn on its ring: a stamp when more
// than a third of the black count (990) is red.
TEST(Stamps, RedShareDecides) {
    const uint8_t r = 230, g = 20, b = 30;
    float h = 0, s = 0, i = 0;
    RGB2HSI(&h, &s, &i, r / 255.0f, g / 255.0f, b / 255.0f);
    // Red lies near 160 on the hue scale of RGB2HSI, not at 0. It is checked first, so that a
    // change of scale shows here and not as a missing stamp below.
    ASSERT_NEAR(h, 160.0f, 2.0f);
    // The limit lies at 33 percent of 3,000 and not at an exact third, which would be 1,000; the
    // two counts stand on either side of it.
    for (int red : {990, 991}) {
        StampPage page;
        // Fills rows 50 to 79 of the component completely.
        for (int k = 0; k < 3000; ++k)
            page.black(50 + k % 100, 50 + k / 100);
        // Works upwards from row 149 and ends in row 140, so no red pixel lies on a black one: red
        // is counted over the component's area, not just on its ink.
        for (int k = 0; k < red; ++k)
            page.paint(50 + k % 100, 149 - k / 100, r, g, b);
        std::vector<LB> labels{label(50, 50, 149, 149), label(0, 0, 1, 1)};
        VUMOOCR_AREA* stamps = nullptr;
        ASSERT_EQ(SearchStampArea(&page.colour->bmiHeader, &page.binary, labels.data(), 2, &stamps), 0u);
        // The list is allocated even when no stamp is found, and the caller has to free it.
        ASSERT_NE(stamps, nullptr);
        EXPECT_EQ(countStamps(stamps), red > 990 ? 1 : 0) << red;
        GR_FREE(stamps);
    }
}

TEST(Stamps, SmallMarksAreNeverStampsAndStampsAreClipped) {
    StampPage page;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            page.paint(10 + x, 10 + y, 230, 20, 30);
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 200; ++x)
            page.paint(x, y, 230, 20, 30);
    // The work area starts at (20, 20) and ends at 179: labels are in the coordinates of its cut-out,
    // which starts at the byte holding x = 20 (x = 16).
    page.binary.area = {20, 20, 179, 179};
    // With the cut-out starting at (16, 20), the second label is x 100 to 199 and y 100 to 199 on
    // the page, the large red square. The first is a 30 x 30 piece of the small one, red
    // throughout but too small.
    std::vector<LB> labels{label(0, 0, 29, 29), label(84, 80, 183, 179)};
    VUMOOCR_AREA* stamps = nullptr;
    ASSERT_EQ(SearchStampArea(&page.colour->bmiHeader, &page.binary, labels.data(), 2, &stamps), 0u);
    ASSERT_EQ(countStamps(stamps), 1);
    EXPECT_EQ(stamps[0].left, 100);
    // The square reaches 199, and the work area cuts it at 179.
    EXPECT_EQ(stamps[0].right, 179);
    EXPECT_EQ(stamps[0].bottom, 179);

    // The extractor answers "not supported": empty entries, the page image unchanged.
    const std::vector<uint8_t> before(GetBitPointer(page.colour),
                                      GetBitPointer(page.colour) + 3 * kSide * kSide);
    STAMP_PATTERN_LIST patterns{};
    ASSERT_EQ(ExtractTextPattern_forRemoveStamp(page.colour, 200, &patterns, stamps), 1);
    EXPECT_EQ(patterns.count, 1);
    EXPECT_EQ(patterns.entries[0].image, nullptr);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), GetBitPointer(page.colour)));
    const std::vector<uint8_t> bitsBefore = page.bits;
    // An entry without an image is passed over: the call still succeeds and no bit changes.
    EXPECT_EQ(pasteRemovedStampImage(&page.binary, &patterns), 1);
    EXPECT_EQ(page.bits, bitsBefore);
    FreeRemoveStampImageList(&patterns);
    GR_FREE(stamps);
}

// Appends a zeroed heap domain to the cell, growing the cell's array by one. The owner must be
// set, since the clean-up loop of the test below relies on freeDomainColor finding the cell.
tagDomainColor* domain(tagCellColor* cell, int32_t kind, VUMOOCR_AREA area) {
    auto* d = static_cast<tagDomainColor*>(GR_CALLOC(1, sizeof(tagDomainColor)));
    d->owner = cell;
    d->kind = kind;
    d->area = area;
    auto** grown = static_cast<tagDomainColor**>(
        GR_REALLOC(cell->domains, (cell->domainCount + 1) * sizeof(tagDomainColor*)));
    grown[cell->domainCount++] = d;
    cell->domains = grown;
    return d;
}

// The figure and the tables moved sideways are 100 x 100. A 70 x 70 stamp covers 49 percent of the
// figure and removes it, a 60 x 60 one covers 36 percent and does not. A table shifted by 15
// shares 85 columns with the stamp and goes, one shifted by 25 shares 75 and stays.
TEST(Stamps, RemovesWhatTheStampCovers) {
    struct Case {
        const char* what;
        int32_t kind;
        VUMOOCR_AREA domain;
        VUMOOCR_AREA stamp;
        bool removed;
    } cases[] = {
        {"figure under 70 x 70", 2, {100, 100, 199, 199}, {110, 110, 179, 179}, true},
        {"figure under 60 x 60", 2, {100, 100, 199, 199}, {110, 110, 169, 169}, false},
        {"figure away from a large stamp", 2, {100, 100, 199, 199}, {400, 400, 599, 599}, false},
        {"table shifted 15", 1, {85, 100, 184, 199}, {100, 100, 199, 199}, true},
        {"table shifted 25", 1, {75, 100, 174, 199}, {100, 100, 199, 199}, false},
        {"only square table of the page", 1, {100, 100, 399, 399}, {100, 100, 399, 399}, false},
    };
    for (const Case& c : cases) {
        tagCellColor page{};
        page.area = {0, 0, 999, 999};
        domain(&page, c.kind, c.domain);
        // The all-zero area closes the list.
        const VUMOOCR_AREA stamps[2] = {c.stamp, {0, 0, 0, 0}};
        EXPECT_EQ(RemoveDomain_OverlapStampArea(&page, stamps, 1), 1);
        EXPECT_EQ(page.domainCount, c.removed ? 0u : 1u) << c.what;
        // freeDomainColor also takes the domain out of its cell and lowers the count, which is
        // what ends this loop. The array itself remains and is freed after it.
        while (page.domainCount)
            freeDomainColor(page.domains[0]);
        GR_FREE(page.domains);
    }
}

} // namespace
