/*
 * Draws black-and-white bitmaps in memory, runs the connected-component labellers over them and
 * checks the boxes, numbers, band offsets and label images that come back. The table-driven tests
 * go through one dispatcher, which hides the different signatures and count types of the labellers
 * and turns their output into plain vectors, and boxes are then compared as text. Tests of limits,
 * label images and the size filter call the entry points directly. Tables, band arrays and label
 * images returned through pointers belong to the caller and go back through GR_FREE, while lbefs4
 * and the 32-bit label image write into storage the test owns.
 */
#include "glyphread/Label.h"
#include "glyphread/Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A bitmap drawn from text rows ('#' = black), rowBytes a multiple of 4.
struct Bitmap {
    int width = 0, height = 0, rowBytes = 0;
    std::vector<uint8_t> bits;
    // The width comes from the first row alone, so the other rows must be at least as long; a
    // shorter one would be read past its end.
    explicit Bitmap(const std::vector<std::string>& rows) {
        height = static_cast<int>(rows.size());
        width = height ? static_cast<int>(rows[0].size()) : 0;
        // Rounds up to whole bytes, then to whole groups of four: 17 pixels need 3 bytes and get
        // 4, 33 pixels need 5 and get 8.
        rowBytes = ((width + 7) / 8 + 3) / 4 * 4;
        bits.assign(static_cast<size_t>(rowBytes) * (height ? height : 1), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (rows[y][x] == '#') set(x, y);
    }
    // Makes an all-white bitmap to be filled through set(). A height of 0 leaves the bit vector
    // empty.
    Bitmap(int w, int h) : width(w), height(h), rowBytes(((w + 7) / 8 + 3) / 4 * 4) {
        bits.assign(static_cast<size_t>(rowBytes) * h, 0);
    }
    // The leftmost pixel is the highest bit of its byte: x = 10 falls in byte 1 with mask 0x80 >>
    // 2 = 0x20. Coordinates are not checked, so the caller must keep them inside the bitmap.
    void set(int x, int y) {
        bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
};

// Both corners lie inside the box, so a lone pixel at (2,2) has equal start and end coordinates.
struct Box {
    int xs, ys, xe, ye;
};

// Runs one labeller and returns its boxes in table order; rc and bands as it gave them.
enum class Which { Default, Keep1x1, Four, Ext, ExtKeep, Lbefs4 };

// When rc is not 0, boxes and bands stay empty, so a caller comparing boxes sees an empty text.
struct Result {
    int rc = -1;
    std::vector<Box> boxes;
    std::vector<int> bands;
};

// Calls the chosen labeller, brings its count into n whatever its type, then checks and copies the
// output and frees it, so the caller owns nothing but the Result.
Result run(const Bitmap& b, Which which, const LB_CLIP* clip = nullptr) {
    Result r;
    LB* table = nullptr;
    int bandCount = 0;
    int* bands = nullptr;
    int n = 0;
    switch (which) {
    case Which::Default:
    case Which::Keep1x1:
    case Which::Four: {
        uint16_t count = 0;
        r.rc =
            GetLabelDataLabelImage(&table, &count, b.bits.data(), b.width, b.height, b.rowBytes, &bandCount,
                                   &bands, clip, nullptr, which == Which::Keep1x1, which == Which::Four);
        n = count;
        break;
    }
    case Which::Ext:
        r.rc = GetLabelDataINTextension(&table, &n, b.bits.data(), b.width, b.height, b.rowBytes, &bandCount,
                                        &bands, clip);
        break;
    case Which::ExtKeep:
        r.rc = GetLabelDataINTextensionKeep1x1(&table, &n, b.bits.data(), b.width, b.height, b.rowBytes,
                                               &bandCount, &bands, clip);
        break;
    case Which::Lbefs4: {
        // This labeller fills a table supplied by the caller. cap goes in as the room available
        // and comes out as the number of labels.
        std::vector<LB> own(1000);
        uint16_t cap = 1000;
        r.rc =
            lbefs4(b.bits.data(), b.width, b.height, b.rowBytes, &cap, own.data(), &bandCount, &bands, clip);
        if (r.rc == 0) {
            // The labels move into a GR_MALLOC block so that the shared reading and GR_FREE below
            // work as for the other labellers. On failure table stays null, which the check below
            // expects.
            table = static_cast<LB*>(GR_MALLOC(sizeof(LB) * cap));
            std::memcpy(table, own.data(), sizeof(LB) * cap);
        }
        n = cap;
        break;
    }
    }
    // A labeller that fails must hand back neither a table nor bands, so there is nothing to free
    // on this path.
    if (r.rc != 0) {
        EXPECT_EQ(table, nullptr);
        EXPECT_EQ(bands, nullptr);
        return r;
    }
    for (int i = 0; i < n; ++i) {
        // Numbers follow table order from 1. The check suits tables of up to 65535 labels, since
        // the extended labeller's numbers wrap beyond that.
        EXPECT_EQ(table[i].number, i + 1);
        r.boxes.push_back({table[i].xs, table[i].ys, table[i].xe, table[i].ye});
    }
    // There is one entry more than there are bands: band i covers table indices bands[i] up to but
    // not including bands[i + 1], and the last entry is the label count.
    for (int i = 0; i <= bandCount; ++i)
        r.bands.push_back(bands[i]);
    GR_FREE(table);
    GR_FREE(bands);
    return r;
}

// Joins the boxes in table order, so one text comparison checks their number, order and corners,
// and a failure prints them readably.
std::string describe(const std::vector<Box>& boxes) {
    std::string s;
    for (const Box& b : boxes)
        s += "(" + std::to_string(b.xs) + "," + std::to_string(b.ys) + "-" + std::to_string(b.xe) + "," +
             std::to_string(b.ye) + ")";
    return s;
}

} // namespace

TEST(GlyphreadLabeling, TableOfSmallBitmapsForEveryLabeller) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        const char* eight; // boxes with 8-connectivity, 1x1 dropped
        const char* four;  // 4-connectivity
        const char* keep;  // 8-connectivity keeping 1x1
    } cases[] = {
        {"diagonal touch", {"#.", ".#"}, "(0,0-1,1)", "", "(0,0-1,1)"},
        {"diagonal pairs", {"##..", "..##"}, "(0,0-3,1)", "(0,0-1,0)(2,1-3,1)", "(0,0-3,1)"},
        {"ring with a hole", {"####", "#..#", "####"}, "(0,0-3,2)", "(0,0-3,2)", "(0,0-3,2)"},
        {"U shape numbered by its left arm",
         {"#..#.##", "#..#...", "####..."},
         "(0,0-3,2)(5,0-6,0)",
         "(0,0-3,2)(5,0-6,0)",
         "(0,0-3,2)(5,0-6,0)"},
        {"lone pixels", {"#...#", ".....", "..#.."}, "", "", "(0,0-0,0)(4,0-4,0)(2,2-2,2)"},
        {"one by two kept", {"#", "#"}, "(0,0-0,1)", "(0,0-0,1)", "(0,0-0,1)"},
        {"full image", {"##########", "##########", "##########"}, "(0,0-9,2)", "(0,0-9,2)", "(0,0-9,2)"},
        {"runs across bytes",
         {"..#########.....##"},
         "(2,0-10,0)(16,0-17,0)",
         "(2,0-10,0)(16,0-17,0)",
         "(2,0-10,0)(16,0-17,0)"},
        {"column zero under a run", {"###", "#.."}, "(0,0-2,1)", "(0,0-2,1)", "(0,0-2,1)"},
        {"raster order of first pixels",
         {"....##", "##..##", "##...."},
         "(4,0-5,1)(0,1-1,2)",
         "(4,0-5,1)(0,1-1,2)",
         "(4,0-5,1)(0,1-1,2)"},
    };
    for (const Case& c : cases) {
        Bitmap b(c.rows);
        // These three drop lone pixels and join diagonals, so they must agree on every row of the
        // table.
        for (Which w : {Which::Default, Which::Ext, Which::Lbefs4}) {
            Result r = run(b, w);
            EXPECT_EQ(describe(r.boxes), c.eight) << c.what << " labeller " << static_cast<int>(w);
            // The expected text also decides the return code: some box means 0, no box left means
            // 8. The lone pixels case thus returns 8 although the bitmap has black pixels.
            EXPECT_EQ(r.rc, *c.eight ? 0 : 8) << c.what;
        }
        EXPECT_EQ(describe(run(b, Which::Four).boxes), c.four) << c.what;
        EXPECT_EQ(describe(run(b, Which::Keep1x1).boxes), c.keep) << c.what;
        EXPECT_EQ(describe(run(b, Which::ExtKeep).boxes), c.keep) << c.what;
    }
}

