#include "HubTestSupport.h"

using namespace ocrhub;

namespace {

struct Case {
    const char* name;
    std::vector<std::wstring> lines;
    std::vector<Field> fields;
};

// The receipt fields: the vendor as the first line of words without an amount, the first date
// (year first, or day first with "/" or "."), the total of the total line or the line after it,
// never the subtotal, with its currency, and the country.
TEST(Fields, ReceiptLines) {
    const std::vector<Case> cases = {
        {"latin receipt",
         {L"Harbour Grocer", L"2026-03-14 10:42", L"Bread 2.50", L"Subtotal 12.50", L"TOTAL $12.50"},
         {{1, L"Harbour Grocer"},
          {2, L"2026"},
          {3, L"3"},
          {4, L"14"},
          {9, L"12.50"},
          {10, L"USD"},
          {14, L"15"}}},
        {"japanese receipt",
         {L"青葉マート", L"2026年3月14日", L"小計 ¥1,100", L"合計 ¥1,200"},
         {{1, L"青葉マート"}, {2, L"2026"}, {3, L"3"}, {4, L"14"}, {9, L"1,200"}, {10, L"JPY"}, {14, L"15"}}},
        {"total on the next line",
         {L"Corner Shop", L"Total", L"9.99"},
         {{1, L"Corner Shop"}, {9, L"9.99"}, {14, L"15"}}},
        // As the own engine reads an ASCII receipt: the hyphens as long-vowel marks, no spaces.
        {"read without spaces",
         {L"Harbour Grocer", L"2026ｰ03ｰ1410:42", L"Bread2.50", L"TOTAL１２.50"},
         {{1, L"Harbour Grocer"}, {2, L"2026"}, {3, L"3"}, {4, L"14"}, {9, L"12.50"}, {14, L"15"}}},
        {"day first",
         {L"Shop", L"14.03.2026"},
         {{1, L"Shop"}, {2, L"2026"}, {3, L"3"}, {4, L"14"}, {14, L"15"}}},
        {"impossible date", {L"Shop", L"2026-13-40"}, {{1, L"Shop"}, {14, L"15"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReceiptFields(c.lines, 15), c.fields) << c.name;
    EXPECT_EQ(ReceiptFields({L"Shop"}, 0), (std::vector<Field>{{1, L"Shop"}}));
}

} // namespace

namespace {

// The receipt entry's checks before any reading: an unsupported language gives 34, a missing image or
// page or a device kind other than 0 or 1 gives 1.
TEST(Fields, EntriesCheckTheirLanguageAndArguments) {
    ocrhubtest::ResetWrapper();
    _KELVAIMG image{};
    _OcrPageResults page{};
    EXPECT_EQ(wrpGetReceiptInfo(&image, 0, 0, &page, 1), WRP_ERR_OUTSIDE_ENGINE);
    g_recogLangID[0] = 1;
    g_recogLangIDNum = 1;
    OwnLanguageState();
    EXPECT_EQ(wrpGetReceiptInfo(nullptr, 0, 0, &page, 1), WRP_ERR_ARGUMENT);
    EXPECT_EQ(wrpGetReceiptInfo(&image, 2, 0, &page, 1), WRP_ERR_ARGUMENT);
    EXPECT_EQ(page.blockCount, 0u);
    ocrhubtest::ResetWrapper();
}

} // namespace
