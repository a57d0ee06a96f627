// Frame interiors: the answers of the interior check, the components and protrusions its cleaning
// removes from the page copy, and the portable bitmap readers.
#include "tables/sel/CellInterior.h"
#include "BitPage.h"
#include "glyphread/Memory.h"
#include "qv/testing/TestEnv.h"
#include "tables/label/Lbefs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A frame of the 200 x 200 page: outer 5..195, inside 9..110 x 9..110 (interior 10..109, 100 x 100).
WAKU frameWithInside(int sx, int ex, int sy, int ey) {
    // The inner box's own sides are not interior, so sides at 9 and 11 leave a single column.
    WAKU f{};
    f.x1 = 5, f.x2 = 195, f.y1 = 5, f.y2 = 195;
    f.sx = sx, f.ex = ex, f.sy = sy, f.ey = ey;
    return f;
}

// copy must already hold the page's pixels, since the check only erases from it and leaves it
// alone for answers 2 and 3. The label table is scratch memory for one call.
int check(const BitPage& page, BitPage& copy, const WAKU& f, int* status) {
    std::vector<uint8_t> work(kLbefsTableBytes);
    return cell_inner_lbl(page.bits(), copy.data.data(), &f, work.data(), nullptr, status);
}

TEST(GlyphreadCellInterior, TheCheckTellsEmptySpeckledAndCleanInteriors) {
    struct Case {
        const char* what;
        int specks;      // single pixels 3 apart in the interior
        bool stroke;     // a 20 x 6 block in the interior
        int insideWidth; // of the inner box
        int answer;
    };
    // Only small components count towards the density. Over the 100 x 100 interior 10 specks give
    // 10 / 10000 = 0.001, not yet above the limit, and 11 give 0.0011. The block alone would be
    // 120 / 10000 = 0.012, yet its answer is 2.
    const Case cases[] = {
        {"inner box 2 pixels wide", 0, true, 2, 2},       {"no component", 0, false, 101, 3},
        {"components but no small one", 0, true, 101, 2}, {"density exactly 0.001", 10, true, 101, 2},
        {"density above 0.001", 11, true, 101, 1},
    };
    for (const Case& c : cases) {
        BitPage page(200, 200);
        page.install(1);
        // The resolution reaches the check through this global, not through an argument.
        DPI_ORG = 200;
        for (int k = 0; k < c.specks; ++k)
            page.set(20 + 4 * k, 30);
        if (c.stroke) page.fill(40, 60, 59, 65);
        BitPage copy = page;
        int status = -5;
        EXPECT_EQ(check(page, copy, frameWithInside(9, 9 + c.insideWidth, 9, 110), &status), c.answer)
            << c.what;
        EXPECT_EQ(status, 0) << c.what;
        if (c.answer == 1) {
            EXPECT_FALSE(copy.at(20, 30)) << c.what << ": specks are erased from the copy";
            EXPECT_TRUE(copy.at(45, 62)) << c.what << ": the block stays";
            EXPECT_TRUE(page.at(20, 30)) << c.what << ": the page itself is not touched";
        } else {
            EXPECT_EQ(copy.data, page.data) << c.what;
        }
    }
}

TEST(GlyphreadCellInterior, CleaningKeepsBlocksAndThickStrokesOnly) {
    BitPage page(120, 60);
    page.fill(5, 5, 9, 6);      // 10 pixels
    page.fill(20, 5, 23, 8);    // solid 4 x 4: area 16, border 12, width + height 8
    page.fill(30, 10, 100, 10); // 1 pixel thick
    page.fill(30, 20, 100, 21); // 2 pixels thick
    page.fill(30, 30, 100, 32); // 3 pixels thick
    // Length does not save a stroke: the 2-pixel one has 142 pixels, all on its border, and goes.
    // The 3-pixel one has 213, 69 of them inside, and stays, as does the 4 x 4 block with 4
    // inside.
    ASSERT_EQ(removeSmall4Label(page.data.data(), page.width, page.height, 0, 0, 119, 59, 11, 8), 0);
    EXPECT_FALSE(page.at(7, 5));
    EXPECT_TRUE(page.at(21, 6));
    EXPECT_FALSE(page.at(60, 10));
    EXPECT_FALSE(page.at(60, 21));
    EXPECT_TRUE(page.at(60, 31));
    // Only the rectangle is touched.
    BitPage outside(120, 60);
    outside.fill(5, 5, 9, 6);
    // The rectangle starts at x 50, right of the block, and so holds no ink; the call then returns
    // 8 instead of 0.
    ASSERT_EQ(removeSmall4Label(outside.data.data(), 120, 60, 50, 0, 119, 59, 11, 8), 8);
    EXPECT_TRUE(outside.at(7, 5));
}

