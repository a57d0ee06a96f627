#include "qvh/ImageHelpers.h"

#include "qvh/ServerUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qvh {

QString getFileName(const QString& folder, const QString& extension, NameStyle style) {
    if (folder.isEmpty()) return {};
    const QString dir = folder + QStringLiteral("/ResultFiles");
    if (!QDir().mkpath(dir)) return {};
    const QDateTime now = QDateTime::currentDateTime();
    QString base = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    if (style == NameStyle::Worker) base = QString::number(::getpid()) + u'_' + base;
    QString path = dir + u'/' + base + extension;
    for (int counter = 0; QFileInfo::exists(path); ++counter)
        path = dir + u'/' + base + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0')) + extension;
    if (path.toUtf8().size() > kMaxPathLength) return {};
    return path;
}

std::optional<uint64_t> GetVolumeInfo(const QString& path) {
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
}

bool writeNewFile(const QString& path, const QByteArray& data, bool* diskFull) {
    if (diskFull) *diskFull = false;
    const QByteArray target = QFile::encodeName(path);
    const QByteArray dir = QFile::encodeName(QFileInfo(path).path());
    QByteArray temp = dir + "/.qvhtmp-XXXXXX";
    const int fd = ::mkstemp(temp.data()); // mode 0600
    if (fd < 0) {
        if (diskFull) *diskFull = errno == ENOSPC || errno == EDQUOT;
        return false;
    }
    qsizetype done = 0;
    bool ok = true;
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (diskFull) *diskFull = errno == ENOSPC || errno == EDQUOT;
            ok = false;
        } else {
            done += n;
        }
    }
    if (ok && ::fsync(fd) != 0) {
        if (diskFull) *diskFull = errno == ENOSPC || errno == EDQUOT;
        ok = false;
    }
    ::close(fd);
    if (ok && ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0)
        ok = false;
    if (!ok) ::unlink(temp.constData());
    return ok;
}

} // namespace qvh
