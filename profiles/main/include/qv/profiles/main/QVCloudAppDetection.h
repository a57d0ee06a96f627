#pragma once

// Profiles that save into the local folder of a cloud-storage service's sync client: which clients
// the profile side knows and where they keep their folders.
//
// Cloud service kinds: 0 none (an ordinary application, by path and bundle identifier), 1 Dropbox,
// 3 Google Drive, 4 OneDrive.

#include "QVSyncClientSetting.h"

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

// The sync-folder search of the suite (shared with the scan daemon's configuration), answering
// with the clients above and with the launcher's registry for applications by bundle identifier.
qv::config::QVSyncClientSetting& profileSyncClientSetting();

} // namespace qv::profiles
