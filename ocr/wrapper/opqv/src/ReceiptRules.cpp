// Which recognised line of a receipt gives which field: the vendor is the first line of words that
// holds no date, amount or number; the total is the amount of the total line (or of the line after
// it), never the subtotal; the tax, payment, card and phone lines go by their words and forms.
#include "ReceiptRules.h"

#include <algorithm>
#include <cwctype>
#include <regex>

namespace opqv {

namespace {

// Plain case-sensitive substring test; callers pass a lowered line when the mark is a word that
// may be printed in capitals.
bool Contains(const std::wstring& haystack, const wchar_t* needle) {
    return haystack.find(needle) != std::wstring::npos;
}

bool AnyOf(const std::wstring& line, std::initializer_list<const wchar_t*> marks) {
    for (const wchar_t* m : marks)
        if (Contains(line, m)) return true;
    return false;
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(wint_t(c)));
    return s;
}

// Each character counts at most once. Everything from 0x3040 up, such as kana and kanji, counts by
// its code, so it does not depend on what the C locale calls a letter.
int Letters(const std::wstring& s) {
    int n = 0;
    for (wchar_t c : s)
        n += std::iswalpha(wint_t(c)) != 0 || c >= 0x3040;
    return n;
}

int Digits(const std::wstring& s) {
    return int(std::count_if(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }));
}

// Cuts blanks from both ends and gives an empty string for a line of blanks only. The ideographic
// space 0x3000 is named apart because iswspace answers by locale.
std::wstring Trimmed(std::wstring s) {
    const auto space = [](wchar_t c) { return std::iswspace(wint_t(c)) != 0 || c == 0x3000; };
    while (!s.empty() && space(s.back()))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && space(s[i]))
        ++i;
    return s.substr(i);
}

// The last amount of a line as printed ("1,200", "12.50").
std::optional<std::wstring> AmountOf(const std::wstring& line) {
    // A run starts at a digit and may swallow a closing comma or point, which is cut off below. In
    // "Tax 10% 120." the runs are "10" and "120.", and the result is "120", so a rate or count
    // printed before the price is passed over. Any lone digit counts as an amount.
    static const std::wregex amount(L"\\d[\\d,.]*");
    std::optional<std::wstring> last;
    for (std::wsregex_iterator i(line.begin(), line.end(), amount), end; i != end; ++i) {
        std::wstring a = i->str();
        while (!a.empty() && (a.back() == L',' || a.back() == L'.'))
            a.pop_back();
        if (!a.empty()) last = a;
    }
    return last;
}

bool IsTotalLine(const std::wstring& line) {
    const std::wstring l = Lower(line);
    // Has to come before the test for totals: "subtotal" contains "total" and "zwischensumme"
    // contains "summe", so these lines would otherwise be taken as the total.
    if (AnyOf(l, {L"subtotal", L"sub total", L"sub-total", L"zwischensumme", L"sous-total", L"小計"}))
        return false;
    return AnyOf(l, {L"total", L"amount due", L"summe", L"gesamt", L"montant", L"合計", L"お買上", L"ご請求",
                     L"合计"});
}

// A line such as "Total incl. tax" has a tax mark too, but counts as a total line and is refused
// here.
bool IsTaxLine(const std::wstring& line) {
    const std::wstring l = Lower(line);
    return AnyOf(l, {L"tax", L"vat", L"gst", L"mwst", L"ust", L"tva", L"iva", L"消費税", L"内税", L"外税",
                     L"税額", L"税"}) &&
           !IsTotalLine(line);
}

