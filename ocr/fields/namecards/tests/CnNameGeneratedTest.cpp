// Chinese names through the shipped library with the generated surname dictionaries and pinyin
// database.
#include "CnOper.h"
#include "HanLatinAgreement.h"

#include <gtest/gtest.h>

#include "qv/Paths.h"
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Checks name splitting, name readings and address regions against the generated dictionaries
// rather than small handwritten ones. The readings are compared with fixed examples and, in bulk,
// through the shared Han-Latin agreement check; the regions are checked for each state name read
// back from the address dictionaries.
TEST(CnNameGenerated, SurnamesAndReadings) {
    NMCN_NAME name{};
    std::wcscpy(name.full, L"欧阳小明");
    ASSERT_EQ(SpliteName_CN(&name), 1);
    EXPECT_STREQ(name.family, L"欧阳");
    EXPECT_STREQ(name.given, L"小明");
    std::wcscpy(name.full, L"諸葛亮");
    ASSERT_EQ(SpliteName_CN(&name), 1);
    EXPECT_STREQ(name.family, L"諸葛");

    wchar_t out[1024];
    // The last argument selects the form of the reading: these cases expect plain letters for 1,
    // the older spelling Tseng for 0 and tone marks for 2.
    ASSERT_EQ(GetKanaCN(L"单小明", out, L" ", 1, 1), 1);
    EXPECT_STREQ(out, L"Shan xiao ming"); // the surname reading, not the common dan
    ASSERT_EQ(GetKanaCN(L"曾明", out, L" ", 1, 0), 1);
    EXPECT_STREQ(out, L"Tseng ming");
    ASSERT_EQ(GetKanaCN(L"王小明", out, L" ", 1, 2), 1);
    EXPECT_STREQ(out, L"wáng xiǎo míng");
}

// Readings as the OCR wrapper asks for them (the pinyin library loaded for each, surnames refined),
// with tone marks.
TEST(CnNameGenerated, GetKanaCNAgreesWithIcuHanLatin) {
    hanlatin::expectAgreement("GetKanaCN", 5000, 90, [](const std::wstring& name, std::wstring& reading) {
        wchar_t out[1024];
        // The reading is assigned only after a success, since the buffer is uninitialised until
        // the call writes it.
        if (GetKanaCN(name.c_str(), out, L" ", 1, 2) != 1) return false;
        reading = out;
        return true;
    });
}

// The state names of a generated address dictionary.
std::vector<std::wstring> stateNames(const std::string& file) {
    std::ifstream in(qv::paths::resourceDir("NMlibCNOper") + "/" + file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring text;
    // Starts after the two-byte order mark and ignores an odd last byte. The unsigned casts keep
    // bytes from 0x80 up from spreading their sign into the other half.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8));
    std::vector<std::wstring> names;
    for (size_t at = 0; (at = text.find(L'S', at)) != std::wstring::npos;) {
        // In "S12:广东\r\n" the colon is at 3 and the return at 6, so two characters from 4 are
        // taken. This relies on each state line having both, and on no other S in the file.
        const size_t colon = text.find(L':', at), end = text.find(L'\r', at);
        names.push_back(text.substr(colon + 1, end - colon - 1));
        at = end;
    }
    return names;
}

TEST(CnAddrGenerated, EveryStateGivesItsRegion) {
    const std::vector<std::wstring> mainland = stateNames("CnAddr.dic"),
                                    taiwan = stateNames("CnAddr_Taiwan.dic");
    // The minimum counts make an absent or nearly empty dictionary fail here, where the loops
    // below would otherwise pass without checking anything.
    ASSERT_GE(mainland.size(), 30u);
    ASSERT_GE(taiwan.size(), 20u);
    for (const std::wstring& name : mainland) {
        const int expected = name == L"香港" ? 3076 : name == L"澳门" ? 5124 : 2052;
        EXPECT_EQ(JudgeCountryIdByAddr_CN((name + L"人民大街1号").c_str()), expected)
            << testing::PrintToString(name);
    }
    for (const std::wstring& name : taiwan)
        EXPECT_EQ(JudgeCountryIdByAddr_CN((name + L"中正路1號").c_str()), 1028)
            << testing::PrintToString(name);
}

} // namespace
