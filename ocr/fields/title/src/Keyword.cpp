// Title keyword dictionaries and the four keyword matchers over a line's candidates; the line texts
// and copies they work on; the date-character test.
#include "ExtractTitle.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <string>

namespace {

// A code of 10 to 12 or 0xFFFD to 0xFFFF closes a character's candidate list. candChar asks after
// comparing, so a literal equal to such a code can still match.
bool endsCandidates(int32_t code) {
    return (code >= 10 && code <= 12) || (code >= 0xFFFD && code <= 0xFFFF);
}

bool isWildcard(const EPT_DP_NODE& n) {
    return n.type == 2;
}

// Decodes one UTF-8 line; malformed bytes are taken as they are.
std::wstring decodeUtf8(const std::string& bytes) {
    std::wstring out;
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        uint32_t cp = extra == 3 ? b & 7 : extra == 2 ? b & 15 : extra == 1 ? b & 31 : b;
        if (extra > 0 && i + extra >= bytes.size()) { // a cut sequence: the byte as it is
            extra = 0;
            cp = b;
        }
        // Six bits come from each following byte: 0xE5 0xB9 0xB4 goes 5, 377, 24180, which is
        // 0x5E74, 年.
        for (int k = 1; k <= extra; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(bytes[i + k]) & 63);
        out.push_back(static_cast<wchar_t>(cp));
        i += 1 + extra;
    }
    return out;
}

// Keeps the better of the stored match and this one: more nodes win, and with equal nodes the
// lower average cost. Four nodes at cost 1000 average 250 and replace four nodes at 300, but not
// five nodes. On a full tie the earlier match stays.
void offer(CANDIDATE_CHAR* candidate, const Keyword& keyword, uint32_t cost,
           const std::map<int, int>& positions) {
    if (candidate == nullptr) return;
    const auto nodes = static_cast<int32_t>(keyword.size());
    const uint32_t average = nodes > 0 ? cost / static_cast<uint32_t>(nodes) : 0;
    if (candidate->nodes < nodes || (candidate->nodes == nodes && candidate->average > average)) {
        candidate->nodes = nodes;
        candidate->positions = positions;
        candidate->average = average;
    }
}

// One forward attempt of a keyword from `from`. On success `last` is the last matched literal; on a
// failed literal search `last` is the end of the searched window. `restart` is where the latest
// wildcard with a minimum began, or -1.
bool forward(const _OcrLineResults* line, const Keyword& keyword, int from, uint32_t& cost,
             std::map<int, int>& positions, int& last, int& restart) {
    const int length = line->charCount;
    // i is the next position to read, s the number of characters that may be skipped before the
    // next literal. Wildcards in a row add up in s.
    int64_t i = from, s = 0;
    cost = 0;
    positions.clear();
    last = -1;
    restart = -1;
    for (const EPT_DP_NODE& node : keyword) {
        if (i >= length) {
            last = length;
            return false;
        }
        if (isWildcard(node)) {
            if (node.min != 0) restart = static_cast<int>(i);
            // The minimum moves the reading position at once, the maximum widens the next search.
            // "A.+B" on "AxxB": A at 0, the wildcard sets i to 2, and B is searched from 2 to the
            // end of the line and found at 3.
            s += node.max;
            i += node.min;
            continue;
        }
        const int64_t end = std::min<int64_t>(i + s + 1, length);
        bool found = false;
        for (int64_t k = i; k < end; ++k) {
            uint32_t distance = 0;
            const int c = CExtractTitle::candChar(node.code, &line->arrayCharResults[k], &distance);
            if (c < 0) continue;
            // Maps the position in the line to the rank of the matching candidate;
            // TitleMatchingForCJK picks characters of the title text with it.
            positions[static_cast<int>(k)] = c;
            cost += distance;
            s = 0;
            i = k + 1;
            last = static_cast<int>(k);
            found = true;
            break;
        }
        if (!found) {
            last = static_cast<int>(end);
            return false;
        }
    }
    return true;
}

