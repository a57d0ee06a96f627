// Chinese addresses: country, state, city and rest from the address dictionaries, and the region.
#include "CnOper.h"

#include "DicFile.h"
#include "qv/Paths.h"

#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Upper limit on the state rows read from one dictionary.
constexpr size_t kStateTable = 100;
constexpr size_t kLongestAddress = 256;
constexpr size_t kCardAddress = 128; // units of the card's address read
constexpr size_t kCardArea = 132;    // units of the card's address area

// The code links a state to its cities: it is the key under which they are looked up and is
// compared with the code of a city found on its own.
struct StateEntry {
    std::wstring code, name;
};

// The ASCII space and the ideographic one; tabs and line breaks are not blanks here.
bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\u3000';
}

std::wstring trimmed(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Cuts the text to the field's size less one and terminates it. The size is deduced from the
// array, so this works on real arrays only, not on pointers.
template <size_t N> void put(wchar_t (&field)[N], const std::wstring& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::wmemcpy(field, text.data(), n);
    field[n] = 0;
}

// Returns an empty string when the resource folder is not found, which splitAddress turns into -1.
std::string dictionaryPath(const char* name) {
    std::string folder = qv::paths::resourceDir("NMlibCNOper");
    if (folder.empty()) return {};
    if (folder.back() == '/') folder.pop_back();
    return folder + "/" + name;
}

std::vector<StateEntry> stateTable(CDicFile& dic) {
    std::vector<StateEntry> table;
    DIC_ITEM* items = nullptr;
    int count = 0;
    // Every row arrives in an array that has to be freed here before the next is fetched.
    for (bool found = dic.Find(ARR_STATE_HEAD, &items, &count, ARR_SEPA); found && table.size() < kStateTable;
         found = dic.FindNext(ARR_STATE_HEAD, &items, &count, ARR_SEPA)) {
        if (count >= 2) {
            const std::wstring head = items[0].wszItem;
            // The head is the state mark followed by the code, so the two characters after the
            // mark are kept.
            table.push_back({head.substr(1, 2), std::wstring(items[1].wszItem).substr(0, 63)});
        }
        std::free(items);
        items = nullptr;
    }
    // When the table is full, the loop ends with one more row already fetched, and this frees it.
    // After a normal pass the pointer is null or what the last search left.
    std::free(items);
    return table;
}

// Converts one character and succeeds only if the result is exactly two bytes long. ASCII,
// characters the code page lacks and an unavailable converter all give false, so callers need to
// test only the byte ranges.
bool twoByteIn(const char* codePage, wchar_t c, unsigned char& lead, unsigned char& trail) {
    if (c == 0) return false;
    iconv_t cd = iconv_open(codePage, "WCHAR_T");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char* in = reinterpret_cast<char*>(&c);
    size_t inLeft = sizeof(c);
    unsigned char out[4] = {};
    char* o = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof(out);
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok || sizeof(out) - outLeft != 2) return false;
    lead = out[0];
    trail = out[1];
    return true;
}

// Passes over a state suffix at the start of text; false when nothing remains.
bool skipStateSuffix(std::wstring& text) {
    for (const wchar_t* suffix : strKeyState) {
        const std::wstring s = suffix;
        if (s.size() == 1) {
            if (!text.empty() && text[0] == s[0]) {
                text.erase(0, 1);
                break;
            }
        } else if (const size_t at = text.find(s); at != std::wstring::npos) {
            text.erase(0, at + s.size());
            break;
        }
    }
    return !text.empty();
}

// The text after a found city, without a "市" or "县" directly after it in the mainland form.
std::wstring afterCity(const std::wstring& text, size_t at, size_t length, bool mainland) {
    size_t end = at + length;
    if (mainland && end < text.size() && (text[end] == strKeyCity[0][0] || text[end] == strKeyCity[1][0]))
        ++end;
    return text.substr(end);
}