std::optional<std::wstring> CurrencyOf(const std::wstring& line) {
    if (AnyOf(line, {L"¥", L"円", L"￥"})) return std::wstring(L"JPY");
    if (Contains(line, L"€")) return std::wstring(L"EUR");
    if (Contains(line, L"£")) return std::wstring(L"GBP");
    static const std::wregex code(L"\\b(JPY|USD|EUR|GBP|AUD|CAD|CNY|KRW|SGD|TWD|RUB|BRL)\\b");
    std::wsmatch m;
    // The codes are matched in capitals and as whole words. They are tried before "$", so "USD
    // $5.00" gives USD, while a bare "$" is returned as it stands because it does not tell which
    // dollar is meant.
    if (std::regex_search(line, m, code)) return m[1].str();
    if (Contains(line, L"$")) return std::wstring(L"$");
    return std::nullopt;
}

// An amount of a currency without decimals: a point before three digits separates thousands, as
// recognition reads a comma that is printed small.
std::wstring WholeAmount(std::wstring amount, const std::wstring& currency) {
    // Other currencies keep their points. For JPY and KRW, "1.200" becomes "1,200" and "1.234.567"
    // becomes "1,234,567", but "1.20" and "1.2000" stay, since exactly three digits must follow
    // the point.
    if (currency != L"JPY" && currency != L"KRW") return amount;
    for (size_t i = 0; i < amount.size(); ++i)
        if (amount[i] == L'.' && i + 4 <= amount.size() &&
            std::all_of(amount.begin() + long(i) + 1, amount.begin() + long(i) + 4,
                        [](wchar_t c) { return std::iswdigit(wint_t(c)) != 0; }) &&
            (i + 4 == amount.size() || !std::iswdigit(wint_t(amount[i + 4]))))
            amount[i] = L',';
    return amount;
}

int MonthOfName(const std::wstring& word) {
    static const wchar_t* const kMonths[] = {L"jan", L"feb", L"mar", L"apr", L"may", L"jun",
                                             L"jul", L"aug", L"sep", L"oct", L"nov", L"dec"};
    // Only the first three letters are compared, in any case, so "Sept" and "SEPTEMBER" both give
    // 9. Zero means the word is no month name, and DateIn then goes on to its next form.
    const std::wstring w = Lower(word).substr(0, 3);
    for (int i = 0; i < 12; ++i)
        if (w == kMonths[i]) return i + 1;
    return 0;
}

bool Possible(int y, int m, int d) {
    return y >= 1900 && y <= 2999 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

} // namespace

// Tries four written forms in turn and returns the first whose numbers pass Possible; a form that
// matches with impossible numbers falls through to the next. The position and length in the result
// count in the folded text, not in the text given.
std::optional<Date> DateIn(const std::wstring& given, bool dayFirst) {
    const std::wstring line = Folded(given);
    // Must be tried before the numeric form, which would find "24-03-05" inside "2024-03-05" and
    // read it as a day in 2005.
    static const std::wregex yearFirst(L"(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})日?");
    // The word boundary after the year keeps a two-digit year from being cut out of a longer
    // number.
    static const std::wregex numeric(L"(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4}|\\d{2})\\b");
    static const std::wregex named(L"(\\d{1,2})\\s+([A-Za-z]{3,9})\\.?,?\\s+(\\d{4})");
    static const std::wregex namedFirst(L"([A-Za-z]{3,9})\\.?\\s+(\\d{1,2}),?\\s+(\\d{4})");
    std::wsmatch m;
    // Reads the position from the shared match m at the moment of the call, so it must run before
    // the next search overwrites m.
    auto at = [&](int y, int mo, int d) -> std::optional<Date> {
        if (!Possible(y, mo, d)) return std::nullopt;
        return Date{y, mo, d, size_t(m.position()), size_t(m.length())};
    };
    if (std::regex_search(line, m, yearFirst))
        if (auto d = at(std::stoi(m[1].str()), std::stoi(m[2].str()), std::stoi(m[3].str()))) return d;
    if (std::regex_search(line, m, named))
        if (const int mo = MonthOfName(m[2].str()); mo > 0)
            if (auto d = at(std::stoi(m[3].str()), mo, std::stoi(m[1].str()))) return d;
    if (std::regex_search(line, m, namedFirst))
        if (const int mo = MonthOfName(m[1].str()); mo > 0)
            if (auto d = at(std::stoi(m[3].str()), mo, std::stoi(m[2].str()))) return d;
    if (std::regex_search(line, m, numeric)) {
        // The groups hold at most four digits, so stoi cannot overflow.
        int a = std::stoi(m[1].str()), b = std::stoi(m[2].str()), y = std::stoi(m[3].str());
        if (y < 100) y += 2000;
        // Day first where the country writes so, or where the first number cannot be a month.
        const bool first = dayFirst ? b <= 12 : a > 12;
        // With dayFirst, 05/03/24 is 5 March 2024, but 05/23/24 is 23 May because 23 cannot be a
        // month. Without dayFirst, 05/03/24 is 3 May and 23/05/24 is 23 May. If both numbers
        // exceed 12, Possible refuses the date.
        if (auto d = first ? at(y, b, a) : at(y, a, b)) return d;
    }
    return std::nullopt;
}

