/*
 * Hands each platform log line to the bound writer, or formats it onto the standard error while
 * none is bound.
 */
#include "qv/LogSink.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace qv::logsink {

namespace {

std::atomic<Writer> g_writer{nullptr};

const char* levelName(int level) {
    static const char* const names[] = {"ERROR", "WARN", "NOTICE", "INFO", "DEBUG"};
    // Levels start at 1, so kWarn (2) takes names[1]; a number outside 1 to 5 is shown as NOTICE.
    return level >= kError && level <= kDebug ? names[level - kError] : "NOTICE";
}

// The line as the logging library writes it, in one write so that lines of threads do not mix.
void writeToStandardError(int level, const char* file, const char* function, int line, const char* format,
                          va_list args) {
    const char* slash = file ? std::strrchr(file, '/') : nullptr;
    char message[2048];
    // Longer messages are cut to 2047 characters and still terminated.
    std::vsnprintf(message, sizeof message, format, args);
    std::fprintf(stderr, "[%s] %s[%d] %s: %s\n", levelName(level), slash ? slash + 1 : (file ? file : ""),
                 line, function ? function : "", message);
}

} // namespace

void bind(Writer writer) {
    g_writer.store(writer, std::memory_order_release);
}

void write(int level, const char* file, const char* function, int line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Loaded once into a local, so a bind(nullptr) on another thread cannot empty it between the
    // test and the call.
    if (const Writer writer = g_writer.load(std::memory_order_acquire))
        writer(level, file, function, line, format, args);
    else
        writeToStandardError(level, file, function, line, format, args);
    va_end(args);
}

} // namespace qv::logsink
