/*
 * Checks the lookups from a language id to its engine and engine codes, the state
 * ResetLanguageState restores, and the symbol filter for CJK text. Only the first test needs a
 * reset; the lookups are called without any preparation.
 */
#include "HubTestSupport.h"

using namespace ocrhub;

namespace {

TEST(Languages, StateAtLoad) {
    ResetLanguageState();
    EXPECT_EQ(Get_g_recogLangIDNum(), 0);
    EXPECT_EQ(Get_g_recogLangID()[0], -1);
    EXPECT_EQ(g_recogEngineID, -1);
    EXPECT_TRUE(g_lpfnIsRejectSymbol == nullptr);
    EXPECT_EQ(g_recognizeCountry, 0);
}

TEST(Languages, EachIdHasItsEngineAndCodes) {
    struct Case {
        int32_t id, engine, outside, own;
    };
    for (const Case& c :
         {Case{0, kEngineOutside, 0, 0}, Case{1, kEngineOutside, 0, 0}, Case{2, kEngineOutside, 2, 0},
          Case{3, kEngineOutside, 1, 0}, Case{4, kEngineOutside, 13, 0}, Case{5, kEngineOutside, 10, 0},
          Case{6, kEngineOutside, 45, 0}, Case{7, kEngineOutside, 36, 0}, Case{8, kEngineOwn, 119, 0x0411},
          Case{9, kEngineOwn, 121, 0x0404}, Case{10, kEngineOwn, 120, 0x0804},
          Case{11, kEngineOwn, 122, 0x0412}, Case{100, kEngineOutside, 124, 0},
          Case{300, kEngineOutside, 126, 0}, Case{600, kEngineOutside, 22, 0}}) {
        EXPECT_EQ(EngineForLanguage(c.id), c.engine) << c.id;
        EXPECT_EQ(OutsideCodeForLanguage(c.id), c.outside) << c.id;
        EXPECT_EQ(OwnEngineIdForLanguage(c.id), c.own) << c.id;
    }
    // An unknown id gives engine 0 but outside code -1, because 0 is a real outside code, that of
    // ids 0 and 1.
    EXPECT_EQ(EngineForLanguage(12), 0);
    EXPECT_EQ(OutsideCodeForLanguage(12), -1);
}

TEST(Languages, TheCJKFilterDropsItsFortyTwoSymbols) {
    // The table ends with a 0 entry, which is not counted; without it this loop would run past the
    // end.
    int n = 0;
    while (rejectSymbolTable[n] != 0)
        ++n;
    EXPECT_EQ(n, 42);
    for (int32_t c : {0x21, 0x27, 0x2A, 0x3F, 0x5C, 0x60, 0x7E, 0xA5, 0x201F, 0x2037})
        EXPECT_TRUE(IsRejectSymbolCJK(c)) << std::hex << c;
    for (int32_t c : {0x28, 0x29, 0x30, 0x40, 0x41, 0x5B, 0x5D, 0x2020, 0x3042})
        EXPECT_FALSE(IsRejectSymbolCJK(c)) << std::hex << c;
}

} // namespace
