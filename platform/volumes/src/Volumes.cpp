#include "qv/volumes/Volumes.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QStringList>

namespace qv::volumes {

namespace {

QMutex gMutex;
QString gMountInfoPath;

QString mountInfoPath() {
    QMutexLocker lock(&gMutex);
    return gMountInfoPath.isEmpty() ? QStringLiteral("/proc/self/mountinfo") : gMountInfoPath;
}

// A field of the table with its octal escapes (space, tab, newline, backslash) undone.
QString unescape(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (char d : digits)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

struct Mount {
    QString point;
    QString type;
};

// The entry of the longest mount point above the canonical path; none for a missing path.
Mount mountOf(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) return {};
    QFile f(mountInfoPath());
    if (!f.open(QIODevice::ReadOnly)) return {};
    Mount best;
    qsizetype bestSize = -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 5 || dash + 1 >= fields.size()) continue;
        const QString point = unescape(fields[4]);
        const bool above =
            point == QLatin1String("/") || canonical == point ||
            canonical.startsWith(point.endsWith(QLatin1Char('/')) ? point : point + QLatin1Char('/'));
        // A later entry on the same point covers an earlier one.
        if (!above || point.size() < bestSize) continue;
        bestSize = point.size();
        best = {point, unescape(fields[dash + 1])};
    }
    return best;
}

} // namespace

QString fileSystemType(const QString& path) {
    return mountOf(path).type;
}

QString mountPoint(const QString& path) {
    return mountOf(path).point;
}

bool isNetworkFileSystemType(const QString& type) {
    static const QStringList types = {QStringLiteral("cifs"),       QStringLiteral("smb3"),
                                      QStringLiteral("smbfs"),      QStringLiteral("nfs"),
                                      QStringLiteral("nfs4"),       QStringLiteral("davfs"),
                                      QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.gvfsd-fuse")};
    return types.contains(type);
}

bool isNetworkVolume(const QString& path) {
    return isNetworkFileSystemType(fileSystemType(path));
}

void setMountInfoPath(const QString& path) {
    QMutexLocker lock(&gMutex);
    gMountInfoPath = path;
}

} // namespace qv::volumes
