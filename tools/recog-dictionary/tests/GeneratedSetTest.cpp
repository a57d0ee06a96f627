// The generated dictionary set as the engine uses it: loaded by the engine's loader, it classifies
// renders of a sentence in a font it was not made from, and in one it was made from, at several sizes.
#include "TestSentence.h"
#include "codes/CodeTables.h"
#include "dict/DictionarySet.h"
#include "feature/Feature.h"
#include "match/Match.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qv::recogdic::testing::Char;
using qv::recogdic::testing::kSentence;
using qv::recogdic::testing::readRight;

struct Feature {
    std::array<uint8_t, kFeatureLength> detail{};
    std::array<uint8_t, kCoarseLength> coarse{};
};

// The glyph of u, or its vertical form as vertical setting gives it.
FT_UInt glyphOf(FT_Face face, char32_t u, bool vertical) {
    if (!vertical) return FT_Get_Char_Index(face, u);
    hb_font_t* font = hb_ft_font_create_referenced(face);
    hb_buffer_t* buffer = hb_buffer_create();
    const uint32_t text[1] = {uint32_t(u)};
    hb_buffer_add_utf32(buffer, text, 1, 0, 1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_script(buffer, HB_SCRIPT_HAN);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const FT_UInt glyph = count == 1 ? info[0].codepoint : 0;
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    return glyph;
}

bool render(FT_Face face, char32_t u, int em, const RecogDictionarySet* set, Feature& out,
            bool vertical = false) {
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(em))) return false;
    const FT_UInt glyph = glyphOf(face, u, vertical);
    if (!glyph || FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    const int w = int(bm.width), h = int(bm.rows);
    if (w == 0 || h == 0) return false;
    const int rowBytes = (w + 7) / 8;
    std::vector<uint8_t> bits(size_t(rowBytes) * h, 0);
    int x1 = w, y1 = h, x2 = -1, y2 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bm.buffer[y * bm.pitch + x] >= 128) {
                bits[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
    if (x2 < 0) return false;
    const CharImage image{bits.data(), w, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2)};
    NORM_PATTERN pattern{};
    int32_t status = 0;
    if (seikika(&image, &pattern, em, 0, &status) != 0) return false;
    CharFeature f{kFeatureLength, out.detail.data()}, c{0, out.coarse.data()};
    if (feat_extract(&pattern, &f) != 0) return false;
    reduction(&f, &c, set);
    return true;
}

class GeneratedSet : public ::testing::Test {
protected:
    void SetUp() override {
        set = static_cast<RecogDictionarySet*>(std::calloc(1, sizeof(RecogDictionarySet)));
        static const char* names[8] = {"evec.bin",  "dist.bin",    "basic.dic", "basic.kanri",
                                       "user1.dic", "user1.kanri", "user2.dic", "user2.kanri"};
        for (int i = 0; i < 8; ++i) {
            paths[i] = std::string(GLYPHREAD_DIC_DIR) + "/" + names[i];
            cpaths[i] = paths[i].c_str();
        }
        ASSERT_EQ(jisyo_init_11(cpaths, 7, set), 0);
        ASSERT_EQ(MatchWork_Init(&work, set), 0);
        // Category word of a single-character request: every category and "KANJI2".
        ctx = MatchContext{set, &work, 7, 0, 0x3009FFFF, 0, 1, nullptr};
        ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    }
    void TearDown() override {
        MatchWork_End(&work);
        releaseRecogDictionarySet(set);
        std::free(set);
        FT_Done_FreeType(lib);
    }

    // Classifies the sentence at several sizes; returns how many renders came out right.
    int readFont(const char* path, const MatchParam& param, bool expectAll) {
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Face(lib, path, 0, &face), 0) << path;
        if (!face) return 0;
        int right = 0;
        for (int em : {20, 32, 44, 64}) {
            for (const Char& c : kSentence) {
                SCOPED_TRACE(std::string(path) + " " + std::to_string(em) + " px, code " +
                             std::to_string(c.sjis));
                Feature f;
                EXPECT_TRUE(render(face, c.unicode, em, set, f));
                CharCandidate cands[70];
                CandidateList list{0, cands};
                EXPECT_EQ(match_new(f.detail.data(), reinterpret_cast<const int8_t*>(f.coarse.data()), &list,
                                    nullptr, 10, &param, nullptr, &ctx),
                          0);
                const bool ok = list.count > 0 && readRight(cands[0].code, c);
                if (expectAll) {
                    EXPECT_TRUE(ok) << "read as " << cands[0].code;
                }
                right += ok;
            }
        }
        FT_Done_Face(face);
        return right;
    }

    RecogDictionarySet* set = nullptr;
    std::string paths[8];
    const char* cpaths[8] = {};
    MatchWork work{};
    MatchContext ctx{};
    FT_Library lib = nullptr;
};

