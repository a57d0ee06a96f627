/*
 * Hands bytes over through files in one private folder: writePayloadFile creates a file and
 * returns its path, takePayloadFile reads it whole and deletes it, and removePayloadFile deletes
 * it unread. The latter two first ask isPayloadPath whether the path names a direct child of
 * payloadDir(), so other paths are neither read nor deleted. A written file stays until one of
 * them is called on it.
 */
#include "qv/appevents/PayloadFile.h"

#include "qv/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::appevents {

namespace {

constexpr const char kFolderName[] = "QuvindraXPC";

QString errnoText(const char* what) {
    return QStringLiteral("%1: %2").arg(what, ::strerror(errno));
}

// Leaves at most 40 ASCII letters, digits and underscores, so a hint cannot bring in a slash or a
// dot: "../../ACTION/x" gives "ACTIONx".
QString sanitizedHint(const QString& hint) {
    QString out;
    for (QChar c : hint) {
        if (out.size() >= 40) break;
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_')
            out.append(c);
    }
    return out.isEmpty() ? QStringLiteral("payload") : out;
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

QString payloadDir() {
    const std::string runtime = paths::runtimeDir();
    if (runtime.empty()) return {};
    const std::string dir = paths::joinPath(runtime, kFolderName);
    if (!paths::ensureDir(dir, 0700)) return {};
    return QString::fromStdString(dir);
}

QString writePayloadFile(const QByteArray& data, const QString& hint, QString* error) {
    const QString dir = payloadDir();
    if (dir.isEmpty()) {
        if (error) *error = QStringLiteral("the runtime folder is not available");
        return {};
    }
    std::string path;
    const int fd = paths::makeTempFile(dir.toStdString(), sanitizedHint(hint).toStdString() + "-", &path);
    if (fd < 0) {
        if (error) *error = errnoText("cannot create a payload file");
        return {};
    }
    ::fchmod(fd, 0600);
    const bool ok = writeAll(fd, data.constData(), data.size());
    // close() may overwrite errno, so the write's error is saved first; it wins over an error from
    // closing.
    const int savedErrno = errno;
    if (::close(fd) != 0 || !ok) {
        errno = ok ? errno : savedErrno;
        if (error) *error = errnoText("cannot write the payload file");
        ::unlink(path.c_str());
        return {};
    }
    return QString::fromStdString(path);
}

bool isPayloadPath(const QString& path) {
    const QString dir = payloadDir();
    if (dir.isEmpty() || !path.startsWith(dir + u'/')) return false;
    const QString name = path.mid(dir.size() + 1);
    // A null character would end the native path early, and a further slash could lead out of the
    // folder.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

std::optional<QByteArray> takePayloadFile(const QString& path, qint64 maxSize, QString* error) {
    auto fail = [&](const QString& text) -> std::optional<QByteArray> {
        if (error) *error = text;
        return std::nullopt;
    };
    if (!isPayloadPath(path)) return fail(QStringLiteral("not a payload file: %1").arg(path));
    const QByteArray native = path.toLocal8Bit();
    // O_NOFOLLOW fails on a symbolic link, and O_NONBLOCK keeps the open from waiting on a FIFO
    // that has no writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(errnoText("cannot open the payload file"));
    struct stat st {};
    // Checked on the descriptor, so the answers hold for the file being read even if the path is
    // replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return fail(QStringLiteral("the payload file is not a regular file of this user: %1").arg(path));
    }
    // Unlike a file of the wrong type or owner, one over the limit is deleted.
    if (st.st_size > maxSize) {
        ::close(fd);
        ::unlink(native.constData());
        return fail(QStringLiteral("the payload file is too large (%1 bytes)").arg(st.st_size));
    }
    QByteArray data;
    data.resize(static_cast<qsizetype>(st.st_size));
    qint64 done = 0;
    while (done < st.st_size) {
        const ssize_t n = ::read(fd, data.data() + done, static_cast<size_t>(st.st_size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    ::close(fd);
    ::unlink(native.constData());
    // Fewer bytes than fstat reported means the file shrank or a read failed; it is already
    // deleted, so no retry is possible.
    if (done != st.st_size) return fail(QStringLiteral("the payload file could not be read whole"));
    return data;
}

bool removePayloadFile(const QString& path) {
    if (!isPayloadPath(path)) return false;
    return ::unlink(path.toLocal8Bit().constData()) == 0 || errno == ENOENT;
}

} // namespace qv::appevents
