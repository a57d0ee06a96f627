// Which recognised line of a business card is which field. Each line gives at most one field but for
// the numbers: a line may carry a telephone and a fax. The fields are taken in the order in which
// their lines are easiest to tell: mail and web addresses and numbers by their form, the address by
// its postal code and street or place words, the company by its legal form, the department and the
// title by their words, and the name as the first line of words only that is left.
#include "CardRules.h"

#include <algorithm>
#include <cwctype>
#include <regex>

namespace opqv {

namespace {

bool Contains(const std::wstring& haystack, const wchar_t* needle) {
    return haystack.find(needle) != std::wstring::npos;
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s)
        c = wchar_t(std::towlower(wint_t(c)));
    return s;
}

bool IsCjk(wchar_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF);
}

int Letters(const std::wstring& s) {
    int n = 0;
    for (wchar_t c : s)
        n += std::iswalpha(wint_t(c)) != 0 || IsCjk(c);
    return n;
}

int Digits(const std::wstring& s) {
    return int(std::count_if(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }));
}

std::wstring Trimmed(std::wstring s) {
    const auto space = [](wchar_t c) { return std::iswspace(wint_t(c)) != 0 || c == 0x3000; };
    while (!s.empty() && space(s.back()))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && space(s[i]))
        ++i;
    return s.substr(i);
}

bool AnyOf(const std::wstring& line, std::initializer_list<const wchar_t*> marks) {
    for (const wchar_t* m : marks)
        if (Contains(line, m)) return true;
    return false;
}

bool IsCompanyLine(const std::wstring& line) {
    if (AnyOf(line, {L"株式会社", L"有限会社", L"合同会社", L"合資会社", L"合名会社", L"(株)", L"（株）",
                     L"(有)", L"（有）", L"法人", L"公司", L"集团", L"集團", L"주식회사", L"(주)"}))
        return true;
    static const std::wregex latin(L"(^|[\\s,])(inc|ltd|llc|corp|corporation|co|company|gmbh|ag|kg|plc|"
                                   L"limited|s\\.a|sa|sarl|sas|s\\.r\\.l|srl|spa|s\\.p\\.a|bv|nv|ooo)"
                                   L"(\\.|\\s|,|$)",
                                   std::regex::icase);
    return std::regex_search(line, latin);
}

bool IsTitleLine(const std::wstring& line) {
    if (AnyOf(line, {L"部長", L"課長", L"社長", L"室長", L"係長", L"主任", L"取締役", L"担当", L"代表",
                     L"總經理", L"经理", L"經理", L"主管", L"总监", L"이사", L"과장", L"부장", L"대표"}))
        return true;
    static const std::wregex latin(
        L"\\b(manager|director|officer|engineer|president|head|chief|consultant|specialist|analyst|"
        L"executive|assistant|representative|partner|leiter|leiterin|geschäftsführer|geschäftsführerin|"
        L"ingenieur|ingenieurin|directeur|directrice|responsable|ingénieur|ingénieure|chef|gérant|"
        L"gérante|direttore|responsabile|director|gerente|jefe|diretor|gerente)\\b",
        std::regex::icase);
    return std::regex_search(line, latin);
}

bool IsDepartmentLine(const std::wstring& line) {
    if (AnyOf(line, {L"部", L"課", L"室", L"センター", L"本部", L"事业部", L"部门", L"팀"})) return true;
    static const std::wregex latin(
        L"\\b(department|dept|division|team|group|abteilung|bereich|département|service|direction|"
        L"reparto|departamento|departamento)\\b",
        std::regex::icase);
    return std::regex_search(line, latin);
}

// The place words of a CJK address.
bool HasPlaceWord(const std::wstring& line) {
    return AnyOf(line, {L"都", L"道", L"府", L"県", L"市", L"区", L"町", L"村", L"丁目", L"番地", L"省",
                        L"路", L"号", L"시", L"구", L"동", L"로"});
}

// A CJK line of two place words or more and no number: the first line of an address set on two.
bool IsPlaceLine(const std::wstring& line) {
    int places = 0;
    for (const wchar_t* w : {L"都", L"道", L"府", L"県", L"省", L"市", L"区", L"町", L"村", L"시", L"구"})
        places += line.find(w) != std::wstring::npos;
    return places >= 2 && Digits(line) == 0 && !IsCompanyLine(line);
}

