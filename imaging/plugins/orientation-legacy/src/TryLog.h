// The detector's own diagnostic log, switched on by "LogMode" = 1 in section "COMMON" of the settings
// file beside the library; written to the user's log folder. Levels: 1 errors, 4 summaries, 64 traces.
#pragma once

#include <string>

namespace tryzarn {

inline constexpr const char* kSettingsFile = "TryZarnDetectOrientation.plist";
inline constexpr const char* kLogFile = "TryZarnDetectOrientation.log";

enum : int { kLogError = 1, kLogSummary = 4, kLogTrace = 64 };

// Reads the switch from the settings file in `moduleFolder`; with a mode other than 0 makes the log
// folder. 0 when logging stays off, else whether the folder exists.
int ZarnLogInit(const std::string& moduleFolder);
void TryLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The log folder (with a trailing "/") and the log file; empty while the mode is 0.
std::string TryLogFolder();
std::string TryLogFilePath();
// One line as written: local time, process id, level, message.
std::string FormatLogLine(const char* stamp, unsigned pid, int level, const char* message);

} // namespace tryzarn
