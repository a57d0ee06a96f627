#pragma once

// The suite's logging library. Two entry families share the levels, the level in force and the
// destinations:
//
//   flat:     printLog(level, file, function, line, format, ...)   (QVLog and QVLogLite)
//             "[NOTICE] Scanner.cpp[42] open: device busy"
//   leveled:  qv::logError(file, function, line, items...) ...     (QVLog only)
//             "[ERROR] Store.cpp[12] (load): [7, "name"]"
//
// Levels: 1 ERROR, 2 WARN, 3 NOTICE, 4 INFO, 5 DEBUG. A line is written when the level in force (the
// "LogLevel" number of <suite settings>/QVLog.plist, 3 when unset) is at least the line's level.
// ERROR lines go to the system log at LOG_ERR, the others at LOG_WARNING, LOG_NOTICE, LOG_INFO and
// LOG_DEBUG. Each family reads the settings once per process.
//
// Use the macros: QVLOG_ERROR("cannot open %s", path) for the flat family,
// QV_LOG_ERROR("cannot open", path, code) for the leveled one.

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "qv/plist/Plist.h"

#define QVLOG_EXPORT __attribute__((visibility("default")))

enum {
    QVLOG_LEVEL_ERROR = 1,
    QVLOG_LEVEL_WARN = 2,
    QVLOG_LEVEL_NOTICE = 3,
    QVLOG_LEVEL_INFO = 4,
    QVLOG_LEVEL_DEBUG = 5,
};

// An exported class with no members: the library's marker type.
class QVLOG_EXPORT QVLog {};

extern "C" {

// The flat family's cached level in force; -99 until it has been read.
QVLOG_EXPORT extern int32_t g_LogLevel;

// Writes one line when `level` (1 to 5) is within the level in force; other levels write nothing.
// `format` is a printf format filled from the remaining arguments. The line is
// "[LEVEL] <last path component of file>[line] function: message".
QVLOG_EXPORT void printLog(int level, const char* file, const char* function, int line, const char* format,
                           ...) __attribute__((format(printf, 5, 6)));
QVLOG_EXPORT void vprintLog(int level, const char* file, const char* function, int line, const char* format,
                            va_list args) __attribute__((format(printf, 5, 0)));

// The level in force of the flat family (read from the settings on the first call).
QVLOG_EXPORT int32_t getLogLevel(void);

} // extern "C"

// The logging settings dictionary, created from the installed template when the file is missing;
// absent when it cannot be found, created or read, or is not a dictionary.
QVLOG_EXPORT std::optional<qv::plist::Value> getQVLogPlistInfo();

// The flat entry with an object in place of the format: the description is the message, written as
// it stands (no format characters are interpreted).
QVLOG_EXPORT void printLog(int level, const char* file, const char* function, int line,
                           const std::string& description);

