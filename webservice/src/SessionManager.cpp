/*
 * Keeps the live sessions in one map and gives each a folder of its own below the data folder.
 * Creating a session makes the folder first and registers the id after it; destroying one drops
 * the id first and then deletes the folder. One global mutex guards the map, while each context
 * guards its changing fields with its own. Contexts are handed out as shared pointers, so a
 * request that holds one can go on using it after the session has been destroyed.
 */
#include "SessionManager.h"

#include "WebSDKLog.h"

#include "qv/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::websdk {

namespace {

// Guards the session map. It is not recursive, so code that holds it must not call getUserContext,
// which takes it again. Creating and destroying sessions hold it during their folder work, and
// lookups wait meanwhile.
QMutex g_lock;
std::map<QString, UserContextRef>& sessionDic() {
    static std::map<QString, UserContextRef> dic;
    return dic;
}
std::atomic<int> g_failFolders{0};

std::optional<QUrl> parseUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // An origin of "null/" parses as a relative URL without a scheme and gives none here.
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

// Removes a folder tree below an open directory, never following a link.
bool removeTreeAt(int parentFd, const char* name) {
    struct stat st;
    // An entry that is already gone counts as removed.
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;
    // The entry may have changed since fstatat looked at it; O_NOFOLLOW makes the open fail if it
    // is a link by now.
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the stream owns fd and closedir closes it; only the failure branch has to close
    // it itself.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        // The call stands before "&& ok" so that one failure does not stop the remaining entries
        // from being removed.
        ok = removeTreeAt(::dirfd(dir), entry->d_name) && ok;
    }
    ::closedir(dir);
    return (::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
}

bool removePath(const QString& path) {
    const QFileInfo info(path);
    // Opens the parent and removes the last path component relative to it. The path must not end
    // in a slash, as the file name would then be empty.
    const QByteArray parent = QFile::encodeName(info.path());
    const int fd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    const bool ok = removeTreeAt(fd, QFile::encodeName(info.fileName()).constData());
    ::close(fd);
    return ok;
}

QString dataFolder() {
    const std::optional<QString> folder = getPathFor(AppSpecificPath::DATA_FOLDER);
    if (!folder)
        throw SdkError{QV_SDK_Error::UnableToEnsureDataFolder, QStringLiteral("UnableToEnsureDataFolder")};
    return *folder;
}

// The session's folder below a 0700 data folder.
void createSessionFolder(const QString& sessionId) {
    // Each forced failure uses up one count. With a count of 2, createSession fails twice and
    // succeeds on its third attempt.
    if (g_failFolders.load() > 0) {
        g_failFolders.fetch_sub(1);
        throw SdkError{QV_SDK_Error::UnableToEnsureDataFolder, QStringLiteral("Test failure of the folder.")};
    }
    const QString data = dataFolder();
    if (!qv::paths::ensureDir(data.toStdString(), 0700))
        throw SdkError{
            QV_SDK_Error::UnableToEnsureDataFolder,
            QStringLiteral("Can't create the folder. (%1)").arg(QString::fromUtf8(std::strerror(errno)))};
    ::chmod(QFile::encodeName(data).constData(), 0700);
    const QByteArray folder = QFile::encodeName(data + u'/' + sessionId);
    // An existing folder is accepted, because checkAndCreateSessionFolder calls this for sessions
    // that normally have theirs.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        throw SdkError{
            QV_SDK_Error::UnableToEnsureDataFolder,
            QStringLiteral("Can't create the folder. (%1)").arg(QString::fromUtf8(std::strerror(errno)))};
}

} // namespace

// The URL is parsed from the member origin_, not from the moved-from argument; this relies on
// origin_ being declared before originUrl_.
UserContext::UserContext(QString sessionId, QString origin)
    : sessionId_(std::move(sessionId)), origin_(std::move(origin)), originUrl_(parseUrl(origin_)) {}

QString UserContext::sessionIdEncrypted() {
    QMutexLocker locker(&mutex_);
    // Computed on the first call and kept; the lock is needed because this getter writes the
    // cache.
    if (!sessionIdEncryptedCache_) sessionIdEncryptedCache_ = sha256(sessionId_).left(8);
    return *sessionIdEncryptedCache_;
}

QString UserContext::originOnlyHostAndPort() const {
    if (!originUrl_) return {};
    const QString encoded = originUrl_->host(QUrl::FullyEncoded);
    if (encoded.isEmpty()) return {};
    QString host = QUrl::fromAce(encoded.toLatin1(), QUrl::IgnoreIDNWhitelist);
    if (host.isEmpty()) host = encoded;
    if (originUrl_->port() >= 0) host += u':' + QString::number(originUrl_->port());
    return host;
}

