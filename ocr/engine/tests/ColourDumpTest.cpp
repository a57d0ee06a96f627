// The developer dumps: the palette file and the Shift_JIS element listing.
#include "colour/recognize/ColourDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// Checks the developer dumps by writing them into a temporary directory and reading them back as
// raw bytes. Palettes and page trees are built by hand on the stack, then handed to print
// functions that return 0 on success. Short outputs are compared whole, long listings by searching
// for known pieces. Two tests share the page built by DumpPage, and the slot numbers they expect
// depend on the order in which its colours enter the palette.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Dir {
    std::string path;
    Dir() {
        std::string t = testing::TempDir() + "colourdumpXXXXXX";
        path = mkdtemp(t.data());
    }
    ~Dir() {
        // rmdir removes only an empty directory, so a file name written by a new test must be
        // added here.
        for (const char* f : {"/reserved_color.pal", "/listing.html", "/a.ppm", "/a.pbm", "/slots.txt",
                              "/in1.csv", "/in2.csv", "/plane.csv", "/hsi.csv", "/counts.html"})
            std::remove((path + f).c_str());
        rmdir(path.c_str());
    }
};

TEST(ColourDump, PaletteFileListsReservedThenReferredAdded) {
    RGBHSI reserved[2] = {{255, 0, 0, 0, 0, 0, 1}, {0, 0, 255, 0, 0, 0, 1}};
    COLOR_PALETTE palette{};
    ASSERT_EQ(1, COLOR_PALETTE_initialize(&palette, 8, 2, reserved));
    COLOR_REF a{}, b{};
    COLOR_PALETTE_getRGBColor(&palette, &a, 1, 2, 3);
    COLOR_PALETTE_getRGBColor(&palette, &b, 4, 5, 6);
    COLOR_PALETTE_getRGBColor(&palette, &b, 1, 2, 3); // 4, 5, 6 is no longer referred
    Dir dir;
    const std::string path = dir.path + "/reserved_color.pal";
    ASSERT_EQ(0, PrintColorCount(nullptr, 0, path.c_str(), 255, &palette));
    // Reserved red and blue are listed though no slot refers to them, while an added colour needs
    // a reference. The colour 1, 2, 3 appears once although a and b share it.
    EXPECT_EQ("ff0000\n0000ff\n010203\n", readAll(path));
    COLOR_PALETTE_destroy(&palette);
}

TEST(ColourDump, ElementLineInShiftJis) {
    COLOR_PALETTE palette{};
    COLOR_PALETTE_initialize(&palette, 8, 0, nullptr);
    tagCellColor page{};
    page.area = {0, 0, 99, 49};
    tagDomainColor sep{};
    sep.kind = 4;
    sep.area = {5, 20, 90, 21};
    // A red of 10 is a single hex digit, so %2x pads it with a blank: 10, 200, 255 gives " ac8ff".
    COLOR_PALETTE_getRGBColor(&palette, &sep.charColor, 10, 200, 255);
    sep.charColor.color_set = 0;
    COLOR_PALETTE_getRGBColor(&palette, &page.fill, 255, 255, 255);
    page.fill.color_set = 1;
    tagDomainColor* domains[1] = {&sep};
    page.domains = domains;
    page.domainCount = 1;
    Dir dir;
    const std::string path = dir.path + "/listing.html";
    ASSERT_EQ(0, PrintHyouRectColor(&page, path.c_str()));
    const std::string text = readAll(path);
    // Two black squares in a swatch whose components print with %2x, the tag and the cross mark.
    const std::string line = "<font color=\"# ac8ff\">\x81\xa1\x81\xa1</font>SEPA\x81\x7e"
                             "xs=   5 ys=  20 xe=  90 ye=  21 : R= 10, G=200, B=255 : H=";
    EXPECT_NE(std::string::npos, text.find("domain  0 : H_SEPARATER\n" + line)) << text;
    EXPECT_NE(std::string::npos, text.find("ALL  : \x81\x9b : ")); // the page background was measured
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(0u, text.rfind("<HTML><BODY><pre><font size=3 face=\"", 0));
    EXPECT_NE(std::string::npos, text.find("</font></pre></BODY></HTML>\n"));
    COLOR_PALETTE_destroy(&palette);
}

// A page with a white background, a separator whose colour is not measured and two characters; a
// reserved colour nobody refers to and an added colour no longer referred come before theirs.
struct DumpPage {
    COLOR_PALETTE palette{};
    tagCellColor page{};
    tagDomainColor sep{}, text{};
    tagCharColor a{}, b{};
    // These arrays point at the object's own members, so a copied DumpPage would still refer to
    // the original.
    tagCharColor* chars[2] = {&a, &b};
    tagDomainColor* domains[2] = {&sep, &text};
    COLOR_REF gone{};
    DumpPage() {
        RGBHSI reserved[1] = {{255, 0, 0, 0, 0, 0, 1}};
        COLOR_PALETTE_initialize(&palette, 8, 1, reserved);
        COLOR_PALETTE_getRGBColor(&palette, &gone, 7, 7, 7);
        COLOR_PALETTE_getRGBColor(&palette, &gone, 255, 0, 0);
        page.area = {0, 0, 99, 49};
        sep.kind = 4;
        sep.area = {5, 20, 90, 21};
        text.chars = chars;
        text.charCount = 2;
        // Both edges count: a covers 10 x 10 = 100 pixels and b covers 5 x 10 = 50.
        a.imageArea = {1, 1, 10, 10};
        b.imageArea = {11, 1, 15, 10};
        // The order here fixes the palette order: white, 30, then one black entry shared by both
        // characters.
        for (auto [slot, c] : {std::pair{&page.fill, 255}, std::pair{&sep.charColor, 30},
                               std::pair{&a.charColor, 0}, std::pair{&b.charColor, 0}}) {
            COLOR_PALETTE_getRGBColor(&palette, slot, c, c, c);
            slot->color_set = 1;
        }
        // Has to follow the loop, which marks every slot as measured.
        sep.charColor.color_set = 0;
        page.domains = domains;
        page.domainCount = 2;
    }
    ~DumpPage() { COLOR_PALETTE_destroy(&palette); }
};

