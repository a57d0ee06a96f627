// The text dictionary reader and the wide-text helpers of the Chinese name-card libraries.
#include "DicFile.h"

#include <dlfcn.h>
#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

constexpr size_t kLineUnits = 256;  // a line buffer: 255 units and a zero
constexpr size_t kFieldUnits = 254; // the longest field kept

template <typename Char> size_t textLength(const Char* text) {
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

template <typename Char> bool startsWith(const Char* text, const Char* key) {
    for (; *key != 0; ++key, ++text)
        if (*text != *key) return false;
    return true;
}

template <typename Char> bool equalOver(const Char* a, const Char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

// Cuts at each occurrence of the separator; a growing array, released whole when memory runs out.
template <typename Char, typename Store>
void cutLine(const Char* line, const Char* separator, DIC_ITEM** items, int* count, Store store) {
    if (items == nullptr || count == nullptr) return;
    *items = nullptr;
    *count = 0;
    if (line == nullptr || separator == nullptr) return;
    const size_t step = textLength(separator);
    DIC_ITEM* out = nullptr;
    int n = 0;
    const Char* start = line;
    for (;;) {
        const Char* end = start;
        if (step > 0)
            while (*end != 0 && !startsWith(end, separator))
                ++end;
        else
            end = start + textLength(start);
        auto* grown = static_cast<DIC_ITEM*>(std::realloc(out, sizeof(DIC_ITEM) * (n + 1)));
        if (grown == nullptr) {
            std::free(out);
            return;
        }
        out = grown;
        DIC_ITEM& item = out[n];
        std::memset(&item, 0, sizeof(item));
        item.nIndex = n;
        store(item, start, std::min<size_t>(end - start, kFieldUnits));
        ++n;
        if (*end == 0) break;
        start = end + step;
    }
    *items = out;
    *count = n;
}

// Copies the found line: size - 1 units and a zero below the line buffer's size, the whole line else.
template <typename Char> void copyLine(Char* out, size_t size, const Char* line) {
    const size_t n = std::min(textLength(line), size < kLineUnits ? size - 1 : kLineUnits - 1);
    std::memcpy(out, line, n * sizeof(Char));
    out[n] = 0;
}

} // namespace

CDicFile::CDicFile() = default;

CDicFile::CDicFile(const char* name) {
    SetFileName(name);
}

CDicFile::~CDicFile() {
    Close();
}

void CDicFile::SetFileName(const char* name) {
    if (name == nullptr) return;
    std::snprintf(m_name, sizeof(m_name), "%s", name);
}

void CDicFile::GetFileName(char* out) const {
    if (out != nullptr) std::memcpy(out, m_name, sizeof(m_name));
}

bool CDicFile::Open() {
    Close();
    if (m_name[0] == 0) return false;
    m_file = std::fopen(m_name, "rb");
    return m_file != nullptr;
}

bool CDicFile::Open(const char* name) {
    if (name == nullptr) return false;
    SetFileName(name);
    return Open();
}

void CDicFile::Close() {
    if (m_file != nullptr) std::fclose(m_file);
    m_file = nullptr;
}

void CDicFile::Reset() {
    if (m_file != nullptr) std::rewind(m_file);
}

void CDicFile::SetRemarkChar(const char* text) {
    std::memset(m_remark, 0, sizeof(m_remark));
    if (text != nullptr) std::strncpy(m_remark, text, sizeof(m_remark) - 1);
}

void CDicFile::SetRemarkChar(const wchar_t* text) {
    std::wmemset(m_wideRemark, 0, 16);
    if (text != nullptr) std::wcsncpy(m_wideRemark, text, 15);
}

bool CDicFile::Find(const wchar_t* key) {
    if (key == nullptr || m_file == nullptr) return false;
    std::rewind(m_file);
    if (m_skipHead && fgetwc_UTF(m_file, 2) != 0xFEFF) std::rewind(m_file);
    return FindNext(key);
}

bool CDicFile::FindNext(const wchar_t* key) {
    if (key == nullptr || m_file == nullptr || std::feof(m_file)) return false;
    m_wideLine[0] = 0;
    wchar_t line[kLineUnits];
    while (fgetws_UTF(line, kLineUnits, m_file, 2) != nullptr) {
        if (m_skipRemark && m_wideRemark[0] != 0 && equalOver(line, m_wideRemark, 64)) continue;
        if (*key == 0 || startsWith(line, key)) {
            std::wmemcpy(m_wideLine, line, kLineUnits);
            return true;
        }
    }
    return false;
}

bool CDicFile::Find(const char* key) {
    if (key == nullptr || m_file == nullptr) return false;
    std::rewind(m_file);
    return FindNext(key);
}

bool CDicFile::FindNext(const char* key) {
    if (key == nullptr || *key == 0 || m_file == nullptr || std::feof(m_file)) return false;
    m_line[0] = 0;
    char line[kLineUnits];
    for (;;) {
        size_t n = 0;
        int c = EOF;
        while (n < kLineUnits - 1 && (c = std::fgetc(m_file)) != EOF && c != '\r' && c != '\n')
            line[n++] = static_cast<char>(c);
        if (n == 0 && c == EOF) return false;
        line[n] = 0;
        if (m_skipRemark && m_remark[0] != 0 && equalOver(line, m_remark, 16)) continue;
        if (startsWith(line, key)) {
            std::memcpy(m_line, line, kLineUnits);
            return true;
        }
    }
}

bool CDicFile::Find(const char* key, char* out, size_t size) {
    if (out == nullptr || size == 0 || !Find(key)) return false;
    copyLine(out, size, m_line);
    return true;
}

bool CDicFile::FindNext(const char* key, char* out, size_t size) {
    if (out == nullptr || size == 0 || !FindNext(key)) return false;
    copyLine(out, size, m_line);
    return true;
}

bool CDicFile::Find(const wchar_t* key, wchar_t* out, size_t size) {
    if (out == nullptr || size == 0 || !Find(key)) return false;
    copyLine(out, size, m_wideLine);
    return true;
}

bool CDicFile::FindNext(const wchar_t* key, wchar_t* out, size_t size) {
    if (out == nullptr || size == 0 || !FindNext(key)) return false;
    copyLine(out, size, m_wideLine);
    return true;
}

bool CDicFile::Find(const char* key, DIC_ITEM** items, int* count, const char* separator) {
    if (items != nullptr) *items = nullptr;
    if (count != nullptr) *count = 0;
    if (!Find(key)) return false;
    StringTokenByChar(m_line, separator, items, count);
    return true;
}

bool CDicFile::FindNext(const char* key, DIC_ITEM** items, int* count, const char* separator) {
    if (items != nullptr) *items = nullptr;
    if (count != nullptr) *count = 0;
    if (!FindNext(key)) return false;
    StringTokenByChar(m_line, separator, items, count);
    return true;
}

bool CDicFile::Find(const wchar_t* key, DIC_ITEM** items, int* count, const wchar_t* separator) {
    if (items != nullptr) *items = nullptr;
    if (count != nullptr) *count = 0;
    if (!Find(key)) return false;
    StringTokenByWChar(m_wideLine, separator, items, count);
    return true;
}

bool CDicFile::FindNext(const wchar_t* key, DIC_ITEM** items, int* count, const wchar_t* separator) {
    if (items != nullptr) *items = nullptr;
    if (count != nullptr) *count = 0;
    if (!FindNext(key)) return false;
    StringTokenByWChar(m_wideLine, separator, items, count);
    return true;
}

bool CDicFile::Find(const char* key, DIC_ITEM** items, int* count, const char* separator, bool exact) {
    if (items == nullptr || count == nullptr) return false;
    for (bool found = Find(key, items, count, separator); found;
         found = FindNext(key, items, count, separator)) {
        if (!exact || (*count > 0 && std::strcmp((*items)[0].szItem, key) == 0)) return true;
        std::free(*items);
        *items = nullptr;
        *count = 0;
    }
    return false;
}

bool CDicFile::Find(const wchar_t* key, DIC_ITEM** items, int* count, const wchar_t* separator, bool exact) {
    if (items == nullptr || count == nullptr) return false;
    for (bool found = Find(key, items, count, separator); found;
         found = FindNext(key, items, count, separator)) {
        if (!exact || (*count > 0 && std::wcscmp((*items)[0].wszItem, key) == 0)) return true;
        std::free(*items);
        *items = nullptr;
        *count = 0;
    }
    return false;
}

void CDicFile::StringTokenByChar(const char* line, const char* separator, DIC_ITEM** items, int* count) {
    cutLine(line, separator, items, count, [](DIC_ITEM& item, const char* from, size_t n) {
        std::memcpy(item.szItem, from, n);
        item.szItem[n] = 0;
    });
}

void CDicFile::StringTokenByWChar(const wchar_t* line, const wchar_t* separator, DIC_ITEM** items,
                                  int* count) {
    cutLine(line, separator, items, count, [](DIC_ITEM& item, const wchar_t* from, size_t n) {
        std::wmemcpy(item.wszItem, from, n);
        item.wszItem[n] = 0;
    });
}

// ---- Helpers ----

int getModulePath(char* out) {
    if (out == nullptr) return -1;
    out[0] = 0;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&getModulePath), &info) == 0 || info.dli_fname == nullptr) return -1;
    const char* slash = std::strrchr(info.dli_fname, '/');
    if (slash == nullptr) return -1;
    const size_t n = std::min<size_t>(slash - info.dli_fname, 1023);
    std::memcpy(out, info.dli_fname, n);
    out[n] = 0;
    return 0;
}

