// Decisions of light extraction: Latin blocks, the letter L, slant angles and mark suspicion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormsTestUtil.h"
#include "forms/extractword/ExtLight.h"
#include "glyphread/Memory.h"

using formstest::charAt;

namespace {

// One line of characters as a result.
struct Line {
    std::vector<tagCharColor> store;
    std::vector<tagCharColor*> chars;
    tagDomainColor domain{};
    tagDomainColor* domains[1] = {&domain};
    VUMOOCR_LAYOUT_STRUCTURE result{};
    explicit Line(std::vector<tagCharColor> cs) : store(std::move(cs)) {
        for (auto& c : store)
            chars.push_back(&c);
        domain.chars = chars.data();
        domain.charCount = uint32_t(chars.size());
        domain.area = {0, 0, 1000, 60};
        result.chars = chars.data();
        result.charCount = uint32_t(chars.size());
        result.domains = domains;
        result.domainCount = 1;
    }
};

std::vector<tagCharColor> text(const std::string& s) {
    std::vector<tagCharColor> out;
    uint16_t x = 0;
    for (uint16_t c : qv::formgen::toShiftJis(s)) {
        out.push_back(charAt(c, x, 0, uint16_t(x + 30), 40));
        x += 40;
    }
    return out;
}

TEST(LightDecisions, LatinBlocks) {
    const struct {
        const char* text;
        int latin;
    } cases[] = {
        {"ABC", 0},         // three letters are too few
        {"ABCDEFG123", 1},  // 70 per cent
        {"ABCDEF1234", 0},  // 60 per cent
        {"ＡＢ　Ｃ Ｄ", 1}, // blanks do not count
        {"請求書番号", 0},
    };
    for (const auto& c : cases) {
        Line l(text(c.text));
        EXPECT_EQ(decideAlphabets(&l.result), c.latin) << c.text;
    }
}

TEST(LightDecisions, SlantAngles) {
    const struct {
        double in, out;
    } cases[] = {{3, 5}, {12, 17}, {14, 17}, {20, 20}, {-4, -5}, {-10, -15}, {5, 10}, {-17, -17}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ext_CorrectSlantDegree(c.in), c.out) << c.in;
}

TEST(LightDecisions, LetterL) {
    char withL[] = "LOT", without[] = "NO";
    EXT_ITEM_DEF itemL{}, itemNo{};
    itemL.keyword = withL;
    itemNo.keyword = without;
    EXT_KEYWORD groupL{&itemL, 1, nullptr, 0, {}}, groupNo{&itemNo, 1, nullptr, 0, {}};

    // "l" whose upper two thirds stand above the underscore's centre.
    std::vector<tagCharColor> cs = {charAt('A', 0, 0, 30, 40), charAt('l', 40, 0, 50, 40),
                                    charAt(0x8151, 55, 30, 85, 40), charAt('T', 90, 0, 120, 40)};
    Line line(cs);
    EXPECT_EQ(extWordCheckChar(&line.result, &groupL), 1);
    EXPECT_EQ(line.store[2].moreCands[0].code, 0x826B);
    EXPECT_EQ(line.store[2].imageArea.top, 0);

    Line untouched(cs);
    EXPECT_EQ(extWordCheckChar(&untouched.result, &groupNo), 1);
    EXPECT_EQ(untouched.store[2].moreCands[0].code, 0);

    // An "I" followed by a letter: its third candidate becomes L unless it holds a letter.
    std::vector<tagCharColor> other = {charAt('A', 0, 0, 30, 40), charAt('I', 40, 0, 50, 40),
                                       charAt('O', 55, 0, 85, 40), charAt('T', 90, 0, 120, 40)};
    other[1].moreCands[1].code = '1';
    Line third(other);
    extWordCheckChar(&third.result, &groupL);
    EXPECT_EQ(third.store[1].moreCands[1].code, 'L');

    // Lines of three characters are left alone.
    Line shortLine({charAt('l', 40, 0, 50, 40), charAt('_', 55, 30, 85, 40), charAt('T', 90, 0, 120, 40)});
    extWordCheckChar(&shortLine.result, &groupL);
    EXPECT_EQ(shortLine.store[1].moreCands[0].code, 0);
}

TEST(LightDecisions, MarkAndSlantSuspicion) {
    // Two badly read characters in a row make a mark run; poor readings of a wide line a slant.
    std::vector<tagCharColor> cs = text("ABCDE");
    for (auto& c : cs) {
        c.real = 1500;
        c.attribute = 500;
    }
    cs[0].real = 300;
    Line l(cs);
    VUMOOCR_AREA mark{};
    uint32_t attribute = 0, distance = 0;
    int32_t flag = 0;
    EXPECT_EQ(decideMarkAndSlant(1, 0, &l.result, 40, 200, &mark, &attribute, &distance, &flag), 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(attribute, 500u);
    EXPECT_EQ(distance, 1500u);
    EXPECT_EQ(mark.left, 40);
    EXPECT_EQ(mark.right, 190);
    // A narrow line is no slant, and a scale of 0 decides nothing.
    EXPECT_EQ(decideMarkAndSlant(1, 0, &l.result, 40, 50, &mark, &attribute, &distance, &flag), 0);
    EXPECT_EQ(decideMarkAndSlant(0, 0, &l.result, 40, 200, &mark, &attribute, &distance, &flag), 0);
    EXPECT_EQ(flag, 0);
}

} // namespace

namespace {

TEST(LightDecisions, ExtractionOnGivenCharacters) {
    VUMOOCR_BITMAP record{}; // no picture: recognising it adds nothing
    record.size = 48;
    record.resolution = 300;
    record.area = {0, 0, 5000, 5000};
    VUMOOCR_BITMAP* handle = &record;
    VUMOOCR_RECOGNIZE_PARAM p{};
    p.size = 48;
    p.dictionaryType = 0x10001;
    EXPECT_EQ(extract_word_from_string(&handle, &p, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, 0, 0), 3);
    // 1,500 characters are enough: the page is not recognised and the label options stay.
    for (uint32_t n : {1499u, 1500u}) {
        auto* result = static_cast<VUMOOCR_LAYOUT_STRUCTURE*>(GR_CALLOC(1, sizeof(VUMOOCR_LAYOUT_STRUCTURE)));
        result->reduction = 1;
        result->chars = static_cast<tagCharColor**>(GR_CALLOC(n, sizeof(tagCharColor*)));
        for (uint32_t i = 0; i < n; ++i) {
            auto* c = static_cast<tagCharColor*>(GR_MALLOC(sizeof(tagCharColor)));
            const auto x = uint16_t((i % 100) * 40), y = uint16_t((i / 100) * 50);
            *c = charAt('7', x, y, uint16_t(x + 30), uint16_t(y + 40));
            result->chars[result->charCount++] = c;
        }
        char keyword[] = "AB";
        EXT_ITEM_DEF item{};
        item.keyword = keyword;
        item.clique_rate = 1000;
        item.answer_rate = 500;
        EXT_KEYWORD group{};
        group.items = &item;
        group.itemCount = 1;
        EXPECT_EQ(extract_word_from_string(&handle, &p, result, &group, 1, nullptr, 0, 0, nullptr, 0, 0), 0)
            << n;
        EXPECT_EQ(item.label_option, n < 1500 ? 1 : 0) << n;
        EXPECT_EQ(item.kind, 4) << "a keyword without Japanese characters";
        EXPECT_EQ(result->charCount, n);
        EXPECT_EQ(item.extractCount, 0u);
        ext_FreeResult(result);
    }
}

} // namespace
