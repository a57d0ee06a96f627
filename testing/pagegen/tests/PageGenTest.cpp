/*
 * Renders synthetic text pages, card and paper sheets, scribble rows and colour pages in memory,
 * then checks their pixels against the geometry and text returned with them. A test fills a
 * layout, calls a render function and gets either a result or an empty value with a message in the
 * error string. Grey pages hold one byte per pixel, rows from the top, and a value below 128
 * counts as ink. Corners of a text line run clockwise from the top left, while corners of a sheet
 * run upper left, lower left, lower right, upper right. Tests build their own layouts and
 * temporary folders, so they do not depend on each other's order.
 */
#include "qv/pagegen/PageGen.h"

#include "Shaping.h"
#include "Utf8.h"

#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H

using namespace qv::pagegen;

namespace {
// Number of ink pixels (below half grey).
long inkPixels(const Page& p) {
    // The comparison adds 0 or 1 per pixel: 127 counts as ink, 128 as paper. The other ink checks
    // on grey pages here use the same limit, so a change must reach them too.
    long n = 0;
    for (uint8_t v : p.grey)
        n += v < 128;
    return n;
}
} // namespace

TEST(PageGen, RendersTextWithTruth) {
    // The one set of checks must hold for each script, whatever font it is drawn with; the trace
    // names the script in a failure.
    for (Script s :
         {Script::Latin, Script::Cjk, Script::Cyrillic, Script::Korean, Script::Arabic, Script::Thai}) {
        SCOPED_TRACE(scriptName(s));
        PageLayout layout;
        layout.script = s;
        layout.lineCount = 5;
        std::string err;
        auto page = render(layout, &err);
        ASSERT_TRUE(page) << err;
        EXPECT_EQ(page->width, 1240);
        // An assertion rather than an expectation, because the pixel loop below would report every
        // ink pixel if lines were missing.
        ASSERT_EQ(page->lines.size(), 5u);
        EXPECT_GT(inkPixels(*page), 2000);
        // Every ink pixel of the upright page lies inside a line box.
        for (int y = 0; y < page->height; ++y)
            for (int x = 0; x < page->width; ++x) {
                // Paper is skipped first, so only ink has to find a box. The index is widened to
                // size_t before the product is taken.
                if (page->grey[static_cast<size_t>(y) * page->width + x] >= 128) continue;
                // Corner 0 is the top left and corner 2 the bottom right, which describes a line
                // fully only while the page is upright. One pixel of slack on each side allows for
                // corners that fall between pixels.
                bool inside = false;
                for (const LineTruth& l : page->lines)
                    inside |= x >= l.corners[0][0] - 1 && x <= l.corners[2][0] + 1 &&
                              y >= l.corners[0][1] - 1 && y <= l.corners[2][1] + 1;
                ASSERT_TRUE(inside) << x << "," << y;
            }
    }
}

TEST(PageGen, TurnedPageMovesLineCornersWithTheInk) {
    PageLayout layout;
    layout.lineCount = 1;
    // The slope is taken from the two top corners, so it measures the turn itself. At 5 degrees
    // the right end lies about 0.087 px lower for each pixel of width.
    layout.angleDeg = 5.0;
    auto page = render(layout);
    ASSERT_TRUE(page);
    const auto& c = page->lines[0].corners;
    // A positive angle: the line's right end lies lower than its left end.
    EXPECT_NEAR((c[1][1] - c[0][1]) / (c[1][0] - c[0][0]), std::tan(5.0 * M_PI / 180.0), 1e-9);
    int rb = 0;
    auto bits = page->bits(&rb);
    // Rows of the packed bitmap are padded to 32 bits: 1240 pixels need 155 bytes, and 1271 / 32 *
    // 4 gives 156.
    EXPECT_EQ(rb, (1240 + 31) / 32 * 4);
    // Ink near the right end sits near the turned corner.
    const int x = static_cast<int>(c[1][0]) - 3;
    // A set bit is ink, and the leftmost pixel of a byte is its highest bit: x = 10 is byte 1,
    // mask 0x80 >> 2 = 0x20. The search covers nine columns, 3 to 11 px left of the turned corner,
    // from just above the box to just below it, since the last glyph need not touch its corner.
    bool found = false;
    for (int y = static_cast<int>(c[1][1]) - 2; y <= static_cast<int>(c[2][1]) + 2 && !found; ++y)
        for (int dx = -8; dx <= 0 && !found; ++dx)
            found = bits[static_cast<size_t>(y) * rb + ((x + dx) >> 3)] & (0x80 >> ((x + dx) & 7));
    EXPECT_TRUE(found);
}

