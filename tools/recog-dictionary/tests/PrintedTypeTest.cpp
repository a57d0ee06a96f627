// The printed-type table the engine is built with, over the font that the dictionary generator and
// the table generator both hold out (IPAex Mincho): every code of the full set drawn at three of the
// table's nine sizes (10, 12 and 14 points at 200, 300 and 400 dpi, in turn by code) and read with
// the engine over the set the table was measured on, as the text-block pass reads a seed.
#include "regions/ryouiki/PrintedType.h"
#include "Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace qv::recogdic;

TEST(PrintedTypeTable, HeldOutFontReadsAsPrintedType) {
    ASSERT_GT(distance_distribution_count, 1000) << "the engine holds no measured table";
    ASSERT_LE(distance_distribution_count, DISTANCE_TABLE_MAX_ROWS);
    ASSERT_TRUE(startEngine(GLYPHREAD_DIC_DIR));
    const Font* heldOut = nullptr;
    for (const Font& f : fonts())
        if (f.heldOut) heldOut = &f;
    ASSERT_NE(heldOut, nullptr);
    std::ifstream in(heldOut->path, std::ios::binary);
    ASSERT_TRUE(in) << heldOut->path;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = openFace(lib, bytes);
    ASSERT_NE(face, nullptr);
    struct Size {
        int pt, dpi;
        long renders = 0, printed = 0, band = 0, right = 0;
    } sizes[9] = {{10, 200}, {12, 200}, {14, 200}, {10, 300}, {12, 300},
                  {14, 300}, {10, 400}, {12, 400}, {14, 400}};
    const std::vector<Code> codes = codeSet("full");
    VUMOOCR_CAND cands[10];
    for (size_t i = 0; i < codes.size(); ++i) {
        const Code& c = codes[i];
        for (size_t k = 0; k < 3; ++k) {
            Size& s = sizes[(i + 3 * k) % 9];
            const int em = int(std::lround(s.pt * s.dpi / 72.0));
            Ink ink;
            if (!renderInk(face, c.unicode, c.mark, c.block == kSymbolT, em, Placement{}, ink)) continue;
            ++s.renders;
            if (!readInk(ink, s.dpi, cands)) continue;
            const int verdict = dd_is_katsuji(cands[0].code, cands[0].distance);
            s.printed += verdict == 1;
            s.band += verdict == -1;
            s.right += cands[0].code == c.code || cands[0].code == widthTwin(c.code);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    vumo_ocr_end();
    long renders = 0, printed = 0, band = 0;
    for (const Size& s : sizes) {
        std::printf(
            "held-out font at %d pt, %d dpi: %ld renders, printed type %.2f %%, within the band %.2f %%, "
            "first candidate right %.2f %%\n",
            s.pt, s.dpi, s.renders, 100.0 * double(s.printed) / double(s.renders),
            100.0 * double(s.band) / double(s.renders), 100.0 * double(s.right) / double(s.renders));
        renders += s.renders;
        printed += s.printed;
        band += s.band;
    }
    std::printf(
        "held-out font over %zu codes and %d rows: %ld renders, printed type %.2f %% (within the band "
        "%.2f %%)\n",
        codes.size(), distance_distribution_count, renders, 100.0 * double(printed) / double(renders),
        100.0 * double(band) / double(renders));
    ASSERT_GT(renders, long(codes.size()) * 2);
    // The table's thresholds are the 97.5th percentiles of the training fonts' own distances; the
    // held-out font lies further off at the small sizes (10 points at 200 dpi most), so that it
    // falls short of 97 % printed type. These bounds hold what it reaches.
    EXPECT_GE(printed * 100, renders * 88);
    EXPECT_GE((printed + band) * 100, renders * 94);
}

} // namespace
