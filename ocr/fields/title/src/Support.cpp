// The library's platform layer: settings in a property list beside the library's resources, path
// helpers, the library log and its counters, BMP dumps and Base64.
#include "ExtractTitle.h"
#include "Services.h"

#include "qv/Paths.h"
#include "qv/plist/Plist.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>

int32_t g_iLogMax = 1;
int32_t g_iLogCount = 0;
int32_t g_iniTitleScoreEngineID = 0;
int32_t g_iniTitleMaxSizeSplitSearchKey = 1000;
int32_t g_iniTitleCameraResoDoc = 50;
int32_t g_iniTitleCameraResoDocJP = 50;
char g_szINIPath[256] = {};
char g_szLogPath[256] = {};
static int64_t g_dwMeasureStart = 0, g_dwMeasureEnd = 0, g_dwMeasureMargin = 0;

namespace {

constexpr size_t kLongestFolder = 236; // the settings path must fit the 256-byte path fields

// Copies text into a field of size bytes; false when it does not fit.
bool copyField(char* destination, size_t size, const std::string& text) {
    if (destination == nullptr) return true;
    if (text.size() + 1 > size) return false;
    std::memcpy(destination, text.c_str(), text.size() + 1);
    return true;
}

const qv::plist::Value* profileValue(const std::optional<qv::plist::Value>& root, const char* section,
                                     const char* key) {
    if (!root || !root->isDict() || section == nullptr || key == nullptr) return nullptr;
    const qv::plist::Value* dict = root->find(section);
    return dict != nullptr && dict->isDict() ? dict->find(key) : nullptr;
}

bool loggingAllowed(int mode, int maxCount) {
    return g_iLogMode >= mode && g_iLogMax != 0 && g_iLogMax <= maxCount && g_szLogPath[0] != 0;
}

bool appendLine(const std::string& path, const std::string& text, const char* mode = "a") {
    FILE* f = nullptr;
    if (fopen_s(&f, path.c_str(), mode) != 0) return false;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return true;
}

} // namespace

std::string libraryFolder() {
    std::string folder = qv::paths::resourceDir("KELVATITLE");
    if (folder.empty()) return {};
    if (folder.back() != '/') folder.push_back('/');
    return folder.size() > kLongestFolder ? std::string() : folder;
}

int getModulePath(const char* /*name*/, char* destination, size_t size) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&getModulePath), &info) == 0 || info.dli_fname == nullptr) {
        if (destination != nullptr && size > 0) destination[0] = 0;
        return 0;
    }
    copyField(destination, size, info.dli_fname);
    return 0;
}

int GetModuleFileName(void* /*module*/, char* destination, size_t size) {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return -1;
    path[n] = 0;
    if (size < static_cast<size_t>(n) || !copyField(destination, size, path)) return -1;
    return static_cast<int>(n);
}

int _splitpath_s(const char* path, char* drive, size_t driveSize, char* folder, size_t folderSize, char* name,
                 size_t nameSize, char* extension, size_t extensionSize) {
    if (path == nullptr) return -1;
    const std::string p = path;
    const size_t slash = p.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    const std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
    const size_t dot = last.rfind('.');
    const std::string base = dot == std::string::npos ? last : last.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : last.substr(dot + 1);
    if (!copyField(drive, driveSize, "") || !copyField(folder, folderSize, dir) ||
        !copyField(name, nameSize, base) || !copyField(extension, extensionSize, ext))
        return -1;
    return 0;
}

int fopen_s(FILE** file, const char* path, const char* mode) {
    if (file == nullptr || path == nullptr || mode == nullptr) return -1;
    *file = std::fopen(path, mode);
    return *file != nullptr ? 0 : -1;
}

bool CreateDirectory(const char* path, void* /*attributes*/) {
    return path != nullptr && (mkdir(path, 0700) == 0 || errno == EEXIST);
}

bool MakeSureDirectoryPathExists(const char* path) {
    return path != nullptr && qv::paths::ensureDir(path);
}

