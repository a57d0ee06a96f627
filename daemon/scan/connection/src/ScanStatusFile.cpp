#include "ScanStatusFile.h"

#include "QVCommonFunc.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qv::resident::connection {

namespace {

constexpr char kScanStatus[] = "ScanStatus";
constexpr char kScanProfile[] = "ScanProfile";

// An exclusive lock on `<file>.lock`, taken with a bounded wait.
class FileLock {
public:
    FileLock(const QString& path, qv::Clock& clock, int waitMs) {
        m_fd = ::open(QFile::encodeName(path + QStringLiteral(".lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) return;
        const uint64_t deadline = clock.nowMillis() + uint64_t(waitMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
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
    bool locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

} // namespace

ScanStatusFile::ScanStatusFile(QString path, qv::Clock* clock)
    : m_path(path.isEmpty() ? qv::config::QVCommonFunc::scanStatusPlistPath() : std::move(path)),
      m_clock(clock ? clock : qv::Clock::shared().get()) {}

QVariantMap ScanStatusFile::read() const {
    if (!QFileInfo::exists(m_path)) return {};
    return qv::plist::readPlist(m_path).toMap();
}

bool ScanStatusFile::update(const std::function<void(QVariantMap&)>& change) {
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        QVLOG_WARN("failed to create the scan-status folder.");
        return false;
    }
    FileLock lock(m_path, *m_clock, kLockWaitMs);
    if (!lock.locked()) {
        QVLOG_WARN("The scan-status file stayed locked; the status is not written.");
        return false;
    }
    QVariantMap dict = read();
    change(dict);
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(dict, qv::plist::Format::Xml, &ok);
    if (!ok) return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        QVLOG_WARN("write ScanStatus plist failed.");
        return false;
    }
    return true;
}

bool ScanStatusFile::updateScanStatusPlist(int status, const QVariantMap& scanProfile) {
    return update([&](QVariantMap& dict) {
        dict.insert(QLatin1String(kScanStatus), status);
        if (status == 1 && !scanProfile.isEmpty())
            dict.insert(
                QLatin1String(kScanProfile),
                QVariantMap{
                    {QStringLiteral("ProfileID"), scanProfile.value(QStringLiteral("ProfileID"))},
                    {QStringLiteral("ProfileName"), scanProfile.value(QStringLiteral("Setting Name"))},
                    {QStringLiteral("SaveFolder"), scanProfile.value(QStringLiteral("Save Folder"))}});
        else
            dict.remove(QLatin1String(kScanProfile));
    });
}

} // namespace qv::resident::connection