// Place words of an address line, and its house number: a name may hold a place word too.
bool IsAddressLine(const std::wstring& line, bool cjk) {
    if (cjk) return Digits(line) > 0 && HasPlaceWord(line) && !IsCompanyLine(line);
    static const std::wregex street(
        L"\\b(street|st|road|rd|avenue|ave|boulevard|blvd|lane|ln|drive|dr|way|court|place|square|suite|"
        L"floor|rue|allée|chemin|quai|place|via|viale|piazza|corso|calle|avenida|plaza|rua|travessa|улица|"
        L"ул)\\b\\.?",
        std::regex::icase);
    // German street names end in their street word.
    static const std::wregex germanStreet(L"(straße|strasse|str\\.|weg|platz|allee|gasse|ring|damm)(\\s|,|$)",
                                          std::regex::icase);
    return Digits(line) > 0 && (std::regex_search(line, street) || std::regex_search(line, germanStreet));
}

// The postal code of an address line, with where it stands, or nothing.
std::optional<std::wsmatch> PostalCodeOf(const std::wstring& line, bool cjk) {
    static const std::wregex japanese(L"〒?\\s*\\d{3}-\\d{4}");
    static const std::wregex latin(
        L"\\b([A-Z]{1,2}\\d[A-Z\\d]? \\d[A-Z]{2}|[A-Z]\\d[A-Z] \\d[A-Z]\\d|\\d{5}-\\d{4}|\\d{4}-\\d{3}|"
        L"[A-Z]{1,2}-\\d{4,5}|\\d{5}|\\d{4}(?= [A-Z]))\\b");
    std::wsmatch m;
    if (std::regex_search(line, m, cjk ? japanese : latin)) return m;
    return std::nullopt;
}

// A city line of a Western address: a postal code and a place name.
bool IsCityLine(const std::wstring& line) {
    const auto m = PostalCodeOf(line, false);
    return m && Letters(line) >= 3 && Digits(line) <= 10 && !Contains(line, L"@");
}

_OcrRect Union(const _OcrRect& a, const _OcrRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

enum class NumberKind { Telephone, Fax, Mobile };

// The kind a number's label names: the text between the previous number and this one.
NumberKind KindOf(const std::wstring& label) {
    const std::wstring l = Lower(label);
    if (AnyOf(l, {L"fax", L"télécopie", L"telefax", L"ファクス", L"ファックス", L"传真", L"傳真", L"팩스"}) ||
        (l.size() <= 3 && Contains(l, L"f")))
        return NumberKind::Fax;
    if (AnyOf(l, {L"mobile", L"mob", L"cell", L"handy", L"portable", L"móvil", L"cellulare", L"携帯", L"手机",
                  L"手機", L"휴대"}))
        return NumberKind::Mobile;
    return NumberKind::Telephone;
}

} // namespace

