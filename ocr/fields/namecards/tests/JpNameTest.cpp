// Japanese name readings through the shipped library, with small name dictionaries written here.
#include "JpNam.h"
#include "JpNameDictionary.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

namespace {

// Writes small binary name dictionaries, loads them through the library and checks the splits,
// readings, card rewriting and character conversions built on them. A test writes the file first
// and calls initLibrary after it, since loading reads the file in place at that moment;
// freeLibrary ends the use of it. The tests share one path under $HOME/share, so a test writes its
// own file and does not count on what another left there. Later tests damage the file on purpose,
// and the last two work on conversion functions without a dictionary.
std::string sjis(const std::wstring& text) {
    iconv_t cd = iconv_open("CP932", "WCHAR_T");
    // CP932 takes at most two bytes for a character, so this room is enough; the unused end is cut
    // off after the conversion.
    std::string out(text.size() * 2 + 4, '\0');
    char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text.data()));
    size_t inLeft = text.size() * sizeof(wchar_t), outLeft = out.size();
    char* o = out.data();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Half-width katakana bytes (JIS X 0201) of a half-width reading.
std::string kana(const std::wstring& halfWidth) {
    return sjis(halfWidth);
}

// Also sets the folder variable and creates the folder, so a test must call it before initLibrary.
// Header byte 1 is the one that loads; the damage test passes 2 to see the load refused.
void writeDictionary(const std::vector<jpname::Entry>& entries, uint8_t headerByte = 1) {
    const std::string share = std::string(std::getenv("HOME")) + "/share";
    setenv("QV_SHARE_DIR", share.c_str(), 1);
    std::filesystem::create_directories(share + "/NMlibJpNam");
    std::ofstream(share + "/NMlibJpNam/M7BDIDCN.DIC", std::ios::binary)
        << jpname::dictionaryBytes(entries, headerByte);
}

// Kind 0 is a family name and 1 a given name. The name is stored as a key made from its Shift-JIS
// bytes, the reading as half-width katakana bytes.
jpname::Entry entry(int kind, const wchar_t* name, const wchar_t* reading) {
    return {kind, jpname::keyOf(sjis(name)), kana(reading)};
}

// Holds copies of the library's strings, so the originals can be freed before the checks run.
struct Found {
    int result;
    std::wstring reading, family, given;
};

Found search(const wchar_t* name) {
    wchar_t *reading = nullptr, *family = nullptr, *given = nullptr;
    // The call runs while the first member is initialised; the pointers it sets are copied only
    // afterwards, and stay null where it set nothing.
    Found f{searchNameYomi(name, &reading, &family, &given), {}, {}, {}};
    if (reading != nullptr) f.reading = reading;
    if (family != nullptr) f.family = family;
    if (given != nullptr) f.given = given;
    std::free(reading);
    std::free(family);
    std::free(given);
    return f;
}

