// Business cards read field by field: the runtime's card record from a generated card's lines, and
// the wrapper's card page over it.
#include "CardRules.h"
#include "HubTestSupport.h"

#include "ocrhub/OutsideRuntime.h"
#include "qv/pagegen/CardPage.h"

#include <dlfcn.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <map>

using namespace ocrhub;
using qv::pagegen::CardLanguage;

namespace {

struct Runtime {
    void* handle = dlopen(OPQV_LIB, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    template <typename F> F get(const char* name) const { return reinterpret_cast<F>(dlsym(handle, name)); }
};
const Runtime& runtime() {
    static Runtime r;
    return r;
}

std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n && i + size_t(k) < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3F);
        out += wchar_t(cp);
        i += size_t(n);
    }
    return out;
}

// A generated card as an 8-bit image the test owns.
struct CardImage {
    qv::pagegen::Page page;
    std::vector<uint8_t> pixels;
    _KELVAIMG image{};
};

CardImage MakeCard(const qv::pagegen::CardTruth& truth, CardLanguage language) {
    CardImage c;
    std::string error;
    auto page = qv::pagegen::renderCard(truth, language, 300, &error);
    EXPECT_TRUE(page.has_value()) << error;
    if (!page) return c;
    c.page = *page;
    const int w = c.page.width, h = c.page.height, row = (w + 3) / 4 * 4;
    c.pixels.assign(size_t(row) * size_t(h), 255);
    for (int y = 0; y < h; ++y)
        std::copy_n(&c.page.grey[size_t(y) * size_t(w)], w, &c.pixels[size_t(y) * size_t(row)]);
    c.image = _KELVAIMG{c.pixels.data(), 8, 0, w, h, row, int32_t(c.pixels.size()), 300, 300, 0, 0, w - 1, h - 1};
    return c;
}

const wchar_t* LocaleOf(CardLanguage language) {
    switch (language) {
    case CardLanguage::Japanese:
        return L"JPN";
    case CardLanguage::French:
        return L"FRA";
    case CardLanguage::German:
        return L"DEU";
    case CardLanguage::Chinese:
        return L"CHS";
    default:
        return L"ENG";
    }
}

std::wstring Text(const _CBusinessCard& card, int entry) {
    const wchar_t* t = card.entries[entry].text;
    return t != nullptr ? t : L"";
}

TEST(CardProbe, Print) {
    std::setlocale(LC_ALL, "C.UTF-8");
    ASSERT_NE(runtime().handle, nullptr) << dlerror();
    ASSERT_EQ(runtime().get<OPQV_InitEngine_t>("OPQV_InitEngine")("").code, 0);
    auto process = runtime().get<OPQV_ProcessCard_t>("OPQV_ProcessCard");
    auto freeCard = runtime().get<OPQV_FreeCard_t>("OPQV_FreeCard");
    auto freeImage = runtime().get<OPQV_FreeImage_t>("OPQV_FreeImage");
    for (CardLanguage language : {CardLanguage::English, CardLanguage::Japanese, CardLanguage::French,
                                  CardLanguage::German, CardLanguage::Chinese})
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            const auto truth = qv::pagegen::cardTruth(language, seed);
            CardImage c = MakeCard(truth, language);
            _CBusinessCard card{};
            _KELVAIMG out{};
            const OPQV_Status s = process(&c.image, LocaleOf(language), &card, &out);
            EXPECT_EQ(s.code, 0);
            for (int e : {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12})
                std::printf("%d [%ls]\n", e, Text(card, e).c_str());
            std::printf("truth %s | %s | %s | %s\n", truth.company.c_str(), truth.name.c_str(),
                        truth.telephone.c_str(), truth.mail.c_str());
            freeCard(&card);
            freeImage(&out);
        }
}

} // namespace
