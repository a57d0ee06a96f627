#include "dazu/common/CLCollectLog.h"

#include "dazu/common/Modules/collectLog/CollectStream.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/defaults/Defaults.h"
#include "qv/fs/Fs.h"
#include "qv/volumes/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#ifndef QV_COLLECTLOG_HELPER_DIR
#define QV_COLLECTLOG_HELPER_DIR "/usr/libexec/quvindra"
#endif

namespace qv::dazu {

namespace cs = collectstream;
using namespace CollectStatus;

namespace {

std::string native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool isFolder(const QString& path) {
    struct stat st {};
    return ::stat(native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int timeoutMs() {
    const int seconds = collectLogEnvironment().toolTimeoutSeconds();
    return (seconds < 1 ? 1 : seconds > cs::kMaxTimeoutSeconds ? cs::kMaxTimeoutSeconds : seconds) * 1000;
}

int codeOfAnswer(const QByteArray& answer) {
    if (answer == "0") return noErr;
    if (answer == "-124") return volGoneErr;
    if (answer == "-34") return dskFulErr;
    return unexpectedOutput;
}

// Buffered reads of a pipe, each wait bounded.
class PipeReader {
public:
    PipeReader(int fd, int timeoutMs) : fd_(fd), timeoutMs_(timeoutMs) {}

    // false at the end, on an error or a time-out
    bool read(char* out, size_t size) {
        while (size > 0) {
            if (pos_ == len_ && !fill()) return false;
            const size_t n = std::min(size, len_ - pos_);
            std::memcpy(out, buffer_ + pos_, n);
            pos_ += n;
            out += n;
            size -= n;
        }
        return true;
    }
    bool line(std::string& text, size_t max) {
        text.clear();
        char c = 0;
        while (text.size() <= max) {
            if (!read(&c, 1)) return false;
            if (c == '\n') return true;
            text += c;
        }
        return false;
    }
    bool skip(std::uint64_t size) {
        char sink[4096];
        while (size > 0) {
            const size_t n = size < sizeof sink ? size_t(size) : sizeof sink;
            if (!read(sink, n)) return false;
            size -= n;
        }
        return true;
    }

private:
    bool fill() {
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, timeoutMs_);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            pos_ = 0;
            len_ = size_t(n);
            return true;
        }
    }
    int fd_;
    int timeoutMs_;
    char buffer_[1 << 16];
    size_t pos_ = 0;
    size_t len_ = 0;
};

bool validComponents(const std::string& name, std::vector<std::string>& parts) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string part =
            name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        parts.push_back(part);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return !parts.empty() && int(parts.size()) <= cs::kMaxDepth + 1;
}

// The folder holding the last component, reached through real folders only; -1 when one is missing
// or is no folder.
int openParent(int root, const std::vector<std::string>& parts) {
    int fd = ::dup(root);
    for (size_t i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
        const int next = ::openat(fd, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

bool writeAllTo(int fd, const char* data, size_t size, int* error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

namespace {

CollectLogEnvironment defaultEnvironment() {
    CollectLogEnvironment defaults;
    defaults.now = [] { return QDateTime::currentDateTime(); };
    defaults.toolPath = QStringLiteral(QV_COLLECTLOG_HELPER_DIR "/SupportBundler");
    defaults.toolTimeoutSeconds = [] {
        const QVariant value = qv::Defaults::standard()->value(QLatin1String(kCollectToolTimeoutSetting));
        bool ok = false;
        const int seconds = value.toInt(&ok);
        return ok && seconds > 0 ? seconds : kCollectToolTimeoutDefault;
    };
    defaults.temporaryFolders = [] {
        return QStringList{QString::fromStdString(qv::paths::runtimeDir()),
                           QString::fromStdString(qv::paths::workDir())};
    };
    defaults.temporaryItemsFolder = [] {
        return QString::fromStdString(qv::paths::runtimeDir()) + u'/' + QLatin1String(kTemporaryItemsFolder);
    };
    return defaults;
}

} // namespace

CollectLogEnvironment& collectLogEnvironment() {
    static CollectLogEnvironment environment = defaultEnvironment();
    return environment;
}

void resetCollectLogEnvironment() {
    collectLogEnvironment() = defaultEnvironment();
}

QString collectLogHelperPath() {
    return QStringLiteral(QV_COLLECTLOG_HELPER_DIR "/QVCollectLogHelper");
}

QString collectDirName(const QDateTime& t) {
    return QString::asprintf("%s%.4d%.2d%.2d%.2d%.2d%.2d", kCollectDirPrefix, t.date().year(),
                             t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                             t.time().second());
}

int preAuthorization(qv::authorization::Authorization* auth) {
    if (!auth) return paramErr;
    return auth->preAuthorize();
}

int createCollectDirPath(const std::optional<QString>& dest, QString* out) {
    if (!dest || !out || !isFolder(*dest)) return paramErr;
    bool writable = false;
    if (const int status = CheckDestPath(dest, &writable); status != noErr) return status;
    if (!writable) return writErr;
    const QDateTime now = collectLogEnvironment().now();
    if (!now.isValid()) return paramErr;
    QString base = *dest;
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    base += u'/' + collectDirName(now);
    // The name is claimed by mkdir itself; a taken name tries the next suffix.
    for (int suffix = 0; suffix <= kCollectDirMaxSuffix; ++suffix) {
        const QString candidate = suffix == 0 ? base : base + QStringLiteral("_%1").arg(suffix);
        const std::string path = native(candidate);
        if (::mkdir(path.c_str(), 0775) == 0) {
            ::chmod(path.c_str(), 0775);
            out->append(candidate);
            return noErr;
        }
        if (errno != EEXIST) return folderNotCreated;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return folderNotCreated;
    }
    return noFreeName;
}

int CheckDestPath(const std::optional<QString>& path, bool* writable) {
    if (!path || !writable || !isFolder(*path)) return paramErr;
    if (CheckPathType(*path) == CollectPathType::smb) {
        // Shares may answer access checks by their mode bits alone: only a real file tells.
        std::string probe;
        const int fd = qv::paths::makeTempFile(native(*path), kWriteTestFileName, &probe);
        *writable = fd >= 0;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
        }
    } else {
        *writable = qv::volumes::accessCheck()(native(*path), W_OK | X_OK);
    }
    return noErr;
}

int CheckPathType(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(native(path).c_str(), &st) != 0) return CollectPathType::failure;
    const auto mount = qv::volumes::mountOf(native(QFileInfo(path).absoluteFilePath()));
    if (!mount) return CollectPathType::failure;
    const QString type = QString::fromStdString(mount->fsType).toLower();
    static const QStringList webdav{QStringLiteral("webdav"), QStringLiteral("davfs"),
                                    QStringLiteral("fuse.davfs"), QStringLiteral("fuse.davfs2")};
    static const QStringList smb{QStringLiteral("smbfs"), QStringLiteral("cifs"), QStringLiteral("smb3")};
    static const QStringList afp{QStringLiteral("afpfs"), QStringLiteral("fuse.afpfs"),
                                 QStringLiteral("fuse.afpfs-ng")};
    if (webdav.contains(type)) return CollectPathType::webdav;
    if (smb.contains(type)) return CollectPathType::smb;
    if (afp.contains(type)) return CollectPathType::afp;
    return CollectPathType::other;
}

std::optional<QString> GetQuvindraTempFolderPath(const std::optional<QString>& name) {
    if (!name || name->isEmpty()) return std::nullopt;
    return collectLogEnvironment().temporaryItemsFolder() + u'/' + *name;
}

bool MakeDir(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return false;
    const std::string p = native(*path);
    if (qv::fs::exists(p)) return true;
    if (qv::fs::makeDirs(p, 0775)) return false;
    ::chmod(p.c_str(), 0775);
    return true;
}

void GetErrorCodeWithPipe(int fd, int& code, int timeoutMs) {
    if (fd <= 0) {
        code = paramErr;
        return;
    }
    // Byte by byte, so that what follows the line stays in the pipe for its reader.
    QByteArray answer;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && answer.isEmpty()) {
            code = pipeNotReadable;
            return;
        }
        if (n <= 0 || c == '\n') break;
        answer += c;
        if (answer.size() > qsizetype(cs::kMaxCodeBytes)) {
            code = unexpectedOutput;
            return;
        }
    }
    code = codeOfAnswer(answer);
}

int receiveCollectedFiles(int fd, const QString& folder, int timeoutMs) {
    const int root = ::open(native(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0) return paramErr;
    struct stat st {};
    if (::fstat(root, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(root);
        QVLOG_ERROR("the collection folder %s is not the user's own folder", qPrintable(folder));
        return paramErr;
    }
    PipeReader in(fd, timeoutMs);
    int status = unexpectedOutput;
    bool full = false;
    std::string header;
    std::vector<char> chunk(1 << 16);
    for (size_t entries = 0; entries <= cs::kMaxEntries; ++entries) {
        if (!in.line(header, cs::kMaxHeaderBytes)) break;
        if (header == std::string(1, cs::kEnd)) {
            status = full ? dskFulErr : noErr;
            break;
        }
        char kind = 0;
        unsigned long long nameBytes = 0, size = 0;
        char extra = 0;
        if (std::sscanf(header.c_str(), "%c %llu %llu%c", &kind, &nameBytes, &size, &extra) != 3 ||
            (kind != cs::kFolder && kind != cs::kFile) || nameBytes == 0 || nameBytes > cs::kMaxNameBytes ||
            size > cs::kMaxFileBytes || (kind == cs::kFolder && size != 0))
            break;
        std::string name(size_t(nameBytes), '\0');
        std::vector<std::string> parts;
        if (!in.read(name.data(), name.size()) || !validComponents(name, parts)) break;
        const int parent = openParent(root, parts);
        if (kind == cs::kFolder) {
            if (parent >= 0 && ::mkdirat(parent, parts.back().c_str(), 0755) != 0 && errno != EEXIST)
                full = full || errno == ENOSPC || errno == EDQUOT;
            if (parent >= 0) ::close(parent);
            continue;
        }
        const int file = parent < 0 ? -1
                                    : ::openat(parent, parts.back().c_str(),
                                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file < 0 && (errno == ENOSPC || errno == EDQUOT)) full = true;
        if (parent >= 0) ::close(parent);
        bool ok = true;
        int error = 0;
        std::uint64_t left = size;
        while (ok && left > 0) {
            const size_t n = left < chunk.size() ? size_t(left) : chunk.size();
            ok = in.read(chunk.data(), n);
            if (ok && file >= 0 && !error) writeAllTo(file, chunk.data(), n, &error);
            left -= n;
        }
        if (file >= 0) ::close(file);
        if (error == ENOSPC || error == EDQUOT) full = true;
        if (!ok) break;
    }
    ::close(root);
    return status;
}

int callTool2CollectFiles(const std::optional<QString>& out, qv::authorization::Authorization* auth,
                          bool privileged) {
    if (!out || out->isEmpty()) return paramErr;
    const QString flag = QString::number(privileged ? 1 : 0);
    const QString tool = collectLogEnvironment().toolPath;
    if (tool.isEmpty() || !QFileInfo(tool).isExecutable()) return toolNotFound;
    const int timeout = timeoutMs();
    qv::authorization::Child child;
    if (privileged) {
        if (!auth) return paramErr;
        const int started =
            auth->startPrivileged({cs::kCollectArgument, std::to_string(timeout / 1000)}, child);
        if (started != qv::authorization::errAuthorizationSuccess) return started;
        // The helper bounds the collector; this side waits a little longer for the helper's answer.
        const int answerTimeout = timeout + 60000;
        int code = unexpectedOutput;
        GetErrorCodeWithPipe(child.output(), code, answerTimeout);
        const int received = receiveCollectedFiles(child.output(), *out, answerTimeout);
        child.closeOutput();
        if (!child.wait(answerTimeout)) child.kill();
        const int status = auth->statusOf(child);
        if (status != qv::authorization::errAuthorizationSuccess) return status;
        if (code == noErr && received != noErr) return received == dskFulErr ? dskFulErr : unexpectedOutput;
        return code;
    }
    if (!child.start({native(tool), native(*out), flag.toStdString()})) return toolNotFound;
    char answer[cs::kMaxCodeBytes];
    bool more = false;
    const long n = child.readAnswer(answer, sizeof answer, timeout, &more);
    const bool answered = n >= 0 && !more;
    if (!answered) QVLOG_ERROR("the collector gave no answer in time or too long an answer; it is ended");
    if (!answered || !child.wait(timeout)) child.kill();
    child.closeOutput();
    if (!answered || !child.exitedNormally()) return unexpectedOutput;
    // A collector that reports nothing and ends cleanly has done its work.
    if (n == 0) return child.exitStatus() == 0 ? noErr : unexpectedOutput;
    const int code = codeOfAnswer(QByteArray(answer, int(n)));
    if (code == noErr && child.exitStatus() != 0) return unexpectedOutput;
    return code;
}

bool collectInfosFromQVHDownloadToPath(const std::optional<QString>& folder) {
    if (!folder || folder->isEmpty()) return false;
    QFileInfoList entries;
    for (const QString& dir : collectLogEnvironment().temporaryFolders())
        entries +=
            QDir(dir).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QString text;
    if (entries.isEmpty()) {
        text = QLatin1String(kNoTemporaryFilesText);
    } else {
        const QLocale locale;
        QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
        if (!timeFormat.contains(u's')) timeFormat.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
        for (const QFileInfo& entry : entries) {
            if (!entry.exists() || entry.isDir()) continue;
            QDateTime created = entry.birthTime();
            if (!created.isValid()) created = entry.lastModified();
            const QString date = locale.toString(created.date(), QLocale::ShortFormat) + u' ' +
                                 locale.toString(created.time(), timeFormat);
            text += QStringLiteral("\n----------------------------------------\n%1\n[%2] [%3]\n")
                        .arg(entry.fileName(), date,
                             locale.formattedDataSize(entry.size(), 1, QLocale::DataSizeSIFormat));
        }
    }
    QSaveFile file(*folder + u'/' + QLatin1String(kTemporaryFileListName));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace qv::dazu
