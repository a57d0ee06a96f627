/*
 * Appends time-stamped lines to a per-user log file when the settings ask for it. ZarnLogInit
 * reads the mode and sets the folder; unless the mode is 1, ZarnLog writes nothing and
 * ZarnLogFilePath returns an empty string. One mutex guards the mode, the path and the shared text
 * buffer.
 */
#include "ZarnLog.h"

#include "Shims.h"

#include <qv/Paths.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace zarn {

namespace {

std::mutex g_logMutex;
int g_iZarnLogMode = 0;
std::string g_szZarnLogPath; // with a trailing "/"
char ZarnLogBuffer[10240];

} // namespace

void ZarnLogInit() {
    std::lock_guard lock(g_logMutex);
    char config[256] = {};
    g_szZarnLogPath.clear();
    if (!GetConfigPath(config)) {
        g_iZarnLogMode = 0;
        return;
    }
    const std::string settings = std::string(config) + "/" + kIniFileName;
    g_iZarnLogMode = GetPrivateProfileInt(kIniAppCommon, kIniKeyLogMode, 0, settings.c_str());
    if (g_iZarnLogMode == 0) return;
    // Each user's own log folder, never a machine-wide one.
    g_szZarnLogPath = qv::paths::joinPath(qv::paths::logsDir(), "ZarnLog") + "/";
    qv::paths::ensureDir(g_szZarnLogPath);
}

std::string ZarnLogFilePath() {
    std::lock_guard lock(g_logMutex);
    return g_iZarnLogMode == 1 ? g_szZarnLogPath + kLogFile : std::string();
}

void ZarnLog(int level, const char* format, ...) {
    std::lock_guard lock(g_logMutex);
    if (g_iZarnLogMode != 1 || format == nullptr) return;
    const std::string path = g_szZarnLogPath + kLogFile;
    struct stat st {};
    // A file that has reached the cap becomes the ".1" file, replacing the previous one, so old
    // text takes up one extra file at most.
    if (::stat(path.c_str(), &st) == 0 && st.st_size >= kLogCapBytes)
        std::rename(path.c_str(), (path + ".1").c_str());
    FILE* file = nullptr;
    if (fopen_s(&file, path.c_str(), "a") != 0) return;
    va_list args;
    va_start(args, format);
    // Longer messages are cut to fit the buffer.
    std::vsnprintf(ZarnLogBuffer, sizeof ZarnLogBuffer, format, args);
    va_end(args);
    char stamp[32];
    getLocaleTime(stamp);
    std::fprintf(file, "%s, 0x%04X, 0x%02X, %s\n", stamp, unsigned(::getpid()), unsigned(level),
                 ZarnLogBuffer);
    std::fclose(file);
}

} // namespace zarn
