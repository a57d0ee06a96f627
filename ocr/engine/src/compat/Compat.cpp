// Folders, fixed answers, rectangles, path splitting and Shift JIS classes of the compatibility layer.
#include "glyphread/Compat.h"

#include "codes/HalfFull.h"
#include "compat/ShiftJis.h"

#include <cstring>
#include <ctime>
#include <iterator>

namespace {

// Includes the terminator, so a stored folder holds at most 259 characters.
constexpr size_t kFolderSize = 260;
char gLibFolder[kFolderSize];
char gDataFolder[kFolderSize];
char gTempFolder[kFolderSize];

// Emptying the buffer first lets strncat do a bounded copy that is terminated even when the source
// is cut off. A null source leaves an empty string.
void copyFolder(char* dst, const char* src) {
    dst[0] = '\0';
    if (!src) return;
    std::strncat(dst, src, kFolderSize - 1);
}

// Full-width code page 932 forms of ASCII 0x20..0x7E (JIS X 0201 Roman: 0x5C is the yen sign,
// 0x7E the overline).
constexpr uint16_t kFullWidthAscii[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
    0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
    0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x818F, 0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150};

// Full-width forms of the half-width katakana 0xA1..0xDF.
constexpr uint16_t kFullWidthKana[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385,
    0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352,
    0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384,
    0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};

bool isLeadByte(unsigned char c) {
    return glyphread::compat::isShiftJisLeadByte(c);
}

// Looks at the low byte only, so it takes a whole two-byte code as well as a single byte. 0x7F
// lies between the two ranges and is not a valid second byte.
bool isTrailByte(unsigned int code) {
    unsigned int t = code & 0xFF;
    return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC);
}

} // namespace

