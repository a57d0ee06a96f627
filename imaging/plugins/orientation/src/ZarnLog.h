// The plug-in's own diagnostic log, switched on by "LogMode" = 1 in section "COMMON" of its
// settings file. Levels: 1 errors, 4 summaries, 64 traces, 128 histogram rows.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

inline constexpr const char* kIniFileName = "ZarnDetectOrientation3.plist";
inline constexpr const char* kIniAppCommon = "COMMON";
inline constexpr const char* kIniKeyLogMode = "LogMode";
inline constexpr const char* kLogFile = "ZarnDetectOrientation3.log";
// A log that grows past this many bytes moves to "<name>.1" (replacing the one before).
inline constexpr int64_t kLogCapBytes = 4 * 1024 * 1024;

enum : int { kLogError = 1, kLogSummary = 4, kLogTrace = 64, kLogHistogram = 128 };

void ZarnLogInit();
void ZarnLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The log file's path; empty while logging is off.
std::string ZarnLogFilePath();

} // namespace zarn
