#pragma once

// Finds a usable synchronisation folder of a cloud-storage client (Dropbox 1, Google Drive 3,
// OneDrive 4), for profiles whose save folder must move into one and for the quick menu's
// targets; and small path tests. One class for the scan daemon, the profiles and the quick menu.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qv::config {

// Results of the sync-folder search.
enum SyncFolderResult : unsigned {
    kSyncFolderFound = 0,
    kSyncClientNotInstalled = 6001,
    kSyncFolderUnusable = 6002,
    kSyncFolderVolumeRefused = 6005,
    kSyncFolderNotReadable = 6006,
};

// Cloud-service kinds of the storage clients; 0 is none.
inline constexpr int kCloudKindNone = 0;
inline constexpr int kCloudKindGoogleDrive = 3;

// What the search asks of the cloud-application detection: whether a client is installed and
// where its synchronisation folder may be.
struct CloudAppDetection {
    std::function<bool(int kind)> isCloudAppInstalled;
    std::function<QStringList(int kind)> arrSyncFolderPathsOfCloudApp;
};

#define QV_QMSETTINGS_EXPORT __attribute__((visibility("default")))

class QV_QMSETTINGS_EXPORT QVSyncClientSetting {
public:
    // Asks the suite's cloud-application detection.
    QVSyncClientSetting();
    static QVSyncClientSetting* shared();
    // Replaces the detection the instance asks.
    void setDetection(CloudAppDetection detection);

    static bool isBlank(const QString& text);
    // Kind 0: exists; 1: exists and is not a folder; 2: is a folder; anything else: false.
    static bool isPathExists(const QString& path, int kind);
    // An executable at the path, or an application the bundle identifier resolves to.
    static bool isInstalledByInstallationLocation(const QString& path, const QString& bundleId);
    // The executable at the path, or the first application found for the identifiers; or empty.
    static QString isInstalledByInstallationLocation(const QString& path, const QStringList& bundleIds);
    // The host's look-up of a bundle identifier's application (empty when none).
    static void setApplicationResolver(std::function<QString(const QString&)> resolver);
    // Whether files under the path may go to the trash: local volumes, and for Google Drive a
    // volume mounted from this computer.
    static bool canTrashItemAtPath(const QString& path, int kind);
    bool isCloudAppInstalled(int kind, const QString& installPath, const QString& bundleId) const;
    // 0 with the folder in *out, or one of the error codes above.
    unsigned checkSyncFolderWithCloudServiceKind(int kind, bool makeDirIfNotExist, QString* out) const;

private:
    CloudAppDetection m_detection;
};

} // namespace qv::config