namespace glyphread::compat {

// The gap from 0xA0 to 0xDF matters: the half-width katakana 0xA1..0xDF are single bytes and must
// not swallow the byte after them.
bool isShiftJisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace glyphread::compat

extern "C" {

// Replaces all three folders at once; a null argument empties its folder. The getters return the
// static buffers themselves, so a later call changes the text behind pointers handed out earlier.
// No lock is taken here.
void SetSpecialFolders(const char* libFolder, const char* dataFolder, const char* tempFolder) {
    copyFolder(gLibFolder, libFolder);
    copyFolder(gDataFolder, dataFolder);
    copyFolder(gTempFolder, tempFolder);
}
const char* GetLibFolder(void) {
    return gLibFolder;
}
const char* GetDataFolder(void) {
    return gDataFolder;
}
const char* GetTempFolder(void) {
    return gTempFolder;
}

DWORD GetCurrentProcessId(void) {
    return 0;
}
DWORD GetCurrentThreadId(void) {
    return 0;
}
DWORD GetLastError(void) {
    return 0;
}
BOOL IsBadStringPtr(const char*, size_t) {
    return 0;
}
BOOL IsBadReadPtr(const void*, size_t) {
    return 0;
}
BOOL IsBadWritePtr(void*, size_t) {
    return 0;
}
// Answers 0 even for real lead bytes such as 0x81; code that must split Shift JIS text uses
// isShiftJisLeadByte.
BOOL IsDBCSLeadByte(BYTE) {
    return 0;
}
// Narrows a full-width code to its single byte, the reverse of _mbbtombc. For example 0x824F
// stands at index 16 of the ASCII table and gives 0x30, the digit 0.
unsigned int _mbctombb(unsigned int c) {
    // Single bytes are already narrow, and larger values would lose bits in the 16-bit cast below,
    // so both return unchanged.
    if (c < 0x100 || c > 0xFFFF) return c;
    const auto code = static_cast<uint16_t>(c);
    // The code tables' full-to-half conversions, each taken only where _mbbtombc widens the result
    // back to the same code; the few forms those tables narrow differently (the full-width space,
    // circumflex, grave and overline) are found in _mbbtombc's own rows.
    using Narrow = uint16_t (*)(uint16_t);
    constexpr Narrow kNarrow[] = {zcdtohcd_num, zcdtohcd_alph_upper, zcdtohcd_alph_lower, zcdtohcd_symbol,
                                  zcdtohcd_katakana};
    for (Narrow narrow : kNarrow) {
        const uint16_t half = narrow(code);
        // The round trip rejects a table answer that _mbbtombc would widen to a different code,
        // which keeps the two functions inverse to each other.
        if (half != 0 && half < 0x100 && _mbbtombc(half) == c) return half;
    }
    for (unsigned int i = 0; i < std::size(kFullWidthAscii); ++i)
        if (kFullWidthAscii[i] == code) return 0x20 + i;
    for (unsigned int i = 0; i < std::size(kFullWidthKana); ++i)
        if (kFullWidthKana[i] == code) return 0xA1 + i;
    // A code without a single-byte form comes back unchanged, so a result of 0x100 or more means
    // nothing was narrowed.
    return c;
}
BYTE _BitScanReverse(DWORD*, DWORD) {
    return 0;
}
DWORD _byteswap_ulong(DWORD) {
    return 0;
}
int SetDIBits(HDC, HBITMAP, UINT, UINT, const void*, const BITMAPINFO*, UINT) {
    return 0;
}
// Returns the same non-null constant each time. No context is allocated, so the value must not be
// dereferenced and DeleteDC has nothing to release.
HDC CreateCompatibleDC(HDC) {
    return reinterpret_cast<HDC>(static_cast<intptr_t>(0x12345678));
}
BOOL DeleteDC(HDC) {
    return 1;
}
DWORD GetTickCount(void) {
    return static_cast<DWORD>(std::clock());
}
int isSSE2Available(void) {
    return 0;
}

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
    return 1;
}

BOOL SetRectEmpty(RECT* r) {
    return SetRect(r, 0, 0, 0, 0);
}

// Empty means all four sides are zero, the state SetRectEmpty leaves. A rectangle with left =
// right = 5 does not count as empty.
BOOL IsRectEmpty(const RECT* r) {
    return r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL OffsetRect(RECT* r, int dx, int dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return 1;
}

// Sides are inclusive, so rectangles that merely touch do intersect: a right side of 10 against a
// left side of 10 gives an overlap with left = right = 10.
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (a->left <= b->right && a->top <= b->bottom && a->right >= b->left && a->bottom >= b->top) {
        // Built in a local so that out may be the same rectangle as a or b.
        RECT r;
        r.left = a->left > b->left ? a->left : b->left;
        r.top = a->top > b->top ? a->top : b->top;
        r.right = a->right < b->right ? a->right : b->right;
        r.bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
        *out = r;
        return 1;
    }
    SetRectEmpty(out);
    return 0;
}

// The folder keeps its trailing slash and the extension its dot: "/a/b.c/d.tar.gz" splits into
// "/a/b.c/", "d.tar" and ".gz". Each output may be null, and those given must be large enough
// because no sizes are passed. The drive buffer is never written, and a null path leaves every
// output untouched.
void _splitpath(const char* path, char*, char* folder, char* name, char* extension) {
    if (!path) return;
    const char* slash = std::strrchr(path, '/');
    const char* rest = slash ? slash + 1 : path;
    if (folder) {
        size_t n = static_cast<size_t>(rest - path);
        std::memcpy(folder, path, n);
        folder[n] = '\0';
    }
    // Searching after the last slash keeps a dot in a folder name from being taken for the
    // extension.
    const char* dot = std::strrchr(rest, '.');
    const char* nameEnd = dot ? dot : rest + std::strlen(rest);
    if (name) {
        size_t n = static_cast<size_t>(nameEnd - rest);
        std::memcpy(name, rest, n);
        name[n] = '\0';
    }
    if (extension) std::strcpy(extension, dot ? dot : "");
}

// Packs Shift JIS bytes into 16-bit codes without converting to Unicode: 0x82 0xA0 0x41 becomes
// 0x82A0, 0x0041 and returns 2. max limits the bytes read as well as the codes written, and a null
// out only counts.
size_t _mbstowcs(uint16_t* out, const char* bytes, size_t max) {
    if (!bytes) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    size_t codes = 0;
    while (i < max && b[i] != 0) {
        uint16_t code = b[i];
        // A lead byte that is last before the limit or the terminator has no partner and is stored
        // as a code of its own.
        if (isLeadByte(b[i]) && i + 1 < max && b[i + 1] != 0) {
            code = static_cast<uint16_t>((b[i] << 8) | b[i + 1]);
            i += 2;
        } else {
            i += 1;
        }
        if (out) out[codes] = code;
        ++codes;
    }
    // The terminator is written only if there is room; when codes reaches max the output is
    // unterminated.
    if (out && codes < max) out[codes] = 0;
    return codes;
}

// Undoes the packing of _mbstowcs, high byte first, and returns the number of bytes written. No
// terminator is added.
int _wctomb(char* out, uint16_t code) {
    if (!out) return 0;
    if (code >= 256) {
        out[0] = static_cast<char>(code >> 8);
        out[1] = static_cast<char>(code & 0xFF);
        return 2;
    }
    out[0] = static_cast<char>(code);
    return 1;
}

// Both tables are indexed by distance from their first character: 0x41 is entry 33 and gives
// 0x8260. Codes outside the two ranges return unchanged.
unsigned int _mbbtombc(unsigned int c) {
    if (c >= 0x20 && c <= 0x7E) return kFullWidthAscii[c - 0x20];
    if (c >= 0xA1 && c <= 0xDF) return kFullWidthKana[c - 0xA1];
    return c;
}

// First-level kanji. The trail test is needed because the numeric range also spans impossible
// codes such as 0x8900.
int _ismbcl1(unsigned int code) {
    return code >= 0x889F && code <= 0x9872 && isTrailByte(code);
}

// Second-level kanji, split around the single-byte katakana lead values. The trail test trims the
// loose limits: the first range really ends at 0x9FFC and the second starts at 0xE040.
int _ismbcl2(unsigned int code) {
    return ((code >= 0x989F && code <= 0xA03F) || (code >= 0xDFFD && code <= 0xEAA4)) && isTrailByte(code);
}

int _ismbchira(unsigned int code) {
    return code >= 0x829F && code <= 0x82F1;
}

// 0x837F is excluded because 0x7F cannot be a second byte; the hiragana range has no such hole.
int _ismbckata(unsigned int code) {
    return code >= 0x8340 && code <= 0x8396 && code != 0x837F;
}

// Both results are non-zero but differ, so a caller can tell an ASCII digit (4) from a full-width
// one (1).
int _ismbcdigit(unsigned int code) {
    if (code >= '0' && code <= '9') return 4;
    if (code >= 0x824F && code <= 0x8258) return 1;
    return 0;
}

} // extern "C"
