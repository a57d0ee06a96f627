// Business-card recognition: the outside runtime's card processing gives the card's fields, which
// become the lines of the card page's one block, one line a field, with the person's name split into
// its parts, the readings of Japanese and Chinese names and companies, and the card's country. Cards
// whose runtime fields lack what their layout is known to carry are read a second time as plain text
// and the missing fields are taken from that page's lines.
#include "Cards.h"

#include "qv/plist/Plist.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <regex>

namespace ocrhub {

namespace {

constexpr const char kCardEntry[] = "wrpGetCardInfo";
constexpr const char kCardExecute[] = "GetCardInfo_Execute";
constexpr const char kCardMap[] = "AddCardResultToMap";

// The cast leaves an unresolved entry null, so callers compare the result with nullptr before they
// call through it.
template <typename F> F Runtime(OutsideFunction f) {
    return reinterpret_cast<F>(libraries().outside.fn[f]);
}

// The range matches the eleven entries in createRecogLocal's table, which is indexed with language
// - 1; widening one without the other would read outside the table.
bool IsCardLanguage(int32_t language) {
    return language >= 1 && language <= 11;
}

// The code points are listed beside iswspace because its answer depends on the C locale, and in a
// plain locale the ideographic and no-break spaces may not count as blank.
bool IsBlank(wchar_t c) {
    return std::iswspace(wint_t(c)) != 0 || c == 0x3000 || c == 0x00A0 || c == 0x0085 || c == 0x2028 ||
           c == 0x2029;
}

// Narrows the half-open range [from, to) from both ends. A text of blanks alone gives an empty
// string, which separateName tests for.
std::wstring Trim(const std::wstring& s) {
    size_t from = 0, to = s.size();
    while (from < to && IsBlank(s[from]))
        ++from;
    while (to > from && IsBlank(s[to - 1]))
        --to;
    return s.substr(from, to - from);
}

// Maps one character to one character, so a position found in the result is also valid in the
// original text; After depends on that. Null gives an empty string.
std::wstring Upper(const wchar_t* s) {
    std::wstring out = s != nullptr ? s : L"";
    for (wchar_t& c : out)
        c = wchar_t(std::towupper(wint_t(c)));
    return out;
}

bool HasText(const wchar_t* s) {
    return s != nullptr && s[0] != 0;
}

// The buffer comes from calloc, so its owner releases it with std::free, and the zero fill
// supplies the terminator. Null input gives an allocated empty string; a null return means that
// memory ran out.
wchar_t* CopyWide(const wchar_t* s) {
    const size_t n = s != nullptr ? std::wcslen(s) : 0;
    auto* out = static_cast<wchar_t*>(std::calloc(n + 1, sizeof(wchar_t)));
    if (out != nullptr && n > 0) std::wmemcpy(out, s, n);
    return out;
}

// ---- The field repair ----

enum class CompanyKind { None, Quelt, Dorvex };

// The full page's lines in page order, with the way to the line after each.
struct PageLines {
    // Held by reference, so the blocks must outlive this object and keep their size, as `order`
    // stores plain indices into them.
    const std::vector<BLOCK_INFO>& blocks;
    struct At {
        size_t block, line;
    };
    // Blocks without lines add nothing here, so the rules can walk this list without checking for
    // empty blocks.
    std::vector<At> order;
    explicit PageLines(const std::vector<BLOCK_INFO>& b) : blocks(b) {
        for (size_t i = 0; i < b.size(); ++i)
            for (size_t j = 0; j < b[i].lines.size(); ++j)
                order.push_back({i, j});
    }
    const _OcrLineResults& line(const At& at) const { return blocks[at.block].lines[at.line]; }
    // The next line in the block, else the first line of the next block; nothing after the last.
    std::optional<At> next(const At& at) const {
        // With two lines in block 0, none in block 1 and one in block 2, the line after {0, 1} is
        // {2, 0}: empty blocks are stepped over.
        if (at.line + 1 < blocks[at.block].lines.size()) return At{at.block, at.line + 1};
        for (size_t b = at.block + 1; b < blocks.size(); ++b)
            if (!blocks[b].lines.empty()) return At{b, 0};
        return std::nullopt;
    }
};

// The rules test this before they build strings from a line, since constructing a std::wstring
// from a null text is undefined.
bool Qualifies(const _OcrLineResults& l) {
    return HasText(l.text);
}

// The text after `word` in the upper-cased copy, without the spaces directly after it.
std::wstring After(const wchar_t* text, const std::wstring& upper, const wchar_t* word) {
    // `upper` must be Upper(text), because the position found in it is applied to the original
    // spelling. For the word "DORVEX", "DORVEX  Jane Doe" gives "Jane Doe"; anything before the
    // word is dropped too. Without the word the whole text comes back.
    const size_t at = upper.find(word);
    if (at == std::wstring::npos) return text;
    std::wstring rest = std::wstring(text).substr(at + std::wcslen(word));
    size_t i = 0;
    while (i < rest.size() && rest[i] == L' ')
        ++i;
    return rest.substr(i);
}

// The text from the first "+" on, else the whole text.
std::wstring FromPlus(const wchar_t* text) {
    // Drops a label in front of an international number: "Tel +44 20" becomes "+44 20".
    const std::wstring s = text;
    const size_t at = s.find(L'+');
    return at == std::wstring::npos ? s : s.substr(at);
}

// Writes repaired fields into the map while keeping their strings alive. The map holds bare
// pointers, so each text is first stored in the caller's deque. A deque leaves its existing
// elements in place when it grows at the end; a vector would move them and leave the map's
// pointers dangling.
class Repair {
public:
    Repair(CardFieldMap& map, std::deque<std::wstring>& texts) : map_(map), texts_(texts) {}

