// The address dictionaries of business cards: text files of sections (states, countries) and items
// (cities, country names, postal-code patterns) named by the index eadmag.plist beside the wrapper,
// and the scores of an address's fields against them. Only a full score (1000) is a match.
#include "Cards.h"

#include "qv/plist/Plist.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <memory>
#include <string>

namespace ocrhub {

namespace {

constexpr size_t kPieceChars = 255;

// The three dictionaries of the judgement in progress.
stFileHandle hStateFile, hCountryFile, hZipcodeFile;

// Index keys of the per-country dictionaries. The numbers have to agree with those of
// transDicSectionToCode, because one country id both picks the file here and filters the sections
// of the shared files there.
constexpr struct {
    int32_t country;
    const char* key;
} kCountryKeys[] = {{1, "USA"},     {2, "Canada"},     {7, "Rossia"},   {33, "France"},
                    {34, "Spain"},  {39, "Italy"},     {44, "UK"},      {49, "Germany"},
                    {55, "Brazil"}, {351, "Portugal"}, {380, "Ukraina"}};

// The comparison is exact, case included. An unknown name gives 0, and so does the empty name
// SectionNameOf returns for an item without a section, so such items are passed over for the
// countries listed here.
int32_t transDicSectionToCode(const std::wstring& name) {
    static const struct {
        const wchar_t* name;
        int32_t code;
    } kNames[] = {{L"USA", 1},       {L"UK", 44},        {L"Canada", 2}, {L"Germany", 49},
                  {L"France", 33},   {L"Italy", 39},     {L"Spain", 34}, {L"Rossia", 7},
                  {L"Ukraina", 380}, {L"Portugal", 351}, {L"Brazil", 55}};
    for (const auto& n : kNames)
        if (name == n.name) return n.code;
    return 0;
}

// The lead byte gives the length n, and 0xFF >> (n + 1) keeps its payload bits: 0x1F for two
// bytes, 0x0F for three, 0x07 for four. C3 A9 becomes (3 << 6) | 0x29 = 0xE9. A sequence cut off
// by the end of the text is built from the bytes that are there.
std::wstring Utf8ToWide(const std::string& utf8) {
    std::wstring out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n && i + size_t(k) < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3F);
        out += wchar_t(cp);
        i += size_t(n);
    }
    return out;
}

std::wstring trim_string(const std::wstring& s) {
    size_t from = 0, to = s.size();
    while (from < to && (s[from] == L' ' || s[from] == L'\t'))
        ++from;
    while (to > from && (s[to - 1] == L' ' || s[to - 1] == L'\t'))
        --to;
    return s.substr(from, to - from);
}

// The limit of 255 keeps full-width and other wide digits out, for which HexValue's arithmetic
// would not hold.
bool IsHex(wchar_t c) {
    return uint32_t(c) <= 255 && std::iswxdigit(wint_t(c)) != 0;
}

// The character must have passed IsHex: '7' gives 7, and 'b' or 'B' gives 11.
int HexValue(wchar_t c) {
    return c <= L'9' ? c - L'0' : (std::towlower(wint_t(c)) - L'a' + 10);
}

// wcsncpy writes no terminator when the source fills the room, so the last place is always set to
// zero; longer texts are cut to chars - 1.
void CopyCut(wchar_t* to, const std::wstring& from, size_t chars) {
    std::wcsncpy(to, from.c_str(), chars - 1);
    to[chars - 1] = 0;
}

