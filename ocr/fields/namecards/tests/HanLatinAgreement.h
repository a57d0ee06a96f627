// Readings of generated Chinese names against ICU's Han-Latin transliteration: common surnames and
// given names of one or two characters of GB2312's first level, compared with tones, case and spaces
// folded out.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace hanlatin {

// Folds tones, case and spaces out of a reading.
inline std::string folded(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    static std::unique_ptr<icu::Transliterator> fold(
        icu::Transliterator::createInstance("Latin-ASCII; Lower", UTRANS_FORWARD, status));
    icu::UnicodeString t = text;
    fold->transliterate(t);
    std::string out;
    t.toUTF8String(out);
    std::string plain;
    for (char c : out)
        if (c != ' ') plain.push_back(c);
    return plain;
}

// The characters of GB2312's first level (rows 16 to 55), the common ideographs.
inline std::vector<wchar_t> commonIdeographs() {
    std::vector<wchar_t> out;
    iconv_t cd = iconv_open("WCHAR_T", "GB2312");
    for (int row = 16; row <= 55; ++row)
        for (int cell = 1; cell <= 94; ++cell) {
            char in[2] = {static_cast<char>(0xA0 + row), static_cast<char>(0xA0 + cell)};
            wchar_t c = 0;
            char* i = in;
            char* o = reinterpret_cast<char*>(&c);
            size_t inLeft = 2, outLeft = sizeof(c);
            if (iconv(cd, &i, &inLeft, &o, &outLeft) != static_cast<size_t>(-1) && c >= 0x4E00 && c <= 0x9FA5)
                out.push_back(c);
        }
    iconv_close(cd);
    return out;
}

// Reads `total` generated names with `read` (false: no reading) and expects at least `percent` of
// them to agree with Han-Latin; prints the figure under `label`.
inline void expectAgreement(const char* label, int total, int percent,
                            const std::function<bool(const std::wstring&, std::wstring&)>& read) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> hanLatin(
        icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
    ASSERT_TRUE(U_SUCCESS(status));
    const std::wstring surnames = L"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁"
                                  L"潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦"
                                  L"邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤";
    const std::vector<wchar_t> given = commonIdeographs();
    ASSERT_GT(given.size(), 3000u);
    std::mt19937 random(150);
    int agree = 0;
    std::wstring firstDisagreement;
    for (int n = 0; n < total; ++n) {
        std::wstring name(1, surnames[random() % surnames.size()]);
        const int length = 1 + static_cast<int>(random() % 2);
        for (int k = 0; k < length; ++k)
            name.push_back(given[random() % given.size()]);
        std::wstring reading;
        ASSERT_TRUE(read(name, reading)) << testing::PrintToString(name);
        icu::UnicodeString ours, icu;
        for (wchar_t c : reading)
            ours.append(static_cast<UChar32>(c));
        for (wchar_t c : name)
            icu.append(static_cast<UChar32>(c));
        hanLatin->transliterate(icu);
        if (folded(ours) == folded(icu))
            ++agree;
        else if (firstDisagreement.empty())
            firstDisagreement = name;
    }
    std::printf("%s agrees with Han-Latin on %d of %d names (%.1f %%)\n", label, agree, total,
                100.0 * agree / total);
    EXPECT_GE(agree * 100, total * percent)
        << "first disagreement: " << testing::PrintToString(firstDisagreement);
}

} // namespace hanlatin