TEST(GlyphreadLabeling, BlankImagesGiveNoLabel) {
    Bitmap blank(20, 5);
    for (Which w : {Which::Default, Which::Keep1x1, Which::Four, Which::Ext, Which::Lbefs4})
        EXPECT_EQ(run(blank, w).rc, 8);
    // With no rows at all the result must be the same code 8 as for a white image.
    Bitmap empty(20, 0);
    EXPECT_EQ(run(empty, Which::Default).rc, 8);
}

TEST(GlyphreadLabeling, BandsPerTextLine) {
    // The blank rows 2 and 4 split the image into three bands, with two components, one lone pixel
    // and one run.
    Bitmap b({"##.##", "#..##", ".....", "#....", ".....", "..###"});
    // Band 1 holds only a lone pixel: the 32-bit path records no entry for it, the 16-bit
    // labellers record one equal to its successor.
    Result r32 = run(b, Which::Default);
    EXPECT_EQ(describe(r32.boxes), "(0,0-1,1)(3,0-4,1)(2,5-4,5)");
    EXPECT_EQ(r32.bands, (std::vector<int>{0, 2, 3}));
    for (Which w : {Which::Ext, Which::Lbefs4}) {
        Result r = run(b, w);
        EXPECT_EQ(describe(r.boxes), describe(r32.boxes));
        // Offsets 2 and 2 make the middle band empty: its lone pixel was dropped, but the band
        // still counts.
        EXPECT_EQ(r.bands, (std::vector<int>{0, 2, 2, 3}));
    }
    Result keep = run(b, Which::Keep1x1);
    // Once the lone pixel is kept, the middle band holds label index 2 and the total rises to 4.
    EXPECT_EQ(keep.bands, (std::vector<int>{0, 2, 3, 4}));
}