TEST(GlyphreadCellInterior, ProtrusionsAreShavedAndTwoPixelOnesOnlyAbove300Dpi) {
    // A 3-pixel stroke with a one-pixel spike and, further on, a two-pixel one on top.
    auto stroke = [] {
        // The 40 specks added below make 40 / 32400 = 0.0012 of the 180 x 180 interior, above the
        // 0.001 limit. With 32 or fewer the check would not answer 1, and the copy would keep its
        // spikes.
        BitPage p(200, 200);
        p.fill(20, 50, 180, 52);
        p.set(60, 49);
        p.set(120, 49), p.set(121, 49);
        // Specks make the interior worth cleaning.
        for (int k = 0; k < 40; ++k)
            p.set(20 + 6 * (k % 20), 90 + 30 * (k / 20));
        return p;
    };
    BitPage one = stroke();
    DelTokki(one.data.data(), one.width, one.height, 0, 199, 0, 199);
    EXPECT_FALSE(one.at(60, 49));
    EXPECT_TRUE(one.at(120, 49) && one.at(121, 49)) << "one-pixel rules leave a two-pixel protrusion";
    // Works on what DelTokki left, so this pass is the one that takes the pair; the stroke under
    // it must survive.
    Del2DotsTokki(one.data.data(), one.width, one.height, 0, 199, 0, 199);
    EXPECT_FALSE(one.at(120, 49) || one.at(121, 49));
    EXPECT_TRUE(one.at(100, 51));
    for (const int dpi : {300, 301}) {
        const BitPage page = stroke();
        page.install(1);
        DPI_ORG = dpi;
        BitPage copy = page;
        int status = 0;
        ASSERT_EQ(check(page, copy, frameWithInside(9, 190, 9, 190), &status), 1) << dpi;
        EXPECT_FALSE(copy.at(60, 49)) << dpi;
        EXPECT_EQ(copy.at(120, 49), dpi == 300) << dpi;
    }
    DPI_ORG = 0;
}

std::string write(const std::string& name, const std::string& bytes) {
    static const std::string folder = qv::testing::makeTempDir("pnm");
    const std::string path = folder + "/" + name;
    // The stream is a temporary, so the file is flushed and closed before the path is returned;
    // binary mode keeps the newlines as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(GlyphreadCellInterior, PortableBitmapsAreReadOrRefusedWithACode) {
    struct Case {
        const char* what;
        bool grey;
        std::string bytes;
        int rc, width, height;
    };
    // Code 2 refuses the header, 3 a body that is too short. Bitmap rows fill whole bytes: 10
    // pixels take 2 bytes, so two rows need 4 and 3 are too few.
    const Case cases[] = {
        {"graymap", true, "P5\n3 2\n255\n" + std::string(6, '\x7f'), 0, 3, 2},
        {"graymap with a comment", true, "P5\n# made here\n3 2\n255\n" + std::string(6, 'a'), 0, 3, 2},
        {"bitmap", false, "P4\n# one\n# two\n10 2\n" + std::string(4, '\xff'), 0, 10, 2},
        {"zero width", true, "P5\n0 2\n255\n", 2, 0, 0},
        {"zero height", false, "P4\n8 0\n", 2, 0, 0},
        {"wrong magic", true, "P4\n3 2\n255\n" + std::string(6, 'a'), 2, 0, 0},
        {"levels not 255", true, "P5\n3 2\n15\n" + std::string(6, 'a'), 2, 0, 0},
        {"short body", true, "P5\n3 2\n255\n" + std::string(5, 'a'), 3, 0, 0},
        {"short bitmap body", false, "P4\n10 2\n" + std::string(3, 'a'), 3, 0, 0},
        {"empty file", false, "", 2, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string path = write("page.pnm", c.bytes);
        // Starts non-null, and the sizes at -1, to show that a refused file sets the pointer to
        // null and both sizes to 0.
        uint8_t* pixels = reinterpret_cast<uint8_t*>(1);
        int w = -1, h = -1;
        const int rc =
            c.grey ? readpgm(path.c_str(), &pixels, &w, &h) : readpbm(path.c_str(), &pixels, &w, &h);
        EXPECT_EQ(rc, c.rc) << c.what;
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(h, c.height) << c.what;
        EXPECT_EQ(pixels != nullptr, rc == 0) << c.what;
        if (pixels) GR_FREE(pixels);
    }
    uint8_t* pixels = nullptr;
    int w = 0, h = 0;
    EXPECT_EQ(readpgm("/nonexistent/page.pgm", &pixels, &w, &h), 1);
    // Every truncation and every single-byte change of a valid file is read or refused, never past the
    // buffer (the sanitizer build runs this).
    const std::string valid = "P5\n# c\n4 3\n255\n" + std::string(12, 'z');
    // The file has 27 bytes. Each n below 27 replaces one byte by b and keeps the length; at 27
    // the file is unchanged. Turning the width 4 into 9 asks for 9 x 3 = 27 pixels where 12 are
    // present.
    for (size_t n = 0; n <= valid.size(); ++n)
        for (const char b : {'\0', '0', '9', '\n', '#', ' '}) {
            std::string bytes = valid.substr(0, n);
            if (n < valid.size()) bytes += b + valid.substr(n + 1);
            const std::string path = write("mutated.pgm", bytes);
            for (const bool grey : {true, false}) {
                uint8_t* p = nullptr;
                const int rc = grey ? readpgm(path.c_str(), &p, &w, &h) : readpbm(path.c_str(), &p, &w, &h);
                // Some changes still leave a valid file, such as a new letter in the comment, so
                // only the link between code and pointer is checked.
                EXPECT_EQ(p != nullptr, rc == 0);
                if (p) GR_FREE(p);
            }
        }
}

} // namespace
