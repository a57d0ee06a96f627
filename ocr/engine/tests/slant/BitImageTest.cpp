/*
 * Checks pixel access, image file reading and writing, ruled-line erosion, band restoration and
 * parameter limits on small one-bit images held in memory. The pixel tests draw on a blank canvas,
 * run one operation and look at single pixels around its edge. The file tests go through one
 * temporary folder shared by the whole run, comparing written bytes exactly and feeding valid and
 * damaged files to the readers. A raster that a reader hands out belongs to the test, which
 * releases it with GR_FREE.
 */
#include "regions/slant/BitImage.h"
#include "glyphread/Memory.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A blank canvas whose rows are padded to whole bytes, so a width of 10 takes 2 bytes per row.
// Reading compares with 1, so any other return of the check counts as not set.
struct Bits {
    int bpr, rows;
    std::vector<uint8_t> data;
    Bits(int width, int height) : bpr((width + 7) / 8), rows(height), data(size_t(bpr) * height, 0) {}
    void set(int x, int y) { EFD_bit_on(data.data(), x, y, bpr, rows); }
    bool at(int x, int y) const { return EFD_bit_check(data.data(), x, y, bpr, rows) == 1; }
};

// The folder is made on the first call and kept, so tests writing the same name overwrite each
// other's file.
std::string folder() {
    static const std::string dir = qv::testing::makeTempDir("bitimage");
    return dir;
}

// The stream is a temporary that closes at the end of its statement, so the bytes are on disk
// before a reader opens the path.
std::string writeFile(const std::string& name, const std::string& bytes) {
    std::string path = folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A file that cannot be opened reads as an empty string, which then fails the caller's comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(BitImage, CheckedAccessRefusesPixelsOutside) {
    Bits img(16, 4);
    struct Case {
        // Outside the image, setting returns 0 while checking returns -1, which keeps "outside"
        // apart from a white pixel's 0. The image is 16 by 4, so 15,3 is the last pixel inside.
        int x, y, on, check;
    } cases[] = {{0, 0, 1, 1}, {15, 3, 1, 1}, {16, 0, 0, -1}, {-1, 0, 0, -1}, {0, 4, 0, -1}, {3, -1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(EP_bit_on(img.data.data(), c.x, c.y, img.bpr, img.rows), c.on);
        EXPECT_EQ(EP_bit_check(img.data.data(), c.x, c.y, img.bpr, img.rows), c.check);
    }
    // The leftmost pixel is the high bit of its byte; the other pixel set, 15,3, lies in the last
    // byte.
    EXPECT_EQ(img.data[0], 0x80);
    EXPECT_EQ(EP_bit_off(img.data.data(), 0, 0, img.bpr, img.rows), 1);
    EXPECT_EQ(EP_bit_check(img.data.data(), 0, 0, img.bpr, img.rows), 0);
}

TEST(BitImage, BitmapDumpIsExactAndReadsBack) {
    const uint8_t raster[4] = {0xFF, 0xC0, 0x81, 0x40};
    const std::string path = folder() + "/ten.pbm";
    ASSERT_EQ(EFD_Data_write_pbm(path.c_str(), raster, 10, 2), 1);
    EXPECT_EQ(readFile(path), std::string("P4\n10 2\n\xFF\xC0\x81\x40", 12));
    // This writer returns 0 for success, where the EFD_ one returns 1. It rewrites the same file,
    // so the read below gets its output.
    EXPECT_EQ(EP_Data_write_pbm(path.c_str(), raster, 10, 2), 0);
    EXPECT_EQ(EP_Data_write_pbm(nullptr, raster, 10, 2), 5);
    EXPECT_EQ(EFD_Data_write_pbm((folder() + "/no/such/dir.pbm").c_str(), raster, 10, 2), 0);

    uint8_t* back = nullptr;
    int w = 0, h = 0, rowBytes = 0;
    ASSERT_EQ(EFD_Data_read_pbm(path.c_str(), &back, &w, &h, &rowBytes), 1);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(rowBytes, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 4),
              std::string(reinterpret_cast<const char*>(raster), 4));
    GR_FREE(back);

    const uint8_t grey[6] = {0, 1, 2, 3, 4, 5};
    // The last argument counts grey levels rather than giving the highest value: 255 is refused
    // with 13, while 256 is accepted and puts 255 in the header.
    EXPECT_EQ(EP_Data_write_pgm(path.c_str(), grey, 3, 2, 255), 13);
    EXPECT_EQ(EP_Data_write_ppm(nullptr, grey, 1, 2, 255), 13); // levels are checked first
    EXPECT_EQ(EFD_Data_write_ppm(path.c_str(), grey, 1, 2, 256), 1);
    EXPECT_EQ(readFile(path),
              std::string("P6\n1 2\n255\n", 11) + std::string(reinterpret_cast<const char*>(grey), 6));
}