TEST(GlyphreadLabeling, ClipMasksTheFirstAndLastByte) {
    Bitmap b({"################"});
    // Both clip ends are inclusive and fall inside a byte: column 3 is bit 3 of byte 0 and column
    // 12 is bit 4 of byte 1, so both bytes must be masked.
    LB_CLIP clip{3, 0, 12, 0};
    EXPECT_EQ(describe(run(b, Which::Default, &clip).boxes), "(3,0-12,0)");
    EXPECT_EQ(describe(run(b, Which::Lbefs4, &clip).boxes), "(3,0-12,0)");
    // A clip equal to the image must lose nothing, not even the last pixel of the last byte.
    LB_CLIP whole{0, 0, 15, 0};
    EXPECT_EQ(describe(run(b, Which::Ext, &whole).boxes), "(0,0-15,0)");
}

TEST(GlyphreadLabeling, LabelImageCarriesFinalNumbers) {
    Bitmap b({"##..#.##", "#...#..#", "........", "#.#..###", "........", "###....."});
    LB* table = nullptr;
    uint16_t count = 0;
    uint16_t* image = nullptr;
    int bandCount = 0;
    int* bands = nullptr;
    ASSERT_EQ(GetLabelDataLabelImage(&table, &count, b.bits.data(), b.width, b.height, b.rowBytes, &bandCount,
                                     &bands, nullptr, &image, 0, 0),
              0);
    ASSERT_EQ(count, 5);
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            // The label image has one 16-bit value per pixel and no row padding, so its stride is
            // the width, unlike the bitmap's rowBytes.
            const uint16_t v = image[y * b.width + x];
            int expected = 0;
            // Works out the number from the table: a black pixel takes the number of the box
            // around it. The boxes in this bitmap do not overlap, so at most one can match.
            for (int i = 0; i < count; ++i)
                if (x >= table[i].xs && x <= table[i].xe && y >= table[i].ys && y <= table[i].ye &&
                    (b.bits[static_cast<size_t>(y) * b.rowBytes + x / 8] & (0x80 >> (x % 8))))
                    expected = table[i].number;
            EXPECT_EQ(v, expected) << x << "," << y; // lone pixels at (0,3) and (2,3) are 0
        }
    }
    GR_FREE(table);
    GR_FREE(bands);
    GR_FREE(image);
}

