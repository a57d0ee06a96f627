#pragma once

// Where the platform layers write their log lines.
//
// The layers sit below the suite's logging library, so they cannot call it. They write through this
// sink instead, and the logging library binds its flat entry (vprintLog) to it when it is loaded, so
// in a program the lines take the same levels, settings and destinations as every other line. Until
// a writer is bound (a program or test without the logging library) a line goes to the standard
// error in the logging library's form, "[LEVEL] <file>[line] function: message".
//
//   QV_PLATFORM_LOG_ERROR("event %s not sent: %s", name, reason);

#include <cstdarg>

#define QV_LOGSINK_EXPORT __attribute__((visibility("default")))

namespace qv::logsink {

// The levels as the logging library numbers them.
enum Level { kError = 1, kWarn = 2, kNotice = 3, kInfo = 4, kDebug = 5 };

using Writer = void (*)(int level, const char* file, const char* function, int line, const char* format,
                        va_list args);

// Binds the writer every later line goes to; nullptr goes back to the standard error.
QV_LOGSINK_EXPORT void bind(Writer writer);

QV_LOGSINK_EXPORT void write(int level, const char* file, const char* function, int line, const char* format,
                             ...) __attribute__((format(printf, 5, 6)));

} // namespace qv::logsink

#define QV_PLATFORM_LOG_ERROR(fmt, ...)                                                                      \
    ::qv::logsink::write(::qv::logsink::kError, __FILE__, __func__, __LINE__, fmt __VA_OPT__(, ) __VA_ARGS__)
#define QV_PLATFORM_LOG_WARN(fmt, ...)                                                                       \
    ::qv::logsink::write(::qv::logsink::kWarn, __FILE__, __func__, __LINE__, fmt __VA_OPT__(, ) __VA_ARGS__)
#define QV_PLATFORM_LOG_NOTICE(fmt, ...)                                                                     \
    ::qv::logsink::write(::qv::logsink::kNotice, __FILE__, __func__, __LINE__, fmt __VA_OPT__(, ) __VA_ARGS__)
