// Settings-file and flat-profile readers, engine folder strings and small unit helpers.

#include "qv/bitmap/Profile.h"

#include "qv/Paths.h"
#include "qv/plist/Plist.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace qv::profile {

namespace {

// Reads settings from two kinds of property list and works out the folders and unit conversions
// that go with them. The flatfile readers look a key up at the top level of a file and ignore the
// section, while the settingsfile readers go through a section dictionary first. Each lookup loads
// its file afresh through loadDict, so nothing is cached between calls. The engine folder and its
// settings file are held in g_iniflptb and g_iniflpt, which myPrivateProfilePath fills in; it has
// to run before the my... functions for them to use the program's folder.
std::filesystem::path g_iniflptb;
// Until myPrivateProfilePath succeeds, this relative name is resolved against the current
// directory. Its letter case differs from iniflnam, which replaces it.
std::filesystem::path g_iniflpt = "DODIDOC.INI";
std::filesystem::path g_appPathOverride;

// Leading integer of a string: white space, an optional sign, digits; 0 when there is no number; the
// 32-bit limits on overflow.
int32_t leadingInt(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        v = v * 10 + (s[i] - '0');
        // Stops before the 64-bit value can overflow. The bound is one above INT32_MAX so that
        // -2147483648 still parses exactly; "99999999999" stops at 9999999999 and is clamped to
        // 2147483647.
        if (v > static_cast<int64_t>(INT32_MAX) + 1) break;
    }
    if (neg) v = -v;
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

std::string percentDecode(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        // Needs two hex digits after the sign; "%41" becomes 4 * 16 + 1 = 65, the letter A, while
        // "%4" at the end or "%zz" is copied as it stands.
        if (s[i] == '%' && i + 2 < s.size() + 0 && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Copies at most size - 1 bytes and a terminator; the length copied.
uint32_t copyTerminated(char* buffer, uint32_t size, const std::string& s) {
    if (!buffer || size == 0) return 0;
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(s.size(), size - 1));
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
    return n;
}

// An unreadable file and a file whose root is not a dictionary look the same to callers, which
// then fall back to their defaults.
std::optional<plist::Value> loadDict(const std::filesystem::path& path) {
    auto v = plist::readFile(path.string());
    if (!v || !v->isDict()) return std::nullopt;
    return v;
}

// Gives a pointer, not a copy, so callers keep the loaded root alive while they use the entry.
const plist::Value* settingsEntry(const plist::Value& root, const char* section, const char* key) {
    if (!section || !key) return nullptr;
    const plist::Value* sec = root.find(section);
    if (!sec || !sec->isDict()) return nullptr;
    return sec->find(key);
}

} // namespace

const char* const iniflnam = "dodidoC.ini";

const std::filesystem::path& myINIflptb() {
    return g_iniflptb;
}
const std::filesystem::path& iniflpt() {
    return g_iniflpt;
}

// Expects the path of the program itself, since myPrivateProfilePath takes its parent folder. Set
// it before that call, which stores the folder; an empty path brings back the real lookup.
void setAppPathForTesting(const std::filesystem::path& path) {
    g_appPathOverride = path;
}

// ---- flat profile ----

namespace flatfile {

int GetDataFromXMLFile(std::string& value, const std::filesystem::path& file, const char* key) {
    if (!key) return -50;
    auto root = loadDict(file);
    if (!root) return -50;
    const plist::Value* v = root->find(key);
    const std::string* s = v ? v->asString() : nullptr;
    // An empty string counts as missing, as does a value that is not a string; value is left
    // untouched in these cases.
    if (!s || s->empty()) return -50;
    value = *s;
    return 0;
}

int32_t GetPrivateProfileInt(const char*, const char* key, int32_t def, const char* path) {
    if (!key || !path) return def;
    std::string value;
    if (GetDataFromXMLFile(value, percentDecode(path), key) != 0) return def;
    // The default covers a missing entry, not bad text: a stored "abc" gives 0.
    return leadingInt(value);
}

uint32_t GetPrivateProfileString(const char*, const char* key, const char* def, char* buffer, uint32_t size,
                                 const char* path) {
    if (buffer && def && key && path && size > 0) {
        std::memset(buffer, 0, size);
        std::string value;
        // The value must fit whole with its terminator; a value that does not fit gives the default.
        if (GetDataFromXMLFile(value, percentDecode(path), key) == 0 && value.size() + 1 <= size &&
            value.find('\0') == std::string::npos)
            return copyTerminated(buffer, size, value);
    }
    // Reached as well when key or path is null. Unlike a stored value, a default that is too long
    // is cut to fit.
    if (buffer && def) return copyTerminated(buffer, size, def);
    return 0;
}

// The caller's path is ignored in favour of g_iniflpt.
int32_t myGetPrivateProfileInt(const char* section, const char* key, int32_t def, const char*) {
    return GetPrivateProfileInt(section, key, def, g_iniflpt.c_str());
}

uint32_t myGetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                                   uint32_t size, const char*) {
    return GetPrivateProfileString(section, key, def, buffer, size, g_iniflpt.c_str());
}

} // namespace flatfile

// ---- settings file ----