bool usable(const _OcrLineResults* line, const KeywordList& list) {
    return line != nullptr && line->charCount > 0 && line->arrayCharResults != nullptr && !list.empty();
}

} // namespace

// Returns the rank, 0 to 9, at which the character has the code as a candidate, or -1. distance is
// written on a hit and left alone otherwise.
int CExtractTitle::candChar(int32_t code, const _OcrCharResults* character, uint32_t* distance) {
    if (character == nullptr) return -1;
    for (int c = 0; c < 10; ++c) {
        if (character->candidates[c] == code) {
            if (distance != nullptr) *distance = character->candidateScores[c];
            return c;
        }
        // The end is tested after the comparison: with scores 500, 3200 and 3300 ranks 0 and 1 can
        // match, rank 2 is not reached.
        if (endsCandidates(character->candidates[c]) || character->candidateScores[c] > 3000) break;
    }
    return -1;
}

int CExtractTitle::FreeKeyword(KeywordList& list) {
    list.clear();
    list.shrink_to_fit();
    return 0;
}

// Reads one keyword per line; a leading ^ and a closing $ choose the list. The four lists are
// emptied before the file is opened, so they are empty when -1 comes back.
int CExtractTitle::LoadKeywordDic(const std::string& path, KeywordList& start, KeywordList& end,
                                  KeywordList& both, KeywordList& part) {
    FreeKeyword(start);
    FreeKeyword(end);
    FreeKeyword(both);
    FreeKeyword(part);
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    for (std::string raw; std::getline(in, raw);) {
        std::wstring line = decodeUtf8(raw);
        if (line.size() > 255) line.resize(255);
        // The file is read in binary mode, so a carriage return is still there, and it would hide
        // a closing $.
        while (!line.empty() && (line.back() == 13 || line.back() == 10))
            line.pop_back();
        bool anchoredStart = false, anchoredEnd = false;
        if (!line.empty() && line.front() == L'^') {
            anchoredStart = true;
            line.erase(0, 1);
        }
        if (!line.empty() && line.back() == L'$') {
            anchoredEnd = true;
            line.pop_back();
        }
        // An empty keyword would match every line, as forward succeeds when there are no nodes to
        // check.
        if (line.empty()) continue;
        Keyword keyword;
        for (size_t i = 0; i < line.size(); ++i) {
            // A dot is special just before * or +: ".*" allows 0 to 65535 characters, ".+" 1 to
            // 65535. On its own it is a literal.
            if (line[i] == L'.' && i + 1 < line.size() && (line[i + 1] == L'*' || line[i + 1] == L'+')) {
                keyword.push_back(
                    EPT_DP_NODE{2, 0, static_cast<uint16_t>(line[i + 1] == L'*' ? 0 : 1), 65535, 0, 0, 0});
                ++i;
            } else {
                keyword.push_back(EPT_DP_NODE{1, static_cast<int32_t>(line[i]), 1, 1, 0, 0, 0});
            }
        }
        (anchoredStart && anchoredEnd ? both
         : anchoredStart              ? start
         : anchoredEnd                ? end
                                      : part)
            .push_back(std::move(keyword));
    }
    return 0;
}

// Loads a dictionary when its path differs from the remembered one. Slots 0 to 3 take the match
// keywords and 4 to 7 the unmatch keywords, in the order start, end, both, part that
// TitleMatchingForCJK relies on.
int CExtractTitle::LoadKeywordDic(const std::string& matchPath, const std::string& unmatchPath) {
    int rc = 0;
    if (matchPath != m_keywordMatchPath) {
        m_keywordMatchPath = matchPath.substr(0, 255);
        if (LoadKeywordDic(matchPath, m_keywords[0], m_keywords[1], m_keywords[2], m_keywords[3]) != 0)
            rc = -1;
    }
    if (unmatchPath != m_keywordUnmatchPath) {
        m_keywordUnmatchPath = unmatchPath.substr(0, 255);
        if (LoadKeywordDic(unmatchPath, m_keywords[4], m_keywords[5], m_keywords[6], m_keywords[7]) != 0)
            rc = -1;
    }
    return rc;
}

