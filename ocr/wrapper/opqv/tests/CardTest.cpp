// Business cards read field by field: the runtime's card record from a generated card's lines, and
// the wrapper's card page over it.
#include "CardRules.h"
#include "Cards.h"
#include "HubTestSupport.h"

#include "ocrhub/OutsideRuntime.h"
#include "qv/pagegen/CardPage.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <map>

using namespace ocrhub;
using qv::pagegen::CardLanguage;

namespace {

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
    c.image =
        _KELVAIMG{c.pixels.data(), 8, 0, w, h, row, int32_t(c.pixels.size()), 300, 300, 0, 0, w - 1, h - 1};
    return c;
}

} // namespace

namespace {

// ---- The runtime's line rules ----

std::vector<opqv::CardLine> Lines(std::initializer_list<const wchar_t*> texts) {
    std::vector<opqv::CardLine> lines;
    int32_t top = 10;
    for (const wchar_t* t : texts) {
        lines.push_back({t, {10, top, 600, top + 30}});
        top += 40;
    }
    return lines;
}

// Each line gives one field, the numbers by their labels, the address with its city line, the
// company by its legal form, the department and title by their words, the name as the line of words
// left; a postal code or a date is no telephone.
TEST(CardRules, LinesBecomeFields) {
    const struct {
        const char* name;
        std::vector<opqv::CardLine> lines;
        bool cjk;
        std::map<int, std::wstring> fields;
    } cases[] = {
        {"english",
         Lines({L"Northam Ltd", L"Sales Department", L"Account Manager", L"Julia Moreau",
                L"12 Harbour Street", L"Springfield SW1A 1AA", L"Tel +1 555 730 5797 Fax +1 555 753 5325",
                L"julia.moreau@northam.com", L"www.northam.com"}),
         false,
         {{kCardEntryCompany, L"Northam Ltd"},
          {kCardEntryDepartment, L"Sales Department"},
          {kCardEntryTitle, L"Account Manager"},
          {kCardEntryName, L"Julia Moreau"},
          {kCardEntryAddress, L"12 Harbour Street, Springfield SW1A 1AA"},
          {kCardEntryPostalCode, L"SW1A 1AA"},
          {kCardEntryTelephone, L"+1 555 730 5797"},
          {kCardEntryFax, L"+1 555 753 5325"},
          {kCardEntryMail, L"julia.moreau@northam.com"},
          {kCardEntryWeb, L"www.northam.com"}}},
        {"japanese",
         Lines({L"株式会社青葉商事", L"営業部", L"課長", L"山田太郎", L"〒100-0001",
                L"東京都千代田区丸の内1-2-3", L"TEL 03-1234-5678", L"携帯 090-1234-5678",
                L"yamada@aoba-corp.co.jp"}),
         true,
         {{kCardEntryCompany, L"株式会社青葉商事"},
          {kCardEntryDepartment, L"営業部"},
          {kCardEntryTitle, L"課長"},
          {kCardEntryName, L"山田太郎"},
          {kCardEntryPostalCode, L"〒100-0001"},
          {kCardEntryAddress, L"東京都千代田区丸の内1-2-3"},
          {kCardEntryTelephone, L"03-1234-5678"},
          {kCardEntryMobile, L"090-1234-5678"},
          {kCardEntryMail, L"yamada@aoba-corp.co.jp"}}},
        {"german, a date and a short number",
         Lines({L"Vantrel GmbH", L"Lukas Marlow", L"Lindenstraße 12", L"10115 Berlin", L"Stand 2026-03-14",
                L"Tel 1234 567"}),
         false,
         {{kCardEntryCompany, L"Vantrel GmbH"},
          {kCardEntryName, L"Lukas Marlow"},
          {kCardEntryAddress, L"Lindenstraße 12, 10115 Berlin"},
          {kCardEntryPostalCode, L"10115"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const opqv::CardValues values = opqv::ReadCardLines(c.lines, c.cjk);
        std::map<int, std::wstring> fields;
        for (size_t e = 0; e < values.size(); ++e)
            if (values[e]) fields[int(e)] = values[e]->text;
        EXPECT_EQ(fields, c.fields);
    }
}

// ---- The wrapper's card page over a stand-in runtime ----

// What the stand-in runtime hands out and what it was asked.
struct StandIn {
    std::vector<std::pair<int, std::wstring>> card; // entry, text
    std::vector<opqv::CardLine> pageLines;          // the plain-text page of the field repair
    int recognitions = 0;
    std::vector<std::wstring> texts; // storage of the card texts
    std::vector<_COCRLine> lines;
    std::vector<std::vector<_COCRChar>> chars;
    _COCRZone zone{};
};
StandIn* g_standIn = nullptr;

OPQV_Status StandInCard(const _KELVAIMG*, const wchar_t*, _CBusinessCard* card, _KELVAIMG*) {
    *card = _CBusinessCard{};
    g_standIn->texts.clear();
    g_standIn->texts.reserve(g_standIn->card.size());
    int32_t top = 10;
    for (const auto& [entry, text] : g_standIn->card) {
        g_standIn->texts.push_back(text);
        _CBusinessCardField& f = card->entries[entry];
        f.text = g_standIn->texts.back().data();
        f.top = top;
        f.left = 20;
        f.right = 300;
        f.bottom = top + 30;
        top += 40;
    }
    return OPQV_Status{0, 0, nullptr};
}

OPQV_Status StandInRecognise(const _KELVAIMG*, const int32_t*, int32_t, int32_t, const char* const*,
                             const char* const*, int32_t, _COCROutput* output, _KELVAIMG*) {
    ++g_standIn->recognitions;
    g_standIn->lines.clear();
    g_standIn->chars.assign(g_standIn->pageLines.size(), {});
    g_standIn->zone = _COCRZone{};
    for (size_t i = 0; i < g_standIn->pageLines.size(); ++i) {
        opqv::CardLine& l = g_standIn->pageLines[i];
        for (size_t c = 0; c < l.text.size(); ++c) {
            _COCRChar ch{};
            ch.candidates[0] = l.text[c];
            ch.x = l.rect.left + int32_t(c);
            ch.y = l.rect.top;
            ch.width = ch.height = 1;
            g_standIn->chars[i].push_back(ch);
        }
        _COCRLine line{};
        line.rect = l.rect;
        line.text = l.text.data();
        line.charCount = int32_t(g_standIn->chars[i].size());
        line.chars = g_standIn->chars[i].data();
        g_standIn->lines.push_back(line);
        _OcrRect& z = g_standIn->zone.rect;
        z = i == 0 ? l.rect
                   : _OcrRect{std::min(z.left, l.rect.left), std::min(z.top, l.rect.top),
                              std::max(z.right, l.rect.right), std::max(z.bottom, l.rect.bottom)};
    }
    g_standIn->zone.lineCount = int32_t(g_standIn->lines.size());
    g_standIn->zone.lines = g_standIn->lines.data();
    *output = _COCROutput{};
    output->zoneCount = 1;
    output->zones = &g_standIn->zone;
    return OPQV_Status{0, 0, nullptr};
}

void Nothing(void*) {}

class CardPage : public ::testing::Test {
protected:
    void SetUp() override {
        ocrhubtest::ResetWrapper();
        g_standIn = &standIn;
        auto& fn = libraries().outside.fn;
        fn[kProcessCard] = reinterpret_cast<void*>(&StandInCard);
        fn[kRecognizePage] = reinterpret_cast<void*>(&StandInRecognise);
        fn[kFreeCard] = reinterpret_cast<void*>(&Nothing);
        fn[kFreeOCROutput] = reinterpret_cast<void*>(&Nothing);
        fn[kFreeImage] = reinterpret_cast<void*>(&Nothing);
        SetOutsideEngineInitialised(true);
        pixels.assign(size_t(kW) * kH, 255);
        image = _KELVAIMG{pixels.data(), 8,   0, kW, kH,     kW,    int32_t(pixels.size()),
                          300,           300, 0, 0,  kW - 1, kH - 1};
    }
    void TearDown() override {
        g_standIn = nullptr;
        ocrhubtest::ResetWrapper();
    }
    void language(int32_t id) {
        g_recogLangID[0] = id;
        g_recogLangID[1] = -1;
        g_recogLangIDNum = 1;
        OwnLanguageState();
    }
    // The lines of the card page, type and text.
    std::vector<std::pair<int32_t, std::wstring>> read(int32_t id) {
        language(id);
        _OcrPageResults page{};
        EXPECT_EQ(wrpGetCardInfo(&image, 0, &page, 1), WRP_OK);
        std::vector<std::pair<int32_t, std::wstring>> out;
        for (uint32_t b = 0; b < page.blockCount; ++b)
            for (int32_t i = 0; i < page.arrayBlockResults[b].lineCount; ++i) {
                const _OcrLineResults& l = page.arrayBlockResults[b].arrayLineResults[i];
                out.emplace_back(l.type, l.text != nullptr ? l.text : L"");
            }
        EXPECT_EQ(page.engineKind, 2);
        EXPECT_NE(page.analyzeImage, nullptr);
        wrpDelResLayout(&page);
        return out;
    }
    static constexpr int kW = 1000, kH = 600;
    StandIn standIn;
    std::vector<uint8_t> pixels;
    _KELVAIMG image{};
};

using Lines_ = std::vector<std::pair<int32_t, std::wstring>>;

// A language outside the eleven gives 1 before the runtime is asked.
TEST_F(CardPage, ALanguageOutsideTheCardLanguagesIsRefusedWithoutTheRuntime) {
    standIn.card = {{kCardEntryName, L"Jane Roe"}};
    for (int32_t id : {0, 12}) {
        ocrhubtest::LogCapture log;
        language(id);
        _OcrPageResults page{};
        EXPECT_EQ(wrpGetCardInfo(&image, 0, &page, 1), WRP_ERR_ARGUMENT) << id;
        EXPECT_TRUE(log.contains("not supported language!")) << id;
        EXPECT_EQ(page.blockCount, 0u);
    }
    EXPECT_EQ(standIn.recognitions, 0);
}

// The fields in ascending type, the name's parts after the name, the country last; numbers lose
// their spaces, a company is cut to 128 characters and a Western name to 64.
TEST_F(CardPage, FieldsComeInTypeOrderWithNamePartsAndCountry) {
    const std::wstring longCompany = std::wstring(200, L'C') + L" Ltd";
    const std::wstring longName = L"Anna " + std::wstring(60, L'M') + L" Brenner";
    standIn.card = {{kCardEntryName, longName},
                    {kCardEntryCompany, longCompany},
                    {kCardEntryTelephone, L"+1 555\u3000730 5797"},
                    {kCardEntryFax, L"+1 555 753 5325"},
                    {kCardEntryMail, L"anna@northam.co.uk"}};
    const Lines_ lines = read(1);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], (std::pair<int32_t, std::wstring>{kCardCompany, longCompany.substr(0, 128)}));
    EXPECT_EQ(lines[1].first, kCardName);
    EXPECT_EQ(lines[1].second, longName.substr(0, 64));
    EXPECT_EQ(lines[2], (std::pair<int32_t, std::wstring>{kCardFamilyName, L"Brenner"}));
    EXPECT_EQ(lines[3], (std::pair<int32_t, std::wstring>{kCardGivenName, L"Anna"}));
    EXPECT_EQ(lines[4], (std::pair<int32_t, std::wstring>{kCardMiddleName, std::wstring(60, L'M')}));
    EXPECT_EQ(lines[5], (std::pair<int32_t, std::wstring>{kCardTelephone, L"+15557305797"}));
    EXPECT_EQ(lines[6], (std::pair<int32_t, std::wstring>{kCardFax, L"+15557535325"}));
    EXPECT_EQ(lines[7], (std::pair<int32_t, std::wstring>{kCardMail, L"anna@northam.co.uk"}));
    EXPECT_EQ(lines[8], (std::pair<int32_t, std::wstring>{kCardCountry, L"0x0809"}));
    EXPECT_EQ(standIn.recognitions, 0);
}

// The field repair: only Japanese cards without a postal code and the two English companies' cards
// read the page again; the Japanese code comes from the first page line holding one, without the mark.
TEST_F(CardPage, OnlyCardsThatNeedItAreReadAgain) {
    standIn.pageLines = Lines({L"株式会社青葉商事", L"〒123-4567 東京都千代田区", L"TEL 03-1234-5678"});
    const struct {
        int32_t language;
        std::vector<std::pair<int, std::wstring>> card;
        int recognitions;
        std::wstring postalCode;
    } cases[] = {
        {3, {{kCardEntryName, L"Lukas Marlow"}}, 0, L""},
        {2, {{kCardEntryName, L"Julia Moreau"}}, 0, L""},
        {11, {{kCardEntryName, L"김민수"}}, 0, L""},
        {1, {{kCardEntryCompany, L"Northam Ltd"}}, 0, L""},
        {8, {{kCardEntryName, L"山田 太郎"}, {kCardEntryPostalCode, L"〒100-0001"}}, 0, L"100-0001"},
        {8, {{kCardEntryName, L"山田 太郎"}}, 1, L"123-4567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        standIn.card = c.card;
        standIn.recognitions = 0;
        language(c.language);
        CardFieldMap map;
        std::deque<std::wstring> repaired;
        _CBusinessCard card{};
        _KELVAIMG none{};
        StandInCard(&image, nullptr, &card, &none);
        ASSERT_EQ(AddCardResultToMap(&card, &map, c.language, &image, &repaired), WRP_OK);
        EXPECT_EQ(standIn.recognitions, c.recognitions);
        const auto postal = map.find(kCardPostalCode);
        EXPECT_EQ(postal != map.end() ? std::wstring(postal->second.lineValue) : L"", c.postalCode);
        if (c.recognitions == 1 && postal != map.end()) {
            EXPECT_EQ(postal->second.rect.top, 50);
        }
    }
    CardFieldMap map;
    EXPECT_EQ(AddCardResultToMap(nullptr, &map, 8, &image, nullptr), WRP_OK);
    EXPECT_TRUE(map.empty());
}

// The English companies' rules: a QUELT card with every field and no name is not read again, one with
// a name and no title is; a DORVEX address whose postal code stands on the next line takes both lines,
// a line with "TEL" and "@" is no telephone, and the web address without "PAPER" has no text.
TEST_F(CardPage, TheTwoCompaniesCardsAreRepairedByTheirRules) {
    auto map = [&](const std::vector<std::pair<int, std::wstring>>& fields) {
        standIn.card = fields;
        standIn.recognitions = 0;
        _CBusinessCard card{};
        _KELVAIMG none{};
        StandInCard(&image, nullptr, &card, &none);
        CardFieldMap m;
        auto repaired = std::make_shared<std::deque<std::wstring>>();
        EXPECT_EQ(AddCardResultToMap(&card, &m, 1, &image, repaired.get()), WRP_OK);
        std::map<int32_t, std::wstring> out;
        for (const auto& [type, e] : m)
            out[type] = e.lineValue != nullptr ? e.lineValue : L"";
        return out;
    };
    map({{kCardEntryCompany, L"Quelt Limited"},
         {kCardEntryDepartment, L"Sales"},
         {kCardEntryAddress, L"1 Road"},
         {kCardEntryTelephone, L"+44 1"},
         {kCardEntryPostalCode, L"AB1"}});
    EXPECT_EQ(standIn.recognitions, 0);
    map({{kCardEntryName, L"Jane Roe"},
         {kCardEntryCompany, L"Quelt Limited"},
         {kCardEntryDepartment, L"Sales"},
         {kCardEntryAddress, L"1 Road"},
         {kCardEntryTelephone, L"+44 1"},
         {kCardEntryPostalCode, L"AB1"}});
    EXPECT_EQ(standIn.recognitions, 1);

    // The company's bottom is 40 + 30: the page lines below it are the address, its next line, a
    // telephone-looking mail line and the mail address.
    standIn.pageLines = Lines({L"x", L"y", L"Head Office", L"Forest Lane 123-4567", L"TEL x@y",
                               L"mail a@b.example", L"www.example"});
    standIn.pageLines[2].text = L"2-1 Aoba Street";
    standIn.pageLines[3].text = L"Tokyo 123-4567";
    const auto dorvex = map({{kCardEntryCompany, L"x"}, {kCardEntryName, L"y"}});
    EXPECT_EQ(standIn.recognitions, 0) << "no DORVEX company yet";
    const auto fields = map({{kCardEntryName, L"Ann Lee"}, {kCardEntryCompany, L"Dorvex Company"}});
    EXPECT_EQ(standIn.recognitions, 1);
    ASSERT_TRUE(fields.count(kCardAddress));
    EXPECT_EQ(fields.at(kCardAddress), L"2-1 Aoba StreetTokyo 123-4567");
    EXPECT_EQ(fields.at(kCardPostalCode), L"123-4567");
    EXPECT_FALSE(fields.count(kCardTelephone));
    EXPECT_EQ(fields.count(kCardMail), 1u);
    ASSERT_EQ(fields.count(kCardWeb), 1u);
    EXPECT_EQ(fields.at(kCardWeb), L"");
    (void)dorvex;
}

// A Japanese name without a space is the family name whole, with no given name; the country is Japan's.
TEST_F(CardPage, AJapaneseNameWithoutASpaceIsTheFamilyNameWhole) {
    standIn.card = {{kCardEntryName, L"山田太郎"}, {kCardEntryPostalCode, L"〒100-0001"}};
    EXPECT_EQ(read(8), (Lines_{{kCardName, L"山田太郎"},
                               {kCardFamilyName, L"山田太郎"},
                               {kCardPostalCode, L"100-0001"},
                               {kCardCountry, L"0x0411"}}));
}

// The company name loses its legal-form words, each wherever it stands and in the table's order; an
// empty reading adds no line and gives 2.
TEST(CardReadings, LegalFormsGoAndAnEmptyReadingAddsNoLine) {
    CallScope scope;
    EXPECT_STREQ(filterCompanyNameForKana(L"青葉商事"), L"青葉商事");
    EXPECT_STREQ(filterCompanyNameForKana(L"株式会社青葉株式会社"), L"青葉");
    EXPECT_STREQ(filterCompanyNameForKana(L"社団医療法人緑会"), L"社団緑会");
    BLOCK_INFO block;
    EXPECT_EQ(AddYomiToBlock(L"", kCardNameReading, &block), WRP_ERR_MEMORY);
    EXPECT_EQ(AddYomiToBlock(nullptr, kCardNameReading, &block), WRP_ERR_ARGUMENT);
    EXPECT_TRUE(block.lines.empty());
    EXPECT_EQ(getCNYomi(L"王", 2), nullptr);
}

// A name's parts: Western names first name first, CJK names family name first; an ideographic space
// separates like a space.
TEST(CardNames, NamesSplitIntoTheirParts) {
    using Parts = std::map<std::string, std::wstring>;
    const struct {
        const wchar_t* name;
        Parts parts;
    } cases[] = {
        {L"Ada Byron King", {{"firstName", L"Ada"}, {"middleName", L"Byron"}, {"familyName", L"King"}}},
        {L"Jane Roe", {{"firstName", L"Jane"}, {"familyName", L"Roe"}}},
        {L"Plato", {{"firstName", L"Plato"}}},
        {L"山田\u3000太郎", {{"familyName", L"山田"}, {"firstName", L"太郎"}}},
        {L"山田太郎", {{"familyName", L"山田太郎"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(separateName(c.name), c.parts) << WideToUtf8Text(c.name);
    EXPECT_FALSE(separateName(nullptr));
}

// The country: languages of one country need no evidence; the others go by the mail's ending, compared
// case-sensitively, and fall back to the language's own country.
TEST(CardCountry, TheCountryFollowsTheLanguageAndTheMailEnding) {
    const struct {
        int32_t language;
        const wchar_t* mail;
        const wchar_t* country;
    } cases[] = {
        {3, L"a@b.fr", L"0x0407"},  {4, L"", L"0x0410"},          {5, L"", L"0x0C0A"},
        {7, L"", L"0x0419"},        {1, L"a@b.co.uk", L"0x0809"}, {1, L"a@b.ca", L"0x0C0C"},
        {1, L"a@b.com", L"0x0409"}, {1, L"a@b.US", L"0x0409"},    {2, L"a@b.ca", L"0x0C0C"},
        {2, L"a@b.fr", L"0x040C"},  {2, L"", L"0x040C"},          {6, L"a@b.pt", L"0x0816"},
        {6, L"a@b.br", L"0x0416"},  {6, L"", L"0x0416"},
    };
    for (const auto& c : cases) {
        CardFieldMap map;
        if (c.mail[0] != 0) map.emplace(kCardMail, _lineInfo{{}, c.mail});
        AddressPart address[2];
        TelPart tel[3];
        MailPart mail[3];
        SetAddressParts(map, address, 2);
        SetTelParts(map, tel, 3);
        SetMailParts(map, mail, 3);
        EXPECT_STREQ(cnv_CntrW_fromrtnAdrz(JudgeCountry(address, 2, tel, 3, mail, 3, c.language)), c.country)
            << c.language << " " << WideToUtf8Text(c.mail);
    }
    const int32_t hongKong[] = {3076}, other[] = {4100}, tie[] = {1028, 2052};
    EXPECT_EQ(dec_country_entryCN(hongKong, 1), 3076);
    EXPECT_EQ(dec_country_entryCN(other, 1), 0);
    EXPECT_EQ(dec_country_entryCN(tie, 2), 0);
}

} // namespace

namespace {

// ---- Generated cards through the wrapper over the runtime and the name-card libraries ----

std::wstring Without(std::wstring s, bool (*drop)(wchar_t)) {
    s.erase(std::remove_if(s.begin(), s.end(), drop), s.end());
    return s;
}
bool IsSpace(wchar_t c) {
    return c == L' ' || c == 0x3000;
}
bool IsNoDigit(wchar_t c) {
    return c < L'0' || c > L'9';
}

class GeneratedCards : public ::testing::Test {
protected:
    void SetUp() override {
        ocrhubtest::ResetWrapper();
        for (const char* lib : {OPQV_LIB, OCRHANDLER_LIB, JPNAM_LIB, JPCOM_LIB, CNOPER_LIB, CNPINYIN_LIB})
            folder.addLibrary(lib);
        folder.add("libbillfields.so");
        const std::string lib = std::filesystem::path(OCRHANDLER_LIB).parent_path();
        ASSERT_EQ(::symlink((lib + "/PlugIns").c_str(), (folder.path + "/PlugIns").c_str()), 0);
        ASSERT_EQ(wrpInitialize(), WRP_OK);
    }
    void TearDown() override {
        wrpFinalize();
        ocrhubtest::ResetWrapper();
    }
    static int32_t LanguageOf(CardLanguage l) {
        switch (l) {
        case CardLanguage::Japanese:
            return 8;
        case CardLanguage::French:
            return 2;
        case CardLanguage::German:
            return 3;
        case CardLanguage::Chinese:
            return 10;
        default:
            return 1;
        }
    }
    // The card's lines by type (the first of each).
    std::map<int32_t, std::wstring> read(const qv::pagegen::CardTruth& truth, CardLanguage language) {
        CardImage c = MakeCard(truth, language);
        const int32_t id = LanguageOf(language);
        g_recogLangID[0] = id;
        g_recogLangID[1] = -1;
        g_recogLangIDNum = 1;
        OwnLanguageState();
        _OcrPageResults page{};
        EXPECT_EQ(wrpGetCardInfo(&c.image, 0, &page, 1), WRP_OK);
        std::map<int32_t, std::wstring> out;
        for (uint32_t b = 0; b < page.blockCount; ++b)
            for (int32_t i = 0; i < page.arrayBlockResults[b].lineCount; ++i) {
                const _OcrLineResults& l = page.arrayBlockResults[b].arrayLineResults[i];
                out.emplace(l.type, l.text != nullptr ? l.text : L"");
            }
        wrpDelResLayout(&page);
        return out;
    }
    ocrhubtest::LibraryFolder folder;
};

// Cards of five languages: nine in ten of their companies, names, telephones and mail addresses read as
// printed (names and companies without regard to spaces, numbers by their digits); each card has its
// country, and Japanese and Chinese names their readings.
TEST_F(GeneratedCards, NineInTenFieldsAreReadAsPrinted) {
    struct Count {
        int fields = 0, matched = 0;
    };
    std::map<std::string, Count> counts;
    std::string misses;
    int readings = 0, readable = 0;
    const struct {
        CardLanguage language;
        int cards;
        const wchar_t* country;
    } kinds[] = {{CardLanguage::English, 20, L"0x0409"},
                 {CardLanguage::Japanese, 20, L"0x0411"},
                 {CardLanguage::French, 3, L"0x040C"},
                 {CardLanguage::German, 3, L"0x0407"},
                 {CardLanguage::Chinese, 3, nullptr}};
    for (const auto& kind : kinds)
        for (int n = 1; n <= kind.cards; ++n) {
            const auto truth = qv::pagegen::cardTruth(kind.language, uint32_t(n));
            const auto lines = read(truth, kind.language);
            const auto got = [&](int32_t type) {
                const auto it = lines.find(type);
                return it != lines.end() ? it->second : std::wstring();
            };
            const struct {
                const char* name;
                std::wstring want, have;
            } fields[] = {
                {"company", Without(Wide(truth.company), IsSpace), Without(got(kCardCompany), IsSpace)},
                {"name", Without(Wide(truth.name), IsSpace), Without(got(kCardName), IsSpace)},
                {"telephone", Without(Wide(truth.telephone), IsNoDigit),
                 Without(got(kCardTelephone), IsNoDigit)},
                {"mail", Wide(truth.mail), got(kCardMail)},
            };
            for (const auto& f : fields) {
                ++counts[f.name].fields;
                if (f.want == f.have)
                    ++counts[f.name].matched;
                else
                    misses += std::string(f.name) + ": " + WideToUtf8Text(f.have.c_str()) + " for " +
                              WideToUtf8Text(f.want.c_str()) + "\n";
            }
            if (kind.country != nullptr) {
                EXPECT_EQ(got(kCardCountry), kind.country) << truth.name;
            } else {
                EXPECT_EQ(got(kCardCountry).rfind(L"0x", 0), 0u) << truth.name;
            }
            if (kind.language == CardLanguage::Japanese || kind.language == CardLanguage::Chinese) {
                ++readable;
                readings += !got(kCardNameReading).empty() && !got(kCardCompanyReading).empty();
            }
        }
    Count all;
    std::string summary;
    for (const auto& [name, c] : counts) {
        all.fields += c.fields;
        all.matched += c.matched;
        summary += name + ": " + std::to_string(c.matched) + " of " + std::to_string(c.fields) + "\n";
    }
    EXPECT_GE(all.matched * 10, all.fields * 9) << summary << misses;
    EXPECT_GE(readings * 10, readable * 9) << readings << " of " << readable;
}

} // namespace

namespace {

// ---- Receipts ----

using qv::pagegen::ReceiptCountry;

// Printed dates: year first, day or month first by the country or because the first number cannot be
// a month, and months by name in either place.
TEST(ReceiptDates, PrintedDatesSplitIntoYearMonthAndDay) {
    const struct {
        const wchar_t* text;
        int32_t country;
        std::array<int32_t, 3> ymd;
    } cases[] = {
        {L"2023-12-05", 1, {2023, 12, 5}},  {L"05/12/2023", 1, {2023, 12, 5}},
        {L"05/12/2023", 15, {2023, 5, 12}}, {L"25/12/2023", 15, {2023, 12, 25}},
        {L"12 Mar 2023", 1, {2023, 3, 12}}, {L"Mar 12, 2023", 1, {2023, 3, 12}},
        {L"2023 12 MAR", 1, {2023, 3, 12}}, {L"12/2023", 1, {0, 0, 0}},
        {L"5/3/23", 1, {23, 3, 5}},
    };
    for (const auto& c : cases) {
        int32_t y = 0, m = 0, d = 0;
        formatReceiptDateToInt(c.text, c.country, &y, &m, &d);
        EXPECT_EQ((std::array<int32_t, 3>{y, m, d}), c.ymd) << WideToUtf8Text(c.text) << " " << c.country;
    }
}

// The currency by the receipt country and the currency mode: codes the country does not use are refused
// in mode 1, "$" becomes the country's dollar, and a revision writes the country's own currency.
TEST(ReceiptCurrency, CurrenciesFollowTheCountryAndTheMode) {
    const struct {
        int32_t mode, country;
        const wchar_t* read;
        std::optional<std::wstring> line; // after the revision; nothing when refused
    } cases[] = {
        {1, 7, L"USD", std::nullopt}, {1, 3, L"JPY", L"CNY"}, {2, 5, L"USD", L"EUR"},
        {1, 5, L"USD", std::nullopt}, {1, 14, L"$", L""},     {2, 14, L"$", L"GBP"},
        {1, 15, L"$", L"USD"},        {1, 7, L"JPY", L"JPY"}, {3, 7, L"JPY", L"JPY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.country) + " " + WideToUtf8Text(c.read));
        ocrhubtest::ResetWrapper();
        settings().currencyMode = c.mode;
        g_recognizeCountry = c.country;
        OwnLanguageState();
        std::wstring text = c.read;
        _CBusinessCardField field{text.data(), 0, 0, 0, 0};
        BLOCK_INFO block;
        bool revise = false;
        const int32_t rc = GetCurrencyResult(&field, &block, &revise);
        if (!c.line) {
            EXPECT_EQ(rc, WRP_ERR_LINE_TEXT);
            EXPECT_TRUE(block.lines.empty());
            continue;
        }
        ASSERT_EQ(rc, WRP_OK);
        _OcrLineResults country{};
        const std::wstring number = std::to_wstring(c.country);
        country.type = kReceiptCountry;
        country.text = const_cast<wchar_t*>(number.c_str());
        block.lines.push_back(country);
        if (revise) {
            EXPECT_EQ(ReviseCurrencyResult(&block), WRP_OK);
        }
        EXPECT_EQ(std::wstring(block.lines[0].text), *c.line);
        block.lines.pop_back();
        std::vector<BLOCK_INFO> blocks{block};
        FreeBlockInfos(blocks);
    }
    ocrhubtest::ResetWrapper();
}

// The receipt page over a stand-in runtime.
struct ReceiptStandIn {
    std::vector<std::pair<int, std::wstring>> fields;
    std::vector<std::wstring> texts;
};
ReceiptStandIn* g_receipt = nullptr;

OPQV_Status StandInReceipt(const _KELVAIMG*, const wchar_t*, _CReceipt* receipt, _KELVAIMG*) {
    *receipt = _CReceipt{};
    g_receipt->texts.clear();
    g_receipt->texts.reserve(g_receipt->fields.size());
    int32_t top = 10;
    for (const auto& [entry, text] : g_receipt->fields) {
        g_receipt->texts.push_back(text);
        receipt->entries[entry] = _CBusinessCardField{g_receipt->texts.back().data(), top, 20, 300, top + 30};
        top += 40;
    }
    return OPQV_Status{0, 0, nullptr};
}

class ReceiptPage : public CardPage {
protected:
    void SetUp() override {
        CardPage::SetUp();
        g_receipt = &receipt;
        libraries().outside.fn[kProcessReceipt] = reinterpret_cast<void*>(&StandInReceipt);
        libraries().outside.fn[kFreeReceipt] = reinterpret_cast<void*>(&Nothing);
    }
    void TearDown() override {
        g_receipt = nullptr;
        CardPage::TearDown();
    }
    // The page's blocks as lines of type and text.
    std::vector<Lines_> readReceipt(int32_t id, int32_t country, _OcrPageResults* keep = nullptr) {
        language(id);
        g_recognizeCountry = country;
        OwnLanguageState();
        _OcrPageResults page{};
        EXPECT_EQ(wrpGetReceiptInfo(&image, 0, 0, &page, 1), WRP_OK);
        std::vector<Lines_> out;
        for (uint32_t b = 0; b < page.blockCount; ++b) {
            out.emplace_back();
            for (int32_t i = 0; i < page.arrayBlockResults[b].lineCount; ++i) {
                const _OcrLineResults& l = page.arrayBlockResults[b].arrayLineResults[i];
                out.back().emplace_back(l.type, l.text != nullptr ? l.text : L"");
            }
        }
        if (keep != nullptr)
            *keep = page;
        else
            wrpDelResLayout(&page);
        return out;
    }
    ReceiptStandIn receipt;
};

// Without any field outside Japan the page has no block but its frame and image; a Japanese receipt
// without fields still has the page's layout blocks, the first of which takes the country line.
TEST_F(ReceiptPage, AReceiptWithoutFieldsHasOnlyItsLayoutInJapan) {
    _OcrPageResults page{};
    EXPECT_TRUE(readReceipt(1, 15, &page).empty());
    EXPECT_EQ(page.blockCount, 0u);
    EXPECT_EQ(page.rect.right, kW);
    EXPECT_NE(page.analyzeImage, nullptr);
    wrpDelResLayout(&page);
    standIn.pageLines = Lines({L"青葉マート", L"合計 ¥1,200"});
    const auto blocks = readReceipt(8, 7);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], (Lines_{{0, L"青葉マート"}, {0, L"合計 ¥1,200"}, {kReceiptCountry, L"7"}}));
}

// Paid in cash: no card type or number; a vendor of 81 characters is cut to 80, one of 80 kept; the
// fields come in the builders' order with the country last.
TEST_F(ReceiptPage, CashDropsTheCardLinesAndTheVendorIsCutAt80) {
    for (size_t length : {80u, 81u}) {
        receipt.fields = {{kReceiptEntryVendor, std::wstring(length, L'V')},
                          {kReceiptEntryYear, L"2026"},
                          {kReceiptEntryMonth, L"3"},
                          {kReceiptEntryDay, L"14"},
                          {kReceiptEntryTotal, L"12.50"},
                          {kReceiptEntryPayment, L"Cash"},
                          {kReceiptEntryCardType, L"Visa"},
                          {kReceiptEntryCardNumber, L"**** **** **** 1234"},
                          {kReceiptEntryCurrency, L"USD"}};
        const auto blocks = readReceipt(1, 15);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0], (Lines_{{kReceiptVendor, std::wstring(80, L'V')},
                                     {kReceiptYear, L"2026"},
                                     {kReceiptMonth, L"3"},
                                     {kReceiptDay, L"14"},
                                     {kReceiptTotal, L"12.50"},
                                     {kReceiptPayment, L"Cash"},
                                     {kReceiptCurrency, L"USD"},
                                     {kReceiptCountry, L"15"}}))
            << length;
    }
    receipt.fields = {{kReceiptEntryPayment, L"CARD"}, {kReceiptEntryCardNumber, L"**** **** **** 1234"}};
    EXPECT_EQ(readReceipt(1, 15)[0],
              (Lines_{{kReceiptPayment, L""}, {kReceiptCardNumber, L"1234"}, {kReceiptCountry, L"15"}}));
}

// An Australian printed date is read day first and its two-digit year completed.
TEST_F(ReceiptPage, AnAustralianDateIsReadDayFirst) {
    receipt.fields = {{kReceiptEntryDate, L"5/3/23"}, {kReceiptEntryYear, L"1900"}};
    EXPECT_EQ(
        readReceipt(1, 1)[0],
        (Lines_{
            {kReceiptYear, L"2023"}, {kReceiptMonth, L"3"}, {kReceiptDay, L"5"}, {kReceiptCountry, L"1"}}));
}

// Generated receipts of six countries through the runtime: nine in ten of their vendors, dates and
// totals read as printed, with the country's currency.
TEST_F(GeneratedCards, ReceiptsGiveTheirVendorDateAndTotal) {
    const struct {
        ReceiptCountry country;
        int32_t number, language, receipts;
    } kinds[] = {{ReceiptCountry::Japan, 7, 8, 20},         {ReceiptCountry::UnitedStates, 15, 1, 20},
                 {ReceiptCountry::UnitedKingdom, 14, 1, 3}, {ReceiptCountry::Germany, 5, 3, 3},
                 {ReceiptCountry::France, 4, 2, 3},         {ReceiptCountry::Australia, 1, 1, 3}};
    int fields = 0, matched = 0;
    std::string misses;
    for (const auto& kind : kinds)
        for (int n = 1; n <= kind.receipts; ++n) {
            const auto truth = qv::pagegen::receiptTruth(kind.country, uint32_t(n));
            std::string error;
            const auto rendered = qv::pagegen::renderReceipt(truth, kind.country, 300, &error);
            ASSERT_TRUE(rendered) << error;
            std::vector<uint8_t> grey = rendered->grey;
            _KELVAIMG img{grey.data(),
                          8,
                          0,
                          rendered->width,
                          rendered->height,
                          rendered->width,
                          int32_t(grey.size()),
                          300,
                          300,
                          0,
                          0,
                          rendered->width - 1,
                          rendered->height - 1};
            g_recogLangID[0] = kind.language;
            g_recogLangID[1] = -1;
            g_recogLangIDNum = 1;
            g_recognizeCountry = kind.number;
            OwnLanguageState();
            _OcrPageResults page{};
            ASSERT_EQ(wrpGetReceiptInfo(&img, 0, 0, &page, 1), WRP_OK);
            std::map<int32_t, std::wstring> got;
            if (page.blockCount > 0)
                for (int32_t i = 0; i < page.arrayBlockResults[0].lineCount; ++i) {
                    const _OcrLineResults& l = page.arrayBlockResults[0].arrayLineResults[i];
                    got.emplace(l.type, l.text != nullptr ? l.text : L"");
                }
            wrpDelResLayout(&page);
            const struct {
                const char* name;
                std::wstring want;
                int32_t type;
            } checks[] = {{"vendor", Wide(truth.vendor), kReceiptVendor},
                          {"year", std::to_wstring(truth.year), kReceiptYear},
                          {"month", std::to_wstring(truth.month), kReceiptMonth},
                          {"day", std::to_wstring(truth.day), kReceiptDay},
                          {"total", Wide(truth.total), kReceiptTotal},
                          {"currency", Wide(truth.currency), kReceiptCurrency},
                          {"payment", truth.cash ? L"Cash" : L"Card", kReceiptPayment}};
            for (const auto& c : checks) {
                ++fields;
                const std::wstring have = got.count(c.type) ? got[c.type] : L"<none>";
                if (Without(have, IsSpace) == Without(c.want, IsSpace))
                    ++matched;
                else
                    misses += std::string(c.name) + ": " + WideToUtf8Text(have.c_str()) + " for " +
                              WideToUtf8Text(c.want.c_str()) + " (" + std::to_string(kind.number) + ")\n";
            }
            EXPECT_EQ(got[kReceiptCountry], std::to_wstring(kind.number));
        }
    EXPECT_GE(matched * 10, fields * 9) << matched << " of " << fields << "\n" << misses;
}

} // namespace

namespace {

// ---- Receipt field areas ----

// The currency a text names: a dollar by the letters before it or the country, other signs, an ISO code
// anywhere, and a misread code by two of its letters.
TEST(ReceiptAreas, CurrenciesAreReadOutOfFreeText) {
    const struct {
        const wchar_t* text;
        int32_t country;
        const wchar_t* code;
        std::pair<size_t, size_t> range;
    } cases[] = {
        {L"CA$ 12.00", 15, L"CAD", {0, 3}}, {L"A$5", 15, L"AUD", {0, 2}},      {L"$5", 1, L"AUD", {0, 1}},
        {L"$5", 15, L"USD", {0, 1}},        {L"12.00 EUR", 5, L"EUR", {6, 3}}, {L"USO", 15, L"USD", {0, 3}},
        {L"¥500", 3, L"CNY", {0, 1}},       {L"¥500", 7, L"JPY", {0, 1}},      {L"1234567", 15, L"", {9, 9}},
    };
    for (const auto& c : cases) {
        std::pair<size_t, size_t> range{9, 9};
        EXPECT_EQ(GetCurrency(c.text, c.country, &range), c.code) << WideToUtf8Text(c.text);
        EXPECT_EQ(range, c.range) << WideToUtf8Text(c.text);
    }
}

std::wstring g_zoneText;
_COCRLine g_zoneLine{};
_COCRZone g_zone{};
std::vector<_COCRChar> g_zoneChars;

OPQV_Status StandInZones(const _KELVAIMG*, const int32_t*, int32_t, int32_t, const char* const*,
                         const char* const*, int32_t, const _OcrRect* rects, int32_t, _COCROutput* output,
                         _KELVAIMG*) {
    g_zoneChars.clear();
    for (size_t i = 0; i < g_zoneText.size(); ++i) {
        _COCRChar c{};
        c.candidates[0] = g_zoneText[i];
        c.x = rects[0].left + int32_t(i) * 10;
        c.y = rects[0].top;
        c.width = 9;
        c.height = 20;
        g_zoneChars.push_back(c);
    }
    g_zoneLine = _COCRLine{};
    g_zoneLine.rect = rects[0];
    g_zoneLine.text = g_zoneText.data();
    g_zoneLine.charCount = int32_t(g_zoneChars.size());
    g_zoneLine.chars = g_zoneChars.data();
    g_zone = _COCRZone{};
    g_zone.rect = rects[0];
    g_zone.lineCount = 1;
    g_zone.lines = &g_zoneLine;
    *output = _COCROutput{};
    output->zoneCount = 1;
    output->zones = &g_zone;
    return OPQV_Status{0, 0, nullptr};
}

OPQV_Status StandInDate(const wchar_t* text, const wchar_t*, wchar_t* y, wchar_t* m, wchar_t* d) {
    int a = 0, b = 0, c = 0;
    if (std::swscanf(text, L"%d-%d-%d", &a, &b, &c) != 3) return OPQV_Status{5, 0, L"no date"};
    std::swprintf(y, kDateTextChars, L"%d", a);
    std::swprintf(m, kDateTextChars, L"%d", b);
    std::swprintf(d, kDateTextChars, L"%d", c);
    return OPQV_Status{0, 0, nullptr};
}

class ReceiptAreaPage : public CardPage {
protected:
    void SetUp() override {
        CardPage::SetUp();
        libraries().outside.fn[kProcessZones] = reinterpret_cast<void*>(&StandInZones);
        libraries().outside.fn[kConvertToDate] = reinterpret_cast<void*>(&StandInDate);
    }
    std::optional<Lines_> area(int32_t country, int32_t type, const std::wstring& text,
                               _OcrRect rect = {100, 100, 400, 140}, int32_t device = 0,
                               int32_t* code = nullptr) {
        language(1);
        g_recognizeCountry = country;
        OwnLanguageState();
        g_zoneText = text;
        _OcrPageResults page{};
        const int32_t rc = wrpGetReceiptAreaResult(&image, device, &rect, type, 0, 2, &page);
        if (code != nullptr) *code = rc;
        if (rc != WRP_OK) return std::nullopt;
        Lines_ out;
        for (int32_t i = 0; page.blockCount > 0 && i < page.arrayBlockResults[0].lineCount; ++i) {
            const _OcrLineResults& l = page.arrayBlockResults[0].arrayLineResults[i];
            out.emplace_back(l.type, l.text != nullptr ? l.text : L"");
        }
        wrpDelResLayout(&page);
        return out;
    }
};

// An area reaching the image's right edge is valid, one a pixel beyond is not, nor is a camera image;
// a date area gives all three parts, day first in Australia; a due-date area its three lines; a type
// recognition never makes gives one empty line of its type; an amount keeps its digits and point.
TEST_F(ReceiptAreaPage, AreasGiveTheLinesOfTheirField) {
    int32_t code = 0;
    EXPECT_TRUE(area(15, kReceiptTotal, L"12,345.67", {0, 0, kW, 40}));
    EXPECT_FALSE(area(15, kReceiptTotal, L"1", {0, 0, kW + 1, 40}, 0, &code));
    EXPECT_EQ(code, WRP_ERR_ARGUMENT);
    EXPECT_FALSE(area(15, kReceiptTotal, L"1", {0, 0, 100, 40}, 1, &code));
    EXPECT_EQ(code, WRP_ERR_ARGUMENT);
    EXPECT_FALSE(area(15, kReceiptVendorReading, L"1", {0, 0, 100, 40}, 0, &code));
    EXPECT_EQ(code, WRP_ERR_ARGUMENT);
    EXPECT_EQ(area(1, kReceiptMonth, L"3/4/2023"),
              (Lines_{{kReceiptYear, L"2023"}, {kReceiptMonth, L"4"}, {kReceiptDay, L"3"}}));
    EXPECT_EQ(area(15, kReceiptDueMonth, L"2026-04-30"),
              (Lines_{{kReceiptDueYear, L"2026"}, {kReceiptDueMonth, L"4"}, {kReceiptDueDay, L"30"}}));
    EXPECT_EQ(area(15, 20, L"anything"), (Lines_{{20, L""}}));
    EXPECT_EQ(area(15, kReceiptTotal, L"12,345.67"), (Lines_{{kReceiptTotal, L"12345.67"}}));
    EXPECT_EQ(area(15, kReceiptCurrency, L"1234567"), (Lines_{{kReceiptCurrency, L""}}));
    EXPECT_EQ(area(15, kReceiptCurrency, L"CA$ 12.00"), (Lines_{{kReceiptCurrency, L"CAD"}}));
}

} // namespace

namespace {

// ---- Dates of CJK lines ----

// A line as recognition gives it: one character record a character, its code the first candidate.
struct TextLine {
    explicit TextLine(const std::wstring& text) : chars(text.size()) {
        for (size_t i = 0; i < text.size(); ++i) {
            chars[i].code = int32_t(text[i]);
            chars[i].candidates[0] = int32_t(text[i]);
        }
        line.charCount = int32_t(chars.size());
        line.arrayCharResults = chars.data();
    }
    std::vector<_OcrCharResults> chars;
    _OcrLineResults line{};
};

// Era years by the era table, the first year 元, 吉日 as day 1, a day beyond its month as day 0 with the
// year kept, a month and day without a year, full-width digits.
TEST(DateMatcher, JapaneseDatesAreReadWithTheirEras) {
    const struct {
        const wchar_t* text;
        std::array<int32_t, 3> ymd;
    } cases[] = {
        {L"令和5年3月10日", {2023, 3, 10}},
        {L"令和元年5月1日", {2019, 5, 1}},
        {L"平成31年4月吉日", {2019, 4, 1}},
        {L"2024/2/30", {2024, 2, 0}},
        {L"12月25日", {0, 12, 25}},
        {L"２０２３年３月１日", {2023, 3, 1}},
        {L"昭和50年1月1日 10:42", {1975, 1, 1}},
        {L"合計 ¥1,200", {0, 0, 0}},
        {L"", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        TextLine t(c.text);
        std::array<int32_t, 3> ymd{-1, -1, -1};
        EXPECT_EQ(MatchDateForCJK(&t.line, 8, &ymd[0], &ymd[1], &ymd[2]), 0) << WideToUtf8Text(c.text);
        EXPECT_EQ(ymd, c.ymd) << WideToUtf8Text(c.text);
    }
}

// A Japanese receipt's date is read again from the page line over it: a runtime without era names
// gives 1900-1-1, which the page line corrects; without a page line over it the placeholder goes.
TEST_F(ReceiptPage, AJapaneseDateIsReadAgainFromThePageLine) {
    receipt.fields = {{kReceiptEntryYear, L"1900"}, {kReceiptEntryMonth, L"1"}, {kReceiptEntryDay, L"1"}};
    // The stand-in's fields stand at tops 10, 50 and 90 from left 20 to 300: the page line lies over them.
    standIn.pageLines = {{L"令和5年3月吉日", {10, 5, 320, 45}}};
    auto blocks = readReceipt(8, 7);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(Lines_(blocks[0].begin(), blocks[0].begin() + 3),
              (Lines_{{kReceiptYear, L"2023"}, {kReceiptMonth, L"3"}, {kReceiptDay, L"1"}}));
    standIn.pageLines = {{L"青葉マート", {10, 400, 320, 440}}};
    blocks = readReceipt(8, 7);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(Lines_(blocks[0].begin(), blocks[0].begin() + 3),
              (Lines_{{kReceiptPlain, L"1900"}, {kReceiptPlain, L"1"}, {kReceiptPlain, L"1"}}));
}

} // namespace

#include "CardReceiptHints/Suggestion.h"

namespace {

// ---- Suggestions from what was learned ----

// One card and one receipt corrected by hand and learned: the next card of the company and postal
// code gets the learned company and address, the next receipt of the phone number the learned vendor.
TEST_F(ReceiptPage, LearnedCorrectionsAreSuggestedForTheNextCardAndReceipt) {
    crh::Suggestion hints;
    auto before = std::make_shared<crh::BusinessCard>();
    before->ContentID = "x-qvstore://store/Content/p1";
    before->Company = "Northam Ltd";
    before->Email = "anna@northam.com";
    before->ZipCode = "SW1A 1AA";
    before->Website = "www.northam.com";
    before->CardAddress = "12 Harbor Street, Springfield";
    auto after = std::make_shared<crh::BusinessCard>();
    after->ContentID = before->ContentID;
    after->Company = "Northam Limited";
    after->CardAddress = "12 Harbour Street, Springfield";
    after->Email = "anna@northam.com";
    after->ZipCode = "SW1A 1AA";
    after->Website = "www.northam.com";
    ASSERT_TRUE(hints.AddCardModifiedInfo(before, after));
    auto asRead = std::make_shared<crh::Receipt>();
    asRead->setVendor("Harb0ur Groccr");
    asRead->setReceiptPhoneNumber("(555) 730-5797");
    asRead->setContentID("x-qvstore://store/Content/p2");
    auto corrected = asRead->copy();
    corrected->setVendor("Harbour Grocer");
    ASSERT_TRUE(hints.UpdateReceiptMetaInfo(asRead, corrected, 15));

    standIn.card = {{kCardEntryCompany, L"Northam Ltd"},
                    {kCardEntryMail, L"ben@northam.com"},
                    {kCardEntryPostalCode, L"SW1A 1AA"},
                    {kCardEntryWeb, L"www.northam.com"},
                    {kCardEntryAddress, L"12 Harbor Street, Springfield"}};
    const Lines_ card = read(1);
    // The company's reading, which the card had not, comes as an empty line with the company.
    EXPECT_EQ(card, (Lines_{{kCardCompany, L"Northam Limited"},
                            {kCardPostalCode, L"SW1A 1AA"},
                            {kCardAddress, L"12 Harbour Street, Springfield"},
                            {kCardMail, L"ben@northam.com"},
                            {kCardWeb, L"www.northam.com"},
                            {kCardCountry, L"0x0409"},
                            {kCardCompanyReading, L""}}));

    receipt.fields = {{kReceiptEntryVendor, L"Harb0ur Groccr"}, {kReceiptEntryPhone, L"(555) 730-5797"}};
    const auto blocks = readReceipt(1, 15);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].front(), (std::pair<int32_t, std::wstring>{kReceiptVendor, L"Harbour Grocer"}));
}

// A card the hints know nothing of, and a page without blocks: the card is kept as read (true), the
// empty page refused (false).
TEST(CardHints, NothingLearnedLeavesTheCardAsReadAndAnEmptyPageIsRefused) {
    _OcrLineResults lines[1] = {};
    std::wstring company = L"Vantrel GmbH";
    lines[0].type = kCardCompany;
    lines[0].text = company.data();
    _OcrBlockResults block{};
    block.lineCount = 1;
    block.arrayLineResults = lines;
    _OcrPageResults page{};
    page.blockCount = 1;
    page.arrayBlockResults = &block;
    EXPECT_TRUE(MetaInfo().GetCardCardReceiptHints(&page, 0x0407));
    EXPECT_EQ(block.lineCount, 1);
    EXPECT_EQ(block.arrayLineResults, lines);
    EXPECT_STREQ(lines[0].text, L"Vantrel GmbH");
    _OcrPageResults empty{};
    EXPECT_FALSE(MetaInfo().GetCardCardReceiptHints(&empty, 0));
    EXPECT_FALSE(MetaInfo().GetReceiptCardReceiptHints(&empty, 15));
}

} // namespace

#include <fstream>

namespace {

// ---- Address dictionaries ----

// The index and the dictionaries of a library folder of the test's own.
class AddressDictionaries : public ::testing::Test {
protected:
    void SetUp() override { ocrhubtest::ResetWrapper(); }
    void TearDown() override { ocrhubtest::ResetWrapper(); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder.path + "/" + name) << text;
    }
    void index() {
        write("eadmag.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>Country</key><string>country.txt</string><key>PostCode</key><string>post.txt</string>"
              "<key>Portugal</key><string>pt.txt</string><key>Germany</key><string>de.txt</string></dict></"
              "plist>");
    }
    ocrhubtest::LibraryFolder folder;
};

// Section lines "S" code ":" name "(" alias ")", item lines code ":" text; code 00 and other lines are
// ignored, and a byte-order mark reads as nothing.
TEST_F(AddressDictionaries, SectionsAndItemsAreReadByTheirCodes) {
    index();
    write("de.txt",
          "\xEF\xBB\xBF# states\nS0A: Bavaria (BY)\n0A: Munich\n00: nobody\nS00:Nowhere\n0A:Nuremberg\r\n");
    stFileHandle h;
    ASSERT_EQ(addr_initopen(&h, folder.path + "/eadmag.plist", 49, 0), 0);
    std::wstring name, alias, text;
    EXPECT_EQ(addr_getSection(&h, &name, &alias, 1), 1);
    EXPECT_EQ(name, L"Bavaria");
    EXPECT_EQ(alias, L"BY");
    EXPECT_EQ(addr_getItem(&h, &name, &alias, &text, 1), 0);
    EXPECT_EQ(text, L"Munich");
    EXPECT_EQ(name, L"Bavaria");
    EXPECT_EQ(addr_getItem(&h, &name, &alias, &text, 0), 1);
    EXPECT_EQ(text, L"Nuremberg");
    EXPECT_EQ(addr_getSection(&h, &name, &alias, 2), -1);
    addr_endclose(&h);
    EXPECT_EQ(addr_initopen(&h, folder.path + "/eadmag.plist", 1, 0), -1) << "no USA key";
    EXPECT_EQ(addr_initopen(&h, folder.path + "/missing.plist", 49, 0), -1);
}

// Similarity: the same word in capitals is 1000, a four-letter text against a five-letter word that
// begins with it 800; a text one longer than its candidate never 1000.
TEST_F(AddressDictionaries, SimilarityToleratesOneCharacterMoreOrLess) {
    EXPECT_EQ(calPossibility(L"lisboa", L"LISBOA"), 1000);
    EXPECT_EQ(calPossibility(L"Lisb", L"Lisbo"), 800);
    EXPECT_EQ(calPossibility(nullptr, L"x"), -1);
    EXPECT_EQ(chk_possibility(L"Lissboa", L"Lisboa", 7, 6), 857);
    EXPECT_EQ(chk_possibility(L"Lisboa", L"Lissboa", 6, 7), 857);
    EXPECT_EQ(chk_possibility(L"Lisboa", L"Lisb", 6, 4), 0) << "two characters apart";
}

// Postal codes against patterns: five digit marks take five digits only; with "-*" a code is scored by
// the digits before its hyphen, and nine digits are skipped. Portugal and Brazil need the postal code
// alone; a missing index is no evidence.
TEST_F(AddressDictionaries, PostalCodesMatchTheirCountrysPatterns) {
    index();
    write("post.txt", "S01:Germany\n01:$$$$$\nS02:Portugal\n02:$$$$-$$$\nS03:Brazil\n03:$$$$$-*\n");
    stFileHandle h;
    ASSERT_EQ(addr_initopen(&h, folder.path + "/eadmag.plist", 0, 2), 0);
    EXPECT_EQ(addr_zipcodematch(&h, L"10115", 49), 1000);
    EXPECT_EQ(addr_zipcodematch(&h, L"1011", 49), 0);
    EXPECT_EQ(addr_zipcodematch(&h, L"01310", 55), 1000);
    EXPECT_EQ(addr_zipcodematch(&h, L"01310-9000", 55), 1000);
    EXPECT_EQ(addr_zipcodematch(&h, L"013109000", 55), 0);
    addr_endclose(&h);
    AddressPart address{};
    std::wcscpy(address.postalCode, L"1000-001");
    EXPECT_EQ(addr_match(&address, 351), 1);
    EXPECT_EQ(addr_match(&address, 55), 0);
    std::filesystem::remove(folder.path + "/eadmag.plist");
    EXPECT_LT(addr_match(&address, 351), 0);
}

} // namespace

namespace {

// The dictionaries the build makes: a Portuguese card with a Portuguese postal code is judged
// Portuguese by its address, one without the dictionaries gets the language's own country, Brazil.
TEST_F(AddressDictionaries, TheBuiltDictionariesJudgeAPortugueseCardByItsPostalCode) {
    CardFieldMap map;
    map.emplace(kCardPostalCode, _lineInfo{{}, L"1000-001"});
    map.emplace(kCardAddress, _lineInfo{{}, L"Rua Augusta 10, Lisboa"});
    const auto judge = [&] {
        AddressPart address[2];
        TelPart tel[3];
        MailPart mail[3];
        SetAddressParts(map, address, 2);
        SetTelParts(map, tel, 3);
        SetMailParts(map, mail, 3);
        return std::wstring(cnv_CntrW_fromrtnAdrz(JudgeCountry(address, 2, tel, 3, mail, 3, 6)));
    };
    EXPECT_EQ(judge(), L"0x0416");
    for (const char* name : {"eadmag.plist", "Country.txt", "PostCode.txt", "Portugal.txt", "Brazil.txt"})
        folder.addLibrary(std::string(WRAPPER_DATA_DIR) + "/" + name);
    EXPECT_EQ(judge(), L"0x0816");
}

} // namespace

namespace {

// The company keywords beside the wrapper: found anywhere in the text for the CJK card languages;
// other languages and a missing list find none.
TEST(CardKeywords, CompanyKeywordsAreFoundByTheCardsLanguage) {
    ocrhubtest::ResetWrapper();
    ocrhubtest::LibraryFolder folder;
    EXPECT_EQ(findKeyWordInCompany(8, L"青葉株式会社"), 0) << "no keyword list";
    folder.addLibrary(WRAPPER_DATA_DIR "/ocrkeyword.plist");
    EXPECT_EQ(findKeyWordInCompany(8, L"青葉株式会社"), 1);
    EXPECT_EQ(findKeyWordInCompany(8, L"青葉商事"), 0);
    EXPECT_EQ(findKeyWordInCompany(10, L"星河科技有限公司"), 1);
    EXPECT_EQ(findKeyWordInCompany(11, L"한빛 주식회사"), 1);
    EXPECT_EQ(findKeyWordInCompany(1, L"Northam Ltd"), 0);
    EXPECT_EQ(findKeyWordInCompany(-1, L"x"), 0);
}

} // namespace
