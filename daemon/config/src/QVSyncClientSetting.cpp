// The synchronisation folder of a cloud-storage client and the path tests it needs.

#include "QVSyncClientSetting.h"

#include "QVLog/QVLog.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStorageInfo>

namespace qv::config {

namespace {

// Trimmed by isBlank: tab, space, ideographic space, line feed, carriage return, next line and
// line separator.
constexpr char16_t kBlankCharacters[] = {u'\t', u' ', u'\u3000', u'\n', u'\r', u'\u0085', u'\u2028'};

// File systems whose files live on another computer.
constexpr const char* kNetworkFileSystems[] = {
    "nfs",   "nfs4",        "cifs",  "smb3",        "smbfs",          "9p", "fuse.sshfs", "afpfs",
    "davfs", "fuse.davfs2", "ncpfs", "fuse.rclone", "fuse.gvfsd-fuse"};
constexpr char kLocalhost[] = "localhost";

// Guards g_resolver, which is shared by the whole process and not tied to the instance.
QMutex g_resolverMutex;
std::function<QString(const QString&)> g_resolver;

bool isBlankCharacter(QChar c) {
    for (char16_t b : kBlankCharacters)
        if (c.unicode() == b) return true;
    return false;
}

} // namespace

QVSyncClientSetting* QVSyncClientSetting::shared() {
    // Built on the first call and kept until the process ends; callers must not delete the
    // pointer.
    static QVSyncClientSetting instance;
    return &instance;
}

void QVSyncClientSetting::setDetection(CloudAppDetection detection) {
    // Replaced without a lock, unlike the resolver, so it has to be set before other threads query
    // this object.
    m_detection = std::move(detection);
}

void QVSyncClientSetting::setApplicationResolver(std::function<QString(const QString&)> resolver) {
    QMutexLocker locker(&g_resolverMutex);
    g_resolver = std::move(resolver);
}

// Empty text is blank too, since the loop finds nothing against it.
bool QVSyncClientSetting::isBlank(const QString& text) {
    for (QChar c : text)
        if (!isBlankCharacter(c)) return false;
    return true;
}

// Kind 0 accepts anything that exists, 1 anything but a folder, 2 only a folder; other kinds give
// false. Symbolic links are followed, so a dangling one does not exist.
bool QVSyncClientSetting::isPathExists(const QString& path, int kind) {
    if (isBlank(path)) return false;
    const QFileInfo info(path);
    switch (kind) {
    case 0:
        return info.exists();
    case 1:
        return info.exists() && !info.isDir();
    case 2:
        return info.isDir();
    default:
        return false;
    }
}

bool QVSyncClientSetting::isInstalledByInstallationLocation(const QString& path, const QString& bundleId) {
    if (path.isEmpty() && bundleId.isEmpty()) return false;
    const QFileInfo info(path);
    // The path is enough when it names an executable file. A folder fails isFile, and then only
    // the resolver can confirm the application by its bundle id.
    if (!path.isEmpty() && info.isFile() && info.isExecutable()) return true;
    // The lock is held while the resolver runs, and QMutex is not recursive, so a resolver that
    // calls back into this function or setApplicationResolver would deadlock.
    QMutexLocker locker(&g_resolverMutex);
    return g_resolver && !bundleId.isEmpty() && !g_resolver(bundleId).isEmpty();
}

bool QVSyncClientSetting::canTrashItemAtPath(const QString& path, int kind) {
    if (path.isEmpty()) return false;
    const QStorageInfo volume(path);
    if (!volume.isValid()) return false;
    const QByteArray type = volume.fileSystemType();
    bool network = false;
    for (const char* name : kNetworkFileSystems)
        if (type == name) network = true;
    if (!network) return true;
    const QString remount = QString::fromLocal8Bit(volume.device());
    QVLOG_INFO("NSURLVolumeURLForRemounting: %s", qPrintable(remount));
    // A network volume passes only for this one kind, and only when its device text contains
    // "localhost": "localhost:/sync" passes, "server:/sync" does not.
    return kind == kCloudKindGoogleDrive && remount.contains(QLatin1String(kLocalhost));
}

bool QVSyncClientSetting::isCloudAppInstalled(int kind, const QString& installPath,
                                              const QString& bundleId) const {
    // Path and bundle id matter only for kCloudKindNone; for other kinds the detection decides
    // alone, and an unset function means not installed.
    if (kind == kCloudKindNone) return isInstalledByInstallationLocation(installPath, bundleId);
    return m_detection.isCloudAppInstalled && m_detection.isCloudAppInstalled(kind);
}

// The first usable candidate wins. A rejected candidate's own code goes only to the log, the
// caller gets kSyncFolderUnusable, and out stays untouched. It is also untouched for
// kCloudKindNone, although that returns kSyncFolderFound.
unsigned QVSyncClientSetting::checkSyncFolderWithCloudServiceKind(int kind, bool makeDirIfNotExist,
                                                                  QString* out) const {
    if (kind == kCloudKindNone) return kSyncFolderFound;
    if (!(m_detection.isCloudAppInstalled && m_detection.isCloudAppInstalled(kind)))
        return kSyncClientNotInstalled;
    const QStringList candidates = m_detection.arrSyncFolderPathsOfCloudApp
                                       ? m_detection.arrSyncFolderPathsOfCloudApp(kind)
                                       : QStringList();
    if (candidates.isEmpty()) return kSyncFolderUnusable;
    auto note = [](int index, const QString& path, unsigned code) {
        QVLOG_INFO("arrSyncFolderPaths[%d]: %s,errCode: %u", index, qPrintable(path), code);
    };
    for (int i = 0; i < candidates.size(); ++i) {
        // Cleaning removes a trailing slash, which would make path() return the folder itself:
        // "/home/u/Sync/" becomes "/home/u/Sync", with parent "/home/u".
        const QString candidate = QDir::cleanPath(candidates.at(i));
        const QString parent = QFileInfo(candidate).path();
        // With the parent required to exist, mkpath below creates at most the last folder of the
        // path.
        if (!QFileInfo(parent).isDir()) {
            note(i, candidate, kSyncFolderUnusable);
            continue;
        }
        if (!canTrashItemAtPath(parent, kind)) {
            note(i, candidate, kSyncFolderVolumeRefused);
            continue;
        }
        if (makeDirIfNotExist && !QFileInfo(candidate).isDir()) QDir().mkpath(candidate);
        // Queried after the creation attempt, so this check also catches a failed mkpath, whose
        // result is ignored.
        const QFileInfo folder(candidate);
        if (folder.isDir() && folder.isReadable()) {
            if (out) *out = candidate;
            return kSyncFolderFound;
        }
        note(i, candidate, folder.isDir() ? kSyncFolderNotReadable : kSyncFolderUnusable);
    }
    return kSyncFolderUnusable;
}

} // namespace qv::config
