// The sync clients of cloud-storage services the profile side knows, and the sync-folder search over them.
#include "qv/profiles/main/QVCloudAppDetection.h"

#include "qv/launch/Launch.h"

#include <QDir>
#include <QStandardPaths>

#include <memory>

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

qv::config::QVSyncClientSetting& profileSyncClientSetting() {
    static qv::config::QVSyncClientSetting* setting = [] {
        auto* s = qv::config::QVSyncClientSetting::shared();
        auto detection = std::make_shared<QVCloudAppDetection>();
        s->setDetection({[detection](int kind) { return detection->isCloudAppInstalled(kind); },
                         [](int kind) {
                             // A new detection each time, so that a changed home shows at once.
                             return QVCloudAppDetection().arrSyncFolderPathsOfCloudApp(kind).value_or(
                                 QStringList());
                         }});
        qv::config::QVSyncClientSetting::setApplicationResolver([](const QString& bundleID) {
            const auto program = qv::launch::Registry::shared().program(bundleID);
            return program ? program->executable : QString();
        });
        return s;
    }();
    return *setting;
}

} // namespace qv::profiles