bool GetDllFolder(wchar_t* out) {
    if (out == nullptr) return false;
    out[0] = 0;
    char folder[1024];
    if (getModulePath(folder) != 0) return false;
    // The path is UTF-8 bytes; decode it whole so that a character is never split.
    iconv_t cd = iconv_open("WCHAR_T", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char* in = folder;
    size_t inLeft = std::strlen(folder);
    char* o = reinterpret_cast<char*>(out);
    size_t outLeft = 1023 * sizeof(wchar_t);
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    *reinterpret_cast<wchar_t*>(o) = 0;
    return ok;
}

int cm_wcstombs(char* out, const wchar_t* in, size_t size) {
    if (out == nullptr || in == nullptr || size == 0) return -1;
    iconv_t cd = iconv_open("UTF-8", "WCHAR_T");
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    char* src = reinterpret_cast<char*>(const_cast<wchar_t*>(in));
    size_t inLeft = std::wcslen(in) * sizeof(wchar_t);
    char* o = out;
    size_t outLeft = size - 1;
    const bool ok = iconv(cd, &src, &inLeft, &o, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    *o = 0;
    if (!ok) {
        out[0] = 0;
        return -1;
    }
    return 0;
}

int32_t fgetwc_UTF(FILE* file, int unitSize) {
    if (file == nullptr || (unitSize != 1 && unitSize != 2 && unitSize != 4)) return -1;
    unsigned char bytes[4];
    if (std::fread(bytes, 1, unitSize, file) != static_cast<size_t>(unitSize)) return -1;
    uint32_t v = 0;
    for (int i = unitSize - 1; i >= 0; --i)
        v = (v << 8) | bytes[i];
    return static_cast<int32_t>(v);
}

wchar_t* fgetws_UTF(wchar_t* buffer, int size, FILE* file, int unitSize) {
    if (buffer == nullptr || size <= 0 || file == nullptr) return nullptr;
    int n = 0;
    bool any = false;
    while (n < size - 1) {
        const int32_t unit = fgetwc_UTF(file, unitSize);
        if (unit == -1) break;
        any = true;
        if (unit == 0x0D || unit == 0x0A) break;
        buffer[n++] = static_cast<wchar_t>(unit);
    }
    buffer[n] = 0;
    return any ? buffer : nullptr;
}

int get_wcharLen(const wchar_t* text, int max) {
    if (text == nullptr) return -1;
    int n = 0;
    while (n < max && text[n] != 0)
        ++n;
    return n;
}

int get_unicharLen(const char16_t* text, int max) {
    if (text == nullptr) return -1;
    int n = 0;
    while (n < max && text[n] != 0)
        ++n;
    return n;
}

int convertWchar2Unichar(const wchar_t* in, char16_t* out) {
    if (in == nullptr || out == nullptr) return 0;
    int n = 0;
    for (; n < 128 && in[n] != 0; ++n)
        out[n] = static_cast<char16_t>(in[n]);
    out[n] = 0;
    return n;
}

wchar_t* ConvertString2Wchar(const char16_t* string) {
    if (string == nullptr) return nullptr;
    auto* out = static_cast<wchar_t*>(std::calloc(257, sizeof(wchar_t)));
    if (out == nullptr) return nullptr;
    for (int i = 0; i < 256 && string[i] != 0; ++i)
        out[i] = static_cast<wchar_t>(string[i]);
    return out;
}

std::u16string stringWithWString(const wchar_t* text) {
    std::u16string out;
    if (text != nullptr)
        for (const wchar_t* p = text; *p != 0; ++p)
            out.push_back(static_cast<char16_t>(*p));
    return out;
}

bool getWcharString(const std::u16string& string, wchar_t* out, int maxLength) {
    if (out == nullptr || maxLength < 1) return false;
    const size_t n = std::min(string.size(), static_cast<size_t>(maxLength - 1));
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<wchar_t>(string[i]);
    out[n] = 0;
    return true;
}

const wchar_t* blankAndNewLineCharacters() {
    return L"\u0009\u0020\u3000\u000A\u000D\u0085\u2028";
}

int TrimString(const wchar_t* in, wchar_t* out) {
    if (in == nullptr || out == nullptr) return 0;
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\u3000'; };
    const wchar_t* start = in;
    while (*start != 0 && blank(*start))
        ++start;
    size_t n = std::wcslen(start);
    while (n > 0 && blank(start[n - 1]))
        --n;
    std::wmemmove(out, start, n);
    out[n] = 0;
    return static_cast<int>(n);
}