TEST(BitImage, GreymapHeaderRules) {
    struct Case {
        const char* name;
        std::string bytes;
        int ok;
    } cases[] = {
        {"max255", "P5\n2 2\n255\nabcd", 1},
        {"max15", "P5\n2 2\n15\nabcd", 0},
        {"max254", "P5\n2 2\n254\nabcd", 0},
        {"oneComment", "P5\n# made here\n2 2\n255\nabcd", 1},
        {"twoComments", "P5\n# one\n# two\n2 2\n255\nabcd", 0},
        {"wrongMagic", "P6\n2 2\n255\nabcd", 0},
        {"shortRaster", "P5\n2 2\n255\nabc", 0},
        {"zeroSize", "P5\n0 2\n255\n", 0},
        {"hugeSize", "P5\n2000000000 2000000000\n255\nabcd", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFile(std::string(c.name) + ".pgm", c.bytes);
        // Start values that are neither null nor zero show that a failing reader clears its
        // outputs itself.
        uint8_t* raster = reinterpret_cast<uint8_t*>(1);
        int w = -1, h = -1;
        EXPECT_EQ(EFD_Data_read_pgm(path.c_str(), 256, &raster, &w, &h), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, 2);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(raster), 4), "abcd");
            GR_FREE(raster);
        } else {
            EXPECT_EQ(raster, nullptr);
            EXPECT_EQ(w, 0);
            EXPECT_EQ(h, 0);
        }
    }
}

// Every reader over mutations of valid files (bytes changed, cut short, lines doubled): each read
// either succeeds with a raster of the size it reports or fails with nothing handed out.
TEST(BitImage, ReadersSurviveAMutatedCorpus) {
    // The order matches round % 3 in the reader switch below. The bitmap's length of 16 is 12
    // header bytes plus 4 raster bytes.
    const std::string seeds[] = {std::string("P4\n# c\n10 2\n\xFF\xC0\x81\x40", 16), "P5\n3 2\n255\nabcdef",
                                 "P6\n2 1\n255\nabcdef"};
    // A fixed start value gives the same mutants on every run, so a failing round can be repeated.
    uint32_t rng = 12345;
    auto next = [&] { return rng = rng * 1103515245u + 12345u; };
    int reads = 0;
    for (int round = 0; round < 600; ++round) {
        std::string bytes = seeds[round % 3];
        switch (next() % 4) {
        case 0:
            bytes[next() % bytes.size()] = char(next() >> 8);
            break;
        case 1:
            // The new length is below the old one, so at least one byte goes and the file may
            // become empty.
            bytes.resize(next() % bytes.size());
            break;
        case 2:
            bytes.insert(next() % bytes.size(), bytes.substr(0, next() % bytes.size()));
            break;
        default:
            // The literal has 14 characters, so index 14 picks its closing zero byte.
            bytes[next() % bytes.size()] = "0123456789 \n#-"[next() % 15];
            break;
        }
        const std::string path = writeFile("mutant", bytes);
        uint8_t* raster = nullptr;
        int w = 0, h = 0, rowBytes = 0;
        int ok = 0;
        switch (round % 3) {
        case 0:
            ok = EFD_Data_read_pbm(path.c_str(), &raster, &w, &h, &rowBytes);
            break;
        case 1:
            ok = EFD_Data_read_pgm(path.c_str(), 256, &raster, &w, &h);
            break;
        default:
            ok = EFD_Data_read_ppm(path.c_str(), 256, &raster, &w, &h);
            break;
        }
        if (!ok) {
            EXPECT_EQ(raster, nullptr);
            continue;
        }
        ++reads;
        const size_t expected =
            round % 3 == 0 ? size_t(rowBytes) * h : size_t(w) * h * (round % 3 == 2 ? 3 : 1);
        EXPECT_EQ(GR_MSIZE(raster), expected);
        // A raster larger than its file would mean that a damaged header's size was believed
        // without the bytes to back it.
        EXPECT_LE(expected, bytes.size());
        GR_FREE(raster);
    }
    // Without this, readers that refuse every file would pass.
    EXPECT_GT(reads, 0);
}

