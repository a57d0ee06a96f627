/*
 * Changes a dictionary file that several programs share. updateLockedPlist makes the folder, takes
 * the FileLock, reads the dictionary, hands it to the caller's change and commits the result
 * through a temporary file, holding the lock until it returns. The lock sits on a file of its own
 * because the rename replaces the data file, and a lock on the old one would not stop a program
 * that opens the new one. readDictionary takes no lock.
 */
#include "LockedPlist.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv::config {

namespace {

// An exclusive lock on `<file>.lock`, taken with a bounded wait.
class FileLock {
public:
    FileLock(const QString& path, qv::Clock& clock, int waitMs) {
        // The lock belongs to the open file, so a started program that inherited the descriptor
        // would keep it held; O_CLOEXEC prevents that.
        m_fd = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) return;
        const uint64_t deadline = clock.nowMillis() + uint64_t(waitMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            // Only a busy lock or an interrupted call is tried again; other errors give up at
            // once. A waitMs of 0 makes a single attempt.
            if ((errno != EWOULDBLOCK && errno != EINTR) || clock.nowMillis() >= deadline) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            clock.sleepMillis(5);
        }
        m_locked = true;
    }
    ~FileLock() {
        if (m_fd >= 0) ::close(m_fd); // closing lets the lock go
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

// Moves a file that holds no dictionary out of the way under a name of its own, so that the next
// write starts afresh without destroying what was there.
bool keepAside(const QString& path) {
    const QString base = path + QStringLiteral(".corrupt-") +
                         QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    QString aside = base;
    // exists() follows links and reports a dangling one as missing, so isSymLink() is asked too;
    // otherwise the rename would overwrite that link.
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + u'-' + QString::number(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
        QVLOG_WARN("%s holds no dictionary and cannot be moved aside; it is not written.", qPrintable(path));
        return false;
    }
    QVLOG_WARN("%s held no dictionary; it is kept as %s.", qPrintable(path), qPrintable(aside));
    return true;
}

} // namespace

bool updateLockedPlist(const QString& path, const std::function<bool(QVariantMap&)>& change, qv::Clock* clock,
                       int waitMs, QFileDevice::Permissions permissions) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        QVLOG_WARN("failed to create the folder of %s.", qPrintable(path));
        return false;
    }
    // Held in a local so that the shared clock stays alive while the lock uses it by reference.
    const std::shared_ptr<qv::Clock> shared = clock ? nullptr : qv::Clock::shared();
    FileLock lock(path, clock ? *clock : *shared, waitMs);
    if (!lock.locked()) {
        QVLOG_WARN("%s stayed locked; it is not written.", qPrintable(path));
        return false;
    }
    QVariantMap dict;
    if (QFileInfo::exists(path)) {
        QString error;
        const QVariant root = qv::plist::readPlist(path, &error);
        if (root.typeId() == QMetaType::QVariantMap) {
            dict = root.toMap();
        } else if (!keepAside(path)) {
            return false;
        }
    }
    // An answer of false means there is nothing to save, which counts as success.
    if (!change(dict)) return true;
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(dict, qv::plist::Format::Xml, &ok);
    if (!ok) return false;
    QSaveFile file(path);
    // The permissions are set on the temporary file before the data goes in, so the contents never
    // appear under the final name with wider ones. Until commit() the old file is untouched; on an
    // earlier failure QSaveFile discards the temporary one.
    if (!file.open(QIODevice::WriteOnly) || (permissions && !file.setPermissions(permissions)) ||
        file.write(data) != data.size() || !file.commit()) {
        QVLOG_WARN("write %s failed.", qPrintable(path));
        return false;
    }
    return true;
}

QVariantMap QVCommonFunc::readDictionary(const QString& path) {
    if (!QFileInfo::exists(path)) return {};
    const QVariant value = qv::plist::readPlist(path);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

} // namespace qv::config
