#pragma once

#include "QvSvcPCWIFI/Build.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The framework's own trace file: a date, thread and process prefix and a level label on each
// message, a block of system information at the head of a new file, and rotation by size.
class QvSvcPCWIFILogManager {
public:
    static QvSvcPCWIFILogManager& sharedManager();
    static void sharedManagerClose();

    void setLogInfo(const QString& path, int32_t levelSetting, uint32_t maxFileKBSize);
    bool setLogModeLevel(int32_t levelSetting);
    void addLog(const QString& message, int32_t level);
    void addLog(const QString& message) { addLog(message, 0); }
    bool outputLog(const QString& line);
    QString createLogMessageFromLog(const QString& message, int32_t level) const;
    static QString createSystemProfeleString(bool* ok = nullptr);
    static QString getModelName();
    void backUpOldLog();
    // The name a full file is moved to (local time of `now`).
    static QString backupPathFor(const QString& path, const QDateTime& now);

    static const char* labelForLevel(int32_t level);
    static int32_t outputLevelForSetting(int32_t setting);

    int32_t outputLevel() const { return _outputLevel; }

private:
    QvSvcPCWIFILogManager() = default;
    bool outputLogLocked(const QString& line);

    mutable QRecursiveMutex _lock;
    QString _logFilePath;
    int32_t _outputLevel = 9;
    uint64_t _u64MaxFileSize = 0;
};

namespace qvpcwifi {

// Writes to the system log (the suite's log); tests may capture it instead.
void systemLog(const QString& text);
using SystemLogSink = std::function<void(const QString&)>;
void setSystemLogSink(SystemLogSink sink);

// Hexadecimal dump: a line break, then "%02lx " per byte, a line break after every `perLine` bytes.
// Byte ranges in `redact` (offset, length) are shown as "** " so that secrets never reach a log.
QString hexStringWithRange(const QByteArray& data, uint32_t perLine, uint32_t limit,
                           const std::vector<std::pair<int, int>>& redact = {});

// Appends UTF-8 text to a file, creating it first; throws std::runtime_error with the reason.
bool outputAppendToFilePath(const QString& text, const QString& path);

// A fixed-width text field: exactly `length` bytes when the last one is not zero, else up to the
// first zero; blanks and tabs trimmed at both ends; none when not UTF-8.
std::optional<QString> stringTrimSpaceWithCharacters(const uint8_t* bytes, size_t length);

// "message\n<function> (L.<line>)": the detailed form for results and errors.
QString detailedMessage(const QString& message, const char* function, int line);

} // namespace qvpcwifi

#define QVPCWIFI_LOG(level, ...)                                                                             \
    QvSvcPCWIFILogManager::sharedManager().addLog(QString::asprintf(__VA_ARGS__), level)
#define QVPCWIFI_LOG_DETAIL(level, ...)                                                                      \
    QvSvcPCWIFILogManager::sharedManager().addLog(                                                           \
        qvpcwifi::detailedMessage(QString::asprintf(__VA_ARGS__), __PRETTY_FUNCTION__, __LINE__), level)
