#pragma once

// The download-count reporter: takes the queued count records under the shared lock, posts each to
// the count service, and puts back what was not accepted, the unsent records first.

#include <QString>
#include <QStringList>

class RKXDownloadCount {
public:
    struct Paths {
        QString queue, lock, versionPlist, replyCopy;
    };
    // The suite's files: the queue and its lock next to the updater's machine-wide settings, the
    // version record with the service's address, the reply copy in the user's runtime folder.
    static Paths suitePaths();

    // `secondMs`: the milliseconds one second of the waits lasts (1000 as shipped).
    RKXDownloadCount(Paths paths, int secondMs, int logLevel);

    void sendDownloadCountInfo();
    bool getDownloadCountInfo(QStringList* items);
    void saveDownloadInfoToFile(const QStringList& unsent);
    bool createLockFile(const QString& queuePath, const QString& lockPath);
    void sendDownloadInfoFromArray(QStringList& items);
    bool sendStartupInfo(const QString& record);
    QString getStartupURL() const;
    // The reply's return text ("OK" or "NG"), empty when the reply is not a valid answer.
    static QString parseReply(const QByteArray& xml);

private:
    void pause(int seconds) const;
    void log(int level, const QString& text) const;

    Paths paths_;
    int secondMs_;
    int logLevel_;
};