TEST(JpName, SplitsAndReadings) {
    // 山田太 is a trap: taking the longest listed family name would leave 郎, which is not listed as a
    // given name. The last family reading is longer than 14 bytes on purpose.
    writeDictionary({entry(0, L"山田", L"ﾔﾏﾀﾞ"), entry(0, L"山田太", L"ﾔﾏﾀﾞﾀ"), entry(1, L"太郎", L"ﾀﾛｳ"),
                     entry(0, L"長谷川", L"ﾊｾｶﾞﾜ"), entry(1, L"花子", L"ﾊﾅｺ"), entry(1, L"一", L"ﾊｼﾞﾒ"),
                     entry(0, L"勘解由小路", L"ｶﾃﾞﾉｺｳｼﾞﾄﾓｳｼﾛｸﾀﾞｲ")});
    ASSERT_EQ(initLibrary(), 0);
    struct Case {
        const wchar_t *name, *reading, *family, *given;
    } cases[] = {
        {L"山田太郎", L"ヤマダ タロウ", L"山田", L"太郎"},  // 2 + 2 although 山田太 is listed
        {L"山田 太郎", L"ヤマダ タロウ", L"山田", L"太郎"}, // the space is removed
        {L"長谷川花子", L"ハセガワ ハナコ", L"長谷川", L"花子"},
        {L"山田一", L"ヤマダ ハジメ", L"山田", L"一"},
        {L"勘解由小路一", L"カデノコウジトモウシロク ハジメ", L"勘解由小路",
         L"一"}, // a reading keeps 14 bytes
    };
    for (const Case& c : cases) {
        const Found f = search(c.name);
        ASSERT_EQ(f.result, 0) << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(f.reading, c.reading);
        EXPECT_EQ(f.family, c.family);
        EXPECT_EQ(f.given, c.given);
    }
    // These fail for different reasons: a single character cannot be split, 花 is not a listed
    // given name, the empty name has no parts, and 田中 is not a listed family name although 太郎 is a
    // given one.
    for (const wchar_t* name : {L"山", L"山田花", L"", L"田中太郎"})
        EXPECT_EQ(search(name).result, -1) << testing::PrintToString(std::wstring(name));
    // Room for the 14 bytes of a reading and its terminator.
    char reading[15];
    // This lookup reports a missing name with 1 and a found one with 0, unlike the -1 of the
    // full-name search.
    EXPECT_EQ(acnam_getyomi(sjis(L"太郎").c_str(), 0, reading), 1); // a given name is not a family name
    EXPECT_EQ(acnam_getyomi(sjis(L"太郎").c_str(), 1, reading), 0);
    EXPECT_EQ(freeLibrary(), 0);
    EXPECT_EQ(search(L"山田太郎").result, -1); // closed
}

// Stops at the first zero, so it shows only the text and not what is left behind it in the area.
std::u16string cardText(const char16_t* area) {
    return std::u16string(area);
}

TEST(JpName, SpaceSplitAndCards) {
    writeDictionary({entry(0, L"山田", L"ﾔﾏﾀﾞ"), entry(1, L"太郎", L"ﾀﾛｳ")});
    ASSERT_EQ(initLibrary(), 0);
    // Split at the first space; a part without a reading reads as empty; the reading stays half-width.
    struct Case {
        // Unlike searchNameYomi, this function does not look for a split: without a space the
        // whole text is taken as a family name. So 山田 is read while 山田太郎 fails. One known part is
        // enough for success, and the space stays in the reading even when a side is empty.
        const wchar_t* name;
        int result;
        const wchar_t* reading;
    } cases[] = {
        {L"山田 太郎", 0, L"ﾔﾏﾀﾞ ﾀﾛｳ"}, {L"山田 花子", 0, L"ﾔﾏﾀﾞ "}, {L"鈴木 太郎", 0, L" ﾀﾛｳ"},
        {L"山田", 0, L"ﾔﾏﾀﾞ "},         {L"山田太郎", -1, nullptr},  {L"鈴木 花子", -1, nullptr},
    };
    for (const Case& c : cases) {
        wchar_t* reading = nullptr;
        EXPECT_EQ(get_yomilist(c.name, &reading), c.result) << testing::PrintToString(std::wstring(c.name));
        if (c.reading != nullptr) EXPECT_STREQ(reading, c.reading);
        std::free(reading);
    }

    // A card's name is rewritten with its parts apart, its reading in full width; the areas are cleared.
    NMCN_CARD card{};
    // The areas are filled with X so that anything the call fails to clear would show.
    std::fill(std::begin(card.name), std::end(card.name), u'X');
    std::fill(std::begin(card.nameReading), std::end(card.nameReading), u'X');
    const std::u16string name = u"山田太郎";
    std::copy(name.begin(), name.end(), card.name);
    // Needed because the area is full of X; the zeroed card further down does without it.
    card.name[name.size()] = 0;
    ASSERT_EQ(DealWithName(&card), 0);
    EXPECT_EQ(cardText(card.name), u"山田 太郎");
    EXPECT_EQ(cardText(card.nameReading), u"ヤマダ タロウ");
    // This unit held X before the call, so a zero here shows that the area was cleared far beyond
    // the new text.
    EXPECT_EQ(card.name[131], 0);
    EXPECT_EQ(card.nameReading[131], 0);

    NMCN_CARD unknown{};
    const std::u16string other = u"鈴木花子";
    std::copy(other.begin(), other.end(), unknown.name);
    EXPECT_EQ(DealWithName(&unknown), -1);
    // A name that is not found must not be lost, so the card keeps its text when the call fails.
    EXPECT_EQ(cardText(unknown.name), other); // left as it was
    EXPECT_EQ(DealWithName(nullptr), -1);
    freeLibrary();
}

