/*
 * Appends diagnostic lines to a file in the user's log folder when the settings ask for it.
 * ZarnLogInit has to run first: until then the mode is 0 and TryLog returns without writing. It
 * sets the mode and folder that the other functions read, and one mutex guards both together with
 * the shared message buffer.
 */
#include "TryLog.h"

#include "Shims.h"

#include <qv/Paths.h>

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace tryzarn {

namespace {

std::mutex g_logMutex;
int g_logMode = 0;
std::string g_logFolder; // with a trailing "/"
char g_message[10240];

} // namespace

int ZarnLogInit(const std::string& moduleFolder) {
    std::lock_guard lock(g_logMutex);
    g_logFolder.clear();
    // The settings file is looked for beside the library only, never in the current folder.
    const std::string settings = moduleFolder + "/" + kSettingsFile;
    g_logMode =
        moduleFolder.empty() ? 0 : zarn::GetPrivateProfileInt("COMMON", "LogMode", 0, settings.c_str());
    if (g_logMode == 0) return 0;
    // Each user's own log folder, never the library's folder.
    g_logFolder = qv::paths::joinPath(qv::paths::logsDir(), "ZarnLog") + "/";
    return qv::paths::ensureDir(g_logFolder) ? 1 : 0;
}

std::string TryLogFolder() {
    std::lock_guard lock(g_logMutex);
    return g_logFolder;
}

std::string TryLogFilePath() {
    std::lock_guard lock(g_logMutex);
    return g_logFolder.empty() ? std::string() : g_logFolder + kLogFile;
}

std::string FormatLogLine(const char* stamp, unsigned pid, int level, const char* message) {
    // The first call only measures. The second is told size() + 1 because its closing null falls
    // on the string's own terminator.
    const int n = std::snprintf(nullptr, 0, "%s, 0x%04X, 0x%02X, %s\n", stamp, pid, unsigned(level), message);
    std::string line(size_t(n), '\0');
    std::snprintf(line.data(), line.size() + 1, "%s, 0x%04X, 0x%02X, %s\n", stamp, pid, unsigned(level),
                  message);
    return line;
}

void TryLog(int level, const char* format, ...) {
    std::lock_guard lock(g_logMutex);
    // Only mode 1 writes; other non-zero modes get a folder from ZarnLogInit but no lines.
    if (g_logMode != 1 || format == nullptr) return;
    FILE* file = nullptr;
    if (zarn::fopen_s(&file, (g_logFolder + kLogFile).c_str(), "a") != 0) return;
    va_list args;
    va_start(args, format);
    // A message longer than 10239 bytes is cut here.
    std::vsnprintf(g_message, sizeof g_message, format, args);
    va_end(args);
    char stamp[32];
    zarn::getLocaleTime(stamp);
    const std::string line = FormatLogLine(stamp, unsigned(::getpid()), level, g_message);
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

} // namespace tryzarn