// A broken character: its glyph cut into two pieces with a blank gap of the given width between them,
// the rest of the line moved right by the gap, the ink kept.
TEST(PageGen, BrokenCharactersStandApartByTheirGap) {
    PageLayout layout;
    layout.script = Script::Cjk;
    layout.dpi = 300;
    layout.widthPx = 1200;
    layout.heightPx = 400;
    layout.marginInch = 0.3;
    layout.fontPt = 12;
    // Both lines hold the same text, so the first is the measure for the second: differences in
    // width, blank run or ink come from the break.
    layout.givenLines = {"合計金額", "合計金額"};
    // One entry for each line: -1 leaves the line whole, and 1 breaks its second character,
    // counted from zero.
    layout.brokenChars = {-1, 1};
    layout.breakGapPx = 12;
    layout.breakShare = 0.5;
    auto page = render(layout);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->lines.size(), 2u);
    const auto& whole = page->lines[0].corners;
    const auto& broken = page->lines[1].corners;
    // The box must grow by the gap and nothing else, so the pieces may not be scaled or spaced
    // anew.
    EXPECT_DOUBLE_EQ(broken[2][0] - broken[0][0], whole[2][0] - whole[0][0] + 12);
    // Ink columns of each line: the broken one has a blank run of at least the gap inside its second
    // character that the whole one has not.
    const auto widestBlank = [&](const std::array<std::array<double, 2>, 4>& c) {
        // Walks the columns of the box and keeps the longest run without ink. A column with ink
        // sets the run back to 0, so blank columns 3, 4, 5, ink at 6 and blank 7 give a widest run
        // of 3.
        int widest = 0, run = 0;
        for (int x = int(c[0][0]); x <= int(c[2][0]); ++x) {
            bool ink = false;
            for (int y = int(c[0][1]); y <= int(c[2][1]) && !ink; ++y)
                ink = page->grey[size_t(y) * size_t(page->width) + size_t(x)] < 128;
            run = ink ? 0 : run + 1;
            widest = std::max(widest, run);
        }
        return widest;
    };
    EXPECT_GE(widestBlank(broken), 12);
    // The gap of 12 px must be wider than the natural spaces between and inside these characters,
    // or the check on the broken line would prove nothing. Another font, size or text can need a
    // larger gap.
    EXPECT_LT(widestBlank(whole), 12);
    // The page is split halfway between the bottom of the first line and the top of the second,
    // and ink is counted on each side. Equal counts mean that the cut neither loses nor doubles
    // pixels.
    long inkWhole = 0, inkBroken = 0;
    for (int y = 0; y < page->height; ++y)
        for (int x = 0; x < page->width; ++x)
            if (page->grey[size_t(y) * size_t(page->width) + size_t(x)] < 128)
                (y < (whole[2][1] + broken[0][1]) / 2 ? inkWhole : inkBroken) += 1;
    EXPECT_EQ(inkWhole, inkBroken);
}

TEST(PageGen, WritesPageAndTruthAndRefusesBadInput) {
    const std::string dir = qv::testing::makeTempDir("pages");
    PageLayout layout;
    layout.lineCount = 2;
    layout.vertical = true;
    layout.script = Script::Cjk;
    auto page = render(layout);
    ASSERT_TRUE(page);
    ASSERT_TRUE(writePage(*page, dir + "/p"));
    // The binary PGM has one byte per pixel after a 17-byte header: "P5", "1240 1754" and "255",
    // each with its newline, take 3 + 10 + 4 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir + "/p.pgm"), 1240u * 1754u + 17u);
    std::ifstream j(dir + "/p.json");
    std::string json((std::istreambuf_iterator<char>(j)), {});
    EXPECT_NE(json.find("\"direction\": \"vertical\""), std::string::npos);
    EXPECT_NE(json.find("\"angle\": 0"), std::string::npos);

    std::string err;
    // A font that cannot be opened must fail with its path in the message, not fall back to
    // another font unnoticed.
    layout.fontFile = dir + "/none.ttf";
    EXPECT_FALSE(render(layout, &err));
    EXPECT_NE(err.find("none.ttf"), std::string::npos);
    // Sizes, spacings, margins and angles that give no sensible page.
    const std::function<void(PageLayout&)> bad[] = {
        [](PageLayout& p) { p.widthPx = 4; },
        [](PageLayout& p) { p.fontPt = std::nan(""); },
        [](PageLayout& p) { p.fontPt = HUGE_VAL; },
        [](PageLayout& p) { p.lineSpacing = 0; },
        [](PageLayout& p) { p.lineSpacing = -1.5; },
        [](PageLayout& p) { p.marginInch = -0.5; },
        [](PageLayout& p) { p.marginInch = std::nan(""); },
        [](PageLayout& p) { p.angleDeg = std::nan(""); },
        [](PageLayout& p) { p.angleDeg = -HUGE_VAL; },
    };
    for (size_t i = 0; i < std::size(bad); ++i) {
        // Each case starts from a fresh layout, which also drops the missing font set above.
        // Otherwise an earlier bad value could cause the refusal and hide a value that is wrongly
        // accepted.
        layout = PageLayout{};
        bad[i](layout);
        // Cleared so that the message checked below must come from this call.
        err.clear();
        EXPECT_FALSE(render(layout, &err)) << i;
        EXPECT_FALSE(err.empty()) << i;
    }
}

