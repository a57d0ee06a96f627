#pragma once

// The REST framework's communication log: every request sent and every answer received, as text
// entries in the file the using program names, with a system-profile header on a new file and
// rotation by size. Short diagnostic lines go to the suite's log instead (diagnostic()).

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVariant>

#include <cstdint>

class QVNetworkComLogManager {
public:
    static QVNetworkComLogManager& sharedManager();

    void setLogInfo(const QString& path, int32_t levelSetting, uint32_t maxFileKBSize);
    bool setLogModeLevel(int32_t levelSetting);
    int32_t outputLevel() const;
    void addLog(const QString& message) { addLog(message, 0); }
    void addLog(const QString& message, int32_t type);
    bool outputLog(const QString& line);
    static QString createLogMessageFromLog(const QString& message, int32_t type);

    // The text of a request: method, URL, headers (the credential of "Authorization" masked) and,
    // for POST, PUT and PATCH, the JSON body with every "password" masked.
    static QString formatRequestString(const QString& method, const QString& url,
                                       const QList<QPair<QByteArray, QByteArray>>& headers,
                                       const QByteArray& body, int range);
    // The text of an answer with every "session_id" masked; empty when nothing was decoded.
    static QString formatResponseString(const QVariant& answer, int range, int status, const QString& error);
    // Dictionaries with their arrays of numbers as lines of `range` hexadecimal values.
    static QVariant formatLog(const QVariant& object, int range);

    static constexpr char kMask[] = "********";

private:
    QVNetworkComLogManager() = default;
    void backUpOldLog();

    mutable QRecursiveMutex m_lock;
    QString m_logFilePath;
    int32_t m_outputLevel = 9;
    uint64_t m_maxFileSize = 0;
};

// A short diagnostic line of the framework (the suite's log).
void qvrestDiagnostic(const QString& text);
