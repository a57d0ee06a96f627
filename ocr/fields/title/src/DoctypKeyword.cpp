// The document-type keyword check: the keyword formats and receipt expressions of a language, and the
// two checks of the front side's text.
#include "ExtractTitle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <regex>

namespace {

// The item lines of the title result attached to a page's OCR results.
ItemList attachedLines(const _OcrPageResults* page) {
    // The list holds pointers into the title result, so it may be used only while the page's
    // results exist. A missing page, title result or line array gives an empty list.
    ItemList lines;
    const auto* title = page != nullptr ? static_cast<const KELVATITLERES*>(page->extraData) : nullptr;
    if (title == nullptr || title->arrayItemLineResults == nullptr) return lines;
    for (int i = 0; i < title->itemLineCount; ++i)
        lines.push_back(&title->arrayItemLineResults[i]);
    return lines;
}

// towlower follows the current C locale, so the callers run __setlocale before they get here.
std::wstring lowered(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

} // namespace

// Cuts a text into pieces of at most limit characters, ending each after its last blank where it
// has one. The blank stays with its piece, so the pieces joined give the text again. "abc def ghi"
// with limit 6 gives "abc ", "def " and "ghi". The limit must be above 0, or the offset would
// never advance.
std::vector<std::wstring> splitSearchKey(const std::wstring& text, size_t limit) {
    std::vector<std::wstring> pieces;
    for (size_t offset = 0; offset < text.size();) {
        if (text.size() - offset < limit) {
            pieces.push_back(text.substr(offset));
            break;
        }
        std::wstring piece = text.substr(offset, limit);
        const size_t blank = piece.rfind(L' ');
        if (blank != std::wstring::npos) {
            piece.resize(blank + 1);
            offset += blank + 1;
        } else {
            // A piece without a blank is cut at the limit, even inside a word.
            offset += limit;
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Returns -1 only when the file cannot be opened. A first line that does not carry the two
// expected numbers, or a broken node, gives 0 with an empty node list, so callers must look at the
// list to know whether keywords are available.
int CExtractTitle::LoadDoctypDic(const std::string& path, int expectedFirst, int expectedSecond) {
    // Cleared before anything can fail, so nodes of an earlier dictionary do not survive a failed
    // load.
    m_doctypNodes.clear();
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return -1;
    char line[256];
    int first = 0, second = 0;
    if (std::fgets(line, sizeof(line), f) == nullptr || std::sscanf(line, "%d,%d", &first, &second) != 2 ||
        first != expectedFirst || second != expectedSecond) {
        std::fclose(f);
        return 0;
    }
    std::vector<EPT_DP_NODE> nodes;
    bool broken = false;
    while (std::fgets(line, sizeof(line), f) != nullptr) {
        EPT_DP_NODE n{};
        unsigned int code = 0;
        // All seven fields must be present, so even an empty line counts as broken. The code is
        // hexadecimal and read as unsigned, then converted to the signed field.
        if (std::sscanf(line, "%hu,%x,%hu,%hu,%hu,%hd,%hd", &n.type, &code, &n.min, &n.max, &n.weight,
                        &n.semantic, &n.category) != 7) {
            // A node that does not parse would shift every later format: the dictionary stays empty.
            broken = true;
            break;
        }
        n.code = static_cast<int32_t>(code);
        nodes.push_back(n);
    }
    std::fclose(f);
    if (!broken) m_doctypNodes = std::move(nodes);
    return 0;
}

// Reads one expression per line from a file of 4-byte characters in the machine's own byte order.
// They are appended to the list, which is not cleared here. Returns -1 when the file cannot be
// read or its size is no multiple of 4.
int CExtractTitle::LoadDoctypRegularExpressionDic(const std::string& path, std::vector<std::wstring>& list) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || bytes.size() % sizeof(char32_t) != 0) return -1;
    std::vector<char32_t> text(bytes.size() / sizeof(char32_t));
    std::memcpy(text.data(), bytes.data(), bytes.size());
    // Skips a leading byte order mark, which would otherwise become part of the first expression.
    size_t i = !text.empty() && text[0] == 0xFEFF ? 1 : 0;
    std::wstring current;
    auto flush = [&] {
        // An empty expression would match every page.
        if (!current.empty()) list.push_back(current);
        current.clear();
    };
    for (; i < text.size(); ++i) {
        if (text[i] == U'\n')
            flush();
        else if (text[i] != U'\r')
            current.push_back(static_cast<wchar_t>(text[i]));
    }
    // Keeps a last line that has no line break after it.
    flush();
    return 0;
}

// Tabs become blanks, which also makes them places where splitSearchKey may cut.
std::wstring CExtractTitle::convDicFittingString(const std::wstring& text) const {
    std::wstring out = text;
    std::replace(out.begin(), out.end(), L'\t', L' ');
    return out;
}

std::wstring CExtractTitle::convDicFittingStringForCJK(const std::wstring& text) const {
    std::wstring out;
    for (wchar_t c : text)
        if (!isTitleSpace(c) && !isRejectSymbolForCJK(c)) out.push_back(c);
    return out;
}

// Returns 1 as soon as an expression is found anywhere in one of the first count lines, otherwise
// -1, also when there are no lines. The text is lowercased and the expressions are not, so a
// capital letter in an expression would not match.
int CExtractTitle::matchDoctypeKeyword(ItemList& lines, int count) {
    LogMsg("in  - matchDoctypeKeyword");
    if (lines.empty() || count <= 0) return -1;
    __setlocale(g_wLangID);
    std::vector<std::wregex> expressions;
    for (const std::wstring& e : m_receiptSubExpressions)
        expressions.emplace_back(e, std::regex::ECMAScript);
    for (int i = 0; i < count && i < static_cast<int>(lines.size()); ++i) {
        if (lines[static_cast<size_t>(i)]->pstrTitle == nullptr) continue;
        const std::wstring text = lowered(convDicFittingString(lines[static_cast<size_t>(i)]->pstrTitle));
        for (const std::wregex& e : expressions)
            if (std::regex_search(text, e)) {
                LogMsg("out - matchDoctypeKeyword");
                return 1;
            }
    }
    LogMsg("out - matchDoctypeKeyword");
    return -1;
}

// Matches the recognised characters of each line against the keyword formats and returns the
// category of the most confident hit. No lines, no dictionary or no hit gives 0; a failing library
// call gives -1.
int CExtractTitle::matchDoctypeKeywordForCJK(ItemList& lines, int count) {
    LogMsg("in  - matchDoctypeKeywordForCJK");
    if (lines.empty() || count <= 0 || m_doctypNodes.empty()) return 0;
    EPT_DP_FORMAT* formats = nullptr;
    int formatCount = 0;
    if (ept_initTitleFormat(&formats, &formatCount, m_doctypNodes.data(),
                            static_cast<int>(m_doctypNodes.size())) != 0)
        return -1;
    struct Hit {
        int confidence, category;
    };
    std::vector<Hit> hits;
    int rc = 0;
    for (int i = 0; i < count && i < static_cast<int>(lines.size()) && rc == 0; ++i) {
        const _OcrLineResults& line = lines[static_cast<size_t>(i)]->line;
        if (line.charCount <= 0 || line.arrayCharResults == nullptr) continue;
        const EPT_TEXT text{&line, 0, static_cast<uint32_t>(line.charCount)};
        // Room for ten matches per line; the array lives on the stack and is fresh for each line.
        EPT_KEYWORD_MATCH entries[10] = {};
        EPT_KEYWORD_MATCHES matches{0, 10, entries};
        std::vector<uint16_t> candidates(static_cast<size_t>(line.charCount), 0);
        uint32_t start = 0, length = 0;
        int balance = 0, positive = 0, negative = 0;
        if (ept_getKeywordDpMatch2(&text, &start, &length, candidates.data(), &matches, &balance, &positive,
                                   &negative, formats, formatCount) != 0)
            rc = -1;
        // Confidence and category are copied out before the matches are released.
        for (int m = 0; m < matches.count; ++m)
            hits.push_back(Hit{entries[m].confidence, entries[m].category});
        // Released after a failed match too. The loop then ends through its rc condition instead
        // of returning, so the formats below are also freed.
        ept_freeKeywordMatches(&matches);
    }
    ept_freeDpFormat(formats, formatCount);
    if (rc != 0) return -1;
    // compScoreKeyword: highest confidence first.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& a, const Hit& b) { return a.confidence > b.confidence; });
    LogMsg("out - matchDoctypeKeywordForCJK");
    return hits.empty() ? 0 : hits.front().category;
}

// Runs the matcher chosen for the language over all attached lines and reduces its answer to 1 or
// 0. Categories other than 1 become 0.
int CExtractTitle::extractDoctypKeyword(_OcrPageResults* frontOcr) {
    if (frontOcr == nullptr || frontOcr->extraData == nullptr) return 0;
    ItemList lines = attachedLines(frontOcr);
    const int n = static_cast<int>(lines.size());
    if (m_pMatchDoctypeKeyword == nullptr) return 0;
    const int answer = (this->*m_pMatchDoctypeKeyword)(lines, n);
    LogMsg("out - extractDoctypKeyword");
    // Only the CJK matcher uses a negative answer for a failure; the other one uses -1 for no
    // match, which becomes 0 below.
    if (isCJK() && answer < 0) return -1;
    return answer == 1 ? 1 : 0;
}

// Searches the title candidates for a receipt expression and returns 1 on the first match. Without
// a match or a title result the caller's type comes back unchanged.
int CExtractTitle::extractDoctypKeywordRecipt(_OcrPageResults* frontOcr, int currentType) {
    LogMsg("in  - extractDoctypKeywordRecipt");
    const auto* title =
        frontOcr != nullptr ? static_cast<const KELVATITLERES*>(frontOcr->extraData) : nullptr;
    if (title == nullptr) return currentType;
    __setlocale(g_wLangID);
    std::vector<std::wregex> expressions;
    for (const std::wstring& e : m_receiptExpressions)
        expressions.emplace_back(e, std::regex::ECMAScript); // a broken expression throws to the caller
    // A setting of 0 or less turns splitting off: every text is shorter than SIZE_MAX and stays in
    // one piece.
    const size_t limit =
        g_iniTitleMaxSizeSplitSearchKey > 0 ? static_cast<size_t>(g_iniTitleMaxSizeSplitSearchKey) : SIZE_MAX;
    for (int i = 0; i < 10; ++i) {
        const _ItemLineResults* candidate = title->titleCandidates[i];
        // An empty slot or a score of -1 ends the list of candidates, whereas a candidate that
        // merely lacks a text is skipped.
        if (candidate == nullptr || candidate->titleScore == -1) break;
        if (candidate->pstrTitle == nullptr) continue;
        const std::wstring fitted = m_pConvDicFittingString != nullptr
                                        ? (this->*m_pConvDicFittingString)(candidate->pstrTitle)
                                        : convDicFittingString(candidate->pstrTitle);
        const std::wstring text = lowered(fitted);
        // Each piece is searched by itself, so an expression has to match within one piece; a
        // phrase lying across a cut is not found.
        for (const std::wstring& piece : splitSearchKey(text, limit))
            for (const std::wregex& e : expressions)
                if (std::regex_search(piece, e)) {
                    LogMsg("out - extractDoctypKeyword");
                    return 1;
                }
    }
    LogMsg("out - extractDoctypKeyword");
    return currentType;
}
