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
    int rc = 0;
    // One character at a time, so that a character that does not fit is left out whole.
    for (const wchar_t* p = source; *p != 0; ++p) {
        char piece[8];
        char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(p));
        size_t inLeft = sizeof(wchar_t);
        char* out = piece;
        size_t outLeft = sizeof(piece);
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            rc = -1;
            break;
        }
        const size_t n = sizeof(piece) - outLeft;
        if (written + n + 1 > limit) break;
        std::memcpy(target + written, piece, n);
        written += n;
    }
    iconv_close(cd);
    target[written] = '\0';
    return rc == 0 ? static_cast<int>(written) : -1;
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