int GetPrivateProfileString(const char* section, const char* key, const char* fallback, char* destination,
                            size_t size, const char* file) {
    if (destination == nullptr || size == 0) return 0;
    std::string value = fallback != nullptr ? fallback : "";
    if (file != nullptr && *file != 0) {
        const auto root = qv::plist::readFile(file);
        if (const qv::plist::Value* v = profileValue(root, section, key)) {
            if (const std::string* s = v->asString())
                value = *s;
            else if (auto i = v->asInteger())
                value = std::to_string(*i);
        }
    }
    const size_t n = std::min(value.size(), size - 1);
    std::memcpy(destination, value.data(), n);
    destination[n] = 0;
    return static_cast<int>(n);
}

int GetPrivateProfileInt(const char* section, const char* key, int fallback, const char* file) {
    if (file == nullptr || *file == 0) return fallback;
    const auto root = qv::plist::readFile(file);
    const qv::plist::Value* v = profileValue(root, section, key);
    if (v == nullptr) return fallback;
    if (auto i = v->asInteger()) return static_cast<int>(*i);
    if (const std::string* s = v->asString()) {
        char* end = nullptr;
        const long l = std::strtol(s->c_str(), &end, 10);
        if (end != s->c_str()) return static_cast<int>(l);
    }
    return fallback;
}

void setIniPath(char* destination) {
    const std::string folder = libraryFolder();
    if (destination == nullptr) return;
    destination[0] = 0;
    if (!folder.empty()) copyField(destination, sizeof(g_szINIPath), folder + "KELVATITLE.plist");
}

void setModeFromIni() {
    const char* ini = g_szINIPath;
    g_iniTitleScoreEngineID = GetPrivateProfileInt("COMMON", "SelectTitleScoreEngine", 0, ini);
    g_iniTitleMinSizeShortSide = GetPrivateProfileInt("COMMON", "TitleImageMinSizeShortSide", 117, ini);
    g_iniTitleMinSizeLongSide = GetPrivateProfileInt("COMMON", "TitleImageMinSizeLongSide", 172, ini);
    g_iniTitleScoreThresshold = GetPrivateProfileInt("COMMON", "ThressholdTitleScore", 75, ini);
    g_iniTitleMaxSizeSplitSearchKey = GetPrivateProfileInt("COMMON", "TitleMaxSizeSplitSearchKey", 1000, ini);
    g_iniTitleCameraResoDoc = GetPrivateProfileInt("TitleOCRProfile", "CameraResoDoc", 50, ini);
    g_iniTitleCameraResoDocJP = GetPrivateProfileInt("TitleOCRProfile", "CameraResoDocJP", 50, ini);
}

void strTrim(char* text) {
    if (text == nullptr) return;
    size_t n = std::strlen(text), b = 0;
    while (b < n && text[b] == ' ')
        ++b;
    while (n > b && text[n - 1] == ' ')
        --n;
    std::memmove(text, text + b, n - b);
    text[n - b] = 0;
}

int strDelQuote(char* text) {
    if (text == nullptr) return -1;
    const size_t n = std::strlen(text);
    if (n <= 2) return -1;
    const char q = text[0];
    if ((q != '\'' && q != '"') || text[n - 1] != q) return -1;
    std::memmove(text, text + 1, n - 2);
    text[n - 2] = 0;
    return 0;
}

std::map<std::string, std::map<std::string, std::string>> anlIni(const char* path) {
    std::map<std::string, std::map<std::string, std::string>> out;
    if (path == nullptr) return out;
    std::ifstream in(path, std::ios::binary);
    if (!in) return out;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    for (char& c : text)
        if (c == '\r') c = '\n';
    std::string sectionName;
    std::map<std::string, std::string> section;
    bool open = false;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() <= 2 || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            if (open) out[sectionName] = section;
            sectionName = line.substr(1, line.size() - 2);
            section.clear();
            open = true;
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos || !open) continue;
        std::string name = line.substr(0, eq), value = line.substr(eq + 1);
        strTrim(name.data());
        name.resize(std::strlen(name.c_str()));
        strTrim(value.data());
        value.resize(std::strlen(value.c_str()));
        strDelQuote(value.data());
        value.resize(std::strlen(value.c_str()));
        if (!value.empty()) section[name] = value;
    }
    if (open) out[sectionName] = section;
    return out;
}