namespace settingsfile {

std::filesystem::path settingsPath() {
    return std::filesystem::path(qv::paths::preferencesDir()) / "DODIDO.plist";
}

int32_t GetPrivateProfileIntWithFileName(const char* section, const char* key, int32_t def,
                                         const std::filesystem::path& path) {
    auto root = loadDict(path);
    if (!root) return def;
    const plist::Value* v = settingsEntry(*root, section, key);
    if (!v) return def;
    if (const std::string* s = v->asString()) return leadingInt(*s);
    if (v->isReal()) {
        const double d = *v->asReal();
        // NaN has to be caught here because clamp would let it through and its conversion to an
        // integer is undefined. Other reals are cut toward zero, 2.9 to 2 and -2.9 to -2, and
        // clamped before the cast.
        if (std::isnan(d)) return def;
        return static_cast<int32_t>(std::clamp<double>(std::trunc(d), INT32_MIN, INT32_MAX));
    }
    if (auto i = v->asInteger()) return static_cast<int32_t>(std::clamp<int64_t>(*i, INT32_MIN, INT32_MAX));
    return def;
}

// Returns a status, not a length as the flatfile reader does: 0 for a string found, even an empty
// one, and -1 when the default was copied. A long value is cut: "abcdef" in a buffer of 4 gives
// "abc".
int GetPrivateProfileStringWithFileName(const char* section, const char* key, const char* def, char* buffer,
                                        uint32_t size, const std::filesystem::path& path) {
    if (buffer && size) std::memset(buffer, 0, size);
    if (auto root = loadDict(path)) {
        if (const plist::Value* v = settingsEntry(*root, section, key)) {
            if (const std::string* s = v->asString()) {
                copyTerminated(buffer, size, *s);
                return 0;
            }
        }
    }
    copyTerminated(buffer, size, def ? def : "");
    return -1;
}

int32_t GetPrivateProfileInt(const char* section, const char* key, int32_t def, const char*) {
    return GetPrivateProfileIntWithFileName(section, key, def, settingsPath());
}

int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                            uint32_t size, const char*) {
    return GetPrivateProfileStringWithFileName(section, key, def, buffer, size, settingsPath());
}

} // namespace settingsfile

// ---- paths and units ----

bool GetAppPath(std::filesystem::path& out) {
    if (!g_appPathOverride.empty()) {
        out = g_appPathOverride;
        return true;
    }
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || p.empty()) return false;
    out = p;
    return true;
}

int myPrivateProfilePath() {
    std::filesystem::path app;
    if (!GetAppPath(app)) return -1;
    std::string folder = app.parent_path().string();
    // Failing here leaves both globals as they were. For "/opt/app/bin" they become "/opt/app/"
    // and "/opt/app/dodidoC.ini".
    if (folder.empty()) return -1;
    if (folder.back() != '/') folder.push_back('/');
    g_iniflptb = folder;
    g_iniflpt = g_iniflptb / iniflnam;
    return 0;
}

void my_mkflpt(std::string& name) {
    // A name that already holds a separator of either kind is taken as a path and kept.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return;
    name = (g_iniflptb / name).string();
}

int my_mkflptEx(std::filesystem::path& dest, const char* name, size_t count) {
    if (!name) return -1;
    // strnlen stops at count, so name needs no terminator within that length. An absolute name
    // replaces the folder, as path joining does.
    dest = g_iniflptb / std::string(name, strnlen(name, count));
    return 0;
}

int GetDazuPath(std::filesystem::path& out) {
    const std::string home = qv::paths::homeDir();
    if (home.empty()) {
        out.clear();
        return -1;
    }
    out = home;
    return 0;
}

std::filesystem::path getDefaultPath() {
    std::filesystem::path home;
    // The result can be ignored: with no home folder the path is cleared and "Pictures/" comes
    // back as a relative path.
    GetDazuPath(home);
    return home / "Pictures/";
}

std::filesystem::path legacyPath(const std::string& path) {
    const bool drive =
        path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    if (!drive && path.find('\\') == std::string::npos) return path;
    std::filesystem::path out = qv::paths::logsDir();
    std::string part;
    auto flush = [&] {
        // Dots are dropped, not resolved, so the result can't climb above the logs folder:
        // "C:\a\..\b.txt" ends in a/b.txt there.
        if (!part.empty() && part != "." && part != "..") out /= part;
        part.clear();
    };
    for (size_t i = drive ? 2 : 0; i < path.size(); ++i) {
        if (path[i] == '\\' || path[i] == '/')
            flush();
        else
            part.push_back(path[i]);
    }
    flush();
    return out;
}

bool FileExists(const std::filesystem::path& path) {
    // Tests opening for reading, so a file that exists but may not be read gives false.
    std::ifstream f(path, std::ios::binary);
    return f.is_open();
}

uint32_t GetDPI(uint32_t d) {
    uint32_t v = d * 100u / 3937u;
    // Rounds on the first decimal digit: 11800 a metre gives 299, and 2997 ends in 7, so the
    // result is 300. The product stays within 32 bits up to d = 4294967.
    if ((d * 1000u / 3937u) % 10u >= 5u) v += 1;
    return v;
}

uint32_t GetDPM(uint32_t d) {
    // Truncates, and GetDPI's rounding makes up for it: 72 gives 2834, which converts back to 72.
    return d * 3937u / 100u;
}

int accuracy(float x) {
    const int i = static_cast<int>(x);
    // Rounds on the first decimal digit, 2.57 to 3 and 2.49 to 2. A negative x yields a negative
    // remainder, so it just loses its fraction.
    return (static_cast<int>(x * 10) % 10 >= 5) ? i + 1 : i;
}

} // namespace qv::profile
