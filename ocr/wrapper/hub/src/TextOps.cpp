// Text, path and platform operations: trimming and cutting wide strings, conversions, companion files
// beside the wrapper, the processor and the AI switches.
#include "Internal.h"

#include "qv/plist/Plist.h"

#include <dlfcn.h>
#include <iconv.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <memory>
#include <mutex>

namespace ocrhub {

namespace {

// Shared, writable answer of the trim functions for null or empty input. Callers must neither free
// it nor write to it, as a character stored here would show up in later empty answers.
wchar_t g_empty[1] = {0};

// Per-thread owner of the strings whose addresses KeepWide and KeepString hand out. A deque leaves
// its elements in place on push_back; a vector could move them and leave earlier pointers
// dangling.
struct ScopeStorage {
    int depth = 0;
    std::deque<std::wstring> wide;
    std::deque<std::string> narrow;
};
thread_local ScopeStorage t_storage;

// The lead byte gives the length and the first bits, and each following byte adds six. E3 81 82
// starts with 3, becomes 0xC1 and then 0x3042. On malformed input ok turns false and the text
// decoded so far comes back, so callers must check ok first.
std::u32string Utf8ToCodePoints(const std::string& s, bool* ok) {
    std::u32string out;
    *ok = true;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Zero means a byte that cannot start a character. The length test catches a sequence cut
        // off at the end before the loop below would read past the string.
        if (n == 0 || i + n > s.size()) {
            *ok = false;
            return out;
        }
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                *ok = false;
                return out;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        out += cp;
        i += size_t(n);
    }
    return out;
}

} // namespace

// Scopes nest on a thread: the outermost one begins the language call, inner ones just raise the
// depth.
CallScope::CallScope() {
    if (t_storage.depth++ == 0) BeginLanguageCall();
}

// When the outermost scope ends, every kept string of this thread is dropped, so a pointer from
// KeepWide or KeepString must be copied if it is needed longer.
CallScope::~CallScope() {
    if (--t_storage.depth == 0) {
        t_storage.wide.clear();
        t_storage.narrow.clear();
        EndLanguageCall();
    }
}

// The pointer stays good until the outermost CallScope on this thread ends.
wchar_t* KeepWide(std::wstring s) {
    t_storage.wide.push_back(std::move(s));
    return t_storage.wide.back().data();
}

std::string* KeepString(std::string s) {
    t_storage.narrow.push_back(std::move(s));
    return &t_storage.narrow.back();
}

// Cuts in place and returns the same buffer, so the text must be writable. Text of blanks alone
// becomes an empty string in that buffer, not g_empty.
wchar_t* trim_end(wchar_t* s) {
    if (s == nullptr || *s == 0) return g_empty;
    size_t n = std::wcslen(s);
    while (n > 0 && (s[n - 1] == L' ' || s[n - 1] == L'\t'))
        --n;
    s[n] = 0;
    return s;
}

// Strips newlines only: "ab \n\n" becomes "ab " with its blank kept.
wchar_t* line_trim_end(wchar_t* s) {
    if (s == nullptr || *s == 0) return g_empty;
    size_t n = std::wcslen(s);
    while (n > 0 && s[n - 1] == L'\n')
        --n;
    s[n] = 0;
    return s;
}

// Newlines become tabs, except one in the last position: "a\nb\n" gives "a\tb\n". Writing the
// bound as i + 1 < n also keeps an empty string from wrapping n - 1 round.
void NewlineToSpace(wchar_t* s) {
    if (s == nullptr) return;
    const size_t n = std::wcslen(s);
    for (size_t i = 0; i + 1 < n; ++i)
        if (s[i] == L'\n') s[i] = L'\t';
}

bool wEmpty(const wchar_t* s) {
    return s == nullptr || *s == 0;
}

// Null comes back for malformed UTF-8 as well as for a null input, but only the null input is
// logged.
wchar_t* convertString2Wchart(const std::string* s) {
    if (s == nullptr) {
        ErrorLog("convertString2Wchart", 0, "parameter check error!");
        return nullptr;
    }
    bool ok = false;
    const std::u32string cps = Utf8ToCodePoints(*s, &ok);
    if (!ok) return nullptr;
    return KeepWide(std::wstring(cps.begin(), cps.end()));
}

std::string* convertWchart2string(const wchar_t* s) {
    if (s == nullptr) {
        ErrorLog("convertWchart2string", 0, "param error!");
        return nullptr;
    }
    return KeepString(WideToUtf8Text(s));
}