double GetTimeCounter(int64_t* integer) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const double ms = (static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec)) / 1e6;
    if (integer != nullptr) *integer = static_cast<int64_t>(ms);
    return ms;
}

void MeasureStart(int64_t* slot) {
    if (g_iLogMode < 2) return;
    GetTimeCounter(slot != nullptr ? slot : &g_dwMeasureStart);
}

void MeasureEnd(int64_t* slot) {
    if (g_iLogMode < 2) return;
    int64_t now = 0;
    GetTimeCounter(&now);
    if (slot != nullptr) {
        *slot = now - *slot;
    } else {
        g_dwMeasureEnd = now;
        g_dwMeasureMargin = now - g_dwMeasureStart;
    }
}

bool LogModeInit() {
    setIniPath(g_szINIPath);
    g_iLogCount = 0;
    g_szLogPath[0] = 0;
    if (g_szINIPath[0] == 0) {
        g_iLogMode = 0;
        g_iLogMax = 1;
        return false;
    }
    g_iLogMode = GetPrivateProfileInt("COMMON", "LogMode", 0, g_szINIPath);
    g_iLogMax = GetPrivateProfileInt("COMMON", "LogMax", 1, g_szINIPath);
    const std::string logs = qv::paths::logsDir();
    if (!logs.empty()) copyField(g_szLogPath, sizeof(g_szLogPath), logs + "/KELVATITLE/");
    if (g_iLogMode != 0 && g_szLogPath[0] != 0) MakeSureDirectoryPathExists(g_szLogPath);
    return true;
}

bool LogMsg(const char* text) {
    if (text == nullptr || !loggingAllowed(2, 100) || text[0] == ' ') return false;
    return appendLine(std::string(g_szLogPath) + "KELVATITLE.log", std::string("Msg : ") + text + "\n");
}

bool LogResult(int result) {
    if (!loggingAllowed(1, 100)) return false;
    return appendLine(std::string(g_szLogPath) + "KELVATITLE.log",
                      "Result : " + std::to_string(result) + "\n");
}

bool LogInputPram1(const _KELVAIMG* image, int inputCount, const KELVATITLERES* /*titleResult*/) {
    if (!loggingAllowed(1, 100)) return false;
    g_iLogCount = g_iLogCount % g_iLogMax + 1;
    char text[128];
    std::snprintf(text, sizeof(text), "FILE No :%d\n[KelvaTitleGetTitle]\nInput C: %d\n", g_iLogCount,
                  inputCount);
    const bool ok =
        appendLine(std::string(g_szLogPath) + "KELVATITLE.log", text, g_iLogCount == 1 ? "w" : "a");
    if (g_iLogMode == 2 && image != nullptr) {
        char path[512];
        std::snprintf(path, sizeof(path), "%sKELVATITLE_C%03d.raw", g_szLogPath, g_iLogCount);
        BmpWrite(image, path);
    }
    return ok;
}

bool LogProcTime(const _proc_time* times) {
    if (times == nullptr || !loggingAllowed(1, 100)) return false;
    char text[160];
    std::snprintf(text, sizeof(text), "time,%u,%u,%u,%u,%u\n", times->start, times->end, times->conversion,
                  times->title, times->date);
    return appendLine(std::string(g_szLogPath) + "KELVATITLE_PROCTIME.log", text);
}

bool LogResult_DocTyp(const char* sourceFile, int line, const char* text, int level) {
    if (text == nullptr || !loggingAllowed(level, 10000)) return false;
    const char* base = sourceFile != nullptr ? std::strrchr(sourceFile, '/') : nullptr;
    base = base != nullptr ? base + 1 : (sourceFile != nullptr ? sourceFile : "");
    char out[640];
    std::snprintf(out, sizeof(out), "%s(%d) : %s\n", base, line, text);
    return appendLine(std::string(g_szLogPath) + "/KELVATITLE.log", out);
}