namespace qv::log {

// Receives every text the library writes: log lines with their level (1 to 5), and the library's
// own diagnostics (settings file not found, template missing, ...) with level kDiagnosticLevel.
using LogSink = void (*)(int level, const char* text);
inline constexpr int kDiagnosticLevel = 0;

// Installs a sink (nullptr removes it). With `systemLogToo` false, lines and diagnostics go to the
// sink only, not to the system log or the standard output (tests).
QVLOG_EXPORT void setLogSink(LogSink sink, bool systemLogToo = true);

// Writes one line whatever the level in force, as it stands, at the system log's NOTICE priority
// (the sink gets it with level QVLOG_LEVEL_NOTICE): the trace output of a library that has a trace
// switch of its own.
QVLOG_EXPORT void writeTraceLine(const std::string& text);

// Forgets both cached levels, so that the next line reads the settings again (tests).
QVLOG_EXPORT void resetLogLevelCache();

// The name of a level in a line ("ERROR" ... "DEBUG"), or nullptr outside 1 to 5.
QVLOG_EXPORT const char* levelName(int level);

namespace detail {
QVLOG_EXPORT std::string describeReal(double value);
QVLOG_EXPORT std::string describeFloat(float value);
QVLOG_EXPORT std::string describePlist(const qv::plist::Value& value);
QVLOG_EXPORT void appendQuoted(std::string& out, std::string_view text);
// Leveled family (QVLog only).
QVLOG_EXPORT int64_t leveledLogLevel();
QVLOG_EXPORT void writeLeveled(int level, const char* file, const char* function, int line,
                               const std::string& items);

template <class T>
concept StringLike = std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, std::nullptr_t>;
template <class T>
concept HasStdString = requires(const T& t) {
    { t.toStdString() } -> std::convertible_to<std::string>;
};
template <class T>
concept MapLike = requires(const T& t) {
    typename T::key_type;
    typename T::mapped_type;
    t.begin();
    t.end();
};
template <class T>
concept RangeLike = requires(const T& t) {
    t.begin();
    t.end();
};
// A range whose elements are of its own type (a file-system path) is not rendered as a list.
template <class T>
concept SelfRange =
    RangeLike<T> && std::is_same_v<std::remove_cvref_t<decltype(*std::declval<const T&>().begin())>, T>;
template <class T>
concept Streamable = requires(std::ostream& os, const T& t) {
    os << t;
};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsPair : std::false_type {};
template <class A, class B> struct IsPair<std::pair<A, B>> : std::true_type {};
} // namespace detail

// Appends the debug form of a value: strings in double quotes with escapes, numbers as digits,
// bools as true/false, optionals as Optional(x) or nil, sequences as [a, b], maps as [k: v].
template <class T> void appendDebug(std::string& out, const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::nullptr_t>) {
        out += "nil";
    } else if constexpr (std::is_same_v<U, bool>) {
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<U, char>) {
        detail::appendQuoted(out, std::string_view(&value, 1));
    } else if constexpr (std::is_integral_v<U>) {
        out += std::to_string(value);
    } else if constexpr (std::is_enum_v<U>) {
        out += std::to_string(static_cast<std::underlying_type_t<U>>(value));
    } else if constexpr (std::is_same_v<U, float>) {
        out += detail::describeFloat(value);
    } else if constexpr (std::is_floating_point_v<U>) {
        out += detail::describeReal(static_cast<double>(value));
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        if (value)
            detail::appendQuoted(out, value);
        else
            out += "nil";
    } else if constexpr (detail::StringLike<U>) {
        detail::appendQuoted(out, std::string_view(value));
    } else if constexpr (detail::HasStdString<U>) {
        detail::appendQuoted(out, value.toStdString());
    } else if constexpr (std::is_same_v<U, qv::plist::Value>) {
        out += detail::describePlist(value);
    } else if constexpr (detail::IsOptional<U>::value) {
        if (value) {
            out += "Optional(";
            appendDebug(out, *value);
            out += ')';
        } else {
            out += "nil";
        }
    } else if constexpr (detail::IsPair<U>::value) {
        out += '(';
        appendDebug(out, value.first);
        out += ", ";
        appendDebug(out, value.second);
        out += ')';
    } else if constexpr (detail::MapLike<U>) {
        if (value.begin() == value.end()) {
            out += "[:]";
            return;
        }
        out += '[';
        bool first = true;
        for (const auto& [k, v] : value) {
            if (!first) out += ", ";
            first = false;
            appendDebug(out, k);
            out += ": ";
            appendDebug(out, v);
        }
        out += ']';
    } else if constexpr (detail::RangeLike<U> && !detail::SelfRange<U>) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ", ";
            first = false;
            appendDebug(out, item);
        }
        out += ']';
    } else if constexpr (detail::Streamable<U>) {
        std::ostringstream os;
        os << value;
        out += os.str();
    } else {
        static_assert(sizeof(U) == 0, "no debug form for this type");
    }
}

template <class T> std::string debugDescription(const T& value) {
    std::string out;
    appendDebug(out, value);
    return out;
}

