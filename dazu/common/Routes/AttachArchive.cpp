#include "dazu/common/Routes/DocumentPaths.h"

#include "QVLog/QVLog.h"
#include "qv/fs/Fs.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unzip.h>
#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace qv::dazu {

namespace {

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

zip_fileinfo infoOf(const QFileInfo& file) {
    zip_fileinfo info{};
    const QDateTime t = file.lastModified();
    info.tmz_date.tm_sec = uInt(t.time().second());
    info.tmz_date.tm_min = uInt(t.time().minute());
    info.tmz_date.tm_hour = uInt(t.time().hour());
    info.tmz_date.tm_mday = uInt(t.date().day());
    info.tmz_date.tm_mon = uInt(t.date().month() - 1);
    info.tmz_date.tm_year = uInt(t.date().year());
    return info;
}

bool addEntry(zipFile zip, const QFileInfo& file, const QString& name) {
    const zip_fileinfo info = infoOf(file);
    const bool folder = file.isDir();
    const QByteArray entry = (folder ? name + u'/' : name).toUtf8();
    const int large = !folder && file.size() >= 0xffffffffLL;
    // Bit 11: the names are UTF-8.
    if (zipOpenNewFileInZip4_64(zip, entry.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                folder ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1 << 11, large) != ZIP_OK)
        return false;
    bool ok = true;
    if (!folder) {
        QFile in(file.filePath());
        ok = in.open(QIODevice::ReadOnly);
        QByteArray chunk;
        while (ok && !(chunk = in.read(1 << 20)).isEmpty())
            ok = zipWriteInFileInZip(zip, chunk.constData(), unsigned(chunk.size())) == ZIP_OK;
        ok = ok && in.error() == QFileDevice::NoError;
    }
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

bool writeArchive(const QString& archive, const QFileInfo& item) {
    zipFile zip = zipOpen64(native(archive).c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = addEntry(zip, item, item.fileName());
    if (ok && item.isDir()) {
        QDirIterator it(item.filePath(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        const QDir base(item.path());
        while (ok && it.hasNext()) {
            const QFileInfo entry(it.next());
            if (entry.isSymLink()) continue; // links are not followed out of the item
            ok = addEntry(zip, entry, base.relativeFilePath(entry.filePath()));
        }
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Reads every entry through, so that each one's CRC is checked.
bool verifyArchive(const QString& archive) {
    unzFile unz = unzOpen64(native(archive).c_str());
    if (!unz) return false;
    bool ok = unzGoToFirstFile(unz) == UNZ_OK;
    std::unique_ptr<char[]> buffer(new char[1 << 16]);
    while (ok) {
        ok = unzOpenCurrentFile(unz) == UNZ_OK;
        int read = 0;
        while (ok && (read = unzReadCurrentFile(unz, buffer.get(), 1 << 16)) > 0) {
        }
        ok = ok && read == 0;
        ok = unzCloseCurrentFile(unz) == UNZ_OK && ok;
        if (!ok) break;
        const int next = unzGoToNextFile(unz);
        if (next == UNZ_END_OF_LIST_OF_FILE) break;
        ok = next == UNZ_OK;
    }
    unzClose(unz);
    return ok;
}

} // namespace

bool createAttachArchiveFile(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return false;
    QString source = *path;
    while (source.size() > 1 && source.endsWith(u'/'))
        source.chop(1);
    const QFileInfo item(source);
    if (!item.exists() || !QFileInfo::exists(item.path())) return false;
    const QString archive = source + QStringLiteral(".zip");
    const QString part = archive + QStringLiteral(".part");
    // The partial archive's name is claimed before anything is written to it.
    const int fd = ::open(native(part).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        QVLOG_ERROR("the archive of %s cannot be started", qPrintable(source));
        return false;
    }
    ::close(fd);
    if (!writeArchive(part, item) || !verifyArchive(part)) {
        QVLOG_ERROR("the archive of %s could not be written", qPrintable(source));
        qv::fs::removeFile(native(part));
        return false;
    }
    if (const auto error = qv::fs::renameNoReplace(native(part), native(archive))) {
        QVLOG_ERROR("the archive of %s cannot take its name: %s", qPrintable(source),
                    error.message().c_str());
        qv::fs::removeFile(native(part));
        return false;
    }
    // The item goes only once its archive is complete.
    if (const auto error = qv::fs::removeTree(native(source)))
        QVLOG_ERROR("the archived item stays: %s", error.message().c_str());
    return true;
}

} // namespace qv::dazu
