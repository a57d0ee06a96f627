// The printed-type table the engine is built with, over the font that the dictionary generator and
// the table generator both hold out (IPAex Mincho): every code of the full set drawn at three of
// nine sizes (10, 12 and 14 points at 200, 300 and 400 dpi, in turn by code) and read with the
// engine over the set the table was measured on, as the text-block pass reads a seed. And scribbles
// of seeds the table generator does not read, which the table keeps from passing for print.
#include "regions/ryouiki/PrintedType.h"
#include "Render.h"

#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace qv::recogdic;

TEST(PrintedTypeTable, HeldOutFontReadsAsPrintedType) {
    ASSERT_NE(distance_scale, 1000) << "the engine holds no table measured on its set";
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
    // held-out font lies further off (a fifth to a third at 10 points and 200 dpi), which the fixed
    // thresholds of the codes without a row take in.
    EXPECT_GE(printed * 100, renders * 97);
    EXPECT_GE((printed + band) * 100, renders * 98);
}

// The engine meets the rows and the fixed thresholds with its distances in the table's units: with
// this set print reads at about 300 and scribbles from about 1300, which against the kanji band's
// fixed thresholds (1374, 1553) would be print within the band.
TEST(PrintedTypeTable, DistancesAreReadInTheTablesUnits) {
    DistanceRow key{};
    key.code = 0x889F;
    while (key.code < 0x9872 && std::bsearch(&key, distance_distribution, size_t(distance_distribution_count),
                                             sizeof(DistanceRow), dd_code_compare))
        ++key.code;
    ASSERT_LT(key.code, 0x9872) << "every first-level kanji has a row";
    const uint32_t print = 320, scribble = 1400;
    ASSERT_EQ(dd_is_katsuji_in(nullptr, 0, key.code, scribble), -1);
    EXPECT_EQ(dd_is_katsuji(key.code, scribble), 0) << "scale " << distance_scale;
    EXPECT_EQ(dd_is_katsuji(key.code, print), 1) << "scale " << distance_scale;
    EXPECT_EQ(dd_is_katsuji(key.code, scribble),
              dd_check_katsuji_general(dd_scale_distance(scribble, distance_scale), key));
}

// Random-walk marks read one at a time, as the hand-written check reads a line of one mark (printed
// when within the band) and a line of several (printed when one is printed type): the table, its
// units and its rows, turns away most of what the fixed thresholds alone would pass at the
// recogniser's own distances.
TEST(PrintedTypeTable, ScribblesDoNotReadAsPrintedType) {
    ASSERT_TRUE(startEngine(GLYPHREAD_DIC_DIR));
    VUMOOCR_CAND cands[10];
    long marks = 0, inBand = 0, printed = 0, inBandFixed = 0, printedFixed = 0;
    for (int dpi : {200, 300, 400})
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            qv::pagegen::ScribbleLayout layout;
            layout.dpi = dpi;
            layout.count = 20;
            layout.markHeightPx = dpi / 5;
            layout.seed = seed;
            std::string error;
            const auto row = qv::pagegen::renderScribbles(layout, &error);
            ASSERT_TRUE(row) << error;
            int rowBytes = 0;
            const std::vector<uint8_t> bits = row->page.bits(&rowBytes);
            for (const auto& box : row->boxes) {
                Ink ink;
                ink.width = box[2] - box[0] + 1;
                ink.height = box[3] - box[1] + 1;
                const int inkBytes = (ink.width + 7) / 8;
                ink.bits.assign(size_t(inkBytes) * size_t(ink.height), 0);
                for (int y = 0; y < ink.height; ++y)
                    for (int x = 0; x < ink.width; ++x) {
                        const int px = box[0] + x, py = box[1] + y;
                        if (bits[size_t(py) * size_t(rowBytes) + size_t(px / 8)] & (0x80 >> (px % 8)))
                            ink.bits[size_t(y) * size_t(inkBytes) + size_t(x / 8)] |=
                                uint8_t(0x80 >> (x % 8));
                    }
                if (!readInk(ink, dpi, cands)) continue;
                ++marks;
                const int verdict = dd_is_katsuji(cands[0].code, cands[0].distance);
                const int fixed = dd_is_katsuji_in(nullptr, 0, cands[0].code, cands[0].distance);
                inBand += verdict != 0;
                printed += verdict == 1;
                inBandFixed += fixed != 0;
                printedFixed += fixed == 1;
            }
        }
    vumo_ocr_end();
    std::printf(
        "scribbles: %ld marks, within the printed band %ld (fixed thresholds alone %ld), printed type "
        "%ld (%ld)\n",
        marks, inBand, inBandFixed, printed, printedFixed);
    ASSERT_GT(marks, 2000);
    EXPECT_LE(inBand * 100, marks * 8);
    EXPECT_LE(printed * 100, marks * 3);
    EXPECT_LE(inBand * 2, inBandFixed);
    EXPECT_LE(printed * 2, printedFixed);
}

} // namespace
