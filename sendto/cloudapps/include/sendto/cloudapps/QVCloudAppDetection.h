#pragma once

// Whether the desktop client of a cloud-storage service is installed and where it keeps its
// synchronised folders. Clients by number: 1 Dropbox, 3 Google Drive, 4 OneDrive. Each answers its
// usable folders with the scan subfolder appended.
//
// Where the clients keep their settings on this system: a client's files are looked for at their
// own names below the home folder ("~/.dropbox"), the data folder (for "Library/Application
// Support") and the config folder (for "Library/Preferences"); a client is installed when its
// bundle identifier names a desktop entry ("<identifier>.desktop") or a program of the launch
// registry.

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <optional>

#define QV_CLOUDAPPS_EXPORT __attribute__((visibility("default")))

namespace qv::cloudapps {

QV_CLOUDAPPS_EXPORT extern const char CloudAppInfoKey_ID[];
QV_CLOUDAPPS_EXPORT extern const char CloudAppInfoKey_Name[];
QV_CLOUDAPPS_EXPORT extern const char CloudAppInfoKey_CurrentSyncPaths[];
QV_CLOUDAPPS_EXPORT extern const char SyncPathsDidChangeNotification[];
QV_CLOUDAPPS_EXPORT extern const char SyncSubFolderName[];
QV_CLOUDAPPS_EXPORT extern const char CloudSettingPlistFolderPathComponent[];
QV_CLOUDAPPS_EXPORT extern const char CloudAppSettingPlistKey_Setting[];
QV_CLOUDAPPS_EXPORT extern const char CloudAppSettingPlistKey_Version[];
QV_CLOUDAPPS_EXPORT extern const char CloudAppSettingInfoKey_Path[];

QV_CLOUDAPPS_EXPORT extern const char GOOGLEDRIVE_APP_BUNDLE_ID[];
QV_CLOUDAPPS_EXPORT extern const char GOOGLEDRIVE_APP_BUNDLE_ID_NEW[];
QV_CLOUDAPPS_EXPORT extern const char GOOGLEDRIVE_DB_FILE_PATH[];
QV_CLOUDAPPS_EXPORT extern const char GOOGLEDRIVE_DB_FILE_PATH2[];
QV_CLOUDAPPS_EXPORT extern const char GOOGLEDRIVE_DB_FILE_PATH_NEW[];
QV_CLOUDAPPS_EXPORT extern const char GOOGLEDRIVE_DB_KEY_NAME[];
QV_CLOUDAPPS_EXPORT extern const char GOOGLEDRIVE_DB_KEY_NAME_NEW[];
QV_CLOUDAPPS_EXPORT extern const char KEY_NAME_SYNCTARGETS[];
QV_CLOUDAPPS_EXPORT extern const char KEY_NAME_MYDRIVENAME[];

// Small helpers of the clients.
class QV_CLOUDAPPS_EXPORT QVCCommonFunc {
public:
    // Standard Base64 (white space and "=" skipped anywhere); the bytes as NUL-terminated UTF-8.
    static std::optional<QString> stringWithBase64EncodedString(const QString& text);
    // Same count, and every element of the first is in the second.
    static bool isFilePaths(const QStringList& a, const QStringList& b);
    static std::optional<QString> convertToUT8String(const QString& path);
    static bool renamePath(const QString& path, const QString& newName);
    // A Google Drive folder whose name is not in decomposed form is renamed to it on disk.
    static QString normalizePathForSyncFolderPath(const QString& path);
    static QStringList normalizeSyncFolderPaths(const QStringList& paths);
    // The value of `key` in an INI file ("  key = value  "), or none.
    static std::optional<QString> valueForKeyFromINIFile(const QString& key, const QString& path);
};

// A read cursor over bytes it does not own.
class QV_CLOUDAPPS_EXPORT QVCloudFileData {
public:
    QVCloudFileData(const unsigned char* data, quint32 size) : Data_(data), Size_(size) {}
    bool getByte(unsigned char* out);
    bool getSize(quint32* out);
    bool getData(const unsigned char** out, quint32 length);
    bool getString(QString* out, quint32 length);
    quint32 position() const { return Position_; }
    quint32 remaining() const { return Size_ - Position_; }

private:
    const unsigned char* Data_;
    quint32 Size_;
    quint32 Position_ = 0;
};

struct QV_CLOUDAPPS_EXPORT QVCloudFileInfo {
    QString ID_, SyncFolder_, ReserveFolder_;
    bool load(const QByteArray& section);
    static bool isValidKey(unsigned char key) { return key == 10 || key == 18 || key == 26; }
    bool isEmpty() const { return ID_.isEmpty() && SyncFolder_.isEmpty() && ReserveFolder_.isEmpty(); }
};

// The signed-in volumes of the newer Google Drive client ("SyncTargets").
class QV_CLOUDAPPS_EXPORT QVCloudFileDecoder {
public:
    bool load(const QByteArray& value);
    QList<QVCloudFileInfo> Sections_;

private:
    bool findValidData(const QByteArray& value, QList<QByteArray>* sections);
};

// One client: its settings file, the folders read there and the watch over them.
class QV_CLOUDAPPS_EXPORT QVCCloudApp : public QObject {
    Q_OBJECT
public:
    explicit QVCCloudApp(int cloudAppID);
    ~QVCCloudApp() override;
    int cloudAppID() const { return m_cloudAppID; }
    virtual bool isInstalled() const = 0;
    virtual QString appName() const = 0;
    virtual QString strBundleId() const = 0;
    virtual QString defaultPathOfCloudClientSetting() const = 0;
    QString strFilePathSavingSyncFolder() const;
    // The usable folders with the subfolder appended; none when not installed or no settings file.
    std::optional<QStringList> arrSyncFolderPathsAndAppIsInstalled(bool* installed);
    std::optional<QString> currentCloudSettingSyncPath();
    QStringList arrSyncPaths() const;
    bool startWatchOfSyncPaths();
    void stopWatchOfSyncPaths();

signals:
    // In the host process, on the main thread: userInfo {"CloudAppID", "CurrentSyncPaths"}.
    void syncPathsDidChange(const QVariantMap& userInfo);

protected:
    // Call once the subclass is made: fixes the settings-file path.
    void settle();
    virtual std::optional<QStringList> getSyncPathsFromFilePath(const QString& path) const = 0;
    virtual std::optional<QStringList> normalizePathsForSyncFolderPaths(const QStringList&) const {
        return std::nullopt;
    }
    static bool isInstalledByInstallationLocation(const QString& bundleId);

private:
    std::optional<QString> pathOfFileRecordingSyncPaths() const;
    std::optional<QStringList> searchSyncFolderPaths();

