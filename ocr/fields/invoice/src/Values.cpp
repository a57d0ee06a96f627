// Value checks: a text next to a key is a value only when the field's expression accepts it. Letters
// that OCR reads in place of digits are repaired, due dates turned into numbers and terms into days.
#include "Internal.h"

#include <climits>
#include <cwctype>

namespace billfields {
namespace {

// The position gives the month number, so the order is fixed. The optional tail is greedy:
// "january" is matched as a whole and leaves no letters behind.
const wchar_t* const kMonths[12] = {L"jan(uary)?",   L"feb(ruary)?", L"mar(ch)?",    L"apr(il)?",
                                    L"may",          L"jun(e)?",     L"jul(y)?",     L"aug(ust)?",
                                    L"sep(tember)?", L"oct(ober)?",  L"nov(ember)?", L"dec(ember)?"};

// Joined once, on first use, and shared from then on.
const std::wstring& MonthAlternation() {
    static const std::wstring all = [] {
        std::wstring s;
        for (const wchar_t* m : kMonths) {
            if (!s.empty()) s += L'|';
            s += m;
        }
        return s;
    }();
    return all;
}

// Countries of the wrapper's receipt numbering that write all-numeric dates month first: Canada,
// Japan, Korea, Taiwan and the United States.
bool MonthFirst(int country) {
    return country == 2 || country == 7 || country == 11 || country == 13 || country == 15;
}

// Every letter of the pair's first string, in either case, becomes the digit at its position.
std::wstring Repair(std::wstring text, const LookAlikePair& pair) {
    for (wchar_t& c : text) {
        // Case is ignored on both sides. With a pair of "o" and "0", "2O24" would become "2024";
        // characters without a partner stay as they are.
        const auto lower = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        for (size_t i = 0; i < pair.first.size() && i < pair.second.size(); ++i)
            if (lower == static_cast<wchar_t>(std::towlower(static_cast<wint_t>(pair.first[i])))) {
                c = pair.second[i];
                break;
            }
    }
    return text;
}

void RemoveFirst(std::wstring& text, const wchar_t* piece) {
    if (const size_t at = text.find(piece); at != std::wstring::npos) text.erase(at, std::wcslen(piece));
}

// The decimal number of a run of digits, saturated at INT_MAX.
int Number(const std::wstring& digits) {
    // The wider type leaves room for the digit that passes INT_MAX, so the test comes in time:
    // "2147483648" gives 2147483647. Reading stops at the first character that is no digit, and an
    // empty text gives 0.
    long long n = 0;
    for (const wchar_t c : digits) {
        if (c < L'0' || c > L'9') break;
        n = n * 10 + (c - L'0');
        if (n > INT_MAX) return INT_MAX;
    }
    return int(n);
}

std::wstring FirstDigits(const std::wstring& text) {
    std::wstring run;
    SearchCaseless(L"(\\d)+", text, &run);
    return run;
}

} // namespace

const LookAlikePair& LookAlikes() {
    static const LookAlikePair pair{kLookAlikeLetters, kLookAlikeDigits};
    return pair;
}

std::wstring checkInvoiceNo(const std::wstring& text) {
    // An empty rule switches the check off and lets the text through unchanged.
    if (g_InvoiceNoCheckRule.empty()) return text;
    std::wstring match;
    if (!SearchCaseless(g_InvoiceNoCheckRule, text, &match)) return {};
    return TrimSpaces(match);
}

std::wstring checkDueDate(const std::wstring& text) {
    if (g_DueDateCheckRule.empty()) return text;
    std::wstring joined;
    // Whatever separators were printed become single hyphens, so "12/05/2024" and "12. 05. 2024"
    // both reach the rule as "12-05-2024".
    for (const std::wstring& piece : pcreSplit(L"[^\\da-zA-Z]", text)) {
        if (piece.empty()) continue;
        if (!joined.empty()) joined += L'-';
        joined += piece;
    }
    std::wstring match;
    // The text as read is tried first and its match repaired afterwards. Only if that fails is the
    // whole text repaired before the rule sees it, which rescues dates whose misread digits kept
    // the rule from matching.
    if (SearchCaseless(g_DueDateCheckRule, joined, &match))
        match = dueDateOcrTextToNumber(match, LookAlikes());
    else if (!SearchCaseless(g_DueDateCheckRule, dueDateOcrTextToNumber(joined, LookAlikes()), &match))
        return {};
    return TrimSpaces(match);
}

std::wstring dueDateOcrTextToNumber(const std::wstring& text, const LookAlikePair& pair) {
    std::wstring t = text;
    RemoveFirst(t, L"st");
    RemoveFirst(t, L"th");
    std::wstring month;
    size_t at = 0;
    // The month name is cut out before the repair, because its letters could themselves be
    // look-alikes and turn into digits.
    if (!SearchCaseless(MonthAlternation(), t, &month, &at)) return Repair(t, pair);
    return Repair(t.substr(0, at), pair) + month + Repair(t.substr(at + month.size()), pair);
}

std::wstring checkTerms(const std::wstring& text) {
    if (g_TermsCheckRule.empty()) return text;
    std::wstring match;
    // Repair is the second choice here too, so text that the rule accepts as it stands is not
    // altered.
    if (!SearchCaseless(g_TermsCheckRule, text, &match) &&
        !SearchCaseless(g_TermsCheckRule, termsOcrTextToNumber(text, LookAlikes()), &match))
        return {};
    // Removing white space first joins a number that was read in pieces: a match of "3 0 days"
    // becomes "30days" and gives 30.
    const std::wstring value = RemoveWhiteSpace(match);
    if (value.empty()) return {};
    const std::wstring digits = FirstDigits(value);
    // An accepted wording without a number (due on receipt) means no days of credit.
    if (digits.empty()) return L"0";
    // A printed number must be at least 1, so "0" is refused, unlike an accepted wording without a
    // number.
    return Number(digits) < 1 ? std::wstring() : digits;
}

std::wstring termsOcrTextToNumber(const std::wstring& text, const LookAlikePair& pair) {
    std::wstring looser = g_TermsCheckRule;
    // Each \d of the rule now also accepts look-alike letters, which finds the place where a
    // misread number stands. Only the matched stretch is repaired; the text around it is kept.
    replaceWideSubstring(looser, L"\\d", L"[" + pair.first + L"\\d]");
    std::wstring match;
    size_t at = 0;
    if (!SearchCaseless(looser, text, &match, &at)) return text;
    std::wstring out = text;
    out.replace(at, match.size(), Repair(match, pair));
    return out;
}

void formatDueDateToInt(const std::wstring& text, int country, _InvoiceInfo* record) {
    std::wstring t = text;
    int month = 0;
    for (int i = 0; i < 12 && month == 0; ++i) {
        std::wstring name;
        size_t at = 0;
        if (!SearchCaseless(kMonths[i], t, &name, &at)) continue;
        month = i + 1;
        // "5-Mar-2024" becomes "5- 3 -2024", which the split below turns into 5, 3 and 2024. The
        // blanks keep the month apart from digits printed right next to it.
        t.replace(at, name.size(), L" " + std::to_wstring(month) + L" ");
    }
    const WideList p = pcreSplit(L"\\D", t);
    // With fewer than three numbers the date fields of the record are left untouched.
    if (p.size() < 3) return;
    int p0 = Number(p[0]), p1 = Number(p[1]), p2 = Number(p[2]);
    _DueDateInfo& d = record->DueDateInfo;
    if (p[0].size() == 4) {
        // The year comes first here. With a named month, "2024-5-Mar" yields 5 and 3 and is
        // swapped into month 3, day 5.
        if (month != 0 && p2 == month) std::swap(p1, p2);
        d.Year = p0, d.Month = p1, d.Day = p2;
    } else if (month != 0) {
        // For 5, 3, 2024 with March named, the swap makes the month 3 and the day 5.
        if (p1 == month) std::swap(p0, p1);
        d.Month = p0, d.Day = p1, d.Year = p2;
    } else {
        d.Year = p2;
        // A number above 12 settles the order: 25-12-2024 is day 25 and 12-25-2024 is month 12. In
        // 12-05-2024 both could be the month, so the country decides between 5 December and 12
        // May.
        if (p0 <= 12 && (p1 > 12 || MonthFirst(country)))
            d.Month = p0, d.Day = p1;
        else
            d.Month = p1, d.Day = p0;
    }
}

void correctYear(_InvoiceInfo* record) {
    // 5 becomes 2005, 24 becomes 2024, 202 becomes 2202 and 0 becomes 2000.
    int& year = record->DueDateInfo.Year;
    const std::wstring digits = std::to_wstring(year);
    static const wchar_t* const kPrefix[4] = {L"", L"200", L"20", L"2"};
    // The digit count selects the prefix. It is at least 1, so the first entry only fills the
    // place for 0; years of four digits or more and negative ones stay unchanged.
    if (year >= 0 && digits.size() < 4) year = Number(kPrefix[digits.size()] + digits);
}

void FinishTerms(const char* function, _InvoiceInfo* record) {
    if (record->Terms == nullptr) return;
    // Number saturates instead of wrapping around, so an overlong run of digits still lands above
    // 999 and is refused.
    const int days = Number(record->Terms);
    if (days >= 0 && days <= 999) {
        // Writing the number back normalises the text: "030" becomes "30".
        SetField(record->Terms, std::to_wstring(days));
        return;
    }
    ErrorLogValue(function, "Terms.Size Err.Terms", days);
    SetField(record->Terms, {});
}

void getTermsWithoutKey(const _OcrPageResults& page, _InvoiceInfo* record) {
    std::wstring firstRun;
    for (uint32_t b = 0; page.arrayBlockResults != nullptr && b < page.blockCount; ++b) {
        const _OcrBlockResults& block = page.arrayBlockResults[b];
        for (int32_t l = 0; block.arrayLineResults != nullptr && l < block.lineCount; ++l) {
            const _OcrLineResults& line = block.arrayLineResults[l];
            if (line.text == nullptr || *line.text == 0) continue;
            const std::wstring text(line.text);
            // The first line in page order that passes the check wins, and the search ends there
            // even if FinishTerms then drops the value.
            if (const std::wstring value = checkTerms(text); !value.empty()) {
                SetField(record->Terms, value);
                record->TermsRect = line.rect;
                FinishTerms("getTermsWithoutKey", record);
                return;
            }
            // Remembers the first run of digits on the page as a fallback, used only when no line
            // passes the check.
            if (firstRun.empty()) firstRun = FirstDigits(text);
        }
    }
    if (firstRun.empty()) return;
    // The fallback stores the text alone; TermsRect is not written on this path.
    SetField(record->Terms, firstRun);
    FinishTerms("getTermsWithoutKey", record);
}

} // namespace billfields
