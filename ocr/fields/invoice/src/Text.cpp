// Regular expressions over 32-bit code units and the text helpers the searches share.
#include "Internal.h"

#include "ocrhub/WideText.h"

// Must come before pcre2.h, which uses it to map the unsuffixed names to the 32-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace billfields {

// kCaseless is passed straight to PCRE2 as an option, so the two values must agree.
static_assert(kCaseless == PCRE2_CASELESS);
// The casts below read wchar_t text as 32-bit code units. On a platform with a 16-bit wchar_t the
// build stops here.
static_assert(sizeof(wchar_t) == sizeof(PCRE2_UCHAR32));

// Returns a positive count on a match, with start and end offsets in matchVector, and a negative
// value otherwise. A pattern that does not compile gives -1, the same as no match, and only the
// log tells them apart.
int pcreSearch(const std::wstring& pattern, uint32_t options, const std::wstring& subject, size_t start,
               std::vector<int>& matchVector) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                     &errorCode, &errorOffset, nullptr);
    if (code == nullptr) {
        ErrorLog("pcreSearch", "pcre32_compile Failed.");
        ErrorLog("pcreSearch", "pcreSearch Failed.");
        return -1;
    }
    uint32_t groups = 0;
    if (pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &groups) != 0) {
        pcre2_code_free(code);
        ErrorLog("pcreSearch", "pcre32_fullinfo Failed.");
        ErrorLog("pcreSearch", "pcreSearch Failed.");
        return -1;
    }
    // Room for every group and one more pair, as a vector of 3 x groups + 6 entries has.
    const uint32_t pairs = groups + 2;
    pcre2_match_data* data = pcre2_match_data_create(pairs, nullptr);
    if (data == nullptr) {
        pcre2_code_free(code);
        ErrorLog("pcreSearch", "pcreSearch Failed.");
        return -1;
    }
    // For one group this makes 9 entries, of which the first four hold the whole match and the
    // group; the rest stay 0.
    matchVector.assign(size_t(groups) * 3 + 6, 0);
    int rc = PCRE2_ERROR_NOMATCH;
    // A start beyond the end counts as no match and does not reach PCRE2.
    if (start <= subject.size())
        rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0, data,
                         nullptr);
    if (rc > 0) {
        const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data);
        // Groups that did not take part, also those at the end, read -1.
        for (uint32_t i = 0; i < 2 * (groups + 1); ++i)
            matchVector[i] = offsets[i] == PCRE2_UNSET ? -1 : int(offsets[i]);
    } else if (rc < PCRE2_ERROR_NOMATCH) {
        ErrorLog("pcreSearch", rc, "pcre32_exec Failed.");
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return rc;
}

bool SearchCaseless(const std::wstring& pattern, const std::wstring& subject, std::wstring* match,
                    size_t* matchStart) {
    std::vector<int> v;
    // No match and a failed search are treated alike, and the outputs then keep their old
    // contents.
    if (pcreSearch(pattern, kCaseless, subject, 0, v) <= 0) return false;
    if (match != nullptr) *match = subject.substr(size_t(v[0]), size_t(v[1] - v[0]));
    if (matchStart != nullptr) *matchStart = size_t(v[0]);
    return true;
}

WideList pcreSplit(const std::wstring& pattern, const std::wstring& text) {
    // Empty text comes back as one empty piece, not as an empty list, so callers have to test the
    // piece itself.
    if (pattern.empty() || text.empty()) return {text};
    WideList pieces;
    size_t from = 0, searchFrom = 0;
    std::vector<int> v;
    // Empty pieces are dropped: "12--05" split at \D gives "12" and "05". The pattern is
    // case-sensitive here.
    while (searchFrom <= text.size() && pcreSearch(pattern, 0, text, searchFrom, v) > 0) {
        const auto start = size_t(v[0]), end = size_t(v[1]);
        if (start > from) pieces.push_back(text.substr(from, start - from));
        // For an empty match the stepped-over character still belongs to the next piece: x* splits
        // "ab" into "a" and "b".
        from = end;
        // A pattern that matches the empty string would stand still: step over one character.
        searchFrom = end > start ? end : end + 1;
    }
    if (from < text.size()) pieces.push_back(text.substr(from));
    return pieces;
}

WideList oneCharacterSplit(const std::wstring& separator, const std::wstring& text) {
    if (separator.empty() || text.empty()) return {text};
    WideList pieces;
    size_t from = 0;
    while (from <= text.size()) {
        // Only the first character of the separator counts. Runs of it give no empty pieces, and a
        // text made up of nothing else gives an empty list.
        size_t at = text.find(separator[0], from);
        if (at == std::wstring::npos) at = text.size();
        if (at > from) pieces.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    return pieces;
}

void replaceWideSubstring(std::wstring& text, const std::wstring& oldPiece, const std::wstring& newPiece) {
    if (oldPiece.empty()) return;
    // The search resumes behind the inserted piece. termsOcrTextToNumber depends on this, as it
    // replaces \d by a class that itself contains \d and would otherwise never finish.
    for (size_t at = text.find(oldPiece); at != std::wstring::npos;
         at = text.find(oldPiece, at + newPiece.size()))
        text.replace(at, oldPiece.size(), newPiece);
}

std::wstring getTrigrams(const std::wstring& text, size_t length) {
    // A text shorter than the window is returned whole; "abcd" with length 3 gives "abc|bcd".
    if (length == 0 || length > text.size()) return text;
    std::wstring out;
    for (size_t i = 0; i + length <= text.size(); ++i) {
        if (i > 0) out += L'|';
        out += text.substr(i, length);
    }
    return out;
}

bool isNullRect(const _OcrRect& r) {
    // A single zero edge is enough, so a box that starts at pixel 0 counts as null as well.
    return r.left == 0 || r.top == 0 || r.right == 0 || r.bottom == 0;
}

std::wstring TrimSpaces(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

std::wstring RemoveWhiteSpace(const std::wstring& text) {
    std::wstring out;
    for (const wchar_t c : text)
        if (!std::iswspace(static_cast<wint_t>(c))) out += c;
    return out;
}

std::wstring LowerAscii(std::wstring text) {
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return text;
}

double Centimetres(double pixels, double dpi) {
    // Without a usable resolution the distance becomes huge but keeps its sign, so tests for a
    // small positive gap fail. Written as a negation, the test also catches NaN.
    if (!(dpi > 0)) return pixels >= 0 ? 1e300 : -1e300;
    return pixels / dpi * 2.54;
}

wchar_t* wstringToWchar(const std::wstring& text) {
    // The memory comes from malloc, so the owner must release it with free, not delete. The extra
    // element holds the terminator.
    auto* out = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (out == nullptr) throw std::bad_alloc();
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return out;
}

wchar_t* convertStringToWchart(const std::string& text) {
    return wstringToWchar(ocrhub::Utf8ToWide(text));
}

std::string convertWchartTostring(const wchar_t* text) {
    return text != nullptr ? ocrhub::WideToUtf8(text) : std::string();
}

std::string wstringToString(const std::wstring& text) {
    return ocrhub::WideToUtf8(text);
}

} // namespace billfields
