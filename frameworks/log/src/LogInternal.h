#pragma once

// Shared by the flat and the leveled family inside the library.

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "qv/plist/Plist.h"

// QVLog links QVLogLite and shares its state (one cached level, one sink per process), so these are
// visible between the two libraries.
#define QVLOG_INTERNAL __attribute__((visibility("default")))

namespace qv::log::detail {

// Which family asks: they differ in how strictly they read the settings and where their
// diagnostics go (the flat family's to the system log, the leveled family's to the standard output).
enum class Family { Flat, Leveled };

inline constexpr int32_t kFlatUnread = -99;
inline constexpr int64_t kLeveledUnread = std::numeric_limits<int64_t>::min();

// The leveled family's cached level in force.
QVLOG_INTERNAL extern std::atomic<int64_t> g_leveledLevel;

// <suite settings>/QVLog.plist, created from the installed template when missing; the dictionary
// it holds, or absent (diagnostics written).
QVLOG_INTERNAL std::optional<plist::Value> loadSettings(Family family);

// Sends a finished line to the sink and the system log.
QVLOG_INTERNAL void emitLine(int level, const std::string& line);
// Sends a library diagnostic to the sink and to the family's destination.
QVLOG_INTERNAL void emitDiagnostic(Family family, const std::string& text);

// "<file's last path component>[<line>]" as both line formats begin after the level.
QVLOG_INTERNAL std::string place(const char* file, int line);

} // namespace qv::log::detail