constexpr const char* kHeldOutFont = "/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf";
constexpr const char* kTrainingFont = "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf";

constexpr int kRenders = 4 * 11;

// Every render of a font the set was made from is read right; of the held-out font at least 95 %
// (thin mincho hairlines at 20 pixels are the known misses).
TEST_F(GeneratedSet, DetailOnlyMatchingReadsTheSentence) {
    readFont(kTrainingFont, MatchParam{0, 0, 1, 0, 0}, true);
    EXPECT_GE(readFont(kHeldOutFont, MatchParam{0, 0, 1, 0, 0}, false), kRenders * 95 / 100);
}

TEST_F(GeneratedSet, FilteredMatchingReadsTheSentence) {
    readFont(kTrainingFont, MatchParam{1, 1, 0, 0, 0}, true);
    EXPECT_GE(readFont(kHeldOutFont, MatchParam{1, 1, 0, 0, 0}, false), kRenders * 95 / 100);
}

// The eigenspace has a class for the code of every entry and the default class (code 0) last; with
// the engine's default refinement (10 candidates, their number following the gap between the two
// best) the sentence is read as well as without it.
TEST_F(GeneratedSet, MqdfRefinementReadsTheSentence) {
    ASSERT_EQ(read_eigenspace_MQDF((std::string(GLYPHREAD_DIC_DIR) + "/mqdf.bin").c_str(), &set->mqdf), 0);
    const MqdfEigenspace& space = set->mqdf;
    ASSERT_GT(space.classCount, 1);
    EXPECT_EQ(space.classes[space.classCount - 1].code, 0);
    for (uint32_t e = 0; e < dictionaryEntryCount(*set); ++e)
        EXPECT_NE(space.byCode[set->codes[e]], nullptr) << "code " << set->codes[e];
    const MatchParam refined{1, 1, 0, 10, 1};
    readFont(kTrainingFont, refined, true);
    EXPECT_GE(readFont(kHeldOutFont, refined, false), kRenders * 95 / 100);
}

// Right when the first candidate is the vertical form itself or one that no shape tells apart from
// it: another vertical form whose horizontal character has the same reading key (the vertical forms of
// the prolonged sound mark, the low line, the hyphen and the minus sign are all one upright bar after
// normalisation), or, for the prolonged sound mark, the full-width letters l and I, which gothic fonts
// draw as the same single upright stroke (both are read in vertical lines too). Never a code of
// horizontal lines only.
bool verticalFormRight(uint16_t read, uint16_t expected) {
    if (read == expected) return true;
    constexpr uint16_t kVerticalProlongedSound = 0x2E27, kFullWidthSmallL = 0x828C,
                       kFullWidthCapitalI = 0x8268;
    if (expected == kVerticalProlongedSound && (read == kFullWidthSmallL || read == kFullWidthCapitalI))
        return true;
    const uint16_t horizontal = tcd2ycd(read);
    if (horizontal == read || horizontal == 0xFFFF) return false;
    qv::recogdic::CodePage codes;
    const char32_t u = codes.unicodeOf(horizontal), want = codes.unicodeOf(tcd2ycd(expected));
    return u != 0 && qv::recogdic::readingKey(u) == qv::recogdic::readingKey(want);
}

// Vertical lines read the vertical forms of punctuation, brackets and the prolonged sound mark.
TEST_F(GeneratedSet, VerticalFormsInVerticalLines) {
    const Char forms[] = {
        {U'、', 0x2E21}, {U'。', 0x2E22}, {U'ー', 0x2E27}, {U'「', 0x2E3F}, {U'」', 0x2E40}};
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, kTrainingFont, 0, &face), 0);
    ctx.vertical = 1;
    const MatchParam detailOnly{0, 0, 1, 0, 0};
    for (int em : {32, 44, 64})
        for (const Char& c : forms) {
            SCOPED_TRACE(std::to_string(em) + " px, code " + std::to_string(c.sjis));
            Feature f;
            ASSERT_TRUE(render(face, c.unicode, em, set, f, true));
            CharCandidate cands[70];
            CandidateList list{0, cands};
            ASSERT_EQ(match_new(f.detail.data(), reinterpret_cast<const int8_t*>(f.coarse.data()), &list,
                                nullptr, 10, &detailOnly, nullptr, &ctx),
                      0);
            EXPECT_TRUE(list.count > 0 && verticalFormRight(cands[0].code, c.sjis))
                << "read as " << cands[0].code;
        }
    FT_Done_Face(face);
}

} // namespace