ConfirmStatus UserContext::confirmStatus() const {
    QMutexLocker locker(&mutex_);
    return confirmStatus_;
}

void UserContext::setConfirmStatus(ConfirmStatus status) {
    QMutexLocker locker(&mutex_);
    confirmStatus_ = status;
}

void UserContext::setCurrentScanFileInfos(const QStringList& filepaths) {
    QMutexLocker locker(&mutex_);
    currentScanFileInfos_.clear();
    for (const QString& path : filepaths) {
        // Ids run on over the whole session: after three earlier files, a scan of two gets 4 and
        // 5. An id is therefore the index in scanFileInfos_ plus one, which the file download
        // relies on, so entries must not be removed or reordered.
        const ScanFileInfo info = ScanFileInfo::make(scanFileInfos_.size() + 1, path);
        scanFileInfos_.append(info);
        currentScanFileInfos_.append(info);
    }
}

QList<ScanFileInfo> UserContext::getScanFileInfos() const {
    QMutexLocker locker(&mutex_);
    return scanFileInfos_;
}

QList<ScanFileInfo> UserContext::getCurrentScanFileInfos() const {
    QMutexLocker locker(&mutex_);
    return currentScanFileInfos_;
}

void UserContext::clearCurrentScanFileInfos() {
    QMutexLocker locker(&mutex_);
    currentScanFileInfos_.clear();
}

QString SessionManager::createSession(const QString& origin) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().remove(u'-');
        // Held from the duplicate check to the registration, so that two requests cannot pass the
        // size limit together.
        QMutexLocker locker(&g_lock);
        if (sessionDic().count(id)) continue;
        if (int(sessionDic().size()) >= kMaxSessions) {
            WS_LOG_ERROR("Too many sessions.", int(sessionDic().size()));
            // A full registry will not empty by retrying, so this leaves the loop for the same
            // exception as three failed attempts.
            break;
        }
        try {
            createSessionFolder(id);
        } catch (const SdkError&) {
            WS_LOG_ERROR("Create session folder failed.");
            continue;
        }
        sessionDic()[id] = std::make_shared<UserContext>(id, origin);
        return id;
    }
    throw SdkError{QV_SDK_Error::MaxAttemptCountReached, QStringLiteral("MaxAttemptCountReached")};
}

UserContextRef SessionManager::getUserContext(const QString& sessionId) {
    QMutexLocker locker(&g_lock);
    const auto it = sessionDic().find(sessionId);
    return it == sessionDic().end() ? nullptr : it->second;
}

QString SessionManager::getSessionFolder(const QString& sessionId) {
    return dataFolder() + u'/' + sessionId;
}

void SessionManager::checkAndCreateSessionFolder(const QString& sessionId) {
    // The lookup releases g_lock before the folder is made, so the session can be destroyed in
    // between.
    if (!getUserContext(sessionId))
        throw SdkError{QV_SDK_Error::UnavailableSessionId, QStringLiteral("UnavailableSessionId")};
    createSessionFolder(sessionId);
}

void SessionManager::destroySession(const QString& sessionId) {
    QMutexLocker locker(&g_lock);
    // Only an id found in the map goes on to become a path to delete.
    if (!sessionDic().erase(sessionId)) return;
    const QString folder = getSessionFolder(sessionId);
    if (!removePath(folder)) {
        WS_LOG_ERROR("Can't remove session folder.");
        throw SdkError{QV_SDK_Error::UnableToEnsureDataFolder,
                       QStringLiteral("Can't remove session folder.")};
    }
}

void SessionManager::removeAllSessionFolder() {
    const std::optional<QString> data = getPathFor(AppSpecificPath::DATA_FOLDER);
    // A missing data folder means there is nothing to clear. The session map is not consulted, so
    // this must run before sessions are created or it would delete their folders.
    if (!data || !QFileInfo(*data).isDir()) return;
    QDir dir(*data);
    bool listed = dir.exists();
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!listed) {
        WS_LOG_ERROR("Can't get content of folder. (" + *data + ")");
        return;
    }
    for (const QString& name : entries) {
        // Only what this service made there; anything else is left alone.
        if (!isSessionIdForm(name)) continue;
        if (!removePath(*data + u'/' + name)) WS_LOG_ERROR("Can't remove session folder.");
    }
}

bool SessionManager::isSessionIdForm(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(text).hasMatch();
}

void SessionManager::resetForTesting() {
    QMutexLocker locker(&g_lock);
    sessionDic().clear();
}

void SessionManager::failNextFolderCreationsForTesting(int count) {
    g_failFolders.store(count);
}

} // namespace qv::websdk
