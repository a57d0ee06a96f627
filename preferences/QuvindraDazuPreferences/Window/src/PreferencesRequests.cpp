/*
 * Builds the folder record for a path, with type 1 on a network volume and 0 elsewhere.
 */
#include "qv/preferences/window/PreferencesRequests.h"

#include "qv/volumes/Volumes.h"

namespace qv::preferences::requests {

qv::profiles::QVFolder folderOf(const QString& path) {
    qv::profiles::QVFolder folder;
    folder.RootFolder = path;
    folder.RootFolderType = qv::volumes::isOnNetworkVolume(path.toStdString()) ? 1 : 0;
    return folder;
}

} // namespace qv::preferences::requests