bool CExtractTitle::MatchCheckStart(const _OcrLineResults* line, const KeywordList& list,
                                    CANDIDATE_CHAR* candidate) const {
    if (!usable(line, list)) return false;
    bool any = false;
    for (const Keyword& keyword : list) {
        uint32_t cost = 0;
        std::map<int, int> positions;
        int last = -1, restart = -1;
        if (!forward(line, keyword, 0, cost, positions, last, restart)) continue;
        any = true;
        offer(candidate, keyword, cost, positions);
    }
    return any;
}

bool CExtractTitle::MatchCheckBoth(const _OcrLineResults* line, const KeywordList& list,
                                   CANDIDATE_CHAR* candidate) const {
    if (!usable(line, list)) return false;
    bool any = false;
    for (const Keyword& keyword : list) {
        uint32_t cost = 0;
        std::map<int, int> positions;
        int last = -1, restart = -1;
        // Starting at 0 and ending on the last character makes the match span the line: with
        // charCount 4 last must be 3.
        if (!forward(line, keyword, 0, cost, positions, last, restart) || last != line->charCount - 1)
            continue;
        any = true;
        offer(candidate, keyword, cost, positions);
    }
    return any;
}

// The mirror of forward: nodes and characters are read from the back, b is the next position and s
// the allowed skip. "A.+B" on "xAyB": B at 3, the wildcard takes b from 2 to 1, and A is found
// there.
bool CExtractTitle::MatchCheckEnd(const _OcrLineResults* line, const KeywordList& list,
                                  CANDIDATE_CHAR* candidate) const {
    if (!usable(line, list)) return false;
    bool any = false;
    for (const Keyword& keyword : list) {
        int64_t b = line->charCount - 1, s = 0;
        uint32_t cost = 0;
        std::map<int, int> positions;
        bool ok = true;
        for (auto node = keyword.rbegin(); node != keyword.rend() && ok; ++node) {
            if (b < 0) {
                ok = false;
                break;
            }
            if (isWildcard(*node)) {
                s += node->max;
                b -= node->min;
                continue;
            }
            const int64_t low = std::max<int64_t>(b - s, 0);
            ok = false;
            for (int64_t k = b; k >= low; --k) {
                uint32_t distance = 0;
                const int c = candChar(node->code, &line->arrayCharResults[k], &distance);
                if (c < 0) continue;
                positions[static_cast<int>(k)] = c;
                cost += distance;
                s = 0;
                b = k - 1;
                ok = true;
                break;
            }
        }
        if (!ok) continue;
        any = true;
        offer(candidate, keyword, cost, positions);
    }
    return any;
}

bool CExtractTitle::MatchCheckPart(const _OcrLineResults* line, const KeywordList& list,
                                   CANDIDATE_CHAR* candidate) const {
    if (!usable(line, list)) return false;
    bool any = false;
    const int length = line->charCount;
    for (const Keyword& keyword : list) {
        // The fewest characters the keyword can cover, 3 for "A.+B"; starts with less of the line
        // left are not tried.
        int minimum = 0;
        for (const EPT_DP_NODE& n : keyword)
            minimum += n.min;
        if (minimum > length) continue;
        for (int from = 0; length - from >= minimum && from < length;) {
            uint32_t cost = 0;
            std::map<int, int> positions;
            int last = -1, restart = -1;
            const bool ok = forward(line, keyword, from, cost, positions, last, restart);
            if (ok) {
                any = true;
                offer(candidate, keyword, cost, positions);
            }
            int next = ok ? last + 1 : last;
            if (restart >= 0) next = restart;
            // A keyword that starts with a one-or-more wildcard restarts where it began.
            from = next > from ? next : from + 1;
        }
    }
    return any;
}

bool CExtractTitle::isRejectSymbolOfLanguage(wchar_t c) const {
    return m_pIsRejectSymbol != nullptr && m_pIsRejectSymbol(c);
}