    // emplace leaves an entry of the same type untouched, so this fills gaps and does not
    // overwrite; callers check has() first, or use set() to replace.
    void add(int32_t type, const std::wstring& text, const _OcrRect& rect) {
        texts_.push_back(text);
        map_.emplace(type, _lineInfo{rect, texts_.back().c_str()});
    }
    // The old entry has to go first, or emplace would keep it. For the same reason `rect` must not
    // refer into the entry being replaced: it is read after the erase.
    void set(int32_t type, const std::wstring& text, const _OcrRect& rect) {
        map_.erase(type);
        add(type, text, rect);
    }
    bool has(int32_t type) const { return map_.count(type) != 0; }
    // Throws std::out_of_range for a missing type, so the rules call has() before it.
    const _lineInfo& at(int32_t type) const { return map_.at(type); }

private:
    CardFieldMap& map_;
    std::deque<std::wstring>& texts_;
};

// Compiled once, on first use, and shared by later calls. The pattern has no anchors, so it finds
// a code in the middle of an address line.
const std::wregex& PostalPattern() {
    static const std::wregex pattern(L"[0-9]{3}-[0-9]{4}", std::regex::ECMAScript);
    return pattern;
}

// Gives the first match as a copy of its own: "Tokyo 150-0001" yields "150-0001". The match object
// points into `text`, which is why its string is taken out before returning.
std::optional<std::wstring> PostalCodeIn(const wchar_t* text) {
    if (text == nullptr) return std::nullopt;
    std::wcmatch m;
    if (std::regex_search(text, m, PostalPattern())) return m.str();
    return std::nullopt;
}

// Lower edges of the fields known so far, in image coordinates that grow downwards. The rules look
// for a field below one of these edges. Zero stands for a field not found yet and so excludes just
// the lines whose top is 0 or less.
struct Kept {
    int32_t nameBottom = 0, titleBottom = 0, addressBottom = 0, telBottom = 0, mailBottom = 0,
            companyBottom = 0;
};

// Fills gaps and leaves fields that are already present alone. The address comes first because the
// postal code is cut from it and the telephone is searched below it. Each search takes the first
// fitting line in page order, not the nearest one on the card.
void QueltRules(Repair& r, const PageLines& page, Kept& k, int32_t width) {
    if (!r.has(kCardAddress))
        for (const auto& at : page.order) {
            const _OcrLineResults& l = page.line(at);
            // The comparison is strict: with companyBottom at 120, a line starting at 120 is
            // skipped and one starting at 121 is taken.
            if (!Qualifies(l) || l.rect.top <= k.companyBottom) continue;
            r.add(kCardAddress, l.text, l.rect);
            k.addressBottom = l.rect.bottom;
            break;
        }
    // The code is part of the address text and has no rectangle of its own, so it takes over that
    // of the whole address.
    if (!r.has(kCardPostalCode) && r.has(kCardAddress))
        if (const auto code = PostalCodeIn(r.at(kCardAddress).lineValue))
            r.add(kCardPostalCode, *code, r.at(kCardAddress).rect);
    // addressBottom is set by now, either from the runtime's own address or by the search above.
    if (!r.has(kCardTelephone) && r.has(kCardAddress))
        for (const auto& at : page.order) {
            const _OcrLineResults& l = page.line(at);
            if (!Qualifies(l) || l.rect.top <= k.addressBottom) continue;
            r.add(kCardTelephone, FromPlus(l.text), l.rect);
            break;
        }
    if (r.has(kCardName) && !r.has(kCardTitle))
        for (const auto& at : page.order) {
            const _OcrLineResults& l = page.line(at);
            // A title must start in the left third of the card: at a width of 900, its left edge
            // has to be below 300.
            if (!Qualifies(l) || l.rect.top <= k.nameBottom || l.rect.left >= width / 3) continue;
            r.add(kCardTitle, l.text, l.rect);
            // AddCardResultToMap searches for the department below this edge once these rules are
            // done.
            k.titleBottom = l.rect.bottom;
            break;
        }
}

// The lines between the title and the company, joined, as the department.
std::pair<std::wstring, _OcrRect> DepartmentLines(const PageLines& page, const Kept& k,
                                                  bool (*inColumn)(const _OcrRect&, int32_t), int32_t width) {
    // Takes lines lying strictly between titleBottom and companyBottom, in the column the caller's
    // test accepts. Their texts are joined without a separator. When no line fits, the result is
    // an empty text with a zero rectangle.
    std::wstring text;
    _OcrRect rect{};
    bool first = true;
    for (const auto& at : page.order) {
        const _OcrLineResults& l = page.line(at);
        if (!Qualifies(l) || l.rect.top <= k.titleBottom || l.rect.bottom >= k.companyBottom ||
            !inColumn(l.rect, width))
            continue;
        text += l.text;
        // The first line's rectangle is taken as it stands; starting the union from the zero
        // rectangle would pull its left and top edges to 0.
        if (first) {
            rect = l.rect;
            first = false;
        } else if (l.rect.left != 0 && l.rect.top != 0 && l.rect.right != 0 && l.rect.bottom != 0) {
            // Grows the rectangle to cover both: {10, 20, 100, 40} with {15, 45, 160, 65} gives
            // {10, 20, 160, 65}. A line with a zero edge adds its text but does not change the
            // rectangle.
            rect = {std::min(rect.left, l.rect.left), std::min(rect.top, l.rect.top),
                    std::max(rect.right, l.rect.right), std::max(rect.bottom, l.rect.bottom)};
        }
    }
    return {text, rect};
}

// Works down the card: each step leaves the lower edge from which a later one searches, so the
// order matters. Name, title, department and address are written again even when the runtime gave
// them, since its fields are not relied on for this layout; telephone, mail and web address are
// filled in just where missing.
void DorvexRules(Repair& r, const PageLines& page, Kept& k, int32_t width, int32_t height) {
    if (r.has(kCardName)) {
        std::wstring text = r.at(kCardName).lineValue;
        _OcrRect rect = r.at(kCardName).rect;
        std::wstring upper = Upper(text.c_str());
        // A name in the lower half of the card that contains one of these words is taken for other
        // print, and the page's first line replaces it. At a height of 600, the rectangle's bottom
        // must exceed 300.
        if (rect.bottom > height / 2 && (upper.find(L"FOREST") != std::wstring::npos ||
                                         upper.find(L"CERTIFICATION") != std::wstring::npos ||
                                         upper.find(L"PAPER") != std::wstring::npos)) {
            if (!page.blocks.empty() && !page.blocks[0].lines.empty()) {
                const _OcrLineResults& first = page.blocks[0].lines[0];
                text = first.text != nullptr ? first.text : L"";
                rect = first.rect;
                // The upper-case copy has to follow the replaced text, as the DORVEX search below
                // uses its positions to cut `text`.
                upper = Upper(text.c_str());
            }
        }
        // The company's word may have been read together with the name: "DORVEX Jane Doe" is
        // reduced to "Jane Doe".
        if (upper.find(L"DORVEX") != std::wstring::npos) text = After(text.c_str(), upper, L"DORVEX");
        r.set(kCardName, text, rect);
        // Taken from the rectangle finally chosen, because the name may just have moved from the
        // lower half to the top of the card and the title is searched below it.
        k.nameBottom = rect.bottom;
    }
    if (r.has(kCardName))
        for (size_t i = 0; i < page.order.size(); ++i) {
            const _OcrLineResults& l = page.line(page.order[i]);
            if (!Qualifies(l)) continue;
            const std::wstring upper = Upper(l.text);
            const _OcrLineResults* candidate = &l;
            // A line with one of these words is passed over in favour of the line after it. On the
            // page's last line there is none, and the line itself stays the candidate.
            if (upper.find(L"DIGITAL") != std::wstring::npos || upper.find(L"PRODUCTS") != std::wstring::npos)
                if (const auto next = page.next(page.order[i])) candidate = &page.line(*next);
            // The title must lie below the name and reach past 40 percent of the width: on a card
            // 1000 wide, its right edge has to exceed 400.
            if (candidate->rect.top > k.nameBottom && candidate->rect.right > 0.4 * width) {
                // The candidate may be the following line, which has not been through Qualifies,
                // so its text can be null. Upper turns null into an empty string, and the fallback
                // below checks for it again.
                const std::wstring cu = Upper(candidate->text);
                const std::wstring text =
                    cu.find(L"CHANGE.") != std::wstring::npos
                        ? After(candidate->text, cu, L"CHANGE.")
                        : std::wstring(candidate->text != nullptr ? candidate->text : L"");
                r.set(kCardTitle, text, candidate->rect);
                k.titleBottom = candidate->rect.bottom;
                break;
            }
        }
    if (r.has(kCardTitle)) {
        // Here the department's column starts right of the first quarter of the card, whereas the
        // Quelt layout has it in the left third. The titleBottom used is the one the loop above
        // may have just changed.
        const auto [text, rect] = DepartmentLines(
            page, k, [](const _OcrRect& rc, int32_t w) { return rc.left > w / 4; }, width);
        r.set(kCardDepartment, text, rect);
    }
    // The first line below the company becomes the address, whether or not a postal code turns up;
    // the break at the end keeps later lines out.
    for (size_t i = 0; i < page.order.size(); ++i) {
        const _OcrLineResults& l = page.line(page.order[i]);
        if (!Qualifies(l) || l.rect.top <= k.companyBottom) continue;
        std::wstring address = l.text;
        _OcrRect rect = l.rect;
        // A code on the address line itself settles the matter. Otherwise the following line is
        // tried, as the address may run over two lines.
        if (const auto code = PostalCodeIn(l.text)) {
            r.set(kCardPostalCode, *code, l.rect);
        } else if (const auto next = page.next(page.order[i])) {
            const _OcrLineResults& n = page.line(*next);
            const bool sameBlock = next->block == page.order[i].block;
            // A line from another block counts as a continuation only if it starts below this one;
            // within the same block the order of lines is enough.
            if (HasText(n.text) && (sameBlock || l.rect.bottom < n.rect.top))
                if (const auto code = PostalCodeIn(n.text)) {
                    r.set(kCardPostalCode, *code, n.rect);
                    // The second line joins the address directly, without a space, and the
                    // rectangle then runs from the first line's top left to the second line's
                    // bottom right.
                    address += n.text;
                    rect = {l.rect.left, l.rect.top, n.rect.right, n.rect.bottom};
                }
        }
        r.set(kCardAddress, address, rect);
        k.addressBottom = rect.bottom;
        break;
    }
    // Just the first line below the address is examined: the break follows it even when it does
    // not qualify. It must contain "TEL" and no "@", so a mail line is not taken for a number.
    if (!r.has(kCardTelephone) && r.has(kCardAddress))
        for (const auto& at : page.order) {
            const _OcrLineResults& l = page.line(at);
            if (!Qualifies(l) || l.rect.top <= k.addressBottom) continue;
            const std::wstring upper = Upper(l.text);
            if (upper.find(L"TEL") != std::wstring::npos && upper.find(L'@') == std::wstring::npos) {
                r.add(kCardTelephone, FromPlus(l.text), l.rect);
                k.telBottom = l.rect.bottom;
            }
            break;
        }
    if (!r.has(kCardMail) && (r.has(kCardTelephone) || r.has(kCardAddress))) {
        // The mail is searched below the telephone, or below the address when there is no
        // telephone. The outer condition guarantees that at least one of the two is there.
        const int32_t threshold = r.has(kCardTelephone) ? k.telBottom : k.addressBottom;
        for (const auto& at : page.order) {
            const _OcrLineResults& l = page.line(at);
            if (!Qualifies(l) || l.rect.top <= threshold) continue;
            // Again a single line is tested: if the first one below the threshold has no "@", the
            // mail stays missing.
            if (std::wcschr(l.text, L'@') != nullptr) {
                r.add(kCardMail, l.text, l.rect);
                k.mailBottom = l.rect.bottom;
            }
            break;
        }
    }
    if (!r.has(kCardWeb) && r.has(kCardMail))
        for (const auto& at : page.order) {
            const _OcrLineResults& l = page.line(at);
            // Besides lying below the mail, the line must reach past 40 percent of the width, the
            // same bound as for the title.
            if (!Qualifies(l) || l.rect.top <= k.mailBottom || l.rect.right <= 0.4 * width) continue;
            const std::wstring upper = Upper(l.text);
            r.add(kCardWeb, upper.find(L"PAPER") != std::wstring::npos ? After(l.text, upper, L"PAPER") : L"",
                  l.rect);
            break;
        }
}

// The card's country as a language-id text (Japanese and Korean fixed, Chinese by its addresses,
// the others judged from their fields).
std::wstring CountryText(const BLOCK_INFO& block, const CardFieldMap& map, int32_t language) {
    if (language == 8) return L"0x0411";
    if (language == 11) return L"0x0412";
    // Reads the addresses from the block's lines, not from the map, so the field lines must have
    // been added before this is called. No address, or a result of zero or less, falls back to
    // 0x0804.
    if (language == 9 || language == 10) {
        std::vector<int32_t> ids;
        for (const _OcrLineResults& l : block.lines)
            if (l.type == kCardAddress && l.text != nullptr) ids.push_back(GetCHCountry(l.text));
        const int32_t id = dec_country_entryCN(ids.data(), int(ids.size()));
        if (!ids.empty() && id > 0) {
            // Twenty characters suffice for the longest result, "0x" with eight digits and the
            // terminator. An id of 1028 becomes "0x0404", the form wrpGetCardInfo later turns back
            // into a number.
            wchar_t text[20];
            std::swprintf(text, 20, L"0x%04X", unsigned(id));
            return text;
        }
        return L"0x0804";
    }
    // The sizes 2, 3 and 3 are repeated in the calls that fill the arrays and in JudgeCountry, and
    // must change together.
    AddressPart address[2];
    TelPart tel[3];
    MailPart mail[3];
    SetAddressParts(map, address, 2);
    SetTelParts(map, tel, 3);
    SetMailParts(map, mail, 3);
    return cnv_CntrW_fromrtnAdrz(JudgeCountry(address, 2, tel, 3, mail, 3, language));
}

bool AppendCountryLine(BLOCK_INFO& block, const std::wstring& text) {
    _OcrLineResults line{};
    line.type = kCardCountry;
    line.text = CopyWide(text.c_str());
    if (line.text == nullptr) return false;
    try {
        block.lines.push_back(line);
    } catch (...) {
        // push_back copies the structure with its pointer, so the block owns the text on success.
        // If the vector cannot grow, nobody else holds it and it is freed here.
        std::free(line.text);
        return false;
    }
    return true;
}

bool IsSpaceToDrop(wchar_t c) {
    return c == L' ' || c == 0x3000;
}

// Replaces a line's text by a copy of `text`; false when memory runs out (the line keeps its text).
bool ReplaceText(_OcrLineResults& line, const std::wstring& text) {
    // `text` is a separate string by now, so it may have been cut from the line's own text, which
    // is released below.
    wchar_t* copy = CopyWide(text.c_str());
    if (copy == nullptr) return false;
    std::free(line.text);
    line.text = copy;
    return true;
}

} // namespace

// ---- Names ----

int languageTypeOfaString(const std::wstring& text) {
    // The ideographic space U+3000 is not above the limit, so a Latin name parted by one still
    // gives 1, as does an empty text.
    for (wchar_t c : text) {
        // Characters beyond the basic plane are two units above U+3000 in UTF-16.
        if (uint32_t(c) > 0x3000) return 0;
    }
    return 1;
}

// Splits at spaces. For Latin-type names the first piece is the first name, the last the family
// name and what lies between the middle name; for the others the first piece is the family name
// and all the rest the first name. Null gives no result.
std::optional<std::map<std::string, std::wstring>> separateName(const wchar_t* name) {
    if (name == nullptr) return std::nullopt;
    std::wstring work = name;
    // One kind of space is enough for the split below. The replacement is one for one, so lengths
    // and positions stay the same as in the original name.
    std::replace(work.begin(), work.end(), wchar_t(0x3000), L' ');
    const std::wstring trimmed = Trim(work);
    // A name of blanks alone keeps its untrimmed form, so there is at least one piece and
    // pieces[0] is valid below.
    const std::wstring source = trimmed.empty() ? work : trimmed;
    std::vector<std::wstring> pieces;
    // Two spaces in a row make an empty piece: "A  B" gives "A", "" and "B", and so counts as
    // three pieces with an empty middle name.
    for (size_t from = 0;;) {
        const size_t at = source.find(L' ', from);
        pieces.push_back(source.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
        if (at == std::wstring::npos) break;
        from = at + 1;
    }
    const std::wstring restTrimmed = Trim(name);
    // Trimmed like `source` but with the original spaces kept, so lengths taken from the pieces
    // can be used to cut this text.
    const std::wstring rest = restTrimmed.empty() ? std::wstring(name) : restTrimmed;
    auto cut = [&](size_t front, size_t back) {
        // Also keeps the unsigned subtraction below from wrapping when the cut parts cover the
        // whole text.
        if (front + back >= rest.size()) return std::wstring();
        return Trim(rest.substr(front, rest.size() - front - back));
    };
    std::map<std::string, std::wstring> parts;
    if (languageTypeOfaString(name) == 1) {
        if (pieces.size() > 2) {
            parts["firstName"] = pieces.front();
            parts["familyName"] = pieces.back();
            // The added ones account for the separating spaces. In "Anna Maria Lee", of 14
            // characters, 5 are dropped in front and 4 at the back, leaving "Maria".
            parts["middleName"] = cut(pieces.front().size() + 1, pieces.back().size() + 1);
        } else if (pieces.size() == 2) {
            parts["firstName"] = pieces[0];
            parts["familyName"] = pieces[1];
        } else {
            parts["firstName"] = pieces[0];
        }
    } else {
        parts["familyName"] = pieces[0];
        // A name written without a space gets no firstName at all; PostProcess relies on that to
        // leave such a name whole.
        if (pieces.size() > 1) parts["firstName"] = cut(pieces[0].size() + 1, 0);
    }
    return parts;
}

const wchar_t* createRecogLocal(int32_t language) {
    // The order follows the language numbers, which start at 1: 8 is JPN, 9 CHT, 10 CHS and 11
    // KOR. The strings are static, so callers must not free them.
    static const wchar_t* const kLocales[] = {L"ENG", L"FRA", L"DEU", L"ITA", L"ESP", L"PRT",
                                              L"RUS", L"JPN", L"CHT", L"CHS", L"KOR"};
    if (!IsCardLanguage(language)) {
        ErrorLog("createRecogLocal", 0, "Unsupported Language");
        return nullptr;
    }
    return kLocales[language - 1];
}

namespace {

// Answers 1 when a word from the language's keyword list occurs in the text. A bad argument, an
// unreadable list and a language outside 8 to 11 all give 0, so 0 alone does not prove that the
// list was searched. The list is read from disk on every call.
int KeyWordInCompany(int32_t language, const wchar_t* text) {
    const char* fn = "findKeyWordInCompany";
    if (language < 0 || text == nullptr) {
        ErrorLog(fn, 0, "error  - parameter error");
        return 0;
    }
    const std::string* path = getFilePath_OC("/ocrkeyword.plist");
    const auto plist = path != nullptr ? qv::plist::readFile(*path) : std::nullopt;
    if (!plist) {
        ErrorLog(fn, 0, "ocrkeywordplist not exist");
        return 0;
    }
    static const char* const kKeys[] = {"jp", "ct", "cs", "kr"};
    const qv::plist::Value* words =
        language >= 8 && language <= 11 ? plist->findPath({"keyword", kKeys[language - 8]}) : nullptr;
    const qv::plist::Array* list = words != nullptr ? words->asArray() : nullptr;
    if (list == nullptr) {
        ErrorLog(fn, 0, "plist has no keyword");
        return 0;
    }
    // The list holds UTF-8, so the text is converted once and compared by bytes. A whole UTF-8
    // word cannot match in the middle of another character.
    const std::string haystack = WideToUtf8Text(text);
    // Empty words are skipped because find() reports an empty string as present in any text, which
    // would make every company match.
    for (const qv::plist::Value& word : *list)
        if (const std::string* w = word.asString();
            w != nullptr && !w->empty() && haystack.find(*w) != std::string::npos)
            return 1;
    return 0;
}

} // namespace

// ---- The field map ----

int32_t AddCardResultToMap(const _CBusinessCard* card, CardFieldMap* map, int32_t language,
                           const _KELVAIMG* work, std::deque<std::wstring>* repaired) {
    // Enters the runtime's fields into the map, then decides whether the layout calls for a second
    // reading. The map's entries point into the card's own texts or into `repaired`, so both must
    // stay alive as long as the map is used. A missing card or map counts as nothing to do.
    if (card == nullptr || map == nullptr) return WRP_OK;
    static const struct {
        int entry;
        int32_t type;
    } kEntries[] = {{kCardEntryName, kCardName},
                    {kCardEntryCompany, kCardCompany},
                    {kCardEntryDepartment, kCardDepartment},
                    {kCardEntryTitle, kCardTitle},
                    {kCardEntryAddress, kCardAddress},
                    {kCardEntryTelephone, kCardTelephone},
                    {kCardEntryFax, kCardFax},
                    {kCardEntryMobile, kCardMobile},
                    {kCardEntryMail, kCardMail},
                    {kCardEntryPostalCode, kCardPostalCode},
                    {kCardEntryWeb, kCardWeb}};
    Kept k;
    for (const auto& e : kEntries) {
        const _CBusinessCardField& f = card->entries[e.entry];
        // Empty fields get no entry, so a missing type in the map is what the checks further down
        // mean by a missing field.
        if (!HasText(f.text)) continue;
        const wchar_t* text = f.text;
        // Steps over a leading postal mark, U+3012, by moving the pointer, so the entry still
        // points into the card's text and nothing has to be freed.
        if (language == 8 && e.type == kCardPostalCode && text[0] == 0x3012) ++text;
        const _OcrRect rect{f.left, f.top, f.right, f.bottom};
        map->emplace(e.type, _lineInfo{rect, text});
        switch (e.type) {
        case kCardName:
            k.nameBottom = rect.bottom;
            break;
        case kCardTitle:
            k.titleBottom = rect.bottom;
            break;
        case kCardAddress:
            k.addressBottom = rect.bottom;
            break;
        case kCardTelephone:
            k.telBottom = rect.bottom;
            break;
        case kCardMail:
            k.mailBottom = rect.bottom;
            break;
        default:
            break;
        }
    }
    CompanyKind kind = CompanyKind::None;
    // The special layouts are recognised by the company field alone and just for language 1. If
    // the runtime found no company, neither set of rules applies.
    if (language == 1 && map->count(kCardCompany) != 0) {
        const std::wstring upper = Upper(map->at(kCardCompany).lineValue);
        if (upper.find(L"QUELT LIMITED") != std::wstring::npos)
            kind = CompanyKind::Quelt;
        else if (upper.find(L"DORVEX COMPANY") != std::wstring::npos)
            kind = CompanyKind::Dorvex;
        if (kind != CompanyKind::None) k.companyBottom = map->at(kCardCompany).rect.bottom;
    }
    const auto has = [&](int32_t type) { return map->count(type) != 0; };
    // The title counts as missing only when there is a name, because QueltRules searches for it
    // below the name and could not find it otherwise.
    const bool quelt =
        kind == CompanyKind::Quelt && ((has(kCardName) && !has(kCardTitle)) || !has(kCardPostalCode) ||
                                       !has(kCardTelephone) || !has(kCardDepartment) || !has(kCardAddress));
    // A Dorvex card is read again even if complete, as its rules also correct existing fields. A
    // Quelt card needs a gap, and in language 8 a missing postal code is the reason.
    const bool repair =
        (language == 1 && (kind == CompanyKind::Dorvex || quelt)) || (language == 8 && !has(kCardPostalCode));
    if (!repair) return WRP_OK;
    // These two are needed just for the second reading, so callers may pass null as long as no
    // repair comes up. The -1 is a failure to the caller, which tests for WRP_OK.
    if (work == nullptr || repaired == nullptr) return -1;

    auto recognise = Runtime<OPQV_RecognizePage_t>(kRecognizePage);
    auto freeOutput = Runtime<OPQV_FreeOCROutput_t>(kFreeOCROutput);
    auto freeImage = Runtime<OPQV_FreeImage_t>(kFreeImage);
    _COCROutput output{};
    _KELVAIMG outputImage{};
    // Every return below goes through this, after the blocks built from the output have been
    // freed.
    auto release = [&] {
        if (freeOutput != nullptr) freeOutput(&output);
        if (freeImage != nullptr) freeImage(&outputImage);
    };
    if (recognise != nullptr) {
        // `repair` can be true just for languages 1 and 8, so the second value of each choice
        // stands for 8.
        const int32_t code = language == 1 ? 0 : 119;
        const int32_t mode = language == 1 ? settings().ocrMode : 0;
        const OPQV_Status s = recognise(work, &code, 1, mode, nullptr, nullptr, 0, &output, &outputImage);
        // A failure is logged and does not end the work: `output` was zeroed at the start, and
        // getKofaxLayout is given whatever it holds.
        if (s.code != 0)
            NSLog("Failure recognizePage: %s", s.message != nullptr ? WideToUtf8Text(s.message).c_str() : "");
    }
    std::vector<BLOCK_INFO> blocks;
    if (getKofaxLayout(&output, &blocks, false, nullptr) != WRP_OK) {
        FreeBlockInfos(blocks);
        release();
        ErrorLog(kCardMap, 0, "Exception in AddCardResultToMap.");
        return -1;
    }
    // Storing texts in the deque and the map can run out of memory and throw; the handler releases
    // the page before reporting, while entries already made stay in the map.
    try {
        Repair r(*map, *repaired);
        const PageLines page(blocks);
        if (language == 8) {
            // Takes the first code in page order, wherever it stands on the card.
            for (const auto& at : page.order) {
                const _OcrLineResults& l = page.line(at);
                if (!Qualifies(l)) continue;
                if (const auto code = PostalCodeIn(l.text)) {
                    r.add(kCardPostalCode, *code, l.rect);
                    break;
                }
            }
        } else if (kind == CompanyKind::Quelt) {
            QueltRules(r, page, k, work->nWidth);
            // Has to follow QueltRules, which may just have found the title and its lower edge.
            // The department must start in the left third, like the title.
            if (!r.has(kCardDepartment) && r.has(kCardTitle)) {
                const auto [text, rect] = DepartmentLines(
                    page, k, [](const _OcrRect& rc, int32_t w) { return rc.left < w / 3; }, work->nWidth);
                r.add(kCardDepartment, text, rect);
            }
        } else {
            DorvexRules(r, page, k, work->nWidth, work->nHeight);
        }
    } catch (...) {
        FreeBlockInfos(blocks);
        release();
        ErrorLog(kCardMap, 0, "error - Memory Alloc Error,lineinfo.lineValue");
        ErrorLog(kCardMap, 0, "Exception in AddCardResultToMap.");
        return -1;
    }
    // The map does not point into these blocks, since Repair copied each text it took from them
    // into `repaired`.
    FreeBlockInfos(blocks);
    release();
    return WRP_OK;
}

// ---- The field lines ----

int32_t AddCardResultToBlock(const _lineInfo* entry, int32_t type, BLOCK_INFO* block) {
    const char* fn = "AddCardResultToBlock";
    if (entry == nullptr || block == nullptr) {
        ErrorLog(fn, 0, "parameter check error!");
        return WRP_ERR_ARGUMENT;
    }
    // An entry without text still becomes a line, with its type but no rectangle, text or
    // character results.
    _OcrLineResults line{};
    line.type = type;
    if (HasText(entry->lineValue)) {
        line.rect = entry->rect;
        const size_t n = std::wcslen(entry->lineValue);
        line.text = CopyWide(entry->lineValue);
        if (line.text == nullptr) {
            ErrorLog(fn, 0, "error - Memory Alloc Error,line.text");
            ErrorLog(fn, 0, "error [catch] - AddCardResultToBlock()");
            return WRP_ERR_MEMORY;
        }
        // n is at least 1 here because HasText was true, so a null result means that memory ran
        // out. The zero fill leaves everything but the codes set below at zero.
        line.arrayCharResults = static_cast<_OcrCharResults*>(std::calloc(n, sizeof(_OcrCharResults)));
        if (line.arrayCharResults == nullptr) {
            std::free(line.text);
            ErrorLog(fn, 0, "error - Memory Alloc Error,line.arrayCharResults");
            ErrorLog(fn, 0, "error [catch] - AddCardResultToBlock()");
            return WRP_ERR_ARGUMENT;
        }
        line.charCount = int32_t(n);
        for (size_t i = 0; i < n; ++i)
            line.arrayCharResults[i].code = int32_t(checkControlCode(entry->lineValue[i]));
    }
    try {
        block->lines.push_back(line);
    } catch (...) {
        // The block did not take the line, so its text and character results still belong to this
        // method.
        wrpDelResText(&line);
        ErrorLog(fn, 0, "error [catch] - AddCardResultToBlock()");
        return WRP_ERR_MEMORY;
    }
    return WRP_OK;
}

int32_t GetCardResult(int32_t type, const _lineInfo* entry, const _COCROutput* zone, BLOCK_INFO* block,
                      int32_t language) {
    const char* fn = "GetCardResult";
    // One source is enough. When both are given the entry is used and the zone ignored.
    if (block == nullptr || (entry == nullptr && zone == nullptr)) {
        ErrorLog(fn, 1, "get_Type failed");
        return WRP_ERR_ARGUMENT;
    }
    try {
        std::wstring name;
        std::optional<std::map<std::string, std::wstring>> parts;
        // Wraps AddYomiToBlock so that an absent part or reading counts as success, and failures
        // are logged in one place. It serves the name's parts as well as the readings.
        auto yomi = [&](const wchar_t* text, int32_t lineType) -> int32_t {
            if (!HasText(text)) return WRP_OK;
            const int32_t rc = AddYomiToBlock(text, lineType, block);
            if (rc != WRP_OK) ErrorLog(fn, rc, "AddYomiToBlock failed");
            return rc;
        };
        if (entry != nullptr) {
            if (AddCardResultToBlock(entry, type, block) != WRP_OK) {
                ErrorLog(fn, 0, "AddCardResultToBlock failed");
                return WRP_ERR_LINE_TEXT;
            }
            name = entry->lineValue != nullptr ? entry->lineValue : L"";
            if (type == kCardName && !name.empty()) {
                parts = separateName(name.c_str());
                if (parts) {
                    // The parts follow the name's own line in the fixed order family, given,
                    // middle, whatever the map's key order is. Parts that separateName did not set
                    // are skipped.
                    for (const auto& [key, lineType] :
                         {std::pair<const char*, int32_t>{"familyName", kCardFamilyName},
                          {"firstName", kCardGivenName},
                          {"middleName", kCardMiddleName}})
                        if (const auto it = parts->find(key); it != parts->end())
                            if (const int32_t rc = yomi(it->second.c_str(), lineType); rc != WRP_OK)
                                return rc;
                }
            }
        } else {
            if (zone->zones == nullptr || zone->zoneCount <= 0) return WRP_OK;
            std::wstring text;
            const _COCRZone& z = zone->zones[0];
            // Joins the first zone's lines with line breaks. A line without text leaves an empty
            // one, so the count of lines is kept.
            for (int32_t i = 0; z.lines != nullptr && i < z.lineCount; ++i) {
                if (i > 0) text += L'\n';
                if (z.lines[i].text != nullptr) text += z.lines[i].text;
            }
            if (AddZonesResultToBlock(zone, text.c_str(), type, block) != WRP_OK) {
                ErrorLog(fn, 0, "AddZonesResultToBlock failed");
                return WRP_ERR_LINE_TEXT;
            }
            // line_trim_end gets a writable, terminated copy, and its result is stored in `name`
            // before the buffer goes out of scope.
            std::vector<wchar_t> buffer(text.begin(), text.end());
            buffer.push_back(0);
            name = line_trim_end(buffer.data());
        }
        if (type != kCardName) return WRP_OK;
        // Readings are asked for at most the limited name, while the line added above keeps the
        // full text. With no usable cut there is no reading, which is not an error.
        const wchar_t* cut = itemLengthLimit(name.c_str(), 64);
        if (cut == nullptr) return WRP_OK;
        if (language == 8) {
            const wchar_t* reading = getJPNameYomi(cut, nullptr, nullptr);
            if (HasText(reading)) {
                if (const int32_t rc = yomi(reading, kCardNameReading); rc != WRP_OK) return rc;
                std::vector<std::wstring> pieces;
                std::wstring r = reading;
                for (size_t from = 0;;) {
                    const size_t at = r.find(L' ', from);
                    pieces.push_back(
                        r.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
                    if (at == std::wstring::npos) break;
                    from = at + 1;
                }
                // The reading is expected as family, space, given. Without a space just the whole
                // reading is added; pieces after the second get no line of their own.
                if (pieces.size() > 1) {
                    if (const int32_t rc = yomi(pieces[0].c_str(), kCardFamilyReading); rc != WRP_OK)
                        return rc;
                    if (const int32_t rc = yomi(pieces[1].c_str(), kCardGivenReading); rc != WRP_OK)
                        return rc;
                }
            }
        } else if (language == 9 || language == 10) {
            const int variant = language == 9 ? 1 : 0;
            // The readings share one buffer: each is used before the next is asked.
            if (const int32_t rc = yomi(getCNYomi(cut, variant), kCardNameReading); rc != WRP_OK) return rc;
            // Empty when the name came from a zone, as just the entry branch splits it; then the
            // block gets the reading of the whole name alone.
            if (parts) {
                if (const auto it = parts->find("familyName"); it != parts->end())
                    if (const int32_t rc = yomi(getCNYomi(it->second.c_str(), variant), kCardFamilyReading);
                        rc != WRP_OK)
                        return rc;
                if (const auto it = parts->find("firstName"); it != parts->end())
                    if (const int32_t rc = yomi(getCNYomi(it->second.c_str(), variant), kCardGivenReading);
                        rc != WRP_OK)
                        return rc;
            }
        }
        return WRP_OK;
    } catch (...) {
        ErrorLog(fn, 0, "error [catch] - GetCardResult()");
        return WRP_ERR_LINE_TEXT;
    }
}

int32_t GetCardInfo_Execute(const _KELVAIMG* image, int32_t /*ignored*/, int32_t language,
                            _OcrPageResults* page, bool /*ignoredFlag*/) {
    // Runs the card through the runtime and turns the result into one block: fields into the map,
    // map into lines, then the country and the company's reading, and last the block into the
    // page. `page` must not be null, as it is cleared before any check so that early returns leave
    // it empty.
    ImageLog(kCardExecute, image, 0);
    *page = _OcrPageResults{};
    TraceLog(kCardExecute, 0);
    if (image == nullptr) {
        ErrorLog(kCardExecute, 1, "error  - parameter error");
        return WRP_ERR_ARGUMENT;
    }
    auto process = Runtime<OPQV_ProcessCard_t>(kProcessCard);
    auto freeCard = Runtime<OPQV_FreeCard_t>(kFreeCard);
    auto freeImage = Runtime<OPQV_FreeImage_t>(kFreeImage);
    if (!OutsideEngineInitialised() || process == nullptr) {
        ErrorLog(kCardExecute, WRP_ERR_OUTSIDE_INIT, "error  - uninitialize engine(KOFAX)");
        return WRP_ERR_OUTSIDE_INIT;
    }
    const wchar_t* locale = createRecogLocal(language);
    if (locale == nullptr) {
        const std::string message = "Set Language Failed (language = " + std::to_string(language) + ").";
        ErrorLog(kCardExecute, WRP_ERR_OUTSIDE_ENGINE, message.c_str());
        return WRP_ERR_OUTSIDE_ENGINE;
    }
    _CBusinessCard card{};
    _KELVAIMG outputImage{};
    // Must not run before the map has been used for the last time, because its entries point into
    // the card's texts.
    auto release = [&] {
        if (freeCard != nullptr) freeCard(&card);
        if (freeImage != nullptr) freeImage(&outputImage);
    };
    std::vector<BLOCK_INFO> blocks(1);
    // A reference into the vector, which must therefore not grow. The vector is there because
    // FreeBlockInfos takes one.
    BLOCK_INFO& block = blocks[0];
    ClearRect(&block.rect);
    const OPQV_Status s = process(image, locale, &card, &outputImage);
    if (s.code != 0)
        NSLog("Failure processBusinessCard: %s",
              s.message != nullptr ? WideToUtf8Text(s.message).c_str() : "");
    CardFieldMap map;
    // Owns the texts of repaired fields and so has to live as long as the map.
    std::deque<std::wstring> repaired;
    if (AddCardResultToMap(&card, &map, language, image, &repaired) != WRP_OK) {
        ErrorLog(kCardExecute, 0, "AddCardResultToMap failed");
        release();
        return WRP_ERR_OUTSIDE_INIT;
    }
    for (auto& [type, entry] : map) {
        // A field that fails is logged and left out of the rectangle, and the loop goes on with
        // the others; one bad field does not cost the whole card.
        if (GetCardResult(type, &entry, nullptr, &block, language) != WRP_OK) {
            ErrorLog(kCardExecute, 0, "error - GetCardResult");
            continue;
        }
        if (!block.lines.empty()) {
            const _OcrRect& last = block.lines.back().rect;
            block.rect = {std::min(block.rect.left, last.left), std::min(block.rect.top, last.top),
                          std::max(block.rect.right, last.right), std::max(block.rect.bottom, last.bottom)};
        }
    }
    // Comes after the loop because CountryText takes Chinese addresses from the block's lines.
    if (!AppendCountryLine(block, CountryText(block, map, language))) {
        ErrorLog(kCardExecute, 0, "calloc country failed");
        FreeBlockInfos(blocks);
        release();
        return WRP_OK;
    }
    const wchar_t* company = nullptr;
    for (const _OcrLineResults& l : block.lines)
        if (l.type == kCardCompany) {
            company = l.text;
            break;
        }
    const wchar_t* reading = nullptr;
    if (company != nullptr && language == 8) {
        // Each step may give null, which leaves `reading` null and the company without a reading
        // line. The name is filtered before it is limited, so the 128 apply to the filtered text.
        if (const wchar_t* filtered = filterCompanyNameForKana(company))
            if (const wchar_t* cut = itemLengthLimit(filtered, 128)) reading = getJPComYomi(cut);
    } else if (company != nullptr && (language == 9 || language == 10)) {
        if (const wchar_t* cut = itemLengthLimit(company, 128))
            reading = getCNYomi(cut, language == 9 ? 1 : 0);
    }
    if (HasText(reading))
        if (const int32_t rc = AddYomiToBlock(reading, kCardCompanyReading, &block); rc != WRP_OK) {
            ErrorLog(kCardExecute, rc, "AddYomiToBlock failed");
            FreeBlockInfos(blocks);
            release();
            return rc;
        }
    if (block.lines.empty()) {
        ErrorLog(kCardExecute, 0, "Recognized Result of card is nothing");
        release();
        return WRP_OK;
    }
    // The blocks are freed here just when storing fails; after a success this method no longer
    // touches them.
    if (!StoreBlock(block, language, page, kCardExecute)) {
        FreeBlockInfos(blocks);
        release();
        return WRP_ERR_MEMORY;
    }
    release();
    TraceLog(kCardExecute, 1);
    return WRP_OK;
}

namespace {

// Step by step after the card processing: the analysed image, the page's frame, one line a type.
int32_t KeepOneLinePerType(_OcrBlockResults& block) {
    // Rebuilds the line array with the first line of each type: name, address, address becomes
    // name, address. The new array is completed before the old one is released, so a failure
    // leaves the block as it was.
    std::vector<int32_t> seen;
    std::vector<const _OcrLineResults*> kept;
    for (int32_t i = 0; i < block.lineCount; ++i) {
        const _OcrLineResults& l = block.arrayLineResults[i];
        if (std::find(seen.begin(), seen.end(), l.type) != seen.end()) continue;
        seen.push_back(l.type);
        kept.push_back(&l);
    }
    // At least one element is requested, because calloc may return null for a size of zero and
    // that would look like a lack of memory.
    auto* lines =
        static_cast<_OcrLineResults*>(std::calloc(std::max<size_t>(kept.size(), 1), sizeof(_OcrLineResults)));
    if (lines == nullptr) {
        ErrorLog(kCardEntry, WRP_ERR_MEMORY, "Memory Alloc Error,line");
        return WRP_ERR_MEMORY;
    }
    // Covers the lines before `upTo`; the line being built when an allocation fails is cleaned up
    // where that happens.
    auto undo = [&](size_t upTo) {
        for (size_t j = 0; j < upTo; ++j)
            wrpDelResText(&lines[j]);
        std::free(lines);
    };
    for (size_t i = 0; i < kept.size(); ++i) {
        const _OcrLineResults& from = *kept[i];
        _OcrLineResults& to = lines[i];
        // Copies the plain values and then clears the pointers at once, so that the old and the
        // new line do not both own the same memory.
        to = from;
        to.text = nullptr;
        to.arrayCharResults = nullptr;
        to.charCount = 0;
        if (from.text != nullptr) {
            to.text = CopyWide(from.text);
            if (to.text == nullptr) {
                ErrorLog(kCardEntry, WRP_ERR_MEMORY, "Memory Alloc Error,text");
                undo(i);
                return WRP_ERR_MEMORY;
            }
        }
        // The two reading lines keep their text but lose their character results, and their
        // charCount stays 0.
        if (from.type != kCardCompanyReading && from.type != kCardNameReading &&
            from.arrayCharResults != nullptr && from.charCount > 0) {
            to.arrayCharResults =
                static_cast<_OcrCharResults*>(std::calloc(size_t(from.charCount), sizeof(_OcrCharResults)));
            if (to.arrayCharResults == nullptr) {
                ErrorLog(kCardEntry, WRP_ERR_MEMORY, "Memory Alloc Error,line[i].arrayCharResults");
                // undo(i) stops before line i, so the text this line has already received must be
                // freed separately.
                std::free(to.text);
                undo(i);
                return WRP_ERR_MEMORY;
            }
            std::copy_n(from.arrayCharResults, from.charCount, to.arrayCharResults);
            to.charCount = from.charCount;
        }
    }
    // `kept` points into this array, so it may be released just now that all copies are made.
    for (int32_t i = 0; i < block.lineCount; ++i)
        wrpDelResText(&block.arrayLineResults[i]);
    std::free(block.arrayLineResults);
    block.arrayLineResults = lines;
    block.lineCount = int32_t(kept.size());
    return WRP_OK;
}

// Null when the type is absent. The pointer stays valid while the line array is kept; ReplaceText
// changes a line's text but not the array.
_OcrLineResults* LastOfType(_OcrBlockResults& block, int32_t type) {
    _OcrLineResults* found = nullptr;
    for (int32_t i = 0; i < block.lineCount; ++i)
        if (block.arrayLineResults[i].type == type) found = &block.arrayLineResults[i];
    return found;
}

void PostProcess(_OcrBlockResults& block, int32_t language) {
    if (_OcrLineResults* name = LastOfType(block, kCardName); name != nullptr && name->text != nullptr) {
        if (language == 8) {
            const wchar_t *family = nullptr, *given = nullptr;
            // Called here for the split into family and given name; the reading it returns is not
            // used.
            getJPNameYomi(name->text, &family, &given);
            _OcrLineResults* familyLine = LastOfType(block, kCardFamilyName);
            _OcrLineResults* givenLine = LastOfType(block, kCardGivenName);
            _OcrLineResults* middleLine = LastOfType(block, kCardMiddleName);
            // The parts are corrected before the name is rebuilt from them, so the full name
            // agrees with its part lines.
            if (familyLine != nullptr && HasText(family)) ReplaceText(*familyLine, family);
            if (givenLine != nullptr && HasText(given)) ReplaceText(*givenLine, given);
            // The name is rebuilt from its parts only when both are there: a name whose given part was
            // never split off keeps its whole text.
            if (familyLine != nullptr && givenLine != nullptr) {
                // The order is family, middle, given, parted by spaces: "Sato" and "Ken" give
                // "Sato Ken". The result is then limited to 64.
                std::wstring full = familyLine->text != nullptr ? familyLine->text : L"";
                if (middleLine != nullptr && middleLine->text != nullptr)
                    full += L" " + std::wstring(middleLine->text);
                full += L" ";
                full += givenLine->text != nullptr ? givenLine->text : L"";
                if (const wchar_t* cut = itemLengthLimit(full.c_str(), 64)) ReplaceText(*name, cut);
            }
        } else if (std::wcslen(name->text) > 64) {
            // A name of exactly 64 characters is left alone; from 65 on it is cut. The company
            // below follows the same pattern with 128.
            if (const wchar_t* cut = itemLengthLimit(name->text, 64)) ReplaceText(*name, cut);
        }
    }
    if (_OcrLineResults* company = LastOfType(block, kCardCompany);
        company != nullptr && company->text != nullptr && std::wcslen(company->text) > 128)
        if (const wchar_t* cut = itemLengthLimit(company->text, 128)) ReplaceText(*company, cut);
    for (int32_t type : {kCardTelephone, kCardFax, kCardMobile})
        if (_OcrLineResults* l = LastOfType(block, type); l != nullptr && l->text != nullptr) {
            std::wstring digits = l->text;
            // Hyphens and other signs stay: "03 1234-5678" becomes "031234-5678".
            digits.erase(std::remove_if(digits.begin(), digits.end(), IsSpaceToDrop), digits.end());
            ReplaceText(*l, digits);
        }
}

} // namespace

} // namespace ocrhub

using namespace ocrhub;

extern "C" {

WRP_EXPORT int32_t findKeyWordInCompany(int32_t language, const wchar_t* text) {
    CallScope scope;
    return KeyWordInCompany(language, text);
}

// Prepares engine and working image, has GetCardInfo_Execute fill the results, then adds the
// analysed image, the line texts and the page's frame. Just after that are the lines reduced to
// one a type and the texts adjusted, as both work on the finished page.
WRP_EXPORT int32_t wrpGetCardInfo(const _KELVAIMG* image, int32_t device, _OcrPageResults* results,
                                  uint8_t useSuggestion) {
    CallScope scope;
    TraceLog(kCardEntry, 0);
    TraceIFParam(image, device);
    TimeLog1(kCardEntry, "Function", 0);
    ImageLog(kCardEntry, image, 0);
    SetCurrentDate();
    initErrorSpecify();
    _KELVAIMG work{};
    auto end = [&](int32_t code) {
        // The working image may share its pixels with the caller's image, and those must not be
        // freed here. The null test is needed because this also runs when `image` is null.
        if (work.pData != nullptr && (image == nullptr || work.pData != image->pData)) std::free(work.pData);
        work.pData = nullptr;
        TimeLog1(kCardEntry, "Function", 1);
        TraceLog(kCardEntry, 1);
        return code;
    };
    // Just the first of the languages set is used for the card; with none set, 0 fails the check
    // below.
    const int32_t language = g_recogLangIDNum > 0 ? g_recogLangID[0] : 0;
    if (!IsCardLanguage(language)) {
        ErrorLog(kCardEntry, WRP_ERR_ARGUMENT, "not supported language!");
        return end(WRP_ERR_ARGUMENT);
    }
    if (results == nullptr || image == nullptr) return end(WRP_ERR_ARGUMENT);
    if (device == 0 && !IsScanImageData(image)) SystemLog("The input image is NOT scanned image.");
    // The engine is started on first use; setLanguage_KOFAX gets the whole list of languages, not
    // just the first.
    if (!OutsideEngineInitialised()) {
        g_recogEngineID = kEngineOutside;
        initialize_KOFAX();
        if (const int32_t rc = setLanguage_KOFAX(g_recogLangIDNum, g_recogLangID); rc != WRP_OK)
            return end(rc);
    }
    if (const int32_t rc = CreateOCRKELVAimg(image, false, false, &work, 0); rc != WRP_OK) {
        ErrorLog(kCardEntry, rc, "CreateOCRKELVAimg failed");
        return end(WRP_ERR_IMAGE);
    }
    // The detailed code is in the log; callers of this function see one engine error for any
    // failure inside.
    if (GetCardInfo_Execute(&work, 0, language, results, false) != WRP_OK) return end(WRP_ERR_OUTSIDE_ENGINE);

    // Has to come before the working image's pixels are released at the end.
    if (!keepAnalysedImage(work, image, results)) {
        ErrorLog(kCardEntry, WRP_ERR_MEMORY, "Memory Alloc Error, pKelvaImgWk");
        wrpDelResLayout(results);
        return end(WRP_ERR_MEMORY);
    }
    if (!createLineTexts(results)) {
        ErrorLog(kCardEntry, WRP_ERR_MEMORY, "error - createOcrResultString failed");
        wrpDelResLayout(results);
        return end(WRP_ERR_MEMORY);
    }
    results->rect = _OcrRect{0, 0, work.nWidth, work.nHeight};
    results->resolution = work.nXReso;
    results->extraData = nullptr;
    if (isLongPaper(image) == 1) {
        const int32_t conversion = ConversionForLong(results, nullptr, image);
        // Called before the conversion's result is examined, so it runs after a failed conversion
        // too.
        IPPModuleFreeForLong();
        if (conversion != 0) return end(conversion);
    }
    if (results->blockCount > 0) {
        _OcrBlockResults& first = results->arrayBlockResults[0];
        // Comes before the country is looked up and the texts are adjusted, since it replaces the
        // line array and would invalidate pointers into it.
        if (const int32_t kept = KeepOneLinePerType(first); kept != WRP_OK) return end(kept);
        int32_t countryId = 0;
        if (const _OcrLineResults* country = LastOfType(first, kCardCountry);
            country != nullptr && country->text != nullptr)
            countryId = int32_t(std::wcstol(country->text, nullptr, 0));
        // Stays true when suggestions are not asked for or the module is not in use; just a failed
        // hint step keeps PostProcess from running.
        bool suggested = true;
        if (useSuggestion != 0 && useAIModule(false) &&
            !MetaInfo().GetCardCardReceiptHints(results, countryId)) {
            ErrorLog(kCardEntry, 0, "error - GetCardCardReceiptHints failed");
            suggested = false;
        }
        if (suggested) PostProcess(results->arrayBlockResults[0], language);
    }
    TimeLog1(kCardEntry, "Function", 1);
    ImageLog(kCardEntry, results->analyzeImage, 1);
    TraceLog(kCardEntry, 1);
    ResultLog(results);
    if (work.pData != nullptr && work.pData != image->pData) std::free(work.pData);
    return WRP_OK;
}

} // extern "C"
