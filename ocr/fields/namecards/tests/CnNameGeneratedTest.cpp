// Chinese names through the shipped library with the generated surname dictionaries and pinyin
// database.
#include "CnOper.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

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
    ASSERT_EQ(GetKanaCN(L"单小明", out, L" ", 1, 1), 1);
    EXPECT_STREQ(out, L"Shan xiao ming"); // the surname reading, not the common dan
    ASSERT_EQ(GetKanaCN(L"曾明", out, L" ", 1, 0), 1);
    EXPECT_STREQ(out, L"Tseng ming");
    ASSERT_EQ(GetKanaCN(L"王小明", out, L" ", 1, 2), 1);
    EXPECT_STREQ(out, L"wáng xiǎo míng");
}

} // namespace