namespace {
// A compiled message catalogue holding `pairs` (original, translation), as msgfmt lays it out.
void writeCatalogue(const std::string& path, const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string head, tables, strings;
    // The header is seven 32-bit words, 28 bytes, followed by two tables with 8 bytes for each
    // entry. With six pairs the originals' table starts at 28, the translations' at 76 and the
    // strings at 124.
    const uint32_t n = static_cast<uint32_t>(pairs.size()), origins = 28, translations = 28 + 8 * n;
    const uint32_t stringsAt = 28 + 16 * n;
    // Numbers go out in the byte order of the machine; a reader can tell the order from how the
    // magic number appears.
    auto u32 = [](std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    // In order: the magic number, revision 0, the number of pairs, the two table offsets, then the
    // size and offset of a hash table, both 0 because none is written.
    for (uint32_t v : {0x950412deu, 0u, n, origins, translations, 0u, 0u})
        u32(head, v);
    std::string origTable, transTable;
    for (const auto& [original, translation] : pairs) {
        // A table entry is a length and an offset from the start of the file. The length leaves
        // out the closing zero byte, though that byte is stored. The offset must be taken before
        // the string is appended.
        u32(origTable, static_cast<uint32_t>(original.size()));
        u32(origTable, stringsAt + static_cast<uint32_t>(strings.size()));
        strings += original + '\0';
    }
    // A second pass, so that all originals precede all translations in the string area; the
    // offsets go on from where the first pass stopped.
    for (const auto& [original, translation] : pairs) {
        u32(transTable, static_cast<uint32_t>(translation.size()));
        u32(transTable, stringsAt + static_cast<uint32_t>(strings.size()));
        strings += translation + '\0';
    }
    // The stream is a temporary and closes at the end of the statement, so the catalogue is
    // complete on disk before a test reads it.
    std::ofstream(path, std::ios::binary) << head << origTable << transTable << strings;
}

// Looks at the first two bytes of a character only, which admits U+3040 to U+30FF. The mask passes
// second bytes 80 to 83, and the last test drops 80, where CJK punctuation such as the full stop
// (E3 80 82) lies. Writing i + 2 < size keeps strings shorter than three bytes from wrapping
// around.
bool hasKana(const std::string& s) {
    // Hiragana and katakana are U+3041..U+30FA: E3 81 81 .. E3 83 BA in UTF-8.
    for (size_t i = 0; i + 2 < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) == 0xE3 &&
            (static_cast<unsigned char>(s[i + 1]) & 0xFC) == 0x80 &&
            static_cast<unsigned char>(s[i + 1]) >= 0x81)
            return true;
    return false;
}
} // namespace

// Japanese phrases come from the catalogues' translations, cut at everything that is not Japanese
// (placeholders, Latin words, quotes), each once; files that are not catalogues are passed over, and a
// folder without any gives our own sentences.
TEST(PageGen, JapanesePhrasesFromMessageCatalogues) {
    const std::string dir = qv::testing::makeTempDir("catalogues");
    // A folder that does not exist and one that is empty must both lead to the same fallback
    // sentences.
    EXPECT_EQ(japanesePhrases(dir + "/missing"), japanesePhrases(dir));
    const auto fallback = japanesePhrases(dir);
    ASSERT_GE(fallback.size(), 5u);
    for (const std::string& s : fallback)
        EXPECT_TRUE(hasKana(s)) << s;

    // The first entry, with an empty original, is the catalogue's header and yields no phrase. The
    // placeholder and the colon cut the second translation into two phrases. The expected list
    // leaves out the two-character word and the Chinese text without kana, and holds the repeated
    // phrase once.
    writeCatalogue(dir + "/b.mo", {{"", "Content-Type: text/plain; charset=UTF-8\n"},
                                   {"cannot open %s", "「%s」を開けません: ファイルがありません"},
                                   {"one file\0%d files", "%d 個のファイルを削除しました"},
                                   {"short", "はい"},
                                   {"chinese", "无法打开文件夹"},
                                   {"again", "ファイルがありません"}});
    // Written after b.mo, yet its phrase is expected first: the result follows the file names, not
    // the order of creation.
    writeCatalogue(dir + "/a.mo", {{"ready", "準備ができました。"}});
    // This file has the right ending but no valid header, and the next one has Japanese text but
    // the wrong ending. Neither may add a phrase or stop the others from being read.
    std::ofstream(dir + "/c.mo") << "not a catalogue at all, not even its header";
    std::ofstream(dir + "/d.txt") << "テキストファイルは読みません";
    EXPECT_EQ(japanesePhrases(dir),
              (std::vector<std::string>{"準備ができました。", "を開けません", "ファイルがありません",
                                        "個のファイルを削除しました"}));
}

