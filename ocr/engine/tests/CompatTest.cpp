/*
 * Checks the Windows-style calls that the engine uses for module lookup, rectangles, profile
 * files, paths, Shift-JIS text, folders and bitmaps, including the places where their results
 * differ from Windows. The tests do not build on each other. Function bindings and folder names
 * outlive a single call, so the tests that set them clear them again at the end. The profile test
 * writes its own file first and then reads it back through the calls under test.
 */
#include "glyphread/Compat.h"
#include "compat/NameTables.h"
#include "glyphread/Dib.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

intptr_t fakeFreeBinImg() {
    return 42;
}

std::string writeProfile(const std::string& text) {
    // Binary mode keeps the mixed CR LF and LF line ends as written. The temporary stream is
    // destroyed at the end of its statement, so the text is on file before the path is returned.
    std::string path = qv::testing::makeTempDir("profile") + "/engine.ini";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

} // namespace

TEST(GlyphreadCompatModules, ProcAddressSearchesEveryTableWhateverTheHandle) {
    using namespace glyphread::compat;
    HMODULE table = LoadLibrary("libm7awztbl.a");
    ASSERT_NE(table, nullptr);
    // A function is bound under its module, but the lookup goes by name and the handle does not
    // narrow it. The value 42 shows that the bound function itself was called.
    ASSERT_TRUE(bindModuleFunction(Module::Binarization, "FreeBinImg", &fakeFreeBinImg));
    FARPROC f = GetProcAddress(table, "FreeBinImg");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f(), 42);
    EXPECT_EQ(GetProcAddress(table, "NoSuchFunction"), nullptr);
    // A module accepts only names that belong to it, so the same name is refused for the table
    // module. The general name resolver does not see bound module functions either, even while the
    // binding is in place.
    EXPECT_FALSE(bindModuleFunction(Module::Table, "FreeBinImg", &fakeFreeBinImg));
    EXPECT_EQ(glyphreadResolveFuncName("FreeBinImg"), nullptr);
    clearModuleBindings();
    EXPECT_EQ(GetProcAddress(table, "FreeBinImg"), nullptr);
    EXPECT_EQ(FreeLibrary(table), 1);
    EXPECT_EQ(FreeLibrary(nullptr), 0);
}

TEST(GlyphreadCompatRects, IntersectionCountsTouchingEdges) {
    // Right and bottom edges count as part of the rectangle, unlike in Windows. So a and b share
    // the one pixel (10, 10), c starts one column too far right, and a rectangle with equal edges
    // is not empty.
    RECT a{0, 0, 10, 10}, b{10, 10, 20, 20}, c{11, 0, 20, 10}, out{1, 1, 1, 1};
    EXPECT_EQ(IntersectRect(&out, &a, &b), 1);
    RECT touch{10, 10, 10, 10};
    EXPECT_TRUE(EqualRect(&out, &touch));
    EXPECT_EQ(IntersectRect(&out, &a, &c), 0);
    EXPECT_TRUE(IsRectEmpty(&out));
    RECT point{5, 5, 5, 5};
    EXPECT_FALSE(IsRectEmpty(&point));
    OffsetRect(&point, 2, -3);
    RECT moved{7, 2, 7, 2};
    EXPECT_TRUE(EqualRect(&point, &moved));
}

TEST(GlyphreadCompatProfile, SectionsKeysAndTruncation) {
    const std::string path = writeProfile("; comment\r\n"
                                          "[Other]\n"
                                          "Key=other\n"
                                          "\n"
                                          "[engine]\r\n"
                                          "key=first value\r\n"
                                          "Key=second\n"
                                          "Number=123\n"
                                          "[Engine]\n"
                                          "Late=never\n");
    char buf[64];
    // The length returned leaves out the terminator: "first value" gives 11. With a 6-byte buffer,
    // 5 characters and the terminator fit, which leaves "first".
    EXPECT_EQ(GetPrivateProfileString("ENGINE", "KEY", "dflt", buf, sizeof buf, path.c_str()), 11u);
    EXPECT_STREQ(buf, "first value"); // first match wins, names without case, CR removed
    EXPECT_EQ(GetPrivateProfileString("Other", "key", "dflt", buf, sizeof buf, path.c_str()), 5u);
    EXPECT_STREQ(buf, "other");
    // A second header of the wanted section ends the search.
    EXPECT_EQ(GetPrivateProfileString("Engine", "Late", "dflt", buf, sizeof buf, path.c_str()), 4u);
    EXPECT_STREQ(buf, "dflt");
    // A value longer than the buffer is cut, and the length returned is what was copied.
    char small[6];
    EXPECT_EQ(GetPrivateProfileString("Engine", "Key", "", small, sizeof small, path.c_str()), 5u);
    EXPECT_STREQ(small, "first");
    EXPECT_EQ(GetPrivateProfileString("Engine", "Key", "d", nullptr, 4, path.c_str()), 0u);
    // A file that cannot be opened gives the default, copied and counted like a found value.
    EXPECT_EQ(GetPrivateProfileString("Engine", "Key", "abc", buf, sizeof buf, "/nonexistent/x.ini"), 3u);
    EXPECT_STREQ(buf, "abc");

    EXPECT_EQ(GetPrivateProfileInt("engine", "number", 7, path.c_str()), 123u);
    EXPECT_EQ(GetPrivateProfileInt("engine", "missing", 7, path.c_str()), 7u);
}

TEST(GlyphreadCompatPaths, SplitPath) {
    // The extension starts at the last dot of the name part, so the dot in the folder "b.c" does
    // not count. The folder keeps its closing slash and the extension its dot.
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/a/b.c/file", "/a/b.c/", "file", ""},
        {"x.tar.gz", "", "x.tar", ".gz"},
        {"/only/", "/only/", "", ""},
    };
    for (const Case& c : cases) {
        // The buffers start with "?" so that an empty part is seen to be written and not just left
        // alone.
        char folder[64] = "?", name[64] = "?", ext[64] = "?";
        _splitpath(c.path, nullptr, folder, name, ext);
        EXPECT_STREQ(folder, c.folder) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}

