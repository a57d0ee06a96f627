// Reader of profile files: "[section]" lines and "key=value" lines, names compared without case.
#include "glyphread/Compat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Copies text into a buffer of size bytes (size - 1 characters at most) and returns the copied length.
DWORD copyBounded(char* buffer, DWORD size, const char* text, size_t length) {
    if (size == 0) return 0;
    size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

bool readLine(FILE* f, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// Looks the key up; true with its value when found.
bool findValue(const char* section, const char* key, const char* path, std::string& value) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool inSection = false;
    bool found = false;
    std::string line;
    while (readLine(f, line)) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (inSection) break; // the wanted section has ended
            size_t close = line.find(']', 1);
            std::string name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            inSection = strcasecmp(name.c_str(), section) == 0;
            continue;
        }
        if (!inSection) continue;
        size_t eq = line.find('=');
        std::string k = line.substr(0, eq);
        if (strcasecmp(k.c_str(), key) == 0) {
            value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
            found = true;
            break;
        }
    }
    std::fclose(f);
    return found;
}

} // namespace

extern "C" {

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* path) {
    if (!section || !key || !defaultValue || !buffer || !path) return 0;
    DWORD length = copyBounded(buffer, size, defaultValue, std::strlen(defaultValue));
    std::string value;
    if (!findValue(section, key, path, value)) return length;
    if (size == 0) return 0;
    std::memset(buffer, 0, size);
    // The copied length, not the value's full length: callers use it to index the buffer.
    return copyBounded(buffer, size, value.data(), value.size());
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* path) {
    char buffer[260];
    DWORD n = GetPrivateProfileString(section, key, "", buffer, sizeof buffer, path);
    if (n == 0) return static_cast<UINT>(defaultValue);
    return static_cast<UINT>(std::strtol(buffer, nullptr, 10));
}

} // extern "C"