// Japanese pages read as running text, the same for a seed and apart for another; the random Han
// characters stay on request.
TEST(PageGen, JapanesePagesCarryRunningText) {
    PageLayout layout;
    layout.script = Script::Cjk;
    layout.lineCount = 6;
    // Captures the layout by reference, so each call renders it with the seed and text kind set at
    // that moment.
    auto text = [&] {
        std::string all;
        const auto page = render(layout);
        for (const LineTruth& l : page->lines)
            all += l.text + "\n";
        return all;
    };
    const std::string first = text();
    EXPECT_TRUE(hasKana(first)) << first;
    EXPECT_EQ(text(), first);
    layout.seed = 2;
    EXPECT_NE(text(), first);
    layout.cjkText = CjkText::RandomHan;
    EXPECT_FALSE(hasKana(text()));
}

TEST(PageGen, JpegSidesCarryTheirResolutionAndPixels) {
    const std::string dir = qv::testing::makeTempDir("jpeg");
    PageLayout layout;
    layout.dpi = 300;
    layout.widthPx = 600;
    layout.heightPx = 400;
    layout.lineCount = 3;
    layout.marginInch = 0.2;
    auto page = render(layout);
    ASSERT_TRUE(page);
    // An empty page goes through the same checks as the text page, so the resolution and pixel
    // limits must also hold where there is no ink.
    const Page blank = blankPage(600, 400, 300, 7);
    EXPECT_TRUE(blank.lines.empty());
    // Each kind of side a scanner hands over: its channels, and how far its pixels may stray from the
    // page (black and white sides keep only ink and paper).
    const struct {
        SideKind kind;
        int colourSpace;
        double meanDiff;
    } kinds[] = {{SideKind::Rgb, TJCS_YCbCr, 4.0},
                 {SideKind::Grey, TJCS_GRAY, 4.0},
                 {SideKind::BlackWhite, TJCS_GRAY, 12.0}};
    for (const auto& k : kinds)
        for (const Page* p : {static_cast<const Page*>(&*page), &blank}) {
            SCOPED_TRACE(int(k.kind));
            const std::string path = dir + "/side.jpg";
            ASSERT_TRUE(writeJpeg(*p, path, 90, nullptr, k.kind));
            std::ifstream f(path, std::ios::binary);
            std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(f)), {});
            // The header checks read up to byte 17, so a shorter file has to stop the test here.
            ASSERT_GT(bytes.size(), 18u);
            // In a JFIF file the marker bytes, segment length, identifier and version fill bytes 0
            // to 12. Byte 13 is the unit, followed by the horizontal and vertical density, high
            // byte first: 300 is stored as 1 and 44.
            EXPECT_EQ(bytes[13], 1); // dots per inch
            EXPECT_EQ(bytes[14] * 256 + bytes[15], 300);
            EXPECT_EQ(bytes[16] * 256 + bytes[17], 300);
            tjhandle tj = tjInitDecompress();
            int w = 0, h = 0, sub = 0, space = 0;
            ASSERT_EQ(tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &sub, &space), 0);
            EXPECT_EQ(w, 600);
            EXPECT_EQ(h, 400);
            EXPECT_EQ(space, k.colourSpace);
            // Colour sides are decoded to grey as well, so all three kinds can be compared with
            // the same grey page. The pitch of 0 passed below means rows without padding, which
            // fits this buffer.
            std::vector<unsigned char> grey(size_t(w) * h);
            ASSERT_EQ(tjDecompress2(tj, bytes.data(), bytes.size(), grey.data(), w, 0, h, TJPF_GRAY, 0), 0);
            tjDestroy(tj);
            double diff = 0;
            // Counts middle greys, 65 to 191. A black and white side may still have some, since
            // JPEG blurs hard edges, but fewer than one pixel in fifty: 4800 of the 240000 here.
            size_t between = 0;
            for (size_t i = 0; i < grey.size(); ++i) {
                diff += std::abs(int(grey[i]) - int(p->grey[i]));
                between += grey[i] > 64 && grey[i] < 192;
            }
            EXPECT_LT(diff / grey.size(), k.meanDiff);
            if (k.kind == SideKind::BlackWhite) {
                EXPECT_LT(between, grey.size() / 50) << "ink or paper only";
            }
        }
    EXPECT_EQ(sideKindFromName("grey"), SideKind::Grey);
    EXPECT_EQ(sideKindFromName("bw"), SideKind::BlackWhite);
    EXPECT_FALSE(sideKindFromName("cmyk"));
    std::string err;
    // A page without pixels is refused, and so is a path in a folder that does not exist; the
    // writer is not expected to create the folder.
    EXPECT_FALSE(writeJpeg(Page{}, dir + "/none.jpg", 90, &err));
    EXPECT_FALSE(writeJpeg(*page, dir + "/missing/side.jpg", 90, &err));
    EXPECT_NE(err.find("missing"), std::string::npos);
}

