// The developer dumps: the palette file and the Shift_JIS element listing.
#include "colour/recognize/ColourDump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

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
        for (const char* f : {"/reserved_color.pal", "/listing.html", "/a.ppm", "/a.pbm"})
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
    EXPECT_EQ(0u, text.rfind("<HTML><BODY><pre><font size=3 face=\"", 0));
    EXPECT_NE(std::string::npos, text.find("</font></pre></BODY></HTML>\n"));
    COLOR_PALETTE_destroy(&palette);
}

TEST(ColourDump, ImageWriters) {
    Dir dir;
    const uint8_t bgr[8] = {1, 2, 3, 4, 5, 6, 0, 0};
    ASSERT_EQ(0, writeppm((dir.path + "/a.ppm").c_str(), bgr, 2, 1, 8));
    EXPECT_EQ("P3\n2 1 255\n3 2 1 6 5 4 ", readAll(dir.path + "/a.ppm"));
    const uint8_t bits[6] = {0xAA, 0x55, 0xF0, 0x0F, 0x33, 0xCC};
    ASSERT_EQ(0, writepbm4x((dir.path + "/a.pbm").c_str(), bits, 8, 15, 1, 2, 2));
    EXPECT_EQ(std::string("P4\n8 2\n\x0F\xCC", 9), readAll(dir.path + "/a.pbm"));
    EXPECT_EQ(1, writepbm4((dir.path + "/missing/a.pbm").c_str(), bits, 16, 3, 2));
}

} // namespace
