// The generated name dictionary through the shipped library: 2000 full names built from IPADIC family
// and given names sampled from its source, split and read against their parts and readings. Only names
// with one reading in IPADIC, short enough for the library's 14-byte readings, have one true answer.
#include "JpNam.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Measures how well the library splits and reads Japanese full names sampled from an IPADIC name
// list, then checks a few names written with extension kanji. The list is decoded from EUC-JP and
// sorted into family and given names, and those with a single short reading are joined at random
// into full names. The library's split and reading are compared with the parts a name was made
// from. The first test allows a share of misses, while the second expects exact answers. Both need
// initLibrary before the first lookup.
std::wstring wideOf(const std::string& euc) {
    iconv_t cd = iconv_open("WCHAR_T", "EUC-JP");
    // A character takes at least one byte in EUC-JP, so one wide character per byte is enough
    // room.
    std::wstring out(euc.size() + 1, L'\0');
    char* in = const_cast<char*>(euc.data());
    size_t inLeft = euc.size(), outLeft = out.size() * sizeof(wchar_t);
    char* o = reinterpret_cast<char*>(out.data());
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    // A line that cannot be decoded becomes empty, and the caller then drops it for having too few
    // fields.
    if (!ok) return {};
    // outLeft counts the unused bytes, so dividing by the character size gives the characters to
    // cut off.
    out.resize(out.size() - outLeft / sizeof(wchar_t));
    return out;
}

struct Name {
    std::wstring surface, reading;
};

TEST(JpNameGenerated, SplitsAndReadingsOfSampledNames) {
    std::ifstream in(NMJP_IPADIC_NAMES, std::ios::binary);
    ASSERT_TRUE(in) << NMJP_IPADIC_NAMES;
    // Sets merge repeated rows with the same reading, so a size of 1 means one distinct reading.
    std::map<std::wstring, std::set<std::wstring>> familyReadings, givenReadings;
    for (std::string line; std::getline(in, line);) {
        const std::wstring w = wideOf(line);
        std::vector<std::wstring> f;
        std::wstring field;
        for (std::wistringstream s(w); std::getline(s, field, L',');)
            f.push_back(field);
        // Field 11 is the last one used below, so a row needs at least 12.
        if (f.size() < 12) continue;
        if (f[7] == L"姓") familyReadings[f[0]].insert(f[11]);
        if (f[7] == L"名") givenReadings[f[0]].insert(f[11]);
    }
    // Half-width bytes of a reading: voiced and semi-voiced letters take two.
    auto bytes = [](const std::wstring& r) {
        size_t n = 0;
        // For example, ヤマダ counts 1 + 1 + 2 = 4.
        for (wchar_t c : r)
            n += std::wstring(L"ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポヴ").find(c) !=
                         std::wstring::npos
                     ? 2
                     : 1;
        return n;
    };
    auto unambiguous = [&](const std::map<std::wstring, std::set<std::wstring>>& readings) {
        std::vector<Name> out;
        // The map is walked in sorted order, which keeps the vector, and so the sample drawn from
        // it, the same on each run.
        for (const auto& [surface, set] : readings)
            if (set.size() == 1 && bytes(*set.begin()) <= 14) out.push_back({surface, *set.begin()});
        return out;
    };
    const std::vector<Name> families = unambiguous(familyReadings), givens = unambiguous(givenReadings);
    // Guards against a list that was hardly parsed, and against a modulo by zero in the sampling
    // below.
    ASSERT_GT(families.size(), 10000u);
    ASSERT_GT(givens.size(), 10000u);
    ASSERT_EQ(initLibrary(), 0);
    // The fixed seed gives the same 2000 pairs each time, so a changed figure comes from the
    // library or its data.
    std::mt19937 random(150);
    const int total = 2000;
    int split = 0, read = 0;
    for (int n = 0; n < total; ++n) {
        const Name& family = families[random() % families.size()];
        const Name& given = givens[random() % givens.size()];
        wchar_t *reading = nullptr, *familyOut = nullptr, *givenOut = nullptr;
        // A failed search adds to neither counter but stays in the total, so it counts as a miss
        // for both.
        if (searchNameYomi((family.surface + given.surface).c_str(), &reading, &familyOut, &givenOut) == 0) {
            split += family.surface == familyOut && given.surface == givenOut;
            read += std::wstring(reading) == family.reading + L" " + given.reading;
        }
        // The pointers start as null, and free accepts null, so this also holds after a failed
        // search.
        std::free(reading);
        std::free(familyOut);
        std::free(givenOut);
    }
    freeLibrary();
    std::printf("sampled names: split right %d of %d, reading right %d of %d\n", split, total, read, total);
    // Whole-number form of 95 percent: at least 1900 of the 2000 names.
    EXPECT_GE(split * 100, total * 95);
    EXPECT_GE(read * 100, total * 95);
}

// Names written with IBM extension kanji read as their JIS X 0208 forms.
TEST(JpNameGenerated, ExtensionKanjiForms) {
    ASSERT_EQ(initLibrary(), 0);
    struct Case {
        const wchar_t *name, *reading, *family;
    } cases[] = {
        {L"髙橋一郎", L"タカハシ イチロウ", L"髙橋"},
        {L"山﨑太郎", L"ヤマザキ タロウ", L"山﨑"},
        {L"髙﨑花子", L"タカサキ ハナコ", L"髙﨑"},
    };
    // The family part must come back in the form it was written in, 髙 and not 高, although the
    // reading is that of the ordinary form.
    for (const Case& c : cases) {
        wchar_t *reading = nullptr, *family = nullptr, *given = nullptr;
        ASSERT_EQ(searchNameYomi(c.name, &reading, &family, &given), 0)
            << testing::PrintToString(std::wstring(c.name));
        EXPECT_STREQ(reading, c.reading);
        EXPECT_STREQ(family, c.family);
        std::free(reading);
        std::free(family);
        std::free(given);
    }
    freeLibrary();
}

} // namespace
