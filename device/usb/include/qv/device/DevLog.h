#pragma once

// The console line of a failure in the device layer: the last component of the source path, the
// function, the line, the code as eight hexadecimal digits and the message.

#include <cstdint>
#include <functional>
#include <string>

namespace qv::device {

struct DevLogLine {
    std::string source; // "QVDeviceCtl/QVDevCtl"
    std::string function;
    int line = 0;
    uint32_t code = 0;
    std::string message;
};

// Writes one line through the suite's log (or to the installed sink).
void ConsoleLogPrint(int line, const char* sourcePath, const char* function, uint32_t code,
                     const char* message);
// Installs a sink that receives every line (tests read the messages through it); null restores the
// default.
void SetConsoleLogSink(std::function<void(const DevLogLine&)> sink);

} // namespace qv::device

#define QV_DEVLOG(path, code, msg) ::qv::device::ConsoleLogPrint(__LINE__, path, __func__, (code), (msg))
// Logs a failure and gives its code, for `return QV_DEVFAIL(...)`: the line names the function and
// line of the check itself.
#define QV_DEVFAIL(path, code, msg) (QV_DEVLOG(path, code, msg), static_cast<uint32_t>(code))
