// Chinese addresses through the shipped library, with small address dictionaries written here.
#include "CnOper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Splits and classifies Chinese addresses against tiny dictionaries that the tests write into a
// resource folder under HOME. Tests that need dictionaries call writeDictionaries first, because
// others remove, replace or damage the same files. The cases cover the split into country, state,
// city and rest, the region number, the card form of the address, missing or damaged dictionaries
// and the character classes.
std::string folder() {
    const std::string share = std::string(std::getenv("HOME")) + "/share";
    setenv("QV_SHARE_DIR", share.c_str(), 1);
    std::filesystem::create_directories(share + "/NMlibCNOper");
    return share + "/NMlibCNOper/";
}

// Writes UTF-16 with its byte order mark, low byte first. Each character becomes one unit, so the
// text must stay within U+FFFF.
void utf16File(const std::string& path, const std::wstring& text) {
    std::ofstream out(path, std::ios::binary);
    out << "\xFF\xFE";
    for (wchar_t c : text)
        out.put(static_cast<char>(c & 0xFF)).put(static_cast<char>((c >> 8) & 0xFF));
}

// A line "S12:name" declares state 12 and a line "12:name" a city in it. 新竹 appears in both
// scripts under separate numbers, 03 and 04, each with its own 竹北市. 深圳 stands before 深圳湾 so that
// the order of lines decides between them.
void writeDictionaries() {
    utf16File(folder() + "CnAddr_Taiwan.dic",
              L"S01:臺北市\r\nS03:新竹縣\r\nS04:新竹县\r\n01:中正區\r\n03:竹北市\r\n04:竹北市\r\n");
    utf16File(
        folder() + "CnAddr.dic",
        L"S11:北京\r\nS12:广东\r\nS13:香港\r\nS14:澳门\r\n12:深圳\r\n12:深圳湾\r\n12:广州\r\n11:朝阳\r\n");
}

struct Expected {
    const wchar_t *address, *country, *state, *city, *rest;
    int region;
};

// Mainland names are listed without 省 or 市, and those characters are expected in no field:
// 广东省广州市天河路 splits into 广东, 广州 and 天河路. The Taiwan entries include 縣 or 市, so there it stays in
// the name. An address that matches no state goes whole into rest under 中国.
TEST(CnAddr, SplitsAndRegions) {
    writeDictionaries();
    const Expected cases[] = {
        {L"新竹縣竹北市光明路", L"臺灣", L"新竹縣", L"竹北市", L"光明路", 1028},
        {L"新竹县竹北市光明路", L"台湾", L"新竹县", L"竹北市", L"光明路", 1028},
        {L"臺灣臺北市中正區重慶南路", L"臺灣", L"臺北市", L"中正區", L"重慶南路", 1028},
        {L"某某街1号", L"中国", L"", L"", L"某某街1号", 2052},
        {L"广东省广州市天河路", L"中国", L"广东", L"广州", L"天河路", 2052},
        {L"广东省深圳湾路", L"中国", L"广东", L"深圳", L"湾路", 2052}, // the earlier line wins
        {L"广东路100号", L"中国", L"", L"", L"广东路100号", 2052},     // a road, not a province
        {L"香港九龙弥敦道", L"香港", L"", L"", L"九龙弥敦道", 3076},
        {L"澳门新马路", L"澳门", L"", L"", L"新马路", 5124},
        {L"北京", L"中国", L"北京", L"", L"", 2052},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.address)));
        // A fresh zeroed record for each case keeps fields of the previous address from passing as
        // results.
        NMCN_ADDRESS record{};
        ASSERT_EQ(SpliteAddr_CN(c.address, &record), 0);
        EXPECT_STREQ(record.country, c.country);
        EXPECT_STREQ(record.state, c.state);
        EXPECT_STREQ(record.city, c.city);
        EXPECT_STREQ(record.rest, c.rest);
        EXPECT_EQ(JudgeCountryIdByAddr_CN(c.address), c.region);
    }
    EXPECT_EQ(JudgeCountryIdByAddr_CN(L""), -1);
    EXPECT_EQ(JudgeCountryIdByAddr_CN(L"  "), -1);
    EXPECT_EQ(JudgeCountryIdByAddr_CN(nullptr), -1);

    NMCN_ADDRESS record{};
    ASSERT_EQ(SpliteAddr_CN(L"广东省广州市天河路", &record), 0);
    wchar_t* composed = ComposeAddressString(&record);
    // The composed address runs from the smallest part to the largest, one per line, and leaves
    // out the country. The caller owns the string and releases it with free.
    EXPECT_STREQ(composed, L"天河路\n广州\n广东");
    std::free(composed);
}

TEST(CnAddr, CardAddress) {
    writeDictionaries();
    NMCN_CARD card{};
    // The filler makes it visible which parts of the area the call clears or copies beyond the
    // text itself.
    std::fill(std::begin(card.address), std::end(card.address), u'X');
    const std::u16string address = u"广东省广州市天河路";
    std::copy(address.begin(), address.end(), card.address);
    card.address[address.size()] = 0;
    ASSERT_TRUE(ChineseSpliteAddr(&card));
    EXPECT_EQ(std::u16string(card.address), u"天河路\n广州\n广东");
    EXPECT_EQ(card.address[131], 0); // the area is cleared
    // The address as it was is kept beside it.
    EXPECT_EQ(std::u16string(card.savedAddress, address.size() + 1), address + u'\0');
    // savedAddress started zeroed, so an X here can only come from copying the area past the
    // text's zero.
    EXPECT_EQ(card.savedAddress[131], u'X');

    NMCN_CARD empty{};
    EXPECT_FALSE(ChineseSpliteAddr(&empty));
    EXPECT_FALSE(ChineseSpliteAddr(nullptr));
    // Without the Taiwan dictionary the call must fail and leave the address as it was.
    std::filesystem::remove(folder() + "CnAddr_Taiwan.dic");
    std::copy(address.begin(), address.end(), empty.address);
    EXPECT_FALSE(ChineseSpliteAddr(&empty));
    EXPECT_EQ(std::u16string(empty.address), address);
}