// One piece of a dictionary line, classified into the handle's tables.
void ReadPiece(std::wstring piece, stFileHandle& h) {
    // Everything from the first line end on is dropped, which also takes care of files with CR LF.
    if (const size_t end = piece.find_first_of(L"\r\n"); end != std::wstring::npos) piece.resize(end);
    piece = trim_string(piece);
    // A section line such as "S0A:New York(NY)" gives code 10, name "New York" and alias "NY". 'S'
    // is no hex digit, so a section line cannot pass for an item.
    if (piece.size() >= 5 && piece[0] == L'S' && IsHex(piece[1]) && IsHex(piece[2]) && piece[3] == L':') {
        const int code = HexValue(piece[1]) * 16 + HexValue(piece[2]);
        // Code 0 is not stored, and sections beyond the table's size are dropped without an error.
        if (code == 0 || h.sectionCount >= uint32_t(kDicSections)) return;
        std::wstring rest = piece.substr(4), alias;
        if (const size_t open = rest.find(L'('); open != std::wstring::npos) {
            const size_t close = rest.find(L')', open);
            // Without a closing bracket the alias runs to the end of the piece; text after a
            // closing bracket is lost.
            alias =
                rest.substr(open + 1, close == std::wstring::npos ? std::wstring::npos : close - open - 1);
            rest = rest.substr(0, open);
        }
        DicSection& s = h.sections[h.sectionCount++];
        s.code = code;
        CopyCut(s.name, trim_string(rest), std::size(s.name));
        CopyCut(s.alias, trim_string(alias), std::size(s.alias));
    } else if (piece.size() >= 4 && IsHex(piece[0]) && IsHex(piece[1]) && piece[2] == L':') {
        // An item line such as "0A:Albany" belongs to the section with code 10. The link is the
        // code and not the position in the file, so items may stand anywhere.
        const int code = HexValue(piece[0]) * 16 + HexValue(piece[1]);
        if (code == 0 || h.itemCount >= h.itemCapacity) return;
        DicItem& item = h.items[h.itemCount++];
        item.code = code;
        CopyCut(item.text, trim_string(piece.substr(3)), std::size(item.text));
    }
}

// If several sections share a code, the first one wins.
const wchar_t* SectionNameOf(const stFileHandle& h, int32_t code) {
    for (uint32_t i = 0; i < h.sectionCount; ++i)
        if (h.sections[i].code == code) return h.sections[i].name;
    return L"";
}

// An empty path stands for "not found" and makes addr_initopen return -1.
std::string IndexPath() {
    const std::string* path = getFilePath_OC("/eadmag.plist");
    return path != nullptr ? *path : std::string();
}

} // namespace

// Kind 0 picks the file by country; kinds 1 to 3 have fixed keys and ignore it. Results are -1 for
// a bad argument or an unusable index entry, -3 when the dictionary cannot be opened and -2 when
// memory runs out. The handle must be zeroed or have been used before, since its old items are
// freed; up to that point a failure leaves it as it was.
int32_t addr_initopen(stFileHandle* h, const std::string& indexPath, int32_t country, int kind) {
    if (h == nullptr || indexPath.empty()) return -1;
    const char* key = nullptr;
    if (kind == 0) {
        for (const auto& k : kCountryKeys)
            if (k.country == country) key = k.key;
        if (key == nullptr) return -1;
    } else {
        key = kind == 1 ? "Country" : kind == 2 ? "PostCode" : kind == 3 ? "Street" : nullptr;
        if (key == nullptr) return -1;
    }
    const auto index = qv::plist::readFile(indexPath);
    if (!index) {
        ErrorLog("addr_initopen", 0, "eadmag.plist not exist");
        return -1;
    }
    const qv::plist::Value* name = index->findPath({key});
    const std::string* file = name != nullptr ? name->asString() : nullptr;
    // A dictionary lies beside its index.
    if (file == nullptr || file->empty() || file->find('/') != std::string::npos) return -1;
    const std::string folder = indexPath.substr(0, indexPath.rfind('/'));
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen((folder + "/" + *file).c_str(), "rb"), &std::fclose);
    if (!f) return -3;
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0;)
        bytes.append(buffer, n);
    // A byte order mark would stand before the first line's code and keep that line from being
    // recognised.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    // One item is reckoned per line end, plus one for a last line without it. A long line read in
    // several pieces could give more; ReadPiece drops what exceeds the capacity.
    uint32_t lineEnds = 0;
    for (char c : bytes)
        lineEnds += c == '\n';
    // The old table has to go before the handle is reset, because the reset loses the pointer to
    // it.
    std::free(h->items);
    *h = stFileHandle{};
    h->items = static_cast<DicItem*>(std::calloc(size_t(lineEnds) + 1, sizeof(DicItem)));
    if (h->items == nullptr) return -2;
    h->itemCapacity = lineEnds + 1;
    const std::wstring text = Utf8ToWide(bytes);
    // Lines are read in pieces of at most 255 characters, as a line buffer of that size reads them.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find(L'\n', at);
        const size_t lineEnd = end == std::wstring::npos ? text.size() : end + 1;
        for (size_t from = at; from < lineEnd; from += kPieceChars)
            ReadPiece(text.substr(from, std::min(kPieceChars, lineEnd - from)), *h);
        at = lineEnd;
    }
    return 0;
}

