// Receipts read as fields: the whole page is read as text by the engine of the current language (the
// own engine for Japanese, the outside one for the others), and the field lines are taken from its
// lines: the vendor, the date, the total and its currency. The fields are block 0 of the page, one
// line each, typed with the wrapper's receipt field types.
#include "Internal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace ocrhub {

namespace {

// Receipt field types.
constexpr int32_t kReceiptVendor = 1, kReceiptYear = 2, kReceiptMonth = 3, kReceiptDay = 4, kReceiptTotal = 9,
                  kReceiptCurrency = 10, kReceiptCountry = 14;

// Null counts as empty text. The ideographic space 0x3000 is tested by value because iswspace
// depends on the locale. Text made only of spaces is emptied by the first loop, so the final
// substr starts at 0 and stays valid.
std::wstring Trimmed(const wchar_t* text) {
    std::wstring s = text != nullptr ? text : L"";
    const auto space = [](wchar_t c) { return std::iswspace(wint_t(c)) != 0 || c == 0x3000; };
    while (!s.empty() && space(s.back()))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && space(s[i]))
        ++i;
    return s.substr(i);
}

// The page's non-empty line texts in reading order.
std::vector<std::wstring> LinesOf(const _OcrPageResults& page) {
    std::vector<std::wstring> lines;
    // Blocks or lines with a null array are passed over, so an empty page gives an empty list.
    for (uint32_t b = 0; page.arrayBlockResults != nullptr && b < page.blockCount; ++b) {
        const _OcrBlockResults& block = page.arrayBlockResults[b];
        for (int32_t l = 0; block.arrayLineResults != nullptr && l < block.lineCount; ++l) {
            std::wstring t = Trimmed(block.arrayLineResults[l].text);
            if (!t.empty()) lines.push_back(std::move(t));
        }
    }
    return lines;
}

// Works on its own copy and maps one character to one, so the length never changes. Which letters
// are mapped depends on the locale.
std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(wint_t(c)));
    return s;
}

// The search is exact and case-sensitive, so English words are looked up in text that has been
// through Lower.
bool Contains(const std::wstring& haystack, const wchar_t* needle) {
    return haystack.find(needle) != std::wstring::npos;
}

// Everything from 0x3040 up counts as a letter, so kana and kanji are counted whatever iswalpha
// says in the current locale.
int Letters(const std::wstring& s) {
    int n = 0;
    for (wchar_t c : s)
        n += std::iswalpha(wint_t(c)) != 0 || c >= 0x3040;
    return n;
}

// The line as dates and amounts are read in: full-width letters, digits and signs as their ASCII
// forms, and the dashes and long-vowel marks that recognition gives for a hyphen as "-".
std::wstring Folded(const std::wstring& line) {
    std::wstring s = line;
    for (wchar_t& c : s) {
        // Full-width forms lie at a fixed distance from ASCII: 0xFF11 becomes 0xFF11 - 0xFF01 +
        // 0x21 = 0x31, the digit 1. The full-width hyphen is also covered here. Long-vowel marks
        // inside words turn into "-" below, so the folded text is for matching, not for display.
        if (c >= 0xFF01 && c <= 0xFF5E)
            c = wchar_t(c - 0xFF01 + 0x21);
        else if (c == 0xFF70 || c == 0x30FC || c == 0x2010 || c == 0x2011 || c == 0x2012 || c == 0x2013 ||
                 c == 0x2014 || c == 0x2015 || c == 0x2212)
            c = L'-';
        else if (c == 0x3000)
            c = L' ';
    }
    return s;
}

// The first date of a line as year, month and day: year first with "-", "/", "." or the Japanese
// characters, or day first with "/" or ".".
std::optional<std::array<int, 3>> DateOf(const std::wstring& given) {
    const std::wstring line = Folded(given);
    // Both patterns are compiled once and reused. After folding, "２０２４年３月５日" gives 2024, 3, 5.
    // Groups hold at most four digits, so stoi cannot overflow.
    static const std::wregex yearFirst(L"(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})");
    // Here the groups are reordered: "05/03/2024" is read as day 5 of month 3.
    static const std::wregex dayFirst(L"(\\d{1,2})[/.](\\d{1,2})[/.](\\d{4})");
    std::wsmatch m;
    std::array<int, 3> ymd{};
    // Year first has priority, and once it matches the other form is not tried, even if the range
    // check then rejects the values.
    if (std::regex_search(line, m, yearFirst))
        ymd = {std::stoi(m[1].str()), std::stoi(m[2].str()), std::stoi(m[3].str())};
    else if (std::regex_search(line, m, dayFirst))
        ymd = {std::stoi(m[3].str()), std::stoi(m[2].str()), std::stoi(m[1].str())};
    else
        return std::nullopt;
    // Only plain ranges are checked, so day 31 is accepted in any month. A line that fails counts
    // as having no date.
    if (ymd[0] < 1900 || ymd[1] < 1 || ymd[1] > 12 || ymd[2] < 1 || ymd[2] > 31) return std::nullopt;
    return ymd;
}

