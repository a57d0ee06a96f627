// Symbol tables and the multibyte forms of the title extractor's language checks.
#include "ExtractTitle.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

namespace {

const wchar_t kAllSymbolTable[] =
    L"!\"#$%&'()*+,-./:;<=>?@[]^_`{|}\u00A5\u203E\uFF61\uFF62\uFF63\uFF64\uFF65"
    L"、。，．・：；？！゛゜´｀¨＾￣＿ヽヾゝゞ〃仝々〆〇ー―‐／＼〜‖｜…‥‘’“”（）〔〕［］｛｝〈〉《》「」『』【"
    L"】"
    L"＋−±×÷＝≠＜＞≦≧∞∴♂♀°′″℃￥＄¢£％＃＆＊＠§☆★○●◎◇◆□■△▲▽▼※〒→←↑↓〓∈∋⊆⊇⊂⊃∪∩∧∨¬⇒⇔∀∃∠⊥⌒∂∇≡≒≪≫√∽∝∵∫∬"
    L"Å‰♯♭♪†‡¶◯"
    L"─│┌┐┘└├┬┤┴┼━┃┏┓┛┗┣┳┫┻╋┠┯┨┷┿┝┰┥┸╂";
const wchar_t kAllSymbolTableCustom[] = L"\u00BB\u00AB";
const wchar_t kRejectSymbolTable[] =
    L"!\"#$%&'*+,-./:;<=>?\\_`{|}~\u00A5\u2019\u201A\u201B\u201C\u201D\u201E\u201F"
    L"\u2032\u2033\u2034\u2035\u2036\u2037";

bool inTable(const wchar_t* table, wchar_t c) {
    return c != 0 && std::wcschr(table, c) != nullptr;
}

bool isGreekOrCyrillic(wchar_t c) {
    return (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) || (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) ||
           (c >= 0x0410 && c <= 0x044F) || c == 0x0401 || c == 0x0451;
}

} // namespace

bool isAllSymbol(wchar_t c) {
    return inTable(kAllSymbolTable, c) || isGreekOrCyrillic(c);
}

bool isAllSymbolCustom(wchar_t c) {
    return isAllSymbol(c) || inTable(kAllSymbolTableCustom, c);
}

bool isRejectSymbol(wchar_t /*c*/) {
    return false;
}

bool isRejectSymbolForCJK(wchar_t c) {
    return inTable(kRejectSymbolTable, c);
}

bool isTitleSpace(wchar_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x2001 || c == 0x2003 || c == 0x3000;
}

int getcodepage(int languageId) {
    return languageId == 11 ? 949 : 932;
}

int wcs2mbs(char* target, const wchar_t* source, size_t limit) {
    if (target == nullptr || source == nullptr || limit == 0) return -1;
    target[0] = '\0';
    iconv_t cd = iconv_open(getcodepage(g_wLangID) == 949 ? "CP949" : "CP932", "WCHAR_T");
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    size_t written = 0;
    // One character at a time, so that a character that does not fit is left out whole. A character
    // the code page lacks becomes "?", as the platform's conversion writes it: the text keeps its pairs.
    for (const wchar_t* p = source; *p != 0; ++p) {
        char piece[8];
        char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(p));
        size_t inLeft = sizeof(wchar_t);
        char* out = piece;
        size_t outLeft = sizeof(piece);
        size_t n = 1;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            piece[0] = '?';
        } else {
            n = sizeof(piece) - outLeft;
        }
        if (written + n + 1 > limit) break;
        std::memcpy(target + written, piece, n);
        written += n;
    }
    iconv_close(cd);
    target[written] = '\0';
    return static_cast<int>(written);
}

const char* CharNextExA(int codePage, const char* position) {
    if (position == nullptr || *position == '\0') return position;
    const auto lead = static_cast<unsigned char>(position[0]);
    const auto trail = static_cast<unsigned char>(position[1]); // the zero when the text ends here
    if (codePage == 932 && ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) &&
        ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC)))
        return position + 2;
    if (codePage == 949 && lead >= 0xA1 && lead <= 0xFE && trail >= 0xA1 && trail <= 0xFE)
        return position + 2;
    return position + 1;
}

