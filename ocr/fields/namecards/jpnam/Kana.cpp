// Half-width katakana to full width, shared by the Japanese name and company libraries.
#include "Kana.h"

#include "JpNam.h"

namespace {

// Full-width katakana of U+FF61 to U+FF9F (in order), and the voiced and semi-voiced forms.
const char16_t kFullWidth[] = u"。『』、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニ"
                              u"ヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";

bool voicable(char16_t c) {
    return (c >= 0xFF76 && c <= 0xFF84) || (c >= 0xFF8A && c <= 0xFF8E);
}

} // namespace

extern "C" {

int ConvertJapChar2SBC(char16_t c, int mark, char16_t* out) {
    if (out == nullptr) return 1;
    if (mark == 1 && voicable(c)) {
        const char16_t plain = kFullWidth[c - 0xFF61];
        // The voiced form follows its plain letter; ウ has its own voiced form beyond the table.
        *out = static_cast<char16_t>(plain + 1);
        return 0;
    }
    if (mark == 2 && c >= 0xFF8A && c <= 0xFF8E) {
        *out = static_cast<char16_t>(kFullWidth[c - 0xFF61] + 2);
        return 0;
    }
    return 1;
}

int JapUnicode_DBC2SBC(char16_t c, char16_t* out) {
    if (out == nullptr) return 1;
    if (c >= 0xFF61 && c <= 0xFF9F) {
        *out = kFullWidth[c - 0xFF61];
        return 0;
    }
    if (c >= 0x21 && c <= 0x7E) {
        *out = static_cast<char16_t>(0xFF01 + (c - 0x21));
        return 0;
    }
    return 1;
}

} // extern "C"

int widenKatakana(const char16_t* in, char16_t* out, int limit) {
    if (in == nullptr || out == nullptr) return 0;
    int read = 0, written = 0;
    while (read < limit && in[read] != 0) {
        const char16_t c = in[read];
        if (c >= 0xFF61 && c <= 0xFF9F) {
            const char16_t next = read + 1 < limit ? in[read + 1] : 0;
            const int mark = next == 0xFF9E ? 1 : next == 0xFF9F ? 2 : 0;
            if (mark != 0 && ConvertJapChar2SBC(c, mark, &out[written]) == 0) {
                read += 2;
            } else {
                JapUnicode_DBC2SBC(c, &out[written]);
                ++read;
            }
        } else {
            out[written] = c;
            ++read;
        }
        ++written;
    }
    return read;
}