// Only the item table is released; sections and cursors stay until the next open resets them. With
// `items` null a second close does nothing more, and addr_match takes the null as a sign that the
// dictionary was not opened.
void addr_endclose(stFileHandle* h) {
    if (h == nullptr) return;
    std::free(h->items);
    h->items = nullptr;
    h->itemCount = h->itemCapacity = 0;
}

// Steps through the sections with a cursor kept in the handle. The last section is returned
// together with 1, and the cursor wraps: three sections answer 0, 0, 1. An empty table also
// answers 1 but leaves the strings untouched, so a caller has to tell the two apart.
int32_t addr_getSection(stFileHandle* h, std::wstring* name, std::wstring* alias, int restart) {
    if (h == nullptr || name == nullptr || alias == nullptr || restart < 0 || restart > 1) return -1;
    if (restart == 1) h->sectionCursor = 0;
    if (h->sectionCount == 0) return 1;
    const DicSection& s = h->sections[h->sectionCursor];
    *name = s.name;
    *alias = s.alias;
    if (uint32_t(++h->sectionCursor) >= h->sectionCount) {
        h->sectionCursor = 0;
        return 1;
    }
    return 0;
}

// Follows the same protocol as addr_getSection with a cursor of its own, and looks up the item's
// section by code. Name and alias come back empty when no section has that code.
int32_t addr_getItem(stFileHandle* h, std::wstring* name, std::wstring* alias, std::wstring* text,
                     int restart) {
    if (h == nullptr || name == nullptr || alias == nullptr || text == nullptr || restart < 0 || restart > 1)
        return -1;
    if (restart == 1) h->itemCursor = 0;
    if (h->itemCount == 0) return 1;
    const DicItem& item = h->items[h->itemCursor];
    *text = item.text;
    name->clear();
    alias->clear();
    for (uint32_t i = 0; i < h->sectionCount; ++i)
        if (h->sections[i].code == item.code) {
            *name = h->sections[i].name;
            *alias = h->sections[i].alias;
            break;
        }
    if (uint32_t(++h->itemCursor) >= h->itemCount) {
        h->itemCursor = 0;
        return 1;
    }
    return 0;
}

// The ranges are mapped by arithmetic, so they do not depend on the locale: 0xC9 becomes 0xE9,
// 0x401 becomes 0x451 and 0x410 becomes 0x430. 0xD7, the multiplication sign, lies between the
// letters and is left out. Other values are left to towlower, which follows the current locale.
int32_t toj_lower(uint16_t value, uint16_t* out) {
    uint32_t v = value;
    if (v >= 0x8260 && v <= 0x8279)
        v += 0x21;
    else if ((v >= 0xC0 && v <= 0xD6) || (v >= 0xD8 && v <= 0xDE))
        v |= 0x20;
    else if (v == 0x152 || v == 0x160 || v == 0x17D)
        v += 1;
    else if (v == 0x178)
        v = 0xFF;
    else if (v >= 0x401 && v <= 0x40F)
        v |= 0x50;
    else if (v >= 0x410 && v <= 0x42F)
        v += 0x20;
    else if (v == 0x490)
        v = 0x491;
    *out = uint16_t(std::towlower(wint_t(v)));
    return 0;
}

