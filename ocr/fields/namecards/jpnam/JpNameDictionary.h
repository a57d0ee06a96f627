// The name dictionary M7BDIDCN.DIC of the Japanese name library: its layout, the HMK key code of a
// Shift_JIS character and the single-byte katakana code of its readings. Shared by the library, its
// generator and the tests that write small dictionaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace jpname {

constexpr size_t kHeaderSize = 32, kKanaHeadSize = 48, kKanaIndexSize = 46 * 12 * 4, kKanjiHeadSize = 192,
                 kKanjiIndexRows = 193, kKanjiIndexSize = kKanjiIndexRows * 12 * 4;
constexpr size_t kKanaHeadAt = kHeaderSize, kKanaIndexAt = kKanaHeadAt + kKanaHeadSize,
                 kKanjiHeadAt = kKanaIndexAt + kKanaIndexSize, kKanjiIndexAt = kKanjiHeadAt + kKanjiHeadSize,
                 kListsAt = kKanjiIndexAt + kKanjiIndexSize;

// The reading code (EBCDIC-based single-byte katakana) to JIS X 0201; 0xFF: no character.
inline const uint8_t kReadingToJis[256] = {
    0x00, 0x01, 0x02, 0x03, 0xFF, 0x09, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0xFF, 0x0A, 0x08, 0xFF, 0x18, 0x19, 0xFF, 0xFF, 0x1C, 0x1D, 0x1E, 0x1F,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x17, 0x1B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x06, 0x07,
    0xFF, 0xFF, 0x16, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x14, 0x15, 0xFF, 0x1A,
    0x20, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0x5B, 0x2E, 0x3C, 0x28, 0x2B, 0x7C,
    0x26, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xFF, 0xB0, 0xFF, 0x21, 0x5C, 0x2A, 0x29, 0x3B, 0x5E,
    0x2D, 0x2F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5D, 0x2C, 0x25, 0x5F, 0x3E, 0x3F,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22,
    0xFF, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xFF, 0xBB, 0xBC, 0xBD, 0xBE,
    0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xFF, 0xFF, 0xCA, 0xCB, 0xCC,
    0xFF, 0x7E, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xFF, 0xD6, 0xD7, 0xD8, 0xD9,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0x24, 0xFF, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};

// Shift_JIS to JIS X 0208, the standard rule.
inline uint16_t sjisToJis(uint16_t s) {
    unsigned lead = s >> 8, trail = s & 0xFF;
    lead -= lead >= 0xE0 ? 0xB0 : 0x70;
    lead <<= 1;
    if (trail >= 0x9F) {
        trail -= 0x7E;
    } else {
        --lead;
        trail -= trail >= 0x80 ? 0x20 : 0x1F;
    }
    return static_cast<uint16_t>(lead << 8 | trail);
}

// Characters beyond JIS X 0208 and corrections of the JIS-derived code, sorted by their first code.
// Beside the user-area rows, the IBM extension kanji that names are written with in place of a JIS X
// 0208 kanji (髙 for 高, 﨑 for 崎, ...) have codes of their own, so that such a name has a key apart from
// the invalid character's.
inline const std::pair<uint16_t, uint16_t> kExtensionRows[] = {
    {0xF04D, 0x41A6}, {0xF051, 0x60EA}, {0xFA66, 0x7E21}, {0xFA9D, 0x7E22}, {0xFAAA, 0x7E23},
    {0xFAB1, 0x7E24}, {0xFABA, 0x7E25}, {0xFAE5, 0x7E26}, {0xFB43, 0x7E27}, {0xFB4D, 0x7E28},
    {0xFB50, 0x7E29}, {0xFBF2, 0x7E2A}, {0xFBFC, 0x7E2B}, {0xFC4B, 0x6FD6}};

// The IBM extension kanji of those rows and the JIS X 0208 kanji each stands for in names.
inline const std::pair<char32_t, char32_t> kNameVariants[] = {
    {U'\u66FB', U'\u6607'}, // 曻 昇
    {U'\u589E', U'\u5897'}, // 增 増
    {U'\u5BEC', U'\u5BDB'}, // 寬 寛
    {U'\uFA11', U'\u5D0E'}, // 﨑 崎
    {U'\u5FB7', U'\u5FB3'}, // 德 徳
    {U'\u6801', U'\u67F3'}, // 栁 柳
    {U'\u6DF8', U'\u6E05'}, // 淸 清
    {U'\u6FF5', U'\u6FF1'}, // 濵 濱
    {U'\u7028', U'\u702C'}, // 瀨 瀬
    {U'\u9751', U'\u9752'}, // 靑 青
    {U'\u9AD9', U'\u9AD8'}, // 髙 高
};
inline const std::pair<uint16_t, uint16_t> kCorrectionRows[] = {
    {0x2121, 0x4040}, {0x223A, 0x7FD0}, {0x224C, 0x76A7}, {0x3646, 0x47C8}, {0x7424, 0xE0F6}};

