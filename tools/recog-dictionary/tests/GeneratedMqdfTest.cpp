// The generated set's MQDF eigenspace as the engine loads it: after the engine's initialisation
// vumo_ocr_init_mqdf takes it, one-character recognition then refines its candidates with it and
// still reads the test sentence; a cut-short copy is refused and the engine reads on without it.
#include "TestSentence.h"
#include "glyphread/VumoOcr.h"
#include "qv/testing/TestEnv.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using qv::recogdic::testing::Char;
using qv::recogdic::testing::kSentence;
using qv::recogdic::testing::readRight;

// One glyph on a white 1-bit page at 300 dpi; the image record's area is its ink box widened by 2
// pixels.
struct Page {
    std::vector<uint8_t> bits;
    VUMOOCR_IMAGE image{};
};

bool renderPage(FT_Face face, char32_t u, int em, Page& page) {
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(em))) return false;
    const FT_UInt glyph = FT_Get_Char_Index(face, u);
    if (!glyph || FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    constexpr int kMargin = 16;
    const int w = int(bm.width) + 2 * kMargin, h = int(bm.rows) + 2 * kMargin;
    const int rowBytes = (w + 7) / 8;
    page.bits.assign(size_t(rowBytes) * size_t(h), 0);
    int x1 = w, y1 = h, x2 = -1, y2 = -1;
    for (int y = 0; y < int(bm.rows); ++y)
        for (int x = 0; x < int(bm.width); ++x)
            if (bm.buffer[y * bm.pitch + x] >= 128) {
                const int px = x + kMargin, py = y + kMargin;
                page.bits[size_t(py) * size_t(rowBytes) + size_t(px / 8)] |= uint8_t(0x80 >> (px % 8));
                x1 = std::min(x1, px), y1 = std::min(y1, py), x2 = std::max(x2, px), y2 = std::max(y2, py);
            }
    if (x2 < 0) return false;
    page.image = VUMOOCR_IMAGE{};
    page.image.resolution = 300;
    page.image.rowBytes = uint16_t(rowBytes);
    page.image.rows = uint16_t(h);
    page.image.bits = page.bits.data();
    page.image.area = {uint16_t(x1 - 2), uint16_t(y1 - 2), uint16_t(x2 + 2), uint16_t(y2 + 2)};
    return true;
}

std::string dictionaryFile(const char* name) {
    return std::string(GLYPHREAD_DIC_DIR) + "/" + name;
}

class GeneratedMqdf : public ::testing::Test {
protected:
    void SetUp() override {
        const char* names[8] = {"evec.bin",  "dist.bin",    "basic.dic", "basic.kanri",
                                "user1.dic", "user1.kanri", "user2.dic", "user2.kanri"};
        for (int i = 0; i < 8; ++i)
            paths[i] = dictionaryFile(names[i]);
        ASSERT_EQ(vumo_ocr_init(0, {paths[0].c_str(), paths[1].c_str(), paths[2].c_str(), paths[3].c_str(),
                                    paths[4].c_str(), paths[5].c_str(), paths[6].c_str(), paths[7].c_str(),
                                    nullptr, nullptr}),
                  0u);
        ASSERT_EQ(FT_Init_FreeType(&lib), 0);
        ASSERT_EQ(FT_New_Face(lib, "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf", 0, &face), 0);
    }
    void TearDown() override {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
        vumo_ocr_end();
    }

    // Reads the sentence at several sizes through the engine's one-character entry with its default
    // matching settings (the refinement on); returns the first candidates' distances.
    std::vector<uint16_t> readSentence() {
        std::vector<uint16_t> distances;
        for (int em : {24, 32, 48})
            for (const Char& c : kSentence) {
                SCOPED_TRACE(std::to_string(em) + " px, code " + std::to_string(c.sjis));
                Page page;
                EXPECT_TRUE(renderPage(face, c.unicode, em, page));
                VUMOOCR_CAND cands[10] = {};
                VUMOOCR_ONECHAR result{10, cands, 0, {}, {}};
                const VUMOOCR_PARAM param{0, 0x0009FFFF, 0, nullptr}; // every category, filtered matching
                EXPECT_EQ(vumo_ocr_char(nullptr, &result, page.image, param), 0u);
                EXPECT_TRUE(readRight(cands[0].code, c)) << "read as " << cands[0].code;
                distances.push_back(cands[0].distance);
            }
        return distances;
    }

    std::string paths[8];
    const std::string mqdf = dictionaryFile("mqdf.bin");
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
};

TEST_F(GeneratedMqdf, LoadedEigenspaceRefinesTheCandidatesAndReadsTheSentence) {
    const std::vector<uint16_t> detail = readSentence();
    ASSERT_EQ(vumo_ocr_init_mqdf(mqdf.c_str()), 0u);
    // The refined candidates carry MQDF distances, not the detail distances.
    EXPECT_NE(readSentence(), detail);
}

TEST_F(GeneratedMqdf, CutShortCopyIsRefusedAndTheEngineReadsWithoutIt) {
    const std::vector<uint16_t> detail = readSentence();
    std::ifstream in(mqdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    const std::string cut = qv::testing::makeTempDir("mqdf") + "/mqdf.bin";
    // Ends inside the default class's eigenvectors.
    std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() - 100));
    ASSERT_EQ(vumo_ocr_init_mqdf(mqdf.c_str()), 0u);
    EXPECT_EQ(vumo_ocr_init_mqdf(cut.c_str()), 0x20006u);
    // The refused file leaves no eigenspace (not the one loaded before): detail distances again.
    EXPECT_EQ(readSentence(), detail);
}

} // namespace
