#pragma once

// The Wi-Fi set-up tool's log: "QueltQvDazuWifiTool.log" in the suite's log folder, one line per
// call with the tool's name, the level, a running number, a time stamp, a title and a text. A line
// is written only when its level is not above the level in force (QueltAppContext::theLogLevel).
// A file grown beyond 1 MiB is moved to the same name with ".bak" before the next line.
// Secrets never reach the log in clear: callers pass them through mask().

#include <QString>

#include <cstdint>

class QueltLog {
public:
    enum Level : int64_t { kError = 1, kWarning = 2, kInformation = 3, kTrace = 4 };
    static constexpr int64_t kSizeLimit = 1048576;

    static void writeErrorLog(const QString& title, const QString& text);
    static void writeWarningLog(const QString& title, const QString& text);
    static void writeInformationLog(const QString& title, const QString& text);
    static void writeTraceLog(const QString& title, const QString& text);
    // Title and text as NUL-terminated UTF-8; nullptr is written as "(null)".
    static void WriteToAppLog(int64_t level, const char* title, const char* text);

    // The log folder (made 0700 when missing; the path is given even when making it failed) and the
    // log file's path, after moving an oversized file aside. Empty when there is no folder path.
    static QString getLogDir();
    static QString GetLogFilePath();

    // Asterisks of the secret's length; nothing for a null or empty secret.
    static QString mask(const QString& secret);
    // Lines counted since start (every line that passed the level test).
    static uint32_t lineCounter();
};