// ---- BMP ----

namespace {

void put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}
uint32_t get16(const unsigned char* p) {
    return static_cast<uint32_t>(p[0] | p[1] << 8);
}
uint32_t get32(const unsigned char* p) {
    return get16(p) | get16(p + 2) << 16;
}

} // namespace

int BmpWrite(const _KELVAIMG* image, const char* path) {
    if (image == nullptr || path == nullptr || image->pData == nullptr || image->nWidth <= 0 ||
        image->nHeight <= 0)
        return -1;
    const int depth = image->nDepth;
    if (depth != 1 && depth != 8 && depth != 24) return -1;
    const int64_t width = image->nWidth, height = image->nHeight;
    const int64_t stride = depth == 24  ? (3 * width + 3) / 4 * 4
                           : depth == 8 ? (width + 3) / 4 * 4
                                        : (width + 31) / 32 * 4;
    const int palette = depth == 24 ? 0 : depth == 8 ? 256 : 2;
    const int64_t offset = 54 + 4 * palette;
    const int64_t fileSize = offset + stride * height;
    if (fileSize > 0x7FFFFFFF) return -1;
    std::vector<unsigned char> header(static_cast<size_t>(offset), 0);
    header[0] = 'B';
    header[1] = 'M';
    put32(&header[2], static_cast<uint32_t>(fileSize));
    put32(&header[10], static_cast<uint32_t>(offset));
    put32(&header[14], 40);
    put32(&header[18], static_cast<uint32_t>(width));
    put32(&header[22], static_cast<uint32_t>(height));
    put16(&header[26], 1);
    put16(&header[28], static_cast<uint32_t>(depth));
    put32(&header[34], static_cast<uint32_t>(stride * height));
    put32(&header[38], static_cast<uint32_t>(image->nXReso * 1000 / 25.4));
    put32(&header[42], static_cast<uint32_t>(image->nYReso * 1000 / 25.4));
    put32(&header[46], static_cast<uint32_t>(palette));
    for (int i = 0; i < palette; ++i) {
        unsigned char* e = &header[54 + 4 * i];
        const unsigned char g = depth == 8 ? static_cast<unsigned char>(i) : (i == 0 ? 255 : 0);
        e[0] = e[1] = e[2] = g;
    }
    // The whole file is made in memory and written at once.
    std::vector<unsigned char> file;
    try {
        file.assign(static_cast<size_t>(fileSize), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::memcpy(file.data(), header.data(), header.size());
    const int64_t lineBytes = image->nLineBytes > 0 ? image->nLineBytes : stride;
    for (int64_t y = 0; y < height; ++y) {
        unsigned char* row = file.data() + offset + (height - 1 - y) * stride;
        const unsigned char* src = image->pData + y * lineBytes;
        if (depth == 24) {
            for (int64_t x = 0; x < width; ++x) {
                row[3 * x] = src[3 * x + 2];
                row[3 * x + 1] = src[3 * x + 1];
                row[3 * x + 2] = src[3 * x];
            }
        } else {
            std::memcpy(row, src, static_cast<size_t>(std::min(lineBytes, stride)));
        }
    }
    FILE* f = nullptr;
    if (fopen_s(&f, path, "wb") != 0) return -1;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

int BmpRead(_KELVAIMG* image, const char* path) {
    if (image == nullptr || path == nullptr) return 0;
    FILE* f = nullptr;
    if (fopen_s(&f, path, "rb") != 0) return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size < 54 || size > (1L << 31)) {
        std::fclose(f);
        return 0;
    }
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[static_cast<size_t>(size)]);
    const bool read = bytes != nullptr &&
                      std::fread(bytes.get(), 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
    std::fclose(f);
    if (!read) return 0;
    struct {
        const unsigned char* p;
        size_t n;
        size_t size() const { return n; }
        const unsigned char& operator[](size_t i) const { return p[i]; }
    } data{bytes.get(), static_cast<size_t>(size)};
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M' || get32(&data[14]) != 40 ||
        get32(&data[30]) != 0)
        return 0;
    const int32_t width = static_cast<int32_t>(get32(&data[18]));
    const int32_t height = static_cast<int32_t>(get32(&data[22]));
    const uint32_t depth = get16(&data[28]);
    const uint64_t offset = get32(&data[10]);
    if ((depth != 1 && depth != 8 && depth != 24) || width <= 0 || height <= 0 || width > 100000 ||
        height > 100000)
        return 0;
    const uint64_t stride = depth == 24  ? (3ull * width + 3) / 4 * 4
                            : depth == 8 ? (uint64_t(width) + 3) / 4 * 4
                                         : (uint64_t(width) + 31) / 32 * 4;
    if (offset < 54 || offset > data.size() ||
        (data.size() - offset) / stride < static_cast<uint64_t>(height))
        return 0;
    const int32_t lineBytes = depth == 24 ? 3 * width : depth == 8 ? width : (width + 7) / 8;
    auto* pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(lineBytes) * height));
    if (pixels == nullptr) return 0;
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* src = &data[offset + stride * static_cast<uint64_t>(height - 1 - y)];
        uint8_t* dst = pixels + static_cast<size_t>(y) * lineBytes;
        if (depth == 24) {
            for (int32_t x = 0; x < width; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        } else {
            std::memcpy(dst, src, static_cast<size_t>(lineBytes));
        }
    }
    *image = _KELVAIMG{};
    image->pData = pixels;
    image->nDepth = static_cast<int32_t>(depth);
    image->bBGR = 0;
    image->nWidth = width;
    image->nHeight = height;
    image->nLineBytes = lineBytes;
    image->nImageSize = lineBytes * height;
    image->nXReso = static_cast<int32_t>((get32(&data[38]) + 5) * 25.4 / 1000);
    image->nYReso = static_cast<int32_t>((get32(&data[42]) + 5) * 25.4 / 1000);
    image->nEndX = width - 1;
    image->nEndY = height - 1;
    return 1;
}

