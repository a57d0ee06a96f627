#pragma once

// The device command log for support: each command's name, command block, data sent and received,
// status, errors and time stamps, in a plain-text file below the user's log folder. Every record
// opens the file, appends and closes it; the file is moved aside with a time stamp once it grows
// beyond 10 MiB. The tick records read the process's clock (qv::Clock::shared()).

#include <cstdint>
#include <string>

namespace qv::device {

struct LOG_VALUE {
    int32_t number = 0;         // byte count of a data record, or the status or error
    const char* text = nullptr; // the command's name or the note
    const uint8_t* data = nullptr;
};

enum : uint32_t {
    LOG_COMMAND = 0,
    LOG_CDB = 1,
    LOG_STATUS = 2,
    LOG_DATA_RECEIVE = 3,
    LOG_DATA_SEND = 4,
    LOG_TICK1 = 5,
    LOG_TICK2 = 6,
    LOG_ERR = 7,
    LOG_TEXT = 8,
    LOG_PERFORMANCE = 9,
    LOG_SCANSPEC = 10,
};

class QVDevCtlCommandLog {
public:
    // The log file's path (its folder created 0700), rotating an oversized file first; empty when
    // the folder cannot be made. The rotated file is named "DeviceLog_<local time, 14 digits>.log";
    // when that name is taken (a rotation earlier in the same second), "_001", "_002", ... follow
    // the digits, so that no file is replaced and the newest name still sorts last.
    static std::string GetLogFilePath();
    static void WriteToDeviceLog(const LOG_VALUE& value, uint32_t kind);
    // While paused (by any caller) no record is written, whoever sends the command: a polling pass
    // keeps the log free of its own commands. Pauses nest.
    static void Pause();
    static void Resume();
    static bool Paused();
    // The format text of a kind, null for kinds above 10.
    static const char* GetLogFormatString(uint32_t kind);

    static constexpr uint64_t kRotateSize = 0xA00000; // 10,485,760 bytes
};

} // namespace qv::device