namespace {

// Only the low 16 bits take part, so characters that differ above them compare as equal.
wchar_t Folded(wchar_t c) {
    uint16_t out = 0;
    toj_lower(uint16_t(uint32_t(c) & 0xFFFF), &out);
    return wchar_t(out);
}

int32_t compareWord(const std::wstring& candidate, size_t position, int mode, const std::wstring& text);

} // namespace

// Compares place by place, ignoring case, and divides by the longer length: "Bostan" against
// "Boston" has 5 of 6 places equal and scores 833. A missing letter shifts all that follows, which
// is why chk_possibility first brings the lengths together. 1000 needs equal length and equality
// in every place.
int32_t calPossibility(const wchar_t* text, const wchar_t* candidate) {
    if (text == nullptr || candidate == nullptr) {
        ErrorLog("calPossibility", 0, "param error");
        return -1;
    }
    const size_t m = std::wcslen(text), n = std::wcslen(candidate);
    size_t equal = 0;
    for (size_t i = 0; i < m && i < n; ++i)
        equal += Folded(text[i]) == Folded(candidate[i]);
    if (equal == 0) return 0;
    return int32_t(equal * 1000 / std::max(m, n));
}

// Bridges a difference of one character. For a text one longer, a filler goes into the candidate
// at every position in turn: "Bostton" against "Boston" reaches 6 of 7, or 857. For a text one
// shorter, each candidate character is left out in turn and the score is scaled by m / n: "Boton"
// gets 1000 * 5 / 6 = 833, so a missing letter cannot make a full match. Larger differences score
// 0.
int32_t chk_possibility(const wchar_t* text, const wchar_t* candidate, size_t m, size_t n) {
    if (text == nullptr || candidate == nullptr) return -1;
    const std::wstring t(text, m), c(candidate, n);
    int32_t best = 0;
    if (m == n + 1) {
        // Running to m - 1 = n includes the position after the candidate's last character, where
        // the filler is appended.
        for (size_t p = 0; p < m; ++p) {
            const int32_t s = compareWord(c, p, 0, t);
            if (s < 0) return s;
            best = std::max(best, s);
        }
    } else if (m == n) {
        return calPossibility(t.c_str(), c.c_str());
    } else if (n == m + 1) {
        for (size_t p = 0; p < n; ++p) {
            const int32_t s = compareWord(c, p, 1, t);
            if (s < 0) return s;
            best = std::max(best, int32_t(int64_t(m) * s / int64_t(n)));
        }
    }
    return best;
}

namespace {

// Mode 0 inserts the filler U+FFFD and may do so at the very end; mode 1 removes a character, so
// its position must lie inside the word.
int32_t makeMatchWord(std::wstring* out, const std::wstring& source, size_t position, int mode) {
    if (out == nullptr || position > source.size()) return -1;
    if (mode == 0) {
        *out = source.substr(0, position) + wchar_t(0xFFFD) + source.substr(position);
    } else if (mode == 1) {
        if (position >= source.size()) return -1;
        *out = source.substr(0, position) + source.substr(position + 1);
    } else {
        return -1;
    }
    return 0;
}

int32_t compareWord(const std::wstring& candidate, size_t position, int mode, const std::wstring& text) {
    std::wstring word;
    if (makeMatchWord(&word, candidate, position, mode) != 0) return -1;
    return calPossibility(text.c_str(), word.c_str());
}

bool IsLetter(wchar_t c) {
    return std::iswalpha(wint_t(c)) != 0;
}
bool IsDigit255(wchar_t c) {
    return uint32_t(c) <= 255 && std::iswdigit(wint_t(c)) != 0;
}

} // namespace