TEST(GlyphreadLabeling, ManyComponentsAreCutToTheLargest) {
    // 40,000 components of 1x2 pixels, every 100th a 2x2 square: the 32767 kept include all squares.
    const int perRow = 400, bandsCount = 100;
    // Components sit 3 pixels apart both ways. Even a 2x2 square leaves a white column and row
    // before its neighbour, so nothing merges and each row of components is its own band.
    Bitmap b(perRow * 3, bandsCount * 3);
    int squares = 0;
    for (int band = 0; band < bandsCount; ++band) {
        for (int i = 0; i < perRow; ++i) {
            const int x = i * 3, y = band * 3;
            b.set(x, y);
            b.set(x, y + 1);
            // As 400 is a multiple of 100, each band gets squares at i = 0, 100, 200 and 300,
            // making 400 in all.
            if ((band * perRow + i) % 100 == 0) {
                b.set(x + 1, y);
                b.set(x + 1, y + 1);
                ++squares;
            }
        }
    }
    LB* table = nullptr;
    uint16_t count = 0;
    int bandCount = 0;
    int* bands = nullptr;
    ASSERT_EQ(GetLabelData(&table, &count, b.bits.data(), b.width, b.height, b.rowBytes, &bandCount, &bands,
                           nullptr),
              0);
    ASSERT_EQ(count, 32767);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(table[i].number, i + 1);
        if (i) {
            // The cut picks by size, yet the survivors must still be in raster order, by top and
            // then by left edge.
            ASSERT_TRUE(table[i].ys > table[i - 1].ys ||
                        (table[i].ys == table[i - 1].ys && table[i].xs > table[i - 1].xs));
        }
        // Only the squares are wider than one pixel, so this counts the squares that survived.
        kept += table[i].xe > table[i].xs;
        EXPECT_GE(table[i].area, 2);
    }
    EXPECT_EQ(kept, squares);
    EXPECT_EQ(bands[bandCount], 32767);
    // Strictly rising offsets show that the cut left no band without a label.
    for (int i = 0; i < bandCount; ++i)
        EXPECT_LT(bands[i], bands[i + 1]);
    GR_FREE(table);
    GR_FREE(bands);

    // With keep1x1 the limit is 65535, so all 40,000 fit.
    ASSERT_EQ(GetLabelDataKeep1x1(&table, &count, b.bits.data(), b.width, b.height, b.rowBytes, nullptr,
                                  nullptr, nullptr),
              0);
    EXPECT_EQ(count, 40000);
    // The first component is a 2x2 square, yet its area reads 0 here, so area cannot be relied on
    // from this call.
    EXPECT_EQ(table[0].area, 0);
    GR_FREE(table);
}

TEST(GlyphreadLabeling, SixteenBitCapacityIsALimit) {
    Bitmap b({"##.##.##"});
    std::vector<LB> own(2);
    uint16_t cap = 2;
    int bandCount = 0;
    int* bands = nullptr;
    // Three components do not fit a table of two. The call fails with 8, the code also used for a
    // blank image, instead of returning a shortened table.
    EXPECT_EQ(
        lbefs4(b.bits.data(), b.width, b.height, b.rowBytes, &cap, own.data(), &bandCount, &bands, nullptr),
        8);
    EXPECT_EQ(bands, nullptr);
    own.resize(3);
    // cap is both input and output, so it is set again before the second call.
    cap = 3;
    ASSERT_EQ(
        lbefs4(b.bits.data(), b.width, b.height, b.rowBytes, &cap, own.data(), &bandCount, &bands, nullptr),
        0);
    EXPECT_EQ(cap, 3);
    EXPECT_EQ(bandCount, 1);
    GR_FREE(bands);
}

TEST(GlyphreadLabeling, SizeFilterRenumbersAndPaints) {
    Bitmap b({"##...#", "##...#", ".....#", ".....#", ".....#", "#.#..."});
    LB* table = nullptr;
    uint16_t count = 0;
    uint16_t* image = nullptr;
    // The band outputs are passed as null because this caller does not want them. The closing 3 is
    // the size limit: the bar is only 1 wide but 5 high, so one long side is enough to stay.
    ASSERT_EQ(GetLabelDataLabelImageForQuvindra(&table, &count, b.bits.data(), b.width, b.height, b.rowBytes,
                                                nullptr, nullptr, nullptr, &image, 0, 3),
              0);
    ASSERT_EQ(count, 1); // the 2x2 square goes, the 1x5 bar stays
    EXPECT_EQ(table[0].number, 1);
    EXPECT_EQ(table[0].xs, 5);
    EXPECT_EQ(image[0], 0);
    EXPECT_EQ(image[5], 1);
    // Row 4, column 5 is the lowest pixel of the bar, painted with its number after renumbering.
    EXPECT_EQ(image[4 * 6 + 5], 1);
    GR_FREE(table);
    GR_FREE(image);

    // When the filter removes every label the call still returns 0, with a count of 0 and an
    // all-zero image that must be freed, unlike a blank bitmap's code 8.
    Bitmap dots({"##", "##"});
    ASSERT_EQ(GetLabelDataLabelImageForQuvindra(&table, &count, dots.bits.data(), dots.width, dots.height,
                                                dots.rowBytes, nullptr, nullptr, nullptr, &image, 0, 3),
              0);
    EXPECT_EQ(count, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image[0] | image[1] | image[2] | image[3], 0);
    GR_FREE(table);
    GR_FREE(image);
}

