/*
 * Answers settings, path, file and clock requests with POSIX calls and the qv library, reporting
 * trouble through return values. The two settings readers share one lookup that parses the
 * property list anew on each call, so nothing is cached and an edited file counts from the next
 * read. A caller gets the settings folder first, builds a file path from it and passes that to the
 * readers. Text goes into caller-owned buffers, and the functions keep no state between calls.
 */
#include "Shims.h"

#include <qv/Paths.h>
#include <qv/plist/Plist.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

namespace zarn {

namespace {

// The result points into `root`, which the caller owns, so `root` must outlive any use of the
// pointer. An unreadable file, a missing section or a missing key gives null.
const qv::plist::Value* Setting(const char* section, const char* key, const char* path,
                                std::optional<qv::plist::Value>& root) {
    if (section == nullptr || key == nullptr || path == nullptr) return nullptr;
    root = qv::plist::readFile(path);
    if (!root || !root->isDict()) return nullptr;
    const qv::plist::Value* sec = root->find(section);
    if (sec == nullptr || !sec->isDict()) return nullptr;
    return sec->find(key);
}

} // namespace

bool GetConfigPath(char out[256]) {
    // Machine-wide settings: the first configuration folder of the system.
    const auto dirs = qv::paths::configDirs();
    if (dirs.empty()) return false;
    const std::string path = qv::paths::joinPath(dirs.front(), "Quelt/Quvindra/Zove/Config");
    // 255 characters at most leave one zero of the cleared 256 bytes as the terminator.
    if (path.size() > 255) return false;
    std::memset(out, 0, 256);
    std::memcpy(out, path.data(), path.size());
    return true;
}

// A missing value gives `fallback`, but text without leading digits gives 0. "12abc" reads as 12.
int GetPrivateProfileInt(const char* section, const char* key, int fallback, const char* path) {
    std::optional<qv::plist::Value> root;
    const qv::plist::Value* v = Setting(section, key, path, root);
    if (v == nullptr) return fallback;
    if (const std::string* s = v->asString()) {
        const char* p = s->c_str();
        while (*p == ' ' || *p == '\t')
            ++p;
        errno = 0;
        char* end = nullptr;
        const long long n = std::strtoll(p, &end, 10);
        if (end == p) return 0;
        // `strtoll` saturates at the 64-bit limits, so even longer digit strings end up in these
        // clamps.
        if (n > INT_MAX) return INT_MAX;
        if (n < INT_MIN) return INT_MIN;
        return int(n);
    }
    if (v->isInteger() || v->isReal()) {
        const double d = v->isInteger() ? double(*v->asInteger()) : *v->asReal();
        // Clamped before the cast, because converting an out-of-range double to int is undefined.
        if (d >= double(INT_MAX)) return INT_MAX;
        if (d <= double(INT_MIN)) return INT_MIN;
        return int(d);
    }
    return fallback;
}

// Returns the length left in `out`, cut to `size - 1` characters. With no value and a null
// fallback the buffer keeps its former content, and that is what gets measured.
int GetPrivateProfileString(const char* section, const char* key, const char* fallback, char* out, int size,
                            const char* path) {
    if (out == nullptr || size <= 0) return 0;
    std::optional<qv::plist::Value> root;
    const qv::plist::Value* v = Setting(section, key, path, root);
    const std::string* s = v != nullptr ? v->asString() : nullptr;
    const char* text = s != nullptr ? s->c_str() : fallback;
    if (text != nullptr) {
        const size_t n = std::min(std::strlen(text), size_t(size - 1));
        // memmove allows `fallback` to be the output buffer itself.
        std::memmove(out, text, n);
        out[n] = '\0';
    }
    return int(strnlen(out, size_t(size)));
}

int getModulePath(const char*, char out[256]) {
    Dl_info info{};
    // Looks up this function's own address, which yields the library containing it rather than the
    // host program.
    if (dladdr(reinterpret_cast<void*>(&getModulePath), &info) == 0 || info.dli_fname == nullptr) return -1;
    std::string self = info.dli_fname;
    const auto slash = self.rfind('/');
    if (slash == std::string::npos || slash > 255) return -1;
    std::memset(out, 0, 256);
    std::memcpy(out, self.data(), slash);
    return 0;
}

int fopen_s(FILE** out, const char* path, const char* mode) {
    if (out == nullptr || path == nullptr || mode == nullptr) return -1;
    *out = std::fopen(path, mode);
    return *out != nullptr ? 0 : -1;
}

// "/a/b.txt" gives "/a/", "b" and "txt", without the dot. A path without a slash gives the folder
// "/", and the drive is an empty string.
int _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize, char* name,
                 size_t nameSize, char* ext, size_t extSize) {
    if (path == nullptr) return -1;
    const std::string p = path;
    const auto slash = p.rfind('/');
    const std::string folder = (slash == std::string::npos ? std::string() : p.substr(0, slash)) + "/";
    const std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
    const auto dot = last.rfind('.');
    const std::string stem = dot == std::string::npos ? last : last.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : last.substr(dot + 1);
    auto put = [](char* buffer, size_t size, const std::string& text) {
        if (buffer == nullptr) return true;
        // Parts are stored in turn, so those before one that does not fit are already written when
        // -1 comes back.
        if (text.size() + 1 > size) return false;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return true;
    };
    if (!put(drive, driveSize, "") || !put(dir, dirSize, folder) || !put(name, nameSize, stem) ||
        !put(ext, extSize, extension))
        return -1;
    return 0;
}

bool CreateDirectory(const char* path, void*) {
    // mkdir fails on an existing folder, so that case gives false too.
    return path != nullptr && ::mkdir(path, 0700) == 0;
}

bool MakeSureDirectoryPathExists(const char* path) {
    return path != nullptr && qv::paths::ensureDir(path);
}

int strTrim(char* text) {
    if (text == nullptr) return 0;
    char* start = text;
    while (*start == ' ')
        ++start;
    size_t n = std::strlen(start);
    while (n > 0 && start[n - 1] == ' ')
        --n;
    std::memmove(text, start, n);
    text[n] = '\0';
    return 0;
}

int strDelQuote(char* text) {
    if (text == nullptr) return -1;
    const size_t n = std::strlen(text);
    // A pair of quotes with nothing between them has length 2 and is refused, leaving the text
    // unchanged.
    if (n <= 2 || text[0] != text[n - 1] || (text[0] != '\'' && text[0] != '"')) return -1;
    std::memmove(text, text + 1, n - 2);
    text[n - 2] = '\0';
    return 0;
}

void getLocaleTime(char* out) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // The date takes 8 characters, the space 1 and the time 8, which makes 17 before the
    // terminator.
    std::memcpy(out, text, 17);
    out[17] = '\0';
}

int GetFileAttributes(const char* path) {
    struct stat st {};
    if (path == nullptr || ::stat(path, &st) != 0) return 0;
    return S_ISDIR(st.st_mode) ? 1 : 2;
}

int64_t GetTimeCounter() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t((double(ts.tv_sec) * 1e9 + double(ts.tv_nsec)) / 1e6);
}

} // namespace zarn