// A text line 40 pixels wide with a horizontal rule through rows 10..14 and one vertical stroke
// (column 20, rows 3..25) crossing it.
TEST(BitImage, RuledLineErodeClearsTheBarAndKeepsTheStroke) {
    Bits img(40, 30);
    for (int y = 10; y <= 14; ++y)
        for (int x = 2; x <= 37; ++x)
            img.set(x, y);
    for (int y = 3; y <= 25; ++y)
        img.set(20, y);
    // The first two numbers are the bar's top and bottom rows.
    const int32_t rule[1][4] = {{10, 14, 0, 0}};
    EFD_TEXTLINE line{0, 2, 3, 37, 25, nullptr, 2};
    ASSERT_EQ(RuledLineErode(img.data.data(), 40, img.bpr, img.rows, 0, 1, rule, 0, nullptr, &line, 0), 1);
    // Rows 9 and 15 lie just outside the bar, and columns 19 and 21 touch the stroke, so leftovers
    // at either edge would show.
    for (int y = 9; y <= 15; ++y) {
        SCOPED_TRACE(y);
        EXPECT_FALSE(img.at(10, y));
        EXPECT_FALSE(img.at(19, y));
        EXPECT_FALSE(img.at(21, y));
        EXPECT_TRUE(img.at(20, y));
    }
    EXPECT_TRUE(img.at(20, 3));
    EXPECT_TRUE(img.at(20, 25));
}

TEST(BitImage, ErosionWithoutLengthLeavesTheImage) {
    Bits img(16, 8);
    for (int x = 0; x < 16; ++x)
        img.set(x, 4);
    const auto before = img.data;
    const int32_t params[6] = {0, 0, 5, 5, 9, 1};
    EXPECT_EQ(LinearOrErosionForLimitedRegion(1, img.data.data(), 16, img.bpr, img.rows, 0, 3, 15, 5, params),
              0);
    EXPECT_EQ(img.data, before);
}

TEST(BitImage, BandRestorationNeverFillsRowsZeroOrOne) {
    struct Case {
        int top, bottom, blackBelow;
        bool filled;
    } cases[] = {
        {1, 4, 4, true},  // both ends black: rows 2..3
        {0, 3, 3, false}, // would start in row 1
        {2, 5, 6, true},  // top and the row below the band black: rows 2..5
        {1, 5, 6, false}, // same but starting in row 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << ".." << c.bottom);
        Bits img(8, 12);
        img.set(3, c.top);
        img.set(3, c.blackBelow);
        EFD_BAND bands[16] = {};
        bands[0] = {c.top, c.bottom, {0, 0}};
        ASSERT_EQ(Restore_binary_image(img.data.data(), img.bpr, img.rows, bands), 1);
        // With black at both ends only the rows between are filled: 1..4 gives 2..3. With black
        // below the band instead, the fill runs from the top row through the bottom one, so 1..5
        // would touch row 1 and is refused, while 2..5 is filled.
        const int from = c.top + 1;
        const int to = c.blackBelow == c.bottom ? c.bottom - 1 : c.bottom;
        for (int y = from; y <= to; ++y)
            EXPECT_EQ(img.at(3, y), c.filled) << y;
        // Column 2 has no black ends, so filling must go column by column.
        EXPECT_FALSE(img.at(2, c.top + 1));
    }
    Bits img(8, 12);
    EFD_BAND inverted[16] = {};
    inverted[0] = {5, 3, {0, 0}};
    EXPECT_EQ(Restore_binary_image(img.data.data(), img.bpr, img.rows, inverted), 0);
}

TEST(BitImage, ParameterRanges) {
    EP_PARAM good{1, 0.5f, 1, 0, 1, 6};
    EXPECT_EQ(EP_Check_param(&good), 1);
    // Each bad copy changes one field of the accepted set, so the refusal can only come from that
    // field.
    for (int first : {0, 101}) {
        EP_PARAM bad = good;
        bad.field1 = first;
        EXPECT_EQ(EP_Check_param(&bad), 0) << first;
    }
    EP_PARAM bad = good;
    bad.field6 = 7;
    EXPECT_EQ(EP_Check_param(&bad), 0);
}

} // namespace