// Fills the record in stages: the country name is taken off, the earliest state is located, and
// the city is searched within that state or, failing a leading state, in the whole dictionary.
// Returns 0 even when nothing was recognised, and -1 for null arguments or a dictionary that
// cannot be used.
int splitAddress(const wchar_t* address, NMCN_ADDRESS* record, bool mainland) {
    if (address == nullptr || record == nullptr) return -1;
    std::memset(record, 0, sizeof(*record));
    const std::wstring whole = trimmed(address);
    if (whole.empty()) return 0;
    // Stored before the dictionary is opened, so the record still carries the trimmed address if
    // that fails.
    put(record->rest, whole);
    CDicFile dic;
    const std::string path = dictionaryPath(mainland ? "CnAddr.dic" : "CnAddr_Taiwan.dic");
    if (path.empty() || !dic.Open(path.c_str())) return -1;
    dic.SetNeedSkipHead(true);
    const std::vector<StateEntry> states = stateTable(dic);
    if (states.empty()) return -1;
    // True when the address has a character found only in the traditional set; it decides which
    // spelling of country and state is written.
    const bool b5 = Has_Big5Kanji_UniString(whole.c_str());

    std::wstring s = whole;
    const std::vector<std::wstring> countries = mainland
                                                    ? std::vector<std::wstring>{strKeyCountry}
                                                    : std::vector<std::wstring>{strTaiwan_CHS, strTaiwan_CHT};
    for (const std::wstring& c : countries) {
        if (s == c) {
            put(record->country, c);
            record->rest[0] = 0;
            return 0;
        }
        // Only a leading country name is removed. An address that is nothing but the name has
        // already returned above, so some text remains.
        if (s.compare(0, c.size(), c) == 0) s.erase(0, c.size());
    }
    // Set whether or not the address names the country, so a filled country is no proof of a
    // match. SpliteAddr_CN therefore looks at the state.
    put(record->country, mainland ? strChina_CHS : b5 ? strTaiwan_CHT : strTaiwan_CHS);

    // Looks for a city among the rows of one key and stores it with what follows; without a match
    // everything left becomes the rest. The text is taken by value because passing over the suffix
    // changes it.
    auto keyedCity = [&](std::wstring p, const std::wstring& key) {
        if (mainland && !skipStateSuffix(p)) {
            record->rest[0] = 0;
            return;
        }
        wchar_t city[64], code[8];
        const int k = GetCityPos(p.c_str(), key.c_str(), &dic, 1, city, code, -1, -1);
        if (k < 0) {
            put(record->rest, p);
            return;
        }
        put(record->city, city);
        put(record->rest, afterCity(p, static_cast<size_t>(k), std::wcslen(city), mainland));
    };

    // The earliest match wins, and the first row among equals. Starting at the last index means a
    // name has to begin before the final character: in "广东省深圳市" that is index 5.
    long best = static_cast<long>(s.size()) - 1;
    const StateEntry* state = nullptr;
    for (const StateEntry& entry : states) {
        const size_t at = s.find(entry.name);
        if (at != std::wstring::npos && static_cast<long>(at) < best) {
            state = &entry;
            best = static_cast<long>(at);
        }
    }
    if (best == 0 && state != nullptr) {
        put(record->state, state->name);
        if (s == state->name) {
            record->rest[0] = 0;
            return 0;
        }
        const size_t after = state->name.size();
        // A state name followed by "路", directly or one character later, is a street name unless a
        // city or county mark comes after it. In "北京东路5号" the mark is at index 3, after the two
        // characters of the name and one more, so the state is cleared and the whole text kept.
        if (mainland &&
            ((after < s.size() && s[after] == strKeyRoad[0]) ||
             (after + 1 < s.size() && s[after + 1] == strKeyRoad[0])) &&
            s.find(strKeyCity[0], after) == std::wstring::npos &&
            s.find(strKeyCity[1], after) == std::wstring::npos) {
            record->state[0] = 0;
            put(record->rest, s);
            return 0;
        }
        keyedCity(s.substr(after), state->code);
        return 0;
    }
    // Reached without a state when a single character is left, since its last index is already 0.
    if (best == 0) {
        keyedCity(s, L"");
        return 0;
    }
    const long statePos = state != nullptr ? best : -1;
    wchar_t city[64], code[8];
    // The state stands further in, or there is none. Its bounds are passed on so that a city name
    // starting inside the state name is ignored: with a two-character state at 3, a match at 4 is
    // refused, while 3 and 5 are allowed.
    const int k = GetCityPos(s.c_str(), L"", &dic, 1, city, code, statePos,
                             state != nullptr ? statePos + static_cast<long>(state->name.size()) : -1);
    if (state != nullptr) put(record->state, state->name);
    if (k < 0) {
        if (state == nullptr) {
            put(record->rest, s);
        } else {
            // Without a city, the rest starts behind the state and, in the mainland form, behind
            // its suffix.
            std::wstring rest = s.substr(statePos + state->name.size());
            if (mainland && !skipStateSuffix(rest)) rest.clear();
            put(record->rest, rest);
        }
        return 0;
    }
    put(record->city, city);
    // A city that comes no later than the state decides the state itself, through its code.
    // Otherwise the state found in the text stays.
    if (state == nullptr || k <= statePos) {
        const StateEntry* chosen = nullptr;
        for (const StateEntry& entry : states) {
            if (entry.code != code) continue;
            if (chosen == nullptr) {
                chosen = &entry;
                // Several rows may share a code. Ordinary text takes the first; text with
                // traditional characters goes on to a name that has such characters too and falls
                // back to the first.
                if (!b5) break;
            } else if (Has_Big5Kanji_UniString(entry.name.c_str())) {
                chosen = &entry;
                break;
            }
        }
        if (chosen != nullptr) put(record->state, chosen->name);
    }
    put(record->rest, afterCity(s, static_cast<size_t>(k), std::wcslen(city), mainland));
    return 0;
}

} // namespace

