#include "qv/device/QVDevCtlCommandLog.h"

#include "qv/Paths.h"
#include "qv/usb/Clock.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::device {

namespace {

std::atomic<uint64_t (*)()> g_clock{nullptr};

uint64_t nowMicros() {
    auto c = g_clock.load();
    return c ? c() : usb::SystemClock::shared().nowMicros();
}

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

} // namespace

void QVDevCtlCommandLog::SetMicrosecondClock(uint64_t (*clock)()) {
    g_clock = clock;
}

const char* QVDevCtlCommandLog::GetLogFormatString(uint32_t kind) {
    return kind <= 10 ? kFormats[kind] : nullptr;
}

std::string QVDevCtlCommandLog::GetLogFilePath() {
    const std::string folder = paths::joinPath(paths::stateHome(), "Quvindra");
    if (!paths::ensureDir(folder, 0700)) return {};
    const std::string path = paths::joinPath(folder, "DeviceLog.log");
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && uint64_t(st.st_size) > kRotateSize) {
        const std::time_t t = std::time(nullptr);
        std::tm lt{};
        localtime_r(&t, &lt);
        char name[64];
        std::snprintf(name, sizeof name, "DeviceLog_%d%.2d%.2d%.2d%.2d%.2d.log", lt.tm_year + 1900,
                      lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec);
        const std::string rotated = paths::joinPath(folder, name);
        // Never replace an earlier rotated file of the same second.
        if (::access(rotated.c_str(), F_OK) != 0) std::rename(path.c_str(), rotated.c_str());
    }
    return path;
}

void QVDevCtlCommandLog::WriteToDeviceLog(const LOG_VALUE& v, uint32_t kind) {
    if (kind > 10) return;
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
        std::fprintf(f, kFormats[kind], static_cast<long long>(nowMicros() / 1000));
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