TEST(JpName, DictionaryHeaderAndDamage) {
    writeDictionary({entry(0, L"山田", L"ﾔﾏﾀﾞ")}, 2);
    EXPECT_EQ(initLibrary(), -1);
    // A list that runs past the end of the file finds nothing.
    std::string bytes = jpname::dictionaryBytes({entry(0, L"山田", L"ﾔﾏﾀﾞ"), entry(1, L"太郎", L"ﾀﾛｳ")});
    // The cut falls in the lists at the end of the file. Loading still succeeds, so the damage
    // shows only when a lookup reaches the shortened list.
    bytes.resize(bytes.size() - 3);
    std::ofstream(std::string(std::getenv("HOME")) + "/share/NMlibJpNam/M7BDIDCN.DIC", std::ios::binary)
        << bytes;
    ASSERT_EQ(initLibrary(), 0);
    EXPECT_EQ(search(L"山田太郎").result, -1);
    freeLibrary();
    std::filesystem::remove(std::string(std::getenv("HOME")) + "/share/NMlibJpNam/M7BDIDCN.DIC");
    EXPECT_EQ(initLibrary(), -1);
}

// Mutated dictionaries load or fail, and lookups stay inside the file (run under ASan in the
// sanitizer build).
TEST(JpName, MutatedDictionaries) {
    const std::string seed = jpname::dictionaryBytes(
        {entry(0, L"山田", L"ﾔﾏﾀﾞ"), entry(1, L"太郎", L"ﾀﾛｳ"), entry(0, L"勘解由小路", L"ｶﾃﾞﾉｺｳｼﾞ")});
    std::mt19937 random(150);
    const std::string path = std::string(std::getenv("HOME")) + "/share/NMlibJpNam/M7BDIDCN.DIC";
    // Called only to set the variable and create the folder, so that this test can also run alone;
    // the loop overwrites the file.
    writeDictionary({});
    for (int round = 0; round < 300; ++round) {
        std::string bytes = seed;
        for (int e = 0; e < 4; ++e) {
            // Damage the index and the lists, where the offsets and counts are.
            const size_t at = jpname::kKanjiIndexAt + random() % (bytes.size() - jpname::kKanjiIndexAt);
            bytes[at] = static_cast<char>(random());
        }
        // Every seventh round also cuts the file to a random length, possibly 0, so the header can
        // be missing too.
        if (round % 7 == 0) bytes.resize(random() % bytes.size());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        if (initLibrary() == 0) {
            // The answers are not checked, because damaged data may give any result; what counts
            // is that the lookups end without a bad access.
            search(L"山田太郎");
            search(L"勘解由小路太郎");
        }
        // Runs after a failed load as well, so freeing must work when nothing was loaded.
        freeLibrary();
    }
}