// Text that fits comes back as the caller's own pointer, while a cut text is a kept copy that ends
// with the outermost CallScope. Code using the result must respect the shorter of the two
// lifetimes.
const wchar_t* itemLengthLimit(const wchar_t* s, int maximum) {
    if (s == nullptr || maximum <= 0) {
        ErrorLog("itemLengthLimit", 0, "param error!");
        return nullptr;
    }
    const size_t n = std::wcslen(s);
    if (n <= size_t(maximum)) return s;
    // Wide strings hold whole code points, so the cut never splits a character.
    return KeepWide(std::wstring(s, size_t(maximum)));
}

// Replaces one character by one, so dst needs room for the length of src plus the terminator. The
// two may be the same buffer, since each position is read before it is written.
int ExchangeKanaChar(const wchar_t* src, wchar_t* dst) {
    if (src == nullptr || dst == nullptr) return -1;
    size_t i = 0;
    for (; src[i] != 0; ++i) {
        const wchar_t c = src[i];
        dst[i] = (c == 0x2010 || c == 0x2014) ? L'-' : c == 0x3000 ? L' ' : c;
    }
    dst[i] = 0;
    return 0;
}

// Line-break codes are answered first, before any conversion. Codes from 0x20 to 0xDF go to iconv
// as one byte and the others as two, high byte first: 0x82A0 becomes 82 A0, which the Japanese
// page turns into U+3042.
uint32_t convertCharCodeToWCHAR(uint16_t code, int engineLanguage) {
    char bytes[2];
    size_t count = 1;
    if (code == 10 || code == 11 || code == 12 || code == 0xFFFE) return 0x0A;
    if (code >= 0x20 && code <= 0xDF) {
        bytes[0] = char(code & 0xFF);
    } else {
        bytes[0] = char(code >> 8);
        bytes[1] = char(code & 0xFF);
        count = 2;
    }
    const char* page = engineLanguage == 9    ? "BIG5"
                       : engineLanguage == 10 ? "GB2312"
                       : engineLanguage == 11 ? "EUC-KR"
                                              : "SHIFT_JISX0213";
    iconv_t cd = iconv_open("UTF-32LE", page);
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char* in = bytes;
    uint8_t outBytes[16] = {};
    char* out = reinterpret_cast<char*>(outBytes);
    size_t inLeft = count, outLeft = sizeof outBytes;
    iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    // Fewer than four bytes written means no whole code point came out, which is answered with 0.
    // If more than one came out, the first is returned.
    if (sizeof outBytes - outLeft < 4) return 0;
    return uint32_t(outBytes[0]) | uint32_t(outBytes[1]) << 8 | uint32_t(outBytes[2]) << 16 |
           uint32_t(outBytes[3]) << 24;
}

// Finds the module holding this very function and writes its directory without the final slash.
// "/opt/x/libhub.so" gives "/opt/x", which needs 7 bytes with the terminator; a smaller buffer
// gives 1 and stays untouched.
int getModulePath(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return 1;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&getModulePath), &info) == 0 || info.dli_fname == nullptr) return 1;
    // The loader may name a program by the relative path it was started with.
    std::unique_ptr<char, decltype(&std::free)> full(realpath(info.dli_fname, nullptr), &std::free);
    const char* path = full ? full.get() : info.dli_fname;
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) return 1;
    const size_t n = size_t(slash - path);
    if (n + 1 > size) return 1;
    std::memcpy(buffer, path, n);
    buffer[n] = 0;
    return 0;
}

std::string* getFilePath_OC(const char* name) {
    return KeepString(LibraryDir() + (name != nullptr ? name : ""));
}

const wchar_t* getFilePath_C(const char* name) {
    return convertString2Wchart(getFilePath_OC(name));
}

bool IsNative() {
    // No process on this platform runs translated from another processor's code.
    static std::once_flag once;
    static bool native = true;
    std::call_once(once, [] { native = true; });
    return native;
}

// Asks the system once and keeps the answer. Both spellings are compared because systems name the
// same 64-bit processor differently; a failed uname counts as not ARM.
bool IsArm() {
    static std::once_flag once;
    static bool arm = false;
    std::call_once(once, [] {
        utsname name{};
        arm = IsNative() && uname(&name) == 0 &&
              (std::strcmp(name.machine, "arm64") == 0 || std::strcmp(name.machine, "aarch64") == 0);
    });
    return arm;
}

// The AI stays on unless the settings hold a readable false: a missing file, a missing key or a
// value that is no boolean gives true.
bool useAIModule(bool receipt) {
    auto plist = qv::plist::readFile(SettingsTemplatePath());
    if (!plist) return true;
    const qv::plist::Value* v = plist->findPath({"AI", receipt ? "ReceiptAI" : "CardAI"});
    if (v == nullptr) return true;
    return v->asBool().value_or(true);
}

} // namespace ocrhub