uint16_t wideCharCode(wchar_t c, int codePage) {
    iconv_t cd = iconv_open(codePage == 949 ? "CP949" : "CP932", "WCHAR_T");
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    unsigned char out[4] = {};
    char* in = reinterpret_cast<char*>(&c);
    size_t inLeft = sizeof(c);
    char* o = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof(out);
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    const size_t n = sizeof(out) - outLeft;
    return !ok ? 0 : n == 2 ? static_cast<uint16_t>(out[0] << 8 | out[1]) : n == 1 ? out[0] : 0;
}

namespace {

// Full-width forms of the single bytes: ASCII 0x20 to 0x7E, then the half-width katakana 0xA1 to 0xDF
// with the number of forms (voiced and semi-voiced) that follow each full-width code.
struct WidthTables {
    unsigned int mbb[95] = {};
    unsigned int mbc[63] = {};
    int forms[63] = {};
    WidthTables() {
        // The backslash position holds the yen sign and the tilde the overline, as in Shift_JIS.
        for (int i = 0; i < 95; ++i)
            mbb[i] = wideCharCode(i == 0             ? L'\u3000'
                                  : i == '\\' - 0x20 ? L'\uFFE5'
                                  : i == '~' - 0x20  ? L'\uFFE3'
                                                     : static_cast<wchar_t>(0xFF00 + i),
                                  932);
        static const wchar_t kKana[] = L"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツ"
                                       L"テトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
        static const wchar_t kVoiced[] = L"カキクケコサシスセソタチツテト";
        static const wchar_t kHalfVoiced[] = L"ハヒフヘホ";
        for (int i = 0; i < 63; ++i) {
            mbc[i] = wideCharCode(kKana[i], 932);
            forms[i] = std::wcschr(kHalfVoiced, kKana[i]) != nullptr ? 3
                       : std::wcschr(kVoiced, kKana[i]) != nullptr   ? 2
                                                                     : 1;
        }
    }
};

const WidthTables& widthTables() {
    static const WidthTables tables;
    return tables;
}

} // namespace

unsigned int _mbbtombc(unsigned int code) {
    return mbbtombcOfCodePage(getcodepage(g_wLangID), code);
}

unsigned int _mbctombb(unsigned int code) {
    return mbctombbOfCodePage(getcodepage(g_wLangID), code);
}

unsigned int mbbtombcOfCodePage(int codePage, unsigned int code) {
    if (codePage != 932) return code;
    const WidthTables& t = widthTables();
    if (code >= 0x20 && code <= 0x7E && t.mbb[code - 0x20] != 0) return t.mbb[code - 0x20];
    if (code >= 0xA1 && code <= 0xDF && t.mbc[code - 0xA1] != 0) return t.mbc[code - 0xA1];
    return code;
}

unsigned int mbctombbOfCodePage(int codePage, unsigned int code) {
    if (codePage != 932) return code;
    const WidthTables& t = widthTables();
    for (int i = 0; i < 95; ++i)
        if (t.mbb[i] == code) return 0x20 + static_cast<unsigned int>(i);
    if (code <= 0x8396)
        for (int i = 0; i < 63; ++i)
            if (t.mbc[i] != 0 && code >= t.mbc[i] && code < t.mbc[i] + static_cast<unsigned int>(t.forms[i]))
                return 0xA1 + static_cast<unsigned int>(i);
    return code;
}

std::string wideToUtf8(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p) {
        const auto c = static_cast<uint32_t>(*p);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | c >> 6));
            out.push_back(static_cast<char>(0x80 | (c & 63)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | c >> 12));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 63)));
            out.push_back(static_cast<char>(0x80 | (c & 63)));
        } else {
            out.push_back(static_cast<char>(0xF0 | c >> 18));
            out.push_back(static_cast<char>(0x80 | (c >> 12 & 63)));
            out.push_back(static_cast<char>(0x80 | (c >> 6 & 63)));
            out.push_back(static_cast<char>(0x80 | (c & 63)));
        }
    }
    return out;
}