// ---- Base64 ----

char* base64_encode(const unsigned char* data, size_t length, size_t* outLength) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t n = (length + 2) / 3 * 4;
    auto* out = static_cast<char*>(std::malloc(n + 1));
    if (out == nullptr) return nullptr;
    size_t o = 0;
    for (size_t i = 0; i < length; i += 3) {
        const uint32_t v = uint32_t(data[i]) << 16 | (i + 1 < length ? uint32_t(data[i + 1]) << 8 : 0) |
                           (i + 2 < length ? data[i + 2] : 0);
        out[o++] = kAlphabet[v >> 18 & 63];
        out[o++] = kAlphabet[v >> 12 & 63];
        out[o++] = i + 1 < length ? kAlphabet[v >> 6 & 63] : '=';
        out[o++] = i + 2 < length ? kAlphabet[v & 63] : '=';
    }
    out[o] = 0;
    if (outLength != nullptr) *outLength = o;
    return out;
}

unsigned char* base64_decode(const char* text, size_t length, size_t* outLength) {
    if (text == nullptr || length % 4 != 0) return nullptr;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    auto* out = static_cast<unsigned char*>(std::malloc(length / 4 * 3 + 1));
    if (out == nullptr) return nullptr;
    size_t o = 0;
    for (size_t i = 0; i < length; i += 4) {
        int v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = text[i + k] == '=' ? 0 : value(text[i + k]);
        if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0) {
            std::free(out);
            return nullptr;
        }
        const uint32_t w = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
        out[o++] = static_cast<unsigned char>(w >> 16);
        if (text[i + 2] != '=') out[o++] = static_cast<unsigned char>(w >> 8);
        if (text[i + 3] != '=') out[o++] = static_cast<unsigned char>(w);
    }
    out[o] = 0;
    if (outLength != nullptr) *outLength = o;
    return out;
}