std::wstring Folded(const std::wstring& line) {
    std::wstring s = line;
    for (wchar_t& c : s) {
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

CardValues ReadCardLines(const std::vector<CardLine>& given, bool cjk) {
    CardValues out;
    std::vector<CardLine> lines;
    for (const CardLine& l : given)
        if (std::wstring t = Trimmed(l.text); !t.empty()) lines.push_back({std::move(t), l.rect});
    std::vector<bool> used(lines.size(), false);
    auto put = [&](int entry, std::wstring text, const _OcrRect& rect) {
        if (!out[size_t(entry)] && !(text = Trimmed(text)).empty())
            out[size_t(entry)] = CardValue{text, rect};
    };

    static const std::wregex mail(L"[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+");
    static const std::wregex web(L"(https?://[^\\s]+|www\\.[A-Za-z0-9.-]+\\.[A-Za-z]{2,}[^\\s]*)",
                                 std::regex::icase);
    static const std::wregex number(L"\\+?\\(?\\d[\\d ().\\-/]{6,}\\d");
    std::wsmatch m;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring f = Folded(lines[i].text);
        if (std::regex_search(f, m, mail)) {
            put(kCardEntryMail, m.str(), lines[i].rect);
            used[i] = true;
        } else if (std::regex_search(f, m, web)) {
            put(kCardEntryWeb, m.str(), lines[i].rect);
            used[i] = true;
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (used[i]) continue;
        const std::wstring f = Folded(lines[i].text);
        size_t labelFrom = 0;
        bool any = false;
        for (std::wsregex_iterator it(f.begin(), f.end(), number), end; it != end; ++it) {
            const std::wstring n = it->str();
            const size_t at = size_t(it->position());
            const std::wstring label = f.substr(labelFrom, at - labelFrom);
            labelFrom = at + n.size();
            // A telephone number has at least nine digits, so a postal code or a date is none.
            if (Digits(n) < 9 || (cjk && PostalCodeOf(n, true) && Digits(n) == 7)) continue;
            any = true;
            const NumberKind kind = KindOf(label);
            put(kind == NumberKind::Fax      ? kCardEntryFax
                : kind == NumberKind::Mobile ? kCardEntryMobile
                                             : kCardEntryTelephone,
                n, lines[i].rect);
        }
        used[i] = any;
    }
    // The address: its first line and, on Western cards, the city line after a street line.
    for (size_t i = 0; i < lines.size() && !out[kCardEntryAddress]; ++i) {
        if (used[i]) continue;
        const std::wstring f = Folded(lines[i].text);
        if (cjk) {
            const auto code = PostalCodeOf(f, true);
            if (!code && !IsAddressLine(f, true)) continue;
            used[i] = true;
            std::wstring rest = f;
            if (code) {
                put(kCardEntryPostalCode, (*code).str(), lines[i].rect);
                rest = f.substr(0, size_t((*code).position())) +
                       f.substr(size_t((*code).position() + (*code).length()));
            }
            if (Letters(Trimmed(rest)) == 0 && i + 1 < lines.size() && !used[i + 1] &&
                IsAddressLine(Folded(lines[i + 1].text), true)) {
                used[i + 1] = true;
                put(kCardEntryAddress, lines[i + 1].text, lines[i + 1].rect);
            } else if (!code && i > 0 && !used[i - 1] && IsPlaceLine(lines[i - 1].text)) {
                // An address set on two lines: the first names the places, the second the house.
                used[i - 1] = true;
                put(kCardEntryAddress, lines[i - 1].text + rest, Union(lines[i - 1].rect, lines[i].rect));
            } else {
                put(kCardEntryAddress, rest, lines[i].rect);
            }
            continue;
        }
        const bool street = IsAddressLine(f, false);
        if (!street && !IsCityLine(f)) continue;
        used[i] = true;
        std::wstring text = lines[i].text;
        _OcrRect rect = lines[i].rect;
        std::wstring cityLine = street ? std::wstring() : f;
        if (street && i + 1 < lines.size() && !used[i + 1] && IsCityLine(Folded(lines[i + 1].text))) {
            used[i + 1] = true;
            text += L", " + lines[i + 1].text;
            rect = Union(rect, lines[i + 1].rect);
            cityLine = Folded(lines[i + 1].text);
        }
        if (!cityLine.empty())
            if (const auto code = PostalCodeOf(cityLine, false))
                put(kCardEntryPostalCode, (*code).str(), rect);
        put(kCardEntryAddress, text, rect);
    }
    for (size_t i = 0; i < lines.size(); ++i)
        if (!used[i] && IsCompanyLine(lines[i].text)) {
            put(kCardEntryCompany, lines[i].text, lines[i].rect);
            used[i] = true;
            break;
        }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (used[i]) continue;
        const std::wstring& l = lines[i].text;
        const bool title = IsTitleLine(l), department = IsDepartmentLine(l);
        if (!title && !department) continue;
        // A line naming both ("Sales Manager", "営業部 部長") is the title once the department is taken.
        if (title && (!department || out[kCardEntryDepartment] || !out[kCardEntryTitle]) &&
            !out[kCardEntryTitle]) {
            put(kCardEntryTitle, l, lines[i].rect);
            used[i] = true;
        } else if (department && !out[kCardEntryDepartment]) {
            put(kCardEntryDepartment, l, lines[i].rect);
            used[i] = true;
        }
    }
    // The name: the first line of words only that is left.
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::wstring& l = lines[i].text;
        if (used[i] || Digits(l) > 0 || Contains(l, L"@") || Letters(l) < 2 || l.size() > (cjk ? 12u : 40u))
            continue;
        if (!cjk && std::count(l.begin(), l.end(), L' ') > 4) continue;
        put(kCardEntryName, l, lines[i].rect);
        break;
    }
    return out;
}

} // namespace opqv