TEST(CnAddr, MissingTaiwanDictionaryFails) {
    writeDictionaries();
    std::filesystem::remove(folder() + "CnAddr_Taiwan.dic");
    NMCN_ADDRESS record{};
    // The Taiwan dictionary is required even for an address that lies wholly in the mainland one.
    EXPECT_EQ(SpliteAddr_CN(L"广东省广州市", &record), -1);
    EXPECT_EQ(JudgeCountryIdByAddr_CN(L"广东省广州市"), -1);
    // A dictionary without state lines fails too.
    utf16File(folder() + "CnAddr_Taiwan.dic", L"01:中正區\r\n");
    EXPECT_EQ(SpliteAddr_Taiwan(L"中正區", &record), -1);
}

// The state table holds the first 100 state lines of the dictionary.
TEST(CnAddr, StateTableStopsAtAHundredLines) {
    writeDictionaries();
    std::wstring lines;
    // State numbers run from 10 to 129, so the later lines have three digits; the last one
    // expected to be held, at index 99, is S109.
    for (int i = 0; i < 120; ++i)
        lines += L"S" + std::to_wstring(10 + i) + L":州" + std::wstring(1, static_cast<wchar_t>(L'一' + i)) +
                 L"\r\n";
    utf16File(folder() + "CnAddr.dic", lines);
    NMCN_ADDRESS record{};
    const std::wstring listed = L"州" + std::wstring(1, static_cast<wchar_t>(L'一' + 99)) + L"大街";
    ASSERT_EQ(SpliteAddr_CHS(listed.c_str(), &record), 0);
    EXPECT_STREQ(record.state, listed.substr(0, 2).c_str());
    const std::wstring beyond = L"州" + std::wstring(1, static_cast<wchar_t>(L'一' + 100)) + L"大街";
    ASSERT_EQ(SpliteAddr_CHS(beyond.c_str(), &record), 0);
    EXPECT_STREQ(record.state, L"");
    EXPECT_STREQ(record.rest, beyond.c_str());
}

// Damaged dictionaries (odd lengths, cut lines, long lines, random units) split or fail, never reading
// outside what was read (run under ASan in the sanitizer build).
TEST(CnAddr, MutatedDictionaries) {
    writeDictionaries();
    // The seed mixes valid lines with a 300-character state name, a 70-character city name and
    // lines that lack a number, a name or both, so damage starts from edge cases too.
    std::wstring seed = L"S01:臺北市\r\nS03:新竹縣\r\n01:中正區\r\n03:竹北市\r\nS" +
                        std::wstring(300, L'长') + L"\r\n03:" + std::wstring(70, L'市') +
                        L"\r\nS\r\n:\r\n::\r\n";
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : seed)
        bytes.append({static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF)});
    // A fixed seed repeats the same damage in every run, so a failure can be reproduced.
    std::mt19937 random(150);
    const wchar_t* addresses[] = {L"新竹縣竹北市光明路", L"臺北市中正區", L"竹北市", L"S", L":", L"长长长"};
    for (int round = 0; round < 200; ++round) {
        std::string damaged = bytes;
        for (int e = 0; e < 6; ++e)
            damaged[random() % damaged.size()] = static_cast<char>(random() % 4 == 0 ? 0 : random());
        // Every fifth round also cuts the file at a random length, which may be odd or even fall
        // inside the byte order mark.
        if (round % 5 == 0) damaged.resize(random() % damaged.size());
        for (const char* name : {"CnAddr_Taiwan.dic", "CnAddr.dic"})
            std::ofstream(folder() + name, std::ios::binary | std::ios::trunc) << damaged;
        for (const wchar_t* address : addresses) {
            NMCN_ADDRESS record{};
            // Failing is an accepted outcome; after a success the names must fit in 64 characters
            // with their zero.
            if (SpliteAddr_CN(address, &record) == 0) {
                EXPECT_LT(std::wcslen(record.state), 64u);
                EXPECT_LT(std::wcslen(record.city), 64u);
            }
            JudgeCountryIdByAddr_CN(address);
        }
    }
}

TEST(CnAddr, CharacterClasses) {
    EXPECT_TRUE(IsBig5Kanji(L'縣'));
    EXPECT_FALSE(IsGB2312Kanji(L'縣'));
    EXPECT_TRUE(IsGB2312Kanji(L'县'));
    EXPECT_FALSE(IsBig5Kanji(L'A'));
    EXPECT_FALSE(IsBig5Kanji(0));
    EXPECT_FALSE(IsGB2312Kanji(0));
    EXPECT_TRUE(Has_Big5Kanji_UniString(L"新竹縣"));
    EXPECT_FALSE(Has_Big5Kanji_UniString(L"新竹县"));
    // One character found only in Big5 decides the result: 新竹縣 counts because of 縣, while
    // characters shared with GB2312 do not.
    EXPECT_FALSE(Has_Big5Kanji_UniString(L"中文")); // in both sets
}

} // namespace
