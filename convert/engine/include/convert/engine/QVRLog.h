#pragma once

// The log functions of the earlier receipt and card products' code, which does not use the
// suite's leveled logging. QVRLog writes always; QVRDebugLog only when the level of the program's
// "receipt.plist" resource ("LogLevel") is exactly 2, the file read once, on the first debug line.
// Lines go through the platform log sink, which the converter binds to the suite's log.

namespace qv::convert {

// printf-style format (the earlier code's "%@" arguments are passed as "%s" texts).
void QVRLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void QVRDebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The card product's name for QVRLog.
#define NMNSLog ::qv::convert::QVRLog

// The level read from the resource: 1 when the resource is missing or has no number "LogLevel".
int getLogLevel();
// The process-wide level (-1 until the first debug line reads it).
int currentLogLevel();
// Forgets the level read, so that the next debug line reads the resource again (tests).
void resetLogLevelForTests();

// Writes "<name> start" on creation and "<name> end" when it goes, through QVRDebugLog.
class QVRDebugScope {
public:
    explicit QVRDebugScope(const char* name) : m_name(name) { QVRDebugLog("%s start", m_name); }
    ~QVRDebugScope() { QVRDebugLog("%s end", m_name); }
    QVRDebugScope(const QVRDebugScope&) = delete;
    QVRDebugScope& operator=(const QVRDebugScope&) = delete;

private:
    const char* m_name;
};

} // namespace qv::convert
