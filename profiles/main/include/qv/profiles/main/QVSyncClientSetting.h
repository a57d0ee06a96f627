#pragma once

// Profiles that save into the local folder of a cloud-storage service's sync client: whether the
// client is installed, which of its folders can be used, and whether a folder lies on a volume where
// files can be moved to the trash.
//
// Cloud service kinds: 0 none (an ordinary application, by path and bundle identifier), 1 Dropbox,
// 3 Google Drive, 4 OneDrive.

#include <QString>
#include <QStringList>

#include <optional>

namespace qv::profiles {

// The supported sync clients: how each is found installed and where it keeps its folder.
class QVCloudAppDetection {
public:
    QVCloudAppDetection();
    // Whether the client of the kind is installed: one of its programs on the PATH.
    bool isCloudAppInstalled(int kind) const;
    // The client's candidate sync folders in its order (below the home folder); nothing for an
    // unknown kind.
    std::optional<QStringList> arrSyncFolderPathsOfCloudApp(int kind) const;

private:
    struct Client {
        int kind;
        QStringList programs;
        QStringList folders; // relative to the home folder
    };
    QList<Client> clients_;
};

class QVSyncClientSetting {
public:
    enum Code {
        kNoError = 0,
        kNotInstalled = 6001,
        kNoFolder = 6002,
        kNotTrashable = 6005,
        kNotReadable = 6006
    };
    enum PathKind { kAny = 0, kFile = 1, kFolder = 2 };

    static QVSyncClientSetting& shared();

    // An ordinary application: an executable at the path, or a program registered under the bundle
    // identifier with the launcher.
    static bool isInstalledByInstallationLocation(const QString& path, const QString& bundleID);
    static const QString& blankAndNewLineCharacters();
    static bool isBlank(const std::optional<QString>& text);
    static bool isPathExists(const QString& path, int pathKind);
    // Whether the volume that holds the path is local (not a network file system).
    static bool canTrashItemAtPath(const QString& path, int kind);

    bool isCloudAppInstalled(int kind, const QString& installPath, const QString& bundleID) const;
    // 0 with the folder in `folderOut`, 6001 or 6002; kind 0 answers 0 and leaves `folderOut` alone.
    int checkSyncFolderWithCloudServiceKind(int kind, bool isMakeDirIfNotExist, QString* folderOut) const;

private:
    QVCloudAppDetection cloudAppDetection;
};

} // namespace qv::profiles
