// Key lines: the lines of a page that carry a field's printed label, found by a cheap expression
// prefilter over letter groups of the key phrases and then word by word within an edit distance.
#include "Internal.h"

#include <algorithm>

namespace billfields {
namespace {

// The anchor of a field's first key word: the start of the line for the invoice number, any word
// start for the others.
std::wstring Anchor(int kind) {
    return kind == BILLFIELDS_KIND_INVOICE_NO ? L"^\\s*" : L"\\b";
}

std::wstring FirstWord(const std::wstring& phrase) {
    return phrase.substr(0, phrase.find(L' '));
}

// Edits allowed between a key word and a line word, by the key word's length.
int Tolerance(size_t length) {
    return length >= 5 ? 2 : length >= 3 ? 1 : 0;
}

// A later key word against its line word: within the edit tolerance, or, for words of one or two
// characters, equal to the line word's first characters.
bool FollowingWordMatches(const std::wstring& key, const std::wstring& word) {
    if (key.size() >= 3) return getLevenshteinDistance(word, key) <= Tolerance(key.size());
    return word.compare(0, key.size(), key) == 0;
}

// A line of digits, blanks and punctuation only (dates, amounts) never carries a label.
const std::wstring& SymbolsOnly() {
    static const std::wstring pattern = L"(^[\\d\\s:#\\-,\\.\\/&\\(\\)\\$;\\|>@!%\\^\\*\\+\\?~`]+$)";
    return pattern;
}

std::wstring LineText(const _OcrLineResults& line) {
    return line.text != nullptr ? std::wstring(line.text) : std::wstring();
}

// The first phrase of a field that passes the key-line test on the line; false when none does.
bool TryField(const _OcrLineResults& line, const std::wstring& text, const WideList& phrases,
              const std::wstring& exclusion, int kind, CandidateList& out, bool& closed) {
    if (closed) return false;
    if (!exclusion.empty() && SearchCaseless(exclusion, text)) return false;
    for (const std::wstring& phrase : phrases) {
        if (phrase.size() > 2 && phrase.size() - 2 > text.size()) continue;
        std::wstring remainder;
        if (!checkIsKeyLine(line, phrase, remainder, kind)) continue;
        out.push_back(Candidate{line, phrase, std::move(remainder)});
        if (phrase.find(L' ') != std::wstring::npos) closed = true;
        return true;
    }
    return false;
}

} // namespace

std::wstring getExclusionKeyRegex(const WideList& phrases, int kind) {
    std::wstring out;
    for (const std::wstring& phrase : phrases) {
        std::wstring p = phrase;
        replaceWideSubstring(p, L" ", L"(\\s)?");
        if (!out.empty()) out += L'|';
        if (kind == BILLFIELDS_KIND_INVOICE_NO) out += L"^\\s*";
        out += p;
    }
    return out;
}

void getKeyTrigramsList(const WideList& phrases, PatternList& patterns, int kind) {
    const std::wstring anchor = Anchor(kind);
    for (const std::wstring& phrase : phrases) {
        const std::wstring w = FirstWord(phrase);
        const size_t n = w.size();
        WideList made;
        if (n == 2) {
            made.push_back(anchor + w);
        } else if (n == 3) {
            made.push_back(anchor + L".?" + w.substr(1));
            made.push_back(anchor + w.substr(0, 1) + L".{1}" + w.substr(2));
            made.push_back(anchor + w.substr(0, 2) + L".?");
        } else if (n >= 4) {
            const size_t piece = n >= 6 ? 4 : 3;
            made.push_back(anchor + w.substr(0, piece));
            for (size_t at = 1; at + piece <= n; ++at)
                made.push_back(w.substr(at, piece));
        }
        for (std::wstring& pattern : made) {
            const finder_SplitKeyTrigrams same{{pattern, phrase}};
            if (std::find_if(patterns.begin(), patterns.end(), same) == patterns.end())
                patterns.emplace_back(std::move(pattern), phrase);
        }
    }
}

int getMatchType(const std::wstring& word, const std::wstring& subject, int kind) {
    const size_t n = word.size();
    if (n >= 4) return SearchCaseless(getTrigrams(word, n >= 6 ? 4 : 3), subject) ? 0 : -1;
    if (n == 3) {
        for (const std::wstring& p : {L".?" + word.substr(1), word.substr(0, 1) + L".{1}" + word.substr(2),
                                      word.substr(0, 2) + L".?"})
            if (SearchCaseless(p, subject)) return 0;
        return -1;
    }
    return SearchCaseless(Anchor(kind) + word, subject) ? 1 : -1;
}

int getLevenshteinDistance(const std::wstring& first, const std::wstring& second) {
    std::vector<int> row(second.size() + 1), next(second.size() + 1);
    for (size_t j = 0; j <= second.size(); ++j)
        row[j] = int(j);
    for (size_t i = 0; i < first.size(); ++i) {
        next[0] = int(i + 1);
        for (size_t j = 0; j < second.size(); ++j)
            next[j + 1] = std::min({row[j + 1] + 1, next[j] + 1, row[j] + (first[i] == second[j] ? 0 : 1)});
        row.swap(next);
    }
    return row[second.size()];
}

bool checkIsKeyLine(const _OcrLineResults& line, const std::wstring& phrase, std::wstring& remainder,
                    int kind) {
    const std::wstring text = isNullRect(line.rect) ? std::wstring() : LineText(line);
    if (text.empty()) return false;
    const std::wstring lower = LowerAscii(text);
    // Key words only match the words in front of the line's first colon.
    const WideList lineWords = pcreSplit(L"[\\.:\\s]", lower.substr(0, lower.find(L':')));
    const WideList keyWords = pcreSplit(L"[\\.:\\s]", LowerAscii(phrase));
    if (lineWords.empty() || keyWords.empty() || lineWords[0].empty() || keyWords[0].empty()) return false;

    const std::wstring& subject = kind == BILLFIELDS_KIND_INVOICE_NO ? lineWords[0] : lower;
    if (getMatchType(keyWords[0], subject, kind) == -1) return false;

    const int tolerance = Tolerance(keyWords[0].size());
    size_t first = 0;
    while (first < lineWords.size() && getLevenshteinDistance(lineWords[first], keyWords[0]) > tolerance)
        ++first;
    if (first == lineWords.size()) return false;
    // The other key words follow on the next line words; no later start is tried.
    if (first + keyWords.size() > lineWords.size()) return false;
    for (size_t j = 1; j < keyWords.size(); ++j)
        if (!FollowingWordMatches(keyWords[j], lineWords[first + j])) return false;

    const std::wstring& last = lineWords[first + keyWords.size() - 1];
    const size_t at = lower.find(last);
    const size_t from = at + (keyWords.back().size() == 1 ? 1 : last.size());
    remainder = from < text.size() ? text.substr(from) : std::wstring();
    return true;
}

void getLineRectAndValueWithKey(const _OcrPageResults& page, WideList invoiceNoKeys, WideList dueDateKeys,
                                WideList termsKeys, CandidateList& invoiceNo, CandidateList& dueDate,
                                CandidateList& terms) {
    const std::wstring exclusions[3] = {getExclusionKeyRegex(g_vInvoiceNoExclusionKey, 0),
                                        getExclusionKeyRegex(g_vDueDateExclusionKey, 1),
                                        getExclusionKeyRegex(g_vTermsNoExclusionKey, 2)};
    PatternList patterns;
    getKeyTrigramsList(invoiceNoKeys, patterns, BILLFIELDS_KIND_INVOICE_NO);
    getKeyTrigramsList(dueDateKeys, patterns, BILLFIELDS_KIND_DUE_DATE);
    getKeyTrigramsList(termsKeys, patterns, BILLFIELDS_KIND_TERMS);
    std::wstring prefilter;
    for (const auto& [pattern, phrase] : patterns) {
        if (!prefilter.empty()) prefilter += L'|';
        prefilter += pattern;
    }

    bool closed[3] = {false, false, false};
    for (uint32_t b = 0; page.arrayBlockResults != nullptr && b < page.blockCount; ++b) {
        const _OcrBlockResults& block = page.arrayBlockResults[b];
        for (int32_t l = 0; block.arrayLineResults != nullptr && l < block.lineCount; ++l) {
            const _OcrLineResults& line = block.arrayLineResults[l];
            const std::wstring text = LineText(line);
            if (text.empty()) continue;
            InfoLog("getLineRectAndValueWithKey", "line", text, line.rect);
            if (!prefilter.empty() && !SearchCaseless(prefilter, text)) continue;
            if (SearchCaseless(SymbolsOnly(), text)) continue;
            const bool dueDateLabel = TryField(line, text, dueDateKeys, exclusions[1],
                                               BILLFIELDS_KIND_DUE_DATE, dueDate, closed[1]);
            const bool termsLabel =
                TryField(line, text, termsKeys, exclusions[2], BILLFIELDS_KIND_TERMS, terms, closed[2]);
            // A line that already serves as the due-date or terms label is no invoice-number label.
            if (!dueDateLabel && !termsLabel)
                TryField(line, text, invoiceNoKeys, exclusions[0], BILLFIELDS_KIND_INVOICE_NO, invoiceNo,
                         closed[0]);
        }
    }
}

} // namespace billfields