extern "C" {
const wchar_t* const strKeyCountry = L"中国";
// skipStateSuffix tries these in order, the one-character ones first.
const wchar_t* const strKeyState[6] = {L"省", L"市", L"自治区", L"行政区", L"自治區", L"行政區"};
// Both entries are used by index, and only their first character where the text after a city is
// checked.
const wchar_t* const strKeyCity[2] = {L"市", L"县"};
const wchar_t* const strKeyRoad = L"路";
const wchar_t* const strChina_CHS = L"中国";
const wchar_t* const strChina_CHT = L"中國";
const wchar_t* const strTaiwan_CHS = L"台湾";
const wchar_t* const strTaiwan_CHT = L"臺灣";
const wchar_t* const strHongkong = L"香港";
const wchar_t* const strMacao_CHS = L"澳门";
const wchar_t* const strMacao_CHT = L"澳門";
const wchar_t* const ARR_SEPA = L":";
const wchar_t* const ARR_STATE_HEAD = L"S";
const wchar_t* const ARR_COMMA = L",";
const wchar_t* const ARR_None = L"";
}

// Finds the earliest place where the name in column field of a row under key occurs, and returns
// its position, or -1. The buffers must hold 64 and 8 characters and are written only on a match.
// Bounds of -1 switch the excluded range off; it applies to an empty key only.
int GetCityPos(const wchar_t* address, const wchar_t* key, CDicFile* dic, int field, wchar_t* city,
               wchar_t* stateCode, int low, int high) {
    if (field < 1 || address == nullptr || key == nullptr || dic == nullptr || city == nullptr ||
        stateCode == nullptr || low < -1 || high < -1)
        return -1;
    const std::wstring text = address;
    long best = static_cast<long>(text.size()) - 1;
    bool taken = false;
    DIC_ITEM* items = nullptr;
    int count = 0;
    // Position 0 cannot be beaten, so the search stops there. The next row has been fetched by
    // then and is freed after the loop.
    for (bool found = dic->Find(key, &items, &count, ARR_SEPA); found && best > 0;
         found = dic->FindNext(key, &items, &count, ARR_SEPA)) {
        // An empty key also brings up the state rows, which must not be taken for cities.
        const bool skipped = count <= field || (key[0] == 0 && items[0].wszItem[0] == ARR_STATE_HEAD[0]);
        if (!skipped) {
            const size_t at = text.find(items[field].wszItem);
            const bool inside = key[0] == 0 && low != -1 && high != -1 && at != std::wstring::npos &&
                                static_cast<long>(at) > low && static_cast<long>(at) < high;
            // An empty name would be found at position 0 of any text, hence the test of its first
            // character.
            if (!inside && items[field].wszItem[0] != 0 && at != std::wstring::npos &&
                static_cast<long>(at) < best) {
                std::wcsncpy(city, items[field].wszItem, 63);
                // wcsncpy adds no terminator when the source fills the given length.
                city[63] = 0;
                std::wcsncpy(stateCode, items[0].wszItem, 7);
                stateCode[7] = 0;
                best = static_cast<long>(at);
                taken = true;
            }
        }
        std::free(items);
        items = nullptr;
    }
    std::free(items);
    return taken ? static_cast<int>(best) : -1;
}

extern "C" int SpliteAddr_Taiwan(const wchar_t* address, NMCN_ADDRESS* record) {
    return splitAddress(address, record, false);
}

extern "C" int SpliteAddr_CHS(const wchar_t* address, NMCN_ADDRESS* record) {
    return splitAddress(address, record, true);
}

// Tries the Taiwan dictionary first and keeps its result only if a state came out of it. Otherwise
// the mainland split starts again from a cleared record.
extern "C" int SpliteAddr_CN(const wchar_t* address, NMCN_ADDRESS* record) {
    if (SpliteAddr_Taiwan(address, record) != 0) return -1;
    if (record->state[0] != 0) return 0;
    if (SpliteAddr_CHS(address, record) != 0) return -1;
    const std::wstring state = record->state;
    // The mainland split reports these regions as states, so the name moves up to the country and
    // the state is emptied.
    if (state == strHongkong || state == strMacao_CHS || state == strMacao_CHT) {
        put(record->country, state);
        record->state[0] = 0;
    }
    return 0;
}

