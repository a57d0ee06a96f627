// The binding of the bigram library and the character functions of the bigram checks.
#include "ExtractTitle.h"
#include "kelvabigrm/BigramModelFile.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(BigramChars, CharToShort) {
    struct Case {
        const char* text;
        int language;
        int16_t code;
    } cases[] = {
        {"\x82\x50", 8, '1'}, // full-width digit one
        {"\x82\x4F", 8, '0'},
        {"\xB1", 8, static_cast<int16_t>(0x8341)}, // half-width katakana A to full width
        {"A", 8, static_cast<int16_t>(0x8260)},    // full-width Latin A
        {"_", 9, static_cast<int16_t>(0x8151)},
        {"\x88\x9F", 8, static_cast<int16_t>(0x889F)}, // a kanji keeps its code
        {"\xE0\x40", 10, static_cast<int16_t>(0xE040)},
        {"\xFC\x40", 8, static_cast<int16_t>(0xFC)}, // beyond the lead bytes taken
        {"\xA0", 8, static_cast<int16_t>(0xA0)},
        {"A", 11, 'A'}, // Korean: letters unchanged
        {"\xB0\xA1", 11, static_cast<int16_t>(0xB0A1)},
        {"\xA3\xB1", 11, static_cast<int16_t>(0xA3B1)}, // Korean full-width digit stays two bytes
        {"\xFE\xA1", 11, static_cast<int16_t>(0xFE)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharToShort(c.text, c.language), c.code)
            << c.language << " " << std::hex << (static_cast<unsigned char>(c.text[0]) + 0);
}

