#include "sendto/handoff/HandOffArchive.h"

#include "QVLog/QVLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// minizip's "zip.h" comes by its folder (libzip installs one too).
#include <minizip/zip.h>

namespace qv::sendto::handoff {

namespace {

constexpr uLong kUnixMadeBy = (3u << 8) | 20u;

bool addFile(::zipFile zip, const QString& path, const QString& name) {
    const QFileInfo file(path);
    zip_fileinfo info{};
    const QDateTime t = file.lastModified();
    info.tmz_date.tm_sec = uInt(t.time().second());
    info.tmz_date.tm_min = uInt(t.time().minute());
    info.tmz_date.tm_hour = uInt(t.time().hour());
    info.tmz_date.tm_mday = uInt(t.date().day());
    info.tmz_date.tm_mon = uInt(t.date().month() - 1);
    info.tmz_date.tm_year = uInt(t.date().year());
    info.external_fa = uLong(S_IFREG | 0644) << 16;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray entry = name.toUtf8();
    // Bit 11: the name is UTF-8.
    if (zipOpenNewFileInZip4_64(zip, entry.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, kUnixMadeBy, 1u << 11,
                                file.size() >= 0xFFFFFFFFLL ? 1 : 0) != ZIP_OK)
        return false;
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(256 * 1024);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            ok = false;
        else if (zipWriteInFileInZip(zip, chunk.constData(), unsigned(chunk.size())) != ZIP_OK)
            ok = false;
    }
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

} // namespace

bool isSafeEntryName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

bool createZip(const QString& zipPath, const QStringList& files) {
    if (zipPath.isEmpty() || files.isEmpty()) return false;
    QSet<QString> names;
    for (const QString& f : files) {
        const QString name = QFileInfo(f).fileName();
        if (!isSafeEntryName(name) || names.contains(name) || !QFileInfo(f).isFile()) {
            QVLOG_ERROR("%s cannot go into the archive", qUtf8Printable(f));
            return false;
        }
        names.insert(name);
    }
    const QFileInfo target(zipPath);
    QByteArray pattern = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                           QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return false;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    ::zipFile zip = zipOpen64(pattern.constData(), APPEND_STATUS_CREATE);
    bool ok = zip != nullptr;
    for (const QString& f : files) {
        if (!ok) break;
        ok = addFile(zip, f, QFileInfo(f).fileName());
    }
    if (zip && zipClose(zip, nullptr) != ZIP_OK) ok = false;
    // Never replaces: an archive that appeared meanwhile stays, and this one fails.
    if (ok) ok = ::link(pattern.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) == 0;
    ::unlink(pattern.constData());
    return ok;
}

} // namespace qv::sendto::handoff
