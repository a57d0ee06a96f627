#pragma once

// The web service's log lines, file locations and small utilities.
//
// A line is "[LEVEL] <file>[<line>] (<function>): [items]" and goes to the system log at one
// priority whatever its level; the level in force comes from the service's own log settings file
// ("LogLevel", 3 when absent), read once per process.

#include "QVLog/QVLog.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <string>

namespace qv::websdk {

inline constexpr int kLevelUnread = -99;

// The level in force (read from the settings on the first call).
int getLogLevel();
// Forgets the level read (tests).
void resetLogLevelForTesting();
// Writes one finished line when `level` is within the level in force.
void writeLine(int level, const char* tag, const char* file, const char* function, int line,
               const std::string& items);

template <class... Items>
void logAt(int level, const char* tag, const char* file, const char* function, int line,
           const Items&... items) {
    if (getLogLevel() < level) return;
    writeLine(level, tag, file, function, line, qv::log::renderItems(items...));
}

// The service's file locations.
enum class AppSpecificPath {
    DATA_FOLDER,
    PLIST_EXPORT_FOLDER,
    LOG_PLIST_FILE,
    LOCATE_FILE,
};
std::optional<QString> getPathFor(AppSpecificPath which);

// SHA-256 as 64 lower-case hexadecimal digits.
QString sha256(const QByteArray& data);
QString sha256(const QString& text);
// The digest of a file's content, read in pieces; none when it cannot be read.
std::optional<QString> sha256OfFile(const QString& path);

// "1_2_3" -> {1, 2, 3}; none for anything else.
std::optional<std::array<quint32, 3>> splitJsVersion(const QString& text);

// The suite prefix followed by ".QuvindraWebSDKService".
QString serviceBundleId();

} // namespace qv::websdk

#define WS_LOG_ERROR(...) ::qv::websdk::logAt(1, "[ERROR] ", __FILE__, __func__, __LINE__, __VA_ARGS__)
#define WS_LOG_WARN(...) ::qv::websdk::logAt(2, "[WARN] ", __FILE__, __func__, __LINE__, __VA_ARGS__)
#define WS_LOG_NOTICE(...) ::qv::websdk::logAt(3, "[NOTICE] ", __FILE__, __func__, __LINE__, __VA_ARGS__)
#define WS_LOG_INFO(...) ::qv::websdk::logAt(4, "[INFO] ", __FILE__, __func__, __LINE__, __VA_ARGS__)
#define WS_LOG_DEBUG(...) ::qv::websdk::logAt(5, "[DEBUG] ", __FILE__, __func__, __LINE__, __VA_ARGS__)
