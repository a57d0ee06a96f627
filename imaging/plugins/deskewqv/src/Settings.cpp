// Settings beside the library and its optional text log.
#include "Internal.h"

#include <Shims.h>

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace qvdcq {

namespace {

// Guards the variables below. It is not recursive, so LogWrite and settings() must not be called
// while it is held.
std::mutex g_lock;
bool g_read = false;
Settings g_settings;
int g_logMask = 0;
std::string g_logFolder;

std::string OwnFolder() {
    char folder[256] = {};
    return zarn::getModulePath(nullptr, folder) == 0 ? std::string(folder) : std::string();
}

// The caller holds g_lock. Everything is reset first, so an empty name leaves the defaults of
// Settings with logging off.
void Read(const std::string& file) {
    g_settings = Settings{};
    g_logMask = 0;
    g_logFolder.clear();
    if (file.empty()) return;
    const char* f = file.c_str();
    auto i = [&](const char* section, const char* key, int fallback) {
        return zarn::GetPrivateProfileInt(section, key, fallback, f);
    };
    Settings& s = g_settings;
    g_logMask = i("LOG", "Mode", 0);
    char folder[256] = {};
    zarn::GetPrivateProfileString("LOG", "FilePath", "", folder, sizeof folder, f);
    g_logFolder = folder;
    s.proc = i("RSN", "Proc", 0);
    // Tripled to match the 3 * n that Vertical_Noise_RemoveCommon compares it with; the default 5
    // becomes 15.
    s.checkWidth = i("RSN", "CheckWidth", 5) * 3;
    // The cast keeps the low eight bits, so 256 becomes 0, a level at which Vertical_Noise_Remove5
    // changes nothing.
    s.checkLevel = uint8_t(i("RSN", "CheckLevel", 16));
    s.gradSLC = i("RSN", "GradSLC", 6);
    s.edgePerCent = i("RSN", "EdgePerCent", 66);
    s.streakMaxW = i("RSN", "StreakMaxW", 20);
    s.lvSerchMax = i("RSN", "LvSerchMax", 150);
    s.lvSerchStep = i("RSN", "LvSerchStep", 10);
    s.whiteSLCAdj = i("RSN", "WhiteSLCAdj", 15);
    s.yFilSize = i("RSN", "YFilSize", 0);
    s.yGradSLC = i("RSN", "YGradSLC", 50);
    s.alarmWidth = i("RSN", "AlarmWidth", 5) * 3;
    s.alarmNum = i("RSN", "AlarmNum", 1);
    s.correctRate = i("RSN", "CorrectRate", 33);
    s.mergeShadowCutMode = i("Common", "AutoMergeShadowCutMode", 0);
    if (s.mergeShadowCutMode >= 3 || s.mergeShadowCutMode < 0) s.mergeShadowCutMode = 0;
    s.mergeShadowCutLength = i("Common", "AutoMergeShadowCutLength", 0);
}

} // namespace

const Settings& settings() {
    std::lock_guard lock(g_lock);
    if (!g_read) {
        // Set before the attempt, so a failed folder lookup is not retried and the defaults stay
        // until ReloadSettings is called.
        g_read = true;
        const std::string folder = OwnFolder();
        if (!folder.empty() && folder.size() <= 226) Read(folder + "/" + kIniFileName);
    }
    return g_settings;
}

// Marks the settings as read, so that a later call of settings() does not replace these values
// with those from the file beside the library.
void ReloadSettings(const std::string& file) {
    std::lock_guard lock(g_lock);
    g_read = true;
    Read(file);
}

// Ten characters of date, eight of time, three of milliseconds and two blanks make 23, so out
// needs room for 24 bytes.
void getLocaleTime(char* out) {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    const std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    char text[96];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d %03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  int(now.tv_usec / 1000));
    std::memcpy(out, text, 23);
    out[23] = '\0';
}

bool LogWrite(const char* text) {
    std::string path;
    {
        // Held just to copy the path, so file access does not block other users of the settings.
        // Folder and file name are joined without adding a separator.
        std::lock_guard lock(g_lock);
        path = g_logFolder + kLogFile;
    }
    FILE* file = nullptr;
    if (zarn::fopen_s(&file, path.c_str(), "a") != 0) return false;
    std::fputs(text, file);
    std::fclose(file);
    return true;
}

// Returns a malloc buffer that the caller must free, or null when memory runs out. Null text gives
// an empty string, and values from 0x110000 up are dropped.
char* wchartoutf8(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p) {
        const uint32_t c = uint32_t(*p);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // For 0xE9 the two bytes are 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x110000) {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    char* copy = static_cast<char*>(std::malloc(out.size() + 1));
    if (copy != nullptr) std::memcpy(copy, out.c_str(), out.size() + 1);
    return copy;
}

} // namespace qvdcq

extern "C" {

void SettingLogParam(int levelMask, const char* folder) {
    qvdcq::settings(); // a later first read must not undo these
    std::lock_guard lock(qvdcq::g_lock);
    qvdcq::g_logMask = levelMask;
    qvdcq::g_logFolder = folder != nullptr ? std::string(folder).substr(0, 255) : std::string();
}

void OutputDebugStringLog(int level, const char* format, ...) {
    if (format == nullptr) return;
    {
        // The block ends before LogWrite is reached, because LogWrite takes the same lock. One bit
        // shared by level and mask is enough to log.
        std::lock_guard lock(qvdcq::g_lock);
        if ((level & qvdcq::g_logMask) == 0) return;
    }
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args while measuring the length, so the second pass needs its
    // own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n >= 0) {
        std::string message(size_t(n) + 1, '\0');
        std::vsnprintf(message.data(), message.size(), format, again);
        message.resize(size_t(n));
        qvdcq::LogWrite(message.c_str());
    }
    va_end(again);
}

} // extern "C"