TEST(Sheet, ShadowAlongTheLeadingAndTrailingEdges) {
    SheetLayout layout;
    layout.size = kCard;
    layout.dpi = 300;
    layout.shadowMm = 0.5;
    auto sheet = renderSheet(layout);
    ASSERT_TRUE(sheet.has_value());
    // Coordinates are cut down to whole pixels, not rounded, and there is no bounds check: callers
    // must stay inside the image.
    auto at = [&](double x, double y) { return sheet->grey[size_t(y) * sheet->width + size_t(x)]; };
    const auto& [ul, dl, dr, ur] = sheet->corners;
    // At 300 dpi a millimetre is about 11.8 px, so the 0.5 mm shadow is about 5.9 px deep. The
    // samples at 0.25 mm fall in its middle, and the one at 1.5 mm falls well outside it, on the
    // backing.
    const double mx = (ul[0] + ur[0]) / 2, px = 300 / 25.4;
    EXPECT_EQ(at(mx, ul[1] - 0.25 * px), 40); // above the leading edge
    EXPECT_EQ(at(mx, dl[1] + 0.25 * px), 40); // below the trailing edge
    EXPECT_NEAR(at(mx, ul[1] - 1.5 * px), 110, 4);
    EXPECT_NEAR(at(ul[0] - 0.25 * px, (ul[1] + dl[1]) / 2), 110, 4); // none along the sides
}