// In a pattern '#' stands for a letter and '$' for a digit up to 255; other characters must be
// equal, case included. "1234A" against "$$$$$" scores 4 of 5, or 800. The divisor is the text's
// length alone, so a short text could score 1000 against the start of a longer pattern;
// addr_zipcodematch prevents this by passing equal lengths.
int32_t calPossibility_zip(const wchar_t* text, const wchar_t* pattern, int32_t* score) {
    if (text == nullptr || pattern == nullptr || score == nullptr) {
        ErrorLog("calPossibility_zip", 0, "param error");
        return -1;
    }
    const size_t m = std::wcslen(text), n = std::wcslen(pattern);
    size_t matches = 0;
    for (size_t i = 0; i < m; ++i) {
        const wchar_t p = i < n ? pattern[i] : 0;
        matches += (p == L'#' && IsLetter(text[i])) || (p == L'$' && IsDigit255(text[i])) ||
                   (p != 0 && p == text[i]);
    }
    *score = m == 0 ? 0 : int32_t(matches * 1000 / m);
    return 0;
}

int32_t addr_zipcodematch(const stFileHandle* h, const wchar_t* text, int32_t country) {
    if (h == nullptr || text == nullptr) return -1;
    const std::wstring t = text;
    if (t.empty()) return 0;
    int32_t best = 0;
    for (uint32_t i = 0; i < h->itemCount && best < 1000; ++i) {
        const DicItem& item = h->items[i];
        // The file holds the patterns of several countries, and the name of an item's section says
        // whose they are.
        if (transDicSectionToCode(SectionNameOf(*h, item.code)) != country) continue;
        const std::wstring pattern = item.text;
        const size_t L = pattern.size();
        // A pattern whose length does not fit leaves -2 here, which cannot win against `best`, as
        // that starts at 0.
        int32_t s = -2;
        // A pattern ending in "-*" checks just the part before it. With "$$$$$-*" both "12345" and
        // "12345-6789" match on their first five characters, but "123456" is refused because a
        // digit follows directly.
        if (L >= 2 && pattern.compare(L - 2, 2, L"-*") == 0) {
            const std::wstring head = pattern.substr(0, L - 2);
            if (t.size() >= L - 2 && (t.size() == L - 2 || (!IsDigit255(t[L - 2]) && !IsLetter(t[L - 2]))))
                calPossibility_zip(t.substr(0, L - 2).c_str(), head.c_str(), &s);
        } else if (t.size() == L) {
            calPossibility_zip(t.c_str(), pattern.c_str(), &s);
        }
        best = std::max(best, s);
    }
    return best;
}

// Looks at the names filed under the section of `country` only, so the name of another country
// scores 0 even if the dictionary knows it.
int32_t addr_countrymatch(const stFileHandle* h, const wchar_t* text, int32_t country) {
    if (h == nullptr || text == nullptr) return -1;
    const std::wstring t = text;
    if (t.empty()) return 0;
    int32_t best = 0;
    const size_t m = t.size();
    for (uint32_t i = 0; i < h->itemCount; ++i) {
        const DicItem& item = h->items[i];
        if (transDicSectionToCode(SectionNameOf(*h, item.code)) != country) continue;
        const std::wstring c = item.text;
        const size_t n = c.size();
        int32_t s = 0;
        if (n == m) {
            s = calPossibility(t.c_str(), c.c_str());
            if (s > best) best = s;
            // A full score cannot be beaten, so the search ends here.
            if (best == 1000 || i + 1 == h->itemCount) return best;
            continue;
        }
        // Names that differ by more than one character in length keep the score 0.
        if (m == n + 1 || n == m + 1) {
            s = chk_possibility(t.c_str(), c.c_str(), m, n);
            if (s < 0) return -1;
        }
        best = std::max(best, s);
    }
    return best;
}

// Sections serve as states here. A text of up to three characters is also held against the alias,
// where only a full match counts: "ny" finds "NY" at once. Otherwise the best score over the full
// names is returned.
int32_t addr_statematch(const wchar_t* text, const stFileHandle* h) {
    if (h == nullptr || text == nullptr) return -1;
    const size_t m = std::wcslen(text);
    if (m == 0) return 0;
    int32_t best = 0;
    for (uint32_t i = 0; i < h->sectionCount && best < 1000; ++i) {
        const DicSection& s = h->sections[i];
        if (m <= 3 && m == std::wcslen(s.alias) && calPossibility(text, s.alias) == 1000) return 1000;
        const int32_t score = chk_possibility(text, s.name, m, std::wcslen(s.name));
        if (score < 0) return score;
        best = std::max(best, score);
    }
    return best;
}