// Goes over the trimmed lines in several passes, one group of fields at a time, so a field may
// stand above or below the others on the paper. Fields that are not found stay empty.
ReceiptValues ReadReceiptLines(const std::vector<CardLine>& given, bool dayFirst,
                               const std::wstring& homeCurrency) {
    ReceiptValues out;
    std::vector<CardLine> lines;
    for (const CardLine& l : given)
        if (std::wstring t = Trimmed(l.text); !t.empty()) lines.push_back({std::move(t), l.rect});
    // The first value put for an entry stays and empty text is ignored, so the order of the passes
    // and of the lines decides which candidate wins.
    auto put = [&](int entry, const std::wstring& text, const _OcrRect& rect) {
        if (!out[size_t(entry)] && !text.empty()) out[size_t(entry)] = CardValue{text, rect};
    };
    static const std::wregex phone(L"\\+?\\(?\\d[\\d ().-]{6,}\\d");
    static const std::wregex cardNumber(L"[*Xx#\\d]{4}[ -]?[*Xx#\\d]{4}[ -]?[*Xx#\\d]{4}[ -]?\\d{4}");
    std::wsmatch m;
    for (const CardLine& line : lines) {
        const std::wstring f = Folded(line.text);
        const std::wstring l = Lower(f);
        // The year entry marks that a date was found. Later lines with a date are no longer read
        // as one and go through the tests below.
        if (!out[kReceiptEntryYear])
            if (const auto d = DateIn(f, dayFirst)) {
                // The offsets belong to folded text, so the piece is cut from f and not from
                // line.text.
                put(kReceiptEntryDate, f.substr(d->at, d->length), line.rect);
                put(kReceiptEntryYear, std::to_wstring(d->year), line.rect);
                put(kReceiptEntryMonth, std::to_wstring(d->month), line.rect);
                put(kReceiptEntryDay, std::to_wstring(d->day), line.rect);
                continue;
            }
        // The pattern alone would also accept sixteen plain digits; the asterisk is required so
        // that only a masked number is taken.
        if (std::regex_search(f, m, cardNumber) && Contains(f, L"*")) {
            put(kReceiptEntryCardNumber, m.str(), line.rect);
            continue;
        }
        // Needs both a label and a number of at least nine digits: "Tel 03-1234-5678" has ten and
        // gives "03-1234-5678". Digits reads m, so it must stay after the search.
        if (AnyOf(l, {L"tel", L"phone", L"電話", L"téléphone", L"telefon"}) &&
            std::regex_search(f, m, phone) && Digits(m.str()) >= 9) {
            put(kReceiptEntryPhone, m.str(), line.rect);
            continue;
        }
        // The brand tests do not leave the loop turn, so one line can give both the card type and
        // the payment.
        if (AnyOf(l, {L"visa"})) put(kReceiptEntryCardType, L"Visa", line.rect);
        if (AnyOf(l, {L"mastercard", L"master card"})) put(kReceiptEntryCardType, L"MasterCard", line.rect);
        if (AnyOf(l, {L"american express", L"amex"}))
            put(kReceiptEntryCardType, L"American Express", line.rect);
        if (AnyOf(l, {L"eurocard"})) put(kReceiptEntryCardType, L"EuroCard", line.rect);
        // Cash is tested first, so a line that names both cash and card counts as cash.
        if (AnyOf(l, {L"cash", L"bar", L"espèces", L"現金", L"现金"}))
            put(kReceiptEntryPayment, L"Cash", line.rect);
        else if (AnyOf(l, {L"card", L"credit", L"karte", L"carte", L"visa", L"mastercard", L"クレジット",
                           L"カード", L"信用卡"}))
            put(kReceiptEntryPayment, L"Card", line.rect);
    }
    // A date line this reading cannot make out (an era year) gives the placeholder date 1900-1-1 over
    // it, for the caller to read again.
    if (!out[kReceiptEntryYear])
        for (const CardLine& line : lines) {
            const std::wstring f = Folded(line.text);
            // Catches a line like "令和6年3月5日", where DateIn finds no four-digit year. Only year,
            // month and day are filled; the date entry stays empty.
            if (Digits(f) > 0 && Contains(f, L"月") && (Contains(f, L"年") || Contains(f, L"日"))) {
                put(kReceiptEntryYear, L"1900", line.rect);
                put(kReceiptEntryMonth, L"1", line.rect);
                put(kReceiptEntryDay, L"1", line.rect);
                break;
            }
        }
    for (const CardLine& line : lines) {
        const std::wstring f = Folded(line.text);
        // AmountOf finds any digit, so a line with a number in it is passed over as vendor. The
        // tests use the folded text, but the value keeps the line as recognised.
        if (Letters(f) >= 2 && !DateIn(f, dayFirst) && !IsTotalLine(f) && !AmountOf(f)) {
            put(kReceiptEntryVendor, line.text, line.rect);
            break;
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring f = Folded(lines[i].text);
        if (!IsTotalLine(f)) continue;
        // The amount stands on the label's line or alone on the next one.
        std::optional<std::wstring> amount = AmountOf(f);
        size_t at = i;
        // The index moves along with the amount, so the rectangle and the currency come from the
        // line where the number stands. For "TOTAL" followed by "¥1,200", both are taken from the
        // second line.
        if (!amount && i + 1 < lines.size()) amount = AmountOf(Folded(lines[at = i + 1].text));
        // A total label with no number on its own line or the next does not end the search; a
        // later total line may still give the amount.
        if (!amount) continue;
        put(kReceiptEntryTotal, WholeAmount(*amount, homeCurrency), lines[at].rect);
        if (const auto c = CurrencyOf(Folded(lines[at].text))) put(kReceiptEntryCurrency, *c, lines[at].rect);
        break;
    }
    for (const CardLine& line : lines) {
        const std::wstring f = Folded(line.text);
        if (!IsTaxLine(f)) continue;
        // A tax line without a number, such as a heading, is skipped and the search goes on.
        if (const auto amount = AmountOf(f)) {
            put(kReceiptEntryTax, WholeAmount(*amount, homeCurrency), line.rect);
            break;
        }
    }
    // The currency beside the total has precedence; only when it gave none does the first line
    // with a currency mark count.
    if (!out[kReceiptEntryCurrency])
        for (const CardLine& line : lines)
            if (const auto c = CurrencyOf(Folded(line.text))) {
                put(kReceiptEntryCurrency, *c, line.rect);
                break;
            }
    // As a last resort the home currency is assumed, but only when there is a total, whose
    // rectangle it borrows because no printed mark exists to point at.
    if (!out[kReceiptEntryCurrency] && out[kReceiptEntryTotal] && !homeCurrency.empty())
        put(kReceiptEntryCurrency, homeCurrency, out[kReceiptEntryTotal]->rect);
    return out;
}

} // namespace opqv