TEST(Sheet, CornersAngleAndBacking) {
    struct Case {
        SheetSize size;
        int dpi;
        double angle;
    } cases[] = {{kCard, 200, 0}, {kA5, 300, 2.5}, {kCard, 600, -5}, {kReceipt, 200, 0.7}, {kA4, 200, -0.7}};
    for (const Case& c : cases) {
        SheetLayout layout;
        layout.size = c.size;
        layout.dpi = c.dpi;
        layout.angleDeg = c.angle;
        layout.streaks = 2;
        auto sheet = renderSheet(layout);
        ASSERT_TRUE(sheet.has_value());
        const auto& [ul, dl, dr, ur] = sheet->corners;
        // The corners are kept as fractions of a pixel, so side lengths can be checked to 1e-6 at
        // any angle; rounding them to pixels would break this.
        const double pxPerMm = c.dpi / 25.4;
        EXPECT_NEAR(std::hypot(ur[0] - ul[0], ur[1] - ul[1]), c.size.widthMm * pxPerMm, 1e-6);
        EXPECT_NEAR(std::hypot(dl[0] - ul[0], dl[1] - ul[1]), c.size.heightMm * pxPerMm, 1e-6);
        // Clockwise on screen: the top edge descends to the right for a positive angle.
        EXPECT_NEAR(std::atan2(ur[1] - ul[1], ur[0] - ul[0]) * 180 / std::acos(-1.0), c.angle, 1e-9);
        auto at = [&](double x, double y) { return sheet->grey[size_t(y) * sheet->width + size_t(x)]; };
        // Inside the sheet near its corners: sheet grey; at the image corners: backing.
        const double mx = (ul[0] + dr[0]) / 2, my = (ul[1] + dr[1]) / 2;
        // Each sample moves 5 percent of the way from a corner to the centre, which keeps it off
        // the blended edge of a turned sheet.
        for (const auto& corner : sheet->corners) {
            const double x = corner[0] + (mx - corner[0]) * 0.05, y = corner[1] + (my - corner[1]) * 0.05;
            // A streak is drawn over the sheet, so a sample that falls in a streak's column cannot
            // show the sheet's grey and is left out.
            bool streak = false;
            for (int col : sheet->streakColumns)
                streak |= col == int(x);
            if (!streak) {
                EXPECT_EQ(at(x, y), 245);
            }
        }
        EXPECT_NEAR(at(1, 1), 110, 4);
        EXPECT_NEAR(at(sheet->width - 2, sheet->height - 2), 110, 4);
        ASSERT_EQ(sheet->streakColumns.size(), 2u);
        for (int col : sheet->streakColumns)
            EXPECT_EQ(at(col, sheet->height / 2), 40);
    }
    SheetLayout bad;
    bad.shadowMm = 13; // wider than the margin
    std::string error;
    EXPECT_FALSE(renderSheet(bad, &error).has_value());
    // The shadow goes back to zero so that the angle alone is the reason for the second refusal.
    bad.shadowMm = 0;
    bad.angleDeg = 90;
    EXPECT_FALSE(renderSheet(bad, &error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(Sheet, FedSheetMeetsTheSensor) {
    // The sign of the angle decides which upper corner leads; the distance at the sensor's column
    // must come out the same either way.
    for (double angle : {-2.5, 0.0, 0.7}) {
        SheetLayout layout;
        layout.size = kA5;
        layout.dpi = 200;
        layout.angleDeg = angle;
        auto sheet = renderFedSheet(layout, 118.4, 6.3);
        ASSERT_TRUE(sheet.has_value());
        const auto& ul = sheet->corners[0];
        const auto& ur = sheet->corners[3];
        const double px = 200 / 25.4, col = 118.4 * px;
        // Finds the height of the top edge at the column by going along the straight line between
        // the two upper corners. The column lies at 118.4 * 200 / 25.4, about 932 px, and the edge
        // must be there at about 49.6 px, within 0.05 mm or 0.4 px.
        EXPECT_NEAR(ul[1] + (ur[1] - ul[1]) * (col - ul[0]) / (ur[0] - ul[0]), 6.3 * px, 0.05 * px) << angle;
    }
    // A card does not reach the column: the layout's margin stays.
    SheetLayout card;
    card.size = kCard;
    auto sheet = renderFedSheet(card, 118.4, 6.3);
    ASSERT_TRUE(sheet.has_value());
    // The higher of the two upper corners lies 12 mm from the top of the image.
    EXPECT_NEAR(std::min(sheet->corners[0][1], sheet->corners[3][1]), 12 * card.dpi / 25.4, 1);
}

TEST(PageGen, ScriptsFromWordListsRightToLeftFlushRight) {
    struct Case {
        Script script;
        const char* name;
        uint32_t first, last; // the script's block
    } cases[] = {{Script::Cyrillic, "cyrillic", 0x0400, 0x04FF},
                 {Script::Korean, "korean", 0xAC00, 0xD7A3},
                 {Script::Arabic, "arabic", 0x0600, 0x06FF},
                 {Script::Thai, "thai", 0x0E00, 0x0E7F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scriptFromName(c.name), c.script);
        PageLayout layout;
        layout.script = c.script;
        layout.seed = 3;
        auto page = render(layout);
        ASSERT_TRUE(page);
        ASSERT_GT(page->lines.size(), 10u);
        EXPECT_NE(page->truthJson().find(std::string("\"script\": \"") + c.name + "\""), std::string::npos);
        // Lines are set from one margin and end short of the other by different amounts.
        const int margin = static_cast<int>(layout.marginInch * layout.dpi);
        std::set<int> flush, ragged;
        for (const LineTruth& l : page->lines) {
            const bool rtl = c.script == Script::Arabic;
            // Distance of the line's starting edge from its margin, measured from the right for
            // Arabic. With a width of 1240, a margin of 150 and a right edge at 1088 it is 2.
            const double start = rtl ? page->width - margin - l.corners[1][0] : l.corners[0][0] - margin;
            EXPECT_LT(std::abs(start), 8.0) << l.text;
            // Starts are sorted into steps of 4 px. Values within 8 px of the margin fall into -1,
            // 0 or 1, hence the limit of three below.
            flush.insert(static_cast<int>(start / 4));
            // The far ends are sorted into steps of 20 px. At least four different steps show that
            // lines are not stretched to full width.
            ragged.insert(static_cast<int>((rtl ? l.corners[0][0] : l.corners[1][0]) / 20));
            EXPECT_LT(l.corners[1][0], page->width - margin + 8);
            EXPECT_GT(l.corners[0][0], margin - 8);
        }
        EXPECT_LE(flush.size(), 3u);
        EXPECT_GE(ragged.size(), 4u);
        // The same seed gives the same page; the text is the script's own.
        EXPECT_EQ(render(layout)->grey, page->grey);
        // Only blanks and the script's own block may appear, so digits or Latin punctuation in a
        // word list would fail here.
        for (uint32_t cp : decodeUtf8(page->lines[0].text))
            EXPECT_TRUE(cp == ' ' || (cp >= c.first && cp <= c.last)) << cp;
    }
    PageLayout vertical;
    vertical.vertical = true;
    for (Script s : {Script::Arabic, Script::Thai}) {
        vertical.script = s;
        std::string error;
        EXPECT_FALSE(render(vertical, &error));
        EXPECT_NE(error.find("rows only"), std::string::npos) << error;
    }
    vertical.script = Script::Korean;
    auto column = render(vertical);
    ASSERT_TRUE(column);
    // The one line checked must be more than twice as tall as it is wide, which shows that Korean
    // is really set in a column and not merely accepted.
    EXPECT_GT(column->lines[0].corners[2][1] - column->lines[0].corners[0][1],
              2 * (column->lines[0].corners[2][0] - column->lines[0].corners[0][0]));
}

TEST(PageGen, ArabicIsJoinedAndReversedThaiMarksStack) {
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    auto shaped = [&](const std::string& font, const std::string& text, const char* script, const char* lang,
                      bool rtl, std::vector<unsigned>& nominal) {
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Face(lib, font.c_str(), 0, &face), 0);
        // The size is given in 1/64 point, and a width of 0 means the same as the height. 12
        // points at 150 dpi make 25 px per em, the scale behind the advance limits below.
        FT_Set_Char_Size(face, 0, 12 * 64, 150, 150);
        auto glyphs = shapeHorizontally(face, text, script, lang, rtl);
        // Notes the glyph the font gives each character without shaping: places 0 to 2 are the
        // Arabic letters, 3 to 5 the Thai ones. This has to happen before the face is closed.
        nominal.clear();
        for (uint32_t cp : {0x0633u, 0x0637u, 0x0631u, 0x0E17u, 0x0E35u, 0x0E48u})
            nominal.push_back(FT_Get_Char_Index(face, cp));
        FT_Done_Face(face);
        return glyphs;
    };
    std::vector<unsigned> nominal;
    // سطر: seen, tah, reh. Set right to left, the reh comes first on the page; seen and tah take their
    // joining forms, reh its final form.
    auto arabic = shaped(defaultFont(Script::Arabic), "\u0633\u0637\u0631", "Arab", "ar", true, nominal);
    ASSERT_EQ(arabic.size(), 3u);
    // Glyphs come in page order from the left, so the seen, first in the text, is last here. An
    // index unlike the unshaped one means that a joining form was chosen.
    EXPECT_NE(arabic[2].index, nominal[0]);
    EXPECT_NE(arabic[1].index, nominal[1]);
    EXPECT_NE(arabic[0].index, nominal[0]);
    EXPECT_GT(shapedWidth(arabic), 10.0);
    // ที่: tho thahan, sara ii and mai ek above it: the marks take no room along the row, and the tone
    // mark sits above the vowel.
    auto thai = shaped(defaultFont(Script::Thai), "\u0E17\u0E35\u0E48", "Thai", "th", false, nominal);
    ASSERT_EQ(thai.size(), 3u);
    EXPECT_GT(thai[0].advance, 5.0);
    EXPECT_EQ(thai[1].advance, 0.0);
    EXPECT_EQ(thai[2].advance, 0.0);
    EXPECT_TRUE(thai[2].originY != 0.0 || thai[2].index != nominal[5]); // lifted, or a raised form
    FT_Done_FreeType(lib);
}

TEST(PageGen, ChinesePagesCarryRunningChinese) {
    PageLayout layout;
    layout.script = Script::Cjk;
    layout.cjkText = CjkText::Chinese;
    layout.lineCount = 4;
    auto page = render(layout);
    ASSERT_TRUE(page);
    std::string all;
    // Lines are joined without a separator, as a sentence may run on from one line to the next.
    for (const auto& l : page->lines)
        all += l.text;
    EXPECT_NE(all.find("\u3002"), std::string::npos); // sentences end with a full stop
    EXPECT_EQ(all.find("\u306E"), std::string::npos); // no kana
}

TEST(PageGen, ScribblesAreOneStrokeEachInTheirOwnBoxes) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        ScribbleLayout layout;
        layout.count = 9;
        layout.markHeightPx = 70;
        layout.seed = seed;
        const auto row = renderScribbles(layout);
        ASSERT_TRUE(row);
        const Page& p = row->page;
        ASSERT_EQ(row->boxes.size(), 9u);
        auto ink = [&](int x, int y) { return p.grey[size_t(y) * size_t(p.width) + size_t(x)] < 128; };
        // Sums the ink of all boxes for comparison with the whole page. As the boxes share no
        // column, equal sums mean that no ink lies outside them.
        long inkInBoxes = 0;
        for (size_t i = 0; i < row->boxes.size(); ++i) {
            const auto& b = row->boxes[i];
            ASSERT_LE(b[0], b[2]);
            // Box edges are inclusive, so the left edge must be strictly greater than the previous
            // right edge.
            if (i > 0) EXPECT_GT(b[0], row->boxes[i - 1][2]) << "mark " << i << " overlaps the previous one";
            // Flood the first ink pixel of the box: one stroke reaches all the box's ink.
            std::vector<uint8_t> seen(p.grey.size(), 0);
            std::vector<std::pair<int, int>> stack;
            long total = 0, reached = 0;
            // Counts the ink in the box and, at the first ink pixel alone, starts the flood: total
            // is raised after the comparison, so it equals 0 just once.
            for (int y = b[1]; y <= b[3]; ++y)
                for (int x = b[0]; x <= b[2]; ++x)
                    if (ink(x, y) && total++ == 0) {
                        stack.push_back({x, y});
                        seen[size_t(y) * size_t(p.width) + size_t(x)] = 1;
                    }
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                ++reached;
                // Diagonal neighbours count as joined, so a thin slanting stroke stays in one
                // piece.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        // The box limits are tested before the pixel is read, which keeps the
                        // flood inside this mark and the index inside the page.
                        if (nx < b[0] || ny < b[1] || nx > b[2] || ny > b[3] || !ink(nx, ny)) continue;
                        // A pixel is marked when it is pushed, not when it is taken off, so it
                        // enters the stack once and reached cannot exceed total.
                        uint8_t& s = seen[size_t(ny) * size_t(p.width) + size_t(nx)];
                        if (!s) s = 1, stack.push_back({nx, ny});
                    }
            }
            EXPECT_EQ(reached, total) << "mark " << i;
            inkInBoxes += total;
        }
        EXPECT_EQ(inkInBoxes, inkPixels(p));
    }
    ScribbleLayout bad;
    bad.count = 0;
    std::string error;
    EXPECT_FALSE(renderScribbles(bad, &error));
    EXPECT_FALSE(error.empty());
}