extern "C" int JudgeCountryIdByAddr_CN(const wchar_t* address) {
    if (address == nullptr) return -1;
    std::wstring text = address;
    // A text of exactly 256 characters is kept; a longer one is cut to 255.
    if (text.size() > kLongestAddress) text.resize(kLongestAddress - 1);
    auto* record = static_cast<NMCN_ADDRESS*>(std::calloc(1, sizeof(NMCN_ADDRESS)));
    if (record == nullptr) return -1;
    // Stays -1 when the split fails or leaves no known country, as for an address of blanks only.
    int result = -1;
    if (SpliteAddr_CN(text.c_str(), record) == 0) {
        const std::wstring country = record->country;
        if (country == strTaiwan_CHS || country == strTaiwan_CHT)
            result = 1028;
        else if (country == strHongkong)
            result = 3076;
        else if (country == strMacao_CHS || country == strMacao_CHT)
            result = 5124;
        else if (country == strChina_CHS || country == strChina_CHT)
            result = 2052;
    }
    std::free(record);
    return result;
}

// Joins rest, city and state in that order, one to a line, and leaves the country out. Empty parts
// keep their line break, so a part's line number is fixed. The caller frees the result.
extern "C" wchar_t* ComposeAddressString(const NMCN_ADDRESS* record) {
    if (record == nullptr) return nullptr;
    auto clean = [](const wchar_t* text, size_t limit) {
        std::wstring t(text, wcsnlen(text, limit));
        const wchar_t* blanks = blankAndNewLineCharacters();
        const size_t first = t.find_first_not_of(blanks);
        // Text of blanks only has no first character to start from, so it becomes empty here.
        if (first == std::wstring::npos) return std::wstring();
        return t.substr(first, t.find_last_not_of(blanks) - first + 1);
    };
    const std::wstring text =
        clean(record->rest, 128) + L"\n" + clean(record->city, 64) + L"\n" + clean(record->state, 64);
    // One extra zeroed element serves as the terminator.
    auto* out = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
    if (out != nullptr) std::wmemcpy(out, text.c_str(), text.size());
    return out;
}

extern "C" bool ChineseSpliteAddr(NMCN_CARD* card) {
    if (card == nullptr) return false;
    // Saved before anything can fail, so the address as read is kept even when the function
    // returns false.
    std::memcpy(card->savedAddress, card->address, sizeof(card->address));
    std::wstring address;
    for (size_t i = 0; i < kCardAddress && card->address[i] != 0; ++i)
        address.push_back(static_cast<wchar_t>(card->address[i]));
    if (address.empty()) return false;
    auto* record = static_cast<NMCN_ADDRESS*>(std::calloc(1, sizeof(NMCN_ADDRESS)));
    if (record == nullptr) return false;
    wchar_t* composed = SpliteAddr_CN(address.c_str(), record) == 0 ? ComposeAddressString(record) : nullptr;
    std::free(record);
    const bool written = composed != nullptr && composed[0] != 0;
    if (written) {
        // The composed text may be shorter than the old one, whose tail would otherwise remain
        // behind it.
        std::memset(card->address, 0, sizeof(card->address));
        for (size_t i = 0; i < kCardArea && composed[i] != 0; ++i)
            card->address[i] = static_cast<char16_t>(composed[i]);
    }
    std::free(composed);
    return written;
}

// Conversion alone is not enough, since the code page also has two-byte symbols. The ranges keep
// the ideograph rows: lead byte C6, for instance, counts only with a low trail byte.
extern "C" bool IsBig5Kanji(wchar_t c) {
    unsigned char l = 0, t = 0;
    if (!twoByteIn("CP950", c, l, t)) return false;
    const bool low = t >= 0x40 && t <= 0x7E, high = t >= 0xA1 && t <= 0xFE;
    return (l >= 0xA4 && l <= 0xC5 && (low || high)) || (l == 0xC6 && low) ||
           (l >= 0xC9 && l <= 0xF8 && (low || high)) || (l == 0xF9 && (low || (t >= 0xA1 && t <= 0xDC)));
}

// CP936 encodes many traditional characters as well, but outside this block, so the range test is
// what separates the two sets.
extern "C" bool IsGB2312Kanji(wchar_t c) {
    unsigned char l = 0, t = 0;
    return twoByteIn("CP936", c, l, t) && l >= 0xB0 && l <= 0xF7 && t >= 0xA1 && t <= 0xFE;
}

// Characters common to both sets, such as "中", prove nothing; "灣" is in the first only and settles
// it. One such character is enough.
extern "C" bool Has_Big5Kanji_UniString(const wchar_t* text) {
    if (text == nullptr) return false;
    for (const wchar_t* p = text; *p != 0; ++p)
        if (IsBig5Kanji(*p) && !IsGB2312Kanji(*p)) return true;
    return false;
}
