#include "HubTestSupport.h"

#include "qv/plist/Plist.h"

#include <cwchar>

using namespace ocrhub;

namespace {

TEST(TextOps, TrimmingAndLineFeeds) {
    struct Case {
        const wchar_t* given;
        const wchar_t* trimmed;     // trim_end
        const wchar_t* lineTrimmed; // line_trim_end
    };
    for (const Case& c : {Case{L"ab \t \t", L"ab", L"ab \t \t"}, Case{L"   ", L"", L"   "},
                          Case{L"ab  \n\n", L"ab  \n\n", L"ab  "}, Case{L"a b", L"a b", L"a b"}}) {
        std::wstring a = c.given, b = c.given;
        EXPECT_STREQ(trim_end(a.data()), c.trimmed);
        EXPECT_STREQ(line_trim_end(b.data()), c.lineTrimmed);
    }
    EXPECT_STREQ(trim_end(nullptr), L"");
    EXPECT_STREQ(line_trim_end(nullptr), L"");
    std::wstring s = L"a\nb\n";
    NewlineToSpace(s.data());
    EXPECT_EQ(s, L"a\tb\n");
    EXPECT_TRUE(wEmpty(nullptr));
    EXPECT_TRUE(wEmpty(L""));
    EXPECT_FALSE(wEmpty(L"x"));
}

TEST(TextOps, ConversionsLengthLimitAndPunctuation) {
    CallScope scope;
    const std::string text = "Aé漢😀";
    const wchar_t* wide = convertString2Wchart(&text);
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide, L"Aé漢\U0001F600");
    EXPECT_EQ(*convertWchart2string(wide), text);
    EXPECT_EQ(convertString2Wchart(nullptr), nullptr);
    EXPECT_EQ(convertWchart2string(nullptr), nullptr);

    const std::wstring eighty(80, L'x');
    EXPECT_EQ(itemLengthLimit(eighty.c_str(), 80), eighty.c_str()); // same storage
    // Cut by code point: a character beyond the basic plane counts once and is never split.
    const std::wstring longer = std::wstring(79, L'x') + L"\U0001F600" + L"y";
    const wchar_t* cut = itemLengthLimit(longer.c_str(), 80);
    EXPECT_EQ(std::wcslen(cut), 80u);
    EXPECT_EQ(cut[79], L'\U0001F600');
    EXPECT_EQ(itemLengthLimit(L"x", 0), nullptr);
    EXPECT_EQ(itemLengthLimit(nullptr, 5), nullptr);

    std::wstring kana = L"a\u2010b\u2014c\u3000d";
    EXPECT_EQ(ExchangeKanaChar(kana.c_str(), kana.data()), 0);
    EXPECT_EQ(kana, L"a-b-c d");
    EXPECT_EQ(ExchangeKanaChar(nullptr, kana.data()), -1);
}

TEST(TextOps, EngineCodesDecodeInTheCodePageOfTheLanguage) {
    struct Case {
        uint16_t code;
        int language;
        uint32_t expected;
    };
    for (const Case& c :
         {Case{0x82A0, 8, 0x3042}, Case{0x41, 8, 0x41}, Case{0xB1, 8, 0xFF71}, Case{0xA440, 9, 0x4E00},
          Case{0xB0A1, 10, 0x554A}, Case{0xB0A1, 11, 0xAC00}, Case{0xFFFE, 8, 0x0A}, Case{0xFFFE, 9, 0x0A},
          Case{0xFFFE, 10, 0x0A}, Case{0xFFFE, 11, 0x0A}, Case{11, 8, 0x0A}})
        EXPECT_EQ(convertCharCodeToWCHAR(c.code, c.language), c.expected)
            << std::hex << c.code << " " << c.language;
}

TEST(TextOps, FilesBesideTheWrapperAndTheAISwitches) {
    char buffer[264];
    ASSERT_EQ(getModulePath(buffer), 0);
    EXPECT_EQ(buffer[0], '/');
    EXPECT_EQ(std::strrchr(buffer, '/') != nullptr, true);
    char tiny[4];
    EXPECT_EQ(getModulePath(tiny, sizeof tiny), 1); // the folder does not fit: refused, never overrun
    EXPECT_EQ(getModulePath(nullptr), 1);
    {
        CallScope scope;
        ::setenv("QV_LIBRARY_DIR", "/opt/lib", 1);
        EXPECT_EQ(*getFilePath_OC("/libname.so"), "/opt/lib/libname.so");
        EXPECT_STREQ(getFilePath_C("/x.plist"), L"/opt/lib/x.plist");
        ::unsetenv("QV_LIBRARY_DIR");
    }

    const std::string share = qv::paths::makeTempDir(qv::paths::cacheHome(), "share");
    ::setenv("QV_SHARE_DIR", share.c_str(), 1);
    EXPECT_TRUE(useAIModule(true)); // no settings file
    EXPECT_TRUE(useAIModule(false));
    ASSERT_TRUE(qv::paths::ensureDir(qv::paths::resourceDir("ocrhub")));
    qv::plist::Dict root{{"AI", qv::plist::Dict{{"CardAI", false}}}};
    ASSERT_TRUE(qv::plist::writeFile(SettingsTemplatePath(), qv::plist::Value(root), qv::plist::Format::Xml));
    EXPECT_FALSE(useAIModule(false));
    EXPECT_TRUE(useAIModule(true)); // key absent
    ::unsetenv("QV_SHARE_DIR");

    EXPECT_TRUE(IsNative());
#if defined(__aarch64__)
    EXPECT_TRUE(IsArm());
#else
    EXPECT_FALSE(IsArm());
#endif
}

} // namespace