TEST(ColourDump, SlotListCountsReferredEntriesOnly) {
    DumpPage p;
    Dir dir;
    const std::string path = dir.path + "/slots.txt";
    // Numbers run from 0 over the referred entries: red 0, white 1, 30 is 2, black 3. Were 7, 7, 7
    // counted, white would be 2 and black 4. The separator's colour takes a number but gets no
    // line.
    ASSERT_EQ(0, PrintRGBHSIColor(&p.page, 255, 0, 1, path.c_str(), &p.palette));
    // Referred entries: red (reserved, now gone's colour), white, 30 and black; 7, 7, 7 is left.
    EXPECT_EQ("255,255,255,1\n  0,  0,  0,3\n  0,  0,  0,3\n", readAll(path));
    // The changed arguments drop the page background's line and print three decimals instead of
    // integers. Black keeps number 3, so numbering does not depend on which elements are listed.
    ASSERT_EQ(0, PrintRGBHSIColor(&p.page, 3, 0, 0, path.c_str(), &p.palette));
    EXPECT_EQ("  0.000,  0.000,  0.000,3\n  0.000,  0.000,  0.000,3\n", readAll(path));
}

TEST(ColourDump, ColourCountsAreasPerKind) {
    DumpPage p;
    Dir dir;
    const std::string path = dir.path + "/counts.html";
    ASSERT_EQ(0, PrintColorCount(&p.page, 4, path.c_str(), 255, &p.palette));
    const std::string text = readAll(path);
    // White: the page background (100 x 50); black: two characters of 100 and 50 pixels.
    EXPECT_NE(std::string::npos,
              text.find("[   1 : T=   0 L=   0 C=   1] :flag= 0 [5000 : T=   0 L=   0 C=5000]"))
        << text;
    EXPECT_NE(std::string::npos,
              text.find("[   2 : T=   2 L=   0 C=   0] :flag= 0 [ 150 : T= 150 L=   0 C=   0]"))
        << text;
}

TEST(ColourDump, HsiTables) {
    Dir dir;
    const std::string in1 = dir.path + "/in1.csv", in2 = dir.path + "/in2.csv";
    {
        std::ofstream(in1) << "90.0,0.5,0.25,1\n0.0,0.2,0.5,2\n180.0,1.0,0.5,3\n";
        std::ofstream(in2) << "1,1,1,7\n2,2,2,8\n";
    }
    const std::string plane = dir.path + "/plane.csv", hsi = dir.path + "/hsi.csv";
    // Each output row takes its first three values from in1 and its last from in2, so
    // 90.0,0.5,0.25,1 ends in 7. The third row of in1 has no partner in in2 and is left out.
    ASSERT_EQ(0, PrintHSITable(in1.c_str(), in2.c_str(), plane.c_str(), hsi.c_str(), 0));
    const std::string head = "\x83\x66\x81\x5b\x83\x5e\x8c\x60\x8e\xae,3,,\nmemo1,,,\nmemo2,,,\n";
    EXPECT_EQ(head + "90.000000,0.500000,0.250000,7\n0.000000,0.200000,0.500000,8\n", readAll(hsi));
    char want[128];
    // The plane holds S*cos(H), S*sin(H) and I. The factor 3.14 must match the writer's: at 90
    // degrees it gives 0.000398 for the first value, where a more exact pi would print 0.000000.
    std::snprintf(want, sizeof want, "%f,%f,%f,7\n%f,%f,%f,8\n", 0.5 * std::cos(90 * 3.14 / 180),
                  0.5 * std::sin(90 * 3.14 / 180), 0.25, 0.2, 0.0, 0.5);
    EXPECT_EQ(head + want, readAll(plane));
}

TEST(ColourDump, ImageWriters) {
    Dir dir;
    const uint8_t bgr[8] = {1, 2, 3, 4, 5, 6, 0, 0};
    ASSERT_EQ(0, writeppm((dir.path + "/a.ppm").c_str(), bgr, 2, 1, 8));
    EXPECT_EQ("P3\n2 1 255\n3 2 1 6 5 4 ", readAll(dir.path + "/a.ppm"));
    const uint8_t bits[6] = {0xAA, 0x55, 0xF0, 0x0F, 0x33, 0xCC};
    // Cuts columns 8 to 15 of rows 1 to 2 out of rows of two bytes, which leaves the second byte
    // of F0 0F and of 33 CC.
    ASSERT_EQ(0, writepbm4x((dir.path + "/a.pbm").c_str(), bits, 8, 15, 1, 2, 2));
    EXPECT_EQ(std::string("P4\n8 2\n\x0F\xCC", 9), readAll(dir.path + "/a.pbm"));
    EXPECT_EQ(1, writepbm4((dir.path + "/missing/a.pbm").c_str(), bits, 16, 3, 2));
}

} // namespace