TEST(JpName, KeyCodes) {
    struct Case {
        // 0xFF00 is the answer for a code that has no counterpart.
        uint16_t sjis, hmk;
    } cases[] = {{0x8140, 0x4040}, {0x81B8, 0x7FD0}, {0x81CA, 0xA2CC}, {0x8BC4, 0x47C8}, {0x889F, 0xB0A1},
                 {0xF04D, 0x41A6}, {0xFC4B, 0x6FD6}, {0xEAA2, 0xE0F6}, {0x8130, 0xFF00}, {0xA0A0, 0xFF00},
                 {0xFBFC, 0x7E2B}, {0xFAB1, 0x7E24}, {0xFBFB, 0xFF00}};
    for (const Case& c : cases)
        EXPECT_EQ(ctlSj2Hmk(c.sjis), c.hmk) << std::hex << c.sjis;
    // Each extension form has its own code, apart from every JIS X 0208 code and from the others, and
    // its table row is the code page's own form of the character.
    std::set<uint16_t> codes;
    for (const auto& [variant, base] : jpname::kNameVariants) {
        const std::string form = sjis(std::wstring(1, static_cast<wchar_t>(variant)));
        // Fatal, because both bytes are read below.
        ASSERT_EQ(form.size(), 2u);
        // Joins the two bytes with the lead byte on top, so 0x88 and 0x9F make 0x889F.
        const uint16_t hmk = ctlSj2Hmk(
            static_cast<uint16_t>(static_cast<uint8_t>(form[0]) << 8 | static_cast<uint8_t>(form[1])));
        EXPECT_NE(hmk, 0xFF00) << std::hex << static_cast<uint32_t>(variant);
        EXPECT_LT(hmk, 0xA1A1);
        // insert reports false for a value already present, which would mean that two forms share
        // a code.
        EXPECT_TRUE(codes.insert(hmk).second);
        EXPECT_NE(hmk, ctlSj2Hmk(static_cast<uint16_t>(
                           static_cast<uint8_t>(sjis(std::wstring(1, static_cast<wchar_t>(base)))[0]) << 8 |
                           static_cast<uint8_t>(sjis(std::wstring(1, static_cast<wchar_t>(base)))[1]))));
    }
    // The table above gives 0xB0A1 for the same input, which is 0x3021 with the top bit of both
    // bytes set.
    EXPECT_EQ(ctlSj2Jis(0x889F), 0x3021);
    // The second argument chooses the conversion: the same byte 0x81 gives 0xB1 with 0x500 and a
    // letter with 0x400. 0xFF means there is no result, for a byte without a counterpart or a
    // choice that is not supported.
    EXPECT_EQ(slcetoa(0x81, 0x500), 0xB1);
    EXPECT_EQ(slcetoa(0x04, 0x500), 0xFF);
    EXPECT_EQ(slcetoa(0x81, 0x400), 'a');
    EXPECT_EQ(slcetoa(0x81, 0x100), 0xFF);
}

TEST(JpName, HalfWidthToFullWidth) {
    // The count is of input units read, not of units written: カ and its voiced mark are two units
    // read and one written. ウ with the mark is not joined and stays two characters. The Latin
    // letter passes through unchanged.
    struct Case {
        std::u16string in, out;
        int read;
    } cases[] = {
        {u"\uFF76\uFF9E", u"\u30AC", 2}, {u"\uFF73\uFF9E", u"\u30A6\u309B", 2},
        {u"\uFF8A\uFF9F", u"\u30D1", 2}, {u"\uFF62\uFF63", u"\u300E\u300F", 2},
        {u"A\uFF71", u"A\u30A2", 2},
    };
    for (const Case& c : cases) {
        char16_t out[8] = {};
        EXPECT_EQ(convertDBC2SBC(c.in.c_str(), out), c.read);
        EXPECT_EQ(std::u16string(out), c.out);
    }
    char16_t one = 0;
    // Taken alone, the same letter is widened, and 0 reports that. A space gives 1 instead.
    EXPECT_EQ(JapUnicode_DBC2SBC(u'A', &one), 0);
    EXPECT_EQ(one, u'\uFF21');
    EXPECT_EQ(JapUnicode_DBC2SBC(u' ', &one), 1);
    EXPECT_EQ(ConvertJapChar2SBC(u'\uFF71', 1, &one), 1);
}

} // namespace
