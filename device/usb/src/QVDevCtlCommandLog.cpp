#include "qv/device/QVDevCtlCommandLog.h"

#include "qv/Clock.h"
#include "qv/Paths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::device {

namespace {

const char* const kFormats[] = {
    "[Command] :  %s\n",
    "        CDB       :  ",
    "        Status    :  %d\n",
    "        Data [Receive]\n                  :  ",
    "        Data [Send]\n                  :  ",
    "        TickTime1 :  %lldms\n",
    "        TickTime2 :  %lldms\n",
    "        Err       :  %d\n",
    "%s\n",
    "[Performance] :  %s\n",
    "[ScanSpec] :  %s\n",
};

void hexDump(FILE* f, const uint8_t* data, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (i != 0 && i % 16 == 0)
            std::fprintf(f, "%s%.2X ", "\n                  :  ", data[i]);
        else
            std::fprintf(f, "%.2X ", data[i]);
    }
    std::fputs("\n", f);
}

// Moves `from` to `to` unless `to` exists (errno EEXIST then); a file system without the no-replace
// rename gets a hard link and an unlink, which refuse an existing name the same way.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

} // namespace

const char* QVDevCtlCommandLog::GetLogFormatString(uint32_t kind) {
    return kind <= 10 ? kFormats[kind] : nullptr;
}

std::string QVDevCtlCommandLog::GetLogFilePath() {
    const std::string folder = paths::logsDir(); // the suite's one log folder
    if (!paths::ensureDir(folder, 0700)) return {};
    const std::string path = paths::joinPath(folder, "DeviceLog.log");
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && uint64_t(st.st_size) > kRotateSize) {
        const std::time_t t = std::time(nullptr);
        std::tm lt{};
        localtime_r(&t, &lt);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%d%.2d%.2d%.2d%.2d%.2d", lt.tm_year + 1900, lt.tm_mon + 1,
                      lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec);
        // Never replace an earlier rotated file: a taken name gets the next free number. The rename
        // refuses an existing target itself, so two writers rotating at once cannot clash either.
        for (int n = 0;; ++n) {
            char name[64];
            if (n == 0)
                std::snprintf(name, sizeof name, "DeviceLog_%s.log", stamp);
            else
                std::snprintf(name, sizeof name, "DeviceLog_%s_%.3d.log", stamp, n);
            const std::string rotated = paths::joinPath(folder, name);
            if (moveWithoutReplacing(path, rotated)) break;
            if (errno != EEXIST) break; // gone already (another writer rotated it) or not movable
        }
    }
    return path;
}

namespace {
std::atomic<int> g_pauses{0};
} // namespace

void QVDevCtlCommandLog::Pause() {
    ++g_pauses;
}

void QVDevCtlCommandLog::Resume() {
    int n = g_pauses.load();
    while (n > 0 && !g_pauses.compare_exchange_weak(n, n - 1)) {
    }
}

bool QVDevCtlCommandLog::Paused() {
    return g_pauses.load() > 0;
}

void QVDevCtlCommandLog::WriteToDeviceLog(const LOG_VALUE& v, uint32_t kind) {
    if (kind > 10 || Paused()) return;
    const std::string path = GetLogFilePath();
    if (path.empty()) return;
    FILE* f = std::fopen(path.c_str(), "a+");
    if (!f) return;
    switch (kind) {
    case LOG_COMMAND:
    case LOG_TEXT:
    case LOG_PERFORMANCE:
    case LOG_SCANSPEC:
        if (v.text) std::fprintf(f, kFormats[kind], v.text);
        break;
    case LOG_STATUS:
    case LOG_ERR:
        std::fprintf(f, kFormats[kind], v.number);
        break;
    case LOG_TICK1:
    case LOG_TICK2:
        std::fprintf(f, kFormats[kind], static_cast<long long>(Clock::shared()->nowMillis()));
        break;
    case LOG_CDB:
    case LOG_DATA_RECEIVE:
    case LOG_DATA_SEND:
        if (v.data) {
            std::fputs(kFormats[kind], f);
            hexDump(f, v.data, v.number);
        }
        break;
    default:
        break;
    }
    std::fclose(f);
}

} // namespace qv::device