// The last amount of a line as printed ("1,200", "12.50").
std::optional<std::wstring> AmountOf(const std::wstring& given) {
    // The iterator refers into this string, so it has to be a named local that outlives the loop.
    const std::wstring line = Folded(given);
    static const std::wregex amount(L"\\d[\\d,.]*");
    std::optional<std::wstring> last;
    for (std::wsregex_iterator i(line.begin(), line.end(), amount), end; i != end; ++i) {
        std::wstring a = i->str();
        // Sentence punctuation is cut from the end: "2 items 1,200." gives "2" and then "1,200",
        // and the later one is kept. A match starts with a digit, so the loop cannot empty it. The
        // amount stays text, with its separators.
        while (!a.empty() && (a.back() == L',' || a.back() == L'.'))
            a.pop_back();
        if (!a.empty()) last = a;
    }
    return last;
}

// Subtotals must be ruled out first, because "subtotal" also contains "total". English labels are
// compared in lower case, Japanese ones in the folded text.
bool IsTotalLine(const std::wstring& given) {
    const std::wstring line = Folded(given);
    const std::wstring l = Lower(line);
    if (Contains(l, L"subtotal") || Contains(l, L"sub total") || Contains(line, L"小計")) return false;
    return Contains(l, L"total") || Contains(l, L"amount due") || Contains(line, L"合計") ||
           Contains(line, L"お買上") || Contains(line, L"ご請求");
}

// Signs are tried before letter codes, so a sign decides when a line has both. The full-width yen
// sign lies outside the range Folded converts and needs its own test, while a full-width dollar
// sign has already become "$".
std::optional<std::wstring> CurrencyOf(const std::wstring& given) {
    const std::wstring line = Folded(given);
    if (Contains(line, L"¥") || Contains(line, L"円") || Contains(line, L"￥")) return std::wstring(L"JPY");
    if (Contains(line, L"€")) return std::wstring(L"EUR");
    if (Contains(line, L"£")) return std::wstring(L"GBP");
    if (Contains(line, L"$")) return std::wstring(L"USD");
    // A code must stand as a separate word in capitals: "USD 12" matches, "USD12" does not, since
    // a digit continues the word.
    static const std::wregex code(L"\\b(JPY|USD|EUR|GBP|AUD|CAD|CNY|KRW|SGD|TWD)\\b");
    std::wsmatch m;
    if (std::regex_search(line, m, code)) return m[1].str();
    return std::nullopt;
}

} // namespace

// Each field is searched for independently over all lines, and one that is not found is left out.
// The order of the result is fixed: vendor, date, total, currency, country.
std::vector<Field> ReceiptFields(const std::vector<std::wstring>& lines, int32_t country) {
    std::vector<Field> fields;
    // The vendor is the first line with two letters or more that is neither a date nor a total and
    // contains no digit, as a single digit already counts as an amount. "Corner Cafe" qualifies,
    // "Shop 24" does not.
    for (const std::wstring& l : lines)
        if (Letters(l) >= 2 && !DateOf(l) && !IsTotalLine(l) && !AmountOf(l)) {
            fields.push_back({kReceiptVendor, l});
            break;
        }
    // Only the first dated line counts, and its year, month and day are added together or not at
    // all.
    for (const std::wstring& l : lines)
        if (const auto d = DateOf(l)) {
            fields.push_back({kReceiptYear, std::to_wstring((*d)[0])});
            fields.push_back({kReceiptMonth, std::to_wstring((*d)[1])});
            fields.push_back({kReceiptDay, std::to_wstring((*d)[2])});
            break;
        }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsTotalLine(lines[i])) continue;
        // The amount stands on the label's line or alone on the next one.
        std::optional<std::wstring> amount = AmountOf(lines[i]);
        size_t at = i;
        // The index moves with the amount, so the currency is looked for on the line the amount
        // came from. For "Total" followed by "$12.50", both come from the second line.
        if (!amount && i + 1 < lines.size()) amount = AmountOf(lines[at = i + 1]);
        // A total label with no amount on either line does not end the search; a later one may
        // still supply it.
        if (!amount) continue;
        fields.push_back({kReceiptTotal, *amount});
        if (const auto c = CurrencyOf(lines[at])) fields.push_back({kReceiptCurrency, *c});
        break;
    }
    if (country > 0) fields.push_back({kReceiptCountry, std::to_wstring(country)});
    return fields;
}