TEST(BigramChars, IsBigramChar) {
    for (int language : {1, 8, 9, 10, 11})
        EXPECT_FALSE(IsBigramChar("A", language)) << language;
    struct Case {
        const char* text;
        int language;
        bool bigram;
    } cases[] = {
        {"\xB0\xA1", 11, true},  // Hangul syllable
        {"\xA3\xC1", 11, false}, // Korean full-width Latin
        {"\xA5\xA1", 11, false}, {"\xCA\xA1", 11, false},
        {"\xFE\xA1", 11, true},  {"\xB1", 8, true}, // half-width katakana
        {"\x88\x9F", 8, true},                      // kanji
        {"\x83\x41", 8, true},                      // katakana: its half-width form is not ASCII
        {"\x82\x60", 8, false},                     // full-width Latin A: its single byte is ASCII
        {"\x82\x50", 8, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBigramChar(c.text, c.language), c.bigram)
            << c.language << " " << std::hex << (static_cast<unsigned char>(c.text[0]) + 0);
}

TEST(BigramChars, ExclusionPairs) {
    const std::map<uint16_t, std::set<uint16_t>> exclusions = {{0x88EA, {0x88EA}},
                                                               {0x815B, {0x88EA, 0x815B}}};
    EXPECT_TRUE(CheckExcludeChars(0x88EA, 0x88EA, exclusions));
    EXPECT_TRUE(CheckExcludeChars(0x815B, 0x88EA, exclusions));
    EXPECT_FALSE(CheckExcludeChars(0x88EA, 0x815B, exclusions));
    EXPECT_FALSE(CheckExcludeChars(0x8140, 0x88EA, exclusions));
}

TEST(BigramBinding, CompleteOrEmpty) {
    BigramModule module;
    EXPECT_FALSE(bindBigramModule(KT_BIGRAM_DIR "/libabsent.so", module));
    EXPECT_FALSE(module.bound());

    // A library without one of the four functions is refused, after its end function ran.
    void* stub = dlopen(KT_BIGRAM_STUB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(stub, nullptr);
    const int* ended = static_cast<const int*>(dlsym(stub, "g_stubEnded"));
    ASSERT_NE(ended, nullptr);
    EXPECT_FALSE(bindBigramModule(KT_BIGRAM_STUB, module));
    EXPECT_EQ(*ended, 1);
    EXPECT_EQ(module.handle, nullptr);
    EXPECT_EQ(module.end, nullptr);
    EXPECT_EQ(module.setLanguage, nullptr);
    EXPECT_EQ(module.probability, nullptr);
    dlclose(stub);

    ASSERT_TRUE(bindBigramModule(KT_BIGRAM_DIR "/libKELVABIGRM.so", module));
    EXPECT_NE(module.inverseProbability, nullptr);
    EXPECT_EQ(module.probability(0x889F, 0x88A0), -1.0); // nothing selected yet
    unbindBigramModule(module);
    EXPECT_FALSE(module.bound());
    EXPECT_EQ(module.probability, nullptr);
    unbindBigramModule(module); // harmless twice
}

// JIS codes of the characters the filter cases use.
constexpr uint16_t kGo = 0x3866, kMi = 0x382B, kSeki = 0x4051, kSho = 0x3D71; // 御見積書

class BigramFilter : public ::testing::Test {
protected:
    void SetUp() override {
        share = std::string(std::getenv("HOME")) + "/filter-share";
        std::filesystem::create_directories(share + "/KELVABIGRM/DIC");
        std::filesystem::create_directories(share + "/title");
        setenv("QV_SHARE_DIR", share.c_str(), 1);
        g_wLangID = 8;
        ASSERT_TRUE(x.setModuleDirectory(share + "/title/"));
        ASSERT_EQ(x.setLanguage(8, 8), 0);
        ASSERT_TRUE(bindBigramModule(KT_BIGRAM_DIR "/libKELVABIGRM.so", x.m_bigram));
    }
    void TearDown() override {
        x.UnloadBigramModule();
        unsetenv("QV_SHARE_DIR");
    }
    void model(const std::vector<kelvabigrm::ModelFirst>& firsts) {
        x.UnloadBigramModule(); // a new binding loads the new file
        std::ofstream(share + "/KELVABIGRM/DIC/bigram41.bpr", std::ios::binary)
            << kelvabigrm::modelFileBytes(firsts);
        ASSERT_TRUE(bindBigramModule(KT_BIGRAM_DIR "/libKELVABIGRM.so", x.m_bigram));
    }
    std::string share;
    CExtractTitle x;
};

TEST_F(BigramFilter, FirstCandidatePairs) {
    struct Case {
        const char* what;
        std::vector<kelvabigrm::ModelFirst> model;
        const wchar_t* title;
        int keywordMatch;
        int pairs, known;
        bool rejected;
    } cases[] = {
        {"all known",
         {{kGo, 0, {{kMi, 0}}}, {kMi, 0, {{kSeki, 0}}}, {kSeki, 0, {{kSho, 0}}}},
         L"御見積書",
         0,
         3,
         3,
         false},
        {"one of three known", {{kGo, 0, {{kMi, 0}}}}, L"御見積書", 0, 3, 1, false},
        {"none known", {}, L"御見積書", 0, 3, 0, true},
        {"keyword line skipped", {}, L"御見積書", 100, 0, 0, false},
        {"excluded pair only", {}, L"一一", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        model(c.model);
        _ItemLineResults first{}, second{};
        first.pstrTitle = const_cast<wchar_t*>(c.title);
        first.keywordMatch = c.keywordMatch;
        first.titleScore = second.titleScore = 70000;
        ItemList list{&first, &second};
        int n = 2, pairs = -1, known = -1;
        std::wstring text = L"x";
        EXPECT_EQ(x.BigramFilterlingForCJK(list, n, nullptr, pairs, known, text), 0);
        EXPECT_EQ(pairs, c.pairs) << c.what;
        EXPECT_EQ(known, c.known) << c.what;
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(n, 2);
        EXPECT_EQ(first.titleScore == -1, c.rejected) << c.what;
        EXPECT_EQ(second.titleScore == -1, c.rejected) << c.what;
    }
}

} // namespace
