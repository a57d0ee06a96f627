// UTF-8 of the 32-bit texts of the OCR records and back, for the wrapper family and the field
// libraries (which are Qt-free). Code points that are no Unicode scalar value, and bytes that start no
// well-formed UTF-8 sequence, become U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ocrhub {

// Converts between the records' 32-bit characters and UTF-8, one code point at a time, with no
// state shared between the two directions. Neither direction reports an error: what cannot be
// converted is replaced, and empty input gives empty output. In this direction U+20AC takes the
// three-byte branch and becomes E2 82 AC.
inline std::string WideToUtf8(std::wstring_view s) {
    std::string out;
    out.reserve(s.size());
    for (const wchar_t w : s) {
        uint32_t c = static_cast<uint32_t>(w);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::wstring Utf8ToWide(std::string_view s) {
    std::wstring out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<uint8_t>(s[i]);
        const int extra = b < 0x80           ? 0
                          : (b >> 5) == 0x6  ? 1
                          : (b >> 4) == 0xE  ? 2
                          : (b >> 3) == 0x1E ? 3
                                             : -1;
        uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // The whole sequence must lie inside the input before a continuation byte is read, so a
        // lead byte cut off by the end fails here.
        bool ok = extra >= 0 && i + size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<uint8_t>(s[i + size_t(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (n & 0x3F);
        }
        // The smallest code point that needs each length: C0 80 decodes to 0, below 0x80, and is
        // refused as overlong. When extra is -1, ok is already false and the table is not indexed.
        static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (ok && (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
        out += ok ? static_cast<wchar_t>(c) : L'\xFFFD';
        // A failure advances by one byte only, so E2 82 at the end gives two U+FFFD and a good
        // character after a broken one survives.
        i += ok ? size_t(extra) + 1 : 1;
    }
    return out;
}

} // namespace ocrhub