    mutable QMutex m_lock;
    QStringList m_arrSyncPaths;
    QString m_strFilePathSavingSyncFolder;
    bool m_haveSettingFile = false;
    int m_cloudAppID;
    QThread* m_threadWatch = nullptr;
    std::optional<QStringList> m_cloudSettingSyncPaths;
};

class QV_CLOUDAPPS_EXPORT QVCDropBoxCloudApp : public QVCCloudApp {
public:
    QVCDropBoxCloudApp();
    bool isInstalled() const override;
    QString appName() const override;
    QString strBundleId() const override;
    QString defaultPathOfCloudClientSetting() const override;

protected:
    std::optional<QStringList> getSyncPathsFromFilePath(const QString& path) const override;
};

class QV_CLOUDAPPS_EXPORT QVCOneDriveCloudApp : public QVCCloudApp {
public:
    QVCOneDriveCloudApp();
    bool isInstalled() const override;
    QString appName() const override;
    QString strBundleId() const override;
    QString defaultPathOfCloudClientSetting() const override;

protected:
    std::optional<QStringList> getSyncPathsFromFilePath(const QString& path) const override;
};

class QV_CLOUDAPPS_EXPORT QVCGoogleDriveCloudApp : public QVCCloudApp {
public:
    QVCGoogleDriveCloudApp();
    bool isNew() const;
    bool isInstalled() const override;
    QString appName() const override;
    QString strBundleId() const override;
    QString defaultPathOfCloudClientSetting() const override;
    std::optional<QVariantMap> getDicOfPlist() const;
    QStringList logInUsersVolumnPath() const;
    std::optional<QStringList> getSyncPath(const QString& dbPath, int mode) const;
    std::optional<QStringList> getSyncPathsFromNewFilePath(const QString& dbPath) const;
    std::optional<QStringList> getSyncPathsFromOldFilePath(const QString& dbPath) const;

protected:
    std::optional<QStringList> getSyncPathsFromFilePath(const QString& path) const override;
    std::optional<QStringList> normalizePathsForSyncFolderPaths(const QStringList& paths) const override;
};

class QV_CLOUDAPPS_EXPORT QVCloudAppDetection {
public:
    QVCloudAppDetection();
    ~QVCloudAppDetection();
    QVCloudAppDetection(const QVCloudAppDetection&) = delete;
    QVCloudAppDetection& operator=(const QVCloudAppDetection&) = delete;

    bool isCloudAppInstalled(int cloudAppID) const;
    std::optional<QStringList> arrSyncFolderPathsOfCloudApp(int cloudAppID, bool* installed = nullptr);
    std::optional<QString> strCloudSettingSyncPathOfCloudApp(int cloudAppID);
    bool startWatchOfSyncPathsOfCloudApp(int cloudAppID);
    void stopWatchOfSyncPathsOfCloudApp(int cloudAppID);
    QVariantList arrSupportedCloudAppList() const;
    QVCCloudApp* cloudApp(int cloudAppID) const;

private:
    QList<QVCCloudApp*> m_apps;
};

} // namespace qv::cloudapps