// The plain description of a value: texts as they stand, anything else in its debug form.
template <class T> std::string description(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (detail::HasStdString<U>) {
        return value.toStdString();
    } else if constexpr (std::is_same_v<U, qv::plist::Value>) {
        if (const std::string* text = value.asString()) return *text;
        return detail::describePlist(value);
    } else {
        return debugDescription(value);
    }
}

// The items of a leveled call rendered as a list: "[" + debug forms separated by ", " + "]".
template <class... Items> std::string renderItems(const Items&... items) {
    std::string out = "[";
    [[maybe_unused]] size_t n = 0;
    ((out += (n++ ? ", " : ""), appendDebug(out, items)), ...);
    out += ']';
    return out;
}

} // namespace qv::log

// The flat entry with any other object: its description is the message.
template <class T>
requires(!std::is_convertible_v<const T&, const char*> &&
         !std::is_convertible_v<const T&, std::string>) void printLog(int level, const char* file,
                                                                      const char* function, int line,
                                                                      const T& object) {
    if (level < QVLOG_LEVEL_ERROR || level > QVLOG_LEVEL_DEBUG || getLogLevel() < level) return;
    printLog(level, file, function, line, qv::log::description(object));
}

namespace qv {

namespace log::detail {
template <class... Items>
inline void leveled(int level, const char* file, const char* function, int line, const Items&... items) {
    // A suppressed line costs the level test only; nothing is rendered before it passes.
    if (leveledLogLevel() < level) return;
    writeLeveled(level, file, function, line, renderItems(items...));
}
} // namespace log::detail

template <class... Items>
void logError(const char* file, const char* function, int line, const Items&... items) {
    log::detail::leveled(QVLOG_LEVEL_ERROR, file, function, line, items...);
}
template <class... Items>
void logWarning(const char* file, const char* function, int line, const Items&... items) {
    log::detail::leveled(QVLOG_LEVEL_WARN, file, function, line, items...);
}
template <class... Items>
void logNotice(const char* file, const char* function, int line, const Items&... items) {
    log::detail::leveled(QVLOG_LEVEL_NOTICE, file, function, line, items...);
}
template <class... Items>
void logInfo(const char* file, const char* function, int line, const Items&... items) {
    log::detail::leveled(QVLOG_LEVEL_INFO, file, function, line, items...);
}
template <class... Items>
void logDebug(const char* file, const char* function, int line, const Items&... items) {
    log::detail::leveled(QVLOG_LEVEL_DEBUG, file, function, line, items...);
}

} // namespace qv

// Flat family with the caller's place filled in.
#define QVLOG_ERROR(fmt, ...)                                                                                \
    printLog(QVLOG_LEVEL_ERROR, __FILE__, __func__, __LINE__, fmt __VA_OPT__(, ) __VA_ARGS__)
#define QVLOG_WARN(fmt, ...)                                                                                 \
    printLog(QVLOG_LEVEL_WARN, __FILE__, __func__, __LINE__, fmt __VA_OPT__(, ) __VA_ARGS__)
#define QVLOG_NOTICE(fmt, ...)                                                                               \
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, __func__, __LINE__, fmt __VA_OPT__(, ) __VA_ARGS__)
#define QVLOG_INFO(fmt, ...)                                                                                 \
    printLog(QVLOG_LEVEL_INFO, __FILE__, __func__, __LINE__, fmt __VA_OPT__(, ) __VA_ARGS__)
#define QVLOG_DEBUG(fmt, ...)                                                                                \
    printLog(QVLOG_LEVEL_DEBUG, __FILE__, __func__, __LINE__, fmt __VA_OPT__(, ) __VA_ARGS__)

// Leveled family (QVLog only) with the caller's place filled in.
#define QV_LOG_ERROR(...) ::qv::logError(__FILE__, __func__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define QV_LOG_WARN(...) ::qv::logWarning(__FILE__, __func__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define QV_LOG_NOTICE(...) ::qv::logNotice(__FILE__, __func__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define QV_LOG_INFO(...) ::qv::logInfo(__FILE__, __func__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define QV_LOG_DEBUG(...) ::qv::logDebug(__FILE__, __func__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