// The HMK code of a Shift_JIS character; 0xFF00 for an invalid one.
inline uint16_t sjisToHmk(uint16_t s) {
    if (s >= 0xF04D && s <= 0xFC4B) {
        for (const auto& [sjis, hmk] : kExtensionRows)
            if (sjis == s) return hmk;
    }
    const unsigned trail = s & 0xFF;
    if (!((s >= 0x8140 && s <= 0x9FFF) || (s >= 0xE000 && s <= 0xEAC0)) || trail < 0x40 || trail > 0xFE)
        return 0xFF00;
    const uint16_t j = sjisToJis(s);
    size_t low = 0, high = sizeof(kCorrectionRows) / sizeof(kCorrectionRows[0]);
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (kCorrectionRows[mid].first < j)
            low = mid + 1;
        else
            high = mid;
    }
    if (low < sizeof(kCorrectionRows) / sizeof(kCorrectionRows[0]) && kCorrectionRows[low].first == j) {
        const uint16_t h = kCorrectionRows[low].second;
        if (h >= 0x7F01 || h == 0x4040 || h == 0x47C8 || h == 0x54C4 || h == 0x59A2 || h == 0x70EB ||
            h == 0x70FC)
            return h;
    }
    return static_cast<uint16_t>(j + 0x8080);
}

// The key of Shift_JIS text: two HMK bytes per character, at most 30 characters.
inline std::string keyOf(const std::string& sjis) {
    std::string key;
    for (size_t i = 0; i + 1 < sjis.size() && key.size() < 60; i += 2) {
        const uint16_t h = sjisToHmk(
            static_cast<uint16_t>(static_cast<uint8_t>(sjis[i]) << 8 | static_cast<uint8_t>(sjis[i + 1])));
        key.push_back(static_cast<char>(h >> 8));
        key.push_back(static_cast<char>(h & 0xFF));
    }
    return key;
}

// The index column of a kind (0 family, 1 given name) and key length; -1 for none.
inline int indexColumn(int kind, size_t keyLength) {
    if (kind == 2) return 8;
    if ((kind != 0 && kind != 1) || keyLength == 0) return -1;
    const int base = kind * 4;
    return keyLength == 2 ? base : keyLength == 4 ? base + 1 : keyLength == 6 ? base + 2 : base + 3;
}

inline bool columnHasLengthByte(int column) {
    return column == 3 || column == 7 || column == 8;
}

// A dictionary of family (kind 0) and given (kind 1) names: key text (HMK bytes) to JIS X 0201 reading.
struct Entry {
    int kind;
    std::string key, reading;
};

inline void putBE(std::string& out, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[at + i] = static_cast<char>((v >> (8 * (bytes - 1 - i))) & 0xFF);
}

// The bytes of a dictionary holding the entries (readings as JIS X 0201 half-width bytes).
inline std::string dictionaryBytes(const std::vector<Entry>& entries, uint8_t headerByte = 1) {
    uint8_t toReading[256];
    for (int i = 0; i < 256; ++i)
        toReading[i] = 0xFF;
    for (int c = 255; c >= 0; --c)
        if (kReadingToJis[c] != 0xFF) toReading[kReadingToJis[c]] = static_cast<uint8_t>(c);
    std::string out(kListsAt, '\0');
    out[16] = static_cast<char>(headerByte);
    // Head table: the distinct first key bytes in order of appearance (at most 192).
    std::vector<uint8_t> heads;
    std::map<std::pair<int, int>, std::vector<const Entry*>> lists; // (row, column) -> entries
    for (const Entry& e : entries) {
        const int column = indexColumn(e.kind, e.key.size());
        if (column < 0) continue;
        const auto first = static_cast<uint8_t>(e.key[0]);
        int row = -1;
        for (size_t i = 0; i < heads.size(); ++i)
            if (heads[i] == first) row = static_cast<int>(i);
        if (row < 0 && heads.size() < kKanjiHeadSize) {
            heads.push_back(first);
            row = static_cast<int>(heads.size() - 1);
        }
        if (row < 0) row = static_cast<int>(kKanjiIndexRows - 1);
        lists[{row, column}].push_back(&e);
    }
    // Unused head slots hold a byte no key starts with.
    for (size_t i = 0; i < kKanjiHeadSize; ++i)
        out[kKanjiHeadAt + i] = static_cast<char>(i < heads.size() ? heads[i] : 0xFF);
    for (const auto& [place, list] : lists) {
        putBE(out, kKanjiIndexAt + (place.first * 12 + place.second) * 4, static_cast<uint32_t>(out.size()),
              4);
        std::string header(16, '\0');
        putBE(header, 2, static_cast<uint32_t>(list.size()), 2);
        out += header;
        for (const Entry* e : list) {
            std::string body;
            if (columnHasLengthByte(place.second)) body.push_back(static_cast<char>(e->key.size()));
            body += e->key;
            body.push_back(1);
            body.push_back(static_cast<char>(e->reading.size() + 1));
            body.push_back(0);
            for (char c : e->reading)
                body.push_back(static_cast<char>(toReading[static_cast<uint8_t>(c)]));
            std::string length(2, '\0');
            putBE(length, 0, static_cast<uint32_t>(body.size()), 2);
            out += length + body;
        }
    }
    return out;
}

} // namespace jpname