// Every item is tried whatever its section, so a city is not checked against the state given in
// the address.
int32_t addr_citymatch(const stFileHandle* h, const wchar_t* text) {
    if (h == nullptr || text == nullptr) return -1;
    const size_t m = std::wcslen(text);
    if (m == 0) return 0;
    int32_t best = 0;
    for (uint32_t i = 0; i < h->itemCount && best < 1000; ++i) {
        const int32_t score = chk_possibility(text, h->items[i].text, m, std::wcslen(h->items[i].text));
        if (score < 0) return score;
        best = std::max(best, score);
    }
    return best;
}

// Opens the dictionaries in order and stops at the first failure; null handles are skipped. After
// a failure the handles given are closed again, and every error other than -2 is reported as -1,
// including the -3 for a file that could not be opened.
int32_t openDicFiles(stFileHandle* state, stFileHandle* countries, stFileHandle* zipcodes, int32_t country) {
    const std::string index = IndexPath();
    int32_t rc = 0;
    if (state != nullptr) rc = addr_initopen(state, index, country, 0);
    if (rc == 0 && countries != nullptr) rc = addr_initopen(countries, index, country, 1);
    if (rc == 0 && zipcodes != nullptr) rc = addr_initopen(zipcodes, index, country, 2);
    if (rc == 0) return 0;
    if (state != nullptr && countries != nullptr) {
        addr_endclose(state);
        addr_endclose(countries);
    }
    addr_endclose(zipcodes);
    return rc == -2 ? -2 : -1;
}

void closeDicFiles(stFileHandle* state, stFileHandle* countries, stFileHandle* zipcodes) {
    addr_endclose(state);
    addr_endclose(countries);
    addr_endclose(zipcodes);
}

// Returns 1 for a match, 0 for none and a negative value on failure. The postal code must match in
// full; beyond that one full match among country, state and city is enough. The dictionaries are
// kept in file-wide handles, so two judgements must not run at the same time.
int addr_match(const AddressPart* address, int32_t country) {
    if (address == nullptr) return -1;
    // For these two countries only the postal patterns are opened, and the postal code alone
    // decides.
    const bool postalOnly = country == 351 || country == 55;
    struct Closer {
        // Closing in a destructor covers every return below, and also sets `items` back to null
        // for the next judgement's check.
        ~Closer() { closeDicFiles(&hStateFile, &hCountryFile, &hZipcodeFile); }
    } closer;
    const int32_t opened = postalOnly ? openDicFiles(nullptr, nullptr, &hZipcodeFile, country)
                                      : openDicFiles(&hStateFile, &hCountryFile, &hZipcodeFile, country);
    if (opened != 0) return opened;
    const int32_t postal = addr_zipcodematch(&hZipcodeFile, address->postalCode, country);
    if (postal < 0) return -1;
    if (postal < 1000) return 0;
    // Null items mean the postal-only route was taken, so the full postal match above is already
    // the answer.
    if (hCountryFile.items == nullptr || hStateFile.items == nullptr) return 1;
    int count = 0;
    const int32_t c = addr_countrymatch(&hCountryFile, address->country, country);
    // An address without a state has its city field tried as a state name instead.
    const int32_t s = addr_statematch(address->state[0] != 0 ? address->state : address->city, &hStateFile);
    const int32_t city = addr_citymatch(&hStateFile, address->city);
    if (c < 0 || s < 0 || city < 0) return -1;
    count += c == 1000;
    count += s == 1000;
    // A city found settles the result whatever the country and state scored.
    if (city == 1000) count = 1;
    return count != 0 ? 1 : 0;
}

} // namespace ocrhub