TEST(GlyphreadLabeling, ThirtyTwoBitPathAndScanSorts) {
    Bitmap b({"#.", ".#", "..", "##"});
    LB32* table = nullptr;
    uint32_t count = 0, bandCount = 0;
    int* bands = nullptr;
    std::vector<uint32_t> pixels(static_cast<size_t>(b.width) * b.height, 0);
    // The image only points at the pixels vector, which keeps ownership, so it is not passed to
    // GR_FREE.
    LB_IMAGE32 img{pixels.data(), static_cast<uint32_t>(b.width), static_cast<uint32_t>(b.height)};
    ASSERT_EQ(GetLabelData32(&table, &count, b.bits.data(), b.width, b.height, b.rowBytes, &bandCount, &bands,
                             nullptr, 0, 1, 0, &img),
              0);
    ASSERT_EQ(count, 1); // 4-connected: the diagonal pair are two lone pixels, dropped
    EXPECT_EQ(table[0].ys, 3u);
    EXPECT_EQ(bandCount, 1u);
    EXPECT_EQ(pixels[0], 0u);
    // Index 6 is row 3, column 0 at a width of 2; the pixel at index 0 was dropped and stays 0.
    EXPECT_EQ(pixels[6], 1u);
    EXPECT_EQ(pixels[7], 1u);
    GR_FREE(table);
    GR_FREE(bands);

    LB_SCAN ev[] = {{5, 2, 0}, {3, 1, 1}, {5, 1, 2}, {1, 2, 3}};
    sortLB_SCAN(ev, 4);
    EXPECT_EQ(ev[0].position, 1);
    EXPECT_EQ(ev[2].index, 2); // at one position, the start comes before the end
    EXPECT_EQ(ev[3].kind, 2);
    // Position outranks the second field, so 4 comes first. The two entries at position 5 tie on
    // the second field, and the lower third field puts index 1 ahead of index 0.
    LB_SCAN2 ev2[] = {{5, 1, 1, 0}, {5, 1, 0, 1}, {4, 2, 0, 2}};
    sortLB_SCAN2(ev2, 3);
    EXPECT_EQ(ev2[0].index, 2);
    EXPECT_EQ(ev2[1].index, 1);
}

TEST(GlyphreadLabeling, LargestWidthKeepsSixteenBitCoordinates) {
    // The last column is 65534, so both it and the column after it still fit in 16 bits. The
    // diagonal pair at the right edge becomes two dropped lone pixels under 4-connectivity.
    Bitmap b(65535, 3);
    b.set(65533, 0);
    b.set(65534, 1);
    b.set(0, 2);
    b.set(1, 2);
    for (Which w : {Which::Default, Which::Ext, Which::Lbefs4, Which::Four}) {
        Result r = run(b, w);
        const std::string expected = w == Which::Four ? "(0,2-1,2)" : "(65533,0-65534,1)(0,2-1,2)";
        EXPECT_EQ(describe(r.boxes), expected) << static_cast<int>(w);
    }
}

TEST(GlyphreadLabeling, ExtendedLabellerHoldsMoreThanSixteenBitsOfLabels) {
    const int perRow = 400, bandsCount = 175; // 70,000 components of 1x2 pixels
    Bitmap b(perRow * 3, bandsCount * 3);
    for (int band = 0; band < bandsCount; ++band)
        for (int i = 0; i < perRow; ++i) {
            b.set(i * 3, band * 3);
            b.set(i * 3, band * 3 + 1);
        }
    LB* table = nullptr;
    int count = 0, bandCount = 0;
    int* bands = nullptr;
    ASSERT_EQ(GetLabelDataINTextension(&table, &count, b.bits.data(), b.width, b.height, b.rowBytes,
                                       &bandCount, &bands, nullptr),
              0);
    EXPECT_EQ(count, 70000);
    // The block is exactly as large as its 70,000 labels, with no spare room left at the end.
    EXPECT_EQ(GR_MSIZE(table), 70000 * sizeof(LB));
    EXPECT_EQ(table[65534].number, 65535);
    EXPECT_EQ(table[65535].number, 0); // numbers run modulo 65536
    // The last label carries 4464, a number an earlier label also has, so in tables this large
    // only the index identifies a label.
    EXPECT_EQ(table[69999].number, 70000 - 65536);
    EXPECT_EQ(bandCount, bandsCount);
    // Band offsets are int and do not wrap, so they still index the table correctly past 65535.
    EXPECT_EQ(bands[bandCount], 70000);
    GR_FREE(table);
    GR_FREE(bands);
}
