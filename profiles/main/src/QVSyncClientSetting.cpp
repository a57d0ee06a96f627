// Sync-client folders of cloud-storage services.
#include "qv/profiles/main/QVSyncClientSetting.h"

#include "QVLog/QVLog.h"
#include "qv/launch/Launch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace qv::profiles {

QVCloudAppDetection::QVCloudAppDetection()
    : clients_{{1, {"dropbox"}, {"Dropbox"}},
               {3, {"google-drive"}, {"Google Drive", "GoogleDrive"}},
               {4, {"onedrive"}, {"OneDrive"}}} {}

bool QVCloudAppDetection::isCloudAppInstalled(int kind) const {
    for (const Client& c : clients_)
        if (c.kind == kind)
            for (const QString& program : c.programs)
                if (!QStandardPaths::findExecutable(program).isEmpty()) return true;
    return false;
}

std::optional<QStringList> QVCloudAppDetection::arrSyncFolderPathsOfCloudApp(int kind) const {
    for (const Client& c : clients_) {
        if (c.kind != kind) continue;
        QStringList paths;
        for (const QString& folder : c.folders)
            paths << QDir::home().filePath(folder);
        return paths;
    }
    return std::nullopt;
}

namespace {

// The file-system type of the mount that holds `path` (the longest mount point above it).
QString fileSystemType(const QString& path) {
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly)) return {};
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QString best, type;
    QTextStream in(&mounts);
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine()) {
        const QStringList fields = line.split(u' ');
        const qsizetype dash = fields.indexOf(QStringLiteral("-"));
        if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size()) continue;
        QString point = fields[4];
        point.replace(QStringLiteral("\\040"), QStringLiteral(" "));
        const bool above = point == u"/" || canonical == point || canonical.startsWith(point + u'/');
        if (above && point.size() >= best.size()) {
            best = point;
            type = fields[dash + 1];
        }
    }
    return type;
}

bool isNetworkFileSystem(const QString& type) {
    static const QStringList network{"nfs",   "nfs4",       "cifs",  "smb3",      "smbfs",
                                     "9p",    "afs",        "ceph",  "glusterfs", "fuse.sshfs",
                                     "sshfs", "fuse.davfs", "davfs", "ncpfs"};
    return network.contains(type);
}

} // namespace

QVSyncClientSetting& QVSyncClientSetting::shared() {
    static QVSyncClientSetting instance;
    return instance;
}

bool QVSyncClientSetting::isInstalledByInstallationLocation(const QString& path, const QString& bundleID) {
    if (path.isEmpty() && bundleID.isEmpty()) return false;
    if (!path.isEmpty() && QFileInfo(path).isExecutable()) return true;
    const auto program = qv::launch::Registry::shared().program(bundleID);
    return program && !program->executable.isEmpty();
}

const QString& QVSyncClientSetting::blankAndNewLineCharacters() {
    static const QString blanks = QStringLiteral("\t \u3000\n\r\u0085\u2028");
    return blanks;
}

bool QVSyncClientSetting::isBlank(const std::optional<QString>& text) {
    if (!text) return true;
    for (QChar c : *text)
        if (!blankAndNewLineCharacters().contains(c)) return false;
    return true;
}

bool QVSyncClientSetting::isPathExists(const QString& path, int pathKind) {
    if (pathKind > 2 || pathKind < 0 || isBlank(path)) return false;
    const QFileInfo info(path);
    if (!info.exists()) return false;
    return pathKind == kAny || (pathKind == kFile) == !info.isDir();
}

bool QVSyncClientSetting::canTrashItemAtPath(const QString& path, int) {
    if (path.isEmpty()) return false;
    const QString type = fileSystemType(path);
    return !type.isEmpty() && !isNetworkFileSystem(type);
}

bool QVSyncClientSetting::isCloudAppInstalled(int kind, const QString& installPath,
                                              const QString& bundleID) const {
    if (kind != 0) return cloudAppDetection.isCloudAppInstalled(kind);
    return isInstalledByInstallationLocation(installPath, bundleID);
}

int QVSyncClientSetting::checkSyncFolderWithCloudServiceKind(int kind, bool isMakeDirIfNotExist,
                                                             QString* folderOut) const {
    if (kind == 0) return kNoError;
    if (!cloudAppDetection.isCloudAppInstalled(kind)) return kNotInstalled;
    const QStringList candidates =
        QVCloudAppDetection().arrSyncFolderPathsOfCloudApp(kind).value_or(QStringList());
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QString& candidate = candidates[i];
        const QString parent = QFileInfo(candidate).path();
        int code = kNoError;
        if (!isPathExists(parent, kFolder))
            code = kNoFolder;
        else if (!canTrashItemAtPath(parent, kind))
            code = kNotTrashable;
        else {
            if (isMakeDirIfNotExist && !isPathExists(candidate, kFolder)) QDir().mkpath(candidate);
            if (!isPathExists(candidate, kFolder))
                code = kNoFolder;
            else if (!QFileInfo(candidate).isReadable())
                code = kNotReadable;
        }
        if (code == kNoError) {
            if (folderOut) *folderOut = candidate;
            return kNoError;
        }
        QVLOG_WARN("arrSyncFolderPaths[%d]: %s,errCode: %u", int(i), qUtf8Printable(candidate),
                   unsigned(code));
    }
    return kNoFolder;
}

} // namespace qv::profiles
