// The synchronisation folder of a cloud-storage client and the path tests it needs.

#include "QVSyncClientSetting.h"

#include "QVCustomInstallChk/QVCustomInstallChk.h"
#include "QVLog/QVLog.h"
#include "qv/volumes/Volumes.h"
#include "sendto/cloudapps/QVCloudAppDetection.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace qv::config {

namespace {

// Trimmed by isBlank: tab, space, ideographic space, line feed, carriage return, next line and
// line separator.
constexpr char16_t kBlankCharacters[] = {u'\t', u' ', u'\u3000', u'\n', u'\r', u'\u0085', u'\u2028'};

constexpr char kLocalhost[] = "localhost";

// The detection of the suite: a fresh one for each question, so that a changed client shows at once.
CloudAppDetection suiteDetection() {
    return {[](int kind) { return qv::cloudapps::QVCloudAppDetection().isCloudAppInstalled(kind); },
            [](int kind) {
                return qv::cloudapps::QVCloudAppDetection().arrSyncFolderPathsOfCloudApp(kind).value_or(
                    QStringList());
            }};
}

QMutex g_resolverMutex;
// By default a bundle identifier names a program of the launch registry or a desktop entry.
std::function<QString(const QString&)> g_resolver = [](const QString& bundleId) {
    return getApplicationPath(bundleId);
};

bool isBlankCharacter(QChar c) {
    for (char16_t b : kBlankCharacters)
        if (c.unicode() == b) return true;
    return false;
}

} // namespace

QVSyncClientSetting::QVSyncClientSetting() : m_detection(suiteDetection()) {}

QVSyncClientSetting* QVSyncClientSetting::shared() {
    static QVSyncClientSetting instance;
    return &instance;
}

void QVSyncClientSetting::setDetection(CloudAppDetection detection) {
    m_detection = std::move(detection);
}

void QVSyncClientSetting::setApplicationResolver(std::function<QString(const QString&)> resolver) {
    QMutexLocker locker(&g_resolverMutex);
    g_resolver = std::move(resolver);
}

bool QVSyncClientSetting::isBlank(const QString& text) {
    for (QChar c : text)
        if (!isBlankCharacter(c)) return false;
    return true;
}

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
    if (!path.isEmpty() && info.isFile() && info.isExecutable()) return true;
    QMutexLocker locker(&g_resolverMutex);
    return g_resolver && !bundleId.isEmpty() && !g_resolver(bundleId).isEmpty();
}

QString QVSyncClientSetting::isInstalledByInstallationLocation(const QString& path,
                                                               const QStringList& bundleIds) {
    if (path.isEmpty() && bundleIds.isEmpty()) return {};
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isFile() && info.isExecutable()) return path;
    QMutexLocker locker(&g_resolverMutex);
    if (!g_resolver) return {};
    for (const QString& id : bundleIds) {
        if (id.isEmpty()) continue;
        const QString found = g_resolver(id);
        if (!found.isEmpty()) return found;
    }
    return {};
}

bool QVSyncClientSetting::canTrashItemAtPath(const QString& path, int kind) {
    if (path.isEmpty()) return false;
    const auto volume = qv::volumes::mountOf(QFileInfo(path).absoluteFilePath().toStdString());
    if (!volume) return false;
    if (!qv::volumes::isNetworkFsType(volume->fsType)) return true;
    const QString remount = QString::fromStdString(volume->source);
    QVLOG_INFO("NSURLVolumeURLForRemounting: %s", qPrintable(remount));
    return kind == kCloudKindGoogleDrive && remount.contains(QLatin1String(kLocalhost));
}

bool QVSyncClientSetting::isCloudAppInstalled(int kind, const QString& installPath,
                                              const QString& bundleId) const {
    if (kind == kCloudKindNone) return isInstalledByInstallationLocation(installPath, bundleId);
    return m_detection.isCloudAppInstalled && m_detection.isCloudAppInstalled(kind);
}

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
        const QString candidate = QDir::cleanPath(candidates.at(i));
        const QString parent = QFileInfo(candidate).path();
        if (!QFileInfo(parent).isDir()) {
            note(i, candidate, kSyncFolderUnusable);
            continue;
        }
        if (!canTrashItemAtPath(parent, kind)) {
            note(i, candidate, kSyncFolderVolumeRefused);
            continue;
        }
        if (makeDirIfNotExist && !QFileInfo(candidate).isDir()) QDir().mkpath(candidate);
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
