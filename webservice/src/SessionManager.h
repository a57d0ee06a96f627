#pragma once

// Browser sessions: one record per connected page, and the registry of them with their folders.

#include "Records.h"

#include <QMutex>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>

namespace qv::websdk {

class UserContext {
public:
    UserContext(QString sessionId, QString origin);

    const QString& sessionId() const { return sessionId_; }
    const QString& origin() const { return origin_; }
    // The first 8 hexadecimal digits of the id's SHA-256: the only form log lines show.
    QString sessionIdEncrypted();
    // The origin's host (decoded from IDNA) and ":port" when the origin names one; empty without.
    QString originOnlyHostAndPort() const;
    bool sameWith(const QString& origin) const { return origin_ == origin; }
    bool originStartsWith(const QString& prefix) const { return origin_.startsWith(prefix); }

    ConfirmStatus confirmStatus() const;
    void setConfirmStatus(ConfirmStatus status);

    void setCurrentScanFileInfos(const QStringList& filepaths);
    QList<ScanFileInfo> getScanFileInfos() const;
    QList<ScanFileInfo> getCurrentScanFileInfos() const;
    void clearCurrentScanFileInfos();

private:
    const QString sessionId_;
    const QString origin_;
    const std::optional<QUrl> originUrl_;
    mutable QMutex mutex_; // the fields below are written and read from several threads
    std::optional<QString> sessionIdEncryptedCache_;
    ConfirmStatus confirmStatus_ = ConfirmStatus::INITILIZED;
    QList<ScanFileInfo> scanFileInfos_;
    QList<ScanFileInfo> currentScanFileInfos_;
};

using UserContextRef = std::shared_ptr<UserContext>;

class SessionManager {
public:
    // Live sessions beyond which connect fails, so a page cannot fill the disk with folders.
    static constexpr int kMaxSessions = 64;

    // The new session's id: 32 lower-case hexadecimal digits. Throws SdkError MaxAttemptCountReached
    // after three failed attempts (or when the registry is full).
    static QString createSession(const QString& origin);
    static UserContextRef getUserContext(const QString& sessionId);
    // Throws SdkError UnableToEnsureDataFolder.
    static QString getSessionFolder(const QString& sessionId);
    // Throws SdkError UnavailableSessionId, or the folder's creation error.
    static void checkAndCreateSessionFolder(const QString& sessionId);
    // Unknown ids do nothing; throws when the folder could not be removed (the session is gone).
    static void destroySession(const QString& sessionId);
    // Clears session folders left from an earlier run; never throws.
    static void removeAllSessionFolder();

    // Whether a text has the form of a session id.
    static bool isSessionIdForm(const QString& text);
    // Forgets every session without touching folders (tests).
    static void resetForTesting();
    // Fails the next `count` folder creations (tests of the retry).
    static void failNextFolderCreationsForTesting(int count);
};

} // namespace qv::websdk
