/*
 * Formats printf-style messages into single lines for the log sink, at notice or debug level.
 * Debug lines depend on the LogLevel setting in a property list, which is read at the first debug
 * call and then cached for the process.
 */
#include "convert/engine/QVRLog.h"

#include "qv/LogSink.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace qv::convert {

namespace {

// -1 means that the setting has not been read yet.
std::atomic<int> g_logLevel{-1};

void writeLine(int level, const char* format, va_list args) {
    // Longer messages are cut to 4095 characters plus the terminator.
    char line[4096];
    std::vsnprintf(line, sizeof line, format, args);
    ::qv::logsink::write(level, "QVRLog", "QVRLog", 0, "%s", line);
}

// The settings resource of the program: receipt.plist among the converter's resources.
QString resourcePath() {
    return QString::fromStdString(qv::paths::resourceDir("QvhConverter")) + QStringLiteral("/receipt.plist");
}

} // namespace

void QVRLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeLine(::qv::logsink::kNotice, format, args);
    va_end(args);
}

void QVRDebugLog(const char* format, ...) {
    int level = g_logLevel.load(std::memory_order_acquire);
    if (level == -1) {
        level = getLogLevel();
        int unread = -1;
        // When two threads read the setting at once, the first to store wins; the other finds the
        // stored level in unread and uses that.
        if (!g_logLevel.compare_exchange_strong(unread, level)) level = unread;
    }
    // Only the exact value 2 lets debug lines through; 1, the fallback of getLogLevel(), does not.
    if (level != 2) return;
    va_list args;
    va_start(args, format);
    writeLine(::qv::logsink::kDebug, format, args);
    va_end(args);
}

// Reports through QVRLog(), since QVRDebugLog() would call back into here while the level is still
// unread.
int getLogLevel() {
    const QString path = resourcePath();
    if (path.isEmpty()) {
        QVRLog("%s err param.", "loadPlist");
        return 1;
    }
    if (!QFileInfo(path).isFile()) {
        QVRLog("%s file not exist.", "loadPlist");
        return 1;
    }
    const QVariantMap settings = qv::plist::readPlist(path).toMap();
    const QVariant level = settings.value(QStringLiteral("LogLevel"));
    if (!qv::plist::variantIsNumber(level)) return 1;
    return int(qv::plist::variantAsInteger(level).value_or(int(level.toDouble())));
}

// Does not trigger a read, so it gives -1 until the first debug call.
int currentLogLevel() {
    return g_logLevel.load(std::memory_order_acquire);
}

void resetLogLevelForTests() {
    g_logLevel.store(-1, std::memory_order_release);
}

} // namespace qv::convert