namespace {

// The fields as block 0 of the caller's page. 0 or WRP_ERR_MEMORY (nothing left allocated).
int32_t PutFields(const std::vector<Field>& fields, const _OcrPageResults& text, int32_t kind,
                  _OcrPageResults* page) {
    auto* block = static_cast<_OcrBlockResults*>(std::calloc(1, sizeof(_OcrBlockResults)));
    // With no fields the array is left null on purpose, since calloc of zero elements may return
    // null and could not be told from a failure.
    auto* lines = fields.empty()
                      ? nullptr
                      : static_cast<_OcrLineResults*>(std::calloc(fields.size(), sizeof(_OcrLineResults)));
    if (block == nullptr || (!fields.empty() && lines == nullptr)) {
        std::free(block);
        std::free(lines);
        return WRP_ERR_MEMORY;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        auto* t = static_cast<wchar_t*>(std::calloc(fields[i].text.size() + 1, sizeof(wchar_t)));
        if (t == nullptr) {
            // Only the texts made before the failing one exist, so the rollback stops at i. The
            // caller's page has not been touched yet.
            for (size_t j = 0; j < i; ++j)
                std::free(lines[j].text);
            std::free(lines);
            std::free(block);
            return WRP_ERR_MEMORY;
        }
        // The terminator is not copied; it comes from the extra zeroed element.
        std::wmemcpy(t, fields[i].text.data(), fields[i].text.size());
        lines[i].type = fields[i].type;
        lines[i].text = t;
    }
    block->lineCount = int32_t(fields.size());
    block->arrayLineResults = lines;
    *page = _OcrPageResults{};
    // Only plain values are taken from the text page, so it can be released afterwards. Old page
    // contents are overwritten without being freed.
    page->rect = text.rect;
    page->resolution = text.resolution;
    // The language is stated only when exactly one is set; otherwise it is -1.
    page->language = g_recogLangIDNum == 1 ? g_recogLangID[0] : -1;
    page->engineKind = kind;
    page->blockCount = 1;
    page->arrayBlockResults = block;
    return WRP_OK;
}

// Checks the language, reads the page into a local result, picks the fields and releases that
// result before returning. The first set language must be between 1 and 11; with none set it is 0
// and the call is refused.
int32_t ReadFields(const char* name, const _KELVAIMG* image, int32_t device, _OcrPageResults* page) {
    TraceLog(name, 0);
    TraceIFParam(image, device);
    SetCurrentDate();
    initErrorSpecify();
    const int32_t language = g_recogLangIDNum > 0 ? g_recogLangID[0] : 0;
    if (language < 1 || language > 11) {
        ErrorLog(name, 0, "not supported language!");
        return WRP_ERR_OUTSIDE_ENGINE;
    }
    if (device < 0 || device > 1 || image == nullptr || page == nullptr) {
        ErrorLog(name, 0, "Param Error");
        return WRP_ERR_ARGUMENT;
    }
    if (device == 0 && !IsScanImageData(image)) {
        SystemLog("The input image is NOT scanned image.");
        device = 1;
    }
    _OcrPageResults text{};
    // Whatever error the reading gave, the caller gets WRP_ERR_OUTSIDE_ENGINE; the original code
    // appears only in the log. The partly filled result is released here because GetAllText may
    // leave it.
    if (const int32_t rc = GetAllText(image, device, &text, nullptr); rc != WRP_OK) {
        ErrorLog(name, rc, "the page could not be read");
        wrpDelResLayout(&text);
        return WRP_ERR_OUTSIDE_ENGINE;
    }
    // The strings are copies, so the fields do not depend on the text page's buffers.
    const std::vector<std::wstring> lines = LinesOf(text);
    const std::vector<Field> fields = ReceiptFields(lines, g_recognizeCountry);
    const int32_t rc = PutFields(fields, text, 3, page);
    wrpDelResLayout(&text);
    if (rc != WRP_OK) ErrorLog(name, rc, "Memory Alloc Error");
    return rc;
}

} // namespace

} // namespace ocrhub

using namespace ocrhub;

extern "C" {

// The two unnamed parameters are accepted but have no effect on the result.
WRP_EXPORT int32_t wrpGetReceiptInfo(const _KELVAIMG* image, int32_t device, int32_t, _OcrPageResults* page,
                                     uint8_t) {
    CallScope scope;
    return ReadFields("wrpGetReceiptInfo", image, device, page);
}

} // extern "C"