// Builds the title text in a malloc buffer the caller frees, and marks in inText which characters
// went into it. A null line gives an empty string. The codes 0xFFFD and 0xFFFF are left out with
// their inText untouched.
wchar_t* CExtractTitle::CreateOcrResultString(_OcrLineResults* line) const {
    std::wstring text;
    int taken = 0;
    for (int i = 0; line != nullptr && i < line->charCount && line->arrayCharResults != nullptr; ++i) {
        _OcrCharResults& ch = line->arrayCharResults[i];
        const auto code = static_cast<wchar_t>(ch.code);
        if (ch.code == 0xFFFD || ch.code == 0xFFFF) continue;
        // A space is kept once two characters stand since the last kept one, so single spaced
        // letters close up: "A BC D" becomes "ABC D".
        if (ch.code == 0 || (isTitleSpace(code) && taken < 2) || isRejectSymbolOfLanguage(code)) {
            ch.inText = 0;
            continue;
        }
        text.push_back(code);
        ch.inText = 1;
        taken = isTitleSpace(code) ? 0 : taken + 1;
    }
    auto* out = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (out == nullptr) throw std::bad_alloc();
    std::wmemcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// Copies the line without blanks and rejected symbols. On 0 the caller owns
// destination->arrayCharResults and frees that alone; it may be null.
int CExtractTitle::cloneLineResultsWithOutSpaceAndSymbols(const _OcrLineResults* source,
                                                          _OcrLineResults* destination) const {
    if (source == nullptr || destination == nullptr) return -1;
    *destination = *source;
    // The struct copy still points to the source's buffers; cleared first, so that no early return
    // hands them out as the copy's own.
    destination->text = nullptr;
    destination->arrayCharResults = nullptr;
    destination->charCount = 0;
    if (source->charCount <= 0 || source->arrayCharResults == nullptr) return 0;
    auto* chars = static_cast<_OcrCharResults*>(
        std::calloc(static_cast<size_t>(source->charCount), sizeof(_OcrCharResults)));
    if (chars == nullptr) return -1;
    int n = 0;
    for (int i = 0; i < source->charCount; ++i) {
        const _OcrCharResults& ch = source->arrayCharResults[i];
        const auto code = static_cast<wchar_t>(ch.code);
        const bool always = ch.code == 0xFFFD || ch.code == 0xFFFF;
        // For language 11 the plain space 0x20 is not taken as a blank; other blanks go.
        const bool blank = isTitleSpace(code) && !(m_language == 11 && code == 0x20);
        if (!always && (blank || isRejectSymbolOfLanguage(code))) continue;
        _OcrCharResults& copy = chars[n++];
        copy.rect = ch.rect;
        copy.code = ch.code;
        std::memcpy(copy.candidates, ch.candidates, sizeof(copy.candidates));
        std::memcpy(copy.candidateScores, ch.candidateScores, sizeof(copy.candidateScores));
        copy.baseline = ch.baseline;
    }
    destination->arrayCharResults = chars;
    destination->charCount = n;
    return 0;
}

// Returns the text behind one date piece, or null when the text does not start with one. "平成30年"
// is walked as 平成, 3, 0, 年.
const wchar_t* checkDateChar(const wchar_t* text) {
    // The terminator has to be refused here: wcschr below would find it and the walk would leave
    // the text.
    if (text == nullptr || *text == 0) return nullptr;
    static const wchar_t* const kPairs[] = {L"大正", L"平成", L"年度", L"明治", L"昭和", L"曜日"};
    for (const wchar_t* pair : kPairs)
        if (text[0] == pair[0] && text[1] == pair[1]) return text + 2;
    static const wchar_t kDateChars[] = L"0123456789１２３４５６７８９一二三四五六七八九十百千万億兆年日月火"
                                        L"水木金土 　ｌLlLｉＩiIⅠⅡⅢこニﾆＯｏOoロﾛ口ｰ";
    return std::wcschr(kDateChars, *text) != nullptr || isAllSymbol(*text) ? text + 1 : nullptr;
}
