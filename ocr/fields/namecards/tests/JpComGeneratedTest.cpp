// Company readings through the shipped library with the piece database generated from IPADIC.
#include "JpCom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::u16string read(const char16_t* name) {
    char16_t* out = nullptr;
    EXPECT_EQ(cname_search_cname2cyomi(name, &out), 0) << testing::PrintToString(std::u16string(name));
    std::u16string r = out != nullptr ? out : u"";
    std::free(out);
    return r;
}

TEST(JpComGenerated, CommonCompanyNames) {
    ASSERT_EQ(initLibrary(), 0);
    EXPECT_EQ(read(u"株式会社"), u"カブシキガイシャ");
    EXPECT_EQ(read(u"株式会社東京電機"), u"カブシキガイシャトウキョウデンキ");
    EXPECT_EQ(read(u"山田商事株式会社"), u"ヤマダショウジカブシキガイシャ");
    freeLibrary();
}

} // namespace