TEST(GlyphreadCompatShiftJis, ConversionsAndClasses) {
    const char bytes[] = {'\x82', '\xA0', 'A', 0};
    uint16_t codes[8];
    // A lead and a trail byte join into one code with the lead byte on top, so three bytes give
    // two characters. Without a destination the characters are just counted.
    EXPECT_EQ(_mbstowcs(codes, bytes, 8), 2u);
    EXPECT_EQ(codes[0], 0x82A0);
    EXPECT_EQ(codes[1], 0x0041);
    EXPECT_EQ(codes[2], 0);
    EXPECT_EQ(_mbstowcs(nullptr, bytes, 8), 2u);

    char out[2];
    // No terminator is written, so two bytes are room enough for any character.
    EXPECT_EQ(_wctomb(out, 0x82A0), 2);
    EXPECT_EQ(static_cast<uint8_t>(out[0]), 0x82);
    EXPECT_EQ(static_cast<uint8_t>(out[1]), 0xA0);
    EXPECT_EQ(_wctomb(out, 'z'), 1);
    EXPECT_EQ(out[0], 'z');
    EXPECT_EQ(_wctomb(nullptr, 'z'), 0);

    const std::pair<unsigned, unsigned> full[] = {
        {0x20, 0x8140}, {'A', 0x8260},  {'a', 0x8281},  {'0', 0x824F},  {0xA1, 0x8142}, {0xB0, 0x815B},
        {0xB1, 0x8341}, {0xDD, 0x8393}, {0xDE, 0x814A}, {0xDF, 0x814B}, {0x80, 0x80},   {0x7F, 0x7F}};
    for (auto [half, wide] : full)
        EXPECT_EQ(_mbbtombc(half), wide) << std::hex << half;

    // 0x7F is not a valid trail byte in Shift-JIS, so 0x837F is refused although it lies between
    // katakana codes.
    EXPECT_EQ(_ismbckata(0x837F), 0);
    EXPECT_EQ(_ismbckata(0x8340), 1);
    EXPECT_EQ(_ismbchira(0x82A0), 1);
    EXPECT_EQ(_ismbcl1(0x889F), 1);
    EXPECT_EQ(_ismbcl1(0x88FD), 0); // trail byte out of range
    EXPECT_EQ(_ismbcl2(0x989F), 1);
    // The answer tells the widths apart, 4 for a single-byte digit and 1 for a double-byte one, so
    // callers should test for non-zero and not for 1.
    EXPECT_EQ(_ismbcdigit('5'), 4);
    EXPECT_EQ(_ismbcdigit(0x8250), 1);
    EXPECT_EQ(_ismbcdigit('x'), 0);
}

TEST(GlyphreadCompatFolders, CopiesAreBounded) {
    std::string longText(400, 'f');
    SetSpecialFolders(nullptr, longText.c_str(), "/tmp/x");
    EXPECT_STREQ(GetLibFolder(), "");
    // Of the 400 characters 259 are kept, which with the terminator makes 260 bytes.
    EXPECT_EQ(std::strlen(GetDataFolder()), 259u);
    EXPECT_STREQ(GetTempFolder(), "/tmp/x");
    SetSpecialFolders(nullptr, nullptr, nullptr);
}

TEST(GlyphreadCompatBitmaps, SectionObjectAndDepthConversion) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(CreateCompatibleDC(nullptr), &info, 0, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    // The handle is itself the address of a BITMAPINFO block with the pixels inside it, so the
    // pixel pointer is valid only until DeleteObject.
    ASSERT_EQ(bits, GetBitPointer(static_cast<BITMAPINFO*>(section)));
    auto* px = static_cast<uint8_t*>(bits);
    for (int i = 0; i < 24; ++i)
        px[i] = static_cast<uint8_t>(i + 1);

    BITMAP desc;
    // The size passed must cover the whole 32-byte BITMAP; one byte less gives 0. Success is 1,
    // not a byte count.
    EXPECT_EQ(GetObject(section, 31, &desc), 0);
    ASSERT_EQ(GetObject(section, 32, &desc), 1);
    EXPECT_EQ(desc.bmWidth, 3);
    EXPECT_EQ(desc.bmWidthBytes, 12);
    EXPECT_EQ(desc.bmBitsPixel, 32);
    EXPECT_EQ(desc.bmBits, bits);

    BITMAPINFO dst{};
    dst.bmiHeader = info.bmiHeader;
    dst.bmiHeader.biBitCount = 24;
    uint8_t rows[2 * 12] = {};
    // The result is 1 for success although two rows are copied. Source pixels start at values 1, 5
    // and 9, and the second row at 13, because 3 pixels of 4 bytes take 12.
    ASSERT_EQ(GetDIBits(nullptr, section, 0, 2, rows, &dst, 0), 1);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[3], 5);   // the fourth byte of each pixel is dropped
    EXPECT_EQ(rows[12], 13); // rows padded to 12 bytes (3 pixels x 3 = 9, rounded up)

    BITMAPINFO header{};
    // Without a pixel buffer the call just fills in the header from the bitmap.
    EXPECT_EQ(GetDIBits(nullptr, section, 0, 0, nullptr, &header, 0), 1);
    EXPECT_EQ(header.bmiHeader.biBitCount, 32);
    EXPECT_EQ(GetDIBits(nullptr, nullptr, 0, 0, rows, &dst, 0), 0);
    EXPECT_EQ(DeleteObject(section), 1);
}
