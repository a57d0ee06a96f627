// Japanese personal-name readings from the name dictionary.
#include "JpNam.h"

#include "JpNameDictionary.h"
#include "Kana.h"
#include "qv/Paths.h"

#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

namespace {

// Looks up readings of Japanese names in a big-endian binary dictionary. acnam_init loads the
// index into memory and leaves the record lists on disk; acnam_getyomi picks a list by the key's
// first byte and its column, then walks the records for an equal key. On top of it, searchNameYomi
// tries every split of a name, get_yomilist trusts the space in it, and DealWithName writes the
// result of searchNameYomi back into a card. All lookups share one open dictionary and its file
// position, so acnam_init must come first and calls must not overlap.
struct Dictionary {
    FILE* file = nullptr;
    uint64_t size = 0;
    uint8_t kanjiHead[jpname::kKanjiHeadSize] = {};
    uint32_t kanjiIndex[jpname::kKanjiIndexRows][12] = {};
};
// Set only once a dictionary has loaded completely, and owned here until acnam_end. While it is
// null, lookups report not found.
Dictionary* g_dictionary = nullptr;

// Four bytes, most significant first: 00 01 02 10 gives 0x00010210.
uint32_t fnotop(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Exactly n bytes at offset, all inside the file.
bool readAt(const Dictionary& d, uint64_t offset, void* out, size_t n) {
    // The offset is tested first so that the subtraction cannot wrap, and n is compared with the
    // rest instead of being added to the offset, which could overflow.
    if (offset > d.size || n > d.size - offset) return false;
    return std::fseek(d.file, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, n, d.file) == n;
}

// Exactly n bytes at offset, which is where the file stands (records of a list follow each other, so
// a list is read front to back through the stream's buffer without seeking), all inside the file.
bool readNext(const Dictionary& d, uint64_t offset, void* out, size_t n) {
    if (offset > d.size || n > d.size - offset) return false;
    return std::fread(out, 1, n, d.file) == n;
}

// An empty result means empty input or a failure: one character without a counterpart discards the
// whole text, so callers test for empty instead of getting a partial key.
std::string convert(const char* to, const char* from, const std::string& bytes) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // Four output bytes per input byte leave room for the conversions used here, such as a
    // one-byte katakana growing to two bytes of UTF-16.
    std::string out(bytes.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* o = out.data();
    size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return {};
    out.resize(out.size() - outLeft);
    return out;
}

std::string toSjis(const std::wstring& text) {
    return convert("CP932", "WCHAR_T",
                   std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
}

// Shift_JIS text as UTF-16 units, at most 128 of them.
std::u16string sjisUnits(const std::string& sjis) {
    const std::string u16 = convert("UTF-16LE", "CP932", sjis);
    std::u16string in;
    // Bytes are paired low byte first, and an odd last byte is ignored.
    for (size_t i = 0; i + 1 < u16.size() && in.size() < 128; i += 2)
        in.push_back(
            static_cast<char16_t>(static_cast<uint8_t>(u16[i]) | static_cast<uint8_t>(u16[i + 1]) << 8));
    return in;
}

// Half-width Shift_JIS katakana bytes as full-width wide text.
std::wstring fullWidthReading(const std::string& sjis) {
    const std::u16string in = sjisUnits(sjis);
    // Zeroed and larger than the 128 units that can be converted, so the loop below meets a zero.
    char16_t out[257] = {};
    convertDBC2SBC(in.c_str(), out);
    std::wstring text;
    for (const char16_t* p = out; *p != 0; ++p)
        text.push_back(static_cast<wchar_t>(*p));
    return text;
}

// Allocated with calloc because callers of the exported functions release the strings with free();
// null when memory runs out.
wchar_t* duplicate(const std::wstring& text) {
    auto* out = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
    if (out != nullptr) std::wmemcpy(out, text.c_str(), text.size());
    return out;
}

} // namespace

extern "C" {

uint16_t ctlSj2Jis(uint16_t code) {
    return jpname::sjisToJis(code);
}

uint16_t ctlSj2Hmk(uint16_t code) {
    return jpname::sjisToHmk(code);
}

uint8_t slcetoa(uint8_t byte, int tableType) {
    if (tableType == 0x500) return jpname::kReadingToJis[byte];
    if (tableType == 0x400 || tableType == 0x600) {
        // EBCDIC letters and digits to ASCII, lower-case letters included.
        if (byte >= 0x81 && byte <= 0x89) return static_cast<uint8_t>('a' + byte - 0x81);
        // The alphabet lies in three separate runs in EBCDIC, so each needs its own base: 0xC8 is
        // 'A' + 7, 'H', while 'S' starts at 0xE2. Bytes between the runs end as 0xFF.
        if (byte >= 0x91 && byte <= 0x99) return static_cast<uint8_t>('j' + byte - 0x91);
        if (byte >= 0xA2 && byte <= 0xA9) return static_cast<uint8_t>('s' + byte - 0xA2);
        if (byte >= 0xC1 && byte <= 0xC9) return static_cast<uint8_t>('A' + byte - 0xC1);
        if (byte >= 0xD1 && byte <= 0xD9) return static_cast<uint8_t>('J' + byte - 0xD1);
        if (byte >= 0xE2 && byte <= 0xE9) return static_cast<uint8_t>('S' + byte - 0xE2);
        if (byte >= 0xF0 && byte <= 0xF9) return static_cast<uint8_t>('0' + byte - 0xF0);
        return byte == 0x40 ? ' ' : 0xFF;
    }
    return 0xFF;
}

int acnam_init() {
    // A repeated call reopens the dictionary; if that fails, none is left open.
    acnam_end();
    std::unique_ptr<Dictionary> d(new (std::nothrow) Dictionary);
    if (!d) return -2;
    std::string folder = qv::paths::resourceDir("NMlibJpNam");
    const std::string path =
        folder.empty() ? "M7BDIDCN.DIC" : folder + (folder.back() == '/' ? "" : "/") + "M7BDIDCN.DIC";
    d->file = std::fopen(path.c_str(), "rb");
    if (d->file == nullptr) return -1;
    struct stat st {};
    // When fstat fails, the size stays 0 and the first readAt rejects the file.
    fstat(fileno(d->file), &st);
    d->size = static_cast<uint64_t>(st.st_size);
    unsigned char header[jpname::kHeaderSize];
    std::unique_ptr<unsigned char[]> index(new (std::nothrow) unsigned char[jpname::kKanjiIndexSize]);
    if (!index || !readAt(*d, 0, header, sizeof(header)) || header[16] != 1 ||
        !readAt(*d, jpname::kKanjiHeadAt, d->kanjiHead, sizeof(d->kanjiHead)) ||
        !readAt(*d, jpname::kKanjiIndexAt, index.get(), jpname::kKanjiIndexSize)) {
        // Dictionary has no destructor that closes the stream, so releasing the memory alone would
        // leak it.
        std::fclose(d->file);
        return -1;
    }
    // The index is stored row by row with 12 four-byte cells each: row 2, column 3 starts at byte
    // (2 * 12 + 3) * 4 = 108.
    for (size_t r = 0; r < jpname::kKanjiIndexRows; ++r)
        for (size_t c = 0; c < 12; ++c)
            d->kanjiIndex[r][c] = fnotop(index.get() + (r * 12 + c) * 4);
    g_dictionary = d.release();
    return 0;
}

int acnam_end() {
    if (g_dictionary != nullptr) {
        if (g_dictionary->file != nullptr) std::fclose(g_dictionary->file);
        delete g_dictionary;
        g_dictionary = nullptr;
    }
    return 0;
}

int initLibrary() {
    return acnam_init();
}

int freeLibrary() {
    return acnam_end();
}

int acnam_getyomi(const char* text, int kind, char* reading) {
    if (reading == nullptr) return 1;
    // Cleared before any test, so the buffer holds an empty string on every return of 1 that
    // follows.
    std::memset(reading, 0, 15);
    if (text == nullptr || g_dictionary == nullptr) return 1;
    const Dictionary& d = *g_dictionary;
    const std::string key = jpname::keyOf(text);
    const int column = jpname::indexColumn(kind, key.size());
    if (column < 0 || key.empty()) return 1;
    // Keys whose first byte is not among the heads share the last row.
    size_t row = jpname::kKanjiIndexRows - 1;
    for (size_t i = 0; i < jpname::kKanjiHeadSize; ++i)
        if (d.kanjiHead[i] == static_cast<uint8_t>(key[0])) {
            row = i;
            break;
        }
    const uint32_t offset = d.kanjiIndex[row][column];
    // Zero marks a cell without a list.
    if (offset == 0) return 1;
    unsigned char listHeader[16];
    // This seek also places the stream at the first record, which the sequential reads below
    // depend on.
    if (!readAt(d, offset, listHeader, sizeof(listHeader))) return 1;
    const unsigned count = listHeader[2] << 8 | listHeader[3];
    uint64_t at = uint64_t{offset} + 16;
    const bool lengthByte = jpname::columnHasLengthByte(column);
    std::string body;
    for (unsigned n = 0; n < count; ++n) {
        unsigned char length[2];
        if (!readNext(d, at, length, 2)) return 1;
        body.resize(length[0] << 8 | length[1]);
        // The body is read even when the record will not match, because skipping it would leave
        // the stream out of step with the running offset.
        if (!readNext(d, at + 2, body.data(), body.size())) return 1;
        at += 2 + body.size();
        size_t p = 0;
        size_t keyLength = key.size();
        if (lengthByte) {
            // In these columns keys of several lengths share a list, so the stored length must be
            // equal; otherwise a short key would match the beginning of a longer one.
            if (body.empty() || static_cast<uint8_t>(body[0]) != key.size()) continue;
            p = 1;
        }
        if (body.size() < p + keyLength || body.compare(p, keyLength, key) != 0) continue;
        p += keyLength;
        // The first reading entry: R, then n, an attribute and n - 1 reading bytes.
        if (p >= body.size() || body[p] == 0 || p + 2 >= body.size()) return 1;
        const size_t entry = static_cast<uint8_t>(body[p + 1]);
        // The length counts the attribute byte, so 0 is invalid and would wrap in the subtraction
        // below. As with the other bad entries, the search ends here instead of trying later
        // records.
        if (entry == 0) return 1;
        // With a length of 5, the four bytes from p + 3 on are taken, or fewer if the body ends
        // earlier. The test above guarantees at least p + 3 bytes, so the difference cannot go
        // negative.
        const size_t bytes = std::min(entry - 1, body.size() - (p + 3));
        // Stopping at 14 keeps the last byte of the buffer as the terminating zero.
        for (size_t i = 0; i < bytes && i < 14; ++i) {
            const uint8_t c = jpname::kReadingToJis[static_cast<uint8_t>(body[p + 3 + i])];
            reading[i] = static_cast<char>(c == 0xFF ? '?' : c);
        }
        return 0;
    }
    return 1;
}

int searchNameYomi(const wchar_t* name, wchar_t** reading, wchar_t** family, wchar_t** given) {
    if (name == nullptr || reading == nullptr || family == nullptr || given == nullptr) return -1;
    *reading = *family = *given = nullptr;
    std::wstring text(name, wcsnlen(name, 128));
    std::wstring compact;
    for (wchar_t c : text)
        if (c != L' ') compact.push_back(c);
    // The longest family part is tried first: four characters are split 3 + 1, 2 + 2, then 1 + 3,
    // and the first split with both readings wins. Names of fewer than two characters never enter
    // the loop.
    for (size_t f = compact.size() > 0 ? compact.size() - 1 : 0; f >= 1; --f) {
        const std::wstring familyPart = compact.substr(0, f), givenPart = compact.substr(f);
        const std::string familySjis = toSjis(familyPart), givenSjis = toSjis(givenPart);
        // An empty conversion means the part has no Shift_JIS form, so only this split is given
        // up.
        if (familySjis.empty() || familySjis.size() > 127 || givenSjis.empty() || givenSjis.size() > 127)
            continue;
        char familyReading[15], givenReading[15];
        if (acnam_getyomi(familySjis.c_str(), 0, familyReading) != 0) continue;
        if (acnam_getyomi(givenSjis.c_str(), 1, givenReading) != 0) continue;
        *reading = duplicate(fullWidthReading(std::string(familyReading) + " " + givenReading));
        *family = duplicate(familyPart);
        *given = duplicate(givenPart);
        return 0;
    }
    return -1;
}

int get_yomilist(const wchar_t* name, wchar_t** reading) {
    if (name == nullptr || reading == nullptr) return -1;
    *reading = nullptr;
    const std::wstring text = name;
    const size_t space = text.find(L' ');
    // Without a space, find returns the largest size_t, so the minimum takes up to 127 characters
    // as the family part and the given part stays empty.
    const std::wstring familyPart = text.substr(0, std::min<size_t>(space, 127));
    const std::wstring givenPart = space == std::wstring::npos ? std::wstring() : text.substr(space + 1, 127);
    auto lookUp = [](const std::wstring& part, int kind, std::string& out) {
        const std::string sjis = toSjis(part);
        char found[15];
        if (sjis.empty() || sjis.size() > 127 || acnam_getyomi(sjis.c_str(), kind, found) != 0) return false;
        out = found;
        return true;
    };
    std::string familyReading, givenReading;
    const bool family = lookUp(familyPart, 0, familyReading);
    const bool given = lookUp(givenPart, 1, givenReading);
    if (!family && !given) return -1;
    // The space is kept even when one side is empty, so a lone given reading starts with a space.
    // The units are decoded but not widened, which keeps the reading half-width.
    const std::u16string units = sjisUnits(familyReading + " " + givenReading);
    *reading = duplicate(std::wstring(units.begin(), units.end()));
    return *reading != nullptr ? 0 : -1;
}

int DealWithName(NMCN_CARD* card) {
    if (card == nullptr) return -1;
    constexpr size_t kField = 128;
    std::wstring name;
    // The area need not hold a zero within the first 128 units, so the count bounds the read as
    // well.
    for (size_t i = 0; i < kField && card->name[i] != 0; ++i)
        name.push_back(static_cast<wchar_t>(card->name[i]));
    wchar_t *reading = nullptr, *family = nullptr, *given = nullptr;
    const int result = searchNameYomi(name.c_str(), &reading, &family, &given);
    if (result == 0) {
        auto write = [](char16_t* area, size_t size, const std::wstring& text) {
            // Clearing the whole area removes the tail of a longer old text. At most 128 of the
            // 132 units are then filled, which leaves at least four zeros as the end.
            std::memset(area, 0, size * sizeof(char16_t));
            for (size_t i = 0; i < kField && i < text.size(); ++i)
                area[i] = static_cast<char16_t>(text[i]);
        };
        // The card is written only after success; a name without a reading leaves it unchanged.
        write(card->nameReading, sizeof(card->nameReading) / sizeof(char16_t), reading);
        write(card->name, sizeof(card->name) / sizeof(char16_t), std::wstring(family) + L" " + given);
    }
    // searchNameYomi sets all three pointers to null before it searches, so these calls are valid
    // after a failure too.
    std::free(reading);
    std::free(family);
    std::free(given);
    return result == 0 ? 0 : -1;
}

int convertDBC2SBC(const char16_t* in, char16_t* out) {
    return widenKatakana(in, out, 128);
}

} // extern "C"