#include "qv/pagegen/ColourPage.h"

// Colour pages: ink and ground mixed by glyph coverage, the mask where coverage reaches one half, and
// the DIB rows in either order.
TEST(PageGen, ColourPagesCarryTheirInkMask) {
    ColourPageLayout layout;
    layout.widthPx = 600;
    layout.heightPx = 300;
    // Ink and ground differ most in green, 10 against 240. Half coverage gives (10 + 240) / 2 =
    // 125, so green alone tells on which side of the mask a pixel belongs; both branches accept
    // 125 itself.
    layout.ink = {200, 10, 20};
    layout.ground = {240, 240, 200};
    std::string err;
    const auto page = renderColourPage(layout, &err);
    ASSERT_TRUE(page) << err;
    ASSERT_GT(page->inkPixels(), 200);
    for (size_t i = 0; i < page->mask.size(); ++i) {
        const uint8_t* p = &page->rgb[3 * i];
        if (page->mask[i]) {
            EXPECT_LE(p[1], 125) << i; // at least half ink
        } else {
            EXPECT_GE(p[1], 125) << i;
        }
    }
    const auto top = dib24Rows(*page), bottom = dib24Rows(*page, true);
    // DIB rows are padded to a multiple of 4 bytes. A width of 600 gives 1800, which needs no
    // padding; 601 would give 1803 and be raised to 1804.
    const size_t stride = (size_t(page->width) * 3 + 3) & ~size_t{3};
    ASSERT_EQ(top.size(), stride * page->height);
    EXPECT_EQ(top[0], page->rgb[2]); // blue first
    // With the flag set the last row comes first, so the first byte is the blue of that row's
    // first pixel: 299 * 600 * 3 + 2.
    EXPECT_EQ(bottom[0], page->rgb[(size_t(page->height - 1) * page->width) * 3 + 2]);
    // Noise and blur must change the colours but leave the mask as it was, so the mask has to come
    // from the clean glyph coverage and not from the finished pixels.
    layout.noise = 5;
    layout.blurSigma = 0.7;
    const auto noisy = renderColourPage(layout, &err);
    ASSERT_TRUE(noisy);
    EXPECT_EQ(noisy->mask, page->mask);
    EXPECT_NE(noisy->rgb, page->rgb);
}
